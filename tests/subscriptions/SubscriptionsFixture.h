/*
 * Helpers for the subscription tests against a local test server. Builders make action, magazine
 * and special-topic JSON, and serveList answers a paged list plus five toggle paths from one
 * shared ListWorld. Readers count rows by section tag, fetch cells, and look for overlays or
 * labels. Handlers capture the ListWorld by shared pointer, so a test can change pages, actions or
 * toggle answers after registering them. The next request then sees the change.
 */
#pragma once
// The subscription screens against the loopback service: list pages computed from "page",
// toggles that answer as the world says, and readers for what the user sees.
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Platform/UI/UITableView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QJsonArray>
#include <QSet>

// Turns a dotted rel into an API path; for example "magazine.subscribe" gives href
// s.url("/api.php/magazine/subscribe"). The QString copy is needed because replace changes its
// string and rel is const.
inline QJsonObject subAction(TestServer &s, const QString &rel, const QString &method = QStringLiteral("POST"))
{
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", s.url("/api.php/" + QString(rel).replace('.', '/'))}};
}

// is_subscribed 1 means subscribed. The default owner 900 differs from user 42, whom the tests
// sign in as, so only rows built with userId 42 count as the user's own.
inline QJsonObject magazineJson(int id, int subscribed = 1, int userId = 900)
{
    return QJsonObject{{"id", id}, {"title", QStringLiteral("荟页%1").arg(id)}, {"description", QStringLiteral("简介%1").arg(id)},
                       {"user_id", userId}, {"is_subscribed", subscribed}};
}
// Special topics use the keys "name" and "describe", where magazines use "title" and
// "description".
inline QJsonObject specialJson(int id, int subscribed = 1)
{
    return QJsonObject{{"id", id}, {"name", QStringLiteral("专题%1").arg(id)}, {"describe", QStringLiteral("描述%1").arg(id)},
                       {"is_subscribed", subscribed}};
}

// Pages of one list: each page its specials and magazines; next_page while more pages follow.
struct ListWorld {
    QList<QJsonArray> specials;
    QList<QJsonArray> magazines;
    QJsonArray actions;
    // Toggle answers: api_status and info by path.
    QHash<QString, QPair<int, QString>> toggleAnswer;
};

inline void serveList(TestServer &server, const QString &path, const std::shared_ptr<ListWorld> &w, const QString &listKey = QString())
{
    // The handler keeps a pointer to the server to build next_page hrefs, so the server must stay
    // alive as long as this handler can run.
    TestServer *s = &server;
    server.setHandler(path, [s, path, w](const TestRequest &r) {
        // toInt gives 0 for a missing or non-numeric page, so such requests, like page 0 or below,
        // are served page 1.
        const int page = std::max(1, r.queryValue("page").toInt());
        QJsonObject data{{"actions", w->actions}};
        // A page past the end of either array just leaves that key out, so specials and magazines
        // may have different page counts.
        if (page - 1 < w->specials.size())
            data.insert("special_list", w->specials[page - 1]);
        if (page - 1 < w->magazines.size())
            data.insert("magazine_list", w->magazines[page - 1]);
        // The page count is the longer of the two arrays. With three pages, pages 1 and 2 carry
        // next_page and page 3 does not, which ends the list.
        const int pages = int(std::max(w->specials.size(), w->magazines.size()));
        if (page < pages)
            data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                 {"href", s->url(path + QStringLiteral("?page=%1").arg(page + 1))}});
        return TestReply::json(envelope(data));
    });
    // Calling serveList again on the same server registers these toggle paths again, with the
    // newer world's answers.
    for (const char *p : {"/api.php/magazine/subscribe", "/api.php/magazine/unsubscribe", "/api.php/special/subscribe",
                          "/api.php/special/unsubscribe", "/api.php/subscribe/viewed"}) {
        const QString tp = QString::fromLatin1(p);
        server.setHandler(tp, [w, tp](const TestRequest &) {
            // A path with no entry answers api_status 1 with "操作成功".
            const auto a = w->toggleAnswer.value(tp, qMakePair(1, QStringLiteral("操作成功")));
            return TestReply::json(envelope(QJsonObject(), 1, a.first, a.second));
        });
    }
}

// Returns 0 when the tag is absent or its data array is null, rather than failing.
inline int rowCount(UITableView *t, const QString &tag)
{
    PullingTable kit(t);
    if (!kit.isIncludeSectionTag(tag))
        return 0;
    BXModelAryPtr a = kit.getDataAryInSectionTag(tag);
    return a ? a->count() : 0;
}

inline bool waitFor(TestServer &s, const QString &path, int n) { return requestsAnswered(s, path, n); }

// A cell of the table in view (scrolled to when needed).
template<class C> C *cellAt(UITableView *t, int section, int row)
{
    // The scroll is not animated, and layout and events are processed so the row's cell exists
    // before it is read. qobject_cast gives null if the cell is another class.
    t->scrollToRowAtIndexPath({section, row}, UITableView::ScrollPosition::Top, false);
    t->layoutIfNeeded();
    QCoreApplication::processEvents();
    return qobject_cast<C *>(t->cellForRowAtIndexPath({section, row}));
}

inline bool overlayShown(UIViewController *s, const char *name)
{
    // Only widgets with this object name that are visible inside the controller's view count, so a
    // hidden overlay left in the tree does not.
    for (QWidget *w : s->view()->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (w->isVisibleTo(s->view()))
            return true;
    return false;
}
inline QString overlayText(UIViewController *s, const char *name)
{
    // Collects the non-empty label texts under every widget with this name, visible or not, joined
    // with '|'.
    QStringList out;
    for (QWidget *w : s->view()->findChildren<QWidget *>(QString::fromLatin1(name)))
        for (QLabel *l : w->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                out << l->text();
    return out.join('|');
}

inline bool hasLabel(UIViewController *s, const QString &text)
{
    // Exact text match against every label anywhere in the controller's view.
    for (QLabel *l : s->view()->findChildren<QLabel *>())
        if (l->text() == text)
            return true;
    return false;
}
