// The till's store on a real server: a retail record (and a till's draft sale bill) is open while
// the till writes it, seen by nobody and taking rows only from its own connection; the seal keeps
// it when the rows and amounts agree with what the till sent, drops it when they differ, answers 1
// when it was sealed before; a connection that ends, or a server that starts again, takes its open
// bills with it; a hung-up bill is held by one till at a time and goes with the seal of the bill
// that replaces it; a copy of a posted sale is linked from the sale; bad calls change nothing.
#include "helper_bills.h"
#include "args/MethodArgs.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "ServerProcess.h"
#include "LogSync.h"
#include "Invariants.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <random>

using namespace billtest;
using testkit::RawClient;

namespace {

// A till's sale as a record: its goods rows of W1 and its money row, each answered 0 (else it
// throws); *id is the record (set as soon as the master is stored, as the journal keeps it), *rows
// and *sum what the seal is to be told. AfterRow runs after each row sent.
void storeTillSale(RawClient& c, int goods, qint64* id, int* rows, double* sum, const std::function<void(int)>& AfterRow = {})
{
    QVariantList m = masterArgs(117, -100, 3);
    m[5] = 0;
    m[41] = 1;
    *id = c.call(disp::SaveBillMaster, m).answer.args.last().toLongLong();
    *rows = 0;
    *sum = 0;
    for (int i = 0; i <= goods; ++i) {
        const int orientation = i < goods ? 1001 : 1010;
        QVariantList a = rowArgs(*id, *rows + 1, orientation == 1001 ? QStringLiteral("W1") : QString(), orientation);
        a[3] = orientation == 1010 ? QStringLiteral("0000100001") : a[3];
        if (c.call(disp::SaveBillDetail, a).answer.args.last().toInt() != 0)
            throw std::runtime_error("row refused");
        ++*rows;
        *sum += a[21].toDouble();
        if (AfterRow)
            AfterRow(*rows);
    }
}

class RetailSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('W1', '00000', 'A01', '可乐', '瓶');"));
        c.openSet(server.accountSet());
        d.openSet(server.accountSet());
    }
    int num(const QString& sql) const { return server.scalar(sql).toInt(); }
    // A retail master of type 117 in state: its id (or the failure code).
    static qint64 master(RawClient& on, int state, qint64 bak = 0, int type = 117)
    {
        QVariantList a = masterArgs(type, -100, state);
        a[5] = bak;
        a[41] = 1;
        return on.call(disp::SaveBillMaster, a).answer.args.last().toLongLong();
    }
    // Goods rows 1..n of bill id; the sum of their amounts (position 22).
    static double rows(RawClient& on, qint64 id, int n, int* lastResult = nullptr)
    {
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            QVariantList a = rowArgs(id, i, QStringLiteral("W1"), 1001, i == 1 ? QStringLiteral("SN-1\r\n\r\nSN-2\r\n") : QString());
            const QVariantList back = on.call(disp::SaveBillDetail, a).answer.args;
            if (lastResult)
                *lastResult = back.last().toInt();
            sum += a[21].toDouble();
        }
        return sum;
    }
    static int seal(RawClient& on, qint64 id, int count, double sum, qint64 taken = 0)
    {
        return on.result(disp::SealRetailBill, {kAdmin, QStringLiteral("00001"), id, count, sum, taken, QString(), 0, QString(), -9});
    }
    bool visible(qint64 id)
    {
        const bool master = c.result(disp::OpenRetailBillMaster, {kAdmin, kAdmin, id, -9}) == 0;
        c.result(disp::OpenBillDetail, {kAdmin, kAdmin, QStringLiteral("<BILL_RETAIL>"), id, -9});
        return master || !rowsOf(c.fetch(QStringLiteral("QueryProvider"))).isEmpty();
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    RawClient d{server.port()};
};

