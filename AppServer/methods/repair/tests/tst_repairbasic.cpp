// The car-repair master data on a real server: what a new account set holds (payer classes, the
// look-up lists with the captions the forms read, the internal expense account); every kind read
// with the fragments the forms send, in every mode; paging over 25 cars ten at a time, past both
// ends; conditions that try to end the statement, write or read a password (refused, nothing
// fetched, nothing changed); the deletions' codes; the look-up lists in both modes with and
// without the auxiliary data's right; the saves of account types, faults, additional items and
// the vehicle part of a car.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// Goes out as both OperatorID and CompanyID, and the saves send the same text again in their fixed
// "00000" position after IndexID.
const QString kAdmin = QStringLiteral("00000");

// Compares names without regard to case, as cellOf does, and reports a missing column by returning
// false, so the caller decides whether that fails the test.
bool hasColumn(const wire::PacketData& p, const char* name)
{
    for (const auto& f : p.fields)
        if (f.name.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A cell by column name (UTF-8); a missing column fails the test.
QVariant cellOf(const wire::PacketData& p, int row, const char* name)
{
    // Cells lie row after row in one flat array, so the cell of a row and column is at row *
    // columns + column: with 6 columns, row 1 and column 2 give index 8. A row past the end yields
    // a null QVariant without failing the test, so check rowCount first where an empty answer
    // matters.
    for (int i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return row < p.rowCount ? p.cell(size_t(row) * p.fields.size() + i) : QVariant();
    ADD_FAILURE() << "no column " << name;
    return {};
}

// Builds the rights text of a limited operator from pairs of module and operation. An empty list
// gives an operator who holds nothing.
QString rightsOf(std::initializer_list<std::pair<int, int>> held)
{
    // Each of the 900 modules takes seven characters, one for each operation from 1 to 7. Module
    // 804 with operation 2 lands on 804 * 7 + 2 - 1 = 5629. The largest pair that fits is module
    // 899 with operation 7, at index 6299; nothing here checks the range.
    QString s(900 * 7, QLatin1Char('0'));
    for (auto [m, op] : held)
        s[m * 7 + op - 1] = QLatin1Char('1');
    return s;
}

// GoogleTest builds a new fixture object for each test, so each test gets its own server and
// freshly seeded data and may change rows without affecting the others. Within one test the
// changes add up, and several tests depend on that order.
class RepairBasicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected ids in the tests come from this seed. Cars 1 to 25 carry their number in
        // the code, the plate and the VIN; even cars belong to client 0000100002, odd ones to
        // 0000100001, and only car 7 has a plate with 京. Client 0000100003 is marked deleted.
        // Orders 501, 502 and 503 belong to cars 1, 2 and 3, and the last row, with RepairBillID
        // 503 and code 'P', makes the "not yet settled" conditions skip order 503. A new row here
        // can change id lists, counts and deletion codes in several tests.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, Telephone, Address) VALUES
  ('00001', '00000', 3, 1, 'KH', '客户', '', ''),
  ('0000100001', '00001', 0, 2, 'K01', '张三', '010-1', '北京东路1号'),
  ('0000100002', '00001', 0, 2, 'K02', '李四', '010-2', ''),
  ('0000100003', '00001', 0, 2, 'K03', '王五', '', '');
UPDATE AAAAABY SET Deleted = 1 WHERE SelfID = '0000100003';
INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'Y1', '员工一');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25)
INSERT INTO AAAABZI (IndexID, CodeName, LongName, VINNumber, ClientID, FactoryName, LinkMan, ReceiveManID)
  SELECT i, printf('%03d', i), CASE WHEN i = 7 THEN '京A1007' ELSE printf('沪B%04d', i) END, printf('VIN%05d', i),
         CASE WHEN i % 2 = 0 THEN '0000100002' ELSE '0000100001' END, '大众', '联系人', '00001' FROM n;
INSERT INTO AAAACAR (IndexID, CodeName, LongName) VALUES (1, 'G01', '发动机异响'), (2, 'G02', '刹车跑偏');
INSERT INTO AAAACAI (IndexID, CodeName, LongName, Bopomofo, TroubleID) VALUES (1, 'X01', '更换机油', 'GHJY', 1), (2, 'X02', '四轮定位', 'SLDW', -1);
INSERT INTO AAAACAN (IndexID, RepairID, CarClassName) VALUES (1, 1, '');
INSERT INTO AAAACAK (RepairTimeID, PartID) VALUES (1, '0000100001');
INSERT INTO AAAACAE (IndexID, CodeName, LongName, PlusCode) VALUES (1, 'F01', '洗车', 'OP');
INSERT INTO AAAABZW (IndexID, CodeName, LongName) VALUES (1, 'T01', '小保养');
INSERT INTO tv_repair_package_item (PackageID, RepairID) VALUES (1, 2);
INSERT INTO AAAABZO (IndexID, CarClassName, RepairID, BreakMileage) VALUES (1, '朗逸', 1, 5000), (2, '朗逸', 2, 10000);
INSERT INTO AAAABZQ (IndexID, CarID, RepairID, StandardID, PlanDate, ApplyBillID) VALUES
  (1, 3, 1, 1, '2026-01-01', 0), (2, 3, 2, 0, '2026-02-01', 0), (3, 4, 1, 0, '2026-03-01', 99);
INSERT INTO AAAACAG (IndexID, GroupName, RepairName, Work1ID, CheckOut1Per, Examine1Per) VALUES (1, '一组', '更换机油', '00001', 60, 40);
INSERT INTO AAAABXG (IndexID, ServiceType, RepairOverDays) VALUES (1, '维修', 3);
INSERT INTO AAAABZM (IndexID, CarID, TypeName, ClientID) VALUES (1, 5, '交强险', '0000100001');
INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, CarID) VALUES (1, 'V001', 1, 9);
INSERT INTO tv_repair_free_grant (IndexID, CardID, RepairID, FreeType, Quantity) VALUES (1, 1, 1, 0, 5);
INSERT INTO tv_repair_free_use (CardID, RepairID, Quantity, UseDate) VALUES (1, 1, 2, '2026-01-05');
INSERT INTO AAAAABG (BillID, BillType, Number, Date, ClientID, Draft) VALUES
  (501, 251, 'GD-001', '2026-01-02', '0000100001', 2), (502, 255, 'GD-002', '2026-01-03', '0000100002', 2), (503, 251, 'GD-003', '2026-01-04', '0000100001', 2);
