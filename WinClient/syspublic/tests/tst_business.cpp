// Business look-ups: account code and name, vouchers without the voucher table, fiscal years,
// serial facts of a ware, serial numbers in stock by kind, default positions, member free uses,
// the login date and the account ids loaded from the server.
#include "ClientDataSet.h"
#include "LookupFixture.h"
#include "uServerConfig.h"
#include "uSysPublic_Business.h"

using BusinessTest = LookupFixture;

// The voucher look-ups run twice, first without their table and then with it, so the order of the
// steps is itself the test.
TEST_F(BusinessTest, AccountsAndVouchers)
{
    QString code, name;
    EXPECT_TRUE(GetAccountCodeName(QStringLiteral("0000100001"), code, name));
    EXPECT_FALSE(name.isEmpty());
    // The quote belongs to the id being looked for. A miss returns false and also blanks code,
    // which the successful call above had filled.
    EXPECT_FALSE(GetAccountCodeName(QStringLiteral("x'y"), code, name));
    EXPECT_EQ(code, QString());
    // No voucher table in this account set: 0 without an error.
    EXPECT_EQ(GetBillVoucherNo(1), 0);
    EXPECT_EQ(GetBillVoucherID(1), 0);
    // The number is reached in two steps: bill 1 carries ABillID 55, and row 55 of the new table
    // holds voucher 12. GetBillVoucherID stops after the first step and returns the 55.
    sql(QStringLiteral("CREATE TABLE AAAAAHR (BillID INTEGER, VoucherNo INTEGER);"
                       "INSERT INTO AAAAAHR VALUES (55, 12);"
                       "UPDATE AAAAABG SET cwFlag = 1, ABillID = 55 WHERE BillID = 1;"));
    EXPECT_EQ(GetBillVoucherNo(1), 12);
    EXPECT_EQ(GetBillVoucherID(1), 55);
}

TEST_F(BusinessTest, FiscalYears)
{
    // 2023 has two periods but may be listed only once. 2025 has no period row and comes from the
    // configured FiscalYear alone.
    sql(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period) VALUES ('2023', 1), ('2023', 2), ('2024', 1);"
                       "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2025')"));
    QString text;
    GetFiscalYearList(text);
    EXPECT_EQ(text, QStringLiteral("2023\r\n2024\r\n2025\r\n"));
    // With no period rows and a blank configured year, LoginDate is the only source left, so its
    // year 2021 stands alone. The reused text also shows that the list is replaced, not appended
    // to.
    sql(QStringLiteral("DELETE FROM AAAAADF; UPDATE AAAAAFH SET Value = '' WHERE Name = 'FiscalYear'"));
    LoginDate = QDateTime(QDate(2021, 6, 1), QTime(0, 0));
    GetFiscalYearList(text);
    EXPECT_EQ(text, QStringLiteral("2021\r\n"));
}

TEST_F(BusinessTest, WareFactsAndSerials)
{
    EXPECT_TRUE(IsStrictSerialWare(QStringLiteral("0000100001")));
    EXPECT_FALSE(IsStrictSerialWare(QStringLiteral("0000100002")));
    EXPECT_EQ(GetWareUsefulLifeDays(QStringLiteral("0000100001")), 365);
    EXPECT_EQ(GetWareUsefulLifeDays(QStringLiteral("none")), 0);
    // E1 and E2 differ only in serial, client and memo, so the StockEntrust call below returns E1
    // alone only if it tells the clients apart.
    sql(QStringLiteral("INSERT INTO AAAACDV (SerialNo, WareID, StockID, CompanyID, ClientID, Memo, StockType) VALUES "
                       "('E1', '0000100001', '00001', '00001', '00001', '寄售', 0), ('E2', '0000100001', '00001', '00001', '00002', '', 0)"));
    QString list;
    ASSERT_TRUE(GetSerialNoList(QStringLiteral("StockWare"), 1, QStringLiteral("00001"), list, 0, QString(), 0, QString(),
                                QStringLiteral("0000100001")));
    // Each serial is followed by its memo, and both end in a carriage return. E1 and E2 must not
    // appear here, because each kind reads its own stock.
    EXPECT_EQ(list, QStringLiteral("SN123\r首台\r"));
    ASSERT_TRUE(GetSerialNoList(QStringLiteral("StockEntrust"), 1, QStringLiteral("00001"), list, 0, QStringLiteral("00001"), 0,
                                QStringLiteral("00001"), QStringLiteral("0000100001")));
    EXPECT_EQ(list, QStringLiteral("E1\r寄售\r"));
    // A kind the function does not know fails instead of giving an empty list.
    EXPECT_FALSE(GetSerialNoList(QStringLiteral("Other"), 1, QStringLiteral("00001"), list, 0, QString(), 0, QString(),
                                 QStringLiteral("0000100001")));
}

