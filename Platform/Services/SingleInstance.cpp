#include "Platform/Services/SingleInstance.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    const QByteArray digest = QCryptographicHash::hash(AppPaths::home().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("quiv-") + QString::fromLatin1(digest.left(20));
}

bool SingleInstance::sendToRunning(const QJsonObject &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    // Someone answers: that is the running instance.
    {
        QLocalSocket probe;
        probe.connectToServer(serverName());
        if (probe.waitForConnected(300)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        // A socket left behind by a crashed instance.
        QLocalServer::removeServer(serverName());
        if (!m_server->listen(serverName())) {
            BXLog(QStringLiteral("single-instance socket: %1").arg(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            QPointer<QLocalSocket> socket(s);
            auto buffer = std::make_shared<QByteArray>();
            connect(s, &QLocalSocket::readyRead, this, [socket, buffer] {
                if (!socket)
                    return;
                buffer->append(socket->readAll());
                if (buffer->size() > kMaxMessageBytes) {
                    buffer->clear();
                    socket->abort();
                }
            });
            connect(s, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                if (socket) {
                    buffer->append(socket->readAll());
                    socket->deleteLater();
                }
                if (buffer->isEmpty() || buffer->size() > kMaxMessageBytes)
                    return;
                QJsonParseError err;
                const QJsonDocument doc = QJsonDocument::fromJson(*buffer, &err);
                if (err.error != QJsonParseError::NoError || !doc.isObject()) {
                    BXLog(QStringLiteral("single-instance message dropped: not a JSON object"));
                    return;
                }
                Q_EMIT messageReceived(doc.object());
            });
        }
    });
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}
