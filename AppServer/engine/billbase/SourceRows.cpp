/*
 * Serves bills made from earlier bills in both directions. For the import, openSourceRows decides
 * whether an id is an order or a posted bill, joins its ware rows and account line into one query
 * and adds the master's fields to every row. When such a bill is posted or reversed, fulfilSources
 * moves the delivered quantities on the source rows and then works out again whether each order
 * touched is finished. orderOverDelivered is the matching check on a draft; it reads the draft's
 * rows and changes nothing. Both treat differences up to 1e-9 as rounding.
 */
#include "SourceRows.h"
#include <QSet>

namespace tarvo::engine {

namespace {

// The tables holding a posted bill's ware rows. openSourceRows reads all three and fulfilSources
// walks all three; a draft's rows are in AAAAAAR, which orderOverDelivered reads.
const QString kGoodsTables[] = {QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT")};

// The ware-row part of the source query: rows of table R, the master M of table master.
QString wareRows(const QString& rowTable, const QString& master, bool delivered, bool posted)
{
    // Posted rows can carry a sign, so the form is given the size alone: a posted -5 is shown as
    // 5. Order rows are passed on unchanged.
    const QString q = posted ? QStringLiteral("abs(R.Quantity)") : QStringLiteral("R.Quantity");
    // UNION ALL pairs columns by position, so a column added, moved or dropped here needs the same
    // change in accountRows. StoreCostPrice is the average over the store's stock lines:
    // quantities 10 and 30 with sums 50 and 210 give 260 / 40 = 6.5, and a total quantity of zero
    // or less gives 0. The store is the row's own, or the master's where the row names none. The
    // unit name falls back to the ware's UnitName0 only for UnitNo 0.
    return QStringLiteral(
               "SELECT R.BillDetailID, R.Orientation, R.WareID AS SelfID, R.UnitNo, R.UnitID, R.UnitRate, %1 AS Quantity, "
               "%2 AS TOQuantity, R.ReferUnitRate, %3 AS ReferQuantity, R.Price AS PRICE, R.Tax AS TAX, "
               "R.Discount AS DISCOUNT, COALESCE(U.LongName, CASE WHEN R.UnitNo = 0 THEN P.UnitName0 END, '') AS uLongName, "
               "COALESCE(P.CodeName, '') AS CodeName, COALESCE(P.LongName, '') AS LongName, COALESCE(P.BarCode, '') AS BarCode, "
               "COALESCE(P.Standard, '') AS STANDARD, COALESCE(P.WareType, '') AS WareType, "
               "COALESCE(P.BrandName, '') AS BrandName, COALESCE(P.ProducingArea, '') AS ProducingArea, R.Memo, "
               "R.ProduceDate, R.BlockNumber, COALESCE(P.UsefulLifeDay, 0) AS UsefulLifeDay, R.OverdueDate, R.GermNumber, "
               "R.InspectNO, R.TicketQuantity, R.TicketPrice, R.TicketSumTo, %4 AS TaxSumTo, R.WareNumber, "
               "COALESCE(P.CostingMode, R.CostingMode) AS CostingMode, R.CostPrice, "
               "COALESCE((SELECT CASE WHEN SUM(L.Quantity) > 0 THEN SUM(L.SumTo) / SUM(L.Quantity) ELSE 0 END FROM AAAAAEY L "
               "WHERE L.WareID = R.WareID AND L.StockID = CASE WHEN R.StockID = '' THEN M.StockID ELSE R.StockID END "
               "AND L.StockType = 0), 0) AS StoreCostPrice, "
               "COALESCE(P.StrictSerial, 0) AS StrictSerial, R.StockID, R.PositionID, '' AS AccountID, 0 AS SumTo, R.ColorID, "
               "R.SizeID FROM %5 R JOIN %6 M ON M.BillID = R.BillID LEFT JOIN AAAAAFT P ON P.SelfID = R.WareID "
               "LEFT JOIN AAAAAFN U ON U.SelfID = R.UnitID AND R.UnitID <> '' "
               "WHERE R.BillID = :id AND R.WareID <> '' AND R.Orientation IN (0, 1001)")
        .arg(q, delivered ? QStringLiteral("abs(R.ToQuantity)") : QStringLiteral("0"),
             posted ? QStringLiteral("abs(R.ReferQuantity)") : QStringLiteral("R.ReferQuantity"),
             posted ? QStringLiteral("abs(R.TaxSumTo)") : QStringLiteral("R.TaxSumTo"), rowTable, master);
}

// The account line: the money row (1010) of the source, in the columns of the ware rows.
QString accountRows(const QString& table)
{
    // Columns that mean nothing for a money row are filled with '' or 0, matching the kind of
    // value the ware rows have there. The amount is given without its sign.
    return QStringLiteral(
               "SELECT R.BillDetailID, 1010 AS Orientation, '' AS SelfID, 0 AS UnitNo, '' AS UnitID, 0 AS UnitRate, "
               "0 AS Quantity, 0 AS TOQuantity, 0 AS ReferUnitRate, 0 AS ReferQuantity, 0 AS PRICE, 0 AS TAX, 0 AS DISCOUNT, "
               "'' AS uLongName, '' AS CodeName, '' AS LongName, '' AS BarCode, '' AS STANDARD, '' AS WareType, "
               "'' AS BrandName, '' AS ProducingArea, R.Memo, '' AS ProduceDate, '' AS BlockNumber, 0 AS UsefulLifeDay, "
               "'' AS OverdueDate, '' AS GermNumber, '' AS InspectNO, 0 AS TicketQuantity, 0 AS TicketPrice, "
               "0 AS TicketSumTo, 0 AS TaxSumTo, 0 AS WareNumber, 0 AS CostingMode, 0 AS CostPrice, 0 AS StoreCostPrice, "
               "0 AS StrictSerial, '' AS StockID, '' AS PositionID, R.AccountID, abs(R.SumTo) AS SumTo, '' AS ColorID, "
               "'' AS SizeID FROM %1 R WHERE R.BillID = :id AND R.Orientation = 1010")
        .arg(table);
}

} // namespace

QByteArray openSourceRows(Db& db, const QString& billIdText, int* rows)
{
    bool ok = false;
    // Empty or non-numeric text leaves ok false. The row count is set to -1 before any return, so
    // every early exit reports it.
    const qint64 id = billIdText.trimmed().toLongLong(&ok);
    *rows = -1;
    if (!ok || id <= 0)
        return {};
    QString master, goods, lines;
    QStringList goodsTables;
    bool posted = false;
    // Orders are looked up first, so an id found here as a Draft 0 order is never tried as a
    // posted bill.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ? AND Draft = 0"), {id}).isValid()) {
        master = QStringLiteral("AAAAABJ");
        // An order keeps ware rows and money row in one table, so the same name serves both parts
        // of the query.
        goodsTables << QStringLiteral("AAAAAAX");
        lines = QStringLiteral("AAAAAAX");
    } else if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND Draft = 2"), {id}).isValid()) {
        master = QStringLiteral("AAAAABG");
        for (const QString& t : kGoodsTables)
            goodsTables << t;
        // A posted bill's account line comes from a table of its own, outside kGoodsTables.
        lines = QStringLiteral("AAAAAAN");
        posted = true;
    } else {
        return {};
    }
    QStringList parts;
    // Only AAAAAAX and AAAAAAT are asked for a delivered quantity, the two tables fulfilSources
    // updates; rows of the others report 0.
    for (const QString& t : goodsTables)
        parts << wareRows(t, master, t == QLatin1String("AAAAAAX") || t == QLatin1String("AAAAAAT"), posted);
    parts << accountRows(lines);
    // The master's fields go on every row.
    const QString sql = QStringLiteral(
                            "SELECT S.*, M.ClientID, COALESCE(B.LongName, '') AS BLongName, M.StockID AS MasterStockID, "
                            "COALESCE(K.LongName, '') AS MasterStockName, M.PersonID, COALESCE(E.LongName, '') AS ELongName, "
                            "M.Summary, M.Memo AS MasterMemo FROM (%1) S JOIN %2 M ON M.BillID = :id "
                            "LEFT JOIN AAAAABY B ON B.SelfID = M.ClientID LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID "
                            "LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID ORDER BY S.BillDetailID")
                            .arg(parts.join(QStringLiteral(" UNION ALL ")), master);
    QString bound = sql;
    // The id stands in every part of the union and once outside it: three places for an order,
    // five for a posted bill. It is a parsed integer, so only digits enter the SQL text.
    bound.replace(QStringLiteral(":id"), QString::number(id));
    return db.packet(bound, {}, rows);
}

