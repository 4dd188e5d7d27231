/*
 * Keeps the development world in one SQLite file, world.sqlite, and turns its rows into the JSON
 * objects the routes answer with. open creates or reuses the file: a new file gets the schema, the
 * seed and the restored sessions in one transaction, while an existing one is checked and brought
 * up to date by its user_version. Every query goes through exec, rows, row, value, blob or insert,
 * and they share m_failed and m_error. A failed statement sets them and later statements still
 * run, so a caller checks m_failed once after a batch, commit rolls back when it is set, and
 * clearFailure resets it. The record builders answer as seen by m_viewer and build addresses under
 * m_base, while path holds and closes are kept in memory for the service's answer filter.
 */
#include "DevWorld.h"

#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUuid>
#include <sqlite3.h>

namespace {
// Each entry must begin with "CREATE TABLE <name> " for schemaOf to find it. The tables declared
// AUTOINCREMENT are exactly those listed in kCountedTables, which is what keeps their ids from
// being reused.
const char *kSchema[] = {
    "CREATE TABLE users (id INTEGER PRIMARY KEY, nickname TEXT, mobile TEXT, description TEXT, title INT DEFAULT 0,"
    " sex INT DEFAULT 1, head_file INT DEFAULT 0, private INT DEFAULT 0)",
    "CREATE TABLE magazines (id INTEGER PRIMARY KEY AUTOINCREMENT, owner INT, title TEXT, description TEXT DEFAULT '',"
    " cover INT DEFAULT 1, cover_file INT DEFAULT 0, created TEXT, base_subscribers INT DEFAULT 0,"
    " official INT DEFAULT 0, is_default INT DEFAULT 0)",
    "CREATE TABLE columns (id INTEGER PRIMARY KEY, name TEXT, is_default INT DEFAULT 0)",
    "CREATE TABLE my_columns (user INT, column_id INT, sort INT)",
    "CREATE TABLE articles (id INTEGER PRIMARY KEY AUTOINCREMENT, magazine INT, title TEXT, link TEXT DEFAULT '',"
    " description TEXT DEFAULT '', column_id INT, picture INT DEFAULT 1, picture_file INT DEFAULT 0, created TEXT,"
    " views INT DEFAULT 0, star INT DEFAULT 0, source INT DEFAULT 0, readable INT DEFAULT 0, tag TEXT DEFAULT '',"
    " deleted INT DEFAULT 0)",
    "CREATE TABLE labels (id INTEGER PRIMARY KEY, name TEXT)",
    "CREATE TABLE article_labels (article INT, label INT)",
    "CREATE TABLE comments (id INTEGER PRIMARY KEY AUTOINCREMENT, article INT, user INT, content TEXT, created TEXT)",
    "CREATE TABLE specials (id INTEGER PRIMARY KEY, name TEXT, describe TEXT, allow_commit INT DEFAULT 0,"
    " paused INT DEFAULT 0, offline INT DEFAULT 0, closed INT DEFAULT 0, base_subscribers INT DEFAULT 0)",
    "CREATE TABLE special_articles (special INT, article INT, commit_user INT DEFAULT 0, created TEXT,"
    " PRIMARY KEY (special, article))",
    "CREATE TABLE subscriptions (user INT, kind TEXT, target INT, created TEXT, viewed TEXT DEFAULT '',"
    " PRIMARY KEY (user, kind, target))",
    "CREATE TABLE follows (follower INT, followee INT, PRIMARY KEY (follower, followee))",
    "CREATE TABLE likes (user INT, article INT, PRIMARY KEY (user, article))",
    "CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, user INT, content TEXT, rel TEXT DEFAULT '', href TEXT DEFAULT '',"
    " sender INT DEFAULT 0, created TEXT, locked INT DEFAULT 0)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB, type TEXT)",
    "CREATE TABLE contacts (user INT, name TEXT, mobile TEXT)",
    "CREATE TABLE sessions (token TEXT PRIMARY KEY, user INT DEFAULT 0, created TEXT)",
};
// Tables whose ids are handed out and never used again, not even after a deletion.
const char *kCountedTables[] = {"magazines", "articles", "comments", "messages", "uploads"};
// 2: sessions by token, ids never reused.
constexpr int kWorldVersion = 2;

// The trailing space in the prefix stops one table name from matching a longer one, such as
// "special" against "specials". An unknown name gives an empty string.
QString schemaOf(const QString &table)
{
    for (const char *sql : kSchema)
        if (QString::fromUtf8(sql).startsWith(QStringLiteral("CREATE TABLE %1 ").arg(table)))
            return QString::fromUtf8(sql);
    return QString();
}

// Text pools for the seed, indexed by counters modulo their size, so the lists may be any length.
// The number of names fixes the number of other users, with ids from 700 up.
const char *kNames[] = {"林小满", "陈默", "王一一", "周游", "苏打水", "阿青", "老张的书房", "小鹿", "李想", "许多多",
                        "南风", "北岛读者", "米粒", "赵晓", "吴桐", "山野徒步客", "设计师小王", "夜跑的猫", "纸上旅行家",
                        "厨房里的诗"};
const char *kAbouts[] = {"喜欢读书、散步和收集好文章。", "每周读一本书，写一篇笔记。", "咖啡、书和猫。", "用脚步丈量城市。", "",
                         "走过很多山，也想走更多的路。", "设计是一种生活方式。", "夜跑十公里，然后读一篇长文。"};
const char *kMagazines[] = {"城市观察", "咖啡与书", "设计日常", "旅行手记", "厨房故事", "摄影笔记", "读书会", "慢生活",
                            "科技速读", "电影夜", "城市骑行手册", "博物馆漫游", "手作时光", "建筑之美", "音乐现场",
                            "山野徒步", "早餐图鉴", "独立书店地图", "咖啡器具", "纸上旅行", "周末菜市场", "植物日记",
                            "老城记忆", "夜跑俱乐部", "好物清单"};
const char *kHeads[] = {
    "在城市里慢慢走：一条适合周末的散步路线", "手冲咖啡入门：从磨豆到萃取的十个细节",
    "独立书店还能活下去吗？我们走访了六家店", "周末露营装备清单，新手也能轻松出发",
    "设计灵感从哪里来：一位设计师的日常观察", "十部值得反复看的纪录片", "旧物改造：把一张老木桌变成书架",
    "家常菜谱：一碗好吃的番茄鸡蛋面", "摄影入门：如何拍好城市夜景", "城市骑行：沿河骑行的三条路线推荐",
    "一位老编辑的三十年：纸张、排版与读者之间的距离", "为什么我们越来越难读完一本书？",
    "在云南的雨季里，慢慢走完一条老茶马古道", "一张图看懂今年的消费电子新品", "家常菜里的时间：一锅红烧肉要炖多久",
    "远程办公两年后，我总结出的五条经验", "这座小城的早餐，值得你专程坐一趟绿皮车", "读《百年孤独》之前，你可以先知道这些",
    "新一代芯片如何改变我们的手机", "开源社区十年：从边缘到主流的变迁", "一文读懂大模型的推理成本", "量子计算离我们还有多远",
    "卫星互联网的商业逻辑", "数据库的下一个十年", "老城区的一百种早餐", "地铁末班车上的人们", "一条街道的三十年",
    "旧书店还能撑多久", "夜市里的手艺人", "一碗牛肉面的讲究", "南北方饺子的区别", "冬天去哈尔滨要准备什么",
    "如何坚持每天阅读一小时", "逆光人像的三个技巧", "手机夜景拍摄指南", "猫咪为什么喜欢纸箱", "冬天跑步如何保暖",
    "十分钟学会葱油拌面", "城市里的慢生活：周末去菜市场", "徒步川西：在海拔四千米看日出",
    "读书札记：《人间草木》里的四季", "一杯手冲咖啡的十个细节", "博物馆里的一天", "阳台种菜的第一年",
    "一座老建筑的修复笔记"};
const char *kDescs[] = {"值得收藏的一篇，作者写得很真诚。", "", "推荐给每一个爱读书的人。", "", "写得很清楚。",
                        "图片很美，文字也很克制。"};
const char *kTags[] = {"原创", "热门", "", "精选", "", ""};
const char *kColumns[] = {"科技", "财经", "文化", "旅行", "美食", "设计", "读书", "摄影", "健康", "职场"};
const char *kTopics[] = {"城市漫步", "咖啡地图", "独立书店", "周末露营", "设计灵感", "纪录片推荐",
                         "手冲咖啡", "旧物改造", "家常菜谱", "摄影入门", "城市骑行", "博物馆日"};
const char *kLabels[] = {"生活", "城市漫步", "周末去哪儿", "慢生活方式", "咖啡", "读书", "科技", "旅行"};
const char *kSayings[] = {
    "写得真好，周末也想去逛逛 [微笑]", "收藏了，慢慢看。", "第三段太有画面感了😊",
    "我家楼下的菜市场也是这样，早上六点就很热闹，卖菜的阿姨会多送一把葱，买豆腐的大叔会跟你聊上半天家常，这种烟火气是超市给不了的。",
    "[强][强][呲牙]", "已转给家里人看了", "作者的文字很温柔 😊", "期待下一篇！", "有同感，生活还是要慢下来。",
    "打卡 [呲牙]", "这个角度以前没想过，学到了。"};

// The one timestamp format stored in every created column, so that comparing the text orders the
// rows by time.
QString at(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Binds args to the 1-based SQLite parameters in order. An invalid QVariant binds NULL, integers
// and bool bind as int64, QByteArray binds as a blob, and anything else binds as UTF-8 text
// through toString. SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary QByteArray may
// go out of scope right after.
void bind(sqlite3_stmt *st, const QVariantList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(st, i + 1);
            break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}
}

// The query string wins. An empty query value falls back to the form body, so a parameter works
// from either a GET or a POST.
QString devParam(const TestRequest &r, const QString &key)
{
    const QString q = r.queryValue(key);
    return q.isEmpty() ? r.formValue(key) : q;
}

// Missing, non-numeric, zero and negative page values all become page 1.
int devPage(const TestRequest &r) { return qMax(1, devParam(r, QStringLiteral("page")).toInt()); }

DevWorld::~DevWorld()
{
    if (m_db)
        sqlite3_close(m_db);
}

// Local time in the shared timestamp format.
QString DevWorld::now() { return at(QDateTime::currentDateTime()); }

QString DevWorld::issueToken()
{
    // Id128 gives 32 hex digits with no braces or hyphens. A new session has user 0, meaning the
    // device is not signed in, and a failed insert returns an empty token.
    const QString token = QStringLiteral("dev-") + QUuid::createUuid().toString(QUuid::Id128);
    return exec(QStringLiteral("INSERT INTO sessions (token, user, created) VALUES (?, 0, ?)"), {token, now()}) ? token : QString();
}

// An empty token answers 0 without a query. An unknown token finds no row, its invalid value
// converts to 0, and so it also counts as signed out.
qint64 DevWorld::accountOf(const QByteArray &token)
{
    if (token.isEmpty())
        return 0;
    return value(QStringLiteral("SELECT user FROM sessions WHERE token = ?"), {QString::fromUtf8(token)}).toLongLong();
}

void DevWorld::setCloseUnanswered(const QString &path, bool on)
{
    if (on)
        m_closes.insert(path);
    else
        m_closes.remove(path);
}

void DevWorld::setHold(const QString &path, int ms)
{
    // A zero or negative hold removes the entry instead of storing it.
    if (ms > 0)
        m_holds.insert(path, ms);
    else
        m_holds.remove(path);
}

// An upsert: an existing token is moved to the account and keeps its created time, while an
// unknown one is inserted. An empty token binds nothing and returns false.
bool DevWorld::bindToken(const QByteArray &token, qint64 account)
{
    // A token the service did not issue (one kept from an earlier world) is taken as it is.
    return !token.isEmpty()
           && exec(QStringLiteral("INSERT INTO sessions (token, user, created) VALUES (?,?,?)"
                                  " ON CONFLICT(token) DO UPDATE SET user = excluded.user"),
                   {QString::fromUtf8(token), account, now()});
}

bool DevWorld::open(const QString &dir, bool reset, QString *error)
{
    auto fail = [&](const QString &t) {
        if (error)
            *error = t;
        return false;
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot create the data folder %1").arg(dir));
    m_file = QDir(dir).filePath(QStringLiteral("world.sqlite"));
    // The devices' sign-in is not part of the seed: a reset keeps it, so a Quiv signed in before
    // stays signed in after.
    const QList<QJsonObject> sessions = reset ? keptSessions() : QList<QJsonObject>();
    if (reset)
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_file + QLatin1String(suffix));
    // Decided after any reset removal, so a reset always rebuilds and seeds the file.
    const bool fresh = !QFile::exists(m_file);
    if (sqlite3_open(QFile::encodeName(m_file).constData(), &m_db) != SQLITE_OK)
        return fail(QStringLiteral("cannot open %1").arg(m_file));
    // Another program reading the file (sqlite3 in a terminal) is waited for, not failed on; in
    // write-ahead mode its reads do not hold up the service's writes at all.
    sqlite3_busy_timeout(m_db, 3000);
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (fresh) {
        // Built in one transaction so a broken start never leaves half a world behind.
        begin();
        // Sessions are restored after seeding, so a kept user id survives only if that user exists
        // in the new seed; any other becomes 0, meaning signed out. The last unnumbered ? comes
        // after ?2 and therefore takes index 3, which is why three arguments fill four
        // placeholders.
        auto restore = [&] {
            for (const QJsonObject &session : sessions)
                exec(QStringLiteral("INSERT OR IGNORE INTO sessions (token, user, created) VALUES"
                                    " (?, CASE WHEN EXISTS (SELECT 1 FROM users WHERE id = ?2) THEN ?2 ELSE 0 END, ?)"),
                     {session.value("token").toString(), session.value("user").toInteger(), session.value("created").toString()});
            return !m_failed;
        };
        // The error text is taken before closing, because it belongs to the connection. Removing
        // the file makes the next start treat it as fresh again.
        if (!createSchema() || !seed() || !restore() || !exec(QStringLiteral("PRAGMA user_version=%1").arg(kWorldVersion))) {
            const QString why = m_error;
            sqlite3_close(m_db);
            m_db = nullptr;
            QFile::remove(m_file);
            return fail(QStringLiteral("cannot seed %1: %2").arg(m_file, why));
        }
        // A COMMIT that fails sets m_failed, and the transaction is then rolled back.
        commit();
        if (m_failed)
            return fail(QStringLiteral("cannot seed %1: %2").arg(m_file, m_error));
    } else if (!value(QStringLiteral("SELECT count(*) FROM users")).isValid()) {
        return fail(QStringLiteral("%1 is not a development world (start with --reset)").arg(m_file));
    } else if (!upgrade()) {
        return fail(QStringLiteral("cannot bring %1 up to date: %2 (start with --reset)").arg(m_file, m_error));
    }
    // Leaves no failure flag or open transaction from startup for the first request.
    clearFailure();
    return true;
}

// The sessions of the world in m_file, read before a reset removes it; none from a file that is
// not a world.
QList<QJsonObject> DevWorld::keptSessions()
{
    QList<QJsonObject> out;
    // If the file does not exist, m_db is still null and closing it does nothing.
    if (!QFile::exists(m_file) || sqlite3_open(QFile::encodeName(m_file).constData(), &m_db) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return out;
    }
    sqlite3_busy_timeout(m_db, 3000);
    // A file that is not a world fails this query and yields no rows. clearFailure below drops
    // that failure, so the reset itself can go on.
    out = rows(QStringLiteral("SELECT token, user, created FROM sessions"));
    sqlite3_close(m_db);
    m_db = nullptr;
    clearFailure();
    return out;
}

// A world kept by an earlier service: its tables are rebuilt so that ids are never used twice,
// and devices get sessions; what it holds is kept.
bool DevWorld::upgrade()
{
    // A world already at kWorldVersion or newer is left as it is.
    if (value(QStringLiteral("PRAGMA user_version")).toInt() >= kWorldVersion)
        return true;
    clearFailure();
    begin();
    // Each counted table is rebuilt under its AUTOINCREMENT schema and its rows copied back.
    // SELECT * works because the old and new tables have the same columns in the same order.
    for (const char *table : kCountedTables) {
        const QString name = QString::fromLatin1(table);
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO old_%1").arg(name));
        exec(schemaOf(name));
        exec(QStringLiteral("INSERT INTO %1 SELECT * FROM old_%1").arg(name));
        exec(QStringLiteral("DROP TABLE old_%1").arg(name));
    }
    // Worlds older than sessions get an empty sessions table; devices then start signed out.
    if (!count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sessions'")))
        exec(schemaOf(QStringLiteral("sessions")));
    exec(QStringLiteral("PRAGMA user_version=%1").arg(kWorldVersion));
    // Read before commit, because commit handles m_failed itself.
    const bool ok = !m_failed;
    commit();
    return ok;
}

void DevWorld::commit()
{
    // m_failed set by any statement of the transaction turns the commit into a rollback, so one
    // failed step undoes the whole batch.
    if (m_failed)
        exec(QStringLiteral("ROLLBACK"));
    else if (!exec(QStringLiteral("COMMIT")))
        exec(QStringLiteral("ROLLBACK"));
}

void DevWorld::clearFailure()
{
    m_failed = false;
    // A transaction a failed request left open goes, so the next request starts clean.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool DevWorld::exec(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no world");
        m_failed = true;
        return false;
    }
    bind(st, args);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    // m_failed stays set until clearFailure, while m_error is only overwritten by the next
    // failure.
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_failed = true;
        return false;
    }
    return true;
}

