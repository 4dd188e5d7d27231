/*
 * Builds and lays out a user row. The constructor creates the separator, round head image, badge,
 * two labels and an action button once. setModel_source keeps the record only when it is a BXUser,
 * and fill copies its fields into those views. layoutSubviews binds or fills again on every pass,
 * then places each view in 320-point design units multiplied by UI::designScale(). A tap on the
 * button goes through onClickAction to the callback the owner set.
 */
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Views/BXUnknownState.h"

// Outside any namespace, as resource initialisation requires.
static void initUsersImagesUser()
{
    Q_INIT_RESOURCE(users);
}

namespace {
// Calling the initialiser while static storage is set up registers the users images before any
// cell asks UIImage::named for them.
[[maybe_unused]] const bool kUsersImagesLoaded = (initUsersImagesUser(), true);
}


namespace {
// The badge's place in the 320-point design, scaled once per layout from these values.
const QRectF kBadgeFrame(51, 46, 16, 16);
}

BXInterestOrFansTableCell::BXInterestOrFansTableCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                     QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    UIView *c = contentView();
    c->setBackgroundColor(Qt::white);
    m_line = new UIView(c);
    m_line->setObjectName(QStringLiteral("line_"));
    QColor lc(177, 177, 177);
    lc.setAlphaF(0.4);
    m_line->setBackgroundColor(lc);
    m_head = new BXRoundImageView(c);
    m_head->setObjectName(QStringLiteral("headImg_"));
    m_head->setContentMode(UIViewContentMode::ScaleAspectFill);
    // The badge starts hidden and is not shown by the loop below; fill alone decides whether it is
    // visible.
    m_badge = new UIImageView(UIImage::named(QStringLiteral("icon_v")), c);
    m_badge->setObjectName(QStringLiteral("icon_V"));
    m_badge->hide();
    m_name = new UILabel(c);
    m_name->setObjectName(QStringLiteral("userName_"));
    m_name->setTextColor(QColor(51, 51, 51));
    m_des = new UILabel(c);
    m_des->setObjectName(QStringLiteral("userDes_"));
    m_des->setTextColor(QColor(139, 139, 139));
    m_des->setNumberOfLines(2);
    m_des->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_btn = new UIButton(c);
    m_btn->setObjectName(QStringLiteral("actionBtn_"));
    // The lambda calls onClickAction, which reads m_user at tap time rather than at construction.
    m_btn->addAction([this]() { onClickAction(); });
    for (QWidget *w : std::initializer_list<QWidget *>{m_line, m_head, m_name, m_des, m_btn})
        w->show();
}

double BXInterestOrFansTableCell::heightWithModel(const BXModelPtr &)
{
    // The height is the same for every model: 73 design points, so a scale of 1.5 gives 109.5.
    return UI::designScale() * 73;
}

void BXInterestOrFansTableCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    // Any record that is not a BXUser leaves m_user null, so fill blanks the labels and hides the
    // button.
    m_user = model && model->meta().inherits(BXUser::staticMeta()) ? std::static_pointer_cast<BXUser>(model) : nullptr;
    fill();
    setNeedsLayout();
}

void BXInterestOrFansTableCell::onClickAction()
{
    const BXUserPtr u = m_user; // a copy: the row may be reused while the callback runs
    // A tap does nothing unless there is both a bound user and a callback.
    if (u && m_onClickAction)
        m_onClickAction(u, m_btn);
}

void BXInterestOrFansTableCell::fill()
{
    const BXPicturePtr pic = m_user ? m_user->img_info() : nullptr;
    // With no picture the cache gets an empty URL, along with the icon_touxiang placeholder.
    UIImageCache::shared().setImage(m_head, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("icon_touxiang")));
    // The badge shows only when title parses to a non-zero integer.
    m_badge->setVisible(m_user && m_user->title().longLongValue() != 0);
    m_name->setText(m_user ? m_user->nickname() : QString());
    m_des->setText(m_user ? m_user->base_description() : QString());
    m_btn->setTitle(QStringLiteral("关注"), UIButton::Normal);
    m_btn->setTitleColor(QColor(255, 70, 70), UIButton::Normal);
    m_btn->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_guanzhu_btn")), UIButton::Normal);
    const bool followsMe = m_user && m_user->follower_status().longLongValue() != 0;
    // The Selected title depends on follower_status, while following_status decides whether the
    // button is selected at all.
    m_btn->setTitle(followsMe ? QStringLiteral("相互关注") : QStringLiteral("已关注"), UIButton::Selected);
    m_btn->setTitleColor(Qt::white, UIButton::Selected);
    m_btn->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_follow_btn")), UIButton::Selected);
    m_btn->setSelected(m_user && m_user->following_status().longLongValue() != 0);
    // The button is hidden for no user and for the row whose base_id BXSearchViews::isSignedInUser
    // reports as the signed-in user.
    m_btn->setHidden(!m_user || BXSearchViews::isSignedInUser(m_user->base_id().longLongValue()));
    BXChanges::showWaiting(m_btn, BXChanges::waitingNote(m_user));
}

void BXInterestOrFansTableCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    // The height comes from the cell's own frame, not from heightWithModel.
    const double h = UI::frame(this).height();
    BXRowParts::fitRow(this, h);
    // The record may have changed since it was given (a follow toggles it in place).
    if (model_source() && model_source() != m_user)
        setModel_source(model_source());
    else
        fill();
    // The separator is half a point high and runs along the top edge of the row.
    m_line->setFrame(QRectF(0, 0, W, 0.5));
    m_head->setFrame(QRectF(15 * k, 10 * k, 52 * k, 52 * k));
    // The radius is half the 52-point side, which makes the head a circle.
    m_head->setCornerRadius(26 * k);
    // The badge spans 51 to 67 across and 46 to 62 down, while the head spans 15 to 67 and 10 to
    // 62. Their bottom-right corners meet.
    m_badge->setFrame(QRectF(kBadgeFrame.x() * k, kBadgeFrame.y() * k, kBadgeFrame.width() * k, kBadgeFrame.height() * k));
    // Raising the badge keeps it above the head, which was added earlier.
    m_badge->raise();
    UI::setFrame(m_name, QRectF(77 * k, 10 * k, 180 * k, 20 * k));
    m_name->setFont(UIFont::systemFont(13 * k));
    UI::setFrame(m_des, QRectF(77 * k, 34 * k, 210 * k, 30 * k));
    m_des->setFont(UIFont::systemFont(11 * k));
    m_btn->setFrame(QRectF(265 * k, 9 * k, 42 * k, 21 * k));
    m_btn->setTitleFont(UIFont::systemFont(9 * k));
}
