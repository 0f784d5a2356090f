// Row calculation on a laid-out bill grid without a window: a table of edits with the cells they
// leave (the worked row, typed expressions, figures, every column of the other-edit table, amount
// edits with a batch-costed ware, zero quantity, gifts, cut amounts, hidden prices, bad input,
// the tax-rate warning, picked columns, emptied names, the base-unit read and the cost of goods
// leaving at cost), the totals, and the base unit read from a real TarvoServer.
#include "helper_session.h"
#include "TestServer.h"
#include "helper_testbill.h"
#include "uBillCalc.h"
#include "uSysIdentity.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The address of the column variable is kept, not its value, so the number is read only when a
// case runs, after layOut has laid out the grid.
struct Cell
{
    int* col;
    QString text;
};

// One edit with the cells set before it and the cells expected after it. The table fills this by
// position, so a new field belongs at the end with a default; inserted earlier, it would shift the
// values of the existing cases.
struct Case
{
    const char* name;
    int type;
    std::vector<Cell> before;
    int* col;
    QString typed;
    std::vector<Cell> after;
    // Option numbers for which the environment's Item answers true; 152 is passed by the figure
    // cases, for instance.
    QSet<int> items = {};
    int figureMode = 0;
    int rasure = 0;
    int costingMode = 0;
    bool warned = false;
    // An ordinary edit runs the totals exactly once. Cases whose edit is refused or has nothing to
    // calculate state 0.
    int totalsCalls = 1;
};

// Drives CalcBillRow with a plain grid and record list. The callbacks of env write to the
// fixture's fields, so an environment must not be used after its test has ended.
class BillCalc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The decimals are set through a free function and not held by the fixture, so each test
        // starts by resetting them; BatchCostedAmountFollowsThePrice changes them.
        ResetKindDecimals();
        SetSizeColumnCount(1);
    }
    // Lays out the grid for a bill type and leaves it blank. Index 0 is the heading, so the six
    // entries give rows 1 to 5. The records are assigned again after the layout so that they start
    // from their defaults. A failed assertion here leaves only this helper, not the test that
    // called it.
    void layOut(int type)
    {
        rows.assign(6, TBillDetailRecord());
        ASSERT_TRUE(InitBillGrid(&g, rows, type, 1, {}, {}, nullptr, false));
        g.SetRowCount(6);
        g.ClearData();
        rows.assign(6, TBillDetailRecord());
        rows[1].WareID = QStringLiteral("W1");
    }
    // Builds the surroundings of one calculation on row 1. A test that edits another row must
    // change CurRow itself.
    TBillCalcEnv env(int type, const QSet<int>& items = {})
    {
        TBillCalcEnv e;
        e.BillType = type;
        e.CurRow = 1;
        // The set is captured by copy, because the caller usually passes a temporary that is gone
        // before the calculation asks for an option.
        e.Item = [items](int i) { return items.contains(i); };
        // The field right529 is read at the time of the call, so a test can withdraw the right
        // after the environment has been built.
        e.Right = [this](int m, int o) { return m == 529 && o == 1 && right529; };
        // Title and text are joined by a bar so that one comparison covers both.
        e.Warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1Char('|') + text; };
        e.Totals = [this] { ++totalsCalls; };
        return e;
    }
    // The user types Text into column Col of the current row.
    void edit(TBillCalcEnv& e, int Col, const QString& Text)
    {
        // The old text has to be taken before the new one overwrites it: a picked column is put
        // back from it. The calculation then finds the typed text already in the cell, as it would
        // after real typing.
        e.OldCellText = g.GetCellByColID(Col, e.CurRow);
        g.SetCellByColID(Col, e.CurRow, Text);
        CalcBillRow(&g, rows, Col, e);
    }
    QString cell(int col, int row = 1) const { return g.GetCellByColID(col, row); }

    TStringExGrid g;
    TBillRows rows;
    // Filled by the Warn callback; CaseTable clears it before each case.
    QStringList warnings;
    int totalsCalls = 0;
    // Answer to right 529, operation 1. CostOfGoodsLeavingAtCost sets it to false halfway through.
    bool right529 = true;
};

} // namespace

