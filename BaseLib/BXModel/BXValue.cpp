/*
 * Converts one JSON value into a string, integer, double, boolean or status code, accepting
 * numbers, numeric text and booleans alike. Integers are recovered exactly when the JSON number
 * holds one, so long ids survive the trip through double. Anything unreadable gives an empty
 * string or zero instead of an error.
 */
#include "BaseLib/BXModel/BXValue.h"

#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <limits>

namespace {
// The integer a JSON number holds exactly (ids up to 19 digits included), if it holds one.
bool exactInteger(const QJsonValue &v, qint64 *out)
{
    // toInteger() gives the stored integer as it came, or a whole double that fits.
    constexpr qint64 lo = std::numeric_limits<qint64>::min();
    // A value that is not a whole number makes toInteger() return the default, lo; asking again
    // with default 0 tells that apart from a value that really is the minimum.
    const qint64 n = v.toInteger(lo);
    // For 1.5 the first call gives lo and the second gives 0, which differs from lo, so the value
    // is not an integer.
    if (n == lo && v.toInteger(0) != lo)
        return false;
    *out = n;
    return true;
}
}

QString BXValue::stringValue() const
{
    switch (m_v.type()) {
    case QJsonValue::String:
        return m_v.toString();
    case QJsonValue::Double: {
        qint64 n = 0;
        if (exactInteger(m_v, &n))
            return QString::number(n);
        // Non-integers print with up to 15 significant digits: 1.5 gives "1.5".
        return QString::number(m_v.toDouble(), 'g', 15);
    }
    case QJsonValue::Bool:
        return m_v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Null, undefined, arrays and objects read as empty text.
        return QString();
    }
}

qint64 BXValue::longLongValue() const
{
    switch (m_v.type()) {
    case QJsonValue::Double: {
        qint64 n = 0;
        if (exactInteger(m_v, &n))
            return n;
        const double d = m_v.toDouble();
        // The 9e18 bound keeps the cast below the qint64 limit of about 9.22e18; NaN, infinity and
        // larger magnitudes give 0.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return 0;
        // The cast truncates toward zero: -2.7 gives -2.
        return qint64(d);
    }
    case QJsonValue::String: {
        const QString s = m_v.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        // Text that is not an integer is tried as a decimal: "3.7" gives 3, and "abc" gives 0.
        const double d = s.toDouble(&ok);
        return ok && std::isfinite(d) && std::fabs(d) < 9.0e18 ? qint64(d) : 0;
    }
    case QJsonValue::Bool:
        return m_v.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

double BXValue::doubleValue() const
{
    switch (m_v.type()) {
    case QJsonValue::Double:
        return m_v.toDouble();
    case QJsonValue::String:
        return m_v.toString().trimmed().toDouble();
    case QJsonValue::Bool:
        return m_v.toBool() ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool BXValue::boolValue() const
{
    switch (m_v.type()) {
    case QJsonValue::Bool:
        return m_v.toBool();
    case QJsonValue::String: {
        const QString s = m_v.toString().trimmed().toLower();
        // "TRUE" and " yes " count as true after lowering and trimming; "false" falls through to
        // doubleValue(), which is 0.
        return s == QLatin1String("true") || s == QLatin1String("yes") || doubleValue() != 0.0;
    }
    default:
        // Null, arrays and objects give 0.0 and so false.
        return doubleValue() != 0.0;
    }
}

int BXValue::intValue() const
{
    const qint64 n = longLongValue();
    // 4294967297 (2^32+1) gives 0 here rather than its low 32 bits, 1.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return 0;
    return int(n);
}

int BXValue::statusValue() const
{
    qint64 n = 0;
    if (m_v.isDouble()) {
        if (!exactInteger(m_v, &n))
            return 0;
    } else if (m_v.isString()) {
        // The pattern allows no spaces, plus sign or decimals; up to 10 digits can still exceed
        // int, which the range check below catches.
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,10}$"));
        const QString s = m_v.toString();
        if (!digits.match(s).hasMatch())
            return 0;
        n = s.toLongLong();
    } else {
        return 0;
    }
    // "9999999999" passes the pattern but is larger than int allows, so it gives 0.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return 0;
    return int(n);
}
