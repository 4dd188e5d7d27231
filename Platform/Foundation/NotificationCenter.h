#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

// Named notifications between parts of the app. An observer is removed
// automatically when its object is destroyed.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariant &object, const QVariantMap &userInfo)>;
    static NotificationCenter &defaultCenter();

    void addObserver(QObject *observer, const QString &name, Handler handler);
    void removeObserver(QObject *observer, const QString &name = QString());
    void postNotification(const QString &name, const QVariant &object = QVariant(), const QVariantMap &userInfo = {});
    int observerCount(const QString &name) const;

private:
    struct Entry {
        QPointer<QObject> observer;
        QString name;
        Handler handler;
    };
    std::vector<Entry> m_entries;
};
