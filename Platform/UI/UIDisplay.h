#pragma once
#include <QByteArray>
#include <QStringList>

// Opening the display. Qt's windowing platform ends the program with an abort when it has no
// display to open; a program of this system says so in one line and ends with status 2.
namespace UIDisplay {
// Whether the windowing platform Qt will open (QT_QPA_PLATFORM, or `-platform` among `args`)
// needs a display and none is named (DISPLAY, WAYLAND_DISPLAY). Offscreen, vnc and the like
// draw without one.
bool missing(const QStringList &args);

// While one lives (around the application object's construction): a display that is named but
// cannot be opened writes `line` to standard error and ends the process with status 2.
class Guard
{
public:
    explicit Guard(const QString &line);
    ~Guard();
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
};
}
