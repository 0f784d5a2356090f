// Bills made from orders and lent bills through a real server: OpenSourceRows answers an order's
// ware rows with their delivered quantities, its account line and the master's fields on every row,
// and -1 for what is no usable source; posting a bill whose rows link to an order raises the
// order rows' delivered quantity and finishes the order once everything is delivered, a red
// reversal opens it again and undoing the reversal delivers again; a lend-back delivers the lend
// bill's rows.
#include "args/MethodArgs.h"
#include "Invariants.h"
#include "helper_bills.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U1', '00000', 'box');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, BrandName, ProducingArea, UsefulLifeDay, StrictSerial)
  VALUES ('W0', '00000', 'c0', 'ware zero', 'pc', 'brand', 'area', 30, 0), ('W1', '00000', 'c1', 'ware one', 'kg', '', '', 0, 0);
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, StockType) VALUES ('00001', 'W0', 'K1', 100, 250, 0),
  ('00001', 'W1', 'K1', 100, 100, 0);
INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, PersonID, StockID, Summary, Memo, CompanyID)
  VALUES (50, 114, 0, 'SO-1', '2024-03-01', 'C1', 'E1', 'K1', 'the order', 'order memo', '00001'),
         (51, 114, 8, 'TPL', '2024-03-01', 'C1', 'E1', 'K1', '', '', '00001');
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, Price, Tax, Discount, UnitNo, UnitID, UnitRate,
  TaxSumTo, Orientation) VALUES (501, 50, 114, 'W0', 10, 4, 0.17, 0.9, 1, 'U1', 2, 40, 1001),
  (502, 50, 114, 'W1', 5, 2, 0, 1, 0, '', 1, 10, 1001);
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (503, 50, 114, '0000100003', 20, 1010);
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID) VALUES (60, 115, 1, '2024-03-05', 'C1', '00001');
)";

