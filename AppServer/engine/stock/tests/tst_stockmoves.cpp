// Stock movements and their cost, called directly on a fresh account set: moving-average pools
// spread by largest remainder, FIFO and LIFO lots, named batches, negative stock under item 83,
// the no-cost rules (-5, the row's cost, a confirmed zero, -54), residues of emptied lots, and
// that an issue's plan costs exactly what the movement books; a pool costed from its running totals.
#include "StockMoves.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using namespace tarvo;
using engine::Movement;

namespace {

class StockMovesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
    }
    Movement mv(int mode, double q, double sumTo = 0, const QString& store = QStringLiteral("S1"))
    {
        Movement m;
        m.lot.company = QStringLiteral("00001");
        m.lot.ware = QStringLiteral("W1");
        m.lot.store = store;
        m.costingMode = mode;
        m.quantity = q;
        m.sumTo = sumTo;
        m.date = QStringLiteral("2024-03-0%1").arg(++day);
        m.billId = day;
        return m;
    }
    // Books an issue and checks the plan priced it the same.
    engine::MoveOutcome issue(Movement m)
    {
        const engine::IssuePlan p = engine::planIssue(db, m);
        const engine::MoveOutcome o = engine::move(db, m);
        EXPECT_EQ(p.code, o.code);
        if (o.code == 0) {
            EXPECT_DOUBLE_EQ(-p.cost, o.sumTo);
        }
        return o;
    }
    double lots(const char* what)
    {
        return db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM AAAAAEY WHERE WareID = 'W1'").arg(QLatin1String(what)))
            .toDouble();
    }
    // Lots = the sum of the movement log (nothing opened in these tests).
    void expectLogMatchesLots()
    {
        for (const char* col : {"Quantity", "SumTo"}) {
            const double log = db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM tv_stock_move WHERE WareID = 'W1'")
                                             .arg(QLatin1String(col)))
                                   .toDouble();
            EXPECT_NEAR(log, lots(col), 1e-6) << col;
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY WHERE Quantity = 0 AND SumTo <> 0")).toInt(), 0);
    }
    testkit::TestServer server;
    Db db;
    int day = 0;
};

} // namespace

TEST_F(StockMovesTest, MovingAveragePoolSpreadsByLargestRemainder)
{
    Movement a = mv(0, 1, 10);
    a.lot.position = QStringLiteral("P1");
    engine::move(db, a);
    Movement b = mv(0, 2, 10.01);
    b.lot.position = QStringLiteral("P2");
    engine::move(db, b);
    // 20.01 over 3 units: one lot 6.67, the other 13.34; every lot's Price the average.
    EXPECT_NEAR(lots("SumTo"), 20.01, 1e-9);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT Price) FROM AAAAAEY")).toInt(), 1);
    EXPECT_NEAR(db.scalar(QStringLiteral("SELECT SumTo FROM AAAAAEY WHERE PositionID = 'P1'")).toDouble(), 6.67, 1e-9);
    // An issue costs round(q x value / quantity); emptying the pool takes what is left.
    EXPECT_NEAR(issue(mv(0, -2)).sumTo, -13.34, 1e-9);
    EXPECT_NEAR(issue(mv(0, -1)).sumTo, -6.67, 1e-9);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")).toInt(), 0);
    expectLogMatchesLots();
}

