#include "tests/support/TestHome.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QtGlobal>

// Paths and user defaults cache the home they were first read from, so a
// fresh home also drops those caches.
TestHome::TestHome()
{
    qputenv("QUIV_HOME", m_dir.path().toLocal8Bit());
    AppPaths::resetForTests();
    UserDefaults::resetForTests();
}

TestHome::~TestHome() = default;
