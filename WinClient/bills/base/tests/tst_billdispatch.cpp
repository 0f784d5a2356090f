// The bill dispatcher against a real TarvoServer: the guards in order (shop role, entry right,
// view right, another operator's bill with and without right 558 or being its auditor), mode and
// sub-mode normalisation, the opener that serves each type and the arguments it gets, the variant
// flag, an opener not built yet, the redraw lock, and the installed procedure variables.
#include "helper_session.h"
#include "uBillDispatch.h"
#include "uBillsInstall.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSysConfig.h"
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Opened
{
    QString opener;
    int type = 0, id = 0;
    QChar mode, sub;
    bool callback = false;
};

class Dispatch : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, AuditingMan) VALUES (7, 115, 2, '00001'), (8, 115, 2, '00002')"));
        RunMode = QChar();
        auto record = [this](const char* name) {
            return [this, name](int t, int id, QChar mode, QChar sub, const TBillCallback& cb) {
                opened.push_back({QString::fromLatin1(name), t, id, mode, sub, bool(cb)});
            };
        };
        OpenOrderBillProc = record("order");
        OpenRetailBillProc = record("retail");
        OpenProduceBillProc = record("produce");
        OpenStockChangeBillProc = record("stock");
        OpenMoneyBillProc = record("money");
        OpenAccountVoucherProc = record("voucher");
        OpenSellBuyBillProc = [this](int t, int id, QChar mode, QChar sub, const QString& caption, const TBillCallback& cb) {
            EXPECT_TRUE(caption.isEmpty());
            opened.push_back({QStringLiteral("sellbuy"), t, id, mode, sub, bool(cb)});
        };
        OpenServiceCallBillProc = [this](int t, int id, const TBillCallback& cb) {
            opened.push_back({QStringLiteral("service"), t, id, QChar(), QChar(), bool(cb)});
        };
    }
    void TearDown() override
    {
        for (TBillOpener* p : {&OpenOrderBillProc, &OpenRetailBillProc, &OpenProduceBillProc, &OpenStockChangeBillProc,
                               &OpenMoneyBillProc, &OpenAccountVoucherProc})
            *p = nullptr;
        OpenSellBuyBillProc = nullptr;
        OpenServiceCallBillProc = nullptr;
        RunMode = QChar();
        BillSessionTest::TearDown();
    }
    std::vector<Opened> opened;
    QWidget mdi;
};

} // namespace

TEST_F(Dispatch, OpenersByTypeWithTheirArguments)
{
    struct Case { int type; const char* opener; };
    const Case cases[] = {{105, "order"}, {300, "order"}, {112, "sellbuy"}, {227, "sellbuy"}, {117, "retail"},
                          {119, "produce"}, {135, "produce"}, {131, "stock"}, {232, "stock"}, {171, "money"},
                          {229, "money"}, {179, "service"}, {181, "voucher"}};
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_TRUE(OpenBill(&mdi, c.type, 0, QLatin1Char(' '), QLatin1Char('E'), 0, {})) << c.type;
        ASSERT_EQ(opened.size(), 1u) << c.type;
        EXPECT_EQ(opened[0].opener, QString::fromLatin1(c.opener)) << c.type;
        EXPECT_EQ(opened[0].type, c.type);
    }
    // A type that no form serves passes silently.
    opened.clear();
    EXPECT_TRUE(OpenBill(&mdi, 123, 0, QLatin1Char(' '), QLatin1Char('E'), 0, {}));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    // Id, mode, sub-mode and callback reach the opener; redrawing is on again.
    opened.clear();
    EXPECT_TRUE(OpenBill(&mdi, 115, 7, QLatin1Char('O'), QLatin1Char('I'), 0, [](QObject*, int, int, int) {}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, 7);
    EXPECT_EQ(opened[0].mode, QLatin1Char('I'));
    EXPECT_EQ(opened[0].sub, QLatin1Char('O'));
    EXPECT_TRUE(opened[0].callback);
    EXPECT_TRUE(mdi.updatesEnabled());
}

TEST_F(Dispatch, ModeAndSubModeNormalisation)
{
    struct Case { char mode; char sub; char expectMode; char expectSub; };
    const Case cases[] = {{'C', ' ', 'I', 'D'}, {'X', ' ', 'I', 'D'}, {'I', ' ', 'I', 'D'}, {'E', ' ', 'E', 'B'},
                          {'T', ' ', 'T', 'B'}, {'D', ' ', 'D', ' '}, {'G', ' ', 'G', ' '}, {'P', ' ', 'P', ' '},
                          {'P', 'O', 'P', 'O'}, {'I', 'B', 'I', 'B'}};
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_TRUE(OpenBill(&mdi, 115, 7, QLatin1Char(c.sub), QLatin1Char(c.mode), 0, {}));
        ASSERT_EQ(opened.size(), 1u) << c.mode;
        EXPECT_EQ(opened[0].mode, QLatin1Char(c.expectMode)) << c.mode;
        EXPECT_EQ(opened[0].sub, QLatin1Char(c.expectSub)) << c.mode << c.sub;
    }
}

