#include "tests/article/ArticleFixture.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/TakeMain/Controller/BXLabelViewController.h"
#include "Source/Views/Emoticon/BXAttributedLabel.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include "Platform/Network/HttpClient.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

// Answers far larger than any screen: an article with a couple of hundred thousand labels,
// a comment of megabytes. What gets built stays bounded and the screens keep answering.
class HugeRowsTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;

    static QList<UIButton *> labelButtons(UIViewController *s)
    {
        QList<UIButton *> out;
        for (UIButton *b : s->view()->findChildren<UIButton *>())
            if (b->objectName().startsWith(QLatin1String("labelButton")))
                out << b;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    }
    void cleanup() { f.tearDown(); }

    void hugeLabelListStaysBounded()
    {
        QJsonArray labels;
        for (int i = 0; i < 200000; ++i)
            labels.append(QJsonObject{{"id", i + 1}, {"name", QStringLiteral("标签%1").arg(i)}});
        const QJsonObject d{{"article", QJsonObject{{"id", 7}}},
                            {"magazine", QJsonObject{{"id", 20}, {"title", "生活家"}}},
                            {"user", QJsonObject{{"id", 30}, {"nickname", "林小满"}}},
                            {"label", labels},
                            {"actions", QJsonArray{f.action("article.label_article")}}};
        f.server->setJson("/api.php/article/detail", envelope(d));
        QElapsedTimer clock;
        clock.start();
        auto *s = new BXWenZhangInfoViewController();
        s->setParams({{"id", "7"}});
        f.push(s);
        QTRY_VERIFY(s->view()->findChild<UIButton *>("labelButton0"));
        qInfo("200000 labels: strip shown %lld ms after the push", clock.elapsed());
        const int shown = int(labelButtons(s).size());
        QVERIFY2(shown > 1 && shown < 200, qPrintable(QString::number(shown)));

        // Further labels come as the strip scrolls, and those left behind go.
        auto *strip = s->view()->findChild<UIScrollView *>("labelStrip");
        QVERIFY(strip);
        QVERIFY(strip->contentSize().width() > 20 * strip->width());
        strip->setContentOffset(QPointF(10 * strip->width(), 0));
        QTRY_VERIFY(!s->view()->findChild<UIButton *>("labelButton0"));
        QVERIFY(labelButtons(s).size() < 200);
        UIButton *far = labelButtons(s).value(0);
        QVERIFY(far);
        const int index = far->objectName().mid(int(qstrlen("labelButton"))).toInt();
        QCOMPARE(far->title(), QStringLiteral("#标签%1#").arg(index));

        // A label still opens its list, and leaving it comes back at once.
        f.tap(far);
        f.settle();
        auto *label = qobject_cast<BXLabelViewController *>(f.nav->topViewController());
        QVERIFY(label);
        QCOMPARE(label->searchText(), QStringLiteral("标签%1").arg(index));
        clock.restart();
        f.nav->popViewController(false);
        f.settle();
        f.nav->popViewController(false);
        f.settle();
        QTRY_COMPARE(f.nav->viewControllers().size(), 1);
        qInfo("200000 labels: back out in %lld ms", clock.elapsed());
    }

    // Back while a huge detail is on its way and being read: the screen goes at the tap, and
    // the answer that ends after it builds nothing and breaks nothing.
    void backWhileAHugeAnswerIsRead()
    {
        QJsonArray labels;
        for (int i = 0; i < 200000; ++i)
            labels.append(QJsonObject{{"id", i + 1}, {"name", QStringLiteral("标签%1").arg(i)}});
        f.server->setJson("/api.php/article/detail",
                          envelope(QJsonObject{{"article", QJsonObject{{"id", 7}}}, {"label", labels}}));
        bool arrived = false;
        QObject watch; // the shared client outlives this function; the connection does not
        connect(HttpClient::shared()->networkAccessManager(), &QNetworkAccessManager::finished, &watch,
                [&](QNetworkReply *r) { arrived |= r->url().path() == QLatin1String("/api.php/article/detail"); });
        QPointer<BXWenZhangInfoViewController> s = new BXWenZhangInfoViewController();
        s->setParams({{"id", "7"}});
        f.push(s.data());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/detail"), 1);
        f.tap(f.find<UIButton>(s, "backButton"));
        QCOMPARE(f.nav->viewControllers().size(), 1);
        // The popped screen goes at the loop's next turn in the app; a test has no loop. Left
        // alive, it would take an answer that came before the tap for one read after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QTRY_VERIFY(arrived);
        QThreadPool::globalInstance()->waitForDone();
        f.settle();
        QVERIFY(!f.window->findChild<UIScrollView *>("labelStrip"));
        QCOMPARE(f.nav->topViewController(), f.root.data());
    }

    // A comment of megabytes is shown cut with "…", never inside a character, and the row
    // is measured from what it shows.
    void hugeCommentIsCut_data()
    {
        QTest::addColumn<QString>("content");
        QString text;
        while (text.size() < 5 * 1024 * 1024)
            text += QStringLiteral("很长的评论 long comment ");
        QTest::newRow("5 MB of text") << text;
        QString faces = QStringLiteral("a");
        while (faces.size() < 5 * 1024 * 1024)
            faces += QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        QTest::newRow("5 MB of pairs") << faces;
    }
    void hugeCommentIsCut()
    {
        QFETCH(QString, content);
        const QJsonObject row{{"id", 1}, {"user_id", 2}, {"content", content}, {"create_time", "2026-12-12 09:30:00"},
                              {"user", QJsonObject{{"id", 2}, {"nickname", "用户2"}}}};
        const QJsonObject small{{"id", 2}, {"user_id", 3}, {"content", "短评"}, {"create_time", "2026-12-12 09:31:00"},
                                {"user", QJsonObject{{"id", 3}, {"nickname", "用户3"}}}};
        f.server->setJson("/api.php/article/comments",
                          envelope(QJsonObject{{"comment_list", QJsonArray{row, small}}, {"actions", QJsonArray{}}}));
        QElapsedTimer clock;
        clock.start();
        auto *s = new BXWenZhangCommentViewController();
        s->setM_action(BXAction::fromJson(f.action("article.comments")));
        s->setParams({{"id", 7}});
        f.push(s);
        QTRY_VERIFY(s->tableView()->cellForRowAtIndexPath({0, 0}));
        qInfo("5 MB comment: rows shown %lld ms after the push", clock.elapsed());
        auto *cell = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        const QString shown = cell->contentLab()->plainText();
        QVERIFY2(shown.size() < 5000, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(content.startsWith(shown.chopped(1)));
        QVERIFY(!shown.at(shown.size() - 2).isHighSurrogate());
        QVERIFY(UI::frame(cell->contentLab()).height() < 10 * UI::screenHeight());

        clock.restart();
        f.nav->popViewController(false);
        f.settle();
        QTRY_COMPARE(f.nav->viewControllers().size(), 1);
        qInfo("5 MB comment: back out in %lld ms", clock.elapsed());
    }

    // A page of 100,000 comments: records and rows only for what a page shows, the first rows in
    // order, and the back item takes the screen away.
    void hugeCommentPageStaysBounded()
    {
        QJsonArray rows;
        for (int i = 0; i < 100000; ++i)
            rows.append(QJsonObject{{"id", i + 1}, {"user_id", 2}, {"content", QStringLiteral("评论%1").arg(i)},
                                    {"create_time", "2026-12-12 09:30:00"},
                                    {"user", QJsonObject{{"id", 2}, {"nickname", "用户2"}}}});
        f.server->setJson("/api.php/article/comments",
                          envelope(QJsonObject{{"comment_list", rows}, {"actions", QJsonArray{}}}));
        auto *s = new BXWenZhangCommentViewController();
        s->setM_action(BXAction::fromJson(f.action("article.comments")));
        s->setParams({{"id", 7}});
        f.push(s);
        QTRY_VERIFY(s->tableView()->cellForRowAtIndexPath({0, 0}));
        const BXModelAryPtr bound = PullingTable(s->tableView()).getDataAryInSectionTag("1");
        QVERIFY(bound);
        QVERIFY2(bound->count() >= 20 && bound->count() <= 200, qPrintable(QString::number(bound->count())));
        auto *cell = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->contentLab()->plainText(), QStringLiteral("评论0"));
        f.tap(f.find<UIButton>(s, "leftNavButton"));
        f.settle();
        QTRY_COMPARE(f.nav->viewControllers().size(), 1);
    }
};

QTEST_MAIN(HugeRowsTest)
#include "tst_huge_rows.moc"
