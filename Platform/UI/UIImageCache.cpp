/*
 * Loads pictures by address through three tiers: a memory cache costed in KiB and keyed by the
 * address plus the fit, a disk copy named by the SHA-1 of the address, and a bounded download.
 * Requests for the same key are gathered in m_waiting, and only the first one starts fetch. fetch
 * decodes the disk copy on a worker; when that gives nothing, it downloads, decodes on a worker
 * again and writes the disk copy. Every result comes back to the main thread through deliver,
 * which keeps the pixmap and calls each waiter whose owner still exists. setImage and
 * setButtonImage bind views by a dynamic property, so late pictures for a reused view are dropped.
 */
#include "Platform/UI/UIImageCache.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/UI/UIControls.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
// The dynamic property on a view that holds the address it is bound to.
const char kBoundURL[] = "_img_url";
// What the network (or the disk copy) may hand us for one picture.
constexpr qint64 kMaxDownloadBytes = BoundedDownload::kPictureCap;
// Decoding one picture may take this much (MiB); a picture that needs more shows the placeholder.
constexpr int kDecodeAllocationMiB = 64;

int costOf(const QPixmap &pm)
{
    // Cost in KiB with a floor of 1: 100x100 at 32 bits is 40000 bytes, giving 39.
    return int(qMax<qint64>(1, qint64(pm.width()) * pm.height() * qMax(1, pm.depth() / 8) / 1024));
}

// `fit`: the pixels the picture is shown at and how its shape meets them; never enlarged.
QImage decodeBytes(const QByteArray &bytes, const QSize &fitPixels, Qt::AspectRatioMode fitMode)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture whose decode needs more than this makes read() return a null image.
    reader.setAllocationLimit(kDecodeAllocationMiB);
    // Applies the orientation stored in the file.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    QSize target = size;
    // Example: 4096x3072 becomes 2048x1536.
    if (size.isValid() && (size.width() > UIImageCache::kMaxDecodeSide || size.height() > UIImageCache::kMaxDecodeSide))
        target = size.scaled(UIImageCache::kMaxDecodeSide, UIImageCache::kMaxDecodeSide, Qt::KeepAspectRatio);
    // Fitted only when stored upright: the stored sizes are those the view sees.
    if (size.isValid() && fitPixels.isValid() && !fitPixels.isEmpty()
        && !reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        // A fit only narrows the target. 4096x3072 into 200x200 with KeepAspectRatio gives 200x150
        // and is used; a fit larger than the target is ignored, so nothing is enlarged.
        const QSize fitted = size.scaled(fitPixels, fitMode).expandedTo(QSize(1, 1));
        if (fitted.width() <= target.width() && fitted.height() <= target.height())
            target = fitted;
    }
    // When the size cannot be read up front, the reader decodes at full size.
    if (size.isValid() && target != size)
        reader.setScaledSize(target);
    return reader.read();
}
}

QString UIImageCache::keyFor(const QString &url, const Fit &fit)
{
    // With no fit the key is the bare address, the same key that load() and setButtonImage use.
    if (!fit.pixels.isValid())
        return url;
    // Example: a 200x150 KeepAspectRatio fit gives the address followed by "\n200x150/1".
    return url + QStringLiteral("\n%1x%2/%3").arg(fit.pixels.width()).arg(fit.pixels.height()).arg(int(fit.mode));
}

UIImageCache &UIImageCache::shared()
{
    // Created on first use and never deleted.
    static UIImageCache *c = new UIImageCache();
    return *c;
}

UIImageCache::UIImageCache()
{
    // 24 MiB becomes a cost of 24576 KiB.
    m_memory.setMaxCost(int(kDefaultMemoryLimit / 1024));
}

QString UIImageCache::diskFolder() const
{
    return AppPaths::home() + QStringLiteral("/Library/Caches/images");
}

