#pragma once
#include <QByteArray>
#include <QMap>
#include <QUrl>

// The service's own hosts, and what a web request to one of them carries.
namespace BXWebHosts {
// The own service (BXApiHelper::isOwnOrigin): the launch base's scheme, host and port, or a
// dot-bounded subdomain of its host under the same scheme and port. Another server of the same
// machine, or the plain-http side of an https service, is not the own service.
bool isOwnService(const QUrl &url);
// The API headers ("Token", "X-Device-Info"…) and "quiv-app" for the own service; nothing otherwise.
QMap<QByteArray, QByteArray> headersForURL(const QUrl &url);
// The one rule of every web view: the headers of headersForURL, only when the document that
// started the request (`startedBy`; empty when the application itself did) is of the own service too.
QMap<QByteArray, QByteArray> headersForRequest(const QUrl &url, const QUrl &startedBy);
// "api_version=v1.4.0,token=…"; a stored token holding control characters is left out.
QByteArray webPageHeaderValue();
bool isWebScheme(const QUrl &url);
}