INSERT INTO AAAABYW (STBillID, CarID, BillStep, OwnNumber, PSumTo, WSumTo, ServiceType) VALUES
  (501, 1, 9, 'Z1', 100, 0, '维修'), (502, 2, 5, 'Z2', 0, 50, '保养'), (503, 3, 2, 'Z3', 80, 0, '维修');
INSERT INTO AAAABYW (STBillID, RepairBillID, RepairAccountCode) VALUES (0, 503, 'P');
)"));
        // The client can only be built here, not as a member initializer without the server's
        // port, and it opens the account set after the seed has been written.
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }

    // 10000 and the rows it prepared.
    int open(QChar kind, QVariant boundary, QVariant mode, const QString& cond, wire::PacketData* rows = nullptr)
    {
        // Arguments follow the order of openRepairBasic; the final -9 fills the position of var
        // Result. Boundary and mode are variants so that a test can pass a number or a text.
        const int r = c->result(disp::OpenRepairBasic, {kAdmin, kAdmin, QString(kind), boundary, mode, cond, -9});
        // Fetches even after a refusal: answer() prepares an empty packet for a negative code, so
        // the caller sees no rows instead of those of an earlier call.
        const wire::PacketData p = c->fetch(QStringLiteral("BasicProvider"));
        if (rows)
            *rows = p;
        return r;
    }
    // Lists the ids in row order, so comparing the lists checks the sort order and duplicates as
    // well as membership. A row without an indexid value shows up as 0 rather than as an error.
    QList<qint64> ids(const wire::PacketData& p)
    {
        QList<qint64> out;
        for (const QVariantMap& m : rowsOf(p))
            out << m.value(QStringLiteral("indexid")).toLongLong();
        return out;
    }
    // Both ends are included, so range(21, 25) has five ids; a start above the end gives an empty
    // list.
    QList<qint64> range(qint64 from, qint64 to)
    {
        QList<qint64> out;
        for (qint64 i = from; i <= to; ++i)
            out << i;
        return out;
    }

    // The order of these two members matters: C++ destroys them in reverse, so the client goes
    // away while the server it is connected to still exists.
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

TEST_F(RepairBasicTest, NewSetHoldsPayerClassesLookupsAndTheInternalExpenseAccount)
{
    // The inner query sorts before group_concat joins the letters, so the text also fixes the
    // order of the system classes. Other tests build on it: class 1 is 'C', class 3 is 'W', and a
    // newly added class must get an id above 4.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(AccountCode, '') FROM (SELECT AccountCode FROM AAAABXD WHERE SysRow = 1 ORDER BY IndexID)"))
                  .toString(),
              QStringLiteral("CIWP"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE ParentID = '0000400003' AND LongName = '维修内部费用'")).toInt(), 1);
    // An exact count, so adding or removing a row under this PageID in a new set needs a change
    // here too.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADW WHERE PageID = 20")).toInt(), 23);

    struct Case
    {
        const char* list;
        QStringList columns;
    };
    // The captions double as column names in mode "C", which is how the forms find them. The check
    // below is for presence with exact spelling; further columns in a list do not fail it.
    const Case cases[] = {
        {"ManageChargeInfo", {"管理费代码", "管理费名称", "计算配件费", "计算工时费", "计算附加费", "管理费率"}},
        {"ChangeRateInfo", {"外币名称", "汇率"}},
        {"RegisterInfo", {"车牌前缀名称", "车牌前缀代码"}},
        {"ParentClassInfo", {"大类名称", "大类代码"}},
        {"SonClassInfo", {"小类名称", "小类代码"}},
        {"InsureBillStateInfo", {"保险理赔单状态"}},
        {"FactoryInfo", {"厂牌"}},
        {"CarStepInfo", {"进程名称"}},
        {"AAAAACC", {"颜色代码", "颜色名称"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list);
        ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("C"), QString::fromUtf8(k.list), -9}), 0);
        const wire::PacketData p = c->fetch(QStringLiteral("BasicProvider"));
        QStringList names;
        for (const auto& f : p.fields)
            names << f.name;
        for (const QString& col : k.columns)
            EXPECT_TRUE(names.contains(col)) << col.toStdString() << " in " << names.join(QLatin1Char(',')).toStdString();
    }
    // This list must come with its one row already filled, the home currency at a rate of 1, and
    // not just with the right columns.
    ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("C"), QStringLiteral("ChangeRateInfo"), -9}), 0);
    const wire::PacketData rate = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(rate.rowCount, 1);
    EXPECT_EQ(cellOf(rate, 0, "外币名称").toString(), QStringLiteral("人民币"));
    EXPECT_EQ(cellOf(rate, 0, "汇率").toDouble(), 1.0);
}

