#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"

#include <QPointer>
#include <functional>

// A titled, framed strip for choosing one picture out of a row of thumbnails, with an add
// tile at the left and a next-page button at the right. It only shows and reports: taps go
// to the callbacks, and the owner marks the chosen picture with loadSelectedImg().
class BXSelectView : public UIView
{
    Q_OBJECT
public:
    explicit BXSelectView(const QRectF &frame, QWidget *parent = nullptr);

    void loadViewWithList(const QList<BXPicturePtr> &list, const QString &title);
    void loadSelectedImg(const BXPicturePtr &picture);

    QList<BXPicturePtr> array() const { return m_array; }
    void setArray(const QList<BXPicturePtr> &list) { m_array = list; }
    UILabel *titleLab() const { return m_titleLab; }
    void setTitleLab(UILabel *l) { m_titleLab = l; }
    UIScrollView *scrollView() const { return m_scrollView; }
    void setScrollView(UIScrollView *s) { m_scrollView = s; }
    void setOnClickPictureCallBack(std::function<void(const BXPicturePtr &)> fn) { m_onPicture = std::move(fn); }
    void setOnClickAddNewPictureCallBack(std::function<void()> fn) { m_onAdd = std::move(fn); }

    Q_INVOKABLE void onClickAddBackGroundImg();
    Q_INVOKABLE void onClicKNextPage();
    Q_INVOKABLE void onClickImageButton(QObject *sender);

    static constexpr int kButtonTagBase = 3000;
    static constexpr int kOverlayTag = 20000;
    static constexpr int kCheckTag = 10000;

private:
    void loadView();
    QList<BXPicturePtr> m_array;
    QPointer<UILabel> m_titleLab;
    QPointer<UIScrollView> m_scrollView;
    std::function<void(const BXPicturePtr &)> m_onPicture;
    std::function<void()> m_onAdd;
};
