#pragma once
// The article screen's benches start the same way: a launch document that knows only the
// detail action of the local service, the guide already seen, and a bare navigation stack.
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QJsonArray>
#include <QJsonObject>

inline BXCustomViewController *setUpArticleBench(UIWindow &window, const QString &base)
{
    UserDefaults::suite(AppConfig::groupIdentifier()).setObject(base + "/api.php", QStringLiteral("Main_Launch_URL"));
    UserDefaults::standard().setBool(true, QStringLiteral("wenzhang_yindao_image"));
    const QJsonArray actions{QJsonObject{{"rel", "article.detail"}, {"method", "GET"}, {"href", base + "/api.php/article/detail"}}};
    BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", actions}}));
    auto *root = new BXCustomViewController();
    window.setRootViewController(new UINavigationController(root));
    window.makeKeyAndVisible();
    return root;
}
