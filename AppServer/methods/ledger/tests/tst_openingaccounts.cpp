// The opening accounts and the opening consignment stock through a real server: typed subject
// openings and the subjects nobody types (-4), a partner's opening on the partner subjects with the
// subjects following it, the consignment rows with their refusals and their list, and the whole
// opening: cash, bank, a receivable, goods consigned out and the opening stock balanced to paid-in
// capital, the books opened with one opening consignment bill, back to the opening and opened
// again the same, a settlement taken from the opening bill, the costs recalculated with the
// opening bill kept, the invariants holding throughout; both opening bills settled and returned
// from and never reversed or deleted alone; the year end and the rebuild that clear the opening
// consignment rows.
#include "Invariants.h"
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kCo = QStringLiteral("00001");

class OpeningAccounts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.openSet(server.accountSet());
        server.sql(QStringLiteral(
            "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('INIOVER', '0');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('CC000', '00000', '分类', 1, 0), "
            "('CC001', '00000', '客户C', 0, 0), ('CC002', '00000', '供应商S', 0, 0), ('CCX01', '00000', '已删', 0, 1);"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('KK001', '00000', '仓库');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0) VALUES ('WW000', '00000', 'WC', '类', 1, ''), "
            "('WW001', '00000', 'W', '商品W', 0, '个'), ('WW002', '00000', 'V', '商品V', 0, '个')"));
    }

    int accountRow(const QString& account, double amount, const QString& client = QString())
    {
        return c.result(disp::SaveOpeningRow, {kAdmin, kCo, 0, 0, account, QString(), client, QString(), QString(), QString(),
                                               QStringLiteral("00"), amount, 0.0, 0.0, amount, QString(), QString(), QString(), QString(),
                                               QString(), 0, QString(), QString(), 0.0, -9});
    }
    int stockRow(const QString& ware, double qty, double amount)
    {
        return c.result(disp::SaveOpeningRow, {kAdmin, kCo, 0, 0, QStringLiteral("0000100001"), ware, QString(), QString(),
                                               QStringLiteral("KK001"), QString(), QStringLiteral("00"), qty, 0.0, amount / qty, amount,
                                               QString(), QString(), QString(), QString(), QString(), 0, QString(), QString(), 0.0, -9});
    }
    int entrustRow(int kind, const QString& client, const QString& ware, double qty, double taxSum, double cost,
                   const QString& serials = QString(), double refQty = 0)
    {
        return c.result(disp::SaveOpeningEntrustRow, {kAdmin, kCo, ware, client, qty, refQty, taxSum, QString(), QString(), QString(),
                                                       QString(), QString(), cost, kind, 0.0, taxSum, serials, -9});
    }
    double opening(const char* account)
    {
        return server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE CompanyID = ? AND AccountID = ?"), {kCo, QLatin1String(account)})
            .toDouble();
    }
    double tree(const char* account)
    {
        return server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAC WHERE SelfID = ?"), {QLatin1String(account)}).toDouble();
    }
    // Stores a draft bill of one goods row (taking from row `sourceRow` of bill `source` when
    // given, with a serial when named) and posts it: the posting's result.
    int postGoodsBill(qint64 bill, int type, const char* client, const char* ware, double qty, double taxSum, qint64 source = 0,
                      qint64 sourceRow = 0, const char* serial = "")
    {
        const qint64 detail = bill + 1;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                                  "(%1, %2, 1, '2024-01-05', '%3', 'KK001', '00001');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                  "OrderMasterID, OrderDetailID, StockID) VALUES (%4, %1, %2, '%5', %6, %7, %7, 1001, %8, %9, 'KK001')")
                       .arg(bill)
                       .arg(type)
                       .arg(QLatin1String(client))
                       .arg(detail)
                       .arg(QLatin1String(ware))
                       .arg(qty)
                       .arg(taxSum)
                       .arg(source)
                       .arg(sourceRow));
        if (*serial)
            server.sql(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo, Tag) VALUES (%1, %2, '%3', '', 0)")
                           .arg(bill)
                           .arg(detail)
                           .arg(QLatin1String(serial)));
        return c.call(disp::PostSavedBill, {kAdmin, kCo, QStringLiteral("MV"), bill, type, 0, 0, -9, QString(), QString(), QString(), QString()})
            .answer.args.value(7)
            .toInt();
    }
    int openBooks(int open)
    {
        return c.result(disp::OpenBooks, {kAdmin, kCo, 2024, QStringLiteral("2024-01-01"), open, -9});
    }

    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(OpeningAccounts, TypedSubjectsAndTheSubjectsNobodyTypes)
{
    EXPECT_EQ(accountRow(QStringLiteral("0000100003"), 1000), 0);
    EXPECT_EQ(accountRow(QStringLiteral("0000100004"), 500), 0);
    EXPECT_DOUBLE_EQ(opening("0000100003"), 1000);
    EXPECT_DOUBLE_EQ(tree("0000100003"), 1000);
    EXPECT_EQ(accountRow(QStringLiteral("0000100003"), 800), 0);
    EXPECT_DOUBLE_EQ(tree("0000100003"), 800);
    const struct
    {
        const char* account;
        int code;
    } cases[] = {
        {"0000100001", -4}, {"0000100005", -4}, {"0000200001", -4}, {"0000200007", -4}, {"0000100011", -4},
        {"0000100008", -4}, {"0000200003", -4}, {"0000100009", -4}, {"0000200002", -4}, {"0000100006", -4},
        {"0000500002", -4}, {"0000300001", -4}, {"000040000300005", -4}, {"0000300003", -4}, {"0000199999", -2},
        {"00001", -2},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(accountRow(QLatin1String(k.account), 10), k.code) << k.account;
        EXPECT_DOUBLE_EQ(tree(k.account), 0) << k.account;
    }
    // The subject list of each kind, with the classes summing their leaves.
    auto subjects = [&](const char* kind) {
        EXPECT_EQ(c.result(disp::QueryAccountSubjects, {kAdmin, kCo, QLatin1String(kind), 10, kAdmin, QString(), 0, 0, 0, QString(),
                                                        QString(), -9}),
                  0);
        QStringList out;
        for (const QVariantMap& r : testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            out << r.value(QStringLiteral("codename")).toString() + QLatin1Char('=') + QString::number(r.value(QStringLiteral("sumto00")).toDouble());
        return out;
    };
    EXPECT_EQ(subjects("C"), (QStringList{QStringLiteral("103=800"), QStringLiteral("104=500")}));
    EXPECT_EQ(subjects("G"), QStringList{QStringLiteral("102=0")});
    const QStringList z = subjects("Z");
    EXPECT_EQ(z.first(), QStringLiteral("1=1300"));
    EXPECT_TRUE(z.contains(QStringLiteral("5=0")) && z.contains(QStringLiteral("501=0")));
    EXPECT_FALSE(z.join(QLatin1Char(' ')).contains(QLatin1String("301=")));
    EXPECT_EQ(c.result(disp::QueryAccountSubjects, {kAdmin, kCo, QStringLiteral("Q"), 10, kAdmin, QString(), 0, 0, 0, QString(), QString(), -9}),
              -1);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    EXPECT_EQ(accountRow(QStringLiteral("0000100003"), 5), -100);
    EXPECT_DOUBLE_EQ(tree("0000100003"), 800);
}

TEST_F(OpeningAccounts, APartnerRowIsTheClientsOpeningAndTheSubjectsFollow)
{
    EXPECT_EQ(accountRow(QStringLiteral("0000100005"), 300, QStringLiteral("CC001")), 0);
    EXPECT_EQ(accountRow(QStringLiteral("0000200007"), 50, QStringLiteral("CC001")), 0);
    EXPECT_EQ(accountRow(QStringLiteral("0000200001"), 70, QStringLiteral("CC002")), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT InitReceiveSumTo || '/' || InitPreReceiveSumTo FROM AAAAABW WHERE ClientID = 'CC001' AND "
                                           "CompanyID = '00001'"))
                  .toString(),
              QStringLiteral("300.0/50.0"));
    EXPECT_DOUBLE_EQ(opening("0000100005"), 300);
    EXPECT_DOUBLE_EQ(opening("0000200007"), 50);
    EXPECT_DOUBLE_EQ(opening("0000200001"), 70);
    EXPECT_DOUBLE_EQ(tree("0000100005"), 300);
    const struct
    {
        const char* client;
        const char* account;
        int code;
    } refused[] = {{"CC000", "0000100005", -200}, {"CCX01", "0000100005", -133}, {"CCZ99", "0000100005", -133}, {"CC001", "0000100003", -2}};
    for (const auto& k : refused)
        EXPECT_EQ(accountRow(QLatin1String(k.account), 9, QLatin1String(k.client)), k.code) << k.client;
    // Changed again, and cleared: the subject follows.
    EXPECT_EQ(accountRow(QStringLiteral("0000100005"), 120, QStringLiteral("CC001")), 0);
    EXPECT_DOUBLE_EQ(tree("0000100005"), 120);
    EXPECT_EQ(accountRow(QStringLiteral("0000100005"), 0, QStringLiteral("CC001")), 0);
    EXPECT_DOUBLE_EQ(opening("0000100005"), 0);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    EXPECT_EQ(accountRow(QStringLiteral("0000100005"), 5, QStringLiteral("CC001")), -100);
}

