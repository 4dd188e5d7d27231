/*
 * Records analytics calls as compact JSON lines appended to a log under the app home. The single
 * instance from shared() holds the started state that startWithAppkey sets; the page and event
 * methods return early until then, so calls before start leave no trace. Page views pair begin and
 * end through m_openPages, keyed by page name, which gives the end line a duration. Every line
 * goes through append, which masks mobile-looking text and numbers, adds the time, and makes a new
 * file owner-only.
 */
#include "Platform/Services/AnalyticsClient.h"

#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

AnalyticsClient &AnalyticsClient::shared()
{
    // A function-local static is built on the first call and lives for the whole process; the
    // constructor is private, so this is the only instance.
    static AnalyticsClient client;
    return client;
}

QString AnalyticsClient::configuredAppKey()
{
    return AppConfig::string(QStringLiteral("analytics_key"), QString());
}

void AnalyticsClient::startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId)
{
    m_appKey = appKey;
    m_policy = reportPolicy;
    m_channel = channelId;
    // A second call replaces the key, policy and channel but keeps pages already open; each call
    // writes its own start line.
    m_started = true;
    // The key itself stays out of the log.
    append({{QStringLiteral("type"), QStringLiteral("start")},
            {QStringLiteral("policy"), reportPolicy},
            {QStringLiteral("channel"), channelId},
            {QStringLiteral("keyed"), !appKey.isEmpty()}});
}

void AnalyticsClient::beginLogPageView(const QString &pageName)
{
    if (!m_started)
        return;
    // Insert replaces an earlier begin for the same page, so timing runs from the latest begin:
    // begin at 1000 ms, again at 1500, end at 2000 gives duration_ms 500.
    m_openPages.insert(pageName, QDateTime::currentMSecsSinceEpoch());
    append({{QStringLiteral("type"), QStringLiteral("page_begin")}, {QStringLiteral("page"), pageName}});
}

void AnalyticsClient::endLogPageView(const QString &pageName)
{
    if (!m_started)
        return;
    QJsonObject line{{QStringLiteral("type"), QStringLiteral("page_end")}, {QStringLiteral("page"), pageName}};
    const auto it = m_openPages.constFind(pageName);
    // An end with no matching begin still writes a line, only without duration_ms; a matched begin
    // is erased, so a second end for it has no duration.
    if (it != m_openPages.constEnd()) {
        line.insert(QStringLiteral("duration_ms"), QDateTime::currentMSecsSinceEpoch() - *it);
        m_openPages.erase(it);
    }
    append(line);
}

void AnalyticsClient::event(const QString &eventId)
{
    if (!m_started)
        return;
    append({{QStringLiteral("type"), QStringLiteral("event")}, {QStringLiteral("id"), eventId}});
}

void AnalyticsClient::event(const QString &eventId, const QJsonObject &attributes)
{
    if (!m_started)
        return;
    append({{QStringLiteral("type"), QStringLiteral("event")},
            {QStringLiteral("id"), eventId},
            {QStringLiteral("attributes"), attributes}});
}

void AnalyticsClient::event(const QString &eventId, const QJsonObject &attributes, qint64 value)
{
    if (!m_started)
        return;
    append({{QStringLiteral("type"), QStringLiteral("event")},
            {QStringLiteral("id"), eventId},
            {QStringLiteral("attributes"), attributes},
            {QStringLiteral("value"), value}});
}

QString AnalyticsClient::logPath() const
{
    return AppPaths::home() + QStringLiteral("/analytics.log");
}

namespace {
// Every text of a line, keys included, with mobile numbers masked ("username" may well be one).
QJsonValue redacted(const QJsonValue &v)
{
    if (v.isString())
        return DebugLog::redact(v.toString());
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(redacted(e));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(DebugLog::redact(it.key()), redacted(it.value()));
        return out;
    }
    if (v.isDouble()) {
        // A mobile number sent as a number.
        const double d = v.toDouble();
        // A whole number in this range, such as 13800138000, becomes "<mobile>"; 12999999999 or
        // 13800138000.5 stay numbers.
        if (d >= 13000000000.0 && d < 20000000000.0 && d == qint64(d))
            return QStringLiteral("<mobile>");
    }
    return v;
}
}

void AnalyticsClient::append(QJsonObject line)
{
    // Masking runs before the time is added, so the timestamp never goes through the number check.
    line = redacted(line).toObject();
    line.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    QFile f(logPath());
    // Checked before open because opening in Append mode creates the file, after which a new file
    // could not be told from an old one.
    const bool existed = f.exists();
    // If the file cannot be opened the line is dropped; nothing is buffered or retried.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Attributes may name the signed-in user: owner-only like the other private files.
    if (!existed)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Compact JSON holds no newline, so the added one keeps exactly one object per line.
    f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void AnalyticsClient::resetForTests()
{
    // The path is not stored, so after a reset the next line goes to whatever AppPaths::home()
    // gives then.
    AnalyticsClient &c = shared();
    c.m_started = false;
    c.m_policy = 0;
    c.m_appKey.clear();
    c.m_channel.clear();
    c.m_openPages.clear();
}
