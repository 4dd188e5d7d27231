/*
 * Holds the screen hierarchy. Each controller owns a lazily loaded UIView and links to a parent
 * container (navigation or tabs), and the root of a hierarchy links to at most one presented
 * screen. Containers place their children's views inside their own view. Appearance callbacks come
 * from begin/endAppearanceTransition, which pass down appearanceChildren so only the shown branch
 * hears them. Windows share a process-wide list and key window, and a filter on the application
 * turns the back mouse button and Alt+Left into UIWindow::goBack.
 */
#include "Platform/UI/UIViewController.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/AppEventFilter.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIKeyCommands.h"

#include "Platform/UI/UIAlertView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
// Property naming a view's controller; setView sets and clears it and controllerOfView reads it.
const char *kController = "_ui_controller";

// The mouse's back button and Alt+Left, for every window of the application.
class BackGesture : public QObject
{
public:
    static void install()
    {
        // Installs one filter per process and only under a QApplication; an earlier call under no
        // or a core application leaves a later call free to install it.
        static BackGesture *g = nullptr;
        if (g || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        g = new BackGesture();
        g->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g);
    }

protected:
    // Returns true only after a back gesture reaches a widget inside a UIWindow and goBack has
    // been called, whatever goBack returned; everything else passes on.
    QUIV_FILTERS_EVERY_OBJECT bool eventFilter(QObject *o, QEvent *e) override
    {
        bool back = false;
        if (e->type() == QEvent::MouseButtonPress) {
            back = static_cast<QMouseEvent *>(e)->button() == Qt::BackButton;
        } else if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            auto *k = static_cast<QKeyEvent *>(e);
            // The keypad modifier is masked off, so keypad Alt+Left counts too; any other extra
            // modifier does not.
            back = k->key() == Qt::Key_Left && (k->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
            // Taken at the override stage, so that an input field does not eat it first.
            if (back && e->type() == QEvent::ShortcutOverride) {
                // Accepting the override makes Qt deliver the key as a KeyPress instead of using
                // it as a shortcut; that KeyPress then reaches this filter and runs goBack.
                e->accept();
                return false;
            }
        }
        if (!back || !o->isWidgetType())
            return false;
        // o is the event's receiver; a widget outside any UIWindow leaves the event alone.
        UIWindow *w = UIApplication::windowOf(static_cast<QWidget *>(o));
        if (!w)
            return false;
        w->goBack();
        return true;
    }
};

QList<QPointer<UIWindow>> &windowList()
{
    // QPointer entries turn null when a window is deleted, and the lists built from this skip
    // them.
    static QList<QPointer<UIWindow>> l;
    return l;
}
QPointer<UIWindow> &keyWin()
{
    static QPointer<UIWindow> w;
    return w;
}
}

// ---------------------------------------------------------------- UIViewController

UIViewController::UIViewController(QObject *parent)
    : QObject(parent)
{
}

UIViewController::~UIViewController()
{
    // Clears the presenter's link only if it still points here, then deletes the view even if it
    // sits inside another widget.
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    if (m_view)
        delete m_view.data();
}

UIView *UIViewController::view()
{
    // m_loading keeps a loadView or viewDidLoad that calls view() from recursing; during loading
    // view() returns whatever has been set so far, possibly null.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // A loadView override that sets no view still gets a plain UIView, with an empty frame.
        if (!m_view)
            setView(new UIView());
        viewDidLoad();
        m_loading = false;
    }
    return m_view;
}

void UIViewController::releaseView()
{
    // The QPointer turns null, so the next view() runs loadView and viewDidLoad again.
    if (m_view)
        delete m_view.data();
}

void UIViewController::loadView()
{
    auto *v = new UIView();
    UI::setFrame(v, fullFrame());
    setView(v);
}

void UIViewController::setView(UIView *v)
{
    // Swapping views keeps the place in the widget tree: the new view takes the old one's parent
    // and frame. A first view, or one replacing a view with no parent, is left unplaced.
    if (v == m_view)
        return;
    QWidget *oldParent = nullptr;
    QRectF oldFrame;
    bool hadOld = false;
    if (m_view) {
        hadOld = true;
        oldParent = m_view->parentWidget();
        oldFrame = UI::frame(m_view);
        m_view->removeEventFilter(this);
        m_view->setProperty(kController, QVariant());
        UI::removeFromSuperview(m_view);
    }
    m_view = v;
    if (v) {
        v->setProperty(kController, QVariant::fromValue<QObject *>(this));
        v->installEventFilter(this);
        if (hadOld && oldParent) {
            UI::addSubview(oldParent, v);
            UI::setFrame(v, oldFrame);
        }
    }
}

