// The bill form base's rules without a display: the row limit from its setting, the print gate,
// hidden prices, the new bill's number from the counter, the work-log texts, the attachment
// folder, the label menus, the ware-id list, the cost hint, the balance sign, the edit state and
// what each open mode does.
#include "uBaseBillRules.h"
#include "uBillGrid.h"
#include <gtest/gtest.h>

using namespace billrules;

// Anything that isn't a whole number above zero falls back to 50 rows. "1.5" is the telling case:
// it gives 50 and is not cut down to 1.
TEST(BaseBillRules, RowLimit)
{
    EXPECT_EQ(BillRowCountOf(QStringLiteral("80")), 80);
    for (const char* bad : {"abc", "0", "-5", "", " ", "1.5"})
        EXPECT_EQ(BillRowCountOf(QString::fromLatin1(bad)), 50) << bad;
}

// The table crosses the kind of bill with rights 556 and 557. The type's own print right comes on
// top of both: the last row holds 556 and 557 and is still refused.
TEST(BaseBillRules, PrintGate)
{
    struct Case { bool isNew; char sub; bool r556, r557, typeRight, allowed; };
    const Case cases[] = {
        {false, 'B', true, false, true, true},    // 556 alone prints drafts
        {false, 'D', true, false, true, false},   // ... but not posted bills
        {false, 'O', true, false, true, false},   // ... nor orders
        {false, 'D', false, true, true, true},
        {false, 'O', false, true, true, true},
        {false, 'B', false, true, true, false},   // 557 alone does not print drafts
        {true, 'B', false, true, true, true},     // a new bill with 557
        {false, 'D', true, true, false, false},   // the type's print right is needed too
    };
    // The inputs are streamed into the message because every row fails on this same line, and they
    // are what tells the rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(MayPrintBill(c.isNew, QLatin1Char(c.sub), c.r556, c.r557, c.typeRight), c.allowed)
            << c.isNew << c.sub << c.r556 << c.r557 << c.typeRight;
}

TEST(BaseBillRules, PricesNumbersAndLog)
{
    // For type 115 the second argument decides and the third is ignored: true, false shows the
    // prices and false, true hides them.
    EXPECT_FALSE(PricesHiddenFor(115, true, false));
    EXPECT_TRUE(PricesHiddenFor(115, false, true));
    EXPECT_FALSE(PricesHiddenFor(112, false, true));   // purchase side: right 529 decides
    EXPECT_TRUE(PricesHiddenFor(225, false, false));
    // All three conditions must hold together: first argument 0, second true, third 0. Each of the
    // next three checks breaks just one of them and loses the counter number.
    EXPECT_TRUE(NewBillTakesCounter(0, true, 0));
    EXPECT_FALSE(NewBillTakesCounter(5, true, 0));
    EXPECT_FALSE(NewBillTakesCounter(0, false, 0));
    EXPECT_FALSE(NewBillTakesCounter(0, true, 1));
    // Id 0 picks the verb 新建, and the text is then joined as operator, verb, bill type, "，编号" and
    // number. With a stored id such as 4 the verb depends on the sub mode instead.
    EXPECT_EQ(LoadLogText(QStringLiteral("张三"), 0, QLatin1Char('B'), QStringLiteral("销售单"), QStringLiteral("XS-1")),
              QStringLiteral("张三新建销售单，编号XS-1"));
    EXPECT_EQ(LoadLogAction(4, QLatin1Char('B')), QStringLiteral("编辑"));
    EXPECT_EQ(LoadLogAction(4, QLatin1Char('D')), QStringLiteral("打开"));
    // The name is "@", the prefix, "_", the type, "_" and the id. The prefix already ends in an
    // underscore, hence the double one before 115. Without an id there is no stored folder name.
    EXPECT_EQ(StoredAttachFolder(QStringLiteral("MV_M1_"), 115, 9), QStringLiteral("@MV_M1__115_9"));
    EXPECT_EQ(StoredAttachFolder(QStringLiteral("MV_M1_"), 115, 0), QString());
    // The leading character tells the two kinds apart: "#" for temporary, "@" for stored.
    EXPECT_TRUE(IsTemporaryAttachFolder(QStringLiteral("#MV_12345678")));
    EXPECT_FALSE(IsTemporaryAttachFolder(QStringLiteral("@MV_115_9")));
}

TEST(BaseBillRules, LabelMenus)
{
    struct Case { const char16_t* caption; TLabelMenu menu; };
    // 门店仓库 must give the client menu although it ends in 仓库 just like 收货仓库, so a plain search for
    // 仓库 is not enough to choose the store menu.
    const Case cases[] = {{u"供货单位", TLabelMenu::Client}, {u"收货仓库", TLabelMenu::Store},
                          {u"客户名称", TLabelMenu::Client}, {u"经手人", TLabelMenu::Staff},
                          {u"部门", TLabelMenu::Department}, {u"门店仓库", TLabelMenu::Client},
                          {u"录单日期", TLabelMenu::None}};
    for (const Case& c : cases)
        EXPECT_EQ(LabelMenuOf(QString::fromUtf16(c.caption)), c.menu) << QString::fromUtf16(c.caption).toStdString();
}

