#pragma once
#include "Source/Core/EditMagazine/UI/BXArticleMenuCell.h"

// The row of one article of a magazine (detail screen, category list), or the
// expand / collapse row of a category (a record without id). A left swipe slides
// the menu in: star, collect, share, edit and delete for the magazine's owner,
// collect and share for a visitor. The screen that binds the rows hands each row
// its menu host and menu kind; the row only reports taps.
class BXMagazineInfoArticleCell : public BXArticleMenuCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMagazineInfoArticleCell)
public:
    BXMagazineInfoArticleCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    static double heightWithModel(const BXModelPtr &model);

    void setModel_source(const BXModelPtr &model) override { bindRecord(model); }

    // The screen's open-menu host and whether the row shows the visitor's menu.
    void setMenuHost(BXSwipeMenuHost *host, bool visitorMenu);
    bool isVisitorMenu() const { return m_visitor; }

    void setOnClickLoadingMoreListCallBack(std::function<void(const BXArticleModelPtr &, const IndexPath &)> cb)
    {
        m_onMore = std::move(cb);
    }

    void handleTapToMore();

    UIView *Moreview_() const { return m_more; }

protected:
    double rowHeight() const override { return heightWithModel(m_article); }
    bool isArticleRow() const override { return m_article && !m_article->base_id().isNull(); }
    void layoutOtherRow(double W) override;
    void fillFooter(const BXArticleModelPtr &a) override;

private:
    void setlabelrgb();

    bool m_visitor = false;
    UIView *m_more = nullptr;
    UILabel *m_moreLabel = nullptr;
    UIView *m_moreLine = nullptr;
    std::function<void(const BXArticleModelPtr &, const IndexPath &)> m_onMore;
};
