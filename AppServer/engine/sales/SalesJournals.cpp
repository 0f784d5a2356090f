/*
 * Builds the SQL for lists of posted bills and runs most of it. The trade journal, the spread over
 * stores and the ware tree wrap the signed rows of salesLinesSql and add names, shares or sums;
 * the money journal reads the account rows AAAAAAN directly. Values travel as binds beside the
 * text, so they must be appended in the order in which their question marks stand in the finished
 * statement. The invoicing functions share the table tv_invoice_batch: newInvoiceBatch writes a
 * marker row with BillID 0, addBillToInvoiceBatch and invoiceBatchWares accept a batch only
 * through that row, and the two drop functions clear the table by session or by server run.
 */
#include "SalesJournals.h"
#include "CompanyScope.h"
#include "QueryTree.h"
#include "SalesLines.h"

namespace tarvo::engine {

namespace {


// Joins the numbers for an SQL IN list: 115 and 116 become "115,116". Integers can stand in the
// text itself, so the list adds no binds.
QString typeList(const QList<int>& types)
{
    QStringList t;
    for (int v : types)
        t << QString::number(v);
    return t.join(QLatin1Char(','));
}

// What a bill still owes on, in net-receivable terms (a purchase's open payable counts -): its
// receivable and payable lines with its partner less what money bills settled of it since.
const QString kBillOpen = QStringLiteral(
    "(COALESCE((SELECT SUM(CASE WHEN N.AccountID = '0000100005' THEN N.SumTo WHEN N.AccountID = '0000200001' THEN -N.SumTo ELSE 0 END) "
    "FROM AAAAAAN N WHERE N.BillID = G.BillID AND N.ClientID = G.ClientID), 0) "
    "+ COALESCE((SELECT SUM(S.Effect) FROM tv_settle S JOIN AAAAABG SM ON SM.BillID = S.BillID WHERE S.SettleBillID = G.BillID "
    "AND SM.Draft = 2 AND SM.OldAbolish <> 'T'), 0))");

// A correlated look-up: the statement around it must call the bill table G. MIN brings several
// names of one type down to a single value, and makes a type without a name NULL, which then turns
// into ''.
const QString kBillTypeName = QStringLiteral("COALESCE((SELECT MIN(Q.LongName) FROM AAAAABQ Q WHERE Q.BillType = G.BillType), '')");

} // namespace

// The purchase list is narrower than defaultPurchaseTypes, which also holds 122 and 150. The
// journal therefore has to pass its types explicitly: an empty list would make salesLinesSql fall
// back to the wider default.
QList<int> tradeJournalTypes(bool sale)
{
    return sale ? QList<int>{115, 116, 166, 152, 120, 121, 226, 227} : QList<int>{112, 113, 119, 163, 156, 224, 225};
}

// Works in three steps: a scope for salesLinesSql, the select list for the chosen side, then the
// joins and the bill conditions around them. It only builds text and binds; tradeJournal runs
// them.
SqlText tradeJournalSql(const TradeJournalQuery& q)
{
    SalesLineScope s;
    s.side = q.sale ? LineSide::Sale : LineSide::Purchase;
    // A single type replaces the whole list but does not change the side, which alone picks the
    // table read. The type given has to belong to that side.
    s.billTypes = q.billType > 0 ? QList<int>{q.billType} : tradeJournalTypes(q.sale);
    s.from = q.from;
    s.to = q.to;
    s.company = q.company;
    s.client = q.client;
    s.staff = q.staff;
    s.store = q.store;
    s.department = q.department;
    s.fareType = q.fareType;
    s.withReversed = q.withReversed;
    // A month of a year's lines: found through the bills of its days.
    s.throughBills = true;
    const SqlText lines = salesLinesSql(s);

    // The same choice of table as salesLinesSql makes for the side. The two must agree, because
    // the rows are joined back by BillDetailID, and that id has a meaning only within its own
    // table.
    const QString rows = q.sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP");
    const QString memos = q.sale ? QStringLiteral("AAAAABC") : QStringLiteral("AAAAAAQ");
    // Masked figures leave as 0 for an operator without the cost right.
    auto masked = [&](const QString& expr, bool sale) { return sale == q.sale && !q.seesCost ? QStringLiteral("0") : expr; };
    // L.SumTo is the amount after discount and, like CostSumTo, is already turned to + for a sale.
    // A sale of 200 that cost 150 gives 50; its full return gives -50.
    const QString profit = QStringLiteral("(L.SumTo - L.CostSumTo)");
    // SaleBounty is a percentage of the bill's staff member, and none counts as 0. Dividing by
    // 100.0 instead of 100 keeps SQLite from cutting a whole number down: 5 / 100 would be 0.
    const QString bounty = QStringLiteral("COALESCE(E.SaleBounty, 0) / 100.0");
    // The bill's open part, shared by its goods rows by their amounts with tax.
    // The bill's goods total by its own rows (the bill index), row by row as they are stepped.
    const QString total = QStringLiteral("(SELECT SUM(BR.TaxSumTo) FROM %1 BR WHERE BR.BillID = L.BillID AND BR.WareID <> '')").arg(rows);
    // An open 60 on a bill with rows of 100 and 20 gives 60 * 100 / 120 = 50 and 10. The stored
    // sign of the rows does not matter, as it cancels between row and total. NULLIF turns a total
    // of 0 into NULL and COALESCE then makes the share 0, so no row is lost to a division by zero.
    const QString share = QStringLiteral("COALESCE(%1 * R.TaxSumTo / NULLIF(%2, 0), 0)").arg(kBillOpen, total);
    // Two names swap here: salesLinesSql calls the discounted amount SumTo and the row's
    // undiscounted one RowSumTo, while the journal sends them out as DiscountSumTo and SumTo. The
    // flag given to masked names the journal in which a figure is hidden: prices and amounts
    // marked false become 0 in the purchase journal only, where they are the cost, and stay
    // visible among the sales.
    QStringList cols{
        QStringLiteral("G.Number AS Number"), QStringLiteral("substr(G.Date, 1, 10) AS Date"), kBillTypeName + QStringLiteral(" AS BillTypeName"),
        QStringLiteral("COALESCE(K.LongName, '') AS StockName"), QStringLiteral("COALESCE(E.LongName, '') AS PersonName"),
        QStringLiteral("COALESCE(D.LongName, '') AS BranchName"), QStringLiteral("COALESCE(C.CodeName, '') AS ClientCode"),
        QStringLiteral("COALESCE(C.LongName, '') AS ClientName"), QStringLiteral("COALESCE(C.Telephone, '') AS Telephone"),
        QStringLiteral("COALESCE(C.MovePhone, '') AS MovePhone"), QStringLiteral("COALESCE(C.Linkman, '') AS Linkman"),
        QStringLiteral("COALESCE(C.Address, '') AS Address"), QStringLiteral("COALESCE(AR.LongName, '') AS AreaName"),
        QStringLiteral("COALESCE(T.CodeName, '') AS CodeName"), QStringLiteral("COALESCE(T.LongName, '') AS LongName"),
        QStringLiteral("COALESCE(T.Standard, '') AS Standard"), QStringLiteral("COALESCE(T.WareType, '') AS WareType"),
        QStringLiteral("COALESCE(T.BarCode, '') AS BarCode"), QStringLiteral("COALESCE(T.BrandName, '') AS BrandName"),
        QStringLiteral("COALESCE(T.UnitName0, '') AS UnitName0"), QStringLiteral("L.Quantity AS Quantity"),
        QStringLiteral("L.Quantity AS UnitQuantity"), QStringLiteral("R.ReferUnitRate AS ReferUnitRate"),
        QStringLiteral("L.ReferQuantity AS ReferQuantity"), masked(QStringLiteral("L.Price"), false) + QStringLiteral(" AS Price"),
        masked(QStringLiteral("L.RowSumTo"), false) + QStringLiteral(" AS SumTo"), QStringLiteral("L.Discount AS Discount"),
        masked(QStringLiteral("L.DiscountPrice"), false) + QStringLiteral(" AS DiscountPrice"),
        masked(QStringLiteral("L.SumTo"), false) + QStringLiteral(" AS DiscountSumTo"), QStringLiteral("R.Tax AS Tax"),
        masked(QStringLiteral("L.TaxPrice"), false) + QStringLiteral(" AS TaxPrice"),
        masked(QStringLiteral("L.TaxSumTo"), false) + QStringLiteral(" AS TaxSumTo"),
        QStringLiteral("COALESCE(T.PriceRetail, 0) AS PriceRetail"),
        QStringLiteral("tv_round(L.Quantity * COALESCE(T.PriceRetail, 0), 2) AS RetailSumTo")};
    if (q.sale) {
        // Whatever is worked out from the cost is masked, the bounty on profit included, since the
        // cost could be worked back from it. SaleSumBounty and ReceiveSumTo rest on sale amounts
        // alone and stay. With 200 sold at a cost of 150 and a bounty of 10, Profit is 50,
        // ProfitRate 25, ProfitSumBounty 5 and SaleSumBounty 20. The rate is 0 for an amount of
        // practically nothing, which avoids the division.
        cols << masked(QStringLiteral("L.CostSumTo"), true) + QStringLiteral(" AS CostSumTo")
             << masked(QStringLiteral("tv_round(%1, 2)").arg(profit), true) + QStringLiteral(" AS Profit")
             << masked(QStringLiteral("CASE WHEN ABS(L.SumTo) > 0.000001 THEN tv_round(%1 * 100.0 / L.SumTo, 2) ELSE 0 END").arg(profit), true)
                    + QStringLiteral(" AS ProfitRate")
             << masked(QStringLiteral("tv_round(%1 * %2, 2)").arg(profit, bounty), true) + QStringLiteral(" AS ProfitSumBounty")
             << QStringLiteral("tv_round(L.SumTo * %1, 2) AS SaleSumBounty").arg(bounty)
             << QStringLiteral("tv_round(%1, 2) AS ReceiveSumTo").arg(share);
    } else {
        // kBillOpen counts an open payable as negative, so the minus shows a debt to the supplier
        // as a positive figure: an open -60 goes out as 60 over the bill's rows.
        cols << QStringLiteral("tv_round(-(%1), 2) AS PayableSumTo").arg(share);
    }
    cols << QStringLiteral("R.ProduceDate AS ProduceDate") << QStringLiteral("R.OverdueDate AS OverdueDate")
         << QStringLiteral("R.BlockNumber AS BlockNumber") << QStringLiteral("R.GermNumber AS GermNumber")
         << QStringLiteral("R.InspectNO AS InspectNO");
    if (q.sale)
        cols << QStringLiteral("COALESCE(F.LongName, '') AS FreightName");
    cols << QStringLiteral("G.Summary AS SUMMARY") << QStringLiteral("G.Memo AS MainMemo") << QStringLiteral("R.Memo AS RowMemo")
         << QStringLiteral("R.FigureLength AS FigureLength") << QStringLiteral("R.FigureWidth AS FigureWidth")
         << QStringLiteral("R.FigureHeight AS FigureHeight") << QStringLiteral("R.FigureColor AS FigureColor")
         << QStringLiteral("R.FigureCustom1 AS FigureCustom1") << QStringLiteral("R.FigureCustom2 AS FigureCustom2");
    // One arg call fills both places of %1, the source field and its alias. The memo row is joined
    // with LEFT JOIN, so a goods row without one gives ten blanks instead of dropping out.
    for (int i = 1; i <= 10; ++i)
        cols << QStringLiteral("COALESCE(RM.MemoField%1, '') AS MemoField%1").arg(i);
    cols << QStringLiteral("G.OldAbolish AS OldAbolish") << QStringLiteral("L.BillID AS BillID") << QStringLiteral("L.BillType AS BillType")
         << QStringLiteral("L.WareID AS SelfID");

    SqlText out;
    // The binds of the inner query come first because its text stands in the FROM clause, ahead of
    // the WHERE built below. The select list has no placeholders; adding one there would shift
    // every bind after it.
    out.binds = lines.binds;
    // The bills of the period in date order by their index, each bill's rows by the bill's: the
    // first rows go out before the last bill is read.
    QString where = QStringLiteral(" WHERE G.Draft = 2");
    // The inner query already limits the line's date. Repeating the limits on G.Date lets the read
    // start from the bills of the period.
    if (!q.from.isEmpty()) {
        where += QStringLiteral(" AND G.Date >= ?");
        out.binds << q.from;
    }
    if (!q.to.isEmpty()) {
        where += QStringLiteral(" AND G.Date < ?");
        // "~" sorts after a blank and after digits, so "2025-03-31~" lies above "2025-03-31
        // 18:20:00" and below "2025-04-01". The last day counts in full, with or without a time in
        // the date.
        out.binds << q.to + QStringLiteral("~");
    }
    // The operator is matched exactly against AuditingMan, unlike the client, staff, store and
    // department, which take in their subtrees.
    if (!meansEveryRecord(q.operatorFilter)) {
        where += QStringLiteral(" AND G.AuditingMan = ?");
        out.binds << q.operatorFilter.trimmed();
    }
    // Names come through LEFT JOIN, so a row whose partner, store or staff record is not found
    // still shows, with blanks. All five texts go into one arg call, which replaces in a single
    // pass; chained calls would also replace any %1 found inside an inserted text.
    out.text = QStringLiteral("SELECT %1 FROM (%2) L JOIN %3 R ON R.BillDetailID = L.BillDetailID JOIN AAAAABG G ON G.BillID = L.BillID "
                              "LEFT JOIN AAAAAFT T ON T.SelfID = L.WareID LEFT JOIN AAAAABY C ON C.SelfID = G.ClientID "
                              "LEFT JOIN AAAAAAJ AR ON AR.SelfID = C.AreaID LEFT JOIN AAAAAEO K ON K.SelfID = L.StockID "
                              "LEFT JOIN AAAAADG E ON E.SelfID = G.PersonID LEFT JOIN AAAAABS D ON D.SelfID = G.projectid "
                              "LEFT JOIN AAAAACL F ON F.SelfID = G.FreightID LEFT JOIN %4 RM ON RM.BillDetailID = L.BillDetailID"
                              "%5 ORDER BY G.Date, G.BillID, L.BillDetailID")
                   .arg(cols.join(QStringLiteral(", ")), lines.text, rows, memos, where);
    return out;
}

std::unique_ptr<RowStream> tradeJournal(Db& db, const TradeJournalQuery& q)
{
    // The journal's text calls tv_round, so the rounding is installed before the statement is
    // made. A caller that runs the text of tradeJournalSql itself has to do the same.
    installRounding(db);
    const SqlText s = tradeJournalSql(q);
    return std::make_unique<RowStream>(db.statement(s.text, s.binds));
}

// All placeholders stand in the condition, so each bind is appended together with its piece of
// cond and the order holds by itself. The result also uses tv_round, which this function does not
// install.
SqlText moneyJournalSql(const MoneyJournalQuery& q)
{
    SqlText out;
    QString cond = QStringLiteral("N.Orientation = 1010 AND G.Draft = 2");
    if (!q.from.isEmpty()) {
        cond += QStringLiteral(" AND G.Date >= ?");
        out.binds << q.from;
    }
    if (!q.to.isEmpty()) {
        cond += QStringLiteral(" AND G.Date < ?");
        out.binds << q.to + QStringLiteral("~");
    }
    cond += companyCondition(QStringLiteral("G.CompanyID"), q.company.trimmed(), out.binds);
    cond += subtreeCondition(QStringLiteral("G.ClientID"), q.client, out.binds);
    cond += subtreeCondition(QStringLiteral("G.PersonID"), q.staff, out.binds);
    cond += subtreeCondition(QStringLiteral("G.StockID"), q.store, out.binds);
    cond += subtreeCondition(QStringLiteral("G.projectid"), q.department, out.binds);
    // A reversal marks both the original and its red copy 'T', so this one test removes the pair
    // together.
    if (!q.withReversed)
        cond += QStringLiteral(" AND G.OldAbolish <> 'T'");
    // A money line's amount by its account's nature: + is money in. A red copy carries its
    // original's lines negated: it stays on its original's side, as a negative amount.
    const QString signedIn = QStringLiteral(
        "(N.SumTo * CASE WHEN substr(N.AccountID, 1, 5) IN ('00001', '00004', '00006') THEN 1 ELSE -1 END "
        "* CASE WHEN G.RedOfBillID > 0 THEN -1 ELSE 1 END)");
    // The sign decides the side, and a row of 0 falls on neither. Take a receipt of 100 on an
    // account under 00001: it gives 100, and its red copy, stored as -100, is turned to 100 as
    // well, so both pass as receipts. The select list then applies the red factor again and the
    // copy goes out as -100. For payments the expression is negated, so money out shows as
    // positive.
    cond += QStringLiteral(" AND %1 %2 0").arg(signedIn, q.receipts ? QStringLiteral(">") : QStringLiteral("<"));
    out.text = QStringLiteral(
                   "SELECT G.Number AS Number, substr(G.Date, 1, 10) AS Date, %1 AS BillTypeName, COALESCE(C.LongName, '') AS ClientName, "
                   "COALESCE(K.LongName, '') AS StockName, COALESCE(E.LongName, '') AS PersonName, COALESCE(D.LongName, '') AS BranchName, "
                   "COALESCE(A.CodeName, '') AS CodeName, COALESCE(A.LongName, '') AS LongName, "
                   "tv_round(%2 * CASE WHEN G.RedOfBillID > 0 THEN -1 ELSE 1 END, 2) AS SumTo, "
                   "G.OldAbolish AS OldAbolish, G.BillID AS BillID, G.BillType AS BillType "
                   "FROM AAAAAAN N JOIN AAAAABG G ON G.BillID = N.BillID LEFT JOIN AAAAAAC A ON A.SelfID = N.AccountID "
                   "LEFT JOIN AAAAABY C ON C.SelfID = G.ClientID LEFT JOIN AAAAAEO K ON K.SelfID = G.StockID "
                   "LEFT JOIN AAAAADG E ON E.SelfID = G.PersonID LEFT JOIN AAAAABS D ON D.SelfID = G.projectid "
                   "WHERE %3 ORDER BY G.Date, G.BillID, N.rowid")
                   .arg(kBillTypeName, q.receipts ? signedIn : QStringLiteral("-") + signedIn, cond);
    return out;
}

// A store's place in the list passed to salesByStock becomes its column number there, so the fixed
// order by SelfID keeps the columns steady from one call to the next.
QStringList spreadStores(Db& db)
{
    QStringList ids;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT SelfID FROM AAAAAEO WHERE deleted = 0 AND NodeSum = 0 AND SelfID <> '00000' "
                                                        "ORDER BY SelfID")))
        ids << r.value(0).toString();
    return ids;
}

