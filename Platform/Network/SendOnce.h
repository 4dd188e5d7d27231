#pragma once
#include <QByteArray>
#include <QNetworkReply>

class QNetworkAccessManager;
class QNetworkRequest;

// A request that goes out at most once. When a connection closes before the answer, Qt's HTTP
// layer sends the request again on its own, whatever its method. It can do so only when it can
// read the body again from its start: this body refuses that, so Qt ends the reply with
// ContentReSendError instead of a second send (an empty body for a GET as well).
namespace SendOnce {
QNetworkReply *send(QNetworkAccessManager *nam, const QNetworkRequest &request, const QByteArray &method,
                    const QByteArray &body);
// The reply ended because the request could not be sent again: it went out, the connection
// closed without an answer, and the service may have carried it out.
inline bool refusedResend(QNetworkReply::NetworkError e) { return e == QNetworkReply::ContentReSendError; }
}
