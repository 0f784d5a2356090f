/*
 * Turns filter structures into SQL for account books, balances and partner statements, and stores
 * the marks users set on statement rows. A book request picks a builder by its kind letter; the
 * builder returns text and bound values for the caller to run, while balances are queried here and
 * returned as figures. The helpers that add conditions append text and values together, so the
 * order of calls must follow the order of the question marks in the final text. Statement rows
 * come from the posted goods and ledger tables and are joined to their collation record by detail
 * id. The two save functions look the posted row up again before they write that record.
 */
#include "AccountBooks.h"
#include "CompanyScope.h"
#include "Rounding.h"
#include <QDate>
#include <QSet>

namespace tarvo::engine {

namespace {

// An id that is blank, "%" or the root, after trimming, sets no restriction. The id filters and
// the default account of the expense book both rely on this test.
bool meansAll(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
}

// " AND <column> is the record or under it"; nothing for all. The range before the prefix test
// lets an index on the column find the subtree (ids are letters and digits: every id under P
// sorts from P up to P with its last character raised).
QString under(const QString& column, const QString& id, QVariantList& binds)
{
    // Returning before anything is bound keeps text and values in step, so builders can append the
    // result without testing the filter first. It also means `p` below has at least one character,
    // which the index `size() - 1` needs.
    if (meansAll(id))
        return {};
    const QString p = id.trimmed();
    QString next = p;
    // Raises the last character by one to get the exclusive upper bound: "00004" gives "00005",
    // and "00009" gives "0000:", since ':' follows '9' in character order. No carry into the
    // character before is needed.
    next[next.size() - 1] = QChar(next.at(next.size() - 1).unicode() + 1);
    // Four values for the four question marks, in text order: lower bound, upper bound, prefix
    // length, prefix. The column name goes straight into the text, so it has to come from the code
    // and not from a filter.
    binds << p << next << int(p.size()) << p;
    return QStringLiteral(" AND %1 >= ? AND %1 < ? AND substr(%1, 1, ?) = ?").arg(column);
}

// Takes the date part of the text and returns the next calendar day, so "2024-02-28 13:00" gives
// "2024-02-29". A day that does not parse yields an empty string, and a "before this day" test
// against that matches no row.
QString dayAfter(const QString& day)
{
    return QDate::fromString(day.left(10), Qt::ISODate).addDays(1).toString(Qt::ISODate);
}

// " AND <column> within the range": the last day is included whatever time its rows carry.
QString within(const QString& column, const QString& from, const QString& to, QVariantList& binds)
{
    // A half-open range: from 2024-01-01 to 2024-01-31 becomes >= 2024-01-01 and < 2024-02-01,
    // which keeps a row stamped 2024-01-31 18:30. `from` is bound as given, so a time in it would
    // count.
    binds << from << dayAfter(to);
    return QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(column);
}

// The sign a line's SumTo has as a debit: + on the debit-natured roots.
QString debitSign(const QString& alias)
{
    // An SQL factor to multiply with SumTo. A booked 100 under root 00001 stays 100, and a booked
    // 100 under a root outside the three becomes -100. The alias must be a ledger table that is in
    // scope where the text is inserted.
    return QStringLiteral("(CASE WHEN substr(%1.AccountID, 1, 5) IN ('00001', '00004', '00006') THEN 1 ELSE -1 END)").arg(alias);
}

// The fields every book has, from the bill index G.
QString billFields(const QString& date)
{
    // Every query using this must join its bill table as G. The date is a parameter because ledger
    // books show the line's date and goods books the bill's. Several columns appear under two
    // names, so dropping an apparent duplicate would remove a field that a reader may ask for by
    // that name.
    return QStringLiteral("%1 AS DATE, G.Number AS NUMBER, G.Summary AS Memo, G.Summary AS SUMMARY, G.Abolish AS Abolish, "
                          "G.OldAbolish AS OldAbolish, G.BillID AS BillID, G.BillType AS BILLTYPE, G.BillType AS BillType")
        .arg(date);
}

// The ware's own fields (P) of a goods book.
const QString kWareFields = QStringLiteral("P.CodeName AS PCodeName, P.LongName AS PLongName, P.Standard AS Standard, "
                                           "P.WareType AS WareType, P.UnitName0 AS UnitName, P.UnitName0 AS UnitName0");

// The letters are case-sensitive: 'g' is a kind and 'G' is not. Each has a case in the switch of
// detailBookQuery, and a new kind must be added in both places, because a letter absent here is
// refused before the switch is reached.
const QString kKinds = QStringLiteral("ABECWRPSI02QYLXZDgNFHJMK");
// The bill types accepted as `mode` by the order book ('Z'); with another mode that kind is
// refused and no query is built.
const QSet<int> kOrderTypes{105, 106, 107, 111, 114, 220, 221};

// A money book of one partner account's lines (C, W, R).
BookQuery partnerAccountLines(const BookFilter& f, const QString& account)
{
    // The account is matched exactly, not as a subtree, and its value is bound first because its
    // question mark stands in the base text before the added conditions. SumTo is shown as booked,
    // without a debit sign.
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, L.SumTo AS SumTo, L.WareID AS WareID, L.BillDetailID AS BillDetailID FROM AAAAAAN L "
                           "JOIN AAAAABG G ON G.BillID = L.BillID WHERE L.AccountID = ?")
                .arg(billFields(QStringLiteral("L.Date")));
    q.binds << account;
    q.sql += under(QStringLiteral("L.ClientID"), f.client, q.binds);
    q.sql += within(QStringLiteral("L.Date"), f.from, f.to, q.binds);
    q.sql += companyCondition(QStringLiteral("L.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY L.Date, L.BillID, L.BillDetailID");
    return q;
}

// The receivable and payable book ('B' on the receivable or payable account): per bill the goods,
// the money paid with it and its discount, each as its effect on the net receivable (negated for
// the payable book). Receipts and payments carry their discount in what they paid.
BookQuery partnerBook(const BookFilter& f, bool payable)
{
    // E is the bill's net change in receivable less payable, and the goods figure is derived as E
    // - Pay - Disc, so the three columns add up to E. With E 65, Pay -30 and Disc -5 the goods are
    // 100. For types 171, 172 and 180 the goods are 0 and all of E stands in the money column, so
    // there the discount column is extra information and must not be added again.
    BookQuery q;
    const QString s = payable ? QStringLiteral("-1") : QStringLiteral("1");
    // The partner's lines per bill first; then each bill's money and discount rows, found by the
    // bill (a join to a second list would need an index the list does not have).
    q.sql = QStringLiteral("WITH L AS MATERIALIZED (SELECT BillID, MIN(Date) AS D, MAX(ClientID) AS C, SUM(CASE WHEN AccountID = ? "
                           "THEN SumTo ELSE -SumTo END) AS E FROM AAAAAAN WHERE AccountID IN (?, ?)");
    // The first value belongs to the CASE in the select list, the other two to the IN list. The
    // range, partner and company values follow because their conditions are appended inside this
    // first subquery, before its GROUP BY.
    q.binds << books::kReceivable << books::kReceivable << books::kPayable;
    q.sql += within(QStringLiteral("Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("ClientID"), f.client, q.binds);
    q.sql += companyCondition(QStringLiteral("CompanyID"), f.company, q.binds);
    // The grouping must close the first subquery before the per-bill look-ups start. Pay and Disc
    // read the bill's rows of orientation 1010 and 1011 without the partner or date filter,
    // negating the debit amount so that money taken in lowers the receivable. A bill without such
    // rows gets 0 through COALESCE, which keeps the subtraction from turning NULL.
    q.sql += QStringLiteral(" GROUP BY BillID), X AS MATERIALIZED (SELECT L.*, (SELECT COALESCE(SUM(-N.SumTo * %1), 0) FROM AAAAAAN N "
                            "WHERE N.BillID = L.BillID AND N.Orientation = 1010) AS Pay, (SELECT COALESCE(SUM(-N.SumTo * %1), 0) FROM "
                            "AAAAAAN N WHERE N.BillID = L.BillID AND N.Orientation = 1011) AS Disc FROM L) "
                            "SELECT %2, X.C AS ClientID, B.LongName AS BLongName, "
                            "%3 * (CASE WHEN G.BillType IN (171, 172, 180) THEN 0 ELSE round(X.E - X.Pay - X.Disc, 2) END) AS SumToA, "
                            "%3 * (CASE WHEN G.BillType IN (171, 172, 180) THEN round(X.E, 2) ELSE round(X.Pay, 2) END) AS SumToB, "
                            "%3 * round(X.Disc, 2) AS SumToC FROM X JOIN AAAAABG G ON G.BillID = X.BillID "
                            "LEFT JOIN AAAAABY B ON B.SelfID = X.C ORDER BY X.D, X.BillID")
                 .arg(debitSign(QStringLiteral("N")), billFields(QStringLiteral("X.D")), s);
    return q;
}

// The advance book: per bill the change of the net advance received (negated for the advance
// paid), with whether it was a stored-value card's.
BookQuery advanceBook(const BookFilter& f, bool paid)
{
    // Lines on the advance received count as booked and lines on the advance paid count negated. A
    // bill booking 50 on the advance paid has E = -50, which the final factor of -1 turns into 50
    // in the paid book. MAX over the card flag marks the bill as soon as one of its selected lines
    // carries it.
    BookQuery q;
    q.sql = QStringLiteral("WITH L AS (SELECT BillID, MIN(Date) AS D, MAX(ClientID) AS C, MAX(IsSaveCard) AS Card, SUM(CASE WHEN "
                           "AccountID = ? THEN SumTo ELSE -SumTo END) AS E FROM AAAAAAN WHERE AccountID IN (?, ?)");
    // As in partnerBook, the CASE takes the first value and the IN list the next two, ahead of the
    // values of the appended conditions.
    q.binds << books::kPreReceive << books::kPreReceive << books::kPrePay;
    q.sql += within(QStringLiteral("Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("ClientID"), f.client, q.binds);
    q.sql += companyCondition(QStringLiteral("CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" GROUP BY BillID) SELECT %1, L.C AS ClientID, B.LongName AS BLongName, %2 * round(L.E, 2) AS SumTo, "
                            "L.Card AS IsSaveCard FROM L JOIN AAAAABG G ON G.BillID = L.BillID LEFT JOIN AAAAABY B ON B.SelfID = L.C "
                            "ORDER BY L.D, L.BillID")
                 .arg(billFields(QStringLiteral("L.D")), paid ? QStringLiteral("-1") : QStringLiteral("1"));
    return q;
}

// The collection books ('B' on another account, 'E' of "9999999999"): the money rows of the
// partner's (and staff member's) bills, as money taken in: the payment rows of goods bills and
// the account rows of receipts and payments.
BookQuery collectionBook(const BookFilter& f, bool byStaff)
{
    BookQuery q;
    // Rows of orientation 1010 are taken from bills of any type, but rows of 1001 just from the
    // five listed types; without that type test the ordinary account rows of goods bills would be
    // counted as money. The type name is fetched by a subquery with LIMIT 1, because a join would
    // repeat the money row if a type had several names.
    q.sql = QStringLiteral("SELECT %1, E.LongName AS ELongName, A.LongName AS ALongName, B.LongName AS BLongName, "
                           "round(L.SumTo * %2, 2) AS SumTo, (SELECT T.LongName FROM AAAAABQ T WHERE T.BillType = G.BillType "
                           "LIMIT 1) AS VLongName FROM AAAAAAN L JOIN AAAAABG G ON G.BillID = L.BillID LEFT JOIN AAAAADG E ON "
                           "E.SelfID = G.PersonID LEFT JOIN AAAAAAC A ON A.SelfID = L.AccountID LEFT JOIN AAAAABY B ON "
                           "B.SelfID = G.ClientID WHERE (L.Orientation = 1010 OR (L.Orientation = 1001 AND G.BillType IN (171, 172, 180, 228, 229)))")
                .arg(billFields(QStringLiteral("L.Date")), debitSign(QStringLiteral("L")));
    q.sql += within(QStringLiteral("L.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("G.ClientID"), f.client, q.binds);
    // The staff version leaves the account filter out. In the other version the collections code
    // is a marker for "all money rows" rather than an account id, so filtering on it must be
    // skipped.
    if (byStaff)
        q.sql += under(QStringLiteral("G.PersonID"), f.staff, q.binds);
    else if (f.account.trimmed() != books::kCollections)
        q.sql += under(QStringLiteral("L.AccountID"), f.account, q.binds);
    q.sql += companyCondition(QStringLiteral("L.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY L.Date, L.BillID, L.BillDetailID");
    return q;
}

// A goods book over the posted rows of `rows` (with the stock sign): `amount` the amount field.
BookQuery goodsRows(const BookFilter& f, const QString& rows, const QString& extraWhere, bool supplierFilter)
{
    // `rows` is the name of a row table and goes into the text as is, so callers pass fixed names.
    // Bills that are not at Draft 2 and rows without a ware are left out. The names of ware, store
    // and partner come through LEFT JOINs, so a row whose master record is gone still shows, with
    // empty names.
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, %2, K.LongName AS KLongName, B.LongName AS BLongName, R.BlockNumber AS BlockNumber, "
                           "R.ProduceDate AS ProduceDate, R.OverdueDate AS OverdueDate, R.Quantity AS Quantity, R.ReferQuantity AS "
                           "ReferQuantity, R.TaxSumTo AS SumTo, R.BillDetailID AS BillDetailID FROM %3 R JOIN AAAAABG G ON "
                           "G.BillID = R.BillID LEFT JOIN AAAAAFT P ON P.SelfID = R.WareID LEFT JOIN AAAAAEO K ON "
                           "K.SelfID = R.StockID LEFT JOIN AAAAABY B ON B.SelfID = G.ClientID WHERE G.Draft = 2 AND R.WareID <> ''")
                .arg(billFields(QStringLiteral("G.Date")), kWareFields, rows);
    // The extra condition comes before the bound ones and brings no values of its own. A question
    // mark in it would take the start date as its value and shift all the values behind it.
    q.sql += extraWhere;
    q.sql += within(QStringLiteral("G.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("R.WareID"), f.ware, q.binds);
    q.sql += under(QStringLiteral("G.ClientID"), f.client, q.binds);
    q.sql += under(QStringLiteral("G.PersonID"), f.staff, q.binds);
    q.sql += under(QStringLiteral("R.StockID"), f.store, q.binds);
    q.sql += under(QStringLiteral("G.projectid"), f.dept, q.binds);
    // Here `position` carries a partner id and is tested against the ware's own ClientID. The
    // sales book 'S' asks for this; the other goods books ignore the field.
    if (supplierFilter)
        q.sql += under(QStringLiteral("P.ClientID"), f.position, q.binds);
    q.sql += companyCondition(QStringLiteral("G.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY G.Date, G.BillID, R.BillDetailID");
    return q;
}

// A field of the posted goods row behind a movement, from whichever of the three row tables
// (R1 sale side, R2 purchase side, R3 stock) holds it: each a look-up by its key.
QString postedRowField(const QString& field)
{
    // Works just in a query that joins all three row tables under these aliases by BillDetailID. A
    // table without the row gives NULL, which COALESCE passes over, so the value comes from the
    // table that has it.
    return QStringLiteral("COALESCE(R1.%1, R2.%1, R3.%1)").arg(field);
}

// The stock movements of one stock type as a book ('P' the stock ware book, '2' and 'X').
BookQuery moveRows(const BookFilter& f, const QString& stockTypes, bool byPosition)
{
    // `stockTypes` is inserted as the text of an IN list, for example "0, 1", so it must be a
    // literal from the code. A user who may not see costs gets NULL for price and amount, yet both
    // columns stay in the result and readers need no second layout.
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, %2, G.Summary AS Summary, G.Memo AS BillMemo, %8 AS DetailMemo, K.LongName AS StockName, "
                           "K.LongName AS KLongName, B.LongName AS ClientName, B.LongName AS BLongName, M.Quantity AS Quantity, "
                           "M.ReferQuantity AS ReferQuantity, %4 AS PRICE, %9 AS SumTo, %5 AS BlockNumber, "
                           "%6 AS ProduceDate, %7 AS OverdueDate, M.BillDetailID AS BillDetailID FROM tv_stock_move M JOIN AAAAABG G "
                           "ON G.BillID = M.BillID LEFT JOIN AAAAABB R1 ON R1.BillDetailID = M.BillDetailID LEFT JOIN AAAAAAP R2 ON "
                           "R2.BillDetailID = M.BillDetailID LEFT JOIN AAAAAAT R3 ON R3.BillDetailID = M.BillDetailID LEFT JOIN AAAAAFT "
                           "P ON P.SelfID = M.WareID LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID LEFT JOIN AAAAABY B ON B.SelfID = "
                           "G.ClientID WHERE M.StockType IN (%3)")
                .arg(billFields(QStringLiteral("M.Date")), kWareFields, stockTypes,
                     f.seesCosts ? QStringLiteral("COALESCE(%1, 0)").arg(postedRowField(QStringLiteral("TaxPrice"))) : QStringLiteral("NULL"),
                     postedRowField(QStringLiteral("BlockNumber")), postedRowField(QStringLiteral("ProduceDate")),
                     postedRowField(QStringLiteral("OverdueDate")), postedRowField(QStringLiteral("Memo")),
                     f.seesCosts ? QStringLiteral("M.SumTo") : QStringLiteral("NULL"));
    q.sql += within(QStringLiteral("M.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("M.WareID"), f.ware, q.binds);
    q.sql += under(QStringLiteral("M.StockID"), f.store, q.binds);
    // Just the stock ware book 'P' narrows by position; for '2' and 'X' a position in the filter
    // has no effect.
    if (byPosition)
        q.sql += under(QStringLiteral("M.PositionID"), f.position, q.binds);
    q.sql += companyCondition(QStringLiteral("M.CompanyID"), f.company, q.binds);
    // The order ends with MoveID so that several movements of the same bill row keep a fixed
    // sequence, which a running balance over the rows depends on.
    q.sql += QStringLiteral(" ORDER BY M.Date, M.BillID, M.BillDetailID, M.MoveID");
    return q;
}

// The holding codes of the borrow/lend book: the one the store names, else both.
QStringList lendCodes(const QString& store)
{
    // The store field acts as a selector here: if it holds one of the two holding codes, that side
    // alone is listed, and with any other value, blank included, both sides are.
    const QString s = store.trimmed();
    if (s == books::kBorrowedStore || s == books::kLentStore)
        return {s};
    return {books::kBorrowedStore, books::kLentStore};
}

// Makes the inside of an IN list, so codes a and b give 'a', 'b'. Nothing is escaped, so pass
// fixed codes only. lendCodes keeps to this, as it returns the filter's text just when it equals
// one of the two constants.
QString codeList(const QStringList& codes)
{
    return QLatin1Char('\'') + codes.join(QStringLiteral("', '")) + QLatin1Char('\'');
}

// Lists movements of partner holdings, where the holding supplies partner, ware, company and code,
// and the movement supplies date and figures. The bill is joined with LEFT JOIN, so a movement
// without a bill in the index still appears, with empty bill fields. The amount is NULL for a user
// who may not see costs.
BookQuery lendBook(const BookFilter& f)
{
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, B.LongName AS BLongName, P.CodeName AS PCodeName, P.LongName AS PLongName, M.Quantity AS "
                           "Quantity, M.ReferQuantity AS ReferQuantity, %3 AS SumTo FROM tv_partner_move M JOIN tv_partner_stock "
                           "S ON S.HoldingID = M.HoldingID LEFT JOIN AAAAABG G ON G.BillID = M.BillID LEFT JOIN AAAAABY B ON "
                           "B.SelfID = S.ClientID LEFT JOIN AAAAAFT P ON P.SelfID = S.WareID WHERE S.Code IN (%2)")
                .arg(billFields(QStringLiteral("M.Date")), codeList(lendCodes(f.store)), f.seesCosts ? QStringLiteral("M.SumTo") : QStringLiteral("NULL"));
    q.sql += within(QStringLiteral("M.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("S.ClientID"), f.client, q.binds);
    q.sql += under(QStringLiteral("S.WareID"), f.ware, q.binds);
    q.sql += companyCondition(QStringLiteral("S.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY M.Date, M.BillID, M.BillDetailID, M.MoveID");
    return q;
}

BookQuery orderBook(const BookFilter& f)
{
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, %2, K.LongName AS KLongName, B.LongName AS BLongName, R.TaxPrice AS Price, R.Quantity AS "
                           "Quantity1, R.ReferQuantity AS ReferQuantity1, R.ToQuantity AS Quantity2, R.ToReferQuantity AS "
                           "ReferQuantity2, R.Quantity - R.ToQuantity AS Quantity3, R.ReferQuantity - R.ToReferQuantity AS "
                           "ReferQuantity3, R.TaxSumTo AS SumTo1, round(CASE WHEN R.Quantity = 0 THEN 0 ELSE R.TaxSumTo * "
                           "R.ToQuantity / R.Quantity END, 2) AS SumTo2, R.TaxSumTo - round(CASE WHEN R.Quantity = 0 THEN 0 ELSE "
                           "R.TaxSumTo * R.ToQuantity / R.Quantity END, 2) AS SumTo3 FROM AAAAAAX R JOIN AAAAABJ G ON G.BillID = "
                           "R.BillID LEFT JOIN AAAAAFT P ON P.SelfID = R.WareID LEFT JOIN AAAAAEO K ON K.SelfID = R.StockID LEFT "
                           "JOIN AAAAABY B ON B.SelfID = G.ClientID WHERE G.Draft = 0 AND R.WareID <> '' AND G.BillType = ?")
                .arg(billFields(QStringLiteral("G.Date")), kWareFields);
    // The bill type must be bound before the conditions below are added, since its question mark
    // closes the base text.
    q.binds << f.mode;
    q.sql += within(QStringLiteral("G.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("R.WareID"), f.ware, q.binds);
    q.sql += under(QStringLiteral("G.ClientID"), f.client, q.binds);
    q.sql += under(QStringLiteral("G.PersonID"), f.staff, q.binds);
    q.sql += under(QStringLiteral("R.StockID"), f.store, q.binds);
    q.sql += under(QStringLiteral("G.projectid"), f.dept, q.binds);
    q.sql += companyCondition(QStringLiteral("G.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY G.Date, G.BillID, R.BillDetailID");
    return q;
}

// Reads the sale-side rows and flips their sign, so a stored quantity of -5 shows as 5 and a
// return shows as negative. The department is the bill's projectid, and bills without one are
// listed with an empty name when no department is chosen.
BookQuery departmentBook(const BookFilter& f)
{
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, D.LongName AS LongName, -R.Quantity AS Quantity, -R.ReferQuantity AS ReferQuantity, "
                           "-R.TaxSumTo AS SumTo FROM AAAAABB R JOIN AAAAABG G ON G.BillID = R.BillID LEFT JOIN AAAAABS D ON "
                           "D.SelfID = G.projectid WHERE G.Draft = 2 AND R.WareID <> ''")
                .arg(billFields(QStringLiteral("G.Date")));
    q.sql += within(QStringLiteral("G.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("G.projectid"), f.dept, q.binds);
    q.sql += companyCondition(QStringLiteral("G.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY G.Date, G.BillID, R.BillDetailID");
    return q;
}

// Lists ledger lines as booked, with the staff member taken from the line and not from the bill.
// "WHERE 1" gives the appended conditions, which all start with AND, something to attach to.
BookQuery expenseBook(const BookFilter& f)
{
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, A.LongName AS ALongName, E.LongName AS ELongName, L.SumTo AS SumTo FROM AAAAAAN L JOIN "
                           "AAAAABG G ON G.BillID = L.BillID LEFT JOIN AAAAAAC A ON A.SelfID = L.AccountID LEFT JOIN AAAAADG E ON "
                           "E.SelfID = L.PersonID WHERE 1")
                .arg(billFields(QStringLiteral("L.Date")));
    // Without a chosen account the book falls back to the whole subtree 00004 rather than to all
    // accounts, which would list every ledger line.
    q.sql += under(QStringLiteral("L.AccountID"), meansAll(f.account) ? QStringLiteral("00004") : f.account, q.binds);
    q.sql += within(QStringLiteral("L.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("L.PersonID"), f.staff, q.binds);
    q.sql += companyCondition(QStringLiteral("L.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY L.Date, L.BillID, L.BillDetailID");
    return q;
}

// Consigned-in goods received (+) against what was settled or sent back of them (-).
BookQuery consignedInBook(const BookFilter& f)
{
    // The stored sign is dropped with abs, so bill type and the Abolish flag alone decide the
    // direction. A type 156 row of 200 gives -200, and its reversal gives +200.
    BookQuery q;
    // Receipts and returns are stock rows, settlements purchase-side rows.
    QStringList parts;
    // Each pass appends its own date, partner and company values to the same list. The halves are
    // joined in the order of the loop, so the values line up with the question marks of the
    // combined text.
    for (const char* rows : {"AAAAAAT", "AAAAAAP"}) {
        QString part = QStringLiteral("SELECT %1, (CASE WHEN G.BillType = 155 THEN 1 ELSE -1 END) * (CASE WHEN G.Abolish = 'T' THEN -1 "
                                      "ELSE 1 END) * abs(R.TaxSumTo) AS SumTo, R.BillDetailID AS BillDetailID FROM %2 R JOIN AAAAABG G ON "
                                      "G.BillID = R.BillID WHERE G.Draft = 2 AND G.BillType IN (155, 156, 157)")
                           .arg(billFields(QStringLiteral("G.Date")), QLatin1String(rows));
        part += within(QStringLiteral("G.Date"), f.from, f.to, q.binds);
        part += under(QStringLiteral("G.ClientID"), f.client, q.binds);
        part += companyCondition(QStringLiteral("G.CompanyID"), f.company, q.binds);
        parts << part;
    }
    // The sort sits outside the UNION and uses the column aliases, because it has to order the
    // rows of both halves together.
    q.sql = QStringLiteral("SELECT * FROM (%1) ORDER BY DATE, BillID, BillDetailID").arg(parts.join(QStringLiteral(" UNION ALL ")));
    return q;
}

// The discounted sales ('F', 'H', 'J', 'M'): per sale bill with a discount, its goods, the
// discount and what it leaves receivable.
BookQuery discountBook(const BookFilter& f)
{
    // Both sums are grouped per bill before the join; joining the raw rows instead would multiply
    // goods by discount lines. Goods rows of -200 and -100 with a discount of 20 give 300, 20 and
    // 280. A bill needs a discount to be listed, while missing goods count as 0. The small
    // threshold drops discounts that cancel out except for a floating-point residue.
    BookQuery q;
    q.sql = QStringLiteral("WITH D AS (SELECT BillID, SUM(SumTo * %1) AS Disc FROM AAAAAAN L WHERE Orientation = 1011 GROUP BY "
                           "BillID), T AS (SELECT BillID, -SUM(TaxSumTo) AS Goods FROM AAAAABB GROUP BY BillID) "
                           "SELECT %2, B.LongName AS ClientNAME, K.LongName AS KTYPENAME, S.LongName AS DEPTNAME, E.LongName AS "
                           "ETYPENAME, round(COALESCE(T.Goods, 0), 2) AS TaxAtion, round(D.Disc, 2) AS SPSumTo, "
                           "round(COALESCE(T.Goods, 0) - D.Disc, 2) AS RECEIVESumTo FROM AAAAABG G JOIN D ON D.BillID = G.BillID "
                           "LEFT JOIN T ON T.BillID = G.BillID LEFT JOIN AAAAABY B ON B.SelfID = G.ClientID LEFT JOIN AAAAAEO K ON "
                           "K.SelfID = G.StockID LEFT JOIN AAAAABS S ON S.SelfID = G.projectid LEFT JOIN AAAAADG E ON E.SelfID = "
                           "G.PersonID WHERE G.Draft = 2 AND G.BillType IN (115, 116, 121, 226, 227) AND abs(D.Disc) > 0.000001")
                .arg(debitSign(QStringLiteral("L")), billFields(QStringLiteral("G.Date")));
    q.sql += within(QStringLiteral("G.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("G.ClientID"), f.client, q.binds);
    q.sql += under(QStringLiteral("G.StockID"), f.store, q.binds);
    q.sql += under(QStringLiteral("G.projectid"), f.dept, q.binds);
    q.sql += under(QStringLiteral("G.PersonID"), f.staff, q.binds);
    q.sql += companyCondition(QStringLiteral("G.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY G.Date, G.BillID");
    return q;
}

// Retail bills have their own index and row tables, and Draft 2 and 3 are both accepted. The
// department of the filter is not applied here, and the amounts keep their stored sign.
BookQuery retailBook(const BookFilter& f)
{
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, %2, K.LongName AS KLongName, B.LongName AS BLongName, R.BlockNumber AS BlockNumber, "
                           "R.OverdueDate AS OverdueDate, R.Quantity AS Quantity, R.ReferQuantity AS ReferQuantity, R.TaxSumTo AS "
                           "SumTo FROM AAAAAAZ R JOIN AAAAABK G ON G.BillID = R.BillID LEFT JOIN AAAAAFT P ON P.SelfID = R.WareID "
                           "LEFT JOIN AAAAAEO K ON K.SelfID = R.StockID LEFT JOIN AAAAABY B ON B.SelfID = G.ClientID WHERE "
                           "G.BillType IN (117, 118) AND G.Draft IN (2, 3) AND R.WareID <> ''")
                .arg(billFields(QStringLiteral("G.Date")), kWareFields);
    q.sql += within(QStringLiteral("G.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("R.WareID"), f.ware, q.binds);
    q.sql += under(QStringLiteral("G.ClientID"), f.client, q.binds);
    q.sql += under(QStringLiteral("G.PersonID"), f.staff, q.binds);
    q.sql += under(QStringLiteral("R.StockID"), f.store, q.binds);
    q.sql += companyCondition(QStringLiteral("G.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY G.Date, G.BillID, R.BillDetailID");
    return q;
}

// The lines of the receivable and payable accounts a staff member handled.
BookQuery staffBook(const BookFilter& f)
{
    // The two accounts are matched exactly and SumTo stays as booked for both. AccountID is
    // returned with each line so that a reader can tell receivable from payable and apply the sign
    // itself.
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, L.AccountID AS AccountID, L.SumTo AS SumTo FROM AAAAAAN L JOIN AAAAABG G ON G.BillID = L.BillID "
                           "WHERE L.AccountID IN (?, ?)")
                .arg(billFields(QStringLiteral("L.Date")));
    q.binds << books::kReceivable << books::kPayable;
    q.sql += within(QStringLiteral("L.Date"), f.from, f.to, q.binds);
    q.sql += under(QStringLiteral("L.PersonID"), f.staff, q.binds);
    q.sql += under(QStringLiteral("L.ClientID"), f.client, q.binds);
    q.sql += companyCondition(QStringLiteral("L.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY L.Date, L.BillID, L.BillDetailID");
    return q;
}

// Lists the lines of the account and all accounts below it, or of every account when none is
// chosen. Just account, dates and company are applied; partner, staff and the other filter fields
// are ignored.
BookQuery accountBook(const BookFilter& f)
{
    BookQuery q;
    q.sql = QStringLiteral("SELECT %1, L.SumTo AS SumTo, L.AccountID AS AccountID FROM AAAAAAN L JOIN AAAAABG G ON G.BillID = L.BillID "
                           "WHERE 1")
                .arg(billFields(QStringLiteral("L.Date")));
    q.sql += under(QStringLiteral("L.AccountID"), f.account, q.binds);
    q.sql += within(QStringLiteral("L.Date"), f.from, f.to, q.binds);
    q.sql += companyCondition(QStringLiteral("L.CompanyID"), f.company, q.binds);
    q.sql += QStringLiteral(" ORDER BY L.Date, L.BillID, L.BillDetailID");
    return q;
}

// A NULL or non-numeric value becomes 0, so the sums built on it need no separate test.
double num(const QVariant& v) { return v.toDouble(); }

// Σ of `select` (one row of sums) over the rows dated after `endDate`, to subtract from a
// current figure; nothing without an end date.
QVariantList later(Db& db, const QString& select, QVariantList binds, const QString& dateColumn, const QString& endDate)
{
    // The empty list tells the caller that there is nothing to subtract and the current figure
    // stands.
    if (endDate.isEmpty())
        return {};
    // The list is this function's own copy, so the caller's values stay as they were. The date is
    // added last because its condition goes at the end, which also means `select` must already
    // contain a WHERE and must not end in a GROUP BY or ORDER BY.
    binds << dayAfter(endDate);
    const auto r = db.rows(select + QStringLiteral(" AND %1 >= ?").arg(dateColumn), binds);
    return r.isEmpty() ? QVariantList{} : r.first();
}

} // namespace

// Exactly one character, compared with case; an empty or longer kind is refused, and so
// detailBookQuery can read the first character without a further check.
bool isBookKind(const QString& kind)
{
    return kind.size() == 1 && kKinds.contains(kind.at(0));
}

// Picks the builder for the kind and fills `q` without running anything. It returns false for an
// unknown kind or an order type that is not accepted, and `q` is then unchanged, so callers must
// check the result before they use it.
bool detailBookQuery(Db& db, const BookFilter& f, BookQuery* q)
{
    Q_UNUSED(db);
    if (!isBookKind(f.kind))
        return false;
    // Trimmed once here, because the choices below compare the account for equality and a stray
    // space would send 'B' to the wrong book.
    const QString account = f.account.trimmed();
    switch (f.kind.at(0).unicode()) {
    case 'A': *q = accountBook(f); break;
    // One letter covers three books, chosen by the account: receivable or payable, advance
    // received or paid, and money collected for anything else. A blank account also lands in the
    // collection book, with no account filter.
    case 'B':
        if (account == books::kReceivable || account == books::kPayable)
            *q = partnerBook(f, account == books::kPayable);
        else if (account == books::kPreReceive || account == books::kPrePay)
            *q = advanceBook(f, account == books::kPrePay);
        else
            *q = collectionBook(f, false);
        break;
    // The collections code turns the staff book into the money rows of the bills that staff member
    // is named on; with another account it lists receivable and payable lines.
    case 'E': *q = account == books::kCollections ? collectionBook(f, true) : staffBook(f); break;
    case 'C': *q = partnerAccountLines(f, books::kSendGoods); break;
    case 'W': *q = partnerAccountLines(f, books::kConsignedOut); break;
    case 'R': *q = partnerAccountLines(f, books::kConsignedIn); break;
    // The three movement books differ in the stock types they take: type 0 for 'P', type 1 for 'X'
    // and both for '2'.
    case 'P': *q = moveRows(f, QStringLiteral("0"), true); break;
    case '2': *q = moveRows(f, QStringLiteral("0, 1"), false); break;
    case 'X': *q = moveRows(f, QStringLiteral("1"), false); break;
    case 'S': *q = goodsRows(f, QStringLiteral("AAAAABB"), QString(), true); break;
    case 'I': *q = goodsRows(f, QStringLiteral("AAAAAAP"), QString(), false); break;
    // Sales below cost. Quantity < 0 selects goods going out, so returns are left out, and the
    // 0.005 margin ignores rounding: 90 sold against a cost of 100 is listed, 99.998 against 100
    // is not.
    case '0':
        *q = goodsRows(f, QStringLiteral("AAAAABB"), QStringLiteral(" AND R.Quantity < 0 AND abs(R.TaxSumTo) < abs(R.CostSumTo) - 0.005"),
                       false);
        break;
    // The sale rows of bills that name a freight carrier in FreightID.
    case 'Y': *q = goodsRows(f, QStringLiteral("AAAAABB"), QStringLiteral(" AND G.FreightID <> ''"), false); break;
    case 'Q': *q = retailBook(f); break;
    case 'L': *q = lendBook(f); break;
    // The mode is checked before the query is built, as the order book shows one bill type at a
    // time.
    case 'Z':
        if (!kOrderTypes.contains(f.mode))
            return false;
        *q = orderBook(f);
        break;
    case 'D': *q = departmentBook(f); break;
    case 'g': *q = expenseBook(f); break;
    case 'N': *q = consignedInBook(f); break;
    case 'F':
    case 'H':
    case 'J':
    case 'M': *q = discountBook(f); break;
    // Valid but always empty: "WHERE 0" returns the usual columns and no rows, so the caller can
    // treat this kind like the others. The values are cleared because the text has no question
    // marks.
    case 'K':
        q->sql = QStringLiteral("SELECT %1, 0 AS SumTo FROM AAAAABG G WHERE 0").arg(billFields(QStringLiteral("G.Date")));
        q->binds.clear();
        break;
    // Not reached as long as kKinds and the cases above hold the same letters.
    default: return false;
    }
    return true;
}

// Returns a balance at the end of a day, or the current one when the end date is blank. Stock and
// borrow/lend kinds fill quantity, reference quantity and amount; the other kinds put one amount
// in all three fields. Kind names are compared without case. Account and stock balances start from
// the stored current figure and subtract what came later, while the rest add up their lines to the
// day.
bool balanceAt(Db& db, const BalanceFilter& f, Balances* out)
{
    const QString kind = f.kind.trimmed();
    const QString end = f.endDate.trimmed().left(10);
    Balances b;
    // Sums ledger lines under a ready-made condition. Values for `cond` come first, then company,
    // then date, matching the order in which the text grows. Just the "Send" kind uses it.
    auto sumLines = [&](const QString& cond, QVariantList binds) {
        QVariantList lb = binds;
        QString sql = QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE 1") + cond;
        sql += companyCondition(QStringLiteral("CompanyID"), f.company, lb);
        if (!end.isEmpty()) {
            sql += QStringLiteral(" AND Date < ?");
            lb << dayAfter(end);
        }
        return db.scalar(sql, lb).toDouble();
    };
    if (kind.compare(QLatin1String("Account"), Qt::CaseInsensitive) == 0) {
        // The company's current balance of the subtree less the lines after the day.
        QVariantList binds;
        QString sql = QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE 1") + under(QStringLiteral("AccountID"), f.account, binds);
        sql += companyCondition(QStringLiteral("CompanyID"), f.company, binds);
        // Works backwards from today: a current 500 with lines of 120 dated after the day gives
        // 380. Without an end date the current balance is returned as it is.
        double v = db.scalar(sql, binds).toDouble();
        // A second list is needed because `binds` already holds the values of the query on the
        // current balances, and the ledger query has its own set of question marks.
        QVariantList lb;
        // One statement each: both append to lb, and the binds must follow the text's order.
        QString lc = under(QStringLiteral("AccountID"), f.account, lb);
        lc += companyCondition(QStringLiteral("CompanyID"), f.company, lb);
        const QVariantList after = later(db, QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE 1") + lc, lb,
                                         QStringLiteral("Date"), end);
        if (!after.isEmpty())
            v -= num(after.value(0));
        b.v1 = b.v2 = b.v3 = RoundToDecimals(2, v);
    } else if (kind.compare(QLatin1String("Person"), Qt::CaseInsensitive) == 0) {
        // Nets receivable against payable for the lines a staff member handled: 300 on the
        // receivable and 100 on the payable give 200. The list starts with the two values of the
        // IN condition, followed by staff and partner.
        QVariantList binds{books::kReceivable};
        QString cond = QStringLiteral(" AND AccountID IN (?, ?)");
        binds << books::kPayable;
        cond += under(QStringLiteral("PersonID"), f.staff, binds);
        cond += under(QStringLiteral("ClientID"), f.client, binds);
        QVariantList lb = binds;
        QString sql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN AccountID = ? THEN SumTo ELSE -SumTo END), 0) FROM AAAAAAN WHERE 1") + cond;
        // The CASE stands in the select list, ahead of the WHERE, so its value has to be put in
        // front of those already collected. Appending it would shift every other value by one
        // place.
        lb.prepend(books::kReceivable);
        sql += companyCondition(QStringLiteral("CompanyID"), f.company, lb);
        if (!end.isEmpty()) {
            sql += QStringLiteral(" AND Date < ?");
            lb << dayAfter(end);
        }
        b.v1 = b.v2 = b.v3 = RoundToDecimals(2, db.scalar(sql, lb).toDouble());
    } else if (kind.compare(QLatin1String("Ware"), Qt::CaseInsensitive) == 0
               || kind.compare(QLatin1String("Maintain"), Qt::CaseInsensitive) == 0) {
        // The lots of the stock type now less the movements after the day.
        const int stockType = kind.compare(QLatin1String("Ware"), Qt::CaseInsensitive) == 0 ? 0 : 1;
        QVariantList binds{stockType};
        QString cond = under(QStringLiteral("WareID"), f.ware, binds);
        // For type 1 the store may hold a borrowed or lent code, which selects a holding and is no
        // StockID; filtering on it would leave nothing, so it is skipped.
        if (stockType == 0 || (f.store.trimmed() != books::kBorrowedStore && f.store.trimmed() != books::kLentStore))
            cond += under(QStringLiteral("StockID"), f.store, binds);
        if (stockType == 0)
            cond += under(QStringLiteral("PositionID"), f.position, binds);
        // The finished condition and its values serve both the lots and the movement log below, so
        // any column named in it must exist in both tables.
        cond += companyCondition(QStringLiteral("CompanyID"), f.company, binds);
        // A sum without GROUP BY returns one row even when nothing matches, and COALESCE makes its
        // figures 0. Reading now[0] depends on that, so adding a GROUP BY would break it for an
        // empty stock.
        const auto now = db.rows(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0), COALESCE(SUM(ReferQuantity), 0), "
                                                "COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE StockType = ?")
                                     + cond,
                                 binds);
        double q = num(now[0].value(0)), r = num(now[0].value(1)), v = num(now[0].value(2));
        const QVariantList after = later(db, QStringLiteral("SELECT COALESCE(SUM(Quantity), 0), COALESCE(SUM(ReferQuantity), 0), "
                                                            "COALESCE(SUM(SumTo), 0) FROM tv_stock_move WHERE StockType = ?")
                                                 + cond,
                                         binds, QStringLiteral("Date"), end);
        if (!after.isEmpty()) {
            q -= num(after.value(0));
            r -= num(after.value(1));
            v -= num(after.value(2));
        }
        // Quantities keep eight decimals and amounts two, which removes the residue left by
        // subtracting floating-point sums.
        b.v1 = RoundToDecimals(8, q);
        b.v2 = RoundToDecimals(8, r);
        b.v3 = RoundToDecimals(2, v);
    } else if (kind.compare(QLatin1String("BorrowLend"), Qt::CaseInsensitive) == 0
               || kind.compare(QLatin1String("WeiTuo"), Qt::CaseInsensitive) == 0
               || kind.compare(QLatin1String("ShouTuo"), Qt::CaseInsensitive) == 0) {
        // The partner holdings: their log (the opening included) up to the day.
        const QStringList codes = kind.compare(QLatin1String("BorrowLend"), Qt::CaseInsensitive) == 0 ? lendCodes(f.store)
            : kind.compare(QLatin1String("WeiTuo"), Qt::CaseInsensitive) == 0                        ? QStringList{QStringLiteral("9999900002")}
                                                                                                     : QStringList{QStringLiteral("9999900003")};
        QVariantList binds;
        QString sql = QStringLiteral("SELECT COALESCE(SUM(M.Quantity), 0), COALESCE(SUM(M.ReferQuantity), 0), COALESCE(SUM(M.SumTo), 0) "
                                     "FROM tv_partner_move M JOIN tv_partner_stock S ON S.HoldingID = M.HoldingID WHERE S.Code IN (%1)")
                          .arg(codeList(codes));
        sql += under(QStringLiteral("S.ClientID"), f.client, binds);
        sql += under(QStringLiteral("S.WareID"), f.ware, binds);
        sql += companyCondition(QStringLiteral("S.CompanyID"), f.company, binds);
        // The log is summed from its start, so the date limit is all that turns the current
        // balance into an earlier one and no later part needs subtracting.
        if (!end.isEmpty()) {
            sql += QStringLiteral(" AND M.Date < ?");
            binds << dayAfter(end);
        }
        const auto r = db.rows(sql, binds);
        // Quantities are reported for borrow/lend alone. The consignment kinds repeat the amount
        // in all three fields, so v1 must not be read as a quantity there.
        if (kind.compare(QLatin1String("BorrowLend"), Qt::CaseInsensitive) == 0) {
            b.v1 = RoundToDecimals(8, num(r[0].value(0)));
            b.v2 = RoundToDecimals(8, num(r[0].value(1)));
            b.v3 = RoundToDecimals(2, num(r[0].value(2)));
        } else {
            b.v1 = b.v2 = b.v3 = RoundToDecimals(2, num(r[0].value(2)));
        }
    } else if (kind.compare(QLatin1String("Send"), Qt::CaseInsensitive) == 0) {
        // The account value goes in first, to match the leading condition. The condition is built
        // in a statement of its own so that `binds` is complete before sumLines copies it.
        QVariantList binds{books::kSendGoods};
        const QString cond = QStringLiteral(" AND AccountID = ?") + under(QStringLiteral("ClientID"), f.client, binds);
        b.v1 = b.v2 = b.v3 = RoundToDecimals(2, sumLines(cond, binds));
    } else {
        // An unknown kind leaves `out` untouched, since it is written only after one of the
        // branches has finished.
        return false;
    }
    *out = b;
    return true;
}

// ---- the statement ------------------------------------------------------------------------------

namespace {

// Goods types whose rows the statement lists, with the sign of their effect on the partner's
// net receivable: sales up, their returns down; purchases down, their returns up.
const QString kGoodsSign = QStringLiteral(
    "(CASE WHEN G.BillType IN (115, 121, 226, 152, 166, 113, 225) THEN 1 WHEN G.BillType IN (116, 227, 112, 122, 224, 163) THEN -1 "
    "WHEN G.BillType = 156 THEN 1 ELSE 0 END)");
// Holds the same types as the sign expression above, and the two must change together: a type
// listed here alone would appear with quantity 0. The list also separates goods bills, whose
// payment and discount rows are shown, from other bills, whose partner account lines are.
const QString kGoodsTypes = QStringLiteral("112, 113, 115, 116, 121, 122, 152, 156, 163, 166, 224, 225, 226, 227");
// The types of the list of bills not fully invoiced.
const QString kInvoiceTypes = QStringLiteral("112, 113, 115, 116, 121, 122, 171, 172, 177, 178, 180, 224, 225, 226, 227, 228, 229");

} // namespace

// Builds one query from four selects joined by UNION ALL: sale goods, purchase goods, the money
// rows of goods bills, and the partner account lines of other bills. Names and collation marks are
// joined to the combined rows afterwards, and the filter is applied to those marks. Returns false
// and leaves `q` alone for an unknown filter.
bool statementQuery(const QString& company, const QString& client, const QString& from, const QString& to, const QString& filter,
                    BookQuery* q)
{
    // Just these four words pass. The check also lets the mode be written into the SQL text
    // further down, as by then it can be no other string than "0" or "1" there.
    const QString mode = filter.trimmed();
    if (mode != QLatin1String("DoNotCare") && mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("3"))
        return false;
    const QString figures = QStringLiteral("R.FigureLength AS FigureLength, R.FigureWidth AS FigureWidth, R.FigureHeight AS FigureHeight, "
                                           "R.FigureColor AS FigureColor, R.FigureCustom1 AS FigureCustom1, R.FigureCustom2 AS "
                                           "FigureCustom2");
    // Ledger lines have no such fields, but the selects of a UNION need the same number of columns
    // in the same order, so a change to one list must be made in the other.
    const QString noFigures = QStringLiteral("0 AS FigureLength, 0 AS FigureWidth, 0 AS FigureHeight, '' AS FigureColor, '' AS "
                                             "FigureCustom1, '' AS FigureCustom2");
    // The bill's fields; the partner is the bill's, or the line's where the line names it.
    auto head = [](const QString& table, const QString& partner = QStringLiteral("G.ClientID")) {
        return QStringLiteral("G.BillID AS BillID, G.BillType AS BILLTYPE, %1 AS \"table\", G.Date AS DATE, G.Number AS NUMBER, "
                              "G.Summary AS Summary, %2 AS ClientID, G.PersonID AS PersonID, G.FreightID AS FreightID, "
                              "G.InvoiceType AS InvoiceType, G.InvoiceNo AS InvoiceNo, G.SumTo AS BillSumTo, G.OldAbolish AS "
                              "OldAbolish, CASE WHEN G.OldAbolish = 'T' THEN 0 ELSE 1 END AS CanCheck")
            .arg(table, partner);
    };
    // One list serves all four selects. Each call of `scope` appends to it, so the calls must run
    // in the order in which the selects are finally joined; moving one means moving the other.
    QVariantList binds;
    auto scope = [&](QString& sql, const QString& partner = QStringLiteral("G.ClientID")) {
        sql += within(QStringLiteral("G.Date"), from, to, binds);
        sql += under(partner, client, binds);
        sql += companyCondition(QStringLiteral("G.CompanyID"), company, binds);
    };
    // Ware lines, from the sale-side and the purchase-side rows: the quantity carries the sign of
    // the effect, the amount none.
    QStringList goodsParts;
    for (const char* rows : {"AAAAABB", "AAAAAAP"}) {
        // Quantity is the type's sign, flipped for a reversal, times the absolute quantity: 3
        // pieces of type 116 give -3, and its reversal gives 3. Ware lines have no ledger account
        // of their own, so the stock goods account is filled in, and the "3" filter later
        // recognises them by it.
        QString part = QStringLiteral("SELECT %1, R.BillDetailID AS BillDetailID, R.WareID AS WareID, R.UnitID AS UnitID, %2 * (CASE WHEN "
                                      "G.Abolish = 'T' THEN -1 ELSE 1 END) * abs(R.Quantity) AS Quantity, R.TaxPrice AS TaxPrice, "
                                      "R.TaxPrice AS PRICE, abs(R.TaxSumTo) AS TaxSumTo, %3, '%4' AS AccountID, 1001 AS Orientation FROM "
                                      "%6 R JOIN AAAAABG G ON G.BillID = R.BillID WHERE G.Draft = 2 AND R.WareID <> '' AND G.BillType "
                                      "IN (%5)")
                           .arg(head(QLatin1Char('\'') + QString::fromLatin1(rows).toLower() + QLatin1Char('\'')), kGoodsSign, figures,
                                books::kStockGoods, kGoodsTypes, QLatin1String(rows));
        scope(part);
        goodsParts << part;
    }
    const QString goods = goodsParts.join(QStringLiteral(" UNION ALL "));
    // Money lines: a goods bill's money rows (paid, discount), of the bill's partner; any other
    // bill's lines on the partner accounts, of the partner each line names, whatever the bill's
    // header names (a voucher names none); SumTo as booked, negated on the advance received.
    const QString moneyLine = QStringLiteral("SELECT %1, L.BillDetailID AS BillDetailID, '' AS WareID, '' AS UnitID, 0 AS Quantity, "
                                             "0 AS TaxPrice, 0 AS PRICE, CASE WHEN L.AccountID = '%2' THEN -L.SumTo ELSE L.SumTo END AS "
                                             "TaxSumTo, %3, L.AccountID AS AccountID, CASE WHEN L.Orientation = 0 THEN 1001 ELSE "
                                             "L.Orientation END AS Orientation FROM AAAAAAN L JOIN AAAAABG G ON G.BillID = L.BillID "
                                             "WHERE G.Draft = 2 AND ");
    // For goods bills just orientations 1010 and 1011 are taken. Their other ledger lines record
    // the goods again, which the ware lines already show.
    QString money = moneyLine.arg(head(QStringLiteral("'aaaaaan'")), books::kPreReceive, noFigures)
                    + QStringLiteral("G.BillType IN (%1) AND L.Orientation IN (1010, 1011)").arg(kGoodsTypes);
    scope(money);
    // The line's partner has to be used twice, in the column shown and in the filter of the
    // `scope` call below. If the two differed, rows would be listed under a partner other than the
    // one asked for.
    QString partnerLines = moneyLine.arg(head(QStringLiteral("'aaaaaan'"), QStringLiteral("L.ClientID")), books::kPreReceive, noFigures)
                           + QStringLiteral("G.BillType NOT IN (%1) AND L.AccountID IN ('%2', '%3', '%4', '%5')")
                                 .arg(kGoodsTypes, books::kReceivable, books::kPayable, books::kPreReceive, books::kPrePay);
    scope(partnerLines, QStringLiteral("L.ClientID"));
    money += QStringLiteral(" UNION ALL ") + partnerLines;
    // The bill types' names once, not looked for on every line.
    QString sql = QStringLiteral("WITH T AS MATERIALIZED (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ GROUP BY BillType) "
                                 "SELECT X.*, T.LongName AS BillTypeName, E.LongName AS eLongName, B.LongName AS bLongName, "
                                 "F.LongName AS FreightName, P.CodeName AS PCodeName, P.LongName AS PLongName, P.Standard AS Standard, "
                                 "P.WareType AS WareType, COALESCE(U.LongName, P.UnitName0) AS UnitName, A.LongName AS ALongName, "
                                 "COALESCE(C.GroupNo, 0) AS CurrentAccount, COALESCE(C.Mark, 0) AS dInvoiceTag, "
                                 "COALESCE(C.InvoiceSumTo, 0) AS InvoiceSumTo, COALESCE(C.Memo, '') AS Memo FROM (")
        + goods + QStringLiteral(" UNION ALL ") + money
        + QStringLiteral(") X LEFT JOIN tv_collate C ON C.BillDetailID = X.BillDetailID LEFT JOIN T ON T.BillType = X.BILLTYPE "
                         "LEFT JOIN AAAAADG E ON E.SelfID = "
                         "X.PersonID LEFT JOIN AAAAABY B ON B.SelfID = X.ClientID LEFT JOIN AAAAACL F ON F.SelfID = X.FreightID "
                         "LEFT JOIN AAAAAFT P ON P.SelfID = X.WareID LEFT JOIN AAAAAFN U ON U.SelfID = X.UnitID LEFT JOIN AAAAAAC "
                         "A ON A.SelfID = X.AccountID WHERE 1");
    // A row without a collation record counts as mark 0, so "0" also finds rows that were never
    // touched. In mode "3" a ware line of 100 with 60 invoiced stays, since 40 is open, and one
    // with 99.998 invoiced drops out. Money lines of the listed types stay regardless, because the
    // amount test applies to the stock goods account alone.
    if (mode == QLatin1String("0") || mode == QLatin1String("1"))
        sql += QStringLiteral(" AND COALESCE(C.Mark, 0) = %1").arg(mode);
    else if (mode == QLatin1String("3"))
        sql += QStringLiteral(" AND X.BILLTYPE IN (%1) AND (X.AccountID <> '%2' OR abs(X.TaxSumTo) - COALESCE(C.InvoiceSumTo, 0) > 0.005)")
                   .arg(kInvoiceTypes, books::kStockGoods);
    sql += QStringLiteral(" ORDER BY X.DATE, X.BillID, X.BillDetailID");
    q->sql = sql;
    // Copied after the last `scope` call, when the list holds the values of all four selects.
    q->binds = binds;
    return true;
}

// Gives the comma-separated text for use inside an IN list, the same one the "3" filter uses, so
// callers stay in line with the statement.
QString invoiceableTypes()
{
    return kInvoiceTypes;
}

// Compared trimmed and in lower case, the form in which the statement reports its table names.
// These are the four tables that postedRow searches.
bool isStatementTable(const QString& table)
{
    static const QSet<QString> known{QStringLiteral("aaaaabb"), QStringLiteral("aaaaaap"), QStringLiteral("aaaaaat"),
                                     QStringLiteral("aaaaaan")};
    return known.contains(table.trimmed().toLower());
}

namespace {

// The row's bill and type, its amount (|TaxSumTo| for goods, |SumTo| for money) and whether it is
// a ware row, from the posted tables; false when no posted row has the id.
struct PostedRow
{
    qint64 billId = 0;
    int billType = 0;
    double amount = 0;
    bool ware = false;
    // Lower case, so that it can be compared with the name a caller passes back from the
    // statement.
    QString table;
    // True when either the bill was reversed or it is itself the reversal; both save functions
    // refuse such rows.
    bool reversed = false;
};

// Tries the tables in turn and stops at the first that has the id, so detail ids are expected to
// be unique across all four. `r` is filled just when a row is found.
bool postedRow(Db& db, qint64 detailId, PostedRow* r)
{
    for (const char* t : {"AAAAABB", "AAAAAAP", "AAAAAAT", "AAAAAAN"}) {
        // The ledger table holds its amount in SumTo, the goods tables in TaxSumTo, so the column
        // must be chosen per table or the query would name one that does not exist there.
        const bool money = QLatin1String(t) == QLatin1String("AAAAAAN");
        const auto v = db.rows(QStringLiteral("SELECT BillID, BillType, %1, WareID FROM %2 WHERE BillDetailID = ?")
                                   .arg(money ? QStringLiteral("abs(SumTo)") : QStringLiteral("abs(TaxSumTo)"), QLatin1String(t)),
                               {detailId});
        if (v.isEmpty())
            continue;
        r->billId = v[0].value(0).toLongLong();
        r->billType = v[0].value(1).toInt();
        r->amount = v[0].value(2).toDouble();
        // A ledger line counts as money even if it names a ware, so no invoiced amount can be
        // stored on it.
        r->ware = !money && !v[0].value(3).toString().trimmed().isEmpty();
        r->table = QString::fromLatin1(t).toLower();
        // A red-reversed bill (the original or its copy) takes no statement marks.
        r->reversed = db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND (OldAbolish = 'T' OR Abolish = 'T')"),
                                {r->billId})
                          .isValid();
        return true;
    }
    return false;
}

} // namespace

// Stores the settlement group and memo of one statement row. Returns 0 when saved and -1 when the
// table name is unknown, the row does not exist, its bill is reversed or the row lies in another
// table than the one named.
int saveCollateGroupNo(Db& db, qint64 detailId, qint64 group, const QString& memo, const QString& table)
{
    PostedRow r;
    // The order matters: `r` is filled by postedRow, so the reversal flag can be read only after
    // that call has succeeded.
    if (!isStatementTable(table) || !postedRow(db, detailId, &r) || r.reversed)
        return -1;
    // The table the statement reported the row in; the name only picks, it never reaches SQL.
    if (table.trimmed().toLower() != r.table)
        return -1;
    // One record per detail id. On a second save just group, memo and table name are replaced, so
    // the mark and the invoiced amount set through saveCollateRow survive.
    db.run(QStringLiteral("INSERT INTO tv_collate (BillDetailID, BillID, BillType, TableName, GroupNo, Memo) VALUES (?, ?, ?, ?, ?, ?) "
                          "ON CONFLICT (BillDetailID) DO UPDATE SET GroupNo = excluded.GroupNo, Memo = excluded.Memo, "
                          "TableName = excluded.TableName"),
           {detailId, r.billId, r.billType, r.table, group, memo});
    return 0;
}

// Stores mark, invoiced amount and memo of one row, with the same return values as
// saveCollateGroupNo. The memo is shared between the two functions, so the later save wins.
int saveCollateRow(Db& db, int billType, qint64 billId, qint64 detailId, double invoiced, const QString& memo, int mark)
{
    PostedRow r;
    // The bill id and type sent by the caller must agree with the posted row. This stops a stale
    // or mixed-up request from marking a row of another bill.
    if (!postedRow(db, detailId, &r) || r.billId != billId || r.billType != billType || r.reversed)
        return -1;
    // A tiny negative amount passes as floating-point noise, and the mark is limited to the 0 and
    // 1 that the statement filters on.
    if (invoiced < -0.000001 || (mark != 0 && mark != 1))
        return -1;
    // Only a ware line is invoiced, and never above its amount.
    if (invoiced > 0.000001 && (!r.ware || invoiced > r.amount + 0.005))
        return -1;
    // The amount is rounded to two decimals on the way in, so for a row of 100 an entry of 100.004
    // passes the tolerance above and is stored as 100. On a repeated save the group number stays
    // as it was, since the update does not name it.
    db.run(QStringLiteral("INSERT INTO tv_collate (BillDetailID, BillID, BillType, TableName, Mark, InvoiceSumTo, Memo) VALUES "
                          "(?, ?, ?, ?, ?, ?, ?) ON CONFLICT (BillDetailID) DO UPDATE SET Mark = excluded.Mark, InvoiceSumTo = "
                          "excluded.InvoiceSumTo, Memo = excluded.Memo"),
           {detailId, r.billId, r.billType, r.table, mark, RoundToDecimals(2, invoiced), memo});
    return 0;
}

} // namespace tarvo::engine
