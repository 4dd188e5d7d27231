// Rows whose deletion got no answer (the service deleted, then closed the connection unanswered),
// in the whole shell against the development world: on every list the row is drawn waiting, by the
// list kit whatever the row's class; its menu opens and a click opens its record as on any row, and
// deleting it again says the outcome is unknown and writes nothing. And "我的文章", a list grouped by
// day, holds exactly the rows of the service's pages after publishes, a lost delete and its settle.
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/MineMain/Message/BXMessageCells.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "BaseLib/BXModel/BXPageRecords.h"
#include "DevRoutes.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/journeys/WaitingNotes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

namespace {
TestReply refusal()
{
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务繁忙")));
}

// The widget a real pointer at the middle of `w` reaches (a veil that takes no input is passed
// over), and the point in it.
QWidget *under(QWidget *w, QPoint *local)
{
    QWidget *window = w->window();
    const QPoint at = w->mapTo(window, w->rect().center());
    QWidget *hit = window->childAt(at);
    if (!hit)
        hit = window;
    *local = hit->mapFrom(window, at);
    return hit;
}

// Drawn waiting: the row says so and its veil shows over it.
bool drawnWaiting(QWidget *row)
{
    const QWidget *veil = row ? row->findChild<QWidget *>(QStringLiteral("_bx_row_waits"), Qt::FindDirectChildrenOnly) : nullptr;
    return row && row->property("stateUnknown").toBool() && veil && veil->isVisible();
}

bool anyMenuOpen(UIViewController *screen)
{
    for (BXSwipeMenuHost *h : screen->findChildren<BXSwipeMenuHost *>())
        if (h->hasOpenMenu())
            return true;
    return false;
}
}

