// sendToQuiv's sheet against a prepare answer with a huge number of categories: how long the
// UI thread is held at a stretch while the sheet opens (to its form painted) and closes (the
// close button's click to the sheet's end), beside the same sheet with a few categories.
// Run: build/bench/hostile/bench_hostile_share [category counts...]   (default: 3 300 100000)
//      BENCH_DETAIL=1 lists every block over 16 ms.
#include "BlockTrace.h"

#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Builds the prepare answer with `categories` entries, ids from 10000. For example, 3 gives ids
// 10000, 10001 and 10002, beside two fixed magazines and one action.
QJsonObject prepared(int categories)
{
    QJsonArray cats;
    for (int i = 0; i < categories; ++i)
        cats.append(QJsonObject{{"id", 10000 + i}, {"name", QStringLiteral("栏目%1").arg(i)}});
    const QJsonArray mags{QJsonObject{{"id", 3001}, {"title", QStringLiteral("周末读书笔记")}},
                          QJsonObject{{"id", 3002}, {"title", QStringLiteral("科技前沿观察")}}};
    return QJsonObject{{"url_content", QJsonObject{{"title", QStringLiteral("如何在一年里读完五十本书？")},
                                                   {"url", QStringLiteral("https://www.example.com/a")}}},
                       {"magazine_list", mags},
                       {"category_list", cats},
                       {"actions", QJsonArray{QJsonObject{{"rel", "article.add"}, {"method", "POST"}, {"href", "x"}}}}};
}
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("QUIV_HOME", home.path().toUtf8());
    BlockTraceApp app(argc, argv);
    UIApplication::setUp(app.arguments());
    app.setQuitOnLastWindowClosed(false); // one sheet after another
    QList<int> counts;
    for (const QString &a : app.arguments().mid(1))
        counts << a.toInt();
    if (counts.isEmpty())
        counts = {3, 300, 100000};

    // The count travels in the shared link, so one route serves every run.
    ServiceThread service([counts](TestServer &s) {
        // Each body is serialized once, before serving starts, so the handler only looks one up by
        // count.
        QHash<int, QByteArray> bodies;
        for (int n : counts)
            bodies.insert(n, QJsonDocument(envelope(prepared(n))).toJson(QJsonDocument::Compact));
        s.setHandler(QStringLiteral("/api.php/article/add_prepare"), [bodies](const TestRequest &r) {
            // The count is the shared URL's last path segment: ".../300" gives "300", then 300. A
            // count with no body gets an empty QByteArray from value().
            const int n = r.queryValue(QStringLiteral("url")).section(QLatin1Char('/'), -1).toInt();
            return TestReply::raw(bodies.value(n), "application/json");
        });
    });
    // The launch URL points the sheet at the service. synchronize writes the stored values before
    // any sheet is built.
    UserDefaults &g = UserDefaults::suite(AppConfig::groupIdentifier());
    g.setObject(service.baseUrl() + QStringLiteral("/api.php"), QStringLiteral("Main_Launch_URL"));
    g.setObject(QStringLiteral("tok-9f8e7d6c5b4a"), QStringLiteral("User_Token_String"));
    g.setBool(true, QStringLiteral("User_Active_State"));
    g.synchronize();

    int index = 0;
    double t0 = 0;
    // A fresh window is made for each count and destroyed when the sheet reports it closed.
    std::unique_ptr<UIWindow> window;
    std::function<void()> next = [&] {
        if (index >= counts.size()) {
            app.quit();
            return;
        }
        const int n = counts.at(index++);
        // The phase and t0 are reset before the window and sheet are built, so their construction
        // counts toward the open.
        app.phase();
        t0 = app.nowMs();
        window = std::make_unique<UIWindow>();
        auto *sheet = new QVShareViewController({QVShareItem::url(QStringLiteral("https://www.example.com/%1").arg(n))});
        // This is connected before the sheet is shown, so formShown cannot fire unheard.
        QObject::connect(sheet, &QVShareViewController::formShown, &app, [&, n, sheet] {
            const double opened = app.nowMs() - t0;
            QTimer::singleShot(1000, &app, [&, n, opened, sheet] {
                app.report(qPrintable(QStringLiteral("%1 categories: open").arg(n)), opened);
                // The closed handler is connected before the click, so it is in place when the
                // close emits.
                QObject::connect(sheet, &QVShareViewController::closed, &app, [&, n] {
                    const double closed = app.nowMs() - t0;
                    // The window is destroyed inside the handler, after `closed` is taken, so its
                    // teardown lands in the close's blocks.
                    window.reset();
                    QTimer::singleShot(1000, &app, [&, n, closed] {
                        app.report(qPrintable(QStringLiteral("%1 categories: close").arg(n)), closed);
                        next();
                    });
                });
                app.phase();
                t0 = app.nowMs();
                // The synthesized press and release are main-thread deliveries, so the click
                // itself is traced as a block.
                QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
            });
        });
        // The sheet is shown only after its signals are connected.
        window->setRootViewController(sheet);
        window->makeKeyAndVisible();
    };
    QTimer::singleShot(200, &app, next);
    return app.exec();
}
