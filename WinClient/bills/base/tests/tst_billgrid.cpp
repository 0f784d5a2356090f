// The bill grid: column numbers after SetSizeColumnCount, the layout of each row of the
// system-column table (system, read-only, fixed- and default-visible columns and captions) and
// the configuration items, rights and settings that change it, a type without a goods grid, the
// column types of a laid-out grid, and the row helpers (clear, delete, copy, memo text, dates).
#include "uBillGrid.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include <QSet>
#include <gtest/gtest.h>

namespace {

// An environment with the given items on and every right held except the ones refused.
TBillGridEnv env(QSet<int> items = {}, QSet<int> refused = {})
{
    // The two sets are captured by value, so the lambdas stay valid after env() returns. Right
    // looks at the module number alone and ignores its second argument. UsePos, GridTag,
    // FigureMode and the position modes keep their defaults until a test sets them.
    TBillGridEnv e;
    e.Item = [items](int i) { return items.contains(i); };
    e.Right = [refused](int m, int) { return !refused.contains(m); };
    e.ExpiryWord = QStringLiteral("保质期");
    e.BatchIWord = QStringLiteral("批号I");
    e.BatchIIWord = QStringLiteral("批号II");
    e.SerialWord = QStringLiteral("序列号");
    e.PosWord = QStringLiteral("货位");
    return e;
}

// A refused type is a non-fatal failure, so the caller still gets the arrays and goes on to index
// them. Pass types that have a goods grid; refused types are tested through BillGridArrays
// directly.
TBillGridArrays layout(int type, const TBillGridEnv& e)
{
    TBillGridArrays a;
    EXPECT_TRUE(BillGridArrays(type, e, a)) << type;
    return a;
}

// Turns a flag array, indexed by column id, into the set of ids whose flag is exactly 1: {0, 1, 1}
// gives {1, 2}. Sets let a whole layout be compared at once and print well on failure.
QSet<int> ids(const std::vector<int>& v)
{
    QSet<int> s;
    for (int i = 0; i < int(v.size()); ++i)
        if (v[size_t(i)] == 1)
            s.insert(i);
    return s;
}

// Both ends are included, so range(3, 5) is {3, 4, 5}, and from above to gives an empty set. It
// relies on the columns between the two constants being numbered without gaps.
QSet<int> range(int from, int to)
{
    QSet<int> s;
    for (int i = from; i <= to; ++i)
        s.insert(i);
    return s;
}

} // namespace

TEST(BillGrid, ColumnNumbers)
{
    // The BillCol numbers are shared variables that this call sets, so each test that uses them
    // calls it first. With one size column the serial is id 55 and BillColumnLast is 56, one past
    // the last id; it therefore serves as the column count too.
    SetSizeColumnCount(1);
    EXPECT_EQ(BillColQuantity, 17);
    EXPECT_EQ(BillColSerial, 55);
    EXPECT_EQ(BillColUnitQuantity, 16);
    EXPECT_EQ(BillColumnLast, 56);
    TStringExGrid g;
    TBillRows rows(51);
    // ASSERT rather than EXPECT, because the loop below looks up columns that exist only after a
    // successful layout.
    ASSERT_TRUE(InitBillGrid(&g, rows, 115, 1, {}, {}, nullptr, false));
    EXPECT_EQ(g.ColCount(), 56);
    // Ids and positions are separate: IndexOfColID finds where a column stands and ColIndex gives
    // back its id. The round trip must hold for ids 0 to 55, since other code reaches cells by id.
    for (int id = 0; id < 56; ++id)
        EXPECT_EQ(g.GridCols()->Items(g.IndexOfColID(id))->ColIndex, id);
}

