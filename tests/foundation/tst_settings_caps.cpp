#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/BoundedDownload.h"
#include "tests/support/TestHome.h"

#include <QFileInfo>
#include <QUrl>
#include <QtTest>
#include <memory>

// The settings keep no value larger than the longest address taken (64 KiB): a hostile launch
// address of megabytes is neither stored nor, when an earlier version stored it, read again at
// every start by Quiv and sendToQuiv.
class TestSettingsCaps : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    const QString group = QStringLiteral("group.caps");

    static QString text(qsizetype size) { return QStringLiteral("http://h/") + QString(size - 9, QLatin1Char('a')); }
    qint64 fileSize() const { return QFileInfo(UserDefaults::suite(group).filePath()).size(); }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
    }

    void overlongTextIsNotKept_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("10 MB") << qsizetype(10 << 20) << false;
        QTest::newRow("one past 64 KiB") << BoundedDownload::kMaxAddressLength + 1 << false;
        QTest::newRow("64 KiB") << BoundedDownload::kMaxAddressLength << true;
    }
    void overlongTextIsNotKept()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, kept);
        UserDefaults &d = UserDefaults::suite(group);
        d.setObject(QStringLiteral("http://127.0.0.1:8642/api.php"), "Main_Launch_URL");
        d.setObject(QStringLiteral("tok-1"), "User_Token_String");
        d.setObject(text(size), "Main_Launch_URL");
        // An address past the cap takes the older one away: it is not the service's any more.
        QCOMPARE(d.contains("Main_Launch_URL"), kept);
        UserDefaults::resetForTests();
        QCOMPARE(UserDefaults::suite(group).stringForKey("Main_Launch_URL"), kept ? text(size) : QString());
        QCOMPARE(UserDefaults::suite(group).stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QVERIFY(fileSize() < 3 * BoundedDownload::kMaxAddressLength);
    }

    // A file an earlier version left with a 10 MB address: its first reading drops the address,
    // keeps the rest and writes the file small again.
    void overlongTextInTheFileIsDropped()
    {
        const QString path = UserDefaults::suite(group).filePath();
        UserDefaults::resetForTests();
        QVariantMap values{{"Main_Launch_URL", text(10 << 20)}, {"User_Token_String", "tok-1"}, {"User_Active_State", true}};
        QVERIFY(AppPaths::writePrivateFile(path, SettingsFile::encodeVariantMap(values)));
        QVERIFY(QFileInfo(path).size() > (10 << 20));

        UserDefaults &d = UserDefaults::suite(group);
        QVERIFY(!d.contains("Main_Launch_URL"));
        QCOMPARE(d.stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QVERIFY(d.boolForKey("User_Active_State"));
        QVERIFY(fileSize() < 4096);
        QVERIFY(!QFileInfo::exists(path + ".corrupt"));
    }

    // Every kind of value counts, not only texts: a 20 MB byte array in the group store was read
    // and kept at every start of both programs.
    void overlongValueOfAnyKindIsNotKept_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("kept");
        const qsizetype cap = BoundedDownload::kMaxAddressLength;
        const QByteArray big(20 << 20, 'x');
        QTest::newRow("byte array of 20 MB") << QVariant(big) << false;
        QTest::newRow("byte array one past the cap") << QVariant(QByteArray(cap + 1, 'x')) << false;
        QTest::newRow("byte array at the cap") << QVariant(QByteArray(cap, 'x')) << true;
        QTest::newRow("list of texts") << QVariant(QStringList(300, QString(1000, 'a'))) << false;
        QTest::newRow("short list of texts") << QVariant(QStringList{"a", "b"}) << true;
        QTest::newRow("list of byte arrays") << QVariant(QVariantList(300, QByteArray(1000, 'b'))) << false;
        QTest::newRow("nested list") << QVariant(QVariantList{QVariantList{QByteArray(cap + 1, 'c')}}) << false;
        QTest::newRow("map of texts") << QVariant(QVariantMap{{"a", QString(cap, 'a')}, {"b", QString(10, 'b')}}) << false;
        QTest::newRow("map with a long key") << QVariant(QVariantMap{{QString(cap + 1, 'k'), 1}}) << false;
        QTest::newRow("small map") << QVariant(QVariantMap{{"a", 1}, {"b", "x"}}) << true;
        QTest::newRow("address") << QVariant(QUrl("http://h/" + QString(cap + 1, 'a'))) << false;
        QTest::newRow("number") << QVariant(qint64(42)) << true;
        QTest::newRow("flag") << QVariant(true) << true;
    }
    void overlongValueOfAnyKindIsNotKept()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, kept);
        // Set by the program: not kept, and an older value of the key goes too.
        UserDefaults &d = UserDefaults::suite(group);
        d.setObject(QStringLiteral("old"), "value");
        d.setObject(QStringLiteral("tok-1"), "User_Token_String");
        d.setObject(value, "value");
        QCOMPARE(d.contains("value"), kept);

        // Found in a file an earlier version wrote: dropped at its first reading, the file small again.
        const QString path = d.filePath();
        UserDefaults::resetForTests();
        QVariantMap values{{"value", value}, {"User_Token_String", "tok-1"}};
        QVERIFY(AppPaths::writePrivateFile(path, SettingsFile::encodeVariantMap(values)));
        UserDefaults &again = UserDefaults::suite(group);
        QCOMPARE(again.contains("value"), kept);
        if (kept)
            QCOMPARE(again.objectForKey("value"), value);
        QCOMPARE(again.stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QVERIFY(fileSize() < 3 * BoundedDownload::kMaxAddressLength);
        UserDefaults::resetForTests();
        QCOMPARE(UserDefaults::suite(group).contains("value"), kept);
    }
};

QTEST_GUILESS_MAIN(TestSettingsCaps)
#include "tst_settings_caps.moc"
