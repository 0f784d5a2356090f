// One quantity edit in a full 50-row bill (the row calculation, the totals over all rows and the
// footer's texts) and merging the 50 rows, beside the same arithmetic on plain doubles.
#include "BenchTiming.h"
#include "uBillCalc.h"
#include "uBillRows.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <cmath>
#include <cstdio>

namespace {

// Ware ids repeat after 25 rows, so rows 1 and 26 are both W1 and rows 25 and 50 both W0; these
// pairs are what the merge joins. Grid row r and rows[r] describe the same line, so both need at
// least 51 entries.
void fill(TStringExGrid& g, TBillRows& rows)
{
    for (int r = 1; r <= 50; ++r) {
        rows[size_t(r)].WareID = QStringLiteral("W%1").arg(r % 25);
        g.SetCellByColID(BillColName, r, QStringLiteral("ware %1").arg(r % 25));
        g.SetCellByColID(BillColQuantity, r, QString::number(r));
        g.SetCellByColID(BillColPrice, r, QStringLiteral("12.5"));
        g.SetCellByColID(BillColDiscount, r, QStringLiteral("0.9"));
        g.SetCellByColID(BillColTax, r, QStringLiteral("13"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt loads its platform
    // plugin. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ResetKindDecimals();
    SetSizeColumnCount(1);
    TStringExGrid g;
    TBillRows rows(52);
    InitBillGrid(&g, rows, 112, 1, {}, {}, nullptr, false);
    g.SetRowCount(52);
    fill(g, rows);
    TBillCalcEnv e;
    e.BillType = 112;
    e.Item = [](int) { return false; };
    e.Right = [](int, int) { return true; };
    QString footer;
    // The footer is captured by reference and printed at the end, so it shows the text of the
    // latest call.
    e.Totals = [&] {
        const TBillTotals t = SumBillTotals(&g);
        footer = RoundToKindStr(3, t.SumTo) + QLatin1Char(' ') + RoundToKindStr(3, t.DiscountSumTo) + QLatin1Char(' ')
                 + RoundToKindStr(3, t.TaxSumTo);
    };
    constexpr int kReps = 200;
    // Shared by both edit loops, so the second carries on at 200.
    int k = 0;
    const double editUs = bench::bestUs(kReps, [&] {
        // Rows cycle every 50 edits and quantities every 97, so a row never gets the same quantity
        // twice running: row 1 gets 2 first and 52 fifty edits later.
        e.CurRow = 1 + k % 50;
        // Read before the new quantity overwrites the cell.
        e.OldCellText = g.GetCellByColID(BillColQuantity, e.CurRow);
        g.SetCellByColID(BillColQuantity, e.CurRow, QString::number(1 + (++k % 97)));
        CalcBillRow(&g, rows, BillColQuantity, e);
    });
    // The same arithmetic on doubles: one row derived, fifty rows summed.
    double q[51], p[51], s[51], ds[51], ts[51];
    for (int i = 1; i <= 50; ++i) {
        q[i] = i;
        p[i] = 12.5;
    }
    // Volatile, so the compiler cannot drop the sums as unused.
    volatile double sink = 0;
    const double plainUs = bench::bestUs(kReps, [&] {
        const int r = 1 + k % 50;
        q[r] = 1 + (++k % 97);
        // Amounts round to two decimals and prices to four. The first pass has quantity 8: 12.5 *
        // 8 = 100, discounted price 11.25 and amount 90, taxed price 12.7125 and amount 101.70.
        s[r] = std::round(p[r] * q[r] * 100) / 100;
        const double dp = std::round(p[r] * 0.9 * 10000) / 10000;
        ds[r] = std::round(dp * q[r] * 100) / 100;
        ts[r] = std::round(std::round(1.13 * dp * 10000) / 10000 * q[r] * 100) / 100;
        double a = 0, b = 0, c = 0;
        for (int i = 1; i <= 50; ++i) {
            a += s[i];
            b += ds[i];
            c += ts[i];
        }
        sink = a + b + c;
    });
    (void)sink;
    // Each run refills first, because a merged grid has no equal rows left to join; the figure
    // therefore includes the refill.
    const double mergeUs = bench::bestUs(20, [&] {
        fill(g, rows);
        MergeEqualRows(&g, rows);
    });
    std::printf("one quantity edit in a 50-row bill (row, totals, footer): %.1f us (aim < 2000)\n", editUs);
    std::printf("the same on plain doubles: %.2f us\n", plainUs);
    std::printf("refill and merge 50 rows into 25: %.1f us (aim < 2000)\n", mergeUs);
    std::printf("footer: %s\n", qPrintable(footer));
    return 0;
}
