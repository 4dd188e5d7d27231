/*
 * Lays out one comment row from the BXCommentModel bound through setModel_source. The row's height
 * is computed statically with the same font, width and text cut that the row draws with, so the
 * table's height matches the layout. Measured text heights are cached by text and width.
 * isOwnComment decides whether the 删除 button is shown, which makes the row 28 points taller (76.5
 * instead of 48.5 plus the text). The delete and head-image callbacks fire only when a comment is
 * bound.
 */
#include "Source/Core/Public/UI/BXArticleCommentCell.h"

#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Source/Views/Emoticon/BXAttributedLabel.h"

#include <QApplication>
#include <QCache>
#include <QClipboard>
#include <QMenu>
#include <cmath>

namespace {
// 51 points of left inset plus 20 on the right: a 375-point screen gives 304.
double contentWidth() { return UI::screenWidth() - 71; }

// More than a screenful of comment is cut with "…": a row never lays out megabytes.
constexpr qsizetype kMaxShownCharacters = 2000;

// Used both when drawing and when measuring, so the text that is measured is the text that is cut.
QString shownContent(const QString &content)
{
    return BXAttributedLabel::cutText(content, kMaxShownCharacters);
}

// The time shown: the 11 characters after the first 5 ("MM-dd HH:mm"); a shorter text shows nothing.
QString shownTime(const QString &t)
{
    return t.size() >= 16 ? t.mid(5, 11) : QString();
}
}

BXArticleCommentCell::BXArticleCommentCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXBindableCell(style, reuseIdentifier)
{
    setSelectionStyleNone(true);
    const double W = UI::screenWidth();
    m_head = new UIImageView(contentView());
    m_head->setObjectName(QStringLiteral("headImage"));
    UI::setFrame(m_head, QRectF(15, 10, 26, 26));
    m_head->setCornerRadius(13);
    m_headBtn = new UIButton(contentView());
    m_headBtn->setObjectName(QStringLiteral("headButton"));
    // Lies over the head image with the same frame, so a tap on the image reaches onClickHeadImg.
    m_headBtn->setFrame(QRectF(15, 10, 26, 26));
    m_headBtn->addAction([this] { onClickHeadImg(); });

    // Right-aligned, ending 20 points from the right edge. The nickname runs from 51 to W − 130,
    // leaving 10 points before the time at W − 120.
    m_time = new UILabel(QRectF(W - 120, 10, 100, 20), contentView());
    m_time->setObjectName(QStringLiteral("timeLab"));
    m_time->setTextColor(QColor(0x66, 0x66, 0x66));
    m_time->setFont(UIFont::systemFont(10));
    m_time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_nickname = new UILabel(QRectF(51, 10, W - 181, 20), contentView());
    m_nickname->setObjectName(QStringLiteral("nicknameLab"));
    m_nickname->setTextColor(Qt::black);
    m_nickname->setFont(UIFont::systemFont(14));
    m_nickname->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_content = new BXAttributedLabel(contentView());
    m_content->setObjectName(QStringLiteral("contentLab"));
    m_content->setFont(UIFont::systemFont(kContentFontSize));
    m_content->setTextColor(QColor(99, 99, 99));
    // A long press offers copying the text (the whole comment, also when the row shows it cut).
    QPointer<BXAttributedLabel> label = m_content;
    // The gesture and menu callbacks can outlive the label or the cell, so both are held weakly
    // and checked before use.
    QPointer<BXArticleCommentCell> cell(this);
    new UILongPressGestureRecognizer(m_content, [label, cell](UILongPressGestureRecognizer *) {
        if (!label)
            return;
        auto *menu = new QMenu(label);
        // Frees each long press's menu once it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("复制"), label, [label, cell] {
            const BXCommentModelPtr c = cell ? cell->comment() : nullptr;
            if (label)
                QGuiApplication::clipboard()->setText(c ? c->content() : label->plainText());
        });
        menu->popup(label->mapToGlobal(QPoint(0, 0)));
    });

    m_line = new UIView(contentView());
    m_line->setBackgroundColor(QColor(129, 129, 129));

    m_delete = new UIButton(contentView());
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setTitle(QStringLiteral("删除"));
    m_delete->setTitleColor(QColor(255, 70, 70));
    m_delete->setTitleFont(UIFont::systemFont(13));
    m_delete->addAction([this] { onClickDelete(); });
    m_delete->hide();
}

