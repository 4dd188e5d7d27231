#pragma once
#include <QJsonObject>
#include <QObject>

class QLocalServer;

// One running Quiv per home folder. A second start hands its message (an opened
// URL, a push payload) to the running instance through a local socket and exits.
// Messages: {"url": "..."} or {"push": {...}}; an empty object just wakes it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Derived from the home folder, so tests and side-by-side homes never meet.
    static QString serverName();
    // True when a running instance took the message.
    static bool sendToRunning(const QJsonObject &message, int timeoutMs = 2000);
    // Becomes the running instance; false when another one already is.
    bool listen();
    bool isListening() const;

    static constexpr qint64 kMaxMessageBytes = 1 << 20;

Q_SIGNALS:
    void messageReceived(const QJsonObject &message);

private:
    QLocalServer *m_server = nullptr;
};
