/*
 * Tests the emoticon text pipeline end to end: the fixed table of face codes, how AssembleeMsgTool
 * splits message text into face and plain chunks, how BXAttributedLabel turns those chunks into
 * slots and lays them out as fixed-size boxes on text lines, and how XLabel offers copying on a
 * long press. Each test runs against a fresh TestHome with app paths, user defaults and the
 * scheduler's time scale reset in init, so tests share no state.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Source/Views/Emoticon/AssembleeMsgTool.h"
#include "Source/Views/Emoticon/BXAttributedLabel.h"
#include "Source/Views/Emoticon/XLabel.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"

#include <QClipboard>
#include <QMenu>
#include <QtTest>

class TestEmoticon : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test; the home is replaced first, then paths and defaults are reset
    // against it.
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
    }
    // Drops the TestHome after each test so the next init starts from nothing.
    void cleanup() { m_home.reset(); }

    void faceTable()
    {
        const QStringList &faces = AssembleeMsgTool::getFaceArray();
        QCOMPARE(faces.size(), 105);
        // Building a set from the list and expecting the same 105 proves no code appears twice.
        QCOMPARE(QSet<QString>(faces.begin(), faces.end()).size(), 105);
        QCOMPARE(faces.at(33), QStringLiteral("[嘘]"));
        QCOMPARE(faces.at(88), QStringLiteral("[NO]"));
    }

    void faceImage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("image");
        QTest::newRow("first") << "[微笑]" << "smiley_0.png";
        QTest::newRow("last") << "[右太极]" << "smiley_104.png";
        QTest::newRow("latin") << "[OK]" << "smiley_89.png";
        QTest::newRow("unknown") << "[abc]" << QString();
        QTest::newRow("no brackets") << "微笑" << QString();
        QTest::newRow("lower case") << "[ok]" << QString();
        QTest::newRow("padded") << " [微笑]" << QString();
    }
    void faceImage()
    {
        QFETCH(QString, code);
        QFETCH(QString, image);
        // Lookup is an exact, case-sensitive match on the whole string: no trimming, no
        // bracket-less form, so "[ok]" and " [微笑]" both fail; a failed lookup must also give a
        // null image.
        QCOMPARE(AssembleeMsgTool::isFaceStr(code), !image.isNull());
        QCOMPARE(AssembleeMsgTool::getFaceImageWithStr(code), image);
    }

    // A chunk opens at the first '[' and closes at the next ']'; text outside any complete pair
    // stays plain, so a ']' with no '[' before it or a '[' with no ']' after it is kept inside the
    // plain chunk, and "[[嘘]]" yields "[[嘘]" plus a lone "]".
    void splitter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks");
        QTest::newRow("face then text") << "[微笑]你好" << QStringList{"[微笑]", "你好"};
        QTest::newRow("unknown code stays a chunk") << "你好[abc]再见" << QStringList{"你好", "[abc]", "再见"};
        QTest::newRow("two faces") << "[微笑][右太极]" << QStringList{"[微笑]", "[右太极]"};
        QTest::newRow("stray close bracket") << "a]b[嘘]" << QStringList{"a]b", "[嘘]"};
        QTest::newRow("open without close") << "ab[微笑" << QStringList{"ab[微笑"};
        QTest::newRow("open after last close") << "[嘘]x[y" << QStringList{"[嘘]", "x[y"};
        QTest::newRow("nested open") << "[[嘘]]" << QStringList{"[[嘘]", "]"};
        QTest::newRow("empty brackets") << "a[]b" << QStringList{"a", "[]", "b"};
        QTest::newRow("plain") << "hello" << QStringList{"hello"};
        QTest::newRow("emoji around face") << "😀[酷]😀" << QStringList{"😀", "[酷]", "😀"};
    }
    void splitter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        const auto got = AssembleeMsgTool::getAssembleArrayWithStr(text);
        // Non-empty input always yields a value; only empty input gives none.
        QVERIFY(got.has_value());
        QCOMPARE(*got, chunks);
    }

    // Comment rows feed it server text: 800 KB of faces split into exactly their chunks
    // (how fast is a figure of bench_text_bounds).
    void splitterTakesLongTexts_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("chunksPerUnit");
        QTest::newRow("faces only") << QString::fromUtf8("[微笑]") << 1;
        QTest::newRow("faces and text") << QString::fromUtf8("好[酷]") << 2;
        QTest::newRow("unknown codes") << QString::fromUtf8("[abcdefg]") << 1;
    }
    void splitterTakesLongTexts()
    {
        QFETCH(QString, unit);
        QFETCH(int, chunksPerUnit);
        // Repeats fill about 800 KB of UTF-8: "[微笑]" is 1+3+3+1 = 8 bytes, giving 819200 / 8 =
        // 102400 repeats; "[abcdefg]" is 9 bytes, giving 91022.
        const int repeats = int(800 * 1024 / unit.toUtf8().size());
        const QString text = unit.repeated(repeats);
        const auto got = AssembleeMsgTool::getAssembleArrayWithStr(text);
        int faces = 0;
        for (const QString &c : *got)
            faces += AssembleeMsgTool::isFaceStr(c) ? 1 : 0;
        // Every unit splits into the same chunks, so the total is repeats times chunks per unit,
        // e.g. 102400 × 2 for "好[酷]".
        QCOMPARE(got->size(), repeats * chunksPerUnit);
        // Joining the chunks must give back the input exactly, so no character is lost or doubled.
        QCOMPARE(got->join(QString()), text);
        // Only the unknown-code row contains "abc"; it must produce no faces, while the other rows
        // produce one face per repeat.
        QCOMPARE(faces, unit.contains(QStringLiteral("abc")) ? 0 : repeats);
    }

    void emptyTextGivesNoChunksAndEmptyLabel()
    {
        // Both the null and the empty string count as empty and yield no chunks.
        QVERIFY(!AssembleeMsgTool::getAssembleArrayWithStr(QString()).has_value());
        QVERIFY(!AssembleeMsgTool::getAssembleArrayWithStr(QStringLiteral("")).has_value());
        BXAttributedLabel label;
        label.setText(QStringLiteral("[微笑]"));
        // Setting empty text after a face must clear the earlier layout, leaving no faces and zero
        // height.
        label.setText(QString());
        QVERIFY(label.attributedText().isEmpty());
        QCOMPARE(label.layoutForWidth(200).faces.size(), 0);
        QCOMPARE(label.layoutForWidth(200).height, 0.0);
    }

    void assembledSlots()
    {
        // Expected slots: "你好", "[abc]", the face for "[微笑]", "再见", the face for "[右太极]".
        const BXAttributedText t = BXAttributedLabel::assembleText(QStringLiteral("你好[abc][微笑]再见[右太极]"));
        QCOMPARE(t.size(), 5);
        QVERIFY(!t[0].face);
        QCOMPARE(t[1].text, QStringLiteral("[abc]")); // not a code: shown as text, brackets included
        QVERIFY(!t[1].face);
        QVERIFY(t[2].face);
        // A face slot carries the one-character placeholder "-" as its text alongside the image.
        QCOMPARE(t[2].text, QStringLiteral("-"));
        QCOMPARE(t[2].face->image, QStringLiteral("smiley_0.png"));
        QCOMPARE(t[4].face->image, QStringLiteral("smiley_104.png"));
    }

    // Whatever the font, a face takes 20 wide, 16 above and 4 below the baseline.
    void faceMetricsIndependentOfFont_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("small") << 9;
        QTest::newRow("body") << 15;
        QTest::newRow("large") << 34;
    }
    void faceMetricsIndependentOfFont()
    {
        QFETCH(int, pixelSize);
        BXAttributedLabel label;
        QFont f = label.font();
        f.setPixelSize(pixelSize);
        label.setFont(f);
        label.setText(QStringLiteral("好[微笑]a[右太极]"));
        // A width of 1000 keeps the whole text on a single line.
        const auto layout = label.layoutForWidth(1000);
        QCOMPARE(layout.baselines.size(), 1);
        QCOMPARE(layout.faces.size(), 2);
        const QFontMetricsF fm(f);
        // The first face starts after the advance of "好" in the chosen font.
        const double firstX = fm.horizontalAdvance(QStringLiteral("好"));
        for (const auto &face : layout.faces) {
            QCOMPARE(face.rect.width(), 20.0);
            QCOMPARE(face.baseline - face.rect.top(), 16.0);
            QCOMPARE(face.rect.bottom() - face.baseline, 4.0);
        }
        QCOMPARE(layout.faces[0].image, QStringLiteral("smiley_0.png"));
        QVERIFY(qAbs(layout.faces[0].rect.left() - firstX) < 0.01);
        // Next face follows the first's 20 points and the "a".
        QVERIFY(qAbs(layout.faces[1].rect.left() - (firstX + 20 + fm.horizontalAdvance(QStringLiteral("a")))) < 0.01);
        // The line is tall enough for the face even with a small font.
        QVERIFY(layout.baselines[0] >= 16.0);
        // At least 4 must remain below the baseline so the face's lower part fits inside the
        // layout height.
        QVERIFY(layout.height - layout.baselines[0] >= 4.0);
    }

    void facesWrapWithTheText()
    {
        BXAttributedLabel label;
        QFont f = label.font();
        f.setPixelSize(14);
        label.setFont(f);
        label.setText(QStringLiteral("[微笑][微笑][微笑][微笑][微笑]"));
        // Faces are 20 wide, so 40 fits in 50 but a third would need 60; five faces therefore take
        // lines of 2, 2 and 1, and the third starts a new line at x 0.
        auto layout = label.layoutForWidth(50); // two faces per line
        QCOMPARE(layout.baselines.size(), 3);
        QCOMPARE(layout.faces.size(), 5);
        QCOMPARE(layout.faces[2].rect.left(), 0.0);
        QCOMPARE(layout.faces[2].baseline, layout.baselines[1]);
        // Capping at two lines drops the third line, leaving at most the four faces of the first
        // two.
        label.setNumberOfLines(2);
        layout = label.layoutForWidth(50);
        QCOMPARE(layout.baselines.size(), 2);
        QVERIFY(layout.faces.size() <= 4);
    }

    void paintsFaceImageInItsBox()
    {
        BXAttributedLabel label;
        QFont f = label.font();
        f.setPixelSize(14);
        label.setFont(f);
        // Black text on a white fill lets the check below tell an image pixel from both background
        // and glyph ink.
        label.setTextColor(Qt::black);
        label.setText(QStringLiteral("[微笑]"));
        label.resize(100, 30);
        QImage img(label.size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        label.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto face = label.layoutForWidth(100).faces.value(0);
        // Samples near the box centre, shifted 4 up; a colour that is neither white nor black
        // shows the image was drawn there.
        const QColor centre = img.pixelColor(face.rect.center().toPoint() + QPoint(0, -4));
        QVERIFY2(centre != QColor(Qt::white) && centre != QColor(Qt::black), qPrintable(centre.name()));
        // Nothing is drawn to the right of the face: the placeholder "-" is gone.
        for (int x = int(face.rect.right()) + 2; x < 100; ++x)
            QCOMPARE(img.pixelColor(x, int(face.baseline) - 3), QColor(Qt::white));
    }

    void xlabelLongPressOffersOnlyCopy()
    {
        QWidget host;
        host.resize(300, 100);
        auto *label = new XLabel(&host);
        label->setGeometry(10, 10, 200, 30);
        // The text mixes plain characters, a face code and an emoji so the copy must return all of
        // them unchanged.
        label->setText(QStringLiteral("评论内容 [微笑] 😀"));
        QStringList copied;
        label->setOnCopyStringCallBack([&](const QString &s) { copied << s; });
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QGuiApplication::clipboard()->clear();
        // A short tap opens nothing.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(20, 10));
        // Fires whatever is scheduled for the press duration; after a release this must open no
        // menu.
        QVERIFY(fireScheduled(XLabel::kPressDuration)); // past the moment a held press would open the menu
        QVERIFY(!label->copyMenu());

        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(20, 10));
        // Holding the press without releasing is what opens the menu, so this polls until it
        // appears.
        QTRY_VERIFY(label->copyMenu());
        QMenu *menu = label->copyMenu();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("复制"));
        QVERIFY(label->hasFocus());
        menu->actions().first()->trigger();
        // The copy puts the label's full text, face code included, on the clipboard and passes the
        // same string once to the callback.
        QCOMPARE(QGuiApplication::clipboard()->text(), label->text());
        QCOMPARE(copied, QStringList{label->text()});
        // Ends the held press.
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(20, 10));
    }

    void xlabelCopyOfEmptyTextTellsNobody()
    {
        XLabel label;
        int calls = 0;
        label.setOnCopyStringCallBack([&](const QString &) { ++calls; });
        // With no text, copy must not invoke the callback.
        label.copy();
        QCOMPARE(calls, 0);
    }

private:
    // Owned per test: created in init, destroyed in cleanup.
    std::unique_ptr<TestHome> m_home;
};

QTEST_MAIN(TestEmoticon)
#include "tst_emoticon.moc"
