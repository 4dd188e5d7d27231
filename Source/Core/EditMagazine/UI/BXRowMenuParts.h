#pragma once
#include <QColor>
#include <QString>

class QWidget;
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// Pieces the swipe-menu rows of the magazine screens share: their labels, the wrap test of a
// title, and the coloured panels of the menu a left swipe uncovers.
namespace BXRowMenuParts {
struct Panel {
    UIView *view = nullptr;
    UIImageView *image = nullptr;
    UILabel *caption = nullptr;
    UIButton *button = nullptr;
};

UILabel *label(QWidget *parent, const char *name, double pt, const QColor &color);
// Whether an article title wraps at 16 points across the screen less the margins.
bool multiLineTitle(const QString &title);
// A coloured view holding an image, a white caption and a button over both; `names` name the
// view, the image and the button.
Panel addPanel(UIView *menu, const char *const names[3], const QColor &color, const char *caption);
// Puts the panel at x, `width` wide and `viewHeight` high; image and caption sit centred in
// `height`, the button covers the panel and stays on top.
void placePanel(const Panel &p, double x, double width, double height, double viewHeight);
}
