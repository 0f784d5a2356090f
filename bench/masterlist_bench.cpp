// The master-data list's server calls on 100,000 wares in 200 classes, each call and fetch
// through the client's wire classes beside the same SELECT stepped directly in SQLite in the same
// run: the list of every class (the grid's list mode), one class, a search by name fragment and
// one by code prefix. Then wares stored the way the import stores a row (a save group of
// SaveWare, SaveWareExtra, SaveWareOptions) beside direct SQLite inserts of the same wares, one
// transaction per ware, at 1,000 and 10,000 rows. Aims: list and class within 2x and the list
// < 2 s, searches < 100 ms; saves within 8x and 10,000 rows < 15 s.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MasterData.h"
#include "MasterDataFixture.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;
using bench::bestMs;

namespace {

// Builds SaveWare's arguments for ware number i; the two leading slots carry op, and name, code
// and barcode derive from i, so distinct numbers give distinct wares. The callers pass a[0] to
// a[40] and put their own Var(id) and Var(r) in the last two of the 43 places.
QVariantList saveWareArgs(const QString& op, const QString& parent, int i)
{
    QVariantList a{op, op, QString(), 0, parent, QStringLiteral("AAAAAFT"), QStringLiteral("导入商品%1").arg(i)};
    // The padding has to come before the indexed assignments: the list starts with 7 entries, so
    // a[8] to a[25] do not exist until it has grown.
    while (a.size() < 43)
        a << QString();
    a[8] = QStringLiteral("IMP%1").arg(i);
    a[9] = QStringLiteral("500ml");
    // The number is zero-padded to 8 digits behind 77: 100000 gives 7700100000 and 900001 gives
    // 7700900001.
    a[25] = QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0'));
    a[22] = 0;
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    constexpr int kWares = 100000;
    const testkit::MasterDataFixture fx = testkit::buildMasterDataFixture(server, kWares);

    tarvo::Db direct;
    // A second connection to the file the running server uses, so both sides of each comparison
    // read and write the same tables.
    direct.open(server.databaseFile(), false);
    // Must precede the first direct statement, because the ware table's text columns are declared
    // with a collation that is registered here.
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;

    // conn and intf are references into link, and ds keeps a pointer to conn, so link has to
    // outlive all three.
    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("BasicProvider");
    // The same id the login used; further down it also serves as the top-level parent under which
    // the new classes are saved.
    const QString op = QStringLiteral("00000");
    // Fetches the rows selected by the call made just before it, so an Invoke has to come first.
    // Closing before opening makes each run transfer the rows again.
    auto fetch = [&] {
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    const QChar P = QLatin1Char('P');
    // Two characters starting at the second, so ABCDE gives BC: the search text lies inside the
    // name, not at its start.
    const QString fragment = fx.wareName.mid(1, 2);
    // Drops the last two characters of a known code: W012345 would give W0123.
    const QString prefix = fx.wareCode.left(fx.wareCode.size() - 2);
    auto search = [&](const QString& any, const QString& code8, const QString& name) {
        int r = -1;
        intf.Invoke(disp::SearchBasicTable, op, op, QStringLiteral("P"), any, code8, name, QString(), QString(), QString(), QString(),
                    QString(), QString(), Var(r));
        return fetch();
    };
    // Pairs a call through the client with the statement that does the same work directly. The aim
    // is only printed; no result is compared with it.
    struct Case
    {
        const char* name;
        std::function<int()> call;
        tarvo::engine::SqlText sql;
        const char* aim;
    };
    // The direct statements are built once here, outside the timing, while the client's figure
    // includes whatever the server does per call. The lambdas capture main's locals by reference.
    const Case cases[] = {
        {"OpenBasicTable every class",
         [&] {
             int r = -1;
             intf.Invoke(disp::OpenBasicTable, op, op, QStringLiteral("P"), QString(), QString(), Var(r));
             return fetch();
         },
         tarvo::engine::basicTableRows(direct, P, QString(), QString(), op), "< 2000 ms, <= 2"},
        {"OpenBasicTable one class",
         [&] {
             int r = -1;
             intf.Invoke(disp::OpenBasicTable, op, op, QStringLiteral("P"), fx.someClass, QString(), Var(r));
             return fetch();
         },
         tarvo::engine::basicTableRows(direct, P, fx.someClass, QString(), op), "< 100 ms, <= 2"},
        {"SearchBasicTable name fragment", [&] { return search(QString(), QString(), fragment); },
         tarvo::engine::searchBasicRows(direct, P, {QString(), QString(), fragment}, QString(), op), "< 100 ms"},
        {"SearchBasicTable code prefix", [&] { return search(QString(), prefix, QString()); },
         tarvo::engine::searchBasicRows(direct, P, {QString(), prefix}, QString(), op), "< 100 ms"},
    };
    // The list cases run before the saves, which add thousands of wares to the same table and
    // would lengthen the lists.
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        // One untimed call first, so that first-use costs stay out of the measured runs.
        k.call();
        const double callMs = bestMs(5, [&] { rows = k.call(); });
        const double directMs = bestMs(5, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql.text, k.sql.binds, &sink); });
        // Both row counts are printed so that a difference between the two queries shows. The
        // floor of 0.001 ms keeps the ratio from dividing by zero.
        std::printf("%-32s %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f (aim %s)\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim);
    }

