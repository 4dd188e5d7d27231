#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "Platform/Network/HttpClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Waits until the app's HTTP client has handled every answer it is waiting for (of one path, or
// of any path when empty): a request's handler has run once it is finished. A request that never
// gets an answer (a hanging route) ends the wait at the suite's limit. Returns false then.
inline bool waitForAnswers(const QString &path = QString(), int timeoutMs = QuivTest::kWaitMs)
{
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    auto pending = [&bare] {
        const auto requests = HttpClient::shared()->findChildren<HttpRequest *>(Qt::FindDirectChildrenOnly);
        for (HttpRequest *r : requests)
            if (!r->isFinished() && (bare.isEmpty() || r->url().path() == bare))
                return true;
        return false;
    };
    const bool done = QTest::qWaitFor([&pending] { return !pending(); }, timeoutMs);
    QCoreApplication::processEvents(); // what the handlers posted
    return done;
}

// True once `server` received more than `before` requests of `path` and the app's HTTP client has
// handled every answer of that path: a screen's read is over, whatever its answer said. A screen
// that keeps nothing of a refused read is waited for with this, not with a short wait.
inline bool readAnswered(const TestServer &server, const QString &path, int before = 0)
{
    return server.requestCount(path) > before && waitForAnswers(path, 0);
}

// Lets run out what the app has already set going, before a test checks that something did NOT
// happen: posted events and queued calls, deferred deletes, and every request on its way until its
// answer is handled, over and over until a pass starts nothing new. It does not cover what waits
// behind one of the app's timers: fire that timer first (`fireTimers`). False when a request's
// answer did not come within the limit.
inline bool settleSent(int timeoutMs = QuivTest::kWaitMs)
{
    auto pending = [] {
        const auto requests = HttpClient::shared()->findChildren<HttpRequest *>(Qt::FindDirectChildrenOnly);
        return std::any_of(requests.begin(), requests.end(), [](HttpRequest *r) { return !r->isFinished(); });
    };
    for (int quietPasses = 0; quietPasses < 2;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (!pending()) {
            ++quietPasses;
            continue;
        }
        quietPasses = 0;
        if (!waitForAnswers(QString(), timeoutMs))
            return false;
    }
    return true;
}

// True once `server` received `n` requests of `path` (or more), their answers were handled and what
// those set going ran out. Not while the test holds an answer: that request is on its way too.
inline bool requestsAnswered(const TestServer &server, const QString &path, int n)
{
    return waitUntil([&] { return server.requestCount(path) >= n; }) && settleSent();
}

// Starts at 0 every active timer named `name` under `root` (the app names the timers a test may need
// to deliver, e.g. "_bx_ask_while_unknown"), so what waits behind them happens now. The number fired.
inline int fireTimers(QObject *root, const QString &name)
{
    int fired = 0;
    for (QTimer *t : root->findChildren<QTimer *>(name))
        if (t->isActive()) {
            t->start(0);
            ++fired;
        }
    QCoreApplication::processEvents();
    return fired;
}

// Waits until every task the app queued on its main queue (MainQueue::after, Scheduler) to run within
// `seconds` of app time from now has run: a task of the test's own, queued that far ahead, runs after
// each of them. Before a check that such a task did nothing (a cancelled press, a stopped turn), in
// place of a sleep. False when the test's task did not run within the limit.
inline bool waitScheduled(double seconds = 0, int timeoutMs = QuivTest::kWaitMs)
{
    QObject owner;
    bool ran = false;
    MainQueue::after(seconds, &owner, [&ran] { ran = true; });
    return waitUntil([&ran] { return ran; }, timeoutMs);
}