// GoogleTest builds a new fixture object for each test, so each one starts with its own server,
// the order undelivered and the bill counter at 0. The helpers fall into two groups: post, tryPost
// and reverse change what order 50 has delivered, while delivered and deliveredBoth read it back
// as one string that a test compares whole.
class SourceRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // OpenSourceRows: the result and the rows.
    int open(const QVariant& id, QList<QVariantMap>* rows = nullptr)
    {
        // The last argument goes out as -9 and comes back as the result. The tests expect 0 or -1,
        // so a slot the server left untouched fails the comparison.
        const int r = c.call(disp::OpenSourceRows, {kAdmin, QStringLiteral("00001"), id, 0, -9}).answer.args.value(4).toInt();
        if (rows)
            *rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
        // The rows are fetched only when the caller passes a list; the refusal tests look at the
        // result alone.
        return r;
    }
    // Stores and posts a bill of type with one row per (ware, quantity, source row), linked to source.
    qint64 post(int type, qint64 source, int sourceType, QList<std::tuple<const char*, double, qint64>> rows)
    {
        // Bills get the ids 100, 200 and so on from a counter shared with tryPost, so the two can
        // be mixed in one test. This stays clear of the fixture's 50, 51 and 60; bills a test
        // inserts by hand must avoid the hundreds already used.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 1, '2024-03-05', 'C1', 'K1', '00001')")
                       .arg(id)
                       .arg(type));
        // Row ids follow the bill id: the counter is raised before use, so bill 100 gets rows 101,
        // 102 and so on, and a bill must have fewer than 100 rows to stay below the next bill's
        // id.
        qint64 d = id;
        // Every row is worth 3 a unit, so 6 of W0 carries 18 in both TaxSumTo and SumTo.
        // ReferQuantity is the quantity times referPerUnit: 0 unless the test sets that field
        // first, and 3 for 6 units at 0.5.
        for (const auto& [ware, q, detail] : rows)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                      "OrderBillType, OrderMasterID, OrderDetailID, ReferQuantity) VALUES (%1, %2, '%3', %4, %5, %5, "
                                      "1001, %6, %7, %8, %9)")
                           .arg(++d)
                           .arg(id)
                           .arg(QLatin1String(ware))
                           .arg(q)
                           .arg(q * 3)
                           .arg(sourceType)
                           .arg(source)
                           .arg(detail)
                           .arg(q * referPerUnit));
        const auto r = c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), id, type, 0, 0, -9,
                                                    QString(), QString(), QString(), QString()})
                           .answer.args;
        // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, which a
        // function that returns the id cannot do. A failed post is therefore reported and the test
        // goes on.
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0);
        return id;
    }
    // The same as post, answering the post's result and Out1 ("code|ware").
    QString tryPost(int type, QList<std::tuple<const char*, double, qint64>> rows)
    {
        // Unlike post, the rows are tied to order 50 (type 114), carry no reference quantity, and
        // have amounts equal to their quantity. The result is handed back unchecked, so a test can
        // expect a refusal.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 1, '2024-03-05', 'C1', 'K1', '00001')")
                       .arg(id)
                       .arg(type));
        qint64 d = id;
        for (const auto& [ware, q, detail] : rows)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                      "OrderBillType, OrderMasterID, OrderDetailID) VALUES (%1, %2, '%3', %4, %4, %4, 1001, 114, 50, %5)")
                           .arg(++d)
                           .arg(id)
                           .arg(QLatin1String(ware))
                           .arg(q)
                           .arg(detail));
        // Taken after the draft is inserted and before it is posted, so comparing it with a later
        // digest shows only what the post itself changed.
        beforePost = server.rowsDigest();
        const auto r = postSaved(c, id, type);
        // A post that went through reads "0|"; one refused for ware W0 reads "-58|W0".
        return r.value(args::PostSavedBill::Result).toString() + QLatin1Char('|') + r.value(args::PostSavedBill::Out1).toString();
    }
    // Reverses a posted bill and answers the id stored in its RedBillID. Passing that id to
    // reverse again undoes the reversal.
    qint64 reverse(qint64 id)
    {
        const auto r = c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
                           .answer.args;
        // The result comes back in position 7, the last argument, which was sent as -9.
        EXPECT_EQ(r.value(7).toInt(), 0);
        return server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong();
    }
    QString delivered()
    {
        return server.scalar(QStringLiteral("SELECT group_concat(ToQuantity, ',') || '|' || (SELECT OrderOver FROM AAAAABJ WHERE "
                                            "BillID = 50) FROM (SELECT ToQuantity FROM AAAAAAX WHERE BillID = 50 AND WareID <> '' "
                                            "ORDER BY BillDetailID)"))
            .toString();
    }
    // Delivered on order 50's ware rows, base units and reference units: "6,0;3,0".
    QString deliveredBoth()
    {
        // The %g format drops trailing zeros, so 6.0 reads "6" here while delivered() shows "6.0".
        return server.scalar(QStringLiteral("SELECT group_concat(printf('%g,%g', ToQuantity, ToReferQuantity), ';') FROM (SELECT "
                                            "ToQuantity, ToReferQuantity FROM AAAAAAX WHERE BillID = 50 AND WareID <> '' ORDER BY "
                                            "BillDetailID)"))
            .toString();
    }
    // Must stay declared before the client: members are initialised in declaration order and the
    // client takes its port from the server. Destruction runs the other way, so the client goes
    // first.
    testkit::TestServer server;
    RawClient c{server.port()};
    // Also used by tests to address the latest bill of post or tryPost, whose id is nextId * 100.
    int nextId = 0;
    double referPerUnit = 0;   // the reference quantity post() gives a row per unit of its quantity
    QByteArray beforePost;   // the set just before the last tryPost posted
};

} // namespace

