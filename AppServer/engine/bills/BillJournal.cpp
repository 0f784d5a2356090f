#include "BillJournal.h"
#include "OperatorRights.h"
#include "CompanyScope.h"

namespace tarvo::engine {

qint64 findBill(Db& db, const QString& company, int billType, int direction, qint64 reference, const QString& operatorFilter,
                int state)
{
    if ((state != 1 && state != 2) || direction < 0 || direction > 2)
        return 0;
    QVariantList binds{state};
    QString where = QStringLiteral("Draft = ?");
    if (billType > 0) {
        where += QStringLiteral(" AND BillType = ?");
        binds << billType;
    }
    const QString op = operatorFilter.trimmed();
    if (!op.isEmpty() && op != kRoot) {
        where += QStringLiteral(" AND AuditingMan = ?");
        binds << op;
    }
    where += companyCondition(QStringLiteral("CompanyID"), company, binds);
    binds << reference;
    QString sql;
    switch (direction) {
    case 0: sql = QStringLiteral("SELECT MIN(BillID) FROM AAAAABG WHERE %1 AND BillID > ?"); break;
    case 1: sql = QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE %1 AND BillID < ?"); break;
    default: sql = QStringLiteral("SELECT BillID FROM AAAAABG WHERE %1 AND BillID = ?");
    }
    return db.scalar(sql.arg(where), binds).toLongLong();
}

namespace {

// A LIKE condition on a text filter that is not blank ("%" and "_" in it act as wild cards, as
// the forms expect).
void like(QString& where, QVariantList& binds, const QString& column, const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    where += QStringLiteral(" AND %1 LIKE ?").arg(column);
    binds << QString(QLatin1Char('%') + value.trimmed() + QLatin1Char('%'));
}

void equal(QString& where, QVariantList& binds, const QString& column, const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    where += QStringLiteral(" AND %1 = ?").arg(column);
    binds << value.trimmed();
}

// The ids of a tree record and everything below it share its id as their start: a range on the
// column (which an index on it serves) narrows the rows, the LIKE keeps exactly those.
QString subtree(const QString& column, const QString& v, QVariantList& binds)
{
    binds << v << QString(v + QChar(0xFFFF)) << QString(v + QLatin1Char('%'));
    return QStringLiteral("%1 >= ? AND %1 < ? AND %1 LIKE ?").arg(column);
}

// A tree id filter: the record and everything below it.
void under(QString& where, QVariantList& binds, const QString& column, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v == kRoot)
        return;
    where += QStringLiteral(" AND ") + subtree(column, v, binds);
}

// The conditions on one master table (alias M) whose rows live in rowTables.
QString conditions(const JournalFilter& f, const QStringList& rowTables, QVariantList& binds)
{
    QString w;
    w += companyCondition(QStringLiteral("M.CompanyID"), f.company, binds);
    under(w, binds, QStringLiteral("M.projectid"), f.department);
    if (!f.startDate.trimmed().isEmpty()) {
        w += QStringLiteral(" AND M.Date >= ?");
        binds << f.startDate.trimmed();
    }
    if (!f.endDate.trimmed().isEmpty()) {
        w += QStringLiteral(" AND M.Date <= ?");
        binds << f.endDate.trimmed();
    }
    under(w, binds, QStringLiteral("M.ClientID"), f.client);
    under(w, binds, QStringLiteral("M.PersonID"), f.person);
    under(w, binds, QStringLiteral("M.StockID"), f.store);
    like(w, binds, QStringLiteral("M.Summary"), f.summary);
    like(w, binds, QStringLiteral("M.Memo"), f.explanation);
    like(w, binds, QStringLiteral("M.MemoOne"), f.memoOne);
    equal(w, binds, QStringLiteral("M.InvoiceType"), f.invoiceType);
    like(w, binds, QStringLiteral("M.Number"), f.number);
    if (f.billType > 0) {
        w += QStringLiteral(" AND M.BillType = ?");
        binds << f.billType;
    }
    const QString op = f.operatorFilter.trimmed();
    if (!op.isEmpty() && op != kRoot) {
        w += QStringLiteral(" AND M.AuditingMan = ?");
        binds << op;
    }
    const QString red = f.red.trimmed().toLower();
    if (red == QLatin1String("red"))
        w += QStringLiteral(" AND (M.OldAbolish = 'T' OR M.Abolish = 'T')");
    else if (red == QLatin1String("nored"))
        w += QStringLiteral(" AND M.OldAbolish <> 'T' AND M.Abolish <> 'T'");
    // Row conditions: some row of the bill matches. The bills are found from the rows (an index on
    // the ware or the account serves a tree id), not each bill's rows searched.
    const auto rowCondition = [&](const QString& column, const QString& value, bool tree) {
        const QString v = value.trimmed();
        if (v.isEmpty() || (tree && v == kRoot))
            return;
        QStringList any;
        for (const QString& t : rowTables) {
            QString cond;
            if (tree) {
                cond = subtree(QStringLiteral("R.") + column, v, binds);
            } else {
                cond = QStringLiteral("R.%1 LIKE ?").arg(column);
                binds << QString(QLatin1Char('%') + v + QLatin1Char('%'));
            }
            any << QStringLiteral("SELECT R.BillID FROM %1 R WHERE %2").arg(t, cond);
        }
        w += QStringLiteral(" AND M.BillID IN (") + any.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')');
    };
    rowCondition(QStringLiteral("AccountID"), f.account, true);
    rowCondition(QStringLiteral("WareID"), f.ware, true);
    rowCondition(QStringLiteral("Memo"), f.rowMemo, false);
    return w;
}

