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
    // 0 when the number does not fit an int (never its low 32 bits).
    int intValue() const;
    // A status code: the number when it is an exact integer that fits an int, or the text of one
    // ("1"); anything else (1.5, 2^32+1, true, " 1") is 0, which no status treats as success.
    int statusValue() const;
    double doubleValue() const;
    bool boolValue() const;
    const QJsonValue &json() const { return m_v; }
    operator QJsonValue() const { return m_v; }
    bool operator==(const BXValue &o) const { return m_v == o.m_v; }

private:
    QJsonValue m_v;
};
