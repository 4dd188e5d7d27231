#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>

// Usage analytics. The desktop form keeps what it is told in a local log,
// one JSON object a line (<home>/analytics.log, owner-only); nothing leaves the machine.
// Everything before start is dropped.
class AnalyticsClient
{
public:
    static AnalyticsClient &shared();
    // The application key from the settings ("analytics_key"); empty unless configured.
    static QString configuredAppKey();

    void startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId = QString());
    bool isStarted() const { return m_started; }
    int reportPolicy() const { return m_policy; }

    void beginLogPageView(const QString &pageName);
    void endLogPageView(const QString &pageName);
    void event(const QString &eventId);
    void event(const QString &eventId, const QJsonObject &attributes);
    // A timed event: attributes and a whole-number value (milliseconds for the page timer).
    void event(const QString &eventId, const QJsonObject &attributes, qint64 value);

    QString logPath() const;
    // Forget the started state and open pages (tests switch homes).
    static void resetForTests();

private:
    AnalyticsClient() = default;
    void append(QJsonObject line);

    bool m_started = false;
    int m_policy = 0;
    QString m_appKey;
    QString m_channel;
    QHash<QString, qint64> m_openPages; // page name -> begin time (ms)
};
