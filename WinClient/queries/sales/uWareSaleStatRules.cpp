/*
 * Answers, for a one-letter list kind, which title, buttons, columns, filters and bill types
 * apply. The functions keep no state between calls and mostly switch on the kind, so a new kind
 * needs a case wherever the default does not fit. Columns assembles its lists in display order
 * from helpers shared between kinds. The nine type codes appear in both PresetBillTypes and
 * BoxType and are ordered by box, so those lists must be changed together.
 */
#include "uWareSaleStatRules.h"

namespace salestat {

namespace {

// Indexed from 0, so month m is kUpper[m - 1].
const QString kUpper[12] = {QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),   QStringLiteral("四月"),
                            QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),   QStringLiteral("八月"),
                            QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

// Captions are decoded as UTF-8 because they hold Chinese text, while field names are plain ASCII.
// The defaults describe an unmasked text column that is not tied to the reference quantities, so a
// caller names only what differs.
Column col(const char* caption, const char* field, Value v = Value::Text, bool refer = false, bool cost = false, int unitKind = 0)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(field), v, refer, cost, unitKind};
}

// Columns 1 to 11 of the ware kinds; A says 规格 and 型号 without 商品.
QList<Column> wareColumns(bool shortNames)
{
    // These take grid columns 1 to 11, so the figures of a ware kind start at column 12. Adding or
    // removing an entry here shifts them for B, S, A, 1 and 2 alike. Unit kind 1 tags the
    // auxiliary unit's name; the auxiliary quantities in the groups below carry 2.
    return {col("商品编号", "CodeName"),
            col("商品名称", "LongName"),
            col(shortNames ? "规格" : "商品规格", "STANDARD"),
            col(shortNames ? "型号" : "商品型号", "WareType"),
            col("条码", "BarCode"),
            col("品牌", "BrandName"),
            col("供应商编号", "SupplyCode"),
            col("供应商名称", "SupplyName"),
            col("商品产地", "ProducingArea"),
            col("基本单位", "UnitName"),
            col("辅助单位", "UNIT2", Value::Text, false, false, 1)};
}

// A group of figures: quantity, auxiliary quantity, reference quantity and the rest by caption.
QList<Column> lineGroup(const QString& group, const QString& word, const QString& prefix, bool costs, bool taxWords)
{
    // Puts the group and a bar before the caption, for the two-line header, and the prefix before
    // the field: prefix "Buy" with "Quantity" reads BuyQuantity, and an empty prefix leaves the
    // name unchanged.
    const auto c = [&](const QString& lower, const QString& field, Value v, bool refer = false, bool cost = false, int unit = 0) {
        return Column{group + QLatin1Char('|') + lower, prefix + field, v, refer, cost, unit};
    };
    // With taxWords the tax captions carry the word too, so a list with both groups shows 进货税额 and
    // 销售税额 instead of 税额 twice.
    const QString tax = taxWords ? word : QString();
    // The quantity and the auxiliary quantity read the same field; the second is text with unit
    // kind 2, so it is another form of the same figure. The costs flag reaches prices and amounts
    // but not quantities, which stay readable without the cost right.
    return {c(word + QStringLiteral("数量"), QStringLiteral("Quantity"), Value::Quantity),
            c(word + QStringLiteral("辅助数量"), QStringLiteral("Quantity"), Value::Text, false, false, 2),
            c(QStringLiteral("参考") + word + QStringLiteral("数量"), QStringLiteral("ReferQuantity"), Value::Quantity, true),
            c(word + QStringLiteral("均价"), QStringLiteral("Price"), Value::Price, false, costs),
            c(word + QStringLiteral("金额"), QStringLiteral("SumTo"), Value::Amount, false, costs),
            c(tax + QStringLiteral("税额"), QStringLiteral("TaxAtion"), Value::Amount, false, costs),
            c(tax + QStringLiteral("含税单价"), QStringLiteral("TaxPrice"), Value::Price, false, costs),
            c(tax + QStringLiteral("价税合计"), QStringLiteral("TaxSumTo"), Value::Amount, false, costs)};
}

