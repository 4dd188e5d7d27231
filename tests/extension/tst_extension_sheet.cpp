// The extension's sheet offscreen against the test service: refusals, link intake, the two
// requests as the service received them, the confirm button and every answer; the post against
// the development world.
#include "DevService.h"
#include "ExtensionFixture.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIViewController.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareRequest.h"
#include "ShareExtension/QVShareViewController.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseShareViewItem.h"
#include "tests/support/ClientAnswers.h"

#include <QKeyEvent>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace ExtensionFixture;
using Kind = QVShareViewController::HudKind;
using Items = QList<QVShareItem>;
// Registers the item list as a metatype so that QTest::addColumn<Items> and QFETCH can carry whole
// share-item lists as data-driven columns.
Q_DECLARE_METATYPE(Items)

class tst_extension_sheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    // A fresh TestServer is built in each init() with the default answers installed, so a test's
    // custom handlers and replies never reach the next test.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<UIWindow> window;
    // QPointer turns null if the controller object is deleted, which is why settle() checks vc
    // before touching it.
    QPointer<QVShareViewController> vc;
    // Counts emissions of the sheet's closed signal; tests expect exactly one, so a second
    // emission would show up as a count of 2.
    int closedCount = 0;
    // Keeps the bool of the most recent closed emission, which tells whether the sheet reported a
    // successful post.
    bool closedPosted = false;
    // Filled by the DebugLog sink installed in init(), so requestsWithHostileValues can scan every
    // line the extension logged for the token.
    QStringList logged;

    // The service root the sheet is seeded with; the requests append their own paths to it, for
    // example "/api.php/article/add_prepare".
    QString base() const { return server->baseUrl() + QStringLiteral("/api.php"); }

    // Builds a new window and sheet for the given items and records every closed emission before
    // showing them; processEvents lets the first layout and any immediate refusal happen before
    // the caller checks.
    void open(const Items &items)
    {
        window = std::make_unique<UIWindow>();
        vc = new QVShareViewController(items);
        connect(vc, &QVShareViewController::closed, this, [this](bool posted) {
            ++closedCount;
            closedPosted = posted;
        });
        window->setRootViewController(vc);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
    }
    // Signed in, a link handed over, the form on screen.
    void openForm(const QString &link = QStringLiteral("https://www.example.com/a"))
    {
        // The third argument is the signed-in flag: refusals() passes false for its signed-out
        // case.
        seedGroup(base(), kToken, true);
        open({QVShareItem::url(link)});
        // The scroll view appears only once the prepare request has been answered with a usable
        // form (prepareFailures shows none on failure), so this wait also covers the prepare round
        // trip.
        QTRY_VERIFY(vc->mainScrollView());
    }
    template<class W = QWidget> W *find(const QString &name) const
    {
        // Looks the widget up by object name under the sheet's view and logs the missing name, so
        // a renamed widget is easy to trace.
        W *w = vc->view()->findChild<W *>(name);
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    // Clicks the centre of the widget's own rectangle, so the click lands inside it whatever its
    // size.
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(0, 0), w->size()).center()); }
    void tapRow(int row)
    {
        auto *table = find<UITableView>(QStringLiteral("_bottomTableView"));
        // Only section 0 is used; rows index the magazine list, and with the default answers rows
        // 0, 1 and 2 give magazines 3001, 3002 and 3003.
        UITableViewCell *cell = table->cellForRowAtIndexPath(IndexPath{0, row});
        QVERIFY(cell);
        tap(cell);
    }
    void tapCategory(int id) { tap(find<QWidget>(QStringLiteral("categoryItem_%1").arg(id))); }
    // A missing done button counts as off, so checks made before the form exists do not
    // dereference null.
    bool doneEnabled() const { return vc->doneButton() && vc->doneButton()->isEnabled(); }
    // Before a check that something did not happen: runs the sheet's scheduled tasks now (a timed
    // close, a message's hide) and lets its post and each request of its own on its way end and be
    // handled (a post is kept before it goes, off the event loop).
    bool settle()
    {
        // Something is on its way while the sheet says it is posting, or while any QNetworkReply
        // under the sheet is still running.
        auto onTheirWay = [this] {
            if (vc && vc->isPosting())
                return true;
            const auto replies = vc ? vc->findChildren<QNetworkReply *>() : QList<QNetworkReply *>();
            return std::any_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isRunning(); });
        };
        // Firing scheduled tasks can start new work, such as a retry or a close, so the loop waits
        // and fires again until a pass leaves nothing on its way; a failed wait or fire returns
        // false.
        do {
            if (!waitUntil([&onTheirWay] { return !onTheirWay(); }) || !fireScheduled(60))
                return false;
        } while (onTheirWay());
        return true;
    }
    // With the defaults, row 0 and category 101 give magazine 3001, which
    // craftedBaseCannotSmuggleAQuery expects in its post.
    void choose(int row = 0, int category = 101)
    {
        tapRow(row);
        tapCategory(category);
        QVERIFY(doneEnabled());
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        UI::setScreenSize(QSize(375, 667));
        // Scales the scheduler's delays down so that timed closes and message hides end quickly;
        // animations are off so that frames can be read at once.
        Scheduler::instance().setTimeScale(0.02);
        Scheduler::instance().setAnimationsEnabled(false);
        DebugLog::setConsoleEnabled(false);
        logged.clear();
        // Captures each log line's text into logged while console output is off.
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &text) { logged << text; });
        server = std::make_unique<TestServer>();
        serveDefaults(*server);
        closedCount = 0;
        closedPosted = false;
    }
    void cleanup()
    {
        // The window, and the sheet with it, goes before the server so that no reply of the sheet
        // outlives the server it talks to; the request deadline goes back to 60000 ms because some
        // tests shorten it.
        window.reset();
        server.reset();
        QVShareRequest::setDeadlineMs(60000);
        DebugLog::setSink({});
        // Lets deferred deletions and queued signals from the torn-down sheet run before the next
        // test starts.
        QCoreApplication::processEvents();
    }

    // Every refusal: its text and kind, no request, and the sheet closes a while later.
    void refusals_data()
    {
        QTest::addColumn<int>("state"); // 0 signed in; 1 signed out; 2 no base; 3 no token; 4 base not web
        QTest::addColumn<Items>("items");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Used only by the state rows 1 to 4, where the link is valid and the account or base is
        // what gets refused.
        const Items link{QVShareItem::url("https://www.example.com/a")};
        const QString signIn = QStringLiteral("您还没有登录哦，快去荟页登录一下吧！");
        QTest::newRow("signed out, token stored") << 1 << link << int(Kind::Info) << signIn;
        QTest::newRow("no base address") << 2 << link << int(Kind::Info) << signIn;
        QTest::newRow("base not a web address") << 4 << link << int(Kind::Info) << signIn;
        QTest::newRow("no token") << 3 << link << int(Kind::Error) << QStringLiteral("用户信息错误，请到客户端重新登录");
        // An empty text gets a different message from a text that has no link in it.
        QTest::newRow("empty text") << 0 << Items{QVShareItem::text("")} << int(Kind::Info) << QStringLiteral("没有发现URL");
        QTest::newRow("text without a link") << 0 << Items{QVShareItem::text(QStringLiteral("今天天气不错"))} << int(Kind::Info)
                                             << QStringLiteral("项目中没有发现链接");
        // The link search is case-sensitive, so an upper-case scheme counts as no link at all.
        QTest::newRow("link in capitals") << 0 << Items{QVShareItem::text("HTTPS://WWW.EXAMPLE.COM")} << int(Kind::Info)
                                          << QStringLiteral("项目中没有发现链接");
        // The text contains "http" but only as part of a word, so a link is found but is not a
        // valid address.
        QTest::newRow("http but no address") << 0 << Items{QVShareItem::text(QStringLiteral("看看 httpbin 吧"))} << int(Kind::Info)
                                             << QStringLiteral("该URL不合法");
        QTest::newRow("bare scheme") << 0 << Items{QVShareItem::text("http://")} << int(Kind::Info) << QStringLiteral("该URL不合法");
        // These three rows pass an address item, not a text, and a non-web scheme is refused the
        // same way as a malformed link.
        QTest::newRow("file address") << 0 << Items{QVShareItem::url("file:///etc/passwd")} << int(Kind::Info)
                                      << QStringLiteral("该URL不合法");
        QTest::newRow("script address") << 0 << Items{QVShareItem::url("javascript:alert(1)")} << int(Kind::Info)
                                        << QStringLiteral("该URL不合法");
        QTest::newRow("data address") << 0 << Items{QVShareItem::url("data:text/html,<b>x</b>")} << int(Kind::Info)
                                      << QStringLiteral("该URL不合法");
        QTest::newRow("no items") << 0 << Items{} << int(Kind::Info) << QStringLiteral("暂不支持该类型发布到荟页");
        QTest::newRow("unsupported item") << 0 << Items{QVShareItem::unsupported("/tmp/photo.png")} << int(Kind::Info)
                                          << QStringLiteral("暂不支持该类型发布到荟页");
    }
    void refusals()
    {
        QFETCH(int, state);
        QFETCH(Items, items);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QString b = base();
        // Each state seeds a different shared group: a false signed-in flag, an empty base, an
        // empty token, or an ftp base that is not a web address.
        switch (state) {
        case 0: seedGroup(b, kToken, true); break;
        case 1: seedGroup(b, kToken, false); break;
        case 2: seedGroup(QString(), kToken, true); break;
        case 3: seedGroup(b, QString(), true); break;
        case 4: seedGroup(QStringLiteral("ftp://127.0.0.1/api.php"), kToken, true); break;
        }
        open(items);
        QCOMPARE(int(vc->hudKind()), kind);
        QCOMPARE(vc->hudText(), text);
        QCOMPARE(closedCount, 0); // the message stays a while
        // A refusal builds no shadow view, only the message.
        QVERIFY(!vc->shadowView());
        // The close comes from a scheduled task, so QTRY waits for it; with the time scale from
        // init() that takes a fraction of its real delay.
        QTRY_COMPARE(closedCount, 1);
        QVERIFY(!closedPosted);
        // Every refusal happens before any request, so the server must have seen nothing.
        QCOMPARE(server->requestCount(), 0);
    }

    // The link of a text runs from its first "http" to the first whitespace; an address item
    // wins over a text in either order.
    void linkIntake_data()
    {
        QTest::addColumn<Items>("items");
        QTest::addColumn<QString>("link");
        QTest::newRow("words before") << Items{QVShareItem::text(QStringLiteral("推荐一篇好文 https://a.example.com/x?y=1"))}
                                      << "https://a.example.com/x?y=1";
        QTest::newRow("words after") << Items{QVShareItem::text(QStringLiteral("看这个 https://a.example.com/x 很有意思"))}
                                     << "https://a.example.com/x";
        QTest::newRow("next line") << Items{QVShareItem::text(QStringLiteral("https://a.example.com/p#top\n来自某某App"))}
                                   << "https://a.example.com/p#top";
        // These two rows put the address item before and after the text; the address item wins
        // either way.
        QTest::newRow("address first") << Items{QVShareItem::url("https://u.example.com/1"), QVShareItem::text("https://t.example.com/2")}
                                       << "https://u.example.com/1";
        QTest::newRow("address after text") << Items{QVShareItem::text("https://t.example.com/2"), QVShareItem::url("http://u.example.com/1")}
                                            << "http://u.example.com/1";
        // Spaces around an address item are trimmed before it is used.
        QTest::newRow("address with spaces around") << Items{QVShareItem::url("  https://u.example.com/3 ")} << "https://u.example.com/3";
        // In a Chinese text the link ends at the first character that cannot stand in one.
        QTest::newRow("full-width comma") << Items{QVShareItem::text(QStringLiteral("看看https://a.example.com/x，写得真好"))}
                                          << "https://a.example.com/x";
        QTest::newRow("full-width stop") << Items{QVShareItem::text(QStringLiteral("原文：https://a.example.com/x?id=2。"))}
                                         << "https://a.example.com/x?id=2";
        QTest::newRow("full-width parenthesis") << Items{QVShareItem::text(QStringLiteral("（见https://a.example.com/y）"))}
                                                << "https://a.example.com/y";
        QTest::newRow("lenticular bracket") << Items{QVShareItem::text(QStringLiteral("【https://a.example.com/z】荐读"))}
                                            << "https://a.example.com/z";
        // The full-width comma ends the link, and the path's Chinese characters reach the form
        // percent-encoded as UTF-8.
        QTest::newRow("chinese path, percent-encoded")
            << Items{QVShareItem::text(QStringLiteral("https://zh.example.com/wiki/北京，首都"))}
            << "https://zh.example.com/wiki/%E5%8C%97%E4%BA%AC";
    }
    void linkIntake()
    {
        QFETCH(Items, items);
        QFETCH(QString, link);
        seedGroup(base(), kToken, true);
        open(items);
        QTRY_VERIFY(vc->mainScrollView());
        QCOMPARE(vc->baseLink(), link);
        // Exactly one prepare goes out per opening, and it carries the extracted link as its url
        // query value.
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add_prepare")).size(), 1);
        QCOMPARE(server->lastRequest().queryValue(QStringLiteral("url")), link);
    }

    // Both requests as the service received them: hostile values arrive whole, each in its
    // own field; only the "Token" header of our own.
    void requestsWithHostileValues()
    {
        // The link holds &, =, +, percent escapes and a fragment, so a request that split on any
        // of them would show up as extra or truncated pairs.
        const QString link = QStringLiteral("https://www.example.com/p?a=1&b=2=3+4&c=%E4%B8%AD#frag&x=y");
        openForm(link);
        const TestRequest prepare = server->requests(QStringLiteral("/api.php/article/add_prepare")).value(0);
        QCOMPARE(prepare.method, QByteArray("GET"));
        // The whole query must be the single pair url=link, which shows that the link's own & and
        // # did not leak out as separate parameters.
        QCOMPARE(prepare.query, (TestPairs{{"url", link}}));
        QCOMPARE(prepare.header("Token"), kToken.toUtf8());
        QVERIFY(!prepare.hasHeader("X-Device-Info"));
        // The only header of the extension's own is Token; no device header is added, and the
        // User-Agent does not carry the app's prefix.
        QVERIFY(!prepare.header("User-Agent").startsWith("quiv-app"));
        // The form shows the prepared title and link.
        QCOMPARE(find<UITextField>("_titleField")->text(), QStringLiteral("如何在一年里读完五十本书？"));
        QCOMPARE(find<UITextField>("_URLField")->placeholderText(), link);

        // Title and recommendation carry &, =, +, % and names of other form fields, so the body
        // must keep each one whole in its own field.
        const QString title = QStringLiteral("A&B=C+D #1 100% 新书&magazine=999");
        const QString recommendation = QStringLiteral("好文推荐&category=1\n第二行 =?+%");
        find<UITextField>("_titleField")->setText(title);
        find<UITextView>("_recommendTextView")->setPlainText(recommendation);
        // Row 1 and category 102 show up below as magazine 3002 and category 102.
        choose(1, 102);
        tap(vc->doneButton());
        QTRY_COMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        const TestRequest add = server->requests(QStringLiteral("/api.php/article/add")).value(0);
        QCOMPARE(add.method, QByteArray("POST"));
        // The post sends nothing in the query string; every value travels in the url-encoded body.
        QCOMPARE(add.rawQuery, QByteArray());
        // Six fields are sent, img_id always "0" here, and the url is the extracted link
        // unchanged.
        QCOMPARE(add.form, (TestPairs{{"category", "102"},
                                      {"title", title},
                                      {"img_id", "0"},
                                      {"url", link},
                                      {"description", recommendation},
                                      {"magazine", "3002"}}));
        QCOMPARE(add.header("Token"), kToken.toUtf8());
        QVERIFY(add.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(!add.hasHeader("X-Device-Info"));
        // The token never reaches the log.
        for (const QString &line : logged)
            QVERIFY2(!line.contains(kToken), qPrintable(line));
    }

    void emptyTitleAndRecommendationAreSent()
    {
        openForm();
        // Clears the prepared title; the recommendation is never filled in, so both are empty.
        find<UITextField>("_titleField")->clear();
        choose();
        tap(vc->doneButton());
        QTRY_COMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        const TestRequest add = server->lastRequest();
        // Empty fields are not dropped: the body still has all six fields, with empty values
        // written as "key=".
        QCOMPARE(add.form.size(), 6);
        QCOMPARE(add.formValue("title"), QString());
        QCOMPARE(add.formValue("description"), QString());
        QVERIFY(add.body.contains("title=&"));
        QVERIFY(add.body.contains("description=&"));
    }

    // A base address with its own query and fragment cannot add to the requests.
    void craftedBaseCannotSmuggleAQuery()
    {
        // The seeded base has its own url and magazine parameters and a fragment; the request
        // paths are built from the base's path alone.
        seedGroup(server->baseUrl() + QStringLiteral("/api.php?url=https://evil.example.com/&magazine=1#x"), kToken, true);
        open({QVShareItem::url("https://www.example.com/a")});
        QTRY_VERIFY(vc->mainScrollView());
        const TestRequest prepare = server->lastRequest();
        QCOMPARE(prepare.path, QStringLiteral("/api.php/article/add_prepare"));
        // Only the extension's own url pair reaches the prepare, without the base's url or
        // magazine.
        QCOMPARE(prepare.query, (TestPairs{{"url", "https://www.example.com/a"}}));
        choose();
        tap(vc->doneButton());
        QTRY_COMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        QCOMPARE(server->lastRequest().rawQuery, QByteArray());
        // The magazine is the one chosen in row 0, 3001, not the 1 put in the base's query.
        QCOMPARE(server->lastRequest().formValue("magazine"), QStringLiteral("3001"));
    }

    // The confirm button is on exactly while a magazine and a category are both chosen.
    void confirmTruthTable()
    {
        openForm();
        auto *table = find<UITableView>(QStringLiteral("_bottomTableView"));
        // Reads the selection mark of a magazine row's cell; a row without a cell counts as
        // unmarked.
        auto mark = [table](int row) {
            auto *cell = qobject_cast<QVReleaseArticleCell *>(table->cellForRowAtIndexPath(IndexPath{0, row}));
            return cell && cell->selectedBtn()->isSelected();
        };
        QVERIFY(!doneEnabled());
        tapRow(0);
        QVERIFY(!doneEnabled()); // magazine only
        QVERIFY(mark(0));
        // Choosing another row moves the mark, so at most one magazine is marked at a time.
        tapRow(2);
        QVERIFY(!mark(0));
        QVERIFY(mark(2));
        // Row 2 maps to magazine 3003 in the default answer.
        QCOMPARE(vc->chosenMagazineId().toInt(), 3003);
        tapCategory(101);
        QVERIFY(doneEnabled()); // both
        auto *item = find<QVReleaseShareViewItem>("categoryItem_101");
        QVERIFY(item->isSelected());
        // Each category item's tag is its category id plus 8200, so category 101 gives 8301.
        QCOMPARE(UI::tag(item), 101 + 8200);
        // Switching categories unselects the old item and keeps confirm on, since a magazine and a
        // category are still chosen.
        tapCategory(102);
        QVERIFY(!item->isSelected());
        QVERIFY(doneEnabled());
        tapCategory(102); // the chosen item again: forgotten, magazine stays
        QVERIFY(!doneEnabled());
        QVERIFY(mark(2));
        QVERIFY(vc->chosenCategoryId().isNull());
        tapCategory(103);
        QVERIFY(doneEnabled());
        // Tapping the chosen row clears the magazine choice and its mark; category 103 stays
        // chosen.
        tapRow(2); // the chosen row again
        QVERIFY(!doneEnabled());
        QVERIFY(!mark(2));
        // A category alone does not enable it.
        QVERIFY(!doneEnabled());
        // Choosing row 1 while category 103 is still chosen turns confirm back on.
        tapRow(1);
        QVERIFY(doneEnabled());
        // An unselected item lets the sheet show through.
        QCOMPARE(find<QVReleaseShareViewItem>("categoryItem_101")->fillColor()->alpha(), 0);
    }

    void noCategoriesKeepsConfirmOff()
    {
        server->setHandler(QStringLiteral("/api.php/article/add_prepare"), [](const TestRequest &r) {
            // The prepare answer has magazines but an empty category list, so no category can ever
            // be chosen.
            return TestReply::json(envelope(prepared(r.queryValue("url"), magazines(), QJsonArray())));
        });
        openForm();
        tapRow(0);
        QVERIFY(!doneEnabled());
        // The empty category area still takes a height of 10.
        QCOMPARE(find<QWidget>("_middleCollection")->height(), 10);
        // Tapping the disabled button must send nothing; settle() gives any stray post time to
        // show up before the count is checked.
        tap(vc->doneButton());
        QVERIFY(settle());
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 0);
        // The close button ends the sheet without a post, so closedPosted stays false.
        tap(vc->closeButton());
        QTRY_COMPARE(closedCount, 1);
        QVERIFY(!closedPosted);
    }

    // The extension's records read what the service sends leniently: ids as text or number,
    // a magazine without an id cannot be chosen, missing lists are empty.
    void recordsAreReadLeniently()
    {
        server->setHandler(QStringLiteral("/api.php/article/add_prepare"), [](const TestRequest &) {
            // The first magazine has no id, and the second carries its id as text.
            const QJsonArray mags{QJsonObject{{"title", QStringLiteral("没有编号的荟页")}},
                                  QJsonObject{{"id", "3002"}, {"title", QStringLiteral("科技前沿观察")}}};
            const QJsonArray cats{QJsonObject{{"id", "105"}, {"name", QStringLiteral("美食")}}};
            // actions is a number here rather than a list and no title is given; the extension
            // reads actions as empty and the title as an empty string.
            return TestReply::json(envelope(QJsonObject{{"magazine_list", mags}, {"category_list", cats}, {"actions", 7}}));
        });
        openForm();
        // The magazine without an id is still listed; it only cannot be chosen.
        QCOMPARE(vc->addPrepare()->magazine_list.size(), 2);
        QVERIFY(vc->addPrepare()->actions.isEmpty());
        QCOMPARE(find<UITextField>("_titleField")->text(), QString());
        // Row 0 is the magazine without an id, so tapping it leaves no magazine chosen.
        tapRow(0);
        QVERIFY(vc->chosenMagazineId().isNull());
        tapRow(1);
        tapCategory(105);
        QVERIFY(doneEnabled());
        tap(vc->doneButton());
        QTRY_COMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        // Ids given as text are sent unchanged: magazine "3002" and category "105".
        QCOMPARE(server->lastRequest().formValue("magazine"), QStringLiteral("3002"));
        QCOMPARE(server->lastRequest().formValue("category"), QStringLiteral("105"));
    }

    void noMagazinesClosesWithAMessage()
    {
        server->setHandler(QStringLiteral("/api.php/article/add_prepare"), [](const TestRequest &r) {
            // An empty magazine list, with no category list given, makes the sheet show an info
            // message and close on its own.
            return TestReply::json(envelope(prepared(r.queryValue("url"), QJsonArray())));
        });
        openForm();
        QCOMPARE(vc->hudKind(), Kind::Info);
        QCOMPARE(vc->hudText(), QStringLiteral("你还没有荟页,快去客户端创建第一个荟页吧！"));
        QTRY_COMPARE(closedCount, 1);
    }

    // A failed prepare shows its text and keeps the sheet open without a form; never "no
    // magazines", never a spinner for good.
    void prepareFailures_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("text");
        // The envelope helper's two numbers are sys_status and then api_status, as the explicit
        // rows in postAnswers_data show; non-envelope answers fall back to the generic
        // load-failure text.
        QTest::newRow("server error") << TestReply::raw("oops", "text/plain", 500) << QStringLiteral("加载失败");
        QTest::newRow("not json") << TestReply::raw("<html>login</html>", "text/html") << QStringLiteral("加载失败");
        QTest::newRow("refused") << TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该链接已失效，无法收录")))
                                 << QStringLiteral("该链接已失效，无法收录");
        QTest::newRow("system failure") << TestReply::json(envelope(QJsonObject(), 0, 1, QStringLiteral("服务器维护中")))
                                        << QStringLiteral("服务器维护中");
        // An HTTP error status that still carries an envelope shows the envelope's info rather
        // than the generic text.
        QTest::newRow("error status with envelope") << TestReply::json(envelope(QJsonObject(), 0, 0, QStringLiteral("禁止访问")), 403)
                                                    << QStringLiteral("禁止访问");
        QTest::newRow("connection dropped") << TestReply::drop() << QStringLiteral("加载失败");
    }
    void prepareFailures()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, text);
        server->setReply(QStringLiteral("/api.php/article/add_prepare"), reply);
        seedGroup(base(), kToken, true);
        open({QVShareItem::url("https://www.example.com/a")});
        // The navigation bar exists before any answer, so the close button is there while the
        // prepare is on its way.
        QVERIFY(vc->navBar());
        QTRY_COMPARE(vc->hudKind(), Kind::Error);
        QCOMPARE(vc->hudText(), text);
        QVERIFY(!vc->mainScrollView());
        // Fires any scheduled close, then checks that a failed prepare keeps the sheet open until
        // the user closes it.
        QVERIFY(settle()); // past any timed close
        QCOMPARE(closedCount, 0);
        QVERIFY(!doneEnabled());
        tap(vc->closeButton());
        QTRY_COMPARE(closedCount, 1);
    }

    void prepareTimesOut()
    {
        // A 300 ms timeout against a reply that never comes: the spinner shows at once, and the
        // error replaces it when the timeout ends the request.
        QVShareRequest::setTimeoutMs(300);
        server->setReply(QStringLiteral("/api.php/article/add_prepare"), TestReply::hang());
        seedGroup(base(), kToken, true);
        open({QVShareItem::url("https://www.example.com/a")});
        QCOMPARE(vc->hudKind(), Kind::Spinner);
        QTRY_COMPARE(vc->hudKind(), Kind::Error);
        QCOMPARE(vc->hudText(), QStringLiteral("加载失败"));
        // Restores the default 20000 ms timeout that later tests rely on.
        QVShareRequest::setTimeoutMs(20000);
    }

    // Each answer of the post: its text, its kind, whether the sheet closes and what became of
    // the post (one that went out and got no answer may have been added).
    void postAnswers_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("outcome");
        using O = QVShareViewController::PostOutcome;
        // Success is sys_status 1 with api_status 1; the sheet shows its own success text, not the
        // service's info, and closes as posted.
        QTest::newRow("added") << TestReply::json(envelope(QJsonObject{{"id", 8801}}, 1, 1, QStringLiteral("文章已收入荟页")))
                               << int(Kind::Success) << QStringLiteral("发布成功！请转到荟页查看") << true << int(O::Posted);
        // api_status 2 is an info message with the service's text, and api_status 0 is an error;
        // both leave the post failed and the form usable.
        QTest::newRow("status 2") << TestReply::json(envelope(QJsonObject(), 1, 2, QStringLiteral("该文章已在荟页中")))
                                  << int(Kind::Info) << QStringLiteral("该文章已在荟页中") << false << int(O::Failed);
        QTest::newRow("status 0") << TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("请选择荟页和栏目")))
                                  << int(Kind::Error) << QStringLiteral("请选择荟页和栏目") << false << int(O::Failed);
        // A sys_status other than 1 is an error with the service's text, whatever api_status says.
        QTest::newRow("system failure") << TestReply::json(envelope(QJsonObject(), -1, 1, QStringLiteral("登录已过期")))
                                        << int(Kind::Error) << QStringLiteral("登录已过期") << false << int(O::Failed);
        // Not the service's word: the post may have been added, as with no answer.
        const QString unknown = QVShareViewController::unknownOutcomeText();
        // Answers that are not a well-formed envelope leave the outcome unknown, because the post
        // may have reached the service.
        QTest::newRow("server error") << TestReply::raw("boom", "text/plain", 502) << int(Kind::Info) << unknown << false
                                      << int(O::Unknown);
        QTest::newRow("not json") << TestReply::raw("OK", "text/plain") << int(Kind::Info) << unknown << false << int(O::Unknown);
        QTest::newRow("a page") << TestReply::raw("<html><body>ok</body></html>", "text/html; charset=utf-8") << int(Kind::Info)
                                << unknown << false << int(O::Unknown);
        QTest::newRow("{}") << TestReply::json(QJsonObject()) << int(Kind::Info) << unknown << false << int(O::Unknown);
        // A boolean sys_status is not accepted as a status, so even with data present the outcome
        // is unknown.
        QTest::newRow("a status of another type")
            << TestReply::json(QJsonObject{{"sys_status", true}, {"api_status", 1}, {"data", QJsonObject{{"id", 8801}}}})
            << int(Kind::Info) << unknown << false << int(O::Unknown);
        // Statuses given as numeric text are read as numbers, so this row behaves like api_status
        // 2.
        QTest::newRow("statuses as text") << TestReply::json(QJsonObject{{"sys_status", "1"}, {"api_status", "2"}, {"info", "该文章已在荟页中"}})
                                          << int(Kind::Info) << QStringLiteral("该文章已在荟页中") << false << int(O::Failed);
    }
    void postAnswers()
    {
        QFETCH(TestReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, closes);
        QFETCH(int, outcome);
        server->setReply(QStringLiteral("/api.php/article/add"), reply);
        openForm();
        find<UITextField>("_titleField")->setText(QStringLiteral("我的标题"));
        choose(1, 103);
        // messageShown carries the message kind and then its text; the spy catches the first
        // message after the post.
        QSignalSpy shown(vc.data(), &QVShareViewController::messageShown);
        tap(vc->doneButton());
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<Kind>(), Kind(kind));
        QCOMPARE(shown[0][1].toString(), text);
        QVERIFY(!vc->isPosting());
        QCOMPARE(int(vc->postOutcome()), outcome);
        if (closes) {
            QVERIFY(!doneEnabled());
            QTRY_COMPARE(closedCount, 1);
            QVERIFY(closedPosted);
            return;
        }
        // After an unknown outcome the sheet stays open with confirm off and only the one post
        // sent.
        if (outcome == int(QVShareViewController::PostOutcome::Unknown)) {
            // The same post is not offered again: it may be in.
            QVERIFY(settle());
            QCOMPARE(closedCount, 0);
            QVERIFY(!doneEnabled());
            QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
            return;
        }
        // The sheet stays with the form and the choice as they were; confirm works again.
        QVERIFY(settle());
        QCOMPARE(closedCount, 0);
        QCOMPARE(find<UITextField>("_titleField")->text(), QStringLiteral("我的标题"));
        // Row 1 and category 103 are still chosen after the failure, so the post can be retried
        // unchanged.
        QCOMPARE(vc->chosenMagazineId().toInt(), 3002);
        QCOMPARE(vc->chosenCategoryId().toInt(), 103);
        QVERIFY(doneEnabled());
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        // The retry gets a success envelope; the server then holds two add requests, and the
        // outcome becomes Posted.
        server->setJson(QStringLiteral("/api.php/article/add"), envelope(QJsonObject{{"id", 1}}));
        tap(vc->doneButton());
        QTRY_COMPARE(vc->hudKind(), Kind::Success);
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 2);
        QCOMPARE(vc->postOutcome(), QVShareViewController::PostOutcome::Posted);
    }

    // The post against the development world, the sheet left open. An answer after the idle
    // time-out of a read is still the outcome; without an answer by the request's deadline (held,
    // or the connection closed once the world had added the link) the sheet says the outcome is
    // unknown, offers no second post, and the world holds the link once.
    void postWithoutATimelyAnswer_data()
    {
        QTest::addColumn<int>("how"); // 0 answered late, 1 never answered, 2 closed unanswered
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("answered after the idle time-out") << 0 << int(Kind::Success) << QStringLiteral("发布成功！请转到荟页查看");
        QTest::newRow("never answered") << 1 << int(Kind::Info) << QVShareViewController::unknownOutcomeText();
        QTest::newRow("closed unanswered") << 2 << int(Kind::Info) << QVShareViewController::unknownOutcomeText();
    }
    void postWithoutATimelyAnswer()
    {
        QFETCH(int, how);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The development world keeps its data in a temporary directory that is removed when the
        // test ends.
        QTemporaryDir data;
        TestServer dev;
        QString error;
        // Starts the development world on a second TestServer; on failure the error text explains
        // why.
        const auto world = DevService::start(dev, {data.path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        // A hold of 1000 ms outlasts the 200 ms idle timeout set below but not the 20000 ms
        // deadline, so the late answer still counts; the other two cases never answer.
        if (how == 0)
            DevService::holdAnswers(*world, "article.add", 1000);
        else if (how == 1)
            DevService::holdAnswers(*world, "article.add", DevService::kHoldMaxMs);
        else
            DevService::closeUnanswered(*world, "article.add");
        const QString link = QStringLiteral("https://www.example.com/once");
        // Counts live articles with the shared link, to show that the world stored it exactly
        // once.
        const QString copies = QStringLiteral("SELECT COUNT(*) FROM articles WHERE link = ? AND deleted = 0");
        // Seeds the sheet against the world's own address and a token the world accepts as signed
        // in.
        seedGroup(dev.baseUrl() + QStringLiteral("/api.php"), DevService::signedInToken(*world), true);
        open({QVShareItem::url(link)});
        QTRY_VERIFY(vc->mainScrollView());
        // Short waits for the post only (the prepare is in); the deadline leaves a busy machine room to
        // keep the post and send it before it ends.
        QVShareRequest::setTimeoutMs(200);
        QVShareRequest::setDeadlineMs(how == 0 ? 20000 : 6000);
        // The scope guard puts the timeout back on every way out of the test; the deadline is
        // reset by cleanup().
        const auto restore = qScopeGuard([] { QVShareRequest::setTimeoutMs(20000); });
        tapRow(0);
        // Category 1 comes from the development world's data, not from the test server's defaults.
        tapCategory(1);
        QVERIFY(doneEnabled());
        QSignalSpy shown(vc.data(), &QVShareViewController::messageShown);
        tap(vc->doneButton());
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<Kind>(), Kind(kind));
        QCOMPARE(shown[0][1].toString(), text);
        // In all three cases the world holds exactly one copy once the first message has been
        // shown.
        QCOMPARE(world->count(copies, {link}), 1);
        if (how == 0) {
            QCOMPARE(vc->postOutcome(), QVShareViewController::PostOutcome::Posted);
            QTRY_COMPARE(closedCount, 1);
            QVERIFY(closedPosted);
            return;
        }
        // The open sheet keeps saying so, and ✓ stays off: a second post would add a second copy.
        QCOMPARE(vc->postOutcome(), QVShareViewController::PostOutcome::Unknown);
        QCOMPARE(vc->hudText(), text);
        QCOMPARE(closedCount, 0);
        QVERIFY(!doneEnabled());
        // Calling the post method directly after an unknown outcome starts no post, as isPosting
        // shows.
        vc->updateToQuiv();
        QVERIFY(!vc->isPosting());
        tap(vc->closeButton());
        QTRY_COMPARE(closedCount, 1);
        QVERIFY(!closedPosted);
        QCOMPARE(world->count(copies, {link}), 1);
    }

    // A double click posts once; the button stays off while the post is under way.
    void doubleClickPostsOnce()
    {
        server->setReply(QStringLiteral("/api.php/article/add"), TestReply::json(envelope(QJsonObject{{"id", 1}})));
        // The post's answer waits until the second click is in.
        server->holdAnswers([](const TestRequest &r) { return r.path == "/api.php/article/add"; });
        openForm();
        choose();
        tap(vc->doneButton());
        // The post counts as under way right after the tap, before any reply exists.
        QVERIFY(vc->isPosting());
        QVERIFY(!doneEnabled());
        QCOMPARE(vc->hudKind(), Kind::Spinner);
        // A tap on the disabled button and a direct call to the post method while posting must
        // both be ignored.
        tap(vc->doneButton());
        vc->updateToQuiv();
        // Exactly one request reached the server and is held there.
        QTRY_COMPARE(server->heldCount(), 1);
        server->releaseAllHeld();
        QTRY_COMPARE(vc->hudKind(), Kind::Success);
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        // After the success nothing can be sent again before the sheet closes.
        vc->updateToQuiv();
        QTRY_COMPARE(closedCount, 1);
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
    }

    // Closing while the post is on its way (the close button, Escape, the window's close) waits
    // for the answer with the sheet saying it is sending, then shows what the answer says and
    // closes: what the sheet reports is the post's outcome, never a cancel.
    void closeWhilePosting_data()
    {
        QTest::addColumn<int>("how"); // 0 close button, 1 Escape, 2 the window's close
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        using O = QVShareViewController::PostOutcome;
        const TestReply added = TestReply::json(envelope(QJsonObject{{"id", 8801}}, 1, 1, QStringLiteral("文章已收入荟页")));
        const QString posted = QStringLiteral("发布成功！请转到荟页查看");
        const QString unknown = QVShareViewController::unknownOutcomeText();
        QTest::newRow("close button, added") << 0 << added << int(Kind::Success) << posted << int(O::Posted);
        QTest::newRow("Escape, added") << 1 << added << int(Kind::Success) << posted << int(O::Posted);
        QTest::newRow("window close, added") << 2 << added << int(Kind::Success) << posted << int(O::Posted);
        QTest::newRow("close button, refused")
            << 0 << TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该荟页已被删除"))) << int(Kind::Error)
            << QStringLiteral("该荟页已被删除") << int(O::Failed);
        QTest::newRow("Escape, status 2")
            << 1 << TestReply::json(envelope(QJsonObject(), 1, 2, QStringLiteral("该文章已在荟页中"))) << int(Kind::Info)
            << QStringLiteral("该文章已在荟页中") << int(O::Failed);
        // api_status 2 without an info text becomes an error with the generic text, unlike the
        // info message shown when the text is present.
        QTest::newRow("window close, status 2 without info")
            << 2 << TestReply::json(envelope(QJsonObject(), 1, 2)) << int(Kind::Error) << QStringLiteral("加载失败")
            << int(O::Failed);
        QTest::newRow("close button, server error") << 0 << TestReply::raw("boom", "text/plain", 502) << int(Kind::Info)
                                                    << unknown << int(O::Unknown);
        QTest::newRow("close button, never answered") << 0 << TestReply::hang() << int(Kind::Info) << unknown << int(O::Unknown);
        QTest::newRow("Escape, never answered") << 1 << TestReply::hang() << int(Kind::Info) << unknown << int(O::Unknown);
        QTest::newRow("window close, never answered") << 2 << TestReply::hang() << int(Kind::Info) << unknown << int(O::Unknown);
        QTest::newRow("Escape, connection dropped") << 1 << TestReply::drop() << int(Kind::Info) << unknown << int(O::Unknown);
    }
    void closeWhilePosting()
    {
        QFETCH(int, how);
        QFETCH(TestReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, outcome);
        // The request gives up at its deadline (room for a busy machine to keep and send the post first).
        QVShareRequest::setDeadlineMs(3000);
        server->setReply(QStringLiteral("/api.php/article/add"), reply);
        openForm();
        choose();
        // What the user is told, in order, and when the sheet ends.
        QStringList events;
        // Each message is recorded as its kind number and text, and the close as "closed", so the
        // exact sequence can be compared.
        connect(vc, &QVShareViewController::messageShown, this,
                [&events](Kind k, const QString &t) { events << QStringLiteral("%1 %2").arg(int(k)).arg(t); });
        connect(vc, &QVShareViewController::closed, this, [&events](bool) { events << QStringLiteral("closed"); });
        // The three close paths under test: the close button, Escape sent to the window, and the
        // window's own close.
        auto close = [this, how] {
            if (how == 0)
                tap(vc->closeButton());
            else if (how == 1)
                QTest::keyClick(window.get(), Qt::Key_Escape);
            else
                window->close();
        };
        tap(vc->doneButton());
        QVERIFY(vc->isPosting());
        close();
        // No answer can have come yet: the sheet stays and says it is sending.
        QVERIFY(window->isVisible());
        QCOMPARE(vc->hudKind(), Kind::Spinner);
        QCOMPARE(vc->hudText(), QStringLiteral("正在发布，请稍候…"));
        QVERIFY(vc->isClosingAfterPost());
        QVERIFY(!doneEnabled());
        // A second close request neither closes the sheet nor repeats the message, so the events
        // list holds the spinner text once.
        close(); // asked again: still waiting, said once
        QVERIFY(window->isVisible());
        QTRY_COMPARE(closedCount, 1);
        QCOMPARE(events, (QStringList{QStringLiteral("%1 正在发布，请稍候…").arg(int(Kind::Spinner)),
                                      QStringLiteral("%1 %2").arg(kind).arg(text), QStringLiteral("closed")}));
        QCOMPARE(int(vc->postOutcome()), outcome);
        // closedPosted is true only when the answer made the outcome Posted.
        QCOMPARE(closedPosted, outcome == int(QVShareViewController::PostOutcome::Posted));
        // The post was sent once, whatever the close.
        QCOMPARE(server->requests(QStringLiteral("/api.php/article/add")).size(), 1);
        // Once the sheet has ended, the window closes.
        window->close();
        QVERIFY(!window->isVisible());
    }

    // Closing with no post on its way ends the sheet at once, the window's close too.
    void windowCloseWithoutAPost()
    {
        openForm();
        window->close();
        // Without a post the close proceeds, but the window is still visible until the sheet's
        // fade ends.
        QVERIFY(window->isVisible()); // the sheet fades out first
        QTRY_COMPARE(closedCount, 1);
        QVERIFY(!closedPosted);
        // The outcome stays None because nothing was ever posted.
        QCOMPARE(vc->postOutcome(), QVShareViewController::PostOutcome::None);
    }

    void escapeCloses()
    {
        openForm();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_COMPARE(closedCount, 1);
    }

    // The recommendation: return ends editing, pasted carriage returns become spaces, several
    // lines push the sections and the strips down, one line brings them back.
    void recommendation()
    {
        openForm();
        auto *rec = find<UITextView>("_recommendTextView");
        auto *top = find<QWidget>("_topView");
        auto *middle = find<QWidget>("_middleView");
        auto *strip1 = find<QWidget>("_topMaginView");
        auto *strip2 = find<QWidget>("_midMaginView");
        // The top view's starting height, used to check that it grows and then comes back.
        const double topHeight = UI::frame(top).height();
        // The first strip starts exactly at the top view's bottom, and the second at the middle
        // view's bottom, before and after every change.
        QCOMPARE(UI::frame(strip1).y(), UI::frame(top).bottom());
        QCOMPARE(UI::frame(strip2).y(), UI::frame(middle).bottom());
        QVERIFY(find<QWidget>("_recommendPlaceHolder")->isVisible());

        rec->setFocus();
        // A Return key press carrying "\n" ends editing instead of inserting a line break, so the
        // text stays empty.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\n");
        QCoreApplication::sendEvent(rec, &enter);
        QCOMPARE(rec->text(), QString());

        // A carriage return in the pasted text is replaced, while line feeds remain and make the
        // text several lines tall.
        rec->setPlainText(QStringLiteral("第一行\r第二行\n第三行\n第四行\n第五行\n第六行"));
        QVERIFY(!rec->text().contains('\r'));
        QVERIFY(!find<QWidget>("_recommendPlaceHolder")->isVisible());
        QVERIFY(UI::frame(top).height() > topHeight);
        // The middle view keeps a gap of 10 below the top view while the top view grows.
        QCOMPARE(UI::frame(middle).y(), UI::frame(top).bottom() + 10);
        QCOMPARE(UI::frame(strip1).y(), UI::frame(top).bottom());
        QCOMPARE(UI::frame(strip2).y(), UI::frame(middle).bottom());
        // The scroll content ends exactly at the bottom view's bottom edge.
        QCOMPARE(vc->mainScrollView()->contentSize().height(), UI::frame(find<QWidget>("_bottomView")).bottom());

        // One line brings the top view back to its starting height.
        rec->setPlainText(QStringLiteral("一行"));
        QCOMPARE(UI::frame(top).height(), topHeight);
        QCOMPARE(UI::frame(strip1).y(), UI::frame(top).bottom());
    }

    // The category items wrap by the flow rule on a narrow screen.
    void categoriesWrapOnNarrowScreen()
    {
        // A 320-point-wide screen with twelve categories, ids 200 to 211, forces the items onto
        // more than one row.
        UI::setScreenSize(QSize(320, 480));
        QJsonArray many;
        for (int i = 0; i < 12; ++i)
            many.append(QJsonObject{{"id", 200 + i}, {"name", QStringLiteral("栏目%1号").arg(i)}});
        server->setHandler(QStringLiteral("/api.php/article/add_prepare"), [many](const TestRequest &r) {
            return TestReply::json(envelope(prepared(r.queryValue("url"), magazines(), many)));
        });
        openForm();
        auto *area = find<QWidget>("_middleCollection");
        double right = 0;
        QSet<int> rows;
        for (auto *item : area->findChildren<QVReleaseShareViewItem *>()) {
            // Each item's right edge must lie within the area's width, and more than one distinct
            // item top shows that the items wrapped.
            right = std::max(right, UI::frame(item).right());
            rows.insert(int(UI::frame(item).y()));
        }
        QVERIFY(right <= UI::frame(area).width());
        QVERIFY(rows.size() > 1);
        QCOMPARE(vc->mainScrollView()->contentSize().height(), UI::frame(find<QWidget>("_bottomView")).bottom());
        // Puts back the screen size that init() sets for every other test.
        UI::setScreenSize(QSize(375, 667));
    }

    // Command-line pieces and the encoder, which the requests above rely on.
    void encoderAndJoin()
    {
        // Space, &, =, +, #, %, /, ? and line feed are percent-escaped, non-ASCII is escaped as
        // UTF-8, and ~ - _ . stay as they are.
        QCOMPARE(QVShareRequest::encode(QStringLiteral("a b&c=d+e#f%g/h?i~j-k_l.m\n中")),
                 QByteArray("a%20b%26c%3Dd%2Be%23f%25g%2Fh%3Fi~j-k_l.m%0A%E4%B8%AD"));
        // join drops the base's query and fragment and merges the slashes, so "api.php/" joined
        // with "article/add" gives one slash between them.
        QCOMPARE(QVShareRequest::join(QUrl("http://h:1/api.php/?q=1#f"), "article/add").toString(),
                 QStringLiteral("http://h:1/api.php/article/add"));
        // A path with a leading slash is not doubled after a base that ends in a slash.
        QCOMPARE(QVShareRequest::join(QUrl("https://h/"), "/article/add").toString(), QStringLiteral("https://h/article/add"));
    }

    void commandLine()
    {
        QTemporaryDir dir;
        QFile text(dir.filePath("link.url"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // A text file in internet-shortcut form, whose URL line the intake must find.
        text.write("[InternetShortcut]\nURL=https://www.example.com/from-file\n");
        text.close();
        // A file whose bytes are not text, which becomes an unsupported item.
        QFile binary(dir.filePath("photo.png"));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        binary.write(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        binary.close();

        QVShareCommandLine cmd;
        QString error;
        // The reader lambda stands in for standard input and supplies the text behind "-"; "--"
        // ends option parsing, so "--not-an-option" becomes a plain item.
        QVERIFY(QVShareCommandLine::parse({"--screen", "320x480", "--text", "hello http://a.example.com x", "-",
                                           "https://b.example.com", "--text-file", text.fileName(), "--text-file",
                                           binary.fileName(), "--", "--not-an-option"},
                                          &cmd, &error, [] { return QStringLiteral("stdin https://c.example.com"); }));
        // Six items come out; --screen and its value take options but add no item.
        QCOMPARE(cmd.items.size(), 6);
        QCOMPARE(cmd.items[0].kind, QVShareItem::Kind::Text);
        QCOMPARE(cmd.items[1].value, QStringLiteral("stdin https://c.example.com"));
        QCOMPARE(cmd.items[2].kind, QVShareItem::Kind::Url);
        // The link inside the shortcut file is found like a link in any text.
        QCOMPARE(QVShareIntake::findLink({cmd.items[3]}).link, QStringLiteral("https://www.example.com/from-file"));
        QCOMPARE(cmd.items[4].kind, QVShareItem::Kind::Unsupported);
        QCOMPARE(cmd.items[5].value, QStringLiteral("--not-an-option"));
        // With every item together, the address item wins over the texts.
        QCOMPARE(QVShareIntake::findLink(cmd.items).link, QStringLiteral("https://b.example.com"));
        // Both a --text without its value and an unknown option make parsing fail.
        QVERIFY(!QVShareCommandLine::parse({"--text"}, &cmd, &error));
        QVERIFY(!QVShareCommandLine::parse({"--bogus"}, &cmd, &error));
    }
};

QTEST_MAIN(tst_extension_sheet)
#include "tst_extension_sheet.moc"
