#pragma once
#include "Platform/Foundation/AppWorkers.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class UIImageView;
class UIButton;

// Pictures by address: memory (bounded, least recently used first out), then the
// disk folder under the home, then the network. Disk reads and decoding run on
// worker threads, so a list being scrolled never waits for a picture. Nothing of it runs once
// the application is going down (AppWorkers): a decode not begun is dropped, one begun is waited for.
//
// Rows of lists bind their picture view with setImage(view, url, placeholder): the
// view shows the placeholder at once (never the picture of the record it showed
// before) and the picture when it arrives, unless the view has been bound to
// another address, or released with cancel(view), in the meantime.
class UIImageCache : public QObject
{
    Q_OBJECT
public:
    static UIImageCache &shared();

    // How a bound view's picture is decoded: at the size the view shows it (a view laid out
    // before binding; its content mode decides the shape), or whole, for views that zoom.
    enum class Decode { ForView, Whole };
    // Binds the view to url (see above); an empty url shows the placeholder and binds nothing.
    void setImage(UIImageView *view, const QString &url, const QPixmap &placeholder = QPixmap(),
                  Decode decode = Decode::ForView);
    // The same for a button's background image.
    void setButtonImage(UIButton *button, const QString &url, const QPixmap &placeholder = QPixmap());
    // A reused row: forgets the view's pending picture; a picture arriving later is not shown there.
    void cancel(QObject *view);
    // The address the view is bound to (empty when none).
    static QString boundURL(const QObject *view);

    // Loads a picture; fn gets a null pixmap on failure. A memory hit calls fn at once,
    // anything else later on the main thread. Nothing runs once owner is gone.
    void load(const QString &url, QObject *owner, std::function<void(const QPixmap &)> fn);
    // The picture when it is in memory now (never reads the disk).
    QPixmap cachedImage(const QString &url) const;

    // Memory: the decoded pictures kept, in bytes. A picture larger than the limit is delivered but not kept.
    void setMemoryLimit(qint64 bytes);
    qint64 memoryLimit() const;
    qint64 memoryUsed() const;
    int memoryCount() const;
    static constexpr qint64 kDefaultMemoryLimit = 24ll << 20;
    // Larger pictures are decoded scaled down to fit this side, keeping their shape.
    static constexpr int kMaxDecodeSide = 2048;

    QString diskFolder() const;
    qint64 diskSize() const;
    int diskCount() const;
    void clearMemory();
    void clearDisk();

    // Tests: waits until no disk read or decode is running.
    void waitForWorkers();

private:
    UIImageCache();
    QString fileFor(const QString &url) const;
    // What a decode aims at: a size in pixels and how the picture's shape meets it
    // (an invalid size: the whole picture, within kMaxDecodeSide).
    struct Fit {
        QSize pixels;
        Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio;
    };
    static QString keyFor(const QString &url, const Fit &fit);
    void loadFitted(const QString &url, const Fit &fit, QObject *owner, std::function<void(const QPixmap &)> fn);
    void fetch(const QString &key, const QString &url, const Fit &fit);
    void download(const QString &key, const QString &url, const Fit &fit);
    // Worker side: bytes (or the file, when bytes is empty) to a picture; writes the disk copy when asked.
    void decode(const QString &key, const QString &url, const Fit &fit, const std::shared_ptr<const QByteArray> &bytes,
                const QString &file, bool fallBackToNetwork, const QString &writeTo);
    void deliver(const QString &key, const QImage &image);
    void keep(const QString &url, const QPixmap &pm);

    QNetworkAccessManager *m_net = nullptr;
    AppWorkers m_workers{2};
    QCache<QString, QPixmap> m_memory; // by keyFor(); cost in KiB
    QHash<QString, QList<std::pair<QPointer<QObject>, std::function<void(const QPixmap &)>>>> m_waiting;
};
