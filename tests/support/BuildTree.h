#pragma once
#include <QString>

// The build and the checkout the running executable belongs to, found at run time: a path
// compiled in would make every checkout compile its source again. The build folder is the
// nearest folder above the executable that holds CMakeCache.txt; the checkout is the one that
// cache was made from. Empty (and a warning) outside a build.
namespace BuildTree {
QString built(const QString &relative);
QString source(const QString &relative);
}
