#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class BXRoundImageView;
class UIButton;
class UILabel;
class UIView;

// A user found by a search: head image, nickname, magazine count and description.
class BXSerchUserTableViewCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXSerchUserTableViewCell)
public:
    BXSerchUserTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model);

    using UserCallBack = std::function<void(const BXUserPtr &)>;
    void setOnClickUserListCallBack(UserCallBack cb) { m_onUser = std::move(cb); }
    BXUserPtr bxuser() const { return m_user; }
    void setcontrollerdate(const BXUserPtr &user);
    void setModel_source(const BXModelPtr &model) override;

    UILabel *title_label_() const { return m_title; }
    UILabel *huiye_number_label_() const { return m_count; }
    UILabel *description_label_() const { return m_desc; }
    UIButton *list_btn_() const { return m_list; }

protected:
    void layoutSubviews() override;

private:
    BXUserPtr m_user;
    UserCallBack m_onUser;
    UIView *m_main;
    BXRoundImageView *m_head;
    UIView *m_line;
    UILabel *m_title;
    UILabel *m_count;
    UILabel *m_desc;
    UIButton *m_list;
};
