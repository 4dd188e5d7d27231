// The account store's own faults in the whole shell against the development world. A write the store
// cannot keep (another program holds it past the outbox's wait, or its row would be too large) is
// never sent: its form keeps what was typed and says so, and the window answers while the keep waits;
// a publish ended inside its answer after a start goes out once. A start with many rows no start
// waits for shows its tabs first and takes the rows out afterwards, in one transaction, off the main
// thread. sendToQuiv reads where the user's articles are from the service's launch document, never
// from an address kept in the store.
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "DevRoutes.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITextInput.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareViewController.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Shared/QVInputBound.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/SaidMessages.h"
#include "tests/journeys/ShellJourney.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

namespace {
using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

// Another program holding the account store (BEGIN EXCLUSIVE) until it lets go.
struct HeldStore {
    BXSQLiteDB db;
    bool held = false;
    HeldStore()
    {
        held = db.open(BXCDataHelper::storePath()) && db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    void letGo()
    {
        if (std::exchange(held, false))
            db.exec(QStringLiteral("COMMIT"));
    }
    ~HeldStore() { letGo(); }
};

// The store file's count of write transactions (its header's change counter).
quint32 changeCounter()
{
    QFile f(BXCDataHelper::storePath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(28);
    return head.size() < 28 ? 0 : quint32((uchar(head[24]) << 24) | (uchar(head[25]) << 16) | (uchar(head[26]) << 8) | uchar(head[27]));
}

}

class TestStoreFaults : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016;
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    int articlesWithLink(const QString &link)
    {
        return m_world->count("SELECT count(*) FROM articles WHERE link = ? AND deleted = 0", {link});
    }

    // The first magazine (unless the form chose it already) and a column.
    static void chooseFirstMagazine(QVReleaseArticleViewController *publish)
    {
        auto *magazine = find<QVReleaseArticleCell>(publish, "magazineRow_0");
        if (!magazine->model().isSelected())
            tap(magazine);
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
    }

