#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QDateTime>
#include <functional>

class BXRoundImageView;
class UIButton;
class UILabel;
class UIView;

// One subscribed magazine of the feed: cover, title, how long ago it was updated, a red dot when it
// has new articles and up to three lines naming them. The owner decides what the taps do.
class BXTakeMainTableCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXTakeMainTableCell)
public:
    BXTakeMainTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    void setOnClickTakeMagazineListCallBack(std::function<void(const BXMagazineModelPtr &)> cb) { m_onMagazine = std::move(cb); }
    void setOnClickArticleCallBack(std::function<void(const BXArticleModelPtr &)> cb) { m_onArticle = std::move(cb); }

    BXMagazineModelPtr bxDingYue_Recommend() const { return m_magazine; }
    void setModel_source(const BXModelPtr &model) override;
    void setcontrollerdate(const BXMagazineModelPtr &magazine);
    static QString returnUploadTime(const QString &time);

    void onClickHomeListBtn();
    void onClickArticle(int index);
    void onClickArticle0() { onClickArticle(0); }
    void onClickArticle1() { onClickArticle(1); }
    void onClickArticle2() { onClickArticle(2); }

    BXRoundImageView *Home_imageview_() const { return m_cover; }
    UILabel *title_label_() const { return m_title; }
    UILabel *updata_time_label_() const { return m_time; }
    UILabel *bage_number_label_() const { return m_dot; }
    UIButton *list_btn_() const { return m_list; }
    UIView *line_label_() const { return m_line; }
    // The new-article box (tag 1000, 2000 or 3000), nullptr when none.
    UIView *articleBox() const;

protected:
    void layoutSubviews() override;

private:
    void buildArticleBox(const BXMagazineModelPtr &magazine);
    BXMagazineModelPtr m_magazine;
    std::function<void(const BXMagazineModelPtr &)> m_onMagazine;
    std::function<void(const BXArticleModelPtr &)> m_onArticle;
    BXRoundImageView *m_cover;
    UILabel *m_title;
    UILabel *m_time;
    UILabel *m_dot;
    UIButton *m_list;
    UIView *m_line;
};

// The single row "暂未订阅荟页" above the recommended magazines when the feed is empty.
class BXDingYueNullTableViewCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXDingYueNullTableViewCell)
public:
    BXDingYueNullTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);
    UILabel *titlelabel() const { return m_label; }

protected:
    void layoutSubviews() override;

private:
    UILabel *m_label;
};