TEST_F(StockMovesTest, FifoLifoAndNamedBatches)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        db.exec(QStringLiteral("DELETE FROM AAAAAEY; DELETE FROM tv_stock_move"));
        engine::move(db, mv(mode, 2, 10));
        engine::move(db, mv(mode, 2, 30));
        // FIFO takes the 5-a-unit lot whole and one of the 15s; LIFO the 15s whole and one 5.
        EXPECT_NEAR(issue(mv(mode, -3)).sumTo, mode == 1 ? -25 : -35, 1e-9);
        EXPECT_EQ(issue(mv(mode, -2)).code, -1);
        expectLogMatchesLots();
    }
    db.exec(QStringLiteral("DELETE FROM AAAAAEY; DELETE FROM tv_stock_move"));
    Movement in = mv(3, 4, 40);
    in.lot.blockNumber = QStringLiteral("B7");
    const qint64 lot = engine::move(db, in).indexId;
    const qint64 order = db.scalar(QStringLiteral("SELECT WareOrder FROM AAAAAEY WHERE IndexID = ?"), {lot}).toLongLong();
    engine::move(db, mv(3, 4, 80));
    Movement byNumber = mv(3, -1);
    byNumber.lot.wareNumber = order;
    EXPECT_NEAR(issue(byNumber).sumTo, -10, 1e-9);
    Movement byText = mv(3, -3);
    byText.lot.blockNumber = QStringLiteral("B7");
    EXPECT_NEAR(issue(byText).sumTo, -30, 1e-9);
    EXPECT_EQ(issue(byText).code, -1) << "the batch is used up";
    Movement none = mv(3, -1);
    none.lot.blockNumber = QStringLiteral("nope");
    EXPECT_EQ(issue(none).code, -1);
    expectLogMatchesLots();
}

TEST_F(StockMovesTest, GoodsGivenBackToAGoneLotComeBackInItsPlace)
{
    // A reversal gives goods back at the lots the issue drew, dated the day it runs. Lots the issue
    // emptied went; they must come back where they stood, or the next issue draws the wrong cost.
    struct Case
    {
        int mode;
        double issued;  // taken from the lots of 5 (bought first) and 7, then given back
        double next;    // the cost of issuing 1 after that
    };
    for (const Case& k : {Case{1, 1, 5}, Case{1, 2, 5}, Case{2, 1, 7}, Case{2, 2, 7}}) {
        SCOPED_TRACE(QStringLiteral("mode %1, %2 given back").arg(k.mode).arg(k.issued).toStdString());
        db.exec(QStringLiteral("DELETE FROM AAAAAEY; DELETE FROM tv_stock_move; DELETE FROM tv_lot_gone"));
        for (double value : {5.0, 7.0}) {
            Movement in = mv(k.mode, 1, value);
            in.lot.supplier = QStringLiteral("SUP%1").arg(value);
            in.lot.blockNumber = QStringLiteral("B%1").arg(value);
            engine::move(db, in);
        }
        const QString before = db.scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT IndexID || ':' || SupplierID || "
                                                        "'/' || BlockNumber || '/' || BuyInputDate || '/' || WareOrder AS x FROM "
                                                        "AAAAAEY ORDER BY IndexID)"))
                                     .toString();
        const Movement out = mv(k.mode, -k.issued);
        ASSERT_EQ(issue(out).code, 0);
        // Given back movement by movement, as the reversal replays them, under a later date.
        const auto moves = db.rows(QStringLiteral("SELECT IndexID, Quantity, SumTo FROM tv_stock_move WHERE BillID = ? ORDER BY MoveID"),
                                   {out.billId});
        for (const QVariantList& v : moves) {
            Movement back = mv(k.mode, -v.value(1).toDouble(), -v.value(2).toDouble());
            ASSERT_EQ(engine::moveAtLot(db, back, v.value(0).toLongLong()).code, 0);
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT IndexID || ':' || SupplierID || '/' || "
                                           "BlockNumber || '/' || BuyInputDate || '/' || WareOrder AS x FROM AAAAAEY ORDER BY IndexID)"))
                      .toString(),
                  before)
            << "the lots stand as they stood";
        EXPECT_NEAR(issue(mv(k.mode, -1)).sumTo, -k.next, 1e-9);
        expectLogMatchesLots();
    }
}

