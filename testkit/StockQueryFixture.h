#pragma once
// Stock for the tests of the stock queries, and the generator of their benchmarks.
//
// The fixture, on a fresh account set: stores S1 and S2 under the store class SC, a third store S3
// at the top; positions P1, P2 of S1 and P3 of S2; a two-level ware tree: class C1 with A (moving
// average), B (FIFO) and F (no stock), class C2 with C (named batches), D (moving average,
// strict-serial, serials in stock) and E (a service ware). Movements of company "00001" booked
// by the posting engine's stock movement on three dates:
//   2024-03-01 purchases: A 10 at S1/P1 for 80, 5 at S2/P3 for 45, 1 at S3 for 8; B 4 at S1 for 12;
//              C batch "B1" 2 at S2/P3 for 40 and batch "B2" 3 at S2/P3 for 66; D 2 at S1/P2 for 200
//   2024-03-10 sales: A 4 at S1/P1; B 1 at S1; C 1 of "B1"
//   2024-03-20 a sale return: A 1 at S1/P1 for 8
// The tests state the figures they expect, worked out by hand from these.
#include <QString>

namespace testkit {

class TestServer;

struct StockQueryFixture
{
    QString storeClass = QStringLiteral("00001"), s1 = QStringLiteral("0000100001"), s2 = QStringLiteral("0000100002"),
            s3 = QStringLiteral("00002");
    QString p1 = QStringLiteral("00001"), p2 = QStringLiteral("00002"), p3 = QStringLiteral("00003");
    QString c1 = QStringLiteral("00001"), c2 = QStringLiteral("00002");
    QString a = QStringLiteral("0000100001"), b = QStringLiteral("0000100002"), f = QStringLiteral("0000100003");
    QString c = QStringLiteral("0000200001"), d = QStringLiteral("0000200002"), e = QStringLiteral("0000200003");
    QString company = QStringLiteral("00001");
};

// Builds the fixture on an account set's database file (the server may be running).
StockQueryFixture buildStockQueryFixture(const QString& databaseFile);
StockQueryFixture buildStockQueryFixture(const TestServer& server);

// The benchmark's account set: `wares` wares spread over `classes` classes of two levels, `stores`
// stores, `moves` logged movements over 2024 (about half of them before 2024-07-01) and the lots
// they leave: one per ware and store that moved, quantity and value the sums of its movements.
void buildStockQueryBench(const QString& databaseFile, int wares, int classes, int stores, int moves);

// Gives ware A's movements colours and sizes through posted rows behind them: the purchases at S1
// and S2 and the sale red (红) L (大), the purchase at S3 blue (蓝) M (中); the return keeps none.
void colourStockQueryFixture(const TestServer& server, const StockQueryFixture& fx);
// Posted bills of ware C's batch "B7" at S2 (supplier 甲供应商, handler 00001): bought 5 for 100 on
// 2024-04-01 (JH-1, type 112), sold 3 for 90 on 04-05 (XS-1, 115), 2 for 60 returned on 04-07
// (XT-1, 116); batch "B8" bought 1 for 22 on 04-02 (JH-2); a draft sale of B7 on 04-06 and a
// posted one on 2024-05-06. The bills move no stock.
void addStockQueryBatchBills(const TestServer& server, const StockQueryFixture& fx);

// Drafts and orders beside the fixture's stock: a draft purchase of A (3 in, 1.5 reference) and a
// draft sale of B (1 out) at S1; an open purchase order of A (6 ordered, 2 delivered; reference 3
// and 1) and an open sale order of C (4, 1 delivered); a finished order and one closed by its user.
void addStockQueryDraftsAndOrders(const TestServer& server, const StockQueryFixture& fx);

} // namespace testkit
