#pragma once
// The rows a list of the kit holds, by the ids of their records, and the row that shows one.
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QCoreApplication>

namespace ListRows {
inline QList<qint64> idsIn(UITableView *table)
{
    QList<qint64> out;
    if (!table)
        return out;
    for (const BXModelAryPtr &ary : PullingTable(table).p_dataAry())
        for (const BXModelPtr &r : ary ? ary->rows : BXModelList())
            out << r->fieldNumber("base_id").longLongValue();
    return out;
}

// The row of the list that shows record `id`, scrolled into view.
template<class Cell> Cell *rowOf(UITableView *table, qint64 id)
{
    PullingTable kit(table);
    for (int s = 0; s < table->numberOfSections(); ++s) {
        const BXModelAryPtr a = kit.getDataAryInSection(s);
        for (int r = 0; a && r < a->count(); ++r) {
            if (a->at(r)->fieldNumber("base_id").longLongValue() != id)
                continue;
            table->scrollToRowAtIndexPath({s, r}, UITableView::ScrollPosition::Middle, false);
            table->layoutIfNeeded();
            QCoreApplication::processEvents();
            return qobject_cast<Cell *>(table->cellForRowAtIndexPath({s, r}));
        }
    }
    return nullptr;
}
}
