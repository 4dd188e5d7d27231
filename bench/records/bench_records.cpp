// Parsing and mapping a feed page into records, against parsing the same
// bytes alone: records alone, with the fields a feed row shows, and with every field read.
#include "BaseLib/BXModel/BXPageRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {
// Builds one action object as the feed page carries it: method, rel, an href to the loopback
// service with the rel in the path and the id in the query, and a page title. The ads, the topics,
// the page's actions list and its next_page all use it.
QJsonObject action(const QString &rel, int id)
{
    return QJsonObject{{"method", "GET"},
                       {"rel", rel},
                       {"href", QStringLiteral("http://127.0.0.1:8642/api/%1?id=%2").arg(rel).arg(id)},
                       {"page_title", QStringLiteral("页面 %1").arg(id)}};
}

// Picture ids are offset by caller (article id, 500+, 700+, 800+), and file_id adds 10000, so two
// pictures share a file_id only if their ids match.
QJsonObject picture(int id)
{
    return QJsonObject{{"src", QStringLiteral("http://127.0.0.1:8642/img/%1.jpg").arg(id)}, {"file_id", 10000 + id}};
}

// Every field of a user is filled, so mapping meets a full record: sex cycles 0, 1, 2 and title
// and following_status follow parity. For example, id 301 gets sex 1, title 1 and title_text
// "认证作者", while id 300 gets an empty title_text.
QJsonObject user(int id)
{
    return QJsonObject{{"id", id},
                       {"username", QStringLiteral("user%1").arg(id)},
                       {"nickname", QStringLiteral("读者%1号").arg(id)},
                       {"sex", id % 3},
                       {"img_info", picture(id)},
                       {"description", QStringLiteral("喜欢读书和旅行的第%1位用户").arg(id)},
                       {"status", 1},
                       {"create_time", "2015-11-02 08:12:33"},
                       {"title", id % 2},
                       {"title_text", id % 2 ? "认证作者" : ""},
                       {"article_count", 120 + id},
                       {"magazine_count", 3},
                       {"subscribe_count", 44},
                       {"following_count", 18},
                       {"follower_count", 903},
                       {"following_status", id % 2},
                       {"follower_status", 0}};
}

// The magazine nests its own share object, and its user_id cycles over the same seven users (300
// to 306) as the articles' authors.
QJsonObject magazine(int id)
{
    return QJsonObject{{"id", id},
                       {"title", QStringLiteral("荟页合集 %1").arg(id)},
                       {"description", QStringLiteral("收集关于城市、阅读与生活方式的好文章，第%1辑").arg(id)},
                       {"img_info", picture(500 + id)},
                       {"article_count", 87},
                       {"subscribe_count", 1290},
                       {"share_count", 12},
                       {"like_count", 310},
                       {"create_time", "2015-10-21 10:00:00"},
                       {"update_time", "2016-01-04 09:30:00"},
                       {"user_id", 300 + id % 7},
                       {"is_subscribed", id % 2},
                       {"share", QJsonObject{{"title", QStringLiteral("荟页合集 %1").arg(id)},
                                             {"desc", "好文章合集"},
                                             {"url", QStringLiteral("http://127.0.0.1:8642/m/%1").arg(id)},
                                             {"picUrl", QStringLiteral("http://127.0.0.1:8642/img/m%1.jpg").arg(id)}}}};
}

