/*
 * Holds the opening figures while setting INIOVER is not 1 and turns them into the current figures
 * when the books open. The entry functions write opening lots, serials, partner balances and
 * account amounts; what a write changes in an account goes through moveCompanyOpening, which moves
 * the company's row and the account tree by the same difference. openBooks checks the openings,
 * rebuilds the current tables from them and sets INIOVER to 1 last, after which the functions
 * guarded by openingEditable refuse changes. clearCurrentStock undoes the stock side and sets
 * INIOVER back to 0. No transaction starts or ends here, so a step that fails midway is the
 * caller's to roll back.
 */
#include "OpeningBooks.h"
#include "CompanyScope.h"
#include "MasterDataChange.h"
#include "OffBookOpening.h"
#include "FiscalCalendar.h"
#include "OpeningConsign.h"
#include "PartnerStock.h"
#include "PostingSteps.h"
#include "StockMoves.h"
#include <QHash>
#include <sqlite3.h>
#include <QSet>
#include <cmath>

namespace tarvo::engine {

namespace {

// The opening imbalance over the leaf accounts: debit-side roots less credit-side roots.
// The company's opening debit surplus over its leaf accounts (its own rows of AAAAAAA, never the
// account tree's totals over every company).
double openingImbalance(Db& db, const QString& company)
{
    // The first five characters of an account id name its root, which decides the sign. With
    // 1000.00 on 0000100001, 300.00 on 0000200001 and 500.00 on 0000500001 the result is 1000 -
    // 300 - 500 = 200.00. Classes and the roots themselves are left out, since counting them
    // beside their leaves would count amounts twice. A company with no rows gives 0.
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN substr(C.SelfID, 1, 5) IN ('00001', '00004', '00006') "
                                    "THEN A.SumTo00 ELSE -A.SumTo00 END), 0) FROM AAAAAAA A JOIN AAAAAAC C ON C.SelfID = A.AccountID "
                                    "WHERE C.NodeSum = 0 AND length(C.SelfID) > 5 AND A.CompanyID = ?"),
                     {companyOfWrite(db, company)})
        .toDouble();
}

void setSetting(Db& db, const QString& name, const QString& value)
{
    // The upsert relies on Name being unique in the settings table: a setting that is missing is
    // added, one that exists gets the new value.
    db.run(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES (?, ?) ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value"),
           {name, value});
}

// The partner holdings start as their opening records, each with one opening log row. A
// customer's goods in for repair also stand in a store, as repair lots of no value: the store of
// setting BillDefStockID, else the first store that is no class.
void openPartnerHoldings(Db& db, const QString& company, const QString& date)
{
    // Both tables are emptied for every company, not just `company`, so what stands afterwards
    // comes from the opening records alone.
    db.run(QStringLiteral("DELETE FROM tv_partner_move"));
    db.run(QStringLiteral("DELETE FROM tv_partner_stock"));
    PartnerStock partners(db);
    // Openings carried over from a closed year hold the repair goods' lots already.
    const bool lotsCarried = db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFB WHERE StockType = 1 LIMIT 1")).isValid();
    // Looked up at the first repair record that needs a lot and reused for the later ones.
    // openBooks has already refused to open when there are repair goods and no usable store.
    QString repairStore;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT CASE WHEN CompanyID = '' THEN ? ELSE CompanyID END, Code, ClientID, "
                                                        "WareID, Quantity, ReferQuantity, SumTo FROM tv_partner_stock_init "
                                                        "ORDER BY InitID"),
                                         {company})) {
        // Codes and ids are trimmed here so that stray blanks in an opening record neither split a
        // holding in two nor miss the comparison with kRepairIn below.
        const PartnerStock::Key k{r.value(0).toString(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                                  r.value(3).toString().trimmed()};
        // Goods in for repair belong to the customer, so an amount on their record is dropped and
        // the holding agrees with the lot of no value made below.
        const HoldingFigures h{r.value(4).toDouble(), r.value(5).toDouble(), k.code == holding::kRepairIn ? 0 : r.value(6).toDouble()};
        partners.add(k, h, LogSource{0, 0, 0, date}, true);
        // Only repair goods with a quantity above 0 go on to a lot. When type 1 lots are among the
        // opening lots, openBooks has copied them into current stock already, and making them here
        // would count the goods twice.
        if (k.code != holding::kRepairIn || h.quantity <= 0 || lotsCarried)
            continue;
        if (repairStore.isEmpty()) {
            const QString named = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'BillDefStockID'")).toString().trimmed();
            // The comparison `SelfID = ?` gives 1 for the named store and 0 for the others, so
            // descending order puts the named one first. With stores A, B and C and the setting at
            // C, C is taken; when the setting is blank, or names a deleted store or a class, all
            // compare as 0 and the lowest id, A, is taken.
            repairStore = db.scalar(QStringLiteral("SELECT SelfID FROM AAAAAEO WHERE NodeSum = 0 AND Deleted = 0 ORDER BY "
                                                   "SelfID = ? DESC, SelfID LIMIT 1"),
                                    {named})
                              .toString();
        }
        Movement mv;
        mv.lot.company = k.company;
        mv.lot.ware = k.ware;
        mv.lot.store = repairStore;
        // The same stock type the lotsCarried check looks for; it keeps the customer's goods apart
        // from the company's own lots, which saveOpeningStockRow stores as type 0.
        mv.lot.stockType = 1;
        mv.quantity = h.quantity;
        mv.referQuantity = h.referQuantity;
        // The movement has a quantity but no cost on purpose, so the zero cost is confirmed
        // beforehand.
        mv.zeroCostConfirmed = true;
        mv.date = date;
        move(db, mv);
    }
    // The serials of the opening records go with them: lent goods' serials are at the partner,
    // borrowed goods' carry the partner's mark.
    db.run(QStringLiteral("INSERT INTO AAAACDT (SerialNo, WareID, StockID, CompanyID, ClientID, Memo, IndexID, StockType) "
                          "SELECT U.SerialNo, U.WareID, U.StockID, CASE WHEN U.CompanyID = '' THEN ?1 ELSE U.CompanyID END, U.ClientID, "
                          "U.Memo, U.IndexID, U.StockType FROM AAAACDU U WHERE NOT EXISTS (SELECT 1 FROM AAAACDT T WHERE "
                          "T.SerialNo = U.SerialNo AND T.WareID = U.WareID AND T.StockID = U.StockID)"),
           {company});
}

} // namespace

