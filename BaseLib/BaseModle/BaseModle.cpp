#include "BaseLib/BaseModle/BaseModle.h"

#include "BaseLib/BXModel/BXValue.h"

#include <QJsonDocument>

BX_DEFINE_MODEL(SSObjectBase, BXModel)
BX_DEFINE_MODEL(BaseModle, SSObjectBase)

void BaseModle::setAttributes(const QJsonObject &dictionary)
{
    const BXMeta &m = meta();
    for (size_t i = 0; i < m.fields.size(); ++i) {
        const auto it = dictionary.constFind(m.jsonKeys[i]);
        if (it == dictionary.constEnd())
            continue;
        QJsonValue v = it.value();
        // An id arrives as text or number; it is kept as text.
        if (m.fields[i].name == QLatin1String("base_id")) {
            if (v.isDouble())
                v = BXValue(v).stringValue(); // exact up to 19 digits
            else if (!v.isString())
                continue;
        }
        setFieldValue(m.fields[i].name, v);
    }
}

QJsonObject BaseModle::getObjDictionary() const
{
    QJsonObject out;
    for (const BXFieldSpec &f : meta().fields) {
        if (!hasField(f.name))
            continue;
        const QJsonValue v = fieldValue(f.name);
        // Lists are kept only when something is in them.
        if (v.isArray() && v.toArray().isEmpty())
            continue;
        out.insert(f.name, v);
    }
    return out;
}

QString BaseModle::getObjJsonStr() const
{
    return QString::fromUtf8(QJsonDocument(getObjDictionary()).toJson(QJsonDocument::Compact));
}
