/*
 * Drives every typed request of the API client through one table of rows, each naming its member
 * pointer, HTTP method, rel and the rule for what its success callback should receive. send()
 * points a route of the TestServer at an envelope holding the given data, and call() invokes the
 * member through its pointer, spinning a local event loop until one of the three callbacks runs.
 * Tests then read the ApiOutcome and the server's log of the request. init() builds a fresh
 * TestHome and TestServer and resets global settings before each test function, and cleanup()
 * deletes both after it, so no route, log or hook carries over.
 */
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "tests/support/OwnService.h"
#include "tests/support/ApiOutcome.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>
#include <vector>

// Every typed request of the API client, sent to the test service: where it
// went, which record class its success received, and what data of a shape it
// does not expect gives.

namespace {
using Member = void (BXApiHelper::*)(const BXActionPtr &, const BXParamDic &, const BXParamDic &, BXSuccessBlock,
                                     BXSysFailureBlock, BXHttpFailureBlock);

// How a row's success data is shaped: Record makes a record of class cls from the whole data
// object, Member makes one from data[key], FirstImage passes the first element of data.imgs as
// plain JSON, Raw passes data through untouched, and Nothing gives empty data, as eachRequest
// checks case by case.
enum class Rule { Record, Member, FirstImage, Raw, Nothing };

// One typed request, with the fields that build its action and the fields that check what its
// success received.
struct Row {
    const char *name;
    Member member;
    // GET rows must carry their parameters in the query and POST rows in the form body, which is
    // how eachRequest looks up the sent id.
    const char *method;
    // Names the action and also gives the path the server sees, "/api.php/" followed by the rel.
    const char *rel;
    Rule rule;
    const char *cls = nullptr; // record class, for Record and Member
    const char *key = nullptr; // member of `data`, for Member
};

// Stringifies the member name so the row's name and its member pointer always agree; the trailing
// arguments fill rule, cls and key in order, so cls and key stay null when omitted.
#define ROW(name, method, rel, ...) Row{#name, &BXApiHelper::name, method, rel, __VA_ARGS__}

const std::vector<Row> &rows()
{
    // Built once on first use; the order must follow the declaration file, because
    // everyDeclaredRequestIsInTheTable compares the two lists element by element.
    static const std::vector<Row> r{
        ROW(apimainUpdate, "GET", "main.update", Rule::Raw),
        ROW(apiHomeCategoryArticle, "GET", "home.category_article", Rule::Record, "BXCategoryArticleModel"),
        ROW(apiMyCategory, "GET", "my.category", Rule::Record, "BXMyCategoryModel"),
        ROW(apiSubscribeRecommend, "GET", "subscribe.recommend", Rule::Record, "BXRecommendSubscribe"),
        ROW(apiSubscribeHome, "GET", "subscribe.home", Rule::Record, "BXSubscribeHome"),
        ROW(apiSearchHome, "GET", "search.home", Rule::Record, "BXMagazineListModel"),
        ROW(apiSearchSearch, "GET", "search.search", Rule::Record, "BXSearchResult"),
        ROW(apiMagazineCreate, "GET", "magazine.edit_config", Rule::Record, "BXMagazineCreate"),
        ROW(apiAddMagazine, "POST", "magazine.add", Rule::Record, "BXMagazineModel"),
        ROW(apiArticleDetail, "GET", "article.detail", Rule::Record, "BXArticleDetailModel"),
        ROW(apiMagazine_user_magazine_list, "GET", "magazine.user_magazine_list", Rule::Record, "BXMagazine_list"),
        ROW(apiMyHome, "GET", "my.home", Rule::Record, "BXMyHomeModel"),
        ROW(apiMyMessageSys, "GET", "my.message_sys", Rule::Record, "BXMessageSys"),
        ROW(apiForwardMessage, "GET", "my.user_recommend", Rule::Record, "BXMessageforward"),
        ROW(apiAccountChangePwd, "POST", "account.change_pwd", Rule::Nothing),
        ROW(apiMainFeedback, "POST", "main.feedback", Rule::Nothing),
        ROW(apiMyArticle, "GET", "my.article", Rule::Record, "BXMyArticleListModel"),
        ROW(apiArticleDelete, "POST", "article.delete", Rule::Nothing),
        ROW(apiMySubscribe, "GET", "my.subscribe", Rule::Record, "BXMySubscribeListModel"),
        ROW(apiMagazineUnSubscribe, "POST", "magazine.unsubscribe", Rule::Nothing),
        ROW(apiMagazineSubscribe, "POST", "article.like", Rule::Nothing),
        ROW(apiMagazineDetail, "GET", "magazine.detail", Rule::Record, "BXMagazineCoverListModel"),
        ROW(apiAdd_prepare, "POST", "article.add", Rule::Record, "BXArticleModel"),
        ROW(apiArticle_Add_prepare, "GET", "article.add_prepare", Rule::Record, "BXAddPrepare"),
        ROW(apiMainuploadimg, "POST", "main.upload_img", Rule::FirstImage),
        ROW(apiAccountLogin, "POST", "account.login", Rule::Member, "BXUser", "user"),
        ROW(apiAccountLogout, "POST", "account.logout", Rule::Raw),
        ROW(apiAccountGetCode, "POST", "account.get_code", Rule::Nothing),
        ROW(apiAccountRegister, "POST", "account.register", Rule::Member, "BXUser", "account"),
        ROW(apiAccountForgetPassword, "POST", "account.forget_password", Rule::Nothing),
        ROW(apiMyEdit, "POST", "my.edit", Rule::Record, "BXUser"),
        ROW(apiPublicRequest, "POST", "article.report", Rule::Nothing),
        ROW(apiMymagazineRequest, "GET", "my.magazine", Rule::Record, "BXMymagazine"),
        ROW(apiDiscoveryHomeRequest, "GET", "discovery.home", Rule::Record, "BXDiscoveryHomeModel"),
        ROW(apiDiscoverySpecialRequest, "GET", "discovery.special", Rule::Record, "QVSpecialListModel"),
        ROW(apiSpecialDetailPageRequest, "GET", "special.detail", Rule::Record, "QVSpecialDetailsModel"),
        ROW(apiArticleMoreListRequest, "GET", "magazine.category_article", Rule::Record, "BXMyArticleListModel"),
        ROW(apiMyFollowingRequest, "GET", "my.following", Rule::Record, "BXFollowModel"),
        ROW(apiUserFollowRequest, "POST", "user.follow", Rule::Nothing),
        ROW(apiUserUnFollowRequest, "POST", "user.unfollow", Rule::Nothing),
        ROW(apiContactsCheckDataRequest, "POST", "contacts.check_data", Rule::Record, "BXAddressBookList"),
        ROW(apiContactsInviteRequest, "POST", "contacts.invite", Rule::Nothing),
        ROW(apiMainRegisterPushDeviceRequest, "POST", "main.register_push_device", Rule::Nothing),
        ROW(apiArticleCommentsRequest, "GET", "article.comments", Rule::Record, "BXArticleCommentsModel"),
        ROW(apiArticleCommentAddRequest, "POST", "article.comment_add", Rule::Nothing),
        ROW(apiArticleCommentDeleteRequest, "POST", "article.comment_delete", Rule::Nothing),
        ROW(apiSpecialCommitRequest, "POST", "special.commit", Rule::Nothing),
        ROW(apiSpecialAllowCommitListRequest, "GET", "special.allow_commit_list", Rule::Record, "QVSpecialListModel"),
        ROW(apiArticleAuthorRecommendRequest, "POST", "article.author_recommend", Rule::Nothing),
        ROW(apiArticleAuthorNotRecommendRequest, "POST", "article.author_not_recommend", Rule::Nothing),
        ROW(apiMagazineCreate_cover, "POST", "magazine.create_cover", Rule::Member, "BXPicture", "img_info"),
        ROW(apiMyMessageLike, "GET", "my.message_like", Rule::Record, "BXMessageLike"),
        ROW(apiMagazineShare, "POST", "magazine.share", Rule::Nothing),
        ROW(apiMagazineArticle, "GET", "magazine.article", Rule::Record, "BXEditMagazineArticleListModel"),
        ROW(apiMagazineGroup, "GET", "magazine.group", Rule::Record, "BXEditGroupModel"),
        ROW(apiMagazineGroupDelete, "POST", "magazine.group_delete", Rule::Nothing),
        ROW(apiMagazineGroupEdit, "POST", "magazine.group_edit", Rule::Nothing),
        ROW(apiMagazineGroupAdd, "POST", "magazine.group_add", Rule::Record, "BXGroupList"),
        ROW(apiAddlabelRequest, "POST", "article.add_label", Rule::Raw),
        ROW(apiPinDaoRequest, "GET", "my.category_list", Rule::Record, "BXMyCategory"),
        ROW(apiMyFollowerRequest, "GET", "my.follower", Rule::Record, "BXFollowModel"),
    };
    return r;
}
#undef ROW

// The names the API client declares, in its own order.
const QStringList &declaredNames()
{
    // Each BX_TYPED_REQUEST(name) entry of the declaration file expands to one string literal, so
    // the list holds the declared names in the file's order.
    static const QStringList names{
#define BX_TYPED_REQUEST(name) QStringLiteral(#name),
#include "BaseLib/Service/requestTools/BXApiTypedRequests.def"
#undef BX_TYPED_REQUEST
    };
    return names;
}

// Builds a success envelope with status 1 and a fixed info text that tests compare against; an
// undefined value leaves the "data" key out entirely rather than setting it to null.
QJsonObject answer(const QJsonValue &data)
{
    QJsonObject o{{"sys_status", 1}, {"api_status", 1}, {"info", QString::fromUtf8("好")}};
    if (!data.isUndefined())
        o.insert("data", data);
    return o;
}

// Undefined, so answer() omits "data" and the tests can cover an envelope with no data member at
// all.
const QJsonValue kMissing(QJsonValue::Undefined);
}

