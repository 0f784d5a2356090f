// The till's save, each figure beside its baselines in the same run. A 20-row sale on the real
// till form against a real TarvoServer: F10 until the next bill is ready (the sale sealed on the
// server and the journal synced), for SaveOption 0 (a retail record) and 1 (a posted sale bill and
// its retail copy), the hang-up (F8) and the recall (F7, the picker's choice given). Baselines:
// the same server calls replayed bare from the wire client, and the sale's rows inserted straight
// into SQLite in one transaction under synchronous=FULL. Aim: p99 <= 100 ms. Also printed: the
// journal's syncs per sale. Last, a 10-row kept sale's calls with the sale's key beside the same
// calls without one (aim <= 1.05 x).
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "LogSync.h"
#include "TestServer.h"
#include "uBill_Retail.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uRetailJournal.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// The seed SQL in main writes its own literal 20 for wares W1 to W20 and their barcodes, so
// raising this alone would make the form scan barcodes that no ware has.
constexpr int kRows = 20;
// Samples per timed series. With 300 samples the p99 rests on roughly the three slowest runs, so a
// single stall can move it.
constexpr int kSales = 300;

// Syncs to disk of one sale on the form: the till's journal and the server's log.
struct Syncs
{
    // Both fields are averages: each sale adds its counter difference divided by kSales, so 300
    // sales with two syncs each end at 2.0.
    double journal = 0;
    double server = 0;
};

// The vectors come by value because they are moved into medianAndP99, and callers pass the same
// baseline to more than one report. Each ratio divides percentile by percentile, not sale by sale,
// and prints 0.00 when the baseline is zero. The aim is only printed; missing it does not change
// the exit code.
void report(const char* what, std::vector<double> form, std::vector<double> bare, std::vector<double> raw, Syncs syncs)
{
    const auto [f50, f99] = bench::medianAndP99(std::move(form));
    const auto [b50, b99] = bench::medianAndP99(std::move(bare));
    const auto [r50, r99] = bench::medianAndP99(std::move(raw));
    std::printf("%-9s form p50 %6.2f p99 %6.2f ms (aim p99 <= 100) | bare calls p50 %5.2f p99 %5.2f | raw FULL-sync inserts p50 %5.2f "
                "p99 %5.2f | ratio to bare p50 %.2f p99 %.2f | to raw p99 %.2f | fsyncs per sale: journal %.1f, server log %.1f\n",
                what, f50, f99, b50, b99, r50, r99, b50 > 0 ? f50 / b50 : 0.0, b99 > 0 ? f99 / b99 : 0.0, r99 > 0 ? f99 / r99 : 0.0,
                syncs.journal, syncs.server);
}

// The steady clock keeps a change of the system time out of the figure. Whatever fn does is
// counted, so preparation and checks belong outside it.
double msOf(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return bench::msSince(t0);
}
} // namespace

