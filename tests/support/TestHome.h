#pragma once
#include <QProcessEnvironment>
#include <QTemporaryDir>

// Points QUIV_HOME at a fresh temporary folder for the life of this object and
// makes the path and user-defaults caches read it.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    // For a Quiv started as a process of its own on this home: offscreen, with time running at once.
    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QUIV_HOME", path());
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("QUIV_TIME_SCALE", "0");
        return e;
    }

private:
    QTemporaryDir m_dir;
};
