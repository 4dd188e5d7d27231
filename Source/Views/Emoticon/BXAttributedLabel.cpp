/*
 * A label that shows text with face codes drawn as inline images. Text becomes segments, with each
 * face turned into a one-character placeholder that carries a face slot. Segments become break
 * units, and units are laid into lines greedily for a given width, then cut to the line limit with
 * an ellipsis. Lines are cached per width and font in linesFor, which painting and heightForWidth
 * both use, so the two agree on geometry. Each setter clears the cache by setting the cached width
 * to −1.
 */
#include "Source/Views/Emoticon/BXAttributedLabel.h"

#include "Source/Views/Emoticon/AssembleeMsgTool.h"
#include "Source/Views/Widgets/BXBundleImage.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

BXAttributedLabel::BXAttributedLabel(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts size the label through heightForWidth.
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

BXAttributedText BXAttributedLabel::assembleText(const QString &text)
{
    BXAttributedText out;
    const auto chunks = AssembleeMsgTool::getAssembleArrayWithStr(text);
    if (!chunks)
        return out;
    for (const QString &chunk : *chunks) {
        if (AssembleeMsgTool::isFaceStr(chunk)) {
            BXFaceSlot slot;
            slot.image = AssembleeMsgTool::getFaceImageWithStr(chunk);
            // A face is stored as the single character "-", so plainText counts one character per
            // face.
            out.append({QStringLiteral("-"), slot});
        } else {
            out.append({chunk, std::nullopt});
        }
    }
    return out;
}

QString BXAttributedLabel::cutText(const QString &text, qsizetype max)
{
    // A max below 1, or a text already short enough, is returned unchanged. Otherwise the result
    // is the kept part plus an ellipsis, one unit longer than max unless a unit was stepped back.
    if (max < 1 || text.size() <= max)
        return text;
    qsizetype n = max;
    // The cut never splits a surrogate pair. With max 3, if units 2 and 3 form one pair, only two
    // units are kept, followed by the ellipsis.
    if (text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;
    return text.left(n) + QChar(0x2026);
}

void BXAttributedLabel::setText(const QString &text)
{
    setAssembleText(text);
}

void BXAttributedLabel::setAssembleText(const QString &text)
{
    setAttributedText(assembleText(text));
}

void BXAttributedLabel::setAttributedText(const BXAttributedText &text)
{
    m_text = text;
    // −1 matches no real width, so the next call to linesFor breaks the lines again.
    m_linesWidth = -1;
    updateGeometry();
    update();
}

QString BXAttributedLabel::plainText() const
{
    QString s;
    for (const auto &seg : m_text)
        s += seg.text;
    return s;
}

void BXAttributedLabel::setTextColor(const QColor &c)
{
    m_color = c;
    update();
}

void BXAttributedLabel::setNumberOfLines(int n)
{
    // Negative counts become 0, which breakLines treats as no limit.
    m_lines = std::max(0, n);
    m_linesWidth = -1;
    updateGeometry();
    update();
}

QList<BXAttributedLabel::Item> BXAttributedLabel::items() const
{
    QList<Item> out;
    const QFontMetricsF fm(font());
    for (const auto &seg : m_text) {
        if (seg.face) {
            Item it;
            it.text = seg.text;
            it.face = seg.face;
            it.width = seg.face->width;
            out.append(it);
            continue;
        }
        // Each newline becomes a hard-break item. "a\n\nb" gives a, break, break, b, which later
        // makes three lines with the middle one empty.
        const QStringList paragraphs = seg.text.split(QLatin1Char('\n'));
        for (int p = 0; p < paragraphs.size(); ++p) {
            if (p > 0) {
                Item br;
                br.hardBreak = true;
                out.append(br);
            }
            const QString &para = paragraphs[p];
            // Units end at line-break opportunities, so "hello world" gives "hello " and "world".
            // A unit made only of whitespace is marked as a space.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, para);
            qsizetype start = 0;
            while (start < para.size()) {
                qsizetype next = finder.toNextBoundary();
                // A boundary that does not move forward ends the unit at the paragraph's end, so
                // the loop always advances.
                if (next <= start || next < 0)
                    next = para.size();
                Item it;
                it.text = para.mid(start, next - start);
                it.width = fm.horizontalAdvance(it.text);
                it.space = it.text.trimmed().isEmpty();
                out.append(it);
                start = next;
            }
        }
    }
    return out;
}

QList<BXAttributedLabel::Line> BXAttributedLabel::breakLines(double width) const
{
    const QFontMetricsF fm(font());
    QList<Line> lines;
    Line cur;
    auto flush = [&] {
        lines.append(cur);
        cur = Line();
    };
    auto place = [&](const Item &it) {
        cur.items.append(it);
        cur.width += it.width;
    };
    bool any = false;
    for (const Item &it : items()) {
        any = true;
        if (it.hardBreak) {
            flush();
            continue;
        }
        // The 0.01 slack stops rounding in the widths from pushing a unit that just fits onto the
        // next line.
        if (!cur.items.isEmpty() && cur.width + it.width > width + 0.01) {
            if (it.space) { // a space at a line's end hangs
                place(it);
                continue;
            }
            flush();
        }
        if (!it.face && it.width > width + 0.01) {
            // A unit longer than the line breaks between characters.
            QTextBoundaryFinder g(QTextBoundaryFinder::Grapheme, it.text);
            qsizetype s = 0;
            while (s < it.text.size()) {
                qsizetype e = g.toNextBoundary();
                if (e <= s)
                    e = it.text.size();
                Item unit;
                unit.text = it.text.mid(s, e - s);
                unit.width = fm.horizontalAdvance(unit.text);
                // Each grapheme goes on the current line while it fits. A grapheme wider than the
                // whole width still goes alone onto an empty line.
                if (!cur.items.isEmpty() && cur.width + unit.width > width + 0.01)
                    flush();
                place(unit);
                s = e;
            }
            continue;
        }
        place(it);
    }
    // Empty text makes no lines, so its height is 0. Text ending in a newline ends with an empty
    // line: "a\n" gives the lines "a" and "".
    if (any)
        flush();

    // With a limit of 2 and five lines, only the first two are kept. Units are then taken off the
    // second line until the ellipsis fits after them.
    if (m_lines > 0 && lines.size() > m_lines) {
        lines = lines.mid(0, m_lines);
        Line &last = lines.last();
        Item ell;
        ell.text = QStringLiteral("…");
        ell.width = fm.horizontalAdvance(ell.text);
        while (!last.items.isEmpty() && last.width + ell.width > width + 0.01) {
            last.width -= last.items.last().width;
            last.items.removeLast();
        }
        last.items.append(ell);
        last.width += ell.width;
    }
    for (Line &l : lines) {
        // A line is as tall as the font, or taller where a face's height or descent is larger.
        l.ascent = fm.ascent();
        l.descent = fm.descent();
        for (const Item &it : l.items)
            if (it.face) {
                l.ascent = std::max(l.ascent, it.face->height);
                l.descent = std::max(l.descent, it.face->descent);
            }
    }
    return lines;
}

const QList<BXAttributedLabel::Line> &BXAttributedLabel::linesFor(double width) const
{
    // The cached lines are reused only for the same width and the same font.
    if (m_linesWidth != width || m_linesFont != font()) {
        m_lineCache = breakLines(width);
        m_linesWidth = width;
        m_linesFont = font();
    }
    return m_lineCache;
}

void BXAttributedLabel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        m_linesWidth = -1;
    QWidget::changeEvent(e);
}

BXAttributedLabel::Layout BXAttributedLabel::layoutForWidth(double width) const
{
    Layout out;
    double y = 0;
    for (const Line &l : linesFor(width)) {
        // Each line's baseline is its top plus its ascent. The next line starts at that baseline
        // plus the descent.
        const double baseline = y + l.ascent;
        out.baselines.append(baseline);
        double x = 0;
        for (const Item &it : l.items) {
            // A face's box starts its height above the baseline and reaches its descent below it.
            if (it.face)
                out.faces.append({it.face->image,
                                  QRectF(x, baseline - it.face->height, it.face->width,
                                         it.face->height + it.face->descent),
                                  baseline});
            x += it.width;
        }
        y = baseline + l.descent;
    }
    out.height = y;
    return out;
}

QSize BXAttributedLabel::sizeHint() const
{
    double w = 0;
    double h = 0;
    // At a width of 1e9 only newlines and the line limit split lines. The hint is the widest such
    // line and the sum of their heights, both rounded up.
    for (const Line &l : breakLines(1e9)) {
        w = std::max(w, l.width);
        h += l.ascent + l.descent;
    }
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

int BXAttributedLabel::heightForWidth(int w) const
{
    return int(std::ceil(layoutForWidth(w).height));
}

void BXAttributedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(font());
    p.setPen(m_color);
    double y = 0;
    for (const Line &l : linesFor(width())) {
        const double baseline = y + l.ascent;
        double x = 0;
        for (const Item &it : l.items) {
            if (it.face) {
                // The face's box replaces its placeholder character.
                const QRectF box(x, baseline - it.face->height, it.face->width, it.face->height + it.face->descent);
                p.drawImage(box, BXBundleImage::image(it.face->image));
            } else if (!it.space) {
                p.drawText(QPointF(x, baseline), it.text);
            }
            x += it.width;
        }
        y = baseline + l.descent;
        // Lines below the widget's bottom are not drawn; the line that crosses the bottom is still
        // drawn.
        if (y > height())
            break;
    }
}
