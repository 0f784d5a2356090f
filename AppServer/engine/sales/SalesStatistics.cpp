#include "SalesStatistics.h"
#include "BillKindStatistics.h"
#include "CompanyScope.h"
#include "SalesLines.h"
#include <QHash>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace tarvo::engine {

namespace {

enum class Tree { Wares, Partners };

// One source of figures: a SELECT over the source's rows (alias L) grouped by the tree's id, and
// what each figure of the kind takes from it ("" = 0).
struct Source
{
    SqlText from;                    // rows with the column named by `id`
    QString id;                      // the tree id of a row (L.WareID, L.ClientID)
    QList<QPair<QString, QString>> figures;
};

// A figure of the kind: how it is kept and whether it hides from a user without the cost right.
struct Figure
{
    QString name;
    bool quantity = false; // rounded as a quantity (else as an amount)
    bool cost = false;     // goes out as 0 without the cost right
    QString expression;    // worked out per leaf from its summed figures (X) and its record (T)
};

// (price column, amount figure, quantity figure)
struct Price
{
    QString name, amount, quantity;
};

struct Kind
{
    Tree tree = Tree::Wares;
    QList<Figure> figures;
    QList<Price> prices;
    QList<Source> sources;
};

bool all(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
}


SalesLineScope lineScope(const BillStatisticsQuery& q, LineSide side, bool ownTypes)
{
    SalesLineScope s;
    s.side = side;
    if (ownTypes)
        s.billTypes = q.billTypes;
    s.from = q.from;
    s.to = q.to;
    s.company = q.company;
    s.client = q.client;
    s.staff = q.staff;
    s.department = q.department;
    s.store = q.store;
    s.ware = q.ware;
    s.fareType = q.fareType;
    return s;
}

// The store and ware of the stock sources: a class takes its subtree.
QString stockScope(const BillStatisticsQuery& q, QVariantList& binds)
{
    QString cond;
    for (const auto& [column, id] : {std::pair{QStringLiteral("L.StockID"), q.store}, std::pair{QStringLiteral("L.WareID"), q.ware}})
        if (!all(id)) {
            cond += QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
            binds << id.trimmed() << id.trimmed();
        }
    return cond;
}

// The movements of the stock log (own stock) in the query's company and store, dated from
// `from` (inclusive) to `to` (inclusive); either blank: no bound.
SqlText stockMoves(const BillStatisticsQuery& q, const QString& from, const QString& to)
{
    SqlText s;
    QString cond = QStringLiteral("L.StockType = 0");
    if (!from.isEmpty()) {
        cond += QStringLiteral(" AND L.Date >= ?");
        s.binds << from;
    }
    if (!to.isEmpty()) {
        cond += QStringLiteral(" AND L.Date < ?");
        s.binds << to + QStringLiteral("~");
    }
    cond += companyCondition(QStringLiteral("L.CompanyID"), q.company.trimmed(), s.binds);
    cond += stockScope(q, s.binds);
    s.text = QStringLiteral("SELECT L.WareID, L.BillType, L.Quantity, L.ReferQuantity, L.SumTo FROM tv_stock_move L WHERE %1").arg(cond);
    return s;
}

// The current own lots in the query's company and store.
SqlText currentLots(const BillStatisticsQuery& q)
{
    SqlText s;
    QString cond = QStringLiteral("L.StockType = 0");
    cond += companyCondition(QStringLiteral("L.CompanyID"), q.company.trimmed(), s.binds);
    cond += stockScope(q, s.binds);
    s.text = QStringLiteral("SELECT L.WareID, L.Quantity, L.ReferQuantity, L.SumTo FROM AAAAAEY L WHERE %1").arg(cond);
    return s;
}

// The figures of a side's lines under a prefix: Quantity, ReferQuantity, SumTo, TaxAtion,
// TaxSumTo; of every line (gifts are goods out), or, where the list shows the gifts in columns
// of their own (`giftsApart`), of the lines sold at a price.
QList<QPair<QString, QString>> lineFigures(const QString& prefix, bool giftsApart = false)
{
    auto f = [giftsApart](const char* column) {
        const QString e = QStringLiteral("L.") + QLatin1String(column);
        return giftsApart ? soldPart(e) : e;
    };
    return {{prefix + QStringLiteral("Quantity"), f("Quantity")},
            {prefix + QStringLiteral("ReferQuantity"), f("ReferQuantity")},
            {prefix + QStringLiteral("SumTo"), f("SumTo")},
            {prefix + QStringLiteral("TaxAtion"), f("TaxAtion")},
            {prefix + QStringLiteral("TaxSumTo"), f("TaxSumTo")}};
}

QList<Figure> lineFigureDefs(const QString& prefix, bool costs)
{
    return {{prefix + QStringLiteral("Quantity"), true, false, {}},
            {prefix + QStringLiteral("ReferQuantity"), true, false, {}},
            {prefix + QStringLiteral("SumTo"), false, costs, {}},
            {prefix + QStringLiteral("TaxAtion"), false, costs, {}},
            {prefix + QStringLiteral("TaxSumTo"), false, costs, {}}};
}

QList<Price> linePrices(const QString& prefix)
{
    return {{prefix + QStringLiteral("Price"), prefix + QStringLiteral("SumTo"), prefix + QStringLiteral("Quantity")},
            {prefix + QStringLiteral("TaxPrice"), prefix + QStringLiteral("TaxSumTo"), prefix + QStringLiteral("Quantity")}};
}

// A stock group's three figures (quantity, reference quantity, value) and its price.
void stockGroup(Kind& k, const QString& prefix, bool costs)
{
    k.figures << Figure{prefix + QStringLiteral("Quantity"), true, false, {}} << Figure{prefix + QStringLiteral("ReferQuantity"), true, false, {}}
              << Figure{prefix + QStringLiteral("SumTo"), false, costs, {}};
    k.prices << Price{prefix + QStringLiteral("Price"), prefix + QStringLiteral("SumTo"), prefix + QStringLiteral("Quantity")};
}

QList<QPair<QString, QString>> stockFigures(const QString& prefix, const QString& sign = QString())
{
    return {{prefix + QStringLiteral("Quantity"), sign + QStringLiteral("L.Quantity")},
            {prefix + QStringLiteral("ReferQuantity"), sign + QStringLiteral("L.ReferQuantity")},
            {prefix + QStringLiteral("SumTo"), sign + QStringLiteral("L.SumTo")}};
}


Kind kindOf(const BillStatisticsQuery& q)
{
    Kind k;
    const QString kind = q.kind;
    if (kind == QLatin1String("B") || kind == QLatin1String("S")) {
        const bool sale = kind == QLatin1String("S");
        k.figures = lineFigureDefs(QString(), !sale);
        k.prices = linePrices(QString());
        Source s{salesLinesSql(lineScope(q, sale ? LineSide::Sale : LineSide::Purchase, true)), QStringLiteral("L.WareID"),
                 lineFigures(QString(), sale)};
        if (sale) {
            k.figures << Figure{QStringLiteral("RetailSumTo"), false, false, QStringLiteral("X.Quantity * T.PriceRetail")}
                      << Figure{QStringLiteral("ZPQuantity"), true, false, {}} << Figure{QStringLiteral("ZPSellSumTo"), false, false, {}}
                      << Figure{QStringLiteral("ZPRetailSumTo"), false, false, QStringLiteral("X.ZPQuantity * T.PriceRetail")};
            s.figures << qMakePair(QStringLiteral("ZPQuantity"), giftPart(QStringLiteral("L.Quantity")))
                      << qMakePair(QStringLiteral("ZPSellSumTo"), giftPart(QStringLiteral("L.SumTo")));
        }
        k.sources << s;
    } else if (kind == QLatin1String("I") || kind == QLatin1String("O")) {
        const bool sale = kind == QLatin1String("O");
        k.tree = Tree::Partners;
        k.figures = lineFigureDefs(QString(), !sale);
        k.figures << Figure{QStringLiteral("LevyRateSumTo"), false, false, {}} << Figure{QStringLiteral("NCOUNT"), true, false, {}};
        k.prices = linePrices(QString());
        Source s{salesLinesSql(lineScope(q, sale ? LineSide::Sale : LineSide::Purchase, true)), QStringLiteral("L.ClientID"),
                 lineFigures(QString())};
        s.figures << qMakePair(QStringLiteral("LevyRateSumTo"), lineLevySql())
                  << qMakePair(QStringLiteral("NCOUNT"), QStringLiteral("0"));
        k.sources << s;
    } else if (kind == QLatin1String("Z")) {
        // Every client's sales with its cost and profit, for the totals per area.
        k.tree = Tree::Partners;
        k.figures = lineFigureDefs(QString(), false);
        k.figures << Figure{QStringLiteral("COSTSumTo"), false, true, {}}
                  << Figure{QStringLiteral("PROFITSumTo"), false, true, QStringLiteral("X.SumTo - X.COSTSumTo")};
        Source s{salesLinesSql(lineScope(q, LineSide::Sale, true)), QStringLiteral("L.ClientID"), lineFigures(QString())};
        s.figures << qMakePair(QStringLiteral("COSTSumTo"), QStringLiteral("L.CostSumTo"));
        k.sources << s;
    } else if (kind == QLatin1String("ALL")) {
        k.figures = lineFigureDefs(QStringLiteral("Buy"), true) + lineFigureDefs(QStringLiteral("Sale"), false);
        k.figures << Figure{QStringLiteral("SaleCostSumTo"), false, true, {}}
                  << Figure{QStringLiteral("SaleProfit"), false, true, QStringLiteral("X.SaleSumTo - X.SaleCostSumTo")};
        k.prices = linePrices(QStringLiteral("Buy")) + linePrices(QStringLiteral("Sale"));
        stockGroup(k, QStringLiteral("HisStock"), true);
        stockGroup(k, QStringLiteral("Stock"), true);
        stockGroup(k, QStringLiteral("InitStock"), true);
        stockGroup(k, QStringLiteral("Receive"), false);
        k.sources << Source{salesLinesSql(lineScope(q, LineSide::Purchase, false)), QStringLiteral("L.WareID"),
                            lineFigures(QStringLiteral("Buy"))};
        Source sale{salesLinesSql(lineScope(q, LineSide::Sale, false)), QStringLiteral("L.WareID"), lineFigures(QStringLiteral("Sale"))};
        sale.figures << qMakePair(QStringLiteral("SaleCostSumTo"), QStringLiteral("L.CostSumTo"));
        k.sources << sale;
        // The stock's change in the period; what requisitions (141) took less what came back (142).
        Source period{stockMoves(q, q.from, q.to), QStringLiteral("L.WareID"), stockFigures(QStringLiteral("HisStock"))};
        for (const auto& f : stockFigures(QStringLiteral("Receive"), QStringLiteral("-")))
            period.figures << qMakePair(f.first, QStringLiteral("CASE WHEN L.BillType IN (141, 142) THEN %1 ELSE 0 END").arg(f.second));
        k.sources << period;
        // Now, and at the start of the period: now less what moved since.
        k.sources << Source{currentLots(q), QStringLiteral("L.WareID"), stockFigures(QStringLiteral("Stock")) + stockFigures(QStringLiteral("InitStock"))};
        if (!q.from.isEmpty())
            k.sources << Source{stockMoves(q, q.from, QString()), QStringLiteral("L.WareID"),
                                stockFigures(QStringLiteral("InitStock"), QStringLiteral("-"))};
    } else if (kind == QLatin1String("AB") || kind == QLatin1String("AL")) {
        // Borrowed in (161-163) or lent out (164-166): each type's change of the holding, and
        // what is held now.
        const bool lent = kind == QLatin1String("AL");
        const QString code = lent ? QStringLiteral("9999999999") : QStringLiteral("9999999998");
        const int first = lent ? 164 : 161;
        const QStringList groups = lent ? QStringList{QStringLiteral("Lend"), QStringLiteral("LendBack"), QStringLiteral("LendSell")}
                                        : QStringList{QStringLiteral("Borrow"), QStringLiteral("BorrowBack"), QStringLiteral("BorrowBuy")};
        // The company, ware and partner of the holdings.
        auto holdingScope = [&q](QVariantList& binds) {
            QString c = companyCondition(QStringLiteral("S.CompanyID"), q.company.trimmed(), binds);
            for (const auto& [column, id] : {std::pair{QStringLiteral("S.WareID"), q.ware}, std::pair{QStringLiteral("S.ClientID"), q.client}})
                if (!all(id)) {
                    c += QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
                    binds << id.trimmed() << id.trimmed();
                }
            return c;
        };
        SqlText moves;
        QString cond = QStringLiteral("S.Code = ? AND M.Draft = 2 AND M.OldAbolish <> 'T' AND V.Date >= ? AND V.Date < ?");
        moves.binds << code << q.from << q.to + QStringLiteral("~");
        cond += holdingScope(moves.binds);
        moves.text = QStringLiteral("SELECT S.WareID AS WareID, V.BillType AS BillType, V.Quantity AS Quantity, V.ReferQuantity AS ReferQuantity, "
                                    "V.SumTo AS SumTo FROM tv_partner_move V JOIN tv_partner_stock S ON S.HoldingID = V.HoldingID "
                                    "JOIN AAAAABG M ON M.BillID = V.BillID WHERE %1")
                         .arg(cond);
        Source s{moves, QStringLiteral("L.WareID"), {}};
        for (int i = 0; i < 3; ++i) {
            const QString g = groups[i];
            k.figures << Figure{QStringLiteral("Quantity") + g, true, false, {}} << Figure{QStringLiteral("ReferQuantity") + g, true, false, {}}
                      << Figure{QStringLiteral("SumTo") + g, false, true, {}};
            // The first type adds to the holding, the other two take from it: all shown positive.
            const QString when = QStringLiteral("CASE WHEN L.BillType = %1 THEN %2L.%3 ELSE 0 END").arg(first + i).arg(i == 0 ? QString() : QStringLiteral("-"));
            s.figures << qMakePair(QStringLiteral("Quantity") + g, when.arg(QStringLiteral("Quantity")))
                      << qMakePair(QStringLiteral("ReferQuantity") + g, when.arg(QStringLiteral("ReferQuantity")))
                      << qMakePair(QStringLiteral("SumTo") + g, when.arg(QStringLiteral("SumTo")));
        }
        k.sources << s;
        const QString stock = groups[0] + QStringLiteral("Stock");
        k.figures << Figure{QStringLiteral("Quantity") + stock, true, false, {}} << Figure{QStringLiteral("ReferQuantity") + stock, true, false, {}}
                  << Figure{QStringLiteral("SumTo") + stock, false, false, {}};
        SqlText held;
        QString hcond = QStringLiteral("S.Code = ?");
        held.binds << code;
        hcond += holdingScope(held.binds);
        held.text = QStringLiteral("SELECT S.WareID AS WareID, S.Quantity, S.ReferQuantity, S.SumTo FROM tv_partner_stock S WHERE %1").arg(hcond);
        k.sources << Source{held, QStringLiteral("L.WareID"),
                            {{QStringLiteral("Quantity") + stock, QStringLiteral("L.Quantity")},
                             {QStringLiteral("ReferQuantity") + stock, QStringLiteral("L.ReferQuantity")},
                             {QStringLiteral("SumTo") + stock, QStringLiteral("L.SumTo")}}};
    } else if (kind == QLatin1String("J") || kind == QLatin1String("M")) {
        // The year's total and each period's, in the amount the user chose.
        SalesLineScope scope = lineScope(q, kind == QLatin1String("M") ? LineSide::Sale : LineSide::Purchase, true);
        scope.from.clear();
        scope.to.clear();
        scope.fiscalYear = q.fiscalYear;
        const QString amount = q.withTax ? QStringLiteral("L.TaxSumTo") : QStringLiteral("L.SumTo");
        const SqlText lines = salesLinesSql(scope);
        Source s{lines, QStringLiteral("L.WareID"), {{QStringLiteral("Quantity"), QStringLiteral("L.Quantity")}, {QStringLiteral("SumTo"), amount}}};
        k.figures << Figure{QStringLiteral("Quantity"), true, false, {}} << Figure{QStringLiteral("SumTo"), false, false, {}};
        for (int m = 1; m <= 12; ++m) {
            const QString when = QStringLiteral("CASE WHEN L.Period = %1 THEN %2 ELSE 0 END").arg(m);
            k.figures << Figure{QStringLiteral("Qty%1").arg(m), true, false, {}} << Figure{QStringLiteral("Total%1").arg(m), false, false, {}};
            s.figures << qMakePair(QStringLiteral("Qty%1").arg(m), when.arg(QStringLiteral("L.Quantity")))
                      << qMakePair(QStringLiteral("Total%1").arg(m), when.arg(amount));
        }
        k.sources << s;
    }
    return k;
}

// What a source gives a figure of the kind: its expression, or 0.
QString figureOf(const Source& s, const QString& name)
{
    for (const auto& f : s.figures)
        if (f.first == name)
            return f.second;
    return QStringLiteral("0");
}

// The leaves' figures as one SELECT: every source's rows grouped by the tree's id (one pass over
// each source), the sources' groups summed.
SqlText groupedLeaves(const Kind& k, const QStringList& names)
{
    QStringList parts;
    QVariantList binds;
    for (const Source& s : k.sources) {
        QStringList cols{QStringLiteral("%1 AS SelfID").arg(s.id)};
        for (const QString& n : names)
            cols << QStringLiteral("SUM(%1) AS %2").arg(figureOf(s, n), n);
        // A partner's number of bills: the distinct bills of its lines.
        const int bills = names.indexOf(QStringLiteral("NCOUNT"));
        if (bills >= 0)
            cols[bills + 1] = QStringLiteral("COUNT(DISTINCT L.BillID) AS NCOUNT");
        // Ids are digits: grouped as bytes, not through the collation's comparison a million times.
        parts << QStringLiteral("SELECT %1 FROM (%2) L GROUP BY %3 COLLATE BINARY").arg(cols.join(QStringLiteral(", ")), s.from.text, s.id);
        binds += s.from.binds;
    }
    if (parts.size() == 1)
        return {parts.first(), binds};
    QStringList sums;
    for (const QString& n : names)
        sums << QStringLiteral("SUM(%1) AS %1").arg(n);
    return {QStringLiteral("SELECT SelfID, %1 FROM (%2) GROUP BY SelfID COLLATE BINARY").arg(sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL "))),
            binds};
}

// One figure's sum as SQLite's SUM keeps it: an integer while every value is one, else the
// values added as doubles in the rows' order; NULL when no value was given. (An integer sum that
// would overflow goes on as the double instead of failing the query.)
struct FigureSum
{
    double real = 0;
    qint64 integer = 0;
    bool approximate = false;
    bool any = false;

    void add(sqlite3_stmt* st, int column)
    {
        const int type = sqlite3_column_type(st, column);
        if (type == SQLITE_NULL)
            return;
        any = true;
        if (type == SQLITE_INTEGER) {
            const qint64 i = sqlite3_column_int64(st, column);
            real += double(i);
            if (!approximate && __builtin_add_overflow(integer, i, &integer))
                approximate = true;
        } else {
            real += sqlite3_column_double(st, column);
            approximate = true;
        }
    }
    void bind(sqlite3_stmt* st, int column) const
    {
        if (!any)
            sqlite3_bind_null(st, column);
        else if (approximate)
            sqlite3_bind_double(st, column, real);
        else
            sqlite3_bind_int64(st, column, integer);
    }
};

// The leaves' figures of a kind whose figures are all sums, as the grouped SELECT of its sources
// gives them (one row per tree id, the figures in the kind's order), summed in one pass over each
// source into temp.ss_leaf. Grouping a million lines through SQLite's sorter costs more than
// reading them; a hash of the ids costs little.
SqlText summedLeaves(Db& db, const Kind& k, const QStringList& names)
{
    const int n = int(names.size());
    QHash<QByteArray, int> groupOf;
    std::vector<QByteArray> ids;
    std::vector<FigureSum> sums;   // n a group
    int nullGroup = -1;            // the rows without an id form one group, as GROUP BY makes them
    auto groupFor = [&](sqlite3_stmt* st) {
        int* found = nullptr;
        QByteArray key;
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            found = &nullGroup;
        } else {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const QByteArray probe = QByteArray::fromRawData(text, sqlite3_column_bytes(st, 0));
            if (auto it = groupOf.constFind(probe); it != groupOf.cend())
                return *it;
            key = QByteArray(probe.constData(), probe.size());
        }
        if (found && *found >= 0)
            return *found;
        const int g = int(ids.size());
        ids.push_back(key);
        sums.resize(sums.size() + n);
        if (found)
            *found = g;
        else
            groupOf.insert(key, g);
        return g;
    };
    for (const Source& s : k.sources) {
        QStringList cols{s.id};
        for (const QString& name : names)
            cols << figureOf(s, name);
        Db::CachedStatement st = db.statement(QStringLiteral("SELECT %1 FROM (%2) L").arg(cols.join(QStringLiteral(", ")), s.from.text), s.from.binds);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            FigureSum* g = &sums[size_t(groupFor(st.get())) * n];
            for (int i = 0; i < n; ++i)
                g[i].add(st.get(), i + 1);
        }
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }

