// Form printing's look-ups on a real server: the company values (and nothing else of the
// settings), one client with its area and balances, one employee with its department, and ware
// details for a quoted id list, whose damage answers -1 and whose quotes never reach the SQL.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// These tests drive the printing calls through a real client connection and compare the answers
// with rows they seed themselves. SetUp fills the tables and opens the account set, after which a
// test reads an answer in one of two ways. A value handed back in an argument is taken from
// call(), while a row set takes two steps: the method's result code first, then a fetch of the
// named provider holding the prepared rows. The fetch must come after its own query and before the
// next one that prepares the same provider.
const QString kAdmin = QStringLiteral("00000");

class PrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unit rows of ware 0000100001 leave UnitName blank and carry only a UnitID, so its
        // unit names have to be looked up in AAAAAFN. Ware 0000100002 gets no unit rows and no
        // picture.
        server.sql(QStringLiteral(
            "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('CO_LongName', '澄屿商贸有限公司'), ('CO_Telephone', '0571-1234'), "
            "('SecretKey', 'hidden');"
            "INSERT INTO AAAAAAJ (SelfID, LongName) VALUES ('00009', '华东');"
            "INSERT INTO AAAAABY (SelfID, CodeName, LongName, AreaID, ReceiveSumTo, PayableSumTo) VALUES ('00901', 'K01', '华东文具', '00009', 120.5, 20);"
            "INSERT INTO AAAAABS (SelfID, LongName) VALUES ('00007', '销售部');"
            "INSERT INTO AAAAADG (SelfID, CodeName, LongName, BranchID, SaleBounty) VALUES ('00801', 'Z01', '张三', '00007', 0.05);"
            "INSERT INTO AAAAAFN (SelfID, LongName) VALUES ('00003', '支'), ('00004', '盒');"
            "INSERT INTO AAAAAFT (SelfID, CodeName, LongName, BarCode, UnitName0, PriceRetail) VALUES "
            "('0000100001', 'P01', '铅笔', '6901', '支', 1.5), ('0000100002', 'P02', '橡皮', '6902', '块', 2);"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('0000100001', 0, '00003', '', 1), "
            "('0000100001', 1, '00004', '', 12);"
            "INSERT INTO tv_record_picture (Kind, SelfID, Picture) VALUES ('P', '0000100001', X'FFD8FF00');"));
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }
    QVariantList call(int disp, const QVariantList& args)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void; a wrong kind is recorded and the arguments are still returned.
        const wire::Message m = c->call(disp, args);
        EXPECT_EQ(m.kind, wire::Kind::Answer);
        return m.answer.args;
    }
    // The first row of the prepared rows, by field name.
    QVariantMap firstRow(const QString& provider)
    {
        const wire::PacketData d = c->fetch(provider);
        QVariantMap row;
        // With no rows the map stays empty, so a caller's comparison fails instead of a cell being
        // read that is not there.
        if (d.rowCount > 0)
            for (int i = 0; i < d.fields.size(); ++i)
                row.insert(d.fields[i].name, d.cell(size_t(i)));
        return row;
    }
    // Declared before the client, so it is destroyed after it and outlives the connection.
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

} // namespace

TEST_F(PrintingTest, CompanyValuesOnlyAndEmptyForAnythingElse)
{
    // The key is sent in lower case although the row is stored as CO_LongName, so the look-up has
    // to ignore case. The value comes back in the second argument.
    EXPECT_EQ(call(disp::GetSystemValue, {QStringLiteral("co_longname"), QVariant()}).value(1).toString(), QStringLiteral("澄屿商贸有限公司"));
    EXPECT_EQ(call(disp::GetSystemValue, {QStringLiteral("CO_Faxes"), QVariant()}).value(1).toString(), QString());
    // This row does exist with the value 'hidden', so the empty answer shows the key being held
    // back, not missing.
    EXPECT_EQ(call(disp::GetSystemValue, {QStringLiteral("SecretKey"), QVariant()}).value(1).toString(), QString());
}

TEST_F(PrintingTest, OneClientOrEmployeeWithItsNames)
{
    // The trailing -9 equals none of the result codes expected in these tests, so a placeholder
    // coming back unchanged would fail the comparison.
    EXPECT_EQ(c->result(disp::QuerySingleBasicInfo, {kAdmin, QString(), QStringLiteral("B"), QStringLiteral("00901"), -9}), 0);
    QVariantMap b = firstRow(QStringLiteral("BasicProvider"));
    EXPECT_EQ(b.value(QStringLiteral("LongName")).toString(), QStringLiteral("华东文具"));
    EXPECT_EQ(b.value(QStringLiteral("AreaName")).toString(), QStringLiteral("华东"));
    EXPECT_DOUBLE_EQ(b.value(QStringLiteral("ReceiveSumTo")).toDouble(), 120.5);
    EXPECT_EQ(c->result(disp::QuerySingleBasicInfo, {kAdmin, QString(), QStringLiteral("E"), QStringLiteral("00801"), -9}), 0);
    QVariantMap e = firstRow(QStringLiteral("BasicProvider"));
    EXPECT_EQ(e.value(QStringLiteral("BranchName")).toString(), QStringLiteral("销售部"));
    EXPECT_EQ(e.value(QStringLiteral("CodeName")).toString(), QStringLiteral("Z01"));
    EXPECT_EQ(c->result(disp::QuerySingleBasicInfo, {kAdmin, QString(), QStringLiteral("B"), QStringLiteral("99999"), -9}), -1);
    // 00901 is a seeded client, so it is the kind X that is refused here, whereas the line above
    // refuses an unknown id.
    EXPECT_EQ(c->result(disp::QuerySingleBasicInfo, {kAdmin, QString(), QStringLiteral("X"), QStringLiteral("00901"), -9}), -1);
}