QString UIImageCache::fileFor(const QString &url) const
{
    // The file name depends only on the address, so every fit of one address shares one disk copy.
    return diskFolder() + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QPixmap UIImageCache::cachedImage(const QString &url) const
{
    const QPixmap *pm = m_memory.object(url);
    return pm ? *pm : QPixmap();
}

// A negative limit counts as 0; with 0, keep() stores nothing, since every cost is at least 1.
void UIImageCache::setMemoryLimit(qint64 bytes) { m_memory.setMaxCost(int(qMax<qint64>(0, bytes) / 1024)); }
qint64 UIImageCache::memoryLimit() const { return qint64(m_memory.maxCost()) * 1024; }
qint64 UIImageCache::memoryUsed() const { return qint64(m_memory.totalCost()) * 1024; }
int UIImageCache::memoryCount() const { return int(m_memory.count()); }

void UIImageCache::keep(const QString &url, const QPixmap &pm)
{
    const int cost = costOf(pm);
    // A picture costing more than the whole limit is skipped here but still delivered to its
    // waiters.
    if (cost <= m_memory.maxCost())
        m_memory.insert(url, new QPixmap(pm), cost);
}

void UIImageCache::load(const QString &url, QObject *owner, std::function<void(const QPixmap &)> fn)
{
    loadFitted(url, Fit{}, owner, std::move(fn));
}

void UIImageCache::loadFitted(const QString &url, const Fit &fit, QObject *owner, std::function<void(const QPixmap &)> fn)
{
    // An address past the bound is bad input: never parsed, never asked for.
    const QUrl u = BoundedDownload::addressLengthOk(url) ? QUrl(url) : QUrl();
    // Only http, https and file are accepted; anything else answers at once with a null pixmap.
    if (url.isEmpty() || !u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")
                                          && u.scheme() != QLatin1String("file"))) {
        if (fn)
            fn(QPixmap());
        return;
    }
    const QString key = keyFor(url, fit);
    const QPixmap hit = cachedImage(key);
    // A memory hit calls fn synchronously, before this returns.
    if (!hit.isNull()) {
        if (fn)
            fn(hit);
        return;
    }
    const bool inFlight = m_waiting.contains(key);
    // The owner is held weakly, and deliver skips callbacks whose owner is gone.
    m_waiting[key].append({QPointer<QObject>(owner), std::move(fn)});
    if (!inFlight)
        fetch(key, url, fit);
}

void UIImageCache::fetch(const QString &key, const QString &url, const Fit &fit)
{
    // The disk copy first (on a worker); the network when there is none.
    decode(key, url, fit, nullptr, fileFor(url), true, {});
}

void UIImageCache::decode(const QString &key, const QString &url, const Fit &fit,
                          const std::shared_ptr<const QByteArray> &bytes, const QString &file,
                          bool fallBackToNetwork, const QString &writeTo)
{
    // The main-thread callback checks this pointer before touching the cache.
    QPointer<UIImageCache> self(this);
    m_workers.start([self, key, url, fit, bytes, file, fallBackToNetwork, writeTo] {
        // The downloaded bytes count against the budget until this task is done and gone.
        QByteArray data = bytes ? *bytes : QByteArray();
        // Bytes are passed on the download path; the file is read only on the disk path.
        if (data.isEmpty() && !file.isEmpty()) {
            QFile f(file);
            // A copy past the cap is not ours: it is read as missing.
            if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxDownloadBytes)
                data = f.read(kMaxDownloadBytes);
        }
        // Going down: the decode is not begun (the application waits for this task).
        if (AppWorkers::stopping())
            return;
        const QImage image = data.isEmpty() ? QImage() : decodeBytes(data, fit.pixels, fit.mode);
        // The disk copy is written only after a successful decode, and it holds the original
        // bytes, not the decoded picture.
        if (!image.isNull() && !writeTo.isEmpty() && AppPaths::ensurePrivateDir(QFileInfo(writeTo).path()))
            AppPaths::writePrivateFile(writeTo, data);
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, url, fit, image, fallBackToNetwork] {
                if (!self)
                    return;
                // A null result from the disk goes to the network once; on the network path
                // fallBackToNetwork is false, so a null result is delivered as a failure.
                if (image.isNull() && fallBackToNetwork) {
                    self->download(key, url, fit);
                    return;
                }
                self->deliver(key, image);
            },
            Qt::QueuedConnection);
    });
}

void UIImageCache::download(const QString &key, const QString &url, const Fit &fit)
{
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest req{QUrl(url)};
    // Redirects are followed unless they lower security, such as https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(30000);
    BoundedDownload::get(m_net, req, kMaxDownloadBytes, this, [this, key, url, fit](const BoundedDownload::Bytes &bytes) {
        // A failed or empty download gives every waiter a null pixmap.
        if (!bytes || bytes->isEmpty()) {
            deliver(key, QImage());
            return;
        }
        // Decoded (and kept on disk) off the main thread.
        decode(key, url, fit, bytes, {}, false, fileFor(url));
    });
}

