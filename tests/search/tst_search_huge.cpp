#include "tests/search/SearchFixture.h"

#include "Platform/Foundation/ProcessStats.h"
#include "Platform/UI/UIControls.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"
#include "Source/Core/TakeMain/UI/BXSerchHuYeTableViewCell.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "tests/support/AddressChecker.h"

#include <QElapsedTimer>
#include <malloc.h>

// Search answers of 100,000 entries each: every list makes rows of the head of the answer only,
// its first rows in order, a next page still comes after them, and opening and leaving the
// screen again and again leaves the memory where the first time left it.
class TestSearchHuge : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    const QString path = QStringLiteral("/api.php/search/search");
    static constexpr int kEntries = 100000;

    // One answer per type, made once: the whole list in one page, and a next page after it.
    void serveHuge()
    {
        static const char *keys[5] = {"", "magazine_list", "article_list", "user_list", "special_list"};
        for (int type = 1; type <= 4; ++type) {
            QJsonArray rows;
            for (int i = 0; i < kEntries; ++i)
                rows.append(type == 1 ? magazineRow(i + 1) : type == 2 ? articleRow(i + 1)
                                                            : type == 3 ? userRow(i + 1) : specialRow(i + 1));
            const QJsonObject next{{"rel", "next_page"}, {"method", "GET"},
                                   {"href", f.server->url(QStringLiteral("/api.php/search/next?type=%1").arg(type))}};
            f.server->setReply(QStringLiteral("%1?type=%2").arg(path).arg(type),
                               TestReply::json(envelope(QJsonObject{{keys[type], rows}, {"next_page", next}})));
            const QJsonArray more{type == 1 ? magazineRow(-1) : type == 2 ? articleRow(-1)
                                                : type == 3 ? userRow(-1) : specialRow(-1)};
            f.server->setReply(QStringLiteral("/api.php/search/next?type=%1").arg(type),
                               TestReply::json(envelope(QJsonObject{{keys[type], more}})));
        }
    }
    BXSearchViewController *open()
    {
        auto *s = new BXSearchViewController();
        s->setSearchText(QStringLiteral("k"));
        return f.push(s);
    }
    void leave(QPointer<BXSearchViewController> s)
    {
        f.tap(f.find<UIButton>(s, "backButton"));
        f.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(s.isNull());
    }
    // The name the first row's record gives ("荟页1", "文章1", "用户1", "专题1").
    static QString firstName(BXSearchViewController *s, int tag)
    {
        static const char *fields[4] = {"title", "title", "nickname", "name"};
        const BXModelAryPtr rows = PullingTable(s->tableView(tag)).getDataAryInSectionTag(QString::number(tag + 1));
        return rows && !rows->isEmpty() ? rows->rows.first()->fieldText(QString::fromLatin1(fields[tag])) : QString();
    }

private Q_SLOTS:
    // The heap as Quiv's main sets it up: two arenas.
    void initTestCase() { ::mallopt(M_ARENA_MAX, 2); }
    void init()
    {
        f.setUp();
        setSearchLaunch(*f.server);
        serveHuge();
    }
    void cleanup() { f.tearDown(); }

    // Each of the four lists shows the head of its answer, and the next page follows it.
    void eachListMakesRowsOfTheHeadOnly()
    {
        auto *s = open();
        const struct { const char *button; int tag; const char *first; } tabs[] = {
            {"special_btn_", 3, "专题1"}, {"huiye_btn_", 0, "荟页1"}, {"wenzhang_btn_", 1, "文章1"}, {"user_btn_", 2, "用户1"}};
        for (const auto &t : tabs) {
            QElapsedTimer clock;
            clock.start();
            if (t.tag != 3)
                f.tap(f.find<UIButton>(s, t.button));
            const QString section = QString::number(t.tag + 1);
            QTRY_VERIFY(rowCount(s->tableView(t.tag), section) > 0);
            qInfo("%d entries, list %s: rows after %lld ms", kEntries, t.button, clock.elapsed());
            const int shown = rowCount(s->tableView(t.tag), section);
            QVERIFY2(shown >= 20 && shown <= 200, qPrintable(QString::number(shown)));
            QCOMPARE(firstName(s, t.tag), QString::fromUtf8(t.first));
            s->tableView(t.tag)->layoutIfNeeded();
            QVERIFY(s->tableView(t.tag)->cellForRowAtIndexPath({0, 0}));
            QVERIFY(!s->tableView(t.tag)->reachedTheEnd());
        }
        // The next page adds its rows after the head.
        const int before = rowCount(s->tableView(2), "3");
        s->requestInTable(s->tableView(2), false);
        QTRY_COMPARE(rowCount(s->tableView(2), "3"), before + 1);
    }

    // Opening the four lists and leaving, ten times: the memory stays where the first time left it.
    void leavingGivesTheMemoryBack()
    {
        if (kUnderAddressSanitizer)
            QSKIP("the address checker's allocator keeps what is freed");
        double afterFirst = 0;
        for (int round = 0; round < 10; ++round) {
            QPointer<BXSearchViewController> s = open();
            for (const char *button : {"huiye_btn_", "wenzhang_btn_", "user_btn_"})
                f.tap(f.find<UIButton>(s, button));
            for (int tag = 0; tag < 4; ++tag)
                QTRY_VERIFY(rowCount(s->tableView(tag), QString::number(tag + 1)) > 0);
            leave(s);
            waitForAnswers(path);
            if (round == 0)
                afterFirst = ProcessStats::residentMegabytes();
        }
        const double afterTen = ProcessStats::residentMegabytes();
        qInfo("resident after the first time %.0f MB, after the tenth %.0f MB", afterFirst, afterTen);
        QVERIFY2(afterTen < afterFirst + 40, qPrintable(QStringLiteral("%1 -> %2 MB").arg(afterFirst).arg(afterTen)));
    }
};

QTEST_MAIN(TestSearchHuge)
#include "tst_search_huge.moc"
