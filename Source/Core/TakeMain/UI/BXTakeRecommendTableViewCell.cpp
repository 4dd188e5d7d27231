/*
 * Shows a recommended magazine as a BXMagazineRowCell. Its layout pass hands the design frames to
 * layoutMagazineRow, restyles the title and description, and refills the views from the base
 * class's magazine. Ownership is decided by the isOwn override.
 */
#include "Source/Core/TakeMain/UI/BXTakeRecommendTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

namespace {
// The row as drawn for a 320-point-wide screen.
const double kHeight = 76;
const QRectF kCover(10, 8, 60, 60);
const QRectF kTitle(80, 10, 165, 20);
const QRectF kDesc(80, 32, 165, 36);
const QRectF kSubscribe(255, 25, 55, 26);
// The full-size button ends where a 320-point screen does.
const double kListWidth = 320;
}

BXTakeRecommendTableViewCell::BXTakeRecommendTableViewCell(UITableViewCell::Style style,
                                                           const QString &reuseIdentifier, QWidget *parent)
    : BXMagazineRowCell(style, reuseIdentifier, parent, QStringLiteral("Recommend_imageview_"), false)
{
    BXSubscribeViews::loadImages();
}

double BXTakeRecommendTableViewCell::heightWithModel(const BXModelPtr &)
{
    return kHeight * UI::designScale();
}

bool BXTakeRecommendTableViewCell::isOwn(const BXMagazineModel &magazine) const
{
    // A magazine counts as the user's own only while signed in, and only when its user_id matches
    // the account id.
    return BXSubscribeViews::isOwnMagazine(magazine.user_id().json());
}

void BXTakeRecommendTableViewCell::layoutSubviews()
{
    BXMagazineRowCell::layoutSubviews();
    layoutMagazineRow(kHeight, kCover, kTitle, kDesc, kSubscribe, kListWidth);
    m_main->setBackgroundColor(Qt::transparent);
    m_title->setFont(UIFont::systemFont(16));
    m_desc->setFont(UIFont::systemFont(14));
    m_desc->setTextColor(QColor(96, 96, 96));
    setcontrollerdate(magazine());
}
