/*
 * Builds the SQL of four sales and stock reports and returns their rows as a RowStream. Posted
 * lines come from salesLinesSql and stock from stockFiguresSql. The two reports by ware wrap these
 * sources in FigurePart values, which leafFigureUnion turns into one row per ware id with 0 for
 * the figures a part lacks; one report adds the parts up in a TEMP table, the other in a grouped
 * union, and streamQueryTree combines the result with the ware table. The other two run a single
 * statement. Binds are positional, so their order must follow the ? marks of the finished text,
 * not the order in which the pieces are built.
 */
#include "SalesBreakdowns.h"
#include "SalesLines.h"

namespace tarvo::engine {

// An aggregate without GROUP BY gives one row even when no line matches, and the COALESCEs turn
// its NULL sums into 0. Sale lines arrive with their sign turned, so returns reduce the sums.
std::unique_ptr<RowStream> wareMonthSale(Db& db, const WareMonthSaleQuery& q)
{
    SalesLineScope scope;
    scope.side = LineSide::Sale;
    scope.company = q.company;
    // "0" becomes an empty ware, for which salesLinesSql adds no ware condition; passed on as it
    // is, it would be taken for the id of a subtree.
    scope.ware = q.ware.trimmed() == QLatin1String("0") ? QString() : q.ware;
    // A year of 0 adds no year condition, so with a month set that period of all fiscal years
    // would be summed.
    scope.fiscalYear = q.fiscalYear;
    // With a period asked for, the NOT INDEXED hint is left out and SQLite may choose an index for
    // the lines.
    scope.throughBills = q.month > 0;
    const SqlText lines = salesLinesSql(scope);
    // The inner lines stand in FROM, before the outer WHERE, so their binds come first and the
    // period's is appended.
    QVariantList binds = lines.binds;
    QString when = QStringLiteral("L.IsGift = 0");
    if (q.month > 0) {
        when += QStringLiteral(" AND L.Period = ?");
        binds << q.month;
    }
    const QString cost = q.seesCost ? QStringLiteral("COALESCE(SUM(L.CostSumTo), 0)") : QStringLiteral("0");
    // All three texts go through one arg() call, which does not look for place markers inside the
    // texts it inserts.
    const QString text = QStringLiteral("SELECT COALESCE(SUM(L.Quantity), 0) AS Quantity, COALESCE(SUM(L.SumTo), 0) AS DiscountSumTo, "
                                        "%1 AS CostSumTo FROM (%2) L WHERE %3")
                             .arg(cost, lines.text, when);
    return std::make_unique<RowStream>(db.statement(text, binds));
}

} // namespace tarvo::engine

#include "AccountBooks.h"
#include "CompanyScope.h"
#include "StockFigures.h"
#include <QSet>

