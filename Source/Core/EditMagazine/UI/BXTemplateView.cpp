/*
 * Builds a framed strip of template thumbnails: loadView places the rules, title, row and
 * next-page button. loadTemplateViewWithList fills the row from each template's image,
 * loadSelectedTemplate marks templates with the same base id, and onClicKNextPage steps one tile.
 * All three place tiles at 15 + 100 * i.
 */
#include "Source/Core/EditMagazine/UI/BXTemplateView.h"

#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/UI/BXStripParts.h"

using BXStripParts::kThumbH;
using BXStripParts::kThumbW;
using BXStripParts::thumbY;

BXTemplateView::BXTemplateView(const QRectF &frame, QWidget *parent)
    : BXPickerStrip(frame, parent)
{
    loadView();
}

void BXTemplateView::loadView()
{
    const double W = UI::frame(this).width();
    const double H = UI::frame(this).height();
    BXStripParts::addFrameRules(this);
    m_titleLab = BXStripParts::addTitle(this, QRectF(15, 0, W - 20, 33), 16);
    BXStripParts::addRule(this, QRectF(0, 33, W, 1), QColor(222, 0, 35), QStringLiteral("titleRule"));

    // The row starts 3 points in, past the red bar, and stops 40 short of the right edge, clear of
    // the next-page button. Its height of H - 35 keeps it off the bottom rule.
    m_scrollView = BXStripParts::addRow(this, QRectF(3, 34, W - 43, H - 35));

    // The arrow's y is centred in the button: 56 + (90 - 13) / 2 = 94.5.
    BXStripParts::addNextPage(this, QRectF(W - 30, 56, 35, 90), QRectF(W - 28, 94.5, 7, 13),
                              [this]() { onClicKNextPage(); });
}

void BXTemplateView::loadTemplateViewWithList(const QList<BXTemplateModelPtr> &list, const QString &title)
{
    m_array = list;
    if (!startRow(title))
        return;
    const double y = thumbY(m_scrollView);
    for (int i = 0; i < m_array.size(); ++i) {
        // E.g. tile 2 sits at x 215.
        const QRectF f(15 + 100 * i, y, kThumbW, kThumbH);
        // A null record or a missing image gives an empty source.
        const BXPicturePtr img = m_array[i] ? m_array[i]->img_info() : nullptr;
        UIButton *b = BXStripParts::addThumbnail(m_scrollView, f, img ? img->src() : QString(), kButtonTagBase - i);
        QPointer<UIButton> weak(b);
        b->addAction([this, weak]() { onClickTemplateBtn(weak); });
        // The content ends 10 past the last tile.
        m_scrollView->setContentSize(QSizeF(f.right() + 10, UI::frame(m_scrollView).height()));
    }
}

void BXTemplateView::loadSelectedTemplate(const BXTemplateModelPtr &templ)
{
    if (!m_scrollView)
        return;
    BXStripParts::clearMarks(m_scrollView, kOverlayTag, kCheckTag);
    // With a null template or a null id the old marks are still cleared, and nothing new is
    // marked.
    if (!templ || templ->base_id().isNull())
        return;
    const double y = thumbY(m_scrollView);
    for (int i = 0; i < m_array.size(); ++i) {
        if (!m_array[i] || m_array[i]->base_id().isNull()
            || m_array[i]->base_id().longLongValue() != templ->base_id().longLongValue())
            continue;
        const QRectF f(15 + 100 * i, y, kThumbW, kThumbH);
        // The check's x, 69 + 100 * i, is the tile's left edge plus 54.
        BXStripParts::addMark(m_scrollView, f, QRectF(69 + 100 * i, f.bottom() - 13, 11, 8), kOverlayTag, kCheckTag);
    }
}

void BXTemplateView::onClickTemplateBtn(QObject *sender)
{
    const int i = tileIndex(sender, kButtonTagBase);
    // Null records are not reported.
    if (i >= 0 && i < m_array.size() && m_array[i] && m_onTemplate)
        m_onTemplate(m_array[i]);
}

void BXTemplateView::onClicKNextPage()
{
    if (!m_scrollView)
        return;
    const double offset = m_scrollView->contentOffset().x();
    const double rowWidth = UI::frame(m_scrollView).width();
    const double n = m_array.size();
    // The view steps while the offset is below 100n - 10 - rowWidth; e.g. 8 templates and a
    // 300-wide row give a limit of 490, so steps run from 0 to 400 and stop at 500.
    if (offset < 100 * n - 10 - rowWidth && m_scrollView->contentSize().width() > rowWidth)
        m_scrollView->setContentOffset(QPointF(offset + 100, m_scrollView->contentOffset().y()), true);
}
