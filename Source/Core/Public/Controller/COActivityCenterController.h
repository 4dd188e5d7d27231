#pragma once
#include "Source/Core/Public/Controller/BXWebViewController.h"

// The activity web page: titled by its action's page_title, loads the
// action's href each time it comes into view.
class COActivityCenterController : public BXWebViewController
{
    Q_OBJECT
public:
    explicit COActivityCenterController(QObject *parent = nullptr);
    ~COActivityCenterController() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
