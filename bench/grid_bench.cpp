// The string grid with a large bill: filling 100,000 rows × 20 columns by column ID,
// sorting by one column and painting one screen, beside the raw baseline of filling a
// plain std::vector<QString> of the same size with the same texts. Prints the ratio of
// the fill to the baseline, the sort and paint times, and the memory each fill took.
#include "uStringExGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <malloc.h>

namespace {

// With kCols this makes 2,000,000 cells, enough for the cost of a single cell to stand out from
// fixed costs.
constexpr int kRows = 100000;
constexpr int kCols = 20;

// Texts of the fill: a row number, names and numbers, made the same way for both sides.
inline QString cellText(int r, int c)
{
    // Four kinds of text by column. Row 5 gives "5" in column 0, "商品5" in column 1, (185 + 2) %
    // 10000 / 100.0 = 1.87 in column 2 and (65 + 3) % 500 = 68 in column 3.
    switch (c % 4) {
    case 0: return QString::number(r);
    case 1: return QStringLiteral("商品") + QString::number(r % 977);
    case 2: return QString::number((r * 37 + c) % 10000 / 100.0);
    default: return QString::number((r * 13 + c) % 500);
    }
}

// Bytes in use on the heap (what a fill allocated, whatever the allocator keeps for reuse).
long heapKb()
{
    // Large blocks, such as the vector's buffer, are mapped separately by the allocator and
    // counted in hblkhd, so both fields are needed.
    const struct mallinfo2 mi = mallinfo2();
    return long((mi.uordblks + mi.hblkhd) / 1024);
}

// Column c gets the ID 100 + (c * 7) % 20: column 1 has 107, column 3 has 101. As 7 and 20 share
// no factor, the twenty IDs are distinct. The fills and sorts below repeat the formula, so a
// change here has to be made there too.
std::unique_ptr<TStringExGrid> makeGrid()
{
    auto g = std::make_unique<TStringExGrid>();
    g->SetColCount(kCols);
    // Row 0 is the heading, which is why the loops below run from 1 to kRows.
    g->SetRowCount(kRows + 1);
    // IDs that differ from positions, as bill grids have them.
    for (int c = 0; c < kCols; ++c)
        g->GridCols()->Items(c)->ColIndex = 100 + (c * 7) % kCols;
    for (int c = 0; c < kCols; ++c)
        g->GridCols()->Items(c)->SetCaption(c % 5 == 2 ? QStringLiteral("单价|第%1列").arg(c)
                                                       : QStringLiteral("第%1列").arg(c));
    // Column 2 is the one that the number sort orders and that paintBench changes.
    g->GridCols()->Items(2)->SetDataTypePro(dpQuantity);
    g->GridCols()->Items(3)->SetDataTypePro(dpQuantity);
    return g;
}

// Addresses every cell by its ID, so the cost of finding the column is part of what the fill
// measures.
void fillGrid(TStringExGridCore& g)
{
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            g.SetCellByColID(100 + (c * 7) % kCols, r, cellText(r, c));
}

// Filled by record() and read by main() under the same literal names; a name that was never
// recorded reads as 0.
std::map<std::string, double> g_ms; // milliseconds per iteration, by benchmark
// Each turn overwrites its entry, so the last fill's figure is the one printed.
std::map<std::string, long> g_kb;   // memory grown by one fill

// Called after the timing loop, with the sum of the benchmark's own clock readings. Those leave
// out the set-up and clean-up that the loops do between them.
void record(benchmark::State& state, const char* name, double totalMs)
{
    g_ms[name] = totalMs / double(state.iterations());
}

void BM_FillBaselineVector(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const long before = heapKb();
        const auto t0 = std::chrono::steady_clock::now();
        // The allocation falls inside the timed stretch, while the grid of the counterpart is made
        // before its clock starts.
        std::vector<QString> cells(size_t(kRows) * kCols);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                cells[size_t(r - 1) * kCols + size_t(c)] = cellText(r, c);
        // Keeps the compiler from dropping a fill whose result nobody reads.
        benchmark::DoNotOptimize(cells.data());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Taken while the cells are still alive, otherwise the growth would have gone again.
        g_kb["vector"] = heapKb() - before;
        state.PauseTiming();
        cells = {};
        state.ResumeTiming();
    }
    record(state, "fill_baseline", total);
}
// The number of turns is fixed because one fill is long; left alone, the library would choose the
// count itself.
BENCHMARK(BM_FillBaselineVector)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FillGridByColID(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each turn starts from a fresh, empty grid; refilling a full one would measure replacing
        // texts, not storing them.
        auto g = makeGrid();
        const long before = heapKb();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        fillGrid(*g);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        g_kb["grid"] = heapKb() - before;
        // Destroyed while the timer is paused, so freeing the cells is not charged to the fill.
        g.reset();
        state.ResumeTiming();
    }
    record(state, "fill_grid", total);
}
BENCHMARK(BM_FillGridByColID)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same fills with texts made beforehand: what storing alone costs.
const std::vector<QString>& textPool()
{
    // Built once, at the first call, and kept until the program ends. Both store benchmarks fetch
    // it before their loops, so making it is never timed. Row r, column c lies at (r - 1) * 20 +
    // c: row 2, column 3 is entry 23.
    static const std::vector<QString> pool = [] {
        std::vector<QString> v(size_t(kRows) * kCols);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                v[size_t(r - 1) * kCols + size_t(c)] = cellText(r, c);
        return v;
    }();
    return pool;
}