// Every refusal comes before the first write, so a negative result leaves the database as it was.
// After the checks the order counts: the current tables are emptied, filled from the openings, and
// only then do the partner, consignment and off-book openings add their own records.
int openBooks(Db& db, const QString& company, const QString& date, int fiscalYear)
{
    // A missing setting reads as an empty text and counts as not open, as in openingEditable.
    if (db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString().trimmed() == QLatin1String("1"))
        return -2;
    // saveOpeningStockRow keeps a typed price and amount as they come, so their agreement is
    // checked here. 3 at 3.3333 gives 9.9999, rounded 10.00, and passes with an amount of 10.00; 3
    // at 3.33 gives 9.99 and is refused. The 0.005 leaves room for floating-point noise below half
    // a cent.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFB WHERE abs(round(Quantity * Price, 2) - SumTo) >= 0.005")).isValid())
        return -10;
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFB WHERE trim(StockID) = ''")).isValid())
        return -11;
    // A customer's goods in for repair need a store to stand in.
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_partner_stock_init WHERE Code = ? AND Quantity > 0"), {holding::kRepairIn}).isValid()
        && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEO WHERE NodeSum = 0 AND Deleted = 0")).isValid())
        return -11;
    // Current stock starts as the opening stock, lot for lot.
    db.run(QStringLiteral("DELETE FROM AAAAAEY"));
    // Like the lots above, the current serials, the stock moves and the records of gone lots are
    // emptied for all companies, since the copies below take the openings of all companies too.
    db.run(QStringLiteral("DELETE FROM AAAAAEW"));
    db.run(QStringLiteral("DELETE FROM tv_stock_move"));
    db.run(QStringLiteral("DELETE FROM tv_lot_gone"));
    // IndexID is copied with the lot, because the serials copied next point to their lot by that
    // number. A lot with a blank company goes to `company`.
    db.run(QStringLiteral("INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, PositionID, SupplierID, BlockNumber, ProduceDate, "
                          "OverdueDate, GermNumber, InspectNO, BuyInputDate, WareOrder, Price, Quantity, ReferQuantity, SumTo, StockType) "
                          "SELECT IndexID, CASE WHEN CompanyID = '' THEN ? ELSE CompanyID END, WareID, StockID, PositionID, SupplierID, "
                          "BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO, BuyInputDate, WareOrder, Price, Quantity, "
                          "ReferQuantity, SumTo, StockType FROM AAAAAFB"),
           {company});
    db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) SELECT SerialNo, WareID, "
                          "StockID, CASE WHEN CompanyID = '' THEN ? ELSE CompanyID END, Memo, IndexID FROM AAAAAEX"),
           {company});
    // Each opening serial's history starts with its coming in on the start date, under no bill.
    db.run(QStringLiteral("DELETE FROM AAAAABP WHERE BillID = 0"));
    // Bill 0 marks these rows as belonging to the opening: the delete above and the one in
    // clearCurrentStock find them by it and leave the history of real bills alone.
    db.run(QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Memo, Tag, BillType, WareID, StockID, CompanyID, BillDate) "
                          "SELECT 0, 0, SerialNo, Memo, 2, 0, WareID, StockID, CASE WHEN CompanyID = '' THEN ? ELSE CompanyID END, ? "
                          "FROM AAAAAEX ORDER BY rowid"),
           {company, date.trimmed().left(10)});
    // Current amounts start as the opening amounts.
    db.run(QStringLiteral("UPDATE AAAAAAC SET SumTo = SumTo00"));
    // The numbered sums 01 to 12 start at nothing, so the current sum consists of the opening
    // amount alone.
    db.run(QStringLiteral("UPDATE AAAAAAA SET SumTo = SumTo00, SumTo01 = 0, SumTo02 = 0, SumTo03 = 0, SumTo04 = 0, SumTo05 = 0, "
                          "SumTo06 = 0, SumTo07 = 0, SumTo08 = 0, SumTo09 = 0, SumTo10 = 0, SumTo11 = 0, SumTo12 = 0"));
    db.run(QStringLiteral("UPDATE AAAAABW SET ReceiveSumTo = InitReceiveSumTo, PayableSumTo = InitPayableSumTo, "
                          "PreReceiveSumTo = InitPreReceiveSumTo, PrePayableSumTo = InitPrePayableSumTo"));
    // The client's totals are added up from the per-company rows, so this has to follow the update
    // that sets those rows. A client with 100.00 in one company and 50.00 in another gets 150.00;
    // one without rows gets 0.
    db.run(QStringLiteral("UPDATE AAAAABY SET ReceiveSumTo = (SELECT COALESCE(SUM(ReceiveSumTo), 0) FROM AAAAABW W WHERE "
                          "W.ClientID = AAAAABY.SelfID), PayableSumTo = (SELECT COALESCE(SUM(PayableSumTo), 0) FROM AAAAABW W "
                          "WHERE W.ClientID = AAAAABY.SelfID), PreReceiveSumTo = (SELECT COALESCE(SUM(PreReceiveSumTo), 0) FROM "
                          "AAAAABW W WHERE W.ClientID = AAAAABY.SelfID), PrePayableSumTo = (SELECT COALESCE(SUM(PrePayableSumTo), 0) "
                          "FROM AAAAABW W WHERE W.ClientID = AAAAABY.SelfID)"));
    // The periods first: the opening bills carry the period of their day.
    periodsFromOpening(db, date, fiscalYear);
    // Comes after the stock tables were emptied and filled, since it moves the repair goods' lots
    // in on top of the copied ones.
    openPartnerHoldings(db, company, date.trimmed().left(10));
    openConsignBills(db, company, date.trimmed().left(10));
    openOffBookStock(db, company, date.trimmed().left(10));
    // Set only after the steps above are through: from here on openingEditable is false and a
    // second openBooks returns -2.
    setSetting(db, QStringLiteral("INIOVER"), QStringLiteral("1"));
    setSetting(db, QStringLiteral("StartDate"), date.trimmed().left(10));
    return 0;
}

