/*
 * Decides which web requests carry the application's API headers. Only URLs that BXApiHelper
 * counts as its own origin get them, and only when the document that started the request is of the
 * own origin too, or there is none. Values holding control bytes are dropped header by header.
 */
#include "Source/Core/Public/Controller/BXWebHosts.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"

namespace {
// Rejects bytes below 0x20 and DEL, such as CR and LF, which would break header lines. An empty
// value passes.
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

bool BXWebHosts::isOwnService(const QUrl &url) { return BXApiHelper::isOwnOrigin(url); }

QByteArray BXWebHosts::webPageHeaderValue()
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    QByteArray token = group.stringForKey(QStringLiteral("User_Token_String")).toUtf8();
    // A token with control characters becomes empty, and the header is still sent with nothing
    // after "token=".
    if (!headerSafe(token))
        token.clear();
    return "api_version=" + QByteArray(BXApiHelper::kApiVersion) + ",token=" + token;
}

QMap<QByteArray, QByteArray> BXWebHosts::headersForURL(const QUrl &url)
{
    QMap<QByteArray, QByteArray> headers;
    if (!isOwnService(url))
        return headers;
    const QVariantMap api = BXApiHelper::httpHederDic();
    for (auto it = api.constBegin(); it != api.constEnd(); ++it) {
        // Only string values are copied; numbers and other types in the API dictionary are
        // skipped.
        if (it.value().typeId() != QMetaType::QString)
            continue;
        const QByteArray value = it.value().toString().toUtf8();
        if (headerSafe(value))
            headers.insert(it.key().toUtf8(), value);
    }
    // Inserted last, so it replaces any API header of the same name.
    headers.insert("quiv-app", webPageHeaderValue());
    return headers;
}

QMap<QByteArray, QByteArray> BXWebHosts::headersForRequest(const QUrl &url, const QUrl &startedBy)
{
    // An empty startedBy means the application itself asked, and it is treated like an own-service
    // page.
    if (!startedBy.isEmpty() && !isOwnService(startedBy))
        return {};
    return headersForURL(url);
}
