#include "Warnings.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "Rounding.h"
#include "Settlement.h"
#include <QDate>
#include <cmath>
#include <QVariantList>

namespace tarvo::engine::warnings {

namespace {

// Only the store's own stock counts, never repair goods held for customers.
const QString kOwnStock = QStringLiteral("StockType = 0");

// A ware that can carry stock: a leaf, not deleted, no service (alias W).
const QString kStockWare = QStringLiteral("W.NodeSum = 0 AND W.Deleted = 0 AND W.IsServiceWare = 0 AND W.SelfID <> '00000'");

// The key a silencing entry is stored under besides kind and record: the company for the partner
// kinds (a partner's limits are per company), blank for the bill and order kinds (their ids are
// the account set's own).
QString companyKey(int kind, const QString& company)
{
    if (kind != kind::kReceiveLimit && kind != kind::kPayLimit)
        return QString();
    const QString co = company.trimmed();
    return co.isEmpty() ? kRoot : co;
}

// The silencing entries that hide warning `kind` of record `recordExpr` on the day (alias D): a
// cancellation, or a postponement to the day or later.
QString hidingEntry(int kind, const QString& recordExpr, const QString& company, const QString& day, QVariantList& binds)
{
    binds << kind << companyKey(kind, company) << day;
    return QStringLiteral("D.Kind = ? AND D.RecordID = %1 AND D.CompanyID = ? AND (D.DelayMode = 1 OR ? <= substr(D.DelayDate, 1, 10))")
        .arg(recordExpr);
}

// What a list adds for its silenced form: the entry's columns and the join that keeps only the
// hidden rows (`join`), or the condition that leaves them out of the active list (`where`).
struct Silencing
{
    QString columns, join, where;
};
Silencing silencing(bool silenced, int kind, const QString& recordExpr, const QString& company, const QString& day,
                    QVariantList& joinBinds, QVariantList& whereBinds)
{
    Silencing s;
    if (silenced) {
        s.columns = QStringLiteral(", D.DelayID AS DelayID, CASE D.DelayMode WHEN 1 THEN '取消报警' ELSE '延期报警' END AS DelayMode, "
                                   "D.DelayDate AS DelayDate");
        s.join = QStringLiteral(" JOIN tv_warning_delay D ON ") + hidingEntry(kind, recordExpr, company, day, joinBinds);
    } else {
        s.where = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tv_warning_delay D WHERE ")
                  + hidingEntry(kind, recordExpr, company, day, whereBinds) + QLatin1Char(')');
    }
    return s;
}

// The own stock of ware W in store `store` (its class covers its stores) or in all stores: summed
// from the costing pools' running totals (the lot triggers keep them equal to their lots' sums),
// found through the pools' ware index, so a ware costs its few pools, not its lots.
QString stockOfWare(const QString& company, const QString& store, const QString& op, QVariantList& binds)
{
    QString where = QStringLiteral(" AND P.") + kOwnStock;
    if (!meansAllStores(store)) {
        where += QStringLiteral(" AND substr(P.StockID, 1, length(?)) = ?");
        binds << store.trimmed() << store.trimmed();
    }
    where += companyCondition(QStringLiteral("P.CompanyID"), company, binds);
    // The stores the operator may not see are not in the totals.
    const SqlText hidden = hiddenRecordsSql(op, QStringLiteral("AAAAAEO"), QStringLiteral("P.StockID"));
    where += hidden.text;
    binds << hidden.binds;
    return QStringLiteral("COALESCE((SELECT SUM(P.Quantity) FROM tv_cost_pool P WHERE P.WareID = W.SelfID%1), 0)").arg(where);
}

// The limits a store sees (alias L its row, W the ware).
QString limitsSeen(const QString& store, QString* join, QVariantList& binds)
{
    if (meansAllStores(store)) {
        join->clear();
        return QStringLiteral("W.WarningUP AS WarningUp, W.WarningDown AS WarningDown");
    }
    *join = QStringLiteral(" LEFT JOIN tv_stock_limit L ON L.WareID = W.SelfID AND L.StoreID = ?");
    binds << store.trimmed();
    return QStringLiteral("COALESCE(L.WarningUp, W.WarningUP) AS WarningUp, COALESCE(L.WarningDown, W.WarningDown) AS WarningDown");
}

} // namespace

QString lowerLimitSeenColumn(const QString& store)
{
    // A store id is letters and digits only (isRecordId), so it stands in the text as it is: the
    // column goes into a tree's row select, which takes no bind values.
    if (meansAllStores(store) || !isRecordId(store.trimmed()))
        return QStringLiteral("T.WarningDown");
    return QStringLiteral("COALESCE((SELECT L.WarningDown FROM tv_stock_limit L WHERE L.WareID = T.SelfID AND L.StoreID = '%1'), "
                          "T.WarningDown)")
        .arg(store.trimmed());
}

namespace {

// The wares an id names for a limit: every ware ("%"), a class's wares, or the ware itself;
// empty for an unknown id.
QString waresNamed(Db& db, const QString& id, QVariantList& binds)
{
    const QString v = id.trimmed();
    if (v == QLatin1String("%"))
        return QStringLiteral("SELECT SelfID FROM AAAAAFT W WHERE W.NodeSum = 0 AND W.SelfID <> '00000'");
    if (!isRecordId(v))
        return QString();
    const auto r = db.rows(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = ?"), {v});
    if (r.isEmpty() || v == kRoot)
        return QString();
    if (r[0].value(0).toInt() > 0) {
        binds << v << v;
        return QStringLiteral("SELECT SelfID FROM AAAAAFT W WHERE W.NodeSum = 0 AND substr(W.SelfID, 1, length(?)) = ? "
                              "AND W.SelfID <> '00000'");
    }
    binds << v;
    return QStringLiteral("SELECT ? AS SelfID");
}

bool recordIsOfKind(Db& db, int k, const QString& record)
{
    bool isNumber = false;
    const qint64 id = record.trimmed().toLongLong(&isNumber);
    switch (k) {
    case kind::kOverdueSale:
    case kind::kOverduePurchase:
        return isNumber
               && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND Draft = 2 AND OldAbolish <> 'T' "
                                           "AND Abolish <> 'T' AND BillType IN (%1)")
                                .arg(settledTypesSql(k == kind::kOverdueSale ? 1 : -1)),
                            {id})
                      .isValid();
    case kind::kReceiveLimit:
    case kind::kPayLimit:
        return isRecordId(record.trimmed()) && record.trimmed() != kRoot
               && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ? AND NodeSum = 0"), {record.trimmed()}).isValid();
    case kind::kPurchaseOrder:
    case kind::kSaleOrder:
    case kind::kShopRequest: {
        const int type = k == kind::kPurchaseOrder ? 111 : k == kind::kSaleOrder ? 114 : 221;
        return isNumber
               && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ? AND Draft = 0 AND BillType = ?"), {id, type}).isValid();
    }
    default:
        return false;
    }
}

} // namespace

