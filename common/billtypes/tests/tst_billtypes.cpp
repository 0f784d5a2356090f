// Bill-type classes: the sets, the goods directions (195 inside the money range moving goods both
// ways), the table tags in the order their conditions are tested, and the classes the server books
// a type by (agreeing with the tags, car repair apart).
#include "BillTypes.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace billtypes;

// The three answers are independent of each other, so each row pins all of them: 156 is a buy type
// without being a shop type, and 230 is neither but still sends goods out.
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
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed type names
    // the row that failed.
    for (const Case& c : cases) {
        EXPECT_EQ(IsShopBillType(c.type), c.shop) << c.type;
        EXPECT_EQ(IsBuyBillType(c.type), c.buy) << c.type;
        EXPECT_EQ(GetBillStockDirection(c.type), c.dir) << c.type;
    }
}

TEST(BillTypes, TableTags)
{
    struct Case { char mode; int type; const char* tag; };
    // Mode 'A' does not make every type a draft: 115 gives <BILL_DRAFT> under 'A' and <BILL_SALE>
    // under 'D', while retail type 117 and order type 300 keep their own tags under 'A'.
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

TEST(BillTypes, Classes)
{
    struct Case { int type; const char* form; const char* group; const char* stock; const char* lots; const char* side; };
    // The stock text is not a copy of GetBillStockDirection: 138 has DirNone there but "VALUE"
    // here, and order 300 has DirOut there but an empty text here. Type 140 moves no stock and
    // carries only a lots text.
    const Case cases[] = {
        {115, "SB", "SALE", "OUT", "", "AR"},  {112, "SB", "BUY", "IN", "", "AP"},    {171, "M", "ACC", "", "", "AR"},
        {136, "SC", "STOCK", "BOTH", "", ""},  {251, "RZ", "ALL", "", "", ""},        {137, "SB", "STOCK", "BOTH", "", ""},
        {116, "SB", "SALE", "IN", "", "AR"},   {119, "PR", "BUY", "BOTH", "", "AP"},  {135, "PR", "STOCK", "BOTH", "", ""},
        {138, "SB", "STOCK", "VALUE", "", ""}, {140, "SC", "ALL", "", "OFFBOOK", ""}, {168, "SC", "ALL", "OUT", "REPAIR", ""},
        {179, "SV", "ALL", "OUT", "", "AR"},   {181, "V", "ACC", "", "", ""},         {117, "RT", "RETAIL", "", "", ""},
        {300, "O", "ORDER", "", "", ""},       {246, "", "ACC", "", "", ""},          {199, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const BillTypeClass k = BillTypeClassOf(c.type);
        // This check proves that an entry was found. The texts alone cannot: 199 has an entry
        // whose form, group, stock, lots and side are all empty.
        EXPECT_EQ(k.billType, c.type);
        EXPECT_EQ(k.form, QString::fromLatin1(c.form)) << c.type;
        EXPECT_EQ(k.group, QString::fromLatin1(c.group)) << c.type;
        EXPECT_EQ(k.stock, QString::fromLatin1(c.stock)) << c.type;
        EXPECT_EQ(k.lots, QString::fromLatin1(c.lots)) << c.type;
        EXPECT_EQ(k.side, QString::fromLatin1(c.side)) << c.type;
    }
    // A number without an entry answers a class whose billType is 0, below the table, above it and
    // in the gaps between.
    for (int t : {0, 104, 108, 159, 160, 200, 219, 301})
        EXPECT_EQ(BillTypeClassOf(t).billType, 0) << t;
    // The counter accounts of the generated entries.
    const QList<QPair<int, const char*>> counters{{113, "MRG"}, {131, "HDR:OTH"}, {132, "HDR:EXP"}, {135, "HDR:MRG"},
                                                  {151, "ENT-O"}, {156, "ENT-I"},   {158, "ENT-I/MRG"}, {163, "BRW"},
                                                  {166, "LND"},   {115, ""},        {171, ""},          {194, "0000200006"}};
    // An empty counter does not mean an unknown type: 115 and 171 have entries but expect no
    // counter.
    for (const auto& [type, counter] : counters)
        EXPECT_EQ(BillTypeClassOf(type).counter, QString::fromLatin1(counter)) << type;

    // Ascending and unique; the group is the posted table tag's; the partner sides as booked.
    const QSet<int> receivable{115, 116, 120, 121, 152, 166, 226, 227, 171, 175, 177, 178, 179, 180, 183, 187, 188, 229};
    const QSet<int> payable{112, 113, 119, 122, 150, 156, 163, 172, 174, 182, 189, 190, 224, 225, 228};
    // Starting at 0 with a strict comparison requires positive types and fails on a duplicate as
    // well as on a wrong order.
    int last = 0;
    for (const BillTypeClass& k : BillTypeClasses()) {
        EXPECT_LT(last, k.billType);
        last = k.billType;
        // An empty group would build the tag "<BILL_>", so such entries are skipped. Form "RZ" is
        // left out because its group need not match the tag.
        if (!k.group.isEmpty() && k.form != QLatin1String("RZ")) {
            EXPECT_EQ(GetBillTableTag(QLatin1Char('D'), k.billType), QStringLiteral("<BILL_%1>").arg(k.group)) << k.billType;
        }
        // Comparing two truth values checks both ways: a listed type without its side fails, and
        // so does a side on an unlisted type.
        EXPECT_EQ(k.side == QLatin1String("AR"), receivable.contains(k.billType)) << k.billType;
        EXPECT_EQ(k.side == QLatin1String("AP"), payable.contains(k.billType)) << k.billType;
    }
    // The sum is 171, with 196 being the count of numbers from 105 to 300. Adding or removing an
    // entry must change it.
    EXPECT_EQ(BillTypeClasses().size(), 196 - 3 - 2 - 20);
}

// Every type the stock-change form enters posts, and only those of its types that show a
// counterpart ask for one; orders and types without a form never post.
TEST(BillTypes, PostableTypesAndTheirCounterpart)
{
    int stockChange = 0, sellBuy = 0;
    for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses()) {
        if (c.form == QLatin1String("SB")) {
            ++sellBuy;
            EXPECT_TRUE(billtypes::IsPostableType(c.billType)) << c.billType;
        }
        if (c.form == QLatin1String("SC")) {
            ++stockChange;
            EXPECT_TRUE(billtypes::IsPostableType(c.billType)) << c.billType;
        }
        // Types 199 and 246 come here through their empty form and 300 through "O". The remaining
        // forms, such as "RT" or "M", are not checked by this loop.
        if (c.form.isEmpty() || c.form == QLatin1String("O")) {
            EXPECT_FALSE(billtypes::IsPostableType(c.billType)) << c.billType;
        }
    }
    // The totals keep the loop from passing without testing anything: if a form text changed, its
    // branch would be skipped silently and the count would fall short.
    EXPECT_EQ(stockChange, 30);
    EXPECT_EQ(sellBuy, 22);
    for (int t : {133, 134, 136, 137, 138, 141, 142, 143, 146, 147, 148, 149, 195})
        EXPECT_FALSE(billtypes::NeedsClient(t)) << t;
    for (int t : {131, 132, 139, 154, 161, 167, 222, 231, 112, 115, 150, 151, 152, 155, 156, 163, 166, 223})
        EXPECT_TRUE(billtypes::NeedsClient(t)) << t;
}
