#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class TestServer;
class DevWorld;
struct TestReply;
struct TestRequest;

// Routes of the development service, every one a view of the world. Each feature area adds a file
// routes_<area>.cpp with one QUIV_DEV_ROUTES block; a path has exactly one handler in the whole
// service, and a second registration is reported as an error at start-up.
namespace DevRoutes {
using Handler = std::function<TestReply(const TestRequest &)>;

struct Context {
    TestServer &server;
    DevWorld &world;
    QStringList errors;
    QStringList rels; // the actions with a handler
    // Registers the only handler of `route`. It answers as the device the request's token names
    // (DevWorld::viewer), and a request during which the world failed to read or write is
    // answered as a failure of the service, whatever the handler made of it.
    void route(const QString &route, Handler handler);
    // The API path of a rel: "article.detail" is /api.php/article/detail.
    void api(const QString &rel, Handler handler);
    // An action of the signed-in account: a guest's request is refused with the guest's text.
    void account(const QString &rel, Handler handler);
};

using Installer = std::function<void(Context &)>;
struct Register {
    Register(const char *name, Installer installer);
};
// Installs every area; false with the duplicate routes in `errors`.
bool installAll(Context &context);
QString apiPath(const QString &rel);
}

#define QUIV_DEV_ROUTES(name)                                                                   \
    static void quivDevRoutes_##name(DevRoutes::Context &c);                                    \
    static const DevRoutes::Register quivDevRoutesReg_##name(#name, quivDevRoutes_##name);      \
    static void quivDevRoutes_##name(DevRoutes::Context &c)

#include <QJsonArray>
#include <QJsonObject>

// Answers in the service's envelope.
TestReply devOk(const QJsonValue &data = QJsonObject(), const QString &info = QString());
TestReply devRefuse(const QString &info);
// The refusal that says the record the action names is gone (deleted, taken offline): api_status 404.
TestReply devGone(const QString &info);
// What a device that has not signed in gets for an action of the account.
TestReply devGuest();
// A request the world could not answer (its file busy or unwritable).
TestReply devFailure();
// One page of `all` (`size` a page); `next` is set to the next page's query when more follow.
QList<qint64> devSlice(const QList<qint64> &all, int page, int size, bool *more = nullptr);
// Adds "next_page" (the same rel with `query` and page=N+1) when `more`.
void devNext(QJsonObject &data, const DevWorld &world, const QString &rel, const QString &query, int page, bool more);
// A LIKE pattern holding `keyword` anywhere, its "%", "_" and "\" taken as characters; the query
// says LIKE ? ESCAPE '\' (DEV_LIKE).
QString devLike(const QString &keyword);
#define DEV_LIKE " LIKE ? ESCAPE '\\'"
// The title of one of the service's fixed pages ("/pages/activity.html"), empty for another path.
QString devPageTitle(const QString &path);
// The articles of `ids` grouped by the day they were added ({"date", "article_list"}), in the given order.
QJsonArray devArticlesByDay(DevWorld &world, const QList<qint64> &ids);
