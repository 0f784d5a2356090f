// A write that fails part way leaves the account set as it was: for every method that writes
// (flagged Writes; the registry runs it in one transaction) and for a batch of client SQL, the
// database layer's fault hook fails step 1, 2, … of a real call through the server until the call
// succeeds. After each failure the answer is -2 and the account set's file is byte for byte the
// same (after a checkpoint), its rows too; the successful call then really changed it.
#include <algorithm>
#include "AccountSets.h"
#include "AllMethods.h"
#include "MethodRegistry.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// The administrator's person id, given as the caller. In many lists it is the second argument too,
// where other cases put company 00001, and it is the same text as the ParentID in much of the
// setup SQL. A list that starts with kAdmin twice therefore doesn't name the person twice.
const QString kAdmin = QStringLiteral("00000");

// One call to be broken step by step and then let through. The table fills these fields by
// position, so a new field belongs at the end and a later one can be given only with those before
// it spelled out. The OpenBooks cases write 0, -1, -2, which are just the defaults, to reach
// prepare.
struct Case
{
    // Used in the failure messages alone. The coverage check goes by the method number, so a
    // second case of one method can carry an added word, such as "DeleteDraftBill pair", to tell
    // the two apart in a message.
    const char* what;
    // The method's number, both for the call and for the coverage check. Several cases may share
    // one: OpenBooks is tried with opening stock, with consignment and with off-book stock, as
    // each takes it through other rows to write.
    int disp;
    // May hold several statements separated by semicolons. A case that needs none gives an empty
    // string and not a null pointer, because the loop looks at the first character to decide
    // whether to run it. It has to leave the call something to change, since a successful call
    // that alters no row fails the test.
    const char* setup;     // SQLite SQL run on the account set before the case
    // The same list goes out on each attempt, so nothing in it may depend on how many attempts
    // came before. The result slot usually starts at -9, a value that no case expects, so a slot
    // that came back untouched would fail the comparison.
    QVariantList args;
    // For some methods this is the id of the new record, which ties the case to the rows already
    // there. SaveBillMaster expects 9 after an earlier setup inserted bill 8, and CopyDraftBill
    // expects 51 after its own setup inserted bill 50. A case put in between that adds a bill can
    // shift such numbers.
    int expect = 0;        // the result of the call that succeeds
    // Counted from 0 in the answer's arguments; a negative value means the last one. PostSavedBill
    // has four text slots after its result and so gives 7, and PostRetailSale, with the sale's key
    // put in before the result, gives 8. The position must lie inside the list, because
    // QList::value past the end yields an empty QVariant that reads as 0.
    int resultAt = -1;     // the result's position when out-values follow it
    // Left at -2 it adds nothing to the usual answer. RunServerScript gives -104 and
    // CreateProfitLossBills -3, and for these two either their own code or -2 is accepted at any
    // step that fails. The account set must be unchanged in both cases.
    int failure = -2;      // what a failed step may answer besides -2
    // For work that plain SQL can't set up because it belongs to the session or needs a method's
    // own logic. CommitLendBorrowBatch, for one, has a record staged under 77 by
    // SaveLendBorrowRecord and then commits that batch. The first element is taken off as the
    // method number and the rest is sent as it stands.
    QVariantList prepare = {}; // a call of the same session before the case: its number, then its arguments
};

// A call of count arguments: head, zeros, the result slot.
QVariantList padded(QVariantList head, int count, const QHash<int, QVariant>& at = {})
{
    // Fills up to count and leaves a head that is already that long as it is. SaveBillMaster gives
    // 4 values for 54 arguments, so 50 zeros are added at positions 4 to 53. The zeros are
    // integers; a method that needs a text or an empty value at such a position must get it
    // through at.
    while (head.size() < count)
        head << 0;
    // Positions count from 0 in the finished list, which is why this comes after the padding: a
    // position beyond the head exists only now. For SaveBillMaster it puts 112 at 6 and 1 at 18. A
    // key must be below the list's length, as operator[] doesn't grow a QList.
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        head[it.key()] = it.value();
    // Written after the overrides, so none of them can take the result's place. For
    // SaveDepartment, with 6 values given for 11 arguments, this is position 10. The list must not
    // be empty here, which holds as long as count is at least 1.
    head.last() = -9;
    return head;
}

// Builds the 35 arguments of SaveSysConfigItems: four leading values, thirty ones and the result
// slot. The case's setup first sets STATS to 0 in the whole of AAAAAFQ, so the ones sent here
// differ from what is stored and the call has rows to change.
QVariantList configItems()
{
    QVariantList a{kAdmin, kAdmin, QString(), QStringLiteral("USEROPTION2")};
    for (int i = 0; i < 30; ++i)
        a << 1;
    a << -9;
    return a;
}

// Holds the server that the whole table of cases runs on, and the means to compare its account set
// before and after a call. The comparison reads the database file directly, beside the running
// server, so it sees what was really stored and not what the server reports.
class WritesTest : public ::testing::Test
{
protected:
    QString path() { return tarvo::accountsets::filePath(server.config(), server.accountSet()); }

    // The file's bytes once the write-ahead log is folded in, and a digest of every row of every
    // table.
    QPair<QByteArray, QByteArray> snapshot()
    {
        // A connection of the test's own, opened for each snapshot and closed again before the
        // file is read. None is kept open while a case runs, so the test holds no lock or old read
        // view in the server's way.
        tarvo::Db db;
        db.open(path(), false);
        // SQLite keeps added SQL functions per connection, so this new connection doesn't have
        // those the server installed on its own.
        tsql::installFunctions(db.handle());
        // In write-ahead mode committed pages can stand in the separate log while the main file
        // still has the old ones. Without the checkpoint the file's bytes would say little: a
        // change left behind by a failed call could be missing from them, and two equal states
        // could differ by what had been copied back so far. TRUNCATE copies the pages into the
        // file and cuts the log to nothing.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
        QFile f(path());
        // ASSERT can't be used here because it returns without a value. If the file doesn't open,
        // the failure is recorded and the bytes come back empty, while the test goes on to its
        // other checks.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The first half is the file's bytes and the second the digest of the rows. After a failed
        // step both are compared, after a successful call only the digest, because there the
        // question is whether the data changed and not how the pages lie in the file.
        return {f.readAll(), server.rowsDigest()};
    }

    // Belongs to the fixture and so outlives the variables of the test body. The client connection
    // made in the test is closed before the server is taken down.
    testkit::TestServer server;
};

} // namespace

