// The engine's rules called directly on a fresh account set (no server call in between): a ware's
// stock figures by store, position and company with drafts and open orders, the one costing
// method for all wares, a client's receivables around a bill, and the audit marks of bills and
// orders.
#include "BillAudit.h"
#include "PartnerBalances.h"
#include "StockFigures.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>
#include <functional>

using namespace tarvo;

namespace {

// GoogleTest builds a new fixture object for each test, so every test gets its own server and
// database file, and the fixed IDs the tests insert (bill 1, ware W1) cannot clash between them.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        // Works on the handle of the connection just opened, so it has to follow open().
        tsql::installFunctions(db.handle());
    }
    // Declared before db because members are destroyed in reverse order: the connection goes
    // first, then the server whose database file it has open.
    testkit::TestServer server;
    Db db;
};

} // namespace

// Each case narrows the same rows by company, store or position, so a changed figure shows which
// filter reached it.
TEST_F(EngineTest, WareStockFiguresByStorePositionAndCompany)
{
    // Some rows are there to be left out: the 7 of StockType 1, bill 3 with Draft 2 (100 pieces)
    // and order 12 with OrderOver 1 (50 pieces). Their large quantities make a wrongly counted row
    // obvious in the sums.
    db.exec(QStringLiteral(R"(
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity, ReferQuantity, SumTo, StockType) VALUES
  ('00001', 'W1', '0000100001', 'P1', 5, 1, 10, 0),
  ('00001', 'W1', '0000100002', '', 3, 0, 9, 0),
  ('0000100001', 'W1', '00002', '', 2, 0, 4, 0),
  ('00001', 'W1', '0000100001', '', 7, 0, 7, 1);
INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID) VALUES (1, 112, 1, '00001'), (2, 115, 1, '00001'), (3, 112, 2, '00001');
INSERT INTO AAAAAAR (BillID, WareID, StockID, Quantity) VALUES (1, 'W1', '0000100001', 4), (2, 'W1', '0000100001', 1),
  (3, 'W1', '0000100001', 100);
INSERT INTO AAAAABJ (BillID, BillType, Draft, OrderOver, UserOver) VALUES (10, 111, 0, 0, 0), (11, 114, 0, 0, 0),
  (12, 111, 0, 1, 0);
INSERT INTO AAAAAAX (BillID, WareID, StockID, Quantity, ToQuantity) VALUES (10, 'W1', '0000100001', 10, 4),
  (11, 'W1', '00002', 6, 0), (12, 'W1', '0000100001', 50, 0);
)"));
    struct Case
    {
        const char* what;
        const char* company;
        const char* store;
        const char* position;
        // draft is signed: bill 1 (type 112) adds 4 and bill 2 (type 115) takes 1, giving 3.
        // jExist is what is still open on the type 111 order, 10 - 4 = 6, and xExist the same for
        // the type 114 order, 6 - 0 = 6.
        double quantity, sumTo, draft, jExist, xExist;
    };
    // A store matches itself and the stores whose IDs begin with its own: "00001" takes in
    // 0000100001 and 0000100002, so 5 + 3 = 8 pieces worth 10 + 9 = 19. The position narrows only
    // the stock itself, so drafts and orders stay at 3 and 6. The company narrows stock and
    // drafts, but the orders here, stored without a CompanyID, still count.
    const Case cases[] = {
        {"everything", "00000", "", "", 10, 23, 3, 6, 6},
        {"a store class", "", "00001", "", 8, 19, 3, 6, 0},
        {"one store", "00000", "0000100002", "", 3, 9, 0, 0, 0},
        {"a position", "", "00001", "P1", 5, 10, 3, 6, 0},
        {"a company and those under it", "0000100001", "", "", 2, 4, 0, 6, 6},
    };
    for (const Case& k : cases) {
        const engine::WareStockFigures f = engine::wareStockFigures(db, QLatin1String(k.company), QStringLiteral("W1"),
                                                                    QLatin1String(k.store), QLatin1String(k.position));
        EXPECT_DOUBLE_EQ(f.quantity, k.quantity) << k.what;
        EXPECT_DOUBLE_EQ(f.sumTo, k.sumTo) << k.what;
        EXPECT_DOUBLE_EQ(f.draftQuantity, k.draft) << k.what;
        EXPECT_DOUBLE_EQ(f.jExistQuantity, k.jExist) << k.what;
        EXPECT_DOUBLE_EQ(f.xExistQuantity, k.xExist) << k.what;
    }
    // An empty company filters nothing, just like "00000".
    EXPECT_DOUBLE_EQ(engine::wareStockFigures(db, QString(), QStringLiteral("W1"), QString(), QString()).referQuantity, 1);
    EXPECT_DOUBLE_EQ(engine::wareStockFigures(db, QString(), QStringLiteral("none"), QString(), QString()).quantity, 0);
}