// Every row of the system-column table, with every item on (so only the table decides), against
// the columns the row names; the defaults (store, positions, state, certificate) apply unless
// the row makes them visible again.
TEST(BillGrid, SystemColumnsByType)
{
    // The number of size columns decides the values of the BillCol constants, so it has to be set
    // before the sets below are built from them.
    SetSizeColumnCount(1);
    const QSet<int> items = {10, 11, 12, 24, 31, 145, 152};
    TBillGridEnv e = env(items);
    // Without this the position columns would be system columns for nearly every type, and what
    // the table says about them could not be seen.
    e.UsePos = true;
    const QSet<int> defaults = {BillColStock, BillColPositOut, BillColPositIn, BillColState, BillColCertificate,
                                BillColColorSize, BillColTicketSumTo};
    // The four ranges share their last column, BillColTicketDiff, so the one that starts at the
    // lower id takes more columns out of the grid.
    const QSet<int> discountOn = range(BillColDiscount, BillColTicketDiff), priceOn = range(BillColPrice, BillColTicketDiff),
                    arriveOn = range(BillColArriveQty, BillColTicketDiff), ticket = range(BillColTicketSumTo, BillColTicketDiff);
    // A row lists departures from the defaults: system adds columns to the set and notSystem
    // removes default ones. A column named in neither and not a default must stay out of the
    // system set.
    struct Row { QList<int> types; QSet<int> system; QSet<int> notSystem; };
    const QList<Row> table = {
        {{105, 106, 107}, QSet<int>{BillColArriveDate, BillColArriveQty} + ticket, {BillColStock, BillColPositOut}},
        {{111, 114, 220, 241, 242, 249, 250}, {BillColArriveDate, BillColTicketSumTo}, {BillColStock, BillColPositOut}},
        {{112, 115, 121, 122, 224, 226, 245, 253}, {BillColArriveDate, BillColArriveQty}, {BillColStock, BillColPositOut, BillColState}},
        {{113, 116, 225, 227}, QSet<int>{BillColArriveDate, BillColArriveQty} + ticket, {BillColStock, BillColPositOut, BillColState}},
        {{119, 120}, {BillColArriveDate, BillColArriveQty}, {BillColStock, BillColPositOut, BillColState}},
        {{131, 134, 144, 149, 161, 164, 167, 170, 243, 244, 247, 248, 251, 252}, QSet<int>{BillColArriveDate} + discountOn,
         {BillColPositOut, BillColPrice, BillColSumTo}},
        {{135, 150}, QSet<int>{BillColArriveDate} + discountOn, {BillColStock, BillColPositOut}},
        {{136, 141, 142, 222}, QSet<int>{BillColArriveDate} + discountOn, {BillColStock, BillColPositOut, BillColPositIn, BillColPrice, BillColSumTo}},
        {{137, 223}, QSet<int>{BillColArriveDate} + range(BillColTax, BillColTicketDiff), {BillColStock, BillColPositOut, BillColPositIn}},
        {{138, 154, 158}, QSet<int>{BillColArriveDate} + discountOn, {BillColPositOut}},
        {{139, 140, 231, 232}, QSet<int>{BillColArriveDate} + priceOn, {}},
        {{143}, QSet<int>{BillColArriveDate} + priceOn, {BillColPositOut, BillColPositIn}},
        {{151, 153, 155, 157}, QSet<int>{BillColArriveDate} + arriveOn, {BillColStock, BillColPositOut}},
        {{152, 156}, QSet<int>{BillColArriveDate} + arriveOn, {BillColStock, BillColPositOut, BillColState}},
        {{162, 165}, QSet<int>{BillColArriveDate} + priceOn, {BillColPositOut}},
        {{163}, {BillColArriveDate, BillColArriveQty}, {BillColPositOut, BillColState}},
        {{166}, {BillColArriveDate}, {BillColPositOut, BillColState}},
        {{195}, QSet<int>{BillColArriveDate} + discountOn, {BillColPositOut, BillColPrice, BillColSumTo}},
        {{221, 300}, QSet<int>{BillColArriveDate} + priceOn, {BillColPositOut}},
    };
    for (const Row& r : table)
        for (int t : r.types) {
            const TBillGridArrays a = layout(t, e);
            // Removal comes before addition, so system wins if a column is in both. For type 115
            // the defaults lose store, position out and state, which leaves position in,
            // certificate, colour size and ticket sum; arrival date and arrival quantity are then
            // added.
            QSet<int> expect = (defaults - r.notSystem) + r.system;
            expect.insert(BillColColorSize);   // always
            expect.insert(BillColTicketSumTo); // item 145 on
            // The sets must be equal, so a column that is a system column by mistake fails the
            // test just as a missing one does.
            EXPECT_EQ(ids(a.SystemIDs), expect) << t;
        }
    // Retail: figure and custom columns stay system even with item 152.
    const TBillGridArrays retail = layout(117, e);
    // Type 117 is not in the table, so single columns are checked instead of the whole set.
    for (int id : {BillColFigure1, BillColCustom2, BillColUnitQuantity, BillColAuxUnit, BillColTax})
        EXPECT_EQ(retail.SystemIDs[size_t(id)], 1) << id;
    EXPECT_EQ(retail.SystemIDs[size_t(BillColRetailPrice)], 0);
}

