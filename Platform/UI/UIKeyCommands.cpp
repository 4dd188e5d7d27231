#include "Platform/UI/UIKeyCommands.h"

#include <QPointer>

#include "Platform/UI/AppEventFilter.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIViewController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace {

struct Entry {
    QPointer<QWidget> view;
    UIKeyCommands::Actions actions;
};

std::vector<Entry> &registry()
{
    static std::vector<Entry> r;
    return r;
}

struct RefreshEntry {
    QPointer<QWidget> view;
    std::function<void()> refresh;
};

std::vector<RefreshEntry> &refreshRegistry()
{
    static std::vector<RefreshEntry> r;
    return r;
}

void prune()
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const Entry &e) { return !e.view; }), r.end());
}

// Where a widget lies in the stacking order of its window: later siblings and
// descendants are above.
std::vector<int> stackingPath(QWidget *w)
{
    std::vector<int> path;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        QWidget *parent = p->parentWidget();
        path.push_back(parent ? int(parent->children().indexOf(p)) : 0);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool isOpen(const Entry &e, QWidget *window)
{
    if (!e.view || e.view->window() != window || !e.view->isVisible())
        return false;
    return !e.actions.isOpen || e.actions.isOpen();
}

// The open entry on top in `window` (an index into the registry, or -1).
int topEntry(QWidget *window)
{
    prune();
    const auto &r = registry();
    int best = -1;
    std::vector<int> bestPath;
    for (int i = 0; i < int(r.size()); ++i) {
        if (!isOpen(r[size_t(i)], window))
            continue;
        std::vector<int> path = stackingPath(r[size_t(i)].view);
        if (best < 0 || bestPath < path) {
            best = i;
            bestPath = std::move(path);
        }
    }
    return best;
}

// The refresh of the topmost showing view of `window` that has one (empty when none has).
std::function<void()> refreshIn(QWidget *window)
{
    auto &r = refreshRegistry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const RefreshEntry &e) { return !e.view; }), r.end());
    std::function<void()> best;
    std::vector<int> bestPath;
    for (const RefreshEntry &e : r) {
        if (e.view->window() != window || !e.view->isVisible())
            continue;
        std::vector<int> path = stackingPath(e.view);
        if (!best || bestPath < path) {
            best = e.refresh;
            bestPath = std::move(path);
        }
    }
    return best;
}

bool isTextInput(QWidget *w)
{
    if (!w)
        return false;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w))
        return true;
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->isEditable();
    return false;
}

template<class List> List *listAbove(QWidget *w, QWidget *window, const std::function<bool(List *)> &fits)
{
    for (QWidget *p = w; p && p != window->parentWidget(); p = p->parentWidget()) {
        auto *l = qobject_cast<List *>(p);
        if (l && l->isVisible() && fits(l))
            return l;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

// The focused list, else the one under the pointer, else the largest one in view.
template<class List> List *pickList(QWidget *window, const std::function<bool(List *)> &fits)
{
    if (!window)
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window)
        if (List *l = listAbove<List>(focus, window, fits))
            return l;
    QWidget *under = QApplication::widgetAt(QCursor::pos());
    if (under && under->window() == window)
        if (List *l = listAbove<List>(under, window, fits))
            return l;
    // Lists whose middle nothing covers come first; a guide or dim layer over all of
    // them leaves the largest one.
    List *best = nullptr;
    qint64 bestArea = 0;
    bool bestUncovered = false;
    const QRect windowRect = window->rect();
    for (List *l : window->findChildren<List *>()) {
        if (!l->isVisible() || !fits(l))
            continue;
        // The part of the list that its ancestors do not clip away, in window coordinates.
        QRect seen(l->mapTo(window, QPoint(0, 0)), l->size());
        for (QWidget *p = l->parentWidget(); p && p != window; p = p->parentWidget())
            seen = seen.intersected(QRect(p->mapTo(window, QPoint(0, 0)), p->size()));
        seen = seen.intersected(windowRect);
        if (seen.isEmpty())
            continue;
        QWidget *atCentre = window->childAt(seen.center());
        const bool uncovered = atCentre == l || l->isAncestorOf(atCentre);
        const qint64 area = qint64(seen.width()) * seen.height();
        if ((uncovered && !bestUncovered) || (uncovered == bestUncovered && area > bestArea)) {
            bestArea = area;
            best = l;
            bestUncovered = uncovered;
        }
    }
    return best;
}

class KeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    QUIV_FILTERS_EVERY_OBJECT bool eventFilter(QObject *o, QEvent *e) override
    {
        // A release (or the shortcut check before a press) ends the press before it: the next
        // press may be built at the same address with the same time (synthetic input has none).
        if (e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride)
            m_seen = nullptr;
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        // A menu, popup or input method's composition answers its own keys: Escape closes it, and
        // only it.
        if (UIKeyCommands::layerAboveOpen())
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        QWidget *window = static_cast<QWidget *>(o)->window();
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        const int key = k->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (mods != Qt::NoModifier)
                return false;
            // An ignored key goes on to the parents, one by one and through this filter again: a key
            // that opened an alert (Return in a text field) must not answer it on its way up.
            auto *w = static_cast<QWidget *>(o);
            const bool goingUp = e == m_seen && k->timestamp() == m_seenAt && m_seenBy && !m_seenBy->isWindow()
                && w == m_seenBy->parentWidget();
            if (!goingUp)
                m_seenTop = topEntry(window);
            m_seen = e;
            m_seenAt = k->timestamp();
            m_seenBy = w;
            const int top = m_seenTop;
            if (top < 0 && key == Qt::Key_Escape && !goingUp && topEntry(window) < 0)
                return escapeWithNothingOpen(static_cast<QWidget *>(o));
            if (top < 0 || top != topEntry(window))
                return false;
            // Copies: the action may close and free the view.
            const UIKeyCommands::Actions a = registry()[size_t(top)].actions;
            if (key == Qt::Key_Escape) {
                if (a.escape)
                    a.escape();
                return true;
            }
            if (!a.enter)
                return false;
            if (!k->isAutoRepeat())
                a.enter();
            return true;
        }
        const bool refresh = (key == Qt::Key_F5 && mods == Qt::NoModifier)
            || (key == Qt::Key_R && mods == Qt::ControlModifier);
        const bool scroll = mods == Qt::NoModifier
            && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
                || key == Qt::Key_Home || key == Qt::Key_End);
        if (!refresh && !scroll)
            return false;
        // An open alert or sheet holds the keys; a text input keeps the moving keys (a refresh
        // means nothing to it).
        if (topEntry(window) >= 0 || (scroll && isTextInput(QApplication::focusWidget())))
            return false;
        if (refresh) {
            UIPullingTableView *t = UIKeyCommands::listForRefresh(window);
            const std::function<void()> own = t ? std::function<void()>() : refreshIn(window);
            if (!t && !own)
                return false;
            if (k->isAutoRepeat())
                return true;
            if (t)
                t->launchRefreshing();
            else
                own();
            return true;
        }
        UIScrollView *l = UIKeyCommands::listForKeys(window);
        return l && l->scrollForKey(key);
    }

