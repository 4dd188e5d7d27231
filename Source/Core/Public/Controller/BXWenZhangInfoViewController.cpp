#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeGuide.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "Source/Views/BXUnknownState.h"
#include <QPainter>
#include <cmath>
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIFrameHold.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/UI/BXCommentBar.h"
#include "Source/Core/TakeMain/Controller/BXLabelViewController.h"
#include "Source/Views/Collect/BXCollectRoutine.h"

#include <QDateTime>
#include <QHash>
#include <QFontMetrics>

#include <algorithm>
#include <memory>

namespace {
constexpr double kStatusBar = 20;
constexpr double kHeaderHeight = 56;
constexpr double kBottomBarHeight = 44;
const QString kPageName = QStringLiteral("文章详情");
// Shorter than a user notices as a wait; a slower page shows its loading cover after it.
constexpr int kQuickPageMs = 100;
// The first page after the engine is up also starts the engine's page process (a tenth of a
// second more); its cover is already on screen, so holding it still a moment longer costs little
// and spares the fade.
constexpr int kQuickFirstPageMs = 250;
const QString kGuideFlag = QStringLiteral("wenzhang_yindao_image");
// Said in place of the page when the article was deleted here (the service's own sentence otherwise).
const QString kDeletedText = QStringLiteral("这篇文章已被删除");

BXWenZhangInfoViewController::LabelScreenMaker &labelMaker()
{
    static BXWenZhangInfoViewController::LabelScreenMaker m;
    return m;
}
BXWenZhangInfoViewController::CommentsScreenMaker &commentsMaker()
{
    static BXWenZhangInfoViewController::CommentsScreenMaker m;
    return m;
}

QString bookTitle(const QString &t) { return QStringLiteral("《%1》").arg(t); }

UIButton *barButton(QWidget *parent, const QString &name, const QString &image, double x)
{
    auto *b = new UIButton(parent);
    b->setObjectName(name);
    b->setImage(UIImage::named(image));
    b->setFrame(QRectF(x, 0, 44, kBottomBarHeight));
    return b;
}
}

void BXWenZhangInfoViewController::setLabelScreenMaker(LabelScreenMaker maker) { labelMaker() = std::move(maker); }
void BXWenZhangInfoViewController::setCommentsScreenMaker(CommentsScreenMaker maker) { commentsMaker() = std::move(maker); }

// The article images are compiled into the static UI library; keep them linked.
static void initArticleResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(article);
        Q_INIT_RESOURCE(comments);
    }
}

BXWenZhangInfoViewController::BXWenZhangInfoViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    initArticleResources();
}

BXWenZhangInfoViewController::~BXWenZhangInfoViewController()
{
    if (m_webView)
        m_webView->tearDown();
}

void BXWenZhangInfoViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    m_isFirst = true;
    m_jumpCount = 0;
    m_scrollCount = 0;
    initui();
    if (m_notClickNavView)
        m_notClickNavView->show();
    requesturl();
}

