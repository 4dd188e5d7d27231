// Views that make one widget per item of a server list, given lists far larger than any
// screen: what gets built stays bounded, and the items in reach still answer.
#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/HomeMain/UI/QVGuessULikeView.h"
#include "Source/Views/Collect/BXMagazinelistview.h"
#include "tests/support/TestHome.h"

#include <QtTest>
#include <memory>

namespace {
QList<BXMagazineModelPtr> magazines(int n)
{
    QList<BXMagazineModelPtr> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << BXMagazineModel::fromJson(QJsonObject{{"id", 3000 + i}, {"title", QStringLiteral("荟页%1").arg(i)}});
    return out;
}
}

class HugeListsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        UI::setScreenSize(QSize(375, 667));
        DebugLog::setConsoleEnabled(false);
    }
    void cleanup() { home.reset(); }

    // The collect picker's row: covers only near sight, made and dropped as it scrolls; a far
    // cover still reports its own magazine. A short list shows every cover.
    void collectRowMakesCoversNearSight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("3") << 3 << false;
        QTest::newRow("100000") << 100000 << true;
    }
    void collectRowMakesCoversNearSight()
    {
        QFETCH(int, count);
        QFETCH(bool, bounded);
        UIView root(QRectF(0, 0, 375, 667));
        auto *panel = new BXMagazinelistview(QRectF(0, 400, 375, 200), &root);
        root.show();
        BXMagazineModelPtr chosen;
        panel->setOnClickMagazineCallBack([&](const BXMagazineModelPtr &m) { chosen = m; });
        const QList<BXMagazineModelPtr> list = magazines(count);
        panel->loadMagazineViewWithList(list);
        const auto buttons = [panel] {
            QList<UIButton *> out;
            for (UIButton *b : panel->scrollView()->findChildren<UIButton *>())
                if (b->objectName().startsWith(QLatin1String("coverBtn")))
                    out << b;
            return out;
        };
        QCOMPARE(panel->scrollView()->contentSize().width(), 10 + 100.0 * (count - 1) + 80);
        if (!bounded) {
            QCOMPARE(buttons().size(), count);
            return;
        }
        QVERIFY2(buttons().size() < 50, qPrintable(QString::number(buttons().size())));
        QVERIFY(panel->findChild<UIButton *>("coverBtn0"));

        panel->scrollView()->setContentOffset(QPointF(100.0 * 50000, 0));
        QTRY_VERIFY(!panel->findChild<UIButton *>("coverBtn0"));
        QVERIFY(buttons().size() < 50);
        auto *far = panel->findChild<UIButton *>("coverBtn50001");
        QVERIFY(far);
        QVERIFY(panel->findChild<UIImageView *>("cover50001"));
        far->click();
        QCOMPARE(chosen, list.at(50001));
    }

    // The suggested-magazines strip shares its width among at most a dozen covers.
    void guessStripKeepsADozen()
    {
        QVGuessULikeView strip;
        strip.resize(355, 160);
        strip.setQuivArray(magazines(100000));
        strip.show();
        QCOMPARE(strip.findChildren<UIImageView *>().size(), 12);
        QCOMPARE(strip.findChildren<UILabel *>().size(), 12 + 1); // and the title
    }
};

QTEST_MAIN(HugeListsTest)
#include "tst_huge_lists.moc"
