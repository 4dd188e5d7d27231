#pragma once
// Header-only, for tests that link the application's shell: the running application dropped
// (its files stay), as when the process quits, so the next start-up is a new process's.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIAlertView.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

inline void quitRunningApp()
{
    for (UIAlertView *a : UIAlertView::visibleAlerts())
        a->dismissWithClickedButtonIndex(0, false);
    AppDelegate::resetForTests();
    QCoreApplication::processEvents();
    UserDefaults::resetForTests();
    BXCDataHelper::resetForTests();
    SysInfoManager::resetForTests();
    PushClient::defaultService()->resetForTests();
    AnalyticsClient::resetForTests();
    BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
    if (QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager())
        nam->setCache(nullptr);
}
