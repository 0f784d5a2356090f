/*
 * Holds the rules of the stock distribution apart from any window. DistributionRowsOf copies a
 * filled grid into rows, DistributionLevel picks the rows to show under a node, and
 * DistributionRowTexts turns a picked row into cell texts. The caption functions decide from the
 * text alone how a figure column is grouped, rounded and masked. Node ids grow by five characters
 * a level, with "00000" as the root.
 */
#include "uQueryStockDistributeRules.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uStringExGridCore.h"

namespace {
const QString kRoot = QStringLiteral("00000");
// The order matters: DistributionTotalsOf takes quantity, average and amount from positions 0, 1
// and 2.
const QStringList kTotalNames{QStringLiteral("合计数量"), QStringLiteral("成本均价"), QStringLiteral("合计金额"),
                              QStringLiteral("合计参考数量")};
constexpr int kFirstTreeFigure = 18;
} // namespace

std::shared_ptr<const TDistRows> DistributionRowsOf(const TStringExGridCore& g, int FigureCount)
{
    auto rows = std::make_shared<TDistRows>();
    // Row 0 is the heading. Rows without a SelfID are left out, so positions in the result need
    // not match grid rows.
    for (int r = 1; r < g.RowCount(); ++r) {
        TDistRow d;
        d.SelfID = g.GetCells(3, r).trimmed();
        if (d.SelfID.isEmpty())
            continue;
        d.Code = g.GetCells(1, r);
        d.Name = g.GetCells(2, r);
        d.NodeSum = g.GetCells(5, r).trimmed().toInt();
        d.ParentID = g.GetCells(6, r).trimmed();
        d.Standard = g.GetCells(9, r);
        d.Type = g.GetCells(10, r);
        d.Area = g.GetCells(11, r);
        d.Barcode = g.GetCells(15, r);
        d.Retail = g.GetCells(16, r);
        d.IntoPrice = g.GetCells(17, r);
        d.Figures.resize(size_t(std::max(0, FigureCount)));
        // Figures are read from consecutive columns starting at 18; a text that is no number
        // becomes 0.
        for (int k = 0; k < FigureCount; ++k)
            d.Figures[size_t(k)] = g.GetCells(kFirstTreeFigure + k, r).trimmed().toDouble();
        rows->push_back(std::move(d));
    }
    return rows;
}

const QStringList& DisplayZeroItems()
{
    static const QStringList items{QStringLiteral("全部显示行"), QStringLiteral("只等于0的行"), QStringLiteral("不等于0的行")};
    return items;
}

// Returns positions in Rows, in their order, not copies; they hold only as long as Rows is
// unchanged.
std::vector<int> DistributionLevel(const TDistRows& Rows, const QString& Node, bool ListMode, int DisplayZero)
{
    std::vector<int> out;
    const QString node = Node.trimmed().isEmpty() ? kRoot : Node.trimmed();
    for (int i = 0; i < int(Rows.size()); ++i) {
        const TDistRow& r = Rows[size_t(i)];
        if (ListMode) {
            // List mode drops rows that have children and keeps those at any depth below the node:
            // for "00001" a row whose parent is "0000100002" stays. Without it only direct
            // children pass.
            if (r.NodeSum > 0 || (node != kRoot && !r.ParentID.startsWith(node)))
                continue;
        } else if (r.ParentID != node) {
            continue;
        }
        const double first = r.Figures.empty() ? 0 : r.Figures.front();
        // Only the first figure decides, after rounding, so a remainder too small to show counts
        // as zero. A row without figures counts as zero too.
        const bool zero = RoundToKind(1, first) == 0;
        if ((DisplayZero == dzZeroOnly && !zero) || (DisplayZero == dzNonZero && zero))
            continue;
        out.push_back(i);
    }
    return out;
}

QString DistributionLevelUp(const QString& Node)
{
    const QString node = Node.trimmed();
    if (node.isEmpty() || node == kRoot)
        return QString();
    // Cuts off the last level: "0000100002" gives "00001", and "00001" gives the root. The root
    // itself gives an empty text, meaning there is no level above.
    return node.size() <= 5 ? kRoot : node.left(node.size() - 5);
}

QString DistributionFigureCaption(const QString& Name, int FigureCount)
{
    // The totals stay outside the group heading, and a single figure needs none.
    if (FigureCount <= 1 || kTotalNames.contains(Name))
        return Name;
    return QStringLiteral("分仓库数据|") + Name;
}

int DistributionFigureKind(const QString& Caption)
{
    // A store's column holds its stock quantity, whatever the store is called.
    if (Caption.contains(QStringLiteral("数量")) || Caption.startsWith(QStringLiteral("分仓库数据|")))
        return 1;
    if (Caption.contains(QStringLiteral("均价")))
        return 2;
    if (Caption.contains(QStringLiteral("金额")))
        return 3;
    return 0;
}

bool DistributionColumnMasked(int Col, const QString& Caption)
{
    if (Col == dcIntoPrice)
        return true;
    return Col >= dcFirstFigure && (Caption.contains(QStringLiteral("均价")) || Caption.contains(QStringLiteral("金额")));
}

TDistTotals DistributionTotalsOf(const QStringList& FigureNames)
{
    // A missing name gives -1, which DistributionRowTexts checks before it uses the positions.
    TDistTotals t;
    t.Quantity = int(FigureNames.indexOf(kTotalNames[0]));
    t.Average = int(FigureNames.indexOf(kTotalNames[1]));
    t.Amount = int(FigureNames.indexOf(kTotalNames[2]));
    return t;
}

std::vector<QString> DistributionRowTexts(const TDistRow& Row, int N, const TDistTotals& Totals, bool Quotient)
{
    // An arrow after the number marks a row with children, as in "3 ↓". The texts before the
    // figures must stay as many as dcFirstFigure, or the average below lands in the wrong column.
    std::vector<QString> t{QString::number(N) + (Row.NodeSum >= 1 ? QStringLiteral(" ↓") : QString()),
                           Row.Code, Row.Name, Row.Standard, Row.Type, Row.Area, Row.Barcode, Row.Retail, Row.IntoPrice};
    for (double v : Row.Figures)
        t.push_back(RoundToKindStr(1, v));
    // The positions index Row.Figures directly, so Totals must come from the same list of figure
    // names as the row.
    if (Quotient && Totals.Quantity >= 0 && Totals.Average >= 0 && Totals.Amount >= 0) {
        const double q = Row.Figures[size_t(Totals.Quantity)];
        // Amount 50 over quantity 4 replaces the average with 12.5, then rounded. A quantity that
        // rounds to 0 keeps the average the row came with, which also avoids dividing by zero.
        if (RoundToKind(1, q) != 0)
            t[size_t(dcFirstFigure + Totals.Average)] = RoundToKindStr(1, Row.Figures[size_t(Totals.Amount)] / q);
    }
    return t;
}
