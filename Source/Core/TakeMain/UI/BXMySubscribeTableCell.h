#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class BXRoundImageView;
class UIButton;
class UILabel;
class UIView;

// One subscription: a special topic or a magazine, with its picture, name, description, a
// kind label ("专题" or "荟页") and the subscribe toggle. The owner decides what the taps do.
class BXMySubscribeTableCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMySubscribeTableCell)
public:
    BXMySubscribeTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    // Exactly one of the two records is set.
    using CallBack = std::function<void(const BXMagazineModelPtr &, const BXSpecialModelPtr &, UIButton *)>;
    void setOnClickCancelSubscribeCallBack(CallBack cb) { m_onSubscribe = std::move(cb); }
    void setOnClickMagazineCallBack(CallBack cb) { m_onRow = std::move(cb); }

    BXMagazineModelPtr bxMagazineModel() const { return m_magazine; }
    BXSpecialModelPtr bxSpecialModel() const { return m_special; }
    void setModel_source(const BXModelPtr &model) override;

    BXRoundImageView *magazineImg_() const { return m_img; }
    UILabel *titleLab_() const { return m_title; }
    UILabel *numberLab_() const { return m_number; }
    UIButton *subscribeBtn_() const { return m_subscribe; }
    UIView *line_() const { return m_line; }
    UIButton *listclickBtn_() const { return m_list; }
    UILabel *kindLabel() const { return m_kind; }

    void onClickSubscribe();
    void onClickMagazine();

protected:
    void layoutSubviews() override;

private:
    void takeRecord();
    void fill();
    BXMagazineModelPtr m_magazine;
    BXSpecialModelPtr m_special;
    CallBack m_onSubscribe;
    CallBack m_onRow;
    BXRoundImageView *m_img;
    UILabel *m_title;
    UILabel *m_number;
    UILabel *m_kind;
    UIButton *m_subscribe;
    UIButton *m_list;
    UIView *m_line;
};
