/*
 * Groups contact records into 27 sections by the letter of a name's first character, and searches
 * them by phone number or by name readings. keys() fixes the section names, sectionLetter picks
 * one for a name, and arrange fills a map that holds every key. SearchIndex takes one answer's
 * records through reset. On the first non-numeric search after that, it works out the pinyin and
 * initials of each record and keeps them for later searches.
 */
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"

#include "Platform/Services/Pinyin.h"
#include "Source/Core/MineMain/AddressBook/cjkFirstLetter.h"

#include <QRegularExpression>

namespace BXAddressBookSections {

QStringList keys()
{
    // Built once on first call; the order is "A" to "Z", then "#".
    static const QStringList k = [] {
        QStringList l;
        for (char c = 'A'; c <= 'Z'; ++c)
            l << QString(QChar(c));
        l << QStringLiteral("#");
        return l;
    }();
    return k;
}

QString sectionLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("#");
    const char16_t first = name.at(0).unicode();
    const signed char c = cjkFirstLetter(first);
    // Anything cjkFirstLetter gives that is not a Latin letter sends the name to "#". This check
    // runs before the surname table, so a surname entry only applies when the first character has
    // a letter.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
        return QStringLiteral("#");
    static const QHash<char16_t, QString> surnames{{u'曾', "Z"}, {u'解', "X"}, {u'仇', "Q"}, {u'朴', "P"},
                                                  {u'查', "Z"}, {u'能', "N"}, {u'乐', "L"}, {u'单', "S"}};
    const auto it = surnames.find(first);
    if (it != surnames.end())
        return it.value();
    return QString(QChar(c)).toUpper();
}

QMap<QString, QList<BXAddressBookModelPtr>> arrange(const QList<BXAddressBookModelPtr> &data)
{
    QMap<QString, QList<BXAddressBookModelPtr>> out;
    // Every key is inserted first, so empty sections exist too. QMap sorts its keys, so iterating
    // the map puts "#" before "A", unlike keys().
    for (const QString &k : keys())
        out.insert(k, {});
    for (const BXAddressBookModelPtr &m : data)
        if (m)
            out[sectionLetter(m->name())].append(m);
    return out;
}

QString initials(const QString &name)
{
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i);
        // Only spaces after the first character are skipped; a leading space still goes through
        // cjkFirstLetter.
        if (i > 0 && ch == u' ')
            continue;
        const signed char c = cjkFirstLetter(ch.unicode());
        if (c > 0)
            out += QChar(c);
    }
    return out;
}

bool searchResult(const QString &text, const QString &q)
{
    return text.contains(q, Qt::CaseInsensitive);
}

void SearchIndex::reset(const QList<BXAddressBookModelPtr> &data)
{
    m_data = data;
    // Emptying the keys makes their size differ from the new data, so the next non-numeric search
    // rebuilds them.
    m_keys.clear();
}

QList<BXAddressBookModelPtr> SearchIndex::search(const QString &q)
{
    QList<BXAddressBookModelPtr> out;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // A query made only of digits matches by phone number alone; an empty query fails this
    // pattern, because "+" needs at least one digit.
    if (digits.match(q).hasMatch()) {
        for (const auto &m : m_data)
            if (m && m->mobile().contains(q))
                out << m;
        return out;
    }
    // Whether to rebuild is judged by size alone.
    if (m_keys.size() != m_data.size()) {
        m_keys.clear();
        m_keys.reserve(m_data.size());
        for (const auto &m : m_data) {
            const QString name = m ? m->name() : QString();
            const QString surname = Pinyin::ofSurnameName(name);
            // The surname reading's first letter replaces the first initial. For example, a
            // surname reading "shan" and initials "DL" give "SL".
            const QString surnameInitials = surname.isEmpty() ? QString() : surname.left(1) + initials(name).mid(1);
            m_keys.append({Pinyin::ofText(name), initials(name), surname, surnameInitials});
        }
    }
    for (int i = 0; i < m_data.size(); ++i) {
        const auto &m = m_data.at(i);
        if (!m)
            continue;
        const Keys &k = m_keys.at(i);
        // The surname keys are only tried when the surname reading is not empty.
        if (searchResult(m->name(), q) || searchResult(k.pinyin, q) || searchResult(k.initials, q)
            || (!k.surnamePinyin.isEmpty() && (searchResult(k.surnamePinyin, q) || searchResult(k.surnameInitials, q))))
            out << m;
    }
    return out;
}
}