private:
    // With no alert or sheet open, Escape leaves the screen as the mouse's back button does,
    // typing or not; on a tab's root, where there is nowhere to go, it ends typing.
    static bool escapeWithNothingOpen(QWidget *w)
    {
        QWidget *focus = QApplication::focusWidget();
        UIWindow *window = UIApplication::windowOf(w);
        if (window && window->goBack())
            return true;
        if (!isTextInput(focus))
            return false;
        focus->clearFocus();
        return true;
    }

    const QEvent *m_seen = nullptr;
    quint64 m_seenAt = 0;
    QPointer<QWidget> m_seenBy;
    int m_seenTop = -1;
};

} // namespace

namespace UIKeyCommands {

bool layerAboveOpen()
{
    if (QApplication::activePopupWidget())
        return true;
    QWidget *focus = QApplication::focusWidget();
    if (auto *field = qobject_cast<UITextField *>(focus))
        return field->hasMarkedText();
    if (auto *view = qobject_cast<UITextView *>(focus))
        return view->hasMarkedText();
    return false;
}

void closePopupsOf(QWidget *view)
{
    if (!view)
        return;
    // The topmost popup first (a submenu before its menu); one that the view did not open ends the walk.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *popup = QApplication::activePopupWidget();
        QWidget *p = popup ? popup->parentWidget() : nullptr;
        while (p && p != view)
            p = p->parentWidget();
        if (!p)
            return;
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            popup->hide();
    }
}

void install()
{
    static KeyFilter *f = nullptr;
    if (f || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    f = new KeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(f);
}

void setEscapeAction(QWidget *view, Actions actions)
{
    if (!view)
        return;
    install();
    prune();
    for (Entry &e : registry()) {
        if (e.view == view) {
            e.actions = std::move(actions);
            return;
        }
    }
    registry().push_back(Entry{view, std::move(actions)});
}

void setRefreshAction(QWidget *view, std::function<void()> refresh)
{
    if (!view)
        return;
    install();
    auto &r = refreshRegistry();
    for (RefreshEntry &e : r) {
        if (e.view == view) {
            e.refresh = std::move(refresh);
            return;
        }
    }
    r.push_back(RefreshEntry{view, std::move(refresh)});
}

void setEscapeAction(QWidget *view, std::function<void()> escape)
{
    Actions a;
    a.escape = std::move(escape);
    setEscapeAction(view, std::move(a));
}

void clearEscapeAction(QWidget *view)
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [view](const Entry &e) { return !e.view || e.view == view; }), r.end());
}

namespace {
void tapOnKeys(UITapGestureRecognizer *recognizer, bool enterToo)
{
    if (!recognizer || !recognizer->view())
        return;
    QPointer<UITapGestureRecognizer> tap(recognizer);
    const auto press = [tap] {
        if (tap)
            tap->simulateTap();
    };
    setEscapeAction(recognizer->view(), Actions{press, enterToo ? press : std::function<void()>(), {}});
}
} // namespace

void escapeTaps(UITapGestureRecognizer *backdropTap)
{
    tapOnKeys(backdropTap, false);
}

void keysTap(UITapGestureRecognizer *guideTap)
{
    tapOnKeys(guideTap, true);
}

UIScrollView *listForKeys(QWidget *window)
{
    return pickList<UIScrollView>(window, [](UIScrollView *l) {
        return l->isScrollEnabled() && (l->canScrollVertically() || qobject_cast<UIPullingTableView *>(l));
    });
}

UIPullingTableView *listForRefresh(QWidget *window)
{
    return pickList<UIPullingTableView>(window, [](UIPullingTableView *t) { return t->headerEnabled(); });
}

} // namespace UIKeyCommands
