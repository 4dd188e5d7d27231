/*
 * Drives the article comments screen against the fixture's loopback server, whose handlers are
 * installed by serve and share one in-memory list of comments, m_comments. The list, add and
 * delete endpoints all read and change that list live, paging it in slices of pageSize and
 * refusing any page number held in m_refusePage. open pushes the screen with the comments action
 * and article id 7, then waits for it to settle. rows counts what the table has bound under
 * section tag "1", pages counts list requests, and placeholder finds the empty view by tag 1000.
 * Each test calls serve before open, so the handlers exist before the screen's first request; init
 * resets the fixture and the refused pages, and cleanup dismisses any alerts left behind before
 * tearing down.
 */
#include "tests/article/ArticleFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/Emoticon/BXAttributedLabel.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QApplication>

// The comments screen against the loopback service: paging to the end, a refused page,
// adding and deleting, rows measured in the font they are drawn in, and the commenter.
class CommentsTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;
    QList<QJsonObject> m_comments; // what the service holds, newest first
    // Ids are never reset, not even by serve, so within a run no two comments share an id; the
    // delete handler relies on this to match by id.
    int m_nextId = 100;
    // Page numbers the list handler answers with a failure instead of rows; tests change it
    // between pulls.
    QSet<int> m_refusePage;

    QJsonObject comment(int uid, const QString &text)
    {
        // The post-increment hands out the current id, so the first comment built gets 100; the
        // nested user repeats uid so owner checks and the home page agree.
        return QJsonObject{{"id", m_nextId++}, {"user_id", uid}, {"content", text}, {"create_time", "2026-12-12 09:30:00"},
                           {"user", QJsonObject{{"id", uid}, {"nickname", QString("用户%1").arg(uid)}}}};
    }
    // Row index 1 belongs to user 1001, the account signIn saves by default, so it is the one
    // "own" row; every other row i is user 2000 + i, and texts count from 1.
    void serve(int total, int pageSize = 10)
    {
        m_comments.clear();
        for (int i = 0; i < total; ++i)
            m_comments.append(comment(i == 1 ? 1001 : 2000 + i, QString("第%1条评论").arg(i + 1)));
        f.server->setHandler("/api.php/article/comments", [this, pageSize](const TestRequest &r) {
            // A missing or non-numeric page reads as 0 and is lifted to 1, so the first request
            // without a page query gets the first slice.
            const int page = std::max(1, r.queryValue("page").toInt());
            if (m_refusePage.contains(page))
                return TestReply::json(envelope(QJsonObject{{"actions", QJsonArray{}}}, 1, 0, "加载太频繁"));
            QJsonArray rows;
            // Example: 25 comments, pageSize 10, page 3 gives i from 20 up to min(25, 30) = 25, so
            // five rows.
            for (int i = (page - 1) * pageSize; i < std::min<int>(m_comments.size(), page * pageSize); ++i)
                rows.append(m_comments[i]);
            QJsonObject data{{"comment_list", rows},
                             {"actions", QJsonArray{f.action("article.comment_add", "POST"), f.action("article.comment_delete", "POST")}}};
            // next_page is offered only while comments remain: with 25, page 2 has 20 < 25 and
            // links page 3, while page 3 has 30 >= 25 and links nothing; with exactly 20, page 2
            // links nothing.
            if (page * pageSize < m_comments.size()) {
                QJsonObject next = f.action("article.comments");
                // The page query is appended to the action's href, so the screen's next pull
                // carries page + 1.
                next.insert("href", next.value("href").toString() + QString("?page=%1").arg(page + 1));
                data.insert("next_page", next);
            }
            return TestReply::json(envelope(data));
        });
        f.server->setHandler("/api.php/article/comment_add", [this](const TestRequest &r) {
            // The new comment is always owned by 1001 and placed first, and its content is stored
            // exactly as posted, spaces included.
            m_comments.prepend(comment(1001, r.formValue("content")));
            return TestReply::json(envelope(QJsonObject(), 1, 1, "评论成功"));
        });
        // An unknown id leaves the list alone and answers with the "no longer exists" message.
        f.server->setHandler("/api.php/article/comment_delete", [this](const TestRequest &r) {
            for (int i = 0; i < m_comments.size(); ++i)
                if (m_comments[i].value("id").toInt() == r.formValue("id").toInt()) {
                    m_comments.removeAt(i);
                    return TestReply::json(envelope(QJsonObject(), 1, 1, "删除成功"));
                }
            return TestReply::json(envelope(QJsonObject(), 1, 0, "评论已不存在"));
        });
    }
    BXWenZhangCommentViewController *open()
    {
        auto *s = new BXWenZhangCommentViewController();
        // The action and params are set before the push because the screen's first load depends on
        // them; the id 7 is checked as the list request's query value.
        s->setM_action(BXAction::fromJson(f.action("article.comments")));
        s->setParams({{"id", 7}});
        f.push(s);
        f.settle();
        return s;
    }
    static int rows(BXWenZhangCommentViewController *s)
    {
        // Before the first page arrives there is no bound array, which counts as zero rows.
        const BXModelAryPtr a = PullingTable(s->tableView()).getDataAryInSectionTag("1");
        return a ? a->count() : 0;
    }
    // Every list request counts, refreshes included, so comparing before and after shows whether a
    // pull reached the server.
    int pages() const { return f.server->requestCount("/api.php/article/comments"); }
    static void signIn(int id = 1001)
    {
        QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", id}, {"username", "u"}}));
    }
    static QWidget *placeholder(BXWenZhangCommentViewController *s)
    {
        // A placeholder that exists but is hidden in the tree counts as absent, so tests assert
        // presence and visibility together.
        QWidget *p = UI::viewWithTag(s->tableView(), 1000);
        return p && UI::isVisibleInTree(p) ? p : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        Scheduler::instance().setTimeScale(1); // brief messages stay long enough to be read
        m_refusePage.clear();
        // Taps and alerts need the window active before any test starts.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    }
    void cleanup()
    {
        // topAlert is read again after each dismissal, so stacked alerts are all closed.
        while (UIAlertView::topAlert())
            UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        f.tearDown();
    }

    void pagingToTheEnd()
    {
        // 25 comments make pages of 10, 10 and 5.
        serve(25);
        auto *s = open();
        QTRY_COMPARE(rows(s), 10);
        QCOMPARE(f.server->requests("/api.php/article/comments").first().queryValue("id"), QString("7"));
        QCOMPARE(f.find<QLabel>(s, "btnCommentTitle_") != nullptr, true);
        s->tableView()->launchLoadingMore();
        QTRY_COMPARE(rows(s), 20);
        s->tableView()->launchLoadingMore();
        QTRY_COMPARE(rows(s), 25);
        // The last page had comments, so the list is not ended yet; the next pull finds no page.
        QVERIFY(!s->tableView()->reachedTheEnd());
        // The count is taken before the pull that finds no next page, to prove that pull asks the
        // server nothing.
        const int asked = pages();
        s->tableView()->launchLoadingMore();
        QTRY_VERIFY(s->tableView()->reachedTheEnd());
        QCOMPARE(pages(), asked);
        QVERIFY(!placeholder(s));
        // Pulling down starts again from the first page.
        s->tableView()->launchRefreshing();
        // Refreshing sends exactly one new request and replaces the 25 rows with the first page's
        // 10.
        QTRY_COMPARE(pages(), asked + 1);
        QTRY_COMPARE(rows(s), 10);
    }

    // The commenter's picture is a circle: the row shows through at its corners, smoothly.
    void headPicturesAreRound()
    {
        serve(2);
        auto *s = open();
        QTRY_COMPARE(rows(s), 2);
        auto *cell = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        auto *head = cell->findChild<UIImageView *>("headImage");
        QVERIFY(head);
        // The 52-pixel image is twice the 26-point frame. The circle's centre is (28, 23) with
        // radius 13, so (28, 11) lies inside, while (17, 12) is about 15.6 from the centre and
        // lies outside.
        QCOMPARE(UI::frame(head), QRectF(15, 10, 26, 26));
        QPixmap red(52, 52);
        red.fill(Qt::red);
        head->setImage(red);
        const QImage shot = cell->grab().toImage();
        QCOMPARE(QColor(shot.pixel(28, 23)), QColor(Qt::red)); // the middle
        QCOMPARE(QColor(shot.pixel(28, 11)), QColor(Qt::red)); // inside the top edge
        for (const QPoint corner : {QPoint(15, 10), QPoint(40, 10), QPoint(15, 35), QPoint(40, 35), QPoint(17, 12)})
            QCOMPARE(QColor(shot.pixel(corner)), QColor(Qt::white));
        // The edge is blended, not cut on whole pixels.
        bool blended = false;
        // Row 14 is 9 above the centre, where the circle's left edge falls near x = 18.6, so
        // scanning 15 to 27 crosses it; red drawn over white with partial coverage keeps red at
        // 255 and leaves green in between.
        for (int x = 15; x < 28; ++x) {
            const QColor c(shot.pixel(x, 14));
            blended |= c.red() == 255 && c.green() > 0 && c.green() < 255;
        }
        QVERIFY(blended);
    }

    void noCommentsShowsThePlaceholder()
    {
        // With no comments there is no next_page, so the first load both shows the placeholder and
        // ends the list.
        serve(0);
        auto *s = open();
        QTRY_VERIFY(placeholder(s));
        QVERIFY(placeholder(s)->findChild<QLabel *>() == nullptr
                || placeholder(s)->findChildren<QLabel *>().first()->text() == "暂无数据");
        QTRY_VERIFY(s->tableView()->reachedTheEnd());
        QCOMPARE(rows(s), 0);
    }

    // A refused page keeps what the screen had: the next page and the actions still work.
    void refusedPageKeepsTheActions()
    {
        signIn();
        // 15 comments leave a next_page after the first 10 rows, so page 2 is the one to refuse.
        serve(15);
        auto *s = open();
        QTRY_COMPARE(rows(s), 10);
        m_refusePage.insert(2);
        s->tableView()->launchLoadingMore();
        QTRY_VERIFY(f.said("加载太频繁"));
        // The refused pull keeps the rows, the next page and the add action from the first page,
        // so clearing the refusal and pulling again brings the last 5.
        QCOMPARE(rows(s), 10);
        QVERIFY(s->commentsModel()->next_page());
        QVERIFY(BXApiHelper::actionWithRel("article.comment_add", s->commentsModel()->actions()));
        m_refusePage.clear();
        s->tableView()->launchLoadingMore();
        QTRY_COMPARE(rows(s), 15);
    }

    // A first page refused as too large leaves no rows: the empty view says why.
    void tooLargeAnswerSaysSoInTheEmptyView()
    {
        serve(10);
        // 512 bytes is less than a page of ten comments, so the first answer is rejected and the
        // empty view shows the client's too-large text; once the limit is set back to 0, the
        // refresh loads all ten rows.
        HttpClient::setMaxBodyBytes(512);
        auto *s = open();
        QTRY_VERIFY(placeholder(s));
        QVERIFY(placeholder(s)->findChild<QLabel *>());
        QCOMPARE(placeholder(s)->findChildren<QLabel *>().first()->text(), HttpClient::tooLargeText());
        QCOMPARE(rows(s), 0);
        HttpClient::setMaxBodyBytes(0);
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(rows(s), 10);
        QVERIFY(!placeholder(s));
    }

    void signedOutTapMeetsTheLoginGate()
    {
        // No account is saved here, so tapping the comment button raises the alert named loginGate
        // and the comment bar stays hidden.
        serve(3);
        auto *s = open();
        QTRY_COMPARE(rows(s), 3);
        f.tap(f.find<UIButton>(s, "btnComment_"));
        QTRY_VERIFY(UIAlertView::topAlert() && UIAlertView::topAlert()->objectName() == "loginGate");
        QVERIFY(!f.find(s, "commentBarView_")->isVisible());
    }

    // Adding reloads from the first page; only the user's own comments offer "删除".
    void addAndDelete()
    {
        signIn();
        serve(3);
        auto *s = open();
        QTRY_COMPARE(rows(s), 3);
        // Row 1 is user 1001's comment from serve and row 0 is user 2000's, so only row 1 offers
        // delete.
        auto *own = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 1}));
        auto *other = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(own && other);
        QVERIFY(own->deleteButton()->isVisible());
        QVERIFY(!other->deleteButton()->isVisible());

        f.tap(f.find<UIButton>(s, "btnComment_"));
        auto *text = f.find<UITextView>(s, "textViewComment_");
        QTRY_VERIFY(f.find(s, "commentBarView_")->isVisible());
        // The opened bar sits directly on top of the keyboard.
        QCOMPARE(UI::frame(f.find(s, "commentBarView_")).bottom(), UI::screenHeight() - UIKeyboard::height());
        // An empty submit only shows the prompt and sends no request.
        f.tap(f.find<UIButton>(s, "btnSubmitCommemt_"));
        QTRY_VERIFY(f.said("请输入评论内容"));
        text->insertPlainText("   "); // only spaces is still a comment
        // Counting before the submit shows that a successful add reloads from the first page with
        // one more list request.
        const int asked = pages();
        f.tap(f.find<UIButton>(s, "btnSubmitCommemt_"));
        QTRY_COMPARE(f.server->requestCount("/api.php/article/comment_add"), 1);
        const TestRequest add = f.server->requests("/api.php/article/comment_add").first();
        QCOMPARE(add.formValue("id"), QString("7"));
        QCOMPARE(add.formValue("content"), QString("   "));
        QTRY_COMPARE(pages(), asked + 1);
        // The handler prepended the new comment, so the reload brings four rows, with the new one
        // at row 0.
        QTRY_COMPARE(rows(s), 4);
        QTRY_VERIFY(!f.find(s, "commentBarView_")->isVisible());

        // Delete the new own comment (row 0): asked first, then reloaded.
        auto *mine = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(mine && mine->deleteButton()->isVisible());
        // The id is read before deleting, to match the form value the server receives.
        const int id = mine->comment()->base_id().intValue();
        f.tap(mine->deleteButton());
        QTRY_VERIFY(UIAlertView::topAlert() && UIAlertView::topAlert()->message() == "确认删除评论？");
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0); // 取消
        QCOMPARE(f.server->requestCount("/api.php/article/comment_delete"), 0);
        f.tap(mine->deleteButton());
        QTRY_VERIFY(UIAlertView::topAlert());
        // Button 1 confirms, where button 0 cancelled above without a request.
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(1);
        QTRY_COMPARE(f.server->requestCount("/api.php/article/comment_delete"), 1);
        QCOMPARE(f.server->requests("/api.php/article/comment_delete").first().formValue("id"), QString::number(id));
        QTRY_COMPARE(rows(s), 3);
        QTRY_VERIFY(f.said("删除成功"));
    }

    // Whose comment a row is follows the whole id; without an account row no row is own.
    void ownCommentByTheWholeId_data()
    {
        QTest::addColumn<qint64>("me");
        // 2^31 + 5, too large for a signed 32-bit int.
        QTest::newRow("id past 2^31") << qint64(2147483653LL);
        // 2^32 + 1001, whose low 32 bits equal 1001.
        QTest::newRow("id past 2^32") << qint64(4294968297LL);
        QTest::newRow("no account row") << qint64(-1);
    }
    void ownCommentByTheWholeId()
    {
        QFETCH(qint64, me);
        if (me > 0) {
            QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", me}, {"username", "u"}}));
        } else {
            // The helper is reset, its store file removed and the helper reset again, so that the
            // next sharedInstance finds no stored account.
            BXCDataHelper::resetForTests();
            QFile::remove(BXCDataHelper::storePath());
            BXCDataHelper::resetForTests();
            QVERIFY(!BXCDataHelper::sharedInstance()->account());
        }
        // serve(0) installs the handlers with an empty list; the rows appended after it are served
        // because the handlers read m_comments when asked.
        serve(0);
        const qint64 owner = me > 0 ? me : 1001;
        // Rows carry the full id, its low 32 bits and 1001. For 4294968297 the last two are both
        // 1001, yet only row 0 may show delete; for 2147483653 the low bits equal the id itself.
        for (const qint64 uid : {owner, owner & 0xffffffffLL, qint64(1001)})
            m_comments.append(QJsonObject{{"id", m_nextId++}, {"user_id", uid}, {"content", "评论"},
                                          {"create_time", "2026-12-12 09:30:00"},
                                          {"user", QJsonObject{{"id", uid}, {"nickname", "用户"}}}});
        auto *s = open();
        QTRY_COMPARE(rows(s), 3);
        for (int r = 0; r < 3; ++r) {
            auto *cell = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, r}));
            QVERIFY(cell);
            // The expected owner compares whole 64-bit user ids and is false for every row when
            // there is no account.
            const bool own = me > 0 && m_comments.at(r).value("user_id").toInteger() == me;
            QCOMPARE(cell->deleteButton()->isVisible(), own);
        }
    }

    // Long comments of Chinese, emoji and faces: each row is as tall as its text drawn in
    // the row's own font, and the next row starts below it.
    void longMixedCommentsAreNotClipped()
    {
        signIn();
        serve(0);
        const QString longText = QString("今天去了山里徒步，空气特别好😊🌲🌲，路上遇到一只小松鼠[微笑]，它一点也不怕人，"
                                         "还跑过来吃我手里的坚果🥜。回来的路上下起了小雨☔，大家躲在亭子里聊天，"
                                         "聊到天黑才下山。这样的周末真好！[赞][赞]")
                                     .repeated(3);
        // Two long texts, the middle one owned by the signed-in account, around a short one.
        m_comments = {comment(2001, longText), comment(1001, longText + "👍"), comment(2002, "短评")};
        auto *s = open();
        QTRY_COMPARE(rows(s), 3);
        double prevBottom = 0;
        for (int r = 0; r < 3; ++r) {
            // Each row is brought into view and settled before its cell is asked for and measured.
            s->tableView()->scrollToRowAtIndexPath({0, r}, UITableView::ScrollPosition::Top, false);
            f.settle();
            auto *cell = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, r}));
            QVERIFY(cell);
            BXAttributedLabel *label = cell->contentLab();
            // Drawn in the font measured with, in the width measured with.
            QCOMPARE(label->font().pointSizeF(), UIFont::systemFont(BXArticleCommentCell::kContentFontSize).pointSizeF());
            // The height the label needs for its text at its current width.
            const double drawn = label->layoutForWidth(label->width()).height;
            QVERIFY2(UI::frame(label).height() >= drawn, qPrintable(QString("%1 < %2").arg(UI::frame(label).height()).arg(drawn)));
            const QRectF rect = s->tableView()->rectForRowAtIndexPath({0, r});
            // The 0.01 allowance absorbs rounding between floating row edges.
            QVERIFY(rect.top() >= prevBottom - 0.01);
            QVERIFY2(UI::frame(label).bottom() <= rect.height(),
                     qPrintable(QString("row %1: %2 > %3").arg(r).arg(UI::frame(label).bottom()).arg(rect.height())));
            // The row's height must equal what heightWithModel computes from the same model the
            // cell shows.
            QCOMPARE(rect.height(), BXArticleCommentCell::heightWithModel(cell->model_source()));
            prevBottom = rect.bottom();
        }
        const double h = BXArticleCommentCell::contentHeight(longText);
        QVERIFY(h > 60); // several lines
        QCOMPARE(f.find<QWidget>(s, "tableView") != nullptr, true);
    }

    void commenterOpensTheirHomePage()
    {
        serve(2);
        // The launch data supplies the user.home action that the head button follows.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(
            BXLunch::fromJson(QJsonObject{{"actions", QJsonArray{f.action("user.home")}}}));
        auto *s = open();
        QTRY_COMPARE(rows(s), 2);
        auto *cell = qobject_cast<BXArticleCommentCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        f.tap(cell->findChild<UIButton *>("headButton"));
        f.settle();
        auto *home = qobject_cast<BXFangKeMineViewController *>(f.nav->topViewController());
        QVERIFY(home);
        // Row 0 is serve's index 0, whose user id is 2000.
        QCOMPARE(home->bxUser()->base_id().intValue(), 2000);
        QCOMPARE(home->m_action()->rel(), QString("user.home"));
    }
};

int main(int argc, char **argv)
{
    // Widgets need a QApplication before the test object runs its slots.
    QApplication app(argc, argv);
    CommentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_comments.moc"
