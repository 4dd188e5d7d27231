/*
 * Builds and drives a publish form inside one scroll view. The top section holds a title, a
 * read-only link and a recommendation with its placeholder; the middle section holds the magazine
 * table; the bottom section holds category items laid out in flowing rows. Each view is held by a
 * QPointer, and the methods that use stored views check them first, so they do nothing before
 * build or after the views are destroyed. When the recommendation changes, textDidChange resizes
 * the text view and the top section, then layoutSections slides the lower sections and strips to
 * follow. Category choices live in the host's QJsonValue, and items are matched through the
 * categoryId property using Look::sameId.
 */
#include "Source/Shared/QVPublishForm.h"
#include "Source/Shared/QVInputBound.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseCategoryItem.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextDocument>
#include <limits>

namespace {
// The red of the section headers' underlines.
const QColor kRed(0xFF, 0x46, 0x46);

// Half-transparent light grey for the separator lines in the top section.
QColor lineGrey()
{
    QColor c(Qt::lightGray);
    c.setAlphaF(0.5);
    return c;
}
// The thin dark strips between the sections.
QColor stripColor() { return QColor(28, 28, 30, 26); }
}

QVPublishForm::QVPublishForm(const Look &look, QObject *parent)
    : QObject(parent)
    , m_look(look)
{
}

// The height is practically unbounded (float max), so only the width wraps the text; the result is
// the height of the wrapped block.
double QVPublishForm::textHeight(const QString &text, const QFont &font, double width)
{
    const double big = std::numeric_limits<float>::max();
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, big), Qt::TextWordWrap, text).height();
}

// Each item is placed 10 after the cursor. For example, in a 100-wide area with items 30 wide and
// 20 high, the first sits at (10,10) and the second at (50,10). The third's test (80+20+30=130 >
// 100) wraps it to (10,40), which gives an areaHeight of 60+10=70.
QList<QRectF> QVPublishForm::flowFrames(const QList<QSizeF> &sizes, double areaWidth, double *areaHeight)
{
    QList<QRectF> frames;
    double x = 0;
    double y = 10;
    double lowest = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QRectF f(x + 10, y, sizes[i].width(), sizes[i].height());
        frames << f;
        lowest = std::max(lowest, f.bottom());
        if (i + 1 < sizes.size()) {
            x = f.right();
            if (areaWidth < x + 20 + sizes[i + 1].width()) {
                x = 0;
                // The row step uses the height of the item just placed, while lowest tracks the
                // tallest bottom for the area's height.
                y += f.height() + 10;
            }
        }
    }
    if (areaHeight)
        *areaHeight = lowest + 10;
    return frames;
}

void QVPublishForm::clearGround(QWidget *w) const
{
    // Without palette inputs, a style sheet gives the clear ground and black text.
    if (!m_look.paletteInputs) {
        w->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
        return;
    }
    // Black text on a clear ground, by palette (a style sheet would cost a start a style).
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
    // Turned off so the widget does not paint its Window colour over what lies behind it.
    w->setAutoFillBackground(false);
}