TEST_F(StockMovesTest, NegativeStockAndMissingCost)
{
    engine::move(db, mv(0, 2, 20));
    EXPECT_EQ(issue(mv(0, -3)).code, -1) << "item 83 off";
    Movement neg = mv(0, -3);
    neg.allowNegative = true;
    EXPECT_NEAR(issue(neg).sumTo, -30, 1e-9);
    EXPECT_NEAR(lots("Quantity"), -1, 1e-9);
    EXPECT_NEAR(lots("SumTo"), -10, 1e-9);
    // Back to zero at another price: the residue leaves stock.
    const engine::MoveOutcome back = engine::move(db, mv(0, 1, 12));
    EXPECT_NEAR(back.residue, 2, 1e-9);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")).toInt(), 0);
    expectLogMatchesLots();

    // Stock with no value: -5, the row's cost, a confirmed zero, or -54 when that is not allowed.
    engine::move(db, mv(0, 5, 0));
    EXPECT_EQ(issue(mv(0, -1)).code, -5);
    Movement priced = mv(0, -1);
    priced.costPrice = 4.5;
    EXPECT_NEAR(issue(priced).sumTo, -4.5, 1e-9);
    Movement confirmed = mv(0, -1);
    confirmed.zeroCostConfirmed = true;
    confirmed.zeroCostOut = false;
    EXPECT_EQ(issue(confirmed).code, -54);
    confirmed.zeroCostOut = true;
    EXPECT_EQ(issue(confirmed).code, 0);
    expectLogMatchesLots();
}

