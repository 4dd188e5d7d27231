/*
 * A registry of (observer, name, handler) entries: posting a name calls each live observer's
 * handler registered for it. QPointer tracks destroyed observers; they are skipped and only pruned
 * on the next removeObserver.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Heap-allocated and never deleted, so it outlives other statics.
    static NotificationCenter *c = new NotificationCenter();
    return *c;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    if (!observer || !handler)
        return;
    // Duplicates are kept: registering twice calls the handler twice per post.
    m_entries.push_back({QPointer<QObject>(observer), name, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &e) {
                                       // An empty name removes every entry of the observer.
                                       // Entries whose observer is gone are pruned on any call.
                                       return !e.observer || (e.observer == observer && (name.isEmpty() || e.name == name));
                                   }),
                    m_entries.end());
}

void NotificationCenter::postNotification(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    // Copy first: a handler may add or remove observers.
    std::vector<Entry> targets;
    for (const Entry &e : m_entries)
        if (e.observer && e.name == name)
            targets.push_back(e);
    for (const Entry &e : targets)
        if (e.observer)
            e.handler(object, userInfo);
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry &e) { return e.observer && e.name == name; }));
}
