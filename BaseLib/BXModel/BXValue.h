#pragma once
#include <QJsonValue>
#include <QString>

// A JSON value read leniently: a field keeps whatever kind the server sent,
// and these readers never fail on a kind they did not expect.
class BXValue
{
public:
    BXValue() = default;
    BXValue(const QJsonValue &v) : m_v(v) {}

    bool isNull() const { return m_v.isNull() || m_v.isUndefined(); }
    QString stringValue() const;
    qint64 longLongValue() const;
    int intValue() const { return int(longLongValue()); }
    double doubleValue() const;
    bool boolValue() const;
    const QJsonValue &json() const { return m_v; }
    operator QJsonValue() const { return m_v; }
    bool operator==(const BXValue &o) const { return m_v == o.m_v; }

private:
    QJsonValue m_v;
};
