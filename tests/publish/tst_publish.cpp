/*
 * Drives QVReleaseArticleViewController in two styles against the loopback service. Style 0 is the
 * publish tab, fed by the copied link and article.add_prepare. Style 1 is the edit screen pushed
 * on the fourth tab with article.edit_prepare. init registers a prepare handler that echoes the
 * requested url and a successful article.add answer, and cases override them before opening. After
 * openPublish or openEdit has a prepare record, rows, category items and the done button are found
 * by object name and tapped. The recorded requests are then compared field by field.
 */
#include "tests/publish/PublishFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Platform/UI/UIImage.h"
#include "Source/Views/BXLaunchView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

// The publish tab and the edit-article screen against the loopback service: prepare, the
// form, the choice and the confirm button, add and edit as the service received them.
class TestPublish : public QObject
{
    Q_OBJECT
    PublishFixture f;

    // Magazine i has id 3001+i and titles cycle through five names, so row 1 is 3002 and row 2 is
    // 3003.
    static QJsonArray magazines(int n)
    {
        const QStringList titles{"周末读书笔记", "科技前沿观察", "城市慢生活", "旅行手账", "美食地图"};
        QJsonArray out;
        for (int i = 0; i < n; ++i)
            out.append(QJsonObject{{"id", 3001 + i}, {"title", titles[i % titles.size()]}});
        return out;
    }
    // Category i has id 101+i. Items are named categoryItem_<id>, so item(s, 103) is the third
    // name.
    static QJsonArray categories(const QStringList &names)
    {
        QJsonArray out;
        for (int i = 0; i < names.size(); ++i)
            out.append(QJsonObject{{"id", 101 + i}, {"name", names[i]}});
        return out;
    }
    static QStringList someCategories() { return {"科技", "财经", "文化", "旅行", "美食", "健康养生", "教育"}; }

    TestReply prepareAnswer(const QString &url, int magazineCount, const QStringList &cats) const
    {
        // The image file_id 7001 is what the add request sends as img_id.
        const QJsonObject content{{"title", "如何在一年里读完五十本书？"},
                                  {"url", url},
                                  {"img_info", QJsonObject{{"src", "http://img/1.png"}, {"file_id", 7001}}}};
        return TestReply::json(envelope(QJsonObject{{"url_content", content},
                                                    {"magazine_list", magazines(magazineCount)},
                                                    {"category_list", categories(cats)},
                                                    {"actions", QJsonArray{f.action("article.add")}}}));
    }
    void servePrepare(int magazineCount = 3, const QStringList &cats = someCategories())
    {
        // The handler captures the counts and names by copy and echoes the url the form asked for.
        // Every prepare answer therefore names the link actually requested.
        f.server->setHandler("/api.php/article/add_prepare", [=, this](const TestRequest &req) {
            return prepareAnswer(req.queryValue("url"), magazineCount, cats);
        });
    }
    void serveAdd(int apiStatus = 1, const QString &info = QString(), bool withRecord = true)
    {
        // Record id 8801 is what the detail screen opens with. withRecord false still answers with
        // an empty object, not with no record.
        f.server->setJson("/api.php/article/add",
                          envelope(withRecord ? QJsonObject{{"id", 8801}, {"url", "https://example.com/a"}} : QJsonObject(),
                                   1, apiStatus, info));
    }
    void serveEditPrepare(qint64 categoryId, const QStringList &cats = someCategories())
    {
        // The article's magazine 3002 is row 1 of magazines(3), and categoryId decides whether its
        // category is among those offered.
        const QJsonObject article{{"id", 555},
                                  {"title", "春天去哪儿"},
                                  {"url", "https://travel.example.com/spring"},
                                  {"description", "周末说走就走"},
                                  {"img_info", QJsonObject{{"file_id", 7100}}},
                                  {"category_id", categoryId},
                                  {"magazine_id", 3002}};
        f.server->setJson("/api.php/article/edit_prepare",
                          envelope(QJsonObject{{"article", article},
                                               {"magazine_list", magazines(3)},
                                               {"category_list", categories(cats)},
                                               {"actions", QJsonArray{f.action("article.edit")}}}));
        // The edit answer is registered together with edit_prepare, so every edit case can
        // confirm.
        f.server->setJson("/api.php/article/edit", envelope(QJsonObject{{"id", 555}}));
    }