bool UIViewController::eventFilter(QObject *o, QEvent *e)
{
    // The filter runs before the view's own resizeEvent, so viewWillLayoutSubviews always comes
    // before layoutSubviews on a resize.
    if (e->type() == QEvent::Resize && o == m_view)
        viewWillLayoutSubviews();
    return QObject::eventFilter(o, e);
}

UIViewController *UIViewController::controllerOfView(const QWidget *w)
{
    if (!w)
        return nullptr;
    // A widget without the property, or holding an object that is not a controller, yields null.
    return qobject_cast<UIViewController *>(w->property(kController).value<QObject *>());
}

UIViewController *UIViewController::enclosingController(const QWidget *w)
{
    // Starts at w itself, so a controller's own view maps to that controller.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (UIViewController *c = controllerOfView(p))
            return c;
    return nullptr;
}

void UIViewController::setTitle(const QString &t) { m_title = t; }

QRectF UIViewController::fullFrame() { return UI::screenBounds(); }

UINavigationController *UIViewController::navigationController() const
{
    // Walks m_parent links set by containers, not QObject parents; the nearest navigation
    // container wins.
    for (UIViewController *p = m_parent; p; p = p->m_parent)
        if (auto *n = qobject_cast<UINavigationController *>(p))
            return n;
    return nullptr;
}

UITabBarController *UIViewController::tabBarController() const
{
    for (UIViewController *p = m_parent; p; p = p->m_parent)
        if (auto *t = qobject_cast<UITabBarController *>(p))
            return t;
    return nullptr;
}

UIViewController *UIViewController::rootAncestor() const
{
    const UIViewController *c = this;
    // Presentation state lives on the outermost controller reached here.
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<UIViewController *>(c);
}

UIViewController *UIViewController::presentingViewController() const
{
    // A child inside a presented container finds that container's presenter by walking up.
    for (const UIViewController *c = this; c; c = c->m_parent)
        if (c->m_presenting)
            return c->m_presenting;
    return nullptr;
}

UIViewController *UIViewController::presentedViewController() const
{
    // Every controller in one hierarchy reports the same presented screen, the one its root holds.
    return rootAncestor()->m_presented;
}

// True when this sits above the bottom of its navigation stack or anything up its chain was
// presented; the system back button shows or hides by this.
bool UIViewController::canGoBack() const
{
    if (UINavigationController *nav = navigationController()) {
        const QList<UIViewController *> stack = nav->viewControllers();
        const int at = stack.indexOf(const_cast<UIViewController *>(this));
        if (at > 0)
            return true;
    }
    return presentingViewController() != nullptr;
}

bool UIViewController::navigateBack(bool animated)
{
    UINavigationController *nav = navigationController();
    // Only the top of a stack of two or more pops; otherwise a presented chain dismisses, and
    // anything else returns false.
    if (nav && nav->viewControllers().size() >= 2 && nav->topViewController() == this) {
        nav->popViewController(animated);
        return true;
    }
    if (presentingViewController()) {
        dismissViewController(animated);
        return true;
    }
    return false;
}

UIViewController *UIViewController::visibleLeaf(UIViewController *root)
{
    UIViewController *c = root;
    // Each step follows a presented screen, else a navigation top, else a tab selection; the walk
    // stops where none applies or after 64 steps, returning the controller reached.
    for (int guard = 0; c && guard < 64; ++guard) {
        // Checked first, so a screen presented over a stack wins over the stack's top.
        if (UIViewController *p = c->rootAncestor()->m_presented) {
            c = p;
            continue;
        }
        if (auto *nav = qobject_cast<UINavigationController *>(c)) {
            if (UIViewController *top = nav->topViewController()) {
                c = top;
                continue;
            }
            return c;
        }
        if (auto *tabs = qobject_cast<UITabBarController *>(c)) {
            if (UIViewController *sel = tabs->selectedViewController()) {
                c = sel;
                continue;
            }
            return c;
        }
        return c;
    }
    return c;
}