TEST_F(StockMovesTest, WareStockCostAnswersTheChecks)
{
    db.exec(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, IntoPrice) VALUES ('W1', '00000', 'w', 0, 10)"));
    engine::move(db, mv(0, 4, 48));
    engine::LotKey k;
    k.company = QStringLiteral("00001");
    k.ware = QStringLiteral("W1");
    k.store = QStringLiteral("S1");
    struct Case
    {
        const char* what;
        double quantity;
        const char* check;
        int code;
        double value;
    };
    const Case cases[] = {
        {"cost per unit", -2, "", 0, 12},
        {"short", -5, "", -1, 4},
        {"would go negative", -5, "9999999999", -1, 4},
        {"stays positive", -4, "9999999999", 0, 12},
        {"cost outside 0.8-1.2 x IntoPrice", -1, "9999999998", 0, 12},
        {"unit cost on hand", 0, "", 0, 12},
    };
    for (const Case& c : cases) {
        const engine::StockCost r = engine::wareStockCost(db, k, c.quantity, 0, QLatin1String(c.check));
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_NEAR(r.value, c.value, 1e-9) << c.what;
    }
    db.exec(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 9"));
    const engine::StockCost odd = engine::wareStockCost(db, k, -1, 0, QStringLiteral("9999999998"));
    EXPECT_EQ(odd.code, -2);
    EXPECT_NEAR(odd.value, 12, 1e-9);
    db.exec(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83"));
    EXPECT_EQ(engine::wareStockCost(db, k, -5, 0, QString()).code, 0) << "item 83 lets the issue go below zero";
    EXPECT_EQ(engine::wareStockCost(db, k, -5, 0, QStringLiteral("9999999999")).code, -1);
}

TEST_F(StockMovesTest, HalfCentSharesRoundUpWhateverTheStoredBinary)
{
    // 1.01 left on a lot by a subtraction (1.14 - 0.13) lies below the double of the text 1.01;
    // half of it is 0.505 all the same, and goes up to 0.51 for the issue and its look-up alike.
    engine::move(db, mv(1, 4, 1.14));
    db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = 2, SumTo = SumTo - 0.13 WHERE WareID = 'W1'"));
    db.run(QStringLiteral("UPDATE tv_stock_move SET Quantity = 2, SumTo = 1.14 - 0.13 WHERE WareID = 'W1'"));
    engine::LotKey k = mv(1, -1).lot;
    EXPECT_DOUBLE_EQ(engine::wareStockCost(db, k, -1, 1, QString()).value, 0.51);
    EXPECT_DOUBLE_EQ(issue(mv(1, -1)).sumTo, -0.51);
    // Mode 0 alike: 0.29 over 2 units, one unit's cost 0.145 -> 0.15.
    Movement p = mv(0, 2, 0.29, QStringLiteral("S2"));
    p.lot.ware = QStringLiteral("W2");
    engine::move(db, p);
    Movement out = mv(0, -1, 0, QStringLiteral("S2"));
    out.lot.ware = QStringLiteral("W2");
    EXPECT_DOUBLE_EQ(issue(out).sumTo, -0.15);
    EXPECT_DOUBLE_EQ(engine::roundAmount(1.005), 1.01);
    EXPECT_DOUBLE_EQ(engine::shareOfAmount(10, 1, 3), 3.33);
    expectLogMatchesLots();
}

// Costing reads lots only as far as an issue needs, so what lies past the lots drawn must still
// count: a lot below zero later in the order makes the issue short; the pool's own lot goes
// first and carries a shortfall. The reads are served by indexes in costing order, not sorted.
TEST_F(StockMovesTest, CostingReadsOnlyWhatTheIssueNeeds)
{
    const auto lotAt = [&](const char* date, const char* position, double q, double sumTo) {
        db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, BuyInputDate, WareOrder, Quantity, "
                              "SumTo) VALUES ('00001', 'W1', 'S1', ?, ?, (SELECT COUNT(*) + 1 FROM AAAAAEY), ?, ?)"),
               {QLatin1String(position), QLatin1String(date), q, sumTo});
        return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    };
    struct Case
    {
        int mode;
        double issue;
        int code;
        double cost;  // when code 0
        double stock; // when code -1
    };
    // Lots of 5 (at 2 a unit) and 1 (at 3), then one at -3 in the last place (an opening or older book).
    // FIFO covers 2 or 3 from the first lot, yet 3.5 or 4 are short; LIFO skips the lot below
    // zero and draws the 1 at 3, then the 5s.
    for (const Case& c : {Case{1, -2, 0, 4, 0}, Case{1, -3, 0, 6, 0}, Case{1, -3.5, -1, 0, 3}, Case{1, -4, -1, 0, 3},
                          Case{2, -1, 0, 3, 0}, Case{2, -3, 0, 7, 0}, Case{2, -4, -1, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " issue " << c.issue);
        db.exec(QStringLiteral("DELETE FROM AAAAAEY; DELETE FROM tv_stock_move"));
        lotAt("2024-01-01", "", 5, 10);
        lotAt("2024-01-02", "", 1, 3);
        lotAt("2024-01-03", "", -3, -6);
        const engine::IssuePlan p = engine::planIssue(db, mv(c.mode, c.issue));
        EXPECT_EQ(p.code, c.code);
        if (c.code == 0)
            EXPECT_NEAR(p.cost, c.cost, 1e-9);
        else
            EXPECT_NEAR(p.stock, c.stock, 1e-9);
    }

    // A pool: the row's own position first, then the rest by age; past the pool the own lot
    // carries the shortfall.
    db.exec(QStringLiteral("DELETE FROM AAAAAEY"));
    const qint64 oldest = lotAt("2024-01-01", "P1", 2, 8);
    const qint64 own = lotAt("2024-01-05", "P2", 2, 8);
    Movement m = mv(0, -3);
    m.lot.position = QStringLiteral("P2");
    engine::IssuePlan p = engine::planIssue(db, m);
    ASSERT_EQ(p.code, 0);
    ASSERT_EQ(p.takes.size(), 2);
    EXPECT_EQ(p.takes[0].indexId, own);
    EXPECT_EQ(p.takes[1].indexId, oldest);
    EXPECT_NEAR(p.cost, 12, 1e-9);
    m.quantity = -6;
    m.allowNegative = true;
    p = engine::planIssue(db, m);
    ASSERT_EQ(p.code, 0);
    ASSERT_EQ(p.takes.size(), 3);
    EXPECT_EQ(p.takes[2].indexId, own);
    EXPECT_NEAR(p.takes[2].quantity, 2, 1e-9);

    // The costing's reads walk an index in their order: no sort of every lot of the ware.
    for (const char* sql : {"SELECT * FROM AAAAAEY WHERE CompanyID = '1' AND WareID = 'W' AND StockID = 'S' AND StockType = 0 "
                            "AND PositionID = '' ORDER BY BuyInputDate, WareOrder, IndexID",
                            "SELECT * FROM AAAAAEY WHERE CompanyID = '1' AND WareID = 'W' AND StockID = 'S' AND StockType = 0 "
                            "AND PositionID = '' ORDER BY BuyInputDate DESC, WareOrder DESC, IndexID DESC",
                            "SELECT * FROM AAAAAEY WHERE CompanyID = '1' AND WareID = 'W' AND StockID = 'S' AND StockType = 0 "
                            "ORDER BY BuyInputDate, WareOrder, IndexID"}) {
        QString plan;
        for (const QVariantList& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN %1").arg(QLatin1String(sql))))
            plan += r.value(3).toString() + QLatin1Char('\n');
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << sql << "\n" << plan.toStdString();
        EXPECT_TRUE(plan.contains(QLatin1String("AAAAAEY_Costing"))) << sql << "\n" << plan.toStdString();
    }
    // A pool's quantity and value are summed from the index alone.
    QString plan;
    for (const QVariantList& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT SUM(Quantity), SUM(SumTo) FROM AAAAAEY WHERE "
                                                        "CompanyID = '1' AND WareID = 'W' AND StockID = 'S' AND StockType = 0")))
        plan += r.value(3).toString();
    EXPECT_TRUE(plan.contains(QLatin1String("COVERING INDEX AAAAAEY_CostingStore"))) << plan.toStdString();
}