// Reads the lines once and spreads them over columns with conditional sums, one row per ware.
// Types 166 and 152 go to their own columns whatever the store. A line from a store outside the
// list lands in no column, yet its ware still gets a row, possibly all zeros.
std::unique_ptr<RowStream> salesByStock(Db& db, const QString& company, const QString& from, const QString& to, const QStringList& stores,
                                        int* count)
{
    SalesLineScope s;
    s.from = from;
    s.to = to;
    s.company = company;
    const SqlText lines = salesLinesSql(s);
    QStringList cols{QStringLiteral("T.IndexID AS IndexID")};
    auto sum = [](const QString& when, const QString& field, const QString& name) {
        return QStringLiteral("tv_round(SUM(CASE WHEN %1 THEN L.%2 ELSE 0 END), 4) AS %3").arg(when, field, name);
    };
    cols << sum(QStringLiteral("L.BillType = 166"), QStringLiteral("Quantity"), QStringLiteral("jzxQuantity"))
         << sum(QStringLiteral("L.BillType = 166"), QStringLiteral("ReferQuantity"), QStringLiteral("jzxReferQuantity"))
         << sum(QStringLiteral("L.BillType = 152"), QStringLiteral("Quantity"), QStringLiteral("wdQuantity"))
         << sum(QStringLiteral("L.BillType = 152"), QStringLiteral("ReferQuantity"), QStringLiteral("wdReferQuantity"));
    QVariantList binds;
    for (int k = 0; k < stores.size(); ++k) {
        // The store's id is a record id (digits): written into the text, checked by the caller.
        const QString when = QStringLiteral("L.BillType NOT IN (152, 166) AND L.StockID = '%1'").arg(stores.at(k));
        // Columns are numbered from 1 in the order of the list: 5 sold from the second store under
        // type 115 adds to Quantity2, while 3 sold under type 166 adds to jzxQuantity only.
        cols << sum(when, QStringLiteral("Quantity"), QStringLiteral("Quantity%1").arg(k + 1))
             << sum(when, QStringLiteral("ReferQuantity"), QStringLiteral("ReferQuantity%1").arg(k + 1));
    }
    installRounding(db);
    const QString sql = QStringLiteral("SELECT %1 FROM (%2) L JOIN AAAAAFT T ON T.SelfID = L.WareID GROUP BY L.WareID ORDER BY L.WareID")
                            .arg(cols.join(QStringLiteral(", ")), lines.text);
    // Counts over the same lines and the same join as the list, so wares without a record in
    // AAAAAFT are left out of both. It reads the period a second time; a caller that passes null
    // saves that.
    if (count)
        *count = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT L.WareID) FROM (%1) L JOIN AAAAAFT T ON T.SelfID = L.WareID").arg(lines.text),
                           lines.binds)
                     .toInt();
    return std::make_unique<RowStream>(db.statement(sql, lines.binds));
}

