/*
 * Declares the tab item widget. Setters store images, title, offsets and badge state, and most of
 * them call update(). Every paint works out the geometry again from these values. layoutFor and
 * the static fitTitle are public so that geometry can be computed without painting, and lastDrawn
 * returns what the latest paint used.
 */
#pragma once
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <QWidget>

// One drawn item of the tab bar: image over title; the item titled "发文" is
// the raised middle circle. Fires on touch down.
class BXTabBarItem : public QWidget
{
    Q_OBJECT
public:
    explicit BXTabBarItem(QWidget *parent = nullptr);

    // 0 means unset. The bar then uses its own height for this item, and minimumContentHeight
    // skips it.
    double itemHeight() const { return m_itemHeight; }
    // Nothing is redrawn or relaid here; the new height applies at the bar's next layout pass.
    void setItemHeight(double h) { m_itemHeight = h; }
    QString title() const { return m_title; }
    void setTitle(const QString &t);
    QPointF titlePositionAdjustment() const { return m_titleOffset; }
    void setTitlePositionAdjustment(const QPointF &p) { m_titleOffset = p; update(); }
    QPointF imagePositionAdjustment() const { return m_imageOffset; }
    void setImagePositionAdjustment(const QPointF &p) { m_imageOffset = p; update(); }
    QPointF badgePositionAdjustment() const { return m_badgeOffset; }
    void setBadgePositionAdjustment(const QPointF &p) { m_badgeOffset = p; update(); }
    QVariantMap unselectedTitleAttributes() const { return m_unselectedAttrs; }
    void setUnselectedTitleAttributes(const QVariantMap &a) { m_unselectedAttrs = a; }
    QVariantMap selectedTitleAttributes() const { return m_selectedAttrs; }
    void setSelectedTitleAttributes(const QVariantMap &a) { m_selectedAttrs = a; }

    QString badgeValue() const { return m_badgeValue; }
    void setBadgeValue(const QString &v);
    QColor badgeBackgroundColor() const { return m_badgeBg; }
    void setBadgeBackgroundColor(const QColor &c) { m_badgeBg = c; update(); }
    QColor badgeTextColor() const { return m_badgeText; }
    void setBadgeTextColor(const QColor &c) { m_badgeText = c; update(); }
    QPixmap badgeBackgroundImage() const { return m_badgeImage; }
    void setBadgeBackgroundImage(const QPixmap &p) { m_badgeImage = p; update(); }
    QFont badgeTextFont() const { return m_badgeFont; }
    void setBadgeTextFont(const QFont &f) { m_badgeFont = f; update(); }

    void setFinishedSelectedImage(const QPixmap &selected, const QPixmap &unselected);
    QPixmap finishedSelectedImage() const { return m_selectedImage; }
    QPixmap finishedUnselectedImage() const { return m_unselectedImage; }
    void setBackgroundSelectedImage(const QPixmap &selected, const QPixmap &unselected);
    QPixmap backgroundSelectedImage() const { return m_selectedBg; }
    QPixmap backgroundUnselectedImage() const { return m_unselectedBg; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool on);

    // What drawing decided last time (tests read it).
    struct Drawn {
        // All rects are in the item's own coordinates. image may be empty when no pixmap is set or
        // when fitTitle shrank it to zero height.
        QRectF image;
        QRectF title;
        bool titleShown = false;
        QColor titleColor;
        double fontSize = 0;
        QRectF badge;
        // True for values of 100 or more, which draw a picture instead of a disc with text.
        bool badgeImage = false;
        bool badgeVisible = false;
    };
    // Holds only what the latest paint computed. Before the first paint every field is default.
    Drawn lastDrawn() const { return m_drawn; }
    // The drawing numbers for an item of this size on a screen of height s.
    // visibleH: how much of the item shows from its top (the rest lies below the window).
    Drawn layoutFor(double w, double h, double s, double visibleH = -1) const;
    // This is static and reads only its arguments, so layout numbers can be checked without a
    // widget.
    static void fitTitle(Drawn &d, double w, double h, bool middle, double visibleH);
    // Returns the item's full height when it has no parent.
    double visibleHeight() const;

Q_SIGNALS:
    // Emitted on press, not on release, for the left button only.
    void touchDown();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    double m_itemHeight = 0;
    QString m_title;
    QPointF m_titleOffset, m_imageOffset, m_badgeOffset;
    QVariantMap m_unselectedAttrs, m_selectedAttrs;
    QString m_badgeValue;
    QColor m_badgeBg;
    // White by default. setBadgeValue later sets it transparent or white depending on whether the
    // value is a positive number.
    QColor m_badgeText = Qt::white;
    QPixmap m_badgeImage;
    QFont m_badgeFont;
    QPixmap m_selectedImage, m_unselectedImage, m_selectedBg, m_unselectedBg;
    bool m_selected = false;
    // Overwritten at the start of every paintEvent.
    Drawn m_drawn;
};
