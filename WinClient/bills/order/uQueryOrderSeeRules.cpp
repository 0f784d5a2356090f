/*
 * Turns bill types, combo entries and query structs into captions, filter texts and SQL texts,
 * without touching widgets or running a query. OrderListSql and OrderStatSql each build one
 * SELECT; both write their text values through Lit and take the company condition from
 * CompanyPattern. ClientFilter narrows the rows already fetched by the order list and gets its
 * bill type from ComboBillType. No function keeps state between calls, so they can be called in
 * any order.
 */
#include "uQueryOrderSeeRules.h"
#include "uServiceCalls.h"

namespace orderseerules {

using services::Lit;

QString BillTypeName(int BillType)
{
    switch (BillType) {
    case 105: return QStringLiteral("进货询价单");
    case 106: return QStringLiteral("进货计划单");
    case 111: return QStringLiteral("进货订货单");
    case 107: return QStringLiteral("销售报价单");
    case 114: return QStringLiteral("销售订货单");
    case 221: return QStringLiteral("门店请货单");
    case 220: return QStringLiteral("配送计划单");
    default: return {};
    }
}

int ComboBillType(int Entry)
{
    // The position in the array is the combo entry, so both must keep the same order: entry 3
    // gives 111. An entry outside 0 to 7, such as -1 for no selection, gives 0, which ClientFilter
    // takes as no type restriction.
    static const int types[] = {0, 105, 106, 111, 107, 114, 221, 220};
    return Entry >= 0 && Entry < 8 ? types[Entry] : 0;
}

bool IsSalesSide(int BillType) { return BillType == 107 || BillType == 114; }

QString ListCaption(int BillType)
{
    if (BillType == 221)
        return QStringLiteral("门店请货单查询");
    if (BillType == 220)
        return QStringLiteral("配送计划单查询");
    // Every other type, 0 included, shares this general caption.
    return QStringLiteral("询价订货查询");
}

QString StatCaption(int BillType)
{
    switch (BillType) {
    case 105: return QStringLiteral("进货询价单选择");
    case 106: return QStringLiteral("进货计划单选择");
    case 107: return QStringLiteral("销售报价单选择");
    case 111: return QStringLiteral("进货订货单统计");
    case 114: return QStringLiteral("销售订货单统计");
    case 220: return QStringLiteral("配送计划单统计");
    case 221: return QStringLiteral("门店请货单统计");
    default: return {};
    }
}

// Filtrate 0 with entry 3 gives the two finished-flag tests, then And, then BillType = 111. Any
// Filtrate other than 0 drops the flag tests. Entry 0 adds (1 = 1), so the text is never empty and
// never ends in a dangling And.
QString ClientFilter(int Filtrate, int TypeEntry)
{
    QString f = Filtrate == 0 ? QStringLiteral(" OrderOver = 0 And UserOver = 0 ") : QString();
    if (!f.isEmpty())
        f += QStringLiteral(" And ");
    const int type = ComboBillType(TypeEntry);
    f += type ? QStringLiteral(" BillType = ") + QString::number(type) : QStringLiteral(" (1 = 1) ");
    return f;
}

QString FinishedText(const QString& OrderOver, const QString& UserOver)
{
    // Only the exact text 0 counts as unfinished after trimming, so an empty flag or 0.0 reads as
    // finished.
    const auto done = [](const QString& t) { return t.trimmed() != QLatin1String("0"); };
    return done(OrderOver) || done(UserOver) ? QStringLiteral("是") : QStringLiteral("否");
}

QString CompanyPattern(const QString& CompanyFilter)
{
    QString c = CompanyFilter.trimmed();
    if (c.isEmpty() || c == QLatin1String("00000"))
        c += QLatin1Char('%');
    // The trailing wildcard takes in the sub-companies, whose IDs begin with the parent's: 00001
    // becomes 00001%, which matches 00001 and 0000100002.
    return c + QLatin1Char('%');
}

QString OrderListSql(const TOrderListQuery& Q)
{
    const QString op = Lit(Q.OperatorID);
    // The handler is a LEFT JOIN, so an order without a matching handler stays in the list with an
    // empty EName. The client is an INNER JOIN: an order whose client is not among the rows
    // returned for this operator drops out.
    QString sql = QStringLiteral(" SELECT O.*,ISNULL(E.LongName, '') AS EName,ISNULL(B.LongName, '') AS BName FROM AAAAABJ O LEFT JOIN AAAAAND(")
                  + op + QStringLiteral(") E ON O.PersonID = E.SelfID INNER JOIN AAAAAMR(") + op
                  + QStringLiteral(") B ON O.ClientID = B.SelfID WHERE O.CompanyID LIKE ") + Lit(CompanyPattern(Q.CompanyFilter));
    sql += Q.Templates ? QStringLiteral(" And O.Draft=8 ") : QStringLiteral(" And O.Draft=0 ");
    // The range applies only when both ends are given and includes both; with one end empty no
    // delivery date is tested.
    if (!Q.DeliveryFrom.isEmpty() && !Q.DeliveryTo.isEmpty())
        sql += QStringLiteral(" And O.ToDate BETWEEN ") + Lit(Q.DeliveryFrom) + QStringLiteral(" AND ") + Lit(Q.DeliveryTo);
    // An operator without the wider right sees the orders he audits or handles. The parentheses
    // keep the Or from undoing the conditions before it.
    if (!Q.SeesEveryOrder)
        sql += QStringLiteral(" And (O.AuditingMan = ") + op + QStringLiteral(" Or O.PersonID = ") + op + QStringLiteral(")");
    // Only these three types are narrowed on the server. For the others the result holds mixed
    // types, which ClientFilter can narrow afterwards.
    if (Q.BillType == 107 || Q.BillType == 220 || Q.BillType == 221)
        sql += QStringLiteral(" And O.BillType = ") + QString::number(Q.BillType);
    return sql + QStringLiteral(" ORDER BY O.BillID");
}

QString OrderStatSql(const TOrderStatQuery& Q)
{
    const QString op = Lit(Q.OperatorID);
    // A missing delivered quantity counts as 0 and a negative one by its size, so the differences
    // below subtract a positive number.
    const QString delivered = QStringLiteral("ABS(ISNULL(D.ToQuantity, 0))"), referDelivered = QStringLiteral("ABS(ISNULL(D.ToReferQuantity, 0))");
    // The three sums are ordered, delivered and outstanding value. A line of 10 at a discounted
    // price of 5 with 4 delivered adds 20 to SumTo2 and 30 to SumTo3.
    const QString amounts = QStringLiteral("SUM(D.DiscountSumTo) AS SumTo1, SUM(") + delivered + QStringLiteral(" * D.DiscountPrice) AS SumTo2, "
                                                                                                    "SUM((D.Quantity - ")
                            + delivered + QStringLiteral(") * D.DiscountPrice) AS SumTo3");
    // jinjia is the average weighted by quantity: lines worth 100 and 60 with 10 pieces each give
    // 160 / 20 = 8. NULLIF turns a total quantity of 0 into NULL, so the division cannot fail, and
    // ISNULL then shows 0.
    const QString quantities = QStringLiteral("ISNULL(SUM(D.DiscountSumTo) / NULLIF(SUM(D.Quantity), 0), 0) AS jinjia, SUM(D.Quantity) AS Quantity1, "
                                              "SUM(D.ReferQuantity) AS ReferQuantity1, SUM(")
                               + delivered + QStringLiteral(") AS Quantity2, SUM(") + referDelivered
                               + QStringLiteral(") AS ReferQuantity2, SUM(D.Quantity - ") + delivered
                               + QStringLiteral(") AS Quantity3, SUM(D.ReferQuantity - ") + referDelivered
                               + QStringLiteral(") AS ReferQuantity3, ") + amounts;
    // Each kind sets these three together: a plain column in fields must also stand in group, or
    // SQL Server rejects the SELECT. CodeName has to stay second in fields because the final ORDER
    // BY 2 sorts by position.
    QString fields, joins, group;
    switch (Q.Kind) {
    case 0:
        fields = QStringLiteral("P.SelfID AS WareId, P.CodeName, P.LongName, P.UnitName0 AS Unit1, ") + quantities;
        joins = QStringLiteral(" INNER JOIN AAAAANV(") + op + QStringLiteral(") P ON D.WareId = P.SelfID");
        group = QStringLiteral("P.SelfID, P.CodeName, P.LongName, P.UnitName0");
        break;
    case 1:
        fields = QStringLiteral("B.SelfID AS ClientID, B.CodeName, B.LongName, ") + amounts;
        joins = QStringLiteral(" INNER JOIN AAAAAMR(") + op + QStringLiteral(") B ON O.ClientID = B.SelfID");
        group = QStringLiteral("B.SelfID, B.CodeName, B.LongName");
        break;
    case 2:
        fields = QStringLiteral("E.SelfID AS PersonID, E.CodeName, E.LongName, ") + amounts;
        joins = QStringLiteral(" INNER JOIN AAAAADG E ON O.PersonID = E.SelfID");
        group = QStringLiteral("E.SelfID, E.CodeName, E.LongName");
        break;
    case 3:
        fields = QStringLiteral("P.SelfID AS WareId, P.CodeName, P.LongName, B.CodeName AS bCodeName, B.LongName AS bLongName, "
                                "P.UnitName0 AS Unit1, ")
                 + quantities;
        joins = QStringLiteral(" INNER JOIN AAAAANV(") + op + QStringLiteral(") P ON D.WareId = P.SelfID INNER JOIN AAAAAMR(") + op
                + QStringLiteral(") B ON D.ClientID = B.SelfID");
        // B.SelfID is grouped without being selected, so two clients with the same code and name
        // still get separate rows.
        group = QStringLiteral("P.SelfID, P.CodeName, P.LongName, B.SelfID, B.CodeName, B.LongName, P.UnitName0");
        break;
    default:
        fields = QStringLiteral("B.SelfID AS ClientID, B.CodeName, B.LongName, P.CodeName AS pCodeName, P.LongName AS pLongName, ") + amounts;
        joins = QStringLiteral(" INNER JOIN AAAAAMR(") + op + QStringLiteral(") B ON O.ClientID = B.SelfID INNER JOIN AAAAAFT P ON D.WareId = P.SelfID");
        group = QStringLiteral("B.SelfID, B.CodeName, B.LongName, P.SelfID, P.CodeName, P.LongName");
        break;
    }
    // ShopID is not part of any group, so MAX picks one value for the row when its orders come
    // from several shops.
    QString sql = QStringLiteral(" SELECT ") + fields + QStringLiteral(", MAX(O.ShopID) AS ShopID FROM AAAAABJ O INNER JOIN AAAAAAX D ON O.BillID = D.BillID")
                  + joins + QStringLiteral(" WHERE O.BillType = ") + QString::number(Q.BillType)
                  + QStringLiteral(" And O.Draft=0 And D.WareId <> '' And O.CompanyID LIKE ") + Lit(CompanyPattern(Q.CompanyFilter));
    if (!Q.DateFrom.isEmpty() && !Q.DateTo.isEmpty())
        sql += QStringLiteral(" And O.Date BETWEEN ") + Lit(Q.DateFrom) + QStringLiteral(" AND ") + Lit(Q.DateTo);
    // Kinds 3 and 4 are opened for one ware or one client from the list of kind 0 or 1.
    if (!Q.DrillID.isEmpty() && (Q.Kind == 1 || Q.Kind == 3))
        sql += QStringLiteral(" And D.WareId = ") + Lit(Q.DrillID);
    // The same DrillID is a ware for kinds 1 and 3 and a client for kinds 0 and 4; kind 2 ignores
    // it.
    if (!Q.DrillID.isEmpty() && (Q.Kind == 0 || Q.Kind == 4))
        sql += QStringLiteral(" And O.ClientID = ") + Lit(Q.DrillID);
    return sql + QStringLiteral(" GROUP BY ") + group + QStringLiteral(" ORDER BY 2");
}

} // namespace orderseerules
