/*
 * Copies, hands over, corrects and closes bills that are already stored: posted bills (Draft 2)
 * and drafts (Draft 1) in AAAAABG, orders in AAAAABJ. A change first reads the bill's master row,
 * answers a negative code when its state, the caller or the new values do not fit, and writes only
 * after the last check, so a refusal leaves the tables as they were. The copy and the header edit
 * then carry on from the master row to the goods and money rows that share its BillID. The audit
 * list only narrows the journal query.
 */
#include "DraftOps.h"
#include "DraftCopies.h"
#include "OperatorRights.h"
#include "CompanyScope.h"
#include <QDate>
#include <QSet>

namespace tarvo::engine {

namespace {

// The copy reads a posted bill's goods rows from all three tables and the header edit updates all
// three. AAAAAAN is handled apart because the copy takes only some of its rows.
const QStringList kPostedRows{QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT")};

// The shared columns of two tables but those named in skip (lower case).
QStringList sharedColumns(Db& db, const QString& from, const QString& to, const QSet<QString>& skip)
{
    // With the same table as both from and to this yields that table's own columns, which is how
    // the master row is copied.
    QStringList cols = sharedColumnNames(db, from, to);
    cols.removeIf([&](const QString& c) { return skip.contains(c.toLower()); });
    return cols;
}

bool isOperator(Db& db, const QString& id)
{
    return id == kRoot || db.scalar(QStringLiteral("SELECT 1 FROM AAAAACV WHERE PersonID = ?"), {id}).isValid()
        || db.scalar(QStringLiteral("SELECT 1 FROM AAAAADG WHERE SelfID = ? AND Deleted = 0"), {id}).isValid();
}

} // namespace

qint64 copyBillToDraft(Db& db, const BillActor& who, qint64 billId)
{
    const auto m = db.rows(QStringLiteral("SELECT BillType, Draft, Abolish FROM AAAAABG WHERE BillID = ?"), {billId});
    if (billId <= 0 || m.isEmpty() || m[0].value(1).toInt() != 2 || m[0].value(2).toString().trimmed() == QLatin1String("T"))
        return -1;
    const int type = m[0].value(0).toInt();
    const qint64 id = nextBillId(db);
    const QStringList masterCols = sharedColumns(db, QStringLiteral("AAAAABG"), QStringLiteral("AAAAABG"), {QStringLiteral("billid")});
    QStringList picks;
    // picks must get exactly one expression per entry of masterCols, in the same order, or values
    // land in the wrong columns of the INSERT. The exact name auditingman is tested before the
    // prefix: it takes the new maker, while AuditingMan2 and the like are blanked.
    for (const QString& c : masterCols) {
        const QString lc = c.toLower();
        if (lc == QLatin1String("draft"))
            picks << QStringLiteral("1");
        else if (lc == QLatin1String("number"))
            picks << QStringLiteral("''");
        else if (lc == QLatin1String("oldabolish") || lc == QLatin1String("abolish"))
            picks << QStringLiteral("'F'");
        else if (lc == QLatin1String("auditingman"))
            picks << QStringLiteral("?");
        else if (lc.startsWith(QLatin1String("auditingman")))
            picks << QStringLiteral("''");
        else if (lc == QLatin1String("redbillid") || lc == QLatin1String("redofbillid") || lc == QLatin1String("cwflag")
                 || lc == QLatin1String("printcount") || lc == QLatin1String("savetimes"))
            picks << QStringLiteral("0");
        else
            picks << c;
    }
    // The maker is bound first because its placeholder stands in the select list, ahead of the one
    // in the WHERE clause.
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, %1) SELECT %2, %3 FROM AAAAABG WHERE BillID = ?")
               .arg(masterCols.join(QStringLiteral(", ")), QString::number(id), picks.join(QStringLiteral(", "))),
           {who.operatorId, billId});
    // Goods rows with positive quantities and amounts, then the entered money rows, in row order.
    static const QSet<QString> positive{QStringLiteral("quantity"), QStringLiteral("referquantity"), QStringLiteral("sumto"),
                                        QStringLiteral("taxsumto"), QStringLiteral("discountsumto"), QStringLiteral("costsumto")};
    // Pairs of row id and table, so that rows from four tables can be put in one order.
    QList<QPair<qint64, QString>> rows;
    for (const QString& t : kPostedRows)
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillDetailID FROM %1 WHERE BillID = ?").arg(t), {billId}))
            rows << qMakePair(r.value(0).toLongLong(), t);
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillDetailID FROM AAAAAAN WHERE BillID = ? AND Orientation IN (1010, 1011)"),
                                         {billId}))
        rows << qMakePair(r.value(0).toLongLong(), QStringLiteral("AAAAAAN"));
    // Pairs sort by row id first: row 7 of AAAAAAT and row 5 of AAAAAAN are copied as 5, then 7,
    // and new ids are drawn in that order.
    std::sort(rows.begin(), rows.end());
    for (const auto& [from, table] : rows) {
        // The new row id is also the LineNumber of the row's serials, so it is fetched once and
        // used for both inserts.
        const qint64 to = nextDetailId(db);
        const QStringList cols = sharedColumns(db, table, QStringLiteral("AAAAAAR"),
                                               {QStringLiteral("billdetailid"), QStringLiteral("billid")});
        QStringList exprs;
        // Only the listed figures lose their sign, so a stored quantity of -5 becomes 5; other
        // columns are copied unchanged.
        for (const QString& c : cols)
            exprs << (positive.contains(c.toLower()) ? QStringLiteral("abs(%1)").arg(c) : c);
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, %1) SELECT ?, ?, %2 FROM %3 WHERE BillDetailID = ?")
                   .arg(cols.join(QStringLiteral(", ")), exprs.join(QStringLiteral(", ")), table),
               {to, id, from});
        // A serial logged twice for one row (a transfer's out and in) comes back once.
        db.run(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo, Tag) SELECT ?, ?, SerialNo, MIN(Memo), 0 "
                              "FROM AAAAABP WHERE BillID = ? AND LineNumber = ? GROUP BY SerialNo ORDER BY MIN(ID)"),
               {id, to, billId, from});
    }
    Q_UNUSED(type);
    return id;
}