// The starting cells are written directly, without a calculation, so the results come from the
// single edit of the case. Only the cells listed as expected are compared; a cell that matters
// must be named, also when it should stay as it was.
TEST_F(BillCalc, CaseTable)
{
    // Worked figures: 10 x 0.9 = 9, 9 x 1.17 = 10.53, 27 x 1.17 = 31.59, tax 4.59. Gross 100 less
    // tare 10 is 90; 5 % of it is 4.5, leaving 85.5, and a deduction of 9 gives back 10 %. A
    // discounted amount of 27 against an amount of 30 gives discount 0.9, but without an amount it
    // becomes the amount itself, price 27 / 3 = 9. Tax-inclusive 33 at 10 % gives 33 / 1.1 = 30
    // and price 15. 3 x 3.3333 = 9.9999 is cut to 9.99 or rounded to 10.
    const Case cases[] = {
        {"worked row: 3 x 10 x 0.9 at 17 %", 112,
         {{&BillColPrice, "10"}, {&BillColDiscount, "0.9"}, {&BillColTax, "17"}}, &BillColQuantity, "3",
         {{&BillColSumTo, "30"}, {&BillColDiscountPrice, "9"}, {&BillColTaxPrice, "10.53"},
          {&BillColDiscountSumTo, "27"}, {&BillColTaxSumTo, "31.59"}, {&BillColTaxAtion, "4.59"},
          {&BillColTicketDiff, "0"}, {&BillColTicketQuantity, "3"}, {&BillColTicketPrice, "10.53"},
          {&BillColTicketAmount, "31.59"}, {&BillColBaseQty, "3"}, {&BillColState, ""}}},
        {"typed expression is a driver edit", 112, {{&BillColPrice, "10"}}, &BillColQuantity, "2*3+1",
         {{&BillColQuantity, "7"}, {&BillColSumTo, "70"}, {&BillColDiscount, "1"}}},
        {"division by zero counts as 0", 112, {{&BillColPrice, "10"}, {&BillColQuantity, "2"}}, &BillColQuantity,
         "2/0", {{&BillColQuantity, ""}, {&BillColSumTo, ""}, {&BillColPrice, "10"}}},
        {"unreadable text counts as 0", 112, {{&BillColQuantity, "2"}, {&BillColPrice, "5"}}, &BillColPrice, "abc",
         {{&BillColPrice, "0"}, {&BillColSumTo, "0"}, {&BillColState, "赠品"}}},
        {"tax-inclusive price without a tax rate", 112,
         {{&BillColQuantity, "2"}, {&BillColPrice, "10"}, {&BillColTaxPrice, "10"}}, &BillColTaxPrice, "12",
         {{&BillColTaxPrice, "10"}, {&BillColSumTo, ""}}, {}, 0, 0, 0, true, 0},
        {"discounted amount on a row without amount", 112, {{&BillColQuantity, "3"}}, &BillColDiscountSumTo, "27",
         {{&BillColSumTo, "27"}, {&BillColPrice, "9"}, {&BillColDiscount, "1"}, {&BillColDiscountPrice, "9"}}},
        {"discounted amount on a row with an amount", 112,
         {{&BillColQuantity, "3"}, {&BillColPrice, "10"}, {&BillColSumTo, "30"}}, &BillColDiscountSumTo, "27",
         {{&BillColSumTo, "30"}, {&BillColPrice, "10"}, {&BillColDiscount, "0.9"}, {&BillColDiscountPrice, "9"},
          {&BillColTaxSumTo, "27"}}},
        {"zero quantity empties the amounts and totals run", 112,
         {{&BillColQuantity, "3"}, {&BillColPrice, "10"}, {&BillColSumTo, "30"}, {&BillColDiscountSumTo, "30"},
          {&BillColTaxAtion, "1"}, {&BillColTaxSumTo, "31"}, {&BillColTicketAmount, "31"}},
         &BillColQuantity, "0",
         {{&BillColQuantity, ""}, {&BillColSumTo, ""}, {&BillColDiscountSumTo, ""}, {&BillColTaxAtion, ""},
          {&BillColTaxSumTo, ""}, {&BillColTicketAmount, ""}, {&BillColPrice, "10"}}},
        {"a price of 0 is a gift", 112, {{&BillColQuantity, "2"}, {&BillColPrice, "5"}}, &BillColPrice, "0",
         {{&BillColState, "赠品"}, {&BillColSumTo, "0"}}},
        {"cut amounts: 3 x 3.3333 = 9.99", 112, {{&BillColQuantity, "3"}}, &BillColPrice, "3.3333",
         {{&BillColSumTo, "9.99"}}, {}, 0, 1},
        {"rounded amounts: 3 x 3.3333 = 10", 112, {{&BillColQuantity, "3"}}, &BillColPrice, "3.3333",
         {{&BillColSumTo, "10"}}},
        {"figure mode 2: gross, tare, rate", 112, {{&BillColFigure1, "100"}, {&BillColFigure2, "10"}},
         &BillColFigure3, "5", {{&BillColFigure4, "4.5"}, {&BillColQuantity, "85.5"}}, {152}, 2},
        {"figure mode 2: deduction gives the rate", 112, {{&BillColFigure1, "100"}, {&BillColFigure2, "10"}},
         &BillColFigure4, "9", {{&BillColFigure3, "10"}, {&BillColQuantity, "81"}}, {152}, 2},
        {"figure mode 1: product", 112, {{&BillColFigure1, "2"}, {&BillColFigure2, "3"}, {&BillColPrice, "1"}},
         &BillColFigure3, "4", {{&BillColQuantity, "24"}, {&BillColSumTo, "24"}}, {152}, 1},
        {"figure mode 3: sum", 112, {{&BillColFigure1, "2"}, {&BillColFigure2, "3"}}, &BillColFigure3, "4",
         {{&BillColQuantity, "9"}}, {152}, 3},
        {"discount edit", 112, {{&BillColQuantity, "3"}, {&BillColPrice, "10"}, {&BillColSumTo, "30"}, {&BillColTax, "10"}},
         &BillColDiscount, "0.8",
         {{&BillColDiscountSumTo, "24"}, {&BillColDiscountPrice, "8"}, {&BillColTaxPrice, "8.8"},
          {&BillColTaxSumTo, "26.4"}, {&BillColTaxAtion, "2.4"}, {&BillColTicketAmount, "26.4"}}},
        {"discounted price edit", 112, {{&BillColQuantity, "4"}, {&BillColPrice, "10"}, {&BillColSumTo, "40"}},
         &BillColDiscountPrice, "7.5",
         {{&BillColDiscountSumTo, "30"}, {&BillColDiscount, "0.75"}, {&BillColSumTo, "40"}, {&BillColPrice, "10"},
          {&BillColTaxPrice, "7.5"}}},
        {"tax rate edit", 112,
         {{&BillColQuantity, "2"}, {&BillColPrice, "10"}, {&BillColSumTo, "20"}, {&BillColDiscountPrice, "10"},
          {&BillColDiscountSumTo, "20"}},
         &BillColTax, "13", {{&BillColTaxPrice, "11.3"}, {&BillColTaxSumTo, "22.6"}, {&BillColTaxAtion, "2.6"}}},
        {"tax-inclusive price edit", 112, {{&BillColQuantity, "2"}, {&BillColTax, "10"}}, &BillColTaxPrice, "11",
         {{&BillColTaxSumTo, "22"}, {&BillColDiscountSumTo, "20"}, {&BillColDiscountPrice, "10"},
          {&BillColSumTo, "20"}, {&BillColPrice, "10"}, {&BillColTaxAtion, "2"}}},
        {"tax-inclusive amount edit", 112, {{&BillColQuantity, "2"}, {&BillColTax, "10"}}, &BillColTaxSumTo, "33",
         {{&BillColDiscountSumTo, "30"}, {&BillColDiscountPrice, "15"}, {&BillColTaxPrice, "16.5"},
          {&BillColSumTo, "30"}, {&BillColPrice, "15"}}},
        {"ticket quantity edit", 112, {{&BillColQuantity, "2"}, {&BillColTicketPrice, "4"}}, &BillColTicketQuantity,
         "3", {{&BillColTicketAmount, "12"}, {&BillColTicketQuantity, "3"}}},
        {"ticket price edit", 112, {{&BillColQuantity, "2"}, {&BillColTicketQuantity, "2"}}, &BillColTicketPrice,
         "4", {{&BillColTicketAmount, "8"}, {&BillColTicketDiff, "8"}}},
        {"ticket amount edit", 112, {{&BillColQuantity, "2"}}, &BillColTicketAmount, "9",
         {{&BillColTicketAmount, "9"}, {&BillColTicketDiff, "9"}}},
        {"amount edit", 112, {{&BillColQuantity, "3"}}, &BillColSumTo, "10",
         {{&BillColSumTo, "10"}, {&BillColPrice, "3.3333"}, {&BillColDiscountSumTo, "10"}}},
        {"amount edit of a batch-costed purchase row", 112, {{&BillColQuantity, "3"}}, &BillColSumTo, "10",
         {{&BillColSumTo, "10"}, {&BillColPrice, "3.3333"}, {&BillColDiscountSumTo, "10"}}, {}, 0, 0, 1},
        {"picked column gets its old text back", 112, {{&BillColStandard, "A4"}}, &BillColStandard, "B5",
         {{&BillColStandard, "A4"}}, {}, 0, 0, 0, false, 0},
        {"memo stays as typed", 112, {{&BillColQuantity, "1"}}, &BillColMemo, "1+1",
         {{&BillColMemo, "1+1"}, {&BillColSumTo, ""}}, {}, 0, 0, 0, false, 0},
    };
    // The cases share one fixture, so whatever an earlier case left behind has to be reset inside
    // the loop.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        layOut(k.type);
        // Without this check a failed layout would let the case go on with an unusable grid, since
        // the assertion in layOut returns only from layOut.
        if (::testing::Test::HasFatalFailure())
            return;
        // Has to follow layOut, which replaces the records with fresh ones.
        rows[1].CostingMode = k.costingMode;
        for (const Cell& c : k.before)
            g.SetCellByColID(*c.col, 1, c.text);
        // Both results add up over calls, so they are emptied per case; otherwise a warning from
        // one case would count for the next.
        warnings.clear();
        totalsCalls = 0;
        // A new environment per case keeps the modes and the old cell text of the previous one
        // out.
        TBillCalcEnv e = env(k.type, k.items);
        e.FigureMode = k.figureMode;
        e.RasureMode = k.rasure;
        edit(e, *k.col, k.typed);
        // The texts are compared, not the numbers, so the formatting counts too: an emptied cell
        // is an empty string and differs from "0", as in the zero quantity and the zero price
        // cases.
        for (const Cell& c : k.after)
            EXPECT_EQ(cell(*c.col), c.text) << "column " << *c.col;
        // Checked for the cases without a warning as well, so an unexpected warning fails them.
        EXPECT_EQ(!warnings.isEmpty(), k.warned);
        if (k.warned)
            EXPECT_EQ(warnings.value(0), QStringLiteral("警告|请先录入税率！"));
        EXPECT_EQ(totalsCalls, k.totalsCalls);
        // Goes through the row by position, so columns no case names are covered too. A division
        // by an empty quantity or a zero amount would show up here as inf or nan.
        for (int col = 0; col < g.ColCount(); ++col) {
            const QString t = g.GetCells(col, 1).toLower();
            EXPECT_FALSE(t.contains(QLatin1String("inf")) || t.contains(QLatin1String("nan"))) << t.toStdString();
        }
    }
}

