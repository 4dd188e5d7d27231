#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/Tool/DataStore/ATAccount.h"
#include "BaseLib/Tool/DataStore/ATSerchHistory.h"
#include "BaseLib/Tool/DataStore/ATSetting.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/SQLiteStoreFile.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class BXSQLiteDB;
class OutboxKeeper;
class QTimer;

using ATAccountPtr = std::shared_ptr<ATAccount>;
using ATSettingPtr = std::shared_ptr<ATSetting>;
using ATSerchHistoryPtr = std::shared_ptr<ATSerchHistory>;

// The account and settings store "ATDataModel": one account row, one settings
// row and the search keywords, in an owner-only SQLite file in Documents.
// The sign-in state is mirrored into the application group's defaults under
// "User_Active_State" for the share extension. Main thread only.
//
// The same file keeps the writes on their way (OutboxStore), which sendToQuiv
// reads and writes too; they are written off the main thread (keeper()). A file
// that cannot be read as a database, or cannot be used where it lies (a folder),
// is set aside and made anew; where it cannot be, the store is unusable for the
// run (storeState()) and nothing that needs it is sent. One another program holds
// locked is waited for off the main thread: the run goes on at once without it (the
// screens that show the account say they wait) and reads the store once it is free
// (kStoreReadyNotice), writing what was saved meanwhile. The main thread never
// waits long for it: reads and the rows' saves wait kMainThreadWaitMs, and a save
// another program's lock holds up stands for the run and is written once it can be.
//
// account() and setting() hand out the same row object until a reset replaces
// the row, so a change made through one holder is seen by every other;
// callers change single fields and then call save() on the row (or on the store).
class BXCDataHelper
{
public:
    static BXCDataHelper *sharedInstance();
    // Closes the store; the next sharedInstance() reopens from the current home.
    static void resetForTests();
    static QString storePath();
    static const QString kUserActiveStateKey;

    // Read and ready to write (false while another program holds it locked).
    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    enum class StoreState {
        Ready,
        Waiting,  // locked by another program since the start: read once it is free
        Unusable, // cannot be opened or made anew where it lies: nothing of the account is kept this run
    };
    StoreState storeState() const;
    // What the screens that show the account say instead of offering a sign-in while the store is not
    // Ready (waited for, or unusable); empty when it is.
    QString storeStateText() const;
    // The store was locked at the start and the wait for it is over: it could be read since, or it
    // turned out unusable (posted once, on the main thread).
    static const QString kStoreReadyNotice;
    // How long the main thread waits for a lock another program holds before it goes on without the store.
    static constexpr int kMainThreadWaitMs = 100;
    // The writes kept before they leave, as this run reads them; null while the store cannot be read.
    OutboxStore *outbox();
    // Keeps, changes and takes out those writes off the main thread; null while the store cannot be written.
    OutboxKeeper *keeper();

    ATAccountPtr account();
    ATSettingPtr setting();
    ATSerchHistoryPtr serchhistory();

    // Stores a signed-in user (the dictionary form of a BXUser, JSON keys, id under "id").
    bool saveCopyAccountInfo(const QJsonObject &dic);
    bool saveuserdata(const QJsonObject &dic);
    // Replaces the account row by the signed-out row and clears "User_Active_State".
    bool saveAccountStaticInfo();
    // Replaces the settings row by the defaults.
    bool saveSettingStaticInfo();
    // Replaces the settings row from "pushswitch" and "pushtoken" (bytes, or a text as UTF-8).
    bool saveCopySettingInfo(const QVariantMap &dic);
    bool saveCopySerchHistoryInfo(const QStringList &names);
    QList<ATSerchHistoryPtr> storieshistoryFromCoreData();

    // Writes "User_Active_State" again from the stored account (the group store may have lost it).
    void mirrorActiveState();

    // Account writes (sign-in, registration, sign-out, a profile save) whose answer has not been
    // handled. One is kept before its request goes and forgotten once the service's answer is
    // handled; one still kept at a start means a run ended (or lost its connection) while the
    // service may have done it, and the account is settled with the service's account read.
    static bool isAccountWrite(const QString &rel);
    // The row an account write is kept as before it goes: which one it was, never its fields (a
    // password). Once the keeper has kept it, accountWriteBegun makes it one of this run's.
    static OutboxWrite accountWriteRow(const QString &rel);
    static void accountWriteBegun(qint64 id);
    // Who writes now, as kept writes name their writer: the account signed in, or the guest.
    static QString writer();
    static void endAccountWrite(qint64 id);
    // A write of this run whose answer will not come (a transport failure): from now on it is kept as
    // one of an earlier run, and the next account read settles it. `asOf` is its place in the order of
    // writes (BXReads::writesAccepted), past every read asked before its outcome went unknown.
    static void accountWriteUnanswered(qint64 id, quint64 asOf);
    // The place in the order of writes of the writes earlier runs kept, marked before this run's
    // first read: every read of this run was answered by a service that had done them already.
    static void earlierWritesAsOf(quint64 asOf);
    // The rels of the writes kept, oldest first.
    static QStringList accountWritesBegun();