// Every kind, with each fragment the repair forms send, in the modes they use.
TEST_F(RepairBasicTest, EveryKindAnswersTheFragmentsTheFormsSend)
{
    // A row of the table is one call: the kind and mode, the fragment added to the kind's query,
    // and what must come back. The fragments use table aliases such as A, C and M, so those
    // aliases in the queries are part of the agreement with the client and cannot be renamed
    // freely.
    struct Case
    {
        char kind;
        int mode;
        const char* condition;
        QList<qint64> ids;   // the rows in order
        const char* column;  // a column the readers name, and its value in the first row
        // Compared as text, so a number is written as "1" or "5000". It is nullptr where no rows
        // are expected, and then only the column's presence is checked.
        const char* value;
    };
    // The same alias can mean different tables: for kind 'Y' C.LongName is the client's name, for
    // kind '5' it is the car's plate, so '%B0002%' finds order 502 through car 2. Lower-case
    // 'sldw' finds 'SLDW' because SQLite's LIKE ignores ASCII case. In the 'P' condition order 503
    // drops out through its settlement row and 502 because its PSumTo is 0, which leaves 501; for
    // 'W' no settlement row exists, and only 502 has a WSumTo.
    const Case cases[] = {
        {'Y', 1, " AND A.IndexID = 3 ", {3}, "cLongName", "张三"},
        {'Y', 1, " AND A.IndexID = 3 ", {3}, "ReceiveManName", "员工一"},
        {'Y', 1, " And (A.CodeName Like '%京%' or A.LongName Like '%京%' or VinNumber Like '%京%' or C.LongName Like '%京%') ", {7}, "LongName", "京A1007"},
        {'Y', 4, " And (C.LongName Like '%李四%') ", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}, "cCodeName", "K02"},
        {'Y', 1, " And c.CodeName like '%K01%' ", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25}, "Address", "北京东路1号"},
        {'Y', 3, "", {9}, "VipCardID", "1"},
        {'J', 1, " And (A.CodeName Like '%sldw%' or A.LongName Like '%sldw%' or A.Bopomofo Like '%sldw%') ", {2}, "LongName", "四轮定位"},
        {'J', 4, "", {1, 2}, "TroubleName", "发动机异响"},
        {'Q', 1, " And (A.CodeName Like '%刹车%' or A.LongName Like '%刹车%') ", {2}, "CodeName", "G02"},
        {'X', 1, " And (A.CodeName Like '%F01%') ", {1}, "PlusCode", "OP"},
        {'V', 1, " AND AccountCode = 'C'", {1}, "CodeName", "C"},
        {'V', 1, " And AccountCode = 'W' ", {3}, "Formula", "公式"},
        {'4', 1, "", {1}, "LongName", "小保养"},
        {'3', 1, " AND A.CarClassName = '朗逸' AND A.RepairID = 2 ", {2}, "rCodeName", "X02"},
        {'N', 4, " And ApplyBillID = 0 ", {1, 2}, "rLongName", "更换机油"},
        {'N', 4, " And A.CarID = 3 ", {1, 2}, "mLongName", "张三"},
        {'N', 4, " AND A.CarID = 3 AND ApplyBillID = 0 ", {1, 2}, "cLongName", "沪B0003"},
        {'A', 1, "", {1}, "Work1Name", "员工一"},
        {'B', 1, "", {1}, "RepairOverDays", "3"},
        {'I', 1, "", {1}, "CarPlateNo", "沪B0005"},
        {'F', 1, " AND A.CardID = 1 ", {1}, "AlreadyQuantity", "2"},
        {'5', 1, " And (A.Number Like '%GD-00%') ", {501, 502, 503}, "mLongName", "张三"},
        {'5', 1, " And (c.LongName Like '%B0002%') ", {502}, "Number", "GD-002"},
        {'5', 4,
         " AND BillType IN (251, 255) AND BillID NOT IN (SELECT RepairBillID FROM AAAABYW WHERE RepairAccountCode = 'P') AND PSumTo <> 0 ",
         {501}, "OwnNumber", "Z1"},
        {'5', 4,
         " AND BillType IN (251, 255) AND BillID NOT IN (SELECT RepairBillID FROM AAAABYW WHERE RepairAccountCode = 'W') AND WSumTo <> 0 ",
         {502}, "ServiceType", "保养"},
        {'D', 1, " AND A.BillID = 501 ", {}, "rCodeName", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.kind) + " " + k.condition);
        wire::PacketData p;
        // Mode 3 reads the single row named by the boundary, here car 9, the one car with a member
        // card. The other modes start from 0, before the first id.
        ASSERT_EQ(open(QLatin1Char(k.kind), k.mode == 3 ? 9 : 0, k.mode, QString::fromUtf8(k.condition), &p), 0);
        EXPECT_EQ(ids(p), k.ids);
        // Checked for empty answers as well, since a packet without rows must still describe its
        // columns for the reader.
        EXPECT_TRUE(hasColumn(p, k.column)) << k.column;
        if (k.value && p.rowCount > 0)
            EXPECT_EQ(cellOf(p, 0, k.column).toString(), QString::fromUtf8(k.value));
    }
    // The car record has every column the car loader copies.
    wire::PacketData car;
    ASSERT_EQ(open(QLatin1Char('Y'), 0, 1, QStringLiteral(" AND A.IndexID = 3 "), &car), 0);
    // EXPECT lets the loop go on after a failure, so one run names every column that is absent.
    for (const char* col : {"IndexID", "VinNumber", "LongName", "OwnNumber", "ClientID", "cCodeName", "cLongName", "LinkMan", "LinkManSex",
                            "LinkManTelephone", "LinkManMovephone", "LinkManAddress", "Address", "PostalCode", "Telephone", "Movephone",
                            "ApplyPriceMode", "PreReceiveSumTo", "ReceiveSumTo", "CarTypeName", "FactoryName", "BrandName", "CarClassName",
                            "CarColorName", "CarYearName", "EngineType", "EngineNo", "CarcaseCode", "SaleDate", "MileageOnSale", "BoxNo",
                            "LastInDate", "LastInMileage", "ShouldMaintDate", "ShouldMaintMileage", "SaleCompany", "InsureID", "iLongName",
                            "InsureNo", "LinkManCertNo", "EconomyManID", "EconomyMan", "ReceiveManID", "ReceiveManName", "DriverName",
                            "DriverMovephone", "InsurePersonID", "InsurePersonName", "InsurePersonphone"})
        EXPECT_TRUE(hasColumn(car, col)) << col;
}

