// The on-site service bill (179), each measurement beside its raw baseline in the same run:
// 1. A visit stored and posted over loopback as the form sends it, in one save group (the master,
//    the service texts, 2 money lines and the income line sent together, the links' clearing and
//    the sale-bill link sent together, its visit count, the 20 materials rows sent together, the
//    post), beside the raw SQLite writes the post leaves (the master, the link, the 20 posted
//    rows, their lot updates and movements, the money and generated lines with their balances,
//    the sale bill's counts) in one transaction through the C API. Aim: p99 <= 20 ms, <= 10x raw.
// 2. The form's sale-bill listing (ListClientSaleBills) of one client among 50,000 sales of 500
//    clients, to its filled grid, beside the SELECT it sends (as the server spells it for SQLite)
//    prepared and stepped in SQLite with every cell read, the two by turns (medians of 201 rounds
//    each; SC_ROUNDS sets another count). Aim: < 200 ms, <= 2x.
#include "BenchTiming.h"
#include "BillStore.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include "uBill_ServiceCall.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "uServiceCallRules.h"
#include "uServiceCalls.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Each round takes one piece of every material, on the server's side and again on the raw side:
// 400 in all from the 1,000,000 seeded per lot, so none runs out.
constexpr int kMaterials = 20, kRounds = 200;
constexpr int kClients = 500, kSalesPerClient = 100;

// Opens a separate connection to the server's file for seeding and for the raw baselines; the
// caller closes it. Returns null when the open fails. sqlite3_open can hand out a handle even
// then, which is why it is closed first.
sqlite3* openRaw(const testkit::TestServer& server)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // The server works on the same file, so a lock it holds is waited out for up to 5 seconds
    // instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // Committed as the server commits: a log write, no sync and no checkpoint of its own.
    bench::execOrExit(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA temp_store=MEMORY");
    tsql::installFunctions(db);
    return db;
}

// Makes the argument list of one bill row, starting from blank arguments and setting most columns
// by name through rowPositions and a few slots by number. An empty ware makes a money line, which
// then gets no store either. The id has to be the one SaveBillMaster gave back in the same round.
QVariantList row(qint64 id, int orientation, const QString& account, const QString& ware, double quantity, double amount)
{
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList r = testkit::blankArgs(rp, tarvo::engine::kRowArgs);
    r[2] = id;
    testkit::setColumn(r, rp, "AccountID", account);
    testkit::setColumn(r, rp, "ClientID", QStringLiteral("C1"));
    testkit::setColumn(r, rp, "WareID", ware);
    testkit::setColumn(r, rp, "StockID", ware.isEmpty() ? QString() : QStringLiteral("K1"));
    testkit::setColumn(r, rp, "Quantity", quantity);
    testkit::setColumn(r, rp, "SumTo", amount);
    testkit::setColumn(r, rp, "DiscountSumTo", amount);
    testkit::setColumn(r, rp, "Orientation", orientation);
    testkit::setColumn(r, rp, "BillType", 179);
    r[35] = QString();
    r[66] = 0;
    r[67] = 0;
    return r;
}

