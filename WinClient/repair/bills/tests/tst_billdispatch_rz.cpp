// The car-repair bill dispatcher against a real TarvoServer: a standard type opens its standard
// form whatever the variant, through the standard guards; the work-order types pass the shop
// role, keep the rights checks and say they are not available; a type of 0 opens nothing.
#include "../../../bills/base/tests/helper_session.h"
#include "uBillDispatch_RZ.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class DispatchRZ : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        RunMode = QChar();
        OpenSellBuyBillProc = [this](int t, int id, QChar mode, QChar sub, const QString&, const TBillCallback&) {
            opened << QStringLiteral("%1 %2 %3%4").arg(t).arg(id).arg(mode).arg(sub);
        };
        InstallRepairBills();
    }
    void TearDown() override
    {
        OpenSellBuyBillProc = nullptr;
        RunMode = QChar();
        BillSessionTest::TearDown();
    }
    QWidget mdi;
    QStringList opened;
};

} // namespace

TEST_F(DispatchRZ, StandardTypesOpenTheStandardForm)
{
    ASSERT_TRUE(OpenNewBill_RZ && OpenBill_RZ);
    EXPECT_TRUE(OpenNewBill_RZ(&mdi, 115, 1));
    EXPECT_TRUE(OpenNewBill_RZ(&mdi, 112, 0));
    EXPECT_TRUE(OpenBill_RZ(&mdi, 115, 0, QLatin1Char(' '), QLatin1Char('I'), 1, {}));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("115 0 EB"), QStringLiteral("112 0 EB"), QStringLiteral("115 0 ID")}));
    EXPECT_FALSE(OpenNewBill_RZ(&mdi, 0, 1));
    EXPECT_TRUE(askedTexts().isEmpty());

    // The standard guards hold: the shop role refuses a head-office type.
    RunMode = QLatin1Char('m');
    opened.clear();
    EXPECT_FALSE(OpenNewBill_RZ(&mdi, 123, 1));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("门店版，不能使用该单据，请在总店中使用！")});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DispatchRZ, WorkOrdersAreNotAvailableYet)
{
    RunMode = QLatin1Char('m');   // the shop role may use the work orders
    for (int type = 251; type <= 255; ++type) {
        EXPECT_FALSE(OpenNewBill_RZ(&mdi, type, 0)) << type;
        EXPECT_EQ(askedTexts(), QStringList{NotAvailableMessage(QStringLiteral("汽车维修单据"))}) << type;
    }
    // Without the entry right the rights message comes first.
    RunMode = QChar();
    testkit::OperatorRights rights({{251, 1}});
    EXPECT_FALSE(OpenNewBill_RZ(&mdi, 251, 0));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("你没有录入单据的权限，请与管理员联系！")});
    EXPECT_TRUE(opened.isEmpty());
}