bool anyRow(Db& db, const Select& s)
{
    // Unordered, the statement stops at its first row instead of sorting them all.
    QString sql = s.sql;
    const int order = int(sql.lastIndexOf(QLatin1String(" ORDER BY ")));
    if (order > 0 && sql.indexOf(QLatin1Char(')'), order) < 0)
        sql.truncate(order);
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM (%1))").arg(sql), s.binds).toInt() == 1;
}

bool isSilenceable(int k) { return k >= kind::kOverdueSale && k <= kind::kShopRequest; }

QString dayOf(const QString& text)
{
    const QString d = text.trimmed().left(10);
    if (d.size() != 10 || d.at(4) != QLatin1Char('-') || d.at(7) != QLatin1Char('-'))
        return QString();
    return QDate::fromString(d, QStringLiteral("yyyy-MM-dd")).isValid() ? d : QString();
}

bool meansAllStores(const QString& store)
{
    const QString v = store.trimmed();
    return v.isEmpty() || v == kRoot || v == QLatin1String("%") || v == QLatin1String("%%");
}

bool storeExists(Db& db, const QString& store)
{
    return isRecordId(store.trimmed()) && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEO WHERE SelfID = ?"), {store.trimmed()}).isValid();
}

QByteArray stockLimitWarning(Db& db, const QString& company, const QString& store, int mode, int* rows, const QString& op)
{
    const Select s = stockLimitSelect(company, store, mode, true, op);
    return db.packet(s.sql, s.binds, rows);
}

