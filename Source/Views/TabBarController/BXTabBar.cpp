/*
 * Draws the tab bar as a background image view plus a row of BXTabBarItem widgets that sit beside
 * the bar in its parent rather than inside it. Because the items are not children, layoutSubviews
 * offsets their frames by the bar's top-left, and the move, hide and show handlers carry position
 * and visibility over to them by hand. setItems wires each item's touchDown to
 * tabBarItemWasSelected. That method asks the delegate first, then calls setSelectedItem and
 * reports the final index. The item at index 2 is laid out as a square lifted above the bar and
 * masked to a circle.
 */
#include "Source/Views/TabBarController/BXTabBar.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Views/TabBarController/BXTabBarItem.h"

#include <cmath>

namespace {
double rnd(double x)
{
    // Rounds half away from zero after narrowing to float: 63.5 gives 64 and -2.5 gives -3.
    return double(std::round(float(x)));
}
}

BXTabBar::BXTabBar(QWidget *parent)
    : UIView(parent)
{
    setObjectName(QStringLiteral("BXTabBar"));
    // The background is a real child of the bar, so it moves and hides with it, unlike the items.
    m_background = new UIImageView(this);
    m_background->setObjectName(QStringLiteral("tabBarBackground"));
    addSubview(m_background);
    setTranslucent(false);
}

QList<BXTabBarItem *> BXTabBar::items() const
{
    QList<BXTabBarItem *> out;
    // Entries whose guarded pointer went null after the item was destroyed are skipped. Every
    // index handed to the delegate counts only the live items.
    for (const auto &i : m_items)
        if (i)
            out.append(i);
    return out;
}

void BXTabBar::setItems(const QList<BXTabBarItem *> &items)
{
    // Old items that are missing from the new list are scheduled for deletion. Items passed in
    // again are kept alive.
    for (const auto &old : m_items)
        if (old && !items.contains(old.data()))
            old->deleteLater();
    m_items.clear();
    for (BXTabBarItem *item : items) {
        m_items.append(item);
        QPointer<BXTabBarItem> weak(item);
        connect(item, &BXTabBarItem::touchDown, this, [this, weak] {
            if (weak)
                tabBarItemWasSelected(weak);
        });
        // Items live beside the bar so that the middle circle can stand above its top edge.
        QWidget *host = parentWidget() ? parentWidget() : this;
        UI::addSubview(host, item);
    }
    setNeedsLayout();
}

void BXTabBar::setSelectedItem(BXTabBarItem *item)
{
    if (item == m_selectedItem)
        return;
    if (m_selectedItem)
        m_selectedItem->setSelected(false);
    m_selectedItem = item;
    if (item)
        item->setSelected(true);
}

void BXTabBar::setTranslucent(bool on)
{
    m_translucent = on;
    m_background->setBackgroundColor(Qt::transparent);
    m_background->setImage(UIImage::named(QStringLiteral("tab_bar_bg")));
}

void BXTabBar::setItemWidth(double w)
{
    if (w > 0)
        m_itemWidth = w;
}

double BXTabBar::minimumContentHeight() const
{
    const double h = UI::frame(this).height();
    double best = h;
    for (const auto &i : m_items)
        if (i && i->itemHeight() > 0 && i->itemHeight() < best)
            best = i->itemHeight();
    return best;
}

void BXTabBar::tabBarItemWasSelected(BXTabBarItem *item)
{
    // An item that is no longer in the live list is ignored, so a stale touch cannot select it.
    const int index = items().indexOf(item);
    if (index < 0)
        return;
    if (m_delegate && !m_delegate->tabBarShouldSelectItemAtIndex(this, index))
        return;
    setSelectedItem(item);
    if (m_delegate)
        m_delegate->tabBarDidSelectItemAtIndex(this, items().indexOf(m_selectedItem));
}

void BXTabBar::updowntouch(int index)
{
    const QList<BXTabBarItem *> all = items();
    if (index >= 0 && index < all.size())
        tabBarItemWasSelected(all[index]);
}

void BXTabBar::setHeight(double h)
{
    QRectF f = frame();
    f.setHeight(h);
    setFrame(f);
}

void BXTabBar::layoutSubviews()
{
    const double W = UI::frame(this).width(), H = UI::frame(this).height(), S = UI::screenHeight();
    // The background's top sits at H minus minimumContentHeight. For example, with H 39 and a
    // smallest item height of 35, it starts at y 4 and is H tall.
    m_background->setFrame(QRectF(0, H - minimumContentHeight(), W, H));
    const QList<BXTabBarItem *> all = items();
    if (all.isEmpty())
        return;
    // Items hosted by the parent need the bar's top-left added to their frames, for example (0,
    // 529). Items that are children of the bar need no offset.
    const QPointF origin = all.first()->parentWidget() == this ? QPointF() : frame().topLeft();
    // The inner width is split evenly: 320 points across five items with zero insets gives 64
    // each.
    setItemWidth(rnd((W - m_insets.left() - m_insets.right()) / all.size()));
    for (int k = 0; k < all.size(); ++k) {
        BXTabBarItem *item = all[k];
        const double h = item->itemHeight() > 0 ? item->itemHeight() : H;
        const double x = m_insets.left() + k * m_itemWidth;
        // An item taller than the bar gets a negative y and rises above the bar's top. For
        // example, h 49 with H 39 gives y -10.
        double y = rnd(H - h) - m_insets.top();
        if (k == 2) {
            // The lift is 18.5 at screen height 568 or at most 480, and 17.5 otherwise, scaled by
            // S/568. For S 667 that is 17.5 × 667 / 568 ≈ 20.6 points.
            const double lift = (S == 568 || S <= 480) ? 18.5 : 17.5;
            y -= lift * S / 568.0;
            UI::setFrame(item, QRectF(x, y, m_itemWidth, m_itemWidth).translated(origin));
            const int side = int(std::lround(m_itemWidth));
            item->setMask(QRegion(0, 0, side, side, QRegion::Ellipse));
            // The lists above the bar keep room at their end for it.
            UIScrollView::standOverListEnds(item);
        } else {
            UI::setFrame(item, QRectF(x, y, m_itemWidth, h - m_insets.bottom()).translated(origin));
        }
        // The items are not children, so they copy the bar's hidden state here. They are raised so
        // that content added to the parent later does not cover them.
        item->setVisible(!isHidden());
        item->raise();
        item->update();
    }
}

void BXTabBar::raiseWithItems()
{
    raise();
    for (BXTabBarItem *item : items())
        item->raise();
}

void BXTabBar::moveEvent(QMoveEvent *e)
{
    UIView::moveEvent(e);
    // Parent-hosted items are placed relative to the bar, so every move of the bar must place them
    // again.
    layoutSubviews();
}

void BXTabBar::hideEvent(QHideEvent *e)
{
    UIView::hideEvent(e);
    // Child items hide along with the bar. Only the items hosted elsewhere need hiding by hand.
    for (BXTabBarItem *item : items())
        if (item->parentWidget() != this)
            item->hide();
}

void BXTabBar::showEvent(QShowEvent *e)
{
    UIView::showEvent(e);
    for (BXTabBarItem *item : items())
        item->show();
    layoutSubviews();
}