// Measures the posted visit. It seeds the parts, their lots and sale bill 9001, stores and posts
// 200 visits through the server, checks that the sale bill counted them, then writes rows of the
// same shape 200 times straight into the same file. Returns 1 as soon as a checked call is refused
// or the count is wrong, before any figure is printed.
int postingCase(testkit::TestServer& server)
{
    QString stock = QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ");
    QString wares = QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ");
    for (int w = 0; w < kMaterials; ++w) {
        // Builds one INSERT with 20 value groups, with a comma before each but the first. w = 3
        // adds ", ('00000', 'M3', 'K1', 5, 1000000, 5000000)": a million pieces at 5 each.
        stock += QStringLiteral("%1('00000', 'M%2', 'K1', 5, 1000000, 5000000)").arg(w ? QStringLiteral(", ") : QString()).arg(w);
        wares += QStringLiteral("%1('M%2', '00000', 'part %2')").arg(w ? QStringLiteral(", ") : QString()).arg(w);
    }
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'client');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
                              "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID, Date, OldAbolish, Abolish, ServeTerm, "
                              "ServeCount) VALUES (9001, 115, 2, 'C1', '00000', '2024-03-01', 'F', 'F', '2099-12-31', 1000000);")
               + wares + QStringLiteral(";") + stock);
    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    const auto& mp = tarvo::engine::masterPositions();
    const QString op = QStringLiteral("00000");
    QVariantList master = testkit::blankArgs(mp, tarvo::engine::kMasterArgs);
    master[3] = QStringLiteral("2024-03-01");
    master[6] = 179;
    master[18] = 3;
    testkit::setColumn(master, mp, "ClientID", QStringLiteral("C1"));
    testkit::setColumn(master, mp, "StockID", QStringLiteral("K1"));
    std::vector<double> viaServer;
    qint64 longestLog = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        bench::callReading(link.conn, disp::BeginSaveGroup, {op, op, 0});
        // The new bill's id comes back in the last argument, and the rows, the link and the post
        // of this round are all addressed with it.
        const qint64 id = bench::callReading(link.conn, disp::SaveBillMaster, master).last().toLongLong();
        bench::callReading(link.conn, disp::SaveServiceCallInfo,
                           {id, QStringLiteral("no heat"), QStringLiteral("valve"), QStringLiteral("fine"), QString(), 0});
        // The money lines one behind the other, as the form sends them.
        if (!bench::saveRows(link.conn, {row(id, 1001, QStringLiteral("0000100003"), QString(), 0, 50),
                                         row(id, 1001, QStringLiteral("0000100004"), QString(), 0, 30),
                                         row(id, 1013, QStringLiteral("000030000300003"), QString(), 0, 80)})) {
            std::fprintf(stderr, "round %d: a money line was refused\n", round);
            return 1;
        }
        // The link cleared and made one behind the other, then its visit count, as the form sends them.
        const std::vector<TSocketConnection::Answer> links =
            link.conn.CallEach(disp::OpenServiceRows, {{QStringLiteral("D"), id, 0, 0, 0, 0}, {QStringLiteral("I"), id, 9001, 2, 0, 0}}, {5});
        // Only the second answer is judged, where a last argument other than 0 means the link was
        // refused. The first call clears the links of a bill made moments ago.
        if (links.size() != 2 || links[1].fault || links[1].args.last().toInt() != 0) {
            std::fprintf(stderr, "round %d: the link was refused\n", round);
            return 1;
        }
        const std::vector<TSocketConnection::Answer> count = link.conn.CallEach(
            disp::ExecSQL, {{QStringLiteral("Update AAAAADT Set SumServeCount=0 where ServiceID=%1 and SellID=9001").arg(id), 0}}, {1});
        if (count.size() != 1 || count[0].fault || count[0].args.last().toInt() < 0) {
            std::fprintf(stderr, "round %d: the visit count was refused\n", round);
            return 1;
        }
        // The materials rows one behind the other, as the form sends them.
        QList<QVariantList> materials;
        for (int w = 0; w < kMaterials; ++w)
            materials.append(row(id, 1002, QStringLiteral("0000100001"), QStringLiteral("M%1").arg(w), 1, 0));
        if (!bench::saveRows(link.conn, materials)) {
            std::fprintf(stderr, "round %d: a materials row was refused\n", round);
            return 1;
        }
        // Argument 7 carries the posting's answer, 0 for success. It is looked at only after the
        // group has ended and the time is taken, so the check stays out of the figure.
        const QVariantList post = bench::callReading(link.conn, disp::PostSavedBill,
                                                     {op, op, QStringLiteral("MV"), id, 179, 0, 0, 0, QString(), QString(), QString(), QString()},
                                                     {7});
        const QVariantList end = bench::callReading(link.conn, disp::EndSaveGroup, {op, op, 1, 0});
        viaServer.push_back(bench::msSince(t0));
        longestLog = std::max(longestLog, QFileInfo(server.databaseFile() + QStringLiteral("-wal")).size());
        if (post.value(7).toInt() != 0 || end.last().toInt() != 0) {
            std::fprintf(stderr, "round %d: post answered %d, the group %d\n", round, post.value(7).toInt(), end.last().toInt());
            return 1;
        }
    }
    // Shows that each post took effect once on the linked sale bill. It has to run before the raw
    // rounds, which raise the same counter on the same bill by 200 more.
    if (server.scalar(QStringLiteral("SELECT SumServeCount FROM AAAAABG WHERE BillID = 9001")).toInt() != kRounds) {
        std::fprintf(stderr, "the sale bill counted %d visits\n", server.scalar(QStringLiteral("SELECT SumServeCount FROM AAAAABG WHERE BillID = 9001")).toInt());
        return 1;
    }

    sqlite3* db = openRaw(server);
    if (!db)
        return 1;
    // Statements are prepared once before the timing and rebound in each round, so the raw figure
    // holds no parsing of SQL.
    auto prep = [&](const char* sql) { return bench::prepareOrExit(db, sql); };
    sqlite3_stmt* insMaster = prep("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, ServeRequire, "
                                   "ServeMethod, CustomerIdea, SumTo) VALUES (?, 179, 2, '2024-03-01', 'C1', 'K1', '00000', 'no heat', "
                                   "'valve', 'fine', 80)");
    sqlite3_stmt* link179 = prep("INSERT INTO AAAAADT (ServiceID, SellID, ServiceCount, ServiceDone) VALUES (?, 9001, 2, 0)");
    sqlite3_stmt* sale = prep("UPDATE AAAAABG SET SumServeCount = SumServeCount + 1, ServeDone = ServeDone + 1 WHERE BillID = 9001");
    sqlite3_stmt* insRow = prep("INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, StockID, Quantity, CostSumTo, Orientation) "
                                "VALUES (?, ?, 179, ?, 'K1', -1, -5, 1002)");
    sqlite3_stmt* lot = prep("UPDATE AAAAAEY SET Quantity = Quantity - 1, SumTo = SumTo - 5 WHERE WareID = ? AND StockID = 'K1'");
    sqlite3_stmt* mv = prep("INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, WareID, StockID, Quantity, SumTo) "
                            "VALUES (?, ?, 179, ?, 'K1', -1, -5)");
    sqlite3_stmt* line = prep("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (?, ?, 179, ?, ?, ?)");
    // The first line on an account inserts its balance and later ones add to it. The conflict
    // clause needs a unique key over the two columns.
    sqlite3_stmt* bal = prep("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo) VALUES ('00000', ?, ?) ON CONFLICT (CompanyID, "
                             "AccountID) DO UPDATE SET SumTo = SumTo + excluded.SumTo");
    // SQLite does not let a stepped statement be bound again before a reset, and none is done
    // here, so the reuse below leans on stepOrExit for it.
    auto step = [&](sqlite3_stmt* st) { bench::stepOrExit(db, st); };
    // High starting numbers keep the raw rows clear of the seeded ones. Money lines and materials
    // rows draw on the same counter, 63 numbers a round: 3 money lines, 20 materials rows and 40
    // generated lines.
    sqlite3_int64 nextBill = 100000000, nextRow = 100000000;
    // Writes one account line and moves that account's balance by the same amount. SQLITE_STATIC
    // makes SQLite keep the pointer without copying, so account must outlive the steps; the
    // callers pass string literals.
    auto addLine = [&](sqlite3_int64 id, const char* account, double v, int orientation) {
        sqlite3_bind_int64(line, 1, ++nextRow);
        sqlite3_bind_int64(line, 2, id);
        sqlite3_bind_text(line, 3, account, -1, SQLITE_STATIC);
        sqlite3_bind_double(line, 4, v);
        sqlite3_bind_int(line, 5, orientation);
        step(line);
        sqlite3_bind_text(bal, 1, account, -1, SQLITE_STATIC);
        sqlite3_bind_double(bal, 2, v);
        step(bal);
    };
    // Holds the ware ids as bytes through all rounds, because the statements below bind them with
    // SQLITE_STATIC. Making them here also keeps the conversion out of the timing.
    std::vector<QByteArray> names;
    for (int w = 0; w < kMaterials; ++w)
        names.push_back(QStringLiteral("M%1").arg(w).toUtf8());
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        // Takes the write lock at the start, so a wait for it happens here and not halfway through
        // the writes.
        bench::execOrExit(db, "BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        sqlite3_bind_int64(link179, 1, id);
        step(link179);
        step(sale);
        // The 50 and 30 under 1001 add up to the 80 under 1013, the same three lines the server
        // was sent.
        addLine(id, "0000100003", 50, 1001);
        addLine(id, "0000100004", 30, 1001);
        addLine(id, "000030000300003", 80, 1013);
        // Each part costs seven statements: its row, its lot, its movement and two lines with a
        // balance each. With the nine before the loop, a transaction runs 20 * 7 + 9 = 149.
        for (int w = 0; w < kMaterials; ++w) {
            const sqlite3_int64 d = ++nextRow;
            sqlite3_bind_int64(insRow, 1, d);
            sqlite3_bind_int64(insRow, 2, id);
            sqlite3_bind_text(insRow, 3, names[size_t(w)].constData(), -1, SQLITE_STATIC);
            step(insRow);
            sqlite3_bind_text(lot, 1, names[size_t(w)].constData(), -1, SQLITE_STATIC);
            step(lot);
            // The parameter order turns round here: this insert takes the bill first and the row
            // second. d ties the movement to the row just written.
            sqlite3_bind_int64(mv, 1, id);
            sqlite3_bind_int64(mv, 2, d);
            sqlite3_bind_text(mv, 3, names[size_t(w)].constData(), -1, SQLITE_STATIC);
            step(mv);
            // One piece at 5 leaves the first account and arrives on the second, so the pair sums
            // to zero.
            addLine(id, "0000100001", -5, 0);
            addLine(id, "0000400003", 5, 0);
        }
        bench::execOrExit(db, "COMMIT");
        raw.push_back(bench::msSince(t0));
    }
    // sqlite3_close refuses a connection that still has unfinalized statements, so they go first.
    for (sqlite3_stmt* st : {insMaster, link179, sale, insRow, lot, mv, line, bal})
        sqlite3_finalize(st);
    sqlite3_close(db);
    const auto [s50, s99] = bench::medianAndP99(viaServer);
    const auto [r50, r99] = bench::medianAndP99(raw);
    // The aims are only printed; missing them does not change the exit code.
    std::printf("service visit (2 money lines, 20 materials rows) stored and posted in a save group, %d rounds\n", kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms)\n", s50, s99);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s50 / r50, s99 / r99);
    std::printf("  the write-ahead log at most %.1f MB over the server's posts\n", double(longestLog) / 1e6);
    return 0;
}