void QVPublishForm::build(QWidget *host, const QRectF &frame, UITableViewDataSource *source,
                          UITableViewDelegate *delegate, const QList<Category> &categories, const ItemFactory &make,
                          const std::function<void(QVReleaseCategoryItem *)> &tapped)
{
    // Every section spans the full width W, and the inputs are inset 15 on each side.
    const double W = frame.width();
    auto *scroll = new UIScrollView(frame, host);
    scroll->setObjectName(QStringLiteral("_mainScrollView"));
    scroll->setShowsScrollIndicators(false);
    // Kept so that remove and layoutSections can reach the scroll view.
    m_scroll = scroll;
    QWidget *content = scroll->contentView();
    auto white = [this](UIView *v) {
        if (m_look.whiteSections)
            v->setBackgroundColor(Qt::white);
    };

    // Top: title, link, recommendation.
    auto *top = new UIView(QRectF(0, 10, W, 0), content);
    top->setObjectName(QStringLiteral("_topView"));
    white(top);
    m_top = top;
    auto *title = new UITextField(top);
    title->setObjectName(QStringLiteral("_titleField"));
    UI::setFrame(title, QRectF(15, 0, W - 30, 45));
    title->setPlaceholder(QStringLiteral("请输入标题"));
    title->setFont(UIFont::systemFont(15));
    title->setFrame(false);
    clearGround(title);
    // Return in the title only drops focus; it sends nothing.
    connect(title, &QLineEdit::returnPressed, title, [title]() { title->clearFocus(); });
    title->show();
    // A title and a recommendation as long as a publish can be kept with.
    QVInputBound::bound(title);
    m_title = title;
    auto *line1 = new UIView(QRectF(0, 45, W, 1), top);
    line1->setObjectName(QStringLiteral("_topViewLine1"));
    line1->setBackgroundColor(lineGrey());
    auto *link = new UITextField(top);
    link->setObjectName(QStringLiteral("_URLField"));
    UI::setFrame(link, QRectF(15, 46, W - 30, 45));
    link->setFont(UIFont::systemFont(11));
    link->setFrame(false);
    clearGround(link);
    // The link is for display only: it is read-only and takes no focus and no taps, so only code
    // fills it.
    link->setReadOnly(true);
    link->setFocusPolicy(Qt::NoFocus);
    UI::setUserInteractionEnabled(link, false);
    link->show();
    m_link = link;
    auto *line2 = new UIView(QRectF(0, 91, W, 1), top);
    line2->setObjectName(QStringLiteral("_topViewLine2"));
    line2->setBackgroundColor(lineGrey());
    m_line2 = line2;
    // Line2's bottom (91 + 1); textDidChange falls back to the same number when line2 is gone.
    const double line2Bottom = 92;
    auto *rec = new UITextView(top);
    rec->setObjectName(QStringLiteral("_recommendTextView"));
    // The text view starts 5 below line2 and at least 60 tall; textDidChange grows it.
    UI::setFrame(rec, QRectF(15, line2Bottom + 5, W - 30, 60));
    rec->setFont(UIFont::systemFont(15));
    rec->setFrameShape(QFrame::NoFrame);
    clearGround(rec);
    if (m_look.paletteInputs)
        clearGround(rec->viewport());
    rec->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rec->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rec->document()->setDocumentMargin(0);
    // eventFilter uses this to turn Return into the end of editing.
    rec->installEventFilter(this);
    connect(rec, &QPlainTextEdit::textChanged, this, [this]() { textDidChange(); });
    rec->show();
    QVInputBound::bound(rec);
    m_rec = rec;
    // Measured at the same width textDidChange uses (the view's width less 15). It serves as the
    // height of an empty text and as the one-line threshold that returns the section to its
    // starting height.
    m_fontHeight = textHeight(QStringLiteral("推荐语"), rec->font(), W - 30 - 15);
    // The placeholder lies over the text view and lets mouse events through, so taps still reach
    // the text view.
    auto *placeholder = new UILabel(QRectF(15, line2Bottom, W - 30, 45), top);
    placeholder->setObjectName(QStringLiteral("_recommendPlaceHolder"));
    placeholder->setText(QStringLiteral("输入推荐语"));
    placeholder->setTextColor(QColor(0xBB, 0xBB, 0xBB));
    placeholder->setFont(rec->font());
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->show();
    m_placeholder = placeholder;
    // With the text view at y 97 and 60 tall, this is 167. textDidChange returns the section to
    // this height when the text fits on one line.
    m_topViewHeight = UI::frame(rec).bottom() + 10;
    top->setFrame(QRectF(0, 10, W, m_topViewHeight));
    // The last measured text height, as an int; the section grows only when this changes.
    m_beforHeight = 0;

    // Returns null when the look has no strips; the show loop and layoutSections accept null.
    auto strip = [&](const QString &name, double y) -> UIView * {
        if (!m_look.strips)
            return nullptr;
        auto *s = new UIView(QRectF(0, y, W, 10), content);
        s->setObjectName(name);
        s->setBackgroundColor(stripColor());
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        return s;
    };
    // The strip fills the 10-point gap under the top section: 177 to 187 at the starting height,
    // where the middle section begins.
    m_strip1 = strip(QStringLiteral("_topMaginView"), top->frame().bottom());

    // A 45-point label with a 1-point red underline at 45, so the section's content starts at 46.
    auto sectionHeader = [&](UIView *section, const QString &text, const QString &prefix) {
        auto *l = new UILabel(QRectF(15, 0, W - 30, 45), section);
        l->setObjectName(prefix + QStringLiteral("Label"));
        l->setText(text);
        l->setTextColor(Qt::black);
        l->setFont(UIFont::systemFont(15));
        auto *u = new UIView(QRectF(0, 45, W, 1), section);
        u->setObjectName(prefix + QStringLiteral("Line"));
        u->setBackgroundColor(kRed);
    };

    // Magazines.
    auto *middle = new UIView(QRectF(0, top->frame().bottom() + 10, W, 0), content);
    middle->setObjectName(QStringLiteral("_middleView"));
    white(middle);
    m_middle = middle;
    sectionHeader(middle, QStringLiteral("选择荟页"), QStringLiteral("_middleView"));
    // The table is fixed at 200 with 50-point rows, so four rows fit in view.
    auto *table = new UITableView(QRectF(0, 46, W, 200), middle);
    table->setObjectName(m_look.tableName);
    table->setBackgroundColor(m_look.whiteSections ? QColor(Qt::white) : QColor(Qt::transparent));
    table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    table->setRowHeight(50);
    table->setDataSource(source);
    table->setTableDelegate(delegate);
    m_table = table;
    // The magazine section ends at the table's bottom, 246.
    middle->setFrame(QRectF(0, middle->frame().y(), W, table->frame().bottom()));
    m_strip2 = strip(QStringLiteral("_midMaginView"), middle->frame().bottom());

    // Categories.
    auto *bottom = new UIView(QRectF(0, middle->frame().bottom() + 10, W, 0), content);
    bottom->setObjectName(QStringLiteral("_bottomView"));
    white(bottom);
    m_bottom = bottom;
    sectionHeader(bottom, QStringLiteral("选择栏目"), QStringLiteral("_bottomView"));
    const double areaWidth = W - 30;
    auto *area = new UIView(QRectF(15, 46, areaWidth, 10), bottom);
    area->setObjectName(m_look.categoryAreaName);
    white(area);
    m_area = area;
    QList<QSizeF> sizes;
    for (const Category &c : categories)
        sizes << QVReleaseCategoryItem::sizeForName(c.name);
    // 10 is what flowFrames gives when there are no items.
    double areaHeight = 10;
    const QList<QRectF> frames = flowFrames(sizes, areaWidth, &areaHeight);
    for (int i = 0; i < categories.size(); ++i) {
        const Category &c = categories[i];
        // flowFrames returns one frame per category, in the same order, so frames[i] belongs to
        // categories[i].
        QVReleaseCategoryItem *item = make(frames[i], area);
        item->setObjectName(QStringLiteral("categoryItem_%1").arg(c.idText));
        item->setTitleText(c.name);
        UI::setTag(item, c.tag);
        // categoryIdOf reads this property back, so itemForCategory and toggleCategory find items
        // by id.
        item->setProperty("categoryId", c.id.toVariant());
        // A tap that arrives after the item is destroyed is not passed to tapped.
        QPointer<QVReleaseCategoryItem> weak(item);
        item->addAction([tapped, weak]() {
            if (weak)
                tapped(weak);
        });
        item->show();
    }
    area->setFrame(QRectF(15, 46, areaWidth, areaHeight));
    bottom->setFrame(QRectF(0, bottom->frame().y(), W, area->frame().bottom() + 10));

    // A tap beside the inputs puts the keyboard away.
    QPointer<QVPublishForm> self(this);
    // Taps on the sections' own ground end editing; the guard keeps a recognizer from calling a
    // destroyed form.
    for (QWidget *w : QList<QWidget *>{top, middle, bottom})
        new UITapGestureRecognizer(w, [self](UITapGestureRecognizer *) {
            if (self)
                self->endEditing();
        });
    for (QWidget *w : QList<QWidget *>{top, middle, bottom, m_strip1.data(), m_strip2.data()})
        if (w)
            w->show();
    // The content height runs to the bottom section's end; layoutSections sets it again after each
    // change.
    scroll->setContentSize(QSizeF(0, bottom->frame().bottom()));
}

