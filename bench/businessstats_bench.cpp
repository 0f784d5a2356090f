// The business statistics on a large account set, each server call and fetch through the client's
// wire classes beside a grouped SELECT of the same lines stepped directly in SQLite in the same run
// (median of five, alternating), and the client's tree fill:
// - 1116 kind 'B' over 5,000 partners and 200,000 posted sale and return bills (each with its
//   receivable, income, cost and paid-now lines, every tenth a discount line), beside the SELECT
//   of those lines grouped by partner; aims < 1.5 s and <= 3x;
// - the tree fill (FillTreeSumGrid) of the 5,000 partners and their figures into the hidden grid,
//   beside reading every field of both datasets once; aim < 300 ms;
// - 1316 mode 'R' over 100,000 retail records paid into 20 accounts by 10 cashiers, beside the
//   SELECT of their money rows grouped by cashier and account; aims < 1 s and <= 3x.
// Each baseline's rows are checked against the call's.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <algorithm>
#include <cstdio>

namespace {

// Fills the account set from one counter table, with the generated values computed from the
// counter i, so each run gets the same rows and the checks in main have fixed answers. The rows go
// in as one transaction, which spares a commit per statement, and ANALYZE runs once they are all
// there. It can run only once per account set, because the ids are fixed.
void build(tarvo::Db& db)
{
    // Bill i goes to class (i % 5000) / 100 + 1 and member i % 100 + 1, so bill 101 belongs to
    // partner 0000200002 and each partner gets 40 bills. A sale's lines balance: 60 receivable and
    // 40 paid now against 100 income; a return has the signs turned. The id ranges start a million
    // apart and hold at most 200,000 rows, so they cannot meet. With the discount lines this makes
    // 820,000 lines.
    db.exec(QStringLiteral(R"(
BEGIN IMMEDIATE;
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
CREATE TEMP TABLE n(i INTEGER PRIMARY KEY);
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200000) INSERT INTO n SELECT i FROM c;
-- 5,000 partners in 50 classes, ten cashiers.
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, IndexID) SELECT printf('%05d', i), '00000', 100, 1, 'K' || i,
  '类' || i, i FROM n WHERE i <= 50;
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, IndexID)
  SELECT printf('%05d%05d', (i - 1) / 100 + 1, (i - 1) % 100 + 1), printf('%05d', (i - 1) / 100 + 1), 0, 2, 'C' || i, '单位' || i, 100 + i
  FROM n WHERE i <= 5000;
INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, CodeName, LongName, IndexID) SELECT printf('%05d', i), '00000', 0, 'E' || i, '收银员' || i, i
  FROM n WHERE i <= 10;
-- 20 receiving accounts: cash and 19 bank accounts.
UPDATE AAAAAAC SET NodeSum = 19 WHERE SelfID = '0000100004';
INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) SELECT printf('0000100004%05d', i), '0000100004', 0, 3,
  'B' || i, '银行' || i FROM n WHERE i <= 19;
-- 200,000 posted bills of the 5,000 partners over two years: nine sales to each return.
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, CompanyID, OldAbolish, Abolish, SumTo, Summary)
  SELECT 1000000 + i, CASE WHEN i % 10 = 0 THEN 116 ELSE 115 END, 2, date('2024-01-01', '+' || (i % 730) || ' days'), 'B-' || i,
  printf('%05d%05d', (i % 5000) / 100 + 1, i % 100 + 1), printf('%05d', 1 + i % 10), '00001', '00001', 'F', 'F', 100, '' FROM n;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, PersonID, SumTo, Orientation, CompanyID)
  SELECT 2000000 + i, BillID, BillType, Date, '0000100005', ClientID, PersonID, CASE WHEN BillType = 116 THEN -60 ELSE 60 END, 0, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, PersonID, SumTo, Orientation, CompanyID)
  SELECT 3000000 + i, BillID, BillType, Date, '0000300001', ClientID, PersonID, CASE WHEN BillType = 116 THEN -100 ELSE 100 END, 0, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, PersonID, SumTo, Orientation, CompanyID)
  SELECT 4000000 + i, BillID, BillType, Date, '0000400001', ClientID, PersonID, CASE WHEN BillType = 116 THEN -50 ELSE 50 END, 0, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, PersonID, SumTo, Orientation, CompanyID)
  SELECT 5000000 + i, BillID, BillType, Date, '0000100003', ClientID, PersonID, CASE WHEN BillType = 116 THEN -40 ELSE 40 END, 1010, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, PersonID, SumTo, Orientation, CompanyID)
  SELECT 6000000 + i, BillID, BillType, Date, '000040000300006', ClientID, PersonID, 5, 1011, '00001' FROM n JOIN AAAAABG ON BillID = 1000000 + i
  WHERE i % 10 = 1;