// Adds up the opening lots, not current stock, so the answer stays the same after bills are
// posted. A blank position takes in all positions of the store.
OpeningStock openingStock(Db& db, const QString& company, const QString& ware, const QString& store, const QString& position)
{
    QString sql = QStringLiteral("SELECT COALESCE(SUM(Quantity), 0), COALESCE(SUM(ReferQuantity), 0), COALESCE(SUM(SumTo), 0) "
                                 "FROM AAAAAFB WHERE WareID = ? AND StockID = ?");
    QVariantList binds{ware, store};
    if (!position.isEmpty()) {
        sql += QStringLiteral(" AND PositionID = ?");
        binds << position;
    }
    // Blank and "00000" put no limit on the company. For a named company the lots with a blank
    // company count as well, so such a lot shows up in the answer for each company asked about.
    if (!company.isEmpty() && company != QLatin1String("00000")) {
        sql += QStringLiteral(" AND CompanyID IN (?, '')");
        binds << company;
    }
    const auto r = db.rows(sql, binds);
    // A sum without GROUP BY gives exactly one row even when no lot matches, and COALESCE turns
    // its nulls into 0, so r[0] exists.
    return {r[0].value(0).toDouble(), r[0].value(1).toDouble(), r[0].value(2).toDouble()};
}

