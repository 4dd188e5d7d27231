/*
 * Builds each publishing view inside a 320 by 568 owner view, then checks its frames, the text it
 * shows and the callbacks it fires. init resets app paths, logging, screen size and the scheduler
 * before every test and makes a fresh owner. place adds a view to that owner, shows it and drains
 * the event queue so layout has run before any assertion. tagged finds descendants by their UI tag
 * and tap clicks a widget's centre, so tests can reach tiles the views create and number
 * themselves. cleanup drops the owner and sets the screen back to 375 by 667.
 */
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/EditMagazine/UI/BXRecommendArticlesView.h"
#include "Source/Core/EditMagazine/UI/BXSelectMagazineview.h"
#include "Source/Core/EditMagazine/UI/BXSelectView.h"
#include "Source/Core/EditMagazine/UI/BXTemplateView.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Shared/QVReleaseShareViewItem.h"
#include "tests/support/TestHome.h"

#include <QtTest>
#include <memory>

namespace {
// The share extension's own record: any type with title() and isSelected() fits the row.
struct ShareMagazine {
    QString title() const { return name; }
    bool isSelected() const { return chosen; }
    QString name;
    // Defaults to unselected, so a record built with only a name leaves the cell's mark off.
    bool chosen = false;
};

// Collects every descendant of root, at any depth since findChildren searches recursively by
// default, whose UI tag equals tag. The views here number their tiles by tag, so the result's size
// tells how many widgets carry that number, and an empty list means none does.
QList<QWidget *> tagged(QWidget *root, int tag)
{
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (UI::tag(w) == tag)
            out << w;
    return out;
}
// Clicks the left button at the centre of w's own rectangle; for a 65 by 32 tile QRect's right
// edge is 64 and bottom 31, so the click lands at (32, 15).
void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(0, 0), w->size()).center()); }
}

