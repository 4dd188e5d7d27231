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
    bool ok = false;      // the file was read (it may still hold no one: see error)
    // Why the file could not be read; with ok, the text for the user when it was read but
    // holds no address book to take (an empty file, one in UTF-16).
    QString error;
    QList<Person> people;
};

// Parses vCard text: folded lines, escapes, quoted-printable values (2.1), N/FN/TEL with or
// without groups and parameters.
Result parse(const QByteArray &data);
// Reads and parses a file; a missing, unreadable or non-vCard file gives ok false.
Result readFile(const QString &path);
// A number reduced as the upload wants it: "-", "+86", "(", ")", CR, LF and spaces removed
// (and a "tel:" scheme of version 4).
QString cleanNumber(const QString &raw);
// One entry per cleaned, non-empty number of each person that has a name, in order.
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