void fulfilSources(Db& db, qint64 billId, int sign)
{
    // A set, so an order that several rows draw on is worked out only once at the end.
    QSet<qint64> orders;
    for (const QString& t : kGoodsTables) {
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT OrderMasterID, OrderDetailID, abs(Quantity), abs(ReferQuantity) "
                                                            "FROM %1 WHERE BillID = ? AND OrderDetailID > 0 AND WareID <> ''")
                                                 .arg(t),
                                             {billId})) {
            const qint64 source = r.value(0).toLongLong(), detail = r.value(1).toLongLong();
            // The stored sign is dropped first and the direction comes from sign alone: reversing
            // a row stored as -5 adds -5, taking a ToQuantity of 8 back to 3.
            const double q = sign * r.value(2).toDouble(), refer = sign * r.value(3).toDouble();
            // An order row counts its deliveries twice: in base units and in its reference unit.
            if (db.run(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = ToQuantity + ?, ToReferQuantity = ToReferQuantity + ? "
                                      "WHERE BillDetailID = ? AND BillID = ?"),
                       {q, refer, detail, source})
                > 0) {
                // An updated row proves the source is an order. Otherwise the posted rows are
                // tried below, except where a row names its own bill as the source.
                orders.insert(source);
                continue;
            }
            // A posted source (lend, borrow, consignment) counts what came back on its own rows.
            if (source != billId)
                db.run(QStringLiteral("UPDATE AAAAAAT SET ToQuantity = ToQuantity + ? WHERE BillDetailID = ? AND BillID = ?"),
                       {q, detail, source});
        }
    }
    // OrderOver is worked out from all the order's rows, not from sign, so the same statement
    // closes and reopens. Ordered 10 with 9 delivered leaves 1 and stays open; delivering 10 or
    // more on every row closes it.
    for (const qint64 o : orders)
        db.run(QStringLiteral("UPDATE AAAAABJ SET OrderOver = CASE WHEN EXISTS (SELECT 1 FROM AAAAAAX WHERE BillID = ? AND "
                              "WareID <> '' AND Quantity - ToQuantity > 1e-9) THEN 0 ELSE 1 END WHERE BillID = ?"),
               {o, o});
}

QString orderOverDelivered(Db& db, qint64 billId)
{
    // Only the value "0" turns the check off; a missing setting or any other text leaves it on.
    const QVariant setting = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'BillQtyNotOverOrder'"));
    if (setting.isValid() && setting.toString().trimmed() == QLatin1String("0"))
        return {};
    // Draft rows are summed per order row before comparing. With 10 ordered and 6 delivered, two
    // draft rows of 3 would each pass alone (9), but together reach 12 and name the ware.
    const QVariant ware = db.scalar(
        QStringLiteral("SELECT O.WareID FROM (SELECT OrderMasterID, OrderDetailID, SUM(abs(Quantity)) AS Taken FROM AAAAAAR "
                       "WHERE BillID = ? AND OrderDetailID > 0 AND WareID <> '' GROUP BY OrderMasterID, OrderDetailID) D "
                       "JOIN AAAAAAX O ON O.BillDetailID = D.OrderDetailID AND O.BillID = D.OrderMasterID "
                       "WHERE O.ToQuantity + D.Taken > O.Quantity + 1e-9 ORDER BY O.BillDetailID LIMIT 1"),
        {billId});
    return ware.isValid() ? ware.toString() : QString();
}

} // namespace tarvo::engine
