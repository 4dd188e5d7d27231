#include "Platform/Services/Pinyin.h"

#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {
// One transliterator per thread: creating it is costly and using it is not thread-safe.
icu::Transliterator *transliterator()
{
    thread_local std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return t.get();
}

bool isHan(char16_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}
}

QString Pinyin::ofCharacter(QChar c)
{
    if (!isHan(c.unicode()))
        return QString(c);
    icu::Transliterator *t = transliterator();
    if (!t)
        return QString(c);
    icu::UnicodeString s(static_cast<UChar>(c.unicode()));
    t->transliterate(s);
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length()).trimmed();
}

QString Pinyin::ofText(const QString &text)
{
    QString out;
    out.reserve(text.size() * 4);
    for (QChar c : text)
        out += ofCharacter(c);
    return out;
}
