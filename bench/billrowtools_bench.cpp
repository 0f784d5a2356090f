// The bill row tools against a real server and real files.
// 1. A barcode scanned into the barcode box of a bill form (100,000 wares in the account set,
//    bills of 50 rows): Enter to the recalculated row, p50 and p99 over 1,000 scans, beside the
//    bare server calls the scan makes (the ware look-up and its stock, each with its fetch, the
//    row calculation's setting and multi-unit text: six round trips).
// 2. A sheet of 10,000 bill rows read for the import: .xls beside a bare FreeXL loop over every
//    cell, .xlsx beside unzipping the sheet and shared strings plus a bare XML walk over them.
#include "ClientLogin.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MasterDataFixture.h"
#include "TestServer.h"
#include "helper_rowtools.h"
#include "uBillBarCodeInput.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSheetReader.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <freexl.h>
#include <zip.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

template<class F>
double bestMs(int reps, F&& f)
{
    double best = 1e18;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, msSince(t0));
    }
    return best;
}

void scans()
{
    testkit::TestServer server;
    if (!server.serveWithoutLogin()) {
        std::printf("server did not start\n");
        return;
    }
    testkit::buildMasterDataFixture(server, 100000);
    TDataModule1 dm;
    DataModule1 = &dm;
    if (!testkit::logInClient(dm, server)) {
        std::printf("login failed\n");
        return;
    }
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    SysConfigCache[77] = SysConfigCache[9] = SysConfigCache[172] = true;
    seam::scriptModal(true);
    TfrmRowToolBill form;
    form.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    form.StockID = QStringLiteral("00001");
    TfrmBillBarCodeInput box(&form);
    box.Setup(&form, 112);
    const int total = 1000;
    std::vector<double> scan, bare;
    for (int i = 0; i < total; ++i) {
        if (i % 50 == 0)
            ClearBillRows(form.Rows, form.MainGrid);
        const QString code = QStringLiteral("69%1").arg(1 + (i * 97) % 100000, 11, 10, QLatin1Char('0'));
        const auto t0 = Clock::now();
        box.edtBarCode->setText(code);
        box.edtBarCodeEnter();
        scan.push_back(msSince(t0));
        // The same six round trips, bare: the look-up with its fetch, the stock with its fetch.
        const auto t1 = Clock::now();
        int result = -1;
        dm.TryCall(disp::FindWare, GetOperatorID(), GetCompanyID(), EditionCode, 1, QString(), code, Var(result));
        dm.TryOpen(dm.QueryDataSet);
        const QString ware = dm.QueryDataSet->FieldByName(QStringLiteral("SelfID"))->AsString();
        dm.QueryDataSet->Close();
        dm.TryCall(disp::OpenWareStockQty, GetOperatorID(), GetCompanyID(), ware, QStringLiteral("00001"), QString(), 0, 3,
                   Var(result));
        dm.TryOpen(dm.QueryDataSet);
        dm.QueryDataSet->Close();
        // The row calculation's two: the figure mode setting and the multi-unit text of the quantity.
        QVariant value;
        dm.TryCall(disp::GetConfigValue, QStringLiteral("BillFigureMode"), Var(value));
        QString text;
        dm.TryCall(disp::FormatMultiUnitQty, GetOperatorID(), GetCompanyID(), ware, 0, 1.0, Var(text), Var(result));
        bare.push_back(msSince(t1));
    }
    const double p50 = percentile(scan, 0.5), p99 = percentile(scan, 0.99);
    const double b50 = percentile(bare, 0.5), b99 = percentile(bare, 0.99);
    std::printf("barcode Enter to recalculated row (100,000 wares, 50-row bills, %d scans)\n", total);
    std::printf("  scan  p50 %7.3f ms  p99 %7.3f ms\n", p50, p99);
    std::printf("  bare  p50 %7.3f ms  p99 %7.3f ms\n", b50, b99);
    std::printf("  ratio p50 %5.2fx  p99 %5.2fx\n", p50 / b50, p99 / b99);
    seam::scriptModal(false);
    DataModule1 = nullptr;
}

// Processor time of this thread, in milliseconds.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

