#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class UIButton;
class UILabel;
class UIView;

// An article found by a search (or under a label): its title, as many lines as
// it takes, and the magazine it comes from.
class BXSearchArticleTableCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXSearchArticleTableCell)
public:
    BXSearchArticleTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);
    // The title's width, the same when measuring a row and when drawing it.
    static double titleWidth();
    static double titleHeight(const QString &title);

    using ArticleCallBack = std::function<void(const BXArticleModelPtr &)>;
    void setOnClickSearchArticleCallBack(ArticleCallBack cb) { m_onArticle = std::move(cb); }
    BXArticleModelPtr bxArticleModel() const { return m_article; }
    void setModel_source(const BXModelPtr &model) override;

    UIView *mainview_() const { return m_main; }
    UIView *line_label_() const { return m_line; }
    UILabel *title_label_() const { return m_title; }
    UILabel *take_description_label_() const { return m_source; }
    UIButton *list_btn_() const { return m_list; }

protected:
    void layoutSubviews() override;

private:
    BXArticleModelPtr m_article;
    ArticleCallBack m_onArticle;
    UIView *m_main;
    UIView *m_line;
    UILabel *m_title;
    UILabel *m_source;
    UIButton *m_list;
};
