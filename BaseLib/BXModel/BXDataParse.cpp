/*
 * Builds the parse hooks that a typed request runs on an answer. Each hook is a lambda that takes
 * the answer pointer and returns a BXData. `dataOf` is the first step of every hook: it turns a
 * null answer into an undefined value, so a missing answer is treated like data of the wrong
 * shape.
 */
#include "BaseLib/BXModel/BXDataParse.h"

#include <QJsonArray>

namespace {
QJsonValue dataOf(const BXResPtr &res)
{
    return res ? res->data() : QJsonValue(QJsonValue::Undefined);
}
}

namespace BXDataParse {

BXParseHook record(const BXMeta &meta)
{
    // Only the address of `meta` is captured, so `meta` must outlive every hook made from it. Each
    // call fills a fresh record.
    const BXMeta *m = &meta;
    return [m](const BXResPtr &res) { return BXData(BXModel::fill(*m, dataOf(res))); };
}

BXParseHook recordFromMember(const BXMeta &meta, const QString &key)
{
    const BXMeta *m = &meta;
    return [m, key](const BXResPtr &res) {
        const QJsonValue data = dataOf(res);
        if (!data.isObject())
            return BXData();
        return BXData(BXModel::fill(*m, data.toObject().value(key)));
    };
}

BXParseHook firstImage()
{
    return [](const BXResPtr &res) {
        const QJsonValue data = dataOf(res);
        if (!data.isObject())
            return BXData();
        const QJsonValue imgs = data.toObject().value(QStringLiteral("imgs"));
        if (!imgs.isArray() || imgs.toArray().isEmpty())
            return BXData();
        return BXData(imgs.toArray().first());
    };
}

BXParseHook raw()
{
    return [](const BXResPtr &res) { return BXData(dataOf(res)); };
}

BXParseHook nothing()
{
    return [](const BXResPtr &) { return BXData(); };
}

}