// A type without a goods grid makes BillGridArrays return false, and InitBillGrid passes that
// result on.
TEST(BillGrid, TypesWithoutGoodsGrid)
{
    TBillGridArrays a;
    // A marker value: if a refused type wrote to the caller's arrays before giving up, this
    // caption would be replaced.
    a.Captions = QStringList{QStringLiteral("x")};
    for (int t : {0, 123, 171, 181, 194, 179, 254, 301})
        EXPECT_FALSE(BillGridArrays(t, env(), a)) << t;
    EXPECT_EQ(a.Captions, QStringList{QStringLiteral("x")});   // untouched
    // The grid only takes the column count and is usable again.
    SetSizeColumnCount(1);
    // The grid starts with 3 columns and an old caption, so the checks can tell the one change a
    // refusal makes (3 columns become 56) from a relabelling, which must not happen.
    TStringExGrid g;
    g.SetColCount(3);
    g.GridCols()->Items(1)->SetCaption(QStringLiteral("旧"));
    TBillRows rows(51);
    EXPECT_FALSE(InitBillGrid(&g, rows, 171, 1, {}, {}, nullptr, false));
    EXPECT_EQ(g.ColCount(), 56);
    // The refusal must not leave the grid in its updating state.
    EXPECT_FALSE(g.Updating());
    EXPECT_EQ(g.GridCols()->Items(1)->Caption(), QStringLiteral("旧"));
}

// The configuration items that take columns out of the grid or show them, one at a time.
TEST(BillGrid, ItemsSystemAndDefaultVisible)
{
    SetSizeColumnCount(1);
    // The columns are those that one item governs. For item 152 the first and last figure columns
    // stand for the figures between them.
    struct Case { int item; QList<int> columns; };
    const QList<Case> cases = {
        {10, {BillColStock}},
        {11, {BillColDiscount, BillColDiscountPrice, BillColDiscountSumTo}},
        {12, {BillColTax, BillColTaxAtion, BillColTaxPrice, BillColTaxSumTo}},
        {24, {BillColUnitRate, BillColReferQuantity}},
        {31, {BillColBaseQty}},
        {145, {BillColTicketQuantity, BillColTicketPrice, BillColTicketAmount}},
        {152, {BillColFigure1, BillColFigure4, BillColCustom1, BillColCustom2}},
    };
    // Each item is compared with an environment where no item is on, so its effect is not mixed
    // with another's. System and visible must switch together: off gives 1 and 0, on gives 0 and
    // 1.
    for (const Case& c : cases) {
        const TBillGridArrays off = layout(112, env());
        const TBillGridArrays on = layout(112, env({c.item}));
        for (int id : c.columns) {
            EXPECT_EQ(off.SystemIDs[size_t(id)], 1) << c.item << " " << id;
            EXPECT_EQ(off.Visibles[size_t(id)], 0) << c.item << " " << id;
            EXPECT_EQ(on.SystemIDs[size_t(id)], 0) << c.item << " " << id;
            EXPECT_EQ(on.Visibles[size_t(id)], 1) << c.item << " " << id;
        }
    }
    // Item 145 on: the bill amount column goes, the ticket difference shows.
    EXPECT_EQ(layout(112, env({145})).SystemIDs[size_t(BillColTicketSumTo)], 1);
    // This column runs against the other three ticket columns: item 145 off keeps it in the grid
    // and takes them out, item 145 on does the reverse.
    EXPECT_EQ(layout(112, env({})).SystemIDs[size_t(BillColTicketSumTo)], 0);
    // Item 29 shows the unit.
    EXPECT_EQ(layout(112, env({})).Visibles[size_t(BillColUnit)], 0);
    EXPECT_EQ(layout(112, env({29})).Visibles[size_t(BillColUnit)], 1);
}

