// A write whose answer never came is settled by a read of its record, and only by that record: an
// answer without it, of another record or with its state of another type is a failed read (nothing
// of it is drawn, the state waits and is asked again), and the next write names the record on
// screen. Reads Quiv asks again by itself say no refusal, and two of one key never go out at once.
// The whole shell against the development world.
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QLabel>

namespace {
const QString kRefusal = QStringLiteral("服务暂时不可用，请稍后再试");
// Texts only the crafted answers carry: none of them may reach the screen.
const QString kOtherTitle = QStringLiteral("另一个荟页");
const QString kOtherArticle = QStringLiteral("另一篇文章");
const QString kOtherUser = QStringLiteral("另一个人");

using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

// Every brief message shown, by its text, as it goes (they go at once with the time scale at 0).
class HudWatch : public QObject
{
public:
    HudWatch() { qApp->installEventFilter(this); }
    ~HudWatch() override { qApp->removeEventFilter(this); }
    bool said(const QString &text) const { return m_texts.contains(text); }
    void clear() { m_texts.clear(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Show || e->type() == QEvent::DeferredDelete)
            if (auto *hud = qobject_cast<UIProgressHUD *>(o))
                m_texts << hud->detailsLabelText() + hud->labelText();
        return false;
    }

private:
    QStringList m_texts;
};

// Two reads of one address on their way at once, seen as each starts.
class TwinWatch : public QObject
{
public:
    explicit TwinWatch(const QString &path) : m_path(path)
    {
        connect(HttpClient::shared(), &HttpClient::requestStarted, this, [this](HttpRequest *started) {
            if (!started->url().path().endsWith(m_path))
                return;
            int same = 0;
            for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
                same += !r->isFinished() && r->url() == started->url();
            m_twins = std::max(m_twins, same);
        });
    }
    int most() const { return m_twins; }

private:
    QString m_path;
    int m_twins = 0;
};
}

class TestSettleRecord : public QObject, public ShellJourney
{
    Q_OBJECT

    // The control whose write goes unanswered, the screen that shows it, and what the screen draws.
    struct Subject {
        qint64 id = 0;
        UIViewController *screen = nullptr;
        bool special = false;
        QString write, opposite, read;
        std::function<QWidget *()> button;
        std::function<bool()> showsWritten;
        std::function<bool()> madeInWorld;
        // The record the screen draws (its id) and the texts it draws from it.
        std::function<qint64()> shownId;
        std::function<QStringList()> drawn;
        // The read's answer as the row crafts it.
        std::function<QJsonObject(const QString &)> crafted;
    };

    qint64 me() const { return DevWorld::kMe; }

    template<class T> static T *pushed(int tab, T *screen)
    {
        qobject_cast<UIViewController *>(top(tab))->navigationController()->pushViewController(screen, false);
        return shown<T>(tab);
    }