Q_DECLARE_METATYPE(QJsonValue)

class TestTypedRequests : public QObject
{
    Q_OBJECT
    TestHome *m_home = nullptr;
    // Recreated for every test function, so routes, held answers and the request log never leak
    // between tests.
    TestServer *m_server = nullptr;

    // The client sends where the action's href points and with the action's method, so this aims
    // the request at the test server under the row's own path.
    BXActionPtr action(const Row &row) const
    {
        auto a = std::make_shared<BXAction>();
        a->setMethod(QString::fromLatin1(row.method));
        a->setRel(QString::fromLatin1(row.rel));
        a->setHref(m_server->url(QStringLiteral("/api.php/") + QString::fromLatin1(row.rel)));
        return a;
    }
    // Runs the request and returns once one of its callbacks ran (or 5 s passed).
    ApiOutcome call(const Row &row, const BXActionPtr &a, const BXParamDic &params = {}, const BXParamDic &files = {})
    {
        // Each callback wrapper below records into this outcome and then asks the loop to quit.
        ApiOutcome out;
        QEventLoop loop;
        // Caps the wait at 5 s; init() sets the client's timeout to 10 s, so a request that never
        // completes returns from here with no callback counted.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // An answer later than the 5 s finds the loop gone.
        auto done = [wait = QPointer<QEventLoop>(&loop)] {
            if (wait)
                QMetaObject::invokeMethod(wait, &QEventLoop::quit, Qt::QueuedConnection);
        };
        const auto success = out.success();
        const auto sysFailure = out.sysFailure();
        const auto httpFailure = out.httpFailure();
        (BXApiHelper::defaultBXApiHelper()->*row.member)(
            a, params, files,
            [=](int s, const QString &i, const BXData &d) { success(s, i, d); done(); },
            [=](int s, const QString &i) { sysFailure(s, i); done(); },
            [=](const QString &t) { httpFailure(t); done(); });
        // A callback may run during the call itself, as with a null action; the loop is then never
        // entered, and the queued quit aimed at it is discarded once the loop is destroyed.
        if (out.calls() == 0)
            loop.exec();
        return out;
    }
    // setJson replaces the route's previous answer, so repeated sends in one test each see only
    // the newest data; the id of 12 is what eachRequest expects to find in the query or form.
    ApiOutcome send(const Row &row, const QJsonValue &data, const BXParamDic &files = {})
    {
        m_server->setJson(QStringLiteral("/api.php/") + QString::fromLatin1(row.rel), answer(data));
        return call(row, action(row), BXParamDic{{"id", 12}}, files);
    }
    // Looks a row up by member name; an unknown name stops the whole run through qFatal instead of
    // testing the wrong row.
    static const Row &row(const char *name)
    {
        for (const Row &r : rows())
            if (qstrcmp(r.name, name) == 0)
                return r;
        qFatal("no row %s", name);
    }

private slots:
    // Runs before each test function and resets the shared configuration, paths and user settings
    // so every test starts from the same state.
    void init()
    {
        m_home = new TestHome;
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        m_server = new TestServer;
        makeOwnService(*m_server);
        QVERIFY(m_server->isListening());
        HttpClient::setTimeoutMs(10000);
        // Clears hooks and sources held in static or shared client state, so none set by a
        // previous test stays active.
        BXApiHelper::setHeaderFactsSource(nullptr);
        BXApiHelper::setRouterHook(nullptr);
        BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
    }
    void cleanup()
    {
        delete m_server;
        delete m_home;
    }