class TestWaitingRows : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016;

    // A list's row and what a user does with it.
    struct Row {
        QString write;                          // the deletion
        QString read;                           // the list's read, which settles it
        int tab = 0;                            // where the list shows
        UIViewController *screen = nullptr;     // the list's screen
        std::function<BXBindableCell *()> cell; // the row of the record, in view
        std::function<QWidget *()> content;     // where a click on the row lands
        std::function<void()> remove;           // deletes it the row's way (its menu, 删除, 确定)
        std::function<bool()> menuShown;        // its menu (or context menu) is open
        std::function<void()> open;             // a click where it opens its record
        std::function<bool()> opened;           // the screen that click opens is on top
    };

    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }

    // A click where a user clicks; a right click also asks for the context menu, as the window system does.
    static void clickOn(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(w);
        QPoint at;
        QWidget *hit = under(w, &at);
        QVERIFY2(hit == w || w->isAncestorOf(hit), qPrintable(QStringLiteral("%1 covers it").arg(hit->objectName())));
        QTest::mouseClick(hit, button, {}, at);
        if (button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, hit->mapToGlobal(at));
            QApplication::sendEvent(hit, &menu);
        }
        settle();
    }

    static void closeMenus(UIViewController *screen)
    {
        for (BXSwipeMenuHost *h : screen->findChildren<BXSwipeMenuHost *>())
            h->closeOpenMenu(false);
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        settle();
    }

    BXMyHuiYeViewController *myArticles()
    {
        BXMyHuiYeViewController *mine = myMagazines();
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        [&] {
            QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty() && !mine->tableView_wenzhang()->isRefreshing());
        }();
        settle();
        return mine;
    }

    // Opens the list of `kind` and fills `row` with one of its records that the user may delete.
    void rowOfKind(const QString &kind, Row &row)
    {
        if (kind == "magazine") {
            row.write = "magazine.delete";
            row.read = "my.magazine";
            row.tab = 3;
            BXMyHuiYeViewController *mine = myMagazines();
            const qint64 id = deletableMagazine(mine);
            QVERIFY2(id, "no magazine that can be deleted");
            row.screen = mine;
            row.cell = [mine, id] { return rowOf<BXMyHuiYeTableViewCell>(mine->tableView(), id); };
            row.content = [mine, id] {
                auto *r = rowOf<BXMyHuiYeTableViewCell>(mine->tableView(), id);
                return r ? r->mainview_() : nullptr;
            };
            row.remove = [mine, id] { deleteByMenu<BXMyHuiYeTableViewCell>(mine->tableView(), id); };
            row.menuShown = [mine] { return anyMenuOpen(mine); };
            row.opened = [mine] { return qobject_cast<BXMagazineCoverViewController *>(top(3)) && top(3) != mine; };
        } else if (kind == "article") {
            row.write = "article.delete";
            row.read = "my.article";
            row.tab = 3;
            BXMyHuiYeViewController *mine = myArticles();
            const qint64 id = mine->getwenzhangSectionTableview().first()->base_id().longLongValue();
            row.screen = mine;
            row.cell = [mine, id] { return rowOf<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id); };
            row.content = [mine, id] {
                auto *r = rowOf<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id);
                return r ? r->mainview_() : nullptr;
            };
            row.remove = [mine, id] { deleteByMenu<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id); };
            row.menuShown = [mine] { return anyMenuOpen(mine); };
            row.opened = [id] {
                auto *article = qobject_cast<BXWenZhangInfoViewController *>(top(3));
                return article && article->params().value("id").toLongLong() == id;
            };
        } else if (kind == "message") {
            row.write = "my.message_delete";
            row.read = "my.message_sys";
            row.tab = 4;
            BXMessageViewController *messages = systemMessages();
            // An unlocked message that opens a screen of its own.
            qint64 id = 0;
            for (qint64 m : idsIn(messages->systemTable()))
                if (!id && !m_world->count("SELECT count(*) FROM messages WHERE id = ? AND locked != 0", {m})
                    && messageAction(messages, m))
                    id = m;
            QVERIFY2(id, "no message that can be deleted and opens a screen");
            row.screen = messages;
            row.cell = [messages, id] { return rowOf<BXMessageSysTableCell>(messages->systemTable(), id); };
            row.content = [messages, id] {
                auto *r = rowOf<BXMessageSysTableCell>(messages->systemTable(), id);
                return r ? r->findChild<QWidget *>(QStringLiteral("contentLab_")) : nullptr;
            };
            row.remove = [messages, id] {
                auto *r = rowOf<BXMessageSysTableCell>(messages->systemTable(), id);
                QVERIFY(r);
                clickOn(r->findChild<QWidget *>(QStringLiteral("contentLab_")), Qt::RightButton);
                QVERIFY(anyMenuOpen(messages));
                tap(r->deleteButton());
            };
            row.menuShown = [messages] { return anyMenuOpen(messages); };
            const QString rel = messageAction(messages, id)->rel();
            row.opened = [messages, rel] {
                UIViewController *now = top(4);
                if (now == messages)
                    return false;
                if (rel == "user.home")
                    return qobject_cast<BXFangKeMineViewController *>(now) != nullptr;
                if (rel == "article.detail")
                    return qobject_cast<BXWenZhangInfoViewController *>(now) != nullptr;
                if (rel == "magazine.detail")
                    return qobject_cast<BXMagazineCoverViewController *>(now) != nullptr;
                return now != nullptr;
            };
        } else if (kind == "comment") {
            row.write = "article.comment_delete";
            row.read = "article.comments";
            row.tab = 0;
            const QString words = QStringLiteral("删了就没了的评论");
            write("article.comment_add", {{"id", kArticle}, {"content", words}});
            const qint64 id = m_world->value("SELECT id FROM comments WHERE content = ?", {words}).toLongLong();
            homeScreen();
            BXWenZhangCommentViewController *comments = openComments(0, kArticle);
            QTRY_VERIFY(idsIn(comments->tableView()).contains(id));
            settle();
            row.screen = comments;
            row.cell = [comments, id] { return rowOf<BXArticleCommentCell>(comments->tableView(), id); };
            row.content = [comments, id] {
                auto *r = rowOf<BXArticleCommentCell>(comments->tableView(), id);
                return r ? r->findChild<QWidget *>(QStringLiteral("contentLab")) : nullptr;
            };
            row.remove = [comments, id] {
                auto *r = rowOf<BXArticleCommentCell>(comments->tableView(), id);
                QVERIFY(r && r->deleteButton()->isVisible());
                clickOn(r->deleteButton());
                QTRY_VERIFY(UIAlertView::topAlert());
                clickAlert(1);
                settle();
            };
            // A comment's menu is the text's: "复制". A click on the head opens the commenter's page.
            row.menuShown = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; };
            row.open = [comments, id] {
                auto *r = rowOf<BXArticleCommentCell>(comments->tableView(), id);
                clickOn(r ? r->findChild<QWidget *>(QStringLiteral("headButton")) : nullptr);
            };
            row.opened = [comments] { return qobject_cast<BXFangKeMineViewController *>(top(0)) && top(0) != comments; };
        }
        if (!row.open)
            row.open = [content = row.content] { clickOn(content()); };
    }

    static BXActionPtr messageAction(BXMessageViewController *messages, qint64 id)
    {
        for (const BXModelAryPtr &ary : PullingTable(messages->systemTable()).p_dataAry())
            for (const BXModelPtr &r : ary ? ary->rows : BXModelList()) {
                auto m = std::dynamic_pointer_cast<BXMessageContent>(r);
                if (m && m->base_id().longLongValue() == id)
                    return m->action() && QStringList{"user.home", "article.detail", "magazine.detail"}.contains(m->action()->rel())
                               ? m->action()
                               : nullptr;
            }
        return nullptr;
    }

    // The row says `sentence` whole, inside the row, below its first line (its title) and over none
    // of its texts (a description, a count): where they leave no place for it, on a line of its own.
    static void saidClearOfItsTexts(QWidget *row, const QString &sentence)
    {
        QVERIFY(row);
        const QRect pill = WaitingNotes::pillOfRow(row);
        QVERIFY(row->rect().contains(pill));
        const QStringList lines = WaitingNotes::linesOfRow(row);
        QCOMPARE(lines.join(QString()), sentence);
        for (const QString &line : lines)
            QVERIFY2(pill.width() >= QFontMetrics(row->findChild<QWidget *>("_bx_row_waits")->font()).horizontalAdvance(line),
                     "the sentence is cut");
        for (const auto &[text, at] : WaitingNotes::textsOf(row))
            QVERIFY2(!at.intersects(pill), qPrintable(QStringLiteral("covers \"%1\"").arg(text)));
        const auto labels = WaitingNotes::labelsOf(row);
        int first = row->height();
        for (const auto &l : labels)
            first = std::min(first, l.second.top());
        for (const auto &[text, at] : labels)
            if (at.top() < first + 8)
                QVERIFY2(!at.intersects(pill), qPrintable(QStringLiteral("covers \"%1\"").arg(text)));
    }

    // Waits until the list has asked again, been refused and let its picture go, twice: the next ask
    // is 8 s away, far more than what follows needs.
    void refusedTwiceAndStill(const Row &row, UITableView *table, int askedBefore)
    {
        const QString path = pathOf(row.read);
        QTRY_VERIFY(requests(row.read) >= askedBefore + 2 && inFlight(path) == 0 && !table->isPictureHeld());
        settle();
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        if (m_server) {
            m_server->holdAnswers({});
            m_server->releaseAllHeld();
        }
        closeAlerts();
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        endTest();
    }

    // The service deletes the record (or not) and closes the connection unanswered; its list's reads
    // are refused, so nobody knows. The row is drawn waiting and says the delete's sentence where it
    // was deleted, with no brief message over it and nothing said to have failed, for as long as
    // nobody knows; its menu opens; deleting it again writes nothing; a click opens its record as
    // on any row. Once the list is answered again the row leaves (deleted) or stays as any row.
    void aWaitingRowActsAsAnyRow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("made");
        const QList<QPair<QString, QSize>> sizes{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}};
        for (const char *kind : {"magazine", "article", "message", "comment"})
            for (const auto &[name, size] : sizes)
                for (bool made : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(kind, made ? "made" : "not made", name)))
                        << size << QString::fromLatin1(kind) << made;
    }
    void aWaitingRowActsAsAnyRow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, made);
        launchSeen();
        Row row;
        rowOfKind(kind, row);
        if (QTest::currentTestFailed())
            return;
        auto *table = qobject_cast<UITableView *>(row.cell() ? row.cell()->tableView() : nullptr);
        QVERIFY(table);
        QVERIFY(!drawnWaiting(row.cell()));
        const QString sentence = BXUnknownWrites::outcomeText(row.write);

        m_server->failFirst(pathOf(row.read), 1000, refusal());
        if (made)
            DevService::closeUnanswered(*m_world, row.write);
        else
            m_server->failFirst(pathOf(row.write), 1, TestReply::closeUnanswered());
        const int asked = requests(row.read);
        // In the application's own time, so a brief message would stay its 2 s.
        Scheduler::instance().setTimeScale(1);
        row.remove();
        QTRY_VERIFY(requests(row.write) == 1 && inFlight(pathOf(row.write)) == 0);
        QTRY_COMPARE(WaitingNotes::ofRow(row.cell()), sentence);
        settle();
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        Scheduler::instance().setTimeScale(0);
        // Said in the row, in full, below its title (its first line of text), over none of its texts.
        saidClearOfItsTexts(row.cell(), sentence);
        refusedTwiceAndStill(row, table, asked);

        // Drawn waiting, by the list kit, and still saying so.
        QVERIFY(row.cell());
        QVERIFY(drawnWaiting(row.cell()));
        QCOMPARE(WaitingNotes::ofRow(row.cell()), sentence);
        // Its menu opens where a user asks for it.
        clickOn(row.content(), Qt::RightButton);
        QVERIFY(row.menuShown());
        closeMenus(row.screen);
        // Deleting it again writes nothing; the row says why, with no brief message over it. (In
        // the application's own time: a message would stay its 2 s. The list's read it asks for
        // waits meanwhile, so no answer to that read covers it.)
        const QString readPath = pathOf(row.read);
        m_server->holdAnswers([readPath](const TestRequest &r) { return r.path.endsWith(readPath); });
        Scheduler::instance().setTimeScale(1);
        const int askedAgain = requests(row.read);
        row.remove();
        QTRY_VERIFY(requests(row.read) > askedAgain);
        settle();
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        QCOMPARE(WaitingNotes::ofRow(row.cell()), sentence);
        Scheduler::instance().setTimeScale(0);
        m_server->holdAnswers(nullptr);
        m_server->releaseAllHeld();
        QCOMPARE(requests(row.write), 1);
        QVERIFY(drawnWaiting(row.cell()));
        refusedTwiceAndStill(row, table, requests(row.read) - 1);
        // A click opens its record.
        closeMenus(row.screen);
        row.open();
        QTRY_VERIFY(row.opened());
        QCOMPARE(requests(row.write), 1);

        // Back on the list with the service answering: the row goes, or stays as any row.
        m_server->failFirst(pathOf(row.read), 0);
        while (top(row.tab) != row.screen)
            back(row.tab);
        if (made) {
            QTRY_VERIFY(!row.cell());
        } else {
            QTRY_VERIFY(row.cell() && !drawnWaiting(row.cell()) && WaitingNotes::ofRow(row.cell()).isEmpty());
        }
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        QCOMPARE(requests(row.write), 1);
    }

    // "我的文章" groups its rows by day. After two publishes it holds exactly the service's pages it
    // has read, day by day; after a delete whose answer never came, refused re-reads and then an
    // answered one, the same, without the deleted article and with no day left without rows.
    void myArticlesHoldTheServicesDays_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("publishElsewhere");
        const QList<QPair<QString, QSize>> sizes{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}};
        for (bool elsewhere : {true, false})
            for (const auto &[name, size] : sizes)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(elsewhere ? "published from another tab" : "published while shown", name)))
                    << size << elsewhere;
    }
    void myArticlesHoldTheServicesDays()
    {
        QFETCH(bool, publishElsewhere);
        launchSeen();
        BXMyHuiYeViewController *mine = myArticles();
        QCOMPARE(daysShown(mine), servicesPages(mine));

        const qint64 magazine = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id", {DevWorld::kMe}).toLongLong();
        if (publishElsewhere)
            selectTab(0);
        for (int i = 1; i <= 2; ++i)
            write("article.add", {{"magazine", magazine}, {"category", 1},
                                  {"url", QStringLiteral("https://blog.example.com/day-%1").arg(i)},
                                  {"title", QStringLiteral("今天发的第%1篇").arg(i)}});
        if (publishElsewhere)
            mine = myArticles();
        // The list reads again after the publishes; a slow machine may not have sent that read yet.
        QTRY_COMPARE(daysShown(mine), servicesPages(mine));
        QTRY_VERIFY(!mine->tableView_wenzhang()->isPictureHeld() && inFlight(pathOf("my.article")) == 0);
        QCOMPARE(daysShown(mine), servicesPages(mine));

        // Every article of a day the list shows is deleted elsewhere while the list's reads are
        // refused: their rows leave, and so does their day's header.
        const QString path = pathOf("my.article");
        QList<BXArticleModelPtr> day;
        for (int s = 0; s < mine->tableView_wenzhang()->numberOfSections(); ++s)
            if (day.isEmpty() || mine->getSectionTableview(s).size() < day.size())
                day = mine->getSectionTableview(s);
        QVERIFY(!day.isEmpty());
        m_server->failFirst(path, 1000, refusal());
        for (const BXArticleModelPtr &a : day)
            write("article.delete", {{"id", a->base_id().longLongValue()}});
        QTRY_VERIFY(inFlight(path) == 0 && !mine->tableView_wenzhang()->isPictureHeld());
        settle();
        QVERIFY(!idsIn(mine->tableView_wenzhang()).contains(day.first()->base_id().longLongValue()));
        QCOMPARE(daysWithoutRows(mine), 0);
        const int deletes = requests("article.delete");

        // The newest article's delete gets no answer; the list's reads are still refused for a while.
        const qint64 id = mine->getwenzhangSectionTableview().first()->base_id().longLongValue();
        DevService::closeUnanswered(*m_world, "article.delete");
        const int asked = requests("my.article");
        deleteByMenu<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id);
        QTRY_VERIFY(requests("article.delete") == deletes + 1 && inFlight(pathOf("article.delete")) == 0);
        QTRY_VERIFY(requests("my.article") >= asked + 2 && inFlight(path) == 0);
        QVERIFY(idsIn(mine->tableView_wenzhang()).contains(id));
        // The service answers again: the list is its first page.
        m_server->failFirst(path, 0);
        QTRY_VERIFY(!idsIn(mine->tableView_wenzhang()).contains(id));
        QTRY_COMPARE(daysShown(mine), servicesPages(mine));
        QCOMPARE(requests("article.delete"), deletes + 1);
        QCOMPARE(daysWithoutRows(mine), 0);
        // Shown again, the same.
        selectTab(0);
        mine = myArticles();
        QCOMPARE(daysShown(mine), servicesPages(mine));
    }

    // Two articles published while "我的文章" is shown, the service answering the list's reads only
    // when the test lets it: the first publish's read is answered by a service that holds the first
    // article only, and the second publish is answered before that read is. The list asks again and
    // shows both, day by day as the service's pages.
    void myArticlesListEveryPublish_data() { sizes(); }
    void myArticlesListEveryPublish()
    {
        launchSeen();
        BXMyHuiYeViewController *mine = myArticles();
        const QString path = pathOf("my.article");
        const qint64 magazine = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id", {DevWorld::kMe}).toLongLong();
        m_server->holdAnswers([path](const TestRequest &r) { return r.path == path; });
        const auto publish = [&](int i) {
            write("article.add", {{"magazine", magazine}, {"category", 1},
                                  {"url", QStringLiteral("https://blog.example.com/day-%1").arg(i)},
                                  {"title", QStringLiteral("今天发的第%1篇").arg(i)}});
        };
        publish(1);
        // The list reads again; the service makes that answer now, with the first article only.
        QTRY_VERIFY(m_server->heldCount() == 1);
        publish(2);
        // Every read the list asks from now on is answered in turn, after the events of its step.
        for (int step = 0; step < 20 && m_server->heldCount() > 0; ++step) {
            settle();
            QVERIFY(m_server->releaseHeld(0));
            QTRY_VERIFY(m_server->heldCount() > 0
                            || (inFlight(path) == 0 && !mine->tableView_wenzhang()->isPictureHeld()));
            settle();
        }
        m_server->holdAnswers({});
        QCOMPARE(m_server->heldCount(), 0);
        QTRY_VERIFY(inFlight(path) == 0 && !mine->tableView_wenzhang()->isPictureHeld());
        settle();
        const QList<qint64> shown = idsIn(mine->tableView_wenzhang());
        for (int i = 1; i <= 2; ++i) {
            const qint64 id = m_world->value("SELECT id FROM articles WHERE title = ?", {QStringLiteral("今天发的第%1篇").arg(i)}).toLongLong();
            QVERIFY2(shown.contains(id), qPrintable(QStringLiteral("the article published %1 is not listed").arg(i)));
        }
        QCOMPARE(daysShown(mine), servicesPages(mine));
    }

