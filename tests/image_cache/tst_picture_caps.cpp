#include "Platform/Foundation/AppPaths.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "tests/support/AddressChecker.h"
#include "tests/support/TestHome.h"

#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

namespace {
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

// Streams a huge body of one repeated chunk per request, with or without a declared length,
// writing on as the socket drains: the test never holds the body itself.
class StreamingServer : public QTcpServer
{
public:
    StreamingServer(qint64 bodyBytes, bool declareLength)
        : m_body(bodyBytes)
        , m_declare(declareLength)
        , m_chunk(64 * 1024, '\x5a')
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                serve(s);
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    qint64 mostSent() const { return m_mostSent; }
    int started() const { return m_started; }

private:
    void serve(QTcpSocket *s)
    {
        auto sent = std::make_shared<qint64>(-1); // -1: the request has not been read yet
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto pump = [this, s, sent] {
            while (*sent >= 0 && *sent < m_body && s->bytesToWrite() < 512 * 1024) {
                const qint64 n = std::min<qint64>(m_chunk.size(), m_body - *sent);
                s->write(m_chunk.constData(), n);
                *sent += n;
                m_mostSent = std::max(m_mostSent, *sent);
            }
            if (*sent >= m_body)
                s->disconnectFromHost();
        };
        connect(s, &QTcpSocket::readyRead, s, [this, s, sent, pump] {
            if (*sent >= 0 || !s->readAll().contains("\r\n\r\n"))
                return;
            ++m_started;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";
            if (m_declare)
                head += "Content-Length: " + QByteArray::number(m_body) + "\r\n";
            s->write(head + "\r\n");
            *sent = 0;
            pump();
        });
        connect(s, &QTcpSocket::bytesWritten, s, pump);
    }

    qint64 m_body;
    bool m_declare;
    QByteArray m_chunk;
    qint64 m_mostSent = 0;
    int m_started = 0;
};

// The largest resident size seen while it runs.
class ResidentProbe : public QObject
{
public:
    ResidentProbe()
        : m_start(residentBytes())
        , m_peak(m_start)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { m_peak = std::max(m_peak, residentBytes()); });
        m_timer.start(5);
    }
    qint64 growth() const { return std::max(m_peak, residentBytes()) - m_start; }

private:
    QTimer m_timer;
    qint64 m_start;
    qint64 m_peak;
};
}

// Pictures answered with bodies far beyond any picture: never held whole, whoever fetches them.
class TestPictureCaps : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    const QPixmap placeholder = UIImage::placeholder(QSize(3, 3));
    static constexpr qint64 kBody = 200ll << 20;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UIImageCache::shared().clearMemory();
        BXHomeImages::clearMemory();
    }

    void hugeBodiesShowThePlaceholder_data()
    {
        QTest::addColumn<bool>("homeLoader");
        QTest::addColumn<bool>("declareLength");
        QTest::newRow("image cache, declared") << false << true;
        QTest::newRow("image cache, undeclared") << false << false;
        QTest::newRow("home pictures, declared") << true << true;
        QTest::newRow("home pictures, undeclared") << true << false;
    }
    void hugeBodiesShowThePlaceholder()
    {
        QFETCH(bool, homeLoader);
        QFETCH(bool, declareLength);
        StreamingServer server(kBody, declareLength);
        QVERIFY(server.isListening());
        ResidentProbe probe;

        // Several at once, as a feed asks for them.
        const int n = 4;
        std::vector<std::unique_ptr<UIImageView>> views;
        int settled = 0;
        // The loader and the cache outlive this function; what they still hold of it ends here.
        QObject owner;
        if (homeLoader)
            BXHomeImages::setSettledObserver([&] { settled = n; });
        const auto unobserve = qScopeGuard([] { BXHomeImages::setSettledObserver(nullptr); });
        for (int i = 0; i < n; ++i) {
            views.push_back(std::make_unique<UIImageView>());
            const QString url = server.url(QStringLiteral("/big/%1.png").arg(i));
            if (homeLoader)
                BXHomeImages::setImage(views.back().get(), url, placeholder);
            else
                UIImageCache::shared().load(url, &owner, [&](const QPixmap &pm) {
                    QVERIFY(pm.isNull());
                    ++settled;
                });
        }
        QTRY_COMPARE(settled, n);
        UIImageCache::shared().waitForWorkers();

        // AddressSanitizer keeps freed blocks in a quarantine (256 MB by default), so resident
        // growth says nothing there; the cut-off transfers below still show the cap.
        // Less than one body: the budget's bytes sit in buffers that grow by doubling (a copy
        // while they do), so the peak reaches about three budgets (92 MiB seen on a busy machine).
        if (!kUnderAddressSanitizer)
            QVERIFY2(probe.growth() < kBody * 3 / 4, qPrintable(QStringLiteral("grew %1 MiB").arg(probe.growth() >> 20)));
        QVERIFY(server.started() >= 1);
        QVERIFY(server.mostSent() < kBody); // every transfer was cut off
        if (homeLoader)
            for (const auto &v : views)
                QCOMPARE(v->image().cacheKey(), placeholder.cacheKey());
        QTRY_COMPARE(BoundedDownload::held(), 0);
    }

    // An address far past any real one is never parsed nor asked for.
    void hugeAddressesAreRefused()
    {
        StreamingServer server(10, true);
        const QString url = server.url(QStringLiteral("/p.png?") + QString(10 * 1024 * 1024, QLatin1Char('a')));
        UIImageView view;
        BXHomeImages::setImage(&view, url, placeholder);
        QCOMPARE(view.image().cacheKey(), placeholder.cacheKey());
        bool failed = false;
        QObject owner;
        UIImageCache::shared().load(url, &owner, [&](const QPixmap &pm) { failed = pm.isNull(); });
        QVERIFY(failed); // at once, without the network
        UIImageView banner;
        UIImageCache::shared().setImage(&banner, url, placeholder);
        QCOMPARE(banner.image().cacheKey(), placeholder.cacheKey());
        QCOMPARE(server.started(), 0);
        QVERIFY(!BoundedDownload::addressLengthOk(url));
    }
};

QTEST_MAIN(TestPictureCaps)
#include "tst_picture_caps.moc"

