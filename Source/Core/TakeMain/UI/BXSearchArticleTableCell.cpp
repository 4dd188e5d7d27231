/*
 * Shows an article row whose height grows with its title. heightWithModel and layoutSubviews
 * measure the title with the same 16-point font and the same floored width from titleWidth, so the
 * height the table gives the row matches the laid-out title. setModel_source keeps the record only
 * when it is an article and fills the title and the source line. The full-size button passes a
 * copy of the article to the host's callback.
 */
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"

#include <cmath>

namespace {
// The row as drawn for a 320-point-wide screen.
const double kTitleX = 15;
const double kTitleY = 10;
const double kTitleWidth = 290;
// kMinTitle is the title height the base height already allows for; only a taller title adds its
// excess to the row.
const double kMinTitle = 23;
const double kBaseHeight = 56;
const QRectF kSource(15, 0, 290, 15);
}

BXSearchArticleTableCell::BXSearchArticleTableCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                   QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    m_main = BXRowParts::addRowMain(contentView());
    m_title = new UILabel(m_main);
    m_title->setObjectName(QStringLiteral("title_label_"));
    m_title->setNumberOfLines(0);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title->setTextColor(QColor(34, 34, 34));
    m_source = new UILabel(m_main);
    m_source->setObjectName(QStringLiteral("take_description_label_"));
    m_source->setFont(UIFont::systemFont(12));
    m_source->setTextColor(QColor(139, 139, 139));
    // Made after both labels, so the button lies over them and takes every tap on the row.
    m_list = new UIButton(m_main);
    m_list->setObjectName(QStringLiteral("list_btn_"));
    m_list->addAction([this]() {
        const BXArticleModelPtr a = m_article; // a copy: the row may be reused while the callback runs
        if (a && m_onArticle)
            m_onArticle(a);
    });
    // The rule lives in the content view so it can sit at the row's real bottom edge.
    m_line = BXRowParts::addRowLine(contentView());
    for (QWidget *w : std::initializer_list<QWidget *>{m_main, m_title, m_source, m_list, m_line})
        w->show();
}

double BXSearchArticleTableCell::titleWidth()
{
    // Whole points: a label draws on whole pixels, so the text wraps the same when measured.
    return std::floor(kTitleWidth * UI::designScale());
}

double BXSearchArticleTableCell::titleHeight(const QString &title)
{
    return SizeCalculate::sc_calculateHeightInFont(title, UIFont::systemFont(16), titleWidth());
}

double BXSearchArticleTableCell::heightWithModel(const BXModelPtr &model)
{
    const double k = UI::designScale();
    const auto article = model && model->meta().inherits(BXArticleModel::staticMeta())
                             ? std::static_pointer_cast<BXArticleModel>(model)
                             : nullptr;
    // A missing or non-article record is measured as an empty title.
    const double h = titleHeight(article ? article->title() : QString());
    // At k = 1, a 19-point title gives a 56-point row, while a 57-point title gives 57 - 23 + 56 =
    // 90. The excess is measured in real points and is not scaled.
    if (h < kMinTitle)
        return kBaseHeight * k;
    return h - kMinTitle + kBaseHeight * k;
}

void BXSearchArticleTableCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    m_article = model && model->meta().inherits(BXArticleModel::staticMeta())
                    ? std::static_pointer_cast<BXArticleModel>(model)
                    : nullptr;
    m_title->setText(m_article ? m_article->title() : QString());
    const BXMagazineModelPtr mag = m_article ? m_article->magazine() : nullptr;
    // The template is always shown; without a magazine its name part is empty.
    m_source->setText(QStringLiteral("来自《%1》").arg(mag ? mag->title() : QString()));
    setNeedsLayout();
}

void BXSearchArticleTableCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const double h = UI::frame(this).height();
    // Sets the row and content view to the screen's width, keeping the height the table gave.
    BXRowParts::fitRow(this, h);
    // Rebinds when the base's record differs from the kept article, so the labels show the current
    // record before the title is measured.
    if (model_source() && model_source() != m_article)
        setModel_source(model_source());
    m_title->setFont(UIFont::systemFont(16));
    // The same rule as heightWithModel, so the main view's height equals the row height computed
    // there; a 57-point title at k = 1 gives 90.
    const double th = std::max(kMinTitle, titleHeight(m_title->text()));
    const QRectF title(kTitleX * k, kTitleY * k, titleWidth(), th);
    UI::setFrame(m_title, title);
    m_main->setFrame(QRectF(0, 0, W, th - kMinTitle + kBaseHeight * k));
    // The gap is in unscaled points.
    const double gap = BXSearchViews::isShortScreen() ? 2 : 8;
    UI::setFrame(m_source, QRectF(kSource.x() * k, title.bottom() + gap, kSource.width() * k, kSource.height() * k));
    m_list->setFrame(QRectF(0, 0, W, m_main->frame().height()));
    m_line->setFrame(QRectF(0, h - 0.5, W, 0.5));
    m_line->raise();
}