void QVPublishForm::remove()
{
    // Only the scroll view is taken off; the form stays, and its pointers go null only when the
    // views are destroyed.
    if (m_scroll)
        UI::removeFromSuperview(m_scroll);
}

// ---------------------------------------------------------------- choices

QJsonValue QVPublishForm::categoryIdOf(const QVReleaseCategoryItem *item)
{
    // A null item gives a JSON null.
    return item ? QJsonValue::fromVariant(item->property("categoryId")) : QJsonValue(QJsonValue::Null);
}

QVReleaseCategoryItem *QVPublishForm::itemForCategory(const QJsonValue &id) const
{
    if (!m_area)
        return nullptr;
    // Searches every item under the area, nested ones included, and the first whose id sameId
    // accepts wins.
    for (QVReleaseCategoryItem *item : m_area->findChildren<QVReleaseCategoryItem *>())
        if (m_look.sameId(categoryIdOf(item), id))
            return item;
    return nullptr;
}

void QVPublishForm::toggleCategory(QVReleaseCategoryItem *item, QJsonValue &chosen) const
{
    // For example, with A chosen, tapping B clears A's mark, marks B and chooses B; tapping B
    // again clears its mark and leaves the choice null. Look::sameId must be set, since it is
    // called without a check.
    const QJsonValue id = categoryIdOf(item);
    const bool again = m_look.sameId(id, chosen);
    if (QVReleaseCategoryItem *before = itemForCategory(chosen))
        before->setSelected(false);
    if (again) {
        chosen = QJsonValue(QJsonValue::Null);
    } else {
        item->setSelected(true);
        chosen = id;
    }
}