void BXWenZhangInfoViewController::initui()
{
    const double W = UI::screenWidth(), H = UI::screenHeight(), k = UI::designScale();
    hideNaviBar(false);
    setNaviBarTitle(QString());
    setNarLineLabelColor(QColor(156, 156, 156));
    auto *backBtn = new UIButton();
    backBtn->setObjectName(QStringLiteral("backButton"));
    backBtn->setImage(UIImage::named(QStringLiteral("icon_fanhui")));
    backBtn->setFrame(QRectF(0, kStatusBar, 44, 44));
    QPointer<BXWenZhangInfoViewController> self(this);
    backBtn->addAction([self] {
        if (self)
            self->back();
    });
    setNaviBarLeftBtn(nullptr, backBtn);

    // Title: the magazine, and the magazine it was taken from.
    m_titleView = new UIView();
    m_titleView->setObjectName(QStringLiteral("titleView_"));
    // Centred between the back button and the bar's button group (88 wide, 10 from the edge).
    const double titleW = std::min(200.0, W - 2 * (10 + 88 + 4));
    m_titleView->setFrame(QRectF(W / 2 - titleW / 2, kStatusBar, titleW, 44));
    m_titleLab0 = new UILabel(QRectF(0, 12, titleW, 20), m_titleView);
    m_titleLab0->setObjectName(QStringLiteral("titleLab0_"));
    m_titleLab0->setFont(UIFont::boldSystemFont(16));
    m_titleLab0->setTextAlignment(Qt::AlignHCenter);
    m_titleLab0->setAdjustsFontSizeToFitWidth(true);
    m_titleLab0->setMinimumScaleFactor(0.75);
    m_titleLab1 = new UILabel(QRectF(0, 24, titleW, 16), m_titleView);
    m_titleLab1->setObjectName(QStringLiteral("titleLab1_"));
    m_titleLab1->setFont(UIFont::systemFont(11));
    m_titleLab1->setTextColor(QColor(122, 122, 122));
    m_titleLab1->setTextAlignment(Qt::AlignHCenter);
    UI::setAlpha(m_titleLab1, 0);
    if (!m_magazineTitle.isEmpty())
        m_titleLab0->setText(bookTitle(m_magazineTitle));
    if (m_viewNaviBar())
        UI::addSubview(m_viewNaviBar(), m_titleView);

    // Button group on the bar (like and forward), covered until the first page finishes.
    m_navView = new UIView();
    m_navView->setObjectName(QStringLiteral("NavView_"));
    m_navView->setFrame(QRectF(W - 10 - 88, kStatusBar, 88, 44));
    m_likeBtn = new UIButton(m_navView);
    m_likeBtn->setObjectName(QStringLiteral("Nav_like_btn_"));
    m_likeBtn->setImage(UIImage::named(QStringLiteral("icon_article_like")));
    m_likeBtn->setFrame(QRectF(0, 0, 44, 44));
    m_likeBtn->addAction([self] {
        if (!self)
            return;
        // The button shows the article's like state and offers its opposite.
        const auto article = self->m_detail ? self->m_detail->article() : nullptr;
        if (article && article->is_like().boolValue())
            self->BtnClickArticle_Unlike();
        else
            self->BtnClickArticle_like();
    });
    m_forwardBtn = new UIButton(m_navView);
    m_forwardBtn->setObjectName(QStringLiteral("Nav_zhuanfa_btn_"));
    m_forwardBtn->setImage(UIImage::named(QStringLiteral("icon_zhuanfa")));
    m_forwardBtn->setFrame(QRectF(44, 0, 44, 44));
    m_forwardBtn->addAction([self] {
        if (self)
            self->OnZhuanfaButtonClicked();
    });
    m_notClickNavView = new UIView();
    m_notClickNavView->setObjectName(QStringLiteral("NotclickNavView_"));
    m_notClickNavView->setFrame(m_navView->frame());
    if (m_viewNaviBar()) {
        UI::addSubview(m_viewNaviBar(), m_navView);
        UI::addSubview(m_viewNaviBar(), m_notClickNavView);
    }

    // Page area: header, web view, backdrop and sheets.
    const double mainH = H - 44 - kStatusBar;
    m_mainView = new UIView(view());
    m_mainView->setObjectName(QStringLiteral("MainView_"));
    m_mainView->setFrame(QRectF(0, kStatusBar + 45, W, mainH));

    m_headerView = new UIView(m_mainView);
    m_headerView->setObjectName(QStringLiteral("HeaderView_"));
    m_headerView->setBackgroundColor(Qt::white);
    m_headerView->setFrame(QRectF(0, 0, W, kHeaderHeight));
    m_headerContent = new UIView(m_headerView);
    m_headerContent->setObjectName(QStringLiteral("Header_content_View_"));
    m_headerContent->setFrame(QRectF(0, 0, W, 30));
    m_headerLabel = new UILabel(QRectF(10 * k, 32, 300 * k, 20), m_headerView);
    m_headerLabel->setObjectName(QStringLiteral("Header_WenZhang_label_"));
    m_headerLabel->setFont(UIFont::systemFont(13));
    m_headerLabel->setTextColor(QColor(122, 122, 122));
    m_headerMagazineBtn = new UIButton(m_headerView);
    m_headerMagazineBtn->setObjectName(QStringLiteral("Header_huiye_click_btn_"));
    m_headerMagazineBtn->setFrame(QRectF(10 * k, 32, 300 * k, 20));
    m_headerMagazineBtn->addAction([self] {
        if (self)
            self->OnClickUserHuiYe();
    });
    m_headerLine = new UIView(m_headerView);
    m_headerLine->setObjectName(QStringLiteral("Header_Line_label_"));
    m_headerLine->setBackgroundColor(QColor(0, 0, 0, 26));
    m_headerLine->setFrame(QRectF(10 * k, kHeaderHeight - 1, 300 * k, 1));

    // Bottom bar, right to left: share, collect, comments list; the comment pill on the left.
    m_bottomBar = new UIView(view());
    m_bottomBar->setObjectName(QStringLiteral("btnCommentView_"));
    m_bottomBar->setBackgroundColor(QColor(248, 248, 248));
    m_bottomBar->setFrame(QRectF(0, H - kBottomBarHeight, W, kBottomBarHeight));
    auto *barLine = new UIView(m_bottomBar);
    barLine->setBackgroundColor(QColor(0, 0, 0, 26));
    barLine->setFrame(QRectF(0, 0, W, 0.5));
    m_shareBtn = barButton(m_bottomBar, QStringLiteral("Nav_share_btn_"), QStringLiteral("icon_share_new"), W - 44);
    m_shareBtn->addAction([self] {
        if (self)
            self->OnShareButtonClicked();
    });
    m_collectBtn = barButton(m_bottomBar, QStringLiteral("Nav_shouru_btn_"), QStringLiteral("icon_shouru"), W - 88);
    m_collectBtn->addAction([self] {
        if (self)
            self->OnClickShouRuQuivBtn();
    });
    m_commentsBtn = barButton(m_bottomBar, QStringLiteral("Nav_dianzan_btn_"), QStringLiteral("icon_comment_list"), W - 132);
    m_commentsBtn->addAction([self] {
        if (self)
            self->OnClickDianzanBtn();
    });
    const double pillW = W - 132 - 10 - 10;
    auto *pill = new UILabel(QRectF(10, 7, pillW, 30), m_bottomBar);
    pill->setObjectName(QStringLiteral("btnCommentTitle_"));
    pill->setFont(UIFont::systemFont(13));
    pill->setTextColor(QColor(160, 160, 160));
    pill->setText(QStringLiteral("  写评论..."));
    pill->setStyleSheet(QStringLiteral("border: 0.5px solid rgb(129,129,129); border-radius: 15px;"));
    m_commentPill = nullptr;
    m_commentBtn = new UIButton(m_bottomBar);
    m_commentBtn->setObjectName(QStringLiteral("btnComment_"));
    m_commentBtn->setFrame(QRectF(0, 0, 10 + pillW, kBottomBarHeight));
    m_commentBtn->addAction([self] {
        if (self)
            self->onClickComment();
    });

    // The comment bar, shown by the comment action above the keyboard.
    const BXCommentBar bar = BXCommentBar::make(view(), QRectF(0, H - 80, W, 80), 8, 24, [self] {
        if (self)
            self->onClickSubmitComment();
    });
    m_commentBar = bar.bar;
    m_commentText = bar.text;
    m_submitBtn = bar.send;
    m_kept = new BXKeptComment(this, m_commentBar, m_commentText);
    m_kept->showWhenClosed(pill);
    m_commentsAsker = new QObject(this);
    BXReads::setAsksQuietly(m_commentsAsker, true);
    m_askComments = new BXAskWhileUnknown(this, [this] { return !m_gone && m_kept && m_kept->waiting(); }, [this] {
        // Hidden: it asks as it is next shown.
        if (isVisible())
            askComments();
    });
    // A click on the screen outside the inputs ends editing and closes the popup.
    view()->installEventFilter(this);
    // The screen has no list to pull: F5 asks for the article again.
    UIKeyCommands::setRefreshAction(view(), [self] {
        if (self)
            self->refreshAsked();
    });
    // Deleted on another screen of this Quiv (the article, or the magazine that held it).
    BXChanges::observe(this, {BXChangeKind::Article, BXChangeKind::Magazine}, [this](const BXChange &change) {
        const auto magazine = m_detail ? m_detail->magazine() : nullptr;
        if (BXRecordGone::deletes(change, BXChangeKind::Article, shownArticleId())
            || (magazine && BXRecordGone::deletes(change, BXChangeKind::Magazine, magazine->base_id().longLongValue())))
            showGone(kDeletedText);
    });
}

