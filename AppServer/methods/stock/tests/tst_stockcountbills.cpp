// A store's stock count on a real server, from preparation to loss and overflow drafts and back:
// the copy of the lots, count bills (type 300, stored as orders) compared with it in partial and
// full counts, the drafts at the prepared cost, a second generation refused, a re-count that takes
// the generation back, the terminal's ware list and count lines, and a sheet's rows in one call.
// Stock of store S1 from the stock-query fixture (company 00001): A 7 at P1 worth 56 (cost 8),
// B 3 worth 9 (cost 3), D 2 at P2 worth 200 (cost 100).
#include "BillStore.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "SaleArgs.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kCo = QStringLiteral("00001");

struct CountLine
{
    QString ware, position;
    double qty;
    int batch = 0;   // the batch order the line names (0: none)
};

// A count sheet's row as the sheet packs it: counted 4.5, no position, batch or texts.
QStringList sheetRow(const QString& ware, const QString& serials = QString())
{
    namespace A = args::SaveStockCheckRows;
    QStringList f(A::FieldCount, QStringLiteral("0"));
    f[A::PositionID] = f[A::BlockNumber] = f[A::ProduceDate] = f[A::OverdueDate] = f[A::Text1] = f[A::Text2] = QString();
    f[A::WareID] = ware;
    f[A::Counted] = QStringLiteral("4.5");
    f[A::Serials] = serials;
    return f;
}

class StockCountBills : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildStockQueryFixture(server);
        c.openSet(server.accountSet());
    }
    // A count bill of store S1 as the order form stores one (state 0, kind "F").
    qint64 countBill(const QList<CountLine>& lines, const QString& date = QStringLiteral("2024-04-01"), const QString& op = kAdmin)
    {
        using namespace tarvo::engine;
        QVariantList m = testkit::blankArgs(masterPositions(), kMasterArgs);
        m[0] = op;
        m[1] = kCo;
        m[3] = date;
        m[6] = 300;
        m[18] = 0;
        testkit::setColumn(m, masterPositions(), "StockID", store());
        testkit::setColumn(m, masterPositions(), "BillKind", QStringLiteral("F"));
        testkit::setColumn(m, masterPositions(), "AuditingMan", op);
        const wire::Message saved = c.call(disp::SaveBillMaster, m);
        const qint64 id = saved.answer.args.last().toLongLong();
        EXPECT_GT(id, 0);
        for (const CountLine& l : lines) {
            QVariantList r = testkit::blankArgs(rowPositions(), kRowArgs);
            r[0] = op;
            r[1] = kCo;
            r[2] = id;
            testkit::setColumn(r, rowPositions(), "WareID", l.ware);
            testkit::setColumn(r, rowPositions(), "StockID", store());
            testkit::setColumn(r, rowPositions(), "PositionID", l.position);
            testkit::setColumn(r, rowPositions(), "Quantity", l.qty);
            testkit::setColumn(r, rowPositions(), "WareNumber", l.batch);
            r[66] = 0;
            r[67] = 0;
            EXPECT_GE(c.result(disp::SaveBillDetail, r), 0);
        }
        return id;
    }
    int prepare(const QString& mode, const QString& store = QString())
    {
        return c.result(disp::PrepareStockCheck, {kAdmin, kCo, mode, QStringLiteral("2024-04-01"), store.isEmpty() ? this->store() : store, -9});
    }
    int generate(int full, const QVariant& tag = 1)
    {
        return c.result(disp::CreateProfitLossBills, {kAdmin, kCo, QStringLiteral("PD"), 1, QString(), store(), QStringLiteral("2024-04-30"),
                                                      full, tag, tag, -9});
    }
    // The store the count bills, the preparation and the generation are of.
    QString store() const { return m_store.isEmpty() ? fx.s1 : m_store; }
    // A draft's rows as "ware:quantity:amount", in ware order; the draft's own sum after a bar.
    QString draft(int type)
    {
        return server
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(R, ' ') || ' | ' || (SELECT SumTo FROM AAAAABG WHERE BillType = ?1 AND Draft = 1) "
                                   "FROM (SELECT D.WareID || ':' || D.Quantity || ':' || D.SumTo AS R FROM AAAAAAR D JOIN AAAAABG M "
                                   "ON M.BillID = D.BillID WHERE M.BillType = ?1 AND M.Draft = 1 ORDER BY D.WareID)"),
                    {type})
            .toString();
    }
    // A draft's rows in their order, each as its columns joined by ':'.
    QString draftRows(int type, std::initializer_list<const char*> columns)
    {
        QStringList parts;
        for (const char* col : columns)
            parts << QStringLiteral("D.") + QLatin1String(col);
        return server
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(R, ' ') FROM (SELECT %1 AS R FROM AAAAAAR D JOIN AAAAABG M ON M.BillID = D.BillID "
                                   "WHERE M.BillType = ? AND M.Draft = 1 ORDER BY D.BillDetailID)")
                        .arg(parts.join(QStringLiteral(" || ':' || "))),
                    {type})
            .toString();
    }
    // The sheet's rows saved in one call (store S1, tag 7): the answer, *refused the row refused.
    int saveSheet(const QList<QStringList>& rows, int* refused = nullptr)
    {
        const wire::Message m = c.call(disp::SaveStockCheckRows, {kAdmin, kCo, kAdmin, fx.s1, QStringLiteral("2024-03-05"), 7,
                                                                  args::packRows(rows), -1, -9});
        if (refused)
            *refused = m.answer.args.value(args::SaveStockCheckRows::RefusedRow).toInt();
        return m.answer.args.last().toInt();
    }
    QString state()
    {
        return server
            .scalar(QStringLiteral("SELECT (SELECT GROUP_CONCAT(BillID || '/' || CheckState || '/' || LoseBillTag || '/' || SpillBillTag) FROM AAAAABJ) "
                                   "|| '#' || (SELECT COUNT(*) FROM AAAAABG) || '#' || (SELECT GROUP_CONCAT(UsedBy) FROM tv_count_snapshot) "
                                   "|| '#' || (SELECT COUNT(*) FROM AAAAAEH) || '#' || (SELECT COUNT(*) FROM AAAAAAR)"))
            .toString();
    }
    QList<QVariantMap> rows(int disp, const QVariantList& a, int* result = nullptr)
    {
        const wire::Message m = c.call(disp, a);
        if (result)
            *result = m.answer.args.last().toInt();
        return testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }

    testkit::TestServer server;
    testkit::StockQueryFixture fx;
    RawClient c{server.port()};
    QString m_store;
};

