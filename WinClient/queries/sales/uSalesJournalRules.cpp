/*
 * Builds the column lists, selection items and filter words of the trade and money journals. A
 * column's id is its position in the list plus one, because column 0 is the row number.
 * TradeClearedColumns names columns by these ids, so it depends on the exact order in
 * TradeColumns. In the trade functions Kind 2 means purchases and any other value is treated as
 * sales.
 */
#include "uSalesJournalRules.h"

namespace journal {

namespace {
// A caption such as "单头|仓库" holds the group before the bar and the column's own title after it.
// Captions are decoded as UTF-8, field names must stay plain Latin-1.
Column c(const char* caption, const char* field, Value v = Value::Text)
{
    return {QString::fromUtf8(caption), QLatin1String(field), v};
}
} // namespace

QList<Column> TradeColumns(int Kind, int FigureMode, bool MemoFields, const Words& W)
{
    const bool sale = Kind != 2;
    // These 34 columns are common to both kinds, so ids 1 to 34 mean the same in each; only the
    // captions of 7 and 8 differ. From 35 on the two lists part.
    QList<Column> out{c("单头|单据编号", "Number"), c("单头|单据日期", "Date"), c("单头|单据类型", "BillTypeName"), c("单头|仓库", "StockName"),
                      c("单头|经手人", "PersonName"), c("单头|部门", "BranchName"),
                      sale ? c("单位信息|客户编号", "ClientCode") : c("单位信息|供应商编号", "ClientCode"),
                      sale ? c("单位信息|客户名称", "ClientName") : c("单位信息|供应商名称", "ClientName"),
                      c("单位信息|单位电话", "Telephone"), c("单位信息|移动电话", "MovePhone"), c("单位信息|联系人", "Linkman"),
                      c("单位信息|单位地址", "Address"), c("单位信息|单位地区", "AreaName"), c("商品信息|商品编号", "CodeName"),
                      c("商品信息|商品名称", "LongName"), c("商品信息|规格", "Standard"), c("商品信息|型号", "WareType"),
                      c("商品信息|条码", "BarCode"), c("商品信息|品牌", "BrandName"), c("商品信息|基本单位", "UnitName0"),
                      c("明细数据|数量", "Quantity", Value::Quantity), c("明细数据|辅助数量", "UnitQuantity"),
                      c("明细数据|参考单位比率", "ReferUnitRate", Value::Quantity), c("明细数据|参考数量", "ReferQuantity", Value::Quantity),
                      c("明细数据|单价", "Price", Value::Price), c("明细数据|金额", "SumTo", Value::Amount),
                      c("明细数据|折扣", "Discount", Value::Discount), c("明细数据|折后单价", "DiscountPrice", Value::Price),
                      c("明细数据|折后金额", "DiscountSumTo", Value::Amount), c("明细数据|税率", "Tax"),
                      c("明细数据|含税单价", "TaxPrice", Value::Price), c("明细数据|含税金额", "TaxSumTo", Value::Amount),
                      c("明细数据|零售价", "PriceRetail", Value::Price), c("明细数据|零售金额", "RetailSumTo", Value::Amount)};
    // Sales get six columns here, ids 35 to 40, and purchases a single one, id 35. Everything
    // after this therefore sits five places further on for sales.
    if (sale)
        out << c("明细数据|成本", "CostSumTo", Value::Amount) << c("明细数据|利润", "Profit", Value::Amount)
            << c("明细数据|毛利率％", "ProfitRate", Value::Rate) << c("明细数据|利润提成", "ProfitSumBounty", Value::Amount)
            << c("明细数据|销售提成", "SaleSumBounty", Value::Amount) << c("明细数据|应收款", "ReceiveSumTo", Value::Price);
    else
        out << c("明细数据|应付款", "PayableSumTo", Value::Price);
    // Three of these captions come from the caller's words at run time, so those columns are built
    // directly instead of through c(), which takes a literal.
    out << c("批次详情|生产日期", "ProduceDate") << Column{QStringLiteral("批次详情|") + W.overdue, QStringLiteral("OverdueDate")}
        << c("批次详情|批号", "BlockNumber") << Column{QStringLiteral("批次详情|") + W.germ, QStringLiteral("GermNumber")}
        << Column{QStringLiteral("批次详情|") + W.inspect, QStringLiteral("InspectNO")};
    if (sale)
        out << c("备注|运输单位", "FreightName");
    out << c("备注|摘要", "SUMMARY") << c("备注|说明", "MainMemo") << c("备注|明细备注", "RowMemo");
    QString group;
    QStringList names;
    // The mode changes only the group and the captions; the fields read stay the same.
    // FigureLength, for example, is headed 毛重 in mode 2, 材料数量 in mode 3 and 长度 otherwise.
    switch (FigureMode) {
    case 2:
        group = QStringLiteral("电子称");
        names = {QStringLiteral("毛重"), QStringLiteral("皮重"), QStringLiteral("扣率％"), QStringLiteral("扣重　"), QStringLiteral("自定义一"),
                 QStringLiteral("自定义二")};
        break;
    case 3:
        group = QStringLiteral("材料");
        names = {QStringLiteral("材料数量"), QStringLiteral("损耗I"), QStringLiteral("损耗II"), QStringLiteral("颜色　"), QStringLiteral("自定义一"),
                 QStringLiteral("自定义二")};
        break;
    default:
        group = QStringLiteral("长宽高");
        names = {QStringLiteral("长度"), QStringLiteral("宽度"), QStringLiteral("高度"), QStringLiteral("颜色　"), QStringLiteral("自定义一"),
                 QStringLiteral("自定义二")};
    }
    // Runs parallel to names: six entries in the same order, paired by index in the loop below.
    const char* figures[] = {"FigureLength", "FigureWidth", "FigureHeight", "FigureColor", "FigureCustom1", "FigureCustom2"};
    for (int i = 0; i < 6; ++i)
        out << Column{group + QLatin1Char('|') + names[i], QLatin1String(figures[i])};
    // Being last, these ten optional columns shift no other id when they are switched on.
    if (MemoFields)
        for (int i = 1; i <= 10; ++i)
            out << Column{QStringLiteral("自定义|自定义%1").arg(i), QStringLiteral("MemoField%1").arg(i)};
    return out;
}

QList<int> TradeClearedColumns(int Kind)
{
    // Counted in TradeColumns: price and amount (25, 26), the discounted pair (28, 29) and the
    // taxed pair (31, 32). Discount 27 and tax rate 30 lie between them and stay.
    if (Kind == 2)
        return {25, 26, 28, 29, 31, 32};
    // Cost, profit, margin and profit commission. A column inserted before 35 in TradeColumns
    // would make these ids blank the wrong figures.
    return {35, 36, 37, 38};
}

QList<std::pair<QString, int>> BillTypeItems(int Kind)
{
    // The second number is the type sent, not the position in the box, so items can be reordered
    // without changing what they select.
    if (Kind == 2)
        return {{QStringLiteral("全部进货类"), 0}, {QStringLiteral("进货入库单"), 112}, {QStringLiteral("进货退货单"), 113},
                {QStringLiteral("进货换货单"), 119}, {QStringLiteral("借转进货单"), 163}, {QStringLiteral("受托代销结算单"), 156},
                {QStringLiteral("配送入库单"), 224}, {QStringLiteral("配送入库退货单"), 225}};
    return {{QStringLiteral("全部销售类"), 0}, {QStringLiteral("销售出库单"), 115}, {QStringLiteral("销售退货单"), 116},
            {QStringLiteral("借转销售单"), 166}, {QStringLiteral("委托结算单"), 152}, {QStringLiteral("销售换货单"), 120},
            {QStringLiteral("销售组合单"), 121}, {QStringLiteral("配送出库单"), 226}, {QStringLiteral("配送出库退货单"), 227}};
}

QString TradeCaption(int Kind)
{
    return Kind == 2 ? QStringLiteral("进货流水报表") : QStringLiteral("销售流水报表");
}

QString RedArgument(int Item)
{
    return Item == 1 ? QStringLiteral("nored") : QStringLiteral("All");
}

QString OperatorFilter(bool HasRight558, const QString& OperatorID)
{
    return HasRight558 ? QStringLiteral("00000") : OperatorID;
}

QList<Column> MoneyColumns(QChar Kind)
{
    // Both kinds read the same ten fields; only the caption of the last, the amount, depends on
    // the kind.
    return {c("单据编号", "Number"), c("单据日期", "Date"), c("单据类型", "BillTypeName"), c("往来单位", "ClientName"), c("仓库", "StockName"),
            c("经手人", "PersonName"), c("部门", "BranchName"), c("科目编号", "CodeName"), c("科目名称", "LongName"),
            Kind == QLatin1Char('F') ? c("付款金额", "SumTo", Value::Amount) : c("收款金额", "SumTo", Value::Amount)};
}

QString MoneyCaption(QChar Kind)
{
    return Kind == QLatin1Char('F') ? QStringLiteral("付款流水报表") : QStringLiteral("收款流水报表");
}

} // namespace journal
