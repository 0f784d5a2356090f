/*
 * Answers the questions the stock-change bill form has about a bill type, checks a bill before it
 * is saved and lays out the values of the save calls. The layout rows in table() feed both Types()
 * and HeadLayoutOf(), while the other type questions are fixed ranges and switches that have to be
 * kept in step with those rows by hand. CheckHead and the two row checks stop at the first problem
 * and return it as a TRefusal; an empty message means accepted. Nothing here keeps state between
 * calls apart from two lists built on first use.
 */
#include "uBill_StockChangeRules.h"
#include "BillTypeKinds.h"
#include "uMathPublic.h"
#include <cmath>

namespace stockchange {

namespace {

// Builds one row of the table. A null Client or Store becomes an empty label, which the form reads
// as hidden; whatever has no parameter here keeps its default and is set by the caller on the
// returned value.
THeadLayout make(int Type, const char16_t* Caption, const char16_t* Client, const char16_t* Store, const char16_t* Handler,
                 int Layout)
{
    THeadLayout l;
    l.Type = Type;
    l.Caption = QString::fromUtf16(Caption);
    l.ClientLabel = Client ? QString::fromUtf16(Client) : QString();
    l.StoreLabel = Store ? QString::fromUtf16(Store) : QString();
    // Assigned only when given: the struct starts with its own handler label, and an empty string
    // here would wipe it.
    if (Handler)
        l.HandlerLabel = QString::fromUtf16(Handler);
    l.HeadLayout = Layout;
    return l;
}

// The list is built on the first call and then lives as long as the program, so the returned
// reference can be kept. Its order is the order Types() reports. A new type needs a row here and a
// look at every range and switch below, which do not consult the table.
const QList<THeadLayout>& table()
{
    static const QList<THeadLayout> t = [] {
        QList<THeadLayout> v;
        v << make(131, u"获 赠 单", u"往来单位", u"收货仓库", nullptr, 0);
        v << make(132, u"赠 送 单", u"收货单位", u"发货仓库", nullptr, 0);
        v << make(133, u"报 损 单", nullptr, u"发货仓库", nullptr, 1);
        v << make(134, u"报 溢 单", nullptr, u"收货仓库", nullptr, 1);
        // For 136 the head store is the receiving one and the second store is the sending one.
        // That is why the ware and batch lookups below turn to Stock2 for this type and for 222.
        THeadLayout t136 = make(136, u"同 价 调 拨 单", nullptr, u"收货仓库", nullptr, 2);
        t136.SecondStoreLabel = QStringLiteral("发货仓库");
        v << t136;
        THeadLayout t139 = make(139, u"账外入库单", u"发货单位", u"库存类型", nullptr, 0);
        t139.DepartmentHidden = true;
        v << t139;
        THeadLayout t140 = make(140, u"账外出库单", u"收货单位", u"库存类型", nullptr, 0);
        t140.DepartmentHidden = true;
        v << t140;
        v << make(141, u"领 料 单", nullptr, u"发货仓库", u"领料人", 1);
        v << make(142, u"退 料 单", nullptr, u"收货仓库", u"退料人", 1);
        v << make(143, u"货位调拨单", nullptr, u"调整仓库", nullptr, 1);
        v << make(144, u"其它入库单", u"往来单位", u"收货仓库", nullptr, 0);
        v << make(145, u"其它出库单", u"收货单位", u"发货仓库", nullptr, 0);
        v << make(146, u"低值易耗领用单", nullptr, u"领用仓库", u"领用人", 1);
        v << make(147, u"低值易耗退还单", nullptr, u"退还仓库", u"退还人", 1);
        v << make(148, u"低值易耗赔偿单", nullptr, u"收货仓库", u"赔偿人", 1);
        v << make(149, u"低值易耗报损单", nullptr, u"发货仓库", u"报损人", 1);
        THeadLayout t154 = make(154, u"委托调价单", u"代销单位", nullptr, nullptr, 0);
        // Neither store label is given for 154 and 158, so CheckHead does not ask these two for a
        // store and the row checks judge them by amount.
        t154.DepartmentHidden = t154.SummaryLeft = true;
        v << t154;
        THeadLayout t158 = make(158, u"受托调价单", u"发货单位", nullptr, nullptr, 0);
        t158.DepartmentHidden = t158.SummaryLeft = true;
        v << t158;
        v << make(161, u"借 进 单", u"发货单位", u"收货仓库", nullptr, 0);
        THeadLayout t162 = make(162, u"借 进 还 出 单", u"收货单位", u"发货仓库", nullptr, 0);
        t162.Imports = {QStringLiteral("tbInputBorrowIn")};
        v << t162;
        THeadLayout t164 = make(164, u"借 出 单", u"收货单位", u"发货仓库", nullptr, 0);
        t164.PriceCaption = QStringLiteral("成本单价");
        v << t164;
        THeadLayout t165 = make(165, u"借 出 还 回 单", u"交货单位", u"收货仓库", nullptr, 0);
        t165.Imports = {QStringLiteral("tbInputLendOut")};
        v << t165;
        v << make(167, u"维修品入库单", u"维修客户", u"收货仓库", nullptr, 0);
        THeadLayout t168 = make(168, u"维修品出库单", u"维修客户", u"发货仓库", nullptr, 0);
        t168.Imports = {QStringLiteral("tbInputMaintainIn")};
        v << t168;
        THeadLayout t169 = make(169, u"维修品返厂单", u"生产厂商", u"发货仓库", nullptr, 0);
        t169.Imports = {QStringLiteral("tbInputMaintainIn")};
        v << t169;
        THeadLayout t170 = make(170, u"厂商维修返回单", u"生产厂商", u"收货仓库", nullptr, 0);
        t170.Imports = {QStringLiteral("tbInputMaintainOut")};
        v << t170;
        v << make(195, u"批号修改单", nullptr, u"仓　库", nullptr, 1);
        THeadLayout t222 = make(222, u"自营店同价配送单", u"配送门店", u"收货仓库", nullptr, 5);
        t222.SecondStoreLabel = QStringLiteral("发货仓库");
        t222.ShiftTopRow = true;
        t222.Imports = {QStringLiteral("tbInputShopAsk")};
        t222.RetailPriceCaption = QStringLiteral("配送价");
        v << t222;
        THeadLayout t231 = make(231, u"工具借出单", u"借出单位", u"库存类型", nullptr, 0);
        t231.DepartmentHidden = true;
        v << t231;
        THeadLayout t232 = make(232, u"工具归还单", u"归还单位", u"库存类型", nullptr, 0);
        t232.DepartmentHidden = true;
        v << t232;
        return v;
    }();
    return t;
}

bool oneOf(int t, std::initializer_list<int> l)
{
    for (int x : l)
        if (x == t)
            return true;
    return false;
}

} // namespace

// Taken from the table once, so a type is served exactly when it has a layout row.
const QList<int>& Types()
{
    static const QList<int> types = [] {
        QList<int> v;
        for (const THeadLayout& l : table())
            v << l.Type;
        return v;
    }();
    return types;
}

bool IsStockChangeFormType(int Type) { return Types().contains(Type); }

// Returns a copy that the caller may change. An unknown type yields a default layout with Type 0,
// so test Type before relying on the labels.
THeadLayout HeadLayoutOf(int Type)
{
    for (const THeadLayout& l : table())
        if (l.Type == Type)
            return l;
    return {};
}

// Works from the labels because an empty one means hidden. 133 has neither label and gives true;
// 136 lacks the counterpart but has a second store and gives false; 131 has a counterpart and
// gives false.
bool HandlerMovesLeft(const THeadLayout& L) { return L.ClientLabel.isEmpty() && L.SecondStoreLabel.isEmpty(); }

// The ranges include both ends and run over numbers the table does not hold, such as 163 and 166.
// Of the served types, 143, 158 and 195 are among those that give false.
bool ShowsAccountLines(int Type)
{
    return (Type >= 131 && Type <= 134) || oneOf(Type, {136, 141, 142, 144, 145, 154, 222}) || (Type >= 161 && Type <= 170);
}

// 162 and 165, which give borrowed or lent goods back, are left out although 161 and 164 are in.
// 143 is left out as well, since the range starts at 144.
bool IsCostPricedType(int Type)
{
    return (Type >= 131 && Type <= 134) || oneOf(Type, {136, 141, 142, 161, 164}) || (Type >= 144 && Type <= 149)
           || (Type >= 167 && Type <= 170);
}

bool IsStockTypeBill(int Type) { return oneOf(Type, {139, 140, 231, 232}); }

int WarePickerSubMode(int Type)
{
    switch (Type) {
    case 139: case 140: case 231: case 232: return 5;
    case 154: return 3;
    case 158: return 4;
    case 162: return 1;
    case 165: return 2;
    case 168: return 7;
    case 170: return 8;
    default: return 0;
    }
}

// Stock2 is returned for 136 and 222 whatever the flag says, and for another type while its second
// store shows. It is returned even when empty; there is no falling back to the row or the head in
// that case.
QString WarePickerStore(int Type, const QString& RowStock, const QString& HeadStock, const QString& Stock2, bool SecondStoreShown)
{
    if (Type == 136 || Type == 222 || (SecondStoreShown && Type != 136))
        return Stock2;
    return RowStock.isEmpty() ? HeadStock : RowStock;
}

QString BatchStore(int Type, const QString& RowStock, const QString& HeadStock, const QString& Stock2)
{
    if (Type == 136 || Type == 222)
        return Stock2;
    return RowStock.isEmpty() ? HeadStock : RowStock;
}

// The type is not used: the caller has already folded it into CostPricedIn.
QChar BatchKind(int, bool CostPricedIn) { return CostPricedIn ? QLatin1Char('A') : QLatin1Char('S'); }

QString SerialTable(int Type)
{
    return oneOf(Type, {162, 165, 168, 170}) ? QStringLiteral("StockBorrow") : QStringLiteral("StockWare");
}

// Paired types share a code, so numbers entered under 161 are found again by 162, and those of 167
// by 168. Unlike BatchStore, the default does not fall back to the head store: an empty row store
// comes back empty.
QString SerialStore(int Type, const QString& RowStock, const QString& Stock2)
{
    switch (Type) {
    case 161: case 162: return QStringLiteral("9999999998");
    case 165: return QStringLiteral("9999999999");
    case 167: case 168: return QStringLiteral("9999999996");
    case 170: return QStringLiteral("9999999997");
    case 136: case 222: return Stock2;
    default: return RowStock;
    }
}

bool SendsRetailPrice(int Type)
{
    return (Type >= 131 && Type <= 134) || Type == 136 || (Type >= 141 && Type <= 149) || oneOf(Type, {161, 164, 195, 222})
           || (Type >= 167 && Type <= 170);
}

// The date and the account are checked for drafts too; the checks inside the Post block apply to a
// post alone. The order decides which message the user sees when several things are wrong.
TRefusal CheckHead(const THeadState& S, bool Post)
{
    auto no = [](const char16_t* m, const QString& focus = QString()) { return TRefusal{QString::fromUtf16(m), true, focus}; };
    if (!S.DateValid)
        return no(u"输入日期错误！", QStringLiteral("edtBillDate"));
    if (Post) {
        // Layout 0 is the one that puts the counterpart first, so the other layouts are not asked
        // for it here.
        if (S.ClientID.isEmpty() && S.HeadLayout == 0)
            return no(u"必须输入往来单位!", QStringLiteral("object_edit"));
        if (S.PersonID.isEmpty() && S.HandlerRequired)
            return no(u"必须输入经手人!", QStringLiteral("person_edit"));
        // Bills that name a stock type hide the department, so the user could not fill it in.
        if (S.DepartmentID.isEmpty() && S.DepartmentRequired && !IsStockTypeBill(S.Type))
            return no(u"必须输入部门!", QStringLiteral("project_edit"));
        // On 139, 140, 231 and 232 the same field holds a stock type, hence the other wording.
        if (S.StockID.isEmpty() && S.Type != 154 && S.Type != 158)
            return no(IsStockTypeBill(S.Type) ? u"必须输入代收代付类型!" : u"必须输入仓库!", QStringLiteral("stock_edit"));
        if (S.StockID2.isEmpty() && S.HeadLayout == 2)
            return no(u"必须输入仓库!", QStringLiteral("begin_stock_edit"));
        // An empty StockID has been refused above, so two empty stores cannot be reported as being
        // the same.
        if (S.StockID2 == S.StockID && (S.Type == 136 || S.Type == 222))
            return no(u"出入的仓库相同，请重新选择!", QStringLiteral("stock_edit"));
    }
    if (S.AccountFixed)
        return no(u"不能选此科目!");
    return {};
}

// The texts start with a space because the row number goes in front: result -2 on row 3 reads "第 3
// 行错误" and so on.
QString SaleLimitSuffix(int Result)
{
    switch (Result) {
    case -4: return QStringLiteral(" 行错误,该商品使用了销售限量控制, 超过特价商品限量!");
    case -3: return QStringLiteral(" 行错误,该商品使用了销售限量控制, 超过了实名限购数量!");
    case -2: return QStringLiteral(" 行错误,该商品使用了销售限量控制, 超过了每日限量!");
    case -1: return QStringLiteral(" 行错误,该商品使用了销售限量控制, 超过了每单限量!");
    default: return QStringLiteral(" 行错误,销售限量检查失败!");
    }
}

// Walks the rows from the top and returns the first refusal. Row numbers in messages count blank
// rows too, so they match the position in Rows.
TRefusal CheckRowsForPost(int Type, const QList<TRowState>& Rows, const QString& HeadStock, bool GridEditable,
                          const QString& SerialWord, const TSaleLimitCheck& SaleLimit)
{
    auto row = [](int n, const QString& suffix, bool beep) {
        return TRefusal{QStringLiteral("第 ") + QString::number(n) + suffix, beep, QString()};
    };
    const QString bad = QStringLiteral(" 行录入错误!");
    int counted = 0;
    const bool amountOnly = Type == 154 || Type == 158;
    const bool stockOut = billtypes::IsStockOutBill(Type, 1);
    for (int i = 0; i < Rows.size(); ++i) {
        const TRowState& r = Rows[i];
        const int n = i + 1;
        if (amountOnly) {
            if (!r.HasWare)
                continue;
            // Amounts within 0.00001 of zero count as zero. The absolute value lets a negative
            // amount pass.
            if (std::abs(r.SumTo) < 0.00001)
                return row(n, bad, true);
            ++counted;
            continue;
        }
        // A row without a ware is not sent, whatever it holds.
        if (!r.HasWare)
            continue;
        if (std::abs(r.Quantity) < 0.00001)
            return row(n, bad, true);
        // Here a negative value is refused as well, unlike the quantity above, which may be
        // negative.
        if (r.StrictReferQty == 1 && r.ReferQuantity <= 0)
            return row(n, QStringLiteral(" 行录入错误,该商品必须录入参考数量!"), true);
        // The serials are counted whole, so 3 numbers against a quantity of 3 pass, while 2
        // against 3, or any count against 2.5, are refused.
        if (Type != 139 && Type != 140 && r.StrictSerial && std::abs(r.SerialCount - r.Quantity) > 0.00001)
            return row(n,
                       QStringLiteral(" 行录入错误,该商品是强制") + SerialWord + QStringLiteral("商品,") + SerialWord
                           + QStringLiteral("和数量不等,不能过账!"),
                       true);
        ++counted;
        if (r.StockID.isEmpty() && HeadStock.isEmpty())
            return row(n, QStringLiteral(" 行录入错误,必须录入仓库!"), false);
        // WareNumber -1 stands for no batch chosen. The check is dropped when the grid cannot be
        // edited.
        if (stockOut && r.CostingMode == 3 && r.WareNumber == -1 && GridEditable)
            return row(n, QStringLiteral(" 行录入错误,所选商品没有指定批次!"), true);
        if (Type == 222 && SaleLimit) {
            // The limit applies to the bill, not the row: with the same ware on two rows of 3 and
            // 4, both rows ask with 7. Rows further down are included before their own checks have
            // run.
            double whole = 0;
            for (const TRowState& o : Rows)
                if (o.HasWare && o.WareID == r.WareID)
                    whole += o.Quantity;
            if (const int result = SaleLimit(r.WareID, r.SpecialPrice, whole, r.Buyer); result < 0)
                return row(n, SaleLimitSuffix(result), false);
        }
    }
    // Reached with an empty list or when no row holds a ware.
    if (counted == 0)
        return TRefusal{QStringLiteral("没有有效数据!"), true, QString()};
    return {};
}

// A single row with a ware is enough, even with quantity 0; the stricter tests wait for the post.
TRefusal CheckRowsForDraft(const QList<TRowState>& Rows)
{
    for (const TRowState& r : Rows)
        if (r.HasWare)
            return {};
    return TRefusal{QStringLiteral("表格无有效数据!"), true, QString()};
}

// The call goes by position, so the order and the filler values must stay as they are: dropping
// one shifts the rest. Position 19 is the state, 1 for a draft and 3 for a post, and the operator
// is sent twice, at 1 and 18.
QVariantList MasterArgs(const TMasterValues& V)
{
    QVariantList a;
    a.reserve(54);
    a << V.OperatorID << V.CompanyID << V.ReplaceID << V.Date << V.Number << 0 << V.Type << V.Summary << V.Comment
      << V.ClientID << V.PersonID << V.StockID << V.StockID2 << V.AccountID << QString() << 0 << QString() << V.OperatorID
      << (V.Draft ? 1 : 3) << QStringLiteral("F") << 0 << 0 << QString() << 0 << V.DepartmentID << 0 << V.DiscountCard
      << V.StoredValueCard << 0 << V.CardBalance << QString() << QString() << QString() << 0 << 0 << QString() << 0
      << QString() << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << V.MemoOne << QString() << 0 << V.ShopID << V.NumberPrefix
      << V.NetPayNumber << -9;
    return a;
}

// By position as well. The first argument of RoundToKind follows the sort of value: 1 for
// quantities, 2 for prices, 3 for amounts, 4 for the discount, 5 for the tax and 6 for the
// reference rate. UnitRate, RetailPrice, the ticket values and the figures go unrounded, and the
// serial numbers are cut at 10001 characters.
QVariantList RowArgs(const TRowValues& V)
{
    QVariantList a;
    a.reserve(68);
    a << V.OperatorID << V.CompanyID << V.BillID << V.StockGoodsAccount << V.ClientID << V.PersonID << V.StockID << V.StockID2
      << V.WareID << V.PositionID << V.PositionID2 << RoundToKind(1, V.Quantity) << RoundToKind(6, V.ReferRate)
      << RoundToKind(1, V.ReferQuantity) << RoundToKind(4, V.Discount) << RoundToKind(2, V.DiscountPrice)
      << RoundToKind(3, V.CostSumTo) << RoundToKind(2, V.CostPrice) << V.BlockNumber << V.WareNumber << RoundToKind(2, V.Price)
      << RoundToKind(3, V.SumTo) << V.ProduceDate << V.OverdueDate << V.GermNumber << V.InspectNO << RoundToKind(2, V.TaxPrice)
      << RoundToKind(3, V.TaxAtion) << V.Memo << V.Date << 1001 << 0 << RoundToKind(3, V.TaxSumTo) << RoundToKind(5, V.Tax)
      << RoundToKind(3, V.DiscountSumTo) << V.SerialNumbers.left(10001) << (V.Draft ? 1 : 3) << V.Type << V.CostingMode
      << V.UnitNo << V.UnitID << V.UnitRate << V.OrderBillType << V.OrderMasterID << V.OrderDetailID << V.SourceBillType
      << V.SourceMasterID << V.SourceDetailID << 0 << V.TicketQuantity << V.TicketPrice << V.TicketAmount << V.Figure1
      << V.Figure2 << V.Figure3 << V.Figure4 << V.Custom1 << V.Custom2 << V.DepartmentID << V.RetailPrice << 0 << 0
      << V.IsCardFreeWare << V.OldWareNumber << V.ZeroCostConfirmed << 0 << 0 << -9;
    return a;
}

} // namespace stockchange
