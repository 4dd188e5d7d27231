#pragma once
// Header-only, for tests that link the application's shell: the running application dropped
// (its files stay), as when the process quits, so the next start-up is a new process's.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIAlertView.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// Drops the URL cache of `nam`. A reply that may save into it (a picture asked for from the cache)
// is stopped first: one whose answer ends after its cache is gone writes through a null cache in Qt's
// network library and crashes, and a process's end takes its downloads with it anyway.
inline void dropUrlCache(QNetworkAccessManager *nam)
{
    if (!nam->cache())
        return;
    for (QNetworkReply *reply : nam->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        if (reply->isRunning() && reply->request().attribute(QNetworkRequest::CacheSaveControlAttribute, true).toBool())
            reply->abort();
    nam->setCache(nullptr);
}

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
    // What the run held of writes that got no answer (the account store keeps them for the next start).
    BXUnknownWrites::resetForTests();
    BXHeldWrites::resetForTests();
    if (QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager())
        dropUrlCache(nam);
}
