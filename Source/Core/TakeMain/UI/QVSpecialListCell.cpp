/*
 * Draws one row for a user, a magazine or a special topic, chosen by m_viewType (1, 2, anything
 * else) and not by the record's own type. setModel resets the shared views and fills them for that
 * kind. layoutSubviews sizes everything from the row height and screen width, and a tap on the
 * toggle goes only to the delegate. updateModelData and writeState put a new toggle value into the
 * record under the field name for the kind, and the row redraws from it.
 */
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"

#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Views/BXUnknownState.h"

namespace {
QColor hex(const char *h) { return UIcolortool::colorWithHexString(QString::fromLatin1(h)); }
// This is an exact comparison: only a width of 320 counts as small.
bool isSmallScreen() { return UI::screenWidth() == 320; }

template<class T> std::shared_ptr<T> as(const BXModelPtr &m)
{
    // Returns null for a null record or for one whose meta does not inherit T's, so callers test
    // the result.
    return m && m->meta().inherits(T::staticMeta()) ? std::static_pointer_cast<T>(m) : nullptr;
}
}

QVSpecialListCell::QVSpecialListCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    UIView *c = contentView();
    m_bg = new UIView(c);
    m_bg->setObjectName(QStringLiteral("bgView_"));
    m_bg->setBackgroundColor(Qt::white);
    m_img = new BXRoundImageView(m_bg);
    m_img->setObjectName(QStringLiteral("specialImg_"));
    m_img->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_badge = new UIImageView(UIImage::named(QStringLiteral("icon_v")), m_bg);
    m_badge->setObjectName(QStringLiteral("user_V_"));
    m_badge->hide();
    m_name = new UILabel(m_bg);
    m_name->setObjectName(QStringLiteral("specialLab_"));
    m_name->setFont(UIFont::systemFont(16));
    m_name->setTextColor(hex("333333"));
    m_desc = new UILabel(m_bg);
    m_desc->setObjectName(QStringLiteral("describeLab_"));
    m_desc->setFont(UIFont::systemFont(13));
    m_desc->setTextColor(hex("8B8B8B"));
    m_desc->setNumberOfLines(0);
    m_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_btn = new BXBorderButton(m_bg);
    m_btn->setObjectName(QStringLiteral("subscribeBtn_"));
    m_btn->setCornerRadius(5);
    m_btn->setBorderWidth(1);
    m_btn->addAction([this]() { clickSubscribeBtn(); });
    m_line = new UIView(m_bg);
    m_line->setObjectName(QStringLiteral("lineView"));
    m_line->setBackgroundColor(hex("E7E7E7"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_bg, m_img, m_name, m_desc, m_btn, m_line})
        w->show();
}

// The height is chosen by the record's meta, not the view type: 124 for topics and magazines, 75
// for users, and 0 for null or anything else.
double QVSpecialListCell::heightWithModel(const BXModelPtr &model)
{
    if (!model)
        return 0;
    const BXMeta &m = model->meta();
    if (m.inherits(BXSpecialModel::staticMeta()) || m.inherits(BXMagazineModel::staticMeta()))
        return 124;
    if (m.inherits(BXUser::staticMeta()))
        return 75;
    return 0;
}

void QVSpecialListCell::setDelegate(QVSpecialListCellDelegate *d)
{
    m_delegate = d;
    // A QObject delegate is also held through a QPointer so that its destruction can be noticed in
    // delegate().
    QObject *o = dynamic_cast<QObject *>(d);
    m_delegateObject = o;
    m_delegateIsObject = o != nullptr;
}

QVSpecialListCellDelegate *QVSpecialListCell::delegate() const
{
    // A QObject delegate that has since been destroyed reads as none; a plain delegate is returned
    // as given.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void QVSpecialListCell::clickSubscribeBtn()
{
    if (QVSpecialListCellDelegate *d = delegate())
        d->clickSubscribeBtn(m_btn, this);
}

void QVSpecialListCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    setModel(model);
}