TEST_F(StockCountBills, PartialAndFullCountsBookTheDifferenceAtThePreparedCostOnce)
{
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    // Stock moving after the preparation does not move the comparison.
    server.sql(QStringLiteral("UPDATE AAAAAEY SET Quantity = 100, SumTo = 1000 WHERE WareID = '%1'").arg(fx.a));
    const qint64 first = countBill({{fx.a, fx.p1, 5}, {fx.b, QString(), 4}});
    const qint64 second = countBill({{fx.a, fx.p1, 1}});
    countBill({{fx.a, fx.p1, 50}}, QStringLiteral("2024-05-02"));   // after the count date: not this count
    ASSERT_EQ(generate(0), 2);
    // A: 5 + 1 counted against 7 → 1 short at 8; B: 4 against 3 → 1 over at 3; D not counted.
    EXPECT_EQ(draft(133), QStringLiteral("%1:1.0:8.0 | 8.0").arg(fx.a));
    EXPECT_EQ(draft(134), QStringLiteral("%1:1.0:3.0 | 3.0").arg(fx.b));
    for (const qint64 bill : {first, second})
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT CheckState || '/' || (LoseBillTag = (SELECT BillID FROM AAAAABG WHERE BillType = 133)) "
                                               "|| '/' || (SpillBillTag = (SELECT BillID FROM AAAAABG WHERE BillType = 134)) FROM AAAAABJ WHERE BillID = ?"),
                                {bill})
                      .toString(),
                  QStringLiteral("1/1/1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(AdjunctCount) FROM AAAAABG")).toString(), QStringLiteral("1,1"));
    // The same preparation cannot be booked twice.
    const QString before = state();
    EXPECT_EQ(generate(0), -1);
    EXPECT_EQ(state(), before);

    // 重盘: the generation back, then a full count books D's 2 uncounted at 100 too.
    ASSERT_EQ(c.result(disp::SetBillOverState, {kAdmin, kCo, second, 0, -1, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(), 0) << "its drafts deleted";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(CheckState) + SUM(LoseBillTag) + SUM(SpillBillTag) FROM AAAAABJ")).toInt(), 0);
    ASSERT_EQ(generate(1), 2);
    EXPECT_EQ(draft(133), QStringLiteral("%1:1.0:8.0 %2:2.0:200.0 | 208.0").arg(fx.a, fx.d));
    EXPECT_EQ(draft(134), QStringLiteral("%1:1.0:3.0 | 3.0").arg(fx.b));

    // A posted draft keeps its generation.
    server.sql(QStringLiteral("UPDATE AAAAABG SET Draft = 2 WHERE BillType = 134"));
    const QString posted = state();
    EXPECT_EQ(c.result(disp::SetBillOverState, {kAdmin, kCo, first, 0, -1, -9}), -104);
    EXPECT_EQ(state(), posted);
}

TEST_F(StockCountBills, ABatchWaresCountIsComparedBatchByBatchOrOverAllItsBatches)
{
    // Ware X, costed by batch, at P3 of S2: batch 1 4 worth 40 (cost 10), batch 2 6 worth 90
    // (cost 15); over both 10 worth 130 (cost 13). The store's other lots stay out of the counts
    // (partial counts).
    m_store = fx.s2;
    const QString x = QStringLiteral("BX"), p3 = QStringLiteral("00003");
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, PriceRetail) VALUES ('BX', '00000', 'BX', "
                              "'批次货', 1, 20);"
                              "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, WareOrder, BlockNumber, Quantity, SumTo) VALUES "
                              "('%1', 'BX', '%2', '00003', 1, 'L1', 4, 40), ('%1', 'BX', '%2', '00003', 2, 'L2', 6, 90)")
                   .arg(kCo, fx.s2));
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(BatchKey) FROM tv_count_snapshot WHERE WareID = 'BX'")).toString(),
              QStringLiteral("1,2"))
        << "the lots keep their batch";
    auto rowsOf = [&](int type) { return draftRows(type, {"WareID", "WareNumber", "BlockNumber", "Quantity", "Price", "SumTo"}); };
    struct Case
    {
        const char* what;
        QList<CountLine> lines;
        int full;
        QString loss, spill;
    } cases[] = {
        {"a batch named", {{x, p3, 5, 2}}, 0, QStringLiteral("BX:2:L2:1.0:15.0:15.0"), QString()},
        {"no batch named: all its batches there", {{x, p3, 8}}, 0, QStringLiteral("BX:0::2.0:13.0:26.0"), QString()},
        {"a batch the books do not hold: the ware's cost", {{x, p3, 2, 9}}, 0, QString(), QStringLiteral("BX:9::2.0:13.0:26.0")},
        {"a full count: the batch nobody counted as 0", {{x, p3, 5, 1}}, 1, QStringLiteral("BX:2:L2:6.0:15.0:90.0"),
         QStringLiteral("BX:1:L1:1.0:10.0:10.0")},
    };
    // The same again against a preparation made before its lots kept their batch.
    for (const bool older : {false, true}) {
        if (older)
            server.sql(QStringLiteral("UPDATE tv_count_snapshot SET BatchKey = NULL"));
        SCOPED_TRACE(older ? "an older preparation" : "a preparation");
        for (const Case& k : cases) {
            const qint64 bill = countBill(k.lines);
            // A full count also books the fixture's other lots of S2 (ware A at P3, C's two batches):
            // only X's rows are compared here.
            ASSERT_GT(generate(k.full), 0) << k.what;
            auto only = [&](int type) {
                QStringList kept;
                for (const QString& r : rowsOf(type).split(u' ', Qt::SkipEmptyParts))
                    if (r.startsWith(x + u':'))
                        kept << r;
                return kept.join(u' ');
            };
            EXPECT_EQ(only(133), k.loss) << k.what;
            EXPECT_EQ(only(134), k.spill) << k.what;
            // Back to where it was: the generation taken back, the count bill gone.
            ASSERT_EQ(c.result(disp::SetBillOverState, {kAdmin, kCo, bill, 0, -1, -9}), 0) << k.what;
            ASSERT_EQ(c.result(disp::DeleteOrderBill, {kAdmin, kCo, bill, -9}), 0) << k.what;
        }
    }
}

