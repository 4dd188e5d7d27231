#pragma once
#include "Platform/UI/UIControls.h"

// A button with a rounded border of its own colour (the subscribe and edit button).
class BXBorderButton : public UIButton
{
    Q_OBJECT
public:
    explicit BXBorderButton(QWidget *parent = nullptr);
    void setBorderColor(const QColor &c);
    QColor borderColor() const { return m_border; }
    void setCornerRadius(double r) { m_radius = r; update(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_border = Qt::black;
    double m_radius = 5;
};