// Sums the period's lines per ware and hands them to the query tree as leaf figures, which it adds
// up into the classes below the chosen node. The node shapes only the tree; the lines are read for
// all wares.
std::unique_ptr<RowStream> deficientSales(Db& db, const DeficientSalesQuery& q, int* count)
{
    SalesLineScope s;
    s.from = q.from;
    s.to = q.to;
    s.company = q.company;
    s.client = q.client;
    s.staff = q.staff;
    s.department = q.department;
    s.store = q.store;
    const SqlText lines = salesLinesSql(s);
    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.node = meansEveryRecord(q.node) ? kRoot : q.node.trimmed();
    spec.rows = TreeRows::Children;
    spec.figureColumns = {QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("SumTo"),
                          QStringLiteral("TaxAtion"), QStringLiteral("TaxSumTo"), QStringLiteral("CostSumTo")};
    QStringList sums;
    // Decimals and expressions are matched to the figure columns by position, so each pass appends
    // exactly one of each. The test on the name catches Quantity and ReferQuantity; without the
    // cost right the other four, sale amounts included, go out as 0.
    for (const QString& f : spec.figureColumns) {
        sums << QStringLiteral("SUM(L.%1) AS %1").arg(f);
        const bool quantity = f.contains(QLatin1String("Quantity"));
        spec.figureDecimals << (quantity ? q.quantityDecimals : q.amountDecimals);
        spec.figureExpressions << (!quantity && !q.seesCost ? QStringLiteral("0") : QString());
    }
    spec.leafFigures = {QStringLiteral("SELECT L.WareID AS SelfID, %1 FROM (%2) L GROUP BY L.WareID COLLATE BINARY")
                            .arg(sums.join(QStringLiteral(", ")), lines.text),
                        lines.binds};
    // Every ware sold in the period, and the classes above them.
    spec.figuredRowsOnly = true;
    spec.columns = QStringLiteral("T.Standard AS STANDARD, T.WareType AS WareTYPE, T.ProducingArea AS ProducingArea, T.UnitName0 AS UNITname, "
                                  "COALESCE(U1.UnitName, '') AS UNIT2, COALESCE(U1.UnitRate, 0) AS UNITRATE1");
    spec.joins = kWareUnitJoins;
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

// The sale journal's types without 120. addBillToInvoiceBatch refuses a bill of any type not
// listed here.
QList<int> invoiceBatchTypes()
{
    return {115, 116, 121, 152, 166, 226, 227};
}

int newInvoiceBatch(Db& db, const QString& session, const QString& instance)
{
    // An empty table gives 1, and batches 3 and 7 give 8. Once the highest batch has been dropped,
    // its number can be issued again, so a number identifies a batch only while its rows exist.
    const int batch = db.scalar(QStringLiteral("SELECT COALESCE(MAX(Batch), 0) + 1 FROM tv_invoice_batch")).toInt();
    // The marker row, with BillID 0, records who owns the batch. It must exist before any bill is
    // added, and it lets an empty batch be told from an unknown one.
    db.run(QStringLiteral("INSERT INTO tv_invoice_batch (Batch, BillID, Session, Instance) VALUES (?, 0, ?, ?)"), {batch, session, instance});
    return batch;
}

int addBillToInvoiceBatch(Db& db, const QString& session, const QString& company, int batch, qint64 billId)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM tv_invoice_batch WHERE Batch = ? AND BillID = 0 AND Session = ?"), {batch, session}).isValid())
        return -1;
    // The bill's id is the first placeholder of the text below; companyCondition appends its own
    // binds after it.
    QVariantList binds{billId};
    const QString sql = QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND Draft = 2 AND OldAbolish <> 'T' AND BillType IN (%1)")
                            .arg(typeList(invoiceBatchTypes()))
                      + companyCondition(QStringLiteral("CompanyID"), company.trimmed(), binds);
    // Ids of 0 or less are refused before the query, since 0 is kept for the marker row.
    if (billId <= 0 || !db.scalar(sql, binds).isValid())
        return -1;
    // A second row for the same bill would join its goods lines twice and double the batch's sums.
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_invoice_batch WHERE Batch = ? AND BillID = ?"), {batch, billId}).isValid())
        return -1;
    // Session and instance are copied from the marker row, so the bill's row goes with its batch
    // in both drop functions.
    db.run(QStringLiteral("INSERT INTO tv_invoice_batch (Batch, BillID, Session, Instance) SELECT Batch, ?, Session, Instance "
                          "FROM tv_invoice_batch WHERE Batch = ? AND BillID = 0"),
           {billId, batch});
    return 0;
}

