#include "BaseLib/Tool/DataStore/BXCDataHelper.h"

#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/ProcessStats.h"
#include "Platform/Foundation/SQLiteStoreFile.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QTimer>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <cmath>

const QString BXCDataHelper::kUserActiveStateKey = QStringLiteral("User_Active_State");
const QString BXCDataHelper::kStoreReadyNotice = QStringLiteral("BXAccountStoreReady");

namespace {
// The id of the account a row says is signed in, 0 for a guest.
qint64 signedInId(const ATAccountPtr &row)
{
    return row && row->active() ? row->base_id() : 0;
}

// Called as the account row is about to change: once the change is made, the writes kept for an
// account are waited for while it is signed in, another account's or a guest's none of them; they
// stay kept for their account's next sign-in.
auto followSignIn(const ATAccountPtr &row)
{
    return qScopeGuard([before = signedInId(row)] {
        if (signedInId(BXCDataHelper::sharedInstance()->account()) != before)
            BXUnknownWrites::accountChanged();
    });
}

struct Begun {
    qint64 id;
    QString rel;
};
// Account writes taken out of the store by this process (the keeper takes them out off the main
// thread, so a read meanwhile may still find them).
QSet<qint64> g_forgotten;
// The writes this process began whose answer it has not handled, and how many it began.
QSet<qint64> g_writesOfThisRun;
quint64 g_writesBegunHere = 0;
// Where each kept write stands in the order of writes of this run (see keptAccountWrites).
quint64 g_earlierWritesAsOf = 0;
QHash<qint64, quint64> g_unansweredAsOf;

std::unique_ptr<BXCDataHelper, void (*)(BXCDataHelper *)> &instance()
{
    static std::unique_ptr<BXCDataHelper, void (*)(BXCDataHelper *)> p(nullptr, nullptr);
    return p;
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Text form of a scalar; nil for an absent key, null, a list or an object.
QString textForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return BXValue(v).stringValue();
    default:
        return QString();
    }
}

// A number kept as given; a text counts when it is a number, anything else is nil.
std::optional<qint64> numberForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return BXValue(v).longLongValue();
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.0e18)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The debug log never sees the token or the mobile number.
QJsonValue redacted(const QJsonValue &v)
{
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == QLatin1String("token") || it.key() == QLatin1String("mobile"))
                it.value() = QStringLiteral("<hidden>");
            else
                it.value() = redacted(it.value());
        }
        return o;
    }
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue &e : v.toArray())
            a.append(redacted(e));
        return a;
    }
    return v;
}
}

BXCDataHelper *BXCDataHelper::sharedInstance()
{
    auto &p = instance();
    // The store is the home's: one opened in another home (tests switch homes) is left for this one's.
    if (p && p->m_home != AppPaths::home())
        resetForTests();
    if (!p)
        p = std::unique_ptr<BXCDataHelper, void (*)(BXCDataHelper *)>(new BXCDataHelper,
                                                                     [](BXCDataHelper *h) { delete h; });
    return p.get();
}

void BXCDataHelper::resetForTests()
{
    instance().reset();
    // What this run knew of the store's kept rows goes with it, a take-back its keeper never
    // finished included: the sends would wait for that for good.
    BXUnknownWrites::resetForTests();
    g_forgotten.clear();
    // The next start is a new process's: no write of its own is on its way.
    g_writesOfThisRun.clear();
    g_earlierWritesAsOf = 0;
    g_unansweredAsOf.clear();
}

QString BXCDataHelper::storePath()
{
    return OutboxStore::path();
}

BXCDataHelper::BXCDataHelper()
    : m_home(AppPaths::home())
{
    openStore();
}

BXCDataHelper::~BXCDataHelper() = default;

