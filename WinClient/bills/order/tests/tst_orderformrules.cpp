// The order bill form's rules without a window: the checks of a save and a template in their
// order, the default price by side and price mode, the stock warning, the header's Enter chain in
// each layout and what the two save paths send.
#include "uBaseRecord.h"
#include "uBill_OrderFormRules.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace orderbill;

// Pins the type table from both ends: its size and a lookup for each listed type. A type added to
// the table fails the size check until the number here is raised, and a row for it belongs in the
// cases too.
TEST(OrderFormRules, TypeTableCoversTheEightTypesWithTheirLayouts)
{
    ASSERT_EQ(OrderTypes().size(), 8);
    struct Case
    {
        int type;
        const char16_t* caption;
        int layout;
        bool strip;
        // Says just whether the type has a hint; the hint's wording is not compared.
        bool hint;
    } cases[] = {{105, u"进货询价单", 0, false, false}, {106, u"进货计划单", 0, false, false}, {107, u"销售报价单", 0, false, false},
                 {111, u"进货订货单", 0, true, true},   {114, u"销售订货单", 0, true, true},   {220, u"配送计划单", 0, false, true},
                 {221, u"门店请货单", 1, false, false}, {300, u"库存盘点单", 3, false, false}};
    for (const Case& c : cases) {
        const TOrderType* t = OrderTypeOf(c.type);
        // ASSERT rather than EXPECT, because the pointer is dereferenced right below; a type not
        // found ends the whole test, so the later cases do not run.
        ASSERT_TRUE(t) << c.type;
        EXPECT_EQ(t->Caption, QString::fromUtf16(c.caption));
        EXPECT_EQ(t->Layout, c.layout) << c.type;
        EXPECT_EQ(t->Strip, c.strip) << c.type;
        EXPECT_EQ(!t->Hint.isEmpty(), c.hint) << c.type;
    }
    // An unknown type gives a null pointer and no default entry, so whoever looks up a type has to
    // test the result before using it.
    EXPECT_FALSE(OrderTypeOf(115));
    EXPECT_EQ(OrderTypeOf(111)->ReceiveLabel, QStringLiteral("应付款"));
    EXPECT_EQ(OrderTypeOf(114)->AccountLabel, QStringLiteral("预收账户"));
    // A stock count has no client: its label is empty here, and the header check below accepts
    // type 300 without one.
    EXPECT_TRUE(OrderTypeOf(300)->ClientLabel.isEmpty());
}

// Each case takes a valid sales order header, changes what its name says and compares the message.
// An empty message means the header passed.
TEST(OrderFormRules, HeaderChecksInTheirOrder)
{
    // The smallest header that passes. It sets no department, which is why switching on Item89
    // alone is enough for a refusal, and it leaves Mode alone, so template cases must set 'P'
    // themselves.
    auto ok = [] {
        THeadCheck c;
        c.Type = 114;
        c.BillDate = QStringLiteral("2024-02-28");
        c.ToDate = QStringLiteral("2024-03-01");
        c.HasClient = c.HasStore = c.AnyWareRow = true;
        return c;
    };
    // The required fields shift with the mode and type. A template ('P') may lack a client but
    // needs a ware row; an ordinary save is the reverse, since its missing rows are left to the
    // row checks. A stock count swaps the client for the store. 2024-02-30 has the right shape but
    // names no real day, so the date has to be checked against the calendar, and an empty delivery
    // date is refused with the same words.
    struct Case
    {
        const char* name;
        std::function<void(THeadCheck&)> change;
        const char16_t* text;
    } cases[] = {
        {"valid", [](THeadCheck&) {}, u""},
        {"bill date 2024-02-30", [](THeadCheck& c) { c.BillDate = QStringLiteral("2024-02-30"); }, u"输入日期错误！"},
        {"delivery date empty", [](THeadCheck& c) { c.ToDate.clear(); }, u"输入日期错误！"},
        {"no client", [](THeadCheck& c) { c.HasClient = false; }, u"必须输入往来单位!"},
        {"template without client", [](THeadCheck& c) { c.HasClient = false; c.Mode = QLatin1Char('P'); }, u""},
        {"stock count without client", [](THeadCheck& c) { c.HasClient = false; c.Type = 300; c.Layout = LayoutStockCount; }, u""},
        {"stock count without store",
         [](THeadCheck& c) { c.Type = 300; c.Layout = LayoutStockCount; c.HasStore = false; }, u"必须输入盘点仓库!"},
        {"negative prepayment", [](THeadCheck& c) { c.Money = -1; }, u"收付款金额不允许为负数!"},
        {"item 89 without department", [](THeadCheck& c) { c.Item89 = true; }, u"必须输入部门!"},
        {"template without wares", [](THeadCheck& c) { c.Mode = QLatin1Char('P'); c.AnyWareRow = false; }, u"表格无有效数据!"},
        {"save without wares passes to the rows", [](THeadCheck& c) { c.AnyWareRow = false; }, u""},
    };
    for (const Case& c : cases) {
        THeadCheck h = ok();
        c.change(h);
        const TCheckFailure f = CheckOrderHead(h);
        EXPECT_EQ(f.Text, QString::fromUtf16(c.text)) << c.name;
        // A header refusal beeps in each of these cases, so no beep column is needed; the row
        // checks further down differ from message to message.
        if (f.Failed()) {
            EXPECT_TRUE(f.Beep) << c.name;
        }
    }
}

