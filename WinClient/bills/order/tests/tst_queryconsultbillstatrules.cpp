// The price-inquiry comparison's rules without a display: the cheapest supplier (the most recent
// purchase first on a tie, then the lower supplier, zero prices no candidates), what a choice puts
// in the row (the most recent supplier takes supplier 1's quantity), which double clicks choose a
// supplier, how ticked rows group into one bill per supplier in grid order, when the running
// number is taken and moved on, and the values a generated bill and its rows are stored with.
#include "uQueryConsultBillStatRules.h"
#include <gtest/gtest.h>

using namespace consultrules;

// The result is a position counted from the most recent supplier: 0 stands for that one, and 1
// upwards for the entries of the quotes list. In the case of 10 against 11, 9.5, 9.5, the 11 does
// not beat 10, the first 9.5 does and gives 2, and the second 9.5 is not strictly lower, so 2
// stays.
TEST(ConsultBillStatRules, TheCheapestSupplierWinsAndTiesGoToTheLowerIndex)
{
    struct Case
    {
        double recent;
        QList<double> quotes;
        int chosen;
        const char* why;
    };
    // A zero recent price must not count as the lowest one. With 0 against 0, 7, 6.99 the zero
    // quote is skipped, 7 becomes the first candidate, and 6.99 undercuts it, which gives 3.
    const Case cases[] = {
        {0, {12.0, 12.0}, 1, "a tie of two quotes: supplier 1"},
        {12.0, {12.0, 12.0}, 0, "a tie with the most recent price: the most recent supplier"},
        {0, {0, 0}, 0, "no price at all keeps the most recent supplier"},
        {0, {}, 0, "no supplier columns"},
        {10, {11, 9.5, 9.5}, 2, "strictly cheaper replaces"},
        {9, {0, 9.5}, 0, "a zero quote is no candidate"},
        {0, {0, 7, 6.99}, 3, "the first non-zero quote is the best so far"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FindCheapestSupplier(k.recent, k.quotes), k.chosen) << k.why;
}

TEST(ConsultBillStatRules, AChoiceTakesTheSuppliersFiguresAndTheRecentOneSupplierOnesQuantity)
{
    // The two quantities differ, and S9 is not among the quotes, so each expected figure can be
    // traced to one source.
    const QList<TQuote> quotes{{QStringLiteral("甲"), QStringLiteral("S1"), 11.5, 20}, {QStringLiteral("乙"), QStringLiteral("S2"), 12.5, 30}};
    TChoice c = SupplierChoice(2, QStringLiteral("S9"), 11, quotes);
    EXPECT_EQ(c.Index, 2);
    EXPECT_EQ(c.SupplierID, QStringLiteral("S2"));
    EXPECT_DOUBLE_EQ(c.Price, 12.5);
    EXPECT_DOUBLE_EQ(c.Quantity, 30);
    // Index 0 takes its supplier and price from the separate arguments, but the 20 comes from the
    // first quote.
    c = SupplierChoice(0, QStringLiteral("S9"), 11, quotes);
    EXPECT_EQ(c.Index, 0);
    EXPECT_EQ(c.SupplierID, QStringLiteral("S9"));
    EXPECT_DOUBLE_EQ(c.Price, 11);
    EXPECT_DOUBLE_EQ(c.Quantity, 20) << "supplier 1's quantity";
    // With an empty list there is no first quote to read, so the quantity has to fall back to 0.
    c = SupplierChoice(0, QString(), 0, {});
    EXPECT_TRUE(c.SupplierID.isEmpty());
    EXPECT_DOUBLE_EQ(c.Quantity, 0);
}

TEST(ConsultBillStatRules, OnlyAQuotedSuppliersColumnsChooseIt)
{
    // The chosen value here counts quotes from 0, with -1 for no choice, unlike the cheapest
    // supplier's index, where 0 is the most recent one.
    struct Case
    {
        int col;
        const char *name, *price;
        int chosen;
    };
    // Two neighbouring columns belong to one supplier: 9 and 10 give 0, 11 and 12 give 1. A price
    // arrives as cell text, so a zero padded with spaces must still count as no price.
    const Case cases[] = {
        {9, "甲", "11", 0},  {10, "甲", "11", 0}, {11, "乙", "12.5", 1}, {12, "乙", "12.5", 1}, {13, "丙", "0", -1},
        {13, "", "", -1},     {14, "丙", " 0 ", -1}, {8, "甲", "11", -1},   {1, "1", "1", -1},     {15, "0", "3", -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ClickedSupplier(k.col, QString::fromUtf8(k.name), QString::fromUtf8(k.price)), k.chosen) << k.col << " " << k.price;
}

TEST(ConsultBillStatRules, TickedRowsMakeOneBillPerSupplierInGridOrder)
{
    // The flags are ticked first, then whether the row has a row number. The padded " B " must
    // fall into the same bill as "B".
    const QList<TGenRow> rows{
        {true, true, QStringLiteral("A")},  {true, false, QStringLiteral("B")}, {true, true, QStringLiteral("B")},
        {true, true, QString()},            {true, true, QStringLiteral("A")},  {false, true, QStringLiteral("A")},
        {true, true, QStringLiteral(" B ")},
    };
    // Each inner list holds zero-based positions in rows, and the bills follow their first usable
    // row: A starts at 0, B at 2 because row 1 has no row number.
    const QList<QList<int>> bills = GroupBills(rows);
    ASSERT_EQ(bills.size(), 2);
    EXPECT_EQ(bills[0], (QList<int>{0, 4})) << "A's rows; the row without a row number is left out";
    EXPECT_EQ(bills[1], (QList<int>{2, 6})) << "B's ticked rows; an unticked one and one without a supplier make nothing";
    // A supplier with no usable row yields no bill at all, rather than an empty one.
    EXPECT_TRUE(GroupBills({{true, false, QStringLiteral("A")}}).isEmpty());
}

TEST(ConsultBillStatRules, TheRunningNumberIsTakenAndMovedOnForEachBill)
{
    struct Case
    {
        bool item13;
        int newBill, effect;
        bool takes, advances;
    };
    // Without item13 no number is taken. With it, only newBill 1 together with effect 2 prevents
    // the taking, and effect 0 takes a number without moving the counter on.
    const Case cases[] = {
        {false, 0, 0, false, false}, {true, 0, 0, true, false}, {true, 0, 1, true, true},
        {true, 0, 2, true, true},    {true, 1, 2, false, false}, {true, 1, 1, true, true},
    };
    for (const Case& k : cases) {
        const bool takes = TakesCounterNumber(k.item13, k.newBill, k.effect);
        EXPECT_EQ(takes, k.takes) << k.item13 << k.newBill << k.effect;
        // The second rule is fed the first one's actual result, so the two are checked as a chain.
        EXPECT_EQ(AdvancesCounter(k.item13, k.effect, takes), k.advances) << k.item13 << k.newBill << k.effect;
    }
}

TEST(ConsultBillStatRules, AGeneratedBillIsAStoredOrderAtTheChosenPriceAndQuantity)
{
    TGenBill b;
    b.OperatorID = QStringLiteral("00007");
    b.CompanyID = QStringLiteral("00001");
    b.BillDate = QStringLiteral("2026-03-10");
    b.Number = QStringLiteral("JH-0001");
    b.SupplierID = QStringLiteral("S1");
    b.PersonID = GenerationPerson(b.OperatorID);
    b.ShopID = QStringLiteral("SH");
    b.Period = 3;
    b.BillType = 106;
    const QVariantList m = MasterArgs(b);
    // The arguments are positional, so the count is asserted before any of them is indexed.
    ASSERT_EQ(m.size(), 54);
    struct Pos
    {
        int pos;
        QVariant value;
    };
    const Pos master[] = {{1, "00007"}, {2, "00001"}, {3, 0}, {4, "2026-03-10"}, {5, "JH-0001"}, {7, 106}, {10, "S1"}, {11, "00007"},
                          {12, ""},     {14, "0"},     {18, "00007"}, {19, 0}, {20, "F"}, {46, 1.0}, {47, 0.0}, {51, "SH"}, {53, ""}};
    // Positions are written counting from 1, hence the subtraction. Comparing as text lets 1.0
    // match a stored integer 1.
    for (const Pos& p : master)
        EXPECT_EQ(m[p.pos - 1].toString(), p.value.toString()) << "master " << p.pos;
    const QVariantList r = RowArgs(b, 77, QStringLiteral("W1"), 11.5, 3);
    ASSERT_EQ(r.size(), 68);
    // The amounts are price times quantity: 11.5 * 3 = 34.5, expected at 22, 33 and 35, while the
    // bare price stands at 16, 21 and 27.
    const Pos row[] = {{3, 77},   {4, "0000100001"}, {5, "S1"}, {6, "00007"}, {9, "W1"},   {12, 3.0},   {15, 1.0},  {16, 11.5}, {20, -9999},
                       {21, 11.5}, {22, 34.5},        {27, 11.5}, {30, "2026-03-10"}, {31, 1001}, {32, 3}, {33, 34.5}, {35, 34.5}, {37, 7},
                       {38, 106}, {42, 1.0}};
    for (const Pos& p : row)
        EXPECT_EQ(r[p.pos - 1].toString(), p.value.toString()) << "row " << p.pos;
    // Operator 00000 is not carried over as the bill's person, whereas 00007 above is.
    EXPECT_TRUE(GenerationPerson(QStringLiteral("00000")).isEmpty());
    EXPECT_EQ(GenerationTitle(106), QStringLiteral("生成计划单"));
    EXPECT_EQ(GenerationTitle(111), QStringLiteral("生成订货单"));
}