void UIViewController::layoutPass()
{
    // Loads the view if needed, then runs will-layout, the view's own layout and did-layout in
    // that order.
    UIView *v = view();
    viewWillLayoutSubviews();
    if (v)
        v->layoutIfNeeded();
    viewDidLayoutSubviews();
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // A second begin in the same direction is ignored; a begin in the other direction while
        // one is under way switches over, and the last animated flag is what the end reports.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        // The view is loaded before viewWillAppear, so the callback can rely on it.
        view();
        m_appearance = Appearance::Appearing;
        m_animatedTransition = animated;
        viewWillAppear(animated);
        // Appearing also gets a full layout pass; disappearing does not.
        layoutPass();
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_animatedTransition = animated;
        // A menu opened on the screen goes with it.
        UIKeyCommands::closePopupsOf(m_view);
        viewWillDisappear(animated);
        emit disappearing();
    }
    // Children start after their parent's own callbacks, so a container's viewWillAppear precedes
    // its shown child's.
    for (UIViewController *c : appearanceChildren())
        if (c)
            c->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition()
{
    // Only a transition under way ends; a stray end changes nothing and is not passed to children.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_animatedTransition);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_animatedTransition);
    } else {
        return;
    }
    for (UIViewController *c : appearanceChildren())
        if (c)
            c->endAppearanceTransition();
}

