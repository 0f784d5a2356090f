// The production template rules without a window: each template call's argument list (one case
// per action of the method's table), the largest production quantity the stock allows, the
// draft's checks in their order, and the values the draft's master, ingredient and product rows
// carry, with the numbering rule that advances the day's number after a draft.
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uBill_ProdTempletRules.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace prodtemplet;
namespace A = args::QueryProduceTemplates;

// Checks the rules of the production template as plain functions: structs with known values go in,
// and the returned lists, quantities, texts and flags are compared with expected ones, so no
// server or form is needed. The argument lists are positional: a value's index is its meaning,
// which is why list lengths are compared with the dispatcher's own argument count before single
// positions are read. For a draft the functions chain: the cost request built for an ingredient
// row precedes its detail row, which takes the cost as a parameter. The tests share no state and
// can run in any order.
TEST(ProdTempletRules, EachCallSendsItsColumnOfTheTable)
{
    // One filled head and one filled row go to every call, so a column that a call must leave
    // blank or zero shows up if it picks up a value from them.
    THead h;
    h.Name = QStringLiteral("桌子");
    h.WareID = QStringLiteral("P1");
    h.OutStockID = QStringLiteral("K1");
    h.InStockID = QStringLiteral("K2");
    h.MakeQuantity = 3;
    h.TemplateID = 12;
    h.TemplateIDText = QStringLiteral("12");
    TRow r;
    r.RowID = 7;
    r.WareID = QStringLiteral("M1");
    r.Quantity = 2;
    r.Length = 1;
    r.Width = 2;
    r.Height = 3;
    r.Color = QStringLiteral("红");
    r.Memo = QStringLiteral("m");
    // The template's number moves between columns by call: ReadHead sends it as text in the
    // quantity column, ReadRows as text in the template column, WriteHead as the number 12 in ID,
    // and AddHead sends ID 0 with 12 in the template column. Rows of this table have to be changed
    // together with the branch of CallArgs they describe.
    const struct
    {
        TCall call;
        const char *action, *kind;
        QVariant id, ware, name, qty, templ, stock, stock2, make, length, memo;
    } cases[] = {
        {TCall::ReadHead, "R", "Master", 0, "", "", QStringLiteral("12"), 0, "", "", 0.0, 0.0, ""},
        {TCall::ReadHeads, "R", "Master", 0, "", "", 0.0, 0, "", "", 0.0, 0.0, ""},
        {TCall::ReadRows, "R", "Detail", 0, "", "", 0.0, QStringLiteral("12"), "", "", 0.0, 0.0, ""},
        {TCall::AddHead, "A", "Master", 0, "P1", "桌子", 0.0, 12, "K1", "K2", 3.0, 0.0, ""},
        {TCall::AddRow, "A", "Detail", 0, "M1", "", 2.0, 0, "", "", 0.0, 1.0, "m"},
        {TCall::WriteHead, "W", "Master", 12, "P1", "桌子", 0.0, 0, "K1", "K2", 3.0, 0.0, ""},
        {TCall::RemoveRows, "D", "Detail", 0, "", "", 0.0, 12, "", "", 0.0, 0.0, ""},
        {TCall::WriteRow, "W", "Detail", 7, "M1", "", 2.0, 12, "", "", 0.0, 1.0, "m"},
        {TCall::DeleteHead, "D", "Master", QStringLiteral("12"), "", "", 0.0, 0, "", "", 0.0, 0.0, ""},
    };
    for (const auto& c : cases) {
        const QVariantList a = CallArgs(c.call, QStringLiteral("00001"), QStringLiteral("00002"), h, r);
        const QString what = QString::fromLatin1(c.action) + QString::fromLatin1(c.kind);
        // Stops the test on a wrong length, because the lookups below would otherwise index past
        // the end of a short list.
        ASSERT_EQ(a.size(), disp::argcOf(disp::QueryProduceTemplates));
        EXPECT_EQ(a[A::OperatorID].toString(), QStringLiteral("00001"));
        EXPECT_EQ(a[A::CompanyID].toString(), QStringLiteral("00002"));
        EXPECT_EQ(a[A::Action].toString(), QString::fromLatin1(c.action)) << what.toStdString();
        EXPECT_EQ(a[A::Kind].toString(), QString::fromLatin1(c.kind)) << what.toStdString();
        // ID, quantity and template are compared as QVariants without conversion, since these
        // columns hold a number in some calls and text in others.
        EXPECT_EQ(a[A::ID], c.id) << what.toStdString();
        EXPECT_EQ(a[A::WareID].toString(), c.ware.toString()) << what.toStdString();
        EXPECT_EQ(a[A::Name].toString(), QString::fromUtf8(c.name.toByteArray())) << what.toStdString();
        EXPECT_EQ(a[A::Quantity], c.qty) << what.toStdString();
        EXPECT_EQ(a[A::TemplateID], c.templ) << what.toStdString();
        EXPECT_EQ(a[A::StockID].toString(), c.stock.toString()) << what.toStdString();
        EXPECT_EQ(a[A::StockID2].toString(), c.stock2.toString()) << what.toStdString();
        EXPECT_EQ(a[A::MakeQuantity].toDouble(), c.make.toDouble()) << what.toStdString();
        EXPECT_EQ(a[A::Length].toDouble(), c.length.toDouble()) << what.toStdString();
        EXPECT_EQ(a[A::Memo].toString(), c.memo.toString()) << what.toStdString();
        EXPECT_EQ(a[A::Result].toInt(), 0);
    }
}

