#include "Source/Core/Public/Controller/BXWebViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIGeometry.h"


BXWebViewController::BXWebViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXWebViewController::~BXWebViewController() = default;

void BXWebViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
}

void BXWebViewController::loadURL(const QUrl &url)
{
    if (!url.isValid())
        return;
    if (!m_webView) {
        m_webView = new UIWebView(view());
        m_webView->setObjectName(QStringLiteral("webView"));
        UI::addSubview(view(), m_webView);
        viewDidLayoutSubviews();
    }
    m_lastURL = url;
    ++m_loads;
    m_webView->loadRequest(url, headersForURL(url));
}

void BXWebViewController::viewDidLayoutSubviews()
{
    BXCustomViewController::viewDidLayoutSubviews();
    if (m_webView) {
        const QRectF b = UI::bounds(view());
        UI::setFrame(m_webView, QRectF(0, 64, b.width(), std::max(0.0, b.height() - 64)));
    }
}

QMap<QByteArray, QByteArray> BXWebViewController::headersForURL(const QUrl &url)
{
    QMap<QByteArray, QByteArray> headers;
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    const QUrl base(group.stringForKey(QStringLiteral("Main_Launch_URL")));
    // The token goes only to the service's own host, compared on the parsed address.
    if (base.host().isEmpty() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return headers;
    const QVariantMap api = BXApiHelper::httpHederDic();
    for (auto it = api.constBegin(); it != api.constEnd(); ++it)
        if (it.value().typeId() == QMetaType::QString)
            headers.insert(it.key().toUtf8(), it.value().toString().toUtf8());
    headers.insert("quiv-app", QStringLiteral("api_version=%1,token=%2")
                                   .arg(QString::fromLatin1(BXApiHelper::kApiVersion), group.stringForKey(QStringLiteral("User_Token_String")))
                                   .toUtf8());
    return headers;
}
