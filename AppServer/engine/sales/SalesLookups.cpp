/*
 * Builds and runs the queries behind price look-ups, bill discounts, partner history, takings,
 * month comparison, watched wares and sell-through, and keeps the watch list one of them reads.
 * Most turn their filters into a SalesLineScope, wrap the SELECT from salesLinesSql() as a
 * subquery and pass the finished text to stepped(), which returns the rows as a stream.
 * Placeholders are positional, so binds must be appended in the order their fragments stand in the
 * final text. Queries with a seesCost flag write a constant 0 into the SQL in place of purchase
 * prices or costs when the flag is off.
 */
#include "SalesLookups.h"
#include "CompanyScope.h"
#include "SalesLines.h"

namespace tarvo::engine {

namespace {

// Both account ids are ten characters long, the length moneyTaken() cuts an account id to before
// it compares, so an account below one of them counts towards it. An id of another length would
// need that cut changed too.
const QString kCashAccount = QStringLiteral("0000100003");
const QString kBankAccount = QStringLiteral("0000100004");
// The types whose money counts against a sale: returns give back.
const QString kReturnTypes = QStringLiteral("116, 227");
// Used twice for the same purpose: moneyTaken() sums the money of these types, and goodsSaleStat()
// picks the receipts to show by them. Both have to work from one list, or a receipt would be
// picked without its money.
const QString kReceiptTypes = QStringLiteral("171, 180, 229");

// The count is read after stepTo(-1), so keep the two calls in that order. A caller with no use
// for the total passes a null count. The stream belongs to the caller.
std::unique_ptr<RowStream> stepped(Db& db, const QString& text, const QVariantList& binds, int* count)
{
    auto rows = std::make_unique<RowStream>(db.statement(text, binds));
    rows->stepTo(-1);
    if (count)
        *count = rows->rows();
    return rows;
}

// The unit price as an SQL expression: an amount of 30.0 over a quantity of 4 gives 7.5, and a
// quantity of 0 gives 0 where SQLite's division would give NULL. The arguments are pasted in
// without brackets, so pass plain columns, not sums.
QString price(const QString& amount, const QString& quantity)
{
    return QStringLiteral("CASE WHEN %2 <> 0 THEN %1 / %2 ELSE 0 END").arg(amount, quantity);
}

// The id is trimmed before the test, so a filter of blanks alone also means no filter.
bool all(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
}

// " AND column in the subtree of id".
QString under(const QString& column, const QString& id, QVariantList& binds)
{
    // No text and no bind, so placeholders and binds still match in number.
    if (all(id))
        return QString();
    // Bound twice, once for the length and once for the comparison. With the id 0000100003, the
    // record 0000100003 itself and 000010000300001 below it both pass, because their first ten
    // characters agree. The caller must put the returned text after everything it has already
    // bound.
    binds << id.trimmed() << id.trimmed();
    return QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
}

// The entered money rows (AAAAAAN) of the posted bills: the money a sale took (1010, signed
// against returns) and what receipts took into cash or bank, each with the cash and bank parts.
// Columns BillID, HK, XJ, YH.
QString moneyTaken()
{
    const QString account = QStringLiteral("substr(R.AccountID, 1, 10)");
    // abs() comes first, so the stored sign has no effect: a row of 50 or -50 counts as 50 on a
    // sale and as -50 on a bill of type 116 or 227.
    const QString sign = QStringLiteral("(CASE WHEN G.BillType IN (%1) THEN -abs(R.SumTo) ELSE abs(R.SumTo) END)").arg(kReturnTypes);
    // The six arguments fill %1 to %6 in one pass and leave %7 open; the caller must fill it with
    // a SELECT of bill ids before the text can run. The receipt branch takes only rows on the cash
    // or bank account, so there HK equals XJ + YH. The sale branch takes 1010 rows on whatever
    // account, so HK can hold money that neither part shows.
    return QStringLiteral("SELECT R.BillID AS BillID, SUM(%1) AS HK, SUM(CASE WHEN %2 = '%3' THEN %1 ELSE 0 END) AS XJ, "
                          "SUM(CASE WHEN %2 = '%4' THEN %1 ELSE 0 END) AS YH FROM AAAAAAN R JOIN AAAAABG G ON G.BillID = R.BillID "
                          "WHERE G.Draft = 2 AND G.OldAbolish <> 'T' AND ((G.BillType IN (%5) AND R.Orientation = 1010) OR "
                          "(G.BillType IN (%6) AND R.Orientation <> 0 AND %2 IN ('%3', '%4'))) AND R.BillID IN (%7) GROUP BY R.BillID")
        .arg(sign, account, kCashAccount, kBankAccount,
             [] {
                 QStringList t;
                 for (int x : defaultSaleTypes())
                     t << QString::number(x);
                 return t.join(QStringLiteral(", "));
             }(),
             kReceiptTypes);
}

} // namespace

// Lists priced lines from the cheapest up. Returns have a negative quantity and drop out through
// Quantity > 0; gifts drop out through IsGift = 0, as their price of 0 would otherwise head the
// list. A line whose partner record is not found stays, with a blank name.
std::unique_ptr<RowStream> leastPrices(Db& db, const LeastPricesQuery& q, int* count)
{
    SalesLineScope s;
    s.side = q.sale ? LineSide::Sale : LineSide::Purchase;
    s.company = q.company;
    s.ware = q.ware;
    s.from = q.from;
    s.to = q.to;
    const SqlText lines = salesLinesSql(s);
    // For purchases without the cost right the price is the literal 0. The ORDER BY then falls
    // through to date and bill, so not even the order of the rows tells which purchase was
    // cheapest.
    const QString p = q.sale || q.seesCost ? price(QStringLiteral("L.SumTo"), QStringLiteral("L.Quantity")) : QStringLiteral("0");
    const QString text = QStringLiteral("SELECT L.Date AS DATE, COALESCE(B.LongName, '') AS LongName, %1 AS PRICE, L.BillID AS BillID, "
                                        "L.BillType AS BILLTYPE FROM (%2) L LEFT JOIN AAAAABY B ON B.SelfID = L.ClientID "
                                        "WHERE L.IsGift = 0 AND L.Quantity > 0 ORDER BY PRICE, L.Date, L.BillID, L.BillDetailID")
                             .arg(p, lines.text);
    return stepped(db, text, lines.binds, count);
}

// Check a kind here before calling salePreferential(), which has no error for an unknown one:
// anything but E, K or D is grouped by client there, just like B.
bool isSalePreferentialKind(QChar kind)
{
    return kind == QLatin1Char('B') || kind == QLatin1Char('E') || kind == QLatin1Char('K') || kind == QLatin1Char('D');
}

// Sums lines and discounts to one row per bill before joining them; joined line by line, a bill's
// discount would count once for each goods line. A sale of 113.00 with a discount of 13.00 leaves
// 100.00 to receive, and its full return gives -113.00, -13.00 and -100.00. Groups whose discount
// rounds to 0.00 are left out, also when sales and returns cancel each other.
std::unique_ptr<RowStream> salePreferential(Db& db, const SalePreferentialQuery& q)
{
    SalesLineScope s;
    s.company = q.company;
    s.client = q.client;
    s.staff = q.staff;
    s.store = q.store;
    s.from = q.from;
    s.to = q.to;
    const SqlText lines = salesLinesSql(s);
    QString dim = QStringLiteral("M.ClientID"), table = QStringLiteral("AAAAABY");
    if (q.kind == QLatin1Char('E'))
        dim = QStringLiteral("M.PersonID"), table = QStringLiteral("AAAAADG");
    else if (q.kind == QLatin1Char('K'))
        dim = QStringLiteral("M.StockID"), table = QStringLiteral("AAAAAEO");
    else if (q.kind == QLatin1Char('D'))
        dim = QStringLiteral("M.projectid"), table = QStringLiteral("AAAAABS");
    // A bill's amount with tax over its goods, and the discount its 1011 rows granted (given
    // back on a return).
    const QString text =
        QStringLiteral("WITH G AS MATERIALIZED (SELECT L.BillID AS BillID, SUM(L.TaxSumTo) AS TaxSumTo FROM (%1) L "
                       "GROUP BY L.BillID), "
                       "D AS (SELECT R.BillID AS BillID, SUM(abs(R.SumTo)) AS Pref FROM AAAAAAN R WHERE R.Orientation = 1011 "
                       "AND R.BillID IN (SELECT BillID FROM G) GROUP BY R.BillID), "
                       "X AS (SELECT %2 AS SelfID, SUM(G.TaxSumTo) AS TaxAtion, "
                       "SUM(COALESCE(D.Pref, 0) * CASE WHEN M.BillType IN (%3) THEN -1 ELSE 1 END) AS Pref "
                       "FROM G JOIN AAAAABG M ON M.BillID = G.BillID LEFT JOIN D ON D.BillID = G.BillID GROUP BY %2) "
                       "SELECT X.SelfID AS SelfID, COALESCE(T.CodeName, '') AS CodeName, COALESCE(T.LongName, '') AS LongName, "
                       "round(X.TaxAtion, 2) AS TaxAtion, round(X.Pref, 2) AS PreferentialSumTo, round(X.TaxAtion - X.Pref, 2) AS ReceiveSumTo "
                       "FROM X LEFT JOIN %4 T ON T.SelfID = X.SelfID WHERE round(X.Pref, 2) <> 0 ORDER BY X.SelfID")
            .arg(lines.text, dim, kReturnTypes, table);
    return stepped(db, text, lines.binds, nullptr);
}

// Returns false for a blank or unknown ware and then leaves *rows and *stock as they were, so test
// the result before using either.
bool warePriceHistory(Db& db, const PriceHistoryQuery& q, std::unique_ptr<RowStream>* rows, double* stock)
{
    if (q.ware.trimmed().isEmpty() || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ?"), {q.ware.trimmed()}).isValid())
        return false;
    QVariantList binds;
    QStringList parts;
    // K is 0 for sales and 1 for purchases, which puts all sale prices first, the newest on top in
    // each group. Each round appends its SELECT and its binds together, so the binds follow the
    // order of the UNION ALL.
    for (const bool sale : {true, false}) {
        SalesLineScope s;
        s.side = sale ? LineSide::Sale : LineSide::Purchase;
        s.company = q.company;
        s.ware = q.ware;
        const SqlText lines = salesLinesSql(s);
        // Without the cost right the purchase rows stay in the list with their date and bill, but
        // price and amount both become 0, since the amount is a cost figure as well.
        const bool masked = !sale && !q.seesCost;
        parts << QStringLiteral("SELECT %1 AS K, '%2' AS jglx, %3 AS Discountprice, L.Date AS date, L.Number AS number, "
                                "G.Summary AS summary, COALESCE(E.LongName, '') AS AuditingName1, %4 AS SumTo, L.BillID AS BillID, "
                                "L.BillDetailID AS BillDetailID FROM (%5) L JOIN AAAAABG G ON G.BillID = L.BillID "
                                "LEFT JOIN AAAAADG E ON E.SelfID = L.PersonID WHERE L.IsGift = 0 AND L.Quantity > 0")
                     .arg(sale ? 0 : 1)
                     .arg(sale ? QStringLiteral("售价") : QStringLiteral("进价"),
                          masked ? QStringLiteral("0") : price(QStringLiteral("L.SumTo"), QStringLiteral("L.Quantity")),
                          masked ? QStringLiteral("0") : QStringLiteral("L.SumTo"), lines.text);
        binds += lines.binds;
    }
    *rows = stepped(db,
                    QStringLiteral("SELECT jglx, Discountprice, date, number, summary, AuditingName1, SumTo FROM (%1) "
                                   "ORDER BY K, date DESC, BillID DESC, BillDetailID DESC")
                        .arg(parts.join(QStringLiteral(" UNION ALL "))),
                    binds, nullptr);
    // The ware is bound first because WareID = ? stands before the company condition. The figure
    // is the stock as it is now, not at the time of some listed line.
    QVariantList sb{q.ware.trimmed()};
    const QString cond = companyCondition(QStringLiteral("CompanyID"), q.company.trimmed(), sb);
    *stock = db.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE StockType = 0 AND WareID = ?%1").arg(cond), sb)
                 .toDouble();
    return true;
}

// Lists a partner's posted bills, newest first, and works out one net balance. A blank or unknown
// client returns false with the outputs untouched. V cuts the bill type names to one row per type;
// a type with two names would otherwise list each of its bills twice.
bool clientBillHistory(Db& db, const ClientHistoryQuery& q, std::unique_ptr<RowStream>* rows, int* payable, double* balance)
{
    const QString client = q.client.trimmed();
    if (client.isEmpty() || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ?"), {client}).isValid())
        return false;
    QVariantList binds{client};
    const QString company = companyCondition(QStringLiteral("M.CompanyID"), q.company.trimmed(), binds);
    // A purchase's amount is the purchase price right's.
    const QString amount = q.seesCost ? QStringLiteral("M.SumTo") : QStringLiteral("CASE WHEN M.BillType IN (112, 113, 119, 122) THEN 0 ELSE M.SumTo END");
    *rows = stepped(db,
                    QStringLiteral("WITH V AS MATERIALIZED (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ GROUP BY BillType) "
                                   "SELECT substr(M.Date, 1, 10) AS date, M.Number AS number, COALESCE(V.LongName, '') AS BillName, "
                                   "M.Summary AS summary, COALESCE(E.LongName, '') AS AuditingName1, %1 AS SumTo, M.BillType AS BillType, "
                                   "M.BillID AS BillID FROM AAAAABG M LEFT JOIN V ON V.BillType = M.BillType "
                                   "LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID "
                                   "WHERE M.ClientID = ? AND M.Draft = 2 AND M.OldAbolish <> 'T'%2 ORDER BY M.Date DESC, M.BillID DESC")
                        .arg(amount, company),
                    binds, nullptr);
    QVariantList bb{client};
    const QString bc = companyCondition(QStringLiteral("CompanyID"), q.company.trimmed(), bb);
    const QList<QVariantList> sums =
        db.rows(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo), 0), COALESCE(SUM(PayableSumTo), 0) FROM AAAAABW WHERE ClientID = ?%1").arg(bc), bb);
    // The two sums are netted to an amount that is not negative, and *payable tells the direction:
    // 300 to receive and 500 to pay give payable 1 and balance 200, the reverse gives 0 and 200.
    // Equal sums give 0 and 0.
    const double receive = sums.value(0).value(0).toDouble(), pay = sums.value(0).value(1).toDouble();
    *payable = pay > receive ? 1 : 0;
    *balance = pay > receive ? pay - receive : receive - pay;
    return true;
}

// Kind D lists the sale bills of one day, M the days of one period and Y the periods of a fiscal
// year. Bills are summed from their lines first, so that the money taken, which is kept per bill,
// joins one row and is not multiplied by the number of goods lines.
std::unique_ptr<RowStream> goodsSaleStat(Db& db, const GoodsSaleStatQuery& q, int* count)
{
    SalesLineScope s;
    s.company = q.company;
    s.client = q.client;
    s.staff = q.staff;
    s.department = q.department;
    s.store = q.store;
    const bool day = q.kind == QLatin1Char('D');
    if (day) {
        s.from = s.to = q.day;
    } else {
        s.fiscalYear = q.fiscalYear;
        s.throughBills = q.kind == QLatin1Char('M');
    }
    const SqlText lines = salesLinesSql(s);
    QVariantList binds = lines.binds;
    QString where = QStringLiteral("1");
    if (q.kind == QLatin1Char('M')) {
        where = QStringLiteral("L.Period = ?");
        // Added after the binds of the lines, because the WHERE that uses it follows their
        // subquery.
        binds << q.month;
    }
    // Per sale bill: its income and cost (a gift's cost too); then what each took.
    const QString bills = QStringLiteral("SELECT L.BillID AS BillID, MIN(L.Period) AS Period, MIN(L.Date) AS Date, "
                                         "SUM(L.SumTo) AS XS, SUM(L.CostSumTo) AS CB FROM (%1) L WHERE %2 GROUP BY L.BillID")
                              .arg(lines.text, where);
    // The receipts of the same scope and time.
    QVariantList rbinds;
    QString rcond = QStringLiteral("G.Draft = 2 AND G.OldAbolish <> 'T' AND G.BillType IN (%1)").arg(kReceiptTypes);
    rcond += companyCondition(QStringLiteral("G.CompanyID"), q.company.trimmed(), rbinds);
    rcond += under(QStringLiteral("G.ClientID"), q.client, rbinds);
    rcond += under(QStringLiteral("G.PersonID"), q.staff, rbinds);
    rcond += under(QStringLiteral("G.projectid"), q.department, rbinds);
    if (day) {
        rcond += QStringLiteral(" AND G.Date >= ? AND G.Date < ?");
        rbinds << q.day << q.day + QStringLiteral("~");
    } else {
        rcond += QStringLiteral(" AND G.FiscalYear = ?");
        rbinds << q.fiscalYear;
        if (q.kind == QLatin1Char('M')) {
            rcond += QStringLiteral(" AND G.Period = ?");
            rbinds << q.month;
        }
    }
    // This is an aggregate, so a statement that uses it needs a GROUP BY that fits. The day list
    // groups by B.BillID for this reason, although B already has one row per bill.
    const QString cost = q.seesCost ? QStringLiteral("round(SUM(CB), 2)") : QStringLiteral("0");
    QString text;
    if (day) {
        // B comes first in the WITH, as moneyTaken() is limited to its bills. The LEFT JOIN to H
        // keeps a bill that took no money yet, with 0 in the money columns.
        text = QStringLiteral("WITH B AS MATERIALIZED (%1), H AS (%2) "
                              "SELECT G.Number AS Number, COALESCE(C.CodeName, '') AS CodeName, COALESCE(C.LongName, '') AS LongName, "
                              "round(COALESCE(H.HK, 0), 2) AS HKSumTo, round(B.XS, 2) AS XSSumTo, %3 AS CBSumTo, "
                              "round(COALESCE(H.XJ, 0), 2) AS XJHKSumTo, round(COALESCE(H.YH, 0), 2) AS YHHKSumTo, G.InvoiceSumTo AS InvoiceSumTo, "
                              "G.BillID AS BillID FROM B JOIN AAAAABG G ON G.BillID = B.BillID LEFT JOIN H ON H.BillID = B.BillID "
                              "LEFT JOIN AAAAABY C ON C.SelfID = G.ClientID GROUP BY B.BillID ORDER BY G.Date, B.BillID")
                   .arg(bills, moneyTaken().arg(QStringLiteral("SELECT BillID FROM B")), cost);
        return stepped(db, text, binds, count);
    }
    // Periods or days: the sale bills' figures and money, and the receipts of their own.
    const QString key = q.kind == QLatin1Char('Y') ? QStringLiteral("Period") : QStringLiteral("Date");
    const QString out = q.kind == QLatin1Char('Y') ? QStringLiteral("Month1") : QStringLiteral("Date1");
    // The stored date may carry a time. Cut to its first ten characters, a receipt falls into the
    // same group as the sale bills of that day.
    const QString receiptKey = q.kind == QLatin1Char('Y') ? QStringLiteral("G.Period") : QStringLiteral("substr(G.Date, 1, 10)");
    // U stacks two kinds of rows under one key: sale bills with income, cost and the money they
    // took, and receipts with money only. A day with a sale of 100 that took 60, and a receipt of
    // 40 for an older bill, shows 100 taken and 100 income. A receipt thus counts on its own day,
    // not on that of the sale. Keys where income, money and cost are all 0 are dropped.
    text = QStringLiteral("WITH B AS MATERIALIZED (%1), R AS MATERIALIZED (SELECT G.BillID AS BillID, %2 AS K FROM AAAAABG G WHERE %3), "
                          "H AS (%4), "
                          "U AS (SELECT B.%5 AS K, COALESCE(H.HK, 0) AS HK, B.XS AS XS, B.CB AS CB FROM B LEFT JOIN H ON H.BillID = B.BillID "
                          "UNION ALL SELECT R.K, COALESCE(H.HK, 0), 0, 0 FROM R JOIN H ON H.BillID = R.BillID) "
                          "SELECT K AS %6, round(SUM(HK), 2) AS HKSumTo, round(SUM(XS), 2) AS XSSumTo, %7 AS CBSumTo FROM U GROUP BY K "
                          "HAVING SUM(XS) <> 0 OR SUM(HK) <> 0 OR SUM(CB) <> 0 ORDER BY K")
               .arg(bills, receiptKey, rcond,
                    moneyTaken().arg(QStringLiteral("SELECT BillID FROM B UNION ALL SELECT BillID FROM R")), key, out, cost);
    // B stands before R in the text, so its binds go first.
    return stepped(db, text, binds + rbinds, count);
}

std::unique_ptr<RowStream> monthCompare(Db& db, const MonthCompareQuery& q)
{
    QStringList cols;
    QString from;
    QVariantList binds;
    if (q.kind == QLatin1Char('A')) {
        // An account subject's lines of the year, the reversed pair left out.
        QString cond = QStringLiteral("M.Draft = 2 AND M.OldAbolish <> 'T' AND M.FiscalYear = ?");
        binds << q.fiscalYear;
        cond += companyCondition(QStringLiteral("M.CompanyID"), q.company.trimmed(), binds);
        cond += under(QStringLiteral("R.AccountID"), q.account, binds);
        // The amount is given under both names so that the twelve-month step below serves accounts
        // too. For kind A the Quantity and SumTo columns of a month show the same amount, only
        // SumTo rounded.
        from = QStringLiteral("SELECT M.Period AS Period, R.SumTo AS Quantity, R.SumTo AS SumTo FROM AAAAAAN R JOIN AAAAABG M ON M.BillID = R.BillID "
                              "WHERE %1")
                   .arg(cond);
    } else {
        SalesLineScope s;
        s.side = q.kind == QLatin1Char('B') ? LineSide::Purchase : LineSide::Sale;
        s.company = q.company;
        s.ware = q.ware;
        s.client = q.client;
        s.staff = q.staff;
        s.store = q.store;
        s.fiscalYear = q.fiscalYear;
        const SqlText lines = salesLinesSql(s);
        from = QStringLiteral("SELECT L.Period AS Period, L.Quantity AS Quantity, L.SumTo AS SumTo FROM (%1) L").arg(lines.text);
        binds = lines.binds;
    }
    // Turns rows into columns, a pair for each month: 3 is padded to 03 and gives Quantity03 and
    // SumTo03. A month without lines sums to NULL, which COALESCE makes 0. A line with a period
    // outside 1 to 12 lands in no column.
    for (int m = 1; m <= 12; ++m) {
        const QString n = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        cols << QStringLiteral("COALESCE(SUM(CASE WHEN X.Period = %1 THEN X.Quantity END), 0) AS Quantity%2").arg(m).arg(n)
             << QStringLiteral("round(COALESCE(SUM(CASE WHEN X.Period = %1 THEN X.SumTo END), 0), 2) AS SumTo%2").arg(m).arg(n);
    }
    // With no GROUP BY the result is one row even when there are no lines at all.
    return stepped(db, QStringLiteral("SELECT %1 FROM (%2) X").arg(cols.join(QStringLiteral(", ")), from), binds, nullptr);
}

// OR IGNORE drops a row that breaks a uniqueness rule of the table instead of failing. Company and
// ware are trimmed here and in the functions below that compare them, as they are matched for
// equality.
void watchWare(Db& db, const WareWatchKey& k, const QString& ware, int isSell)
{
    db.run(QStringLiteral("INSERT OR IGNORE INTO tv_ware_watch (OperatorID, CompanyID, WareID, IsSell) VALUES (?, ?, ?, ?)"),
           {k.op, k.company.trimmed(), ware.trimmed(), isSell});
}

// Removes only the mark with this isSell value; a ware watched under the other value too stays on
// the list there.
void unwatchWare(Db& db, const WareWatchKey& k, const QString& ware, int isSell)
{
    db.run(QStringLiteral("DELETE FROM tv_ware_watch WHERE OperatorID = ? AND CompanyID = ? AND WareID = ? AND IsSell = ?"),
           {k.op, k.company.trimmed(), ware.trimmed(), isSell});
}

// One row is enough for the answer, hence LIMIT 1; no row gives an invalid value and so false.
bool watchesAny(Db& db, const WareWatchKey& k)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM tv_ware_watch WHERE OperatorID = ? AND CompanyID = ? LIMIT 1"), {k.op, k.company.trimmed()})
        .isValid();
}

namespace {

// Each ware's purchases and sales of the period (gifts too): WareID, BUYQUANTITY, BUYSumTo,
// SellQUANTITY, SellSumTo.
SqlText buySellPerWare(const QString& company, const QString& from, const QString& to, const QString& ware)
{
    QStringList parts;
    QVariantList binds;
    // Each side fills its own two columns and puts 0 in the other two, so the outer SUM per ware
    // brings both into one row. Purchases of 10, sales of 4 and a sale return of 1 give 10 bought
    // and 3 sold. A ware that moved on one side only gets 0 on the other.
    for (const bool sale : {false, true}) {
        SalesLineScope s;
        s.side = sale ? LineSide::Sale : LineSide::Purchase;
        s.company = company;
        s.from = from;
        s.to = to;
        s.ware = ware;
        const SqlText lines = salesLinesSql(s);
        parts << QStringLiteral("SELECT L.WareID AS WareID, %1 AS BQ, %2 AS BS, %3 AS SQ, %4 AS SS FROM (%5) L")
                     .arg(sale ? QStringLiteral("0") : QStringLiteral("L.Quantity"), sale ? QStringLiteral("0") : QStringLiteral("L.SumTo"),
                          sale ? QStringLiteral("L.Quantity") : QStringLiteral("0"), sale ? QStringLiteral("L.SumTo") : QStringLiteral("0"),
                          lines.text);
        binds += lines.binds;
    }
    return {QStringLiteral("SELECT WareID, SUM(BQ) AS BUYQUANTITY, round(SUM(BS), 2) AS BUYSumTo, SUM(SQ) AS SellQUANTITY, "
                           "round(SUM(SS), 2) AS SellSumTo FROM (%1) GROUP BY WareID")
                .arg(parts.join(QStringLiteral(" UNION ALL "))),
            binds};
}

} // namespace

// Adds up amounts already rounded per ware, so the totals agree with a list of those wares. A
// period without lines still gives one row of zeros.
std::unique_ptr<RowStream> dailyTotals(Db& db, const QString& company, const QString& from, const QString& to)
{
    const SqlText per = buySellPerWare(company, from, to, QString());
    return stepped(db,
                   QStringLiteral("SELECT COALESCE(SUM(BUYQUANTITY), 0) AS BUYQUANTITY, round(COALESCE(SUM(BUYSumTo), 0), 2) AS BUYSumTo, "
                                  "COALESCE(SUM(SellQUANTITY), 0) AS SellQUANTITY, round(COALESCE(SUM(SellSumTo), 0), 2) AS SellSumTo FROM (%1)")
                       .arg(per.text),
                   per.binds, nullptr);
}

// Starts from the watch list, so a watched ware without movement appears with zeros, while one no
// longer found among the wares drops out. A ware watched under two IsSell values gets two rows,
// each with both its purchase and its sale figures.
std::unique_ptr<RowStream> watchedWares(Db& db, const WareWatchKey& k, const QString& from, const QString& to)
{
    const SqlText per = buySellPerWare(k.company, from, to, QString());
    QVariantList binds = per.binds;
    binds << k.op << k.company.trimmed();
    return stepped(db,
                   QStringLiteral("WITH F AS MATERIALIZED (%1) SELECT T.SelfID AS SelfID, T.CodeName AS CodeName, T.LongName AS LongName, "
                                  "T.Standard AS Standard, T.WareType AS WareType, W.IsSell AS IsSell, "
                                  "COALESCE(F.BUYQUANTITY, 0) AS BUYQUANTITY, COALESCE(F.BUYSumTo, 0) AS BUYSumTo, "
                                  "COALESCE(F.SellQUANTITY, 0) AS SellQUANTITY, COALESCE(F.SellSumTo, 0) AS SellSumTo "
                                  "FROM tv_ware_watch W JOIN AAAAAFT T ON T.SelfID = W.WareID LEFT JOIN F ON F.WareID = W.WareID "
                                  "WHERE W.OperatorID = ? AND W.CompanyID = ? ORDER BY W.IsSell, T.CodeName, T.SelfID")
                       .arg(per.text),
                   binds, nullptr);
}

// Check a base here first: sellThrough() takes anything but N, E or O as B, the purchases of the
// period.
bool isSellThroughBase(QChar base)
{
    return base == QLatin1Char('B') || base == QLatin1Char('N') || base == QLatin1Char('E') || base == QLatin1Char('O');
}

// Stacks five SELECTs of eleven columns and sums them per ware. A UNION matches columns by
// position and takes their names from the first SELECT, so a new figure needs its place, or a 0,
// in all five. The pairs are sold, purchased, stock now, stock before the period and goods that
// came in.
std::unique_ptr<RowStream> sellThrough(Db& db, const SellThroughQuery& q, int* count)
{
    QStringList parts;
    QVariantList binds;
    // Sold: the sale lines of the store, deeper discounts left out when a limit is set.
    SalesLineScope sale;
    sale.company = q.company;
    sale.store = q.store;
    sale.from = q.from;
    sale.to = q.to;
    const SqlText sold = salesLinesSql(sale);
    QString discount;
    if (q.discount > 0) {
        // A line's discount rate: 1 (or 0, never set) is none.
        discount = QStringLiteral(" AND (L.Discount <= 0 OR L.Discount >= 1 OR 1 - L.Discount <= ?)");
    }
    parts << QStringLiteral("SELECT L.WareID AS WareID, L.Quantity AS OQ, L.ReferQuantity AS ORQ, 0 AS IQ, 0 AS IRQ, 0 AS NQ, 0 AS NRQ, "
                            "0 AS PQ, 0 AS PRQ, 0 AS XQ, 0 AS XRQ FROM (%1) L WHERE 1%2")
                 .arg(sold.text, discount);
    binds += sold.binds;
    // Bound straight after the sold lines, whose WHERE holds the placeholder. The small addition
    // takes up floating point error: 1 - 0.7 comes out slightly above 0.3, and without it a line
    // at exactly the limit would be left out.
    if (q.discount > 0)
        binds << q.discount + 1e-9;
    // The period's purchases into the store.
    SalesLineScope buy = sale;
    // The copy keeps company, store and dates, so purchases and sales cover the same scope. The
    // discount limit is not part of the scope and applies to sales only.
    buy.side = LineSide::Purchase;
    const SqlText bought = salesLinesSql(buy);
    parts << QStringLiteral("SELECT L.WareID, 0, 0, L.Quantity, L.ReferQuantity, 0, 0, 0, 0, 0, 0 FROM (%1) L").arg(bought.text);
    binds += bought.binds;
    // The store's stock now, and what moved from the period's start on (so the stock before it).
    // The company and store of the stock rows (alias S).
    auto storeScope = [&q](QVariantList& b) {
        // In the order of the text: the company's bind before the store's.
        QString c = companyCondition(QStringLiteral("S.CompanyID"), q.company.trimmed(), b);
        c += under(QStringLiteral("S.StockID"), q.store, b);
        return c;
    };
    QVariantList sb;
    const QString scond = storeScope(sb);
    // The present stock goes into both NQ and PQ; the next SELECT takes the later moves off PQ
    // again.
    parts << QStringLiteral("SELECT S.WareID, 0, 0, 0, 0, S.Quantity, S.ReferQuantity, S.Quantity, S.ReferQuantity, 0, 0 FROM AAAAAEY S "
                            "WHERE S.StockType = 0%1")
                 .arg(scond);
    binds += sb;
    // The stock before the period is worked backwards: 30 now, with +50 and -40 moved since the
    // start, gives 30 - 10 = 20. The moves have no end date on purpose of the sum, as those after
    // the period are also in the present stock.
    QVariantList mb{q.from};
    const QString mcond = storeScope(mb);
    parts << QStringLiteral("SELECT S.WareID, 0, 0, 0, 0, 0, 0, -S.Quantity, -S.ReferQuantity, 0, 0 FROM tv_stock_move S "
                            "WHERE S.StockType = 0 AND S.Date >= ?%1")
                 .arg(mcond);
    binds += mb;
    // Whatever came into the store in the period.
    QVariantList ib{q.from, q.to + QStringLiteral("~")};
    const QString icond = storeScope(ib);
    // Only moves with a positive quantity count, whatever bill caused them. The end bound is the
    // last day plus a tilde, which sorts after the blank or digits of a time, so moves late on
    // that day are included.
    parts << QStringLiteral("SELECT S.WareID, 0, 0, 0, 0, 0, 0, 0, 0, S.Quantity, S.ReferQuantity FROM tv_stock_move S "
                            "WHERE S.StockType = 0 AND S.Quantity > 0 AND S.Date >= ? AND S.Date < ?%1")
                 .arg(icond);
    binds += ib;
    // NQ now, PQ before the period.
    const bool before = q.base == QLatin1Char('E');
    // With base E the columns for the present stock show the stock before the period instead. That
    // base is purchases plus opening stock: 50 bought and 20 on hand before give 70. N divides by
    // the present stock and O by all that came in.
    const QString nowQ = before ? QStringLiteral("F.PQ") : QStringLiteral("F.NQ");
    const QString nowR = before ? QStringLiteral("F.PRQ") : QStringLiteral("F.NRQ");
    QString baseQ = QStringLiteral("F.IQ"), baseR = QStringLiteral("F.IRQ");
    if (q.base == QLatin1Char('N'))
        baseQ = QStringLiteral("F.NQ"), baseR = QStringLiteral("F.NRQ");
    else if (q.base == QLatin1Char('E'))
        baseQ = QStringLiteral("F.IQ + F.PQ"), baseR = QStringLiteral("F.IRQ + F.PRQ");
    else if (q.base == QLatin1Char('O'))
        baseQ = QStringLiteral("F.XQ"), baseR = QStringLiteral("F.XRQ");
    const int d = q.quantityDecimals;
    auto r = [d](const QString& e) { return QStringLiteral("round(%1, %2)").arg(e).arg(d); };
    // Each arg() call fills the lowest markers still open: nine in the first, then %10 and %11,
    // then %12 for the decimals and %13 for the bare base, so the order of the calls matters. Sold
    // quantities are shown negated, 5 sold as -5. A ware is listed when its sold quantity or its
    // base is not 0 after rounding.
    const QString text =
        QStringLiteral("WITH F AS MATERIALIZED (SELECT WareID, SUM(OQ) AS OQ, SUM(ORQ) AS ORQ, SUM(IQ) AS IQ, SUM(IRQ) AS IRQ, SUM(NQ) AS NQ, "
                       "SUM(NRQ) AS NRQ, SUM(PQ) AS PQ, SUM(PRQ) AS PRQ, SUM(XQ) AS XQ, SUM(XRQ) AS XRQ FROM (%1) GROUP BY WareID COLLATE BINARY) "
                       "SELECT T.SelfID AS SelfID, T.CodeName AS CodeName, T.LongName AS LongName, T.Standard AS Standard, "
                       "T.WareType AS WareType, T.ProducingArea AS ProducingArea, -%2 AS OUTSTOCKQUANTITY, -%3 AS OUTSTOCKREFERQUANTITY, "
                       "%4 AS BASESELLQUANTITY, %5 AS BASESELLREFERQUANTITY, %6 AS INSTOCKQUANTITY, %7 AS INSTOCKREFERQUANTITY, "
                       "%8 AS NOWSTOCKQUANTITY, %9 AS NOWSTOCKREFERQUANTITY, %10 AS OTHERSTOCKQUANTITY, %11 AS OTHERSTOCKREFERQUANTITY "
                       "FROM F JOIN AAAAAFT T ON T.SelfID = F.WareID "
                       "WHERE round(F.OQ, %12) <> 0 OR round(%13, %12) <> 0 ORDER BY T.SelfID")
            .arg(parts.join(QStringLiteral(" UNION ALL ")), r(QStringLiteral("F.OQ")), r(QStringLiteral("F.ORQ")), r(baseQ), r(baseR),
                 r(QStringLiteral("F.IQ")), r(QStringLiteral("F.IRQ")), r(nowQ), r(nowR))
            .arg(r(QStringLiteral("F.XQ")), r(QStringLiteral("F.XRQ")))
            .arg(d)
            .arg(baseQ);
    return stepped(db, text, binds, count);
}

} // namespace tarvo::engine
