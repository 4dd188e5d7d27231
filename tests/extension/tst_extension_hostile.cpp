// The sheet against answers and stored values an attacker chose: tokens that would split a
// header line, numbers past any integer, huge category lists and answers that trickle.
#include "ExtensionFixture.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareRequest.h"
#include "ShareExtension/QVShareViewController.h"
#include "Source/Shared/QVReleaseShareViewItem.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <limits>

using namespace ExtensionFixture;
using Kind = QVShareViewController::HudKind;

namespace {
// Answers with headers at once, then one byte of body every few milliseconds, for ever.
class TricklingServer : public QTcpServer
{
public:
    TricklingServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    if (s->property("answered").toBool() || !s->readAll().contains("\r\n\r\n"))
                        return;
                    s->setProperty("answered", true);
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n");
                    auto *t = new QTimer(s);
                    connect(t, &QTimer::timeout, s, [s] { s->write(" "); });
                    t->start(20);
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api.php").arg(serverPort()); }
};
}

class tst_extension_hostile : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<UIWindow> window;
    QPointer<QVShareViewController> vc;
    int closedCount = 0;
    QList<QPair<Kind, QString>> messages;

    QString base() const { return server->baseUrl() + QStringLiteral("/api.php"); }

    void open(const QString &base, const QString &token)
    {
        seedGroup(base, token, true);
        window = std::make_unique<UIWindow>();
        vc = new QVShareViewController({QVShareItem::url(QStringLiteral("https://www.example.com/a"))});
        connect(vc, &QVShareViewController::closed, this, [this](bool) { ++closedCount; });
        connect(vc, &QVShareViewController::messageShown, this,
                [this](Kind k, const QString &t) { messages.append({k, t}); });
        window->setRootViewController(vc);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
    }
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(0, 0), w->size()).center()); }
    QList<QVReleaseShareViewItem *> items() const
    {
        return vc->view()->findChildren<QVReleaseShareViewItem *>();
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        UI::setScreenSize(QSize(375, 667));
        Scheduler::instance().setTimeScale(0.02);
        Scheduler::instance().setAnimationsEnabled(false);
        DebugLog::setConsoleEnabled(false);
        server = std::make_unique<TestServer>();
        serveDefaults(*server);
        closedCount = 0;
        messages.clear();
    }
    void cleanup()
    {
        window.reset();
        server.reset();
        QVShareRequest::setDeadlineMs(60000);
        QCoreApplication::processEvents();
    }

    // A stored token that would split the header line is no token: the account error, and
    // the service never hears a thing (so no header of the attacker's reaches it).
    void unusableTokenSendsNothing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("CR LF") << QStringLiteral("tok\r\nX-Injected: 1");
        QTest::newRow("LF") << QStringLiteral("tok\nX-Injected: 1");
        QTest::newRow("NUL") << QStringLiteral("tok") + QChar(0) + QStringLiteral("x");
        QTest::newRow("DEL") << QStringLiteral("tok\x7f");
    }
    void unusableTokenSendsNothing()
    {
        QFETCH(QString, token);
        open(base(), token);
        QTRY_COMPARE(closedCount, 1);
        QCOMPARE(messages.value(0), qMakePair(Kind::Error, QStringLiteral("用户信息错误，请到客户端重新登录")));
        QCOMPARE(server->requestCount(), 0);
    }

    // The token goes to the base address's host alone.
    void tokenNeverLeavesTheBaseHost()
    {
        TestServer foreign(QHostAddress(QStringLiteral("127.0.0.2")), 0, nullptr);
        QVERIFY(foreign.isListening());
        foreign.setJson(QStringLiteral("/api.php/article/add_prepare"), envelope());
        QVShareRequest request;
        request.setBaseUrl(QUrl(base()));
        int answers = 0;
        bool answered = true;
        request.get(QUrl(foreign.baseUrl() + QStringLiteral("/api.php/article/add_prepare")), {}, kToken,
                    [&](const QVShareAnswer &a) {
                        ++answers;
                        answered = a.answered;
                    });
        QTRY_COMPARE(answers, 1);
        QVERIFY(!answered);
        QCOMPARE(foreign.requestCount(), 0);

        // Its own host still gets it.
        request.get(QVShareRequest::join(QUrl(base()), QStringLiteral("article/add_prepare")),
                    {{QStringLiteral("url"), QStringLiteral("https://www.example.com/a")}}, kToken,
                    [&](const QVShareAnswer &a) {
                        ++answers;
                        answered = a.answered;
                    });
        QTRY_COMPARE(answers, 2);
        QVERIFY(answered);
        QCOMPARE(server->lastRequest().header("Token"), kToken.toUtf8());
    }

    // Numbers beyond every integer read without wrapping: each category keeps a tag of its own,
    // the statuses compare as they should, and the post sends the id as the service wrote it.
    void hugeNumbersClamp()
    {
        const QJsonArray cats{QJsonObject{{"id", 1e300}, {"name", QStringLiteral("大")}},
                              QJsonObject{{"id", -1e300}, {"name", QStringLiteral("小")}},
                              QJsonObject{{"id", 0}, {"name", QStringLiteral("零")}}};
        server->setJson(QStringLiteral("/api.php/article/add_prepare"),
                        envelope(prepared(QStringLiteral("https://www.example.com/a"), magazines(), cats)));
        server->setJson(QStringLiteral("/api.php/article/add"),
                        QJsonObject{{"sys_status", 1}, {"api_status", 1e300}, {"info", QStringLiteral("不对")}});
        open(base(), kToken);
        QTRY_VERIFY(vc->mainScrollView());
        QCOMPARE(items().size(), 3);
        QSet<int> tags;
        for (QVReleaseShareViewItem *item : items())
            tags.insert(UI::tag(item));
        QCOMPARE(tags.size(), 3);

        auto *table = vc->view()->findChild<UITableView *>(QStringLiteral("_bottomTableView"));
        tap(table->cellForRowAtIndexPath(IndexPath{0, 0}));
        tap(vc->view()->findChild<QWidget *>(QStringLiteral("categoryItem_1.0000000000000001e+300")));
        QVERIFY(vc->doneButton()->isEnabled());
        tap(vc->doneButton());
        QTRY_COMPARE(server->requestCount(QStringLiteral("/api.php/article/add")), 1);
        QCOMPARE(server->lastRequest().formValue(QStringLiteral("category")), QStringLiteral("1.0000000000000001e+300"));
        // A status past every integer is no 1: an error, and the sheet stays.
        QTRY_COMPARE(messages.value(0), qMakePair(Kind::Error, QStringLiteral("不对")));
        QVERIFY(!vc->didPost());
    }

    // A hundred thousand categories: a bounded number of items is built, and the close
    // button answers.
    void hugeCategoryListStaysBounded()
    {
        QJsonArray cats;
        for (int i = 0; i < 100000; ++i)
            cats.append(QJsonObject{{"id", 10000 + i}, {"name", QStringLiteral("栏目%1").arg(i)}});
        server->setJson(QStringLiteral("/api.php/article/add_prepare"),
                        envelope(prepared(QStringLiteral("https://www.example.com/a"), magazines(), cats)));
        QElapsedTimer clock;
        clock.start();
        open(base(), kToken);
        QTRY_VERIFY(vc->mainScrollView());
        const qint64 openMs = clock.elapsed();
        QVERIFY(!items().isEmpty());
        QVERIFY(items().size() <= 300);
        QVERIFY(vc->view()->findChild<QWidget *>(QStringLiteral("categoryItem_10000")));
        clock.restart();
        tap(vc->closeButton());
        QTRY_COMPARE(closedCount, 1);
        qInfo("100000 categories: form after %lld ms, closed %lld ms after the tap", openMs, clock.elapsed());
    }

    // An answer that trickles in is given up at the overall deadline, with the usual failure.
    void trickledPrepareEndsAtTheDeadline()
    {
        TricklingServer trickle;
        QVERIFY(trickle.isListening());
        QVShareRequest::setDeadlineMs(400);
        open(trickle.base(), kToken);
        QTRY_COMPARE(messages.value(0), qMakePair(Kind::Error, QStringLiteral("加载失败")));
        QVERIFY(!vc->isClosing()); // the sheet stays, its close button still there
        tap(vc->closeButton());
        QTRY_COMPARE(closedCount, 1);
    }
};

QTEST_MAIN(tst_extension_hostile)
#include "tst_extension_hostile.moc"