TEST_F(RetailSaveTest, OpenUntilSealedThenKeptOnce)
{
    const qint64 id = master(c, 3);
    ASSERT_GT(id, 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(id)), 1003);
    const double sum = rows(c, id, 3);
    // Open: nobody reads it, not even its own connection, and the other connection writes no row.
    EXPECT_FALSE(visible(id));
    int r = 0;
    rows(d, id, 1, &r);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(d.result(disp::DeleteRetailBill, {kAdmin, kAdmin, id, -9}), -1);
    EXPECT_EQ(seal(d, id, 3, sum), -1) << "another connection's bill";
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABN WHERE BillID = %1 AND Tag = 0").arg(id)), 2);
    ASSERT_EQ(seal(c, id, 3, sum), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(id)), 3);
    EXPECT_TRUE(visible(id));
    // Asked again (a till that lost the answer): sealed before; and a sealed record is no one's to delete.
    EXPECT_EQ(seal(c, id, 3, sum), 1);
    EXPECT_EQ(c.result(disp::DeleteRetailBill, {kAdmin, kAdmin, id, -9}), -1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0);
}

TEST_F(RetailSaveTest, TheSealChecksWhatWasSent)
{
    struct Case
    {
        const char* what;
        int count;
        double extra;
        qint64 taken;
        int code;
        bool stays;
    };
    const Case cases[] = {
        {"a row missing", 3, 0, 0, -2, false},
        {"an amount differs", 2, 0.01, 0, -2, false},
        {"a taken bill not held here", 2, 0, 999999, -3, true},
    };
    for (const Case& k : cases) {
        const qint64 id = master(c, 3);
        const double sum = rows(c, id, 2);
        const QByteArray before = tableHash(server);
        EXPECT_EQ(seal(c, id, k.count, sum + k.extra, k.taken), k.code) << k.what;
        if (k.stays)
            EXPECT_EQ(tableHash(server), before) << k.what;
        else
            EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(id)), 0) << k.what;
        EXPECT_EQ(seal(c, id + 1000, 2, sum), -1) << "no such bill";
    }
}

TEST_F(RetailSaveTest, OpenBillsDieWithTheirConnectionAndAtStart)
{
    qint64 id = 0;
    {
        RawClient gone{server.port()};
        gone.openSet(server.accountSet());
        id = master(gone, 3);
        rows(gone, id, 2);
    }
    EXPECT_TRUE(eventually([&] { return num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(id)) == 0; }));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ WHERE BillID = %1").arg(id)), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABN WHERE BillID = %1").arg(id)), 0);
    // A server that stopped without ending its sessions: the next start drops their open bills.
    server.sql(QStringLiteral("INSERT INTO AAAAABK (BillID, BillType, Draft) VALUES (990001, 117, 1003), (990002, 117, 1004);"
                              "INSERT INTO AAAAAAZ (BillDetailID, BillID, WareID, Orientation) VALUES (990001, 990001, 'W1', 1001);"
                              "INSERT INTO tv_pending (BillID, Session, Instance) VALUES (990001, 'dead:1', 'dead'), (990002, 'dead:1', 'dead')"));
    RawClient next{server.port()};
    next.openSet(server.accountSet());
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID >= 990001")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ WHERE BillID = 990001")), 0);
}

TEST_F(RetailSaveTest, AHungUpBillIsHeldByOneTillAndGoesWithTheSealThatReplacesIt)
{
    const qint64 hung = master(c, 4);
    const double hs = rows(c, hung, 2);
    ASSERT_EQ(seal(c, hung, 2, hs), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(hung)), 4);
    // Listed to its operator; one till takes it, the other is refused.
    ASSERT_EQ(c.result(disp::QueryRetailBillList, {kAdmin, kAdmin, kAdmin, 4, 117, QStringLiteral("1999-01-01"), QStringLiteral("2099-12-31"), -9}), 0);
    EXPECT_EQ(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).size(), 1);
    ASSERT_EQ(c.result(disp::TakeHungUpBill, {kAdmin, kAdmin, hung, QString(), -9}), 0);
    EXPECT_EQ(d.result(disp::TakeHungUpBill, {kAdmin, kAdmin, hung, QString(), -9}), -1);
    EXPECT_EQ(d.result(disp::DeleteRetailBill, {kAdmin, kAdmin, hung, -9}), -1);
    ASSERT_EQ(d.result(disp::QueryRetailBillList, {kAdmin, kAdmin, kAdmin, 4, 117, QStringLiteral("1999-01-01"), QStringLiteral("2099-12-31"), -9}), 0);
    EXPECT_TRUE(rowsOf(d.fetch(QStringLiteral("QueryProvider"))).isEmpty());
    // The other till's seal cannot take it away either.
    const qint64 other = master(d, 3);
    const double os = rows(d, other, 1);
    EXPECT_EQ(seal(d, other, 1, os, hung), -3);
    // The recalling till's sale replaces it.
    const qint64 sale = master(c, 3);
    const double ss = rows(c, sale, 2);
    ASSERT_EQ(seal(c, sale, 2, ss, hung), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(hung)), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ WHERE BillID = %1").arg(hung)), 0);
}

