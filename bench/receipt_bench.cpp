// A 200-record receipt from a text template (3 detail lines of 6 cells, 10 detail tags): the
// fill beside the raw baseline of padding the same texts directly, and the whole print through
// the print queue into a file. Prints the fill's ratio to the baseline.
#include "ClientDataSet.h"
#include "RatioReporter.h"
#include "uPosPrinter.h"
#include "uSysHelpers.h"

#include "CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The fixture and the direct baseline both loop to this count, so each side handles 200 records of
// 3 detail lines, 600 lines in all.
constexpr int kRecords = 200;
const char* const kFields[10] = {"LineNO", "CodeName", "LongName", "Standard", "Unit", "Qty", "Price", "Discount", "Total", "Memo"};

// The text depends on nothing but the record and field number, so the data set and
// BM_ReceiptPadDirect get the same values without sharing storage. Total is the price times the
// quantity: record 9 has quantity 9 % 7 + 1 = 3 and price 12.5 + 9 = 21.50, so its total is 64.50.
// Fields without a case of their own take three letters of the name and the record number, such as
// "Lin9" for LineNO.
QString value(int r, int f)
{
    switch (f) {
    case 2: return QStringLiteral("商品名称") + QString::number(r);
    case 5: return QString::number(r % 7 + 1);
    case 6: return QString::number(12.5 + r % 10, 'f', 2);
    case 8: return QString::number((12.5 + r % 10) * (r % 7 + 1), 'f', 2);
    default: return QString::fromLatin1(kFields[f]).left(3) + QString::number(r);
    }
}

// Holds the records, the template file and the tag texts that the three benchmarks share. The
// printers are given a plain pointer to ds, so the fixture has to outlive them. dir is declared
// first because the constructor writes into it, and its folder goes when the fixture does.
struct Fixture
{
    QTemporaryDir dir;
    TClientDataSet ds;
    QString cells[3][6];
    Fixture()
    {
        SetExeDir(dir.path());
        for (const char* f : kFields)
            ds.AddFieldDef(QLatin1String(f), wire::FieldType::String, 40);
        ds.CreateDataSet();
        for (int r = 0; r < kRecords; ++r) {
            QVariantList row;
            for (int f = 0; f < 10; ++f)
                row << value(r, f);
            ds.AppendRecord(row);
        }
        // Each detail line: six cells, each holding one or two tags and room for the value.
        const int tagOf[3][6] = {{0, 1, 2, 2, 2, 2}, {3, 4, 5, 6, 7, 8}, {9, 0, 1, 3, 4, 9}};
        QString text = QStringLiteral("#H[BillNumber]          \n");
        for (int l = 0; l < 3; ++l) {
            QStringList line;
            for (int c = 0; c < 6; ++c) {
                // The tag is kept without the four blanks that the template cell gets after it, so
                // the baseline adds 4 to its length: "[Qty]" is 5 characters and its cell 9 wide.
                cells[l][c] = QLatin1Char('[') + QLatin1String(kFields[tagOf[l][c]]) + QLatin1Char(']');
                line << cells[l][c] + QStringLiteral("    ");
            }
            text += QStringLiteral("#D") + line.join(QLatin1Char(';')) + QLatin1Char('\n');
        }
        text += QStringLiteral("#F[CUTTING]\n");
        QDir().mkpath(dir.filePath(QStringLiteral("Report")));
        QFile f(dir.filePath(QStringLiteral("Report/POSMODAL.TXT")));
        f.open(QIODevice::WriteOnly);
        f.write(EncodeGbk(text));
    }
    // Gives a fresh printer everything FillTemplate needs. A header tag carries its finished text
    // after the semicolon, a detail tag the name of the field to read. Loading the template here
    // keeps reading the file out of the timed loops.
    void setUp(TPosPrinter& p)
    {
        p.SetDataSet(&ds);
        p.HeaderTags << QStringLiteral("[BillNumber];LS2026050400001");
        for (const char* f : kFields)
            p.DetailTags << QLatin1Char('[') + QLatin1String(f) + QStringLiteral("];") + QLatin1String(f);
        p.SetPrintPort(dir.filePath(QStringLiteral("receipt.txt")));
        p.LoadTemplate();
    }
};

Fixture& fixture()
{
    // Built on the first call and then shared. Each benchmark calls this before its timing loop,
    // so writing the records and the template is not measured.
    static Fixture f;
    return f;
}

void BM_ReceiptFill(benchmark::State& state)
{
    Fixture& f = fixture();
    TPosPrinter p;
    f.setUp(p);
    for (auto _ : state) {
        p.FillTemplate();
        benchmark::DoNotOptimize(p.OutputLines.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // The data set belongs to the shared fixture and the next benchmark's printer uses it again,
    // so this printer lets go of it before it is destroyed.
    p.SetDataSet(nullptr);
}
BENCHMARK(BM_ReceiptFill)->Unit(benchmark::kMillisecond);

// The same lines made directly: the record's values padded to their cells' widths.
void BM_ReceiptPadDirect(benchmark::State& state)
{
    Fixture& f = fixture();
    // Must stay equal to the table in Fixture: it picks the values, while f.cells gives the
    // widths. If the two differ, the baseline pads other texts than the template prints.
    const int tagOf[3][6] = {{0, 1, 2, 2, 2, 2}, {3, 4, 5, 6, 7, 8}, {9, 0, 1, 3, 4, 9}};
    for (auto _ : state) {
        QStringList out;
        // The header cell is 22 wide: 12 characters of "[BillNumber]" and the 10 blanks after it
        // in the template.
        out << QStringLiteral("LS2026050400001").leftJustified(22);
        for (int r = 0; r < kRecords; ++r)
            for (int l = 0; l < 3; ++l) {
                QString line;
                for (int c = 0; c < 6; ++c)
                    line += TPosPrinter::FullString(value(r, tagOf[l][c]), QLatin1Char(' '), int(f.cells[l][c].size()) + 4);
                out << line;
            }
        out << QStringLiteral("[CUTTING]");
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ReceiptPadDirect)->Unit(benchmark::kMillisecond);

void BM_ReceiptQueueToFile(benchmark::State& state)
{
    Fixture& f = fixture();
    TPosPrinter p;
    f.setUp(p);
    for (auto _ : state) {
        p.FillTemplate();
        p.RunPrintThread();
        // Waiting inside the loop makes each iteration include its own printing and keeps jobs
        // from piling up behind the next fill.
        WaitPrintQueuesIdle(10000);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    p.SetDataSet(nullptr);
}
// Wall-clock time is used because the time this thread spends waiting for the queue does not show
// in its CPU time.
BENCHMARK(BM_ReceiptQueueToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The pair is matched by name, measured benchmark first and baseline second, so renaming
    // either function means changing it here too.
    bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{{"BM_ReceiptFill", "BM_ReceiptPadDirect"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
