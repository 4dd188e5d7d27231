#include "ShareExtension/QVShareRecords.h"

#include <QJsonArray>

namespace QVShareValue {
QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

bool isId(const QJsonValue &v)
{
    return v.isDouble() || (v.isString() && !v.toString().isEmpty());
}

bool sameId(const QJsonValue &a, const QJsonValue &b)
{
    return isId(a) && isId(b) && text(a) == text(b);
}
}

namespace {
template<class T> QList<std::shared_ptr<T>> listOf(const QJsonValue &v)
{
    QList<std::shared_ptr<T>> out;
    for (const QJsonValue &e : v.toArray())
        if (e.isObject())
            out << T::modelFromDictionary(e.toObject());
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
    r->category_list = listOf<QVCategory>(d.value(QStringLiteral("category_list")));
    r->magazine_list = listOf<QVMagazine>(d.value(QStringLiteral("magazine_list")));
    r->actions = listOf<QVAction>(d.value(QStringLiteral("actions")));
    return r;
}
