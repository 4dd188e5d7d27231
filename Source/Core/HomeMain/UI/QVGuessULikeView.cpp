/*
 * The suggested-magazines strip: a title, a close button, a divider and an item area with one
 * cover and caption per magazine. setQuivArray rebuilds covers and captions and asks for a layout;
 * layoutSubviews splits the width evenly among them. One tap recogniser on the item area maps the
 * tap's x to a cover through magazineAt and pushes a magazine cover screen on the shared home
 * controller, while the close button goes to the delegate.
 */
#include "Source/Core/HomeMain/UI/QVGuessULikeView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"

#include <QGraphicsDropShadowEffect>

QVGuessULikeView::QVGuessULikeView(QWidget *parent)
    : UIView(parent)
    , m_titleLabel(new UILabel(this))
    , m_closeBtn(new UIButton(this))
    , m_lineView(new UIView(this))
    , m_itemView(new UIView(this))
{
    setObjectName(QStringLiteral("guessView"));
    UI::setBackgroundColor(this, Qt::white);
    BXAccountViews::roundCorners(this, 5);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setText(QStringLiteral("猜你喜欢"));
    m_titleLabel->setFont(UIFont::systemFont(14));
    m_titleLabel->setTextColor(Qt::black);
    m_titleLabel->setTextAlignment(Qt::AlignLeft);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setBackgroundImage(UIImage::named(QStringLiteral("channel_close_btn")));
    m_closeBtn->addAction([this] { clickClose(); });
    m_lineView->setObjectName(QStringLiteral("lineView"));
    UI::setBackgroundColor(m_lineView, QColor(211, 211, 211, 128));
    m_itemView->setObjectName(QStringLiteral("itemView"));
    // One recogniser for all covers; its location is in itemView coordinates, the same as the
    // cover frames.
    new UITapGestureRecognizer(m_itemView, [this](UITapGestureRecognizer *g) { clickImageView(g->location()); });
    for (QWidget *w : {static_cast<QWidget *>(m_titleLabel), static_cast<QWidget *>(m_closeBtn),
                       static_cast<QWidget *>(m_lineView), static_cast<QWidget *>(m_itemView)})
        w->show();
}

void QVGuessULikeView::setQuivArray(const QList<BXMagazineModelPtr> &list)
{
    m_quivArray = list;
    // Old covers and captions are deleted before new ones are made, and the lists cleared so they
    // hold no deleted widgets.
    qDeleteAll(m_pictures);
    qDeleteAll(m_titles);
    m_pictures.clear();
    m_titles.clear();
    // The covers share the strip's width: past a dozen they are slivers too thin to see or tap.
    constexpr qsizetype kMaxCovers = 12;
    // At most the first twelve get a cover; m_quivArray keeps the whole list, so cover i still
    // matches entry i.
    for (const BXMagazineModelPtr &m : list.mid(0, kMaxCovers)) {
        auto *picture = new UIImageView(m_itemView);
        picture->setContentMode(UIViewContentMode::ScaleAspectFill);
        auto *shadow = new QGraphicsDropShadowEffect(picture);
        shadow->setOffset(1, 1);
        shadow->setBlurRadius(2);
        shadow->setColor(QColor(0, 0, 0, 128));
        picture->setGraphicsEffect(shadow);
        // A null magazine or missing image info passes an empty address.
        BXHomeImages::setImage(picture, m && m->img_info() ? m->img_info()->src() : QString(),
                               UIImage::named(QStringLiteral("image_default")));
        auto *title = new UILabel(m_itemView);
        title->setText(m ? m->title() : QString());
        title->setFont(UIFont::systemFont(11));
        title->setTextAlignment(Qt::AlignHCenter);
        title->setTextColor(Qt::black);
        picture->show();
        title->show();
        m_pictures.append(picture);
        m_titles.append(title);
    }
    // Frames are set in layoutSubviews, not here.
    setNeedsLayout();
}

void QVGuessULikeView::layoutSubviews()
{
    const double w = width();
    UI::setFrame(m_titleLabel, QRectF(10, 10, w / 2, 15));
    UI::setFrame(m_closeBtn, QRectF(w - 35, 5, 25, 25));
    UI::setFrame(m_lineView, QRectF(10, 35, w - 20, 1));
    const int n = int(m_pictures.size());
    double bottom = 0;
    if (n > 0) {
        // Each cover is a square column of (w - 40) / n: w 355 and 3 covers give 105 each at x 10,
        // 125 and 240.
        const double u = (w - 40) / n;
        for (int i = 0; i < n; ++i) {
            UI::setFrame(m_pictures[i], QRectF((u + 10) * i + 10, 10, u, u));
            UI::setFrame(m_titles[i], QRectF((u + 10) * i + 10, u + 20, u, 20));
            // The caption's bottom, 10 + u + 10 + 20, is the same for every cover.
            bottom = std::max(bottom, u + 40);
        }
    }
    // The item area starts under the divider; with no covers it is only 10 high.
    UI::setFrame(m_itemView, QRectF(0, 36, w, bottom + 10));
}

BXMagazineModelPtr QVGuessULikeView::magazineAt(const QPointF &at) const
{
    // Hit-tested against the pictures' columns; a tap past the last one opens nothing.
    for (int i = 0; i < m_pictures.size(); ++i) {
        const QRectF f = UI::frame(m_pictures[i]);
        // Each column is widened 5 on either side so taps in the gaps count; the y of the tap is
        // not tested.
        if (at.x() >= f.left() - 5 && at.x() < f.right() + 5)
            return m_quivArray.value(i);
    }
    return nullptr;
}

void QVGuessULikeView::clickImageView(const QPointF &at)
{
    const BXMagazineModelPtr m = magazineAt(at);
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    // No magazine under the tap, or no home controller, opens nothing.
    if (!m || !home)
        return;
    auto *screen = new BXMagazineCoverViewController();
    // The screen gets the magazine's id as its "id" parameter text.
    screen->setParams({{QStringLiteral("id"), m->base_id().stringValue()}});
    home->PushController(screen);
}

void QVGuessULikeView::clickClose()
{
    // The delegate is the row holding the strip; without one the tap does nothing.
    if (m_delegate)
        m_delegate->clickCloseBtn();
}