// lower must hold five captions in the order quantity, auxiliary quantity, reference quantity,
// average price, amount; they are indexed without a check. Passing refer as false keeps the
// reference quantity on show whether or not reference quantities are switched on.
QList<Column> stockGroup(const QString& group, const QStringList& lower, const QString& prefix, bool costs, bool refer = true)
{
    return {Column{group + QLatin1Char('|') + lower[0], prefix + QStringLiteral("Quantity"), Value::Quantity},
            Column{group + QLatin1Char('|') + lower[1], prefix + QStringLiteral("Quantity"), Value::Text, false, false, 2},
            Column{group + QLatin1Char('|') + lower[2], prefix + QStringLiteral("ReferQuantity"), Value::Quantity, refer},
            Column{group + QLatin1Char('|') + lower[3], prefix + QStringLiteral("Price"), Value::Price, false, costs},
            Column{group + QLatin1Char('|') + lower[4], prefix + QStringLiteral("SumTo"), Value::Amount, false, costs}};
}

} // namespace

// Each case states only what departs from the member defaults, so chooseTypes and askPeriod stay
// true unless cleared. An unknown letter returns a fresh KindInfo, which drops the letter already
// stored in i and lets a caller test for a null kind.
KindInfo KindOf(QChar k)
{
    KindInfo i;
    i.kind = k;
    switch (k.unicode()) {
    case 'B': i.title = QStringLiteral("商品进货统计表"); i.purchase = true; i.priceCaption = QStringLiteral("进价分析"); i.graph = true; break;
    case 'S': i.title = QStringLiteral("商品销售统计表"); i.priceCaption = QStringLiteral("售价分析"); i.graph = i.job = true; break;
    case 'J': i.title = QStringLiteral("商品进货月分析"); i.purchase = true; i.months = true; break;
    case 'M': i.title = QStringLiteral("商品销售月分析"); i.months = true; break;
    case 'A': i.title = QStringLiteral("商品综合统计表"); i.priceCaption = QStringLiteral("最低售价"); i.job = true; i.chooseTypes = false; break;
    case '1': i.title = QStringLiteral("借进单综合统计"); i.job = true; i.chooseTypes = false; break;
    case '2': i.title = QStringLiteral("借出单综合统计"); i.job = true; i.chooseTypes = false; break;
    case 'I': i.title = QStringLiteral("单位进货统计表"); i.partners = i.purchase = true; break;
    case 'O': i.title = QStringLiteral("单位销售统计表"); i.partners = true; break;
    default: return {};
    }
    // Set after the switch because J and M share it. Their columns are the year and its twelve
    // months, so no period is asked.
    if (i.months) {
        i.priceCaption = QStringLiteral("价格分析");
        i.graph = i.job = true;
        i.askPeriod = false;
    }
    return i;
}

// Letters outside these three, unknown ones included, go through unchanged.
QString ServerKind(QChar k)
{
    switch (k.unicode()) {
    case 'A': return QStringLiteral("ALL");
    case '1': return QStringLiteral("AB");
    case '2': return QStringLiteral("AL");
    default: return QString(k);
    }
}

// Entry i belongs to box i + 1. A, 1 and 2 fall to the default and get nine zeros; they are also
// the kinds for which KindOf turns the bill-type choice off.
std::array<int, 9> PresetBillTypes(QChar k)
{
    switch (k.unicode()) {
    case 'B': case 'I': return {122, 112, 113, 163, 156, 119, 224, 225, 150};
    case 'S': case 'O': case 'J': case 'M': return {115, 116, 166, 152, 121, 120, 226, 227, 0};
    default: return {};
    }
}

