/*
 * Routes every Reachability watcher through one process-wide NetworkSource. The source either
 * reports a status set by tests or maps QNetworkInformation reachability and transport medium onto
 * NetworkStatus. The system backend is loaded lazily, on the first status query after a
 * QCoreApplication exists, and its change signals are forwarded as one changed() signal while the
 * test switch is off. Each watcher connects to changed() in startNotifier, and its report re-reads
 * the shared status, runs the matching block, then emits reachabilityChanged. The stored host name
 * plays no part in the status.
 */
#include "Platform/Services/Reachability.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace {

// The one place watchers learn of changes: the fake in tests, else the system.
class NetworkSource : public QObject
{
    Q_OBJECT
public:
    static NetworkSource &instance()
    {
        static NetworkSource *s = new NetworkSource; // lives as long as the process
        return *s;
    }

    Reachability::NetworkStatus status()
    {
        // A status set by tests wins even when the system backend is loaded.
        if (m_fake)
            return m_fakeStatus;
        QNetworkInformation *info = systemInfo();
        // Without a backend the status is unknown, for example on machines where no backend can
        // load.
        if (!info)
            return Reachability::StatusUnknown;
        // Local, Site and Online all count as reachable, so a wired link with only local
        // reachability still reports ReachableViaWiFi.
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return Reachability::NotReachable;
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            // Wired and unknown media count as the unmetered kind.
            return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
                ? Reachability::ReachableViaWWAN
                : Reachability::ReachableViaWiFi;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
        return Reachability::StatusUnknown;
    }

    void setFake(bool on, Reachability::NetworkStatus s)
    {
        // Every switch emits changed(), including the return to the system network, so watchers
        // re-read the status at once; the stored test status is ignored while the switch is off.
        m_fake = on;
        m_fakeStatus = s;
        emit changed();
    }

signals:
    void changed();

private:
    QNetworkInformation *systemInfo()
    {
        // The flag is set only once an application object exists, so queries made before one
        // exists will try again later; a failed backend load is never retried.
        if (!m_triedSystem && QCoreApplication::instance()) {
            m_triedSystem = true;
            if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
                QNetworkInformation *info = QNetworkInformation::instance();
                connect(info, &QNetworkInformation::reachabilityChanged, this, [this] {
                    // System changes are muted while the test switch is on, so watchers see only
                    // the changes tests make.
                    if (!m_fake)
                        emit changed();
                });
                connect(info, &QNetworkInformation::transportMediumChanged, this, [this] {
                    if (!m_fake)
                        emit changed();
                });
            }
        }
        return QNetworkInformation::instance();
    }

    bool m_fake = false;
    bool m_triedSystem = false;
    Reachability::NetworkStatus m_fakeStatus = Reachability::StatusUnknown;
};

}

Reachability::Reachability(const QString &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

Reachability::~Reachability() = default;

Reachability *Reachability::reachabilityWithHostname(const QString &hostName, QObject *parent)
{
    return new Reachability(hostName, parent);
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const
{
    return NetworkSource::instance().status();
}

bool Reachability::isReachable() const
{
    const NetworkStatus s = currentReachabilityStatus();
    return s == ReachableViaWiFi || s == ReachableViaWWAN;
}

bool Reachability::startNotifier()
{
    // A second call must not connect again, or each change would be reported twice.
    if (m_notifying)
        return true;
    m_notifying = true;
    NetworkSource &source = NetworkSource::instance();
    // Loading the backend here ensures that system changes reach changed() even if the status was
    // never queried.
    source.status(); // loads the system backend once
    connect(&source, &NetworkSource::changed, this, &Reachability::report);
    return true;
}

void Reachability::stopNotifier()
{
    if (!m_notifying)
        return;
    m_notifying = false;
    disconnect(&NetworkSource::instance(), &NetworkSource::changed, this, &Reachability::report);
}

void Reachability::report()
{
    const NetworkStatus s = currentReachabilityStatus();
    // A block may delete this watcher; the guard keeps the signal from being emitted on a
    // destroyed object.
    QPointer<Reachability> self(this);
    // StatusUnknown runs neither block, but the signal is still emitted.
    if (s == ReachableViaWiFi || s == ReachableViaWWAN) {
        if (reachableBlock)
            reachableBlock(this);
    } else if (s == NotReachable) {
        if (unreachableBlock)
            unreachableBlock(this);
    }
    if (self)
        emit reachabilityChanged(s);
}

void Reachability::useFakeNetwork(NetworkStatus initial)
{
    NetworkSource::instance().setFake(true, initial);
}

void Reachability::setFakeStatus(NetworkStatus status)
{
    NetworkSource::instance().setFake(true, status);
}

void Reachability::useSystemNetwork()
{
    NetworkSource::instance().setFake(false, StatusUnknown);
}

#include "Reachability.moc"