    // The fixed count makes a newly declared request fail here until a row is added, and the list
    // comparison then checks both the names and their order.
    void everyDeclaredRequestIsInTheTable()
    {
        QCOMPARE(declaredNames().size(), 61);
        QStringList tabled;
        for (const Row &r : rows())
            tabled << QString::fromLatin1(r.name);
        QCOMPARE(tabled, declaredNames());
    }

    // One data row per table row, named after its member so a failure names the request; only the
    // index is passed, and the test looks the Row up again.
    void eachRequest_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(rows().size()); ++i)
            QTest::newRow(rows()[size_t(i)].name) << i;
    }
    void eachRequest()
    {
        QFETCH(int, index);
        const Row &r = rows()[size_t(index)];
        const QString path = QStringLiteral("/api.php/") + QString::fromLatin1(r.rel);

        // A fitting answer.
        QJsonValue fitting;
        switch (r.rule) {
        case Rule::Record: fitting = QJsonObject(); break; // an empty object still makes a record
        // The key's object has src and nickname so the record made from it has a non-empty
        // dictionary, as checked further down.
        case Rule::Member: fitting = QJsonObject{{r.key, QJsonObject{{"src", "s"}, {"nickname", "n"}}}}; break;
        case Rule::FirstImage:
            // Two images, so the check can show that only the first one, a.jpg, reaches success.
            fitting = QJsonObject{{"imgs", QJsonArray{QJsonObject{{"src", "a.jpg"}, {"file_id", 1}},
                                                      QJsonObject{{"src", "b.jpg"}, {"file_id", 2}}}}};
            break;
        // An array of mixed values rather than an object, so passing through cannot be mistaken
        // for making a record.
        case Rule::Raw: fitting = QJsonArray{1, "二"}; break;
        // Data is present here, yet success must still receive nothing.
        case Rule::Nothing: fitting = QJsonObject{{"id", 7}}; break;
        }
        const ApiOutcome out = send(r, fitting);
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::Success);
        QCOMPARE(out.status(), 1);
        QCOMPARE(out.info(), QString::fromUtf8("好"));

        // Sent where the action points, the way it says, with its parameters.
        QCOMPARE(m_server->requestCount(), 1);
        const TestRequest sent = m_server->lastRequest();
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.method, QByteArray(r.method));
        // GET rows carry the id in the query and POST rows in the form, following the row's
        // method.
        const QString id = sent.method == "GET" ? sent.queryValue("id") : sent.formValue("id");
        QCOMPARE(id, QStringLiteral("12"));

        const BXData data = out.data();
        switch (r.rule) {
        case Rule::Record:
        case Rule::Member:
            QVERIFY(data.model());
            // The record's class name comes from its meta data, so a record of the wrong class
            // fails even when its fields happen to be filled.
            QCOMPARE(data.model()->meta().className, QString::fromLatin1(r.cls));
            if (r.rule == Rule::Member)
                QVERIFY(!data.model()->toDictionary().isEmpty());
            break;
        case Rule::FirstImage:
            QVERIFY(!data.model());
            QCOMPARE(data.json(), QJsonValue(QJsonObject{{"src", "a.jpg"}, {"file_id", 1}}));
            break;
        case Rule::Raw:
            QVERIFY(!data.model());
            QCOMPARE(data.json(), fitting);
            break;
        case Rule::Nothing:
            QVERIFY(data.isEmpty());
            break;
        }

        // Answers of another shape still reach success, with no record.
        QList<QJsonValue> odd{kMissing, QJsonArray{QJsonObject{{"id", 1}}}, QJsonValue("text"), QJsonValue(3)};
        if (r.rule == Rule::Member)
            odd << QJsonObject{{r.key, "text"}} << QJsonObject{{"id", 1}};
        if (r.rule == Rule::FirstImage)
            odd << QJsonObject{{"imgs", QJsonArray()}} << QJsonObject{{"imgs", "a.jpg"}} << QJsonObject();
        for (const QJsonValue &v : odd) {
            const ApiOutcome o = send(r, v);
            QCOMPARE(o.kind(), ApiOutcome::Success);
            // Raw rows must receive the data unchanged, including the undefined value when data is
            // missing; every other rule must receive empty data.
            if (r.rule == Rule::Raw)
                QCOMPARE(o.data().json(), v);
            else
                QVERIFY2(o.data().isEmpty(), qPrintable(QJsonDocument(QJsonObject{{"data", v}}).toJson()));
        }

        // Without an action nothing is sent and the transport failure says so at once.
        m_server->clearRequests();
        // The failure runs inside the call, so call() returns without entering its event loop.
        const ApiOutcome none = call(r, nullptr);
        QCOMPARE(none.calls(), 1);
        QCOMPARE(none.kind(), ApiOutcome::HttpFailure);
        QCOMPARE(none.info(), QString::fromUtf8("网络异常"));
        QCOMPARE(m_server->requestCount(), 0);
        // Exactly one callback per request, also once later events have run.
        QCoreApplication::processEvents();
        QCOMPARE(out.calls(), 1);
        QCOMPARE(none.calls(), 1);
    }

    void userComesFromItsOwnMember_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("nickname");
        QTest::newRow("login") << "apiAccountLogin" << "from user";
        QTest::newRow("register") << "apiAccountRegister" << "from account";
        QTest::newRow("profile edit") << "apiMyEdit" << "from data";
    }
    void userComesFromItsOwnMember()
    {
        QFETCH(QString, member);
        QFETCH(QString, nickname);
        // The data holds all three candidate sources with distinct nicknames; login must read
        // "user", register must read "account" and profile edit the data object itself, matching
        // their rows.
        const QJsonObject data{{"user", QJsonObject{{"id", 1}, {"nickname", "from user"}}},
                               {"account", QJsonObject{{"id", 2}, {"nickname", "from account"}}},
                               {"id", 3},
                               {"nickname", "from data"}};
        const ApiOutcome out = send(row(member.toLatin1().constData()), data);
        const auto user = out.data().as<BXUser>();
        QVERIFY(user);
        QCOMPARE(user->nickname(), nickname);
    }

    void recordsAreFilledFromTheAnswer()
    {
        const QJsonObject detail{
            {"article", QJsonObject{{"id", 9001}, {"title", QString::fromUtf8("如何读完一本书")}}},
            {"magazine", QJsonObject{{"id", 55}, {"title", QString::fromUtf8("读书笔记")}}},
            {"user", QJsonObject{{"id", 301}, {"nickname", QString::fromUtf8("林间")}}},
            {"actions", QJsonArray{QJsonObject{{"rel", "article.like"}, {"method", "POST"}}}}};
        // The expected origin text is made from the user's nickname and the magazine's title, so
        // both nested records have to be filled for it to match.
        const auto d = send(row("apiArticleDetail"), detail).data().as<BXArticleDetailModel>();
        QVERIFY(d);
        QCOMPARE(d->article()->base_id().intValue(), 9001);
        QCOMPARE(d->actions().size(), 1);
        QCOMPARE(d->originText(), QString::fromUtf8("出自 林间 的《读书笔记》"));

        // A Member row: the record is made from the img_info member, so file_id 44 must come
        // through on the picture.
        const QJsonObject cover{{"img_info", QJsonObject{{"src", "c.jpg"}, {"file_id", 44}}}};
        const auto pic = send(row("apiMagazineCreate_cover"), cover).data().as<BXPicture>();
        QVERIFY(pic);
        QCOMPARE(pic->file_id().intValue(), 44);
    }

    void uploadSendsTheFileAndPassesTheFirstImage()
    {
        // The temporary file is flushed below so its bytes are on disk before the client reads it
        // for the multipart body.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("\x89PNG-bytes");
        file.flush();
        const QJsonObject data{{"imgs", QJsonArray{QJsonObject{{"src", "http://127.0.0.1/1.png"}, {"file_id", 31}}}}};
        // The files dictionary maps a form field name to a file path; the server decodes the
        // multipart body into sent.files.
        const ApiOutcome out = send(row("apiMainuploadimg"), data, BXParamDic{{"headimage", file.fileName()}});
        QCOMPARE(out.kind(), ApiOutcome::Success);
        // Success receives only the first image object, so its file_id is read straight from the
        // JSON.
        QCOMPARE(out.data().json().toObject().value("file_id").toInt(), 31);
        const TestRequest sent = m_server->lastRequest();
        QCOMPARE(sent.files.size(), 1);
        QCOMPARE(sent.files[0].field, QStringLiteral("headimage"));
        QCOMPARE(sent.files[0].data, QByteArray("\x89PNG-bytes"));
    }

    void failuresPassThrough_data()
    {
        QTest::addColumn<QString>("member");
        QTest::newRow("record") << "apiArticleDetail";
        QTest::newRow("member") << "apiAccountLogin";
        QTest::newRow("nothing") << "apiPublicRequest";
    }
    void failuresPassThrough()
    {
        QFETCH(QString, member);
        const Row &r = row(member.toLatin1().constData());
        const QString path = QStringLiteral("/api.php/") + QString::fromLatin1(r.rel);

        // sys_status 0 must give a system failure even though the data holds a usable user member.
        m_server->setJson(path, QJsonObject{{"sys_status", 0}, {"info", QString::fromUtf8("维护中")},
                                            {"data", QJsonObject{{"user", QJsonObject{{"id", 1}}}}}});
        const ApiOutcome sys = call(r, action(r));
        QCOMPARE(sys.calls(), 1);
        QCOMPARE(sys.kind(), ApiOutcome::SysFailure);
        QCOMPARE(sys.status(), 0);
        QCOMPARE(sys.info(), QString::fromUtf8("维护中"));

        // Dropping the connection resets it with no answer, which must reach the transport failure
        // callback with some text.
        m_server->setReply(path, TestReply::drop());
        const ApiOutcome http = call(r, action(r));
        QCOMPARE(http.calls(), 1);
        QCOMPARE(http.kind(), ApiOutcome::HttpFailure);
        QVERIFY(!http.info().isEmpty());
    }
};

// Runs the tests on a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestTypedRequests)
#include "tst_typed_requests.moc"