// The position columns depend on the type, UsePos, PosMode and PosSimpleMode together, so one
// environment is changed step by step and each check builds on the settings made above it.
TEST(BillGrid, PositionsUsePosAndPosMode)
{
    SetSizeColumnCount(1);
    TBillGridEnv e = env();
    // UsePos off: no positions, even where the table shows them; type 143 keeps them.
    EXPECT_EQ(layout(115, e).SystemIDs[size_t(BillColPositOut)], 1);
    EXPECT_EQ(layout(143, e).SystemIDs[size_t(BillColPositOut)], 0);
    EXPECT_EQ(layout(143, e).FixedVisibles[size_t(BillColPositIn)], 1);
    e.UsePos = true;
    EXPECT_EQ(layout(115, e).SystemIDs[size_t(BillColPositOut)], 0);
    EXPECT_EQ(layout(115, e).Visibles[size_t(BillColPositOut)], 1);
    // Purchase side with positions by supplier: no positions unless in simple mode.
    e.PosMode = 1;
    EXPECT_EQ(layout(112, e).SystemIDs[size_t(BillColPositOut)], 1);
    EXPECT_EQ(layout(112, e).Visibles[size_t(BillColPositOut)], 0);
    // The same PosMode leaves the sale type 115 with its position column, so the rule depends on
    // the side of the trade and not on the mode alone.
    EXPECT_EQ(layout(115, e).SystemIDs[size_t(BillColPositOut)], 0);
    e.PosSimpleMode = true;
    EXPECT_EQ(layout(112, e).SystemIDs[size_t(BillColPositOut)], 0);
    EXPECT_EQ(layout(112, e).ReadOnlys[size_t(BillColPositOut)], 1);   // simple mode: read-only
    // Transfer captions with positions on.
    e = env();
    // The fresh environment drops PosMode and PosSimpleMode, so the captions below depend on the
    // type and UsePos.
    e.UsePos = true;
    for (int t : {136, 137, 222, 223}) {
        EXPECT_EQ(layout(t, e).Captions[BillColPositOut], QStringLiteral("出库货位")) << t;
        EXPECT_EQ(layout(t, e).Captions[BillColPositIn], QStringLiteral("入库货位")) << t;
    }
    // With positions off, type 136 falls back to the general caption for the outgoing position and
    // to an empty one for the incoming.
    e.UsePos = false;
    EXPECT_EQ(layout(136, e).Captions[BillColPositOut], QStringLiteral("货位名称"));
    EXPECT_EQ(layout(136, e).Captions[BillColPositIn], QString());
}

TEST(BillGrid, CaptionsOf143And195AndFigures)
{
    SetSizeColumnCount(1);
    // UsePos is not switched on here, yet type 143 gets both position captions, unlike type 136 in
    // the test above.
    const TBillGridArrays a = layout(143, env());
    EXPECT_EQ(a.Captions[BillColPositOut], QStringLiteral("出库货位"));
    EXPECT_EQ(a.Captions[BillColPositIn], QStringLiteral("入库货位"));
    // Type 195 reuses columns: brand, area and unit show the old production date, batch and
    // expiry, while the usual batch columns take the new values. Code that handles this type must
    // not read those three ids by their names.
    const TBillGridArrays b = layout(195, env());
    EXPECT_EQ(b.Captions[BillColBrand], QStringLiteral("旧生产日期"));
    EXPECT_EQ(b.Captions[BillColArea], QStringLiteral("旧批号"));
    EXPECT_EQ(b.Captions[BillColUnit], QStringLiteral("旧保质期"));
    EXPECT_EQ(b.Captions[BillColProduceDate], QStringLiteral("新生产日期"));
    EXPECT_EQ(b.Captions[BillColBlockNumber], QStringLiteral("新批号"));
    EXPECT_EQ(b.Captions[BillColOverdueDate], QStringLiteral("新保质期"));
    EXPECT_EQ(b.Captions[BillColGermNumber], QStringLiteral("新批号I"));
    EXPECT_EQ(b.Captions[BillColInspectNO], QStringLiteral("新批号II"));
    for (int id : {BillColBrand, BillColArea, BillColUnit, BillColProduceDate, BillColBlockNumber, BillColOverdueDate,
                   BillColGermNumber, BillColInspectNO})
        EXPECT_EQ(b.FixedVisibles[size_t(id)], 1) << id;
    // The unit column is editable on an ordinary bill such as 112, but here it shows an old value
    // and is locked.
    EXPECT_EQ(b.ReadOnlys[size_t(BillColUnit)], 1);
    EXPECT_EQ(b.ReadOnlys[size_t(BillColBlockNumber)], 0);   // stock-out, but its batch is what changes
    EXPECT_EQ(b.Captions[BillColSerial], QStringLiteral("序列号"));
    TBillGridEnv e = env();
    // FigureMode decides what the figure columns are called, so the same id carries another
    // caption in each mode. The environment is reused and only the mode changes.
    e.FigureMode = 2;
    EXPECT_EQ(layout(112, e).Captions[BillColFigure3], QStringLiteral("扣率％"));
    e.FigureMode = 3;
    EXPECT_EQ(layout(112, e).Captions[BillColFigure1], QStringLiteral("材料数量"));
    e.FigureMode = 0;
    // The caption ends in a full-width space, which is part of the compared text; trimming it
    // makes the check fail.
    EXPECT_EQ(layout(112, e).Captions[BillColFigure4], QStringLiteral("颜色　"));
}

