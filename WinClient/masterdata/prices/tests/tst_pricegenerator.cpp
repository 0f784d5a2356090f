// The price generator's run against a real server: the dry run stops at a row a formula cannot
// price with nothing stored; a store refused mid-run leaves every ware's prices as they were; a
// good run stores every row's generated prices in one group.
#include "RawClient.h"
#include "TestServer.h"
#include "uPriceGeneratorRun.h"
#include <gtest/gtest.h>

using namespace prices;

namespace {

// Each test gets a new fixture, and so its own server, client and rows; what one test stores
// cannot reach the next.
class PriceGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, PriceRetail, PrepPrice1, PrepPrice4, MemberPrice5) "
                                  "VALUES ('W1', '00000', 'A1', '甲', 10, 1, 1, 1), ('W2', '00000', 'A2', '乙', 20, 2, 2, 2), "
                                  "('W3', '00000', 'A3', '丙', 30, 3, 3, 3)"));
        c.openSet(server.accountSet());
        const QString op = QStringLiteral("00000");
        // A begin or end of the group counts as done when the server's result is 0 or more. The
        // lambdas hold this, so they are good only while the fixture lives.
        calls.BeginGroup = [this, op] { return c.result(disp::BeginSaveGroup, {op, op, -9}) >= 0; };
        calls.EndGroup = [this, op](bool commit) { return c.result(disp::EndSaveGroup, {op, op, commit ? 1 : 0, -9}) >= 0; };
        calls.Store = [this](const QVariantList& a) { return c.result(disp::QueryWarePrices, a); };
        for (const char* w : {"W1", "W2", "W3"}) {
            GeneratorRow r;
            r.WareID = QString::fromLatin1(w);
            r.Name = r.WareID;
            r.Code = r.WareID;
            // Retail is read back from the server, and the two cost prices are derived from it. W1
            // has retail 10, recent price 5 and cost 2.5.
            r.Retail = server.scalar(QStringLiteral("SELECT PriceRetail FROM AAAAAFT WHERE SelfID = ?"), {r.WareID}).toDouble();
            r.Recent = r.Retail / 2;
            r.Cost = r.Retail / 4;
            rows.push_back(r);
        }
    }
    // Gives the three watched columns of all wares as one text, so a test can compare the stored
    // state before and after with a single check. The inner query sorts by SelfID to keep the
    // wares in order.
    QString prices() const
    {
        return server.scalar(QStringLiteral("SELECT group_concat(PrepPrice1 || '/' || PrepPrice4 || '/' || MemberPrice5, ' ') FROM "
                                            "(SELECT * FROM AAAAAFT WHERE SelfID LIKE 'W%' ORDER BY SelfID)"))
            .toString();
    }

    // The server is declared before the client because members are built in this order and the
    // client needs its port.
    testkit::TestServer server;
    testkit::RawClient c{server.port()};
    GeneratorServer calls;
    std::vector<GeneratorRow> rows;
};

TEST_F(PriceGeneratorTest, DryRunStopsAtAFormulaErrorWithNothingStored)
{
    TExpParms p;
    p.Base[0] = 3;
    p.Operator[0] = 1;
    p.Value[0] = QStringLiteral("15"); // 10 - 15 is below 0 for the first ware
    const QString before = prices();
    bool began = false;
    // The replacement reports success and only notes that it was called, so began staying false
    // shows that the run stopped before opening a group.
    calls.BeginGroup = [&] { return began = true; };
    const GeneratorOutcome o = RunPriceGenerator(rows, p, true, QStringLiteral("00000"), QStringLiteral("00001"), calls);
    EXPECT_FALSE(o.Stored);
    EXPECT_EQ(o.FailedRow, 0);
    EXPECT_TRUE(o.Message.contains(QStringLiteral("“W1”")));
    EXPECT_FALSE(began);
    EXPECT_EQ(prices(), before);
}

TEST_F(PriceGeneratorTest, AFailureMidRunLeavesEveryPriceAsItWas)
{
    TExpParms p;
    p.Base[0] = 1;
    p.Operator[0] = 2;
    p.Value[0] = QStringLiteral("2");
    const QString before = prices();
    // The formula 2 * recent price works for this row, so the dry run passes and the refusal comes
    // from the store. Being the last row, it fails after two others have been sent, which the
    // group must undo.
    rows[2].WareID = QStringLiteral("gone"); // the server refuses the third row
    const GeneratorOutcome o = RunPriceGenerator(rows, p, true, QStringLiteral("00000"), QStringLiteral("00001"), calls);
    EXPECT_FALSE(o.Stored);
    EXPECT_EQ(o.FailedRow, 2);
    EXPECT_EQ(prices(), before);
    EXPECT_DOUBLE_EQ(rows[0].Prices[0], 0) << "the rows keep their prices";
}

TEST_F(PriceGeneratorTest, StoresEveryRowInOneGroup)
{
    TExpParms p;
    p.Base[0] = 1;
    p.Operator[0] = 2;
    p.Value[0] = QStringLiteral("2");
    p.Base[3] = 3;
    p.Operator[3] = 0;
    p.Value[3] = QStringLiteral("1");
    p.Base[11] = 3;
    p.Operator[11] = 3;
    p.Value[11] = QStringLiteral("4");
    // A known start price of 1 in all positions, so those without a formula have something to
    // keep.
    for (GeneratorRow& r : rows)
        r.Prices.fill(1);
    const GeneratorOutcome o = RunPriceGenerator(rows, p, true, QStringLiteral("00000"), QStringLiteral("00001"), calls);
    ASSERT_TRUE(o.Stored) << o.Message.toStdString();
    // For W1 position 1 is 5 * 2 = 10, position 4 is 10 + 1 = 11 and position 12 is 10 / 4 = 2.5.
    // W2 and W3 follow with two and three times the retail price.
    EXPECT_EQ(prices(), QStringLiteral("10.0/11.0/2.5 20.0/21.0/5.0 30.0/31.0/7.5"));
    // A stored run also writes the new prices back into the rows, here 20 + 1, where a failed run
    // leaves them alone.
    EXPECT_DOUBLE_EQ(rows[1].Prices[3], 21);
    // Without the cost right a purchase-price base is refused before anything is stored.
    const GeneratorOutcome hidden = RunPriceGenerator(rows, p, false, QStringLiteral("00000"), QStringLiteral("00001"), calls);
    // Position 1 uses base 1, which needs the cost right, so the first row already fails.
    EXPECT_EQ(hidden.FailedRow, 0);
}

} // namespace
