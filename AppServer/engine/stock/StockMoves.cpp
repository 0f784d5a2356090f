#include "StockMoves.h"
#include "Rounding.h"
#include <QHash>
#include <algorithm>
#include <optional>
#include <utility>
#include <sqlite3.h>
#include <cmath>

namespace tarvo::engine {

namespace {

constexpr double kEps = 1e-9;

// An amount in whole cents, rounded as the amount reads (18.065 is 1807 though its binary value
// lies below), so float noise in a stored or computed amount never decides a half cent.
qint64 cents(double v)
{
    // An amount already in whole cents (every booked one) reads as them: no decimal rounding needed.
    const double c = v * 100.0;
    if (std::fabs(c) < 1e12 && std::fabs(c - std::nearbyint(c)) < 1e-6)
        return std::llround(c);
    return std::llround(RoundToDecimals(2, v) * 100.0);
}

struct Lot
{
    qint64 indexId = 0;
    QString position, block, produce, overdue, germ, inspect;
    qint64 wareOrder = 0;
    double quantity = 0, referQuantity = 0, sumTo = 0;
};

bool namesLot(qint64 wareNumber) { return wareNumber > 0; }

// A lot at quantity and reference quantity 0: a pool's spread removes it. While a post's spread
// waits (PoolSpreads) such a lot may still stand; the costing passes it by as if it were gone.
bool emptied(double quantity, double referQuantity) { return std::fabs(quantity) < kEps && std::fabs(referQuantity) < kEps; }

// The lot columns a costing reads, in the order lotAt takes them.
const char kLotColumns[] = "IndexID, PositionID, BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO, WareOrder, "
                           "Quantity, ReferQuantity, SumTo";

QString textAt(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

Lot lotAt(sqlite3_stmt* st)
{
    Lot l;
    l.indexId = sqlite3_column_int64(st, 0);
    l.position = textAt(st, 1);
    l.block = textAt(st, 2);
    l.produce = textAt(st, 3);
    l.overdue = textAt(st, 4);
    l.germ = textAt(st, 5);
    l.inspect = textAt(st, 6);
    l.wareOrder = sqlite3_column_int64(st, 7);
    l.quantity = sqlite3_column_double(st, 8);
    l.referQuantity = sqlite3_column_double(st, 9);
    l.sumTo = sqlite3_column_double(st, 10);
    return l;
}

// Which lots a costing read takes: the movement's store, its position unless wholeStore.
QString lotWhere(const Movement& m, bool wholeStore, QVariantList& binds)
{
    binds = {m.lot.company, m.lot.ware, m.lot.store, m.lot.stockType};
    QString where = QStringLiteral(" WHERE CompanyID = ? AND WareID = ? AND StockID = ? AND StockType = ?");
    if (!wholeStore) {
        where += QStringLiteral(" AND PositionID = ?");
        binds << m.lot.position;
    }
    return where;
}

// The lots of a movement's costing in costing order, (BuyInputDate, WareOrder, IndexID), newest
// first when asked, read a row at a time so a costing stops as soon as it has drawn what it needs
// (the indexes AAAAAEY_Costing and AAAAAEY_CostingStore serve the order without a sort).
class LotCursor
{
public:
    LotCursor(Db& db, const Movement& m, bool wholeStore, bool newestFirst = false, const QString& extra = {},
              const QVariantList& extraBinds = {})
        : m_db(db)
    {
        QVariantList binds;
        const QString where = lotWhere(m, wholeStore, binds);
        const auto make = [&] {
            return QStringLiteral("SELECT %1 FROM AAAAAEY").arg(QLatin1String(kLotColumns)) + where + extra
                 + (newestFirst ? QStringLiteral(" ORDER BY BuyInputDate DESC, WareOrder DESC, IndexID DESC")
                                : QStringLiteral(" ORDER BY BuyInputDate, WareOrder, IndexID"));
        };
        if (!extra.isEmpty()) {
            m_st = db.statement(make(), binds + extraBinds);
            return;
        }
        // Every costed row reads its lots: the four plain texts are made once.
        thread_local QString plain[2][2];
        QString& sql = plain[wholeStore][newestFirst];
        if (sql.isEmpty())
            sql = make();
        m_st = db.statement(sql, binds);
    }
    bool next(Lot& l)
    {
        if (m_done)
            return false;
        const int rc = m_st.step();
        if (rc == SQLITE_ROW) {
            l = lotAt(m_st.get());
            return true;
        }
        m_done = true;
        if (rc != SQLITE_DONE)
            throw DbError(m_db.lastError().toStdString());
        return false;
    }

private:
    Db& m_db;
    Db::CachedStatement m_st;
    bool m_done = false;
};

// The lots a movement's costing sees, all of them: mode 0 the whole store, modes 1-3 the store's position.
QList<Lot> lotsOf(Db& db, const Movement& m, bool wholeStore)
{
    QList<Lot> lots;
    LotCursor c(db, m, wholeStore);
    for (Lot l; c.next(l);)
        lots << l;
    return lots;
}

// An amount's whole cents inside SQL, as cents() reads them, so a pool's value is summed there.
void centsFunction(sqlite3_context* ctx, int, sqlite3_value** v)
{
    sqlite3_result_int64(ctx, cents(sqlite3_value_double(v[0])));
}

// A sum over lots, computed in SQLite: `what` is the select list, `where` follows lotWhere's.
QVariantList lotTotals(Db& db, const Movement& m, bool wholeStore, const QString& what, const QString& extra = {})
{
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT %1 FROM AAAAAEY").arg(what) + lotWhere(m, wholeStore, binds) + extra;
    if (what.contains(QLatin1String("tv_lot_cents")))
        db.addFunction("tv_lot_cents", 1, centsFunction);
    return db.rows(sql, binds).value(0);
}

// A pool's quantity and value in cents as its running totals (tv_cost_pool) hold them. They stand
// for the sum over the lots unless a lot is valued in part cents, or the quantity lies so near the
// issue or zero that float rounding in a running sum could decide it: then the lots are summed.
std::pair<double, qint64> poolTotals(Db& db, const Movement& m, double n)
{
    const QList<QVariantList> r = db.rows(QStringLiteral("SELECT Quantity, Cents, OddLots FROM tv_cost_pool WHERE CompanyID = ? "
                                                         "AND WareID = ? AND StockID = ? AND StockType = ?"),
                                          {m.lot.company, m.lot.ware, m.lot.store, m.lot.stockType});
    if (!r.isEmpty() && r[0].value(2).toLongLong() == 0) {
        const double q = r[0].value(0).toDouble();
        if (std::fabs(q - n) > 1e-6 && std::fabs(q) > 1e-6)
            return {q, r[0].value(1).toLongLong()};
    }
    const QVariantList total = lotTotals(db, m, true, QStringLiteral("COALESCE(SUM(Quantity), 0), COALESCE(SUM(tv_lot_cents(SumTo)), 0)"));
    return {total.value(0).toDouble(), total.value(1).toLongLong()};
}

// The pool's quantity from its running total; summed from the lots where the total lies within
// float rounding of `edge` (the quantity a check compares it with) or of zero.
double poolQuantity(Db& db, const Movement& m, double edge)
{
    const QVariant q = db.scalar(QStringLiteral("SELECT Quantity FROM tv_cost_pool WHERE CompanyID = ? AND WareID = ? AND StockID = ? "
                                                "AND StockType = ?"),
                                 {m.lot.company, m.lot.ware, m.lot.store, m.lot.stockType});
    if (q.isValid() && std::fabs(q.toDouble() - edge) > 1e-6 && std::fabs(q.toDouble()) > 1e-6)
        return q.toDouble();
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE CompanyID = ? AND WareID = ? AND StockID = ? "
                                    "AND StockType = ?"),
                     {m.lot.company, m.lot.ware, m.lot.store, m.lot.stockType})
        .toDouble();
}

bool sameBatch(const Lot& l, const LotKey& k)
{
    return l.block == k.blockNumber && l.produce == k.produceDate && l.overdue == k.overdueDate && l.germ == k.germNumber
        && l.inspect == k.inspectNo;
}

bool hasBatchTexts(const LotKey& k)
{
    return !(k.blockNumber.isEmpty() && k.produceDate.isEmpty() && k.overdueDate.isEmpty() && k.germNumber.isEmpty()
             && k.inspectNo.isEmpty());
}

// Where an issue without cost of its own takes one from: the row's entered cost, or a confirmed zero.
int costWithoutStock(const Movement& m, double n, IssuePlan& p)
{
    p.fromStock = false;
    if (m.costPrice > kEps) {
        p.cost = roundAmount(n * m.costPrice);
        return 0;
    }
    if (!m.zeroCostConfirmed)
        return -5;
    if (!m.zeroCostOut)
        return -54;
    p.cost = 0;
    return 0;
}

// What a lot is besides its figures: where it lies, what it names, its place in the costing order.
const char kLotIdentity[] = "IndexID, CompanyID, WareID, StockID, PositionID, SupplierID, BlockNumber, ProduceDate, OverdueDate, "
                            "GermNumber, InspectNO, BuyInputDate, WareOrder, StockType";

// Removes an emptied lot, keeping how it stood (tv_lot_gone) so that goods given back to it by a
// reversal open it again in its place in the costing order.
void dropLot(Db& db, qint64 indexId)
{
    db.run(QStringLiteral("INSERT OR REPLACE INTO tv_lot_gone (%1) SELECT %1 FROM AAAAAEY WHERE IndexID = ?")
               .arg(QLatin1String(kLotIdentity)),
           {indexId});
    db.run(QStringLiteral("DELETE FROM AAAAAEY WHERE IndexID = ?"), {indexId});
}

void logMove(Db& db, const Movement& m, qint64 indexId, double q, double rq, double sumTo)
{
    db.run(QStringLiteral("INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, "
                          "PositionID, IndexID, StockType, Quantity, ReferQuantity, SumTo) VALUES "
                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {m.billId, m.detailId, m.billType, m.date, m.lot.company, m.lot.ware, m.lot.store, m.lot.position, indexId,
            m.lot.stockType, q, rq, sumTo});
}

// Spreads a mode-0 pool's value over its lots by largest remainder so every lot carries the
// average; lots at quantity 0 go. Returns the residue: the value of a pool left at quantity 0.
double spreadPool(Db& db, const Movement& m)
{
    // The lots in costing order (the order decides ties of the remainders), each with its price as
    // it stands, so a lot already carrying its share is not written again.
    QList<Lot> lots;
    QHash<qint64, double> prices;
    {
        QVariantList binds;
        const QString sql = QStringLiteral("SELECT %1, Price FROM AAAAAEY").arg(QLatin1String(kLotColumns)) + lotWhere(m, true, binds)
                          + QStringLiteral(" ORDER BY BuyInputDate, WareOrder, IndexID");
        Db::CachedStatement st = db.statement(sql, binds);
        for (int rc; (rc = st.step()) != SQLITE_DONE;) {
            if (rc != SQLITE_ROW)
                throw DbError(db.lastError().toStdString());
            lots << lotAt(st.get());
            prices.insert(lots.back().indexId, sqlite3_column_double(st.get(), 11));
        }
    }
    double q = 0;
    qint64 value = 0;
    for (const Lot& l : lots) {
        q += l.quantity;
        value += cents(l.sumTo);
    }
    double residue = 0;
    if (std::fabs(q) < kEps) {
        residue = value / 100.0;
        value = 0;
    }
    struct Share { qint64 indexId; double quantity, refer; qint64 base; double frac; double sumTo; };
    QList<Share> shares;
    qint64 given = 0;
    for (const Lot& l : lots) {
        double exact = std::fabs(q) < kEps ? 0 : double(value) * l.quantity / q;
        const qint64 base = qint64(std::floor(exact + kEps));
        shares.push_back({l.indexId, l.quantity, l.referQuantity, base, exact - double(base), l.sumTo});
        given += base;
    }
    QList<int> order;
    for (int i = 0; i < shares.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return shares[a].frac > shares[b].frac; });
    for (qint64 left = value - given, k = 0; left > 0 && !order.isEmpty(); --left, ++k)
        shares[order[int(k % order.size())]].base += 1;
    const double price = std::fabs(q) < kEps ? 0 : (value / 100.0) / q;
    for (const Share& s : shares) {
        if (emptied(s.quantity, s.refer))
            dropLot(db, s.indexId);
        else if (s.sumTo != s.base / 100.0 || prices.value(s.indexId, -1) != price)
            db.run(QStringLiteral("UPDATE AAAAAEY SET SumTo = ?, Price = ? WHERE IndexID = ?"),
                   {s.base / 100.0, price, s.indexId});
    }
    return residue;
}

thread_local PoolSpreads* t_spreads = nullptr;

// A pool's spread after one of its movements: at once when the pool stands at quantity 0 (its
// residue is the movement's), else when the post's PoolSpreads scope finishes, if one defers.
// `after` is the pool's quantity after the movement as its running total gives it (the lots'
// sum near 0).
double spreadNowOrLater(Db& db, const Movement& m, double after)
{
    if (PoolSpreads* later = PoolSpreads::deferringOn(db); later && std::fabs(after) > 1e-6) {
        later->add(m);
        return 0;
    }
    return spreadPool(db, m);
}

qint64 nextWareOrder(Db& db, const Movement& m)
{
    // A lot emptied while its pool's spread waits counts as gone already (only then is the lots'
    // reference quantity read: without it the index alone answers).
    const PoolSpreads* later = PoolSpreads::deferringOn(db);
    return db.scalar(later && later->waiting()
                         ? QStringLiteral("SELECT COALESCE(MAX(WareOrder), 0) + 1 FROM AAAAAEY WHERE CompanyID = ? AND WareID = ? "
                                          "AND NOT (abs(Quantity) < 1e-9 AND abs(ReferQuantity) < 1e-9)")
                         : QStringLiteral("SELECT COALESCE(MAX(WareOrder), 0) + 1 FROM AAAAAEY WHERE CompanyID = ? AND WareID = ?"),
                     {m.lot.company, m.lot.ware})
        .toLongLong();
}

qint64 openLot(Db& db, const Movement& m, double q, double rq, double sumTo)
{
    const LotKey& k = m.lot;
    const qint64 order = namesLot(k.wareNumber) && m.costingMode != 0 ? k.wareNumber : nextWareOrder(db, m);
    db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, SupplierID, BlockNumber, ProduceDate, "
                          "OverdueDate, GermNumber, InspectNO, BuyInputDate, WareOrder, Price, Quantity, ReferQuantity, SumTo, "
                          "StockType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {k.company, k.ware, k.store, k.position, k.supplier, k.blockNumber, k.produceDate, k.overdueDate, k.germNumber,
            k.inspectNo, m.date, order, std::fabs(q) < kEps ? 0.0 : sumTo / q, q, rq, sumTo, k.stockType});
    return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

