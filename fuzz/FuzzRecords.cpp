/*
 * Lists the meta of each record class and drives one record through every reader: allMetas expands
 * QUIV_RECORD over the class list once, and readEverything recurses into nested records and lists.
 */
#include "fuzz/FuzzRecords.h"

#include "fuzz_record_headers.inc"

namespace FuzzRecords {

const std::vector<const BXMeta *> &allMetas()
{
    static const std::vector<const BXMeta *> metas = {
#define QUIV_RECORD(Class) &Class::staticMeta(),
#include "fuzz_record_classes.inc"
#undef QUIV_RECORD
    };
    return metas;
}

void readEverything(const BXModel &m, int depth)
{
    // Records nested deeper than eight levels are not read, so deeply nested input cannot recurse
    // without bound.
    if (depth > 8)
        return;
    const BXMeta &meta = m.meta();
    for (const BXFieldSpec &f : meta.fields) {
        (void)m.hasField(f.name);
        const BXValue v = m.fieldNumber(f.name);
        (void)v.stringValue();
        (void)v.longLongValue();
        (void)v.intValue();
        (void)v.statusValue();
        (void)v.doubleValue();
        (void)v.boolValue();
        (void)m.fieldFlag(f.name);
        (void)m.fieldDict(f.name);
        if (const BXModelPtr r = m.fieldRecord(f.name))
            readEverything(*r, depth + 1);
        for (const BXModelPtr &r : m.fieldList(f.name))
            if (r)
                readEverything(*r, depth + 1);
    }
    // The whole-record forms run only once, at the top, including an archive round trip through
    // the same meta.
    if (depth == 0) {
        (void)m.toDictionary();
        (void)m.keyValuesjson();
        const QByteArray archive = m.dataFromModel();
        if (const BXModelPtr back = BXModel::loadFromData(meta, archive))
            (void)back->toDictionary();
    }
}

}
