/*
 * Builds and lays out a magazine row. setModel_source keeps the record only when it is a
 * BXMagazineModel. fill writes the cover, title, description, counts and subscribe state.
 * layoutSubviews binds or fills again, then places the views at a fixed 70-point design height. A
 * full-row open button lies below the subscribe button, and each button's action passes a copy of
 * the magazine pointer to its own callback.
 */
#include "Source/Core/Visitor/UI/BXUserMagazineRow.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"
#include "Source/Views/BXUnknownState.h"

// Outside any namespace, as resource initialisation requires.
static void initUsersImagesRow()
{
    Q_INIT_RESOURCE(users);
}

namespace {
// Registers the users images during static initialisation, just as the user cell's file does with
// its own initialiser.
[[maybe_unused]] const bool kUsersImagesLoaded = (initUsersImagesRow(), true);
}


BXUserMagazineRow::BXUserMagazineRow(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    UIView *c = contentView();
    c->setBackgroundColor(Qt::white);
    m_line = new UIView(c);
    QColor lc(156, 156, 156);
    lc.setAlphaF(0.4);
    m_line->setBackgroundColor(lc);
    m_cover = new UIImageView(c);
    m_cover->setObjectName(QStringLiteral("coverImg_"));
    // Aspect-fill crops the cover to the square 50-point frame instead of letterboxing it.
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_title = new UILabel(c);
    m_title->setObjectName(QStringLiteral("titleLabel_"));
    m_title->setTextColor(QColor(51, 51, 51));
    m_des = new UILabel(c);
    m_des->setObjectName(QStringLiteral("desLabel_"));
    m_des->setTextColor(QColor(139, 139, 139));
    m_counts = new UILabel(c);
    m_counts->setObjectName(QStringLiteral("countLabel_"));
    m_counts->setTextColor(QColor(139, 139, 139));
    // The open button lies under the subscribe button, so the row opens everywhere else.
    m_open = new UIButton(c);
    m_open->setObjectName(QStringLiteral("listBtn_"));
    m_open->addAction([this] {
        // Copying the pointer keeps the magazine alive for the callback even if the row is bound
        // to another record while it runs.
        const BXMagazineModelPtr m = m_magazine;
        if (m && m_onOpen)
            m_onOpen(m);
    });
    m_subscribe = new UIButton(c);
    m_subscribe->setObjectName(QStringLiteral("dingyueBtn_"));
    m_subscribe->addAction([this] {
        const BXMagazineModelPtr m = m_magazine;
        if (m && m_onSubscribe)
            m_onSubscribe(m);
    });
    for (QWidget *w : std::initializer_list<QWidget *>{m_line, m_cover, m_title, m_des, m_counts, m_open, m_subscribe})
        w->show();
}

double BXUserMagazineRow::heightWithModel(const BXModelPtr &)
{
    // The row is 70 design points for any model; at scale 2 that is 140.
    return UI::designScale() * 70;
}

void BXUserMagazineRow::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    // A record that is not a magazine leaves m_magazine null, so fill blanks every label and hides
    // the subscribe button.
    m_magazine = model && model->meta().inherits(BXMagazineModel::staticMeta())
                     ? std::static_pointer_cast<BXMagazineModel>(model)
                     : nullptr;
    fill();
    setNeedsLayout();
}

void BXUserMagazineRow::fill()
{
    const BXPicturePtr pic = m_magazine ? m_magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(m_cover, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(m_magazine ? m_magazine->title() : QString());
    m_des->setText(m_magazine ? m_magazine->base_description() : QString());
    // For example, a subscribe_count of 12 and an article_count of 5 give "订阅 12    文章 5".
    m_counts->setText(m_magazine ? QStringLiteral("订阅 %1    文章 %2")
                                       .arg(m_magazine->subscribe_count().longLongValue())
                                       .arg(m_magazine->article_count().longLongValue())
                                 : QString());
    const bool subscribed = m_magazine && m_magazine->is_subscribed().boolValue();
    // is_subscribed picks the state, and the lines below give each state its own title, colour and
    // background.
    m_subscribe->setSelected(subscribed);
    m_subscribe->setTitle(QStringLiteral("订阅"), UIButton::Normal);
    m_subscribe->setTitleColor(QColor(255, 70, 70), UIButton::Normal);
    m_subscribe->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_guanzhu_btn")), UIButton::Normal);
    m_subscribe->setTitle(QStringLiteral("已订阅"), UIButton::Selected);
    m_subscribe->setTitleColor(Qt::white, UIButton::Selected);
    m_subscribe->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_follow_btn")), UIButton::Selected);
    // No subscribe button on the signed-in user's own magazines.
    m_subscribe->setHidden(!m_magazine || BXSubscribeViews::isOwnMagazine(m_magazine->user_id().json()));
    // Overlays any waiting note that BXChanges holds for this magazine.
    BXChanges::showWaiting(m_subscribe, BXChanges::waitingNote(m_magazine));
}

void BXUserMagazineRow::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    // The height comes from heightWithModel rather than the frame, so the separator and the open
    // button follow the 70-point design.
    const double h = heightWithModel(nullptr);
    BXRowParts::fitRow(this, h);
    // The row binds again whenever the stored record is a different object, including one that
    // became null. Otherwise it rereads the same record, which may have changed in place.
    if (model_source() != m_magazine)
        setModel_source(model_source());
    else
        fill();
    // The separator sits on the bottom edge; at scale 1 it starts at y 69.5.
    m_line->setFrame(QRectF(0, h - 0.5, W, 0.5));
    m_cover->setFrame(QRectF(15 * k, 10 * k, 50 * k, 50 * k));
    UI::setFrame(m_title, QRectF(75 * k, 9 * k, 180 * k, 20 * k));
    m_title->setFont(UIFont::systemFont(14 * k));
    UI::setFrame(m_des, QRectF(75 * k, 29 * k, 180 * k, 16 * k));
    m_des->setFont(UIFont::systemFont(11 * k));
    UI::setFrame(m_counts, QRectF(75 * k, 46 * k, 180 * k, 16 * k));
    m_counts->setFont(UIFont::systemFont(10 * k));
    // The open button covers the whole row, which is why a tap anywhere outside the subscribe
    // button opens the magazine.
    m_open->setFrame(QRectF(0, 0, W, h));
    m_subscribe->setFrame(QRectF(265 * k, 24 * k, 42 * k, 21 * k));
    m_subscribe->setTitleFont(UIFont::systemFont(9 * k));
    // Raising the subscribe button keeps it above the open button, so taps on it reach the
    // subscribe callback.
    m_subscribe->raise();
}
