/*
 * Sums, compares and reprices the ware rows of chosen bills, handing lists back as data packets.
 * The two read-only calls draw their rows from sub-selects built per kind of bill, so one query
 * text serves drafts, orders and the remaining row tables. Price editing works on drafts alone:
 * one filter, grown condition by condition with its binds, feeds both its listing mode and its
 * update mode. An update fixes the set of row ids first, then rewrites those rows, then the totals
 * of their bills.
 */
#include "ChosenBills.h"
#include <QStringList>

namespace tarvo::engine {

namespace {

// The goods rows of bills of one kind, as a sub-select with the same columns.
QString rowsOfKind(QChar kind)
{
    // UNION ALL pairs columns by position, so the branches must share this one list. Rows without
    // a ware are still in it; the callers filter on WareID.
    const auto from = [](const char* table) {
        return QStringLiteral("SELECT BillID, WareID, ColorID, SizeID, StockID, Quantity, ReferQuantity, SumTo, TaxSumTo, TaxAtion, "
                              "UnitID, UnitRate FROM %1")
            .arg(QLatin1String(table));
    };
    // An unknown letter is no error: it reads the three tables of the default branch. UNION ALL
    // keeps rows that are equal in every column, which a plain UNION would merge and so lose
    // quantity.
    switch (kind.toUpper().unicode()) {
    case 'B': return QLatin1Char('(') + from("AAAAAAR") + QLatin1Char(')');
    case 'O': return QLatin1Char('(') + from("AAAAAAX") + QLatin1Char(')');
    default:
        return QLatin1Char('(') + from("AAAAABB") + QStringLiteral(" UNION ALL ") + from("AAAAAAP") + QStringLiteral(" UNION ALL ")
               + from("AAAAAAT") + QLatin1Char(')');
    }
}

// The ware's units 1-3 by row number.
QString unitColumns()
{
    // The outer query must alias the ware table as W. A unit the ware lacks comes back as an empty
    // name with rate 0, so a rate needs testing before anything is divided by it.
    QString s = QStringLiteral("W.UnitName0, 1.0 AS UnitRate0");
    for (int n = 1; n <= 3; ++n)
        s += QStringLiteral(", COALESCE((SELECT UnitName FROM AAAAAFX X WHERE X.WareID = W.SelfID AND X.UnitRowNumber = %1), '') "
                            "AS UnitName%1, COALESCE((SELECT UnitRate FROM AAAAAFX X WHERE X.WareID = W.SelfID AND "
                            "X.UnitRowNumber = %1), 0) AS UnitRate%1")
                 .arg(n);
    return s;
}

} // namespace

// Groups by ware and store, merging colours and sizes. Amounts are summed as absolute values, and
// prices are averages weighted by quantity: 2 at 10 and 3 at 20 give 80 / 5 = 16. Returns -2, with
// the packet untouched, when an id is not a number or none is given.
int statChosenBills(Db& db, const QString& kind, const QString& ids, QByteArray* packet)
{
    QStringList list;
    for (const QString& part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            return -2;
        // The ids go into the SQL text and not into binds, so the parsed number is written back,
        // never the caller's own text.
        list << QString::number(id);
    }
    if (list.isEmpty())
        return -2;
    // The letters differ from those of rowsOfKind: "D" here means drafts, which is 'B' there, and
    // anything else becomes 'D', which lands in its default branch.
    const QChar k = kind.trimmed().toUpper() == QLatin1String("D") ? QLatin1Char('B') : QLatin1Char('D');
    *packet = db.packet(
        QStringLiteral("SELECT COALESCE(K.LongName, '') AS StockName, W.CodeName, W.LongName, W.Standard AS STANDARD, W.WareType, "
                       "W.BarCode, W.ProducingArea, W.UnitName0 AS UnitName, COALESCE((SELECT UnitName FROM AAAAAFX X WHERE "
                       "X.WareID = W.SelfID AND X.UnitRowNumber = 1), '') AS UNIT2, S.Quantity, S.ReferQuantity, "
                       "CASE WHEN S.Quantity <> 0 THEN S.SumTo / S.Quantity ELSE 0 END AS Price, S.SumTo, S.TaxAtion, "
                       "CASE WHEN S.Quantity <> 0 THEN S.TaxSumTo / S.Quantity ELSE 0 END AS TaxPrice, S.TaxSumTo, W.PriceRetail, "
                       "round(W.PriceRetail * S.Quantity, 2) AS RetailSumTo, ROW_NUMBER() OVER (ORDER BY W.CodeName, W.SelfID, "
                       "S.StockID) AS RecNo, W.SelfID, S.StockID, %1 FROM (SELECT WareID, StockID, SUM(abs(Quantity)) AS Quantity, "
                       "SUM(abs(ReferQuantity)) AS ReferQuantity, SUM(abs(SumTo)) AS SumTo, SUM(abs(TaxSumTo)) AS TaxSumTo, "
                       "MAX(TaxAtion) AS TaxAtion FROM %2 WHERE BillID IN (%3) AND WareID <> '' GROUP BY WareID, StockID) S "
                       "JOIN AAAAAFT W ON W.SelfID = S.WareID LEFT JOIN AAAAAEO K ON K.SelfID = S.StockID ORDER BY RecNo")
            .arg(unitColumns(), rowsOfKind(k), list.join(QLatin1Char(','))));
    return 0;
}

// Each bill fills its own quantity column and puts 0 in the other, so a ware found in one bill
// still gets a line: 5 in the first and 3 in the second differ by -2. The sign of an id is
// dropped; the kind alone picks the table.
int compareBillWares(Db& db, QChar kind1, qint64 id1, QChar kind2, qint64 id2, QByteArray* packet)
{
    // One line per ware, colour and size found in either bill.
    *packet = db.packet(
        QStringLiteral("SELECT W.CodeName, W.LongName, COALESCE(C.LongName, '') AS ColorName, COALESCE(Z.LongName, '') AS SizeName, "
                       "SUM(A.q1) AS OriginalQty, SUM(A.q2) AS Quantity, SUM(A.q2) - SUM(A.q1) AS DifferQty, A.WareID, A.ColorID, "
                       "A.SizeID FROM (SELECT WareID, ColorID, SizeID, abs(Quantity) AS q1, 0 AS q2 FROM %1 WHERE BillID = ? AND "
                       "WareID <> '' UNION ALL SELECT WareID, ColorID, SizeID, 0, abs(Quantity) FROM %2 WHERE BillID = ? AND "
                       "WareID <> '') A LEFT JOIN AAAAAFT W ON W.SelfID = A.WareID LEFT JOIN AAAAACC C ON C.SelfID = A.ColorID "
                       "AND A.ColorID <> '' LEFT JOIN AAAAAEC Z ON Z.SelfID = A.SizeID AND A.SizeID <> '' GROUP BY A.WareID, "
                       "A.ColorID, A.SizeID ORDER BY W.CodeName, A.WareID, A.ColorID, A.SizeID")
            .arg(rowsOfKind(kind1), rowsOfKind(kind2)),
        {std::llabs(id1), std::llabs(id2)});
    return 0;
}

// Mode R lists the matching draft rows per ware and unit and returns 0. Mode U sets a new price on
// the rows of one ware and unit, leaves the packet alone and returns how many rows it changed.
int editDraftPrices(Db& db, QChar mode, const DraftPriceFilter& f, double price, QByteArray* packet)
{
    QString where = QStringLiteral("M.Draft = 1 AND M.BillType = ? AND R.WareID <> ''");
    QVariantList binds{f.billType};
    // A blank filter adds neither condition nor bind, which keeps the positional placeholders in
    // step with the values.
    auto add = [&](const QString& cond, const QString& v) {
        if (v.trimmed().isEmpty())
            return;
        where += QStringLiteral(" AND ") + cond;
        binds << v.trimmed();
    };
    // Only the first ten characters count, so a time of day stored on the end date does not push a
    // bill out of the range.
    add(QStringLiteral("substr(M.Date, 1, 10) >= ?"), f.begin.left(10));
    add(QStringLiteral("substr(M.Date, 1, 10) <= ?"), f.end.left(10));
    add(QStringLiteral("M.ClientID = ?"), f.client);
    add(QStringLiteral("R.WareID = ?"), f.ware);
    const QString rows = QStringLiteral("AAAAAAR R JOIN AAAAABG M ON M.BillID = R.BillID WHERE ") + where;
    // Rows keep base quantities and prices per base unit; the lines speak of each row's own unit:
    // its quantity is the base quantity over the unit's rate, its price the base price times it.
    const QString rate = QStringLiteral("(CASE WHEN R.UnitNo > 0 AND R.UnitRate > 0 THEN R.UnitRate ELSE 1 END)");
    // For example, 24 base units at a rate of 12 are 2 of the row's unit.
    const QString unitQty = QStringLiteral("(R.Quantity / %1)").arg(rate);
    if (mode.toUpper() == QLatin1Char('R')) {
        *packet = db.packet(
            QStringLiteral("SELECT W.CodeName, W.LongName, W.Standard, W.WareType, COALESCE(X.UnitName, W.UnitName0) AS UnitName, "
                           "S.Quantity, CASE WHEN S.Quantity <> 0 THEN S.SumTo / S.Quantity ELSE 0 END AS Price, S.SumTo, "
                           "W.SelfID, S.UnitID FROM (SELECT R.WareID, R.UnitID, SUM(%1) AS Quantity, SUM(R.SumTo) AS SumTo FROM %2 "
                           "GROUP BY R.WareID, R.UnitID) S JOIN AAAAAFT W ON W.SelfID = S.WareID LEFT JOIN AAAAAFX X ON "
                           "X.WareID = S.WareID AND X.UnitID = S.UnitID AND S.UnitID <> '' ORDER BY W.CodeName, W.SelfID, S.UnitID")
                .arg(unitQty, rows),
            binds);
        return 0;
    }
    // An update needs a ware, since one typed price cannot fit several; the listing does not.
    if (mode.toUpper() != QLatin1Char('U') || f.ware.trimmed().isEmpty())
        return -1;
    // The unit's placeholder is appended after the filter's, so its value must be bound last.
    binds << f.unit.trimmed();
    const QString chosen = QStringLiteral("SELECT R.BillDetailID FROM ") + rows + QStringLiteral(" AND R.UnitID = ?");
    const QList<QVariantList> changed = db.rows(chosen, binds);
    if (changed.isEmpty())
        return 0;
    QStringList ids;
    for (const QVariantList& r : changed)
        ids << r.value(0).toString();
    const QString idList = ids.join(QLatin1Char(','));
    // The typed price is the unit's; the row's figures follow from it as the bill form works
    // them out: discounted price, tax-inclusive price, the amounts and the tax.
    const QString disc = QStringLiteral("(CASE WHEN R.Discount > 0 THEN R.Discount ELSE 1 END)");
    // For a typed price of 100, discount 0.9, tax 0.13 and 24 base units at rate 12: discounted
    // 90, with tax 101.7, amounts 180 and 203.4, tax 23.4. The stored prices are then divided by
    // 12, so DiscountPrice is 7.5. A discount of 0 counts as none.
    const QString dp = QStringLiteral("round(?1 * %1, 2)").arg(disc);
    const QString tp = QStringLiteral("round(%1 * (1 + R.Tax), 2)").arg(dp);
    const QString ds = QStringLiteral("round(%1 * %2, 2)").arg(dp, unitQty);
    const QString ts = QStringLiteral("round(%1 * %2, 2)").arg(tp, unitQty);
    // The numbered ?1 lets the single bound price serve every place it appears in. The bill totals
    // below add up TaxSumTo over all ware rows of a bill, changed or not, so they must run after
    // this.
    db.run(QStringLiteral("UPDATE AAAAAAR AS R SET Price = ?1 / %1, SumTo = round(?1 * %2, 2), DiscountPrice = %3 / %1, "
                          "DiscountSumTo = %4, TaxPrice = %5 / %1, TaxSumTo = %6, TaxAtion = round(%6 - %4, 2) WHERE BillDetailID IN (%7)")
               .arg(rate, unitQty, dp, ds, tp, ts, idList),
           {price});
    // The totals of the bills whose rows changed.
    db.run(QStringLiteral("UPDATE AAAAABG SET SumTo = (SELECT round(COALESCE(SUM(TaxSumTo), 0), 2) FROM AAAAAAR R WHERE R.BillID = "
                          "AAAAABG.BillID AND R.WareID <> '') WHERE BillID IN (SELECT BillID FROM AAAAAAR WHERE BillDetailID IN (%1))")
               .arg(idList));
    return int(changed.size());
}

} // namespace tarvo::engine
