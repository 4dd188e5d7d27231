/*
 * Fetches a GET body into memory while counting every byte against one process-wide budget shared
 * by all transfers. A Transfer, shared by the reply's three handlers, holds what has arrived and
 * how much of the budget it took. Refusing drops the data, returns the budget at once and aborts
 * the reply. On success the bytes move into a Bytes pointer whose deleter gives the budget back,
 * so it stays taken until the last copy goes.
 */
#include "Platform/Network/BoundedDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <atomic>

namespace {
// Bytes taken by all transfers in progress and all delivered bodies still alive; atomic so a Bytes
// let go on another thread can give its share back.
std::atomic<qint64> g_held{0};
std::atomic<qint64> g_budget{BoundedDownload::kDefaultBudget};

// Takes n more bytes from the budget; false (nothing taken) when that would go past it.
bool take(qint64 n)
{
    qint64 now = g_held.load();
    // If another thread changes g_held between the load and the exchange, `now` is reloaded and
    // the check runs again. With 30 MiB held and the default 32 MiB budget, taking 3 MiB fails.
    do {
        if (now + n > g_budget.load())
            return false;
    } while (!g_held.compare_exchange_weak(now, now + n));
    return true;
}

void give(qint64 n) { g_held.fetch_sub(n); }

// One body on its way: what arrived so far, counted against the budget.
struct Transfer {
    QByteArray data;
    qint64 counted = 0;
    bool failed = false;
    // Returns whatever this transfer still counts once the last handler holding it is destroyed.
    ~Transfer() { give(counted); }
};
}

namespace BoundedDownload {
qint64 held() { return g_held.load(); }
// Zero or a negative value restores the default.
void setBudget(qint64 bytes) { g_budget = bytes > 0 ? bytes : kDefaultBudget; }
qint64 budget() { return g_budget.load(); }

bool addressLengthOk(const QString &address) { return address.size() <= kMaxAddressLength; }

QNetworkReply *get(QNetworkAccessManager *nam, const QNetworkRequest &request, qint64 cap, QObject *context,
                   Handler handler)
{
    QNetworkReply *reply = nam->get(request);
    // A small read buffer lets the connection wait for us instead of piling up what arrives.
    reply->setReadBufferSize(256 * 1024);
    auto transfer = std::make_shared<Transfer>();
    auto refuse = [reply, transfer] {
        // Runs at most once per transfer, so the budget is never returned twice.
        if (transfer->failed)
            return;
        transfer->failed = true;
        transfer->data = QByteArray();
        give(transfer->counted);
        transfer->counted = 0;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 3xx answer's declared length is not that of the body that follows it, so it is not
        // checked.
        if (status / 100 != 3 && length.isValid() && length.toLongLong() > cap)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap, transfer, refuse] {
        if (transfer->failed)
            return;
        const qint64 n = reply->bytesAvailable();
        if (n <= 0)
            return;
        // Checks both the per-body cap and the shared budget. With a 20 MiB cap and 19.9 MiB
        // arrived, a further 256 KiB is refused.
        if (transfer->data.size() + n > cap || !take(n)) {
            refuse();
            return;
        }
        transfer->counted += n;
        transfer->data += reply->read(n);
    });
    QPointer<QObject> owner(context);
    const bool hasContext = context != nullptr;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, cap, transfer, owner, hasContext, handler = std::move(handler)] {
                         reply->deleteLater();
                         // Only a context that was given and has since been destroyed skips the
                         // handler; a null context always gets it.
                         if (hasContext && !owner)
                             return;
                         Bytes out;
                         if (!transfer->failed && reply->error() == QNetworkReply::NoError) {
                             // What readyRead has not taken yet, within the same cap.
                             const qint64 rest = reply->bytesAvailable();
                             if (rest > 0 && transfer->data.size() + rest <= cap && take(rest)) {
                                 transfer->counted += rest;
                                 transfer->data += reply->read(rest);
                             } else if (rest > 0) {
                                 // Leftover bytes past the cap or the budget fail the body, and
                                 // the handler gets null.
                                 transfer->failed = true;
                             }
                             if (!transfer->failed) {
                                 // The budget stays taken for as long as the bytes are held.
                                 auto *bytes = new QByteArray(std::move(transfer->data));
                                 const qint64 counted = transfer->counted;
                                 // Zeroed so the Transfer destructor gives nothing back; the
                                 // deleter now owns the count.
                                 transfer->counted = 0;
                                 out = Bytes(bytes, [counted](const QByteArray *b) {
                                     delete b;
                                     give(counted);
                                 });
                             }
                         }
                         if (handler)
                             handler(out);
                     });
    return reply;
}
}
