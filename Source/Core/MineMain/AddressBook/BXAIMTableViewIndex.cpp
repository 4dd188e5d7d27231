/*
 * Draws a column of letters and maps pointer positions back to them. layoutSubviews works out the
 * slot height and the top offset, paintEvent draws each letter centred in its slot, and press or
 * drag events turn y into a position through indexAtY and pass it to the delegate.
 */
#include "Source/Core/MineMain/AddressBook/BXAIMTableViewIndex.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

BXAIMTableViewIndex::BXAIMTableViewIndex(QWidget *parent)
    : UIView(parent)
{
}

void BXAIMTableViewIndex::setIndexes(const QStringList &indexes)
{
    m_indexes = indexes;
    isLayedOut = false;
    layoutSubviews();
    update();
}

void BXAIMTableViewIndex::layoutSubviews()
{
    UIView::layoutSubviews();
    const int n = int(m_indexes.size());
    const double H = height();
    // With 26 letters and H=520, each slot is 20 and lettery is 0; with 10 letters and H=400,
    // slots are 25 and lettery is 75, which centres the column.
    m_letterHeight = n > 13 ? H / n : 25;
    m_lettery = (H - m_letterHeight * n) / 2;
    isLayedOut = true;
}

void BXAIMTableViewIndex::paintEvent(QPaintEvent *e)
{
    UIView::paintEvent(e);
    if (!isLayedOut)
        layoutSubviews();
    QPainter p(this);
    QFont f(QStringLiteral("Arial"));
    // The font size follows the slot height but stays between 8 and 12 pixels.
    f.setPixelSize(std::max(8, std::min(12, int(m_letterHeight))));
    p.setFont(f);
    p.setPen(QColor(0x77, 0x77, 0x77));
    for (int i = 0; i < m_indexes.size(); ++i)
        p.drawText(QRectF(0, m_lettery + i * m_letterHeight, width(), m_letterHeight), Qt::AlignCenter,
                   m_indexes.at(i));
}

int BXAIMTableViewIndex::indexAtY(double y) const
{
    const int n = int(m_indexes.size());
    if (n == 0 || m_letterHeight <= 0)
        return -1;
    // Above the first slot counts as the first letter.
    if (y < m_lettery)
        return 0;
    // For y=130, lettery=75 and height 25, this gives floor(2.2)=2; a y below the last slot is
    // clamped to n-1.
    int g = int(std::floor((y - m_lettery) / m_letterHeight));
    if (g >= n)
        g = n - 1;
    for (int i = g; i >= 0; --i) {
        // indexOf returns the first occurrence, so a repeated letter maps to its earliest
        // position.
        const int at = int(m_indexes.indexOf(m_indexes.at(i)));
        if (at >= 0)
            return at;
    }
    return -1;
}

void BXAIMTableViewIndex::sendEventToDelegate(double y)
{
    const int i = indexAtY(y);
    if (i >= 0 && m_delegate)
        m_delegate->tableViewIndexBar(this, i);
}

void BXAIMTableViewIndex::mousePressEvent(QMouseEvent *e)
{
    sendEventToDelegate(e->position().y());
    e->accept();
}

void BXAIMTableViewIndex::mouseMoveEvent(QMouseEvent *e)
{
    // A move reports only while the left button is held down.
    if (e->buttons() & Qt::LeftButton)
        sendEventToDelegate(e->position().y());
    e->accept();
}
