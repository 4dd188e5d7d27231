#include "Platform/Services/Pinyin.h"

#include <QHash>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {
// Building the rules takes about a tenth of a second, so it happens once per process
// (warmUp() may do it early on another thread); each thread uses its own clone, since
// a transliterator is not thread-safe.
const icu::Transliterator *prototype()
{
    static const std::unique_ptr<icu::Transliterator> proto = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return proto.get();
}

icu::Transliterator *transliterator()
{
    thread_local std::unique_ptr<icu::Transliterator> t(prototype() ? prototype()->clone() : nullptr);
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
    // Names repeat few characters: each is transliterated once per thread.
    thread_local QHash<char16_t, QString> known;
    const auto it = known.constFind(c.unicode());
    if (it != known.constEnd())
        return it.value();
    icu::Transliterator *t = transliterator();
    if (!t)
        return QString(c);
    icu::UnicodeString s(static_cast<UChar>(c.unicode()));
    t->transliterate(s);
    const QString out = QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length()).trimmed();
    known.insert(c.unicode(), out);
    return out;
}

void Pinyin::warmUp()
{
    prototype();
}

QString Pinyin::ofText(const QString &text)
{
    QString out;
    out.reserve(text.size() * 4);
    for (QChar c : text)
        out += ofCharacter(c);
    return out;
}

QString Pinyin::ofSurnameName(const QString &name)
{
    // The surnames whose reading differs from the character's everyday one.
    static const QHash<char16_t, QString> surnames{
        {u'曾', QStringLiteral("zeng")}, {u'解', QStringLiteral("xie")}, {u'仇', QStringLiteral("qiu")},
        {u'朴', QStringLiteral("piao")}, {u'查', QStringLiteral("zha")}, {u'能', QStringLiteral("nai")},
        {u'乐', QStringLiteral("le")},   {u'单', QStringLiteral("shan")}};
    if (name.isEmpty())
        return QString();
    const auto it = surnames.constFind(name.at(0).unicode());
    if (it == surnames.constEnd())
        return QString();
    return it.value() + ofText(name.mid(1));
}