namespace tarvo::engine {

namespace {

// A grouped part of a leaf-figure union: the figures it gives by name, 0 for the others.
struct FigurePart
{
    QString from;   // rows with the ware id as L.WareID (or SelfID, see `id`)
    QVariantList binds;
    QList<QPair<QString, QString>> figures;
    QString id = QStringLiteral("L.WareID");
    // Only for ? marks in `figures`; marks inside `from` belong in `binds`.
    QVariantList figureBinds; // binds of the figure expressions, which come before `from`'s
    // `from` gives one row per id already (it groups by it): its figures are taken as they are,
    // without a second sort of every id to sum each one's single row.
    bool onePerId = false;
};

// Gives SelfID and then the figures in the order of `names`, whichever part they come from. That
// shared column order is what lets UNION ALL line the parts up and keptLeafFigures insert with
// SELECT *.
SqlText leafFigureUnion(const QStringList& names, const QList<FigurePart>& parts)
{
    QStringList selects;
    QVariantList binds;
    for (const FigurePart& p : parts) {
        QStringList cols{QStringLiteral("%1 AS SelfID").arg(p.id)};
        for (const QString& n : names) {
            // A figure the part does not name stays 0, so adding the parts up leaves the other
            // parts' value unchanged.
            QString expr = QStringLiteral("0");
            for (const auto& f : p.figures)
                if (f.first == n)
                    expr = f.second;
            cols << (p.onePerId ? QStringLiteral("%1 AS %2") : QStringLiteral("SUM(%1) AS %2")).arg(expr, n);
        }
        QString select = QStringLiteral("SELECT %1 FROM (%2) L").arg(cols.join(QStringLiteral(", ")), p.from);
        // Without onePerId the figures are wrapped in SUM, so the rows must be grouped here; with
        // it there is no aggregate and no grouping.
        if (!p.onePerId)
            select += QStringLiteral(" GROUP BY %1 COLLATE BINARY").arg(p.id);
        selects << select;
        // The figure expressions stand in the select list, ahead of FROM, so their binds go before
        // those of `from`.
        binds += p.figureBinds;
        binds += p.binds;
    }
    // A single part already has one row per id and needs no outer sum.
    if (selects.size() == 1)
        return {selects.first(), binds};
    QStringList sums;
    for (const QString& n : names)
        sums << QStringLiteral("SUM(%1) AS %1").arg(n);
    return {QStringLiteral("SELECT SelfID, %1 FROM (%2) GROUP BY SelfID COLLATE BINARY")
                .arg(sums.join(QStringLiteral(", ")), selects.join(QStringLiteral(" UNION ALL "))),
            binds};
}

// The parts' figures summed per ware into a TEMP table of the connection, one part after the
// other (the first, the big one, written in id order as it groups), and the SELECT of its rows:
// no union of the parts is grouped again over every ware.
SqlText keptLeafFigures(Db& db, const QStringList& names, const QList<FigurePart>& parts)
{
    // The columns are NOT NULL, so a figure expression that came out NULL would make the insert
    // fail. The SET list adds a later part to the row already there: sales first write Quantity 0,
    // then a stock of 12 makes it 12.
    QStringList defs, sets;
    for (const QString& n : names) {
        defs << QStringLiteral("%1 REAL NOT NULL DEFAULT 0").arg(n);
        sets << QStringLiteral("%1 = %1 + excluded.%1").arg(n);
    }
    // The table has one fixed name per connection: a new call drops the rows of the one before, so
    // the returned SELECT must have been read by then.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sb_leaf; CREATE TEMP TABLE sb_leaf (SelfID TEXT PRIMARY KEY COLLATE TSQL, %1) "
                           "WITHOUT ROWID;")
                .arg(defs.join(QStringLiteral(", "))));
    for (const FigurePart& p : parts) {
        const SqlText one = leafFigureUnion(names, {p});
        // "WHERE true" is needed: after a plain SELECT, SQLite's parser would take ON for a join
        // condition instead of the start of ON CONFLICT. Ids that the key's TSQL collation holds
        // equal fall on the same row and are added together.
        db.run(QStringLiteral("INSERT INTO temp.sb_leaf (SelfID, %1) SELECT * FROM (%2) WHERE true ON CONFLICT (SelfID) DO UPDATE SET %3")
                   .arg(names.join(QStringLiteral(", ")), one.text, sets.join(QStringLiteral(", "))),
               one.binds);
    }
    return {QStringLiteral("SELECT * FROM temp.sb_leaf"), {}};
}

QString notGift(const QString& expr)
{
    // A gift line counts as 0 but is not filtered out, so a ware with nothing but gifts still has
    // a row.
    return QStringLiteral("CASE WHEN L.IsGift = 0 THEN %1 ELSE 0 END").arg(expr);
}