// Draws n from the lots `next` gives, in their order, reading no further than n needs: a lot taken
// whole gives its value and its reference quantity, a part its share. Adds to p's takes and cost;
// returns what the lots could not give. `valued` is set when a lot drawn on holds value.
template <class Next>
double drawLots(Next&& next, double n, double& rleft, IssuePlan& p, bool* valued = nullptr)
{
    double left = n;
    Lot l;
    while (left > kEps && next(l)) {
        if (l.quantity <= kEps)
            continue;
        const bool whole = l.quantity - left < kEps;
        const double take = whole ? l.quantity : left;
        const double rtake = whole ? l.referQuantity : std::min(rleft, l.referQuantity);
        const double value = whole ? l.sumTo : shareOfAmount(l.sumTo, take, l.quantity);
        p.takes.push_back({l.indexId, take, rtake, value});
        p.cost += value;
        if (valued && cents(l.sumTo) > 0)
            *valued = true;
        left -= take;
        rleft -= rtake;
    }
    return left;
}

} // namespace

PoolSpreads::PoolSpreads(Db& db) : m_db(db), m_outer(t_spreads) { t_spreads = this; }

PoolSpreads::~PoolSpreads() { t_spreads = m_outer; }

void PoolSpreads::defer() { m_deferring = true; }

