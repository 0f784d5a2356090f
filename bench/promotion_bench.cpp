// The promotion look-up of a bill row with 1,000 active plans of 10 lines each (10,000 wares, each
// on one line; every plan for two of ten stores and open dates) beside the look-up's own indexed
// SELECT prepared once and stepped directly in SQLite, in the same run, the baseline's answers checked
// against the look-up's. Aim: within 1.5x of SQLite and < 1 ms a row. Then the same look-up as a
// server call (QueryPromotion) beside a bare loopback round trip of the same frame size.
#include "BenchTiming.h"
#include "Dispatch.h"
#include "LoopbackEcho.h"
#include "Promotions.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "Wire.h"
#include "args/MethodArgs.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kPlans = 1000, kLines = 10, kWares = kPlans * kLines;
    testkit::TestServer server;
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    auto ware = [](int i) { return QStringLiteral("00001%1").arg(i, 5, 10, QLatin1Char('0')); };
    {
        tarvo::Transaction t(db);
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, LongName) VALUES ('00001', '00000', 1, 'class')"));
        for (int i = 0; i < kWares; ++i)
            db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES (?, '00001', 'w')"), {ware(i)});
        for (int p = 1; p <= kPlans; ++p) {
            db.run(QStringLiteral("INSERT INTO AAAAAFM (PlanID, PlanName, Kind, StoreIDs, BeginDate, EndDate) VALUES (?, 'p', 'P', ?, "
                                  "'2000-01-01', '2999-12-31')"),
                   {p, QStringLiteral("K%1,K%2").arg(p % 10).arg((p + 1) % 10)});
            for (int l = 0; l < kLines; ++l)
                db.run(QStringLiteral("INSERT INTO AAAAAFL (PlanID, LineNo, WareID, RetailPrice) VALUES (?, ?, ?, ?)"),
                       {p, l + 1, ware((p - 1) * kLines + l), 1 + l});
        }
        t.commit();
    }
    db.exec(QStringLiteral("ANALYZE"));
    const QDateTime now = QDateTime::currentDateTime();
    // The store a ware's plan covers, so that each look-up finds its line.
    auto storeOf = [](int i) { return QStringLiteral("K%1").arg((i / kLines + 1) % 10); };

    // The baseline: the look-up's own statement, prepared once and stepped directly.
    const QByteArray sql = tarvo::engine::promotionWareSql(2).toUtf8();
    sqlite3_stmt* st = bench::prepareOrExit(db.handle(), sql.constData());
    const QByteArray day = now.date().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray time = now.time().toString(QStringLiteral("hh:mm")).toUtf8();
    double sumDirect = 0, sumLookup = 0;
    auto direct = [&](int k) {
        const int i = k % kWares;
        const QByteArray w = ware(i).toUtf8(), s = storeOf(i).toUtf8();
        const QByteArray* binds[] = {nullptr, &s, nullptr, &day, &day, &time, &time, &w, nullptr, &w};
        static const QByteArray kind("P"), client("C1"), cls("00001");
        binds[0] = &kind;
        binds[2] = &client;
        binds[8] = &cls;
        for (int b = 0; b < 10; ++b)
            sqlite3_bind_text(st, b + 1, binds[b]->constData(), int(binds[b]->size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            sumDirect += sqlite3_column_double(st, 1);
        sqlite3_reset(st);
    };
    auto lookup = [&](int k) {
        const int i = k % kWares;
        const auto r = tarvo::engine::queryPromotion(db, QStringLiteral("P"), storeOf(i), ware(i), QStringLiteral("C1"), 1, now);
        sumLookup += r.v2;
    };
    constexpr int kCalls = 2000;
    for (int k = 0; k < kCalls; ++k) {
        direct(k);
        lookup(k);
    }
    if (sumDirect != sumLookup || sumDirect <= 0) {
        std::printf("the baseline and the look-up disagree: %.2f against %.2f\n", sumDirect, sumLookup);
        return 1;
    }
    const double directUs = bench::bestUsPerCall(5, kCalls, direct);
    const double lookupUs = bench::bestUsPerCall(5, kCalls, lookup);
    sqlite3_finalize(st);
    std::printf("load %s\n", qPrintable(bench::loadAverage()));
    std::printf("look-up of a row, %d plans x %d lines   %8.2f us   direct SQLite %8.2f us   ratio %.2f (aim <= 1.5, < 1000 us)\n",
                kPlans, kLines, lookupUs, directUs, lookupUs / std::max(directUs, 1e-3));

    // Through the server: the call a bill row makes, beside a bare loopback round trip.
    testkit::RawClient c(server.port());
    c.openSet(server.accountSet());
    auto callArgs = [&](int k) {
        const int i = k % kWares;
        return QVariantList{QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("P"), storeOf(i), ware(i),
                            QStringLiteral("C1"), 1.0, 0.0, 0.0, 0.0, QString(), -9};
    };
    wire::Call probe;
    probe.id = 1;
    probe.disp = disp::QueryPromotion;
    probe.args = callArgs(0);
    bench::LoopbackEcho echo(wire::encode(probe));
    double sumCall = 0;
    auto call = [&](int k) { sumCall += c.call(disp::QueryPromotion, callArgs(k)).answer.args.value(args::QueryPromotion::Value2).toDouble(); };
    constexpr int kServerCalls = 500;
    for (int k = 0; k < kServerCalls; ++k)
        call(k);
    const double echoUs = echo.roundTripUs(kServerCalls);
    const double callUs = bench::bestUsPerCall(3, kServerCalls, call);
    std::printf("QueryPromotion through the server          %8.2f us   loopback round trip %8.2f us   ratio %.2f (load %s)\n", callUs,
                echoUs, callUs / std::max(echoUs, 1e-3), qPrintable(bench::loadAverage()));
    return sumCall > 0 ? 0 : 1;
}