// A moving-average cost is read from the pool's running totals (tv_cost_pool), which every change
// of a lot keeps in step, whoever makes it; the lots decide where a running sum could be off: a
// quantity at the edge of the issue, or a lot valued in part cents.
TEST_F(StockMovesTest, APoolsCostComesFromItsRunningTotals)
{
    const auto pool = [&] {
        return db.rows(QStringLiteral("SELECT Quantity, Cents, OddLots FROM tv_cost_pool WHERE WareID = 'W1' AND StockID = 'S1'"))
            .value(0);
    };
    const auto sumsOfLots = [&] {
        return db.rows(QStringLiteral("SELECT SUM(Quantity), SUM(CAST(round(SumTo * 100) AS INTEGER)), 0 FROM AAAAAEY WHERE "
                                      "WareID = 'W1' AND StockID = 'S1'"))
            .value(0);
    };
    Movement a = mv(0, 3, 10);
    a.lot.position = QStringLiteral("P1");
    engine::move(db, a);
    Movement b = mv(0, 2, 7);
    b.lot.position = QStringLiteral("P2");
    engine::move(db, b);
    EXPECT_EQ(pool(), (QVariantList{5.0, 1700, 0}));
    // Issues, a lot removed and one written by hand: the totals follow each.
    issue(mv(0, -1));
    EXPECT_EQ(pool(), sumsOfLots());
    db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = Quantity + 1, SumTo = SumTo + 3.4 WHERE PositionID = 'P2'"));
    EXPECT_EQ(pool(), sumsOfLots());
    EXPECT_EQ(pool().value(1).toLongLong(), 1700);
    // A lot moved to another store leaves its pool for that store's, and comes back.
    db.run(QStringLiteral("UPDATE AAAAAEY SET StockID = 'S9' WHERE PositionID = 'P2'"));
    EXPECT_EQ(pool(), sumsOfLots());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Cents FROM tv_cost_pool WHERE StockID = 'S9'")).toLongLong(),
              db.scalar(QStringLiteral("SELECT CAST(round(SumTo * 100) AS INTEGER) FROM AAAAAEY WHERE PositionID = 'P2'")).toLongLong());
    db.run(QStringLiteral("UPDATE AAAAAEY SET StockID = 'S1' WHERE PositionID = 'P2'"));
    EXPECT_EQ(pool(), sumsOfLots());
    EXPECT_EQ(pool().value(1).toLongLong(), 1700);

    // The cost is the running totals' share: a value off by one unit's worth shows in it...
    db.run(QStringLiteral("UPDATE tv_cost_pool SET Cents = Cents + 500 WHERE WareID = 'W1'"));
    EXPECT_NEAR(engine::planIssue(db, mv(0, -1)).cost, 4.4, 1e-9);
    // ...but an issue of the pool's whole quantity is costed from the lots, as is a pool with a
    // lot in part cents.
    EXPECT_NEAR(engine::planIssue(db, mv(0, -5)).cost, 17, 1e-9);
    db.run(QStringLiteral("UPDATE tv_cost_pool SET Cents = Cents - 500 WHERE WareID = 'W1'"));
    db.run(QStringLiteral("UPDATE tv_cost_pool SET Quantity = Quantity + 1e-8 WHERE WareID = 'W1'"));
    const engine::IssuePlan whole = engine::planIssue(db, mv(0, -5));
    EXPECT_EQ(whole.code, 0);
    EXPECT_NEAR(whole.cost, 17, 1e-9);
    db.run(QStringLiteral("UPDATE tv_cost_pool SET Quantity = Quantity - 1e-8 WHERE WareID = 'W1'"));
    db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', 'W1', 'S1', 1, 0.004)"));
    EXPECT_EQ(pool().value(2).toInt(), 1);
    db.run(QStringLiteral("UPDATE tv_cost_pool SET Cents = Cents + 500 WHERE WareID = 'W1'"));
    EXPECT_NEAR(engine::planIssue(db, mv(0, -1)).cost, 2.83, 1e-9) << "17.00 over 6 units, summed from the lots";
    db.run(QStringLiteral("UPDATE tv_cost_pool SET Cents = Cents - 500 WHERE WareID = 'W1'"));
    // Emptied to the last lot: the pool stands at nothing.
    issue(mv(0, -6));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY WHERE WareID = 'W1'")).toInt(), 0);
    EXPECT_NEAR(pool().value(0).toDouble(), 0, 1e-9);
    EXPECT_EQ(pool().value(1).toLongLong(), 0);
    EXPECT_EQ(pool().value(2).toInt(), 0);
}