TEST_F(RetailSaveTest, ATakenBillIsLetGoWhenItsTillGoes)
{
    const qint64 hung = master(c, 4);
    ASSERT_EQ(seal(c, hung, 0, 0), 0);
    {
        RawClient gone{server.port()};
        gone.openSet(server.accountSet());
        ASSERT_EQ(gone.result(disp::TakeHungUpBill, {kAdmin, kAdmin, hung, QString(), -9}), 0);
        EXPECT_EQ(c.result(disp::TakeHungUpBill, {kAdmin, kAdmin, hung, QString(), -9}), -1);
    }
    EXPECT_TRUE(eventually([&] { return c.result(disp::TakeHungUpBill, {kAdmin, kAdmin, hung, QString(), -9}) == 0; }));
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(hung)), 4);
    // The holder deletes it (新单 after a recall).
    EXPECT_EQ(c.result(disp::DeleteRetailBill, {kAdmin, kAdmin, hung, -9}), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(hung)), 0);
}

TEST_F(RetailSaveTest, ATillDraftIsOpenUntilSealed)
{
    QVariantList a = masterArgs(115, 0, 1);
    a[41] = 1;
    const qint64 id = c.call(disp::SaveBillMaster, a).answer.args.last().toLongLong();
    ASSERT_GT(id, 0);
    const double sum = rows(c, id, 2);
    EXPECT_EQ(c.result(disp::OpenBillMaster, {kAdmin, kAdmin, id, -9}), -1);
    EXPECT_EQ(d.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QString(), 115, id, -9}), -1);
    EXPECT_NE(postSaved(d, id, 115).at(7).toInt(), 0);
    ASSERT_EQ(seal(c, id, 2, sum), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), 1);
    EXPECT_EQ(c.result(disp::OpenBillMaster, {kAdmin, kAdmin, id, -9}), 0);
}

TEST_F(RetailSaveTest, ACopyIsLinkedFromItsPostedSale)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date) VALUES (700, 115, 2, '2026-12-18')"));
    const qint64 copy = master(c, -100, 700);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(copy)), 900);
    const double sum = rows(c, copy, 1);
    EXPECT_EQ(num(QStringLiteral("SELECT BackBillID FROM AAAAABG WHERE BillID = 700")), 0);
    ASSERT_EQ(seal(c, copy, 1, sum), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(copy)), -100);
    EXPECT_EQ(num(QStringLiteral("SELECT BakBillID FROM AAAAABK WHERE BillID = %1").arg(copy)), 700);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT BackBillID FROM AAAAABG WHERE BillID = 700")).toLongLong(), copy);
}

TEST_F(RetailSaveTest, PrepareRetailPostAndBadMasters)
{
    const qint64 id = master(c, 3);
    EXPECT_EQ(c.result(disp::PrepareRetailPost, {kAdmin, kAdmin, id, 117, -9}), -1) << "no goods row yet";
    rows(c, id, 1);
    EXPECT_EQ(c.result(disp::PrepareRetailPost, {kAdmin, kAdmin, id, 117, -9}), 0);
    EXPECT_EQ(d.result(disp::PrepareRetailPost, {kAdmin, kAdmin, id, 117, -9}), -1);
    const QByteArray before = tableHash(server);
    EXPECT_EQ(master(c, 3, 0, 115), -1) << "a retail record of a sale type";
    EXPECT_EQ(master(c, 1), -1) << "a state the till never stores";
    EXPECT_EQ(tableHash(server), before);
}

