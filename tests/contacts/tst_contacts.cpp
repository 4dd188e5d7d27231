/*
 * Checks the address book's pieces that need no screen, each private slot being one Qt Test case:
 * a slot ending in _data adds rows, and the slot of the same name fetches each row's columns with
 * QFETCH and checks it. vCard rows go through parse and entries and are compared as "name|mobile"
 * strings, and file errors go through readFile. The threaded Reader is watched by counting the
 * queued calls that reach the application object. Letters, sections, search and pinyin are called
 * directly, the one-day rule goes through returnUploadTime, and the index bar is sized and sent
 * mouse events.
 */
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Services/AddressBook.h"
#include "Platform/Services/Pinyin.h"
#include "Source/Core/MineMain/AddressBook/BXAIMTableViewIndex.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"
#include "Source/Core/MineMain/AddressBook/cjkFirstLetter.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace AddressBook;

namespace {
// Counts the calls handed to the application object from other threads, as a reading's
// hand-back is, when each is delivered (whether it then does anything or not).
class HandBacks : public QObject
{
public:
    // Number of MetaCall events delivered to the application object since construction, counted
    // whether or not the call then does anything.
    int count = 0;
    // Filters every event sent to the application object, so queued calls posted to it from worker
    // threads pass through eventFilter when the event loop delivers them.
    HandBacks() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Queued cross-thread invocations arrive as QEvent::MetaCall events, and only those
        // addressed to qApp itself are counted.
        if (watched == qApp && e->type() == QEvent::MetaCall)
            ++count;
        // Returning false lets the event go on to its target, so counting never stops a hand-back
        // from running.
        return false;
    }
};
}

// The address book's pieces without the screen: the vCard reader, the first
// letters, sections, search, the index bar's slots and the one-day rule.
class TestContacts : public QObject
{
    Q_OBJECT

