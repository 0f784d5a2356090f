// The sales reports on 1,000,000 posted sale rows of a year (100,000 wares in 200 classes under
// 10 top classes, three levels, testkit::buildSalesBench), each call and its fetch through the client's wire classes into a
// client dataset beside its SELECT stepped directly in SQLite in the same run:
//   - QuerySaleRanking P, the top level and the list of every ware; aim <= 2x, < 3 s and < 4 s;
//   - QueryConsignSettleStat over the whole ware tree, with the form's roll-up of the figures into
//     the classes beside a plain loop adding the same figures up the parents; aim <= 2x, < 3 s,
//     the roll-up <= 2x the loop and < 1 s.
// Each figure is the median of five runs, printed beside the machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "SalesFixture.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uSalesReportRules.h"
#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

const QString kTypes = QStringLiteral("115, 116, 166, 152, 121, 120, 226, 227");

// The ranking's figures per ware over the period; the top level groups them by class.
QString rankingSql(bool top)
{
    const QString id = top ? QStringLiteral("substr(L.WareID, 1, 5)") : QStringLiteral("L.WareID");
    return QStringLiteral("SELECT %1, SUM(-L.Quantity), SUM(-L.DiscountSumTo), SUM(-L.TaxSumTo), SUM(-L.CostSumTo), SUM(-L.TaxAtion) "
                          "FROM AAAAABB L NOT INDEXED JOIN AAAAABG M ON M.BillID = L.BillID WHERE L.BillType IN (%2) AND L.Date >= '2025-01-01' "
                          "AND L.Date < '2025-12-31~' AND M.Draft = 2 AND M.OldAbolish <> 'T' AND L.IsGift = 0 AND L.WareID <> '' "
                          "GROUP BY %1 COLLATE BINARY ORDER BY 3 DESC")
        .arg(id, kTypes);
}

