#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXModel.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>

class UITableView;

// The row record of the home feeds: one article and every frame of its card,
// measured once when the answer is wrapped so that scrolling only applies them.
class BXHomeRunQuivTableViewCellFrameModel : public BXModel
{
    BX_MODEL(BXHomeRunQuivTableViewCellFrameModel)
public:
    BXArticleModelPtr bxArticleModel() const { return m_article; }
    QList<BXModelPtr> wrappedRecords() const override { return {m_article}; }
    // Keeps the article and measures the card (settingFrame).
    void setBxArticleModel(const BXArticleModelPtr &article);
    bool isSuggestMagazine() const;

    QRectF mainView_Frame, Quiv_Imageview_Frame, Quiv_Imageview_V_Frame, Article_editor_btn_Frame,
        Magazine_title_label_Frame, Magazine_UserName_label_Frame, Cell_line_label_Frame, Magazine_btn_Frame,
        Article_recommend_label_Frame, Article_Imageview_Frame, Article_content_label_Frame, Article_click_btn_Frame,
        Article_view_btn_Frame, Article_like_btn_Frame, Magazine_time_Lab_Frame;
    double cellHeight = 0;
    QFont titleFont, tagFont, recommendFont;

    // "刚刚", "n分钟前", "n小时前" or the "MM-dd" of a "yyyy-MM-dd HH:mm:ss" local time.
    // A future time reads "刚刚"; a text too short or unreadable gives the empty text.
    static QString returnUploadTime(const QString &createTime, const QDateTime &now = QDateTime::currentDateTime());
    // Screens exactly 568 points high or 480 or less.
    static bool isSmallScreen();
    // Wraps every article of a page, in order.
    static QList<BXModelPtr> wrap(const QList<BXArticleModelPtr> &articles);

private:
    void settingFrame();
    BXArticleModelPtr m_article;
};
using BXHomeRunQuivTableViewCellFrameModelPtr = std::shared_ptr<BXHomeRunQuivTableViewCellFrameModel>;
