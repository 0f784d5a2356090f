// A 50-row sale linked to a 50-row order, stored and posted end to end in its save group
// (BeginSaveGroup, SaveBillMaster, 50 SaveBillDetail, PostSavedBill, EndSaveGroup) over loopback
// through the client's wire classes, beside the same sale unlinked, rounds alternating in the same
// run. Each linked sale takes a fresh order of its own (stored before its round's clock starts),
// every row delivering one order row in full. Aim: linked <= 1.2x unlinked, p99 <= 25 ms idle.
// With the argument "linked" or "plain" only that kind of round runs (for a profiler).
#include "BenchTiming.h"
#include "BillStore.h"
#include "Dispatch.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 50;
constexpr int kRounds = 200;

// A stored order (114, stored as an order, not a template) of kRows rows of one W1 each; the
// row ids in *rows. 0 when refused.
qint64 storeOrder(bench::ServerLink& link, std::vector<qint64>* rows)
{
    const auto& mp = tarvo::engine::masterPositions();
    QVariantList master = testkit::saleMaster();
    master[6] = 114;
    master[18] = 0;
    testkit::setColumn(master, mp, "BillKind", QStringLiteral("F"));
    const qint64 id = link.conn.Call(disp::SaveBillMaster, QString(), master).last().toLongLong();
    if (id <= 0)
        return 0;
    rows->clear();
    for (int n = 0; n < kRows; ++n) {
        const qint64 row = link.conn.Call(disp::SaveBillDetail, QString(), testkit::saleRow(id)).value(66).toLongLong();
        if (row <= 0)
            return 0;
        rows->push_back(row);
    }
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(testkit::saleFixtureSql());

    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    const QVariantList master = testkit::saleMaster();
    const auto& rp = tarvo::engine::rowPositions();
    std::vector<double> linked, plain;
    std::vector<qint64> orderRows;
    std::vector<qint64> orders;
    for (int round = 0; round < 2 * kRounds; ++round) {
        const bool isLinked = only.isEmpty() ? round % 2 == 0 : only == QLatin1String("linked");
        qint64 order = 0;
        if (isLinked) {
            order = storeOrder(link, &orderRows);
            if (!order) {
                std::fprintf(stderr, "round %d: the order was not stored\n", round);
                return 1;
            }
            orders.push_back(order);
        }
        const auto t0 = Clock::now();
        if (link.conn.Call(disp::BeginSaveGroup, QString(), {master[0], master[1], -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: the save group did not begin\n", round);
            return 1;
        }
        const qint64 id = link.conn.Call(disp::SaveBillMaster, QString(), master).last().toLongLong();
        for (int n = 0; n < kRows; ++n) {
            QVariantList r = testkit::saleRow(id);
            if (isLinked) {
                testkit::setColumn(r, rp, "OrderBillType", 114);
                testkit::setColumn(r, rp, "OrderMasterID", order);
                testkit::setColumn(r, rp, "OrderDetailID", orderRows[size_t(n)]);
            }
            link.conn.Call(disp::SaveBillDetail, QString(), r);
        }
        const QVariantList post = link.conn.Call(disp::PostSavedBill, QString(), testkit::postSale(master, id));
        const QVariantList end = link.conn.Call(disp::EndSaveGroup, QString(), {master[0], master[1], 1, -9});
        (isLinked ? linked : plain).push_back(bench::msSince(t0));
        if (post.value(7).toInt() != 0 || end.last().toInt() < 0) {
            std::fprintf(stderr, "round %d: post answered %d, the group %d\n", round, post.value(7).toInt(), end.last().toInt());
            return 1;
        }
    }
    // Every linked sale delivered its order in full, and nothing else was delivered.
    if (!orders.empty()) {
        const QString list = [&] {
            QStringList ids;
            for (qint64 o : orders)
                ids << QString::number(o);
            return ids.join(QLatin1Char(','));
        }();
        const double delivered =
            server.scalar(QStringLiteral("SELECT SUM(ToQuantity) FROM AAAAAAX WHERE BillID IN (%1)").arg(list)).toDouble();
        const int over = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABJ WHERE OrderOver = 1 AND BillID IN (%1)").arg(list)).toInt();
        if (std::abs(delivered - double(orders.size() * kRows)) > 1e-6 || over != int(orders.size())) {
            std::fprintf(stderr, "delivered %.2f of %zu, %d of %zu orders done\n", delivered, orders.size() * kRows, over, orders.size());
            return 1;
        }
    }

    std::printf("50-row sale stored and posted in its save group, %d rounds of each kind, alternating\n", kRounds);
    if (!linked.empty()) {
        const auto [l50, l99] = bench::medianAndP99(linked);
        std::printf("  linked to an order  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 25 ms)\n", l50, l99);
    }
    if (!plain.empty()) {
        const auto [p50, p99] = bench::medianAndP99(plain);
        std::printf("  unlinked            p50 %7.2f ms   p99 %7.2f ms\n", p50, p99);
    }
    if (!linked.empty() && !plain.empty()) {
        const auto [l50, l99] = bench::medianAndP99(linked);
        const auto [p50, p99] = bench::medianAndP99(plain);
        std::printf("  ratio               p50 %7.2fx     p99 %7.2fx    (aim <= 1.2x)\n", l50 / p50, l99 / p99);
    }
    return 0;
}