TEST_F(OpeningAccounts, ConsignmentRowsTheirRefusalsAndTheirList)
{
    EXPECT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW001"), 5, 250, 200, QStringLiteral("S1\r\rS2\r\r")), 0);
    EXPECT_EQ(entrustRow(5, QStringLiteral("CC002"), QStringLiteral("WW001"), 2, 30, 30), 0);
    EXPECT_DOUBLE_EQ(opening("0000100008"), 200);
    EXPECT_DOUBLE_EQ(opening("0000200003"), 30);
    EXPECT_DOUBLE_EQ(tree("0000200003"), 30);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo || ':' || StockType || ':' || ClientID || ':' || StockID, ' ') FROM "
                                           "AAAACDW"))
                  .toString(),
              QStringLiteral("S1:1:CC001: S2:1:CC001:"));
    ASSERT_EQ(stockRow(QStringLiteral("WW002"), 1, 10), 0);
    server.sql(QStringLiteral("INSERT INTO AAAAAEX (SerialNo, WareID, StockID, CompanyID) VALUES ('T1', 'WW001', 'KK001', '00001')"));
    const struct
    {
        const char* what;
        int kind;
        const char* client;
        const char* ware;
        double qty, refQty;
        const char* serials;
        int code;
    } refused[] = {
        {"negative quantity", 1, "CC002", "WW001", -1, 0, "", -3},
        {"reference quantity not in use", 1, "CC002", "WW001", 1, 1, "", -130},
        {"serial on another row", 1, "CC002", "WW001", 1, 0, "S1\r\r", -52},
        {"serial twice", 5, "CC001", "WW001", 2, 0, "Q1\r\rQ1\r\r", -52},
        {"serial in the opening stock", 1, "CC002", "WW001", 1, 0, "T1\r\r", -52},
        {"class partner", 1, "CC000", "WW001", 1, 0, "", -200},
        {"deleted partner", 1, "CCX01", "WW001", 1, 0, "", -133},
        {"class ware", 1, "CC001", "WW000", 1, 0, "", -200},
        {"kind 2", 2, "CC001", "WW001", 1, 0, "", -2},
    };
    for (const auto& k : refused)
        EXPECT_EQ(entrustRow(k.kind, QLatin1String(k.client), QLatin1String(k.ware), k.qty, 10, 10, QString::fromLatin1(k.serials), k.refQty),
                  k.code)
            << k.what;
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_opening_consign")).toInt(), 2) << "nothing of the refused rows";
    // A supplier's consigned goods may carry a serial of the opening stock: they stand in our stores.
    EXPECT_EQ(entrustRow(5, QStringLiteral("CC002"), QStringLiteral("WW001"), 2, 30, 30, QStringLiteral("T1\r\r")), 0);

    // The list: one partner or all, kind by kind.
    auto listed = [&](const char* client, int kind) {
        EXPECT_EQ(c.result(disp::QueryOpeningEntrustStock, {kAdmin, kCo, QLatin1String(client), kind, QStringLiteral("ALL_LIST"), -9}), 0);
        QStringList out;
        for (const QVariantMap& r : testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            if (r.value(QStringLiteral("quantity")).toDouble() != 0)
                out << r.value(QStringLiteral("pcodename")).toString() + QLatin1Char('=')
                           + QString::number(r.value(QStringLiteral("quantity")).toDouble()) + QLatin1Char('/')
                           + QString::number(r.value(QStringLiteral("taxation")).toDouble()) + QLatin1Char('/')
                           + QString::number(r.value(QStringLiteral("costsumto")).toDouble());
        return out;
    };
    EXPECT_EQ(listed("CC001", 1), QStringList{QStringLiteral("W=5/250/200")});
    EXPECT_EQ(listed("%", 5), QStringList{QStringLiteral("W=2/30/30")});
    EXPECT_TRUE(listed("CC002", 1).isEmpty());
    EXPECT_EQ(c.result(disp::QueryOpeningEntrustStock, {kAdmin, kCo, QStringLiteral("%"), 3, QStringLiteral("ALL_LIST"), -9}), -1);
    // The class tree: the class row sums its wares.
    EXPECT_EQ(c.result(disp::QueryOpeningEntrustStock, {kAdmin, kCo, QStringLiteral("%"), 1, QStringLiteral("00000"), -9}), 0);
    EXPECT_EQ(testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider"))).size(), 3);

    // A row of nothing removes it with its serials.
    EXPECT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW001"), 0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(opening("0000100008"), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDW WHERE StockType = 1")).toInt(), 0);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    EXPECT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW001"), 1, 1, 1), -100);
}

