// The car-repair picker's reads on 100,000 cars of 20,000 owners with "BasicRowCount" 100: the
// first page of kind Y, a page from the middle (mode 2), the page before it (mode 0) and the
// quick search of the car filter (an OR of four LIKEs), each call with its fetch through the
// client's wire classes beside the same SELECT stepped directly in SQLite in the same run; then
// the picker itself shown offscreen with its first page (its kind's kept window), beside the same
// call and fetch made bare.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TempHome.h"
#include "uDataModule.h"
#include "uRepairCoreInstall.h"
#include "uRepairFilters.h"
#include "uSeams.h"
#include "uSelectBasic_RZ.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <cstdio>

using bench::bestMs;

// Fills a test server, logs the client in, then makes three runs of the four reads and of the
// picker. The client calls and the direct SELECTs work on the same database file, so both sides of
// a ratio see the same rows. Exits with 1 if the login or a call fails; a missed aim is only
// printed.
int main(int argc, char** argv)
{
    // Qt picks its platform plug-in while QApplication is constructed, so this has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    constexpr int kCars = 100000, kOwners = 20000;
    const auto t0 = std::chrono::steady_clock::now();
    // %1 is the number of owners and %2 the number of cars. Car i belongs to owner 1 + i % 20000,
    // five cars to an owner: car 50000 goes to owner 10001, SelfID 0000110001. The plate's prefix
    // follows i % 4, so car 50002, with remainder 2, is 粤C50002. The last statement sets the page
    // size that the direct SELECTs repeat as LIMIT 100.
    server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', %1, 1, 'KH', '客户');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO AAAAABY (SelfID, ParentID, NodeIndex, CodeName, LongName, Address, Telephone)
  SELECT printf('00001%05d', i), '00001', 2, printf('K%05d', i), printf('车主%05d', i), printf('某路%d号', i), printf('0755-%07d', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO AAAABZI (IndexID, CodeName, LongName, VINNumber, ClientID, FactoryName, CarTypeName, LinkMan, BoxNo, BoxType)
  SELECT i, printf('%06d', i), printf('%s%05d', CASE i % 4 WHEN 0 THEN '京A' WHEN 1 THEN '沪B' WHEN 2 THEN '粤C' ELSE '苏E' END, i),
         printf('LSV%014d', i), printf('00001%05d', 1 + i % %1), '大众', '朗逸', '联系人', '', '' FROM n;
INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BasicRowCount', '100');
)")
                   .arg(kOwners)
                   .arg(kCars));
    const double buildMs = bench::msSince(t0);
    // The login comes before anything that goes through DataModule1, whose connection the data set
    // below takes over.
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "cannot log in to the test server\n");
        return 1;
    }
    InstallRepairCore();
    std::printf("fixture: %d cars of %d owners written in %.0f ms; load average %s\n", kCars, kOwners, buildMs,
                qPrintable(bench::loadAverage()));

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    // SQL functions belong to one SQLite connection, so this second connection needs its own
    // registration.
    tsql::installFunctions(direct.handle());
    // Collects something from the cells that the direct reads visit; the exit code depends on it,
    // so the reads have a visible result.
    qint64 sink = 0;
    auto step = [&](const QString& sql, const QStringList& binds) { return bench::stepEveryCell(direct.handle(), sql, binds, &sink); };

    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("BasicProvider");
    // One page read as the client makes it: the server call first, then closing and reopening the
    // data set to fetch what the call selected. r starts at -1, so an answer that never arrives
    // counts as a failure too, and any failure ends the program because a timing without rows
    // would mean nothing. Returns the number of rows fetched.
    auto call = [&](int boundary, int mode, const QString& cond) {
        int r = -1;
        DataModule1->Call(disp::OpenRepairBasic, GetOperatorID(), GetCompanyID(), QStringLiteral("Y"), boundary, mode, cond, Var(r));
        if (r != 0) {
            std::fprintf(stderr, "OpenRepairBasic answered %d\n", r);
            std::exit(1);
        }
        ds.Close();
        ds.Open();
        ds.FetchAll();
        return ds.RecordCount();
    };
    // The same rows the server reads, as one SELECT of the kind's columns.
    const QString select = QStringLiteral(
        "SELECT A.*, C.CodeName AS cCodeName, C.LongName AS cLongName, C.Address AS Address, C.Postalcode AS PostalCode, "
        "C.Telephone AS Telephone, C.MovePhone AS Movephone, C.ApplyPriceMode, C.PreReceiveSumTo, C.ReceiveSumTo, I.LongName AS iLongName, "
        "E.LongName AS EconomyMan, RM.LongName AS ReceiveManName, AM.LongName AS AuditingManName, P.LongName AS InsurePersonName, "
        "P.Telephone AS InsurePersonphone, (SELECT K.CardID FROM AAAAACW K WHERE K.CarID = A.IndexID ORDER BY K.CardID LIMIT 1) AS VipCardID, "
        "(SELECT K.CardNo FROM AAAAACW K WHERE K.CarID = A.IndexID ORDER BY K.CardID LIMIT 1) AS MemberNo, "
        "(SELECT K.MemberTypeID FROM AAAAACW K WHERE K.CarID = A.IndexID ORDER BY K.CardID LIMIT 1) AS MemberType "
        "FROM AAAABZI A LEFT JOIN AAAAABY C ON C.SelfID = A.ClientID LEFT JOIN AAAAABY I ON I.SelfID = A.InsureID "
        "LEFT JOIN AAAAABY E ON E.SelfID = A.EconomyManID LEFT JOIN AAAAABY P ON P.SelfID = A.InsurePersonID "
        "LEFT JOIN AAAAADG RM ON RM.SelfID = A.ReceiveManID LEFT JOIN AAAAADG AM ON AM.SelfID = A.AuditingManID ");
    // The condition comes from the client's own car filter, so the server gets the text a user's
    // quick search would send; the baseline below spells out the same four LIKEs by hand.
    QString quick;
    TCarFilter().GetFilterSQL(0, QStringLiteral("粤C5"), quick);
    struct Case
    {
        const char* name;
        int boundary, mode;
        QString cond, sql;
        QStringList binds;
        double aimMs;
    };
    // Mode 1 starts at the boundary, mode 2 after it and mode 0 ends before it. The middle page
    // after 50000 is cars 50001 to 50100, and the page before 50101 is the same hundred: its inner
    // SELECT goes downwards to get the nearest cars, the outer one puts them back in ascending
    // order. The quick search finds its first plate at car 50002, so a read in IndexID order
    // passes half the table first, hence the wider aim.
    const Case cases[] = {
        {"first page (mode 1)", 0, 1, QString(), select + QStringLiteral("WHERE A.IndexID >= ?1 ORDER BY A.IndexID LIMIT 100"), {QStringLiteral("0")}, 30},
        {"middle page (mode 2)", 50000, 2, QString(), select + QStringLiteral("WHERE A.IndexID > ?1 ORDER BY A.IndexID LIMIT 100"), {QStringLiteral("50000")}, 30},
        {"page before it (mode 0)", 50101, 0, QString(),
         QStringLiteral("SELECT * FROM (") + select + QStringLiteral("WHERE A.IndexID < ?1 ORDER BY A.IndexID DESC LIMIT 100) ORDER BY IndexID"),
         {QStringLiteral("50101")}, 30},
        {"quick search (four LIKEs)", 0, 1, quick,
         select + QStringLiteral("WHERE (A.CodeName LIKE '%粤C5%' OR A.LongName LIKE '%粤C5%' OR A.VINNumber LIKE '%粤C5%' OR C.LongName LIKE '%粤C5%') "
                                 "AND A.IndexID >= 0 ORDER BY A.IndexID LIMIT 100"),
         {}, 300},
    };
    for (int run = 1; run <= 3; ++run) {
        std::printf("-- run %d, load average %s\n", run, qPrintable(bench::loadAverage()));
        for (const Case& k : cases) {
            int rows = 0, directRows = 0;
            // An untimed call first, so that the cost of a case's first read stays out of the
            // timings.
            call(k.boundary, k.mode, k.cond);
            const double callMs = bestMs(5, [&] { rows = call(k.boundary, k.mode, k.cond); });
            const double directMs = bestMs(5, [&] { directRows = step(k.sql, k.binds); });
            std::printf("%-28s %4d rows %8.2f ms   direct SQLite %4d rows %8.2f ms   ratio %.2f (aim <= 2, < %.0f ms)\n", k.name, rows, callMs,
                        directRows, directMs, callMs / std::max(directMs, 1e-3), k.aimMs);
        }
        // The picker shown offscreen with its first page, beside the same call and fetch made bare.
        std::vector<double> shown, bare;
        // With modal windows scripted, an open ends with the queued answer instead of waiting for
        // a user. The handler shows the form and runs its events before that, so the timed open
        // includes showing the window.
        seam::scriptModal(true);
        seam::onAsk([](const seam::ModalRequest& r) {
            if (auto* f = qobject_cast<QWidget*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
                f->show();
                QCoreApplication::processEvents();
            }
        });
        // The first open of the run makes the kind's window (kept for the program's life after);
        // it is reported on its own, the timed opens are those of the kept window.
        ResetRepairPickers();
        {
            const auto f0 = std::chrono::steady_clock::now();
            seam::queueAnswer(0);
            TBaseArray_RZ out;
            SelectBasic_RZ(QLatin1Char('Y'), nullptr, 0, out, QString());
            std::printf("picker's first open (its window made): %.2f ms\n", bench::msSince(f0));
        }
        // Picker and bare call take turns in one loop, so a change in the machine's load falls on
        // both sides alike. Each open needs its own queued answer.
        for (int i = 0; i < 40; ++i) {
            const auto s0 = std::chrono::steady_clock::now();
            seam::queueAnswer(0);
            TBaseArray_RZ out;
            SelectBasic_RZ(QLatin1Char('Y'), nullptr, 0, out, QString());
            shown.push_back(bench::msSince(s0));
            const auto b0 = std::chrono::steady_clock::now();
            call(0, 1, QString());
            bare.push_back(bench::msSince(b0));
        }
        // The handler is removed and scripting switched off before the next run, which installs
        // both again.
        seam::onAsk({});
        seam::scriptModal(false);
        // What reusing the window saves: making one alone.
        std::vector<double> made;
        for (int i = 0; i < 40; ++i) {
            const auto m0 = std::chrono::steady_clock::now();
            { TfrmSelectBasic_RZ f; }
            // The braces destroy the window at once, so the time covers making and freeing it.
            made.push_back(bench::msSince(m0));
        }
        std::printf("picker window made and freed alone: median %.2f ms\n", bench::medianAndP99(made).first);
        const auto [shownMed, shownP99] = bench::medianAndP99(shown);
        const auto [bareMed, bareP99] = bench::medianAndP99(bare);
        // The ratio compares the two p99 values, not the medians printed beside them.
        std::printf("picker shown with its page: median %.2f ms p99 %.2f ms   bare call and fetch median %.2f ms p99 %.2f ms   ratio %.2f "
                    "(aim p99 < 150 ms, <= 3)\n",
                    shownMed, shownP99, bareMed, bareP99, shownP99 / std::max(bareP99, 1e-3));
    }
    return sink == 42 ? 1 : 0;
}