// The price of each ware's latest line of the types (company `company`), in stock's direction
// (`into`: received, else issued): SelfID, Price. Gifts carry no price.
FigurePart lastPrices(const QString& company, LineSide side, const QList<int>& types, const QString& priceName, const QString& flagName)
{
    // No dates and no store are set, so the search runs over all posted lines of the types for the
    // company.
    SalesLineScope s;
    s.side = side;
    s.company = company;
    s.billTypes = types;
    const SqlText lines = salesLinesSql(s);
    // The MAX key below is the day followed by the bill and line ids padded to 12 digits, so
    // comparing it as text follows their numeric order: on one day bill 123 beats bill 98, where
    // unpadded "98" would sort after "123".
    FigurePart p;
    // SQLite takes a bare column of a MAX() aggregate from the row that holds the maximum.
    // (Joined, not through arg(): the printf pattern would read as place markers.)
    p.from = QStringLiteral("SELECT L.WareID AS WareID, L.TaxPrice AS Price, MAX(L.Date || printf('%012d%012d', L.BillID, L.BillDetailID)) "
                            "FROM (")
           + lines.text + QStringLiteral(") L WHERE L.IsGift = 0 AND L.Quantity > 0 GROUP BY L.WareID COLLATE BINARY");
    p.binds = lines.binds;
    // `from` has one row per ware, so the SUM that leafFigureUnion puts around these gives back
    // the price itself and a flag of 1. The flag tells a last price of 0 from a ware that has no
    // such line.
    p.figures = {{priceName, QStringLiteral("L.Price")}, {flagName, QStringLiteral("1")}};
    return p;
}

// Days written year first sort as text. An empty day counts as the earliest, and salesLinesSql
// reads an empty `from` as no lower limit.
QString earlier(const QString& a, const QString& b)
{
    return a < b ? a : b;
}

QString later(const QString& a, const QString& b)
{
    return a < b ? b : a;
}

} // namespace

