// The opening stock's sheet import end to end through the client against a real server: an
// .xlsx of 10,000 ware rows read, every ware looked up by its code, the rows stored as opening
// rows in one save group; beside the same look-ups and the same 1032 calls made bare through the
// client's wire in one save group, in the same run, alternating. Aims: at most 1.5x the bare
// calls, under 20 s in all, the save group itself (the 1032 calls) under 5 s.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uGridExport.h"
#include "uOpeningStockImport.h"
#include "uSheetReader.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Sets up one store, the wares and a single workbook, then runs the import and the bare calls
// three times over the same parsed rows. Both paths write the same wares into the same store, and
// after each one the opening table must hold exactly the expected row count and quantity, or the
// program stops with status 1. That comparison also shows that a repeated save replaces rows
// instead of adding to them. Missed time aims are printed without changing the exit status.
constexpr int kRows = 10000;

// code(7) is OP000007. The wares and the sheet both take their codes from here, which is what lets
// the look-ups find them.
QString code(int i) { return QStringLiteral("OP%1").arg(i, 6, 10, QLatin1Char('0')); }

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // Keeps the first three space-separated fields, the load averages, and drops the rest of the
    // line.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The bare run: each row's ware looked up by its code, then one 1032 call per row in one save
// group. Its seconds and the group's, or a negative number when a call failed.
double bare(const std::vector<openingimport::TImportRow>& rows, double& groupS)
{
    // This clock covers look-ups and group together, while the second one starts after the
    // look-ups; the difference between them is the look-up time.
    QElapsedTimer all;
    all.start();
    std::vector<QString> wares;
    wares.reserve(rows.size());
    for (const auto& r : rows) {
        QString id;
        GetSelfIDByCodeName(QStringLiteral("AAAAAFT"), r.Code, id);
        // Kept in row order, since the save loop pairs wares[i] with rows[i].
        wares.push_back(id);
    }
    QElapsedTimer group;
    group.start();
    // Starts negative, so an answer that leaves it untouched is taken as a failure.
    int result = -1;
    if (!DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(result)) || result < 0)
        return -1;
    const QString e;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TOpeningStockRow& s = rows[i].Stock;
        double out = 0;
        // Reset for each row, so the success of the row before can't pass for this one's.
        result = -9;
        if (!DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), GetCompanyID(), -1, -1, ACCOUNT_STOCK_GOODS_ID, wares[i], e, e,
                                  QStringLiteral("KK001"), e, QStringLiteral("00"), s.Quantity, 0.0, s.Price, s.Amount, e, e, e, e, e, 0,
                                  e, e, Var(out), Var(result))
            || result < 0) {
            std::fprintf(stderr, "bare 1032 failed on row %zu: %d\n", i, result);
            return -1;
        }
    }
    if (!DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), 1, Var(result)) || result < 0)
        return -1;
    // Read after EndSaveGroup has answered, so the cost of closing the group is counted. On a
    // failure groupS keeps the caller's value.
    groupS = group.elapsed() / 1000.0;
    return all.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TempHome home;
    // Points the program directory at the temporary home before the client logs in; it is cleared
    // again at the end, while that home still exists.
    SetExeDir(home.path());
    QTemporaryDir dir;
    testkit::TestServer server;
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "cannot log in to the test server\n");
        return 1;
    }
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('KK001', '00000', '仓库K')"));
    QStringList values;
    // %1 is filled in twice, as id and in the name: i = 7 gives id 10007, code OP000007 and name
    // 商品10007. All the rows go in with one INSERT.
    for (int i = 0; i < kRows; ++i)
        values << QStringLiteral("('%1', '00000', '%2', '商品%1', 0, '个')").arg(10000 + i).arg(code(i));
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES ")
               + values.join(QLatin1Char(',')));
    // The first row holds the column titles, so the sheet has kRows + 1 rows.
    std::vector<QStringList> sheetRows{{QStringLiteral("商品编号"), QStringLiteral("库存数量"), QStringLiteral("成本均价")}};
    for (int i = 0; i < kRows; ++i)
        sheetRows.push_back({code(i), QString::number(1 + i % 50), QStringLiteral("2.5")});
    const QString file = dir.filePath(QStringLiteral("opening.xlsx"));
    QString error;
    if (!WriteXlsxFile(file, QStringLiteral("Sheet1"), sheetRows, &error)) {
        std::fprintf(stderr, "cannot write the sheet: %s\n", qPrintable(error));
        return 1;
    }
    // Quantities cycle through 1 to 50, which add up to 1275; 200 cycles make 255000.
    const double wantQty = [] {
        double q = 0;
        for (int i = 0; i < kRows; ++i)
            q += 1 + i % 50;
        return q;
    }();
    auto stored = [&] {
        return server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM(Quantity) FROM AAAAAFB")).toString();
    };
    // Compared as text, so it needs the one decimal SQLite prints for a whole REAL sum:
    // 10000/255000.0.
    const QString want = QStringLiteral("%1/%2").arg(kRows).arg(wantQty, 0, 'f', 1);
    std::printf("opening stock import of %d .xlsx rows end to end, beside the same look-ups and 1032 calls made bare\n", kRows);
    std::vector<double> imports, groups, bares, bareGroups;
    for (int run = 0; run < 3; ++run) {
        const QString load = loadAverage();
        QElapsedTimer t;
        // Started before the workbook is opened, so reading and parsing it count towards the
        // import. The bare run gets the parsed rows and has no such cost.
        t.start();
        TSheet sheet;
        QString readError;
        if (!ReadSheet(file, QStringLiteral("Sheet1"), sheet, readError)) {
            std::fprintf(stderr, "cannot read the sheet: %s\n", qPrintable(readError));
            return 1;
        }
        const auto rows = openingimport::ReadImportRows(sheet, {});
        const openingimport::TOutcome out = openingimport::ImportRows(rows, GetCompanyID(), QStringLiteral("KK001"), QString());
        const double importS = t.elapsed() / 1000.0;
        // Checks both what the import reports and what the table really holds.
        if (out.Stored != kRows || stored() != want) {
            std::fprintf(stderr, "the import stored %d rows (%s, want %s), refused %d\n", out.Stored, qPrintable(stored()), qPrintable(want),
                         out.RefusedCode);
            return 1;
        }
        double bareGroupS = 0;
        const double bareS = bare(rows, bareGroupS);
        // A negative time is the failure signal from bare; the table is checked as well, because
        // its calls could succeed and still store other figures.
        if (bareS < 0 || stored() != want) {
            std::fprintf(stderr, "the bare calls failed or stored %s (want %s)\n", qPrintable(stored()), qPrintable(want));
            return 1;
        }
        imports.push_back(importS);
        groups.push_back(out.GroupMs / 1000.0);
        bares.push_back(bareS);
        bareGroups.push_back(bareGroupS);
        std::printf("run %d: import %.2f s (save group %.2f s)   bare %.2f s (save group %.2f s)   ratio %.2f   load %s\n", run + 1, importS,
                    out.GroupMs / 1000.0, bareS, bareGroupS, importS / std::max(bareS, 1e-6), qPrintable(load));
    }
    // Works on a copy; with three runs it returns the middle one.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // The ratio here divides the two medians, so it can differ from the ratio printed for any
    // single run.
    std::printf("median: import %.2f s (aim < 20 s), its save group %.2f s (aim < 5 s), bare %.2f s, ratio %.2f (aim <= 1.5)\n",
                median(imports), median(groups), median(bares), median(imports) / std::max(median(bares), 1e-6));
    testkit::disconnectClient();
    SetExeDir(QString());
    return 0;
}
