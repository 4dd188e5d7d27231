#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Watches the network kind. Backed by QNetworkInformation; when no backend loads
// (headless machines) the status stays unknown. Tests switch a fake network instead.
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2, StatusUnknown = 3 };
    Q_ENUM(NetworkStatus)

    // The host is kept for reference: the system watch covers every host alike.
    static Reachability *reachabilityWithHostname(const QString &hostName, QObject *parent = nullptr);
    ~Reachability() override;

    QString hostName() const { return m_host; }
    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const;

    // Called on each change after startNotifier: reachable (Wi-Fi or cellular) or not reachable.
    std::function<void(Reachability *)> reachableBlock;
    std::function<void(Reachability *)> unreachableBlock;
    bool startNotifier();
    void stopNotifier();

    // Fake network for tests: every watcher follows it until useSystemNetwork().
    static void useFakeNetwork(NetworkStatus initial);
    static void setFakeStatus(NetworkStatus status);
    static void useSystemNetwork();

signals:
    void reachabilityChanged(Reachability::NetworkStatus status);

private:
    explicit Reachability(const QString &host, QObject *parent);
    void report();

    QString m_host;
    bool m_notifying = false;
};
