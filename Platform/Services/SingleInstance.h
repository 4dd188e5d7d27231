#pragma once
#include <QJsonObject>
#include <QObject>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running Quiv per home folder. A second start hands its message (an opened
// URL, a push payload) to the running instance through a local socket and exits.
// Messages: {"url": "..."} or {"push": {...}}; an empty object just wakes it. The running
// instance answers each message with one short line, "ok" or "refused <why>" (the reason without
// anything of the message, so the line's length never depends on it), so the sender can say on
// its own terminal what could not be done. A hand-over counts only once that line is back: a
// sender that got none in time hangs up, and a message whose sender has hung up is never done.
// The socket lives in a folder only this user can enter, and both ends check that
// the other side runs as the same user before anything is handed over. The home folder
// itself is held by a lock file, so that two Quivs never share one even where no socket can
// be made.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's path: in the user's runtime folder when it is private, else a 0700 folder
    // under the home, else one of this user's under the temporary folder; the first whose path
    // the system takes for a socket (at most 107 bytes). Named after the home folder, so tests
    // and side-by-side homes never meet. Empty when no private folder can be had.
    static QString serverName();
    // True when a running instance of this user took the message and answered. When it answered
    // that it could not do what the message asks, `refusal` (if given) gets its reason. False
    // with `unanswered` set: a running instance was reached but gave no answer in time (stopped,
    // or hung); the message is then withdrawn, never done later.
    static bool sendToRunning(const QJsonObject &message, int timeoutMs = 2000, QString *refusal = nullptr,
                              bool *unanswered = nullptr);
    // Becomes the running instance: holds the home folder, then listens on the socket when one
    // can be made. False when another Quiv holds the home folder, or when its lock cannot be
    // written there (see unwritableHome()).
    bool listen();
    // After listen() failed: why nothing can be written in the home folder ("the disk is full",
    // "the folder cannot be written (…)"); empty when another Quiv holds it.
    QString unwritableHome() const { return m_unwritableHome; }
    bool isListening() const;
    // While handling messageReceived: the message could not be done, and why (sent back; at
    // most kMaxReasonChars, so say it without the message's own text).
    void refuse(const QString &why);
    static constexpr int kMaxReasonChars = 200;

    static constexpr qint64 kMaxMessageBytes = 1 << 20;
    // A connection that has not finished its message by then is dropped.
    static constexpr int kConnectionTimeoutMs = 5000;

Q_SIGNALS:
    void messageReceived(const QJsonObject &message);

private:
    // An answer line is never longer ("refused " and a reason of kMaxReasonChars).
    static constexpr int kAnswerBytes = 1024;
    void accept(QLocalSocket *socket);
    QByteArray handle(const QByteArray &bytes);
    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
    QString m_unwritableHome;
};