TEST_F(SourceRowsTest, AnOrdersRowsWithTheAccountLineAndTheMasterOnEveryRow)
{
    // A delivered quantity other than 0 is set by hand, so the check further down proves that the
    // stored figure is answered and not a default.
    server.sql(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = 4 WHERE BillDetailID = 501"));
    QList<QVariantMap> rows;
    ASSERT_EQ(open(50, &rows), 0);
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap& w = rows[0];
    EXPECT_EQ(w.value("orientation").toInt(), 1001);
    EXPECT_EQ(w.value("selfid").toString(), "W0");
    EXPECT_EQ(w.value("billdetailid").toInt(), 501);
    EXPECT_DOUBLE_EQ(w.value("quantity").toDouble(), 10);
    EXPECT_DOUBLE_EQ(w.value("toquantity").toDouble(), 4);
    EXPECT_EQ(w.value("unitno").toInt(), 1);
    EXPECT_EQ(w.value("unitid").toString(), "U1");
    EXPECT_DOUBLE_EQ(w.value("unitrate").toDouble(), 2);
    EXPECT_EQ(w.value("ulongname").toString(), "box");
    EXPECT_DOUBLE_EQ(w.value("price").toDouble(), 4);
    EXPECT_DOUBLE_EQ(w.value("tax").toDouble(), 0.17);
    EXPECT_DOUBLE_EQ(w.value("discount").toDouble(), 0.9);
    EXPECT_EQ(w.value("codename").toString(), "c0");
    EXPECT_EQ(w.value("brandname").toString(), "brand");
    EXPECT_EQ(w.value("producingarea").toString(), "area");
    EXPECT_EQ(w.value("usefullifeday").toInt(), 30);
    // The stock is 100 of W0 worth 250, so the cost is 250 / 100 = 2.5, quite apart from the
    // order's price of 4.
    EXPECT_DOUBLE_EQ(w.value("storecostprice").toDouble(), 2.5) << "the store's cost";
    // Row 502 has UnitNo 0 and no UnitID, so the name comes from the ware's own UnitName0; row 501
    // points at unit U1 and gets "box".
    EXPECT_EQ(rows[1].value("ulongname").toString(), "kg") << "the base unit's name";
    const QVariantMap& a = rows[2];
    EXPECT_EQ(a.value("orientation").toInt(), 1010);
    EXPECT_EQ(a.value("accountid").toString(), "0000100003");
    EXPECT_DOUBLE_EQ(a.value("sumto").toDouble(), 20);
    // The account line is part of this loop too: it must carry the client, store, clerk and texts
    // just as the ware rows do.
    for (const QVariantMap& r : rows) {
        EXPECT_EQ(r.value("clientid").toString(), "C1");
        EXPECT_EQ(r.value("blongname").toString(), "partner");
        EXPECT_EQ(r.value("masterstockid").toString(), "K1");
        EXPECT_EQ(r.value("masterstockname").toString(), "store one");
        EXPECT_EQ(r.value("personid").toString(), "E1");
        EXPECT_EQ(r.value("elongname").toString(), "clerk");
        EXPECT_EQ(r.value("summary").toString(), "the order");
        EXPECT_EQ(r.value("mastermemo").toString(), "order memo");
    }
    EXPECT_EQ(open(QStringLiteral(" 50 ")), 0) << "the id as text";
}

TEST_F(SourceRowsTest, WhatIsNoSourceAnswersMinusOne)
{
    // In turn an id that does not exist, the order with Draft 8, the sale bill still at Draft 1,
    // text that is not a number, and a negative id whose positive form would be valid.
    for (const QVariant& id : {QVariant(999), QVariant(51), QVariant(60), QVariant(QStringLiteral("5x")), QVariant(QString()),
                               QVariant(-50)})
        EXPECT_EQ(open(id), -1) << id.toString().toStdString();
}

TEST_F(SourceRowsTest, PostingDeliversTheOrderAndReversalOpensItAgain)
{
    // Row 501 holds 10, so this first delivery leaves 4 open.
    const qint64 first = post(115, 50, 114, {{"W0", 6, 501}});
    EXPECT_EQ(delivered(), "6.0,0.0|0");
    // W0 reaches 6 + 4 = 10 and W1 reaches 5 of 5. Only with both rows full does the flag behind
    // the bar turn to 1.
    const qint64 second = post(115, 50, 114, {{"W0", 4, 501}, {"W1", 5, 502}});
    EXPECT_EQ(delivered(), "10.0,5.0|1") << "everything delivered finishes the order";
    QList<QVariantMap> rows;
    ASSERT_EQ(open(50, &rows), 0);
    EXPECT_DOUBLE_EQ(rows[1].value("toquantity").toDouble(), 5);
    // Takes back just the second bill's 4 and 5, leaving the 6 of the first; the order counts as
    // open again.
    const qint64 copy = reverse(second);
    EXPECT_EQ(delivered(), "6.0,0.0|0");
    reverse(copy);
    EXPECT_EQ(delivered(), "10.0,5.0|1") << "undoing the reversal delivers again";
    // With the second bill in force again, 10 - 6 = 4 of W0 remain delivered. W1 stays full at 5,
    // but one open row is enough to reopen the order.
    reverse(first);
    EXPECT_EQ(delivered(), "4.0,5.0|0");
    // The filter keeps only reports containing "8 ", the ones about delivered quantities, so other
    // reports do not decide this test.
    EXPECT_TRUE(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).isEmpty()) << "delivered = what posted, unreversed";
}

