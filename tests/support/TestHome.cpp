#include "tests/support/TestHome.h"

#include <QtGlobal>

// Cached paths and stores elsewhere read QUIV_HOME once; tests that switch
// homes call their reset hooks after constructing a TestHome.
TestHome::TestHome()
{
    qputenv("QUIV_HOME", m_dir.path().toLocal8Bit());
}

TestHome::~TestHome() = default;
