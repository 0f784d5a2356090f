// The bill spine on a real server, as the forms drive it: a draft re-saved and posted from its form
// posts once and the list's delete that follows neither restores nor deletes it; a re-saved draft
// waiting to post survives a dropped connection and a server that died; a cost share that rounds
// to 0.00 is a cost, no cost is an empty or valueless pool; classes are refused with their codes;
// balances add as amounts; a reversed pair deleted from a list that marked both halves; the
// amount paid on a bill; the reversal marks on every bill; posted rows carry their signs and the
// bill's department; and the one-time rewrites of data older builds stored.
#include "Rounding.h"
#include "Schema.h"
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAABS (SelfID, ParentID, LongName) VALUES ('D1', '00000', 'sales department');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W0', '00000', 'average', 0), ('W1', '00000', 'fifo', 1);
)";

class BillSpine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    struct Goods
    {
        const char* ware;
        double quantity, amount;
        const char* extra = ""; // more columns: ", Col = value"
    };
    // A bill stored as a draft list holds it: master and rows written as the store keeps them.
    qint64 store(int type, const QList<Goods>& goods, double paid = 0, int draft = 1)
    {
        const qint64 id = engineId(QStringLiteral("BillID"));
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, projectid, CompanyID) "
                                  "VALUES (%1, %2, %3, '2024-03-05', 'C1', 'E1', 'K1', 'D1', '00001')")
                       .arg(id)
                       .arg(type)
                       .arg(draft));
        addRows(id, type, goods, paid);
        return id;
    }
    void addRows(qint64 id, int type, const QList<Goods>& goods, double paid = 0)
    {
        for (const Goods& g : goods) {
            const qint64 d = engineId(QStringLiteral("BillDetailID"));
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, "
                                      "Orientation) VALUES (%1, %2, %3, '%4', %5, %6, %6, 1001)")
                           .arg(d)
                           .arg(id)
                           .arg(type)
                           .arg(QLatin1String(g.ware))
                           .arg(g.quantity)
                           .arg(g.amount));
            if (*g.extra)
                server.sql(QStringLiteral("UPDATE AAAAAAR SET %1 WHERE BillDetailID = %2").arg(QLatin1String(g.extra).mid(2)).arg(d));
        }
        if (paid > 0)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) "
                                      "VALUES (%1, %2, %3, '0000100003', %4, 1010)")
                           .arg(engineId(QStringLiteral("BillDetailID")))
                           .arg(id)
                           .arg(type)
                           .arg(paid));
    }
    // The next id of a sequence, as the store gives it.
    qint64 engineId(const QString& counter)
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::Transaction t(db);
        const qint64 id = counter == QLatin1String("BillID") ? tarvo::engine::nextBillId(db) : tarvo::engine::nextDetailId(db);
        t.commit();
        return id;
    }
    // The form posting a bill opened from the draft list: it saves the bill again under its own id
    // for posting (Draft 3), sends its rows again, then posts.
    void resaveForPosting(qint64 id, int type, const QList<Goods>& goods, double paid = 0)
    {
        ASSERT_EQ(c.call(disp::SaveBillMaster, masterArgs(type, id, 3)).answer.args.last().toLongLong(), id);
        headerAsTyped(id);
        addRows(id, type, goods, paid);
    }
    // The save call's test values in the header, replaced by the ones the form would send.
    void headerAsTyped(qint64 id)
    {
        server.sql(QStringLiteral("UPDATE AAAAABG SET Date = '2024-03-05', ClientID = 'C1', PersonID = 'E1', StockID = 'K1', "
                                  "StockID2 = '', projectid = 'D1', Number = '', NumberPrefix = '', CompanyID = '00001', "
                                  "VipCardID = 0, VipCardSumTo = 0, ifcheck = '' WHERE BillID = %1")
                       .arg(id));
    }
    int post(qint64 id, int type, RawClient* via = nullptr)
    {
        return postSaved(via ? *via : c, id, type).value(args::PostSavedBill::Result).toInt();
    }
    int deleteDraft(qint64 id, int type, RawClient* via = nullptr)
    {
        RawClient& cl = via ? *via : c;
        return cl.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("K_"), type, id, -9});
    }
    QVariantList reverse(qint64 id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
            .answer.args;
    }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    QString text(const QString& sql) { return server.scalar(sql).toString(); }
    double receivable() { return num(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo), 0) FROM AAAAABW WHERE ClientID = 'C1'")); }

    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(BillSpine, ADraftPostedFromItsFormPostsOnceAndTheListsDeleteLeavesIt)
{
    // With and without a read between the post and the list's delete: the answer is the same.
    for (const bool readBetween : {false, true}) {
        SCOPED_TRACE(readBetween ? "a read between" : "straight after");
        ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);
        const double before = receivable();
        const qint64 draft = store(115, {{"W0", 3, 45}});
        resaveForPosting(draft, 115, {{"W0", 3, 45}});
        ASSERT_EQ(post(draft, 115), 0);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_replace_snapshot WHERE BillID = %1").arg(draft)), 0)
            << "the post drops what the re-save kept";
        if (readBetween)
            ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT 1"), -9}), 0);
        const QByteArray posted = tableHash(server);
        EXPECT_EQ(deleteDraft(draft, 115), -1) << "a posted bill is no draft to delete";
        EXPECT_EQ(tableHash(server), posted) << "refused before anything is touched";
        EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(draft)), 2);
        EXPECT_EQ(post(draft, 115), -104) << "batch posting finds it posted";
        EXPECT_DOUBLE_EQ(receivable() - before, 45) << "booked once";
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(draft)), 0);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_stock_move WHERE BillID = %1").arg(draft)), 1);
    }
}

