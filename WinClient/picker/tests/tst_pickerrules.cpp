// Rules of the picker that need no server: class numbers for bill types, the mode rule, the
// kinds table, the account condition of the cash and bank list, the cache reset.
#include "uSelectBasic.h"
#include "uSysConfig.h"
#include "uSysPublic_Business.h"
#include <gtest/gtest.h>

// Kind and bill type together pick the class: 112 gives 2 for kind B but 0 for kind P. For kind A
// the third argument can also cancel a class, as 171 gives 3 with 0 and 0 with 1, while for kind K
// it comes back unchanged (7 gives 7).
TEST(PickerRules, BasicClassForBill)
{
    struct Case
    {
        char kind;
        int bill, def, want;
    };
    const Case cases[] = {
        {'B', 115, 0, 1}, {'B', 107, 0, 1}, {'B', 180, 0, 1}, {'B', 112, 0, 2}, {'B', 172, 0, 2}, {'B', 220, 0, 3},
        {'B', 225, 0, 3}, {'B', 222, 0, 4}, {'B', 227, 0, 5}, {'B', 229, 0, 5}, {'B', 300, 0, 0}, {'B', 119, 0, 2},
        {'A', 171, 0, 3}, {'A', 171, 1, 0}, {'A', 228, 0, 4}, {'A', 228, 1, 0}, {'A', 107, 0, 1}, {'A', 111, 0, 2},
        {'A', 226, 0, 3}, {'A', 224, 0, 4}, {'A', 999, 0, 0}, {'K', 115, 7, 7}, {'P', 112, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBasicClassForBill(QLatin1Char(c.kind), c.bill, c.def), c.want) << c.kind << " " << c.bill << " " << c.def;
    // The same third argument works here too: kind A with bill 172 gives 4 when it is 0 and 0 when
    // it is 1.
    EXPECT_EQ(GetAccountClassForBill(QLatin1Char('B'), 115, 0), 0);
    EXPECT_EQ(GetAccountClassForBill(QLatin1Char('A'), 172, 0), 4);
    EXPECT_EQ(GetAccountClassForBill(QLatin1Char('A'), 172, 1), 0);
}

// A blank mode is settled by configuration items 5 and 20, while an explicit mode such as '3'
// passes through whatever they hold. Item 20 matters only when item 5 is on: it then chooses '8'
// over '1'; with item 5 off both settings give '2'.
TEST(PickerRules, ResolveSelectMode)
{
    struct Case
    {
        bool i5, i20;
        char want;
    };
    for (const Case& c : {Case{true, true, '8'}, Case{true, false, '1'}, Case{false, true, '2'}, Case{false, false, '2'}}) {
        SysConfigCache[5] = c.i5;
        SysConfigCache[20] = c.i20;
        EXPECT_EQ(ResolveSelectMode(QLatin1Char(' ')), QLatin1Char(c.want));
        EXPECT_EQ(ResolveSelectMode(QLatin1Char('3')), QLatin1Char('3'));
    }
    // SysConfigCache is shared by the whole test program, so both items are put back to false for
    // the tests that run afterwards.
    SysConfigCache[5] = SysConfigCache[20] = false;
}

TEST(PickerRules, KindsTable)
{
    EXPECT_EQ(PickerKinds().size(), 22);
    const TPickerKind* p = PickerKind(QLatin1Char('P'));
    // The assertion ends the test on a null pointer, before the lines below read through p.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Table, QStringLiteral("AAAAAFT"));
    EXPECT_EQ(p->Caption, QStringLiteral("库存商品选择框"));
    EXPECT_EQ(p->Filters.size(), 4);
    EXPECT_EQ(PickerKind(QLatin1Char('I'))->Slot, 11);
    EXPECT_EQ(PickerKind(QLatin1Char('G'))->Slot, 12);
    // A kind without an entry yields a null pointer, so callers have to test the result before
    // using it.
    EXPECT_EQ(PickerKind(QLatin1Char('X')), nullptr);
    for (const TPickerKind& k : PickerKinds())
        EXPECT_TRUE(k.Slot >= 0 && k.Slot < 13) << QString(k.Kind).toStdString();
}

TEST(PickerRules, PickerBillTypes)
{
    for (int b : {112, 113, 115, 116, 121, 122, 131, 138, 141, 149, 161, 162, 164, 165, 167, 170, 195, 222, 227})
        EXPECT_TRUE(IsPickerBillType(b)) << b;
    for (int b : {111, 114, 117, 130, 139, 150, 163, 166, 171, 194, 221, 228})
        EXPECT_FALSE(IsPickerBillType(b)) << b;
}

TEST(PickerRules, AccountClassCondition)
{
    ResetAccountIDs();
    const QString c = ACCOUNT_CASH_MONEY_ID, b = ACCOUNT_CASH_BANK_ID, r = ACCOUNT_PREPARE_RECEIVE_ID;
    // Both %1 markers are filled by the one arg call. For an id 00001 the term reads
    // left(SelfID,len('00001'))='00001', a prefix test that takes the account itself and the
    // records whose SelfID begins with it.
    auto term = [](const QString& x) { return QStringLiteral("left(SelfID,len('%1'))='%1'").arg(x); };
    EXPECT_EQ(AccountClassCondition(0), QStringLiteral("(") + term(c) + QStringLiteral(" or ") + term(b) + QStringLiteral(")"));
    EXPECT_EQ(AccountClassCondition(1), QStringLiteral("(") + term(r) + QStringLiteral(")"));
    // Class 3 depends on item 155: off, it equals class 0 (cash and bank); on, the third account
    // is added as the last term.
    SysConfigCache[155] = false;
    EXPECT_EQ(AccountClassCondition(3), AccountClassCondition(0));
    SysConfigCache[155] = true;
    EXPECT_EQ(AccountClassCondition(3),
              QStringLiteral("(") + term(c) + QStringLiteral(" or ") + term(b) + QStringLiteral(" or ") + term(r) + QStringLiteral(")"));
    SysConfigCache[155] = false;
}

TEST(PickerRules, WholeTextAndAllNames)
{
    EXPECT_FALSE(IsWholeDBCSText(QString()));
    EXPECT_FALSE(IsWholeDBCSText(QStringLiteral("  ")));
    EXPECT_TRUE(IsWholeDBCSText(QStringLiteral("商")));
    // 0xD83D is the first half of a surrogate pair and no character by itself, so the text is not
    // whole.
    EXPECT_FALSE(IsWholeDBCSText(QString(QChar(0xD83D))));
    EXPECT_EQ(AllRecordName(QLatin1Char('P'), {}), QStringLiteral("库存商品"));
    EXPECT_EQ(AllRecordName(QLatin1Char('O'), QStringLiteral("货位")), QStringLiteral("全部货位"));
    EXPECT_EQ(AllRecordName(QLatin1Char('D'), {}), QString());
}

TEST(PickerRules, ResetCache)
{
    // Slot 3 is filled with values that differ from the reset state, so the loop below can tell a
    // real reset from an untouched cache. The empty state has Depth -1, not 0.
    SelectBasicCache[3].Depth = 2;
    SelectBasicCache[3].CurrentID = QStringLiteral("0000100002");
    SelectBasicCache[3].RowByLevel[1] = 5;
    ResetSelectBasicCache();
    for (const TWareRember& r : SelectBasicCache) {
        EXPECT_EQ(r.Depth, -1);
        EXPECT_TRUE(r.CurrentID.isEmpty());
        EXPECT_EQ(r.RowByLevel[1], 0);
    }
}
