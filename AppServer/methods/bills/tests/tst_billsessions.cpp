// Bills and sessions on a real server: eight sessions saving at once get distinct bill and row
// ids; a bill stored for posting (Draft 3) goes when its session ends, however it ends, and one
// left by a server that stopped without ending its sessions goes when the next server opens the
// account set; a session's snapshot never restores a bill for another session.
#include "helper_bills.h"
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace billtest;
using testkit::RawClient;

TEST(BillSessions, EightSessionsSavingAtOnceGetDistinctIds)
{
    testkit::TestServer server;
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W1', '00000', 'w')"));
    constexpr int kSessions = 8, kBills = 6;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int s = 0; s < kSessions; ++s)
        threads.emplace_back([&, s] {
            RawClient c(server.port());
            c.openSet(server.accountSet());
            for (int b = 0; b < kBills; ++b) {
                const qint64 id = c.call(disp::SaveBillMaster, masterArgs(112, 0, 1, s * kBills + b)).answer.args.last().toLongLong();
                if (id <= 0 || c.result(disp::SaveBillDetail, rowArgs(id, b, QStringLiteral("W1"))) != 0
                    || c.result(disp::SaveBillDetail, rowArgs(id, b + 1, QStringLiteral("W1"))) != 0)
                    ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(DISTINCT BillID) FROM AAAAABG")).toInt(), kSessions * kBills);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(DISTINCT BillDetailID) FROM AAAAAAR")).toInt(), 2 * kSessions * kBills);
    // Each bill holds its own two rows.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT BillID FROM AAAAAAR GROUP BY BillID HAVING COUNT(*) = 2)")).toInt(),
              kSessions * kBills);
}

TEST(BillSessions, BillsStoredForPostingDieWithTheirSession)
{
    testkit::TestServer server;
    RawClient keeper(server.port());
    keeper.openSet(server.accountSet());
    const qint64 kept = keeper.call(disp::SaveBillMaster, masterArgs(115, 0, 3)).answer.args.last().toLongLong();
    const qint64 draft = keeper.call(disp::SaveBillMaster, masterArgs(115, 0, 1)).answer.args.last().toLongLong();
    qint64 gone = 0;
    {
        RawClient c(server.port());
        c.openSet(server.accountSet());
        gone = c.call(disp::SaveBillMaster, masterArgs(115, 0, 3)).answer.args.last().toLongLong();
        ASSERT_GT(gone, 0);
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID) VALUES (777, %1)").arg(gone));
    }   // the connection drops without a word
    EXPECT_TRUE(eventually([&] { return !server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {gone}).isValid(); }));
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAAAR WHERE BillID = ?"), {gone}).isValid());
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {kept}).isValid());

    // A server that stops leaves nothing behind either; a bill some earlier server left stored for
    // posting goes when the set is next opened.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (900, 115, 3);"
                              "INSERT INTO tv_pending (BillID, Session, Instance) VALUES (900, 'old:1', 'old')"));
    server.stop();
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(eventually([&] { return !server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {kept}).isValid(); }));
    RawClient next(server.port());
    next.openSet(server.accountSet());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 3")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_pending")).toInt(), 0);
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {draft}).isValid());
}

TEST(BillSessions, ASnapshotRestoresOnlyForItsSession)
{
    testkit::TestServer server;
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W1', '00000', 'w')"));
    RawClient a(server.port()), b(server.port());
    a.openSet(server.accountSet());
    b.openSet(server.accountSet());
    const qint64 id = a.call(disp::SaveBillMaster, masterArgs(112)).answer.args.last().toLongLong();
    ASSERT_EQ(a.result(disp::SaveBillDetail, rowArgs(id, 1, QStringLiteral("W1"))), 0);
    // a re-saves; b deletes the bill from its list: it is gone, not restored from a's snapshot.
    EXPECT_EQ(a.call(disp::SaveBillMaster, masterArgs(112, id)).answer.args.last().toLongLong(), id);
    EXPECT_EQ(b.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("K_"), 112, id, -9}), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {id}).isValid());
}
