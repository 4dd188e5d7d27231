/*
 * Keeps a process-wide list of live managers, joined in the constructor and left in the
 * destructor, so the fake service can reach them. Deliveries go only to managers that are
 * updating, and only while the fake service is installed.
 */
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
    toUpdating([&fix](LocationManager *m) {
        // The fix is stored before the delegate runs, so the handler can already read it through
        // location().
        m->m_location = fix;
        if (m->didUpdateLocations)
            m->didUpdateLocations(m, {fix});
    });
}

void LocationManager::deliverFakeError(const QString &error)
{
    toUpdating([&error](LocationManager *m) {
        if (m->didFailWithError)
            m->didFailWithError(m, error);
    });
}

void LocationManager::toUpdating(const std::function<void(LocationManager *)> &deliver)
{
    if (!g_fakeService)
        return;
    // A handler may delete managers: each one is checked to still be there before it hears.
    const QList<LocationManager *> list = managers();
    // Looping over the copy stays valid if a handler creates or destroys managers; managers
    // created during a delivery are not reached by it.
    for (LocationManager *m : list)
        if (managers().contains(m) && m->m_updating)
            deliver(m);
}
