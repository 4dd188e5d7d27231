/*
 * Builds the parts of a swipe-menu row: named labels, a title wrap test that measures text height,
 * and coloured action panels. addPanel only creates and names a panel's views, and placePanel lays
 * them out afterwards. placePanel sizes the image frame from the image itself, so it must run
 * after the image is set.
 */
#include "Source/Core/EditMagazine/UI/BXRowMenuParts.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITableView.h"
#include "Source/Category/NSStringSizeCalculate.h"

#include <algorithm>

namespace BXRowMenuParts {

UILabel *label(QWidget *parent, const char *name, double pt, const QColor &color)
{
    auto *l = new UILabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(UIFont::systemFont(pt));
    l->setTextColor(color);
    return l;
}

// One line of the CJK font at 16 points is already taller than 20 points, so the wrap is
// told by comparing with one line's height.
bool multiLineTitle(const QString &title)
{
    // Measured once, on the first call: the height of one glyph at 16 points in a 1000-wide box,
    // which cannot wrap.
    static const double oneLine = SizeCalculate::sc_calculateHeightInFontSize(QStringLiteral("字"), 16, 1000);
    // The title wraps when it is taller than 20 points or 1.5 lines, whichever is larger; e.g. a
    // one-line height of 22 gives a threshold of 33.
    return SizeCalculate::sc_calculateHeightInFontSize(title, 16, UI::screenWidth() - 30) > std::max(20.0, oneLine * 1.5);
}

Panel addPanel(UIView *menu, const char *const names[3], const QColor &color, const char *caption)
{
    Panel p;
    p.view = new UIView(menu);
    p.view->setObjectName(QString::fromLatin1(names[0]));
    p.view->setBackgroundColor(color);
    p.image = new UIImageView(p.view);
    p.image->setObjectName(QString::fromLatin1(names[1]));
    p.caption = label(p.view, "caption", 12, Qt::white);
    p.caption->setText(QString::fromUtf8(caption));
    p.caption->setTextAlignment(Qt::AlignHCenter);
    p.button = new UIButton(p.view);
    p.button->setObjectName(QString::fromLatin1(names[2]));
    return p;
}

void placePanel(const Panel &p, double x, double width, double height, double viewHeight)
{
    UI::setFrame(p.view, QRectF(x, 0, width, viewHeight));
    // Each side is capped at 28 on its own, so a 40 by 20 image gets a 28 by 20 frame, and a null
    // image gives 0 by 0.
    const QSize is = p.image->image().size().boundedTo(QSize(28, 28));
    // The block is the image, a 4-point gap and the 16-point caption; e.g. a 28-high image in a
    // height of 60 gives blockH 48, image y 6 and caption y 38.
    const double blockH = is.height() + 4 + 16;
    UI::setFrame(p.image, QRectF((width - is.width()) / 2, (height - blockH) / 2, is.width(), is.height()));
    UI::setFrame(p.caption, QRectF(0, (height - blockH) / 2 + is.height() + 4, width, 16));
    UI::setFrame(p.button, QRectF(0, 0, width, viewHeight));
    // Keeps the button above the image and caption so that it takes the taps.
    p.button->raise();
}
}