void BXWenZhangInfoViewController::requesturl()
{
    if (m_headerView)
        m_headerView->hide();
    // The page first: what the engine does with it runs meanwhile.
    installwebview();
    loadWebViewWithUrlStr(m_url);
    m_pageComesQuickly = m_webView && m_webView->realWebView()->pageHiddenUntilLoaded();
    installSheets();
    requestHttp();
}

void BXWenZhangInfoViewController::installwebview()
{
    const double W = UI::screenWidth();
    if (m_webView) {
        m_webView->tearDown();
        m_webView->deleteLater();
    }
    const double mainH = m_mainView->frame().height();
    // The header sits above the page; the bottom bar covers the page area's foot.
    m_webView = new DualWebView(QRectF(0, kHeaderHeight, W, mainH - kHeaderHeight - kBottomBarHeight), false, m_mainView);
    m_webView->setObjectName(QStringLiteral("bxwebView"));
    m_webView->setDelegate(this);
    m_webView->show();
    // The first article's page is asked for once the engine started for it is up.
    connect(m_webView->realWebView(), &UIWebView::engineReady, this, [this] {
        if (m_pageLoading && view()->isVisible())
            m_frameHold = std::make_unique<UIFrameHold>(view(), kQuickFirstPageMs);
    });
}

// Over the page: the dimming backdrop and the sheets.
void BXWenZhangInfoViewController::installSheets()
{
    const double W = UI::screenWidth();
    const double mainH = m_mainView->frame().height();
    m_bgview = new UIView(m_mainView);
    m_bgview->setObjectName(QStringLiteral("bgview"));
    m_bgview->setBackgroundColor(QColor(0, 0, 0, 153));
    m_bgview->setFrame(QRectF(0, 0, W, mainH));
    QPointer<BXWenZhangInfoViewController> self(this);
    UIKeyCommands::escapeTaps(new UITapGestureRecognizer(m_bgview, [self](UITapGestureRecognizer *) {
        if (self)
            self->TapGestureRecognizer();
    }));
    m_bgview->hide();

    // The magazine sheet (the collect routine's) waits just below the screen; the share sheet is made
    // there when it is first asked for (most pages are read and left without it: each page opened
    // would pay for its targets).
    if (!m_collect)
        m_collect = makeCollectRoutine();
    MainQueue::after(0.1, this, [this] { createMagazinelist(); });
    if (m_shareSheet)
        UI::removeFromSuperview(m_shareSheet);
}

QWidget *BXWenZhangInfoViewController::shareSheet()
{
    if (m_shareSheet || !m_mainView)
        return m_shareSheet;
    const double W = UI::screenWidth(), H = UI::screenHeight();
    m_shareSheet = new UIView(m_mainView);
    m_shareSheet->setObjectName(QStringLiteral("ShareView_"));
    m_shareSheet->setBackgroundColor(Qt::white);
    m_shareSheet->setFrame(QRectF(0, H, W, 184));
    createsharebtn();
    m_shareSheet->show();
    return m_shareSheet;
}

void BXWenZhangInfoViewController::loadWebViewWithUrlStr(const QString &urlStr)
{
    if (urlStr.isEmpty() || !m_webView)
        return;
    m_webView->loadRequest(QUrl(urlStr));
}