TEST_F(SourceRowsTest, ALendBackDeliversTheLendBill)
{
    // A posted lend bill keeps its rows in AAAAAAT with the quantity negative as goods going out,
    // here -8. Draft 2 marks it as posted, unlike bill 60, which is refused as a source.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID) VALUES "
                              "(70, 164, 2, '2024-03-01', 'C1', '00001');"
                              "INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, StockID, Quantity) VALUES "
                              "(701, 70, 164, 'W1', 'K1', -8);"));
    QList<QVariantMap> rows;
    ASSERT_EQ(open(70, &rows), 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].value("quantity").toDouble(), 8) << "posted quantities unsigned";
    // The source type 164 sends the delivery to the lend bill's row in AAAAAAT. ToQuantity rises
    // to a positive 3 although the row's own quantity is negative.
    post(116, 70, 164, {{"W1", 3, 701}});
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAT WHERE BillDetailID = 701")).toDouble(), 3);
}

TEST_F(SourceRowsTest, AnOrderRowDeliversAtMostWhatItHoldsUnlessTheSettingAllowsMore)
{
    // Order 50 holds 10 of W0 (row 501); posts are in base units, summed per order row.
    EXPECT_EQ(tryPost(115, {{"W0", 6, 501}}), "0|");
    EXPECT_EQ(delivered(), "6.0,0.0|0");
    // 6 are delivered and 4 are open. Either row would fit by itself, but together they make 6 + 5
    // = 11, over the 10 ordered.
    EXPECT_EQ(tryPost(115, {{"W0", 3, 501}, {"W0", 2, 501}}), "-58|W0") << "two rows of one order row count together";
    EXPECT_EQ(server.rowsDigest(), beforePost) << "a refused post changes nothing";
    // A refused bill stays stored as a draft. This one is bill 200, the second that tryPost made,
    // and it is removed with its rows before the next attempt.
    server.sql(QStringLiteral("DELETE FROM AAAAAAR WHERE BillID = %1; DELETE FROM AAAAABG WHERE BillID = %1").arg(nextId * 100));
    EXPECT_EQ(tryPost(115, {{"W0", 4, 501}}), "0|") << "the last 4";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT OrderOver FROM AAAAABJ WHERE BillID = 50")).toInt(), 0) << "W1 is still open";
    // With the setting off, an over-delivery is recorded.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BillQtyNotOverOrder', '0')"));
    // W0 is already full at 10, so with the setting at 0 the order row goes to 11 and the post
    // still succeeds.
    EXPECT_EQ(tryPost(115, {{"W0", 1, 501}}), "0|");
    EXPECT_EQ(delivered(), "11.0,0.0|0");
    EXPECT_TRUE(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).isEmpty()) << "delivered = what posted";
    // The bills posted 11 in all, so a stored 12 must produce exactly one report. This shows that
    // the empty list above was no accident of the filter.
    server.sql(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = 12 WHERE BillDetailID = 501"));
    EXPECT_EQ(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).size(), 1) << "the invariant sees a wrong figure";
}

