/*
 * Builds a bottom sheet of share targets that slides up over a dimming backdrop and back down. The
 * constructor places the sheet just below the frame with the backdrop fully transparent. openview
 * lays out the rows, rests the sheet on the bottom edge and fades the backdrop in; CloseShareview
 * runs the reverse and then calls the close callback. The backdrop, the cancel row and Escape
 * close the sheet; a target or report tap closes it first and then calls the owner's callback.
 * m_backdropLevel lets each new animation start from wherever the last one stopped.
 */
#include "Source/Views/Share/BXShareView.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Source/Views/Widgets/BXBundleImage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {

// A plain area that reports a completed tap.
class TapArea : public QWidget
{
public:
    explicit TapArea(QWidget *parent, std::function<void()> onTap = {}) : QWidget(parent), m_onTap(std::move(onTap)) {}
    std::function<void()> m_onTap;
    QColor fill = Qt::white;
    double fillAlpha = 1.0;

protected:
    // Scales the alpha of `fill` by fillAlpha, so the backdrop fades without changing colour: a
    // fill alpha of 153 at fillAlpha 0.5 paints at about 76.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = fill;
        c.setAlphaF(c.alphaF() * fillAlpha);
        p.fillRect(rect(), c);
    }
    // Accepting the press makes Qt send the release to this same area, and keeps presses on the
    // sheet or its rows from reaching the backdrop, which would close the sheet.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Only a left release still inside the area counts, so dragging off before letting go
        // cancels the tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }
};

void addBottomLine(QWidget *row)
{
    auto *line = new QWidget(row);
    line->setObjectName(QStringLiteral("bottomLine"));
    // toAlignedRect grows the half-point strip to whole pixels: for a 44-high row, 43.5..44
    // becomes y 43 and height 1.
    line->setGeometry(QRectF(0, row->height() - 0.5, row->width(), 0.5).toAlignedRect());
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0, int(0.2 * 255)));
    line->setPalette(pal);
}

QLabel *centredLabel(QWidget *row, const QString &text, int pointSize, bool bold, const QColor &color)
{
    auto *l = new QLabel(text, row);
    l->setGeometry(0, 0, row->width(), row->height());
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    // `pointSize` is applied as a pixel size.
    f.setPixelSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // Taps pass through the label to the row beneath it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}

QString BXShareView::iconNameForTag(int tag)
{
    static const char *names[] = {"icon_share_weixin", "icon_share_wxpyq", "icon_share_qq",
                                  "icon_share_sina", "icon_share_email", "icon_share_fuzhi"};
    // Tags outside 0..5 get an empty name.
    return tag >= 0 && tag < 6 ? QString::fromLatin1(names[tag]) : QString();
}

QScrollArea *BXShareView::createTargetRow(int width, QWidget *parent, std::function<void(int)> onTap)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("shareTargetScroll"));
    scroll->setGeometry(0, 0, width, 60);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    // Cell width is 52 per 320 of width. At 320, c is 52 and the content is 6·5 + 6·52 = 342 wide,
    // which is wider than the view.
    const double c = width / 320.0 * 52.0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("shareTargetContent"));
    content->resize(int(std::lround(6 * 5 + 6 * c)), 60);
    for (int i = 0; i < 6; ++i) {
        auto *cell = new QWidget(content);
        cell->setObjectName(QStringLiteral("shareCell%1").arg(600 + i));
        UI::setTag(cell, 600 + i);
        // Cells start 5 in and sit edge to edge, so the last 25 of the added 30 is slack at the
        // right end.
        cell->setGeometry(QRectF(i * c + 5, 0, c, 60).toRect());
        auto *button = new QPushButton(cell);
        button->setObjectName(QStringLiteral("shareButton%1").arg(i));
        UI::setTag(button, i);
        button->setFlat(true);
        // Centres the 41-square button in its cell: at c = 52 the offset is (5.5, 9.5), which
        // toRect rounds.
        button->setGeometry(QRectF((c - 41) / 2.0, (60 - 41) / 2.0, 41, 41).toRect());
        button->setIcon(QIcon(BXBundleImage::pixmap(iconNameForTag(i), QSize(41, 41))));
        button->setIconSize(QSize(41, 41));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        QObject::connect(button, &QPushButton::clicked, button, [onTap, i] {
            if (onTap)
                onTap(i);
        });
    }
    scroll->setWidget(content);
    return scroll;
}

QLabel *BXShareView::createNothingLabel(QWidget *row)
{
    QLabel *l = centredLabel(row, QStringLiteral("暂无可分享的内容"), 14, false, QColor(153, 153, 153));
    l->setObjectName(QStringLiteral("nothingToShare"));
    // Starts hidden; setShareAvailable(false) shows it in place of the scroll row.
    l->hide();
    return l;
}

