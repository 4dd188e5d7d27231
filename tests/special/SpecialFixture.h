/*
 * Runs a loopback service for the special-topic tests. SpecialWorld holds that service's state and
 * is shared through a shared_ptr with the handlers that setUpSpecial installs, so a test changes
 * later answers by editing world. setUpSpecial must run before anything else: it calls setUp,
 * replaces world, restarts analytics, sets the launch actions and installs the detail, subscribe,
 * unsubscribe and commit routes. The other helpers build actions and rows, read analytics events
 * from the log, count table rows, find visible labels and wait for requests.
 */
#pragma once
// The special-topic screens against the loopback service: a special whose pages and
// subscription the service keeps, the user's articles for contributing, and readers
// for what the user sees.
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UITableView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>

// State read by the detail handler on each request and changed by the subscribe handlers, so edits
// made between requests show in the next answer.
struct SpecialWorld {
    int rows = 5;        // articles of the special, two a page
    int pageSize = 2;
    bool subscribed = false;
    // The subscribe handler adds one and the unsubscribe handler takes one away, so a later detail
    // page shows the changed count.
    int subscribers = 12;
    int apiStatus = 1;   // answer status of the detail pages
    // Sent as the message of a refused answer, used only when apiStatus is not 1.
    QString info;
    // Returned as the page's actions; setUpSpecial fills it and tests may append more, for example
    // special.report.
    QJsonArray actions;
    bool share = true;   // the page carries a share record
};

class SpecialFixture : public AccountsFixture
{
public:
    std::shared_ptr<SpecialWorld> world = std::make_shared<SpecialWorld>();

    // Builds action JSON whose href is the service URL for pathOf(rel); "params" is added only
    // when it is non-empty.
    QJsonObject act(const QString &rel, const QString &method = "POST", const QString &params = QString()) const
    {
        QJsonObject a{{"rel", rel}, {"method", method}, {"href", server->url(pathOf(rel))}};
        if (!params.isEmpty())
            a.insert("params", params);
        return a;
    }
    // Row n uses id 100+n, article 900+n and magazine 2000+n. Odd rows have an empty description,
    // and only even rows get a contributor (700+n). So row 0 opens article 900, magazine 2000 and
    // user 700.
    static QJsonObject row(int n)
    {
        QJsonObject article{{"id", 900 + n}, {"title", QString("文章%1").arg(n)}, {"url", QString("http://pages.test/a/%1").arg(n)},
                            {"description", n % 2 ? "" : "值得一读"}, {"view_count", 10 + n}, {"magazine_id", 2000 + n},
                            {"magazine", QJsonObject{{"id", 2000 + n}, {"title", QString("荟页%1").arg(n)}}}};
        QJsonObject r{{"id", 100 + n}, {"article_id", 900 + n}, {"title", QString("文章%1").arg(n)}, {"article", article}};
        if (n % 2 == 0)
            r.insert("commit_user", QJsonObject{{"id", 700 + n}, {"nickname", QString("投稿人%1").arg(n)}});
        return r;
    }

