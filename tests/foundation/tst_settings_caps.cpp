#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BaseModle/SystemInfo.h"
#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/Keychain/CHKeychain.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/KeychainStore.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Services/Reachability.h"
#include "tests/support/TestHome.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>
#include <memory>

// The settings keep no key or value larger than the longest address taken (64 KiB), and read no
// file larger than any settings file (1 MiB); the keychain keeps no item larger than an identifier
// or a password. A hostile launch address of megabytes, or hundreds of values each under the cap,
// are neither stored nor, when an earlier version stored them, read again at every start by Quiv
// and sendToQuiv; nor does a hostile identifier ride on every request.
class TestSettingsCaps : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    QStringList logged;
    const QString group = QStringLiteral("group.caps");

    static QString text(qsizetype size) { return QStringLiteral("http://h/") + QString(size - 9, QLatin1Char('a')); }
    qint64 fileSize() const { return QFileInfo(UserDefaults::suite(group).filePath()).size(); }

    // `values` with addresses at the cap added while one more fits, then byte arrays that make the
    // whole file take exactly `bytes` bytes.
    static QVariantMap filledTo(QVariantMap values, qint64 bytes)
    {
        const qsizetype cap = BoundedDownload::kMaxAddressLength;
        auto size = [](const QVariantMap &m) { return qint64(SettingsFile::encodeVariantMap(m).size()); };
        for (int i = 0;; ++i) {
            QVariantMap more = values;
            more.insert(QStringLiteral("addr%1").arg(i, 2, 10, QLatin1Char('0')), text(cap));
            if (size(more) > bytes)
                break;
            values = more;
        }
        for (int i = 0;; ++i) {
            const QString key = QStringLiteral("pad%1").arg(i);
            values.insert(key, QByteArray());
            const qint64 left = bytes - size(values);
            values.insert(key, QByteArray(qMin<qint64>(left, cap), 'p'));
            if (left <= cap)
                return values;
        }
    }

    void verifyNoLineHolds(const QString &secret) const
    {
        for (const QString &line : logged) {
            QVERIFY2(!line.contains(secret), qPrintable(line.left(200)));
            QVERIFY2(line.size() < 1000, qPrintable(line.left(200)));
        }
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        SysInfoManager::resetForTests();
        Reachability::useFakeNetwork(Reachability::ReachableViaWiFi);
        logged.clear();
        DebugLog::setConsoleEnabled(false);
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &t) { logged << t; });
    }

    void cleanup()
    {
        DebugLog::setSink({});
        SysInfoManager::resetForTests();
        Reachability::useSystemNetwork();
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

    // A file an earlier version left with an address past the cap: its first reading drops the
    // address, keeps the rest and writes the file small again. (One of 10 MB takes the file past
    // its own cap: settingsFilePastTheCapIsSetAside.)
    void overlongTextInTheFileIsDropped()
    {
        const QString path = UserDefaults::suite(group).filePath();
        UserDefaults::resetForTests();
        const qsizetype size = BoundedDownload::kMaxAddressLength + 1;
        QVariantMap values{{"Main_Launch_URL", text(size)}, {"User_Token_String", "tok-1"}, {"User_Active_State", true}};
        QVERIFY(AppPaths::writePrivateFile(path, SettingsFile::encodeVariantMap(values)));
        QVERIFY(QFileInfo(path).size() > 2 * size);

        UserDefaults &d = UserDefaults::suite(group);
        QVERIFY(!d.contains("Main_Launch_URL"));
        QCOMPARE(d.stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QVERIFY(d.boolForKey("User_Active_State"));
        QVERIFY(fileSize() < 4096);
        QVERIFY(!QFileInfo::exists(path + ".corrupt"));
    }

    // Every kind of value counts, not only texts, and keys count too: a 20 MB byte array or a 5 MB
    // key in the group store was read and kept at every start of both programs.
    void overlongValueOfAnyKindIsNotKept_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("kept");
        const qsizetype cap = BoundedDownload::kMaxAddressLength;
        const QByteArray big(20 << 20, 'x');
        const QString v = QStringLiteral("value");
        QTest::newRow("byte array of 20 MB") << v << QVariant(big) << false;
        QTest::newRow("byte array one past the cap") << v << QVariant(QByteArray(cap + 1, 'x')) << false;
        QTest::newRow("byte array at the cap") << v << QVariant(QByteArray(cap, 'x')) << true;
        QTest::newRow("list of texts") << v << QVariant(QStringList(300, QString(1000, 'a'))) << false;
        QTest::newRow("short list of texts") << v << QVariant(QStringList{"a", "b"}) << true;
        QTest::newRow("list of byte arrays") << v << QVariant(QVariantList(300, QByteArray(1000, 'b'))) << false;
        QTest::newRow("nested list") << v << QVariant(QVariantList{QVariantList{QByteArray(cap + 1, 'c')}}) << false;
        QTest::newRow("map of texts") << v << QVariant(QVariantMap{{"a", QString(cap, 'a')}, {"b", QString(10, 'b')}}) << false;
        QTest::newRow("map with a long key") << v << QVariant(QVariantMap{{QString(cap + 1, 'k'), 1}}) << false;
        QTest::newRow("small map") << v << QVariant(QVariantMap{{"a", 1}, {"b", "x"}}) << true;
        QTest::newRow("address") << v << QVariant(QUrl("http://h/" + QString(cap + 1, 'a'))) << false;
        QTest::newRow("number") << v << QVariant(qint64(42)) << true;
        QTest::newRow("flag") << v << QVariant(true) << true;
        QTest::newRow("key of 5 MB") << QString(5 << 20, 'k') << QVariant(true) << false;
        QTest::newRow("key one past the cap") << QString(cap + 1, 'k') << QVariant(true) << false;
        QTest::newRow("key at the cap") << QString(cap, 'k') << QVariant(true) << true;
    }
    void overlongValueOfAnyKindIsNotKept()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, kept);
        // Set by the program: not kept, and an older value of the key goes too.
        UserDefaults &d = UserDefaults::suite(group);
        d.setObject(QStringLiteral("old"), key);
        d.setObject(QStringLiteral("tok-1"), "User_Token_String");
        d.setObject(value, key);
        QCOMPARE(d.contains(key), kept);

        // Found in a file an earlier version wrote: dropped at its first reading, the file small
        // again. A file past the file cap is set aside unread, the token with it.
        const QString path = d.filePath();
        UserDefaults::resetForTests();
        QVariantMap values{{key, value}, {"User_Token_String", "tok-1"}};
        const QByteArray file = SettingsFile::encodeVariantMap(values);
        const bool setAside = file.size() > SettingsFile::kMaxFileBytes;
        QVERIFY(AppPaths::writePrivateFile(path, file));
        UserDefaults &again = UserDefaults::suite(group);
        QCOMPARE(again.contains(key), kept);
        if (kept)
            QCOMPARE(again.objectForKey(key), value);
        QCOMPARE(again.stringForKey("User_Token_String"), setAside ? QString() : QStringLiteral("tok-1"));
        QCOMPARE(QFileInfo::exists(path + ".corrupt"), setAside);
        QVERIFY(fileSize() < 3 * BoundedDownload::kMaxAddressLength);
        UserDefaults::resetForTests();
        QCOMPARE(UserDefaults::suite(group).contains(key), kept);
        verifyNoLineHolds(QStringLiteral("tok-1"));
    }

    // A file as a whole larger than any the programs write (hundreds of values, each under the value
    // cap) is set aside before it is read: the defaults are used, and the log says which file went
    // and that a token went with it, without the token. A file at the cap is read in full.
    void settingsFilePastTheCapIsSetAside_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<qint64>("fileSize"); // filled up to it with addresses at the cap; 0: as it is
        QTest::addColumn<bool>("setAside");
        QVariantMap junk;
        for (int i = 0; i < 300; ++i)
            junk.insert(QStringLiteral("junk%1").arg(i), QString(60000, 'x'));
        const qint64 cap = SettingsFile::kMaxFileBytes;
        QTest::newRow("group store, 300 values of 60,000 characters") << false << junk << qint64(0) << true;
        QTest::newRow("standard, 300 values of 60,000 characters") << true << junk << qint64(0) << true;
        QTest::newRow("address of 10 MB") << false << QVariantMap{{"Main_Launch_URL", text(10 << 20)}} << qint64(0) << true;
        QTest::newRow("one byte past the cap") << false << QVariantMap() << cap + 1 << true;
        QTest::newRow("at the cap, values at the address cap") << false << QVariantMap() << cap << false;
        QTest::newRow("standard at the cap") << true << QVariantMap() << cap << false;
    }
    void settingsFilePastTheCapIsSetAside()
    {
        QFETCH(bool, standard);
        QFETCH(QVariantMap, values);
        QFETCH(qint64, fileSize);
        QFETCH(bool, setAside);
        auto store = [&]() -> UserDefaults & { return standard ? UserDefaults::standard() : UserDefaults::suite(group); };
        const QString path = store().filePath();
        UserDefaults::resetForTests();
        values.insert("User_Token_String", "tok-1");
        values.insert("User_Active_State", true);
        values.insert("com_quiv_dic", QVariantMap{{"zbToken", ZBUserDefaultsManager::archive(QStringLiteral("tok-1"))}});
        if (fileSize)
            values = filledTo(values, fileSize);
        const QByteArray file = SettingsFile::encodeVariantMap(values);
        if (fileSize)
            QCOMPARE(qint64(file.size()), fileSize);
        QVERIFY(AppPaths::writePrivateFile(path, file));

        UserDefaults &d = store();
        if (!setAside) {
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                QVERIFY2(d.objectForKey(it.key()) == it.value(), qPrintable(it.key()));
            QCOMPARE(ZBUserDefaultsManager::defaultManager()->getObjectForTheKey("zbToken").toString(),
                     standard ? QStringLiteral("tok-1") : QString());
            QCOMPARE(QFileInfo(path).size(), qint64(file.size()));
            QVERIFY(!QFileInfo::exists(path + ".corrupt"));
            QVERIFY(logged.isEmpty());
            return;
        }
        QVERIFY(!d.contains("User_Token_String"));
        QVERIFY(!d.boolForKey("User_Active_State"));
        QVERIFY(!d.contains("junk0") && !d.contains("addr00") && !d.contains("Main_Launch_URL"));
        if (standard)
            QVERIFY(!ZBUserDefaultsManager::defaultManager()->getObjectForTheKey("zbToken").isValid());
        // Set aside whole, under another name, and said so.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path + ".corrupt").size(), qint64(file.size()));
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged[0].contains("Preferences.dat") && logged[0].contains("larger than any settings file")
                     && logged[0].contains("token"),
                 qPrintable(logged[0]));
        verifyNoLineHolds(QStringLiteral("tok-1"));
        // The store goes on afresh: a new value is kept small and read again.
        d.setObject(QStringLiteral("tok-2"), "User_Token_String");
        QVERIFY(QFileInfo(path).size() < 4096);
        UserDefaults::resetForTests();
        QCOMPARE(store().stringForKey("User_Token_String"), QStringLiteral("tok-2"));
    }

    // The program never writes a file it would set aside: a value that would take the file past its
    // cap is not kept (an older value of the key goes too), and all the rest is read again.
    void writesStayUnderTheFileCap()
    {
        UserDefaults &d = UserDefaults::suite(group);
        d.setObject(QStringLiteral("tok-1"), "User_Token_String");
        const qsizetype cap = BoundedDownload::kMaxAddressLength;
        QStringList kept;
        for (int i = 0; i < 12; ++i) {
            const QString key = QStringLiteral("addr%1").arg(i);
            d.setObject(QStringLiteral("short"), key);
            d.setObject(text(cap), key);
            QVERIFY(fileSize() <= SettingsFile::kMaxFileBytes);
            if (d.contains(key))
                kept << key;
        }
        QVERIFY2(kept.size() >= 4 && kept.size() < 12, qPrintable(kept.join(',')));
        QVERIFY(!logged.isEmpty());
        UserDefaults::resetForTests();
        UserDefaults &again = UserDefaults::suite(group);
        QCOMPARE(again.stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        for (int i = 0; i < 12; ++i) {
            const QString key = QStringLiteral("addr%1").arg(i);
            QCOMPARE(again.contains(key), kept.contains(key));
        }
        QVERIFY(!QFileInfo::exists(again.filePath() + ".corrupt"));
    }

    // The keychain keeps no item larger than an identifier or a password. One that an earlier
    // version or another hand left is dropped at its first reading; an identifier longer than any
    // the device makes gives way to a new one, which is kept; either way every request's device
    // header stays short. A keychain file past the file cap is set aside whole.
    void keychainItemsPastTheCap_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("otherKey");
        QTest::addColumn<bool>("identifierKept");
        QTest::addColumn<bool>("otherKept");
        QTest::addColumn<bool>("setAside");
        const QString uuid = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
        QTest::newRow("identifier of 60,000 characters") << QString(60000, 'A') << "other" << false << true << false;
        QTest::newRow("identifier of 600 characters") << QString(600, 'A') << "other" << false << true << false;
        QTest::newRow("identifier of 65 characters") << QString(65, 'A') << "other" << false << true << false;
        QTest::newRow("identifier of 64 characters") << QString(64, 'A') << "other" << true << true << false;
        QTest::newRow("UUID") << uuid << "other" << true << true << false;
        QTest::newRow("item key of 2 KiB") << uuid << QString(2048, 'k') << true << false << false;
        QTest::newRow("item key of 5 MB") << uuid << QString(5 << 20, 'k') << false << false << true;
    }
    void keychainItemsPastTheCap()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, otherKey);
        QFETCH(bool, identifierKept);
        QFETCH(bool, otherKept);
        QFETCH(bool, setAside);
        const QString idKey = SysInfoManager::deviceIdentifierKey();
        const QChar sep(0x1f); // how items are named in the file: service, unit separator, account
        const QMap<QString, QByteArray> items{
            {idKey + sep + idKey, ZBUserDefaultsManager::archive(identifier)},
            {otherKey + sep + otherKey, ZBUserDefaultsManager::archive(QStringLiteral("secret-7"))}};
        const QString path = KeychainStore::storePath();
        QVERIFY(AppPaths::writePrivateFile(path, SettingsFile::encodeByteArrayMap(items)));

        SysInfoManager *m = SysInfoManager::defaultSysManager();
        m->build();
        const QString id = m->systemInfo()->uuid();
        if (identifierKept) {
            QCOMPARE(id, identifier);
        } else {
            QVERIFY(id != identifier);
            QVERIFY2(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(id).hasMatch(),
                     qPrintable(id.left(80)));
            QVERIFY(!logged.isEmpty());
        }
        // The new identifier is kept: the next start sends the same.
        QCOMPARE(CHKeychain::load(idKey).toString(), id);
        QCOMPARE(CHKeychain::load(otherKey).toString(), otherKept ? QStringLiteral("secret-7") : QString());
        QCOMPARE(QFileInfo::exists(path + ".corrupt"), setAside);
        QVERIFY(QFileInfo(path).size() < 4096);
        verifyNoLineHolds(QStringLiteral("secret-7"));

        const QByteArray header = BXApiHelper::httpHederDic().value("X-Device-Info").toString().toUtf8();
        QVERIFY2(header.size() < 512, header.left(200).constData());
        QCOMPARE(QJsonDocument::fromJson(header).object().value("uuid").toString(), id);
    }

    // The program keeps no such item either: one past the cap is refused and the older one goes.
    void keychainKeepsNoOversizedItem()
    {
        QVERIFY(KeychainStore::setItem("s", "a", "pw-1"));
        QVERIFY(!KeychainStore::setItem("s", "a", QByteArray(KeychainStore::kMaxItemBytes + 1, 'x')));
        QVERIFY(!KeychainStore::item("s", "a"));
        QVERIFY(KeychainStore::setItem("s", "a", QByteArray(KeychainStore::kMaxItemBytes, 'x')));
        QVERIFY(!KeychainStore::setItem(QString(5 << 20, 's'), "a", "pw-2"));
        QVERIFY(!KeychainStore::item(QString(5 << 20, 's'), "a"));
        QCOMPARE(KeychainStore::item("s", "a")->size(), KeychainStore::kMaxItemBytes);
        verifyNoLineHolds(QStringLiteral("pw-"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsCaps)
#include "tst_settings_caps.moc"
