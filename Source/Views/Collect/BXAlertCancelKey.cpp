#include "Source/Views/Collect/BXAlertCancelKey.h"

#include "Platform/UI/UIAlertView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {
class EscapeFilter : public QObject
{
public:
    EscapeFilter(UIButtonPanel *panel, int index)
        : QObject(panel)
        , m_panel(panel)
        , m_index(index)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape)
            return false;
        // Only the topmost panel answers the key.
        if (!m_panel || !m_panel->isVisible() || UIButtonPanel::topPanel() != m_panel)
            return false;
        QPointer<UIButtonPanel> p = m_panel;
        p->dismissWithClickedButtonIndex(m_index, false);
        return true;
    }

private:
    QPointer<UIButtonPanel> m_panel;
    int m_index;
};
}

void BXAlertCancelKey::install(UIButtonPanel *panel, int cancelIndex)
{
    if (panel && qApp)
        new EscapeFilter(panel, cancelIndex);
}
