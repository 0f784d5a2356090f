/*
 * Turns report queries into SQL over the bills and their rows: sales rankings, one supplier's
 * wares, consignment settlement, sale costs and the business report by period, day or bill. The
 * rankings start from the shared sale-line statement, group it by one dimension, and then go
 * through the generic record tree or a hand-written statement for cards and settled suppliers.
 * Filter values are bound rather than written into the text, so each helper that adds a condition
 * adds its values to the bind list in the same order as the placeholders. Several reports step
 * their rows to the end to learn the count, while the consignment overview counts separately and
 * works through temporary tables on the connection, which it rebuilds on each call.
 */
#include "SalesReports.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "PartnerStock.h"
#include "SalesLines.h"
#include "SalesStatistics.h"
#include <QHash>

namespace tarvo::engine {

namespace {

// Tells whether a filter value means no restriction: blank, "%" or the root id. Code that builds
// conditions asks this first, so a query left empty and one naming the root give the same rows.
bool all(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
}

// " AND column in the subtree of id", bound.
QString under(const QString& column, const QString& id, QVariantList& binds)
{
    // Without a restriction neither text nor binds are added, which keeps placeholders and values
    // in step.
    if (all(id))
        return QString();
    // The id is bound twice, once for the length and once for the comparison. Ids are paths that
    // begin with their parent's id, so with "0000100002" the first ten characters are compared,
    // and both that record and "000010000200003" match. The caller must place the returned text
    // after all conditions whose values are already in the list.
    binds << id.trimmed() << id.trimmed();
    return QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
}

// Joins type numbers for an IN list, so {113, 225} gives "113,225". The numbers go into the text
// itself and need no binds, so the same list can be used several times in one statement.
QString typeList(const QList<int>& types)
{
    QStringList out;
    for (int t : types)
        out << QString::number(t);
    return out.join(QLatin1Char(','));
}

// Posted business: neither a reversed bill nor its red copy.
const QString kLiveBill = QStringLiteral("M.Draft = 2 AND M.OldAbolish <> 'T'");

// These columns expect the partner table under the alias T, both in the tree specification and in
// the settlement statement.
const QString kPartnerColumns = QStringLiteral(
    "T.Telephone, T.Postalcode AS PostalCode, T.Linkman, T.TaxNumber AS TAXNUMBER, T.BankACount AS BankAcount");

// The ranking's figures of a line, summed per id of its dimension.
QString rankingSums(const RankingQuery& q)
{
    // The sums read the line as L, and some of the additions below also read the ware as W. The
    // join to W is decided in rankingLines, so a new figure that needs the ware has to be matched
    // by a change there.
    QString s = QStringLiteral("SUM(L.Quantity) AS Quantity, SUM(L.SumTo) AS SumTo, SUM(L.TaxSumTo) AS TaxSumTo, "
                               "SUM(L.CostSumTo) AS COSTSumTo, SUM(L.TaxAtion) AS TaxAtion");
    if (q.kind == QLatin1String("B"))
        s += QStringLiteral(", SUM(%1) AS LevyRateSumTo").arg(lineLevySql());
    // With a basis of 1 to 6 the expression reads a price from W, which is why rankingLines joins
    // the ware for this kind whenever the basis is above 0.
    if (q.kind == QLatin1String("E"))
        s += QStringLiteral(", SUM(%1) AS BasisSumTo").arg(commissionSalesSql(q.basis));
    // The deduction is worked out line by line with the ware's own percentage before summing: a
    // line of 200 at a rate of 15 adds 30.
    if (q.kind == QLatin1String("T"))
        s += QStringLiteral(", SUM(L.SumTo * W.DeductRate / 100.0) AS DeductSumTo");
    return s;
}

// The sale lines of the ranking: the filters but the kind's own dimension (gifts too), the tax
// filter; the ware of each line joined as W where the kind reads it.
SqlText rankingLines(const RankingQuery& q)
{
    SalesLineScope s;
    s.side = LineSide::Sale;
    s.from = q.from;
    s.to = q.to;
    s.company = q.company;
    const QString& k = q.kind;
    // The dimension being ranked is left out of the line filter because rankTree passes that id as
    // the node whose level is shown.
    if (k != QLatin1String("P"))
        s.ware = q.ware;
    // For "B" and "G" the partner is the tree's node. For "T" and "S" it names the ware's supplier
    // rather than the bill's client, so it is applied to W.ClientID further down and must not also
    // restrict the client here.
    if (k != QLatin1String("B") && k != QLatin1String("G") && k != QLatin1String("T") && k != QLatin1String("S"))
        s.client = q.partner;
    if (k != QLatin1String("E"))
        s.staff = q.staff;
    s.department = q.department;
    if (k != QLatin1String("K"))
        s.store = q.store;
    s.cardsOnly = k == QLatin1String("C");
    // The two settlement kinds keep only lines of one fare type, 3 for "T" and 2 for "S".
    // rankSettlement binds the same numbers when it picks the payments, so both places have to
    // change together.
    if (k == QLatin1String("T"))
        s.fareType = 3;
    else if (k == QLatin1String("S"))
        s.fareType = 2;
    SqlText lines = salesLinesSql(s);
    // A condition that is true for every row lets the later parts begin with " AND " whether or
    // not one of them is added.
    QString cond = QStringLiteral("1");
    // 1 keeps lines that carry tax and 2 those without; another value leaves both in.
    if (q.tax == 1)
        cond += QStringLiteral(" AND L.TaxAtion <> 0");
    else if (q.tax == 2)
        cond += QStringLiteral(" AND L.TaxAtion = 0");
    // The supplier's binds are appended after those of the line statement, which matches the text
    // below, where the condition follows the nested SELECT.
    if (k == QLatin1String("T") || k == QLatin1String("S"))
        cond += under(QStringLiteral("W.ClientID"), q.partner, lines.binds);
    // The ware's record only where a figure or the grouping needs it: a look-up for every line
    // otherwise.
    const bool ware = k == QLatin1String("G") || k == QLatin1String("T") || k == QLatin1String("S")
                   || (k == QLatin1String("E") && q.basis > 0);
    // The result is what follows FROM, alias and WHERE included, so callers can add GROUP BY
    // straight after it. Both the text and its binds have to be taken over together.
    return {QStringLiteral("(%1) L%2 WHERE %3")
                .arg(lines.text, ware ? QStringLiteral(" JOIN AAAAAFT W ON W.SelfID = L.WareID") : QString(), cond),
            lines.binds};
}

// The rows of a statement, stepped to the end so that their count is known.
std::unique_ptr<RowStream> stepped(Db& db, const QString& text, const QVariantList& binds, int* count)
{
    // The statement is run through here even when no count is wanted, so a caller gets rows that
    // have already been fetched.
    auto rows = std::make_unique<RowStream>(db.statement(text, binds));
    rows->stepTo(-1);
    if (count)
        *count = rows->rows();
    return rows;
}

// The ranking of a tree kind: one level of the dimension's tree (or its leaves), amount first.
std::unique_ptr<RowStream> rankTree(Db& db, const RankingQuery& q, int* count)
{
    const QString& k = q.kind;
    QueryTreeSpec spec;
    // The defaults describe the ware ranking. "P" matches none of the named branches and ends in
    // the last one, which sets just the table, the columns and the unit join.
    QString id = QStringLiteral("L.WareID");
    QString node = q.ware;
    if (k == QLatin1String("B")) {
        spec.table = QStringLiteral("AAAAABY");
        id = QStringLiteral("L.ClientID");
        node = q.partner;
        spec.columns = kPartnerColumns;
    } else if (k == QLatin1String("G")) {
        spec.table = QStringLiteral("AAAAABY");
        // Here the partner is the supplier on the ware's record, not the client on the bill, so
        // the grouping id comes from the joined W.
        id = QStringLiteral("W.ClientID");
        node = q.partner;
        spec.columns = kPartnerColumns;
    } else if (k == QLatin1String("E")) {
        spec.table = QStringLiteral("AAAAADG");
        id = QStringLiteral("L.PersonID");
        node = q.staff;
        spec.columns = QStringLiteral("T.Telephone, T.ADDRESS, T.Memo");
    } else if (k == QLatin1String("K")) {
        spec.table = QStringLiteral("AAAAAEO");
        id = QStringLiteral("L.StockID");
        node = q.store;
        spec.columns = QStringLiteral("T.Memo");
    } else {
        spec.table = QStringLiteral("AAAAAFT");
        spec.columns = QStringLiteral("T.Standard AS STANDARD, T.WareType AS WareTYPE, T.ProducingArea, T.UnitName0 AS UNITNAME, "
                                      "COALESCE(U1.UnitName, '') AS UNIT2, CASE WHEN U1.UnitName IS NULL THEN '' ELSE U1.UnitRate END AS UNITRATE1");
        // An outer join keeps wares without a unit in row 1; their unit name and rate are then
        // shown as empty text.
        spec.joins = QStringLiteral("LEFT JOIN AAAAAFX U1 ON U1.WareID = T.SelfID AND U1.UnitRowNumber = 1");
    }
    const SqlText lines = rankingLines(q);
    // Grouping compares ids byte by byte instead of through the column's own collation, so ids
    // that differ in any byte stay separate groups.
    spec.leafFigures = {QStringLiteral("SELECT %1 AS SelfID, %2 FROM %3 GROUP BY %1 COLLATE BINARY").arg(id, rankingSums(q), lines.text),
                        lines.binds};
    // The tree needs a real starting node, so every way of saying "no restriction" is turned into
    // the root id.
    spec.node = all(node) ? kRoot : node.trimmed();
    spec.rows = q.list ? TreeRows::AllLeaves : TreeRows::Children;
    spec.figureColumns = {QStringLiteral("Quantity"), QStringLiteral("SumTo"), QStringLiteral("TaxSumTo"), QStringLiteral("COSTSumTo"),
                          QStringLiteral("TaxAtion")};
    // The column, expression and decimals lists run parallel: the fourth entry of each belongs to
    // the cost, whose expression becomes 0 without the cost right. A figure added to one list
    // needs an entry at the same position in the others, as the branches below do.
    spec.figureExpressions = {QString(), QString(), QString(), q.seesCost ? QString() : QStringLiteral("0"), QString()};
    spec.figureDecimals = {q.quantityDecimals, q.amountDecimals, q.amountDecimals, q.amountDecimals, q.amountDecimals};
    if (k == QLatin1String("B")) {
        spec.figureColumns << QStringLiteral("LevyRateSumTo");
        spec.figureExpressions << QString();
        spec.figureDecimals << q.amountDecimals;
    } else if (k == QLatin1String("E")) {
        // The staff member's own rate, on each member's figures before a class sums them.
        spec.figureColumns << QStringLiteral("SaleBounty") << QStringLiteral("ProfitBounty");
        // X is the summed figures of one staff member and T that member's record. The arithmetic
        // is the same as in commissionOf, so a change to the formula has to be made in both.
        spec.figureExpressions << QStringLiteral("X.BasisSumTo * T.SaleBounty / 100.0")
                               << QStringLiteral("(X.BasisSumTo - X.COSTSumTo) * T.SaleBounty / 100.0");
        spec.figureDecimals << q.amountDecimals << q.amountDecimals;
    }
    // A ranking lists what sold (or came back): a record without figures has no place in it.
    spec.figuredRowsOnly = true;
    // Code and id break ties between equal amounts, so records that sold the same keep a fixed
    // order.
    spec.outerOrder = QStringLiteral("R.SumTo DESC, R.CodeName, R.SelfID");
    spec.recordOperator = q.recordOperator;
    return streamQueryTree(db, spec, count);
}

// The member cards: a row per card and bill type.
std::unique_ptr<RowStream> rankCards(Db& db, const RankingQuery& q, int* count)
{
    // A card that appears on two bill types gets two rows, because the lines are grouped by both.
    // V first reduces the type names to one per bill type, so joining them cannot multiply the
    // card's rows. The inner join to the card record drops groups whose card is not found, while a
    // missing member type, client or type name is shown as empty text.
    const SqlText lines = rankingLines(q);
    // The cost is replaced by a constant rather than removed, so the result has the same columns
    // for every user.
    const QString cost = q.seesCost ? QStringLiteral("X.COSTSumTo") : QStringLiteral("0");
    const QString text =
        QStringLiteral(
            "WITH X AS MATERIALIZED (SELECT L.VipCardID AS CardID, L.BillType AS BillType, %1 FROM %2 GROUP BY L.VipCardID, L.BillType), "
            "V AS MATERIALIZED (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ GROUP BY BillType) "
            "SELECT '0' AS SelfID, 0 AS NodeSum, K.CardNo, COALESCE(Y.MemberTypeName, '') AS MemberTypeName, K.BeginDate AS HandOutDate, "
            "K.EndDate AS ValidDate, K.CardState, K.HolderName, K.HolderTel, K.HolderAdd, '' AS HolderID, "
            "COALESCE(C.LongName, '') AS ClientName, COALESCE(V.LongName, '') AS BillClass, X.BillType, "
            "round(X.Quantity, %3) AS Quantity, round(X.SumTo, %4) AS SumTo, round(X.TaxSumTo, %4) AS TaxSumTo, "
            "round(%5, %4) AS COSTSumTo, round(X.TaxAtion, %4) AS TaxAtion "
            "FROM X JOIN AAAAACW K ON K.CardID = X.CardID LEFT JOIN AAAAACZ Y ON Y.MemberTypeID = K.MemberTypeID "
            "LEFT JOIN AAAAABY C ON C.SelfID = K.ClientID LEFT JOIN V ON V.BillType = X.BillType "
            "ORDER BY X.SumTo DESC, K.CardNo, X.BillType")
            .arg(rankingSums(q), lines.text)
            .arg(q.quantityDecimals)
            .arg(q.amountDecimals)
            .arg(cost);
    return stepped(db, text, lines.binds, count);
}

// The money rows (AAAAAAN, alias N) of the live bills of some types in a period, as positive
// amounts: what was entered (1001), paid (1010) or given off (1011).
SqlText moneyRows(const QList<int>& types, int orientation, const QString& company, const QString& from, const QString& to)
{
    // Builds one SELECT over money rows with its binds. rankSettlement nests it twice, once per
    // orientation, and sums it per client.
    SqlText s;
    s.text = QStringLiteral("SELECT M.ClientID AS ClientID, abs(N.SumTo) AS SumTo FROM AAAAAAN N JOIN AAAAABG M ON M.BillID = N.BillID "
                            "WHERE N.BillType IN (%1) AND N.Orientation = %2 AND %3 AND M.Date >= ? AND M.Date < ?")
                 .arg(typeList(types))
                 .arg(orientation)
                 .arg(kLiveBill);
    // The upper bound is the end day followed by "~", which sorts after digits, spaces and colons.
    // A stored "2024-01-31 18:20" is therefore below "2024-01-31~", and the whole last day is
    // included whether or not the date carries a time.
    s.binds << from << to + QStringLiteral("~");
    s.text += companyCondition(QStringLiteral("M.CompanyID"), company.trimmed(), s.binds);
    return s;
}

// The joint-sale (T) or entrusted (S) suppliers: their wares' sales and what was paid them.
std::unique_ptr<RowStream> rankSettlement(Db& db, const RankingQuery& q, int* count)
{
    const bool joint = q.kind == QLatin1String("T");
    const SqlText lines = rankingLines(q);
    // Both statements read type 172 bills in the same period and company and differ in orientation
    // alone: 1001 gives the amounts paid and 1011 those given off.
    const SqlText paid = moneyRows({172}, 1001, q.company, q.from, q.to);
    const SqlText off = moneyRows({172}, 1011, q.company, q.from, q.to);
    // The values follow the placeholders from left to right through the statement: sale lines,
    // paid rows, given-off rows, fare type, then the partner filter. Moving one of the WITH parts
    // means moving its binds as well.
    QVariantList binds = lines.binds;
    binds += paid.binds;
    binds += off.binds;
    binds << (joint ? 3 : 2);
    // The same partner subtree that limits the sales through W.ClientID limits the payments here,
    // this time on the bill's client.
    QString partner = under(QStringLiteral("P.ClientID"), q.partner, binds);
    const int a = q.amountDecimals;
    // Sales and payments are summed apart and brought together over I, the union of their ids, so
    // a supplier who was paid but sold nothing in the period still gets a row with zero sales.
    // Payments count for partners who have at least one ware of the fare type. AllPaySumTo
    // subtracts the rounded deduction from the rounded sales so that the displayed figures agree:
    // 200.00 less 30.00 gives 170.00. For "S" a constant DeductSumTo is added, because rankingSums
    // supplies that column for "T" alone.
    const QString text =
        QStringLiteral(
            "WITH X AS MATERIALIZED (SELECT W.ClientID AS SelfID, %1 FROM %2 GROUP BY W.ClientID), "
            "P AS MATERIALIZED (SELECT ClientID, SUM(SumTo) AS PaySumTo, 0 AS DisSumTo FROM (%3) GROUP BY ClientID "
            "UNION ALL SELECT ClientID, 0, SUM(SumTo) FROM (%4) GROUP BY ClientID), "
            "Y AS MATERIALIZED (SELECT P.ClientID AS SelfID, SUM(P.PaySumTo) AS PaySumTo, SUM(P.DisSumTo) AS DisSumTo FROM P "
            "WHERE P.ClientID IN (SELECT ClientID FROM AAAAAFT WHERE FareType = ?)%5 GROUP BY P.ClientID), "
            "I AS (SELECT SelfID FROM X UNION SELECT SelfID FROM Y) "
            "SELECT T.SelfID, 0 AS NodeSum, T.CodeName, T.LongName, %6, round(COALESCE(X.Quantity, 0), %7) AS Quantity, "
            "round(COALESCE(X.SumTo, 0), %8) AS SumTo, round(COALESCE(X.TaxSumTo, 0), %8) AS TaxSumTo, "
            "round(COALESCE(X.COSTSumTo, 0), %8) AS COSTSumTo, round(COALESCE(X.TaxAtion, 0), %8) AS TaxAtion, "
            "round(COALESCE(X.DeductSumTo, 0), %8) AS DeductSumTo, "
            "round(COALESCE(X.SumTo, 0), %8) - round(COALESCE(X.DeductSumTo, 0), %8) AS AllPaySumTo, "
            "round(COALESCE(Y.PaySumTo, 0), %8) AS PaySumTo, round(COALESCE(Y.DisSumTo, 0), %8) AS DisSumTo "
            "FROM I JOIN AAAAABY T ON T.SelfID = I.SelfID LEFT JOIN X ON X.SelfID = I.SelfID LEFT JOIN Y ON Y.SelfID = I.SelfID "
            "ORDER BY COALESCE(X.SumTo, 0) DESC, T.CodeName, T.SelfID")
            .arg(rankingSums(q) + (joint ? QString() : QStringLiteral(", 0 AS DeductSumTo")), lines.text, paid.text, off.text, partner,
                 kPartnerColumns)
            .arg(q.quantityDecimals)
            .arg(a);
    return stepped(db, text, binds, count);
}

// A consignment code's three bill types: out to the partner, back from it, settled.
struct ConsignTypes
{
    // One direction of consignment: the bill types and the table that holds its settlement rows.
    // The ship and back rows of both directions are in AAAAAAT, so only the settlement table
    // varies.
    int ship = 0, back = 0, settle = 0;
    QString settleTable;
};
// Any code other than kConsignedIn is treated as goods given out to partners.
ConsignTypes consignTypes(const QString& code)
{
    if (code == holding::kConsignedIn)
        return {155, 157, 156, QStringLiteral("AAAAAAP")};
    return {151, 153, 152, QStringLiteral("AAAAABB")};
}

// The rows of the code's bills in the period, each with the sign of its type (alias L: BillID
// BillType WareID Quantity TaxSumTo CostSumTo, and M the bill); `live` leaves reversed ones out.
SqlText consignRows(const ConsignQuery& q, bool live, const QString& from, const QString& to)
{
    // Builds one SELECT for the ship and back rows and one for the settlement rows, joined by
    // UNION ALL. Each pass of the loop appends its own conditions and binds together, so the
    // values stay in order although the same filters are bound twice.
    const ConsignTypes t = consignTypes(q.code);
    SqlText s;
    QStringList parts;
    for (const auto& [table, types] : {std::pair{QStringLiteral("AAAAAAT"), QList<int>{t.ship, t.back}},
                                       std::pair{t.settleTable, QList<int>{t.settle}}}) {
        // The bill's type too (a row carries its bill's type): the bills' index on it finds the few
        // consignment bills, where the date index or the rows would pass over every sale of the
        // period. The dates are read off those bills ("+" keeps the planner off the date index).
        QString cond = QStringLiteral("R.BillType IN (%1) AND R.WareID <> '' AND M.Draft = 2 AND M.BillType IN (%1)").arg(typeList(types));
        if (live)
            cond += QStringLiteral(" AND M.OldAbolish <> 'T'");
        // An empty start means from the first bill on; consignSettleStat uses this for the running
        // total up to the period's end.
        if (!from.isEmpty()) {
            cond += QStringLiteral(" AND +M.Date >= ?");
            s.binds << from;
        }
        cond += QStringLiteral(" AND +M.Date < ?");
        // As in moneyRows, the trailing "~" takes in every time of day on the last date.
        s.binds << to + QStringLiteral("~");
        cond += companyCondition(QStringLiteral("M.CompanyID"), q.company.trimmed(), s.binds);
        cond += under(QStringLiteral("M.ClientID"), q.client, s.binds);
        cond += under(QStringLiteral("M.PersonID"), q.person, s.binds);
        // Unlike the partner and the person, which belong to the bill, the ware is tested on each
        // row, so a bill can contribute some of its rows and not others.
        cond += under(QStringLiteral("R.WareID"), q.ware, s.binds);
        // Goods leaving our stock are stored negative: each type reads positive, a red copy negative.
        const QString sign = QStringLiteral("(CASE WHEN R.BillType IN (151, 152, 157) THEN -1 ELSE 1 END)");
        // The sign is applied to the quantity, amount and cost alike. A type 151 row stored as -10
        // reads 10, and its red copy stored as +10 reads -10, so the two cancel when they are
        // summed. Types 153, 155 and 156 keep the stored sign. UNION ALL matches columns by
        // position, so both SELECTs need the same order.
        parts << QStringLiteral("SELECT R.BillID, R.BillType, R.WareID, R.StockID, R.BillDetailID, %1 * R.Quantity AS Quantity, "
                                "%1 * R.TaxSumTo AS TaxSumTo, %1 * R.CostSumTo AS CostSumTo FROM %2 R JOIN AAAAABG M ON M.BillID = R.BillID "
                                "WHERE %3")
                     .arg(sign, table, cond);
    }
    s.text = parts.join(QStringLiteral(" UNION ALL "));
    return s;
}

} // namespace

// Returns the SQL for the amount a staff member's commission is based on: the line's sales, or its
// quantity at one of the ware's prices. The text reads L and, for a price basis, W, so the
// statement that uses it must provide those aliases.
QString commissionSalesSql(int basis)
{
    // The position is the basis number, and the retail price stands at 4, so basis 5 means
    // PrepPrice4 and basis 6 means PrepPrice5.
    static const char* const prices[] = {nullptr, "PrepPrice1", "PrepPrice2", "PrepPrice3", "PriceRetail", "PrepPrice4", "PrepPrice5"};
    // This keeps the index inside the table and away from the null entry at 0; a basis outside 1
    // to 6 falls back to the sales amount.
    if (basis <= 0 || basis > 6)
        return QStringLiteral("L.SumTo");
    return QStringLiteral("L.Quantity * W.%1").arg(QLatin1String(prices[basis]));
}

// Gives the commission on sales and the commission on profit. Sales of 1000 at a cost of 600 and a
// rate of 5 percent give 50 and 20. When the cost exceeds the sales the second figure is negative;
// nothing raises it to 0.
Commission commissionOf(double sales, double cost, double ratePercent)
{
    return {sales * ratePercent / 100.0, (sales - cost) * ratePercent / 100.0};
}

// Accepts exactly the kinds salesRanking can tell apart, case included. The check matters to
// callers because salesRanking itself does not refuse an unknown kind: it would reach rankTree and
// be ranked as wares.
bool isRankingKind(const QString& kind)
{
    static const QStringList kinds{QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("K"),
                                   QStringLiteral("C"), QStringLiteral("G"), QStringLiteral("T"), QStringLiteral("S")};
    return kinds.contains(kind);
}

std::unique_ptr<RowStream> salesRanking(Db& db, const RankingQuery& q, int* count)
{
    // Done before any statement is prepared, because SQLite looks up the functions a statement
    // uses at that moment.
    installRounding(db);
    if (q.kind == QLatin1String("C"))
        return rankCards(db, q, count);
    if (q.kind == QLatin1String("T") || q.kind == QLatin1String("S"))
        return rankSettlement(db, q, count);
    return rankTree(db, q, count);
}

// Shows one supplier's wares with their sales in the period, through the generic tree. The
// supplier is compared for equality here, so partners below it in the partner tree are not
// included.
std::unique_ptr<RowStream> supplierWareSales(Db& db, const SupplierWareQuery& q, int* count)
{
    SalesLineScope s;
    s.side = LineSide::Sale;
    s.from = q.from;
    s.to = q.to;
    s.company = q.company;
    SqlText lines = salesLinesSql(s);
    // The supplier's placeholder stands after the nested line statement, so its value goes behind
    // the binds of that statement.
    lines.binds << q.supplier;
    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = TreeRows::Subtree;
    // The matches come from the ware records rather than from the sales, so the supplier's wares
    // are selected whether or not they sold. Deleted records and classes are not matched.
    spec.matches = {QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE ClientID = ? AND NodeSum = 0 AND Deleted = 0"), {q.supplier}};
    spec.leafFigures = {QStringLiteral("SELECT L.WareID AS SelfID, SUM(L.Quantity) AS Quantity, SUM(L.ReferQuantity) AS ReferQuantity, "
                                       "SUM(L.SumTo) AS SumTo, SUM(L.TaxAtion) AS TaxAtion, SUM(L.TaxSumTo) AS TaxSumTo FROM (%1) L "
                                       "JOIN AAAAAFT W ON W.SelfID = L.WareID WHERE W.ClientID = ? GROUP BY L.WareID")
                            .arg(lines.text),
                        lines.binds};
    spec.figureColumns = {QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("SumTo"), QStringLiteral("TaxAtion"),
                          QStringLiteral("TaxSumTo")};
    // Without the cost right the three amounts of this report become 0, while both quantities stay
    // visible.
    const QString hidden = q.seesCost ? QString() : QStringLiteral("0");
    spec.figureExpressions = {QString(), QString(), hidden, hidden, hidden};
    spec.figureDecimals = {q.quantityDecimals, q.quantityDecimals, q.amountDecimals, q.amountDecimals, q.amountDecimals};
    // The deduction rate is given for wares alone; a class row shows 0.
    spec.columns = QStringLiteral("T.Standard AS STANDARD, T.WareType AS WareTYPE, T.ProducingArea, T.UnitName0 AS UNIT1, "
                                  "COALESCE(U1.UnitName, '') AS UNIT2, CASE WHEN U1.UnitName IS NULL THEN '' ELSE U1.UnitRate END AS UNITRATE1, "
                                  "CASE WHEN T.NodeSum = 0 THEN T.DeductRate ELSE 0 END AS DeductRate");
    spec.joins = QStringLiteral("LEFT JOIN AAAAAFX U1 ON U1.WareID = T.SelfID AND U1.UnitRowNumber = 1");
    spec.recordOperator = q.recordOperator;
    installRounding(db);
    return streamQueryTree(db, spec, count);
}

// Builds the consignment overview in three stages: the partners' holdings go into one temporary
// table, each ware's summed and rounded figures into a second, and the ware tree is then read with
// those figures joined to it. The returned rows still read the second table, so they should be
// used up before this is called again on the same connection.
std::unique_ptr<RowStream> consignSettleStat(Db& db, const ConsignQuery& q, int* count)
{
    const ConsignTypes t = consignTypes(q.code);
    installRounding(db);
    // What the partners hold at the period's end, by the holdings' own log.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.cs_hold; CREATE TEMP TABLE cs_hold (WareID TEXT PRIMARY KEY COLLATE TSQL, Quantity REAL);"));
    // Holdings come per company and partner, so they are added up per ware first; the temporary
    // table takes one row for each ware.
    QHash<QString, double> held;
    const PartnerStock stock(db);
    const QString company = q.company.trimmed();
    for (const PartnerStock::Held& h : stock.holdingsAsOf({QString(), q.code, QString(), QString()}, q.to)) {
        // The prefix tests select the same subtrees as the SQL conditions do, since an id begins
        // with the ids of its ancestors.
        if (!company.isEmpty() && !all(company) && !h.key.company.startsWith(company))
            continue;
        if (!all(q.client) && !h.key.client.startsWith(q.client.trimmed()))
            continue;
        if (!all(q.ware) && !h.key.ware.startsWith(q.ware.trimmed()))
            continue;
        held[h.key.ware] += h.figures.quantity;
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        db.run(QStringLiteral("INSERT INTO temp.cs_hold VALUES (?, ?)"), {it.key(), it.value()});

    const SqlText period = consignRows(q, true, q.from, q.to);
    // The same rows without a start date. Only the shipments among them are used, to give AllQty
    // and AllSum for wares that had none in the period itself.
    const SqlText upTo = consignRows(q, true, QString(), q.to);
    // The period's values come first because its SELECT stands before the running one in the text
    // below.
    QVariantList binds = period.binds;
    binds += upTo.binds;
    const QString ship = QString::number(t.ship), back = QString::number(t.back), settle = QString::number(t.settle);
    // Each source is spread over the same ten figure columns with 0 where it has nothing to say,
    // and the outer SELECT adds them per ware. A ware with shipments, returns and a remaining
    // holding therefore ends as one row, without joins that could multiply its rows. Columns are
    // matched by position, so a new figure needs a place in all three branches.
    const QString figures =
        QStringLiteral(
            "SELECT WareID AS SelfID, SUM(ShipQty) AS ShipQty, SUM(ShipSum) AS ShipSum, SUM(RetQty) AS RetQty, SUM(RetSum) AS RetSum, "
            "SUM(SetQty) AS SetQty, SUM(SetSum) AS SetSum, SUM(CostSum) AS CostSum, SUM(LeftQty) AS LeftQty, SUM(AllQty) AS AllQty, "
            "SUM(AllSum) AS AllSum FROM ("
            "SELECT WareID, CASE WHEN BillType = %1 THEN Quantity ELSE 0 END AS ShipQty, CASE WHEN BillType = %1 THEN TaxSumTo ELSE 0 END AS ShipSum, "
            "CASE WHEN BillType = %2 THEN Quantity ELSE 0 END AS RetQty, CASE WHEN BillType = %2 THEN TaxSumTo ELSE 0 END AS RetSum, "
            "CASE WHEN BillType = %3 THEN Quantity ELSE 0 END AS SetQty, CASE WHEN BillType = %3 THEN TaxSumTo ELSE 0 END AS SetSum, "
            "CASE WHEN BillType = %1 THEN CostSumTo ELSE 0 END AS CostSum, 0 AS LeftQty, 0 AS AllQty, 0 AS AllSum FROM (%4) "
            "UNION ALL SELECT WareID, 0, 0, 0, 0, 0, 0, 0, 0, Quantity, TaxSumTo FROM (%5) WHERE BillType = %1 "
            "UNION ALL SELECT WareID, 0, 0, 0, 0, 0, 0, 0, Quantity, 0, 0 FROM temp.cs_hold) GROUP BY WareID")
            .arg(ship, back, settle, period.text, upTo.text);
    // The whole tree in its order, each ware with its figures rounded to their decimals and every
    // class 0 (the form adds the wares into their classes): one pass over the wares' records, their
    // figures looked up by id, instead of the generic tree's class sums that would be thrown away.
    const QStringList figs{QStringLiteral("ShipQty"), QStringLiteral("ShipSum"), QStringLiteral("RetQty"), QStringLiteral("RetSum"),
                           QStringLiteral("SetQty"),  QStringLiteral("SetSum"),  QStringLiteral("CostSum"), QStringLiteral("LeftQty"),
                           QStringLiteral("AllQty"),  QStringLiteral("AllSum")};
    const int qd = q.quantityDecimals, ad = q.amountDecimals;
    // One entry for each name in figs, in the same order: quantities use the quantity decimals,
    // amounts the amount decimals.
    const QList<int> decimals{qd, ad, qd, ad, qd, ad, ad, qd, qd, ad};
    // The three lists are built in one loop from the same names. The INSERT further down names no
    // columns, so the order of the definitions and of the selected values has to stay identical.
    QStringList defs{QStringLiteral("SelfID TEXT PRIMARY KEY COLLATE TSQL")}, kept, read;
    for (int i = 0; i < figs.size(); ++i) {
        defs << figs.at(i) + QStringLiteral(" REAL");
        kept << QStringLiteral("tv_round(X.%1, %2)").arg(figs.at(i)).arg(decimals.at(i));
        read << QStringLiteral("COALESCE(X.%1, 0) AS %1").arg(figs.at(i));
    }
    // The temporary table outlives the call that made it, so the previous one is dropped first.
    // Its primary key also makes the later join add at most one row of figures to a ware.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.cs_fig; CREATE TEMP TABLE cs_fig (%1) WITHOUT ROWID;").arg(defs.join(QStringLiteral(", "))));
    // What a visible record is: not deleted, not the root, not hidden by record rights.
    const SqlText rights = recordQuerySql(q.recordOperator, QStringLiteral("AAAAAFT"), QStringLiteral("T"));
    // The same condition fills the figures, counts the records and selects the rows, so the count
    // agrees with what is delivered. Each use needs the rights' binds again.
    const QString visible = QStringLiteral("T.SelfID <> '00000' AND T.Deleted = 0") + rights.text;
    // The figure statement stands before the visibility condition in the text, so its binds go
    // first. Only leaves are stored.
    db.run(QStringLiteral("INSERT INTO temp.cs_fig SELECT X.SelfID, %1 FROM (%2) X JOIN AAAAAFT T ON T.SelfID = X.SelfID WHERE T.NodeSum = 0 AND %3")
               .arg(kept.join(QStringLiteral(", ")), figures, visible),
           binds + rights.binds);
    // The final statement is not stepped here, so its number of rows is asked for separately. The
    // outer join to the figures neither drops nor doubles a ware, so counting the ware records is
    // enough.
    const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT T WHERE %1").arg(visible), rights.binds).toLongLong();
    if (count)
        *count = int(rows);
    // The leaves carry the figures; the form adds them into the classes.
    const bool hideAmounts = q.mode == 2 && !q.seesCost;
    auto leaf = [](const QString& expr) { return QStringLiteral("CASE WHEN R.NodeSum = 0 THEN %1 ELSE 0 END").arg(expr); };
    // The mean price of a leaf, with 0 where the quantity is 0 and a division would give no
    // number. A sum of 250 over 8 pieces gives 31.25.
    auto price = [](const QString& sum, const QString& qty) {
        return QStringLiteral("CASE WHEN R.%2 <> 0 THEN round(R.%1 / R.%2, 4) ELSE 0 END").arg(sum, qty);
    };
    // The price that values what is still with the partners: the period's mean shipping price, or
    // else the mean of all shipments up to the period's end, or else 0. With nothing shipped in
    // the period but 100 pieces for 2500 before it, the price is 25, and 12 pieces left count as
    // 300. The price itself is not rounded; the product is.
    const QString shipPrice = QStringLiteral("CASE WHEN R.ShipQty <> 0 THEN R.ShipSum / R.ShipQty WHEN R.AllQty <> 0 THEN R.AllSum / R.AllQty "
                                             "ELSE 0 END");
    QStringList out{QStringLiteral("R.SelfID"), QStringLiteral("R.CodeName"), QStringLiteral("R.LongName"), QStringLiteral("R.NodeSum"),
                    QStringLiteral("R.ParentID"), QStringLiteral("R.Standard"), QStringLiteral("R.WareType"), QStringLiteral("R.NodeIndex")};
    // In mode 2 without the cost right the shipping price, the shipped amount and the unsettled
    // amount read 0, while the settlement and return amounts stay. The cost column depends on the
    // right alone, whatever the mode.
    out << leaf(QStringLiteral("R.ShipQty")) + QStringLiteral(" AS 发货总数量")
        << (hideAmounts ? QStringLiteral("0") : leaf(price(QStringLiteral("ShipSum"), QStringLiteral("ShipQty")))) + QStringLiteral(" AS 发货均价")
        << (hideAmounts ? QStringLiteral("0") : leaf(QStringLiteral("R.ShipSum"))) + QStringLiteral(" AS 发货总金额")
        << leaf(QStringLiteral("R.RetQty")) + QStringLiteral(" AS 退货数量")
        << leaf(QStringLiteral("R.SetQty")) + QStringLiteral(" AS 结算数量")
        << leaf(price(QStringLiteral("SetSum"), QStringLiteral("SetQty"))) + QStringLiteral(" AS 结算均价")
        << leaf(QStringLiteral("R.SetSum")) + QStringLiteral(" AS 结算金额")
        << leaf(QStringLiteral("R.LeftQty")) + QStringLiteral(" AS 结余数量")
        << (hideAmounts ? QStringLiteral("0") : leaf(QStringLiteral("round(R.LeftQty * (%1), %2)").arg(shipPrice).arg(ad)))
               + QStringLiteral(" AS 未结算金额")
        << (q.seesCost ? leaf(QStringLiteral("R.CostSum")) : QStringLiteral("0")) + QStringLiteral(" AS 成本金额")
        << leaf(QStringLiteral("R.RetSum")) + QStringLiteral(" AS 退货金额");
    // An id has five characters per level, so one of 15 characters gets the level 3. In id order a
    // class comes directly before everything beneath it. Wares without a row in the temporary
    // table get 0 for their figures.
    const QString select =
        QStringLiteral("SELECT %1 FROM (SELECT T.SelfID, T.CodeName, T.LongName, T.NodeSum, T.ParentID, T.Standard, T.WareType, "
                       "length(T.SelfID) / 5 AS NodeIndex, %2 FROM AAAAAFT T LEFT JOIN temp.cs_fig X ON X.SelfID = T.SelfID WHERE %3 "
                       "ORDER BY T.SelfID) R")
            .arg(out.join(QStringLiteral(", ")), read.join(QStringLiteral(", ")), visible);
    return std::make_unique<RowStream>(db.statement(select, rights.binds));
}

std::unique_ptr<RowStream> consignSettleDetail(Db& db, const ConsignQuery& q, int* count)
{
    // Reversed bills and their red copies are kept here, unlike in the overview, and the
    // OldAbolish column tells them from the others.
    const SqlText rows = consignRows(q, false, q.from, q.to);
    // In mode 2 the cost is 0 even for a user who has the cost right.
    const QString cost = q.seesCost && q.mode != 2 ? QStringLiteral("round(L.CostSumTo, 2)") : QStringLiteral("0");
    // The bill is joined again because consignRows hands on row fields only. The names use outer
    // joins, so a row whose ware, partner or store is not found is still listed, with empty text.
    const QString text = QStringLiteral("SELECT COALESCE(K.LongName, '') AS KName, COALESCE(W.CodeName, '') AS CodeName, "
                                        "COALESCE(W.LongName, '') AS pName, COALESCE(C.LongName, '') AS bName, M.Number, "
                                        "L.Quantity, round(L.TaxSumTo, 2) AS TaxSumTo, %1 AS costSumTo, M.BillType, M.BillID, "
                                        "CASE WHEN M.OldAbolish = 'T' THEN 'T' ELSE 'F' END AS OldAbolish, substr(M.Date, 1, 10) AS Date "
                                        "FROM (%2) L JOIN AAAAABG M ON M.BillID = L.BillID LEFT JOIN AAAAAFT W ON W.SelfID = L.WareID "
                                        "LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID LEFT JOIN AAAAAEO K ON K.SelfID = L.StockID "
                                        "ORDER BY M.Date, M.BillID, L.BillDetailID")
                             .arg(cost, rows.text);
    return stepped(db, text, rows.binds, count);
}

// Reads the same type list as saleCostBills, so a type accepted here is one that report lists.
bool isSaleCostType(int billType)
{
    return defaultSaleTypes().contains(billType);
}

std::unique_ptr<RowStream> saleCostBills(Db& db, const SaleCostQuery& q, int* count)
{
    QVariantList binds;
    // Posted bills are taken without looking at reversal, so a reversed bill is listed too and
    // marked in the OldAbolish column.
    QString cond = QStringLiteral("M.Draft = 2 AND M.BillType IN (%1) AND M.Date >= ? AND M.Date < ?").arg(typeList(defaultSaleTypes()));
    binds << q.from << q.to + QStringLiteral("~");
    cond += companyCondition(QStringLiteral("M.CompanyID"), q.company.trimmed(), binds);
    cond += under(QStringLiteral("M.ClientID"), q.client, binds);
    cond += under(QStringLiteral("M.PersonID"), q.staff, binds);
    cond += under(QStringLiteral("M.StockID"), q.store, binds);
    cond += under(QStringLiteral("M.projectid"), q.department, binds);
    if (!all(q.ware)) {
        // An EXISTS test lists a bill once however many of its rows match. It chooses bills, not
        // rows: the amounts shown still cover every ware on the bill.
        cond += QStringLiteral(" AND EXISTS (SELECT 1 FROM AAAAABB W WHERE W.BillID = M.BillID AND substr(W.WareID, 1, length(?)) = ?)");
        binds << q.ware.trimmed() << q.ware.trimmed();
    }
    // Stored rows read out of stock: a sale's are negative. A discount row is stored as the
    // account's movement, which a sale's discount makes positive.
    const QString cost = q.seesCost ? QStringLiteral("round(-COALESCE(G.CostSumTo, 0), 2)") : QStringLiteral("0");
    const QString off = q.seesCost ? QStringLiteral("round(COALESCE(D.SumTo, 0), 2)") : QStringLiteral("0");
    // Ware rows and discount rows are each summed per bill before they are joined. Joined
    // directly, three ware rows and two discount rows would make six and inflate both sums. Only B
    // contains placeholders, so the list gathered above serves the whole statement. Bills without
    // ware rows or discounts stay in with 0.
    const QString text =
        QStringLiteral(
            "WITH B AS MATERIALIZED (SELECT M.BillID FROM AAAAABG M WHERE %1), "
            "G AS MATERIALIZED (SELECT R.BillID, SUM(R.DiscountSumTo) AS SumTo, SUM(R.CostSumTo) AS CostSumTo FROM AAAAABB R "
            "WHERE R.BillID IN (SELECT BillID FROM B) AND R.WareID <> '' GROUP BY R.BillID), "
            "D AS MATERIALIZED (SELECT N.BillID, SUM(N.SumTo) AS SumTo FROM AAAAAAN N WHERE N.BillID IN (SELECT BillID FROM B) "
            "AND N.Orientation = 1011 GROUP BY N.BillID) "
            "SELECT M.Number AS 单据编号, substr(M.Date, 1, 10) AS 日期, M.Summary AS 摘要, round(-COALESCE(G.SumTo, 0), 2) AS 销售金额, "
            "%2 AS 销售成本, %3 AS 优惠金额, COALESCE(C.LongName, '') AS 往来单位, COALESCE(E.LongName, '') AS 经手人, "
            "M.BillType, M.BillID, CASE WHEN M.OldAbolish = 'T' THEN 'T' ELSE 'F' END AS OldAbolish "
            "FROM B JOIN AAAAABG M ON M.BillID = B.BillID LEFT JOIN G ON G.BillID = M.BillID LEFT JOIN D ON D.BillID = M.BillID "
            "LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID "
            "ORDER BY M.Date, M.BillID")
            .arg(cond, cost, off);
    return stepped(db, text, binds, count);
}

std::unique_ptr<RowStream> saleCostBillDetail(Db& db, qint64 billId, bool seesCost, int* count)
{
    // Quantity and cost carry the same stored sign, so their quotient is positive: -60 over -4
    // gives 15. A row with quantity 0 shows 0 instead of dividing.
    const QString costPrice = seesCost ? QStringLiteral("CASE WHEN R.Quantity <> 0 THEN round(R.CostSumTo / R.Quantity, 4) ELSE 0 END")
                                       : QStringLiteral("0");
    const QString cost = seesCost ? QStringLiteral("round(-R.CostSumTo, 2)") : QStringLiteral("0");
    // Lists the ware rows of one posted bill in their entry order, with the stored signs turned
    // round so that a sale reads positive. A draft or an unknown id gives an empty result.
    const QString text =
        QStringLiteral("SELECT COALESCE(W.CodeName, '') AS CodeName, COALESCE(W.LongName, '') AS LongName, COALESCE(W.WareType, '') AS 商品型号, "
                       "R.DiscountPrice AS 销售单价, %1 AS 成本单价, -R.Quantity AS 销售数量, round(-R.DiscountSumTo, 2) AS 销售金额, "
                       "%2 AS 成本金额, COALESCE(C.LongName, '') AS 往来单位, COALESCE(E.LongName, '') AS 经手人, "
                       "COALESCE(K.LongName, '') AS 仓库, R.WareID "
                       "FROM AAAAABB R JOIN AAAAABG M ON M.BillID = R.BillID LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID "
                       "LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID "
                       "LEFT JOIN AAAAAEO K ON K.SelfID = R.StockID WHERE R.BillID = ? AND R.WareID <> '' AND M.Draft = 2 "
                       "ORDER BY R.BillDetailID")
            .arg(costPrice, cost);
    return stepped(db, text, {billId}, count);
}

// Collects figures from sale lines, purchase lines and money rows as separate SELECTs with a
// common column layout, stacks them and sums them per unit. A unit thus appears even if only one
// of the sources has rows for it.
std::unique_ptr<RowStream> businessReport(Db& db, const BusinessQuery& q, int* count)
{
    const bool year = q.kind == QLatin1String("Y"), month = q.kind == QLatin1String("M"), day = q.kind == QLatin1String("D");
    // The unit of a row, from a bill (alias M) or a line (alias L, with its bill's period and day).
    const QString unitOfBill = year ? QStringLiteral("M.Period") : month ? QStringLiteral("substr(M.Date, 1, 10)") : QStringLiteral("M.BillID");
    // The line's unit has to give the same value as the bill's unit above for the same business;
    // otherwise one period or day would fall into two rows.
    const QString unitOfLine = year ? QStringLiteral("L.Period") : month ? QStringLiteral("L.Date") : QStringLiteral("L.BillID");

    QVariantList binds;
    // The bills of the report: the year's (and the month's), or the day's sale bills.
    auto billScope = [&](QVariantList& b) {
        // Returns the condition and appends its values to the list it is given, in the order of
        // the placeholders, so the two have to be used together.
        QString cond = kLiveBill;
        // A day report has a row per sale bill, so other types are kept out. The year and month
        // reports take every type, because receipts, payments and expenses count there as well.
        if (day) {
            cond += QStringLiteral(" AND M.Date >= ? AND M.Date < ? AND M.BillType IN (%1)").arg(typeList(defaultSaleTypes()));
            b << q.day << q.day + QStringLiteral("~");
        } else {
            cond += QStringLiteral(" AND M.FiscalYear = ?");
            b << q.fiscalYear;
            if (month) {
                cond += QStringLiteral(" AND M.Period = ?");
                b << q.month;
            }
        }
        cond += companyCondition(QStringLiteral("M.CompanyID"), q.company.trimmed(), b);
        cond += under(QStringLiteral("M.ClientID"), q.client, b);
        cond += under(QStringLiteral("M.PersonID"), q.staff, b);
        cond += under(QStringLiteral("M.StockID"), q.store, b);
        return cond;
    };
    // Both sides use the same filters, so sales and purchases of a row cover the same company,
    // client, staff and store.
    auto lines = [&](LineSide side) {
        SalesLineScope s;
        s.side = side;
        s.company = q.company;
        s.client = q.client;
        s.staff = q.staff;
        s.store = q.store;
        if (day) {
            s.from = q.day;
            s.to = q.day;
        } else {
            s.fiscalYear = q.fiscalYear;
            s.throughBills = true;
        }
        SqlText t = salesLinesSql(s);
        // The line scope is set to the whole year, so the single period is picked by wrapping the
        // statement. Its placeholder comes last, and so does its value.
        if (month) {
            t.text = QStringLiteral("SELECT * FROM (%1) WHERE Period = ?").arg(t.text);
            t.binds << q.month;
        }
        return t;
    };
    QStringList parts;
    // F: TaxSumTo SumTo CostSumTo SellGathering Gathering ClientCount ClassCount WareCount
    //    BuyCostSumTo BuyPayment Payment SellFee Earning PayOut
    const SqlText sale = lines(LineSide::Sale);
    // The three counts are taken from the lines: distinct bills, distinct wares and the number of
    // lines. Two bills with five lines over three wares give 2, 3 and 5.
    parts << QStringLiteral("SELECT %1 AS Unit, SUM(L.TaxSumTo), SUM(L.SumTo), SUM(L.CostSumTo), 0, 0, COUNT(DISTINCT L.BillID), "
                            "COUNT(DISTINCT L.WareID), COUNT(*), 0, 0, 0, 0, 0, 0 FROM (%2) L GROUP BY %1")
                 .arg(unitOfLine, sale.text);
    binds += sale.binds;
    // The day report is limited to sale bills, so purchase lines have no row to belong to.
    if (!day) {
        const SqlText buy = lines(LineSide::Purchase);
        parts << QStringLiteral("SELECT %1, 0, 0, 0, 0, 0, 0, 0, 0, 0, SUM(L.TaxSumTo), 0, 0, 0, 0 FROM (%2) L GROUP BY %1").arg(unitOfLine, buy.text);
        binds += buy.binds;
    }
    // The money rows of the bills, each as a positive amount; returns give money back.
    const QString saleTypes = typeList(defaultSaleTypes()), buyTypes = typeList(defaultPurchaseTypes());
    const QString money = QStringLiteral("abs(N.SumTo)");
    // Money on sale bills stands in their 1010 rows and counts negative for types 116 and 227, so
    // 50 given back lowers the sum by 50. For types 171, 180 and 229 the amount is read from the
    // 1001 rows instead.
    const QString taken = QStringLiteral("(CASE WHEN N.BillType IN (%1) AND N.Orientation = 1010 THEN (CASE WHEN N.BillType IN (116, 227) "
                                         "THEN -1 ELSE 1 END) * %2 WHEN N.BillType IN (171, 180, 229) AND N.Orientation = 1001 THEN %2 ELSE 0 END)")
                              .arg(saleTypes, money);
    const QString fee = QStringLiteral("(CASE WHEN N.BillType IN (173, 174) AND N.Orientation = 1001 THEN %1 ELSE 0 END)").arg(money);
    const QString otherIn = QStringLiteral("(CASE WHEN N.BillType IN (175, 183) AND N.Orientation = 1010 THEN %1 ELSE 0 END)").arg(money);
    // The counterpart for purchases: 1010 rows of purchase bills, negative for types 113 and 225,
    // and the 1001 rows of types 172 and 228.
    const QString paid = QStringLiteral("(CASE WHEN N.BillType IN (%1) AND N.Orientation = 1010 THEN (CASE WHEN N.BillType IN (113, 225) "
                                        "THEN -1 ELSE 1 END) * %2 WHEN N.BillType IN (172, 228) AND N.Orientation = 1001 THEN %2 ELSE 0 END)")
                             .arg(buyTypes, money);
    // Types 173 and 174 are read twice, from different rows: their 1001 rows make the fee and
    // their 1010 rows the money that went out.
    const QString otherOut = QStringLiteral("(CASE WHEN N.BillType IN (173, 174, 182) AND N.Orientation = 1010 THEN %1 ELSE 0 END)").arg(money);
    // Income and expense are recognised by the first five characters of the account id, which
    // takes in every account below 00003 or 00004. The stored sign is kept here, whereas the other
    // money figures use the absolute amount.
    const QString income = QStringLiteral("(CASE WHEN substr(N.AccountID, 1, 5) = '00003' THEN N.SumTo ELSE 0 END)");
    const QString expense = QStringLiteral("(CASE WHEN substr(N.AccountID, 1, 5) = '00004' THEN N.SumTo ELSE 0 END)");
    QVariantList moneyBinds;
    // Only the WHERE clause of the money part has placeholders, so these values are all it adds to
    // the list.
    const QString scope = billScope(moneyBinds);
    parts << QStringLiteral("SELECT %1, 0, 0, 0, SUM(%2), SUM(%3), 0, 0, 0, SUM(%2 + %4), 0, SUM(%5), SUM(%5 + %6), SUM(%7), SUM(%8) "
                            "FROM AAAAAAN N JOIN AAAAABG M ON M.BillID = N.BillID WHERE %9 GROUP BY %1")
                 .arg(unitOfBill, taken, fee, otherIn, paid, otherOut, income, expense, scope);
    binds += moneyBinds;

    // For a day the unit is a bill id, so the bill is joined back in to show its number; periods
    // and dates are shown as they are.
    const QString first = year ? QStringLiteral("U.Unit AS Period") : month ? QStringLiteral("U.Unit AS Date") : QStringLiteral("B.Number AS Number");
    const QString join = day ? QStringLiteral(" JOIN AAAAABG B ON B.BillID = U.Unit") : QString();
    // The first SELECT of the union returns no row; it is there to name the columns, because
    // SQLite takes the names of a compound from its first member. The profit subtracts the rounded
    // cost from the rounded sales, so it agrees with the two figures displayed beside it.
    const QString text =
        QStringLiteral(
            "SELECT %1, round(U.TaxSumTo, 2) AS TaxSumTo, round(U.SumTo, 2) AS SumTo, round(U.CostSumTo, 2) AS CostSumTo, "
            "round(U.SumTo, 2) - round(U.CostSumTo, 2) AS ProfitSumTo, round(U.SellGathering, 2) AS SellGathering, "
            "round(U.Gathering, 2) AS Gathering, U.ClientCount, U.ClassCount, U.WareCount, round(U.BuyCostSumTo, 2) AS BuyCostSumTo, "
            "round(U.BuyPayment, 2) AS BuyPayment, round(U.Payment, 2) AS Payment, round(U.SellFee, 2) AS SellFee, "
            "round(U.Earning, 2) AS Earning, round(U.PayOut, 2) AS PayOut FROM ("
            "SELECT Unit, SUM(a) AS TaxSumTo, SUM(b) AS SumTo, SUM(c) AS CostSumTo, SUM(d) AS SellGathering, SUM(e) AS Gathering, "
            "SUM(f) AS ClientCount, SUM(g) AS ClassCount, SUM(h) AS WareCount, SUM(i) AS BuyCostSumTo, SUM(j) AS BuyPayment, "
            "SUM(k) AS Payment, SUM(l) AS SellFee, SUM(m) AS Earning, SUM(n) AS PayOut FROM ("
            "SELECT 0 AS Unit, 0 AS a, 0 AS b, 0 AS c, 0 AS d, 0 AS e, 0 AS f, 0 AS g, 0 AS h, 0 AS i, 0 AS j, 0 AS k, 0 AS l, 0 AS m, "
            "0 AS n WHERE 0 UNION ALL %2) GROUP BY Unit) U%3 ORDER BY U.Unit")
            .arg(first, parts.join(QStringLiteral(" UNION ALL ")), join);
    return stepped(db, text, binds, count);
}

} // namespace tarvo::engine
