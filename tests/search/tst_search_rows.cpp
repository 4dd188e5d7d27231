/*
 * Builds each kind of search result row on its own at a set screen size and checks its height,
 * label frames, button states and texts against values the test works out itself. The row helper
 * makes a cell of the asked type, gives it a record, sets its frame to the screen width and the
 * asked height, and lays it out. Setting a second record on that same cell then shows whether
 * state from the first record is cleared. Each test starts from a fresh test home, reset paths,
 * defaults and account store, and a 375 by 667 screen.
 */
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSerchHuYeTableViewCell.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "tests/support/TestHome.h"

#include <QJsonObject>
#include <QtTest>
#include <memory>

// The result rows drawn on their own: sizes per screen, states per record, and
// a reused row showing only its own record.
class TestSearchRows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    // Makes a laid-out row of type C, full screen width and the given height. The record is set
    // before the frame and layout, so the first layout pass already sees it. viewType reaches only
    // QVSpecialListCell, and only when it is not negative, so -1 leaves that cell's own kind.
    template<class C> std::unique_ptr<C> row(const BXModelPtr &m, double height, int viewType = -1)
    {
        auto c = std::make_unique<C>(UITableViewCell::Style::Default, QStringLiteral("id"));
        if constexpr (std::is_same_v<C, QVSpecialListCell>)
            if (viewType >= 0)
                c->setViewType(viewType);
        c->setModel_source(m);
        UI::setFrame(c.get(), QRectF(0, 0, UI::screenWidth(), height));
        c->layoutIfNeeded();
        return c;
    }
    // Stores an account with this id as the signed-in copy. A cell that already has its record
    // does not pick the change up by itself, so the tests set the record again and lay out after
    // calling this.
    void signIn(qint64 id)
    {
        BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", id}, {"username", "u"}});
    }

