#include "Source/Core/Public/Controller/BXWebHosts.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"

namespace {
QStringList ownHosts()
{
    // The base address of the launch document names the service's host.
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    const QString host = QUrl(group.stringForKey(QStringLiteral("Main_Launch_URL"))).host().toLower();
    return host.isEmpty() ? QStringList() : QStringList{host};
}

bool headerSafe(const QByteArray &v)
{
    for (char c : v)
        if (uchar(c) < 0x20 || uchar(c) == 0x7f)
            return false;
    return true;
}
}

bool BXWebHosts::isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool BXWebHosts::isOwnHost(const QUrl &url)
{
    if (!isWebScheme(url))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString &own : ownHosts())
        if (host == own || host.endsWith(QLatin1Char('.') + own))
            return true;
    return false;
}

QByteArray BXWebHosts::webPageHeaderValue()
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    QByteArray token = group.stringForKey(QStringLiteral("User_Token_String")).toUtf8();
    if (!headerSafe(token))
        token.clear();
    return "api_version=" + QByteArray(BXApiHelper::kApiVersion) + ",token=" + token;
}

QMap<QByteArray, QByteArray> BXWebHosts::headersForURL(const QUrl &url)
{
    QMap<QByteArray, QByteArray> headers;
    if (!isOwnHost(url))
        return headers;
    const QVariantMap api = BXApiHelper::httpHederDic();
    for (auto it = api.constBegin(); it != api.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            continue;
        const QByteArray value = it.value().toString().toUtf8();
        if (headerSafe(value))
            headers.insert(it.key().toUtf8(), value);
    }
    headers.insert("quiv-app", webPageHeaderValue());
    return headers;
}
