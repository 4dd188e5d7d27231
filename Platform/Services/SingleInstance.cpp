#include "Platform/Services/SingleInstance.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <stdlib.h>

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

// The other end of a connected local socket has closed it (all it sent has been read).
bool senderHungUp(QLocalSocket *socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return true;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return true;
    struct pollfd p {};
    p.fd = int(fd);
    p.events = POLLRDHUP;
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Why nothing can be written in `folder`: a small file (as large as a lock file) is made there and
// taken out again. Empty when it can be.
QString unwritable(const QString &folder)
{
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.quiv-write-check-XXXXXX"));
    int error = 0;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
    } else {
        const char bytes[64] = {};
        const ssize_t written = ::write(fd, bytes, sizeof bytes);
        if (written != ssize_t(sizeof bytes))
            error = written < 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(name.constData());
    }
    if (error == 0)
        return QString();
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("the disk is full");
    return QStringLiteral("the folder cannot be written (%1)").arg(QString::fromLocal8Bit(::strerror(error)));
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

QString SingleInstance::serverName()
{
    const QByteArray digest = QCryptographicHash::hash(AppPaths::home().toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString file = QStringLiteral("/quiv-") + QString::fromLatin1(digest.left(20));
    QStringList folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(QFile::decodeName(runtime)))
        folders << QFile::decodeName(runtime) + QStringLiteral("/quiv");
    folders << AppPaths::home() + QStringLiteral("/run");
    // Deep folders make a socket path the system refuses: one of ours in the temporary folder.
    const QString own = QStringLiteral("/quiv-%1").arg(::getuid());
    folders << QDir::tempPath() + own << QStringLiteral("/tmp") + own;
    for (const QString &dir : std::as_const(folders)) {
        const QString name = dir + file;
        if (QFile::encodeName(name).size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
            continue;
        if (AppPaths::ensurePrivateDir(dir) && isPrivateFolder(dir))
            return name;
    }
    BXLog(QStringLiteral("single-instance socket: no private folder for it"));
    return {};
}

bool SingleInstance::sendToRunning(const QJsonObject &message, int timeoutMs, QString *refusal, bool *unanswered)
{
    if (unanswered)
        *unanswered = false;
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
    // The line's end says the message is whole; the answer is one line back.
    QElapsedTimer waited;
    waited.start();
    auto left = [&] { return int(std::max<qint64>(1, timeoutMs - waited.elapsed())); };
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    QByteArray answer;
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState && waited.elapsed() < timeoutMs)
        socket.waitForBytesWritten(left());
    while (!answer.contains('\n') && answer.size() < kAnswerBytes && socket.state() == QLocalSocket::ConnectedState
           && waited.elapsed() < timeoutMs) {
        socket.waitForReadyRead(left());
        answer += socket.read(kAnswerBytes - answer.size());
    }
    answer += socket.read(kAnswerBytes - answer.size());
    const qsizetype end = answer.indexOf('\n');
    if (end < 0) {
        // Nobody answered: hanging up withdraws the message (the running Quiv, once it goes on,
        // sees the hang-up and does nothing with it).
        socket.abort();
        if (unanswered)
            *unanswered = true;
        return false;
    }
    const QByteArray line = answer.left(end);
    if (refusal && line.startsWith("refused "))
        *refusal = QString::fromUtf8(line.mid(8));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(left());
    return true;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    // The home folder first: whoever holds it is the running Quiv, whether or not it has a socket.
    if (!m_lock) {
        m_unwritableHome.clear();
        auto lock = std::make_unique<QLockFile>(AppPaths::home() + QStringLiteral("/quiv.lock"));
        lock->setStaleLockTime(0); // a running Quiv holds it however long it runs
        if (!lock->tryLock(0)) {
            // A lock that cannot be written (a full disk, a read-only folder) is no other Quiv,
            // nor is a stale one that cannot be taken out.
            m_unwritableHome = unwritable(AppPaths::home());
            if (m_unwritableHome.isEmpty() && lock->error() != QLockFile::LockFailedError)
                m_unwritableHome = QStringLiteral("its lock file cannot be written");
            BXLog(m_unwritableHome.isEmpty() ? QStringLiteral("the home folder is held by another Quiv")
                                             : QStringLiteral("the home folder cannot be held: %1").arg(m_unwritableHome));
            return false;
        }
        m_lock = std::move(lock);
    }
    const QString name = serverName();
    if (name.isEmpty())
        return true; // no hand-over to this one, but the home folder is ours
    // Someone of ours answers: that is the running instance.
    if (ownSocketFile(name)) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(300) && peerUid(&probe) == long(::getuid())) {
            probe.disconnectFromServer();
            m_lock.reset();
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
            return true;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection())
            accept(s);
    });
    return true;
}

void SingleInstance::refuse(const QString &why)
{
    m_refusal = why.left(kMaxReasonChars);
    if (m_refusal.size() == kMaxReasonChars && m_refusal.back().isHighSurrogate())
        m_refusal.chop(1);
}

// Delivers a whole message; the answer line to send back.
QByteArray SingleInstance::handle(const QByteArray &bytes)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        BXLog(QStringLiteral("single-instance message dropped: not a JSON object"));
        return "refused not a message\n";
    }
    m_refusal.clear();
    Q_EMIT messageReceived(doc.object());
    const QString why = std::exchange(m_refusal, QString());
    return why.isEmpty() ? QByteArray("ok\n") : "refused " + why.toUtf8().replace('\n', ' ') + '\n';
}

// Reads one message of at most kMaxMessageBytes, ended by a line's end (then answered) or by
// the sender hanging up; more, another user, or a connection left open too long is dropped.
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
    auto take = [this, socket, buffer, dropped, drop] {
        if (!socket || *dropped)
            return;
        buffer->append(socket->read(kMaxMessageBytes + 1 - buffer->size()));
        const qsizetype end = buffer->indexOf('\n');
        if (end >= 0) {
            // A sender waits for the answer; one that has hung up gave up on this message (we did
            // not answer in time, e.g. while stopped) and has told its user nothing was handed over.
            if (senderHungUp(socket)) {
                BXLog(QStringLiteral("single-instance message dropped: its sender gave up waiting"));
                drop();
                return;
            }
            *dropped = true;
            const QByteArray answer = handle(buffer->left(end));
            if (socket) {
                socket->write(answer);
                socket->flush();
                socket->disconnectFromServer();
                socket->deleteLater();
            }
            return;
        }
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
    connect(s, &QLocalSocket::disconnected, this, [socket, buffer, dropped, take] {
        take();
        if (*dropped)
            return;
        // Hung up before a whole message: no one waits for it to be done.
        *dropped = true;
        if (!buffer->isEmpty())
            BXLog(QStringLiteral("single-instance message dropped: its sender hung up before its end"));
        if (socket)
            socket->deleteLater();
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
