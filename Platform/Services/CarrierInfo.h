#pragma once
#include <QString>
#include <optional>

// The subscriber's cellular provider. A desktop has none.
struct CellularProvider {
    QString mobileCountryCode; // null when the system gives none
    QString mobileNetworkCode;
};

namespace CarrierInfo {
std::optional<CellularProvider> subscriberCellularProvider();
// Tests stand in a provider (or none); clearFake returns to the system's answer.
void setFakeProvider(std::optional<CellularProvider> provider);
void clearFake();
}
