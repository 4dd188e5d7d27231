#pragma once
#include <QObject>

// Reads an owner sends while it asks by itself (a list loading again after a change, or while a
// write's outcome is unknown), not because the user asked, are quiet: whatever comes back, their
// senders say nothing of it. The owner marks itself; the request road reads the mark as each read
// goes out (under the owner's BXReads::OwnerScope) and hands its outcome over quietly.
namespace BXReads {
void setAsksQuietly(QObject *owner, bool quietly);
bool asksQuietly(const QObject *owner);
// True while the outcome of a quiet read is handed to its sender: a brief message it would show
// now is not shown.
bool handingQuietly();
class QuietHanding
{
public:
    explicit QuietHanding(bool quietly);
    ~QuietHanding();
    QuietHanding(const QuietHanding &) = delete;
    QuietHanding &operator=(const QuietHanding &) = delete;

private:
    bool m_was;
};
}
