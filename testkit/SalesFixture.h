#pragma once
// The sales fixture of the sales statistics' tests: one company's 2025 in one store, every bill
// saved and posted over the wire after the books were opened, one sale reversed.
//
//   wares W1, W2 in class C1, W3 in class C2; clients A (in area Z1), B (in none); supplier P;
//   store K; department D1
//   P1  112 2025-03-02 from P: W1 10 @ 8, W2 10 @ 5, W3 5 @ 20
//   S1  115 2025-03-05 to A:   W1 4 @ 15, W2 2 @ 10; 50 paid in cash, 5 discount; department D1
//   S2  115 2025-07-10 to B:   W1 2 @ 16, W3 1 @ 30; department D1
//   R1  116 2025-07-12 from A: W1 1 @ 15
//   S3  115 2025-07-15 to B:   W2 1 @ 10, reversed
// The tests state the figures they expect, worked out by hand from these bills.
#include <QString>

namespace testkit {

class TestServer;

struct SalesFixture
{
    QString company;
    QString c1 = QStringLiteral("00001"), c2 = QStringLiteral("00002");
    QString w1 = QStringLiteral("0000100001"), w2 = QStringLiteral("0000100002"), w3 = QStringLiteral("0000200001");
    QString a = QStringLiteral("00001"), b = QStringLiteral("00002"), p = QStringLiteral("00003");
    QString store = QStringLiteral("00001"), staff = QStringLiteral("00001");
    QString area = QStringLiteral("00001"), department = QStringLiteral("00001");
    qint64 p1 = 0, s1 = 0, s2 = 0, r1 = 0, s3 = 0;
};

// One goods row of a fixture bill.
struct SalesFixtureRow
{
    QString ware;
    double quantity = 0, price = 0;
    bool gift = false;   // a gift row (IsGift): give it price 0
};

// Builds the fixture on the server's fresh account set (it logs in as the administrator).
SalesFixture buildSalesFixture(const TestServer& server);

// Saves and posts one bill of the fixture's store and staff over the wire: its goods rows, and
// cash and discount money rows when not 0, booked to the department when one is given. The new
// bill's id; 0 when a step failed.
qint64 postSalesBill(const TestServer& server, int type, const QString& date, const QString& client,
                     const QList<SalesFixtureRow>& rows, double cash = 0, double discount = 0,
                     const QString& store = QStringLiteral("00001"), const QString& staff = QStringLiteral("00001"),
                     const QString& department = QString(), const QString& store2 = QString());

// The same bill saved as a draft (Draft 1) and left unposted. Its id; 0 when a step failed.
qint64 saveSalesDraft(const TestServer& server, int type, const QString& date, const QString& client,
                      const QList<SalesFixtureRow>& rows, const QString& store = QStringLiteral("00001"));

// One seeded month of random business on top of the sales fixture (after addInvoicingAndTransfer,
// so the second store exists), in September 2025, every bill over the wire or through the
// posting engine: purchases into both stores, sales with gift rows, cash and discounts, returns,
// red reversals, drafts, receipts on account and vouchers on the clients' receivables; on the
// supplier's side a purchase return, a payment on account and a voucher on the payable; and the
// same clients, supplier and wares in a second company ("00002", 分公司: a purchase on credit and
// a sale to each client, one in part paid). The same seed gives the same month.
struct SeededMonth
{
    QString from = QStringLiteral("2025-09-01"), to = QStringLiteral("2025-09-30");
    QString company2 = QStringLiteral("00002");
    int fiscalYear = 2025, period = 9;
    int sales = 0, gifts = 0, returns = 0, reversed = 0, drafts = 0, receipts = 0, vouchers = 0;
};
SeededMonth seedSalesMonth(const TestServer& server, const SalesFixture& fx, unsigned seed);

// The breakdowns' additions to the sales fixture: S1 invoiced "F001" for 80 with W1's row of it
// invoiced 60 (through the statement's row call), a second store K2 (fx.k2) and a same-price
// transfer (136) on 2025-07-08 moving W3 2 from K to K2. The transfer's id; 0 when a step failed.
qint64 addInvoicingAndTransfer(const TestServer& server, const SalesFixture& fx);
inline const QString kSecondStore = QStringLiteral("00002");

// The journals' additions to the sales fixture (after addInvoicingAndTransfer): a ware W7 (fx7)
// in C2 with an auxiliary unit 箱 of 12 个, the staff member's sales bounty 10 %, and
//   P7   112 2025-08-01 from P: W7 5 @ 20, 100 paid in cash
//   S7   115 2025-08-02 to A:   W7 5 @ 18 (90 at a cost of 100)
// and, written as their posting or saving leaves them:
//   T152 152 2025-08-04 to B:   W2 1 @ 12 (a consignment settled)
//   O114 114 2025-08-05 to A:   an order of W1 10 @ 15, 4 of it delivered
//   L133 133 2025-08-06:        W2 2 lost at 5
//   A138 138 2025-08-07:        W1 3 revalued from 24 to 30 with tax (27 before it)
struct JournalFixture
{
    QString w7 = QStringLiteral("0000200004");
    qint64 p7 = 0, s7 = 0, t152 = 0, o114 = 0, l133 = 0, a138 = 0;
};
JournalFixture addJournalBills(const TestServer& server, const SalesFixture& fx);

// The reports' additions to the sales fixture: supplier X ("00004") of W3, sold on joint terms
// (FareType 3) at a deduction of 10 %, and in January 2026, so that 2025 stands as it was:
//   C151 151 2026-01-05 to A:   W1 3 @ 15, W2 2 @ 10 (consigned out)
//   C152 152 2026-01-10 with A: W1 2 @ 15 (settled)
//   C153 153 2026-01-12 from A: W2 1 @ 10 (returned)
struct ConsignmentAdditions
{
    QString supplier = QStringLiteral("00004");
    qint64 c151 = 0, c152 = 0, c153 = 0;
};
ConsignmentAdditions addSupplierAndConsignment(const TestServer& server, const SalesFixture& fx);

// The analysis fixture: the sales fixture and, in a second store K2 ("分仓") with a second staff
// member E2 ("李四"), three more wares (W4 in C1, W5 and W6 in C2) and a member card:
//   P2   112 2025-04-01 from P: W4 10 @ 6, W5 8 @ 9
//   PR1  113 2025-04-03 to P:   W4 2 @ 6
//   S4   115 2025-04-10 to A:   W4 3 @ 11, W5 2 @ 15, sold on card 8001 (赵六)
//   LS1  115 2025-04-12 to B:   W5 1 @ 15, a merged retail bill (IsRetailBill, number LS-0001)
// and, written as posting leaves them (their posting is another part's), in K2 by E2:
//   T156 156 2025-05-02 from P: W5 2 @ 9
//   T163 163 2025-05-03 from P: W6 4 @ 25
//   X119 119 2025-05-04 with P: W3 1 @ 20 out, W6 1 @ 25 in
//   X120 120 2025-05-05 with A: W1 1 @ 15 in, W2 1 @ 10 out
//   T152 152 2025-05-06 to B:   W4 1 @ 12
//   T166 166 2025-05-07 to A:   W6 2 @ 30
struct AnalysisFixture : SalesFixture
{
    QString w4 = QStringLiteral("0000100003"), w5 = QStringLiteral("0000200002"), w6 = QStringLiteral("0000200003");
    QString store2 = QStringLiteral("00002"), staff2 = QStringLiteral("00002");
    QString cardNo = QStringLiteral("8001");
    qint64 p2 = 0, pr1 = 0, s4 = 0, ls1 = 0, t156 = 0, t163 = 0, x119 = 0, x120 = 0, t152 = 0, t166 = 0;
};
AnalysisFixture buildAnalysisFixture(const TestServer& server);

// A posted bill written straight into the bill tables, as posting leaves it: rows of the sale or
// purchase side signed by stock direction (+ in, - out), amounts with the quantity's sign. The id.
struct SeededRow
{
    QString ware;
    double quantity = 0, price = 0;   // quantity signed by stock direction
};
qint64 seedPostedBill(const TestServer& server, int type, const QString& date, const QString& client, const QString& store,
                      const QString& staff, const QList<SeededRow>& rows);

// Reverses a posted bill (red copy). The result code.
int reverseSalesBill(const TestServer& server, qint64 billId);

// The benchmarks' account set: `wares` wares in `classes` classes at the top level, 1,000
// clients and `rows` posted sale rows (AAAAABB) from 2025-01-01 over `days` days on bills of ten
// rows, spread over `stores` stores: a twentieth of the bills returns (116), a fiftieth reversed;
// figures signed as posting signs them. With `levels` 3 the `classes` classes hold the wares and
// sit twenty to a top class: wares, classes and their top classes make three levels.
void buildSalesBench(const QString& databaseFile, int wares, int classes, int rows, int stores = 1, int days = 365, int levels = 2);

} // namespace testkit
