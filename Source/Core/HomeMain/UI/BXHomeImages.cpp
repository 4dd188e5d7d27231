#include "Source/Core/HomeMain/UI/BXHomeImages.h"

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
#include <QThreadPool>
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

class Loader : public QObject
{
public:
    static Loader &shared()
    {
        static Loader *l = new Loader;
        return *l;
    }
    QCache<QString, QPixmap> memory{kLimitKB};
    QHash<QString, QList<QPointer<UIImageView>>> waiting;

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
        QNetworkReply *reply = nam->get(req);
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
            reply->deleteLater();
            const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
            if (bytes.isEmpty()) {
                waiting.remove(url);
                return;
            }
            QPointer<Loader> self(this);
            // Decoding happens on a worker thread; only the finished image comes back.
            QThreadPool::globalInstance()->start([self, bytes, url] {
                QBuffer buf;
                buf.setData(bytes);
                QImageReader reader(&buf);
                const QSize size = reader.size();
                if (size.isValid() && std::max(size.width(), size.height()) > kMaxSide)
                    reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
                const QImage image = reader.read();
                QMetaObject::invokeMethod(self, [self, image, url] {
                    if (self)
                        self->deliver(url, image);
                }, Qt::QueuedConnection);
            });
        });
    }

    void deliver(const QString &url, const QImage &image)
    {
        const QList<QPointer<UIImageView>> views = waiting.take(url);
        if (image.isNull())
            return;
        const QPixmap pm = QPixmap::fromImage(image);
        memory.insert(url, new QPixmap(pm), std::max<qint64>(1, qint64(image.sizeInBytes()) / 1024));
        for (const QPointer<UIImageView> &v : views)
            if (v && v->property(kAddressProperty).toString() == url)
                v->setImage(pm);
    }

private:
    QNetworkAccessManager *m_ownNam = nullptr;
};

bool fetchable(const QString &url)
{
    const QUrl u(url);
    return !url.isEmpty() && u.isValid()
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
    if (QPixmap *hit = loader.memory.object(url)) {
        view->setImage(*hit);
        return;
    }
    view->setImage(placeholder);
    const bool inFlight = loader.waiting.contains(url);
    loader.waiting[url].append(QPointer<UIImageView>(view));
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
}
