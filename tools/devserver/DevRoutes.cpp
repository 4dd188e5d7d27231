/*
 * Registers the development service's route areas and provides helpers for its envelope replies,
 * LIKE patterns, paging and day groups. Each Register object appends its installer to one
 * registry, and installAll runs the installers in name order against a Context. Context::route
 * wraps every handler: the request's token picks the world's viewer, and a world failure turns the
 * reply into devFailure. api and account add the /api.php path and the sign-in check on top of
 * route.
 */
#include "DevRoutes.h"

#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QList>
#include <QPair>
#include <algorithm>

namespace DevRoutes {
namespace {
QList<QPair<QString, Installer>> &registry()
{
    // A function-local static is built on first use, so Register objects constructed during static
    // initialisation of other files find it ready whatever their order.
    static QList<QPair<QString, Installer>> list;
    return list;
}
}

Register::Register(const char *name, Installer installer)
{
    registry().append({QString::fromUtf8(name), std::move(installer)});
}

QString apiPath(const QString &rel)
{
    return QStringLiteral("/api.php/") + QString(rel).replace(QLatin1Char('.'), QLatin1Char('/'));
}

void Context::route(const QString &r, Handler handler)
{
    DevWorld &w = world;
    auto answer = [&w, handler = std::move(handler)](const TestRequest &req) {
        w.clearFailure();
        w.setViewer(w.accountOf(req.header("Token")));
        // A failure while looking up the account skips the handler, and the second check catches
        // one the handler caused. Viewer and failure are reset afterwards so the next request
        // starts with neither.
        TestReply reply = w.failed() ? devFailure() : handler(req);
        if (w.failed())
            reply = devFailure();
        w.setViewer(0);
        w.clearFailure();
        return reply;
    };
    if (!server.addHandler(r, std::move(answer)))
        errors << QStringLiteral("a second handler for %1").arg(r);
}

void Context::api(const QString &rel, Handler handler)
{
    rels << rel;
    route(apiPath(rel), std::move(handler));
}

void Context::account(const QString &rel, Handler handler)
{
    DevWorld &w = world;
    api(rel, [&w, handler = std::move(handler)](const TestRequest &req) { return w.viewer() ? handler(req) : devGuest(); });
}

bool installAll(Context &context)
{
    // Name order, so the outcome does not depend on link order.
    auto list = registry();
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : list)
        entry.second(context);
    return context.errors.isEmpty();
}
}

#include <QUrlQuery>

TestReply devOk(const QJsonValue &data, const QString &info) { return TestReply::json(envelope(data, 1, 1, info)); }

TestReply devRefuse(const QString &info) { return TestReply::json(envelope(QJsonObject(), 1, 0, info)); }

TestReply devGone(const QString &info) { return TestReply::json(envelope(QJsonObject(), 1, 404, info)); }

QString devLike(const QString &keyword)
{
    QString escaped = keyword;
    // Backslash goes first so the backslashes added for % and _ are not doubled: "5%_a" becomes
    // "%5\%\_a%".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

TestReply devGuest() { return devRefuse(QStringLiteral("请先登录")); }

TestReply devFailure() { return TestReply::json(envelope(QJsonObject(), 0, 0, QStringLiteral("服务器繁忙，请稍后再试"))); }

QList<qint64> devSlice(const QList<qint64> &all, int page, int size, bool *more)
{
    // Pages count from 1, and the product is taken in qsizetype. With 25 ids and size 10, page 3
    // gives from 20, more false and the last 5 ids.
    const qsizetype from = qsizetype(page - 1) * size;
    if (more)
        *more = from + size < all.size();
    return from >= all.size() ? QList<qint64>() : all.mid(from, size);
}

QJsonArray devArticlesByDay(DevWorld &w, const QList<qint64> &ids)
{
    QJsonArray groups, current;
    QString day;
    for (const QJsonValue &v : w.articles(ids)) {
        const QString d = v.toObject().value("create_time").toString().left(10);
        // Only consecutive articles of one day share a group; a day that comes back later in ids
        // opens a new group.
        if (d != day && !current.isEmpty()) {
            groups.append(QJsonObject{{"date", day}, {"article_list", current}});
            current = QJsonArray();
        }
        day = d;
        current.append(v);
    }
    if (!current.isEmpty())
        groups.append(QJsonObject{{"date", day}, {"article_list", current}});
    return groups;
}

void devNext(QJsonObject &data, const DevWorld &world, const QString &rel, const QString &query, int page, bool more)
{
    if (!more)
        return;
    QUrlQuery q(query);
    // Dropping every page item first leaves exactly one page item in the next query.
    q.removeAllQueryItems(QStringLiteral("page"));
    q.addQueryItem(QStringLiteral("page"), QString::number(page + 1));
    data.insert("next_page", world.action(rel, QStringLiteral("GET"), q.toString(QUrl::FullyEncoded)));
}
