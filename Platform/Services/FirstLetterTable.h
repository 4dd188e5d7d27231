#pragma once
#include <QChar>

// The first letter of the Mandarin reading of the CJK Unified Ideographs
// U+4E00..U+9FA5, generated from the Unicode Han database.
namespace FirstLetterTable {
constexpr char16_t kFirst = 0x4E00;
constexpr char16_t kLast = 0x9FA5;
extern const char kLetters[kLast - kFirst + 2];
}

// The lowercase first letter of a CJK ideograph's pinyin; an ASCII code unit
// returns itself; anything else (and an ideograph without a known reading)
// returns 0, which is no letter.
inline signed char cjkFirstLetter(char16_t c)
{
    if (c >= FirstLetterTable::kFirst && c <= FirstLetterTable::kLast)
        return static_cast<signed char>(FirstLetterTable::kLetters[c - FirstLetterTable::kFirst]);
    if (c <= 0x7F)
        return static_cast<signed char>(c);
    return 0;
}