// The result is the smallest stock divided by quantity per unit: for {2, 10} and {4, 8} the ratios
// are 5 and 2, so 2 can be made. It is not rounded, as 10 / 3 shows.
TEST(ProdTempletRules, LargestQuantityIsTheLeastStockPerUnitAndNoneWhenAnIngredientHasNone)
{
    const struct
    {
        const char* what;
        // Each pair is the quantity one product needs, then the stock. A needed quantity of 0 is
        // skipped, which avoids a division by zero, while a stock of 0 or less makes the whole
        // result 0 and never negative.
        QList<QPair<double, double>> rows;
        double expect;
    } cases[] = {
        {"two rows", {{2, 10}, {4, 8}}, 2},
        {"the least ratio wins, whatever comes first", {{4, 8}, {2, 10}}, 2},
        {"an ingredient without stock", {{2, 0}, {4, 8}}, 0},
        {"an ingredient below zero", {{2, -4}, {4, 8}}, 0},
        {"rows without a quantity are skipped", {{0, 0}, {3, 10}, {0, 5}}, 10.0 / 3},
        {"no usable row", {{0, 7}}, 0},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LargestQuantity(c.rows), c.expect) << c.what;
}

TEST(ProdTempletRules, TheDraftsChecksRunInOrder)
{
    const auto ok = TDraftInput{QStringLiteral("00001"), true, QStringLiteral("K1"), QStringLiteral("K2"), 3};
    // Works on a copy of the valid input, so a change made for one case doesn't reach the next.
    auto with = [&](auto change) {
        TDraftInput in = ok;
        change(in);
        return in;
    };
    // Most refused cases break a later check as well, and the expected text is that of the earlier
    // one; this is what pins the order. With both stores cleared, for example, the outgoing store
    // is asked for first.
    const struct
    {
        TDraftInput in;
        const char* title;
        const char* text;
    } cases[] = {
        {ok, "", ""},
        {with([](TDraftInput& i) { i.OperatorID.clear(); i.FirstRowFilled = false; }), "提示信息", "当前操作员不正确！"},
        {with([](TDraftInput& i) { i.FirstRowFilled = false; i.OutStockID.clear(); }), "错误", "没有指定配料信息！"},
        {with([](TDraftInput& i) { i.OutStockID.clear(); i.InStockID.clear(); }), "提示信息", "请先选择出库仓库！"},
        {with([](TDraftInput& i) { i.InStockID.clear(); i.MakeQuantity = 0; }), "提示信息", "请先选择入库仓库！"},
        {with([](TDraftInput& i) { i.MakeQuantity = 0; }), "提示信息", "生产数量错误！"},
        {with([](TDraftInput& i) { i.MakeQuantity = -1; }), "提示信息", "生产数量错误！"},
    };
    for (const auto& c : cases) {
        QString title;
        EXPECT_EQ(DraftRefusal(c.in, &title), QString::fromUtf8(c.text));
        // An empty text means the draft is accepted, and then the title carries no meaning and
        // isn't compared.
        if (*c.text)
            EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.text;
    }
}

