#pragma once
#include <QByteArray>

// Inflates gzip (or zlib) data without trusting the sender: the output may not grow
// beyond maxBytes, nor beyond maxRatio times the input once it passes ratioFloor.
namespace GzipInflate {
struct Limits {
    qint64 maxBytes = 64ll * 1024 * 1024;
    qint64 ratioFloor = 8ll * 1024 * 1024;
    int maxRatio = 100;
};
enum class Result { Ok, Corrupt, TooLarge };
Result inflate(const QByteArray &in, QByteArray *out, const Limits &limits = Limits());
}
