/*
 * Declares the recommendation row. Its setters and click methods only forward to
 * BXMagazineRowCell's list and subscribe handling, under the names the feed screens use. isOwn is
 * overridden with the ownership test from BXSubscribeViews.
 */
#pragma once
#include "Source/Core/TakeMain/UI/BXPictureRowCell.h"

// A magazine the subscriptions recommend, with a subscribe button.
class BXTakeRecommendTableViewCell : public BXMagazineRowCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXTakeRecommendTableViewCell)
public:
    BXTakeRecommendTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    void setOnClickRecommendListCallBack(MagazineCallBack cb) { setOnClickListCallBack(std::move(cb)); }
    void setOnClickDingYueListCallBack(MagazineCallBack cb) { setOnClickSubscribeCallBack(std::move(cb)); }
    BXMagazineModelPtr bxDingYue_Recommend() const { return magazine(); }
    void onClickRecommendBtn() { onClickListBtn(); }
    void onClickDingYueBtn() { onClickSubscribeBtn(); }

    BXRoundImageView *Recommend_imageview_() const { return m_cover; }

protected:
    bool isOwn(const BXMagazineModel &magazine) const override;
    void layoutSubviews() override;
};
