/*
 * Draws one discovery grid item from a model and a style number, rebuilding everything in each
 * layout pass, which setModel and setCellStyle both request. The cover image is the model's
 * "img_info" picture, loaded through the shared image cache. Style 0 shows only an image filling
 * the cell. Style 1 shows a round avatar with the nickname and an optional badge. Any other style
 * shows a shadowed square cover with the title.
 */
#include "Source/Core/TakeMain/UI/BXDiscoverHomeItemCell.h"

#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"

BXDiscoverHomeItemCell::BXDiscoverHomeItemCell(const QString &reuseIdentifier, QWidget *parent)
    : UICollectionViewCell(reuseIdentifier, parent)
{
    m_icon = new BXRoundImageView(contentView());
    m_icon->setObjectName(QStringLiteral("iconView"));
    m_icon->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_badge = new UIImageView(UIImage::named(QStringLiteral("icon_v")), contentView());
    m_badge->setObjectName(QStringLiteral("v_icon"));
    m_badge->hide();
    m_title = new UILabel(contentView());
    m_title->setObjectName(QStringLiteral("titleView"));
    m_title->setFont(UIFont::systemFont(13));
    m_title->setTextColor(Qt::black);
    m_title->setTextAlignment(Qt::AlignHCenter);
    m_icon->show();
    m_title->show();
}

void BXDiscoverHomeItemCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const QRectF b = UI::bounds(this);
    const QString src = [this]() {
        const BXPicturePtr pic = m_model ? m_model->recordAs<BXPicture>(QStringLiteral("img_info")) : nullptr;
        return pic ? pic->src() : QString();
    }();
    // Badge, shadow, rounding and border are reset on every pass, because a reused cell may still
    // carry another style's look.
    m_badge->hide();
    BXSearchViews::setCoverShadow(m_icon, false);
    m_icon->setCornerRadius(0);
    m_icon->setBorder(0, QColor());
    if (m_style == 0) {
        m_icon->setFrame(b);
        UIImageCache::shared().setImage(m_icon, src, UIImage::named(QStringLiteral("image_default")));
        m_title->hide();
        return;
    }
    // Styles other than 0 use a square icon as wide as the cell and give the title whatever height
    // is left below it, never negative; in a 70×90 cell the title is 20 high.
    const double side = b.width();
    m_icon->setFrame(QRectF(0, 0, side, side));
    UI::setFrame(m_title, QRectF(0, side, side, std::max(0.0, b.height() - side)));
    m_title->show();
    if (m_style == 1) {
        m_icon->setCornerRadius(side / 2);
        m_icon->setBorder(0.5, UIcolortool::colorWithHexString(QStringLiteral("E7E7E7")));
        UIImageCache::shared().setImage(m_icon, src, UIImage::named(QStringLiteral("icon_touxiang")));
        m_title->setText(m_model ? m_model->fieldText(QStringLiteral("nickname")) : QString());
        // The badge appears only when the model's "title" number is non-zero, and sits 20×20 in
        // the avatar's bottom-right corner.
        if (m_model && m_model->fieldNumber(QStringLiteral("title")).longLongValue() != 0) {
            m_badge->setFrame(QRectF(side - 20, side - 20, 20, 20));
            m_badge->show();
            m_badge->raise();
        }
    } else {
        BXSearchViews::setCoverShadow(m_icon, true);
        UIImageCache::shared().setImage(m_icon, src, UIImage::named(QStringLiteral("image_default")));
        m_title->setText(m_model ? m_model->fieldText(QStringLiteral("title")) : QString());
    }
}
