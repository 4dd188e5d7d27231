#pragma once
#include "Source/Core/Public/Controller/DualWebView.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>

class BXAskWhileUnknown;
class BXHeldSheet;
class BXKeptComment;
class UIButton;
class UIImageView;
class UIFrameHold;
class UIKeyboardWatcher;
class UITableView;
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

    // The sheets of the page area: the share sheet (made below the screen when first asked for)
    // and the collect routine's magazine sheet.
    QWidget *shareSheet();
    QWidget *magazineSheet() const;
    BXCollectRoutine *collectRoutine() const { return m_collect; }
    // The recommend popup (shown or not) and the special-topic sheet.
    QWidget *recommendView() const { return m_recommendView; }
    QWidget *specialSheet() const { return m_specialSheet; }
    QVSpecialListModelPtr specialList() const { return m_specialList; }
    void openSheet(QWidget *sheet);
    void closeSheet(QWidget *sheet, bool hideWhenClosed = false);

    Q_INVOKABLE void OnClickReadJiantou();
    Q_INVOKABLE void OnClickReadYuanWang();
    Q_INVOKABLE void OnClickReadYueDu();
    Q_INVOKABLE void OnClickDianzanBtn();
    Q_INVOKABLE void OnClickUserHuiYe();
    Q_INVOKABLE void TapGestureRecognizer();
    Q_INVOKABLE void back();
    void BiaoqianClickbutton(int index);

    // Article actions.
    Q_INVOKABLE void onClickComment();
    Q_INVOKABLE void onClickSubmitComment();
    Q_INVOKABLE void BtnClickArticle_like();
    Q_INVOKABLE void BtnClickArticle_Unlike();
    Q_INVOKABLE void OnClickShouRuQuivBtn();
    Q_INVOKABLE void OnShouRuQuedingClick();
    Q_INVOKABLE void magazineSubscribe();
    Q_INVOKABLE void OnZhuanfaButtonClicked();
    Q_INVOKABLE void OnRecommendBtnClick();
    Q_INVOKABLE void onClickRecommendToFans();
    Q_INVOKABLE void OnShareButtonClicked();
    Q_INVOKABLE void OnClickshareCanleBtn();
    Q_INVOKABLE void OnClicksharejubaoBtn();
    Q_INVOKABLE void finishEdit();
    void fasongshare(int tag);
    void SubmitShare();
    // Special-topic contribution.
    Q_INVOKABLE void onClickRecommendSpecial();
    Q_INVOKABLE void onClickSpecialCancel();
    Q_INVOKABLE void onClickSpecialDone();
    void selectSpecial(int row);
    // The contribution 确定 sends: the article to the chosen special topic.
    BXParamDic specialCommitParams() const;
    // The reading log, as sent at each disappearance.
    void updateUserHabits();

    // DualWebViewDelegate
    void webViewDidStartLoad(DualWebView *) override;
    void webViewDidFinishLoad(DualWebView *) override;
    void webViewDidFailLoadWithError(DualWebView *, const QString &) override;
    bool webViewShouldStartLoadWithRequest(DualWebView *, const QUrl &url, int type) override;
    void scrollViewWillBeginDragging(DualWebView *, double y) override;
    void scrollViewDidEndDragging(DualWebView *, double y) override;
    // The lists' drags keep their own handlers beside the page's.
    using BXCustomViewController::scrollViewWillBeginDragging;
    using BXCustomViewController::scrollViewDidEndDragging;

