/*
 * Inflates into 64 KiB chunks, appending each one only after checking the absolute limit and, past
 * ratioFloor, the output-to-input ratio. On any failure the output is cleared.
 */
#include "Platform/Network/GzipInflate.h"

#include <zlib.h>

namespace GzipInflate {

Result inflate(const QByteArray &in, QByteArray *out, const Limits &limits)
{
    out->clear();
    z_stream zs{};
    // 15 + 32: accept both gzip and zlib headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return Result::Corrupt;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());

    char chunk[64 * 1024];
    Result result = Result::Ok;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        const qint64 produced = qint64(sizeof chunk - zs.avail_out);
        // Z_BUF_ERROR that still produced output is progress, not an error.
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && produced > 0)) {
            result = Result::Corrupt;
            break;
        }
        // Checked before appending, so the output never exceeds maxBytes.
        if (out->size() + produced > limits.maxBytes) {
            result = Result::TooLarge;
            break;
        }
        out->append(chunk, produced);
        const qint64 total = out->size();
        // For example, 10 MiB out of 50 KiB read is a ratio of about 204, over 100, so it is
        // TooLarge.
        if (total > limits.ratioFloor && total / qMax<qint64>(1, qint64(zs.total_in)) > limits.maxRatio) {
            result = Result::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END)
            break;
        // No input left and no output produced means the stream cannot finish.
        if (zs.avail_in == 0 && produced == 0) {
            // Input ended before the stream did.
            result = Result::Corrupt;
            break;
        }
    }
    inflateEnd(&zs);
    if (result != Result::Ok)
        out->clear();
    return result;
}

}
