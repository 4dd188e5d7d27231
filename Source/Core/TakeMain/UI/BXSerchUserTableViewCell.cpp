/*
 * Shows one user found by a search as a BXPictureRowCell, adding magazine-count and description
 * labels under the inherited cover and title. setModel_source keeps the model in m_user only when
 * it is a BXUser, fills the views through setcontrollerdate and asks for layout. layoutSubviews
 * places and styles the labels at the design frames scaled by UI::designScale and refills them on
 * each pass. A tap on the list button hands the current user to the callback set by the owner.
 */
#include "Source/Core/TakeMain/UI/BXSerchUserTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

using BXSubscribeViews::scaled;

namespace {
// Frames are drawn at design scale 1 and scaled() multiplies every edge. At k = 1.5, kCount
// becomes (120, 45, 337.5, 24) and the row height 78 becomes 117.
const double kHeight = 78;
const QRectF kHead(10, 9, 60, 60);
const QRectF kTitle(80, 9, 225, 20);
const QRectF kCount(80, 30, 225, 16);
const QRectF kDesc(80, 48, 225, 20);
}

BXSerchUserTableViewCell::BXSerchUserTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                   QWidget *parent)
    : BXPictureRowCell(style, reuseIdentifier, parent, QStringLiteral("user_imageview_"), true)
{
    m_count = new UILabel(m_main);
    m_count->setObjectName(QStringLiteral("huiye_number_label_"));
    m_count->show();
    m_desc = new UILabel(m_main);
    m_desc->setObjectName(QStringLiteral("description_label_"));
    m_desc->show();
    addListButtonAndLine();
    m_list->addAction([this]() {
        const BXUserPtr u = m_user; // a copy: the row may be reused while the callback runs
        if (u && m_onUser)
            m_onUser(u);
    });
}

double BXSerchUserTableViewCell::heightWithModel(const BXModelPtr &)
{
    return kHeight * UI::designScale();
}

void BXSerchUserTableViewCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    // A null model or one that is not a BXUser leaves m_user null, and setcontrollerdate then
    // blanks every label and shows the default image.
    m_user = model && model->meta().inherits(BXUser::staticMeta()) ? std::static_pointer_cast<BXUser>(model) : nullptr;
    setcontrollerdate(m_user);
    setNeedsLayout();
}

void BXSerchUserTableViewCell::setcontrollerdate(const BXUserPtr &user)
{
    const BXPicturePtr pic = user ? user->img_info() : nullptr;
    UIImageCache::shared().setImage(m_cover, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(user ? user->nickname() : QString());
    // The prefix stays even without a user, so the label then reads "荟页 " with an empty count.
    m_count->setText(QStringLiteral("荟页 %1").arg(user ? user->magazine_count().stringValue() : QString()));
    m_desc->setText(user ? user->base_description() : QString());
}

void BXSerchUserTableViewCell::layoutSubviews()
{
    BXPictureRowCell::layoutSubviews();
    const double k = UI::designScale();
    layoutRow(kHeight, kHead, kTitle);
    m_title->setFont(UIFont::systemFont(15));
    m_title->setTextColor(Qt::black);
    UI::setFrame(m_count, scaled(kCount, k));
    UI::setFrame(m_desc, scaled(kDesc, k));
    for (UILabel *l : {m_count, m_desc}) {
        l->setFont(UIFont::systemFont(13));
        l->setTextColor(QColor(88, 88, 88));
    }
    // Rebinds when the bound model is no longer the pointer held in m_user. Otherwise it only
    // refreshes the views from m_user.
    if (model_source() && model_source() != m_user)
        setModel_source(model_source());
    else
        setcontrollerdate(m_user);
}
