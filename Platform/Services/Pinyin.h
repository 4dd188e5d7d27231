#pragma once
#include <QString>

// Toneless pinyin through ICU's Han-to-Latin transliteration, e.g. "张" -> "zhang".
namespace Pinyin {
// The pinyin of one character; other characters come back unchanged.
QString ofCharacter(QChar c);
// Each character's pinyin in turn, joined without separators ("张三" -> "zhangsan").
QString ofText(const QString &text);
// Builds the transliteration rules now (safe on any thread), so a first search need not.
void warmUp();
}
