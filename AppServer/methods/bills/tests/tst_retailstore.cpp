// The till's stored bills through a real server: a retail bill written as the till's save stores it
// (master in AAAAABK, goods, money and rounding-off rows in AAAAAAZ, row texts in AAAAABA) comes back
// from OpenRetailBillMaster with its names and card number and from OpenBillDetail "<BILL_RETAIL>"
// in row order; client SQL reads the rows by the tag and may mark the master; an id that is no
// retail bill, and another group's bill, give nothing.
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

class RetailStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0) VALUES ('W1', '00000', 'A01', '可乐', '69001', '瓶');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C1', '00000', '散客', 3);"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
            "INSERT INTO AAAAACW (CardID, CardNo, ClientID) VALUES (7, 'VIP007', 'C1');"
            "INSERT INTO AAAAABK (BillID, BillType, Number, Date, ClientID, PersonID, StockID, Summary, VipCardID, VIPDisCount, "
            "NetPayNumber, IsMobileBill, Draft, Abolish) VALUES (500, 117, 'LS-0001', '2026-12-18', 'C1', 'E1', 'K1', '早班', 7, 95, "
            "'', 0, 2, 'F');"
            "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, Quantity, Price, SumTo, Discount, DiscountPrice, "
            "DiscountSumTo, TaxSumTo, Orientation, AccountID) VALUES "
            "(5002, 500, 117, 'W1', -2, 3.5, -7, 1, 3.5, -7, -7, 1001, ''),"
            "(5001, 500, 117, 'W1', -1, 3.5, -3.5, 0.9, 3.15, -3.15, -3.15, 1001, ''),"
            "(5003, 500, 117, '', 0, 0, 10, 1, 0, 0, 0, 1010, '0000100003'),"
            "(5004, 500, 117, '', 0, 0, 0.15, 1, 0, 0, 0, 1011, '0000400002');"
            "INSERT INTO AAAAABA (BillDetailID, BillID, BillType, MemoField1) VALUES (5002, 500, 117, 'gift wrap');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number) VALUES (900, 115, 2, '2026-12-18', 'XS-1')"));
        c.openSet(server.accountSet());
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

TEST_F(RetailStoreTest, MasterWithItsNames)
{
    ASSERT_EQ(c.result(disp::OpenRetailBillMaster, {kAdmin, kAdmin, 500, -9}), 0);
    const QList<QVariantMap> m = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(m.size(), 1);
    const QVariantMap& r = m[0];
    for (auto [field, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"number", "LS-0001"}, {"summary", "早班"}, {"clientname", "散客"}, {"etype", "收银员"}, {"ktype", "门店仓"},
             {"vipcardno", "VIP007"}, {"clientid", "C1"}, {"personid", "E1"}, {"stockid", "K1"}, {"abolish", "F"}})
        EXPECT_EQ(r.value(QString::fromLatin1(field)).toString(), QString::fromUtf8(value)) << field;
    EXPECT_EQ(r.value(QStringLiteral("clientpricemode")).toInt(), 3);
    EXPECT_EQ(r.value(QStringLiteral("vipdiscount")).toInt(), 95);
    EXPECT_EQ(r.value(QStringLiteral("date")).toString().left(10), QStringLiteral("2026-12-18"));
    // No such retail bill, and a bill of another group: -1.
    EXPECT_EQ(c.result(disp::OpenRetailBillMaster, {kAdmin, kAdmin, 501, -9}), -1);
    EXPECT_EQ(c.result(disp::OpenRetailBillMaster, {kAdmin, kAdmin, 900, -9}), -1);
}

TEST_F(RetailStoreTest, RowsByTheRetailTag)
{
    ASSERT_EQ(c.result(disp::OpenBillDetail, {kAdmin, kAdmin, QStringLiteral("<BILL_RETAIL>"), 500, -9}), 0);
    const QList<QVariantMap> rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].value(QStringLiteral("billdetailid")).toInt(), 5001);
    EXPECT_EQ(rows[1].value(QStringLiteral("billdetailid")).toInt(), 5002);
    EXPECT_EQ(rows[1].value(QStringLiteral("memofield1")).toString(), QStringLiteral("gift wrap"));
    EXPECT_EQ(rows[0].value(QStringLiteral("plongname")).toString(), QStringLiteral("可乐"));
    EXPECT_EQ(rows[2].value(QStringLiteral("orientation")).toInt(), 1010);
    // Client SQL names the rows by the tag, and the till's upload mark goes onto its master.
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) AS N, SUM(SumTo) AS S FROM <BILL_RETAIL> WHERE BillID = 500 AND Orientation = 1001"), -9}), 0);
    const QList<QVariantMap> sums = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].value(QStringLiteral("n")).toInt(), 2);
    EXPECT_DOUBLE_EQ(sums[0].value(QStringLiteral("s")).toDouble(), -10.5);
    EXPECT_GE(c.result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAABK SET IsUpload = 1, ErrorMess = '' WHERE BillID = 500"), -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT IsUpload FROM AAAAABK WHERE BillID = 500")).toInt(), 1);
}

} // namespace

namespace {

// The number and posting-date questions see posted retail bills as well as the bill index's.
TEST_F(RetailStoreTest, NumbersAndPostingDatesOfPostedRetailBills)
{
    auto answer = [&](int mode, int type, const QString& text) {
        const wire::Message m = c.call(disp::GetNewBillNumber, {kAdmin, kAdmin, QString(), mode, type, QString(), text, QString()});
        return m.kind == wire::Kind::Answer ? m.answer.args.last().toString() : QStringLiteral("fault");
    };
    EXPECT_EQ(answer(1, 117, QStringLiteral("LS-0001")), QStringLiteral("yes"));
    EXPECT_EQ(answer(1, 117, QStringLiteral("LS-0002")), QStringLiteral("no"));
    EXPECT_EQ(answer(1, 115, QStringLiteral("LS-0001")), QStringLiteral("no"));
    EXPECT_EQ(answer(1, 115, QStringLiteral("XS-1")), QStringLiteral("yes"));
    server.sql(QStringLiteral("UPDATE AAAAABK SET Date = '2026-12-25' WHERE BillID = 500"));
    EXPECT_EQ(answer(3, 0, QString()).left(10), QStringLiteral("2026-12-25"));
}

} // namespace
