/*
 * A magazine search row drawn from design frames for a 320-point screen, 78 points tall. A
 * magazine counts as the user's own when its user id matches the signed-in user, which hides the
 * subscribe button. setcontrollerdate adds the counts text to a label that stays hidden.
 * layoutSubviews lays the row out, restyles the labels and then refills it from the record.
 */
#include "Source/Core/TakeMain/UI/BXSerchHuYeTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

using BXSubscribeViews::scaled;

namespace {
// The row as drawn for a 320-point-wide screen.
const double kHeight = 78;
const QRectF kCover(10, 9, 60, 60);
const QRectF kTitle(80, 9, 165, 20);
const QRectF kCounts(80, 31, 165, 16);
// kCounts and kDesc start at the same point; the counts label stays hidden, so only the
// description shows there.
const QRectF kDesc(80, 31, 165, 36);
const QRectF kSubscribe(255, 26, 55, 26);
}

BXSerchHuYeTableViewCell::BXSerchHuYeTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                   QWidget *parent)
    : BXMagazineRowCell(style, reuseIdentifier, parent, QStringLiteral("hunye_imageview_"), true)
{
    // Kept for the counts' text; the row does not show them.
    m_counts = new UILabel(m_main);
    m_counts->setObjectName(QStringLiteral("dingyue_number_label_"));
    m_counts->hide();
}

double BXSerchHuYeTableViewCell::heightWithModel(const BXModelPtr &)
{
    // The height does not depend on the record: 78 * k.
    return kHeight * UI::designScale();
}

bool BXSerchHuYeTableViewCell::isOwn(const BXMagazineModel &magazine) const
{
    return BXSearchViews::isSignedInUser(magazine.user_id().longLongValue());
}

void BXSerchHuYeTableViewCell::setcontrollerdate(const BXMagazineModelPtr &magazine)
{
    BXMagazineRowCell::setcontrollerdate(magazine);
    m_counts->setText(QStringLiteral("订阅 %1    文章 %2")
                          .arg(magazine ? magazine->subscribe_count().stringValue() : QString(),
                               magazine ? magazine->article_count().stringValue() : QString()));
}

void BXSerchHuYeTableViewCell::layoutSubviews()
{
    BXMagazineRowCell::layoutSubviews();
    layoutMagazineRow(kHeight, kCover, kTitle, kDesc, kSubscribe);
    m_counts->hide();
    m_title->setFont(UIFont::systemFont(15));
    m_title->setTextColor(Qt::black);
    UI::setFrame(m_counts, scaled(kCounts, UI::designScale()));
    for (UILabel *l : {m_counts, m_desc}) {
        l->setFont(UIFont::systemFont(13));
        l->setTextColor(QColor(88, 88, 88));
    }
    // Rebinds when the base's record changed; otherwise it refills from the kept record. This way
    // a change the host makes after a toggle shows at the next layout.
    if (model_source() && model_source() != magazine())
        setModel_source(model_source());
    else
        setcontrollerdate(magazine());
}