TEST(ProdTempletRules, TheDraftIsA135DraftOfTheIngredientsTimesTheQuantityAndTheProductAtNoPrice)
{
    TDraft d;
    d.OperatorID = QStringLiteral("00000");
    d.CompanyID = QStringLiteral("00001");
    d.BillDate = QStringLiteral("2026-12-18");
    d.Number = QStringLiteral("SC-1");
    d.ShopID = QStringLiteral("S1");
    // Operator 00000 yields an empty person, while another operator such as 00007 stands as the
    // person himself.
    d.PersonID = DraftPerson(d.OperatorID);
    d.OutStockID = QStringLiteral("K1");
    d.InStockID = QStringLiteral("K2");
    d.ProductID = QStringLiteral("P1");
    d.ProductUnitID = QStringLiteral("U1");
    d.MakeQuantity = 3;
    EXPECT_TRUE(d.PersonID.isEmpty());
    EXPECT_EQ(DraftPerson(QStringLiteral("00007")), QStringLiteral("00007"));

    const QVariantList m = DraftMasterArgs(d);
    ASSERT_EQ(m.size(), disp::argcOf(disp::SaveBillMaster));
    EXPECT_EQ(m[3].toString(), d.BillDate);
    EXPECT_EQ(m[4].toString(), QStringLiteral("SC-1"));
    EXPECT_EQ(m[6].toInt(), 135);
    EXPECT_EQ(m[11].toString(), QStringLiteral("K1"));
    EXPECT_EQ(m[12].toString(), QStringLiteral("K2"));
    EXPECT_EQ(m[13].toString(), QStringLiteral("1"));   // ifcheck
    EXPECT_EQ(m[18].toInt(), 1);                         // a draft
    EXPECT_EQ(m[19].toString(), QStringLiteral("F"));
    EXPECT_EQ(m[50].toString(), QStringLiteral("S1"));
    EXPECT_EQ(m[34].toDouble(), 0);

    // Rows of 2 and 1 per product: 6 and 3 taken out at the cost the stock gave for them.
    const struct { double perUnit, cost, qty; } rows[] = {{2, 5, 6}, {1, 2.5, 3}};
    for (const auto& x : rows) {
        TRow r;
        r.WareID = QStringLiteral("M1");
        r.Quantity = x.perUnit;
        r.CostingMode = 1;
        // The cost is requested for the whole quantity with a minus sign, as goods leaving: 2 per
        // product times 3 products gives -6.
        const QVariantList cost = DraftCostArgs(d, r);
        ASSERT_EQ(cost.size(), disp::argcOf(disp::GetWareStock));
        EXPECT_EQ(cost[5].toDouble(), -x.qty);
        EXPECT_EQ(cost[6].toInt(), -9999);
        EXPECT_EQ(cost[12].toInt(), 1);
        // The bill number 41 and the unit cost are passed in, so the master must be stored and the
        // cost known before a detail row can be built.
        const QVariantList a = DraftMaterialArgs(d, 41, r, x.cost);
        ASSERT_EQ(a.size(), disp::argcOf(disp::SaveBillDetail));
        EXPECT_EQ(a[2].toInt(), 41);
        EXPECT_EQ(a[3].toString(), QStringLiteral("0000100001"));
        EXPECT_EQ(a[6].toString(), QStringLiteral("K1"));
        EXPECT_EQ(a[7].toString(), QStringLiteral("K2"));
        EXPECT_DOUBLE_EQ(a[11].toDouble(), x.qty);
        EXPECT_DOUBLE_EQ(a[14].toDouble(), 1);
        EXPECT_DOUBLE_EQ(a[20].toDouble(), x.cost);
        // The amount is the multiplied quantity times the unit cost: 6 * 5 = 30 for the first row
        // and 3 * 2.5 = 7.5 for the second.
        EXPECT_DOUBLE_EQ(a[21].toDouble(), x.qty * x.cost);
        // 1001 marks an ingredient row and 1002 the product row; both kinds are stored under the
        // same bill.
        EXPECT_EQ(a[30].toInt(), 1001);
        EXPECT_EQ(a[36].toInt(), 1);
        EXPECT_EQ(a[37].toInt(), 135);
        EXPECT_EQ(a[38].toInt(), 1);
        EXPECT_DOUBLE_EQ(a[41].toDouble(), 1);
    }
    const QVariantList p = DraftProductArgs(d, 41);
    // The product row has the two stores swapped against the ingredient rows: its own store K2
    // comes first, then K1 where the ingredients leave.
    EXPECT_EQ(p[6].toString(), QStringLiteral("K2"));
    EXPECT_EQ(p[7].toString(), QStringLiteral("K1"));
    EXPECT_EQ(p[8].toString(), QStringLiteral("P1"));
    // The product's quantity is the number made, with price and amount left at 0.
    EXPECT_DOUBLE_EQ(p[11].toDouble(), 3);
    EXPECT_DOUBLE_EQ(p[20].toDouble(), 0);
    EXPECT_DOUBLE_EQ(p[21].toDouble(), 0);
    EXPECT_EQ(p[30].toInt(), 1002);
    EXPECT_EQ(p[38].toInt(), 0);
    EXPECT_EQ(p[40].toString(), QStringLiteral("U1"));
}

TEST(ProdTempletRules, TheNumberAdvancesAfterADraftOnlyWhenASavedBillUsesIt)
{
    // Only the first case advances the number. The others depart from it in a single input, so
    // each of the three conditions is shown to be needed: item13 set, newBill 0 and effect 2.
    const struct { bool item13; int newBill, effect; bool advance; } cases[] = {
        {true, 0, 2, true}, {true, 0, 1, false}, {true, 0, 0, false}, {true, 1, 2, false}, {false, 0, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdvanceNumberAfterDraft(c.item13, c.newBill, c.effect), c.advance) << c.item13 << c.newBill << c.effect;
}