    QStringList defs{QStringLiteral("SelfID")}, marks{QStringLiteral("?")};
    for (const QString& name : names) {
        defs << name;
        marks << QStringLiteral("?");
    }
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.ss_leaf; CREATE TEMP TABLE ss_leaf (%1);").arg(defs.join(QStringLiteral(", "))));
    // In the ids' order, as the grouping gave them.
    std::vector<int> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (a == nullGroup || b == nullGroup)
            return a == nullGroup && b != nullGroup;
        return ids[size_t(a)] < ids[size_t(b)];
    });
    db.exec(QStringLiteral("SAVEPOINT ss_leaf"));
    try {
        Db::CachedStatement ins = db.statement(QStringLiteral("INSERT INTO temp.ss_leaf VALUES (%1)").arg(marks.join(QStringLiteral(", "))));
        for (int g : order) {
            sqlite3_stmt* st = ins.get();
            if (g == nullGroup)
                sqlite3_bind_null(st, 1);
            else
                sqlite3_bind_text(st, 1, ids[size_t(g)].constData(), int(ids[size_t(g)].size()), SQLITE_STATIC);
            for (int i = 0; i < n; ++i)
                sums[size_t(g) * n + i].bind(st, i + 2);
            if (ins.step() != SQLITE_DONE)
                throw DbError(db.lastError().toStdString());
            sqlite3_reset(st);
        }
    } catch (...) {
        db.exec(QStringLiteral("ROLLBACK TO ss_leaf; RELEASE ss_leaf"));
        throw;
    }
    db.exec(QStringLiteral("RELEASE ss_leaf"));
    return {QStringLiteral("SELECT * FROM temp.ss_leaf"), {}};
}

} // namespace

