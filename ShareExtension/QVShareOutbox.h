#pragma once
#include "Platform/Foundation/OutboxStore.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>

class SQLiteDB;

// The sheet's side of the writes Quiv and sendToQuiv keep in the account store: a post is kept
// before it goes, with what was sent and the ids the user's articles showed before it (read first);
// taken out once its answer is handled, kept as unknown when none came. A post of a link into a
// magazine that either program sent and whose outcome nobody knows is held back here; Quiv settles
// it from the user's articles.
class QVShareOutbox
{
public:
    // Opens the store (waiting a moment for a lock); without it posts go unkept, as before.
    QVShareOutbox();
    ~QVShareOutbox();
    bool isOpen() const;

    // Whether a post of `link` into `magazine` is on its way or its outcome is unknown.
    bool holdsBack(const QString &link, const QString &magazine);
    // Where the user's articles are read (GET), as Quiv left it; empty when it left none.
    QUrl articleList();
    // The fields of a row of that list (an article in a magazine).
    static QStringList articleRowFields();
    // Keeps the post before it goes; its id (0: not kept).
    qint64 keep(const QUrl &address, const QList<QPair<QString, QString>> &fields, const QList<qint64> &before);
    // Its answer came and was handled / no answer came after it may have reached the service.
    void answered(qint64 id);
    void unknown(qint64 id);

    static QString programName();

private:
    std::shared_ptr<SQLiteDB> m_db;
    std::unique_ptr<OutboxStore> m_store;
    QList<OutboxWrite> m_kept;
};
