#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Core/EditMagazine/UI/BXPickerStrip.h"

#include <QPointer>
#include <functional>

// A titled, framed strip for choosing one cover template out of a row of thumbnails, with a
// next-page button at the right. Taps go to the callback; the owner marks the chosen template
// with loadSelectedTemplate().
class BXTemplateView : public BXPickerStrip
{
    Q_OBJECT
public:
    explicit BXTemplateView(const QRectF &frame, QWidget *parent = nullptr);

    void loadTemplateViewWithList(const QList<BXTemplateModelPtr> &list, const QString &title);
    void loadSelectedTemplate(const BXTemplateModelPtr &templ);

    QList<BXTemplateModelPtr> array() const { return m_array; }
    void setArray(const QList<BXTemplateModelPtr> &list) { m_array = list; }
    void setOnClickTemplateCallBack(std::function<void(const BXTemplateModelPtr &)> fn) { m_onTemplate = std::move(fn); }

    Q_INVOKABLE void onClicKNextPage();
    Q_INVOKABLE void onClickTemplateBtn(QObject *sender);

    static constexpr int kButtonTagBase = 4000;

private:
    void loadView();
    QList<BXTemplateModelPtr> m_array;
    std::function<void(const BXTemplateModelPtr &)> m_onTemplate;
};