    // The publish tab, signed in with a copied link, after its prepare answer.
    QVReleaseArticleViewController *openPublish(const QString &link = "https://example.com/a")
    {
        PublishFixture::signIn();
        AppDelegate::shared()->setPasteboardStr(link);
        f.openTabs();
        f.selectPublishTab();
        // A huge prepare answer takes a while to read on a busy machine: the answer is waited for,
        // and the suite's bound only ends a wait for one that never comes.
        [&] { QTRY_VERIFY(f.publish->bxAddPrepare()); }();
        f.settle();
        return f.publish;
    }
    QVReleaseArticleViewController *openEdit(qint64 categoryId, const QStringList &cats = someCategories())
    {
        PublishFixture::signIn();
        serveEditPrepare(categoryId, cats);
        f.openTabs();
        auto *edit = new QVReleaseArticleViewController();
        // Style 1 with the edit_prepare action and id 555. Tab 3 is selected after the push, so
        // the edit screen is its top.
        edit->setControllerStyle(1);
        edit->setM_action(f.actionRecord("article.edit_prepare"));
        edit->setParams({{"id", "555"}});
        f.tab(3)->pushViewController(edit, false);
        f.tabs->setSelectedIndex(3);
        f.settle();
        [&] { QTRY_VERIFY(edit->bxAddPrepare()); }();
        f.settle();
        return edit;
    }
    QVReleaseArticleCell *row(QVReleaseArticleViewController *s, int i)
    {
        return f.find<QVReleaseArticleCell>(s, QStringLiteral("magazineRow_%1").arg(i));
    }
    QVReleaseArticleViewItem *item(QVReleaseArticleViewController *s, int categoryId)
    {
        return f.find<QVReleaseArticleViewItem>(s, QStringLiteral("categoryItem_%1").arg(categoryId));
    }
    QList<QVReleaseArticleViewItem *> items(QVReleaseArticleViewController *s)
    {
        QList<QVReleaseArticleViewItem *> out = s->view()->findChildren<QVReleaseArticleViewItem *>();
        // The tag of an item is its category id plus 8200, as editStyle checks, so sorting by tag
        // gives the order of the category list.
        std::sort(out.begin(), out.end(), [](auto *a, auto *b) { return UI::tag(a) < UI::tag(b); });
        return out;
    }
    void tapRow(QVReleaseArticleViewController *s, int i)
    {
        QVReleaseArticleCell *c = row(s, i);
        QVERIFY(c);
        PublishFixture::tap(c);
        f.settle();
    }
    static bool doneEnabled(QVReleaseArticleViewController *s) { return s->doneButton()->isEnabled(); }
    // Counts marks in the prepare record's models, not in the row buttons, so it also checks that
    // the model follows the taps.
    static int markedRows(QVReleaseArticleViewController *s)
    {
        int n = 0;
        for (const auto &m : s->bxAddPrepare()->magazine_list())
            n += m->isSelected() ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        servePrepare();
        serveAdd();
    }
    void cleanup() { f.tearDown(); }

    void publishesCopiedLinkToNewArticle()
    {
        auto *s = openPublish("https://example.com/a");
        QCOMPARE(f.server->requestCount("/api.php/article/add_prepare"), 1);
        QCOMPARE(f.server->requests("/api.php/article/add_prepare").first().method, QByteArray("GET"));
        QCOMPARE(f.find<QLineEdit>(s, "_titleField")->text(), QString("如何在一年里读完五十本书？"));
        // The copied link is shown as the URL field's placeholder, not as its text.
        QCOMPARE(f.find<QLineEdit>(s, "_URLField")->placeholderText(), QString("https://example.com/a"));
        QCOMPARE(s->m_viewNaviBar()->m_labelTitle()->text(), QString("发布文章"));
        QVERIFY(!doneEnabled(s));
        // None of the done button's or a row button's state images may be the placeholder image.
        for (const QPixmap &p : {s->doneButton()->image(UIButton::Normal), s->doneButton()->image(UIButton::Disabled),
                                 row(s, 1)->selectedBtn()->image(UIButton::Normal),
                                 row(s, 1)->selectedBtn()->image(UIButton::Selected)})
            QVERIFY(!UIImage::isPlaceholder(p));
        QCOMPARE(row(s, 1)->titleLabel()->text(), QString("科技前沿观察"));
        tapRow(s, 1);
        QVERIFY(row(s, 1)->selectedBtn()->isSelected());
        PublishFixture::tap(item(s, 103));
        QVERIFY(item(s, 103)->isSelected());
        QVERIFY(doneEnabled(s));

        PublishFixture::tap(s->doneButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add"), 1);
        const TestRequest add = f.server->requests("/api.php/article/add").first();
        QCOMPARE(add.method, QByteArray("POST"));
        // Row 1 gives magazine 3002 and item 103 gives category 103, and the form carries its
        // fields in exactly this order. The empty description still goes as a field.
        QCOMPARE(add.form, (TestPairs{{"url", "https://example.com/a"},
                                      {"title", "如何在一年里读完五十本书？"},
                                      {"description", ""},
                                      {"img_id", "7001"},
                                      {"magazine", "3002"},
                                      {"category", "103"}}));
        QTRY_VERIFY(f.said("添加文章成功"));
        // After the message: the new article, whose back button returns to the home tab.
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(f.top(2)));
        auto *detail = qobject_cast<BXWenZhangInfoViewController *>(f.top(2));
        QCOMPARE(detail->params().value("id").toString(), QString("8801"));
        // The detail screen's back goes to the home tab, and the setting keeps the link as its
        // pasteboard value.
        QVERIFY(detail->selectTabHomeBack());
        QCOMPARE(detail->magazineTitle(), QString("科技前沿观察"));
        QCOMPARE(detail->url(), QString("https://example.com/a"));
        QCOMPARE(BXCDataHelper::sharedInstance()->setting()->pastboard(), QString("https://example.com/a"));
        // The choice is gone: the button cannot add the link a second time.
        QVERIFY(!doneEnabled(s));
        s->onClickDone();
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/add"), 1);
    }