// The caller must be the draft's present maker, compared without surrounding blanks. Both ways end
// in the same UPDATE, which touches only the id chosen below.
int submitDraftBill(Db& db, const BillActor& who, qint64 billId, const QString& target, bool move)
{
    const auto m = db.rows(QStringLiteral("SELECT BillType, Draft, AuditingMan, Number FROM AAAAABG WHERE BillID = ?"), {billId});
    const QString to = target.trimmed();
    if (billId <= 0 || m.isEmpty() || m[0].value(1).toInt() != 1 || to.isEmpty() || !isOperator(db, to)
        || m[0].value(2).toString().trimmed() != who.operatorId.trimmed())
        return -1;
    // Stays the draft's own id for a move and becomes the copy's id otherwise, so after a copy the
    // source draft keeps its maker.
    qint64 id = billId;
    if (!move)
        id = copyStoredBill(db, who, billId, m[0].value(0).toInt(), false, m[0].value(3).toString());
    db.run(QStringLiteral("UPDATE AAAAABG SET AuditingMan = ?, AuditingMan2 = '', AuditingMan3 = '', AuditingMan4 = '', "
                          "AuditingMan5 = '' WHERE BillID = ?"),
           {to, id});
    return 0;
}

int updateBillHeader(Db& db, const BillActor& who, qint64 billId, const BillHeader& h)
{
    const auto m = db.rows(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = ? AND Draft = 2"), {billId});
    if (billId <= 0 || m.isEmpty())
        return -1;
    // A blank handler, department or date passes the checks and is stored blank, clearing what the
    // bill had.
    const QString person = h.person.trimmed(), branch = h.branch.trimmed(), date = h.invoiceDate.trimmed();
    if (!person.isEmpty() && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAADG WHERE SelfID = ? AND Deleted = 0"), {person}).isValid())
        return -1;
    if (!branch.isEmpty() && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAABS WHERE SelfID = ? AND Deleted = 0"), {branch}).isValid())
        return -1;
    // Only the first ten characters are checked, so a time may follow the date; the whole trimmed
    // text is stored.
    if (!date.isEmpty() && !QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd")).isValid())
        return -1;
    // Right 552 is needed only if the trimmed number differs from the stored one. This has to stay
    // ahead of the first UPDATE, since -102 promises that nothing was stored.
    if (h.number.trimmed() != m[0].value(0).toString().trimmed() && !operatorHasRight(db, who.operatorId, 552, 1))
        return -102;
    db.run(QStringLiteral("UPDATE AAAAABG SET PersonID = ?, projectid = ?, Number = ?, Summary = ?, InvoiceType = ?, InvoiceNo = ?, "
                          "InvoiceSumTo = ?, InvoiceDate = ? WHERE BillID = ?"),
           {person, branch, h.number.trimmed(), h.summary, h.invoiceType.trimmed(), h.invoiceNo.trimmed(), h.invoiceAmount, date, billId});
    // The rows and lines carry the handler and department the reports group by.
    for (const QString& t : kPostedRows)
        db.run(QStringLiteral("UPDATE %1 SET PersonID = ?, BranchID = ? WHERE BillID = ?").arg(t), {person, branch, billId});
    db.run(QStringLiteral("UPDATE AAAAAAN SET PersonID = ?, BranchID = ? WHERE BillID = ?"), {person, branch, billId});
    return 0;
}

// In each accepted pair one value is -1 and the other carries the new state: a for CheckState, b
// for UserOver. Resetting CheckState also needs BillType 300, and every other pair, such as (1,
// 0), is refused.
int setBillOverState(Db& db, qint64 billId, int a, int b)
{
    const auto m = db.rows(QStringLiteral("SELECT BillType FROM AAAAABJ WHERE BillID = ?"), {billId});
    if (billId <= 0 || m.isEmpty())
        return -1;
    if (a == -1 && (b == 0 || b == 1)) {
        db.run(QStringLiteral("UPDATE AAAAABJ SET UserOver = ? WHERE BillID = ?"), {b, billId});
        return 0;
    }
    if (a == 0 && b == -1 && m[0].value(0).toInt() == 300) {
        db.run(QStringLiteral("UPDATE AAAAABJ SET CheckState = 0 WHERE BillID = ?"), {billId});
        return 0;
    }
    return -1;
}

QByteArray queryDraftAuditBills(Db& db, const JournalFilter& base, int audited, int* rows)
{
    JournalFilter f = base;
    // Set on a copy, so these two fields override whatever the caller's filter held and the
    // caller's own stays unchanged.
    f.kind = 1;
    // Any value but 1 counts as not complete, so 2 lists the same drafts as 0.
    f.audited = audited == 1 ? 1 : 0;
    return queryBillJournal(db, f, rows);
}

} // namespace tarvo::engine
