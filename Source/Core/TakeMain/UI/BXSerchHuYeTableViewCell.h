#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class BXRoundImageView;
class UIButton;
class UILabel;
class UIView;

// A magazine found by a search: cover, title, description and a subscribe button.
class BXSerchHuYeTableViewCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXSerchHuYeTableViewCell)
public:
    BXSerchHuYeTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    using MagazineCallBack = std::function<void(const BXMagazineModelPtr &)>;
    void setOnClickHuiyeListCallBack(MagazineCallBack cb) { m_onList = std::move(cb); }
    void setOnClickDingYueCallBack(MagazineCallBack cb) { m_onDingYue = std::move(cb); }
    BXMagazineModelPtr bxMagazineModel() const { return m_magazine; }
    // Fills the row from its record.
    void setcontrollerdate(const BXMagazineModelPtr &magazine);
    void setModel_source(const BXModelPtr &model) override;

    UIView *mainview_() const { return m_main; }
    BXRoundImageView *hunye_imageview_() const { return m_cover; }
    UILabel *title_label_() const { return m_title; }
    UILabel *dingyue_number_label_() const { return m_counts; }
    UILabel *take_description_label_() const { return m_desc; }
    UIButton *take_dingyue_btn_() const { return m_subscribe; }
    UIButton *list_btn_() const { return m_list; }

protected:
    void layoutSubviews() override;

private:
    BXMagazineModelPtr m_magazine;
    MagazineCallBack m_onList;
    MagazineCallBack m_onDingYue;
    UIView *m_main;
    BXRoundImageView *m_cover;
    UIView *m_line;
    UILabel *m_title;
    UILabel *m_counts;
    UILabel *m_desc;
    UIButton *m_subscribe;
    UIButton *m_list;
};
