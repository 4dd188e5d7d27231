#pragma once
#include "Platform/UI/UITableView.h"

// The pull-to-refresh table of the magazine screens with both pulls switched
// off: it never refreshes or loads more by itself, but keeps its end-of-list state.
class BXMagazineTableView : public UIPullingTableView
{
    Q_OBJECT
public:
    BXMagazineTableView(const QRectF &frame, PullingRefreshTableViewDelegate *delegate, QWidget *parent = nullptr);

protected:
    void contentOffsetChanged() override;
    void didEndDragging() override {}
    double extraContentHeight() const override { return 0; }
    void didLayoutContent() override;
};