TEST_F(RepairBasicTest, PagesOfTenOverTwentyFiveCarsStayFullPastEitherEnd)
{
    // Ten rows a page make 25 cars two full pages and a short one. openRepairBasic reads the page
    // size on each call, so the setting works at once, without a new connection.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BasicRowCount', '10')"));
    struct Case
    {
        qint64 boundary;
        int mode;
        QList<qint64> ids;
    };
    // Mode 1 starts at the boundary itself, mode 2 after it and mode 0 before it. A page may be
    // short only while rows remain ahead: after 20 there are five, so 21 to 25 come back, but
    // after 25 there are none and the last ten, 16 to 25, are given. Going back from 6 finds only
    // five rows, so the page is filled up to 1 to 10.
    const Case cases[] = {
        {0, 1, range(1, 10)},   // the first page
        {10, 2, range(11, 20)}, // forward
        {20, 2, range(21, 25)}, // the last, short page
        {25, 2, range(16, 25)}, // past the end: the last full page
        {21, 0, range(11, 20)}, // back
        {11, 0, range(1, 10)},  // back to the first page
        {1, 0, range(1, 10)},   // past the start: the first full page
        {6, 0, range(1, 10)},   // fewer than a page before: the first full page
        {12, 1, range(12, 21)}, // from a boundary
        {99, 1, range(16, 25)}, // from beyond the last row
        {13, 3, {13}},          // one row
        {0, 4, range(1, 25)},   // all
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("boundary %1 mode %2").arg(k.boundary).arg(k.mode).toStdString());
        wire::PacketData p;
        ASSERT_EQ(open(QLatin1Char('Y'), k.boundary, k.mode, QString(), &p), 0);
        EXPECT_EQ(ids(p), k.ids);
    }
    // A condition that matches nothing gives an empty page, whatever the mode.
    wire::PacketData none;
    // Going forward from 10 with no match leads to the fallback to the last page. That fallback
    // must keep the condition, or cars 16 to 25 would appear here.
    ASSERT_EQ(open(QLatin1Char('Y'), 10, 2, QStringLiteral(" AND A.LongName = '无此车' "), &none), 0);
    EXPECT_EQ(none.rowCount, 0);
    // Blank or bad setting: pages of 100.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = 'x' WHERE Name = 'BasicRowCount'"));
    // All 25 cars on one page prove that the old size of ten is no longer in force; with so few
    // cars the limit of 100 itself is not reached.
    wire::PacketData all;
    ASSERT_EQ(open(QLatin1Char('Y'), 0, 1, QString(), &all), 0);
    EXPECT_EQ(all.rowCount, 25);
}

