// Writes the service carries out and then answers by closing the connection, in the whole shell
// against the development world: each tap reaches the world once, and the screen settles on what
// the world holds once its read comes back.
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "DevRoutes.h"
#include "tests/journeys/ShellJourney.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QtTest>

class TestUnansweredWrites : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016;

    // Starts from the home screen, so the article is pushed onto the stack of tab 0, the first
    // argument to pushArticle.
    BXWenZhangInfoViewController *openArticle(qint64 id)
    {
        homeScreen();
        return pushArticle(0, id);
    }
    // Turns a route name into its API path before asking the server, so the tests can count taps
    // by route name.
    int requests(const QString &rel) const
    {
        return m_server->requestCount(DevRoutes::apiPath(rel));
    }

private slots:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // The heart: liked once in the world; the article's read shows it liked, and the next tap
    // takes the like back.
    void likeGoesOutOnce_data() { sizes(); }
    void likeGoesOutOnce()
    {
        launch(true);
        // Set before the article opens, so the very first tap on the heart is the like whose reply
        // gets lost.
        DevService::closeUnanswered(*m_world, "article.like");
        auto liked = [&] {
            return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {DevWorld::kMe, kArticle});
        };
        // The article must start unliked; otherwise the first tap would send article.unlike and
        // the counts below would not match.
        QCOMPARE(liked(), 0);
        BXWenZhangInfoViewController *article = openArticle(kArticle);
        auto *heart = find<UIButton>(article, "Nav_like_btn_");
        // Taken before the tap, so the heart's image can be compared with the liked icon as
        // images.
        const QImage on = UIImage::named("icon_article_like_h").toImage();
        tap(heart);
        QTRY_COMPARE(liked(), 1);
        // QTRY because the heart turns on only after the article's read comes back, not from the
        // lost reply.
        QTRY_COMPARE(heart->image().toImage(), on);
        QTRY_VERIFY(heart->isEnabled());
        // The model must hold the like too, so that the next tap on the heart sends an unlike.
        QCOMPARE(article->bxArticleDetailModel()->article()->is_like().intValue(), 1);
        QCOMPARE(requests("article.like"), 1);
        tap(heart);
        QTRY_COMPARE(liked(), 0);
        QCOMPARE(requests("article.unlike"), 1);
        // Checked again after the second tap to show that taking the like back did not send the
        // like again.
        QCOMPARE(requests("article.like"), 1);
    }

    // "发送" on the article's comment bar: one comment in the world, and the comments list shows it once.
    void commentGoesOutOnce_data() { sizes(); }
    void commentGoesOutOnce()
    {
        launch(true);
        DevService::closeUnanswered(*m_world, "article.comment_add");
        // A distinctive text, so counting comments by their content finds only this test's
        // comment.
        const QString words = QStringLiteral("只发一次的评论");
        auto stored = [&] { return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words}); };
        BXWenZhangInfoViewController *article = openArticle(kArticle);
        tap(find<UIButton>(article, "btnComment_"));
        // The comment bar appears only after btnComment_ is tapped, so the typing waits until the
        // bar is visible.
        QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
        find<UITextView>(article, "textViewComment_")->insertPlainText(words);
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        QTRY_COMPARE(stored(), 1);
        // The submit button comes back enabled once the unanswered write is over, so the bar can
        // take another comment.
        QTRY_VERIFY(find<UIButton>(article, "btnSubmitCommemt_")->isEnabled());
        QCOMPARE(requests("article.comment_add"), 1);

        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        QTRY_VERIFY(comments->commentsModel());
        int mine = 0;
        // Walks section 0 until cell() returns null; counting the matches means a comment listed
        // twice gives 2 and fails.
        for (int row = 0; auto *c = cell<BXArticleCommentCell>(comments->tableView(), 0, row); ++row)
            mine += c->comment()->content() == words;
        QCOMPARE(mine, 1);
        // Checked again after the list has loaded, to show that opening the comments wrote nothing
        // new.
        QCOMPARE(stored(), 1);
    }

    // Publishing from the publish tab: the link is added once, and "我的文章" shows it once.
    void publishGoesOutOnce_data() { sizes(); }
    void publishGoesOutOnce()
    {
        launch(true);
        DevService::closeUnanswered(*m_world, "article.add");
        const QString link = QStringLiteral("https://blog.example.com/first-post");
        auto stored = [&] { return m_world->count("SELECT count(*) FROM articles WHERE link = ? AND deleted = 0", {link}); };
        // The count is relative to this baseline, so the test does not depend on whether the world
        // already holds this link.
        const qint64 before = stored();
        QGuiApplication::clipboard()->setText(link);
        AppDelegate::shared()->setPasteboardStr(link);
        selectTab(2);
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
        QVERIFY(publish);
        // Waits for bxAddPrepare, and settle lets the screen fill the title field before it is
        // read.
        QTRY_VERIFY(publish->bxAddPrepare());
        settle();
        // The title is kept so the test can later check that 我的文章 lists this article first.
        const QString title = find<QLineEdit>(publish, "_titleField")->text();
        tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
        QVERIFY(publish->doneButton()->isEnabled());
        tap(publish->doneButton());
        // A second add would give before + 2 here, so one stored row means the tap reached the
        // world once.
        QTRY_COMPARE(stored(), before + 1);
        QCOMPARE(requests("article.add"), 1);

        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        QVERIFY(mine);
        QTRY_VERIFY(mine->bxMymagazine());
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
        QCOMPARE(mine->getwenzhangSectionTableview().first()->title(), title);
        QTRY_COMPARE(find<QLabel>(mine, "mywenzhang_label_")->text(), QString("我的文章(15)"));
        // Checked again after 我的文章 has loaded, to show that the list's read did not repeat the
        // add.
        QCOMPARE(requests("article.add"), 1);
        QCOMPARE(stored(), before + 1);
    }
};

// QTEST_MAIN runs every private slot for each data row; the .moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestUnansweredWrites)
#include "tst_unanswered_writes.moc"
