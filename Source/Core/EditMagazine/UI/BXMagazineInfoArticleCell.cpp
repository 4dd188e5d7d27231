/*
 * Lays out and fills one row of a magazine's article list on top of BXArticleMenuCell, which is
 * given the time and view-count look. A record with an id is an article row. A record without an
 * id, or no record at all, is the 30-point expand / collapse row, whose label reflects the
 * record's more-list flag. A tap on that row goes back to the screen with the record and the row's
 * index path. Article titles turn grey once the article is flagged as read.
 */
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"

#include "AppDelegate/AppDelegate.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UITableView.h"

// Outside any namespace, as resource initialisation requires.
static void initMagazineImages()
{
    Q_INIT_RESOURCE(magazine);
}

namespace {
// The magazine screens' images are there before the first row or guide asks for them.
[[maybe_unused]] const bool kImagesLoaded = (initMagazineImages(), true);

const BXArticleMenuCell::Look kLook{"time_label_", 13, 170, "look_label_", 13, 110, QColor(88, 88, 88),
                                    5, 1.5, 0, QColor(156, 156, 156)};
}

BXMagazineInfoArticleCell::BXMagazineInfoArticleCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXArticleMenuCell(style, reuseIdentifier, kLook)
{
    UIView *c = contentView();
    m_more = new UIView(c);
    m_more->setObjectName(QStringLiteral("Moreview_"));
    m_more->setBackgroundColor(Qt::white);
    m_moreLabel = BXRowMenuParts::label(m_more, "More_label_", 12, QColor(102, 149, 255));
    m_moreLabel->setTextAlignment(Qt::AlignRight);
    m_moreLine = new UIView(m_more);
    m_moreLine->setObjectName(QStringLiteral("More_line_"));
    m_moreLine->setBackgroundColor(QColor(177, 177, 177, int(0.4 * 255)));
    new UITapGestureRecognizer(m_more, [this](UITapGestureRecognizer *) { handleTapToMore(); });
}

// Example: an article with an id, a two-line title, no description and a source magazine gives 120
// - 20 = 100.
double BXMagazineInfoArticleCell::heightWithModel(const BXModelPtr &model)
{
    auto a = std::dynamic_pointer_cast<BXArticleModel>(model);
    // This is the expand / collapse row. Its fixed 30 points match the frame that layoutOtherRow
    // gives the more view.
    if (!a || a->base_id().isNull())
        return 30;
    double h = BXRowMenuParts::multiLineTitle(a->title()) ? 120 : 100;
    if (a->base_description().isEmpty())
        h -= 20;
    if (!a->source_magazine())
        h -= 20;
    return h;
}

void BXMagazineInfoArticleCell::setMenuHost(BXSwipeMenuHost *host, bool visitorMenu)
{
    m_visitor = visitorMenu;
    bindMenuHost(host, visitorMenu);
}

// The expand / collapse row of a category.
void BXMagazineInfoArticleCell::layoutOtherRow(double W)
{
    // The more view only shows on the expand / collapse row and stays hidden on article rows.
    const bool isArticle = isArticleRow();
    m_more->setVisible(!isArticle);
    if (isArticle)
        return;
    UI::setFrame(m_more, QRectF(0, 0, W, 30));
    UI::setFrame(m_moreLabel, QRectF(W - 140, 0, 125, 30));
    // The label shows "收起" while the record's more list is open, and "查看更多..." otherwise or with
    // no record.
    m_moreLabel->setText(m_article && m_article->is_more_list() ? QStringLiteral("收起") : QStringLiteral("查看更多..."));
    // A half-point rule on the last half point of the 30-point row.
    UI::setFrame(m_moreLine, QRectF(0, 29.5, W, 0.5));
}

void BXMagazineInfoArticleCell::fillFooter(const BXArticleModelPtr &a)
{
    m_footLeft->setText(a->create_time());
    m_footRight->setText(QStringLiteral("浏览 %1").arg(a->view_count().stringValue()));
    // Runs after the footer texts, so a rebound row gets its title colour again for its new
    // record.
    setlabelrgb();
}

void BXMagazineInfoArticleCell::setlabelrgb()
{
    // The read check is keyed by the id's JSON form. A row with no record keeps a black title.
    const bool read = m_article && AppDelegate::shared()->checkReadflage(m_article->base_id().json());
    m_title->setTextColor(read ? QColor(115, 115, 115) : Qt::black);
}

void BXMagazineInfoArticleCell::handleTapToMore()
{
    // Without a record or a callback the tap does nothing.
    if (m_article && m_onMore)
        m_onMore(m_article, index_Path());
}
