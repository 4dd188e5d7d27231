/*
 * Declares the contact row: its child views, the bound record, and the callback a button press
 * reaches.
 */
#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Platform/UI/UITableView.h"

#include <QPointer>
#include <functional>

class UIButton;
class UIImageView;
class UILabel;
class UIView;

// A contact: head, name, the account's nickname or "未注册荟页", and the follow button.
class BXAddressBookTableCell : public UITableViewCell
{
    Q_OBJECT
public:
    // The default reuse identifier is the class name.
    explicit BXAddressBookTableCell(const QString &reuseIdentifier = QStringLiteral("BXAddressBookTableCell"));
    void loadCellDataWith(const BXAddressBookModelPtr &model);
    // Replaced at each binding by the owner; onClickAction uses copies of it and of the record.
    void setOnClickActionCallBack(std::function<void(const BXAddressBookModelPtr &)> cb) { onClickActionCallBack = std::move(cb); }
    BXAddressBookModelPtr model() const { return _bxAddressBookModel; }
    UIButton *actionButton() const { return actionBtn_; }

private:
    void onClickAction();
    QPointer<UIView> line_;
    QPointer<UIImageView> headerImg_;
    QPointer<UILabel> nameLab_;
    QPointer<UILabel> descLab_;
    QPointer<UIButton> actionBtn_;
    BXAddressBookModelPtr _bxAddressBookModel;
    std::function<void(const BXAddressBookModelPtr &)> onClickActionCallBack;
};
