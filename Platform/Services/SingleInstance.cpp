#include "Platform/Services/SingleInstance.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder of ours that nobody else can enter: a real folder (no link), owned by
// this user, with no rights for group or others.
bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The user id at the other end of a connected local socket, or -1.
long peerUid(QLocalSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return -1;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return -1;
    return long(cred.uid);
}

// The socket file found at path is a socket of this user.
bool ownSocketFile(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}
}

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(QFile::decodeName(runtime))) {
        const QString dir = QFile::decodeName(runtime) + QStringLiteral("/quiv");
        if (AppPaths::ensurePrivateDir(dir) && isPrivateFolder(dir))
            return dir;
    }
    const QString dir = AppPaths::home() + QStringLiteral("/run");
    if (AppPaths::ensurePrivateDir(dir) && isPrivateFolder(dir))
        return dir;
    BXLog(QStringLiteral("single-instance socket: no private folder for it"));
    return {};
}

QString SingleInstance::serverName()
{
    const QString dir = socketFolder();
    if (dir.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash(AppPaths::home().toUtf8(), QCryptographicHash::Sha1).toHex();
    return dir + QStringLiteral("/quiv-") + QString::fromLatin1(digest.left(20));
}

bool SingleInstance::sendToRunning(const QJsonObject &message, int timeoutMs)
{
    const QString name = serverName();
    if (name.isEmpty() || !ownSocketFile(name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (peerUid(&socket) != long(::getuid())) {
        BXLog(QStringLiteral("single-instance socket belongs to another user; nothing handed over"));
        socket.abort();
        return false;
    }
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
    const QString name = serverName();
    if (name.isEmpty())
        return false;
    // Someone of ours answers: that is the running instance.
    if (ownSocketFile(name)) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(300) && peerUid(&probe) == long(::getuid())) {
            probe.disconnectFromServer();
            return false;
        }
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // What sits at the name is left over by a crashed instance, or not ours.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            BXLog(QStringLiteral("single-instance socket: %1").arg(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection())
            accept(s);
    });
    return true;
}

// Reads one message of at most kMaxMessageBytes; more, another user, or a
// connection left open too long is dropped.
void SingleInstance::accept(QLocalSocket *s)
{
    if (peerUid(s) != long(::getuid())) {
        BXLog(QStringLiteral("single-instance connection from another user dropped"));
        s->abort();
        s->deleteLater();
        return;
    }
    s->setReadBufferSize(kMaxMessageBytes + 1);
    QPointer<QLocalSocket> socket(s);
    auto buffer = std::make_shared<QByteArray>();
    auto dropped = std::make_shared<bool>(false);
    auto drop = [socket, buffer, dropped] {
        *dropped = true;
        buffer->clear();
        buffer->squeeze();
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    };
    auto take = [socket, buffer, dropped, drop] {
        if (!socket || *dropped)
            return;
        buffer->append(socket->read(kMaxMessageBytes + 1 - buffer->size()));
        if (buffer->size() > kMaxMessageBytes) {
            BXLog(QStringLiteral("single-instance message dropped: larger than 1 MiB"));
            drop();
        }
    };
    auto *timer = new QTimer(s);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [dropped, drop] {
        if (*dropped)
            return;
        BXLog(QStringLiteral("single-instance connection dropped: no complete message in time"));
        drop();
    });
    timer->start(kConnectionTimeoutMs);
    connect(s, &QLocalSocket::readyRead, this, take);
    connect(s, &QLocalSocket::disconnected, this, [this, socket, buffer, dropped, take] {
        take();
        if (*dropped)
            return;
        *dropped = true;
        if (socket)
            socket->deleteLater();
        if (buffer->isEmpty())
            return;
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(*buffer, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            BXLog(QStringLiteral("single-instance message dropped: not a JSON object"));
            return;
        }
        Q_EMIT messageReceived(doc.object());
    });
    // Data (or the hang-up) may have come before the signals were connected.
    take();
    if (s->state() != QLocalSocket::ConnectedState)
        Q_EMIT s->disconnected();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}