// The letters in the case names follow the order of the row checks. Each case starts from a sales
// order row that passes and changes the environment, the row or both.
TEST(OrderFormRules, RowChecksAToK)
{
    TRowCheckEnv base;
    base.Type = 114;
    // With these columns shown, the date, discount and tax cells are open to checking. The
    // numbered items stay at their defaults, so the cases for expiry, discount limit and virtual
    // stock switch on their own item.
    base.ProduceDateColumn = base.DiscountColumn = base.TaxColumn = true;
    // A fixed clock keeps the expiry cases repeatable. At noon on 10 May, goods dated 2024-05-08
    // are refused while 2024-05-10 passes, although that day began twelve hours earlier: goods
    // stay good through their last day.
    base.Now = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    auto ware = [] {
        TRowCheck r;
        r.HasWare = true;
        // The quantity 2 matters to the virtual stock case: with a stock of 1 it is one too many,
        // and the row is refused.
        r.Quantity = 2;
        return r;
    };
    // Limits are tried at their edges. Tax is refused from 100 upwards and 99.9 passes; 120.5
    // stands beside 120 because the cell is text and a fraction must be read as a number too. A
    // missing batch (WareNumber -1) with costing mode 3 stops a sales order but not purchase order
    // 111, while a stock count already refuses it with mode 1.
    struct Case
    {
        const char* name;
        std::function<void(TRowCheckEnv&, TRowCheck&)> change;
        const char16_t* text;   // after "第 3"
        bool beep;
        // Tells a row that holds goods from one merely passed over: an empty row gives no message
        // yet is not counted. In a stock count the empty row does count, and a refused row does
        // not.
        bool counted;
    } cases[] = {
        {"valid", [](TRowCheckEnv&, TRowCheck&) {}, u"", false, true},
        {"a production date", [](TRowCheckEnv&, TRowCheck& r) { r.ProduceDate = QStringLiteral("2024-13-01"); }, u" 生产日期录入错误!", false, false},
        {"b expired the day before yesterday",
         [](TRowCheckEnv& e, TRowCheck& r) { e.Item160 = e.ExpiryVisible = true; r.OverdueDate = QStringLiteral("2024-05-08"); },
         u" 行商品保质期已过期!", false, false},
        {"b expiring today passes",
         [](TRowCheckEnv& e, TRowCheck& r) { e.Item160 = e.ExpiryVisible = true; r.OverdueDate = QStringLiteral("2024-05-10"); }, u"",
         false, true},
        {"c discount above 1", [](TRowCheckEnv& e, TRowCheck& r) { e.Item156 = true; r.DiscountCell = QStringLiteral("1.2"); },
         u" 行录入错误,折扣必须小于等于1!", false, false},
        {"d tax 120", [](TRowCheckEnv&, TRowCheck& r) { r.TaxCell = QStringLiteral("120"); }, u" 行录入错误,税率必须小于100!", false, false},
        {"d tax 120.5", [](TRowCheckEnv&, TRowCheck& r) { r.TaxCell = QStringLiteral("120.5"); }, u" 行录入错误,税率必须小于100!", false,
         false},
        {"d tax 100", [](TRowCheckEnv&, TRowCheck& r) { r.TaxCell = QStringLiteral("100"); }, u" 行录入错误,税率必须小于100!", false, false},
        {"d tax 99.9 passes", [](TRowCheckEnv&, TRowCheck& r) { r.TaxCell = QStringLiteral("99.9"); }, u"", false, true},
        {"e negative discount", [](TRowCheckEnv&, TRowCheck& r) { r.Discount = -0.1; }, u" 行录入错误!", true, false},
        {"f quantity without ware", [](TRowCheckEnv&, TRowCheck& r) { r.HasWare = false; }, u" 行录入错误!", true, false},
        {"f empty row passed over", [](TRowCheckEnv&, TRowCheck& r) { r.HasWare = false; r.Quantity = 0; }, u"", false, false},
        {"f ware without quantity", [](TRowCheckEnv&, TRowCheck& r) { r.Quantity = 0; }, u" 行录入错误!", true, false},
        {"g reference quantity", [](TRowCheckEnv&, TRowCheck& r) { r.StrictReferQty = 1; }, u" 行录入错误,该商品必须录入参考数量!", true,
         false},
        {"h above virtual stock", [](TRowCheckEnv& e, TRowCheck& r) { e.Item175 = true; r.VirtualStock = 1; },
         u" 行录入错误,销售数量大于虚拟库存数量!", false, false},
        {"i batch-costed without batch", [](TRowCheckEnv&, TRowCheck& r) { r.CostingMode = 3; r.WareNumber = -1; },
         u" 行录入错误,所选商品没有指定批次!", true, false},
        {"i not for a purchase order", [](TRowCheckEnv& e, TRowCheck& r) { e.Type = 111; r.CostingMode = 3; r.WareNumber = -1; }, u"",
         false, true},
        {"j stock count without batch", [](TRowCheckEnv& e, TRowCheck& r) { e.Type = 300; r.CostingMode = 1; r.WareNumber = -1; },
         u" 行录入错误,所选商品没有指定批次!", true, false},
        {"k stock count of a strict-serial ware", [](TRowCheckEnv& e, TRowCheck& r) { e.Type = 300; r.StrictSerial = 1; },
         u" 行录入错误,强制序列号商品,不能使用新盘点单!", true, false},
        {"stock count counts an empty row", [](TRowCheckEnv& e, TRowCheck& r) { e.Type = 300; r.HasWare = false; r.Quantity = 0; }, u"",
         false, true},
    };
    for (const Case& c : cases) {
        // Copied for each case, since a case may change the type or switch on an item, and that
        // must not reach the next one.
        TRowCheckEnv e = base;
        TRowCheck r = ware();
        c.change(e, r);
        bool counted = false;
        const TCheckFailure f = CheckOrderRow(e, r, 3, counted);
        // The row number passed to the check, 3, has to come back in the message. A passing row
        // gives an entirely empty text, without the prefix.
        const QString want = *c.text ? QStringLiteral("第 3") + QString::fromUtf16(c.text) : QString();
        EXPECT_EQ(f.Text, want) << c.name;
        EXPECT_EQ(f.Beep, c.beep) << c.name;
        EXPECT_EQ(counted, c.counted) << c.name;
    }
}