void BXWenZhangInfoViewController::requestHttp()
{
    if (m_mainView)
        m_mainView->hide();
    BXActionPtr action = m_action();
    if (!action) {
        const BXLunchPtr launch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        action = BXApiHelper::actionWithRel(QStringLiteral("article.detail"), launch ? launch->actions() : QList<BXActionPtr>());
    }
    if (!action) {
        m_detailAnswered = true; // nothing will come
        return;
    }
    BXParamDic params;
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        params.insert(it.key(), it.value());
    m_openedId = BXChanges::askedId(action, params);
    m_detailAnswered = false;
    QPointer<BXWenZhangInfoViewController> self(this);
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->m_detailAnswered = true;
        self->m_detailFailure = text;
        self->removePageLoading();
        // With no article shown, the load-failed view says it (once); over a shown one, a brief message.
        if (!text.isEmpty() && self->m_detail)
            self->showProgressHUDString(text);
        self->showPageArea();
        self->showDetailFailed(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiArticleDetail(
        action, params, {},
        [self](int apiStatus, const QString &info, const BXData &data) {
            if (self)
                self->detailArrived(apiStatus, info, data);
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

void BXWenZhangInfoViewController::detailArrived(int apiStatus, const QString &info, const BXData &data)
{
    Removehttperrorview();
    m_detailAnswered = true;
    if (goneBy(apiStatus, info))
        return;
    showPageArea();
    // An answer without the article the screen was opened for (none, another, or one with a mark of
    // another type) is a failed read: nothing of it is drawn.
    auto detail = data.as<BXArticleDetailModel>();
    if (detail && !BXChanges::isAskedRecord(detail->article(), m_openedId))
        detail = nullptr;
    if (apiStatus != 1 || !detail)
        m_detailFailure = info;
    if (apiStatus == 1 && !detail)
        showDetailFailed(info.isEmpty() ? notTheAskedRecordText() : info);
    else if (apiStatus != 1)
        showDetailFailed(info);
    if (apiStatus == 1 && detail) {
        m_detail = detail;
        showTitle([this, detail] {
            if (detail->magazine())
                m_titleLab0->setText(bookTitle(detail->magazine()->title()));
            const auto source = detail->source_magazine();
            if (source && !source->base_id().isNull()) {
                m_titleLab1->setText(QStringLiteral("转自%1《%2》")
                                         .arg(detail->source_user() ? detail->source_user()->nickname() : QString(), source->title()));
                QPointer<UILabel> lab0 = m_titleLab0, lab1 = m_titleLab1;
                const double y0 = UI::frame(lab0).y();
                UI::animate(this, 0.4, [lab0, lab1, y0](double t) {
                    if (lab0) {
                        QRectF f = UI::frame(lab0);
                        f.moveTop(y0 * (1 - t));
                        UI::setFrame(lab0, f);
                    }
                    if (lab1)
                        UI::setAlpha(lab1, t);
                });
            } else {
                UI::setAlpha(m_titleLab1, 0);
            }
        });
        placeHeader(); // the page may have finished before the detail came
        takeKeptComment();
        MainQueue::after(0.1, this, [this] { sethttpvalue(); });
        MainQueue::after(0.1, this, [this] { NotifMyWenZhangYinDao(); });
    } else if (!m_detail) {
        placeHeader();
    }
    // A failure with no article shown is said by the load-failed view alone.
    if (!info.isEmpty() && m_detail)
        showProgressHUDString(info);
}

// The detail did not come (or brought another article): while no article is shown, the load-failed
// view over the page area, whose button asks again.
void BXWenZhangInfoViewController::showDetailFailed(const QString &text)
{
    if (!m_detail && m_mainView)
        showFirstLoadFailed(text, UI::frame(m_mainView), [this] { requestHttp(); });
}

void BXWenZhangInfoViewController::sethttpvalue()
{
    if (!m_detail)
        return;
    m_headerLabel->setTextColor(QColor(122, 122, 122));
    m_headerLabel->setFont(UIFont::systemFont(13));
    m_headerLabel->setText(m_detail->originText());
    m_headerLine->setBackgroundColor(QColor(0, 0, 0, 26));
    MainQueue::async(this, [this] { Headersetlabel(); });
    m_commentsBtn->setImage(UIImage::named(QStringLiteral("icon_comment_list")));
    const auto article = m_detail->article();
    m_forwardBtn->setImage(UIImage::named(article && article->is_recommend().boolValue() ? QStringLiteral("icon_zhuanfa_h")
                                                                                         : QStringLiteral("icon_zhuanfa")));
    m_likeBtn->setImage(UIImage::named(article && article->is_like().boolValue() ? QStringLiteral("icon_article_like_h")
                                                                                 : QStringLiteral("icon_article_like")));
    if (article && !article->read_url().isEmpty())
        setReadButton(QStringLiteral("icon_read_type_jiantou"), &BXWenZhangInfoViewController::OnClickReadJiantou);
    if (m_url.isEmpty())
        MainQueue::async(this, [this] { loadwebview(); });
}

void BXWenZhangInfoViewController::loadwebview()
{
    const auto article = m_detail ? m_detail->article() : nullptr;
    if (!article)
        return;
    loadWebViewWithUrlStr(!article->read_url().isEmpty() ? article->read_url() : article->url());
}

void BXWenZhangInfoViewController::setReadButton(const QString &image, void (BXWenZhangInfoViewController::*action)(),
                                                 const QString &title)
{
    if (!m_readBtn) {
        m_readBtn = new UIButton(view());
        m_readBtn->setObjectName(QStringLiteral("readtype_btn"));
        QPointer<BXWenZhangInfoViewController> self(this);
        connect(m_readBtn, &UIButton::clicked, this, [self] {
            if (self && self->m_readAction)
                (self.data()->*(self->m_readAction))();
        });
        m_readBtn->show();
    }
    // Exactly one action, the one of the image shown.
    m_readAction = action;
    const QPixmap pix = UIImage::named(image);
    m_readBtn->setBackgroundImage(pix);
    m_readBtn->setTitle(title);
    m_readBtn->setTitleColor(Qt::white);
    m_readBtn->setTitleFont(UIFont::systemFont(13));
    m_readBtn->setProperty("readImage", image);
    const QSizeF s = pix.deviceIndependentSize();
    m_readBtn->setFrame(QRectF(UI::screenWidth() - s.width(), UI::screenHeight() - 100 - s.height(), s.width(), s.height()));
    m_readBtn->raise();
}

QString BXWenZhangInfoViewController::readButtonImage() const
{
    return m_readBtn ? m_readBtn->property("readImage").toString() : QString();
}

void BXWenZhangInfoViewController::OnClickReadJiantou()
{
    if (m_readtype)
        setReadButton(QStringLiteral("icon_read_type_yuedu"), &BXWenZhangInfoViewController::OnClickReadYueDu,
                      QStringLiteral("阅读模式"));
    else
        setReadButton(QStringLiteral("icon_read_type_yuanwen"), &BXWenZhangInfoViewController::OnClickReadYuanWang,
                      QStringLiteral("查看原文"));
}

void BXWenZhangInfoViewController::OnClickReadYuanWang()
{
    m_readtype = true;
    setReadButton(QStringLiteral("icon_read_type_jiantou"), &BXWenZhangInfoViewController::OnClickReadJiantou);
    const auto article = m_detail ? m_detail->article() : nullptr;
    if (article && !article->url().isEmpty()) {
        showPageLoading();
        loadWebViewWithUrlStr(article->url());
    }
}

void BXWenZhangInfoViewController::OnClickReadYueDu()
{
    m_readtype = false;
    setReadButton(QStringLiteral("icon_read_type_jiantou"), &BXWenZhangInfoViewController::OnClickReadJiantou);
    const auto article = m_detail ? m_detail->article() : nullptr;
    if (article && !article->read_url().isEmpty()) {
        showPageLoading();
        loadWebViewWithUrlStr(article->read_url());
    }
}

void BXWenZhangInfoViewController::removePageLoading()
{
    // Only a loading cover of this screen: removing the loading message with none up would
    // take away a brief message shown meanwhile (a refusal's info).
    if (!m_pageLoading)
        return;
    m_pageLoading = false;
    // A page in while the window still waits for it comes with no cover and no fade: the
    // cover was never painted, or is replaced by the page in one frame.
    const bool quick = m_frameHold && m_frameHold->isHolding();
    m_frameHold.reset(); // all that changes with the page goes into the frame this asks for
    showWaitingTitle();
    if (quick)
        UI::removeFromSuperview(loadingCover());
    removLoadingMessage();
}

// While the page loads (a later page takes a few tens of milliseconds), every frame the window
// paints holds up the engine, which works on the same thread: the title the detail brings waits
// for the page, and both show in one frame; a slow page keeps it waiting no more than a moment.
void BXWenZhangInfoViewController::showTitle(std::function<void()> show)
{
    if (!m_pageLoading) {
        show();
        return;
    }
    m_titleWaits = std::move(show);
    QPointer<BXWenZhangInfoViewController> self(this);
    MainQueue::after(0.25, this, [self] {
        if (self)
            self->showWaitingTitle();
    });
}

void BXWenZhangInfoViewController::showWaitingTitle()
{
    if (auto show = std::exchange(m_titleWaits, {}))
        show();
}

// The page area shows with the detail, even under the page's loading cover: a page engine
// made for this view draws its page meanwhile and takes input as soon as the cover goes.
void BXWenZhangInfoViewController::showPageArea()
{
    if (m_mainView)
        m_mainView->show();
}

void BXWenZhangInfoViewController::showPageLoading()
{
    m_pageLoading = true;
    showLoadingWithTitleSety(QString(), QStringLiteral("加载中..."), 0,
                             QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64));
}

namespace {
// Labels placed in the strip at most; an answer with more shows the first ones.
constexpr int kMaxStripLabels = 1000;
}

void BXWenZhangInfoViewController::Headersetlabel()
{
    if (!m_detail || !m_headerContent)
        return;
    // Only the labels the strip can reach become records.
    const QList<BXLabelPtr> labels = m_detail->listHeadAs<BXLabel>(QStringLiteral("label"), kMaxStripLabels);
    if (labels.isEmpty())
        return;
    const QSizeF area = UI::bounds(m_headerContent).size();
    auto *strip = new UIScrollView(QRectF(0, 0, area.width(), area.height()), m_headerContent);
    strip->setObjectName(QStringLiteral("labelStrip"));
    // Every label is measured, but a button is made only for those in (or near) sight: a strip
    // of thousands opens and scrolls as quickly as one of ten.
    struct Placed {
        QString title;
        double x;
        double w;
    };
    auto placed = std::make_shared<QList<Placed>>();
    const int count = int(std::min<qsizetype>(labels.size(), kMaxStripLabels));
    const QFontMetrics fm(UIFont::systemFont(12));
    double x = 20;
    for (int i = 0; i < count; ++i) {
        const QString title = QStringLiteral("#%1#").arg(labels[i]->name());
        const double w = fm.horizontalAdvance(title) + 13;
        placed->append({title, x, w});
        x += w + 13;
    }
    strip->setContentSize(QSizeF(x, 0));
    auto made = std::make_shared<QHash<int, QPointer<UIButton>>>();
    QPointer<BXWenZhangInfoViewController> self(this);
    QPointer<UIScrollView> weakStrip(strip);
    auto fill = [self, weakStrip, placed, made] {
        if (!weakStrip)
            return;
        const double span = std::max<double>(weakStrip->width(), UI::screenWidth());
        const double from = weakStrip->contentOffset().x() - span;
        const double to = weakStrip->contentOffset().x() + 2 * span;
        for (auto it = made->begin(); it != made->end();) {
            const Placed &p = placed->at(it.key());
            if (p.x + p.w < from || p.x > to) {
                delete it.value().data();
                it = made->erase(it);
            } else {
                ++it;
            }
        }
        // The first label in reach, found by halving: the places grow from left to right.
        const auto first = std::lower_bound(placed->cbegin(), placed->cend(), from,
                                            [](const Placed &p, double v) { return p.x + p.w < v; });
        for (int i = int(first - placed->cbegin()); i < placed->size() && placed->at(i).x <= to; ++i) {
            if (made->contains(i))
                continue;
            const Placed &p = placed->at(i);
            auto *b = new UIButton();
            b->setObjectName(QStringLiteral("labelButton%1").arg(i));
            b->setTitle(p.title);
            b->setTitleColor(Qt::white);
            b->setTitleFont(UIFont::systemFont(12));
            UI::setBackgroundColor(b, QColor(234, 159, 130));
            b->setStyleSheet(QStringLiteral("border: 1px solid rgb(234,159,130); border-radius: 10px;"));
            b->setFrame(QRectF(p.x, 6, p.w, 20));
            BXAccountViews::roundCorners(b, 10); // a pill: the style sheet's radius is not drawn by the button
            UI::setTag(b, i);
            b->addAction([self, i] {
                if (self)
                    self->BiaoqianClickbutton(i);
            });
            weakStrip->addSubview(b);
            b->show();
            made->insert(i, b);
        }
    };
    fill();
    connect(strip, &UIScrollView::didScroll, strip, fill);
    strip->show();
}

void BXWenZhangInfoViewController::BiaoqianClickbutton(int index)
{
    if (!m_detail || index < 0 || index >= kMaxStripLabels)
        return;
    const QList<BXLabelPtr> labels = m_detail->listHeadAs<BXLabel>(QStringLiteral("label"), index + 1);
    if (index >= labels.size())
        return;
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("article.label_article"), m_detail->actions());
    if (!action)
        return;
    if (labelMaker()) {
        if (UIViewController *screen = labelMaker()(labels.at(index), action))
            BXpushViewController(screen);
        return;
    }
    auto *screen = new BXLabelViewController();
    screen->setLabel(labels.at(index), action);
    BXpushViewController(screen);
}

QVariantMap BXWenZhangInfoViewController::commentsParams() const
{
    QVariantMap params;
    if (m_detail && m_detail->article() && !m_detail->article()->base_id().isNull())
        params.insert(QStringLiteral("id"), m_detail->article()->base_id().json().toVariant());
    return params;
}

void BXWenZhangInfoViewController::takeKeptComment()
{
    const qint64 id = articleIdParams().value(QStringLiteral("id")).toLongLong();
    if (!m_kept || !m_kept->takeUnknown(id))
        return;
    // Asked now and then on the schedule, quietly, until the comments say.
    if (isVisible())
        askComments();
    m_askComments->update();
}

void BXWenZhangInfoViewController::askComments()
{
    const BXActionPtr action = detailAction(QStringLiteral("article.comments"));
    if (!action || !m_commentsAsker)
        return;
    BXParamDic params;
    const QVariantMap p = commentsParams();
    for (auto it = p.constBegin(); it != p.constEnd(); ++it)
        params.insert(it.key(), it.value());
    // The comment list's read: what it brings settles the kept comment on the way in (the request
    // road reads it), so nothing else is done with it here but hear the article is gone; a refusal or
    // a failure says nothing.
    const BXReads::OwnerScope asking(m_commentsAsker);
    const JHttpRequest::ListHeadScope readRows(BXWenZhangCommentViewController::kPageRows);
    QPointer<BXWenZhangInfoViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiArticleCommentsRequest(
        action, params, {},
        [self](int status, const QString &info, const BXData &) {
            if (self)
                self->goneBy(status, info);
        },
        {}, {});
}

void BXWenZhangInfoViewController::OnClickDianzanBtn()
{
    const BXActionPtr action = m_detail ? BXApiHelper::actionWithRel(QStringLiteral("article.comments"), m_detail->actions()) : nullptr;
    const QVariantMap params = commentsParams();
    // What the comments hear of the article (the service says it is gone), this screen hears too.
    auto follow = [this](UIViewController *screen) {
        if (auto *comments = qobject_cast<BXWenZhangCommentViewController *>(screen))
            connect(comments, &BXWenZhangCommentViewController::articleGone, this,
                    [this](const QString &text) { goneBy(BXRecordGone::kApiStatus, text); });
        BXpushViewController(screen);
    };
    if (commentsMaker()) {
        if (UIViewController *screen = commentsMaker()(action, params))
            follow(screen);
        return;
    }
    auto *screen = new BXWenZhangCommentViewController();
    screen->setM_action(action);
    screen->setParams(params);
    follow(screen);
}

void BXWenZhangInfoViewController::OnClickUserHuiYe()
{
    if (!m_detail)
        return;
    // An article taken from another magazine leads to the source magazine.
    const auto magazine = m_detail->source_magazine() ? m_detail->source_magazine() : m_detail->magazine();
    if (!magazine)
        return;
    auto *screen = new BXMagazineCoverViewController();
    screen->setParams(QVariantMap{{QStringLiteral("id"), magazine->base_id().stringValue()}});
    BXpushViewController(screen);
}

void BXWenZhangInfoViewController::openSheet(QWidget *sheet)
{
    if (!sheet)
        return;
    if (m_readBtn)
        m_readBtn->hide();
    m_bgview->show();
    m_bgview->raise();
    sheet->raise();
    const double H = UI::screenHeight();
    const QRectF from = UI::frame(sheet);
    const double toY = H - from.height() - m_mainView->frame().y();
    QPointer<QWidget> s(sheet);
    UI::animate(this, 0.3, [s, from, toY](double t) {
        if (s)
            UI::setFrame(s, QRectF(from.x(), from.y() + (toY - from.y()) * t, from.width(), from.height()));
    });
    m_mainView->raise();
}

void BXWenZhangInfoViewController::closeSheet(QWidget *sheet, bool hideWhenClosed)
{
    if (!sheet)
        return;
    const double H = UI::screenHeight();
    const QRectF from = UI::frame(sheet);
    QPointer<QWidget> s(sheet);
    QPointer<BXWenZhangInfoViewController> self(this);
    UI::animate(this, 0.3, [s, from, H](double t) {
        if (s)
            UI::setFrame(s, QRectF(from.x(), from.y() + (H - from.y()) * t, from.width(), from.height()));
    }, [self, s, hideWhenClosed] {
        if (hideWhenClosed && s)
            s->hide();
        if (!self)
            return;
        self->m_bgview->hide();
        if (self->m_readBtn)
            self->m_readBtn->show();
        self->m_mainView->lower();
    });
}

void BXWenZhangInfoViewController::TapGestureRecognizer()
{
    onClickSpecialCancel();
    if (m_shareSheet && UI::frame(m_shareSheet).y() < UI::screenHeight())
        closeSheet(m_shareSheet);
    if (m_collect && m_collect->isOpen())
        m_collect->CloseWzMagazinelistview();
    finishEdit();
}

// The guide points at the bar's button at the top and at the reading and bottom-bar
// buttons, which sit a fixed distance above the bottom: its upper half stays on the top
// edge and its lower half on the bottom edge, at any screen height.
QPixmap BXWenZhangInfoViewController::guideImage(const QSizeF &screen)
{
    const QPixmap source = UIImage::named(QStringLiteral("home_yindao_4"));
    const double W = screen.width(), H = screen.height();
    const double scale = W / 320.0;
    const double srcH = 568.0 * scale;
    const qreal dpr = 2;
    QPixmap out(QSize(int(std::ceil(W * dpr)), int(std::ceil(H * dpr))));
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double half = std::min(H / 2, srcH / 2);
    const double sx = source.width() / W, sy = source.height() / srcH;
    p.drawPixmap(QRectF(0, 0, W, half), source, QRectF(0, 0, W * sx, half * sy));
    p.drawPixmap(QRectF(0, H - half, W, half), source, QRectF(0, (srcH - half) * sy, W * sx, half * sy));
    if (H > 2 * half) // a screen taller than the picture: the dimming goes on between the halves
        p.fillRect(QRectF(0, half, W, H - 2 * half), QColor(0, 0, 0, int(0.7 * 255)));
    return out;
}

void BXWenZhangInfoViewController::NotifMyWenZhangYinDao()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (m_gone || defaults.boolForKey(kGuideFlag) || !BXHomeGuide::screenShows(view()))
        return;
    UIWindow *window = UIApplication::keyWindow();
    if (!window)
        window = UIApplication::firstWindow();
    if (!window)
        return;
    auto *guide = new UIImageView(guideImage(UI::screenBounds().size()), window);
    guide->setObjectName(QStringLiteral("wenzhangGuide"));
    guide->setFrame(QRectF(QPointF(0, 0), UI::screenBounds().size()));
    guide->setContentMode(UIViewContentMode::ScaleToFill);
    QPointer<UIImageView> g(guide);
    UIKeyCommands::keysTap(new UITapGestureRecognizer(guide, [g](UITapGestureRecognizer *) {
        if (!g)
            return;
        UI::animate(g, 0.4, [g](double t) { UI::setAlpha(g, 1 - t); }, [g] {
            if (g)
                UI::removeFromSuperview(g);
        });
    }));
    guide->show();
    guide->raise();
    BXHomeGuide::belongTo(guide, view());
    defaults.setBool(true, kGuideFlag);
    defaults.synchronize();
}

void BXWenZhangInfoViewController::dropWebView()
{
    if (!m_webView)
        return;
    if (m_webView->isLoading())
        m_webView->stopLoading();
    m_webView->tearDown();
    m_webView->deleteLater();
    m_webView = nullptr;
}

void BXWenZhangInfoViewController::back()
{
    dropWebView();
    if (m_selectTabHomeBack) {
        if (UITabBarController *tabs = bx_tabBarController())
            tabs->setSelectedIndex(0);
    }
    // The tab switch or the pop reports the disappearance; the log goes once.
    BXleftNavButtonClicked();
}

// Web view events

bool BXWenZhangInfoViewController::webViewShouldStartLoadWithRequest(DualWebView *, const QUrl &url, int)
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (m_isFirst)
        ++m_jumpCount;
    return true;
}

