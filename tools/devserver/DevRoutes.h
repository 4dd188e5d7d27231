#pragma once
#include <functional>

class TestServer;

// Computed routes of the development service: pages, pictures and answers that depend on the
// request. Each feature area adds a file routes_<area>.cpp with one QUIV_DEV_ROUTES block; they are
// installed after the fixture files, so a computed route replaces a fixture route of the same path.
namespace DevRoutes {
using Installer = std::function<void(TestServer &)>;
struct Register {
    Register(const char *name, Installer installer);
};
void installAll(TestServer &server);
}

#define QUIV_DEV_ROUTES(name)                                                                   \
    static void quivDevRoutes_##name(TestServer &server);                                       \
    static const DevRoutes::Register quivDevRoutesReg_##name(#name, quivDevRoutes_##name);      \
    static void quivDevRoutes_##name(TestServer &server)
