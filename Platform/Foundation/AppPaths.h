#pragma once
#include <QByteArray>
#include <QString>

// Where the application keeps its data. Everything lives under one home folder:
// $QUIV_HOME when set (tests, side-by-side runs), else the user's data folder.
namespace AppPaths {
QString home();
// The Documents folder inside home (created on demand).
QString documents();
// The folder shared by Quiv and sendToQuiv for the application group.
QString groupContainer(const QString &groupId);
// Creates a folder (and parents) readable by the owner only.
bool ensurePrivateDir(const QString &path);
// Writes a whole file atomically with owner-only permissions.
bool writePrivateFile(const QString &path, const QByteArray &bytes);
// Removes the temporary files that interrupted atomic writes left under `folder` (a name with
// ".XXXXXX" after a file written that way), if older than `minAgeSecs`. Runs when the home is first used.
int removeLeftoverTempFiles(const QString &folder, int minAgeSecs = 60);
// Forget the cached home (tests switch QUIV_HOME between cases).
void resetForTests();
}