Select stockLimitSelect(const QString& company, const QString& store, int mode, bool wholeList, const QString& op)
{
    QVariantList binds;
    const QString stock = stockOfWare(company, store, op, binds);
    QString join;
    const QString limits = limitsSeen(store, &join, binds);
    // In the order of the text: the stock's, the join's, then the wares hidden.
    const SqlText hiddenWares = hiddenRecordsSql(op, QStringLiteral("AAAAAFT"), QStringLiteral("W.SelfID"));
    binds << hiddenWares.binds;
    // The limits of the row in the outer query, the quantity rounded as stock is kept.
    const QString cond = mode == 0 ? QStringLiteral("X.WarningUp > 0 AND X.Quantity > X.WarningUp")
                                   : QStringLiteral("X.WarningDown > 0 AND X.Quantity < X.WarningDown");
    // The whole list sums each ware's stock once, materialized, not again for the condition; a
    // probe for the first row is better off stopping at it.
    const QString sql = QStringLiteral(
        "WITH X AS %6 (SELECT W.SelfID AS SelfID, W.CodeName AS CodeName, W.LongName AS LongName, W.Standard AS Standard, "
        "W.WareType AS WareType, W.ProducingArea AS ProducingArea, W.Manufacture AS Manufacture, "
        "ROUND(%1, 4) AS Quantity, %2 FROM AAAAAFT W%3 WHERE %4) SELECT * FROM X WHERE %5 ORDER BY X.SelfID")
                            .arg(stock, limits, join, kStockWare + hiddenWares.text, cond,
                                 wholeList ? QStringLiteral("MATERIALIZED") : QStringLiteral("NOT MATERIALIZED"));
    return {sql, binds};
}

QByteArray expiryWarning(Db& db, const ExpiryFilter& f, int* rows)
{
    const Select s = expirySelect(f);
    return db.packet(s.sql, s.binds, rows);
}

Select expirySelect(const ExpiryFilter& f)
{
    QVariantList binds{f.day, f.day, f.days, f.days};
    QString where = QStringLiteral(" WHERE L.StockType = 0 AND L.Quantity > 0");
    if (!meansAllStores(f.store)) {
        where += QStringLiteral(" AND substr(L.StockID, 1, length(?)) = ?");
        binds << f.store.trimmed() << f.store.trimmed();
    }
    if (!f.ware.trimmed().isEmpty()) {
        where += QStringLiteral(" AND L.WareID = ?");
        binds << f.ware.trimmed();
    }
    where += companyCondition(QStringLiteral("L.CompanyID"), f.company, binds);
    for (const SqlText& hidden : {hiddenRecordsSql(f.op, QStringLiteral("AAAAAEO"), QStringLiteral("L.StockID")),
                                  hiddenRecordsSql(f.op, QStringLiteral("AAAAAFT"), QStringLiteral("L.WareID"))}) {
        where += hidden.text;
        binds << hidden.binds;
    }
    QString status;
    if (f.mode == 1 || f.mode == 2) {
        status = QStringLiteral(" WHERE Y.Status = CAST(? AS INTEGER)");
        binds << f.mode;
    }
    const QString sql = QStringLiteral(
        "SELECT * FROM (SELECT X.*, CASE WHEN X.OverdueDate < ? THEN 2 WHEN X.OverdueDate <= date(?, '+' || "
        "(CASE WHEN CAST(? AS INTEGER) > 0 THEN CAST(? AS INTEGER) ELSE X.NearDays END) || ' days') THEN 1 ELSE 0 END AS Status FROM ("
        "SELECT L.WareID AS SelfID, L.WareID AS WareID, W.CodeName AS CodeName, W.LongName AS LongName, W.Standard AS Standard, "
        "W.WareType AS WareType, W.ProducingArea AS ProducingArea, W.Manufacture AS Manufacture, L.StockID AS StockID, "
        "COALESCE(K.LongName, '') AS kLongName, L.Quantity AS Quantity, L.Price AS Price, W.UsefulLifeDay AS UsefulLifeDay, "
        "L.BlockNumber AS BlockNumber, L.ProduceDate AS ProduceDate, "
        "CASE WHEN trim(L.OverdueDate) <> '' THEN substr(L.OverdueDate, 1, 10) WHEN W.UsefulLifeDay > 0 AND trim(L.ProduceDate) <> '' "
        "THEN date(substr(L.ProduceDate, 1, 10), '+' || W.UsefulLifeDay || ' days') END AS OverdueDate, "
        "W.NearUsefulLifee AS NearDays, L.IndexID AS IndexID "
        "FROM AAAAAEY L JOIN AAAAAFT W ON W.SelfID = L.WareID LEFT JOIN AAAAAEO K ON K.SelfID = L.StockID%1) X "
        "WHERE X.OverdueDate IS NOT NULL) Y%2 ORDER BY Y.OverdueDate, Y.SelfID, Y.IndexID")
                            .arg(where, status);
    return {sql, binds};
}