TEST_F(StockCountBills, CountRowsMeetTheirLotsAsTheIdsCompareAndAnAveragedWaresLotsAtAPositionAreOne)
{
    // Ware AV, costed on average, at P3 of S1: lot L1 4 worth 40, lot L2 6 worth 90 (10 at 13).
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, PriceRetail) VALUES ('AV', '00000', 'AV', "
                              "'均价货', 0, 20);"
                              "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, WareOrder, BlockNumber, Quantity, SumTo) VALUES "
                              "('%1', 'AV', '%2', '%3', 1, 'L1', 4, 40), ('%1', 'AV', '%2', '%3', 2, 'L2', 6, 90)")
                   .arg(kCo, fx.s1, fx.p3));
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    auto rowsOf = [&](int type) { return draftRows(type, {"WareID", "PositionID", "WareNumber", "BlockNumber", "Quantity", "SumTo"}); };
    const QString a = fx.a, p1 = fx.p1;
    struct Case
    {
        const char* what;
        QList<CountLine> lines;
        QString afterSave;   // SQL run on the count bill's rows once saved (BILL: the bill)
        int full;
        int result;
        QString loss, spill;
    } cases[] = {
        {"ids with trailing blanks are the lot's", {{a, p1, 5}}, QStringLiteral("UPDATE AAAAAAX SET WareID = WareID || '  ', PositionID = PositionID || ' ' "
                                                                                "WHERE BillID = BILL"),
         0, 1, QStringLiteral("%1:%2:0::2.0:16.0").arg(a, p1), QString()},
        {"two count rows of one lot are summed", {{a, p1, 5}, {a, p1, 4}}, QString(), 0, 1, QString(), QStringLiteral("%1:%2:0::2.0:16.0").arg(a, p1)},
        {"an averaged ware's batch named: all its lots at the position, the greatest lot text", {{QStringLiteral("AV"), fx.p3, 8, 2}}, QString(), 0, 1,
         QStringLiteral("AV:%1:0:L2:2.0:26.0").arg(fx.p3), QString()},
        {"a full count: an averaged ware's lots nobody counted as one", {{a, p1, 7}}, QString(), 1, 1,
         QStringLiteral("%1::1::3.0:9.0 %2:%3:0::2.0:200.0 AV:%4:0:L2:10.0:130.0").arg(fx.b, fx.d, fx.p2, fx.p3), QString()},
        {"a ware the ware table does not hold is left out", {{a, p1, 6}, {fx.b, QString(), 3}},
         QStringLiteral("UPDATE AAAAAAX SET WareID = 'GONE' WHERE BillID = BILL AND WareID <> '%1'").arg(a), 0, 1,
         QStringLiteral("%1:%2:0::1.0:8.0").arg(a, p1), QString()},
        {"a class of wares takes no row", {{a, p1, 6}, {fx.b, QString(), 3}},
         QStringLiteral("UPDATE AAAAAAX SET WareID = '00001' WHERE BillID = BILL AND WareID <> '%1'").arg(a), 0, -3, QString(), QString()},
    };
    for (const Case& k : cases) {
        const qint64 bill = countBill(k.lines);
        if (!k.afterSave.isEmpty())
            server.sql(QString(k.afterSave).replace(QStringLiteral("BILL"), QString::number(bill)));
        const QString before = state();
        EXPECT_EQ(generate(k.full), k.result) << k.what;
        if (k.result < 0) {
            EXPECT_EQ(state(), before) << k.what;
        } else {
            EXPECT_EQ(rowsOf(133).toStdString(), k.loss.toStdString()) << k.what;
            EXPECT_EQ(rowsOf(134).toStdString(), k.spill.toStdString()) << k.what;
            ASSERT_EQ(c.result(disp::SetBillOverState, {kAdmin, kCo, bill, 0, -1, -9}), 0) << k.what;
        }
        server.sql(QStringLiteral("DELETE FROM AAAAAAX WHERE BillID = %1; DELETE FROM AAAAABJ WHERE BillID = %1").arg(bill));
    }
}

