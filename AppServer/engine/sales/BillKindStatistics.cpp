/*
 * Turns one bill type into a query over the ware tree. The type fixes the layout and the row
 * table, and the layout fixes a list of figures, each either summed from the bill rows or worked
 * out from a ware's finished sums. The filters then build a condition and its bind values side by
 * side, and one grouped SELECT gives the sums per ware. That SELECT, the figures' names,
 * expressions and decimals, and the extra price and unit columns go into a QueryTreeSpec, which
 * streamQueryTree runs. Figure names tie the parts together: clearing, the derived expressions and
 * the prices all refer to them.
 */
#include "BillKindStatistics.h"
#include "CompanyScope.h"
#include "SalesLines.h"

namespace tarvo::engine {

namespace {


bool in(int v, std::initializer_list<int> set)
{
    for (int s : set)
        if (s == v)
            return true;
    return false;
}

// A figure: its name, its SQL over a row (L) and its head (M), and how it leaves.
struct Fig
{
    QString name;
    QString expr;            // summed per ware; empty: derived
    // Picks the rounding: true takes the query's quantity decimals, false its amount decimals.
    bool quantity = false;
    bool masked = false;     // 0 without the cost right
    QString derived;         // over the ware's sums (X) and record (T)
};

// The amounts the type's list clears for an operator without the cost right, by column.
bool clears(int type, const QString& figure)
{
    // Names are compared here with exact case, so a figure renamed in a layout must be renamed
    // here too or its amount is no longer cleared.
    if (in(type, {112, 113, 119, 122, 150, 224, 225}))
        return figure == QLatin1String("SumToIn") || figure == QLatin1String("TaxSumTo");
    if (in(type, {131, 132, 133, 134, 141, 142, 144, 145, 147, 148, 149, 161, 162, 163, 164, 165, 166}))
        return figure == QLatin1String("SumToIn") || figure == QLatin1String("SumToOut");
    // AllotBalance has to be listed itself: it is worked out from the ware's sums, so clearing the
    // two amounts would not clear their difference.
    if (in(type, {135, 136, 137, 143}))
        return figure == QLatin1String("SumToIn") || figure == QLatin1String("SumToOut") || figure == QLatin1String("AllotBalance");
    if (type == 138)
        return figure == QLatin1String("SumToIn") || figure == QLatin1String("SumToOut");
    return false;
}

} // namespace

// The lists share no type, so the order of the tests does not matter. A type in none of them, such
// as 112 or 119, falls through to WithTax.
BillKindLayout billKindLayout(int t)
{
    if (in(t, {105, 106, 107, 111, 114, 220, 221}))
        return BillKindLayout::Orders;
    if (in(t, {131, 132, 141, 142}))
        return BillKindLayout::Retail;
    if (in(t, {133, 134, 144, 145, 146, 147, 148, 149, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170}))
        return BillKindLayout::Plain;
    if (t == 138)
        return BillKindLayout::Adjustment;
    if (in(t, {135, 136, 137, 143, 222, 223}))
        return BillKindLayout::TwoSided;
    return BillKindLayout::WithTax;
}

std::unique_ptr<RowStream> queryBillKindStatistics(Db& db, const BillStatisticsQuery& q, int* count)
{
    // Later entries of billTypes are ignored. An empty list gives type 0, which takes the WithTax
    // layout and matches rows of bill type 0.
    const int type = q.billTypes.value(0);
    const BillKindLayout layout = billKindLayout(type);
    const bool orders = layout == BillKindLayout::Orders;
    // The order layout is tested first, so an order type reads the order rows even if a default
    // type list should also name it.
    const QString rowTable = orders                                  ? QStringLiteral("AAAAAAX")
                           : defaultSaleTypes().contains(type)       ? QStringLiteral("AAAAABB")
                           : defaultPurchaseTypes().contains(type)   ? QStringLiteral("AAAAAAP")
                                                                     : QStringLiteral("AAAAAAT");
    // One-way rows carry the stock's sign: the lists show magnitudes; an exchange nets its two
    // grids (a purchase exchange counts what came in, a sale exchange what went out).
    auto side = [&](const QString& field) {
        // The sign must survive for the two exchange types, so that their grids cancel in the SUM.
        // A sale exchange with rows of -5 and +2 gives 5 - 2 = 3, where ABS would give 7.
        if (type == 119)
            return QStringLiteral("L.%1").arg(field);
        if (type == 120)
            return QStringLiteral("-L.%1").arg(field);
        return QStringLiteral("ABS(L.%1)").arg(field);
    };
    const bool outgoing = in(type, {162, 164, 168, 169});
    // This suffix serves the quantities. The amount is spelled SumToOut instead, the spelling that
    // clears() looks for.
    const QString inOrOut = outgoing ? QStringLiteral("OUT") : QStringLiteral("In");
    QList<Fig> figs;
    switch (layout) {
    case BillKindLayout::WithTax:
        figs << Fig{QStringLiteral("QuantityIn"), side(QStringLiteral("Quantity")), true}
             << Fig{QStringLiteral("ReferQuantityIn"), side(QStringLiteral("ReferQuantity")), true}
             << Fig{QStringLiteral("SumToIn"), side(QStringLiteral("DiscountSumTo"))}
             << Fig{QStringLiteral("TaxAtion"), side(QStringLiteral("TaxAtion"))}
             << Fig{QStringLiteral("TaxSumTo"), side(QStringLiteral("TaxSumTo"))};
        break;
    case BillKindLayout::Retail:
    case BillKindLayout::Plain:
        figs << Fig{QStringLiteral("Quantity") + inOrOut, side(QStringLiteral("Quantity")), true}
             << Fig{QStringLiteral("ReferQuantity") + inOrOut, side(QStringLiteral("ReferQuantity")), true}
             << Fig{QStringLiteral("SumTo") + (outgoing ? QStringLiteral("Out") : QStringLiteral("In")), side(QStringLiteral("SumTo"))};
        // Worked out once per ware from its summed quantity and the record's retail price, not row
        // by row. It can rely on QuantityIn because no Retail type is among the outgoing ones.
        if (layout == BillKindLayout::Retail)
            figs << Fig{QStringLiteral("RetailSumTo"), QString(), false, false, QStringLiteral("X.QuantityIn * T.PriceRetail")};
        break;
    case BillKindLayout::Adjustment:
        // The value of the row's quantity before (its cost) and after the adjustment (its amount
        // with tax, as posting books it).
        figs << Fig{QStringLiteral("QuantityIn"), side(QStringLiteral("Quantity")), true}
             << Fig{QStringLiteral("ReferQuantityIn"), side(QStringLiteral("ReferQuantity")), true}
             << Fig{QStringLiteral("SumToOut"), QStringLiteral("L.CostSumTo")} << Fig{QStringLiteral("SumToIn"), QStringLiteral("ABS(L.TaxSumTo)")};
        break;
    case BillKindLayout::TwoSided: {
        // Transfers move the whole row from StockID to StockID2 at cost (a new price's at its own
        // amount); an assembly takes its materials out (1001) and brings its products in (1002).
        const bool assembly = type == 135;
        // For a transfer both conditions are 1, so a single row of 10 counts as 10 in and 10 out.
        // For an assembly the two conditions part the rows, and a row whose Orientation is null
        // counts on neither side.
        const QString inRow = assembly ? QStringLiteral("L.Orientation = 1002") : QStringLiteral("1");
        const QString outRow = assembly ? QStringLiteral("L.Orientation <> 1002") : QStringLiteral("1");
        // A transfer at a new price comes in at its amount with tax, as posting books it.
        const QString inValue = assembly ? QStringLiteral("ABS(L.SumTo)")
                              : in(type, {137, 223}) ? QStringLiteral("ABS(L.TaxSumTo)")
                                                     : QStringLiteral("ABS(L.CostSumTo)");
        // A row without a cost falls back on its own amount: CostSumTo 0 with SumTo -50 goes out
        // as 50.
        const QString outValue = QStringLiteral("CASE WHEN L.CostSumTo <> 0 THEN ABS(L.CostSumTo) ELSE ABS(L.SumTo) END");
        // The ELSE 0 makes a ware that appears on one side only sum to 0 on the other instead of
        // null, which would also make AllotBalance null.
        auto when = [](const QString& c, const QString& e) { return QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(c, e); };
        figs << Fig{QStringLiteral("QuantityIn"), when(inRow, QStringLiteral("ABS(L.Quantity)")), true}
             << Fig{QStringLiteral("ReferQuantityIn"), when(inRow, QStringLiteral("ABS(L.ReferQuantity)")), true}
             << Fig{QStringLiteral("SumToIn"), when(inRow, inValue)}
             << Fig{QStringLiteral("RetailSumToIn"), QString(), false, false, QStringLiteral("X.QuantityIn * T.PriceRetail")}
             << Fig{QStringLiteral("QUANTITYOUT"), when(outRow, QStringLiteral("ABS(L.Quantity)")), true}
             << Fig{QStringLiteral("REFERQUANTITYOUT"), when(outRow, QStringLiteral("ABS(L.ReferQuantity)")), true}
             << Fig{QStringLiteral("SumToOut"), when(outRow, outValue)}
             << Fig{QStringLiteral("RetailSumToOut"), QString(), false, false, QStringLiteral("X.QUANTITYOUT * T.PriceRetail")}
             << Fig{QStringLiteral("AllotBalance"), QString(), false, false, QStringLiteral("X.SumToIn - X.SumToOut")};
        break;
    }
    // For a row of 10 at 200 in all with 4 filled, the price is 20, the filled amount 80 and the
    // open amount 120. Nothing is clamped: with 12 filled, the open quantity is -2 and the open
    // amount -40. A row of quantity 0 has price 0, so its filled and open amounts are 0.
    case BillKindLayout::Orders: {
        // Ordered, filled by later bills (ToQuantity) and still open; the filled amount at the
        // row's own price.
        const QString price = QStringLiteral("CASE WHEN L.Quantity <> 0 THEN ABS(L.DiscountSumTo) / ABS(L.Quantity) ELSE 0 END");
        figs << Fig{QStringLiteral("Quantity1"), QStringLiteral("ABS(L.Quantity)"), true}
             << Fig{QStringLiteral("ReferQuantity1"), QStringLiteral("ABS(L.ReferQuantity)"), true}
             << Fig{QStringLiteral("Quantity2"), QStringLiteral("L.ToQuantity"), true}
             << Fig{QStringLiteral("ReferQuantity2"), QStringLiteral("L.ToReferQuantity"), true}
             << Fig{QStringLiteral("Quantity3"), QStringLiteral("ABS(L.Quantity) - L.ToQuantity"), true}
             << Fig{QStringLiteral("ReferQuantity3"), QStringLiteral("ABS(L.ReferQuantity) - L.ToReferQuantity"), true}
             << Fig{QStringLiteral("SumTo1"), QStringLiteral("ABS(L.DiscountSumTo)")}
             << Fig{QStringLiteral("SumTo2"), QStringLiteral("L.ToQuantity * ") + price}
             << Fig{QStringLiteral("SumTo3"), QStringLiteral("(ABS(L.Quantity) - L.ToQuantity) * ") + price};
        break;
    }
    }

    // Binds are positional: each condition appended below must add its values in the same step, in
    // the order of its question marks, with the type first.
    QVariantList binds{type};
    // These comparisons also drop rows whose WareID or OldAbolish is null, since a comparison with
    // null is not true.
    QString cond = QStringLiteral("L.BillType = ? AND L.WareID <> '' AND M.OldAbolish <> 'T'");
    cond += orders ? QStringLiteral(" AND M.Draft = 0") : QStringLiteral(" AND M.Draft = 2");
    const QString date = orders ? QStringLiteral("M.Date") : QStringLiteral("L.Date");
    if (!q.from.isEmpty()) {
        cond += QStringLiteral(" AND %1 >= ?").arg(date);
        binds << q.from;
    }
    if (!q.to.isEmpty()) {
        cond += QStringLiteral(" AND %1 < ?").arg(date);
        // The tilde sorts after the characters of a time, so a value such as the last day followed
        // by 18:00 still falls inside the period while the next day does not.
        binds << q.to + QStringLiteral("~");
    }
    cond += companyCondition(orders ? QStringLiteral("M.CompanyID") : QStringLiteral("L.CompanyID"), q.company.trimmed(), binds);
    cond += subtreeCondition(QStringLiteral("M.ClientID"), q.client, binds);
    cond += subtreeCondition(QStringLiteral("M.PersonID"), q.staff, binds);
    cond += subtreeCondition(QStringLiteral("M.projectid"), q.department, binds);
    cond += subtreeCondition(QStringLiteral("L.StockID"), q.store, binds);
    cond += subtreeCondition(QStringLiteral("L.StockID2"), q.store2, binds);

    QueryTreeSpec spec;
    QStringList sums{QStringLiteral("L.WareID AS SelfID")};
    // The three figure lists of the spec run in parallel, so each pass must add exactly one entry
    // to each of them.
    for (const Fig& f : figs) {
        // A derived figure is summed as a constant 0, which keeps a column of its name in the
        // SELECT; its value comes from the expression set below.
        sums << QStringLiteral("SUM(%1) AS %2").arg(f.expr.isEmpty() ? QStringLiteral("0") : f.expr, f.name);
        spec.figureColumns << f.name;
        const bool hidden = !q.seesCost && clears(type, f.name);
        // An empty expression leaves the figure as summed. A hidden one is replaced by 0 whether
        // it was summed or derived.
        spec.figureExpressions << (hidden ? QStringLiteral("0") : f.derived);
        spec.figureDecimals << (f.quantity ? q.quantityDecimals : q.amountDecimals);
    }
    // The binary collation groups ware ids byte for byte, so ids that differ only in case stay
    // separate leaves.
    spec.leafFigures = {QStringLiteral("SELECT %1 FROM %2 L JOIN %3 M ON M.BillID = L.BillID WHERE %4 GROUP BY L.WareID COLLATE BINARY")
                            .arg(sums.join(QStringLiteral(", ")), rowTable, orders ? QStringLiteral("AAAAABJ") : QStringLiteral("AAAAABG"), cond),
                        binds};
    spec.table = QStringLiteral("AAAAAFT");
    spec.node = meansEveryRecord(q.node) ? kRoot : q.node.trimmed();
    spec.rows = q.list ? TreeRows::AllLeaves : TreeRows::Children;
    // The quantity the prices divide by; a two-sided layout uses its incoming side. The outgoing
    // figure was named QuantityOUT above, which still matches because SQLite ignores case in
    // column names.
    const QString quantity = orders ? QStringLiteral("Quantity1") : (outgoing ? QStringLiteral("QUANTITYOUT") : QStringLiteral("QuantityIn"));
    const QString amount = orders ? QStringLiteral("SumTo1") : (outgoing ? QStringLiteral("SumToOut") : QStringLiteral("SumToIn"));
    // Layouts without a TaxSumTo figure use the plain amount here, so their TaxPrice equals their
    // Price.
    const QString tax = spec.figureColumns.contains(QStringLiteral("TaxSumTo")) ? QStringLiteral("TaxSumTo") : amount;
    // The price is the quotient of the node's totals, hence a weighted average: 10 pieces for 100
    // and 30 for 200 give 300 / 40 = 7.5. A total quantity of 0 or null gives 0.
    auto priceOf = [&](const QString& a, const QString& name) {
        return QStringLiteral("CASE WHEN COALESCE(N.%1, 0) <> 0 THEN COALESCE(N.%2, 0) / N.%1 ELSE 0 END AS %3").arg(quantity, a, name);
    };
    spec.columns = QStringList{priceOf(amount, QStringLiteral("Price")), priceOf(tax, QStringLiteral("TaxPrice")),
                               QStringLiteral("T.Standard AS Standard, T.WareType AS WareType, T.ProducingArea AS ProducingArea, "
                                              "T.PriceRetail AS PriceRetail"),
                               kWareUnitColumns}
                       .join(QStringLiteral(", "));
    spec.joins = kWareUnitJoins;
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

} // namespace tarvo::engine
