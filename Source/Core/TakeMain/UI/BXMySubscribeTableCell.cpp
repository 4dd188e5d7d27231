/*
 * Draws one row of a subscription list for either a special topic or a magazine, chosen by which
 * type the bound model inherits from. Binding a model picks the typed record, fills the image,
 * title, description, kind tag and toggle from it, and then asks for layout. Layout repeats that
 * pick if the bound model no longer matches the record. The toggle and the row-wide button each
 * pass the current record and the toggle to the callbacks set on the cell.
 */
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"
#include "Source/Views/BXUnknownState.h"

#include <algorithm>

namespace {
// The row as drawn for a 320-point-wide screen.
const double kHeight = 76;
const QRectF kImg(15, 10, 56, 56);
const double kTitleY = 12, kTitleH = 20;
const double kNumberY = 40, kNumberW = 160, kNumberH = 20;
const double kButtonW = 55, kButtonH = 26;
// Width of the row-wide button before it is multiplied by the design scale; it is not tied to the
// screen width.
const double kListW = 320;
const QColor kKindColor = QColor::fromRgbF(0.298, 0.612, 0.996, 1);
}

BXMySubscribeTableCell::BXMySubscribeTableCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                               QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    BXSubscribeViews::loadImages();
    setSelectionStyleNone(true);
    setBackgroundColor(Qt::white);
    m_img = new BXRoundImageView(contentView());
    m_img->setObjectName(QStringLiteral("magazineImg_"));
    m_img->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_img->setCornerRadius(4);
    m_title = new UILabel(contentView());
    m_title->setObjectName(QStringLiteral("titleLab_"));
    m_number = new UILabel(contentView());
    m_number->setObjectName(QStringLiteral("numberLab_"));
    m_number->setNumberOfLines(1);
    m_kind = new UILabel(contentView());
    m_kind->setObjectName(QStringLiteral("kindLab_"));
    m_kind->setAlignment(Qt::AlignCenter);
    m_kind->setStyleSheet(QStringLiteral("border: 0.5px solid %1;").arg(kKindColor.name()));
    // The row-wide button lies under the toggle.
    m_list = new UIButton(contentView());
    m_list->setObjectName(QStringLiteral("listclickBtn_"));
    m_subscribe = new UIButton(contentView());
    m_subscribe->setObjectName(QStringLiteral("subscribeBtn_"));
    m_subscribe->setTitleFont(UIFont::systemFont(13));
    BXSubscribeViews::styleToggle(m_subscribe);
    m_line = BXRowParts::addRowLine(contentView(), QStringLiteral("line_"));
    m_subscribe->addAction([this]() { onClickSubscribe(); });
    m_list->addAction([this]() { onClickMagazine(); });
    for (QWidget *w : std::initializer_list<QWidget *>{m_img, m_title, m_number, m_kind, m_list, m_subscribe, m_line})
        w->show();
}

// Every row has the same fixed height, whatever the model holds.
double BXMySubscribeTableCell::heightWithModel(const BXModelPtr &)
{
    return kHeight;
}

void BXMySubscribeTableCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    takeRecord();
    fill();
    setNeedsLayout();
}

void BXMySubscribeTableCell::takeRecord()
{
    const BXModelPtr m = model_source();
    // A model of neither type leaves both pointers empty. That hides the kind tag and the toggle
    // in fill, and makes both buttons do nothing.
    if (m && m->meta().inherits(BXSpecialModel::staticMeta())) {
        m_special = std::static_pointer_cast<BXSpecialModel>(m);
        m_magazine.reset();
    } else {
        m_special.reset();
        m_magazine = m && m->meta().inherits(BXMagazineModel::staticMeta()) ? std::static_pointer_cast<BXMagazineModel>(m)
                                                                             : nullptr;
    }
}

void BXMySubscribeTableCell::onClickSubscribe()
{
    // Copies: the row may be reused while the callback runs.
    const BXMagazineModelPtr mag = m_magazine;
    const BXSpecialModelPtr sp = m_special;
    // Only one record reaches the callback: the magazine if there is one, otherwise the special.
    if ((mag || sp) && m_onSubscribe)
        m_onSubscribe(mag, mag ? nullptr : sp, m_subscribe);
}

