/*
 * Lays out one contact row and binds a record to it. The constructor places the separator, the
 * head picture, two labels and the action button in design units scaled to the screen.
 * loadCellDataWith restyles these views for each record, because rows are reused. A press on the
 * button hands the bound record to the callback set by the row's owner.
 */
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"

#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIView.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Views/BXUnknownState.h"

// Outside any namespace, as resource initialisation requires.
static void initFollowButtonImages()
{
    Q_INIT_RESOURCE(users);
}

namespace {
// Running the registration in a namespace-scope initialiser does it once, at static
// initialisation, before any row loads the button pictures.
[[maybe_unused]] const bool kFollowButtonImagesLoaded = (initFollowButtonImages(), true);
}

BXAddressBookTableCell::BXAddressBookTableCell(const QString &reuseIdentifier)
    : UITableViewCell(Style::Default, reuseIdentifier)
{
    setSelectionStyleNone(true);
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    // With k the design scale, a row is 70 design units high; the separator fills its last half
    // unit.
    const double h = 70 * k;
    setBackgroundColor(Qt::white);
    line_ = new UIView(QRectF(0, h - 0.5, W, 0.5), this);
    line_->setBackgroundColor(QColor(177, 177, 177, 102));
    headerImg_ = new UIImageView(this);
    headerImg_->setObjectName(QStringLiteral("headerImg_"));
    headerImg_->setFrame(QRectF(10 * k, 9 * k, 52 * k, 52 * k));
    // A radius of half the 52-unit side makes the picture round.
    BXAccountViews::roundCorners(headerImg_, 26 * k);
    nameLab_ = BXAccountViews::label(this, QString(), QRectF(70 * k, 15 * k, 150 * k, 20 * k), 13 * k, Qt::black);
    nameLab_->setObjectName(QStringLiteral("nameLab_"));
    descLab_ = BXAccountViews::label(this, QString(), QRectF(70 * k, 35 * k, 190 * k, 20 * k), 11 * k);
    descLab_->setObjectName(QStringLiteral("descLab_"));
    actionBtn_ = BXAccountViews::button(this, QStringLiteral("actionBtn_"), QString(),
                                        QRectF(250 * k, 10 * k, 42 * k, 21 * k));
    actionBtn_->setTitleFont(UIFont::systemFont(9 * k));
    BXAccountViews::roundCorners(actionBtn_, 3);
    actionBtn_->addAction([this]() { onClickAction(); });
}

void BXAddressBookTableCell::onClickAction()
{
    // The handler reloads the table, which may rebind this very row to another contact
    // and give it a new callback: hand over copies, never the row's own members.
    const BXAddressBookModelPtr model = _bxAddressBookModel;
    const auto callback = onClickActionCallBack;
    if (model && callback)
        callback(model);
}

void BXAddressBookTableCell::loadCellDataWith(const BXAddressBookModelPtr &model)
{
    _bxAddressBookModel = model;
    // A reused row may still carry the previous record's state: the button is enabled again, and
    // an empty note clears any waiting state.
    actionBtn_->setEnabled(true);
    BXChanges::showWaiting(actionBtn_, QString());
    nameLab_->setText(model ? model->name() : QString());
    BXUserPtr user = model ? model->user() : nullptr;
    const QPixmap placeholder = UIImage::named(QStringLiteral("icon_touxiang"));
    // A record with no user, or whose user's base_id is null or undefined, gets the unregistered
    // look. The button is hidden, and the return skips the follow styling and the waiting note.
    if (!user || user->base_id().json().isNull() || user->base_id().json().isUndefined()) {
        actionBtn_->hide();
        headerImg_->setImage(placeholder);
        descLab_->setText(QStringLiteral("未注册荟页"));
        descLab_->setTextColor(QColor(75, 75, 75));
        actionBtn_->setBackgroundImage(UIImage::named(QStringLiteral("invite_btn")));
        actionBtn_->setTitle(QStringLiteral("邀请"));
        actionBtn_->setTitleColor(QColor(255, 106, 106));
        return;
    }
    UIImageCache::shared().setImage(headerImg_, user->img_info() ? user->img_info()->src() : QString(), placeholder);
    descLab_->setText(QStringLiteral("荟页昵称：%1").arg(user->nickname()));
    descLab_->setTextColor(Qt::black);
    ATAccountPtr me = BXCDataHelper::sharedInstance()->account();
    // The signed-in account's id is compared as a double with the user's JSON id. An account id of
    // 0 never counts as self, so the button stays visible.
    const bool self = me && me->base_id() != 0 && user->base_id().json().toDouble() == double(me->base_id());
    actionBtn_->setVisible(!self);
    const int fr = user->follower_status().intValue();
    const int fg = user->following_status().intValue();
    // The follow buttons' pictures that every user list shows, at this button's size.
    if (fg == 1 && (fr == 0 || fr == 1)) {
        actionBtn_->setTitle(fr == 1 ? QStringLiteral("相互关注") : QStringLiteral("已关注"));
        actionBtn_->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_follow_btn")));
        actionBtn_->setTitleColor(Qt::white);
    } else if (fg == 0 && (fr == 0 || fr == 1)) {
        actionBtn_->setTitle(QStringLiteral("关注"));
        actionBtn_->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_guanzhu_btn")));
        actionBtn_->setTitleColor(QColor(255, 70, 70));
    }
    // The note from waitingNote is shown over the button, after the title and picture have been
    // set.
    BXChanges::showWaiting(actionBtn_, BXChanges::waitingNote(user));
}