TEST(BillGrid, ReadOnlyRules)
{
    SetSizeColumnCount(1);
    // Fixed read-only columns; the unit is editable; the auxiliary quantity follows item 157.
    const TBillGridArrays a = layout(112, env());
    // These columns are locked although env() refuses no right, so the lock comes from the column
    // itself or from an item that is off, as with the auxiliary quantity.
    for (int id : {BillColBarcode, BillColStandard, BillColRetailPrice, BillColTaxAtion, BillColSerial, BillColAuxUnit,
                   BillColUnitQuantity})
        EXPECT_EQ(a.ReadOnlys[size_t(id)], 1) << id;
    EXPECT_EQ(a.ReadOnlys[size_t(BillColUnit)], 0);
    EXPECT_EQ(layout(112, env({157})).ReadOnlys[size_t(BillColUnitQuantity)], 0);
    // Stock-out bills take their batch from stock; item 151 frees the expiry.
    EXPECT_EQ(a.ReadOnlys[size_t(BillColBlockNumber)], 0);
    EXPECT_EQ(layout(115, env()).ReadOnlys[size_t(BillColBlockNumber)], 1);
    // Type 115 locks both batch and expiry. Item 151 is then checked for the expiry alone.
    EXPECT_EQ(layout(115, env()).ReadOnlys[size_t(BillColOverdueDate)], 1);
    EXPECT_EQ(layout(115, env({151})).ReadOnlys[size_t(BillColOverdueDate)], 0);
    // Rights 411 and 412 on the sale side.
    const TBillGridArrays noPrice = layout(115, env({}, {411, 412}));
    // Both rights are refused at once, so this shows that the six columns are locked together, not
    // which right locks which column.
    for (int id : {BillColPrice, BillColSumTo, BillColTaxPrice, BillColTaxSumTo, BillColDiscount, BillColDiscountSumTo})
        EXPECT_EQ(noPrice.ReadOnlys[size_t(id)], 1) << id;
    // The same refusal on the purchase type 112 leaves the price editable.
    EXPECT_EQ(layout(112, env({}, {411, 412})).ReadOnlys[size_t(BillColPrice)], 0);
    // Retail: price with item 106, discount with the item numbered like the discount column.
    EXPECT_EQ(layout(117, env()).ReadOnlys[size_t(BillColPrice)], 1);
    EXPECT_EQ(layout(117, env({106})).ReadOnlys[size_t(BillColPrice)], 0);
    EXPECT_EQ(layout(117, env({22})).ReadOnlys[size_t(BillColDiscount)], 0);
    EXPECT_EQ(layout(117, env()).ReadOnlys[size_t(BillColDiscount)], 1);
    // The two grids of exchange and assembly bills.
    TBillGridEnv first = env(), second = env();
    // GridTag tells the two grids of one bill apart, and the lock depends on type and tag
    // together. Types 119 and 120 are mirror images: the batch is locked in grid 11 for 119 and in
    // grid 12 for 120.
    first.GridTag = 11;
    second.GridTag = 12;
    EXPECT_EQ(layout(119, first).ReadOnlys[size_t(BillColBlockNumber)], 1);
    EXPECT_EQ(layout(119, second).ReadOnlys[size_t(BillColBlockNumber)], 0);
    EXPECT_EQ(layout(120, first).ReadOnlys[size_t(BillColBlockNumber)], 0);
    EXPECT_EQ(layout(120, second).ReadOnlys[size_t(BillColBlockNumber)], 1);
    // For type 135 the first grid has its price locked, while the second grid's price and
    // production date can be typed in.
    EXPECT_EQ(layout(135, first).ReadOnlys[size_t(BillColPrice)], 1);
    EXPECT_EQ(layout(135, second).ReadOnlys[size_t(BillColPrice)], 0);
    EXPECT_EQ(layout(135, second).ReadOnlys[size_t(BillColProduceDate)], 0);
    // Stock changes: price and amount read-only; requisitions hide them.
    EXPECT_EQ(layout(133, env()).ReadOnlys[size_t(BillColSumTo)], 1);
    EXPECT_EQ(layout(141, env()).Visibles[size_t(BillColPrice)], 0);
    // The amount is not fixed-visible for type 141. Type 133 shows it as a fixed column that
    // cannot be edited.
    EXPECT_EQ(layout(141, env()).FixedVisibles[size_t(BillColSumTo)], 0);
    EXPECT_EQ(layout(133, env()).FixedVisibles[size_t(BillColSumTo)], 1);
    // Quantity right 594; weights under right 593 with figure mode 2.
    EXPECT_EQ(layout(112, env({}, {594})).ReadOnlys[size_t(BillColQuantity)], 1);
    // The ticket quantity follows the same right, so a refused operator cannot change the amount
    // of goods through the second quantity column.
    EXPECT_EQ(layout(112, env({}, {594})).ReadOnlys[size_t(BillColTicketQuantity)], 1);
    TBillGridEnv weights = env({}, {593});
    weights.FigureMode = 2;
    EXPECT_EQ(layout(112, weights).ReadOnlys[size_t(BillColFigure2)], 1);
    // Right 593 is still refused, but in figure mode 1 the column is not locked: the right counts
    // together with mode 2.
    weights.FigureMode = 1;
    EXPECT_EQ(layout(112, weights).ReadOnlys[size_t(BillColFigure2)], 0);
}

