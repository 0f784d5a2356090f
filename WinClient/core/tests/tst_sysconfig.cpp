// The configuration items and the session globals loaded from a real TarvoServer: items without
// rows (also after switching to a set that lacks them), STATS other than 1, the decimal settings
// and their formats, the first-use industry, a refused load that changes nothing, blocks stored
// with SaveSysConfigItems and read back, and the work log switched by item 95.
#include "TempHome.h"
#include "ident_client.h"
#include "uMathPublic.h"
#include "uServerConfig.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <gtest/gtest.h>

using identtest::ClientSession;

namespace {

// Fills the whole cache, index 0 included. Starting from all on shows whether a load really clears
// an item, and starting from all off shows whether it sets one.
void setAllItems(bool on)
{
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), on);
}

// The 30 states of a block as SaveSysConfigItems takes them.
int saveBlock(const QString& block, const std::array<int, 30>& s)
{
    // Starts at a value no test expects, so a call that returns without filling the result cannot
    // pass for 0. A call that fails altogether gives INT_MIN, which keeps it apart from the
    // server's own codes such as -1.
    int result = -99;
    const QString op = DataModule1->OperatorID, co = DataModule1->CompanyID;
    if (!DataModule1->TryCall(disp::SaveSysConfigItems, op, co, QString(), block, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
                              s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21],
                              s[22], s[23], s[24], s[25], s[26], s[27], s[28], s[29], Var(result)))
        return INT_MIN;
    return result;
}

} // namespace

// With every slot on, a false answer can only come from the range check. Item 0 shows it best: its
// slot exists and is true, yet GetSysConfig(0) is false.
TEST(SysConfigCacheTest, OutsideOneToThreeHundredIsOff)
{
    setAllItems(true);
    for (int item : {0, 301, -1, 1000, INT_MIN, INT_MAX})
        EXPECT_FALSE(GetSysConfig(item)) << item;
    EXPECT_TRUE(GetSysConfig(1));
    EXPECT_TRUE(GetSysConfig(300));
    // The cache is global, so it is switched off again; the read that follows also shows that item
    // 1 was on only because of its slot.
    setAllItems(false);
    EXPECT_FALSE(GetSysConfig(1));
}

// Runs the loads against the session's server with a temporary program folder. Decimals, cache and
// work log switch are global and are reset before each test, so a value left by an earlier test
// cannot make a later one pass.
class SysConfigTest : public ClientSession
{
protected:
    void SetUp() override
    {
        ClientSession::SetUp();
        SetExeDir(home.path());
        ResetKindDecimals();
        MinDecimalUnit = 0.00001;
        setAllItems(false);
        WorkLogEnabled = false;
    }
    // Undoes SetUp in reverse: the base session goes down last.
    void TearDown() override
    {
        SetExeDir(QString());
        ResetKindDecimals();
        ClientSession::TearDown();
    }
    // Writes straight into the server's table, adding the name or replacing its row, so a test
    // need not care whether the name was seeded.
    void setting(const QString& name, const QString& value)
    {
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('%1', '%2')").arg(name, value));
    }
    testkit::TempHome home;
};

// Checks that a load replaces the whole cache, not just the items for which the server has rows.
TEST_F(SysConfigTest, RowsOnlyForTheFirst120Items)
{
    // The set switched to has rows for items 1..120 only, all on but one with STATS 2; the
    // cache still holds every item of the set used before.
    server.sql(QStringLiteral("DELETE FROM AAAAAFQ;"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                              "INSERT INTO AAAAAFQ (\"Order\", STATS, NUMBER, ShortName) SELECT i, 1, 1, 'item' FROM n;"
                              "UPDATE AAAAAFQ SET STATS = 2 WHERE \"Order\" = 7;"
                              "INSERT INTO AAAAAFQ (\"Order\", STATS) VALUES (0, 1), (301, 1), (-4, 1);"));
    // Everything is on beforehand, so items 121 to 300 come out off only if the load clears them.
    // The rows 0, 301 and -4 have STATS 1 as well and must not reach any slot.
    setAllItems(true);
    ASSERT_TRUE(login());
    LoadSystemConfig();
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    // Item 6 is expected on, 7 off because of its STATS 2, 120 on and 121 off because it has no
    // row.
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(GetSysConfig(i), i <= 120 && i != 7) << "item " << i;
    // Read directly, because GetSysConfig(0) is false whatever the slot holds.
    EXPECT_FALSE(SysConfigCache[0]);
    EXPECT_TRUE(WorkLogEnabled) << "item 95";
    EXPECT_EQ(DataModule1->CompanyName, QStringLiteral("总公司")) << "the load ends with the company identity";
}

