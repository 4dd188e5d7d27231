#include "Platform/UI/UIImageCache.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/UI/UIControls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

UIImageCache &UIImageCache::shared()
{
    static UIImageCache *c = new UIImageCache();
    return *c;
}

UIImageCache::UIImageCache() = default;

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
    auto it = m_memory.constFind(url);
    if (it != m_memory.constEnd())
        return *it;
    QPixmap pm;
    if (QFile::exists(fileFor(url)) && pm.load(fileFor(url)))
        const_cast<UIImageCache *>(this)->m_memory.insert(url, pm);
    return pm;
}

void UIImageCache::load(const QString &url, QObject *owner, std::function<void(const QPixmap &)> fn)
{
    const QUrl u(url);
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
    if (inFlight)
        return;
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest req(u);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(30000);
    QNetworkReply *reply = m_net->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        QPixmap pm;
        const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        if (!bytes.isEmpty() && pm.loadFromData(bytes)) {
            m_memory.insert(url, pm);
            if (AppPaths::ensurePrivateDir(diskFolder()))
                AppPaths::writePrivateFile(fileFor(url), bytes);
        }
        const auto waiting = m_waiting.take(url);
        for (const auto &[owner, cb] : waiting)
            if (owner && cb)
                cb(pm);
    });
}

void UIImageCache::setImage(UIImageView *view, const QString &url, const QPixmap &placeholder)
{
    if (!view)
        return;
    view->setProperty("_img_url", url);
    const QPixmap hit = cachedImage(url);
    view->setImage(hit.isNull() ? placeholder : hit);
    if (!hit.isNull())
        return;
    QPointer<UIImageView> v(view);
    load(url, view, [v, url](const QPixmap &pm) {
        if (v && !pm.isNull() && v->property("_img_url").toString() == url)
            v->setImage(pm);
    });
}

void UIImageCache::setButtonImage(UIButton *button, const QString &url, const QPixmap &placeholder)
{
    if (!button)
        return;
    button->setProperty("_img_url", url);
    const QPixmap hit = cachedImage(url);
    button->setBackgroundImage(hit.isNull() ? placeholder : hit);
    if (!hit.isNull())
        return;
    QPointer<UIButton> b(button);
    load(url, button, [b, url](const QPixmap &pm) {
        if (b && !pm.isNull() && b->property("_img_url").toString() == url)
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