TEST_F(BillSpine, AReSavedDraftWaitingToPostSurvivesItsSession)
{
    // The draft as the user saved it: one row of 3 at 45.
    auto draftAsSaved = [&](qint64 id) {
        return text(QStringLiteral("SELECT B.Draft || '/' || (SELECT group_concat(WareID || ':' || Quantity || ':' || TaxSumTo) "
                                   "FROM AAAAAAR WHERE BillID = B.BillID) FROM AAAAABG B WHERE B.BillID = %1")
                        .arg(id));
    };
    ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);

    // The connection drops between the re-save and the post, after a read.
    const qint64 dropped = store(115, {{"W0", 3, 45}});
    {
        RawClient form(server.port());
        form.openSet(server.accountSet());
        ASSERT_EQ(form.call(disp::SaveBillMaster, masterArgs(115, dropped, 3)).answer.args.last().toLongLong(), dropped);
        headerAsTyped(dropped);
        addRows(dropped, 115, {{"W0", 5, 99}});
        ASSERT_EQ(form.result(disp::ExecSQL, {QStringLiteral("SELECT 1"), -9}), 0);
    }
    EXPECT_TRUE(eventually([&] { return num(QStringLiteral("SELECT COUNT(*) FROM tv_pending")) == 0; }));
    EXPECT_EQ(draftAsSaved(dropped), QStringLiteral("1/W0:3.0:45.0"));

    // A server killed with the bill waiting: the next start puts the draft back, and a bill stored
    // only for posting by the dead server goes.
    const qint64 killed = store(115, {{"W0", 3, 45}});
    ASSERT_EQ(c.call(disp::SaveBillMaster, masterArgs(115, killed, 3)).answer.args.last().toLongLong(), killed);
    headerAsTyped(killed);
    addRows(killed, 115, {{"W0", 5, 99}});
    // What a kill -9 leaves: the session's rows under a server key no running server has.
    server.sql(QStringLiteral("UPDATE tv_pending SET Session = 'dead:1', Instance = 'dead' WHERE BillID = %1;"
                              "UPDATE tv_replace_snapshot SET Session = 'dead:1' WHERE BillID = %1;"
                              "INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (990001, 115, 3);"
                              "INSERT INTO tv_pending (BillID, Session, Instance) VALUES (990001, 'dead:2', 'dead')")
                   .arg(killed));
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient next(server.port());
    next.openSet(server.accountSet());
    EXPECT_EQ(draftAsSaved(killed), QStringLiteral("1/W0:3.0:45.0"));
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = 990001")).isValid());
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_replace_snapshot")), 0);
    // The draft posts as saved.
    EXPECT_EQ(post(killed, 115, &next), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT Quantity FROM AAAAABB WHERE BillID = %1").arg(killed)), -3);
}

