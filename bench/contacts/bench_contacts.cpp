// Address-book figures for 10,000 contacts: reading and parsing a vCard file,
// sectioning the matched answer, and one search keystroke (first and later).
//   build/bench/contacts/bench_contacts [contacts]
#include "Platform/Services/AddressBook.h"
#include "Platform/Services/Pinyin.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <thread>

namespace {
// Builds a name from one character of the first string and one or two of the second, picked by the
// index: i = 1 gives three characters, i = 3 gives two because 3 % 3 is 0, and every index
// divisible by 50, zero included, returns a Latin "Contact N" name instead.
QString randomName(int i)
{
    static const QString surnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何林罗高曾单解仇查");
    static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华");
    QString n;
    n += surnames.at(i % surnames.size());
    n += given.at((i / 7) % given.size());
    if (i % 3)
        n += given.at((i / 13) % given.size());
    if (i % 50 == 0)
        return QStringLiteral("Contact %1").arg(i);
    return n;
}

double ms(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument means 10,000 contacts; an argument that is not a number converts to 0,
    // and the file is then written empty.
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    // The screen builds the transliteration rules on a thread of their own while the file is read.
    std::thread warm([] { Pinyin::warmUp(); });
    // The directory and the vCard file in it are removed when dir goes out of scope at the end of
    // main.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.vcf"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            const QString name = randomName(i);
            // Even indexes write version 3.0 cards and odd ones 4.0; the mobile is 3800000000 plus
            // i * 7919 modulo 99999999, padded to ten digits, so i = 1 gives "+86 13800007919",
            // and every fourth card also gets a work number ending in i % 10000 as four digits.
            f.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:%1\r\nN:%2;%3;;;\r\nFN:%4\r\nTEL;TYPE=CELL:+86 1%5\r\n%6END:VCARD\r\n")
                        .arg(i % 2 ? "4.0" : "3.0", name.left(1), name.mid(1), name)
                        .arg(3800000000ll + i * 7919ll % 99999999, 10, 10, QChar('0'))
                        .arg(i % 4 == 0 ? QStringLiteral("TEL;TYPE=WORK:(010) 6552-%1\r\n").arg(i % 10000, 4, 10, QChar('0'))
                                        : QString())
                        .toUtf8());
        }
    }
    QElapsedTimer t;
    t.start();
    // The warm-up thread started before the file was written, so only the part of its work that
    // outlasts the writing is counted here.
    warm.join();
    const double warmWait = ms(t);
    t.restart();
    // Reading, parsing and turning people into entries are timed together as one figure.
    const AddressBook::Result r = AddressBook::readFile(path);
    const QList<AddressBook::Entry> entries = AddressBook::entries(r.people);
    const double readMs = ms(t);

    QList<BXAddressBookModelPtr> data;
    data.reserve(entries.size());
    for (const auto &e : entries)
        data << BXAddressBookModel::fromJson(QJsonObject{{"name", e.name}, {"mobile", e.mobile}});
    t.restart();
    const auto sections = BXAddressBookSections::arrange(data);
    const double sectionMs = ms(t);

    t.restart();
    // One character is transliterated on the main thread and timed alone, so a first-use cost on
    // this thread shows apart from the searches.
    Pinyin::ofCharacter(QChar(u'中'));
    const double icuMs = ms(t);
    BXAddressBookSections::SearchIndex index;
    // Building the index is left out of every timing.
    index.reset(data);
    t.restart();
    // The first query is timed apart from the next, which extends it by one letter as a second
    // keystroke would; the digit query after it times a search by number.
    const int firstHits = int(index.search(QStringLiteral("zh")).size());
    const double firstSearchMs = ms(t);
    t.restart();
    const int hits = int(index.search(QStringLiteral("zha")).size());
    const double searchMs = ms(t);
    t.restart();
    const int numberHits = int(index.search(QStringLiteral("138")).size());
    const double numberMs = ms(t);

    std::printf("contacts %d, entries %lld, sections %lld\n", count, (long long)entries.size(), (long long)sections.size());
    std::printf("read+parse vCard:          %8.2f ms (goal 200)\n", readMs);
    std::printf("section:                   %8.2f ms (goal 50)\n", sectionMs);
    std::printf("waited for the rules:      %8.2f ms (built while the file was written)\n", warmWait);
    std::printf("first pinyin on this thread:%7.2f ms\n", icuMs);
    std::printf("first search (pinyin keys):%8.2f ms (%d hits)\n", firstSearchMs, firstHits);
    std::printf("search keystroke:          %8.2f ms (goal 16, %d hits)\n", searchMs, hits);
    std::printf("number keystroke:          %8.2f ms (goal 16, %d hits)\n", numberMs, numberHits);
    return 0;
}
