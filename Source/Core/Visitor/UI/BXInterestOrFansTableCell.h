/*
 * Declares the user row cell. It holds the bound BXUser and one action callback, and exposes its
 * subviews through accessors named like their object names.
 */
#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class BXRoundImageView;
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// The user row of the follow lists and of user search results: head image,
// nickname, description and a follow button (none on one's own row).
class BXInterestOrFansTableCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXInterestOrFansTableCell)
public:
    BXInterestOrFansTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // The result ignores the model, so every row has the same height.
    static double heightWithModel(const BXModelPtr &model);

    BXUserPtr user() const { return m_user; }
    using ActionCallBack = std::function<void(const BXUserPtr &user, UIButton *button)>;
    // The callback gets the bound user and the button that was tapped. Setting it again replaces
    // the earlier one.
    void setOnClickActionCallBack(ActionCallBack cb) { m_onClickAction = std::move(cb); }
    // Accepts any model. A record that is not a BXUser binds as no user.
    void setModel_source(const BXModelPtr &model) override;

    UIView *line_() const { return m_line; }
    BXRoundImageView *headImg_() const { return m_head; }
    UIImageView *icon_V() const { return m_badge; }
    UILabel *userName_() const { return m_name; }
    UILabel *userDes_() const { return m_des; }
    UIButton *actionBtn_() const { return m_btn; }

protected:
    void layoutSubviews() override;

private:
    void onClickAction();
    void fill();
    // This is null whenever the bound record is not a BXUser.
    BXUserPtr m_user;
    ActionCallBack m_onClickAction;
    UIView *m_line;
    BXRoundImageView *m_head;
    UIImageView *m_badge;
    UILabel *m_name;
    UILabel *m_des;
    UIButton *m_btn;
};