    // Import-style saves: one save group per ware, into a class of its own.
    int classNo = 0;
    for (const int n : {1000, 10000}) {
        QString cls;
        {
            // The class is itself stored with SaveWare, at the top level. Its number is 900001 or
            // 900002, clear of the ware numbers used below.
            QVariantList a = saveWareArgs(op, op, 900000 + ++classNo);
            QString id;
            int r = -1;
            intf.Invoke(disp::SaveWare, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                        a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28],
                        a[29], a[30], a[31], a[32], a[33], a[34], a[35], a[36], a[37], a[38], a[39], a[40], Var(id), Var(r));
            // The id the server returned becomes the parent of the wares saved in this round.
            cls = id;
        }
        // Started after the class is stored, so only the wares' own save groups are timed.
        const auto t0 = Clock::now();
        int failed = 0;
        for (int i = 0; i < n; ++i) {
            int r = -1;
            intf.Invoke(disp::BeginSaveGroup, op, op, Var(r));
            // classNo keeps the rounds apart: the first uses 100000 to 100999, the second 200000
            // to 209999, so no code or barcode repeats.
            const QVariantList a = saveWareArgs(op, cls, classNo * 100000 + i);
            QString id;
            intf.Invoke(disp::SaveWare, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                        a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28],
                        a[29], a[30], a[31], a[32], a[33], a[34], a[35], a[36], a[37], a[38], a[39], a[40], Var(id), Var(r));
            // Every call writes its result into the same r, so it is folded into ok before the
            // next call overwrites it.
            bool ok = r >= 0;
            // The id just returned by SaveWare ties this call to the ware. The 3.5 is the figure
            // the direct insert stores as PriceRetail.
            QVariantList e{op, op, id, 0, 3.5};
            while (e.size() < 63)
                e << 0;
            intf.Invoke(disp::SaveWareExtra, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13],
                        e[14], e[15], e[16], e[17], e[18], e[19], e[20], e[21], e[22], e[23], e[24], e[25], e[26], e[27], e[28],
                        e[29], e[30], e[31], e[32], e[33], e[34], e[35], e[36], e[37], e[38], e[39], e[40], e[41], e[42], e[43],
                        e[44], e[45], e[46], e[47], e[48], e[49], e[50], e[51], e[52], e[53], e[54], e[55], e[56], e[57], e[58],
                        e[59], e[60], e[61], QString(), Var(r));
            ok = ok && r >= 0;
            QVariantList o{op, op, id, QString(), QStringLiteral("牌")};
            while (o.size() < 40)
                o << 0;
            intf.Invoke(disp::SaveWareOptions, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13],
                        o[14], o[15], o[16], o[17], o[18], o[19], o[20], o[21], o[22], o[23], o[24], o[25], o[26], o[27], o[28],
                        o[29], o[30], o[31], o[32], o[33], o[34], o[35], o[36], o[37], o[38], o[39], Var(r));
            ok = ok && r >= 0;
            // All three saves are sent even after a refusal; the group is then closed with 0
            // instead of 1, and the ware counts once in failed.
            intf.Invoke(disp::EndSaveGroup, op, op, ok ? 1 : 0, Var(r));
            failed += ok ? 0 : 1;
        }
        const double saveMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        // The same wares straight into SQLite, one transaction per ware.
        const QString directParent = cls + QStringLiteral("99999");
        const auto t1 = Clock::now();
        // The ids end in i + 1 padded to five digits, 00001 to 10000 at the larger size, so their
        // width stays fixed up to 99999 wares. Code and barcode include n, which keeps the two
        // rounds distinct.
        for (int i = 0; i < n; ++i) {
            // Opened and committed inside the loop, so each ware pays for its own transaction just
            // as each has its own save group.
            tarvo::Transaction tx(direct);
            direct.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName, Standard, BarCode, PriceRetail, "
                                      "BrandName) VALUES (?, ?, ?, ?, ?, '500ml', ?, 3.5, '牌')"),
                       {directParent + QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), directParent, 4,
                        QStringLiteral("DIR%1-%2").arg(n).arg(i), QStringLiteral("直接%1").arg(i), QStringLiteral("88%1-%2").arg(n).arg(i)});
            tx.commit();
        }
        const double directMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        std::printf("%5d wares by save groups %9.0f ms (%d refused)   direct SQLite %8.0f ms   ratio %.2f (aim <= 8%s)\n", n, saveMs,
                    failed, directMs, saveMs / std::max(directMs, 1e-3), n == 10000 ? ", < 15000 ms" : "");
    }
    // Using sink in the exit code keeps the direct reads from being optimised away. Refused saves
    // and missed aims show only in the printed lines.
    return sink == 42 ? 1 : 0;
}
