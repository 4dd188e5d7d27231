/*
 * Shows a framed box with a heading and a table of article titles, over a grey strip of label
 * tiles. The view serves as the table's data source and delegate. The setters only store lists and
 * the name; setlaodvlaue pushes them into the heading, the rows and the tiles. Selecting a row
 * hands its article to the owner's callback.
 */
#include "Source/Core/EditMagazine/UI/BXRecommendArticlesView.h"

#include "Platform/UI/UIImage.h"

#include <QPainter>

namespace {
// The box: clear inside a thin black frame.
class FramedView : public UIView
{
public:
    using UIView::UIView;

protected:
    // A half-point pen inset by a quarter point keeps the whole frame inside the widget.
    void paintEvent(QPaintEvent *e) override
    {
        UIView::paintEvent(e);
        QPainter p(this);
        p.setPen(QPen(Qt::black, 0.5));
        p.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    }
};
}

BXRecommendArticlesView::BXRecommendArticlesView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    // The content must come first: the footer is placed from the box's bottom edge.
    laodcontentview();
    installfooterview();
}

BXRecommendArticlesView::~BXRecommendArticlesView()
{
    // The table asks this view for rows; it goes first.
    delete m_tableView;
}

QString BXRecommendArticlesView::heading() const
{
    return QStringLiteral("《%1》中，您可能感兴趣：").arg(m_magazineName);
}

// A faint top rule and a red mark, then the framed box holding the heading and the table.
void BXRecommendArticlesView::laodcontentview()
{
    const double W = UI::screenWidth();
    const double k = UI::designScale();
    QColor ruleColor(Qt::black);
    ruleColor.setAlphaF(0.2);
    auto *rule = new UIView(QRectF(0, 0, W, 2), this);
    rule->setObjectName(QStringLiteral("topRule"));
    rule->setBackgroundColor(ruleColor);
    auto *mark = new UIView(QRectF(0, 10, 10, 23), this);
    mark->setObjectName(QStringLiteral("redMark"));
    mark->setBackgroundColor(QColor(217, 38, 53));

    auto *box = new FramedView(QRectF(20, 10, W - 30, 195), this);
    box->setObjectName(QStringLiteral("_contentview"));
    m_contentview = box;
    auto *title = new UILabel(QRectF(5, 6, k * 250, 25), box);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setText(heading());
    title->setFont(UIFont::systemFont(14));
    title->setTextColor(Qt::black);
    m_titleLabel = title;
    // The table starts at y = 40 and is 155 tall, so it ends at the box's 195-point bottom. It is
    // 10 points narrower than the box.
    auto *table = new UITableView(QRectF(0, 40, box->frame().width() - 10, 155), box);
    table->setObjectName(QStringLiteral("_tableView"));
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    table->setShowsScrollIndicators(false);
    table->setRowHeight(30);
    table->setDataSource(this);
    table->setTableDelegate(this);
    m_tableView = table;
}

void BXRecommendArticlesView::installfooterview()
{
    const double W = UI::screenWidth();
    // Three points under the box: 10 + 195 + 3 = 208.
    auto *strip = new UIView(QRectF(0, m_contentview->frame().bottom() + 3, W, 40), this);
    strip->setObjectName(QStringLiteral("_footerview"));
    strip->setBackgroundColor(QColor(239, 239, 239));
    m_footerview = strip;
}

// Must run after the setters: they only store values and refresh nothing.
void BXRecommendArticlesView::setlaodvlaue()
{
    if (m_titleLabel)
        m_titleLabel->setText(heading());
    if (m_tableView)
        m_tableView->reloadData();
    if (!m_footerview)
        return;
    // Tiles from the previous call are removed before new ones are laid.
    for (QWidget *child : m_footerview->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        UI::removeFromSuperview(child);
    // Tiles stand in one row that does not scroll: those past its width would never be seen.
    const double width = UI::frame(m_footerview).width();
    // Example: a 320-wide strip fits tiles at 20, 90, 160, 230 and 300. A sixth tile would start
    // at 370, so it is left out.
    for (int i = 0; i < m_labeldataArray.size() && 20 + 70 * i < width; ++i) {
        auto *tile = new UIView(QRectF(20 + 70 * i, 4, 65, 32), m_footerview);
        tile->setObjectName(QStringLiteral("labelTile_%1").arg(i));
        // Tags count up from 898 by tile index.
        tile->setTag(898 + i);
        auto *icon = new UIImageView(UIImage::named(QStringLiteral("icon_biaoqian")), tile);
        icon->setFrame(QRectF(0, (32 - 16) / 2.0, 14, 14));
        auto *name = new UILabel(QRectF(19, 4.5, 65 - 19, 24), tile);
        name->setObjectName(QStringLiteral("labelName"));
        // A null label gives an empty name.
        name->setText(m_labeldataArray[i] ? m_labeldataArray[i]->name() : QString());
        name->setFont(UIFont::systemFont(11));
        UI::addSubview(m_footerview, tile);
    }
}

int BXRecommendArticlesView::tableViewNumberOfRowsInSection(UITableView *, int)
{
    return int(m_dataArray.size());
}

UITableViewCell *BXRecommendArticlesView::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    const QString identifier = QStringLiteral("cellID");
    // The line image is only added when a new cell is made. Reused cells keep theirs.
    UITableViewCell *cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new UITableViewCell(UITableViewCell::Style::Default, identifier);
        cell->setSelectionStyleNone(true);
        table->noteCellCreated();
        const QPixmap line = UIImage::named(QStringLiteral("icon_list_line"));
        auto *lineView = new UIImageView(line, cell->contentView());
        lineView->setObjectName(QStringLiteral("lineImage"));
        // Under the text: the row's text label spans the row's height.
        lineView->setFrame(QRectF(10, 30 - line.height(), m_contentview ? m_contentview->frame().width() : 0, line.height()));
    }
    cell->setBackgroundColor(Qt::transparent);
    // value() gives a null pointer for a row out of range, which shows an empty title.
    const BXArticleModelPtr article = m_dataArray.value(indexPath.row);
    cell->textLabel()->setText(article ? article->title() : QString());
    cell->textLabel()->setFont(UIFont::systemFont(15));
    return cell;
}

void BXRecommendArticlesView::tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &indexPath)
{
    const BXArticleModelPtr article = m_dataArray.value(indexPath.row);
    // A missing article or callback makes the tap do nothing.
    if (article && m_onClickArticle)
        m_onClickArticle(article);
}