TEST(BillGrid, LaidOutGridTypesHooksAndKeptLayout)
{
    SetSizeColumnCount(1);
    // InitBillGrid takes no environment and depends on the shared configuration cache, as item 167
    // shows below. Clearing the cache keeps values set by other tests from changing this layout.
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    TStringExGrid g;
    g.SetRowCount(51);
    TBillRows rows(51);
    int before = 0, after = 0;
    // The first hook gets the arrays before they are applied and may change them. The caption
    // written here must reach the grid, which the second hook checks once the columns are laid
    // out.
    auto hookBefore = [&](TStringExGridCore*, int n, TBillGridArrays& a) {
        ++before;
        EXPECT_EQ(n, 56);
        a.Captions[BillColMemo] = QStringLiteral("说明");
    };
    auto hookAfter = [&](TStringExGridCore* grid, int, TBillGridArrays&) {
        ++after;
        EXPECT_EQ(grid->GridCols()->Items(grid->IndexOfColID(BillColMemo))->Caption(), QStringLiteral("说明"));
    };
    ASSERT_TRUE(InitBillGrid(&g, rows, 112, 1, hookBefore, hookAfter, nullptr, false));
    // The counters prove that each hook ran exactly once; without them, a hook that was never
    // called would let its own checks go unnoticed.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // Looks a column up by id at the moment of the call, so the checks do not depend on where the
    // layout placed it.
    auto col = [&g](int id) { return g.GridCols()->Items(g.IndexOfColID(id)); };
    EXPECT_EQ(col(0)->DataTypePro(), dpOrderNo);
    EXPECT_EQ(col(BillColQuantity)->DataTypePro(), dpQuantity);
    EXPECT_EQ(col(BillColPrice)->DataTypePro(), dpPrice);
    EXPECT_EQ(col(BillColPrice)->ControlType(), ctButton);
    EXPECT_EQ(col(BillColSumTo)->DataTypePro(), dpCurrency);
    EXPECT_EQ(col(BillColDiscount)->DataTypePro(), dpDiscount);
    EXPECT_EQ(col(BillColTax)->DataTypePro(), dpTaxRate);
    EXPECT_EQ(col(BillColProduceDate)->ControlType(), ctDate);
    EXPECT_EQ(col(BillColOverdueDate)->DataTypePro(), dpDate);
    EXPECT_EQ(col(BillColCertificate)->ControlType(), ctCheck);
    EXPECT_EQ(col(BillColCode)->Caption(), QStringLiteral("商品编号"));
    EXPECT_TRUE(col(BillColCode)->IsFixedVisible);
    EXPECT_TRUE(col(BillColStock)->IsSystemID);
    EXPECT_EQ(g.HeaderHeight(), 18);
    // Checked with ASSERT because the next line goes through the pointer.
    ASSERT_NE(g.LinkGrid(), nullptr);
    EXPECT_EQ(g.LinkGrid()->GridCols()->Items(1)->Caption(), QStringLiteral("商品ID"));
    // Hidden: not default-visible; shown: default-visible.
    EXPECT_LE(col(BillColBarcode)->Width, 0);
    // Visibility is kept in the width: above zero is shown, zero or less is hidden.
    EXPECT_GT(col(BillColStandard)->Width, 0);
    // Item 167: the expiry holds year and month.
    SysConfigCache[167] = true;
    // A second grid is needed because the item takes effect while the grid is being laid out; the
    // first one already has its column types.
    TStringExGrid kept;
    kept.SetRowCount(51);
    ASSERT_TRUE(InitBillGrid(&kept, rows, 112, 1, {}, {}, nullptr, true));
    // Switched off again before the check, which still passes because the column type was fixed
    // during the layout.
    SysConfigCache[167] = false;
    EXPECT_EQ(kept.GridCols()->Items(kept.IndexOfColID(BillColOverdueDate))->DataTypePro(), dpDateMonth);
    // The keep-layout flag hides nothing.
    EXPECT_GT(kept.GridCols()->Items(kept.IndexOfColID(BillColBarcode))->Width, 0);
}

