/*
 * Works out a list of stock changes over a period, with figures per ware and movement group summed
 * up a ware tree. `BuildData` writes them all to one data grid, together with the hidden tree ids.
 * It goes back from the current stock to the closing stock, and from there to the opening stock.
 * `ViewRows` then picks the rows to show and `ViewCell` gives their texts, so changing the node or
 * the filter needs no new calculation. Outgoing figures keep the movements' own sign in the data
 * grid; `ViewCell` turns it round for display.
 */
#include "uWareChangeListRules.h"
#include "BillTypeQueries.h"
#include "uMathPublic.h"
#include "uStringExGridCore.h"
#include <array>
#include <bitset>
#include <cmath>

namespace changelist {

namespace {

const QString kRoot = QStringLiteral("00000");

// The group names of each side in column order; "" for the totals, added below.
const char* const kInNames[] = {"进货", "估价入库", "销售退货", "生产入库", "报溢", "易耗品赔偿", "退料", "同价调拨入库", "变价调拨入库",
                                "自营店同价配送入库", "自营店变价配送入库", "委托代销退货", "受托收货", "获赠", nullptr, "易耗品退还",
                                "发货退货", "调价入库", "借进", "借出还回", "维修入库", "维修返回", "进货换货入库", "销售换货入库",
                                "配送入库", "配送出库退货", nullptr};
// The index is the movement group, the same on both sides. The empty places, 14 and 26 for
// incoming and 24 and 26 for outgoing, have their captions written out in `buildCaptions`, which
// must catch them before a name is read.
const char* const kOutNames[] = {"销售", "配件", "进货退货", "生产出库", "报损", "易耗品报损", "领料", "同价调拨出库", "变价调拨出库",
                                 "自营店同价配送出库", "自营店变价配送出库", "销售发货", "委托代销", "受托退货", "赠送", "其它出库",
                                 "易耗品领用", "调价出库", "借进还出", "借出", "维修出库", "维修返厂", "进货换货出库", "销售换货出库",
                                 nullptr, "配送出库", nullptr};

QStringList buildCaptions()
{
    QStringList c{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("产地"),
                  QStringLiteral("单位"), QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("条码"), QStringLiteral("品牌"),
                  QStringLiteral("备注"), QStringLiteral("上期存|上期数量"), QStringLiteral("上期存|上期参考数量"),
                  QStringLiteral("上期存|上期金额")};
    // The wide space keeps the captions of group 26 apart from those of incoming group 14 and
    // outgoing group 15, which otherwise read the same. Trimming the captions would make them
    // equal.
    const QString ideo = QString(QChar(0x3000));
    auto group = [&c](const QString& side, const QString& q, const QString& r, const QString& a) {
        c << side + q << side + r << side + a;
    };
    const QString in = QStringLiteral("本期入库|"), out = QStringLiteral("本期出库|");
    for (int i = 0; i < billtypes::kMovementGroups; ++i) {
        if (i == 14) {
            group(in, QStringLiteral(" 其它入库数量 "), QStringLiteral("其它入库参考数量"), QStringLiteral(" 其它入库金额 "));
        } else if (i == 26) {
            group(in, QStringLiteral("其它入库数量") + ideo, QStringLiteral("其它入库参考数量") + ideo, QStringLiteral("其它入库金额") + ideo);
        } else {
            const QString n = QString::fromUtf8(kInNames[i]);
            group(in, n + QStringLiteral("数量"), n + QStringLiteral("参考数量"), n + QStringLiteral("金额"));
        }
    }
    group(in, QStringLiteral("合计入库数量"), QStringLiteral("合计入库参考数量"), QStringLiteral("合计入库金额"));
    for (int i = 0; i < billtypes::kMovementGroups; ++i) {
        if (i == 24) {
            group(out, QStringLiteral("配送入库退货数量"), QStringLiteral("配送入库退货参考数量"), QStringLiteral("配送入库退货出库金额"));
        } else if (i == 26) {
            group(out, QStringLiteral("其它出库数量") + ideo, QStringLiteral("其它出库参考数量") + ideo, QStringLiteral("其它出库金额") + ideo);
        } else {
            const QString n = QString::fromUtf8(kOutNames[i]);
            group(out, n + QStringLiteral("数量"), n + QStringLiteral("参考数量"), n + QStringLiteral("金额"));
        }
    }
    group(out, QStringLiteral("合计出库数量"), QStringLiteral("合计出库参考数量"), QStringLiteral("合计出库金额"));
    c << QStringLiteral("本期存|本期数量") << QStringLiteral("本期存|本期参考数量") << QStringLiteral("本期存|本期金额");
    return c;
}

// The part below the group title: "上期存|上期金额" gives "上期金额", and a caption without a bar is returned
// whole.
QString lower(const QString& caption)
{
    const int bar = int(caption.indexOf(QLatin1Char('|')));
    return bar < 0 ? caption : caption.mid(bar + 1);
}

// A row's figures while they are gathered: the value of each column and whether any movement
// reached it (a cell nothing reached stays blank).
struct Figures
{
    std::array<double, cColumns> v{};
    std::bitset<cColumns> set;
    void add(int col, double x, int kind)
    {
        // Rounded after each addition so that small binary errors do not pile up over many
        // movements. The column is marked even if the sum comes to 0, so such a cell is written
        // and not left blank.
        v[size_t(col)] = RoundToKind(kind, v[size_t(col)] + x);
        set.set(size_t(col));
    }
};

// The three columns of a movement: its group by type and sign; a type no group names goes to the
// other groups by its sign, so that no movement is lost to the opening.
int columnOf(int billType, double quantity)
{
    // The result is the first of three columns: quantity, reference quantity and amount. Incoming
    // group 2, for example, starts at `cFirstIn` + 6. For a type without a group, a quantity of 0
    // counts as outgoing.
    billtypes::MovementGroup g = billtypes::MovementGroupOf(billType, quantity);
    if (g.group < 0) {
        g.in = quantity > 0;
        g.group = billtypes::kMovementGroups - 1;
    }
    return (g.in ? cFirstIn : cFirstOut) + 3 * g.group;
}

} // namespace

const QStringList& Captions()
{
    static const QStringList c = buildCaptions();
    return c;
}

// Tells how a column is rounded: 1 for quantities, reference quantities included, 3 for amounts
// and 0 for text or a column out of range. It goes by the caption, so a changed title can change
// the rounding.
int ColumnKind(int Col)
{
    if (Col < 1 || Col >= cColumns)
        return 0;
    const QString l = lower(Captions()[Col]);
    if (l.contains(QStringLiteral("数量")))
        return 1;
    return l.contains(QStringLiteral("金额")) ? 3 : 0;
}

bool IsReferColumn(int Col)
{
    return Col >= 0 && Col < cColumns && Captions()[Col].contains(QStringLiteral("参考"));
}

// Goes by position, as the figures come in threes from `cOpen` on with the amount last. With the
// opening at 10 to 12, the amounts are at 12, 15, 18 and so on.
bool IsAmountColumn(int Col)
{
    return Col >= cOpen + 2 && Col < cColumns && (Col - cOpen - 2) % 3 == 0;
}

// `Wares` must list each parent before its children, and the other three lists must follow the
// order of `Wares`; otherwise parents are wrong or entries are not found. Rows count from 1 as in
// the grid, and 0 stands for no row.
void BuildData(TStringExGridCore& Grid, const std::vector<Ware>& Wares, const std::vector<Move>& Moves, const std::vector<Stock>& After,
               const std::vector<Stock>& Current)
{
    const int n = int(Wares.size());
    std::vector<Figures> f(static_cast<size_t>(n));
    std::vector<int> parentRow(static_cast<size_t>(n) + 1, 0);
    // A row's parent is the latest row one level up; deeper trees than the ids allow are none.
    std::array<int, 64> levels{};
    for (int i = 1; i <= n; ++i) {
        const int level = std::clamp(Wares[size_t(i - 1)].NodeIndex, 0, int(levels.size()) - 1);
        // Levels 1, 2, 3, 2 in rows 1 to 4 give the parents 0, 1, 2, 1: row 4 finds row 1 as the
        // latest row of level 1.
        parentRow[size_t(i)] = level > 1 ? levels[size_t(level - 1)] : 0;
        if (level >= 1)
            levels[size_t(level)] = i;
    }
    // Rows of the three answers come in the list's order: each search goes on from the last match.
    auto finder = [&]() {
        return [&, at = 1](const QString& ware) mutable {
            for (int r = at; r <= n; ++r)
                if (Wares[size_t(r - 1)].SelfID == ware) {
                    // The position stays on the match, so further entries of the same ware are
                    // found at once. A ware that is not found leaves it unchanged and its entry is
                    // skipped. As the search never goes back, each list needs a finder of its own.
                    at = r;
                    return r;
                }
            return 0;
        };
    };
    auto addUp = [&](int row, int col, double q, double rq, double amount, double sign) {
        // The figures go to the ware and to each of its ancestors, so a group row holds the sum of
        // everything below it.
        for (int r = row; r > 0; r = parentRow[size_t(r)]) {
            Figures& x = f[size_t(r - 1)];
            x.add(col, sign * q, 1);
            x.add(col + 1, sign * rq, 1);
            x.add(col + 2, sign * amount, 3);
        }
    };
    auto find = finder();
    for (const Move& m : Moves)
        if (const int row = find(m.WareID.trimmed()))
            addUp(row, columnOf(m.BillType, m.Quantity), m.Quantity, m.ReferQuantity, m.SumTo, 1);
    auto findAfter = finder();
    // Movements after the period are taken off and the current stock is added, both in the closing
    // columns: a stock of 100 with 20 received since then gives a closing of 80.
    for (const Stock& s : After)
        if (const int row = findAfter(s.WareID.trimmed()))
            addUp(row, cClose, s.Quantity, s.ReferQuantity, s.SumTo, -1);
    auto findStock = finder();
    for (const Stock& s : Current)
        if (const int row = findStock(s.WareID.trimmed()))
            addUp(row, cClose, s.Quantity, s.ReferQuantity, s.SumTo, 1);

    Grid.ClearData();
    Grid.SetColCount(kDataColumns);
    Grid.SetRowCount(n + 2);
    for (int i = 1; i <= n; ++i) {
        const Ware& w = Wares[size_t(i - 1)];
        Figures& x = f[size_t(i - 1)];
        // Totals over every group, the other groups included; the opening is what the closing
        // was before the period's movements. A total or opening of 0 is blank.
        for (int k = 0; k < 3; ++k) {
            const int kind = k == 2 ? 3 : 1;
            double in = 0, out = 0;
            for (int g = 0; g < billtypes::kMovementGroups; ++g) {
                in += x.v[size_t(cFirstIn + 3 * g + k)];
                out += x.v[size_t(cFirstOut + 3 * g + k)];
            }
            in = RoundToKind(kind, in);
            out = RoundToKind(kind, out);
            x.v[size_t(cInTotal + k)] = in;
            x.v[size_t(cOutTotal + k)] = out;
            x.set[size_t(cInTotal + k)] = in != 0;
            x.set[size_t(cOutTotal + k)] = out != 0;
            // Outgoing figures are negative, so subtracting them adds them back: closing 80, in 50
            // and out -30 give an opening of 60.
            const double open = RoundToKind(kind, x.v[size_t(cClose + k)] - in - out);
            x.v[size_t(cOpen + k)] = open;
            x.set[size_t(cOpen + k)] = open != 0;
        }
        const QString texts[] = {w.CodeName, w.LongName, w.Area, w.Unit, w.Standard, w.Type, w.Barcode, w.Brand, w.Memo};
        for (int c = 0; c < 9; ++c)
            Grid.SetCells(c + 1, i, texts[c]);
        for (int c = cOpen; c < cColumns; ++c)
            if (x.set[size_t(c)])
                Grid.SetCells(c, i, RoundToKindStr(ColumnKind(c) == 3 ? 3 : 1, x.v[size_t(c)]));
        Grid.SetCells(kParentID, i, w.ParentID);
        Grid.SetCells(kSelfID, i, w.SelfID);
        Grid.SetCells(kNodeSum, i, QString::number(w.NodeSum));
        Grid.SetCells(kParentIndexID, i, w.ParentIndexID);
        Grid.SetCells(kParentRow, i, QString::number(parentRow[size_t(i)]));
    }
}

const QStringList& DisplayItems()
{
    static const QStringList items{QStringLiteral("显示全部"), QStringLiteral("显示不为零"), QStringLiteral("显示有变动")};
    return items;
}

std::vector<int> ViewRows(const TStringExGridCore& Data, const QString& Node, bool List, int Display)
{
    std::vector<int> out;
    const QString node = Node.trimmed().isEmpty() ? kRoot : Node.trimmed();
    // A blank cell reads as 0, so a figure left blank by `BuildData` counts as zero.
    auto zero = [&Data](int c, int r) { return Data.GetCells(c, r).trimmed().toDouble() == 0; };
    for (int r = 1; r < Data.RowCount(); ++r) {
        const QString self = Data.GetCells(kSelfID, r).trimmed();
        if (self.isEmpty())
            continue;
        // Both filters look at quantities only; a row whose amount alone is not zero is left out.
        // Group rows are judged by their summed figures.
        if (Display == dcNonZero && zero(cClose, r))
            continue;
        if (Display == dcChanged && zero(cInTotal, r) && zero(cOutTotal, r))
            continue;
        // The tree view shows the node's direct children. The list view shows only wares without
        // children, at any depth, whose id begins with the node's id; the root takes them all
        // without comparing ids.
        if (!List) {
            if (Data.GetCells(kParentID, r).trimmed() != node)
                continue;
        } else if (Data.GetCells(kNodeSum, r).toInt() >= 1 || (node != kRoot && !self.startsWith(node))) {
            continue;
        }
        out.push_back(r);
    }
    return out;
}

QString ViewCell(const TStringExGridCore& Data, int Row, int Col)
{
    const QString t = Data.GetCells(Col, Row);
    if (Col < cFirstOut || Col >= cClose)
        return t;
    // In the outgoing columns, totals included, -30 is shown as 30, and both a blank and a 0 are
    // shown as blank.
    const double v = -t.trimmed().toDouble();
    return v == 0 ? QString() : RoundToKindStr(ColumnKind(Col) == 3 ? 3 : 1, v);
}

} // namespace changelist
