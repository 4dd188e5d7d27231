#pragma once
#include "Source/Core/EditMagazine/UI/BXArticleMenuCell.h"

// The row of one of the signed-in user's magazines: cover, title, description
// and counts. A left swipe uncovers share, edit and delete. The screen that
// binds the row hands it its menu host; the row only reports taps.
class BXMyHuiYeTableViewCell : public BXSwipeRowCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMyHuiYeTableViewCell)
public:
    using MagazineCallback = std::function<void(const BXMagazineModelPtr &)>;

    BXMyHuiYeTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    // 78 points at the 320-point design width, scaled.
    static double heightWithModel(const BXModelPtr &model);

    void setModel_source(const BXModelPtr &model) override;
    BXMagazineModelPtr bxMagazineModel() const { return m_magazine; }
    void setMenuHost(BXSwipeMenuHost *host);

    void setOnClickHuiyeListCallBack(MagazineCallback cb) { m_onOpen = std::move(cb); }
    void setOnClickHuiyeShareCallBack(MagazineCallback cb) { m_onShare = std::move(cb); }
    void setOnClickHuiyeEditCallBack(MagazineCallback cb) { m_onEdit = std::move(cb); }
    void setOnClickHuiyeDeleteCallBack(std::function<void(const BXMagazineModelPtr &, const IndexPath &)> cb)
    {
        m_onDelete = std::move(cb);
    }

    UIImageView *hunye_imageview_() const { return m_cover; }

protected:
    BXModelPtr swipeRecord() const override { return m_magazine; }
    void menuOpened() override { m_magazine->setIs_menu_select(true); }

private:
    void layoutForRecord();
    void setcontrollerdate(const BXMagazineModelPtr &m);
    void call(const MagazineCallback &cb);

    BXMagazineModelPtr m_magazine;
    UIImageView *m_cover = nullptr;
    UILabel *m_title = nullptr;
    UILabel *m_desc = nullptr;
    UILabel *m_count = nullptr;
    using Item = BXRowMenuParts::Panel;
    Item m_items[3]; // share, edit, delete
    UIView *m_menuLine = nullptr;
    MagazineCallback m_onOpen, m_onShare, m_onEdit;
    std::function<void(const BXMagazineModelPtr &, const IndexPath &)> m_onDelete;
};
