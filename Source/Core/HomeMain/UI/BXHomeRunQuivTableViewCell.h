/*
 * Declares the feed row, its delegate interface and its two tap callbacks. The row is itself the
 * strip's delegate: the strip's close tap arrives as clickCloseBtn and is passed on, with the row,
 * to the row's own delegate. Callbacks may be assigned as public fields or through the setters;
 * both set the same function.
 */
#pragma once
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"
#include "Source/Core/HomeMain/UI/QVGuessULikeView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPointer>
#include <functional>

class UIButton;
class UILabel;
class UIImageView;
class BXHomeRunQuivTableViewCell;

// Implemented by the table's owner; told which row's strip close button was tapped.
class BXHomeRunQuivTableViewCellDelegate
{
public:
    virtual ~BXHomeRunQuivTableViewCellDelegate() = default;
    virtual void clickCloseRemoveCellWithCell(BXHomeRunQuivTableViewCell *cell) = 0;
};

// The row of both home feeds: an article card, or the suggested-magazines strip.
class BXHomeRunQuivTableViewCell : public BXBindableCell, public QVGuessULikeViewDelegate
{
    Q_OBJECT
    BX_CELL_CLASS(BXHomeRunQuivTableViewCell)
public:
    BXHomeRunQuivTableViewCell(Style style, const QString &reuseIdentifier);
    // Needs no cell, only the record, so heights can be asked before rows exist.
    static double heightWithModel(const BXModelPtr &model);

    void setModel_source(const BXModelPtr &model) override;
    BXHomeRunQuivTableViewCellFrameModelPtr bxArticleModel() const { return m_frame; }
    void setBxArticleModel(const BXHomeRunQuivTableViewCellFrameModelPtr &frame);

    // Called with the article when the card body is tapped; left empty, taps do nothing.
    std::function<void(const BXArticleModelPtr &)> onClickHomeWenZhangListCallBack;
    // Called with the article's magazine when the header is tapped.
    std::function<void(const BXMagazineModelPtr &)> onClickHomeMagazineCallBack;
    void setOnClickHomeWenZhangListCallBack(std::function<void(const BXArticleModelPtr &)> fn)
    {
        onClickHomeWenZhangListCallBack = std::move(fn);
    }
    void setOnClickHomeMagazineCallBack(std::function<void(const BXMagazineModelPtr &)> fn)
    {
        onClickHomeMagazineCallBack = std::move(fn);
    }
    // Not owned: the delegate must outlive the row or be reset.
    void setDelegate(BXHomeRunQuivTableViewCellDelegate *d) { m_delegate = d; }
    // Null while the row shows an article card.
    QVGuessULikeView *guessView() const { return m_guessView; }

    void OnClickArticle();
    void OnClickMagazine();
    void clickCloseBtn() override;

protected:
    void layoutSubviews() override;

private:
    void layoutArticle();
    // Shared with the table's data; its frames were measured when the page was wrapped.
    BXHomeRunQuivTableViewCellFrameModelPtr m_frame;
    BXHomeRunQuivTableViewCellDelegate *m_delegate = nullptr;
    // A QPointer, so it reads null once the strip's deferred deletion has run.
    QPointer<QVGuessULikeView> m_guessView;
    UIView *MainView_;
    UIImageView *Quiv_Imageview_;
    UIImageView *Quiv_Imageview_V;
    UIButton *Article_editor_btn_;
    UILabel *Magazine_title_label_;
    UILabel *Magazine_UserName_label_;
    UIView *Cell_line_label_;
    UIButton *Magazine_btn_;
    UILabel *Article_recommend_label_;
    UIImageView *Article_Imageview_;
    UILabel *Article_content_label_;
    UIButton *Article_click_btn_;
    UIButton *Article_view_btn_;
    UIButton *Article_like_btn_;
    UILabel *Magazine_time_Lab_;
};