TEST_F(RepairBasicTest, BadConditionsAndArgumentsAreRefusedAndChangeNothing)
{
    // Gives the subquery on K.Password a row that would match 'h%'. If that read were allowed, the
    // condition would hold and cars would come back, so the refusal cannot be confused with an
    // empty result.
    server.sql(QStringLiteral("UPDATE AAAAACW SET Password = 'hash-of-card' WHERE CardID = 1"));
    // Taken after the password update, because the digest is compared again once all the calls
    // have run and that update must not count as a difference.
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        QVariant kind, boundary, mode;
        const char* condition;
        int code;
    };
    // The code tells which step refused the call. -109 comes first, for a kind that is unknown;
    // kindArg turns both "" and "YY" into a null character because neither is one character long.
    // -1 stands for arguments: "abc" and "x" are not integers, while 7 and -1 are integers but not
    // modes. -2 stands for a condition that is refused or does not compile.
    const Case cases[] = {
        {"Y", 0, 1, "; DELETE FROM AAAABZI", -2},
        {"Y", 0, 1, " AND 1=1; DELETE FROM AAAABZI", -2},
        {"Y", 0, 1, " AND 1=1 ; UPDATE AAAABZI SET LongName = 'x'", -2},
        {"Y", 0, 1, " AND A.IndexID IN (SELECT IndexID FROM AAAABZI) ) UNION SELECT * FROM AAAABZI --", -2},
        {"Y", 0, 1, " AND 1=1 UNION SELECT * FROM AAAABZI", -2},
        {"Y", 0, 1, " AND EXISTS (SELECT 1 FROM AAAAACW K WHERE K.Password LIKE 'h%')", -2},
        {"Y", 0, 1, " AND A.LongName IN (SELECT [PASSWORD] FROM AAAAACV)", -2},
        {"Y", 0, 1, " OR 1=1", -2},
        {"Y", 0, 1, " AND A.NoSuchColumn = 1", -2},
        {"Y", 0, 1, " AND (1=1", -2},
        {"Y", 0, 7, "", -1},
        {"Y", 0, -1, "", -1},
        {"Y", "abc", 1, "", -1},
        {"Y", 0, "x", "", -1},
        {"Z", 0, 1, "", -109},
        {"", 0, 1, "", -109},
        {"YY", 0, 1, "", -109},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.condition);
        EXPECT_EQ(c->result(disp::OpenRepairBasic, {kAdmin, kAdmin, k.kind, k.boundary, k.mode, QString::fromUtf8(k.condition), -9}), k.code);
        // The empty fetch is checked after every refusal, since a code alone would not show that
        // no rows were handed out.
        EXPECT_EQ(c->fetch(QStringLiteral("BasicProvider")).rowCount, 0);
    }
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAABZI")).toInt(), 25);
    // A quote in the text is the text: a doubled quote searches for the quote.
    server.sql(QStringLiteral("UPDATE AAAABZI SET LongName = 'O''Neil' WHERE IndexID = 25"));
    wire::PacketData p;
    // In SQL a doubled quote inside a literal is one quote, so the pattern is %O'N% and matches
    // only car 25. Refusing every fragment with a quote in it would break this legitimate search.
    ASSERT_EQ(open(QLatin1Char('Y'), 0, 1, QStringLiteral(" And (A.LongName Like '%O''N%') "), &p), 0);
    EXPECT_EQ(ids(p), QList<qint64>{25});
}

TEST_F(RepairBasicTest, SearchMatchesCodeNameAndMemoByBoundWords)
{
    server.sql(QStringLiteral("UPDATE AAAACAI SET Memo = '常规%' WHERE IndexID = 2"));
    struct Case
    {
        char kind;
        const char *code, *name, *memo;
        QList<qint64> ids;
    };
    // An empty word does not restrict the search, and filled words must all match: "X0" fits both
    // repair items, "机油" only the first, so the pair gives item 1. A lone quote finds nothing
    // instead of causing a syntax error, because the words are bound. Kind '3' is searched through
    // the code of its repair item: "X02" finds standard 2, which refers to item 2.
    const Case cases[] = {
        {'J', "", "", "", {1, 2}},       {'J', "X0", "机油", "", {1}}, {'J', "", "", "常规%", {2}},
        {'J', "'", "", "", {}},          {'Y', "", "京", "", {7}},      {'Q', "G0", "", "", {1, 2}},
        {'3', "X02", "", "", {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.kind) + k.code + k.name);
        ASSERT_EQ(c->result(disp::SearchRepairBasic, {kAdmin, kAdmin, QString(QLatin1Char(k.kind)), QString::fromUtf8(k.code),
                                                      QString::fromUtf8(k.name), QString::fromUtf8(k.memo), QString(), -9}),
                  0);
        EXPECT_EQ(ids(c->fetch(QStringLiteral("BasicProvider"))), k.ids);
    }
    // "?" is a single character, so kindArg lets it through and isRepairKind turns it away.
    EXPECT_EQ(c->result(disp::SearchRepairBasic, {kAdmin, kAdmin, QStringLiteral("?"), QString(), QString(), QString(), QString(), -9}), -109);
}