QByteArray overdueBills(Db& db, const OverdueFilter& f, int* rows)
{
    const Select s = overdueSelect(f);
    return db.packet(s.sql, s.binds, rows);
}

Select overdueSelect(const OverdueFilter& f)
{
    const int side = f.side > 0 ? 1 : -1;
    const int k = side > 0 ? kind::kOverdueSale : kind::kOverduePurchase;
    QVariantList joinBinds, whereBinds;
    const Silencing s = silencing(f.silenced, k, QStringLiteral("CAST(G.BillID AS TEXT)"), f.company, f.day, joinBinds, whereBinds);
    QVariantList binds{side};
    binds << joinBinds << f.day;
    QString where = companyCondition(QStringLiteral("G.CompanyID"), f.company, binds);
    if (!f.client.trimmed().isEmpty()) {
        where += QStringLiteral(" AND G.ClientID = ?");
        binds << f.client.trimmed();
    }
    binds << whereBinds;
    const QString sql = QStringLiteral(
        "SELECT * FROM (SELECT G.BillID AS BillID, G.BillType AS BillType, G.Number AS Number, COALESCE(C.LongName, '') AS LongName, "
        "ROUND(ABS(G.SumTo), 2) AS SumTo, ROUND(? * %1, 2) AS ReceiveSumTo, substr(G.ToDate, 1, 10) AS GatheringDate, "
        "G.Date AS Date, G.ClientID AS ClientID%2 FROM AAAAABG G LEFT JOIN AAAAABY C ON C.SelfID = G.ClientID%3 "
        "WHERE G.Draft = 2 AND G.OldAbolish <> 'T' AND G.Abolish <> 'T' AND G.BillType IN (%4) AND trim(G.ToDate) <> '' "
        "AND substr(G.ToDate, 1, 10) < ?%5%6) WHERE ReceiveSumTo > 0.005 ORDER BY GatheringDate, BillID")
                            .arg(itemOpenSql(), s.columns, s.join, settledTypesSql(side), where, s.where);
    return {sql, binds};
}

QByteArray creditLimitWarning(Db& db, const QString& company, bool silenced, int side, const QString& day, int* rows)
{
    const Select s = creditLimitSelect(company, silenced, side, day);
    return db.packet(s.sql, s.binds, rows);
}

