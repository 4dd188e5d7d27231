/*
 * Drives the navigation-bar search controller through its fixed, title-view and temporary modes.
 * The tests check the working flag, the black cover, the cancel button, the search-bar width and
 * the recent-keyword table it builds on the owner's view. Before each test, init pushes a fresh
 * owner, builds the controller on it and makes the owner its delegate, so every callback lands in
 * heard in the order it was made. The owner's respondsTo mask decides which callbacks the
 * controller makes; the last test clears the mask and expects to hear nothing at all.
 */
#include "tests/accounts/AccountsFixture.h"

#include "Source/Core/TakeMain/Controller/BXCustomNaviBarSearchController.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"

// The navigation-bar search controller, owned by a small screen of the test:
// working state, cover, recent keywords and what the delegate hears.
class Owner : public BXCustomViewController, public BXCustomNaviBarSearchControllerDelegate
{
public:
    // Each callback is recorded as one string: "search:" plus the keyword, "cancel" or "clear".
    // This lets tests compare both the order and the number of calls.
    QStringList heard;
    // Bit mask handed back by respondsTo. It starts with all three callbacks answered; a test sets
    // it to 0 to make the delegate silent.
    int answers = SearchKeyword | Cancel | ClearKeywordRecord;
    int respondsTo() const override { return answers; }
    void naviBarSearchCtrl(BXCustomNaviBarSearchController *, const QString &k) override { heard << "search:" + k; }
    void naviBarSearchCtrlCancel(BXCustomNaviBarSearchController *) override { heard << "cancel"; }
    void naviBarSearchCtrlClearKeywordRecord(BXCustomNaviBarSearchController *) override { heard << "clear"; }
};