TEST_F(OpeningAccounts, TheWholeOpeningBalancedOpenedReopenedAndSettledFrom)
{
    ASSERT_EQ(accountRow(QStringLiteral("0000100003"), 1000), 0);
    ASSERT_EQ(accountRow(QStringLiteral("0000100004"), 500), 0);
    ASSERT_EQ(accountRow(QStringLiteral("0000100005"), 300, QStringLiteral("CC001")), 0);
    ASSERT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW001"), 5, 250, 200, QStringLiteral("S1\r\rS2\r\r")), 0);
    ASSERT_EQ(stockRow(QStringLiteral("WW001"), 120, 600), 0);
    ASSERT_EQ(stockRow(QStringLiteral("WW002"), 353, 353), 0);
    EXPECT_DOUBLE_EQ(opening("0000100005"), 300);
    EXPECT_DOUBLE_EQ(opening("0000100008"), 200);
    EXPECT_DOUBLE_EQ(opening("0000100001"), 953);
    const QVariantList ids{kAdmin, kCo, -9};
    EXPECT_LT(c.result(disp::CheckOpeningCapital, ids), 0);
    EXPECT_EQ(c.result(disp::SettleOpeningCapital, ids), 0);
    EXPECT_DOUBLE_EQ(opening("0000500001"), 2953);
    EXPECT_EQ(c.result(disp::CheckOpeningCapital, ids), 0);

    ASSERT_EQ(openBooks(1), 0);
    auto state = [&] {
        return server.scalar(QStringLiteral(
                                 "SELECT COALESCE((SELECT group_concat(BillType || '/' || Number || '/' || ClientID || '/' || Date || '/' || Draft || '/' "
                                 "|| OldAbolish || Abolish, ' ') FROM AAAAABG), '') || ';' || COALESCE((SELECT group_concat(WareID || 'x' || Quantity || "
                                 "'@' || CostSumTo || '/' || TaxSumTo || '/' || ToQuantity, ' ') FROM AAAAAAT), '') || ';' || COALESCE((SELECT "
                                 "group_concat(SerialNo || ':' || ClientID, ' ') FROM AAAACDV), '') || ';' || COALESCE((SELECT group_concat(Code || ':' || "
                                 "ClientID || ':' || Quantity || '/' || SumTo, ' ') FROM tv_partner_stock), '') || ';' || (SELECT COUNT(*) FROM "
                                 "tv_opening_consign WHERE BillID IN (SELECT BillID FROM AAAAABG))"))
            .toString();
    };
    const QString opened = state();
    EXPECT_EQ(opened, QStringLiteral("151/期初/CC001/2024-01-01/2/FF;WW001x5.0@200.0/250.0/0.0;S1:CC001 S2:CC001;9999900002:CC001:5.0/200.0;1"));
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'CC001'")).toDouble(), 300);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE CompanyID = '00001' AND AccountID = '0000100005'")).toDouble(),
                     300);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN")).toInt(), 0) << "no line is booked";
    // The consignment figures count the opening bill as the client's opening, not as goods sent:
    // the client holds them on the start date, and the holding's log names no bill.
    namespace B = args::GetClientAccountBalance;
    const auto held = c.call(disp::GetClientAccountBalance, {kAdmin, kCo, QStringLiteral("WeiTuo"), QString(), QStringLiteral("WW001"),
                                                             QStringLiteral("CC001"), QString(), QString(), QString(),
                                                             QStringLiteral("2024-01-01"), 0.0, 0.0, 0.0})
                          .answer;
    EXPECT_DOUBLE_EQ(held.args.value(B::V3).toDouble(), 200);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_partner_move WHERE BillID <> 0")).toInt(), 0);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    const qint64 bill = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 151")).toLongLong();
    EXPECT_EQ(c.result(disp::RedReverseBill, {kAdmin, kCo, bill, QString(), QString(), QString(), QString(), -9}), -101);

    // Back to the opening state: the opening bill is not a posted bill; opening again is the same.
    ASSERT_EQ(openBooks(0), 0);
    EXPECT_EQ(state(), QStringLiteral(";;;;0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDW")).toInt(), 2) << "the opening serials stay";
    ASSERT_EQ(openBooks(1), 0);
    const QString again = state();
    EXPECT_EQ(again.mid(again.indexOf(QLatin1Char(';'))), opened.mid(opened.indexOf(QLatin1Char(';'))));

    // A settlement of 2 taken from the opening bill's row, at its cost of 40 each.
    const qint64 openingBill = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 151")).toLongLong();
    const qint64 row = server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAAAT WHERE BillID = ?"), {openingBill}).toLongLong();
    ASSERT_EQ(postGoodsBill(9070, 152, "CC001", "WW001", 2, 120, openingBill, row), 0);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAT WHERE BillDetailID = ?"), {row}).toDouble(), 2);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = 9070 AND AccountID = '0000400001'")).toDouble(), 80);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE CompanyID = '00001' AND AccountID = '0000100008'")).toDouble(),
                     120);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    // The costs recalculated from the openings: the opening bill stays itself, the settlement
    // takes from it again.
    const QString settled = state();
    EXPECT_EQ(c.result(disp::YearEndToDate, {kAdmin, kCo, 0, 1, QString(), -9}), 0);
    EXPECT_EQ(state(), settled);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 151")).toInt(), 1);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAT WHERE BillDetailID = ?"), {row}).toDouble(), 2);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    EXPECT_EQ(openBooks(0), -3) << "a real posted bill keeps the books open";
}

