/*
 * Keeps the opening consignment rows and turns them into posted bills and back. While the opening
 * is editable, saveOpeningConsignRow replaces one row of tv_opening_consign and its serials in
 * AAAACDW. openConsignBills later reads those rows, writes one bill per company, kind and partner,
 * feeds the partner holdings and copies serials to AAAACDV. The BillID stored in each row links
 * the two states: openConsignBills uses it to recognise bills it already made, and
 * dropConsignBills to find what to delete. The entry rows survive dropping, so the books can be
 * opened again from them.
 */
#include "OpeningConsign.h"
#include "BillIds.h"
#include "CompanyScope.h"
#include "FiscalCalendar.h"
#include "MasterData.h"
#include "OpeningBooks.h"
#include "PartnerStock.h"
#include "StockMoves.h"
#include <QDate>

namespace tarvo::engine {

namespace {

// openConsignBills treats every kind other than 1 as consigned in, so this check keeps a third
// kind from being billed as type 155.
bool validKind(int kind) { return kind == 1 || kind == 5; }

} // namespace

// Checks everything it can before writing, then deletes the old row and inserts the new one, so a
// saved row may get another ConsignID. The taken-serial check comes after the deletes: on that
// code the old row is already gone within the caller's transaction, which has to be rolled back to
// keep it.
int saveOpeningConsignRow(Db& db, const OpeningConsignRow& row)
{
    if (!openingEditable(db))
        return kOpeningClosed;
    if (!validKind(row.kind))
        return kOpeningFailed;
    const auto ware = db.rows(QStringLiteral("SELECT NodeSum, CostingMode, Deleted FROM AAAAAFT WHERE SelfID = ?"), {row.ware});
    if (ware.isEmpty())
        return kOpeningFailed;
    // A NodeSum above 0 marks a class with records under it; stock can be entered only on a leaf.
    if (ware.first().value(0).toInt() > 0 || ware.first().value(2).toInt() != 0)
        return kOpeningClassWare;
    const auto partner = db.rows(QStringLiteral("SELECT NodeSum, Deleted FROM AAAAABY WHERE SelfID = ?"), {row.client});
    if (partner.isEmpty() || partner.first().value(1).toInt() != 0)
        return kOpeningNoPartner;
    if (partner.first().value(0).toInt() > 0)
        return kOpeningClassWare;
    // Only the quantities are held to 0 or more; the amounts are stored with whatever sign they
    // have.
    if (row.quantity < 0 || row.referQuantity < 0)
        return kOpeningNegative;
    // A reference quantity needs both a ware with CostingMode 0 and setting 24 at 1. A row without
    // one skips the test, so the setting is not even read.
    if (row.referQuantity != 0
        && (ware.first().value(1).toInt() != 0 || db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 24")).toInt() != 1))
        return kOpeningReferQty;
    QList<QPair<QString, QString>> serials;
    // Parsed before the first write, so a bad serial text leaves the stored row and its serials
    // untouched.
    if (!parseOpeningSerials(row.serialText, &serials))
        return kOpeningSerialTaken;

    const QString co = companyOfWrite(db, row.company);
    // The order of the values matches the placeholders of both the lookup and the serial delete
    // below, so the two must change together.
    const QVariantList key{co, row.kind, row.client, row.ware};
    const qint64 old = db.scalar(QStringLiteral("SELECT ConsignID FROM tv_opening_consign WHERE CompanyID = ? AND Kind = ? AND "
                                                "ClientID = ? AND WareID = ?"),
                                 key)
                           .toLongLong();
    // The row's own serials go before the check below. Otherwise saving a row again with the same
    // serials would find them in AAAACDW and be refused.
    db.run(QStringLiteral("DELETE FROM AAAACDW WHERE CompanyID = ? AND StockType = ? AND ClientID = ? AND WareID = ?"), key);
    db.run(QStringLiteral("DELETE FROM tv_opening_consign WHERE ConsignID = ?"), {old});
    // A serial is in one place: not on another consignment row of the ware, and goods consigned
    // out are not in the opening stock as well.
    for (const auto& s : serials) {
        // Kind 5 skips the opening stock table AAAAAEX, because a supplier's goods are part of
        // that stock and their serials may rightly stand in both. The numbered placeholders let
        // two values serve both halves of the union.
        const QString taken = row.kind == 1 ? QStringLiteral("SELECT 1 FROM AAAACDW WHERE SerialNo = ?1 AND WareID = ?2 UNION ALL "
                                                             "SELECT 1 FROM AAAAAEX WHERE SerialNo = ?1 AND WareID = ?2 LIMIT 1")
                                            : QStringLiteral("SELECT 1 FROM AAAACDW WHERE SerialNo = ?1 AND WareID = ?2 LIMIT 1");
        if (db.scalar(taken, {s.first, row.ware}).isValid())
            return kOpeningSerialTaken;
    }
    // The tax rate does not count: a row with a rate of 13 and zeros elsewhere is still empty.
    // Nothing is inserted then, and with the deletes above this is how a row is removed. Serials
    // sent with an empty row are not stored either.
    const bool empty = row.quantity == 0 && row.referQuantity == 0 && row.sumTo == 0 && row.taxSumTo == 0 && row.costSumTo == 0;
    if (!empty) {
        db.run(QStringLiteral("INSERT INTO tv_opening_consign (CompanyID, Kind, ClientID, WareID, Quantity, ReferQuantity, SumTo, "
                              "TaxSumTo, Tax, CostSumTo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {co, row.kind, row.client, row.ware, row.quantity, row.referQuantity, roundAmount(row.sumTo), roundAmount(row.taxSumTo),
                row.tax, roundAmount(row.costSumTo)});
        // Must be read before the serial inserts, which would change last_insert_rowid. Each
        // serial carries this id as its IndexID.
        const qint64 id = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        for (const auto& s : serials)
            db.run(QStringLiteral("INSERT INTO AAAACDW (SerialNo, WareID, StockID, CompanyID, ClientID, Memo, IndexID, StockType) "
                                  "VALUES (?, ?, '', ?, ?, ?, ?, ?)"),
                   {s.first, row.ware, co, row.client, s.second, id, row.kind});
    }
    // Runs for a removed row too, so that its cost also leaves the consignment subjects.
    followPartnerOpenings(db, co);
    return 0;
}

// Builds the query text and its values side by side without running it. Rows of several partners
// or companies for one ware are added up into one line.
SqlText openingConsignFigures(const QString& company, const QString& client, int kind)
{
    SqlText out;
    out.text = QStringLiteral("SELECT WareID AS SelfID, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, SUM(TaxSumTo) AS TaxAtion, "
                              "SUM(CostSumTo) AS CostSumTo FROM tv_opening_consign "
                              "WHERE Kind = ?");
    // The values are positional: kind, then client, then those of the company condition. A
    // condition added to the text must add its value at the same place.
    out.binds << kind;
    // Only "%" stands for all partners; a blank client is compared as it is.
    if (client.trimmed() != QLatin1String("%")) {
        out.text += QStringLiteral(" AND ClientID = ?");
        out.binds << client.trimmed();
    }
    out.text += companyCondition(QStringLiteral("CompanyID"), company, out.binds);
    out.text += QStringLiteral(" GROUP BY WareID");
    return out;
}

// Can run again over bills it made before: such a group keeps its bill and only refills its
// holding. Rows without a company are counted under `company` throughout.
void openConsignBills(Db& db, const QString& company, const QString& date)
{
    const FiscalPeriod fiscal = fiscalPeriodOf(db, date);
    PartnerStock partners(db);
    // A row takes part when it has a quantity or a cost; one with only a reference quantity or a
    // sales amount gets no bill. Blank companies are replaced before DISTINCT, so they share a
    // group with rows that name the same company.
    const auto groups = db.rows(QStringLiteral("SELECT DISTINCT CASE WHEN CompanyID = '' THEN ? ELSE CompanyID END, Kind, ClientID "
                                               "FROM tv_opening_consign WHERE Quantity <> 0 OR CostSumTo <> 0 ORDER BY 1, 2, 3"),
                                {company});
    for (const QVariantList& g : groups) {
        const QString co = g.value(0).toString(), client = g.value(2).toString();
        const int kind = g.value(1).toInt();
        const int billType = kind == 1 ? 151 : 155;
        // Repeats the company replacement and the filter of the group query, so each group finds
        // at least one row here. Both queries must keep the same conditions.
        const auto rows = db.rows(QStringLiteral("SELECT ConsignID, WareID, Quantity, ReferQuantity, SumTo, TaxSumTo, Tax, CostSumTo "
                                                 "FROM tv_opening_consign WHERE CASE WHEN CompanyID = '' THEN ? ELSE CompanyID END = ? "
                                                 "AND Kind = ? AND ClientID = ? AND (Quantity <> 0 OR CostSumTo <> 0) ORDER BY ConsignID"),
                                  {company, co, kind, client});
        // Costs recalculated from the openings keep the opening bills (later bills point at their
        // rows): only the holdings start again.
        const qint64 kept = db.scalar(QStringLiteral("SELECT G.BillID FROM tv_opening_consign O JOIN AAAAABG G ON G.BillID = O.BillID "
                                                     "WHERE O.ConsignID = ?"),
                                      {rows.value(0).value(0)})
                                .toLongLong();
        // The first row decides for the whole group. The join requires the bill itself to exist,
        // so a stored BillID without a bill leads to a new one.
        if (kept > 0) {
            for (const QVariantList& r : rows)
                partners.add({co, kind == 1 ? holding::kConsignedOut : holding::kConsignedIn, client, r.value(1).toString()},
                             {r.value(2).toDouble(), r.value(3).toDouble(), r.value(7).toDouble()}, LogSource{0, 0, 0, date.left(10)},
                             true);
            continue;
        }
        const qint64 billId = nextBillId(db);
        // The bill total adds up TaxSumTo, the amounts with tax, not SumTo.
        double total = 0;
        for (const QVariantList& r : rows)
            total += r.value(5).toDouble();
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, CompanyID, SumTo, OldAbolish, "
                              "Abolish, Memo, FiscalYear, Period) VALUES (?, ?, 2, ?, '期初', ?, ?, ?, 'F', 'F', ?, ?, ?)"),
               {billId, billType, date.left(10), client, co, roundAmount(total),
                kind == 1 ? QStringLiteral("期初委托代销商品") : QStringLiteral("期初受托代销商品"), fiscal.year, fiscal.period});
        for (const QVariantList& r : rows) {
            const qint64 detail = nextDetailId(db);
            const QString ware = r.value(1).toString();
            const double q = r.value(2).toDouble(), rq = r.value(3).toDouble(), cost = r.value(7).toDouble();
            const double taxSum = r.value(5).toDouble();
            // Unit prices are derived from the amounts. With quantity 4, SumTo 100, TaxSumTo 113
            // and cost 80, the price is 25, the price with tax 28.25 and the cost price 20. A row
            // with cost but no quantity gets prices of 0 instead of a division by zero.
            db.run(QStringLiteral("INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, CompanyID, ClientID, Quantity, "
                                  "ReferQuantity, Price, SumTo, TaxPrice, TaxSumTo, TaxAtion, Tax, CostSumTo, CostPrice, Date, "
                                  "Orientation, UnitRate, ToQuantity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1001, 1, 0)"),
                   {detail, billId, billType, ware, co, client, q, rq, q != 0 ? r.value(4).toDouble() / q : 0.0, r.value(4),
                    q != 0 ? taxSum / q : 0.0, taxSum, taxSum, r.value(6), cost, q != 0 ? cost / q : 0.0, date.left(10)});
            partners.add({co, kind == 1 ? holding::kConsignedOut : holding::kConsignedIn, client, ware}, {q, rq, cost},
                         LogSource{0, 0, 0, date.left(10)}, true);
            // Without this link a second run would create the bill again, and dropConsignBills
            // would not find it.
            db.run(QStringLiteral("UPDATE tv_opening_consign SET BillID = ? WHERE ConsignID = ?"), {billId, r.value(0)});
        }
    }
    // The serials our clients hold go with them, those entered with the consignment rows and those
    // a year end carried; a supplier's goods and serials are in the stores' own opening stock.
    db.run(QStringLiteral("INSERT INTO AAAACDV (SerialNo, WareID, StockID, CompanyID, ClientID, Memo, IndexID, StockType) "
                          "SELECT W.SerialNo, W.WareID, W.StockID, CASE WHEN W.CompanyID = '' THEN ?1 ELSE W.CompanyID END, W.ClientID, "
                          "W.Memo, W.IndexID, W.StockType FROM AAAACDW W WHERE W.StockType <> 5 AND NOT EXISTS (SELECT 1 FROM AAAACDV V "
                          "WHERE V.SerialNo = W.SerialNo AND V.WareID = W.WareID AND V.ClientID = W.ClientID)"),
           {company});
}

void dropConsignBills(Db& db)
{
    // Only the opening is left (no posted bill moved a serial): every serial a client holds is one
    // of the openings', and comes back when the books open again.
    db.run(QStringLiteral("DELETE FROM AAAACDV"));
    // The goods rows and the bills are both found through the BillID of the opening rows, so these
    // two deletes must run before the ids are reset below.
    db.run(QStringLiteral("DELETE FROM AAAAAAT WHERE BillID IN (SELECT BillID FROM tv_opening_consign)"));
    db.run(QStringLiteral("DELETE FROM AAAAABG WHERE BillID IN (SELECT BillID FROM tv_opening_consign)"));
    // The rows stay with their quantities and amounts; a zero id makes openConsignBills write new
    // bills next time.
    db.run(QStringLiteral("UPDATE tv_opening_consign SET BillID = 0 WHERE BillID <> 0"));
}

} // namespace tarvo::engine
