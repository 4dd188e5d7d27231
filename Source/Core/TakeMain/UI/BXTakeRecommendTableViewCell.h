#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class BXRoundImageView;
class UIButton;
class UILabel;
class UIView;

// A magazine with a subscribe button. The row only shows its record and reports the two taps;
// its host decides what they do and changes the record (then reloads) after a toggle.
class BXTakeRecommendTableViewCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXTakeRecommendTableViewCell)
public:
    BXTakeRecommendTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    using MagazineCallBack = std::function<void(const BXMagazineModelPtr &)>;
    void setOnClickRecommendListCallBack(MagazineCallBack cb) { m_onList = std::move(cb); }
    void setOnClickDingYueListCallBack(MagazineCallBack cb) { m_onDingYue = std::move(cb); }

    BXMagazineModelPtr bxDingYue_Recommend() const { return m_magazine; }
    void setcontrollerdate(const BXMagazineModelPtr &magazine);
    void setModel_source(const BXModelPtr &model) override;

    void onClickRecommendBtn();
    void onClickDingYueBtn();

    UIView *mainview_() const { return m_main; }
    BXRoundImageView *Recommend_imageview_() const { return m_cover; }
    UILabel *title_label_() const { return m_title; }
    UILabel *take_description_label_() const { return m_desc; }
    UIButton *take_dingyue_btn_() const { return m_subscribe; }
    UIButton *list_btn_() const { return m_list; }
    UIView *line_label_() const { return m_line; }

protected:
    void layoutSubviews() override;

private:
    BXMagazineModelPtr m_magazine;
    MagazineCallBack m_onList;
    MagazineCallBack m_onDingYue;
    UIView *m_main;
    BXRoundImageView *m_cover;
    UILabel *m_title;
    UILabel *m_desc;
    UIButton *m_subscribe;
    UIButton *m_list;
    UIView *m_line;
};
