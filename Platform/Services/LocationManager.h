#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct LocationFix {
    double latitude = 0;
    double longitude = 0;
};

// One device's position updates. The desktop has no positioning service, so
// locationServicesEnabled() is false and no fix ever comes; tests install a fake service.
class LocationManager : public QObject
{
    Q_OBJECT
public:
    static constexpr double kDesiredAccuracyBest = -1;

    explicit LocationManager(QObject *parent = nullptr);
    ~LocationManager() override;

    static bool locationServicesEnabled();

    void requestWhenInUseAuthorization() {}
    void setDesiredAccuracy(double metres) { m_accuracy = metres; }
    double desiredAccuracy() const { return m_accuracy; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    void startUpdatingLocation() { m_updating = true; }
    void stopUpdatingLocation() { m_updating = false; }
    bool isUpdating() const { return m_updating; }
    // The most recent position the service gave, accepted or not.
    std::optional<LocationFix> location() const { return m_location; }

    // Delegate calls.
    std::function<void(LocationManager *, const QList<LocationFix> &)> didUpdateLocations;
    std::function<void(LocationManager *, const QString &error)> didFailWithError;

    // Fake positioning service: while installed, services are enabled and tests
    // hand fixes and errors to every manager that is updating.
    static void installFakeService();
    static void removeFakeService();
    static void deliverFakeFix(const LocationFix &fix);
    static void deliverFakeError(const QString &error);

private:
    // The fake service's delivery to every manager that is updating.
    static void toUpdating(const std::function<void(LocationManager *)> &deliver);
    std::optional<LocationFix> m_location;
    double m_accuracy = 0;
    double m_distanceFilter = 0;
    bool m_updating = false;
};