    // Tap sequences: "m<row>" a magazine row, "c<id>" a category item.
    void confirmButtonStates_data()
    {
        // Enabled exactly when one magazine is marked and one category is selected. Tapping the
        // marked row or the selected item again takes it away, and another row or item moves the
        // choice. For example, "back and forth": m0 on, m0 off, m1 on, c101 on, c101 off, c102 on
        // ends at 1 and 1.
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("marked");        // magazine rows marked
        QTest::addColumn<int>("selectedItems"); // category items selected
        QTest::newRow("nothing") << QStringList{} << false << 0 << 0;
        QTest::newRow("magazine only") << QStringList{"m0"} << false << 1 << 0;
        QTest::newRow("category only") << QStringList{"c101"} << false << 0 << 1;
        QTest::newRow("both") << QStringList{"m0", "c101"} << true << 1 << 1;
        QTest::newRow("category first") << QStringList{"c102", "m2"} << true << 1 << 1;
        QTest::newRow("magazine again") << QStringList{"m0", "c101", "m0"} << false << 0 << 1;
        QTest::newRow("category again") << QStringList{"m0", "c101", "c101"} << false << 1 << 0;
        QTest::newRow("other magazine") << QStringList{"m0", "c101", "m1"} << true << 1 << 1;
        QTest::newRow("other category") << QStringList{"m0", "c101", "c105"} << true << 1 << 1;
        QTest::newRow("back and forth") << QStringList{"m0", "m0", "m1", "c101", "c101", "c102"} << true << 1 << 1;
    }
    void confirmButtonStates()
    {
        QFETCH(QStringList, taps);
        QFETCH(bool, enabled);
        QFETCH(int, marked);
        QFETCH(int, selectedItems);
        auto *s = openPublish();
        for (const QString &t : taps) {
            if (t.startsWith('m'))
                tapRow(s, t.mid(1).toInt());
            else
                PublishFixture::tap(item(s, t.mid(1).toInt()));
        }
        QCOMPARE(doneEnabled(s), enabled);
        QCOMPARE(markedRows(s), marked);
        int sel = 0;
        for (auto *i : items(s))
            sel += i->isSelected() ? 1 : 0;
        QCOMPARE(sel, selectedItems);
        // Each chosen id is null exactly when nothing of its kind is chosen.
        QCOMPARE(s->chosenMagazineId().isNull(), marked == 0);
        QCOMPARE(s->chosenCategoryId().isNull(), selectedItems == 0);
    }

