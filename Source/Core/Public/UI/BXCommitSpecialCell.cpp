/*
 * Builds one row of the contribution sheet: a 14-point mark vertically centred at the left, a name
 * label starting at x 40, and a half-point divider along the bottom. loadCellDataWith stretches
 * the row and label to the screen width, then sets the mark's image and the name from the record.
 */
#include "Source/Core/Public/UI/BXCommitSpecialCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"

BXCommitSpecialCell::BXCommitSpecialCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : UITableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    selecteIcon_ = new UIImageView(contentView());
    selecteIcon_->setObjectName(QStringLiteral("selecteIcon_"));
    // (35 - 14) / 2 = 10.5, so the mark sits centred in the 35-point row.
    UI::setFrame(selecteIcon_, QRectF(15, (kRowHeight - 14) / 2, 14, 14));
    specialName_ = new UILabel(QRectF(40, 0, 200, kRowHeight), contentView());
    specialName_->setObjectName(QStringLiteral("specialName_"));
    specialName_->setFont(UIFont::systemFont(14));
    specialName_->setTextColor(QColor(77, 77, 77));
    specialName_->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The divider is 0.5 tall and spans the full screen width at the row's bottom edge.
    auto *line = new UIView(QRectF(0, kRowHeight - 0.5, UI::screenWidth(), 0.5), contentView());
    line->setBackgroundColor(QColor(0, 0, 0, 26));
}

void BXCommitSpecialCell::loadCellDataWith(const BXSpecialModelPtr &special)
{
    const double W = UI::screenWidth();
    UI::setFrame(this, QRectF(UI::frame(this).topLeft(), QSizeF(W, kRowHeight)));
    // A null record counts as not chosen and shows an empty name.
    const bool chosen = special && special->isSelected().intValue() == 1;
    selecteIcon_->setImage(UIImage::named(chosen ? QStringLiteral("icon_commit_speical_h") : QStringLiteral("icon_commit_speical_n")));
    QRectF f = UI::frame(specialName_);
    // The label keeps its x of 40, so on a 375-wide screen it becomes 375 - 40 - 10 = 325 wide.
    f.setWidth(W - f.x() - 10);
    UI::setFrame(specialName_, f);
    specialName_->setText(special ? special->name() : QString());
}