TEST(BaseBillRules, WareListHintAndBalance)
{
    // Rows 2 and 4 stay without a ware and must leave no gap or stray comma in the list. The quote
    // in O'1 comes out doubled, as an SQL string literal needs.
    std::vector<TBillDetailRecord> rows(5);
    rows[0].WareID = QStringLiteral("header");   // row 0 carries nothing
    rows[1].WareID = QStringLiteral("0001");
    rows[3].WareID = QStringLiteral("O'1");
    EXPECT_EQ(WareIDList(rows), QStringLiteral("'0001','O''1'"));
    EXPECT_FALSE(CostPriceHint(false, 10, 50).has_value());
    EXPECT_FALSE(CostPriceHint(true, 0, 50).has_value());
    EXPECT_FALSE(CostPriceHint(true, -2, 50).has_value());
    // The hint is amount divided by quantity, 10 / 4 = 2.5. The checks above show that a zero or
    // negative quantity gives no hint, so the division never sees one.
    EXPECT_DOUBLE_EQ(*CostPriceHint(true, 4, 10), 2.5);
    EXPECT_EQ(BalanceShown(30, QStringLiteral("应收款")), 30);
    EXPECT_EQ(BalanceShown(30, QStringLiteral("应付款")), -30);
}

TEST(BaseBillRules, EditState)
{
    SetSizeColumnCount(1);
    TEditFlags all;
    TEditState s = EditStateFor(false, all, false);
    EXPECT_TRUE(s.DeleteRowEnabled);
    EXPECT_EQ(s.GridMode, TGridEditMode::Editable);
    // The flags are filled by position, so changing the order of the members in TEditFlags would
    // silently change what these cases test.
    TEditFlags none{false, false, false, false, false};
    s = EditStateFor(true, none, false);
    EXPECT_FALSE(s.DeleteRowEnabled);
    EXPECT_FALSE(s.HeadEnabled);
    EXPECT_EQ(s.GridMode, TGridEditMode::RowSelect);
    TEditFlags batchOnly{true, false, true, false, false};
    // The third argument alone takes the quantity column out: the same flags with false, a few
    // lines down, make it editable again.
    s = EditStateFor(false, batchOnly, true);
    EXPECT_EQ(s.GridMode, TGridEditMode::Columns);
    EXPECT_TRUE(s.EditableColumns.contains(BillColBlockNumber));
    EXPECT_TRUE(s.EditableColumns.contains(BillColUnit));
    EXPECT_FALSE(s.EditableColumns.contains(BillColQuantity));   // item 168 keeps it read-only
    EXPECT_FALSE(s.EditableColumns.contains(BillColPrice));
    EXPECT_TRUE(EditStateFor(false, batchOnly, false).EditableColumns.contains(BillColQuantity));
    TEditFlags priceAndPositions{true, false, false, true, true};
    s = EditStateFor(false, priceAndPositions, false);
    // Comparing the whole list fixes its order as well, and proves that batch, unit and quantity
    // stay closed when the third flag is off.
    EXPECT_EQ(s.EditableColumns, (QList<int>{BillColPrice, BillColPositOut, BillColPositIn}));
}

TEST(BaseBillRules, OpenModes)
{
    EXPECT_EQ(ShowPlanFor(QLatin1Char('E')).EditModeAfter, QLatin1Char('E'));
    EXPECT_FALSE(ShowPlanFor(QLatin1Char('E')).ReadOnlyAfter);
    const TShowPlan view = ShowPlanFor(QLatin1Char('I'));
    EXPECT_TRUE(view.ReadOnlyAfter);
    EXPECT_EQ(view.EditModeAfter, QLatin1Char('I'));
    const TShowPlan d = ShowPlanFor(QLatin1Char('D'));
    EXPECT_EQ(d.LoadEditMode, QLatin1Char('E'));
    EXPECT_TRUE(d.ReadOnlyAfter);
    EXPECT_EQ(d.EditModeAfter, QLatin1Char('I'));
    EXPECT_TRUE(ShowPlanFor(QLatin1Char('G')).Generate && ShowPlanFor(QLatin1Char('G')).CloseAfter);
    EXPECT_TRUE(ShowPlanFor(QLatin1Char('P')).Print && ShowPlanFor(QLatin1Char('P')).CloseAfter);
    EXPECT_TRUE(ShowPlanFor(QLatin1Char('T')).PostByTimer);
    // Unlike D, mode T keeps its own letter after loading.
    EXPECT_EQ(ShowPlanFor(QLatin1Char('T')).EditModeAfter, QLatin1Char('T'));
    EXPECT_EQ(ToolLookOf(1), TToolLook::TextOnly);
    EXPECT_EQ(ToolLookOf(2), TToolLook::IconsOnly);
    EXPECT_EQ(ToolLookOf(0), TToolLook::Both);
}
