#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Source/Core/EditMagazine/UI/BXPickerStrip.h"

#include <QPointer>
#include <functional>

// A titled, framed strip for choosing one picture out of a row of thumbnails, with an add
// tile at the left and a next-page button at the right. It only shows and reports: taps go
// to the callbacks, and the owner marks the chosen picture with loadSelectedImg().
class BXSelectView : public BXPickerStrip
{
    Q_OBJECT
public:
    explicit BXSelectView(const QRectF &frame, QWidget *parent = nullptr);

    void loadViewWithList(const QList<BXPicturePtr> &list, const QString &title);
    void loadSelectedImg(const BXPicturePtr &picture);

    QList<BXPicturePtr> array() const { return m_array; }
    void setArray(const QList<BXPicturePtr> &list) { m_array = list; }
    void setOnClickPictureCallBack(std::function<void(const BXPicturePtr &)> fn) { m_onPicture = std::move(fn); }
    void setOnClickAddNewPictureCallBack(std::function<void()> fn) { m_onAdd = std::move(fn); }

    Q_INVOKABLE void onClickAddBackGroundImg();
    Q_INVOKABLE void onClicKNextPage();
    Q_INVOKABLE void onClickImageButton(QObject *sender);

    static constexpr int kButtonTagBase = 3000;

private:
    void loadView();
    QList<BXPicturePtr> m_array;
    std::function<void(const BXPicturePtr &)> m_onPicture;
    std::function<void()> m_onAdd;
};