// The opening tables are not touched, so the openings can be corrected and the books opened again
// from them.
int reopenOpening(Db& db)
{
    // The opening consignment bills are the opening, not posted bills.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE Draft = 2 AND BillID NOT IN (SELECT BillID FROM tv_opening_consign) "
                                 "LIMIT 1"))
            .isValid())
        return -3;
    // Past the check the only bills with Draft 2 are the opening consignment ones; they are
    // dropped here because the next openBooks makes them again from the opening records.
    dropConsignBills(db);
    clearCurrentStock(db);
    return 0;
}

// Clears the stock side without asking whether bills are posted. Account and partner amounts stay
// as they are, since openBooks sets them again from the opening amounts.
void clearCurrentStock(Db& db)
{
    db.run(QStringLiteral("DELETE FROM tv_partner_move"));
    db.run(QStringLiteral("DELETE FROM tv_partner_stock"));
    db.run(QStringLiteral("DELETE FROM AAAAAEY"));
    db.run(QStringLiteral("DELETE FROM AAAAAEW"));
    db.run(QStringLiteral("DELETE FROM AAAAABP WHERE BillID = 0"));
    db.run(QStringLiteral("DELETE FROM tv_stock_move"));
    db.run(QStringLiteral("DELETE FROM tv_lot_gone"));
    clearOffBookOpeningAndBills(db);
    // Makes openingEditable true again and lets openBooks run once more.
    setSetting(db, QStringLiteral("INIOVER"), QStringLiteral("0"));
}

int checkOpeningCapital(Db& db, const QString& company)
{
    // Sums of doubles seldom come out at exactly 0, so anything below half a cent counts as
    // balanced.
    return std::fabs(openingImbalance(db, company)) < 0.005 ? 0 : -1;
}

// Continuing the example of 1000.00 in assets against 300.00 in payables and 500.00 in capital,
// the surplus of 200.00 raises capital to 700.00 and checkOpeningCapital then gives 0. When the
// credit side is larger the surplus is negative and capital goes down by it.
int settleOpeningCapital(Db& db, const QString& company)
{
    if (!openingEditable(db))
        return kOpeningClosed;
    // Rounds to whole cents, so a sum such as 199.9999999 books as 200.00.
    const double d = std::llround(openingImbalance(db, company) * 100.0) / 100.0;
    if (std::fabs(d) < 0.005)
        return 0;
    // The insert reports a row only when the account was missing, so the child count of its parent
    // 00005 goes up once and not at each settlement.
    const QString capital = QString::fromLatin1(kPaidInCapital);
    // An account set made before the account was seeded gets it now.
    if (db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName) "
                              "VALUES (?, '00005', 2, 29, '501', '实收资本')"),
               {capital})
        > 0)
        db.run(QStringLiteral("UPDATE AAAAAAC SET NodeSum = NodeSum + 1 WHERE SelfID = '00005'"));
    // A credit-side account: the debit surplus raises it.
    moveCompanyOpening(db, companyOfWrite(db, company), capital, d);
    return 0;
}

// Appends to `serials` without emptying it, and on a repeat leaves in it the pairs read so far, so
// callers pass an empty list and ignore it on false.
bool parseOpeningSerials(const QString& text, QList<QPair<QString, QString>>* serials)
{
    // Line ends of the "\r\n" kind are brought down to "\r" first. "A1\rmemo\rB2\r\r" splits into
    // A1, memo, B2 and two empty parts, which gives the pairs (A1, memo) and (B2, empty).
    const QStringList parts = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).split(QLatin1Char('\r'));
    QSet<QString> seen;
    // Steps by two because numbers and memos alternate. The empty part after the last carriage
    // return is read as a blank number and skipped; a last number without a memo gets an empty
    // one.
    for (int i = 0; i + 1 <= parts.size(); i += 2) {
        const QString no = parts.at(i).trimmed();
        if (no.isEmpty())
            continue;
        // Compared in upper case, so ab1 and AB1 are a repeat, while the number is stored as
        // typed.
        if (seen.contains(no.toUpper()))
            return false;
        seen.insert(no.toUpper());
        serials->append({no, i + 1 < parts.size() ? parts.at(i + 1) : QString()});
    }
    return true;
}