// An amount edit on a batch-costed row keeps the amount q x p (the price's own rounding), not
// the typed one: with two price decimals 3 x 3.33 = 9.99.
TEST_F(BillCalc, BatchCostedAmountFollowsThePrice)
{
    // With the four price decimals the other tests see, 3 x 3.3333 = 9.9999 rounds back to 10 and
    // both costings would look the same. Two decimals make the difference visible: 10 / 3 = 3.33
    // and 3 x 3.33 = 9.99.
    SetKindDecimals(vkPrice, 2);
    for (int costing : {0, 1}) {
        // Also blanks the row between the two rounds, so the price of the first cannot feed the
        // second.
        layOut(112);
        rows[1].CostingMode = costing;
        g.SetCellByColID(BillColQuantity, 1, QStringLiteral("3"));
        TBillCalcEnv e = env(112);
        edit(e, BillColSumTo, QStringLiteral("10"));
        EXPECT_EQ(cell(BillColPrice), QStringLiteral("3.33"));
        EXPECT_EQ(cell(BillColSumTo), costing ? QStringLiteral("9.99") : QStringLiteral("10"));
    }
    // The same types of another side ignore the costing.
    layOut(132);
    // Set after layOut, which has just replaced the record; the row now differs from the one above
    // only in the bill type.
    rows[1].CostingMode = 1;
    g.SetCellByColID(BillColQuantity, 1, QStringLiteral("3"));
    TBillCalcEnv e = env(132);
    edit(e, BillColSumTo, QStringLiteral("10"));
    EXPECT_EQ(cell(BillColSumTo), QStringLiteral("10"));
    // Puts the usual decimals back so that the two used here do not reach later tests.
    ResetKindDecimals();
}

