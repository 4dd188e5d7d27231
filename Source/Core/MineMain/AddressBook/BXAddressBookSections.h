#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"

#include <QHash>
#include <QMap>
#include <QStringList>

// Sorting and searching the matched contacts of the address book.
namespace BXAddressBookSections {
// "A" … "Z", "#".
QStringList keys();
// The section of a name: its first character's letter, with the surname
// readings of 曾 解 仇 朴 查 能 乐 单; "#" for anything that is no letter.
QString sectionLetter(const QString &name);
// Records by section letter, each section in the given order; all 27 keys present.
QMap<QString, QList<BXAddressBookModelPtr>> arrange(const QList<BXAddressBookModelPtr> &data);
// The first letters of a name's characters, spaces after the first skipped.
QString initials(const QString &name);
// True when text contains q anywhere, case-insensitively.
bool searchResult(const QString &text, const QString &q);

// Search over one answer's records; pinyin and initials are worked out once per record.
class SearchIndex
{
public:
    void reset(const QList<BXAddressBookModelPtr> &data);
    QList<BXAddressBookModelPtr> search(const QString &q);

private:
    struct Keys {
        QString pinyin;
        QString initials;
        QString surnamePinyin;   // with the first character read as a surname ("单" shan)
        QString surnameInitials;
    };
    QList<BXAddressBookModelPtr> m_data;
    QList<Keys> m_keys;
};
}
