/*
 * Keeps the five audit marks that a bill or order carries, and the set-up per bill type that says
 * who may place them. The mark functions first turn the signed bill id into a table and a positive
 * id, then read the marks, where no row means no such bill. Clearing and setting go on to refuse a
 * posted bill and to check the operator before the UPDATE. The set-up lies in AAAAABQ (level count
 * and names) and AAAAAAL (permitted auditors); setBillAuditors reads or writes it according to a
 * mode text.
 */
#include "BillAudit.h"
#include "CompanyScope.h"
#include <cstdlib>

namespace tarvo::engine {

namespace {

// Tied to the numbered columns AuditingMan1-5 and AuditName1-5 that the SQL below spells out, so a
// new value here needs matching columns and statements.
constexpr int kLevels = 5;

// The table a (signed) bill id names and the id in it.
struct BillRef
{
    QString table;
    qint64 id = 0;
};

BillRef refOf(qint64 rawId)
{
    // -12 becomes id 12 in AAAAABJ, 12 stays id 12 in AAAAABG; 0 counts as a bill id.
    return rawId < 0 ? BillRef{QStringLiteral("AAAAABJ"), -rawId} : BillRef{QStringLiteral("AAAAABG"), rawId};
}

// An empty result is how the callers learn that the bill does not exist, as against one row of
// blank marks. The table name goes into the text because SQL cannot bind a name; the callers take
// it from refOf.
QList<QVariantList> marksOf(Db& db, const QString& table, qint64 id)
{
    return db.rows(QStringLiteral("SELECT AuditingMan1, AuditingMan2, AuditingMan3, AuditingMan4, AuditingMan5 FROM %1 "
                                  "WHERE BillID = ?").arg(table),
                   {id});
}

bool validLevel(int level) { return level >= 1 && level <= kLevels; }

// An order answers false without a query, since the table is tested first.
bool isPosted(Db& db, const BillRef& bill)
{
    return bill.table == QLatin1String("AAAAABG")
        && db.scalar(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = ?"), {bill.id}).toInt() == 2;
}

} // namespace

AuditLevels auditLevels(Db& db, int billType)
{
    AuditLevels l;
    // Five blank entries from the start, so the early return below still gives five names and the
    // loop can assign by index.
    l.names = QStringList(kLevels);
    const QString types = QStringLiteral("AAAAABQ");
    // A SELECT that names an absent column fails, so each column is looked for before it is read;
    // without this one the count stays 0.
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
            // A mark whose operator has no staff record, or one with a blank name, shows the
            // stored id instead.
            name = n.isValid() && !n.toString().isEmpty() ? n.toString() : who;
        }
        names << name;
    }
    return names;
}

int clearAuditMark(Db& db, qint64 billId, int level, const QString& actingOperator)
{
    const BillRef bill = refOf(billId);
    // A level outside 1-5 skips the read and ends in the same -1 as a missing bill. This also
    // keeps the index level - 1 and the column number in the UPDATE within range.
    const auto marks = validLevel(level) ? marksOf(db, bill.table, bill.id) : QList<QVariantList>();
    if (marks.isEmpty())
        return -1;
    if (isPosted(db, bill))
        return -104;
    const QString who = marks.first().value(level - 1).toString();
    // A blank mark belongs to nobody, so any operator passes. Operator ids are compared without
    // regard to case, kRoot exactly.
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
    if (isPosted(db, bill))
        return -104;
    // kRoot needs no row in AAAAAAL; anyone else needs one for exactly this type and level, so an
    // auditor of level 2 is refused at level 3.
    const bool allowed = auditor == kRoot
        || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAL WHERE BillType = ? AND Auditing = ? AND PersonID = ?"),
                     {billType, level, auditor}).isValid();
    if (!allowed || auditor.isEmpty())
        return -102;
    db.run(QStringLiteral("UPDATE %1 SET AuditingMan%2 = ? WHERE BillID = ?").arg(bill.table).arg(level), {auditor, bill.id});
    return 0;
}

int copyAuditMarks(Db& db, qint64 fromBillId, qint64 toBillId)
{
    const BillRef from = refOf(fromBillId);
    const auto marks = marksOf(db, from.table, from.id);
    // Only the source's sign picks the table; the target is looked up there by its absolute value.
    const qint64 target = std::llabs(toBillId);
    if (marks.isEmpty() || marksOf(db, from.table, target).isEmpty())
        return -1;
    // The five marks followed by the target id match the order of the six placeholders.
    QVariantList binds = marks.first();
    binds << target;
    db.run(QStringLiteral("UPDATE %1 SET AuditingMan1 = ?, AuditingMan2 = ?, AuditingMan3 = ?, AuditingMan4 = ?, "
                          "AuditingMan5 = ? WHERE BillID = ?").arg(from.table),
           binds);
    return 0;
}