void BXWenZhangInfoViewController::webViewDidStartLoad(DualWebView *) { showPageLoading(); }

void BXWenZhangInfoViewController::webViewDidFinishLoad(DualWebView *web)
{
    QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("article_request_time"), QStringLiteral("文章加载时长"));
    QVSpeedTestTool::analyticsBeginRecord();
    removePageLoading();
    placeHeader();
    if (m_notClickNavView)
        m_notClickNavView->hide();
    if (m_isFirst) {
        const QUrl current = web ? web->URL() : QUrl();
        m_lastPageURL = current.isValid() ? current.toString(QUrl::FullyEncoded) : QString();
        m_openTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVSpeedTestTool::beginRecord();
        m_readStartMs = QVSpeedTestTool::sharedSpeedTestTool()->beforTime();
        m_readStarted = true;
    }
    m_isFirst = false;
}

void BXWenZhangInfoViewController::webViewDidFailLoadWithError(DualWebView *, const QString &)
{
    removePageLoading();
    placeHeader();
}

// The header shows what the detail says; without a detail (refused) there is nothing to
// show, and the page takes its place instead of a blank band under the bar.
void BXWenZhangInfoViewController::placeHeader()
{
    const bool shown = m_detail != nullptr;
    if (m_headerView)
        m_headerView->setVisible(shown);
    if (m_webView && m_mainView) {
        const double top = shown ? kHeaderHeight : 0;
        UI::setFrame(m_webView, QRectF(0, top, UI::screenWidth(), UI::frame(m_mainView).height() - top - kBottomBarHeight));
    }
}