// Each row becomes a JSON object keyed by column name. Integers stay qint64, floats become doubles
// and NULLs become JSON null, while text and any other type are read as UTF-8 text. Two columns
// with the same name would overwrite each other, which is why joins alias clashing columns, as
// article does with magazine_title.
QList<QJsonObject> DevWorld::rows(const QString &sql, const QVariantList &args)
{
    QList<QJsonObject> out;
    sqlite3_stmt *st = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no world");
        m_failed = true;
        return out;
    }
    bind(st, args);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QJsonObject o;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: o.insert(name, qint64(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: o.insert(name, sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: o.insert(name, QJsonValue()); break;
            default:
                o.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                 sqlite3_column_bytes(st, c)));
            }
        }
        out.append(o);
    }
    if (rc != SQLITE_DONE) {
        // A read that could not finish is no answer: "nothing there" would be a false one.
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_failed = true;
    }
    sqlite3_finalize(st);
    return out;
}

// An empty object means either no row or a failed query; m_failed tells the two apart.
QJsonObject DevWorld::row(const QString &sql, const QVariantList &args)
{
    const QList<QJsonObject> r = rows(sql, args);
    return r.isEmpty() ? QJsonObject() : r.first();
}

// r.begin() is the first key in QJsonObject's sorted key order, not the first column, so this is
// only meant for queries with a single column. No row gives an invalid QVariant.
QVariant DevWorld::value(const QString &sql, const QVariantList &args)
{
    const QJsonObject r = row(sql, args);
    return r.isEmpty() ? QVariant() : r.begin().value().toVariant();
}