// Three states in which an edit is not calculated. In each the sign is a dependent cell that stays
// as it was.
TEST_F(BillCalc, ViewModeSuspendedAndFixedTotal)
{
    layOut(112);
    g.SetCellByColID(BillColPrice, 1, QStringLiteral("10"));
    TBillCalcEnv e = env(112);
    // The price is 10, so a calculated quantity of 2 would have put 20 into the amount.
    e.EditMode = QLatin1Char('I');
    edit(e, BillColQuantity, QStringLiteral("2"));
    EXPECT_EQ(cell(BillColSumTo), QString());
    // Back to the mode that calculates, so that the suspension alone accounts for the empty amount
    // that follows.
    e.EditMode = QLatin1Char('E');
    e.CalcSuspended = true;
    edit(e, BillColQuantity, QStringLiteral("3"));
    EXPECT_EQ(cell(BillColSumTo), QString());
    // With the fixed-total option an amount edit is not calculated.
    e.CalcSuspended = false;
    // This option sits on the grid, not in the environment. Had the edit been calculated, an
    // amount of 50 for a quantity of 3 would have replaced the price 10 with 16.6667.
    g.SetFixTotal2Decimal(true);
    edit(e, BillColSumTo, QStringLiteral("50"));
    EXPECT_EQ(cell(BillColPrice), QStringLiteral("10"));
    g.SetFixTotal2Decimal(false);
}

// Cells and records are two parallel lists, so a deleted row has to leave both; if only one moved
// up, a ware name would stand beside another ware's record.
TEST_F(BillCalc, EmptiedNameDeletesFilledRowAndClearsEmptyOne)
{
    layOut(112);
    // Four of the five rows are filled with distinct wares and names, so a shift by one row can be
    // read from either list.
    for (int r = 1; r <= 4; ++r) {
        rows[size_t(r)].WareID = QStringLiteral("W%1").arg(r);
        g.SetCellByColID(BillColName, r, QStringLiteral("ware %1").arg(r));
        g.SetCellByColID(BillColQuantity, r, QString::number(r));
    }
    TBillCalcEnv e = env(112);
    // CurRow names the row that is edited and deleted; env starts it at 1.
    e.CurRow = 2;
    edit(e, BillColName, QString());
    // Row 2 is gone: rows 3 and 4 have moved up by one, first checked in the grid and then in the
    // records.
    EXPECT_EQ(cell(BillColName, 2), QStringLiteral("ware 3"));
    EXPECT_EQ(cell(BillColName, 3), QStringLiteral("ware 4"));
    EXPECT_EQ(rows[2].WareID, QStringLiteral("W3"));
    EXPECT_EQ(rows[3].WareID, QStringLiteral("W4"));
    // The deletion takes an amount out of the bill, so the totals run, once.
    EXPECT_EQ(totalsCalls, 1);
    // An emptied store cell keeps its blank text and forgets the store.
    rows[1].StockID = QStringLiteral("S1");
    g.SetCellByColID(BillColStock, 1, QStringLiteral("main store"));
    // The edit goes to row 1 now, whose record was given the store above.
    e.CurRow = 1;
    edit(e, BillColStock, QString());
    // The ID has to go together with the text; otherwise the row would show no store but still
    // carry S1.
    EXPECT_EQ(rows[1].StockID, QString());
    EXPECT_EQ(cell(BillColStock), QString());
}

