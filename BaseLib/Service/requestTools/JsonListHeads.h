#pragma once
#include <QByteArray>

// Reads an answer only as far as its lists are kept: every list directly under the envelope's
// "data" object keeps its first `cap` entries, the rest is checked as JSON and left out without
// building anything of it. So a list of a hundred thousand rows costs a scan of its bytes, not a
// tree of every row (and the memory and time to free it).
namespace JsonListHeads {
// The UTF-8 JSON text with those lists cut after `cap` entries (the same bytes when nothing was
// cut). `*ok` is false when the text is not well-formed JSON, including a part left out.
QByteArray cut(const QByteArray &json, qsizetype cap, bool *ok);
}
