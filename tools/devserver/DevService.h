#pragma once
// The development service as one piece: the fixture files (launch document and fixed answers),
// the world in its data folder, every route and the refusals asked for. quiv-devserver and the
// tests that follow a user across screens start it the same way.
#include "DevWorld.h"

#include <QMap>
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
    QMap<QString, int> holds = {};   // rel -> ms: that action's answer is sent ms late (kHoldMaxMs at most)
    QStringList closes = {};         // rels carried out, then closed on without an answer
};

constexpr int kHoldMaxMs = 600000;

// Reads one --hold value "REL:MS" into options.holds; false with *error naming it when it is not
// an action name and a whole number of milliseconds from 1 to kHoldMaxMs.
bool addHold(Options &options, const QString &value, QString *error);

QString defaultDataDir();
QString bundledFixtures();

// Starts the service on `server`. The world stays owned by the returned pointer; null with
// *error when the data folder, a fixture file, a route or a refusal is wrong.
std::unique_ptr<DevWorld> start(TestServer &server, const Options &options, QString *error);

// From now on the answers of the action `rel` ("account.login") are sent `ms` late, while what the
// request writes is in the world at once; 0 answers at once again. For tests, on a started world.
void holdAnswers(DevWorld &world, const QString &rel, int ms);

// From now on the action `rel` is carried out in the world and its connection then closed without
// an answer (on: false answers again). For tests, on a started world.
void closeUnanswered(DevWorld &world, const QString &rel, bool on = true);

// From now on the account's articles (my.article) are listed oldest first (off: newest first, as
// always). For tests, on a started world.
void articlesOldestFirst(DevWorld &world, bool on = true);

// For tests that start a screen already signed in: a new device token bound to the development
// account, as signing in leaves it (give it to SysInfoManager::setZbToken).
QString signedInToken(DevWorld &world);
}
