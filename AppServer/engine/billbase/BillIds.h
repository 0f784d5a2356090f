#pragma once
// The bill base: what every writer of bills shares, below the store and the posting that use it.
// Bill and row ids, bill numbers, copies of a stored bill under new ids and the rows a bill takes
// over from its sources.
//
// Bill and row ids: one sequence over every master table and one over every row table, so an id
// names one bill (or row) wherever it lives; who a bill call acts for; the positions of the save
// calls and the store's result codes.
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <QVariantList>

namespace tarvo::engine {

// Who a bill-store call acts for: the session's operator and company, and the session's key,
// which owns its snapshots and its bills stored for posting.
struct BillActor
{
    QString operatorId;
    QString companyId;
    QString session;
};

// How a save position's value is read.
enum class ValueKind { Text, Integer, Real, Flag };

// A position of a save call (1-based, as the client's lists count) and the column it fills.
struct SavePosition
{
    int position;
    const char* column;
    ValueKind kind;
};

// The stored positions of SaveBillMaster (54 arguments) and SaveBillDetail (68 arguments).
// Master position 31 fills AuditingMan1 (listed), or InvoiceType on purchase and sale types.
const QList<SavePosition>& masterPositions();
const QList<SavePosition>& rowPositions();
inline constexpr int kMasterArgs = 54;
inline constexpr int kRowArgs = 68;
// A save call's values with every position blank by its kind (text empty, numbers 0), for the
// server's own bills and the tests that store bills.
QVariantList blankSaveValues(const QList<SavePosition>& positions, int count);

// Result codes of the store.
inline constexpr int kUnknownType = -1;
inline constexpr int kMissing = -1;
inline constexpr int kHasVoucher = -2;
inline constexpr int kUnknownColorSize = -2;
inline constexpr int kNotThatTable = -100;
inline constexpr int kPostedOrMissing = -104;
inline constexpr int kBadWare = -132;

// The next ids of the two sequences (each above every id stored, whoever stored it).
qint64 nextBillId(Db& db);
qint64 nextDetailId(Db& db);

// Every snapshot of one bill goes: it was posted, or deleted with its reversal.
void dropBillSnapshots(Db& db, qint64 billId);

} // namespace tarvo::engine