TEST_F(SourceRowsTest, ADeliveredOrderIsNeitherReplacedNorGivenRowsAndDeletedOnlyWithRight574)
{
    post(115, 50, 114, {{"W0", 6, 501}});
    const QByteArray before = server.rowsDigest();
    // Order 50 already has 6 delivered, so replacing its master, clearing its rows and adding a
    // row must each answer -104. One digest taken before all three proves that none of them wrote
    // anything.
    EXPECT_EQ(c.result(disp::SaveBillMaster, [] {
        QVariantList a = masterArgs(114, 50, 0);
        a[19] = QStringLiteral("F");
        return a;
    }()),
              -104);
    EXPECT_EQ(c.result(disp::DeleteBillRows, {kAdmin, QStringLiteral("00001"), QStringLiteral("AAAAAAX"), 50, -9}), -104);
    EXPECT_EQ(c.result(disp::SaveBillDetail, rowArgs(50, 1, QStringLiteral("W1"))), -104);
    EXPECT_EQ(server.rowsDigest(), before);
    // Another operator without right 574 may not delete it; with it, may (544 lets him at an order
    // that is not his).
    QString limit(4300, QLatin1Char('0'));
    // The rights are a string of flags in which right n sits at character n * 7: right 544 at 3808
    // and right 574 at 4018, both within the 4300 characters.
    limit[544 * 7] = QLatin1Char('1');
    // LIMIT is a keyword in SQL, so the column name has to stand in quotes.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', 'other');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00007', '%1')")
                   .arg(limit));
    RawClient other(server.port());
    other.checkSet(server.accountSet());
    ASSERT_EQ(other.login(QStringLiteral("00007"), QString()), 0);
    // A fresh digest taken after the login, so that anything the login writes is not counted as a
    // change made by the refused delete.
    const QByteArray loggedIn = server.rowsDigest();
    EXPECT_EQ(other.result(disp::DeleteOrderBill, {QStringLiteral("00007"), QStringLiteral("00001"), 50, -9}), disp::kNoRight);
    EXPECT_EQ(server.rowsDigest(), loggedIn);
    // Right 544 stays set in the same string, so 574 is the only difference between the refused
    // and the accepted delete. The session is not logged in again: the new right has to count for
    // one already open.
    limit[574 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00007'").arg(limit));
    EXPECT_EQ(other.result(disp::DeleteOrderBill, {QStringLiteral("00007"), QStringLiteral("00001"), 50, -9}), 0);
    // The scalar is invalid when the query finds no row, which is how the tests check that the
    // order is gone.
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = 50")).isValid());
}

TEST_F(SourceRowsTest, AnOrderNothingWasDeliveredAgainstIsReplacedAsBefore)
{
    QVariantList a = masterArgs(114, 50, 0);
    a[19] = QStringLiteral("F");
    // On success the master's save answers the bill's id, here 50, not 0. The same call on a
    // delivered order answers -104.
    EXPECT_EQ(c.result(disp::SaveBillMaster, a), 50);
    EXPECT_EQ(c.result(disp::SaveBillDetail, rowArgs(50, 1, QStringLiteral("W1"))), 0);
}

