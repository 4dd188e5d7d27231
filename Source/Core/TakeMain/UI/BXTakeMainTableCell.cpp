/*
 * Draws one subscribed magazine in the feed, plus the single row shown when the feed is empty.
 * setModel_source casts the model to BXMagazineModel and forces an immediate layout.
 * layoutSubviews derives m_magazine from model_source again, sizes the content to heightWithModel,
 * places the fixed views and calls setcontrollerdate. That method fills the time, dot, cover and
 * title, then rebuilds the article box. The box is a tagged child of the content view that
 * articleBox finds again; it is replaced on every fill. Taps on the cover and on article lines
 * reach owner-set callbacks, and do nothing when the callback or magazine is missing.
 */
#include "Source/Core/TakeMain/UI/BXTakeMainTableCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

#include <QRegion>
#include <algorithm>

namespace {
// Designed for a 320-point-wide screen.
const double kTitleW = 180, kTitleH = 20;
const double kTimeW = 80, kTimeH = 16;
const double kLineH = 22.5;
// There is one tag per possible line count, 1000 for one line up to 3000 for three, so articleBox
// finds the box whatever its size.
const int kBoxTags[3] = {1000, 2000, 3000};
const QColor kGrey(88, 88, 88);

// Returns zero for a null model or one that is not a magazine, which heightWithModel treats as the
// shortest row.
int articleCount(const BXModelPtr &model)
{
    if (!model || !model->meta().inherits(BXMagazineModel::staticMeta()))
        return 0;
    return int(std::static_pointer_cast<BXMagazineModel>(model)->article_list().size());
}
}

BXTakeMainTableCell::BXTakeMainTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    BXSubscribeViews::loadImages();
    setSelectionStyleNone(true);
    m_cover = new BXRoundImageView(contentView());
    m_cover->setObjectName(QStringLiteral("Home_imageview_"));
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_cover->setCornerRadius(2.5);
    m_title = new UILabel(contentView());
    m_title->setObjectName(QStringLiteral("title_label_"));
    m_time = new UILabel(contentView());
    m_time->setObjectName(QStringLiteral("updata_time_label_"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_dot = new UILabel(contentView());
    m_dot->setObjectName(QStringLiteral("bage_number_label_"));
    m_list = new UIButton(contentView());
    m_list->setObjectName(QStringLiteral("list_btn_"));
    m_line = new UIView(contentView());
    m_line->setObjectName(QStringLiteral("line_label_"));
    m_list->addAction([this]() { onClickHomeListBtn(); });
    for (QWidget *w : std::initializer_list<QWidget *>{m_cover, m_title, m_time, m_list, m_line})
        w->show();
    m_dot->hide();
}

double BXTakeMainTableCell::heightWithModel(const BXModelPtr &model)
{
    const double k = UI::designScale();
    // Height follows the article count capped at 3. At k = 1, no articles gives 51, one gives 65,
    // two give 90 and three or more give 110.
    switch (std::min(articleCount(model), 3)) {
    case 0: return k * 51;
    case 1: return k * 65;
    case 2: return k * 90;
    default: return k * 110;
    }
}

QString BXTakeMainTableCell::returnUploadTime(const QString &time)
{
    return BXSubscribeViews::relativeTime(time);
}

void BXTakeMainTableCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    m_magazine = model && model->meta().inherits(BXMagazineModel::staticMeta())
                     ? std::static_pointer_cast<BXMagazineModel>(model)
                     : nullptr;
    setNeedsLayout();
    // Lays out at once, so the views show the new magazine before this returns rather than at a
    // later layout pass.
    layoutIfNeeded();
}

void BXTakeMainTableCell::onClickHomeListBtn()
{
    const BXMagazineModelPtr m = m_magazine; // a copy: the row may be reused while the callback runs
    if (m && m_onMagazine)
        m_onMagazine(m);
}