Select creditLimitSelect(const QString& company, bool silenced, int side, const QString& day)
{
    const bool receive = side == 0;
    const int k = receive ? kind::kReceiveLimit : kind::kPayLimit;
    const QString limit = receive ? QStringLiteral("ReceiveLimit") : QStringLiteral("PayableLimit");
    const QString owed = receive ? QStringLiteral("ReceiveSumTo") : QStringLiteral("PayableSumTo");
    const QString advance = receive ? QStringLiteral("PreReceiveSumTo") : QStringLiteral("PrePayableSumTo");
    const QString co = company.trimmed();
    const bool all = co.isEmpty() || co == kRoot;
    QVariantList joinBinds, whereBinds;
    const Silencing s = silencing(silenced, k, QStringLiteral("P.SelfID"), company, day, joinBinds, whereBinds);
    // The net balance and the limit as engine::partnerLimit reads them: over companies the
    // partner's sums, in a company its row there, whose limit falls back to the partner's.
    QString from, net, lim;
    QVariantList binds;
    if (all) {
        from = QStringLiteral("AAAAABY P");
        net = QStringLiteral("P.%1 - P.%2").arg(owed, advance);
        lim = QStringLiteral("P.%1").arg(limit);
    } else {
        from = QStringLiteral("AAAAABY P JOIN AAAAABW B ON B.ClientID = P.SelfID AND B.CompanyID = ?");
        binds << co;
        net = QStringLiteral("B.%1 - B.%2").arg(owed, advance);
        lim = QStringLiteral("CASE WHEN B.%1 <> 0 THEN B.%1 ELSE P.%1 END").arg(limit);
    }
    binds << joinBinds << whereBinds;
    const QString sql = QStringLiteral(
        "SELECT * FROM (SELECT P.SelfID AS SelfID, P.CodeName AS CodeName, P.LongName AS LongName, ROUND(%1, 2) AS %2, "
        "%3 AS %4%5 FROM %6%7 WHERE P.NodeSum = 0 AND P.Deleted = 0 AND P.SelfID <> '00000'%8) "
        "WHERE %4 > 0 AND %2 > %4 + 0.005 ORDER BY CodeName, SelfID")
                            .arg(net, owed, lim, limit, s.columns, from, s.join, s.where);
    return {sql, binds};
}

QByteArray dueOrders(Db& db, const QString& company, bool silenced, int orderKind, const QString& day, int* rows)
{
    const Select s = dueOrdersSelect(company, silenced, orderKind, day);
    return db.packet(s.sql, s.binds, rows);
}

Select dueOrdersSelect(const QString& company, bool silenced, int orderKind, const QString& day)
{
    const int type = orderKind == 0 ? 111 : orderKind == 1 ? 114 : 221;
    const int k = orderKind == 0 ? kind::kPurchaseOrder : orderKind == 1 ? kind::kSaleOrder : kind::kShopRequest;
    QVariantList joinBinds, whereBinds;
    const Silencing s = silencing(silenced, k, QStringLiteral("CAST(G.BillID AS TEXT)"), company, day, joinBinds, whereBinds);
    QVariantList binds = joinBinds;
    binds << type << day;
    QString where = companyCondition(QStringLiteral("G.CompanyID"), company, binds);
    binds << whereBinds;
    const QString sql = QStringLiteral(
        "SELECT G.BillID AS BillID, G.BillType AS BillType, G.Date AS Date, G.Number AS Number, COALESCE(C.CodeName, '') AS CodeName, "
        "COALESCE(C.LongName, '') AS BName, substr(G.ToDate, 1, 10) AS ToDate, COALESCE(E.LongName, '') AS EName, "
        "G.Summary AS Summary%1 FROM AAAAABJ G LEFT JOIN AAAAABY C ON C.SelfID = G.ClientID "
        "LEFT JOIN AAAAADG E ON E.SelfID = G.PersonID%2 WHERE G.Draft = 0 AND G.BillType = ? AND G.OrderOver = 0 "
        "AND G.UserOver = 0 AND trim(G.ToDate) <> '' AND substr(G.ToDate, 1, 10) <= ?%3%4 ORDER BY ToDate, G.BillID")
                            .arg(s.columns, s.join, where, s.where);
    return {sql, binds};
}

QByteArray wareStockLimits(Db& db, const QString& store, int* rows)
{
    const Select s = wareStockLimitsSelect(store);
    return db.packet(s.sql, s.binds, rows);
}

Select wareStockLimitsSelect(const QString& store)
{
    QVariantList binds;
    QString join;
    const QString limits = limitsSeen(store, &join, binds);
    return {QStringLiteral("SELECT W.SelfID AS SelfID, W.IndexID AS IndexID, %1 FROM AAAAAFT W%2 "
                           "WHERE W.NodeSum = 0 AND W.SelfID <> '00000' ORDER BY W.IndexID")
                .arg(limits, join),
            binds};
}

