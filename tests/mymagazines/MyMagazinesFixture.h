/*
 * A test fixture for the my-magazines tab, built on the accounts fixture and the loopback server.
 * setUpTab must run first. It installs the launch actions and a my.magazine menu entry, sets two
 * flags, signs in user 1001, and gives every write endpoint a success answer. It then registers
 * two page handlers that read magazinePages and articlePages each time a request arrives, so a
 * test can replace those lists before the next reload. The builders mag, art, group and mags make
 * the records those lists hold. The other helpers wait for the screens, find cells by their
 * base_id and drive them with real mouse events.
 */
#pragma once
// The my-magazines tab against the loopback service: a signed-in user, the
// launch actions the tab looks up, paged answers built from small records,
// and helpers that find and drive the rows as a user does.
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

#include <QJsonArray>

class MyMagazinesFixture : public AccountsFixture
{
public:
    // Pages the service answers: page n (1-based) of each list.
    QList<QJsonArray> magazinePages;
    // One entry per page. Each entry is an array of date groups made by group. A handler reads
    // entry page - 1, and QList::value turns a page past the end into an empty array.
    QList<QJsonArray> articlePages;
    // Sent as the user record of the magazine list. The handler leaves the user key out only when
    // this value is undefined.
    QJsonValue magazineUser = QJsonObject{{"id", 1001}, {"magazine_count", 6}};
    QJsonValue articleUser = QJsonObject{{"id", 1001}, {"article_count", 9}};

