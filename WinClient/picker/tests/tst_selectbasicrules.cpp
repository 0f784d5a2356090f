// The picker form's rules without a window: the columns each kind lists in each state, their
// widths and alignment, the reference column, the stock list and its button, the rights that
// mask columns, and what a direct lookup, a list call and the service-ware check accept.
#include "Dispatch.h"
#include "uSelectBasic.h"
#include "uSelectBasicRules.h"
#include <gtest/gtest.h>

namespace {

// Sets only the kind and the position name, and each test then switches on the flags it needs. The
// position captions expected below, such as 货位编号, begin with this name.
TPickerListState state(char kind)
{
    TPickerListState s;
    s.Kind = QLatin1Char(kind);
    s.PosName = QStringLiteral("货位");
    return s;
}

QStringList captions(const TPickerListState& s)
{
    QStringList out;
    for (const TPickerColumn& c : PickerColumns(s))
        out << c.Caption;
    return out;
}

// Each row names a state, the number of columns it must give, and one column to look at by caption
// and field. The count catches an added or lost column, and the sampled column catches a shift in
// order.
TEST(SelectBasicRules, ColumnsPerKindAndState)
{
    struct Case
    {
        TPickerListState state;
        int count;
        int at;              // a column (1-based, as on the grid)
        // Held as UTF-8 bytes and decoded with fromUtf8 when compared; the field names are plain
        // Latin-1.
        const char* caption;
        const char* field;
    };
    TPickerListState wareStock = state('P');
    wareStock.ShowStock = true;
    // Copied after ShowStock was set, so this state is a stock list as well. Its count stays at
    // 19, but column 3 changes caption and column 8 turns from IntoPrice into PrepPrice2.
    TPickerListState wareStock148 = wareStock;
    wareStock148.Item148 = true;
    wareStock148.SubMode = 3;
    TPickerListState compactWare = state('P');
    compactWare.CompactList = true;
    TPickerListState balances = state('B');
    balances.ShowBalances = true;
    TPickerListState classClients = state('C');
    classClients.ShowBalances = true;   // balances are for kind B only
    TPickerListState storeOfWare = state('K');
    storeOfWare.HasContext2 = true;
    TPickerListState positions = state('O');
    positions.UsePos = true;
    positions.HasContext1 = true;
    // Several rows pair a kind with and without its flags: K has 2 columns plain and 6 with
    // HasContext2, P has 7 plain, 5 compact and 19 with stock. Kind X has no entry in the kinds
    // table, yet still gets two columns.
    const Case cases[] = {
        {state('P'), 7, 3, "基本单位", "UnitName"},
        {compactWare, 5, 5, "品牌", "BrandName"},
        {wareStock, 19, 3, "库存余量", "Quantity"},
        {wareStock, 19, 8, "最近进价", "IntoPrice"},
        {wareStock148, 19, 3, "委托库存余量", "Quantity"},
        {wareStock148, 19, 8, "预设售价2", "PrepPrice2"},
        {balances, 8, 5, "应收应付", "ReceiveSumTo"},
        {classClients, 4, 4, "单位地址", "Address"},
        {storeOfWare, 6, 3, "数量", "Quantity"},
        {state('K'), 2, 2, "仓库全名", "LongName"},
        {positions, 7, 1, "货位编号", "CodeName"},
        {positions, 7, 7, "参考数量", "ReferQuantity"},
        {state('I'), 1, 1, "单据类型", "LongName"},
        {state('X'), 2, 1, "编号", "CodeName"},
    };
    for (const Case& c : cases) {
        const std::vector<TPickerColumn> cols = PickerColumns(c.state);
        const std::string at = std::string(1, char(c.state.Kind.unicode())) + " column " + std::to_string(c.at);
        // Must be an assertion that ends the test, because the next lines index the vector at c.at
        // - 1 and a shorter list would be read past its end.
        ASSERT_EQ(int(cols.size()), c.count) << at;
        EXPECT_EQ(cols[size_t(c.at - 1)].Caption, QString::fromUtf8(c.caption)) << at;
        EXPECT_EQ(cols[size_t(c.at - 1)].Field, QString::fromLatin1(c.field)) << at;
    }
    // The balances are amounts of two fields; the stock columns of stores and positions may be missing.
    EXPECT_EQ(PickerColumns(balances)[4].Format, 2);
    EXPECT_EQ(PickerColumns(balances)[4].Field2, QStringLiteral("PayableSumTo"));
    EXPECT_TRUE(PickerColumns(storeOfWare)[2].Optional);
    EXPECT_EQ(PickerColumns(wareStock)[2].Format, 1);
    EXPECT_EQ(captions(state('L')), QStringList({QStringLiteral("颜色条码"), QStringLiteral("颜色全名")}));

    // Widths are looked up by field name alone, without the kind, so a field has the same width in
    // whichever list shows it.
    EXPECT_EQ(PickerColumnWidth(QStringLiteral("LongName")), 220);
    EXPECT_EQ(PickerColumnWidth(QStringLiteral("BarCode")), 110);
    EXPECT_EQ(PickerColumnWidth(QStringLiteral("Address")), 200);
    EXPECT_EQ(PickerColumnWidth(QStringLiteral("Standard")), 90);
    EXPECT_TRUE(IsPickerNumericField(QStringLiteral("PreReceiveSumTo")));
    // The name ends in Quantity but is not numeric, so a rule that went by that ending would fail
    // here.
    EXPECT_FALSE(IsPickerNumericField(QStringLiteral("UnitQuantity")));
}

TEST(SelectBasicRules, StockListsButtonsAndMasks)
{
    TPickerListState wareStock = state('P');
    wareStock.ShowStock = true;
    TPickerListState storeOfWare = state('K');
    storeOfWare.HasContext2 = true;
    TPickerListState positions = state('O');
    positions.UsePos = true;
    positions.HasContext1 = true;
    TPickerListState allPositions = positions;
    allPositions.SubMode = 1;

    EXPECT_TRUE(StockListApplies(wareStock));
    EXPECT_TRUE(StockListApplies(storeOfWare));
    EXPECT_TRUE(StockListApplies(positions));
    EXPECT_FALSE(StockListApplies(state('P')));
    EXPECT_FALSE(StockListApplies(state('O')));
    // Column numbers are 1-based like the grid's: 7 is the 参考数量 column that the column test finds
    // in the positions list. -1 means the list has no reference column.
    EXPECT_EQ(PickerReferenceColumn(wareStock), 5);
    EXPECT_EQ(PickerReferenceColumn(positions), 7);
    EXPECT_EQ(PickerReferenceColumn(storeOfWare), -1);
    // The caption depends on the state as well as the kind: the positions list reads 库存 until
    // SubMode is 1, then 全部. An empty caption is the answer for a ware list.
    EXPECT_EQ(PickerJobCaption(storeOfWare), QStringLiteral("批次"));
    EXPECT_EQ(PickerJobCaption(positions), QStringLiteral("库存"));
    EXPECT_EQ(PickerJobCaption(allPositions), QStringLiteral("全部"));
    EXPECT_EQ(PickerJobCaption(wareStock), QString());

    // Collects the columns of the masks that name the given module, in mask order. One mask can
    // name several modules, so a column may turn up under more than one of them.
    auto columns = [](const QList<TColumnRight>& rights, int module) {
        QList<int> out;
        for (const TColumnRight& r : rights)
            if (r.Modules.contains(module))
                out << r.Column;
        return out;
    };
    // Stock quantities (421) and purchase prices (529) on set-up; preset and retail prices (521) too while filling.
    EXPECT_EQ(columns(PickerLayoutMasks(wareStock), 421), QList<int>({3, 4, 5}));
    EXPECT_EQ(columns(PickerLayoutMasks(wareStock), 529), QList<int>({8, 9}));
    EXPECT_EQ(columns(PickerFillMasks(wareStock), 521), QList<int>({6, 7, 8, 9}));
    // With Item148 on, nothing is left to mask for 529 on set-up; the column test shows a preset
    // price in column 8 in such a state, where the purchase price stood.
    TPickerListState presets = wareStock;
    presets.Item148 = true;
    EXPECT_TRUE(columns(PickerLayoutMasks(presets), 529).isEmpty());
    EXPECT_EQ(columns(PickerLayoutMasks(storeOfWare), 529), QList<int>({4}));
    EXPECT_EQ(columns(PickerFillMasks(positions), 529), QList<int>({5}));
    TPickerListState balances = state('B');
    balances.ShowBalances = true;
    // Guards the index in the next line. That second mask carries two modules, 470 and 471, and
    // the balances are masked only while filling, not on set-up.
    ASSERT_EQ(PickerFillMasks(balances).size(), 2);
    EXPECT_EQ(PickerFillMasks(balances)[1].Modules, QList<int>({470, 471}));
    EXPECT_TRUE(PickerLayoutMasks(balances).isEmpty());
    EXPECT_TRUE(PickerFillMasks(state('E')).isEmpty());
}

TEST(SelectBasicRules, LookupsCallsAndRecordRights)
{
    for (int bill : {0, 115, 116})
        EXPECT_TRUE(ServiceWareAllowed(bill)) << bill;
    for (int bill : {107, 112, 220})
        EXPECT_FALSE(ServiceWareAllowed(bill)) << bill;
    // A hit is 1 or one of the two large codes. The 2 below is refused, so neither "not zero" nor
    // "greater than zero" would do as the test.
    for (int r : {1, 999999979, 999999956})
        EXPECT_TRUE(IsDirectLookupHit(r)) << r;
    for (int r : {0, -1, 2})
        EXPECT_FALSE(IsDirectLookupHit(r)) << r;

    // The same return value is judged by the call it came from: -1 is accepted from
    // OpenBasicQuery, which fails at -2, but is already a failure from QuerySelectBasic.
    EXPECT_FALSE(IsListFailure(disp::OpenBasicQuery, -1));
    EXPECT_TRUE(IsListFailure(disp::OpenBasicQuery, -2));
    EXPECT_TRUE(IsListFailure(disp::QuerySelectBasic, -1));
    EXPECT_FALSE(IsListFailure(disp::QuerySelectStock, 0));

    EXPECT_EQ(RecordRightTable(QLatin1Char('P')), QStringLiteral("AAAAAFT"));
    EXPECT_EQ(RecordRightTable(QLatin1Char('O')), QStringLiteral("AAAAADI"));
    EXPECT_EQ(RecordRightTable(QLatin1Char('D')), QString());
    // The flag forces client type 1 for kind P only. Kind B ignores it and keeps the passed 4, and
    // P without the flag keeps the passed 2.
    EXPECT_EQ(EditorClientType(QLatin1Char('P'), sbWareClientType1, 4), 1);
    EXPECT_EQ(EditorClientType(QLatin1Char('B'), sbWareClientType1, 4), 4);
    EXPECT_EQ(EditorClientType(QLatin1Char('P'), 0, 2), 2);
    struct AddCase
    {
        char runMode;
        bool online;
        char kind;
        bool allowed;
    };
    // Run mode 'a' needs the connection, since the same kind P is refused offline. Mode 'j'
    // refuses P and G but lets B through, while 'c' and 'm' refuse B even online.
    const AddCase adds[] = {{'a', true, 'P', true},  {'a', false, 'P', false}, {'c', true, 'B', false}, {'m', true, 'B', false},
                            {'j', true, 'P', false}, {'j', true, 'G', false},  {'j', true, 'B', true}};
    for (const AddCase& c : adds)
        EXPECT_EQ(PickerAddAllowed(QLatin1Char(c.runMode), c.online, QLatin1Char(c.kind)), c.allowed) << c.runMode << c.kind;
    // The slot is not simply the digit: '8' goes to slot 0, whereas '0' has no slot and gives -1,
    // as does the blank mode.
    const std::pair<char, int> modes[] = {{'8', 0}, {'1', 1}, {'6', 6}, {'0', -1}, {'7', -1}, {'9', -1}, {' ', -1}};
    for (const auto& [mode, slot] : modes)
        EXPECT_EQ(FilterSlotOfMode(QLatin1Char(mode)), slot) << mode;
    EXPECT_EQ(FilterPanelHeight(false, true), 29);
    EXPECT_EQ(FilterPanelHeight(true, true), 126);
    EXPECT_EQ(FilterPanelHeight(true, false), 53);
}

} // namespace