TEST_F(StockCountBills, ASecondPreparationAfterAGenerationIsComparedAloneAndTheFirstKeepsItsBook)
{
    // Count 1 on the first preparation (A 7 at cost 8); then A's stock becomes 100 worth 1000
    // (cost 10), a second preparation, count 2 against it.
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    countBill({{fx.a, fx.p1, 5}}, QStringLiteral("2024-04-01"));
    ASSERT_EQ(generate(0), 1);
    server.sql(QStringLiteral("UPDATE AAAAAEY SET Quantity = 100, SumTo = 1000 WHERE WareID = '%1' AND StockID = '%2'").arg(fx.a, fx.s1));
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    const qint64 second = countBill({{fx.a, fx.p1, 99}}, QStringLiteral("2024-04-02"));
    ASSERT_EQ(generate(0), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(D.WareID || ':' || D.Quantity || ':' || D.SumTo, ' ') FROM AAAAAAR D JOIN AAAAABG M "
                                           "ON M.BillID = D.BillID WHERE M.BillType = 133 ORDER BY M.BillID"))
                  .toString(),
              QStringLiteral("%1:2.0:16.0 %1:1.0:10.0").arg(fx.a));
    // Each count's summary takes the book of its own preparation.
    struct Case
    {
        const char* day;
        QString row;
    } cases[] = {{"2024-04-01", QStringLiteral("C1A 7 5 -16")}, {"2024-04-02", QStringLiteral("C1A 100 99 -10")}};
    for (const Case& k : cases) {
        int result = 0;
        const auto stat = rows(disp::QueryStockCheckStat, {kAdmin, kCo, 0, QStringLiteral("A"), QLatin1String(k.day), QLatin1String(k.day), fx.s1, -9},
                               &result);
        QStringList got;
        for (const QVariantMap& r : stat)
            if (r[QStringLiteral("codename")].toString() == QLatin1String("C1A"))
                got << QStringLiteral("%1 %2 %3 %4").arg(r[QStringLiteral("codename")].toString(), r[QStringLiteral("stockquantity")].toString(),
                                                          r[QStringLiteral("checkquantity")].toString(), r[QStringLiteral("yinkuitotal")].toString());
        EXPECT_EQ(got, QStringList({k.row})) << k.day;
    }
    // The second count taken back: its preparation is open again and gives the same draft.
    ASSERT_EQ(c.result(disp::SetBillOverState, {kAdmin, kCo, second, 0, -1, -9}), 0);
    ASSERT_EQ(generate(0), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT D.WareID || ':' || D.Quantity || ':' || D.SumTo FROM AAAAAAR D JOIN AAAAABG M "
                                           "ON M.BillID = D.BillID WHERE M.BillType = 133 ORDER BY M.BillID DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("%1:1.0:10.0").arg(fx.a));
}