int saveWareStockLimits(Db& db, const QString& id, const QString& store, double upper, double lower)
{
    const auto inRange = [](double v) { return std::isfinite(v) && v >= 0 && v <= kLimitMax; };
    if (!inRange(upper) || !inRange(lower) || (upper > 0 && lower > 0 && lower >= upper))
        return -1;
    upper = RoundToDecimals(4, upper);
    lower = RoundToDecimals(4, lower);
    const QString st = store.trimmed();
    const bool everyStore = st == QLatin1String("%");
    if (!meansAllStores(st) && !storeExists(db, st))
        return -1;
    QVariantList wareBinds;
    const QString wares = waresNamed(db, id, wareBinds);
    if (wares.isEmpty())
        return -1;
    const bool allWares = id.trimmed() == QLatin1String("%");
    if (meansAllStores(st)) {
        db.run(QStringLiteral("UPDATE AAAAAFT SET WarningUP = ?, WarningDown = ? WHERE SelfID IN (%1)").arg(wares),
               QVariantList{upper, lower} + wareBinds);
        // The uniform setting overrides every store's own limits of those wares.
        if (everyStore) {
            if (allWares)
                db.run(QStringLiteral("DELETE FROM tv_stock_limit"));
            else
                db.run(QStringLiteral("DELETE FROM tv_stock_limit WHERE WareID IN (%1)").arg(wares), wareBinds);
        }
        return 0;
    }
    db.run(QStringLiteral("INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) SELECT X.SelfID, ?, ?, ? FROM (%1) X "
                          "WHERE true ON CONFLICT (WareID, StoreID) DO UPDATE SET WarningUp = excluded.WarningUp, "
                          "WarningDown = excluded.WarningDown")
               .arg(wares),
           QVariantList{st, upper, lower} + wareBinds);
    return 0;
}

int setWarningState(Db& db, const WarningState& s)
{
    if (!isSilenceable(s.kind) || (s.mode != 1 && s.mode != 2))
        return -1;
    const QString day = s.mode == 2 ? dayOf(s.day) : QString();
    if (s.action == 2) {
        return db.run(QStringLiteral("DELETE FROM tv_warning_delay WHERE DelayID = ? AND Kind = ?"), {s.delayId, s.kind}) > 0 ? 0 : -1;
    }
    if (s.mode == 2 && day.isEmpty())
        return -1;
    if (s.action == 1) {
        return db.run(QStringLiteral("UPDATE tv_warning_delay SET DelayMode = ?, DelayDate = ?, OperatorID = ?, SetTime = ? "
                                     "WHERE DelayID = ? AND Kind = ?"),
                      {s.mode, day, s.op, s.now, s.delayId, s.kind})
                       > 0
                   ? 0
                   : -1;
    }
    if (s.action != 0 || !recordIsOfKind(db, s.kind, s.record))
        return -1;
    // Bills and orders by their number as the lists write it, partners by their id.
    const bool partner = s.kind == kind::kReceiveLimit || s.kind == kind::kPayLimit;
    const QString record = partner ? s.record.trimmed() : QString::number(s.record.trimmed().toLongLong());
    const QString key = companyKey(s.kind, s.company);
    // One entry per warned record: two clerks silencing it at once leave the later one's choice.
    db.run(QStringLiteral("INSERT INTO tv_warning_delay (Kind, RecordID, CompanyID, DelayMode, DelayDate, OperatorID, SetTime) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (Kind, RecordID, CompanyID) DO UPDATE SET "
                          "DelayMode = excluded.DelayMode, DelayDate = excluded.DelayDate, OperatorID = excluded.OperatorID, "
                          "SetTime = excluded.SetTime"),
           {s.kind, record, key, s.mode, day, s.op, s.now});
    return db.scalar(QStringLiteral("SELECT DelayID FROM tv_warning_delay WHERE Kind = ? AND RecordID = ? AND CompanyID = ?"),
                     {s.kind, record, key})
        .toInt();
}

} // namespace tarvo::engine::warnings