namespace {
bool prepareTables(SQLiteDB &db)
{
    return db.exec(ATAccount::createStatement()) && db.exec(ATSetting::createStatement())
           && db.exec(ATSerchHistory::createStatement()) && OutboxStore::prepare(db);
}
const QString kStoreName = QStringLiteral("account store");

// Writes an earlier version kept whose answer never came (a table of its own, one JSON text each), taken
// into the outbox as unknown writes, in one transaction with the table's end, on the keeper's thread: the
// start does not wait for them, and the reads of what is kept come after them.
void takeInEarlierUnknownWrites(OutboxKeeper &keeper)
{
    auto said = std::make_shared<QString>();
    keeper.run([said](OutboxStore *outbox) {
        if (!outbox)
            return;
        const auto convert = [](const QByteArray &body) -> std::optional<OutboxWrite> {
            const QJsonObject o = QJsonDocument::fromJson(body).object();
            OutboxWrite w{0, OutboxStore::kEarlierProgram, 0, OutboxWrite::State::Unknown, o.value(QStringLiteral("rel")).toString()};
            for (const QJsonValue &p : o.value(QStringLiteral("params")).toArray())
                w.params.append({p.toArray().at(0).toString(), p.toArray().at(1).toVariant()});
            w.href = o.value(QStringLiteral("href")).toString();
            w.notes = QJsonObject{{QStringLiteral("idKey"), o.value(QStringLiteral("idKey"))},
                                  {QStringLiteral("excluded"), o.value(QStringLiteral("excluded"))},
                                  {QStringLiteral("sameSince"), o.value(QStringLiteral("sameSince"))},
                                  {QStringLiteral("shows"), o.value(QStringLiteral("match"))}};
            return w;
        };
        // Not now (another program's lock): the table stays, and the next start takes it in.
        const int taken = outbox->takeInEarlier(QStringLiteral("ATUnknownWrite"), convert);
        if (taken > 0)
            *said = QStringLiteral("%1 write(s) an earlier version kept taken in").arg(taken);
        else if (taken < 0)
            *said = QStringLiteral("the writes an earlier version kept could not be taken in now: ") + outbox->lastError();
    }, QCoreApplication::instance(), [said] {
        if (said->isEmpty())
            return;
        BXLog(*said);
        ProcessStats::releaseFreeMemory();
    });
}
}

void BXCDataHelper::openStore()
{
    auto db = std::make_shared<BXSQLiteDB>();
    // The store holds the token: owner-only file in an owner-only folder. The main thread does not wait
    // for another program's lock: a store held locked is waited for off it (waitForLock).
    const SQLiteStoreFile::Opened opened = SQLiteStoreFile::open(*db, storePath(), 0, prepareTables, kStoreName);
    if (opened.state == SQLiteStoreFile::State::Failed) {
        fail(QStringLiteral("cannot open the account store: ") + opened.error);
        return;
    }
    m_db = std::move(db);
    useConnection();
    if (opened.state == SQLiteStoreFile::State::Ready) {
        m_ready = true;
        m_outbox = std::make_unique<OutboxStore>(m_db);
        m_keeper = std::make_unique<OutboxKeeper>(storePath());
        takeInEarlierUnknownWrites(*m_keeper);
        return;
    }
    // Locked by another program: the run goes on with nothing stored (the screens that show the
    // account say they wait), and reads it once it is free.
    waitForLock();
}

void BXCDataHelper::waitForLock()
{
    m_lockWaiter = std::make_unique<SQLiteStoreFile::LockWaiter>(storePath(), QCoreApplication::instance(), [this] {
        const SQLiteStoreFile::Opened again = SQLiteStoreFile::tryAgain(*m_db, prepareTables, kStoreName);
        useConnection();
        if (again.state == SQLiteStoreFile::State::Locked) {
            // Taken again between the look and the read: waited for once more.
            waitForLock();
            return;
        }
        m_lockWaiter.reset();
        if (again.state == SQLiteStoreFile::State::Ready) {
            storeFree();
            return;
        }
        fail(QStringLiteral("cannot open the account store: ") + again.error);
        // Nothing is waited for any more: the screens say the store cannot be used.
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (instance())
                NotificationCenter::defaultCenter().postNotification(kStoreReadyNotice);
        });
    });
}

