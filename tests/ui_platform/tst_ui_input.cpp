// The desktop forms of the phone's gestures in the platform layer: wheel and
// touchpad paging and refreshing, the list keys, F5, Escape and Enter on alerts
// and sheets, one refresh at a time, hairlines and Qt's own texts.
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UITranslations.h"
#include "Platform/UI/UIViewController.h"
#include "tests/support/TestHome.h"

#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QtTest>

namespace {
struct Feed : PullingRefreshTableViewDelegate {
    int rows = 30;
    int refreshes = 0;
    int loads = 0;
    int tableViewNumberOfRowsInSection(UITableView *, int) override { return rows; }
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *t, const IndexPath &) override
    {
        UITableViewCell *c = t->dequeueReusableCellWithIdentifier("r");
        return c ? c : new UITableViewCell(UITableViewCell::Style::Default, "r");
    }
    void pullingTableViewDidStartRefreshing(UIPullingTableView *) override { ++refreshes; }
    void pullingTableViewDidStartLoading(UIPullingTableView *) override { ++loads; }
};

struct Pressed : UIAlertViewDelegate {
    QList<int> indexes;
    void alertViewClickedButtonAtIndex(UIAlertView *, int i) override { indexes.append(i); }
};

enum class Device { Wheel, Touchpad };