void BM_StoreBaselineVector(benchmark::State& state)
{
    const auto& pool = textPool();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<QString> cells(pool.size());
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                cells[size_t(r - 1) * kCols + size_t(c)] = pool[size_t(r - 1) * kCols + size_t(c)];
        // QString copies share their text, so this measures storing handles and counting
        // references, not copying characters.
        benchmark::DoNotOptimize(cells.data());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        cells = {};
        state.ResumeTiming();
    }
    record(state, "store_baseline", total);
}
BENCHMARK(BM_StoreBaselineVector)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Counterpart of the vector store above: the same pool in the same order, but each cell goes
// through the grid's lookup by column ID.
void BM_StoreGridByColID(benchmark::State& state)
{
    const auto& pool = textPool();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = makeGrid();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                g->SetCellByColID(100 + (c * 7) % kCols, r, pool[size_t(r - 1) * kCols + size_t(c)]);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    record(state, "store_grid", total);
}
BENCHMARK(BM_StoreGridByColID)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One column of twenty written: the store grows with the cells, not with the grid's size.
void BM_FillGridSparse(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto g = makeGrid();
        const long before = heapKb();
        state.ResumeTiming();
        for (int r = 1; r <= kRows; ++r)
            g->SetCellByColID(100, r, cellText(r, 0));
        state.PauseTiming();
        g_kb["grid_sparse"] = heapKb() - before;
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillGridSparse)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The column gets new random numbers before each sort, because sorting again what the last turn
// had sorted would measure an easy case.
void BM_SortByNumberColumn(benchmark::State& state)
{
    auto g = makeGrid();
    fillGrid(*g);
    // The fixed seed gives the same texts in every run, and BM_SortBaselineVector uses the same
    // seed and formula, so both sort the same values.
    std::mt19937 rng(7);
    const int col = g->IndexOfColID(100 + (2 * 7) % kCols);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Values run from 0 to 999.99 in steps of 0.01. Drawing 100,000 of them from as many
        // possible ones produces plenty of equal keys.
        for (int r = 1; r <= kRows; ++r)
            g->SetCells(col, r, QString::number(int(rng() % 100000) / 100.0));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        g->SortByCol(col);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "sort_number", total);
}
BENCHMARK(BM_SortByNumberColumn)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Raw baseline of the sort: the same texts in a vector, read as numbers and stably sorted.
void BM_SortBaselineVector(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::vector<QString> texts(kRows);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& t : texts)
            t = QString::number(int(rng() % 100000) / 100.0);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // Each text is parsed once here; converting inside the comparison would repeat it for
        // every pair compared.
        std::vector<std::pair<double, int>> keyed(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            keyed[i] = {texts[i].toDouble(), int(i)};
        // Compares the number alone, so equal numbers keep their earlier order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<QString> sorted(texts.size());
        // The row numbers carried through the sort bring the texts into order. Just one column is
        // moved here.
        for (size_t i = 0; i < keyed.size(); ++i)
            sorted[i] = texts[size_t(keyed[i].second)];
        // The sorted texts become the vector's content, and the next turn overwrites them with new
        // numbers.
        texts.swap(sorted);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "sort_baseline", total);
}
BENCHMARK(BM_SortBaselineVector)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// As in the number sort, the column is rewritten while paused. With 977 different texts over
// 100,000 rows, each occurs about 102 times, so equal keys are the normal case.
void BM_SortByTextColumn(benchmark::State& state)
{
    auto g = makeGrid();
    fillGrid(*g);
    std::mt19937 rng(11);
    const int col = g->IndexOfColID(100 + (1 * 7) % kCols);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= kRows; ++r)
            g->SetCells(col, r, QStringLiteral("商品") + QString::number(rng() % 977));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        g->SortByCol(col);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "sort_text", total);
}
BENCHMARK(BM_SortByTextColumn)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Paints the filled grid into an image of the viewport's size. The window is shown and its events
// are handled first, so that the viewport has its final size when the image is made.
void paintBench(benchmark::State& state, const char* name, bool cellChange)
{
    auto g = makeGrid();
    g->SetDrawFooter(true);
    fillGrid(*g);
    g->resize(1280, 800);
    g->show();
    QApplication::processEvents();
    QImage image(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The first paint counts the footer totals from nothing; the timed ones follow it.
        QPainter p(&image);
        // The painter ends with this block; a QImage accepts only one active painter at a time.
        g->PaintGrid(p, image.rect());
    }
    // Also supplies the text of the changed cell: it grows each turn, so the cell gets a new value
    // rather than the one it already holds.
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // A changed cell, timed with the paint after it: its column's footer total follows it.
        if (cellChange)
            g->SetCells(2, 1, QString::number(total));
        QPainter p(&image);
        g->PaintGrid(p, image.rect());
        // Ended before the clock is read, so that finishing the drawing is counted.
        p.end();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, name, total);
}

