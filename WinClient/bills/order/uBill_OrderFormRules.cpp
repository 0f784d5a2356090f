/*
 * Decides, without touching any window, what an order bill shows, which figures it proposes and
 * whether it may be stored. A fixed table describes the bill types, and small functions keyed by
 * the type number give hidden columns, default prices and stock warnings. For storing, the header
 * check and the row check each return the first failure found, and further functions give the
 * values in which a save and a template differ. The focus chain works on control names and a
 * visibility callback supplied by the caller. Apart from the type table, which is built once and
 * then only read, no state is kept between calls.
 */
#include "uBill_OrderFormRules.h"
#include "uClientPriceColumn.h"
#include "uBaseRecord.h"
#include "uBillGrid.h"
#include "uDateLunar.h"
#include "uMathPublic.h"
#include <cmath>

namespace orderbill {

namespace {

// Tolerance for doubles: a price, discount or prepayment smaller than this counts as zero, and a
// tax or discount must be below its negative to count as negative, so rounding noise such as
// -0.000001 is not refused.
constexpr double kTiny = 0.00001;

// The variable t is reused, but each assignment from the lambda replaces the whole record. Strip,
// Hint and ImportItems therefore start empty for every type and must be set after that assignment.
QList<TOrderType> buildTypes()
{
    // The buy flag only chooses between the prepaid/payable and the pre-received/receivable
    // wording. Types 221 and 300 pass false and so receive the second set, which 300 clears again
    // below.
    auto type = [](int t, const char16_t* caption, const char16_t* client, const char16_t* store, const char16_t* dept,
                   bool buy, int layout) {
        TOrderType o;
        o.Type = t;
        o.Caption = QString::fromUtf16(caption);
        o.ClientLabel = QString::fromUtf16(client);
        o.StoreLabel = QString::fromUtf16(store);
        o.DeptLabel = QString::fromUtf16(dept);
        o.AccountLabel = buy ? QStringLiteral("预付账户") : QStringLiteral("预收账户");
        o.AmountLabel = buy ? QStringLiteral("预付金额") : QStringLiteral("预收金额");
        o.ReceiveLabel = buy ? QStringLiteral("应付款") : QStringLiteral("应收款");
        o.PreReceiveLabel = buy ? QStringLiteral("预付款") : QStringLiteral("预收款");
        o.Layout = layout;
        return o;
    };
    const QString tbInputBill = QStringLiteral("tbInputBill");
    QList<TOrderType> all;
    TOrderType t = type(105, u"进货询价单", u"供货单位", u"收货仓库", u"进货部门", true, LayoutStandard);
    all << t;
    t = type(106, u"进货计划单", u"供货单位", u"收货仓库", u"进货部门", true, LayoutStandard);
    t.ImportItems = {tbInputBill, QStringLiteral("tbInputBuyConsult")};
    all << t;
    t = type(107, u"销售报价单", u"购买单位", u"发货仓库", u"销售部门", false, LayoutStandard);
    t.ImportItems = {tbInputBill, QStringLiteral("tbInputSalQuotation")};
    all << t;
    t = type(111, u"进货订货单", u"供货单位", u"收货仓库", u"进货部门", true, LayoutStandard);
    t.Strip = true;
    t.Hint = QStringLiteral("提示:请到付款单中做预付工作");
    t.ImportItems = {tbInputBill, QStringLiteral("tbInputBuyConsult"), QStringLiteral("tbInputBuyForeplan")};
    all << t;
    t = type(114, u"销售订货单", u"购买单位", u"发货仓库", u"销售部门", false, LayoutStandard);
    t.Strip = true;
    t.Hint = QStringLiteral("提示:请到收款单中做预收工作");
    t.ImportItems = {tbInputBill, QStringLiteral("tbInputSalQuotation")};
    all << t;
    t = type(220, u"配送计划单", u"购买单位", u"发货仓库", u"配送部门", false, LayoutStandard);
    t.Hint = QStringLiteral("提示:请到收款单中做预收工作");
    t.ImportItems = {tbInputBill, QStringLiteral("tbInputSalQuotation")};
    all << t;
    t = type(221, u"门店请货单", u"请货门店", u"收货仓库", u"请货部门", false, LayoutShopRequest);
    all << t;
    t = type(300, u"库存盘点单", u"", u"", u"盘点部门", false, LayoutStockCount);
    // The lambda has already filled these four with the receivable wording, which has no place on
    // a stock count, so they are emptied after the call.
    t.AccountLabel.clear();
    t.AmountLabel.clear();
    t.ReceiveLabel.clear();
    t.PreReceiveLabel.clear();
    all << t;
    return all;
}

} // namespace

const QList<TOrderType>& OrderTypes()
{
    // Built on the first call and never changed afterwards, so references to the list and pointers
    // to its entries stay valid until the program ends.
    static const QList<TOrderType> all = buildTypes();
    return all;
}

// Returns a pointer into the static table, so the caller must not delete it and must test for null
// when the type may be something other than an order.
const TOrderType* OrderTypeOf(int Type)
{
    for (const TOrderType& t : OrderTypes())
        if (t.Type == Type)
            return &t;
    return nullptr;
}

bool IsOrderBillType(int Type) { return OrderTypeOf(Type) != nullptr; }
bool IsOrderSaleSide(int Type) { return Type == 107 || Type == 114 || Type == 220; }
bool IsOrderBuySide(int Type) { return Type == 105 || Type == 106 || Type == 111; }
// Starts from the columns hidden for every type and adds those of the type's group. An unlisted
// type gets just the common ones.
QList<int> OrderHiddenColumns(int Type)
{
    QList<int> h{BillColStock, BillColPositOut, BillColPositIn, BillColCertificate, BillColState, BillColArriveDate};
    // Hides every id from the first to the last, both included. The ranges rest on the numeric
    // order of the column ids: a new id placed inside one of them becomes hidden for these types
    // too.
    auto span = [&h](int from, int to) {
        for (int c = from; c <= to; ++c)
            h << c;
    };
    if (Type == 105 || Type == 106 || Type == 107) {
        h << BillColArriveQty;
        span(BillColTicketSumTo, BillColTicketDiff);
    } else if (Type == 111 || Type == 114 || Type == 220) {
        h << BillColTicketSumTo;
    } else if (Type == 221 || Type == 300) {
        // Two separate ranges, because ids lying between BillColTaxSumTo and BillColArriveQty must
        // not be hidden by accident.
        span(BillColPrice, BillColTaxSumTo);
        span(BillColArriveQty, BillColTicketDiff);
    }
    return h;
}

bool MarksSourceBills(int Type) { return Type == 106 || Type == 111 || Type == 114; }

double DefaultOrderPrice(int Type, bool Item1, bool Item2, int ClientPriceMode, const TBaseRecord& w, double SalePrice)
{
    // The purchase side returns here in either case, so Item2 has no influence on it. With Item1
    // set, an IntoPrice of 10 gives 10, while an IntoPrice of 0 and a StandardPrice of 12 give 12;
    // without Item1 the result is 0.
    if (IsOrderBuySide(Type))
        return Item1 ? (w.IntoPrice != 0 ? w.IntoPrice : w.StandardPrice) : 0;
    if (!IsOrderSaleSide(Type) || !Item2)
        return 0;
    return ClientPriceColumnPrice(ClientPriceMode, w, SalePrice);
}

TClientPrices ClientPricesFor(int Type, bool Item8, bool Item47, bool DiscountColumn, double P1, double P2, double P3, double P4)
{
    TClientPrices c;
    const bool sale = IsOrderSaleSide(Type);
    if (Item8) {
        // P1 and P3 are the purchase side's price and discount, P2 and P4 the sale side's. For
        // type 114 with P1 = 8 and P2 = 9.5 the price is 9.5. Types on neither side read the
        // purchase values.
        const double p = sale ? P2 : P1;
        if (std::abs(p) > kTiny)
            c.Price = p;
    }
    // The discount needs its grid column as well as the item; without the column it stays 0, which
    // the caller reads as not applicable.
    if (Item47 && DiscountColumn) {
        const double d = sale ? P4 : P3;
        if (std::abs(d) >= kTiny)
            c.Discount = d;
    }
    return c;
}

TPickedFigures PickedFigures(double Quantity, double Price, double SumTo)
{
    // The amount is rounded as passed in and not recomputed from the two rounded factors, so the
    // three texts need not multiply out exactly.
    return {RoundToKindStr(1, Quantity), RoundToKindStr(2, Price), RoundToKindStr(3, SumTo)};
}

TStockWarning StockWarningFor(int Type, double WarningUp, double WarningDown, double Stock)
{
    TStockWarning w;
    if (Type == 105 || Type == 106 || Type == 111 || Type == 221) {
        w.Limit = WarningUp;
        // The comparison is strict: with an upper limit of 100, a stock of 100 passes and 101
        // warns.
        w.Warn = WarningUp != 0 && Stock > WarningUp;
    } else if (IsOrderSaleSide(Type)) {
        w.Limit = WarningDown;
        // The mirror case: with a lower limit of 10, a stock of 10 passes and 9 warns.
        w.Warn = WarningDown != 0 && Stock < WarningDown;
    }
    return w;
}

QString StockWarningText(const QString& WareName, double Limit, double Stock)
{
    // Each value is put into its own piece before the pieces are joined, so a ware name that
    // contains "%1" cannot take the place meant for a number.
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("商品：%1").arg(WareName) + br + QStringLiteral("的库存余量超过报警限量。其中：") + br
           + QStringLiteral("库存限量：%1").arg(RoundToKindStr(1, Limit)) + br + QStringLiteral("库存余量：%1").arg(RoundToKindStr(1, Stock))
           + br + br + QStringLiteral("是否忽略？");
}

// ---- checks ---------------------------------------------------------------------------------------

TCheckFailure CheckOrderHead(const THeadCheck& c)
{
    // Header failures share row 0 and a beep; only the text differs. The tests below run in order
    // and the first failure hides the later ones.
    auto fail = [](const char16_t* text) { return TCheckFailure{QString::fromUtf16(text), 0, true}; };
    // Any mode other than 'A' is treated as a template, which may be stored without a client or
    // department but still needs valid dates.
    const bool save = c.Mode == QLatin1Char('A');
    // An empty delivery date is no date: the check reads both as dates.
    if (!IsValidDateText(c.BillDate.trimmed()) || !IsValidDateText(c.ToDate.trimmed()))
        return fail(u"输入日期错误！");
    if (save && !c.HasClient && (c.Layout == LayoutStandard || c.Layout == LayoutShopRequest))
        return fail(u"必须输入往来单位!");
    // Needed for a template as well as a save, unlike the client above and the department below.
    if (c.Type == 300 && !c.HasStore)
        return fail(u"必须输入盘点仓库!");
    if (c.Money < 0)
        return fail(u"收付款金额不允许为负数!");
    if (save && c.Item89 && !c.HasDept)
        return fail(u"必须输入部门!");
    // Only a template is tested for an empty grid here; a save passes this point with AnyWareRow
    // false.
    if (!save && !c.AnyWareRow)
        return fail(u"表格无有效数据!");
    return {};
}

double TaxCellValue(const QString& Cell)
{
    // The whole trimmed text must be a number: "13" gives 13, while "13%" gives 0 and so passes
    // the limit check.
    bool ok = false;
    const double v = Cell.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

TCheckFailure CheckOrderRow(const TRowCheckEnv& e, const TRowCheck& r, int n, bool& Counted)
{
    // Cleared first so that each early return leaves the row uncounted. An empty failure alone
    // does not mean a valid row: a blank row also returns one, and the caller has to look at
    // Counted to tell them apart.
    Counted = false;
    const QString head = QStringLiteral("第 %1").arg(n);
    auto fail = [&](const QString& rest, bool beep) { return TCheckFailure{head + rest, n, beep}; };
    // a
    if (e.ProduceDateColumn && !r.ProduceDate.trimmed().isEmpty() && !IsValidDateText(r.ProduceDate.trimmed()))
        return fail(QStringLiteral(" 生产日期录入错误!"), false);
    // b: expired before yesterday at this moment.
    if (e.Item160 && e.Type == 114 && e.ExpiryVisible && !r.OverdueDate.trimmed().isEmpty()) {
        // Only the date part is read, as midnight of that day. If it is now 10 May 15:00, the
        // bound is 9 May 15:00, so an expiry of 9 May is refused and 10 May passes. A text that is
        // no ISO date is passed over.
        const QDate d = QDate::fromString(r.OverdueDate.trimmed().left(10), Qt::ISODate);
        if (d.isValid() && QDateTime(d, QTime(0, 0)) < e.Now.addDays(-1))
            return fail(QStringLiteral(" 行商品保质期已过期!"), false);
    }
    // c
    if (e.Item156 && e.DiscountColumn && StrToFloatDef0(r.DiscountCell) > 1)
        return fail(QStringLiteral(" 行录入错误,折扣必须小于等于1!"), false);
    // d: the rate read as a number; 100 and more is refused (120.5 as well as 120).
    if (e.TaxColumn && TaxCellValue(r.TaxCell) >= 100)
        return fail(QStringLiteral(" 行录入错误,税率必须小于100!"), false);
    // e
    if (r.Tax < -kTiny || r.Discount < -kTiny)
        return fail(QStringLiteral(" 行录入错误!"), true);
    // f
    if (e.Type != 300) {
        // A row with neither ware nor quantity is blank and ends here, uncounted and without an
        // error. Checks a to e have already run on it, so a bad date or rate on a blank row is
        // still reported.
        if (!r.HasWare && r.Quantity == 0)
            return {};
        // What remains is half filled: a ware without a positive quantity, or a quantity without a
        // ware. The stock count skips this block, so a counted quantity of 0 is accepted there.
        if (!r.HasWare || r.Quantity <= 0)
            return fail(QStringLiteral(" 行录入错误!"), true);
    }
    // g
    if (r.HasWare && r.StrictReferQty == 1 && r.ReferQuantity <= 0)
        return fail(QStringLiteral(" 行录入错误,该商品必须录入参考数量!"), true);
    // h
    if (e.Type == 114 && e.Item175 && r.Quantity > r.VirtualStock)
        return fail(QStringLiteral(" 行录入错误,销售数量大于虚拟库存数量!"), false);
    // i: stock-out order types
    const bool stockOut = e.Type == 107 || e.Type == 114 || e.Type == 220 || e.Type == 221;
    // A WareNumber of -1 stands for no batch chosen. Only costing mode 3 demands one here, and
    // only while the user can edit the grid to supply it; the stock count below demands it for
    // modes 1 to 3 regardless.
    if (stockOut && r.CostingMode == 3 && r.HasWare && r.WareNumber == -1 && e.CanEditGrid)
        return fail(QStringLiteral(" 行录入错误,所选商品没有指定批次!"), true);
    // j
    if (e.Type == 300 && r.CostingMode >= 1 && r.CostingMode <= 3 && r.HasWare && r.WareNumber == -1)
        return fail(QStringLiteral(" 行录入错误,所选商品没有指定批次!"), true);
    // k
    if (e.Type == 300 && r.StrictSerial == 1)
        return fail(QStringLiteral(" 行录入错误,强制") + e.SerialWord + QStringLiteral("商品,不能使用新盘点单!"), true);
    // Set only after the last check, so a row that fails any of them is never counted.
    Counted = true;
    return {};
}

// ---- focus chain ----------------------------------------------------------------------------------

TFocusLink OrderFocusLink(const QString& c, const TFocusView& v)
{
    // The grid always counts as visible. Without a Visible callback every other control counts as
    // hidden.
    auto vis = [&v](const QString& n) { return n == QLatin1String("MainGrid") || (v.Visible && v.Visible(n)); };
    // Returns the first visible candidate, otherwise the last name without testing it, so the
    // order of the list is the order of the chain and the last name is the fallback.
    auto first = [&vis](std::initializer_list<const char*> names, const char* last) {
        for (const char* n : names)
            if (vis(QLatin1String(n)))
                return QString::fromLatin1(n);
        return QString::fromLatin1(last);
    };
    const bool count = v.Layout == LayoutStockCount;
    // The department is a stop after the handler only with item 89; without it the chain passes
    // over the edit even when it is visible.
    const bool dept = vis(QStringLiteral("project_edit")) && v.Item89;
    const QChar none;
    // The stock count keeps its second store hidden: its store edit stands where the chain names it.
    const QString afterNumber = count ? QStringLiteral("stock_edit") : first({"object_edit"}, "person_edit");
    if (c == QLatin1String("edtBillDate"))
        return {c, none, QStringLiteral("edtBillNumber")};
    if (c == QLatin1String("edtBillNumber"))
        return {QStringLiteral("edtBillDate"), none, afterNumber};
    if (c == QLatin1String("object_edit")) {
        // With item 41 and an ordinary operator, Enter skips the handler and the department and
        // goes to the first visible field after them.
        const QString next = v.Item41NonAdmin ? first({"Edit_ToDate", "stock_edit", "Freight_Edit", "edt_DefDiscount"}, "base_edit")
                                              : QStringLiteral("person_edit");
        return {QStringLiteral("edtBillNumber"), QLatin1Char('B'), next};
    }
    if (c == QLatin1String("person_edit")) {
        const QString prev = count ? QStringLiteral("stock_edit") : first({"object_edit"}, "edtBillNumber");
        const QString next = dept ? QStringLiteral("project_edit")
                                  : first({"Edit_ToDate", "stock_edit", "Freight_Edit", "edt_DefDiscount"}, "base_edit");
        return {prev, QLatin1Char('E'), next};
    }
    if (c == QLatin1String("project_edit"))
        return {QStringLiteral("person_edit"), QLatin1Char('D'), first({"Edit_ToDate", "stock_edit"}, "base_edit")};
    if (c == QLatin1String("Edit_ToDate")) {
        const QString next = vis(QStringLiteral("stock_edit")) && v.Type != 300 ? QStringLiteral("stock_edit") : QStringLiteral("base_edit");
        return {dept ? QStringLiteral("project_edit") : QStringLiteral("person_edit"), none, next};
    }
    if (c == QLatin1String("stock_edit")) {
        // In a stock count the store comes between bill number and handler: edtBillNumber,
        // stock_edit, person_edit. For the other types it is the last header stop and Enter goes
        // straight to the grid.
        if (v.Type == 300) {
            const QString next = v.Item41NonAdmin ? first({"project_edit"}, "Edit_ToDate") : QStringLiteral("person_edit");
            return {QStringLiteral("edtBillNumber"), QLatin1Char('K'), next};
        }
        return {QStringLiteral("person_edit"), QLatin1Char('K'), QStringLiteral("MainGrid")};
    }
    if (c == QLatin1String("begin_stock_edit"))
        return {QStringLiteral("edtBillNumber"), QLatin1Char('K'), QStringLiteral("person_edit")};
    if (c == QLatin1String("Freight_Edit")) {
        const QString prev = vis(QStringLiteral("stock_edit")) ? QStringLiteral("stock_edit")
                                                               : (dept ? QStringLiteral("project_edit") : QStringLiteral("person_edit"));
        return {prev, QLatin1Char('F'), first({"edt_DefDiscount"}, "base_edit")};
    }
    if (c == QLatin1String("edt_DefDiscount"))
        return {first({"Freight_Edit", "stock_edit"}, "person_edit"), none, first({"edt_DefTaxRate"}, "base_edit")};
    if (c == QLatin1String("edt_DefTaxRate"))
        return {first({"edt_DefDiscount"}, "person_edit"), none, QStringLiteral("base_edit")};
    if (c == QLatin1String("base_edit"))
        return {first({"stock_edit", "Edit_ToDate"}, "person_edit"), QLatin1Char('U'), QStringLiteral("comment_edit")};
    if (c == QLatin1String("comment_edit"))
        return {QStringLiteral("base_edit"), none, first({"edt_MemoOne"}, "MainGrid")};
    if (c == QLatin1String("edt_MemoOne"))
        return {QStringLiteral("comment_edit"), none, QStringLiteral("MainGrid")};
    if (c == QLatin1String("edtAuditorMan"))
        return {QStringLiteral("MainGrid"), QLatin1Char('E'), QStringLiteral("bbSave")};
    // The strip has a short chain of its own, account, amount, bbExit. The account names itself as
    // its predecessor, so going back stays there.
    if (c == QLatin1String("account_edit"))
        return {c, QLatin1Char('A'), QStringLiteral("money_edit")};
    if (c == QLatin1String("money_edit"))
        return {QStringLiteral("account_edit"), none, QStringLiteral("bbExit")};
    // Both names are empty, so Known() is false and the caller can tell that the control is not
    // part of the chain.
    return {};
}

// ---- save values ------------------------------------------------------------------------------------

TOrderSaveValues OrderSaveValues(bool Template, int BillID, QChar SubMode, const QString& LoadedIfCheck, const QString& Auditor)
{
    TOrderSaveValues v;
    if (Template) {
        // A template replaces a stored one only in sub-mode 'B': BillID 57 gives 57 there and 0 in
        // any other sub-mode, so storing an ordinary order as a template leaves that order alone.
        v.ReplaceID = SubMode == QLatin1Char('B') ? BillID : 0;
        v.IfCheck = LoadedIfCheck;
        v.State = 8;
        v.Kind = QStringLiteral("O");
        v.RowFlag = 0;
    } else {
        v.ReplaceID = BillID;
        // A save resets the finished flag to "0", while a template carries the loaded flag on.
        // Auditor is the reverse: only a save sends it, and a template leaves it empty.
        v.IfCheck = QStringLiteral("0");
        v.State = 0;
        v.Kind = QStringLiteral("F");
        v.Auditor = Auditor;
        v.RowFlag = 1;
    }
    return v;
}

bool SendsMoneyRow(bool Template, bool HasAccount, double Amount)
{
    // With an account set, an amount of 0 sends a row for a template but none for a save. Without
    // an account nothing is sent, whatever the amount.
    return HasAccount && (Template || Amount > kTiny);
}

} // namespace orderbill