// One scroll step as the windowing system delivers it (dy > 0: towards the end).
void scroll(QWidget *w, double dy, Device device, Qt::ScrollPhase phase = Qt::NoScrollPhase,
            Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPoint angle(0, device == Device::Wheel ? int(-dy * 3) : 0);
    const QPoint pixels(0, device == Device::Touchpad ? int(-dy) : 0);
    QWheelEvent e(at, w->mapToGlobal(at), pixels, device == Device::Wheel ? angle : pixels * 2, Qt::NoButton, mods,
                  device == Device::Touchpad ? phase : Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
}

class UIInputTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<UIWindow> m_window;

    UIPullingTableView *shownTable(Feed *feed)
    {
        m_window = std::make_unique<UIWindow>();
        m_window->makeKeyAndVisible();
        auto *table = new UIPullingTableView(QRectF(0, 0, 320, 480), feed, m_window.get());
        table->setRowHeight(60);
        table->reloadData();
        table->show();
        m_window->activateWindow();
        return table;
    }

private Q_SLOTS:
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
    }
    void cleanup() { m_window.reset(); }

    void scrollingPastTheEndLoadsOncePerEnd_data()
    {
        QTest::addColumn<int>("device");
        QTest::newRow("mouse wheel") << int(Device::Wheel);
        QTest::newRow("touchpad") << int(Device::Touchpad);
    }
    void scrollingPastTheEndLoadsOncePerEnd()
    {
        QFETCH(int, device);
        const Device d = Device(device);
        Feed feed;
        UIPullingTableView *table = shownTable(&feed);
        const Qt::ScrollPhase phase = d == Device::Touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase;
        if (d == Device::Touchpad)
            scroll(table, 0, d, Qt::ScrollBegin);
        for (int i = 0; i < 200 && table->contentOffset().y() < table->maximumOffset().y(); ++i)
            scroll(table, 40, d, phase);
        QCOMPARE(table->contentOffset().y(), table->maximumOffset().y());
        QCOMPARE(feed.loads, 0); // reaching the end is not yet going past it
        for (int i = 0; i < 10; ++i)
            scroll(table, 40, d, phase);
        QCOMPARE(feed.loads, 1); // once, however long the scroll goes on
        QCOMPARE(table->footerText(), QString("加载中..."));
        // The answer failed: the same end gives no second load until the list leaves it.
        table->tableViewDidFinishedLoading();
        scroll(table, 40, d, phase);
        QCOMPARE(feed.loads, 1);
        scroll(table, -40, d, phase);
        scroll(table, 40, d, phase);
        scroll(table, 40, d, phase);
        QCOMPARE(feed.loads, 2);
        // A new page moves the end: going past it loads again.
        feed.rows = 60;
        table->tableViewDidFinishedLoading();
        table->reloadData();
        for (int i = 0; i < 200 && table->contentOffset().y() < table->maximumOffset().y(); ++i)
            scroll(table, 40, d, phase);
        scroll(table, 40, d, phase);
        QCOMPARE(feed.loads, 3);
        // The end of the list: nothing more.
        table->tableViewDidFinishedLoading();
        table->setReachedTheEnd(true);
        scroll(table, -40, d, phase);
        scroll(table, 40, d, phase);
        scroll(table, 40, d, phase);
        QCOMPARE(feed.loads, 3);
        QCOMPARE(feed.refreshes, 0);
    }

    void scrollingPastTheTopRefreshes_data()
    {
        QTest::addColumn<int>("device");
        QTest::newRow("mouse wheel") << int(Device::Wheel);
        QTest::newRow("touchpad") << int(Device::Touchpad);
    }
    void scrollingPastTheTopRefreshes()
    {
        QFETCH(int, device);
        const Device d = Device(device);
        Feed feed;
        UIPullingTableView *table = shownTable(&feed);
        const Qt::ScrollPhase phase = d == Device::Touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase;
        scroll(table, 120, d, phase);
        scroll(table, -120, d, phase); // back at the top: only scrolled
        QCOMPARE(table->contentOffset().y(), 0.0);
        QCOMPARE(feed.refreshes, 0);
        scroll(table, -40, d, phase); // less than a pull
        QCOMPARE(feed.refreshes, 0);
        scroll(table, -40, d, phase);
        QCOMPARE(feed.refreshes, 1);
        QVERIFY(table->isRefreshing());
        scroll(table, -200, d, phase); // refreshing: no second one
        QCOMPARE(feed.refreshes, 1);
        table->tableViewDidFinishedLoading();
        if (d == Device::Touchpad) {
            // A glide after the fingers leave never refreshes; a new gesture starts from nothing.
            scroll(table, -40, d, Qt::ScrollMomentum);
            scroll(table, -40, d, Qt::ScrollMomentum);
            QCOMPARE(feed.refreshes, 1);
            scroll(table, -40, d, Qt::ScrollUpdate);
            scroll(table, 0, d, Qt::ScrollEnd);
            scroll(table, 0, d, Qt::ScrollBegin);
            scroll(table, -40, d, Qt::ScrollUpdate);
            QCOMPARE(feed.refreshes, 1);
        }
    }

    // A turn that goes on past the top after its refresh answered refreshes no more; the top is
    // used again once the wheel was quiet (the scheduler's delay ran) or the list left it.
    void oneTurnRefreshesOnce()
    {
        Feed feed;
        UIPullingTableView *table = shownTable(&feed);
        for (int i = 0; i < 4; ++i)
            scroll(table, -40, Device::Wheel);
        QCOMPARE(feed.refreshes, 1);
        table->tableViewDidFinishedLoading();
        for (int i = 0; i < 10; ++i)
            scroll(table, -40, Device::Wheel);
        QCOMPARE(feed.refreshes, 1);
        QVERIFY(!table->wheelRefreshArmed());
        QTRY_VERIFY(table->wheelRefreshArmed()); // quiet
        scroll(table, -40, Device::Wheel);
        QCOMPARE(feed.refreshes, 1); // a single notch is less than a pull
        scroll(table, -40, Device::Wheel);
        QCOMPARE(feed.refreshes, 2);
        table->tableViewDidFinishedLoading();
        scroll(table, -120, Device::Wheel);
        QCOMPARE(feed.refreshes, 2);
        scroll(table, 40, Device::Wheel); // leaves the top
        QVERIFY(table->wheelRefreshArmed());
        scroll(table, -40, Device::Wheel);
        scroll(table, -80, Device::Wheel);
        QCOMPARE(feed.refreshes, 3);
    }

    void keysScrollAndF5Refreshes()
    {
        Feed feed;
        UIPullingTableView *table = shownTable(&feed);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), QuivTest::kWaitMs));
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QCOMPARE(table->contentOffset().y(), 480.0 - 40);
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QCOMPARE(table->contentOffset().y(), 480.0);
        QTest::keyClick(m_window.get(), Qt::Key_Up);
        QTest::keyClick(m_window.get(), Qt::Key_Up);
        QCOMPARE(table->contentOffset().y(), 400.0);
        QTest::keyClick(m_window.get(), Qt::Key_End);
        QCOMPARE(table->contentOffset().y(), table->maximumOffset().y());
        QTest::keyClick(m_window.get(), Qt::Key_PageDown); // past the end: the next page
        QCOMPARE(feed.loads, 1);
        table->tableViewDidFinishedLoading();
        QTest::keyClick(m_window.get(), Qt::Key_Home);
        QCOMPARE(table->contentOffset().y(), 0.0);
        QTest::keyClick(m_window.get(), Qt::Key_Up); // keys never refresh by themselves
        QTest::keyClick(m_window.get(), Qt::Key_Up);
        QCOMPARE(feed.refreshes, 0);
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QCOMPARE(feed.refreshes, 1);
        table->tableViewDidFinishedLoading();
        QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(feed.refreshes, 2);
        table->tableViewDidFinishedLoading();

        // A text field keeps its keys; an open alert holds them.
        auto *field = new UITextField(m_window.get());
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(table->contentOffset().y(), 0.0);
        field->clearFocus();
        auto *alert = new UIAlertView("t", "m", nullptr, "取消", {"确定"});
        alert->show();
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QCOMPARE(feed.refreshes, 2);
        QCOMPARE(table->contentOffset().y(), 0.0);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!UIAlertView::topAlert());
    }

    void refreshWaitsForThePageInFlight()
    {
        Feed feed;
        UIPullingTableView *table = shownTable(&feed);
        table->launchLoadingMore();
        QCOMPARE(feed.loads, 1);
        table->launchRefreshing(); // pulled while page 2 loads
        QVERIFY(table->isRefreshing());
        QCOMPARE(table->headerText(), QString("加载中..."));
        QCOMPARE(feed.refreshes, 0);
        table->tableViewDidFinishedLoading(); // page 2 answered
        QVERIFY(!table->isLoadingMore());
        QVERIFY(table->isRefreshing());
        QTRY_COMPARE(feed.refreshes, 1);
        table->launchLoadingMore(); // no page while refreshing
        QCOMPARE(feed.loads, 1);
        table->tableViewDidFinishedLoading();
        QVERIFY(!table->isRefreshing());
        QCOMPARE(feed.refreshes, 1);
    }

    void escapeAndEnterAnswerAlerts_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("pressed");
        QTest::newRow("question: Escape") << "取消" << QStringList{"确定"} << int(Qt::Key_Escape) << 0;
        QTest::newRow("question: Enter") << "取消" << QStringList{"确定"} << int(Qt::Key_Return) << 1;
        QTest::newRow("question: keypad Enter") << "取消" << QStringList{"确定"} << int(Qt::Key_Enter) << 1;
        // The report's cancel position holds "确定": Escape still answers "取消".
        QTest::newRow("report: Escape") << "确定" << QStringList{"取消"} << int(Qt::Key_Escape) << 1;
        QTest::newRow("report: Enter") << "确定" << QStringList{"取消"} << int(Qt::Key_Return) << 0;
        QTest::newRow("notice: Escape") << "确定" << QStringList{} << int(Qt::Key_Escape) << 0;
        QTest::newRow("notice: Enter") << "知道了" << QStringList{} << int(Qt::Key_Return) << 0;
        QTest::newRow("no cancel: Escape") << "" << QStringList{"忽略", "查看"} << int(Qt::Key_Escape) << -1;
    }
    void escapeAndEnterAnswerAlerts()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(int, key);
        QFETCH(int, pressed);
        m_window = std::make_unique<UIWindow>();
        m_window->makeKeyAndVisible();
        auto *field = new UITextField(m_window.get()); // the keys reach the alert from any focus
        field->show();
        field->setFocus();
        Pressed rec;
        auto *alert = new UIAlertView("标题", "内容", &rec, cancel, others);
        QPointer<UIAlertView> guard(alert);
        alert->show();
        QTest::keyClick(field, Qt::Key(key));
        if (pressed < 0) {
            QVERIFY(rec.indexes.isEmpty());
            QCOMPARE(UIAlertView::topAlert(), alert);
            alert->dismissWithClickedButtonIndex(0, false);
        } else {
            QCOMPARE(rec.indexes, QList<int>{pressed});
            QVERIFY(!UIAlertView::topAlert());
        }
        QTRY_VERIFY(!guard);
    }

    void escapeClosesTheTopmostSheetFirst()
    {
        m_window = std::make_unique<UIWindow>();
        m_window->makeKeyAndVisible();
        UI::setFrame(m_window.get(), QRectF(0, 0, 320, 480));
        // A sheet with a backdrop, and under it a box that is open while shown.
        QStringList closed;
        auto *box = new UIView(QRectF(0, 0, 320, 480), m_window.get());
        UIKeyCommands::setEscapeAction(box, [&closed, box] {
            closed << "box";
            box->hide();
        });
        auto *backdrop = new UIView(QRectF(0, 0, 320, 480), m_window.get());
        UIKeyCommands::escapeTaps(new UITapGestureRecognizer(backdrop, [&closed, backdrop](UITapGestureRecognizer *) {
            closed << "sheet";
            backdrop->hide();
        }));
        box->show();
        backdrop->show();
        QTest::keyClick(m_window.get(), Qt::Key_Return); // a sheet has no default button
        QVERIFY(closed.isEmpty());
        // An alert above them answers first.
        Pressed rec;
        auto *alert = new UIAlertView("t", QString(), &rec, "取消", {"删除"});
        alert->show();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(rec.indexes, QList<int>{0});
        QVERIFY(closed.isEmpty());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(closed, QStringList{"sheet"});
        box->raise(); // what lies on top answers, whatever was made first
        backdrop->show();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(closed, (QStringList{"sheet", "box"}));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(closed, (QStringList{"sheet", "box", "sheet"}));
        QTest::keyClick(m_window.get(), Qt::Key_Escape); // nothing open: nothing happens
        QCOMPARE(closed.size(), 3);
        // An action sheet: Escape presses its cancel button, never the destructive one.
        struct SheetRec : UIActionSheetDelegate {
            QList<int> indexes;
            void actionSheetClickedButtonAtIndex(UIActionSheet *, int i) override { indexes << i; }
        } sheetRec;
        auto *sheet = new UIActionSheet(QString(), &sheetRec, "取消", "删除", {"编辑"});
        sheet->showInView(m_window.get());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(sheetRec.indexes.isEmpty());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(sheetRec.indexes, QList<int>{2});
    }

    void hairlinesKeepOnePixel_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("at a row's bottom") << QRectF(0, 79.5, 320, 0.5) << QRect(0, 79, 320, 1);
        QTest::newRow("on a whole point") << QRectF(0, 80, 320, 0.5) << QRect(0, 80, 320, 1);
        QTest::newRow("at the top") << QRectF(15, 0, 305, 0.5) << QRect(15, 0, 305, 1);
        QTest::newRow("scaled position") << QRectF(0, 93.75, 375, 0.5) << QRect(0, 94, 375, 1);
        QTest::newRow("upright") << QRectF(159.5, 10, 0.5, 30) << QRect(159, 10, 1, 30);
        QTest::newRow("empty stays empty") << QRectF(0, 10.5, 320, 0) << QRect(0, 11, 320, 0);
    }
    void hairlinesKeepOnePixel()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRect, pixels);
        UIView parent(QRectF(0, 0, 375, 200));
        parent.setBackgroundColor(Qt::white);
        auto *line = new UIView(frame, &parent);
        line->setBackgroundColor(Qt::black);
        QCOMPARE(line->geometry(), pixels);
        QCOMPARE(UI::frame(line), frame);
        if (pixels.isEmpty())
            return;
        const QImage shot = parent.grab().toImage();
        QCOMPARE(QColor(shot.pixel(pixels.center())), QColor(Qt::black));
        // One pixel: the neighbours across the line stay white.
        const QPoint across = pixels.height() == 1 ? QPoint(0, 1) : QPoint(1, 0);
        if (QRect(0, 0, 375, 200).contains(pixels.center() + across))
            QCOMPARE(QColor(shot.pixel(pixels.center() + across)), QColor(Qt::white));
        if (QRect(0, 0, 375, 200).contains(pixels.center() - across))
            QCOMPARE(QColor(shot.pixel(pixels.center() - across)), QColor(Qt::white));
    }

    // A text input's cursor blinks while the user is at it and stays lit kBlinkSeconds of app time
    // after the last key, click or focus (scale 0 here: the hold comes as soon as the loop runs),
    // in every input at once; the next input brings the blink back at its own period, and leaving
    // the inputs gives it back to the application as it was.
    void cursorStaysLitAfterTheLastInput()
    {
        m_window = std::make_unique<UIWindow>();
        m_window->makeKeyAndVisible();
        auto *box = new UITextView(m_window.get());
        auto *field = new UITextField(m_window.get());
        box->setGeometry(0, 0, 200, 60);
        field->setGeometry(0, 80, 200, 30);
        box->show();
        field->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), QuivTest::kWaitMs));
        // The window gave its first input the focus: none has it to begin with.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        UIKeyboard &keyboard = UIKeyboard::shared();
        QVERIFY(!keyboard.cursorBlinks());
        const int period = QGuiApplication::styleHints()->cursorFlashTime();
        QVERIFY(period > 0);

        box->setFocus();
        QVERIFY(box->hasFocus());
        QVERIFY(keyboard.cursorBlinks());
        QTRY_VERIFY(!keyboard.cursorBlinks());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        // A key, then a click in the box: each brings the blink back until the next hold.
        QTest::keyClick(box, Qt::Key_A);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), period);
        QTRY_VERIFY(!keyboard.cursorBlinks());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(keyboard.cursorBlinks());
        QTRY_VERIFY(!keyboard.cursorBlinks());
        // Another input: it blinks from its focus on.
        field->setFocus();
        QVERIFY(field->hasFocus());
        QVERIFY(keyboard.cursorBlinks());
        QTRY_VERIFY(!keyboard.cursorBlinks());
        // Out of the inputs: the application's period is back.
        field->clearFocus();
        QVERIFY(!keyboard.cursorBlinks());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), period);
        QCOMPARE(box->toPlainText(), QStringLiteral("a"));
    }

    void qtTextsInChinese()
    {
        QVERIFY(UITranslations::installQtTranslations() > 0);
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section('\t', 0, 0);
        QVERIFY2(texts.contains(QStringLiteral("粘贴(&P)")), qPrintable(texts.join(',')));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
    }
};

QTEST_MAIN(UIInputTest)
#include "tst_ui_input.moc"
