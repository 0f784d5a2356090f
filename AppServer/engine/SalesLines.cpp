#include "SalesLines.h"
#include "CompanyScope.h"

namespace tarvo::engine {

namespace {

bool all(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
}

// " AND <column> in the subtree of id" (the id and every id it begins).
QString subtree(const QString& column, const QString& id, QVariantList& binds)
{
    if (all(id))
        return QString();
    // The range lets an index of the column find the subtree (ids are digits, "~" sorts after them).
    binds << id.trimmed() << id.trimmed() + QStringLiteral("~") << id.trimmed() << id.trimmed();
    return QStringLiteral(" AND %1 >= ? AND %1 < ? AND substr(%1, 1, length(?)) = ?").arg(column);
}

} // namespace

bool meansEveryRecord(const QString& id)
{
    return all(id);
}

QString subtreeCondition(const QString& column, const QString& id, QVariantList& binds)
{
    return subtree(column, id, binds);
}

QList<int> defaultSaleTypes()
{
    return {115, 116, 166, 152, 121, 120, 226, 227};
}

QList<int> defaultPurchaseTypes()
{
    return {122, 112, 113, 163, 156, 119, 224, 225, 150};
}

SqlText salesLinesSql(const SalesLineScope& s)
{
    const bool sale = s.side == LineSide::Sale;
    // Posted rows are signed by their direction of stock: a sale goes out (-), a purchase in (+).
    const QString sign = sale ? QStringLiteral("-") : QString();
    QList<int> types = s.billTypes;
    types.removeAll(0);
    if (types.isEmpty())
        types = sale ? defaultSaleTypes() : defaultPurchaseTypes();
    QStringList typeList;
    for (int t : types)
        typeList << QString::number(t);

    QVariantList binds;
    QString cond = QStringLiteral("L.BillType IN (%1)").arg(typeList.join(QLatin1Char(',')));
    if (!s.from.isEmpty()) {
        cond += QStringLiteral(" AND L.Date >= ?");
        binds << s.from;
    }
    if (!s.to.isEmpty()) {
        // Dates may carry a time: the whole last day counts.
        cond += QStringLiteral(" AND L.Date < ?");
        binds << s.to + QStringLiteral("~");
    }
    cond += companyCondition(QStringLiteral("L.CompanyID"), s.company.trimmed(), binds);
    cond += subtree(QStringLiteral("M.ClientID"), s.client, binds);
    cond += subtree(QStringLiteral("M.PersonID"), s.staff, binds);
    cond += subtree(QStringLiteral("L.BranchID"), s.department, binds);
    cond += subtree(QStringLiteral("L.StockID"), s.store, binds);
    cond += subtree(QStringLiteral("L.WareID"), s.ware, binds);
    if (s.fareType > 0) {
        cond += QStringLiteral(" AND L.WareID IN (SELECT SelfID FROM AAAAAFT WHERE FareType = ?)");
        binds << s.fareType;
    }
    if (s.fiscalYear > 0) {
        cond += QStringLiteral(" AND M.FiscalYear = ?");
        binds << s.fiscalYear;
    }
    if (s.cardsOnly)
        cond += QStringLiteral(" AND M.VipCardID <> 0");
    if (!s.cardNo.trimmed().isEmpty()) {
        cond += QStringLiteral(" AND M.VipCardID IN (SELECT CardID FROM AAAAACW WHERE CardNo = ?)");
        binds << s.cardNo.trimmed();
    }
    // Without a ware the lines of a period are read in one pass: through the ware index (which
    // a grouping by ware invites), every line would cost a look-up of its row.
    const QString table = (sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP"))
                        + (all(s.ware) && !s.throughBills ? QStringLiteral(" L NOT INDEXED") : QStringLiteral(" L"));
    // A red reversal marks the original and its copy 'T': neither is business any more.
    const QString text = QStringLiteral(
                             "SELECT L.BillID AS BillID, L.BillType AS BillType, substr(L.Date, 1, 10) AS Date, M.ClientID AS ClientID, "
                             "M.PersonID AS PersonID, L.WareID AS WareID, L.StockID AS StockID, L.IsGift AS IsGift, "
                             "M.FiscalYear AS FiscalYear, M.Period AS Period, "
                             "%1L.Quantity AS Quantity, %1L.ReferQuantity AS ReferQuantity, %1L.DiscountSumTo AS SumTo, "
                             "%1L.TaxAtion AS TaxAtion, %1L.TaxSumTo AS TaxSumTo, %1L.CostSumTo AS CostSumTo, "
                             "L.BillDetailID AS BillDetailID, M.Number AS Number, M.projectid AS BranchID, M.VipCardID AS VipCardID, "
                             "M.IsRetailBill AS IsRetailBill, L.Price AS Price, L.Discount AS Discount, L.DiscountPrice AS DiscountPrice, "
                             "L.TaxPrice AS TaxPrice, %1L.SumTo AS RowSumTo, L.Memo AS Memo, L.Date AS RawDate "
                             "FROM %2 JOIN AAAAABG M ON M.BillID = L.BillID "
                             "WHERE %3 AND M.Draft = 2%4 AND L.WareID <> ''")
                             .arg(sign, table, cond, s.withReversed ? QString() : QStringLiteral(" AND M.OldAbolish <> 'T'"));
    return {text, binds};
}

} // namespace tarvo::engine
