#include "ShareExtension/QVShareOutbox.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SQLiteDB.h"
#include "Platform/Foundation/SQLiteStoreFile.h"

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
    auto db = std::make_shared<SQLiteDB>();
    const SQLiteStoreFile::Opened opened = SQLiteStoreFile::open(*db, OutboxStore::path(), OutboxStore::kLockedWaitMs,
                                                                 OutboxStore::prepare, QStringLiteral("account store"));
    if (opened.state != SQLiteStoreFile::State::Ready) {
        BXLog(QStringLiteral("the post is not kept: the account store cannot be used now"));
        return;
    }
    m_db = std::move(db);
    m_store = std::make_unique<OutboxStore>(m_db);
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

bool QVShareOutbox::holdsBack(const QString &link, const QString &magazine)
{
    if (!isOpen() || link.trimmed().isEmpty())
        return false;
    const qint64 into = magazine.trimmed().toLongLong();
    const QList<OutboxWrite> kept = m_store->writes();
    // As Quiv tells one publish from another: the link and the magazine it goes into.
    return std::any_of(kept.begin(), kept.end(), [&](const OutboxWrite &w) {
        return w.rel == kAdd && w.param(QStringLiteral("url")).toString().trimmed() == link.trimmed()
               && w.param(QStringLiteral("magazine")).toString().trimmed().toLongLong() == into && into;
    });
}

QUrl QVShareOutbox::articleList()
{
    if (!isOpen())
        return {};
    const QPair<QString, QString> address = m_store->listAddress(kArticles);
    if (address.first != QLatin1String("GET"))
        return {};
    const QUrl url(address.second);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) ? url : QUrl();
}

QStringList QVShareOutbox::articleRowFields()
{
    return {QStringLiteral("title"), QStringLiteral("magazine_id")};
}

qint64 QVShareOutbox::keep(const QUrl &address, const QList<QPair<QString, QString>> &fields, const QList<qint64> &before)
{
    if (!isOpen())
        return 0;
    OutboxWrite w{0, programName(), QCoreApplication::applicationPid(), OutboxWrite::State::Sent, kAdd};
    for (const auto &[k, v] : fields)
        w.params.append({k, v});
    w.href = address.toString();
    QJsonArray ids;
    for (qint64 id : before)
        ids.append(double(id));
    // The rows listed before it went: none of them is the post, and a record made by it is newer.
    w.notes = QJsonObject{{QStringLiteral("excluded"), ids}, {QStringLiteral("before"), ids}};
    if (!m_store->keep(w))
        return 0;
    m_kept << w;
    return w.id;
}

void QVShareOutbox::answered(qint64 id)
{
    if (isOpen() && id > 0)
        m_store->remove(id);
}

void QVShareOutbox::unknown(qint64 id)
{
    if (!isOpen() || id <= 0)
        return;
    for (OutboxWrite &w : m_kept)
        if (w.id == id) {
            w.state = OutboxWrite::State::Unknown;
            m_store->update(w);
        }
}