// Adds up the goods rows of all gathered bills per ware. Rows of -10 for a sale and 2 for a return
// sum to -8 and go out as 8. A batch that has no bills yet gives a stream without rows, not null;
// null means the batch does not belong to the session.
std::unique_ptr<RowStream> invoiceBatchWares(Db& db, const QString& session, int batch)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM tv_invoice_batch WHERE Batch = ? AND BillID = 0 AND Session = ?"), {batch, session}).isValid())
        return nullptr;
    installRounding(db);
    // Sale-side rows are stored signed by stock: a sale out (-), a return in (+).
    return std::make_unique<RowStream>(db.statement(
        QStringLiteral("SELECT T.LongName AS LongName, T.Standard AS Standard, T.WareType AS WareType, tv_round(-SUM(L.Quantity), 4) AS Quantity, "
                       "tv_round(-SUM(L.DiscountSumTo), 2) AS DiscountSumTo, tv_round(-SUM(L.TaxAtion), 2) AS TaxAtion, "
                       "tv_round(-SUM(L.TaxSumTo), 2) AS TaxSumTo FROM tv_invoice_batch B JOIN AAAAABB L ON L.BillID = B.BillID "
                       "JOIN AAAAAFT T ON T.SelfID = L.WareID WHERE B.Batch = ? AND B.Session = ? AND B.BillID > 0 AND L.WareID <> '' "
                       "GROUP BY L.WareID ORDER BY L.WareID"),
        {batch, session}));
}

void dropInvoiceBatches(Db& db, const QString& session)
{
    // Most sessions never invoice: they end without a write.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM tv_invoice_batch WHERE Session = ? LIMIT 1"), {session}).isValid())
        return;
    Transaction t(db);
    db.run(QStringLiteral("DELETE FROM tv_invoice_batch WHERE Session = ?"), {session});
    t.commit();
}

// The instance must be the same text that newInvoiceBatch receives during this run; with another
// one, the batches of live sessions would be deleted too.
void dropInvoiceBatchesOfOtherRuns(Db& db, const QString& instance)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM tv_invoice_batch WHERE Instance <> ? LIMIT 1"), {instance}).isValid())
        return;
    db.run(QStringLiteral("DELETE FROM tv_invoice_batch WHERE Instance <> ?"), {instance});
}

} // namespace tarvo::engine
