#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// The desktop address book: a vCard file (versions 2.1, 3 and 4) as desktop contact
// programs and phones export it.
namespace AddressBook {

struct Person {
    QString lastName;
    QString firstName;
    QString formattedName; // FN, used when N gives no name
    QStringList phones;    // raw TEL values in file order
    // Last name then first name directly, else the formatted name.
    QString name() const;
};

struct Entry {
    QString name;
    QString mobile;
};

struct Result {
    bool ok = false; // the file was read as an address book (it may still hold no one)
    // For the user, in the desktop's words: why the file gave no one (missing, empty, not a
    // vCard, text that cannot be decoded). Empty when people were read.
    QString error;
    QList<Person> people;
    int skipped = 0; // cards left out because a name or number could not be decoded
};

// Parses vCard text: UTF-8, or UTF-16/32 with or without a byte-order mark; folded lines,
// escapes, quoted-printable values (2.1), values in the encoding their CHARSET names; N/FN/TEL
// with or without groups and (quoted) parameters; cards nested in cards.
Result parse(const QByteArray &data);
// Reads and parses a file; a missing or unreadable file, or one that is not a vCard, gives ok false.
Result readFile(const QString &path);
// Whether a TEL value is a telephone number: digits with the characters people and phones
// write around them (+, spaces, -, ., /, parentheses, * and #, the pause and wait of a dial
// string, an extension), as text or as a "tel:" address. Other addresses and words are not.
bool isPhoneNumber(const QString &raw);
// A number reduced as the upload wants it: "-", "+86", "(", ")", CR, LF and spaces removed
// (and a "tel:" scheme of version 4 with its parameters).
QString cleanNumber(const QString &raw);
// One entry per telephone number (cleaned, non-empty) of each person that has a name, in order.
QList<Entry> entries(const QList<Person> &people);

// Reads a file off the main thread and hands the entries back on it. A reading
// that a newer one has overtaken is dropped; the contacts never reach the log.
class Reader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QString &error, const QList<Entry> &entries)>;
    explicit Reader(QObject *parent = nullptr);
    ~Reader() override;
    // Starts a reading; `done` runs on the main thread unless a newer read() came first
    // or the reader is gone. ok with an error text: read, and the text says why it gave no one.
    void read(const QString &path, Done done);
    int generation() const { return m_generation; }

private:
    int m_generation = 0;
};
}
