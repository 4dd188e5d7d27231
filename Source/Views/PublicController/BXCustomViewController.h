#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/PublicController/UIViewControllerNavigation.h"

#include <QPointer>
#include <functional>

class BXLaunchView;
class UIButton;
class UILabel;
class UIProgressHUD;

// The base of every screen: its own navigation bar instead of the system one,
// one place to build the interface once frames are known (viewHasBeenLoad), the
// tab-bar rule, the table binding kit, brief messages and spinners, the
// empty-list and network-error overlays, and the navigation operations.
// Screens that want the load-failed overlay as root view (home, discovery,
// magazine detail, my magazines, web pages) must declare Q_OBJECT, since they are
// recognised by class name.
class BXCustomViewController : public UIViewController, public PullingTableKitDataSource
{
    Q_OBJECT
public:
    explicit BXCustomViewController(QObject *parent = nullptr);
    ~BXCustomViewController() override;

    BXCustomNaviBarView *m_viewNaviBar() const { return m_bar; }
    BXActionPtr m_action() const { return m_actionRecord; }
    void setM_action(const BXActionPtr &a) { m_actionRecord = a; }
    BXBaseView *noNetworkView() const { return m_noNetworkView; }
    bool hasBeenAppear() const { return m_hasBeenAppear; }

    // The bar (each does nothing while there is no bar).
    void setNaviBarTitle(const QString &text);
    void setNaviBarLeftBtn(QWidget *view, UIButton *button);
    void setNaviBarRightBtn(QWidget *view, UIButton *button);
    void setNaviBarCenterBtn(QWidget *view, UIButton *button);
    void setNaviBarTitleframe(double dx);
    void setTitleframeWidth(double w);
    void setNarBarviewColorbg(const QColor &c);
    void setNarBarviewImagebg(const QPixmap &image);
    void naviBarAddCoverView(QWidget *view);
    void naviBarAddCoverViewOnTitleView(QWidget *view);
    void naviBarRemoveCoverView(QWidget *view);
    void hideNaviBar(bool hide);
    void bringNaviBarToTopmost();
    void setNarLineLabelColor(const QColor &c);
    double GetviewNaviBarHeight() const;
    void showOrHiddenviewNaviBar(bool show);
    void setSystemNavigationnarHidden(bool hidden);

    // Brief messages and spinners.
    void showProgressHUDString(const QString &text);
    void showSynProgressHUDString(const QString &text, double seconds, std::function<void()> completion);
    void showProgressHUDString(const QString &text, double seconds);
    void showProgressHUDString(const QString &text, QWidget *oblveView);
    void showLoadingClearcolorWithTitle(const QString &title, const QString &message);
    void showLoadingWithTitle(const QString &title, const QString &message);
    void showLoadingWithTitleSety(const QString &title, const QString &message, double loadingViewY, const QRectF &frame);
    void showLoadingOnlyWithTitle(const QString &title, const QString &message);
    void removLoadingMessage();
    UIView *loadingCover() const { return m_cover; }
    // Request failure callbacks that hold the screen weakly, end its spinner and show
    // the failure's text (or `fixedText` in its place) as a brief message.
    BXSysFailureBlock sysFailureMessage();
    // A form check's outcome: true when `failure` is empty, else shows it as a brief message.
    bool passesCheck(const QString &failure);
    BXHttpFailureBlock httpFailureMessage(const QString &fixedText = QString());

    // Overlays (tag 1000 empty list, tag 2234 network error), found anywhere under the view.
    void createListNullview(const QString &text, const QRectF &frame, const QPixmap &promptImage);
    void createListNullview(const QString &text, const QRectF &frame, const QPixmap &promptImage, QWidget *underView);
    void RemoveListNullview();
    // A list's failure: an answer refused as too large, on a list that shows no rows, puts its text in the
    // list's empty view (a blank list would say nothing); true when it did. Any other failure, or a list
    // with rows, is left to the caller (which says it briefly, as before).
    bool showFailureInEmptyList(const QString &text, UITableView *list);
    bool showFailureInEmptyList(const QString &text, UITableView *list, bool listIsEmpty);
    void Loadinghttperrorview(const QString &text, const QRectF &frame, QObject *target, const char *action);
    void Loadinghttperrorview(const QString &text, const QRectF &frame, std::function<void()> reload);
    void Removehttperrorview();
    // A detail's first load brought nothing it may show (a failure, a refusal, or an answer that is not
    // the record the screen was opened for): the load-failed view with "重新载入" over `frame`, saying
    // `text` (or the view's own text when empty), under the bar; the button takes the view away and
    // runs `reload` while the screen lives. Nothing of another record is drawn, so no control writes to it.
    void showFirstLoadFailed(const QString &text, const QRectF &frame, std::function<void()> reload);
    // What the load-failed view says of an answer that is not the record asked for.
    static QString notTheAskedRecordText() { return QStringLiteral("服务器数据异常"); }
    // The record the screen shows is gone (the service said so, BXRecordGone, or it was deleted here):
    // over `frame`, under the bar, a view ("recordGoneView") that says `text` and offers nothing, in
    // place of a load-failed view. The screen takes away what acted on the record; its way back stays.
    void showRecordGone(const QString &text, const QRectF &frame);

    static QString encodeToPercentEscapeString(const QString &text);