QString columns(const QString& cls, const QString& canEditDel, bool orders)
{
    return QStringLiteral(
               "M.BillID, M.BillType, M.Date, M.DateTimes, M.Number, COALESCE(Q.LongName, '') AS CDJType, M.cwFlag, M.SumTo, "
               "COALESCE(C.LongName, '') AS ClientName, COALESCE(K.LongName, '') AS StockName, "
               "COALESCE(E.LongName, '') AS PersonName, COALESCE(D.LongName, '') AS BranchName, M.PrintCount, "
               "COALESCE(F.LongName, '') AS fLongName, M.ToDate, '%1' AS Class, %2, M.InvoiceType, M.InvoiceNo, "
               "M.InvoiceSumTo, M.InvoiceDate, M.IsUpload AS IsUpLoad, M.SaveTimes, M.Summary, M.PersonID, M.projectid AS BranchID, "
               "CASE WHEN M.OldAbolish = 'T' THEN 1 ELSE 0 END AS OldAbolish, "
               "CASE WHEN M.Abolish = 'T' THEN 1 ELSE 0 END AS Abolish, M.RedOfBillID AS ABillID, M.ShopID, M.IsRetailBill, "
               "M.BackBillID, M.AuditingMan, M.MemoOne, M.Memo, %3 AS CanEditDel, "
               // 制单人: the first audit level's auditor, and while the bill has none, its maker.
               "COALESCE(A1.LongName, NULLIF(M.AuditingMan1, ''), MK.LongName, M.AuditingMan) AS AuditingName1, COALESCE(A2.LongName, M.AuditingMan2) AS AuditingName2, "
               "COALESCE(A3.LongName, M.AuditingMan3) AS AuditingName3, COALESCE(A4.LongName, M.AuditingMan4) AS AuditingName4, "
               "COALESCE(A5.LongName, M.AuditingMan5) AS AuditingName5")
        .arg(cls, orders ? QStringLiteral("M.OrderOver, M.UserOver") : QStringLiteral("0 AS OrderOver, 0 AS UserOver"), canEditDel);
}