    // The button is off while the add is under way, so a double click adds once; a refusal
    // turns it on again with the choice kept.
    void doubleClickAddsOnce()
    {
        // A delayed refusal keeps the add in flight. The button must be off right after the first
        // tap, before any answer, so the second tap and onClickDone send nothing.
        f.server->setReply("/api.php/article/add",
                           TestReply::json(envelope(QJsonObject(), 1, 0, "该文章已在荟页中")).delayed(150));
        auto *s = openPublish();
        tapRow(s, 0);
        PublishFixture::tap(item(s, 101));
        PublishFixture::tap(s->doneButton());
        QVERIFY(!doneEnabled(s));
        PublishFixture::tap(s->doneButton());
        s->onClickDone();
        QTRY_VERIFY(f.said("该文章已在荟页中"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/add"), 1);
        // After the refusal the button is on again and the magazine mark is kept.
        QVERIFY(doneEnabled(s));
        QCOMPARE(markedRows(s), 1);
    }

    void addFailureKeepsForm_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offeredAgain");
        QTest::newRow("server failure") << "sys" << "系统繁忙" << true;
        // Sent, and the connection closed unanswered: the link may have been added, so it is not
        // offered again.
        QTest::newRow("transport failure") << "http" << "发布结果未知，请转到荟页查看" << false;
    }
    void addFailureKeepsForm()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, offeredAgain);
        if (kind == "sys")
            f.server->setJson("/api.php/article/add", envelope(QJsonObject(), 0, 0, text));
        else
            f.server->setReply("/api.php/article/add", TestReply::drop());
        auto *s = openPublish();
        // Row 2 is magazine 3003 and item 104 is the fourth category.
        tapRow(s, 2);
        PublishFixture::tap(item(s, 104));
        PublishFixture::tap(s->doneButton());
        // A failure is said briefly; an outcome nobody knows in the form's own room, lasting.
        if (offeredAgain) {
            QTRY_VERIFY(f.said(text) && !f.spinnerShown());
        } else {
            // The lost answer is shown as a lasting note in the form's own view, and later
            // confirms must send nothing.
            QTRY_VERIFY(BXOutcomeNote::said(s->view()) == text && !f.spinnerShown());
        }
        QCOMPARE(doneEnabled(s), offeredAgain);
        QCOMPARE(f.top(2), static_cast<UIViewController *>(s));
        if (!offeredAgain) {
            const int sent = f.server->requestCount("/api.php/article/add");
            PublishFixture::tap(s->doneButton());
            s->onClickDone();
            QVERIFY(settleSent());
            f.settle();
            QCOMPARE(f.server->requestCount("/api.php/article/add"), sent);
        }
    }

    // What the service receives is what was copied and typed.
    void hostileValuesArriveUnchanged()
    {
        // The link carries a query, encoded characters and a fragment, and the title and
        // recommendation carry reserved form characters and a newline. The prepare query, decoded,
        // must equal the link exactly.
        const QString link = "https://example.com/搜索?q=a&b=c+d%20e#片段=1";
        const QString title = "标题 & = + # % 100% 中文";
        const QString recommendation = "第一行 a&b=c\n第二行 +#% 完";
        auto *s = openPublish(link);
        QCOMPARE(f.server->requests("/api.php/article/add_prepare").first().query, (TestPairs{{"url", link}}));
        auto *titleField = f.find<QLineEdit>(s, "_titleField");
        titleField->selectAll();
        titleField->insert(title);
        auto *rec = f.find<QPlainTextEdit>(s, "_recommendTextView");
        rec->insertPlainText(recommendation);
        tapRow(s, 0);
        PublishFixture::tap(item(s, 101));
        PublishFixture::tap(s->doneButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add"), 1);
        const TestRequest add = f.server->requests("/api.php/article/add").first();
        QCOMPARE(add.formValue("url"), link);
        QCOMPARE(add.formValue("title"), title);
        QCOMPARE(add.formValue("description"), recommendation);
        // Exactly six fields: nothing is split at & or =.
        QCOMPARE(add.form.size(), 6);
    }

    // The category items wrap by the flow rule on every screen width.
    void flowLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("375") << 375;
        QTest::newRow("414") << 414;
    }
    void flowLayout()
    {
        QFETCH(int, width);
        f.tearDown();
        // Each width gets its matching height: 320x568, 375x667 or 414x736.
        f.setUp(QSize(width, width == 320 ? 568 : (width == 375 ? 667 : 736)));
        QStringList names = someCategories();
        names << "摄影与设计" << "娱乐八卦" << "汽车" << "家居生活" << "职场";
        servePrepare(3, names);
        serveAdd();
        auto *s = openPublish();
        const QList<QVReleaseArticleViewItem *> list = items(s);
        QCOMPARE(list.size(), names.size());
        auto *area = f.find<QWidget>(s, "_bottomCollection");
        const double areaWidth = UI::frame(area).width();
        // The category area is 15 on each side short of the screen width.
        QCOMPARE(areaWidth, width - 30.0);
        int rows = 1;
        double lowest = 0;
        for (int i = 0; i < list.size(); ++i) {
            const QRectF r = UI::frame(list[i]);
            QCOMPARE(r.size(), QVReleaseArticleViewItem::sizeForName(names[i]));
            QCOMPARE(list[i]->titleText(), names[i]);
            QVERIFY(r.right() + 10 <= areaWidth);
            lowest = std::max(lowest, r.bottom());
            if (i == 0) {
                // The rule traced: the first item sits at (10,10). A following item goes 10 right
                // of the previous one, or else starts a new row at x 10 and 10 below the previous
                // one. A new row is taken only when the previous right edge plus 20 plus the
                // item's width exceeds the area width.
                QCOMPARE(r.topLeft(), QPointF(10, 10));
                continue;
            }
            const QRectF prev = UI::frame(list[i - 1]);
            if (r.y() == prev.y()) {
                QCOMPARE(r.x(), prev.right() + 10);
            } else {
                // A new row only when this item would not fit after the previous one.
                ++rows;
                QCOMPARE(r.x(), 10.0);
                QCOMPARE(r.y(), prev.y() + prev.height() + 10);
                QVERIFY(areaWidth < prev.right() + 20 + r.width());
            }
        }
        QVERIFY(rows >= 2);
        // The area is 10 taller than its lowest item, and the scroll content ends at the bottom
        // view's bottom.
        QCOMPARE(UI::frame(area).height(), lowest + 10);
        // The category section ends the content.
        auto *scroll = f.find<UIScrollView>(s, "_mainScrollView");
        QCOMPARE(scroll->contentSize().height(), UI::frame(f.find<QWidget>(s, "_bottomView")).bottom());
    }

    // A prepare answer with a hundred thousand categories lays out the first few hundred, in
    // order, and the form still chooses and closes.
    void hugeCategoryListStaysBounded()
    {
        // A hundred thousand names, of which only the first 300 become items: ids 101 to 400, with
        // no item for 401.
        QStringList names;
        for (int i = 0; i < 100000; ++i)
            names << QStringLiteral("栏目%1").arg(i);
        // Made before the form asks, not while the form waits: the service and the form share
        // one thread here, and an answer that takes long to make would eat the form's time-out.
        f.server->setReply("/api.php/article/add_prepare", prepareAnswer("https://example.com/a", 3, names));
        serveAdd();
        auto *s = openPublish("https://example.com/a");
        const QList<QVReleaseArticleViewItem *> list = items(s);
        QCOMPARE(list.size(), 300);
        QCOMPARE(list.first()->titleText(), names.first());
        QCOMPARE(list.last()->titleText(), names.at(299));
        QVERIFY(!s->view()->findChild<QWidget *>(QStringLiteral("categoryItem_%1").arg(101 + 300)));
    }

    void flowFramesRule()
    {
        double h = 0;
        const QList<QRectF> r = QVReleaseArticleViewController::flowFrames(
            {QSizeF(60, 30), QSizeF(60, 30), QSizeF(60, 30), QSizeF(60, 30), QSizeF(60, 30)}, 290, &h);
        // Worked numbers: items start at x 10, 80, 150 and 220, and the fourth ends at 280, which
        // fits since 210+20+60 is 290. The fifth fails 280+20+60 > 290, so it opens row two at y
        // 10+30+10 = 50. The height is 50+30+10 = 90, and an empty list gives 10.
        QCOMPARE(r[3], QRectF(220, 10, 60, 30));
        QCOMPARE(r[4], QRectF(10, 50, 60, 30)); // 280 + 20 + 60 > 290
        QCOMPARE(h, 90.0);
        QVERIFY(QVReleaseArticleViewController::flowFrames({}, 290, &h).isEmpty());
        QCOMPARE(h, 10.0);
    }

    void emptyCategoryListAndNoMagazines()
    {
        servePrepare(0, {});
        auto *s = openPublish();
        // With no categories the area keeps the empty height of 10.
        QCOMPARE(UI::frame(f.find<QWidget>(s, "_bottomCollection")).height(), 10.0);
        // With no magazines, the middle view holds a BXLaunchView tagged 1000 with the empty-list
        // text, and the new-magazine button stays enabled.
        auto *overlay = qobject_cast<BXLaunchView *>(UI::viewWithTag(f.find<QWidget>(s, "_middleView"), 1000));
        QVERIFY(overlay);
        QVERIFY(UI::isVisibleInTree(overlay));
        bool found = false;
        for (UILabel *l : overlay->findChildren<UILabel *>())
            found = found || l->text() == "你还没有荟页，点击新建创建一个吧！";
        QVERIFY(found);
        QVERIFY(f.find<QWidget>(s, "_newQuivBtn")->isEnabled());
    }

    // "新建荟页": the create screen hands the new magazine back; it shows first and unchosen.
    void newMagazineHandedBack()
    {
        servePrepare(0);
        f.server->setJson("/api.php/magazine/add", envelope(QJsonObject{{"id", 3200}, {"title", "新荟页"}}));
        auto *s = openPublish();
        PublishFixture::tap(f.find<QWidget>(s, "_newQuivBtn"));
        f.settle();
        auto *create = qobject_cast<BXCreateHuiYeViewController *>(f.top(2));
        QVERIFY(create);
        // Opened from the form, the create screen has the flag that marks the form as the asker.
        QVERIFY(create->add_magazine_Sucess());
        create->Textfield_title_()->insert("新荟页");
        PublishFixture::tap(create->createButton());
        QTRY_COMPARE(f.top(2), static_cast<UIViewController *>(s));
        f.settle();
        QCOMPARE(f.server->requests("/api.php/magazine/add").first().form, (TestPairs{{"title", "新荟页"}}));
        // The form took the new magazine in, so addmagazineModel is empty again. The single row is
        // the new one, unmarked, and the empty overlay is gone.
        QVERIFY(!AppDelegate::shared()->addmagazineModel());
        QCOMPARE(s->bxAddPrepare()->magazine_list().size(), 1);
        QCOMPARE(row(s, 0)->titleLabel()->text(), QString("新荟页"));
        QVERIFY(!row(s, 0)->selectedBtn()->isSelected());
        QVERIFY(!UI::viewWithTag(f.find<QWidget>(s, "_middleView"), 1000));
        // Only one prepare: coming back from a pushed screen does not prepare again.
        QCOMPARE(f.server->requestCount("/api.php/article/add_prepare"), 1);
    }

    void insertedMagazineKeepsChoiceById()
    {
        auto *s = openPublish();
        // Row 1 is 3002. After the insert at the top it moves to row 2, and the mark follows the
        // id, not the row index.
        tapRow(s, 1);
        PublishFixture::tap(item(s, 101));
        auto m = BXMagazineModel::fromJson(QJsonObject{{"id", 3300}, {"title", "刚建的"}});
        s->insertHuiYeView(m);
        f.settle();
        QCOMPARE(s->chosenMagazineId().toInt(), 3002);
        QVERIFY(row(s, 2)->selectedBtn()->isSelected());
        // Tapping the new row 0 moves the single mark to 3300, which the add then sends.
        tapRow(s, 0);
        QCOMPARE(markedRows(s), 1);
        QCOMPARE(s->chosenMagazineId().toInt(), 3300);
        PublishFixture::tap(s->doneButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add"), 1);
        QCOMPARE(f.server->lastRequest().formValue("magazine"), QString("3300"));
    }

    // A new prepare answer of the same link builds the form anew and keeps the choice it still
    // offers, marked: the user's magazine and column are not dropped behind their back.
    void rebuiltFormKeepsTheChoice()
    {
        auto *s = openPublish();
        tapRow(s, 0);
        PublishFixture::tap(item(s, 101));
        QVERIFY(doneEnabled(s));
        const QJsonValue chosen = s->chosenMagazineId();
        // A second prepare of the same link rebuilds the form. The magazine id, the selected item
        // and the single mark must survive it.
        s->requestReleasehttpdata();
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add_prepare"), 2);
        f.settle();
        QCOMPARE(s->chosenMagazineId(), chosen);
        QVERIFY(doneEnabled(s));
        QVERIFY(item(s, 101)->isSelected());
        QCOMPARE(markedRows(s), 1);
    }

    void editStyle_data()
    {
        // 104 is among someCategories' ids 101 to 107, and 999 is not.
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<bool>("offered");
        QTest::newRow("category offered") << qint64(104) << true;
        QTest::newRow("category not offered") << qint64(999) << false;
    }
    void editStyle()
    {
        QFETCH(qint64, categoryId);
        QFETCH(bool, offered);
        auto *s = openEdit(categoryId);
        QCOMPARE(f.server->requests("/api.php/article/edit_prepare").first().form, (TestPairs{{"id", "555"}}));
        QCOMPARE(s->m_viewNaviBar()->m_labelTitle()->text(), QString("编辑文章"));
        QCOMPARE(f.find<QLineEdit>(s, "_titleField")->text(), QString("春天去哪儿"));
        QCOMPARE(f.find<QPlainTextEdit>(s, "_recommendTextView")->toPlainText(), QString("周末说走就走"));
        QVERIFY(!f.find<QWidget>(s, "_recommendPlaceHolder")->isVisible());
        QVERIFY(row(s, 1)->selectedBtn()->isSelected());
        QCOMPARE(markedRows(s), 1);
        // isBeforChannel is true when the article's category is not offered; then no item is
        // selected at all.
        QCOMPARE(s->isBeforChannel(), !offered);
        if (offered)
            QVERIFY(item(s, 104)->isSelected());
        for (auto *i : items(s))
            QCOMPARE(i->isSelected(), offered && UI::tag(i) == 104 + 8200);
        QVERIFY(doneEnabled(s));

        PublishFixture::tap(s->doneButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/edit"), 1);
        // Edit sends id, title, description and img_id, then category only when offered, then
        // magazine. The whole list is compared, order included.
        TestPairs expected{{"id", "555"}, {"title", "春天去哪儿"}, {"description", "周末说走就走"}, {"img_id", "7100"}};
        if (offered)
            expected.append(qMakePair(QString("category"), QString("104")));
        expected.append(qMakePair(QString("magazine"), QString("3002")));
        QCOMPARE(f.server->lastRequest().form, expected);
        QTRY_VERIFY(f.said("编辑文章成功"));
        // After the success message the edit screen pops back to tab 3's root.
        QTRY_COMPARE(f.top(3), f.tab(3)->viewControllers().first());
    }

    // Without the article's category offered, taking the magazine away disables the button;
    // picking a category afterwards needs a magazine again.
    void editWithoutOfferedCategoryNeedsMagazine()
    {
        auto *s = openEdit(999);
        // Row 1 is the article's magazine, so tapping it unmarks it and disables the button, and
        // row 0 enables it again.
        tapRow(s, 1);
        QVERIFY(!doneEnabled(s));
        tapRow(s, 0);
        QVERIFY(doneEnabled(s));
        PublishFixture::tap(item(s, 102));
        PublishFixture::tap(item(s, 102));
        // Item 102 is selected and then unselected, and the button stays on without a chosen
        // category.
        QVERIFY(doneEnabled(s)); // the article keeps its own category
    }

    void prepareFailure_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused link") << 0 << "status" << "无法解析该链接";
        QTest::newRow("server failure") << 0 << "sys" << "服务器维护中";
        QTest::newRow("transport failure") << 0 << "http" << "网络连接失败，请检查网络";
        QTest::newRow("edit refused") << 1 << "status" << "文章不存在";
    }
    void prepareFailure()
    {
        QFETCH(int, style);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const QString path = style == 0 ? "/api.php/article/add_prepare" : "/api.php/article/edit_prepare";
        QPointer<QVReleaseArticleViewController> s;
        // Style 0 fails before the tab opens, since selecting the tab prepares. Style 1 fails
        // after openTabs, but before the push that prepares.
        auto fail = [&] {
            if (kind == "status")
                f.server->setJson(path, envelope(QJsonObject(), 1, 0, text));
            else if (kind == "sys")
                f.server->setJson(path, envelope(QJsonObject(), 0, 0, text));
            else
                f.server->setReply(path, TestReply::drop());
        };
        if (style == 0) {
            fail();
            PublishFixture::signIn();
            AppDelegate::shared()->setPasteboardStr("https://nowhere.invalid/x");
            f.openTabs();
            f.selectPublishTab();
            s = f.publish;
        } else {
            PublishFixture::signIn();
            f.openTabs();
            fail();
            s = new QVReleaseArticleViewController();
            s->setControllerStyle(1);
            s->setM_action(f.actionRecord("article.edit_prepare"));
            s->setParams({{"id", "0"}});
            f.tabs->setSelectedIndex(3);
            f.tab(3)->pushViewController(s, false);
            f.settle();
        }
        QTRY_VERIFY(f.said(text));
        // The move to the first tab is not immediate: it happens after the message, then no
        // spinner and no record remain.
        QVERIFY(f.tabs->selectedIndex() != 0);
        QTRY_COMPARE(f.tabs->selectedIndex(), 0);
        QVERIFY(!f.spinnerShown());
        QVERIFY(s && !s->bxAddPrepare());
        // The failed edit screen stays on top of tab 3.
        if (style == 1)
            QCOMPARE(f.top(3), static_cast<UIViewController *>(s));
    }

    void noPrepareWithoutLinkOrAction_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("withAction");
        QTest::newRow("no copied link") << "" << true;
        QTest::newRow("no prepare action") << "https://example.com/a" << false;
    }
    void noPrepareWithoutLinkOrAction()
    {
        QFETCH(QString, link);
        QFETCH(bool, withAction);
        // An empty launch record drops every action, the prepare one included.
        if (!withAction)
            BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{}));
        PublishFixture::signIn();
        AppDelegate::shared()->setPasteboardStr(link);
        f.openTabs();
        // Loads the view, selects the tab, sets the appearance flag and asks for data directly.
        // Even then, neither a missing link nor a missing action lets a request out.
        f.publish->view();
        f.tabs->setSelectedIndex(2);
        AppDelegate::shared()->setViewwillAppearbool(true);
        f.publish->requestReleasehttpdata();
        // Past the pause after which an appearance prepares.
        QVERIFY(fireScheduled(10));
        QCOMPARE(f.server->requestCount(), 0);
        QVERIFY(!f.spinnerShown());
    }

    // The recommendation grows the form; a typed return ends editing; carriage returns
    // become spaces.
    void recommendationGrows()
    {
        auto *s = openPublish();
        auto *rec = f.find<QPlainTextEdit>(s, "_recommendTextView");
        auto *top = f.find<QWidget>(s, "_topView");
        auto *middle = f.find<QWidget>(s, "_middleView");
        auto *bottom = f.find<QWidget>(s, "_bottomView");
        const double builtTop = UI::frame(top).height();
        const double builtMiddleY = UI::frame(middle).y();
        QVERIFY(f.find<QWidget>(s, "_recommendPlaceHolder")->isVisible());
        rec->setFocus();
        // Six lines grow the text view past 60 and the top view with it. The middle view stays 10
        // below the top, the bottom 10 below the middle, and the scroll content ends at the bottom
        // view.
        rec->insertPlainText("一\n二\n三\n四\n五\n六");
        f.settle();
        QVERIFY(!f.find<QWidget>(s, "_recommendPlaceHolder")->isVisible());
        QVERIFY(UI::frame(rec).height() > 60);
        QVERIFY(UI::frame(top).height() > builtTop);
        QCOMPARE(UI::frame(middle).y(), UI::frame(top).bottom() + 10);
        QCOMPARE(UI::frame(bottom).y(), UI::frame(middle).bottom() + 10);
        QCOMPARE(f.find<UIScrollView>(s, "_mainScrollView")->contentSize().height(), UI::frame(bottom).bottom());
        rec->selectAll();
        // Back to one line, the built sizes and positions return exactly.
        rec->insertPlainText("一行");
        f.settle();
        QCOMPARE(UI::frame(top).height(), builtTop);
        QCOMPARE(UI::frame(middle).y(), builtMiddleY);

        rec->setFocus();
        // Return is not inserted and takes the focus away, and an inserted carriage return does
        // not stay in the text.
        QTest::keyClick(rec, Qt::Key_Return);
        QCOMPARE(rec->toPlainText(), QString("一行"));
        QVERIFY(!rec->hasFocus());
        rec->insertPlainText("a\rb");
        QCOMPARE(rec->toPlainText().contains('\r'), false);
    }

    // Signed out, the tab does nothing but report the page.
    void signedOutAppearanceSendsNothing()
    {
        // No signIn here: the tab is selected with a link and the appearance flag, and still no
        // request goes out.
        AppDelegate::shared()->setPasteboardStr("https://example.com/a");
        f.openTabs();
        AppDelegate::shared()->setViewwillAppearbool(true);
        f.tabs->setSelectedIndex(2);
        f.settle();
        // Past the pause after which an appearance prepares.
        QVERIFY(fireScheduled(10));
        QCOMPARE(f.server->requestCount(), 0);
        QFile log(AnalyticsClient::shared().logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The analytics log records the page under "publish" even when signed out.
        QVERIFY(log.readAll().contains("\"publish\""));
    }

    // A prepare answer without a record keeps the form on screen, but confirm has no action.
    void prepareWithoutRecordKeepsForm()
    {
        auto *s = openPublish();
        tapRow(s, 0);
        PublishFixture::tap(item(s, 101));
        // The new prepare answers with no record. The record becomes null, but the rows built from
        // the earlier answer stay on screen.
        f.server->setJson("/api.php/article/add_prepare", envelope(QJsonValue()));
        s->requestReleasehttpdata();
        QTRY_VERIFY(!s->bxAddPrepare());
        QTRY_VERIFY(!f.spinnerShown());
        f.settle();
        QCOMPARE(row(s, 0)->titleLabel()->text(), QString("周末读书笔记"));
        // Confirm without a record sends no add, even with the earlier choice.
        s->onClickDone();
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/add"), 0);
    }

    // The user copies another text while the tab shows, and the application reads the
    // clipboard as it does on becoming active.
    static void copy(const QString &text)
    {
        // Sets the system clipboard, then has the application read it the way it does when it
        // becomes active.
        QGuiApplication::clipboard()->setText(text);
        AppDelegate::shared()->SetpastBoardStr();
    }
    void choose(QVReleaseArticleViewController *s)
    {
        // Row 0 is 3001 and item 101 the first category.
        tapRow(s, 0);
        PublishFixture::tap(item(s, 101));
        QVERIFY(doneEnabled(s));
    }
    QString linkShown(QVReleaseArticleViewController *s) { return f.find<QLineEdit>(s, "_URLField")->placeholderText(); }

    // Confirm adds the link the form was prepared with and shows, even while a newer copied
    // link is being prepared; once its form is up, that one is added.
    void confirmAddsThePreparedLink()
    {
        auto *s = openPublish("https://example.com/a");
        choose(s);
        // The second prepare answers with a different title and two magazines, echoing whichever
        // url it was asked for.
        f.server->setHandler("/api.php/article/add_prepare", [this](const TestRequest &req) {
            return TestReply::json(envelope(QJsonObject{
                                       {"url_content", QJsonObject{{"title", "第二篇"}, {"url", req.queryValue("url")}}},
                                       {"magazine_list", magazines(2)},
                                       {"category_list", categories(someCategories())},
                                       {"actions", QJsonArray{f.action("article.add")}}}));
        });
        // The newer link's form comes once the confirm has gone out.
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/article/add_prepare"); });
        // Copying link b prepares again while the form still shows a. The spinner is up and the b
        // answer is held.
        copy("https://example.com/b");
        // Prepared again in front of the user.
        QTRY_COMPARE(f.server->heldCount(), 1);
        QCOMPARE(f.server->requestCount("/api.php/article/add_prepare"), 2);
        QCOMPARE(f.server->lastRequest().queryValue("url"), QString("https://example.com/b"));
        QVERIFY(f.spinnerShown());
        QCOMPARE(linkShown(s), QString("https://example.com/a"));
        // The confirm during that prepare still sends link a, the one the form shows.
        PublishFixture::tap(s->doneButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add"), 1);
        QCOMPARE(f.server->requests("/api.php/article/add").last().formValue("url"), QString("https://example.com/a"));
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());

        // Once released, the b form replaces the a form. The a add also opens its article, which
        // the case pops to reach the form.
        QTRY_COMPARE(linkShown(s), QString("https://example.com/b"));
        // The added article opens over the form; back to the form.
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(f.top(2)));
        f.tab(2)->popToRootViewController(false);
        f.settle();
        QCOMPARE(f.find<QLineEdit>(s, "_titleField")->text(), QString("第二篇"));
        choose(s);
        PublishFixture::tap(s->doneButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add"), 2);
        // The second add, after a new choice, sends b.
        QCOMPARE(f.server->requests("/api.php/article/add").last().formValue("url"), QString("https://example.com/b"));
    }

    // A link with Chinese characters is taken and goes out percent-encoded; a copied text
    // that is refused takes the older link's form away, so nothing old is added in its place.
    void copiedLinksWithChineseText_data()
    {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("link"); // empty: refused
        // Chinese characters in the path or query are kept and percent-encoded. A full-width comma
        // or a space followed by words makes the copied text refused, and the expected link is
        // then empty.
        QTest::newRow("chinese path") << QString("看看 https://example.com/文章/一") << "https://example.com/%E6%96%87%E7%AB%A0/%E4%B8%80";
        QTest::newRow("chinese query") << QString("https://s.example.com/q?k=荟页") << "https://s.example.com/q?k=%E8%8D%9F%E9%A1%B5";
        QTest::newRow("full-width comma after the link") << QString("https://example.com/x，好文") << "";
        QTest::newRow("words after a space") << QString("https://example.com/x 好文") << "";
    }
    void copiedLinksWithChineseText()
    {
        QFETCH(QString, copied);
        QFETCH(QString, link);
        auto *s = openPublish("https://example.com/old");
        choose(s);
        copy(copied);
        if (!link.isEmpty()) {
            QCOMPARE(AppDelegate::shared()->pasteboardStr(), link);
            QTRY_COMPARE(f.server->requestCount("/api.php/article/add_prepare"), 2);
            QCOMPARE(f.server->lastRequest().queryValue("url"), link);
            // The link's own percent signs appear as %25 in the raw query, so the service decodes
            // the value once back to the percent-encoded link.
            QVERIFY(f.server->lastRequest().rawQuery.contains("%25E6") || f.server->lastRequest().rawQuery.contains("%25E8"));
            QTRY_COMPARE(linkShown(s), link);
            choose(s);
            PublishFixture::tap(s->doneButton());
            QTRY_COMPARE(f.server->requestCount("/api.php/article/add"), 1);
            QCOMPARE(f.server->lastRequest().formValue("url"), link);
        } else {
            // A refused text empties the pasteboard string and shows the prompt. The old form's
            // choice and prepared link go, so confirm sends nothing.
            QCOMPARE(AppDelegate::shared()->pasteboardStr(), QString());
            QTRY_VERIFY(f.said("请复制或者编写一个文章连接"));
            QVERIFY(!doneEnabled(s));
            s->onClickDone();
            QVERIFY(settleSent());
            QCOMPARE(f.server->requestCount("/api.php/article/add"), 0);
            QCOMPARE(s->preparedLink(), QString());
            // The tab now asks for a link before it opens again.
            f.tabs->tabBarDidSelectItemAtIndex(f.tabs->tabBar(), 0);
            f.settle();
            QVERIFY(!f.tabs->tabBarShouldSelectItemAtIndex(f.tabs->tabBar(), 2));
        }
    }

    // Leaving the tab and coming back keeps what the user typed while the link is the same;
    // a new link starts a new form.
    void typedTextSurvivesLeavingTheTab_data()
    {
        QTest::addColumn<bool>("newLink");
        QTest::newRow("same link") << false;
        QTest::newRow("another link copied meanwhile") << true;
    }
    void typedTextSurvivesLeavingTheTab()
    {
        QFETCH(bool, newLink);
        auto *s = openPublish("https://example.com/a");
        auto *title = f.find<QLineEdit>(s, "_titleField");
        auto *rec = f.find<QPlainTextEdit>(s, "_recommendTextView");
        title->setFocus();
        title->selectAll();
        // keyClicks types real key events into the title and the recommendation.
        QTest::keyClicks(title, "My title");
        rec->setFocus();
        QTest::keyClicks(rec, "worth reading");
        f.tabs->tabBarDidSelectItemAtIndex(f.tabs->tabBar(), 0);
        f.settle();
        if (newLink)
            copy("https://example.com/other");
        f.selectPublishTab();
        // Coming back prepares again in both rows. The typed text stays only when the link is
        // unchanged, and a new link brings the prepared title, an empty recommendation and the
        // placeholder back.
        QTRY_COMPARE(f.server->requestCount("/api.php/article/add_prepare"), 2);
        QTRY_VERIFY(!f.spinnerShown());
        f.settle();
        title = f.find<QLineEdit>(s, "_titleField");
        rec = f.find<QPlainTextEdit>(s, "_recommendTextView");
        QCOMPARE(title->text(), newLink ? QString("如何在一年里读完五十本书？") : QString("My title"));
        QCOMPARE(rec->toPlainText(), newLink ? QString() : QString("worth reading"));
        QCOMPARE(f.find<QWidget>(s, "_recommendPlaceHolder")->isVisible(), newLink);
    }

    // An add answered with api_status 1 but no record is done: the choice goes, and a second
    // click adds nothing.
    void addWithoutRecordIsDone()
    {
        // A success answer with no record: the success message shows and the choice goes.
        f.server->setJson("/api.php/article/add", envelope(QJsonValue()));
        auto *s = openPublish();
        choose(s);
        PublishFixture::tap(s->doneButton());
        QTRY_VERIFY(f.said("添加文章成功"));
        QVERIFY(!doneEnabled(s));
        PublishFixture::tap(s->doneButton());
        s->onClickDone();
        QVERIFY(settleSent());
        // The message's time runs out too: no article opens without a record.
        QVERIFY(fireScheduled(10));
        QCOMPARE(f.server->requestCount("/api.php/article/add"), 1);
        QCOMPARE(markedRows(s), 0);
        QCOMPARE(f.top(2), static_cast<UIViewController *>(s));
    }
};

QTEST_MAIN(TestPublish)
#include "tst_publish.moc"
