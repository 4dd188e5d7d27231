/*
 * Answers with the test provider once setFakeProvider has run, even an empty one, and otherwise
 * always with none; clearFake restores that.
 */
#include "Platform/Services/CarrierInfo.h"

namespace {
bool g_faked = false;
std::optional<CellularProvider> g_fake;
}

namespace CarrierInfo {

std::optional<CellularProvider> subscriberCellularProvider()
{
    if (g_faked)
        return g_fake;
    return std::nullopt;
}

void setFakeProvider(std::optional<CellularProvider> provider)
{
    g_faked = true;
    g_fake = std::move(provider);
}

void clearFake()
{
    g_faked = false;
    g_fake.reset();
}

}
