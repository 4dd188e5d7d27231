#pragma once
#include "Platform/UI/UIGeometry.h"

#include <QWidget>

// The plain view: a widget that paints its background colour (alpha honoured),
// lays its subviews out in layoutSubviews() and never takes part in Qt layouts.
class UIView : public QWidget
{
    Q_OBJECT
public:
    explicit UIView(QWidget *parent = nullptr);
    explicit UIView(const QRectF &frame, QWidget *parent = nullptr);

    QRectF frame() const { return UI::frame(this); }
    void setFrame(const QRectF &r) { UI::setFrame(this, r); }
    QRectF bounds() const { return UI::bounds(this); }
    int tag() const { return UI::tag(this); }
    void setTag(int t) { UI::setTag(this, t); }
    QWidget *viewWithTag(int t) { return UI::viewWithTag(this, t); }
    void setBackgroundColor(const QColor &c);
    QColor backgroundColor() const { return m_bg; }
    void addSubview(QWidget *w) { UI::addSubview(this, w); }

    // Runs layoutSubviews() on the next pass of the event loop (once).
    void setNeedsLayout();
    // Runs a pending (or first) layout now.
    void layoutIfNeeded();
    int layoutPassCount() const { return m_layoutPasses; }

protected:
    virtual void layoutSubviews() {}
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    void runLayout();
    QColor m_bg = Qt::transparent;
    bool m_layoutPosted = false;
    bool m_inLayout = false;
    int m_layoutPasses = 0;
};
