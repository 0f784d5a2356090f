#pragma once
// The sales fixture of the sales statistics' tests: one company's 2025 in one store, every bill
// saved and posted over the wire after the books were opened, one sale reversed.
//
//   wares W1, W2 in class C1, W3 in class C2; clients A, B; supplier P; store K
//   P1  112 2025-03-02 from P: W1 10 @ 8, W2 10 @ 5, W3 5 @ 20
//   S1  115 2025-03-05 to A:   W1 4 @ 15, W2 2 @ 10; 50 paid in cash, 5 discount
//   S2  115 2025-07-10 to B:   W1 2 @ 16, W3 1 @ 30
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
    qint64 p1 = 0, s1 = 0, s2 = 0, r1 = 0, s3 = 0;
};

// One goods row of a fixture bill.
struct SalesFixtureRow
{
    QString ware;
    double quantity = 0, price = 0;
};

// Builds the fixture on the server's fresh account set (it logs in as the administrator).
SalesFixture buildSalesFixture(const TestServer& server);

// Saves and posts one bill of the fixture's store and staff over the wire: its goods rows, and
// cash and discount money rows when not 0. The new bill's id; 0 when a step failed.
qint64 postSalesBill(const TestServer& server, int type, const QString& date, const QString& client,
                     const QList<SalesFixtureRow>& rows, double cash = 0, double discount = 0);

// Reverses a posted bill (red copy). The result code.
int reverseSalesBill(const TestServer& server, qint64 billId);

// The benchmarks' account set: `wares` wares in `classes` classes at the top level, 1,000
// clients and `rows` posted sale rows (AAAAABB) of 2025 on bills of ten rows: a twentieth of the
// bills returns (116), a fiftieth reversed; figures signed as posting signs them.
void buildSalesBench(const QString& databaseFile, int wares, int classes, int rows);

} // namespace testkit