PoolSpreads* PoolSpreads::deferringOn(Db& db)
{
    return t_spreads && t_spreads->m_deferring && &t_spreads->m_db == &db ? t_spreads : nullptr;
}

void PoolSpreads::add(const Movement& m)
{
    for (const Movement& p : m_pools)
        if (p.lot.company == m.lot.company && p.lot.ware == m.lot.ware && p.lot.store == m.lot.store
            && p.lot.stockType == m.lot.stockType)
            return;
    m_pools << m;
}

void PoolSpreads::finish()
{
    m_deferring = false;
    // A movement that left its pool at quantity 0 spread it with its residue then; what waits here
    // stands away from 0 (or was spread since), so these spreads leave no residue to book.
    for (const Movement& m : std::exchange(m_pools, {}))
        spreadPool(m_db, m);
}

double shareOfCents(qint64 amountCents, double part, double whole)
{
    return RoundToDecimals(2, double(amountCents) * part / whole / 100.0);
}

double shareOfAmount(double amount, double part, double whole) { return shareOfCents(cents(amount), part, whole); }

bool negativeStockAllowed(Db& db)
{
    return db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 83")).toInt() == 1;
}

bool zeroCostOutAllowed(Db& db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'ZeroCostOut'"));
    return !v.isValid() || v.toString().trimmed() != QLatin1String("0");
}

