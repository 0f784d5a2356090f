#include "SalesBreakdowns.h"
#include "SalesLines.h"

namespace tarvo::engine {

std::unique_ptr<RowStream> wareMonthSale(Db& db, const WareMonthSaleQuery& q)
{
    SalesLineScope scope;
    scope.side = LineSide::Sale;
    scope.company = q.company;
    scope.ware = q.ware.trimmed() == QLatin1String("0") ? QString() : q.ware;
    scope.fiscalYear = q.fiscalYear;
    scope.throughBills = q.month > 0;
    const SqlText lines = salesLinesSql(scope);
    QVariantList binds = lines.binds;
    QString when = QStringLiteral("1");
    if (q.month > 0) {
        when += QStringLiteral(" AND L.Period = ?");
        binds << q.month;
    }
    const QString cost = q.seesCost ? QStringLiteral("COALESCE(SUM(L.CostSumTo), 0)") : QStringLiteral("0");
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
#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvo::engine {

namespace {

// A grouped part of a leaf-figure union: the figures it gives by name, 0 for the others.
struct FigurePart
{
    QString from;   // rows with the ware id as L.WareID (or SelfID, see `id`)
    QVariantList binds;
    QList<QPair<QString, QString>> figures;
    QString id = QStringLiteral("L.WareID");
    QVariantList figureBinds; // binds of the figure expressions, which come before `from`'s
};

SqlText leafFigureUnion(const QStringList& names, const QList<FigurePart>& parts)
{
    QStringList selects;
    QVariantList binds;
    for (const FigurePart& p : parts) {
        QStringList cols{QStringLiteral("%1 AS SelfID").arg(p.id)};
        for (const QString& n : names) {
            QString expr = QStringLiteral("0");
            for (const auto& f : p.figures)
                if (f.first == n)
                    expr = f.second;
            cols << QStringLiteral("SUM(%1) AS %2").arg(expr, n);
        }
        const QString select =
            QStringLiteral("SELECT %1 FROM (%2) L GROUP BY %3 COLLATE BINARY").arg(cols.join(QStringLiteral(", ")), p.from, p.id);
        selects << select;
        binds += p.figureBinds;
        binds += p.binds;
    }
    if (selects.size() == 1)
        return {selects.first(), binds};
    QStringList sums;
    for (const QString& n : names)
        sums << QStringLiteral("SUM(%1) AS %1").arg(n);
    return {QStringLiteral("SELECT SelfID, %1 FROM (%2) GROUP BY SelfID COLLATE BINARY")
                .arg(sums.join(QStringLiteral(", ")), selects.join(QStringLiteral(" UNION ALL "))),
            binds};
}

// The TEMP table of the leaf figures (one row per ware, the figures `names`) and the upsert that
// adds a row's figures to a ware's: ids equal under the text collation share one row.
QString leafUpsert(const QStringList& names, const QString& select)
{
    QStringList sets;
    for (const QString& n : names)
        sets << QStringLiteral("%1 = %1 + excluded.%1").arg(n);
    return QStringLiteral("INSERT INTO temp.sb_leaf (SelfID, %1) %2 ON CONFLICT (SelfID) DO UPDATE SET %3")
        .arg(names.join(QStringLiteral(", ")), select, sets.join(QStringLiteral(", ")));
}

void createLeafTable(Db& db, const QStringList& names)
{
    QStringList defs;
    for (const QString& n : names)
        defs << QStringLiteral("%1 REAL NOT NULL DEFAULT 0").arg(n);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sb_leaf; CREATE TEMP TABLE sb_leaf (SelfID TEXT PRIMARY KEY COLLATE TSQL, %1) "
                           "WITHOUT ROWID;")
                .arg(defs.join(QStringLiteral(", "))));
}

// The parts' figures summed per ware into the TEMP table, one part after the other, and the
// SELECT of its rows: no union of the parts is grouped again over every ware.
SqlText keptLeafFigures(Db& db, const QStringList& names, const QList<FigurePart>& parts)
{
    for (const FigurePart& p : parts) {
        const SqlText one = leafFigureUnion(names, {p});
        db.run(leafUpsert(names, QStringLiteral("SELECT * FROM (%1) WHERE true").arg(one.text)), one.binds);
    }
    return {QStringLiteral("SELECT * FROM temp.sb_leaf"), {}};
}

// What the sales of a ware add up to over the lines read: the week's, the month's and the
// fiscal year's quantity and amount, and its latest sale.
struct WareSales
{
    double weekQ = 0, weekS = 0, monthQ = 0, monthS = 0, yearQ = 0, yearS = 0;
    bool sold = false;              // a latest sale was found
    std::string latestDay;          // its date as stored
    sqlite3_int64 latestBill = 0, latestRow = 0;
    double latestPrice = 0;
};

// The week's, month's and year's sales per ware and its latest sale's price, the lines stepped
// once and summed in memory (no sort of every line by its ware), written to the leaf table in
// id order. A day's bound `…To` is the last day followed by "~", so a date with a time counts.
struct SalesPass
{
    SqlText lines;                  // salesLinesSql over the days the figures cover
    std::string_view weekFrom, weekTo, monthFrom, monthTo;   // texts the caller keeps
    int fiscalYear = 0;
    bool withPrice = true;          // the latest sale's price, else 0
};

void keepSales(Db& db, const QStringList& names, const SalesPass& p)
{
    // A gift is sold goods in every sum (pricedLine's rule); the latest sale's price counts only
    // the sale types with a price of their own, gifts apart.
    const QString text = QStringLiteral("SELECT L.WareID, L.RawDate, L.IsGift = 0, L.FiscalYear = ?, L.BillType, L.Quantity, L.SumTo, "
                                        "L.TaxPrice, L.BillID, L.BillDetailID FROM (%1) L")
                             .arg(p.lines.text);
    std::unordered_map<std::string, WareSales> wares;
    {
        Db::CachedStatement st = db.statement(text, QVariantList{p.fiscalYear} + p.lines.binds);
        sqlite3_stmt* h = st.get();
        int rc;
        std::string key;
        while ((rc = st.step()) == SQLITE_ROW) {
            if (sqlite3_column_type(h, 0) == SQLITE_NULL)
                continue;   // never: the lines have a ware
            key.assign(reinterpret_cast<const char*>(sqlite3_column_text(h, 0)), size_t(sqlite3_column_bytes(h, 0)));
            WareSales& w = wares[key];
            const bool priced = sqlite3_column_int(h, 2) != 0;   // a gift has no price
            // A stored date compared byte by byte, as days are digits and dashes. Only a text is a
            // date: SQLite orders every number before a text and every blob after one.
            const bool dated = sqlite3_column_type(h, 1) == SQLITE_TEXT;
            const std::string_view day = dated ? std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(h, 1)),
                                                                  size_t(sqlite3_column_bytes(h, 1)))
                                               : std::string_view();
            const double q = sqlite3_column_double(h, 5), a = sqlite3_column_double(h, 6);
            if (dated && day >= p.weekFrom && day < p.weekTo) {
                w.weekQ += q;
                w.weekS += a;
            }
            if (dated && day >= p.monthFrom && day < p.monthTo) {
                w.monthQ += q;
                w.monthS += a;
            }
            if (sqlite3_column_int(h, 3) != 0) {
                w.yearQ += q;
                w.yearS += a;
            }
            if (!priced || !p.withPrice || !dated || !(q > 0))
                continue;
            const int type = sqlite3_column_int(h, 4);
            if (type != 115 && type != 121 && type != 226)
                continue;
            // The latest by its date (and time, where one was kept); of one day's, the last entered,
            // as the latest purchase is found.
            const int order = w.sold ? day.compare(w.latestDay) : 1;
            if (order < 0)
                continue;
            const sqlite3_int64 bill = sqlite3_column_int64(h, 8), row = sqlite3_column_int64(h, 9);
            if (order > 0 || std::make_pair(bill, row) > std::make_pair(w.latestBill, w.latestRow)) {
                w.sold = true;
                w.latestDay.assign(day);
                w.latestBill = bill;
                w.latestRow = row;
                w.latestPrice = sqlite3_column_double(h, 7);
            }
        }
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
    std::vector<const std::pair<const std::string, WareSales>*> order;
    order.reserve(wares.size());
    for (const auto& w : wares)
        order.push_back(&w);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });

    const QStringList figures{QStringLiteral("WEEKQUANTITY"), QStringLiteral("WEEKSumTo"), QStringLiteral("MONTHQUANTITY"),
                              QStringLiteral("MONTHSumTo"), QStringLiteral("YearQuantity"), QStringLiteral("YearSumTo"),
                              QStringLiteral("LastSalePrice"), QStringLiteral("HasSalePrice")};
    QStringList marks{QStringLiteral("?")};
    std::vector<int> slot;   // per name, its place in `figures` (-1: 0)
    for (const QString& n : names) {
        slot.push_back(int(figures.indexOf(n)));
        marks << QStringLiteral("?");
    }
    // One write of the temporary file for every ware, not one each.
    db.exec(QStringLiteral("SAVEPOINT sb_leaf"));
    try {
        Db::CachedStatement ins = db.statement(leafUpsert(names, QStringLiteral("VALUES (%1)").arg(marks.join(QStringLiteral(", ")))));
        sqlite3_stmt* h = ins.get();
        for (const auto* e : order) {
            const WareSales& w = e->second;
            const double v[] = {w.weekQ, w.weekS, w.monthQ, w.monthS, w.yearQ, w.yearS, w.sold ? w.latestPrice : 0.0, w.sold ? 1.0 : 0.0};
            sqlite3_bind_text(h, 1, e->first.data(), int(e->first.size()), SQLITE_STATIC);
            for (int i = 0; i < int(slot.size()); ++i)
                sqlite3_bind_double(h, i + 2, slot[i] < 0 ? 0.0 : v[slot[i]]);
            if (ins.step() != SQLITE_DONE)
                throw DbError(db.lastError().toStdString());
            sqlite3_reset(h);
        }
        sqlite3_clear_bindings(h);
    } catch (...) {
        db.exec(QStringLiteral("ROLLBACK TO sb_leaf; RELEASE sb_leaf"));
        throw;
    }
    db.exec(QStringLiteral("RELEASE sb_leaf"));
}

