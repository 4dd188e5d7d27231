/*
 * Gives alerts and action sheets a single completion callback by installing a hidden helper child
 * as their delegate. config finds or creates that helper, stores the callback in it and makes it
 * the panel's delegate; a button press runs the callback, then hands the delegate back to whatever
 * the panel had when the helper was made. Every show function configures first and shows after,
 * and each sheet variant goes through showInView.
 */
#include "Source/Category/UIViewBUIView.h"

#include "Platform/UI/UIAlertView.h"

namespace {
// Stored with the panel (a child object): the callback and the delegate it had before.
class BXCompletionDelegate : public QObject, public UIAlertViewDelegate, public UIActionSheetDelegate
{
public:
    // The earlier delegates are read only here, so a helper reused by a later config keeps the
    // ones from the panel's first config rather than itself.
    explicit BXCompletionDelegate(UIButtonPanel *panel)
        : QObject(panel)
    {
        setObjectName(QStringLiteral("_bx_completion"));
        if (auto *a = qobject_cast<UIAlertView *>(panel))
            m_prevAlert = a->delegate();
        if (auto *s = qobject_cast<UIActionSheet *>(panel))
            m_prevSheet = s->delegate();
    }
    BXButtonIndexHandler handler;

    void alertViewClickedButtonAtIndex(UIAlertView *alert, int index) override
    {
        if (handler)
            handler(index);
        alert->setDelegate(m_prevAlert);
    }
    void actionSheetClickedButtonAtIndex(UIActionSheet *sheet, int index) override
    {
        if (handler)
            handler(index);
        sheet->setDelegate(m_prevSheet);
    }

private:
    UIAlertViewDelegate *m_prevAlert = nullptr;
    UIActionSheetDelegate *m_prevSheet = nullptr;
};
}

void config(UIButtonPanel *panel, BXButtonIndexHandler handler)
{
    // An empty callback leaves the panel's current delegate untouched.
    if (!panel || !handler)
        return;
    // Reusing the named direct child means repeated configs share one helper instead of piling up
    // helpers that would record each other as earlier delegates.
    auto *d = panel->findChild<BXCompletionDelegate *>(QStringLiteral("_bx_completion"), Qt::FindDirectChildrenOnly);
    if (!d)
        d = new BXCompletionDelegate(panel);
    d->handler = std::move(handler);
    if (auto *a = qobject_cast<UIAlertView *>(panel))
        a->setDelegate(d);
    if (auto *s = qobject_cast<UIActionSheet *>(panel))
        s->setDelegate(d);
}

void showWithCompletionHandler(UIAlertView *alert, BXButtonIndexHandler handler)
{
    if (!alert)
        return;
    config(alert, std::move(handler));
    // It belongs to the screen it was asked on (the platform closes it with that screen).
    alert->show();
}

void showApplicationAlert(UIAlertView *alert, BXButtonIndexHandler handler)
{
    if (!alert)
        return;
    config(alert, std::move(handler));
    alert->setBelongsToApplication(true);
    alert->show();
}

void showInView(UIActionSheet *sheet, QWidget *view, BXButtonIndexHandler handler)
{
    if (!sheet)
        return;
    config(sheet, std::move(handler));
    sheet->showInView(view);
}

void showFromToolbar(UIActionSheet *sheet, QWidget *toolbar, BXButtonIndexHandler handler)
{
    showInView(sheet, toolbar, std::move(handler));
}

void showFromTabBar(UIActionSheet *sheet, QWidget *tabBar, BXButtonIndexHandler handler)
{
    showInView(sheet, tabBar, std::move(handler));
}

void showFromRect(UIActionSheet *sheet, QWidget *view, BXButtonIndexHandler handler)
{
    showInView(sheet, view, std::move(handler));
}
