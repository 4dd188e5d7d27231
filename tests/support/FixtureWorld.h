#pragma once
#include <QString>
#include <QStringList>

class TestServer;

// Loads the development service's fixture files (every *.json of a folder, in name order)
// into a server's routes. Format: see tools/devserver/README.md.
namespace FixtureWorld {
enum class Mode {
    Replace, // routes of later files win over earlier ones for the same path and query
    Once,    // a path and query that already has a route is an error
};
// Unknown paths answer an empty successful envelope. False with *error on a bad file.
bool load(TestServer &server, const QString &dir, QString *error = nullptr, Mode mode = Mode::Replace);
// "{{base}}" in every string becomes the server's base address.
QString placeholder();
}