TEST_F(BusinessTest, DefaultPosition)
{
    // P1 belongs to store 00001 and is on record for the ware from the start, so the first call
    // can fail only because UsePos is False.
    sql(QStringLiteral("INSERT INTO AAAAADI (SelfID, ParentID, LongName, StockID) VALUES ('P1', '00000', 'A-01', '00001');"
                       "UPDATE AAAAAFT SET PositionID = 'P1' WHERE SelfID = '0000100001';"
                       "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('UsePos', 'False'), ('PosMode', '0')"));
    // Filled beforehand so that the check after the failed call shows both being blanked.
    QString id = QStringLiteral("x"), name = QStringLiteral("y");
    EXPECT_FALSE(GetWareDefaultPosition(QStringLiteral("00001"), QStringLiteral("0000100001"), id, name));
    EXPECT_EQ(id + name, QString());
    // Turned on as the configuration dialog stores it.
    ASSERT_EQ(SetServerConfig(QStringLiteral("UsePos"), QStringLiteral("True"), QString()), 0);
    EXPECT_TRUE(GetWareDefaultPosition(QStringLiteral("00001"), QStringLiteral("0000100001"), id, name));
    EXPECT_EQ(id, QStringLiteral("P1"));
    EXPECT_EQ(name, QStringLiteral("A-01"));
    // True does not mean that a position was found: the call succeeds with an empty id, so a
    // caller has to test the id as well.
    EXPECT_TRUE(GetWareDefaultPosition(QStringLiteral("00002"), QStringLiteral("0000100001"), id, name));
    EXPECT_EQ(id, QString());   // the position belongs to another store
}

TEST_F(BusinessTest, MemberFreeUses)
{
    // Both cards have type 3, which grants 5 uses, but card 2 also has a row of its own with 2.
    // The card's row replaces the type's figure; the two are not added up to 7.
    sql(QStringLiteral("INSERT INTO AAAAACW (CardID, MemberTypeID) VALUES (1, 3), (2, 3);"
                       "INSERT INTO AAAACFF (CardTypeID, WareID, FreeCount) VALUES (3, '0000100001', 5);"
                       "INSERT INTO AAAACFG (VipCardID, WareID, FreeCount) VALUES (2, '0000100001', 2);"));
    EXPECT_EQ(GetMemberFreeCount(1, QStringLiteral("0000100001")), 5);
    EXPECT_EQ(GetMemberFreeCount(2, QStringLiteral("0000100001")), 2);
    EXPECT_EQ(GetMemberFreeCount(1, QStringLiteral("0000100002")), 0);
}

TEST_F(BusinessTest, DatesAndAccountIds)
{
    UseServerDate = true;
    const QDateTime d = GetLoginDate();
    EXPECT_EQ(d.time(), QTime(0, 0));
    EXPECT_EQ(d.date(), QDate::currentDate());
    QString text;
    GetLoginDateText(text);
    EXPECT_EQ(text, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // With the flag off the stored text comes back unchanged; a date far from today shows that no
    // clock is read.
    UseServerDate = false;
    LoginDateText = QStringLiteral("2020-01-02");
    GetLoginDateText(text);
    EXPECT_EQ(text, QStringLiteral("2020-01-02"));
    // Under mode 1 item 115 takes the second text while 112 keeps the first, so the mode affects
    // only certain items. PosMode is global and goes back to 0 afterwards.
    PosMode = 1;
    ChooseByPosMode(115, QStringLiteral("A"), QStringLiteral("B"), text);
    EXPECT_EQ(text, QStringLiteral("B"));
    ChooseByPosMode(112, QStringLiteral("A"), QStringLiteral("B"), text);
    EXPECT_EQ(text, QStringLiteral("A"));
    PosMode = 0;
    // The marker makes sure that the id expected below was really loaded and was not just left in
    // the global.
    ACCOUNT_CASH_MONEY_ID = QStringLiteral("changed");
    LoadAccountIDs();
    EXPECT_EQ(ACCOUNT_CASH_MONEY_ID, QStringLiteral("0000100003"));
    EXPECT_EQ(ACCOUNT_SELL_COST_ID, QStringLiteral("0000400001"));
    ResetAccountIDs();
}
