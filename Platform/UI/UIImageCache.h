#pragma once
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class UIImageView;
class UIButton;

// Pictures by address: memory, then the disk folder under the home, then the
// network. A view shows the placeholder until its picture arrives; a view that
// has been given another address (or is gone) in the meantime is left alone.
class UIImageCache : public QObject
{
    Q_OBJECT
public:
    static UIImageCache &shared();

    void setImage(UIImageView *view, const QString &url, const QPixmap &placeholder = QPixmap());
    void setButtonImage(UIButton *button, const QString &url, const QPixmap &placeholder = QPixmap());
    // Loads a picture; fn gets a null pixmap on failure. Nothing runs once owner is gone.
    void load(const QString &url, QObject *owner, std::function<void(const QPixmap &)> fn);
    QPixmap cachedImage(const QString &url) const;

    QString diskFolder() const;
    qint64 diskSize() const;
    int diskCount() const;
    void clearMemory();
    void clearDisk();

private:
    UIImageCache();
    QString fileFor(const QString &url) const;
    QNetworkAccessManager *m_net = nullptr;
    QHash<QString, QPixmap> m_memory;
    QHash<QString, QList<std::pair<QPointer<QObject>, std::function<void(const QPixmap &)>>>> m_waiting;
};