// Measures the sale list of client LC0250. It seeds the sales straight into the file, logs the
// client in, moves the sales to that client's company, then times the form's listing against the
// same SELECT in SQLite. The company is set in a second step because it is asked for only after
// the login. Returns 1 if either side does not list exactly 100 rows.
int listingCase(testkit::TestServer& server)
{
    // 50,000 posted sales of 500 clients, one ware row each, two free services each until 2099.
    {
        sqlite3* db = openRaw(server);
        if (!db)
            return 1;
        bench::execOrExit(db, "BEGIN");
        bench::execOrExit(db, "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('SW', '00000', 'SW', 'air conditioner')");
        sqlite3_stmt* client = bench::prepareOrExit(db, "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES (?, '00000', ?)");
        sqlite3_stmt* bill = bench::prepareOrExit(db, "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID, Date, Number, "
                                                      "OldAbolish, Abolish, ServeTerm, ServeCount) VALUES (?, 115, 2, ?, '00000', "
                                                      "'2024-03-01', ?, 'F', 'F', '2099-12-31', 2)");
        sqlite3_stmt* rowSt = bench::prepareOrExit(db, "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, Quantity, "
                                                       "DiscountSumTo) VALUES (?, ?, 115, 'SW', -1, -3000)");
        qint64 id = 500000;
        // Client c owns the bills 500000 + 100 * c + 1 to 500000 + 100 * c + 100, so LC0250 has
        // 525001 to 525100.
        for (int c = 0; c < kClients; ++c) {
            const QByteArray cid = QStringLiteral("LC%1").arg(c, 4, 10, QLatin1Char('0')).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, since the buffers here last for one
            // pass of a loop.
            sqlite3_bind_text(client, 1, cid.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(client, 2, cid.constData(), -1, SQLITE_TRANSIENT);
            bench::stepOrExit(db, client);
            for (int s = 0; s < kSalesPerClient; ++s) {
                ++id;
                const QByteArray number = QStringLiteral("XS-%1").arg(id).toUtf8();
                sqlite3_bind_int64(bill, 1, id);
                sqlite3_bind_text(bill, 2, cid.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(bill, 3, number.constData(), -1, SQLITE_TRANSIENT);
                bench::stepOrExit(db, bill);
                sqlite3_bind_int64(rowSt, 1, id);
                sqlite3_bind_int64(rowSt, 2, id);
                bench::stepOrExit(db, rowSt);
            }
        }
        for (sqlite3_stmt* st : {client, bill, rowSt})
            sqlite3_finalize(st);
        bench::execOrExit(db, "COMMIT; ANALYZE");
        sqlite3_close(db);
    }
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    // The sales belong to the company the client works in.
    server.sql(QStringLiteral("UPDATE AAAAABG SET CompanyID = '%1' WHERE BillType = 115").arg(GetCompanyID()));
    auto* f = OpenServiceCallBill(179, 0, {});
    f->ClientID = QStringLiteral("LC0250");
    f->tx_Client->setText(QStringLiteral("LC0250"));
    int listed = 0;
    // The same SELECT in SQLite's own spelling, every cell read.
    sqlite3* db = openRaw(server);
    qint64 sink = 0;
    int rows = 0;
    // The SELECT the form sends for the business date, in the spelling the server gives SQLite.
    QString today;
    GetLoginDateText(today);
    const QString sql = tsql::translate(servicecall::SaleBillListSql(f->ClientID, servicecall::CompanyFilter(GetCompanyID()), false, today));
    // An empty text means the translation failed, and there would be no baseline to step.
    if (sql.isEmpty()) {
        std::fprintf(stderr, "the listing's text did not translate\n");
        return 1;
    }
    {
        // Printed once and untimed, so that a slow figure can be read beside the access path
        // SQLite picked. Column 3 holds the plan's readable text.
        sqlite3_stmt* plan = bench::prepareOrExit(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData());
        while (sqlite3_step(plan) == SQLITE_ROW)
            std::printf("  plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
    }
    // The form and its baseline by turns, so that both see the same load.
    std::vector<double> form, raw;
    // A value that is unset, zero, negative or not a number falls back to 201, an odd count with a
    // true middle value.
    const int rounds = qEnvironmentVariableIntValue("SC_ROUNDS") > 0 ? qEnvironmentVariableIntValue("SC_ROUNDS") : 201;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        f->ListClientSaleBills();
        form.push_back(bench::msSince(t0));
        // Counted outside the timed span and anew in each round, so the check after the loop
        // judges the last one. Rows without a sale number do not count.
        listed = 0;
        for (int r = 1; r < f->SaleBillGrid->RowCount(); ++r)
            listed += !f->SaleBillGrid->GetCellByColID(TfrmBillServiceCall::SaleNumber, r).isEmpty();
        t0 = Clock::now();
        rows = bench::stepEveryCell(db, sql, {}, &sink);
        raw.push_back(bench::msSince(t0));
    }
    const double formMs = bench::medianAndP99(form).first, rawMs = bench::medianAndP99(raw).first;
    sqlite3_close(db);
    if (listed != kSalesPerClient || rows != kSalesPerClient) {
        std::fprintf(stderr, "listed %d (form), %d (SQLite)\n", listed, rows);
        return 1;
    }
    std::printf("sale bills of one client among %d sales of %d clients: %d rows\n", kClients * kSalesPerClient, kClients, listed);
    std::printf("  ListClientSaleBills to the filled grid  %7.2f ms   (aim < 200 ms)\n", formMs);
    std::printf("  its SELECT stepped in SQLite            %7.2f ms\n", rawMs);
    std::printf("  ratio                                   %7.2fx    (aim <= 2x)\n", rawMs > 0 ? formMs / rawMs : 0.0);
    // Where the form's time goes: the query and its fetch over loopback, without the grid.
    TClientDataSet ds(nullptr, QStringLiteral("SQLDataSet"));
    ds.ProviderName = QStringLiteral("SQLProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    int fetched = 0;
    // Building the SQL, sending it and fetching the rows are timed as one step. The client's id
    // must match the one given to the form, or this part would not belong to the whole above.
    const double wireMs = bench::medianMs(101, [&] {
        ds.Close();
        services::ExecSQLInto(&ds, servicecall::SaleBillListSql(QStringLiteral("LC0250"), servicecall::CompanyFilter(GetCompanyID()),
                                                                 false, today));
        fetched = ds.RecordCount();
    });
    std::printf("  of which the query and fetch (%d rows)  %7.2f ms\n", fetched, wireMs);
    f->LeaveDecided = true;
    // The form is deleted while the client is still connected, as its listing works over that
    // connection; disconnecting comes last.
    delete f;
    testkit::disconnectClient();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the caller chose a platform. The variable has to be set before
    // QApplication is built, which reads it then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        // The inner block ends this server before the next one starts, so the listing is measured
        // on a server of its own, apart from the posted visits. A failure here ends the run with
        // its code and skips the listing.
        testkit::TestServer server;
        server.serveWithoutLogin();
        if (const int c = postingCase(server))
            return c;
    }
    testkit::TestServer server;
    server.serveWithoutLogin();
    return listingCase(server);
}
