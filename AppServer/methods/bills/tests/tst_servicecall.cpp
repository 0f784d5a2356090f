// The on-site service bill (179) through a real server, stored and posted as its form does (1006,
// 1258, 1007, 1259, 1033) and reversed (1037): the money lines as sent (1001 received, 1013
// income), the zero cash line of a bill without money left out, the materials out of their stores
// at cost against the expense account with their serials, the receivable of what was not paid,
// and the service counts of the linked sale bill worked by hand visit by visit. Then the calls a
// client could send outside the form (another client's, a draft's or another company's sale bill,
// a posted service bill), each refused with -1 and leaving every table as it was; and the sale
// bill's service term and counts stored where the service bill reads them.
#include "SaleArgs.h"
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('C1', '00000', 'client one', 0, 0),
  ('C2', '00000', 'client two', 0, 0);
INSERT INTO AAAAAEO (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('K1', '00000', 'store one', 0, 0);
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'fitter');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial, NodeSum, Deleted) VALUES
  ('W3', '00000', 'batch', 3, 0, 0, 0), ('WS', '00000', 'serial', 0, 1, 0, 0);
-- Sale bills of C1 granting two free services: posted (S1), a draft (S2), another client's (S3),
-- another company's (S4), reversed (S5).
INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, CompanyID, Date, Number, OldAbolish, Abolish, ServeTerm, ServeCount) VALUES
  (9001, 115, 2, 'C1', '00001', '2024-03-01', 'XS-1', 'F', 'F', '2099-12-31', 2),
  (9002, 115, 1, 'C1', '00001', '2024-03-01', 'XS-2', 'F', 'F', '2099-12-31', 2),
  (9003, 115, 2, 'C2', '00001', '2024-03-01', 'XS-3', 'F', 'F', '2099-12-31', 2),
  (9004, 115, 2, 'C1', '00002', '2024-03-01', 'XS-4', 'F', 'F', '2099-12-31', 2),
  (9005, 115, 2, 'C1', '00001', '2024-03-01', 'XS-5', 'T', 'F', '2099-12-31', 2);
)";

const QString kCash = QStringLiteral("0000100003"), kBank = QStringLiteral("0000100004"),
              kIncome = QStringLiteral("000030000300003");

struct Money
{
    int orientation;
    QString account;
    double amount;
};

struct Material
{
    QString ware;
    double quantity;
    qint64 lot = -9999;
    QString serials = {};
};

class ServiceCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        // Stock: 4 of the batch ware at 10, 2 serial wares at 20 each.
        for (const auto& [ware, q, v, serial] : {std::tuple{"W3", 4.0, 40.0, ""}, std::tuple{"WS", 2.0, 40.0, "N1\n\nN2\n\n"}}) {
            QVariantList m = blankMaster(112, "C1");
            const qint64 id = c.call(disp::SaveBillMaster, m).answer.args.value(53).toLongLong();
            QVariantList r = blankRow(id, 112);
            r[6] = QStringLiteral("K1");
            r[8] = QLatin1String(ware);
            r[11] = q;
            r[19] = -9999;
            r[21] = v;
            r[32] = v;
            r[30] = 1001;
            r[35] = QLatin1String(serial);
            ASSERT_EQ(c.call(disp::SaveBillDetail, r).answer.args.value(67).toInt(), 0);
            ASSERT_EQ(postSaved(c, id, 112).value(args::PostSavedBill::Result).toInt(), 0) << ware;
        }
        batchLot = server.scalar(QStringLiteral("SELECT IndexID FROM AAAAAEY WHERE WareID = 'W3'")).toLongLong();
    }

    QVariantList blankMaster(int type, const char* client)
    {
        QVariantList m = testkit::blankArgs(tarvo::engine::masterPositions(), tarvo::engine::kMasterArgs);
        m[0] = kAdmin;
        m[1] = QStringLiteral("00001");
        m[3] = QStringLiteral("2024-03-05");
        m[6] = type;
        m[9] = QLatin1String(client);
        m[10] = QStringLiteral("E1");
        m[11] = QStringLiteral("K1");
        m[18] = 3;
        m[19] = QStringLiteral("F");
        m[53] = -9;
        return m;
    }
    QVariantList blankRow(qint64 id, int type)
    {
        QVariantList r = testkit::blankArgs(tarvo::engine::rowPositions(), tarvo::engine::kRowArgs);
        r[0] = kAdmin;
        r[1] = QStringLiteral("00001");
        r[2] = id;
        r[4] = QStringLiteral("C1");
        r[37] = type;
        r[66] = -9;
        r[67] = -9;
        return r;
    }

    // Stores a service bill as the form's post does (its links to the sale bills by id); its id.
    qint64 store(const QList<Money>& money, const QList<Material>& materials, const QList<qint64>& sales = {9001})
    {
        QVariantList m = blankMaster(179, "C1");
        const qint64 id = c.call(disp::SaveBillMaster, m).answer.args.value(53).toLongLong();
        EXPECT_GT(id, 0);
        EXPECT_EQ(call(disp::SaveServiceCallInfo, {id, QStringLiteral("no heat"), QStringLiteral("new valve"), QStringLiteral("fine"),
                                                   QStringLiteral("call back"), -9}),
                  0);
        for (const Money& mo : money) {
            QVariantList r = blankRow(id, 179);
            r[3] = mo.account;
            r[21] = mo.amount;
            r[34] = mo.amount;
            r[30] = mo.orientation;
            EXPECT_EQ(c.call(disp::SaveBillDetail, r).answer.args.value(67).toInt(), 0);
        }
        EXPECT_EQ(call(disp::OpenServiceRows, {QStringLiteral("D"), id, 0, 0, 0, -9}), 0);
        for (const qint64 s : sales)
            EXPECT_EQ(call(disp::OpenServiceRows, {QStringLiteral("I"), id, s, 2, 0, -9}), 0);
        for (const Material& mt : materials) {
            QVariantList r = blankRow(id, 179);
            r[3] = QStringLiteral("0000100001");
            r[6] = QStringLiteral("K1");
            r[8] = mt.ware;
            r[11] = mt.quantity;
            r[19] = mt.lot;
            r[30] = 1002;
            r[35] = mt.serials;
            EXPECT_EQ(c.call(disp::SaveBillDetail, r).answer.args.value(67).toInt(), 0) << mt.ware.toStdString();
        }
        return id;
    }
    int call(int disp, const QVariantList& a) { return c.call(disp, a).answer.args.value(a.size() - 1).toInt(); }
    int post(qint64 id) { return postSaved(c, id, 179).value(args::PostSavedBill::Result).toInt(); }
    int reverse(qint64 id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
            .answer.args.value(7)
            .toInt();
    }
    QString text(const QString& sql) { return server.scalar(sql).toString(); }
    // The sale bill's free services: allowed/used/charged/total.
    QString counts(qint64 sale = 9001)
    {
        return text(QStringLiteral("SELECT printf('%g/%g/%g/%g', ServeCount, ServeDone, ServeCharge, SumServeCount) FROM AAAAABG "
                                   "WHERE BillID = %1")
                        .arg(sale));
    }
    QString lots()
    {
        return text(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT WareID || '=' || printf('%g/%.2f', SUM(Quantity), "
                                   "SUM(SumTo)) AS x FROM AAAAAEY GROUP BY WareID ORDER BY WareID)"));
    }
    QString serials() { return text(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM (SELECT SerialNo FROM AAAAAEW ORDER BY 1)")); }
    QString receivable()
    {
        return text(QStringLiteral("SELECT printf('%.2f', COALESCE(SUM(ReceiveSumTo), 0)) FROM AAAAABW WHERE ClientID = 'C1'"));
    }

    testkit::TestServer server;
    RawClient c{server.port()};
    qint64 batchLot = 0;
};

} // namespace