TEST_F(Dispatch, GuardsInOrder)
{
    // Shop role 'm': 300 opens, 123 is refused with the shop message.
    RunMode = QLatin1Char('m');
    EXPECT_TRUE(OpenBill(&mdi, 300, 0, QLatin1Char(' '), QLatin1Char('E'), 0, {}));
    EXPECT_FALSE(OpenBill(&mdi, 123, 0, QLatin1Char(' '), QLatin1Char('E'), 0, {}));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("门店版，不能使用该单据，请在总店中使用！")});
    RunMode = QChar();

    // An operator who may view 115 but not enter it; not right 558.
    testkit::OperatorRights rights({{115, 1}});
    opened.clear();
    EXPECT_FALSE(OpenNewBill(&mdi, 115, 0));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("你没有录入单据的权限，请与管理员联系！")});
    // His own bill (he audited it) opens for viewing; another operator's is refused.
    EXPECT_TRUE(OpenBill(&mdi, 115, 7, QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    EXPECT_FALSE(OpenBill(&mdi, 115, 8, QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(asked[0].text, QStringLiteral("您没有权限查看别人的单据，请与管理员联系！"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(mdi.updatesEnabled());
    // Right 558 lets him see every bill.
    rights.allow(558, 1);
    EXPECT_TRUE(OpenBill(&mdi, 115, 8, QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    rights.allow(558, 1, false);
    // Retail and on-site service bills never ask whose bill it is.
    rights.allow(117, 1);
    rights.allow(179, 1);
    EXPECT_TRUE(OpenBill(&mdi, 117, 8, QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    EXPECT_TRUE(OpenBill(&mdi, 179, 8, QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    // No view right: the rights check's own message.
    EXPECT_FALSE(OpenBill(&mdi, 116, 7, QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    EXPECT_EQ(seam::takeAsked().size(), 1);
    EXPECT_TRUE(CanViewOthersBill(7));
    EXPECT_FALSE(CanViewOthersBill(8));
}

TEST_F(Dispatch, NewBillsVariantsAndUnbuiltOpeners)
{
    EXPECT_FALSE(OpenNewBill(&mdi, 0, 0));
    EXPECT_FALSE(OpenNewBill(&mdi, -3, 0));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    EXPECT_TRUE(OpenNewBill(&mdi, 112, 0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, 0);
    EXPECT_EQ(opened[0].mode, QLatin1Char('E'));
    EXPECT_EQ(opened[0].sub, QLatin1Char('B'));
    EXPECT_FALSE(opened[0].callback);
    // A variant form: all guards pass, nothing opens here.
    opened.clear();
    EXPECT_TRUE(OpenNewBill(&mdi, 112, 1));
    EXPECT_TRUE(opened.empty());
    // An opener not built yet says so, with the type's name.
    OpenSellBuyBillProc = nullptr;
    EXPECT_TRUE(OpenNewBill(&mdi, 115, 0));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("销售出库单"))) << asked[0].text.toStdString();
    EXPECT_TRUE(mdi.updatesEnabled());
    // The installer puts the dispatcher into the procedure variables.
    OpenBillProc = nullptr;
    OpenNewBillProc = nullptr;
    InstallBills();
    ASSERT_TRUE(OpenBillProc && OpenNewBillProc);
    opened.clear();
    OpenSellBuyBillProc = [this](int t, int id, QChar mode, QChar sub, const QString&, const TBillCallback&) {
        opened.push_back({QStringLiteral("sellbuy"), t, id, mode, sub, false});
    };
    EXPECT_TRUE(OpenNewBillProc(&mdi, 112, 0));
    EXPECT_TRUE(OpenBillProc(&mdi, 113, 7, QLatin1Char('D'), QLatin1Char('I'), 0, {}));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].type, 113);
}

TEST(BillKinds, CostPricedFollowsItem55)
{
    SysConfigCache[55] = false;
    EXPECT_FALSE(IsCostPricedInBill(131));
    SysConfigCache[55] = true;
    EXPECT_TRUE(IsCostPricedInBill(131));
    EXPECT_FALSE(IsCostPricedInBill(112));
    SysConfigCache[55] = false;
    EXPECT_TRUE(IsStockOutBill(115, 1));
    EXPECT_TRUE(IsMoneyBill(171));
}
