// A screen whose record the service says is gone (deleted, taken offline) says so and offers nothing
// more on it: the article deleted in the world and read again (F5), a write of the article answered
// that way, the article deleted on another screen of this Quiv, its comments, a magazine deleted in
// the world and a special topic taken offline. Only the service's word makes it gone: a refusal of
// another kind leaves the article as it was. Its way back stays. The whole shell against the
// development world.
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ShellJourney.h"

#include <QLabel>

namespace {
QString pathOf(const QString &rel) { return DevRoutes::apiPath(rel); }

int inFlight(const QString &path)
{
    int n = 0;
    for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
        n += !r->isFinished() && r->url().path().endsWith(path);
    return n;
}

const QString kDeletedByAuthor = QStringLiteral("这篇文章已被作者删除");
// Every write the article screen can send about its article, and the reads its sheets make.
const QStringList kArticleWrites{"article.like", "article.unlike", "article.comment_add", "article.add_to_magazine",
                                 "article.recommend", "article.report", "article.share", "magazine.subscribe",
                                 "magazine.user_magazine_list", "special.allow_commit_list", "special.commit"};
}

class TestRecordGone : public QObject, public ShellJourney
{
    Q_OBJECT

    static UIWindow *window() { return AppDelegate::shared()->window(); }
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    int requests(const QStringList &rels) const
    {
        int n = 0;
        for (const QString &r : rels)
            n += requests(r);
        return n;
    }