    // Navigation of this screen (the same operations exist for every view controller).
    void BXpushViewController(UIViewController *screen) { ::BXpushViewController(this, screen); }
    void BXpushViewControllerNOAnimation(UIViewController *screen) { ::BXpushViewControllerNOAnimation(this, screen); }
    void BXpresentViewController(UIViewController *screen) { ::BXpresentViewController(this, screen); }
    void BXpresentViewController(UIViewController *screen, bool animated) { ::BXpresentViewController(this, screen, animated); }
    void BXpopView() { ::BXpopView(this); }
    void BXpopViewWithNoAnimation() { ::BXpopViewWithNoAnimation(this); }
    void BXpopView(UIViewController *to) { ::BXpopView(this, to); }
    void BXpopRootView() { ::BXpopRootView(this); }
    void BXpopRootViewWithNoAnimation() { ::BXpopRootViewWithNoAnimation(this); }
    void BXdismissView() { ::BXdismissView(this); }
    void BXdismissViewWithNoAnimation() { ::BXdismissViewWithNoAnimation(this); }
    void BXdismissView(bool animated) { ::BXdismissView(this, animated); }
    Q_INVOKABLE void BXleftNavButtonClicked(QObject *sender = nullptr) { ::BXleftNavButtonClicked(this, sender); }
    Q_INVOKABLE void BXleftNavToRootButtonClicked(QObject *sender = nullptr) { ::BXleftNavToRootButtonClicked(this, sender); }
    void BXleftNavButtonClickedWithNoAnimation() { ::BXleftNavButtonClickedWithNoAnimation(this); }
    void BXsetNavigationBarHidde(bool hidden) { ::BXsetNavigationBarHidde(this, hidden); }
    void DlogInfomessage(const QString &title, const QString &message) { ::DlogInfomessage(this, title, message); }
    UITabBarController *bx_tabBarController() const { return ::bx_tabBarController(this); }
    // The router's banner entry (filled in by the router through BXShellHooks).
    virtual void jumpWithAction(const BXActionPtr &action);
    // Presses the bar's back button when the screen has one, so that a screen's own
    // way back (a question before leaving, say) runs for the mouse and Alt+Left too.
    bool navigateBack(bool animated) override;
    // The bar's back button; on a screen that hides the bar and draws its own, the button in
    // the view named "leftNavView" on the screen's view.
    QWidget *backItem() override;
    // The standard back button that a screen which can go back gets when it shows
    // none of its own.
    static QWidget *createStandardBackView();
    // Every list of the table kit follows announced changes by itself (PullingTableKit). A screen
    // that reloads in its own way for some kinds of change names them here: changes of `kinds`
    // announced while it is not shown are handed to `reload` once, as the screen next starts to
    // appear (before its own appearance steps, which may then load the list it emptied), and its
    // lists leave those kinds to it.
    void reloadWhenShownAfter(const QList<BXChangeKind> &kinds, std::function<void(const QList<BXChange> &)> reload);
    bool hasMissedChanges() const { return !m_missedChanges.isEmpty(); }
    bool reloadsItselfAfter(BXChangeKind kind) const override { return m_reloadKinds.contains(kind); }
    // The views that hold the screen's form (its fields, choices and buttons: children of the view
    // under the bar). They make room for the note of a write whose outcome is unknown
    // (BXshowOutcomeNote); none by default.
    virtual QList<QWidget *> formViews() const { return {}; }

protected:
    // Records a screen shows outside its lists (a header's magazine or user). Announced changes are
    // written into them as they come; headerRecordsChanged then redraws what shows them.
    virtual BXModelList headerRecords() const { return {}; }
    virtual void headerRecordsChanged(const BXChange &) {}
    // A sign-in or sign-out was stored (also one whose screen the user had left): runs at once on a
    // shown screen, else as it next starts to appear. Lists of the table kit load again by themselves.
    virtual void signInChanged() {}
    // A write made a read this screen showed as it was built stale (a new member of what it shows:
    // a contribution to its special topic, an article moved into its magazine, an edited profile),
    // or a write about a record it draws got no answer (it may have been made): runs at once on a
    // shown screen, else as it next starts to appear. By default its lists load again in place; a
    // screen that draws its read outside its lists loads it again here.
    virtual void readsChanged();
    // readsChanged is due (at once, or as the screen next appears).
    bool willAskAgain() const { return m_readsChanged; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    // Build the interface here: runs once, at the first layout pass.
    virtual void viewHasBeenLoad() {}

private:
    // The brief message itself (2 s), kept on the window when the screen goes.
    void showBriefMessage(const QString &text, QWidget *oblveView);
    static bool wantsLoadFailedOverlay(const QMetaObject *mo);
    void ensureBackButton();
    UIProgressHUD *spinnerOnView(const QString &title, const QString &message);
    BXLaunchView *overlayWithTag(int tag) const;
    QPointer<BXCustomNaviBarView> m_bar;
    QPointer<UILabel> m_barLine;
    BXActionPtr m_actionRecord;
    QPointer<BXBaseView> m_noNetworkView;
    QPointer<UIView> m_cover;
    bool m_hasBeenAppear = false;
    void followChange(const BXChange &change);
    void markReadsChanged();
    QList<BXChange> m_missedChanges;
    QList<BXChangeKind> m_reloadKinds;
    bool m_signInChanged = false;
    bool m_readsChanged = false;
    std::function<void(const QList<BXChange> &)> m_reloadAfterChanges;
    bool m_building = false;
    QString m_className;
};
