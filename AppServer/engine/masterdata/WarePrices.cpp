/*
 * Reads and stores ware prices, taking purchase and sale prices from stored columns or from the
 * latest posted bill rows. The list queries are built as SQL text beside a list of bound values,
 * and the values are appended in the order their placeholders stand in the finished text, so
 * moving a piece of text means moving its values too. Functions that take prices from the caller
 * check ranges and ware before the first write. For an operator who may not see cost, lists send
 * NULL in the purchase price columns, while storeWarePrices and trackingWrite leave the stored
 * ones as they are.
 */
#include "WarePrices.h"
#include "CompanyScope.h"
#include "TarvoDb.h"
#include <QRegularExpression>
#include <cmath>

namespace tarvo::engine {

namespace {

// What one posted goods row cost or fetched per unit, the way posting writes the purchase price
// back to the ware.
const QString kUnitPrice = QStringLiteral(
    "CASE WHEN R.TaxPrice > 0 THEN R.TaxPrice WHEN ABS(R.Quantity) > 0 THEN ABS(R.TaxSumTo) / ABS(R.Quantity) ELSE 0 END");
// Needs the bill joined under the alias M. A NULL in one of the three columns makes the whole test
// NULL, so such a bill does not count as posted.
const QString kPosted = QStringLiteral("M.Draft = 2 AND M.Abolish <> 'T' AND M.OldAbolish <> 'T'");
// These types go with the rows of AAAAAAP and the sale types with those of AAAAABB; a query has to
// switch the table and the list together.
const QString kBuyTypes = QStringLiteral("(112, 122, 224)");
const QString kSaleTypes = QStringLiteral("(115, 121, 226)");

// Cuts off the closing %, so the pattern must have passed isNodePattern first: "00001%" gives
// "00001", and "%" gives an empty node, which the callers take as no restriction.
QString nodeOf(const QString& pattern)
{
    return pattern.left(pattern.size() - 1);
}

// " AND substr(col, 1, n) = ?" for an id prefix; nothing for blank.
QString prefixCondition(const QString& column, const QString& id, QVariantList& binds)
{
    if (id.isEmpty())
        return QString();
    // The value is bound here while the text is only returned, so the caller has to append the
    // text in the same order as its calls. For "00001" the condition is substr(column, 1, 5) = ?,
    // which keeps the record itself and everything below it.
    binds << id;
    return QStringLiteral(" AND substr(%1, 1, %2) = ?").arg(column).arg(id.size());
}

bool wareExists(Db& db, const QString& ware, bool leafOnly)
{
    // The root '00000' never counts as a ware, and a NULL NodeSum counts as no record. With
    // leafOnly a class, whose NodeSum is above 0, is refused as well, so prices and codes go to
    // single wares only.
    const QVariant n = db.scalar(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = ? AND SelfID <> '00000'"), {ware});
    return n.isValid() && !n.isNull() && (!leafOnly || n.toInt() <= 0);
}

} // namespace

bool priceInRange(double v)
{
    // NaN and the infinities fail; the limit itself passes, and so do negative values down to
    // minus the limit.
    return std::isfinite(v) && std::fabs(v) <= kMaxPrice;
}

bool isNodePattern(const QString& pattern)
{
    // Digits and Latin letters, possibly none, then a single %. An empty string fails, as does a %
    // in the middle, which leaves nodeOf exactly one character to cut.
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]*%$"));
    return re.match(pattern).hasMatch();
}

// The inner query gives each ware its lot totals (LQuantity, LSumTo) and, on request, its last two
// posted purchase prices (B1, B2); the outer one names and combines them, which one SELECT could
// not do with its own aliases. A bad node pattern returns an empty text, which warePriceList turns
// into -1.
SqlText warePriceListSql(const WarePriceQuery& q)
{
    if (!isNodePattern(q.nodePattern))
        return {};
    QVariantList binds;
    const QString node = nodeOf(q.nodePattern);
    // Per ware, through the ware indexes of the lots and of the posted purchase rows.
    QString lots;
    // Runs twice and so binds the company condition's values twice, once for each subquery. These
    // stand first in the text, so they must be bound before the periods, the node and the search
    // texts.
    for (const char* f : {"Quantity", "SumTo"})
        lots += QStringLiteral("(SELECT SUM(E.%1) FROM AAAAAEY E WHERE E.WareID = W.SelfID%2) AS L%1, ")
                    .arg(QLatin1String(f), companyCondition(QStringLiteral("E.CompanyID"), q.company.trimmed(), binds));
    QString into = QStringLiteral("W.IntoPrice"), intoHis = QStringLiteral("W.IntoPriceHis"), bought;
    if (q.purchasesFromPostings) {
        // The first pass finds the newest posted purchase (B1), the second skips one row and finds
        // the one before it (B2). With purchases at 8, 9 and 10, oldest first, B1 is 10 and B2 is
        // 9. The period is bound anew in each pass because each subquery has its own placeholders.
        for (const char* offset : {"", " OFFSET 1"}) {
            QString period;
            if (!q.from.trimmed().isEmpty()) {
                period += QStringLiteral(" AND substr(M.Date, 1, 10) >= ?");
                binds << q.from.trimmed().left(10);
            }
            // Both ends are inclusive. Only the first ten characters of the bill's date are
            // compared, so a time of day behind them cannot push a bill of the last day out of the
            // period.
            if (!q.to.trimmed().isEmpty()) {
                period += QStringLiteral(" AND substr(M.Date, 1, 10) <= ?");
                binds << q.to.trimmed().left(10);
            }
            // The ware's own rows first (its index), then each row's bill: left to itself the
            // planner walks every posted bill in date order for each ware to spare the sort.
            bought += QStringLiteral("(SELECT %1 FROM AAAAAAP R CROSS JOIN AAAAABG M ON M.BillID = R.BillID WHERE R.WareID = W.SelfID "
                                     "AND R.BillType IN %2 AND %3%4 ORDER BY M.Date DESC, M.BillID DESC, R.BillDetailID DESC "
                                     "LIMIT 1%5) AS B%6, ")
                          .arg(kUnitPrice, kBuyTypes, kPosted, period, QLatin1String(offset), QLatin1String(*offset ? "2" : "1"));
        }
        // A ware with no posted purchase in the period shows 0 here, not its stored IntoPrice.
        into = QStringLiteral("COALESCE(W.B1, 0)");
        intoHis = QStringLiteral("COALESCE(W.B2, 0)");
    }
    // The column stays in the result with NULL as its value, so the list has the same columns
    // whatever the operator's rights.
    auto cost = [&](const QString& e) { return q.seesCost ? e : QStringLiteral("NULL"); };
    QString inner = QStringLiteral("SELECT %1%2W.* FROM AAAAAFT W WHERE W.Deleted = 0 AND W.SelfID <> '00000'").arg(lots, bought);
    if (!node.isEmpty()) {
        // The node's subtree; a class itself is not one of its rows.
        inner += QStringLiteral(" AND substr(W.SelfID, 1, %1) = ? AND NOT (W.SelfID = ? AND W.NodeSum > 0)").arg(node.size());
        binds << node << node;
    }
    // Matched to q.conditions by position, so the order here is part of the call's contract; a
    // shorter list leaves the remaining fields unsearched. All given texts must match. instr
    // compares case-sensitively and takes % and _ literally, unlike LIKE.
    static const char* const fields[] = {"CodeName", "LongName", "WareType", "Standard", "ProducingArea", "UnitName0"};
    for (int i = 0; i < 6 && i < q.conditions.size(); ++i) {
        const QString t = q.conditions[i].trimmed();
        if (t.isEmpty())
            continue;
        inner += QStringLiteral(" AND instr(W.%1, ?) > 0").arg(QLatin1String(fields[i]));
        binds << t;
    }
    // The cost price is the average over the lots: 40 units worth 200 give 5. A ware without lots,
    // or whose lots add up to zero, gets 0, which also keeps the division away from a zero
    // quantity.
    const QString sql = QStringLiteral(
                            "SELECT W.SelfID, W.ParentID, W.NodeIndex, W.NodeSum, W.CodeName, W.LongName, W.WareType AS WareTYPE, "
                            "W.ProducingArea, W.Standard AS STANDARD, W.PriceRetail, W.PrepPrice1, W.PrepPrice2, W.PrepPrice3, "
                            "W.PrepPrice4, W.PrepPrice5, W.PrepPrice6, W.minPrice AS MINPRICE, W.ShopPrice, W.AllotPrice, "
                            "%1 AS COSTPRICE, %2 AS IntoPrice, %3 AS IntoPriceHis, %4 AS IntoPrice1, %5 AS IntoPrice2, "
                            "%6 AS IntoPrice3, W.MemberPrice1, W.MemberPrice2, W.MemberPrice3, W.MemberPrice4, W.MemberPrice5, "
                            "COALESCE(W.LQuantity, 0) AS Quantity, W.UnitName0, W.Memo FROM (%7) W ORDER BY W.SelfID")
                            .arg(cost(QStringLiteral("CASE WHEN ABS(COALESCE(W.LQuantity, 0)) > 0 THEN W.LSumTo / W.LQuantity ELSE 0 END")),
                                 cost(into), cost(intoHis), cost(QStringLiteral("W.IntoPrice1")), cost(QStringLiteral("W.IntoPrice2")),
                                 cost(QStringLiteral("W.IntoPrice3")), inner);
    return {sql, binds};
}

int warePriceList(Db& db, const WarePriceQuery& q, QByteArray* packet)
{
    const SqlText sql = warePriceListSql(q);
    if (sql.text.isEmpty())
        return -1;
    int rows = 0;
    *packet = db.packet(sql.text, sql.binds, &rows);
    // The packet is filled even when no row matched; with -1 above it is left as the caller passed
    // it.
    return rows > 0 ? 0 : -2;
}

int storeWarePrices(Db& db, const QString& ware, const WarePriceSet& p, bool seesCost)
{
    // The whole set is checked, purchase prices included, even when seesCost is false and those
    // will not be written. One bad value refuses the call with the ware unchanged.
    for (double v : p)
        if (!priceInRange(v))
            return -1;
    if (!wareExists(db, ware, true))
        return -1;
    QString sql = QStringLiteral("UPDATE AAAAAFT SET PriceRetail = ?, PrepPrice1 = ?, PrepPrice2 = ?, PrepPrice3 = ?, "
                                 "PrepPrice4 = ?, PrepPrice5 = ?, PrepPrice6 = ?, minPrice = ?, ShopPrice = ?, "
                                 "AllotPrice = ?, MemberPrice1 = ?, MemberPrice2 = ?, MemberPrice3 = ?, "
                                 "MemberPrice4 = ?, MemberPrice5 = ?");
    // The order follows the columns above, not the set: places 7 to 10 hold the purchase prices
    // and are left out, so minPrice takes p[11] directly after PrepPrice6 takes p[6].
    QVariantList binds{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18]};
    if (seesCost) {
        // Has to come before the WHERE is added, and its four values before the ware's id, or the
        // values would shift to other columns.
        sql += QStringLiteral(", IntoPrice = ?, IntoPrice1 = ?, IntoPrice2 = ?, IntoPrice3 = ?");
        binds << p[7] << p[8] << p[9] << p[10];
    }
    sql += QStringLiteral(" WHERE SelfID = ?");
    binds << ware;
    db.run(sql, binds);
    return 0;
}

