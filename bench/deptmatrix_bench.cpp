// The department expense matrix ("部门费用明细表") for 300 expense subjects and 50 departments over
// a year of 300,000 expense lines (and as many lines on other subjects), from the refresh to the
// filled grid: the form's three client SELECTs through the wire, the matrix and the grid. Beside
// it in the same run, the same three SELECTs stepped directly in SQLite. Aim: < 1 s. Each figure
// is the median of five alternating samples, printed beside the machine's load average; the
// program fails when the baseline or the form shows other rows or sums than the account set holds.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uDeptMatrixRules.h"
#include "uFieldText.h"
#include "uQueryDeptMatrix.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <cmath>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

const QString kRoot = QStringLiteral("0000400003");
constexpr int kSubjects = 300, kDepartments = 50, kLines = 300000;

// The expense subjects: under the root, classes of nine leaves until the root's subtree holds 300
// (the fresh set's own expense subjects included); 50 departments; the lines spread evenly over
// the leaves, the departments and no department (every 51st), and the days of 2024, half of them
// again on subjects outside the root.
void build(tarvo::Db& db)
{
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE SelfID LIKE '%1%' AND Deleted = 0").arg(kRoot)).toInt();
    };
    int made = count();
    for (int k = 0; made < kSubjects; ++k) {
        const QString cls = kRoot + QStringLiteral("%1").arg(500 + k, 5, 10, QLatin1Char('0'));
        db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES (?, ?, 3, 9, ?, ?)"),
               {cls, kRoot, QStringLiteral("F%1").arg(k), QStringLiteral("费用类%1").arg(k)});
        ++made;
        for (int l = 1; l <= 9 && made < kSubjects; ++l, ++made)
            db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES (?, ?, 4, 0, ?, ?)"),
                   {cls + QStringLiteral("%1").arg(l, 5, 10, QLatin1Char('0')), cls, QStringLiteral("F%1-%2").arg(k).arg(l),
                    QStringLiteral("费用%1-%2").arg(k).arg(l)});
    }
    db.exec(QStringLiteral("INSERT INTO AAAAABS (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) "
                           "WITH RECURSIVE i(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM i WHERE k < %1) "
                           "SELECT printf('2%04d', k), '00000', 0, 1, 'D' || k, '部门' || k FROM i")
                .arg(kDepartments));
    db.exec(QStringLiteral("CREATE TEMP TABLE leaves AS SELECT row_number() OVER (ORDER BY SelfID) - 1 AS n, SelfID FROM AAAAAAC WHERE "
                           "SelfID LIKE '%1%' AND NodeSum = 0 AND Deleted = 0")
                .arg(kRoot));
    db.exec(QStringLiteral("CREATE TEMP TABLE others AS SELECT row_number() OVER (ORDER BY SelfID) - 1 AS n, SelfID FROM AAAAAAC WHERE "
                           "SelfID NOT LIKE '%1%' AND NodeSum = 0 AND Deleted = 0")
                .arg(kRoot));
    db.exec(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, BranchID, SumTo, Orientation, "
                           "CompanyID) WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < %1 - 1) "
                           "SELECT 10000000 + k, 1000000 + k / 2, 174, date('2024-01-01', '+' || (k % 366) || ' days'), 1, "
                           "(SELECT SelfID FROM leaves WHERE n = k % (SELECT COUNT(*) FROM leaves)), "
                           "CASE WHEN k % 51 = 50 THEN '' ELSE printf('2%04d', 1 + k % 51) END, (k % 97) - 40, 1001, '00001' FROM i")
                .arg(kLines));
    db.exec(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, BranchID, SumTo, Orientation, "
                           "CompanyID) WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < %1 - 1) "
                           "SELECT 20000000 + k, 2000000 + k / 2, 115, date('2024-01-01', '+' || (k % 366) || ' days'), 1, "
                           "(SELECT SelfID FROM others WHERE n = k % (SELECT COUNT(*) FROM others)), printf('2%04d', 1 + k % 50), "
                           "(k % 89) - 30, 0, '00001' FROM i")
                .arg(kLines / 2));
    // No ANALYZE: the server never runs it, and with its statistics SQLite would plan the amounts
    // through the account index, which no real account set does.
    db.exec(QStringLiteral("COMMIT"));
}

const QString kFrom = QStringLiteral("2024-01-01"), kTo = QStringLiteral("2024-12-31");

