// The feed row: frames measured once per article, the relative-time table, and a
// reused row showing exactly what its new record has.
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QBuffer>
#include <QImage>

#include <QJsonObject>
#include <QtTest>

namespace {
// Builds a frame model for one article; the tests read the frames right after setBxArticleModel,
// so that call is where they are measured.
BXHomeRunQuivTableViewCellFrameModelPtr frameOf(const QJsonObject &json)
{
    auto f = std::make_shared<BXHomeRunQuivTableViewCellFrameModel>();
    f->setBxArticleModel(BXArticleModel::fromJson(json));
    return f;
}
QJsonObject full()
{
    // Every field a card can show: a badge (user title 1), a tag, a recommendation, a picture, and
    // a title long enough to stay taller than the picture even on the widest screen in the table.
    // like_count is a string and view_count a number; both show as counts.
    return QJsonObject{{"id", 5}, {"title", "一个很长很长的标题，会折成好几行，一直写下去，直到超过图片的高度为止，再多写一些字，还要再多一些，再写一段很长很长的话，让它在最宽的屏幕上也比图片高"},
                       {"img_url", "http://127.0.0.1:1/p.png"}, {"tag", "原创"}, {"description", "推荐语"},
                       {"create_time", "2026-01-02 03:04:05"}, {"view_count", 12}, {"like_count", "3"},
                       {"user", QJsonObject{{"nickname", "作者"}, {"title", 1}}},
                       {"magazine", QJsonObject{{"id", 9}, {"title", "午后"}}}};
}
}