QString lineLevySql()
{
    // A rate (per cent) of the line's amount with tax, or a fixed sum a unit.
    return QStringLiteral("(SELECT COALESCE(SUM(CASE WHEN V.LevyMode = 0 THEN L.TaxSumTo * V.LevyRate / 100.0 ELSE L.Quantity * V.LevySumTo END), 0) "
                          "FROM AAAACDF V WHERE V.WareID = L.WareID)");
}

bool isBillStatisticsKind(const QString& kind)
{
    return kind == QLatin1String("B") || kind == QLatin1String("S") || kind == QLatin1String("I") || kind == QLatin1String("O")
        || kind == QLatin1String("ALL") || kind == QLatin1String("J") || kind == QLatin1String("M") || kind == QLatin1String("Z")
        || kind == QLatin1String("A") || kind == QLatin1String("AB") || kind == QLatin1String("AL");
}

std::unique_ptr<RowStream> queryBillStatistics(Db& db, const BillStatisticsQuery& q, int* count)
{
    // A: one bill type's rows in the layout of its statistics list.
    if (q.kind == QLatin1String("A"))
        return queryBillKindStatistics(db, q, count);
    const Kind k = kindOf(q);
    QStringList names;
    for (const Figure& f : k.figures)
        names << f.name;

    // A partner's number of bills counts distinct bills, which SQLite's grouping does; every
    // other figure is a sum, summed as the rows are read.
    QueryTreeSpec spec;
    spec.leafFigures = names.contains(QStringLiteral("NCOUNT")) ? groupedLeaves(k, names) : summedLeaves(db, k, names);
    spec.table = k.tree == Tree::Wares ? QStringLiteral("AAAAAFT") : QStringLiteral("AAAAABY");
    spec.node = q.node;
    spec.rows = q.list ? TreeRows::AllLeaves : TreeRows::Children;
    spec.figureColumns = names;
    for (const Figure& f : k.figures) {
        spec.figureExpressions << (f.cost && !q.seesCost ? QStringLiteral("0") : f.expression);
        spec.figureDecimals << (f.quantity ? q.quantityDecimals : q.amountDecimals);
    }
    QStringList columns;
    for (const Price& p : k.prices)
        columns << QStringLiteral("CASE WHEN COALESCE(N.%1, 0) <> 0 THEN COALESCE(N.%2, 0) / N.%1 ELSE 0 END AS %3").arg(p.quantity, p.amount, p.name);
    if (q.kind == QLatin1String("J") || q.kind == QLatin1String("M")) {
        columns << QStringLiteral("T.Standard, T.WareType, T.ProducingArea, T.UnitName0 AS UnitName");
    } else if (k.tree == Tree::Wares) {
        columns << QStringLiteral("T.Standard AS STANDARD, T.WareType, T.BarCode, T.BrandName, COALESCE(SP.CodeName, '') AS SupplyCode, "
                                  "COALESCE(SP.LongName, '') AS SupplyName, T.ProducingArea, T.UnitName0 AS UnitName, "
                                  "COALESCE(U1.UnitName, '') AS UNIT2, T.PriceRetail, T.FareType")
                << kWareUnitColumns;
        spec.joins = kWareUnitJoins + QStringLiteral(" LEFT JOIN AAAAABY SP ON SP.SelfID = T.ClientID");
    } else if (q.kind == QLatin1String("Z")) {
        columns << QStringLiteral("T.AreaID");
    } else {
        columns << QStringLiteral("T.Telephone, T.Postalcode AS PostalCode, T.Linkman, T.TaxNumber AS TAXNUMBER, T.BankACount AS BankAcount");
    }
    spec.columns = columns.join(QStringLiteral(", "));
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

} // namespace tarvo::engine
