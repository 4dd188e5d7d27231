#pragma once
#include "Source/Shared/QVReleaseCategoryItem.h"

// The category item of the application's publish form: white when not selected.
class QVReleaseArticleViewItem : public QVReleaseCategoryItem
{
    Q_OBJECT
public:
    using QVReleaseCategoryItem::QVReleaseCategoryItem;

protected:
    QColor unselectedBackground() const override { return Qt::white; }
};
