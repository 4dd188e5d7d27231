#include "Source/Core/Public/Controller/COActivityCenterController.h"

COActivityCenterController::COActivityCenterController(QObject *parent)
    : BXWebViewController(parent)
{
}

COActivityCenterController::~COActivityCenterController() = default;

void COActivityCenterController::viewDidLoad()
{
    BXWebViewController::viewDidLoad();
    if (m_action())
        setNaviBarTitle(m_action()->page_title());
}

void COActivityCenterController::viewWillAppear(bool animated)
{
    BXWebViewController::viewWillAppear(animated);
    if (m_action() && !m_action()->href().isEmpty())
        loadURL(QUrl(m_action()->href()));
}
