#pragma once
// Shared by the fuzz targets: a Qt core application and a private home made once per process,
// and the plain entry point that both libFuzzer and the corpus replay call.
#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace FuzzSupport {
// Builds the application object and points QUIV_HOME at a temporary folder, once.
void setUp();
// The folder made by setUp().
QString home();
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
