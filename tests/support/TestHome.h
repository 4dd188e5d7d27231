#pragma once
#include <QTemporaryDir>

// Points QUIV_HOME at a fresh temporary folder for the life of this object and
// makes the path and user-defaults caches read it.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
