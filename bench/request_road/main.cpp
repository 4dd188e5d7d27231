// Median time of the request road as the application runs it (action -> parsed envelope on the
// main thread, with the shared 100 MiB URL cache installed) against a bare QNetworkAccessManager
// GET plus JSON parse of the same answer. The loopback service runs on its own thread, so its
// work does not count on both sides; the URL cache's size on disk is printed at the end.
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Network/HttpClient.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QDirIterator>
#include <algorithm>
#include <cstdio>

namespace {
// Appends one item at a time and re-serialises the whole envelope after each append. It stops at
// the first size above 20 × 1024 = 20480 bytes, or at 1000 items, whichever comes first.
QJsonObject answerOfAbout20k()
{
    QJsonArray list;
    for (int i = 0; list.size() < 1000; ++i) {
        list.append(QJsonObject{{"id", i}, {"title", QString::fromUtf8("文章标题 %1").arg(i)},
                                {"src", QStringLiteral("http://img.example/%1.jpg").arg(i)}});
        // The size check comes after the append, so the list returned is the first one over 20480
        // bytes, not the last one under it.
        if (QJsonDocument(envelope(QJsonObject{{"list", list}})).toJson(QJsonDocument::Compact).size() > 20 * 1024)
            break;
    }
    return envelope(QJsonObject{{"list", list}});
}

// Takes the vector by value, sorts it and returns the element at size/2; for 400 runs that is
// index 200. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DebugLog::setConsoleEnabled(false);
    // The run count comes from the first argument, with a floor of 10; a non-numeric argument
    // makes atoi return 0, which also gives 10.
    const int runs = argc > 1 ? std::max(10, atoi(argv[1])) : 400;

    const QJsonObject answer = answerOfAbout20k();
    const QByteArray bytes = QJsonDocument(answer).toJson(QJsonDocument::Compact);

    // The service on a thread of its own, with its own event loop.
    QThread serverThread;
    serverThread.start();
    TestServer *serverPtr = nullptr;
    QSemaphore ready;
    auto *carrier = new QObject;
    carrier->moveToThread(&serverThread);
    // Because carrier lives on serverThread, this lambda runs there, so the TestServer is created
    // on that thread and answers on its event loop. carrier is freed afterwards, and release lets
    // main continue.
    QMetaObject::invokeMethod(carrier, [&, carrier] {
        serverPtr = new TestServer;
        // The answer allows caching; the road must still not write it to disk.
        serverPtr->setReply("/api.php/bench", TestReply::json(answer).withHeader("Cache-Control", "max-age=3600"));
        carrier->deleteLater();
        ready.release();
    });
    // Blocks main until serverPtr is set on the server thread; dereferencing it any earlier would
    // read a null pointer.
    ready.acquire();
    TestServer &server = *serverPtr;

    // The application's shared URL cache, as the start-up installs it.
    QTemporaryDir cacheHome;
    // The cache directory is inside a fresh temporary directory, so the file count printed at the
    // end covers only these runs. 104857600 bytes is 100 MiB. Only HttpClient's manager gets this
    // cache; the bare `nam` has none.
    auto *urlCache = new QNetworkDiskCache;
    urlCache->setCacheDirectory(cacheHome.path() + "/Caches/nsurlcache");
    urlCache->setMaximumCacheSize(104857600);
    HttpClient::shared()->networkAccessManager()->setCache(urlCache);

    auto action = std::make_shared<BXAction>();
    action->setMethod("GET");
    action->setHref(server.url("/api.php/bench"));
    // bareUrl carries the same two query values as params, with kw percent-encoded, so the road
    // and the bare GET ask for the same answer.
    const BXParamDic params{{"page", 1}, {"kw", QString::fromUtf8("中文")}};
    BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
    QNetworkAccessManager nam;
    const QUrl bareUrl(server.url("/api.php/bench?page=1&kw=%E4%B8%AD%E6%96%87"));

