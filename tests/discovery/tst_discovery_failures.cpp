/*
 * For each of three failures (an answer over a 64-byte body limit, a 500, a dropped connection),
 * opens the discovery tab and waits for a visible httpErrorView. It then collects the texts of the
 * visible labels in it: the too-large text is expected for the first failure and the view's own
 * waiting text for the other two. The limit is then lifted and the good answer restored, and a tap
 * on reloadButton must build a grid whose section 0 holds one item.
 */
#include "tests/search/SearchFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UICollectionView.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Views/BXBaseView.h"

#include <QLabel>

// The discovery tab's load-failed view names an answer refused as too large, as the other
// lists do; any other failure keeps the view's own text. A tap loads again.
class TestDiscoveryFailures : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    const QString path = QStringLiteral("/api.php/discovery/home");

private Q_SLOTS:
    void init()
    {
        f.setUp();
        setSearchLaunch(*f.server);
        // One special row and no actions, so a successful load has exactly one item in section 0.
        f.server->setJson(path, envelope(QJsonObject{{"special_list", QJsonArray{specialRow(400)}}, {"actions", QJsonArray()}}));
    }
    void cleanup()
    {
        // Sets the limit back to 0 even when a check failed before the test lifted it, so the
        // 64-byte limit doesn't carry into later tests.
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    void failedViewSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("too large") << "large" << HttpClient::tooLargeText();
        QTest::newRow("server failure") << "500" << BXBaseView::waitingText();
        QTest::newRow("dropped") << "drop" << BXBaseView::waitingText();
    }
    void failedViewSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // For "large" the default answer from init is served unchanged, and only the limit makes
        // it fail.
        if (kind == "large")
            HttpClient::setMaxBodyBytes(64);
        // Built before the failure reply is set, so it can be restored for the reload.
        const TestReply good = TestReply::json(envelope(QJsonObject{{"special_list", QJsonArray{specialRow(400)}}, {"actions", QJsonArray()}}));
        if (kind != "large")
            f.server->setReply(path, kind == "drop" ? TestReply::drop() : TestReply::raw("oops", "text/plain", 500));
        auto *d = f.push(new BXDiscoveryViewController());
        QWidget *overlay = nullptr;
        QTRY_VERIFY((overlay = d->view()->findChild<QWidget *>("httpErrorView")) && UI::isVisibleInTree(overlay));
        QStringList shown;
        // Only visible labels count, because the overlay may hold hidden labels with other text.
        for (QLabel *l : overlay->findChildren<QLabel *>())
            if (UI::isVisibleInTree(l))
                shown << l->text();
        QVERIFY2(shown.contains(text), qPrintable(shown.join('|')));

        // The limit is lifted and the good reply restored before the tap, so the reload's request
        // gets the good answer.
        HttpClient::setMaxBodyBytes(0);
        f.server->setReply(path, good);
        f.tap(overlay->findChild<UIButton *>("reloadButton"));
        QTRY_VERIFY(d->collectionView());
        QCOMPARE(d->collectionView()->numberOfItemsInSection(0), 1);
    }
};

QTEST_MAIN(TestDiscoveryFailures)
#include "tst_discovery_failures.moc"
