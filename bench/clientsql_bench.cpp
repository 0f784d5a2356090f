// What the guards of client SQL cost, each beside the same work without them in the same run:
// 1. a clerk without the right to see costs reading 100,000 wares with their purchase prices
//    through client SQL (the authorizer's column hook reads the costs as NULL) beside the same
//    SELECT on a connection with no authorizer (aim: at most 1.05x);
// 2. a 50-row sale saved and posted through the server's methods on a session's connection with
//    the authorizer and the row guards beside the same on one without them (aim: at most 1.02x).
// Sessions and methods run in this process (no wire), so that only the guards differ.
#include "AllMethods.h"
#include "BenchTiming.h"
#include "BillStore.h"
#include "SaleArgs.h"
#include "Dispatch.h"
#include "MasterDataFixture.h"
#include "MethodRegistry.h"
#include "Session.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWares = 100000;
constexpr int kRows = 50;
constexpr int kRounds = 120;

// Steps a SELECT to its end reading every cell; the rows, and how many purchase prices were NULL.
std::pair<int, int> readAll(tarvo::Session& s, const char* sql)
{
    tarvo::Session::ClientTextScope client(s);
    sqlite3* db = s.db().handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    int rows = 0, hidden = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                sqlite3_column_text(st, i);
            else
                sqlite3_column_double(st, i);
        }
        hidden += sqlite3_column_type(st, 2) == SQLITE_NULL;
    }
    sqlite3_finalize(st);
    return {rows, hidden};
}


QVariantList call(tarvo::Session& s, int disp, QVariantList args)
{
    const tarvo::MethodInfo* m = tarvo::MethodRegistry::instance().find(disp);
    tarvo::MethodCall c(s, args);
    s.beginCall();
    tarvo::invoke(*m, c);
    s.endCall();
    return args;
}

// Saves and posts one 50-row sale; its time in milliseconds, or -1 when the post failed.
double postOne(tarvo::Session& s)
{
    const QVariantList master = testkit::saleMaster();
    const auto t0 = Clock::now();
    const qint64 id = call(s, disp::SaveBillMaster, master).last().toLongLong();
    for (int n = 0; n < kRows; ++n)
        call(s, disp::SaveBillDetail, testkit::saleRow(id));
    const QVariantList post = call(s, disp::PostSavedBill, testkit::postSale(master, id));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return post.value(7).toInt() == 0 ? ms : -1;
}

// Takes the authorizer and the row guards off a session's connection: the baseline.
void unguard(tarvo::Session& s)
{
    sqlite3* db = s.db().handle();
    sqlite3_set_authorizer(db, nullptr, nullptr);
    sqlite3_exec(db,
                 "DROP TRIGGER IF EXISTS temp.tv_guard_posted_update; DROP TRIGGER IF EXISTS temp.tv_guard_posted_insert;"
                 "DROP TRIGGER IF EXISTS temp.tv_guard_posted_delete; DROP TRIGGER IF EXISTS temp.tv_guard_lot_delete;",
                 nullptr, nullptr, nullptr);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    testkit::buildMasterDataFixture(server, kWares);
    server.sql(testkit::saleFixtureSql());
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 5, StandardPrice = 6;"
                              "INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00011', '00000', 'clerk');"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00011', '')"));
    tarvo::registerAllMethods();

    // 1. The column read hook.
    tarvo::Session hooked(server.config()), bare(server.config());
    for (tarvo::Session* s : {&hooked, &bare}) {
        s->useDatabase(server.accountSet());
        s->setIdentity(QStringLiteral("00011"), QStringLiteral("00000"), true);
        s->rightsString();
    }
    unguard(bare);
    const char* select = "SELECT SelfID, LongName, IntoPrice, StandardPrice, PriceRetail, CodeName, BarCode FROM AAAAAFT";
    const auto [hookedRows, hookedHidden] = readAll(hooked, select);
    const auto [bareRows, bareHidden] = readAll(bare, select);
    if (hookedRows < kWares || bareRows != hookedRows || hookedHidden != hookedRows || bareHidden != 0) {
        std::fprintf(stderr, "the SELECT did not read as it should: %d rows (%d hidden) with the hook, %d (%d hidden) without\n", hookedRows,
                     hookedHidden, bareRows, bareHidden);
        return 1;
    }
    std::vector<double> withHook, withoutHook;
    for (int i = 0; i < 15; ++i) {
        withHook.push_back(bench::bestMs(1, [&] { readAll(hooked, select); }));
        withoutHook.push_back(bench::bestMs(1, [&] { readAll(bare, select); }));
    }
    const double h = median(withHook), b = median(withoutHook);
    std::printf("SELECT of %d wares, clerk without 529: with the column hook %.2f ms, without %.2f ms, ratio %.3fx (aim <= 1.05x)\n",
                hookedRows, h, b, h / b);

    // 2. Posting a 50-row sale as the administrator, the rounds of the two sessions interleaved.
    tarvo::Session guarded(server.config()), plain(server.config());
    for (tarvo::Session* s : {&guarded, &plain}) {
        s->useDatabase(server.accountSet());
        s->setIdentity(QStringLiteral("00000"), QStringLiteral("00000"), true);
    }
    unguard(plain);
    std::vector<double> withGuards, withoutGuards;
    for (int round = 0; round < kRounds; ++round) {
        const double g = postOne(guarded), p = postOne(plain);
        if (g < 0 || p < 0) {
            std::fprintf(stderr, "round %d: a post failed (%s)\n", round, g < 0 ? "with the authorizer" : "without it");
            return 1;
        }
        if (round >= 10) {   // the first rounds warm the caches
            withGuards.push_back(g);
            withoutGuards.push_back(p);
        }
    }
    const double pg = median(withGuards), pp = median(withoutGuards);
    std::printf("saving and posting a %d-row sale: with the authorizer and guards %.3f ms, without %.3f ms, ratio %.3fx (aim <= 1.02x)\n",
                kRows, pg, pp, pg / pp);
    return 0;
}