TEST_F(PrintingTest, WareDetailsForAQuotedListAndMalformedListsRefused)
{
    ASSERT_EQ(c->result(disp::PrintQueryBasicInfo, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("'0000100001','0000100002'"), -9}), 2);
    const wire::PacketData d = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(d.rowCount, 2);
    QStringList names;
    for (const wire::FieldDef& f : d.fields)
        names << f.name;
    // QStringList::contains compares case-sensitively by default, so the spelling matters, as in
    // the lower-case start of prepPrice6.
    for (const char* f : {"SelfID", "LongName", "EnglishName", "TrueCode", "Levels", "Unit1", "Unit2", "UnitRate1", "prepPrice6",
                          "MemberPrice3", "CustomField10", "UserImage"})
        EXPECT_TRUE(names.contains(QLatin1String(f))) << f;
    QVariantMap first;
    for (int i = 0; i < d.fields.size(); ++i)
        first.insert(d.fields[i].name, d.cell(size_t(i)));
    if (first.value(QStringLiteral("SelfID")).toString() == QLatin1String("0000100001")) {
        EXPECT_EQ(first.value(QStringLiteral("Unit1")).toString(), QStringLiteral("支"));
        // 盒 appears only in AAAAAFN under 00004, so this proves the look-up by UnitID; the rate 12
        // comes from the same unit row, number 1.
        EXPECT_EQ(first.value(QStringLiteral("Unit2")).toString(), QStringLiteral("盒"));
        EXPECT_DOUBLE_EQ(first.value(QStringLiteral("UnitRate1")).toDouble(), 12);
        EXPECT_EQ(first.value(QStringLiteral("UserImage")).toByteArray(), QByteArray::fromHex("FFD8FF00"));
    }
    // In turn: an id without quotes, a trailing comma, SQL after a closing quote, a doubled quote
    // inside an id, and a quoted empty id.
    for (const char* bad : {"0000100001", "'0000100001',", "'0000100001') OR ('1'='1", "'a''b'", "''"})
        EXPECT_EQ(c->result(disp::PrintQueryBasicInfo, {kAdmin, kAdmin, QStringLiteral("P"), QString::fromUtf8(bad), -9}), -1) << bad;
    // A wholly empty list is no error: it answers 0 rows, unlike the quoted empty id above.
    EXPECT_EQ(c->result(disp::PrintQueryBasicInfo, {kAdmin, kAdmin, QStringLiteral("P"), QString(), -9}), 0);
}

TEST_F(PrintingTest, BarcodeListHasARowPerWareOrPerColourAndSize)
{
    // Blue is inserted before red but has the higher ColOrder, so insertion order and ColOrder
    // disagree. Only ware 0000100002 gets the groups.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAACC (SelfID, CodeName, LongName) VALUES ('00001', 'R', '红'), ('00002', 'B', '蓝');"
        "INSERT INTO AAAAACA (GroupID, ColorID, ColOrder) VALUES ('G1', '00002', 2), ('G1', '00001', 1);"
        "INSERT INTO AAAAAEC (SelfID, CodeName, LongName) VALUES ('00001', 'M', '中');"
        "INSERT INTO AAAAAEA (GroupID, SizeID, ColOrder) VALUES ('S1', '00001', 1);"
        "UPDATE AAAAAFT SET ColorGroupID = 'G1', SizeGroupID = 'S1' WHERE SelfID = '0000100002';"));
    // Both ware ids begin with 00001. The plain ware gives one row and the grouped one 2 colours x
    // 1 size = 2, making 3.
    ASSERT_EQ(c->result(disp::QueryWareBarcodeList, {kAdmin, QString(), 1, QStringLiteral("00001"), -9}), 3);
    const wire::PacketData d = c->fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 3);
    QStringList codes;
    int csCol = -1;
    for (int i = 0; i < d.fields.size(); ++i)
        if (d.fields[i].name == QLatin1String("CSBarcode"))
            csCol = i;
    // Stops the test before a column index of -1 could be used below.
    ASSERT_GE(csCol, 0);
    for (int r = 0; r < d.rowCount; ++r)
        codes << d.cell(size_t(r * d.fields.size() + csCol)).toString();
    // The code is the ware's barcode, then the colour's and the size's CodeName: 6902 + R + M. Red
    // precedes blue, following ColOrder.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("6901"), QStringLiteral("6902RM"), QStringLiteral("6902BM")}));
    EXPECT_EQ(c->result(disp::QueryWareBarcodeList, {kAdmin, QString(), 1, QStringLiteral("0000100001"), -9}), 1);
    const int wares = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT")).toInt();
    // Text with a quote in it simply matches no ware and answers 0, and the unchanged count shows
    // that the statement inside it did not run.
    EXPECT_EQ(c->result(disp::QueryWareBarcodeList, {kAdmin, QString(), 1, QStringLiteral("'; DROP TABLE AAAAAFT; --"), -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT")).toInt(), wares);
}
