#pragma once
#include <QMutex>
#include <QString>
#include <functional>

// Two stopwatches: a plain one for the reading time the article screen reports,
// and one that times loading and reading as analytics events.
class QVSpeedTestTool
{
public:
    static QVSpeedTestTool *sharedSpeedTestTool();

    static void beginRecord();
    // Elapsed seconds since the last begin as "%f"; a null text before any begin.
    static QString endRecord();
    static void analyticsBeginRecord();
    // Sends a timed event (value: elapsed milliseconds) with the page and the signed-in user's name.
    static void analyticsEndRecordWithEvent(const QString &eventId, const QString &pageName);

    double beforTime() const { return m_beforTime; }
    double analyticsBeforTime() const { return m_analyticsBeforTime; }

    // Replaces the account row as the source of the user's name; an empty function restores it.
    static void setUserNameSource(std::function<QString()> source);
    // Milliseconds since 1970; tests replace it. An empty function restores the wall clock.
    static void setClock(std::function<double()> nowMs);
    static void resetForTests();

    QVSpeedTestTool(const QVSpeedTestTool &) = delete;
    QVSpeedTestTool &operator=(const QVSpeedTestTool &) = delete;

private:
    QVSpeedTestTool() = default;
    double now() const;

    mutable QMutex m_lock;
    double m_beforTime = 0;
    double m_analyticsBeforTime = 0;
    std::function<QString()> m_userName;
    std::function<double()> m_clock;
};