bool openingEditable(Db& db)
{
    // Anything but 1 counts as still open for entry, including a setting that was never written.
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString().trimmed() != QLatin1String("1");
}

namespace {

// The stock goods account's opening amount is the value of the opening lots: every write of a lot
// moves it by the change, so it stays the sum of the lots (the opening capital check and the
// opened books read it).
void moveStockGoodsOpening(Db& db, const QString& lotCompany, double change)
{
    // companyOfWrite settles which company's account takes the value, so a lot with a blank
    // company is booked to the head office.
    moveCompanyOpening(db, companyOfWrite(db, lotCompany), posting::kStockAccount, change);
}

} // namespace

// The order is fixed by what each step reads: the lots' value is taken off the account while the
// lots can still be summed, and the serials go before the lots because they are found through
// them.
void clearOpeningLots(Db& db, const QString& company, const QString& ware, const QString& store, const QString& position)
{
    QString cond = QStringLiteral("WareID = ? AND StockID = ?");
    QVariantList binds{ware, store};
    if (!position.isEmpty()) {
        cond += QStringLiteral(" AND PositionID = ?");
        binds << position;
    }
    // Adds its own binds to `binds`, so the condition and the binds stay in step and serve all
    // three statements below unchanged.
    cond += companyCondition(QStringLiteral("CompanyID"), company, binds);
    // Grouped by company because a condition without one company can match the lots of several,
    // and each company's account must lose just its own value.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT CompanyID, SUM(SumTo) FROM AAAAAFB WHERE %1 GROUP BY CompanyID").arg(cond), binds))
        moveStockGoodsOpening(db, r.value(0).toString(), -r.value(1).toDouble());
    db.run(QStringLiteral("DELETE FROM AAAAAEX WHERE IndexID IN (SELECT IndexID FROM AAAAAFB WHERE %1)").arg(cond), binds);
    db.run(QStringLiteral("DELETE FROM AAAAAFB WHERE %1").arg(cond), binds);
}

// Checks the row, removes the lot it replaces, then writes the new lot, its account change and its
// serials. A non-negative result is a lot number or 0; the codes are negative.
qint64 saveOpeningStockRow(Db& db, const OpeningStockRow& row)
{
    if (!openingEditable(db))
        return kOpeningClosed;
    const auto ware = db.rows(QStringLiteral("SELECT NodeSum, CostingMode, Deleted FROM AAAAAFT WHERE SelfID = ?"), {row.ware});
    // The store must be a leaf that is not deleted, since stock cannot stand in a class of stores.
    if (ware.isEmpty() || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEO WHERE SelfID = ? AND Deleted = 0 AND NodeSum = 0"),
                                     {row.store}).isValid())
        return kOpeningFailed;
    if (ware.first().value(0).toInt() > 0 || ware.first().value(2).toInt() != 0)
        return kOpeningClassWare;
    // A costing mode of 0 is the average-costed kind with one lot to a store and position; any
    // other mode keeps batches, where each row becomes a lot of its own.
    const bool batchCosted = ware.first().value(1).toInt() != 0;
    // Quantity 0 is let through for an average-costed ware because it is how its lot is removed;
    // for a batch there would be nothing to add.
    if (row.quantity < 0 || (batchCosted && row.quantity == 0))
        return kOpeningNegative;
    // Reference quantities are kept per lot of a weighted-average ware, and only when in use.
    if (row.referQuantity != 0
        && (batchCosted || db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 24")).toInt() != 1))
        return kOpeningReferQty;
    // Serial numbers: none may repeat, nor be in stock already.
    QList<QPair<QString, QString>> serials;
    if (!parseOpeningSerials(row.serialText, &serials))
        return kOpeningSerialTaken;
    // Has to come before the serial check: saving a lot again with its serial A1 would otherwise
    // find A1 on the old lot and refuse it. A kOpeningSerialTaken from the loop below therefore
    // comes after the old lot is gone, and the caller must roll back on it. With a blank position
    // the lots at all positions of the store are replaced.
    if (!batchCosted)
        clearOpeningLots(db, row.company, row.ware, row.store, row.position);
    // Looks among the opening serials, the current ones and those consigned out. The ware is part
    // of the match, so the same number on another ware is no conflict.
    for (const auto& s : serials)
        if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEX WHERE SerialNo = ?1 AND WareID = ?2 UNION ALL "
                                     "SELECT 1 FROM AAAAAEW WHERE SerialNo = ?1 AND WareID = ?2 UNION ALL "
                                     "SELECT 1 FROM AAAACDW WHERE SerialNo = ?1 AND WareID = ?2 AND StockType = 1 LIMIT 1"),
                      {s.first, row.ware})
                .isValid())
            return kOpeningSerialTaken;
    // The old lot was removed above, so an empty row ends here as a plain removal.
    if (row.quantity == 0 && row.sumTo == 0)
        return 0;
    // A price left at 0 is worked out from the amount: 4 pieces for 10.00 give 2.5. A typed price
    // is kept, and quantity 0 never reaches the division.
    const double price = row.quantity != 0 && row.price == 0 ? row.sumTo / row.quantity : row.price;
    // Numbers the ware's lots in the order of entry, across all stores and companies; the first
    // one gets 1.
    const qint64 order = db.scalar(QStringLiteral("SELECT COALESCE(MAX(WareOrder), 0) + 1 FROM AAAAAFB WHERE WareID = ?"), {row.ware})
                             .toLongLong();
    db.run(QStringLiteral("INSERT INTO AAAAAFB (CompanyID, WareID, StockID, PositionID, SupplierID, BlockNumber, ProduceDate, "
                          "OverdueDate, GermNumber, InspectNO, WareOrder, Price, Quantity, ReferQuantity, SumTo, StockType) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
           {row.company, row.ware, row.store, row.position, row.supplier, row.blockNumber, row.produceDate, row.overdueDate,
            row.germNumber, row.inspectNo, order, price, row.quantity, row.referQuantity, roundAmount(row.sumTo)});
    // Read before anything else is inserted: the account change below may insert a row itself, and
    // the id would then be that row's.
    const qint64 lot = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    // moveCompanyOpening rounds the amount just as the insert did, so the account and the lot move
    // by the same cents.
    moveStockGoodsOpening(db, row.company, row.sumTo);
    for (const auto& s : serials)
        db.run(QStringLiteral("INSERT INTO AAAAAEX (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) VALUES (?, ?, ?, ?, ?, ?)"),
               {s.first, row.ware, row.store, row.company, s.second, lot});
    return lot;
}

