// Search answers of 100,000 rows each, rows as large as the development world's: per tab switch
// of the search screen, how long the window's thread is held at a stretch, how soon the rows show
// after the answer ended, and the peak memory; then the memory after leaving the screen (once
// its answers are in, and once while an answer is still on its way), and the same for a comment
// page of 100,000 rows, against the goals: no block over 100 ms on a quiet machine, rows within a
// second of the answer, memory back within 20 MB of before.
// Run: build/bench/huge_answers/bench_huge_answers [rows]   (default 100000; needs python3 for the service)
//      BENCH_DETAIL=1 lists every block over 16 ms.
#include "bench/hostile/BlockTrace.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "DevService.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/ProcessStats.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "tests/support/BuildTree.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <malloc.h>
#include <utility>

namespace {
const char *const kLists[5] = {"", "magazine_list", "article_list", "user_list", "special_list"};
const char *const kButtons[4] = {"huiye_btn_", "wenzhang_btn_", "user_btn_", "special_btn_"};

// Spins the event loop until `done` or `ms` passed; false on time-out.
bool waitUntil(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The peak resident size since the last reset, in MB.
double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// One row of each list as the development world answers it.
QJsonObject worldRow(QNetworkAccessManager &nam, const QString &base, int type)
{
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(base + QStringLiteral("/api.php/search/search?keyword=&type=%1").arg(type))));
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value("data").toObject().value(QString::fromLatin1(kLists[type])).toArray().first().toObject();
}

