// The column feed and the column chooser against the loopback service: the
// parameters a signed-out and a signed-in user send, closing the strip, the
// chooser's groups and moves, and saving (defaults, my.category_edit, the reload).
#include "tests/home/HomeFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UICollectionView.h"

#include <QLabel>

// Each test slot gets a fresh fixture state from init() and is torn down in cleanup().
class TestHomeColumns : public QObject
{
    Q_OBJECT
    HomeFixture f;

    // Waits for 6 rows (the strip plus page 1's five articles) with no refresh still running. A
    // timeout only warns, so the caller's own checks report what went wrong.
    BXChannelViewController *openColumns()
    {
        f.openHome();
        BXChannelViewController *c = f.channel();
        const bool loaded = f.waitFor([c] { return c->MainTableview() && c->rows().size() == 6 && !c->MainTableview()->isRefreshing(); });
        if (!loaded)
            qWarning("the column feed did not load");
        return c;
    }
    // The chooser, opened from the add button once the column page has a page.
    OrderViewController *openChooser()
    {
        UserDefaults::standard().setBool(true, "LanMuORviewfrist");
        f.channel()->orderViewOut();
        // The chooser is presented over the home screen; the result is null when nothing of that
        // type was presented.
        auto *chooser = qobject_cast<OrderViewController *>(f.home->presentedViewController());
        if (!chooser)
            return nullptr;
        // A layout pass followed by event processing lets the chooser's collection view create its
        // cells before tests click them.
        chooser->layoutPass();
        QCoreApplication::processEvents();
        return chooser;
    }
    // Keeps list order, which the comparisons below depend on.
    static QList<qint64> ids(const QList<BXCategoryModelPtr> &l)
    {
        QList<qint64> out;
        for (const auto &c : l)
            out << c->base_id().longLongValue();
        return out;
    }
    // Every request made to the column feed, oldest first.
    QList<TestRequest> feedRequests() const { return f.server->requests("/api.php/home/category_article"); }

private Q_SLOTS:
    void init()
    {
        // Each test starts from the same launch record, a one-page recommend feed and the column
        // feed.
        f.setUpHome();
        f.serveRecommend(1);
        f.serveColumns();
        // The third envelope argument is the status that
        // onlyChosenColumnStaysAndSignedInSaveSendsIds varies; 1 is the value of its "saved" row.
        f.server->setJson("/api.php/my/category_edit", envelope(QJsonObject(), 1, 1, ""));
    }
    void cleanup()
    {
        // Undoes the 64-byte limit chooserSaysWhyItIsEmpty may set. It runs here as well, so a
        // check failing before that test resets it cannot leave the limit in place for the next
        // test.
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    void signedOutSendsStoredColumnsOnFirstPagesOnly()
    {
        BXChannelViewController *c = openColumns();
        // Signed out, the first feed request carries no query at all.
        QCOMPARE(feedRequests().size(), 1);
        QVERIFY(feedRequests().first().query.isEmpty());

        // The chooser saves 3 and 7: the feed starts again with them.
        UserDefaults::standard().setObject("3,7", "category");
        OrderViewController *chooser = openChooser();
        QVERIFY(chooser);
        QTRY_COMPARE(ids(chooser->selectObjectArr()), (QList<qint64>{3, 7}));
        // The remaining columns are offered in server order: 1, then 9.
        QCOMPARE(ids(chooser->unselectObjectArr()), (QList<qint64>{1, 9}));
        // Section 1 is the offered list, and its item 1 is column 9. Once moved, 9 is item 2 of
        // the chosen section, after 3 and 7, which is why the second touch uses {0, 2}.
        chooser->touchTile({1, 1}); // 9 joins the chosen ones
        chooser->touchTile({0, 2}); // and leaves again: still a change
        QVERIFY(chooser->changed());
        chooser->backAction();
        QCOMPARE(UserDefaults::standard().objectForKey("category").toString(), QString("3,7"));
        // changed() is true even though the chosen set is back to 3,7, so closing starts the feed
        // again with a second request.
        QTRY_COMPARE(feedRequests().size(), 2);
        QCOMPARE(feedRequests().last().queryValue("category"), QString("3,7"));
        QTRY_COMPARE(c->rows().size(), 6);
        QTRY_VERIFY(!c->MainTableview()->isRefreshing());
        c->MainTableview()->launchLoadingMore();
        QTRY_COMPARE(feedRequests().size(), 3);
        // The stored columns go only with the first page; the load-more request for page 2 omits
        // them.
        QVERIFY(!feedRequests().last().query.contains(qMakePair(QString("category"), QString("3,7"))));
        QCOMPARE(f.events().count("home_category_set"), 1);
        // Letting everything in flight finish first means a late category_edit request would still
        // be counted.
        f.waitIdle();
        QCOMPARE(f.server->requestCount("/api.php/my/category_edit"), 0);
    }

    void signedInSendsCloseGuessAndClosingTheStripRemovesItsRow()
    {
        f.signIn(42);
        BXChannelViewController *c = openColumns();
        // Signed in, the first request sends close_guess=0.
        QCOMPARE(feedRequests().last().queryValue("close_guess"), QString("0"));
        c->MainTableview()->launchLoadingMore();
        // Page 2 adds five rows to the six of page 1, giving 11.
        QTRY_COMPARE(c->rows().size(), 11);
        // Loading has to finish before the click, so the row count checked below is not still
        // growing.
        QTRY_VERIFY(!c->MainTableview()->isLoadingMore());
        BXHomeRunQuivTableViewCell *strip = f.row(c->MainTableview(), 0);
        QVERIFY(strip && strip->guessView());
        const BXModelPtr stripRecord = c->rows().first();
        QTest::mouseClick(strip->guessView()->closeBtn(), Qt::LeftButton);
        // Closing the strip removes only its record: 11 rows become 10.
        QTRY_COMPARE(c->rows().size(), 10);
        QVERIFY(!c->rows().contains(stripRecord));
        QCOMPARE(c->guessULike(), 1);
        c->MainTableview()->launchRefreshing();
        // Request 3, after the first load and the load-more, is the refresh, and it reports the
        // strip as closed.
        QTRY_COMPARE(feedRequests().size(), 3);
        QCOMPARE(feedRequests().last().queryValue("close_guess"), QString("1"));
    }

    void chooserGroupsWhenNothingIsStored_data()
    {
        QTest::addColumn<bool>("anyDefault");
        QTest::addColumn<QList<qint64>>("chosen");
        // With defaults the chooser picks 1 and 9; with none it picks all four in server order.
        QTest::newRow("defaults") << true << QList<qint64>{1, 9};
        QTest::newRow("no defaults: all") << false << QList<qint64>{1, 3, 7, 9};
    }
    void chooserGroupsWhenNothingIsStored()
    {
        QFETCH(bool, anyDefault);
        QFETCH(QList<qint64>, chosen);
        openColumns();
        QJsonArray all;
        for (int id : {1, 3, 7, 9})
            all.append(QJsonObject{{"id", id}, {"is_default", anyDefault && (id == 1 || id == 9)}});
        // Replaced after the feed has loaded but before the chooser asks, so the chooser sees
        // neither my_category nor an edit action.
        f.server->setJson("/api.php/my/category", envelope(QJsonObject{{"category", all}}));
        OrderViewController *chooser = openChooser();
        QTRY_COMPARE(ids(chooser->selectObjectArr()), chosen);
        // Every column not chosen is offered, and section 0 holds exactly the chosen ones.
        QCOMPARE(chooser->unselectObjectArr().size(), 4 - chosen.size());
        QCOMPARE(chooser->channelsList()->numberOfItemsInSection(0), int(chosen.size()));
    }

    void onlyChosenColumnStaysAndSignedInSaveSendsIds_data()
    {
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<bool>("reloads");
        // Status 1 saves and reloads the feed; status 0 is a refusal whose message is shown and
        // the feed stays as it was.
        QTest::newRow("saved") << 1 << true;
        QTest::newRow("refused") << 0 << false;
    }
    void onlyChosenColumnStaysAndSignedInSaveSendsIds()
    {
        QFETCH(int, apiStatus);
        QFETCH(bool, reloads);
        f.signIn(42);
        // A refused reply carries the message text that the user is shown.
        f.server->setJson("/api.php/my/category_edit", envelope(QJsonObject(), 1, apiStatus, apiStatus == 1 ? "" : "最多选择8个栏目"));
        openColumns();
        // Real time from here: the refusal's brief message stays up for its full two seconds.
        Scheduler::instance().setTimeScale(1);
        OrderViewController *chooser = openChooser();
        // serveColumns lists 9 as the user's column, so it is the only chosen one.
        QTRY_COMPARE(ids(chooser->selectObjectArr()), QList<qint64>{9});
        // The only chosen column is dimmed and stays.
        QTRY_VERIFY(chooser->channelsList()->cellForItemAtIndexPath({0, 0}));
        // The lone chosen tile is drawn at half opacity, and clicking it leaves the selection and
        // changed() untouched.
        QCOMPARE(UI::alpha(chooser->channelsList()->cellForItemAtIndexPath({0, 0})), 0.5);
        QTest::mouseClick(chooser->channelsList()->cellForItemAtIndexPath({0, 0}), Qt::LeftButton);
        QCOMPARE(ids(chooser->selectObjectArr()), QList<qint64>{9});
        QVERIFY(!chooser->changed());
        // The offered list is 1, 3, 7 (9 is already chosen), so item 1 is column 3 and it joins
        // after 9.
        QTest::mouseClick(chooser->channelsList()->cellForItemAtIndexPath({1, 1}), Qt::LeftButton);
        QCOMPARE(ids(chooser->selectObjectArr()), (QList<qint64>{9, 3}));
        // With a second column chosen, the first tile is no longer dimmed.
        QCOMPARE(UI::alpha(chooser->channelsList()->cellForItemAtIndexPath({0, 0})), 1.0);
        // Counted before closing, so a reload shows up as exactly one more request.
        const int before = int(feedRequests().size());
        QTest::mouseClick(f.find<UIButton>(chooser, "closeButton"), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount("/api.php/my/category_edit"), 1);
        QCOMPARE(f.server->requests("/api.php/my/category_edit").first().formValue("ids"), QString("9,3"));
        // The choice is stored locally even when the server refuses it.
        QCOMPARE(UserDefaults::standard().objectForKey("category").toString(), QString("9,3"));
        if (reloads) {
            QTRY_COMPARE(int(feedRequests().size()), before + 1);
        } else {
            QTRY_VERIFY(f.said("最多选择8个栏目"));
            // Waiting for everything in flight first ensures that a reload sent late would still
            // be counted before the comparison.
            f.waitIdle();
            QCOMPARE(int(feedRequests().size()), before);
        }
    }

    // Signed in, the chosen columns (listed twice by the server here) are not offered again;
    // taking every offered column saves each id once.
    void signedInChosenColumnsAreNotOfferedAgain()
    {
        f.signIn(42);
        // my_category lists 9 twice; the chooser still shows it once.
        f.server->setJson("/api.php/my/category",
                          envelope(QJsonObject{{"category", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 3}},
                                                                        QJsonObject{{"id", 7}}, QJsonObject{{"id", 9}}}},
                                               {"my_category", QJsonArray{QJsonObject{{"id", 9}}, QJsonObject{{"id", 3}},
                                                                          QJsonObject{{"id", 9}}}},
                                               {"actions", QJsonArray{f.act("my.category_edit", QString(), "POST")}}}));
        openColumns();
        OrderViewController *chooser = openChooser();
        QTRY_COMPARE(ids(chooser->selectObjectArr()), (QList<qint64>{9, 3}));
        QCOMPARE(ids(chooser->unselectObjectArr()), (QList<qint64>{1, 7}));
        QCOMPARE(chooser->channelsList()->numberOfItemsInSection(1), 2);
        // Each click moves the first offered tile to the end of the chosen ones, and the list
        // relays out. The loop therefore waits for the new first cell before every click, and the
        // saved order becomes 9,3,1,7.
        while (chooser->channelsList()->numberOfItemsInSection(1) > 0) {
            QTRY_VERIFY(chooser->channelsList()->cellForItemAtIndexPath({1, 0}));
            QTest::mouseClick(chooser->channelsList()->cellForItemAtIndexPath({1, 0}), Qt::LeftButton);
        }
        QTest::mouseClick(f.find<UIButton>(chooser, "closeButton"), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount("/api.php/my/category_edit"), 1);
        QCOMPARE(f.server->requests("/api.php/my/category_edit").first().formValue("ids"), QString("9,3,1,7"));
    }

    // The strip's close button draws a cross; the strip and the chooser's tiles are rounded.
    void stripAndTilesShowWhatTheyAre()
    {
        BXChannelViewController *c = openColumns();
        BXHomeRunQuivTableViewCell *strip = f.row(c->MainTableview(), 0);
        QVERIFY(strip && strip->guessView());
        QWidget *guess = strip->guessView();
        // A rounded mask leaves the corner pixel outside while covering the centre.
        QVERIFY(!guess->mask().isEmpty());
        QVERIFY(!guess->mask().contains(QPoint(0, 0)));
        QVERIFY(guess->mask().contains(guess->rect().center()));
        const QImage cross = strip->guessView()->closeBtn()->backgroundImage().toImage();
        QVERIFY(!cross.isNull());
        const QColor centre = cross.pixelColor(cross.width() / 2, cross.height() / 2);
        // The centre of the cross must be mostly opaque and dark enough to stand out.
        QVERIFY2(centre.alpha() > 128 && centre.lightness() < 200, qPrintable(centre.name(QColor::HexArgb)));
        QCOMPARE(cross.pixelColor(1, 1).alpha(), 0); // the corners stay clear: no box drawn

        OrderViewController *chooser = openChooser();
        QTRY_VERIFY(chooser->channelsList() && chooser->channelsList()->cellForItemAtIndexPath({0, 0}));
        QWidget *tile = chooser->channelsList()->cellForItemAtIndexPath({0, 0});
        QVERIFY(!tile->mask().isEmpty());
        QVERIFY(!tile->mask().contains(QPoint(0, 0)));
        QVERIFY(tile->mask().contains(tile->rect().center()));
    }

    void closingWithoutAMoveSavesNothingButShowsTheGuideOnce()
    {
        openColumns();
        OrderViewController *chooser = openChooser();
        QTRY_VERIFY(chooser->channelsList());
        // Closing with no move made.
        chooser->backAction();
        f.waitIdle();
        QCOMPARE(f.server->requestCount("/api.php/my/category_edit"), 0);
        // Nothing is saved: no edit request, no stored columns, and no reload beyond the first
        // feed request.
        QVERIFY(!UserDefaults::standard().contains("category"));
        QCOMPARE(feedRequests().size(), 1);
        QVERIFY(f.channel()->guideImageView());
        QCOMPARE(f.channel()->guideImageView()->objectName(), QString("home_yindao_2_2"));
        // The guide image is shown on the column page, and the flag under this key is set.
        QVERIFY(UserDefaults::standard().boolForKey("pindao_yindao_image"));
    }

    // Columns that could not be read: the chooser says why it is empty instead of staying blank.
    void chooserSaysWhyItIsEmpty_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // The body limit, a refusal, an HTTP 500 and a dropped connection each map to the text the
        // chooser must show.
        QTest::newRow("too large") << "large" << HttpClient::tooLargeText();
        QTest::newRow("refused") << "refused" << "栏目维护中";
        QTest::newRow("server failure") << "500" << "网络异常，加载失败";
        QTest::newRow("dropped") << "drop" << "网络异常，加载失败";
        // The column page behind it has no page, so the chooser has no action: it says what the
        // list behind says when that was a refusal as too large.
        QTest::newRow("column page too large") << "feed large" << HttpClient::tooLargeText();
        QTest::newRow("column page dropped") << "feed drop" << "网络异常，加载失败";
    }
    void chooserSaysWhyItIsEmpty()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // For the feed kinds the column feed fails first, so the column page ends up with no
        // model.
        if (kind.startsWith("feed")) {
            if (kind == "feed large")
                HttpClient::setMaxBodyBytes(64);
            else
                f.server->setReply("/api.php/home/category_article", TestReply::drop());
            f.openHome();
            BXChannelViewController *c = f.channel();
            QTRY_VERIFY(f.server->requestCount("/api.php/home/category_article") >= 1 && c->MainTableview() &&
                        !c->MainTableview()->isRefreshing());
            f.waitIdle();
            // No model confirms that the feed load failed before the chooser opens.
            QVERIFY(!c->bxCategoryArticleModel());
        } else {
            openColumns();
        }
        // For the other kinds the failure is set only after the feed has loaded, so only the
        // chooser's own request fails.
        if (kind == "large")
            HttpClient::setMaxBodyBytes(64);
        else if (kind == "refused")
            f.server->setJson("/api.php/my/category", envelope(QJsonObject(), 1, 0, text));
        else
            f.server->setReply("/api.php/my/category", kind == "drop" ? TestReply::drop() : TestReply::raw("oops", "text/plain", 500));
        OrderViewController *chooser = openChooser();
        QWidget *empty = nullptr;
        // The empty view has to be visible through its whole parent chain, not just exist.
        QTRY_VERIFY((empty = chooser->view()->findChild<QWidget *>("listNullView")) && UI::isVisibleInTree(empty));
        // Reset as soon as the chooser has failed, so nothing sent after this point is refused.
        HttpClient::setMaxBodyBytes(0);
        QStringList shown;
        for (QLabel *l : empty->findChildren<QLabel *>())
            if (UI::isVisibleInTree(l))
                shown << l->text();
        QVERIFY2(shown.contains(text), qPrintable(shown.join('|')));
        // With no columns read, the chooser creates no list.
        QVERIFY(!chooser->channelsList());
    }
};

QTEST_MAIN(TestHomeColumns)
#include "tst_home_columns.moc"