TEST_F(StockCountBills, RefusalsChangeNothing)
{
    const QString bare = state();
    EXPECT_EQ(generate(0), -1) << "no preparation";
    EXPECT_EQ(prepare(QStringLiteral("X")), -1) << "unknown mode";
    EXPECT_EQ(prepare(QStringLiteral("A"), QStringLiteral("NOSTORE")), -1);
    EXPECT_EQ(state(), bare);
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    const QString prepared = state();
    EXPECT_EQ(generate(0), -2) << "no count bill";
    countBill({{fx.a, fx.p1, 7}});
    const QString counted = state();
    struct Case
    {
        const char* what;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"counts agree", [&] { return generate(0); }, -2},
        {"a tag that is no number", [&] { return generate(1, QStringLiteral("x")); }, -3},
        {"A with an open count bill", [&] { return prepare(QStringLiteral("A")); }, -2},
        {"D with an open count bill", [&] { return prepare(QStringLiteral("D")); }, -2},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.call(), k.expected) << k.what;
        EXPECT_EQ(state(), counted) << k.what;
    }
    Q_UNUSED(prepared);

    // Another operator's bills, or everyone's, need right 558.
    QString limit(9100, QLatin1Char('0'));
    for (const auto& [m, k] : {std::pair{424, 1}, std::pair{490, 1}, std::pair{491, 1}})
        limit[m * 7 + k - 1] = QLatin1Char('1');
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', 'clerk', '00001');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')")
                   .arg(limit));
    ASSERT_EQ(c.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, QStringLiteral("00001"), QString(), QStringLiteral("pw"), -9}), 0);
    RawClient clerk(server.port());
    clerk.checkSet(server.accountSet());
    ASSERT_EQ(clerk.login(QStringLiteral("00001"), QStringLiteral("pw")), 0);
    int result = 0;
    for (const QString& filter : {QStringLiteral("00000"), kAdmin + QStringLiteral("9")}) {
        const wire::Message m = clerk.call(disp::QueryStockCheckBills, {QStringLiteral("00001"), kCo, QStringLiteral("1899-12-30"),
                                                                        QStringLiteral("2024-12-31"), fx.s1, 1, filter, -9});
        EXPECT_EQ(m.answer.args.last().toInt(), disp::kNoRight) << filter.toStdString();
    }
    EXPECT_EQ(clerk.result(disp::QueryStockCheckBills, {QStringLiteral("00001"), kCo, QStringLiteral("1899-12-30"), QStringLiteral("2024-12-31"),
                                                        fx.s1, 1, QStringLiteral("00001"), -9}),
              0)
        << "his own: none";
    rows(disp::QueryStockCheckBills, {kAdmin, kCo, QStringLiteral("1899-12-30"), QStringLiteral("2024-12-31"), fx.s1, 0, kAdmin, -9}, &result);
    EXPECT_EQ(result, 1) << "one's own";
}