// Reads the first column of the first row as raw bytes. No row gives an empty array, and a failure
// sets m_failed but leaves m_error as it was.
QByteArray DevWorld::blob(const QString &sql, const QVariantList &args)
{
    QByteArray out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_failed = true;
        return out;
    }
    bind(st, args);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    else if (rc != SQLITE_DONE)
        m_failed = true;
    sqlite3_finalize(st);
    return out;
}

// The rowid of this connection's last insert, or 0 when the statement failed.
qint64 DevWorld::insert(const QString &sql, const QVariantList &args)
{
    return exec(sql, args) ? qint64(sqlite3_last_insert_rowid(m_db)) : 0;
}

// Like value, this takes the first key of each row, so the query must select a single id column.
// Rows come back in query order.
QList<qint64> DevWorld::ids(const QString &sql, const QVariantList &args)
{
    QList<qint64> out;
    for (const QJsonObject &r : rows(sql, args))
        out.append(r.begin().value().toInteger());
    return out;
}

// Stops at the first table that cannot be created, leaving m_error naming it.
bool DevWorld::createSchema()
{
    for (const char *s : kSchema)
        if (!exec(QString::fromUtf8(s)))
            return false;
    return true;
}

// The seed: a small world in which every list names things that exist.
bool DevWorld::seed()
{
    bool ok = true;
    // exec is evaluated before the && ok, so every statement still runs after a failure and ok
    // ends false if any one failed.
    auto run = [&](const QString &sql, const QVariantList &args) { ok = exec(sql, args) && ok; };
    const QString userSql = QStringLiteral("INSERT INTO users (id, nickname, mobile, description, title, private) VALUES (?,?,?,?,?,?)");
    run(userSql, {kMe, QStringLiteral("开发用户"), QStringLiteral("13800138000"), QStringLiteral("本地开发服务的账号"), 0, 0});
    const int users = int(std::size(kNames));
    for (int i = 0; i < users; ++i)
        run(userSql, {700 + i, QString::fromUtf8(kNames[i]), QStringLiteral("139%1").arg(10000700 + i * 2, 8, 10, QLatin1Char('0')),
                      QString::fromUtf8(kAbouts[i % std::size(kAbouts)]), i % 4 == 0 ? 1 : 0, i == 17 ? 1 : 0});

    for (int i = 0; i < int(std::size(kColumns)); ++i)
        run(QStringLiteral("INSERT INTO columns VALUES (?,?,?)"), {i + 1, QString::fromUtf8(kColumns[i]), i < 3 ? 1 : 0});
    for (int i = 0; i < int(std::size(kLabels)); ++i)
        run(QStringLiteral("INSERT INTO labels VALUES (?,?)"), {400 + i, QString::fromUtf8(kLabels[i])});

    // All seeded times count back from this fixed start, so a rebuilt world has the same times
    // every time.
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 30));
    const QString magSql = QStringLiteral(
        "INSERT INTO magazines (id, owner, title, description, cover, created, base_subscribers, official, is_default)"
        " VALUES (?,?,?,?,?,?,?,?,?)");
    struct Own { int id; const char *title; const char *desc; int articles; };
    const Own own[] = {{2001, "开发者的读书笔记", "记录每天读到的好文章，技术、阅读与生活。", 6},
                       {2002, "随手收藏", "", 1},
                       {2003, "周末厨房", "一周一道家常菜。", 2},
                       {2004, "跑步日记", "从五公里到半程马拉松。", 2},
                       {2005, "摄影入门", "光线、构图与后期的笔记。", 2},
                       {2006, "家有萌宠", "猫猫狗狗的日常。", 1}};
    QList<QPair<int, int>> magazineArticles; // magazine, how many
    for (const Own &m : own) {
        // The owned magazines belong to kMe. All of them have a cover except 2002, and only 2001
        // is the default one. For 2001, the created time is start minus 299 days.
        run(magSql, {m.id, kMe, QString::fromUtf8(m.title), QString::fromUtf8(m.desc), m.id != 2002 ? 1 : 0,
                     at(start.addDays(-300 + m.id % 10)), 0, 0, m.id == 2001 ? 1 : 0});
        magazineArticles.append({m.id, m.articles});
    }
    const int others = int(std::size(kMagazines));
    for (int i = 0; i < others; ++i) {
        const QString title = QString::fromUtf8(kMagazines[i]);
        // Owners cycle through all but the last other user, so 719 owns no magazine and magazine
        // 518 (i = 18) gives 718. Only 500 is official.
        run(magSql, {500 + i, 700 + i % (users - 1), title, QStringLiteral("收集%1相关的好文章，每周更新。").arg(title), 1,
                     at(start.addDays(-200 + i)), 0, i == 0 ? 1 : 0, 0});
        // The last other magazine is left without articles, so an empty magazine is always
        // available.
        magazineArticles.append({500 + i, i == others - 1 ? 0 : 5});
    }

    // Articles: the column of each is its site-wide category; column 8 starts empty.
    const int columnCycle[] = {1, 2, 3, 4, 5, 6, 7, 9, 10};
    const QString artSql = QStringLiteral(
        "INSERT INTO articles (id, magazine, title, description, column_id, picture, created, views, star, readable, tag)"
        " VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    qint64 id = 3001;
    int n = 0;
    const int heads = int(std::size(kHeads));
    // Articles are numbered from 3001 in magazine order. The owned magazines come first and take
    // 3001–3014, with 2001 holding 3001–3006, and then magazine 500 holds 3015–3019, 501 holds
    // 3020–3024, and so on.
    for (const auto &ma : magazineArticles) {
        const QString magTitle = ma.first >= 2001 ? QString() : QString::fromUtf8(kMagazines[ma.first - 500]);
        for (int k = 0; k < ma.second; ++k, ++n, ++id) {
            QString title = QString::fromUtf8(kHeads[n % heads]);
            // Heads repeat once n passes the pool size, so later titles are prefixed with their
            // magazine's title. The owned magazines' fourteen articles come first and stay below
            // that size, so their empty magTitle is never used.
            if (n >= heads)
                title = magTitle + QStringLiteral("｜") + title;
            // Newer n is older: created is start − n·2h − (n mod 5)·10min. For n = 3, that is 6 h
            // 30 min earlier. Pictures are left out when n mod 3 is 2, stars go to n divisible by
            // 5, and every even n is readable.
            run(artSql, {id, ma.first, title, QString::fromUtf8(kDescs[n % 6]), columnCycle[n % 9], n % 3 != 2 ? 1 : 0,
                         at(start.addSecs(-qint64(n) * 2 * 3600 - (n % 5) * 600)), 120 + (n * 37) % 2000, n % 5 == 0 ? 1 : 0,
                         n % 2 == 0 ? 1 : 0, QString::fromUtf8(kTags[n % 6])});
            // Every tenth article (n mod 10 = 9) has no labels. The rest get two different labels,
            // because an offset of 3 never wraps to the same value mod 8.
            if (n % 10 != 9) {
                run(QStringLiteral("INSERT INTO article_labels VALUES (?,?)"), {id, 400 + n % 8});
                run(QStringLiteral("INSERT INTO article_labels VALUES (?,?)"), {id, 400 + (n + 3) % 8});
            }
        }
    }
    const qint64 lastArticle = id - 1;
    // Two of the user's articles were collected from other magazines: copies of them, as collecting
    // makes one (the same page, title, recommendation and picture).
    for (const auto &[origin, copy] : {std::pair<qint64, qint64>{3020, 3002}, {3031, 3004}})
        run(QStringLiteral("UPDATE articles SET source = o.id, title = o.title, description = o.description,"
                           " picture = o.picture, picture_file = o.picture_file, link = o.link, readable = o.readable"
                           " FROM (SELECT * FROM articles WHERE id = ?) AS o WHERE articles.id = ?"),
            {origin, copy});

    // Comments: a long thread, a short one and a middle one, the user's own among them.
    const qint64 threads[][2] = {{3015, 23}, {3016, 4}, {3017, 12}};
    for (const auto &t : threads)
        for (int c = 0; c < t[1]; ++c) {
            // kMe writes comments 2 and 15, so thread 3015 has two of the user's comments, thread
            // 3016 (only four comments) has one, and thread 3017 has one.
            const bool mine = c == 2 || c == 15;
            run(QStringLiteral("INSERT INTO comments (article, user, content, created) VALUES (?,?,?,?)"),
                {t[0], mine ? kMe : 700 + (c % 8), QString::fromUtf8(kSayings[(c + t[0]) % 11]),
                 at(start.addSecs(-c * 2700 - (t[0] % 3) * 600))});
        }

    // Special topics: even ids take contributions (306 is paused), 305 is offline, 311 closed to new
    // subscribers, 307 holds nothing yet.
    for (int i = 0; i < int(std::size(kTopics)); ++i) {
        const int sid = 300 + i;
        const QString name = QString::fromUtf8(kTopics[i]);
        run(QStringLiteral("INSERT INTO specials VALUES (?,?,?,?,?,?,?,?)"),
            {sid, name, QStringLiteral("关于%1的好文章都收在这里。欢迎把你读到的好内容投稿进来，编辑会每周挑选更新。").arg(name),
             sid % 2 == 0 ? 1 : 0, sid == 306 ? 1 : 0, sid == 305 ? 1 : 0, sid == 311 ? 1 : 0, 0});
        if (sid == 307)
            continue;
        int placed = 0;
        // Each topic takes up to 20 articles, starting at 3015 + i and stepping by 5. Topic 300
        // gets 3015, 3020, … 3110. Every other placement names a contributing user, and the rest
        // have commit_user 0.
        for (qint64 a = 3015 + i; a <= lastArticle && placed < 20; a += 5, ++placed)
            run(QStringLiteral("INSERT INTO special_articles VALUES (?,?,?,?)"),
                {sid, a, placed % 2 == 0 ? 700 + placed % 8 : 0, at(start.addSecs(-placed * 3600))});
    }

    // The signed-in user's subscriptions, follows and columns.
    for (int m : {500, 501, 503, 504, 506, 507, 509, 510, 512, 513, 515, 516, 518, 519, 521, 522})
        run(QStringLiteral("INSERT INTO subscriptions (user, kind, target, created) VALUES (?,?,?,?)"),
            {kMe, QStringLiteral("magazine"), m, at(start.addDays(-m % 30))});
    for (int s : {300, 302, 305, 307, 311})
        run(QStringLiteral("INSERT INTO subscriptions (user, kind, target, created) VALUES (?,?,?,?)"),
            {kMe, QStringLiteral("special"), s, at(start.addDays(-s % 30))});
    // Other users subscribe too, so every count is a list that can be opened.
    for (int i = 0; i < users; ++i)
        for (int k = 0; k < 5; ++k) {
            // Taking the modulo of one fewer than the magazine count keeps every other user off
            // the last, empty magazine (524).
            const int m = 500 + (i * 3 + k) % (others - 1);
            run(QStringLiteral("INSERT OR IGNORE INTO subscriptions (user, kind, target, created) VALUES (?,?,?,?)"),
                {700 + i, QStringLiteral("magazine"), m, at(start.addDays(-(i + k) % 40))});
            const int s = 300 + (i + k * 4) % 12;
            // Only the first three k add a topic, and offline topic 305 is never given other
            // subscribers.
            if (k < 3 && s != 305)
                run(QStringLiteral("INSERT OR IGNORE INTO subscriptions (user, kind, target, created) VALUES (?,?,?,?)"),
                    {700 + i, QStringLiteral("special"), s, at(start.addDays(-(i + k) % 40))});
        }
    for (const auto &us : {QPair<int, int>{701, 2001}, {702, 2001}, {703, 2003}})
        run(QStringLiteral("INSERT OR IGNORE INTO subscriptions (user, kind, target, created) VALUES (?,?,?,?)"),
            {us.first, QStringLiteral("magazine"), us.second, at(start.addDays(-3))});
    for (int u : {700, 701, 702, 703})
        run(QStringLiteral("INSERT INTO follows VALUES (?,?)"), {kMe, u});
    for (int u : {700, 704, 705, 706, 708})
        run(QStringLiteral("INSERT INTO follows VALUES (?,?)"), {u, kMe});
    // Each of users 700–718 follows the users 1, 2 and 5 places ahead in a ring of 19, so user 719
    // is left out of these follows.
    for (int i = 0; i < users - 1; ++i)
        for (int d : {1, 2, 5})
            run(QStringLiteral("INSERT OR IGNORE INTO follows VALUES (?,?)"), {700 + i, 700 + (i + d) % (users - 1)});
    for (qint64 a : {3015, 3017, 3020})
        run(QStringLiteral("INSERT INTO likes VALUES (?,?)"), {kMe, a});

    // The message centre: eighteen messages that lead to things of this world.
    const QString firstTitle = value(QStringLiteral("SELECT title FROM articles WHERE id = 3016")).toString();
    for (int i = 0; i < 18; ++i) {
        QString content, rel, href;
        qint64 sender = 0;
        // Four messages share each day back from start, and within a day they are offset by (i mod
        // 10) hours. For example, i = 5 is 1 day 5 hours before start.
        const QString when = at(start.addSecs(-qint64(i / 4) * 86400 - (i % 10) * 3600));
        // The kind cycles every five messages. Kind 0 names a follower, with sender 700 + i mod
        // 19. The last kind carries no rel or href, so that message leads nowhere.
        switch (i % 5) {
        case 0:
            sender = 700 + i % (users - 1);
            content = QString::fromUtf8(kNames[sender - 700]) + QStringLiteral("关注了你");
            rel = QStringLiteral("user.home");
            href = QStringLiteral("/api.php/user/home?id=%1").arg(sender);
            break;
        case 1:
            content = QStringLiteral("你收集的文章《%1》被推荐到了首页，快去看看大家的评论吧").arg(firstTitle);
            rel = QStringLiteral("article.detail");
            href = QStringLiteral("/api.php/article/detail?id=3016");
            break;
        case 2:
            content = QStringLiteral("夏日阅读季：每天收入一篇好文章，赢取精美礼品");
            rel = QStringLiteral("redirect.url");
            href = QStringLiteral("/pages/activity.html");
            break;
        case 3:
            content = QStringLiteral("荟页《城市观察》有 5 篇新文章");
            rel = QStringLiteral("magazine.detail");
            href = QStringLiteral("/api.php/magazine/detail?id=500");
            break;
        default:
            content = QStringLiteral("欢迎来到荟页！");
            break;
        }
        // Message ids 4000–4017 all go to kMe, and messages 7 and 17 are locked.
        run(QStringLiteral("INSERT INTO messages VALUES (?,?,?,?,?,?,?,?)"),
            {4000 + i, kMe, content, rel, href, sender, when, i % 10 == 7 ? 1 : 0});
    }
    if (!ok)
        return false;
    return true;
}

