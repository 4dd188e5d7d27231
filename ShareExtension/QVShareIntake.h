#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// What the extension was handed, in order: links (command-line addresses), texts (--text,
// "-" for standard input, --text-file) and items it cannot take (a file that is no text).
struct QVShareItem {
    enum class Kind { Url, Text, Unsupported };
    Kind kind = Kind::Unsupported;
    QString value;
    // A text that was not there at all (an unreadable input), as opposed to an empty one.
    bool missing = false;

    static QVShareItem url(const QString &v) { return {Kind::Url, v, false}; }
    static QVShareItem text(const QString &v) { return {Kind::Text, v, false}; }
    static QVShareItem unsupported(const QString &v = QString()) { return {Kind::Unsupported, v, false}; }
};

// The outcome of looking for the link among the items: the link, or the refusal to show.
struct QVShareLink {
    enum class Refusal { None, NoUrl, NoLink, BadUrl, Unsupported };
    QString link;
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
    QString refusalText() const;
};

namespace QVShareIntake {
// The link of the items: the first address item wins over any text, whatever the order;
// otherwise the first text item, from its first "http" to the first character that cannot
// stand in a link. The link comes back in ASCII (percent escapes for Chinese characters).
QVShareLink findLink(const QList<QVShareItem> &items);
// An http or https address with a host (the only links the service can prepare).
bool isWebUrl(const QString &text);
// The run of a text that starts at its first "http" and ends before the first character that
// cannot stand in a link (a space, full-width punctuation); empty without "http".
QString linkRun(const QString &text);

// Reads a text file of at most 1 MiB; an item that is no readable text file is unsupported.
QVShareItem readTextFile(const QString &path);
}

// The command line: each positional argument is an address; "--text T" a text, "-" the
// text on standard input, "--text-file F" a text file's content (what the desktop hands for
// "open with"); "--screen WxH" as in Quiv. Hidden: "--startup-trace" (prints the time and
// memory when the form is on screen, then quits) and "--screenshot PATH".
struct QVShareCommandLine {
    QList<QVShareItem> items;
    bool help = false;
    bool version = false;
    bool trace = false;
    QString screenshot;

    // args without the program name. Returns false with *error for a malformed line.
    static bool parse(const QStringList &args, QVShareCommandLine *out, QString *error,
                      const std::function<QString()> &readStdin = {});
    static QString usage();
};

// The values that Quiv leaves in the application-group store.
struct QVShareGroupState {
    QString launchURL;   // "Main_Launch_URL"
    QString token;       // "User_Token_String"
    bool active = false; // "User_Active_State"

    // Read afresh from the group store of this home (every start reads again).
    static QVShareGroupState read();
    // The base address when it is a usable http or https address, else empty.
    QUrl baseUrl() const;
};
