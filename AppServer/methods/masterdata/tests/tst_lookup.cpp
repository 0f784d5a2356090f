// The look-up methods on a real server with a logged-in session: class trees, a ware's bill units,
// combo parts, one costing method for all wares (refused while stock was costed otherwise), a
// record with its picture, direct look-ups (table names checked, texts bound as values), the
// highest index and names along the tree, and a quantity written across a ware's units.
#include "AccountSets.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// The same text is the operator's id and the id of the class trees' root, so the tests also
// compare a root row's SelfID with it.
const QString kAdmin = QStringLiteral("00000");

// Every test starts its own server with the rows seeded below, so a test may delete or change them
// without touching another one.
class LookupMethodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One class holds two wares: 可乐, with 瓶 as base unit and a box of 12 as unit row 1, and
        // the combo 套装, made of two 可乐. The stock of 5 under CostingMode 0 is what the costing
        // test runs into. The doubled quote stores the code X'Y.
        sql(QStringLiteral(R"(
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 1, 'YL', '饮料');
INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, Bopomofo, UnitID, UnitName0, BarCode, PriceRetail, BuyUnitNo, CostingMode)
  VALUES ('0000100001', '00001', 7, 'KL', '可乐', 'KL', 'U1', '瓶', '111', 3, 1, 0),
         ('0000100002', '00001', 8, 'X''Y', '套装', 'TZ', 'U1', '套', '', 20, 0, 0);
INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, PriceRetail) VALUES ('0000100001', 1, 'U2', '箱', '112', 12, 30);
INSERT INTO tv_ware_combo (ComboID, WareID, Quantity, Price, OrderNo) VALUES ('0000100002', '0000100001', 2, 2.5, 1);
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '0000100001', '00001', 5, 10);
INSERT INTO tv_record_picture (Kind, SelfID, Picture) VALUES ('P', '0000100001', X'FFD8FF00');
)"));
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }
    void sql(const QString& text)
    {
        // This is a second connection to the account set's own file, used while the server runs.
        // SQLite keeps added functions per connection, so they are installed here before the
        // statements run.
        tarvo::Db db;
        db.open(tarvo::accountsets::filePath(server.config(), server.accountSet()), false);
        tsql::installFunctions(db.handle());
        db.exec(text);
    }
    // Cells lie row after row: with 5 fields, field 2 of row 1 is cell 1 * 5 + 2 = 7. Field names
    // match in either letter case; an unknown name gives an invalid QVariant, which reads as an
    // empty text or 0.
    QVariant cell(const wire::PacketData& p, int row, const QString& field)
    {
        for (int f = 0; f < p.fields.size(); ++f)
            if (p.fields[f].name.compare(field, Qt::CaseInsensitive) == 0)
                return p.cell(size_t(row) * size_t(p.fields.size()) + size_t(f));
        return QVariant();
    }
    // Declared before the client, so it is destroyed after it and the client's connection never
    // outlives the server.
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

} // namespace

TEST_F(LookupMethodsTest, ClassTree)
{
    ASSERT_EQ(c->result(disp::OpenClassTree, {kAdmin, kAdmin, kAdmin, QStringLiteral("P"), -9}), 0);
    const wire::PacketData p = c->fetch(QStringLiteral("QueryProvider"));
    // The root and the one class; the two wares have no children and stay out of the tree.
    ASSERT_EQ(p.rowCount, 2);
    EXPECT_EQ(cell(p, 0, QStringLiteral("SelfID")).toString(), kAdmin);
    EXPECT_EQ(cell(p, 1, QStringLiteral("LongName")).toString(), QStringLiteral("饮料"));
    EXPECT_EQ(c->result(disp::OpenClassTree, {kAdmin, kAdmin, kAdmin, QStringLiteral("K"), -9}), -1);   // stores: no classes
    EXPECT_EQ(c->result(disp::OpenClassTree, {kAdmin, kAdmin, kAdmin, QStringLiteral("Q"), -9}), -1);
}

TEST_F(LookupMethodsTest, BillTypeTreeListsTheTypesByNumber)
{
    // Marked as deleted before the tree is opened, so the loop below can prove that type 106 is
    // left out.
    sql(QStringLiteral("UPDATE AAAAABQ SET Deleted = 1 WHERE BillType = 106"));
    ASSERT_EQ(c->result(disp::OpenClassTree, {kAdmin, kAdmin, kAdmin, QStringLiteral("I"), -9}), 0);
    const wire::PacketData p = c->fetch(QStringLiteral("QueryProvider"));
    ASSERT_GT(p.rowCount, 2);
    EXPECT_EQ(cell(p, 0, QStringLiteral("SelfID")).toString(), kAdmin);
    bool purchase = false, deleted = false;
    // Row 0 is the root, checked above; the types start at row 1 and all hang directly below it.
    for (int r = 1; r < p.rowCount; ++r) {
        EXPECT_EQ(cell(p, r, QStringLiteral("ParentID")).toString(), kAdmin);
        EXPECT_EQ(cell(p, r, QStringLiteral("NodeIndex")).toInt(), 1);
        const int type = cell(p, r, QStringLiteral("BillType")).toInt();
        if (type == 112) {
            purchase = true;
            EXPECT_FALSE(cell(p, r, QStringLiteral("LongName")).toString().isEmpty());
        }
        deleted = deleted || type == 106;
    }
    EXPECT_TRUE(purchase);
    EXPECT_FALSE(deleted);
}