TEST_F(BillSpine, ACostShareRoundingToNothingIsACostNotNoCost)
{
    // 1000 units bought for 3.00: one unit costs 0.003, which books as 0.00.
    ASSERT_EQ(post(store(112, {{"W0", 1000, 3}, {"W1", 1000, 3}}), 112), 0);
    const QString e;
    for (const char* ware : {"W0", "W1"}) {
        SCOPED_TRACE(ware);
        const QVariantList look = c.call(disp::GetWareStock, {kAdmin, QStringLiteral("00001"), QLatin1String(ware), QStringLiteral("K1"),
                                                              e, -1.0, 0, e, e, e, e, e, 0, 0.0, -9})
                                      .answer.args;
        EXPECT_EQ(look[14].toInt(), 0) << "the look-up finds a cost";
        EXPECT_DOUBLE_EQ(look[13].toDouble(), 0);
        const qint64 sale = store(115, {{ware, 1, 5}});
        ASSERT_EQ(post(sale, 115), 0);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostSumTo FROM AAAAABB WHERE BillID = %1").arg(sale)), 0);
    }
    // Goods in at no value: nothing to draw a value from, so no cost (the form then asks for one).
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('WZ', '00000', 'free', 0), "
                              "('WY', '00000', 'free lots', 1)"));
    ASSERT_EQ(post(store(112, {{"WZ", 5, 0}, {"WY", 5, 0}}), 112), 0);
    for (const char* ware : {"WZ", "WY"}) {
        SCOPED_TRACE(ware);
        const QVariantList look = c.call(disp::GetWareStock, {kAdmin, QStringLiteral("00001"), QLatin1String(ware), QStringLiteral("K1"),
                                                              e, -1.0, 0, e, e, e, e, e, 0, 0.0, -9})
                                      .answer.args;
        EXPECT_EQ(look[14].toInt(), -5);
        EXPECT_EQ(post(store(115, {{ware, 1, 5}}), 115), -5);
    }
}

TEST_F(BillSpine, ClassesAreRefusedWithTheirCodes)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum) VALUES ('CC', '00000', 'client class', 1);"
                              "INSERT INTO AAAAADG (SelfID, ParentID, LongName, NodeSum) VALUES ('EC', '00000', 'staff class', 1);"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName, NodeSum) VALUES ('KC', '00000', 'store class', 1);"
                              "INSERT INTO AAAAABS (SelfID, ParentID, LongName, NodeSum) VALUES ('DC', '00000', 'department class', 1);"
                              "UPDATE AAAAABY SET NodeSum = 2 WHERE SelfID = '00000';"
                              "UPDATE AAAAAEO SET NodeSum = 2 WHERE SelfID = '00000'"));
    ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);
    const struct
    {
        const char* what;
        const char* set;
        int code;
    } cases[] = {
        {"the root class as client", "ClientID = '00000'", -133},
        {"a client class", "ClientID = 'CC'", -133},
        {"a staff class", "PersonID = 'EC'", -134},
        {"the root class as store", "StockID = '00000'", -135},
        {"a store class", "StockID = 'KC'", -135},
        {"a department class", "projectid = 'DC'", -136},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 id = store(115, {{"W0", 1, 10}});
        server.sql(QStringLiteral("UPDATE AAAAABG SET %1 WHERE BillID = %2").arg(QLatin1String(k.set)).arg(id));
        const QByteArray before = tableHash(server);
        EXPECT_EQ(post(id, 115), k.code);
        EXPECT_EQ(tableHash(server), before);
    }
    // A row's own store that is a class.
    EXPECT_EQ(post(store(115, {{"W0", 1, 10, ", StockID = 'KC'"}}), 115), -135);
}

