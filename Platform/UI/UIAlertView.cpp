/*
 * Alerts and action sheets share UIButtonPanel. showOn() lays a translucent overlay over the host,
 * the subclass's buildCard() places the buttons, and the panel joins a process-wide list in show
 * order, whose last visible entry is the top panel. A button, Escape, Enter, or the owning screen
 * leaving or dying all end in dismissWithClickedButtonIndex(). That call runs once, reports only
 * an in-range index and deletes the panel later. If the overlay is destroyed first, the panel
 * deletes itself unless it is already closing.
 */
#include "Platform/UI/UIAlertView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIViewController.h"

#include <QFontMetrics>

namespace {
QList<QPointer<UIButtonPanel>> &registry()
{
    // Guarded pointers, so a freed panel reads as null and visiblePanels() skips it.
    static QList<QPointer<UIButtonPanel>> l;
    return l;
}

UIButton *panelButton(QWidget *parent, const QString &title, bool bold, bool red)
{
    auto *b = new UIButton(parent);
    b->setTitle(title);
    b->setTitleColor(red ? QColor(0xff, 0x3b, 0x30) : QColor(0x00, 0x7a, 0xff));
    b->setTitleFont(bold ? UIFont::boldSystemFont(17) : UIFont::systemFont(17));
    UI::setBackgroundColor(b, Qt::white);
    return b;
}
}

UIButtonPanel::UIButtonPanel(QObject *parent)
    : QObject(parent)
{
}

UIButtonPanel::~UIButtonPanel()
{
    registry().removeAll(this);
    // Disconnecting first keeps the overlay's destroyed handler from deleting this panel a second
    // time.
    if (QWidget *overlay = m_overlay.data()) {
        overlay->disconnect(this);
        delete overlay;
    }
}

int UIButtonPanel::addButtonWithTitle(const QString &t)
{
    m_buttons.append(t);
    // Returns the new button's index: the third button added gives 2.
    return int(m_buttons.size()) - 1;
}

QWidget *UIButtonPanel::panelView() const { return m_card; }

int UIButtonPanel::escapeButtonIndex() const
{
    // Resolution order: an explicit in-range escape index, then a button with exactly that title,
    // then the cancel button unless it is also the destructive one, then a lone button that is not
    // destructive. -1 means Escape does nothing.
    if (m_escape >= 0 && m_escape < m_buttons.size())
        return m_escape;
    const int cancelTitled = int(m_buttons.indexOf(QStringLiteral("取消")));
    if (cancelTitled >= 0)
        return cancelTitled;
    if (m_cancel >= 0 && m_cancel != m_destructive)
        return m_cancel;
    if (m_buttons.size() == 1 && m_destructive != 0)
        return 0;
    return -1;
}

int UIAlertView::defaultButtonIndex() const
{
    // A lone button is always the default. Otherwise, with m_safeDefault set, Escape's choice
    // wins, else the first button that is not Escape's. For example, with Escape on 0 the default
    // is 1.
    if (m_buttons.size() == 1)
        return 0;
    const int esc = escapeButtonIndex();
    if (m_safeDefault && esc >= 0)
        return esc;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (i != esc)
            return i;
    return -1;
}

QList<UIButtonPanel *> UIButtonPanel::visiblePanels()
{
    QList<UIButtonPanel *> out;
    for (const auto &p : registry())
        if (p && p->isVisible())
            out.append(p);
    return out;
}

UIButtonPanel *UIButtonPanel::topPanel()
{
    const auto l = visiblePanels();
    return l.isEmpty() ? nullptr : l.last();
}

void UIButtonPanel::showOn(QWidget *host)
{
    // A second call while the card is up or closing does nothing.
    if (m_card || m_closing)
        return;
    auto *overlay = new UIView(host);
    overlay->setObjectName(QStringLiteral("panelOverlay"));
    overlay->setBackgroundColor(QColor(0, 0, 0, 100));
    // With no host, the overlay spans the screen bounds.
    UI::setFrame(overlay, host ? UI::bounds(host) : UI::screenBounds());
    m_overlay = overlay;
    m_card = buildCard(overlay);
    overlay->raise();
    overlay->show();
    // The registry order is the show order, which topPanel() relies on.
    registry().append(this);
    // Nothing else owns the panel: when its window goes with the card still up (the window
    // closed, the screen that showed it freed), the panel goes too. A press in progress has
    // already asked for its deletion.
    connect(overlay, &QObject::destroyed, this, [this] {
        m_overlay = nullptr;
        m_card = nullptr;
        registry().removeAll(this);
        // When closing, the pending deleteLater already owns the deletion.
        if (!m_closing)
            delete this;
    });
    // Escape answers with the cancel choice, Enter with the default one.
    QPointer<UIButtonPanel> self(this);
    UIKeyCommands::Actions keys;
    // The actions hold a guarded pointer because the overlay can outlive a deleted panel's
    // handlers.
    keys.escape = [self] {
        if (self && self->isVisible() && self->escapeButtonIndex() >= 0)
            self->dismissWithClickedButtonIndex(self->escapeButtonIndex(), false);
    };
    keys.enter = [self] {
        if (self && self->isVisible() && self->defaultButtonIndex() >= 0)
            self->dismissWithClickedButtonIndex(self->defaultButtonIndex(), false);
    };
    keys.isOpen = [self] { return self && self->isVisible(); };
    UIKeyCommands::setEscapeAction(overlay, std::move(keys));
    // Unless m_application is set, the panel is tied to the visible leaf screen of the overlay's
    // window.
    if (!m_application)
        if (UIWindow *w = UIApplication::windowOf(overlay))
            belongTo(UIViewController::visibleLeaf(w->rootViewController()));
}

