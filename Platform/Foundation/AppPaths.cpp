#include "Platform/Foundation/AppPaths.h"

#include <QDir>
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
    if (h.isEmpty()) {
        const QByteArray env = qgetenv("QUIV_HOME");
        if (!env.isEmpty())
            h = QDir(QString::fromLocal8Bit(env)).absolutePath();
        else {
            h = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quiv");
        }
        ensurePrivateDir(h);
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
    for (QChar &c : safe) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    }
    if (safe.isEmpty() || safe.startsWith(u'.'))
        safe.prepend(u'g');
    const QString d = home() + QStringLiteral("/Group/") + safe;
    ensurePrivateDir(d);
    return d;
}

bool ensurePrivateDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (f.write(bytes) != bytes.size())
        return false;
    if (!f.commit())
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void resetForTests()
{
    cachedHome().clear();
}

}
