// Inflating gzip and zlib answers under the size and ratio limits.
#include "Platform/Network/GzipInflate.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = FuzzSupport::bytes(data, size);
    GzipInflate::Limits limits;
    limits.maxBytes = 4 * 1024 * 1024; // small enough to keep the fuzzer fast
    limits.ratioFloor = 1024 * 1024;
    QByteArray out;
    const GzipInflate::Result r = GzipInflate::inflate(in, &out, limits);
    if (r == GzipInflate::Result::Ok && out.size() > limits.maxBytes)
        __builtin_trap();
    if (r != GzipInflate::Result::Ok && !out.isEmpty() && out.size() > limits.maxBytes)
        __builtin_trap();
    return 0;
}