// When prices are hidden the calculation takes the price from the record, since the cell may not
// show it.
TEST_F(BillCalc, HiddenPricesLiveInTheRecord)
{
    layOut(112);
    // Only the record gets the price; its cell stays blank, so the 2 x 8 = 16 below can come from
    // nowhere else.
    rows[1].Price = 8;
    TBillCalcEnv e = env(112);
    e.PricesHidden = true;
    edit(e, BillColQuantity, QStringLiteral("2"));
    EXPECT_EQ(cell(BillColSumTo), QStringLiteral("16"));
    // The amount is kept in the record as well as in the cell.
    EXPECT_DOUBLE_EQ(rows[1].SumTo, 16);
    // Twice zero loses nothing of the hidden price.
    edit(e, BillColQuantity, QStringLiteral("0"));
    // The price cell is still empty, so copying it back into the record would wipe the 8.
    EXPECT_EQ(cell(BillColPrice), QString());
    // A second zero starts from a row already emptied by the first, which is where a price lost on
    // the way would show.
    edit(e, BillColQuantity, QStringLiteral("0"));
    edit(e, BillColQuantity, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(rows[1].Price, 8);
    // 5 x 8 = 40, worked out from the price that outlived both zeros.
    EXPECT_EQ(cell(BillColSumTo), QStringLiteral("40"));
}

// An auxiliary quantity turns the row into the ware's base unit and multiplies by the rate that
// the callback reports.
TEST_F(BillCalc, BaseUnitOfAuxiliaryQuantity)
{
    layOut(112);
    // The row starts in a further unit at rate 12, so both the untouched row after a failed read
    // and the change after a good one can be told apart.
    rows[1].UnitNo = 2;
    rows[1].UnitRate = 12;
    g.SetCellByColID(BillColPrice, 1, QStringLiteral("1"));
    // Option 157 is switched on for this test; the callback BaseUnitOf is added by hand, as env
    // sets none.
    TBillCalcEnv e = env(112, {157});
    // A failed read leaves the row as typed.
    e.BaseUnitOf = [](const QString&, QString&, QString&, double&) { return false; };
    edit(e, BillColUnitQuantity, QStringLiteral("3"));
    EXPECT_EQ(cell(BillColQuantity), QString());
    // The unit is replaced only after a successful read, so the row is still in unit 2 here.
    EXPECT_EQ(rows[1].UnitNo, 2);
    e.BaseUnitOf = [](const QString& w, QString& id, QString& name, double& rate) {
        EXPECT_EQ(w, QStringLiteral("W1"));
        id = QStringLiteral("U1");
        name = QStringLiteral("个");
        // Differs from the row's own rate on purpose: 2 x 6 = 12 is expected, while the old rate
        // would give 24.
        rate = 6;
        return true;
    };
    edit(e, BillColUnitQuantity, QStringLiteral("2"));
    EXPECT_EQ(cell(BillColUnit), QStringLiteral("个"));
    EXPECT_EQ(cell(BillColQuantity), QStringLiteral("12"));
    // The new quantity goes on through the normal calculation: 12 x price 1 = 12.
    EXPECT_EQ(cell(BillColSumTo), QStringLiteral("12"));
    // Unit number 0 marks the base unit, and its rate is 1: the quantity is already converted, so
    // a rate of 6 left here would count it twice.
    EXPECT_EQ(rows[1].UnitNo, 0);
    EXPECT_DOUBLE_EQ(rows[1].UnitRate, 1.0);
    EXPECT_EQ(rows[1].UnitID, QStringLiteral("U1"));
}

// Goods leaving at cost take the server's cost per base unit, times the unit's rate; without the
// right the price and amount are emptied.
TEST_F(BillCalc, CostOfGoodsLeavingAtCost)
{
    layOut(136);
    // At 10 base units per unit, a cost of 2.5 has to appear as a price of 25.
    rows[1].UnitNo = 1;
    rows[1].UnitRate = 10;
    TBillCalcEnv e = env(136);
    // The two stores differ so that the test can tell which one the cost is asked for.
    e.StockID = QStringLiteral("S1");
    e.StockID2 = QStringLiteral("S2");
    QString store;
    double asked = 0;
    // Captures by reference to report what the calculation passed; the locals live to the end of
    // the test.
    e.WareCost = [&](const TBillDetailRecord&, const QString& s, double q, double& cost) {
        store = s;
        asked = q;
        cost = 2.5;
        return true;
    };
    edit(e, BillColQuantity, QStringLiteral("3"));
    EXPECT_EQ(store, QStringLiteral("S2"));
    // The quantity is negative because the goods leave, and it is the typed 3, not 3 x 10; the
    // rate is applied to the returned cost.
    EXPECT_DOUBLE_EQ(asked, -3);
    // 2.5 x 10 = 25 per unit, and 3 x 25 = 75 for the row.
    EXPECT_EQ(cell(BillColPrice), QStringLiteral("25"));
    EXPECT_EQ(cell(BillColSumTo), QStringLiteral("75"));
    // Whatever the server answers is written, even a negative cost.
    e.WareCost = [](const TBillDetailRecord&, const QString&, double, double& cost) {
        cost = -1;
        return true;
    };
    edit(e, BillColQuantity, QStringLiteral("2"));
    // -1 x 10: the rate applies to a negative cost as well.
    EXPECT_EQ(cell(BillColPrice), QStringLiteral("-10"));
    // The same environment is used on; its Right callback reads this field afresh and now refuses.
    right529 = false;
    edit(e, BillColQuantity, QStringLiteral("4"));
    // The row held -10 from the edit before, so an empty cell shows that the old price was removed
    // and not just left unfilled.
    EXPECT_EQ(cell(BillColPrice), QString());
    EXPECT_EQ(cell(BillColSumTo), QString());
}

// The sums are taken from the grid alone. Rows without a ware count too: only row 1 has one here,
// and the amounts of rows 3 and 5 are still added.
TEST_F(BillCalc, TotalsOverAllRows)
{
    layOut(112);
    // 10.5 + 2 = 12.5 with an empty cell between them, so a blank does not end the sum. The
    // unreadable "abc" adds 0, and row 5 shows that the last row is included.
    g.SetCellByColID(BillColSumTo, 1, QStringLiteral("10.5"));
    g.SetCellByColID(BillColSumTo, 3, QStringLiteral("2"));
    g.SetCellByColID(BillColDiscountSumTo, 2, QStringLiteral("abc"));
    g.SetCellByColID(BillColTaxSumTo, 5, QStringLiteral("1.25"));
    const TBillTotals t = SumBillTotals(&g);
    EXPECT_DOUBLE_EQ(t.SumTo, 12.5);
    EXPECT_DOUBLE_EQ(t.DiscountSumTo, 0);
    EXPECT_DOUBLE_EQ(t.TaxSumTo, 1.25);
}

// The base unit is read from the wares table of a real server through ExecSQL; its rate follows
// the ware's first further unit.
class BillCalcServer : public BillSessionTest
{
};

TEST_F(BillCalcServer, BaseUnitReadFromTheWares)
{
    // This fixture does not derive from BillCalc, so the decimals and size columns are set here
    // again.
    ResetKindDecimals();
    SetSizeColumnCount(1);
    // The ware's ID contains a quote, doubled in the SQL text here but passed plain to BaseUnitOf,
    // so the read has to quote it itself.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, UnitID, UnitName0) VALUES ('00001O''1', '00000', 'U9', '箱')"));
    // Row number 1 is the first further unit, 24 base units each.
    server.sql(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitRate) VALUES ('00001O''1', 1, 'U8', 24)"));
    // Nothing above wrote UnitRate1, so the 24 shows that storing the unit row carries its rate
    // over to the ware.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UnitRate1 FROM AAAAAFT WHERE SelfID = '00001O''1'")).toDouble(), 24.0);
    TBillCalcEnv e = SessionBillCalcEnv();
    QString id, name;
    double rate = 0;
    ASSERT_TRUE(e.BaseUnitOf(QStringLiteral("00001O'1"), id, name, rate));
    EXPECT_EQ(id, QStringLiteral("U9"));
    EXPECT_EQ(name, QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(rate, 24);
    // A ware that does not exist reports failure, which CalcBillRow takes as a reason to leave the
    // row as typed.
    EXPECT_FALSE(e.BaseUnitOf(QStringLiteral("none"), id, name, rate));
    // A set whose units were stored before the column existed takes the rate when it is opened.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET UnitRate1 = 0"));
    // The rate is filled in on opening, so the server is stopped and started after the column was
    // set to 0.
    server.stop();
    ASSERT_TRUE(server.start());
    // Clears the 24 of the first read, which would otherwise make the last check pass without a
    // new one.
    rate = 0;
    e.BaseUnitOf(QStringLiteral("00001O'1"), id, name, rate);   // finds the connection dropped
    ASSERT_TRUE(e.BaseUnitOf(QStringLiteral("00001O'1"), id, name, rate));
    EXPECT_DOUBLE_EQ(rate, 24);
    // Removing the further unit takes the rate back to 0.
    server.sql(QStringLiteral("DELETE FROM AAAAAFX WHERE WareID = '00001O''1'"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UnitRate1 FROM AAAAAFT WHERE SelfID = '00001O''1'")).toDouble(), 0.0);
}

// A sale at cost asks the server what the issue would cost: FIFO over two lots, 8 + 6 for three.
TEST_F(BillCalcServer, CostFromTheServer)
{
    ResetKindDecimals();
    SetSizeColumnCount(1);
    // Two lots of two pieces at 4 and 6. An issue of three takes 2 x 4 = 8 from the first and 1 x
    // 6 from the second, 14 together. The lots are stored under the session's company, which fills
    // both places of the marker.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('0000100001', '00000', 'w', 1);"
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, WareOrder, BuyInputDate, Price, Quantity, SumTo) VALUES "
        "('%1', '0000100001', '00001', 1, '2024-01-01', 4, 2, 8), ('%1', '0000100001', '00001', 2, '2024-01-02', 6, 2, 12)")
                   .arg(GetCompanyID()));
    TStringExGrid g;
    // Index 0 is the heading; the edited row is 1.
    TBillRows rows(3);
    ASSERT_TRUE(InitBillGrid(&g, rows, 132, 1, {}, {}, nullptr, false));
    rows[1].WareID = QStringLiteral("0000100001");
    rows[1].WareNumber = 0;
    TBillCalcEnv e = SessionBillCalcEnv();
    e.BillType = 132;
    e.CurRow = 1;
    e.StockID = QStringLiteral("00001");
    // Grants every right, because a sale at cost without it would empty the price and not show it.
    e.Right = [](int, int) { return true; };
    g.SetCellByColID(BillColQuantity, 1, QStringLiteral("3"));
    CalcBillRow(&g, rows, BillColQuantity, e);
    // 14 / 3 = 4.6667 at four decimals; 3 x 4.6667 = 14.0001 then rounds to 14.
    EXPECT_EQ(g.GetCellByColID(BillColPrice, 1), QStringLiteral("4.6667"));
    EXPECT_EQ(g.GetCellByColID(BillColSumTo, 1), QStringLiteral("14"));
}

// The form calculates an edited cell through its own state and keeps the totals; the merge
// command joins equal rows and sums again.
TEST_F(BillCalcServer, FormEditAndMergeCommand)
{
    ResetKindDecimals();
    TfrmTestBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    // Row 1 is 2 x 2.5 = 5 and row 2 is 4 x 2.5 = 10, the same ware at the same price, so the rows
    // can be joined.
    for (int r = 1; r <= 2; ++r) {
        f.Rows[size_t(r)].WareID = QStringLiteral("W1");
        f.MainGrid->SetCellByColID(BillColName, r, QStringLiteral("w"));
        f.MainGrid->SetCellByColID(BillColPrice, r, QStringLiteral("2.5"));
        // CalcRow works from the form's own CurRow and OldCellText. No one types here, so both are
        // set by hand before the call.
        f.CurRow = r;
        f.OldCellText = QString();
        f.MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r * 2));
        f.CalcRow(f.MainGrid, f.Rows, BillColQuantity);
    }
    EXPECT_DOUBLE_EQ(f.SumToTotal, 15);
    // No tax is entered, so the tax-inclusive total equals the plain one.
    EXPECT_DOUBLE_EQ(f.TaxSumToTotal, 15);
    f.tbUniteSameRow->trigger();
    // 2 + 4 pieces now stand in row 1 and row 2 has lost its ware, while the total of 15 is
    // unchanged.
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("6"));
    EXPECT_TRUE(f.Rows[2].WareID.isEmpty());
    EXPECT_DOUBLE_EQ(f.SumToTotal, 15);
}

