/*
 * Fills a strip with square magazine tiles, then a trailing add tile, and marks the chosen
 * magazine. loadViewWithList copies the list, lets the base class's startRow start the row and
 * lays the tiles out with tileFrame. loadSelectedImg uses the same tileFrame, so each mark lands
 * on its tile. Tile i carries the tag kButtonTagBase - i, and a tap goes from that tag through
 * tileIndex back to m_array and on to the owner's callback. The add tile calls its own callback.
 */
#include "Source/Core/EditMagazine/UI/BXSelectMagazineview.h"

#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/UI/BXStripParts.h"
#include "Source/Shared/QVPublishImages.h"

BXSelectMagazineview::BXSelectMagazineview(const QRectF &frame, QWidget *parent)
    : BXPickerStrip(frame, parent)
{
    loadView();
}

void BXSelectMagazineview::loadView()
{
    QVPublishImages::load();
    const double w = UI::frame(this).width();
    const double h = UI::frame(this).height();
    // The title band is 33 high with 10-point margins, the 1-point rule lies at y 33, and the row
    // fills the rest from y 34 down.
    m_titleLab = BXStripParts::addTitle(this, QRectF(10, 0, w - 20, 33), 16);
    BXStripParts::addRule(this, QRectF(0, 33, w, 1), QColor(255, 70, 70), QStringLiteral("titleRule"));
    m_scrollView = BXStripParts::addRow(this, QRectF(0, 34, w, h - 34));
}

QRectF BXSelectMagazineview::tileFrame(int i) const
{
    // Tiles are 52 design units square and 17 apart, start at x 10 and are centred in the row's
    // height; e.g. at scale 1, tile 2 starts at 10 + 2 * 69 = 148.
    const double k = UI::designScale();
    const double side = k * 52;
    // Before the row exists the height counts as 0, so y comes out negative (-26 at scale 1).
    const double stripHeight = m_scrollView ? UI::frame(m_scrollView).height() : 0;
    return QRectF(10 + i * (k * 17 + k * 52), (stripHeight - side) / 2, side, side);
}

void BXSelectMagazineview::loadViewWithList(const QList<BXMagazineModelPtr> &list, const QString &title)
{
    // A copy: the caller's list is never changed, and the add tile is no record of it.
    m_array = list;
    // When startRow returns false no tile is built, though m_array already holds the new list.
    if (!startRow(title))
        return;
    const double k = UI::designScale();
    const int n = int(m_array.size());
    // The loop runs to n inclusive: the pass with i == n builds the add tile after the last
    // magazine, and an empty list gives only the add tile.
    for (int i = 0; i <= n; ++i) {
        const QRectF f = tileFrame(i);
        if (i == n) {
            auto *button = new UIButton(m_scrollView->contentView());
            button->setObjectName(QStringLiteral("addTileButton"));
            button->setFrame(f);
            // The add tile continues the tag sequence with kButtonTagBase - n, but its action
            // calls onClickAddBackGroundImg, not onClickImageButton.
            UI::setTag(button, kButtonTagBase - i);
            button->addAction([this]() { onClickAddBackGroundImg(); });
            button->show();
            auto *image = new UIImageView(UIImage::named(QStringLiteral("add_bg")), m_scrollView->contentView());
            image->setObjectName(QStringLiteral("addTileImage"));
            image->setFrame(f);
            // The image lies above its button and lets mouse events through to it.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->show();
        } else {
            const BXMagazineModelPtr &m = m_array[i];
            // A null record or a missing cover gives an empty source.
            const BXPicturePtr cover = m ? m->img_info() : nullptr;
            UIImageView *image = nullptr;
            // A radius of 6 rounds the corners, and the image view comes back through the
            // out-pointer so the band and the label can be its children.
            UIButton *button = BXStripParts::addThumbnail(m_scrollView, f, cover ? cover->src() : QString(),
                                                          kButtonTagBase - i, 6, &image);
            // The action captures a guarded pointer to the button, not the raw pointer.
            QPointer<UIButton> weak(button);
            button->addAction([this, weak]() { onClickImageButton(weak); });
            QColor bandColor(Qt::black);
            bandColor.setAlphaF(0.5);
            // A half-transparent black band, 34 high, from y 6 across the top of the tile.
            auto *band = new UIView(QRectF(0, 6, f.width(), 34), image);
            band->setObjectName(QStringLiteral("titleBand"));
            band->setBackgroundColor(bandColor);
            band->show();
            auto *label = new UILabel(QRectF(k * 5, 6, f.width() - k * 10, 34), image);
            label->setObjectName(QStringLiteral("tileTitle"));
            label->setFont(UIFont::boldSystemFont(12));
            label->setTextColor(Qt::white);
            label->setTextAlignment(Qt::AlignHCenter);
            // Zero lines plus word wrap let a long title take several lines inside the 34-point
            // band.
            label->setNumberOfLines(0);
            label->setWordWrap(true);
            label->setText(m ? m->title() : QString());
            label->show();
        }
        // This is set on every pass, so the add tile's pass decides the result: its right edge
        // plus 30 wide, with a height of 0.
        m_scrollView->setContentSize(QSizeF(f.right() + 30, 0));
    }
}

void BXSelectMagazineview::loadSelectedImg(const BXMagazineModelPtr &magazine)
{
    if (!m_scrollView)
        return;
    BXStripParts::clearMarks(m_scrollView, kOverlayTag, kCheckTag);
    // With a null magazine or a null id the old marks are still cleared, and nothing new is
    // marked.
    if (!magazine || magazine->base_id().isNull())
        return;
    for (int i = 0; i < m_array.size(); ++i) {
        const BXMagazineModelPtr &m = m_array[i];
        // Ids are compared as long long values, and every tile with a matching id is marked, so
        // duplicates are all marked.
        if (!m || m->base_id().isNull() || m->base_id().longLongValue() != magazine->base_id().longLongValue())
            continue;
        const QRectF f = tileFrame(i);
        // The 11 by 8 check sits 5 points from the tile's right edge and 6 from its bottom, and
        // the veil's radius of 6 matches the tile corners.
        BXStripParts::addMark(m_scrollView, f, QRectF(f.right() - 11 - 5, f.bottom() - 8 - 6, 11, 8), kOverlayTag,
                              kCheckTag, 6);
    }
}

void BXSelectMagazineview::onClickImageButton(QObject *sender)
{
    // The range check turns away any index outside the current list; a null record that passes it
    // is still reported.
    const int i = tileIndex(sender, kButtonTagBase);
    if (i >= 0 && i < m_array.size() && m_onMagazine)
        m_onMagazine(m_array[i]);
}

void BXSelectMagazineview::onClickAddBackGroundImg()
{
    // With no callback set the tap does nothing.
    if (m_onAdd)
        m_onAdd();
}