void BXCDataHelper::useConnection()
{
    // Another program's lock never holds the main thread for long: what cannot be read now is read
    // later, what cannot be saved now is saved once it can be.
    if (m_db)
        m_db->setBusyTimeout(kMainThreadWaitMs);
}

void BXCDataHelper::storeFree()
{
    m_ready = true;
    m_outbox = std::make_unique<OutboxStore>(m_db);
    m_keeper = std::make_unique<OutboxKeeper>(storePath());
    takeInEarlierUnknownWrites(*m_keeper);
    writePending(true);
    mirrorActiveState();
    // Later, on the event loop: whoever reads the account now gets the stored one.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (instance())
            NotificationCenter::defaultCenter().postNotification(kStoreReadyNotice);
    });
}

bool BXCDataHelper::writePending(bool reread)
{
    // What the run saved while the store was locked is newer than what it holds: a row made meanwhile
    // is the only one of its table, one read before is written where it stands.
    const auto write = [this, reread](auto &cached, bool &pending) {
        if (!pending || !cached) {
            pending = false;
            if (reread)
                cached = nullptr;
            return;
        }
        pending = false;
        if (cached->m_rowid < 0) {
            auto row = cached;
            cached = nullptr;
            replaceWith(row, cached);
        } else if (cached->hasChanges()) {
            save();
        }
    };
    write(m_account, m_pendingAccount);
    write(m_setting, m_pendingSetting);
    return !m_pendingAccount && !m_pendingSetting;
}

bool BXCDataHelper::saveWhenFree(bool account, bool setting)
{
    m_pendingAccount = m_pendingAccount || account;
    m_pendingSetting = m_pendingSetting || setting;
    // Locked since the start: the store's own retry writes it once it is read.
    if (!m_ready)
        return true;
    BXLog(QStringLiteral("account store locked by another program: saved for this run, written once it is free"));
    if (!m_saveRetry) {
        m_saveRetry = std::make_unique<QTimer>();
        m_saveRetry->setInterval(500);
        QObject::connect(m_saveRetry.get(), &QTimer::timeout, [this] {
            if (!isOpen() || writePending(false))
                m_saveRetry->stop();
        });
    }
    if (!m_saveRetry->isActive())
        m_saveRetry->start();
    return true;
}

QString BXCDataHelper::storeStateText() const
{
    switch (storeState()) {
    case StoreState::Waiting:
        return QStringLiteral("正在读取账户，请稍候");
    case StoreState::Unusable:
        return QStringLiteral("本机无法保存账户，暂不能登录");
    case StoreState::Ready:
        break;
    }
    return {};
}

BXCDataHelper::StoreState BXCDataHelper::storeState() const
{
    if (isOpen())
        return StoreState::Ready;
    return m_db && m_lockWaiter ? StoreState::Waiting : StoreState::Unusable;
}

bool BXCDataHelper::isOpen() const
{
    return m_ready && m_db && m_db->isOpen();
}

OutboxStore *BXCDataHelper::outbox()
{
    return isOpen() ? m_outbox.get() : nullptr;
}

OutboxKeeper *BXCDataHelper::keeper()
{
    return isOpen() ? m_keeper.get() : nullptr;
}

bool BXCDataHelper::fail(const QString &what)
{
    m_lastError = what;
    BXLog(what);
    return false;
}

template<class Row> QList<std::shared_ptr<Row>> BXCDataHelper::fetchAll(bool *ok)
{
    QList<std::shared_ptr<Row>> out;
    if (ok)
        *ok = false;
    if (!isOpen())
        return out;
    QStringList cols;
    for (const QString &c : Row::columnNames())
        cols << quoted(c);
    const auto rows = m_db->query(QStringLiteral("SELECT rowid,%1 FROM %2 ORDER BY rowid")
                                      .arg(cols.join(QLatin1Char(',')), quoted(QString::fromLatin1(Row::tableName()))));
    if (!rows) {
        fail(m_db->lastError());
        if (ok)
            *ok = false;
        return out;
    }
    if (ok)
        *ok = true;
    for (const QVariantList &r : *rows) {
        auto row = std::make_shared<Row>();
        row->m_db = m_db;
        row->loadFrom(r.value(0).toLongLong(), r.mid(1));
        out.append(row);
    }
    return out;
}

