/*
 * Keeps one shared arranger, made on first use, that flattens a list of lists into one list.
 */
#include "Source/Core/TakeMain/UI/BXArrangeArray.h"

BXArrangeArray *BXArrangeArray::defaultArrangeArray()
{
    static BXArrangeArray *instance = new BXArrangeArray();
    return instance;
}

std::optional<QVariantList> BXArrangeArray::aryMergeSubWithArray(const QVariantList &array) const
{
    // Empty input gives no value, while a non-empty list with no sub-lists gives an empty list.
    if (array.isEmpty())
        return std::nullopt;
    QVariantList out;
    for (const QVariant &v : array)
        if (v.typeId() == QMetaType::QVariantList)
            out.append(v.toList());
    return out;
}