// First compares the methods flagged Writes with the cases below, then takes the cases in order on
// one account set. A case is called again and again with its fault one step further on, until the
// call ends before the fault is reached. That last call is the one that takes effect, and the next
// case builds on what it left.
TEST_F(WritesTest, AFailedStepLeavesTheAccountSetAsItWas)
{
    // The order is part of the test, because later cases use what earlier ones stored.
    // SaveBillMaster makes bill 9; the detail, memo, colour and picture cases hang their rows on
    // it, and DeleteDraftBill then removes it. The settings carry over as well: INIOVER is
    // switched between 0 and 1 by many setups, so a case that depends on it should set it itself
    // and not rely on its neighbour. Inserted ids and codes must not collide with those of other
    // cases.
    const Case cases[] = {
        {"SetConfigValue", disp::SetConfigValue, "", {QStringLiteral("TestSetting"), QStringLiteral("on"), QStringLiteral("a test"), -9}},
        {"SaveWorkLog", disp::SaveWorkLog, "",
         {kAdmin, kAdmin, QStringLiteral("I"), QStringLiteral("PC"), QStringLiteral("127.0.0.1"), QStringLiteral("2024-03-01 08:00:00"),
          QStringLiteral("bills"), QStringLiteral("save"), QStringLiteral("a sale"), QString(), QString(), -9}},
        {"SaveSysConfigItems", disp::SaveSysConfigItems, "UPDATE AAAAAFQ SET STATS = 0", configItems()},
        {"UserRightOperation", disp::UserRightOperation,
         "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00009', '00000', 'new user')",
         {kAdmin, kAdmin, 1, QStringLiteral("00009"), QString(), QString(), -9}},
        {"SaveStockCheckRow", disp::SaveStockCheckRow,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('CW1', '00000', 'counted');"
         "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('CS1', '00000', 'store');"
         "INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, CheckedNumber, UpdateTag) VALUES ('00001', '00000', 'CS1', 'CW1', 1, 3);"
         "INSERT INTO AAAAAEJ (CheckedID, CompanyID, SerialNo) VALUES (1, '00001', 'OLD')",
         {kAdmin, QStringLiteral("00001"), kAdmin, QStringLiteral("CS1"), QString(), QStringLiteral("CW1"), 4.0, 0.0, 0, 0,
          QStringLiteral("2024-03-05"), 3.0, 0.0, 9, QString(), QString(), QString(), QString(), QString(), 24.0,
          QStringLiteral("S1\r\r1\r"), -9},
         1},
        {"ClearStockCheck", disp::ClearStockCheck,
         "INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, UpdateTag) VALUES ('00001', '00000', 'CS1', 'CW3', 3), "
         "('00001', '00000', 'CS1', 'CW4', 4);"
         "INSERT INTO AAAAAEJ (CheckedID, CompanyID, SerialNo) VALUES (1, '00001', 'OLD')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("%"), QStringLiteral("CS1"), 4, -9},
         2},
        {"SetSameCostingMode", disp::SetSameCostingMode,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W1', '00000', 'a', 0), ('W2', '00000', 'b', 1)",
         {kAdmin, kAdmin, 2, -9}},
        {"BillAuditInfo", disp::BillAuditInfo,
         "INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (8, 112, 1);"
         "INSERT INTO AAAAAAL (BillType, Auditing, PersonID) VALUES (112, 1, '00007')",
         {kAdmin, kAdmin, 4, 112, 8, 1, QStringLiteral("00007"), QString(), QString(), QString(), QString(), -9}},
        {"SaveBillMaster", disp::SaveBillMaster, "",
         padded({kAdmin, kAdmin, 0, QStringLiteral("2024-03-01")}, 54, {{6, 112}, {18, 1}}), 9},
        {"SaveBillDetail", disp::SaveBillDetail, "",
         padded({kAdmin, kAdmin, 9}, 68, {{8, QStringLiteral("W1")}, {35, QStringLiteral("S1\rm\r")}}), 0},
        {"SaveRowMemos", disp::SaveRowMemos, "", padded({kAdmin, kAdmin, 9, 1, 112, QStringLiteral("memo")}, 16), 0},
        {"SaveRowColorSize", disp::SaveRowColorSize, "INSERT INTO AAAAACC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '红')",
         {kAdmin, kAdmin, 9, 1, QStringLiteral("0000100001"), QString(), -9}},
        {"SaveBillPictures", disp::SaveBillPictures, "",
         {kAdmin, kAdmin, 9, 112, QStringLiteral("p1"), QString(), QString(), QString(), QString(), QByteArray("\xff\xd8pic"),
          QVariant(), QVariant(), QVariant(), QVariant(), -9}},
        {"GetNewBillNumber", disp::GetNewBillNumber, "", {kAdmin, kAdmin, QStringLiteral("M1"), 4, 112, QString(), QString(), QString()}, 1},
        {"DeleteBillRows", disp::DeleteBillRows, "", {kAdmin, kAdmin, QStringLiteral("AAAAAAR"), 9, -9}},
        {"SaveServiceCallInfo", disp::SaveServiceCallInfo,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID) VALUES (31, 179, 1, 'SC1', '00001')",
         {31, QStringLiteral("no heat"), QStringLiteral("valve"), QStringLiteral("fine"), QStringLiteral("call"), -9}},
        {"OpenServiceRows", disp::OpenServiceRows,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID) VALUES (32, 179, 1, 'SC1', '00001'), "
         "(33, 115, 2, 'SC1', '00001');"
         "UPDATE AAAAABG SET OldAbolish = 'F', Abolish = 'F' WHERE BillID = 33",
         {QStringLiteral("I"), 32, 33, 2, 0, -9}},
        {"DeleteDraftBill", disp::DeleteDraftBill, "", {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 112, 9, -9}},
        {"SetBillAuditors", disp::SetBillAuditors, "",
         {kAdmin, kAdmin, 112, 2, QStringLiteral("一审"), QStringLiteral("二审"), QString(), QString(), QString(), QStringLiteral("E"),
          QStringLiteral("VU"), -9}, 1},
        {"PostSavedBill", disp::PostSavedBill,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'supplier');"
         "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
         "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES (40, 112, 3, '2024-03-01', 'C1', 'K1', '00001');"
         "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, Orientation) VALUES (41, 40, 'W1', 2, 20, 1001);"
         "INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) VALUES (42, 40, '0000100003', 5, 1010);"
         "INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (40, 41, 'SN1'), (40, 41, 'SN2')",
         {kAdmin, kAdmin, QStringLiteral("MV"), 40, 112, 1, 0, -9, QString(), QString(), QString(), QString()}, 0, 7},
        // The till's post at once: its key kept with the posted bill in the same transaction.
        {"PostRetailSale", disp::PostRetailSale,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES (44, 112, 3, '2024-03-01', 'C1', 'K1', '00001');"
         "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, Orientation) VALUES (45, 44, 'W1', 2, 20, 1001);"
         "INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) VALUES (46, 44, '0000100003', 5, 1010)",
         {kAdmin, kAdmin, QStringLiteral("MV"), 44, 112, 1, 0, QStringLiteral("K-1"), -9, QString(), QString(), QString(), QString(), 0}, 0, 8},
        {"CopyDraftBill", disp::CopyDraftBill,
         "INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (50, 115, 1);"
         "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity) VALUES (60, 50, 'W1', 1)",
         {kAdmin, kAdmin, 50, -99, QString(), QString(), -9}, 51},
        {"CopyBillToDraft", disp::CopyBillToDraft, "", {kAdmin, kAdmin, 40, -9}, 52},
        {"UpdateBillHeader", disp::UpdateBillHeader, "",
         {kAdmin, kAdmin, 40, QString(), QString(), QStringLiteral("N-1"), QStringLiteral("new summary"), QString(), QString(),
          QString(), 0.0, QString(), -9}},
        {"RedReverseBill", disp::RedReverseBill, "", {kAdmin, kAdmin, 40, QString(), QString(), QString(), QString(), -9}},
        {"DeleteDraftBill pair", disp::DeleteDraftBill, "", {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 112, 40, -9}},
        {"SubmitDraftBill", disp::SubmitDraftBill, "", {kAdmin, kAdmin, 52, kAdmin, false, -9}},
        {"EditDraftPrices", disp::EditDraftPrices, "",
         {kAdmin, kAdmin, QStringLiteral("U"), QString(), QString(), QString(), QStringLiteral("W1"), QString(), 115, 7.5, -9}, 1},
        {"SetBillOverState", disp::SetBillOverState, "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (25, 114, 0)",
         {kAdmin, kAdmin, 25, -1, 1, -9}},
        {"SaveBillSettlement", disp::SaveBillSettlement,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID, SumTo, OldAbolish, Abolish) VALUES "
         "(9070, 115, 2, 'C7', '00001', 100, 'F', 'F'), (9071, 171, 2, 'C7', '00001', 100, 'F', 'F');"
         "INSERT INTO AAAAAAN (BillDetailID, BillID, AccountID, ClientID, SumTo) VALUES (9072, 9070, '0000100005', 'C7', 100)",
         {kAdmin, kAdmin, QStringLiteral("C7"), 9070, 9071, 40.0, 1, -9}},
        {"SaveWareSettlement", disp::SaveWareSettlement,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID, SumTo, OldAbolish, Abolish) VALUES "
         "(9080, 115, 2, 'C8', '00001', 100, 'F', 'F'), (9081, 171, 2, 'C8', '00001', 100, 'F', 'F');"
         "INSERT INTO AAAAAAN (BillDetailID, BillID, AccountID, ClientID, SumTo) VALUES (9082, 9080, '0000100005', 'C8', 100);"
         "INSERT INTO AAAAABB (BillDetailID, BillID, WareID, Quantity, TaxSumTo) VALUES (9083, 9080, 'W1', -2, -100)",
         {kAdmin, kAdmin, QStringLiteral("C8"), 9080, 9083, 115, QStringLiteral("W1"), 9081, 1.0, 40.0, 1, -9}},
        {"SettleOpeningCapital", disp::SettleOpeningCapital,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT OR REPLACE INTO AAAAAAA (CompanyID, AccountID, SumTo00, SumTo) VALUES ('00001', '0000100003', 100, 100);"
         "UPDATE AAAAAAC SET SumTo00 = 100 WHERE SelfID = '0000100003'",
         {kAdmin, kAdmin, -9}},
        {"OpenBooks", disp::OpenBooks,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('00001', 'W1', 'K1', 2, 3, 6)",
         {kAdmin, kAdmin, 2024, QStringLiteral("2024-01-01"), 1, -9}, 0, -1, -2, {disp::SettleOpeningCapital, kAdmin, kAdmin, -9}},
        {"OpenBooks consignment", disp::OpenBooks,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT INTO tv_opening_consign (CompanyID, Kind, ClientID, WareID, Quantity, TaxSumTo, CostSumTo) VALUES "
         "('00001', 1, 'C1', 'W1', 5, 250, 200), ('00001', 5, 'C2', 'W1', 2, 30, 30);"
         "INSERT INTO AAAACDW (SerialNo, WareID, CompanyID, ClientID, StockType, IndexID) VALUES ('S1', 'W1', '00001', 'C1', 1, 1)",
         {kAdmin, kAdmin, 2024, QStringLiteral("2024-01-01"), 1, -9}, 0, -1, -2, {disp::SettleOpeningCapital, kAdmin, kAdmin, -9}},
        {"QueryOrderState", disp::QueryOrderState,
         "INSERT INTO AAAAABJ (BillID, BillType, Draft, CompanyID) VALUES (5901, 111, 0, '00001');"
         "INSERT INTO AAAAAAX (BillDetailID, BillID, WareID, Quantity) VALUES (5902, 5901, 'W1', 2), (5903, 5901, 'W2', 1);"
         "INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (5904, 112, 2);"
         "INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, OrderMasterID, OrderDetailID) VALUES "
         "(5905, 5904, 'W1', 2, 5901, 5902), (5906, 5904, 'W2', 1, 5901, 5903)",
         {kAdmin, QStringLiteral("00001"), 0, 111, -9}},
        {"DeleteOrderBill", disp::DeleteOrderBill,
         "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (20, 114, 0); INSERT INTO AAAAAAX (BillDetailID, BillID) VALUES (30, 20)",
         {kAdmin, kAdmin, 20, -9}},
        {"SaveClient", disp::SaveClient, "", padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAABY"), QStringLiteral("甲")}, 46)},
        {"SaveCRMClient", disp::SaveCRMClient, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAACG"), QStringLiteral("乙")}, 28)},
        {"SavePerson", disp::SavePerson, "", padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAADG"), QStringLiteral("丙")}, 43)},
        {"SavePosition", disp::SavePosition, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAADI"), QStringLiteral("丁")}, 16)},
        {"SaveWare", disp::SaveWare, "", padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAAFT"), QStringLiteral("戊")}, 43)},
        {"SaveWareExtra", disp::SaveWareExtra, "", padded({kAdmin, kAdmin, QStringLiteral("00001")}, 64, {{4, 5.0}})},
        {"SaveWareOptions", disp::SaveWareOptions, "", padded({kAdmin, kAdmin, QStringLiteral("00001")}, 41, {{4, QStringLiteral("牌")}})},
        {"SaveWareUnit D", disp::SaveWareUnit, "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('00001', 1, 'U1', 'u', 6)",
         padded({kAdmin, kAdmin, QStringLiteral("D"), QStringLiteral("00001")}, 30)},
        {"SaveWareUnit I", disp::SaveWareUnit, "INSERT INTO AAAAAFN (SelfID, ParentID, LongName, CodeName) VALUES ('00019', '00000', '箱', 'X9')",
         padded({kAdmin, kAdmin, QStringLiteral("I"), QStringLiteral("00001"), QStringLiteral("00019"), 1, 12.0}, 30, {{7, 30.0}})},
        {"SaveWareComboLine", disp::SaveWareComboLine, "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, LongName) VALUES ('00020', '00000', 1, 'part')",
         {kAdmin, kAdmin, QStringLiteral("I"), QStringLiteral("00001"), QStringLiteral("00020"), 2.0, 1.5, 3.0, QStringLiteral("m"), 1, -9}},
        {"SaveWareCarInfo", disp::SaveWareCarInfo, "", padded({kAdmin, kAdmin, QStringLiteral("00001"), QStringLiteral("厂")}, 13, {{7, 2}})},
        {"AddUnitName", disp::AddUnitName, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("盒"), QStringLiteral("H1")}, 11)},
        {"SaveWorkshop", disp::SaveWorkshop, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("一车间"), QStringLiteral("C1")}, 11)},
        {"SaveDepartment", disp::SaveDepartment, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("财务部"), QStringLiteral("D1")}, 11)},
        {"SaveSimpleRecord", disp::SaveSimpleRecord, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("红"), QStringLiteral("R1")}, 11)},
        {"UpdateSimpleRecord", disp::UpdateSimpleRecord, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("XL"), QStringLiteral("S1")}, 11)},
        {"SaveSummary", disp::SaveSummary, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("摘要"), QStringLiteral("Y1")}, 11)},
        {"SaveArea", disp::SaveArea, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("华东"), QStringLiteral("A1")}, 11)},
        {"SaveGroupRecord", disp::SaveGroupRecord, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("颜色组"), QStringLiteral("G1")}, 11)},
        {"UpdateGroupRecord", disp::UpdateGroupRecord, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("尺码组"), QStringLiteral("G2")}, 11)},
        {"SaveServiceArea", disp::SaveServiceArea, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("城区"), QStringLiteral("F1"), 25.0}, 12)},
        {"SaveCollectPayType", disp::SaveCollectPayType, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("代收"), QStringLiteral("T1")}, 12, {{8, 1}})},
        {"SaveStock", disp::SaveStock, "", padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAAEO"), QStringLiteral("二号库")}, 18, {{8, QStringLiteral("K2")}, {9, 2}})},
        {"SaveCarrier", disp::SaveCarrier, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAACL"), QStringLiteral("快运")}, 23, {{7, QStringLiteral("Y9")}})},
        {"SaveBranchCompany", disp::SaveBranchCompany, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAACD"), QStringLiteral("分部")}, 24, {{7, QStringLiteral("B9")}})},
        {"SaveBusinessLicense", disp::SaveBusinessLicense, "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('CL009', '00000', 'licensed')",
         padded({kAdmin, kAdmin, 0, QStringLiteral("CL009"), QStringLiteral("某公司"), QStringLiteral("N1")}, 17, {{9, QStringLiteral("2030-01-01")}, {14, QString()}})},
        {"SaveAccountType", disp::SaveAccountType, "",
         {kAdmin, kAdmin, 0, kAdmin, QStringLiteral("K1"), QStringLiteral("内部"), QStringLiteral("I"), QStringLiteral("公式"), 0, QString(), -9},
         5},
        {"SaveTroubleCode", disp::SaveTroubleCode, "",
         {kAdmin, kAdmin, 0, kAdmin, QStringLiteral("G1"), QStringLiteral("异响"), QString(), QString(), QString(), -9}, 1},
        {"SavePlusItem", disp::SavePlusItem, "",
         padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("F1"), QStringLiteral("洗车"), QStringLiteral("000030000300004"), QStringLiteral("OP")}, 18,
                {{16, QString()}}),
         1},
        {"SaveCar", disp::SaveCar, "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('CR001', '00000', 'owner')",
         padded({kAdmin, kAdmin, 0, kAdmin, QString(), QStringLiteral("京A0001")}, 56, {{51, QStringLiteral("CR001")}, {52, QVariant()}, {53, QString()}})},
        {"DeleteRepairBasic", disp::DeleteRepairBasic, "INSERT INTO AAAACAR (IndexID, CodeName, LongName) VALUES (7, 'G7', 'gone')",
         {kAdmin, kAdmin, QStringLiteral("Q"), 7, -9}},
        {"SaveAuxRecord", disp::SaveAuxRecord, "", padded({kAdmin, kAdmin, 0, QStringLiteral("FareTypeInfo"), QStringLiteral("09"), QStringLiteral("寄售")}, 26)},
        {"DeleteAuxRecord", disp::DeleteAuxRecord, "INSERT INTO AAAAADX (IndexID, TableName, LongName) VALUES (500, 'FareTypeInfo', 'gone')",
         {kAdmin, kAdmin, QStringLiteral("FareTypeInfo"), 500, -9}},
        {"SaveAccount", disp::SaveAccount, "",
         padded({kAdmin, kAdmin, QString(), 0, QStringLiteral("0000100004"), QStringLiteral("AAAAAAC"), QStringLiteral("工行")}, 18,
                {{8, QStringLiteral("10401")}})},
        {"SaveMemo", disp::SaveMemo, "", padded({kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAADA"), QStringLiteral("2026-01-02")}, 16)},
        {"DeleteBasicRecord", disp::DeleteBasicRecord,
         "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, LongName) VALUES ('00007', '00000', 1, 'gone')",
         {kAdmin, kAdmin, QStringLiteral("00007"), QStringLiteral("AAAAAFT"), -9}},
        {"MoveBasicRecord", disp::MoveBasicRecord,
         "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, LongName) VALUES ('00006', '00000', 1, 'class'), ('00008', '00000', 1, 'moved')",
         {kAdmin, kAdmin, QStringLiteral("AAAAAFT"), QStringLiteral("00006"), kAdmin, QStringLiteral("00008"), 1, -9}},
        {"MergeBasicRecord", disp::MergeBasicRecord,
         "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, LongName) VALUES ('00003', '00000', 1, 'kept'), ('00004', '00000', 1, 'merged');"
         "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '00004', '00001', 1, 2)",
         {kAdmin, kAdmin, QStringLiteral("00004"), QStringLiteral("00003"), QStringLiteral("AAAAAFT"), -9}},
        {"SendInternalMessage", disp::SendInternalMessage, "",
         padded({kAdmin, kAdmin, kAdmin, kAdmin, QStringLiteral("2024-03-01 08:00:00"), 0, QString(), 0, 0,
                 QStringLiteral("消息内容"), QString(), QString(), QString(), QString(), QStringLiteral("hello"), QString(),
                 QString(), QString(), QString()},
                20),
         1},
        {"SaveIncomingCall", disp::SaveIncomingCall, "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('CW1', '00000', 'caller')",
         {kAdmin, kAdmin, QStringLiteral("A"), 0, QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("13800000000"),
          QStringLiteral("线路1"), QStringLiteral("CW1"), QStringLiteral("张三"), QStringLiteral("客户询价"), QString(), kAdmin, 1, -9},
         1},
        {"SaveIncomingConfig", disp::SaveIncomingConfig, "", {kAdmin, kAdmin, 0, 1, 1, 1, QString(), -9}},
        {"SaveServiceRecord", disp::SaveServiceRecord, "",
         padded({kAdmin, kAdmin, 1, 0, 0, QStringLiteral("TS-1"), QStringLiteral("2024-05-01 09:00:00"), QString(), QString(), QString(),
                 QString(), 1.0, QString(), QString(), QStringLiteral("noisy"), QString(), QString(), QString(), QString(), QString(),
                 kAdmin, QStringLiteral("C")},
                23),
         1},
        {"SaveAfterSaleRecord", disp::SaveAfterSaleRecord, "",
         [] {
             // Starts with 43 empty strings, positions 0 to 42, where padded() would fill in
             // integer zeros. The positions not named below are therefore sent as empty text.
             QVariantList a(43, QString());
             // Assigns from right to left, so both leading arguments become the administrator's
             // id.
             a[0] = a[1] = kAdmin;
             a[2] = 1;
             a[3] = 0;
             a[4] = QStringLiteral("WX000001");
             // These four positions are sent as booleans, since the empty string they would
             // otherwise hold is of another type.
             for (int i : {15, 16, 17, 18})
                 a[i] = false;
             // These four are sent as numbers. They share the value 12.5, so the case shows that
             // the record is written but would not notice two of them changing places.
             for (int i : {31, 32, 33, 41})
                 a[i] = 12.5;
             // Position 42 is the last of the 43 and takes the result, which the case expects to
             // be 1 and reads from the end of the list.
             a[42] = -9;
             // The lambda is called on the spot, so the table holds the finished list and not a
             // function. A statement block like this is the way to set single positions inside the
             // initializer of the array.
             return a;
         }(),
         1},
        {"DeleteServiceRecord", disp::DeleteServiceRecord,
         "INSERT INTO tv_service_record (IndexID, Kind, CompanyID, RecordTime) VALUES (4, 'B', '00001', '2024-05-01 09:00:00')",
         {kAdmin, kAdmin, QStringLiteral("B"), 4, -9}},
        {"QueryProduceTemplates", disp::QueryProduceTemplates,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('PT1', '00000', 'made');"
         "INSERT INTO tv_prod_template (ID, CompanyID, Name, WareID) VALUES (5, '00001', 'old', 'PT1');"
         "INSERT INTO tv_prod_template_row (ID, TemplateID, WareID, Quantity) VALUES (6, 5, 'PT1', 2)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("D"), QStringLiteral("Master"), QStringLiteral("5"), QString(), QString(), 0, 0,
          QString(), QString(), 0, 0, 0, 0, QString(), QString(), QString(), QString(), -9}},
        {"SaveBlackList", disp::SaveBlackList, "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('CW2', '00000', 'listed')",
         {kAdmin, kAdmin, 0, QStringLiteral("A"), 1, QStringLiteral("CW2"), QStringLiteral("rude"), -9}},
        {"SaveRightApplication", disp::SaveRightApplication,
         "INSERT INTO tv_right_application (IndexID, CompanyID, ApplyPersonID, ApplyDate, \"LIMIT\") VALUES (1, '00001', '00009', '2024-03-01', '0101')",
         padded({kAdmin, kAdmin, QStringLiteral("A"), 1, QString(), QString(), QString(), QStringLiteral("2024-03-02"), kAdmin, kAdmin,
                 QStringLiteral("ok"), 1, 1, QString()},
                15)},
        {"SetRecordRights", disp::SetRecordRights, "",
         {QStringLiteral("00009"), QStringLiteral("AAAAAFT"), kAdmin, 1, 0, 1, 1, 1, -9}},
        {"MonthClose", disp::MonthClose, "", {kAdmin, kAdmin, QStringLiteral("12月"), QStringLiteral("2099-12-31"), QStringLiteral("2100-01-01"), -9}},
        {"UndoMonthClose", disp::UndoMonthClose,
         "INSERT INTO AAAAADF (Period, StartDate, EndDate, Closed) VALUES (1, '2023-01-01', '2023-01-31', 1);"
         "UPDATE AAAAAFH SET Value = '2' WHERE Name = 'PERIOD'",
         {-9},
         1},
        {"RepairBasicData", disp::RepairBasicData,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, NodeSum) VALUES ('RW1', '00000', 'class', 3);"
         "INSERT INTO AAAAAEY (WareID, StockID, Quantity, SumTo) VALUES ('RW1', 'K1', 0, 0)",
         {kAdmin, kAdmin, 1, 0, -9}},
        {"YearEndClose", disp::YearEndClose,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAABG (BillID, BillType, Draft, Date) VALUES (9911, 112, 2, '2024-02-01');"
         "INSERT INTO AAAAAEY (WareID, StockID, Quantity, Price, SumTo) VALUES ('W', 'K', 2, 3, 6)",
         {kAdmin, kAdmin, 1, 1, -9}},
        {"SystemRebuild", disp::SystemRebuild,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, Date) VALUES (9901, 112, 2, '2024-02-01');"
         "INSERT INTO AAAAAAP (BillDetailID, BillID, BillType, WareID, Quantity) VALUES (9902, 9901, 112, 'W', 1);"
         "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (9903, 111, 0)",
         {kAdmin, kAdmin, -1, 1, -1, 1, 1, -9}},
        {"YearEndKeepBills", disp::YearEndKeepBills,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAADF (Period, StartDate, EndDate, Closed) VALUES (1, '2023-01-01', '2023-01-31', 1)",
         {kAdmin, kAdmin, -9}},
        {"RunServerScript", disp::RunServerScript, "UPDATE AAAAAFH SET Value = 'MV9.22' WHERE Name = 'TabVersion'",
         {QStringLiteral("MV"), QStringLiteral("Data"), QStringLiteral("UpgradeTabMV"), QStringLiteral("ZIP"), -9, QString()}, 0, 4,
         -104},   // a package whose SQL fails, whatever the cause, is told with its text
        {"YearEndToDate", disp::YearEndToDate,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'; UPDATE AAAAAFT SET CostingMode = 0;"
         "INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('00001', 'W', 'K', 3, 2, 6);"
         "INSERT INTO AAAAADF (Period, StartDate, EndDate, Closed) VALUES (1, '2023-01-01', '2023-01-31', 1)",
         {kAdmin, kAdmin, -1, 1, QString(), -9}},
        // Client SQL is no registry write: a batch is atomic in the T-SQL layer's own savepoint.
        {"ExecSQL batch", disp::ExecSQL, "",
         {QStringLiteral("UPDATE AAAAAFH SET Value = 'x' WHERE Name = 'TestSetting'\n"
                         "INSERT INTO AAAAAFH (Name, Value) VALUES ('TestBatch', 'y')"),
          -9}},
        {"QueryWarePrices W", disp::QueryWarePrices, "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('PW1', '00000', 'w')",
         padded({kAdmin, kAdmin, QStringLiteral("W"), QStringLiteral("PW1"), QString(), QString(), QString(), QString(), QString(),
                 QString(), 12.5, 11.0}, 32, {{21, QString()}, {22, QString()}, {25, 9.5}})},
        {"ClientWarePrice W", disp::ClientWarePrice, "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('PW2', '00000', 'w')",
         padded({kAdmin, kAdmin, QStringLiteral("W"), QStringLiteral("PW2"), QStringLiteral("C1"), QString(), 4.0, 6.0, 1.0, 0.9,
                 QString(), QString()}, 16)},
        {"AddClientWarePrice", disp::AddClientWarePrice,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('PW3', '00000', 'w');"
         "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, Date) VALUES (31, 112, 2, 'C1', '2024-03-01');"
         "INSERT INTO AAAAAAP (BillID, BillType, WareID, UnitID, Quantity, TaxPrice, TaxSumTo) VALUES (31, 112, 'PW3', '', 2, 5, 10)",
         {kAdmin, kAdmin, QStringLiteral("PW3"), QStringLiteral("C1"), QString(), -9}, 1},
        {"WareMultiNumber U", disp::WareMultiNumber, "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('PW4', '00000', 'w')",
         {kAdmin, kAdmin, QStringLiteral("C1"), QStringLiteral("PW4"), QStringLiteral("X-1"), QStringLiteral("U"), -9}},
        {"SaveMemberType", disp::SaveMemberType, "",
         {kAdmin, kAdmin, QStringLiteral("A"), 0, QStringLiteral("金卡"), 90, true, true, 0.0, 0, QString(), QString(), 10.0, 1.0, 0.0,
          QStringLiteral("MemberPrice1"), false, QStringLiteral("0,99.99,100;100,1000,95"), QString(), -9},
         1},
        {"SaveMemberCard", disp::SaveMemberCard, "",
         padded({kAdmin, kAdmin, QStringLiteral("A"), 0, QStringLiteral("WC1"), 1, QString(), QString(), QString(), QString(),
                 QString(), QString(), QString(), QStringLiteral("pw"), 0, 20.0, 0, 0, QString()},
                20),
         1},
        {"ChangeCardPassword", disp::ChangeCardPassword, "", {kAdmin, kAdmin, 1, QStringLiteral("pw"), QStringLiteral("pw2"), -9}},
        {"ChangeStoredValue", disp::ChangeStoredValue, "", {kAdmin, kAdmin, 1, 50.0, 1, 0, QString(), 0.0, 0, -9}},
        {"MarkCardChipWritten", disp::MarkCardChipWritten,
         "INSERT INTO AAAAACR (LogID, CardID, Kind, SumTo, ChipOwed) VALUES (9001, 1, 4, 5, 1)", {kAdmin, kAdmin, 1, 9001, -9}},
        {"ChangePoints", disp::ChangePoints, "", {kAdmin, kAdmin, 1, 5.0, 1, QString(), 0.0, -9}},
        {"ChangeFreeUses", disp::ChangeFreeUses, "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('FW1', '00000', 'free')",
         {kAdmin, kAdmin, 1, QStringLiteral("FW1"), 2, 0, -9}},
        {"SetCardState", disp::SetCardState, "", {kAdmin, kAdmin, 1, 2, -9}},
        {"SavePromotionPlan", disp::SavePromotionPlan, "",
         {kAdmin, kAdmin, 0, QStringLiteral("特价"), QStringLiteral("P"), QStringLiteral("K1"), QString(), QStringLiteral("2024-03-01"),
          QStringLiteral("2024-03-31"), QString(), QString(), 0, 0, QString(), 0, QString(), -9}},
        {"SavePromotionLine", disp::SavePromotionLine,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('PMW1', '00000', 'w');"
         "INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (7, 'p', 'P')",
         {kAdmin, kAdmin, 7, 1, QStringLiteral("PMW1"), 0, 4.0, 5.0, 0.0, 0.0, 0.0, 0.0, 0.0, QString(), -9}},
        {"DeletePromotionPlan", disp::DeletePromotionPlan,
         "INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (8, 'p', 'P'); INSERT INTO AAAAAFL (PlanID, WareID) VALUES (8, 'x')",
         {kAdmin, kAdmin, 8, -9}},
        {"SetPromotionPlanStop", disp::SetPromotionPlanStop, "INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (9, 'p', 'P')",
         {kAdmin, kAdmin, 9, 1, -9}},
        {"SaveOpeningRow", disp::SaveOpeningRow,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('OW001', '00000', 'opening');"
         "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('OS001', '00000', 'store')",
         {kAdmin, kAdmin, 0, 0, QStringLiteral("0000100001"), QStringLiteral("OW001"), QString(), QString(), QStringLiteral("OS001"),
          QString(), QStringLiteral("00"), 2.0, 0.0, 5.0, 10.0, QString(), QString(), QString(), QString(), QString(), 0, QString(),
          QStringLiteral("S1\r\r"), 0.0, -9}},
        {"SaveOpeningRow account", disp::SaveOpeningRow,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT OR REPLACE INTO AAAAAAA (CompanyID, AccountID, SumTo00, SumTo) VALUES ('00001', '0000100003', 5, 5)",
         {kAdmin, QStringLiteral("00001"), 0, 0, QStringLiteral("0000100003"), QString(), QString(), QString(), QString(), QString(),
          QStringLiteral("00"), 0.0, 0.0, 0.0, 12.5, QString(), QString(), QString(), QString(), QString(), 0, QString(), QString(), 0.0,
          -9}},
        {"SaveOpeningRow partner", disp::SaveOpeningRow,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('OC001', '00000', 'partner')",
         {kAdmin, QStringLiteral("00001"), 0, 0, QStringLiteral("0000100005"), QString(), QStringLiteral("OC001"), QString(), QString(),
          QString(), QStringLiteral("00"), 300.0, 0.0, 0.0, 300.0, QString(), QString(), QString(), QString(), QString(), 0, QString(),
          QString(), 0.0, -9}},
        {"SaveOpeningEntrustRow", disp::SaveOpeningEntrustRow,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('OC001', '00000', 'partner');"
         "INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('OW001', '00000', 'opening')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("OW001"), QStringLiteral("OC001"), 5.0, 0.0, 200.0, QString(), QString(),
          QString(), QString(), QString(), 200.0, 1, 0.0, 200.0, QStringLiteral("E1\r\rE2\r\r"), -9}},
        {"OpenStockBatches W", disp::OpenStockBatches, "INSERT INTO AAAAAFB (WareID, StockID, Quantity) VALUES ('OW001', 'OS001', 1)",
         {kAdmin, kAdmin, QStringLiteral("W"), QStringLiteral("AAAAAFB"), QStringLiteral("OW001"), QString(), QStringLiteral("OS001"),
          QString(), QString(), -9}},
        // The stock count's last: the ids and wares they add change no case above.
        {"SaveStockCheckRows", disp::SaveStockCheckRows, "",
         {kAdmin, QStringLiteral("00001"), kAdmin, QStringLiteral("CS1"), QStringLiteral("2024-03-05"), 11,
          QStringLiteral("\x1f" "CW1\x1f" "5\x1f" "0\x1f" "0\x1f" "0\x1f" "3\x1f" "0\x1f\x1f\x1f\x1f\x1f\x1f" "24\x1f" "S2\r\r1\r\x1f\x1e"), -1, -9},
         1},
        {"ImportStockCheckRow", disp::ImportStockCheckRow,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, BarCode) VALUES ('CW5', '00000', 'counted by terminal', 'CB5');"
         "UPDATE AAAAAEO SET CodeName = 'CSC' WHERE SelfID = 'CS1'",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("store"), QStringLiteral("CSC"), QStringLiteral("CB5"), 2.0, 77, -9}},
        {"ImportStockCheckRows", disp::ImportStockCheckRows,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, BarCode) VALUES ('CW6', '00000', 'counted by terminal', 'CB6');"
         "UPDATE AAAAAEO SET CodeName = 'CSC' WHERE SelfID = 'CS1'",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("store"), QStringLiteral("CSC"), 77, QStringLiteral("CB6\x1f" "2\x1f\x1e"), -1, -9}, 1},
        {"PrepareStockCheck", disp::PrepareStockCheck,
         "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', 'CW5', 'CS1', 3, 30)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("A"), QStringLiteral("2024-04-01"), QStringLiteral("CS1"), -9}},
        {"CreateProfitLossBills", disp::CreateProfitLossBills,
         "INSERT INTO AAAAABJ (BillID, BillType, Draft, CompanyID, StockID, Date) VALUES (700, 300, 0, '00001', 'CS1', '2024-04-01');"
         "INSERT INTO AAAAAAX (BillDetailID, BillID, WareID, StockID, Quantity) VALUES (701, 700, 'CW5', 'CS1', 1)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("PD"), 1, QString(), QStringLiteral("CS1"), QStringLiteral("2024-04-30"), 0, 1, 1, -9},
         1, -1, -3},
        {"SetWarningState change", disp::SetWarningState,
         "INSERT INTO tv_warning_delay (DelayID, Kind, RecordID, DelayMode) VALUES (77, 5, '9301', 1)",
         {kAdmin, kAdmin, 1, 77, 5, QString(), 2, QStringLiteral("2025-06-20"), -9}},
        {"SaveWareStockLimits store", disp::SaveWareStockLimits,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('LW001', '00000', 'w');"
         "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('LS001', '00000', 's')",
         {kAdmin, kAdmin, QStringLiteral("LW001"), QStringLiteral("LS001"), 10.0, 2.0, -9}},
        {"QueryWareDailyStat watch", disp::QueryWareDailyStat,
         "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('DW001', '00000', 'w')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("A"), QStringLiteral("DW001"), 1, QStringLiteral("2025-01-01"),
          QStringLiteral("2025-01-31"), -9}},
        // The statement's marks, invoiced amounts and groups on a posted sale's row.
        {"SaveCollateRow", disp::SaveCollateRow,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, Date) VALUES (890, 115, 2, '00001', '2024-03-01');"
         "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo) VALUES (891, 890, 115, 'CW1', 1, 100)",
         {kAdmin, QStringLiteral("00001"), 115, 890, 891, 50.0, QStringLiteral("开了一半"), 1, -9}},
        {"SaveCollateGroupNo", disp::SaveCollateGroupNo,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, Date) VALUES (892, 115, 2, '00001', '2024-03-01');"
         "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo) VALUES (893, 892, 115, 'CW1', 1, 100)",
         {kAdmin, QStringLiteral("00001"), 893, 3, QStringLiteral("第三组"), QStringLiteral("aaaaabb"), -9}},
        // A partner's limits in a company, and the ageing brackets appended and deleted.
        {"SavePartnerLimits", disp::SavePartnerLimits, "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('LC001', '00000', 'limited')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("LC001"), 500.0, 200.0, -9}},
        {"AgeingSettings A", disp::AgeingSettings, "",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("1至30天"), 30, QStringLiteral("A"), -9}},
        {"AgeingSettings D", disp::AgeingSettings,
         "INSERT OR REPLACE INTO tv_ageing (CompanyID, OrderNo, Title, Days) VALUES ('00001', 5, '121至150天', 30)",
         {kAdmin, QStringLiteral("00001"), QString(), 0, QStringLiteral("D"), -9}, 1},
        // A period of the fiscal calendar, a cash report's adjustments, a finance bill mapping.
        {"AccountPeriod I", disp::AccountPeriod,
         "DELETE FROM AAAAADF WHERE FiscalYear = '2031'; INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2031');"
         "INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES ('2031', 1, '2031-01-01', '2031-01-31', 0)",
         {kAdmin, QStringLiteral("00001"), 3, QStringLiteral("2031-03-01"), QStringLiteral("2031-03-31"), QStringLiteral("I"), -9}},
        {"QueryCashDayReport W", disp::QueryCashDayReport, "",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("W"), QStringLiteral("0000100003"), 5.0, 2.0, QStringLiteral("2024-03-01"),
          QStringLiteral("2024-03-31"), QString(), -9}},
        {"SaveAccountLink", disp::SaveAccountLink,
         "DELETE FROM AAAAADF WHERE FiscalYear = '2031'; DELETE FROM AAAAAFH WHERE Name = 'FiscalYear';"
         "INSERT INTO AAAAAGE (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', '1001', '库存现金')",
         {kAdmin, QStringLiteral("00001"), 0, QStringLiteral("115"), QStringLiteral("0000100003"), QStringLiteral("00001"), 0, -9}, 1},
        // A till's hung-up bill: taken by this till, and deleted.
        {"TakeHungUpBill", disp::TakeHungUpBill,
         "INSERT INTO AAAAABK (BillID, BillType, Draft, AuditingMan, CompanyID, Date) VALUES (880, 9, 4, '00000', '00001', '2024-03-01')",
         {kAdmin, kAdmin, 880, QString(), -9}},
        {"DeleteRetailBill", disp::DeleteRetailBill,
         "INSERT INTO AAAAABK (BillID, BillType, Draft, AuditingMan, CompanyID, Date) VALUES (882, 9, 4, '00000', '00001', '2024-03-01');"
         "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, Quantity) VALUES (883, 882, 9, 'CW1', 2)",
         {kAdmin, kAdmin, 882, -9}},
        // A ware's sales limits.
        {"SaveSaleLimit", disp::SaveSaleLimit, "INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('SL001', '00000', 'w')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("SL001"), 3.0, 4.0, 0.0, 0.0, -9}},
        // The tool store: a row added, its quantity set, deleted, and a journal entry.
        {"AddToolStock", disp::AddToolStock,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
         "INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('TW001', '00000', 'tool');"
         "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('TC001', '00000', 'holder')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("TW001"), QStringLiteral("TC001"), 3.0, 0.0, QStringLiteral("B1"),
          QStringLiteral("2026-01-02"), QString(), QString(), QString(), QStringLiteral("00002"), -9}},
        {"UpdateToolStockQuantity", disp::UpdateToolStockQuantity,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAAEQ (CompanyID, ClientID, WareID, StockType, BlockNumber, Quantity) VALUES "
         "('00001', 'TC002', 'TW002', '00002', 'B1', 4)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("TC002"), QStringLiteral("TW002"), QStringLiteral("00002"), QString(),
          QString(), QString(), QString(), QStringLiteral("B1"), 1.0, -9}},
        {"DeleteToolStock", disp::DeleteToolStock,
         "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
         "INSERT INTO AAAAAEQ (CompanyID, ClientID, WareID, StockType, BlockNumber, Quantity) VALUES "
         "('00001', 'TC003', 'TW003', '00002', 'B1', 4)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("TC003"), QStringLiteral("TW003"), QStringLiteral("00002"), QString(),
          QString(), QString(), QString(), QStringLiteral("B1"), -9}},
        {"SaveToolStock", disp::SaveToolStock, "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'",
         {kAdmin, QStringLiteral("00001"), 3, QStringLiteral("2026-03-04"), QStringLiteral("TW001"), kAdmin, -1.0, 0.0,
          QStringLiteral("B1"), QStringLiteral("2026-01-02"), QString(), QString(), QString(), QStringLiteral("m"),
          QStringLiteral("00002"), -9}},
        // The opening off-book stock: a row stored, one staged and committed, one removed, and
        // opening the books copying them.
        {"SaveOpeningOffBookRow", disp::SaveOpeningOffBookRow,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('OW001', '00000', 'lent');"
         "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('OC001', '00000', 'holder')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("OW001"), QStringLiteral("OC001"), 3.0, 0.0, QStringLiteral("B1"),
          QStringLiteral("2026-01-02"), QString(), QString(), QString(), QStringLiteral("00002"), -9}},
        // Staged for this connection's session, then committed by it.
        {"SaveOpeningOffBookRow staged", disp::SaveOpeningOffBookRow,
         "INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('OW002', '00000', 'lent')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("OW002"), QStringLiteral("31"), 2.0, 0.0, QString(), QString(), QString(),
          QString(), QString(), QStringLiteral("00002"), -9}},
        {"CommitOpeningOffBookRows", disp::CommitOpeningOffBookRows,
         "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('OC002', '00000', 'holder');"
         "INSERT INTO tv_offbook_opening (CompanyID, ClientID, WareID, StockType, Quantity) VALUES ('00001', 'OC002', 'OW9', '00002', 7)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("OC002"), QStringLiteral("31"), -9}},
        {"DeleteOpeningOffBookRow", disp::DeleteOpeningOffBookRow,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT INTO tv_offbook_opening (CompanyID, ClientID, WareID, StockType, BlockNumber, Quantity) VALUES "
         "('00001', 'OC003', 'OW003', '00002', 'B1', 4)",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("OC003"), QStringLiteral("OW003"), QStringLiteral("00002"), QString(),
          QString(), QString(), QString(), QStringLiteral("B1"), -9},
         1},
        {"OpenBooks off-book opening", disp::OpenBooks,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT INTO tv_offbook_opening (CompanyID, ClientID, WareID, StockType, BlockNumber, Quantity) VALUES "
         "('00001', 'OC004', 'OW004', '00002', 'B1', 4), ('', 'OC005', 'OW004', '00002', '', 1)",
         {kAdmin, kAdmin, 2026, QStringLiteral("2026-01-01"), 1, -9}, 0, -1, -2, {disp::SettleOpeningCapital, kAdmin, kAdmin, -9}},
        // The opening lent records: one stored by its code, one deleted, a staged batch committed.
        {"SaveLendBorrowRecord", disp::SaveLendBorrowRecord,
         "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
         "INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('LW001', '00000', 'lent');"
         "INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('LC001', '00000', 'borrower')",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("LC001"), QStringLiteral("LW001"), 2.0, 0.0, QStringLiteral("10"),
          QStringLiteral("9999999999"), QStringLiteral("5"), QString(), -9}},
        {"DeleteLendBorrowRecord", disp::DeleteLendBorrowRecord, "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("LC001"), QStringLiteral("LW001"), QStringLiteral("9999999999"), -9}},
        {"CommitLendBorrowBatch", disp::CommitLendBorrowBatch, "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'",
         {kAdmin, QStringLiteral("00001"), QStringLiteral("LC001"), QStringLiteral("9999999998"), QStringLiteral("77"), -9}, 0, -1, -2,
         {disp::SaveLendBorrowRecord, kAdmin, QStringLiteral("00001"), QStringLiteral("LC001"), QStringLiteral("LW001"), 1.0, 0.0,
          QStringLiteral("4"), QStringLiteral("77"), QStringLiteral("4"), QString(), -9}},
        // The salary books: an item added, renamed, given a formula that is saved and removed; a
        // base salary, a month's row and the next month copied from it; an unused item deleted.
        {"AddSalaryItem", disp::AddSalaryItem, "",
         {kAdmin, kAdmin, QStringLiteral("W津贴"), 1, 0, kAdmin, QStringLiteral("2026-01-01"), 1, -9}},
        {"AddSalaryItem deduction", disp::AddSalaryItem, "",
         {kAdmin, kAdmin, QStringLiteral("W扣款"), 0, 0, kAdmin, QStringLiteral("2026-01-01"), 1, -9}},
        {"SaveSalaryItem", disp::SaveSalaryItem, "",
         {kAdmin, kAdmin, QStringLiteral("W津贴"), QStringLiteral("W补贴"), 1, QStringLiteral("2026-01-02"), 5, -9}},
        {"AddSalaryFormula", disp::AddSalaryFormula, "", {kAdmin, kAdmin, QStringLiteral("W补贴"), QString(), 1, -9}},
        {"SaveSalaryFormula", disp::SaveSalaryFormula, "", {kAdmin, kAdmin, QStringLiteral("W补贴"), QStringLiteral("[基本工资]*0.1"), -9}},
        {"DeleteSalaryFormula", disp::DeleteSalaryFormula, "", {kAdmin, kAdmin, QStringLiteral("W补贴"), -9}},
        {"SaveBaseSalary", disp::SaveBaseSalary,
         "INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName, BasicWage) VALUES ('W0001', '00000', '工人', 3000)",
         {kAdmin, kAdmin, QStringLiteral("W0001"), 3500.0, -9}},
        {"SaveSalaryRow", disp::SaveSalaryRow, "", padded({kAdmin, kAdmin, QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("W0001"),
                                                           0.0, 0.0, 0.0, 100.0}, 39, [] {
                                                      // These are the overrides that padded() lays over
                                                      // its zeros for SaveSalaryRow. An invalid QVariant
                                                      // is no value at all, which differs from an amount
                                                      // of 0.
                                                      QHash<int, QVariant> empty;
                                                      // The head fills positions 0 to 8, ending with the
                                                      // 100.0, and position 38 of the 39 is the result.
                                                      // The 29 positions from 9 to 37 between them are the
                                                      // ones emptied here. If the head grows by a value,
                                                      // the start of this range has to move with it, or
                                                      // the new value is wiped.
                                                      for (int i = 9; i < 38; ++i)
                                                          empty.insert(i, QVariant());
                                                      // The hash is handed over as the last argument of
                                                      // padded(), which applies it after filling up with
                                                      // zeros and before it writes the result slot.
                                                      return empty;
                                                  }())},
        {"CopySalaryMonth", disp::CopySalaryMonth, "UPDATE AAAAADG SET Abdicate = 1 WHERE SelfID NOT IN ('00000', 'W0001') AND NodeSum = 0",
         {kAdmin, kAdmin, QStringLiteral("2026"), QStringLiteral("04"), -9}, 1},
        {"DeleteSalaryItem", disp::DeleteSalaryItem, "", {kAdmin, kAdmin, QStringLiteral("W扣款"), -9}},
        // An invoicing batch issued to the session, and a posted sale gathered in it.
        {"NewInvoiceBatch", disp::NewInvoiceBatch, "", {kAdmin, kAdmin, 0, -9}, 0, 3},
        {"AddBillToInvoiceBatch", disp::AddBillToInvoiceBatch,
         "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, CompanyID, OldAbolish) VALUES (990001, 115, 2, 'IB-1', '00001', 'F')",
         {kAdmin, kAdmin, 1, 990001.0, -9}, 0, -1, -2, {disp::NewInvoiceBatch, kAdmin, kAdmin, 0, -9}},
    };

    // Every method flagged Writes has its case here.
    tarvo::registerAllMethods();
    // Method numbers as sets, so a method with several cases counts once and the two sides can be
    // compared and subtracted directly.
    QSet<int> writes, covered;
    // Compares against the full value of Writes and not against zero. Should the flag be made up
    // of several bits, a method that shares just some of them is not taken for a write.
    for (const tarvo::MethodInfo& m : tarvo::MethodRegistry::instance().registrations())
        if ((m.flags & tarvo::Writes) == tarvo::Writes)
            writes.insert(m.disp);
    // ExecSQL has a case in the table but isn't flagged as a write, so it is left out here.
    // Otherwise it would be reported as a case of no write method on each run.
    for (const Case& k : cases)
        if (k.disp != disp::ExecSQL)
            covered.insert(k.disp);
    // Turns a set of numbers into one line for the failure message. An empty set gives an empty
    // text, so the message shows at a glance which of its two halves has something to report.
    auto listed = [](const QSet<int>& s) {
        // A QSet has no order and can't be sorted in place, so its numbers are copied into a list
        // first.
        QList<int> l(s.begin(), s.end());
        // Sorted while they are still numbers: 9 comes before 112, whereas as text it would come
        // after. The message then reads the same on each run, although the order inside the hash
        // may change.
        std::sort(l.begin(), l.end());
        QStringList out;
        for (int d : l)
            out << QString::number(d);
        // Converted to std::string because a GoogleTest message is written through a standard
        // stream, which takes that type directly.
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // An EXPECT, so the cases still run when the two sets differ. A new method that is flagged
    // Writes but has no case appears in the first list; a case whose method has lost the flag
    // appears in the second. Either way the table or the flag has to be brought into line.
    EXPECT_TRUE(writes == covered) << "writes without a case: " << listed(writes - covered)
                                   << "; cases of no write method: " << listed(covered - writes);

    // One client session serves the whole table, and some cases depend on that.
    // SaveOpeningOffBookRow stages a row for this session and CommitOpeningOffBookRows, the next
    // case, commits it. A new connection for each case would lose such a batch between the two.
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // Goes through the table in its written order on the one account set. Bill 40 shows how far
    // this reaches: it is posted by PostSavedBill, copied to draft 52, given a new header and
    // reversed, and then removed by the second DeleteDraftBill case, while SubmitDraftBill goes on
    // with 52.
    for (const Case& k : cases) {
        // Run once for the case and outside the loop over the steps. A failed attempt has to leave
        // the set as it was, so the setup still stands for the next one, and inserting the same
        // rows again could break on their keys. The text is read as UTF-8 because some setups
        // contain Chinese names.
        if (*k.setup)
            server.sql(QString::fromUtf8(k.setup));
        // Sent on the same client as the case, so that whatever it stages or is issued belongs to
        // the session that uses it next. The fault hook isn't armed at this point and the answer
        // isn't looked at. A preparation that didn't work shows up later, when the case itself
        // returns something other than its expected result.
        if (!k.prepare.isEmpty())
            c.call(k.prepare.first().toInt(), k.prepare.mid(1));
        // Becomes true once a call has run to its end without meeting the fault. It says nothing
        // about whether the result was right, which has a check of its own.
        bool succeeded = false;
        // Counts the attempts on which the fault really struck. For a call that is let through on
        // attempt 6 this ends at 5.
        int failures = 0;
        // Attempt n makes the n-th database step of the call fail. A call of five steps fails on
        // attempts 1 to 5, and on attempt 6 there is no sixth step left to fail, so it runs
        // through. The limit of 1000 leaves room for calls of up to 999 steps and ends the loop
        // for one that keeps running into the fault.
        for (int step = 1; step <= 1000 && !succeeded; ++step) {
            // Taken before the hook is armed, because snapshot() works through tarvo::Db itself
            // and its own statements could otherwise be the ones to fail. It is taken afresh for
            // each attempt, so a change left behind is reported at the step that caused it and not
            // again at the steps after it.
            const auto before = snapshot();
            // The hook is set in this process while the call travels to the server through its
            // port, so the server has to run inside the test's process for the fault to reach it.
            tarvo::faulthook::arm(step);
            // Repeats the same arguments on each attempt. SaveBillMaster must still answer 9 when
            // it is let through at last, so the attempts that failed before it may not have used
            // up that number.
            const wire::Message m = c.call(k.disp, k.args);
            // Read before the hook is disarmed, so the answer is about this attempt whatever
            // disarming does to the hook's state.
            const bool fired = tarvo::faulthook::fired();
            // Has to come before the second snapshot. When the call ended short of the armed step,
            // the fault is still waiting, and the next database work in line would be the
            // snapshot's own checkpoint.
            tarvo::faulthook::disarm();
            // A reply of another kind has no result to read, so the test ends here. The cases that
            // follow aren't tried, as they build on what this one should have stored. The hook is
            // already disarmed at this point.
            ASSERT_EQ(m.kind, wire::Kind::Answer) << k.what << " step " << step;
            // Reads the last argument, or the position the case names when other values follow the
            // result. For GetNewBillNumber the slot goes out as an empty text and comes back as a
            // number, so toInt() serves for both ways of sending it.
            const int result = (k.resultAt < 0 ? m.answer.args.last() : m.answer.args.value(k.resultAt)).toInt();
            const auto after = snapshot();
            // The fault wasn't reached, so the call had fewer steps than this attempt's number and
            // did its work undisturbed. This decides between the two sets of checks; the result
            // alone couldn't, since a method that swallowed the fault might still answer with
            // success.
            if (!fired) {
                EXPECT_EQ(result, k.expect) << k.what;
                // Shows that the case tests something. A method that answered with success but
                // wrote nothing would pass all the comparisons after a failure, because there was
                // no change to undo. The rows are compared here and not the file, whose bytes may
                // differ without any change in the data.
                EXPECT_NE(after.second, before.second) << k.what << ": the call changed nothing";
                succeeded = true;
                // Leaves before the checks below, which apply to attempts that met the fault and
                // would demand an unchanged account set.
                break;
            }
            ++failures;
            // The failure has to reach the caller. A method that caught the error and answered 0
            // would be found here, even if the account set came through unchanged.
            EXPECT_TRUE(result == -2 || result == k.failure) << k.what << " step " << step << ": " << result;
            // Compared inside EXPECT_TRUE on purpose of the output: EXPECT_EQ would print the
            // contents of two whole database files when they differ. The message names the step
            // instead, which is enough to repeat the attempt.
            EXPECT_TRUE(after.first == before.first) << k.what << ": file changed after a failure at step " << step;
            // Says whether the data itself differs. If the comparison of the bytes fails and this
            // one passes, the rows are as before and something else in the file has moved, so the
            // two together narrow down what was left behind.
            EXPECT_EQ(after.second, before.second) << k.what << ": rows changed after a failure at step " << step;
        }
        // Fails when all 1000 attempts met the fault. The table then goes on to its next case
        // without this one's changes, so further failures after this message may simply follow
        // from it.
        EXPECT_TRUE(succeeded) << k.what;
        // Without this a call that did no database work through the hook would get by: the fault
        // would not strike on the first attempt, the count would stay 0 and no failure would have
        // been tried.
        EXPECT_GE(failures, 2) << k.what;   // at least its start and a write failed
    }
}