// Accounts whose opening amount other opening entries make: the stock goods, receivables and
// payables with both advances (per partner), the goods lent, borrowed, sent out and on commission,
// the gain margin; and every income and expense account.
bool openingAccountLocked(const QString& account)
{
    static const QSet<QString> fixed{QStringLiteral("0000100001"), QStringLiteral("0000100005"), QStringLiteral("0000200001"),
                                     QStringLiteral("0000500002"), QStringLiteral("0000100008"), QStringLiteral("0000100009"),
                                     QStringLiteral("0000200003"), QStringLiteral("0000200002"), QStringLiteral("0000100006"),
                                     QStringLiteral("0000200007"), QStringLiteral("0000100011")};
    // The two prefixes lock whole roots, while the list locks single accounts. Paid-in capital,
    // 0000500001, is in neither, so it can be typed and settleOpeningCapital can move it.
    return fixed.contains(account) || account.startsWith(QLatin1String("00003")) || account.startsWith(QLatin1String("00004"));
}

// Takes `co` as it is, so callers run companyOfWrite first; a blank company passed in would get a
// row of its own.
void moveCompanyOpening(Db& db, const QString& co, const QString& account, double change)
{
    // Rounded before the test, so a change such as 0.004 becomes 0 and writes nothing, not even an
    // empty row.
    change = roundAmount(change);
    if (change == 0)
        return;
    // A company without a row for the account gets one that starts at the change; otherwise the
    // change is added to both sums. The current sum moves along so that it keeps its distance from
    // the opening.
    db.run(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00, SumTo) VALUES (?, ?, ?, ?) ON CONFLICT (CompanyID, "
                          "AccountID) DO UPDATE SET SumTo00 = round(SumTo00 + excluded.SumTo00, 2), SumTo = round(SumTo + excluded.SumTo, 2)"),
           {co, account, change, change});
    // The tree's row holds the total over the companies, so it takes the change and not the
    // company's new amount. Only the account itself is updated here, not the classes above it.
    db.run(QStringLiteral("UPDATE AAAAAAC SET SumTo00 = round(SumTo00 + ?1, 2), SumTo = round(SumTo + ?1, 2) WHERE SelfID = ?2"),
           {change, account});
}

