/*
 * Supplies the fixed tables and the arithmetic behind the sales reports, free of widgets and
 * datasets. Callers look up a kind's table by its letter, then format shares, margins and
 * averages, build filter texts or pick chart points from plain values. The consignment roll-up is
 * the one routine that changes its input: it links rows to their classes, adds the figures upwards
 * and then derives the class prices. Apart from the two lookup tables, which are built once, no
 * state is kept between calls.
 */
#include "uSalesReportRules.h"
#include "uMathPublic.h"
#include <cmath>

namespace salesreport {

namespace {

// Figures closer to 0 than this count as nothing, so a residue of 0.000001 left by floating-point
// sums does not pass for a real amount.
constexpr double kEps = 0.00001;

QList<RankColumn> partnerColumns(const QString& code, const QString& name)
{
    return {{code, QStringLiteral("CodeName")},          {name, QStringLiteral("LongName")},
            {QStringLiteral("联系电话"), QStringLiteral("Telephone")}, {QStringLiteral("单位邮编"), QStringLiteral("PostalCode")},
            {QStringLiteral("联系人"), QStringLiteral("Linkman")},     {QStringLiteral("单位税号"), QStringLiteral("TAXNUMBER")},
            {QStringLiteral("银行及账号"), QStringLiteral("BankAcount")}};
}

// The numbers in each entry depend on its lists and must change with them. Column 0 is left free,
// so firstFigure is the count of columns plus 1, and columnCount is firstFigure plus the eight
// figures plus the extras. Kind 'E' has 5 columns and 2 extras: firstFigure 6, columnCount 6 + 8 +
// 2 = 16. The entries are filled by position, in the order of RankKind's fields.
QList<RankKind> rankKinds()
{
    const QString ranking = QStringLiteral("请选择排行比较时间"), settle = QStringLiteral("请选择结款统计时间");
    const QList<RankColumn> supplier = partnerColumns(QStringLiteral("供应商编号"), QStringLiteral("供应商名称"));
    const QList<RankColumn> settleExtras{{QStringLiteral("累计扣款金额"), QStringLiteral("DeductSumTo")},
                                         {QStringLiteral("累计应付金额"), QStringLiteral("AllPaySumTo")},
                                         {QStringLiteral("累计已付金额"), QStringLiteral("PaySumTo")},
                                         {QStringLiteral("已销未付"), QString()}};
    // An empty field name means the column has no dataset field named for it. Here that holds for
    // the payable total too, while settleExtras names AllPaySumTo for it.
    const QList<RankColumn> entrustExtras{{QStringLiteral("优惠金额"), QStringLiteral("DisSumTo")},
                                          {QStringLiteral("累计应付金额"), QString()},
                                          {QStringLiteral("累计已付金额"), QStringLiteral("PaySumTo")},
                                          {QStringLiteral("已销未付"), QString()}};
    return {
        {QLatin1Char('P'), QStringLiteral("商品销售排行榜"), ranking, QLatin1Char('P'), 1, 17, 9,
         {{QStringLiteral("商品编号"), QStringLiteral("CodeName")}, {QStringLiteral("商品名称"), QStringLiteral("LongName")},
          {QStringLiteral("商品规格"), QStringLiteral("STANDARD")}, {QStringLiteral("商品型号"), QStringLiteral("WareTYPE")},
          {QStringLiteral("商品产地"), QStringLiteral("ProducingArea")}, {QStringLiteral("商品单位"), QStringLiteral("UNITNAME")},
          {QStringLiteral("辅助单位"), QStringLiteral("UNIT2")}, {QStringLiteral("单位关系"), QStringLiteral("UNITRATE1")}},
         {}, {QStringLiteral("tbDetail"), QStringLiteral("tbPicture")}},
        {QLatin1Char('B'), QStringLiteral("客户销售排行榜"), ranking, QLatin1Char('B'), 1, 17, 8,
         partnerColumns(QStringLiteral("客户编号"), QStringLiteral("客户名称")),
         {{QStringLiteral("销售数据|抽成额"), QStringLiteral("LevyRateSumTo")}}, {QStringLiteral("tbDetail")}},
        {QLatin1Char('E'), QStringLiteral("职员销售排行榜"), ranking, QLatin1Char('E'), 1, 16, 6,
         {{QStringLiteral("职员编号"), QStringLiteral("CodeName")}, {QStringLiteral("职员全名"), QStringLiteral("LongName")},
          {QStringLiteral("电话"), QStringLiteral("Telephone")}, {QStringLiteral("地址"), QStringLiteral("ADDRESS")},
          {QStringLiteral("备注"), QStringLiteral("Memo")}},
         {{QStringLiteral("利润额提成"), QStringLiteral("ProfitBounty")}, {QStringLiteral("销售额提成"), QStringLiteral("SaleBounty")}},
         {QStringLiteral("tbDetail"), QStringLiteral("cbxTcPrice")}},
        {QLatin1Char('K'), QStringLiteral("仓库销售排行榜"), ranking, QLatin1Char('K'), 1, 12, 4,
         {{QStringLiteral("仓库编号"), QStringLiteral("CodeName")}, {QStringLiteral("仓库全名"), QStringLiteral("LongName")},
          {QStringLiteral("备注"), QStringLiteral("Memo")}},
         {}, {}},
        {QLatin1Char('C'), QStringLiteral("会员卡销售排行榜"), ranking, QChar(), 1, 20, 12,
         {{QStringLiteral("会员卡号"), QStringLiteral("CardNo")}, {QStringLiteral("卡类型"), QStringLiteral("MemberTypeName")},
          {QStringLiteral("发卡日期"), QStringLiteral("HandOutDate")}, {QStringLiteral("有效止期"), QStringLiteral("ValidDate")},
          {QStringLiteral("卡状态"), QStringLiteral("CardState")}, {QStringLiteral("持有者"), QStringLiteral("HolderName")},
          {QStringLiteral("会员电话"), QStringLiteral("HolderTel")}, {QStringLiteral("会员地址"), QStringLiteral("HolderAdd")},
          {QStringLiteral("证件号码"), QStringLiteral("HolderID")}, {QStringLiteral("往来单位全名"), QStringLiteral("ClientName")},
          {QStringLiteral("单据类型"), QStringLiteral("BillClass")}},
         {}, {}},
        {QLatin1Char('G'), QStringLiteral("供应商销售排行榜"), ranking, QLatin1Char('B'), 5, 16, 8, supplier, {}, {QStringLiteral("tbDetail")}},
        {QLatin1Char('T'), QStringLiteral("联销供应商销售结款统计表"), settle, QChar(), 5, 20, 8, supplier, settleExtras,
         {QStringLiteral("tbSellDetail"), QStringLiteral("tbPayDetail")}},
        {QLatin1Char('S'), QStringLiteral("受托供应商销售结款统计表"), settle, QChar(), 5, 20, 8, supplier, entrustExtras,
         {QStringLiteral("tbSellDetail"), QStringLiteral("tbPayDetail")}},
    };
}

} // namespace

const RankKind* RankKindOf(QChar Kind)
{
    // The list is static so that the returned pointer stays valid after the call. The comparison
    // is case-sensitive: 'p' finds nothing.
    static const QList<RankKind> kinds = rankKinds();
    for (const RankKind& k : kinds)
        if (k.kind == Kind)
            return &k;
    return nullptr;
}

QStringList RankFigureCaptions()
{
    return {QStringLiteral("销售数据|销售数量"), QStringLiteral("销售数据|销售金额"), QStringLiteral("销售数据|价税合计"),
            QStringLiteral("销售数据|成本金额"), QStringLiteral("销售数据|税额"),     QStringLiteral("销售数据|销售比重%"),
            QStringLiteral("销售数据|利润额"),   QStringLiteral("销售数据|利润比重%")};
}

QString SalesShareText(double RowAmount, double TotalAmount)
{
    // The row is tested before the total, so an empty row in an empty report shows "0.00%" and not
    // a blank. A row of 25 in a total of 200 gives "12.50%".
    if (std::fabs(RowAmount) < kEps)
        return QStringLiteral("0.00%");
    if (TotalAmount == 0)
        return QString();
    return QString::number(RowAmount / TotalAmount * 100, 'f', 2) + QLatin1Char('%');
}

QString ProfitShareText(double RowProfit, double TotalProfit)
{
    // The total is tested first here, the reverse of SalesShareText: with no total profit even a
    // row of none stays blank.
    if (std::fabs(TotalProfit) < kEps)
        return QString();
    if (std::fabs(RowProfit) <= kEps)
        return QStringLiteral("0.00%");
    return QString::number(RowProfit / TotalProfit * 100, 'f', 2) + QLatin1Char('%');
}

std::optional<QString> RankLevelUp(const QString& FirstRowID)
{
    // IDs grow by five characters a level. The rows on show share a parent five characters
    // shorter, and the level above is filtered by that parent's own parent, hence ten characters
    // off: "000010000200003" gives "00001".
    const QString id = FirstRowID.trimmed();
    if (id.size() <= 5)
        return std::nullopt;
    // Cutting ten characters here would leave an empty filter, so the root's ID is given instead.
    if (id.size() == 10)
        return QStringLiteral("00000");
    return id.left(id.size() - 10);
}

QString RankQuantityFilter(int Item)
{
    switch (Item) {
    case 1: return QStringLiteral("Quantity<>0");
    case 2: return QStringLiteral("Quantity>0");
    case 3: return QStringLiteral("Quantity<0");
    case 4: return QStringLiteral("Quantity=0");
    default: return QString();
    }
}

void RollUpConsignRows(QList<ConsignRow>& Rows)
{
    // lastAt[k] is the latest row seen at level k, so a row's class is the latest one a level
    // higher. This relies on tree order, with every class ahead of its members.
    QList<int> lastAt(16, -1);
    for (int v = 0; v < Rows.size(); ++v) {
        ConsignRow& r = Rows[v];
        const int k = r.nodeIndex;
        r.parentRow = k > 1 && k - 1 < lastAt.size() ? lastAt[k - 1] : -1;
        if (k > 0 && k < lastAt.size())
            lastAt[k] = v;
        // Only rows with nodeSum 0 pass their figures up. Each reaches all its ancestors directly,
        // so adding class rows as well would count members twice.
        if (r.nodeSum != 0)
            continue;
        // Each figure adds up at its kind's decimals, as the cells show it.
        static const int kinds[11] = {1, 2, 3, 1, 1, 2, 3, 1, 3, 3, 3};
        // A parent always has a smaller index than its child, so this walk ends at -1. The two
        // price figures are summed along with the rest, but those sums mean nothing and are
        // replaced below.
        for (int p = r.parentRow; p >= 0; p = Rows[p].parentRow)
            for (int f = 0; f < 11; ++f)
                Rows[p].f[f] = RoundToKind(kinds[f], Rows[p].f[f] + r.f[f]);
    }
    // A class's prices: what its members shipped and settled, over how many.
    for (ConsignRow& r : Rows) {
        // This must wait until all members are added. Wares of 2 for 20 and 3 for 60 make a class
        // of 5 for 80, price 16, not the 30 that summing the prices 10 and 20 would give.
        if (r.nodeSum == 0)
            continue;
        r.f[cfShipPrice] = r.f[cfShipQty] != 0 ? RoundToKind(2, r.f[cfShipSum] / r.f[cfShipQty]) : 0;
        r.f[cfSetPrice] = r.f[cfSetQty] != 0 ? RoundToKind(2, r.f[cfSetSum] / r.f[cfSetQty]) : 0;
    }
}

bool PassesSettlement(int Item, double Shipped, double Remaining)
{
    // Absolute values let negative quantities count as shipped or remaining too.
    if (Item == 1)
        return std::fabs(Shipped) > kEps && std::fabs(Remaining) > kEps;
    if (Item == 2)
        return std::fabs(Shipped) > kEps && std::fabs(Remaining) < kEps;
    return true;
}

bool WareListPasses(int Item, bool NoZeroShipped, const QString& Prefix, const QString& SelfID, double Shipped, double Open)
{
    if (!Prefix.trimmed().isEmpty() && !SelfID.startsWith(Prefix.trimmed()))
        return false;
    // Both settlement choices already demand a shipped quantity above 0, so NoZeroShipped matters
    // only for the choice of every ware.
    if (Item == 1)
        return Open > 0 && Shipped > 0;
    if (Item == 2)
        return Open <= 0 && Shipped > 0;
    return !NoZeroShipped || Shipped > 0;
}

int CostBillTypeOf(int Item)
{
    // Positions match CostBillTypeItems: item 2, 销售退货单, is type 116. A new entry belongs at the
    // same place in both lists, and the bound of 9 below must grow with them.
    static const int types[] = {0, 115, 116, 166, 152, 121, 120, 226, 227};
    return Item >= 0 && Item < 9 ? types[Item] : 0;
}

QStringList CostBillTypeItems()
{
    return {QStringLiteral("全部单据"), QStringLiteral("销售单"),     QStringLiteral("销售退货单"),
            QStringLiteral("借出转销售单"), QStringLiteral("委托结算单"), QStringLiteral("销售组合单"),
            QStringLiteral("销售换货单"), QStringLiteral("配送出库单"), QStringLiteral("配送出库退货单")};
}

QString CostBillTypeFilter(int BillType)
{
    // Type 116 gives "(BillType=116)"; type 0, every bill, gives an empty filter.
    return BillType > 0 ? QStringLiteral("(BillType=") + QString::number(BillType) + QLatin1Char(')') : QString();
}

const BusinessKind* BusinessKindOf(QChar Kind)
{
    static const QList<BusinessKind> kinds{
        {QLatin1Char('Y'), QStringLiteral("业务年报分析"), QStringLiteral("日期"), QStringLiteral("月份"), QStringLiteral("年报"),
         QStringLiteral("横坐标: 月(会计期间)"), true},
        {QLatin1Char('M'), QStringLiteral("业务月报分析"), QStringLiteral("月份"), QStringLiteral("日期"), QStringLiteral("月报"),
         QStringLiteral("横坐标: 日期"), true},
        {QLatin1Char('D'), QStringLiteral("业务日报分析"), QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("日报"),
         QStringLiteral("横坐标: 单据编号"), false},
    };
    for (const BusinessKind& k : kinds)
        if (k.kind == Kind)
            return &k;
    return nullptr;
}

QString MarginText(double Profit, double Sales)
{
    // Only an exact 0 is blank, without the tolerance the ranking shares use. A profit of 25 on
    // sales of 200 gives "12.5000%".
    return Sales == 0 ? QString() : QString::asprintf("%.4f", Profit / Sales * 100) + QLatin1Char('%');
}

QString ProfitPartText(double Profit, double TotalProfit)
{
    return TotalProfit == 0 ? QString() : QString::asprintf("%.2f", Profit / TotalProfit * 100) + QLatin1Char('%');
}

QString AverageAmountText(double Sales, double Bills)
{
    return Bills == 0 ? QStringLiteral("0") : RoundToKindStr(3, Sales / Bills);
}

QString AverageItemsText(double Rows, double Bills)
{
    return Bills == 0 ? QString() : RoundToKindStr(3, Rows / Bills);
}

std::optional<QList<ChartPoint>> ChartPoints(const QStringList& Labels, const QStringList& Cells)
{
    QList<ChartPoint> out;
    for (int r = 0; r < Cells.size(); ++r) {
        // Labels may be shorter than Cells: value() then yields an empty label and the point is
        // still kept.
        const QString cell = Cells.at(r).trimmed();
        const QString label = Labels.value(r).trimmed();
        if (cell.isEmpty() || label == QStringLiteral("合计"))
            continue;
        bool ok = false;
        const double v = cell.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        out << ChartPoint{label, v};
    }
    // With no usable cells this is an empty list, which callers can tell apart from the nullopt of
    // a bad cell.
    return out;
}

} // namespace salesreport
