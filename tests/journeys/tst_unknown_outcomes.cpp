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
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "DevRoutes.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

namespace {
using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

}

class TestUnknownOutcomes : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016;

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

    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    qint64 me() const { return DevWorld::kMe; }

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
            QTRY_VERIFY_WITH_TIMEOUT(publish->bxAddPrepare(), 10000);
            settle();
            *title = find<QLineEdit>(publish, "_titleField")->text();
            c.act = [this, publish] {
                tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
                tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
                QVERIFY(publish->doneButton()->isEnabled());
                tap(publish->doneButton());
            };
            c.waits = [publish] {
                auto *hud = publish->view()->findChild<UIProgressHUD *>("unknownOutcomeHUD");
                // Said over the form while it shows (a message of another screen takes its place
                // meanwhile; the tab says it again as it is shown again).
                const bool says = hud && hud->isVisible() && hud->labelText() == QStringLiteral("发布结果未知，请转到荟页查看");
                return !publish->doneButton()->isEnabled() && publish->addUnknown() && (says || !publish->view()->isVisible());
            };
            c.look = [this] {
                BXMyHuiYeViewController *mine = myMagazines();
                tap(find<UIButton>(mine, "mywenzhang_btn_"));
            };
            c.listed = [this, title] {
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
            c.act = [this, article, words] {
                tap(find<UIButton>(article, "btnComment_"));
                QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
                auto *text = find<UITextView>(article, "textViewComment_");
                text->clear();
                text->insertPlainText(words);
                tap(find<UIButton>(article, "btnSubmitCommemt_"));
            };
            c.look = [this, article] {
                QTRY_VERIFY_WITH_TIMEOUT(find<UIButton>(article, "btnSubmitCommemt_")->isEnabled(), 10000);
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
            c.act = [this, create] {
                QTRY_VERIFY_WITH_TIMEOUT(create->createButton()->isEnabled(), 10000);
                tap(create->createButton());
            };
            // The form says it waits and does not offer ✓ again, until the user goes to look.
            QPointer<BXCreateHuiYeViewController> form(create);
            c.waits = [form] {
                return form && form->createUnknown() && !form->createButton()->isEnabled()
                       && form->view()->findChild<UIProgressHUD *>("unknownOutcomeHUD");
            };
            c.look = [this, &c] {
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
            QTRY_VERIFY_WITH_TIMEOUT(c.listed(), 10000);
            c.act = [this, comments, id] {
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
            c.act = [this, messages, id] {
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
            QTRY_VERIFY_WITH_TIMEOUT(!mine->getwenzhangSectionTableview().isEmpty(), 10000);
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
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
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

        c.act();
        QTRY_VERIFY_WITH_TIMEOUT(requests(write) == 1 && inFlight(pathOf(write)) == 0, 10000);
        QCOMPARE(c.inWorld(), creates ? 1 : 0);
        settle();
        // (A deleted row whose re-read is answered may be gone by now.)
        if (c.waits && (creates || refusedFirst))
            QTRY_VERIFY_WITH_TIMEOUT(c.waits(), 10000);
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
        if (creates)
            again();
        else if (refusedFirst) {
            QTRY_VERIFY_WITH_TIMEOUT(requests(c.read) > 0 && inFlight(readPath) == 0, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(m_server->requests(readPath).size() >= 1, 10000);
            again();
        }

        c.look();
        if (refusedFirst) {
            // Refused: the list asks again by itself, and holds the row as it was.
            const int asked = requests(c.read);
            QTRY_VERIFY_WITH_TIMEOUT(requests(c.read) >= asked + 2, 30000);
            QCOMPARE(c.listed(), !creates);
            if (c.waits)
                QVERIFY(c.waits());
            m_server->failFirst(readPath, 0);
        }
        // The service's word: the new record is listed, the deleted one is gone.
        QTRY_COMPARE_WITH_TIMEOUT(c.listed(), creates, 40000);
        if (write == "article.add") {
            // The publish tab no longer waits, and does not offer the link again.
            selectTab(2);
            auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
            QTRY_VERIFY_WITH_TIMEOUT(!publish->addUnknown(), 10000);
            QTRY_VERIFY(!publish->view()->findChild<UIProgressHUD *>("unknownOutcomeHUD"));
            QVERIFY(!publish->doneButton()->isEnabled());
        } else if (c.waits) {
            QVERIFY(!c.waits());
        }
        QCOMPARE(requests(write), 1);
        QCOMPARE(c.inWorld(), creates ? 1 : 0);
    }
};

QTEST_MAIN(TestUnknownOutcomes)
#include "tst_unknown_outcomes.moc"
