#include "DevRoutes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <algorithm>

namespace DevRoutes {
namespace {
QList<QPair<QString, Installer>> &registry()
{
    static QList<QPair<QString, Installer>> list;
    return list;
}
}

Register::Register(const char *name, Installer installer)
{
    registry().append({QString::fromUtf8(name), std::move(installer)});
}

void installAll(TestServer &server)
{
    // Name order, so the outcome does not depend on link order.
    auto list = registry();
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : list)
        entry.second(server);
}
}