// The batch pick of a stock-out row costed by batch: not available without the stock subsystem's
// picker; with one the batch fills the row, and with item 164 its quantity becomes the row's.
TEST_F(BillCalcServer, PickRowStockBatch)
{
    ResetKindDecimals();
    TfrmTestBill f;
    f.ShowBill(132, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.BillType = 132;
    f.StockID = QStringLiteral("S1");
    f.Rows[1].WareID = QStringLiteral("W1");
    f.Rows[1].CostingMode = 3;
    f.MainGrid->SetCellByColID(BillColPrice, 1, QStringLiteral("2"));
    f.CurRow = 1;
    f.PickRowStockBatch();
    // With no picker set, the form shows one message and returns. Taking it here also empties the
    // list.
    EXPECT_EQ(seam::takeAsked().size(), 1);
    // The picker's own arguments in its order: ware, store, position, client, costing mode, mode
    // 'S' (pick), kind 'G' (current lots), company; cancelled first, then a batch chosen.
    QStringList calls;
    bool choose = false;
    // The picker is global and this one refers to locals of the test, so it has to be taken out
    // again before they go out of scope.
    SelectWareStockBlockProc = [&](const QString& w, const QString& s, const QString& p, const QString& cl, int cm, QChar mode,
                                   QChar kind, const QString& co, TStockBlockRecord& b) {
        calls << QStringList{w, s, p, cl, QString::number(cm), mode, kind, co}.join(QLatin1Char('|'));
        // A record left at its defaults is how the picker reports that nothing was chosen.
        b = TStockBlockRecord();
        if (!choose)
            return;
        b.WareOrder = 7;
        b.BlockNumber = QStringLiteral("L7");
        b.ProduceDate = QStringLiteral("2024-01-01");
        b.Price = 1.5;
        b.Quantity = 4;
    };
    // Gives the position argument a value, so that its place in the recorded call can be checked.
    f.Rows[1].PositionID = QStringLiteral("P1");
    f.PickRowStockBatch();
    EXPECT_EQ(f.Rows[1].WareNumber, TBillDetailRecord().WareNumber) << "a cancelled pick changes nothing";
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColBlockNumber, 1), QString());
    choose = true;
    // Switched on only for the pick that chooses a batch; it makes the batch's 4 pieces the
    // quantity of the row.
    SysConfigCache[164] = true;
    f.PickRowStockBatch();
    SelectWareStockBlockProc = nullptr;
    // One call for the cancelled pick and one for the chosen; the attempt without a picker reached
    // neither.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(1), QStringLiteral("W1|S1|P1||3|S|G|") + GetCompanyID());
    // The batch's 1.5 becomes the cost price. The selling price stays 2, which is why the amount
    // below is 4 x 2 = 8 and not 6.
    EXPECT_DOUBLE_EQ(f.Rows[1].CostPrice, 1.5);
    EXPECT_EQ(f.Rows[1].WareNumber, 7);
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColBlockNumber, 1), QStringLiteral("L7"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("4"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColSumTo, 1), QStringLiteral("8"));
}