TEST_F(RepairBasicTest, DeletionAnswersItsCodesAndTakesTheChildren)
{
    struct Case
    {
        char kind;
        qint64 id;
        int code;
    };
    // The rows run in order against the same data, so moving one can change the codes. Item 2 is
    // refused at first while package 1 contains it; deleting kind '4' id 1 removes the package,
    // and the last row is still refused because standard 2 names the item. Kind '?' has no module,
    // so mayDelete stops it before the deletion runs, whereas kind '5' passes the rights check and
    // gets -1 from the deletion itself.
    const Case cases[] = {
        {'Y', 3, -5},  // plans of the car
        {'Y', 1, -5},  // a work order's car
        {'Y', 9, -5},  // a card's car
        {'J', 2, -5},  // in a package
        {'Q', 1, -5},  // a repair item's fault
        {'V', 1, -3},  // a system payer class
        {'3', 1, -2},  // a plan came from it
        {'N', 3, -2},  // carried out
        {'Y', 99, -1}, // none
        {'5', 501, -1},
        {'?', 1, disp::kNoRight},  // a kind without a rights module
        {'Q', 2, 0},
        {'N', 2, 0},
        {'Y', 25, 0},
        {'4', 1, 0},
        {'J', 2, -5}, // out of its package, still in a standard
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.kind) + std::to_string(k.id));
        EXPECT_EQ(c->result(disp::DeleteRepairBasic, {kAdmin, kAdmin, QString(QLatin1Char(k.kind)), k.id, -9}), k.code);
    }
    // The package's only item row went with the package, although no call named it.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_repair_package_item")).toInt(), 0);
    // Of the cars, only number 25 could be deleted, as it has no plan, order or card: 25 - 1 = 24.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAABZI")).toInt(), 24);
    // Clears standards, plans and free grants that name item 1, along with the AAAACAG rows, so
    // that the next deletion can succeed and its effect on the child rows can be seen.
    server.sql(QStringLiteral("DELETE FROM AAAABZO; DELETE FROM AAAABZQ; DELETE FROM AAAACAG; DELETE FROM tv_repair_free_grant"));
    EXPECT_EQ(c->result(disp::DeleteRepairBasic, {kAdmin, kAdmin, QStringLiteral("J"), 1, -9}), 0);
    // Counts cannot be negative, so a sum of 0 means that both child tables are empty; the seed
    // gave item 1 one row in each.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACAN")).toInt() + server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACAK")).toInt(), 0);
}

TEST_F(RepairBasicTest, LookupListsInBothModesAndTheirRights)
{
    // Mode "E" returns the stored column names such as LongName and CharFieldA, in contrast to the
    // captions of mode "C".
    ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("E"), QStringLiteral("CarStepInfo"), -9}), 0);
    const wire::PacketData raw = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_GT(raw.rowCount, 0);
    EXPECT_EQ(cellOf(raw, 0, "LongName").toString(), QStringLiteral("接车"));
    EXPECT_TRUE(hasColumn(raw, "CodeName"));
    EXPECT_TRUE(hasColumn(raw, "CharFieldA"));
    // A new set has no colours, as the count of one below shows, so one is added and then read in
    // both modes: as 颜色名称 in "C" and as CodeName in "E".
    server.sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('0000000001', '00000', 1, 'R', '红')"));
    ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("C"), QStringLiteral("AAAAACC"), -9}), 0);
    const wire::PacketData colours = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(colours.rowCount, 1);
    EXPECT_EQ(cellOf(colours, 0, "颜色名称").toString(), QStringLiteral("红"));
    ASSERT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("E"), QStringLiteral("AAAAACC"), -9}), 0);
    EXPECT_EQ(cellOf(c->fetch(QStringLiteral("BasicProvider")), 0, "CodeName").toString(), QStringLiteral("R"));
    // An unknown mode and an unknown list share the code -1.
    EXPECT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("X"), QStringLiteral("CarStepInfo"), -9}), -1);
    EXPECT_EQ(c->result(disp::OpenCustomFields, {kAdmin, kAdmin, QStringLiteral("C"), QStringLiteral("NoSuchList"), -9}), -1);

    // Without the auxiliary data's right: the repair lists still, the others not.
    auto l = testkit::loginWithRights(server, *c, rightsOf({}));
    // The id of the seeded employee, sent as OperatorID by both limited logins below.
    const QString op = QStringLiteral("00001");
    EXPECT_EQ(l->result(disp::OpenCustomFields, {op, kAdmin, QStringLiteral("C"), QStringLiteral("GroupInfo"), -9}), 0);
    EXPECT_EQ(l->result(disp::OpenCustomFields, {op, kAdmin, QStringLiteral("C"), QStringLiteral("AAAAACC"), -9}), 0);
    EXPECT_EQ(l->result(disp::OpenCustomFields, {op, kAdmin, QStringLiteral("C"), QStringLiteral("FareTypeInfo"), -9}), disp::kNoRight);
    // The reads are open, the writes need the kind's rights.
    EXPECT_EQ(l->result(disp::OpenRepairBasic, {op, kAdmin, QStringLiteral("Y"), 0, 1, QString(), -9}), 0);
    // Deleting kind 'Q' asks for operation 3 of module 804, which this operator lacks.
    EXPECT_EQ(l->result(disp::DeleteRepairBasic, {op, kAdmin, QStringLiteral("Q"), 2, -9}), disp::kNoRight);
    EXPECT_EQ(l->result(disp::SaveTroubleCode, {op, kAdmin, 0, kAdmin, QStringLiteral("G9"), QStringLiteral("异响"), QString(), QString(),
                                                QString(), -9}),
              disp::kNoRight);
    // Holds only operation 2 of module 804. mayStore picks the operation from IndexID, so the save
    // with 0 is an addition and passes, while the save with 1 is a change, asks for operation 3
    // and is refused.
    auto adder = testkit::loginWithRights(server, *c, rightsOf({{804, 2}}));
    EXPECT_GT(adder->result(disp::SaveTroubleCode, {op, kAdmin, 0, kAdmin, QStringLiteral("G9"), QStringLiteral("异响"), QString(), QString(),
                                                    QString(), -9}),
              0);
    EXPECT_EQ(adder->result(disp::SaveTroubleCode, {op, kAdmin, 1, kAdmin, QStringLiteral("G1"), QStringLiteral("异响"), QString(), QString(),
                                                    QString(), -9}),
              disp::kNoRight);
}