private Q_SLOTS:
    // The 375 by 667 screen set here is the base the k factors below divide by 320.
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        BXCDataHelper::resetForTests();
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        UI::setScreenSize(QSize(375, 667));
    }
    // Puts the screen back after data rows that switch to 320 or 414 wide screens.
    void cleanup() { UI::setScreenSize(QSize(375, 667)); }

    // The row is measured at the width its title is drawn in.
    void articleRowHeight_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("one line 375") << QSize(375, 667) << QStringLiteral("短标题");
        QTest::newRow("one line 320") << QSize(320, 568) << QStringLiteral("短标题");
        // The row names give the number of lines each title should wrap to at that screen width.
        QTest::newRow("three lines 320") << QSize(320, 568)
                                         << QStringLiteral("手冲咖啡入门：从磨豆到萃取的十个细节——写给每一个在忙碌生活里仍想认真读完一篇长文章的人");
        QTest::newRow("two lines 414") << QSize(414, 736) << QStringLiteral("独立书店还能活下去吗？我们走访了六家店，和店主们聊了聊经营的难处");
    }
    void articleRowHeight()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, title);
        UI::setScreenSize(screen);
        // Scale of the screen width against a 320 base: 375 gives 1.171875 and 414 gives 1.29375.
        const double k = screen.width() / 320.0;
        const auto article = BXArticleModel::fromJson(QJsonObject{
            {"id", 1}, {"title", title}, {"magazine", QJsonObject{{"title", "杂志"}}}});
        const double h = BXSearchArticleTableCell::heightWithModel(article);
        // The title is measured at 290 scaled and floored: at 375 that is 290 * 1.171875 = 339.84,
        // floored to 339.
        const double measured = SizeCalculate::sc_calculateHeightInFont(title, UIFont::systemFont(16), std::floor(290 * k));
        // A title under one 23 high line keeps the base height 56 * k, for example 65.625 at 375;
        // a taller title adds only what goes past 23.
        QCOMPARE(h, measured < 23 ? 56 * k : measured - 23 + 56 * k);
        auto c = row<BXSearchArticleTableCell>(article, h);
        QCOMPARE(UI::frame(c->title_label_()).width(), std::floor(290 * k));
        // The label is never shorter than one 23 high line, even for a short title.
        QCOMPARE(UI::frame(c->title_label_()).height(), std::max(23.0, measured));
        // The drawn text needs no more room than the label has.
        const QRectF drawn = QFontMetricsF(c->title_label_()->font())
                                 .boundingRect(QRectF(QPointF(0, 0), QSizeF(c->title_label_()->width(), 10000)),
                                               Qt::TextWordWrap, title);
        // The half point allows for rounding between the measuring call and the font metrics.
        QVERIFY(drawn.height() <= UI::frame(c->title_label_()).height() + 0.5);
        // The gap under the title is 2 on screens 480 high or less or exactly 568 high, otherwise
        // 8, so the 320 by 568 rows use 2 and the 375 and 414 rows use 8.
        const double gap = (screen.height() <= 480 || screen.height() == 568) ? 2 : 8;
        QCOMPARE(UI::frame(c->take_description_label_()).y(), UI::frame(c->title_label_()).bottom() + gap);
        QCOMPARE(c->take_description_label_()->text(), QString("来自《杂志》"));
        QVERIFY(UI::frame(c->take_description_label_()).bottom() <= h + 0.5);
    }

    void magazineRowButton()
    {
        auto mag = BXMagazineModel::fromJson(QJsonObject{{"id", 5}, {"title", "T"}, {"user_id", 42}, {"is_subscribed", 1}, {"subscribe_count", 3}, {"article_count", 4}});
        auto c = row<BXSerchHuYeTableViewCell>(mag, BXSerchHuYeTableViewCell::heightWithModel(mag));
        // 78 scaled to the 375 screen: 78 * 1.171875 = 91.40625.
        QCOMPARE(BXSerchHuYeTableViewCell::heightWithModel(mag), 78 * 375 / 320.0);
        // While the magazine belongs to another account, the subscribe button shows and the count
        // label is hidden, though its text is already filled in.
        QVERIFY(!c->take_dingyue_btn_()->isHidden());
        QCOMPARE(c->take_dingyue_btn_()->title(), QString("已订阅"));
        QVERIFY(c->dingyue_number_label_()->isHidden());
        QCOMPARE(c->dingyue_number_label_()->text(), QString("订阅 3    文章 4"));
        // Once the signed-in account has the magazine's user_id 42, setting the record again hides
        // the subscribe button.
        signIn(42);
        c->setModel_source(mag);
        c->layoutIfNeeded();
        QVERIFY(c->take_dingyue_btn_()->isHidden());
        // A tap on a row without a record does nothing.
        auto empty = row<BXSerchHuYeTableViewCell>(nullptr, 91);
        int calls = 0;
        empty->setOnClickHuiyeListCallBack([&calls](const BXMagazineModelPtr &) { ++calls; });
        QTest::mouseClick(empty->list_btn_(), Qt::LeftButton);
        QCOMPARE(calls, 0);
    }

    void specialListRowStates_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("following");
        QTest::addColumn<int>("follower");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("border");
        QTest::addColumn<int>("font");
        // following picks the button state: set gives a selected button, set together with
        // follower gives the mutual title, and unset gives the red follow title whatever follower
        // is. The short 320 screens shrink the font, 14 to 11 and 12 to 9.
        QTest::newRow("follows me only") << QSize(375, 667) << 0 << 1 << false << "关注" << "#ff4646" << 14;
        QTest::newRow("follows me only, short") << QSize(320, 568) << 0 << 1 << false << "关注" << "#ff4646" << 11;
        QTest::newRow("mutual") << QSize(375, 667) << 1 << 1 << true << "相互关注" << "#8b8b8b" << 12;
        QTest::newRow("mutual, short") << QSize(320, 480) << 1 << 1 << true << "相互关注" << "#8b8b8b" << 9;
        QTest::newRow("followed") << QSize(375, 667) << 1 << 0 << true << "已关注" << "#333333" << 14;
        QTest::newRow("none") << QSize(375, 667) << 0 << 0 << false << "关注" << "#ff4646" << 14;
    }
    void specialListRowStates()
    {
        QFETCH(QSize, screen);
        QFETCH(int, following);
        QFETCH(int, follower);
        QFETCH(bool, selected);
        QFETCH(QString, title);
        QFETCH(QString, border);
        QFETCH(int, font);
        UI::setScreenSize(screen);
        auto user = BXUser::fromJson(QJsonObject{{"id", 9}, {"nickname", "N"}, {"following_status", following},
                                                 {"follower_status", follower}, {"title", 1}});
        // Kind 1 is used with user records in these tests, and kind 0 with special records.
        auto c = row<QVSpecialListCell>(user, QVSpecialListCell::heightWithModel(user), 1);
        BXBorderButton *b = c->subscribeBtn_();
        QCOMPARE(b->isSelected(), selected);
        QCOMPARE(b->currentTitle(), title);
        QCOMPARE(b->borderColor().name(), border);
        // The font size is compared as a rounded point size, or as a pixel size when no point size
        // is set.
        QCOMPARE(b->font().pointSizeF() > 0 ? qRound(b->font().pointSizeF()) : b->font().pixelSize(), font);
        QVERIFY(!c->user_V_()->isHidden());
        const bool small = screen.width() == 320;
        // 320 wide screens get a 40 by 20 button and a 25 high label; the others get 60 by 27 and
        // 30.
        QCOMPARE(UI::frame(b).size(), small ? QSizeF(40, 20) : QSizeF(60, 27));
        QCOMPARE(UI::frame(c->specialLab_()).height(), small ? 25.0 : 30.0);
    }

    void specialListRowReuseAndKinds()
    {
        // The height depends only on the kind of record: special 124, user 75, and a label record
        // 0.
        QCOMPARE(QVSpecialListCell::heightWithModel(BXSpecialModel::fromJson(QJsonObject{{"id", 1}})), 124.0);
        QCOMPARE(QVSpecialListCell::heightWithModel(BXUser::fromJson(QJsonObject{{"id", 1}})), 75.0);
        QCOMPARE(QVSpecialListCell::heightWithModel(BXLabel::fromJson(QJsonObject{{"id", 1}})), 0.0);
        auto subscribed = BXSpecialModel::fromJson(QJsonObject{{"id", 1}, {"name", "A"}, {"is_subscribed", 1}});
        auto c = row<QVSpecialListCell>(subscribed, 124, 0);
        QVERIFY(c->subscribeBtn_()->isSelected());
        QCOMPARE(c->subscribeBtn_()->borderColor().name(), QString("#8b8b8b"));
        QCOMPARE(c->subscribeBtn_()->currentTitle(), QString("已订阅"));
        auto plain = BXSpecialModel::fromJson(QJsonObject{{"id", 2}, {"name", "B"}});
        // Setting an unsubscribed record on the reused row clears the selection and the grey
        // border.
        c->setModel_source(plain);
        c->layoutIfNeeded();
        QVERIFY(!c->subscribeBtn_()->isSelected());
        QCOMPARE(c->subscribeBtn_()->borderColor().name(), QString("#333333"));
        // updateModelData writes the new subscribe state into the record itself as well as
        // selecting the button.
        c->updateModelData(1);
        QCOMPARE(plain->is_subscribed().intValue(), 1);
        QVERIFY(c->subscribeBtn_()->isSelected());
        // Own row: no button; a plain user after a verified one: no badge.
        signIn(9);
        auto me = BXUser::fromJson(QJsonObject{{"id", 9}, {"title", 1}});
        // Own user row: the follow button is hidden, while the badge for the title flag still
        // shows.
        auto u = row<QVSpecialListCell>(me, 75, 1);
        QVERIFY(u->subscribeBtn_()->isHidden());
        QVERIFY(!u->user_V_()->isHidden());
        // A plain user set on the same row hides the badge the previous record turned on and shows
        // the button again.
        u->setModel_source(BXUser::fromJson(QJsonObject{{"id", 10}}));
        u->layoutIfNeeded();
        QVERIFY(u->user_V_()->isHidden());
        QVERIFY(!u->subscribeBtn_()->isHidden());
    }

    void userRowFollowButton()
    {
        const double k = 375 / 320.0;
        // Even with no record the height is 73 scaled: 73 * 1.171875 = 85.546875.
        QCOMPARE(BXInterestOrFansTableCell::heightWithModel(nullptr), 73 * k);
        auto user = BXUser::fromJson(QJsonObject{{"id", 3}, {"nickname", "N"}, {"following_status", 1}, {"follower_status", 1}});
        auto c = row<BXInterestOrFansTableCell>(user, 73 * k);
        QVERIFY(c->actionBtn_()->isSelected());
        QCOMPARE(c->actionBtn_()->currentTitle(), QString("相互关注"));
        // The action button frame is the 320-based layout 265, 9, 42, 21 multiplied by k.
        QCOMPARE(UI::frame(c->actionBtn_()), QRectF(265 * k, 9 * k, 42 * k, 21 * k));
        QVERIFY(c->icon_V()->isHidden());
        UIButton *got = nullptr;
        // The callback gets the very button that was tapped, so its caller can change that button.
        c->setOnClickActionCallBack([&got](const BXUserPtr &, UIButton *b) { got = b; });
        QTest::mouseClick(c->actionBtn_(), Qt::LeftButton);
        QCOMPARE(got, c->actionBtn_());
        // The record is changed in place; setNeedsLayout makes the second layoutIfNeeded lay the
        // row out again and read following_status 0, whatever the first call did.
        user->setFollowing_status(0);
        c->layoutIfNeeded();
        c->setNeedsLayout();
        c->layoutIfNeeded();
        QCOMPARE(c->actionBtn_()->currentTitle(), QString("关注"));
    }
};

QTEST_MAIN(TestSearchRows)
#include "tst_search_rows.moc"