// Both opening bills taken from by the bills that follow them, one after the other: goods
// consigned out settled and returned, goods consigned in settled and sent back. Each takes from
// the opening bill's row as from any posted consignment; neither opening bill can be reversed or
// deleted.
TEST_F(OpeningAccounts, TheOpeningBillsAreTakenFromAndNeverUndoneAlone)
{
    ASSERT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW001"), 5, 250, 200, QStringLiteral("S1\r\rS2\r\r")), 0);
    ASSERT_EQ(entrustRow(5, QStringLiteral("CC002"), QStringLiteral("WW002"), 4, 60, 60), 0);
    ASSERT_EQ(stockRow(QStringLiteral("WW002"), 4, 60), 0); // goods consigned to us stand in our store
    const QVariantList ids{kAdmin, kCo, -9};
    ASSERT_EQ(c.result(disp::SettleOpeningCapital, ids), 0);
    ASSERT_EQ(openBooks(1), 0);
    auto openingBill = [&](int type) {
        return server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = ? AND Number = '期初'"), {type}).toLongLong();
    };
    const qint64 out = openingBill(151), in = openingBill(155);
    ASSERT_GT(out, 0);
    ASSERT_GT(in, 0);
    auto rowOf = [&](qint64 bill) {
        return server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAAAT WHERE BillID = ?"), {bill}).toLongLong();
    };
    const struct
    {
        int type;
        const char* client;
        const char* ware;
        double qty, taxSum;
        const char* serial;
        qint64 source;
        const char* holding; // the partner's holding after the bill: quantity/value
        double toQuantity;   // what the opening row has given so far
        const char* account; // the consignment subject and its balance after the bill
        double balance;
        double stock; // the store's quantity of the ware after the bill
    } bills[] = {
        {152, "CC001", "WW001", 2, 120, "", out, "3.0/120.0", 2, "0000100008", 120, 0},
        {153, "CC001", "WW001", 1, 40, "S1", out, "2.0/80.0", 3, "0000100008", 80, 1},
        {156, "CC002", "WW002", 1, 20, "", in, "3.0/45.0", 1, "0000200003", 45, 4},
        {157, "CC002", "WW002", 2, 30, "", in, "1.0/15.0", 3, "0000200003", 15, 2},
    };
    qint64 next = 9100;
    for (const auto& k : bills) {
        const qint64 sourceRow = rowOf(k.source);
        ASSERT_EQ(postGoodsBill(next, k.type, k.client, k.ware, k.qty, k.taxSum, k.source, sourceRow, k.serial), 0) << k.type;
        next += 2;
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT Quantity || '/' || SumTo FROM tv_partner_stock WHERE ClientID = ? AND WareID = ?"),
                                {QLatin1String(k.client), QLatin1String(k.ware)})
                      .toString(),
                  QLatin1String(k.holding))
            << k.type;
        EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAT WHERE BillDetailID = ?"), {sourceRow}).toDouble(),
                         k.toQuantity)
            << k.type;
        EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE CompanyID = '00001' AND AccountID = ?"),
                                       {QLatin1String(k.account)})
                             .toDouble(),
                         k.balance)
            << k.type;
        EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = ? AND StockID = 'KK001'"),
                                       {QLatin1String(k.ware)})
                             .toDouble(),
                         k.stock)
            << k.type;
        EXPECT_EQ(testkit::BrokenInvariants(server), QStringList()) << k.type;
    }
    // The returned serial is back in the store; the other one is still with the client.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM AAAACDV WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("S2"));
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAAEW WHERE SerialNo = 'S1' AND StockID = 'KK001'")).isValid());

    // Neither opening bill is reversed or deleted on its own.
    for (const qint64 bill : {out, in}) {
        EXPECT_EQ(c.result(disp::RedReverseBill, {kAdmin, kCo, bill, QString(), QString(), QString(), QString(), -9}), -101) << bill;
        EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kCo, QStringLiteral("MV"), 151, bill, -9}), -101) << bill;
        EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {bill}).isValid()) << bill;
    }
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
}

