#pragma once
// The audit marks of bills and orders: up to five levels per bill type, each level marked with
// the operator who audited it. A bill id below 0 names an order (its absolute value).
#include "TarvoDb.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::engine {

struct AuditLevels
{
    int count = 0;        // levels the bill type is audited in
    QStringList names;    // the names of levels 1-5 (always five, blank where unnamed)
};

// The audit levels of a bill type (none in an account set without them).
AuditLevels auditLevels(Db& db, int billType);

// The names of who audited levels 1-5 of a bill (an operator without a staff name: the id;
// a level not audited: blank); nothing when there is no such bill.
std::optional<QStringList> auditorNames(Db& db, qint64 billId);

// Clears a level's mark, as `actingOperator`: 0 done; -1 no such level or bill; -101 the mark is
// another operator's (only the administrator clears those); -104 the bill is posted (its marks
// stay as they were when it was posted).
int clearAuditMark(Db& db, qint64 billId, int level, const QString& actingOperator);

// Sets a level's mark for the operator `auditor`: 0 done; -1 no such level or bill; -102 not an
// auditor of that level of the bill type (the administrator always is); -104 the bill is posted.
int setAuditMark(Db& db, int billType, qint64 billId, int level, const QString& auditor);

// Copies the marks of one bill to another: 0 done; -1 either bill missing.
int copyAuditMarks(Db& db, qint64 fromBillId, qint64 toBillId);

// The audit set-up of a bill type (SetBillAuditors). Modes: "VS" the level count and names as
// rows (AuditingID, AuditingName1-5); "IS" the auditors as rows (Auditing, PersonID); "op" sets
// the level count; "VU" sets the count and the names (slotTexts 1-5), answering 1 when stored; "ID"
// removes every auditor of the type; "II" adds the auditor in slot 1 to the level; "IL" does "VU",
// "ID" and every "II" at once: the count, the names (slots 1-5) and the auditors (slot 6: five
// comma lists of staff ids, one per level, separated by ";"), answering as "VU". *packet gets
// the rows of "VS" and "IS". -1 for another mode, a level outside 0-5 (1-5 for "II") or a blank
// auditor.
int setBillAuditors(Db& db, int billType, int level, const QStringList& slotTexts, const QString& mode, QByteArray* packet);

} // namespace tarvo::engine
