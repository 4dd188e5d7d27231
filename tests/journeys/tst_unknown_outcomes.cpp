// New records and deletions whose answer never came (the service acts, then closes the connection
// unanswered), in the whole shell against the development world: the screen shows that it waits, the
// same write never goes out again (a tap asks instead), and the list that holds, or would hold, the
// record asks the service until it says, then keeps or drops the row on its word.
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/MineMain/Message/BXMessageCells.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareViewController.h"
#include "DevRoutes.h"
#include "tests/journeys/ListRows.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/LostWriteScreens.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"
#include "Platform/UI/UITableView.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {
using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

}

// What the tests of this file do on the screens, in this process or in a Quiv of its own.
class UnknownOutcomeScreens : public LostWriteScreens
{
protected:
    // The user's own first article (one that may be contributed to a special topic).
    qint64 ownArticle()
    {
        return m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                              " WHERE m.owner = ? AND a.deleted = 0 ORDER BY a.id LIMIT 1", {me()}).toLongLong();
    }

    // A new record, on the screen that sends it: the user's action (the same write each time it is
    // opened), whether the screen says its outcome is unknown with its control off, and the way to
    // the list that says whether it was made.
    struct OnScreen {
        std::function<void()> send;
        std::function<bool()> waits;
        std::function<void()> look;
    };
    static QString words() { return QStringLiteral("路上的评论"); }
    static QString magazineTitle() { return QStringLiteral("路上的荟页"); }
    static QString onItsWayLink() { return QStringLiteral("https://blog.example.com/on-its-way"); }
    OnScreen openWrite(const QString &write, qint64 own)
    {
        OnScreen o;
        if (write == "article.add") {
            QPointer<QVReleaseArticleViewController> publish = publishForm(onItsWayLink());
            o.send = [publish] {
                // A form opened while the add is unknown already shows the magazine it went into.
                auto *magazine = find<QVReleaseArticleCell>(publish, "magazineRow_0");
                if (!magazine->model().isSelected())
                    tap(magazine);
                tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
                tap(publish->doneButton());
            };
            o.waits = [publish] { return publish && publishWaits(publish); };
            o.look = [this] { lookAtMyArticles(); };
        } else if (write == "article.comment_add") {
            homeScreen();
            QPointer<BXWenZhangInfoViewController> article = pushArticle(0, kArticle);
            o.send = [article] {
                tap(find<UIButton>(article, "btnComment_"));
                QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
                auto *text = find<UITextView>(article, "textViewComment_");
                text->clear();
                text->insertPlainText(words());
                // 发送 is on, or off with the note when the bar already knows this comment is unknown.
                QTRY_VERIFY(find<UIButton>(article, "btnSubmitCommemt_")->isEnabled() || !barNote(article).isEmpty());
                tap(find<UIButton>(article, "btnSubmitCommemt_"));
            };
            o.waits = [article] {
                return article && barNote(article) == BXUnknownWrites::outcomeText("article.comment_add")
                       && find<UITextView>(article, "textViewComment_")->toPlainText() == words();
            };
            o.look = [article] {
                article->finishEdit();
                settle();
                tap(find<UIButton>(article, "Nav_dianzan_btn_"));
                shown<BXWenZhangCommentViewController>(0);
            };
        } else if (write == "magazine.add") {
            // From the publish tab's 新建荟页 (the way there reads none of the user's magazines).
            QVReleaseArticleViewController *publish = publishForm(QStringLiteral("https://blog.example.com/for-a-new-magazine"));
            tap(find<UIButton>(publish, "_newQuivBtn"));
            QPointer<BXCreateHuiYeViewController> create = shown<BXCreateHuiYeViewController>(2);
            // Typed anew (a form opened while the create is unknown already shows its title).
            create->Textfield_title_()->clear();
            create->Textfield_title_()->insert(magazineTitle());
            o.send = [create] {
                // 创建 is on, or off with the note when the form already knows this title is unknown.
                QTRY_VERIFY(create->createButton()->isEnabled() || create->createUnknown());
                tap(create->createButton());
            };
            o.waits = [create] {
                return create && create->createUnknown() && !create->createButton()->isEnabled()
                       && BXOutcomeNote::said(create->view()) == BXUnknownWrites::outcomeText("magazine.add");
            };
            o.look = [this] {
                if (qobject_cast<BXCreateHuiYeViewController *>(top(2)))
                    back(2);
                myMagazines();
            };
        } else if (write == "article.add_to_magazine") {
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            tap(find<UIButton>(article, "Nav_shouru_btn_"));
            [&] { QTRY_VERIFY(article->collectRoutine() && article->collectRoutine()->isOpen()); }();
            settle();
            QPointer<BXCollectRoutine> collect = article->collectRoutine();
            o.send = [collect] { tap(collect->picker()->confirmButton()); };
            o.waits = [collect] {
                return collect && collect->isOpen() && collect->collectUnknown() && !collect->picker()->confirmButton()->isEnabled();
            };
            o.look = [this] { lookAtMyArticles(); };
        } else if (write == "special.commit") {
            homeScreen();
            QPointer<BXWenZhangInfoViewController> article = pushArticle(0, own);
            tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
            tap(article->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
            [&] { QTRY_VERIFY(article->specialList() && !article->specialList()->special_list().isEmpty()); }();
            settle();
            const qint64 topic = article->specialList()->special_list().at(0)->base_id().longLongValue();
            QPointer<UIButton> done = article->specialSheet()->findChild<UIButton *>("specialDoneBtn");
            o.send = [article, done] {
                article->selectSpecial(0);
                tap(done);
            };
            o.waits = [article, done] { return article && article->specialSheet()->isVisible() && !done->isEnabled(); };
            o.look = [topic] {
                BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
                auto *detail = new QVSpecialDetailsController();
                detail->setAction(BXApiHelper::actionWithRel("special.detail", lunch ? lunch->actions() : QList<BXActionPtr>()));
                detail->setBase_id(topic);
                qobject_cast<UIViewController *>(top(0))->navigationController()->pushViewController(detail, false);
                shown<QVSpecialDetailsController>(0);
            };
        }
        return o;
    }
    // How many records the world holds of that write.
    int inWorldOf(const QString &write, qint64 own)
    {
        if (write == "article.add")
            return articlesWithLink(onItsWayLink());
        if (write == "article.comment_add")
            return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words()});
        if (write == "magazine.add")
            return m_world->count("SELECT count(*) FROM magazines WHERE title = ?", {magazineTitle()});
        if (write == "article.add_to_magazine")
            return m_world->count("SELECT count(*) FROM articles WHERE source = ? AND deleted = 0", {kArticle});
        return m_world->count("SELECT count(*) FROM special_articles WHERE article = ?", {own});
    }
};

