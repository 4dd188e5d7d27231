#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/SQLiteStoreFile.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {
// JSON written with single quotes, to keep the tables readable.
QJsonObject json(const QString &text)
{
    return QJsonDocument::fromJson(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8()).object();
}

// Reads the flag the way the share extension does: fresh from disk.
bool groupActiveState()
{
    UserDefaults::resetForTests();
    return UserDefaults::suite(AppConfig::groupIdentifier()).boolForKey(BXCDataHelper::kUserActiveStateKey);
}

bool groupHasActiveState()
{
    UserDefaults::resetForTests();
    return UserDefaults::suite(AppConfig::groupIdentifier()).contains(BXCDataHelper::kUserActiveStateKey);
}

// Closes the store and opens it again from disk.
BXCDataHelper *reopen()
{
    BXCDataHelper::resetForTests();
    return BXCDataHelper::sharedInstance();
}

// A second connection, as another process would see the file.
qint64 rowCount(const QString &table)
{
    BXSQLiteDB db;
    if (!db.open(BXCDataHelper::storePath()))
        return -1;
    const auto rows = db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    return rows && !rows->isEmpty() ? rows->first().value(0).toLongLong() : -1;
}

bool execOnStore(const QString &sql)
{
    BXSQLiteDB db;
    return db.open(BXCDataHelper::storePath()) && db.exec(sql);
}

const char *kFullUser = "{'id':88,'username':'old','mobile':'13000000000','nickname':'旧名','sex':1,"
    "    'img_info':{'src':'http://img.example/old.png','file_id':31},'title':1,'title_text':'达人',"
    "    'status':1,'status_text':'正常','description':'old desc','create_time':'2015-01-01 10:00:00',"
    "    'change_time':'2015-02-01 10:00:00','token':'tok-old'}";
}

class StoreTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DebugLog::setConsoleEnabled(false); }
    void init();
    void cleanup();

    void saveuserdata_fillsAndPersists_data();
    void saveuserdata_fillsAndPersists();
    void saveuserdata_withoutRow_createsRowBeforeSigningIn();
    void staticResets_leaveExactlyOneRowWithDefaults();
    void activeState_followsEverySave();
    void failedSave_isReportedAndStateUntouched();
    void fieldChanges_sharedAcrossHolders_andSurviveReopen();
    void accountTransformation_roundTripsThroughUserRecord();
    void storeFile_isOwnerOnly();
    void debugLog_neverSeesTokenOrMobile();
    void searchHistory_replacesRows();
    void unreadableStore_isSetAsideAndMadeAnew_data();
    void unreadableStore_isSetAsideAndMadeAnew();
    void lockedStore_isWaitedForThenRead();
    void earlierUnknownWrites_areTakenIn_data();
    void earlierUnknownWrites_areTakenIn();
    void setAsideStores_onlyTheNewestAreKept();
    void somethingElseInItsPlace_isSetAsideOrSaid_data();
    void somethingElseInItsPlace_isSetAsideOrSaid();
    void fullOutbox_neverDropsAWriteOnItsWayOrUnknown();
    void fullOutbox_countsEachWritersRowsApart();
    void lockedSave_standsForTheRunAndIsWrittenOnceFree();

private:
    std::unique_ptr<TestHome> m_home;
};

void StoreTest::init()
{
    m_home = std::make_unique<TestHome>();
    AppPaths::resetForTests();
    UserDefaults::resetForTests();
    BXCDataHelper::resetForTests();
}

void StoreTest::cleanup()
{
    DebugLog::setSink({});
    BXCDataHelper::resetForTests();
    UserDefaults::resetForTests();
    AppPaths::resetForTests();
    m_home.reset();
}