int storeGeneratedPrices(Db& db, const QString& ware, const WarePriceSet& p)
{
    // The places this function writes. PrepPrice5, PrepPrice6 and the four purchase prices are
    // neither checked nor stored, so whatever the caller leaves in p[5] to p[10] has no effect.
    static const int used[] = {0, 1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int i : used)
        if (!priceInRange(p[i]))
            return -1;
    if (!wareExists(db, ware, true))
        return -1;
    db.run(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = ?, PrepPrice1 = ?, PrepPrice2 = ?, PrepPrice3 = ?, PrepPrice4 = ?, "
                          "minPrice = ?, ShopPrice = ?, AllotPrice = ?, MemberPrice1 = ?, MemberPrice2 = ?, "
                          "MemberPrice3 = ?, MemberPrice4 = ?, MemberPrice5 = ? WHERE SelfID = ?"),
           {p[0], p[1], p[2], p[3], p[4], p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], ware});
    return 0;
}

namespace {

// Expects the aliases of kTrackingJoins and a source named T. That source is the stored table in
// trackingList and a WITH query in trackingFromPostings, so a column added here must exist in
// both.
QString trackingSelect(bool seesCost)
{
    return QStringLiteral(
               "SELECT C.CodeName AS BCodeName, C.LongName AS BLongName, W.CodeName AS PCodeName, W.LongName AS PLongName, "
               "U.LongName AS ULongName, W.Standard, W.WareType, T.BuyQty, T.SellQty, %1 AS COSTPRICE, "
               "T.SellPrice AS SellPRICE, T.BuyDiscount AS buyDiscount, T.SellDiscount, T.BuyDate, T.SellDate, T.IsPrint, "
               "T.WareID AS WareId, T.ClientID, T.UnitID ")
        .arg(seesCost ? QStringLiteral("T.BuyPrice") : QStringLiteral("NULL"));
}

// The ware is an inner join: a tracking row whose ware record is gone drops out of the list. A
// client or unit that is not found only leaves its names NULL.
const QString kTrackingJoins = QStringLiteral(
    " JOIN AAAAAFT W ON W.SelfID = T.WareID LEFT JOIN AAAAABY C ON C.SelfID = T.ClientID "
    "LEFT JOIN AAAAAFN U ON U.SelfID = T.UnitID");

// The pair's last posted row per unit of one side as (unit, qty, price, discount, date).
QString lastPostedPerUnit(const QString& table, const QString& types, const QString& unitCond)
{
    // Numbers the pair's rows within each unit, newest first, and keeps number 1; the bill id and
    // then the row id settle equal dates. Placeholders come as ware, client and, with unitCond,
    // unit. The price is TaxPrice when above 0, else the amount over the quantity, both without
    // sign: a row of -4 for -48 gives 12.
    return QStringLiteral("SELECT UnitID, Quantity, P, Discount, D FROM (SELECT R.UnitID, ABS(R.Quantity) AS Quantity, %1 AS P, "
                          "R.Discount, substr(M.Date, 1, 10) AS D, ROW_NUMBER() OVER (PARTITION BY R.UnitID "
                          "ORDER BY M.Date DESC, M.BillID DESC, R.BillDetailID DESC) AS N FROM %2 R JOIN AAAAABG M "
                          "ON M.BillID = R.BillID WHERE R.BillType IN %3 AND %4 AND R.WareID = ? AND M.ClientID = ?%5) "
                          "WHERE N = 1")
        .arg(kUnitPrice, table, types, kPosted, unitCond);
}

// The tracking values of a pair from its posted bills, one entry per unit.
QList<QVariantList> postedEntries(Db& db, const TrackingKey& k)
{
    QVariantList binds{k.ware, k.client};
    const QString unitCond = k.unit.isEmpty() ? QString() : QStringLiteral(" AND R.UnitID = ?");
    if (!k.unit.isEmpty())
        binds << k.unit;
    // The purchase and the sale query each carry the full set of placeholders, so the same values
    // are bound twice.
    QVariantList all = binds;
    all << binds;
    // UN collects the units found on either side, so a unit only ever bought still gets an entry,
    // with 0 and '' for the sale half. trackingAddFromPostings reads the columns by position: unit
    // first, then quantity, price, discount and date of the purchase, then the same four of the
    // sale.
    return db.rows(QStringLiteral("WITH BQ AS (%1), SQ AS (%2), UN AS (SELECT UnitID FROM BQ UNION SELECT UnitID FROM SQ) "
                                  "SELECT UN.UnitID, COALESCE(BQ.Quantity, 0), COALESCE(BQ.P, 0), COALESCE(BQ.Discount, 0), "
                                  "COALESCE(BQ.D, ''), COALESCE(SQ.Quantity, 0), COALESCE(SQ.P, 0), "
                                  "COALESCE(SQ.Discount, 0), COALESCE(SQ.D, '') FROM UN LEFT JOIN BQ ON BQ.UnitID = UN.UnitID "
                                  "LEFT JOIN SQ ON SQ.UnitID = UN.UnitID ORDER BY UN.UnitID")
                       .arg(lastPostedPerUnit(QStringLiteral("AAAAAAP"), kBuyTypes, unitCond),
                            lastPostedPerUnit(QStringLiteral("AAAAABB"), kSaleTypes, unitCond)),
                   all);
}

} // namespace