IssuePlan planIssue(Db& db, const Movement& m)
{
    IssuePlan p;
    const double n = -m.quantity;
    const double rn = -m.referQuantity;
    if (m.costingMode == 0) {
        // The pool's quantity and value come from its running totals; only the lots drawn on are read.
        const auto [q, v] = poolTotals(db, m, n);
        p.stock = q;
        if (q + kEps < n && !(m.allowNegative && m.lot.stockType == 0)) {
            p.code = -1;
            return p;
        }
        const bool empties = std::fabs(q - n) < kEps;
        if (empties)
            p.cost = v / 100.0;
        else if (q > kEps)
            p.cost = shareOfCents(v, n, q);
        // No cost only when the pool has nothing to draw a value from (empty, or valued 0): a
        // share of a valued pool that rounds to 0.00 is a cost of 0.00.
        if ((q <= kEps || v <= 0) && n > kEps) {
            p.code = costWithoutStock(m, n, p);
            if (p.code != 0)
                return p;
        }
        // The row's own lots first (its position and batch), then the rest of the pool, each by age.
        const auto own = [&](const Lot& l) { return l.position == m.lot.position && sameBatch(l, m.lot); };
        LotCursor ownLots(db, m, false);
        std::optional<LotCursor> rest;
        qint64 first = 0;
        const auto next = [&](Lot& l) {
            while (ownLots.next(l))
                if (own(l) && !emptied(l.quantity, l.referQuantity)) {
                    if (!first)
                        first = l.indexId;
                    return true;
                }
            if (!rest)
                rest.emplace(db, m, true);
            while (rest->next(l))
                if (!own(l) && !emptied(l.quantity, l.referQuantity)) {
                    if (!first)
                        first = l.indexId;
                    return true;
                }
            return false;
        };
        double rleft = rn;
        const double cost = p.cost;
        const double left = drawLots(next, n, rleft, p);
        p.cost = cost; // a pool's cost is its average, not the lots' own values
        for (LotTake& t : p.takes)
            t.sumTo = 0;
        if (left > kEps) {
            // Below zero: the row's own lot, else the first, else a new lot carries the shortfall.
            // Every lot has been read here, so `first` is the first of the pool in that order.
            p.takes.push_back({first, left, rleft, 0});
        }
        // In a pool the value is one: it goes with the first take; the spread evens it out.
        if (!p.takes.isEmpty())
            p.takes.first().sumTo = p.cost;
        return p;
    }

    // A named batch: the lot of its ware number, else of its batch texts (compared exactly here,
    // the SQL only narrows the read).
    const bool named = m.costingMode == 3;
    QString extra;
    QVariantList extraBinds;
    if (named) {
        if (namesLot(m.lot.wareNumber)) {
            extra = QStringLiteral(" AND WareOrder = ?");
            extraBinds << m.lot.wareNumber;
        } else if (hasBatchTexts(m.lot)) {
            extra = QStringLiteral(" AND BlockNumber = ? AND ProduceDate = ? AND OverdueDate = ? AND GermNumber = ? AND InspectNO = ?");
            extraBinds << m.lot.blockNumber << m.lot.produceDate << m.lot.overdueDate << m.lot.germNumber << m.lot.inspectNo;
        } else {
            p.code = -1;
            return p;
        }
    }
    const auto hit = [&](const Lot& l) {
        return !named || (namesLot(m.lot.wareNumber) ? l.wareOrder == m.lot.wareNumber : sameBatch(l, m.lot));
    };
    // The issue is short when the lots' total falls below n. Lots below zero count against it
    // wherever they lie, so their sum is known first (a small partial index holds them); the
    // lots are then read in order until n is drawn and the total read, with the unread lots
    // below zero, covers n: the lots past that point can only add to it.
    double below = 0;
    if (!named)
        below = lotTotals(db, m, false, QStringLiteral("COALESCE(SUM(Quantity), 0)"), QStringLiteral(" AND Quantity < 0"))
                    .value(0)
                    .toDouble();
    LotCursor cursor(db, m, false, m.costingMode == 2, extra, extraBinds);
    double seen = 0, seenBelow = 0;
    bool any = false, ended = false;
    const auto next = [&](Lot& l) {
        while (cursor.next(l)) {
            if (!hit(l))
                continue;
            any = true;
            seen += l.quantity;
            if (l.quantity < 0)
                seenBelow += l.quantity;
            return true;
        }
        ended = true;
        return false;
    };
    double rleft = rn;
    p.cost = 0;
    bool valued = false;
    drawLots(next, n, rleft, p, &valued);
    // Read on while the total is not yet known to cover n (a named batch: to its end). When the
    // lots ran out before n was drawn every lot has been read.
    for (Lot l; !ended && (named || seen + (below - seenBelow) + kEps < n);)
        next(l);
    // Exact when the lots were read to their end; else at least n (the lots past it not read).
    p.stock = seen;
    if ((ended && p.stock + kEps < n) || (named && !any)) {
        p.code = -1;
        p.takes.clear();
        p.cost = 0;
        return p;
    }
    p.cost = roundAmount(p.cost);
    // As in a pool: no cost only when the lots drawn hold no value at all.
    if (!valued && n > kEps)
        p.code = costWithoutStock(m, n, p);
    return p;
}

