#pragma once
#include "Platform/UI/UIControls.h"
#include "Source/Views/Widgets/BXBorderButton.h"

#include <QColor>
#include <QString>

class QWidget;

// A picture clipped to rounded corners (a circle when the radius is half the side), with an optional border.
class BXRoundImageView : public UIImageView
{
    Q_OBJECT
public:
    explicit BXRoundImageView(QWidget *parent = nullptr);
    void setCornerRadius(double r) { m_radius = r; update(); }
    double cornerRadius() const { return m_radius; }
    void setBorder(double width, const QColor &color)
    {
        m_borderWidth = width;
        m_borderColor = color;
        update();
    }
    double borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
};

namespace BXSearchViews {
// Makes the search screens' own images known by name.
void loadImages();
// The signed-in user's id equals this one (never true while signed out).
bool isSignedInUser(qint64 userId);
bool isSignedIn();
// Screens 480 points high or lower, or exactly 568: the short phones.
bool isShortScreen();
// The soft shadow under covers: black, offset (1, 1), opacity 0.5, radius 2.
void setCoverShadow(QWidget *w, bool on);
// A record's id as decimal text ("" when missing).
QString idText(const QJsonValue &id);
}