int trackingList(Db& db, const TrackingKey& k, bool seesCost, QByteArray* packet)
{
    QVariantList binds;
    // Always true, so each optional condition can start with AND.
    QString where = QStringLiteral(" WHERE 1 = 1");
    where += prefixCondition(QStringLiteral("T.WareID"), k.ware, binds);
    where += prefixCondition(QStringLiteral("T.ClientID"), k.client, binds);
    // Ware and client are prefixes here and cover whole classes, but the unit is compared exactly;
    // an empty unit or "%" means every unit.
    if (!k.unit.isEmpty() && k.unit != QLatin1String("%")) {
        where += QStringLiteral(" AND T.UnitID = ?");
        binds << k.unit;
    }
    int rows = 0;
    *packet = db.packet(trackingSelect(seesCost) + QStringLiteral("FROM tv_client_ware_price T") + kTrackingJoins + where
                            + QStringLiteral(" ORDER BY T.ClientID, T.WareID, T.UnitID"),
                        binds, &rows);
    return rows > 0 ? 0 : -101;
}

int trackingWrite(Db& db, const TrackingKey& k, double buyPrice, double sellPrice, double buyDiscount, double sellDiscount,
                  bool seesCost)
{
    // All four values are checked before the first statement, the purchase price too when it will
    // not be stored.
    if (!priceInRange(buyPrice) || !priceInRange(sellPrice) || !priceInRange(buyDiscount) || !priceInRange(sellDiscount))
        return -103;
    if (k.ware.isEmpty() || !wareExists(db, k.ware, true))
        return -101;
    // Makes sure a row exists for the updates below; an existing one is kept with its quantities,
    // dates and print mark, which this function does not change.
    db.run(QStringLiteral("INSERT OR IGNORE INTO tv_client_ware_price (WareID, ClientID, UnitID) VALUES (?, ?, ?)"),
           {k.ware, k.client, k.unit});
    // Without the right to see cost the stored purchase price stays, and a new row keeps the
    // column's default.
    if (seesCost)
        db.run(QStringLiteral("UPDATE tv_client_ware_price SET BuyPrice = ? WHERE WareID = ? AND ClientID = ? AND UnitID = ?"),
               {buyPrice, k.ware, k.client, k.unit});
    db.run(QStringLiteral("UPDATE tv_client_ware_price SET SellPrice = ?, BuyDiscount = ?, SellDiscount = ? "
                          "WHERE WareID = ? AND ClientID = ? AND UnitID = ?"),
           {sellPrice, buyDiscount, sellDiscount, k.ware, k.client, k.unit});
    return 0;
}

