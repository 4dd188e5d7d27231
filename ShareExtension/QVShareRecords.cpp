/*
 * Reads the prepare answer's JSON into shared records, leniently: a missing field or one of the
 * wrong kind gives an empty value instead of a failure. text() turns strings and numbers into
 * text, toInt() truncates and clamps, and isId/sameId compare ids by their text form. listOf
 * builds a list from an array's object entries. QVAddPrepare::modelFromDictionary uses it for
 * categories (capped at kMaxCategories), magazines and actions, and reads url_content as one
 * object, which is left empty when the field is not an object.
 */
#include "ShareExtension/QVShareRecords.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace QVShareValue {
namespace {
// Whether d is a whole number that a 64-bit integer holds (converting it is then defined).
bool fitsInteger(double d)
{
    // The upper bound is exclusive because 2^63 itself overflows qint64, while -2^63 fits. For
    // example, 3.0 passes and 3.5 fails.
    return std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d);
}
}

QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (fitsInteger(d))
            return QString::number(qint64(d));
        // A fraction or an out-of-range number keeps 17 significant digits so the double survives
        // a round trip, e.g. 0.1 gives "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    return QString();
}

int toInt(const QJsonValue &v)
{
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        // Surrounding spaces are trimmed first, so " 12.9 " reads as 12; text that does not parse
        // gives 0.
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else if (v.isBool()) {
        return v.toBool() ? 1 : 0;
    }
    if (!std::isfinite(d))
        return 0;
    // Out of range clamps: a huge number is not wrapped into a small one.
    d = std::trunc(d);
    // Example: 3e9 returns INT_MAX, and -2.7 truncates to -2.
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(d);
}

bool isId(const QJsonValue &v)
{
    return v.isDouble() || (v.isString() && !v.toString().isEmpty());
}

bool sameId(const QJsonValue &a, const QJsonValue &b)
{
    // A numeric id and its string form match: 7 and "7" both give "7".
    return isId(a) && isId(b) && text(a) == text(b);
}
}

namespace {
template<class T> QList<std::shared_ptr<T>> listOf(const QJsonValue &v, qsizetype limit = -1)
{
    QList<std::shared_ptr<T>> out;
    const QJsonArray a = v.toArray();
    // Entries that are not objects are skipped and do not count toward limit; a negative limit
    // means no cap.
    for (qsizetype i = 0; i < a.size() && (limit < 0 || out.size() < limit); ++i)
        if (a.at(i).isObject())
            out << T::modelFromDictionary(a.at(i).toObject());
    return out;
}
}

std::shared_ptr<QVURLContent> QVURLContent::modelFromDictionary(const QJsonObject &d)
{
    auto r = std::make_shared<QVURLContent>();
    r->url = QVShareValue::text(d.value(QStringLiteral("url")));
    r->title = QVShareValue::text(d.value(QStringLiteral("title")));
    return r;
}

std::shared_ptr<QVCategory> QVCategory::modelFromDictionary(const QJsonObject &d)
{
    auto r = std::make_shared<QVCategory>();
    r->base_id = d.value(QStringLiteral("id"));
    r->name = QVShareValue::text(d.value(QStringLiteral("name")));
    return r;
}

std::shared_ptr<QVMagazine> QVMagazine::modelFromDictionary(const QJsonObject &d)
{
    auto r = std::make_shared<QVMagazine>();
    r->base_id = d.value(QStringLiteral("id"));
    r->m_title = QVShareValue::text(d.value(QStringLiteral("title")));
    return r;
}

std::shared_ptr<QVAction> QVAction::modelFromDictionary(const QJsonObject &d)
{
    auto r = std::make_shared<QVAction>();
    r->method = QVShareValue::text(d.value(QStringLiteral("method")));
    r->params = QVShareValue::text(d.value(QStringLiteral("params")));
    r->rel = QVShareValue::text(d.value(QStringLiteral("rel")));
    r->href = QVShareValue::text(d.value(QStringLiteral("href")));
    return r;
}

std::shared_ptr<QVAddPrepare> QVAddPrepare::modelFromDictionary(const QJsonObject &d)
{
    auto r = std::make_shared<QVAddPrepare>();
    const QJsonValue content = d.value(QStringLiteral("url_content"));
    r->url_content = QVURLContent::modelFromDictionary(content.toObject());
    r->category_list = listOf<QVCategory>(d.value(QStringLiteral("category_list")), kMaxCategories);
    r->magazine_list = listOf<QVMagazine>(d.value(QStringLiteral("magazine_list")));
    r->actions = listOf<QVAction>(d.value(QStringLiteral("actions")));
    return r;
}