    // What an account read going out now may settle: the writes earlier runs kept, and how many
    // account writes this run had begun by then. Nothing while a write of this run is still kept:
    // its own answer decides it, and a read asked meanwhile may be older than it.
    struct KeptAccountWrites {
        QList<qint64> ids;
        QStringList rels;
        quint64 begunBefore = 0;
        // Their place in the order of writes (0: none marked): reads asked since then had them.
        quint64 asOf = 0;
        bool isEmpty() const { return ids.isEmpty(); }
    };
    static KeptAccountWrites keptAccountWrites();
    // Whether the read's answer may still settle them: no account write went out since the read,
    // and no other answer has settled them first.
    static bool canSettle(const KeptAccountWrites &kept);
    static void forgetAccountWrites(const QList<qint64> &ids);
    // Calls `done` on the event loop once the store has what was kept, changed or taken out so far
    // (at once when it cannot be written).
    static void whenWritten(QObject *context, std::function<void()> done);
    // A write of one form (`rels`: its write kinds) that the service has just accepted, its answer
    // being handled now: the writes of that form kept before it whose answer never came are forgotten,
    // whichever run kept them (the service holds what the accepted one says now). Writes still on
    // their way, and those begun after it, stay. True when one was forgotten.
    static bool supersedeAccountWrites(const QStringList &rels);
    // Whether an account write is kept that the service's account read can settle now.
    static bool accountUnsettled() { return !keptAccountWrites().isEmpty(); }
    // The service's account read is wanted now: an account write's answer was lost, or the service
    // and Quiv disagree on who is signed in while an account write is unsettled. Posted to
    // kAskAccountNotice (the application asks, one read at a time).
    static void askForAccount();
    static const QString kAskAccountNotice;
    // A refusal of `rel` (not an account write nor the account read) that says nobody is signed in
    // ("请先登录") while Quiv holds a signed-in account: asks for the account when one is unsettled.
    static void refusedAsGuest(const QString &rel, const QString &info);

    // The writes kept in the store other than account writes (those on their way, and those whose
    // answer never came), each as its text ({"rel", "state", "params", "href", "notes"}), so a start on
    // the same home waits for the service as the run that sent them did. keepUnknownWrites replaces
    // them whole (texts that are not such a write are passed over). Both first let the keeper finish
    // what it was handed.
    bool keepUnknownWrites(const QList<QByteArray> &writes);
    QList<QByteArray> unknownWritesKept();

    // The stored account as a user record (token and user with its picture).
    BXUserDataPtr AccountTransformationBxuser(const ATAccountPtr &account) const;

    // Writes every pending change of the rows handed out (the nested save).
    bool save();

private:
    BXCDataHelper();
    ~BXCDataHelper();
    void openStore();
    // Another program holds the store: waited for off the main thread, read once it is free.
    void waitForLock();
    void storeFree();
    // What was saved while another program held the store: written now (`reread`: the rows not saved
    // meanwhile are read from the store again). False while it still cannot be.
    bool writePending(bool reread);
    // A save another program's lock held up: it stands for the run, written once it can be.
    bool saveWhenFree(bool account, bool setting);
    void useConnection();
    template<class Row> std::shared_ptr<Row> fetchFirst(bool *ok = nullptr);
    template<class Row> QList<std::shared_ptr<Row>> fetchAll(bool *ok = nullptr);
    template<class Row> bool replaceWith(const std::shared_ptr<Row> &row, std::shared_ptr<Row> &cached);
    void writeActiveState(bool active);
    bool fail(const QString &what);

    QString m_home;
    std::shared_ptr<BXSQLiteDB> m_db;
    bool m_ready = false;
    std::unique_ptr<OutboxStore> m_outbox;
    std::unique_ptr<OutboxKeeper> m_keeper;
    // Waits for another program's lock to go (its own thread), while the store is locked since the start.
    std::unique_ptr<SQLiteStoreFile::LockWaiter> m_lockWaiter;
    // Writes what a lock held up, on the wall clock too.
    std::unique_ptr<QTimer> m_saveRetry;
    // Saved while the store was locked: written once it is free.
    bool m_pendingAccount = false;
    bool m_pendingSetting = false;
    ATAccountPtr m_account;
    ATSettingPtr m_setting;
    QString m_lastError;
};