double BXArticleCommentCell::contentHeight(const QString &content)
{
    // The same label, font and width as the row draws it; each text is measured once per width.
    static QCache<QPair<QString, double>, double> measured(512);
    const QString shown = shownContent(content);
    const QPair<QString, double> key(shown, contentWidth());
    if (const double *h = measured.object(key))
        return *h;
    BXAttributedLabel probe;
    probe.setFont(UIFont::systemFont(kContentFontSize));
    probe.setText(shown);
    // Rounded up so a fractional layout height never clips the last line.
    const double h = std::ceil(probe.layoutForWidth(contentWidth()).height);
    measured.insert(key, new double(h));
    return h;
}

bool BXArticleCommentCell::isOwnComment(const BXCommentModelPtr &comment)
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Own only when the account is active and the comment's non-null user_id equals the account's
    // base_id.
    return comment && account && account->active() && !comment->user_id().isNull()
        && comment->user_id().longLongValue() == account->base_id();
}

double BXArticleCommentCell::heightWithModel(const BXModelPtr &model)
{
    // A null or non-comment model gets the base height with no text.
    if (!model || !model->meta().inherits(BXCommentModel::staticMeta()))
        return 48.5;
    const auto comment = std::static_pointer_cast<BXCommentModel>(model);
    const double h = contentHeight(comment->content());
    // A 40-point text gives 116.5 on the user's own comment and 88.5 on anyone else's.
    return (isOwnComment(comment) ? 76.5 : 48.5) + h;
}

BXCommentModelPtr BXArticleCommentCell::comment() const
{
    const BXModelPtr m = model_source();
    return m && m->meta().inherits(BXCommentModel::staticMeta()) ? std::static_pointer_cast<BXCommentModel>(m) : nullptr;
}

void BXArticleCommentCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    const BXCommentModelPtr c = comment();
    const double W = UI::screenWidth();
    const BXUserPtr user = c ? c->user() : nullptr;
    const QString src = user && user->img_info() ? user->img_info()->src() : QString();
    UIImageCache::shared().setImage(m_head, src, UIImage::named(QStringLiteral("icon_touxiang")));
    m_time->setText(c ? shownTime(c->create_time()) : QString());
    m_nickname->setText(user ? user->nickname() : QString());
    const QString text = shownContent(c ? c->content() : QString());
    m_content->setText(text);
    // Measured the same way as heightWithModel, so the label's frame matches the row height the
    // table was given.
    const double h = contentHeight(text);
    UI::setFrame(m_content, QRectF(51, 36, contentWidth(), h));
    // With a 40-point text, lineY is 88, and the separator is drawn at y 87. On the user's own
    // comment lineY is 116, and the separator is drawn at y 115.
    double lineY = 36 + h + 12;
    if (isOwnComment(c)) {
        // Placed 8 points under the text and 20 tall, which accounts for the extra 28 in the row's
        // height.
        m_delete->setFrame(QRectF(51, 36 + h + 8, 30, 20));
        m_delete->show();
        lineY = 36 + h + 8 + 20 + 12;
    } else {
        m_delete->hide();
    }
    // A whole point on a whole y: rows of half-point heights land on rounded pixels, and a
    // line on the half point would fall outside every other row.
    UI::setFrame(m_line, QRectF(10, std::floor(lineY - 0.5), W - 20, 1));
}

void BXArticleCommentCell::onClickDelete()
{
    // Does nothing unless a callback is set and a comment is bound.
    if (m_onDelete && comment())
        m_onDelete(comment());
}

void BXArticleCommentCell::onClickHeadImg()
{
    if (m_onHead && comment())
        m_onHead(comment());
}