TEST_F(LookupMethodsTest, BillUnitsAndCombos)
{
    // The ware's BuyUnitNo is 1, which names its unit row 1, the box of 12. Bill type 112
    // therefore gets the box first, while type 115 below starts with the base unit.
    ASSERT_EQ(c->result(disp::GetWareUnits, {kAdmin, kAdmin, 112, QStringLiteral("0000100001"), kAdmin, QString(), QString(), -9}), 0);
    wire::PacketData p = c->fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(p.rowCount, 2);
    EXPECT_EQ(cell(p, 0, QStringLiteral("UnitName")).toString(), QStringLiteral("箱"));   // the purchase unit first
    EXPECT_EQ(cell(p, 0, QStringLiteral("UnitRate")).toDouble(), 12.0);
    ASSERT_EQ(c->result(disp::GetWareUnits, {kAdmin, kAdmin, 115, QStringLiteral("0000100001"), kAdmin, QString(), QString(), -9}), 0);
    p = c->fetch(QStringLiteral("QueryProvider"));
    EXPECT_EQ(cell(p, 0, QStringLiteral("UnitName")).toString(), QStringLiteral("瓶"));
    EXPECT_EQ(c->result(disp::GetWareUnits, {kAdmin, kAdmin, 115, QStringLiteral("none"), kAdmin, QString(), QString(), -9}), -1);

    ASSERT_EQ(c->result(disp::OpenWareCombo, {kAdmin, kAdmin, QStringLiteral("0000100002"), -9}), 0);
    p = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(p.rowCount, 1);
    EXPECT_EQ(cell(p, 0, QStringLiteral("SelfID")).toString(), QStringLiteral("0000100001"));
    EXPECT_EQ(cell(p, 0, QStringLiteral("Quantity")).toDouble(), 2.0);
    EXPECT_EQ(cell(p, 0, QStringLiteral("Price")).toDouble(), 2.5);
    // This ware is a part of the combo but has no parts itself, so there is nothing to open.
    EXPECT_EQ(c->result(disp::OpenWareCombo, {kAdmin, kAdmin, QStringLiteral("0000100001"), -9}), -1);
}