void BXTakeMainTableCell::onClickArticle(int index)
{
    const BXMagazineModelPtr m = m_magazine;
    if (!m || !m_onArticle)
        return;
    const QList<BXArticleModelPtr> list = m->article_list();
    // The index was fixed when the line was built. Checking it against the current list drops taps
    // on a line the list no longer has, and a null entry is skipped.
    if (index < 0 || index >= list.size() || !list[index])
        return;
    m_onArticle(list[index]);
}

UIView *BXTakeMainTableCell::articleBox() const
{
    // Tags are tried in order, each across all children, so the lowest-tagged box is returned
    // first.
    for (int tag : kBoxTags)
        for (QObject *o : contentView()->children())
            if (auto *v = qobject_cast<UIView *>(o); v && UI::tag(v) == tag)
                return v;
    return nullptr;
}

void BXTakeMainTableCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    // The magazine is derived again here rather than taken from setModel_source, so a model bound
    // without that call still drives the layout.
    m_magazine = model_source() && model_source()->meta().inherits(BXMagazineModel::staticMeta())
                     ? std::static_pointer_cast<BXMagazineModel>(model_source())
                     : nullptr;
    const double h = heightWithModel(m_magazine);
    UI::setFrame(contentView(), QRectF(0, 0, W, h));
    setBackgroundColor(Qt::transparent);
    m_dot->setTextColor(Qt::white);
    m_dot->setFont(UIFont::systemFont(12));
    UI::setFrame(m_dot, QRectF(k * 38, k * 8, k * 5, k * 5));
    // Round, clipped to its bounds.
    UI::setBackgroundColor(m_dot, Qt::red);
    // The mask is built from rect() after the frame is set, so it clips the dot to a circle of the
    // current 5k × 5k size.
    m_dot->setMask(QRegion(m_dot->rect(), QRegion::Ellipse));
    QColor lc(177, 177, 177);
    lc.setAlphaF(0.4);
    m_line->setBackgroundColor(lc);
    m_line->setFrame(QRectF(0, 0, W, 0.5));
    m_title->setFont(UIFont::systemFont(16));
    UI::setFrame(m_title, QRectF(k * 50, k * 10, kTitleW * k, kTitleH * k));
    m_time->setFont(UIFont::systemFont(10));
    m_time->setTextColor(QColor(88, 88, 88));
    // The time label's right edge stays 10 points from the screen edge at any scale; only its
    // width, height and top scale.
    UI::setFrame(m_time, QRectF(W - 10 - kTimeW * k, k * 11, kTimeW * k, kTimeH * k));
    m_cover->setFrame(QRectF(k * 10, k * 10, k * 31, k * 31));
    // The list button lies exactly over the cover, so a tap on the cover picture is what reports
    // the magazine.
    m_list->setFrame(UI::frame(m_cover));
    m_dot->raise();
    setcontrollerdate(m_magazine);
}