void UIImageCache::deliver(const QString &key, const QImage &image)
{
    QPixmap pm;
    if (!image.isNull()) {
        pm = QPixmap::fromImage(image);
        keep(key, pm);
    }
    // The entry is removed before the callbacks run, so a callback that asks for the same key
    // starts a new fetch instead of joining this list.
    const auto waiting = m_waiting.take(key);
    for (const auto &[owner, cb] : waiting)
        if (owner && cb)
            cb(pm);
}

void UIImageCache::waitForWorkers() { m_workers.waitForDone(); }

QString UIImageCache::boundURL(const QObject *view)
{
    return view ? view->property(kBoundURL).toString() : QString();
}

void UIImageCache::cancel(QObject *view)
{
    // Clearing the property makes the bound-address check in the pending callback fail.
    if (view)
        view->setProperty(kBoundURL, QVariant());
}

void UIImageCache::setImage(UIImageView *view, const QString &url, const QPixmap &placeholder, Decode decode)
{
    if (!view)
        return;
    // The property is set first, so any earlier load still pending for this view fails its address
    // check.
    view->setProperty(kBoundURL, url.isEmpty() ? QVariant() : QVariant(url));
    // A view laid out already gets the picture at the pixels it shows; the whole picture
    // would be scaled down on screen anyway and hold several times the memory.
    Fit fit;
    // Only a view that has been given a size gets a fitted decode; otherwise the whole picture is
    // loaded.
    if (decode == Decode::ForView && view->testAttribute(Qt::WA_Resized) && !view->size().isEmpty()) {
        switch (view->contentMode()) {
        case UIViewContentMode::ScaleToFill:
            fit.mode = Qt::IgnoreAspectRatio;
            break;
        case UIViewContentMode::ScaleAspectFit:
            fit.mode = Qt::KeepAspectRatio;
            break;
        case UIViewContentMode::ScaleAspectFill:
            fit.mode = Qt::KeepAspectRatioByExpanding;
            break;
        case UIViewContentMode::Center:
            break; // shown at its own size
        }
        if (view->contentMode() != UIViewContentMode::Center)
            fit.pixels = (QSizeF(view->size()) * view->devicePixelRatioF()).toSize();
    }
    QPixmap hit = cachedImage(keyFor(url, fit));
    if (hit.isNull() && fit.pixels.isValid())
        hit = cachedImage(url); // the whole picture serves as well
    view->setImage(hit.isNull() ? placeholder : hit);
    // With an empty address only the placeholder is shown and nothing is loaded.
    if (!hit.isNull() || url.isEmpty())
        return;
    QPointer<UIImageView> v(view);
    loadFitted(url, fit, view, [v, url](const QPixmap &pm) {
        // The picture is shown only if the view still exists, the load succeeded and the view is
        // still bound to the same address.
        if (v && !pm.isNull() && boundURL(v) == url)
            v->setImage(pm);
    });
}

void UIImageCache::setButtonImage(UIButton *button, const QString &url, const QPixmap &placeholder)
{
    if (!button)
        return;
    button->setProperty(kBoundURL, url.isEmpty() ? QVariant() : QVariant(url));
    // Buttons always use the whole-picture key.
    const QPixmap hit = cachedImage(url);
    button->setBackgroundImage(hit.isNull() ? placeholder : hit);
    if (!hit.isNull() || url.isEmpty())
        return;
    QPointer<UIButton> b(button);
    load(url, button, [b, url](const QPixmap &pm) {
        if (b && !pm.isNull() && boundURL(b) == url)
            b->setBackgroundImage(pm);
    });
}

qint64 UIImageCache::diskSize() const
{
    qint64 total = 0;
    // Counts only files directly in the folder.
    QDirIterator it(diskFolder(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

int UIImageCache::diskCount() const
{
    return int(QDir(diskFolder()).entryList(QDir::Files).size());
}

// Loads already in flight still deliver their results and store them again afterwards.
void UIImageCache::clearMemory() { m_memory.clear(); }

void UIImageCache::clearDisk()
{
    QDir d(diskFolder());
    for (const QString &f : d.entryList(QDir::Files))
        d.remove(f);
}