// Seeds and posts the stock, then times the save for each option, the hang-up and recall, and last
// the keyed sale. It returns 1 as soon as a step did not store or load what it should, since later
// figures would then time something else.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed. A
    // value already set in the environment wins, so the bench can still be run on a visible
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    // Ware i costs 1 + i, so W1 is 2 and W20 is 21, and its barcode is 69 plus i padded to 11
    // digits. Draft bill 90 buys 100000 of each ware in detail rows 91 to 110; the whole run makes
    // 3800 sales over form and wire, each with one unit of a ware, so the stock cannot run out.
    server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '散客');"
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail) "
        "SELECT 'W' || i, '00000', printf('%05d', i), '商品' || i || '号', '69' || printf('%011d', i), '个', 1 + i FROM n;"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, OldAbolish, Abolish) "
        "VALUES (90, 112, 1, date('now'), 'START', 'C1', 'K1', '00000', '00000', 'F', 'F');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, DiscountSumTo, TaxSumTo, "
        "Discount, Orientation, StockID, UnitRate) SELECT 90 + i, 90, 'W' || i, 100000, 1, 1, 1, 100000, 100000, 100000, 1, 1001, 'K1', 1 "
        "FROM n"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    // A second connection beside the form's own, opened on the same account set. It uses the
    // operator and company ids of the form's login, so the replayed calls act for the same
    // operator.
    testkit::RawClient c{server.port()};
    c.openSet(server.accountSet());
    const QString op = GetOperatorID(), co = GetCompanyID();
    // The -9 sits in slot 7, the slot read back as the result, so a slot the server left untouched
    // counts as a failure and not as 0.
    if (c.call(disp::PostSavedBill, {op, co, EditionCode, 90, 112, 0, 0, -9, QString(), QString(), QString(), QString()}).answer.args.value(7).toInt() != 0) {
        std::fprintf(stderr, "the opening purchase did not post\n");
        return 1;
    }
    seam::scriptModal(true);
    const QString section = QStringLiteral("Retail") + GetLoginDBName();
    // The section name contains the login's database name, so these lines need the finished login
    // above. K1 and C1 are the warehouse and client seeded in the SQL.
    WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
    WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);

    TfrmBillRetail f;
    f.resize(1366, 768);
    f.show();
    f.OpenMode = QLatin1Char('E');
    f.LoadBill(117, 0, QLatin1Char('B'), 0);
    // Lets the events queued by showing and loading run now, so they do not fall into the first
    // timed save.
    QApplication::processEvents();
    // Puts one complete sale on the form, untimed. The barcode is built with the same padding as
    // the seed, so i = 7 gives 6900000000007. The money is filled last because it copies the total
    // label, which is complete only after the final row has been entered.
    auto fill = [&] {
        f.HandlerID = QStringLiteral("E1");
        for (int i = 1; i <= kRows; ++i) {
            f.EditName->setText(QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            f.EnterWareText();
        }
        f.money_edit->setText(f.lblFactSumTo->text());
    };
    // Counts rows that hold a ware, starting at index 1. The callers use it as the proof of
    // success: 0 after a save or hang-up means the form let the sale go, kRows after a recall
    // means it came back whole.
    auto rowsOnScreen = [&] {
        int n = 0;
        for (size_t r = 1; r < f.Rows.size(); ++r)
            n += f.Rows[r].WareID.isEmpty() ? 0 : 1;
        return n;
    };

    // The raw baseline: the master and 21 rows inserted straight into the account set's file in one
    // transaction under a full sync.
    sqlite3* raw = nullptr;
    // This handle opens the very file the running server writes to, so both compete for SQLite's
    // write lock. The busy timeout below makes it wait up to five seconds for the lock instead of
    // failing at once.
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &raw) != SQLITE_OK) {
        std::fprintf(stderr, "raw open failed\n");
        return 1;
    }
    sqlite3_busy_timeout(raw, 5000);
    // SQLite keeps added SQL functions per connection, so this handle needs its own registration.
    // The synchronous setting below is per connection too and leaves the server's as it is.
    tsql::installFunctions(raw);
    bench::execOrExit(raw, "PRAGMA synchronous=FULL");
    // Below zero: ids the server's sequences (the largest id stored, plus one) never reach.
    qint64 rawId = -1000;
    // Detail ids are rawId * 100 + i. The first sale is -1001 with details -100099 to -100079, the
    // next is -1002 with -100199 to -100179. They stay apart as long as a sale has fewer than 100
    // rows.
    auto rawSale = [&] {
        --rawId;
        // IMMEDIATE takes the write lock at the start, so any wait for the server happens here and
        // not halfway through the inserts.
        bench::execOrExit(raw, "BEGIN IMMEDIATE");
        bench::execOrExit(raw, QStringLiteral("INSERT INTO AAAAABK (BillID, BillType, Draft, ClientID, PersonID, StockID, Summary) VALUES "
                                              "(%1, 117, 3, 'C1', 'E1', 'K1', 'raw')")
                                   .arg(rawId)
                                   .toUtf8()
                                   .constData());
        for (int i = 1; i <= kRows + 1; ++i)
            bench::execOrExit(raw, QStringLiteral("INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, Quantity, Price, SumTo, "
                                                  "Orientation) VALUES (%1, %2, 117, 'W%3', 1, %3, %3, 1001)")
                                       .arg(rawId * 100 + i)
                                       .arg(rawId)
                                       .arg(i)
                                       .toUtf8()
                                       .constData());
        bench::execOrExit(raw, "COMMIT");
    };

    // The bare calls of a till's save: master, rows, receipt, the check and the seal; option 1 the
    // sale bill, its post, the copy and its seal.
    auto bareSale = [&](int option) {
        // Fills the 54 arguments and returns the bill id the server puts in the last slot, where
        // -9 was sent. The order matters: named values first, then empty strings in slots still
        // unset, then zeros in the listed slots. A slot both named and listed would lose its value
        // to the zero.
        auto master = [&](int kind, qint64 bak, int type, int state) {
            QVariantList a(54);
            a[0] = op; a[1] = co; a[2] = kind; a[3] = QStringLiteral("2026-12-18"); a[4] = QString(); a[5] = bak; a[6] = type;
            a[7] = QStringLiteral("零售业务："); a[9] = QStringLiteral("C1"); a[10] = QStringLiteral("E1"); a[11] = QStringLiteral("K1");
            a[18] = state; a[41] = 1; a[53] = -9;
            for (int i = 0; i < 54; ++i)
                if (!a[i].isValid())
                    a[i] = QString();
            for (int i : {15, 20, 21, 23, 33, 36, 38, 39, 40, 42, 43, 44, 45, 46, 49, 25, 28, 29, 34})
                a[i] = 0;
            return c.call(disp::SaveBillMaster, a).answer.args.last().toLongLong();
        };
        // Sends 20 ware rows and one receipt row, which has no ware, another code in slot 3 and
        // 1010 in slot 30. Amounts are i + 1, so the ware rows add up to 230 and the receipt row
        // to 22. Count and sum grow through the pointers to 21 and 252, the figures handed to the
        // seal.
        auto rows = [&](qint64 id, int type, int state, int* count, double* sum) {
            for (int i = 1; i <= kRows + 1; ++i) {
                QVariantList a(68);
                for (int k = 0; k < 68; ++k)
                    a[k] = 0;
                a[0] = op; a[1] = co; a[2] = id; a[3] = i <= kRows ? QStringLiteral("0000300001") : QStringLiteral("0000100001");
                a[8] = i <= kRows ? QStringLiteral("W%1").arg(i) : QString(); a[11] = 1.0; a[20] = double(i + 1); a[21] = double(i + 1);
                a[30] = i <= kRows ? 1001 : 1010; a[35] = QString(); a[36] = state; a[37] = type; a[41] = 1.0;
                for (int k : {4, 5, 6, 7, 9, 10, 18, 22, 23, 24, 25, 28, 29, 40, 55, 56, 57, 58})
                    a[k] = QString();
                c.call(disp::SaveBillDetail, a);
                ++*count;
                *sum += double(i + 1);
            }
        };
        int count = 0;
        double sum = 0;
        if (option == 0) {
            const qint64 id = master(-100, 0, 117, 3);
            rows(id, 117, 3, &count, &sum);
            c.call(disp::PrepareRetailPost, {op, co, id, 117, -9});
            c.call(disp::RetailAfterPost, {op, co, 117, id, -9});
            c.call(disp::SealRetailBill, {op, co, id, count, sum, 0, QString(), 0, QString(), -9});
        } else {
            // The posted sale bill comes first because the copy's master carries its id in slot 5.
            const qint64 sale = master(0, 0, 115, 3);
            rows(sale, 115, 3, &count, &sum);
            c.call(disp::PrepareRetailPost, {op, co, sale, 117, -9});
            c.call(disp::PostSavedBill, {op, co, EditionCode, sale, 115, 0, 0, -9, QString(), QString(), QString(), QString()});
            // The seal covers the copy alone. Without this reset it would be given 42 rows and 504
            // instead of 21 and 252.
            count = 0;
            sum = 0;
            const qint64 copy = master(-100, sale, 117, -100);
            rows(copy, 117, -100, &count, &sum);
            c.call(disp::SealRetailBill, {op, co, copy, count, sum, 0, QString(), 0, QString(), -9});
        }
    };

    for (int option : {0, 1}) {
        SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(option), QString());
        // The form was loaded before the option was written, so it has to read its settings again
        // before the first sale of this round.
        f.ReadRetailSettings();
        std::vector<double> form, bare, rawMs;
        Syncs syncs;
        for (int s = 0; s < kSales; ++s) {
            fill();
            // Both counters run on for the whole process. Reading them after fill and again right
            // after the click leaves out the syncs caused by scanning and by the baselines.
            const int journal0 = retailjournal::SyncCount(), server0 = tarvo::logSyncs();
            const double ms = msOf([&] { f.tbSaveClick(); });
            syncs.journal += double(retailjournal::SyncCount() - journal0) / kSales;
            syncs.server += double(tarvo::logSyncs() - server0) / kSales;
            // Checked outside the timed click. The number of questions asked hints at why a sale
            // stayed on screen.
            if (rowsOnScreen() != 0) {
                std::fprintf(stderr, "option %d: the sale was not stored (%d questions)\n", option, int(seam::takeAsked().size()));
                return 1;
            }
            form.push_back(ms);
            // Form, bare and raw take turns within each pass, so the growing database and a
            // changing machine load weigh on all three series alike.
            bare.push_back(msOf([&] { bareSale(option); }));
            rawMs.push_back(msOf(rawSale));
        }
        report(option == 0 ? "option 0" : "option 1", form, bare, rawMs, syncs);
    }
    // Hang-up and recall.
    SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), QString());
    // The loop above leaves the form on option 1; the save that follows each recall and its
    // baseline both need option 0.
    f.ReadRetailSettings();
    std::vector<double> hang, recall, bare, rawMs, bareRecall;
    Syncs hangSyncs;
    for (int s = 0; s < kSales; ++s) {
        fill();
        const int journal0 = retailjournal::SyncCount(), server0 = tarvo::logSyncs();
        hang.push_back(msOf([&] { f.tbHangUpClick(); }));
        hangSyncs.journal += double(retailjournal::SyncCount() - journal0) / kSales;
        hangSyncs.server += double(tarvo::logSyncs() - server0) / kSales;
        // The newest kept draft is the one just hung up, since server ids grow upward. With no
        // such draft MAX gives NULL, which turns into 0 and is caught by the check below. The raw
        // rows cannot interfere: they carry Draft 3 and negative ids.
        const int id = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 4")).toInt();
        if (rowsOnScreen() != 0 || id <= 0) {
            std::fprintf(stderr, "the hang-up did not store\n");
            return 1;
        }
        // Stands in for the picker dialog and returns this pass's bill. The id is captured by
        // value, so the function is set anew each time.
        LoadRetailDraftProc = [id](const QString&, int) { return id; };
        recall.push_back(msOf([&] { f.tbOpenClick(); }));
        if (rowsOnScreen() != kRows) {
            std::fprintf(stderr, "the recall did not load\n");
            return 1;
        }
        // Sells the recalled bill, untimed, so that the form is empty again. Otherwise the next
        // fill would add its 20 rows to those already there. Money and handler are given again
        // because the sale was only just reloaded.
        f.money_edit->setText(f.lblFactSumTo->text());
        f.HandlerID = QStringLiteral("E1");
        f.tbSaveClick();
        // The hang-up is set beside the full option 0 sale on the wire, including its check and
        // seal.
        bare.push_back(msOf([&] { bareSale(0); }));
        // Both opens are read through the same provider name, so the master is fetched before the
        // detail is opened.
        bareRecall.push_back(msOf([&] {
            c.call(disp::TakeHungUpBill, {op, co, id, QString(), -9});
            c.call(disp::OpenRetailBillMaster, {op, co, id, -9});
            c.fetch(QStringLiteral("QueryProvider"));
            c.call(disp::OpenBillDetail, {op, co, QStringLiteral("<BILL_RETAIL>"), id, -9});
            c.fetch(QStringLiteral("QueryProvider"));
        }));
        rawMs.push_back(msOf(rawSale));
    }
    report("hang-up", hang, bare, rawMs, hangSyncs);
    // The recall's syncs are not counted, so the zeros in its last columns mean not measured. Its
    // raw column is still the write baseline, not a read.
    report("recall", recall, bareRecall, rawMs, {});

    // The sale's key: a kept cash sale of 10 rows (master, rows, receipt, the check, the seal) with
    // its key beside the same calls without one, alternating in the same run. Aim: <= 1.05 x.
    auto keptSale = [&](const QString& key) {
        QVariantList m(54);
        for (int i = 0; i < 54; ++i)
            m[i] = QString();
        for (int i : {15, 20, 21, 23, 33, 36, 38, 39, 40, 42, 43, 44, 45, 46, 49, 25, 28, 29, 34})
            m[i] = 0;
        m[0] = op; m[1] = co; m[2] = -100; m[3] = QStringLiteral("2026-12-18"); m[5] = 0; m[6] = 117;
        m[9] = QStringLiteral("C1"); m[10] = QStringLiteral("E1"); m[11] = QStringLiteral("K1"); m[18] = 3; m[41] = 1; m[53] = -9;
        const qint64 id = c.call(disp::SaveBillMaster, m).answer.args.last().toLongLong();
        int count = 0;
        double sum = 0;
        for (int i = 1; i <= 11; ++i) {
            QVariantList a(68);
            for (int k = 0; k < 68; ++k)
                a[k] = 0;
            for (int k : {4, 5, 6, 7, 9, 10, 18, 22, 23, 24, 25, 28, 29, 40, 55, 56, 57, 58})
                a[k] = QString();
            a[0] = op; a[1] = co; a[2] = id; a[3] = i <= 10 ? QStringLiteral("0000300001") : QStringLiteral("0000100001");
            a[8] = i <= 10 ? QStringLiteral("W%1").arg(i) : QString(); a[11] = 1.0; a[20] = double(i + 1); a[21] = double(i + 1);
            a[30] = i <= 10 ? 1001 : 1010; a[35] = QString(); a[36] = 3; a[37] = 117; a[41] = 1.0;
            c.call(disp::SaveBillDetail, a);
            ++count;
            sum += double(i + 1);
        }
        c.call(disp::PrepareRetailPost, {op, co, id, 117, -9});
        // Returns the server's result code, where the caller takes 0 as kept.
        return c.result(disp::SealRetailBill, {op, co, id, count, sum, 0, key, 0, QString(), -9});
    };
    std::vector<double> keyed, plain;
    for (int s = 0; s < 1000; ++s) {
        // Each pair in turn order, so neither side always goes first.
        int r = 0, b = 0;
        // A fresh key is made for every sale, and making it lies inside the timed part, so its
        // cost counts against the keyed side.
        auto withKey = [&] { keyed.push_back(msOf([&] { r = keptSale(retailjournal::NewSaleKey()); })); };
        auto without = [&] { plain.push_back(msOf([&] { b = keptSale(QString()); })); };
        if (s % 2 == 0) {
            withKey();
            without();
        } else {
            without();
            withKey();
        }
        // Both results are tested after every pair, so a refused sale, which could be quicker than
        // a kept one, never reaches the figures.
        if (r != 0 || b != 0) {
            std::fprintf(stderr, "a sale was not kept (%d, %d)\n", r, b);
            return 1;
        }
    }
    const auto [k50, k99] = bench::medianAndP99(keyed);
    const auto [p50, p99] = bench::medianAndP99(plain);
    std::printf("sale key  10-row kept sale with its key p50 %5.2f p99 %5.2f ms | without p50 %5.2f p99 %5.2f | ratio p50 %.3f p99 %.3f "
                "(aim <= 1.05)\n",
                k50, k99, p50, p99, p50 > 0 ? k50 / p50 : 0.0, p99 > 0 ? k99 / p99 : 0.0);
    sqlite3_close(raw);
    // The client is disconnected while the form and the server still exist; both are locals that
    // are destroyed only when main returns.
    testkit::disconnectClient();
    return 0;
}
