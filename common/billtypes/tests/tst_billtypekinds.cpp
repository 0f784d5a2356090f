// The kinds of bill types the bill forms test: each kind's set walked over every type 100..300
// against its list, the grid number of the production and exchange bills, and the cost-priced
// kind following its configuration item.
#include "BillTypeKinds.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace billtypes;

namespace {
QSet<int> expand(std::initializer_list<std::pair<int, int>> ranges)
{
    QSet<int> s;
    for (auto [lo, hi] : ranges)
        for (int t = lo; t <= hi; ++t)
            s.insert(t);
    return s;
}
} // namespace

TEST(BillTypeKinds, EachKindIsExactlyItsList)
{
    const QSet<int> stockOut = expand({{107, 107}, {113, 115}, {117, 117}, {121, 121}, {132, 133}, {136, 138},
                                       {140, 141}, {143, 143}, {145, 146}, {149, 151}, {157, 157}, {162, 164},
                                       {166, 166}, {168, 169}, {195, 195}, {220, 223}, {225, 226}, {241, 243},
                                       {247, 247}, {249, 251}});
    const QSet<int> trade = expand({{112, 113}, {115, 116}, {119, 122}, {137, 138}, {150, 153}, {155, 157},
                                    {163, 163}, {166, 166}, {223, 227}, {245, 245}, {253, 253}});
    const QSet<int> stockChange = expand({{131, 134}, {136, 136}, {139, 149}, {154, 154}, {158, 158}, {161, 162},
                                          {164, 165}, {167, 170}, {195, 195}, {222, 222}, {231, 232}, {243, 244},
                                          {247, 248}, {251, 252}});
    const QSet<int> money = expand({{171, 178}, {180, 194}, {228, 229}, {246, 246}, {254, 255}});
    const QSet<int> saleOut = expand({{115, 118}, {121, 121}, {226, 227}});
    const QSet<int> costIn = {131, 134, 142, 144, 147, 148, 165, 244, 248, 252};
    for (int t = 100; t <= 300; ++t) {
        EXPECT_EQ(IsStockOutBill(t, 1), stockOut.contains(t) || t == 119 || t == 135) << t;
        EXPECT_EQ(IsStockOutBill(t, 2), stockOut.contains(t) || t == 120) << t;
        EXPECT_EQ(IsTradeBillType(t), trade.contains(t)) << t;
        EXPECT_EQ(IsStockChangeBillType(t), stockChange.contains(t)) << t;
        EXPECT_EQ(IsMoneyBill(t), money.contains(t)) << t;
        EXPECT_EQ(IsSaleOutBill(t), saleOut.contains(t)) << t;
        EXPECT_EQ(IsCostPricedInBill(t, true), costIn.contains(t)) << t;
        EXPECT_FALSE(IsCostPricedInBill(t, false)) << t;
    }
    // The on-site service bill and the voucher are money-range types of their own.
    EXPECT_FALSE(IsMoneyBill(179));
    EXPECT_TRUE(IsMoneyBill(181));
}
