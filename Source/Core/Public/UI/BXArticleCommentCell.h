#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/Emoticon/BXAttributedLabel.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPointer>
#include <functional>

class UIButton;
class UIImageView;
class UILabel;
class UIView;

// One comment: the commenter's head image and name, the time, the text (faces shown
// inline) and, on the signed-in user's own comment, "删除". The text is measured
// in the font it is drawn in, so the row is exactly as tall as what it shows.
class BXArticleCommentCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXArticleCommentCell)
public:
    static constexpr double kContentFontSize = 15;
    BXArticleCommentCell(UITableViewCell::Style style, const QString &reuseIdentifier);

    static double heightWithModel(const BXModelPtr &model);
    // The height of a comment's text in the row's width (W − 71).
    static double contentHeight(const QString &content);
    // Whether the comment is the signed-in user's own.
    static bool isOwnComment(const BXCommentModelPtr &comment);

    void setModel_source(const BXModelPtr &model) override;
    BXCommentModelPtr comment() const;

    void setOnClickDeleteActionCallBack(std::function<void(const BXCommentModelPtr &)> cb) { m_onDelete = std::move(cb); }
    void setOnClickHeadImgActionCallBack(std::function<void(const BXCommentModelPtr &)> cb) { m_onHead = std::move(cb); }
    void onClickDelete();
    void onClickHeadImg();

    BXAttributedLabel *contentLab() const { return m_content; }
    UIButton *deleteButton() const { return m_delete; }

private:
    QPointer<UIImageView> m_head;
    QPointer<UIButton> m_headBtn;
    QPointer<UILabel> m_time;
    QPointer<UILabel> m_nickname;
    QPointer<BXAttributedLabel> m_content;
    QPointer<UIView> m_line;
    QPointer<UIButton> m_delete;
    std::function<void(const BXCommentModelPtr &)> m_onDelete;
    std::function<void(const BXCommentModelPtr &)> m_onHead;
};