TEST(OrderFormRules, DefaultPriceBySideAndPriceMode)
{
    // The prices all differ, so the figure returned shows which field it was taken from.
    TBaseRecord w;
    w.IntoPrice = 7;
    w.StandardPrice = 9;
    w.PriceRetail = 20;
    w.PrepPrice1 = 11;
    w.PrepPrice2 = 12;
    w.PrepPrice3 = 13;
    w.PrepPrice6 = 16;
    const double sale = 15;   // the sale price mode's price
    // For a sales order, modes 0 and 2 give the sale price 15 and mode 1 the retail price 20.
    // Modes 3, 4 and 7 take the prepared price numbered one lower: mode 3 gives PrepPrice2, 12.
    // Purchase order 111 ignores the mode and needs item1, sales order 114 needs item2; without it
    // the price is 0. Types 221 and 300 get 0 even with both items on.
    struct Case
    {
        int type;
        bool item1, item2;
        int mode;
        double want;
    } cases[] = {{111, true, false, 0, 7},  {111, false, true, 0, 0},  {114, true, true, 3, 12}, {114, true, true, 2, 15},
                 {114, true, true, 0, 15},  {114, true, true, 1, 20},  {107, false, true, 7, 16}, {114, true, false, 3, 0},
                 {221, true, true, 3, 0},   {300, true, true, 0, 0},   {220, false, true, 4, 13}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DefaultOrderPrice(c.type, c.item1, c.item2, c.mode, w, sale), c.want) << c.type << " mode " << c.mode;
    // Changed only after the loop, because the first case there expects the purchase price 7.
    w.IntoPrice = 0;
    EXPECT_DOUBLE_EQ(DefaultOrderPrice(106, true, false, 0, w, sale), 9) << "no purchase price: the standard price";
    // The client's own price and discount by side.
    const TClientPrices buy = ClientPricesFor(111, true, true, true, 1, 2, 0.8, 0.9);
    // The two prices and two discounts are passed as purchase then sale, so type 111 takes 1 and
    // 0.8, and type 114 below takes 2.
    EXPECT_DOUBLE_EQ(buy.Price, 1);
    EXPECT_DOUBLE_EQ(buy.Discount, 0.8);
    const TClientPrices sell = ClientPricesFor(114, true, true, false, 1, 2, 0.8, 0.9);
    EXPECT_DOUBLE_EQ(sell.Price, 2);
    EXPECT_DOUBLE_EQ(sell.Discount, 0) << "no discount column, no discount";
    // A picked quantity keeps its quantity decimals, an amount its amount decimals.
    const TPickedFigures f = PickedFigures(1.23456, 2.5, 3.14159);
    EXPECT_NE(f.Quantity, f.Price);
    // Compared as text, so the number of decimals counts: 3.14159 must become exactly 3.14.
    EXPECT_EQ(f.SumTo, QStringLiteral("3.14"));
}