bool writeWorkbooks(const QString& dir, int rows)
{
    const QString script = QStringLiteral(R"(
import sys, xlwt, openpyxl
d, n = sys.argv[1], int(sys.argv[2])
cap = ["商品编号", "条码", "数量", "单价", "备注"]
rows = [["W%06d" % i, "69%011d" % i, i % 7 + 1, 1.5 + i % 90, "行%d" % i] for i in range(1, n + 1)]
b = xlwt.Workbook(encoding="utf-8"); s = b.add_sheet("Sheet1")
for c, t in enumerate(cap): s.write(0, c, t)
for r, row in enumerate(rows, 1):
    for c, v in enumerate(row): s.write(r, c, v)
b.save(d + "/rows.xls")
w = openpyxl.Workbook(); ws = w.active; ws.title = "Sheet1"; ws.append(cap)
for row in rows: ws.append(row)
w.save(d + "/rows.xlsx")
)");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dir, QString::number(rows)});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

qint64 bareFreeXL(const QString& file)
{
    const void* h = nullptr;
    qint64 sink = 0;
    if (freexl_open(file.toUtf8().constData(), &h) != FREEXL_OK)
        return -1;
    freexl_select_active_worksheet(h, 0);
    unsigned int rows = 0;
    unsigned short cols = 0;
    freexl_worksheet_dimensions(h, &rows, &cols);
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                continue;
            if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                sink += QString::fromUtf8(v.value.text_value).size();
            else if (v.type == FREEXL_CELL_INT)
                sink += v.value.int_value;
            else if (v.type == FREEXL_CELL_DOUBLE)
                sink += qint64(v.value.double_value);
        }
    freexl_close(h);
    return sink;
}

QByteArray zipPart(zip_t* z, const char* name)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f)
        return {};
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return data;
}

qint64 bareXlsx(const QString& file)
{
    int err = 0;
    zip_t* z = zip_open(file.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        return -1;
    qint64 sink = 0;
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        QXmlStreamReader x(zipPart(z, part));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::Characters)
                sink += x.text().size();
    }
    zip_close(z);
    return sink;
}

void sheets()
{
    QTemporaryDir dir;
    const int n = 10000;
    if (!writeWorkbooks(dir.path(), n)) {
        std::printf("could not write the workbooks (python3-xlwt, python3-openpyxl)\n");
        return;
    }
    std::printf("a sheet of %d bill rows read for the import (best of 15)\n", n);
    for (const char* name : {"rows.xls", "rows.xlsx"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        const bool xls = QByteArray(name).endsWith(".xls");
        // Each run reads into a fresh sheet; freeing the sheet afterwards is not part of reading it.
        // The runs alternate with the bare loop so that both see the same load; beside the wall
        // time each side's processor time is kept, which a busy machine disturbs far less.
        double read = 1e18, bare = 1e18, readCpu = 1e18, bareCpu = 1e18;
        size_t rows = 0;
        for (int rep = 0; rep < 15; ++rep) {
            {
                TSheet sheet;
                QString error;
                const double c0 = cpuMs();
                const auto t0 = Clock::now();
                ReadSheet(file, QStringLiteral("Sheet1"), sheet, error);
                read = std::min(read, msSince(t0));
                readCpu = std::min(readCpu, cpuMs() - c0);
                rows = sheet.Rows.size();
            }
            const double c0 = cpuMs();
            const auto t0 = Clock::now();
            xls ? bareFreeXL(file) : bareXlsx(file);
            bare = std::min(bare, msSince(t0));
            bareCpu = std::min(bareCpu, cpuMs() - c0);
        }
        std::printf("  %-9s ReadSheet %8.2f ms (%zu rows)   %s %8.2f ms   ratio %5.2fx\n", name, read, rows,
                    xls ? "bare FreeXL loop   " : "unzip + bare XML walk", bare, read / bare);
        std::printf("  %-9s processor time: ReadSheet %8.2f ms   bare %8.2f ms   ratio %5.2fx\n", "", readCpu, bareCpu,
                    readCpu / bareCpu);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "sheets" or "scans" runs one part alone (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("sheets"))
        sheets();
    if (only.isEmpty() || only == QLatin1String("scans"))
        scans();
    return 0;
}