template<class Row> std::shared_ptr<Row> BXCDataHelper::fetchFirst(bool *ok)
{
    const QList<std::shared_ptr<Row>> all = fetchAll<Row>(ok);
    return all.isEmpty() ? nullptr : all.first();
}

ATAccountPtr BXCDataHelper::account()
{
    // While the store is locked: what this run saved, else nobody. A read another program's lock
    // held up leaves what the run holds.
    bool read = false;
    if (isOpen() && (!m_account || m_account->isDeleted()))
        if (ATAccountPtr row = fetchFirst<ATAccount>(&read); read)
            m_account = row;
    return m_account;
}

ATSettingPtr BXCDataHelper::setting()
{
    bool read = false;
    if (isOpen() && (!m_setting || m_setting->isDeleted()))
        if (ATSettingPtr row = fetchFirst<ATSetting>(&read); read)
            m_setting = row;
    return m_setting;
}

ATSerchHistoryPtr BXCDataHelper::serchhistory()
{
    return fetchFirst<ATSerchHistory>();
}

QList<ATSerchHistoryPtr> BXCDataHelper::storieshistoryFromCoreData()
{
    return fetchAll<ATSerchHistory>();
}

void BXCDataHelper::writeActiveState(bool active)
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setBool(active, kUserActiveStateKey);
    group.synchronize();
}

void BXCDataHelper::mirrorActiveState()
{
    // A store that cannot be read says nothing of who is signed in.
    if (!isOpen())
        return;
    const ATAccountPtr row = account();
    writeActiveState(row && row->active() && row->base_id() >= 1);
}

namespace {
// Where earlier versions kept them (standard user defaults): taken into the store at its first use.
const QString kAccountWritesKey = QStringLiteral("Account_Writes_Begun");
const QString kProgram = QStringLiteral("Quiv");


OutboxStore *outboxStore()
{
    OutboxStore *store = BXCDataHelper::sharedInstance()->outbox();
    if (store && UserDefaults::standard().objectForKey(kAccountWritesKey).isValid()) {
        const QJsonArray old = QJsonDocument::fromJson(UserDefaults::standard().stringForKey(kAccountWritesKey).toUtf8()).array();
        for (const QJsonValue &w : old)
            if (const QString rel = w.toObject().value(QStringLiteral("rel")).toString(); BXCDataHelper::isAccountWrite(rel)) {
                OutboxWrite kept{0, kProgram, QCoreApplication::applicationPid(), OutboxWrite::State::Sent, rel};
                store->keep(kept);
            }
        UserDefaults::standard().removeObjectForKey(kAccountWritesKey);
        UserDefaults::standard().synchronize();
    }
    return store;
}

const QStringList &accountWriteRels()
{
    static const QStringList writes{QStringLiteral("account.login"), QStringLiteral("account.login_by_open"),
                                    QStringLiteral("account.register"), QStringLiteral("account.logout"),
                                    QStringLiteral("my.edit")};
    return writes;
}

// The account writes kept, oldest first (only those rows are read).
QList<Begun> writesBegun()
{
    QList<Begun> out;
    if (OutboxStore *store = outboxStore())
        for (const OutboxWrite &w : store->writesOf(accountWriteRels()))
            if (!g_forgotten.contains(w.id))
                out << Begun{w.id, w.rel};
    return out;
}

void forgetWrite(qint64 id)
{
    g_forgotten.insert(id);
    if (OutboxKeeper *keeper = BXCDataHelper::sharedInstance()->keeper())
        keeper->remove(id);
}
}

QString BXCDataHelper::writer()
{
    return OutboxStore::accountWriter(signedInId(sharedInstance()->account()));
}

