/*
 * A pill-shaped category button: a label inset 12.5 by 7.5 points inside a rounded, light grey
 * border, filled by selected state with light grey or the subclass's unselectedBackground().
 * sizeForName() returns the frame whose insets leave the label exactly the name's width,
 * setSelected() recolours the fill and text, and every resize lays the label out again.
 */
#include "Source/Shared/QVReleaseCategoryItem.h"

#include <cmath>

#include "Platform/UI/UIImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QVReleaseCategoryItem::QVReleaseCategoryItem(const QRectF &frame, QWidget *parent)
    : UIButton(parent)
{
    // A null frame leaves the geometry to the caller.
    if (!frame.isNull())
        UI::setFrame(this, frame);
    settingView();
}

QFont QVReleaseCategoryItem::itemFont() { return UIFont::systemFont(13); }

QSizeF QVReleaseCategoryItem::sizeForName(const QString &name)
{
    const QFontMetricsF fm(itemFont());
    // One line: the advance of the whole name (or its ink, when a glyph reaches beyond it)
    // and the font's line height, rounded up to whole points: frames are whole points, and
    // one rounded down would cut the name's last letter.
    const double width = std::max(fm.horizontalAdvance(name), fm.boundingRect(name).width());
    // The added 25 and 15 are the label's insets on both sides; a name 40.3 wide gives a width of
    // 66, leaving the label 41.
    return QSizeF(std::ceil(width) + 25, std::ceil(fm.height()) + 15);
}

void QVReleaseCategoryItem::settingView()
{
    auto *label = new UILabel(this);
    label->setObjectName(QStringLiteral("titleLable"));
    label->setFont(itemFont());
    // Lets taps pass through to the button beneath the label.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->show();
    m_titleLable = label;
    layoutSubviews();
}

void QVReleaseCategoryItem::setTitleText(const QString &text)
{
    m_titleText = text;
    if (m_titleLable)
        m_titleLable->setText(text);
}

void QVReleaseCategoryItem::setSelected(bool on)
{
    UIButton::setSelected(on);
    // Until this first runs m_fill is empty and paintEvent draws only the border.
    m_fill = on ? QColor(Qt::lightGray) : unselectedBackground();
    if (m_titleLable)
        m_titleLable->setTextColor(on ? QColor(Qt::white) : QColor(Qt::black));
    update();
}

void QVReleaseCategoryItem::layoutSubviews()
{
    const QRectF f = UI::frame(this);
    if (m_titleLable)
        UI::setFrame(m_titleLable, QRectF(12.5, 7.5, f.width() - 25, f.height() - 15));
}

void QVReleaseCategoryItem::resizeEvent(QResizeEvent *e)
{
    UIButton::resizeEvent(e);
    layoutSubviews();
}

void QVReleaseCategoryItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the 1-point stroke inside the widget; a radius of half the height
    // makes both ends round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = UI::frame(this).height() / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    if (m_fill && m_fill->alpha() > 0)
        p.fillPath(path, *m_fill);
    p.setPen(QPen(QColor(Qt::lightGray), 1));
    p.drawPath(path);
}