TEST_F(StockCountBills, TheBillListAndTheSummary)
{
    ASSERT_EQ(prepare(QStringLiteral("A")), 0);
    countBill({{fx.a, fx.p1, 5}}, QStringLiteral("2024-03-15"));
    countBill({{fx.b, QString(), 4}}, QStringLiteral("2024-04-02"));
    int result = 0;
    struct Case
    {
        QString from, to;
        int mode, expected;
    } cases[] = {{QStringLiteral("1899-12-30"), QStringLiteral("2024-04-30"), 0, 2},
                 {QStringLiteral("1899-12-30"), QStringLiteral("2024-03-31"), 0, 1},
                 {QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"), 1, 1}};
    for (const Case& k : cases) {
        const auto got = rows(disp::QueryStockCheckBills, {kAdmin, kCo, k.from, k.to, fx.s1, k.mode, QStringLiteral("00000"), -9}, &result);
        EXPECT_EQ(result, k.expected) << k.from.toStdString() << k.to.toStdString();
        ASSERT_EQ(got.size(), k.expected);
        EXPECT_EQ(got[0].value(QStringLiteral("klongname")).toString(), QStringLiteral("一号仓"));
    }
    const auto stat = rows(disp::QueryStockCheckStat, {kAdmin, kCo, 0, QStringLiteral("A"), QStringLiteral("1899-12-30"),
                                                       QStringLiteral("2024-12-31"), fx.s1, -9},
                           &result);
    ASSERT_EQ(result, 3);
    QStringList got;
    for (const QVariantMap& r : stat)
        got << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(r[QStringLiteral("codename")].toString(), r[QStringLiteral("stockquantity")].toString(),
                                                        r[QStringLiteral("checkquantity")].toString(), r[QStringLiteral("yinkuiqty")].toString(),
                                                        r[QStringLiteral("yinkuitotal")].toString(), r[QStringLiteral("retailsumto")].toString());
    EXPECT_EQ(got, QStringList({QStringLiteral("C1A 7 5 -2 -16 75"), QStringLiteral("C1B 3 4 1 3 28"), QStringLiteral("C2D 2 0 -2 -200 0")}));
}

TEST_F(StockCountBills, TerminalWaresAndCountLines)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET BarCode = '690001' WHERE SelfID = '%1';"
                              "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitName, UnitRate, BarCode) VALUES ('%2', 1, '箱', 12, '690002');"
                              "INSERT INTO AAAAAFV (MultiMode, WareID, CodeName, BarCode) VALUES (2, '%3', 'x', '690003')")
                   .arg(fx.a, fx.b, fx.d));
    int result = -9;
    const auto wares = rows(disp::QueryTerminalWares, {kAdmin, kCo, fx.s1, -9}, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(wares.size(), 3);
    EXPECT_EQ(QStringList({wares[0][QStringLiteral("barcode")].toString(), wares[0][QStringLiteral("longname")].toString(),
                           wares[0][QStringLiteral("unit")].toString(), wares[0][QStringLiteral("intoprice")].toString(),
                           wares[0][QStringLiteral("sellprice")].toString(), wares[0][QStringLiteral("stock")].toString()}),
              QStringList({QStringLiteral("690001"), QStringLiteral("可乐"), QStringLiteral("瓶"), QStringLiteral("8"), QStringLiteral("15"),
                           QStringLiteral("7")}));

    auto line = [&](const QString& name, const QString& code, const QString& barcode, double qty) {
        return c.result(disp::ImportStockCheckRow, {kAdmin, kCo, name, code, barcode, qty, 4242, -9});
    };
    const QString n = QStringLiteral("一号仓"), k = QStringLiteral("S1");
    EXPECT_EQ(line(n, k, QStringLiteral("690001"), 6), 0) << "the ware's own barcode";
    EXPECT_EQ(line(n, k, QStringLiteral("690002"), 2), 0) << "a unit's barcode";
    EXPECT_EQ(line(n, k, QStringLiteral("690003"), 1), 0) << "a further code";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID || ':' || CheckedNumber || ':' || Quantity || ':' || SumTo || ':' || UpdateTag "
                                           "|| ':' || PersonID, ' ') FROM (SELECT * FROM AAAAAEH ORDER BY WareID)"))
                  .toString(),
              QStringLiteral("%1:6.0:7.0:56.0:4242:00000 %2:2.0:3.0:9.0:4242:00000 %3:1.0:2.0:200.0:4242:00000").arg(fx.a, fx.b, fx.d));
    const QString stored = state();
    struct Case
    {
        const char* what;
        QString name, code, barcode;
        int expected;
    } cases[] = {{"no such store", QStringLiteral("二号仓"), k, QStringLiteral("690001"), -4},
                 {"a store class", QStringLiteral("门店仓"), QStringLiteral("SC"), QStringLiteral("690001"), -4},
                 {"no such barcode", n, k, QStringLiteral("999"), -6},
                 {"a blank barcode", n, k, QStringLiteral("  "), -6},
                 {"already counted", n, k, QStringLiteral("690001"), -5}};
    for (const Case& cs : cases) {
        EXPECT_EQ(line(cs.name, cs.code, cs.barcode, 1), cs.expected) << cs.what;
        EXPECT_EQ(state(), stored) << cs.what;
    }

    // A whole file's lines in one call: the first refusal answers with its line, nothing stored.
    server.sql(QStringLiteral("DELETE FROM AAAAAEH"));
    const QString empty = state();
    auto file = [&](const QList<QStringList>& lines, int* refused) {
        namespace A = args::ImportStockCheckRows;
        const wire::Message m = c.call(disp::ImportStockCheckRows, {kAdmin, kCo, n, k, 4242, args::packRows(lines), -1, -9});
        *refused = m.answer.args.value(A::RefusedRow).toInt();
        return m.answer.args.last().toInt();
    };
    int refused = -9;
    EXPECT_EQ(file({{QStringLiteral("690001"), QStringLiteral("6")}, {QStringLiteral("999"), QStringLiteral("1")}}, &refused), -6);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(state(), empty) << "the line before the refused one is undone";
    EXPECT_EQ(file({{QStringLiteral("690001"), QStringLiteral("6")}, {QStringLiteral("690002")}}, &refused), -6) << "a line of one field";
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(state(), empty);
    EXPECT_EQ(file({{QStringLiteral("690001"), QStringLiteral("6")}, {QStringLiteral("690002"), QStringLiteral("2.5")}}, &refused), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID || ':' || CheckedNumber, ' ') FROM (SELECT * FROM AAAAAEH ORDER BY WareID)"))
                  .toString(),
              QStringLiteral("%1:6.0 %2:2.5").arg(fx.a, fx.b));
    // A barcode scanned at two places of the store is one count: its lines summed. A refusal
    // still names the line where its barcode first came.
    server.sql(QStringLiteral("DELETE FROM AAAAAEH"));
    EXPECT_EQ(file({{QStringLiteral("690001"), QStringLiteral("4")}, {QStringLiteral("690002"), QStringLiteral("1")},
                    {QStringLiteral("690001"), QStringLiteral("2.5")}},
                   &refused),
              3);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID || ':' || CheckedNumber, ' ') FROM (SELECT * FROM AAAAAEH ORDER BY WareID)"))
                  .toString(),
              QStringLiteral("%1:6.5 %2:1.0").arg(fx.a, fx.b));
    server.sql(QStringLiteral("DELETE FROM AAAAAEH"));
    EXPECT_EQ(file({{QStringLiteral("999"), QStringLiteral("1")}, {QStringLiteral("690001"), QStringLiteral("1")},
                    {QStringLiteral("999"), QStringLiteral("1")}},
                   &refused),
              -6);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(state(), empty);
}