bool BXCDataHelper::isAccountWrite(const QString &rel)
{
    return accountWriteRels().contains(rel);
}

OutboxWrite BXCDataHelper::accountWriteRow(const QString &rel)
{
    // Only which write it was: its fields (a password) never go to a file.
    OutboxWrite row{0, kProgram, QCoreApplication::applicationPid(), OutboxWrite::State::Sent, rel};
    row.writer = writer();
    // The way out is never closed by the store's bound: a sign-in, a sign-out and a registration are
    // kept however many writes wait (they are few: a form holds back its own lost one).
    static const QStringList wayOut{QStringLiteral("account.login"), QStringLiteral("account.login_by_open"),
                                    QStringLiteral("account.register"), QStringLiteral("account.logout")};
    row.pastTheBound = wayOut.contains(rel);
    return row;
}

void BXCDataHelper::accountWriteBegun(qint64 id)
{
    // A handful at most; a list grown by some fault is not carried on for ever.
    QList<Begun> writes = writesBegun();
    writes.removeIf([id](const Begun &b) { return b.id == id; });
    while (writes.size() >= 16)
        forgetWrite(writes.takeFirst().id);
    g_writesOfThisRun.insert(id);
    ++g_writesBegunHere;
}

void BXCDataHelper::accountWriteUnanswered(qint64 id, quint64 asOf)
{
    if (g_writesOfThisRun.remove(id)) {
        g_unansweredAsOf.insert(id, asOf);
        askForAccount();
    }
}

const QString BXCDataHelper::kAskAccountNotice = QStringLiteral("BXAskAccount");

void BXCDataHelper::askForAccount()
{
    if (accountUnsettled())
        NotificationCenter::defaultCenter().postNotification(kAskAccountNotice);
}

void BXCDataHelper::refusedAsGuest(const QString &rel, const QString &info)
{
    if (!info.contains(QStringLiteral("请先登录")) || isAccountWrite(rel) || rel == QLatin1String("my.home"))
        return;
    const ATAccountPtr row = sharedInstance()->account();
    if (row && row->active())
        askForAccount();
}

void BXCDataHelper::earlierWritesAsOf(quint64 asOf)
{
    g_earlierWritesAsOf = asOf;
}

void BXCDataHelper::endAccountWrite(qint64 id)
{
    g_writesOfThisRun.remove(id);
    g_unansweredAsOf.remove(id);
    forgetWrite(id);
}

QStringList BXCDataHelper::accountWritesBegun()
{
    QStringList rels;
    for (const Begun &w : writesBegun())
        rels << w.rel;
    return rels;
}

BXCDataHelper::KeptAccountWrites BXCDataHelper::keptAccountWrites()
{
    KeptAccountWrites kept;
    kept.begunBefore = g_writesBegunHere;
    const QList<Begun> writes = writesBegun();
    for (const Begun &w : writes)
        if (g_writesOfThisRun.contains(w.id))
            return KeptAccountWrites{{}, {}, g_writesBegunHere};
    for (const Begun &w : writes) {
        kept.ids << w.id;
        kept.rels << w.rel;
        kept.asOf = std::max(kept.asOf, g_unansweredAsOf.value(w.id, g_earlierWritesAsOf));
    }
    return kept;
}

bool BXCDataHelper::canSettle(const KeptAccountWrites &kept)
{
    if (kept.isEmpty() || kept.begunBefore != g_writesBegunHere)
        return false;
    QList<qint64> now;
    for (const Begun &w : writesBegun())
        now << w.id;
    for (qint64 id : kept.ids)
        if (!now.contains(id))
            return false;
    return true;
}

void BXCDataHelper::forgetAccountWrites(const QList<qint64> &ids)
{
    for (qint64 id : ids) {
        g_unansweredAsOf.remove(id);
        forgetWrite(id);
    }
}

void BXCDataHelper::whenWritten(QObject *context, std::function<void()> done)
{
    if (OutboxKeeper *keeper = sharedInstance()->keeper())
        keeper->whenDone(context, std::move(done));
    else if (done)
        done();
}

