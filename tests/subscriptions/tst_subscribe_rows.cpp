/*
 * Builds one table row at a time from JSON records and checks what it shows and what its taps
 * report, with no screen controller around it. The make helper sizes a cell from its class's own
 * heightWithModel, hands it the model and lays it out, so every check reads a laid-out cell. The
 * feed helper builds a magazine record with a chosen number of articles and update_count. Each
 * test slot gets a fresh fixture through init and cleanup, and each test deletes the cells it
 * made.
 */
#include "tests/subscriptions/SubscriptionsFixture.h"

#include "Platform/UI/UIGeometry.h"
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"
#include "Source/Core/TakeMain/UI/BXTakeMainTableCell.h"
#include "Source/Core/TakeMain/UI/BXTakeRecommendTableViewCell.h"

// The rows on their own: the recommended row's own-magazine rule and taps, the feed row's heights,
// new-article lines, red dot and relative times, the subscription row reused for the other kind.
class TestSubscribeRows : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    static BXMagazineModelPtr mag(const QJsonObject &o) { return BXMagazineModel::fromJson(o); }
    template<class C> static C *make(const BXModelPtr &m)
    {
        // The caller owns the returned cell and must delete it; the frame takes the height the
        // class itself reports for this model, so layout sees the size a table would give it.
        auto *c = new C(UITableViewCell::Style::Default, QStringLiteral("id"));
        UI::setFrame(c, QRectF(0, 0, UI::screenWidth(), C::heightWithModel(m)));
        c->setModel_source(m);
        // Laying out here is what creates and fills the subviews the tests read, such as the
        // article box.
        c->layoutIfNeeded();
        return c;
    }
    static QJsonObject feed(int articles, int count, const QString &created = QStringLiteral("2026-01-01 00:00:00"))
    {
        QJsonObject o = magazineJson(5);
        o.insert("create_time", created);
        // Five hours before the real clock, so the feed row's time label reads 5小时前; the format is
        // the one relativeTime accepts.
        o.insert("update_time", QDateTime::currentDateTime().addSecs(-5 * 3600).toString("yyyy-MM-dd HH:mm:ss"));
        o.insert("update_count", count);
        QJsonArray list;
        // Article ids start at 70, so article i has id 70 + i, and the second line's article is 71
        // in feedTaps.
        for (int i = 0; i < articles; ++i)
            list.append(QJsonObject{{"id", 70 + i}, {"title", QStringLiteral("文章%1").arg(i)}});
        o.insert("article_list", list);
        return o;
    }
    static QStringList lines(BXTakeMainTableCell *c)
    {
        QStringList out;
        // Reads up to three title labels named articleTitle0 to articleTitle2; a missing label is
        // skipped, and a row without a box gives an empty list.
        if (UIView *box = c->articleBox())
            for (int i = 0; i < 3; ++i)
                if (auto *l = box->findChild<QLabel *>(QStringLiteral("articleTitle%1").arg(i)))
                    out << l->text();
        return out;
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The button hides only on the signed-in user's own magazine; signed out nothing is one's own.
    void recommendOwnMagazine_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QJsonValue>("owner");
        QTest::addColumn<bool>("visible");
        QTest::newRow("mine") << 42 << QJsonValue(42) << false;
        QTest::newRow("mine as text") << 42 << QJsonValue("42") << false;
        QTest::newRow("someone else's") << 42 << QJsonValue(7) << true;
        // A null owner means the user_id field is removed entirely, not set to null.
        QTest::newRow("signed out, no owner") << 0 << QJsonValue() << true;
        // Signed out, an owner of 0 still does not match, so the button stays.
        QTest::newRow("signed out, owner 0") << 0 << QJsonValue(0) << true;
    }
    void recommendOwnMagazine()
    {
        QFETCH(int, account);
        QFETCH(QJsonValue, owner);
        QFETCH(bool, visible);
        // An account of 0 means no sign-in at all.
        if (account)
            f.signIn(account);
        QJsonObject o = magazineJson(3, 0);
        o.remove("user_id");
        if (!owner.isNull())
            o.insert("user_id", owner);
        auto *c = make<BXTakeRecommendTableViewCell>(mag(o));
        QCOMPARE(!c->take_dingyue_btn_()->isHidden(), visible);
        delete c;
    }

    // "已订阅" or "订阅" by the record (absent reads as not subscribed); taps report the record, none without one.
    void recommendTapsAndTitles()
    {
        QJsonObject o = magazineJson(3, 1);
        auto *c = make<BXTakeRecommendTableViewCell>(mag(o));
        QCOMPARE(c->take_dingyue_btn_()->currentTitle(), QString("已订阅"));
        QCOMPARE(c->title_label_()->text(), QString("荟页3"));
        o.remove("is_subscribed");
        c->setModel_source(mag(o));
        c->layoutIfNeeded();
        QCOMPARE(c->take_dingyue_btn_()->currentTitle(), QString("订阅"));
        int list = 0, sub = 0;
        // A call with a model adds 1 and one without adds 100, so a total of 1 proves exactly one
        // call and that it carried the record.
        c->setOnClickRecommendListCallBack([&](const BXMagazineModelPtr &m) { list += m ? 1 : 100; });
        c->setOnClickDingYueListCallBack([&](const BXMagazineModelPtr &m) { sub += m ? 1 : 100; });
        c->onClickRecommendBtn();
        c->onClickDingYueBtn();
        QCOMPARE(list, 1);
        QCOMPARE(sub, 1);
        // A cell with no model must not call back, so list stays at 1 after its tap.
        auto *empty = make<BXTakeRecommendTableViewCell>(nullptr);
        empty->setOnClickRecommendListCallBack([&](const BXMagazineModelPtr &) { ++list; });
        empty->onClickRecommendBtn();
        QCOMPARE(list, 1);
        // Laid out again, nothing grows.
        const QRectF before = UI::frame(c->take_dingyue_btn_());
        // Two layout passes in a row; a frame that changed would mean layout adds to sizes it had
        // already set.
        c->setNeedsLayout();
        c->layoutIfNeeded();
        c->setNeedsLayout();
        c->layoutIfNeeded();
        QCOMPARE(UI::frame(c->take_dingyue_btn_()), before);
        delete c;
        delete empty;
    }

    // Heights, lines and their titles by the number of articles and update_count.
    void feedLines_data()
    {
        QTest::addColumn<int>("articles");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("height");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("dot");
        // Heights are design units later multiplied by designScale: no articles 51, one 65, two
        // 90, three or more 110. The lines follow update_count, not the array: five articles with
        // a count of 12 give three lines ending 等12篇文章, and three articles with a count of 2 leave
        // the third line empty.
        QTest::newRow("none") << 0 << 0 << 51.0 << QStringList() << false;
        QTest::newRow("one") << 1 << 1 << 65.0 << QStringList{"《文章0》"} << true;
        QTest::newRow("two") << 2 << 2 << 90.0 << QStringList{"《文章0》", "《文章1》"} << true;
        QTest::newRow("three of three") << 3 << 3 << 110.0 << QStringList{"《文章0》", "《文章1》", "《文章2》"} << true;
        QTest::newRow("five of twelve") << 5 << 12 << 110.0 << QStringList{"《文章0》", "《文章1》", "《文章2》等12篇文章"} << true;
        QTest::newRow("three, count two") << 3 << 2 << 110.0 << QStringList{"《文章0》", "《文章1》", ""} << true;
    }
    void feedLines()
    {
        QFETCH(int, articles);
        QFETCH(int, count);
        QFETCH(double, height);
        QFETCH(QStringList, titles);
        QFETCH(bool, dot);
        const double k = UI::designScale();
        auto m = mag(feed(articles, count));
        QCOMPARE(BXTakeMainTableCell::heightWithModel(m), height * k);
        auto *c = make<BXTakeMainTableCell>(m);
        QCOMPARE(lines(c), titles);
        QCOMPARE(c->bage_number_label_()->isHidden(), !dot);
        // The box's tag is 1000 times the lines used, capped at three, so five articles give 3000.
        if (articles)
            QCOMPARE(UI::tag(c->articleBox()), 1000 * std::min(articles, 3));
        else
            QVERIFY(!c->articleBox());
        QCOMPARE(c->updata_time_label_()->text(), QString("5小时前"));
        // Filled again: one box, the same lines.
        c->setNeedsLayout();
        c->layoutIfNeeded();
        QCOMPARE(lines(c), titles);
        int boxes = 0;
        // Counts direct children of the content view named articleBox with a positive tag, so a
        // second fill that added a box instead of reusing the old one would give 2.
        for (QObject *o : c->contentView()->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->objectName() == "articleBox" && w->parent() == c->contentView()
                                                    && UI::tag(w) > 0)
                ++boxes;
        QCOMPARE(boxes, articles ? 1 : 0);
        delete c;
    }

    // Cover taps report the magazine; title lines their article; a missing article nothing. An empty
    // create_time shows no time.
    void feedTaps()
    {
        // An empty create_time string, which the time label must leave blank.
        auto m = mag(feed(2, 2, QString()));
        auto *c = make<BXTakeMainTableCell>(m);
        QCOMPARE(c->updata_time_label_()->text(), QString());
        QList<qint64> opened;
        int magazines = 0;
        c->setOnClickArticleCallBack([&](const BXArticleModelPtr &a) { opened << a->base_id().longLongValue(); });
        c->setOnClickTakeMagazineListCallBack([&](const BXMagazineModelPtr &) { ++magazines; });
        f.tap(c->articleBox()->findChild<UIButton *>("articleLine1"));
        // With only two articles there is no third, so this reports nothing and opened keeps a
        // single id.
        c->onClickArticle2();
        f.tap(c->list_btn_());
        QCOMPARE(opened, QList<qint64>{71});
        QCOMPARE(magazines, 1);
        delete c;
    }

    // The time table across its boundaries: ≥ at an hour and a day, the future "刚刚", unreadable "".
    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<QString>("text");
        // Minutes, hours and days round down: 3594 s is 59.9 minutes and reads 59分钟前, 5400 s reads
        // 1小时前, and 258336 s (2.99 days) reads 2天前; exactly 3600 s and 86400 s already move to the
        // next unit, and 30 s reads 0分钟前.
        QTest::newRow("30 s") << qint64(30) << "0分钟前";
        QTest::newRow("59.9 min") << qint64(3594) << "59分钟前";
        QTest::newRow("one hour") << qint64(3600) << "1小时前";
        QTest::newRow("1.5 h") << qint64(5400) << "1小时前";
        QTest::newRow("5 h") << qint64(5 * 3600) << "5小时前";
        QTest::newRow("just under a day") << qint64(86399) << "23小时前";
        QTest::newRow("one day") << qint64(86400) << "1天前";
        QTest::newRow("2.99 days") << qint64(258336) << "2天前";
        QTest::newRow("3 days") << qint64(3 * 86400) << "3天前";
        // A time 120 s after now reads 刚刚.
        QTest::newRow("future") << qint64(-120) << "刚刚";
    }
    void relativeTimes()
    {
        QFETCH(qint64, ago);
        QFETCH(QString, text);
        // A fixed now keeps the boundaries exact instead of racing the real clock.
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0, 0));
        QCOMPARE(BXSubscribeViews::relativeTime(now.addSecs(-ago).toString("yyyy-MM-dd HH:mm:ss"), now), text);
    }
    void unreadableTimes()
    {
        // A month of 13, a word and a date with no time all give an empty string.
        for (const char *t : {"", "2026-13-45 99:00:00", "昨天", "2026-03-01"})
            QCOMPARE(BXSubscribeViews::relativeTime(QString::fromUtf8(t)), QString());
    }

    // A subscription row reused for the other kind shows and reports only its new record.
    void subscriptionRowReused()
    {
        f.signIn(42);
        // Starts as a special topic, so the second model must replace what the first one showed
        // rather than add to it.
        auto *c = make<BXMySubscribeTableCell>(BXSpecialModel::fromJson(specialJson(1, 0)));
        QCOMPARE(c->kindLabel()->text(), QString("专题"));
        QVERIFY(c->subscribeBtn_()->isSelected());
        c->setModel_source(mag(magazineJson(9, 1, 42)));
        c->layoutIfNeeded();
        QCOMPARE(c->kindLabel()->text(), QString("荟页"));
        QCOMPARE(c->titleLab_()->text(), QString("荟页9"));
        QVERIFY(c->subscribeBtn_()->isHidden()); // my own magazine
        // The special model from the first fill is cleared, so the tap below can report only the
        // magazine.
        QVERIFY(!c->bxSpecialModel());
        BXMagazineModelPtr gotMag;
        BXSpecialModelPtr gotSp;
        c->setOnClickMagazineCallBack([&](const BXMagazineModelPtr &m, const BXSpecialModelPtr &s, UIButton *) {
            gotMag = m;
            gotSp = s;
        });
        c->onClickMagazine();
        QVERIFY(gotMag && !gotSp);
        QCOMPARE(gotMag->base_id().longLongValue(), 9);
        const QRectF before = UI::frame(c->numberLab_());
        c->setNeedsLayout();
        c->layoutIfNeeded();
        QCOMPARE(UI::frame(c->numberLab_()), before);
        // With no model the height is 76, not multiplied by designScale.
        QCOMPARE(BXMySubscribeTableCell::heightWithModel(nullptr), 76.0);
        delete c;
    }
};

QTEST_MAIN(TestSubscribeRows)
#include "tst_subscribe_rows.moc"