void BXWenZhangInfoViewController::scrollViewWillBeginDragging(DualWebView *, double y) { m_beforScrollY = int(y); }

void BXWenZhangInfoViewController::scrollViewDidEndDragging(DualWebView *, double y)
{
    if (int(y) != m_beforScrollY)
        ++m_scrollCount;
}

// Life cycle and the reading log

void BXWenZhangInfoViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    AnalyticsClient::shared().beginLogPageView(kPageName);
    QVSpeedTestTool::analyticsBeginRecord();
    // The comment bar follows the keyboard while the screen is visible.
    if (!m_keyboard && m_commentText)
        m_keyboard = BXCommentBar::followKeyboard(
            this, m_commentText, [this] { return m_keyboardWatching; },
            [this](bool shown, double seconds) { keyboardChanged(shown, seconds); });
    m_keyboardWatching = true;
    // Shown again while a comment written here is unknown: the service is asked now.
    if (m_kept && m_kept->waiting())
        askComments();
    if (std::exchange(m_pageComesQuickly, false) && m_pageLoading)
        m_frameHold = std::make_unique<UIFrameHold>(view(), kQuickPageMs);
}

void BXWenZhangInfoViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    AnalyticsClient::shared().endLogPageView(kPageName);
    m_keyboardWatching = false;
    m_frameHold.reset();
}

