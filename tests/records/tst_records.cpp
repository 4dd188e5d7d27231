/*
 * Fills record types from stored server answers and from small inline JSON, then reads them
 * through their accessors and display helpers to check what screens would show. answerData opens a
 * fixture from the source tree, turns it into a BXRes and returns its data part, stopping the run
 * if the file cannot be opened. fill parses inline JSON text and hands the object to a type's
 * fromJson, and rels flattens action lists to their rel strings for compact comparison. init gives
 * each test a fresh TestHome and resets stored paths and user defaults, so no test sees state
 * saved by another.
 */
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {
// The `data` of a stored answer.
QJsonValue answerData(const QString &fixture)
{
    QFile f(BuildTree::source("tests/records/fixtures/") + fixture);
    // qFatal stops the whole run on a fixture that cannot be opened, so the failure names the file
    // instead of every later check reading an empty record.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(fixture));
    // Text that is not valid JSON gives an empty object; when BXRes::fromJson returns no record,
    // the caller gets a null QJsonValue.
    const BXResPtr res = BXRes::fromJson(QJsonDocument::fromJson(f.readAll()).object());
    return res ? res->data() : QJsonValue();
}
}

// Records filled from real-shaped answers, read through their accessors the
// way screens read them, and the texts their display helpers give.
class TestRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Keeps order and duplicates, so two actions with the same rel appear twice in the result.
    static QStringList rels(const QList<BXActionPtr> &actions)
    {
        QStringList out;
        for (const BXActionPtr &a : actions)
            out << a->rel();
        return out;
    }
    // Text that is not valid JSON parses to an empty object, so fill then builds the record from
    // {}.
    template<class T> static std::shared_ptr<T> fill(const char *json)
    {
        return T::fromJson(QJsonDocument::fromJson(json).object());
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
    }
    void cleanup() { m_home.reset(); }

    void feedPage()
    {
        const auto page = BXCategoryArticleModel::fromJson(answerData(QStringLiteral("feed_page.json")));
        QVERIFY(page);

        const auto ads = page->ad_list();
        QCOMPARE(ads.size(), 1);
        // base_id is read from the answer's "id" key, as keysAndKindsAsSent checks directly.
        QCOMPARE(ads[0]->base_id().intValue(), 7);
        QCOMPARE(ads[0]->img_info()->src(), QStringLiteral("http://127.0.0.1/img/ad7.jpg"));
        QCOMPARE(ads[0]->action()->rel(), QStringLiteral("special.detail"));
        QCOMPARE(ads[0]->action()->page_title(), QStringLiteral("新年专题"));

        const auto articles = page->article_list();
        QCOMPARE(articles.size(), 3);
        const auto a = articles[0];
        QCOMPARE(a->base_id().intValue(), 9001);
        QCOMPARE(a->base_description(), QStringLiteral("值得一读的方法"));
        QCOMPARE(a->read_url(), QStringLiteral("http://127.0.0.1/read/9001"));
        QCOMPARE(a->img_info()->file_id().intValue(), 8812);
        QCOMPARE(a->user()->nickname(), QStringLiteral("林间"));
        QVERIFY(a->user()->isVerified());
        QCOMPARE(a->user()->img_info()->src(), QStringLiteral("http://127.0.0.1/img/u301.jpg"));
        QCOMPARE(a->magazine()->title(), QStringLiteral("读书笔记"));
        QCOMPARE(a->share()->picUrl(), QStringLiteral("http://127.0.0.1/img/9001.jpg"));
        QCOMPARE(a->is_recommend().intValue(), 1);
        // Flags and records absent from this entry read as false or null rather than failing.
        QVERIFY(!a->source_magazine());
        QVERIFY(!a->is_menu_select());
        QVERIFY(!a->is_more_list());
        QVERIFY(!a->isSuggestMagazine());
        // A label list keeps only its objects, in order.
        const auto labels = a->label_list();
        // The fixture's label list yields two label records.
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->name(), QStringLiteral("阅读"));
        QCOMPARE(labels[1]->base_id().intValue(), 2);
        // displayName wraps the label name in # marks.
        QCOMPARE(labels[1]->displayName(), QStringLiteral("#方法#"));

        // quotedDescription wraps base_description in double quotes; the other three texts put a
        // fixed prefix before the magazine title in 《》 or before the view count.
        QCOMPARE(a->quotedDescription(), QStringLiteral("\"值得一读的方法\""));
        QCOMPARE(a->publishedInText(), QStringLiteral("发布在 《读书笔记》"));
        QCOMPARE(a->fromMagazineText(), QStringLiteral("来自《读书笔记》"));
        QCOMPARE(a->viewCountText(), QStringLiteral("浏览 1287"));

        // The suggestion entry carries magazines, not an article.
        const auto suggest = articles[1];
        // This second entry is not an article: it has no id and no title, and its list() holds
        // magazine records.
        QVERIFY(suggest->isSuggestMagazine());
        QVERIFY(suggest->base_id().isNull());
        QVERIFY(suggest->title().isEmpty());
        const auto suggested = suggest->list();
        QCOMPARE(suggested.size(), 2);
        QCOMPARE(suggested[1]->title(), QStringLiteral("厨房日记"));
        QCOMPARE(suggested[1]->article_count().intValue(), 7);

        // A count sent as text stays text and still reads as a number.
        QCOMPARE(articles[2]->view_count().json().type(), QJsonValue::String);
        QCOMPARE(articles[2]->viewCountText(), QStringLiteral("浏览 15"));
        // This entry has no img_info, so the accessor gives a null pointer, not an empty record.
        QVERIFY(!articles[2]->img_info());

        const auto topics = page->recommend_special();
        QCOMPARE(topics.size(), 1);
        QCOMPARE(topics[0]->base_id().intValue(), 12);
        QCOMPARE(topics[0]->img_info()->src(), QStringLiteral("http://127.0.0.1/img/sp12.jpg"));

        QCOMPARE(page->next_page()->href(), QStringLiteral("http://127.0.0.1/home/home?page=2"));
        // Two actions of one rel are both kept, in order; screens take the first.
        QCOMPARE(rels(page->actions()),
                 QStringList({"special.detail", "special.detail", "my.category"}));
        // The first of the two duplicate actions keeps its own href.
        QCOMPARE(page->actions()[0]->href(), QStringLiteral("http://127.0.0.1/special/detail"));
    }

    void articleDetailOrigin_data()
    {
        // Rows differ only by whether source_magazine stays in the answer, which decides between
        // the taken-over and the own wording.
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QString>("origin");
        QTest::newRow("taken over") << true << QStringLiteral("转自 远方 的《书单》");
        QTest::newRow("own") << false << QStringLiteral("出自 林间 的《读书笔记》");
    }
    void articleDetailOrigin()
    {
        QFETCH(bool, withSource);
        QFETCH(QString, origin);
        QJsonObject data = answerData(QStringLiteral("article_detail.json")).toObject();
        // Removing source_magazine switches originText from the taken-over form, with the source's
        // user and magazine, to the own form, with the article's user and magazine.
        if (!withSource)
            data.remove(QStringLiteral("source_magazine"));
        const auto detail = BXArticleDetailModel::fromJson(data);
        QVERIFY(detail);
        QCOMPARE(detail->originText(), origin);

        QCOMPARE(detail->article()->title(), QStringLiteral("如何读完一本书"));
        QCOMPARE(detail->article()->is_like().intValue(), 1);
        QCOMPARE(detail->label().size(), 2);
        QCOMPARE(detail->label()[0]->displayName(), QStringLiteral("#阅读#"));
        QCOMPARE(detail->recommend().size(), 2);
        QCOMPARE(detail->recommend()[1]->title(), QStringLiteral("笔记怎么做"));
        QCOMPARE(rels(detail->actions()), QStringList({"article.like", "article.comment_add"}));
        QCOMPARE(detail->share()->url(), QStringLiteral("http://127.0.0.1/s/9001"));
        // True only in the row that kept source_magazine.
        QCOMPARE(bool(detail->source_magazine()), withSource);
    }

    void articleDetailOriginWithoutNames()
    {
        // A taken-over article whose source user is missing still reads "转自".
        const auto d = fill<BXArticleDetailModel>(R"({"source_magazine": {}, "user": {"nickname": "林间"}})");
        // An empty source_magazine object still counts as present; with its names missing both
        // slots are empty, leaving two spaces and an empty 《》, and the given user nickname is not
        // used in this form.
        QCOMPARE(d->originText(), QStringLiteral("转自  的《》"));
        // From {} the own form also has both slots empty.
        QCOMPARE(fill<BXArticleDetailModel>("{}")->originText(), QStringLiteral("出自  的《》"));
    }

    void magazineDetail()
    {
        const auto page = BXMagazineCoverListModel::fromJson(answerData(QStringLiteral("magazine_detail.json")));
        QVERIFY(page);
        const auto m = page->magazine();
        QCOMPARE(m->base_description(), QStringLiteral("读过的好文章"));
        QCOMPARE(m->img_info()->file_id().intValue(), 4100);
        QCOMPARE(m->group_list().size(), 1);
        QCOMPARE(m->group_list()[0]->name(), QStringLiteral("方法"));
        QCOMPARE(m->subscribeButtonText(), QStringLiteral("订阅"));
        // With this fixture showsSubscribeButton is false for 301 and true for 1 and for 0.
        QVERIFY(!m->showsSubscribeButton(301));
        QVERIFY(m->showsSubscribeButton(1));
        QVERIFY(m->showsSubscribeButton(0));

        const auto groups = page->article_group();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0]->base_id().intValue(), 5);
        QCOMPARE(groups[0]->article_list().size(), 2);
        QCOMPARE(groups[0]->article_list()[0]->author_recommend().intValue(), 1);
        // sectionTitle is the group's date followed by its article count in full-width
        // parentheses: two articles give （2）.
        QCOMPARE(groups[0]->sectionTitle(), QStringLiteral("2016-01-04 （2）"));
        // The heading counts the articles it holds; a "%2" in the date stays as it is.
        QCOMPARE(groups[1]->sectionTitle(), QStringLiteral("2016-01-02 %2 （0）"));
        QCOMPARE(page->user()->magazine_count().intValue(), 3);
        QCOMPARE(rels(page->actions()), QStringList({"magazine.subscribe", "magazine.category_article"}));
        QCOMPARE(page->share()->title(), QStringLiteral("读书笔记"));

        // After a subscribe the screen writes the state on the record it shows.
        m->setIs_subscribed(1);
        QCOMPARE(page->magazine()->subscribeButtonText(), QStringLiteral("已订阅"));
    }

    void searchResult()
    {
        const auto r = BXSearchResult::fromJson(answerData(QStringLiteral("search_result.json")));
        QVERIFY(r);
        QVERIFY(!r->next_page());
        const auto topics = r->special_list();
        QCOMPARE(topics.size(), 2);
        // Without "is_subscribed" the number is empty and reads as not subscribed.
        QVERIFY(topics[0]->is_subscribed().isNull());
        QCOMPARE(topics[0]->subscribeButtonText(), QStringLiteral("订阅"));
        QCOMPARE(topics[1]->subscribeButtonText(), QStringLiteral("已订阅"));
        QCOMPARE(topics[0]->action()->rel(), QStringLiteral("special.detail"));
        QCOMPARE(topics[0]->allow_commit().intValue(), 1);
        QVERIFY(topics[0]->isSelected().isNull());
        // special_list() hands back the same objects on each call, so the flag set on topics[0]
        // reads back through r.
        topics[0]->setIsSelected(1);
        QCOMPARE(r->special_list()[0]->isSelected().intValue(), 1);

        QCOMPARE(r->magazine_list()[0]->subscribeButtonText(), QStringLiteral("已订阅"));
        QCOMPARE(r->article_list()[0]->fromMagazineText(), QStringLiteral("来自《读书笔记》"));
        const auto users = r->user_list();
        QCOMPARE(users.size(), 3);
        // followButtonText has three texts, one for each user in this fixture.
        QCOMPARE(users[0]->followButtonText(), QStringLiteral("关注"));
        QCOMPARE(users[1]->followButtonText(), QStringLiteral("已关注"));
        QCOMPARE(users[2]->followButtonText(), QStringLiteral("相互关注"));
        // following_status 1 gives the same text as users[2], and the change is seen through r as
        // with the topics.
        users[0]->setFollowing_status(1);
        QCOMPARE(r->user_list()[0]->followButtonText(), QStringLiteral("相互关注"));
        QCOMPARE(rels(r->actions()), QStringList({"user.follow"}));
    }

    void systemMessages()
    {
        const auto page = BXMessageSys::fromJson(answerData(QStringLiteral("message_sys.json")));
        QVERIFY(page);
        // Here "actions" is one action, not a list.
        QCOMPARE(page->actions()->rel(), QStringLiteral("my.message_delete"));
        const auto msgs = page->message_list();
        QCOMPARE(msgs.size(), 3);
        QCOMPARE(msgs[0]->base_id().intValue(), 501);
        QCOMPARE(msgs[0]->content_id().intValue(), 301);
        QCOMPARE(msgs[0]->type(), QStringLiteral("follow"));
        QCOMPARE(msgs[0]->create_time(), QStringLiteral("2016-01-04 10:00:00"));
        QCOMPARE(msgs[0]->send_user()->nickname(), QStringLiteral("林间"));
        // Of the three messages only the first, of type follow, opens the sender's home.
        QVERIFY(msgs[0]->opensSenderHome());
        QVERIFY(!msgs[1]->opensSenderHome());
        QVERIFY(!msgs[2]->opensSenderHome());
        QCOMPARE(page->next_page()->rel(), QStringLiteral("my.message_sys"));
    }

    void forwardedMessages()
    {
        const auto page = BXMessageforward::fromJson(answerData(QStringLiteral("message_forward.json")));
        QVERIFY(page);
        QCOMPARE(page->actions()->rel(), QStringLiteral("my.user_recommend_delete"));
        // This page keeps its records in list(); message_list() is empty here.
        QVERIFY(page->message_list().isEmpty());
        const auto recs = page->list();
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0]->article_id().intValue(), 9001);
        QCOMPARE(recs[0]->article()->magazine()->title(), QStringLiteral("读书笔记"));
        QCOMPARE(recs[0]->user()->nickname(), QStringLiteral("山海"));
        // The missing next page reads as null.
        QVERIFY(!page->next_page());
    }

    void addressBook()
    {
        const auto book = BXAddressBookList::fromJson(answerData(QStringLiteral("address_book.json")));
        QVERIFY(book);
        const auto contacts = book->data();
        QCOMPARE(contacts.size(), 4);
        // Each row gives registered or not, status text and button text; the last two contacts,
        // one with a user lacking an id and one with no user, both read as unregistered with the
        // same texts.
        const QList<std::tuple<bool, QString, QString>> expected{
            {true, QStringLiteral("荟页昵称：林间"), QStringLiteral("关注")},
            {true, QStringLiteral("荟页昵称：山海"), QStringLiteral("相互关注")},
            {false, QStringLiteral("未注册荟页"), QStringLiteral("邀请")}, // a user without an id
            {false, QStringLiteral("未注册荟页"), QStringLiteral("邀请")}, // no user at all
        };
        for (int i = 0; i < contacts.size(); ++i) {
            QCOMPARE(contacts[i]->isRegistered(), std::get<0>(expected[i]));
            QCOMPARE(contacts[i]->statusText(), std::get<1>(expected[i]));
            QCOMPARE(contacts[i]->buttonText(), std::get<2>(expected[i]));
        }
        // An unregistered contact still keeps its mobile number.
        QCOMPARE(contacts[3]->mobile(), QStringLiteral("13800000004"));
        QCOMPARE(rels(book->actions()), QStringList({"user.follow", "user.unfollow"}));
    }

    void specialDetail()
    {
        const auto page = QVSpecialDetailsModel::fromJson(answerData(QStringLiteral("special_detail.json")));
        QVERIFY(page);
        const auto head = page->special();
        // The head holds a plain flag, false when the key is missing.
        QVERIFY(!head->is_subscribed());
        // Counts follow a fixed prefix: 31 articles and 1024 subscribers in this fixture.
        QCOMPARE(head->articleCountText(), QStringLiteral("文章 31"));
        QCOMPARE(head->subscribeCountText(), QStringLiteral("订阅 1024"));
        QCOMPARE(head->create_time(), QStringLiteral("2016-01-01 00:00:00"));
        const auto items = page->list();
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0]->is_commit());
        QCOMPARE(items[0]->commit_user()->nickname(), QStringLiteral("山海"));
        QCOMPARE(items[0]->second_title_color(), QStringLiteral("ff6600"));
        QCOMPARE(items[0]->article()->viewCountText(), QStringLiteral("浏览 1287"));
        QCOMPARE(items[0]->article()->magazine_id().intValue(), 55);
        // The second item is not a commit and has no commit_user record.
        QVERIFY(!items[1]->is_commit());
        QVERIFY(!items[1]->commit_user());
        // Its article's view count reads 0.
        QCOMPARE(items[1]->article()->viewCountText(), QStringLiteral("浏览 0"));
        QCOMPARE(page->share()->url(), QStringLiteral("http://127.0.0.1/s/sp12"));
        QVERIFY(!page->next_page());
        // A 1 in the answer fills the flag as true.
        QCOMPARE(fill<QVSpecialDetailsHeaderModel>(R"({"is_subscribed": 1})")->is_subscribed(), true);
    }

    void myHome()
    {
        const auto home = BXMyHomeModel::fromJson(answerData(QStringLiteral("my_home.json")));
        QVERIFY(home);
        QCOMPARE(home->user()->followingCountText(), QStringLiteral("关注 5"));
        QCOMPARE(home->user()->followerCountText(), QStringLiteral("粉丝 9"));
        const auto menu = home->menu();
        // Each menu entry has a count and may have an action; subscribe has a count of 6 but no
        // action.
        QCOMPARE(menu->magazine()->count().intValue(), 3);
        QCOMPARE(menu->article()->action()->rel(), QStringLiteral("my.article"));
        QCOMPARE(menu->subscribe()->count().intValue(), 6);
        QVERIFY(!menu->subscribe()->action());
        // setting and message_group are action lists, compared here by rel.
        QCOMPARE(rels(home->setting()), QStringList({"my.edit", "account.change_pwd"}));
        QCOMPARE(rels(home->message_group()), QStringList({"my.message_sys"}));
        QCOMPARE(home->magazine_list().size(), 1);
        QCOMPARE(home->message_count().intValue(), 2);
        // message_count 2 turns the badge on; messageBadge covers the other values.
        QVERIFY(home->showsMessageBadge());
        QCOMPARE(home->share()->title(), QStringLiteral("我的主页"));
        // Missing counts read as 0.
        QCOMPARE(fill<BXUser>("{}")->followingCountText(), QStringLiteral("关注 0"));
        QCOMPARE(fill<BXUser>("{}")->followerCountText(), QStringLiteral("粉丝 0"));
    }

    void messageBadge_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("shown");
        // The badge shows only for a positive count, also when it is sent as the text "1"; 0,
        // negative, missing and null all hide it.
        QTest::newRow("two") << QByteArray(R"({"message_count": 2})") << true;
        QTest::newRow("one as text") << QByteArray(R"({"message_count": "1"})") << true;
        QTest::newRow("zero") << QByteArray(R"({"message_count": 0})") << false;
        QTest::newRow("negative") << QByteArray(R"({"message_count": -3})") << false;
        QTest::newRow("missing") << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray(R"({"message_count": null})") << false;
    }
    void messageBadge()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, shown);
        QCOMPARE(fill<BXMyHomeModel>(json.constData())->showsMessageBadge(), shown);
    }

    void listHeaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("magazines");
        QTest::addColumn<QString>("articles");
        // Each header is a fixed prefix and a count in half-width parentheses; a negative count
        // shows 0, counts sent as text are read as numbers, and a missing user gives 0.
        QTest::newRow("counts") << QByteArray(R"({"user": {"magazine_count": 3, "article_count": 40}})")
                                << QStringLiteral("我的荟页(3)") << QStringLiteral("我的文章(40)");
        QTest::newRow("zero and negative") << QByteArray(R"({"user": {"magazine_count": 0, "article_count": -1}})")
                                           << QStringLiteral("我的荟页(0)") << QStringLiteral("我的文章(0)");
        QTest::newRow("counts as text") << QByteArray(R"({"user": {"magazine_count": "7", "article_count": "8"}})")
                                        << QStringLiteral("我的荟页(7)") << QStringLiteral("我的文章(8)");
        QTest::newRow("no user") << QByteArray("{}") << QStringLiteral("我的荟页(0)") << QStringLiteral("我的文章(0)");
    }
    void listHeaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, magazines);
        QFETCH(QString, articles);
        QCOMPARE(fill<BXMymagazine>(json.constData())->headerText(), magazines);
        QCOMPARE(fill<BXMyArticleListModel>(json.constData())->headerText(), articles);
    }

    void magazineSettingsReadsOnlyActionsAndMagazine()
    {
        // default_img and base_template are present in the answer but not kept by this record
        // type.
        const auto page = fill<BXMagazineCreate>(R"({)"
            R"("actions": [{"rel": "magazine.edit", "method": "POST", "href": "http://127.0.0.1/magazine/edit"}],)"
            R"("magazine": {"id": 55, "title": "读书笔记", "img_info": {"src": "http://127.0.0.1/img/m55.jpg"}},)"
            R"("default_img": [{"src": "http://127.0.0.1/img/d1.jpg"}],)"
            R"("base_template": [{"id": 1, "name": 3, "config": [{"name": "title", "font_size": 14}]}]})");
        QCOMPARE(rels(page->actions()), QStringList({"magazine.edit"}));
        QCOMPARE(page->magazine()->img_info()->src(), QStringLiteral("http://127.0.0.1/img/m55.jpg"));
        // toDictionary writes back only the two kept fields, so its keys are exactly actions and
        // magazine.
        QCOMPARE(page->toDictionary().keys(), QStringList({"actions", "magazine"}));
    }

    void addPrepare()
    {
        const auto p = fill<BXAddPrepare>(R"({)"
            R"("url_content": {"title": "页面标题", "url": "http://example.invalid/p", "img_info": {"file_id": 77}},)"
            R"("article": {"id": 9001, "title": "", "description": "推荐语"},)"
            R"("category_list": [{"id": 4, "name": "读书", "is_default": 1, "label_list": [{"id": 1, "name": "阅读"}]}],)"
            R"("magazine_list": [{"id": 55, "title": "读书笔记"}],)"
            R"("label_list": [{"id": 1, "name": "阅读"}],)"
            R"("actions": [{"rel": "article.add"}, {"rel": "article.edit"}]})");
        QCOMPARE(p->url_content()->title(), QStringLiteral("页面标题"));
        QCOMPARE(p->url_content()->img_info()->file_id().intValue(), 77);
        QCOMPARE(p->article()->base_description(), QStringLiteral("推荐语"));
        // The answer has no category key, so category() is null while category_list is filled.
        QVERIFY(!p->category());
        // is_default 1 reads as true; the magazine's isSelected, absent from the answer, reads
        // false.
        QVERIFY(p->category_list()[0]->is_default());
        QCOMPARE(p->category_list()[0]->label_list()[0]->name(), QStringLiteral("阅读"));
        QVERIFY(!p->magazine_list()[0]->isSelected());
        QCOMPARE(rels(p->actions()), QStringList({"article.add", "article.edit"}));
    }

    // The head of a list that may be huge: only its records are made, the count is of the
    // elements that are records, and once the list was read whole the head is its own records.
    void listHead_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("readWholeFirst");
        QTest::addColumn<int>("expected");
        QTest::newRow("a few, unread") << 3 << false << 3;
        QTest::newRow("a few, read whole") << 3 << true << 3;
        QTest::newRow("more than there are") << 10 << false << 5;
        QTest::newRow("none") << 0 << false << 0;
        // A negative limit gives an empty head, yet total is still written.
        QTest::newRow("negative") << -1 << true << 0;
    }
    void listHead()
    {
        QFETCH(int, limit);
        QFETCH(bool, readWholeFirst);
        QFETCH(int, expected);
        QJsonArray labels;
        // Ten elements alternate a label object and a plain number; only the five objects count
        // toward total.
        for (int i = 0; i < 5; ++i) {
            labels.append(QJsonObject{{"id", i + 1}, {"name", QStringLiteral("标签%1").arg(i)}});
            labels.append(i); // not a record: skipped, not counted
        }
        // The article key is an object, used at the end to check a field that is not an array.
        const auto detail = BXArticleDetailModel::fromJson(QJsonObject{{"label", labels}, {"article", QJsonObject{{"id", 7}}}});
        QList<BXLabelPtr> whole;
        if (readWholeFirst)
            whole = detail->label();
        // Starts at -1 so the check below shows listHeadAs wrote the total.
        qsizetype total = -1;
        // From 5 records, a limit of 3 gives 3, a limit of 10 gives all 5, and 0 or -1 give none.
        const QList<BXLabelPtr> head = detail->listHeadAs<BXLabel>(QStringLiteral("label"), limit, &total);
        QCOMPARE(total, 5);
        QCOMPARE(head.size(), expected);
        for (int i = 0; i < head.size(); ++i) {
            QCOMPARE(head[i]->name(), QStringLiteral("标签%1").arg(i));
            // After label() has been read whole, the head returns the same objects, compared by
            // pointer.
            if (readWholeFirst)
                QCOMPARE(head[i], whole[i]);
        }
        // The list itself is still whole, and another field still reads.
        QCOMPARE(detail->label().size(), 5);
        QVERIFY(detail->article());
        // article holds an object, not an array, so its head is empty.
        QCOMPARE(detail->listHeadAs<BXLabel>(QStringLiteral("article"), 3).size(), 0);
    }

    void keysAndKindsAsSent()
    {
        // "id" and "description" fill the base fields; keys named like the fields do not.
        const auto u = fill<BXUser>(R"({"id": 12, "description": "自我介绍", "base_id": 99, "base_description": "x"})");
        // The "id" and "description" keys fill the base fields; the keys literally named base_id
        // and base_description are ignored.
        QCOMPARE(u->base_id().intValue(), 12);
        QCOMPARE(u->base_description(), QStringLiteral("自我介绍"));
        // A template's name is declared as a number and kept as one.
        const auto t = fill<BXTemplateModel>(R"({"id": 1, "name": 3, "config": [{"name": "标题", "coordinate_x": 10}]})");
        // The number 3 stays a JSON double rather than being turned into text.
        QCOMPARE(t->name().json().type(), QJsonValue::Double);
        QCOMPARE(t->name().intValue(), 3);
        QCOMPARE(t->config()[0]->coordinate_x().intValue(), 10);
        // A nested record given as an array leaves the field empty.
        const auto a = fill<BXArticleModel>(R"({"magazine": [1, 2], "label_list": {"id": 1}, "user": null})");
        // An object given for a list and null given for a record also leave those fields empty.
        QVERIFY(!a->magazine());
        QVERIFY(a->label_list().isEmpty());
        QVERIFY(!a->user());
    }

    void dictionaryFormRoundTrip()
    {
        const auto page = BXCategoryArticleModel::fromJson(answerData(QStringLiteral("feed_page.json")));
        const auto a = page->article_list()[0];
        // is_menu_select is set only on this object, to check that it survives the dictionary
        // form.
        a->setIs_menu_select(true);
        const QJsonObject dict = a->toDictionary();
        // The base field is written back under "id", and no base_id key appears.
        QCOMPARE(dict.value(QStringLiteral("id")).toInt(), 9001);
        QVERIFY(!dict.contains(QStringLiteral("base_id")));
        QCOMPARE(dict.value(QStringLiteral("user")).toObject().value(QStringLiteral("nickname")).toString(),
                 QStringLiteral("林间"));
        QCOMPARE(dict.value(QStringLiteral("label_list")).toArray().size(), 2);
        const auto again = BXArticleModel::fromJson(dict);
        // Filling from the dictionary and writing it again gives the same object, so the form is
        // stable over a round trip.
        QCOMPARE(again->toDictionary(), dict);
        QVERIFY(again->is_menu_select());
        QCOMPARE(again->label_list()[1]->displayName(), QStringLiteral("#方法#"));

        // The archive brings back every nested record.
        const QString path = m_home->path() + QStringLiteral("/article.bin");
        // The archive goes under the test home, which init renews for every test.
        QVERIFY(a->saveToFile(path));
        // The cast restores the article type; the check then compares the loaded record's
        // dictionary with the one written before saving.
        const auto loaded = std::static_pointer_cast<BXArticleModel>(BXModel::loadFromFile(BXArticleModel::staticMeta(), path));
        QVERIFY(loaded);
        QCOMPARE(loaded->toDictionary(), dict);
    }

    void everyPageRecordTakesOnlyObjects_data()
    {
        // Meta pointers as row data let one test body run once for each page record type.
        QTest::addColumn<const BXMeta *>("meta");
        const QList<const BXMeta *> metas{
            &BXSearchResult::staticMeta(), &BXFollowModel::staticMeta(), &BXAddressBookList::staticMeta(),
            &BXDiscoveryHomeModel::staticMeta(), &BXEditMagazineArticleListModel::staticMeta(),
            &BXArticleCommentsModel::staticMeta(), &BXMymagazine::staticMeta(), &BXMagazine_list::staticMeta(),
            &BXMyArticleListModel::staticMeta(), &BXSubscribeHome::staticMeta(), &BXMyCategoryModel::staticMeta(),
            &BXMySubscribeListModel::staticMeta(), &QVSpecialDetailsModel::staticMeta(),
            &BXMessageLike::staticMeta(), &BXMagazineCoverListModel::staticMeta(), &BXMyHomeModel::staticMeta(),
            &BXMessageforward::staticMeta(), &BXEditGroupModel::staticMeta(), &BXMyCategory::staticMeta(),
            &BXMagazineCreate::staticMeta(), &BXMagazineListModel::staticMeta(),
            &BXArticleDetailModel::staticMeta(), &BXRecommendSubscribe::staticMeta(),
            &QVSpecialListModel::staticMeta(), &BXCategoryArticleModel::staticMeta(), &BXMessageSys::staticMeta(),
        };
        // Each row is named after the type's className, so a failure names the record type.
        for (const BXMeta *m : metas)
            QTest::newRow(qPrintable(m->className)) << m;
    }
    void everyPageRecordTakesOnlyObjects()
    {
        QFETCH(const BXMeta *, meta);
        // An empty object still makes a record, and its meta is the one asked for.
        const BXModelPtr empty = BXModel::fill(*meta, QJsonObject());
        QVERIFY(empty);
        QCOMPARE(empty->meta().className, meta->className);
        // An array, a string, a number, null and undefined are each refused with a null result.
        for (const QJsonValue &v : {QJsonValue(QJsonArray()), QJsonValue(QStringLiteral("x")), QJsonValue(3),
                                    QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)})
            QVERIFY(!BXModel::fill(*meta, v));
        // Every nested field of a page takes a wrongly shaped value without harm.
        QJsonObject odd;
        // Every JSON key of the type is given the string "odd".
        for (const QString &key : meta->jsonKeys)
            odd.insert(key, QStringLiteral("odd"));
        const BXModelPtr r = BXModel::fill(*meta, odd);
        QVERIFY(r);
        // Record and List fields must stay unset when given a string; fields of other kinds are
        // not checked.
        for (const BXFieldSpec &f : meta->fields)
            if (f.kind == BXKind::Record || f.kind == BXKind::List)
                QVERIFY2(!r->hasField(f.name), qPrintable(f.name));
    }
};


// QTEST_GUILESS_MAIN is enough here, since these tests build no widgets.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