// What keeps a sale (the seal, the post of a till's sale bill) is on disk before it answers: the
// write-ahead log is synced once for it; what keeps nothing (a refused or repeated seal, the post
// of another bill) syncs nothing. The post of the sale bill a till's pass is storing waits for
// its copy's seal, whose sync puts both on disk.
TEST_F(RetailSaveTest, WhatKeepsASaleIsSyncedBeforeItAnswers)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '散客');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"));
    const qint64 sealed = master(c, 3);
    const double sealedSum = rows(c, sealed, 2);
    auto purchase = [&](qint64 id, int retail) {
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, IsRetailBill) "
                                  "VALUES (%1, 112, 1, '2024-03-05', 'C1', 'K1', '00001', %2)")
                       .arg(id)
                       .arg(retail));
        storeRows(server, id, 112, {{1001, "W1", 2, 20}}, {});
        return id;
    };
    const qint64 retailBill = purchase(800, 1), officeBill = purchase(900, 0);
    // The sale bill a till's pass on this connection stored to post at once (Draft 3, bound to
    // the session as the till's master save binds it), and the copy whose seal keeps the two.
    const qint64 tillSale = 810;
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, IsRetailBill) "
                              "VALUES (%1, 115, 3, '2024-03-06', 'C1', 'K1', '00001', 1);"
                              "INSERT INTO tv_pending (BillID, Session, Instance) SELECT %1, Session, Instance FROM tv_pending "
                              "WHERE BillID = %2")
                   .arg(tillSale)
                   .arg(sealed));
    storeRows(server, tillSale, 115, {{1001, "W1", 1, 15}}, {});
    qint64 tillCopy = 0;
    double tillCopySum = 0;
    struct Case
    {
        const char* what;
        std::function<int()> call;
        int answer;
        int syncs;
    };
    const Case cases[] = {
        {"a seal that keeps the record", [&] { return seal(c, sealed, 2, sealedSum); }, 0, 1},
        {"the same seal asked again", [&] { return seal(c, sealed, 2, sealedSum); }, 1, 0},
        {"a seal that drops the record", [&] {
             const qint64 id = master(c, 3);
             rows(c, id, 2);
             return seal(c, id, 5, 1);
         }, -2, 0},
        {"the post of a till's bill", [&] { return postSaved(c, retailBill, 112).at(7).toInt(); }, 0, 1},
        {"the post of any other bill", [&] { return postSaved(c, officeBill, 112).at(7).toInt(); }, 0, 0},
        {"the post of the sale bill this till's pass stored", [&] { return postSaved(c, tillSale, 115).at(7).toInt(); }, 0, 0},
        {"the seal of its copy, which keeps the post too", [&] {
             tillCopy = master(c, -100, tillSale);
             tillCopySum = rows(c, tillCopy, 1);
             return seal(c, tillCopy, 1, tillCopySum);
         }, 0, 1},
    };
    for (const Case& k : cases) {
        const int before = tarvo::logSyncs();
        EXPECT_EQ(k.call(), k.answer) << k.what;
        EXPECT_EQ(tarvo::logSyncs() - before, k.syncs) << k.what;
    }
}

