/*
 * Answers, from the bill type number alone, how the statistics list of that type looks and
 * behaves. KindOf looks the type up in the table, and Columns builds the columns from the layout
 * and words found there. The remaining functions test the number against lists of their own, so a
 * new type needs a table row and a look at each list. Column numbers are shared knowledge:
 * ClearedColumns and DerivedColumn name places that follow from the order in which Columns
 * appends. No state is kept between calls.
 */
#include "uBillStatisticsListRules.h"
#include "uMathPublic.h"
#include <initializer_list>

namespace billstat {

namespace {

bool in(int v, std::initializer_list<int> set)
{
    for (int s : set)
        if (s == v)
            return true;
    return false;
}

// KindOf reads the texts as UTF-8, so the source has to stay in that encoding.
struct Row
{
    int kind;
    const char* caption;
    Layout layout;
    const char* group;
    const char* verb;
};

// The listed types: caption, layout, group word, verb.
const Row kRows[] = {
    {105, "进货询价单统计", Layout::Orders, "询价数据", "询价"},
    {106, "进货计划单统计", Layout::Orders, "计划数据", "计划"},
    {107, "销售报价单统计", Layout::Orders, "报价数据", "报价"},
    {111, "进货订货单统计", Layout::Orders, "订货数据", "订货"},
    {112, "进货入库单统计", Layout::WithTax, "进货数据", "进货"},
    {113, "进货退货单统计", Layout::WithTax, "进货退货数据", "退货"},
    {114, "销售订货单统计", Layout::Orders, "订货数据", "订货"},
    {115, "销售出库单统计", Layout::WithTax, "销售数据", "销售"},
    {116, "销售退货单统计", Layout::WithTax, "销售退货数据", "退货"},
    {119, "进货换货单统计", Layout::WithTax, "进货换货数据", "换货"},
    {120, "销售换货单统计", Layout::WithTax, "销售换货数据", "换货"},
    {121, "销售组合单统计", Layout::WithTax, "销售数据", "销售"},
    {122, "估价入库单统计", Layout::WithTax, "估价入库数据", "估价入库"},
    {131, "获赠单统计", Layout::Retail, "获赠数据", "获赠"},
    {132, "赠送单统计", Layout::Retail, "赠送数据", "赠送"},
    {133, "报损单统计", Layout::Plain, "报损数据", "报损"},
    {134, "报溢单统计", Layout::Plain, "报溢数据", "报溢"},
    {135, "", Layout::TwoSided, "", ""},
    {136, "同价调拨单统计", Layout::TwoSided, "", ""},
    {137, "变价调拨单统计", Layout::TwoSided, "", ""},
    {138, "调价单统计", Layout::Adjustment, "", ""},
    {141, "领料单统计", Layout::Retail, "领料数据", "领料"},
    {142, "退料单统计", Layout::Retail, "退料数据", "退料"},
    {143, "", Layout::TwoSided, "", ""},
    {144, "其它入库单统计", Layout::Plain, "其它入库数据", "其它入库"},
    {145, "其它出库单统计", Layout::Plain, "其它出库数据", "其它出库"},
    {146, "低值易耗品领用单统计", Layout::Plain, "领用数据", "领用"},
    {147, "低值易耗品退还单统计", Layout::Plain, "退还数据", "退还"},
    {148, "低值易耗赔偿单统计", Layout::Plain, "赔偿数据", "赔偿"},
    {149, "低值易耗报损单统计", Layout::Plain, "报损数据", "报损"},
    {150, "费用分摊单统计", Layout::WithTax, "分摊数据", "分摊"},
    {161, "借进单统计", Layout::Plain, "借进数据", "借进"},
    {162, "借进还出单统计", Layout::Plain, "借进还出数据", "还出"},
    {163, "借进转进货单统计", Layout::Plain, "借进转进货数据", "进货"},
    {164, "借出单统计", Layout::Plain, "借出数据", "借出"},
    {165, "借出还回单统计", Layout::Plain, "借出还回数据", "还回"},
    {166, "借出转销售单统计", Layout::Plain, "借出转销售数据", "销售"},
    {167, "维修品入库单统计", Layout::Plain, "维修数据", "入库"},
    {168, "维修品出库单统计", Layout::Plain, "维修数据", "出库"},
    {169, "维修品返厂单统计", Layout::Plain, "待修数据", "待修"},
    {170, "厂商维修返回单统计", Layout::Plain, "待修返回数据", "待修返回"},
    {220, "配送计划单统计", Layout::Orders, "计划数据", "计划"},
    {221, "门店请货单统计", Layout::Orders, "请货数据", "请货"},
    {222, "自营店同价配送单统计", Layout::TwoSided, "", ""},
    {223, "自营店变价配送单统计", Layout::TwoSided, "", ""},
    {224, "配送入库单统计", Layout::WithTax, "配送入库数据", "配送入库"},
    {225, "配送入库退货单统计", Layout::WithTax, "配送入库退货数据", "退货"},
    {226, "配送出库单统计", Layout::WithTax, "配送出库数据", "配送出库"},
    {227, "配送出库退货单统计", Layout::WithTax, "配送出库退货数据", "退货"},
};

// The price column of the order types.
QString orderPriceCaption(int kind)
{
    // Covers the types of the Orders layout, which is the one place that asks for this caption; a
    // type missing here would get a price column with the group word and no second line.
    switch (kind) {
    case 105: return QStringLiteral("询价进价");
    case 106: case 220: return QStringLiteral("计划进价");
    case 107: return QStringLiteral("报价进价");
    case 111: return QStringLiteral("订货进价");
    case 114: return QStringLiteral("订货售价");
    case 221: return QStringLiteral("请货进价");
    default: return QString();
    }
}

Column col(const QString& upper, const QString& lower, const char* field, Value v, bool refer = false, int unitKind = 0)
{
    // Without an upper part the caption is the bare lower text, with no bar. That serves the
    // ungrouped columns of the two-sided layout and the blank captions of an unlisted type. An
    // empty field name marks a column that no dataset field fills directly.
    return {upper.isEmpty() ? lower : upper + QLatin1Char('|') + lower, QLatin1String(field), v, refer, unitKind};
}

} // namespace

KindInfo KindOf(int Kind, const QString& AssemblyName, const QString& PosName)
{
    for (const Row& r : kRows)
        if (r.kind == Kind) {
            // Types 135 and 143 have an empty caption in the table, because theirs is put together
            // from the configurable words handed in.
            KindInfo k{Kind, QString::fromUtf8(r.caption), r.layout, QString::fromUtf8(r.group), QString::fromUtf8(r.verb), true};
            if (Kind == 135)
                k.caption = AssemblyName + QStringLiteral("统计");
            if (Kind == 143)
                k.caption = PosName + QStringLiteral("调拨单统计");
            return k;
        }
    // An unlisted type still gets the taxed layout, so Columns gives it seven columns, 8 to 14,
    // which with 0 to 7 make 15. The known flag is what keeps its quantity and amount captions
    // blank.
    return {Kind, QString(), Layout::WithTax, QString(), QString(), false};
}

QList<Column> Columns(int Kind)
{
    const KindInfo k = KindOf(Kind);
    const QString x = k.group, v = k.verb;
    const QString tax = QStringLiteral("税额信息");
    QList<Column> out;
    switch (k.layout) {
    case Layout::WithTax:
    case Layout::Retail:
    case Layout::Plain: {
        const bool outgoing = in(Kind, {162, 164, 168, 169});
        // These four types carry their figures in the outgoing fields. ZeroFilter holds the same
        // list for its QUANTITYOUT condition, and the two have to agree or the filter would test a
        // field the grid does not show.
        const char* q = outgoing ? "QUANTITYOUT" : "QuantityIn";
        // These four become columns 8 to 11: quantity, quantity in units, reference quantity,
        // amount. Column 11 is therefore the amount that ClearedColumns blanks for these layouts.
        // Types 145 and 226 differ in a caption only, not in a field.
        out << col(x, k.known ? v + QStringLiteral("数量") : QString(), q, Value::Quantity)
            << col(x, !k.known ? QString() : Kind == 145 ? QStringLiteral("出库辅助数量") : QStringLiteral("辅助数量"), q, Value::Text, false, 2)
            << col(x, !k.known ? QString() : Kind == 226 ? QStringLiteral("配送出库参考数量") : QStringLiteral("参考") + v + QStringLiteral("数量"),
                   outgoing ? "REFERQUANTITYOUT" : "ReferQuantityIn", Value::Quantity, true)
            << col(x, k.known ? v + QStringLiteral("金额") : QString(), outgoing ? "SumToOut" : "SumToIn", Value::Amount);
        // Columns 12 to 14: tax, unit price with tax, total with tax. Column 13 has no field, as
        // DerivedCell works it out from the total and the quantity.
        if (k.layout == Layout::WithTax)
            out << col(tax, QStringLiteral("税额"), "TaxAtion", Value::Amount) << col(tax, QStringLiteral("含税单价"), "", Value::Amount)
                << col(tax, QStringLiteral("价税合计"), "TaxSumTo", Value::Amount);
        if (k.layout == Layout::Retail) {
            // The gifts' retail values stand under their own group like their other columns.
            out << col(x, QStringLiteral("零售单价"), "PriceRetail", Value::Amount) << col(x, QStringLiteral("零售金额"), "RetailSumTo", Value::Amount);
        }
        break;
    }
    case Layout::Adjustment: {
        const QString g = QStringLiteral("调价数据");
        // Columns 8 to 13. The amount before the change is 11 and comes from SumToOut, the amount
        // after it is 12 and comes from SumToIn; the difference at 13 has no field and is derived.
        out << col(g, QStringLiteral("调价数量"), "QuantityIn", Value::Quantity) << col(g, QStringLiteral("辅助数量"), "QuantityIn", Value::Text, false, 2)
            << col(g, QStringLiteral("参考调价数量"), "ReferQuantityIn", Value::Quantity, true)
            << col(g, QStringLiteral("调价前金额"), "SumToOut", Value::Amount) << col(g, QStringLiteral("调价后金额"), "SumToIn", Value::Amount)
            << col(g, QStringLiteral("调价差额"), "", Value::Amount);
        break;
    }
    case Layout::TwoSided: {
        const QString i = QStringLiteral("入库数据"), o = QStringLiteral("出库数据");
        // Incoming figures take columns 8 to 12 and outgoing ones 13 to 17, then the balance is 18
        // and the retail price 19. The amounts at 11 and 16 and the balance at 18 are the ones
        // ClearedColumns names.
        out << col(i, QStringLiteral("入库数量"), "QuantityIn", Value::Quantity)
            << col(i, QStringLiteral("入库辅助数量"), "QuantityIn", Value::Text, false, 2)
            << col(i, QStringLiteral("参考入库数量"), "ReferQuantityIn", Value::Quantity, true)
            << col(i, QStringLiteral("入库金额"), "SumToIn", Value::Amount) << col(i, QStringLiteral("入库零售金额"), "RetailSumToIn", Value::Amount)
            << col(o, QStringLiteral("出库数量"), "QUANTITYOUT", Value::Quantity)
            << col(o, QStringLiteral("出库辅助数量"), "QUANTITYOUT", Value::Text, false, 2)
            << col(o, QStringLiteral("参考出库数量"), "REFERQUANTITYOUT", Value::Text, true)
            << col(o, QStringLiteral("出库金额"), "SumToOut", Value::Amount) << col(o, QStringLiteral("出库零售金额"), "RetailSumToOut", Value::Amount)
            << col(QString(), QStringLiteral("调拨差额"), "AllotBalance", Value::Amount) << col(QString(), QStringLiteral("零售单价"), "PriceRetail", Value::Text);
        break;
    }
    case Layout::Orders:
        // Ten columns from 8 to 17: the price, then ordered, delivered and outstanding quantities
        // with their reference twins, then the three amounts in the same order. The field endings
        // 1, 2 and 3 follow that order as well.
        out << col(x, orderPriceCaption(Kind), "Price", Value::Price) << col(x, v + QStringLiteral("数量"), "Quantity1", Value::Quantity)
            << col(x, QStringLiteral("参考") + v + QStringLiteral("数量"), "ReferQuantity1", Value::Quantity, true)
            << col(x, QStringLiteral("发货数量"), "Quantity2", Value::Quantity)
            << col(x, QStringLiteral("参考发货数量"), "ReferQuantity2", Value::Quantity, true)
            << col(x, QStringLiteral("未发货数量"), "Quantity3", Value::Quantity)
            << col(x, QStringLiteral("参考未发货数量"), "ReferQuantity3", Value::Quantity, true)
            << col(x, v + QStringLiteral("金额"), "SumTo1", Value::Amount) << col(x, QStringLiteral("发货金额"), "SumTo2", Value::Amount)
            << col(x, QStringLiteral("未发货金额"), "SumTo3", Value::Amount);
        break;
    }
    return out;
}

QList<int> ClearedColumns(int Kind)
{
    // In the taxed layout 11 is the amount, 13 the unit price with tax and 14 the total with tax;
    // the tax itself at 12 stays. Sales types such as 115 are in none of these lists and keep
    // their amounts.
    if (in(Kind, {112, 113, 119, 122, 150, 224, 225}))
        return {11, 13, 14};
    if (in(Kind, {131, 132, 133, 134, 141, 142, 144, 145, 147, 148, 149, 164, 165, 166, 161, 162, 163}))
        return {11};
    if (in(Kind, {135, 136, 137, 143}))
        return {11, 16, 18};
    if (Kind == 138)
        return {11, 12, 13};
    return {};
}

QString ZeroFilter(int Kind, int Item)
{
    if (Item != 1 && Item != 2)
        return QString();
    // Each pair of texts is an exact opposite, which is why AND in the zero form turns into OR in
    // the other: a transfer with 0 in and 5 out counts as not zero.
    const bool zero = Item == 1;
    if (in(Kind, {135, 136, 137, 143, 222, 223}))
        return zero ? QStringLiteral("QUANTITYIN = 0 AND QUANTITYOUT = 0") : QStringLiteral("QUANTITYIN <> 0 OR QUANTITYOUT <> 0");
    if (in(Kind, {113, 116, 131, 132, 133, 138, 141, 145, 147, 149, 225, 227}))
        return zero ? QStringLiteral("QUANTITYIN = 0") : QStringLiteral("QUANTITYIN <> 0");
    if (in(Kind, {105, 106, 107, 111, 114, 220, 221}))
        return zero ? QStringLiteral("Quantity1 = 0 AND Quantity2 = 0 AND Quantity3 = 0")
                    : QStringLiteral("Quantity1 <> 0 OR Quantity2 <> 0 OR Quantity3 <> 0");
    if (in(Kind, {162, 164, 168, 169}))
        return zero ? QStringLiteral("QUANTITYOUT = 0") : QStringLiteral("QUANTITYOUT <> 0");
    return zero ? QStringLiteral("QuantityIn = 0") : QStringLiteral("QuantityIn <> 0");
}

Dialog DialogOf(int Kind)
{
    Dialog d;
    // The defaults are client 'B' and mode 1; the branches exclude each other, so a type changes
    // either its letter or its mode here.
    if (in(Kind, {133, 134, 138, 141, 142, 148, 149}))
        d.client = 'N';
    else if (in(Kind, {135, 136, 137, 222, 223}))
        d.mode = 2;
    else if (Kind == 143)
        d.mode = 4;
    else if (in(Kind, {163, 166}))
        d.mode = 3;
    // Runs after the branches and overrides their letter: 133 has a drill-down and keeps 'N',
    // while 138 has none and ends with 'B'. The mode is left as set, so 136 stays at 2.
    if (!HasDrillDown(Kind))
        d.client = 'B';
    return d;
}

bool HasDrillDown(int Kind)
{
    return in(Kind, {105, 106, 107, 111, 112, 113, 114, 115, 116, 119, 120, 121, 122, 131, 132, 133, 134, 135, 144, 145, 150, 220, 221, 224, 225,
                     226, 227});
}

char BookKind(int Kind)
{
    // A type without an account book still gets '2' at the end, so HasDrillDown has to be asked
    // first.
    if (in(Kind, {105, 106, 107, 111, 114, 220, 221}))
        return 'Z';
    if (in(Kind, {112, 113, 119, 122, 150, 224, 225}))
        return 'I';
    if (in(Kind, {115, 116, 120, 121, 226, 227}))
        return 'S';
    return '2';
}

bool ShowsReceivingStore(int Kind)
{
    return in(Kind, {136, 137, 143, 222, 223});
}

int ModuleOf(int Kind)
{
    if (in(Kind, {105, 106, 111}))
        return 459;
    if (in(Kind, {107, 114}))
        return 460;
    if (Kind == 221)
        return 481;
    return 434;
}

int DerivedColumn(int Kind)
{
    if (Kind == 138)
        return 13;
    // These are exactly the table's taxed types, whose column 13 is the unit price with tax. An
    // unlisted type shares that layout but derives nothing.
    if (in(Kind, {112, 113, 115, 116, 119, 120, 121, 122, 150, 224, 225, 226, 227}))
        return 13;
    return -1;
}

QString DerivedCell(int Kind, const QString& Quantity, const QString& Before, const QString& After, const QString& TaxTotal)
{
    auto value = [](const QString& s) { return s.trimmed().remove(QLatin1Char(',')).toDouble(); };
    // Before and After are the cells of columns 11 and 12: "1,000" and "1,200" give 200.
    if (Kind == 138)
        return RoundToKindStr(3, value(After) - value(Before));
    if (DerivedColumn(Kind) < 0)
        return QString();
    const double q = value(Quantity);
    // Returns the text as it came, which also avoids the division by 0. Otherwise a total of
    // "1,130" for a quantity of "100" is 11.3 before rounding.
    if (q == 0)
        return TaxTotal;
    return RoundToKindStr(2, value(TaxTotal) / q);
}

} // namespace billstat