    // A fresh world signed in, its first-use guides seen (each would take the first click and key).
    void start(bool signIn = true)
    {
        introSeenBefore();
        for (const char *guide : {"home_yindao_image", "pindao_yindao_image", "wenzhang_yindao_image",
                                  "HuiYeInfo_yindao_image", "myHuiYe_yindao_image", "myWenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        launch(true, signIn);
        homeScreen();
    }

    // An article of someone else's, shown, its buttons taking taps.
    BXWenZhangInfoViewController *openArticle(qint64 id)
    {
        BXWenZhangInfoViewController *article = pushArticle(0, id);
        [&] {
            QTRY_VERIFY(UI::isVisibleInTree(find(article, "Nav_like_btn_"))
                            && find<UIButton>(article, "Nav_like_btn_")->isEnabled()
                            && !find(article, "NotclickNavView_")->isVisible() && !article->loadingCover());
        }();
        settle();
        return article;
    }
    qint64 othersArticle() const
    {
        return m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id WHERE a.deleted = 0"
                              " AND m.owner != ? ORDER BY a.id LIMIT 1", {DevWorld::kMe}).toLongLong();
    }
    void deleteInWorld(qint64 article) { m_world->exec("UPDATE articles SET deleted = 1 WHERE id = ?", {article}); }

    // The view that says the record is gone, with its sentence, while it shows (empty otherwise).
    static QString goneSays(UIViewController *screen)
    {
        auto *gone = screen->view()->findChild<QWidget *>(QStringLiteral("recordGoneView"));
        if (!gone || !UI::isVisibleInTree(gone))
            return QString();
        auto *label = gone->findChild<QLabel *>(QStringLiteral("nullListLabel"));
        return label ? label->text() : QString();
    }

    // Where the article's controls stand in the window, while they show.
    static QList<QPoint> controlPlaces(BXWenZhangInfoViewController *article)
    {
        QList<QPoint> out;
        for (const char *name : {"Nav_like_btn_", "Nav_zhuanfa_btn_", "Nav_share_btn_", "Nav_shouru_btn_",
                                 "Nav_dianzan_btn_", "btnComment_", "Header_huiye_click_btn_", "readtype_btn"})
            if (QWidget *w = find(article, name); w && UI::isVisibleInTree(w))
                out << w->mapTo(window(), w->rect().center());
        return out;
    }
    // A click where the pointer is, to whatever lies there.
    static void clickAt(const QPoint &at)
    {
        QWidget *hit = window()->childAt(at);
        if (!hit)
            hit = window();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window(), at));
        settle();
    }
    static void key(int k)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(window()), Qt::Key(k));
        settle();
    }

    // The article screen says it is gone and offers nothing: no page, no bar of actions, nothing of
    // the article to tap, F5 asks nothing more; a click where each control stood sends nothing.
    void offersNothing(BXWenZhangInfoViewController *article, const QList<QPoint> &places)
    {
        for (const char *name : {"bxwebView", "btnCommentView_", "NavView_", "Nav_like_btn_", "Nav_zhuanfa_btn_",
                                 "Nav_share_btn_", "Nav_shouru_btn_", "btnComment_", "commentBarView_", "readtype_btn",
                                 "HeaderView_"})
            if (QWidget *w = find(article, name))
                QVERIFY2(!UI::isVisibleInTree(w), name);
        QVERIFY(!article->bxArticleDetailModel());
        const int writes = requests(kArticleWrites);
        const int reads = requests("article.detail") + requests("article.comments");
        for (const QPoint &at : places) {
            clickAt(at);
            QCOMPARE(top(0), static_cast<UIViewController *>(article));
        }
        key(Qt::Key_F5);
        QCoreApplication::processEvents();
        settle();
        QCOMPARE(requests(kArticleWrites), writes);
        QCOMPARE(requests("article.detail") + requests("article.comments"), reads);
        QVERIFY(!goneSays(article).isEmpty());
    }

    // Leaves the screen on top of the home tab the way `way` names.
    void leaveBy(const QString &way)
    {
        UIViewController *was = top(0);
        if (way == "back item") {
            tap(qobject_cast<BXCustomViewController *>(was)->backItem());
        } else if (way == "escape") {
            key(Qt::Key_Escape);
        } else {
            QTest::mouseClick(was->view(), Qt::BackButton, {}, QPoint(100, 300));
            settle();
        }
        QTRY_VERIFY(top(0) != was);
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        closeAlerts();
        endTest();
    }

    // The article deleted in the world while its screen is open; F5 reads it again: the screen says
    // what the service says in place of the page and offers nothing more. A refusal of another kind
    // (the service busy) before it changes nothing on screen.
    void anArticleDeletedInTheWorldIsGoneOnRefresh_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("leave");
        QTest::newRow("375x667") << QSize(375, 667) << "escape";
        QTest::newRow("320x480") << QSize(320, 480) << "mouse back";
    }
    void anArticleDeletedInTheWorldIsGoneOnRefresh()
    {
        QFETCH(QString, leave);
        start();
        const qint64 id = othersArticle();
        BXWenZhangInfoViewController *article = openArticle(id);
        const QList<QPoint> places = controlPlaces(article);
        QVERIFY(places.size() >= 6);

        // Another refusal is not the service's word that it is gone.
        const int reads = requests("article.detail");
        m_server->failFirst(pathOf("article.detail"), 1,
                            TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用，请稍后再试"))));
        key(Qt::Key_F5);
        QTRY_VERIFY(requests("article.detail") == reads + 1 && inFlight(pathOf("article.detail")) == 0);
        settle();
        QVERIFY(goneSays(article).isEmpty());
        QVERIFY(article->bxArticleDetailModel() && UI::isVisibleInTree(find(article, "btnCommentView_")));

        deleteInWorld(id);
        key(Qt::Key_F5);
        QTRY_COMPARE(goneSays(article), kDeletedByAuthor);
        QCOMPARE(requests("article.detail"), reads + 2);
        offersNothing(article, places);
        leaveBy(leave);
        QCOMPARE(top(0), nav(0)->viewControllers().value(0));
    }

    // The article deleted in the world, then a write about it: its answer says it is gone, and the
    // screen says so (once, in place of the page, not as a message beside it) and offers nothing. A
    // comment is not sent at all: the comments read before it (what the list held) says it is gone.
    // The heart offers the opposite of the article's like.
    void aWritesAnswerSaysTheArticleIsGone_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("sent");
        QTest::newRow("like") << QSize(375, 667) << "article.like" << 1;
        QTest::newRow("like, 320x480") << QSize(320, 480) << "article.like" << 1;
        QTest::newRow("comment") << QSize(375, 667) << "article.comment_add" << 0;
        QTest::newRow("collect, 320x480") << QSize(320, 480) << "article.add_to_magazine" << 1;
        QTest::newRow("recommend") << QSize(375, 667) << "article.recommend" << 1;
    }
    void aWritesAnswerSaysTheArticleIsGone()
    {
        QFETCH(QString, write);
        QFETCH(int, sent);
        start();
        const qint64 id = othersArticle();
        BXWenZhangInfoViewController *article = openArticle(id);
        const QList<QPoint> places = controlPlaces(article);
        const auto hudTexts = [] {
            QStringList out;
            for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
                out << h->labelText() + h->detailsLabelText();
            return out;
        };

        deleteInWorld(id);
        if (write == "article.like") {
            tap(find<UIButton>(article, "Nav_like_btn_"));
        } else if (write == "article.comment_add") {
            tap(find<UIButton>(article, "btnComment_"));
            QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
            find<UITextView>(article, "textViewComment_")->insertPlainText(QStringLiteral("写给一篇已删的文章"));
            tap(find<UIButton>(article, "btnSubmitCommemt_"));
        } else if (write == "article.add_to_magazine") {
            tap(find<UIButton>(article, "Nav_shouru_btn_"));
            QTRY_VERIFY(article->collectRoutine() && article->collectRoutine()->isOpen());
            settle();
            tap(article->collectRoutine()->picker()->confirmButton());
        } else {
            tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
            tap(article->recommendView()->findChild<UIButton *>("recommendFansBtn"));
        }
        QTRY_COMPARE(goneSays(article), kDeletedByAuthor);
        QCOMPARE(requests(write) + (write == "article.like" ? requests("article.unlike") : 0), sent);
        QVERIFY2(!hudTexts().contains(kDeletedByAuthor), "the gone article was also said beside the view that says it");
        if (write == "article.add_to_magazine")
            QTRY_VERIFY(!article->collectRoutine() || !article->collectRoutine()->isOpen());
        offersNothing(article, places);
        leaveBy("back item");
    }

    // The user's own article deleted on another screen while its screen is open under it, from
    // 我的文章 on another tab or from its magazine opened over it: shown again, it says the article
    // is deleted and offers nothing; no read was needed to know it.
    void anArticleDeletedHereIsGoneWhenShownAgain_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("from");
        for (const QSize &size : {QSize(375, 667), QSize(320, 480)})
            for (const char *from : {"我的文章", "its magazine"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3").arg(from).arg(size.width()).arg(size.height())))
                    << size << QString::fromUtf8(from);
    }
    void anArticleDeletedHereIsGoneWhenShownAgain()
    {
        QFETCH(QString, from);
        start();
        BXMyHuiYeViewController *mine = myMagazines();
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(!idsIn(mine->tableView_wenzhang()).isEmpty());
        const qint64 id = idsIn(mine->tableView_wenzhang()).first();
        selectTab(0);
        BXWenZhangInfoViewController *article = openArticle(id);
        const QList<QPoint> places = controlPlaces(article);
        const int reads = requests("article.detail");

        if (from == "我的文章") {
            selectTab(3);
            deleteByMenu<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id);
            QTRY_VERIFY(requests("article.delete") == 1 && inFlight(pathOf("article.delete")) == 0);
            QTRY_VERIFY(!idsIn(mine->tableView_wenzhang()).contains(id));
            selectTab(0);
        } else {
            tap(find<UIButton>(article, "Header_huiye_click_btn_"));
            auto *magazine = shown<BXMagazineCoverViewController>(0);
            QTRY_VERIFY(magazine->bxMagazineCoverListModel() && !listsLoading(magazine)
                            && idsHeld(magazine, Entity::Article).contains(id));
            settle();
            deleteByMenu<BXMagazineInfoArticleCell>(magazine->tableView(), id);
            QTRY_VERIFY(requests("article.delete") == 1 && inFlight(pathOf("article.delete")) == 0);
            QTRY_VERIFY(!idsHeld(magazine, Entity::Article).contains(id));
            leaveBy("back item");
        }
        QCOMPARE(top(0), static_cast<UIViewController *>(article));
        QCOMPARE(goneSays(article), QStringLiteral("这篇文章已被删除"));
        QCOMPARE(requests("article.detail"), reads);
        offersNothing(article, places);
        leaveBy("escape");
    }

    // The comments of an article deleted in the world, read again (F5): the list says so in place of
    // its rows and box; the article's screen under it says so too when shown again.
    void theCommentsOfAGoneArticleSaySo_data() { sizes(); }
    void theCommentsOfAGoneArticleSaySo()
    {
        start();
        const qint64 id = othersArticle();
        BXWenZhangInfoViewController *article = openArticle(id);
        const QList<QPoint> places = controlPlaces(article);
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        QTRY_VERIFY(comments->commentsModel() && !listsLoading(comments));

        deleteInWorld(id);
        key(Qt::Key_F5);
        QTRY_COMPARE(goneSays(comments), kDeletedByAuthor);
        for (const char *name : {"tableView", "btnCommentView_", "btnComment_", "commentBarView_"})
            QVERIFY2(!UI::isVisibleInTree(find(comments, name)), name);
        QVERIFY(!UI::isVisibleInTree(find(comments, "listNullView")));
        const int reads = requests("article.comments");
        key(Qt::Key_F5);
        QCOMPARE(requests("article.comments"), reads);

        leaveBy("back item");
        QCOMPARE(top(0), static_cast<UIViewController *>(article));
        QCOMPARE(goneSays(article), kDeletedByAuthor);
        offersNothing(article, places);
    }

    // The other screens of one record: a magazine deleted in the world says so as it is shown again
    // (after a screen over it), a special topic taken offline as it is refreshed (F5), and one taken
    // offline before it opens as it opens. No button of the record shows; the way back stays.
    void aDetailWhoseRecordIsGoneSaysSo_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("record");
        QTest::newRow("magazine") << QSize(375, 667) << "magazine";
        QTest::newRow("magazine, 320x480") << QSize(320, 480) << "magazine";
        QTest::newRow("special") << QSize(375, 667) << "special";
        QTest::newRow("special offline at opening, 320x480") << QSize(320, 480) << "special offline";
    }
    void aDetailWhoseRecordIsGoneSaysSo()
    {
        QFETCH(QString, record);
        start();
        UIViewController *screen = nullptr;
        QString said;
        QStringList buttons;
        if (record == "magazine") {
            const qint64 id = m_world->value("SELECT id FROM magazines WHERE owner != ? ORDER BY id LIMIT 1", {DevWorld::kMe}).toLongLong();
            BXMagazineCoverViewController *detail = pushMagazine(0, id);
            QTRY_VERIFY(find(detail, "actionBtn") && !listsLoading(detail));
            screen = detail;
            m_world->exec("DELETE FROM magazines WHERE id = ?", {id});
            auto *over = new BXCustomViewController();
            qobject_cast<BXCustomViewController *>(top(0))->BXpushViewController(over);
            shown<BXCustomViewController>(0);
            back(0);
            said = QStringLiteral("荟页不存在或已删除");
            buttons = QStringList{"actionBtn", "shareBtn", "magazineTable"};
        } else {
            const qint64 id = record == "special" ? m_world->value("SELECT id FROM specials WHERE offline = 0 ORDER BY id LIMIT 1").toLongLong()
                                                  : m_world->value("SELECT id FROM specials WHERE offline = 1 ORDER BY id LIMIT 1").toLongLong();
            BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
            auto *detail = new QVSpecialDetailsController();
            detail->setAction(BXApiHelper::actionWithRel("special.detail", lunch ? lunch->actions() : QList<BXActionPtr>()));
            detail->setBase_id(id);
            qobject_cast<BXCustomViewController *>(top(0))->BXpushViewController(detail);
            screen = shown<QVSpecialDetailsController>(0);
            if (record == "special") {
                QTRY_VERIFY(detail->headerView() && !listsLoading(detail) && !detail->loadingCover());
                m_world->exec("UPDATE specials SET offline = 1 WHERE id = ?", {id});
                key(Qt::Key_F5);
            }
            said = QStringLiteral("该专题已下线");
            buttons = QStringList{"shareBtn", "tableView", "subscribeBtn", "contributeBtn"};
        }
        QTRY_COMPARE(goneSays(screen), said);
        for (const QString &name : buttons)
            if (QWidget *w = screen->view()->window()->findChild<QWidget *>(name); w && screen->view()->isAncestorOf(w))
                QVERIFY2(!UI::isVisibleInTree(w), qPrintable(name));
        QVERIFY(!screen->view()->findChild<QWidget *>(QStringLiteral("reloadButton"))
                || !UI::isVisibleInTree(screen->view()->findChild<QWidget *>(QStringLiteral("reloadButton"))));
        // Shown again, it asks nothing more.
        const int reads = requests("magazine.detail") + requests("special.detail");
        auto *over = new BXCustomViewController();
        qobject_cast<BXCustomViewController *>(top(0))->BXpushViewController(over);
        shown<BXCustomViewController>(0);
        back(0);
        key(Qt::Key_F5);
        QCOMPARE(requests("magazine.detail") + requests("special.detail"), reads);
        QCOMPARE(goneSays(screen), said);
        leaveBy(record == "magazine" ? "escape" : "mouse back");
    }

    // A magazine's page reads the magazine again on F5 (the read goes out, the list rests at its top
    // again). Then the magazine is deleted in the world and the page hears it: F5 on the user's own
    // magazine opened from 我的荟页, or 订阅 on someone else's. The page says the service's sentence in
    // place of its header and articles (not as a message beside it) and offers nothing more; the list
    // it came from no longer shows the magazine.
    void aMagazinesPageHearsItIsGone_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("by");
        for (const QSize &size : {QSize(375, 667), QSize(320, 480)})
            for (const char *by : {"F5", "订阅"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3").arg(QString::fromUtf8(by)).arg(size.width()).arg(size.height())))
                    << size << QString::fromUtf8(by);
    }
    void aMagazinesPageHearsItIsGone()
    {
        QFETCH(QString, by);
        start();
        const int tab = by == "F5" ? 3 : 0;
        BXMyHuiYeViewController *mine = by == "F5" ? myMagazines() : nullptr;
        const qint64 id = mine ? deletableMagazine(mine)
                               : m_world->value("SELECT id FROM magazines WHERE owner != ? ORDER BY id LIMIT 1", {DevWorld::kMe}).toLongLong();
        QVERIFY(id);
        BXMagazineCoverViewController *page = pushMagazine(tab, id);
        QTRY_VERIFY(find(page, "actionBtn") && !listsLoading(page));
        settle();
        const QPoint action = find(page, "actionBtn")->mapTo(window(), find(page, "actionBtn")->rect().center());

        // F5 reads it again, and the list rests at its top when the answer is in.
        const int reads = requests("magazine.detail");
        key(Qt::Key_F5);
        QTRY_VERIFY(requests("magazine.detail") == reads + 1 && inFlight(pathOf("magazine.detail")) == 0);
        QTRY_VERIFY(!page->tableView()->isRefreshing() && page->tableView()->contentOffset().y() == 0);
        settle();
        QVERIFY(UI::isVisibleInTree(find(page, "magazineHeader")));

        m_world->exec("DELETE FROM magazines WHERE id = ?", {id});
        const auto hudTexts = [] {
            QStringList out;
            for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
                out << h->labelText() + h->detailsLabelText();
            return out;
        };
        if (by == "F5")
            key(Qt::Key_F5);
        else
            clickAt(action);
        const QString said = QStringLiteral("荟页不存在或已删除");
        QTRY_COMPARE(goneSays(page), said);
        QVERIFY2(!hudTexts().contains(said), "the gone magazine was also said beside the view that says it");
        for (const char *name : {"actionBtn", "shareBtn", "magazineTable", "magazineHeader"})
            if (QWidget *w = find(page, name))
                QVERIFY2(!UI::isVisibleInTree(w), name);

        // Nothing more is asked or written.
        const QStringList writes{"magazine.subscribe", "magazine.unsubscribe"};
        const int sent = requests(writes), detailReads = requests("magazine.detail");
        QCOMPARE(sent, by == "F5" ? 0 : 1);
        clickAt(action);
        key(Qt::Key_F5);
        QCoreApplication::processEvents();
        settle();
        QCOMPARE(requests(writes), sent);
        QCOMPARE(requests("magazine.detail"), detailReads);
        QCOMPARE(goneSays(page), said);

        tap(page->backItem());
        QTRY_VERIFY(top(tab) != page);
        if (mine) {
            QCOMPARE(top(3), static_cast<UIViewController *>(mine));
            QTRY_VERIFY(!idsIn(mine->tableView()).contains(id));
        }
    }
};

QTEST_MAIN(TestRecordGone)
#include "tst_record_gone.moc"
