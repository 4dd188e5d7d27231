/*
 * Builds a section header: a white panel with a red marker bar, a bold title, a grey "more" button
 * and a hairline along the bottom, all placed from the view's bounds. Tapping "more" calls the
 * delegate with the view's tag, but only while the owner object passed with the delegate still
 * exists.
 */
#include "Source/Core/TakeMain/UI/BXDiscoverHomeHeaderView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"

BXDiscoverHomeHeaderView::BXDiscoverHomeHeaderView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    m_main = new UIView(this);
    m_main->setObjectName(QStringLiteral("mainview"));
    m_main->setBackgroundColor(Qt::white);
    m_bar = new UIView(m_main);
    m_bar->setBackgroundColor(QColor(221, 27, 56));
    m_left = new UILabel(m_main);
    m_left->setObjectName(QStringLiteral("leftText"));
    m_left->setFont(UIFont::boldSystemFont(15));
    m_left->setTextColor(QColor(51, 51, 51));
    m_more = new UIButton(m_main);
    m_more->setObjectName(QStringLiteral("more"));
    m_more->setTitle(QStringLiteral("更多 ›"));
    m_more->setTitleColor(QColor(139, 140, 146));
    m_more->setTitleFont(UIFont::systemFont(13));
    m_more->addAction([this]() {
        // The delegate is held as a raw pointer, so the guarded owner is checked instead; once the
        // owner is destroyed it reads null and taps do nothing.
        if (m_delegate && m_owner)
            m_delegate->clickMoreBtn(tag());
    });
    m_line = new UIView(m_main);
    m_line->setObjectName(QStringLiteral("lineVidew"));
    m_line->setBackgroundColor(QColor(231, 231, 231));
    for (QWidget *w : std::initializer_list<QWidget *>{m_main, m_bar, m_left, m_more, m_line})
        w->show();
    layoutSubviews();
}

void BXDiscoverHomeHeaderView::setTitle(const QString &t)
{
    m_titleText = t;
    m_left->setText(t);
}

void BXDiscoverHomeHeaderView::setDelegate(BXDiscoverHomeHeaderViewDelegate *d, QObject *owner)
{
    m_delegate = d;
    m_owner = owner;
}

void BXDiscoverHomeHeaderView::layoutSubviews()
{
    const QRectF b = bounds();
    m_main->setFrame(QRectF(0, 0, b.width(), b.height()));
    // The 3×15 bar is centred vertically, so for a 44-high header it starts at y 14.5.
    m_bar->setFrame(QRectF(10, (b.height() - 15) / 2, 3, 15));
    UI::setFrame(m_left, QRectF(20, 0, b.width() - 100, b.height()));
    m_more->setFrame(QRectF(b.width() - 70, 0, 60, b.height()));
    m_line->setFrame(QRectF(0, b.height() - 0.5, b.width(), 0.5));
}
