/*
 * Checks the record layer by turning JSON into records with fromJson and reading them back through
 * accessors, toDictionary, keyValuesjson and the keyed archive. Probe holds one field of each
 * declared kind, so each data row tests one conversion rule. Renamed builds its own meta with
 * extra key pairs to show how they combine with the base's pairs. Before each test, init makes a
 * fresh TestHome and resets AppPaths and UserDefaults, so archive files are written inside that
 * test's own home.
 */
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// A record with a field of every kind, including the four renamed base fields.
class Probe : public BXModel
{
    BX_MODEL(Probe)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(base_description, setBase_description)
    BX_NUMBER(base_new_message_count, setBase_new_message_count)
    BX_TEXT(base_template, setBase_template)
    BX_TEXT(title, setTitle)
    BX_NUMBER(count, setCount)
    BX_ANY(payload, setPayload)
    BX_FLAG(flag, setFlag)
    BX_DICT(ios, setIos)
    BX_RECORD(BXAction, action, setAction)
    BX_RECORD(BXPicture, picture, setPicture)
    BX_LIST(BXAction, actions, setActions)
};
// As the first data row shows, the four base_ fields are read from and written to "id",
// "description", "new_message_count" and "template". Their own field names are not used as keys.
BX_DEFINE_MODEL(Probe, BXModel, BXF_NUMBER(base_id), BXF_TEXT(base_description), BXF_NUMBER(base_new_message_count),
                BXF_TEXT(base_template), BXF_TEXT(title), BXF_NUMBER(count), BXF_ANY(payload), BXF_FLAG(flag),
                BXF_DICT(ios), BXF_RECORD(action, BXAction), BXF_RECORD(picture, BXPicture),
                BXF_LIST(actions, BXAction))

// A subclass that adds pairs of its own to the key map; on a clash the base's pair wins.
class Renamed : public BXModel
{
    BX_MODEL(Renamed)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(title, setTitle)
};
// The meta is written by hand so it can pass a fifth argument: pairs that map field names to JSON
// keys. Its base_id→uid pair clashes with the base's base_id→id, and subclassKeyPairsYieldToBase
// expects "id" to win, while title→name applies.
const BXMeta &Renamed::staticMeta()
{
    // A function-local static, built on the first call and returned to every later one; the lambda
    // makes an empty Renamed held by a shared pointer.
    static const BXMeta m(QStringLiteral("Renamed"), &BXModel::staticMeta(),
                          [] { return BXModelPtr(std::make_shared<Renamed>()); },
                          {BXF_NUMBER(base_id), BXF_TEXT(title)},
                          {{QStringLiteral("base_id"), QStringLiteral("uid")}, {QStringLiteral("title"), QStringLiteral("name")}});
    return m;
}

namespace {
// A malformed literal or a top-level array gives an empty object, so a mistyped test row fails as
// a comparison mismatch.
QJsonObject obj(const char *json) { return QJsonDocument::fromJson(json).object(); }
}

class TestRecordsBase : public QObject
{
    Q_OBJECT
    TestHome *m_home = nullptr;

private slots:
    // Runs before each test function and each data row; the resets come after the new home is
    // made.
    void init()
    {
        m_home = new TestHome;
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
    }
    // Pairs with init, so each test gets and drops its own TestHome.
    void cleanup() { delete m_home; }

    // Every expected dictionary holds "flag":false because flags are written whether set or not.
    // Absent or null fields of every other kind are left out.
    void fillAndDictionaryForm_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QJsonObject>("dictionary");

