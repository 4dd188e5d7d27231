#pragma once
#include <QString>

// Toneless pinyin through ICU's Han-to-Latin transliteration, e.g. "张" -> "zhang".
namespace Pinyin {
// The pinyin of one character; other characters come back unchanged.
QString ofCharacter(QChar c);
// Each character's pinyin in turn, joined without separators ("张三" -> "zhangsan").
QString ofText(const QString &text);
// A name's pinyin with its first character read as a surname: "单" is "shan" as a surname
// (and "dan" otherwise), "曾" "zeng", "解" "xie"... Empty when the first character has no
// surname reading of its own.
QString ofSurnameName(const QString &name);
// Builds the transliteration rules now (safe on any thread), so a first search need not.
void warmUp();
}
