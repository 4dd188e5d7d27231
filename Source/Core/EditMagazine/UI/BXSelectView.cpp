/*
 * Builds a framed picture strip: loadView places the rules, title, an add button at the left, the
 * thumbnail row and a next-page button. loadViewWithList fills the row, loadSelectedImg marks
 * pictures by file id, and onClicKNextPage scrolls one tile step. Filling, marking and paging all
 * place tiles at 30 + 100 * i, so the three must change together.
 */
#include "Source/Core/EditMagazine/UI/BXSelectView.h"

#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/UI/BXStripParts.h"

using BXStripParts::kThumbH;
using BXStripParts::kThumbW;
using BXStripParts::thumbY;

BXSelectView::BXSelectView(const QRectF &frame, QWidget *parent)
    : BXPickerStrip(frame, parent)
{
    loadView();
}

void BXSelectView::loadView()
{
    const double W = UI::frame(this).width();
    const double H = UI::frame(this).height();
    BXStripParts::addFrameRules(this);
    m_titleLab = BXStripParts::addTitle(this, QRectF(15, 0, W - 20, 33), 14);
    BXStripParts::addRule(this, QRectF(0, 33, W, 1), QColor(222, 0, 35), QStringLiteral("titleRule"));

    // The add button and the next-page button share this y; e.g. a height of 150 gives 47.5.
    const double tileY = (H - 55) / 2;
    auto *add = new UIButton(this);
    add->setObjectName(QStringLiteral("addButton"));
    add->setFrame(QRectF(17, tileY, 70, 90));
    add->setBackgroundImage(UIImage::named(QStringLiteral("添加框")));
    add->addAction([this]() { onClickAddBackGroundImg(); });
    UIImageView *arrow = nullptr;
    // An arrow offset of 38.5 = (90 - 13) / 2 centres the 13-high arrow in the 90-high button.
    UIButton *next = BXStripParts::addNextPage(this, QRectF(W - 44, tileY, 70, 90), QRectF(W - 26, tileY + 38.5, 7, 13),
                                               [this]() { onClicKNextPage(); }, &arrow);

    // The row starts at 87, just right of the add button (17 + 70), and ends where the next-page
    // button begins: 87 + (W - 131) = W - 44.
    m_scrollView = BXStripParts::addRow(this, QRectF(87, 34, W - 131, H - 34));
    // The next-page button lies over the row's right end; it stays on top.
    next->raise();
    arrow->raise();
}

void BXSelectView::loadViewWithList(const QList<BXPicturePtr> &list, const QString &title)
{
    m_array = list;
    if (!startRow(title))
        return;
    const double y = thumbY(m_scrollView);
    for (int i = 0; i < m_array.size(); ++i) {
        // Tiles are 70 by 90 and spaced 100 apart from x 30; e.g. tile 3 sits at x 330.
        const QRectF f(30 + 100 * i, y, kThumbW, kThumbH);
        UIButton *b = BXStripParts::addThumbnail(m_scrollView, f, m_array[i] ? m_array[i]->src() : QString(), kButtonTagBase - i);
        QPointer<UIButton> weak(b);
        b->addAction([this, weak]() { onClickImageButton(weak); });
        // The content ends 30 past the last tile; an empty list never sets the content size.
        m_scrollView->setContentSize(QSizeF(f.right() + 30, UI::frame(m_scrollView).height()));
    }
}

void BXSelectView::loadSelectedImg(const BXPicturePtr &picture)
{
    if (!m_scrollView)
        return;
    BXStripParts::clearMarks(m_scrollView, kOverlayTag, kCheckTag);
    if (!picture)
        return;
    const double y = thumbY(m_scrollView);
    for (int i = 0; i < m_array.size(); ++i) {
        // Tiles with a null record or a null file id are never marked, and every match is marked.
        if (!m_array[i] || m_array[i]->file_id().isNull() || !(m_array[i]->file_id() == picture->file_id()))
            continue;
        const QRectF f(30 + 100 * i, y, kThumbW, kThumbH);
        // The check's x, 84 + 100 * i, is the tile's left edge plus 54, which puts the 11-wide
        // mark 5 points inside the tile's right edge and 13 above its bottom.
        BXStripParts::addMark(m_scrollView, f, QRectF(84 + 100 * i, f.bottom() - 13, 11, 8), kOverlayTag, kCheckTag);
    }
}

void BXSelectView::onClickImageButton(QObject *sender)
{
    const int i = tileIndex(sender, kButtonTagBase);
    // Null records are not reported.
    if (i >= 0 && i < m_array.size() && m_array[i] && m_onPicture)
        m_onPicture(m_array[i]);
}

void BXSelectView::onClickAddBackGroundImg()
{
    if (m_onAdd)
        m_onAdd();
}

void BXSelectView::onClicKNextPage()
{
    if (!m_scrollView)
        return;
    const double offset = m_scrollView->contentOffset().x();
    const double n = m_array.size();
    // The view steps one tile (100) with animation while the offset is below 100n - 200 and the
    // content is wider than the row; e.g. 5 pictures allow steps from 0, 100 and 200, and paging
    // stops at 300.
    if (offset < 100 * n - 200 && m_scrollView->contentSize().width() > UI::frame(m_scrollView).width())
        m_scrollView->setContentOffset(QPointF(offset + 100, m_scrollView->contentOffset().y()), true);
}
