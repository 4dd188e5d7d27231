#include "Platform/UI/UIExtras.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

// ---------------------------------------------------------------- segments

UISegmentedControl::UISegmentedControl(const QStringList &items, QWidget *parent)
    : UIView(parent)
    , m_items(items)
{
    m_font[0] = UIFont::systemFont(13);
    m_font[1] = UIFont::systemFont(13);
}

void UISegmentedControl::setSelectedSegmentIndex(int i)
{
    // An index out of range clears the selection to -1 rather than being clamped.
    m_selected = (i >= 0 && i < m_items.size()) ? i : -1;
    update();
}

void UISegmentedControl::setTitleAttributes(const QColor &color, const QFont &font, bool selectedState)
{
    m_color[selectedState ? 1 : 0] = color;
    m_font[selectedState ? 1 : 0] = font;
    update();
}

void UISegmentedControl::tapSegment(int i)
{
    // Tapping the segment already selected emits nothing.
    if (i < 0 || i >= m_items.size() || i == m_selected)
        return;
    m_selected = i;
    update();
    emit valueChanged(i);
}

void UISegmentedControl::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_items.isEmpty() || !rect().contains(e->position().toPoint()))
        return;
    // Segment by equal widths: at width 300 with 3 items, x = 150 gives 150 / 100 = index 1. The
    // contains check keeps x below the width, so the index stays below the item count.
    tapSegment(int(e->position().x() / (double(width()) / m_items.size())));
}

void UISegmentedControl::paintEvent(QPaintEvent *e)
{
    UIView::paintEvent(e);
    if (m_items.isEmpty())
        return;
    QPainter p(this);
    const double w = double(width()) / m_items.size();
    if (m_tint.alpha() > 0) {
        p.setPen(m_tint);
        // The half-pixel offset puts the one-pixel outline on pixel centres.
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF r(i * w, 0, w, height());
        const int s = i == m_selected ? 1 : 0;
        if (s && m_tint.alpha() > 0)
            p.fillRect(r, m_tint);
        p.setFont(m_font[s]);
        p.setPen(m_color[s]);
        p.drawText(r, Qt::AlignCenter, m_items.at(i));
    }
}

// ---------------------------------------------------------------- keyboard

UIKeyboard &UIKeyboard::shared()
{
    // Created once on first use and never deleted.
    static UIKeyboard *k = new UIKeyboard();
    return *k;
}

UIKeyboard::UIKeyboard()
{
    // If shared() is first called before the QApplication exists, focus changes are never
    // followed.
    if (qApp)
        connect(qApp, &QApplication::focusChanged, this, &UIKeyboard::focusChanged);
}

QRectF UIKeyboard::frame() const
{
    const double h = m_showing ? height() : 0;
    // height() is 0, so the result is a zero-height rectangle on the screen's bottom edge, e.g.
    // (0, 667, 375, 0) on a 375x667 screen, shown or not.
    return QRectF(0, UI::screenHeight() - (m_showing ? h : 0), UI::screenWidth(), height());
}

static bool isTextInput(QWidget *w) { return qobject_cast<UITextField *>(w) || qobject_cast<UITextView *>(w); }

void UIKeyboard::focusChanged(QWidget *, QWidget *now)
{
    const bool show = isTextInput(now);
    // Moving between two inputs moves the filter and restarts the rest timer even though
    // visibility stays the same. Focus on a non-text widget clears m_input.
    if (now != m_input) {
        watchInput(m_input, false);
        m_input = show ? now : nullptr;
        watchInput(m_input, true);
        blinkAgain();
    }
    // Notifications are posted only on a change, so focus passing from one text field to another
    // posts nothing.
    if (show == m_showing)
        return;
    m_showing = show;
    QVariantMap info{{QStringLiteral("frame"), frame()}, {QStringLiteral("duration"), animationDuration()}};
    NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(show ? UIKeyboardWillShowNotification : UIKeyboardWillHideNotification), QVariant(), info);
}

void UIKeyboard::watchInput(QWidget *input, bool on)
{
    if (!input)
        return;
    // Keys and input methods reach the input; clicks in a text box reach its viewport.
    QList<QObject *> targets{input};
    if (auto *area = qobject_cast<QAbstractScrollArea *>(input))
        targets << area->viewport();
    for (QObject *t : std::as_const(targets)) {
        if (on)
            t->installEventFilter(this);
        else
            t->removeEventFilter(this);
    }
}

bool UIKeyboard::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        blinkAgain();
        break;
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}

void UIKeyboard::blinkAgain()
{
    // A held blink gets its saved period back first, so a caret that was lit starts blinking at
    // once.
    if (m_flashMs > 0) {
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashMs);
        m_flashMs = 0;
    }
    if (m_restTicket)
        Scheduler::instance().cancel(m_restTicket);
    // A ticket of 0 means no timer is pending, which is the case whenever no input has focus.
    m_restTicket = m_input ? Scheduler::instance().after(kBlinkSeconds, this, [this] { holdBlink(); }) : 0;
}

void UIKeyboard::holdBlink()
{
    m_restTicket = 0;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // A flash time of 0 or less is already no blink. m_flashMs stays 0, so blinkAgain later writes
    // nothing back.
    if (!m_input || flash <= 0)
        return;
    // Every text control follows the setting at once: its cursor stays shown, its timer stops.
    m_flashMs = flash;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

bool UIKeyboard::cursorBlinks() const { return m_input && QGuiApplication::styleHints()->cursorFlashTime() > 0; }

bool UIKeyboard::endsEditing(const QEvent *e)
{
    return e->type() == QEvent::MouseButtonPress && static_cast<const QMouseEvent *>(e)->button() == Qt::LeftButton;
}

void UIKeyboard::endEditing(QWidget *view)
{
    QWidget *f = QApplication::focusWidget();
    // Focus outside `view` is left alone. Clearing it reaches focusChanged, which posts the
    // will-hide notification.
    if (f && view && (f == view || view->isAncestorOf(f)))
        f->clearFocus();
}