bool BXCDataHelper::supersedeAccountWrites(const QStringList &rels)
{
    // The writes of the form up to the first one still on its way (the accepted one, or one sent
    // before it whose answer may still come).
    QList<qint64> earlier;
    bool onItsWay = false;
    for (const Begun &w : writesBegun()) {
        if (!rels.contains(w.rel))
            continue;
        if (g_writesOfThisRun.contains(w.id)) {
            onItsWay = true;
            break;
        }
        earlier << w.id;
    }
    if (!onItsWay || earlier.isEmpty())
        return false;
    forgetAccountWrites(earlier);
    return true;
}

bool BXCDataHelper::saveCopyAccountInfo(const QJsonObject &dic)
{
    return saveuserdata(dic);
}

bool BXCDataHelper::saveuserdata(const QJsonObject &dic)
{
    BXLog(QString::fromUtf8(QJsonDocument(redacted(dic).toObject()).toJson(QJsonDocument::Compact)));

    const qint64 id = BXValue(dic.value(QStringLiteral("id"))).longLongValue();
    const bool active = id >= 1;
    const bool locked = m_db && !isOpen();
    const auto followed = followSignIn(account());
    if (!isOpen() && !locked) {
        // Signed out is always safe to announce; signed in only once it is stored.
        if (!active)
            writeActiveState(false);
        return fail(QStringLiteral("account store not open"));
    }

    ATAccountPtr row = account();
    const bool created = !row;
    if (created) {
        row = std::make_shared<ATAccount>();
        row->m_db = m_db;
    }
    row->setActive(active);
    row->setBase_id(active ? id : 0);

    const auto key = [&](const char *k) { return dic.value(QLatin1String(k)); };
    row->setUsername(textForm(key("username")));
    row->setSex(BXValue(key("sex")).longLongValue());
    row->setMobile(textForm(key("mobile")));
    row->setTitle(numberForm(key("title")));
    row->setTitle_text(textForm(key("title_text")));
    const QJsonValue img = key("img_info");
    const QJsonObject imgInfo = img.isObject() ? img.toObject() : QJsonObject();
    row->setHead_url(textForm(imgInfo.value(QStringLiteral("src"))));
    row->setFile_id(numberForm(imgInfo.value(QStringLiteral("file_id"))));
    // A token with control characters is never kept (it could not be sent as a header).
    const QString token = textForm(key("token"));
    row->setToken(token.isEmpty() || SysInfoManager::isUsableToken(token) ? token : QString());
    row->setNickname(textForm(key("nickname")));
    row->setStatus(BXValue(key("status")).longLongValue());
    row->setStatus_text(textForm(key("status_text")));
    row->setBase_description(textForm(key("description")));
    row->setCreate_time(textForm(key("create_time")));
    row->setChange_time(textForm(key("change_time")));

    if (locked) {
        // Kept for this run and written once the store is free.
        m_account = row;
        m_pendingAccount = true;
        writeActiveState(active);
        BXLog(QStringLiteral("account store locked: the account is written once it is free"));
        return true;
    }
    const qint64 rowidBefore = row->m_rowid;
    if (!m_db->transaction([&] { return row->write(*m_db); })) {
        const QString error = row->lastError().isEmpty() ? m_db->lastError() : row->lastError();
        row->m_rowid = rowidBefore;
        if (m_db->lastFailureWasLock()) {
            // Another program holds the store a moment: what the answer says stands for the run.
            m_account = row;
            writeActiveState(active);
            return saveWhenFree(true, false);
        }
        row->revert();
        if (!active)
            writeActiveState(false);
        return fail(QStringLiteral("saving the account failed: ") + error);
    }
    row->markSaved();
    if (created)
        m_account = row;
    writeActiveState(active);
    return true;
}