// Follows five decimal settings into their formats, their counts and the smallest unit. Counts
// from 0 to 8 are taken over, an empty or non-numeric text counts as 0, and a number outside the
// range, such as 9 or -1, leaves the value that was there before the load.
TEST_F(SysConfigTest, DecimalSettings)
{
    struct Case
    {
        const char* what;
        // Null and empty differ here: null skips the write, while "" is stored and must read as 0
        // decimals.
        QStringList qtyPriSumDisTax;   // a null text leaves the seeded setting
        QStringList formats;           // quantity, price, amount, discount, tax
        QList<int> decimals;
        // One digit finer than the largest count among quantity, price and amount: 3, 2 and 5 give
        // 0.000001, and 8, 0 and 1 give 1e-9. Discount and tax do not take part: with the first
        // three at 0 the unit is 0.1, although those two stay at 2.
        double minUnit;
    };
    const QString keep;
    // Zero decimals keep the point in the format, so 0 gives "0." and not "0".
    const Case cases[] = {
        {"3 2 5", {"3", "2", "5", keep, keep}, {"0.000", "0.00", "0.00000", "0.00", "0.00"}, {3, 2, 5, 2, 2}, 0.000001},
        {"all three 0", {"0", "0", "0", keep, keep}, {"0.", "0.", "0.", "0.00", "0.00"}, {0, 0, 0, 2, 2}, 0.1},
        {"tax 9 keeps the first values", {keep, keep, keep, keep, "9"}, {"0.0000", "0.0000", "0.00", "0.00", "0.00"}, {4, 4, 2, 2, 2}, 0.00001},
        {"discount empty", {keep, keep, keep, "", "-1"}, {"0.0000", "0.0000", "0.00", "0.", "0.00"}, {4, 4, 2, 0, 2}, 0.00001},
        {"eight and text", {"8", "x", "1", "8", "0"}, {"0.00000000", "0.", "0.0", "0.00000000", "0."}, {8, 0, 1, 8, 0}, 1e-9},
    };
    ASSERT_TRUE(login());
    const char* names[] = {"Qty_CustomDecimal", "Pri_CustomDecimal", "Sum_CustomDecimal", "Dis_CustomDecimal", "Tax_CustomDecimal"};
    for (const Case& c : cases) {
        // Settings written by the previous case stay in the table, so each case first goes back to
        // 4, 4, 2, 2, 2.
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '4' WHERE Name IN ('Qty_CustomDecimal', 'Pri_CustomDecimal');"
                                  "UPDATE AAAAAFH SET Value = '2' WHERE Name IN ('Sum_CustomDecimal', 'Dis_CustomDecimal', 'Tax_CustomDecimal');"));
        for (int k = 0; k < 5; ++k)
            if (!c.qtyPriSumDisTax[k].isNull())
                setting(QString::fromLatin1(names[k]), c.qtyPriSumDisTax[k]);
        // Needed for the refused values: with tax 9 the count must stay at the reset value 2, and
        // without the reset it would show whatever the previous case had loaded.
        ResetKindDecimals();
        LoadSystemConfig();
        EXPECT_EQ(QStringList({QtyFormat, PriceFormat, SumFormat, DiscountFormat, TaxFormat}), c.formats) << c.what;
        EXPECT_EQ(QList<int>({QtyDecimals, PriceDecimals, SumDecimals, DiscountDecimals, TaxDecimals}), c.decimals) << c.what;
        EXPECT_DOUBLE_EQ(MinDecimalUnit, c.minUnit) << c.what;
        // The second quantity kind has no setting in this table of names; it must follow the
        // quantity's count.
        EXPECT_EQ(KindDecimals(vkQty2), QtyDecimals);
    }
}

