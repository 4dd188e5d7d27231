#pragma once
// A fresh home with the group store that Quiv would have written, and the loopback service
// answering the extension's two paths.
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QtTest>
#include <memory>

namespace ExtensionFixture {

inline const QString kToken = QStringLiteral("tok-9f8e7d6c5b4a");

// Writes the three values as Quiv does; a null text leaves that key out.
inline void seedGroup(const QString &base, const QString &token, bool active)
{
    UserDefaults &g = UserDefaults::suite(AppConfig::groupIdentifier());
    if (base.isNull())
        g.removeObjectForKey(QStringLiteral("Main_Launch_URL"));
    else
        g.setObject(base, QStringLiteral("Main_Launch_URL"));
    if (token.isNull())
        g.removeObjectForKey(QStringLiteral("User_Token_String"));
    else
        g.setObject(token, QStringLiteral("User_Token_String"));
    g.setBool(active, QStringLiteral("User_Active_State"));
    g.synchronize();
}

inline QJsonArray magazines()
{
    return QJsonArray{QJsonObject{{"id", 3001}, {"title", QStringLiteral("周末读书笔记")}},
                      QJsonObject{{"id", 3002}, {"title", QStringLiteral("科技前沿观察")}},
                      QJsonObject{{"id", 3003}, {"title", QStringLiteral("城市慢生活")}}};
}

inline QJsonArray categories()
{
    return QJsonArray{QJsonObject{{"id", 101}, {"name", QStringLiteral("科技")}},
                      QJsonObject{{"id", 102}, {"name", QStringLiteral("财经")}},
                      QJsonObject{{"id", 103}, {"name", QStringLiteral("文化")}}};
}

// A prepare answer for a link.
inline QJsonObject prepared(const QString &link, const QJsonArray &mags = magazines(), const QJsonArray &cats = categories())
{
    return QJsonObject{{"url_content", QJsonObject{{"title", QStringLiteral("如何在一年里读完五十本书？")}, {"url", link}}},
                       {"magazine_list", mags},
                       {"category_list", cats},
                       {"actions", QJsonArray{QJsonObject{{"rel", "article.add"}, {"method", "POST"}, {"href", "x"}, {"extra", 1}}}}};
}

// The service answers the prepare with the link it was given and adds with api_status 1.
inline void serveDefaults(TestServer &server)
{
    server.setHandler(QStringLiteral("/api.php/article/add_prepare"), [](const TestRequest &r) {
        return TestReply::json(envelope(prepared(r.queryValue(QStringLiteral("url")))));
    });
    server.setJson(QStringLiteral("/api.php/article/add"),
                   envelope(QJsonObject{{"id", 8801}}, 1, 1, QStringLiteral("文章已收入荟页")));
}

}