class TestNaviBarSearch : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    Owner *owner = nullptr;
    BXCustomNaviBarSearchController *ctrl = nullptr;

    // A null widget counts as not shown, so checks can run before the controller has created the
    // widget.
    static bool shown(QWidget *w) { return w && UI::isVisibleInTree(w); }
    // Looked up by object name on each call, so it is null until the controller has built its
    // table and always reflects the current state.
    UITableView *table() const { return owner->view()->findChild<UITableView *>("m_tableView"); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        owner = f.push(new Owner());
        // The delegate is set right after construction, before any test step, so no callback can
        // be missed.
        ctrl = new BXCustomNaviBarSearchController(owner);
        ctrl->setDelegate(owner);
    }
    void cleanup() { f.tearDown(); }

    void workingShowsCoverAndRecentKeywords()
    {
        // Fixed mode starts idle: the fixation flag is set, the controller is not working and the
        // cancel button stays hidden until a search starts.
        ctrl->showFixationSearchCtrl();
        QVERIFY(!ctrl->m_bIsWorking());
        QVERIFY(ctrl->m_bIsFixation());
        QVERIFY(!shown(ctrl->m_btnCancel()));
        // No keywords: the cover but no table.
        ctrl->startSearch();
        QVERIFY(ctrl->m_bIsWorking());
        QVERIFY(shown(ctrl->m_btnCancel()));
        QVERIFY(shown(ctrl->m_viewBlackCover()));
        // The cover belongs to the owner's view rather than to the bar, so it lies over the
        // owner's content.
        QCOMPARE(ctrl->m_viewBlackCover()->parentWidget(), owner->view());
        QVERIFY(!table());
        // While working, the bar stops 2 points short of the x where the right button frame
        // begins, which leaves room for cancel. After endWorking it spans the full screen width
        // again.
        QCOMPARE(UI::frame(ctrl->m_searchBar()).width(), BXCustomNaviBarView::rightBtnFrame().x() - 2);
        // Keywords given while working only reload a table that exists (none here).
        ctrl->setRecentKeyword({"咖啡", "书店"});
        QVERIFY(!table());
        ctrl->endWorking();
        QVERIFY(!ctrl->m_bIsWorking());
        QVERIFY(!shown(ctrl->m_viewBlackCover()));
        QCOMPARE(UI::frame(ctrl->m_searchBar()).width(), UI::screenWidth());

        // The keywords were stored while no table existed, so starting work now builds the table
        // with both rows.
        ctrl->startWorking();
        QVERIFY(table());
        QCOMPARE(table()->numberOfRowsInSection(0), 2);
        // The table fills the owner's view bounds, laid over the same area as the cover.
        QCOMPARE(UI::frame(table()), UI::bounds(owner->view()));
        // Layout comes first so that cellForRowAtIndexPath has a real cell to return for row 1.
        table()->layoutIfNeeded();
        // Section 0, row 1 is the second keyword given, "书店".
        UITableViewCell *cell = table()->cellForRowAtIndexPath({0, 1});
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), QString("SearchTypeCell"));
        QCOMPARE(cell->textLabel()->text(), QString("书店"));
        // Picking a recent keyword only fills the bar: no search callback is made and work goes
        // on.
        ctrl->tableViewDidSelectRowAtIndexPath(table(), {0, 1});
        QCOMPARE(ctrl->m_searchBar()->text(), QString("书店"));
        QVERIFY(ctrl->m_bIsWorking());
        QVERIFY(owner->heard.isEmpty());

        auto *clear = table()->findChild<UIButton *>("btnClearSearchRecord");
        QVERIFY(clear);
        QCOMPARE(clear->title(), QString("清除搜索记录"));
        // The clear button only reports to the delegate. The two rows remain until the owner hands
        // over new keywords.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(owner->heard, QStringList{"clear"});
        QCOMPARE(table()->numberOfRowsInSection(0), 2); // the owner decides the keywords
    }

    void searchKeyTrimsAndReports()
    {
        // Temporary mode starts working at once, with no separate startSearch call.
        ctrl->showTempSearchCtrl();
        QVERIFY(ctrl->m_bIsWorking());
        // Text made only of blanks trims to empty: Return reports nothing, keeps working and
        // leaves the field empty.
        AccountsFixture::type(ctrl->m_searchBar(), QStringLiteral(" \t "));
        QTest::keyClick(ctrl->m_searchBar(), Qt::Key_Return);
        QVERIFY(owner->heard.isEmpty());
        QVERIFY(ctrl->m_bIsWorking());
        QCOMPARE(ctrl->m_searchBar()->text(), QString());

        // Only the outer blanks are trimmed: "  城市 漫步\t" is reported as "城市 漫步", keeping the inner
        // space. A reported search then ends work and empties the field.
        AccountsFixture::type(ctrl->m_searchBar(), QStringLiteral("  城市 漫步\t"));
        QTest::keyClick(ctrl->m_searchBar(), Qt::Key_Return);
        QCOMPARE(owner->heard, QStringList{"search:城市 漫步"});
        QVERIFY(!ctrl->m_bIsWorking());
        QCOMPARE(ctrl->m_searchBar()->text(), QString());
    }

    void cancelByButtonClearsByCoverKeeps()
    {
        // Title-view mode places the bar in the title view frame. startSearch widens it to full
        // width at y 20, height 44, and a cancel returns it to the title frame.
        ctrl->showFixationSearchCtrlOnTitleView();
        QVERIFY(ctrl->m_bIsCoverTitleView());
        QCOMPARE(UI::frame(ctrl->m_viewNaviBar()), BXCustomNaviBarView::titleViewFrame());
        ctrl->startSearch();
        QCOMPARE(UI::frame(ctrl->m_viewNaviBar()), QRectF(0, 20, UI::screenWidth(), 44));
        AccountsFixture::type(ctrl->m_searchBar(), QStringLiteral("留着"));
        // Cancelling through the cover keeps the typed text; cancelling through the button below
        // clears it and ends work.
        QTest::mouseClick(ctrl->m_viewBlackCover(), Qt::LeftButton);
        QCOMPARE(owner->heard, QStringList{"cancel"});
        QCOMPARE(ctrl->m_searchBar()->text(), QString("留着"));
        QCOMPARE(UI::frame(ctrl->m_viewNaviBar()), BXCustomNaviBarView::titleViewFrame());

        ctrl->startSearch();
        QTest::mouseClick(ctrl->m_btnCancel(), Qt::LeftButton);
        QCOMPARE(owner->heard, (QStringList{"cancel", "cancel"}));
        QCOMPARE(ctrl->m_searchBar()->text(), QString());
        QVERIFY(!ctrl->m_bIsWorking());
    }

    void silentDelegateIsNeverCalled()
    {
        // With the mask at 0, every action that would reach the delegate is tried in turn (clear,
        // Return, cancel), and heard must stay empty.
        owner->answers = 0;
        // The keyword is set before the temporary search starts, so the table and its clear button
        // exist to be clicked.
        ctrl->setRecentKeyword({"a"});
        ctrl->showTempSearchCtrl();
        QTest::mouseClick(table()->findChild<UIButton *>("btnClearSearchRecord"), Qt::LeftButton);
        AccountsFixture::type(ctrl->m_searchBar(), QStringLiteral("k"));
        QTest::keyClick(ctrl->m_searchBar(), Qt::Key_Return);
        ctrl->startSearch();
        // Calls the cancel button's handler directly instead of clicking the button.
        ctrl->btnCancel();
        QVERIFY(owner->heard.isEmpty());
        // Removing the controller hides its bar.
        ctrl->removeSearchCtrl();
        QVERIFY(!shown(ctrl->m_viewNaviBar()));
    }
};

QTEST_MAIN(TestNaviBarSearch)
#include "tst_navibar_search.moc"
