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
const char kBoundURL[] = "_img_url";
// What the network (or the disk copy) may hand us for one picture.
constexpr qint64 kMaxDownloadBytes = BoundedDownload::kPictureCap;
// Decoding one picture may take this much (MiB); a picture that needs more shows the placeholder.
constexpr int kDecodeAllocationMiB = 64;

int costOf(const QPixmap &pm)
{
    return int(qMax<qint64>(1, qint64(pm.width()) * pm.height() * qMax(1, pm.depth() / 8) / 1024));
}

QImage decodeBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeAllocationMiB);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > UIImageCache::kMaxDecodeSide || size.height() > UIImageCache::kMaxDecodeSide))
        reader.setScaledSize(size.scaled(UIImageCache::kMaxDecodeSide, UIImageCache::kMaxDecodeSide, Qt::KeepAspectRatio));
    return reader.read();
}
}

UIImageCache &UIImageCache::shared()
{
    static UIImageCache *c = new UIImageCache();
    return *c;
}

UIImageCache::UIImageCache()
{
    m_workers.setMaxThreadCount(2);
    m_memory.setMaxCost(int(kDefaultMemoryLimit / 1024));
}

QString UIImageCache::diskFolder() const
{
    return AppPaths::home() + QStringLiteral("/Library/Caches/images");
}

QString UIImageCache::fileFor(const QString &url) const
{
    return diskFolder() + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QPixmap UIImageCache::cachedImage(const QString &url) const
{
    const QPixmap *pm = m_memory.object(url);
    return pm ? *pm : QPixmap();
}

void UIImageCache::setMemoryLimit(qint64 bytes) { m_memory.setMaxCost(int(qMax<qint64>(0, bytes) / 1024)); }
qint64 UIImageCache::memoryLimit() const { return qint64(m_memory.maxCost()) * 1024; }
qint64 UIImageCache::memoryUsed() const { return qint64(m_memory.totalCost()) * 1024; }
int UIImageCache::memoryCount() const { return int(m_memory.count()); }

void UIImageCache::keep(const QString &url, const QPixmap &pm)
{
    const int cost = costOf(pm);
    if (cost <= m_memory.maxCost())
        m_memory.insert(url, new QPixmap(pm), cost);
}

void UIImageCache::load(const QString &url, QObject *owner, std::function<void(const QPixmap &)> fn)
{
    // An address past the bound is bad input: never parsed, never asked for.
    const QUrl u = BoundedDownload::addressLengthOk(url) ? QUrl(url) : QUrl();
    if (url.isEmpty() || !u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")
                                          && u.scheme() != QLatin1String("file"))) {
        if (fn)
            fn(QPixmap());
        return;
    }
    const QPixmap hit = cachedImage(url);
    if (!hit.isNull()) {
        if (fn)
            fn(hit);
        return;
    }
    const bool inFlight = m_waiting.contains(url);
    m_waiting[url].append({QPointer<QObject>(owner), std::move(fn)});
    if (!inFlight)
        fetch(url);
}

void UIImageCache::fetch(const QString &url)
{
    // The disk copy first (on a worker); the network when there is none.
    decode(url, nullptr, fileFor(url), true, {});
}

void UIImageCache::decode(const QString &url, const std::shared_ptr<const QByteArray> &bytes, const QString &file,
                          bool fallBackToNetwork, const QString &writeTo)
{
    QPointer<UIImageCache> self(this);
    m_workers.start([self, url, bytes, file, fallBackToNetwork, writeTo] {
        // The downloaded bytes count against the budget until this task is done and gone.
        QByteArray data = bytes ? *bytes : QByteArray();
        if (data.isEmpty() && !file.isEmpty()) {
            QFile f(file);
            // A copy past the cap is not ours: it is read as missing.
            if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxDownloadBytes)
                data = f.read(kMaxDownloadBytes);
        }
        const QImage image = data.isEmpty() ? QImage() : decodeBytes(data);
        if (!image.isNull() && !writeTo.isEmpty() && AppPaths::ensurePrivateDir(QFileInfo(writeTo).path()))
            AppPaths::writePrivateFile(writeTo, data);
        QMetaObject::invokeMethod(
            self.data(),
            [self, url, image, fallBackToNetwork] {
                if (!self)
                    return;
                if (image.isNull() && fallBackToNetwork) {
                    self->download(url);
                    return;
                }
                self->deliver(url, image);
            },
            Qt::QueuedConnection);
    });
}

void UIImageCache::download(const QString &url)
{
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest req{QUrl(url)};
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(30000);
    BoundedDownload::get(m_net, req, kMaxDownloadBytes, this, [this, url](const BoundedDownload::Bytes &bytes) {
        if (!bytes || bytes->isEmpty()) {
            deliver(url, QImage());
            return;
        }
        // Decoded (and kept on disk) off the main thread.
        decode(url, bytes, {}, false, fileFor(url));
    });
}

void UIImageCache::deliver(const QString &url, const QImage &image)
{
    QPixmap pm;
    if (!image.isNull()) {
        pm = QPixmap::fromImage(image);
        keep(url, pm);
    }
    const auto waiting = m_waiting.take(url);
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
    if (view)
        view->setProperty(kBoundURL, QVariant());
}

void UIImageCache::setImage(UIImageView *view, const QString &url, const QPixmap &placeholder)
{
    if (!view)
        return;
    view->setProperty(kBoundURL, url.isEmpty() ? QVariant() : QVariant(url));
    const QPixmap hit = cachedImage(url);
    view->setImage(hit.isNull() ? placeholder : hit);
    if (!hit.isNull() || url.isEmpty())
        return;
    QPointer<UIImageView> v(view);
    load(url, view, [v, url](const QPixmap &pm) {
        if (v && !pm.isNull() && boundURL(v) == url)
            v->setImage(pm);
    });
}

void UIImageCache::setButtonImage(UIButton *button, const QString &url, const QPixmap &placeholder)
{
    if (!button)
        return;
    button->setProperty(kBoundURL, url.isEmpty() ? QVariant() : QVariant(url));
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

void UIImageCache::clearMemory() { m_memory.clear(); }

void UIImageCache::clearDisk()
{
    QDir d(diskFolder());
    for (const QString &f : d.entryList(QDir::Files))
        d.remove(f);
}