// The price of each ware's latest line of the types (company `company`), in stock's direction
// (`into`: received, else issued): SelfID, Price. Gifts carry no price.
FigurePart lastPrices(const QString& company, LineSide side, const QList<int>& types, const QString& priceName, const QString& flagName)
{
    SalesLineScope s;
    s.side = side;
    s.company = company;
    s.billTypes = types;
    const SqlText lines = salesLinesSql(s);
    FigurePart p;
    // SQLite takes a bare column of a MAX() aggregate from the row that holds the maximum.
    // (Joined, not through arg(): the printf pattern would read as place markers.)
    p.from = QStringLiteral("SELECT L.WareID AS WareID, L.TaxPrice AS Price, MAX(L.Date || printf('%012d%012d', L.BillID, L.BillDetailID)) "
                            "FROM (")
           + lines.text + QStringLiteral(") L WHERE L.IsGift = 0 AND L.Quantity > 0 GROUP BY L.WareID COLLATE BINARY");
    p.binds = lines.binds;
    p.figures = {{priceName, QStringLiteral("L.Price")}, {flagName, QStringLiteral("1")}};
    return p;
}

QString earlier(const QString& a, const QString& b)
{
    return a < b ? a : b;
}

QString later(const QString& a, const QString& b)
{
    return a < b ? b : a;
}

} // namespace