// A server process killed mid-sale (between rows, just before and just after the seal's commit):
// after the restart the till's journal asks the seal again, and stores again only when the answer
// says nothing was kept; each sale is kept exactly once, whole, and no open bill stays.
// The card of a kept record is booked at its seal, once: points by its type's rule, the
// accumulated sum, a free use of its free row. Asked twice before the seal it books once; after the
// seal, for another connection's record, a hung-up bill or the wrong type it is refused; a record
// that dies with its connection books nothing.
TEST_F(RetailSaveTest, TheCardOfAKeptRecordIsBookedAtItsSealOnce)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, SetPerMoney, SetIntegral) VALUES (2, '金卡', 10, 1);"
                              "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID) VALUES (50, 'D50', 2);"
                              "INSERT INTO AAAACFG (VipCardID, WareID, FreeCount) VALUES (50, 'W1', 3)"));
    auto card = [&](const char* field) { return server.scalar(QStringLiteral("SELECT %1 FROM AAAAACW WHERE CardID = 50").arg(QLatin1String(field))).toDouble(); };
    // A sale of 2 x 40 on the card, its second row a free use.
    auto sale = [](RawClient& on, int state, int type = 117) {
        QVariantList m = masterArgs(type, -100, state);
        m[5] = 0;
        m[25] = 50;
        m[41] = 1;
        const qint64 id = on.call(disp::SaveBillMaster, m).answer.args.last().toLongLong();
        for (int i = 1; i <= 2; ++i) {
            QVariantList a = rowArgs(id, i, QStringLiteral("W1"));
            a[11] = 1.0;
            a[21] = a[32] = 40.0;
            a[62] = i == 2 ? 10000001 : 0;
            on.call(disp::SaveBillDetail, a);
        }
        return id;
    };
    auto after = [](RawClient& on, int type, qint64 id) { return on.result(disp::RetailAfterPost, {kAdmin, kAdmin, type, id, -9}); };
    const qint64 id = sale(c, 3);
    ASSERT_GT(id, 0);
    EXPECT_EQ(after(d, 117, id), -1) << "another connection's record";
    EXPECT_EQ(after(c, 118, id), -1) << "not its type";
    EXPECT_EQ(after(c, 117, id), 0);
    EXPECT_EQ(after(c, 117, id), 0) << "asked again: still once";
    EXPECT_DOUBLE_EQ(card("NowSumTo"), 0) << "nothing before the seal";
    ASSERT_EQ(seal(c, id, 2, 80), 0);
    EXPECT_DOUBLE_EQ(card("NowSumTo"), 80);
    EXPECT_DOUBLE_EQ(card("IntegralSumValue"), 8);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT FreeCount FROM AAAACFG WHERE VipCardID = 50 AND WareID = 'W1'")).toInt(), 2);
    EXPECT_EQ(after(c, 117, id), -1) << "sealed";
    EXPECT_EQ(seal(c, id, 2, 80), 1);
    EXPECT_DOUBLE_EQ(card("NowSumTo"), 80) << "a seal asked again books nothing more";
    // A hung-up bill books nothing; a record whose till went books nothing.
    const qint64 hung = sale(c, 4);
    EXPECT_EQ(after(c, 117, hung), -1);
    {
        RawClient gone{server.port()};
        gone.openSet(server.accountSet());
        const qint64 lost = sale(gone, 3);
        EXPECT_EQ(after(gone, 117, lost), 0);
    }
    EXPECT_TRUE(eventually([&] { return num(QStringLiteral("SELECT COUNT(*) FROM tv_retail_afterpost")) == 0; }));
    EXPECT_DOUBLE_EQ(card("NowSumTo"), 80);
    EXPECT_DOUBLE_EQ(card("IntegralSumValue"), 8);
}