protected:
    // The same article open twice (a link over it): a like on one shows on the other.
    BXModelList headerRecords() const override;
    void headerRecordsChanged(const BXChange &change) override;
    void signInChanged() override;
    void readsChanged() override;
    void showDetailMarks();
    // The detail asked for again; `forSignIn`: under the sign-in state that changed since it came;
    // `byUser`: asked for by the user (F5), who hears when it could not be read.
    void reloadDetail(bool forSignIn, bool byUser = false);
    // A detail of the previous sign-in the service would not give again: its account's marks go.
    void dropAccountMarks();
    void showStateButtons();
    void viewDidLoad() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void initui();
    void requesturl();
    void installwebview();
    void installSheets();
    void loadWebViewWithUrlStr(const QString &urlStr);
    void requestHttp();
    void detailArrived(int apiStatus, const QString &info, const BXData &data);
    void showDetailFailed(const QString &text);
    void sethttpvalue();
    void Headersetlabel();
    void loadwebview();
    // The first-visit guide drawn for a screen of that size.
    void placeHeader();
    static QPixmap guideImage(const QSizeF &screen);
    void NotifMyWenZhangYinDao();
    // The arrow has no title; an offer names the page a tap switches to.
    void setReadButton(const QString &image, void (BXWenZhangInfoViewController::*action)(), const QString &title = QString());
    void showPageLoading();
    void removePageLoading();
    // The page area (header and page) once the detail has been answered.
    void showPageArea();
    // The detail's title, with the page when it is on its way.
    void showTitle(std::function<void()> show);
    void showWaitingTitle();
    QString readTimeText() const;
    // The detail's action of that rel (none without a detail).
    BXActionPtr detailAction(const QString &rel) const;
    // The parameters the article's comments are read with (the comment list's as well).
    QVariantMap commentsParams() const;
    void askComments();
    // A comment on the article whose outcome is unknown (sent from another screen, or by a run that
    // ended before its answer) is kept in the bar as if it had been lost here.
    void takeKeptComment();
    // {"id": the article's base_id}, empty without an article.
    BXParamDic articleIdParams() const;
    bool signedIn() const;
    void keyboardChanged(bool showing, double duration);
    void createsharebtn();
    BXCollectRoutine *makeCollectRoutine();
    void createMagazinelist();
    void createSpecialSheet();
    void closeRecommendView();
    void likeRequest(bool like);
    void say(const QString &text);
    std::function<void(const QString &)> buttonDone(QPointer<UIButton> BXWenZhangInfoViewController::*button);

    QVariantMap m_params;
    QString m_magazineTitle;
    QString m_url;
    bool m_selectTabHomeBack = false;

    BXArticleDetailModelPtr m_detail;
    QPointer<DualWebView> m_webView;
    bool m_readtype = false;
    bool m_pageLoading = false;
    // A page from a kept engine (or from the first engine, once it is up) usually comes within a
    // moment: the window waits for it rather than paint the loading cover first (the page's
    // loading needs the same thread), and a page in before the wait ends shows without the cover.
    bool m_pageComesQuickly = false;
    std::unique_ptr<UIFrameHold> m_frameHold;
    std::function<void()> m_titleWaits;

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
    QPointer<UITextView> m_commentText;
    QPointer<UIButton> m_submitBtn;
    BXKeptComment *m_kept = nullptr;
    // While a comment written here is unknown, the article's comments are asked for (quietly, as
    // the comment list reads them) on the schedule of unknown outcomes, so the bar settles.
    BXAskWhileUnknown *m_askComments = nullptr;
    QObject *m_commentsAsker = nullptr;
    QPointer<UIButton> m_likeBtn;
    bool m_likeSending = false;
    bool m_detailAsking = false;
    QPointer<UIKeyboardWatcher> m_keyboard;
    bool m_keyboardWatching = false;
    QPointer<BXCollectRoutine> m_collect;
    QPointer<UIView> m_recommendView;
    QPointer<UIButton> m_fansBtn;
    QPointer<UIView> m_specialSheet;
    QPointer<UITableView> m_specialTable;
    QPointer<UIButton> m_specialDoneBtn;
    QVSpecialListModelPtr m_specialList;
    bool m_specialSending = false;
    // 确定 is off because the chosen contribution's outcome is unknown.
    bool m_specialOffWhileUnknown = false;
    // Asks the special topic while the chosen contribution is held, and offers to send it again.
    BXHeldSheet *m_specialHeld = nullptr;
    void updateSpecialDone();
    BXMagazineModelPtr m_addedTo;
    QPointer<UIButton> m_readBtn;
    void (BXWenZhangInfoViewController::*m_readAction)() = nullptr;
    QPointer<UIView> m_shareSheet;

    // Without a detail (refused, failed or still on its way) the sheets have nothing to
    // act on: they say why instead of offering buttons that do nothing.
    QString detailMissingText() const;
    void layoutShareSheet();
    bool m_detailAnswered = false;
    // The article the screen was opened for (the id its detail read names; 0 when it names none).
    qint64 m_openedId = 0;
    QString m_detailFailure;
    QPointer<QWidget> m_shareTargets;
    QPointer<UILabel> m_shareNothing;
    QPointer<UIButton> m_shareReportBtn;
    QPointer<UIView> m_shareReportLine;
    QPointer<UIButton> m_shareCancelBtn;
    QPointer<UILabel> m_specialNothing;

    // The service said the article is no longer there (BXRecordGone), or it was deleted here: the
    // screen says so in place of its page and offers nothing more on it (no page, no bar of actions,
    // no sheet); the way back stays.
    void showGone(const QString &text);
    // True, and the screen says the article is gone, when `apiStatus` is the service's word for it.
    bool goneBy(int apiStatus, const QString &info);
    // The id of the article on screen (the one it was opened for; 0 while none is known).
    qint64 shownArticleId() const;
    // F5: the detail read again as the user asks (the first load again while it has not come).
    void refreshAsked();
    void dropWebView();
    bool m_gone = false;
};