TEST_F(StockCountBills, ASheetsRowsInOneCallAreSavedWholeOrNotAtAll)
{
    auto row = [](const QString& ware, const QString& serials = QString()) { return sheetRow(ware, serials); };
    auto save = [&](const QList<QStringList>& rows, int* refused) { return saveSheet(rows, refused); };
    int refused = -9;
    EXPECT_EQ(save({row(fx.a), row(fx.d, QStringLiteral("S1\r\r0\rS2\rm\r1\r"))}, &refused), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(CheckedNumber || '/' || UpdateTag) FROM AAAAAEH")).toString(),
              QStringLiteral("4.5/7,4.5/7"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(SerialNo || ':' || Memo || ':' || Status) FROM AAAAAEJ")).toString(),
              QStringLiteral("S1::0,S2:m:1"));
    const QString kept = state();
    QStringList shortRow = row(fx.b);
    shortRow.removeLast();
    struct Case
    {
        const char* what;
        QList<QStringList> rows;
        int refusedRow;
    } cases[] = {{"an unknown ware third", {row(fx.b), row(fx.a), row(QStringLiteral("NOPE"))}, 2},
                 {"a class of wares first", {row(fx.c1), row(fx.b)}, 0},
                 {"a row of too few fields", {row(fx.b), shortRow}, 1}};
    for (const Case& k : cases) {
        EXPECT_EQ(save(k.rows, &refused), -1) << k.what;
        EXPECT_EQ(refused, k.refusedRow) << k.what;
        EXPECT_EQ(state(), kept) << k.what;
    }
    EXPECT_TRUE(args::packRows({{QStringLiteral("a\x1f")}}).isEmpty()) << "a separator inside a field cannot be sent";
}

TEST(PackedRows, ReadBackAsTheyWereWritten)
{
    const QChar us(0x1F), rs(0x1E);
    struct Case
    {
        const char* what;
        QString text;
        QList<QStringList> rows;
    } cases[] = {
        {"nothing", QString(), {}},
        {"two rows with empty fields", QStringLiteral("a%1%1b%1%2%1c%1%2").arg(us).arg(rs),
         {{QStringLiteral("a"), QString(), QStringLiteral("b")}, {QString(), QStringLiteral("c")}}},
        {"empty rows are skipped", QStringLiteral("%2%2x%1%2%2").arg(us).arg(rs), {{QStringLiteral("x")}}},
        {"text after a row's last field end is dropped", QStringLiteral("x%1tail%2").arg(us).arg(rs), {{QStringLiteral("x")}}},
        {"a last row without its end", QStringLiteral("x%1%2y%1").arg(us).arg(rs), {{QStringLiteral("x")}, {QStringLiteral("y")}}},
        {"a row without a field end has no fields", QStringLiteral("loose%2").arg(rs), {QStringList()}},
        {"texts beyond ASCII", QStringLiteral("盘点%1数量%1%2").arg(us).arg(rs), {{QStringLiteral("盘点"), QStringLiteral("数量")}}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(args::unpackRows(k.text), k.rows) << k.what;
    const QList<QStringList> sheet{{QStringLiteral("W1"), QString(), QStringLiteral("9.5")}, {QString(), QStringLiteral("S1\r\r0\r")}};
    EXPECT_EQ(args::unpackRows(args::packRows(sheet)), sheet);
}

TEST_F(StockCountBills, SerialsFollowTheirRowsWithinACallAndFromOneCallToTheNext)
{
    auto row = [](const QString& ware, const QString& serials = QString()) { return sheetRow(ware, serials); };
    auto save = [&](const QList<QStringList>& rows) { return saveSheet(rows); };
    auto serials = [&] {
        return server
            .scalar(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(H.WareID || '=' || J.SerialNo || ':' || J.Status, ','), '') FROM AAAAAEJ J "
                                   "JOIN AAAAAEH H ON H.GoodIndexID = J.CheckedID"))
            .toString();
    };
    const QString a = fx.a + QLatin1Char('='), d = fx.d + QLatin1Char('=');
    // Each call starting from what the one before left.
    struct Step
    {
        const char* what;
        QList<QStringList> rows;
        QString serials;
    } steps[] = {
        {"none kept anywhere yet", {row(fx.a), row(fx.d)}, QString()},
        {"the first serials taken back by the same row later in the call", {row(fx.a, QStringLiteral("S3\r\r2\r")), row(fx.a)}, QString()},
        {"a row's first serials after a row without", {row(fx.a), row(fx.d, QStringLiteral("S1\r\r0\rS2\r\r1\r"))}, d + "S1:0," + d + "S2:1"},
        {"moved from one row to another in one call", {row(fx.d), row(fx.a, QStringLiteral("S2\r\r1\r"))}, a + "S2:1"},
        {"the same again", {row(fx.a, QStringLiteral("S2\r\r1\r")), row(fx.d)}, a + "S2:1"},
    };
    for (const Step& st : steps) {
        EXPECT_EQ(save(st.rows), int(st.rows.size())) << st.what;
        EXPECT_EQ(serials(), st.serials) << st.what;
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH")).toInt(), 2) << st.what;
    }
    // A ware made a class of wares since its row was saved: the rewrite is refused, the row kept.
    save({row(fx.a, QStringLiteral("S4\r\r0\r"))});
    server.sql(QStringLiteral("UPDATE AAAAAFT SET NodeSum = 1 WHERE SelfID = '") + fx.a + QLatin1Char('\''));
    const QString kept = state() + serials();
    EXPECT_EQ(save({row(fx.a)}), -1);
    EXPECT_EQ(state() + serials(), kept);
}

} // namespace
