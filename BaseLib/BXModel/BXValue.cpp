#include "BaseLib/BXModel/BXValue.h"

#include <cmath>

QString BXValue::stringValue() const
{
    switch (m_v.type()) {
    case QJsonValue::String:
        return m_v.toString();
    case QJsonValue::Double: {
        const double d = m_v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return m_v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString();
    }
}

qint64 BXValue::longLongValue() const
{
    switch (m_v.type()) {
    case QJsonValue::Double: {
        const double d = m_v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return 0;
        return qint64(d);
    }
    case QJsonValue::String: {
        const QString s = m_v.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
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
        return s == QLatin1String("true") || s == QLatin1String("yes") || doubleValue() != 0.0;
    }
    default:
        return doubleValue() != 0.0;
    }
}