// What SQLite itself answers for the form's three statements.
QStringList baseline()
{
    return {QStringLiteral("SELECT SelfID, LongName FROM AAAAAAC WHERE SelfID LIKE '%1%' AND Deleted = 0 ORDER BY SelfID").arg(kRoot),
            QStringLiteral("SELECT SelfID, LongName FROM AAAAABS WHERE SelfID <> '00000' AND Deleted = 0 ORDER BY SelfID"),
            QStringLiteral("SELECT AccountID, BranchID, SUM(SumTo) AS feeSumTo FROM AAAAAAN WHERE AccountID LIKE '%1%' AND Date BETWEEN "
                           "'%2' AND '%3 23:59:59' AND type <> 2 AND CompanyID LIKE '%%' GROUP BY BranchID, AccountID")
                .arg(kRoot, kFrom, kTo)};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    const double built = bench::bestMs(1, [&] { build(direct); });
    std::printf("account set built in %.0f ms\n", built);
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));

    const int subjects = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE SelfID LIKE '%1%' AND Deleted = 0").arg(kRoot)).toInt();
    const int departments = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABS WHERE SelfID <> '00000' AND Deleted = 0")).toInt();
    const int cells = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT AccountID, BranchID FROM AAAAAAN WHERE "
                                                   "AccountID LIKE '%1%')")
                                        .arg(kRoot))
                          .toInt();
    const double stored = direct.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE AccountID LIKE '%1%'").arg(kRoot)).toDouble();
    const double withoutDepartment =
        direct.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE AccountID LIKE '%1%' AND BranchID = ''").arg(kRoot)).toDouble();
    std::printf("subjects %d, departments %d, lines %d, subject-department cells %d\n", subjects, departments,
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN")).toInt(), cells);

    TDataModule1 dm;
    DataModule1 = &dm;
    if (!testkit::logInClient(dm, server))
        return 1;
    TfrmQueryDepartmentFareDetail form;
    form.StartDate = kFrom;
    form.EndDate = kTo;

    // The form's amounts statement alone, called and fetched as the form does.
    const QString amountsSql = QStringLiteral("select AccountID, BranchID,Sum(SumTo) feeSumTo from AAAAAAN where AccountID like '%1%' and "
                                              "date between '%2' and '%3 23:59:59' and type<>2 AND CompanyID LIKE '%%' group by "
                                              "BranchID,AccountID")
                                   .arg(kRoot, kFrom, kTo);
    auto amountsCall = [&] {
        int r = -1;
        if (!dm.TryCall(disp::ExecSQL, amountsSql, Var(r)) || r < 0)
            return -1;
        TClientDataSet ds;
        ds.ProviderName = QStringLiteral("QueryProvider2");
        ds.RemoteServer = dm.ComConnect;
        if (!dm.TryOpen(&ds))
            return -1;
        int n = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            n += !FieldText(&ds, QStringLiteral("AccountID")).isEmpty();
        return n;
    };

    qint64 sink = 0;
    const QStringList sql = baseline();
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QStringList sql;
        int rows;        // what the case must answer
        QList<int> sqlRows;
    } cases[] = {
        {"matrix refresh to grid", [&] { return form.Build() ? int(form.RowIDs.size()) : -1; }, sql, subjects + 1, {subjects, departments, cells}},
        {"of it: amounts call+fetch", amountsCall, {sql[2]}, cells, {cells}},
    };
    bool failed = false;
    for (Case& k : cases) {
        const bench::AlternatedStatements a = bench::alternateWithStatements(k.call, direct.handle(), k.sql, &sink);
        std::printf("%-28s %6d rows %8.1f ms   direct SQLite %8.1f ms   ratio %.2f (samples %.2f-%.2f; aim < 1000 ms)   load %s\n", k.name,
                    a.rows, a.ms, a.baselineMs, a.ratio, a.ratioLow, a.ratioHigh, qPrintable(a.load));
        if (a.rows != k.rows || a.statementRows != k.sqlRows) {
            QStringList want, got;
            for (int n : k.sqlRows)
                want << QString::number(n);
            for (int n : a.statementRows)
                got << QString::number(n);
            std::printf("   MISMATCH: the case answered %d rows of %d; the baseline %s rows of %s\n", a.rows, k.rows,
                        qPrintable(got.join(QLatin1Char('/'))), qPrintable(want.join(QLatin1Char('/'))));
            failed = true;
        }
    }

    // The matrix alone on rows already fetched, and the grid's share.
    {
        QList<TMatrixEntity> subs, deps;
        QList<TMatrixAmount> amounts;
        auto read = [&](const QString& q, const std::function<void(sqlite3_stmt*)>& each) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(direct.handle(), q.toUtf8().constData(), -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW)
                each(st);
            sqlite3_finalize(st);
        };
        auto text = [](sqlite3_stmt* st, int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
        read(sql[0], [&](sqlite3_stmt* st) { subs << TMatrixEntity{text(st, 0), text(st, 1)}; });
        read(sql[1], [&](sqlite3_stmt* st) { deps << TMatrixEntity{text(st, 0), text(st, 1)}; });
        read(sql[2], [&](sqlite3_stmt* st) { amounts << TMatrixAmount{text(st, 0), text(st, 1), sqlite3_column_double(st, 2)}; });
        TDeptMatrixSpec spec;
        spec.UnlistedRow = true;
        std::vector<double> t;
        for (int i = 0; i < 5; ++i)
            t.push_back(medianMs(1, [&] { sink += BuildDeptMatrix(subs, deps, amounts, spec).Rows.size(); }));
        std::sort(t.begin(), t.end());
        std::printf("%-28s %6d rows %8.1f ms   load %s\n", "of it: the matrix alone", int(subs.size()) + 1, t[2],
                    qPrintable(bench::loadAverage()));
    }

    // The grid holds the account set's sums: the root's row over every department and without
    // department, and the "其它部门" column of the root (the lines without department).
    TStringExGrid* g = form.MainGrid;
    const int rootRow = int(form.RowIDs.indexOf(kRoot)) + 1;
    const double shownTotal = g->GetCellByColID(2, rootRow).toDouble();
    const double shownOther = g->GetCellByColID(3 + form.DepartmentCount, rootRow).toDouble();
    const bool sumsOk = rootRow > 0 && form.DepartmentCount == departments && g->ColCount() == departments + 4 &&
                        std::abs(shownTotal - stored) < 0.005 && std::abs(shownOther - withoutDepartment) < 0.005;
    std::printf("check: root row %d, total %.2f shown, %.2f stored; without department %.2f shown, %.2f stored; %d columns%s\n", rootRow,
                shownTotal, stored, shownOther, withoutDepartment, int(g->ColCount()), sumsOk ? "" : "   MISMATCH");
    failed |= !sumsOk;
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    DataModule1 = nullptr;
    return failed ? 1 : 0;
}