std::unique_ptr<RowStream> saleAllotAnalysis(Db& db, const SaleAllotQuery& q, int* count)
{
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
    // The first and last day of the year's posted bills: a step each into the bills' index by year
    // and day (days are digits and dashes: their first ten characters order as the whole text does).
    const auto yearDays = db.rows(QStringLiteral("SELECT substr((SELECT MIN(Date) FROM AAAAABG WHERE FiscalYear = ? AND Draft = 2), 1, 10), "
                                                 "substr((SELECT MAX(Date) FROM AAAAABG WHERE FiscalYear = ? AND Draft = 2), 1, 10)"),
                                  {q.fiscalYear, q.fiscalYear});
    SalesLineScope period;
    period.side = LineSide::Sale;
    period.company = q.company;
    period.store = q.store;
    period.from = earlier(q.weekFrom, q.monthFrom);
    period.to = later(q.weekTo, q.monthTo);
    const QString yearFrom = yearDays.value(0).value(0).toString(), yearTo = yearDays.value(0).value(1).toString();
    if (!yearFrom.isEmpty()) {
        period.from = earlier(period.from, yearFrom);
        period.to = later(period.to, yearTo);
    }
    period.throughBills = true;
    const QByteArray days[] = {q.weekFrom.toUtf8(), (q.weekTo + QStringLiteral("~")).toUtf8(), q.monthFrom.toUtf8(),
                               (q.monthTo + QStringLiteral("~")).toUtf8()};
    SalesPass sales;
    sales.lines = salesLinesSql(period);
    sales.weekFrom = std::string_view(days[0].constData(), size_t(days[0].size()));
    sales.weekTo = std::string_view(days[1].constData(), size_t(days[1].size()));
    sales.monthFrom = std::string_view(days[2].constData(), size_t(days[2].size()));
    sales.monthTo = std::string_view(days[3].constData(), size_t(days[3].size()));
    sales.fiscalYear = q.fiscalYear;
    sales.withPrice = q.seesCost;
    // The binds of the four week and month figures, in the order they stand (the transfers').
    const QString weekTo = q.weekTo + QStringLiteral("~"), monthTo = q.monthTo + QStringLiteral("~");
    const QVariantList weekAndMonth{q.weekFrom, weekTo, q.weekFrom, weekTo, q.monthFrom, monthTo, q.monthFrom, monthTo};
    // Days are digits and dashes: compared byte by byte, without the text collation's work a line.
    const QString in = QStringLiteral("CASE WHEN L.RawDate COLLATE BINARY >= ? AND L.RawDate COLLATE BINARY < ? THEN %1 ELSE 0 END");

    // The store's stock now.
    StockScope stock;
    stock.company = q.company;
    stock.store = q.store;
    const SqlText lots = stockFiguresSql(stock, StockGroup::Ware);
    parts << FigurePart{lots.text, lots.binds, {{QStringLiteral("Quantity"), QStringLiteral("L.Quantity")}}, QStringLiteral("L.SelfID")};

    // What the transfer type took out of the store: a transfer row's store is its source; the
    // same-price transfer moves at cost, the other at the bill's price.
    {
        QVariantList binds{q.transferType};
        QString cond = QStringLiteral("R.BillType = ? AND G.Draft = 2 AND G.OldAbolish <> 'T' AND R.WareID <> ''");
        cond += QStringLiteral(" AND R.Date >= ? AND R.Date < ?");
        binds << earlier(q.weekFrom, q.monthFrom) << later(q.weekTo, q.monthTo) + QStringLiteral("~");
        cond += companyCondition(QStringLiteral("R.CompanyID"), q.company.trimmed(), binds);
        const QString store = q.store.trimmed();
        if (!store.isEmpty() && store != kRoot && store != QLatin1String("%")) {
            cond += QStringLiteral(" AND substr(R.StockID, 1, length(?)) = ?");
            binds << store << store;
        }
        const QString value = q.transferType == 136 ? QStringLiteral("abs(R.CostSumTo)") : QStringLiteral("abs(R.TaxSumTo)");
        FigurePart out;
        out.from = QStringLiteral("SELECT R.WareID AS WareID, R.Date AS RawDate, abs(R.Quantity) AS Quantity, %1 AS SumTo, "
                                  "0 AS IsGift FROM AAAAAAT R JOIN AAAAABG G ON G.BillID = R.BillID WHERE %2")
                       .arg(value, cond);
        out.binds = binds;
        out.figures = {{QStringLiteral("WEEKOUTQUANTITY"), in.arg(QStringLiteral("L.Quantity"))},
                       {QStringLiteral("WEEKOUTSumTo"), in.arg(QStringLiteral("L.SumTo"))},
                       {QStringLiteral("MONTHOUTQUANTITY"), in.arg(QStringLiteral("L.Quantity"))},
                       {QStringLiteral("MONTHOUTSumTo"), in.arg(QStringLiteral("L.SumTo"))}};
        out.figureBinds = weekAndMonth;
        parts << out;
    }

    // The latest purchase price over every purchase; a ware never bought or sold shows its own prices.
    if (q.seesCost) {
        parts << lastPrices(q.company, LineSide::Purchase, {112, 122, 224}, QStringLiteral("LastIntoPrice"), QStringLiteral("HasIntoPrice"));
    }

    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = TreeRows::Subtree;
    createLeafTable(db, names);
    keepSales(db, names, sales);
    spec.leafFigures = keptLeafFigures(db, names, parts);
    spec.figureColumns = names;
    for (const QString& n : names)
        spec.figureDecimals << (amounts.contains(n) ? q.amountDecimals : quantities.contains(n) ? q.quantityDecimals : -1);
    const QString price = QStringLiteral("CASE WHEN T.NodeSum <> 0 THEN 0 WHEN COALESCE(N.%1, 0) > 0 THEN N.%2 ELSE T.%3 END AS %3");
    spec.columns = (q.seesCost ? price.arg(QStringLiteral("HasIntoPrice"), QStringLiteral("LastIntoPrice"), QStringLiteral("IntoPrice")) + QStringLiteral(", ")
                                     + price.arg(QStringLiteral("HasSalePrice"), QStringLiteral("LastSalePrice"), QStringLiteral("PrepPrice1"))
                               : QStringLiteral("0 AS IntoPrice, 0 AS PrepPrice1"))
                 + QStringLiteral(", T.Standard, T.WareType");
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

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
    if (q.red == 1)
        cond += QStringLiteral(" AND G.OldAbolish <> 'T'");
    else if (q.red == 2)
        cond += QStringLiteral(" AND G.OldAbolish = 'T'");
    // Amounts as the line reads, whatever its sign of direction; what is left to invoice is the
    // line less what was invoiced of it.
    const QString amount = q.seesAmounts ? QStringLiteral("round(abs(R.TaxSumTo), 2)") : QStringLiteral("0");
    const QString ticket = q.seesAmounts ? QStringLiteral("round(abs(R.TicketSumTo), 2)") : QStringLiteral("0");
    const QString invoiced = q.seesAmounts ? QStringLiteral("round(COALESCE(C.InvoiceSumTo, 0), 2)") : QStringLiteral("0");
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
    if (count)
        *count = rows->rows();
    return rows;
}