void UIViewController::presentViewController(UIViewController *vc, bool animated, std::function<void()> completion)
{
    if (!vc || vc == this)
        return;
    // Presents from the root of this hierarchy, one screen at a time; a root already presenting
    // and a screen already presented or inside a container are refused.
    UIViewController *host = rootAncestor();
    if (host->m_presented) {
        BXLog(QStringLiteral("present refused: %1 is already presenting %2")
                  .arg(QString::fromLatin1(host->metaObject()->className()),
                       QString::fromLatin1(host->m_presented->metaObject()->className())));
        return;
    }
    if (vc->m_presenting || vc->m_parent) {
        BXLog(QStringLiteral("present refused: the screen is already shown"));
        return;
    }
    QWidget *hostView = host->view();
    UIWindow *window = UIApplication::windowOf(hostView);
    // The host becomes the presented screen's QObject parent, so deleting the host deletes it.
    vc->setParent(host);
    vc->m_presenting = host;
    host->m_presented = vc;
    // Guarded pointers make the animation's callbacks do nothing once either side is deleted.
    QPointer<UIViewController> presented(vc);
    QPointer<UIViewController> presenter(host);
    UIView *v = vc->view();
    // Without a window the view is placed in no widget but still gets a screen-sized frame.
    const QRectF full = window ? UI::bounds(window) : fullFrame();
    if (window) {
        UI::addSubview(window, v);
        v->raise();
    }
    // When the host reports not visible, neither side gets appearance callbacks and the new screen
    // gets only a layout pass.
    const bool visible = host->isVisible();
    // Animated in a 568-high window: the view starts at y 568, and step(t) moves it to (1 −
    // t)·568, which is 0 at t = 1.
    UI::setFrame(v, full.translated(0, animated ? full.height() : 0));
    if (visible) {
        host->beginAppearanceTransition(false, animated);
        vc->beginAppearanceTransition(true, animated);
    } else {
        vc->layoutPass();
    }
    auto step = [presented, full](double t) {
        if (presented && presented->m_view)
            UI::setFrame(presented->m_view, full.translated(0, (1.0 - t) * full.height()));
    };
    auto done = [presented, presenter, visible, completion]() {
        if (!presented)
            return;
        // The host is hidden only while it still presents this screen, so a dismiss during the
        // animation leaves it shown.
        if (presenter && presenter->m_view && presenter->m_presented == presented)
            presenter->m_view->hide();
        if (visible) {
            if (presenter)
                presenter->endAppearanceTransition();
            presented->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    if (animated)
        UI::animate(vc, 0.3, step, done, UI::Curve::EaseOut);
    else {
        step(1.0);
        done();
    }
}

void UIViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    UIViewController *root = rootAncestor();
    // With A presenting B presenting C, a dismiss called from A takes B and drops C; called from B
    // or C it takes C.
    UIViewController *victim = root->m_presented ? root->m_presented.data() : (root->m_presenting ? root : nullptr);
    if (!victim)
        return;
    UIViewController *presenter = victim->m_presenting;
    if (!presenter)
        return;
    // Screens presented above the victim go at once.
    for (UIViewController *above = victim->m_presented; above;) {
        UIViewController *next = above->m_presented;
        // A screen stacked above gets instant disappear callbacks only when it reports visible;
        // each is hidden and deleted later.
        if (above->isVisible()) {
            above->beginAppearanceTransition(false, false);
            above->endAppearanceTransition();
        }
        above->m_presenting = nullptr;
        if (above->m_view)
            above->m_view->hide();
        above->deleteLater();
        above = next;
    }
    victim->m_presented = nullptr;
    // A view not explicitly hidden counts too, so a view still on screen gets its callbacks even
    // when the controller's state says otherwise.
    const bool visible = victim->isVisible() || (victim->m_view && !victim->m_view->isHidden());
    if (presenter->m_view)
        presenter->m_view->show();
    if (visible) {
        victim->beginAppearanceTransition(false, animated);
        presenter->beginAppearanceTransition(true, animated);
    }
    QPointer<UIViewController> v(victim);
    QPointer<UIViewController> p(presenter);
    // Slides from wherever the view is now, so a dismiss during a present animation starts from
    // the partly raised frame; step(t) adds t times its height to y.
    const QRectF start = victim->m_view ? UI::frame(victim->m_view) : fullFrame();
    auto step = [v, start](double t) {
        if (v && v->m_view)
            UI::setFrame(v->m_view, start.translated(0, t * start.height()));
    };
    auto done = [v, p, visible, completion]() {
        if (v) {
            if (v->m_view)
                v->m_view->hide();
            if (visible)
                v->endAppearanceTransition();
            if (p && p->m_presented == v)
                p->m_presented = nullptr;
            v->m_presenting = nullptr;
            // The dismissed screen is always deleted through the event loop, after its view is
            // hidden.
            v->deleteLater();
        }
        if (p && visible)
            p->endAppearanceTransition();
        if (completion)
            completion();
    };
    // The link breaks now, so that a second dismiss does not find the same screen.
    presenter->m_presented = nullptr;
    victim->m_presenting = nullptr;
    if (animated)
        UI::animate(presenter, 0.3, step, done, UI::Curve::EaseOut);
    else {
        step(1.0);
        done();
    }
}

// ---------------------------------------------------------------- UINavigationController

UINavigationController::UINavigationController(UIViewController *root, QObject *parent)
    : UIViewController(parent)
{
    // The root becomes the first stack entry, owned by the container; a null root leaves an empty
    // stack.
    if (root) {
        root->setParent(this);
        root->setParentViewController(this);
        m_stack.append(root);
    }
}

QList<UIViewController *> UINavigationController::viewControllers() const
{
    QList<UIViewController *> out;
    // Entries are guarded pointers, so screens deleted elsewhere drop out of these lists.
    for (const auto &p : m_stack)
        if (p)
            out.append(p);
    return out;
}

UIViewController *UINavigationController::topViewController() const
{
    // The top is the last live entry, skipping deleted ones.
    for (int i = m_stack.size() - 1; i >= 0; --i)
        if (m_stack.at(i))
            return m_stack.at(i);
    return nullptr;
}

UIViewController *UINavigationController::visibleViewController() const
{
    UIViewController *top = topViewController();
    // A screen presented on this hierarchy's root counts as visible before the stack's top.
    if (presentedViewController())
        return presentedViewController();
    return top;
}

UIView *UINavigationController::navigationBar()
{
    // The bar is made in viewDidLoad, so the view is loaded first.
    view();
    return m_bar;
}

void UINavigationController::viewDidLoad()
{
    auto *bar = new UIView(view());
    bar->setObjectName(QStringLiteral("systemNavigationBar"));
    bar->setBackgroundColor(QColor(247, 247, 247));
    // The bar is 64 high across the screen; the title is inset 60 on each side, so a 320-wide
    // screen gives it 200, and the back button is 44 square.
    UI::setFrame(bar, QRectF(0, 0, UI::screenWidth(), 64));
    auto *title = new QLabel(bar);
    title->setObjectName(QStringLiteral("systemNavigationTitle"));
    title->setAlignment(Qt::AlignCenter);
    UI::setFrame(title, QRectF(60, 20, UI::screenWidth() - 120, 44));
    // The standard back button, for screens that do not draw a bar of their own.
    auto *back = new UIButton(bar);
    back->setObjectName(QStringLiteral("systemBackButton"));
    back->setImage(UIImage::named(QStringLiteral("icon_fanhui")));
    back->setFrame(QRectF(0, 20, 44, 44));
    QPointer<UINavigationController> self(this);
    // Acts on whatever screen is on top at the click, and does nothing once the container is gone.
    back->addAction([self] {
        if (self)
            if (UIViewController *top = self->topViewController())
                top->navigateBack(true);
    });
    m_bar = bar;
    // The bar starts in front; a screen may send it back while it loads.
    bar->raise();
    // A hide requested before loading takes effect here.
    bar->setHidden(m_barHidden);
    if (UIViewController *top = topViewController())
        installChild(top);
    updateSystemBar();
}

void UINavigationController::updateSystemBar()
{
    if (!m_bar)
        return;
    UIViewController *top = topViewController();
    if (auto *title = m_bar->findChild<QLabel *>(QStringLiteral("systemNavigationTitle")))
        title->setText(top ? top->title() : QString());
    if (auto *back = m_bar->findChild<UIButton *>(QStringLiteral("systemBackButton")))
        back->setVisible(top && top->canGoBack());
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // The bar shows or hides at once, whatever the second argument.
    m_barHidden = hidden;
    if (m_bar)
        m_bar->setHidden(hidden);
}

QList<UIViewController *> UINavigationController::appearanceChildren() const
{
    // Only the top screen gets appearance callbacks along with the container.
    if (UIViewController *top = topViewController())
        return {top};
    return {};
}

void UINavigationController::installChild(UIViewController *vc)
{
    vc->setParent(this);
    vc->setParentViewController(this);
    // Before the container's view exists only ownership and the parent link are set; viewDidLoad
    // installs the top later.
    if (!isViewLoaded())
        return;
    UIView *content = vc->view();
    UIView *container = view();
    if (content->parentWidget() != container)
        content->setParent(container);
    UI::setFrame(content, UI::bounds(container));
    // Content lies under the system bar while that bar is in front.
    const QObjectList kids = container->children();
    // children() is in stacking order with the frontmost last; if a screen has put something over
    // the system bar, the content goes in front instead.
    if (m_bar && !kids.isEmpty() && kids.last() == m_bar)
        content->stackUnder(m_bar);
    else
        content->raise();
    content->show();
}

void UINavigationController::finishRunning()
{
    if (m_finish) {
        // The pending finish is moved out before it runs, so a finish that starts another
        // transition or calls back here cannot run twice; with m_finish empty, late animation
        // steps do nothing.
        auto f = std::move(m_finish);
        m_finish = nullptr;
        f();
    }
}

void UINavigationController::transition(UIViewController *from, UIViewController *to, bool push, bool animated,
                                        QList<UIViewController *> discarded)
{
    // Shared by push, pop and replace. Discarded screens are unlinked at once; the finish is kept
    // in m_finish so the next push or pop can complete this transition instantly through
    // finishRunning.
    for (UIViewController *d : discarded)
        if (d)
            d->setParentViewController(nullptr);
    // Before the container's view exists nothing is shown: discarded screens are only deleted and
    // no callbacks run.
    if (!isViewLoaded()) {
        for (UIViewController *d : discarded)
            if (d)
                d->deleteLater();
        return;
    }
    const bool visible = isVisible();
    installChild(to);
    QPointer<UIViewController> f(from), t(to);
    QList<QPointer<UIViewController>> gone;
    for (UIViewController *d : discarded)
        gone.append(d);
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    const double w = UI::frame(view()).width();
    const QRectF full = UI::bounds(view());
    m_transitioning = true;
    // Each transition takes a new generation stored as a property; step and the animation's end
    // ignore any generation that is no longer current, so an old animation cannot move views after
    // a newer transition.
    static quint64 generation = 0;
    const quint64 gen = ++generation;
    auto *self = this;
    // Push over a width of 320: at k = 0.5 the new view sits at x 160 and the old at about −53.3,
    // a third of the distance leftward; pop mirrors this.
    auto step = [self, f, t, full, w, push, gen](double k) {
        if (!self->m_finish || self->property("_nav_gen").toULongLong() != gen)
            return;
        if (push) {
            if (t && t->m_view)
                UI::setFrame(t->m_view, full.translated((1.0 - k) * w, 0));
            if (f && f->m_view)
                UI::setFrame(f->m_view, full.translated(-k * w / 3.0, 0));
        } else {
            if (f && f->m_view)
                UI::setFrame(f->m_view, full.translated(k * w, 0));
            if (t && t->m_view)
                UI::setFrame(t->m_view, full.translated(-(1.0 - k) * w / 3.0, 0));
        }
    };
    setProperty("_nav_gen", gen);
    m_finish = [self, f, t, full, gone, visible]() {
        self->m_transitioning = false;
        // The leaving view ends hidden and reset to full bounds, so a later return starts from a
        // clean frame.
        if (f && f->m_view && f != t) {
            f->m_view->hide();
            UI::setFrame(f->m_view, full);
        }
        if (t && t->m_view) {
            UI::setFrame(t->m_view, full);
            t->m_view->show();
        }
        if (visible) {
            if (f && f != t)
                f->endAppearanceTransition();
            if (t)
                t->endAppearanceTransition();
        }
        // Discarded screens are deleted only here, after their views are hidden, so they live
        // through the animation.
        for (const auto &g : gone) {
            if (g) {
                if (g->m_view)
                    g->m_view->hide();
                g->deleteLater();
            }
        }
        self->updateSystemBar();
        if (t)
            emit self->didShowViewController(t);
    };
    // A pop slides the leaving view off to the right, so it must lie in front of the view revealed
    // beneath.
    if (!push && t && t->m_view && f && f->m_view)
        f->m_view->raise();
    // Only an animated, visible transition with a leaving screen animates; step(0.0) sets the
    // start frames before the first frame is drawn.
    if (animated && visible && from) {
        step(0.0);
        UI::animate(this, 0.3, step, [self, gen]() {
            if (self->property("_nav_gen").toULongLong() == gen)
                self->finishRunning();
        });
    } else {
        finishRunning();
    }
}

void UINavigationController::pushViewController(UIViewController *vc, bool animated)
{
    // Null and screens already in the stack are ignored; any running transition completes first,
    // so from is the settled top.
    if (!vc || m_stack.contains(vc))
        return;
    finishRunning();
    UIViewController *from = topViewController();
    vc->setParent(this);
    vc->setParentViewController(this);
    m_stack.append(vc);
    transition(from, vc, true, animated, {});
}

UIViewController *UINavigationController::popViewController(bool animated)
{
    finishRunning();
    const QList<UIViewController *> list = viewControllers();
    if (list.size() < 2)
        return nullptr;
    UIViewController *from = list.last();
    m_stack.removeAll(from);
    // The popped screen is passed as discarded: it is unlinked now and deleted when the transition
    // finishes, so the returned pointer stays valid only until the event loop runs that deletion.
    transition(from, list.at(list.size() - 2), false, animated, {from});
    return from;
}

QList<UIViewController *> UINavigationController::popToViewController(UIViewController *vc, bool animated)
{
    finishRunning();
    const QList<UIViewController *> list = viewControllers();
    const int idx = list.indexOf(vc);
    // Nothing happens when vc is not in the stack or is already on top.
    if (idx < 0 || idx == list.size() - 1)
        return {};
    QList<UIViewController *> removed = list.mid(idx + 1);
    for (UIViewController *r : removed)
        m_stack.removeAll(r);
    // Screens between the target and the top never show again.
    for (UIViewController *r : removed)
        if (r != removed.last() && r->m_view)
            r->m_view->hide();
    // Stack A B C D, pop to B: C and D are removed, C is hidden at once, D slides off, and both
    // are deleted at the finish.
    transition(removed.last(), vc, false, animated, removed);
    return removed;
}

QList<UIViewController *> UINavigationController::popToRootViewController(bool animated)
{
    const QList<UIViewController *> list = viewControllers();
    if (list.isEmpty())
        return {};
    // An empty stack returns an empty list; a stack of one returns empty from popToViewController.
    return popToViewController(list.first(), animated);
}

void UINavigationController::setViewControllers(const QList<UIViewController *> &list, bool animated)
{
    // Replaces the stack. Screens missing from the new list are deleted, and each new entry but
    // the last has any loaded view hidden; the new top arrives by a push-style transition.
    finishRunning();
    UIViewController *from = topViewController();
    QList<UIViewController *> discarded;
    for (UIViewController *old : viewControllers())
        if (!list.contains(old))
            discarded.append(old);
    m_stack.clear();
    for (UIViewController *vc : list) {
        vc->setParent(this);
        vc->setParentViewController(this);
        m_stack.append(vc);
        if (vc != list.last() && vc->m_view)
            vc->m_view->hide();
    }
    // An empty list only deletes the discarded screens and shows nothing in their place.
    if (list.isEmpty()) {
        for (UIViewController *d : discarded)
            d->deleteLater();
        return;
    }
    // With the same top there is no transition and no appearance callback; discarded screens are
    // only deleted.
    if (from == list.last()) {
        for (UIViewController *d : discarded)
            d->deleteLater();
        return;
    }
    transition(from, list.last(), true, animated, discarded);
}

// ---------------------------------------------------------------- UITabBarController

UITabBarController::UITabBarController(QObject *parent)
    : UIViewController(parent)
{
}

// Scales with screen height: 39 at a height of 568, 78 at 1136.
double UITabBarController::tabBarHeight() { return UI::screenHeight() / 568.0 * 39.0; }

void UITabBarController::viewDidLoad()
{
    auto *bar = new UIView(view());
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->setBackgroundColor(QColor(250, 250, 250));
    UI::setFrame(bar, QRectF(0, UI::screenHeight() - tabBarHeight(), UI::screenWidth(), tabBarHeight()));
    m_tabBar = bar;
    const int sel = m_selected;
    // Reset to −1 so setSelectedIndex does not see the index chosen before loading as already
    // selected.
    m_selected = -1;
    if (sel >= 0)
        setSelectedIndex(sel);
    // Raised after the selected content was placed, keeping the bar in front.
    bar->raise();
}

UIView *UITabBarController::tabBar()
{
    view();
    return m_tabBar;
}

void UITabBarController::setViewControllers(const QList<UIViewController *> &list)
{
    // Old children missing from the new list are deleted later; selection resets to the first
    // child, and before loading only the index is kept.
    for (const auto &old : m_children)
        if (old && !list.contains(old.data()))
            old->deleteLater();
    m_children.clear();
    for (UIViewController *vc : list) {
        vc->setParent(this);
        vc->setParentViewController(this);
        if (vc->m_view)
            vc->m_view->hide();
        m_children.append(vc);
    }
    // −1 first, so setSelectedIndex(0) does not treat index 0 as already selected.
    m_selected = -1;
    if (!list.isEmpty()) {
        if (isViewLoaded())
            setSelectedIndex(0);
        else
            m_selected = 0;
    }
}

QList<UIViewController *> UITabBarController::viewControllers() const
{
    QList<UIViewController *> out;
    for (const auto &p : m_children)
        if (p)
            out.append(p);
    return out;
}

UIViewController *UITabBarController::selectedViewController() const
{
    if (m_selected < 0 || m_selected >= m_children.size())
        return nullptr;
    return m_children.at(m_selected);
}

QList<UIViewController *> UITabBarController::appearanceChildren() const
{
    if (UIViewController *s = selectedViewController())
        return {s};
    return {};
}

void UITabBarController::setSelectedIndex(int index)
{
    // Indices out of range or naming a deleted child are ignored.
    if (index < 0 || index >= m_children.size() || !m_children.at(index))
        return;
    if (!isViewLoaded()) {
        m_selected = index;
        return;
    }
    // A switch is instant: the new content fills the view under the bar, and both sides' callbacks
    // run around hiding the old content.
    if (index == m_selected)
        return;
    UIViewController *from = selectedViewController();
    UIViewController *to = m_children.at(index);
    m_selected = index;
    const bool visible = isVisible();
    UIView *content = to->view();
    if (content->parentWidget() != view())
        content->setParent(view());
    UI::setFrame(content, UI::bounds(view()));
    content->show();
    if (m_tabBar) {
        content->stackUnder(m_tabBar);
        m_tabBar->raise();
    }
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from->m_view)
        from->m_view->hide();
    if (visible) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void UITabBarController::setTabBarHidden(bool hidden, bool animated)
{
    // Loads the view so m_tabBar exists before it is moved.
    tabBar();
    if (hidden == m_tabBarHidden)
        return;
    m_tabBarHidden = hidden;
    const double h = tabBarHeight();
    // With h 39 in a 568-high view, top is 529: hiding slides y from 529 to 568, and showing does
    // the reverse after the bar is shown.
    const double top = UI::frame(view()).height() - h;
    QPointer<UIView> bar(m_tabBar);
    if (!hidden)
        m_tabBar->show();
    auto step = [bar, hidden, top, h](double t) {
        if (bar)
            UI::setFrame(bar, QRectF(0, top + (hidden ? t : 1.0 - t) * h, UI::screenWidth(), h));
    };
    auto *self = this;
    auto done = [self, bar]() {
        if (bar)
            bar->setHidden(self->m_tabBarHidden);
    };
    if (animated)
        UI::animate(this, 0.3, step, done);
    else {
        step(1.0);
        done();
    }
}

// ---------------------------------------------------------------- UIWindow / UIApplication

UIWindow::UIWindow(QWidget *parent)
    : UIView(parent)
{
    setWindowTitle(QStringLiteral("Quiv"));
    // Each window is fixed to the configured screen size, joins the application's list and
    // installs the back gesture filter, which happens once per process.
    setFixedSize(UI::screenSize());
    setBackgroundColor(Qt::white);
    UIApplication::add(this);
    BackGesture::install();
}

bool UIWindow::goBack()
{
    // A menu, popup or composition closes first; an alert or sheet asks for its own answer first.
    if (UIKeyCommands::layerAboveOpen() || !UIAlertView::visibleAlerts().isEmpty())
        return false;
    // Goes back from the deepest visible screen only; false when nothing there can go back.
    UIViewController *leaf = UIViewController::visibleLeaf(m_root);
    if (!leaf || !leaf->canGoBack())
        return false;
    return leaf->navigateBack(true);
}

UIWindow::~UIWindow()
{
    // Removed from the list first, so keyWindow never returns a window being destroyed; the root's
    // destructor then deletes its view.
    UIApplication::remove(this);
    delete m_root.data();
}

void UIWindow::setRootViewController(UIViewController *vc)
{
    if (vc == m_root)
        return;
    // The old root gets disappear callbacks only if visible, then is hidden and deleted later.
    UIViewController *old = m_root;
    m_root = vc;
    if (old) {
        if (old->isVisible()) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        if (old->m_view)
            old->m_view->hide();
        old->deleteLater();
    }
    if (!vc)
        return;
    vc->setParent(this);
    UIView *v = vc->view();
    UI::addSubview(this, v);
    UI::setFrame(v, bounds());
    // Lowered behind other subviews, so screens presented into the window stay in front.
    v->lower();
    // Appearance runs here only once makeKeyAndVisible has run; before that it waits for that
    // call.
    if (m_visible) {
        vc->beginAppearanceTransition(true, false);
        vc->endAppearanceTransition();
    }
}

void UIWindow::makeKeyAndVisible()
{
    UIApplication::makeKey(this);
    show();
    // Only the first call runs the root's appear callbacks; a later call just makes the window key
    // again and shows it.
    if (!m_visible) {
        m_visible = true;
        if (m_root) {
            m_root->beginAppearanceTransition(true, false);
            m_root->endAppearanceTransition();
        }
    }
}

bool UIWindow::isKeyWindow() const { return UIApplication::keyWindow() == this; }

void UIWindow::layoutSubviews()
{
    // Keeps the root view filling the window on each layout pass.
    if (m_root && m_root->m_view)
        UI::setFrame(m_root->m_view, bounds());
}

QList<UIWindow *> UIApplication::windows()
{
    QList<UIWindow *> out;
    for (const auto &w : windowList())
        if (w)
            out.append(w);
    return out;
}

UIWindow *UIApplication::keyWindow()
{
    // Falls back to the first live window when none was made key or the key window is gone.
    if (keyWin())
        return keyWin();
    return firstWindow();
}

UIWindow *UIApplication::firstWindow()
{
    const auto l = windows();
    return l.isEmpty() ? nullptr : l.first();
}

UIWindow *UIApplication::windowOf(const QWidget *w)
{
    // Includes w itself, so a window maps to itself.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *win = qobject_cast<UIWindow *>(const_cast<QWidget *>(p)))
            return win;
    return nullptr;
}

bool UIApplication::applyScreenOption(const QStringList &args, QString *error)
{
    QString err;
    const auto size = UI::parseScreenOption(args, &err);
    // An option error returns false and fills error when given; no size option leaves the screen
    // size as it was.
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }
    if (size)
        UI::setScreenSize(*size);
    return true;
}

bool UIApplication::setUp(const QStringList &args, QString *error)
{
    // The font is set only under a widget application; the screen option applies in either case.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setFont(UIFont::systemFont(17));
    return applyScreenOption(args, error);
}

void UIApplication::add(UIWindow *w) { windowList().append(w); }
void UIApplication::remove(UIWindow *w)
{
    windowList().removeAll(w);
    // Also drops entries that turned null when windows were deleted.
    windowList().removeAll(nullptr);
    if (keyWin() == w)
        keyWin() = nullptr;
}
void UIApplication::makeKey(UIWindow *w) { keyWin() = w; }
