/*
 * Small view helpers that let label and button fonts shrink to fit, drop an object's notification
 * observers, and push a scroll view's insets in for bars.
 */
#include "Source/Category/BXUtilityFunc.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"

void BXUtilityFunc::label(UILabel *label, double minSize, int)
{
    if (!label)
        return;
    // Uses the pixel size when the font has one and the point size otherwise, and ignores the
    // number of lines.
    const double size = label->font().pixelSize() > 0 ? label->font().pixelSize() : label->font().pointSizeF();
    label->setAdjustsFontSizeToFitWidth(true);
    // The floor is a ratio, so a size of 16 with minSize 12 gives 0.75, and a size of 0 gives 0.
    label->setMinimumScaleFactor(size > 0 ? minSize / size : 0);
}

void BXUtilityFunc::label(UIButton *button, double minSize, int)
{
    if (!button)
        return;
    const double size = button->font().pixelSize() > 0 ? button->font().pixelSize() : button->font().pointSizeF();
    button->setAdjustsTitleToFit(true, size > 0 ? minSize / size : 0);
}

void BXUtilityFunc::cancelPerformRequestAndNotification(QObject *object)
{
    if (!object)
        return;
    NotificationCenter::defaultCenter().removeObserver(object);
}

void BXUtilityFunc::resetScrlView(UIScrollView *scrollView, bool naviBar, bool tabBar)
{
    resetScrlView(scrollView, naviBar, tabBar, 0, 0);
}

void BXUtilityFunc::resetScrlView(UIScrollView *scrollView, bool naviBar, bool tabBar, int contentFactor, int indicatorFactor)
{
    if (!scrollView)
        return;
    const QMarginsF content = scrollView->contentInset();
    const QMarginsF indicator = scrollView->scrollIndicatorInsets();
    const QPointF offset = scrollView->contentOffset();
    const double n = naviBar ? 44 : 0;
    const double s = statusBarHeight();
    // The tab strip scales with the screen height, so a height of 568 gives 39.
    const double t = tabBar ? UI::screenHeight() / 568.0 * 39.0 : 0;
    // Bar heights are added to the current insets rather than set, so each call stacks another 64
    // for a navigation bar at the 20 status height.
    double contentAdd = n + s;
    double indicatorAdd = n + s;
    // The platform counts as later than 7.0, so the factors apply.
    contentAdd += contentFactor * s;
    indicatorAdd += indicatorFactor * s;
    scrollView->setContentInset(QMarginsF(content.left(), content.top() + contentAdd, content.right(), content.bottom() + t));
    scrollView->setScrollIndicatorInsets(
        QMarginsF(indicator.left(), indicator.top() + indicatorAdd, indicator.right(), indicator.bottom() + t));
    // The offset moves up by the same amount as the top inset, for example 64 for a navigation bar
    // with both factors 0, or 84 with contentFactor 1.
    scrollView->setContentOffset(QPointF(offset.x(), offset.y() - contentAdd));
}