// The three ids are compared exactly, unlike the prefixes of trackingList, so one call cannot
// clear a class; -101 says that no such entry existed.
int trackingDelete(Db& db, const TrackingKey& k)
{
    const qint64 n = db.run(QStringLiteral("DELETE FROM tv_client_ware_price WHERE WareID = ? AND ClientID = ? AND UnitID = ?"),
                            {k.ware, k.client, k.unit});
    return n > 0 ? 0 : -101;
}

int trackingMark(Db& db, const TrackingKey& k, int mark)
{
    // An empty ware and client with the unit "%" clears the mark on every entry. The mark argument
    // is ignored then, and the result is 0 even when there are no entries.
    if (k.ware.isEmpty() && k.client.isEmpty() && k.unit == QLatin1String("%")) {
        db.run(QStringLiteral("UPDATE tv_client_ware_price SET IsPrint = 0"));
        return 0;
    }
    const qint64 n = db.run(QStringLiteral("UPDATE tv_client_ware_price SET IsPrint = ? WHERE WareID = ? AND ClientID = ? AND UnitID = ?"),
                            {mark ? 1 : 0, k.ware, k.client, k.unit});
    return n > 0 ? 0 : -101;
}

// Shows what trackingAddFromPostings would store, in the columns of trackingList, without writing
// anything. IsPrint is always 0 here, even when the stored entry is marked.
QByteArray trackingFromPostings(Db& db, const TrackingKey& k, bool seesCost)
{
    QVariantList binds{k.ware, k.client};
    const QString unitCond = k.unit.isEmpty() ? QString() : QStringLiteral(" AND R.UnitID = ?");
    if (!k.unit.isEmpty())
        binds << k.unit;
    QVariantList all = binds;
    // The last two values fill the ware and client columns of T, which come after both posting
    // queries in the text. That makes eight values with a unit and six without.
    all << binds << k.ware << k.client;
    return db.packet(QStringLiteral("WITH BQ AS (%1), SQ AS (%2), UN AS (SELECT UnitID FROM BQ UNION SELECT UnitID FROM SQ), "
                                    "T AS (SELECT ? AS WareID, ? AS ClientID, UN.UnitID, COALESCE(BQ.Quantity, 0) AS BuyQty, "
                                    "COALESCE(BQ.P, 0) AS BuyPrice, COALESCE(BQ.Discount, 0) AS BuyDiscount, "
                                    "COALESCE(BQ.D, '') AS BuyDate, COALESCE(SQ.Quantity, 0) AS SellQty, "
                                    "COALESCE(SQ.P, 0) AS SellPrice, COALESCE(SQ.Discount, 0) AS SellDiscount, "
                                    "COALESCE(SQ.D, '') AS SellDate, 0 AS IsPrint FROM UN LEFT JOIN BQ ON BQ.UnitID = UN.UnitID "
                                    "LEFT JOIN SQ ON SQ.UnitID = UN.UnitID) ")
                         .arg(lastPostedPerUnit(QStringLiteral("AAAAAAP"), kBuyTypes, unitCond),
                              lastPostedPerUnit(QStringLiteral("AAAAABB"), kSaleTypes, unitCond))
                         + trackingSelect(seesCost) + QStringLiteral("FROM T") + kTrackingJoins
                         + QStringLiteral(" ORDER BY T.UnitID"),
                     all);
}

