#include "Platform/Services/LocationManager.h"

#include <QPointer>

namespace {
bool g_fakeService = false;

QList<LocationManager *> &managers()
{
    static QList<LocationManager *> list;
    return list;
}
}

LocationManager::LocationManager(QObject *parent)
    : QObject(parent)
{
    managers().append(this);
}

LocationManager::~LocationManager()
{
    managers().removeAll(this);
}

bool LocationManager::locationServicesEnabled()
{
    return g_fakeService;
}

void LocationManager::installFakeService() { g_fakeService = true; }
void LocationManager::removeFakeService() { g_fakeService = false; }

void LocationManager::deliverFakeFix(const LocationFix &fix)
{
    if (!g_fakeService)
        return;
    const QList<LocationManager *> list = managers();
    for (LocationManager *m : list) {
        if (!managers().contains(m) || !m->m_updating)
            continue;
        m->m_location = fix;
        if (m->didUpdateLocations)
            m->didUpdateLocations(m, {fix});
    }
}

void LocationManager::deliverFakeError(const QString &error)
{
    if (!g_fakeService)
        return;
    const QList<LocationManager *> list = managers();
    for (LocationManager *m : list) {
        if (!managers().contains(m) || !m->m_updating)
            continue;
        if (m->didFailWithError)
            m->didFailWithError(m, error);
    }
}
