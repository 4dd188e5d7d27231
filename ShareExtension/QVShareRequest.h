#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <any>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// How one request of the extension ended.
struct QVShareAnswer {
    bool answered = false;   // an HTTP answer arrived
    int httpStatus = 0;
    bool isJson = false;     // the body is a JSON object
    QJsonObject json;
    QString errorText;       // why there was no answer
    // Without an answer: whether the request may still have reached the service (it went out
    // and nothing came back), as opposed to one that never left (refused, no such host).
    bool mayHaveArrived = false;
    std::any record;         // what the request's reader made of the JSON

    // The envelope's fields, read leniently (a missing status reads as 0).
    int sysStatus() const;
    int apiStatus() const;
    QString info() const;
    QJsonObject data() const;
    bool httpOk() const { return answered && httpStatus >= 200 && httpStatus < 300; }
};

// The extension's own small HTTP road: the service's two fixed paths under the base address,
// the "Token" header alone, every value encoded once, completions on the main thread.
class QVShareRequest : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QVShareAnswer &)>;
    // Makes records of a JSON answer on the worker thread that parsed it: it touches nothing else.
    using Reader = std::function<std::any(const QVShareAnswer &)>;

    explicit QVShareRequest(QObject *parent = nullptr);

    // The service's base address: the token is sent to its scheme, host and port alone.
    void setBaseUrl(const QUrl &base) { m_base = base; }
    QUrl baseUrl() const { return m_base; }
    // Whether a stored token can travel as a header value (no control characters, not empty).
    static bool usableToken(const QString &token);
    // Whether `url` is on the base address's origin (scheme, host and port): the only place the
    // token goes.
    static bool sameOrigin(const QUrl &url, const QUrl &base);

    // UTF-8 percent escapes of everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
    static QByteArray encode(const QString &value);
    // base + "/" + path, joined on the address's path; the base's own query and fragment go.
    static QUrl join(const QUrl &base, const QString &path);
    // "k1=v1&k2=v2" with every value (and key) encoded on its own.
    static QByteArray formBody(const QList<QPair<QString, QString>> &fields);

    void get(const QUrl &url, const QList<QPair<QString, QString>> &query, const QString &token, Handler handler,
             Reader reader = {});
    // Sent at most once: a connection closed before the answer ends it unanswered, as it may
    // have arrived.
    void postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields, const QString &token, Handler handler);

    // A read gives up on an attempt that has seen nothing for this long (default 20 s); the post
    // waits for its deadline.
    static void setTimeoutMs(int ms);
    static int timeoutMs();
    // Gives up on an attempt that has not ended this long after it started (default 60 s).
    static void setDeadlineMs(int ms);
    static int deadlineMs();
    // Answers larger than this are cut off as failures.
    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;

private:
    bool prepare(QNetworkRequest *req, const QString &token, Handler &handler);
    void start(QNetworkReply *reply, Handler handler, Reader reader = {});
    QNetworkAccessManager *m_nam;
    QUrl m_base;
};