int trackingAddFromPostings(Db& db, const TrackingKey& k)
{
    if (k.ware.isEmpty() || k.client.isEmpty() || !wareExists(db, k.ware, true))
        return -1;
    int added = 0;
    // Without a unit in the key this covers every unit found in the pair's posted rows. A pair
    // with no such rows stores nothing and returns 0, which differs from the -1 for bad input.
    for (const QVariantList& e : postedEntries(db, k)) {
        // Replacing drops the old row, so the print mark is read back by the subquery and carried
        // over, or 0 for a new entry. Prices and discounts entered through trackingWrite are
        // overwritten by the posted ones.
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_client_ware_price (WareID, ClientID, UnitID, BuyQty, BuyPrice, "
                              "BuyDiscount, BuyDate, SellQty, SellPrice, SellDiscount, SellDate, IsPrint) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, COALESCE((SELECT IsPrint FROM tv_client_ware_price "
                              "WHERE WareID = ? AND ClientID = ? AND UnitID = ?), 0))"),
               {k.ware, k.client, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], k.ware, k.client, e[0]});
        ++added;
    }
    return added;
}

SqlText priceFluctuationSql(const QString& company, QChar kind, const QString& warePattern, const QString& clientPattern,
                            bool seesCost)
{
    const bool buy = kind == QLatin1Char('B');
    // Only 'B' (purchases) and 'S' (sales) are known; another kind or a malformed pattern gives an
    // empty text, which priceFluctuation answers with -1.
    if ((!buy && kind != QLatin1Char('S')) || !isNodePattern(warePattern) || !isNodePattern(clientPattern))
        return {};
    QVariantList binds;
    // The conditions bind in the order ware, client, company, and cond enters the text in one
    // piece, so that order holds in the finished query.
    QString cond = prefixCondition(QStringLiteral("R.WareID"), nodeOf(warePattern), binds);
    cond += prefixCondition(QStringLiteral("M.ClientID"), nodeOf(clientPattern), binds);
    cond += companyCondition(QStringLiteral("M.CompanyID"), company.trimmed(), binds);
    QString points;
    // Turns the numbered rows of a pair into columns, P1 being the newest price. With 10, 12 and
    // 11, newest first, P1 to P3 hold them and P4 to P7 are NULL; PMin is 10, PMax 12 and PAvg 11,
    // since the NULLs do not count.
    for (int i = 1; i <= 7; ++i)
        points += QStringLiteral("MAX(CASE WHEN N = %1 THEN P END) AS P%1, ").arg(i);
    // Rows past the seventh are cut before the grouping, so minimum, maximum and average cover the
    // same prices as the columns. For purchases without the cost right P itself is NULL, which
    // blanks all the figures derived from it but keeps the rows.
    const QString sql = QStringLiteral(
        "WITH X AS (SELECT R.WareID, M.ClientID, %1 AS P, ROW_NUMBER() OVER (PARTITION BY R.WareID, M.ClientID "
        "ORDER BY M.Date DESC, M.BillID DESC, R.BillDetailID DESC) AS N FROM %2 R JOIN AAAAABG M ON M.BillID = R.BillID "
        "WHERE R.BillType IN %3 AND %4%5), "
        "G AS (SELECT WareID, ClientID, %6MIN(P) AS PMin, MAX(P) AS PMax, AVG(P) AS PAvg FROM X WHERE N <= 7 "
        "GROUP BY WareID, ClientID) "
        "SELECT W.CodeName AS PCode, W.LongName AS WareInfoName, W.Standard, W.WareType, C.CodeName AS BCode, "
        "C.LongName AS ClientName, C.Telephone, G.P1, G.P2, G.P3, G.P4, G.P5, G.P6, G.P7, G.PMin, G.PMax, G.PAvg, "
        "G.WareID AS WareId, G.ClientID FROM G JOIN AAAAAFT W ON W.SelfID = G.WareID "
        "LEFT JOIN AAAAABY C ON C.SelfID = G.ClientID ORDER BY G.WareID, G.ClientID")
        .arg(buy && !seesCost ? QStringLiteral("NULL") : kUnitPrice, buy ? QStringLiteral("AAAAAAP") : QStringLiteral("AAAAABB"), buy ? kBuyTypes : kSaleTypes, kPosted,
             cond, points);
    return {sql, binds};
}