void StoreTest::saveuserdata_fillsAndPersists_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("active");
    QTest::addColumn<qint64>("baseId");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QVariant>("sex");
    QTest::addColumn<QString>("headUrl");
    QTest::addColumn<QVariant>("fileId");
    QTest::addColumn<QVariant>("title");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("createTime");
    QTest::addColumn<QString>("token");

    const QString nil;
    QTest::newRow("id as text")
        << "{'id':'12','username':'li','mobile':'13800000000','sex':0,'img_info':{'src':'http://i/a.png','file_id':7},"
    "              'title':0,'status':2,'status_text':'ok','description':'me','create_time':'2015-03-01','token':'t1'}"
        << true << qint64(12) << "li" << "13800000000" << QVariant(0) << "http://i/a.png" << QVariant(7)
        << QVariant(0) << qint64(2) << "ok" << "me" << "2015-03-01" << "t1";
    QTest::newRow("id as number 0 signs out but fills the rest")
        << "{'id':0,'username':'zero','nickname':'n'}" << false << qint64(0) << "zero" << nil << QVariant(0)
        << nil << QVariant() << QVariant() << qint64(0) << nil << nil << nil << nil;
    QTest::newRow("negative id") << "{'id':-4,'username':'neg'}" << false << qint64(0) << "neg" << nil
                                 << QVariant(0) << nil << QVariant() << QVariant() << qint64(0) << nil << nil << nil
                                 << nil;
    QTest::newRow("no id at all") << "{'username':'noid'}" << false << qint64(0) << "noid" << nil << QVariant(0)
                                  << nil << QVariant() << QVariant() << qint64(0) << nil << nil << nil << nil;
    QTest::newRow("numbers under text fields")
        << "{'id':5,'mobile':13800138000,'status_text':3,'description':42,'create_time':1420000000,'username':77}"
        << true << qint64(5) << "77" << "13800138000" << QVariant(0) << nil << QVariant() << QVariant() << qint64(0)
        << "3" << "42" << "1420000000" << nil;
    QTest::newRow("texts under number fields")
        << "{'id':'6','sex':'2','status':'3','title':'1','img_info':{'src':'s','file_id':'19'}}" << true
        << qint64(6) << nil << nil << QVariant(2) << "s" << QVariant(19) << QVariant(1) << qint64(3) << nil << nil
        << nil << nil;
    QTest::newRow("no image clears the head image")
        << "{'id':7,'username':'noimg'}" << true << qint64(7) << "noimg" << nil << QVariant(0) << nil
        << QVariant() << QVariant() << qint64(0) << nil << nil << nil << nil;
    QTest::newRow("image as empty list clears it")
        << "{'id':8,'img_info':[]}" << true << qint64(8) << nil << nil << QVariant(0) << nil << QVariant()
        << QVariant() << qint64(0) << nil << nil << nil << nil;
    QTest::newRow("large id") << "{'id':'4294967299'}" << true << qint64(4294967299LL) << nil << nil
                              << QVariant(0) << nil << QVariant() << QVariant() << qint64(0) << nil << nil << nil
                              << nil;
}

void StoreTest::saveuserdata_fillsAndPersists()
{
    QFETCH(QString, input);
    QFETCH(bool, active);
    QFETCH(qint64, baseId);
    QFETCH(QString, username);
    QFETCH(QString, mobile);
    QFETCH(QVariant, sex);
    QFETCH(QString, headUrl);
    QFETCH(QVariant, fileId);
    QFETCH(QVariant, title);
    QFETCH(qint64, status);
    QFETCH(QString, statusText);
    QFETCH(QString, description);
    QFETCH(QString, createTime);
    QFETCH(QString, token);

    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveAccountStaticInfo());
    // A previous full user, so that every field the new record lacks must be cleared.
    QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));
    store->account()->setLogin_type(1);
    QVERIFY(store->account()->save());

    const QJsonObject dic = json(input);
    QVERIFY(!dic.isEmpty());
    QVERIFY(store->saveuserdata(dic));

    const auto check = [&](const ATAccountPtr &a) {
        QVERIFY(a);
        QCOMPARE(a->active(), active);
        QCOMPARE(a->base_id(), baseId);
        QCOMPARE(a->username(), username);
        QCOMPARE(a->username().isNull(), username.isNull());
        QCOMPARE(a->mobile(), mobile);
        QCOMPARE(a->mobile().isNull(), mobile.isNull());
        QCOMPARE(a->sex().has_value(), sex.isValid());
        if (sex.isValid())
            QCOMPARE(*a->sex(), sex.toLongLong());
        QCOMPARE(a->head_url(), headUrl);
        QCOMPARE(a->head_url().isNull(), headUrl.isNull());
        QCOMPARE(a->file_id().has_value(), fileId.isValid());
        if (fileId.isValid())
            QCOMPARE(*a->file_id(), fileId.toLongLong());
        QCOMPARE(a->title().has_value(), title.isValid());
        if (title.isValid())
            QCOMPARE(*a->title(), title.toLongLong());
        QCOMPARE(a->status(), status);
        QCOMPARE(a->status_text(), statusText);
        QCOMPARE(a->base_description(), description);
        QCOMPARE(a->create_time(), createTime);
        QCOMPARE(a->token(), token);
        QCOMPARE(a->token().isNull(), token.isNull());
        QVERIFY(a->nickname() != QStringLiteral("旧名"));
        QVERIFY(a->change_time().isNull());
        // Left for the caller.
        QCOMPARE(a->login_type(), qint64(1));
    };
    check(store->account());
    QCOMPARE(groupActiveState(), active);

    // The same from disk.
    check(reopen()->account());
    QCOMPARE(rowCount(QStringLiteral("ATAccount")), qint64(1));
}

void StoreTest::saveuserdata_withoutRow_createsRowBeforeSigningIn()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->isOpen());
    QVERIFY(!store->account());
    QVERIFY(!groupHasActiveState());

    QVERIFY(store->saveCopyAccountInfo(json("{'id':21,'username':'first'}")));
    QVERIFY(groupActiveState());
    const ATAccountPtr a = reopen()->account();
    QVERIFY(a);
    QVERIFY(a->active());
    QCOMPARE(a->base_id(), qint64(21));
    QCOMPARE(a->username(), QStringLiteral("first"));
    QCOMPARE(a->login_type(), qint64(0));
    QCOMPARE(rowCount(QStringLiteral("ATAccount")), qint64(1));
}