// The sale's key on every call that stores it: the same call again (a till that lost the answer)
// answers what the first one kept and changes no table; the sale stored again under its key (a
// new open bill, sent the way the cashier saves again) is answered with the first bill, and the
// bill of the repeat goes. Records, hung-up bills, a till's draft, a sale posted at once, the
// recall's take and the card's charge; FindRetailSale tells a till what a key keeps.
TEST_F(RetailSaveTest, ASaleKeyKeepsEachSaleOnceWhateverTheTillRepeats)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '散客');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
                              "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, IsSaveCard) VALUES (3, '储值卡', 1);"
                              "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, BalanceMoney) VALUES (60, 'S60', 3, 100);"
                              "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                              "VALUES (800, 112, 1, '2024-03-01', 'C1', 'K1', '00001')"));
    // Stock for the sales posted at once.
    storeRows(server, 800, 112, {{1001, "W1", 100, 1000}}, {});
    ASSERT_EQ(postSaved(c, 800, 112).at(7).toInt(), 0);
    auto sealKeyed = [](RawClient& on, qint64 id, int count, double sum, const QString& key, qint64* kept = nullptr) {
        const QVariantList a =
            on.call(disp::SealRetailBill, {kAdmin, QStringLiteral("00001"), id, count, sum, 0, key, 0, QString(), -9}).answer.args;
        if (kept)
            *kept = a.value(args::SealRetailBill::KeptID).toLongLong();
        return a.value(args::SealRetailBill::Result).toInt();
    };
    auto postKeyed = [](RawClient& on, qint64 id, const QString& key, qint64* kept) {
        const QVariantList a = on.call(disp::PostRetailSale, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), id, 115, 0, 0, key,
                                                              -9, QString(), QString(), QString(), QString(), 0})
                                   .answer.args;
        *kept = a.value(args::PostRetailSale::KeptID).toLongLong();
        return a.value(args::PostRetailSale::Result).toInt();
    };
    // A bill stored by the till's calls: a record in state (-100 kind) or a sale bill (kind 0).
    auto stored = [&](RawClient& on, int type, int kind, int state, double* sum) {
        QVariantList a = masterArgs(type, kind, state);
        a[5] = 0;
        a[9] = QStringLiteral("C1");
        a[10] = QString();
        a[11] = QStringLiteral("K1");
        a[24] = QString();
        a[41] = 1;
        const qint64 id = on.call(disp::SaveBillMaster, a).answer.args.last().toLongLong();
        *sum = 0;
        for (int i = 1; i <= 2; ++i) {
            QVariantList r = rowArgs(id, i, QStringLiteral("W1"));
            r[4] = QStringLiteral("C1");
            r[5] = QString();
            r[6] = QStringLiteral("K1");
            r[58] = QString();
            on.call(disp::SaveBillDetail, r);
            *sum += r[21].toDouble();
        }
        return id;
    };
    struct Case
    {
        const char* what;
        int type, kind, state;
        bool post;   // kept by PostRetailSale, not by the seal
        const char* counted;
    } cases[] = {
        {"a stored record", 117, -100, 3, false, "SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3"},
        {"a hung-up bill", 117, -100, 4, false, "SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4"},
        {"a till's draft sale bill", 115, 0, 1, false, "SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1 AND BillType = 115"},
        {"a sale posted at once", 115, 0, 3, true, "SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2 AND BillType = 115"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString key = QStringLiteral("key-") + QLatin1String(k.what);
        double sum = 0;
        const qint64 first = stored(c, k.type, k.kind, k.state, &sum);
        qint64 kept = 0;
        auto keep = [&](RawClient& on, qint64 id, double amount) {
            return k.post ? postKeyed(on, id, key, &kept) : sealKeyed(on, id, 2, amount, key, &kept);
        };
        ASSERT_EQ(keep(c, first, sum), 0);
        EXPECT_EQ(kept, first);
        const QByteArray after = tableHash(server);
        // The raw repeat: the first outcome, nothing changed.
        EXPECT_EQ(keep(c, first, sum), k.post ? 0 : 1);
        EXPECT_EQ(kept, first);
        EXPECT_EQ(tableHash(server), after);
        // Stored again under the same key on another connection (the till reconnected).
        const qint64 again = stored(d, k.type, k.kind, k.state, &sum);
        EXPECT_EQ(keep(d, again, sum), k.post ? 0 : 1);
        EXPECT_EQ(kept, first) << "answered with the first bill";
        EXPECT_EQ(num(QLatin1String(k.counted)), 1);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(again)) +
                      num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(again)),
                  0)
            << "the repeat's bill went";
        const QVariantList found = d.call(disp::FindRetailSale, {kAdmin, QStringLiteral("00001"), key, 0, 0, 0, 0, -9}).answer.args;
        EXPECT_EQ(found.value(k.type == 117 ? args::FindRetailSale::RecordID : args::FindRetailSale::BillID).toLongLong(), first);
        EXPECT_EQ(found.value(k.type == 117 ? args::FindRetailSale::RecordDraft : args::FindRetailSale::BillDraft).toInt(),
                  k.post ? 2 : k.state);
    }
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0);

    // The recall's take: again on its connection changes nothing; the same sale on another
    // connection takes the hold over; another sale cannot.
    const qint64 hung = num(QStringLiteral("SELECT BillID FROM AAAAABK WHERE Draft = 4"));
    auto take = [&](RawClient& on, const QString& key) { return on.result(disp::TakeHungUpBill, {kAdmin, kAdmin, hung, key, -9}); };
    ASSERT_EQ(take(c, QStringLiteral("recall-1")), 0);
    const QByteArray held = tableHash(server);
    EXPECT_EQ(take(c, QStringLiteral("recall-1")), 0);
    EXPECT_EQ(tableHash(server), held);
    EXPECT_EQ(take(d, QStringLiteral("recall-2")), -1) << "another sale";
    EXPECT_EQ(take(d, QStringLiteral("recall-1")), 0) << "the same sale, reconnected";
    EXPECT_EQ(take(c, QStringLiteral("recall-1")), 0) << "and back";

    // The card's charge for a record: the same charge again answers the first entry.
    double sum = 0;
    const qint64 rec = stored(c, 117, -100, 3, &sum);
    auto charge = [&] {
        return c.call(disp::ChangeStoredValue, {kAdmin, kAdmin, 60, -10.0, 3, rec, QStringLiteral("card-sale"), 0.0, 0, -9}).answer.args;
    };
    const QVariantList one = charge();
    ASSERT_EQ(one.value(args::ChangeStoredValue::Result).toInt(), 0);
    EXPECT_DOUBLE_EQ(one.value(args::ChangeStoredValue::Balance).toDouble(), 90);
    const QByteArray charged = tableHash(server);
    const QVariantList two = charge();
    EXPECT_EQ(two.value(args::ChangeStoredValue::Result).toInt(), 0);
    EXPECT_DOUBLE_EQ(two.value(args::ChangeStoredValue::Balance).toDouble(), 90);
    EXPECT_EQ(two.value(args::ChangeStoredValue::LogID), one.value(args::ChangeStoredValue::LogID));
    EXPECT_EQ(tableHash(server), charged);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = 60")).toDouble(), 90);
}

