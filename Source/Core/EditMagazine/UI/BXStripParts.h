#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"

#include <QString>

class UIImageView;

// Pieces the picker strips share: the frame rules, thumbnails with a button over them, and
// the chosen mark (a dim veil and a check mark found again by their tags).
namespace BXStripParts {
// Frame rules in e8e8e8 (top, bottom, right) and the red bar at the left.
void addFrameRules(UIView *strip);
// A plain coloured view.
UIView *addRule(QWidget *parent, const QRectF &frame, const QColor &color, const QString &name = QString());
// An image view showing the picture at `src` (placeholder "image_default") with a button of
// the same frame under it that takes the taps; returns the button.
UIButton *addThumbnail(UIScrollView *row, const QRectF &frame, const QString &src, int buttonTag, double radius = 0,
                        UIImageView **imageOut = nullptr);
// Removes earlier marks, then marks `frame`.
void clearMarks(UIScrollView *row, int overlayTag, int checkTag);
void addMark(UIScrollView *row, const QRectF &frame, const QRectF &check, int overlayTag, int checkTag, double radius = 0);
}
