// Bill-type classes: the sets, the goods directions (195 inside the money range moving goods both
// ways), and the table tags in the order their conditions are tested.
#include "BillTypes.h"
#include <gtest/gtest.h>

using namespace billtypes;

TEST(BillTypes, Sets)
{
    struct Case { int type; bool shop; bool buy; int dir; };
    const Case cases[] = {
        {105, true, true, DirIn},  {107, true, false, DirOut}, {113, true, true, DirOut},
        {115, true, false, DirOut}, {116, true, false, DirIn}, {119, true, true, DirBoth},
        {138, false, false, DirNone}, {153, true, false, DirIn}, {156, false, true, DirIn},
        {173, false, false, DirNone}, {195, true, false, DirBoth}, {199, false, false, DirNone},
        {230, false, false, DirOut}, {300, true, false, DirOut}, {170, false, false, DirIn},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShopBillType(c.type), c.shop) << c.type;
        EXPECT_EQ(IsBuyBillType(c.type), c.buy) << c.type;
        EXPECT_EQ(GetBillStockDirection(c.type), c.dir) << c.type;
    }
}

TEST(BillTypes, TableTags)
{
    struct Case { char mode; int type; const char* tag; };
    const Case cases[] = {
        {'D', 245, "<BILL_STOCK>"}, {'A', 115, "<BILL_DRAFT>"}, {'A', 117, "<BILL_RETAIL>"},
        {'D', 118, "<BILL_RETAIL>"}, {'A', 300, "<BILL_ORDER>"}, {'D', 114, "<BILL_ORDER>"},
        {'D', 115, "<BILL_SALE>"}, {'D', 227, "<BILL_SALE>"}, {'D', 163, "<BILL_BUY>"},
        {'D', 195, "<BILL_STOCK>"}, {'D', 179, "<BILL_ALL>"}, {'D', 181, "<BILL_ACC>"},
        {'D', 241, "<BILL_ORDER>"}, {'D', 253, "<BILL_BUY>"}, {'D', 256, "<BILL_ACC>"},
        {'D', 167, "<BILL_ALL>"}, {'D', 299, "<BILL_ALL>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBillTableTag(QChar::fromLatin1(c.mode), c.type), QString::fromLatin1(c.tag)) << c.mode << c.type;
}
