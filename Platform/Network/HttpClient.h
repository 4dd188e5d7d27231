#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <atomic>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// A file attached to a multipart form: the part's field name and the local path.
// The part's file name is the path's last component, its content type follows the extension.
struct HttpFilePart {
    QString field;
    QString path;
};

// How one request ended. Either an HTTP answer arrived (`answered`), or `errorText` says why not.
struct HttpResponse {
    enum class Failure { None, Timeout, Connection, Inflate, File, Other };

    bool answered = false;
    int statusCode = 0;
    QString statusLine; // "HTTP/1.1 500 Internal Server Error"
    HttpHeaderList headers;
    QByteArray body;    // inflated when the answer was gzip-encoded
    QString text;       // body decoded by the declared charset (UTF-8 by default), unless read into digest
    Failure failure = Failure::None;
    QString errorText;  // user-facing text of the failure
    QVariant digest;    // what the request's reader made of the body
    // The request never got to the service: the connection was refused, the host not found or the
    // secure handshake failed, so nothing it asked was done.
    bool unreached = false;

    bool ok() const { return answered && failure == Failure::None; }
};

// One started request. Owned by the client; deleted after its handler ran.
class HttpRequest : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpResponse &)>;
    // Reads a good answer's body (inflated, before it is decoded as text) into `digest`. It may
    // run on a worker thread, so it touches nothing but the response it is given. When it leaves
    // a valid digest the text is not decoded (the digest stands for the body).
    using Reader = std::function<void(HttpResponse &)>;
    // Whether a request may go out more than once. A write goes out at most once, down to the
    // socket: once its bytes may have reached the service, a closed connection, a reset or a
    // time-out ends it as a transport failure (its outcome unknown), never with a second send.
    // Every request with a body is sent so; a GET only when it is asked for (a GET that writes).
    enum class Delivery { MayRepeat, AtMostOnce };

    QByteArray method() const { return m_method; }
    QUrl url() const { return m_url; }
    int attempts() const { return m_attempts; }
    bool isFinished() const { return m_finished; }
    bool isAtMostOnce() const { return m_delivery == Delivery::AtMostOnce; }
    // Stops the request; the handler is not called.
    void cancel();

signals:
    void finished();

private:
    friend class HttpClient;
    HttpRequest(QNetworkAccessManager *nam, QByteArray method, QUrl url, HttpHeaderList headers, QByteArray body,
                Handler handler, Reader reader, Delivery delivery, QObject *parent);
    void startAttempt();
    // Another attempt of a timed-out GET that may repeat, when the deadline leaves it the room of
    // one idle time-out.
    bool mayRetry() const;
    void onReplyFinished();
    void onIdleTimeout();
    void onDeadline();
    void onRedirected(const QUrl &target);
    void onReadyRead();
    // Hands the outcome to the client's queue; a body is read first (off the UI thread when large).
    void settle(HttpResponse r, QByteArray raw = {}, bool hasBody = false);
    void finish(const HttpResponse &r);

    QNetworkAccessManager *m_nam;
    QByteArray m_method;
    QUrl m_url;
    HttpHeaderList m_headers;
    QByteArray m_body;
    Delivery m_delivery = Delivery::MayRepeat;
    Handler m_handler;
    Reader m_reader;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_received; // the body so far, taken from the reply as it arrives
    HttpResponse m_outcome;
    bool m_settled = false; // the outcome is ready to be delivered
    QTimer m_timer;
    QTimer m_deadline;
    QDeadlineTimer m_until; // the whole request's, every attempt included
    int m_attempts = 0;
    bool m_timedOut = false;
    bool m_deadlinePassed = false;
    bool m_redirectRefused = false;
    bool m_tooLarge = false;
    bool m_finished = false;
    bool m_largeBody = false; // a body past kReleaseBytes was read
    // Seen by the worker that reads the body: a cancelled request's body is not read.
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};