// A Quiv of its own (this program run again) that sends a write through its screens on the home and
// service its parent gives it, says so, and runs until it is killed or told to quit.
namespace OnItsWay {
const char kWrite[] = "QUIV_ON_ITS_WAY_WRITE";
const char kService[] = "QUIV_ON_ITS_WAY_SERVICE";
const char kScreen[] = "QUIV_ON_ITS_WAY_SCREEN";
const char kOwn[] = "QUIV_ON_ITS_WAY_OWN";
const char kSent[] = "WRITE-SENT";

// Whether the parent wrote "quit" on standard input.
inline bool toldToQuit()
{
    static QByteArray said;
    pollfd in{0, POLLIN, 0};
    while (::poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
        char c;
        if (::read(0, &c, 1) != 1)
            break;
        said += c;
    }
    return said.contains("quit");
}
}

class OnItsWayChild : public QObject, public UnknownOutcomeScreens
{
    Q_OBJECT
private slots:
    void sendAndStay()
    {
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        const QStringList size = qEnvironmentVariable(OnItsWay::kScreen).split('x');
        const QSize screen(size.value(0).toInt(), size.value(1).toInt());
        UI::setScreenSize(screen);
        BXApiHelper::setVersionHost(qEnvironmentVariable(OnItsWay::kService));
        QStringList stages;
        AppDelegate::setStageObserver([&stages](const QString &s) { stages << s; });
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(stages.contains("root"));
        AppDelegate::shared()->window()->resize(screen);
        settle();
        const OnScreen write = openWrite(qEnvironmentVariable(OnItsWay::kWrite), qEnvironmentVariableIntValue(OnItsWay::kOwn));
        QVERIFY(!QTest::currentTestFailed());
        write.send();
        std::printf("%s\n", OnItsWay::kSent);
        std::fflush(stdout);
        QVERIFY(QTest::qWaitFor([] { return OnItsWay::toldToQuit(); }, 600000));
    }
};

class TestUnknownOutcomes : public QObject, public UnknownOutcomeScreens
{
    Q_OBJECT

    // One write: what the user does, the read that says what the service holds, and what the
    // screen and the world show.
    struct Case {
        QString read;                     // the read that settles it
        std::function<void()> act;        // the user's action that sends the write
        std::function<void()> look;       // to the list that holds (or would hold) the record
        std::function<bool()> listed;     // whether that list shows the record
        std::function<bool()> waits;      // whether the screen shows that it waits
        std::function<int()> inWorld;     // copies of the record in the world
    };

