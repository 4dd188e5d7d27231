#pragma once
#include "Source/Views/PublicController/BXCustomViewController.h"

// The opt-in page before the first visit to the address-book friends.
class BXOpenAddressBookViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXOpenAddressBookViewController(QObject *parent = nullptr);
    Q_INVOKABLE void onClickOpenAddressBook();

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
};
