/*
 * Shows an activity web page taken from the action's href, under a navigation bar with a back
 * button. The page is loaded again at each appearance. Messages from the page's script go through
 * getMethodFromJs. A share_content message stores the share data and puts a share button in the
 * bar. Other actions pass a host check and go on to JumpHelper. The share button opens a
 * full-screen BXShareView, and a target tapped there is sent through BXShareRoutine with the
 * stored share data.
 */
#include "Source/Core/Public/Controller/COActivityCenterController.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"

COActivityCenterController::COActivityCenterController(QObject *parent)
    : BXWebViewController(parent)
{
}

COActivityCenterController::~COActivityCenterController() = default;

void COActivityCenterController::viewDidLoad()
{
    BXWebViewController::viewDidLoad();
    // Only the host of the href is logged, not the full address.
    if (m_action())
        BXLog(QStringLiteral("activity page %1").arg(QUrl(m_action()->href()).host()));
    loadUI();
}

void COActivityCenterController::loadUI()
{
    hideNaviBar(false);
    if (m_action())
        setNaviBarTitle(m_action()->page_title());
    setNarLineLabelColor(QColor(156, 156, 156));
    auto *backBtn = new UIButton();
    backBtn->setObjectName(QStringLiteral("backButton"));
    backBtn->setImage(UIImage::named(QStringLiteral("icon_fanhui")));
    backBtn->setFrame(QRectF(0, 20, 44, 44));
    QPointer<COActivityCenterController> self(this);
    // The QPointer makes a tap that lands after the controller is gone do nothing.
    backBtn->addAction([self] {
        if (self)
            self->BXleftNavButtonClicked();
    });
    setNaviBarLeftBtn(nullptr, backBtn);
}

QRectF COActivityCenterController::webViewFrame() const
{
    const QSizeF s = UI::screenSize();
    // The page starts at y 64, below the 20 + 44 bar band the buttons are placed in. The height is
    // clamped to 0 on a screen shorter than that.
    return QRectF(0, 64, s.width(), std::max(0.0, s.height() - 64));
}

void COActivityCenterController::viewWillAppear(bool animated)
{
    BXWebViewController::viewWillAppear(animated);
    // Loaded afresh at every appearance, also on return from a screen the page opened.
    if (m_action() && !m_action()->href().isEmpty())
        loadWebViewWithUrlStr(m_action()->href());
}

void COActivityCenterController::getMethodFromJs(const QJsonObject &message)
{
    const BXMsgResPtr msg = BXMsgRes::fromJson(message);
    // Only web addresses are handed on from a page.
    const BXActionPtr action = msg ? msg->action() : nullptr;
    if (!action)
        return;
    // The message only arms sharing. It rebuilds the share button, replaces the share data and
    // triggers no jump.
    if (action->rel() == QLatin1String("share_content")) {
        m_shareContent = true;
        navBarRightView();
        m_bxShare = BXShare::fromJson(message.value(QStringLiteral("data")).toObject());
        return;
    }
    // A page may only hand on web addresses to show, and API actions of the own service.
    if (action->rel() == QLatin1String("redirect.url")) {
        // redirect.url needs a web scheme. Other actions need the service's own host when they
        // carry an href. An action with an empty href passes.
        if (!BXWebHosts::isWebScheme(QUrl(action->href()))) {
            BXLog(QStringLiteral("bridge message dropped: redirect to a non-web address"));
            return;
        }
    } else if (!action->href().isEmpty() && !BXWebHosts::isOwnService(QUrl(action->href()))) {
        BXLog(QStringLiteral("bridge message dropped: action %1 names a host that is not the service's")
                  .arg(action->rel()));
        return;
    }
    JumpHelper::defaultManager()->jumpFromViewController(this, message);
    // The first message handed on after a share_content clears the flag and reloads the activity
    // page after the jump. Later messages do not reload it.
    if (m_shareContent) {
        m_shareContent = false;
        if (m_action() && !m_action()->href().isEmpty())
            loadWebViewWithUrlStr(m_action()->href());
    }
}

QWidget *COActivityCenterController::navBarRightView()
{
    // Setting it again replaces the previous one.
    if (m_shareButtonView)
        m_shareButtonView->deleteLater();
    const double w = UI::screenSize().width();
    auto *box = new UIView();
    box->setObjectName(QStringLiteral("navBarRightView"));
    // The box is 88 wide and sits 8 from the right edge. On a 375-wide screen it starts at x 279,
    // and the button fills its right half.
    UI::setFrame(box, QRectF(w - 88 - 8, 20, 88, 44));
    auto *button = new UIButton(box);
    button->setObjectName(QStringLiteral("shareButton"));
    UI::setFrame(button, QRectF(44, 0, 44, 44));
    QPointer<COActivityCenterController> self(this);
    button->addAction([self] {
        if (self)
            self->shareOnClick();
    });
    const QPixmap icon = UIImage::named(QStringLiteral("icon_share_new"));
    auto *image = new UIImageView(box);
    image->setImage(icon);
    const QSizeF is = icon.deviceIndependentSize();
    // The icon is centred vertically in the 44-high button. Horizontally it starts half its own
    // width past the button's left edge, so a 22-wide icon sits at x 55.
    UI::setFrame(image, QRectF(44 + is.width() / 2, (44 - is.height()) / 2, is.width(), is.height()));
    // Taps pass through the icon to the button under it. The button is also raised above it.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->raise();
    if (m_viewNaviBar())
        UI::addSubview(m_viewNaviBar(), box);
    box->show();
    m_shareButtonView = box;
    return box;
}

void COActivityCenterController::shareOnClick()
{
    // Nothing opens without share data, or while m_shareView still refers to an open sheet.
    if (!m_bxShare || m_shareView)
        return;
    const QSizeF s = UI::screenSize();
    auto *sheet = new BXShareView(QRect(0, 0, int(s.width()), int(s.height())), 0, view());
    sheet->setObjectName(QStringLiteral("bxshareview"));
    sheet->setWindowOpacity(0.95);
    QPointer<COActivityCenterController> self(this);
    QPointer<BXShareView> guard(sheet);
    sheet->setOnClickCloseViewCallBack([guard] {
        if (guard)
            guard->deleteLater();
    });
    sheet->setOnClickBxShareCallBack([self, guard](int tag) {
        // The sheet is released before the share goes out. Sending uses the stored m_bxShare, not
        // the sheet.
        if (guard)
            guard->deleteLater();
        if (self)
            self->Onclickshare(tag);
    });
    sheet->show();
    sheet->raise();
    sheet->openview();
    m_shareView = sheet;
}

void COActivityCenterController::Onclickshare(int tag)
{
    // Share data that failed to parse from the message leaves m_bxShare empty, and then the tap
    // sends nothing.
    if (!m_bxShare)
        return;
    // The activity page's shares are not reported to the server.
    BXShareRoutine::fasongshare(m_bxShare, tag, BXShareRoutine::hostForScreen(this));
}
