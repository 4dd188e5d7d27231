/*
 * Configures the pull-to-refresh table so that it never shows its pull header or footer. It adds
 * no extra content height and ignores the end of a drag. Hiding the header and footer happens at
 * construction and again after each content layout.
 */
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"

BXMagazineTableView::BXMagazineTableView(const QRectF &frame, PullingRefreshTableViewDelegate *delegate, QWidget *parent)
    : UIPullingTableView(frame, delegate, parent)
{
    setSeparatorStyle(SeparatorStyle::None);
    didLayoutContent();
}

// Calls UITableView's handling directly, passing over UIPullingTableView's own version.
void BXMagazineTableView::contentOffsetChanged()
{
    UITableView::contentOffsetChanged();
}

void BXMagazineTableView::didLayoutContent()
{
    // Hides every descendant named pullingHeader or pullingFooter, including ones created after
    // earlier layouts.
    for (const char *name : {"pullingHeader", "pullingFooter"})
        for (QWidget *w : findChildren<QWidget *>(QString::fromLatin1(name)))
            w->hide();
}