// The year end carries what partners hold into their opening records: the opening consignment
// rows go, and opening the next year makes no opening bill of them again. A rebuild that clears
// the openings clears them too.
TEST_F(OpeningAccounts, TheYearEndAndTheRebuildClearTheOpeningConsignment)
{
    ASSERT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW001"), 5, 250, 200, QStringLiteral("S1\r\rS2\r\r")), 0);
    const QVariantList ids{kAdmin, kCo, -9};
    ASSERT_EQ(c.result(disp::SettleOpeningCapital, ids), 0);
    ASSERT_EQ(openBooks(1), 0);
    ASSERT_EQ(c.result(disp::YearEndClose, {kAdmin, kCo, -1, 1, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_opening_consign")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2")).toInt(), 0) << "no opening bill made again";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Code || ':' || ClientID || ':' || Quantity || '/' || SumTo FROM tv_partner_stock_init")).toString(),
              QStringLiteral("9999900002:CC001:5.0/200.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Quantity || '/' || SumTo FROM tv_partner_stock WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("5.0/200.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM AAAACDV WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("S1 S2"));
    EXPECT_DOUBLE_EQ(opening("0000100008"), 200);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    // The new year's return takes a carried serial back into the store.
    ASSERT_EQ(postGoodsBill(9200, 153, "CC001", "WW001", 1, 40, 0, 0, "S1"), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM AAAACDV WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("S2"));
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAAEW WHERE SerialNo = 'S1' AND StockID = 'KK001'")).isValid());
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());

    // The openings cleared by the rebuild: the set is back in its opening state with nothing; a
    // consignment row entered then goes with the next such rebuild.
    ASSERT_EQ(c.result(disp::SystemRebuild, {kAdmin, kCo, 1, -1, -1, -1, -1, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDV")).toInt(), 0);
    ASSERT_EQ(entrustRow(1, QStringLiteral("CC001"), QStringLiteral("WW002"), 1, 10, 10, QStringLiteral("R1\r\r")), 0);
    ASSERT_EQ(c.result(disp::SystemRebuild, {kAdmin, kCo, 1, -1, -1, -1, -1, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_opening_consign")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDW")).toInt(), 0);
    EXPECT_DOUBLE_EQ(opening("0000100008"), 0);
}