// Builds the whole response envelope for `articles` articles and serialises it compactly. Each
// article embeds full copies of a picture, a magazine, a share, a user and three labels. Authors
// cycle over 7 ids and magazines over 9, so with 100 articles the same 7 users and 9 magazines are
// repeated in full many times rather than referenced.
QByteArray feedPage(int articles)
{
    QJsonArray list;
    for (int i = 0; i < articles; ++i) {
        const int id = 9000 + i;
        QJsonArray labels;
        // Three labels per article with ids l + i % 5, so the ids range from 0 to 6; article 7,
        // for example, gets labels 2, 3 and 4.
        for (int l = 0; l < 3; ++l)
            labels.append(QJsonObject{{"id", l + i % 5}, {"name", QStringLiteral("标签%1").arg(l)}, {"sort", l},
                                      {"category_id", 4}, {"is_select", 0}});
        list.append(QJsonObject{
            {"id", id},
            {"title", QStringLiteral("一篇关于慢慢读书的文章，第%1篇：如何在忙碌中保留阅读的时间").arg(i)},
            {"url", QStringLiteral("http://example.invalid/articles/%1.html").arg(id)},
            {"read_url", QStringLiteral("http://127.0.0.1:8642/read/%1").arg(id)},
            {"description", QStringLiteral("推荐理由：作者用平实的语言讲了自己坚持阅读十年的经验，值得一看。%1").arg(i)},
            {"user_id", 300 + i % 7},
            {"magazine_id", 50 + i % 9},
            {"category_id", 4},
            {"group_id", 2},
            {"view_count", 1000 + i * 13},
            {"share_count", i % 17},
            {"like_count", i % 23},
            {"is_like", i % 2},
            {"create_time", "2016-01-04 09:30:00"},
            {"change_time", "2016-01-04 09:31:10"},
            {"img_info", picture(id)},
            {"img_url", QStringLiteral("http://127.0.0.1:8642/img/%1_s.jpg").arg(id)},
            {"canBeEdited", 0},
            {"magazine", magazine(50 + i % 9)},
            {"share", QJsonObject{{"title", "一篇关于慢慢读书的文章"},
                                  {"desc", "推荐理由"},
                                  {"url", QStringLiteral("http://127.0.0.1:8642/s/%1").arg(id)},
                                  {"picUrl", QStringLiteral("http://127.0.0.1:8642/img/%1.jpg").arg(id)}}},
            {"user", user(300 + i % 7)},
            {"tag", i % 4 ? "" : "精选"},
            {"label_list", labels},
            {"is_recommend", 0},
            {"author_recommend", i % 3 == 0 ? 1 : 0},
        });
    }
    // Four ads and four topics, and five page-level actions, are fixed whatever `articles` is, so
    // only the article list scales with the argument.
    QJsonArray ads, topics, actions;
    for (int i = 0; i < 4; ++i) {
        ads.append(QJsonObject{{"id", i}, {"name", QStringLiteral("广告%1").arg(i)}, {"img_info", picture(700 + i)},
                               {"url", "http://127.0.0.1:8642/ad"}, {"action", action("special.detail", i)}});
        topics.append(QJsonObject{{"id", 12 + i}, {"name", QStringLiteral("专题%1").arg(i)}, {"describe", "新的一年"},
                                  {"img_info", picture(800 + i)}, {"action", action("special.detail", 12 + i)}});
    }
    for (const char *rel : {"special.detail", "special.recommend", "my.category", "article.like", "article.unlike"})
        actions.append(action(QString::fromLatin1(rel), 0));
    const QJsonObject data{{"ad_list", ads}, {"article_list", list}, {"recommend_special", topics},
                           {"next_page", action("home.home", 2)}, {"actions", actions}};
    // The page data sits under "data" in the envelope; parseAndMap reaches it through BXRes, while
    // the profile and breakdown paths read root.value("data") directly.
    const QJsonObject envelope{{"sys_status", 1}, {"api_status", 1}, {"info", ""}, {"current_time", 1451900000},
                               {"data", data}};
    // These compact bytes are built once in main and parsed afresh on every timed run.
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Times each of `runs` calls in nanoseconds, converts them to microseconds, sorts them and returns
// the element at size/2. With 300 runs that is index 150, the upper of the two middle values.
// `runs` must be at least 1, because indexing an empty vector is undefined.
template<class F> double medianMicros(int runs, F &&f)
{
    std::vector<double> t;
    t.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray bytes = feedPage(100);
    const int runs = 300;
    // Every path adds its results into sink and main's exit code depends on it, so the work each
    // lambda does always has a use.
    int sink = 0;

    // "--profile": map the same page over and over, for a profiler to look at.
    if (app.arguments().contains(QStringLiteral("--profile"))) {
        // The page is parsed once, outside the loop, and then mapped 3000 times with nothing timed
        // or printed, so a profiler sees mostly the mapping.
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        for (int i = 0; i < 3000; ++i)
            sink += int(BXCategoryArticleModel::fromJson(root.value(QStringLiteral("data")))->article_list().size());
        return 0;
    }
    // The baseline: the JSON parse alone, with every ratio printed below taken against it.
    auto parseOnly = [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        sink += doc.isObject();
    };
    // Parse, wrap the envelope in BXRes, then map its data into the category page; only the list's
    // size is read, so fields are left unread.
    auto parseAndMap = [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const BXResPtr res = BXRes::fromJson(doc.object());
        const auto page = BXCategoryArticleModel::fromJson(res->data());
        sink += int(page->article_list().size());
    };
    // Records read their fields on first use; a feed reads what its rows show.
    auto parseMapAndShowRows = [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const BXResPtr res = BXRes::fromJson(doc.object());
        const auto page = BXCategoryArticleModel::fromJson(res->data());
        // Reads per article the fields a feed row shows: three strings, three numbers, then the
        // nested picture, magazine, user and labels.
        for (const auto &a : page->article_list()) {
            sink += int(a->title().size() + a->base_description().size() + a->create_time().size());
            sink += a->view_count().intValue() + a->like_count().intValue() + a->base_id().intValue();
            // img_info, magazine and user may each be absent, so each is used only when the
            // pointer is non-null.
            if (const auto img = a->img_info())
                sink += int(img->src().size());
            if (const auto m = a->magazine())
                sink += int(m->title().size());
            if (const auto u = a->user())
                sink += int(u->nickname().size());
            for (const auto &l : a->label_list())
                sink += int(l->fieldText(QStringLiteral("name")).size());
        }
    };
    // Every field of every record read.
    std::function<int(const BXModel &)> touchAll = [&](const BXModel &r) {
        // Walks the record's meta field list. Record fields recurse into the child when present,
        // list fields recurse into each element, and any other kind adds 1 if the record has it.
        // The lambda is held in a std::function so that it can call itself.
        int n = 0;
        for (const BXFieldSpec &f : r.meta().fields) {
            if (f.kind == BXKind::Record) {
                if (const BXModelPtr c = r.fieldRecord(f.name))
                    n += touchAll(*c);
            } else if (f.kind == BXKind::List) {
                for (const BXModelPtr &c : r.fieldList(f.name))
                    n += touchAll(*c);
            } else {
                n += r.hasField(f.name);
            }
        }
        return n;
    };
    // The same parse and mapping, then touchAll over the whole page, so every field of every
    // nested record is read once.
    auto parseMapAndReadAll = [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const BXResPtr res = BXRes::fromJson(doc.object());
        const auto page = BXCategoryArticleModel::fromJson(res->data());
        sink += touchAll(*page);
    };
    // Warm both paths, then interleave the measurements so drift hits both alike.
    for (int i = 0; i < 20; ++i) {
        // All four lambdas run 20 times untimed, including the two that are timed later.
        parseOnly();
        parseAndMap();
        parseMapAndShowRows();
        parseMapAndReadAll();
    }
    // Each of the first two paths is measured twice, alternating, and the lower median of each
    // pair is kept. For example, medians of 310 and 298 us give p = 298.
    const double parse = medianMicros(runs, parseOnly);
    const double mapped = medianMicros(runs, parseAndMap);
    const double parse2 = medianMicros(runs, parseOnly);
    const double mapped2 = medianMicros(runs, parseAndMap);
    const double p = std::min(parse, parse2), m = std::min(mapped, mapped2);

    std::printf("feed page: %lld bytes, 100 articles\n", qlonglong(bytes.size()));
    std::printf("QJsonDocument::fromJson alone: median %.1f us\n", p);
    std::printf("fromJson + records:            median %.1f us\n", m);
    // The 1.50x target is only printed; nothing in main checks it or changes the exit code.
    std::printf("ratio: %.2fx (target <= 1.50x)\n", m / p);
    // These two paths each take the lower of two back-to-back medians, and their ratios divide by
    // the same p.
    const double rows = std::min(medianMicros(runs, parseMapAndShowRows), medianMicros(runs, parseMapAndShowRows));
    const double all = std::min(medianMicros(runs, parseMapAndReadAll), medianMicros(runs, parseMapAndReadAll));
    std::printf("fromJson + records + feed rows' fields read: median %.1f us, ratio %.2fx\n", rows, rows / p);
    std::printf("fromJson + records + every field read:       median %.1f us, ratio %.2fx\n", all, all / p);

    // Where the mapping's time goes.
    {
        // root is parsed once outside every timed lambda, so mapOnly and the lookups below exclude
        // parsing.
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        const double mapOnly = medianMicros(runs, [&] {
            const auto page = BXCategoryArticleModel::fromJson(root.value(QStringLiteral("data")));
            sink += int(page->article_list().size());
        });
        const QJsonArray arts = root.value(QStringLiteral("data")).toObject().value(QStringLiteral("article_list")).toArray();
        // For each article, searches the object for every key in BXArticleModel's meta jsonKeys
        // using QString keys. This approximates the mapping's lookups without building any record.
        const double lookups = medianMicros(runs, [&] {
            for (const QJsonValue &a : arts) {
                const QJsonObject o = a.toObject();
                for (const QString &k : BXArticleModel::staticMeta().jsonKeys)
                    sink += o.constFind(k) != o.constEnd();
            }
        });
        // The same keys are converted to Latin-1 once, outside the timing, so the next measurement
        // differs from the previous one only in the key type passed to constFind.
        std::vector<QByteArray> l1;
        for (const QString &k : BXArticleModel::staticMeta().jsonKeys)
            l1.push_back(k.toLatin1());
        const double lookupsL1 = medianMicros(runs, [&] {
            for (const QJsonValue &a : arts) {
                const QJsonObject o = a.toObject();
                for (const QByteArray &k : l1)
                    sink += o.constFind(QLatin1StringView(k)) != o.constEnd();
            }
        });
        // Iterates every key of each article in order with no search, as a floor for the keyed
        // lookups above.
        const double walk = medianMicros(runs, [&] {
            for (const QJsonValue &a : arts) {
                const QJsonObject o = a.toObject();
                for (auto it = o.begin(); it != o.end(); ++it)
                    sink += it.key().size();
            }
        });
        // Counts every JSON value: 1 for the value itself plus the counts of its children. For
        // example, {"a":[1,2]} counts the object, the array and two numbers, giving 4.
        std::function<int(const QJsonValue &)> walkAll = [&](const QJsonValue &v) -> int {
            int n = 1;
            if (v.isObject()) {
                const QJsonObject o = v.toObject();
                for (auto it = o.constBegin(); it != o.constEnd(); ++it)
                    n += walkAll(it.value());
            } else if (v.isArray()) {
                for (const QJsonValue &e : v.toArray())
                    n += walkAll(e);
            }
            return n;
        };
        int nodes = 0;
        // nodes is overwritten on every run; the count is the same each time, so the printed value
        // is the node count of the page's data.
        const double walkValues = medianMicros(runs, [&] { nodes = walkAll(root.value(QStringLiteral("data"))); });
        int recs = 0;
        // Each run fills 100 × (1 article + 1 user + 1 magazine + 8 pictures) = 1100 records from
        // empty objects. keep goes out of scope at the end of the lambda, so the time includes
        // freeing them; the reserve of 1200 covers all 1100 without regrowth.
        const double creating = medianMicros(runs, [&] {
            std::vector<BXModelPtr> keep;
            keep.reserve(1200);
            for (int i = 0; i < 100; ++i) {
                keep.push_back(BXModel::fill(BXArticleModel::staticMeta(), QJsonObject()));
                keep.push_back(BXModel::fill(BXUser::staticMeta(), QJsonObject()));
                keep.push_back(BXModel::fill(BXMagazineModel::staticMeta(), QJsonObject()));
                for (int k = 0; k < 8; ++k)
                    keep.push_back(BXModel::fill(BXPicture::staticMeta(), QJsonObject()));
            }
            recs = int(keep.size());
        });
        std::printf("breakdown (medians):\n");
        std::printf("  mapping an already parsed page:           %.1f us\n", mapOnly);
        std::printf("  30 keyed searches x 100 articles (UTF-16): %.1f us, (Latin-1): %.1f us\n", lookups, lookupsL1);
        std::printf("  reading every key of 100 articles:         %.1f us\n", walk);
        std::printf("  visiting every value (%d nodes):         %.1f us\n", nodes, walkValues);
        std::printf("  creating and freeing %d empty records:   %.1f us\n", recs, creating);
    }
    // The exit code is 1 if sink is not positive.
    return sink > 0 ? 0 : 1;
}
