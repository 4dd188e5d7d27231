/*
 * Declares the magazine search row. Its callback setters and record getter go by the names the
 * search screen uses and forward to BXMagazineRowCell's. The cover and the hidden counts label are
 * exposed under their object names.
 */
#pragma once
#include "Source/Core/TakeMain/UI/BXPictureRowCell.h"

// A magazine found by a search: cover, title, description and a subscribe button.
class BXSerchHuYeTableViewCell : public BXMagazineRowCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXSerchHuYeTableViewCell)
public:
    BXSerchHuYeTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    // Both setters only forward; a later call to either name replaces the same stored callback.
    void setOnClickHuiyeListCallBack(MagazineCallBack cb) { setOnClickListCallBack(std::move(cb)); }
    void setOnClickDingYueCallBack(MagazineCallBack cb) { setOnClickSubscribeCallBack(std::move(cb)); }
    BXMagazineModelPtr bxMagazineModel() const { return magazine(); }
    void setcontrollerdate(const BXMagazineModelPtr &magazine) override;

    BXRoundImageView *hunye_imageview_() const { return m_cover; }
    UILabel *dingyue_number_label_() const { return m_counts; }

protected:
    bool isOwn(const BXMagazineModel &magazine) const override;
    void layoutSubviews() override;

private:
    UILabel *m_counts;
};