    // Returns the elapsed microseconds, or -1 when a failure callback fires or the data is not a
    // JSON object. All three callbacks quit the loop.
    auto road = [&]() -> double {
        QEventLoop loop;
        QElapsedTimer t;
        bool ok = false;
        t.start();
        api->requestWithBXAction(
            action, params, {},
            [&](int, const QString &, const BXData &data) {
                ok = data.json().isObject();
                loop.quit();
            },
            [&](int, const QString &) { loop.quit(); }, [&](const QString &) { loop.quit(); });
        loop.exec();
        const double us = t.nsecsElapsed() / 1000.0;
        return ok ? us : -1;
    };
    // Counts as a success only when the body is exactly as long as the serialised answer.
    auto bare = [&]() -> double {
        QEventLoop loop;
        QElapsedTimer t;
        t.start();
        QNetworkReply *reply = nam.get(QNetworkRequest(bareUrl));
        QByteArray body;
        QObject::connect(reply, &QNetworkReply::finished, [&] {
            body = reply->readAll();
            reply->deleteLater();
            loop.quit();
        });
        loop.exec();
        const double us = t.nsecsElapsed() / 1000.0;
        return body.size() == bytes.size() ? us : -1;
    };
    // The same, plus the JSON parse that the road cannot skip.
    auto bareParsed = [&]() -> double {
        // This is the same GET as in `bare`, with the parse inside the timed span, since the road
        // also parses.
        QEventLoop loop;
        QElapsedTimer t;
        t.start();
        QNetworkReply *reply = nam.get(QNetworkRequest(bareUrl));
        bool ok = false;
        QObject::connect(reply, &QNetworkReply::finished, [&] {
            ok = QJsonDocument::fromJson(reply->readAll()).isObject();
            reply->deleteLater();
            loop.quit();
        });
        loop.exec();
        const double us = t.nsecsElapsed() / 1000.0;
        return ok ? us : -1;
    };

    // This uses HttpClient's shared manager, the same one the URL cache is installed on.
    auto client = [&]() -> double {
        QEventLoop loop;
        QElapsedTimer t;
        t.start();
        int size = 0;
        HttpClient::shared()->get(bareUrl, {}, [&](const HttpResponse &r) {
            size = int(r.body.size());
            loop.quit();
        });
        loop.exec();
        const double us = t.nsecsElapsed() / 1000.0;
        return size == bytes.size() ? us : -1;
    };
    // The body arrives as a QString, whose length in UTF-16 units differs from the byte count
    // because the titles are not ASCII. So only a non-empty body is required here.
    auto wrapper = [&]() -> double {
        QEventLoop loop;
        QElapsedTimer t;
        t.start();
        int size = 0;
        JHttpRequest::defaultJHttpRequest()->asyncGetRequest(
            bareUrl.toString(), [&](const QString &body) { size = int(body.size()); loop.quit(); },
            [&](const QString &) { loop.quit(); });
        loop.exec();
        const double us = t.nsecsElapsed() / 1000.0;
        return size > 0 ? us : -1;
    };

    // Only road and bare are warmed up; client, bareParsed and wrapper first run inside the timed
    // loop.
    for (int i = 0; i < 30; ++i) {
        road();
        bare();
    }
    std::vector<double> roadTimes, bareTimes, clientTimes, wrapperTimes, bareParsedTimes;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so that drift in the machine's load hits both alike.
        const double r = road();
        const double b = bare();
        // The check covers only road and bare; the other three lambdas' results are pushed as they
        // come.
        if (r < 0 || b < 0) {
            std::fprintf(stderr, "request failed in run %d\n", i);
            return 1;
        }
        clientTimes.push_back(client());
        bareParsedTimes.push_back(bareParsed());
        wrapperTimes.push_back(wrapper());
        roadTimes.push_back(r);
        bareTimes.push_back(b);
    }
    // Parsing the same bytes with no network involved, run after all the requests.
    std::vector<double> parseTimes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const QJsonDocument d = QJsonDocument::fromJson(bytes);
        parseTimes.push_back(t.nsecsElapsed() / 1000.0);
    }
    const double mr = median(roadTimes), mb = median(bareTimes);
    std::printf("JSON parse alone:   median %.1f us\n", median(parseTimes));
    std::printf("answer size:        %lld bytes, %d runs\n", (long long)bytes.size(), runs);
    std::printf("request road:       median %.1f us\n", mr);
    std::printf("  HTTP client alone: median %.1f us\n", median(clientTimes));
    std::printf("  HTTP wrapper:      median %.1f us\n", median(wrapperTimes));
    std::printf("bare network GET:   median %.1f us\n", mb);
    std::printf("ratio road / bare GET (no parse):  %.3f\n", mr / mb);
    const double mp = median(bareParsedTimes);
    // The 1.15 goal is only printed; main returns 0 whatever the ratios.
    std::printf("bare GET + parse:   median %.1f us; ratio road / that: %.3f (goal <= 1.15)\n", mp, mr / mp);
    qint64 cached = 0;
    int cachedFiles = 0;
    // Sums every file under the temporary cache home; a total of 0 means the road left nothing on
    // disk despite the answer's max-age.
    for (QDirIterator it(cacheHome.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        cached += it.fileInfo().size();
        ++cachedFiles;
    }
    std::printf("URL cache after the runs: %d files, %lld bytes (goal: 0)\n", cachedFiles, (long long)cached);
    // The server is deleted on its own thread, and the blocking queued call makes main wait until
    // that finishes before the thread is stopped and joined.
    QMetaObject::invokeMethod(serverPtr, [serverPtr] { delete serverPtr; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