TEST_F(SourceRowsTest, TwoSessionsPostingTheLastFourAtOnceDeliverThemOnce)
{
    ASSERT_EQ(tryPost(115, {{"W0", 6, 501}}), "0|");
    // Two drafts of the last 4, posted by two sessions at the same moment.
    QList<qint64> drafts;
    // The drafts get the ids 900 and 910 with rows 901 and 911, clear of bill 100 that tryPost has
    // just made. Each alone would fill the order; both together would bring it to 14 of 10.
    for (int i = 0; i < 2; ++i) {
        const qint64 id = 900 + i * 10;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                                  "(%1, 115, 1, '2024-03-05', 'C1', 'K1', '00001');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                  "OrderBillType, OrderMasterID, OrderDetailID) VALUES (%2, %1, 'W0', 4, 4, 4, 1001, 114, 50, 501)")
                       .arg(id)
                       .arg(id + 1));
        drafts << id;
    }
    QStringList results;
    std::mutex m;
    std::vector<std::thread> threads;
    // The id is captured by value because the loop variable changes while the threads run; the
    // results and the mutex are shared by reference.
    for (qint64 id : drafts)
        threads.emplace_back([&, id] {
            // Each thread connects with its own client, so the server sees two separate sessions.
            RawClient s(server.port());
            s.openSet(server.accountSet());
            const QString r = postSaved(s, id, 115).value(args::PostSavedBill::Result).toString();
            // Locked only after the post has answered: the mutex guards the list and does not put
            // the two posts in sequence.
            std::lock_guard<std::mutex> lock(m);
            results << r;
        });
    // Both threads must have ended before the list is read, and a std::thread destroyed while
    // still joinable ends the program.
    for (std::thread& t : threads)
        t.join();
    // Either session may win, so the answers are sorted before comparing; "-58" comes before "0"
    // as text.
    results.sort();
    EXPECT_EQ(results, (QStringList{QStringLiteral("-58"), QStringLiteral("0")}));
    EXPECT_EQ(delivered(), "10.0,0.0|0");
    EXPECT_TRUE(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).isEmpty()) << "delivered = what posted";
}

TEST_F(SourceRowsTest, DeliveriesCountInTheReferenceUnitThroughReversalRecalculationAndRebuild)
{
    // Must be set before the first post, since post multiplies each quantity by it when it stores
    // the row.
    referPerUnit = 0.5;   // half a kilo a piece
    const qint64 first = post(115, 50, 114, {{"W0", 6, 501}});
    EXPECT_EQ(deliveredBoth(), "6,3;0,0");
    // W0 gains 2 + 1 in units and 1 + 0.5 in reference units, so 6,3 becomes 9,4.5. W1 gets 4
    // units and 2 in reference.
    post(115, 50, 114, {{"W0", 2, 501}, {"W0", 1, 501}, {"W1", 4, 502}});
    EXPECT_EQ(deliveredBoth(), "9,4.5;4,2") << "two rows of one order row count together";
    // The order's rows as the order form reads them (1093).
    ASSERT_EQ(c.result(disp::OpenBillDetail, {kAdmin, kAdmin, QStringLiteral("<BILL_ORDER>"), 50, -9}), 0);
    const QList<QVariantMap> rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("toquantity")).toDouble(), 9);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("toreferquantity")).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("toreferquantity")).toDouble(), 2);

    // Gives back 6 units and 3 reference units of W0, leaving 9 - 6 = 3 and 4.5 - 3 = 1.5; W1 came
    // with the other bill and stays.
    reverse(first);
    EXPECT_EQ(deliveredBoth(), "3,1.5;4,2") << "the reversal gives both back";
    EXPECT_TRUE(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).isEmpty());
    // The recalculation posts every bill again from the opening stock: the deliveries come out the same.
    server.sql(QStringLiteral("INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Quantity, Price, SumTo, StockType) VALUES "
                              "('00001', 'W0', 'K1', 100, 2.5, 250, 0), ('00001', 'W1', 'K1', 100, 1, 100, 0)"));
    // The opening rows just added match the fixture's stock, 100 of each ware at 2.5 and 1, so the
    // bills are posted again from the same starting point.
    ASSERT_EQ(c.result(disp::YearEndToDate, {kAdmin, QStringLiteral("00001"), -1, 1, QString(), -9}), 0);
    EXPECT_EQ(deliveredBoth(), "3,1.5;4,2");
    EXPECT_TRUE(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).isEmpty());

    // The invariant sees a wrong reference figure as it sees a wrong quantity.
    server.sql(QStringLiteral("UPDATE AAAAAAX SET ToReferQuantity = 2.5 WHERE BillDetailID = 501"));
    // The 3 units left at 0.5 each make 1.5, so the 2.5 set by hand is reported although the
    // quantity itself is right.
    EXPECT_EQ(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).size(), 1);
    // Puts the right figure back, so the wrong one cannot be behind a report after the rebuild.
    server.sql(QStringLiteral("UPDATE AAAAAAX SET ToReferQuantity = 1.5 WHERE BillDetailID = 501"));

    // The rebuild clears the posted bills and with them what they delivered.
    ASSERT_EQ(c.result(disp::SystemRebuild, {kAdmin, QStringLiteral("00001"), -1, -1, -1, -1, -1, -9}), 0);
    EXPECT_EQ(deliveredBoth(), "0,0;0,0");
    EXPECT_TRUE(testkit::BrokenInvariants(server).filter(QStringLiteral("8 ")).isEmpty());
}