private:
    // The days "我的文章" shows, as a user reads them: each header's date with the ids of its rows.
    static QStringList daysShown(BXMyHuiYeViewController *mine)
    {
        QStringList out;
        UITableView *t = mine->tableView_wenzhang();
        PullingTable kit(t);
        for (int s = 0; s < t->numberOfSections(); ++s) {
            const auto group = std::dynamic_pointer_cast<BXMyArticleModel>(kit.getSectionDataInSection(s));
            QStringList ids;
            for (const BXArticleModelPtr &a : mine->getSectionTableview(s))
                ids << a->base_id().stringValue();
            if (mine->tableViewHeightForHeaderInSection(t, s) > 0 || !ids.isEmpty())
                out << QStringLiteral("%1: %2").arg(group ? group->date() : QStringLiteral("?"), ids.join(','));
        }
        return out;
    }

    // Day headers drawn over no rows.
    static int daysWithoutRows(BXMyHuiYeViewController *mine)
    {
        UITableView *t = mine->tableView_wenzhang();
        int n = 0;
        for (int s = 0; s < t->numberOfSections(); ++s)
            n += mine->tableViewHeightForHeaderInSection(t, s) > 0 && mine->getSectionTableview(s).isEmpty();
        return n;
    }

    // The service's pages of the user's articles, day by day as the service groups each page, as far
    // as the list has read them (the pages that hold as many rows as it shows).
    QStringList servicesPages(BXMyHuiYeViewController *mine)
    {
        const QList<qint64> ids = m_world->ids("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                               " WHERE m.owner = ? AND a.deleted = 0 ORDER BY a.created DESC, a.id DESC",
                                               {DevWorld::kMe});
        const qsizetype shown = idsIn(mine->tableView_wenzhang()).size();
        QStringList out;
        for (int page = 1, rows = 0; rows < std::max<qsizetype>(shown, 1) && (page - 1) * kPage < ids.size(); ++page)
            for (const QJsonValue &g : devArticlesByDay(*m_world, devSlice(ids, page, kPage))) {
                QStringList day;
                for (const QJsonValue &a : g.toObject().value("article_list").toArray())
                    day << QString::number(a.toObject().value("id").toInteger());
                rows += int(day.size());
                out << QStringLiteral("%1: %2").arg(g.toObject().value("date").toString(), day.join(','));
            }
        return out;
    }
    static constexpr int kPage = 6; // the service's page of "我的文章"
};

QTEST_MAIN(TestWaitingRows)
#include "tst_waiting_rows.moc"
