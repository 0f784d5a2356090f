// The monthly salary entry through its own form on a real server, each figure beside its raw
// baseline in the same run:
// - "计算工资" over 500 staff members with 8 formula columns beside 4,000 bare ExecSQL calls with
//   the fetch of "select 1.0" (the round trips the calculation cannot avoid): aim <= 1.3x, < 2 s;
// - the entry's opening over 2,000 staff members (items, staff tree, month rows, pool, first
//   level): < 1 s;
// - "保存" of 2,000 rows in one save group beside 2,000 bare round trips plus the 2,000 upserts
//   in one transaction straight into SQLite: aim <= 1.5x, < 2 s.
// Each figure is the median of five runs, printed beside the machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "Salary.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uQueryPersonalSalaryInput.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

int call(int d, const QVariant& a, const QVariant& b)
{
    int r = -99;
    DataModule1->TryCall(d, GetOperatorID(), GetCompanyID(), a, b, Var(r));
    return r;
}

int callWith(int d, const QVariant& a, const QVariant& b, const QVariant& c)
{
    int r = -99;
    DataModule1->TryCall(d, GetOperatorID(), GetCompanyID(), a, b, c, Var(r));
    return r;
}

// Four additions and four deductions, every one computed: a chain through the additions and
// decisions over the gross among the deductions.
bool addItems()
{
    const struct
    {
        const char* name;
        int addition;
        const char* formula;
    } items[] = {
        {"补贴一", 1, "[基本工资]*0.1"},
        {"补贴二", 1, "[补贴一]+100"},
        {"补贴三", 1, "开始 如果 [基本工资]>3000 则 200 否则 100 结束"},
        {"补贴四", 1, "([补贴二]+[补贴三])/2"},
        {"扣一", 0, "[应发合计]*0.08"},
        {"扣二", 0, "开始 如果 [应发合计]-[扣一]>5000 则 ([应发合计]-[扣一]-5000)*0.03 结束"},
        {"扣三", 0, "[扣一]*0.5"},
        {"扣四", 0, "开始 如果 [应发合计]>4000 并且 [扣二]>0 则 10 否则 5 结束"},
    };
    for (const auto& i : items) {
        int r = -99;
        DataModule1->TryCall(disp::AddSalaryItem, GetOperatorID(), GetCompanyID(), QString::fromUtf8(i.name), i.addition, 0, GetOperatorID(),
                             QStringLiteral("2026-03-01"), 1, Var(r));
        if (r != 0 || callWith(disp::AddSalaryFormula, QString::fromUtf8(i.name), QString(), 1) != 0
            || call(disp::SaveSalaryFormula, QString::fromUtf8(i.name), QString::fromUtf8(i.formula)) != 0) {
            std::printf("FAILED to add %s\n", i.name);
            return false;
        }
    }
    return true;
}

void staff(testkit::TestServer& server, int count)
{
    server.sql(QStringLiteral("DELETE FROM AAAAADG WHERE SelfID <> '00000'; DELETE FROM AAAAADQ"));
    server.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO AAAAADG (SelfID, ParentID, IndexID, CodeName, LongName, BasicWage) "
                              "SELECT printf('%05d', i), '00000', i, printf('E%04d', i), printf('员工%04d', i), 2000 + (i % 50) * 100 FROM n")
                   .arg(count));
}

void report(const char* name, double ms, double base, const char* aim, const QString& load)
{
    if (base > 0)
        std::printf("%-46s %8.1f ms   baseline %8.1f ms   ratio %.2f   aim %s   load %s\n", name, ms, base, ms / base, aim, qPrintable(load));
    else
        std::printf("%-46s %8.1f ms   aim %s   load %s\n", name, ms, aim, qPrintable(load));
}

double median5(const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i < 5; ++i)
        t.push_back(medianMs(1, f));
    std::sort(t.begin(), t.end());
    return t[2];
}