void setCompanyOpening(Db& db, const QString& co, const QString& account, double amount)
{
    // The target is turned into a difference: from 300.00 to 500.00 moves 200.00. A missing row
    // reads as 0, and setting the same amount again moves nothing.
    const double old = db.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE CompanyID = ? AND AccountID = ?"), {co, account}).toDouble();
    moveCompanyOpening(db, co, account, roundAmount(amount) - old);
}

void followPartnerOpenings(Db& db, const QString& company)
{
    const QString co = companyOfWrite(db, company);
    // The column names are put into the SQL text because a column cannot be bound; they come from
    // this fixed list only.
    static const std::pair<const char*, const char*> partnerSums[] = {
        {"0000100005", "InitReceiveSumTo"}, {"0000200001", "InitPayableSumTo"},
        {"0000200007", "InitPreReceiveSumTo"}, {"0000100011", "InitPrePayableSumTo"}};
    for (const auto& [account, column] : partnerSums)
        setCompanyOpening(db, co, QString::fromLatin1(account),
                          db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM AAAAABW WHERE CompanyID = ?").arg(QLatin1String(column)),
                                    {co})
                              .toDouble());
    // One table holds both sides of the opening consignment, told apart by Kind: 1 for goods sent
    // out, 5 for goods taken in.
    for (const auto& [account, kind] : {std::pair{kConsignedOutAccount, 1}, std::pair{kConsignedInAccount, 5}})
        setCompanyOpening(db, co, QString::fromLatin1(account),
                          db.scalar(QStringLiteral("SELECT COALESCE(SUM(CostSumTo), 0) FROM tv_opening_consign WHERE CompanyID = ? AND Kind = ?"),
                                    {co, kind})
                              .toDouble());
    // Goods lent and borrowed: the sums of their opening records.
    for (const auto& [account, code] : {std::pair{"0000100006", holding::kLent}, std::pair{"0000200002", holding::kBorrowed}})
        setCompanyOpening(db, co, QString::fromLatin1(account),
                          db.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM tv_partner_stock_init WHERE CompanyID = ? AND Code = ?"),
                                    {co, code})
                              .toDouble());
}

int saveOpeningAccountAmount(Db& db, const QString& company, const QString& account, double sent)
{
    if (!openingEditable(db))
        return kOpeningClosed;
    const QString id = account.trimmed();
    const auto subject = db.rows(QStringLiteral("SELECT NodeSum FROM AAAAAAC WHERE SelfID = ? AND Deleted = 0"), {id});
    // An id of five characters or fewer is a root, which carries no opening of its own and is
    // answered like an unknown or deleted account.
    if (id.size() <= 5 || subject.isEmpty())
        return kOpeningFailed;
    // Only the leaves of the assets, liabilities and equity carry a typed opening.
    static const QSet<QString> typedRoots{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00005")};
    if (subject.first().value(0).toInt() > 0 || !typedRoots.contains(id.left(5)) || openingAccountLocked(id))
        return kOpeningLocked;
    // The amount replaces the old opening instead of adding to it, so 0 clears it.
    setCompanyOpening(db, companyOfWrite(db, company), id, sent);
    return 0;
}

namespace {

// The balances a client keeps, per company and on the record.
const QStringList kClientTotals{QStringLiteral("ReceiveSumTo"), QStringLiteral("PayableSumTo"), QStringLiteral("PreReceiveSumTo"),
                                QStringLiteral("PrePayableSumTo")};

} // namespace

// The four amounts keep one order throughout, receivable, payable, advance received, advance paid:
// in the select, in `sent` and `delta`, in the update and in kClientTotals. A new balance has to
// be added at the same place in each.
int setOpeningBalances(Db& db, const QString& clientId, const QString& company, const OpeningBalances& amounts)
{
    const QString co = companyOfWrite(db, company);
    const auto old = db.rows(QStringLiteral("SELECT InitReceiveSumTo, InitPayableSumTo, InitPreReceiveSumTo, InitPrePayableSumTo "
                                            "FROM AAAAABW WHERE ClientID = ? AND CompanyID = ?"),
                             {clientId, co});
    const double sent[4] = {roundAmount(amounts.receive), roundAmount(amounts.payable), roundAmount(amounts.preReceive),
                            roundAmount(amounts.prePayable)};
    double delta[4];
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        // A client without a balance row in this company starts from 0, so its whole amount counts
        // as change.
        delta[i] = sent[i] - (old.isEmpty() ? 0.0 : old.first().value(i).toDouble());
        changed = changed || std::abs(delta[i]) >= 1e-9;
    }
    // Asked before the books are: a client record saved again with the same amounts is accepted
    // after opening, and only a real change is refused.
    if (!changed)
        return kMdOk;
    if (!openingEditable(db))
        return kMdBarcode;
    // Makes sure there is a row for the update to hit; an existing one is left alone.
    db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAABW (ClientID, CompanyID) VALUES (?, ?)"), {clientId, co});
    db.run(QStringLiteral("UPDATE AAAAABW SET InitReceiveSumTo = ?, InitPayableSumTo = ?, InitPreReceiveSumTo = ?, InitPrePayableSumTo = ? "
                          "WHERE ClientID = ? AND CompanyID = ?"),
           {sent[0], sent[1], sent[2], sent[3], clientId, co});
    // The change of the opening moves the current balance, as a post would.
    const QList<double> change(std::begin(delta), std::end(delta));
    // The current balance is moved, not overwritten: an opening raised from 100.00 to 150.00 takes
    // a current 180.00 to 230.00. The client's total below takes the same change, so it stays the
    // sum over its companies.
    addToBalance(db, QStringLiteral("AAAAABW"), kClientTotals, QStringLiteral("ClientID = ? AND CompanyID = ?"), {clientId, co}, change);
    addToBalance(db, QStringLiteral("AAAAABY"), kClientTotals, QStringLiteral("SelfID = ?"), {clientId}, change);
    // Reads the Init columns back from the table, so it must follow their update.
    followPartnerOpenings(db, co);
    return kMdOk;
}