BXShareView::BXShareView(const QRect &frame, int bxShareViewType, QWidget *parent)
    : QWidget(parent)
    , m_type(bxShareViewType)
    , m_screenW(frame.width())
    , m_screenH(frame.height())
{
    setObjectName(QStringLiteral("BXShareView"));
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    const int W = m_screenW;
    const int S = m_screenH;

    // The backdrop starts at level 0, so it stays invisible until openview fades it in.
    auto *backdrop = new TapArea(this, [this] { CloseShareview(); });
    backdrop->setObjectName(QStringLiteral("backdrop"));
    backdrop->setGeometry(0, 0, W, frame.height());
    backdrop->fill = QColor(0, 0, 0, int(0.6 * 255));
    backdrop->fillAlpha = 0;
    m_backdrop = backdrop;
    UIKeyCommands::Actions keys;
    keys.escape = [this] { CloseShareview(); };
    keys.isOpen = [this] { return m_open; };
    UIKeyCommands::setEscapeAction(this, std::move(keys));

    // Qt clips children to their parent, so the sheet is as tall as its rows.
    const int contentH = 34 + 60 + (m_type == 0 ? 44 : 0) + 44;
    auto *sheet = new TapArea(this);
    sheet->setObjectName(QStringLiteral("sheet"));
    // Starts at y = S, just below the frame, so nothing shows until openview slides the sheet up.
    sheet->setGeometry(0, S, W, contentH);
    m_sheet = sheet;

    auto *title = new TapArea(sheet);
    title->setObjectName(QStringLiteral("titleRow"));
    title->setGeometry(0, 0, W, 34);
    centredLabel(title, QStringLiteral("分享内容到"), 16, false, Qt::black)->setObjectName(QStringLiteral("titleLabel"));
    addBottomLine(title);

    auto *targets = new TapArea(sheet);
    targets->setObjectName(QStringLiteral("targetRow"));
    targets->setGeometry(0, 34, W, 60);
    m_targetScroll = createTargetRow(W, targets, [this](int tag) { tapTarget(tag); });
    m_nothingLabel = createNothingLabel(targets);
    m_targets = targets;
    addBottomLine(targets);

    // Rows below the targets start at 34 + 60 = 94. Type 0 totals 182 high and other types total
    // 138.
    int y = 94;
    if (m_type == 0) {
        auto *report = new TapArea(sheet, [this] { tapReport(); });
        report->setObjectName(QStringLiteral("reportRow"));
        report->setGeometry(0, y, W, 44);
        centredLabel(report, QStringLiteral("举报"), 16, true, QColor(68, 121, 250))->setObjectName(QStringLiteral("reportLabel"));
        addBottomLine(report);
        m_report = report;
        y += 44;
    }
    auto *cancel = new TapArea(sheet, [this] { CloseShareview(); });
    cancel->setObjectName(QStringLiteral("cancelRow"));
    cancel->setGeometry(0, y, W, 44);
    centredLabel(cancel, QStringLiteral("取消"), 16, true, QColor(220, 61, 52))->setObjectName(QStringLiteral("cancelLabel"));
    m_cancel = cancel;
}

void BXShareView::setShareAvailable(bool available)
{
    m_shareAvailable = available;
    if (m_targetScroll)
        m_targetScroll->setVisible(available);
    if (m_nothingLabel)
        m_nothingLabel->setVisible(!available);
}

bool BXShareView::showsReport() const
{
    return m_report && bool(m_onJuBao);
}

// The rows that are shown, stacked: a report row only when someone answers it.
void BXShareView::layoutRows()
{
    int y = 94;
    if (m_report) {
        // Without a report callback this row hides and cancel moves up to 94, so a type-0 sheet
        // shrinks from 182 to 138.
        m_report->setVisible(showsReport());
        if (showsReport())
            y += 44;
    }
    if (m_cancel) {
        m_cancel->move(0, y);
        y += 44;
    }
    // openSheetY uses this height: on an 800-high frame a 182-high sheet opens at y 618.
    m_sheet->resize(m_sheet->width(), y);
}

int BXShareView::sheetHeight() const
{
    return m_sheet->height();
}

// The sheet rests on the bottom edge, whole, whatever the screen's height.
double BXShareView::openSheetY() const
{
    return m_screenH - sheetHeight();
}

void BXShareView::applyBackdrop(double level)
{
    m_backdropLevel = level;
    static_cast<TapArea *>(m_backdrop)->fillAlpha = level;
    m_backdrop->update();
}

void BXShareView::animateTo(double sheetY, double level)
{
    // Stopping a running slide also deletes it, since it was started with DeleteWhenStopped. The
    // new slide starts from the current sheet y and backdrop level, so a close in the middle of
    // opening reverses smoothly.
    if (m_anim)
        m_anim->stop();
    const int ms = Scheduler::instance().animationMs(0.3);
    const double fromY = m_sheet->y();
    const double fromLevel = m_backdropLevel;
    // A zero or negative duration jumps straight to the end state.
    if (ms <= 0) {
        m_sheet->move(0, int(std::lround(sheetY)));
        applyBackdrop(level);
        return;
    }
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    connect(anim, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &v) {
        const double t = v.toDouble();
        m_sheet->move(0, int(std::lround(fromY + (sheetY - fromY) * t)));
        applyBackdrop(fromLevel + (level - fromLevel) * t);
    });
    m_anim = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void BXShareView::openview()
{
    m_open = true;
    // Rows are laid out on every open, so a report callback set after construction takes effect.
    layoutRows();
    animateTo(openSheetY(), 1.0);
}

void BXShareView::CloseShareview()
{
    m_open = false;
    animateTo(m_screenH, 0.0);
    // The local copy keeps the callable alive even if the callback clears or replaces m_onClose.
    const auto onClose = m_onClose;
    if (onClose)
        onClose();
}

// The close callback may let the owner drop the sheet, so the callbacks are taken first.
void BXShareView::tapTarget(int tag)
{
    const auto onShare = m_onShare;
    CloseShareview();
    if (onShare)
        onShare(tag);
}

void BXShareView::tapReport()
{
    const auto onJuBao = m_onJuBao;
    CloseShareview();
    if (onJuBao)
        onJuBao();
}