TEST_F(RepairBasicTest, SmallEditorsSaveAddChangeAndRefuse)
{
    // The name, formula, special flag and memo stay fixed, so a case varies only the id, the code
    // and the payer letter.
    auto acct = [&](qint64 id, const char* code, const char* letter) {
        return c->result(disp::SaveAccountType, {kAdmin, kAdmin, id, kAdmin, QString::fromUtf8(code), QStringLiteral("名称"),
                                                 QString::fromUtf8(letter), QStringLiteral("公式"), 1, QString(), -9});
    };
    auto fault = [&](qint64 id, const char* code) {
        return c->result(disp::SaveTroubleCode, {kAdmin, kAdmin, id, kAdmin, QString::fromUtf8(code), QStringLiteral("故障"), QStringLiteral("发动机"),
                                                 QStringLiteral("点火"), QString(), -9});
    };
    // The server expects the account before the plus code, the reverse of this lambda's own
    // parameters. The numbers are CostPrice 1.5, AddRate 0.2 and Price 0, then the print flags 1,
    // 0, 1 for item, time and price.
    auto plus = [&](qint64 id, const char* code, const char* plusCode, const char* account) {
        return c->result(disp::SavePlusItem, {kAdmin, kAdmin, id, kAdmin, QString::fromUtf8(code), QStringLiteral("附加"), QString::fromUtf8(account),
                                              QString::fromUtf8(plusCode), QStringLiteral("型号"), QStringLiteral("个"), 1.5, 0.2, 0.0, 1, 0, 1,
                                              QString(), -9});
    };
    // A successful save returns the record's id: a new one above the four system classes, and on a
    // change the id that was sent.
    const int a = acct(0, "K1", "I");
    EXPECT_GT(a, 4);
    EXPECT_EQ(acct(a, "K1", "P"), a);
    // Joins three columns to check them at once: the changed letter P, the formula and the special
    // flag, stored in IsAvailToBP.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AccountCode || Formula || IsAvailToBP FROM AAAABXD WHERE IndexID = ?"), {a}).toString(),
              QStringLiteral("P公式1"));
    // -4 is a code already in use, here by a system class. The -1 cases after it are a letter in
    // the wrong case, a letter that does not exist, an id with no record and an empty code.
    EXPECT_EQ(acct(0, "C", "C"), -4);
    EXPECT_EQ(acct(0, "K2", "c"), -1);
    EXPECT_EQ(acct(0, "K2", "X"), -1);
    EXPECT_EQ(acct(999, "K2", "C"), -1);
    EXPECT_EQ(acct(0, "", "C"), -1);

    const int f = fault(0, "G03");
    EXPECT_GT(f, 2);
    // Changes the code of the same record from G03 to G04, so the id must stay the same.
    EXPECT_EQ(fault(f, "G04"), f);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CodeName || Class1 || Class2 FROM AAAACAR WHERE IndexID = ?"), {f}).toString(),
              QStringLiteral("G04发动机点火"));
    EXPECT_EQ(fault(0, "G01"), -4);
    EXPECT_EQ(fault(77, "G09"), -1);

    const char* income = "000030000300004";
    // The item saves need an existing income account. OR IGNORE keeps the statement from failing
    // if the set already has this one.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, CodeName, LongName) VALUES ('000030000300004', '0000300003', '30304', '维修收入')"));
    const int p = plus(0, "F02", "MA", income);
    EXPECT_GT(p, 1);
    EXPECT_EQ(plus(p, "F02", "Q", income), p);
    // The text "Q1.510" is plus code Q, cost price 1.5, item flag 1 and time flag 0, which also
    // shows that neighbouring flags are not swapped.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PlusCode || CostPrice || PrintItemEnable || PrintTimeEnable FROM AAAACAE WHERE IndexID = ?"), {p})
                  .toString(),
              QStringLiteral("Q1.510"));
    EXPECT_EQ(plus(0, "F01", "OP", income), -4);
    // Plus codes are matched with their case: "OP" is accepted elsewhere in this test, "op" is
    // not. The two calls after these show that the account must be given and must exist.
    EXPECT_EQ(plus(0, "F03", "XX", income), -1);
    EXPECT_EQ(plus(0, "F03", "op", income), -1);
    EXPECT_EQ(plus(0, "F03", "OP", ""), -1);
    EXPECT_EQ(plus(0, "F03", "OP", "nonesuch"), -1);
    EXPECT_EQ(plus(55, "F03", "OP", income), -1);
}

