#pragma once

#include "Platform/Network/HttpClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QTest>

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
