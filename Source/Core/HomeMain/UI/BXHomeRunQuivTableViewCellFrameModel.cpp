/*
 * Measures an article's card ahead of display: settingFrame runs on every setBxArticleModel and
 * fills each frame, the three fonts and cellHeight from the screen width, so the cell only copies
 * them. The card stacks from the top: a 45-point header, an optional description, the title beside
 * an optional picture, then a 17-point line of counts and time, each placed below the one before.
 * wrap turns a page of articles into row records in order, and returnUploadTime formats the
 * relative time.
 */
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"

#include "BaseLib/BXModel/BXUser.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QFontMetricsF>
#include <algorithm>

BX_DEFINE_MODEL(BXHomeRunQuivTableViewCellFrameModel, BXModel)

bool BXHomeRunQuivTableViewCellFrameModel::isSmallScreen()
{
    const double h = UI::screenHeight();
    // Exactly 568, or any height up to 480; e.g. 667 is not small.
    return h == 568 || h <= 480;
}

bool BXHomeRunQuivTableViewCellFrameModel::isSuggestMagazine() const
{
    // A null article is never a suggestion; the type text is compared exactly as it stands.
    return m_article && m_article->_type() == QLatin1String("suguest_magazine");
}

void BXHomeRunQuivTableViewCellFrameModel::setBxArticleModel(const BXArticleModelPtr &article)
{
    m_article = article;
    settingFrame();
}

QList<BXModelPtr> BXHomeRunQuivTableViewCellFrameModel::wrap(const QList<BXArticleModelPtr> &articles)
{
    QList<BXModelPtr> rows;
    rows.reserve(articles.size());
    for (const BXArticleModelPtr &a : articles) {
        auto row = std::make_shared<BXHomeRunQuivTableViewCellFrameModel>();
        row->setBxArticleModel(a);
        rows.append(row);
    }
    return rows;
}

void BXHomeRunQuivTableViewCellFrameModel::settingFrame()
{
    const double W = UI::screenWidth();
    const bool small = isSmallScreen();
    // A null article still measures, as an empty card of header and counts.
    const BXArticleModelPtr a = m_article ? m_article : std::make_shared<BXArticleModel>();
    const BXUserPtr user = a->user();

    Quiv_Imageview_Frame = QRectF(10, 5, 35, 35);
    // Shown only when the user's title parses to a nonzero number; it overlaps the avatar's lower
    // right corner (avatar ends at 45, 40; mark spans 34 to 47, 27 to 40).
    Quiv_Imageview_V_Frame = user && user->title().longLongValue() != 0 ? QRectF(34, 27, 13, 13) : QRectF();

    // Three percent of the width, one point more on small screens: 320 wide gives 10.6.
    tagFont = UIFont::systemFont(small ? W * 0.03 + 1 : W * 0.03);
    Article_editor_btn_Frame = QRectF();
    if (!a->tag().isEmpty()) {
        const QFontMetricsF fm(tagFont);
        const double tw = fm.horizontalAdvance(a->tag());
        const double th = fm.height();
        // The tag pill is the text width plus 10, ending 10 from the right edge: W 375 and a
        // 40-wide tag give x 315, width 50.
        Article_editor_btn_Frame = QRectF(W - (tw + 10) - 10, 0, tw + 10, th + 5);
    }
    // The nickname narrows by the tag's width; no tag leaves an empty rect of width 0.
    Magazine_title_label_Frame = QRectF(55, 5, W - 45 - Article_editor_btn_Frame.width(), 17.5);
    Magazine_UserName_label_Frame = QRectF(55, 22.5, W - 45, 17.5);
    Cell_line_label_Frame = QRectF(5, 45, W - 10, 0.5);
    Magazine_btn_Frame = QRectF(0, 0, W, 45);

    recommendFont = UIFont::systemFont(W * 0.037);
    // G follows the bottom of the last block placed; 45.5 is just under the divider at 45.
    double G = 45.5;
    Article_recommend_label_Frame = QRectF();
    if (!a->base_description().isEmpty()) {
        const double h = SizeCalculate::sc_calculateHeightInFont(a->quotedDescription(), recommendFont, W - 20);
        Article_recommend_label_Frame = QRectF(10, 50.5, W - 20, h);
        G = Article_recommend_label_Frame.bottom();
    }

    const bool hasPicture = !a->img_url().isEmpty();
    // A third of the width, 0.78125 as high, right-aligned 10 from the edge: 375 wide gives 125 by
    // 97.66.
    Article_Imageview_Frame = hasPicture ? QRectF(W - W / 3 - 10, G + 5, W / 3, W / 3 * 0.78125) : QRectF();

    titleFont = UIFont::systemFont(small ? 17 : W * 0.043);
    const double tw = hasPicture ? W - 30 - W / 3 : W - 20;
    double th = SizeCalculate::sc_calculateHeightInFont(a->title(), titleFont, tw);
    // With a picture the title is cut to its height, so the picture alone sets the block's bottom.
    if (hasPicture)
        th = std::min(th, Article_Imageview_Frame.height());
    Article_content_label_Frame = QRectF(10, G + 5, tw, th);

    const double B = hasPicture ? Article_Imageview_Frame.bottom() : Article_content_label_Frame.bottom();
    Article_click_btn_Frame = QRectF(0, 45.5, W, B - 45.5);
    const double y = B + 5;
    Article_view_btn_Frame = QRectF(10, y, 52, 17);
    Article_like_btn_Frame = QRectF(62, y, 52, 17);
    Magazine_time_Lab_Frame = QRectF(114, y, W - 124, 17);
    mainView_Frame = QRectF(0, 0, W, y + 22);
    // Example with no description and no picture, title 20 high: title 50.5 to 70.5, counts at
    // 75.5, main view 97.5, cell 107.5, leaving a 10-point gap between rows.
    cellHeight = y + 32;
}

QString BXHomeRunQuivTableViewCellFrameModel::returnUploadTime(const QString &createTime, const QDateTime &now)
{
    // Only the first 19 characters are read; anything after the seconds is ignored.
    if (createTime.size() < 19)
        return QString();
    QDateTime then = QDateTime::fromString(createTime.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!then.isValid())
        return QString();
    // Read as local time so secsTo compares it with the local now.
    then.setTimeSpec(Qt::LocalTime);
    const qint64 d = then.secsTo(now);
    // Now 15:00 and then 14:30:00 gives 1800 s, 30 minutes; a future time gives a negative d and
    // so a nonpositive minute count.
    if (d < 3600) {
        const qint64 minutes = d / 60;
        return minutes <= 0 ? QStringLiteral("刚刚") : QStringLiteral("%1分钟前").arg(minutes);
    }
    if (d < 86400)
        return QStringLiteral("%1小时前").arg(d / 3600);
    // A day or more gives characters 5 to 9 of the text, its month and day.
    return createTime.mid(5, 5);
}