TEST_F(BillSpine, BalancesAddAsAmounts)
{
    // Amounts whose binary sum is not their decimal one (0.1 + 0.2, 35.07 three times …).
    // After every post each balance is the sum in whole cents, exactly as the rounding gives it.
    const double amounts[] = {0.1, 0.2, 35.07, 35.07, 35.07, 0.7, 105.01, 2.675};
    double expected = 0;
    for (const double a : amounts) {
        SCOPED_TRACE(a);
        ASSERT_EQ(post(store(112, {{"W0", 1, a}}), 112), 0);
        expected = RoundToDecimals(2, expected + RoundToDecimals(2, a));
        for (const char* sql : {"SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000100001'",
                                "SELECT SumTo03 FROM AAAAAAA WHERE AccountID = '0000100001'",
                                "SELECT SumTo FROM AAAAAAC WHERE SelfID = '0000100001'",
                                "SELECT PayableSumTo FROM AAAAABW WHERE ClientID = 'C1'",
                                "SELECT PayableSumTo FROM AAAAABY WHERE SelfID = 'C1'"})
            EXPECT_EQ(num(QLatin1String(sql)), expected) << sql;
    }
}

TEST_F(BillSpine, AReversedPairDeletedFromAListThatMarkedBoth)
{
    ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);
    const qint64 sale = store(115, {{"W0", 2, 30}});
    ASSERT_EQ(post(sale, 115), 0);
    const QVariantList r = reverse(sale);
    ASSERT_EQ(r.value(7).toInt(), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale));
    ASSERT_GT(copy, sale);
    // Either half first: the pair goes with it, and the second call finds it gone, not failed.
    EXPECT_EQ(deleteDraft(copy, 115), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID IN (%1, %2)").arg(sale).arg(copy)).isValid());
    const QByteArray gone = tableHash(server);
    EXPECT_EQ(deleteDraft(sale, 115), 0) << "the other half went with the first";
    EXPECT_EQ(tableHash(server), gone);
    EXPECT_EQ(deleteDraft(987654, 115), -1) << "an id never stored is still missing";
    // The journal's reversal check reads the work orders: the table is there, empty (no rows, not
    // the failure a missing table gives).
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT 1 FROM AAAABYW WHERE STBillID = %1").arg(sale), -9}), -1);
}

TEST_F(BillSpine, TheAmountPaidOnTheBillItself)
{
    ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);
    auto linkTotal = [&](qint64 id) {
        if (c.result(disp::OpenBillMaster, {kAdmin, kAdmin, id, -9}) != 0)
            return -1.0;
        return rowsOf(c.fetch(QStringLiteral("QueryProvider"))).value(0).value(QStringLiteral("linkbilltotal")).toDouble();
    };
    const qint64 sale = store(115, {{"W0", 2, 30}}, 12.5);
    EXPECT_DOUBLE_EQ(linkTotal(sale), 12.5) << "a draft's payment rows";
    ASSERT_EQ(post(sale, 115), 0);
    EXPECT_DOUBLE_EQ(linkTotal(sale), 12.5) << "a posted sale: received";
    const qint64 buy = store(112, {{"W0", 2, 30}}, 20);
    ASSERT_EQ(post(buy, 112), 0);
    EXPECT_DOUBLE_EQ(linkTotal(buy), 20) << "a posted purchase: paid";
    EXPECT_DOUBLE_EQ(linkTotal(store(115, {{"W0", 1, 10}})), 0) << "nothing paid";
}