// ---------------------------------------------------------------- addresses

QString DevWorld::img(const QString &name, int w, int h) const
{
    // For example, img("user700", 120, 120) gives m_base + "/img/user700.png?w=120&h=120".
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(m_base, name).arg(w).arg(h);
}

QString DevWorld::page(const QString &kind, qint64 id) const
{
    return QStringLiteral("%1/pages/%2/%3.html").arg(m_base, kind).arg(id);
}

QJsonObject DevWorld::picture(const QString &name, int w, int h, qint64 fileId) const
{
    // An uploaded file, when there is one, takes the place of the generated image.
    if (fileId > 0)
        return QJsonObject{{"src", QStringLiteral("%1/upload/%2.png").arg(m_base).arg(fileId)}, {"file_id", fileId}};
    return QJsonObject{{"src", img(name, w, h)}, {"file_id", 0}};
}

QJsonObject DevWorld::action(const QString &rel, const QString &method, const QString &query) const
{
    // Every dot becomes a slash, so "article.comment_add" points to /api.php/article/comment_add
    // under m_base. A query, when given, follows a '?'.
    QString href = m_base + QStringLiteral("/api.php/") + QString(rel).replace(QLatin1Char('.'), QLatin1Char('/'));
    if (!query.isEmpty())
        href += QLatin1Char('?') + query;
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", href}};
}