// A row in boxes of 12 with discount and tax, as the grid shows it, is stored per piece with every
// figure of the row; shown again from its stored figures it reads as it was typed. Without the
// discount and tax columns the stored discount is 1 and the row's price and amount stand for the
// discounted and tax-inclusive figures.
TEST_F(BillCalc, StoredRowFiguresRoundTripThroughTheOneConversion)
{
    // The options are needed only while the grid is laid out and are switched off at once; the
    // calculation gets the same two through the item set of env.
    SysConfigCache[11] = SysConfigCache[12] = true;   // the discount and tax columns
    layOut(115);
    SysConfigCache[11] = SysConfigCache[12] = false;
    TBillCalcEnv e = env(115, {11, 12});
    rows[1].UnitNo = 1;
    rows[1].UnitRate = 12;
    // 2 boxes x 240 = 480, x 0.9 = 432, x 1.13 = 488.16.
    edit(e, BillColQuantity, QStringLiteral("2"));
    edit(e, BillColPrice, QStringLiteral("240"));
    edit(e, BillColDiscount, QStringLiteral("0.9"));
    edit(e, BillColTax, QStringLiteral("13"));
    // Fatal, because the stored figures below are all worked out from this row.
    ASSERT_EQ(cell(BillColTaxSumTo).toDouble(), 488.16);
    // Quantities are multiplied by 12 and prices divided by it, while amounts stay: 24 pieces at
    // 20, discounted 216 / 12 = 18, with tax 244.08 / 12 = 20.34. The tax is 488.16 - 432 = 56.16,
    // and the typed 13 is stored as 0.13.
    const TStoredRowFigures f = StoredRowFigures(&g, rows, 1);
    EXPECT_DOUBLE_EQ(f.Quantity, 24);
    EXPECT_DOUBLE_EQ(f.Price, 20);
    EXPECT_DOUBLE_EQ(f.SumTo, 480);
    EXPECT_DOUBLE_EQ(f.Discount, 0.9);
    EXPECT_DOUBLE_EQ(f.DiscountPrice, 18);
    EXPECT_DOUBLE_EQ(f.DiscountSumTo, 432);
    EXPECT_DOUBLE_EQ(f.Tax, 0.13);
    EXPECT_DOUBLE_EQ(f.TaxPrice, 20.34);
    EXPECT_DOUBLE_EQ(f.TaxAtion, 56.16);
    EXPECT_DOUBLE_EQ(f.TaxSumTo, 488.16);

    // Copies of the texts, taken before the grid is cleared, to compare with what is shown again.
    const QMap<int*, QString> shown{{&BillColQuantity, cell(BillColQuantity)}, {&BillColPrice, cell(BillColPrice)},
                                    {&BillColDiscountPrice, cell(BillColDiscountPrice)}, {&BillColTaxPrice, cell(BillColTaxPrice)},
                                    {&BillColTax, cell(BillColTax)}, {&BillColTaxAtion, cell(BillColTaxAtion)},
                                    {&BillColTaxSumTo, cell(BillColTaxSumTo)}, {&BillColDiscountSumTo, cell(BillColDiscountSumTo)}};
    // With the cells empty, what is read later can only come from the stored figures.
    g.ClearData();
    TStoredRowFigures posted = f;   // a posted sale row carries the sign of its effect
    // The signs are turned for the posted row, yet the grid has to read as typed, without a minus.
    posted.Quantity = -f.Quantity;
    posted.SumTo = -f.SumTo;
    posted.TaxAtion = -f.TaxAtion;
    ShowStoredRowFigures(&g, rows, 1, posted);
    // Compared as numbers, so a different way of writing the same value does not matter.
    for (auto it = shown.begin(); it != shown.end(); ++it)
        EXPECT_EQ(cell(*it.key()).toDouble(), it.value().toDouble()) << "column " << *it.key();
    EXPECT_DOUBLE_EQ(cell(BillColBaseQty).toDouble(), 24);

    // A stored piece price comes back as the box price and goes back unchanged.
    EXPECT_DOUBLE_EQ(ShownPrice(12, 200.0 / 12), 200);
    // The piece price 16.666... is kept unrounded; cut to four decimals, 12 x 16.6667 would come
    // back as 200.0004.
    EXPECT_DOUBLE_EQ(StoredPrice(12, 200), 200.0 / 12);
    EXPECT_DOUBLE_EQ(UnitRateOf(0, 12), 1) << "a base-unit row has no rate";

    // Laid out again with both options off, so the grid has no discount or tax columns to read
    // from.
    layOut(115);
    TBillCalcEnv plain = env(115);
    edit(plain, BillColQuantity, QStringLiteral("3"));
    edit(plain, BillColPrice, QStringLiteral("10"));
    const TStoredRowFigures p = StoredRowFigures(&g, rows, 1);
    // A discount of 1, not 0, so that price x discount still gives the price; the amounts are then
    // all 3 x 10 = 30.
    EXPECT_DOUBLE_EQ(p.Discount, 1);
    EXPECT_DOUBLE_EQ(p.Tax, 0);
    EXPECT_DOUBLE_EQ(p.TaxAtion, 0);
    EXPECT_DOUBLE_EQ(p.DiscountSumTo, 30);
    EXPECT_DOUBLE_EQ(p.TaxSumTo, 30);
}
