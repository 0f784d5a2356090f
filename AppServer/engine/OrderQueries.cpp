#include "OrderQueries.h"
#include "OperatorRights.h"
#include <QDate>
#include <cmath>

namespace tarvo::engine {

bool isOrderBillType(int billType)
{
    switch (billType) {
    case 105: case 106: case 107: case 111: case 114: case 220: case 221: return true;
    default: return false;
    }
}

OrderStateStatements orderStateStatements(const QString& companyFilter, int billType)
{
    QString prefix = companyFilter.trimmed();
    if (prefix == QLatin1String("00000"))
        prefix.clear();
    // LIKE would read % and _ in a company id as patterns; a prefix compare reads them as text.
    const QString open = QStringLiteral("M.BillType = ? AND M.Draft = 0 AND COALESCE(M.OrderOver, 0) = 0 "
                                        "AND substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ?");
    OrderStateStatements s;
    s.binds = {billType, prefix, prefix};
    // Every open ware row once with nothing delivered, and once more for each posted, unreversed
    // row linked to it (neither the original nor the red copy of a reversal delivers), summed per
    // row. The open orders are found first and their rows through the bill index, the linked rows
    // reach their order row through its key (CROSS JOIN keeps both orders): the finished orders'
    // rows, most of the table, are never read.
    s.rows = QStringLiteral("SELECT X.BillDetailID, X.ToQuantity, X.ToReferQuantity, SUM(X.q), SUM(X.rq) FROM (SELECT O.BillDetailID, "
                            "O.ToQuantity, O.ToReferQuantity, 0.0 AS q, 0.0 AS rq FROM AAAAABJ M CROSS JOIN AAAAAAX O ON O.BillID = M.BillID "
                            "WHERE trim(O.WareID) <> '' AND ")
             + open
             + QStringLiteral(" UNION ALL SELECT O.BillDetailID, O.ToQuantity, O.ToReferQuantity, abs(R.Quantity), abs(R.ReferQuantity) FROM "
                              "(SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAABB WHERE OrderDetailID > 0 "
                              "UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAAAP WHERE "
                              "OrderDetailID > 0 UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAAAT "
                              "WHERE OrderDetailID > 0) R CROSS JOIN AAAAABG G ON G.BillID = R.BillID CROSS JOIN AAAAAAX O ON "
                              "O.BillDetailID = R.OrderDetailID CROSS JOIN AAAAABJ M ON M.BillID = O.BillID WHERE O.BillID = "
                              "R.OrderMasterID AND G.Draft = 2 AND COALESCE(G.OldAbolish, 'F') <> 'T' AND trim(O.WareID) <> '' AND ")
             + open + QStringLiteral(") X GROUP BY X.BillDetailID");
    s.rowsBinds = s.binds + s.binds;
    // An order with no ware row stays open: nothing on it was delivered.
    s.finished = QStringLiteral("SELECT M.BillID FROM AAAAABJ M WHERE ") + open
                 + QStringLiteral(" AND EXISTS (SELECT 1 FROM AAAAAAX X WHERE X.BillID = M.BillID AND trim(X.WareID) <> '') AND NOT "
                                  "EXISTS (SELECT 1 FROM AAAAAAX X WHERE X.BillID = M.BillID AND trim(X.WareID) <> '' AND "
                                  "X.Quantity - X.ToQuantity > 1e-9)");
    return s;
}

int queryOrderState(Db& db, const QString& companyFilter, int billType)
{
    if (!isOrderBillType(billType))
        return -1;
    const OrderStateStatements s = orderStateStatements(companyFilter, billType);
    for (const QVariantList& r : db.rows(s.rows, s.rowsBinds)) {
        const double q = r.value(3).toDouble(), rq = r.value(4).toDouble();
        if (std::abs(r.value(1).toDouble() - q) > 1e-9 || std::abs(r.value(2).toDouble() - rq) > 1e-9)
            db.run(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = ?, ToReferQuantity = ? WHERE BillDetailID = ?"),
                   {q, rq, r.value(0)});
    }
    db.run(QStringLiteral("UPDATE AAAAABJ SET OrderOver = 1 WHERE BillID IN (") + s.finished + QLatin1Char(')'), s.binds);
    return 0;
}

bool mayTouchOrder(Db& db, const QString& operatorId, qint64 billId)
{
    const QString op = operatorId.trimmed();
    if (op == QLatin1String("00000"))
        return true;
    const auto m = db.rows(QStringLiteral("SELECT BillType, COALESCE(AuditingMan, ''), COALESCE(PersonID, '') FROM AAAAABJ WHERE BillID = ?"),
                           {billId});
    if (m.isEmpty() || !isOrderBillType(m[0].value(0).toInt()))
        return true;
    if (m[0].value(1).toString().trimmed() == op || m[0].value(2).toString().trimmed() == op)
        return true;
    return operatorHasRight(db, op, 544, 1);
}

namespace {

QString companyPrefix(const QString& company)
{
    const QString prefix = company.trimmed();
    return prefix == QLatin1String("00000") ? QString() : prefix;
}

// The qualifying quotes: ware rows of the company's inquiries in the range, of the supplier, the
// ware and the number text when given (a ware since deleted drops out at the rows' ware join).
// Texts are compared as they are (instr, not LIKE, so that % and _ in a number are plain
// characters). The inquiries are read first and their rows through the bill index (CROSS JOIN
// keeps that order), so the conditions on the bill are weighed once a bill, not once a row.
const char* kQuotesFrom = "FROM AAAAABJ M CROSS JOIN AAAAAAX R ON R.BillID = M.BillID WHERE trim(R.WareID) <> '' AND "
                          "M.BillType = 105 AND M.Draft = 0 AND substr(M.Date, 1, 10) BETWEEN ? AND ? AND "
                          "substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ? AND trim(M.ClientID) <> '' AND (? = '' OR M.ClientID = ?) "
                          "AND (? = '' OR R.WareID = ?) AND (? = '' OR instr(M.Number, ?) > 0)";

QVariantList quoteBinds(const ConsultQuery& q)
{
    const QString co = companyPrefix(q.company), client = q.supplierId.trimmed(), ware = q.wareId.trimmed(), number = q.number.trimmed();
    return {q.from.trimmed().left(10), q.to.trimmed().left(10), co, co, client, client, ware, ware, number, number};
}

bool isDay(const QString& text) { return QDate::fromString(text.trimmed().left(10), Qt::ISODate).isValid() && text.trimmed().size() >= 10; }

} // namespace

ConsultStatements consultStatements(const ConsultQuery& q)
{
    ConsultStatements s;
    s.suppliersSql = QStringLiteral("SELECT COUNT(DISTINCT M.ClientID COLLATE BINARY) ") + QLatin1String(kQuotesFrom);
    s.suppliersBinds = quoteBinds(q);
    const QString co = companyPrefix(q.company);
    s.rowsBinds = quoteBinds(q) + quoteBinds(q) + QVariantList{co, co};
    return s;
}

QString ConsultStatements::rows(int suppliers) const
{
    // Each supplier's latest quote of each ware (the latest inquiry, its last row of the ware), the
    // suppliers numbered 1 … N in code order; then one row per ware with a column group per
    // supplier; then the ware's latest posted purchase that was not reversed, looked up once per
    // ware through the purchase rows of the ware.
    // Ids and days compare as they are stored (binary): the account set's collation is for what
    // people read, and sorting 100,000 quote rows through it costs most of the call.
    // The suppliers are numbered first, from the qualifying bills; each quote row then takes its
    // bill's supplier number as the bill is read, so the rows need no look-up of their own.
    const QString from = QLatin1String(kQuotesFrom);
    QString joined = from;
    joined.replace(QLatin1String("CROSS JOIN AAAAAAX R ON R.BillID = M.BillID WHERE "),
                   QLatin1String("CROSS JOIN S CROSS JOIN AAAAAAX R ON R.BillID = M.BillID WHERE S.ClientID = M.ClientID AND "));
    QString sql = QStringLiteral("WITH S AS MATERIALIZED (SELECT X.ClientID, COALESCE(C.LongName, '') AS ClientName, ROW_NUMBER() OVER "
                                 "(ORDER BY COALESCE(C.CodeName, ''), X.ClientID) AS K FROM (SELECT DISTINCT M.ClientID COLLATE BINARY AS "
                                 "ClientID ")
                  + from
                  + QStringLiteral(") X LEFT JOIN AAAAABY C ON C.SelfID = X.ClientID), Q AS (SELECT R.WareID, M.ClientID, S.K, R.TaxPrice AS "
                                   "Price, R.Quantity, ROW_NUMBER() OVER (PARTITION BY R.WareID COLLATE BINARY, M.ClientID COLLATE BINARY "
                                   "ORDER BY M.Date COLLATE BINARY DESC, M.BillID DESC, R.BillDetailID DESC) AS Latest ")
                  + joined
                  + QStringLiteral("), L AS MATERIALIZED (SELECT * FROM Q WHERE Latest = 1), G AS MATERIALIZED (SELECT L.WareID, MAX(L.Quantity) "
                                   "AS AccordCount");
    QString columns;
    // Only the figures are gathered per row; a supplier's id and name go with its quantity, so
    // they are read once per supplier (the uncorrelated look-ups run once).
    for (int k = 1; k <= suppliers; ++k) {
        sql += QStringLiteral(", MAX(CASE WHEN L.K = %1 THEN L.Price END) AS P%1, MAX(CASE WHEN L.K = %1 THEN L.Quantity END) AS Q%1").arg(k);
        columns += QStringLiteral(", CASE WHEN P.Q%1 IS NULL THEN '' ELSE (SELECT ClientName FROM S WHERE K = %1) END AS C%1ClientName, "
                                  "COALESCE(P.P%1, 0.0) AS C%1Price, CASE WHEN P.Q%1 IS NULL THEN '' ELSE (SELECT ClientID FROM S WHERE K = %1) "
                                  "END AS C%1ClientID, COALESCE(P.Q%1, 0.0) AS C%1Quantity")
                       .arg(k);
    }
    // The unary plus keeps the planner on the ware's purchase rows instead of every posted bill.
    sql += QStringLiteral(" FROM L GROUP BY L.WareID COLLATE BINARY), P AS MATERIALIZED (SELECT G.*, (SELECT B.BillDetailID FROM AAAAAAP B JOIN AAAAABG M ON "
                          "M.BillID = B.BillID WHERE B.WareID = G.WareID AND +M.BillType IN (112, 122, 224) AND +M.Draft = 2 AND "
                          "COALESCE(M.OldAbolish, 'F') <> 'T' AND substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ? ORDER BY M.Date DESC, "
                          "M.BillID DESC, B.BillDetailID DESC LIMIT 1) AS DetailID FROM G) "
                          "SELECT '1' AS Checked, W.CodeName, W.LongName AS WareName, W.Standard, W.WareType, W.ProducingArea, W.UnitName0, "
                          "P.AccordCount, COALESCE(BC.LongName, '') AS IntoClient, COALESCE(PM.ClientID, '') AS IntoClientID, CASE WHEN "
                          "PR.BillDetailID IS NULL THEN W.IntoPrice ELSE abs(PR.TaxPrice) END AS IntoPrice, W.SelfID")
           + columns
           + QStringLiteral(" FROM P JOIN AAAAAFT W ON W.SelfID = P.WareID LEFT JOIN AAAAAAP PR ON PR.BillDetailID = P.DetailID LEFT JOIN "
                            "AAAAABG PM ON PM.BillID = PR.BillID LEFT JOIN AAAAABY BC ON BC.SelfID = PM.ClientID ORDER BY W.CodeName, "
                            "W.SelfID");
    return sql;
}

int consultCompare(Db& db, const ConsultQuery& q, QByteArray* packet, int* suppliers)
{
    *suppliers = 0;
    packet->clear();
    if (!isDay(q.from) || !isDay(q.to))
        return -1;
    const ConsultStatements s = consultStatements(q);
    const int n = db.scalar(s.suppliersSql, s.suppliersBinds).toInt();
    if (n <= 0)
        return 0;
    int rows = 0;
    *packet = db.packet(s.rows(n), s.rowsBinds, &rows);
    *suppliers = rows > 0 ? n : 0;
    return 0;
}

} // namespace tarvo::engine