-- 100,000 retail records, each paid into one of the 20 accounts.
INSERT INTO AAAAABK (BillID, BillType, Draft, Date, Number, AuditingMan, CompanyID, SumTo)
  SELECT 7000000 + i, 117, CASE WHEN i % 3 = 0 THEN 2 ELSE 3 END, date('2024-01-01', '+' || (i % 365) || ' days'), 'LS-' || i,
  printf('%05d', 1 + i % 10), '00001', 30 FROM n WHERE i <= 100000;
INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation)
  SELECT 8000000 + i, 7000000 + i, 117, CASE WHEN i % 20 = 0 THEN '0000100003' ELSE printf('0000100004%05d', i % 20) END, 30, 1010
  FROM n WHERE i <= 100000;
COMMIT;
ANALYZE;
)"));
}

// Times the call and the SELECT in turn and prints both. Only row counts are compared, not
// figures, so sql has to group down to the rows the call returns. An empty baseline also counts as
// a mismatch, since two empty results would otherwise agree; a mismatch is reported and the run
// goes on.
void run(const char* name, const std::function<int()>& call, sqlite3* direct, const QString& sql, const QVariantList& binds, const char* aim)
{
    const bench::Alternated a = bench::alternateWithBaseline(call, direct, sql, binds);
    bench::printAlternated(name, 44, a, aim);
    if (a.rows != a.baselineRows || a.baselineRows <= 0)
        std::printf("  MISMATCH: the call gave %d rows, the baseline %d\n", a.rows, a.baselineRows);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering makes each result appear as soon as it is printed, even when the output goes
    // to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    seam::scriptModal(true);
    // One direct connection serves three purposes: it builds the data, steps the baselines and
    // supplies the expected values of the check lines.
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    // With one repetition bestMs is a plain stopwatch; build would fail on a second pass.
    std::printf("account set built in %.0f ms\n", bench::bestMs(1, [&] { build(direct); }));

    TDataModule1 dm;
    DataModule1 = &dm;
    if (!testkit::logInClient(dm, server))
        return 1;
    const QString op = QStringLiteral("00000"), co = QStringLiteral("00001");
    // The latest generated bill falls on 2025-12-30, 729 days after the first, so this span takes
    // in all of them. The baselines write the same end as Date < 2026-01-01.
    const QString from = QStringLiteral("2024-01-01"), to = QStringLiteral("2025-12-31");
    // The statistics calls are read through QueryProvider and the class tree through
    // BasicProvider, so each set must keep the provider that matches its call.
    TClientDataSet figures, tree;
    figures.ProviderName = QStringLiteral("QueryProvider");
    tree.ProviderName = QStringLiteral("BasicProvider");
    // Closes the set before opening it, so that the rows come from the latest call and not from an
    // earlier fetch. The count returned is what run compares with the baseline.
    auto fetched = [&](TClientDataSet& ds) {
        ds.Close();
        ds.RemoteServer = dm.ComConnect;
        dm.TryOpen(&ds);
        return ds.RecordCount();
    };

    // The baseline turns lines into columns in one pass, with a CASE for each figure, and yields
    // one row per partner, 5,000 in all.
    run("1116 B, 5,000 partners, 200,000 bills",
        [&] {
            int r = -1;
            dm.TryCall(disp::QueryUnitFareStat, op, co, QStringLiteral("00000"), from, to, QStringLiteral("B"), Var(r));
            return fetched(figures);
        },
        direct.handle(),
        QStringLiteral("SELECT ClientID, SUM(CASE WHEN AccountID = '0000300001' THEN SumTo ELSE 0 END), SUM(CASE WHEN AccountID = "
                       "'0000400001' THEN SumTo ELSE 0 END), SUM(CASE WHEN substr(AccountID, 1, 10) = '0000400003' THEN SumTo ELSE 0 END), "
                       "SUM(CASE WHEN Orientation = 1010 THEN SumTo ELSE 0 END) FROM AAAAAAN WHERE Date >= ? AND Date < ? AND ClientID <> '' "
                       "GROUP BY ClientID"),
        {from, QStringLiteral("2026-01-01")}, "< 1500 ms, <= 3");
    // Uses the rows left in figures by the run above; -1 means the partner was not among them.
    // This partner gets bills 5000, 10000 and so on up to 200000. All 40 numbers divide by 10, so
    // all are returns, and the generated lines sum to -4000.
    std::printf("  check: partner 0000100001's sales %.2f (expected %s)\n",
                [&] {
                    for (figures.First(); !figures.Eof(); figures.Next())
                        if (figures.FieldByName(QStringLiteral("SelfID"))->AsString() == QLatin1String("0000100001"))
                            return figures.FieldByName(QStringLiteral("Sell"))->AsFloat();
                    return -1.0;
                }(),
                qPrintable(direct.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE ClientID = '0000100001' AND AccountID = "
                                                        "'0000300001'"))
                               .toString()));

    // The tree fill: the class tree and the figures read once, then laid out again and again.
    int r = -1;
    const QString e;
    dm.TryCall(disp::QueryClassStat, op, co, QStringLiteral("00000"), QStringLiteral("AAAAABY"), 0, e, e, e, e, e, e, e, e, e, Var(r));
    const int treeRows = fetched(tree);
    const QStringList sums{QStringLiteral("Sell"), QStringLiteral("qtsr"), QStringLiteral("fyhj"), QStringLiteral("xscb"), QStringLiteral("hkSumTo")};
    std::vector<double> fills, reads;
    double classSell = 0;
    // The tree stays as fetched, while the figures are fetched anew before the fill and again
    // before the reading, so neither timing starts on a set the other has walked. Each round also
    // fills a new grid.
    for (int i = 0; i < 5; ++i) {
        dm.TryCall(disp::QueryUnitFareStat, op, co, QStringLiteral("00000"), from, to, QStringLiteral("B"), Var(r));
        fetched(figures);
        TStringExGridCore grid;
        fills.push_back(bench::medianMs(1, [&] { FillTreeSumGrid(QLatin1Char('B'), &tree, &figures, &grid, 5, sums, 0, false); }));
        // The check line below prints this cell as class 00001's sales, so the column number has
        // to follow the grid's layout.
        classSell = grid.Cells(18, 1).toDouble();
        fetched(figures);
        // The baseline walks both sets and takes every field as text. Sizes are never negative, so
        // the test on sink does not fire; it gives the sum a use, which keeps the reads from being
        // optimized away.
        reads.push_back(bench::medianMs(1, [&] {
            double sink = 0;
            for (TClientDataSet* ds : {&tree, &figures})
                for (ds->First(); !ds->Eof(); ds->Next())
                    for (int f = 0; f < ds->FieldCount(); ++f)
                        sink += ds->Fields(f)->AsString().size();
            if (sink < 0)
                std::printf("?");
        }));
    }
    // With five rounds, index 2 of the sorted list is the median; another round count needs
    // another index.
    std::sort(fills.begin(), fills.end());
    std::sort(reads.begin(), reads.end());
    std::printf("%-44s %7d rows %9.2f ms   reading both datasets %9.2f ms   ratio %.2f (aim < 300 ms)   load %s\n", "tree fill, 5,050 rows",
                treeRows, fills[2], reads[2], reads[2] > 0 ? fills[2] / reads[2] : 0.0, bench::loadAverage().toUtf8().constData());
    // Class 00001 has 100 partners with 40 bills each; 90 of them have only sales and 10 only
    // returns, so the generated lines sum to 320,000.
    std::printf("  check: class 00001's sales %.2f (expected %s)\n", classSell,
                qPrintable(direct.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE ClientID LIKE '00001%' AND AccountID = "
                                                        "'0000300001'"))
                               .toString()));

    QStringList accountSums;
    // Makes one SUM column for each of the 20 accounts: 0 stands for the cash account 0000100003,
    // and 7 gives 000010000400007, the same form build writes.
    for (int i = 0; i < 20; ++i)
        accountSums << QStringLiteral("SUM(CASE WHEN Z.AccountID = '%1' THEN Z.SumTo ELSE 0 END)")
                           .arg(i == 0 ? QStringLiteral("0000100003") : QStringLiteral("0000100004%1").arg(i, 5, 10, QLatin1Char('0')));
    // The baseline yields one row per cashier, so ten rows. Since i % 20 also fixes i % 10, each
    // cashier's money lies in just two accounts, with 5,000 records of 30 in each, and the other
    // sums are 0.
    run("1316 R, 100,000 records, 20 accounts",
        [&] {
            int rr = -1;
            dm.TryCall(disp::QueryCashierReceiptStat, op, co, QStringLiteral("R"), 0, QString(), from, to, Var(rr));
            return fetched(figures);
        },
        direct.handle(),
        QStringLiteral("SELECT M.AuditingMan, %1, COUNT(DISTINCT M.BillID) FROM AAAAABK M JOIN AAAAAAZ Z ON Z.BillID = M.BillID AND "
                       "Z.Orientation = 1010 WHERE M.BillType IN (117, 118) AND M.Date >= ? AND M.Date < ? GROUP BY M.AuditingMan")
            .arg(accountSums.join(QStringLiteral(", "))),
        {from, QStringLiteral("2026-01-01")}, "< 1000 ms, <= 3");
    // Cleared while dm still exists; dm is local to main, and the global pointer would outlive it.
    DataModule1 = nullptr;
    return 0;
}
