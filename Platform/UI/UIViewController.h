#pragma once
#include "Platform/UI/UIView.h"

#include <QObject>
#include <QPointer>
#include <functional>

class UINavigationController;
class UITabBarController;

// A screen: owns its view (made on first access: loadView, then viewDidLoad) and
// gets the life-cycle calls from its container. Containers own their children
// (QObject parent); a presented screen is owned by the screen that presents it.
class UIViewController : public QObject
{
    Q_OBJECT
public:
    explicit UIViewController(QObject *parent = nullptr);
    ~UIViewController() override;

    UIView *view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // The screen that owns a view (nullptr for views that are no screen's root).
    static UIViewController *controllerOfView(const QWidget *w);
    // The nearest screen whose view contains w.
    static UIViewController *enclosingController(const QWidget *w);

    QString title() const { return m_title; }
    virtual void setTitle(const QString &t);

    // Containers.
    UIViewController *parentViewController() const { return m_parent; }
    UINavigationController *navigationController() const;
    UITabBarController *tabBarController() const;
    virtual QList<UIViewController *> childViewControllers() const { return {}; }

    // Modal presentation. The presenter is the root container of the receiver's chain;
    // the presented screen's view covers the window.
    void presentViewController(UIViewController *vc, bool animated, std::function<void()> completion = {});
    // Dismisses what the receiver presents, or else the receiver itself when it was presented.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    UIViewController *presentingViewController() const;
    UIViewController *presentedViewController() const;

    // Appearance as told by the containers.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return m_appearance; }
    bool isVisible() const { return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // A layout pass of the view: viewWillLayoutSubviews, the view's layout, viewDidLayoutSubviews.
    void layoutPass();

    // Where a container puts its content (the full window frame by default).
    static QRectF fullFrame();

    // Whether this screen has somewhere to go back to: it lies above another screen
    // of its stack, or it (or the stack it is the root of) was presented.
    bool canGoBack() const;
    // The back button's work: pop this screen from its stack, else dismiss the
    // presentation it belongs to. False when there is nowhere to go back to.
    // Screens with their own back button make this press it.
    virtual bool navigateBack(bool animated);
    // The item a click on takes this screen back (a button on its own bar), if it draws one:
    // a spinner over the screen lets clicks on it through.
    virtual QWidget *backItem() { return nullptr; }
    // The screen the user looks at: down through presentations, stacks and tabs.
    static UIViewController *visibleLeaf(UIViewController *root);

signals:
    // The screen begins to leave the user's sight: covered by another (a push, a presentation,
    // another tab) or leaving its stack. Told after viewWillDisappear.
    void disappearing();

protected:
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // The children that appear and disappear with this screen.
    virtual QList<UIViewController *> appearanceChildren() const { return {}; }
    void setView(UIView *v);
    // Frees the view now. Subclasses that are also the data source or delegate of
    // views inside it call this first in their destructor, while they still exist.
    void releaseView();
    void setParentViewController(UIViewController *p) { m_parent = p; }

    friend class UINavigationController;
    friend class UITabBarController;
    friend class UIWindow;

    bool eventFilter(QObject *o, QEvent *e) override;

private:
    UIViewController *rootAncestor() const;
    QPointer<UIView> m_view;
    QString m_title;
    QPointer<UIViewController> m_parent;
    QPointer<UIViewController> m_presenting; // set on the presented screen
    QPointer<UIViewController> m_presented;  // set on the presenter
    Appearance m_appearance = Appearance::Disappeared;
    bool m_animatedTransition = false;
    bool m_loading = false;
};

// A stack of screens with a plain system bar (which the application covers with its own).
class UINavigationController : public UIViewController
{
    Q_OBJECT
public:
    explicit UINavigationController(UIViewController *root = nullptr, QObject *parent = nullptr);

    QList<UIViewController *> viewControllers() const;
    UIViewController *topViewController() const;
    UIViewController *visibleViewController() const;
    QList<UIViewController *> childViewControllers() const override { return viewControllers(); }

    void pushViewController(UIViewController *vc, bool animated);
    // Each pop frees the popped screens after their disappearance.
    UIViewController *popViewController(bool animated);
    QList<UIViewController *> popToViewController(UIViewController *vc, bool animated);
    QList<UIViewController *> popToRootViewController(bool animated);
    void setViewControllers(const QList<UIViewController *> &list, bool animated);
    bool isTransitioning() const { return m_transitioning; }

    UIView *navigationBar();
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isNavigationBarHidden() const { return m_barHidden; }

signals:
    void didShowViewController(UIViewController *vc);

protected:
    void viewDidLoad() override;
    QList<UIViewController *> appearanceChildren() const override;

private:
    void transition(UIViewController *from, UIViewController *to, bool push, bool animated,
                    QList<UIViewController *> discarded);
    void updateSystemBar();
    void finishRunning();
    void installChild(UIViewController *vc);
    QList<QPointer<UIViewController>> m_stack;
    QPointer<UIView> m_bar;
    bool m_barHidden = false;
    bool m_transitioning = false;
    std::function<void()> m_finish;
};

// Tabs: one child shown at a time, a bar at the bottom. Subclasses draw the items.
class UITabBarController : public UIViewController
{
    Q_OBJECT
public:
    explicit UITabBarController(QObject *parent = nullptr);

    void setViewControllers(const QList<UIViewController *> &list);
    QList<UIViewController *> viewControllers() const;
    QList<UIViewController *> childViewControllers() const override { return viewControllers(); }
    int selectedIndex() const { return m_selected; }
    virtual void setSelectedIndex(int index);
    UIViewController *selectedViewController() const;

    UIView *tabBar();
    virtual void setTabBarHidden(bool hidden, bool animated);
    bool isTabBarHidden() const { return m_tabBarHidden; }
    // Height of the bar: screen height / 568 x 39.
    static double tabBarHeight();

protected:
    void viewDidLoad() override;
    QList<UIViewController *> appearanceChildren() const override;

private:
    QList<QPointer<UIViewController>> m_children;
    QPointer<UIView> m_tabBar;
    int m_selected = -1;
    bool m_tabBarHidden = false;
};

// The one phone-sized window. Screens presented modally lie above the root's view.
class UIWindow : public UIView
{
    Q_OBJECT
public:
    explicit UIWindow(QWidget *parent = nullptr);
    ~UIWindow() override;
    void setRootViewController(UIViewController *vc);
    UIViewController *rootViewController() const { return m_root; }
    // Shows the window and lets the root appear.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The mouse's back button and Alt+Left: the screen the user looks at goes back
    // as its back button would. False when nothing went back (an alert is up, or
    // the screen is the root of its tab).
    bool goBack();

protected:
    void layoutSubviews() override;

private:
    QPointer<UIViewController> m_root;
    bool m_visible = false;
};

// The process-wide application: its windows (first = main window).
class UIApplication
{
public:
    static QList<UIWindow *> windows();
    static UIWindow *keyWindow();
    static UIWindow *firstWindow();
    // The window a view lies in (nullptr if none).
    static UIWindow *windowOf(const QWidget *w);
    // Reads --screen WxH and resizes the logical screen. Returns false with a message on bad input.
    static bool applyScreenOption(const QStringList &args, QString *error = nullptr);
    // Start-up of the screen platform: the screen option and the CJK application font.
    static bool setUp(const QStringList &args, QString *error = nullptr);

private:
    friend class UIWindow;
    static void add(UIWindow *w);
    static void remove(UIWindow *w);
    static void makeKey(UIWindow *w);
};