// The case and its baseline in turns, five rounds each, so a change of the machine's load falls
// on both: the two medians.
std::pair<double, double> interleaved(const std::function<void()>& Case, const std::function<void()>& Base)
{
    std::vector<double> a, b;
    for (int i = 0; i < 5; ++i) {
        a.push_back(medianMs(1, Case));
        b.push_back(medianMs(1, Base));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[2], b[2]};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    // A refusal's message is answered by the script, never by a window nobody closes.
    seam::scriptModal(true);
    TDataModule1 dm;
    DataModule1 = &dm;
    if (!testkit::logInClient(dm, server) || !addItems())
        return 1;

    // The baseline of the calculation: one ExecSQL and one fetch per formula cell.
    TClientDataSet sqlSet;
    const auto bare = [&](int n) {
        int ok = 0;
        for (int i = 0; i < n; ++i) {
            int r = -1;
            if (!DataModule1->TryCall(disp::ExecSQL, QStringLiteral("select 1.0"), Var(r)) || r < 0)
                continue;
            sqlSet.Close();
            sqlSet.ProviderName = QStringLiteral("SQLProvider");
            sqlSet.RemoteServer = DataModule1->ComConnect;
            if (DataModule1->TryOpen(&sqlSet) && !sqlSet.IsEmpty() && sqlSet.Fields(0)->AsFloat() == 1.0)
                ++ok;
        }
        return ok;
    };

    staff(server, 500);
    {
        TfrmQueryPersonalSalaryInput f;
        f.Year = f.ToYear = QStringLiteral("2026");
        f.Month = f.ToMonth = QStringLiteral("03");
        f.BuildColumns();
        f.LoadData();
        f.tbListClick();
        int formulas = 0;
        for (const auto& c : f.Cols)
            formulas += c.Formula ? 1 : 0;
        int baseOk = 0;
        const auto [calc, base] = interleaved([&] { f.tbCalcClick(); }, [&] { baseOk = bare(4000); });
        // For reading the gap: the same count of calls with one formula's own text, values put in.
        const QString sample = QStringLiteral("select ROUND((CASE WHEN ((CAST(5800 AS REAL) - CAST(464 AS REAL)) > 5000.0) THEN "
                                              "(((CAST(5800 AS REAL) - CAST(464 AS REAL)) - 5000.0) * 0.03) ELSE 0.0 END), 2)");
        const double formulaText = median5([&] {
            for (int i = 0; i < 4000; ++i) {
                int r = -1;
                DataModule1->TryCall(disp::ExecSQL, sample, Var(r));
                sqlSet.Close();
                sqlSet.ProviderName = QStringLiteral("SQLProvider");
                sqlSet.RemoteServer = DataModule1->ComConnect;
                DataModule1->TryOpen(&sqlSet);
            }
        });
        std::printf("(4,000 ExecSQL + fetch of one formula's text alone: %.1f ms)\n", formulaText);
        const int net = int(f.Cols.size()) - 1;
        std::printf("calculation: %d formula columns, first row's net pay %s; baseline answered %d of 4000\n", formulas,
                    qPrintable(f.MainGrid->Cells(net, 1)), baseOk);
        if (baseOk != 4000 || formulas != 8 || f.MainGrid->Cells(net, 1).isEmpty())
            std::printf("FAILED: the calculation or its baseline did not run\n");
        report("计算工资, 500 staff x 8 formula columns", calc, base, "<= 1.3x, < 2000 ms", bench::loadAverage());
    }

    staff(server, 2000);
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    TfrmQueryPersonalSalaryInput f;
    f.Year = f.ToYear = QStringLiteral("2026");
    f.Month = f.ToMonth = QStringLiteral("03");
    const double open = median5([&] {
        f.BuildColumns();
        f.LoadData();
    });
    report("entry opening, 2,000 staff", open, 0, "< 1000 ms", bench::loadAverage());
    std::printf("opening shows %d rows\n", f.MainGrid->RowCount() - 1);

    bool saved = true;
    int trips = 0;
    const auto [save, base] = interleaved([&] { saved = f.SaveRows() && saved; }, [&] {
        trips = 0;
        for (int i = 0; i < 2000; ++i) {
            int r = -1;
            if (DataModule1->TryCall(disp::ExecSQL, QStringLiteral("select 1"), Var(r)) && r >= 0)
                ++trips;
        }
        direct.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // The same upsert the server makes for a row.
        for (int i = 1; i <= 2000; ++i) {
            QVariantList binds{QStringLiteral("2027"), QStringLiteral("01"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), 2000.0, 2000.0,
                               0.0, 2000.0, QStringLiteral("2026-03-01 00:00:00")};
            binds.resize(38);
            direct.run(tarvo::engine::salary::upsertSql(), binds);
        }
        direct.exec(QStringLiteral("COMMIT"));
    });
    const int rows = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADQ WHERE SalaryYear = '2026' AND SalaryMonth = '03'")).toInt();
    const int baseRows = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADQ WHERE SalaryYear = '2027'")).toInt();
    std::printf("save: %d rows stored (%s); baseline %d round trips, %d rows upserted\n", rows, saved ? "every save kept" : "FAILED", trips,
                baseRows);
    if (!saved || rows != 2000 || trips != 2000 || baseRows != 2000)
        std::printf("FAILED: the save or its baseline did not run whole\n");
    report("保存, 2,000 staff in one save group", save, base, "<= 1.5x, < 2000 ms", bench::loadAverage());
    DataModule1 = nullptr;
    return 0;
}
