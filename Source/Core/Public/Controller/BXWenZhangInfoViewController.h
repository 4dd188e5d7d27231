#pragma once
#include "Source/Core/Public/Controller/DualWebView.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include "BaseLib/BXModel/BXPageRecords.h"

#include <QPointer>
#include <QVariantMap>

class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;
class UITextView;

// The article detail screen, opened with params {"id"} and/or m_action. The article's
// own page (or its reading-mode page) fills a web view between the title with its
// magazine, a header with its origin and labels, and a bottom bar with its actions.
// Each disappearance sends the reading log.
class BXWenZhangInfoViewController : public BXCustomViewController, public DualWebViewDelegate
{
    Q_OBJECT
public:
    explicit BXWenZhangInfoViewController(QObject *parent = nullptr);
    ~BXWenZhangInfoViewController() override;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

    QString magazineTitle() const { return m_magazineTitle; }
    void setMagazineTitle(const QString &t) { m_magazineTitle = t; }
    QString url() const { return m_url; }
    void setUrl(const QString &u) { m_url = u; }
    bool selectTabHomeBack() const { return m_selectTabHomeBack; }
    void setSelectTabHomeBack(bool b) { m_selectTabHomeBack = b; }

    BXArticleDetailModelPtr bxArticleDetailModel() const { return m_detail; }
    DualWebView *bxwebView() const { return m_webView; }
    // NO: the reading page; YES: the article's own page.
    bool readtype() const { return m_readtype; }
    // The image the reading-mode button shows ("" without the button).
    QString readButtonImage() const;
    int webViewJumpCount() const { return m_jumpCount; }
    int scrollCount() const { return m_scrollCount; }
    QString openTime() const { return m_openTime; }
    QString lastPageURL() const { return m_lastPageURL; }

    // Screens that live elsewhere: the label article list and the comment list. Filled by
    // the shell; while empty those taps open nothing.
    using LabelScreenMaker = std::function<UIViewController *(const BXLabelPtr &label, const BXActionPtr &action)>;
    using CommentsScreenMaker = std::function<UIViewController *(const BXActionPtr &action, const QVariantMap &params)>;
    static void setLabelScreenMaker(LabelScreenMaker maker);
    static void setCommentsScreenMaker(CommentsScreenMaker maker);

    // Hooks for the article actions (like, comment, collect, share, report, forward); the
    // buttons are in place and call these.
    std::function<void(BXWenZhangInfoViewController *)> onShare;
    std::function<void(BXWenZhangInfoViewController *)> onCollect;
    std::function<void(BXWenZhangInfoViewController *)> onForward;
    std::function<void(BXWenZhangInfoViewController *)> onComment;

    // The sheets of the page area (the share and magazine sheets; their content comes with the actions).
    QWidget *shareSheet() const { return m_shareSheet; }
    QWidget *magazineSheet() const { return m_magazineSheet; }
    void openSheet(QWidget *sheet);
    void closeSheet(QWidget *sheet);

    Q_INVOKABLE void OnClickReadJiantou();
    Q_INVOKABLE void OnClickReadYuanWang();
    Q_INVOKABLE void OnClickReadYueDu();
    Q_INVOKABLE void OnClickDianzanBtn();
    Q_INVOKABLE void OnClickUserHuiYe();
    Q_INVOKABLE void TapGestureRecognizer();
    Q_INVOKABLE void back();
    void BiaoqianClickbutton(int index);
    // The reading log, as sent at each disappearance.
    void updateUserHabits();

    // DualWebViewDelegate
    void webViewDidStartLoad(DualWebView *) override;
    void webViewDidFinishLoad(DualWebView *) override;
    void webViewDidFailLoadWithError(DualWebView *, const QString &) override;
    bool webViewShouldStartLoadWithRequest(DualWebView *, const QUrl &url, int type) override;
    void scrollViewWillBeginDragging(DualWebView *, double y) override;
    void scrollViewDidEndDragging(DualWebView *, double y) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void initui();
    void requesturl();
    void installwebview();
    void loadWebViewWithUrlStr(const QString &urlStr);
    void requestHttp();
    void detailArrived(int apiStatus, const QString &info, const BXData &data);
    void sethttpvalue();
    void Headersetlabel();
    void loadwebview();
    void NotifMyWenZhangYinDao();
    void setReadButton(const QString &image, void (BXWenZhangInfoViewController::*action)());
    void showPageLoading();
    QString readTimeText() const;

    QVariantMap m_params;
    QString m_magazineTitle;
    QString m_url;
    bool m_selectTabHomeBack = false;

    BXArticleDetailModelPtr m_detail;
    QPointer<DualWebView> m_webView;
    bool m_readtype = false;

    // Reading log
    bool m_isFirst = true;
    QString m_openTime;
    QString m_lastPageURL;
    int m_jumpCount = 0;
    int m_scrollCount = 0;
    int m_beforScrollY = 0;
    double m_readStartMs = 0; // this screen's own start of the reading time
    bool m_readStarted = false;

    QPointer<UIView> m_titleView;
    QPointer<UILabel> m_titleLab0;
    QPointer<UILabel> m_titleLab1;
    QPointer<UIView> m_navView;
    QPointer<UIButton> m_forwardBtn;
    QPointer<UIView> m_notClickNavView;
    QPointer<UIView> m_mainView;
    QPointer<UIView> m_headerView;
    QPointer<UIView> m_headerContent;
    QPointer<UILabel> m_headerLabel;
    QPointer<UIButton> m_headerMagazineBtn;
    QPointer<UIView> m_headerLine;
    QPointer<UIView> m_bgview;
    QPointer<UIView> m_bottomBar;
    QPointer<UIButton> m_shareBtn;
    QPointer<UIButton> m_collectBtn;
    QPointer<UIButton> m_commentsBtn;
    QPointer<UIView> m_commentPill;
    QPointer<UIButton> m_commentBtn;
    QPointer<UIView> m_commentBar;
    QPointer<UIButton> m_readBtn;
    void (BXWenZhangInfoViewController::*m_readAction)() = nullptr;
    QPointer<UIView> m_shareSheet;
    QPointer<UIView> m_magazineSheet;
};
