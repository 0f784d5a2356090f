// A client's opening off-book grid of 500 rows saved as the grid form saves it (500 row stores
// under a mark and the commit, one save group, through the client's wire classes) beside the
// same rows written straight in SQLite in the same run (500 inserts into the stage, the commit's
// replacing insert and the stage emptied, one transaction), taken by turns, each checked to have
// stored every row. Aim: the save < 2 s and <= 5x the direct writes.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uBill_InitReplaceBill.h"
#include <QApplication>
#include <cstdio>

// Fills a test account set, then replaces one client's grid in turn from two sides: through the
// form and the server, and through a plain SQLite connection on the same database file. Both sides
// write the same wares and quantities, so each save overwrites what the other left and one row
// count serves for both. The form lives in its own block and is destroyed before the client
// disconnects. Timings are printed against the aims but do not affect the exit status, which turns
// on the rows being stored.
int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    constexpr int kRows = 500, kRounds = 6;
    const QString co = QStringLiteral("00001"), client = QStringLiteral("C00001"), type = QStringLiteral("T1");
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::Transaction tx(db);
        db.run(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
        db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES (?, '00000', '往来单位')"), {client});
        db.run(QStringLiteral("INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES (?, '00000', '借出', 0)"), {type});
        for (int i = 0; i < kRows; ++i) {
            // Padded to six digits, so i = 7 gives W000007. The direct save and the form's rows
            // build their ware ids by the same pattern and must stay in step with it.
            const QString w = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES (?, '00000', ?, ?)"),
                   {w, w, QStringLiteral("商品%1").arg(i)});
        }
        tx.commit();
    }
    // The direct writes: what the server stores for the same grid, on its own connection.
    sqlite3* direct = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &direct) != SQLITE_OK)
        return 1;
    tsql::installFunctions(direct);
    // The server writes to the same file, so a lock it holds is waited for up to five seconds
    // instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(direct, 5000);
    // Prepared once and reused for every row of every round; mark, ware and quantity are the
    // parameters that change.
    sqlite3_stmt* stage = bench::prepareOrExit(
        direct, "INSERT INTO tv_offbook_opening_stage (Session, Mark, CompanyID, WareID, StockType, BlockNumber, ProduceDate, Quantity, "
                "ReferQuantity) VALUES ('bench', ?1, '00001', ?2, 'T1', 'B1', '2026-01-02', ?3, 0)");
    const auto directSave = [&](int round) {
        const QByteArray mark = QByteArray::number(round);
        // IMMEDIATE takes the write lock up front, so the rows, the replacement and the emptied
        // stage form one transaction that ends with the COMMIT in the last batch.
        bench::execOrExit(direct, "BEGIN IMMEDIATE");
        for (int i = 0; i < kRows; ++i) {
            const QByteArray w = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on
            // buffers such as w, which is gone at the end of each pass.
            sqlite3_bind_text(stage, 1, mark.constData(), int(mark.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stage, 2, w.constData(), int(w.size()), SQLITE_TRANSIENT);
            // Quantities cycle through 1 to 5, as in the form's rows below.
            sqlite3_bind_double(stage, 3, 1 + i % 5);
            bench::stepOrExit(direct, stage);
        }
        // Clears whatever the previous save stored, the form's included; otherwise the rows of two
        // saves would pile up and the count would no longer be 500.
        bench::execOrExit(direct, "DELETE FROM tv_offbook_opening WHERE CompanyID = '00001' AND ClientID = 'C00001'");
        // Rows with equal keys would be merged into one with summed quantities; here each ware
        // occurs once, so 500 staged rows give 500 groups. MIN(StageID) keeps the order in which
        // they were staged. The mark is a plain round number, so it can be spliced into the text.
        const QByteArray commit = "INSERT INTO tv_offbook_opening (CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, "
                                  "OverdueDate, GermNumber, InspectNO, Quantity, ReferQuantity) SELECT CompanyID, 'C00001', WareID, "
                                  "StockType, BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO, SUM(Quantity), "
                                  "SUM(ReferQuantity) FROM tv_offbook_opening_stage WHERE Session = 'bench' AND Mark = '" + mark +
                                  "' GROUP BY CompanyID, WareID, StockType, BlockNumber, ProduceDate, OverdueDate, GermNumber, "
                                  "InspectNO ORDER BY MIN(StageID); DELETE FROM tv_offbook_opening_stage WHERE Session = 'bench'; COMMIT";
        bench::execOrExit(direct, commit.constData());
    };
    const auto storedRows = [&] {
        sqlite3_stmt* st = bench::prepareOrExit(direct, "SELECT COUNT(*) FROM tv_offbook_opening WHERE ClientID = 'C00001'");
        // A failed step gives -1, which can't equal kRows and so counts as a save that lost rows.
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };

    testkit::ClientLogin as;
    as.company = co;
    if (!testkit::connectClient(server, as))
        return 1;
    bool allStored = true;
    std::vector<double> formMs, directMs, ratios;
    {
        TfrmBillInitReplaceBill form;
        form.CompanyID = co;
        form.ClientID = client;
        form.ClientName = QStringLiteral("往来单位");
        for (int i = 0; i < kRows; ++i) {
            stockreplace::TReplaceRow r;
            r[stockreplace::tP_ID] = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            r[stockreplace::tWare] = QStringLiteral("商品%1").arg(i);
            r[stockreplace::tR_ID] = type;
            r[stockreplace::tNegative] = QStringLiteral("0");
            r[stockreplace::tBlock] = QStringLiteral("B1");
            r[stockreplace::tProduceDate] = QStringLiteral("2026-01-02");
            r[stockreplace::tQuantity] = QString::number(1 + i % 5);
            form.GridTemp.push_back(r);
        }
        for (int round = 0; round < kRounds; ++round) {
            // One timed run per side and round, the direct save first.
            double d = bench::bestMs(1, [&] { directSave(round); });
            allStored = allStored && storedRows() == kRows;
            // SaveRows stands on the left of && so that it still runs after an earlier failure;
            // the other way round, it would be skipped and the round would time nothing.
            double f = bench::bestMs(1, [&] { allStored = form.SaveRows() && allStored; });
            allStored = allStored && storedRows() == kRows;
            formMs.push_back(f);
            directMs.push_back(d);
            // The lower bound keeps a direct time of zero from dividing by zero.
            ratios.push_back(f / std::max(d, 1e-3));
        }
        form.Saved = true;
    }
    // The floor the calls stand on: as many bare round trips (the server's clock) as the save makes.
    const double tripsMs = bench::medianMs(3, [&] {
        // 500 row stores and one commit make 501 trips.
        for (int i = 0; i < kRows + 1; ++i) {
            QVariant now;
            DataModule1->TryCall(disp::GetServerTime, Var(now));
        }
    });
    testkit::disconnectClient();
    // The statement goes first because sqlite3_close refuses with SQLITE_BUSY while one is still
    // open.
    sqlite3_finalize(stage);
    sqlite3_close(direct);
    // Takes a copy, so sorting leaves the caller's samples in round order. With six rounds it
    // picks v[3], the upper of the two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("load %s\n", bench::loadAverage().toUtf8().constData());
    std::printf("direct writes in SQLite, %d rows: median %8.1f ms\n", kRows, median(directMs));
    std::printf("grid save (%d x SaveOpeningOffBookRow, CommitOpeningOffBookRows): median %8.1f ms   ratio median %.2f, range %.2f-%.2f "
                "(aim < 2000 ms, <= 5)\n",
                kRows, median(formMs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("of which the floor: %d bare round trips %.1f ms (a reference, not an aim)\n", kRows + 1, tripsMs);
    if (!allStored)
        std::printf("a save did not store every row\n");
    return allStored ? 0 : 1;
}