TEST(RetailSaveCrash, EachSaleIsKeptOnceWhereverTheServerDies)
{
    struct Case
    {
        const char* fault;
        bool killAfterFirstRow;   // a kill from outside between the rows
    } cases[] = {{"", true}, {"row-1010", false}, {"retail-seal-before-commit", false}, {"retail-seal-after-commit", false}};
    for (const Case& k : cases) {
        QTemporaryDir dir;
        tarvo::ServerConfig cfg;
        cfg.dataDir = dir.path();
        tarvo::accountsets::create(cfg, QStringLiteral("main"), QStringLiteral("主账套"));
        auto count = [&](const QString& sql) {
            tarvo::Db db;
            db.open(tarvo::accountsets::filePath(cfg, QStringLiteral("main")), false);
            tsql::installFunctions(db.handle());
            return db.scalar(sql).toInt();
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (*k.fault)
            env.insert(QStringLiteral("TARVO_FAULT"), QLatin1String(k.fault));
        // What the till keeps in its journal: the bill it stored and what it sent.
        qint64 id = 0;
        int rows = 0;
        double sum = 0;
        auto store = [&](RawClient& c) { storeTillSale(c, 2, &id, &rows, &sum); };
        {
            testkit::ServerProcess server(QStringLiteral(TARVO_SERVER_BIN), dir.path(), 0, {}, env);
            ASSERT_NE(server.port, 0) << server.firstLine().constData();
            RawClient setup(server.port);
            setup.openSet(QStringLiteral("main"));
            setup.result(disp::ExecSQL, {QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('W1', '00000', 'A01', '可乐')"), -9});
            try {
                RawClient c(server.port);
                c.openSet(QStringLiteral("main"));
                if (k.killAfterFirstRow) {
                    QVariantList m = masterArgs(117, -100, 3);
                    m[5] = 0;
                    id = c.call(disp::SaveBillMaster, m).answer.args.last().toLongLong();
                    c.call(disp::SaveBillDetail, rowArgs(id, 1, QStringLiteral("W1")));
                    server.kill();
                } else {
                    store(c);
                    c.result(disp::SealRetailBill, {kAdmin, kAdmin, id, rows, sum, 0, QString(), 0, QString(), -9});
                }
            } catch (const std::exception&) {
                // the server died under the till
            }
            EXPECT_TRUE(server.waitDead() || (server.kill(), true)) << k.fault;
        }
        testkit::ServerProcess again(QStringLiteral(TARVO_SERVER_BIN), dir.path());
        ASSERT_NE(again.port, 0);
        RawClient c(again.port);
        c.openSet(QStringLiteral("main"));
        // The journal's resume: the seal again first; -1 means store again.
        const int asked = c.result(disp::SealRetailBill, {kAdmin, kAdmin, id, rows, sum, 0, QString(), 0, QString(), -9});
        EXPECT_TRUE(asked == 1 || asked == -1) << k.fault << " " << asked;
        if (asked == -1) {
            store(c);
            EXPECT_EQ(c.result(disp::SealRetailBill, {kAdmin, kAdmin, id, rows, sum, 0, QString(), 0, QString(), -9}), 0) << k.fault;
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 1) << k.fault;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAABK")), 1) << k.fault;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ")), 3) << k.fault;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0) << k.fault;
    }
}


