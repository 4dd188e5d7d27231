#include "ShareExtension/QVShareOutbox.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/SQLiteDB.h"
#include "Platform/Foundation/SQLiteStoreFile.h"
#include "ShareExtension/QVShareRequest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <algorithm>

namespace {
// The add-article exchange's write, as Quiv names it.
const QString kAdd = QStringLiteral("article.add");
const QString kArticles = QStringLiteral("my.article");
}

QVShareOutbox::QVShareOutbox()
{
    // Read on the sheet's thread without waiting for a lock (what cannot be read now is not known:
    // the post then checks again once it is kept); written by the keeper, which waits a moment.
    auto db = std::make_shared<SQLiteDB>();
    const SQLiteStoreFile::Opened opened =
        SQLiteStoreFile::open(*db, OutboxStore::path(), 0, OutboxStore::prepare, QStringLiteral("account store"));
    if (opened.state == SQLiteStoreFile::State::Failed) {
        BXLog(QStringLiteral("the account store cannot be used: no post is sent"));
        return;
    }
    db->setBusyTimeout(0);
    m_db = std::move(db);
    m_store = std::make_unique<OutboxStore>(m_db);
    m_keeper = std::make_unique<OutboxKeeper>(OutboxStore::path());
}

QVShareOutbox::~QVShareOutbox() = default;

bool QVShareOutbox::isOpen() const
{
    return m_store && m_store->isOpen();
}

QString QVShareOutbox::programName()
{
    return QStringLiteral("sendToQuiv");
}

std::optional<bool> QVShareOutbox::holdsBack(const QString &link, const QString &magazine, qint64 except)
{
    if (link.trimmed().isEmpty())
        return false;
    if (!isOpen())
        return std::nullopt;
    const qint64 into = magazine.trimmed().toLongLong();
    bool read = false;
    const QList<OutboxWrite> kept = m_store->writes(nullptr, true, &read);
    if (!read)
        return std::nullopt;
    // As Quiv tells one publish from another: the link and the magazine it goes into.
    return std::any_of(kept.begin(), kept.end(), [&](const OutboxWrite &w) {
        return w.id != except && !m_leaving.contains(w.id) && !w.notes.contains(OutboxStore::kMadeNote) && w.rel == kAdd && w.param(QStringLiteral("url")).toString().trimmed() == link.trimmed()
               && w.param(QStringLiteral("magazine")).toString().trimmed().toLongLong() == into && into;
    });
}

QUrl QVShareOutbox::articleListOf(const QJsonObject &launch, const QUrl &base)
{
    // The service's own word on where the list is, never an address kept in a file: the token goes
    // nowhere else than the base's origin.
    for (const QString &list : {QStringLiteral("actions"), QStringLiteral("menu")})
        for (const QJsonValue &a : launch.value(list).toArray()) {
            const QJsonObject action = a.toObject();
            if (action.value(QStringLiteral("rel")).toString() != kArticles)
                continue;
            const QUrl url(action.value(QStringLiteral("href")).toString(), QUrl::StrictMode);
            const bool get = action.value(QStringLiteral("method")).toString() == QLatin1String("GET");
            const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
            return get && web && url.isValid() && QVShareRequest::sameOrigin(url, base) ? url : QUrl();
        }
    return {};
}

QStringList QVShareOutbox::articleRowFields()
{
    return {QStringLiteral("title"), QStringLiteral("magazine_id")};
}

void QVShareOutbox::keep(const QUrl &address, const QList<QPair<QString, QString>> &fields, const QList<qint64> &before,
                         QObject *context, std::function<void(qint64)> done)
{
    if (!m_keeper) {
        BXLog(QStringLiteral("the post could not be kept (the account store cannot be used): not sent"));
        QMetaObject::invokeMethod(context, [done] { done(0); }, Qt::QueuedConnection);
        return;
    }
    OutboxWrite w{0, programName(), QCoreApplication::applicationPid(), OutboxWrite::State::Sent, kAdd};
    for (const auto &[k, v] : fields)
        w.params.append({k, v});
    w.href = address.toString();
    QJsonArray ids;
    for (qint64 id : before)
        ids.append(double(id));
    // The rows listed before it went: none of them is the post, and a record made by it is newer.
    w.notes = QJsonObject{{QStringLiteral("excluded"), ids}, {QStringLiteral("before"), ids}};
    m_keeper->keep(w, context, [this, done](const OutboxWrite &kept, OutboxStore::Refusal why) {
        if (why != OutboxStore::Refusal::None) {
            done(0);
            return;
        }
        m_kept << kept;
        done(kept.id);
    });
}

void QVShareOutbox::answered(qint64 id, qint64 made)
{
    if (!m_keeper || id <= 0)
        return;
    m_leaving.insert(id);
    if (made > 0)
        for (OutboxWrite &w : m_kept)
            if (w.id == id) {
                w.notes.insert(OutboxStore::kMadeNote, double(made));
                m_keeper->update(w);
                return;
            }
    m_keeper->remove(id);
}

void QVShareOutbox::unknown(qint64 id)
{
    if (!m_keeper || id <= 0)
        return;
    for (OutboxWrite &w : m_kept)
        if (w.id == id) {
            w.state = OutboxWrite::State::Unknown;
            m_keeper->update(w);
        }
}
