/*
 * Builds the collect panel's title bar and its sideways row of covers, and keeps the row cheap by
 * making cover views only around the visible part. loadMagazineViewWithList stores the list,
 * clears the row and sizes its content. fillCovers runs then and again on every scroll, and it
 * makes and drops covers by index, recording them in m_made. A tapped cover's button carries a tag
 * from which onClickMagazineBtn recovers the index and hands that model to the owner's callback.
 * The close button goes through onClickClose to the close callback.
 */
#include "Source/Views/Collect/BXMagazinelistview.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIScrollView.h"

#include <algorithm>
#include <cmath>

BXMagazinelistview::BXMagazinelistview(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    setObjectName(QStringLiteral("BXMagazinelistview"));
    // A 2-point strip across the top, black at 20% opacity (alpha 0.2 × 255 = 51).
    auto *top = new UIView(QRectF(0, 0, UI::screenWidth(), 2), this);
    top->setBackgroundColor(QColor(0, 0, 0, int(0.2 * 255)));
    loadTitleView();
    loadcontentview();
}

void BXMagazinelistview::loadTitleView()
{
    const double W = UI::screenWidth();
    auto *bar = new UIView(QRectF(0, 15, W, 36), this);
    auto *title = new UILabel(QRectF(0, 3, W, 20), bar);
    title->setText(QStringLiteral("将文章收集到"));
    title->setFont(UIFont::systemFont(16));
    title->setTextAlignment(Qt::AlignHCenter);
    auto *icon = new UIImageView(bar);
    // The 12-point close icon sits 20 points in from the right edge, at y = (36 − 12) / 2 − 5 = 7
    // inside the 36-high bar.
    UI::setFrame(icon, QRectF(W - 12 - 20, (36 - 12) / 2.0 - 5, 12, 12));
    icon->setImage(UIImage::named(QStringLiteral("icon_closeMagazineList")));
    auto *close = new UIButton(bar);
    close->setObjectName(QStringLiteral("closeBtn"));
    // The button spans the bar's last 62 points, so it covers the icon with a larger tap area.
    close->setFrame(QRectF(W - 12 - 50, 0, 62, 36));
    close->addAction([this] { onClickClose(); });
}

void BXMagazinelistview::loadcontentview()
{
    const double W = UI::screenWidth();
    // The content area starts at y 51, just under the title bar (15 + 36). A frame too short for
    // it gives zero height rather than a negative one.
    const double h = height() - 102 - 10 - 15;
    auto *content = new UIView(QRectF(0, 51, W, qMax(0.0, h)), this);
    auto *page = new UIButton(content);
    page->setObjectName(QStringLiteral("pageBtn"));
    page->setFrame(QRectF(0, 0, 42, qMax(0.0, h)));
    page->addAction([this] { onClicKNextPage(); });
    auto *pageIcon = new UIImageView(content);
    UI::setFrame(pageIcon, QRectF(21, (h + 51) * 0.5 - 26, 8, 13));
    pageIcon->setImage(UIImage::named(QStringLiteral("icon_left_page")));
    m_scroll = new UIScrollView(QRectF(42, 0, W - 42, qMax(0.0, h)), content);
    m_scroll->setObjectName(QStringLiteral("coverRow"));
    m_scroll->setShowsScrollIndicators(false);
    // Each scroll runs fillCovers again, so the covers that exist follow the visible range.
    connect(m_scroll, &UIScrollView::didScroll, this, &BXMagazinelistview::fillCovers);
}

void BXMagazinelistview::loadMagazineViewWithList(const QList<BXMagazineModelPtr> &list)
{
    m_data = list;
    // The old covers and buttons are hidden and detached, and m_made is emptied, so fillCovers
    // builds the new row from nothing.
    for (QWidget *w : m_scroll->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        UI::removeFromSuperview(w);
    }
    m_made.clear();
    if (!list.isEmpty())
        m_scroll->setContentSize(QSizeF(10 + 100 * double(list.size() - 1) + 70 + 10, 0));
    fillCovers();
}

void BXMagazinelistview::fillCovers()
{
    // Every cover has its place, but only those in (or near) sight are made: a row of
    // thousands opens, scrolls and fetches pictures as one of ten.
    const double span = std::max<double>(m_scroll->width(), UI::screenWidth());
    // Covers are kept from one span left of the offset to two spans right of it. With offset 0 and
    // a 320-point span the range is −320 to 640, so first = max(0, floor(−400 / 100)) = 0 and last
    // = floor(630 / 100) = 6, clamped to the list's end. Covers 0 to 6 are made.
    const double from = m_scroll->contentOffset().x() - span;
    const double to = m_scroll->contentOffset().x() + 2 * span;
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor((from - 80) / 100)));
    const qsizetype last = std::min<qsizetype>(m_data.size() - 1, qsizetype(std::floor((to - 10) / 100)));
    // Covers outside the range are deleted and their entries removed; a QPointer that is already
    // cleared deletes nothing.
    for (auto it = m_made.begin(); it != m_made.end();) {
        if (it.key() < first || it.key() > last) {
            for (const QPointer<QWidget> &w : it.value())
                delete w.data();
            it = m_made.erase(it);
        } else {
            ++it;
        }
    }
    const double rowH = UI::frame(m_scroll).height();
    for (qsizetype j = first; j <= last; ++j) {
        const int i = int(j);
        if (m_made.contains(i))
            continue;
        // Cover i sits at x = 10 + 100 i, 70 wide and 90 high, centred vertically in the row.
        const QRectF frame(10 + 100 * double(i), (rowH - 90) / 2, 70, 90);
        auto *cover = new UIImageView;
        cover->setObjectName(QStringLiteral("cover%1").arg(i));
        UI::setFrame(cover, frame);
        const BXPicturePtr img = m_data.at(i) ? m_data.at(i)->img_info() : nullptr;
        // A null model, or one without a picture, passes an empty source, with the default image
        // as the placeholder.
        UIImageCache::shared().setImage(cover, img ? img->src() : QString(), UIImage::named(QStringLiteral("image_default")));
        m_scroll->addSubview(cover);
        auto *button = new UIButton;
        button->setObjectName(QStringLiteral("coverBtn%1").arg(i));
        button->setFrame(frame);
        // The tag holds 4000 − i (cover 3 gets 3997), and the action reads it back at tap time.
        UI::setTag(button, 4000 - i);
        button->addAction([this, button] { onClickMagazineBtn(UI::tag(button)); });
        m_scroll->addSubview(button);
        m_made.insert(i, {cover, button});
    }
}

void BXMagazinelistview::onClickMagazineBtn(int tag)
{
    // The tap does nothing when the index falls outside the current list or no callback is set.
    const int i = 4000 - tag;
    if (i >= 0 && i < m_data.size() && m_onMagazine)
        m_onMagazine(m_data.at(i));
}

void BXMagazinelistview::onClickClose()
{
    BXLog(QStringLiteral("onClickClose"));
    // The close callback is given no sender.
    if (m_onClose)
        m_onClose(nullptr);
}
