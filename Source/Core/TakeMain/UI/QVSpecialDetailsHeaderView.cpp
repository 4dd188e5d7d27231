/*
 * Builds the head of a special topic's page and fills it from a QVSpecialDetailsHeaderModel. The
 * constructor creates and styles every child. layoutSubviews places the children below a picture
 * whose height follows the screen width, using the same arithmetic as headerHeight. fill draws a
 * record and sets the subscribe button's state and border through setSubscribed.
 */
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/Widgets/BXBorderButton.h"

namespace {
// Parses a hex colour string through UIcolortool.
QColor hex(const char *h) { return UIcolortool::colorWithHexString(QString::fromLatin1(h)); }
// On a 375-point screen the picture is 315 wide and about 151.4 tall, which makes headerHeight
// about 290.4.
double pictureHeight() { return (UI::screenWidth() - 60) * 0.4807692307692308; }
}

QVSpecialDetailsHeaderView::QVSpecialDetailsHeaderView(QWidget *parent)
    : UIView(parent)
{
    setObjectName(QStringLiteral("headerView"));
    setBackgroundColor(Qt::white);
    m_image = new UIImageView(this);
    m_image->setObjectName(QStringLiteral("imageView"));
    m_image->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_title = new UILabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(UIFont::systemFont(13));
    m_title->setTextColor(hex("666666"));
    m_title->setNumberOfLines(3);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_articles = new UILabel(this);
    m_articles->setObjectName(QStringLiteral("articleLabel"));
    m_subscribers = new UILabel(this);
    m_subscribers->setObjectName(QStringLiteral("subscribeLabel"));
    for (UILabel *l : {m_articles, m_subscribers}) {
        l->setFont(UIFont::systemFont(12));
        l->setTextColor(hex("8B8B8B"));
    }
    m_contribute = new BXBorderButton(this);
    m_contribute->setObjectName(QStringLiteral("contributeBtn"));
    // The tags let a shared handler tell the contribute and subscribe buttons apart.
    UI::setTag(m_contribute, kContributeTag);
    m_contribute->setTitle(QStringLiteral("投稿"));
    m_contribute->setTitleColor(hex("5F81FF"));
    m_subscribe = new BXBorderButton(this);
    m_subscribe->setObjectName(QStringLiteral("subscribeBtn"));
    UI::setTag(m_subscribe, kSubscribeTag);
    m_subscribe->setTitle(QStringLiteral("订阅"), UIButton::Normal);
    m_subscribe->setTitle(QStringLiteral("已订阅"), UIButton::Selected);
    m_subscribe->setTitleColor(hex("FF4646"), UIButton::Normal);
    m_subscribe->setTitleColor(hex("8B8B8B"), UIButton::Selected);
    for (BXBorderButton *b : {m_contribute, m_subscribe}) {
        b->setTitleFont(UIFont::systemFont(13));
        b->setCornerRadius(5);
        b->setBorderWidth(1);
    }
    m_contribute->setBorderColor(hex("5F81FF"));
    m_band = new UIView(this);
    m_band->setBackgroundColor(QColor(242, 242, 242));
    // Sized at construction, so the header already has its final height before any layout pass.
    UI::setFrame(this, QRectF(0, 0, UI::screenWidth(), headerHeight()));
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->show();
}

double QVSpecialDetailsHeaderView::headerHeight() { return pictureHeight() + 139; }

void QVSpecialDetailsHeaderView::fill(const QVSpecialDetailsHeaderModelPtr &special)
{
    if (!special)
        return;
    const BXPicturePtr pic = special->img_info();
    UIImageCache::shared().setImage(m_image, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(special->describe());
    m_articles->setText(QStringLiteral("文章 %1").arg(special->article_count().longLongValue()));
    m_subscribers->setText(QStringLiteral("订阅 %1").arg(special->subscribe_count().longLongValue()));
    setSubscribed(special->is_subscribed());
    // A subscription whose last write got no answer waits for what the service says.
    BXChanges::showWaiting(m_subscribe, BXChanges::waitingNote(special));
}

void QVSpecialDetailsHeaderView::setSubscribed(bool on)
{
    m_subscribe->setSelected(on);
    // The border follows the title colour of the same state: grey when subscribed, red otherwise.
    m_subscribe->setBorderColor(on ? hex("8B8B8B") : hex("FF4646"));
}

void QVSpecialDetailsHeaderView::layoutSubviews()
{
    UIView::layoutSubviews();
    const double W = UI::frame(this).width();
    const double ph = pictureHeight();
    UI::setFrame(m_image, QRectF(30, 10, W - 60, ph));
    UI::setFrame(m_title, QRectF(30, ph + 18, W - 60, 58));
    // Below the picture, the title runs from ph + 18 to ph + 76 and the button row from ph + 86 to
    // ph + 113. The grey band runs from ph + 129 to ph + 139, which is where headerHeight ends.
    const double rowY = ph + 86;
    UI::setFrame(m_articles, QRectF(30, rowY, 70, 27));
    UI::setFrame(m_subscribers, QRectF(100, rowY, 80, 27));
    // Both buttons are 60 wide. The subscribe button ends 30 points from the right, and the
    // contribute button sits 10 points to its left.
    UI::setFrame(m_subscribe, QRectF(W - 30 - 60, rowY, 60, 27));
    UI::setFrame(m_contribute, QRectF(W - 30 - 130, rowY, 60, 27));
    UI::setFrame(m_band, QRectF(0, ph + 129, W, 10));
}
