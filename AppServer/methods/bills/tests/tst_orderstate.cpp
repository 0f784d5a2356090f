// The order tracking's server side through a real server: QueryOrderState recomputes the open
// orders' delivered quantities of one type and company from the posted, unreversed bills linked
// to them (a reversed delivery, its red copy and a draft count for nothing), finishes the orders
// that are fully delivered and leaves finished orders, templates, other types and other
// companies alone; a type that is no order type changes nothing. Finishing or deleting another
// operator's order takes right 544.
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Order rows carry stale delivered quantities (99, 7, 5, 3) so that a recompute shows.
const char* kFixture = R"(
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('W1', '00000', 'w1', 'ware one'), ('W2', '00000', 'w2', 'ware two');
INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, CompanyID, AuditingMan, PersonID, OrderOver, UserOver) VALUES
  (10, 111, 0, 'PO-1', '00001', 'E1', 'E1', 0, 0),
  (11, 111, 0, 'PO-2', '0000101', 'E1', 'E1', 0, 0),
  (12, 111, 0, 'PO-3', '00002', 'E1', 'E1', 0, 0),
  (13, 111, 0, 'PO-4', '00001', 'E1', 'E1', 1, 0),
  (14, 114, 0, 'SO-1', '00001', 'E1', 'E1', 0, 0),
  (15, 111, 8, 'TPL', '00001', 'E1', 'E1', 0, 0),
  (16, 111, 0, 'PO-5', '00001', 'E1', '00007', 0, 1);
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, ReferQuantity, ToQuantity, ToReferQuantity) VALUES
  (101, 10, 111, 'W1', 10, 5, 99, 99), (102, 10, 111, 'W2', 4, 0, 0, 0),
  (111, 11, 111, 'W1', 2, 0, 0, 0),
  (121, 12, 111, 'W1', 3, 0, 7, 0),
  (131, 13, 111, 'W1', 5, 0, 5, 0),
  (141, 14, 114, 'W1', 5, 0, 3, 0),
  (151, 15, 111, 'W1', 5, 0, 3, 0),
  (161, 16, 111, 'W1', 1, 0, 0, 0);
INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, OldAbolish, Abolish) VALUES
  (200, 112, 2, '00001', 'F', 'F'), (210, 112, 2, '00001', 'T', 'F'), (211, 112, 2, '00001', 'T', 'T'),
  (220, 112, 1, '00001', 'F', 'F');
INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID) VALUES
  (201, 200, 'W1', 6, 3, 10, 101), (202, 200, 'W2', 4, 0, 10, 102), (203, 200, 'W1', 2, 0, 11, 111),
  (204, 200, 'W1', 1, 0, 16, 161),
  (212, 210, 'W1', 4, 2, 10, 101), (213, 211, 'W1', -4, -2, 10, 101);
INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, OrderMasterID, OrderDetailID) VALUES (221, 220, 'W1', 4, 10, 101);
)";

class OrderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    int queryState(const QString& company, int type)
    {
        return c.result(disp::QueryOrderState, {kAdmin, company, 0, type, -9});
    }
    // "ToQuantity/ToReferQuantity" of one order row.
    QString delivered(int detail)
    {
        return server.scalar(QStringLiteral("SELECT printf('%g/%g', ToQuantity, ToReferQuantity) FROM AAAAAAX WHERE BillDetailID = %1")
                                 .arg(detail))
            .toString();
    }
    int orderOver(int bill) { return server.scalar(QStringLiteral("SELECT OrderOver FROM AAAAABJ WHERE BillID = %1").arg(bill)).toInt(); }
    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(OrderStateTest, OpenOrdersOfTheTypeAndCompanyTakeTheirPostedUnreversedDeliveries)
{
    ASSERT_EQ(queryState(QStringLiteral("00001"), 111), 0);
    // Hand sums: 101 gets 6 and refer 3 from bill 200; the reversed 4, its red copy's -4 and the
    // draft's 4 count for nothing.
    struct Case
    {
        int detail;
        const char* delivered;
        const char* why;
    };
    const Case cases[] = {
        {101, "6/3", "posted only, reversals and drafts left out"},
        {102, "4/0", "fully delivered"},
        {111, "2/0", "a sub-company's order"},
        {121, "7/0", "another company's order is not touched"},
        {131, "5/0", "a finished order is not recomputed"},
        {141, "3/0", "another type"},
        {151, "3/0", "a template"},
        {161, "1/0", "finished by hand, still open by deliveries"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(delivered(k.detail), k.delivered) << k.detail << ": " << k.why;
    EXPECT_EQ(orderOver(10), 0) << "ware one has 6 of 10";
    EXPECT_EQ(orderOver(11), 1) << "everything arrived";
    EXPECT_EQ(orderOver(16), 1);
    EXPECT_EQ(orderOver(12), 0);
}

TEST_F(OrderStateTest, AnEmptyOrRootFilterTakesEveryCompany)
{
    for (const QString& company : {QString(), QStringLiteral("00000")}) {
        server.sql(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = 7 WHERE BillDetailID = 121"));
        ASSERT_EQ(queryState(company, 111), 0);
        EXPECT_EQ(delivered(121), "0/0") << company.toStdString();
    }
}

TEST_F(OrderStateTest, ATypeThatIsNoOrderTypeChangesNothing)
{
    const QByteArray before = server.rowsDigest();
    for (int type : {0, 112, 300, -1})
        EXPECT_EQ(queryState(QStringLiteral("00001"), type), -1) << type;
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_EQ(queryState(QStringLiteral("00001"), 114), 0);
    EXPECT_EQ(delivered(141), "0/0");
}

TEST_F(OrderStateTest, AnotherOperatorsOrderTakesRight544ToFinishOrDelete)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', 'other');"
                              "INSERT INTO AAAAACV (PersonID) VALUES ('00007')"));
    RawClient other(server.port());
    other.checkSet(server.accountSet());
    ASSERT_EQ(other.login(QStringLiteral("00007"), QString()), 0);
    const QString op = QStringLiteral("00007"), co = QStringLiteral("00001");
    const QByteArray before = server.rowsDigest();
    EXPECT_EQ(other.result(disp::SetBillOverState, {op, co, 10, -1, 1, -9}), disp::kNoRight);
    EXPECT_EQ(other.result(disp::DeleteOrderBill, {op, co, 11, -9}), disp::kNoRight);
    EXPECT_EQ(server.rowsDigest(), before) << "nothing changed";
    // His own order (he handles 16) he may finish and un-finish.
    EXPECT_EQ(other.result(disp::SetBillOverState, {op, co, 16, -1, 0, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UserOver FROM AAAAABJ WHERE BillID = 16")).toInt(), 0);
    QString limit(4300, QLatin1Char('0'));
    limit[544 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00007'").arg(limit));
    EXPECT_EQ(other.result(disp::SetBillOverState, {op, co, 10, -1, 1, -9}), 0);
    EXPECT_EQ(other.result(disp::DeleteOrderBill, {op, co, 11, -9}), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = 11")).isValid());
}
