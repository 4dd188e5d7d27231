#pragma once
#include <QChar>
#include <QString>

// Links as people copy them out of Chinese texts: where a link ends and how one with
// Chinese characters is written for the wire. Both the application and sendToQuiv use it.
namespace QVLinkText {
// A character that can stand in a link: the ASCII URL characters, and letters, digits and
// marks of any script (a Chinese path). Spaces, controls and other punctuation, full-width
// "，。）】" among them, cannot.
bool isLinkCharacter(QChar c);
// The index after the last link character of the run starting at `start`.
qsizetype linkEnd(const QString &text, qsizetype start);
// The link in ASCII: a non-ASCII host in its ACE form, other non-ASCII characters as UTF-8
// percent escapes; ASCII stays exactly as it was.
QString encoded(const QString &link);
}
