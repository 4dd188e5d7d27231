#pragma once
// Header-only: makes a test service the service's own origin for the current home, as a start-up
// stores it from the launch document ("Main_Launch_URL", the base address). The request road sends
// the token and device facts to that origin only (its scheme, host and port).
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TestServer.h"

inline void makeOwnService(const TestServer &server)
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(server.url(QStringLiteral("/api.php")), QStringLiteral("Main_Launch_URL"));
    group.synchronize();
}
