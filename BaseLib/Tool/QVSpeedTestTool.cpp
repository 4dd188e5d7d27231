/*
 * A process-wide pair of stopwatches guarded by one mutex: each begin call stamps the current
 * time, and the matching end call measures from that stamp. endRecord turns the difference into
 * seconds text. analyticsEndRecordWithEvent logs the elapsed milliseconds with the user name
 * masked and sends them as an analytics event. Tests swap the clock and the user-name source
 * through setters and zero the stamps with resetForTests.
 */
#include "BaseLib/Tool/QVSpeedTestTool.h"

#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Services/AnalyticsClient.h"

#include <QDateTime>
#include <QJsonObject>
#include <cmath>

QVSpeedTestTool *QVSpeedTestTool::sharedSpeedTestTool()
{
    // A function-local static: built once on first use, and its construction is thread-safe in
    // C++11.
    static QVSpeedTestTool tool;
    return &tool;
}

double QVSpeedTestTool::now() const
{
    // An empty std::function is false, so clearing the clock falls back to wall-clock
    // milliseconds.
    return m_clock ? m_clock() : double(QDateTime::currentMSecsSinceEpoch());
}

void QVSpeedTestTool::beginRecord()
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    t->m_beforTime = t->now();
}

QString QVSpeedTestTool::endRecord()
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    // Zero means no begin since start or resetForTests. The stamp is not cleared afterwards, so a
    // second end measures from the same begin: begin at 1000 ms, end at 3500 gives "2.500000".
    if (t->m_beforTime == 0)
        return QString();
    return QString::asprintf("%f", (t->now() - t->m_beforTime) / 1000.0);
}

void QVSpeedTestTool::analyticsBeginRecord()
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    t->m_analyticsBeforTime = t->now();
}

void QVSpeedTestTool::analyticsEndRecordWithEvent(const QString &eventId, const QString &pageName)
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    // Without a begin, no event is sent and nothing is logged.
    if (t->m_analyticsBeforTime == 0)
        return;
    const double elapsed = t->now() - t->m_analyticsBeforTime;
    QString userName;
    // A source set through setUserNameSource wins; otherwise the name comes from the stored
    // account, if there is one.
    if (t->m_userName) {
        userName = t->m_userName();
    } else if (const ATAccountPtr account = BXCDataHelper::sharedInstance()->account()) {
        userName = account->username();
    }

    // Attributes stop at the first absent value: no page, no attributes.
    QJsonObject attributes;
    if (!pageName.isEmpty()) {
        attributes.insert(QStringLiteral("pageName"), pageName);
        if (!userName.isEmpty())
            attributes.insert(QStringLiteral("userName"), userName);
    }
    // User names are often mobile numbers; the debug log only learns whether there is one.
    BXLog(QStringLiteral("pageName:%1 userName:%2 time:%3ms")
              .arg(pageName, userName.isEmpty() ? QString() : QStringLiteral("***"))
              .arg(elapsed, 0, 'f', 0));
    // The value is whole milliseconds, truncated: 1234.9 ms is sent as 1234.
    AnalyticsClient::shared().event(eventId, attributes, qint64(std::trunc(elapsed)));
}

void QVSpeedTestTool::setUserNameSource(std::function<QString()> source)
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    t->m_userName = std::move(source);
}

void QVSpeedTestTool::setClock(std::function<double()> nowMs)
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    t->m_clock = std::move(nowMs);
}

void QVSpeedTestTool::resetForTests()
{
    QVSpeedTestTool *t = sharedSpeedTestTool();
    QMutexLocker lock(&t->m_lock);
    // The clock and the user-name source are left as set.
    t->m_beforTime = 0;
    t->m_analyticsBeforTime = 0;
}
