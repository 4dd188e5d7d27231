#pragma once
#include "BaseLib/BXModel/BXModel.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"

#include <QPair>
#include <QSet>

// How a shown record follows an announced change (the announcing is the request road's).
namespace BXChanges {

// What applying one change to a list's records did.
struct Applied {
    bool touched = false;     // some record is about what changed
    bool patched = false;     // a record took the new state in place
    bool removed = false;     // rows about a deleted record left the list
    bool needsReload = false; // what changed cannot be patched in (new rows, a move, a new sign-in)
    bool shown() const { return patched || removed; }
};

// Applies `change` to `rows` and the records they hold (nested records, records a row wraps): the
// new state of subscriptions, follows and likes with their counts, the new fields of an edited
// magazine, article or profile; rows about a deleted record (and a deleted magazine's articles)
// are removed from `rows`. Changes it cannot write in are reported as needsReload.
Applied apply(BXModelList &rows, const BXChange &change);
// The same for records a screen holds outside its lists (a header's record): nothing is removed.
Applied apply(const BXModelList &records, const BXChange &change, bool removeRows);
// Writes a change's new state into the records of `rows` it is about. True when any record was.
bool patch(const BXModelList &rows, const BXChange &change);
// What a row shows, as "kind:id" (its own record, else the first it wraps); empty when it names none.
QString identityOf(const BXModelPtr &row);

// The records some rows hold, as a change names them: many changes heard together are matched to
// the rows in one pass instead of each walking every row.
class Held
{
public:
    void add(const BXModelList &records);
    // Whether applying `change` to those rows could touch any of them (a change of the account
    // touches every list that holds rows).
    bool mayTouch(const BXChange &change) const;

private:
    QSet<QPair<int, qint64>> m_records;
    bool m_any = false;
};
}
