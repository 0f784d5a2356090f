// The operator's identity and rights: the rights-string positions that CheckRight and
// HasRightBit read, the administrator and the reserved modules with their messages, and the
// company identity loaded from a real TarvoServer for a head-office and a shop operator.
#include "ident_client.h"
#include "uServerConfig.h"
#include "uSysIdentity.h"
#include <gtest/gtest.h>

using identtest::ClientSession;

namespace {

// A rights string of `length` characters '0' with '1' at the given 1-based positions.
QString rightsWith(int length, std::initializer_list<int> allowed, QChar fill = QLatin1Char('0'))
{
    QString s(length, fill);
    // Positions count from 1 while the string counts from 0, so position 2115 is written at index
    // 2114.
    for (int p : allowed)
        s[p - 1] = QLatin1Char('1');
    return s;
}

// CheckRight and its companions read the global DataModule1 rather than taking an argument, so
// each test here puts its own data module behind that pointer and needs no server.
class RightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seam::scriptModal(true);
        seam::takeAsked();
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        // An ordinary operator. "00000" passes even module 0 with a rights string of zeros, so
        // with that id no refusal could be tested.
        dm->OperatorID = QStringLiteral("00001");
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        // The fixture's unique_ptr frees the data module after TearDown, so the global is cleared
        // first and does not dangle.
        DataModule1 = nullptr;
    }
    std::unique_ptr<TDataModule1> dm;
};

} // namespace