int setOpeningAmount(Db& db, const QString& company, const QString& accountId, double sent)
{
    // A subject whose opening other entries make follows them, whatever the record says.
    if (openingAccountLocked(accountId))
        return kMdOk;
    const QString co = companyOfWrite(db, company);
    const double amount = roundAmount(sent);
    const double old = db.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE CompanyID = ? AND AccountID = ?"), {co, accountId}).toDouble();
    // As with the partner balances, an unchanged amount is accepted even when the books are open.
    // The margin only absorbs floating-point noise, far below a cent.
    if (std::abs(amount - old) < 1e-9)
        return kMdOk;
    if (!openingEditable(db))
        return kMdStillUsed;
    setCompanyOpening(db, co, accountId, amount);
    return kMdOk;
}

// Changes one of the client's four openings and passes the other three on as stored, because
// setOpeningBalances writes all four together.
int saveOpeningPartnerAmount(Db& db, const QString& company, const QString& client, const QString& account, double amount)
{
    if (!openingEditable(db))
        return kOpeningClosed;
    const auto partner = db.rows(QStringLiteral("SELECT NodeSum, Deleted FROM AAAAABY WHERE SelfID = ?"), {client});
    if (partner.isEmpty() || partner.first().value(1).toInt() != 0)
        return kOpeningNoPartner;
    if (partner.first().value(0).toInt() > 0)
        return kOpeningClassWare;
    // The position in this list is the index into `v`, so it must keep the order of the columns
    // selected below: 0000200007 is at 2 and sets InitPreReceiveSumTo.
    static const QStringList sides{QStringLiteral("0000100005"), QStringLiteral("0000200001"), QStringLiteral("0000200007"),
                                   QStringLiteral("0000100011")};
    const int side = int(sides.indexOf(account.trimmed()));
    if (side < 0)
        return kOpeningFailed;
    const QString co = companyOfWrite(db, company);
    const auto old = db.rows(QStringLiteral("SELECT InitReceiveSumTo, InitPayableSumTo, InitPreReceiveSumTo, InitPrePayableSumTo "
                                            "FROM AAAAABW WHERE ClientID = ? AND CompanyID = ?"),
                             {client, co});
    double v[4] = {0, 0, 0, 0};
    // Without a balance row the other three amounts stay 0.
    for (int i = 0; i < 4 && !old.isEmpty(); ++i)
        v[i] = old.first().value(i).toDouble();
    v[side] = amount;
    // The partner's opening is kept as the client record keeps it; the accounts follow.
    const int r = setOpeningBalances(db, client, co, OpeningBalances{v[0], v[1], v[2], v[3]});
    // The client record's codes are a different set from the opening codes, so a negative one is
    // turned into kOpeningFailed. Closed books were already answered at the top.
    return r < 0 ? kOpeningFailed : 0;
}

} // namespace tarvo::engine
