#include "Source/Core/TakeMain/UI/BXTakeRecommendTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

using BXSubscribeViews::scaled;

namespace {
// The row as drawn for a 320-point-wide screen.
const double kHeight = 76;
const QRectF kCover(10, 8, 60, 60);
const QRectF kTitle(80, 10, 165, 20);
const QRectF kDesc(80, 32, 165, 36);
const QRectF kSubscribe(255, 25, 55, 26);
}

BXTakeRecommendTableViewCell::BXTakeRecommendTableViewCell(UITableViewCell::Style style,
                                                           const QString &reuseIdentifier, QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    BXSubscribeViews::loadImages();
    setSelectionStyleNone(true);
    setBackgroundColor(Qt::white);
    m_main = new UIView(contentView());
    m_main->setObjectName(QStringLiteral("mainview_"));
    m_cover = new BXRoundImageView(m_main);
    m_cover->setObjectName(QStringLiteral("Recommend_imageview_"));
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_cover->setCornerRadius(6);
    m_title = new UILabel(m_main);
    m_title->setObjectName(QStringLiteral("title_label_"));
    m_desc = new UILabel(m_main);
    m_desc->setObjectName(QStringLiteral("take_description_label_"));
    m_desc->setNumberOfLines(2);
    m_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_list = new UIButton(m_main);
    m_list->setObjectName(QStringLiteral("list_btn_"));
    m_subscribe = new UIButton(m_main);
    m_subscribe->setObjectName(QStringLiteral("take_dingyue_btn_"));
    m_subscribe->setTitleFont(UIFont::systemFont(13));
    m_line = BXRowParts::addRowLine(contentView());
    m_list->addAction([this]() { onClickRecommendBtn(); });
    m_subscribe->addAction([this]() { onClickDingYueBtn(); });
    for (QWidget *w : std::initializer_list<QWidget *>{m_main, m_cover, m_title, m_desc, m_list, m_subscribe, m_line})
        w->show();
}

double BXTakeRecommendTableViewCell::heightWithModel(const BXModelPtr &)
{
    return kHeight * UI::designScale();
}

void BXTakeRecommendTableViewCell::onClickRecommendBtn()
{
    const BXMagazineModelPtr m = m_magazine; // a copy: the row may be reused while the callback runs
    if (m && m_onList)
        m_onList(m);
}

void BXTakeRecommendTableViewCell::onClickDingYueBtn()
{
    const BXMagazineModelPtr m = m_magazine;
    if (m && m_onDingYue)
        m_onDingYue(m);
}

void BXTakeRecommendTableViewCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    m_magazine = model && model->meta().inherits(BXMagazineModel::staticMeta())
                     ? std::static_pointer_cast<BXMagazineModel>(model)
                     : nullptr;
    setcontrollerdate(m_magazine);
    setNeedsLayout();
}

void BXTakeRecommendTableViewCell::setcontrollerdate(const BXMagazineModelPtr &magazine)
{
    const BXPicturePtr pic = magazine ? magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(m_cover, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(magazine ? magazine->title() : QString());
    m_desc->setText(magazine ? magazine->base_description() : QString());
    if (!magazine || BXSubscribeViews::isOwnMagazine(magazine->user_id().json())) {
        m_subscribe->setHidden(true);
        return;
    }
    m_subscribe->setHidden(false);
    const bool subscribed = magazine->is_subscribed().boolValue();
    m_subscribe->setBackgroundImage(UIImage::named(subscribed ? QStringLiteral("yi_dingyue_btn") : QStringLiteral("dingyue_btn")));
    m_subscribe->setTitle(subscribed ? QStringLiteral("已订阅") : QStringLiteral("订阅"));
    m_subscribe->setTitleColor(subscribed ? QColor(127, 127, 127) : QColor(Qt::black));
}

void BXTakeRecommendTableViewCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const double h = UI::frame(this).height();
    UI::setFrame(contentView(), QRectF(0, 0, W, h));
    m_main->setFrame(QRectF(0, 0, W, kHeight * k));
    m_main->setBackgroundColor(Qt::transparent);
    m_line->setFrame(QRectF(0, h - 0.5, W, 0.5));
    m_list->setFrame(QRectF(0, 0, 320 * k, kHeight * k));
    UI::setFrame(m_title, scaled(kTitle, k));
    m_title->setFont(UIFont::systemFont(16));
    UI::setFrame(m_desc, scaled(kDesc, k));
    m_desc->setFont(UIFont::systemFont(14));
    m_desc->setTextColor(QColor(96, 96, 96));
    m_subscribe->setFrame(scaled(kSubscribe, k));
    m_cover->setFrame(scaled(kCover, k));
    m_line->raise();
    setcontrollerdate(m_magazine);
}