TEST_F(BillSpine, ReversalMarksOnEveryBill)
{
    ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);
    auto marks = [&](qint64 id) {
        return text(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABG WHERE BillID = %1").arg(id));
    };
    // Drafts saved by the store, orders and templates, posted bills: 'F' and 'F'.
    const qint64 draft = c.call(disp::SaveBillMaster, masterArgs(115)).answer.args.last().toLongLong();
    const qint64 order = c.call(disp::SaveBillMaster, [] {
                              QVariantList a = masterArgs(114);
                              a[18] = 0;
                              a[19] = QStringLiteral("F");
                              return a;
                          }())
                             .answer.args.last()
                             .toLongLong();
    ASSERT_GT(draft, 0);
    ASSERT_GT(order, 0);
    EXPECT_EQ(marks(draft), QStringLiteral("FF"));
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABJ WHERE BillID = %1").arg(order)), QStringLiteral("FF"));
    const qint64 sale = store(115, {{"W0", 2, 30}});
    ASSERT_EQ(post(sale, 115), 0);
    EXPECT_EQ(marks(sale), QStringLiteral("FF"));
    // Reversed: both drawn red, Abolish only on the copy; the client's filter leaves both out.
    ASSERT_EQ(reverse(sale).value(7).toInt(), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale));
    EXPECT_EQ(marks(sale), QStringLiteral("TF"));
    EXPECT_EQ(marks(copy), QStringLiteral("TT"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID IN (%1, %2) AND OldAbolish = 'F'").arg(sale).arg(copy)), 0);
    // Reversing the original again is refused; reversing the copy undoes: the copy goes, the
    // original is an ordinary posted bill again.
    EXPECT_EQ(reverse(sale).value(7).toInt(), -116);
    ASSERT_EQ(reverse(copy).value(7).toInt(), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = %1").arg(copy)).isValid());
    EXPECT_EQ(marks(sale), QStringLiteral("FF"));
    EXPECT_EQ(num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale)), 0);
    EXPECT_EQ(deleteDraft(sale, 115), -1) << "posted and no longer reversed";
}

TEST_F(BillSpine, PostedRowsCarryTheirSignsAndTheBillsDepartment)
{
    ASSERT_EQ(post(store(112, {{"W0", 10, 100, ", TaxAtion = 13, Tax = 13"}}), 112), 0);
    const qint64 sale = store(115, {{"W0", 2, 113, ", TaxAtion = 13, Tax = 13, DiscountSumTo = 100"},
                                    {"W0", 1, 50, ", BranchID = 'D2'"}});
    ASSERT_EQ(post(sale, 115), 0);
    const auto rows = [&](qint64 id) {
        return text(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Quantity || '/' || TaxSumTo || '/' || DiscountSumTo || "
                                   "'/' || TaxAtion || '/' || BranchID AS x FROM AAAAABB WHERE BillID = %1 ORDER BY BillDetailID)")
                        .arg(id));
    };
    EXPECT_EQ(rows(sale), QStringLiteral("-2.0/-113.0/-100.0/-13.0/D1 -1.0/-50.0/0.0/0.0/D2"));
    EXPECT_EQ(text(QStringLiteral("SELECT TaxAtion || '/' || BranchID FROM AAAAAAP WHERE BillID <> %1").arg(sale)),
              QStringLiteral("13.0/D1"));
    ASSERT_EQ(reverse(sale).value(7).toInt(), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale));
    EXPECT_EQ(rows(copy), QStringLiteral("2.0/113.0/100.0/13.0/D1 1.0/50.0/0.0/0.0/D2"));
}

