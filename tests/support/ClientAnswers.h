#pragma once

#include "Platform/Foundation/OutboxKeeper.h"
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
// happen: what the store's keeper was asked to do, posted events and queued calls, deferred deletes,
// and every request on its way until its answer is handled, over and over until a pass starts
// nothing new. It does not cover what waits behind one of the app's timers or its clock: fire that
// first (`fireTimers`, `fireScheduled`). False when a request's answer did not come within the limit.
inline bool settleSent(int timeoutMs = QuivTest::kWaitMs)
{
    auto pending = [] {
        const auto requests = HttpClient::shared()->findChildren<HttpRequest *>(Qt::FindDirectChildrenOnly);
        return std::any_of(requests.begin(), requests.end(), [](HttpRequest *r) { return !r->isFinished(); });
    };
    for (int quietPasses = 0; quietPasses < 2;) {
        // A write is kept on the store's own thread before it goes: what was asked of it is done
        // first, and what its answers set going runs below.
        OutboxKeeper::finishAll();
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

// Moves the app's own clock (the Scheduler: MainQueue::after, and the timers built on it: a timed
// close, a message's hide, a pause before a prepare) on by `appSeconds` at once, before a test checks
// that something did NOT happen where what could make it happen waits behind such a delay: what the
// app has set going runs out first, then every task due within that time runs, in its order, with
// those it schedules within it (a task of the test's own, due last, marks the end), then what they
// set going. The clock then goes on at its scale. False when the end was not reached or a request's
// answer did not come. `runScheduled` is the middle step alone (no request waited for), for a test
// that holds an answer meanwhile.
inline bool runScheduled(double appSeconds, int timeoutMs = QuivTest::kWaitMs)
{
    Scheduler &clock = Scheduler::instance();
    const double scale = clock.timeScale();
    clock.setTimeScale(0);
    QObject end;
    bool reached = false;
    clock.after(appSeconds, &end, [&reached] { reached = true; });
    const bool ran = waitUntil([&reached] { return reached; }, timeoutMs);
    clock.setTimeScale(scale);
    return ran;
}

inline bool fireScheduled(double appSeconds, int timeoutMs = QuivTest::kWaitMs)
{
    return settleSent(timeoutMs) && runScheduled(appSeconds, timeoutMs) && settleSent(timeoutMs);
}

// True once `server` received `n` requests of `path` (or more), their answers were handled and what
// those set going ran out. Not while the test holds an answer: that request is on its way too.
inline bool requestsAnswered(const TestServer &server, const QString &path, int n)
{
    return waitUntil([&] { return server.requestCount(path) >= n; }) && settleSent();
}