int setBillAuditors(Db& db, int billType, int level, const QStringList& slotTexts, const QString& mode, QByteArray* packet)
{
    const QString m = mode.trimmed();
    // Checked ahead of the mode, so it also applies to modes that make no use of the level.
    if (level < 0 || level > kLevels)
        return -1;
    if (m.compare(QLatin1String("VS"), Qt::CaseInsensitive) == 0) {
        *packet = db.packet(QStringLiteral("SELECT AuditLevels AS AuditingID, AuditName1 AS AuditingName1, AuditName2 AS AuditingName2, "
                                           "AuditName3 AS AuditingName3, AuditName4 AS AuditingName4, AuditName5 AS AuditingName5 "
                                           "FROM AAAAABQ WHERE BillType = ? AND NodeSum = 0 ORDER BY SelfID LIMIT 1"),
                            {billType});
        return 0;
    }
    if (m.compare(QLatin1String("IS"), Qt::CaseInsensitive) == 0) {
        *packet = db.packet(QStringLiteral("SELECT Auditing, PersonID FROM AAAAAAL WHERE BillType = ? ORDER BY Auditing, rowid"), {billType});
        return 0;
    }
    if (m.compare(QLatin1String("op"), Qt::CaseInsensitive) == 0) {
        db.run(QStringLiteral("UPDATE AAAAABQ SET AuditLevels = ? WHERE BillType = ?"), {level, billType});
        return 0;
    }
    if (m.compare(QLatin1String("VU"), Qt::CaseInsensitive) == 0) {
        // The values follow the placeholders: count, five names, type. A slot missing from
        // slotTexts is stored as a blank name.
        QVariantList binds{level};
        for (int i = 0; i < kLevels; ++i)
            binds << slotTexts.value(i).trimmed();
        binds << billType;
        const qint64 n = db.run(QStringLiteral("UPDATE AAAAABQ SET AuditLevels = ?, AuditName1 = ?, AuditName2 = ?, AuditName3 = ?, "
                                               "AuditName4 = ?, AuditName5 = ? WHERE BillType = ?"),
                                binds);
        return n > 0 ? 1 : 0;
    }
    if (m.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
        db.run(QStringLiteral("DELETE FROM AAAAAAL WHERE BillType = ?"), {billType});
        return 0;
    }
    if (m.compare(QLatin1String("IL"), Qt::CaseInsensitive) == 0) {
        // The whole set-up at once, so a failure part-way loses no auditor: the count, the names,
        // and slot 6 the auditors as five comma lists, one per level, separated by ";".
        const int stored = setBillAuditors(db, billType, level, slotTexts, QStringLiteral("VU"), packet);
        // With no row updated for the type, this returns before the DELETE and the existing
        // auditors stay.
        if (stored <= 0)
            return stored;
        db.run(QStringLiteral("DELETE FROM AAAAAAL WHERE BillType = ?"), {billType});
        const QStringList levels = slotTexts.value(5).split(QLatin1Char(';'));
        if (levels.size() > kLevels)
            return -1;
        // The position in the list gives the level: "A,B;;C" makes A and B auditors of level 1 and
        // C of level 3, while the blank entry adds nobody to level 2.
        for (int i = 0; i < levels.size(); ++i)
            for (const QString& id : levels[i].split(QLatin1Char(',')))
                if (const QString person = id.trimmed(); !person.isEmpty())
                    db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAAAL (BillType, Auditing, PersonID) VALUES (?, ?, ?)"),
                           {billType, i + 1, person});
        return stored;
    }
    if (m.compare(QLatin1String("II"), Qt::CaseInsensitive) == 0) {
        const QString person = slotTexts.value(0).trimmed();
        // Level 0 passes the general check above, as a count may be 0, but an auditor needs a real
        // level.
        if (!validLevel(level) || person.isEmpty())
            return -1;
        db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAAAL (BillType, Auditing, PersonID) VALUES (?, ?, ?)"), {billType, level, person});
        return 0;
    }
    return -1;
}

} // namespace tarvo::engine