QJsonArray DevWorld::actions(const QStringList &rels) const
{
    static const QStringList writes{
        "article.add", "article.add_to_magazine", "article.author_not_recommend", "article.author_recommend",
        "article.comment_add", "article.comment_delete", "article.delete", "article.edit", "article.like",
        "article.recommend", "article.report", "article.share", "article.unlike", "article.log_access",
        "magazine.add", "magazine.delete", "magazine.edit", "magazine.report", "magazine.share", "magazine.subscribe",
        "magazine.unsubscribe", "my.category_edit", "my.edit", "my.message_delete", "special.commit", "special.report",
        "special.subscribe", "special.unsubscribe", "subscribe.viewed", "user.follow", "user.unfollow",
        "contacts.check_data", "contacts.invite", "main.upload_img", "main.feedback", "account.change_pwd"};
    QJsonArray out;
    for (const QString &rel : rels) {
        // Names in the write list get POST and every other name gets GET. The topic subscribe,
        // unsubscribe and report actions also declare that they take an id parameter.
        QJsonObject a = action(rel, writes.contains(rel) ? QStringLiteral("POST") : QStringLiteral("GET"));
        if (rel == QLatin1String("special.subscribe") || rel == QLatin1String("special.unsubscribe")
            || rel == QLatin1String("special.report"))
            a.insert("params", "id");
        out.append(a);
    }
    return out;
}

