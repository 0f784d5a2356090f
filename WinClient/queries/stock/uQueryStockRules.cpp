/*
 * Holds the decisions of the stock queries as plain functions of their arguments, with no state,
 * no widgets and no server calls. The stock status form takes its price columns, row filter, red
 * rows and batch refusals from here.
 */
#include "uQueryStockRules.h"

TPriceBasis PriceBasisOf(int Basis)
{
    // From basis 2 on, the amount field's number is one less than the basis: basis 5 pairs
    // PriceRetail with SumTo4. Only bases 1 and 6 and the fallback are masked, so an unknown value
    // does not reveal cost figures.
    switch (Basis) {
    case 1: return {QStringLiteral("&1.库存成本价"), QStringLiteral("成本均价"), QStringLiteral("CostPrice"), QStringLiteral("SumTo"), true};
    case 2: return {QStringLiteral("&2.预设售价1"), QStringLiteral("预设售价1"), QStringLiteral("prepPrice1"), QStringLiteral("SumTo1"), false};
    case 3: return {QStringLiteral("&3.预设售价2"), QStringLiteral("预设售价2"), QStringLiteral("prepPrice2"), QStringLiteral("SumTo2"), false};
    case 4: return {QStringLiteral("&4.预设售价3"), QStringLiteral("预设售价3"), QStringLiteral("prepPrice3"), QStringLiteral("SumTo3"), false};
    case 5: return {QStringLiteral("&5.零售价"), QStringLiteral("零售价"), QStringLiteral("PriceRetail"), QStringLiteral("SumTo4"), false};
    case 6: return {QStringLiteral("&6.最近折后进价"), QStringLiteral("最近折后进价"), QStringLiteral("IntoPrice"), QStringLiteral("SumTo5"), true};
    default: return {QString(), QString(), QStringLiteral("CostPrice"), QStringLiteral("SumTo"), true};
    }
}

QString StockDisplayFilter(int Item)
{
    switch (Item) {
    case 0: return QStringLiteral(" Quantity = 0 ");
    case 1: return QStringLiteral(" Quantity <> 0 ");
    default: return QString();
    }
}

bool IsBelowStockLimit(double WarningDown, double Quantity)
{
    // Zero means no limit is set. The comparison is strict: with a limit of 10, a quantity of 9 is
    // red and 10 is not.
    return WarningDown != 0 && WarningDown > Quantity;
}

QString BatchButtonRefusal(const QString& StoreFilter, const QString& RowNo, int CostingMode)
{
    // The first reason that applies is the one shown, so a missing store is reported before a
    // class row.
    if (StoreFilter == QLatin1String("%"))
        return QStringLiteral("当查看批次详情时，必须选择一个仓库！");
    if (RowNo.contains(QStringLiteral(" ↓")))
        return QStringLiteral("不能查看某类商品的批次详情！");
    if (CostingMode == 0)
        return QStringLiteral("该商品成本算法是加权平均法，不能查看批次！");
    return QString();
}

QString SpreadLevelUp(const QString& Node)
{
    const QString n = Node.trimmed();
    if (n.isEmpty() || n == QLatin1String("00000"))
        return QString();
    // "0000100002" gives "00001"; a node of five characters or fewer gives the root.
    if (n.size() > 5)
        return n.left(n.size() - 5);
    return QStringLiteral("00000");
}

TBatchButtons BatchButtonsOf(QChar Kind, QChar Mode)
{
    TBatchButtons b;
    // Mode is taken in either case, while Kind is compared with a capital D.
    const char m = char(Mode.toUpper().unicode());
    if (Kind == QLatin1Char('D')) {
        b.Select = m == 'S' || m == 'A' || m == 'W';
        b.Add = m == 'A';
        return b;
    }
    // Mode 'W' edits batches and selects none here, unlike kind 'D' above; mode 'R' gets no button
    // in either branch.
    b.Select = m == 'S' || m == 'A';
    b.Add = m == 'A' || m == 'W';
    b.Edit = m == 'W';
    b.Delete = m == 'W';
    return b;
}

QString BatchTableOf(QChar Kind)
{
    switch (Kind.toUpper().unicode()) {
    case 'I': return QStringLiteral("AAAAAFB");
    case 'D': return QStringLiteral("AAAAAEQ");
    default: return QStringLiteral("AAAAAEY");
    }
}

bool BatchRowSelectable(QChar Mode, const QString& FirstCell)
{
    return Mode.toUpper() == QLatin1Char('S') || !FirstCell.trimmed().isEmpty();
}

QString BatchSavePosition(const QString& PositionID)
{
    const QString p = PositionID.trimmed();
    return p == QLatin1String("%") || p == QLatin1String("00000") ? QString() : p;
}
