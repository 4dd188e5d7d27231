#pragma once
#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Bodies fetched into memory with a size cap, for pictures and the like: a declared length
// past the cap is refused before anything arrives, a body growing past it is dropped as it
// crosses it. All such bodies together, from the moment they start arriving until their last
// holder lets go, stay within one shared budget; a body that would take it over fails.
namespace BoundedDownload {
// The bytes of one body. The budget counts them until the last copy of the pointer goes.
using Bytes = std::shared_ptr<const QByteArray>;
using Handler = std::function<void(const Bytes &bytes)>; // null or empty on any failure

// Largest body taken for one picture.
constexpr qint64 kPictureCap = 20ll << 20;
// What all bodies held at once may add up to.
constexpr qint64 kDefaultBudget = 32ll << 20;

// Starts the GET; handler runs once on the reply's thread, unless context is gone by then.
QNetworkReply *get(QNetworkAccessManager *nam, const QNetworkRequest &request, qint64 cap, QObject *context,
                   Handler handler);

// Longest address taken from an answer; longer ones are bad input and never loaded.
constexpr qsizetype kMaxAddressLength = 64 * 1024;
bool addressLengthOk(const QString &address);

// Bytes held now against the budget.
qint64 held();
void setBudget(qint64 bytes);
qint64 budget();
}
