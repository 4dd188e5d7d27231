#pragma once
#include "Source/Shared/QVReleaseCategoryItem.h"

// The share extension's category item: its sheet shows through when it is not selected.
class QVReleaseShareViewItem : public QVReleaseCategoryItem
{
    Q_OBJECT
public:
    using QVReleaseCategoryItem::QVReleaseCategoryItem;

protected:
    QColor unselectedBackground() const override { return Qt::transparent; }
};