// Raw baseline of the paint: the same screen of cells filled and their texts drawn in a loop.
void BM_PaintBaseline(benchmark::State& state)
{
    // Sixty filled rows are enough: the loop below draws rows 0 to 42, as 42 * 19 = 798 is the
    // last multiple under 800, and columns 0 to 19.
    std::vector<QString> cells(size_t(kRows) * kCols);
    for (int r = 1; r <= 60; ++r)
        for (int c = 0; c < kCols; ++c)
            cells[size_t(r - 1) * kCols + size_t(c)] = cellText(r, c);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&image);
        for (int r = 0; r * 19 < 800; ++r)
            for (int c = 0; c * 65 < 1280; ++c) {
                // One pixel less than the 65 x 19 step each way leaves a gap where grid lines
                // would be.
                const QRect cell(c * 65, r * 19, 64, 18);
                p.fillRect(cell, r % 2 ? Qt::white : QColor(0xE8, 0xFF, 0xEC));
                p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, cells[size_t(r) * kCols + size_t(c % kCols)]);
            }
        p.end();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "paint_baseline", total);
}
BENCHMARK(BM_PaintBaseline)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_PaintOneScreen(benchmark::State& state) { paintBench(state, "paint", false); }
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_PaintAfterACellChange(benchmark::State& state) { paintBench(state, "paint_changed", true); }
BENCHMARK(BM_PaintAfterACellChange)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

// Runs the benchmarks first and then prints its own summary from the two maps. A filter on the
// command line can leave benchmarks out, so each section first checks that its figure was
// recorded.
int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept, so the grid can also be measured on a
    // real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the library's own options out of the arguments, so it must come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double base = g_ms["fill_baseline"];
    std::printf("\n%d rows x %d columns\n", kRows, kCols);
    if (base > 0 && g_ms.count("fill_grid"))
        std::printf("fill by column ID      %8.1f ms   baseline vector<QString> %8.1f ms   ratio %.2fx (aim <= 3x)\n",
                    g_ms["fill_grid"], base, g_ms["fill_grid"] / base);
    // Gives 0 when the baseline did not run, instead of dividing by zero. Reading a missing name
    // also inserts it with 0, so the count() tests look at the grid's own name, not the
    // baseline's.
    auto ratio = [](const char* a, const char* b) { return g_ms[b] > 0 ? g_ms[a] / g_ms[b] : 0.0; };
    if (g_ms.count("store_grid"))
        std::printf("store made texts by ID  %7.1f ms   baseline vector<QString> %8.1f ms   ratio %.2fx\n",
                    g_ms["store_grid"], g_ms["store_baseline"], ratio("store_grid", "store_baseline"));
    if (g_ms.count("sort_number"))
        std::printf("sort by a number column %7.1f ms   (aim < 200 ms)   baseline vector sort %7.1f ms   ratio %.2fx\n",
                    g_ms["sort_number"], g_ms["sort_baseline"], ratio("sort_number", "sort_baseline"));
    if (g_ms.count("sort_text"))
        std::printf("sort by a text column   %7.1f ms   (aim < 200 ms)\n", g_ms["sort_text"]);
    if (g_ms.count("paint"))
        std::printf("repaint one screen      %7.2f ms   (aim < 16 ms)    baseline fill+drawText %7.2f ms   ratio %.2fx\n",
                    g_ms["paint"], g_ms["paint_baseline"], ratio("paint", "paint_baseline"));
    if (g_ms.count("paint_changed"))
        std::printf("cell change and repaint %7.2f ms   (aim < 16 ms)    baseline fill+drawText %7.2f ms   ratio %.2fx\n",
                    g_ms["paint_changed"], g_ms["paint_baseline"], ratio("paint_changed", "paint_baseline"));
    // The grid figures read as 0 here if their benchmarks were filtered out.
    if (g_kb.count("vector"))
        std::printf("heap: vector %ld KiB, grid %ld KiB (ratio %.2fx), grid with 1 of %d columns written %ld KiB\n",
                    g_kb["vector"], g_kb["grid"], g_kb["vector"] > 0 ? double(g_kb["grid"]) / g_kb["vector"] : 0.0,
                    kCols, g_kb["grid_sparse"]);
    return 0;
}
