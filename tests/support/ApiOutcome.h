#pragma once
// Header-only: records which of the API client's three callbacks ran, how often, and with what.
// Tests that use it link QuivBase themselves.
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <memory>

struct ApiOutcome {
    enum Kind { None, Success, SysFailure, HttpFailure };

    struct State {
        int calls = 0;
        Kind kind = None;
        int status = 0; // api_status on success, sys_status on server failure
        QString info;   // info, or the transport failure's text
        BXData data;
        bool offMainThread = false;
        void note()
        {
            ++calls;
            offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        }
    };
    std::shared_ptr<State> s = std::make_shared<State>();

    BXSuccessBlock success() const
    {
        return [st = s](int apiStatus, const QString &info, const BXData &data) {
            st->note();
            st->kind = Success;
            st->status = apiStatus;
            st->info = info;
            st->data = data;
        };
    }
    BXSysFailureBlock sysFailure() const
    {
        return [st = s](int sysStatus, const QString &info) {
            st->note();
            st->kind = SysFailure;
            st->status = sysStatus;
            st->info = info;
        };
    }
    BXHttpFailureBlock httpFailure() const
    {
        return [st = s](const QString &text) {
            st->note();
            st->kind = HttpFailure;
            st->info = text;
        };
    }

    int calls() const { return s->calls; }
    Kind kind() const { return s->kind; }
    int status() const { return s->status; }
    QString info() const { return s->info; }
    BXData data() const { return s->data; }
    // True when any callback ran off the main thread.
    bool offMainThread() const { return s->offMainThread; }

    // Waits for the first callback (up to the suite's limit), then runs what that turn posted, so that
    // a second callback handed over with it would show. It waits for no request: a test may hold some.
    bool wait(int timeoutMs = QuivTest::kWaitMs) const
    {
        const bool got = QTest::qWaitFor([st = s] { return st->calls > 0; }, timeoutMs);
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return got;
    }
};