void UIButtonPanel::belongTo(UIViewController *screen)
{
    if (!screen)
        return;
    connect(screen, &UIViewController::disappearing, this, [this] {
        // Escape's choice leaves the screen as it was ("取消"); with none, nothing is pressed.
        if (isVisible() && !m_closing)
            dismissWithClickedButtonIndex(escapeButtonIndex(), false);
    });
    // Freed without leaving first (its window closed, its stack replaced): nobody is left to hear
    // an answer, and a delegate may be that very screen.
    connect(screen, &QObject::destroyed, this, [this] {
        // -1 is out of range, so the panel closes without telling any delegate.
        if (isVisible() && !m_closing)
            dismissWithClickedButtonIndex(-1, false);
    });
}

void UIButtonPanel::dismissWithClickedButtonIndex(int index, bool)
{
    if (m_closing)
        return;
    // Set before the delegate runs, so a dismiss that re-enters from the callback returns at once.
    m_closing = true;
    // Removed before notifying, so during the callback visiblePanels() and the top lookups no
    // longer see this panel.
    registry().removeAll(this);
    if (m_overlay)
        m_overlay->hide();
    m_card = nullptr;
    // An out-of-range index, such as -1, closes silently with no delegate call and no signal.
    if (index >= 0 && index < m_buttons.size()) {
        notifyClick(index);
        emit clicked(index);
    }
    // Deferred, since this usually runs from inside the pressed button's clicked signal.
    deleteLater();
}

// ---------------------------------------------------------------- alert

UIAlertView::UIAlertView(const QString &title, const QString &message, UIAlertViewDelegate *delegate,
                         const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : m_message(message)
    , m_delegate(delegate)
{
    m_title = title;
    // The cancel button takes index 0 and the others follow. For Cancel with [A, B], the buttons
    // are [Cancel, A, B].
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons.append(cancelButtonTitle);
        m_cancel = 0;
    }
    m_buttons.append(otherButtonTitles);
}

void UIAlertView::show()
{
    UIWindow *w = UIApplication::keyWindow();
    showOn(w);
}

void UIAlertView::notifyClick(int index)
{
    if (m_delegate)
        m_delegate->alertViewClickedButtonAtIndex(this, index);
}