    void setUpSpecial()
    {
        setUp();
        // A fresh world for each test, created before the handlers below capture it as w.
        world = std::make_shared<SpecialWorld>();
        AnalyticsClient::resetForTests();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        QJsonArray launch;
        launch.append(act("user.home", "GET"));
        // Gives the launch the user.home action; the contributor's screen is expected to carry it.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", launch}}));
        // The "sid" params of subscribe and unsubscribe decide the form field the special's id is
        // sent in.
        world->actions = QJsonArray{act("special.subscribe", "POST", "sid"), act("special.unsubscribe", "POST", "sid"),
                                    act("special.commit"), act("article.quick_search", "GET")};
        std::shared_ptr<SpecialWorld> w = world;
        TestServer *s = server.get();
        server->setHandler("/api.php/special/detail", [w, s](const TestRequest &r) {
            if (w->apiStatus != 1)
                return TestReply::json(envelope(QJsonObject(), 1, w->apiStatus, w->info));
            // A missing page gives 0, which max lifts to page 1.
            const int page = std::max(1, r.queryValue("page").toInt());
            QJsonArray rows;
            // Serves rows [(page-1)*pageSize, page*pageSize), cut at rows. With 5 rows and page
            // size 2, pages 1, 2 and 3 hold 2, 2 and 1 rows.
            for (int i = (page - 1) * w->pageSize; i < w->rows && i < page * w->pageSize; ++i)
                rows.append(row(i));
            // The topic asked for (7 when the request names none).
            const qint64 asked = r.queryValue("id").toLongLong();
            QJsonObject data{{"special", QJsonObject{{"id", asked > 0 ? asked : 7}, {"name", "城市漫步"}, {"describe", "关于城市的好文章"},
                                                     {"article_count", w->rows}, {"subscribe_count", w->subscribers},
                                                     {"is_subscribed", w->subscribed}}},
                             {"list", rows},
                             {"actions", w->actions}};
            if (w->share)
                data.insert("share", QJsonObject{{"title", "专题"}, {"url", "http://pages.test/s/7"}});
            // next_page is only present while rows remain: 2<5 and 4<5 give it on pages 1 and 2,
            // while 6<5 leaves it off page 3. Its href carries page but no id.
            if (page * w->pageSize < w->rows)
                data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                     {"href", s->url(QString("/api.php/special/detail?page=%1").arg(page + 1))}});
            return TestReply::json(envelope(data));
        });
        server->setHandler("/api.php/special/subscribe", [w](const TestRequest &) {
            w->subscribed = true;
            ++w->subscribers;
            return TestReply::json(envelope(QJsonObject(), 1, 1, "订阅成功"));
        });
        server->setHandler("/api.php/special/unsubscribe", [w](const TestRequest &) {
            w->subscribed = false;
            --w->subscribers;
            return TestReply::json(envelope(QJsonObject(), 1, 1, "已取消订阅"));
        });
        server->setJson("/api.php/special/commit", envelope(QJsonObject(), 1, 1, "投稿成功"));
    }

    // A special.detail action for the service, with an optional query appended to its href.
    BXActionPtr detailAction(const QString &query = QString()) const
    {
        QString href = server->url("/api.php/special/detail");
        if (!query.isEmpty())
            href += "?" + query;
        return BXAction::fromJson(QJsonObject{{"rel", "special.detail"}, {"method", "GET"}, {"href", href}});
    }

    // Reads the analytics log one JSON line at a time and collects the "id" of each line whose
    // type is "event". A log that cannot be opened gives an empty list.
    QStringList events() const
    {
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty() && QJsonDocument::fromJson(line).object().value("type") == "event")
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        return out;
    }

    // Counts the rows of section tag "1", and gives 0 when that section does not exist.
    static int rowCount(UITableView *t)
    {
        PullingTable kit(t);
        const BXModelAryPtr a = kit.isIncludeSectionTag("1") ? kit.getDataAryInSectionTag("1") : nullptr;
        return a ? a->count() : 0;
    }
    // A visible label of the screen shows the text.
    static bool showsText(UIViewController *screen, const QString &text)
    {
        for (QLabel *l : screen->view()->findChildren<QLabel *>())
            if (l->text() == text && l->isVisibleTo(screen->view()))
                return true;
        return false;
    }
    // Waits until the service received n requests of a path and, unless the test holds an answer,
    // until their answers are handled.
    bool waitFor(const QString &path, int n)
    {
        // Returns false if the requests do not arrive in time.
        if (!waitUntil([&] { return server->requestCount(path) >= n; }))
            return false;
        // While any answer is held, on any path, it does not wait for answers, because a held
        // answer cannot finish.
        return server->heldCount() > 0 || waitForAnswers(path);
    }
};