TEST_F(ServiceCallTest, AVisitBooksItsMoneyMaterialsAndFreeServicesAndReversesExactly)
{
    const QString receivableBefore = receivable();
    // Visit 1: 50 cash and 30 bank received, 80 income; 2 of the batch ware (cost 20) and the
    // serial ware N1 (cost 20) out of K1.
    const qint64 v1 = store({{1001, kCash, 50}, {1001, kBank, 30}, {1013, kIncome, 80}},
                            {{QStringLiteral("W3"), 2, batchLot}, {QStringLiteral("WS"), 1, -9999, QStringLiteral("N1\n\n")}});
    EXPECT_EQ(text(QStringLiteral("SELECT ServeRequire || '|' || ServeMethod || '|' || CustomerIdea || '|' || ServeMemo FROM AAAAABG "
                                  "WHERE BillID = %1")
                       .arg(v1)),
              QStringLiteral("no heat|new valve|fine|call back"));
    const QString stockBefore = lots(), serialsBefore = serials();
    EXPECT_EQ(stockBefore, QStringLiteral("W3=4/40.00 WS=2/40.00"));
    ASSERT_EQ(post(v1), 0);
    // The money rows as sent, keeping their orientation; stock and expense per material; no
    // receivable (all was received).
    EXPECT_EQ(billLines(server, v1), QStringLiteral("1001:0000100003=50.00 1001:0000100004=30.00 1013:000030000300003=80.00 "
                                                    "0:0000100001=-20.00 0:000040000300008=20.00 0:0000100001=-20.00 0:000040000300008=20.00"));
    EXPECT_EQ(lots(), QStringLiteral("W3=2/20.00 WS=1/20.00"));
    EXPECT_EQ(serials(), QStringLiteral("N2"));
    EXPECT_EQ(text(QStringLiteral("SELECT Tag FROM AAAAABP WHERE BillID = %1 AND SerialNo = 'N1'").arg(v1)), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', SumTo) FROM AAAAABG WHERE BillID = %1").arg(v1)), QStringLiteral("80.00"));
    EXPECT_EQ(receivable(), receivableBefore);
    EXPECT_DOUBLE_EQ(ledgerImbalance(server, QStringLiteral("BillID = %1").arg(v1)), 0);
    EXPECT_EQ(counts(), QStringLiteral("2/1/0/1"));

    // Visit 2: nothing received (the zero cash line is not booked; the income line of 0 is, as
    // sent), a free service.
    const qint64 v2 = store({{1010, kCash, 0}, {1013, kIncome, 0}}, {});
    ASSERT_EQ(post(v2), 0);
    EXPECT_EQ(billLines(server, v2), QStringLiteral("1013:000030000300003=0.00"));
    EXPECT_EQ(counts(), QStringLiteral("2/2/0/2"));

    // Visit 3: the free services are used up: charged; 60 income of which 25 received, 35 owed.
    const qint64 v3 = store({{1001, kCash, 25}, {1013, kIncome, 60}}, {});
    ASSERT_EQ(post(v3), 0);
    EXPECT_EQ(billLines(server, v3),
              QStringLiteral("1001:0000100003=25.00 1013:000030000300003=60.00 0:0000100005=35.00"));
    EXPECT_EQ(counts(), QStringLiteral("2/2/1/3"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', ReceiveSumTo - %1) FROM AAAAABW WHERE ClientID = 'C1'").arg(receivableBefore)),
              QStringLiteral("35.00"));

    // Reversing takes the charged visit back first, then the free ones; stock and serials return.
    ASSERT_EQ(reverse(v3), 0);
    EXPECT_EQ(counts(), QStringLiteral("2/2/0/2"));
    EXPECT_EQ(receivable(), receivableBefore);
    ASSERT_EQ(reverse(v1), 0);
    EXPECT_EQ(counts(), QStringLiteral("2/1/0/1"));
    EXPECT_EQ(lots(), stockBefore);
    EXPECT_EQ(serials(), serialsBefore);
    // Undoing a reversal counts the visit again.
    const qint64 copy = server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(v1)).toLongLong();
    ASSERT_EQ(reverse(copy), 0);
    EXPECT_EQ(counts(), QStringLiteral("2/2/0/2"));
    EXPECT_EQ(lots(), QStringLiteral("W3=2/20.00 WS=1/20.00"));
}

TEST_F(ServiceCallTest, AVisitShortOfMaterialsStoresNothing)
{
    const qint64 v = store({{1001, kCash, 10}, {1013, kIncome, 10}}, {{QStringLiteral("W3"), 9, batchLot}});
    const QByteArray before = tableHash(server);
    EXPECT_EQ(post(v), -1);
    EXPECT_EQ(tableHash(server), before);
    EXPECT_EQ(counts(), QStringLiteral("2/0/0/0"));
}

TEST_F(ServiceCallTest, LinksAndTextsOutsideAnOpenBillOfTheClientAreRefused)
{
    const qint64 v = store({}, {}, {});
    const qint64 posted = store({{1013, kIncome, 0}}, {}, {});
    ASSERT_EQ(post(posted), 0);
    const QByteArray before = tableHash(server);
    struct Case
    {
        const char* what;
        QVariantList args;
        int disp = disp::OpenServiceRows;
    } cases[] = {
        {"another client's sale bill", {QStringLiteral("I"), v, 9003, 2, 0, -9}},
        {"a draft sale bill", {QStringLiteral("I"), v, 9002, 2, 0, -9}},
        {"another company's sale bill", {QStringLiteral("I"), v, 9004, 2, 0, -9}},
        {"a reversed sale bill", {QStringLiteral("I"), v, 9005, 2, 0, -9}},
        {"no sale bill", {QStringLiteral("I"), v, 123456, 2, 0, -9}},
        {"a posted service bill", {QStringLiteral("I"), posted, 9001, 2, 0, -9}},
        {"clearing a posted service bill", {QStringLiteral("D"), posted, 0, 0, 0, -9}},
        {"a sale bill as the service bill", {QStringLiteral("I"), 9001, 9001, 2, 0, -9}},
        {"an unknown mode", {QStringLiteral("X"), v, 9001, 2, 0, -9}},
        {"texts on a posted service bill", {posted, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), -9},
         disp::SaveServiceCallInfo},
        {"texts on a sale bill", {9001, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), -9},
         disp::SaveServiceCallInfo},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(call(k.disp, k.args), -1) << k.what;
        EXPECT_EQ(tableHash(server), before) << k.what;
    }
}

TEST_F(ServiceCallTest, ASaleBillKeepsItsServiceTermWhereTheServiceBillReadsIt)
{
    QVariantList m = blankMaster(115, "C1");
    m[37] = QStringLiteral("2025-06-30");
    m[38] = qint64(3);
    m[39] = qint64(1);
    m[18] = 1;
    const qint64 id = c.call(disp::SaveBillMaster, m).answer.args.value(53).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT ServeTerm || '/' || printf('%g/%g', ServeCount, ServeDone) FROM AAAAABG WHERE BillID = %1")
                       .arg(id)),
              QStringLiteral("2025-06-30/3/1"));
    // The department comes back under both of its names.
    server.sql(QStringLiteral("UPDATE AAAAABG SET projectid = 'D7' WHERE BillID = %1").arg(id));
    EXPECT_EQ(text(QStringLiteral("SELECT BranchID FROM AAAAABG WHERE BillID = %1").arg(id)), QStringLiteral("D7"));
}
