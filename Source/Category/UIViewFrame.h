#pragma once
#include <QPointF>
#include <QSizeF>

class QWidget;

// Frame arithmetic on any view, in points of the superview's space.
// top/bottom/left/right are distances from the superview's edges; their setters
// move one edge and keep the opposite one (size first, then position).
class UIViewFrame
{
public:
    explicit UIViewFrame(QWidget *view)
        : m_view(view)
    {
    }

    double x() const;
    void setX(double v);
    double y() const;
    void setY(double v);
    double width() const;
    void setWidth(double v);
    double height() const;
    void setHeight(double v);
    QPointF origin() const;
    void setOrigin(const QPointF &p);
    QSizeF size() const;
    void setSize(const QSizeF &s);
    double centerX() const;
    void setCenterX(double v);
    double centerY() const;
    void setCenterY(double v);

    double top() const;
    void setTop(double t);
    double bottom() const;
    void setBottom(double b);
    double left() const;
    void setLeft(double l);
    double right() const;
    void setRight(double r);
    double top_Height() const;
    double bottom_Height() const;
    double left_Width() const;
    double right_Width() const;

private:
    QWidget *superview() const; // logs when there is none
    QWidget *m_view;
};

inline UIViewFrame frameOf(QWidget *view) { return UIViewFrame(view); }
