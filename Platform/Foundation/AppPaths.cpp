/*
 * Resolves the application's home folder once and creates every folder under it owner-only. It
 * writes files atomically through QSaveFile and sweeps up the temporary files that interrupted
 * saves leave behind. documents() and groupContainer() both go through home(), so the first of
 * them to run triggers the sweep.
 */
#include "Platform/Foundation/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString &cachedHome()
{
    static QString home;
    return home;
}
}

namespace AppPaths {

QString home()
{
    QString &h = cachedHome();
    // Computed once and cached until resetForTests; an empty QUIV_HOME counts as unset.
    if (h.isEmpty()) {
        const QByteArray env = qgetenv("QUIV_HOME");
        if (!env.isEmpty())
            h = QDir(QString::fromLocal8Bit(env)).absolutePath();
        else {
            h = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quiv");
        }
        // The home is made owner-only and swept only on this first resolution, with the default
        // age of 60 seconds.
        ensurePrivateDir(h);
        removeLeftoverTempFiles(h);
    }
    return h;
}

QString documents()
{
    const QString d = home() + QStringLiteral("/Documents");
    ensurePrivateDir(d);
    return d;
}

QString groupContainer(const QString &groupId)
{
    QString safe = groupId;
    // Characters other than letters, digits, '.', '-' and '_' become '_', so "group.com/x y"
    // becomes "group.com_x_y" and the result stays a single folder below Group.
    for (QChar &c : safe) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    }
    // A leading 'g' keeps the name from being empty, hidden or "..": "" becomes "g" and ".."
    // becomes "g..".
    if (safe.isEmpty() || safe.startsWith(u'.'))
        safe.prepend(u'g');
    const QString d = home() + QStringLiteral("/Group/") + safe;
    ensurePrivateDir(d);
    return d;
}

bool ensurePrivateDir(const QString &path)
{
    QDir dir(path);
    // An existing folder still has its permissions reset to 0700.
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is owner-only before any byte goes in; after commit the permissions are
    // set again on the final name.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Returning without commit lets QSaveFile discard its temporary file, so the old file stays
    // whole.
    if (f.write(bytes) != bytes.size())
        return false;
    if (!f.commit())
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

int removeLeftoverTempFiles(const QString &folder, int minAgeSecs)
{
    // QSaveFile writes "<name>.XXXXXX" next to the file and renames it on commit; a crash
    // between the two leaves it behind. Young ones may belong to a write in progress elsewhere.
    static const QRegularExpression tempName(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSecs);
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The name "state.json.a1B2c3" gives the base "state.json". An ordinary name such as
        // "photo.abcdef" matches too, hence the check that follows.
        const QRegularExpressionMatch m = tempName.match(info.fileName());
        if (!m.hasMatch() || info.lastModified().toUTC() > before)
            continue;
        const QString base = m.captured(1);
        static const QStringList known{QStringLiteral("Preferences.dat"), QStringLiteral("items.dat"),
                                       QStringLiteral("state.json")};
        // A file is only taken as a leftover when its base is a known atomically written name or a
        // sibling with that base exists.
        if (!known.contains(base) && !QFileInfo::exists(info.dir().filePath(base)))
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

void resetForTests()
{
    cachedHome().clear();
}

}
