/*
 * Declares the search-result user row: a BXPictureRowCell that holds the bound BXUser in m_user
 * and passes it to an owner-set callback when the list button is tapped. The two label accessors
 * return the count and description labels under the names that are also their object names.
 */
#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Core/TakeMain/UI/BXPictureRowCell.h"

// A user found by a search: head image, nickname, magazine count and description.
class BXSerchUserTableViewCell : public BXPictureRowCell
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

    UILabel *huiye_number_label_() const { return m_count; }
    UILabel *description_label_() const { return m_desc; }

protected:
    void layoutSubviews() override;

private:
    BXUserPtr m_user;
    UserCallBack m_onUser;
    UILabel *m_count;
    UILabel *m_desc;
};
