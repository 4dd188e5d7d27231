#pragma once
#include <QJsonObject>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// One running Quiv per home folder. A second start hands its message (an opened
// URL, a push payload) to the running instance through a local socket and exits.
// Messages: {"url": "..."} or {"push": {...}}; an empty object just wakes it.
// The socket lives in a folder only this user can enter, and both ends check that
// the other side runs as the same user before anything is handed over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's path: the user's runtime folder when it is private, else a 0700
    // folder under the home; named after the home folder, so tests and side-by-side
    // homes never meet. Empty when no private folder can be had.
    static QString serverName();
    // The folder the socket lives in (created owner-only); empty when it is not private.
    static QString socketFolder();
    // True when a running instance of this user took the message.
    static bool sendToRunning(const QJsonObject &message, int timeoutMs = 2000);
    // Becomes the running instance; false when another one already is.
    bool listen();
    bool isListening() const;

    static constexpr qint64 kMaxMessageBytes = 1 << 20;
    // A connection that has not finished its message by then is dropped.
    static constexpr int kConnectionTimeoutMs = 5000;

Q_SIGNALS:
    void messageReceived(const QJsonObject &message);

private:
    void accept(QLocalSocket *socket);
    QLocalServer *m_server = nullptr;
};