void BXWenZhangInfoViewController::viewDidDisappear(bool animated)
{
    BXCustomViewController::viewDidDisappear(animated);
    QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("article_read_time"), QStringLiteral("文章浏览时长"));
    updateUserHabits();
}

QString BXWenZhangInfoViewController::readTimeText() const
{
    // Measured from this screen's own first page finish, whatever other article screens did since.
    const QString sinceShared = QVSpeedTestTool::endRecord();
    if (!m_readStarted || sinceShared.isNull())
        return QString();
    const double nowMs = QVSpeedTestTool::sharedSpeedTestTool()->beforTime() + sinceShared.toDouble() * 1000.0;
    return QString::asprintf("%f", std::max(0.0, nowMs - m_readStartMs) / 1000.0);
}

void BXWenZhangInfoViewController::updateUserHabits()
{
    BXParamDic params;
    const auto article = m_detail ? m_detail->article() : nullptr;
    // The list ends at the first value that is absent.
    [&] {
        if (!article)
            return;
        params.insert(QStringLiteral("id"), article->base_id().json().toVariant());
        if (m_openTime.isEmpty())
            return;
        params.insert(QStringLiteral("open_time"), m_openTime);
        const QString readTime = readTimeText();
        if (readTime.isEmpty())
            return;
        params.insert(QStringLiteral("read_time"), readTime);
        params.insert(QStringLiteral("scroll_count"), m_scrollCount);
        params.insert(QStringLiteral("jump_count"), m_jumpCount);
        if (m_lastPageURL.isEmpty())
            return;
        params.insert(QStringLiteral("final_url"), m_lastPageURL);
    }();
    const BXActionPtr action = m_detail ? BXApiHelper::actionWithRel(QStringLiteral("article.log_access"), m_detail->actions()) : nullptr;
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, {},
        [](int apiStatus, const QString &info, const BXData &) {
            if (apiStatus == 1)
                BXLog(QStringLiteral("媒体打开窗口被隐藏"));
            if (!info.isEmpty())
                BXLog(info);
        },
        [](int, const QString &info) {
            if (!info.isEmpty())
                BXLog(info);
        },
        [](const QString &text) {
            if (!text.isEmpty())
                BXLog(text);
        });
}

BXModelList BXWenZhangInfoViewController::headerRecords() const
{
    // The article and what the screen draws of it: its magazine (name, subscription), its people.
    if (!m_detail)
        return {};
    return {m_detail};
}

void BXWenZhangInfoViewController::headerRecordsChanged(const BXChange &)
{
    showDetailMarks();
    showStateButtons();
}

void BXWenZhangInfoViewController::showDetailMarks()
{
    const auto article = m_detail ? m_detail->article() : nullptr;
    if (!article)
        return;
    if (m_likeBtn)
        m_likeBtn->setImage(UIImage::named(article->is_like().intValue() == 1 ? QStringLiteral("icon_article_like_h")
                                                                               : QStringLiteral("icon_article_like")));
    if (m_forwardBtn)
        m_forwardBtn->setImage(UIImage::named(article->is_recommend().boolValue() ? QStringLiteral("icon_zhuanfa_h")
                                                                                   : QStringLiteral("icon_zhuanfa")));
    // Every text drawn from the detail follows it (a magazine renamed, a nickname changed), once drawn.
    if (m_titleLab0 && m_detail->magazine() && !m_titleLab0->text().isEmpty())
        m_titleLab0->setText(bookTitle(m_detail->magazine()->title()));
    const auto source = m_detail->source_magazine();
    if (m_titleLab1 && source && !source->base_id().isNull() && !m_titleLab1->text().isEmpty())
        m_titleLab1->setText(QStringLiteral("转自%1《%2》")
                                 .arg(m_detail->source_user() ? m_detail->source_user()->nickname() : QString(), source->title()));
    if (m_headerLabel && !m_headerLabel->text().isEmpty())
        m_headerLabel->setText(m_detail->originText());
}

