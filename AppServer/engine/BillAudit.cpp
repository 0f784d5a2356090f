/*
 * Reads, sets, clears and copies the five audit marks of a bill, which are the columns
 * AuditingMan1 to AuditingMan5 of its row. The sign of a bill id picks the table: refOf resolves
 * it and marksOf then reads the row, an empty result meaning that there is no such bill. The
 * writing functions make these checks before their UPDATE and return a negative code when one
 * fails.
 */
#include "BillAudit.h"
#include "CompanyScope.h"
#include <cstdlib>

namespace tarvo::engine {

namespace {

constexpr int kLevels = 5;

// The table a (signed) bill id names and the id in it.
struct BillRef
{
    QString table;
    qint64 id = 0;
};

BillRef refOf(qint64 rawId)
{
    // An id of -42 is row 42 of AAAAABJ, while 42 is row 42 of AAAAABG.
    return rawId < 0 ? BillRef{QStringLiteral("AAAAABJ"), -rawId} : BillRef{QStringLiteral("AAAAABG"), rawId};
}

QList<QVariantList> marksOf(Db& db, const QString& table, qint64 id)
{
    return db.rows(QStringLiteral("SELECT AuditingMan1, AuditingMan2, AuditingMan3, AuditingMan4, AuditingMan5 FROM %1 "
                                  "WHERE BillID = ?").arg(table),
                   {id});
}

bool validLevel(int level) { return level >= 1 && level <= kLevels; }

} // namespace

AuditLevels auditLevels(Db& db, int billType)
{
    AuditLevels l;
    l.names = QStringList(kLevels);
    const QString types = QStringLiteral("AAAAABQ");
    // Without the AuditLevels column the result is count 0 with five empty names, so callers can
    // index the names either way.
    if (!hasColumn(db, types, QStringLiteral("AuditLevels")))
        return l;
    l.count = db.scalar(QStringLiteral("SELECT AuditLevels FROM AAAAABQ WHERE BillType = ?"), {billType}).toInt();
    for (int i = 0; i < kLevels; ++i)
        if (hasColumn(db, types, QStringLiteral("AuditName%1").arg(i + 1)))
            l.names[i] = db.scalar(QStringLiteral("SELECT AuditName%1 FROM AAAAABQ WHERE BillType = ?").arg(i + 1), {billType})
                             .toString();
    return l;
}

std::optional<QStringList> auditorNames(Db& db, qint64 billId)
{
    const BillRef bill = refOf(billId);
    const auto marks = marksOf(db, bill.table, bill.id);
    if (marks.isEmpty())
        return std::nullopt;
    QStringList names;
    for (int i = 0; i < kLevels; ++i) {
        const QString who = marks.first().value(i).toString();
        QString name;
        if (!who.isEmpty()) {
            const QVariant n = db.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = ?"), {who});
            // An auditor without a record or with an empty name is shown by the stored id, so a
            // set mark never looks unset.
            name = n.isValid() && !n.toString().isEmpty() ? n.toString() : who;
        }
        names << name;
    }
    return names;
}

int clearAuditMark(Db& db, qint64 billId, int level, const QString& actingOperator)
{
    const BillRef bill = refOf(billId);
    // A level outside 1 to 5 gives an empty list and so the same -1 as a missing bill. The level
    // must be checked first, as it becomes part of a column name below.
    const auto marks = validLevel(level) ? marksOf(db, bill.table, bill.id) : QList<QVariantList>();
    if (marks.isEmpty())
        return -1;
    const QString who = marks.first().value(level - 1).toString();
    // A mark may be cleared by the operator it names, in either letter case, or by kRoot; an empty
    // mark stops nobody.
    if (!who.isEmpty() && who.compare(actingOperator, Qt::CaseInsensitive) != 0 && actingOperator != kRoot)
        return -101;
    db.run(QStringLiteral("UPDATE %1 SET AuditingMan%2 = '' WHERE BillID = ?").arg(bill.table).arg(level), {bill.id});
    return 0;
}

int setAuditMark(Db& db, int billType, qint64 billId, int level, const QString& auditor)
{
    const BillRef bill = refOf(billId);
    if (!validLevel(level) || marksOf(db, bill.table, bill.id).isEmpty())
        return -1;
    const bool allowed = auditor == kRoot
        || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAL WHERE BillType = ? AND AuditLevel = ? AND PersonID = ?"),
                     {billType, level, auditor}).isValid();
    // An empty auditor is refused because an empty text is how a cleared mark is stored.
    if (!allowed || auditor.isEmpty())
        return -102;
    db.run(QStringLiteral("UPDATE %1 SET AuditingMan%2 = ? WHERE BillID = ?").arg(bill.table).arg(level), {auditor, bill.id});
    return 0;
}

int copyAuditMarks(Db& db, qint64 fromBillId, qint64 toBillId)
{
    const BillRef from = refOf(fromBillId);
    const auto marks = marksOf(db, from.table, from.id);
    // The target's sign is dropped and the source's table used for both: copying from -5 to 9
    // writes row 9 of AAAAABJ.
    const qint64 target = std::llabs(toBillId);
    if (marks.isEmpty() || marksOf(db, from.table, target).isEmpty())
        return -1;
    QVariantList binds = marks.first();
    binds << target;
    db.run(QStringLiteral("UPDATE %1 SET AuditingMan1 = ?, AuditingMan2 = ?, AuditingMan3 = ?, AuditingMan4 = ?, "
                          "AuditingMan5 = ? WHERE BillID = ?").arg(from.table),
           binds);
    return 0;
}

} // namespace tarvo::engine
