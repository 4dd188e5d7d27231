#include "Source/Core/HomeMain/UI/BXHomeImages.h"

#include "Platform/Foundation/AppWorkers.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"

#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QRunnable>
#include <QUrl>

// Outside any namespace, as resource initialisation requires.
static void initHomeImages()
{
    Q_INIT_RESOURCE(home);
}

namespace {
const char kAddressProperty[] = "_home_img_url";
const int kLimitKB = 12 * 1024;
const int kMaxSide = 480; // pixels; rows show pictures well under this
// Decoding one picture may take this much (MiB); one that needs more shows the placeholder.
const int kDecodeAllocationMiB = 64;

// The pixels a view needs: its laid-out size (device pixels), within kMaxSide. A view not
// laid out yet gets the bound, since its size is not known.
QSize neededSize(const UIImageView *view)
{
    const QSize bound(kMaxSide, kMaxSide);
    if (!view->testAttribute(Qt::WA_Resized) || view->size().isEmpty())
        return bound;
    const QSize px = (QSizeF(view->size()) * view->devicePixelRatioF()).toSize();
    return px.boundedTo(bound).expandedTo(QSize(1, 1));
}

// Whether a picture decoded for `had` serves a view that needs `need`.
bool covers(const QSize &had, const QSize &need)
{
    return had.width() >= need.width() && had.height() >= need.height();
}

class Loader : public QObject
{
public:
    static Loader &shared()
    {
        static Loader *l = new Loader;
        return *l;
    }
    struct Kept {
        QPixmap pixmap;
        QSize decodedFor; // the box it was decoded to cover; full when the source was smaller
        bool whole = false; // the source at its own size: serves every view
    };
    QCache<QString, Kept> memory{kLimitKB};
    struct Waiting {
        QList<QPointer<UIImageView>> views;
        QSize need;
    };
    QHash<QString, Waiting> waiting;

    const Kept *hit(const QString &url, const QSize &need)
    {
        const Kept *k = memory.object(url);
        return k && (k->whole || covers(k->decodedFor, need)) ? k : nullptr;
    }

    void fetch(const QString &url)
    {
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        if (!nam) {
            if (!m_ownNam)
                m_ownNam = new QNetworkAccessManager(this);
            nam = m_ownNam;
        }
        QNetworkRequest req{QUrl(url)};
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        req.setTransferTimeout(30000);
        BoundedDownload::get(nam, req, BoundedDownload::kPictureCap, this, [this, url](const BoundedDownload::Bytes &bytes) {
            if (!bytes || bytes->isEmpty()) {
                // Nothing (or too much) came: the views keep their placeholder.
                waiting.remove(url);
                settled();
                return;
            }
            // Views that asked meanwhile are in the box too.
            const QSize box = waiting.value(url).need.isValid() ? waiting.value(url).need : QSize(kMaxSide, kMaxSide);
            QPointer<Loader> self(this);
            // Decoding happens on a worker thread, straight to the size the views show
            // (JPEG scales while decoding); only the finished image comes back. Two at a time:
            // each holds its bytes until it is done.
            decoders().start([self, bytes, url, box] {
                QBuffer buf;
                buf.setData(*bytes);
                QImageReader reader(&buf);
                reader.setAllocationLimit(kDecodeAllocationMiB);
                const QSize size = reader.size();
                bool whole = true;
                if (size.isValid()) {
                    QSize target = size.scaled(box, Qt::KeepAspectRatioByExpanding);
                    if (std::max(target.width(), target.height()) > kMaxSide)
                        target = size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
                    if (target.width() < size.width() && target.height() < size.height()) {
                        reader.setScaledSize(target.expandedTo(QSize(1, 1)));
                        whole = false;
                    }
                }
                if (AppWorkers::stopping())
                    return;
                const QImage image = reader.read();
                QMetaObject::invokeMethod(self, [self, image, url, box, whole] {
                    if (self)
                        self->deliver(url, image, box, whole);
                }, Qt::QueuedConnection);
            });
        });
    }

    void deliver(const QString &url, const QImage &image, const QSize &box, bool whole)
    {
        const Waiting w = waiting.take(url);
        if (image.isNull()) {
            settled();
            return;
        }
        const QPixmap pm = QPixmap::fromImage(image);
        memory.insert(url, new Kept{pm, box, whole}, std::max<qint64>(1, qint64(image.sizeInBytes()) / 1024));
        for (const QPointer<UIImageView> &v : w.views)
            if (v && v->property(kAddressProperty).toString() == url)
                v->setImage(pm);
        settled();
    }

    std::function<void()> settledObserver;
    void settled()
    {
        if (waiting.isEmpty() && settledObserver)
            settledObserver();
    }

private:
    // They stop as the application goes down (AppWorkers).
    static AppWorkers &decoders()
    {
        static AppWorkers *pool = new AppWorkers(2);
        return *pool;
    }
    QNetworkAccessManager *m_ownNam = nullptr;
};

bool fetchable(const QString &url)
{
    // An address past the bound is bad input: never parsed, never asked for.
    if (url.isEmpty() || !BoundedDownload::addressLengthOk(url))
        return false;
    const QUrl u(url);
    return u.isValid()
           && (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("file"));
}
}

namespace BXHomeImages {
void loadImages()
{
    static const bool done = (initHomeImages(), true);
    Q_UNUSED(done);
}

void setImage(UIImageView *view, const QString &url, const QPixmap &placeholder)
{
    if (!view)
        return;
    // Set also without an address: a reused row forgets what it asked for before.
    view->setProperty(kAddressProperty, url);
    Loader &loader = Loader::shared();
    if (!fetchable(url)) {
        view->setImage(placeholder);
        return;
    }
    const QSize need = neededSize(view);
    if (const auto *kept = loader.hit(url, need)) {
        view->setImage(kept->pixmap);
        return;
    }
    // A smaller copy stands in while the one this view needs is decoded.
    const Loader::Kept *smaller = loader.memory.object(url);
    view->setImage(smaller ? smaller->pixmap : placeholder);
    const bool inFlight = loader.waiting.contains(url);
    auto &w = loader.waiting[url];
    w.views.append(QPointer<UIImageView>(view));
    // A view asking while the picture is on its way widens the box it is decoded for.
    w.need = w.need.isValid() ? w.need.expandedTo(need) : need;
    if (!inFlight)
        loader.fetch(url);
}

QPixmap guidePicture(const QString &name, const QSize &size, GuideFit fit)
{
    loadImages();
    const QPixmap image = UIImage::named(name);
    if (fit == GuideFit::Stretch || image.isNull())
        return image;
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const int x = (size.width() - image.width()) / 2;
    p.drawPixmap(x, fit == GuideFit::Bottom ? size.height() - image.height() : 0, image);
    return out;
}

int memoryCostKB()
{
    return int(Loader::shared().memory.totalCost());
}

int memoryLimitKB()
{
    return int(Loader::shared().memory.maxCost());
}

void clearMemory()
{
    Loader::shared().memory.clear();
}

void setSettledObserver(std::function<void()> observer)
{
    Loader::shared().settledObserver = std::move(observer);
}

int picturesOnTheirWay()
{
    return int(Loader::shared().waiting.size());
}
}