// A mode is refused as a whole if a ware with stock is costed otherwise; the calls run in order
// and each check relies on the state left by the one before.
TEST_F(EngineTest, OneCostingMethodForAllWares)
{
    db.exec(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W1', '00000', 'a', 0), "
                           "('W2', '00000', 'b', 1);"
                           "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity) VALUES ('00001', 'W1', '00001', 5);"));
    // The accepted values tried here are 0 and -1; 4 and -2 lie outside the range and are refused
    // before anything is stored.
    EXPECT_EQ(engine::setSameCostingMode(db, 4), -1);
    EXPECT_EQ(engine::setSameCostingMode(db, -2), -1);
    EXPECT_EQ(engine::setSameCostingMode(db, 1), -1);   // W1 has stock costed by method 0
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CostingMode FROM AAAAAFT WHERE SelfID = 'W1'")).toInt(), 0);
    // W1 already uses method 0, so its stock is no obstacle; W2 has no stock and is switched from
    // 1 to 0.
    EXPECT_EQ(engine::setSameCostingMode(db, 0), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE CostingMode <> 0 AND SelfID <> '00000'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'SameCostingMode'")).toString(), QStringLiteral("0"));
    // -1 lifts the single method: the setting is stored, but the wares keep the methods they have,
    // so W2 stays at 0 and does not return to its earlier 1.
    EXPECT_EQ(engine::setSameCostingMode(db, -1), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'SameCostingMode'")).toString(), QStringLiteral("-1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CostingMode FROM AAAAAFT WHERE SelfID = 'W2'")).toInt(), 0);
}

// The balance is receivable less payable: 500 - 100 = 400 in company 00001 plus 50 in 00002, so
// 450 over all companies. Payments and returns are stored as negative sums (-120, -30) but
// reported as positive amounts.
TEST_F(EngineTest, ClientReceivablesAroundABill)
{
    db.exec(QStringLiteral(R"(
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo) VALUES ('C1', '00001', 500, 100), ('C1', '00002', 50, 0);
INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, SumTo, Date) VALUES
  (1, 115, 2, 'C1', 300, '2024-03-01'), (2, 171, 2, 'C1', -120, '2024-03-02'), (3, 116, 2, 'C1', -30, '2024-03-03'),
  (4, 115, 2, 'C1', 80, '2024-03-04'), (5, 115, 1, 'C1', 60, '2024-03-05');
UPDATE AAAAABG SET Abolish = 'T' WHERE BillID = 4;
)"));
    // Bill 5 is being entered: the balance is before it.
    engine::ClientReceivables r = engine::clientReceivables(db, QStringLiteral("00000"), 5, QStringLiteral("C1"), 60);
    EXPECT_DOUBLE_EQ(r.before, 450);
    // The bill's own 60 comes on top, since a draft is not yet in the stored balance: 450 + 60.
    EXPECT_DOUBLE_EQ(r.total, 510);
    EXPECT_DOUBLE_EQ(r.lastBill, 300);   // bill 4 is abolished
    EXPECT_DOUBLE_EQ(r.lastPaid, 120);
    EXPECT_DOUBLE_EQ(r.lastReturned, 30);
    // Bill 1 is posted: it is in the balance already; no sale came before it.
    r = engine::clientReceivables(db, QStringLiteral("00001"), 1, QStringLiteral("C1"), 300);
    // Company 00001 alone holds 400, which already includes this bill's 300, so the balance before
    // it is 400 - 300 = 100 and the total stays 400.
    EXPECT_DOUBLE_EQ(r.before, 100);
    EXPECT_DOUBLE_EQ(r.total, 400);
    EXPECT_DOUBLE_EQ(r.lastBill, 0);
    // A client without a balance row counts as 0, leaving only the sum passed in.
    r = engine::clientReceivables(db, QString(), 0, QStringLiteral("nobody"), 10);
    EXPECT_DOUBLE_EQ(r.before, 0);
    EXPECT_DOUBLE_EQ(r.total, 10);
}