// 200 seeded sales on one account set, the server killed at random: from outside between a sale's
// rows or between two sales, or by itself inside a save (at its money row, before and after the
// seal's commit). After every kill the server starts again and the till resumes from its journal as
// it does (the seal again; -1 stores the sale again). Each sale is then kept once, with every row
// it sent, nothing is left open, and the books hold.
TEST(RetailSaveCrash, ASeededWalkOfKilledServersKeepsEachSaleOnceAndWhole)
{
    const unsigned seed = 7273;
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    QTemporaryDir dir;
    tarvo::ServerConfig cfg;
    cfg.dataDir = dir.path();
    tarvo::accountsets::create(cfg, QStringLiteral("main"), QStringLiteral("主账套"));
    std::unique_ptr<testkit::ServerProcess> server;
    QString fault = QStringLiteral("none");
    auto start = [&](const QString& f) {
        server.reset();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!f.isEmpty())
            env.insert(QStringLiteral("TARVO_FAULT"), f);
        server = std::make_unique<testkit::ServerProcess>(QStringLiteral(TARVO_SERVER_BIN), dir.path(), 0, QStringList{}, env);
        fault = f;
        return server->port != 0;
    };
    ASSERT_TRUE(start(QString()));
    {
        RawClient setup(server->port);
        setup.openSet(QStringLiteral("main"));
        setup.result(disp::ExecSQL, {QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('W1', '00000', 'A01', '可乐')"), -9});
    }
    // A sale's goods rows and its money row; killBetween > 0 kills the server after that many rows.
    auto store = [&](RawClient& c, int goods, int killBetween, qint64& id, int& rows, double& sum) {
        storeTillSale(c, goods, &id, &rows, &sum, [&](int sent) {
            if (sent == killBetween)
                server->kill();
        });
    };
    const char* const faults[] = {"between rows", "between sales", "row-1010", "retail-seal-before-commit", "retail-seal-after-commit"};
    int sentRows = 0, kills = 0;
    for (int sale = 0; sale < 200; ++sale) {
        SCOPED_TRACE(sale);
        const bool killed = rng() % 4 == 0;
        const QString how = killed ? QLatin1String(faults[rng() % 5]) : QString();
        const int goods = 1 + int(rng() % 3);
        if (how == QLatin1String("between sales")) {
            server->kill();
            ASSERT_TRUE(start(QString()));
        } else if (how.contains(QLatin1Char('-')) || fault != QString()) {
            ASSERT_TRUE(start(how.contains(QLatin1Char('-')) ? how : QString()));
        }
        const int killBetween = how == QLatin1String("between rows") ? 1 + int(rng() % uint(goods)) : 0;
        qint64 id = 0;
        int rows = 0;
        double sum = 0;
        bool died = false;
        try {
            RawClient c(server->port);
            c.openSet(QStringLiteral("main"));
            store(c, goods, killBetween, id, rows, sum);
            if (killBetween == 0)
                died = c.result(disp::SealRetailBill, {kAdmin, kAdmin, id, rows, sum, 0, QString(), 0, QString(), -9}) != 0;
        } catch (const std::exception&) {
            died = true;   // the server died under the till
        }
        if (!died && killBetween == 0) {
            sentRows += goods + 1;
            continue;
        }
        ++kills;
        server->waitDead();
        ASSERT_TRUE(start(QString()));
        // The journal's resume: the seal again first; -1 stores the whole sale again.
        RawClient c(server->port);
        c.openSet(QStringLiteral("main"));
        const int asked = id > 0 ? c.result(disp::SealRetailBill, {kAdmin, kAdmin, id, goods + 1, sum, 0, QString(), 0, QString(), -9}) : -1;
        ASSERT_TRUE(asked == 1 || asked == -1) << how.toStdString() << " " << asked;
        if (asked == -1) {
            store(c, goods, 0, id, rows, sum);
            ASSERT_EQ(c.result(disp::SealRetailBill, {kAdmin, kAdmin, id, rows, sum, 0, QString(), 0, QString(), -9}), 0) << how.toStdString();
        }
        sentRows += goods + 1;
    }
    EXPECT_GT(kills, 30);
    server.reset();
    tarvo::Db db;
    db.open(tarvo::accountsets::filePath(cfg, QStringLiteral("main")), false);
    tsql::installFunctions(db.handle());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt(), 200);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK")).toInt(), 200) << "nothing open, nothing twice";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ")).toInt(), sentRows);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK M WHERE (SELECT COUNT(*) FROM AAAAAAZ R WHERE R.BillID = M.BillID "
                                       "AND R.Orientation = 1010) <> 1"))
                  .toInt(),
              0)
        << "each sale whole: its money row with its goods";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_pending")).toInt(), 0);
    EXPECT_EQ(testkit::BrokenInvariants(db), QStringList());
}

} // namespace