TEST_F(SysConfigTest, NamedSettingsIntoGlobals)
{
    ASSERT_TRUE(login());
    struct Case
    {
        const char* name;
        const char* value;
    };
    // The values sit on the edges of the conversions: "true" and "1" are not True, "x" is no
    // number and gives PosMode 0, and "00023" must keep its zeros because the ID is text.
    const Case first[] = {{"Fix_Qty_Decimal", "true"}, {"Fix_Pri_Decimal", "True"}, {"Fix_Sum_Decimal", "1"},
                          {"BillRasureMode", "1"},     {"PosMode", "x"},           {"PosName", "供应商"},
                          {"PosSimpleMode", "True"},   {"RZ_Default_CarMaster_ID", "00023"}, {"UseVocation", "2"},
                          {"FirstTimeUse", "1"}};
    for (const Case& c : first)
        setting(QString::fromLatin1(c.name), QString::fromUtf8(c.value));
    LoadSystemConfig();
    EXPECT_FALSE(FixQtyDecimal) << "only the exact text True";
    EXPECT_TRUE(FixPriceDecimal);
    EXPECT_FALSE(FixSumDecimal);
    EXPECT_EQ(BillRasureMode, 1);
    EXPECT_EQ(PosMode, 0);
    EXPECT_EQ(PosName, QStringLiteral("供应商"));
    EXPECT_TRUE(PosSimpleMode);
    EXPECT_EQ(DefaultCarMasterID, QStringLiteral("00023"));
    EXPECT_EQ(UseVocation, 2);

    // Missing settings read as empty texts.
    server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name IN ('PosName', 'PosSimpleMode', 'RZ_Default_CarMaster_ID', 'BillRasureMode', 'Fix_Pri_Decimal')"));
    // The globals still hold the values of the first load, so these checks show that a missing row
    // overwrites the old value and does not leave it standing.
    LoadSystemConfig();
    EXPECT_TRUE(PosName.isEmpty());
    EXPECT_FALSE(PosSimpleMode);
    EXPECT_TRUE(DefaultCarMasterID.isEmpty());
    EXPECT_EQ(BillRasureMode, 0);
    EXPECT_FALSE(FixPriceDecimal);
}

// On first use the load takes the industry from SetupOption.ini, stores its number as UseVocation
// and marks FirstTimeUse with 1, after which the file no longer counts.
TEST_F(SysConfigTest, FirstUseTakesTheInstalledIndustryOnce)
{
    struct Case
    {
        const char* file;
        QVariant stored;   // UseVocation after the first load; invalid: not stored
    };
    // The first two names map to 1, the second one despite the blanks around it, and 建材行业 maps to
    // 2. A name without a number and a missing file both store nothing.
    const Case cases[] = {{"通讯器材", 1}, {"  电脑行业 ", 1}, {"建材行业", 2}, {"服装行业", QVariant()}, {nullptr, QVariant()}};
    ASSERT_TRUE(login());
    for (const Case& c : cases) {
        // An empty FirstTimeUse counts as not yet used. UseVocation is deleted, not emptied, so
        // that a row found afterwards can only come from this load.
        server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'UseVocation'; UPDATE AAAAAFH SET Value = '' WHERE Name = 'FirstTimeUse'"));
        // The file of the previous case would otherwise still be there for the case without one.
        QFile::remove(home.file(QStringLiteral("SetupOption.ini")));
        if (c.file)
            home.write(QStringLiteral("SetupOption.ini"), QStringLiteral("[Setup]\nSelectVocation=%1\n").arg(QString::fromUtf8(c.file)).toUtf8());
        LoadSystemConfig();
        const QVariant stored = server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'UseVocation'"));
        EXPECT_EQ(stored.isValid(), c.stored.isValid()) << (c.file ? c.file : "no file");
        if (c.stored.isValid())
            EXPECT_EQ(stored.toInt(), c.stored.toInt()) << c.file;
        // An invalid QVariant converts to 0, so the cases that store nothing also expect the
        // global to be 0.
        EXPECT_EQ(UseVocation, c.stored.toInt());
        // The mark is set even when no industry was found, so the file is consulted only once in
        // those cases too.
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'FirstTimeUse'")).toString(), QStringLiteral("1"));
    }
    // The next session does not read the file again.
    home.write(QStringLiteral("SetupOption.ini"), QStringLiteral("[Setup]\nSelectVocation=建材行业\n").toUtf8());
    // The file now stands for 2 and the table for 1. Loading 1 proves that the stored value wins,
    // since the loop left FirstTimeUse at 1.
    setting(QStringLiteral("UseVocation"), QStringLiteral("1"));
    LoadSystemConfig();
    EXPECT_EQ(UseVocation, 1);
}

// A load must be all or nothing for the globals. Item 5, three decimals and the company name are
// set to values that a partly applied load would disturb.
TEST_F(SysConfigTest, RefusedLoadChangesNothing)
{
    ASSERT_TRUE(login());
    SysConfigCache[5] = true;
    SetKindDecimals(vkQty, 3);
    dm->CompanyName = QStringLiteral("原公司");
    // Without its table the server can still be called but answers with a failure code. That code
    // raises a message box, hence the queued answer.
    server.sql(QStringLiteral("DROP TABLE AAAAAFQ"));
    seam::queueAnswer(QStringLiteral("myok"));
    LoadSystemConfig();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1) << "the result code's message";
    EXPECT_TRUE(GetSysConfig(5));
    EXPECT_EQ(QtyDecimals, 3);
    EXPECT_EQ(dm->CompanyName, QStringLiteral("原公司"));

    // A call that fails changes nothing either, and asks nothing.
    server.stop();
    // Here the call itself fails, so there is no result code to show. The connection is closed and
    // the globals keep their values.
    LoadSystemConfig();
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    EXPECT_FALSE(dm->ComConnect->Connected());
    EXPECT_TRUE(GetSysConfig(5));
    EXPECT_EQ(QtyDecimals, 3);
}