template<class Row> bool BXCDataHelper::replaceWith(const std::shared_ptr<Row> &row, std::shared_ptr<Row> &cached)
{
    if (m_db && !isOpen()) {
        // Locked: the row stands for this run and is written once the store is free.
        row->m_db = m_db;
        if (cached && cached != row)
            cached->m_deleted = true;
        cached = row;
        (std::is_same_v<Row, ATAccount> ? m_pendingAccount : m_pendingSetting) = true;
        return true;
    }
    if (!isOpen())
        return fail(QStringLiteral("account store not open"));
    row->m_db = m_db;
    const QString table = quoted(QString::fromLatin1(Row::tableName()));
    const bool ok = m_db->transaction(
        [&] { return m_db->exec(QStringLiteral("DELETE FROM %1").arg(table)) && row->write(*m_db); });
    if (!ok) {
        row->m_rowid = -1;
        if (m_db->lastFailureWasLock()) {
            if (cached && cached != row)
                cached->m_deleted = true;
            cached = row;
            return saveWhenFree(std::is_same_v<Row, ATAccount>, std::is_same_v<Row, ATSetting>);
        }
        return fail(QStringLiteral("resetting %1 failed: %2").arg(table, m_db->lastError()));
    }
    row->markSaved();
    if (cached && cached != row)
        cached->m_deleted = true;
    cached = row;
    return true;
}

bool BXCDataHelper::saveAccountStaticInfo()
{
    const auto followed = followSignIn(account());
    // The new row is the signed-out account (see ATAccount's defaults).
    const bool ok = replaceWith(std::make_shared<ATAccount>(), m_account);
    // Announcing "signed out" is safe even when the reset could not be stored.
    writeActiveState(false);
    return ok;
}

bool BXCDataHelper::saveSettingStaticInfo()
{
    auto row = std::make_shared<ATSetting>();
    row->setToken(QString());
    row->setPushswitch(1);
    row->setBackgroundtime(0);
    row->setPushtoken(QByteArray());
    row->setApp_version(QStringLiteral("5"));
    row->setCurrent_time(0);
    row->setWifidownload(true);
    row->setVideowifiplay(true);
    row->setPastboard(QString());
    return replaceWith(row, m_setting);
}

bool BXCDataHelper::saveCopySettingInfo(const QVariantMap &dic)
{
    auto row = std::make_shared<ATSetting>();
    row->setToken(QString());
    row->setPushswitch(dic.value(QStringLiteral("pushswitch")).toLongLong());
    const QVariant push = dic.value(QStringLiteral("pushtoken"));
    row->setPushtoken(push.isValid() && !push.isNull() ? push.toByteArray() : QByteArray());
    row->setApp_version(QStringLiteral("5"));
    return replaceWith(row, m_setting);
}

bool BXCDataHelper::saveCopySerchHistoryInfo(const QStringList &names)
{
    if (!isOpen())
        return fail(QStringLiteral("account store not open"));
    const bool ok = m_db->transaction([&] {
        if (!m_db->exec(QStringLiteral("DELETE FROM \"ATSerchHistory\"")))
            return false;
        for (const QString &name : names) {
            ATSerchHistory row;
            row.setSerchname(name);
            if (!row.write(*m_db))
                return false;
        }
        return true;
    });
    return ok ? true : fail(QStringLiteral("saving the search history failed: ") + m_db->lastError());
}

namespace {
QByteArray textOf(const OutboxWrite &w)
{
    QJsonArray params;
    for (const auto &[k, v] : w.params)
        params.append(QJsonArray{k, QJsonValue::fromVariant(v)});
    return QJsonDocument(QJsonObject{{QStringLiteral("rel"), w.rel},
                                     {QStringLiteral("state"), w.state == OutboxWrite::State::Unknown ? QStringLiteral("unknown") : QStringLiteral("sent")},
                                     {QStringLiteral("params"), params},
                                     {QStringLiteral("href"), w.href},
                                     {QStringLiteral("notes"), w.notes}})
        .toJson(QJsonDocument::Compact);
}
}