void BXTakeMainTableCell::setcontrollerdate(const BXMagazineModelPtr &magazine)
{
    m_time->setText(magazine && !magazine->create_time().isEmpty() ? returnUploadTime(magazine->update_time()) : QString());
    const int count = magazine ? magazine->update_count().intValue() : 0;
    // The dot is shown for any positive update count. When it is hidden, its text is cleared as
    // well.
    if (count >= 1) {
        m_dot->show();
    } else {
        m_dot->hide();
        m_dot->setText(QString());
    }
    const BXPicturePtr pic = magazine ? magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(m_cover, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(magazine ? magazine->title() : QString());
    buildArticleBox(magazine);
}

void BXTakeMainTableCell::buildArticleBox(const BXMagazineModelPtr &magazine)
{
    // The tag is reset before removal so that the next articleBox call cannot return the same
    // view, which keeps this loop finite.
    while (UIView *old = articleBox()) {
        UI::setTag(old, 0);
        UI::removeFromSuperview(old);
    }
    const QList<BXArticleModelPtr> articles = magazine ? magazine->article_list() : QList<BXArticleModelPtr>();
    const int n = int(articles.size());
    if (n < 1)
        return;
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    // At most three lines are drawn, the same cap heightWithModel uses, so the box fits the row.
    const int L = std::min(n, 3);
    const QRectF title = UI::frame(m_title);
    const QRectF cover = UI::frame(m_cover);
    const double boxW = W - 10 - title.x();
    const double boxH = k * kLineH * L;
    // The box starts at the title's x and 10k above the cover's bottom, and ends 10 points short
    // of the screen's right edge. At k = 1 with three lines it sits at y = 31 and is 67.5 tall,
    // 22.5 per line.
    auto *box = new UIView(QRectF(title.x(), cover.bottom() - k * 10, boxW, boxH), contentView());
    box->setObjectName(QStringLiteral("articleBox"));
    box->setBackgroundColor(Qt::white);
    UI::setTag(box, kBoxTags[L - 1]);
    const QColor hair(165, 165, 165);
    auto *right = new UIView(QRectF(boxW - 0.5, 0, 0.5, boxH), box);
    right->setBackgroundColor(hair);
    auto *bottom = new UIView(QRectF(0, boxH - 0.5, boxW - 0.5, 0.5), box);
    bottom->setBackgroundColor(hair);
    const double lineH = boxH / L;
    auto *label = new UILabel(QRectF(5, 0, k * 25, lineH), box);
    label->setObjectName(QStringLiteral("newLabel"));
    label->setText(QStringLiteral("新增"));
    label->setTextColor(kGrey);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(UIFont::systemFont(k * 11));
    // Lines start right of the 25k-wide "新增" label, which is inset 5 points from the box's left
    // edge.
    const double lineX = 5 + k * 25;
    const int count = magazine->update_count().intValue();
    for (int i = 0; i < L; ++i) {
        auto *b = new UIButton(box);
        b->setObjectName(QStringLiteral("articleLine%1").arg(i));
        b->setFrame(QRectF(lineX, i * lineH, boxW - lineX - 5, lineH));
        // The title sits in a left-aligned label inside the clear button.
        auto *text_ = new UILabel(QRectF(0, 0, boxW - lineX - 5, lineH), b);
        text_->setObjectName(QStringLiteral("articleTitle%1").arg(i));
        text_->setTextColor(kGrey);
        text_->setFont(UIFont::systemFont(k * 11));
        text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QString t = articles[i] ? articles[i]->title() : QString();
        QString text;
        // The first two lines show only the title in 《》. The third shows the title alone when the
        // update count is 3, the title plus "等N篇文章" when it is 4 or more (count 7 gives
        // "《t》等7篇文章"), and is empty otherwise.
        if (i < 2)
            text = QStringLiteral("《%1》").arg(t);
        else if (count == 3)
            text = QStringLiteral("《%1》").arg(t);
        else if (count >= 4)
            text = QStringLiteral("《%1》等%2篇文章").arg(t).arg(count);
        text_->setText(text);
        text_->show();
        // Captures only the line index; onClickArticle looks the article up again at tap time.
        b->addAction([this, i]() { onClickArticle(i); });
        b->show();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{right, bottom, label})
        w->show();
    box->show();
}

BXDingYueNullTableViewCell::BXDingYueNullTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                       QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    m_label = new UILabel(contentView());
    m_label->setObjectName(QStringLiteral("titlelabel"));
    m_label->show();
}

double BXDingYueNullTableViewCell::heightWithModel(const BXModelPtr &)
{
    // The height is a fixed 44 points and is not scaled by designScale, unlike the label's left
    // inset.
    return 44;
}

void BXDingYueNullTableViewCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double W = UI::screenWidth();
    // The content spans the screen width at whatever height the table gave this row.
    UI::setFrame(contentView(), QRectF(0, 0, W, UI::frame(this).height()));
    m_label->setText(QStringLiteral("暂未订阅荟页"));
    m_label->setTextColor(QColor(124, 124, 124));
    m_label->setFont(UIFont::systemFont(14));
    UI::setFrame(m_label, QRectF(15 * UI::designScale(), 0, W, 44));
}
