/*
 * Reads and writes a widget's frame one component at a time: each setter fetches the current
 * frame, changes one value and writes the whole frame back. Edge distances are measured against
 * the parent widget's frame, read as 0 without a parent, and the edge setters do nothing then.
 */
#include "Source/Category/UIViewFrame.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIGeometry.h"

#include <QWidget>

namespace {
QRectF f(const QWidget *w) { return UI::frame(w); }
}

QWidget *UIViewFrame::superview() const
{
    QWidget *s = m_view ? m_view->parentWidget() : nullptr;
    if (!s)
        BXLog(QStringLiteral("======= ***have not find superView*** ======="));
    return s;
}

double UIViewFrame::x() const { return f(m_view).x(); }
void UIViewFrame::setX(double v)
{
    QRectF r = f(m_view);
    r.moveLeft(v);
    UI::setFrame(m_view, r);
}
double UIViewFrame::y() const { return f(m_view).y(); }
void UIViewFrame::setY(double v)
{
    QRectF r = f(m_view);
    r.moveTop(v);
    UI::setFrame(m_view, r);
}
double UIViewFrame::width() const { return f(m_view).width(); }
void UIViewFrame::setWidth(double v)
{
    QRectF r = f(m_view);
    r.setWidth(v);
    UI::setFrame(m_view, r);
}
double UIViewFrame::height() const { return f(m_view).height(); }
void UIViewFrame::setHeight(double v)
{
    QRectF r = f(m_view);
    r.setHeight(v);
    UI::setFrame(m_view, r);
}
QPointF UIViewFrame::origin() const { return f(m_view).topLeft(); }
void UIViewFrame::setOrigin(const QPointF &p)
{
    // Two separate frame writes, x first; setSize works the same way.
    setX(p.x());
    setY(p.y());
}
QSizeF UIViewFrame::size() const { return f(m_view).size(); }
void UIViewFrame::setSize(const QSizeF &s)
{
    setWidth(s.width());
    setHeight(s.height());
}
double UIViewFrame::centerX() const { return f(m_view).center().x(); }
// Keeps the current vertical centre; setCenterY likewise keeps the horizontal one.
void UIViewFrame::setCenterX(double v) { UI::setCenter(m_view, QPointF(v, centerY())); }
double UIViewFrame::centerY() const { return f(m_view).center().y(); }
void UIViewFrame::setCenterY(double v) { UI::setCenter(m_view, QPointF(centerX(), v)); }

double UIViewFrame::top() const { return superview() ? y() : 0; }

double UIViewFrame::bottom() const
{
    QWidget *s = superview();
    return s ? UI::frame(s).height() - (y() + height()) : 0;
}

double UIViewFrame::left() const { return superview() ? x() : 0; }

double UIViewFrame::right() const
{
    QWidget *s = superview();
    return s ? UI::frame(s).width() - (x() + width()) : 0;
}

void UIViewFrame::setTop(double t)
{
    QWidget *s = superview();
    if (!s)
        return;
    // bottom() is read before anything changes, so the bottom gap is kept. Example: parent 600
    // high, view at y 100 and 200 high gives bottom 300; setTop(50) yields height 250, then y 50,
    // bottom still 300. A top beyond the space clamps the height to 0 and the bottom gap is then
    // not kept.
    double h = UI::frame(s).height() - (bottom() + t);
    if (h < 0) {
        h = 0;
        BXLog(QStringLiteral("set warning top"));
    }
    setHeight(h);
    setY(t);
}

void UIViewFrame::setBottom(double b)
{
    QWidget *s = superview();
    if (!s)
        return;
    const double sh = UI::frame(s).height();
    double h = sh - (top() + b);
    if (h < 0) {
        h = 0;
        BXLog(QStringLiteral("set warning bottom"));
    }
    setHeight(h);
    // y comes from the clamped height: parent 600, top 100, b 100 gives height 400 and y 100; when
    // clamped to 0 the view sits b above the parent's bottom.
    setY(sh - (h + b));
}

void UIViewFrame::setLeft(double l)
{
    QWidget *s = superview();
    if (!s)
        return;
    // Mirrors setTop horizontally: right() is captured before the width changes.
    double w = UI::frame(s).width() - (right() + l);
    if (w < 0) {
        w = 0;
        BXLog(QStringLiteral("set warning left"));
    }
    setWidth(w);
    setX(l);
}

void UIViewFrame::setRight(double r)
{
    QWidget *s = superview();
    if (!s)
        return;
    const double sw = UI::frame(s).width();
    double w = sw - (left() + r);
    if (w < 0) {
        w = 0;
        BXLog(QStringLiteral("set warning right"));
    }
    setWidth(w);
    setX(sw - (w + r));
}

double UIViewFrame::top_Height() const { return superview() ? top() + height() : 0; }
double UIViewFrame::bottom_Height() const { return superview() ? bottom() + height() : 0; }
double UIViewFrame::left_Width() const { return superview() ? left() + width() : 0; }
double UIViewFrame::right_Width() const { return superview() ? right() + width() : 0; }