void StoreTest::staticResets_leaveExactlyOneRowWithDefaults()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));
    const ATAccountPtr signedIn = store->account();
    QVERIFY(store->saveSettingStaticInfo());
    ATSettingPtr oldSetting = store->setting();
    oldSetting->setPushswitch(0);
    oldSetting->setPastboard(QStringLiteral("http://a.example/x"));
    QVERIFY(oldSetting->save());

    for (int i = 0; i < 3; ++i) {
        QVERIFY(store->saveAccountStaticInfo());
        QVERIFY(store->saveSettingStaticInfo());
    }
    QCOMPARE(rowCount(QStringLiteral("ATAccount")), qint64(1));
    QCOMPARE(rowCount(QStringLiteral("ATSetting")), qint64(1));

    // A row handed out before the reset is gone: saving it writes nothing.
    QVERIFY(signedIn->isDeleted());
    signedIn->setLogin_type(2);
    QVERIFY(!signedIn->save());
    QVERIFY(!oldSetting->save());
    QCOMPARE(rowCount(QStringLiteral("ATAccount")), qint64(1));

    store = reopen();
    const ATAccountPtr a = store->account();
    QVERIFY(a);
    QVERIFY(!a->active());
    QCOMPARE(a->base_id(), qint64(0));
    QCOMPARE(a->status(), qint64(0));
    QCOMPARE(a->login_type(), qint64(0));
    QVERIFY(!a->sex().has_value());
    QVERIFY(!a->file_id().has_value());
    QVERIFY(!a->title().has_value());
    QVERIFY(a->username().isNull());
    QVERIFY(a->mobile().isNull());
    QVERIFY(a->head_url().isNull());
    QVERIFY(a->token().isNull());
    QVERIFY(a->create_time().isNull());
    QVERIFY(!groupActiveState());

    const ATSettingPtr s = store->setting();
    QVERIFY(s);
    QCOMPARE(s->pushswitch(), qint64(1));
    QCOMPARE(s->app_version(), QStringLiteral("5"));
    QVERIFY(s->token().isNull());
    QVERIFY(s->pushtoken().isNull());
    QVERIFY(s->pastboard().isNull());
    QCOMPARE(s->backgroundtime(), qint64(0));
    QCOMPARE(s->current_time(), qint64(0));
    QVERIFY(s->wifidownload());
    QVERIFY(s->videowifiplay());

    // The settings from a dictionary replace the row as well.
    QVERIFY(store->saveCopySettingInfo({{QStringLiteral("pushswitch"), 0},
                                        {QStringLiteral("pushtoken"), QByteArray("\x01\x00\xff", 3)}}));
    QCOMPARE(rowCount(QStringLiteral("ATSetting")), qint64(1));
    const ATSettingPtr copied = reopen()->setting();
    QCOMPARE(copied->pushswitch(), qint64(0));
    QCOMPARE(copied->pushtoken(), QByteArray("\x01\x00\xff", 3));
    QCOMPARE(copied->app_version(), QStringLiteral("5"));
    QVERIFY(copied->wifidownload());
}

void StoreTest::activeState_followsEverySave()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveAccountStaticInfo());
    QVERIFY(!groupActiveState());

    struct Step {
        const char *user; // null: reset
        bool expected;
    };
    const Step steps[] = {
        {"{'id':'12'}", true},  // login
        {"{'id':12,'nickname':'new'}", true}, // profile edit
        {nullptr, false},           // log-out
        {"{'id':3}", true},
        {"{'id':0}", false},     // a record without a usable id
        {"{'id':1}", true},      // the smallest id that signs in
    };
    for (const Step &step : steps) {
        if (step.user)
            QVERIFY(store->saveCopyAccountInfo(json(QString::fromUtf8(step.user))));
        else
            QVERIFY(store->saveAccountStaticInfo());
        QCOMPARE(groupActiveState(), step.expected);
        QCOMPARE(store->account()->active(), step.expected);
    }
}