namespace {

// A bill row lives in two places, the record and the grid cells, and the helpers under test must
// keep them in step. The quantity equals the row number, so a row can be recognised after it
// moves. The row must lie within both the records and the grid.
void putWare(TBillRows& rows, TStringExGridCore& g, int row, const QString& id)
{
    rows[size_t(row)].WareID = id;
    rows[size_t(row)].Quantity = row;
    g.SetCellByColID(BillColCode, row, id);
    g.SetCellByColID(BillColQuantity, row, QString::number(row));
}

} // namespace

TEST(BillGrid, RowHelpers)
{
    SetSizeColumnCount(1);
    TStringExGrid g;
    // Eleven rows give indexes 0 to 10. Row 0 is not used for wares, so 1 to 10 are available.
    g.SetRowCount(11);
    TBillRows rows(11);
    ASSERT_TRUE(InitBillGrid(&g, rows, 112, 1, {}, {}, nullptr, false));
    for (int r = 1; r <= 5; ++r)
        putWare(rows, g, r, QStringLiteral("W%1").arg(r));
    // Written to the record alone, not to a cell, so finding it one row higher later shows that
    // the record itself was moved and not rebuilt from the grid.
    rows[4].SerialNumbers = QStringLiteral("S1\r\r");
    DeleteBillRow(rows, &g, 3);
    // Deleting row 3 moves W4 from row 4 to 3 and W5 from row 5 to 4. Row 5 has nothing to take
    // over and must end up empty rather than keep a second W5.
    const QStringList expect = {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W4"), QStringLiteral("W5"), QString()};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(rows[size_t(r)].WareID, expect[r - 1]) << r;
        EXPECT_EQ(g.GetCellByColID(BillColCode, r), expect[r - 1]) << r;
    }
    EXPECT_EQ(rows[3].SerialNumbers, QStringLiteral("S1\r\r"));   // the whole record moved
    EXPECT_EQ(g.GetCellByColID(BillColQuantity, 5), QString());
    // A cleared row.
    const TBillDetailRecord& cleared = rows[5];
    // Rates and discounts go back to 1, the neutral factor, not to 0, which would wipe out any
    // product they enter.
    EXPECT_EQ(cleared.UnitRate, 1.0);
    EXPECT_EQ(cleared.Discount, 1.0);
    EXPECT_EQ(cleared.BaseDiscount, 1.0);
    EXPECT_EQ(cleared.WareNumber, -9999);
    EXPECT_EQ(cleared.SerialNumbers, QString());
    // Copy: only onto a free row from 2 on, within the block.
    CopyBillRow(&g, rows, 1, 6);
    EXPECT_EQ(rows[6].WareID, QStringLiteral("W1"));
    EXPECT_EQ(g.GetCellByColID(BillColCode, 6), QStringLiteral("W1"));
    // The source is row 2, which holds W2, so W1 still standing in row 6 proves that an occupied
    // row is not overwritten.
    CopyBillRow(&g, rows, 2, 6);   // row 6 holds a ware now
    EXPECT_EQ(rows[6].WareID, QStringLiteral("W1"));
    CopyBillRow(&g, rows, 2, 1);   // never onto row 1
    EXPECT_EQ(rows[1].WareID, QStringLiteral("W1"));
    // With 11 records the last index is 10, so row 11 is one past the end. There is no result to
    // compare; the call has to return without copying.
    CopyBillRow(&g, rows, 2, 11);  // outside the block
    ClearBillRows(rows, &g);
    // Covers the whole block, including row 6, which was filled by a copy and lies apart from the
    // first rows.
    for (int r = 1; r < 11; ++r) {
        EXPECT_TRUE(rows[size_t(r)].WareID.isEmpty());
        EXPECT_EQ(g.GetCellByColID(BillColCode, r), QString());
    }
}

