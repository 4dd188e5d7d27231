#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

// A private (0700) folder so deep under a temporary one that a local socket's path inside it is
// longer than the system takes; it goes with the object.
class DeepFolder
{
public:
    DeepFolder()
    {
        m_path = m_root.path();
        while (m_path.size() < 120)
            m_path += QStringLiteral("/a-rather-long-folder-name");
        QDir().mkpath(m_path);
        for (QString p = m_path; p.startsWith(m_root.path()); p = QFileInfo(p).path())
            ::chmod(QFile::encodeName(p).constData(), 0700);
    }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_root;
    QString m_path;
};