void StoreTest::failedSave_isReportedAndStateUntouched()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveAccountStaticInfo());
    QVERIFY(store->saveSettingStaticInfo());
    QVERIFY(!groupActiveState());

    // The disk refuses every change to the account and settings tables from now on.
    QVERIFY(execOnStore(QStringLiteral(
        "CREATE TRIGGER no_update BEFORE UPDATE ON ATAccount BEGIN SELECT RAISE(ABORT,'refused'); END")));
    QVERIFY(execOnStore(QStringLiteral(
        "CREATE TRIGGER no_delete BEFORE DELETE ON ATAccount BEGIN SELECT RAISE(ABORT,'refused'); END")));
    QVERIFY(execOnStore(QStringLiteral(
        "CREATE TRIGGER no_setting BEFORE UPDATE ON ATSetting BEGIN SELECT RAISE(ABORT,'refused'); END")));

    // Sign-in that cannot be stored: reported, and nobody is told of a signed-in user.
    QVERIFY(!store->saveCopyAccountInfo(json("{'id':9,'username':'lost'}")));
    QVERIFY(!store->lastError().isEmpty());
    QVERIFY(!groupActiveState());
    QVERIFY(!store->account()->active());
    QVERIFY(store->account()->username().isNull());

    // A field change that cannot be stored stays pending and says so.
    const ATSettingPtr s = store->setting();
    s->setPushswitch(0);
    QVERIFY(!s->save());
    QVERIFY(s->hasChanges());
    QVERIFY(!store->save());

    // A reset that cannot be stored is reported; the flag still says signed out.
    QVERIFY(!store->saveAccountStaticInfo());
    QVERIFY(!groupActiveState());

    QVERIFY(execOnStore(QStringLiteral("DROP TRIGGER no_update")));
    QVERIFY(execOnStore(QStringLiteral("DROP TRIGGER no_setting")));
    QVERIFY(store->saveCopyAccountInfo(json("{'id':9,'username':'kept'}")));
    QVERIFY(groupActiveState());
    QVERIFY(s->save());
    QCOMPARE(reopen()->setting()->pushswitch(), qint64(0));
    QCOMPARE(BXCDataHelper::sharedInstance()->account()->username(), QStringLiteral("kept"));
}

void StoreTest::fieldChanges_sharedAcrossHolders_andSurviveReopen()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveAccountStaticInfo());
    QVERIFY(store->saveSettingStaticInfo());
    const ATAccountPtr held = store->account();

    QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));
    // The row is filled in place: an earlier holder sees the stored user.
    QCOMPARE(held, store->account());
    QCOMPARE(held->base_id(), qint64(88));

    // A caller changes single fields and saves; only those fields are written.
    held->setLogin_type(2);
    held->setHead_url(QStringLiteral("http://img.example/new.png"));
    held->setFile_id(99);
    QVERIFY(held->save());
    const ATSettingPtr s = store->setting();
    s->setToken(QStringLiteral("tok'; DROP TABLE ATSetting; --"));
    s->setPushtoken(QByteArray("\x00\x01\x02push", 7));
    s->setPushswitch(0);
    s->setPastboard(QStringLiteral("http://x.example/a?b=\"c\"&d='e'"));
    QVERIFY(store->save());

    store = reopen();
    const ATAccountPtr a = store->account();
    QCOMPARE(a->login_type(), qint64(2));
    QCOMPARE(a->head_url(), QStringLiteral("http://img.example/new.png"));
    QCOMPARE(*a->file_id(), qint64(99));
    QCOMPARE(a->nickname(), QStringLiteral("旧名"));
    QCOMPARE(a->token(), QStringLiteral("tok-old"));
    const ATSettingPtr t = store->setting();
    QCOMPARE(t->token(), QStringLiteral("tok'; DROP TABLE ATSetting; --"));
    QCOMPARE(t->pushtoken(), QByteArray("\x00\x01\x02push", 7));
    QCOMPARE(t->pushswitch(), qint64(0));
    QCOMPARE(t->pastboard(), QStringLiteral("http://x.example/a?b=\"c\"&d='e'"));
    QCOMPARE(rowCount(QStringLiteral("ATSetting")), qint64(1));
}

void StoreTest::accountTransformation_roundTripsThroughUserRecord()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveAccountStaticInfo());
    QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));

    const BXUserDataPtr data = store->AccountTransformationBxuser(store->account());
    QVERIFY(data);
    QCOMPARE(data->token(), QStringLiteral("tok-old"));
    const BXUserPtr user = data->user();
    QVERIFY(user);
    QCOMPARE(user->base_id().longLongValue(), qint64(88));
    QCOMPARE(user->username(), QStringLiteral("old"));
    QCOMPARE(user->mobile(), QStringLiteral("13000000000"));
    QCOMPARE(user->nickname(), QStringLiteral("旧名"));
    QCOMPARE(user->sex().intValue(), 1);
    QCOMPARE(user->title().intValue(), 1);
    QCOMPARE(user->title_text(), QStringLiteral("达人"));
    QCOMPARE(user->status().intValue(), 1);
    QCOMPARE(user->status_text(), QStringLiteral("正常"));
    QCOMPARE(user->base_description(), QStringLiteral("old desc"));
    QCOMPARE(user->create_time(), QStringLiteral("2015-01-01 10:00:00"));
    QCOMPARE(user->change_time(), QStringLiteral("2015-02-01 10:00:00"));
    QVERIFY(user->img_info());
    QCOMPARE(user->img_info()->src(), QStringLiteral("http://img.example/old.png"));
    QCOMPARE(user->img_info()->file_id().longLongValue(), qint64(31));

    // The profile screen stores the record it edited: the row comes back the same.
    QJsonObject dic = user->toDictionary();
    dic.insert(QStringLiteral("token"), data->token());
    QVERIFY(store->saveCopyAccountInfo(dic));
    const BXUserDataPtr again = store->AccountTransformationBxuser(store->account());
    QCOMPARE(again->toDictionary(), data->toDictionary());

    // A signed-out row and a missing row give a user without values, never a crash.
    QVERIFY(store->saveAccountStaticInfo());
    const BXUserDataPtr empty = store->AccountTransformationBxuser(store->account());
    QVERIFY(empty->user());
    QVERIFY(empty->token().isNull());
    QVERIFY(empty->user()->username().isNull());
    QVERIFY(empty->user()->img_info());
    QVERIFY(store->AccountTransformationBxuser(nullptr)->user());
}

