#pragma once
#include <QSizeF>
#include <QString>

// What the device says about itself.
namespace DeviceFacts {
// The hardware machine name as uname reports it ("x86_64").
QString machine();
QString systemVersion();
// A fresh random identifier each call; callers keep the first one they get.
QString identifierForVendor();
QString bundleIdentifier();
QString shortVersion();

// The main screen in points and its scale. The shell sets the phone-sized window
// it shows; otherwise the primary screen, or 375x667 points at 2x without one.
QSizeF screenSizePoints();
double screenScale();
void setScreenOverride(const QSizeF &points, double scale);
void clearScreenOverride();
}