// ---------------------------------------------------------------- records

bool DevWorld::articleExists(qint64 id)
{
    // Only articles are soft-deleted, so only this check filters deleted = 0.
    return count(QStringLiteral("SELECT count(*) FROM articles WHERE id = ? AND deleted = 0"), {id}) > 0;
}
bool DevWorld::magazineExists(qint64 id)
{
    return count(QStringLiteral("SELECT count(*) FROM magazines WHERE id = ?"), {id}) > 0;
}
bool DevWorld::userExists(qint64 id) { return count(QStringLiteral("SELECT count(*) FROM users WHERE id = ?"), {id}) > 0; }
bool DevWorld::specialExists(qint64 id)
{
    return count(QStringLiteral("SELECT count(*) FROM specials WHERE id = ?"), {id}) > 0;
}

QJsonObject DevWorld::user(qint64 id)
{
    const QJsonObject u = row(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    if (u.isEmpty())
        return {};
    // Counts are for the user asked about. following_status and follower_status instead compare
    // that user with m_viewer and are 1 or 0, because each follow pair is a primary key.
    const QVariantList me{id};
    const qint64 following = count(QStringLiteral("SELECT count(*) FROM follows WHERE follower = ?"), me);
    const qint64 followers = count(QStringLiteral("SELECT count(*) FROM follows WHERE followee = ?"), me);
    const QString mobile = u.value("mobile").toString();
    // username repeats the mobile number, and create_time is the same fixed text for every user.
    return QJsonObject{
        {"id", id},
        {"username", mobile},
        {"mobile", mobile},
        {"nickname", u.value("nickname")},
        {"sex", u.value("sex")},
        {"description", u.value("description")},
        {"img_info", picture(QStringLiteral("user%1").arg(id), 120, 120, u.value("head_file").toInteger())},
        {"title", u.value("title")},
        {"title_text", u.value("title").toInteger() ? QStringLiteral("认证用户") : QString()},
        {"status", 1},
        {"status_text", QStringLiteral("正常")},
        {"create_time", QStringLiteral("2026-01-01 08:00:00")},
        {"magazine_count", count(QStringLiteral("SELECT count(*) FROM magazines WHERE owner = ?"), me)},
        {"article_count", count(QStringLiteral("SELECT count(*) FROM articles a JOIN magazines m ON a.magazine = m.id"
                                               " WHERE m.owner = ? AND a.deleted = 0"), me)},
        {"subscribe_count", count(QStringLiteral("SELECT count(*) FROM subscriptions WHERE user = ?"), me)},
        {"following_count", following},
        {"follower_count", followers},
        {"following_status", count(QStringLiteral("SELECT count(*) FROM follows WHERE follower = ? AND followee = ?"), {m_viewer, id})},
        {"follower_status", count(QStringLiteral("SELECT count(*) FROM follows WHERE follower = ? AND followee = ?"), {id, m_viewer})}};
}

QJsonObject DevWorld::magazine(qint64 id)
{
    const QJsonObject m = row(QStringLiteral("SELECT * FROM magazines WHERE id = ?"), {id});
    if (m.isEmpty())
        return {};
    const QString title = m.value("title").toString();
    const QString desc = m.value("description").toString();
    const qint64 owner = m.value("owner").toInteger();
    // A magazine shows a cover when its cover flag is set or it has an uploaded cover. Otherwise
    // src is empty, as for seeded magazine 2002.
    const QJsonObject cover = m.value("cover").toInteger() || m.value("cover_file").toInteger()
                                  ? picture(QStringLiteral("cover%1").arg(id), 240, 240, m.value("cover_file").toInteger())
                                  : QJsonObject{{"src", QString()}};
    const qint64 subscribers = count(QStringLiteral("SELECT count(*) FROM subscriptions WHERE kind = 'magazine' AND target = ?"), {id});
    return QJsonObject{
        {"id", id},
        {"title", title},
        {"description", desc},
        {"img_info", cover},
        {"subscribe_count", m.value("base_subscribers").toInteger() + subscribers},
        {"article_count", count(QStringLiteral("SELECT count(*) FROM articles WHERE magazine = ? AND deleted = 0"), {id})},
        {"user_id", owner},
        {"user", QJsonObject{{"id", owner}, {"nickname", value(QStringLiteral("SELECT nickname FROM users WHERE id = ?"), {owner}).toString()}}},
        {"is_subscribed", count(QStringLiteral("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?"),
                                {m_viewer, id})},
        {"create_time", m.value("created")},
        {"share", QJsonObject{{"title", title}, {"desc", desc}, {"url", page(QStringLiteral("magazine"), id)},
                              {"picUrl", img(QStringLiteral("cover%1").arg(id), 200, 200)}}}};
}

QJsonObject DevWorld::article(qint64 id)
{
    // Joined with the magazine for its title and owner. Aliasing m.title keeps it from overwriting
    // the article's own title in rows().
    const QJsonObject a = row(QStringLiteral(
        "SELECT a.*, m.title AS magazine_title, m.owner AS owner FROM articles a JOIN magazines m ON a.magazine = m.id"
        " WHERE a.id = ? AND a.deleted = 0"), {id});
    if (a.isEmpty())
        return {};
    const QString title = a.value("title").toString();
    const QString desc = a.value("description").toString();
    const qint64 owner = a.value("owner").toInteger();
    const qint64 magazineId = a.value("magazine").toInteger();
    // The article's own address: the link it was published with; a copy collected from another
    // magazine is the same page as its origin. An article of the seed, which has no link, is a page
    // of this service.
    const qint64 origin = a.value("source").toInteger() ? a.value("source").toInteger() : id;
    const QString link = a.value("link").toString();
    // For example, copy 3002 has no link and source 3020, so its url is the service page for
    // article 3020.
    const QString url = link.isEmpty() ? page(QStringLiteral("article"), origin) : link;
    const QJsonObject u = row(QStringLiteral("SELECT nickname, title, head_file FROM users WHERE id = ?"), {owner});
    const qint64 likes = count(QStringLiteral("SELECT count(*) FROM likes WHERE article = ?"), {id});
    QJsonObject o{
        {"id", id},
        {"title", title},
        {"description", desc},
        {"url", url},
        {"create_time", a.value("created")},
        {"view_count", a.value("views")},
        {"like_count", a.value("views").toInteger() / 20 + likes},
        {"comment_count", count(QStringLiteral("SELECT count(*) FROM comments WHERE article = ?"), {id})},
        {"tag", a.value("tag")},
        {"author_recommend", a.value("star")},
        {"is_like", count(QStringLiteral("SELECT count(*) FROM likes WHERE user = ? AND article = ?"), {m_viewer, id})},
        {"magazine_id", magazineId},
        {"category_id", a.value("column_id")},
        {"user_id", owner},
        {"magazine", QJsonObject{{"id", magazineId}, {"title", a.value("magazine_title")}}},
        {"user", QJsonObject{{"id", owner}, {"nickname", u.value("nickname")}, {"title", u.value("title")},
                             {"img_info", picture(QStringLiteral("user%1").arg(owner), 80, 80, u.value("head_file").toInteger())}}},
        {"share", QJsonObject{{"title", title}, {"desc", desc}, {"url", url},
                              {"picUrl", a.value("picture").toInteger() ? img(QStringLiteral("article%1").arg(id), 200, 200) : QString()}}}};
    // The picture fields are only present when there is a picture. share.picUrl above looks only
    // at the picture flag and ignores an uploaded file.
    if (a.value("picture").toInteger() || a.value("picture_file").toInteger()) {
        const QJsonObject pic = picture(QStringLiteral("article%1").arg(id), 240, 188, a.value("picture_file").toInteger());
        o.insert("img_url", pic.value("src"));
        o.insert("img_info", pic);
    }
    if (a.value("readable").toInteger())
        o.insert("read_url", page(QStringLiteral("read"), id));
    if (const qint64 source = a.value("source").toInteger()) {
        // This lookup does not filter deleted articles, so a copy still names its source magazine
        // after the origin is deleted.
        const QJsonObject s = row(QStringLiteral("SELECT m.id, m.title, m.owner FROM articles a JOIN magazines m ON a.magazine = m.id"
                                                 " WHERE a.id = ?"), {source});
        if (!s.isEmpty())
            o.insert("source_magazine", QJsonObject{{"id", s.value("id")}, {"title", s.value("title")}});
    }
    return o;
}

QJsonObject DevWorld::special(qint64 id)
{
    const QJsonObject s = row(QStringLiteral("SELECT * FROM specials WHERE id = ?"), {id});
    if (s.isEmpty())
        return {};
    const qint64 subscribers = count(QStringLiteral("SELECT count(*) FROM subscriptions WHERE kind = 'special' AND target = ?"), {id});
    return QJsonObject{
        {"id", id},
        {"name", s.value("name")},
        {"describe", s.value("describe")},
        {"allow_commit", s.value("allow_commit")},
        {"article_count", count(QStringLiteral("SELECT count(*) FROM special_articles sa JOIN articles a ON sa.article = a.id"
                                               " WHERE sa.special = ? AND a.deleted = 0"), {id})},
        {"subscribe_count", s.value("base_subscribers").toInteger() + subscribers},
        {"is_subscribed", count(QStringLiteral("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'special' AND target = ?"),
                                {m_viewer, id})},
        {"img_info", picture(QStringLiteral("special%1").arg(id), 520, 250)}};
}

namespace {
// Keeps the order of ids and drops any id whose builder returns an empty object (missing, or a
// deleted article), so the result can be shorter than ids.
template <typename F>
QJsonArray many(const QList<qint64> &ids, F one)
{
    QJsonArray out;
    for (qint64 id : ids) {
        const QJsonObject o = one(id);
        if (!o.isEmpty())
            out.append(o);
    }
    return out;
}
}

QJsonArray DevWorld::articles(const QList<qint64> &ids) { return many(ids, [this](qint64 i) { return article(i); }); }
QJsonArray DevWorld::magazines(const QList<qint64> &ids) { return many(ids, [this](qint64 i) { return magazine(i); }); }
QJsonArray DevWorld::users(const QList<qint64> &ids) { return many(ids, [this](qint64 i) { return user(i); }); }
QJsonArray DevWorld::specials(const QList<qint64> &ids) { return many(ids, [this](qint64 i) { return special(i); }); }
