#include "SalesLines.h"
#include "CompanyScope.h"
#include <optional>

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

QString pricedLine()
{
    return QStringLiteral("L.IsGift = 0");
}

QString soldPart(const QString& expr)
{
    return QStringLiteral("CASE WHEN L.IsGift = 0 THEN %1 ELSE 0 END").arg(expr);
}

QString giftPart(const QString& expr)
{
    return QStringLiteral("CASE WHEN L.IsGift <> 0 THEN %1 ELSE 0 END").arg(expr);
}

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

namespace {

// A line's conditions as the joined SELECT writes them, each marked as the line's own or its
// bill's, so that the two parts of a split read ask exactly what the joined one asks.
struct Conditions
{
    struct Term
    {
        QString text;
        QVariantList binds;
        bool bill;
    };
    QList<Term> terms;
    void add(bool bill, const QString& text, const QVariantList& binds)
    {
        if (!text.isEmpty())
            terms.push_back({text, binds, bill});
    }
    // The terms of the line (bill false), the bill (true) or both (either), in their order.
    QString text(int part, QVariantList& binds) const
    {
        QString t;
        for (const Term& c : terms)
            if (part < 0 || int(c.bill) == part) {
                t += c.text;
                binds += c.binds;
            }
        return t;
    }
};

QString lineTypes(const SalesLineScope& s)
{
    const bool sale = s.side == LineSide::Sale;
    QList<int> types = s.billTypes;
    types.removeAll(0);
    if (types.isEmpty())
        types = sale ? defaultSaleTypes() : defaultPurchaseTypes();
    QStringList typeList;
    for (int t : types)
        typeList << QString::number(t);
    return QStringLiteral("L.BillType IN (%1)").arg(typeList.join(QLatin1Char(',')));
}

Conditions conditionsOf(const SalesLineScope& s)
{
    Conditions c;
    auto add = [&](bool bill, auto build) {
        QVariantList binds;
        const QString text = build(binds);
        c.add(bill, text, binds);
    };
    if (!s.from.isEmpty())
        c.add(false, QStringLiteral(" AND L.Date >= ?"), {s.from});
    // Dates may carry a time: the whole last day counts.
    if (!s.to.isEmpty())
        c.add(false, QStringLiteral(" AND L.Date < ?"), {s.to + QStringLiteral("~")});
    add(false, [&](QVariantList& b) { return companyCondition(QStringLiteral("L.CompanyID"), s.company.trimmed(), b); });
    add(true, [&](QVariantList& b) { return subtree(QStringLiteral("M.ClientID"), s.client, b); });
    add(true, [&](QVariantList& b) { return subtree(QStringLiteral("M.PersonID"), s.staff, b); });
    add(false, [&](QVariantList& b) { return subtree(QStringLiteral("L.BranchID"), s.department, b); });
    add(false, [&](QVariantList& b) { return subtree(QStringLiteral("L.StockID"), s.store, b); });
    add(false, [&](QVariantList& b) { return subtree(QStringLiteral("L.WareID"), s.ware, b); });
    if (s.fareType > 0)
        c.add(false, QStringLiteral(" AND L.WareID IN (SELECT SelfID FROM AAAAAFT WHERE FareType = ?)"), {s.fareType});
    if (s.fiscalYear > 0)
        c.add(true, QStringLiteral(" AND M.FiscalYear = ?"), {s.fiscalYear});
    if (s.cardsOnly)
        c.add(true, QStringLiteral(" AND M.VipCardID <> 0"), {});
    if (!s.cardNo.trimmed().isEmpty())
        c.add(true, QStringLiteral(" AND M.VipCardID IN (SELECT CardID FROM AAAAACW WHERE CardNo = ?)"), {s.cardNo.trimmed()});
    return c;
}

// A red reversal marks the original and its copy 'T': neither is business any more.
QString billKept(const SalesLineScope& s)
{
    return QStringLiteral("M.Draft = 2") + (s.withReversed ? QString() : QStringLiteral(" AND M.OldAbolish <> 'T'"));
}

} // namespace

SqlText salesLinesSql(const SalesLineScope& s)
{
    const bool sale = s.side == LineSide::Sale;
    // Posted rows are signed by their direction of stock: a sale goes out (-), a purchase in (+).
    const QString sign = sale ? QStringLiteral("-") : QString();
    QVariantList binds;
    const QString cond = lineTypes(s) + conditionsOf(s).text(-1, binds);
    // Without a ware the lines of a period are read in one pass: through the ware index (which
    // a grouping by ware invites), every line would cost a look-up of its row.
    const QString table = (sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP"))
                        + (all(s.ware) && !s.throughBills ? QStringLiteral(" L NOT INDEXED") : QStringLiteral(" L"));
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
                             "WHERE %3 AND %4 AND L.WareID <> ''")
                             .arg(sign, table, cond, billKept(s));
    return {text, binds};
}

std::optional<SalesLineParts> salesLineParts(const SalesLineScope& s)
{
    // The day index holds what the line part reads and filters on; the department is not in it.
    if (s.side != LineSide::Sale || !all(s.ware) || s.throughBills || !all(s.department))
        return std::nullopt;
    const Conditions c = conditionsOf(s);
    SalesLineParts p;
    // The index's condition is a term only this read writes: the planner never takes the index
    // for any other statement, whose plans stay as they were.
    p.lines.text = QStringLiteral("SELECT L.BillID AS BillID, L.BillType AS BillType, L.WareID AS WareID, L.StockID AS StockID, "
                                  "-L.Quantity AS Quantity, -L.ReferQuantity AS ReferQuantity, -L.TaxSumTo AS TaxSumTo "
                                  "FROM AAAAABB L INDEXED BY AAAAABB_DayLines WHERE L.Date >= '' AND %1%2 AND L.WareID <> ''")
                       .arg(lineTypes(s), c.text(0, p.lines.binds));
    p.bills.text = QStringLiteral("SELECT M.BillID AS BillID, M.IsRetailBill AS IsRetailBill FROM AAAAABG M WHERE %1%2")
                       .arg(billKept(s), c.text(1, p.bills.binds));
    return p;
}

} // namespace tarvo::engine
