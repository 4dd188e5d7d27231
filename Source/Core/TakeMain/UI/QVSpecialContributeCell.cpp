/*
 * Shows one article that can be chosen for a contribution: a mark button, the title and a
 * hairline. The chosen state lives in the mark button, not in the row: setSelected flips the mark
 * and isMarked reads it back. The title comes from the model's "title" field, set through setModel
 * and again in layoutSubviews when model_source has changed.
 */
#include "Source/Core/TakeMain/UI/QVSpecialContributeCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"

QVSpecialContributeCell::QVSpecialContributeCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                 QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    UIView *c = contentView();
    m_mark = new UIButton(c);
    m_mark->setObjectName(QStringLiteral("selectedBtn"));
    m_mark->setImage(UIImage::named(QStringLiteral("contribute_unselected")), UIButton::Normal);
    m_mark->setImage(UIImage::named(QStringLiteral("contribute_selected")), UIButton::Selected);
    // A tap on the mark chooses the row like a tap anywhere else on it.
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = new UILabel(c);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(UIFont::systemFont(16));
    m_title->setTextColor(Qt::black);
    m_line = new UIView(c);
    m_line->setObjectName(QStringLiteral("lineView"));
    m_line->setBackgroundColor(QColor(211, 211, 211, 128));
    m_mark->show();
    m_title->show();
    m_line->show();
}

void QVSpecialContributeCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    setModel(model);
}

void QVSpecialContributeCell::setModel(const BXModelPtr &model)
{
    m_model = model;
    m_title->setText(model ? model->fieldText(QStringLiteral("title")) : QString());
}

void QVSpecialContributeCell::setSelected(bool on, bool animated)
{
    // Passing false keeps the row itself from highlighting, so only the mark shows the choice.
    BXBindableCell::setSelected(false, animated);
    m_mark->setSelected(on);
}

bool QVSpecialContributeCell::isMarked() const { return m_mark->isSelected(); }

void QVSpecialContributeCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    if (model_source() && model_source() != m_model)
        setModel(model_source());
    const QRectF f = UI::frame(this);
    const double h = f.height();
    const double w = f.width();
    UI::setFrame(contentView(), QRectF(0, 0, w, h));
    UI::setFrame(m_mark, QRectF(15, 15, 15, h - 30));
    UI::setFrame(m_title, QRectF(45, 15, w - 60, h - 30));
    // The hairline sits half a point above the bottom: 15 + (h − 30) + 15 − 0.5 is h − 0.5, so a
    // 50-point row puts it at 49.5.
    UI::setFrame(m_line, QRectF(45, 15 + (h - 30) + 15 - 0.5, w - 60, 0.5));
}