int priceFluctuation(Db& db, const QString& company, QChar kind, const QString& warePattern, const QString& clientPattern,
                     bool seesCost, QByteArray* packet)
{
    const SqlText sql = priceFluctuationSql(company, kind, warePattern, clientPattern, seesCost);
    if (sql.text.isEmpty())
        return -1;
    int rows = 0;
    *packet = db.packet(sql.text, sql.binds, &rows);
    return rows > 0 ? 0 : -2;
}

int multiNumberList(Db& db, const QString& client, const QString& node, bool allWares, QByteArray* packet)
{
    // "%" becomes an empty client, which the join can never match: the wares are still listed,
    // each with an empty CodeName1.
    QVariantList binds{client == QLatin1String("%") ? QString() : client};
    QString sql = QStringLiteral(
        "SELECT W.SelfID, W.ParentID, W.NodeIndex, W.NodeSum, W.CodeName, COALESCE(V.CodeName, '') AS CodeName1, W.LongName, "
        "W.Standard, W.WareType, W.UnitName0 AS Unit1, W.ProducingArea FROM AAAAAFT W LEFT JOIN AAAAAFV V ON V.WareID = W.SelfID "
        "AND V.MultiMode = 1 AND V.ClientID = ? AND V.ClientID <> '' WHERE W.Deleted = 0 AND W.SelfID <> '00000'");
    // Either every single ware of the whole tree, with the node ignored, or just the direct
    // children of the node, classes included; an empty node stands for the root.
    if (allWares) {
        sql += QStringLiteral(" AND W.NodeSum <= 0");
    } else {
        sql += QStringLiteral(" AND W.ParentID = ?");
        binds << (node.isEmpty() ? kRoot : node);
    }
    sql += QStringLiteral(" ORDER BY W.SelfID");
    int rows = 0;
    *packet = db.packet(sql, binds, &rows);
    // Returns the number of rows, so 0 means an empty list and not success as in the other lists.
    return rows;
}