std::unique_ptr<RowStream> buySaleStockDay(Db& db, const DayStockQuery& q, int* count)
{
    const QStringList names{QStringLiteral("iQuantity"), QStringLiteral("iSumTo"), QStringLiteral("oQuantity"), QStringLiteral("oSumTo"),
                            QStringLiteral("oCost"), QStringLiteral("oGrossProfit"), QStringLiteral("sQuantity"), QStringLiteral("sSumTo")};
    auto lines = [&](LineSide side) {
        SalesLineScope s;
        s.side = side;
        s.company = q.company;
        s.from = q.day;
        s.to = q.day;
        return salesLinesSql(s);
    };
    const SqlText bought = lines(LineSide::Purchase), sold = lines(LineSide::Sale);
    StockScope atEnd;
    atEnd.company = q.company;
    atEnd.atDate = q.day;
    const SqlText stock = stockFiguresSql(atEnd, StockGroup::Ware);
    const FigurePart purchases{bought.text, bought.binds,
                               {{QStringLiteral("iQuantity"), QStringLiteral("L.Quantity")},
                                {QStringLiteral("iSumTo"), QStringLiteral("L.SumTo")}}};
    const FigurePart sales{sold.text, sold.binds,
                           {{QStringLiteral("oQuantity"), QStringLiteral("L.Quantity")},
                            {QStringLiteral("oSumTo"), QStringLiteral("L.SumTo")},
                            {QStringLiteral("oCost"), QStringLiteral("L.CostSumTo")}}};
    const FigurePart lots{stock.text, stock.binds,
                          {{QStringLiteral("sQuantity"), QStringLiteral("L.Quantity")}, {QStringLiteral("sSumTo"), QStringLiteral("L.SumTo")}},
                          QStringLiteral("L.SelfID")};

    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = TreeRows::AllLeaves;
    spec.leafFigures = leafFigureUnion(names, {purchases, sales, lots});
    spec.figureColumns = names;
    const QSet<QString> costs{QStringLiteral("iSumTo"), QStringLiteral("oCost"), QStringLiteral("oGrossProfit"), QStringLiteral("sSumTo")};
    for (const QString& n : names) {
        const bool quantity = n.endsWith(QLatin1String("Quantity"));
        spec.figureDecimals << (quantity ? q.quantityDecimals : q.amountDecimals);
        if (costs.contains(n) && !q.seesCost)
            spec.figureExpressions << QStringLiteral("0");
        else
            spec.figureExpressions << (n == QLatin1String("oGrossProfit") ? QStringLiteral("COALESCE(X.oSumTo, 0) - COALESCE(X.oCost, 0)") : QString());
    }
    // Which wares: 1 those with any figure; 2, 3, 4 those with purchases, sales or stock.
    if (q.filter == 1) {
        spec.figuredRowsOnly = true;
    } else if (q.filter >= 2 && q.filter <= 4) {
        const FigurePart& p = q.filter == 2 ? purchases : q.filter == 3 ? sales : lots;
        const QString quantity = p.figures.first().first;
        const SqlText one = leafFigureUnion({quantity}, {p});
        spec.matches = {QStringLiteral("SELECT SelfID FROM (%1) WHERE round(%2, 6) <> 0").arg(one.text, quantity), one.binds};
    }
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