StockCost wareStockCost(Db& db, const LotKey& lot, double quantity, int costingMode, const QString& check)
{
    Movement m;
    m.lot = lot;
    // Posting costs by the ware's own mode; the caller's is the fallback for an unknown ware.
    const QVariant own = db.scalar(QStringLiteral("SELECT CostingMode FROM AAAAAFT WHERE SelfID = ?"), {lot.ware});
    m.costingMode = own.isValid() ? own.toInt() : costingMode;
    m.allowNegative = m.costingMode == 0 && negativeStockAllowed(db);
    m.zeroCostOut = zeroCostOutAllowed(db);
    const bool stockCheck = check == QLatin1String("9999999999");
    const bool priceCheck = check == QLatin1String("9999999998");
    if (stockCheck || priceCheck) {
        // The placeholder is no production date of a lot.
        m.lot.produceDate.clear();
    }
    StockCost r;
    if (quantity >= -kEps) {
        // The cost of one unit on hand.
        m.quantity = -1;
        m.allowNegative = true;
        m.zeroCostConfirmed = true;
        const IssuePlan p = planIssue(db, m);
        r.value = p.code == 0 ? p.cost : 0;
        return r;
    }
    m.quantity = quantity;
    if (stockCheck) {
        m.allowNegative = false;
        const IssuePlan p = planIssue(db, m);
        if (p.code == -1) {
            r.code = -1;
            r.value = p.stock;
            return r;
        }
    }
    const IssuePlan p = planIssue(db, m);
    r.code = p.code;
    if (p.code == -1)
        r.value = p.stock;
    if (p.code != 0)
        return r;
    r.value = p.cost / -quantity;
    if (priceCheck) {
        const double into = db.scalar(QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = ?"), {lot.ware}).toDouble();
        if (into > kEps && (r.value < 0.8 * into - kEps || r.value > 1.2 * into + kEps))
            r.code = -2;
    }
    return r;
}

// A lot's price follows its value over its quantity through every change of either (a cost
// adjustment or an expense allocation changes the value alone): the batch picker offers it and
// a stock change copies it into a row's cost. The SET term of an update that adds ?1 to the
// quantity and ?3 to the value; an emptied lot keeps its last price until it goes.
constexpr const char* kFollowingPrice =
    "Price = CASE WHEN abs(Quantity + ?1) > 1e-9 THEN (SumTo + ?3) / (Quantity + ?1) ELSE Price END";

MoveOutcome move(Db& db, const Movement& m)
{
    MoveOutcome o;
    if (m.quantity > kEps || (std::fabs(m.quantity) < kEps && std::fabs(m.sumTo) > kEps)) {
        const double value = roundAmount(m.sumTo);
        qint64 id = 0;
        if (m.costingMode == 0) {
            LotCursor c(db, m, false);
            for (Lot l; !id && c.next(l);)
                if (sameBatch(l, m.lot) && !emptied(l.quantity, l.referQuantity))
                    id = l.indexId;
        }
        o.stock = poolQuantity(db, m, 0);
        if (id)
            db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = Quantity + ?1, ReferQuantity = ReferQuantity + ?2, "
                                  "SumTo = SumTo + ?3, %1 WHERE IndexID = ?4").arg(QLatin1String(kFollowingPrice)),
                   {m.quantity, m.referQuantity, value, id});
        else
            id = openLot(db, m, m.quantity, m.referQuantity, value);
        o.indexId = id;
        o.sumTo = value;
        logMove(db, m, id, m.quantity, m.referQuantity, value);
        if (m.costingMode == 0)
            o.residue = spreadNowOrLater(db, m, o.stock + m.quantity);
        else
            o.residue = db.scalar(QStringLiteral("SELECT SumTo FROM AAAAAEY WHERE IndexID = ? AND abs(Quantity) < 1e-9"), {id})
                            .toDouble();
        if (m.costingMode != 0 && std::fabs(o.residue) > kEps)
            dropLot(db, id);
        if (std::fabs(o.residue) > kEps)
            logMove(db, m, id, 0, 0, -o.residue);
        return o;
    }
    if (m.quantity >= -kEps)
        return o;

    const IssuePlan p = planIssue(db, m);
    o.code = p.code;
    o.stock = p.stock;
    if (p.code != 0)
        return o;
    o.sumTo = -p.cost;
    // Modes 1-3 take each lot's own value; a cost that came from the row (the lots held none)
    // leaves stock with the first lot.
    for (int i = 0; i < p.takes.size(); ++i) {
        LotTake t = p.takes[i];
        if (m.costingMode != 0 && !p.fromStock)
            t.sumTo = i == 0 ? p.cost : 0;
        qint64 id = t.indexId;
        if (id == 0)
            id = openLot(db, m, -t.quantity, -t.referQuantity, -t.sumTo);
        else
            db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = Quantity + ?1, ReferQuantity = ReferQuantity + ?2, "
                                  "SumTo = SumTo + ?3, %1 WHERE IndexID = ?4").arg(QLatin1String(kFollowingPrice)),
                   {-t.quantity, -t.referQuantity, -t.sumTo, id});
        if (i == 0)
            o.indexId = id;
        logMove(db, m, id, -t.quantity, -t.referQuantity, -t.sumTo);
    }
    if (m.costingMode == 0) {
        o.residue = spreadNowOrLater(db, m, p.stock + m.quantity);
        if (std::fabs(o.residue) > kEps)
            logMove(db, m, o.indexId, 0, 0, -o.residue);
    } else {
        for (const LotTake& t : p.takes) {
            const QList<QVariantList> r = db.rows(QStringLiteral("SELECT SumTo FROM AAAAAEY WHERE IndexID = ? AND "
                                                                 "abs(Quantity) < 1e-9 AND abs(ReferQuantity) < 1e-9"),
                                                  {t.indexId});
            if (r.isEmpty())
                continue;
            const double rest = roundAmount(r.first().value(0).toDouble());
            dropLot(db, t.indexId);
            if (std::fabs(rest) > kEps) {
                o.residue += rest;
                logMove(db, m, t.indexId, 0, 0, -rest);
            }
        }
    }
    return o;
}

