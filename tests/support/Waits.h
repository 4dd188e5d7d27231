#pragma once
// How long a test waits: one rule for the whole suite, in this header, which every test gets before
// its own first line (quiv_add_test in tests/CMakeLists.txt includes it with the compiler's -include).
//
// - A wait for something that will happen waits up to kWaitMs, as long as a busy shared machine may
//   need; a passing test never waits it out. QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE (and the
//   QTRY_COMPARE_<op> forms) wait this long here, and so do waitUntil, TestServer::waitForRequests,
//   waitForAnswers and ApiOutcome::wait when given no limit. Write no number of your own.
// - A short wait only where a test asserts that something does NOT happen; and then the test orders
//   the events rather than timing them: it waits for something that must come after (a later request,
//   an answer the test held and released) and only then checks that the other thing stayed away.
// - A test never races one of the app's own timers (a delay, a pause before asking again, a
//   deadline): it fires the timer (starts it at 0) or holds the answer it waits for.
// A wait that runs out fails at its limit (Qt's own forms wait twice as long again to say how late
// the condition came; a wait this long says enough by running out).
#include <QTest>

#ifndef QUIV_TEST_WAIT_MS
#define QUIV_TEST_WAIT_MS 90000
#endif

namespace QuivTest {
// The suite's limit for a wait for something that will happen.
inline constexpr int kWaitMs = QUIV_TEST_WAIT_MS;

// Spins the event loop until `done` holds (true) or the suite's limit passed (false).
template<class Done>
bool waitUntil(Done done, int limitMs = kWaitMs)
{
    return QTest::qWaitFor(std::move(done), limitMs);
}
} // namespace QuivTest

using QuivTest::waitUntil;

#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, QuivTest::kWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, QuivTest::kWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, QuivTest::kWaitMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, QuivTest::kWaitMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, QuivTest::kWaitMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, QuivTest::kWaitMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, QuivTest::kWaitMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, QuivTest::kWaitMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, QuivTest::kWaitMs)
