#pragma once
#include "Source/Core/EditMagazine/UI/BXArticleMenuCell.h"

// The row of one of a user's own articles: recommendation, source magazine,
// title, the magazine it was collected into and its view count. A left swipe
// slides in the menu: star, collect, share, edit and delete on the owner's list
// (list type 0), collect and share on a user's article list (list type 1).
// The screen that binds the row hands it its menu host and list type; the row
// only reports taps.
class BXMyWenZhangTableViewCell : public BXArticleMenuCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMyWenZhangTableViewCell)
public:
    BXMyWenZhangTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    static double heightWithModel(const BXModelPtr &model);

    void setModel_source(const BXModelPtr &model) override { bindRecord(model); }

    // The binding screen's open-menu host and its list type (0 own list, 1 a user's list).
    void setMenuHost(BXSwipeMenuHost *host, int articleListType);
    int articleListType() const { return m_listType; }

protected:
    double rowHeight() const override { return heightWithModel(m_article); }
    void fillFooter(const BXArticleModelPtr &a) override;

private:
    int m_listType = 0;
};
