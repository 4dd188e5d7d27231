#pragma once
#include "Platform/UI/UIViewController.h"
#include "Source/Views/TabBarController/BXTabBar.h"
#include "Source/Views/TabBarController/BXTabBarItem.h"

#include <QPointer>

class BXTabBarController;

// Told of selections (both optional).
class BXTabBarControllerDelegate
{
public:
    virtual ~BXTabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(BXTabBarController *, UIViewController *) { return true; }
    virtual void tabBarControllerDidSelectViewController(BXTabBarController *, UIViewController *) {}
};

// The five-tab container: hosts one navigation controller at a time above its
// drawn bar, guards the publish and my-magazines tabs, pops a tab to its root
// when its item is touched again, and slides the bar away on deeper screens.
class BXTabBarController : public UITabBarController, public BXTabBarDelegate
{
    Q_OBJECT
public:
    explicit BXTabBarController(QObject *parent = nullptr);
    ~BXTabBarController() override;

    BXTabBarControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(BXTabBarControllerDelegate *d) { m_delegate = d; }

    void setViewControllers(const QList<UIViewController *> &list);
    BXTabBar *tabBar();
    void setSelectedIndex(int index) override;
    void setTabBarHidden(bool hidden, bool animated) override;
    void setTabBarHidden(bool hidden) { setTabBarHidden(hidden, false); }
    bool isTabBarHidden() const { return m_hidden; }
    // Position of the controller (or of its navigation controller); -1 when absent.
    int indexForViewController(UIViewController *vc) const;
    // The container that holds a screen (its own, or its parent's).
    static BXTabBarController *bx_tabBarController(UIViewController *vc);

    // The bar's delegate side.
    bool tabBarShouldSelectItemAtIndex(BXTabBar *bar, int index) override;
    void tabBarDidSelectItemAtIndex(BXTabBar *bar, int index) override;

    // The one sign-in prompt: "确定" pushes the login screen through the presenter.
    static void showLoginGate(UIViewController *presenter);
    static const QString kNoCopiedLinkText;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void layoutBar();
    void hostSelected();
    BXTabBarControllerDelegate *m_delegate = nullptr;
    QPointer<BXTabBar> m_bar;
    bool m_hidden = false;
    // Each hide or show counts; a slide that a later one overtook stops moving the bar.
    int m_barMoves = 0;
};