    static BXAddressBookModelPtr contact(const QString &name, const QString &mobile = "13800000000")
    {
        // Builds a model from the same JSON shape the service rows use. The default mobile keeps
        // calls that only care about the name short.
        return BXAddressBookModel::fromJson(QJsonObject{{"name", name}, {"mobile", mobile}});
    }
    // Stands in for the bar's delegate and records each index the bar reports, in order and with
    // repeats.
    struct Recorder : AIMTableViewIndexDelegate {
        QList<int> got;
        void tableViewIndexBar(BXAIMTableViewIndex *, int index) override { got << index; }
    };

private Q_SLOTS:
    void vcardEntries_data()
    {
        // Each row gives raw file bytes and the "name|mobile" strings entries() must yield, in
        // order. An empty list means no entry survives.
        QTest::addColumn<QByteArray>("vcf");
        QTest::addColumn<QStringList>("expected"); // "name|mobile"
        // The +86 prefix and spaces, dashes and parentheses are stripped, so "+86 138-0013-8000"
        // gives 13800138000 and "(010) 6552 1234" gives 01065521234. Each TEL of a card becomes
        // its own entry under the same name.
        QTest::newRow("two numbers, +86 and separators") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\nTEL;TYPE=CELL:+86 138-0013-8000\r\n"
            "TEL;TYPE=WORK:(010) 6552 1234\r\nEND:VCARD\r\n")
                                                         << QStringList{"张三|13800138000", "张三|01065521234"};
        // The replace turns the bare newline inside the N value into newline plus space, which
        // makes it a fold. Folds are joined before the value is split, so family and given parts
        // join into one name, and the tel: URI loses its +86 and dashes.
        QTest::newRow("folded lines, version 4 uri") << QByteArray(
            "BEGIN:VCARD\nVERSION:4.0\nN:欧;阳\n修;;;\nTEL;VALUE=uri;TYPE=cell:tel:+86-139-\n 1234-5678\nEND:VCARD\n")
            .replace("阳\n修", "阳\n 修")
                                                     << QStringList{"欧阳修|13912345678"};
        // A card with neither N nor FN gives no entry, even when it has a number.
        QTest::newRow("no name uploads nothing") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nTEL:13800000001\nEND:VCARD\n")
                                                 << QStringList{};
        // FN serves when there is no N. The group prefix before TEL and a type parameter don't
        // hide the number.
        QTest::newRow("formatted name only, grouped TEL") << QByteArray(
            "BEGIN:VCARD\nVERSION:3.0\nFN:Amy\nitem1.TEL;type=pref:135 0000 7772\nEND:VCARD\n")
                                                          << QStringList{"Amy|13500007772"};
        // A name alone gives nothing either: every entry needs both a name and a number.
        QTest::newRow("name without number") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:李;四;;;\nEND:VCARD\n")
                                             << QStringList{};
        // A fold may fall inside a character's UTF-8 bytes: joined before decoding.
        QTest::newRow("fold inside a character") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xE6\xAC\r\n \xA7;\xE9\x98\xB3;;;\r\n"
                                                               "TEL:13800138001\r\nEND:VCARD\r\n")
                                                 << QStringList{"欧阳|13800138001"};
        // Under VERSION 2.1, quoted-printable values are unescaped and then read in the named
        // charset, for the name and the number alike.
        QTest::newRow("version 2.1, quoted-printable") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89;;;\r\n"
            "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89\r\n"
            "TEL;CELL;ENCODING=QUOTED-PRINTABLE:=31=33=38=30=30=31=33=38=30=30=32\r\nEND:VCARD\r\n")
                                                       << QStringList{"张三|13800138002"};
        // A value line ending in "=" is a soft break that continues on the next line. A bare
        // QUOTED-PRINTABLE parameter without ENCODING= still switches the decoding.
        QTest::newRow("version 2.1, soft line break and bare parameters") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;QUOTED-PRINTABLE;CHARSET=UTF-8:=E6=AC=A7=E9=98=B3;=E4=\r\n"
            "=BF=AE;;;\r\nTEL;CELL;PREF:139-0000-0003\r\nEND:VCARD\r\n")
                                                                          << QStringList{"欧阳修|13900000003"};
        // The backslash-escaped semicolon stays inside the family part instead of splitting it,
        // and the parts join with no space: "O;Brien" + "Tom". The empty TEL gives no entry.
        QTest::newRow("escaped and empty number") << QByteArray(
            "BEGIN:VCARD\nVERSION:3.0\nN:O\\;Brien;Tom;;;\nTEL:\nTEL:15000000000\nEND:VCARD\n")
                                                  << QStringList{"O;BrienTom|15000000000"};

        // Values in the encoding their CHARSET names; GB2312 as exporters write it (with GBK's
        // characters); a name that no encoding reads leaves its card out, not garbled.
        QTest::newRow("Shift_JIS, quoted-printable") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=93=63=92=86;=91=BE=98=59\r\n"
            "TEL;CELL:090-1234-5678\r\nEND:VCARD\r\n")
                                                     << QStringList{"田中太郎|09012345678"};
        // The second card names its charset in quotes and in lower case, and must still be read
        // like the first.
        QTest::newRow("GB2312 bytes, GBK character") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=GB2312:\xD5\xC5;\xC8\xFD\r\nTEL:13800000011\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=\"gb2312\":\xD6\xEC\xE9\x46\xBB\xF9\r\nTEL:13800000012\r\nEND:VCARD\r\n")
                                                     << QStringList{"张三|13800000011", "朱镕基|13800000012"};
        // With a charset name no decoder knows, the bytes are read as UTF-8.
        QTest::newRow("unknown charset, UTF-8 text") << QByteArray(
            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=X-MAC-UNKNOWN:李;四\nTEL:13800000013\nEND:VCARD\n")
                                                     << QStringList{"李四|13800000013"};
        // Of the three cards, the first two have names their charset can't read and are dropped
        // whole. Only the third card's entry remains.
        QTest::newRow("undecodable name skips its card") << QByteArray(
            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:\xFF\xFE\x80;\x81\nTEL:13800000014\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=SHIFT_JIS:\x93\x63\xFF;\nTEL:13800000016\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nN:王;五;;;\nTEL:13800000015\nEND:VCARD\n")
                                                         << QStringList{"王五|13800000015"};
        // The colon inside the quoted parameter value must not end the property name; the value
        // starts after the first unquoted colon.
        QTest::newRow("colon inside a quoted parameter") << QByteArray(
            "BEGIN:VCARD\nVERSION:4.0\nFN:Amy\nTEL;TYPE=\"A,B:C\",PREF:13800000005\nEND:VCARD\n")
                                                         << QStringList{"Amy|13800000005"};
        // Entries come out card by card. The outer card's numbers, from before and after the
        // nested card, stay together and come first, followed by the nested card's.
        QTest::newRow("nested card keeps the outer one") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:赵;六\r\nTEL:13800000021\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\n"
            "N:钱;七\r\nTEL:13800000022\r\nEND:VCARD\r\nTEL:13800000023\r\nEND:VCARD\r\n")
                                                         << QStringList{"赵六|13800000021", "赵六|13800000023", "钱七|13800000022"};
        // Only telephone numbers go up; dial strings and extensions are numbers.
        QTest::newRow("addresses and words are not numbers") << QByteArray(
            "BEGIN:VCARD\nVERSION:4.0\nFN:Bob\nTEL;VALUE=uri:sip:+8613800000031@example.com\nTEL:bob@example.com\n"
            "TEL:mobile\nTEL:无\nTEL;VALUE=uri:tel:+86-138-0000-0032;ext=12\nTEL:10086,,1\nTEL:+86 (10) 6552-1234 x5\n"
            "TEL:13800000033p123w4\nEND:VCARD\n")
                                                             << QStringList{"Bob|13800000032", "Bob|10086,,1", "Bob|1065521234x5",
                                                                            "Bob|13800000033p123w4"};
        // UTF-16 as some desktop programs export it, with or without a byte-order mark.
        const QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL:13800138000\r\nEND:VCARD\r\n");
        // Builds UTF-16 copies of the card by hand. le starts with the little-endian byte-order
        // mark and puts each code unit's low byte first. be has no mark and puts the high byte
        // first, so big-endian must be recognised from the bytes alone. Every character here is a
        // single code unit.
        QByteArray le("\xFF\xFE"), be;
        for (const QChar c : card) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("UTF-16 with a byte-order mark") << le << QStringList{"张三|13800138000"};
        QTest::newRow("UTF-16BE without one") << be << QStringList{"张三|13800138000"};
    }
    // parse must succeed on every row. entries() flattens each person into one Entry per usable
    // number, and the order of those entries is part of what is compared.
    void vcardEntries()
    {
        QFETCH(QByteArray, vcf);
        QFETCH(QStringList, expected);
        const Result r = parse(vcf);
        QVERIFY(r.ok);
        QStringList got;
        for (const Entry &e : entries(r.people))
            got << e.name + "|" + e.mobile;
        QCOMPARE(got, expected);
    }

    // A missing file is reported by its message, and an empty path is simply not ok. A file
    // holding no card at all is not ok and has its own message.
    void unreadableFiles()
    {
        QCOMPARE(readFile("/nonexistent/contacts.vcf").error, QString("找不到通讯录文件"));
        QVERIFY(!readFile(QString()).ok);
        QTemporaryFile f;
        QVERIFY(f.open());
        f.write("not a card at all\n");
        f.flush();
        const Result r = readFile(f.fileName());
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QString("这个文件不是vCard通讯录"));
        // A card whose only name can't be decoded is a different case. The parse is still ok and
        // returns nobody, skipped counts the card, and error carries the encoding message for the
        // caller to show.
        const Result undecodable = parse("BEGIN:VCARD\nN;CHARSET=UTF-8:\xC3;\nTEL:13800000001\nEND:VCARD\n");
        QVERIFY(undecodable.ok && undecodable.people.isEmpty());
        QCOMPARE(undecodable.skipped, 1);
        QCOMPARE(undecodable.error, QString("无法识别通讯录文件的文字编码"));
    }

    // The reading runs off the main thread; a newer one overtakes an older one; the log
    // gets the count, never a name or a number.
    void readerHandsBackOnTheMainThread()
    {
        TestHome home;
        DebugLog::setConsoleEnabled(false);
        // Collects the log lines written during the reading, so they can be checked at the end for
        // what may and may not appear.
        LogWatch log;
        QTemporaryFile a, b;
        QVERIFY(a.open() && b.open());
        a.write("BEGIN:VCARD\nN:甲;乙;;;\nTEL:13800000001\nEND:VCARD\n");
        b.write("BEGIN:VCARD\nN:丙;丁;;;\nTEL:13800000002\nEND:VCARD\nBEGIN:VCARD\nN:戊;;;;\nTEL:13800000003\nEND:VCARD\n");
        a.flush();
        b.flush();
        // Installed before either reading starts, so both readings' hand-backs are counted.
        HandBacks handBacks;
        Reader reader;
        int calls = 0;
        QList<Entry> got;
        QThread *main = QThread::currentThread();
        bool onMain = false;
        // This reading is overtaken by the one started right after it, so its callback must never
        // run.
        reader.read(a.fileName(), [&](bool, const QString &, const QList<Entry> &e) { ++calls; got = e; });
        reader.read(b.fileName(), [&](bool ok, const QString &, const QList<Entry> &e) {
            ++calls;
            got = e;
            // Records that the surviving callback ran with ok set and on the thread that started
            // the reading.
            onMain = ok && QThread::currentThread() == main;
        });
        // Waits for the surviving callback. The overtaken reading's hand-back may arrive before or
        // after it.
        QTRY_COMPARE(calls, 1);
        // The overtaken reading has handed back too, whenever its thread ended.
        QTRY_COMPARE(handBacks.count, 2);
        // Both hand-backs have now been delivered and calls is still 1, so the overtaken one
        // reached the main thread and called nothing.
        QCOMPARE(calls, 1);
        QVERIFY(onMain);
        // b holds two cards with one number each, which makes two entries.
        QCOMPARE(got.size(), 2);
        const QString all = log.lines.join('\n');
        // The count 2 must appear. "1380000000" is the prefix shared by all three numbers, so no
        // number from either file may show up in the log.
        QVERIFY(all.contains("2"));
        QVERIFY(!all.contains("1380000000"));
        QVERIFY(!all.contains("丙"));
    }

    void firstLetters_data()
    {
        // Each row maps one UTF-16 code unit to the letter expected: the character itself for
        // ASCII letters and digits, a lower-case letter for table characters, or 0 where no letter
        // is known.
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("letter");
        // ASCII passes through unchanged, upper case included.
        QTest::newRow("A") << int('A') << int('A');
        QTest::newRow("7") << int('7') << int('7');
        QTest::newRow("中") << 0x4E2D << int('z');
        QTest::newRow("一") << 0x4E00 << int('y');
        QTest::newRow("丁") << 0x4E01 << int('d');
        QTest::newRow("三") << 0x4E09 << int('s');
        QTest::newRow("张") << 0x5F20 << int('z');
        QTest::newRow("王") << 0x738B << int('w');
        QTest::newRow("李") << 0x674E << int('l');
        // These rows give the letter of one reading of characters that have more than one. The
        // surname readings are checked by the section and search cases instead.
        QTest::newRow("曾") << 0x66FE << int('c');
        QTest::newRow("单") << 0x5355 << int('d');
        QTest::newRow("解") << 0x89E3 << int('j');
        QTest::newRow("仇") << 0x4EC7 << int('c');
        QTest::newRow("查") << 0x67E5 << int('c');
        QTest::newRow("龥") << 0x9FA5 << int('y');
        // 0x9FA5 is the last code point with a letter, and one past it returns 0 rather than
        // reading beyond the table.
        QTest::newRow("past the table") << 0x9FA6 << 0;
        QTest::newRow("ideographic space") << 0x3000 << 0;
        // The low byte of 0x0141 equals 'A', so this row catches a lookup that looks only at the
        // low byte.
        QTest::newRow("low byte of A") << 0x0141 << 0;
    }
    void firstLetters()
    {
        QFETCH(int, c);
        QFETCH(int, letter);
        QCOMPARE(int(cjkFirstLetter(char16_t(c))), letter);
    }

    void tableHoldsOnlyLetters()
    {
        QSet<char> seen;
        // Scans every slot from kFirst to kLast; slots holding 0 have no letter and are skipped.
        for (int i = 0; i < FirstLetterTable::kLast - FirstLetterTable::kFirst + 1; ++i)
            if (FirstLetterTable::kLetters[i])
                seen.insert(FirstLetterTable::kLetters[i]);
        // The array carries one extra element past the range, and it must be the terminating zero.
        QCOMPARE(FirstLetterTable::kLetters[FirstLetterTable::kLast - FirstLetterTable::kFirst + 1], '\0');
        // No pinyin syllable starts with i, u or v, so the table must never give them. Every other
        // lower-case letter, 23 in all, must appear.
        QVERIFY(!seen.contains('i') && !seen.contains('u') && !seen.contains('v'));
        for (char c : seen)
            QVERIFY(c >= 'a' && c <= 'z');
        QCOMPARE(seen.size(), 23);
    }

    void sections_data()
    {
        // The expected section key is an upper-case letter, or "#" when the first character gives
        // no letter.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::newRow("曾 surname") << "曾小明" << "Z";
        QTest::newRow("单 surname") << "单丽" << "S";
        // Only the first character decides the section, so the surname reading applies there and
        // nowhere else in the name.
        QTest::newRow("单 not first") << "王单" << "W";
        QTest::newRow("解") << "解晓东" << "X";
        QTest::newRow("仇") << "仇海" << "Q";
        QTest::newRow("查") << "查理" << "Z";
        QTest::newRow("Latin") << "Amy" << "A";
        QTest::newRow("lower Latin") << "bob" << "B";
        QTest::newRow("digits") << "123" << "#";
        // A leading emoji (a surrogate pair), a Latin letter outside A–Z, a leading digit and an
        // empty name all go to "#".
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80小明") << "#";
        QTest::newRow("Ł") << QString::fromUtf8("Łukasz") << "#";
        QTest::newRow("empty") << "" << "#";
    }
    void sections()
    {
        QFETCH(QString, name);
        QFETCH(QString, section);
        // sectionLetter gives the key, and arrange must agree with it. arrange returns all 27
        // keys, A to Z and then "#", empty ones included, with the contact in exactly the expected
        // one.
        QCOMPARE(BXAddressBookSections::sectionLetter(name), section);
        const auto dic = BXAddressBookSections::arrange({contact(name)});
        QCOMPARE(dic.size(), 27);
        QCOMPARE(dic.value(section).size(), 1);
    }

    void search_data()
    {
        // Results come in the order the contacts were given to reset.
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("found");
        // "138" matches inside a number, not only as a prefix: 13800138000 and 13912313800. 张三
        // appears once even though its number holds "138" twice.
        QTest::newRow("number") << "138" << QStringList{"张三", "李四"};
        QTest::newRow("name") << "三" << QStringList{"张三"};
        QTest::newRow("pinyin") << "zhang" << QStringList{"张三"};
        // Case is ignored, and the reading of the whole name matches.
        QTest::newRow("pinyin, upper") << "ZhangSan" << QStringList{"张三"};
        QTest::newRow("initials") << "zs" << QStringList{"张三"};
        QTest::newRow("latin name") << "am" << QStringList{"Amy"};
        // A query that matches nothing gives an empty result, not everything.
        QTest::newRow("nothing") << "xyzq" << QStringList{};
        QTest::newRow("surname reading") << "shan" << QStringList{"单丽"};
        QTest::newRow("surname initials") << "sl" << QStringList{"单丽"};
        // The surname reading is added rather than substituted, so the everyday reading of the
        // same character still finds the contact.
        QTest::newRow("everyday reading still") << "danl" << QStringList{"单丽"};
        QTest::newRow("曾 as a surname") << "zengxiao" << QStringList{"曾小明"};
    }
    void search()
    {
        QFETCH(QString, q);
        QFETCH(QStringList, found);
        BXAddressBookSections::SearchIndex index;
        // A fresh index is filled by reset, and search is then a lookup over what reset stored.
        index.reset({contact("张三", "13800138000"), contact("李四", "13912313800"), contact("Amy", "15000000000"),
                     contact("单丽", "15800003331"), contact("曾小明", "13700002220")});
        QStringList got;
        for (const auto &m : index.search(q))
            got << m->name();
        QCOMPARE(got, found);
    }

    void pinyinWithoutTones()
    {
        // ofText joins readings without spaces or tone marks, and ofCharacter gives one
        // character's reading. Characters without a reading, such as Latin letters, are kept as
        // they are, case included.
        QCOMPARE(Pinyin::ofText("张三"), QString("zhangsan"));
        QCOMPARE(Pinyin::ofCharacter(QChar(u'绿')), QString("lu"));
        QCOMPARE(Pinyin::ofText("A张"), QString("Azhang"));
    }

    // Kept at most 86400 seconds: reused; a little more, or dated in the future: read afresh.
    void keptAnswerAge_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("reused");
        QTest::newRow("just now") << qint64(0) << true;
        QTest::newRow("a little less than a day") << qint64(86399) << true;
        QTest::newRow("exactly a day") << qint64(86400) << true;
        QTest::newRow("a little more") << qint64(86401) << false;
        QTest::newRow("three days") << qint64(3 * 86400 + 5) << false;
        QTest::newRow("in the future") << qint64(-60) << false;
    }
    void keptAnswerAge()
    {
        QFETCH(qint64, age);
        QFETCH(bool, reused);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // now is passed in, so the age is exact and doesn't depend on how long the case takes to
        // run. Only the comparison with 1 is asserted, not the unit of the result.
        QCOMPARE(BXAddFriendViewController::returnUploadTime(now.addSecs(-age), now) < 1, reused);
    }

    void indexBarSlots_data()
    {
        // slot is the height each letter gets and top is the offset of the first. 27 letters split
        // all 400 points, about 14.8 each, starting at 0. 10 letters get 25 each, 250 in all,
        // leaving 75 above and 75 below.
        QTest::addColumn<int>("letters");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("slot");
        QTest::addColumn<double>("top");
        QTest::newRow("27 in 400") << 27 << 400.0 << 400.0 / 27 << 0.0;
        QTest::newRow("10 in 400") << 10 << 400.0 << 25.0 << 75.0;
    }
    void indexBarSlots()
    {
        QFETCH(int, letters);
        QFETCH(double, height);
        QFETCH(double, slot);
        QFETCH(double, top);
        BXAIMTableViewIndex bar;
        bar.resize(30, int(height));
        // keys() are A to Z and then "#", so mid(0, 10) gives A to J.
        QStringList l = BXAddressBookSections::keys().mid(0, letters);
        bar.setIndexes(l);
        // Compared with a tolerance because 400/27 is not exact in floating point.
        QVERIFY(qAbs(bar.letterHeight() - slot) < 1e-9);
        QVERIFY(qAbs(bar.lettery() - top) < 1e-9);
    }

    // A press and every move report, also within one slot; below the bar the last letter,
    // above the first slot the first.
    void indexBarDrags()
    {
        BXAIMTableViewIndex bar;
        bar.resize(30, 400);
        bar.setIndexes(BXAddressBookSections::keys().mid(0, 10)); // slots of 25 from y 75
        Recorder r;
        bar.setDelegate(&r);
        bar.show();
        // The press at y 80 falls in slot 0, which runs from 75 to 100, and reports 0.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(15, 80));
        // y 90 is still in slot 0 and is reported again, so the delegate hears every move, not
        // only changes of slot.
        QMouseEvent move1(QEvent::MouseMove, QPointF(15, 90), bar.mapToGlobal(QPointF(15, 90)), Qt::NoButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(&bar, &move1);
        // At y 130, (130 − 75) / 25 = 2.2, which is slot 2.
        QMouseEvent move2(QEvent::MouseMove, QPointF(15, 130), bar.mapToGlobal(QPointF(15, 130)), Qt::NoButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(&bar, &move2);
        // y 900 is far below the ten slots, which end at 325, so it clamps to the last, 9.
        QMouseEvent move3(QEvent::MouseMove, QPointF(15, 900), bar.mapToGlobal(QPointF(15, 900)), Qt::NoButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(&bar, &move3);
        // y 10 is above the first slot's top at 75, so it clamps to 0.
        QMouseEvent move4(QEvent::MouseMove, QPointF(15, 10), bar.mapToGlobal(QPointF(15, 10)), Qt::NoButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(&bar, &move4);
        QCOMPARE(r.got, (QList<int>{0, 0, 2, 9, 0}));
    }
};

// QTEST_MAIN supplies main(), creates the application object the event-driven cases need and runs
// the private slots. The moc output is included because the class is declared in this .cpp.
QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