// Asynchronous HTTP on the main thread's event loop: GET and form POST with the
// application's user agent, an idle time-out, a whole-request deadline and one retry of a GET that
// timed out idle (when the deadline leaves room for it). A write goes out at most once (Delivery). What a reply may hold unread is bounded
// (kReadBufferBytes), so an answer that never ends waits for us instead of filling memory, and the
// body cap acts as it arrives.
// Handlers run on the main thread, one per request, in the order the answers ended; a large body
// is inflated, decoded and read on a worker thread meanwhile, so the window keeps answering.
// Redirects are followed only within the same scheme, host and port, and only for a GET that may repeat,
// so the token, the device facts and a posted form never leave for another host.
// Answers never go into the disk cache: they are per user and per moment.
// Answers are asked for gzip-encoded and inflated here under size and ratio limits.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    static HttpClient *shared();

    HttpRequest *get(const QUrl &url, const HttpHeaderList &headers, HttpRequest::Handler handler,
                     HttpRequest::Reader reader = {},
                     HttpRequest::Delivery delivery = HttpRequest::Delivery::MayRepeat);
    // URL-encoded without files, multipart with at least one file; sent at most once.
    HttpRequest *postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields,
                          const QList<HttpFilePart> &files, const HttpHeaderList &headers,
                          HttpRequest::Handler handler, HttpRequest::Reader reader = {});
    // Bodies at least this large (and every compressed one) are read on a worker thread.
    static constexpr qsizetype kWorkerReadBytes = 64 * 1024;
    // After a body at least this large the client hands freed memory back to the system.
    static constexpr qsizetype kReleaseBytes = 4 * 1024 * 1024;

    static QByteArray headerValue(const HttpHeaderList &headers, const QByteArray &name);
    // The charset parameter of a Content-Type value (empty when none).
    static QByteArray charsetOf(const QByteArray &contentType);
    // The body as text, by its declared charset (UTF-8 by default).
    static QString decodeText(const HttpResponse &r);

    // "quiv-app/<short version>".
    static QString userAgent();
    // Idle time-out of one attempt; 10 s unless tests change it.
    static void setTimeoutMs(int ms);
    static int timeoutMs();
    // Whole-request deadline (every attempt included), so a trickled answer cannot keep a screen
    // waiting; 30 s unless tests change it.
    static void setDeadlineMs(int ms);
    static int deadlineMs();
    // What one reply may hold that we have not taken yet: the network stops reading past it.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    // Requests started while one lives end by its deadline instead of the default one (the launch
    // step gives its requests what is left of its own).
    class DeadlineScope
    {
    public:
        explicit DeadlineScope(QDeadlineTimer deadline);
        ~DeadlineScope();
        DeadlineScope(const DeadlineScope &) = delete;
        DeadlineScope &operator=(const DeadlineScope &) = delete;

    private:
        std::optional<QDeadlineTimer> m_previous;
    };
    // Largest answer body taken (before and after inflating): 64 MiB unless tests change it.
    static void setMaxBodyBytes(qint64 bytes);
    static qint64 maxBodyBytes();
    static QString tooLargeText();   // "服务器返回的数据过大"

    static QString timeoutText();    // "请求超时，请检查网络"
    static QString connectionText(); // "网络连接失败，请检查网络"
    // True while a request's handler is handed an outcome that never got to the service.
    static bool handingUnreached();

    // Form encoding of one key or value (UTF-8, percent escapes).
    static QByteArray formEncode(const QString &s);
    static QString contentTypeForPath(const QString &path);

    QNetworkAccessManager *networkAccessManager() const { return m_nam; }

signals:
    // A request went out (screens that wait for it may cancel it when they go).
    void requestStarted(HttpRequest *request);

private:
    friend class HttpRequest;
    HttpClient();
    HttpRequest *start(const QByteArray &method, const QUrl &url, HttpHeaderList headers, QByteArray body,
                       HttpRequest::Handler handler, HttpRequest::Reader reader, HttpRequest::Delivery delivery);
    // Delivers the settled outcomes at the head of the queue.
    void deliver();
    QNetworkAccessManager *m_nam;
    QList<QPointer<HttpRequest>> m_queue; // requests whose answers ended, in that order
};