// The shared choice row and category items, and the magazine strips and pickers, each in a
// small owner: geometry, what they show and what they report.
class TestPublishViews : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // Parent of every placed view; rebuilt in init at the screen size so each test starts with an
    // empty owner.
    std::unique_ptr<UIView> owner;

    // Returns the same pointer so a test can construct and place in one expression; processEvents
    // delivers the show and any posted events before the caller reads frames or text.
    template<class V> V *place(V *v)
    {
        owner->addSubview(v);
        v->show();
        QCoreApplication::processEvents();
        return v;
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        DebugLog::setConsoleEnabled(false);
        // Expected frames below are for a 320-wide screen; magazinePicker switches to 375 to check
        // how tiles scale with width.
        UI::setScreenSize(QSize(320, 568));
        // With time scale zero and animations off, the next-page tests can read contentOffset
        // straight after a tap with no waiting.
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        owner = std::make_unique<UIView>(QRectF(0, 0, 320, 568));
        owner->show();
    }
    void cleanup()
    {
        owner.reset();
        // Puts the screen back to 375 by 667, the same size magazinePicker switches to, whatever
        // the test set.
        UI::setScreenSize(QSize(375, 667));
    }

    void cellLayoutAndReuse()
    {
        // The reuse identifier passed here is checked unchanged after the model is swapped twice.
        auto *cell = place(new QVReleaseArticleCell(UITableViewCell::Style::Default, "QVSpecialContributeCell"));
        cell->setFrame(QRectF(0, 0, 320, 50));
        auto a = BXMagazineModel::fromJson(QJsonObject{{"id", 1}, {"title", "周末读书笔记"}});
        a->setIsSelected(true);
        cell->setModel(a);
        cell->layoutSubviews();
        QCOMPARE(cell->titleLabel()->text(), QString("周末读书笔记"));
        // In a 320 by 50 cell the mark sits at x 15, the title runs from 45 with width 260 (320 −
        // 45 − 15), and a 0.5-high separator at y 49.5 lies on the cell's bottom edge under the
        // title only.
        QCOMPARE(UI::frame(cell->selectedBtn()), QRectF(15, 15, 15, 20));
        QCOMPARE(UI::frame(cell->titleLabel()), QRectF(45, 15, 260, 20));
        QCOMPARE(UI::frame(cell->lineView()), QRectF(45, 49.5, 260, 0.5));
        QVERIFY(cell->selectedBtn()->isSelected());
        // model() keeps the pointer it was given, so record<T>() returns the very object that was
        // set.
        QCOMPARE(cell->model().record<BXMagazineModel>(), a);
        QCOMPARE(cell->reuseIdentifier(), QString("QVSpecialContributeCell"));
        // Reused for another record: its title and, after layout, its mark.
        auto b = BXMagazineModel::fromJson(QJsonObject{{"id", 2}});
        // Record b has no title and is not selected, so the label must be cleared rather than keep
        // the previous text, and layout must turn the mark off.
        cell->setModel(b);
        cell->layoutSubviews();
        QCOMPARE(cell->titleLabel()->text(), QString());
        QVERIFY(!cell->selectedBtn()->isSelected());
        // The extension's own record type.
        auto share = std::make_shared<ShareMagazine>(ShareMagazine{"旅行手账", true});
        // setModel also takes a shared pointer to a type that only has title() and isSelected();
        // record<T>() then gives null for any other type and the object itself for the type that
        // was set.
        cell->setModel(share);
        cell->layoutSubviews();
        QCOMPARE(cell->titleLabel()->text(), QString("旅行手账"));
        QVERIFY(cell->selectedBtn()->isSelected());
        QVERIFY(!cell->model().record<BXMagazineModel>());
        QCOMPARE(cell->model().record<ShareMagazine>(), share);
    }

    void categoryItem_data()
    {
        // The only difference between the two item kinds checked here is the fill when unselected:
        // white for the application item, transparent for the share item.
        QTest::addColumn<bool>("share");
        QTest::addColumn<QColor>("unselected");
        QTest::newRow("application") << false << QColor(Qt::white);
        QTest::newRow("share extension") << true << QColor(Qt::transparent);
    }
    void categoryItem()
    {
        QFETCH(bool, share);
        QFETCH(QColor, unselected);
        const QString name = "健康养生";
        // sizeForName gives the item size for the name; the label is inset 12.5 left and right and
        // 7.5 top and bottom, so an item of w by h leaves a label of w − 25 by h − 15.
        const QSizeF size = QVReleaseCategoryItem::sizeForName(name);
        // Both kinds derive from QVReleaseCategoryItem; the cast gives the conditional operator
        // one common type.
        QVReleaseCategoryItem *item = share ? static_cast<QVReleaseCategoryItem *>(new QVReleaseShareViewItem(QRectF(QPointF(5, 5), size)))
                                            : new QVReleaseArticleViewItem(QRectF(QPointF(5, 5), size));
        place(item);
        item->setTitleText(name);
        QCOMPARE(item->titleLable()->text(), name);
        QCOMPARE(UI::frame(item->titleLable()), QRectF(12.5, 7.5, size.width() - 25, size.height() - 15));
        QCOMPARE(item->titleLable()->font().pointSizeF(), item->itemFont().pointSizeF());
        QVERIFY(item->titleLable()->visibleText() == name); // the whole name on one line
        // No fill colour exists until setSelected is first called.
        QVERIFY(!item->fillColor());
        int taps = 0;
        item->addAction([&] { ++taps; });
        tap(item);
        QCOMPARE(taps, 1);
        // The tap only runs the added action; selection changes only through setSelected.
        QVERIFY(!item->isSelected()); // a tap alone changes nothing
        // Selected means a light grey fill with white text; unselected goes back to the row's
        // colour with black text.
        item->setSelected(true);
        QCOMPARE(*item->fillColor(), QColor(Qt::lightGray));
        QCOMPARE(item->titleLable()->textColor(), QColor(Qt::white));
        item->setSelected(false);
        QCOMPARE(*item->fillColor(), unselected);
        QCOMPARE(item->titleLable()->textColor(), QColor(Qt::black));
    }

    // Names of any script show whole in their items, in both forms: the frame is rounded up
    // to whole points, never narrower than the text.
    void categoryNamesShowWhole_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"AI", "Android", "Web前端", "iOS", "Python", "UI/UX", "科技", "健康养生", "Java后端", "ML"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }
    void categoryNamesShowWhole()
    {
        QFETCH(QString, name);
        // Both kinds are sized by the same sizeForName, so one size must fit the name in each
        // form.
        for (bool share : {false, true}) {
            const QSizeF size = QVReleaseCategoryItem::sizeForName(name);
            QVReleaseCategoryItem *item = share ? static_cast<QVReleaseCategoryItem *>(new QVReleaseShareViewItem(QRectF(QPointF(5, 5), size)))
                                                : new QVReleaseArticleViewItem(QRectF(QPointF(5, 5), size));
            place(item);
            item->setTitleText(name);
            UILabel *label = item->titleLable();
            QCOMPARE(label->visibleText(), name);
            // The label must be at least as wide as the font's advance for the name and as tall as
            // one line, which with the 25 and 15 insets keeps the name from being cut.
            QVERIFY(label->width() >= QFontMetrics(label->font()).horizontalAdvance(name));
            QVERIFY(label->height() >= QFontMetrics(label->font()).height());
            // The item keeps the size it was built with; setting the title does not resize it.
            QCOMPARE(QSizeF(item->size()), size);
        }
    }

    void relatedArticles()
    {
        auto *v = place(new BXRecommendArticlesView(QRectF(0, 0, 320, 250)));
        // In a 320 by 250 view the content box is inset 20 left and 10 top, the table starts 40
        // down inside it, and the footer lies across the full width at y 208.
        QCOMPARE(UI::frame(v->contentview()), QRectF(20, 10, 290, 195));
        QCOMPARE(UI::frame(v->tableView()), QRectF(0, 40, 280, 155));
        QCOMPARE(UI::frame(v->footerview()), QRectF(0, 208, 320, 40));
        QList<BXArticleModelPtr> articles;
        for (int i = 0; i < 3; ++i)
            articles << BXArticleModel::fromJson(QJsonObject{{"id", 10 + i}, {"title", QString("文章%1").arg(i)}});
        QList<BXLabelPtr> labels;
        for (int i = 0; i < 5; ++i)
            labels << BXLabel::fromJson(QJsonObject{{"id", i}, {"name", QString("标签%1").arg(i)}});
        v->setMagazineName("城市慢生活");
        v->setDataArray(articles);
        v->setLabeldataArray(labels);
        BXArticleModelPtr tapped;
        v->setOnClickArticleListCallBack([&](const BXArticleModelPtr &a) { tapped = a; });
        v->setlaodvlaue();
        // A second call must leave one tile per tag, as the loop below checks, rather than
        // stacking a second set.
        v->setlaodvlaue(); // replaces the tiles
        QCoreApplication::processEvents();
        QCOMPARE(v->titleLabel()->text(), QString("《城市慢生活》中，您可能感兴趣："));
        QCOMPARE(v->tableView()->numberOfRowsInSection(0), 3);
        // Five labels give tags 898 to 902 at x 20 + 70·i, each 65 wide, so i = 4 sits at x 300;
        // tag 903 is absent, so no tile is made past the labels.
        for (int i = 0; i < 5; ++i) {
            const QList<QWidget *> t = tagged(v->footerview(), 898 + i);
            QCOMPARE(t.size(), 1);
            QCOMPARE(UI::frame(t.first()), QRectF(20 + 70 * i, 4, 65, 32));
        }
        QCOMPARE(tagged(v->footerview(), 903).size(), 0);
        // layoutIfNeeded creates the visible rows so cellForRowAtIndexPath returns a cell; {0, 1}
        // is section 0, row 1.
        v->tableView()->layoutIfNeeded();
        UITableViewCell *row1 = v->tableView()->cellForRowAtIndexPath({0, 1});
        QVERIFY(row1);
        QCOMPARE(row1->textLabel()->text(), QString("文章1"));
        // Tapping row 1 hands the callback articles[1], whose title is checked.
        tap(row1);
        QVERIFY(tapped);
        QCOMPARE(tapped->title(), QString("文章1"));
    }

    void pictureStrip()
    {
        auto *v = place(new BXSelectView(QRectF(0, 0, 320, 150)));
        // The scroll area sits at x 87, 34 down, 189 by 116 inside the 320 by 150 view.
        QCOMPARE(UI::frame(v->scrollView()), QRectF(87, 34, 189, 116));
        QList<BXPicturePtr> pics;
        for (int i = 0; i < 4; ++i)
            pics << BXPicture::fromJson(QJsonObject{{"file_id", 500 + i}, {"src", ""}});
        BXPicturePtr picked;
        int adds = 0;
        v->setOnClickPictureCallBack([&](const BXPicturePtr &p) { picked = p; });
        v->setOnClickAddNewPictureCallBack([&] { ++adds; });
        v->loadViewWithList(pics, "选择背景图");
        QCOMPARE(v->titleLab()->text(), QString("选择背景图"));
        // Tiles are tagged 3000 − i (3000, 2999, 2998, 2997), each 70 by 90 at x 30 + 100·i, so
        // the last one starts at 330.
        for (int i = 0; i < 4; ++i) {
            const QList<QWidget *> b = tagged(v->scrollView(), 3000 - i);
            QCOMPARE(b.size(), 1);
            QCOMPARE(UI::frame(b.first()).x(), 30.0 + 100 * i);
            QCOMPARE(UI::frame(b.first()).size(), QSizeF(70, 90));
        }
        // Content width 430 is the last tile's end, 330 + 70 = 400, plus 30.
        QCOMPARE(v->scrollView()->contentSize().width(), 430.0);
        // Tag 2998 is 3000 − 2, so the callback receives pics[2].
        tap(qobject_cast<QWidget *>(tagged(v->scrollView(), 2998).first()));
        QCOMPARE(picked, pics[2]);
        tap(v->findChild<QWidget *>("addButton"));
        QCOMPARE(adds, 1);
        // Next page while the offset is below 200.
        auto *next = v->findChild<QWidget *>("nextPageButton");
        // Each tap adds 100 while the offset is under 200: 0 to 100 to 200, and the third tap at
        // 200 leaves it there.
        tap(next);
        QCOMPARE(v->scrollView()->contentOffset().x(), 100.0);
        tap(next);
        tap(next);
        QCOMPARE(v->scrollView()->contentOffset().x(), 200.0);
        // Marking twice leaves one mark; an unknown picture only removes it.
        v->loadSelectedImg(pics[1]);
        v->loadSelectedImg(pics[3]);
        QCoreApplication::processEvents();
        QCOMPARE(tagged(v->scrollView(), 20000).size(), 1);
        QCOMPARE(tagged(v->scrollView(), 10000).size(), 1);
        QCOMPARE(UI::frame(tagged(v->scrollView(), 10000).first()).x(), 384.0);
        // file_id 9 matches no tile, so the old mark is removed and none is added.
        v->loadSelectedImg(BXPicture::fromJson(QJsonObject{{"file_id", 9}}));
        QCoreApplication::processEvents();
        QCOMPARE(tagged(v->scrollView(), 20000).size(), 0);
        // Two pictures never scroll.
        v->loadViewWithList(pics.mid(0, 2), "选择背景图");
        v->scrollView()->setContentOffset(QPointF(0, 0));
        tap(next);
        QCOMPARE(v->scrollView()->contentOffset().x(), 0.0);
    }

    void templatePicker()
    {
        auto *v = place(new BXTemplateView(QRectF(0, 0, 320, 160)));
        // The scroll area is 277 wide inside the 320 by 160 view.
        QCOMPARE(UI::frame(v->scrollView()).width(), 277.0);
        QList<BXTemplateModelPtr> list;
        for (int i = 0; i < 4; ++i)
            list << BXTemplateModel::fromJson(QJsonObject{{"id", 40 + i}, {"img_info", QJsonObject{{"src", ""}}}});
        BXTemplateModelPtr picked;
        v->setOnClickTemplateCallBack([&](const BXTemplateModelPtr &t) { picked = t; });
        v->loadTemplateViewWithList(list, "封面模板");
        // Template tiles sit at x 15 + 100·i with tags 4000 − i; the content width of 395 ends 80
        // past the last tile's 315.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(UI::frame(tagged(v->scrollView(), 4000 - i).first()).x(), 15.0 + 100 * i);
        QCOMPARE(v->scrollView()->contentSize().width(), 395.0);
        // Tag 3999 is the second tile, so the callback gets list[1].
        tap(tagged(v->scrollView(), 3999).first());
        QCOMPARE(picked, list[1]);
        auto *next = v->findChild<QWidget *>("nextPageButton");
        // Four taps stop at an offset of 200, as in the picture strip.
        for (int i = 0; i < 4; ++i)
            tap(next);
        QCOMPARE(v->scrollView()->contentOffset().x(), 200.0);
        // The last mark wins: list[2]'s tile at 215 plus 54 puts its 10000 view at 269.
        v->loadSelectedTemplate(list[0]);
        v->loadSelectedTemplate(list[2]);
        QCoreApplication::processEvents();
        QCOMPARE(tagged(v->scrollView(), 20000).size(), 1);
        QCOMPARE(UI::frame(tagged(v->scrollView(), 10000).first()).x(), 269.0);
    }

    void magazinePicker()
    {
        // A 375-wide screen scales tile steps and widths by k = 375 / 320 = 1.171875.
        UI::setScreenSize(QSize(375, 667));
        const double k = 375.0 / 320;
        auto *v = place(new BXSelectMagazineview(QRectF(0, 0, 375, 120)));
        QList<BXMagazineModelPtr> mine;
        for (int i = 0; i < 3; ++i)
            mine << BXMagazineModel::fromJson(QJsonObject{{"id", 3001 + i}, {"title", QString("荟页%1").arg(i)}});
        // A fourth magazine with no id, used below to show that an id-less record matches no tile.
        mine << BXMagazineModel::fromJson(QJsonObject{{"title", "没有编号"}});
        BXMagazineModelPtr picked;
        int adds = 0;
        v->setOnClickMagazineCallBack([&](const BXMagazineModelPtr &m) { picked = m; });
        v->setOnClickAddNewMagazineCallBack([&] { ++adds; });
        v->loadViewWithList(mine, "选择荟页");
        // Loading the same list twice must not append: array() stays at 4 and the caller's list is
        // left unchanged.
        v->loadViewWithList(mine, "选择荟页");
        QCOMPARE(mine.size(), 4); // the caller's list is left as it was
        QCOMPARE(v->array().size(), 4);
        // Five tiles, tags 3000 down to 2996: the four magazines, then the add tile. Step 69·k =
        // 80.859375 and width 52·k = 60.9375, so tag 2996 starts at 10 + 4 × 80.859375 = 333.4375.
        for (int i = 0; i <= 4; ++i) {
            const QList<QWidget *> b = tagged(v->scrollView(), 3000 - i);
            QCOMPARE(b.size(), 1);
            QCOMPARE(UI::frame(b.first()).x(), 10 + i * k * 69);
            QCOMPARE(UI::frame(b.first()).width(), k * 52);
        }
        // Content width is the add tile's end plus 30: 333.4375 + 60.9375 + 30 = 424.375.
        QCOMPARE(v->scrollView()->contentSize().width(), 10 + 4 * k * 69 + k * 52 + 30);
        tap(tagged(v->scrollView(), 2999).first());
        QCOMPARE(picked, mine[1]);
        // The add tile fires only the add callback and leaves the picked magazine as it was.
        tap(tagged(v->scrollView(), 2996).first()); // the add tile
        QCOMPARE(adds, 1);
        QCOMPARE(picked, mine[1]);
        // Marking mine[2] then mine[0] leaves one mark, on mine[0]'s tile; unlike in the two
        // strips, the 20000 view here shares its tile's x of 10.
        v->loadSelectedImg(mine[2]);
        v->loadSelectedImg(mine[0]);
        QCoreApplication::processEvents();
        QCOMPARE(tagged(v->scrollView(), 20000).size(), 1);
        QCOMPARE(UI::frame(tagged(v->scrollView(), 20000).first()).x(), 10.0);
        // A record without an id marks nothing, also not the record without an id in the list.
        v->loadSelectedImg(mine[3]);
        QCoreApplication::processEvents();
        QCOMPARE(tagged(v->scrollView(), 20000).size(), 0);
        v->loadSelectedImg(BXMagazineModel::fromJson(QJsonObject{}));
        QCOMPARE(tagged(v->scrollView(), 10000).size(), 0);
        // An empty list: the add tile alone, at x 10.
        v->loadViewWithList({}, "选择荟页");
        QCOMPARE(UI::frame(tagged(v->scrollView(), 3000).first()).x(), 10.0);
        picked = nullptr;
        tap(tagged(v->scrollView(), 3000).first());
        QCOMPARE(adds, 2);
        QVERIFY(!picked);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets built in these tests need.
QTEST_MAIN(TestPublishViews)
#include "tst_publish_views.moc"