class TestHomeRow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    // Every test starts on a 375x667 screen, because framesOfACard changes the size.
    void init() { home = std::make_unique<TestHome>(); UI::setScreenSize(QSize(375, 667)); }
    void cleanup() { home.reset(); }

    void relativeTime_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("expected");
        // Measured against 12:00:00 on 2026-05-10. Anything under 60 seconds old shows "刚刚".
        QTest::newRow("under a minute") << "2026-05-10 11:59:30" << "刚刚";
        QTest::newRow("one minute") << "2026-05-10 11:59:00" << "1分钟前";
        // Minutes are whole minutes rounded down: 59m59s before noon gives 59, not 60.
        QTest::newRow("59m59s") << "2026-05-10 11:00:01" << "59分钟前";
        QTest::newRow("one hour") << "2026-05-10 11:00:00" << "1小时前";
        // 23h59m still counts in hours, rounded down to 23.
        QTest::newRow("23h59m") << "2026-05-09 12:01:00" << "23小时前";
        // At 24 hours or more the time becomes month-day.
        QTest::newRow("one day") << "2026-05-09 12:00:00" << "05-09";
        QTest::newRow("older") << "2025-12-31 08:00:00" << "12-31";
        // A time after now shows "刚刚", the same as one just past.
        QTest::newRow("future") << "2026-05-10 13:00:00" << "刚刚";
        // A date without a time does not match the full format, so nothing is shown; the same goes
        // for unreadable and empty strings.
        QTest::newRow("too short") << "2026-05-10" << "";
        QTest::newRow("unreadable") << "yesterday at noon!!" << "";
        QTest::newRow("empty") << "" << "";
    }
    void relativeTime()
    {
        QFETCH(QString, created);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromString("2026-05-10 12:00:00", "yyyy-MM-dd HH:mm:ss");
        // Passing now explicitly keeps the table independent of the clock.
        QCOMPARE(BXHomeRunQuivTableViewCellFrameModel::returnUploadTime(created, now), expected);
    }

    void framesOfACard_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("320x480") << 320 << 480;
        QTest::newRow("375x667") << 375 << 667;
        QTest::newRow("414x736") << 414 << 736;
    }
    void framesOfACard()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        UI::setScreenSize(QSize(w, h));
        const double W = w;
        // Everything: badge, tag, recommendation, picture; the title stops at the picture's height.
        auto f = frameOf(full());
        // The badge has a fixed frame at every screen width.
        QCOMPARE(f->Quiv_Imageview_V_Frame, QRectF(34, 27, 13, 13));
        QVERIFY(!f->Article_editor_btn_Frame.isEmpty());
        // The tag button ends 10 points from the right edge, and the magazine title takes the rest
        // of the line less 45.
        QCOMPARE(f->Article_editor_btn_Frame.right(), W - 10);
        QCOMPARE(f->Magazine_title_label_Frame.width(), W - 45 - f->Article_editor_btn_Frame.width());
        QCOMPARE(f->Article_recommend_label_Frame.y(), 50.5);
        const double G = f->Article_recommend_label_Frame.bottom();
        // The picture is a third of the width, at 0.78125 of that in height, right-aligned 10
        // points in and 5 points below the recommendation. At W 375 that is x 240, width 125,
        // height 97.65625.
        QCOMPARE(f->Article_Imageview_Frame, QRectF(W - W / 3 - 10, G + 5, W / 3, W / 3 * 0.78125));
        // The title gets the width left beside the picture: 375 − 30 − 125 = 220. Its height is
        // cut to the picture's height.
        QCOMPARE(f->Article_content_label_Frame.width(), W - 30 - W / 3);
        QCOMPARE(f->Article_content_label_Frame.height(), f->Article_Imageview_Frame.height());
        const double y = f->Article_Imageview_Frame.bottom() + 5;
        // The counters row starts 5 points below the picture. The time label starts at 114 and
        // runs to 10 points from the right edge.
        QCOMPARE(f->Article_view_btn_Frame, QRectF(10, y, 52, 17));
        QCOMPARE(f->Magazine_time_Lab_Frame, QRectF(114, y, W - 124, 17));
        // The card's height is the counters row's top plus 32.
        QCOMPARE(f->cellHeight, y + 32);

        // Bare: no badge, tag, recommendation or picture; the title has the full width.
        QJsonObject bare{{"id", 6}, {"title", "短标题"}, {"user", QJsonObject{{"title", "0"}}}};
        auto b = frameOf(bare);
        QVERIFY(b->Quiv_Imageview_V_Frame.isEmpty());
        QVERIFY(b->Article_editor_btn_Frame.isEmpty());
        QVERIFY(b->Article_recommend_label_Frame.isEmpty());
        QVERIFY(b->Article_Imageview_Frame.isEmpty());
        QCOMPARE(b->Article_content_label_Frame.x(), 10.0);
        // With no recommendation, the title starts 5 points below 45.5.
        QCOMPARE(b->Article_content_label_Frame.y(), 45.5 + 5);
        QCOMPARE(b->Article_content_label_Frame.width(), W - 20);
        QCOMPARE(b->cellHeight, b->Article_content_label_Frame.bottom() + 5 + 32);
        // heightWithModel reads the cellHeight the frame model already holds.
        QCOMPARE(BXHomeRunQuivTableViewCell::heightWithModel(b), b->cellHeight);

        auto s = frameOf(QJsonObject{{"_type", "suguest_magazine"}, {"list", QJsonArray{}}});
        // The suggested-magazine strip's height depends only on width: at W 375 it is 335/3 + 86 ≈
        // 197.67.
        QCOMPARE(BXHomeRunQuivTableViewCell::heightWithModel(s), (W - 40) / 3 + 86);
    }

    void reusedRowShowsItsOwnRecord()
    {
        BXHomeRunQuivTableViewCell cell(UITableViewCell::Style::Default, "r");
        cell.resize(375, 300);
        auto visible = [&cell](const char *name) { return !cell.findChild<QWidget *>(name)->isHidden(); };
        // A record with no picture, tag or badge hides those views, so a later record must show
        // them again.
        cell.setModel_source(frameOf(QJsonObject{{"id", 1}, {"title", "无图"}}));
        QVERIFY(!visible("Article_Imageview_"));
        QVERIFY(!visible("Quiv_Imageview_V"));
        QVERIFY(!visible("Article_editor_btn_"));
        cell.setModel_source(frameOf(QJsonObject{{"_type", "suguest_magazine"},
                                                 {"list", QJsonArray{QJsonObject{{"id", 3}, {"title", "甲"}}}}}));
        // A strip record swaps the main card for the guess view.
        QVERIFY(cell.guessView());
        QVERIFY(!visible("MainView_"));
        cell.setModel_source(frameOf(full()));
        // The strip is gone only after pending events are processed, so they are processed before
        // guessView() is checked.
        QCoreApplication::processEvents();
        QVERIFY(!cell.guessView());
        QVERIFY(visible("MainView_"));
        for (const char *name : {"Article_Imageview_", "Quiv_Imageview_V", "Article_editor_btn_", "Article_recommend_label_"})
            QVERIFY2(visible(name), name);
        // Each field has its own text form: the magazine as "发布在 《…》", the recommendation in
        // quotes, counts with a leading space, and create_time as month-day because it is more
        // than a day before now.
        QCOMPARE(cell.findChild<QLabel *>("Magazine_UserName_label_")->text(), QString("发布在 《午后》"));
        QCOMPARE(cell.findChild<QLabel *>("Article_recommend_label_")->text(), QString("\"推荐语\""));
        QCOMPARE(cell.findChild<UIButton *>("Article_view_btn_")->title(), QString(" 12"));
        QCOMPARE(cell.findChild<UIButton *>("Article_like_btn_")->title(), QString(" 3"));
        QCOMPARE(cell.findChild<QLabel *>("Magazine_time_Lab_")->text(), QString("01-02"));
    }

    void aReusedViewKeepsItsNewPicture()
    {
        TestServer server;
        auto picture = [](QColor c) {
            QImage img(900, 600, QImage::Format_RGB32);
            img.fill(c);
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            return png;
        };
        // The first address answers late, after the view has been given the second.
        server.setReply("/red.png", TestReply::raw(picture(Qt::red), "image/png"));
        server.setReply("/blue.png", TestReply::raw(picture(Qt::blue), "image/png"));
        // Holding the red answer lets the blue one be set and shown first.
        server.holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/red.png"); });
        UIImageView view;
        const QPixmap placeholder = UIImage::named("image_default");
        BXHomeImages::setImage(&view, server.url("/red.png"), placeholder);
        BXHomeImages::setImage(&view, server.url("/blue.png"), placeholder);
        QTRY_COMPARE(view.image().toImage().pixelColor(1, 1), QColor(Qt::blue));
        QTRY_COMPARE(server.requestCount("/red.png"), 1);
        QTRY_COMPARE(server.heldCount(), 1);
        server.holdAnswers({});
        // releaseHeld() is true when a held answer was let go.
        QVERIFY(server.releaseHeld());
        // The late picture has arrived and been decoded (or failed): it did not replace the second.
        QTRY_COMPARE(BXHomeImages::picturesOnTheirWay(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(view.image().toImage().pixelColor(1, 1), QColor(Qt::blue));
        // Decoded at a bounded size; an empty address shows the placeholder at once.
        QVERIFY(std::max(view.image().width(), view.image().height()) <= 480);
        BXHomeImages::setImage(&view, QString(), placeholder);
        // An equal cacheKey shows that the same placeholder pixmap was set at once, without a
        // load.
        QCOMPARE(view.image().cacheKey(), placeholder.cacheKey());
        QVERIFY(BXHomeImages::memoryCostKB() <= BXHomeImages::memoryLimitKB());
    }

    // Two magazines over 355 points: each tile is u = (355 − 40) / 2 = 157.5 wide. The first
    // starts at x 10 and the second at u + 20 = 177.5.
    void stripTapsHitTheirPictures()
    {
        QVGuessULikeView strip;
        UI::setFrame(&strip, QRectF(0, 0, 355, 200));
        const QList<BXMagazineModelPtr> list{BXMagazineModel::fromJson(QJsonObject{{"id", 1}}),
                                             BXMagazineModel::fromJson(QJsonObject{{"id", 2}})};
        strip.setQuivArray(list);
        strip.layoutIfNeeded();
        const double u = (355 - 40) / 2.0;
        QCOMPARE(strip.magazineAt(QPointF(10 + u / 2, 20)), list[0]);
        QCOMPARE(strip.magazineAt(QPointF(u + 20 + u / 2, 20)), list[1]);
        // The second tile ends at 335, so a tap at x 354 hits no magazine.
        QVERIFY(!strip.magazineAt(QPointF(354, 20)));
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestHomeRow)
#include "tst_home_row.moc"