// An order saved again as the order form saves it (its rows removed, the master replaced, each
// row sent with the id it had) keeps its row ids, so a draft taken from it still delivers against
// it; an order row a draft takes goods from cannot go, by a save or by deleting the order.
TEST_F(SourceRowsTest, AnOrderSavedAgainKeepsTheRowsItsDraftsTakeFrom)
{
    const QString co = QStringLiteral("00001");
    // A draft sale of 8 taken from order row 501.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                              "(70, 115, 1, '2024-03-05', 'C1', 'K1', '00001');"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation, OrderBillType, "
                              "OrderMasterID, OrderDetailID) VALUES (71, 70, 'W0', 8, 24, 24, 1001, 114, 50, 501)"));
    // The order save: the rows' ids as sent (0: a client that sends none), or a row left out.
    auto resave = [&](QList<std::pair<const char*, qint64>> rows) {
        // Each step inside the group is expected to succeed even when the save as a whole is
        // refused. The refusal comes only from EndSaveGroup, and the order's ware rows must then
        // be the ones from before the group.
        EXPECT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, co, -9}), 0);
        EXPECT_EQ(c.result(disp::DeleteBillRows, {kAdmin, co, QStringLiteral("AAAAAAX"), 50, -9}), 0);
        QVariantList m = masterArgs(114, 50, 0);
        m[19] = QStringLiteral("F");
        EXPECT_EQ(c.call(disp::SaveBillMaster, m).answer.args.last().toLongLong(), 50);
        int n = 0;
        for (const auto& [ware, id] : rows) {
            QVariantList a = rowArgs(50, ++n, QLatin1String(ware));
            a[11] = 10;
            // Position 66 carries the id the row had; this is what keeps a draft's link to row 501
            // valid after the rows were deleted and sent again.
            a[66] = id;
            EXPECT_EQ(c.call(disp::SaveBillDetail, a).answer.args.last().toInt(), 0);
        }
        return c.result(disp::EndSaveGroup, {kAdmin, co, 1, -9});
    };
    // The account line has no ware and is left out, so the string lists the ware rows only.
    auto ids = [&] {
        return server.scalar(QStringLiteral("SELECT group_concat(BillDetailID, ',') FROM (SELECT BillDetailID FROM AAAAAAX WHERE "
                                            "BillID = 50 AND WareID <> '' ORDER BY BillDetailID)"))
            .toString();
    };
    const struct
    {
        const char* what;
        QList<std::pair<const char*, qint64>> rows;
        int result;
        // Null where a new row gets an id that cannot be known beforehand; the loop then checks
        // only that 501 and 502 come first and something follows.
        const char* ids;
    } cases[] = {
        {"the rows sent with their ids keep them, a new row gets its own", {{"W0", 501}, {"W1", 502}, {"W1", 0}}, 0, nullptr},
        {"the row the draft takes from left out", {{"W1", 502}}, -104, "501,502"},
        {"the rows sent without ids", {{"W0", 0}, {"W1", 0}}, -104, "501,502"},
        {"an id of another bill's row", {{"W0", 71}, {"W1", 502}}, -104, "501,502"},
    };
    for (const auto& k : cases) {
        // The first case leaves a third row behind. Removing it gives every case the same start,
        // so a refused save must show exactly "501,502".
        server.sql(QStringLiteral("DELETE FROM AAAAAAX WHERE BillID = 50 AND BillDetailID NOT IN (501, 502)"));
        // Draft 70 takes from row 501 only, so a save is refused whenever 501 does not come back
        // under its own id: left out, sent with 0, or sent as 71, the draft's own row id.
        EXPECT_EQ(resave(k.rows), k.result) << k.what;
        if (k.ids)
            EXPECT_EQ(ids(), QLatin1String(k.ids)) << k.what;
        else
            EXPECT_TRUE(ids().startsWith(QLatin1String("501,502,"))) << k.what << ids().toStdString();
    }
    // Deleted from another window (the saving one would take the delete for the undo of its save).
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    // Draft 70 still takes 8 from row 501, so the order cannot go, even though nothing has been
    // delivered yet.
    EXPECT_EQ(other.result(disp::DeleteOrderBill, {kAdmin, co, 50, -9}), -104);
    // The draft posts against the order as saved again; a further 10 is refused naming the ware
    // and the client.
    EXPECT_EQ(postSaved(c, 70, 115).value(args::PostSavedBill::Result).toInt(), 0);
    // The draft's link to 501 survived the saves, so its 8 land on the row that was sent again
    // with that id.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAX WHERE BillDetailID = 501")).toDouble(), 8.0);
    // The order was saved again with 10 in each row; 8 are delivered, so 10 more would make 18.
    const QString over = tryPost(115, {{"W0", 10, 501}});
    EXPECT_EQ(over, QStringLiteral("-58|W0"));
    EXPECT_EQ(beforePost, server.rowsDigest());
}

