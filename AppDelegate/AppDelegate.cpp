#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "AppDelegate/BXIntroView.h"

#include "BaseLib/BXModel/BXValue.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Shared/QVLinkText.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/BXShellHooks.h"

#include <QClipboard>
#include <QWindowStateChangeEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonObject>

namespace {
QPointer<AppDelegate> &instance()
{
    static QPointer<AppDelegate> d;
    return d;
}
}

AppDelegate *AppDelegate::shared()
{
    if (!instance())
        instance() = new AppDelegate();
    return instance();
}

void AppDelegate::resetForTests()
{
    delete instance().data();
    instance() = nullptr;
}

static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
}

void AppDelegate::loadResources()
{
    static const bool once = (initShellResources(), true);
    Q_UNUSED(once);
}

AppDelegate::AppDelegate()
{
    loadResources();
    // The load-failed overlay's retry runs the launch step.
    BXShellHooks::requestHttpSwitchMain = [] { AppDelegate::shared()->requestHttpSwitchMain(); };
    // Losing the focus to another application counts as going away.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                applicationWillResignActive();
        });
        // A desktop sees a copy when it is made, here or in another application, where a phone
        // learns of it only on coming back: the copied link is read then, so that the publish
        // tab never waits for the window to be activated again.
        if (QClipboard *clip = QGuiApplication::clipboard())
            connect(clip, &QClipboard::dataChanged, this, [this] { SetpastBoardStr(); });
    }
    // The address book's kept answer (reused for a day) follows every follow made anywhere, and
    // belongs to the account it was asked for.
    BXChanges::observe(this, {BXChangeKind::Follow, BXChangeKind::Account}, [this](const BXChange &change) {
        if (change.kind == BXChangeKind::Account) {
            m_bxAddressBookList.reset();
        } else {
            BXAddFriendViewController::applyChange(m_bxAddressBookList, change);
        }
    });
    // An account write of this run lost its answer, or a refusal disagrees with the stored sign-in.
    NotificationCenter::defaultCenter().addObserver(this, BXCDataHelper::kAskAccountNotice,
                                                    [this](const QVariant &, const QVariantMap &) { askForAccount(); });
    // The account store was locked by another program at the start and can be read now.
    NotificationCenter::defaultCenter().addObserver(this, BXCDataHelper::kStoreReadyNotice,
                                                    [this](const QVariant &, const QVariantMap &) { accountStoreReady(); });
    // Posted as the intro closes (its last page, or dragged past it).
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("Notif_HomeYinDao"),
                                                    [this](const QVariant &, const QVariantMap &) { openAfterIntro(); });
}

// A first run shows the intro as the tabs come (the intro version is stored once it shows): what a
// push or link opens meanwhile would lie under it, its guide drawn over the intro's and the keys
// moving a screen no one sees.
bool AppDelegate::holdUntilIntroSeen(const PendingOpening &opening)
{
    if (m_introOver)
        return false;
    const bool due = !introSeen(UserDefaults::standard().objectForKey(QStringLiteral("helpVersion")));
    if (!due && !(m_window && m_window->findChild<BXIntroView *>()))
        return false;
    m_afterIntro.append(opening);
    return true;
}

void AppDelegate::openAfterIntro()
{
    m_introOver = true;
    const QList<PendingOpening> held = std::exchange(m_afterIntro, {});
    for (const PendingOpening &next : held) {
        if (next.push)
            routePush(*next.push);
        else if (next.url)
            openOwnTarget(*next.url);
    }
}

// The window minimised goes away; brought back, the application becomes active.
bool AppDelegate::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::WindowStateChange && o == m_window) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(e);
        const bool minimised = m_window->windowState() & Qt::WindowMinimized;
        if (minimised)
            applicationWillResignActive();
        else if (change->oldState() & Qt::WindowMinimized)
            applicationDidBecomeActive();
    }
    return QObject::eventFilter(o, e);
}
AppDelegate::~AppDelegate()
{
    delete m_window.data();
    delete m_viewController.data();
}