TEST_F(RepairBasicTest, CarSaveNumbersFilesChecksOwnersAndKeepsThePicture)
{
    // Builds the 56 arguments by position and returns Result, which is 0 on success; unlike the
    // other saves, the car's id comes back separately in CarIndexID.
    auto save = [&](qint64 id, const QString& code, const QString& plate, const QString& owner, const QVariant& picture, qint64* outId = nullptr) {
        QVariantList a{kAdmin, kAdmin, id, kAdmin, code, plate};
        // Pads with empty texts up to index 29, so that the next value lands on index 30. The 47
        // vehicle values occupy indexes 4 to 50, starting with the code and the plate.
        while (a.size() < 30)
            a << QString();
        a << 1.6;   // ExhaustQty
        // Fills the remaining vehicle values to index 50; the owner, picture, empty text,
        // CarIndexID and Result then take 51 to 55. A vehicle column added to the method shifts
        // these numbers and the 54 read below.
        while (a.size() < 51)
            a << QString();
        a << owner << picture << QString() << 0 << -9;
        const wire::Message m = c->call(disp::SaveCar, a);
        if (outId)
            *outId = m.answer.args.value(54).toLongLong();
        return m.answer.args.last().toInt();
    };
    // Sets up the automatic file number: "A9" is not a number and must not count, while "040"
    // counts as 40, so the next car gets "41", without a leading zero.
    server.sql(QStringLiteral("UPDATE AAAABZI SET CodeName = 'A9' WHERE IndexID = 24; UPDATE AAAABZI SET CodeName = '040' WHERE IndexID = 23"));
    qint64 id = 0;
    // The length covers four escaped bytes and the seven letters of "picture". The letter after
    // \xE0 must not be a hex digit, or the compiler would read it as part of the escape.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0picture", 11);
    ASSERT_EQ(save(0, QString(), QStringLiteral("粤C12345"), QStringLiteral("0000100001"), jpeg, &id), 0);
    EXPECT_EQ(id, 26);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CodeName FROM AAAABZI WHERE IndexID = 26")).toString(), QStringLiteral("41"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CarImage FROM AAAABZI WHERE IndexID = 26")).toByteArray(), jpeg);
    // Shows that the vehicle values reach the columns matching their positions, since 1.6 was sent
    // at index 30 among empty texts.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ExhaustQty FROM AAAABZI WHERE IndexID = 26")).toDouble(), 1.6);
    qint64 same = 0;
    // Saving the car with its own code and plate must not count as a duplicate of itself. The
    // picture is passed as a null value, and CarImage is NULL afterwards.
    ASSERT_EQ(save(26, QStringLiteral("41"), QStringLiteral("粤C12345"), QStringLiteral("0000100002"), QVariant(), &same), 0);
    EXPECT_EQ(same, 26);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT CarImage IS NOT NULL FROM AAAABZI WHERE IndexID = 26")).toBool());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID FROM AAAABZI WHERE IndexID = 26")).toString(), QStringLiteral("0000100002"));

    struct Case
    {
        qint64 id;
        const char *code, *plate, *owner;
        // The expected Result; the field named code above is the file number that is sent.
        int code_;
    };
    // Each row breaks a single rule and is otherwise valid, so the expected codes do not depend on
    // the order in which the server makes its checks.
    const Case cases[] = {
        {0, "", "沪B0001", "0000100001", -4},    // another car's plate
        {0, "001", "粤D1", "0000100001", -4},     // another car's file number
        {0, "", "粤D1", "00001", -3},            // a class
        {0, "", "粤D1", "0000100003", -3},       // deleted
        {0, "", "粤D1", "0000199999", -3},       // none
        {0, "", "粤D1", "", -3},
        {0, "", "", "0000100001", -1},           // no plate
        {999, "", "粤D1", "0000100001", -1},     // no such car
    };
    // Taken after the two successful saves, so the comparison at the end covers only the refused
    // ones, which must leave no partial record behind.
    const QByteArray before = server.rowsDigest();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.plate);
        EXPECT_EQ(save(k.id, QString::fromUtf8(k.code), QString::fromUtf8(k.plate), QString::fromUtf8(k.owner), QVariant()), k.code_);
    }
    EXPECT_EQ(server.rowsDigest(), before);
}

} // namespace
