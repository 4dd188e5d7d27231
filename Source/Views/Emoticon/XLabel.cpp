/*
 * Turns a held left press into a copy menu. The press starts a scheduled timer, and a release
 * before it fires cancels it. When the timer fires, handleTap opens a menu whose action copies the
 * label's text to the clipboard and passes it to the owner's callback.
 */
#include "Source/Views/Emoticon/XLabel.h"

#include "Platform/Foundation/Scheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

XLabel::XLabel(QWidget *parent)
    : UILabel(parent)
{
    attachTapHandler();
}

void XLabel::attachTapHandler()
{
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void XLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        UILabel::mousePressEvent(e);
        return;
    }
    e->accept();
    // A new press replaces any timer still pending, so at most one ticket is live; m_pressTicket
    // is 0 whenever none is pending.
    if (m_pressTicket)
        Scheduler::instance().cancel(m_pressTicket);
    m_pressTicket = Scheduler::instance().after(kPressDuration, this, [this] {
        m_pressTicket = 0;
        handleTap();
    });
}

void XLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_pressTicket) {
        Scheduler::instance().cancel(m_pressTicket);
        m_pressTicket = 0;
    }
    UILabel::mouseReleaseEvent(e);
}

void XLabel::handleTap()
{
    setFocus(Qt::OtherFocusReason);
    // The earlier menu is only scheduled for deletion; m_menu, a QPointer, also becomes null on
    // its own once a closed menu deletes itself.
    if (m_menu)
        m_menu->deleteLater();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("XLabelMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(QStringLiteral("复制"));
    connect(copyAction, &QAction::triggered, this, &XLabel::copy);
    m_menu = menu;
    // The menu points at the label's frame in its superview.
    menu->popup(mapToGlobal(QPoint(width() / 2, 0)));
}

void XLabel::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text());
    // The clipboard is read back, so the callback receives what the clipboard actually holds and
    // is skipped when that is empty.
    const QString copied = clipboard->text();
    if (!copied.isEmpty() && m_onCopy)
        m_onCopy(copied);
}