// Collects sales, stock, transfers and, where cost may be seen, purchase prices as parts, adds
// them up per ware in the TEMP table and streams the ware tree with them.
std::unique_ptr<RowStream> saleAllotAnalysis(Db& db, const SaleAllotQuery& q, int* count)
{
    // `amounts` and `quantities` only choose a figure's decimals further down; `names` fixes the
    // column order of the table and of the parts' selects.
    const QStringList amounts{QStringLiteral("WEEKSumTo"), QStringLiteral("MONTHSumTo"), QStringLiteral("YearSumTo"),
                              QStringLiteral("WEEKOUTSumTo"), QStringLiteral("MONTHOUTSumTo")};
    const QStringList quantities{QStringLiteral("WEEKQUANTITY"), QStringLiteral("MONTHQUANTITY"), QStringLiteral("YearQuantity"),
                                 QStringLiteral("Quantity"), QStringLiteral("WEEKOUTQUANTITY"), QStringLiteral("MONTHOUTQUANTITY")};
    const QStringList prices{QStringLiteral("LastIntoPrice"), QStringLiteral("HasIntoPrice"), QStringLiteral("LastSalePrice"),
                             QStringLiteral("HasSalePrice")};
    const QStringList names = QStringList{QStringLiteral("WEEKQUANTITY"), QStringLiteral("WEEKSumTo"), QStringLiteral("MONTHQUANTITY"),
                                          QStringLiteral("MONTHSumTo"), QStringLiteral("YearQuantity"), QStringLiteral("YearSumTo"),
                                          QStringLiteral("Quantity"), QStringLiteral("WEEKOUTQUANTITY"), QStringLiteral("WEEKOUTSumTo"),
                                          QStringLiteral("MONTHOUTQUANTITY"), QStringLiteral("MONTHOUTSumTo")}
                            + prices;
    QList<FigurePart> parts;

    // The week's, the month's and the fiscal year's sales and the latest sale price, in one pass
    // over the days they cover together.
    const auto yearDays = db.rows(QStringLiteral("SELECT MIN(substr(Date, 1, 10)), MAX(substr(Date, 1, 10)) FROM AAAAABG WHERE Draft = 2 "
                                                 "AND FiscalYear = ?"),
                                  {q.fiscalYear});
    SalesLineScope period;
    period.side = LineSide::Sale;
    period.company = q.company;
    period.store = q.store;
    // One range covers week, month and year, and each figure's CASE then picks its own lines. With
    // a week of 05-06 to 05-12, a month of 05-01 to 05-31 and year bills from 01-02 to 12-30,
    // lines from 01-02 to 12-30 are read.
    period.from = earlier(q.weekFrom, q.monthFrom);
    period.to = later(q.weekTo, q.monthTo);
    const QString yearFrom = yearDays.value(0).value(0).toString(), yearTo = yearDays.value(0).value(1).toString();
    // A fiscal year without posted bills gives NULL for both days, read here as empty; the range
    // then stays that of the week and month. Without this check the empty day would win in
    // earlier() and remove the lower limit.
    if (!yearFrom.isEmpty()) {
        period.from = earlier(period.from, yearFrom);
        period.to = later(period.to, yearTo);
    }
    period.throughBills = true;
    const SqlText periodLines = salesLinesSql(period);
    // Days are digits and dashes: compared byte by byte, without the text collation's work a line.
    const QString in = QStringLiteral("CASE WHEN L.IsGift = 0 AND L.RawDate COLLATE BINARY >= ? AND L.RawDate COLLATE BINARY < ? THEN %1 ELSE 0 END");
    // The year goes by the bill's FiscalYear and not by days, so a line of another year inside the
    // range is not counted.
    const QString ofYear = QStringLiteral("CASE WHEN L.IsGift = 0 AND L.FiscalYear = ? THEN %1 ELSE 0 END");
    // "~" sorts after digits, spaces and colons, so "2024-05-12 14:30" is still below
    // "2024-05-12~" and the whole last day counts.
    const QString weekTo = q.weekTo + QStringLiteral("~"), monthTo = q.monthTo + QStringLiteral("~");
    // The binds of the four week and month figures, in the order they stand (sales and transfers alike).
    const QVariantList weekAndMonth{q.weekFrom, weekTo, q.weekFrom, weekTo, q.monthFrom, monthTo, q.monthFrom, monthTo};
    // Ten binds for the ten marks in the select list of `sales.from`: a pair for each of the four
    // dated sums, then the year for each of its two.
    const QVariantList salesBinds = weekAndMonth + QVariantList{q.fiscalYear, q.fiscalYear};
    // SQLite takes a bare column of a MAX() aggregate from the row that holds the maximum: the
    // latest sale by its date (and time, where one was kept); of one day's, the first entered.
    const QString latest = QStringLiteral("MAX(CASE WHEN L.IsGift = 0 AND L.Quantity > 0 AND L.BillType IN (115, 121, 226) THEN L.RawDate END)");
    FigurePart sales;
    sales.id = QStringLiteral("L.SelfID");
    // The price column P follows the row of the MAX, which holds only while this is the one MIN or
    // MAX in the select; a second would make the source row of P uncertain.
    sales.from = QStringLiteral("SELECT L.WareID AS SelfID, ") + QStringLiteral("SUM(%1) AS WQ, SUM(%2) AS WS, SUM(%3) AS MQ, SUM(%4) AS MS, ")
                     .arg(in.arg(QStringLiteral("L.Quantity")), in.arg(QStringLiteral("L.SumTo")), in.arg(QStringLiteral("L.Quantity")),
                          in.arg(QStringLiteral("L.SumTo")))
               + QStringLiteral("SUM(%1) AS YQ, SUM(%2) AS YS, ").arg(ofYear.arg(QStringLiteral("L.Quantity")), ofYear.arg(QStringLiteral("L.SumTo")))
               + latest + QStringLiteral(" AS K, L.TaxPrice AS P FROM (") + periodLines.text
               + QStringLiteral(") L GROUP BY L.WareID COLLATE BINARY");
    // The figures with marks are computed inside `from`, so their binds go here, ahead of those of
    // the lines, and figureBinds stays empty.
    sales.binds = salesBinds + periodLines.binds;
    sales.onePerId = true;
    sales.figures = {{QStringLiteral("WEEKQUANTITY"), QStringLiteral("L.WQ")},
                     {QStringLiteral("WEEKSumTo"), QStringLiteral("L.WS")},
                     {QStringLiteral("MONTHQUANTITY"), QStringLiteral("L.MQ")},
                     {QStringLiteral("MONTHSumTo"), QStringLiteral("L.MS")},
                     {QStringLiteral("YearQuantity"), QStringLiteral("L.YQ")},
                     {QStringLiteral("YearSumTo"), QStringLiteral("L.YS")}};
    // K is NULL when the ware has no qualifying sale in the range, and P then comes from an
    // arbitrary line, hence the check. The price is the latest within the range and store read
    // above, not of all time. Without seesCost both figures fall back to 0.
    if (q.seesCost)
        sales.figures << qMakePair(QStringLiteral("LastSalePrice"), QStringLiteral("CASE WHEN L.K IS NULL THEN 0 ELSE L.P END"))
                      << qMakePair(QStringLiteral("HasSalePrice"), QStringLiteral("CASE WHEN L.K IS NULL THEN 0 ELSE 1 END"));
    parts << sales;

    // The store's stock now.
    StockScope stock;
    stock.company = q.company;
    stock.store = q.store;
    const SqlText lots = stockFiguresSql(stock, StockGroup::Ware);
    // Stock rows carry their ware id as SelfID, so the default L.WareID has to be replaced.
    parts << FigurePart{lots.text, lots.binds, {{QStringLiteral("Quantity"), QStringLiteral("L.Quantity")}}, QStringLiteral("L.SelfID")};

    // What the transfer type took out of the store: a transfer row's store is its source; the
    // same-price transfer moves at cost, the other at the bill's price.
    {
        // From here on, each piece of the condition that has marks must add its binds in the same
        // order as its text.
        QVariantList binds{q.transferType};
        QString cond = QStringLiteral("R.BillType = ? AND G.Draft = 2 AND G.OldAbolish <> 'T' AND R.WareID <> ''");
        cond += QStringLiteral(" AND R.Date >= ? AND R.Date < ?");
        // Again one range over week and month together; the CASE of each figure separates them.
        binds << earlier(q.weekFrom, q.monthFrom) << later(q.weekTo, q.monthTo) + QStringLiteral("~");
        cond += companyCondition(QStringLiteral("R.CompanyID"), q.company.trimmed(), binds);
        const QString store = q.store.trimmed();
        // An empty store, the root or "%" means all stores. Otherwise the store and every id that
        // begins with it match.
        if (!store.isEmpty() && store != kRoot && store != QLatin1String("%")) {
            cond += QStringLiteral(" AND substr(R.StockID, 1, length(?)) = ?");
            binds << store << store;
        }
        const QString value = q.transferType == 136 ? QStringLiteral("abs(R.CostSumTo)") : QStringLiteral("abs(R.TaxSumTo)");
        FigurePart out;
        // The column names match those of the sales lines, with a constant IsGift of 0, so that
        // the `in` expression can be used here as well. abs() makes the amounts positive whichever
        // sign the row has.
        out.from = QStringLiteral("SELECT R.WareID AS WareID, R.Date AS RawDate, abs(R.Quantity) AS Quantity, %1 AS SumTo, "
                                  "0 AS IsGift FROM AAAAAAT R JOIN AAAAABG G ON G.BillID = R.BillID WHERE %2")
                       .arg(value, cond);
        out.binds = binds;
        out.figures = {{QStringLiteral("WEEKOUTQUANTITY"), in.arg(QStringLiteral("L.Quantity"))},
                       {QStringLiteral("WEEKOUTSumTo"), in.arg(QStringLiteral("L.SumTo"))},
                       {QStringLiteral("MONTHOUTQUANTITY"), in.arg(QStringLiteral("L.Quantity"))},
                       {QStringLiteral("MONTHOUTSumTo"), in.arg(QStringLiteral("L.SumTo"))}};
        // leafFigureUnion writes the expressions in the order of `names`, not of `figures`. These
        // binds fit because `names` has the two week figures before the two month ones; reordering
        // it would swap the dates.
        out.figureBinds = weekAndMonth;
        parts << out;
    }

    // The latest purchase price over every purchase; a ware never bought or sold shows its own prices.
    if (q.seesCost) {
        // Neither q.store nor the dates narrow this price: it is the company's latest purchase,
        // while the sale price is that of the store.
        parts << lastPrices(q.company, LineSide::Purchase, {112, 122, 224}, QStringLiteral("LastIntoPrice"), QStringLiteral("HasIntoPrice"));
    }

    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = TreeRows::Subtree;
    // The TEMP table is filled at this point, before streamQueryTree gets the SELECT that reads
    // it.
    spec.leafFigures = keptLeafFigures(db, names, parts);
    spec.figureColumns = names;
    // Decimals are matched to figures by position, so exactly one is added per name; the price and
    // flag figures get -1.
    for (const QString& n : names)
        spec.figureDecimals << (amounts.contains(n) ? q.amountDecimals : quantities.contains(n) ? q.quantityDecimals : -1);
    // %1 is the flag, %2 the last price and %3 the ware's own column, whose name the result keeps.
    // A row with a NodeSum other than 0 shows 0. A flagged last price of 0 is shown as 0 and does
    // not fall back to the ware's own price.
    const QString price = QStringLiteral("CASE WHEN T.NodeSum <> 0 THEN 0 WHEN COALESCE(N.%1, 0) > 0 THEN N.%2 ELSE T.%3 END AS %3");
    spec.columns = (q.seesCost ? price.arg(QStringLiteral("HasIntoPrice"), QStringLiteral("LastIntoPrice"), QStringLiteral("IntoPrice")) + QStringLiteral(", ")
                                     + price.arg(QStringLiteral("HasSalePrice"), QStringLiteral("LastSalePrice"), QStringLiteral("PrepPrice1"))
                               : QStringLiteral("0 AS IntoPrice, 0 AS PrepPrice1"))
                 + QStringLiteral(", T.Standard, T.WareType");
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

// Lists posted bill lines of the invoiceable types with what was invoiced of them and what is
// left, in the order of date, bill and line. All its ? marks are in `cond`, so `binds` grows along
// with it.
std::unique_ptr<RowStream> invoiceStat(Db& db, const InvoiceStatQuery& q, int* count)
{
    QVariantList binds;
    QString cond = QStringLiteral("G.Draft = 2 AND R.WareID <> '' AND G.BillType IN (%1)").arg(invoiceableTypes());
    cond += QStringLiteral(" AND G.Date >= ? AND G.Date < ?");
    binds << q.from << q.to + QStringLiteral("~");
    cond += companyCondition(QStringLiteral("G.CompanyID"), q.company.trimmed(), binds);
    const QString client = q.client.trimmed();
    if (!client.isEmpty() && client != kRoot && client != QLatin1String("%")) {
        cond += QStringLiteral(" AND substr(G.ClientID, 1, length(?)) = ?");
        binds << client << client;
    }
    // Any other value of `red`, 0 included, lists reversed and unreversed bills together.
    if (q.red == 1)
        cond += QStringLiteral(" AND G.OldAbolish <> 'T'");
    else if (q.red == 2)
        cond += QStringLiteral(" AND G.OldAbolish = 'T'");
    // Amounts as the line reads, whatever its sign of direction; what is left to invoice is the
    // line less what was invoiced of it.
    const QString amount = q.seesAmounts ? QStringLiteral("round(abs(R.TaxSumTo), 2)") : QStringLiteral("0");
    const QString ticket = q.seesAmounts ? QStringLiteral("round(abs(R.TicketSumTo), 2)") : QStringLiteral("0");
    // A line without a tv_collate row has had nothing invoiced, so all of it is left. For a line
    // of 100.00 with 30.50 invoiced, UnInvoiceSumTo is 69.50; the difference is rounded once more
    // because subtracting binary fractions can leave a tiny remainder.
    const QString invoiced = q.seesAmounts ? QStringLiteral("round(COALESCE(C.InvoiceSumTo, 0), 2)") : QStringLiteral("0");
    // V is grouped to one name per bill type, so joining it cannot multiply the lines. The LEFT
    // JOINs keep lines whose client, handler or ware is not found.
    const QString text =
        QStringLiteral(
            "WITH V AS MATERIALIZED (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ GROUP BY BillType) "
            "SELECT COALESCE(B.CodeName, '') AS CodeName, COALESCE(B.LongName, '') AS bLongName, COALESCE(V.LongName, '') AS vLongName, "
            "substr(G.Date, 1, 10) AS Date, G.Number AS NUMBER, G.InvoiceType AS InvoiceType, G.InvoiceNo AS InvoiceNo, "
            "G.InvoiceSumTo AS InvoiceTotal, P.CodeName AS pCodeName, P.LongName AS pLongName, P.Standard AS pStandard, "
            "P.WareType AS pWareType, abs(R.Quantity) AS Quantity, abs(R.ReferQuantity) AS ReferQuantity, "
            "COALESCE(E.LongName, '') AS Handler, %1 AS SumTo, %2 AS TicketSumTo, round(%1 - %2, 2) AS UnTicketSumTo, "
            "%3 AS InvoiceSumTo, round(%1 - %3, 2) AS UnInvoiceSumTo, G.BillType AS BillType, G.BillID AS BillID, "
            "CASE WHEN G.OldAbolish = 'T' THEN 'T' ELSE 'F' END AS OldAbolish, R.BillDetailID AS BillDetailID "
            "FROM %4 R JOIN AAAAABG G ON G.BillID = R.BillID LEFT JOIN tv_collate C ON C.BillDetailID = R.BillDetailID "
            "LEFT JOIN V ON V.BillType = G.BillType LEFT JOIN AAAAABY B ON B.SelfID = G.ClientID "
            "LEFT JOIN AAAAADG E ON E.SelfID = G.PersonID LEFT JOIN AAAAAFT P ON P.SelfID = R.WareID "
            "WHERE %5 ORDER BY G.Date, G.BillID, R.BillDetailID")
            .arg(amount, ticket, invoiced, q.sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP"), cond);
    auto rows = std::make_unique<RowStream>(db.statement(text, binds));
    rows->stepTo(-1);
    // A null `count` is allowed and only skips the total.
    if (count)
        *count = rows->rows();
    return rows;
}

// Puts one day's purchases and sales beside the stock at that date, for each leaf ware. The parts
// are joined in one grouped union here, without the TEMP table.
std::unique_ptr<RowStream> buySaleStockDay(Db& db, const DayStockQuery& q, int* count)
{
    const QStringList names{QStringLiteral("iQuantity"), QStringLiteral("iSumTo"), QStringLiteral("oQuantity"), QStringLiteral("oSumTo"),
                            QStringLiteral("oCost"), QStringLiteral("oGrossProfit"), QStringLiteral("sQuantity"), QStringLiteral("sSumTo")};
    auto lines = [&](LineSide side) {
        SalesLineScope s;
        s.side = side;
        s.company = q.company;
        // The same day at both ends covers it whole, since salesLinesSql extends the upper limit
        // past any time of day.
        s.from = q.day;
        s.to = q.day;
        return salesLinesSql(s);
    };
    const SqlText bought = lines(LineSide::Purchase), sold = lines(LineSide::Sale);
    StockScope atEnd;
    atEnd.company = q.company;
    atEnd.atDate = q.day;
    const SqlText stock = stockFiguresSql(atEnd, StockGroup::Ware);
    // The quantity must stay the first figure of each of these three parts: the filter below tests
    // whichever figure stands first.
    const FigurePart purchases{bought.text, bought.binds,
                               {{QStringLiteral("iQuantity"), notGift(QStringLiteral("L.Quantity"))},
                                {QStringLiteral("iSumTo"), notGift(QStringLiteral("L.SumTo"))}}};
    const FigurePart sales{sold.text, sold.binds,
                           {{QStringLiteral("oQuantity"), notGift(QStringLiteral("L.Quantity"))},
                            {QStringLiteral("oSumTo"), notGift(QStringLiteral("L.SumTo"))},
                            {QStringLiteral("oCost"), notGift(QStringLiteral("L.CostSumTo"))}}};
    const FigurePart lots{stock.text, stock.binds,
                          {{QStringLiteral("sQuantity"), QStringLiteral("L.Quantity")}, {QStringLiteral("sSumTo"), QStringLiteral("L.SumTo")}},
                          QStringLiteral("L.SelfID")};

    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = TreeRows::AllLeaves;
    // No part supplies oGrossProfit, so it is 0 in the union and gets its value from the
    // expression set below.
    spec.leafFigures = leafFigureUnion(names, {purchases, sales, lots});
    spec.figureColumns = names;
    const QSet<QString> costs{QStringLiteral("iSumTo"), QStringLiteral("oCost"), QStringLiteral("oGrossProfit"), QStringLiteral("sSumTo")};
    // Decimals and expressions are both matched to `names` by position, so each pass adds one
    // entry to either list, an empty one where the figure needs no expression.
    for (const QString& n : names) {
        const bool quantity = n.endsWith(QLatin1String("Quantity"));
        spec.figureDecimals << (quantity ? q.quantityDecimals : q.amountDecimals);
        // The gross profit is hidden along with the costs: oSumTo stays visible, and the cost
        // could be worked out from the two.
        if (costs.contains(n) && !q.seesCost)
            spec.figureExpressions << QStringLiteral("0");
        else
            spec.figureExpressions << (n == QLatin1String("oGrossProfit") ? QStringLiteral("COALESCE(X.oSumTo, 0) - COALESCE(X.oCost, 0)") : QString());
    }
    // Which wares: 1 those with any figure; 2, 3, 4 those with purchases, sales or stock.
    if (q.filter == 1) {
        // Any filter value outside 1 to 4 sets no restriction, and all leaf wares are listed.
        spec.figuredRowsOnly = true;
    } else if (q.filter >= 2 && q.filter <= 4) {
        const FigurePart& p = q.filter == 2 ? purchases : q.filter == 3 ? sales : lots;
        const QString quantity = p.figures.first().first;
        const SqlText one = leafFigureUnion({quantity}, {p});
        // Rounding to 6 places drops what binary fractions leave behind: 0.1 + 0.2 - 0.3 is not
        // exactly 0 but counts as 0 here. A ware with 5 bought and 5 returned that day nets to 0
        // and is not listed under filter 2.
        spec.matches = {QStringLiteral("SELECT SelfID FROM (%1) WHERE round(%2, 6) <> 0").arg(one.text, quantity), one.binds};
    }
    // Average price as amount over quantity: 10.00 over 3 units with 2 decimals is
    // tv_round(3.333..., 2). A quantity of 0, or a ware without figures, gives 0 and is never
    // divided by.
    const QString avg = QStringLiteral("CASE WHEN COALESCE(N.%1, 0) <> 0 THEN tv_round(COALESCE(N.%2, 0) / N.%1, %3) ELSE 0 END AS %4");
    const QString d = QString::number(q.amountDecimals);
    // With the auto-parts fields the ware columns of that edition show.
    spec.columns = QStringLiteral("T.Standard, T.WareType, T.ProducingArea, T.OCodeName AS oCodeName, T.TrueCode, T.FactoryName, "
                                  "T.CarTypeName, T.PartTypeName, T.WareSourceCode, T.CurrencyCode, T.CurrencyCarType, ")
                 + (q.seesCost ? avg.arg(QStringLiteral("iQuantity"), QStringLiteral("iSumTo"), d, QStringLiteral("iPrice")) : QStringLiteral("0 AS iPrice"))
                 + QStringLiteral(", ") + avg.arg(QStringLiteral("oQuantity"), QStringLiteral("oSumTo"), d, QStringLiteral("oPrice")) + QStringLiteral(", ")
                 + (q.seesCost ? avg.arg(QStringLiteral("sQuantity"), QStringLiteral("sSumTo"), d, QStringLiteral("sPrice")) : QStringLiteral("0 AS sPrice"));
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

} // namespace tarvo::engine
