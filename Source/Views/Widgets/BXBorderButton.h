#pragma once
#include "Platform/UI/UIControls.h"

#include <QColor>

// A button with a rounded border drawn over its face (subscribe, follow and edit buttons).
class BXBorderButton : public UIButton
{
    Q_OBJECT
public:
    explicit BXBorderButton(QWidget *parent = nullptr);
    void setCornerRadius(double r) { m_radius = r; update(); }
    double cornerRadius() const { return m_radius; }
    // Width 0 draws no border.
    void setBorderWidth(double w) { m_borderWidth = w; update(); }
    double borderWidth() const { return m_borderWidth; }
    void setBorderColor(const QColor &c) { m_borderColor = c; update(); }
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double m_radius = 5;
    double m_borderWidth = 1;
    QColor m_borderColor = Qt::black;
};