void BXMySubscribeTableCell::onClickMagazine()
{
    const BXMagazineModelPtr mag = m_magazine;
    const BXSpecialModelPtr sp = m_special;
    if ((mag || sp) && m_onRow)
        m_onRow(mag, mag ? nullptr : sp, m_subscribe);
}

void BXMySubscribeTableCell::fill()
{
    // Each field prefers the special, then the magazine, then a blank. The kind tag has one text
    // for a special and another for anything else, and is hidden when neither record is set.
    const BXPicturePtr pic = m_special ? m_special->img_info() : m_magazine ? m_magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(m_img, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(m_special ? m_special->name() : m_magazine ? m_magazine->title() : QString());
    m_number->setText(m_special ? m_special->describe() : m_magazine ? m_magazine->base_description() : QString());
    m_kind->setText(m_special ? QStringLiteral("专题") : QStringLiteral("荟页"));
    m_kind->setHidden(!m_special && !m_magazine);
    // The toggle is also hidden for a magazine whose user id isOwnMagazine accepts.
    const bool own = m_magazine && BXSubscribeViews::isOwnMagazine(m_magazine->user_id().json());
    m_subscribe->setHidden((!m_special && !m_magazine) || own);
    const bool subscribed = m_special ? m_special->is_subscribed().boolValue()
                                      : m_magazine ? m_magazine->is_subscribed().boolValue() : false;
    m_subscribe->setSelected(!subscribed);
    BXChanges::showWaiting(m_subscribe, m_special ? BXChanges::waitingNote(m_special) : BXChanges::waitingNote(m_magazine));
}

void BXMySubscribeTableCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const double h = UI::frame(this).height();
    UI::setFrame(contentView(), QRectF(0, 0, W, h));
    // This re-picks the record and refills the fields when the bound model differs from the held
    // one. A model of neither type never matches, so such a row refills on every layout pass.
    if (model_source() && model_source() != (m_special ? BXModelPtr(m_special) : BXModelPtr(m_magazine))) {
        takeRecord();
        fill();
    }
    m_line->setFrame(QRectF(0, h - 0.5, W, 0.5));
    // The width is 320 times the design scale, so a scale of 1.5 gives a 480-wide button.
    m_list->setFrame(QRectF(0, 0, kListW * k, h));
    m_img->setFrame(QRectF(15, kImg.y(), kImg.width(), kImg.height()));
    const double titleX = 15 + kImg.width() + 15;
    m_title->setFont(UIFont::systemFont(16));
    m_number->setFont(UIFont::systemFont(14));
    m_number->setTextColor(QColor(96, 96, 96));
    UI::setFrame(m_number, QRectF(titleX, kNumberY, kNumberW * k, kNumberH));
    // The toggle sits 20 from the right edge and is centred vertically; in a 320-wide, 76-high row
    // it spans x 245–300 and y 25–51.
    const double buttonX = W - kButtonW - 20;
    m_subscribe->setFrame(QRectF(buttonX, (h - kButtonH) / 2, kButtonW, kButtonH));
    // The title is as wide as its text at size 16, capped so that the 30-wide kind tag and the
    // gaps still fit before the toggle. With titleX 86 and buttonX 245, the cap is 119.
    const double textW = SizeCalculate::sc_calculateWidthInFontSize(m_title->text(), 16, kTitleH);
    const double titleW = std::max(0.0, std::min(textW, buttonX - 10 - 30 - titleX));
    UI::setFrame(m_title, QRectF(titleX, kTitleY, titleW, kTitleH));
    // The kind tag starts 5 points after the end of the title.
    UI::setFrame(m_kind, QRectF(titleX + titleW + 5, kTitleY, 30, 18));
    m_kind->setFont(UIFont::systemFont(9));
    m_kind->setTextColor(kKindColor);
    // The bottom line is raised above the other subviews so the row-wide button, which spans the
    // full height, cannot cover it.
    m_line->raise();
}