void QVSpecialListCell::setModel(const BXModelPtr &model)
{
    m_model = model;
    const bool shortScreen = BXSearchViews::isShortScreen();
    QString normalTitle;
    // Cells are reused across records, so every view state a kind sets is put back first: font,
    // shadow, corners, border, badge and button visibility.
    m_btn->setTitleFont(UIFont::systemFont(14));
    BXSearchViews::setCoverShadow(m_img, false);
    m_img->setCornerRadius(0);
    m_img->setBorder(0, QColor());
    m_badge->hide();
    m_btn->show();
    bool mutual = false;
    bool following = false;
    if (m_viewType == 1) {
        BXUserPtr user = as<BXUser>(model);
        const BXPicturePtr pic = user ? user->img_info() : nullptr;
        UIImageCache::shared().setImage(m_img, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("icon_touxiang")));
        m_badge->setVisible(user && user->title().longLongValue() != 0);
        m_name->setText(user ? user->nickname() : QString());
        m_desc->setText(user ? user->base_description() : QString());
        // The toggle hides for a missing user or for the signed-in user's own row.
        m_btn->setHidden(!user || BXSearchViews::isSignedInUser(user->base_id().longLongValue()));
        normalTitle = QStringLiteral("关注");
        m_btn->setTitleColor(hex("FF4646"), UIButton::Normal);
        m_btn->setTitleColor(hex("333333"), UIButton::Selected);
        following = user && user->following_status().longLongValue() != 0;
        mutual = user && user->follower_status().longLongValue() != 0;
        // Selected means following_status is set. The border takes the Selected title colour when
        // following and the Normal one otherwise.
        m_btn->setSelected(following);
        m_btn->setBorderColor(following ? hex("333333") : hex("FF4646"));
    } else {
        QString src, name, desc;
        bool subscribed = false;
        if (m_viewType == 2) {
            if (BXMagazineModelPtr mag = as<BXMagazineModel>(model)) {
                src = mag->img_info() ? mag->img_info()->src() : QString();
                name = mag->title();
                desc = mag->base_description();
                subscribed = mag->is_subscribed().longLongValue() != 0;
            }
            // The cover shadow is set for kind 2 even when the record is not a magazine and its
            // texts stay empty.
            BXSearchViews::setCoverShadow(m_img, true);
        } else if (BXSpecialModelPtr sp = as<BXSpecialModel>(model)) {
            src = sp->img_info() ? sp->img_info()->src() : QString();
            name = sp->name();
            desc = sp->describe();
            subscribed = sp->is_subscribed().longLongValue() != 0;
        }
        UIImageCache::shared().setImage(m_img, src, UIImage::named(QStringLiteral("image_default")));
        m_name->setText(name);
        m_desc->setText(desc);
        normalTitle = QStringLiteral("订阅");
        m_btn->setTitleColor(hex("333333"), UIButton::Normal);
        m_btn->setTitleColor(hex("8B8B8B"), UIButton::Selected);
        m_btn->setSelected(subscribed);
        // As for users, the border follows the title colour of the current state.
        m_btn->setBorderColor(subscribed ? hex("8B8B8B") : hex("333333"));
    }
    BXChanges::showWaiting(m_btn, BXChanges::waitingNote(model));
    if (shortScreen)
        m_btn->setTitleFont(UIFont::systemFont(11));
    m_btn->setTitle(normalTitle, UIButton::Normal);
    // When follower_status is set, the Selected title becomes the mutual one at size 12, or 9 on
    // short screens. If following_status is not set, the Normal title shows instead, so the font
    // goes back to 14 or 11.
    if (m_viewType == 1 && mutual) {
        m_btn->setTitle(QStringLiteral("相互关注"), UIButton::Selected);
        m_btn->setTitleColor(hex("8B8B8B"), UIButton::Selected);
        m_btn->setTitleFont(UIFont::systemFont(shortScreen ? 9 : 12));
        if (following) {
            m_btn->setBorderColor(hex("8B8B8B"));
        } else {
            m_btn->setTitleFont(UIFont::systemFont(shortScreen ? 11 : 14));
        }
    } else {
        m_btn->setTitle(QStringLiteral("已%1").arg(normalTitle), UIButton::Selected);
    }
    setNeedsLayout();
}

void QVSpecialListCell::updateModelData(int value)
{
    writeState(m_model, m_viewType, value);
    setModel(m_model);
}

void QVSpecialListCell::writeState(const BXModelPtr &record, int viewType, int value)
{
    if (!record)
        return;
    // Kind 1 writes following_status and every other kind writes is_subscribed; a null record is
    // ignored.
    record->setFieldValue(viewType == 1 ? QStringLiteral("following_status") : QStringLiteral("is_subscribed"), value);
}

void QVSpecialListCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double S = UI::screenWidth();
    const bool small = isSmallScreen();
    const double h = UI::frame(this).height();
    // The row and its content always span the screen width, whatever width the table gave.
    UI::setFrame(this, QRectF(UI::frame(this).topLeft(), QSizeF(S, h)));
    UI::setFrame(contentView(), QRectF(0, 0, S, h));
    // A record bound through the base class that differs from m_model is drawn before sizing.
    if (model_source() && model_source() != m_model)
        setModel(model_source());
    const double w = S;
    m_bg->setFrame(QRectF(0, 0, w, h));
    // The picture is a square set 10 in from the top and left: a 124 row gives a side of 104, and
    // a 75 row gives 55.
    const double side = std::max(0.0, h - 20);
    m_img->setFrame(QRectF(10, 10, side, side));
    if (m_viewType == 1) {
        m_img->setCornerRadius(side / 2);
        m_img->setBorder(0.5, hex("E7E7E7"));
        // The badge is bottom-aligned with the picture on its lower-right corner and sticks out 2
        // past its right edge.
        m_badge->setFrame(QRectF(10 + side - 14, 10 + side - 16, 16, 16));
        m_badge->raise();
    }
    const double bw = small ? 40 : 60;
    const double bh = small ? 20 : 27;
    // The button is centred vertically at the right. At W 375 and h 124 it is 60 by 27 at x 305, y
    // 48.5, which leaves the name 181 wide from x 124.
    m_btn->setFrame(QRectF(w - bw - 10, (h - bh) / 2, bw, bh));
    const double nameX = 10 + side + 10;
    const double nameW = w - nameX - bw - 10;
    const double nameH = small ? 25 : 30;
    if (small) {
        m_name->setFont(UIFont::systemFont(14));
        m_desc->setFont(UIFont::systemFont(11));
    } else {
        m_name->setFont(UIFont::systemFont(16));
        m_desc->setFont(UIFont::systemFont(13));
    }
    UI::setFrame(m_name, QRectF(nameX, 10, nameW, nameH));
    const double descW = std::max(0.0, nameW - 10);
    // The description gets what the row has left under the name and is cut to it: 124 - 40 - 10
    // gives 74 on a full-size screen.
    const double room = std::max(0.0, h - (10 + nameH) - 10);
    const double textH = SizeCalculate::sc_calculateHeightInFont(m_desc->text(), m_desc->font(), descW);
    UI::setFrame(m_desc, QRectF(nameX, 10 + nameH, descW, std::min(textH, room)));
    m_line->setFrame(QRectF(0, h - 0.5, w, 0.5));
}