bool BXCDataHelper::keepUnknownWrites(const QList<QByteArray> &writes)
{
    OutboxStore *store = outbox();
    if (!store)
        return fail(QStringLiteral("account store not open"));
    m_keeper->finish();
    for (const OutboxWrite &w : store->writes())
        if (!isAccountWrite(w.rel))
            store->remove(w.id);
    bool all = true;
    for (const QByteArray &text : writes) {
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        OutboxWrite w{0, kProgram, QCoreApplication::applicationPid(),
                      o.value(QStringLiteral("state")).toString() == QLatin1String("unknown") ? OutboxWrite::State::Unknown
                                                                                               : OutboxWrite::State::Sent,
                      o.value(QStringLiteral("rel")).toString()};
        for (const QJsonValue &p : o.value(QStringLiteral("params")).toArray())
            w.params.append({p.toArray().at(0).toString(), p.toArray().at(1).toVariant()});
        w.href = o.value(QStringLiteral("href")).toString();
        w.notes = o.value(QStringLiteral("notes")).toObject();
        all = (!w.rel.isEmpty() && store->keep(w)) && all;
    }
    return all;
}

QList<QByteArray> BXCDataHelper::unknownWritesKept()
{
    QList<QByteArray> out;
    OutboxStore *store = outbox();
    if (!store)
        return out;
    m_keeper->finish();
    for (const OutboxWrite &w : store->writes())
        if (!isAccountWrite(w.rel))
            out << textOf(w);
    return out;
}

bool BXCDataHelper::save()
{
    if (m_db && !isOpen()) {
        // Locked: written with the rows once the store is free.
        m_pendingAccount = m_pendingAccount || (m_account && m_account->hasChanges());
        m_pendingSetting = m_pendingSetting || (m_setting && m_setting->hasChanges());
        return true;
    }
    if (!isOpen())
        return fail(QStringLiteral("account store not open"));
    QList<BXCDataRow *> rows;
    if (m_account && !m_account->isDeleted() && m_account->hasChanges())
        rows << m_account.get();
    if (m_setting && !m_setting->isDeleted() && m_setting->hasChanges())
        rows << m_setting.get();
    if (rows.isEmpty())
        return true;
    QList<qint64> before;
    for (BXCDataRow *r : rows)
        before << r->m_rowid;
    const bool ok = m_db->transaction([&] {
        for (BXCDataRow *r : rows)
            if (!r->write(*m_db))
                return false;
        return true;
    });
    if (!ok) {
        for (int i = 0; i < rows.size(); ++i)
            rows[i]->m_rowid = before[i];
        if (m_db->lastFailureWasLock())
            return saveWhenFree(m_account && m_account->hasChanges(), m_setting && m_setting->hasChanges());
        return fail(QStringLiteral("saving the store failed: ") + m_db->lastError());
    }
    for (BXCDataRow *r : rows)
        r->markSaved();
    return true;
}

BXUserDataPtr BXCDataHelper::AccountTransformationBxuser(const ATAccountPtr &account) const
{
    auto data = std::make_shared<BXUserData>();
    auto user = std::make_shared<BXUser>();
    auto picture = std::make_shared<BXPicture>();
    const auto text = [](const QString &s) { return s.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(s); };
    const auto number = [](std::optional<qint64> n) {
        return n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Undefined);
    };
    if (account) {
        data->setToken(text(account->token()));
        user->setBase_id(double(account->base_id()));
        user->setTitle(number(account->title()));
        user->setTitle_text(text(account->title_text()));
        user->setMobile(text(account->mobile()));
        user->setNickname(text(account->nickname()));
        user->setSex(number(account->sex()));
        user->setUsername(text(account->username()));
        user->setBase_description(text(account->base_description()));
        user->setStatus(double(account->status()));
        user->setStatus_text(text(account->status_text()));
        user->setCreate_time(text(account->create_time()));
        user->setChange_time(text(account->change_time()));
        picture->setSrc(text(account->head_url()));
        picture->setFile_id(number(account->file_id()));
    }
    user->setImg_info(picture);
    data->setUser(user);
    return data;
}