TEST_F(LookupMethodsTest, SameCostingMode)
{
    // 7 is no costing mode and is refused whatever the stock; -1 at the end of this test is
    // accepted.
    EXPECT_EQ(c->result(disp::SetSameCostingMode, {kAdmin, kAdmin, 7, -9}), -1);
    // A ware with stock costed by moving average cannot be switched to FIFO.
    EXPECT_EQ(c->result(disp::SetSameCostingMode, {kAdmin, kAdmin, 1, -9}), -1);
    // The refusal must come before any ware is written, not halfway through them.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE CostingMode = 1")).toInt(), 0);
    // Mode 0 is what the stocked ware already has, so its stock is no obstacle and the setting is
    // stored.
    EXPECT_EQ(c->result(disp::SetSameCostingMode, {kAdmin, kAdmin, 0, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'SameCostingMode'")).toString(), QStringLiteral("0"));
    // With the stock rows gone nothing has been costed another way, and the switch reaches every
    // record but the root.
    sql(QStringLiteral("DELETE FROM AAAAAEY"));
    EXPECT_EQ(c->result(disp::SetSameCostingMode, {kAdmin, kAdmin, 2, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE CostingMode <> 2 AND SelfID <> '00000'")).toInt(), 0);
    EXPECT_EQ(c->result(disp::SetSameCostingMode, {kAdmin, kAdmin, -1, -9}), 0);
}

TEST_F(LookupMethodsTest, RecordsAndDirectLookups)
{
    ASSERT_EQ(c->result(disp::OpenRecordPicture, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("0000100001"), -9}), 0);
    wire::PacketData p = c->fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(p.rowCount, 1);
    // The length is given because the picture ends in a zero byte, which a plain C string would
    // lose.
    EXPECT_EQ(cell(p, 0, QStringLiteral("UserImage")).toByteArray(), QByteArray("\xFF\xD8\xFF\x00", 4));
    EXPECT_EQ(c->result(disp::OpenRecordPicture, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("x"), -9}), -1);

    struct Case { const char* table; const char* mode; const char* text; int result; };
    // The result is the number of records found, or -1. Mode 3 finds tz in the Bopomofo TZ, mode 1
    // finds a code with a quote in it, and mode 0 also looks at unit barcodes, so 112 is found
    // there but not in mode 2.
    const Case cases[] = {
        {"AAAAAFT", "3", "tz", 1},
        {"aaaaaft", "1", "X'Y", 1},
        {"AAAAAFT", "0", "112", 1},                    // a unit barcode
        {"AAAAAFT", "2", "112", -1},
        {"AAAAAFT; DROP TABLE AAAAAFV", "0", "KL", -1},
        {"AAAAAFH", "0", "INIOVER", -1},               // settings are no master data
        {"AAAAAFT", "2", "已删", -1},                   // a deleted record is not found
    };
    // Its name equals the last case's text, so only the Deleted mark can keep it from being found.
    sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, Deleted) VALUES ('0000100009', '00001', '已删', 1)"));
    for (const Case& k : cases)
        EXPECT_EQ(c->result(disp::FindBasicRecord, {kAdmin, kAdmin, QString::fromUtf8(k.table), QString::fromUtf8(k.mode),
                                                    QString::fromUtf8(k.text), 0, QString(), -9}),
                  k.result)
            << k.table << " " << k.text;
    // The table named in the injected DROP must still exist after the cases have run.
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'AAAAAFV'")).isValid());

    // The answer is the highest IndexID, 8 out of the seeded 1, 7 and 8, not a row count.
    EXPECT_EQ(c->result(disp::OpenBasicList, {kAdmin, kAdmin, QStringLiteral("AAAAAFT"), -9}), 8);
    EXPECT_EQ(c->result(disp::OpenBasicList, {kAdmin, kAdmin, QStringLiteral("AAAAAFH"), -9}), -1);
    // N answers the record's own name, F below the names from its class down, joined by a hyphen;
    // both come back in place 5.
    const wire::Message m = c->call(disp::GetBasicInfoText, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("N"),
                                                             QStringLiteral("0000100001"), QString(), -9});
    ASSERT_EQ(m.kind, wire::Kind::Answer);
    EXPECT_EQ(m.answer.args[5].toString(), QStringLiteral("可乐"));
    const wire::Message f = c->call(disp::GetBasicInfoText, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("F"),
                                                             QStringLiteral("0000100001"), QString(), -9});
    EXPECT_EQ(f.answer.args[5].toString(), QStringLiteral("饮料-可乐"));
}

TEST_F(LookupMethodsTest, AnotherOperatorIsRefused)
{
    // The acting operator is the session's own; another id is refused as a whole.
    const wire::Message m = c->call(disp::FindWare, {QStringLiteral("00009"), kAdmin, QStringLiteral("MV"), 0, QString(),
                                                     QStringLiteral("111"), -9});
    EXPECT_EQ(m.kind, wire::Kind::Fault);
    // The same call under the session's own id finds the ware by its barcode 111, so the fault
    // above came from the operator alone.
    EXPECT_EQ(c->result(disp::FindWare, {kAdmin, kAdmin, QStringLiteral("MV"), 0, QString(), QStringLiteral("111"), -9}), 1);
}

// A quantity in one of the ware's units, written across its units from the largest down.
TEST_F(LookupMethodsTest, MultiUnitQuantityText)
{
    // The box holds 12 bottles. 27 is 2 * 12 + 3; 2 in unit row 1 is 24 bottles, leaving no
    // bottles to write; -13 is split as 13 = 12 + 1 and then signed; 5.5 fits no box and keeps its
    // decimals; 0 still writes the base unit.
    const struct
    {
        int unitRow;
        double qty;
        const char* text;
    } cases[] = {
        {0, 27, "2箱3瓶"},   // base units
        {1, 2, "2箱"},       // in boxes
        {0, -13, "-1箱1瓶"}, // the sign once, in front
        {0, 5.5, "5.5瓶"},
        {0, 0, "0瓶"},
    };
    for (const auto& k : cases) {
        const wire::Message m = c->call(disp::FormatMultiUnitQty,
                                        {kAdmin, kAdmin, QStringLiteral("0000100001"), k.unitRow, k.qty, QString(), -9});
        ASSERT_EQ(m.answer.args.value(6).toInt(), 0) << k.qty;
        EXPECT_EQ(m.answer.args.value(5).toString(), QString::fromUtf8(k.text)) << k.unitRow << " " << k.qty;
    }
    EXPECT_EQ(c->result(disp::FormatMultiUnitQty, {kAdmin, kAdmin, QStringLiteral("none"), 0, 1, QString(), -9}), -1);
}