void QVPublishForm::refreshMarks(UITableView *table)
{
    if (!table)
        return;
    // layoutSubviews reads each row's model selection into its mark, so only the rows on screen
    // change.
    for (UITableViewCell *c : table->visibleCells())
        if (auto *cell = qobject_cast<QVReleaseArticleCell *>(c))
            cell->layoutSubviews();
}

// ---------------------------------------------------------------- recommendation

bool QVPublishForm::eventFilter(QObject *o, QEvent *e)
{
    // A typed return ends editing instead of adding a line.
    // The event's type first: while the text view is being destroyed, it must not be read.
    if (e->type() == QEvent::KeyPress && o == m_rec) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Both Return and keypad Enter count, and returning true eats the key, so no line is
        // added.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_rec->clearFocus();
            return true;
        }
    }
    // All other events, and other objects' events, pass on unchanged.
    return QObject::eventFilter(o, e);
}

void QVPublishForm::textDidChange()
{
    // The flag stops the setText below, which fires textChanged again, from re-entering.
    if (!m_rec || m_inTextChange)
        return;
    m_inTextChange = true;
    QString text = m_rec->text();
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_rec->setText(text);
    }
    m_inTextChange = false;
    if (m_placeholder)
        m_placeholder->setVisible(text.isEmpty());
    const QRectF tv = UI::frame(m_rec);
    // An empty text measures as one line.
    const double h = text.isEmpty() ? m_fontHeight : textHeight(text, m_rec->font(), tv.width() - 15);
    // The view is the text's height plus 10, but never less than 60.
    const double tvHeight = std::max(h + 10, 60.0);
    UI::setFrame(m_rec, QRectF(tv.x(), tv.y(), tv.width(), tvHeight));
    const double line2Bottom = m_line2 ? UI::frame(m_line2).bottom() : 92;
    if (m_top) {
        QRectF top = UI::frame(m_top);
        // The section grows only when the view needs more than the room under line2 in the
        // starting section (167 - 92 = 75) and the measured height changed. For example, a text
        // measuring 80 gives a 90-tall view and a section 92+90+10=192 tall.
        if (tvHeight > m_topViewHeight - line2Bottom && int(h) != m_beforHeight)
            top.setHeight(line2Bottom + tvHeight + 10);
        m_beforHeight = int(h);
        // At one line or less the section returns to its starting height, even after it had grown.
        if (h <= m_fontHeight)
            top.setHeight(m_topViewHeight);
        UI::setFrame(m_top, top);
    }
    // Edits always slide the sections with animation.
    layoutSections(true);
}

void QVPublishForm::layoutSections(bool animated)
{
    if (!m_top || !m_middle || !m_bottom || !m_scroll)
        return;
    // The starting frames are taken before the animation, which moves each view from them toward
    // its target by t.
    const QRectF mid0 = UI::frame(m_middle);
    const QRectF bot0 = UI::frame(m_bottom);
    const QRectF s10 = m_strip1 ? UI::frame(m_strip1) : QRectF();
    const QRectF s20 = m_strip2 ? UI::frame(m_strip2) : QRectF();
    const double topBottom = UI::frame(m_top).bottom();
    // The middle section goes 10 below the top section and the bottom section 10 below the middle;
    // neither changes size.
    const double midY = topBottom + 10;
    const double botY = midY + mid0.height() + 10;
    // Guarded copies, so an animation step skips any view destroyed in the meantime.
    QPointer<UIView> mid(m_middle), bot(m_bottom), s1(m_strip1), s2(m_strip2);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    UI::animate(this, animated ? 0.2 : 0, [=](double t) {
        if (mid)
            UI::setFrame(mid, QRectF(mid0.x(), lerp(mid0.y(), midY, t), mid0.width(), mid0.height()));
        if (bot)
            UI::setFrame(bot, QRectF(bot0.x(), lerp(bot0.y(), botY, t), bot0.width(), bot0.height()));
        // The strips follow: under the top section and under the magazine section.
        if (s1)
            UI::setFrame(s1, QRectF(s10.x(), lerp(s10.y(), topBottom, t), s10.width(), s10.height()));
        if (s2)
            UI::setFrame(s2, QRectF(s20.x(), lerp(s20.y(), midY + mid0.height(), t), s20.width(), s20.height()));
    });
    // The content height is set at once to the final layout, not animated.
    m_scroll->setContentSize(QSizeF(0, botY + bot0.height()));
}

void QVPublishForm::endEditing()
{
    // The link never takes focus, so only these two inputs can hold the keyboard.
    if (m_title)
        m_title->clearFocus();
    if (m_rec)
        m_rec->clearFocus();
}