    // Opens the screen of `write` and fills `c`.
    void caseOf(const QString &write, Case &c)
    {
        if (write == "article.add") {
            // 发文: the copied link into the first magazine.
            const QString link = QStringLiteral("https://blog.example.com/first-post");
            c.read = "my.article";
            auto title = std::make_shared<QString>();
            c.inWorld = [this, link] { return m_world->count("SELECT count(*) FROM articles WHERE link = ? AND deleted = 0", {link}); };
            QGuiApplication::clipboard()->setText(link);
            AppDelegate::shared()->setPasteboardStr(link);
            selectTab(2);
            auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
            QVERIFY2(publish, "no publish tab");
            QTRY_VERIFY(publish->bxAddPrepare());
            settle();
            *title = find<QLineEdit>(publish, "_titleField")->text();
            c.act = [publish] {
                tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
                tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
                QVERIFY(publish->doneButton()->isEnabled());
                tap(publish->doneButton());
            };
            c.waits = [publish] {
                // Said in the form while it shows.
                const bool says = BXOutcomeNote::said(publish->view()) == QStringLiteral("发布结果未知，请转到荟页查看");
                return !publish->doneButton()->isEnabled() && publish->addUnknown() && (says || !publish->view()->isVisible());
            };
            c.look = [this] {
                BXMyHuiYeViewController *mine = myMagazines();
                tap(find<UIButton>(mine, "mywenzhang_btn_"));
            };
            c.listed = [title] {
                auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
                if (!mine)
                    return false;
                for (const BXArticleModelPtr &a : mine->getwenzhangSectionTableview())
                    if (a->title() == *title)
                        return true;
                return false;
            };
        } else if (write == "article.comment_add") {
            const QString words = QStringLiteral("只发一次的评论");
            c.read = "article.comments";
            c.inWorld = [this, words] { return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words}); };
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            c.act = [article, words] {
                tap(find<UIButton>(article, "btnComment_"));
                QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
                auto *text = find<UITextView>(article, "textViewComment_");
                text->clear();
                text->insertPlainText(words);
                tap(find<UIButton>(article, "btnSubmitCommemt_"));
            };
            c.look = [article] {
                QTRY_VERIFY(inFlight(pathOf("article.comment_add")) == 0);
                if (find(article, "commentBarView_")->isVisible())
                    tap(find<UIButton>(article, "btnComment_"));
                tap(find<UIButton>(article, "Nav_dianzan_btn_"));
                shown<BXWenZhangCommentViewController>(0);
            };
            c.listed = [words] {
                auto *comments = qobject_cast<BXWenZhangCommentViewController *>(top(0));
                if (!comments)
                    return false;
                for (const BXModelAryPtr &ary : PullingTable(comments->tableView()).p_dataAry())
                    for (const BXModelPtr &r : ary->rows)
                        if (r->fieldText("content") == words)
                            return true;
                return false;
            };
        } else if (write == "magazine.add") {
            const QString name = QStringLiteral("只建一次的荟页");
            c.read = "my.magazine";
            c.inWorld = [this, name] { return m_world->count("SELECT count(*) FROM magazines WHERE title = ?", {name}); };
            BXMyHuiYeViewController *mine = myMagazines();
            tap(find<UIButton>(mine, "createHuiYeBtn"));
            auto *create = shown<BXCreateHuiYeViewController>(3);
            create->Textfield_title_()->insert(name);
            c.act = [create] {
                QTRY_VERIFY(create->createButton()->isEnabled());
                tap(create->createButton());
            };
            // The form says it waits and does not offer ✓ again, until the user goes to look.
            QPointer<BXCreateHuiYeViewController> form(create);
            c.waits = [form] {
                return form && form->createUnknown() && !form->createButton()->isEnabled()
                       && BXOutcomeNote::said(form->view()) == BXUnknownWrites::outcomeText("magazine.add");
            };
            c.look = [&c] {
                if (qobject_cast<BXCreateHuiYeViewController *>(top(3)))
                    back(3);
                c.waits = nullptr;
            };
            c.listed = [name] {
                auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
                if (!mine)
                    return false;
                for (const BXMagazineModelPtr &m : mine->getSectionTableview())
                    if (m->title() == name)
                        return true;
                return false;
            };
        } else if (write == "article.comment_delete") {
            // The user's own comment, listed among the article's.
            const QString words = QStringLiteral("删了就没了的评论");
            this->write("article.comment_add", {{"id", kArticle}, {"content", words}});
            const qint64 id = m_world->value("SELECT id FROM comments WHERE content = ?", {words}).toLongLong();
            c.read = "article.comments";
            c.inWorld = [this, id] { return m_world->count("SELECT count(*) FROM comments WHERE id = ?", {id}); };
            homeScreen();
            BXWenZhangCommentViewController *comments = openComments(0, kArticle);
            c.listed = [comments, id] { return idsIn(comments->tableView()).contains(id); };
            QTRY_VERIFY(c.listed());
            c.act = [comments, id] {
                auto *row = rowOf<BXArticleCommentCell>(comments->tableView(), id);
                QVERIFY(row && row->deleteButton()->isVisible());
                tap(row->deleteButton());
                QTRY_VERIFY(UIAlertView::topAlert());
                clickAlert(1);
                settle();
            };
            c.waits = [comments, id] {
                auto *row = rowOf<BXArticleCommentCell>(comments->tableView(), id);
                return row && row->property("stateUnknown").toBool();
            };
            c.look = [] {};
        } else if (write == "my.message_delete") {
            c.read = "my.message_sys";
            BXMessageViewController *messages = systemMessages();
            // An unlocked message.
            qint64 id = 0;
            for (qint64 m : idsIn(messages->systemTable()))
                if (!id && !m_world->count("SELECT count(*) FROM messages WHERE id = ? AND locked != 0", {m}))
                    id = m;
            QVERIFY2(id, "no message that can be deleted");
            c.inWorld = [this, id] { return m_world->count("SELECT count(*) FROM messages WHERE id = ?", {id}); };
            c.listed = [messages, id] { return idsIn(messages->systemTable()).contains(id); };
            c.act = [messages, id] {
                auto *row = rowOf<BXMessageSysTableCell>(messages->systemTable(), id);
                QVERIFY(row);
                row->openMenu();
                settle();
                tap(row->deleteButton());
            };
            c.look = [] {};
        } else if (write == "article.delete") {
            c.read = "my.article";
            BXMyHuiYeViewController *mine = myMagazines();
            tap(find<UIButton>(mine, "mywenzhang_btn_"));
            QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
            settle();
            const qint64 id = mine->getwenzhangSectionTableview().first()->base_id().longLongValue();
            c.inWorld = [this, id] { return m_world->count("SELECT count(*) FROM articles WHERE id = ? AND deleted = 0", {id}); };
            c.listed = [mine, id] { return idsIn(mine->tableView_wenzhang()).contains(id); };
            c.act = [mine, id] { deleteByMenu<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id); };
            c.look = [] {};
        } else if (write == "magazine.delete") {
            c.read = "my.magazine";
            BXMyHuiYeViewController *mine = myMagazines();
            const qint64 id = deletableMagazine(mine);
            QVERIFY2(id, "no magazine that can be deleted");
            c.inWorld = [this, id] { return m_world->count("SELECT count(*) FROM magazines WHERE id = ?", {id}); };
            c.listed = [mine, id] { return idsIn(mine->tableView()).contains(id); };
            c.act = [mine, id] { deleteByMenu<BXMyHuiYeTableViewCell>(mine->tableView(), id); };
            c.look = [] {};
        }
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        m_watch.reset();
        closeAlerts();
        endTest();
    }

    // The write goes out once and the service makes it; its answer is lost. Until a read of the
    // list says, the screen waits and the same action sends nothing; the list then keeps a new
    // record or lets a deleted one go. With the read refused first, the list keeps asking by itself
    // and shows the row as it was (a deleted one still listed) until the service answers.
    void aLostAnswerEndsOnTheServicesWord_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("refusedFirst");
        const QList<QPair<QString, QSize>> sizes{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}};
        for (const char *write : {"article.add", "article.comment_add", "magazine.add", "article.comment_delete",
                                  "my.message_delete", "article.delete", "magazine.delete"})
            for (bool refused : {false, true})
                for (const auto &[name, size] : sizes)
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(write, refused ? "refused" : "answered", name)))
                        << size << QString::fromLatin1(write) << refused;
    }
    void aLostAnswerEndsOnTheServicesWord()
    {
        QFETCH(QString, write);
        QFETCH(bool, refusedFirst);
        launch(true);
        const bool creates = !write.endsWith("delete");
        // What the list held before a new record goes is known: read here, as a new record's list is
        // read first when the run holds none (the publish tab's and the article's ways there read none).
        if (write == "article.add")
            lookAtMyArticles();
        else if (write == "article.comment_add") {
            homeScreen();
            openComments(0, kArticle);
            back(0);
        }
        QVERIFY(waitForAnswers(QString()));
        Case c;
        caseOf(write, c);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(c.act);
        const int before = c.inWorld();
        QCOMPARE(before, creates ? 0 : 1);
        const QString readPath = pathOf(c.read);
        if (refusedFirst)
            m_server->failFirst(readPath, 1000,
                                TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务繁忙"))));
        DevService::closeUnanswered(*m_world, write);
        // The article screen asks for its comments at once: held until the same comment is sent
        // again, so that goes while the outcome is still unknown.
        const bool holdReads = write == "article.comment_add" && !refusedFirst;
        if (holdReads)
            m_server->holdAnswers([readPath](const TestRequest &r) { return r.path == readPath; });

        c.act();
        QTRY_VERIFY(requests(write) == 1 && inFlight(pathOf(write)) == 0);
        QCOMPARE(c.inWorld(), creates ? 1 : 0);
        settle();
        // (A deleted row whose re-read is answered may be gone by now.)
        if (c.waits && (creates || refusedFirst))
            QTRY_VERIFY(c.waits());
        // The same action again asks; it writes nothing. (A deleted row is tapped again while the
        // service refuses to say: answered, it is gone by then.)
        auto again = [&] {
            if (write == "article.add")
                tap(qobject_cast<QVReleaseArticleViewController *>(top(2))->doneButton());
            else if (write == "magazine.add")
                tap(qobject_cast<BXCreateHuiYeViewController *>(top(3))->createButton());
            else
                c.act();
            settle();
            QCOMPARE(requests(write), 1);
        };
        if (creates) {
            again();
            if (holdReads) {
                m_server->holdAnswers({});
                m_server->releaseAllHeld();
            }
        } else if (refusedFirst) {
            QTRY_VERIFY(requests(c.read) > 0 && inFlight(readPath) == 0);
            QTRY_VERIFY(m_server->requests(readPath).size() >= 1);
            again();
        }

        c.look();
        // Refused, the list asks again by itself after a pause: each ask is delivered as the test
        // looks, so the pauses are not waited out.
        auto listed = [&] {
            if (refusedFirst)
                askNow();
            return c.listed();
        };
        if (refusedFirst) {
            // Asked twice more, refused each time: the row is held as it was.
            const int asked = requests(c.read);
            QTRY_VERIFY((askNow(), requests(c.read) >= asked + 2 && inFlight(readPath) == 0));
            settle();
            QCOMPARE(c.listed(), !creates);
            if (c.waits)
                QVERIFY(c.waits());
            m_server->failFirst(readPath, 0);
        }
        // The service's word: the new record is listed, the deleted one is gone.
        QTRY_COMPARE(listed(), creates);
        if (write == "article.add") {
            // The publish tab no longer waits, and does not offer the link again.
            selectTab(2);
            auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
            QTRY_VERIFY(!publish->addUnknown());
            QTRY_VERIFY(BXOutcomeNote::said(publish->view()).isEmpty());
            QVERIFY(!publish->doneButton()->isEnabled());
        } else if (c.waits) {
            QVERIFY(!c.waits());
        }
        QCOMPARE(requests(write), 1);
        QCOMPARE(c.inWorld(), creates ? 1 : 0);
    }

    // A new record whose answer was lost (the service made it), then another whose record shows the
    // same title but that differs in what the user sent: a link of the same host into the same
    // magazine (the service titles both "来自 <host> 的文章"), the same article into another magazine
    // or another special topic. The lost one is held back (a second tap sends nothing and the screen
    // says it waits); the other goes out once; the lost one then settles as made from its list.
    void anotherCreateGoesOut_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *write : {"article.add", "article.add_to_magazine", "special.commit"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(write, name))) << size << QString::fromLatin1(write);
    }
    void anotherCreateGoesOut()
    {
        QFETCH(QString, write);
        launch(true);
        const std::shared_ptr<Settled> settled = watchSettles(write);
        // The first write (its answer lost), whether the screen waits, the second, and what the world holds of each.
        std::function<void()> first, again, second, look;
        std::function<bool()> waits;
        std::function<int()> firstInWorld, secondInWorld;
        const QString x1 = QStringLiteral("https://blog.example.com/x1"), x2 = QStringLiteral("https://blog.example.com/x2");
        if (write == "article.add") {
            QVReleaseArticleViewController *publish = publishForm(x1);
            const QString title = find<QLineEdit>(publish, "_titleField")->text();
            QCOMPARE(title, QStringLiteral("来自 blog.example.com 的文章"));
            first = [publish] { publishIntoFirstMagazine(publish); };
            again = [publish] { tap(publish->doneButton()); };
            waits = [publish] { return publishWaits(publish); };
            second = [this, x2, title] {
                QVReleaseArticleViewController *form = publishForm(x2);
                QCOMPARE(find<QLineEdit>(form, "_titleField")->text(), title);
                QVERIFY(!form->addUnknown());
                QVERIFY(BXOutcomeNote::said(form->view()).isEmpty());
                publishIntoFirstMagazine(form);
            };
            firstInWorld = [this, x1] { return articlesWithLink(x1); };
            secondInWorld = [this, x2] { return articlesWithLink(x2); };
        } else if (write == "article.add_to_magazine") {
            // Another user's article, into the first and then the second of the user's magazines.
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            tap(find<UIButton>(article, "Nav_shouru_btn_"));
            QTRY_VERIFY(article->collectRoutine() && article->collectRoutine()->isOpen());
            settle();
            BXCollectRoutine *collect = article->collectRoutine();
            const QList<BXMagazineModelPtr> magazines = collect->bxMagazine_list()->magazine_list();
            QVERIFY(magazines.size() >= 2);
            const qint64 into = magazines.at(0)->base_id().longLongValue(), other = magazines.at(1)->base_id().longLongValue();
            first = [collect] { tap(collect->picker()->confirmButton()); };
            again = first;
            waits = [collect] { return collect->isOpen() && collect->collectUnknown() && !collect->picker()->confirmButton()->isEnabled(); };
            second = [collect] {
                tap(collect->picker()->findChild<UIButton *>("magazineRowBtn1"));
                QVERIFY(collect->picker()->confirmButton()->isEnabled());
                tap(collect->picker()->confirmButton());
            };
            auto copies = [this](qint64 magazine) {
                return m_world->count("SELECT count(*) FROM articles WHERE magazine = ? AND source = ? AND deleted = 0", {magazine, kArticle});
            };
            firstInWorld = [copies, into] { return copies(into); };
            secondInWorld = [copies, other] { return copies(other); };
        } else {
            // The user's own article, to the first and then the second special topic that takes contributions.
            const qint64 own = m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                              " WHERE m.owner = ? AND a.deleted = 0 ORDER BY a.id LIMIT 1", {me()}).toLongLong();
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, own);
            tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
            tap(article->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
            QTRY_VERIFY(article->specialList() && article->specialList()->special_list().size() >= 2);
            settle();
            const QList<BXSpecialModelPtr> topics = article->specialList()->special_list();
            const qint64 into = topics.at(0)->base_id().longLongValue(), other = topics.at(1)->base_id().longLongValue();
            auto *done = article->specialSheet()->findChild<UIButton *>("specialDoneBtn");
            first = [article, done] {
                article->selectSpecial(0);
                tap(done);
            };
            again = [done] { tap(done); };
            waits = [article, done] { return article->specialSheet()->isVisible() && !done->isEnabled(); };
            second = [article, done] {
                article->selectSpecial(1);
                QVERIFY(done->isEnabled());
                tap(done);
            };
            auto listed = [this, own](qint64 topic) {
                return m_world->count("SELECT count(*) FROM special_articles WHERE special = ? AND article = ?", {topic, own});
            };
            firstInWorld = [listed, into] { return listed(into); };
            secondInWorld = [listed, other] { return listed(other); };
            look = [into] {
                BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
                auto *detail = new QVSpecialDetailsController();
                detail->setAction(BXApiHelper::actionWithRel("special.detail", lunch ? lunch->actions() : QList<BXActionPtr>()));
                detail->setBase_id(into);
                qobject_cast<UIViewController *>(top(0))->navigationController()->pushViewController(detail, false);
                shown<QVSpecialDetailsController>(0);
            };
        }
        if (QTest::currentTestFailed())
            return;
        if (!look)
            look = [this] { lookAtMyArticles(); };

        DevService::closeUnanswered(*m_world, write);
        first();
        sentTimes(write, 1);
        QCOMPARE(firstInWorld(), 1);
        QTRY_VERIFY(waits());
        // Never "网络连接失败": the service may have it.
        QVERIFY(!BXUnknownWrites::outcomeText(write).contains(QStringLiteral("网络连接失败")));
        again();
        settle();
        QCOMPARE(requests(write), 1);
        QVERIFY(waits());

        DevService::closeUnanswered(*m_world, write, false);
        second();
        sentTimes(write, 2);
        QCOMPARE(secondInWorld(), 1);
        closeAlerts();
        QCOMPARE(firstInWorld(), 1);

        look();
        QTRY_COMPARE(settled->made, 1);
        QVERIFY(BXUnknownWrites::unknownCreates(write).isEmpty());
        QCOMPARE(requests(write), 2);
        QCOMPARE(firstInWorld(), 1);
        QCOMPARE(secondInWorld(), 1);
    }

    // A publish lost before the service took it, into a magazine that already holds an article of the
    // same title (an earlier link of the same host): the user's articles say it was not made, and the
    // link is offered again; sent again, it is made once.
    void aSameTitleDoesNotMakeAPublish_data() { sizes(); }
    void aSameTitleDoesNotMakeAPublish()
    {
        launch(true);
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        const QString x0 = QStringLiteral("https://blog.example.com/x0"), x1 = QStringLiteral("https://blog.example.com/x1");
        publishIntoFirstMagazine(publishForm(x0));
        sentTimes("article.add", 1);
        QCOMPARE(articlesWithLink(x0), 1);
        // Added: the tab opens the new article; back to the form.
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(top(2)));
        back(2);

        QVReleaseArticleViewController *publish = publishForm(x1);
        dropPublish(publish, 2);
        QCOMPARE(articlesWithLink(x1), 0);

        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 0);
        QCOMPARE(settled->key.value("url").toString(), x1);
        selectTab(2);
        QTRY_VERIFY(!publish->addUnknown());
        QCOMPARE(publish->preparedLink(), x1);
        // The choice stays, and ✓ is offered again.
        QTRY_VERIFY(publish->doneButton()->isEnabled());
        QVERIFY(BXOutcomeNote::said(publish->view()).isEmpty());
        tap(publish->doneButton());
        sentTimes("article.add", 3);
        QCOMPARE(articlesWithLink(x1), 1);
    }

    // A publish whose answer was lost (the service made it), then Quiv ended and started again on the
    // same home: the tab shows the note for that link with ✓ off and sends nothing, until the user's
    // articles say it was made.
    void aLostPublishOutlivesARestart_data() { sizes(); }
    void aLostPublishOutlivesARestart()
    {
        launch(true);
        const QString link = QStringLiteral("https://blog.example.com/before-restart");
        QVReleaseArticleViewController *publish = publishForm(link);
        DevService::closeUnanswered(*m_world, "article.add");
        publishIntoFirstMagazine(publish);
        sentTimes("article.add", 1);
        QCOMPARE(articlesWithLink(link), 1);
        QTRY_VERIFY(publishWaits(publish));

        quitApp();
        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        publish = publishForm(link);
        QTRY_VERIFY(publishWaits(publish));
        // The form shows the magazine it was sent into; with the column chosen again, ✓ stays off and
        // a tap sends nothing.
        QCOMPARE(find<QVReleaseArticleCell>(publish, "magazineRow_0")->model().isSelected(), true);
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
        QVERIFY(publishWaits(publish));
        tap(publish->doneButton());
        QCOMPARE(requests("article.add"), 0);

        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 1);
        selectTab(2);
        QTRY_VERIFY(!publish->addUnknown());
        QTRY_VERIFY(BXOutcomeNote::said(publish->view()).isEmpty());
        // Made: the link is not offered again.
        QVERIFY(!publish->doneButton()->isEnabled());
        QCOMPARE(requests("article.add"), 0);
        QCOMPARE(articlesWithLink(link), 1);
        // Settled, it is no longer kept for the next start.
        QVERIFY(BXCDataHelper::sharedInstance()->unknownWritesKept().isEmpty());
    }

    // A new record on its way when Quiv ends: the service makes it and holds its answer, and the Quiv
    // that sent it (a process of its own) is killed, or quits, before the answer lands. The write was
    // kept in the account store before it went: after the start the same write, sent again from the
    // same screen, is held back with its note and nothing goes out, until the list that would show it
    // says it was made.
    void aWriteOnItsWayWhenQuivEndsIsHeldAfterTheStart_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("end");
        for (const char *write : {"article.add", "article.comment_add", "magazine.add", "article.add_to_magazine", "special.commit"})
            for (const char *end : {"kill", "quit"})
                for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(write, end, name)))
                        << size << QString::fromLatin1(write) << QString::fromLatin1(end);
    }
    void aWriteOnItsWayWhenQuivEndsIsHeldAfterTheStart()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, write);
        QFETCH(QString, end);
        launch(true);
        const qint64 own = ownArticle();
        const int before = inWorldOf(write, own);
        quitApp();

        DevService::holdAnswers(*m_world, write, DevService::kHoldMaxMs);
        QProcess child;
        QProcessEnvironment env;
        env.insert(OnItsWay::kWrite, write);
        env.insert(OnItsWay::kService, m_server->baseUrl());
        env.insert(OnItsWay::kScreen, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        env.insert(OnItsWay::kOwn, QString::number(own));
        startChild(child, env, OnItsWay::kSent);
        if (QTest::currentTestFailed())
            return;
        // The service has made it; its answer is held.
        QTRY_COMPARE(inWorldOf(write, own), before + 1);
        QCOMPARE(requests(write), 1);
        if (end == "kill") {
            child.kill();
        } else {
            child.write("quit\n");
            child.closeWriteChannel();
        }
        QVERIFY(child.waitForFinished(QuivTest::kWaitMs));
        if (end == "quit")
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        DevService::holdAnswers(*m_world, write, 0);

        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles(write);
        // The lists that say whether it was made answer once the same write has been tried again.
        QStringList lists{pathOf("my.article")};
        if (write == "article.comment_add")
            lists = QStringList{pathOf("article.comments")};
        else if (write == "magazine.add")
            lists = QStringList{pathOf("my.magazine"), pathOf("magazine.user_magazine_list")};
        else if (write == "special.commit")
            lists = QStringList{pathOf("special.detail")};
        m_server->holdAnswers([lists](const TestRequest &r) { return lists.contains(r.path); });
        const OnScreen again = openWrite(write, own);
        QVERIFY(!QTest::currentTestFailed());
        again.send();
        settle();
        QTRY_VERIFY(again.waits());
        QCOMPARE(requests(write), 0);
        QCOMPARE(settled->made, -1);
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
        closeAlerts();
        again.look();
        QTRY_COMPARE(settled->made, 1);
        QCOMPARE(requests(write), 0);
        QCOMPARE(inWorldOf(write, own), before + 1);
        QTRY_VERIFY(BXCDataHelper::sharedInstance()->unknownWritesKept().isEmpty());
    }

    // A post of sendToQuiv whose answer never came (the service made it): a second sheet with the
    // same link says so with ✓ off for that magazine and sends nothing (another magazine goes), and
    // so does Quiv's publish tab; the user's articles then say it was made. The other way round, a
    // publish of Quiv with no answer holds the sheet back the same way.
    // The sheet says the post's outcome is unknown in a band of its own: the form below it, the first
    // magazine and its fields clear of it.
    static bool sheetSaysUnknownClear(QVShareViewController *vc)
    {
        auto *band = vc->view()->findChild<QWidget *>(QStringLiteral("outcomeNote"));
        if (!band || !UI::isVisibleInTree(band) || !BXOutcomeNote::said(band->parentWidget()).startsWith(QStringLiteral("发布结果未知")))
            return false;
        const QRect said(band->mapTo(vc->view(), QPoint(0, 0)), band->size());
        QWidget *form = vc->mainScrollView();
        const QRect formRect(form->mapTo(vc->view(), QPoint(0, 0)), form->size());
        auto *first = vc->view()->findChild<QWidget *>(QStringLiteral("magazineRow_0"));
        return !said.intersects(formRect)
               && (!first || !said.intersects(QRect(first->mapTo(vc->view(), QPoint(0, 0)), first->size())));
    }
    void aLostPostIsHeldInBothPrograms_data() { sizes(); }
    void aLostPostIsHeldInBothPrograms()
    {
        launch(true);
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        const QString link = QStringLiteral("https://blog.example.com/shared-once");
        DevService::closeUnanswered(*m_world, "article.add");
        {
            Sheet sheet(link);
            sheet.choose(0);
            tap(sheet.vc->doneButton());
            QTRY_COMPARE(sheet.vc->postOutcome(), QVShareViewController::PostOutcome::Unknown);
            QCOMPARE(sheet.vc->hudText(), QVShareViewController::unknownOutcomeText());
            QVERIFY(sheetSaysUnknownClear(sheet.vc));
            sheet.close();
        }
        DevService::closeUnanswered(*m_world, "article.add", false);
        QCOMPARE(requests("article.add"), 1);
        QCOMPARE(articlesWithLink(link), 1);
        {
            Sheet second(link);
            second.choose(0);
            QVERIFY(second.vc->isHeldBack());
            QCOMPARE(second.vc->hudText(), QVShareViewController::unknownOutcomeText());
            QVERIFY(sheetSaysUnknownClear(second.vc));
            QVERIFY(!second.vc->doneButton()->isEnabled());
            tap(second.vc->doneButton());
            second.vc->updateToQuiv();
            // Another magazine is another post: offered.
            second.choose(1, false);
            QVERIFY(!second.vc->isHeldBack());
            QVERIFY(second.vc->doneButton()->isEnabled());
            QVERIFY(second.vc->hudText().isEmpty());
            const QWidget *band = second.vc->view()->findChild<QWidget *>(QStringLiteral("outcomeNote"));
            QVERIFY(!band || !UI::isVisibleInTree(band));
            second.close();
        }
        QVReleaseArticleViewController *publish = publishForm(link);
        QTRY_VERIFY(publishWaits(publish));
        tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
        tap(publish->doneButton());
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.add"), 1);
        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 1);
        QCOMPARE(articlesWithLink(link), 1);

        // A publish of Quiv lost: the sheet holds it back.
        const QString other = QStringLiteral("https://blog.example.com/published-once");
        publish = publishForm(other);
        DevService::closeUnanswered(*m_world, "article.add");
        publishIntoFirstMagazine(publish);
        sentTimes("article.add", 2);
        QTRY_VERIFY(publishWaits(publish));
        DevService::closeUnanswered(*m_world, "article.add", false);
        {
            Sheet sheet(other);
            sheet.choose(0);
            QVERIFY(sheet.vc->isHeldBack());
            QCOMPARE(sheet.vc->hudText(), QVShareViewController::unknownOutcomeText());
            QVERIFY(!sheet.vc->doneButton()->isEnabled());
            tap(sheet.vc->doneButton());
            sheet.close();
        }
        QCOMPARE(requests("article.add"), 2);
        QCOMPARE(articlesWithLink(other), 1);
    }

    // A new record dropped before the service took it is not taken for another record that shows the
    // same: a publish of a link whose host's earlier link the magazine holds from a previous run, and
    // a comment whose text another user has on the article. Neither is made; the form keeps the write
    // and offers it again.
    void aDroppedWriteIsNotTakenForAnotherRecord_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *write : {"article.add", "article.comment_add"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(write, name))) << size << QString::fromLatin1(write);
    }
    void aDroppedWriteIsNotTakenForAnotherRecord()
    {
        QFETCH(QString, write);
        launch(true);
        if (write == "article.add") {
            const QString a1 = QStringLiteral("https://blog.example.com/a-1"), a2 = QStringLiteral("https://blog.example.com/a-2");
            publishIntoFirstMagazine(publishForm(a1));
            sentTimes("article.add", 1);
            QCOMPARE(articlesWithLink(a1), 1);
            QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(top(2)));
            quitApp();
            launch(false);
            const std::shared_ptr<Settled> settled = watchSettles("article.add");
            QVReleaseArticleViewController *publish = publishForm(a2);
            dropPublish(publish);
            QCOMPARE(articlesWithLink(a2), 0);
            lookAtMyArticles();
            QTRY_COMPARE(settled->made, 0);
            // The form keeps the link and its choice, and offers it again.
            selectTab(2);
            QTRY_VERIFY(!publish->addUnknown());
            QCOMPARE(publish->preparedLink(), a2);
            QTRY_VERIFY(publish->doneButton()->isEnabled());
            QVERIFY(BXOutcomeNote::said(publish->view()).isEmpty());
            tap(publish->doneButton());
            sentTimes("article.add", 2);
            QCOMPARE(articlesWithLink(a2), 1);
            return;
        }
        // Another user's comment of the same text on an article whose comments this run has not read.
        const qint64 articleId = 3015;
        const QString text = QStringLiteral("nice read");
        const qint64 other = m_world->value("SELECT id FROM users WHERE id != ? ORDER BY id LIMIT 1", {me()}).toLongLong();
        QVERIFY(other);
        m_world->exec("INSERT INTO comments (article, user, content, created) VALUES (?,?,?,?)", {articleId, other, text, DevWorld::now()});
        const std::shared_ptr<Settled> settled = watchSettles("article.comment_add");
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, articleId);
        m_server->failFirst(pathOf("article.comment_add"), 1, TestReply::closeUnanswered());
        tap(find<UIButton>(article, "btnComment_"));
        QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
        auto *box = find<UITextView>(article, "textViewComment_");
        box->insertPlainText(text);
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        sentTimes("article.comment_add", 1);
        QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE content = ? AND user = ?", {text, me()}), 0);
        // The article asks its comments by itself: not made.
        QTRY_COMPARE(settled->made, 0);
        QTRY_COMPARE(barNote(article), QString());
        QCOMPARE(box->toPlainText(), text);
        QTRY_VERIFY(find<UIButton>(article, "btnSubmitCommemt_")->isEnabled());
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        sentTimes("article.comment_add", 2);
        QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE content = ? AND user = ?", {text, me()}), 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (!qEnvironmentVariableIsEmpty(OnItsWay::kWrite)) {
        OnItsWayChild child;
        return QTest::qExec(&child, QStringList{QCoreApplication::applicationFilePath()});
    }
    TestUnknownOutcomes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unknown_outcomes.moc"