// A sales order warns below the lower limit, types 111 and 221 above the upper one. Standing
// exactly on the limit is no warning: 10 against 10 stays quiet, 11 warns. A limit of 0 means none
// is set, so a stock of -1 passes. A stock count does not warn even at 100 against 10.
TEST(OrderFormRules, StockWarningBySide)
{
    struct Case
    {
        int type;
        double up, down, stock;
        bool warn;
    } cases[] = {{114, 0, 5, 3, true},   {114, 0, 5, 6, false},  {114, 0, 0, -1, false}, {111, 10, 0, 11, true},
                 {111, 10, 0, 10, false}, {221, 10, 0, 12, true}, {300, 10, 5, 100, false}, {107, 100, 5, 50, false}};
    for (const Case& c : cases)
        EXPECT_EQ(StockWarningFor(c.type, c.up, c.down, c.stock).Warn, c.warn) << c.type << " " << c.stock;
    // The start and the closing question are compared, line breaks included; the figures between
    // them are not.
    const QString text = StockWarningText(QStringLiteral("商品W"), 5, 3);
    EXPECT_TRUE(text.startsWith(QStringLiteral("商品：商品W\r\n的库存余量超过报警限量。其中：\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n是否忽略？")));
}

TEST(OrderFormRules, FocusChainNeverLandsOnAHiddenControl)
{
    // The starting points of the walk. A control hidden in a layout is skipped as a start below,
    // since the cursor cannot be there, but it must never turn up as a target.
    const QStringList all{QStringLiteral("edtBillDate"), QStringLiteral("edtBillNumber"), QStringLiteral("object_edit"),
                          QStringLiteral("person_edit"), QStringLiteral("project_edit"), QStringLiteral("Edit_ToDate"),
                          QStringLiteral("stock_edit"), QStringLiteral("Freight_Edit"), QStringLiteral("edt_DefDiscount"),
                          QStringLiteral("edt_DefTaxRate"), QStringLiteral("base_edit"), QStringLiteral("comment_edit"),
                          QStringLiteral("edt_MemoOne"), QStringLiteral("begin_stock_edit")};
    struct Layout
    {
        int type, layout;
        QSet<QString> hidden;
    } layouts[] = {
        {114, LayoutStandard, {QStringLiteral("begin_stock_edit"), QStringLiteral("edt_MemoOne")}},
        {221, LayoutShopRequest, {QStringLiteral("begin_stock_edit"), QStringLiteral("stock_edit"), QStringLiteral("edt_MemoOne")}},
        {300, LayoutStockCount,
         {QStringLiteral("begin_stock_edit"), QStringLiteral("object_edit"), QStringLiteral("Freight_Edit"), QStringLiteral("edt_DefDiscount"),
          QStringLiteral("edt_DefTaxRate"), QStringLiteral("edt_MemoOne")}},
    };
    // Three layouts with both settings of each item make twelve views, and every visible control
    // is tried in each of them.
    for (const Layout& l : layouts)
        for (bool item41 : {false, true})
            for (bool item89 : {false, true}) {
                TFocusView v;
                v.Type = l.type;
                v.Layout = l.layout;
                v.Item41NonAdmin = item41;
                v.Item89 = item89;
                // The rule asks for visibility through this callback and so needs no window. It
                // holds the layout by reference, which is fine as long as the view lives inside
                // the loop.
                v.Visible = [&l](const QString& n) { return !l.hidden.contains(n); };
                for (const QString& c : all) {
                    if (l.hidden.contains(c))
                        continue;
                    const TFocusLink link = OrderFocusLink(c, v);
                    // Both directions are checked, because going back could meet a hidden control
                    // that going forward skips. The grid is not in the hidden sets, so a link to
                    // it passes.
                    EXPECT_FALSE(l.hidden.contains(link.Next)) << l.type << " " << c.toStdString() << " -> " << link.Next.toStdString();
                    EXPECT_FALSE(l.hidden.contains(link.Prev)) << l.type << " " << c.toStdString() << " <- " << link.Prev.toStdString();
                }
            }
    TFocusView v;
    v.Type = 114;
    v.Visible = [](const QString& n) { return n != QLatin1String("begin_stock_edit"); };
    EXPECT_EQ(OrderFocusLink(QStringLiteral("stock_edit"), v).Next, QStringLiteral("MainGrid")) << "Enter in the store jumps into the grid";
    // A link also carries the letter of the picker belonging to the field, separate from where the
    // focus goes next.
    EXPECT_EQ(OrderFocusLink(QStringLiteral("object_edit"), v).Picker, QLatin1Char('B'));
    EXPECT_EQ(OrderFocusLink(QStringLiteral("base_edit"), v).Picker, QLatin1Char('U'));
}

