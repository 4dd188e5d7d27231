#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UILabelLayout.h"

#include <QPixmap>
#include <QtTest>

// A label lays its text out once: repaints reuse it until the text, font, size or options change,
// and a huge text costs no more than a screenful.
class LabelLayoutTest : public QObject
{
    Q_OBJECT

    static void paint(UILabel &l)
    {
        QPixmap canvas(l.size());
        l.render(&canvas);
    }
    static QImage shot(UILabel &l)
    {
        QPixmap canvas(l.size());
        canvas.fill(Qt::white);
        l.render(&canvas);
        return canvas.toImage();
    }

private Q_SLOTS:
    void laidOutOncePerChange()
    {
        UILabel l(QRectF(0, 0, 120, 20));
        l.setFont(UIFont::systemFont(14));
        l.setText(QStringLiteral("第一篇：城市的夜晚与清晨，一篇关于旅行的文章"));
        for (int i = 0; i < 5; ++i)
            paint(l);
        QCOMPARE(UILabelLayout::layoutCount(&l), 1);
        QVERIFY(l.visibleText().endsWith(QChar(0x2026)));

        // Each change lays it out again, once; an equal text is no change.
        struct Step {
            const char *what;
            std::function<void()> change;
            int layouts;
        } steps[] = {
            {"same text", [&] { l.setText(QStringLiteral("第一篇：城市的夜晚与清晨，一篇关于旅行的文章")); }, 1},
            {"new text", [&] { l.setText(QStringLiteral("短")); }, 2},
            {"wider", [&] { l.resize(200, 20); }, 3},
            {"font", [&] { l.setFont(UIFont::systemFont(10)); }, 4},
            {"lines", [&] { l.setNumberOfLines(0); }, 5},
            {"alignment", [&] { l.setTextAlignment(Qt::AlignRight); }, 6},
        };
        for (const Step &s : steps) {
            s.change();
            paint(l);
            paint(l);
            QVERIFY2(UILabelLayout::layoutCount(&l) == s.layouts, s.what);
        }
        QCOMPARE(l.visibleText(), QStringLiteral("短"));
    }

    // What is drawn follows the alignment, from the kept layout.
    void drawnWhereAligned_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("inkLeft");
        QTest::addColumn<bool>("inkRight");
        QTest::newRow("left") << int(Qt::AlignLeft) << true << false;
        QTest::newRow("right") << int(Qt::AlignRight) << false << true;
    }
    void drawnWhereAligned()
    {
        QFETCH(int, alignment);
        QFETCH(bool, inkLeft);
        QFETCH(bool, inkRight);
        UILabel l(QRectF(0, 0, 200, 24));
        l.setTextColor(Qt::black);
        l.setText(QStringLiteral("ab"));
        l.setTextAlignment(Qt::Alignment(alignment));
        const QImage img = shot(l);
        auto ink = [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (qGray(img.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QCOMPARE(ink(0, 40), inkLeft);
        QCOMPARE(ink(160, 200), inkRight);
        QVERIFY(!ink(60, 140));
    }

    // Megabytes in one line: only what can show is fitted and elided, and nothing splits a pair.
    void hugeTextIsCutBeforeLayout()
    {
        QString text = QStringLiteral("a");
        while (text.size() < 5 * 1024 * 1024)
            text += QString::fromUtf8("\xF0\x9F\x98\x80");
        UILabel l(QRectF(0, 0, 300, 20));
        l.setText(text);
        paint(l);
        const QString shown = l.visibleText();
        QVERIFY(shown.size() < 1000);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        for (int i = 0; i + 1 < shown.size(); ++i)
            QVERIFY(!shown.at(i).isHighSurrogate() || shown.at(i + 1).isLowSurrogate());
        QCOMPARE(l.text().size(), text.size()); // the label still holds all of it
    }
};

QTEST_MAIN(LabelLayoutTest)
#include "tst_label_layout.moc"