void StoreTest::storeFile_isOwnerOnly()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(BXCDataHelper::storePath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(::stat(QFile::encodeName(AppPaths::documents()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // A store file left readable by others is made private again when opened.
    BXCDataHelper::resetForTests();
    QVERIFY(QFile::setPermissions(BXCDataHelper::storePath(), QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(BXCDataHelper::sharedInstance()->account());
    QCOMPARE(::stat(QFile::encodeName(BXCDataHelper::storePath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void StoreTest::debugLog_neverSeesTokenOrMobile()
{
    LogWatch log;
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveCopyAccountInfo(
        json("{'id':3,'username':'visible','mobile':13912345678,'token':'secret-token-xyz'}")));
    QVERIFY(store->saveuserdata(json("{'id':3,'mobile':'13987654321','token':'other-secret'}")));
    log.stop();

    const QString all = log.lines.join(QLatin1Char('\n'));
    QVERIFY(all.contains(QStringLiteral("visible"))); // the record is logged...
    for (const char *secret : {"13912345678", "secret-token-xyz", "13987654321", "other-secret"})
        QVERIFY2(!all.contains(QLatin1String(secret)), secret); // ...without its secrets
}

void StoreTest::searchHistory_replacesRows()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(!store->serchhistory());
    QVERIFY(store->saveCopySerchHistoryInfo({QStringLiteral("a"), QStringLiteral("b'c"), QStringLiteral("荟页")}));
    QVERIFY(store->saveCopySerchHistoryInfo({QStringLiteral("x"), QStringLiteral("y")}));
    const QList<ATSerchHistoryPtr> rows = reopen()->storieshistoryFromCoreData();
    QStringList names;
    for (const ATSerchHistoryPtr &r : rows)
        names << r->serchname();
    QCOMPARE(names, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(BXCDataHelper::sharedInstance()->serchhistory()->serchname(), QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(StoreTest)
#include "tst_store.moc"

// A store that cannot be read as a database (random bytes, cut to half) is set aside beside it, with
// its time in the name and its bytes as they were, the log says so, and a new one is made: the next
// sign-in holds, also once the store is opened again.
void StoreTest::unreadableStore_isSetAsideAndMadeAnew_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("cut to half") << "half";
}

void StoreTest::unreadableStore_isSetAsideAndMadeAnew()
{
    QFETCH(QString, damage);
    QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(json(kFullUser)));
    QVERIFY(BXCDataHelper::sharedInstance()->saveCopySerchHistoryInfo(QStringList(200, QStringLiteral("一次搜索"))));
    BXCDataHelper::resetForTests();
    QFile file(BXCDataHelper::storePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 8192);
    if (damage == "random") {
        for (char &b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        file.seek(0);
        file.write(bytes);
    } else {
        bytes.truncate(bytes.size() / 2);
        file.resize(bytes.size());
    }
    file.close();

    LogWatch log;
    BXCDataHelper *store = reopen();
    QVERIFY(store->isOpen());
    QVERIFY(!store->account() || !store->account()->active());
    const QStringList aside = QDir(AppPaths::documents()).entryList({QStringLiteral("ATDataModel.sqlite.unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^ATDataModel\\.sqlite\\.unreadable-\\d{8}-\\d{6}$")).match(aside.first()).hasMatch());
    QFile kept(AppPaths::documents() + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QVERIFY2(log.lines.filter(QStringLiteral("set aside as ") + aside.first()).size() == 1, qPrintable(log.lines.join('\n')));

    QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));
    QVERIFY(groupActiveState());
    store = reopen();
    QVERIFY(store->account() && store->account()->active());
    QCOMPARE(store->account()->base_id(), 88);
    QCOMPARE(QDir(AppPaths::documents()).entryList({QStringLiteral("ATDataModel.sqlite.unreadable-*")}).size(), 1);
}

// A store another program holds locked is waited for off the main thread: the run goes on at once
// without it, what it saves meanwhile stands for the run, and once the lock is gone the store is
// read, written and announced.
void StoreTest::lockedStore_isWaitedForThenRead()
{
    QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(json(kFullUser)));
    BXCDataHelper::resetForTests();
    auto other = std::make_unique<BXSQLiteDB>();
    QVERIFY(other->open(BXCDataHelper::storePath()));
    QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));

    LogWatch log;
    QElapsedTimer waited;
    waited.start();
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    // The other program holds it for as long as this test likes: a main thread that waited for it
    // would be held for the whole of its wait.
    QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(store->storeState(), BXCDataHelper::StoreState::Waiting);
    QVERIFY(!store->isOpen());
    QVERIFY(!store->account());
    QVERIFY2(!log.lines.filter(QStringLiteral("locked by another program")).isEmpty(), qPrintable(log.lines.join('\n')));
    // Signed in meanwhile: for this run, and once the store is free.
    QVERIFY(store->saveCopyAccountInfo(json("{'id':99,'nickname':'锁住时登录'}")));
    QVERIFY(store->account()->active());
    QCOMPARE(store->account()->base_id(), 99);
    store->account()->setLogin_type(1);
    QVERIFY(store->account()->save());

    QObject watcher;
    bool ready = false;
    NotificationCenter::defaultCenter().addObserver(&watcher, BXCDataHelper::kStoreReadyNotice,
                                                    [&ready](const QVariant &, const QVariantMap &) { ready = true; });
    QVERIFY(other->exec(QStringLiteral("COMMIT")));
    other.reset();
    QTRY_VERIFY(ready);
    QVERIFY(store->isOpen());
    QVERIFY(!log.lines.filter(QStringLiteral("free again")).isEmpty());
    QCOMPARE(rowCount(QStringLiteral("ATAccount")), 1);
    store = reopen();
    QVERIFY(store->account()->active());
    QCOMPARE(store->account()->base_id(), 99);
    QCOMPARE(store->account()->nickname(), QStringLiteral("锁住时登录"));
    QCOMPARE(store->account()->login_type(), 1);
}

// What an earlier version kept of writes whose answer never came (a table of its own) is taken into
// the writes the store keeps, and its table goes: once, however many there were, and beside the bound,
// so a new write is still kept.
void StoreTest::earlierUnknownWrites_areTakenIn_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one") << 1;
    QTest::newRow("10,000") << 10000;
}

void StoreTest::earlierUnknownWrites_areTakenIn()
{
    QFETCH(int, rows);
    BXCDataHelper::resetForTests();
    {
        BXSQLiteDB db;
        QVERIFY(db.open(BXCDataHelper::storePath(), true));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE \"ATUnknownWrite\" (\"body\" BLOB)")));
        QVERIFY(db.transaction([&] {
            for (int n = 0; n < rows; ++n) {
                const QByteArray old = QJsonDocument(json(QStringLiteral("{'kind':2,'id':%1,'field':'is_subscribed','rel':'magazine.subscribe',"
                                                                         "'params':[['id',%1]],'href':'','idKey':'','excluded':[],'sameSince':0}")
                                                              .arg(7 + n)))
                                           .toJson(QJsonDocument::Compact);
                if (!db.exec(QStringLiteral("INSERT INTO \"ATUnknownWrite\" (\"body\") VALUES (?)"), {old}))
                    return false;
            }
            return true;
        }));
    }
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    const QList<QByteArray> kept = store->unknownWritesKept();
    QCOMPARE(kept.size(), rows);
    const QJsonObject row = QJsonDocument::fromJson(kept.first()).object();
    QCOMPARE(row.value("rel").toString(), QStringLiteral("magazine.subscribe"));
    QCOMPARE(row.value("state").toString(), QStringLiteral("unknown"));
    // Built a step at a time: a braced list holding one array is taken by some compilers for a copy of it.
    QJsonArray params;
    params.append(QJsonArray{"id", 7});
    QCOMPARE(row.value("params").toArray(), params);
    QCOMPARE(rowCount(QStringLiteral("ATUnknownWrite")), -1);

    // A new write finds its room.
    OutboxStore *outbox = store->outbox();
    QVERIFY(outbox);
    OutboxWrite write{0, QStringLiteral("Quiv"), 1, OutboxWrite::State::Sent, QStringLiteral("magazine.subscribe"), {{QStringLiteral("id"), 1}}};
    OutboxStore::Refusal why = OutboxStore::Refusal::Full;
    QVERIFY(outbox->keep(write, &why) > 0);
    QCOMPARE(why, OutboxStore::Refusal::None);

    // The next start takes nothing in again.
    store = reopen();
    QCOMPARE(rowCount(QStringLiteral("ATOutbox")), rows + 1);
}

// A store damaged at every start leaves only the newest few set aside beside it.
void StoreTest::setAsideStores_onlyTheNewestAreKept()
{
    QDir docs(AppPaths::documents());
    for (int start = 0; start < SQLiteStoreFile::kKeptAside + 3; ++start) {
        BXCDataHelper::resetForTests();
        QFile file(BXCDataHelper::storePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, char('a' + start)));
        file.close();
        QVERIFY(BXCDataHelper::sharedInstance()->isOpen());
    }
    const QStringList stores = docs.entryList({QStringLiteral("ATDataModel.sqlite.unreadable-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(stores.size(), SQLiteStoreFile::kKeptAside);
    // The newest are the ones kept: the last damaged file is among them.
    bool lastKept = false;
    for (const QString &name : stores) {
        QFile kept(docs.filePath(name));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        lastKept = lastKept || kept.readAll() == QByteArray(4096, char('a' + SQLiteStoreFile::kKeptAside + 2));
    }
    QVERIFY(lastKept);
}

// A folder in the store's place is set aside as an unreadable file is, and the next sign-in is kept;
// where nothing can be made there (the Documents folder is a file), the store says it cannot be used
// and nothing is kept, and the account is nobody's rather than a guest's written down.
void StoreTest::somethingElseInItsPlace_isSetAsideOrSaid_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("a folder with a file in it") << "folder";
    QTest::newRow("the Documents folder is a file") << "documents";
}

void StoreTest::somethingElseInItsPlace_isSetAsideOrSaid()
{
    QFETCH(QString, place);
    BXCDataHelper::resetForTests();
    const QString docs = AppPaths::documents();
    if (place == "folder") {
        QVERIFY(QDir().mkpath(BXCDataHelper::storePath()));
        QFile inside(BXCDataHelper::storePath() + QStringLiteral("/x"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir(docs).removeRecursively());
        QFile file(docs);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    LogWatch log;
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    if (place == "folder") {
        QCOMPARE(store->storeState(), BXCDataHelper::StoreState::Ready);
        QVERIFY(store->storeStateText().isEmpty());
        QVERIFY(QFileInfo(BXCDataHelper::storePath()).isFile());
        const QStringList aside = QDir(docs).entryList({QStringLiteral("ATDataModel.sqlite.unreadable-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        QVERIFY(QFileInfo::exists(docs + QLatin1Char('/') + aside.first() + QStringLiteral("/x")));
        QVERIFY(store->saveCopyAccountInfo(json(kFullUser)));
        QVERIFY(reopen()->account()->active());
    } else {
        QCOMPARE(store->storeState(), BXCDataHelper::StoreState::Unusable);
        QCOMPARE(store->storeStateText(), QStringLiteral("本机无法保存账户，暂不能登录"));
        QVERIFY(!store->keeper());
        QVERIFY(!store->saveCopyAccountInfo(json(kFullUser)));
        QVERIFY(!store->account() || !store->account()->active());
        QVERIFY(!groupActiveState());
        QVERIFY2(!log.lines.filter(QStringLiteral("cannot be opened")).isEmpty(), qPrintable(log.lines.join('\n')));
    }
}

// The outbox's bound makes room only of rows that are neither on their way nor unknown: with only
// those left, a new write is refused (and must not be sent), and none of them is dropped.
void StoreTest::fullOutbox_neverDropsAWriteOnItsWayOrUnknown()
{
    OutboxStore *outbox = BXCDataHelper::sharedInstance()->outbox();
    QVERIFY(outbox);
    auto write = [](OutboxWrite::State state, int n) {
        return OutboxWrite{0, QStringLiteral("Quiv"), 1, state, QStringLiteral("magazine.subscribe"), {{QStringLiteral("id"), n}}};
    };
    BXSQLiteDB db;
    QVERIFY(db.open(BXCDataHelper::storePath()));
    QVERIFY(db.transaction([&] {
        for (int n = 0; n < OutboxStore::kMaxRows; ++n)
            if (!db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                        " VALUES ('Quiv', 1, ?, 'magazine.subscribe', ?, 0)"),
                         {n % 2 ? QStringLiteral("sent") : QStringLiteral("unknown"),
                          QByteArray("{\"params\":[[\"id\",") + QByteArray::number(n) + "]],\"href\":\"\",\"notes\":{}}"}))
                return false;
        return true;
    }));
    OutboxWrite next = write(OutboxWrite::State::Sent, 9999);
    OutboxStore::Refusal why = OutboxStore::Refusal::None;
    QCOMPARE(outbox->keep(next, &why), 0);
    QCOMPARE(why, OutboxStore::Refusal::Full);
    QCOMPARE(rowCount(QStringLiteral("ATOutbox")), OutboxStore::kMaxRows);
    QCOMPARE(outbox->writes().first().param(QStringLiteral("id")).toInt(), 0);
    // A row no writer waits for (a state of its own) makes room; the writes stay.
    QVERIFY(db.exec(QStringLiteral("UPDATE \"ATOutbox\" SET \"state\" = 'lost' WHERE \"id\" = (SELECT max(\"id\") FROM \"ATOutbox\")")));
    QVERIFY(outbox->keep(next, &why) > 0);
    QCOMPARE(why, OutboxStore::Refusal::None);
    QCOMPARE(rowCount(QStringLiteral("ATOutbox")), OutboxStore::kMaxRows);
    QCOMPARE(outbox->writes().first().param(QStringLiteral("id")).toInt(), 0);
    // A row too large is refused before anything is written.
    OutboxWrite large = write(OutboxWrite::State::Sent, 1);
    large.params.append({QStringLiteral("description"), QString(OutboxStore::kMaxRowBytes, QLatin1Char('x'))});
    QCOMPARE(outbox->keep(large, &why), 0);
    QCOMPARE(why, OutboxStore::Refusal::TooLarge);
}

// The bound counts the rows of a write's own writer: another account's (named by an earlier version
// in the notes only) take no room of this one's; its own fill it for every write but a sign-in, a
// sign-out or a registration, and one the user chose to send past it. Nothing is dropped.
void StoreTest::fullOutbox_countsEachWritersRowsApart()
{
    const QString other = OutboxStore::accountWriter(7), mine = OutboxStore::accountWriter(8);
    // Rows as an earlier version kept them: no writer column, the account in the notes.
    QVERIFY(BXCDataHelper::sharedInstance()->outbox());
    BXCDataHelper::resetForTests();
    QVERIFY(QFile::remove(BXCDataHelper::storePath()));
    {
        BXSQLiteDB db;
        QVERIFY(db.open(BXCDataHelper::storePath()));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE \"ATOutbox\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"program\" TEXT,"
                                       " \"pid\" INTEGER, \"state\" TEXT, \"rel\" TEXT, \"body\" BLOB, \"time\" INTEGER)")));
        QVERIFY(db.transaction([&] {
            for (int n = 0; n < OutboxStore::kMaxRows; ++n)
                if (!db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                            " VALUES ('Quiv', 1, 'unknown', 'magazine.subscribe', ?, 0)"),
                             {QByteArray("{\"params\":[[\"id\",") + QByteArray::number(n) + "]],\"href\":\"\",\"notes\":{\"account\":7}}"}))
                    return false;
            return true;
        }));
    }
    BXCDataHelper *store = reopen();
    OutboxStore *outbox = store->outbox();
    QVERIFY(outbox);
    // How many rows a writer keeps, as another program reads the file.
    const auto rowsOf = [](const QString &writer) {
        BXSQLiteDB db;
        const auto rows = db.open(BXCDataHelper::storePath())
                              ? db.query(QStringLiteral("SELECT count(*) FROM \"ATOutbox\" WHERE \"writer\" IS ?"), {writer})
                              : std::nullopt;
        return rows ? int(rows->value(0).value(0).toLongLong()) : -1;
    };
    QCOMPARE(rowsOf(other), OutboxStore::kMaxRows);
    auto write = [](const QString &writer, const QString &rel = QStringLiteral("article.like")) {
        OutboxWrite w{0, QStringLiteral("Quiv"), 1, OutboxWrite::State::Sent, rel, {{QStringLiteral("id"), 1}}};
        w.writer = writer;
        return w;
    };
    OutboxStore::Refusal why = OutboxStore::Refusal::None;
    for (int n = 0; n < OutboxStore::kMaxRows; ++n) {
        OutboxWrite w = write(mine);
        QVERIFY2(outbox->keep(w, &why) > 0, qPrintable(QString::number(n)));
    }
    OutboxWrite next = write(mine);
    QCOMPARE(outbox->keep(next, &why), 0);
    QCOMPARE(why, OutboxStore::Refusal::Full);
    next = write(other);
    QCOMPARE(outbox->keep(next, &why), 0);
    QCOMPARE(why, OutboxStore::Refusal::Full);
    next.pastTheBound = true;
    QVERIFY(outbox->keep(next, &why) > 0);
    QCOMPARE(outbox->writes().last().writer, other);

    // Signed in as the account whose rows fill the bound: the way out is kept, a profile save is not.
    QVERIFY(store->saveCopyAccountInfo(json("{'id':8,'nickname':'满了'}")));
    QCOMPARE(BXCDataHelper::writer(), mine);
    for (const char *rel : {"account.logout", "account.login", "account.login_by_open", "account.register", "my.edit"}) {
        OutboxWrite w = BXCDataHelper::accountWriteRow(QString::fromLatin1(rel));
        const qint64 id = outbox->keep(w, &why);
        QCOMPARE(id > 0, QByteArray(rel) != "my.edit");
        outbox->remove(id);
    }
    QCOMPARE(rowsOf(other), OutboxStore::kMaxRows + 1);
    QCOMPARE(rowsOf(mine), OutboxStore::kMaxRows);
}