    // One form whose write is sent with the store held by another program.
    struct Form {
        std::function<void()> send;           // the user's action
        std::function<bool()> keeps;          // the form still holds what was typed and chosen
        std::function<int()> inWorld;         // copies of what it writes, in the world
        QString rel;
    };
    Form openForm(const QString &name)
    {
        Form f;
        f.rel = name;
        if (name == "article.comment_add") {
            const QString words = QStringLiteral("锁住时写的评论");
            homeScreen();
            QPointer<BXWenZhangInfoViewController> article = pushArticle(0, kArticle);
            tap(find<UIButton>(article, "btnComment_"));
            find<UITextView>(article, "textViewComment_")->insertPlainText(words);
            f.send = [article] {
                if (!find(article, "commentBarView_")->isVisible())
                    tap(find<UIButton>(article, "btnComment_"));
                tap(find<UIButton>(article, "btnSubmitCommemt_"));
            };
            f.keeps = [article, words] { return article && find<UITextView>(article, "textViewComment_")->toPlainText() == words; };
            f.inWorld = [this, words] { return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words}); };
        } else if (name == "article.add_to_magazine") {
            homeScreen();
            QPointer<BXWenZhangInfoViewController> article = pushArticle(0, kArticle);
            auto open = [article] {
                if (article->collectRoutine() && article->collectRoutine()->isOpen())
                    return;
                tap(find<UIButton>(article, "Nav_shouru_btn_"));
                QTRY_VERIFY(article->collectRoutine() && article->collectRoutine()->isOpen());
                settle();
            };
            open();
            f.send = [article, open] {
                // A failed collect leaves 确定 off until the picker is opened again.
                if (!article->collectRoutine()->picker()->confirmButton()->isEnabled()) {
                    article->collectRoutine()->CloseWzMagazinelistview();
                    settle();
                }
                open();
                tap(article->collectRoutine()->picker()->confirmButton());
            };
            f.keeps = [] { return true; };
            f.inWorld = [this] { return m_world->count("SELECT count(*) FROM articles WHERE source = ? AND deleted = 0", {kArticle}); };
        } else if (name == "magazine.add") {
            const QString title = QStringLiteral("锁住时建的荟页");
            QVReleaseArticleViewController *publish = publishTab(QStringLiteral("https://blog.example.com/for-a-locked-magazine"));
            tap(find<UIButton>(publish, "_newQuivBtn"));
            QPointer<BXCreateHuiYeViewController> create = shown<BXCreateHuiYeViewController>(2);
            create->Textfield_title_()->insert(title);
            f.send = [create] { tap(create->createButton()); };
            f.keeps = [create, title] { return create && create->Textfield_title_()->text() == title; };
            f.inWorld = [this, title] { return m_world->count("SELECT count(*) FROM magazines WHERE title = ?", {title}); };
        } else if (name == "special.commit") {
            // 投稿 of the user's own article into the first special topic offered.
            const qint64 own = m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                              " WHERE m.owner = ? AND a.deleted = 0 ORDER BY a.id LIMIT 1", {DevWorld::kMe})
                                   .toLongLong();
            homeScreen();
            QPointer<BXWenZhangInfoViewController> article = pushArticle(0, own);
            auto open = [article] {
                if (article->specialSheet() && article->specialSheet()->isVisible())
                    return;
                tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
                tap(article->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
                QTRY_VERIFY(article->specialList() && !article->specialList()->special_list().isEmpty());
                settle();
            };
            open();
            f.send = [article, open] {
                open();
                article->selectSpecial(0);
                tap(article->specialSheet()->findChild<UIButton *>("specialDoneBtn"));
            };
            f.keeps = [] { return true; };
            f.inWorld = [this, own] { return m_world->count("SELECT count(*) FROM special_articles WHERE article = ?", {own}); };
        } else if (name == "article.like") {
            homeScreen();
            QPointer<BXWenZhangInfoViewController> article = pushArticle(0, kArticle);
            f.send = [article] { tap(find<UIButton>(article, "Nav_like_btn_")); };
            f.keeps = [] { return true; };
            f.inWorld = [this] { return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {DevWorld::kMe, kArticle}); };
        } else if (name == "account.login") {
            selectTab(4);
            auto *me = qobject_cast<BXMineMainViewController *>(top(4));
            [&] { QTRY_VERIFY(find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_"))); }();
            tap(find<UIButton>(me, "Header_login_btn_"));
            QPointer<QVLoginViewController> login = shown<QVLoginViewController>(4);
            find<QLineEdit>(login, "accountTextField_")->insert("13800138000");
            find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
            f.send = [login] { tap(find<UIButton>(login, "loginBtn_")); };
            f.keeps = [login] {
                return login && find<QLineEdit>(login, "accountTextField_")->text() == "13800138000"
                       && find<QLineEdit>(login, "passwordTextField_")->text() == "any-password";
            };
            f.inWorld = [] {
                const ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
                return a && a->active() ? 1 : 0;
            };
        }
        return f;
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        OutboxKeeper::setWaitMsForTests(0);
        m_onStage = {};
        endTest();
    }

    // A write sent while another program holds the store past the outbox's wait: nothing reaches the
    // service, the form says it could not be saved and keeps what was typed; once the store is free
    // the same action goes out, once.
    void aWriteTheStoreCannotKeepIsNotSent_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *write : {"article.comment_add", "article.add_to_magazine", "magazine.add", "special.commit", "article.like",
                                  "account.login"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(write, name))) << size << QString::fromLatin1(write);
    }
    void aWriteTheStoreCannotKeepIsNotSent()
    {
        QFETCH(QString, write);
        launch(true, write != "account.login");
        const Form form = openForm(write);
        QVERIFY(!QTest::currentTestFailed());
        const int before = form.inWorld();
        SaidMessages said;
        {
            HeldStore other;
            QVERIFY(other.held);
            form.send();
            QTRY_VERIFY(said.said.contains(OutboxStore::notKeptText()));
        }
        settle();
        QCOMPARE(requests(write), 0);
        QCOMPARE(form.inWorld(), before);
        QVERIFY(form.keeps());
        QVERIFY2(!said.said.contains(QStringLiteral("登录成功")) && !said.said.contains(QStringLiteral("网络加载失败")),
                 qPrintable(said.said.join('|')));

        // Free again: the same action goes out once.
        form.send();
        QTRY_COMPARE(form.inWorld(), before + 1);
        QTRY_COMPARE(inFlight(pathOf(write)), 0);
        QCOMPARE(requests(write), 1);
    }

    // A publish whose write cannot be kept as sent (the store held across ✓, or a 推荐语 longer than a
    // kept row takes, pasted), with Quiv ended inside the answer: after the next start the world holds
    // one copy of the link, however the form is used again.
    void aPublishEndedInsideItsAnswerIsMadeOnce_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"store held across ✓", "推荐语 past the kept length"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(fault), name))) << size << QString::fromUtf8(fault);
    }
    void aPublishEndedInsideItsAnswerIsMadeOnce()
    {
        QFETCH(QString, fault);
        const bool held = fault.startsWith("store");
        const QString link = QStringLiteral("https://blog.example.com/kept-before-it-goes");
        launch(true);
        QVReleaseArticleViewController *publish = publishTab(link);
        auto *recommend = find<UITextView>(publish, "_recommendTextView");
        recommend->setFocus();
        recommend->insertPlainText(held ? QStringLiteral("锁住时的推荐语") : QString(69600, QChar(u'荐')));
        settle();
        QVERIFY(recommend->toPlainText().size() <= QVInputBound::kText);
        const QString typed = recommend->toPlainText();
        chooseFirstMagazine(publish);
        DevService::holdAnswers(*m_world, "article.add", DevService::kHoldMaxMs);
        SaidMessages said;
        std::unique_ptr<HeldStore> other;
        if (held)
            other = std::make_unique<HeldStore>();
        tap(publish->doneButton());
        if (held) {
            QTRY_VERIFY(said.said.contains(OutboxStore::notKeptText()));
            QCOMPARE(requests("article.add"), 0);
            // The form keeps what was typed and chosen; ✓ is offered again.
            QCOMPARE(recommend->toPlainText(), typed);
            QVERIFY(publish->doneButton()->isEnabled());
        } else {
            // Kept, sent, made by the service, its answer held.
            QTRY_COMPARE(articlesWithLink(link), 1);
        }
        // Quiv ends inside the answer, and starts again.
        quitApp();
        other.reset();
        DevService::holdAnswers(*m_world, "article.add", 0);
        launch(false);
        publish = publishTab(link);
        chooseFirstMagazine(publish);
        if (publish->doneButton()->isEnabled())
            tap(publish->doneButton());
        QTRY_COMPARE(articlesWithLink(link), 1);
        QTRY_COMPARE(inFlight(pathOf("article.add")), 0);
        settle();
        QCOMPARE(articlesWithLink(link), 1);
    }

    // The keep waits off the main thread: while another program holds the store after ✓ the window
    // answers (its timers run, another tab opens) and nothing has gone to the service; once the store
    // is free the publish goes, once.
    void theWindowAnswersWhileAKeepWaits_data() { sizes(); }
    void theWindowAnswersWhileAKeepWaits()
    {
        const QString link = QStringLiteral("https://blog.example.com/while-the-store-waits");
        launch(true);
        OutboxKeeper::setWaitMsForTests(120000);
        QVReleaseArticleViewController *publish = publishTab(link);
        chooseFirstMagazine(publish);
        // Every request started from now on, by address.
        QStringList started;
        QObject watch;
        QObject::connect(HttpClient::shared(), &HttpClient::requestStarted, &watch,
                         [&started](HttpRequest *r) { started << r->url().path(); });
        HeldStore other;
        QVERIFY(other.held);
        const int listReads = requests("my.article");
        tap(publish->doneButton());
        // What the user's articles held is read first (this run has not read them); its answer is in.
        QTRY_VERIFY(requests("my.article") > listReads && inFlight(pathOf("my.article")) == 0);
        settle();
        bool ticked = false;
        QTimer::singleShot(0, qApp, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        selectTab(4);
        QVERIFY(qobject_cast<BXMineMainViewController *>(top(4))->view()->isVisible());
        // Nothing has left for the service while the store is held.
        QVERIFY2(!started.contains(pathOf("article.add")), qPrintable(started.join(' ')));
        QCOMPARE(requests("article.add"), 0);
        QCOMPARE(articlesWithLink(link), 0);
        other.letGo();
        QTRY_COMPARE(articlesWithLink(link), 1);
        QTRY_COMPARE(inFlight(pathOf("article.add")), 0);
        QCOMPARE(requests("article.add"), 1);
    }

    // Rows no start waits for (2,000 writes of reads, as a damaged or old store may hold) do not hold
    // the start: the tabs are up while they are still there, and they go afterwards in one
    // transaction off the main thread (held by another program meanwhile, the window answers).
    void manyPassedOverRowsDoNotHoldTheStart_data() { sizes(); }
    void manyPassedOverRowsDoNotHoldTheStart()
    {
        launch(true);
        quitApp();
        {
            BXSQLiteDB db;
            QVERIFY(db.open(BXCDataHelper::storePath()));
            QVERIFY(db.transaction([&db] {
                for (int n = 0; n < 2000; ++n)
                    if (!db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                                " VALUES ('Quiv', 1, 'sent', 'launch', ?, 0)"),
                                 {QByteArray("{\"params\":[[\"page\",") + QByteArray::number(n) + "]],\"href\":\"\",\"notes\":{}}"}))
                        return false;
                return true;
            }));
        }
        qint64 atTheTabs = -1;
        quint32 counterAtTheTabs = 0;
        std::unique_ptr<HeldStore> other;
        m_onStage = [&](const QString &stage) {
            if (stage != "root")
                return;
            atTheTabs = rowsKept();
            counterAtTheTabs = changeCounter();
            other = std::make_unique<HeldStore>();
        };
        launch(false);
        QCOMPARE(atTheTabs, 2000);
        QVERIFY(other && other->held);
        // The window answers while the rows wait for the store.
        BXMineMainViewController *me = signedInMeTab();
        QVERIFY(me && me->view()->isVisible());
        QVERIFY(!m_stages.contains("kept rows cleared"));
        other->letGo();
        QTRY_VERIFY(m_stages.contains("kept rows cleared"));
        QVERIFY(m_stages.indexOf("root") < m_stages.indexOf("kept rows cleared"));
        QCOMPARE(rowsKept(), 0);
        QCOMPARE(changeCounter() - counterAtTheTabs, quint32(1));
    }

    // sendToQuiv finds the user's articles from the service's launch document: a list address
    // written into the store (as earlier versions kept one) steers nothing, and the post goes.
    void theSheetReadsNoAddressFromTheStore_data() { sizes(); }
    void theSheetReadsNoAddressFromTheStore()
    {
        launch(true);
        const QString trap = QStringLiteral("/api.php/trap");
        {
            BXSQLiteDB db;
            QVERIFY(db.open(BXCDataHelper::storePath()));
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"ATOutboxList\" (\"rel\" TEXT PRIMARY KEY, \"method\" TEXT, \"href\" TEXT)")));
            QVERIFY(db.exec(QStringLiteral("INSERT OR REPLACE INTO \"ATOutboxList\" VALUES ('my.article', 'GET', ?)"),
                            {m_server->baseUrl() + trap}));
        }
        const QString link = QStringLiteral("https://blog.example.com/shared-past-a-trap");
        UIWindow window;
        QPointer<QVShareViewController> vc = new QVShareViewController({QVShareItem::url(link)});
        window.setRootViewController(vc);
        window.makeKeyAndVisible();
        QTRY_VERIFY(vc->mainScrollView() && vc->addPrepare());
        settle();
        auto *table = vc->view()->findChild<UITableView *>(QStringLiteral("_bottomTableView"));
        tap(table->cellForRowAtIndexPath(IndexPath{0, 0}));
        tap(vc->view()->findChild<QWidget *>(QStringLiteral("categoryItem_%1").arg(vc->addPrepare()->category_list.value(0)->base_id.toInt())));
        tap(vc->doneButton());
        QTRY_COMPARE(vc->postOutcome(), QVShareViewController::PostOutcome::Posted);
        QCOMPARE(m_server->requestCount(trap), 0);
        QVERIFY(m_server->requestCount(pathOf("my.article")) >= 1);
        QCOMPARE(articlesWithLink(link), 1);
    }
};

QTEST_MAIN(TestStoreFaults)
#include "tst_store_faults.moc"
