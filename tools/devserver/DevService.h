#pragma once
// The development service as one piece: the fixture files (launch document and fixed answers),
// the world in its data folder, every route and the refusals asked for. quiv-devserver and the
// tests that follow a user across screens start it the same way.
#include "DevWorld.h"

#include <QString>
#include <QStringList>
#include <memory>

class TestServer;

namespace DevService {
struct Options {
    QString dataDir;                 // where the world is kept
    bool reset = false;              // start again from the seed
    QString fixtures;                // fixture folder (default: the bundled one)
    QStringList refusals;            // "REL" or "REL:INFO": that action is refused with INFO
};

QString defaultDataDir();
QString bundledFixtures();

// Starts the service on `server`. The world stays owned by the returned pointer; null with
// *error when the data folder, a fixture file, a route or a refusal is wrong.
std::unique_ptr<DevWorld> start(TestServer &server, const Options &options, QString *error);

// For tests that start a screen already signed in: a new device token bound to the development
// account, as signing in leaves it (give it to SysInfoManager::setZbToken).
QString signedInToken(DevWorld &world);
}
