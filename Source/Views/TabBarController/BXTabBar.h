#pragma once
#include "Platform/UI/UIView.h"
#include "Source/Views/TabBarController/BXTabBarItem.h"

#include <QList>
#include <QMarginsF>
#include <QPointer>

class UIImageView;

// Told of touches on the bar.
class BXTabBarDelegate
{
public:
    virtual ~BXTabBarDelegate() = default;
    virtual bool tabBarShouldSelectItemAtIndex(class BXTabBar *bar, int index) = 0;
    virtual void tabBarDidSelectItemAtIndex(class BXTabBar *bar, int index) = 0;
};

// The custom tab bar: a background image and the drawn items side by side;
// the middle item stands above the bar as a circle.
class BXTabBar : public UIView
{
    Q_OBJECT
public:
    explicit BXTabBar(QWidget *parent = nullptr);

    BXTabBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(BXTabBarDelegate *d) { m_delegate = d; }
    QList<BXTabBarItem *> items() const;
    void setItems(const QList<BXTabBarItem *> &items);
    BXTabBarItem *selectedItem() const { return m_selectedItem; }
    void setSelectedItem(BXTabBarItem *item);
    UIImageView *backgroundImage() const { return m_background; }
    QMarginsF contentEdgeInsets() const { return m_insets; }
    void setContentEdgeInsets(const QMarginsF &m) { m_insets = m; setNeedsLayout(); }
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool on);
    double itemWidth() const { return m_itemWidth; }
    void setItemWidth(double w);
    double minimumContentHeight() const;

    void tabBarItemWasSelected(BXTabBarItem *item);
    // Acts as if the item at the index were touched.
    void updowntouch(int index);
    void setHeight(double h);
    // Brings the bar and its items in front of the content.
    void raiseWithItems();

protected:
    void layoutSubviews() override;
    void moveEvent(QMoveEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    BXTabBarDelegate *m_delegate = nullptr;
    QList<QPointer<BXTabBarItem>> m_items;
    QPointer<BXTabBarItem> m_selectedItem;
    UIImageView *m_background = nullptr;
    QMarginsF m_insets;
    bool m_translucent = false;
    double m_itemWidth = 0;
};