// Bill 8 and order 8 share a number on purpose: a negative ID addresses the order, a positive one
// the bill. Person 00007 may audit level 1 of type 112 only.
TEST_F(EngineTest, AuditMarksOfBillsAndOrders)
{
    db.exec(QStringLiteral(R"(
INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (8, 112, 1), (9, 112, 1);
INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (8, 111, 0);
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', '审核员');
INSERT INTO AAAAAAL (BillType, Auditing, PersonID) VALUES (112, 1, '00007');
)"));
    EXPECT_EQ(engine::auditLevels(db, 112).count, 0);   // a type without audit levels
    // The list has five entries whatever the count, one per possible level, with an empty string
    // for a level that has no name.
    EXPECT_EQ(engine::auditLevels(db, 112).names.size(), 5);
    db.exec(QStringLiteral("UPDATE AAAAABQ SET AuditLevels = 2, AuditName2 = '复核' WHERE BillType = 112;"));
    const engine::AuditLevels levels = engine::auditLevels(db, 112);
    EXPECT_EQ(levels.count, 2);
    EXPECT_EQ(levels.names, (QStringList{QString(), QStringLiteral("复核"), QString(), QString(), QString()}));

    struct Step
    {
        const char* what;
        int result;
        std::function<int()> run;
    };
    // The steps build on one another, so their order matters. Bill 8 gets marks 1 and 3, both are
    // copied to bill 9, and only then is mark 1 cleared on bill 8 and mark 3 on bill 9. The
    // administrator 00000 needs no auditor entry, may mark level 3 although the type has 2 levels,
    // and may clear a mark set by 00007.
    const Step steps[] = {
        {"level 6", -1, [&] { return engine::setAuditMark(db, 112, 8, 6, QStringLiteral("00007")); }},
        {"no such bill", -1, [&] { return engine::setAuditMark(db, 112, 404, 1, QStringLiteral("00007")); }},
        {"not an auditor of level 2", -102, [&] { return engine::setAuditMark(db, 112, 8, 2, QStringLiteral("00007")); }},
        {"no auditor", -102, [&] { return engine::setAuditMark(db, 112, 8, 1, QString()); }},
        {"an auditor", 0, [&] { return engine::setAuditMark(db, 112, 8, 1, QStringLiteral("00007")); }},
        {"the administrator", 0, [&] { return engine::setAuditMark(db, 112, 8, 3, QStringLiteral("00000")); }},
        {"the order, not the bill", 0, [&] { return engine::setAuditMark(db, 112, -8, 4, QStringLiteral("00000")); }},
        {"another's mark", -101, [&] { return engine::clearAuditMark(db, 8, 1, QStringLiteral("00009")); }},
        {"copy to bill 9", 0, [&] { return engine::copyAuditMarks(db, 8, 9); }},
        {"copy to no bill", -1, [&] { return engine::copyAuditMarks(db, 8, 404); }},
        {"the administrator clears", 0, [&] { return engine::clearAuditMark(db, 8, 1, QStringLiteral("00000")); }},
        {"one's own mark", 0, [&] { return engine::clearAuditMark(db, 9, 3, QStringLiteral("00000")); }},
    };
    // The lambdas run here, not when the array is built, so each one sees the marks left by the
    // steps above it.
    for (const Step& s : steps)
        EXPECT_EQ(s.run(), s.result) << s.what;
    // An operator is named by his staff record.
    const QString admin = db.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = '00000'")).toString();
    // With an empty name the lists below could not tell the administrator's mark from a missing
    // one.
    ASSERT_FALSE(admin.isEmpty());
    // Level n sits at index n - 1: bill 8 keeps only level 3, bill 9 only level 1, and order 8
    // only level 4, untouched by what happened to bill 8.
    EXPECT_EQ(*engine::auditorNames(db, 8), (QStringList{QString(), QString(), admin, QString(), QString()}));
    EXPECT_EQ(*engine::auditorNames(db, 9), (QStringList{QStringLiteral("审核员"), QString(), QString(), QString(), QString()}));
    EXPECT_EQ(*engine::auditorNames(db, -8), (QStringList{QString(), QString(), QString(), admin, QString()}));
    // An unknown bill gives no list at all, unlike a bill without marks, which would give five
    // empty names.
    EXPECT_FALSE(engine::auditorNames(db, 404).has_value());
}
