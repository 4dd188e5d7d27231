/*
 * Tests BXShareView on its own: where the sheet sits before and after openview, its row layout and
 * caption colours, the target row's cells and icons, and which callbacks each tap fires. init
 * resets the home, paths and defaults, sets the scheduler's time scale to 0 and turns animations
 * off. With that setup, the tests read final positions right after openview returns. Most tests
 * parent the sheet to a local window, so the sheet is deleted with that window.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/Widgets/BXBundleImage.h"
#include "tests/support/TestHome.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

class TestShareSheet : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestHome> m_home;

    // Finds a descendant by object name, or gives null when there is none.
    static QWidget *child(QWidget *root, const QString &name) { return root->findChild<QWidget *>(name); }

private slots:
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
    }
    void cleanup() { m_home.reset(); }

    // The sheet rests whole on the bottom edge; a report row shows only when someone answers
    // it, so a sheet without one has no blank row; the captions keep their colours.
    void openPosition_data()
    {
        // The open height is 182 with a report row and 138 without, so the report row is 44 high.
        // A type 0 sheet whose report callback is unset also gets 138, so the row depends on the
        // callback and not on the type.
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("reportAnswered");
        QTest::addColumn<int>("height");
        QTest::newRow("568, with report") << QSize(320, 568) << 0 << true << 182;
        QTest::newRow("568, cancel only") << QSize(320, 568) << 1 << false << 138;
        QTest::newRow("480, with report") << QSize(320, 480) << 0 << true << 182;
        QTest::newRow("480, report unanswered") << QSize(320, 480) << 0 << false << 138;
        QTest::newRow("667, cancel only") << QSize(375, 667) << 1 << false << 138;
    }
    // Example for 320 by 568 with a report row: the sheet starts at y 568, then opens at y 568 −
    // 182 = 386 with geometry (0, 386, 320, 182), while the backdrop level goes from 0 to 1.
    void openPosition()
    {
        QFETCH(QSize, screen);
        QFETCH(int, type);
        QFETCH(bool, reportAnswered);
        QFETCH(int, height);
        QWidget window;
        window.resize(screen);
        auto *sheet = new BXShareView(QRect(QPoint(0, 0), screen), type, &window);
        if (reportAnswered)
            sheet->setOnClickJuBaoCallBack([] {});
        window.show();
        QCOMPARE(sheet->sheet()->y(), screen.height()); // starts below the screen
        QCOMPARE(sheet->backdropLevel(), 0.0);
        sheet->openview();
        QCOMPARE(sheet->sheetHeight(), height);
        QCOMPARE(sheet->openSheetY(), double(screen.height() - height));
        QCOMPARE(sheet->sheet()->geometry(), QRect(0, screen.height() - height, screen.width(), height));
        QCOMPARE(sheet->backdropLevel(), 1.0);
        QCOMPARE(sheet->backdrop()->geometry(), QRect(QPoint(0, 0), screen));
        // Rows: title, targets, report (when answered), cancel; the last one ends the sheet.
        QCOMPARE(child(sheet, "titleRow")->geometry(), QRect(0, 0, screen.width(), 34));
        QCOMPARE(child(sheet, "targetRow")->geometry(), QRect(0, 34, screen.width(), 60));
        QWidget *report = child(sheet, "reportRow");
        QCOMPARE(report && report->isVisibleTo(sheet), reportAnswered);
        // QRect::bottom is inclusive, so bottom + 1 equal to the height means the cancel row ends
        // exactly at the sheet's lower edge.
        QCOMPARE(child(sheet, "cancelRow")->geometry().bottom() + 1, height);
        QCOMPARE(sheet->findChild<QLabel *>("titleLabel")->text(), QString("分享内容到"));
        // The captions as drawn.
        const QImage shot = sheet->sheet()->grab().toImage();
        // Scans the row's rectangle and scales each point into the grabbed image, which can be
        // larger than the widget on high-density screens; the colour must match exactly.
        auto hasColour = [&](QWidget *row, const QColor &c) {
            const QRect r = row->geometry();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (shot.pixelColor(x * shot.width() / sheet->sheet()->width(), y * shot.height() / height) == c)
                        return true;
            return false;
        };
        QVERIFY(hasColour(child(sheet, "cancelRow"), QColor(220, 61, 52)));
        if (reportAnswered)
            QVERIFY(hasColour(report, QColor(68, 121, 250)));
    }

    // Without a share record the row offers no targets and says why.
    void nothingToShare()
    {
        QWidget window;
        window.resize(320, 480);
        auto *sheet = new BXShareView(QRect(0, 0, 320, 480), 1, &window);
        // With sharing unavailable, the target scroll area must be hidden and the explanatory
        // label shown instead.
        sheet->setShareAvailable(false);
        window.show();
        sheet->openview();
        QVERIFY(!sheet->findChild<QScrollArea *>("shareTargetScroll")->isVisibleTo(sheet));
        QVERIFY(sheet->findChild<QLabel *>("nothingToShare")->isVisibleTo(sheet));
    }

    void targetRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("414") << 414;
    }
    // The cell width is c = width / 320 × 52. At 320, c is 52, so the content is 30 + 312 = 342
    // wide and cell 1 sits at (57, 0, 52, 60). Each cell, tagged 600 + i, holds a 41 by 41 button
    // tagged i, centred within one pixel.
    void targetRow()
    {
        QFETCH(int, width);
        BXShareView sheet(QRect(0, 0, width, 568), 0);
        const double c = width / 320.0 * 52.0;
        auto *scroll = sheet.findChild<QScrollArea *>("shareTargetScroll");
        QVERIFY(scroll);
        QCOMPARE(scroll->size(), QSize(width, 60));
        QCOMPARE(scroll->widget()->width(), qRound(6 * 5 + 6 * c));
        for (int i = 0; i < 6; ++i) {
            QWidget *cell = UI::viewWithTag(scroll->widget(), 600 + i);
            QVERIFY(cell);
            QCOMPARE(cell->geometry(), QRectF(i * c + 5, 0, c, 60).toRect());
            auto *button = qobject_cast<QPushButton *>(UI::viewWithTag(cell, i));
            QVERIFY(button);
            QCOMPARE(button->size(), QSize(41, 41));
            QVERIFY(qAbs(button->geometry().center().x() - cell->width() / 2) <= 1);
            QVERIFY(qAbs(button->geometry().center().y() - 30) <= 1);
        }
        for (int i = 0; i < 6; ++i)
            QVERIFY2(BXBundleImage::exists(BXShareView::iconNameForTag(i)), qPrintable(BXShareView::iconNameForTag(i)));
        QCOMPARE(BXShareView::iconNameForTag(0), QString("icon_share_weixin"));
        QCOMPARE(BXShareView::iconNameForTag(5), QString("icon_share_fuzhi"));
    }

    // Every active tap reports close first, followed by report or share with the tag; a tap on the
    // title row reports nothing.
    void taps_data()
    {
        QTest::addColumn<QString>("target"); // object name to tap
        QTest::addColumn<QStringList>("events");
        QTest::newRow("backdrop") << "backdrop" << QStringList{"close"};
        QTest::newRow("cancel") << "cancelRow" << QStringList{"close"};
        QTest::newRow("report") << "reportRow" << QStringList{"close", "report"};
        QTest::newRow("Weibo") << "shareButton3" << QStringList{"close", "share 3"};
        QTest::newRow("copy link") << "shareButton5" << QStringList{"close", "share 5"};
        QTest::newRow("title row does nothing") << "titleRow" << QStringList{};
    }
    void taps()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, events);
        QWidget window;
        window.resize(320, 568);
        auto *sheet = new BXShareView(QRect(0, 0, 320, 568), 0, &window);
        QStringList seen;
        sheet->setOnClickBxShareCallBack([&](int tag) { seen << QStringLiteral("share %1").arg(tag); });
        sheet->setOnClickJuBaoCallBack([&] { seen << "report"; });
        sheet->setOnClickCloseViewCallBack([&] { seen << "close"; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, QuivTest::kWaitMs));
        sheet->openview();
        QWidget *w = child(sheet, target);
        QVERIFY(w);
        // The backdrop is tapped above the sheet.
        const QPoint at = target == "backdrop" ? QPoint(160, 100) : w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QCOMPARE(seen, events);
        // After a close, the sheet is back at y 568, below the screen; when nothing fired, it
        // stays open at 568 − 182.
        QCOMPARE(sheet->sheet()->y(), events.isEmpty() ? 568 - 182 : 568);
    }

    // The close callback drops the sheet while the sheet is still handling the tap. The share
    // callback must still get tag 2, and QTRY_VERIFY waits in case the deletion happens later in
    // the event loop.
    void ownerMayDropTheSheetOnClose()
    {
        QWidget window;
        window.resize(320, 568);
        QPointer<BXShareView> sheet = new BXShareView(QRect(0, 0, 320, 568), 1, &window);
        int shared = -1;
        sheet->setOnClickCloseViewCallBack([&] { UI::removeFromSuperview(sheet); });
        sheet->setOnClickBxShareCallBack([&](int tag) { shared = tag; });
        window.show();
        sheet->openview();
        QTest::mouseClick(child(sheet, "shareButton2"), Qt::LeftButton);
        QCOMPARE(shared, 2);
        QTRY_VERIFY(!sheet);
    }
};

QTEST_MAIN(TestShareSheet)
#include "tst_share_sheet.moc"
