#include "OrderQueries.h"
#include "OperatorRights.h"
#include <cmath>

namespace tarvo::engine {

bool isOrderBillType(int billType)
{
    switch (billType) {
    case 105: case 106: case 107: case 111: case 114: case 220: case 221: return true;
    default: return false;
    }
}

int queryOrderState(Db& db, const QString& companyFilter, int billType)
{
    if (!isOrderBillType(billType))
        return -1;
    QString prefix = companyFilter.trimmed();
    if (prefix == QLatin1String("00000"))
        prefix.clear();
    // LIKE would read % and _ in a company id as patterns; a prefix compare reads them as text.
    const QString open = QStringLiteral("M.BillType = ? AND M.Draft = 0 AND COALESCE(M.OrderOver, 0) = 0 "
                                        "AND substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ?");
    const QVariantList openArgs{billType, prefix, prefix};
    // Only a posted bill that is not reversed (neither the original nor its red copy) delivers.
    const auto rows = db.rows(
        QStringLiteral("SELECT O.BillDetailID, O.ToQuantity, O.ToReferQuantity, COALESCE(D.q, 0), COALESCE(D.rq, 0) FROM AAAAAAX O "
                       "JOIN AAAAABJ M ON M.BillID = O.BillID LEFT JOIN (SELECT R.OrderMasterID, R.OrderDetailID, "
                       "SUM(abs(R.Quantity)) q, SUM(abs(R.ReferQuantity)) rq FROM (SELECT BillID, Quantity, ReferQuantity, "
                       "OrderMasterID, OrderDetailID FROM AAAAABB UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, "
                       "OrderDetailID FROM AAAAAAP UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID "
                       "FROM AAAAAAT) R JOIN AAAAABG G ON G.BillID = R.BillID WHERE R.OrderDetailID > 0 AND G.Draft = 2 AND "
                       "COALESCE(G.OldAbolish, 'F') <> 'T' GROUP BY R.OrderMasterID, R.OrderDetailID) D ON D.OrderMasterID = "
                       "O.BillID AND D.OrderDetailID = O.BillDetailID WHERE O.WareID <> '' AND ")
            + open,
        openArgs);
    for (const QVariantList& r : rows) {
        const double q = r.value(3).toDouble(), rq = r.value(4).toDouble();
        if (std::abs(r.value(1).toDouble() - q) > 1e-9 || std::abs(r.value(2).toDouble() - rq) > 1e-9)
            db.run(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = ?, ToReferQuantity = ? WHERE BillDetailID = ?"),
                   {q, rq, r.value(0)});
    }
    // An order with no ware row stays open: nothing on it was delivered.
    db.run(QStringLiteral("UPDATE AAAAABJ SET OrderOver = 1 WHERE BillID IN (SELECT M.BillID FROM AAAAABJ M WHERE ")
               + open
               + QStringLiteral(" AND EXISTS (SELECT 1 FROM AAAAAAX X WHERE X.BillID = M.BillID AND X.WareID <> '') AND NOT EXISTS "
                                "(SELECT 1 FROM AAAAAAX X WHERE X.BillID = M.BillID AND X.WareID <> '' AND "
                                "X.Quantity - X.ToQuantity > 1e-9))"),
           openArgs);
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

} // namespace tarvo::engine