    int readsOf(const QString &rel, qint64 id) const
    {
        int n = 0;
        for (const TestRequest &r : m_server->requests(pathOf(rel)))
            n += r.queryValue(QStringLiteral("id")).toLongLong() == id;
        return n;
    }
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }

    // Whether any label on `screen` shows a text that only a crafted answer carries.
    static bool drawsCrafted(UIViewController *screen)
    {
        for (QLabel *l : screen->view()->findChildren<QLabel *>())
            for (const QString &t : {kOtherTitle, kOtherArticle, kOtherUser})
                if (l->text().contains(t))
                    return true;
        return false;
    }

    Subject heart()
    {
        Subject s;
        s.id = m_world->value("SELECT id FROM articles WHERE deleted = 0 AND source = 0 AND id NOT IN (SELECT article FROM likes"
                              " WHERE user = ?) ORDER BY id LIMIT 1", {me()}).toLongLong();
        const qint64 other = m_world->value("SELECT id FROM articles WHERE deleted = 0 AND id != ? ORDER BY id DESC LIMIT 1",
                                            {s.id}).toLongLong();
        const qint64 otherMagazine = m_world->value("SELECT magazine FROM articles WHERE id = ?", {other}).toLongLong();
        s.read = "article.detail";
        s.crafted = [id = s.id, other, otherMagazine](const QString &answer) {
            const QJsonObject magazine{{"id", otherMagazine}, {"title", kOtherTitle}, {"is_subscribed", 1}};
            const QJsonObject user{{"id", 1}, {"nickname", kOtherUser}};
            if (answer == "empty list")
                return QJsonObject{{"article", QJsonArray()}};
            if (answer == "other record")
                return QJsonObject{{"article", QJsonObject{{"id", other}, {"title", kOtherArticle}, {"is_like", 1},
                                                           {"url", "http://127.0.0.1/other"}, {"user", user}}},
                                   {"magazine", magazine}, {"user", user}};
            if (answer == "wrong type")
                return QJsonObject{{"article", QJsonObject{{"id", id}, {"title", kOtherArticle}, {"is_like", "x"}, {"user", user}}},
                                   {"magazine", magazine}, {"user", user}};
            return QJsonObject();
        };
        arm(s);
        auto *article = new BXWenZhangInfoViewController();
        article->setParams({{QStringLiteral("id"), QString::number(s.id)}});
        article = pushed(0, article);
        if (m_firstAnswer.isEmpty()) {
            [&] { QTRY_VERIFY(article->bxArticleDetailModel() && find<UIButton>(article, "Nav_like_btn_")->isEnabled()); }();
            [&] { QTRY_VERIFY(!find<UILabel>(article, "Header_WenZhang_label_")->text().isEmpty()); }();
        }
        const QImage liked = UIImage::named(QStringLiteral("icon_article_like_h")).toImage();
        s.screen = article;
        s.write = "article.like", s.opposite = "article.unlike";
        s.button = [article]() -> QWidget * { return find<UIButton>(article, "Nav_like_btn_"); };
        s.showsWritten = [article, liked] { return find<UIButton>(article, "Nav_like_btn_")->image().toImage() == liked; };
        s.madeInWorld = [this, id = s.id] {
            return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}) > 0;
        };
        s.shownId = [article]() -> qint64 {
            const auto detail = article->bxArticleDetailModel();
            return detail && detail->article() ? detail->article()->base_id().longLongValue() : 0;
        };
        s.drawn = [article] {
            QStringList out;
            for (const char *name : {"titleLab0_", "titleLab1_", "Header_WenZhang_label_"})
                out << find<UILabel>(article, name)->text();
            return out << (drawsCrafted(article) ? "crafted" : "");
        };
        return s;
    }

    Subject magazine()
    {
        Subject s;
        s.id = m_world->value("SELECT id FROM magazines WHERE owner != ? AND id NOT IN (SELECT target FROM"
                              " subscriptions WHERE user = ? AND kind = 'magazine') ORDER BY id LIMIT 1",
                              {me(), me()}).toLongLong();
        // One of the account's own: shown, its button would open the editor.
        const qint64 own = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id LIMIT 1", {me()}).toLongLong();
        s.read = "magazine.detail";
        s.crafted = [this, id = s.id, own](const QString &answer) {
            const QJsonObject user{{"id", me()}, {"nickname", kOtherUser}};
            if (answer == "empty list")
                return QJsonObject{{"magazine", QJsonArray()}};
            if (answer == "other record")
                return QJsonObject{{"magazine", QJsonObject{{"id", own}, {"title", kOtherTitle}, {"is_subscribed", 0}}},
                                   {"user", user}, {"article_group", QJsonArray()}};
            if (answer == "wrong type")
                return QJsonObject{{"magazine", QJsonObject{{"id", id}, {"title", kOtherTitle}, {"is_subscribed", "x"}}},
                                   {"user", user}, {"article_group", QJsonArray()}};
            return QJsonObject();
        };
        arm(s);
        auto *detail = new BXMagazineCoverViewController();
        detail->setParams({{QStringLiteral("id"), QString::number(s.id)}});
        detail->setMagazineListType(1);
        detail = pushed(0, detail);
        if (m_firstAnswer.isEmpty())
            [&] { QTRY_VERIFY(detail->bxMagazineCoverListModel() && find<UIButton>(detail, "actionBtn")
                                  && !listsLoading(detail)); }();
        s.screen = detail;
        s.write = "magazine.subscribe", s.opposite = "magazine.unsubscribe";
        s.button = [detail]() -> QWidget * { return find<UIButton>(detail, "actionBtn"); };
        s.showsWritten = [detail] { return find<UIButton>(detail, "actionBtn")->currentTitle() == QStringLiteral("已订阅"); };
        s.madeInWorld = [this, id = s.id] {
            return m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?",
                                  {me(), id}) > 0;
        };
        s.shownId = [detail]() -> qint64 {
            const auto model = detail->bxMagazineCoverListModel();
            return model && model->magazine() ? model->magazine()->base_id().longLongValue() : 0;
        };
        s.drawn = [detail] {
            const auto model = detail->bxMagazineCoverListModel();
            QStringList out{model && model->magazine() ? model->magazine()->title() : QString(),
                            QString::number(detail->magazineListType()),
                            QString::number(idsHeld(detail, Entity::Article).size())};
            return out << (drawsCrafted(detail) ? "crafted" : "");
        };
        return s;
    }

    Subject special()
    {
        Subject s;
        s.id = m_world->value("SELECT id FROM specials WHERE id NOT IN (SELECT target FROM subscriptions WHERE user = ?"
                              " AND kind = 'special') ORDER BY id LIMIT 1", {me()}).toLongLong();
        const qint64 other = m_world->value("SELECT id FROM specials WHERE id != ? ORDER BY id DESC LIMIT 1", {s.id}).toLongLong();
        s.read = "special.detail";
        s.crafted = [id = s.id, other](const QString &answer) {
            if (answer == "empty list")
                return QJsonObject{{"special", QJsonArray()}};
            if (answer == "other record")
                return QJsonObject{{"special", QJsonObject{{"id", other}, {"name", kOtherTitle}, {"is_subscribed", 1}}},
                                   {"list", QJsonArray()}};
            if (answer == "wrong type")
                return QJsonObject{{"special", QJsonObject{{"id", id}, {"name", kOtherTitle}, {"is_subscribed", "x"}}},
                                   {"list", QJsonArray()}};
            return QJsonObject();
        };
        arm(s);
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        auto *detail = new QVSpecialDetailsController();
        detail->setAction(BXApiHelper::actionWithRel("special.detail", lunch ? lunch->actions() : QList<BXActionPtr>()));
        detail->setBase_id(s.id);
        detail = pushed(0, detail);
        if (m_firstAnswer.isEmpty())
            [&] { QTRY_VERIFY(detail->detailsModel() && detail->headerView() && !listsLoading(detail)); }();
        s.screen = detail;
        s.special = true;
        s.write = "special.subscribe", s.opposite = "special.unsubscribe";
        s.button = [detail]() -> QWidget * { return detail->headerView() ? detail->headerView()->subscribeBtn() : nullptr; };
        s.showsWritten = [detail] { return detail->headerView() && detail->headerView()->subscribeBtn()->isSelected(); };
        s.madeInWorld = [this, id = s.id] {
            return m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'special' AND target = ?",
                                  {me(), id}) > 0;
        };
        s.shownId = [detail]() -> qint64 {
            const auto model = detail->detailsModel();
            return model && model->special() ? model->special()->base_id().longLongValue() : 0;
        };
        s.drawn = [detail] {
            const auto model = detail->detailsModel();
            return QStringList{model && model->special() ? model->special()->name() : QString(), QString::number(detail->list().size()),
                               drawsCrafted(detail) ? "crafted" : ""};
        };
        return s;
    }

    Subject user()
    {
        Subject s;
        s.id = m_world->value("SELECT id FROM users WHERE id != ? AND id NOT IN (SELECT followee FROM follows"
                              " WHERE follower = ?) ORDER BY id LIMIT 1", {me(), me()}).toLongLong();
        s.read = "user.home";
        s.crafted = [id = s.id](const QString &answer) {
            if (answer == "empty list")
                return QJsonObject{{"user", QJsonArray()}};
            if (answer == "other record")
                return QJsonObject{{"user", QJsonObject{{"id", DevWorld::kMe}, {"nickname", kOtherUser}, {"following_status", 0},
                                                        {"follower_status", 0}}},
                                   {"magazine_list", QJsonArray()}};
            if (answer == "wrong type")
                return QJsonObject{{"user", QJsonObject{{"id", id}, {"nickname", kOtherUser}, {"following_status", "x"},
                                                        {"follower_status", 0}}},
                                   {"magazine_list", QJsonArray()}};
            return QJsonObject();
        };
        arm(s);
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        auto *page = new BXFangKeMineViewController();
        page->setBxUser(BXUser::fromJson(QJsonObject{{"id", s.id}}));
        page->setM_action(BXApiHelper::actionWithRel("user.home", lunch ? lunch->actions() : QList<BXActionPtr>()));
        page = pushed(0, page);
        if (m_firstAnswer.isEmpty())
            [&] { QTRY_VERIFY(page->bxMyHomeModel() && page->followButton()->isVisible() && !page->loadingCover()); }();
        s.screen = page;
        s.write = "user.follow", s.opposite = "user.unfollow";
        s.button = [page]() -> QWidget * { return page->followButton(); };
        s.showsWritten = [page] { return page->followButton()->title() != QStringLiteral("关注"); };
        s.madeInWorld = [this, id = s.id] { return follows(me(), id); };
        s.shownId = [page]() -> qint64 {
            const auto model = page->bxMyHomeModel();
            return model && model->user() ? model->user()->base_id().longLongValue() : 0;
        };
        s.drawn = [page] {
            const auto model = page->bxMyHomeModel();
            return QStringList{model && model->user() ? model->user()->nickname() : QString(), drawsCrafted(page) ? "crafted" : ""};
        };
        return s;
    }

    Subject subject(const QString &control)
    {
        if (control == "heart")
            return heart();
        if (control == "user")
            return user();
        return control == "special" ? special() : magazine();
    }

    // A fresh world signed in, with the screen of `control` open on the home tab.
    Subject opened(const QString &control)
    {
        introSeenBefore();
        launch(true);
        homeScreen();
        return subject(control);
    }

    // With a first answer set, the record's reads are answered with that crafted answer from the
    // screen's first load on, and the screen is left to show what it makes of it.
    void arm(const Subject &s)
    {
        if (!m_firstAnswer.isEmpty())
            m_server->failFirst(pathOf(s.read), 100000, TestReply::json(envelope(s.crafted(m_firstAnswer))));
    }
    QString m_firstAnswer;

    // The load-failed view's button on `screen`, while it shows.
    static UIButton *reloadShown(UIViewController *screen)
    {
        for (auto *b : screen->view()->findChildren<UIButton *>(QStringLiteral("reloadButton")))
            if (UI::isVisibleInTree(b) && b->title() == QStringLiteral("重新载入"))
                return b;
        return nullptr;
    }

    // The control's write is made by the service, which closes its connection unanswered.
    void tapUnanswered(const Subject &s)
    {
        DevService::closeUnanswered(*m_world, s.write);
        tap(s.button());
        QTRY_VERIFY(s.madeInWorld() && requests(s.write) == 1);
        DevService::closeUnanswered(*m_world, s.write, false);
    }

    // The control waits for the service (a special topic's is told by the state itself).
    static bool waits(const Subject &s)
    {
        if (s.special)
            return BXUnknownWrites::isUnknown(BXChangeKind::Subscription, s.id, true);
        return s.button() && s.button()->property("stateUnknown").toBool();
    }

