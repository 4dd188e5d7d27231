/*
 * Checks the view helper categories and utilities one behaviour at a time: frame edges set against
 * a superview, two hex colour parsers, input length limits and input-method composition, time and
 * date helpers, alert and action sheet callbacks, transition lookup, label and scroll view set-up,
 * and the rule drawn under search result rows. Most checks are data-driven, with each `_data`
 * function supplying rows that the matching test function fetches with QFETCH. `init` runs before
 * every test function and gives it a fresh home directory, re-read paths and defaults, and a
 * scheduler time scale of 0. Captured log lines, read through LogWatch, are compared where a
 * helper is expected to warn.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Category/BXAnimationUtil.h"
#include "Source/Category/BXDateUtil.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Category/LimitInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Category/UIViewFrame.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QInputMethodEvent>
#include <QtTest>

namespace {
// Article search results bound as the screens bind them: one row per title.
struct SearchRows : PullingTableKitDataSource {
    // Each title becomes one BXArticleModel with id 1 and a magazine title, so the rows differ
    // only in title length and so in wrapped height.
    explicit SearchRows(const QStringList &titles)
    {
        setP_PullingTableKit_Enable(true);
        for (const QString &t : titles)
            models.append(BXArticleModel::fromJson(QJsonObject{{"id", 1}, {"title", t},
                                                              {"magazine", QJsonObject{{"title", "城市观察"}}}}));
    }
    // Bound to the table in rowRulesShowUnderEveryRow through BXModelAryMake, in title order.
    BXModelList models;
};

// Stands in for an alert's own delegate and records each button index it is told about, so a test
// can tell whether a press reached it or was taken by a completion handler.
struct PrevDelegate : UIAlertViewDelegate {
    QList<int> heard;
    void alertViewClickedButtonAtIndex(UIAlertView *, int i) override { heard.append(i); }
};
}

class ViewHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    // A new TestHome is made per test, and paths and defaults are reset after it, so stored values
    // such as "timemsec" never carry from one test into the next.
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
    }

    // Edge setters move one edge and keep the opposite one. Example: "top" 50 keeps the bottom
    // edge at 120, so the height becomes 120 - 50 = 70. "bottom" and "right" are measured from the
    // superview's far side: bottom 300 puts the edge at 400 - 300 = 100, giving height 80. When an
    // edge would cross its opposite, the size clamps to 0 and a warning is logged. Example: right
    // 295 puts the edge at 300 - 295 = 5, left of x 10, so x becomes 5 and the width becomes 0.
    void edges_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QString>("warning");
        // A 100 x 100 view at (10, 20) in a 300 x 400 superview.
        QTest::newRow("top keeps the bottom") << "top" << 50.0 << QRectF(10, 50, 100, 70) << "";
        QTest::newRow("bottom keeps the top") << "bottom" << 300.0 << QRectF(10, 20, 100, 80) << "";
        QTest::newRow("top past the bottom") << "top" << 380.0 << QRectF(10, 380, 100, 0) << "set warning top";
        QTest::newRow("bottom past the top") << "bottom" << 390.0 << QRectF(10, 10, 100, 0) << "set warning bottom";
        QTest::newRow("left keeps the right") << "left" << 50.0 << QRectF(50, 20, 60, 100) << "";
        QTest::newRow("right keeps the left") << "right" << 250.0 << QRectF(10, 20, 40, 100) << "";
        QTest::newRow("left past the right") << "left" << 295.0 << QRectF(295, 20, 0, 100) << "set warning left";
        QTest::newRow("right past the left") << "right" << 295.0 << QRectF(5, 20, 0, 100) << "set warning right";
        QTest::newRow("origin") << "origin" << 7.5 << QRectF(7.5, 7.5, 100, 100) << "";
        QTest::newRow("negative width clamps") << "width" << -5.0 << QRectF(10, 20, 0, 100) << "";
        // The width of 100 is kept, so a centre of 150 gives x = 150 - 50 = 100.
        QTest::newRow("centerX") << "centerX" << 150.0 << QRectF(100, 20, 100, 100) << "";
    }
    void edges()
    {
        QFETCH(QString, op);
        QFETCH(double, value);
        QFETCH(QRectF, expected);
        QFETCH(QString, warning);
        QWidget super;
        UI::setFrame(&super, QRectF(0, 0, 300, 400));
        QWidget v(&super);
        UI::setFrame(&v, QRectF(10, 20, 100, 100));
        UIViewFrame f(&v);
        // Getters against the 300 x 400 superview: bottom() is 400 - (20 + 100) = 280, and right()
        // is 300 - 110 = 190. The `_Height` and `_Width` values are either the far edge (20 + 100
        // = 120, 10 + 100 = 110) or the superview size minus the origin (400 - 20 = 380, 300 - 10
        // = 290).
        QCOMPARE(f.bottom(), 280.0);
        QCOMPARE(f.right(), 190.0);
        QCOMPARE(f.top_Height(), 120.0);
        QCOMPARE(f.bottom_Height(), 380.0);
        QCOMPARE(f.left_Width(), 110.0);
        QCOMPARE(f.right_Width(), 290.0);
        // Started after the baseline getters, so only the setter under test can add the expected
        // warning line.
        LogWatch log;
        if (op == "top")
            f.setTop(value);
        else if (op == "bottom")
            f.setBottom(value);
        else if (op == "left")
            f.setLeft(value);
        else if (op == "right")
            f.setRight(value);
        else if (op == "origin")
            f.setOrigin(QPointF(value, value));
        else if (op == "width")
            f.setWidth(value);
        else if (op == "centerX")
            f.setCenterX(value);
        QCOMPARE(UI::frame(&v), expected);
        // An empty warning in a row means that no line at all may be logged.
        QCOMPARE(log.lines, warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    // Without a superview, the superview-relative setters leave the frame untouched, and the
    // getters return 0. Each of the four superview-dependent calls (setLeft, setBottom, top,
    // right_Width) logs the same line once, which is why there are four identical lines and x()
    // adds none.
    void edgesWithoutSuperview()
    {
        QWidget v;
        UI::setFrame(&v, QRectF(10, 20, 100, 100));
        LogWatch log;
        UIViewFrame f(&v);
        f.setLeft(5);
        f.setBottom(5);
        QCOMPARE(UI::frame(&v), QRectF(10, 20, 100, 100));
        QCOMPARE(f.top(), 0.0);
        QCOMPARE(f.right_Width(), 0.0);
        QCOMPARE(f.x(), 10.0); // plain frame values need no superview
        QCOMPARE(log.lines.size(), 4);
        QCOMPARE(log.lines.count(log.lines.first()), 4);
        QCOMPARE(log.lines.first(), QString("======= ***have not find superView*** ======="));
    }

    // The two parsers disagree on malformed input, so each row holds both expected colours.
    // UIcolortool accepts only six digits after an optional single leading '#', with surrounding
    // blanks trimmed, and answers white for other shapes but black for six non-hex digits.
    // BXColorUtil also drops a "0x"/"0X" prefix and a '#' anywhere in the text, and answers black
    // for other lengths. In both, a pair is read up to its first bad digit, so "1Z" gives red 1.
    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("tool");
        QTest::addColumn<QColor>("util");
        const QColor red(255, 0, 0), white(Qt::white), black(Qt::black);
        QTest::newRow("hash") << "#ff0000" << red << red;
        QTest::newRow("bare") << "ff0000" << red << red;
        QTest::newRow("blank and newline") << " FF0000\n" << red << red;
        QTest::newRow("hash with blanks") << " #ff0000\n" << red << red;
        QTest::newRow("0x prefix") << "0xff0000" << white << red;
        QTest::newRow("0X prefix") << "0X00FF00" << white << QColor(0, 255, 0);
        QTest::newRow("two hashes") << "##ff0000" << white << red;
        QTest::newRow("hash inside") << "ff#0000" << white << red;
        QTest::newRow("three digits") << "#FFF" << white << black;
        QTest::newRow("not hex") << "ZZZZZZ" << black << black;
        QTest::newRow("pair stops at bad digit") << "1Z0000" << QColor(1, 0, 0) << QColor(1, 0, 0);
        QTest::newRow("empty") << "" << white << black;
        QTest::newRow("too long") << "#ff00000" << white << black;
        QTest::newRow("eff3f8") << "eff3f8" << QColor(0xef, 0xf3, 0xf8) << QColor(0xef, 0xf3, 0xf8);
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QColor, tool);
        QFETCH(QColor, util);
        // Colours are compared as rgba, so the alpha must match as well as the RGB values.
        QCOMPARE(UIcolortool::colorWithHexString(text).rgba(), tool.rgba());
        QCOMPARE(BXColorUtil::colorWithHexString(text).rgba(), util.rgba());
    }

    // The limit may be a number or numeric text ("5" cuts at five). A negative limit or no limit
    // at all leaves pasted text whole, and zero leaves nothing. The thirty-character row checks
    // that the limit counts characters, with twenty CJK characters kept out of thirty.
    void limitCutsPastes_data()
    {
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        const QString thirty = QString("一二三四五六七八九十").repeated(3);
        QTest::newRow("30 into 20") << QVariant(20) << thirty << thirty.left(20);
        QTest::newRow("exactly the limit") << QVariant(30) << thirty << thirty;
        QTest::newRow("limit as text") << QVariant(QString("5")) << QString("abcdefg") << QString("abcde");
        QTest::newRow("negative never cuts") << QVariant(-1) << QString("abcdefg") << QString("abcdefg");
        QTest::newRow("no limit") << QVariant() << QString("abcdefg") << QString("abcdefg");
        QTest::newRow("zero") << QVariant(0) << QString("abc") << QString();
    }
    void limitCutsPastes()
    {
        QFETCH(QVariant, limit);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        LimitInput::sharedInstance();
        UITextField field;
        UITextView view;
        // With no limit in a row, the key is never set, so the default behaviour of an
        // unconfigured input is what is checked.
        if (limit.isValid()) {
            LimitInput::setValueForKey(&field, "limit", limit);
            LimitInput::setValueForKey(&view, "limit", limit);
        }
        field.insert(pasted);
        QCOMPARE(field.text(), expected);
        view.insertPlainText(pasted);
        QCOMPARE(view.text(), expected);
    }

    // Run for both input kinds. While "zhongguo" is being composed, it shows only as marked text
    // and is not counted against the limit. Once "中国" is committed, the cut applies: "abcd" plus
    // the commit is cut to five characters, "abcd中".
    void limitWaitsForComposition()
    {
        LimitInput::sharedInstance();
        for (bool textView : {false, true}) {
            UITextField field;
            UITextView view;
            QWidget *input = textView ? static_cast<QWidget *>(&view) : &field;
            auto text = [&] { return textView ? view.text() : field.text(); };
            LimitInput::setValueForKey(input, "limit", 5);
            // Only the "limit" key is stored. Any other key is accepted without an error, and
            // reading it back gives an invalid QVariant.
            LimitInput::setValueForKey(input, "other", 9); // ignored, no error
            QVERIFY(!LimitInput::valueForKey(input, "other").isValid());
            if (textView)
                view.insertPlainText("abcd");
            else
                field.insert("abcd");
            QInputMethodEvent compose("zhongguo", {});
            QApplication::sendEvent(input, &compose);
            QCOMPARE(text(), QString("abcd"));
            QCOMPARE(textView ? view.markedText() : field.markedText(), QString("zhongguo"));
            QInputMethodEvent commit;
            commit.setCommitString("中国");
            QApplication::sendEvent(input, &commit);
            QCOMPARE(text(), QString("abcd中"));
        }
        // Text set from code is not a user change: nothing is cut.
        UITextField field;
        LimitInput::setValueForKey(&field, "limit", 2);
        field.setText("abcdef");
        QCOMPARE(field.text(), QString("abcdef"));
        // Turning the count off on the shared instance stops all cutting, so the user-typed "x" is
        // kept past the limit of 2.
        LimitInput::sharedInstance()->setEnableLimitCount(false);
        field.insert("x");
        QCOMPARE(field.text(), QString("abcdefx"));
        // The shared instance is not reset by init, so the count is switched back on here to keep
        // later tests from running with limits disabled.
        LimitInput::sharedInstance()->setEnableLimitCount(true);
    }

    // Fractions are dropped and hours do not wrap at a day. Example: 90061 s = 25 × 3600 + 60 + 1
    // gives "25:01:01".
    void timeIntervalText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction truncated") << 3725.9 << "01:02:05";
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("past a day") << 90061.0 << "25:01:01";
        QTest::newRow("under a second") << 0.99 << "00:00:00";
    }
    void timeIntervalText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(BXDateUtil::stringFromTimeInterval(seconds), text);
    }

    // getTimeNowMsec keeps the last call time under "timemsec" as seconds with six decimals. Every
    // later call returns the milliseconds since that stored stamp.
    void millisecondGap()
    {
        UserDefaults &d = UserDefaults::standard();
        const double first = BXDateUtil::getTimeNowMsec();
        QVERIFY(first > 1.6e12); // first call ever: milliseconds since 1970
        const QString stored = d.stringForKey("timemsec");
        QVERIFY(QRegularExpression("^\\d+\\.\\d{6}$").match(stored).hasMatch());
        // As if the previous call were 200 ms ago, then 100 ms ago: the gap is the time since then,
        // bounded by the clock read just before and just after the call, however slow the run.
        const auto gapSince = [&d](double agoSeconds) {
            const double stamp = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - agoSeconds;
            d.setObject(QString::asprintf("%f", stamp), "timemsec");
            const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
            // The gap is taken as a float, and the one-millisecond slack in the bounds absorbs its
            // rounding and the millisecond clock.
            const float gap = BXDateUtil::getTimeNowMsec();
            const double after = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
            const bool within = gap >= (before - stamp) * 1000.0 - 1 && gap <= (after - stamp) * 1000.0 + 1;
            return std::make_pair(within, gap);
        };
        for (const double ago : {0.2, 0.1}) {
            const auto [within, gap] = gapSince(ago);
            // Besides falling between the clock readings, the gap must be at least the planted
            // age, e.g. about 199 ms or more for the 0.2 s row.
            QVERIFY2(within && gap >= ago * 1000.0 - 1, qPrintable(QString::number(gap)));
        }
        // The value survives a restart (a fresh read of the defaults file).
        UserDefaults::resetForTests();
        QVERIFY(!UserDefaults::standard().stringForKey("timemsec").isEmpty());
    }

    // The result is start minus end, in seconds, and it never goes below 0. Text that does not
    // parse counts as the 1970 epoch, so an empty end makes the result the start's own seconds
    // since 1970.
    void dateDifference_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<quint64>("seconds");
        QTest::newRow("a day later") << "2024-01-02" << "2024-01-01" << quint64(86400);
        QTest::newRow("earlier gives 0") << "2024-01-01" << "2024-01-02" << quint64(0);
        QTest::newRow("same day") << "2024-01-01" << "2024-01-01" << quint64(0);
        QTest::newRow("bad start is 1970") << "yesterday" << "2024-01-01" << quint64(0);
        // The expected value uses the local start of day, matching the way the helper parses a
        // bare date.
        QTest::newRow("bad end is 1970") << "1970-01-03" << "" << quint64(QDate(1970, 1, 3).startOfDay().toSecsSinceEpoch());
    }
    void dateDifference()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(quint64, seconds);
        QCOMPARE(BXDateUtil::GetDateTimedifference(start, end), seconds);
    }

    // An impossible month and day must give an invalid date rather than a rolled-over one.
    void dateParsingAndEpoch()
    {
        QVERIFY(!BXDateUtil::parseDate("2024-13-45", "yyyy-MM-dd").isValid());
        const QDateTime d = BXDateUtil::parseDate("2024-03-05 08:09:10", "yyyy-MM-dd HH:mm:ss");
        QVERIFY(d.isValid());
        QCOMPARE(BXDateUtil::formateDate(d, "yyyy/MM/dd"), QString("2024/03/05"));
        // Both interval helpers measure from 1970: the current time in milliseconds exceeds 2^32,
        // and a date 1234 s after the epoch gives 1234.
        QVERIFY(BXDateUtil::IntervalSinceNowMsec(QDateTime::currentDateTime()) > (qint64(1) << 32));
        QCOMPARE(BXDateUtil::IntervalSinceNow(QDateTime::fromSecsSinceEpoch(1234)), qint64(1234));
    }

    // While shown with a callback, the alert's delegate is replaced, so the press reaches only the
    // callback. After the press, the alert's own delegate is put back.
    void alertCompletion()
    {
        UIWindow window;
        window.makeKeyAndVisible();
        PrevDelegate previous;
        QList<int> got;
        auto *alert = new UIAlertView(QString(), "请先登录", &previous, "取消", {"确定"});
        showWithCompletionHandler(alert, [&](int i) { got.append(i); });
        QVERIFY(alert->isVisible());
        QVERIFY(alert->delegate() != &previous);
        alert->dismissWithClickedButtonIndex(1);
        QCOMPARE(got, (QList<int>{1}));
        QVERIFY(previous.heard.isEmpty());
        QCOMPARE(alert->delegate(), &previous); // handed back after the press

        // Without a callback the alert is only shown; its own delegate hears the press.
        auto *plain = new UIAlertView("t", "m", &previous, "取消", {});
        // An empty callback leaves the delegate alone, so the alert's own delegate receives index
        // 0.
        showWithCompletionHandler(plain, {});
        QCOMPARE(UIAlertView::topAlert(), plain);
        plain->dismissWithClickedButtonIndex(0);
        QCOMPARE(previous.heard, (QList<int>{0}));

        // A second set-up replaces the callback.
        got.clear();
        auto *sheet = new UIActionSheet(QString(), nullptr, "取消", QString(), {"拍照", "从手机相册选择"});
        // The handler passed to showInView replaces the one from config: only 1 is recorded, never
        // -1.
        config(sheet, [&](int i) { got.append(-i); });
        showInView(sheet, &window, [&](int i) { got.append(i); });
        QVERIFY(UIActionSheet::topSheet() == sheet);
        sheet->dismissWithClickedButtonIndex(1);
        QCOMPARE(got, (QList<int>{1}));
    }

    // Types out of the table (13) fall back to fade, and subtypes 0 and 4 both give fromLeft. Each
    // row also expects the fixed 0.55 s duration.
    void transitions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::newRow("0 is fade") << 0 << 0 << "fade" << "fromLeft";
        QTest::newRow("13 is fade, subtype 4 left") << 13 << 4 << "fade" << "fromLeft";
        QTest::newRow("push from right") << 2 << 2 << "push" << "fromRight";
        QTest::newRow("page curl from top") << 9 << 3 << "pageCurl" << "fromTop";
        QTest::newRow("iris from bottom") << 12 << 1 << "cameraIrisHollowClose" << "fromBottom";
    }
    void transitions()
    {
        QFETCH(int, type);
        QFETCH(int, subtype);
        QFETCH(QString, kind);
        QFETCH(QString, from);
        const BXTransition t = BXAnimationUtil::getAnimation(type, subtype);
        QCOMPARE(t.type, kind);
        QCOMPARE(t.subtype, from);
        QCOMPARE(t.duration, 0.55);
    }

    void labelShrinkAndInsets()
    {
        UILabel label;
        label.setFont(UIFont::systemFont(16));
        label.setNumberOfLines(2);
        // With a 16-point font and 8 as the size argument, the label shrinks down to a scale of
        // 0.5, and its line count of 2 is left as set.
        BXUtilityFunc::label(&label, 8, 1);
        QVERIFY(label.adjustsFontSizeToFitWidth());
        QCOMPARE(label.minimumScaleFactor(), 0.5);
        QCOMPARE(label.numberOfLines(), 2);
        // A null label must be ignored without a crash.
        BXUtilityFunc::label(static_cast<UILabel *>(nullptr), 8, 1);

        UIScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 2000));
        // A top inset of 64 with an offset of -64 starts the content just below the bar.
        BXUtilityFunc::resetScrlView(&sv, true, false);
        QCOMPARE(sv.contentInset(), QMarginsF(0, 64, 0, 0));
        QCOMPARE(sv.contentOffset(), QPointF(0, -64));
        // The second reset adds 40 to the content's top inset and 20 to the indicator's. The
        // bottom inset is 39 scaled by screen height over 568, so it is exactly 39 on a 568-point
        // screen.
        BXUtilityFunc::resetScrlView(&sv, false, true, 1, 0);
        QCOMPARE(sv.contentInset().top(), 64.0 + 40.0);
        QCOMPARE(sv.scrollIndicatorInsets().top(), 64.0 + 20.0);
        QCOMPARE(sv.contentInset().bottom(), UI::screenHeight() / 568.0 * 39.0);
    }

    // The rule under each row is one device pixel, drawn on the row's last pixel line, under
    // rows of one, two and three lines at both widths (rows of fractional height included).
    void rowRulesShowUnderEveryRow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320x480") << QSize(320, 480);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    // The table's own separators are off, so any rule found must come from the cell. The last
    // pixel line of each row, `geometry().bottom()`, must be non-white, and the line above it must
    // be white.
    void rowRulesShowUnderEveryRow()
    {
        QFETCH(QSize, screen);
        UI::setScreenSize(screen);
        const QString line = QStringLiteral("城市里的慢生活");
        SearchRows rows({line, line.repeated(4), line.repeated(7), line, line.repeated(3), line.repeated(5), line.repeated(2)});
        UIView window(QRectF(QPointF(0, 0), QSizeF(screen)));
        window.setBackgroundColor(Qt::white);
        // 2000 points tall, so all seven rows are laid out inside the grabbed image.
        auto *table = new UIPullingTableView(QRectF(0, 0, screen.width(), 2000), &rows, &window);
        table->setSeparatorStyle(UITableView::SeparatorStyle::None);
        PullingTable(table).bindCell(&BXSearchArticleTableCell::cellClass(), BXModelAryMake(rows.models), nullptr, "1");
        table->show();
        table->layoutIfNeeded();
        const QImage shot = table->grab().toImage();
        QStringList missing;
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            UITableViewCell *cell = table->cellForRowAtIndexPath({0, r});
            QVERIFY(cell);
            // QRect::bottom() is y + height - 1, the row's last pixel line, not the next row's
            // first.
            const int last = cell->geometry().bottom();
            const QColor ruled(shot.pixel(screen.width() / 2, last));
            const QColor above(shot.pixel(screen.width() / 2, last - 1));
            if (ruled == QColor(Qt::white) || above != QColor(Qt::white))
                missing << QString("row %1 (%2 points)").arg(r).arg(table->rectForRowAtIndexPath({0, r}).height());
        }
        // The default screen size is restored before the verify, so a failed check cannot leave
        // the size changed for later tests.
        UI::setScreenSize(QSize(375, 667));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

private:
    // Owns the current test's home directory, and is replaced in init before each test.
    std::unique_ptr<TestHome> m_home;
};

QTEST_MAIN(ViewHelpersTest)
#include "tst_view_helpers.moc"