TEST(BillGrid, MemoTexts)
{
    // Each piece ended by a carriage return becomes the piece plus a bar, and a doubled return
    // adds no empty piece. Text after the last return is dropped, so "A\rtail" keeps only A and a
    // text without any return gives an empty result.
    EXPECT_EQ(MemoToGridText(QStringLiteral("A1\r\rB2\r备注\r")), QStringLiteral("A1|B2|备注|"));
    EXPECT_EQ(MemoToGridText(QStringLiteral("no separator")), QString());
    EXPECT_EQ(MemoToGridText(QStringLiteral("A\rtail")), QStringLiteral("A|"));
    // The way back writes two returns for each bar. The forward conversion reads a pair as one
    // separator, so the text survives a round trip.
    EXPECT_EQ(GridTextToMemo(QStringLiteral("A|B|")), QStringLiteral("A\r\rB\r\r"));
}

// CheckGridDateCell can rewrite the cell it checks, so both the result and the cell text are
// tested after each call.
TEST(BillGrid, DateCells)
{
    SetSizeColumnCount(1);
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    TStringExGrid g;
    g.SetRowCount(3);
    TBillRows rows(3);
    ASSERT_TRUE(InitBillGrid(&g, rows, 112, 1, {}, {}, nullptr, false));
    seam::scriptModal(true);
    // Drops messages left from earlier work, so the count below covers this test's calls alone.
    seam::takeAsked();
    // An empty date is allowed and raises no message.
    g.SetCellByColID(BillColProduceDate, 1, QString());
    EXPECT_TRUE(CheckGridDateCell(&g, 1, BillColProduceDate));
    g.SetCellByColID(BillColProduceDate, 1, QStringLiteral("2023-02-30"));
    // The answer has to be queued before the check runs, because the message is shown inside that
    // call.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(CheckGridDateCell(&g, 1, BillColProduceDate));
    // The rejected text is removed, so an impossible date such as 30 February cannot stay in the
    // grid after the message.
    EXPECT_EQ(g.GetCellByColID(BillColProduceDate, 1), QString());
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(asked[0].text, QStringLiteral("日期输入错误，正确格式应该是：2000-01-01"));
    // 29 February exists in 2024, a leap year, and slashes are accepted. The cell is rewritten in
    // the dashed form, so later readers meet one format.
    g.SetCellByColID(BillColProduceDate, 1, QStringLiteral("2024/02/29"));
    EXPECT_TRUE(CheckGridDateCell(&g, 1, BillColProduceDate));
    EXPECT_EQ(g.GetCellByColID(BillColProduceDate, 1), QStringLiteral("2024-02-29"));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    // The scripted dialog mode is shared state and is switched off again for the tests that
    // follow.
    seam::scriptModal(false);
}
