/*
 * A channel tile of a collection view: one full-size picture with rounded corners loaded through
 * BXHomeImages, whose placeholder is the channel's own bundled image when one exists. Selection
 * dims the whole tile to half opacity.
 */
#include "Source/Core/HomeMain/UI/WQChannelCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"

WQChannelCell::WQChannelCell(const QString &reuseIdentifier, QWidget *parent)
    : UICollectionViewCell(reuseIdentifier, parent)
    , m_imgView(new UIImageView(this))
{
    m_imgView->setObjectName(QStringLiteral("imgView"));
    m_imgView->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Taps go to the cell, not the picture.
    UI::setUserInteractionEnabled(m_imgView, false);
    m_imgView->show();
    BXAccountViews::roundCorners(this, 8);
}

void WQChannelCell::setModel(const BXCategoryModelPtr &model)
{
    m_model = model;
    // Named channel_ plus the id; a null model gives an empty name and so the generic placeholder.
    const QString own = model ? QStringLiteral("channel_%1").arg(model->base_id().longLongValue()) : QString();
    const QPixmap placeholder = UIImage::exists(own) ? UIImage::named(own) : UIImage::named(QStringLiteral("ad_default"));
    BXHomeImages::setImage(m_imgView, model && model->img_info() ? model->img_info()->src() : QString(), placeholder);
    setToolTip(model ? model->name() : QString());
}

void WQChannelCell::setSelected(bool on)
{
    UICollectionViewCell::setSelected(on);
    UI::setAlpha(this, on ? 0.5 : 1.0);
}

void WQChannelCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    // The picture fills the tile on every layout pass.
    UI::setFrame(m_imgView, QRectF(0, 0, width(), height()));
}