MoveOutcome moveAtLot(Db& db, const Movement& m, qint64 indexId)
{
    MoveOutcome o;
    if (m.costingMode == 0 && m.quantity < -kEps) {
        // In a pool the lots are one stock: goods leave the named lot when it holds them, else
        // the pool's largest lot, so no lot is left below zero while the pool is not.
        const auto held = db.rows(QStringLiteral("SELECT Quantity FROM AAAAAEY WHERE IndexID = ?"), {indexId});
        if (held.isEmpty() || held[0].value(0).toDouble() + m.quantity < -kEps) {
            const QList<Lot> pool = lotsOf(db, m, true);
            const auto largest = std::max_element(pool.begin(), pool.end(),
                                                  [](const Lot& a, const Lot& b) { return a.quantity < b.quantity; });
            if (largest != pool.end() && largest->quantity + m.quantity >= -kEps)
                indexId = largest->indexId;
        }
    }
    o.indexId = indexId;
    const auto lot = db.rows(QStringLiteral("SELECT Quantity FROM AAAAAEY WHERE IndexID = ?"), {indexId});
    const double onLot = lot.isEmpty() ? 0 : lot[0].value(0).toDouble();
    o.stock = poolQuantity(db, m, -m.quantity);
    if (m.quantity < -kEps) {
        const bool pool = m.costingMode == 0;
        const double have = pool ? o.stock : onLot;
        if (have + m.quantity < -kEps && !(pool && m.allowNegative && m.lot.stockType == 0)) {
            o.code = -1;
            return o;
        }
    }
    if (lot.isEmpty()) {
        const double price = std::fabs(m.quantity) < kEps ? 0.0 : m.sumTo / m.quantity;
        const auto gone = db.rows(QStringLiteral("SELECT 1 FROM tv_lot_gone WHERE IndexID = ?"), {indexId});
        if (!gone.isEmpty()) {
            // The lot emptied and went: it comes back as it stood, in its old place in the
            // costing order, or FIFO would draw the later lots before the goods given back.
            db.run(QStringLiteral("INSERT INTO AAAAAEY (%1, Price, Quantity, ReferQuantity, SumTo) SELECT %1, ?, ?, ?, ? FROM "
                                  "tv_lot_gone WHERE IndexID = ?")
                       .arg(QLatin1String(kLotIdentity)),
                   {price, m.quantity, m.referQuantity, roundAmount(m.sumTo), indexId});
            db.run(QStringLiteral("DELETE FROM tv_lot_gone WHERE IndexID = ?"), {indexId});
        } else {
            const LotKey& k = m.lot;
            const qint64 order = namesLot(k.wareNumber) ? k.wareNumber : nextWareOrder(db, m);
            db.run(QStringLiteral("INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, PositionID, SupplierID, BlockNumber, "
                                  "ProduceDate, OverdueDate, GermNumber, InspectNO, BuyInputDate, WareOrder, Price, Quantity, "
                                  "ReferQuantity, SumTo, StockType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {indexId, k.company, k.ware, k.store, k.position, k.supplier, k.blockNumber, k.produceDate, k.overdueDate,
                    k.germNumber, k.inspectNo, m.date, order, price, m.quantity, m.referQuantity, roundAmount(m.sumTo),
                    k.stockType});
        }
    } else {
        db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = Quantity + ?1, ReferQuantity = ReferQuantity + ?2, SumTo = SumTo + ?3, "
                              "%1 WHERE IndexID = ?4").arg(QLatin1String(kFollowingPrice)),
               {m.quantity, m.referQuantity, roundAmount(m.sumTo), indexId});
    }
    o.sumTo = roundAmount(m.sumTo);
    logMove(db, m, indexId, m.quantity, m.referQuantity, o.sumTo);
    if (m.costingMode == 0) {
        // A lot of the pool may dip below zero while the pool does not: the spread evens it out.
        o.residue = spreadNowOrLater(db, m, o.stock + m.quantity);
    } else {
        const auto left = db.rows(QStringLiteral("SELECT SumTo FROM AAAAAEY WHERE IndexID = ? AND abs(Quantity) < 1e-9 AND "
                                                 "abs(ReferQuantity) < 1e-9"),
                                  {indexId});
        if (!left.isEmpty()) {
            o.residue = roundAmount(left[0].value(0).toDouble());
            dropLot(db, indexId);
        }
    }
    if (std::fabs(o.residue) > kEps)
        logMove(db, m, indexId, 0, 0, -o.residue);
    return o;
}

} // namespace tarvo::engine
