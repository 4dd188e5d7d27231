// The record mapper over every record class: JSON in, every field read; and the keyed archive
// read from the same bytes.
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSupport.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonValue value = doc.isObject() ? QJsonValue(doc.object())
                             : doc.isArray() ? QJsonValue(doc.array())
                                             : QJsonValue();
    for (const BXMeta *meta : FuzzRecords::allMetas()) {
        if (const BXModelPtr m = BXModel::fill(*meta, value))
            FuzzRecords::readEverything(*m, 0);
        if (const BXModelPtr m = BXModel::loadFromData(*meta, bytes))
            FuzzRecords::readEverything(*m, 1);
    }
    return 0;
}