    // Builds one POST action pointing at the server path for rel, with query appended as given.
    // For example, act("my.magazine", "?page=2") gives the next_page link that the magazine
    // handler serves from page 1.
    QJsonObject act(const QString &rel, const QString &query = QString()) const
    {
        return QJsonObject{{"rel", rel}, {"method", "POST"}, {"href", server->url(pathOf(rel) + query)}};
    }
    // A magazine record with fixed counts and a share url built from id. Each key in extra
    // replaces the default with that name.
    static QJsonObject mag(int id, const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", id}, {"title", QString("荟页%1").arg(id)}, {"description", "简介"},
                      {"img_info", QJsonObject{{"src", ""}}}, {"subscribe_count", 3}, {"article_count", 5},
                      {"share", QJsonObject{{"title", "荟页"}, {"url", QString("http://pages.test/m/%1").arg(id)}}}};
        // QJsonObject::insert overwrites an existing key, so the values in extra win over the
        // defaults, and a null value replaces a whole sub-object.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // An article record in the same style. Each article names magazine 2001 and starts with
    // author_recommend 0, so tests that need a star pass it in extra.
    static QJsonObject art(int id, const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", id}, {"title", QString("文章%1").arg(id)}, {"description", "推荐"},
                      {"url", QString("http://pages.test/a/%1").arg(id)}, {"view_count", 10}, {"author_recommend", 0},
                      {"magazine", QJsonObject{{"id", 2001}, {"title", "我的荟页"}}},
                      {"share", QJsonObject{{"title", "分享标题"}, {"url", QString("http://pages.test/s/%1").arg(id)}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // One date section of the article list. For example, group("2026-12-10", {14, 15}) holds
    // articles 14 and 15 under that date.
    static QJsonObject group(const QString &date, const QList<int> &ids)
    {
        QJsonArray list;
        for (int id : ids)
            list.append(art(id));
        return QJsonObject{{"date", date}, {"article_list", list}};
    }
    static QJsonArray mags(const QList<int> &ids)
    {
        QJsonArray a;
        for (int id : ids)
            a.append(mag(id));
        return a;
    }

    // Replaces the launch data with the account actions plus a my.magazine menu entry whose href
    // is the path served by the magazine handler below.
    void setUpTab()
    {
        setUp();
        QJsonArray actions;
        for (const QString &rel : accountRels())
            actions.append(act(rel));
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(
            QJsonObject{{"actions", actions}, {"menu", QJsonArray{QJsonObject{{"rel", "my.magazine"}, {"method", "GET"},
                                                                              {"href", server->url("/api.php/my/magazine")}}}}}));
        UserDefaults::standard().setBool(true, "myHuiYe_yindao_image");
        UserDefaults::standard().setBool(true, "myWenzhang_yindao_image");
        signIn(1001);
        // Every write rel gets the same success envelope. A test that needs a refusal calls
        // setJson on that path again after this.
        const QStringList writes{"magazine.share", "magazine.delete", "article.author_recommend",
                                 "article.author_not_recommend", "article.delete", "article.share",
                                 "article.add_to_magazine"};
        for (const QString &rel : writes)
            server->setJson(pathOf(rel), envelope(QJsonObject(), 1, 1, ""));
        // Default data. Magazines: 2001–2003 on page 1 and 2004 on page 2. Articles: 11–15 in
        // three date groups on page 1, then 16 and 17 on page 2. The date 2026-12-10 appears on
        // both pages.
        magazinePages = {mags({2001, 2002, 2003}), mags({2004})};
        articlePages = {QJsonArray{group("2026-12-12", {11, 12}), group("2026-12-11", {13}), group("2026-12-10", {14, 15})},
                        QJsonArray{group("2026-12-10", {16}), group("2026-12-09", {17})}};
        // A missing or non-numeric page parameter gives toInt 0, and qMax makes that page 1.
        // next_page is offered only while page < size. With two pages, page 1 links to ?page=2 and
        // page 2 has no link.
        server->setHandler("/api.php/my/magazine", [this](const TestRequest &r) {
            const int page = qMax(1, r.queryValue("page").toInt());
            QJsonObject data{{"magazine_list", magazinePages.value(page - 1)},
                             {"actions", QJsonArray{act("magazine.share"), act("magazine.edit_config"), act("magazine.delete")}},
                             {"menu", QJsonArray{act("my.article")}}};
            if (!magazineUser.isUndefined())
                data.insert("user", magazineUser);
            if (page < magazinePages.size())
                data.insert("next_page", act("my.magazine", QString("?page=%1").arg(page + 1)));
            return TestReply::json(envelope(data));
        });
        // The same paging over articlePages. Its actions carry the rels that the article menus
        // post to, plus the user-magazine list.
        server->setHandler("/api.php/my/article", [this](const TestRequest &r) {
            const int page = qMax(1, r.queryValue("page").toInt());
            QJsonObject data{{"list", articlePages.value(page - 1)},
                             {"actions", QJsonArray{act("article.author_recommend"), act("article.author_not_recommend"),
                                                    act("article.delete"), act("article.share"), act("article.edit_prepare"),
                                                    act("article.add_to_magazine"), act("magazine.user_magazine_list")}}};
            if (!articleUser.isUndefined())
                data.insert("user", articleUser);
            if (page < articlePages.size())
                data.insert("next_page", act("my.article", QString("?page=%1").arg(page + 1)));
            return TestReply::json(envelope(data));
        });
        // The magazine choices for collecting hold one entry, 2001, which is the id the
        // add_to_magazine check expects.
        server->setJson("/api.php/magazine/user_magazine_list",
                        envelope(QJsonObject{{"magazine_list", QJsonArray{QJsonObject{{"id", 2001}, {"title", "我的荟页"}}}}}));
    }

    // Pushes the tab, then waits until either the magazine model exists or the read counted after
    // before has been answered. The waitUntil result is ignored, and wait() then drains what the
    // answer scheduled.
    BXMyHuiYeViewController *openTab()
    {
        auto *screen = new BXMyHuiYeViewController();
        const int before = count("/api.php/my/magazine");
        push(screen);
        // A refused or failed first page never brings the model: then its read is over.
        (void)waitUntil([&] { return screen->bxMymagazine() != nullptr || readAnswered(*server, "/api.php/my/magazine", before); });
        wait();
        return screen;
    }
    // The same wait as openTab, keyed on the article model or an answered /api.php/my/article
    // read.
    void openArticles(BXMyHuiYeViewController *s)
    {
        const int before = count("/api.php/my/article");
        tap(find<UIButton>(s, "mywenzhang_btn_"));
        (void)waitUntil([&] { return s->bxMyArticleListModel() != nullptr || readAnswered(*server, "/api.php/my/article", before); }); // as openTab's
        wait();
    }
    // What the app set going has run out (its tasks due now, the requests they sent and their
    // answers), and the screen is laid out.
    void wait()
    {
        // Each stage is verified separately, so a test fails at the stage that did not settle:
        // first due tasks, then sent requests, then layout.
        QVERIFY(fireScheduled(0));
        QVERIFY(settleSent());
        settle();
    }
    int count(const QString &path) const { return server->requestCount(path); }

    // Walks every section's model array for a model whose base_id equals id. It scrolls that row
    // to the middle without animation, then returns the visible cell of type Cell whose
    // model_source is that same model object. It returns nullptr when no model matches or no such
    // cell is visible.
    template<class Cell> static Cell *row(UITableView *table, int id)
    {
        PullingTable kit(table);
        for (int s = 0; s < table->numberOfSections(); ++s) {
            const BXModelAryPtr a = kit.getDataAryInSection(s);
            // A section may have no array; the a check skips it.
            for (int r = 0; a && r < a->count(); ++r) {
                const qint64 rid = a->at(r)->fieldNumber("base_id").longLongValue();
                if (rid != id)
                    continue;
                table->scrollToRowAtIndexPath({s, r}, UITableView::ScrollPosition::Middle, false);
                // Lets the scroll create and lay out cells before visibleCells is read.
                QCoreApplication::processEvents();
                for (UITableViewCell *c : table->visibleCells())
                    if (auto *cell = qobject_cast<Cell *>(c); cell && cell->model_source() == a->at(r))
                        return cell;
            }
        }
        return nullptr;
    }
    static BXMyWenZhangTableViewCell *articleRow(BXMyHuiYeViewController *s, int id)
    {
        return row<BXMyWenZhangTableViewCell>(s->tableView_wenzhang(), id);
    }
    static BXMyHuiYeTableViewCell *magazineRow(BXMyHuiYeViewController *s, int id)
    {
        return row<BXMyHuiYeTableViewCell>(s->tableView(), id);
    }
    // Gives the base_id of each model in list order, so comparisons check order as well as
    // content.
    static QList<qint64> ids(const BXModelList &rows)
    {
        QList<qint64> out;
        for (const BXModelPtr &m : rows)
            out << m->fieldNumber("base_id").longLongValue();
        return out;
    }
    static QList<qint64> articleIds(BXMyHuiYeViewController *s)
    {
        return ids(BXModel::upcast(s->getwenzhangSectionTableview()));
    }
    static QList<qint64> magazineIds(BXMyHuiYeViewController *s)
    {
        return ids(BXModel::upcast(s->getSectionTableview()));
    }
    // A mouse drag across a widget, as a user makes it.
    static void drag(QWidget *w, double dx, double dy = 0)
    {
        // Starts at the widget's centre and moves in six equal steps. For dx -60 the steps are
        // -10, -20 … -60, and the release lands at the full offset.
        const QPoint from(w->width() / 2, w->height() / 2);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(w, from + QPoint(int(dx * i / 6), int(dy * i / 6)));
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(int(dx), int(dy)));
    }
    // Clicks the button named alertButtonN in the top alert's panel. QVERIFY returns from this
    // helper only, so the caller goes on after a failed lookup.
    static void clickAlert(int index)
    {
        UIAlertView *a = UIAlertView::topAlert();
        QVERIFY(a);
        QWidget *b = a->panelView()->findChild<QWidget *>(QString("alertButton%1").arg(index));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks a named button inside the cell. The tests open the row's menu by dragging before
    // calling this.
    static void tapMenu(UITableViewCell *cell, const char *name)
    {
        auto *b = cell->findChild<UIButton *>(name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};
