/*
 * Builds on AccountsFixture with builders of magazine JSON answers and helpers that find rows,
 * drag, wait and click alerts. setUpMagazine must run first. It calls setUp, installs a launch
 * record holding the account rels plus magazine.detail and user.home, and gives every row action
 * and the user's magazine list a served answer. act and actions build the action lists embedded in
 * detail and category answers, where a `without` list drops entries so tests can check behaviour
 * when an action is missing. row and visibleRow locate a cell either by article id or, with id 0,
 * by the id-less expand row of a given section.
 */
#pragma once
// The magazine screens against the loopback service: a window with a navigation
// stack, the launch actions the screens look up, and builders of the answers.
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMoreQuivViewController.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

#include <QJsonArray>

class MagazineFixture : public AccountsFixture
{
public:
    // Fixed order used by actions() and by setUpMagazine when serving answers, so every listed rel
    // has both an entry and a reply.
    static QStringList rowRels()
    {
        return {"article.author_recommend", "article.author_not_recommend", "article.delete", "article.add_to_magazine",
                "article.share", "article.report", "article.edit_prepare", "magazine.user_magazine_list",
                "magazine.subscribe", "magazine.unsubscribe", "magazine.share", "magazine.report",
                "magazine.subscribe_user", "magazine.category_article", "magazine.edit_config"};
    }
    // The href comes from server->url(pathOf(rel)), the same path setUpMagazine answers, so
    // tapping the action reaches a served reply.
    QJsonObject act(const QString &rel) const
    {
        return QJsonObject{{"rel", rel}, {"method", "POST"}, {"href", server->url(pathOf(rel))}};
    }
    QJsonArray actions(const QStringList &without = {}) const
    {
        QJsonArray a;
        for (const QString &rel : rowRels())
            if (!without.contains(rel))
                a.append(act(rel));
        return a;
    }
    // Defaults first, then extra keys; QJsonObject::insert replaces an existing key, so art(12,
    // {{"author_recommend", 1}}) yields the default article with author_recommend 1.
    static QJsonObject art(int id, const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", id}, {"title", QString("文章%1").arg(id)}, {"description", "推荐"},
                      {"url", QString("http://pages.test/a/%1").arg(id)}, {"create_time", "2026-12-12 09:00:00"},
                      {"view_count", 10}, {"author_recommend", 0},
                      {"magazine", QJsonObject{{"id", 2001}, {"title", "我的荟页"}}},
                      {"share", QJsonObject{{"title", "分享标题"}, {"url", QString("http://pages.test/s/%1").arg(id)}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // A negative count means article_count is the array size. twoCategories passes 6 for a
    // four-entry array, so the claimed count can exceed what is listed.
    static QJsonObject category(int id, const QString &name, const QJsonArray &articles, int count = -1)
    {
        return QJsonObject{{"id", id}, {"name", name}, {"article_count", count < 0 ? articles.size() : count},
                           {"article_list", articles}};
    }
    // magazineExtra overrides fields of the default magazine the same way art's extra does.
    // without is passed to actions() to drop rels from the answer.
    QJsonObject detail(int ownerId, const QJsonArray &groups, const QJsonObject &magazineExtra = {},
                       const QStringList &without = {}) const
    {
        QJsonObject magazine{{"id", 2001}, {"title", "我的荟页"}, {"description", "一本荟页"},
                             {"img_info", QJsonObject{{"src", ""}}}, {"subscribe_count", 12}, {"article_count", 9},
                             {"is_subscribed", 0}};
        for (auto it = magazineExtra.begin(); it != magazineExtra.end(); ++it)
            magazine.insert(it.key(), it.value());
        return QJsonObject{{"magazine", magazine},
                           {"user", QJsonObject{{"id", ownerId}, {"nickname", "作者"}}},
                           {"article_group", groups},
                           {"actions", actions(without)},
                           {"share", QJsonObject{{"title", "我的荟页"}, {"url", "http://pages.test/m/2001"}}}};
    }
    // Two categories: "科技" with three articles and the expand row (6 in all), "读书" with one.
    QJsonArray twoCategories() const
    {
        return {category(301, "科技", {art(11), art(12, {{"author_recommend", 1}}), art(13), QJsonObject()}, 6),
                category(302, "读书", {art(21)})};
    }
    void serveDetail(const QJsonObject &data, int apiStatus = 1, const QString &info = QString())
    {
        server->setJson("/api.php/magazine/detail", envelope(data, 1, apiStatus, info));
    }
    void setUpMagazine()
    {
        setUp();
        QJsonArray launch;
        for (const QString &rel : accountRels())
            launch.append(QJsonObject{{"rel", rel}, {"method", "POST"}, {"href", server->url(pathOf(rel))}});
        launch.append(QJsonObject{{"rel", "magazine.detail"}, {"method", "GET"}, {"href", server->url("/api.php/magazine/detail")}});
        launch.append(QJsonObject{{"rel", "user.home"}, {"method", "GET"}, {"href", server->url("/api.php/user/home")}});
        // The launch record carries no row rels, so row actions are available only from the
        // actions array of each answer.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", launch}}));
        UserDefaults::standard().setBool(true, "HuiYeInfo_yindao_image");
        // Each row action gets an empty answer from envelope, so any tap completes with a reply.
        for (const QString &rel : rowRels())
            server->setJson(pathOf(rel), envelope(QJsonObject(), 1, 1, ""));
        server->setJson("/api.php/magazine/user_magazine_list",
                        envelope(QJsonObject{{"magazine_list", QJsonArray{QJsonObject{{"id", 2001}, {"title", "我的荟页"}},
                                                                          QJsonObject{{"id", 2004}, {"title", "随手收藏"}}}}}));
    }
    // The id "2001" matches the magazine id used by detail(), and type goes to setMagazineListType
    // before the screen is pushed.
    BXMagazineCoverViewController *openDetail(int type = 1)
    {
        auto *screen = new BXMagazineCoverViewController();
        screen->setParams({{"id", "2001"}});
        screen->setMagazineListType(type);
        push(screen);
        // QVERIFY returns from the function it is in, which must return void, so it runs in a
        // lambda. A failure is recorded, yet openDetail still returns the screen.
        [&] {
            QVERIFY2(waitUntil([screen] { return screen->bxMagazineCoverListModel() != nullptr; }),
                     "the magazine's detail never came");
        }();
        settle();
        return screen;
    }
    // The row showing the article (or the expand row of a section when id is 0).
    static BXMagazineInfoArticleCell *row(UITableView *table, int id, int section = -1)
    {
        if (BXMagazineInfoArticleCell *c = visibleRow(table, id, section))
            return c;
        // Not on screen: scroll it into view first.
        PullingTable kit(table);
        for (int sct = 0; sct < table->numberOfSections(); ++sct) {
            const BXModelAryPtr a = kit.getDataAryInSection(sct);
            for (int r = 0; a && r < a->count(); ++r) {
                auto m = std::dynamic_pointer_cast<BXArticleModel>(a->at(r));
                if (m && (id ? m->base_id().longLongValue() == id : (m->base_id().isNull() && sct == section))) {
                    // Scrolls without animation and processes events so the cell exists before
                    // visibleRow is asked again.
                    table->scrollToRowAtIndexPath({sct, r}, UITableView::ScrollPosition::Middle, false);
                    QCoreApplication::processEvents();
                    return visibleRow(table, id, section);
                }
            }
        }
        // Not found in any section's model.
        return nullptr;
    }
    static BXMagazineInfoArticleCell *visibleRow(UITableView *table, int id, int section)
    {
        for (UITableViewCell *c : table->visibleCells()) {
            auto *cell = qobject_cast<BXMagazineInfoArticleCell *>(c);
            if (!cell || !cell->bxArticleModel())
                continue;
            const qint64 rid = cell->bxArticleModel()->base_id().longLongValue();
            // Same match rule as row: the id when non-zero, otherwise a null base_id within the
            // given section.
            if (id ? rid == id : (cell->bxArticleModel()->base_id().isNull() && cell->index_Path().section == section))
                return cell;
        }
        return nullptr;
    }
    // A mouse drag across a widget (dx points sideways), as a user makes it.
    static void drag(QWidget *w, double dx, double dy = 0)
    {
        const QPoint from(w->width() / 2, w->height() / 2);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(w, from + QPoint(int(dx * i / steps), int(dy * i / steps)));
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(int(dx), int(dy)));
    }
    // What the app set going (a request and its answer included) has run out, and the screen is laid out.
    void wait()
    {
        // If settleSent fails, QVERIFY returns from wait before settle runs.
        QVERIFY(settleSent());
        settle();
    }
    static QStringList visibleMenuPanels(BXMagazineInfoArticleCell *cell)
    {
        QStringList out;
        // Names in a fixed order, with hidden panels left out. Tests compare the count: 5 for the
        // owner list, 2 for the visitor list.
        for (const char *n : {"Menuv_dianzan_view_", "Menuv_shouru_view_", "Menu_share_view_", "Menu_edit_view_", "Menu_delete_view_"})
            if (QWidget *w = cell->findChild<QWidget *>(n); w && !w->isHidden())
                out << n;
        return out;
    }
    static void clickAlert(int index)
    {
        // Clicks the button named alertButton<index> in the topmost alert, failing the test if
        // either the alert or the button is missing.
        UIAlertView *a = UIAlertView::topAlert();
        QVERIFY(a);
        QWidget *b = a->panelView()->findChild<QWidget *>(QString("alertButton%1").arg(index));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};
