#include "Source/Core/TakeMain/UI/BXSerchHuYeTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

using BXSubscribeViews::scaled;

namespace {
// The row as drawn for a 320-point-wide screen.
const double kHeight = 78;
const QRectF kCover(10, 9, 60, 60);
const QRectF kTitle(80, 9, 165, 20);
const QRectF kCounts(80, 31, 165, 16);
const QRectF kDesc(80, 31, 165, 36);
const QRectF kSubscribe(255, 26, 55, 26);
}

BXSerchHuYeTableViewCell::BXSerchHuYeTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                   QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    m_main = BXRowParts::addRowMain(contentView());
    m_cover = new BXRoundImageView(m_main);
    m_cover->setObjectName(QStringLiteral("hunye_imageview_"));
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_cover->setCornerRadius(6);
    m_title = new UILabel(m_main);
    m_title->setObjectName(QStringLiteral("title_label_"));
    m_counts = new UILabel(m_main);
    m_counts->setObjectName(QStringLiteral("dingyue_number_label_"));
    m_desc = new UILabel(m_main);
    m_desc->setObjectName(QStringLiteral("take_description_label_"));
    m_desc->setNumberOfLines(2);
    m_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The full-size button lies under the subscribe button.
    m_list = new UIButton(m_main);
    m_list->setObjectName(QStringLiteral("list_btn_"));
    m_subscribe = new UIButton(m_main);
    m_subscribe->setObjectName(QStringLiteral("take_dingyue_btn_"));
    m_subscribe->setTitleFont(UIFont::systemFont(13));
    m_line = BXRowParts::addRowLine(contentView());
    m_list->addAction([this]() {
        const BXMagazineModelPtr m = m_magazine; // a copy: the row may be reused while the callback runs
        if (m && m_onList)
            m_onList(m);
    });
    m_subscribe->addAction([this]() {
        const BXMagazineModelPtr m = m_magazine;
        if (m && m_onDingYue)
            m_onDingYue(m);
    });
    for (QWidget *w : std::initializer_list<QWidget *>{m_main, m_cover, m_title, m_desc, m_list, m_subscribe, m_line})
        w->show();
    m_counts->hide();
}

double BXSerchHuYeTableViewCell::heightWithModel(const BXModelPtr &)
{
    return kHeight * UI::designScale();
}

void BXSerchHuYeTableViewCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    m_magazine = model && model->meta().inherits(BXMagazineModel::staticMeta())
                     ? std::static_pointer_cast<BXMagazineModel>(model)
                     : nullptr;
    setcontrollerdate(m_magazine);
    setNeedsLayout();
}

void BXSerchHuYeTableViewCell::setcontrollerdate(const BXMagazineModelPtr &magazine)
{
    const BXPicturePtr pic = magazine ? magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(m_cover, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(magazine ? magazine->title() : QString());
    m_desc->setText(magazine ? magazine->base_description() : QString());
    m_counts->setText(QStringLiteral("订阅 %1    文章 %2")
                          .arg(magazine ? magazine->subscribe_count().stringValue() : QString(),
                               magazine ? magazine->article_count().stringValue() : QString()));
    const bool own = magazine && BXSearchViews::isSignedInUser(magazine->user_id().longLongValue());
    m_subscribe->setHidden(!magazine || own);
    const bool subscribed = magazine && magazine->is_subscribed().boolValue();
    m_subscribe->setBackgroundImage(UIImage::named(subscribed ? QStringLiteral("yi_dingyue_btn") : QStringLiteral("dingyue_btn")));
    m_subscribe->setTitle(subscribed ? QStringLiteral("已订阅") : QStringLiteral("订阅"));
    m_subscribe->setTitleColor(subscribed ? QColor(127, 127, 127) : QColor(Qt::black));
}

void BXSerchHuYeTableViewCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const double h = UI::frame(this).height();
    UI::setFrame(contentView(), QRectF(0, 0, W, h));
    m_main->setFrame(QRectF(0, 0, W, kHeight * k));
    m_counts->hide();
    m_line->setFrame(QRectF(0, h - 0.5, W, 0.5));
    m_list->setFrame(QRectF(0, 0, W, kHeight * k));
    UI::setFrame(m_title, scaled(kTitle, k));
    m_title->setFont(UIFont::systemFont(15));
    m_title->setTextColor(Qt::black);
    UI::setFrame(m_counts, scaled(kCounts, k));
    UI::setFrame(m_desc, scaled(kDesc, k));
    for (UILabel *l : {m_counts, m_desc}) {
        l->setFont(UIFont::systemFont(13));
        l->setTextColor(QColor(88, 88, 88));
    }
    m_subscribe->setFrame(scaled(kSubscribe, k));
    m_cover->setFrame(scaled(kCover, k));
    m_line->raise();
    if (model_source() && model_source() != m_magazine)
        setModel_source(model_source());
    else
        setcontrollerdate(m_magazine);
}
