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
    // Registers the only handler of `route`.
    void route(const QString &route, Handler handler);
    // The API path of a rel: "article.detail" is /api.php/article/detail.
    void api(const QString &rel, Handler handler);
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
// One page of `all` (`size` a page); `next` is set to the next page's query when more follow.
QList<qint64> devSlice(const QList<qint64> &all, int page, int size, bool *more = nullptr);
// Adds "next_page" (the same rel with `query` and page=N+1) when `more`.
void devNext(QJsonObject &data, const DevWorld &world, const QString &rel, const QString &query, int page, bool more);
// The articles of `ids` grouped by the day they were added ({"date", "article_list"}), in the given order.
QJsonArray devArticlesByDay(DevWorld &world, const QList<qint64> &ids);
