#pragma once
#include "Platform/Foundation/OutboxStore.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class OutboxKeeper;
class SQLiteDB;

// The sheet's side of the writes Quiv and sendToQuiv keep in the account store: a post is kept
// before it goes, with what was sent and the ids the user's articles showed before it (read first);
// taken out once its answer is handled, kept as unknown when none came. A post that cannot be kept
// (the store locked past a moment's wait, full, or not writable) is not sent. A post of a link into
// a magazine that either program sent and whose outcome nobody knows is held back here; Quiv settles
// it from the user's articles. The store is read without waiting on the sheet's thread and written
// by a keeper of its own, so a lock another program holds never freezes the sheet.
class QVShareOutbox
{
public:
    QVShareOutbox();
    ~QVShareOutbox();
    bool isOpen() const;

    // Whether a post of `link` into `magazine` is on its way or its outcome is unknown (the row
    // `except` left out); no value while the store cannot be read.
    std::optional<bool> holdsBack(const QString &link, const QString &magazine, qint64 except = 0);
    // Where the user's articles are read (GET): the `my.article` action of the service's launch
    // document (the data of its answer), when it is on the base address's own origin; empty else.
    static QUrl articleListOf(const QJsonObject &launch, const QUrl &base);
    // The fields of a row of that list (an article in a magazine).
    static QStringList articleRowFields();
    // Keeps the post before it goes; `done` hears its id, or 0 when it was not kept (then it must not
    // go), on `context`'s thread.
    void keep(const QUrl &address, const QList<QPair<QString, QString>> &fields, const QList<qint64> &before, QObject *context,
              std::function<void(qint64 id)> done);
    // Its answer came and was handled / no answer came after it may have reached the service. An
    // answer that names the article it made (`made`) leaves the row in the store, marked with it, so
    // Quiv knows that row of the user's articles as this post and not as one of its own lost publishes
    // (Quiv takes the row out once it has read it); any other answer takes the row out.
    void answered(qint64 id, qint64 made = 0);
    void unknown(qint64 id);

    static QString programName();

private:
    std::shared_ptr<SQLiteDB> m_db;
    std::unique_ptr<OutboxStore> m_store;
    std::unique_ptr<OutboxKeeper> m_keeper;
    QList<OutboxWrite> m_kept;
    // Taken out (the keeper does it a moment later): no longer holds anything back.
    QSet<qint64> m_leaving;
};
