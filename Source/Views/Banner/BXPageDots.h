#pragma once
#include "Source/Views/Banner/BannerCover.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <tuple>

// The page dots of the banner pager.
class BXPageDots : public QWidget, public BannerCover
{
    Q_OBJECT
public:
    explicit BXPageDots(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int n);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool on);
    QColor currentPageIndicatorTintColor() const { return m_currentColor; }
    void setCurrentPageIndicatorTintColor(const QColor &c);
    QColor pageIndicatorTintColor() const { return m_normalColor; }
    void setPageIndicatorTintColor(const QColor &c);

    // The width the dots need for n pages.
    static QSize sizeForNumberOfPages(int n);
    // Whether any dot is drawn (shown, with pages, and not a hidden single page).
    bool showsDots() const;
    // The dots as they are drawn (transparent around them; nothing drawn: an empty picture).
    QPixmap picture() override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    QColor m_currentColor = Qt::white;
    QColor m_normalColor = QColor(255, 255, 255, 128);
    // The dots drawn once for the state they show.
    QPixmap m_drawn;
    std::tuple<int, int, QRgb, QRgb, QSize, qreal> m_drawnFor;
};