// List index n is grid column n + 1. An unknown kind gives an empty list, not an error.
QList<Column> Columns(QChar k)
{
    switch (k.unicode()) {
    case 'B':
        // Purchase prices are costs, so this group is masked without the cost right; the sales
        // group of S passes false and stays readable. B has 11 + 8 = 19 columns.
        return wareColumns(false) + lineGroup(QStringLiteral("进货数据"), QStringLiteral("进货"), QString(), true, false);
    case 'S': {
        QList<Column> c = wareColumns(false) + lineGroup(QStringLiteral("销售数据"), QStringLiteral("销售"), QString(), false, false);
        // These five follow the eight sales figures as grid columns 20 to 24. ZeroFilter names
        // ZPQuantity for this kind, so that field must be renamed in both places.
        c << col("销售数据|零售价", "PriceRetail", Value::Price) << col("销售数据|零售金额", "RetailSumTo", Value::Amount)
          << col("赠品数据|赠品数量", "ZPQuantity", Value::Quantity) << col("赠品数据|赠品金额", "ZPSellSumTo", Value::Amount)
          << col("赠品数据|赠品零售额", "ZPRetailSumTo", Value::Amount);
        return c;
    }
    case 'J': case 'M': {
        // The monthly lists have their own ware columns instead of wareColumns, with a bar in each
        // caption so that the whole heading has two lines.
        QList<Column> c{col("商品信息|商品编号", "CodeName"), col("商品信息|商品全名", "LongName"), col("商品信息|规格", "Standard"),
                        col("商品信息|型号", "WareType"),   col("商品信息|产地", "ProducingArea"), col("商品信息|单位", "UnitName"),
                        col("本年总额|数量", "Quantity", Value::Quantity), col("本年总额|金额", "SumTo", Value::Amount)};
        // Each month adds a quantity and an amount behind the eight fixed columns: month 3 reads
        // Qty3 and Total3 in grid columns 13 and 14. The total is 8 + 24 = 32 columns.
        for (int m = 1; m <= 12; ++m) {
            c << Column{kUpper[m - 1] + QStringLiteral("|数量") + QString::number(m), QStringLiteral("Qty%1").arg(m), Value::Quantity};
            c << Column{kUpper[m - 1] + QStringLiteral("|金额") + QString::number(m), QStringLiteral("Total%1").arg(m), Value::Amount};
        }
        return c;
    }
    case 'A': {
        // Purchases and sales stand side by side here, so the prefixes Buy and Sale keep their
        // fields apart and taxWords is on for both.
        QList<Column> c = wareColumns(true) + lineGroup(QStringLiteral("进货数据"), QStringLiteral("进货"), QStringLiteral("Buy"), true, true);
        QList<Column> sale = lineGroup(QStringLiteral("销售数据"), QStringLiteral("销售"), QStringLiteral("Sale"), false, true);
        c += sale;
        // The profit is typed as a price, as it always was.
        c << Column{QStringLiteral("销售数据|销售成本"), QStringLiteral("SaleCostSumTo"), Value::Amount, false, true}
          << Column{QStringLiteral("销售数据|销售利润"), QStringLiteral("SaleProfit"), Value::Price, false, true};
        // The three stock groups mask average price and amount without the cost right. Their
        // fields end alike and differ only by the prefixes HisStock, Stock and InitStock.
        c += stockGroup(QStringLiteral("本期库存变动"), {QStringLiteral("本期数量"), QStringLiteral("本期辅助数量"), QStringLiteral("本期参考数量"),
                                                         QStringLiteral("本期均价"), QStringLiteral("本期金额")},
                        QStringLiteral("HisStock"), true);
        c += stockGroup(QStringLiteral("当前库存余额"), {QStringLiteral("库存数量"), QStringLiteral("库存辅助数量"), QStringLiteral("参考库存数量"),
                                                         QStringLiteral("成本均价"), QStringLiteral("库存金额")},
                        QStringLiteral("Stock"), true);
        c += stockGroup(QStringLiteral("期初库存"), {QStringLiteral("期初数量"), QStringLiteral("期初辅助数量"), QStringLiteral("期初参考数量"),
                                                     QStringLiteral("期初均价"), QStringLiteral("期初金额")},
                        QStringLiteral("InitStock"), true);
        // The requisitions are shown to everyone, their reference quantity too.
        c += stockGroup(QStringLiteral("领料数据"), {QStringLiteral("领料数量"), QStringLiteral("领料辅助数量"), QStringLiteral("参考领料数量"),
                                                     QStringLiteral("领料均价"), QStringLiteral("领料金额")},
                        QStringLiteral("Receive"), false, false);
        return c;
    }
    case '1': case '2': {
        // Borrowing and lending share one layout. A field is the figure, then Borrow or Lend, then
        // the suffix, so 借出还回 reads QuantityLendBack. groups and suffix are indexed by the same g
        // and must keep the same order.
        const bool in = k == QLatin1Char('1');
        const QString w = in ? QStringLiteral("Borrow") : QStringLiteral("Lend");
        const QStringList groups = in ? QStringList{QStringLiteral("借进"), QStringLiteral("借进还出"), QStringLiteral("借转采购")}
                                      : QStringList{QStringLiteral("借出"), QStringLiteral("借出还回"), QStringLiteral("借转销售")};
        const QStringList suffix = in ? QStringList{QString(), QStringLiteral("Back"), QStringLiteral("Buy")}
                                      : QStringList{QString(), QStringLiteral("Back"), QStringLiteral("Sell")};
        QList<Column> c = wareColumns(false);
        // Each group adds four columns and has no price. With the eleven ware columns and the two
        // remainders behind the loop, the list has 11 + 12 + 2 = 25 columns.
        for (int g = 0; g < 3; ++g) {
            const QString s = w + suffix[g];
            c << Column{groups[g] + QLatin1Char('|') + groups[g] + QStringLiteral("数量"), QStringLiteral("Quantity") + s, Value::Quantity}
              << Column{groups[g] + QLatin1Char('|') + groups[g] + QStringLiteral("辅助数量"), QStringLiteral("Quantity") + s, Value::Text, false, false, 2}
              << Column{groups[g] + QLatin1Char('|') + QStringLiteral("参考") + groups[g] + QStringLiteral("数量"), QStringLiteral("ReferQuantity") + s,
                        Value::Quantity, true}
              << Column{groups[g] + QLatin1Char('|') + groups[g] + QStringLiteral("金额"), QStringLiteral("SumTo") + s, Value::Amount, false, true};
        }
        c << Column{QStringLiteral("剩余库存"), QStringLiteral("Quantity") + w + QStringLiteral("Stock"), Value::Quantity}
          << Column{QStringLiteral("剩余金额"), QStringLiteral("SumTo") + w + QStringLiteral("Stock"), Value::Amount};
        return c;
    }
    case 'I': case 'O': {
        const bool buy = k == QLatin1Char('I');
        const QString g = buy ? QStringLiteral("进货数据|") : QStringLiteral("销售数据|");
        const QString w = buy ? QStringLiteral("进货") : QStringLiteral("销售");
        return {col("单位编号", "CodeName"),
                col("单位全名", "LongName"),
                col("单位电话", "Telephone"),
                col("单位邮编", "PostalCode"),
                col("单位联系人", "Linkman"),
                col("单位税号", "TAXNUMBER"),
                col("单位开户行", "BankAcount"),
                Column{g + w + QStringLiteral("数量"), QStringLiteral("Quantity"), Value::Quantity},
                Column{g + QStringLiteral("参考") + w + QStringLiteral("数量"), QStringLiteral("ReferQuantity"), Value::Quantity, true},
                Column{g + w + QStringLiteral("均价"), QStringLiteral("Price"), Value::Price, false, buy},
                Column{g + w + QStringLiteral("金额"), QStringLiteral("SumTo"), Value::Amount, false, buy},
                Column{g + QStringLiteral("税额"), QStringLiteral("TaxAtion"), Value::Amount, false, buy},
                Column{g + QStringLiteral("含税单价"), QStringLiteral("TaxPrice"), Value::Price, false, buy},
                Column{g + QStringLiteral("价税合计"), QStringLiteral("TaxSumTo"), Value::Amount, false, buy},
                Column{g + QStringLiteral("抽成额"), QStringLiteral("LevyRateSumTo"), Value::Amount},
                Column{g + w + QStringLiteral("次数"), QStringLiteral("NCOUNT"), Value::Quantity}};
    }
    default:
        return {};
    }
}