// Another program holds the store a moment as the account is saved: the save stands for the run
// (the main thread waits only a moment) and is written once the lock is gone.
void StoreTest::lockedSave_standsForTheRunAndIsWrittenOnceFree()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    QVERIFY(store->saveAccountStaticInfo());
    auto other = std::make_unique<BXSQLiteDB>();
    QVERIFY(other->open(BXCDataHelper::storePath()));
    QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(store->saveCopyAccountInfo(json("{'id':77,'nickname':'锁住时保存'}")));
    QVERIFY(store->account()->active());
    QVERIFY(groupActiveState());
    store->account()->setLogin_type(1);
    QVERIFY(store->account()->save());
    QVERIFY(other->exec(QStringLiteral("COMMIT")));
    other.reset();
    // Written by the store's own retry, as another process sees the file.
    const auto stored = [] {
        BXSQLiteDB db;
        const auto rows = db.open(BXCDataHelper::storePath())
                              ? db.query(QStringLiteral("SELECT \"base_id\", \"login_type\" FROM \"ATAccount\""))
                              : std::nullopt;
        return rows && rows->size() == 1 ? rows->first() : QVariantList();
    };
    QTRY_COMPARE(stored(), (QVariantList{qint64(77), qint64(1)}));
    QCOMPARE(reopen()->account()->nickname(), QStringLiteral("锁住时保存"));
}