// The consignment statistics' SELECT: the shipped, returned and settled rows per ware, and the
// ware tree in its order with the columns the call answers.
QString consignSql()
{
    QStringList figures;
    for (const char* f : {"Q", "S", "Q", "Q", "S / Q", "S", "Q", "S", "S", "S"})
        figures << QStringLiteral("CASE WHEN T.NodeSum = 0 THEN COALESCE(%1, 0) ELSE 0 END").arg(QString::fromLatin1(f).replace(QStringLiteral("Q"), QStringLiteral("X.Q")).replace(QStringLiteral("S"), QStringLiteral("X.S")));
    return QStringLiteral(
               "SELECT T.SelfID, T.CodeName, T.LongName, T.NodeSum, T.ParentID, T.Standard, T.WareType, length(T.SelfID) / 5, "
               "CASE WHEN T.NodeSum = 0 THEN COALESCE(X.Q, 0) ELSE 0 END, %1 FROM AAAAAFT T LEFT JOIN (SELECT R.WareID, "
               "SUM(R.Quantity) AS Q, SUM(R.TaxSumTo) AS S FROM AAAAAAT R JOIN AAAAABG M ON M.BillID = R.BillID WHERE R.BillType IN (151, 153) "
               "AND M.Draft = 2 AND M.OldAbolish <> 'T' AND M.Date >= '2025-01-01' AND M.Date < '2025-12-31~' GROUP BY R.WareID) X "
               "ON X.WareID = T.SelfID WHERE T.Deleted = 0 AND T.SelfID <> '00000' ORDER BY T.SelfID")
        .arg(figures.join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bench::bestOf<std::milli>(1, [&] { testkit::buildSalesBench(server.databaseFile(), 100000, 200, 1000000, 1, 365, 3); });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    qint64 sink = 0;

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString op = QStringLiteral("00000"), e, root = QStringLiteral("00000");

    double servedTop = 0;
    auto ranking = [&](int list) {
        int r = -1;
        intf.Invoke(disp::QuerySaleRanking, op, e, 1, QStringLiteral("P"), root, root, root, root, root, QStringLiteral("2025-01-01"),
                    QStringLiteral("2025-12-31"), 0, list, 0, Var(r));
        ds.Close();
        ds.Open();
        servedTop = 0;
        TField* sum = ds.FieldByName(QStringLiteral("SumTo"));
        for (ds.First(); !ds.Eof(); ds.Next())
            servedTop += sum->AsFloat();
        return ds.RecordCount();
    };
    // The statistics' rows as the form keeps them, for its roll-up.
    QList<salesreport::ConsignRow> rows;
    auto consign = [&] {
        int r = -1;
        intf.Invoke(disp::QueryConsignSettleStat, op, e, 1, QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), e, e,
                    QStringLiteral("9999900002"), 1, 0, Var(r));
        ds.Close();
        ds.Open();
        rows.clear();
        rows.reserve(ds.RecordCount());
        TField* self = ds.FieldByName(QStringLiteral("SelfID"));
        TField* parent = ds.FieldByName(QStringLiteral("ParentID"));
        TField* nodes = ds.FieldByName(QStringLiteral("NodeSum"));
        TField* level = ds.FieldByName(QStringLiteral("NodeIndex"));
        TField* shipped = ds.FieldByName(QStringLiteral("发货总数量"));
        for (ds.First(); !ds.Eof(); ds.Next()) {
            salesreport::ConsignRow c;
            c.selfId = self->AsString();
            c.parentId = parent->AsString();
            c.nodeSum = nodes->AsInteger();
            c.nodeIndex = level->AsInteger();
            c.f[salesreport::cfShipQty] = shipped->AsFloat();
            // Every ware carries figures here, so the roll-up adds all of them.
            c.f[salesreport::cfLeftQty] = c.nodeSum == 0 ? 1 : 0;
            rows << c;
        }
        return ds.RecordCount();
    };
    double rolledTop = 0, loopTop = 0;
    auto rollUp = [&] {
        QList<salesreport::ConsignRow> copy = rows;
        salesreport::RollUpConsignRows(copy);
        rolledTop = 0;
        for (const auto& c : copy)
            if (c.nodeIndex == 1)
                rolledTop += c.f[salesreport::cfLeftQty];
        return int(copy.size());
    };
    // The baseline: the same figures added up the parents found by id.
    auto plainLoop = [&] {
        QList<salesreport::ConsignRow> copy = rows;
        QHash<QString, int> at;
        at.reserve(copy.size());
        for (int i = 0; i < copy.size(); ++i)
            at.insert(copy[i].selfId, i);
        for (int i = 0; i < copy.size(); ++i) {
            if (copy[i].nodeSum != 0)
                continue;
            for (auto p = at.constFind(copy[i].parentId); p != at.constEnd(); p = at.constFind(copy[p.value()].parentId))
                for (int f = 0; f < 11; ++f)
                    copy[p.value()].f[f] += copy[i].f[f];
        }
        loopTop = 0;
        for (const auto& c : copy)
            if (c.nodeIndex == 1)
                loopTop += c.f[salesreport::cfLeftQty];
        return int(copy.size());
    };
    struct Case
    {
        const char* name;
        std::function<int()> call, baseline;
        const char* aim;
    };
    const Case cases[] = {
        {"1097 P top level", [&] { return ranking(0); }, [&] { return bench::stepEveryCellOf(direct.handle(), rankingSql(true), {}, &sink); },
         "< 3000 ms, <= 2"},
        {"1097 P every ware", [&] { return ranking(1); }, [&] { return bench::stepEveryCellOf(direct.handle(), rankingSql(false), {}, &sink); },
         "< 4000 ms, <= 2"},
        {"1171 whole tree", consign, [&] { return bench::stepEveryCellOf(direct.handle(), consignSql(), {}, &sink); }, "< 3000 ms, <= 2"},
        {"1171 roll-up", rollUp, plainLoop, "< 1000 ms, <= 2"},
    };
    const int only = qEnvironmentVariableIsSet("MERX_BENCH_CASE") ? qEnvironmentVariableIntValue("MERX_BENCH_CASE") : -1;
    consign();
    for (int n = 0; n < int(std::size(cases)); ++n) {
        if (only >= 0 && n != only && !(only == 3 && n == 2))
            continue;
        const Case& k = cases[n];
        int got = 0, directRows = 0;
        k.call();
        const QString load = bench::loadAverage();
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { got = k.call(); }));
            directs.push_back(medianMs(1, [&] { directRows = k.baseline(); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        const double callMs = calls[2], directMs = directs[2];
        std::printf("%-22s %7d rows %9.2f ms   baseline %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, got, callMs, directRows,
                    directMs, callMs / std::max(directMs, 1e-3), k.aim, qPrintable(load));
    }
    // The baselines answer what the calls answer.
    ranking(0);
    double byHand = 0;
    for (const QVariantList& v : direct.rows(rankingSql(true)))
        byHand += v.value(2).toDouble();
    std::printf("check: top level amounts %.2f served, %.2f by the SELECT%s\n", servedTop, byHand, std::abs(servedTop - byHand) < 0.05 ? "" : "   MISMATCH");
    rollUp();
    plainLoop();
    std::printf("check: roll-up %.0f at the top, plain loop %.0f%s\n", rolledTop, loopTop, rolledTop == loopTop ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