        QTest::newRow("renamed base keys") << obj(R"({"id":5,"description":"d","new_message_count":2,"template":"t"})")
                                           << obj(R"({"id":5,"description":"d","new_message_count":2,"template":"t","flag":false})");
        // Keys that spell a renamed field's own name are ignored, as is the unknown key, so only
        // the flag remains.
        QTest::newRow("field names as keys fill nothing")
            << obj(R"({"base_id":5,"base_description":"d","base_template":"t","unknown":1})") << obj(R"({"flag":false})");
        QTest::newRow("nulls leave fields empty like missing keys")
            << obj(R"({"id":null,"title":null,"payload":null,"flag":null,"ios":null,"action":null,"actions":null})")
            << obj(R"({"flag":false})");
        // "action" needs an object but gets an array, and "picture" gets a string, so both nested
        // records stay empty and are left out.
        QTest::newRow("nested record from a non-object is empty")
            << obj(R"({"action":[{"rel":"a"}],"picture":"p.png"})") << obj(R"({"flag":false})");
        // Only the two objects become BXAction entries, in the order sent; the string, number,
        // null and nested array are dropped.
        QTest::newRow("list keeps only objects, in order")
            << obj(R"({"actions":[{"rel":"a"},"s",1,null,[{"rel":"x"}],{"rel":"b","href":"h"}]})")
            << obj(R"({"actions":[{"rel":"a"},{"rel":"b","href":"h"}],"flag":false})");
        QTest::newRow("list from a non-array is empty") << obj(R"({"actions":{"rel":"a"}})") << obj(R"({"flag":false})");
        QTest::newRow("empty list stays a list") << obj(R"({"actions":[]})") << obj(R"({"actions":[],"flag":false})");
        // Text and number fields keep the JSON type they were sent with: a number in title and a
        // string in count come back unchanged.
        QTest::newRow("kinds kept as sent")
            << obj(R"({"title":12,"count":"7","payload":[1,"x",{"y":null}],"ios":{"wechat":1}})")
            << obj(R"({"title":12,"count":"7","payload":[1,"x",{"y":null}],"ios":{"wechat":1},"flag":false})");
        QTest::newRow("flag set") << obj(R"({"flag":true})") << obj(R"({"flag":true})");
        // The nested picture is filled through BXPicture's own field list. "junk" inside its
        // action and "id", which BXPicture does not take, are dropped; src, file_id and the
        // action's rel remain.
        QTest::newRow("nested records use their own fields")
            << obj(R"({"picture":{"action":{"rel":"x","junk":1},"src":"s","file_id":3,"id":9}})")
            << obj(R"({"picture":{"action":{"rel":"x"},"src":"s","file_id":3},"flag":false})");
    }
    // Both output forms must match: toDictionary directly, and the JSON text from keyValuesjson
    // parsed back into an object.
    void fillAndDictionaryForm()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QJsonObject, dictionary);
        const auto p = Probe::fromJson(input);
        QVERIFY(p);
        QCOMPARE(p->toDictionary(), dictionary);
        QCOMPARE(QJsonDocument::fromJson(p->keyValuesjson().toUtf8()).object(), dictionary);
    }

    void onlyObjectsMakeRecords_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("array") << QJsonValue(QJsonArray{QJsonObject{{"rel", "a"}}});
        QTest::newRow("string") << QJsonValue("{}");
        QTest::newRow("number") << QJsonValue(1);
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("nothing") << QJsonValue(QJsonValue::Undefined);
    }
    // Both a record class's own fromJson and BXModel::fill with an explicit meta return an empty
    // pointer for anything but an object.
    void onlyObjectsMakeRecords()
    {
        QFETCH(QJsonValue, value);
        QVERIFY(!BXAction::fromJson(value));
        QVERIFY(!BXModel::fill(BXLunch::staticMeta(), value));
    }

    // Accessors convert what they can. 12.5 reads as the text "12.5", "7" reads as 7, the
    // non-numeric "x1" gives 0, a non-object ios gives an empty object, and the string "yes"
    // counts as a set flag.
    void accessorsToleratesOtherKinds()
    {
        const auto p = Probe::fromJson(obj(R"({"title":12.5,"count":"7","base_id":"x1","ios":[1],"flag":"yes"})"));
        QCOMPARE(p->title(), QString("12.5"));
        QCOMPARE(p->count().intValue(), 7);
        QCOMPARE(p->base_id().intValue(), 0);
        QVERIFY(p->ios().isEmpty());
        QVERIFY(p->flag());
        // Values that cannot be converted read as empty: an object title gives an empty string, an
        // array count gives 0, a string action gives no record and a number list gives no entries.
        const auto q = Probe::fromJson(obj(R"({"title":{"a":1},"count":[3],"action":"x","actions":7})"));
        QCOMPARE(q->title(), QString());
        QCOMPARE(q->count().intValue(), 0);
        QCOMPARE(q->count().doubleValue(), 0.0);
        QVERIFY(!q->action());
        QVERIFY(q->actions().isEmpty());
        // base_id was not sent here, so its value is JSON null, not an empty string.
        QVERIFY(!q->base_id().json().isString() && q->base_id().isNull());
        QCOMPARE(q->base_new_message_count().stringValue(), QString());
    }

    // Ids of up to 19 digits keep every digit, sent as a number or as text, through every reader
    // and the dictionary and archive forms.
    void longIdsStayExact_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        // 9223372036854775807 is the largest qint64, and a double cannot hold it exactly, so this
        // row fails if any step passes through double.
        QTest::newRow("19 digits as a number") << QByteArray(R"({"id":9223372036854775807})") << "9223372036854775807"
                                               << Q_INT64_C(9223372036854775807);
        QTest::newRow("19 digits as text") << QByteArray(R"({"id":"1234567890123456789"})") << "1234567890123456789"
                                           << Q_INT64_C(1234567890123456789);
        // 17 digits already lie past 2^53, the point beyond which doubles no longer hold every
        // integer.
        QTest::newRow("17 digits as a number") << QByteArray(R"({"id":12345678901234567})") << "12345678901234567"
                                               << Q_INT64_C(12345678901234567);
        QTest::newRow("negative 19 digits") << QByteArray(R"({"id":-1234567890123456789})") << "-1234567890123456789"
                                            << Q_INT64_C(-1234567890123456789);
    }
    void longIdsStayExact()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(qint64, number);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        const auto m = BXMsgRes::fromJson(o);
        QCOMPARE(m->base_id().stringValue(), text);
        QCOMPARE(m->base_id().longLongValue(), number);
        // The dictionary form is fed back through fromJson, and every digit must survive that
        // round trip too.
        const auto again = BXMsgRes::fromJson(m->toDictionary());
        QCOMPARE(again->base_id().stringValue(), text);
    }

    // 4294967297 is 2^32 + 1, so a 32-bit truncation would give 1. intValue must instead return 0,
    // while longLongValue keeps the full number. statusValue takes only whole values, as numbers
    // or as integer text like "-9"; 1.5, true and "1.0" all give 0.
    void intValueNeverWraps()
    {
        const auto big = Probe::fromJson(obj(R"({"count":4294967297})"));
        QCOMPARE(big->count().intValue(), 0);
        QCOMPARE(big->count().longLongValue(), Q_INT64_C(4294967297));
        QCOMPARE(big->count().statusValue(), 0);
        QCOMPARE(BXValue(QJsonValue(1)).statusValue(), 1);
        QCOMPARE(BXValue(QJsonValue("1")).statusValue(), 1);
        QCOMPARE(BXValue(QJsonValue("-9")).statusValue(), -9);
        QCOMPARE(BXValue(QJsonValue(1.5)).statusValue(), 0);
        QCOMPARE(BXValue(QJsonValue(true)).statusValue(), 0);
        QCOMPARE(BXValue(QJsonValue("1.0")).statusValue(), 0);
    }

    void routerOrderId_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<bool>("hasId");
        QTest::newRow("under id") << obj(R"({"action":{"rel":"article.detail"},"id":42})") << true;
        QTest::newRow("under base_id") << obj(R"({"action":{"rel":"article.detail"},"base_id":42})") << false;
    }
    // Only the "id" key fills base_id; a "base_id" key leaves it null, while the action is read in
    // both rows.
    void routerOrderId()
    {
        QFETCH(QJsonObject, order);
        QFETCH(bool, hasId);
        const auto m = BXMsgRes::fromJson(order);
        QCOMPARE(m->action()->rel(), QString("article.detail"));
        QCOMPARE(m->base_id().isNull(), !hasId);
        if (hasId)
            QCOMPARE(m->base_id().intValue(), 42);
    }

    // Renamed's own uid pair loses to the base's id pair, so base_id reads 1 and "uid" is ignored.
    // title reads from "name" and ignores "title". The dictionary writes under those same keys.
    void subclassKeyPairsYieldToBase()
    {
        const auto r = Renamed::fromJson(obj(R"({"id":1,"uid":2,"name":"n","title":"t"})"));
        QCOMPARE(r->base_id().intValue(), 1);
        QCOMPARE(r->title(), QString("n"));
        QCOMPARE(r->toDictionary(), obj(R"({"id":1,"name":"n"})"));
    }

    void dictionaryFormOfSmallRecords()
    {
        BXAction a;
        a.setRel("html5.error");
        a.setHref("http://h/e");
        // QJsonObject::keys returns keys in sorted order, so the list is alphabetical, not in the
        // order they were set.
        QCOMPARE(a.toDictionary().keys(), QStringList({"href", "rel"}));

        // Flags are always included, set or not.
        BXRes res;
        QCOMPARE(res.toDictionary(), obj(R"({"is_validation":false})"));
        res.setIs_validation(true);
        res.setSys_status(1);
        QCOMPARE(res.toDictionary(), obj(R"({"is_validation":true,"sys_status":1})"));

        // Clearing a field removes it from the form.
        a.setHref(QJsonValue());
        QCOMPARE(a.toDictionary().keys(), QStringList({"rel"}));
    }

    // The ios() result is a separate QJsonObject value, so editing it leaves the record's "qq" at
    // 1.
    void setterTakesACopy()
    {
        auto lunch = BXLunch::fromJson(obj(R"({"actions":[{"rel":"a"}],"ios":{"qq":1}})"));
        QJsonObject ios = lunch->ios();
        ios.insert("qq", 0);
        QCOMPARE(lunch->ios().value("qq").toInt(), 1);
        // Records in lists are shared: an edit through the list shows in the record.
        lunch->actions().first()->setHref("h");
        QCOMPARE(lunch->actions().first()->href(), QString("h"));
    }

    // Fills a record with every kind of field, including non-ASCII text and a fractional count. It
    // then checks that both archive routes, the bytes from dataFromModel and a file from
    // saveToFile, load back into a record with the same dictionary.
    void keyedArchiveRoundTrip()
    {
        const QJsonObject full = obj(R"({"id":5,"description":"d","template":"t","title":"标题","count":3.5,
            "payload":{"k":[1,null,"x"]},"flag":true,"ios":{"wechat":1},"action":{"rel":"a","href":"h"},
            "picture":{"src":"s","action":{"rel":"p"}},"actions":[{"rel":"x"},{"rel":"y","method":"POST"}]})");
        const auto p = Probe::fromJson(full);
        const QJsonObject form = p->toDictionary();

        // loadFromData returns a base pointer; it is cast to Probe because Probe's meta was passed
        // in.
        const auto fromData = std::static_pointer_cast<Probe>(BXModel::loadFromData(Probe::staticMeta(), p->dataFromModel()));
        QVERIFY(fromData);
        QCOMPARE(fromData->toDictionary(), form);
        QCOMPARE(fromData->actions().size(), 2);
        QVERIFY(fromData->flag());

        // The archive file lives inside this test's own home.
        const QString path = m_home->path() + "/probe.archive";
        QVERIFY(p->saveToFile(path));
        const auto fromFile = BXModel::loadFromFile(Probe::staticMeta(), path);
        QVERIFY(fromFile);
        QCOMPARE(fromFile->toDictionary(), form);

        // An archive holding few fields leaves the rest empty.
        BXAction few;
        few.setRel("r");
        const auto back = BXModel::loadFromData(BXAction::staticMeta(), few.dataFromModel());
        QCOMPARE(back->toDictionary(), obj(R"({"rel":"r"})"));

        // Bytes that are no archive of this class give no record.
        QVERIFY(!BXModel::loadFromData(Probe::staticMeta(), few.dataFromModel()));
        QVERIFY(!BXModel::loadFromData(Probe::staticMeta(), QByteArray("garbage")));
        QVERIFY(!BXModel::loadFromData(Probe::staticMeta(), QByteArray()));
        QVERIFY(!BXModel::loadFromFile(Probe::staticMeta(), m_home->path() + "/missing"));
        // Saving into a directory that does not exist reports failure.
        QVERIFY(!p->saveToFile(m_home->path() + "/no/such/dir/x"));
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestRecordsBase)
#include "tst_records_base.moc"
