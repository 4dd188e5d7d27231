#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"

#include <QPointer>
#include <functional>

// A titled, framed strip for choosing one cover template out of a row of thumbnails, with a
// next-page button at the right. Taps go to the callback; the owner marks the chosen template
// with loadSelectedTemplate().
class BXTemplateView : public UIView
{
    Q_OBJECT
public:
    explicit BXTemplateView(const QRectF &frame, QWidget *parent = nullptr);

    void loadTemplateViewWithList(const QList<BXTemplateModelPtr> &list, const QString &title);
    void loadSelectedTemplate(const BXTemplateModelPtr &templ);

    QList<BXTemplateModelPtr> array() const { return m_array; }
    void setArray(const QList<BXTemplateModelPtr> &list) { m_array = list; }
    UILabel *titleLab() const { return m_titleLab; }
    void setTitleLab(UILabel *l) { m_titleLab = l; }
    UIScrollView *scrollView() const { return m_scrollView; }
    void setScrollView(UIScrollView *s) { m_scrollView = s; }
    void setOnClickTemplateCallBack(std::function<void(const BXTemplateModelPtr &)> fn) { m_onTemplate = std::move(fn); }

    Q_INVOKABLE void onClicKNextPage();
    Q_INVOKABLE void onClickTemplateBtn(QObject *sender);

    static constexpr int kButtonTagBase = 4000;
    static constexpr int kOverlayTag = 20000;
    static constexpr int kCheckTag = 10000;

private:
    void loadView();
    QList<BXTemplateModelPtr> m_array;
    QPointer<UILabel> m_titleLab;
    QPointer<UIScrollView> m_scrollView;
    std::function<void(const BXTemplateModelPtr &)> m_onTemplate;
};
