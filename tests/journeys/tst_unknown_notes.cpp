// Toggles whose answer never came (the service subscribes, follows or likes, or does not, then
// closes the connection unanswered), in the whole shell against the development world: where the
// user tapped, the control waits and says the write's sentence, beside it on a record's screen and
// in the row on a list, with no brief message over it and nothing said to have failed; it still
// says so after the screen has asked the service and been refused; a tap meanwhile writes nothing;
// once the service answers, the control shows what it holds and the sentence goes.
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/UI/BXUserMagazineRow.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"
#include "tests/journeys/WaitingNotes.h"

#include <QtTest>

namespace {
using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

TestReply refusal()
{
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务繁忙")));
}

BXActionPtr launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}
}

class TestUnknownNotes : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016; // another user's article
    static qint64 me() { return DevWorld::kMe; }
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }

    // A toggle and where the user taps it.
    struct Toggle {
        QString write;                   // what the tap sends
        QString undo;                    // what a second tap would send once known
        QString read;                    // the screen's read, which settles it
        std::function<QWidget *()> control;
        std::function<QWidget *()> row;  // the list's row holding it (null on a record's screen)
        std::function<bool()> shownOn;   // the screen shows it on (subscribed, followed, liked)
        std::function<bool()> inWorld;   // the service holds it on
    };

    template<class T> static T *pushed(int tab, T *screen)
    {
        qobject_cast<UIViewController *>(top(tab))->navigationController()->pushViewController(screen, false);
        return shown<T>(tab);
    }

    bool subscribed(const char *kind, qint64 id)
    {
        return m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = ? AND target = ?",
                              {me(), QString::fromLatin1(kind), id}) > 0;
    }

    BXFangKeMineViewController *userPage(qint64 id)
    {
        auto *page = new BXFangKeMineViewController();
        page->setBxUser(BXUser::fromJson(QJsonObject{{"id", id}}));
        page->setM_action(launchAction("user.home"));
        page = pushed(0, page);
        [&] { QTRY_VERIFY(page->bxMyHomeModel() && !page->loadingCover()); }();
        settle();
        return page;
    }

    void toggleOf(const QString &kind, Toggle &t)
    {
        homeScreen();
        if (kind == "magazine") {
            const qint64 id = m_world->value("SELECT id FROM magazines WHERE owner != ? AND id NOT IN (SELECT target FROM"
                                             " subscriptions WHERE user = ? AND kind = 'magazine') ORDER BY id LIMIT 1",
                                             {me(), me()}).toLongLong();
            QVERIFY(id);
            BXMagazineCoverViewController *detail = pushMagazine(0, id);
            t = {"magazine.subscribe", "magazine.unsubscribe", "magazine.detail",
                 [detail] { return find<QWidget>(detail, "actionBtn"); }, {},
                 [detail] {
                     auto m = detail->bxMagazineCoverListModel() ? detail->bxMagazineCoverListModel()->magazine() : nullptr;
                     return m && m->is_subscribed().longLongValue() == 1;
                 },
                 [this, id] { return subscribed("magazine", id); }};
        } else if (kind == "special") {
            const qint64 id = m_world->value("SELECT id FROM specials WHERE offline = 0 AND paused = 0 AND id NOT IN (SELECT target"
                                             " FROM subscriptions WHERE user = ? AND kind = 'special') ORDER BY id LIMIT 1",
                                             {me()}).toLongLong();
            QVERIFY(id);
            auto *detail = new QVSpecialDetailsController();
            detail->setAction(launchAction("special.detail"));
            detail->setBase_id(id);
            detail = pushed(0, detail);
            QTRY_VERIFY(detail->detailsModel() && detail->headerView() && !listsLoading(detail));
            auto button = [detail]() -> UIButton * { return detail->headerView() ? detail->headerView()->subscribeBtn() : nullptr; };
            t = {"special.subscribe", "special.unsubscribe", "special.detail", button, {},
                 [button] { return button() && button()->isSelected(); }, [this, id] { return subscribed("special", id); }};
        } else if (kind == "user") {
            const qint64 id = m_world->value("SELECT id FROM users WHERE id != ? AND private = 0 AND id NOT IN (SELECT followee"
                                             " FROM follows WHERE follower = ?) ORDER BY id LIMIT 1",
                                             {me(), me()}).toLongLong();
            QVERIFY(id);
            BXFangKeMineViewController *page = userPage(id);
            t = {"user.follow", "user.unfollow", "user.home", [page] { return page->followButton(); }, {},
                 [page] { return page->followButton() && page->followButton()->title() != QStringLiteral("关注"); },
                 [this, id] { return follows(me(), id); }};
        } else if (kind == "article") {
            const qint64 id = m_world->value("SELECT id FROM articles WHERE deleted = 0 AND id NOT IN (SELECT article FROM likes"
                                             " WHERE user = ?) ORDER BY id LIMIT 1",
                                             {me()}).toLongLong();
            QVERIFY(id);
            BXWenZhangInfoViewController *article = pushArticle(0, id);
            t = {"article.like", "article.unlike", "article.detail", [article] { return find<QWidget>(article, "Nav_like_btn_"); }, {},
                 [article] {
                     auto a = article->bxArticleDetailModel() ? article->bxArticleDetailModel()->article() : nullptr;
                     return a && a->is_like().boolValue();
                 },
                 [this, id] { return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}) > 0; }};
        } else if (kind == "magazine row") {
            // A user's page lists the user's magazines, each with its 订阅.
            const qint64 id = m_world->value("SELECT m.id FROM magazines m JOIN users u ON u.id = m.owner WHERE m.owner != ? AND"
                                             " u.private = 0 AND m.id NOT IN (SELECT target FROM subscriptions WHERE user = ? AND"
                                             " kind = 'magazine') ORDER BY m.id LIMIT 1",
                                             {me(), me()}).toLongLong();
            QVERIFY(id);
            const qint64 owner = m_world->value("SELECT owner FROM magazines WHERE id = ?", {id}).toLongLong();
            BXFangKeMineViewController *page = userPage(owner);
            auto *table = page->view()->findChild<UITableView *>();
            QVERIFY(table);
            QTRY_VERIFY(rowOf<BXUserMagazineRow>(table, id));
            auto row = [table, id] { return rowOf<BXUserMagazineRow>(table, id); };
            t = {"magazine.subscribe", "magazine.unsubscribe", "user.home",
                 [row]() -> QWidget * { return row() ? row()->dingyueBtn_() : nullptr; }, [row]() -> QWidget * { return row(); },
                 [table, id] {
                     for (const BXModelAryPtr &ary : PullingTable(table).p_dataAry())
                         for (const BXModelPtr &r : ary ? ary->rows : BXModelList())
                             if (r->fieldNumber("base_id").longLongValue() == id)
                                 return r->fieldNumber("is_subscribed").longLongValue() == 1;
                     return false;
                 },
                 [this, id] { return subscribed("magazine", id); }};
        }
    }

    // The sentence where the user tapped: in the row, or beside the control.
    static QString said(const Toggle &t)
    {
        return t.row ? WaitingNotes::ofRow(t.row()) : WaitingNotes::ofControl(t.control());
    }
    static bool waits(QWidget *control) { return control && control->property("stateUnknown").toBool(); }

    static QRect inWindow(QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
    // What of `w` shows: its rectangle in the window, cut by every view that holds it.
    static QRect shownOf(QWidget *w)
    {
        QRect r = inWindow(w);
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            r &= inWindow(p);
        return r;
    }
    // A sheet of choices says `sentence` in a band of its own: whole, in the sheet and the window,
    // over none of its buttons (each whole in the window) and none of its rows, each of which the
    // list brings into view whole in turn (`rowShown`: row `i` scrolled into view, null past the last).
    static void noteClearOfTheSheet(QWidget *sheet, const std::function<QWidget *(int)> &rowShown, const QList<QWidget *> &buttons,
                                    const QString &sentence)
    {
        QCOMPARE(BXOutcomeNote::said(sheet), sentence);
        QWidget *band = sheet->findChild<QWidget *>(QStringLiteral("outcomeNote"), Qt::FindDirectChildrenOnly);
        QVERIFY(band && band->isVisible());
        const QRect note = inWindow(band);
        const auto where = [&note](const char *what, QWidget *w) {
            const QRect at = inWindow(w), shown = shownOf(w);
            return QStringLiteral("%1 %2: %3,%4 %5x%6 (shown %7,%8 %9x%10), note %11,%12 %13x%14")
                .arg(QString::fromUtf8(what), w->objectName()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                .arg(note.x()).arg(note.y()).arg(note.width()).arg(note.height()).toUtf8();
        };
        QVERIFY2(sheet->window()->rect().contains(note) && shownOf(band) == note, where("band", band).constData());
        const QRect needs = band->fontMetrics().boundingRect(QRect(0, 0, note.width() - 30, 10000), Qt::TextWordWrap, sentence);
        QVERIFY(note.height() >= needs.height());
        for (QWidget *b : buttons) {
            QVERIFY2(b && b->isVisible() && shownOf(b) == inWindow(b), where("button", b).constData());
            QVERIFY2(!inWindow(b).intersects(note), where("button", b).constData());
        }
        int rows = 0;
        for (QWidget *row = rowShown(0); row; row = rowShown(++rows)) {
            QVERIFY2(shownOf(row) == inWindow(row), where("row", row).constData());
            QVERIFY2(!inWindow(row).intersects(note), where("row", row).constData());
        }
        QVERIFY(rows >= 2);
    }
    // The collect picker's row `i`, scrolled into view as a user scrolls to it; null past the last.
    static QWidget *pickerRowShown(BXCollectRoutine *collect, int i)
    {
        BXCollectPickerPanel *picker = collect->picker();
        QWidget *row = picker->findChild<QWidget *>(QStringLiteral("magazineRow%1").arg(i));
        if (!row || !row->isVisibleTo(picker))
            return nullptr;
        UIScrollView *list = picker->scrollView();
        const QRectF at = UI::frame(row);
        double y = list->contentOffset().y();
        if (at.bottom() > y + list->height())
            y = at.bottom() - list->height();
        if (at.top() < y)
            y = at.top();
        list->setContentOffset(QPointF(0, std::clamp(y, list->minimumOffset().y(), list->maximumOffset().y())));
        settle();
        return row;
    }
    static void pickerNoteClear(BXCollectRoutine *collect, const QString &sentence)
    {
        BXCollectPickerPanel *picker = collect->picker();
        noteClearOfTheSheet(picker, [collect](int i) { return pickerRowShown(collect, i); },
                            {picker->confirmButton(), picker->cancelButton()}, sentence);
        picker->scrollView()->setContentOffset(QPointF(0, 0));
    }
    // The 投稿 sheet's row `i`, scrolled into view; null past the last.
    static QWidget *specialRowShown(UITableView *table, int i)
    {
        if (i >= table->numberOfRowsInSection(0))
            return nullptr;
        table->scrollToRowAtIndexPath({0, i}, UITableView::ScrollPosition::Top, false);
        table->layoutIfNeeded();
        settle();
        return table->cellForRowAtIndexPath({0, i});
    }
    static void specialNoteClear(BXWenZhangInfoViewController *article, const QString &sentence)
    {
        QWidget *sheet = article->specialSheet();
        auto *table = sheet->findChild<UITableView *>(QStringLiteral("specialTable_"));
        noteClearOfTheSheet(sheet, [table](int i) { return specialRowShown(table, i); },
                            {sheet->findChild<QWidget *>("specialDoneBtn"), sheet->findChild<QWidget *>("specialCancelBtn")}, sentence);
        table->setContentOffset(QPointF(0, 0));
    }

private slots:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void aLostToggleSaysSoWhereTapped_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("made");
        const QList<QPair<QString, QSize>> sizes{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}};
        for (const char *kind : {"magazine", "special", "user", "article", "magazine row"})
            for (const auto &[name, size] : sizes)
                for (bool made : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(kind, made ? "made" : "not made", name)))
                        << size << QString::fromLatin1(kind) << made;
    }
    void aLostToggleSaysSoWhereTapped()
    {
        QFETCH(QString, kind);
        QFETCH(bool, made);
        // A returning user: the intro and the first-time guides, which would cover the window, were seen.
        introSeenBefore();
        for (const char *guide : {"home_yindao_image", "pindao_yindao_image", "wenzhang_yindao_image",
                                  "HuiYeInfo_yindao_image", "myHuiYe_yindao_image", "myWenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        launch(true);
        Toggle t;
        toggleOf(kind, t);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(t.control() && !waits(t.control()) && !t.shownOn() && !t.inWorld());
        const QString sentence = BXUnknownWrites::outcomeText(t.write);
        const QString reads = pathOf(t.read);
        m_server->failFirst(reads, 1000, refusal());
        if (made)
            DevService::closeUnanswered(*m_world, t.write);
        else
            m_server->failFirst(pathOf(t.write), 1, TestReply::closeUnanswered());
        const int asked = requests(t.read);

        // In the application's own time, so a brief message would stay its 2 s.
        Scheduler::instance().setTimeScale(1);
        tap(t.control());
        QTRY_VERIFY(requests(t.write) == 1 && inFlight(pathOf(t.write)) == 0);
        QTRY_COMPARE(said(t), sentence);
        settle();
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        Scheduler::instance().setTimeScale(0);
        QCOMPARE(t.inWorld(), made);
        if (!t.row) {
            // Beside the control, whole, in the window.
            QWidget *note = WaitingNotes::besideControl(t.control());
            const QRect at(note->mapTo(note->window(), QPoint(0, 0)), note->size());
            QVERIFY(note->window()->rect().contains(at));
            QVERIFY(at.width() >= QFontMetrics(note->font()).horizontalAdvance(sentence));
        }

        // The screen asks the service, is refused, and asks again: still said, nothing else.
        QTRY_VERIFY(requests(t.read) >= asked + 2 && inFlight(reads) == 0);
        settle();
        QCOMPARE(said(t), sentence);
        QVERIFY(waits(t.control()));
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        // A tap meanwhile writes nothing.
        QTRY_VERIFY(t.control()->isEnabled());
        tap(t.control());
        QTRY_COMPARE(inFlight(reads), 0);
        settle();
        QCOMPARE(said(t), sentence);

        // The service answers: the control shows what it holds, and the sentence goes.
        m_server->failFirst(reads, 0);
        QTRY_VERIFY(!waits(t.control()) && t.shownOn() == made);
        QTRY_VERIFY(said(t).isEmpty());
        QCOMPARE(requests(t.write), 1);
        QCOMPARE(requests(t.undo), 0);
        QCOMPARE(t.inWorld(), made);
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
    }

    // 推荐给粉丝 of one of the user's articles, its answer lost and every read that could settle it
    // refused: the article's rows in 我的文章 and on its magazine's page say the sentence whole, inside
    // the row and over none of its texts (its title, "收入《…》", "浏览 N"), at both sizes.
    void aLostRecommendationsPillCoversNoText_data() { sizes(); }
    void aLostRecommendationsPillCoversNoText()
    {
        introSeenBefore();
        for (const char *guide : {"wenzhang_yindao_image", "HuiYeInfo_yindao_image", "myHuiYe_yindao_image", "myWenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        launch(true);
        // Both lists read before the write, from the tab of 我的荟页, the article opened over them: the
        // first of 我的文章, on the page of the magazine that holds it.
        BXMyHuiYeViewController *mine = myMagazines();
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
        const qint64 id = mine->getwenzhangSectionTableview().first()->base_id().longLongValue();
        const qint64 magazine = m_world->value("SELECT magazine FROM articles WHERE id = ?", {id}).toLongLong();
        QVERIFY(id && magazine);
        BXMagazineCoverViewController *page = pushMagazine(3, magazine);
        QTRY_VERIFY(idsIn(page->tableView()).contains(id));
        BXWenZhangInfoViewController *article = pushArticle(3, id);
        for (const char *read : {"article.detail", "my.article", "magazine.detail", "home.home"})
            m_server->failFirst(pathOf(read), 1000, refusal());
        m_server->failFirst(pathOf("article.recommend"), 1, TestReply::closeUnanswered());
        tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
        tap(article->recommendView()->findChild<UIButton *>("recommendFansBtn"));
        QTRY_VERIFY(requests("article.recommend") == 1 && inFlight(pathOf("article.recommend")) == 0);
        const QString sentence = BXUnknownWrites::outcomeText(QStringLiteral("article.recommend"));

        // The row, fetched again after each look: the list hands its rows out anew as it asks again.
        auto coversNothing = [sentence](const std::function<BXBindableCell *()> &rowNow, const char *list) {
            QTRY_VERIFY2(rowNow() && WaitingNotes::ofRow(rowNow()) == sentence, list);
            settle();
            BXBindableCell *row = rowNow();
            QCOMPARE(WaitingNotes::ofRow(row), sentence);
            const QRect pill = WaitingNotes::pillOfRow(row);
            QVERIFY2(row->rect().contains(pill), qPrintable(QStringLiteral("%1: row %2x%3, pill %4,%5 %6x%7").arg(QString::fromUtf8(list))
                                                               .arg(row->width()).arg(row->height()).arg(pill.x()).arg(pill.y())
                                                               .arg(pill.width()).arg(pill.height())));
            QCOMPARE(WaitingNotes::linesOfRow(row).join(QString()), sentence);
            for (const auto &[text, at] : WaitingNotes::textsOf(row))
                QVERIFY2(!at.intersects(pill), qPrintable(QStringLiteral("%1: the pill %2,%3 %4x%5 covers \"%6\" %7,%8 %9x%10")
                                                             .arg(QString::fromUtf8(list)).arg(pill.x()).arg(pill.y())
                                                             .arg(pill.width()).arg(pill.height()).arg(text).arg(at.x())
                                                             .arg(at.y()).arg(at.width()).arg(at.height())));
        };
        back(3);
        coversNothing([page, id] { return rowOf<BXMagazineInfoArticleCell>(page->tableView(), id); }, "荟页");
        if (QTest::currentTestFailed())
            return;
        back(3);
        coversNothing([mine, id] { return rowOf<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id); }, "我的文章");
        QCOMPARE(requests("article.recommend"), 1);
    }

    // 收入荟页 from an article, its answer lost: 确定 stays off and the picker says the collect's
    // sentence in a band under its title, over none of its rows and buttons, every row still in
    // reach, with no brief message over it; the same when the picker opens again after 我的文章 was
    // refused; once 我的文章 says, the picker offers 确定 again, saying nothing.
    void aLostCollectSaysSoInThePicker_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("made");
        for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
            for (bool made : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(made ? "made" : "not made", name))) << size << made;
    }
    void aLostCollectSaysSoInThePicker()
    {
        QFETCH(bool, made);
        introSeenBefore();
        launch(true);
        // What 我的文章 held before the collect goes is known (read first when the run holds none).
        tap(find<UIButton>(myMagazines(), "mywenzhang_btn_"));
        QVERIFY(waitForAnswers(pathOf("my.article")));
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
        auto openPicker = [article]() -> UIButton * {
            tap(find<UIButton>(article, "Nav_shouru_btn_"));
            [&] { QTRY_VERIFY(article->collectRoutine() && article->collectRoutine()->isOpen()); }();
            settle();
            return article->collectRoutine()->picker()->confirmButton();
        };
        UIButton *confirm = openPicker();
        const qint64 into = article->collectRoutine()->bxMagazine_list()->magazine_list().at(0)->base_id().longLongValue();
        auto copies = [this, into] {
            return m_world->count("SELECT count(*) FROM articles WHERE magazine = ? AND source = ? AND deleted = 0", {into, kArticle});
        };
        QCOMPARE(copies(), 0);
        const QString write = QStringLiteral("article.add_to_magazine");
        const QString sentence = BXUnknownWrites::outcomeText(write);
        const QString reads = pathOf("my.article");
        m_server->failFirst(reads, 1000, refusal());
        if (made)
            DevService::closeUnanswered(*m_world, write);
        else
            m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());

        Scheduler::instance().setTimeScale(1);
        tap(confirm);
        QTRY_VERIFY(requests(write) == 1 && inFlight(pathOf(write)) == 0);
        QTRY_COMPARE(BXOutcomeNote::said(article->collectRoutine()->picker()), sentence);
        settle();
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        Scheduler::instance().setTimeScale(0);
        QVERIFY(!confirm->isEnabled());
        QCOMPARE(copies(), made ? 1 : 0);
        pickerNoteClear(article->collectRoutine(), sentence);

        // 我的文章 is asked and refused; the picker opened again says the same.
        const int asked = requests("my.article");
        BXMyHuiYeViewController *mine = myMagazines();
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(requests("my.article") > asked && inFlight(reads) == 0);
        selectTab(0);
        confirm = openPicker();
        QTRY_COMPARE(BXOutcomeNote::said(article->collectRoutine()->picker()), sentence);
        QVERIFY(!confirm->isEnabled());
        QVERIFY2(WaitingNotes::messages().isEmpty(), qPrintable(WaitingNotes::messages().join('|')));
        pickerNoteClear(article->collectRoutine(), sentence);

        // 我的文章 answered: the picker opened again offers 确定, saying nothing.
        m_server->failFirst(reads, 0);
        const int answered = requests("my.article");
        // Pulled to refresh.
        selectTab(3);
        mine->tableView_wenzhang()->launchRefreshing();
        QTRY_VERIFY(requests("my.article") > answered && inFlight(reads) == 0);
        selectTab(0);
        confirm = openPicker();
        QTRY_VERIFY(confirm->isEnabled() && BXOutcomeNote::said(article->collectRoutine()->picker()).isEmpty());
        // Without its note, the picker rests as it was made, on the bottom of the page.
        QCOMPARE(UI::frame(article->collectRoutine()->picker()).height(), BXCollectPickerPanel::kHeight);
        QCOMPARE(requests(write), 1);
        QCOMPARE(copies(), made ? 1 : 0);
    }

    // 投稿 from an article, its answer lost: 确定 stays off and the sheet says the contribution's
    // sentence in a band under its title (as the collect picker does), over none of its rows and
    // buttons, with no brief message for it; the sheet opened again shows the special topic it went
    // to with the same note; another special topic is offered and goes.
    void aLostContributionSaysSoInTheSheet_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
        QTest::newRow("320x480") << QSize(320, 480);
    }
    void aLostContributionSaysSoInTheSheet()
    {
        introSeenBefore();
        UserDefaults::standard().setBool(true, QStringLiteral("wenzhang_yindao_image"));
        launch(true);
        const qint64 own = m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                          " WHERE m.owner = ? AND a.deleted = 0 ORDER BY a.id LIMIT 1", {me()}).toLongLong();
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, own);
        // The sheet, once the special topics it asks for as it opens are in.
        auto openSheet = [article] {
            const auto before = article->specialList();
            tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
            tap(article->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
            [&] {
                QTRY_VERIFY(article->specialList() && article->specialList() != before
                                && article->specialList()->special_list().size() >= 2);
            }();
            settle();
        };
        openSheet();
        auto *done = article->specialSheet()->findChild<UIButton *>("specialDoneBtn");
        const QString write = QStringLiteral("special.commit");
        const QString sentence = BXUnknownWrites::outcomeText(write);
        m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());
        article->selectSpecial(0);
        const qint64 first = article->specialList()->special_list().at(0)->base_id().longLongValue();

        Scheduler::instance().setTimeScale(1);
        tap(done);
        QTRY_VERIFY(requests(write) == 1 && inFlight(pathOf(write)) == 0);
        QTRY_COMPARE(BXOutcomeNote::said(article->specialSheet()), sentence);
        settle();
        QVERIFY2(!WaitingNotes::messages().contains(sentence), qPrintable(WaitingNotes::messages().join('|')));
        Scheduler::instance().setTimeScale(0);
        QVERIFY(!done->isEnabled());
        tap(done);
        QCOMPARE(requests(write), 1);
        specialNoteClear(article, sentence);

        // Closed and opened again: the special topic it went to, the note, 确定 off.
        tap(article->specialSheet()->findChild<UIButton *>("specialCancelBtn"));
        QTRY_VERIFY(!article->specialSheet()->isVisible());
        openSheet();
        QTRY_VERIFY(article->specialList()->special_list().at(0)->isSelected().intValue() == 1);
        QTRY_COMPARE(BXOutcomeNote::said(article->specialSheet()), sentence);
        QVERIFY(!done->isEnabled());
        QCOMPARE(article->specialList()->special_list().at(0)->base_id().longLongValue(), first);
        specialNoteClear(article, sentence);

        // Another special topic: offered, and it goes.
        article->selectSpecial(1);
        settle();
        QVERIFY(done->isEnabled());
        QCOMPARE(BXOutcomeNote::said(article->specialSheet()), QString());
        tap(done);
        QTRY_VERIFY(requests(write) == 2 && inFlight(pathOf(write)) == 0);
    }
};

QTEST_MAIN(TestUnknownNotes)
#include "tst_unknown_notes.moc"