// The whole answer: `rows` copies of the world's row, each with an id of its own.
QByteArray hugeAnswer(const QJsonObject &row, int type, int rows, const QString &base)
{
    QJsonArray list;
    for (int i = 0; i < rows; ++i) {
        QJsonObject r = row;
        r.insert("id", i + 1);
        list.append(r);
    }
    const QJsonObject next{{"rel", "next_page"}, {"method", "GET"},
                           {"href", base + QStringLiteral("/api.php/search/next?type=%1").arg(type)}};
    const QJsonObject envelope{{"sys_status", 1}, {"api_status", 1}, {"info", ""},
                               {"data", QJsonObject{{kLists[type], list}, {"next_page", next}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

int rowCount(UITableView *t, int tag)
{
    PullingTable kit(t);
    const QString section = QString::number(tag + 1);
    if (!t || !kit.isIncludeSectionTag(section))
        return 0;
    BXModelAryPtr a = kit.getDataAryInSectionTag(section);
    return a ? a->count() : 0;
}

void settleMemory()
{
    waitMs(3000);
}
}

int main(int argc, char **argv)
{
    // As Quiv's main sets up the heap.
    ::mallopt(M_ARENA_MAX, 2);
    QTemporaryDir home;
    qputenv("QUIV_HOME", home.path().toUtf8());
    BlockTraceApp app(argc, argv);
    UIApplication::setUp(app.arguments());
    DebugLog::setConsoleEnabled(false);
    const int rows = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 100000;

    // Rows of the development world's size.
    QJsonObject templates[5];
    {
        QTemporaryDir worldDir;
        ServiceThread world([&worldDir](TestServer &s) {
            DevService::Options options;
            options.dataDir = worldDir.path();
            QString why;
            static std::unique_ptr<DevWorld> kept;
            kept = DevService::start(s, options, &why);
            if (!kept)
                std::fprintf(stderr, "development world: %s\n", qPrintable(why));
        });
        QNetworkAccessManager nam;
        for (int type = 1; type <= 4; ++type)
            templates[type] = worldRow(nam, world.baseUrl(), type);
    }

    // The answers, served by a process of their own (what a service holds is not the app's).
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QTemporaryDir answers;
    int counts[5] = {};
    double sizes[5] = {};
    for (int type = 1; type <= 4; ++type) {
        // As many rows as an answer under the body cap holds (the world's article rows make a
        // 100,000-row answer of about 100 MB, which the client refuses as too large).
        const qsizetype rowBytes = QJsonDocument(templates[type]).toJson(QJsonDocument::Compact).size() + 1;
        counts[type] = int(std::min<qint64>(rows, (60ll << 20) / rowBytes));
        const QByteArray body = hugeAnswer(templates[type], type, counts[type], base);
        sizes[type] = body.size() / 1048576.0;
        QFile f(answers.filePath(QStringLiteral("%1.json").arg(type)));
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
            return 1;
    }
    // A comment page of as many rows, each as the world writes a comment (the world's seed has
    // none): the article's own recommendation as its text, by the world's user.
    {
        const QJsonObject article = templates[2];
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(QJsonObject{{"id", i + 1}, {"article_id", article.value("id")}, {"user_id", article.value("user_id")},
                                    {"content", article.value("description")}, {"create_time", article.value("create_time")},
                                    {"user", article.value("user")}});
        const QJsonObject envelope{{"sys_status", 1}, {"api_status", 1}, {"info", ""},
                                   {"data", QJsonObject{{"comment_list", list}, {"actions", QJsonArray{}}}}};
        const QByteArray body = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
        sizes[0] = body.size() / 1048576.0;
        QFile f(answers.filePath(QStringLiteral("comments.json")));
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
            return 1;
    }
    QProcess service;
    service.start(QStringLiteral("python3"), {BuildTree::source(QStringLiteral("bench/huge_answers/serve.py")),
                                              QString::number(port), answers.path()});
    const bool up = waitUntil([port] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }, 20000);
    if (!up) {
        std::fprintf(stderr, "the answers' service did not start\n");
        return 1;
    }
    std::printf("answers of the development world's rows:");
    for (int type = 1; type <= 4; ++type)
        std::printf(" %s %d rows %.1f MB,", kLists[type], counts[type], sizes[type]);
    std::printf(" comment_list %d rows %.1f MB\n", rows, sizes[0]);
    std::fflush(stdout);

    UserDefaults::suite(AppConfig::groupIdentifier()).setObject(base + "/api.php", QStringLiteral("Main_Launch_URL"));
    const QJsonArray actions{QJsonObject{{"rel", "search.search"}, {"method", "GET"}, {"href", base + "/api.php/search/search"}}};
    BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", actions}}));
    UIWindow window;
    auto *root = new BXCustomViewController();
    window.setRootViewController(new UINavigationController(root));
    window.makeKeyAndVisible();
    UINavigationController *nav = root->navigationController();
    waitMs(300);

    // When each answer's last byte came.
    double answeredAt = -1;
    bool leaveOnAnswer = false;
    QObject::connect(HttpClient::shared()->networkAccessManager(), &QNetworkAccessManager::finished, &app,
                     [&](QNetworkReply *) {
                         answeredAt = app.nowMs();
                         // The user leaves the moment the answer is in, while it is still to be read.
                         if (std::exchange(leaveOnAnswer, false))
                             QTimer::singleShot(0, &app, [&] { nav->popViewController(false); });
                     });

    auto open = [&](const QString &keyword) {
        auto *s = new BXSearchViewController();
        s->setSearchText(keyword);
        nav->pushViewController(s, false);
        return QPointer<BXSearchViewController>(s);
    };
    auto leave = [&](QPointer<BXSearchViewController> s) {
        nav->popViewController(false);
        waitUntil([&s] { return s.isNull(); }, 10000);
    };

    std::printf("\n%-22s %10s %12s %12s %10s\n", "tab switch", "block ms", "rows after", "after tap", "peak MB");
    std::printf("%-22s %10s %12s %12s %10s\n", "", "(<=100)", "answer (<=1000)", "ms", "");
    bool met = true;
    ProcessStats::releaseFreeMemory();
    waitMs(500);
    const double before = ProcessStats::residentMegabytes();
    for (int round = 0; round < 2; ++round) {
        QPointer<BXSearchViewController> s = open(QStringLiteral("k"));
        // The screen opens on special topics (tag 3); then magazines, articles, users, and back.
        const int order[5] = {3, 0, 1, 2, 3};
        for (int step = 0; step < 5; ++step) {
            const int tag = order[step];
            resetPeak();
            app.phase();
            answeredAt = -1;
            const double tapped = app.nowMs();
            if (step > 0) {
                UIButton *b = s->view()->findChild<UIButton *>(QString::fromLatin1(kButtons[tag]));
                QTest::mouseClick(b, Qt::LeftButton);
            }
            const bool shown = waitUntil([&] { return rowCount(s->tableView(tag), tag) > 0; });
            const double rowsAt = app.nowMs();
            const double afterAnswer = answeredAt < 0 ? -1 : rowsAt - answeredAt;
            waitMs(300); // what the switch still does once its rows show
            const double block = app.longest().ms;
            met = met && shown && block <= 100 && afterAnswer <= 1000;
            std::printf("%-22s %10.1f %12.0f %12.0f %10.0f%s\n",
                        qPrintable(QStringLiteral("%1%2").arg(QString::fromLatin1(kButtons[tag]).chopped(5)).arg(step ? "" : " (open)")),
                        block, afterAnswer, rowsAt - tapped, peakMegabytes(), shown ? "" : "  rows never shown");
            if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
                app.report("    switch", rowsAt - tapped, 16);
        }
        leave(s);
    }
    settleMemory();
    const double afterLeaving = ProcessStats::residentMegabytes();

    // Left while an answer is still on its way: the moment its last byte is in, before it is read.
    answeredAt = -1;
    leaveOnAnswer = true;
    QPointer<BXSearchViewController> s = open(QStringLiteral("late"));
    waitUntil([&] { return s.isNull(); }, 20000);
    settleMemory();
    const double afterLeavingEarly = ProcessStats::residentMegabytes();

    // The comments of an article, 100,000 of them: rows after the answer, the longest block, and
    // the memory 3 s after leaving.
    const QJsonObject commentsAction{{"rel", "article.comments"}, {"method", "GET"}, {"href", base + "/api.php/article/comments"}};
    app.phase();
    answeredAt = -1;
    resetPeak();
    auto *comments = new BXWenZhangCommentViewController();
    comments->setM_action(BXAction::fromJson(commentsAction));
    comments->setParams({{"id", 7}});
    QPointer<BXWenZhangCommentViewController> commentsScreen(comments);
    const double commentsOpened = app.nowMs();
    nav->pushViewController(comments, false);
    const bool commentsShown = waitUntil([&] {
        BXModelAryPtr a = commentsScreen ? PullingTable(commentsScreen->tableView()).getDataAryInSectionTag(QStringLiteral("1")) : nullptr;
        return a && a->count() > 0;
    });
    const double commentsAt = app.nowMs();
    const double commentsAnswered = answeredAt;
    waitMs(300);
    const double commentsBlock = app.longest().ms;
    const double commentsPeak = peakMegabytes();
    nav->popViewController(false);
    waitUntil([&] { return commentsScreen.isNull(); }, 10000);
    settleMemory();
    const double afterComments = ProcessStats::residentMegabytes();
    met = met && commentsShown && commentsBlock <= 100 && commentsAt - commentsAnswered <= 1000;
    std::printf("\ncomments: longest block %.1f ms, rows %.0f ms after the answer (%.0f ms after opening), peak %.0f MB%s\n",
                commentsBlock, commentsAt - commentsAnswered, commentsAt - commentsOpened, commentsPeak,
                commentsShown ? "" : ", rows never shown");

    const bool memoryMet = afterLeaving - before <= 20 && afterLeavingEarly - before <= 20 && afterComments - before <= 20;
    std::printf("\nresident before %.0f MB; 3 s after leaving %.0f MB (%+.0f); 3 s after leaving with an answer on its way "
                "%.0f MB (%+.0f); goal within 20 MB: %s\n",
                before, afterLeaving, afterLeaving - before, afterLeavingEarly, afterLeavingEarly - before,
                memoryMet ? "met" : "NOT met");
    std::printf("3 s after leaving the comments %.0f MB (%+.0f)\n", afterComments, afterComments - before);
    std::printf("window blocks and rows against their goals: %s\n", met ? "met" : "NOT met");
    std::fflush(stdout);
    service.kill();
    service.waitForFinished();
    return 0;
}