QWidget *UIAlertView::buildCard(QWidget *overlay)
{
    const double W = 270;
    auto *card = new UIView(overlay);
    card->setObjectName(QStringLiteral("alertView"));
    card->setBackgroundColor(QColor(248, 248, 248));
    double y = 20;
    if (!m_title.isEmpty()) {
        auto *t = new UILabel(QRectF(16, y, W - 32, 22), card);
        t->setObjectName(QStringLiteral("alertTitle"));
        t->setFont(UIFont::boldSystemFont(17));
        t->setTextAlignment(Qt::AlignHCenter);
        t->setText(m_title);
        y += 26;
    }
    if (!m_message.isEmpty()) {
        auto *m = new UILabel(card);
        m->setObjectName(QStringLiteral("alertMessage"));
        m->setFont(UIFont::systemFont(13));
        m->setNumberOfLines(0);
        m->setTextAlignment(Qt::AlignHCenter);
        m->setText(m_message);
        // The wrapped height is measured at the label's 238-pixel width; the frame gets 4 spare
        // and the next row starts 8 below.
        const QRect br = QFontMetrics(m->font()).boundingRect(QRect(0, 0, int(W - 32), 1000), Qt::TextWordWrap, m_message);
        UI::setFrame(m, QRectF(16, y, W - 32, br.height() + 4));
        y += br.height() + 8;
    }
    y += 12;
    const int n = int(m_buttons.size());
    const double bh = 44;
    // Two buttons sit side by side, each 134.5 wide, the second at x 135.5, leaving a 1-pixel
    // divider. The cancel title is bold.
    if (n == 2) {
        for (int i = 0; i < 2; ++i) {
            auto *b = panelButton(card, m_buttons.at(i), i == m_cancel, false);
            b->setObjectName(QStringLiteral("alertButton%1").arg(i));
            UI::setFrame(b, QRectF(i * (W / 2) + (i ? 0.5 : 0), y, W / 2 - 0.5, bh));
            connect(b, &QAbstractButton::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
        }
        y += bh;
    } else {
        for (int i = 0; i < n; ++i) {
            auto *b = panelButton(card, m_buttons.at(i), i == m_cancel, false);
            b->setObjectName(QStringLiteral("alertButton%1").arg(i));
            // Stacked buttons keep 0.5 of each 44-pixel row as a separator line.
            UI::setFrame(b, QRectF(0, y, W, bh - 0.5));
            connect(b, &QAbstractButton::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
            y += bh;
        }
    }
    const QRectF ob = UI::bounds(overlay);
    // Centred in the overlay. A title with three buttons gives a height of 20 + 26 + 12 + 3 x 44 =
    // 190.
    UI::setFrame(card, QRectF((ob.width() - W) / 2, (ob.height() - y) / 2, W, y));
    return card;
}

QList<UIAlertView *> UIAlertView::visibleAlerts()
{
    QList<UIAlertView *> out;
    for (UIButtonPanel *p : visiblePanels())
        if (auto *a = qobject_cast<UIAlertView *>(p))
            out.append(a);
    return out;
}

UIAlertView *UIAlertView::topAlert()
{
    const auto l = visibleAlerts();
    return l.isEmpty() ? nullptr : l.last();
}

// ---------------------------------------------------------------- action sheet

UIActionSheet::UIActionSheet(const QString &title, UIActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                             const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : m_delegate(delegate)
{
    m_title = title;
    // Sheet order is destructive first, then the others, then cancel last: [Delete, A, B, Cancel]
    // gives m_destructive 0 and m_cancel 3.
    if (!destructiveButtonTitle.isEmpty()) {
        m_buttons.append(destructiveButtonTitle);
        m_destructive = 0;
    }
    m_buttons.append(otherButtonTitles);
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons.append(cancelButtonTitle);
        m_cancel = int(m_buttons.size()) - 1;
    }
}

void UIActionSheet::showInView(QWidget *view)
{
    // The host is the platform window of the view, else its top-level widget, else the key window
    // when view is null.
    QWidget *host = UIApplication::windowOf(view);
    if (!host)
        host = view ? view->window() : UIApplication::keyWindow();
    showOn(host);
}

void UIActionSheet::notifyClick(int index)
{
    if (m_delegate)
        m_delegate->actionSheetClickedButtonAtIndex(this, index);
}

QWidget *UIActionSheet::buildCard(QWidget *overlay)
{
    const QRectF ob = UI::bounds(overlay);
    // Sheets span the overlay's full width.
    const double W = ob.width();
    const double bh = 50;
    auto *card = new UIView(overlay);
    card->setObjectName(QStringLiteral("actionSheet"));
    card->setBackgroundColor(QColor(230, 230, 230));
    double y = 0;
    if (!m_title.isEmpty()) {
        auto *t = new UILabel(QRectF(0, 0, W, 40), card);
        t->setObjectName(QStringLiteral("sheetTitle"));
        t->setFont(UIFont::systemFont(13));
        t->setTextColor(QColor(0x8f, 0x8f, 0x8f));
        t->setTextAlignment(Qt::AlignHCenter);
        UI::setBackgroundColor(t, Qt::white);
        t->setAutoFillBackground(true);
        t->setText(m_title);
        // The extra half pixel leaves a divider under the title.
        y = 40.5;
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        // A 6-pixel gap sets the cancel button apart from the rest.
        if (i == m_cancel)
            y += 6;
        auto *b = panelButton(card, m_buttons.at(i), i == m_cancel, i == m_destructive);
        b->setObjectName(QStringLiteral("sheetButton%1").arg(i));
        UI::setFrame(b, QRectF(0, y, W, bh - 0.5));
        connect(b, &QAbstractButton::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
        y += bh;
    }
    // Anchored to the overlay's bottom. Two buttons with cancel last and no title make y = 50 + 6
    // + 50 = 106.
    UI::setFrame(card, QRectF(0, ob.height() - y, W, y));
    return card;
}

QList<UIActionSheet *> UIActionSheet::visibleSheets()
{
    QList<UIActionSheet *> out;
    for (UIButtonPanel *p : visiblePanels())
        if (auto *a = qobject_cast<UIActionSheet *>(p))
            out.append(a);
    return out;
}

UIActionSheet *UIActionSheet::topSheet()
{
    const auto l = visibleSheets();
    return l.isEmpty() ? nullptr : l.last();
}
