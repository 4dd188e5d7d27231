/*
 * Provides the parts the picker strips are built from: a title, rules, a thumbnail row, a
 * next-page button, thumbnails and a chosen mark. The mark is a rounded dim veil plus a check
 * image. Marks are found again only by their tags: addMark tags what it adds, and clearMarks
 * removes the direct children of the row's content view that carry either tag. Callers therefore
 * clear and add with the same pair of tags. Thumbnail buttons carry the caller's tag, and the
 * images above them let mouse events through.
 */
#include "Source/Core/EditMagazine/UI/BXStripParts.h"

#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Shared/QVPublishImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// A veil with rounded corners.
class Veil : public UIView
{
public:
    Veil(const QRectF &frame, double radius, QWidget *parent)
        : UIView(frame, parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The whole rect is filled as one rounded path at 10% black; a radius of 0 gives a plain
        // rectangle.
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        QColor c(Qt::black);
        c.setAlphaF(0.1);
        p.fillPath(path, c);
    }

private:
    double m_radius;
};
}

namespace BXStripParts {

double thumbY(UIScrollView *row)
{
    // E.g. a row 110 high gives y 10.
    return (UI::frame(row).height() - kThumbH) / 2;
}

UILabel *addTitle(UIView *strip, const QRectF &frame, double fontSize)
{
    auto *title = new UILabel(frame, strip);
    title->setObjectName(QStringLiteral("titleLab"));
    title->setTextColor(Qt::black);
    title->setFont(UIFont::systemFont(fontSize));
    return title;
}

UIScrollView *addRow(UIView *strip, const QRectF &frame)
{
    auto *row = new UIScrollView(frame, strip);
    row->setObjectName(QStringLiteral("scrollView"));
    row->setBackgroundColor(Qt::transparent);
    row->setShowsScrollIndicators(false);
    return row;
}

void emptyRow(UIScrollView *row)
{
    // Only direct children are removed; views nested inside a thumbnail image go with their
    // parent.
    for (QWidget *w : row->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The tag is cleared before removal, so a tag lookup cannot find the widget while it is
        // still alive.
        UI::setTag(w, 0);
        UI::removeFromSuperview(w);
    }
}

UIButton *addNextPage(UIView *strip, const QRectF &button, const QRectF &arrow, std::function<void()> onTap,
                      UIImageView **arrowOut)
{
    auto *next = new UIButton(strip);
    next->setObjectName(QStringLiteral("nextPageButton"));
    next->setFrame(button);
    next->addAction(std::move(onTap));
    auto *image = new UIImageView(UIImage::named(QStringLiteral("右翻页")), strip);
    image->setObjectName(QStringLiteral("nextPageArrow"));
    image->setFrame(arrow);
    // The arrow lies over the button and lets mouse events through to it.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (arrowOut)
        *arrowOut = image;
    return next;
}

UIView *addRule(QWidget *parent, const QRectF &frame, const QColor &color, const QString &name)
{
    auto *v = new UIView(frame, parent);
    // An empty name leaves the object name unset.
    if (!name.isEmpty())
        v->setObjectName(name);
    v->setBackgroundColor(color);
    v->show();
    return v;
}

void addFrameRules(UIView *strip)
{
    QVPublishImages::load();
    const QRectF b = strip->bounds();
    const QColor rule = UIcolortool::colorWithHexString(QStringLiteral("e8e8e8"));
    addRule(strip, QRectF(0, 0, b.width(), 1), rule, QStringLiteral("topRule"));
    addRule(strip, QRectF(0, b.height() - 1, b.width(), 1), rule, QStringLiteral("bottomRule"));
    addRule(strip, QRectF(b.width() - 1, 0, 1, b.height()), rule, QStringLiteral("rightRule"));
    // The 3-wide red bar is added after the top and bottom rules, so it covers their left ends.
    addRule(strip, QRectF(0, 0, 3, b.height()), QColor(222, 0, 35), QStringLiteral("redBar"));
}

UIButton *addThumbnail(UIScrollView *row, const QRectF &frame, const QString &src, int buttonTag, double radius, UIImageView **imageOut)
{
    auto *button = new UIButton(row->contentView());
    // The tag goes into the object name, so each thumbnail button is named apart, e.g.
    // thumbButton_2998.
    button->setObjectName(QStringLiteral("thumbButton_%1").arg(buttonTag));
    button->setFrame(frame);
    UI::setTag(button, buttonTag);
    button->show();
    auto *image = new UIImageView(row->contentView());
    image->setObjectName(QStringLiteral("thumbImage"));
    image->setFrame(frame);
    image->setContentMode(UIViewContentMode::ScaleAspectFill);
    // The mask is in the image's own coordinates and is turned into a polygon; a radius of 0 or
    // less leaves the image unmasked.
    if (radius > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), frame.size()), radius, radius);
        image->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    UIImageCache::shared().setImage(image, src, UIImage::named(QStringLiteral("image_default")));
    // Above its button, yet the taps reach the button.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->show();
    if (imageOut)
        *imageOut = image;
    return button;
}

void clearMarks(UIScrollView *row, int overlayTag, int checkTag)
{
    for (QWidget *w : row->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int t = UI::tag(w);
        if (t == overlayTag || t == checkTag) {
            // Out of the tree now, so a second marking finds none of them.
            UI::setTag(w, 0);
            UI::removeFromSuperview(w);
        }
    }
}

void addMark(UIScrollView *row, const QRectF &frame, const QRectF &check, int overlayTag, int checkTag, double radius)
{
    // The veil covers the tile's frame, and its radius should match the thumbnail's so the corners
    // line up.
    auto *veil = new Veil(frame, radius, row->contentView());
    veil->setObjectName(QStringLiteral("selectedVeil"));
    veil->setTag(overlayTag);
    // The veil and the check let mouse events through, so taps still reach the thumbnail button
    // below.
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    veil->show();
    auto *mark = new UIImageView(UIImage::named(QStringLiteral("确定")), row->contentView());
    mark->setObjectName(QStringLiteral("selectedCheck"));
    mark->setFrame(check);
    mark->setTag(checkTag);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->show();
}

}
