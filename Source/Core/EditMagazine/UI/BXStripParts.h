#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"

#include <QString>

#include <functional>

class UIImageView;

// Pieces the picker strips share: the frame rules, thumbnails with a button over them, and
// the chosen mark (a dim veil and a check mark found again by their tags).
namespace BXStripParts {
// The picture thumbnails, centred in the height of their row.
constexpr double kThumbW = 70;
constexpr double kThumbH = 90;
double thumbY(UIScrollView *row);
// Frame rules in e8e8e8 (top, bottom, right) and the red bar at the left.
void addFrameRules(UIView *strip);
// A plain coloured view.
UIView *addRule(QWidget *parent, const QRectF &frame, const QColor &color, const QString &name = QString());
// An image view showing the picture at `src` (placeholder "image_default") with a button of
// the same frame under it that takes the taps; returns the button.
UIButton *addThumbnail(UIScrollView *row, const QRectF &frame, const QString &src, int buttonTag, double radius = 0,
                        UIImageView **imageOut = nullptr);
// The black title label ("titleLab") at the top of a strip.
UILabel *addTitle(UIView *strip, const QRectF &frame, double fontSize);
// The row of thumbnails ("scrollView"): see-through, without scroll bars.
UIScrollView *addRow(UIView *strip, const QRectF &frame);
// Takes every thumbnail and mark out of the row (their tags cleared first, so no lookup finds them).
void emptyRow(UIScrollView *row);
// The next-page button ("nextPageButton") and its arrow ("nextPageArrow", lets taps through).
UIButton *addNextPage(UIView *strip, const QRectF &button, const QRectF &arrow, std::function<void()> onTap,
                      UIImageView **arrowOut = nullptr);
// Removes earlier marks, then marks `frame`.
void clearMarks(UIScrollView *row, int overlayTag, int checkTag);
void addMark(UIScrollView *row, const QRectF &frame, const QRectF &check, int overlayTag, int checkTag, double radius = 0);
}