// Item 1 wants every listed quantity to be zero and joins with AND; item 2 wants at least one that
// is not and joins with OR. A row of kind A with BuyQuantity 0, SaleQuantity 3 and StockQuantity 0
// therefore passes only item 2. Other item numbers give no filter.
QString ZeroFilter(QChar k, int Item)
{
    if (Item != 1 && Item != 2)
        return QString();
    const bool zero = Item == 1;
    QStringList fields;
    switch (k.unicode()) {
    // A ware that was only given away still counts as moved: Quantity 0 with ZPQuantity 2 passes
    // item 2.
    case 'S':
        return zero ? QStringLiteral("Quantity = 0 And ZPQuantity =0") : QStringLiteral("Quantity <> 0 Or ZPQuantity<>0");
    case 'A': fields = {QStringLiteral("BuyQuantity"), QStringLiteral("SaleQuantity"), QStringLiteral("StockQuantity")}; break;
    case '1': fields = {QStringLiteral("QuantityBorrow"), QStringLiteral("QuantityBorrowBack"), QStringLiteral("QuantityBorrowBuy")}; break;
    case '2': fields = {QStringLiteral("QuantityLend"), QStringLiteral("QuantityLendBack"), QStringLiteral("QuantityLendSell")}; break;
    default: return zero ? QStringLiteral("Quantity = 0") : QStringLiteral("Quantity <> 0");
    }
    // For kind 1 and item 1 the result is "QuantityBorrow = 0 AND QuantityBorrowBack = 0 AND
    // QuantityBorrowBuy = 0".
    for (QString& f : fields)
        f += zero ? QStringLiteral(" = 0") : QStringLiteral(" <> 0");
    return fields.join(zero ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
}

// An unknown kind gives 1, because partners is false by default.
int RecordLinkColumn(QChar k)
{
    return KindOf(k).partners ? 2 : 1;
}

// These letters are the ones KindOf marks as purchase, so the two must be kept in agreement. Any
// other letter, known or not, gets the sale boxes.
bool PurchaseChoice(QChar k)
{
    return k == QLatin1Char('B') || k == QLatin1Char('I') || k == QLatin1Char('J');
}

// Both tables follow the box order of BoxType: for kind 'I', box 2 is 进货入库单 here and 112 there.
// The range test must come before the lookup, since Box - 1 is used as an index unchecked.
QString BoxCaption(QChar k, int Box)
{
    static const char* buy[9] = {"估价入库单", "进货入库单", "进货退货单", "借转进货单", "受托结算单", "进货换货单", "配送入库单", "配送入库退货单", "费用分摊单"};
    static const char* sale[9] = {"销售出库单", "销售退货单", "借转销售单", "委托结算单", "销售组合单", "销售换货单", "配送出库单", "配送出库退货单", ""};
    if (Box < 1 || Box > 9)
        return QString();
    return QString::fromUtf8(PurchaseChoice(k) ? buy[Box - 1] : sale[Box - 1]);
}

// 0 means "no type" both for a number outside 1 to 9 and for box 9 of the sale kinds, so a caller
// cannot tell the two apart.
int BoxType(QChar k, int Box)
{
    static const int buy[9] = {122, 112, 113, 163, 156, 119, 224, 225, 150};
    static const int sale[9] = {115, 116, 166, 152, 121, 120, 226, 227, 0};
    if (Box < 1 || Box > 9)
        return 0;
    return PurchaseChoice(k) ? buy[Box - 1] : sale[Box - 1];
}

// The conditional binds last: boxes 1 to 8 are true for any kind, and otherwise the result is
// whether this is box 9 of a purchase kind.
bool BoxVisible(QChar k, int Box)
{
    return Box >= 1 && Box <= 8 ? true : Box == 9 && PurchaseChoice(k);
}

QString ChoiceSection(QChar k)
{
    return QStringLiteral("SelectBillTypeBox") + QString(k);
}

// The key repeats for every kind and is unique only together with ChoiceSection. Changing either
// text leaves the saved choices unread.
QString ChoiceKey(int Box)
{
    return QStringLiteral("SelectBillType%1").arg(Box);
}

} // namespace salestat