TEST(OrderFormRules, SaveAndTemplateValues)
{
    // The first argument chooses the path: false saves an order, true a template. An order resets
    // IfCheck to "0" whatever came in and keeps the auditor; a template does the opposite, passing
    // IfCheck on and dropping the auditor.
    const TOrderSaveValues save = OrderSaveValues(false, 42, QLatin1Char('D'), QStringLiteral("1"), QStringLiteral("A1"));
    EXPECT_EQ(save.ReplaceID, 42);
    EXPECT_EQ(save.IfCheck, QStringLiteral("0"));
    EXPECT_EQ(save.State, 0);
    EXPECT_EQ(save.Kind, QStringLiteral("F"));
    EXPECT_EQ(save.Auditor, QStringLiteral("A1"));
    EXPECT_EQ(save.RowFlag, 1);
    const TOrderSaveValues listed = OrderSaveValues(true, 42, QLatin1Char('B'), QStringLiteral("1"), QStringLiteral("A1"));
    EXPECT_EQ(listed.ReplaceID, 42);
    EXPECT_EQ(listed.IfCheck, QStringLiteral("1"));
    // The same 8 that the form tests find in Draft after SaveBill(1).
    EXPECT_EQ(listed.State, 8);
    EXPECT_EQ(listed.Kind, QStringLiteral("O"));
    EXPECT_TRUE(listed.Auditor.isEmpty());
    EXPECT_EQ(listed.RowFlag, 0);
    // Mode 'D' affects the template path alone: the order saved above with 'D' still replaces bill
    // 42, while here the ID becomes 0 so the source bill is not overwritten.
    EXPECT_EQ(OrderSaveValues(true, 42, QLatin1Char('D'), QString(), QString()).ReplaceID, 0) << "a copy makes a new template";
    // An order sends its money row only for an amount other than 0, a template even for 0. Without
    // the second flag a template sends none, not even for 50.
    EXPECT_FALSE(SendsMoneyRow(false, true, 0));
    EXPECT_TRUE(SendsMoneyRow(false, true, 50));
    EXPECT_TRUE(SendsMoneyRow(true, true, 0));
    EXPECT_FALSE(SendsMoneyRow(true, false, 50));
}