void BXWenZhangInfoViewController::showStateButtons()
{
    // The like and forward marks are the account's: while the detail is asked again (a write with no
    // answer, another sign-in) their buttons wait for what the service says.
    const bool waiting = m_detailAsking || willAskAgain();
    if (m_likeBtn)
        m_likeBtn->setEnabled(!waiting && !m_likeSending);
    if (m_forwardBtn)
        m_forwardBtn->setEnabled(!waiting);
    // A like or recommendation that got no answer: neither mark is known until the service says
    // (a tap asks it again rather than write).
    const auto article = m_detail ? m_detail->article() : nullptr;
    const qint64 id = article ? article->base_id().longLongValue() : 0;
    BXChanges::showWaiting(m_likeBtn, id ? BXUnknownWrites::outcomeTextOf(BXChangeKind::Like, id) : QString());
    BXChanges::showWaiting(m_forwardBtn, id ? BXUnknownWrites::outcomeTextOf(BXChangeKind::Article, id, false,
                                                                            QStringLiteral("is_recommend"))
                                            : QString());
}

void BXWenZhangInfoViewController::readsChanged()
{
    // A write about this article got no answer (a like, a recommendation): the service says what holds.
    reloadDetail(false);
    showStateButtons();
}

void BXWenZhangInfoViewController::signInChanged()
{
    // Loaded under the other sign-in state: the account's like, forward and subscription differ.
    reloadDetail(true);
    showStateButtons();
}

void BXWenZhangInfoViewController::reloadDetail(bool forSignIn, bool byUser)
{
    if (!m_detail || m_gone)
        return;
    BXActionPtr action = m_action();
    if (!action) {
        const BXLunchPtr launch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        action = BXApiHelper::actionWithRel(QStringLiteral("article.detail"), launch ? launch->actions() : QList<BXActionPtr>());
    }
    if (!action)
        return;
    BXParamDic params;
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        params.insert(it.key(), it.value());
    // The article on screen: an answer that brings another (or none) draws nothing of it, and the
    // like waits as it did, to be asked again.
    const qint64 asked = m_detail->article() ? m_detail->article()->base_id().longLongValue() : 0;
    QPointer<BXWenZhangInfoViewController> self(this);
    m_detailAsking = true;
    if (m_recommendView && m_recommendView->isVisible())
        closeRecommendView();
    showStateButtons();
    // Not answered: the detail stays, but under another sign-in its account's marks are not this
    // one's, so they go (the refusal says why). The user who asked hears why it was not read.
    auto notAnswered = [self, forSignIn, byUser](const QString &text) {
        if (!self)
            return;
        self->m_detailAsking = false;
        if (forSignIn)
            self->dropAccountMarks();
        self->showStateButtons();
        if ((forSignIn || byUser) && !text.isEmpty())
            self->showProgressHUDString(text);
    };
    bindReads(this, [&] {
        BXApiHelper::defaultBXApiHelper()->apiArticleDetail(
            action, params, {},
            [self, notAnswered, asked](int apiStatus, const QString &info, const BXData &data) {
                const auto detail = data.as<BXArticleDetailModel>();
                if (!self || self->goneBy(apiStatus, info))
                    return;
                if (apiStatus != 1 || !detail || !BXChanges::isAskedRecord(detail->article(), asked)) {
                    notAnswered(apiStatus == 1 && info.isEmpty() ? notTheAskedRecordText() : info);
                    return;
                }
                self->m_detailAsking = false;
                self->m_detail = detail;
                self->showDetailMarks();
                self->showStateButtons();
            },
            [notAnswered](int, const QString &info) { notAnswered(info); }, notAnswered);
    });
}

void BXWenZhangInfoViewController::dropAccountMarks()
{
    if (const auto article = m_detail ? m_detail->article() : nullptr) {
        article->setIs_like(0);
        article->setIs_recommend(0);
    }
    if (const auto magazine = m_detail ? m_detail->magazine() : nullptr)
        magazine->setIs_subscribed(0);
    showDetailMarks();
}

qint64 BXWenZhangInfoViewController::shownArticleId() const
{
    if (m_openedId)
        return m_openedId;
    const auto article = m_detail ? m_detail->article() : nullptr;
    return article ? article->base_id().longLongValue() : 0;
}

void BXWenZhangInfoViewController::refreshAsked()
{
    // Nothing more is asked of a gone article; one read at a time.
    if (m_gone || !m_detailAnswered || m_detailAsking)
        return;
    if (m_detail) {
        reloadDetail(false, true);
        return;
    }
    // The first load did not come: asked again, as 重新载入 does.
    Removehttperrorview();
    requestHttp();
}

bool BXWenZhangInfoViewController::goneBy(int apiStatus, const QString &info)
{
    if (!BXRecordGone::says(apiStatus))
        return false;
    const bool heard = m_gone;
    const qint64 id = shownArticleId();
    showGone(info);
    // Every list that shows the article lets it go.
    if (!heard)
        BXRecordGone::announce(BXChangeKind::Article, id);
    return true;
}

void BXWenZhangInfoViewController::showGone(const QString &text)
{
    if (m_gone)
        return;
    m_gone = true;
    // Nothing is left to act on: no detail (its actions, its marks asked again), no page.
    m_detail = nullptr;
    m_detailAnswered = true;
    m_detailAsking = false;
    m_titleWaits = {};
    finishEdit();
    closeRecommendView();
    if (m_collect && m_collect->isOpen())
        m_collect->CloseWzMagazinelistview();
    removePageLoading();
    dropWebView();
    for (QWidget *w : {static_cast<QWidget *>(m_mainView), static_cast<QWidget *>(m_bottomBar),
                       static_cast<QWidget *>(m_commentBar), static_cast<QWidget *>(m_navView),
                       static_cast<QWidget *>(m_notClickNavView), static_cast<QWidget *>(m_specialSheet),
                       static_cast<QWidget *>(m_recommendView)})
        if (w)
            w->hide();
    // Gone with its action: nothing shows it again (the closing of a sheet or of the keyboard would).
    if (m_readBtn) {
        m_readBtn->hide();
        m_readBtn->deleteLater();
        m_readBtn = nullptr;
    }
    showRecordGone(text.isEmpty() ? kDeletedText : text,
                   m_mainView ? UI::frame(m_mainView) : QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64));
}