// Stores blocks through the server's own call and reads them back through a load, which checks
// that both sides agree on the items a block covers.
TEST_F(SysConfigTest, BlocksStoredAndReloaded)
{
    ASSERT_TRUE(login());
    std::array<int, 30> pattern{};
    // Gives items 1, 4, 7 up to 28 in the first block. An uneven pattern reveals a shift by one
    // item, which a block of equal states would hide.
    for (int i = 0; i < 30; ++i)
        pattern[size_t(i)] = i % 3 == 0 ? 1 : 0;   // items first, first+3, ...
    std::array<int, 30> ones;
    ones.fill(1);
    ASSERT_EQ(saveBlock(QStringLiteral("AAAAAFQ"), pattern), 0);
    ASSERT_EQ(saveBlock(QStringLiteral("USEROPTION4"), ones), 0);
    ASSERT_EQ(saveBlock(QStringLiteral("USEROPTION12"), pattern), 0);
    // A block name the server does not accept is answered with -1 and not with a failed call.
    EXPECT_EQ(saveBlock(QStringLiteral("USEROPTION5"), ones), -1);
    LoadSystemConfig();
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(GetSysConfig(i), (i - 1) % 3 == 0) << i;
    // USEROPTION4 covers only ten items, 91 to 100, so of the 30 states passed only the first ten
    // are stored.
    for (int i = 91; i <= 100; ++i)
        EXPECT_TRUE(GetSysConfig(i)) << i;
    for (int i = 101; i <= 120; ++i)
        EXPECT_FALSE(GetSysConfig(i)) << "padding of USEROPTION4 is not stored: " << i;
    // USEROPTION12 begins at item 161, so the pattern is counted from there: 161, 164 and so on
    // are on.
    for (int i = 161; i <= 190; ++i)
        EXPECT_EQ(GetSysConfig(i), (i - 161) % 3 == 0) << i;
    // Item 95 lies in the block that was stored as all ones.
    EXPECT_TRUE(WorkLogEnabled);
}

// Runs the same log call with item 95 off and then on, and looks in the server's table for what
// was really written.
TEST_F(SysConfigTest, WorkLogFollowsItem95)
{
    // Machine and login date are fixed so that the row's text can be predicted on any computer.
    seam::setMachine([] { return seam::MachineIdentity{QStringLiteral("前台一"), QStringLiteral("1234"), QStringLiteral("10.0.0.7")}; });
    LoginDateTextProc = [] { return QStringLiteral("2026-03-05"); };
    ASSERT_TRUE(login());
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 95"));
    LoadSystemConfig();
    EXPECT_FALSE(WorkLogEnabled);
    // With the log switched off the call still reports success; only the row count shows that
    // nothing was written.
    EXPECT_TRUE(WriteWorkLog(QStringLiteral("系统"), QStringLiteral("登录"), QStringLiteral("系统管理员登录系统")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_worklog")).toInt(), 0);

    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 95"));
    LoadSystemConfig();
    EXPECT_TRUE(WriteWorkLog(QStringLiteral("系统"), QStringLiteral("登录"), QStringLiteral("系统管理员登录系统")));
    // Joining the columns compares the row in one step. A Null column would make the whole text
    // Null and fail the comparison.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ComputerName || '|' || ComputerIP || '|' || LoginDate || '|' || ModuleName || '|' || "
                                           "ModuleEvent || '|' || WorkContent || '|' || Operator FROM tv_worklog"))
                  .toString(),
              QStringLiteral("前台一|10.0.0.7|2026-03-05|系统|登录|系统管理员登录系统|00000"));
    // Both hooks are global and would otherwise feed their fixed values to later tests.
    seam::setMachine({});
    LoginDateTextProc = {};

    // Compared as absolute paths, so a trailing slash makes no difference.
    EXPECT_EQ(QDir(GetServerAppDir()).absolutePath(), QDir(server.dataDir()).absolutePath());
    EXPECT_FALSE(GetServerBackupDir().isEmpty());
}
