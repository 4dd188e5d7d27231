#pragma once
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class QObject;

// Geometry in points: one point is one logical pixel of the phone-sized window.
// Frames are kept exactly (fractions included) on the widget and applied rounded.
namespace UI {

// The logical screen (the one window's size). 375 x 667 unless told otherwise.
QSize screenSize();
void setScreenSize(const QSize &size);
QRectF screenBounds();
// Layouts drawn for a 320-point-wide screen scale by this (screen width / 320).
double designScale();
double screenWidth();
double screenHeight();
// Sizes the layouts know: 320x480, 320x568, 375x667, 414x736.
QList<QSize> supportedScreenSizes();
// Reads "--screen WxH" (or "--screen=WxH") from the arguments. Returns no value when
// the option is absent; sets *error for a malformed or unknown size.
std::optional<QSize> parseScreenOption(const QStringList &args, QString *error = nullptr);

QRectF frame(const QWidget *w);
void setFrame(QWidget *w, const QRectF &r);
QRectF bounds(const QWidget *w);
QPointF center(const QWidget *w);
void setCenter(QWidget *w, const QPointF &c);

// Tags: an integer per view, 0 by default; lookup searches the view itself first,
// then its whole subtree, depth first.
int tag(const QWidget *w);
void setTag(QWidget *w, int tag);
QWidget *viewWithTag(QWidget *root, int tag);

// Background colour (an invalid or transparent colour clears it) and alpha.
void setBackgroundColor(QWidget *w, const QColor &c);
QColor backgroundColor(const QWidget *w);
void setAlpha(QWidget *w, double alpha);
double alpha(const QWidget *w);
void setUserInteractionEnabled(QWidget *w, bool on);
bool isUserInteractionEnabled(const QWidget *w);

// Adds a view to a parent and shows it (unless the view was hidden on purpose).
void addSubview(QWidget *parent, QWidget *child);
// Takes a view out of its parent and frees it once control returns to the loop.
void removeFromSuperview(QWidget *w);
// Is the view itself and every ancestor not hidden (independent of the window being shown)?
bool isVisibleInTree(const QWidget *w);

// One animation: step(t) with t from 0 to 1, then done(). With animations off
// (Scheduler::animationMs == 0) both run at once, before this returns.
// The animation belongs to owner and stops silently when owner dies.
enum class Curve { Linear, EaseOut, EaseInOut };
void animate(QObject *owner, double seconds, std::function<void(double)> step, std::function<void()> done = {},
             Curve curve = Curve::EaseInOut);

}
