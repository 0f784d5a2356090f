// The purchase and sale form's rules by bill type, without a display: where each type reads the
// cost it shows beside its price and how it names the columns; the average cost of a holding per
// row unit; which types take goods out of a store (and so are checked for shortage and cost).
#include "uBill_SellBuyRules.h"
#include <gtest/gtest.h>

using sellbuy::TCostSource;

TEST(SellBuyRules, EachTypeReadsItsCostWhereItsGoodsAreValued)
{
    struct Case
    {
        int type;
        TCostSource source;
        const char* holding;
        const char* price;       // the price column's own caption, "" for the grid's
        const char* cost;        // the cost column's caption, "" for none shown
    };
    const Case cases[] = {
        {112, TCostSource::None, "", "", ""},
        {115, TCostSource::None, "", "", ""},
        {116, TCostSource::None, "", "", ""},
        {151, TCostSource::Store, "", "", "成本单价"},
        {152, TCostSource::Holding, "9999900002", "", "成本单价"},
        {153, TCostSource::Holding, "9999900002", "", "成本单价"},
        {155, TCostSource::None, "", "", ""},
        {156, TCostSource::Holding, "9999900003", "", "成本单价"},
        {157, TCostSource::Holding, "9999900003", "", "成本单价"},
        {163, TCostSource::Holding, "9999999998", "", "成本单价"},
        {166, TCostSource::Holding, "9999999999", "", "成本单价"},
        {137, TCostSource::SecondStore, "", "", "成本单价"},
        {223, TCostSource::SecondStore, "", "", "成本单价"},
        {138, TCostSource::Store, "", "调整后单价", "调整前单价"},
        {150, TCostSource::Store, "", "分摊单价", "成本单价"},
    };
    for (const Case& k : cases) {
        const sellbuy::TCostColumns c = sellbuy::CostColumnsOf(k.type);
        EXPECT_EQ(c.Source, k.source) << k.type;
        EXPECT_EQ(c.HoldingCode, QLatin1String(k.holding)) << k.type;
        EXPECT_EQ(c.PriceCaption, QString::fromUtf8(k.price)) << k.type;
        EXPECT_EQ(c.CostCaption, QString::fromUtf8(k.cost)) << k.type;
        EXPECT_EQ(c.CostAmountCaption.isEmpty(), c.CostCaption.isEmpty()) << k.type;
    }
}

TEST(SellBuyRules, AverageCostPerRowUnit)
{
    EXPECT_DOUBLE_EQ(*sellbuy::AverageCost(4, 34, 1), 8.5);
    EXPECT_DOUBLE_EQ(*sellbuy::AverageCost(4, 34, 12), 102);
    EXPECT_DOUBLE_EQ(*sellbuy::AverageCost(4, 34, 0), 8.5) << "no rate counts as the base unit";
    EXPECT_FALSE(sellbuy::AverageCost(0, 0, 1)) << "nothing held";
    EXPECT_FALSE(sellbuy::AverageCost(-1, -8, 1));
}

TEST(SellBuyRules, OnlyGoodsLeavingAStoreAreCheckedForShortage)
{
    for (int t : {113, 115, 121, 137, 151, 157, 223, 225, 226})
        EXPECT_TRUE(sellbuy::LeavesStore(t)) << t;
    for (int t : {112, 116, 138, 150, 152, 153, 155, 156, 163, 166, 224, 227})
        EXPECT_FALSE(sellbuy::LeavesStore(t)) << t;
}
