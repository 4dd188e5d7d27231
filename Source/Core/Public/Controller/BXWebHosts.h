#pragma once
#include <QByteArray>
#include <QMap>
#include <QUrl>

// The service's own hosts, and what a web request to one of them carries.
namespace BXWebHosts {
// True for http or https addresses whose parsed host is an own host or a dot-bounded
// subdomain of one. An own host named only in the path or query does not count.
bool isOwnHost(const QUrl &url);
// The API headers ("Token", "X-Device-Info"…) and "quiv-app" for an own host; nothing otherwise.
QMap<QByteArray, QByteArray> headersForURL(const QUrl &url);
// "api_version=v1.4.0,token=…"; a stored token holding control characters is left out.
QByteArray webPageHeaderValue();
bool isWebScheme(const QUrl &url);
}