int setMultiNumber(Db& db, const QString& client, const QString& ware, const QString& code)
{
    // A client containing % is refused, because multiNumberList reads "%" as no client at all.
    if (client.isEmpty() || client.contains(QLatin1Char('%')) || !wareExists(db, ware, true))
        return -1;
    // The old code goes first, so a ware keeps at most one code per client and multiNumberList
    // does not show it twice. A blank code stops after this step, which is how a code is removed.
    db.run(QStringLiteral("DELETE FROM AAAAAFV WHERE MultiMode = 1 AND ClientID = ? AND WareID = ?"), {client, ware});
    if (!code.trimmed().isEmpty())
        db.run(QStringLiteral("INSERT INTO AAAAAFV (MultiMode, WareID, ClientID, CodeName) VALUES (1, ?, ?, ?)"),
               {ware, client, code.trimmed()});
    return 0;
}

// Gives only the wares that have a code for exactly this client, where multiNumberList also shows
// those without one.
QByteArray multiNumbersOf(Db& db, const QString& client)
{
    return db.packet(QStringLiteral("SELECT WareID AS WareId, CodeName FROM AAAAAFV WHERE MultiMode = 1 AND ClientID = ? "
                                    "ORDER BY WareID"),
                     {client});
}

} // namespace tarvo::engine