// A post spreads each moving-average pool once, after its last row: the same movements booked
// with the spreads waiting leave the same lots, log, costs and residues as booked one spread at
// a time. The steps go below zero and come back to exactly zero with value left (a residue,
// booked with its row), then empty a position's lot and fill it again (a new lot, last in age, as
// when the emptied one went at once), and draw past the pool (the shortfall on the oldest lot
// still holding goods).
TEST_F(StockMovesTest, APostsPoolIsSpreadOnceAsRowByRowSpreadsLeaveIt)
{
    struct Step
    {
        const char* position;
        double quantity, sumTo;
    };
    const Step steps[] = {{"P1", 1, 10}, {"P1", -2, 0},    {"P1", 1, 5},  {"P1", 2, 10}, {"P2", 5, 20.02},
                          {"P1", -2, 0}, {"P1", 1, 3}, {"P3", -7, 0}, {"P3", 3, 9}};
    const auto book = [&](const QString& ware, bool deferred) {
        engine::PoolSpreads spreads(db);
        if (deferred)
            spreads.defer();
        QStringList outcomes;
        for (const Step& s : steps) {
            Movement m = mv(0, s.quantity, s.sumTo);
            m.lot.ware = ware;
            m.lot.position = QLatin1String(s.position);
            m.allowNegative = true;
            m.zeroCostConfirmed = true;
            const engine::MoveOutcome o = engine::move(db, m);
            outcomes << QStringLiteral("%1 %2 %3").arg(o.code).arg(o.sumTo, 0, 'f', 2).arg(o.residue, 0, 'f', 2);
        }
        spreads.finish();
        day = 0;
        const auto dump = [&](const char* sql) {
            QStringList out;
            for (const QVariantList& r : db.rows(QLatin1String(sql), {ware})) {
                QStringList cells;
                for (const QVariant& v : r)
                    cells << v.toString();
                out << cells.join(QLatin1Char('/'));
            }
            return out.join(QLatin1Char(' '));
        };
        return outcomes.join(QLatin1Char('|')) + QLatin1Char('#')
               + dump("SELECT PositionID, BuyInputDate, WareOrder, Quantity, printf('%.2f', SumTo), printf('%.6f', Price) FROM "
                      "AAAAAEY WHERE WareID = ? ORDER BY IndexID")
               + QLatin1Char('#')
               + dump("SELECT PositionID, Quantity, printf('%.2f', SumTo) FROM tv_stock_move WHERE WareID = ? ORDER BY rowid");
    };
    const QString rowByRow = book(QStringLiteral("W1"), false);
    const QString once = book(QStringLiteral("W2"), true);
    EXPECT_EQ(once.toStdString(), rowByRow.toStdString());
    EXPECT_TRUE(rowByRow.startsWith(QLatin1String("0 10.00 0.00|0 -20.00 0.00|0 5.00 -5.00|"))) << rowByRow.toStdString();
}