// The position is module * 7 + operation, counted from 1: module 302 with operation 1 gives 2114 +
// 1 = 2115. A string that ends before the position refuses.
TEST_F(RightsTest, CheckRightReadsCharacterModuleTimesSevenPlusOperation)
{
    struct Case
    {
        const char* what;
        QString rights;
        int module, operation;
        bool allowed;
    };
    // The longer strings reach their positions too: 171 * 7 + 5 = 1202 of 1300 and 1003 * 7 + 1 =
    // 7022 of 8000. Module -2 with operation 7 computes to -7, which must be refused and not used
    // as an index, while -1 is let through even with an empty string.
    const Case cases[] = {
        {"module 302 op 1 is character 2115", rightsWith(2200, {2115}), 302, 1, true},
        {"its neighbours do not count", rightsWith(2200, {2114, 2116}), 302, 1, false},
        {"string one short of the position", rightsWith(2114, {2114}), 302, 1, false},
        {"string ending at the position", rightsWith(2115, {2115}), 302, 1, true},
        {"operation 5", rightsWith(1300, {171 * 7 + 5}), 171, 5, true},
        {"operation 2 not granted", rightsWith(1300, {171 * 7 + 1}), 171, 2, false},
        {"module above 1000", rightsWith(8000, {1003 * 7 + 1}), 1003, 1, true},
        {"empty rights string", QString(), 302, 1, false},
        {"module -1 always passes", QString(), -1, 1, true},
        {"another negative module is no position", rightsWith(100, {}), -2, 7, false},
    };
    for (const Case& c : cases) {
        dm->LimitString = c.rights;
        EXPECT_EQ(CheckRight(c.module, c.operation, false), c.allowed) << c.what;
    }
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(RightsTest, HasRightBitBlankAtPosition4159)
{
    dm->LimitString = rightsWith(4200, {}, QLatin1Char(' '));
    EXPECT_TRUE(HasRightBit(4159));
    EXPECT_FALSE(HasRightBit(4158)) << "a blank grants only position 4159";
    // Index 4158 holds position 4159. Once it is '0' instead of a blank, the right is gone.
    dm->LimitString[4158] = QLatin1Char('0');
    EXPECT_FALSE(HasRightBit(4159));
    // One character short of position 4159: a missing character refuses and is not taken for a
    // blank, although each one present is '1'.
    dm->LimitString = QString(4158, QLatin1Char('1'));
    EXPECT_FALSE(HasRightBit(4159)) << "too short";
    EXPECT_FALSE(HasRightBit(0));
    EXPECT_FALSE(HasRightBit(-3));
}

// Two refusals are told apart: module 0 is kept for operator "00000" and reports with the stop
// icon, while an ordinary module without the right gives an information box. The show flag decides
// on the box and leaves the result as it is.
TEST_F(RightsTest, MessagesOfRefusedRights)
{
    struct Case
    {
        QString op;
        int module;
        bool show, allowed;
        const char* title;
        const char* text;
        const char* icon;
    };
    const Case cases[] = {
        {QStringLiteral("00001"), 0, true, false, "错误", "此项功能只有超级用户才能使用！", "stop"},
        {QStringLiteral("00001"), 0, false, false, nullptr, nullptr, nullptr},
        {QStringLiteral("00001"), 302, true, false, "提示", "您没有使用此项功能的权限！", "info"},
        {QStringLiteral("00001"), 302, false, false, nullptr, nullptr, nullptr},
        {QStringLiteral("00001"), -1, true, true, nullptr, nullptr, nullptr},
        {QStringLiteral("00000"), 0, true, true, nullptr, nullptr, nullptr},
        {QStringLiteral("00000"), 302, true, true, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        dm->OperatorID = c.op;
        // With 3000 zeros the string reaches position 2115 of module 302, so "00001" is refused by
        // the '0' there and "00000" passes in spite of it.
        dm->LimitString = QString(3000, QLatin1Char('0'));
        // A null title marks a case that expects no box, so no answer is queued for it.
        if (c.title)
            seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_EQ(CheckRight(c.module, 1, c.show), c.allowed) << c.op.toStdString() << " module " << c.module;
        const auto asked = seam::takeAsked();
        if (!c.title) {
            EXPECT_TRUE(asked.isEmpty()) << "module " << c.module;
            continue;
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(asked[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(asked[0].buttons, QStringLiteral("myok"));
        EXPECT_EQ(asked[0].icon, QString::fromUtf8(c.icon));
    }
}

TEST_F(RightsTest, AccessorsCopyTheFields)
{
    dm->OperatorName = QStringLiteral("王五");
    dm->CompanyID = QStringLiteral("00002");
    dm->CompanyName = QStringLiteral("分公司");
    dm->ShopID = QStringLiteral("00007");
    dm->HeadOfficeID = QStringLiteral("00001");
    QString a, b, c, d, e, f;
    GetOperatorID(a);
    GetOperatorName(b);
    GetCompanyID(c);
    GetCompanyName(d);
    GetShopID(e);
    GetHeadOfficeID(f);
    EXPECT_EQ(QStringList({a, b, c, d, e, f}),
              QStringList({QStringLiteral("00001"), QStringLiteral("王五"), QStringLiteral("00002"), QStringLiteral("分公司"),
                           QStringLiteral("00007"), QStringLiteral("00001")}));
    // Without a data module the accessor must empty its argument: a still holds "00001" from the
    // call above, so leaving it untouched would fail. CheckRight refuses in this state.
    DataModule1 = nullptr;
    GetOperatorID(a);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(CheckRight(302, 1, false));
}

class CompanyIdentityTest : public ClientSession
{
protected:
    void SetUp() override
    {
        ClientSession::SetUp();
        // A branch company and two staff: one of the branch, one of a company that is gone.
        server.sql(QStringLiteral(
            "INSERT INTO AAAAACD (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName, IsHeadQuarter) VALUES ('00002', '00000', 2, 2, '002', '东城分公司', 0);"
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES "
            "  ('00001', '00000', 1, 'W5', '王五', '00002'), ('00002', '00000', 2, 'Z6', '赵六', '00099');"));
        // Two shops, written through the server's SQL layer (its text columns use its collation).
        if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'AAAAABY'")).toInt() == 0)
            server.sql(QStringLiteral("CREATE TABLE AAAAABY (SelfID TEXT NOT NULL PRIMARY KEY, LongName TEXT NOT NULL DEFAULT '')"));
        testkit::RawClient admin(server.port());
        admin.openSet(server.accountSet());
        // The doubled quote stores O'Neil 店 with one quote, which the head-office test reads back.
        // The set-up stops here if the insert fails, as the shop names depend on it.
        ASSERT_EQ(admin.result(disp::ExecSQL, {QStringLiteral("INSERT INTO AAAAABY (SelfID, LongName) VALUES ('00011', '北门店'), ('00012', 'O''Neil 店')"), -9}), 0);
    }
};

TEST_F(CompanyIdentityTest, HeadOfficeOperatorInTheCentre)
{
    ASSERT_TRUE(login());
    dm->ShopName = QStringLiteral("旧名");
    // The centre and the shop get different ids, 00012 and 00011, so the shop id found after
    // loading shows which setting was used.
    ASSERT_EQ(SetServerConfig(QStringLiteral("CenterID"), QStringLiteral("00012"), QStringLiteral("配送中心")), 0);
    ASSERT_EQ(SetServerConfig(QStringLiteral("ShopID"), QStringLiteral("00011"), QString()), 0);
    LoadCompanyIdentity();
    EXPECT_EQ(dm->HeadOfficeID, QStringLiteral("00001"));
    EXPECT_EQ(dm->CompanyID, QStringLiteral("00001"));
    EXPECT_EQ(dm->CompanyName, QStringLiteral("总公司"));
    // Outside shop mode the centre is this client's shop.
    EXPECT_EQ(dm->ShopID, QStringLiteral("00012"));
    // The name comes from the shop's row in AAAAABY, not from the text 配送中心 given with the
    // CenterID setting.
    EXPECT_EQ(dm->ShopName, QStringLiteral("O'Neil 店"));
    EXPECT_TRUE(seam::takeAsked().isEmpty()) << "no message";
}

TEST_F(CompanyIdentityTest, ShopOperatorOfABranch)
{
    setPassword(QStringLiteral("00001"), QStringLiteral("pw5"));
    ASSERT_TRUE(login(QStringLiteral("00001"), QStringLiteral("pw5")));
    // In this mode the ShopID setting names the shop, where the head-office test took CenterID.
    RunMode = QLatin1Char('m');
    ASSERT_EQ(SetServerConfig(QStringLiteral("ShopID"), QStringLiteral("00011"), QString()), 0);
    LoadCompanyIdentity();
    EXPECT_EQ(dm->ShopID, QStringLiteral("00011"));
    EXPECT_EQ(dm->ShopName, QStringLiteral("北门店"));
    EXPECT_EQ(dm->HeadOfficeID, QStringLiteral("00001"));
    EXPECT_EQ(dm->CompanyID, QStringLiteral("00002"));
    EXPECT_EQ(dm->CompanyName, QStringLiteral("东城分公司"));

    // A shop that is not found leaves the name; an empty shop setting empties it.
    ASSERT_EQ(SetServerConfig(QStringLiteral("ShopID"), QStringLiteral("00404"), QString()), 0);
    // Loading again without a new login picks up the changed setting: the id becomes 00404 while
    // the name from the first load stays.
    LoadCompanyIdentity();
    EXPECT_EQ(dm->ShopID, QStringLiteral("00404"));
    EXPECT_EQ(dm->ShopName, QStringLiteral("北门店"));
    // The name is still 北门店 at this point, so an empty name afterwards shows that the load cleared
    // it.
    ASSERT_EQ(SetServerConfig(QStringLiteral("ShopID"), QString(), QString()), 0);
    LoadCompanyIdentity();
    EXPECT_TRUE(dm->ShopID.isEmpty());
    EXPECT_TRUE(dm->ShopName.isEmpty());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(CompanyIdentityTest, UnknownCompanyFallsBackToTheHeadOffice)
{
    setPassword(QStringLiteral("00002"), QStringLiteral("pw6"));
    ASSERT_TRUE(login(QStringLiteral("00002"), QStringLiteral("pw6")));
    // This operator's company 00099 has no row, so id and name must both come from the head
    // office; the old name set here would show through if just the id were replaced.
    dm->CompanyName = QStringLiteral("旧公司");
    LoadCompanyIdentity();
    EXPECT_EQ(dm->CompanyID, QStringLiteral("00001"));
    EXPECT_EQ(dm->CompanyName, QStringLiteral("总公司"));
    EXPECT_TRUE(dm->ShopID.isEmpty());
}
