#pragma once
// Copies of a stored bill (Draft 1 or 3) with its rows, serials and row texts under new ids:
// a bill stored for posting (Draft 3, the session's until it posts or ends), or a draft of
// another goods type.
#include "BillIds.h"
#include "TarvoDb.h"

namespace tarvo::engine {

inline constexpr int kCopyForPosting = -99;

// target -99: a Draft 3 copy of the same type with the audit marks, ready to post. Another
// target: a Draft 1 of that goods type under `number` (-100 for a type that moves no goods).
// Returns the new id; -1 when the bill is no stored draft.
qint64 copyDraftBill(Db& db, const BillActor& who, qint64 billId, int target, const QString& number);

// The copy itself, of a stored bill known to be one: as type `type`, stored for posting (with the
// marks) or a draft under `number` (marks of levels 1-5 cleared). Returns the new id.
qint64 copyStoredBill(Db& db, const BillActor& who, qint64 billId, int type, bool forPosting, const QString& number);

// The columns of table `from` that table `to` has too, in `from`'s order (read in one step).
QStringList sharedColumnNames(Db& db, const QString& from, const QString& to);

} // namespace tarvo::engine