QString joins(const QString& table)
{
    QString j = QStringLiteral(" FROM %1 M LEFT JOIN (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ "
                               "WHERE NodeSum = 0 GROUP BY BillType) Q ON Q.BillType = M.BillType "
                               "LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID "
                               "LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID LEFT JOIN AAAAABS D ON D.SelfID = M.projectid "
                               "LEFT JOIN AAAAACL F ON F.SelfID = M.FreightID LEFT JOIN AAAAADG MK ON MK.SelfID = M.AuditingMan")
                    .arg(table);
    for (int i = 1; i <= 5; ++i)
        j += QStringLiteral(" LEFT JOIN AAAAADG A%1 ON A%1.SelfID = M.AuditingMan%1 AND M.AuditingMan%1 <> ''").arg(i);
    return j;
}

} // namespace

bool applyJournalRights(Db& db, JournalFilter& f, bool departments)
{
    const QString me = f.actingOperator.trimmed();
    if (!operatorHasRight(db, me, f.kind == 1 ? 571 : 558, 1))
        f.operatorFilter = me;
    const QString dept = f.department.trimmed();
    return !departments || !(dept.isEmpty() || dept == kRoot) || operatorHasRight(db, me, 591, 1);
}

QByteArray queryBillJournal(Db& db, const JournalFilter& f, int* rows)
{
    QVariantList binds;
    const QString sql = journalSql(f, binds);
    return db.packet(sql, binds, rows);
}

std::unique_ptr<RowStream> streamBillJournal(Db& db, const JournalFilter& f)
{
    QVariantList binds;
    const QString sql = journalSql(f, binds);
    return std::make_unique<RowStream>(db.statement(sql, binds));
}

QString journalSql(const JournalFilter& f, QVariantList& binds)
{
    QString sql;
    if (f.kind == 1) {
        const QString me = f.actingOperator.trimmed();
        binds << me << me;
        sql = QStringLiteral("SELECT ") + columns(QString(), QStringLiteral("CASE WHEN ? = '00000' OR M.AuditingMan = ? THEN 0 ELSE 1 END"), false)
            + joins(QStringLiteral("AAAAABG")) + QStringLiteral(" WHERE M.Draft = 1")
            + conditions(f, {QStringLiteral("AAAAAAR")}, binds);
        if (f.audited == 0 || f.audited == 1) {
            QStringList marked;
            for (int i = 1; i <= 5; ++i)
                marked << QStringLiteral("(L.n < %1 OR M.AuditingMan%1 <> '')").arg(i);
            sql += QStringLiteral(" AND %1(SELECT %2 FROM (SELECT COALESCE(MAX(AuditLevels), 0) AS n FROM AAAAABQ "
                                  "WHERE BillType = M.BillType AND NodeSum = 0) L)")
                       .arg(f.audited == 1 ? QString() : QStringLiteral("NOT "), marked.join(QStringLiteral(" AND ")));
        }
    } else {
        // Two statements: the bind values are collected in the order of the text.
        const QString posted = conditions(
            f, {QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT"), QStringLiteral("AAAAAAN")}, binds);
        const QString orders = conditions(f, {QStringLiteral("AAAAAAX")}, binds);
        // One client's bills are few: they are found by the client's index rather than walked in
        // date order ("+" keeps the date index out of the choice).
        const bool oneClient = !f.client.trimmed().isEmpty() && f.client.trimmed() != kRoot;
        sql = QStringLiteral("SELECT ") + columns(QString(), QStringLiteral("1"), false) + joins(QStringLiteral("AAAAABG"))
            + (oneClient ? QStringLiteral(" WHERE +M.Draft = 2") : QStringLiteral(" WHERE M.Draft = 2")) + posted + QStringLiteral(" UNION ALL SELECT ")
            + columns(QStringLiteral("Order"), QStringLiteral("1"), true) + joins(QStringLiteral("AAAAABJ"))
            + QStringLiteral(" WHERE 1 = 1") + orders;
    }
    // The order applies to the compound itself: each part comes in date order from the index on
    // (Draft, Date) and the parts are merged, rather than every row sorted afterwards.
    return sql + QStringLiteral(" ORDER BY Date, BillID");
}

} // namespace tarvo::engine