TEST_F(BillSpine, TheOneTimeRewritesMendWhatOlderBuildsStored)
{
    ASSERT_EQ(post(store(112, {{"W0", 10, 100}}), 112), 0);
    const qint64 sale = store(115, {{"W0", 2, 30, ", TaxAtion = 4"}});
    ASSERT_EQ(post(sale, 115), 0);
    ASSERT_EQ(reverse(sale).value(7).toInt(), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale));
    const qint64 draft = store(115, {{"W0", 1, 10}});
    // As an older build left them: blank marks and only the original marked, unsigned tax
    // amounts and rows without the department, balances with binary noise.
    server.sql(QStringLiteral("DROP TRIGGER AAAAABG_marks;"
                              "UPDATE AAAAABG SET OldAbolish = '', Abolish = '';"
                              "UPDATE AAAAABG SET OldAbolish = 'T' WHERE BillID = %1;"
                              "UPDATE AAAAABG SET Abolish = 'T' WHERE BillID = %2;"
                              "UPDATE AAAAABB SET TaxAtion = abs(TaxAtion), BranchID = '';"
                              "UPDATE AAAAAAA SET SumTo = 105.00999999999996 WHERE AccountID = '0000100001';"
                              "UPDATE AAAAABW SET PayableSumTo = 100.00000000000001;"
                              "DELETE FROM AAAAAAC WHERE SelfID IN ('000040000300007', '000040000300008', '000030000300005');"
                              "UPDATE AAAAAAC SET NodeSum = 2 WHERE SelfID = '0000400003';"
                              "UPDATE AAAAAAC SET NodeSum = 2 WHERE SelfID = '0000300003';"
                              "DELETE FROM AAAAAFH WHERE Name LIKE 'StockChangeAccount%';"
                              "DELETE FROM tv_data_step")
                   .arg(sale)
                   .arg(copy));
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::schema::applyAccountSet(db, false);
    }
    auto marks = [&](qint64 id) { return text(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABG WHERE BillID = %1").arg(id)); };
    EXPECT_EQ(marks(sale), QStringLiteral("TF"));
    EXPECT_EQ(marks(copy), QStringLiteral("TT"));
    EXPECT_EQ(marks(draft), QStringLiteral("FF"));
    EXPECT_EQ(text(QStringLiteral("SELECT TaxAtion || '/' || BranchID FROM AAAAABB WHERE BillID = %1").arg(sale)),
              QStringLiteral("-4.0/D1"));
    EXPECT_EQ(text(QStringLiteral("SELECT TaxAtion || '/' || BranchID FROM AAAAABB WHERE BillID = %1").arg(copy)),
              QStringLiteral("4.0/D1"));
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000100001'")), 105.01);
    EXPECT_EQ(num(QStringLiteral("SELECT PayableSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 100.0);
    // The depreciation account the money bills book against, under the expenses.
    EXPECT_EQ(text(QStringLiteral("SELECT ParentID || '/' || NodeSum || '/' || LongName FROM AAAAAAC WHERE SelfID = '000040000300007'")),
              QStringLiteral("0000400003/0/折旧费"));
    EXPECT_EQ(num(QStringLiteral("SELECT NodeSum FROM AAAAAAC WHERE SelfID = '0000400003'")), 4);
    // Other goods in and out without an account in the head book on leaves of their own.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(SelfID || '/' || NodeSum, ' ') FROM (SELECT * FROM AAAAAAC WHERE SelfID IN "
                                  "('000040000300008', '000030000300005', '0000300003') ORDER BY SelfID)")),
              QStringLiteral("0000300003/3 000030000300005/0 000040000300008/0"));
    EXPECT_EQ(text(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StockChangeAccount133'")), QStringLiteral("000040000300008"));
    EXPECT_EQ(text(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StockChangeAccount131'")), QStringLiteral("000030000300005"));
    // Once only: a value written after the step stays as it is.
    server.sql(QStringLiteral("UPDATE AAAAABG SET OldAbolish = '' WHERE BillID = %1").arg(draft));
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::schema::applyAccountSet(db, false);
    }
    EXPECT_EQ(marks(draft), QStringLiteral("F"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_data_step")), 9);
    EXPECT_EQ(num(QStringLiteral("SELECT NodeSum FROM AAAAAAC WHERE SelfID = '0000400003'")), 4);
}