// Without a draft taken from it the order may be saved with new rows and deleted.
TEST_F(SourceRowsTest, AnOrderNoDraftTakesFromIsSavedAndDeletedFreely)
{
    const QString co = QStringLiteral("00001");
    ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, co, -9}), 0);
    ASSERT_EQ(c.result(disp::DeleteBillRows, {kAdmin, co, QStringLiteral("AAAAAAX"), 50, -9}), 0);
    QVariantList m = masterArgs(114, 50, 0);
    m[19] = QStringLiteral("F");
    ASSERT_EQ(c.call(disp::SaveBillMaster, m).answer.args.last().toLongLong(), 50);
    // One new row takes the place of both old ones. The same loss of row 501 is refused with -104
    // while a draft takes from it.
    ASSERT_EQ(c.call(disp::SaveBillDetail, rowArgs(50, 1, QStringLiteral("W1"))).answer.args.last().toInt(), 0);
    EXPECT_EQ(c.result(disp::EndSaveGroup, {kAdmin, co, 1, -9}), 0);
    // Exactly one W1 row shows that the old row 502 is gone and was not kept beside the new one.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAX WHERE BillID = 50 AND WareID = 'W1'")).toInt(), 1);
    // As in the test before, the delete comes from a second session, because the saving one would
    // take it as undoing its save.
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    EXPECT_EQ(other.result(disp::DeleteOrderBill, {kAdmin, co, 50, -9}), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = 50")).isValid());
}
