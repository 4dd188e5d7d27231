#pragma once
// The development world as the application meets it, asked the way the application asks: a fresh
// world in a data folder of its own per test, requests sent as the API client sends them, and a
// record of every article, magazine, user and special topic the answers name. A test class derives
// from it and calls startTest() and endTest() from its init() and cleanup().
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "DevRoutes.h"
#include "DevService.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

class DevWorldCalls
{
protected:
    struct Answer {
        bool done = false;
        bool ok = false; // a successful envelope
        int apiStatus = 0;
        QString info;
        QJsonObject data;
    };

    enum class Kind { Article, Magazine, User, Special };
    static const char *kindName(Kind k)
    {
        switch (k) {
        case Kind::Article: return "article";
        case Kind::Magazine: return "magazine";
        case Kind::User: return "user";
        case Kind::Special: return "special";
        }
        return "";
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<DevWorld> m_world;
    BXLunchPtr m_lunch;
    QNetworkAccessManager m_net;
    QMap<QPair<int, qint64>, QString> m_names; // what the lists call each thing
    QMap<QPair<int, qint64>, QString> m_whereSeen;
    QStringList m_faults;
    int m_requests = 0;

    bool start(const QStringList &refusals = {}, bool reset = true, QString *error = nullptr)
    {
        m_world.reset();
        m_server = std::make_unique<TestServer>();
        QString why;
        m_world = DevService::start(*m_server, {m_dir->path(), reset, {}, refusals}, &why);
        if (error)
            *error = why;
        if (!m_world)
            return false;
        BXApiHelper::setVersionHost(m_server->baseUrl());
        m_lunch = BXLunch::fromJson(get(m_server->url("/api.php/launch")).object().value("data").toObject());
        return m_lunch && !m_lunch->actions().isEmpty();
    }

    // Runs the event loop until `done` holds, checked after each event it handles (the answers the
    // crawl waits for by the thousand end each wait at once), or `ms` have passed.
    static bool runUntil(const std::function<bool()> &done, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        QTimer wake; // an event at the deadline, so that a wait for more events ends then
        wake.setSingleShot(true);
        wake.start(ms);
        QEventLoop loop;
        while (!done() && !deadline.hasExpired())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
    }

    QJsonDocument get(const QString &url, QByteArray *raw = nullptr, int *status = nullptr)
    {
        QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(url)));
        [&] { QVERIFY2(runUntil([reply] { return reply->isFinished(); }), qPrintable(url)); }();
        const QByteArray body = reply->readAll();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        checkHosts(url, QString::fromUtf8(body));
        if (raw)
            *raw = body;
        return QJsonDocument::fromJson(body);
    }

    BXActionPtr launchAction(const QString &rel) const
    {
        if (BXActionPtr a = BXApiHelper::actionWithRel(rel, m_lunch->menu()))
            return a;
        return BXApiHelper::actionWithRel(rel, m_lunch->actions());
    }

    // One request as the application sends it: the action's method and address, the parameters.
    Answer call(const BXActionPtr &action, const BXParamDic &params = {})
    {
        auto out = std::make_shared<Answer>();
        if (!action) {
            m_faults << QStringLiteral("no action to send");
            return *out;
        }
        ++m_requests;
        BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
            action, params, {},
            [out](int apiStatus, const QString &info, const BXData &data) {
                *out = {true, true, apiStatus, info, data.json().toObject()};
            },
            [out](int, const QString &info) { *out = {true, false, 0, info, {}}; },
            [out](const QString &text) { *out = {true, false, 0, text, {}}; });
        [&] { QVERIFY2(runUntil([out] { return out->done; }), qPrintable(action->rel())); }();
        checkHosts(action->href(), QString::fromUtf8(QJsonDocument(out->data).toJson(QJsonDocument::Compact)));
        return *out;
    }
    Answer call(const QString &rel, const BXParamDic &params = {}) { return call(launchAction(rel), params); }

    void checkHosts(const QString &where, const QString &text)
    {
        static const QRegularExpression address(QStringLiteral("(?:https?|wss?)://([^/:\"'\\s<>]+)"));
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QString host = it.next().captured(1);
            if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost"))
                m_faults << QStringLiteral("%1 names the outside host %2").arg(where, host);
        }
    }

    // Every article, magazine, user and special topic an answer names, by the key it stands under.
    void collect(const QJsonValue &v, const QString &key, const QString &where)
    {
        static const QHash<QString, Kind> kinds{
            {"article_list", Kind::Article}, {"article", Kind::Article},
            {"magazine_list", Kind::Magazine}, {"magazine", Kind::Magazine}, {"source_magazine", Kind::Magazine},
            {"recommend", Kind::Magazine},
            {"user_list", Kind::User}, {"user", Kind::User}, {"send_user", Kind::User}, {"commit_user", Kind::User},
            {"source_user", Kind::User},
            {"special_list", Kind::Special}, {"special", Kind::Special}, {"recommend_special", Kind::Special}};
        if (v.isArray()) {
            for (const QJsonValue &e : v.toArray())
                collect(e, key, where);
            return;
        }
        if (!v.isObject())
            return;
        const QJsonObject o = v.toObject();
        if (kinds.contains(key) && o.value("id").toInteger() > 0) {
            const Kind k = kinds.value(key);
            const char *field = k == Kind::User ? "nickname" : k == Kind::Special ? "name" : "title";
            if (o.contains(QLatin1String(field)))
                note(k, o.value("id").toInteger(), o.value(QLatin1String(field)).toString(), where);
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != QLatin1String("actions") && it.key() != QLatin1String("next_page"))
                collect(it.value(), it.key(), where);
    }

    void note(Kind k, qint64 id, const QString &name, const QString &where)
    {
        const auto key = qMakePair(int(k), id);
        if (!m_names.contains(key)) {
            m_names.insert(key, name);
            m_whereSeen.insert(key, where);
        } else if (m_names.value(key) != name) {
            m_faults << QStringLiteral("%1 %2 is \"%3\" in %4 but \"%5\" in %6")
                            .arg(kindName(k)).arg(id).arg(m_names.value(key), m_whereSeen.value(key), name, where);
        }
    }

    // A list and all its later pages; how many entries stand under `key` in all of them.
    int walk(const BXActionPtr &first, const BXParamDic &params, const QString &where, const QString &key = QString())
    {
        BXActionPtr action = first;
        BXParamDic p = params;
        int entries = 0;
        for (int page = 1; action && page <= 20; ++page) {
            const Answer a = call(action, p);
            if (!a.ok || a.apiStatus != 1) {
                m_faults << QStringLiteral("%1 page %2 refused: %3").arg(where).arg(page).arg(a.info);
                return entries;
            }
            collect(a.data, QString(), where);
            entries += int(a.data.value(key).toArray().size());
            const QJsonObject next = a.data.value("next_page").toObject();
            action = next.isEmpty() ? nullptr : BXAction::fromJson(next);
            p = BXParamDic();
        }
        return entries;
    }
    void walk(const QString &rel, const BXParamDic &params = {}) { walk(launchAction(rel), params, rel); }

    // A new device: the token the service hands it, which its requests carry from now on.
    QString newDevice()
    {
        useToken(QString());
        const QString token = call("main.get_token").data.value("token").toString();
        useToken(token);
        return token;
    }
    static void useToken(const QString &token)
    {
        SysInfoManager::resetForTests();
        if (!token.isEmpty())
            QVERIFY(SysInfoManager::defaultSysManager()->setZbToken(token));
    }
    // Signs a new device in with the development account, as the login screen does.
    QString signIn()
    {
        const QString token = newDevice();
        const Answer a = call("account.login", {{"mobile", "13800138000"}, {"password", "123456"}});
        [&] { QCOMPARE(a.apiStatus, 1); }();
        return token;
    }
    // What the account's state looks like to the device: liked, subscribed, followed.
    QList<int> accountFlags()
    {
        return {call("article.detail", id(3015)).data.value("article").toObject().value("is_like").toInt(),
                call("magazine.detail", id(500)).data.value("magazine").toObject().value("is_subscribed").toInt(),
                call("special.detail", id(300)).data.value("special").toObject().value("is_subscribed").toInt(),
                call("user.home", id(700)).data.value("user").toObject().value("following_status").toInt()};
    }
    // The share of a picture's pixels that are white, as drawn text is.
    // The share of white (text) pixels; with `besideMiddleSquare`, of those a square tile cuts off.
    static double whiteShare(const QByteArray &png, bool besideMiddleSquare = false)
    {
        const QImage img = QImage::fromData(png, "PNG");
        const int side = qMin(img.width(), img.height());
        const QRect middle((img.width() - side) / 2, (img.height() - side) / 2, side, side);
        int white = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                white += img.pixelColor(x, y).lightness() >= 250 && !(besideMiddleSquare && middle.contains(x, y));
        return img.isNull() ? 0 : double(white) / (img.width() * img.height());
    }

    QList<qint64> idsOf(Kind k) const
    {
        QList<qint64> out;
        for (auto it = m_names.begin(); it != m_names.end(); ++it)
            if (it.key().first == int(k))
                out << it.key().second;
        return out;
    }

    static BXParamDic id(qint64 v) { return BXParamDic{{"id", QString::number(v)}}; }

    bool listed(const QString &rel, const QString &key, qint64 want, int *subscribed)
    {
        BXActionPtr action = launchAction(rel);
        for (int page = 1; action && page <= 20; ++page) {
            const Answer a = call(action);
            for (const QJsonValue &v : a.data.value(key).toArray())
                if (v.toObject().value("id").toInteger() == want) {
                    *subscribed = v.toObject().value("is_subscribed").toInt();
                    return true;
                }
            const QJsonObject next = a.data.value("next_page").toObject();
            action = next.isEmpty() ? nullptr : BXAction::fromJson(next);
        }
        return false;
    }

    void startTest()
    {
        m_home = std::make_unique<TestHome>();
        SysInfoManager::resetForTests();
        m_dir = std::make_unique<QTemporaryDir>();
        m_names.clear();
        m_whereSeen.clear();
        m_faults.clear();
    }
    void endTest()
    {
        m_world.reset();
        m_server.reset();
        BXApiHelper::setVersionHost(QString());
        SysInfoManager::resetForTests();
        m_home.reset();
    }

};
