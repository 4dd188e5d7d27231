/*
 * A magazine row of the publish form: a selection mark, a title and a thin line, built once in the
 * constructor and placed from the cell's bounds in layoutSubviews. setModel stores the row's model
 * and shows its title. The mark takes the model's selection only when layoutSubviews runs, which
 * is why refreshMarks lays the visible cells out again after a choice.
 */
#include "Source/Shared/QVReleaseArticleCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Shared/QVPublishImages.h"

QVReleaseArticleCell::QVReleaseArticleCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : UITableViewCell(style, reuseIdentifier, parent)
{
    settingCell();
}

void QVReleaseArticleCell::settingCell()
{
    // The images must be registered before the UIImage::named lookups below.
    QVPublishImages::load();
    setSelectionStyleNone(true);
    setBackgroundColor(Qt::transparent);

    auto *mark = new UIButton(contentView());
    mark->setObjectName(QStringLiteral("selectedBtn"));
    mark->setImage(UIImage::named(QStringLiteral("contribute_unselected")), UIButton::Normal);
    mark->setImage(UIImage::named(QStringLiteral("contribute_selected")), UIButton::Selected);
    mark->setSelected(false);
    // The mark only shows the choice; a tap on it is a tap on the row.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->show();
    m_selectedBtn = mark;

    auto *title = new UILabel(contentView());
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(UIFont::systemFont(16));
    title->setTextColor(Qt::black);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->show();
    m_titleLabel = title;

    auto *line = new UIView(contentView());
    line->setObjectName(QStringLiteral("lineView"));
    QColor grey(Qt::lightGray);
    grey.setAlphaF(0.5);
    line->setBackgroundColor(grey);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->show();
    m_lineView = line;
}

void QVReleaseArticleCell::setModel(const QVReleaseArticleCellModel &model)
{
    m_model = model;
    if (m_titleLabel)
        m_titleLabel->setText(model.title());
}

void QVReleaseArticleCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const QRectF b = bounds();
    const double h = b.height();
    const double w = b.width();
    // For example, at a height of 50 the mark sits at (15,15), 15 wide and 20 tall. The title
    // starts at x 45, and the 0.5-point line runs from 49.5 down to the row's bottom at 50.
    const QRectF mark(15, 15, 15, h - 30);
    if (m_selectedBtn) {
        UI::setFrame(m_selectedBtn, mark);
        m_selectedBtn->setSelected(m_model.isSelected());
    }
    const QRectF title(mark.right() + 15, 15, w - 60, h - 30);
    if (m_titleLabel)
        UI::setFrame(m_titleLabel, title);
    if (m_lineView)
        UI::setFrame(m_lineView, QRectF(title.x(), title.bottom() + 15 - 0.5, title.width(), 0.5));
}

QVReleaseArticleCell *QVReleaseArticleCell::dequeue(UITableView *table, int row)
{
    const QString identifier = QString::fromLatin1(kReuseIdentifier);
    // A new cell is made only when none is waiting for reuse, and the table is told through
    // noteCellCreated.
    auto *cell = qobject_cast<QVReleaseArticleCell *>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new QVReleaseArticleCell(Style::Default, identifier);
        table->noteCellCreated();
    }
    // Renamed each time it is handed out, so a reused cell carries the row it now shows.
    cell->setObjectName(QStringLiteral("magazineRow_%1").arg(row));
    return cell;
}