private slots:
    void init()
    {
        m_firstAnswer.clear();
        startTest();
    }
    void cleanup()
    {
        HttpClient::setDeadlineMs(0);
        endTest();
    }

    // A screen's first load answered with anything but the record it was opened for (none, an empty
    // list, another record, its state of another type): the load-failed view with 重新载入, nothing
    // of the answer drawn, and a tap on the control writes nothing, to that record or any other. Once
    // the service answers with the record, 重新载入 draws it and the control writes to it.
    void aFirstLoadLandsOnlyOnTheAskedRecord_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("answer");
        for (const char *control : {"heart", "magazine", "user"})
            for (const char *answer : {"{}", "empty list", "other record", "wrong type"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(control, answer))) << QSize(375, 667) << control << answer;
        // The special topic's first load already took no answer without a topic.
        QTest::newRow("special, other record") << QSize(375, 667) << "special" << "other record";
        for (const char *control : {"heart", "magazine", "special", "user"})
            QTest::newRow(qPrintable(QStringLiteral("%1, other record, 320x480").arg(control)))
                << QSize(320, 480) << control << "other record";
        QTest::newRow("heart, {}, 320x480") << QSize(320, 480) << "heart" << "{}";
    }
    void aFirstLoadLandsOnlyOnTheAskedRecord()
    {
        QFETCH(QString, control);
        QFETCH(QString, answer);
        introSeenBefore();
        launch(true);
        homeScreen();
        m_firstAnswer = answer;
        const Subject s = subject(control);
        QVERIFY(s.id && s.screen);
        QCOMPARE(top(0), s.screen);

        QTRY_VERIFY(reloadShown(s.screen));
        settle();
        QCOMPARE(s.shownId(), 0);
        QVERIFY2(!drawsCrafted(s.screen), "the screen drew the answer of another record");
        if (control == "heart")
            QCOMPARE(find<UILabel>(s.screen, "titleLab0_")->text(), QString());
        // Whatever control shows writes nothing.
        if (QWidget *button = s.button(); button && UI::isVisibleInTree(button))
            tap(button);

        // The service answers with the record: 重新载入 draws it.
        m_server->failFirst(pathOf(s.read), 0);
        tap(reloadShown(s.screen));
        QTRY_COMPARE(s.shownId(), s.id);
        QTRY_VERIFY(!reloadShown(s.screen));
        QVERIFY(!drawsCrafted(s.screen));
        QCOMPARE(requests(s.write), 0);
        QCOMPARE(requests(s.opposite), 0);
        // Its control writes to the record on screen.
        QTRY_VERIFY(s.button() && UI::isVisibleInTree(s.button()) && s.button()->isEnabled()
                        && !static_cast<BXCustomViewController *>(s.screen)->loadingCover());
        tap(s.button());
        QTRY_VERIFY(s.madeInWorld());
        QCOMPARE(requests(s.write), 1);
        QCOMPARE(requests(s.opposite), 0);
        QCOMPARE(m_server->requests(pathOf(s.write)).first().formValue("id").toLongLong(), s.id);
    }

    // The re-read after a write with no answer brings something other than the record asked for:
    // the control waits, nothing of the answer is drawn, Quiv asks again by itself and a tap asks
    // rather than writes; once the service answers with the record, the control shows what it
    // holds and the next tap writes to the record on screen.
    void aReReadSettlesOnlyWithTheAskedRecord_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("answer");
        for (const char *control : {"heart", "magazine", "special", "user"})
            for (const char *answer : {"{}", "empty list", "other record", "wrong type"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(control, answer))) << QSize(375, 667) << control << answer;
        QTest::newRow("heart, other record, 320x480") << QSize(320, 480) << "heart" << "other record";
        QTest::newRow("heart, wrong type, 320x480") << QSize(320, 480) << "heart" << "wrong type";
        QTest::newRow("magazine, {}, 320x480") << QSize(320, 480) << "magazine" << "{}";
        QTest::newRow("magazine, other record, 320x480") << QSize(320, 480) << "magazine" << "other record";
    }
    void aReReadSettlesOnlyWithTheAskedRecord()
    {
        QFETCH(QString, control);
        QFETCH(QString, answer);
        const Subject s = opened(control);
        QVERIFY(s.id && s.button());
        QVERIFY(!s.showsWritten() && !s.madeInWorld() && !waits(s));
        const QStringList drawn = s.drawn();
        QVERIFY(!drawn.contains("crafted"));
        const QString readPath = pathOf(s.read);

        // Every read of the record from now on brings the crafted answer; the write is made and its
        // connection closed unanswered.
        m_server->failFirst(readPath, 100000, TestReply::json(envelope(s.crafted(answer))));
        const int reads = readsOf(s.read, s.id);
        tapUnanswered(s);

        // Its re-read comes back with the crafted answer: a failed read.
        QTRY_VERIFY(readsOf(s.read, s.id) > reads && inFlight(readPath) == 0);
        settle();
        QVERIFY(waits(s));
        QCOMPARE(s.shownId(), s.id);
        QCOMPARE(s.drawn(), drawn);
        // Asked again by itself, and again nothing of the answer is drawn.
        const int again = readsOf(s.read, s.id);
        QTRY_VERIFY(readsOf(s.read, s.id) > again && inFlight(readPath) == 0);
        settle();
        QVERIFY(waits(s));
        QCOMPARE(s.drawn(), drawn);
        // A tap asks the service; it writes nothing, to this record or any other.
        QTRY_VERIFY(s.button() && s.button()->isEnabled());
        const int beforeTap = readsOf(s.read, s.id);
        tap(s.button());
        QTRY_VERIFY(readsOf(s.read, s.id) > beforeTap && inFlight(readPath) == 0);
        settle();
        QCOMPARE(requests(s.write), 1);
        QCOMPARE(requests(s.opposite), 0);
        QVERIFY(waits(s));
        QCOMPARE(s.drawn(), drawn);
        QCOMPARE(top(0), s.screen);

        // The service answers with the record: the control shows what it holds.
        m_server->failFirst(readPath, 0);
        QTRY_VERIFY(!waits(s) && s.showsWritten());
        QCOMPARE(s.shownId(), s.id);
        // The next tap takes the write back, on the record on screen.
        QTRY_VERIFY(s.button() && s.button()->isEnabled());
        tap(s.button());
        QTRY_VERIFY(!s.madeInWorld());
        QCOMPARE(requests(s.write), 1);
        QCOMPARE(requests(s.opposite), 1);
        QCOMPARE(m_server->requests(pathOf(s.opposite)).first().formValue("id").toLongLong(), s.id);
        QCOMPARE(m_server->requests(pathOf(s.write)).first().formValue("id").toLongLong(), s.id);
    }

    // While the write's outcome is unknown and the service refuses the record's read, Quiv asks
    // again by itself without a word; a load the user asks for still says the refusal.
    void aBackgroundRefusalIsQuiet_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("control");
        QTest::newRow("magazine") << QSize(375, 667) << "magazine";
        QTest::newRow("magazine, 320x480") << QSize(320, 480) << "magazine";
        QTest::newRow("heart") << QSize(375, 667) << "heart";
        QTest::newRow("special") << QSize(375, 667) << "special";
        QTest::newRow("user") << QSize(375, 667) << "user";
    }
    void aBackgroundRefusalIsQuiet()
    {
        QFETCH(QString, control);
        const Subject s = opened(control);
        QVERIFY(s.id && s.button());
        const QString readPath = pathOf(s.read);
        HudWatch huds;
        m_server->failFirst(readPath, 100000, TestReply::json(envelope(QJsonObject(), 1, 0, kRefusal)));
        tapUnanswered(s);
        // Refused, asked again by itself, refused again; a tap asks once more.
        const int reads = readsOf(s.read, s.id);
        QTRY_VERIFY(readsOf(s.read, s.id) >= reads + 2 && inFlight(readPath) == 0);
        QTRY_VERIFY(s.button() && s.button()->isEnabled());
        const int beforeTap = readsOf(s.read, s.id);
        tap(s.button());
        QTRY_VERIFY(readsOf(s.read, s.id) > beforeTap && inFlight(readPath) == 0);
        settle();
        QVERIFY(waits(s));
        QVERIFY2(!huds.said(kRefusal), "a read Quiv asked again by itself said its refusal");
        QCOMPARE(requests(s.write), 1);
        // A load the user asks for says the refusal: the magazine shown again after another screen,
        // the special topic's list pulled.
        if (control == "magazine") {
            pushed(0, new BXCustomViewController());
            back(0);
            QTRY_VERIFY(huds.said(kRefusal));
        } else if (control == "special") {
            auto *list = s.screen->view()->findChild<UIPullingTableView *>();
            QVERIFY(list);
            list->launchRefreshing();
            QTRY_VERIFY(huds.said(kRefusal));
        }
        // The service answers: settled.
        m_server->failFirst(readPath, 0);
        QTRY_VERIFY(!waits(s) && s.showsWritten());
    }

    // While the record's read is on its way (the service slow to answer), Quiv's own pauses and a
    // tap ask for it again: they join the read on its way, two of one address never go out at once,
    // and its answer settles the state.
    void aReReadOnItsWayIsJoined_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("control");
        QTest::newRow("magazine") << QSize(375, 667) << "magazine";
        QTest::newRow("special") << QSize(375, 667) << "special";
        QTest::newRow("special, 320x480") << QSize(320, 480) << "special";
    }
    void aReReadOnItsWayIsJoined()
    {
        QFETCH(QString, control);
        const Subject s = opened(control);
        QVERIFY(s.id && s.button());
        const QString readPath = pathOf(s.read);
        TwinWatch twins(readPath);
        const int reads = readsOf(s.read, s.id);
        m_server->failFirst(readPath, 100000, TestReply::json(envelope(QJsonObject(), 1, 0, kRefusal)));
        tapUnanswered(s);
        QTRY_VERIFY(readsOf(s.read, s.id) > reads && inFlight(readPath) == 0);
        m_server->failFirst(readPath, 0);
        // Shown again after another screen: its read is on its way, slow to come.
        DevService::holdAnswers(*m_world, s.read, 6000);
        pushed(0, new BXCustomViewController());
        back(0);
        QTRY_COMPARE(inFlight(readPath), 1);
        // A tap while it is on its way asks, and writes nothing.
        QTRY_VERIFY(s.button() && s.button()->isEnabled());
        QCOMPARE(inFlight(readPath), 1);
        tap(s.button());
        QCOMPARE(requests(s.write), 1);
        QCOMPARE(requests(s.opposite), 0);
        DevService::holdAnswers(*m_world, s.read, 0);
        QTRY_VERIFY(!waits(s) && s.showsWritten());
        QCOMPARE(twins.most(), 1);
        QCOMPARE(requests(s.write), 1);
    }
};

QTEST_MAIN(TestSettleRecord)
#include "tst_settle_record.moc"
