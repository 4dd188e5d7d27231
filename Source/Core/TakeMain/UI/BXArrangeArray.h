#pragma once
#include <QList>
#include <QVariant>
#include <QVariantList>
#include <cmath>
#include <optional>

// Cuts a list into rows of N and merges rows back.
class BXArrangeArray
{
public:
    static BXArrangeArray *defaultArrangeArray();

    // Groups of N items, the last one holding what is left; none or an empty list gives an empty list.
    template<class T> QList<QList<T>> arrangeListDataWithArray(const QList<T> &array, int number) const
    {
        QList<QList<T>> out;
        if (array.isEmpty() || number <= 0)
            return out;
        const int groups = int(std::ceil(float(array.size()) / float(number)));
        for (int k = 0; k < groups; ++k)
            out.append(array.mid(k * number, number));
        return out;
    }
    // Appends the items of every element that is a list, in order, skipping other elements;
    // none for none or an empty list.
    std::optional<QVariantList> aryMergeSubWithArray(const QVariantList &array) const;

private:
    BXArrangeArray() = default;
};