void AppDelegate::addReadArticle(const QJsonValue &articleId)
{
    if (!checkReadflage(articleId))
        m_articlereadflage.append(articleId);
}

bool AppDelegate::checkReadflage(const QJsonValue &articleId) const
{
    const qint64 wanted = BXValue(articleId).longLongValue();
    for (const QJsonValue &v : m_articlereadflage)
        if (BXValue(v).longLongValue() == wanted)
            return true;
    return false;
}

std::optional<QString> AppDelegate::linkFromPasteboardText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(QLatin1String("http"));
    if (at < 0)
        return std::nullopt;
    const QString copied = text.mid(at);
    // The whole rest must be link characters; Chinese letters in a path are, full-width
    // punctuation and spaces are not.
    if (QVLinkText::linkEnd(copied, 0) != copied.size())
        return std::nullopt;
    // What is sent and shown is the link in ASCII (percent escapes, ACE host).
    const QString link = QVLinkText::encoded(copied);
    static const QString allowed = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%");
    for (QChar c : link)
        if (!allowed.contains(c))
            return std::nullopt;
    const qsizetype colon = link.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString scheme = link.left(colon);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (!QUrl(link, QUrl::StrictMode).isValid())
        return std::nullopt;
    return link;
}

void AppDelegate::setPasteboardStr(const QString &s)
{
    if (s == m_pasteboardStr)
        return;
    m_pasteboardStr = s;
    emit pasteboardStrChanged();
}

void AppDelegate::setAddmagazineModel(std::shared_ptr<BXMagazineModel> m)
{
    m_addmagazineModel = std::move(m);
    if (m_addmagazineModel)
        emit addmagazineModelChanged();
}

bool AppDelegate::SetpastBoardStr()
{
    const QClipboard *clip = QGuiApplication::clipboard();
    const QString text = clip ? clip->text() : QString();
    if (text.isEmpty() || !text.contains(QLatin1String("http")))
        return false;
    const QString tail = text.mid(text.indexOf(QLatin1String("http")));
    BXLog(tail);
    const std::optional<QString> link = linkFromPasteboardText(text);
    if (!link) {
        // The user copied a link we cannot take: an older one must not be published in its place.
        setPasteboardStr(QString());
        return false;
    }
    setPasteboardStr(*link);
    return true;
}

QString AppDelegate::baseAddressFromLaunchHref(const QString &href)
{
    if (href.isEmpty())
        return QString();
    QUrl url(href);
    if (!url.isValid())
        return href;
    QString path = url.path();
    if (path.endsWith(QLatin1String("/launch"))) {
        path.chop(int(qstrlen("/launch")));
        url.setPath(path);
        return url.toString();
    }
    return href;
}

QString AppDelegate::pushAccountName(bool active, const QString &userId)
{
    return active ? QStringLiteral("00000") + userId : QStringLiteral("00000");
}

bool AppDelegate::introSeen(const QVariant &helpVersion)
{
    bool ok = false;
    const qint64 v = helpVersion.toLongLong(&ok);
    return ok && v >= kIntroVersion;
}

std::optional<AppDelegate::VersionPrompt> AppDelegate::versionPromptFromAnswer(const QJsonValue &data)
{
    const QJsonObject o = data.toObject();
    for (const char *key : {"update_description", "link", "version", "version_string"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
    }
    if (BXValue(o.value(QLatin1String("version"))).longLongValue() <= kAppVersion)
        return std::nullopt;
    const bool force = BXValue(o.value(QLatin1String("ios")).toObject().value(QLatin1String("is_force"))).boolValue();
    VersionPrompt p;
    p.title = QStringLiteral("升级提示");
    p.message = BXValue(o.value(QLatin1String("update_description"))).stringValue();
    p.buttons << QStringLiteral("立即更新");
    if (!force)
        p.buttons << QStringLiteral("暂不更新");
    p.link = BXValue(o.value(QLatin1String("link"))).stringValue();
    return p;
}

bool AppDelegate::openExternalLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        BXLog(QStringLiteral("not opened: only http and https links go to the browser"));
        return false;
    }
    return QDesktopServices::openUrl(url);
}