// After a search the highlight goes to the record the text names, not to the first row: a full
// name holding another partner's code comes first in the list of a name search.
TEST(SelectBasicRules, TheHighlightFollowsTheTypedCode)
{
    using Rows = QList<QPair<QString, QString>>;
    // Each pair is code, then full name. For "G01", row 0 has a name that begins with it, row 1 a
    // code that begins with it and row 3 a name equal to it, yet row 2 wins because its whole code
    // matches without regard to case. For "G0" no code is equal, so row 1, the first code that
    // begins with it, is taken ahead of row 0's name.
    const Rows partners{{QStringLiteral("K01"), QStringLiteral("G01号仓配送中心")}, {QStringLiteral("G010"), QStringLiteral("光明超市")},
                        {QStringLiteral("g01"), QStringLiteral("城东食品批发部")}, {QStringLiteral("G02"), QStringLiteral("G01")}};
    struct Case
    {
        const char* text;
        int row;
    } cases[] = {
        {"G01", 2},        // the code, in either case, before a name that holds it
        {" G01 ", 2},      // as typed, with blanks
        {"光明超市", 1},   // a full name
        {"G0", 1},         // a code begun
        {"K0", 0},
        {"乙", 0},         // nothing named: the first row
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedMatchIndex(partners, QString::fromUtf8(c.text)), c.row) << c.text;
    EXPECT_EQ(TypedMatchIndex(Rows{{QStringLiteral("A1"), QStringLiteral("G01")}, {QStringLiteral("B1"), QStringLiteral("x")}},
                              QStringLiteral("G01")),
              0)
        << "a full name that is the text";
}
