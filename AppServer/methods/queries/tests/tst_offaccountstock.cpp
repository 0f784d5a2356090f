// Off-account stock through a real server: bills consigned out and in, returned, settled,
// repriced and reversed, collect-and-pay and consumables rows in and out, all posted by the
// server, then every figure of the status lists, the partner sums, the ledgers with their balance
// before the range and the count sheets checked against sums worked out by hand from the bills.
// Then the opening lent and borrowed records: saved directly and as a staged batch, the refusals
// with their codes leaving the records as they were, and the books opened with them.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kCo = QStringLiteral("00001");
const QString kW1 = QStringLiteral("0000100001"), kW2 = QStringLiteral("0000100002"), kClass = QStringLiteral("00001");

const char* kFixture = R"(
INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('INIOVER', '1');
INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('CC001', '00000', '客户甲', 0, 0),
  ('CC002', '00000', '客户乙', 0, 0);
INSERT INTO AAAAAEO (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('KK001', '00000', '一号仓', 0, 0),
  ('KK002', '00000', '二号仓', 0, 0);
INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('TT001', '00000', '代管', 0),
  ('9999999995', '00000', '低值易耗品', 0);
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0, CostingMode, StrictSerial, Deleted) VALUES
  ('00001', '00000', 'A', '电器类', 2, '', 0, 0, 0),
  ('0000100001', '00001', 'A1', '电扇', 0, '台', 0, 0, 0), ('0000100002', '00001', 'A2', '台灯', 0, '盏', 0, 0, 0),
  ('00002', '00000', 'B', '批次货', 0, '箱', 1, 0, 0), ('00003', '00000', 'S', '手机', 0, '部', 0, 1, 0);
)";

struct Bill
{
    const char* date;
    int type;
    const char* client;
    const char* store;
    const QString& ware;
    double quantity, taxSum;
};

class OffAccountStock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.openSet(server.accountSet());
        server.sql(QString::fromUtf8(kFixture));
    }
    // Stores a draft of one goods row and posts it through the server: the bill's id.
    qint64 post(const Bill& b)
    {
        const qint64 id = ++m_next * 10, detail = id + 1;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, Number) VALUES "
                                  "(%1, %2, 1, '%3', '%4', '%5', '%6', 'N%1');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation, StockID) "
                                  "VALUES (%7, %1, %2, '%8', %9, %10, %10, 1001, '%5')")
                       .arg(id)
                       .arg(b.type)
                       .arg(QLatin1String(b.date), QLatin1String(b.client), QLatin1String(b.store), kCo)
                       .arg(detail)
                       .arg(b.ware)
                       .arg(b.quantity)
                       .arg(b.taxSum));
        const int r = c.call(disp::PostSavedBill, {kAdmin, kCo, QStringLiteral("MV"), id, b.type, 0, 0, -9, QString(), QString(), QString(), QString()})
                          .answer.args.value(7)
                          .toInt();
        EXPECT_EQ(r, 0) << b.type << " on " << b.date;
        return id;
    }
    int reverse(qint64 id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, kCo, id, QString(), QString(), QString(), QString(), -9}).answer.args.value(7).toInt();
    }
    // The stock of the fixture's story, posted by the server.
    void postStory()
    {
        for (const Bill& b : {Bill{"2024-01-05", 131, "CC001", "KK001", kW1, 20, 1200}, Bill{"2024-01-05", 131, "CC001", "KK002", kW1, 10, 600},
                              Bill{"2024-01-05", 131, "CC001", "KK001", kW2, 10, 500},
                              // consigned out: sent from two stores, one returned, settled, repriced
                              Bill{"2024-02-01", 151, "CC001", "KK001", kW1, 5, 500}, Bill{"2024-02-02", 151, "CC001", "KK002", kW1, 3, 330},
                              Bill{"2024-02-03", 151, "CC002", "KK001", kW2, 4, 320}, Bill{"2024-02-10", 153, "CC001", "KK001", kW1, 2, 200},
                              Bill{"2024-02-15", 152, "CC001", "KK001", kW1, 2, 240}, Bill{"2024-02-20", 154, "CC001", "", kW1, 0, 8},
                              // consigned in: received, one back, one settled
                              Bill{"2024-02-04", 155, "CC002", "KK001", kW1, 3, 150}, Bill{"2024-02-11", 157, "CC002", "KK001", kW1, 1, 50},
                              Bill{"2024-02-16", 156, "CC002", "KK001", kW1, 1, 60},
                              // collect and pay, consumables
                              Bill{"2024-02-01", 139, "CC001", "TT001", kW1, 5, 0}, Bill{"2024-02-03", 139, "CC002", "TT001", kW2, 3, 0},
                              Bill{"2024-02-10", 140, "CC001", "TT001", kW1, 2, 0}, Bill{"2024-02-12", 139, "CC001", "9999999995", kW2, 2, 0}})
            post(b);
        // A bill sent by mistake and reversed: it counts nowhere, both of it show in the ledger.
        m_reversed = post({"2024-02-05", 151, "CC002", "KK001", kW2, 1, 80});
        ASSERT_EQ(reverse(m_reversed), 0);
    }
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
        QVariantList args;
    };
    Answer ask(int disp, const QVariantList& a, const QString& provider = QStringLiteral("QueryProvider"))
    {
        Answer out;
        out.args = c.call(disp, a).answer.args;
        out.result = out.args.value(a.size() - 1).toInt();
        if (out.result > 0)
            out.rows = rowsOf(c.fetch(provider));
        return out;
    }
    static QVariantMap byId(const QList<QVariantMap>& rows, const QString& id, const char* field = "selfid")
    {
        for (const QVariantMap& m : rows)
            if (m.value(QLatin1String(field)).toString() == id)
                return m;
        return {};
    }
    // The records, their serials and the holdings, as text.
    QString recordsDigest()
    {
        const QString holding = QStringLiteral("CompanyID || ',' || Code || ',' || ClientID || ',' || WareID || ',' || Quantity || ',' || "
                                               "ReferQuantity || ',' || SumTo");
        const QString serial = QStringLiteral("SerialNo || ',' || WareID || ',' || StockID || ',' || CompanyID || ',' || ClientID || ',' || Memo");
        QString out;
        for (const auto& [table, row] : {std::pair{"tv_partner_stock_init", holding}, std::pair{"tv_partner_stock", holding},
                                         std::pair{"AAAACDU", serial}, std::pair{"AAAACDT", serial}})
            out += server.scalar(QStringLiteral("SELECT group_concat(R, ';') FROM (SELECT %1 AS R FROM %2 ORDER BY 1)").arg(row, QLatin1String(table)))
                       .toString()
                + QLatin1Char('|');
        return out;
    }

    testkit::TestServer server;
    RawClient c{server.port()};
    int m_next = 900;
    qint64 m_reversed = 0;
};

} // namespace

// Per kind, what is out with the partners per ware and class: worked by hand from the story.
// Consigned out (kind 1), 电扇 with 客户甲: 5 + 3 sent at 500 + 330 (cost 300 + 180), 2 back at the
// holding's average 60, 2 settled at 60, +8 repriced: 4 left at cost 480 - 120 - 120 + 8 = 248,
// at the sent price 4 x 830 / 8 = 415. 台灯 with 客户乙: 4 at cost 200, sent at 320 (the reversed
// bill counts nowhere). Consigned in (kind 5), 电扇 from 客户乙: 3 in at 150, 1 back, 1 settled: 1
// at 50. Kind 4 has no bills here: nothing.
TEST_F(OffAccountStock, StatusPerWareAndClassFromThePostedBills)
{
    postStory();
    const struct
    {
        int kind;
        const char* client;
        QString id;
        double quantity, settle, cost;
    } cases[] = {
        {1, "", kW1, 4, 415, 248},   {1, "", kW2, 4, 320, 200},        {1, "", kClass, 8, 735, 448},
        {1, "CC001", kW1, 4, 415, 248}, {1, "CC001", kW2, 0, 0, 0},    {1, "CC002", kClass, 4, 320, 200},
        {5, "", kW1, 1, 50, 50},     {5, "", kClass, 1, 50, 50},       {5, "CC001", kW1, 0, 0, 0},
        {4, "", kClass, 0, 0, 0},
    };
    for (const auto& k : cases) {
        const Answer a = ask(disp::QueryConsignmentStockStatus, {kAdmin, QString(), k.kind, QLatin1String(k.client), -9});
        ASSERT_GT(a.result, 0) << k.kind;
        const QVariantMap row = byId(a.rows, k.id);
        ASSERT_FALSE(row.isEmpty()) << k.kind << " " << qPrintable(k.id);
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("数量")).toDouble(), k.quantity) << k.kind << k.client << qPrintable(k.id);
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("结算金额")).toDouble(), k.settle) << k.kind << k.client << qPrintable(k.id);
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("成本金额")).toDouble(), k.cost) << k.kind << k.client << qPrintable(k.id);
        EXPECT_EQ(row.value(QStringLiteral("clientname")).toString(),
                  *k.client ? server.scalar(QStringLiteral("SELECT LongName FROM AAAAABY WHERE SelfID = ?"), {QLatin1String(k.client)}).toString()
                            : QString());
    }
    // All levels at once: the class and its wares in one answer, each with its parent.
    const Answer all = ask(disp::QueryConsignmentStockStatus, {kAdmin, QString(), 1, QString(), -9});
    EXPECT_EQ(byId(all.rows, kW1).value(QStringLiteral("parentid")).toString(), kClass);
    EXPECT_EQ(byId(all.rows, kClass).value(QStringLiteral("nodesum")).toInt(), 2);
}

// The partners' sums: opening + sent - settled - returned + repriced is what is unsettled, and
// the unsettled cost is what the holdings keep.
TEST_F(OffAccountStock, PartnerSumsAddUp)
{
    postStory();
    const struct
    {
        int kind;
        const char* client;
        double send, check, quit, adjust, notOut, sendCost, quitCost, checkCost, notOutCost;
    } cases[] = {
        {1, "CC001", 830, 240, 200, 8, 398, 480, 120, 120, 248},
        {1, "CC002", 320, 0, 0, 0, 320, 200, 0, 0, 200},
        {5, "CC002", 150, 60, 50, 0, 40, 150, 50, 50, 50},
        {5, "CC001", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        const Answer a = ask(disp::QueryConsignmentClients, {kAdmin, QString(), k.kind, -9});
        ASSERT_GT(a.result, 0);
        const QVariantMap r = byId(a.rows, QLatin1String(k.client));
        const auto v = [&](const char* f) { return r.value(QString::fromLatin1(f).toLower()).toDouble(); };
        EXPECT_DOUBLE_EQ(v("InitTaxSumTo"), 0) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("SendTaxSumTo"), k.send) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("CheckSumTo"), k.check) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("QuitSumTo"), k.quit) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("AdjustSumTo"), k.adjust) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("NotCheckOutSumTo"), k.notOut) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("SendCostSumTo"), k.sendCost) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("QuitCostSumTo"), k.quitCost) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("CheckOutCostSumTo"), k.checkCost) << k.kind << k.client;
        EXPECT_DOUBLE_EQ(v("NotCheckOutCostSumTo"), k.notOutCost) << k.kind << k.client;
    }
}

// The consignment ledger: one row per move in the range, + into the holding; the closing balance
// over both stores and a class; the balance before the range (closing - the rows) is the holding
// the day before the range starts.
TEST_F(OffAccountStock, ConsignmentLedgerAndItsBalances)
{
    postStory();
    const struct
    {
        QString ware;
        const char* client;
        const char* from;
        QList<double> quantities;
        double closing, closingCost, closingAmount, before;
    } cases[] = {
        {kW1, "", "2024-02-02", {3, -2, -2, 0}, 4, 248, 398, 5},
        {kW1, "CC001", "2024-02-01", {5, 3, -2, -2, 0}, 4, 248, 398, 0},
        {kClass, "", "2024-02-02", {3, 4, 1, -1, -2, -2, 0}, 8, 448, 718, 5},
        {kW2, "CC002", "2024-02-04", {1, -1}, 4, 200, 320, 4},
    };
    for (const auto& k : cases) {
        const Answer a = ask(disp::QueryConsignmentStock, {kAdmin, QString(), 1, k.ware + QLatin1Char('%'), QLatin1String(k.client),
                                                           QStringLiteral("9999900002"), QLatin1String(k.from), QStringLiteral("2024-02-28"), -9});
        ASSERT_EQ(a.result, k.quantities.size()) << qPrintable(k.ware) << k.from;
        QList<double> got;
        double sum = 0;
        for (const QVariantMap& r : a.rows) {
            got << r.value(QStringLiteral("quantity")).toDouble();
            sum += got.last();
        }
        EXPECT_EQ(got, k.quantities) << qPrintable(k.ware) << k.from;
        const QVariantList b = c.call(disp::GetConsignmentBalance, {kAdmin, QString(), 1, k.ware, QLatin1String(k.client), QStringLiteral("KK002"),
                                                                    QStringLiteral("2024-02-28"), 1, 0.0, 0.0, 0.0, -9})
                                   .answer.args;
        EXPECT_EQ(b.value(11).toInt(), 0);
        EXPECT_DOUBLE_EQ(b.value(8).toDouble(), k.closing) << qPrintable(k.ware);
        EXPECT_DOUBLE_EQ(b.value(9).toDouble(), k.closingCost) << qPrintable(k.ware);
        EXPECT_DOUBLE_EQ(b.value(10).toDouble(), k.closingAmount) << qPrintable(k.ware);
        EXPECT_DOUBLE_EQ(k.closing - sum, k.before) << qPrintable(k.ware) << k.from;
    }
    // The reversed bill and its copy are marked, the rest not.
    const Answer w2 = ask(disp::QueryConsignmentStock, {kAdmin, QString(), 1, kW2 + QLatin1Char('%'), QString(), QStringLiteral("9999900002"),
                                                        QStringLiteral("2024-02-01"), QStringLiteral("2024-02-28"), -9});
    QStringList marks;
    for (const QVariantMap& r : w2.rows)
        marks << r.value(QStringLiteral("oldabolish")).toString();
    EXPECT_EQ(marks, (QStringList{QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("T")}));
    // Another kind's special code, or kind 4: nothing.
    EXPECT_EQ(ask(disp::QueryConsignmentStock, {kAdmin, QString(), 1, QStringLiteral("%"), QString(), QStringLiteral("9999900003"),
                                                QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), -9})
                  .result,
              -1);
    EXPECT_EQ(ask(disp::QueryConsignmentStock, {kAdmin, QString(), 4, QStringLiteral("%"), QString(), QStringLiteral("9999900001"),
                                                QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), -9})
                  .result,
              -1);
}

// Collect and pay (kind 9, type 代管) and consumables (kind 10): the status per ware and class,
// the ledger with its opening before the range, and the count sheets of every kind.
TEST_F(OffAccountStock, OffBookStatusLedgerAndCountSheets)
{
    postStory();
    const struct
    {
        const char* client;
        const char* type;
        QString id;
        double quantity;
    } status[] = {
        {"", "TT001", kW1, 3}, {"", "TT001", kW2, 3}, {"", "TT001", kClass, 6}, {"CC001", "TT001", kClass, 3},
        {"", "9999999995", kW2, 2}, {"", "9999999995", kW1, 0},
    };
    for (const auto& k : status) {
        const Answer a = ask(disp::QueryReplaceStockStatus, {kAdmin, QString(), 1, QLatin1String(k.client), QLatin1String(k.type), -9});
        ASSERT_GT(a.result, 0);
        EXPECT_DOUBLE_EQ(byId(a.rows, k.id).value(QStringLiteral("数量")).toDouble(), k.quantity) << k.client << k.type << qPrintable(k.id);
    }
    const struct
    {
        QString ware;
        const char* from;
        QList<double> quantities;
        double before;
    } ledgers[] = {
        {kW1, "2024-02-05", {-2}, 5},
        {kClass, "2024-02-02", {3, -2}, 5},
        {kClass, "2024-01-01", {5, 3, -2}, 0},
    };
    for (const auto& k : ledgers) {
        const Answer a = ask(disp::QueryReplaceWareLedger, {kAdmin, QString(), k.ware + QLatin1Char('%'), QStringLiteral("TT001"), QString(),
                                                            QLatin1String(k.from), QStringLiteral("2024-02-28"), QStringLiteral("REPLACE"),
                                                            0.0, 0.0, -9});
        ASSERT_EQ(a.args.value(10).toInt(), k.quantities.size());
        QList<double> got;
        for (const QVariantMap& r : a.rows)
            got << r.value(QStringLiteral("quantity")).toDouble();
        EXPECT_EQ(got, k.quantities) << qPrintable(k.ware) << k.from;
        EXPECT_DOUBLE_EQ(a.args.value(8).toDouble(), k.before) << qPrintable(k.ware) << k.from;
    }
    // Count sheets: the wares still out, all of them or under a prefix.
    const struct
    {
        int disp;
        QVariant kindOrType;
        const char* prefix;
        QStringList wares;
    } sheets[] = {
        {disp::QueryConsignmentCheckSheet, 1, "", {kW1, kW2}},
        {disp::QueryConsignmentCheckSheet, 1, "0000100002", {kW2}},
        {disp::QueryConsignmentCheckSheet, 5, "00001", {kW1}},
        {disp::QueryReplaceCheckSheet, QStringLiteral("TT001"), "00001", {kW1, kW2}},
        {disp::QueryReplaceCheckSheet, QStringLiteral("9999999995"), "", {kW2}},
        {disp::QueryReplaceCheckSheet, QStringLiteral("9999999995"), "0000100001", {}},
    };
    for (const auto& k : sheets) {
        const Answer a = ask(k.disp, {kAdmin, QString(), QLatin1String(k.prefix) + QLatin1Char('%'), QString(), k.kindOrType, -9});
        QStringList got;
        for (const QVariantMap& r : a.rows)
            got << r.value(QStringLiteral("selfid")).toString();
        EXPECT_EQ(got, k.wares) << k.prefix;
        EXPECT_EQ(a.result, k.wares.isEmpty() ? -1 : k.wares.size());
    }
    const Answer one = ask(disp::QueryConsignmentCheckSheet, {kAdmin, QString(), QStringLiteral("0000100001%"), QString(), 1, -9});
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_DOUBLE_EQ(one.rows[0].value(QStringLiteral("taxation")).toDouble(), 415);
    EXPECT_DOUBLE_EQ(one.rows[0].value(QStringLiteral("costsumto")).toDouble(), 248);
}

// The opening lent and borrowed records before the books open: a direct save by code replaces the
// record; a staged batch replaces the partner's records of the code at its commit, and only the
// session that staged it can commit it. Each refusal answers its code and changes nothing.
TEST_F(OffAccountStock, OpeningLentRecordsSavedStagedRefusedAndOpened)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAAEX (SerialNo, WareID, StockID, CompanyID) VALUES ('SX9', '00003', 'KK001', '00001')"));
    const QString lent = QStringLiteral("9999999999");
    auto save = [&](RawClient& k, const QString& ware, double q, double rq, const QString& amount, const QString& key, const QString& serials) {
        return k.result(disp::SaveLendBorrowRecord, {kAdmin, kCo, QStringLiteral("CC001"), ware, q, rq, amount, key,
                                                     QString::number(amount.toDouble() / q, 'f', 4), serials, -9});
    };
    const QString batch = QStringLiteral("123456789");
    ASSERT_EQ(save(c, kW1, 2, 0, QStringLiteral("10"), batch, QString()), 0);
    ASSERT_EQ(save(c, kW2, 3, 0, QStringLiteral("10"), batch, QString()), 0);
    ASSERT_EQ(save(c, QStringLiteral("00003"), 3, 0, QStringLiteral("3000"), batch, QStringLiteral("S1\r\rS2\r\rS3\r\r")), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_partner_stock_init")).toInt(), 0) << "staged, not yet the records";
    // Another session's commit of the same key finds nothing of its own.
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    EXPECT_EQ(other.result(disp::CommitLendBorrowBatch, {kAdmin, kCo, QStringLiteral("CC001"), lent, batch, -9}), -1);
    ASSERT_EQ(c.result(disp::CommitLendBorrowBatch, {kAdmin, kCo, QStringLiteral("CC001"), lent, batch, -9}), 0);
    const Answer opening = ask(disp::QueryLendBorrowOpening, {kAdmin, kCo, QStringLiteral("CC001"), lent, -9});
    ASSERT_EQ(opening.result, 3);
    EXPECT_DOUBLE_EQ(opening.rows[1].value(QStringLiteral("sumto")).toDouble(), 10);
    EXPECT_EQ(opening.rows[2].value(QStringLiteral("strictserial")).toString(), QStringLiteral("1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ',') FROM (SELECT SerialNo FROM AAAACDU WHERE StockID = ? "
                                           "ORDER BY SerialNo)"),
                            {lent})
                  .toString(),
              QStringLiteral("S1,S2,S3"));
    // Changed by its code (one record replaced), one deleted.
    ASSERT_EQ(save(c, kW2, 4, 0, QStringLiteral("12"), lent, QString()), 0);
    ASSERT_EQ(c.result(disp::DeleteLendBorrowRecord, {kAdmin, kCo, QStringLiteral("CC001"), kW1, lent, -9}), 0);

    const QString before = recordsDigest();
    const struct
    {
        const char* what;
        QString ware;
        double q, rq;
        const char* amount;
        QString key;
        const char* serials;
        int code;
    } refusals[] = {
        {"a serial held in a store's opening stock", QStringLiteral("00003"), 1, 0, "5", lent, "SX9\r\r", -52},
        {"a serial repeated", QStringLiteral("00003"), 2, 0, "5", lent, "Q1\r\rQ1\r\r", -52},
        {"serials short of the quantity", QStringLiteral("00003"), 2, 0, "5", lent, "Q1\r\r", -53},
        {"a reference quantity on a batch ware", QStringLiteral("00002"), 1, 1, "5", lent, "", -130},
        {"no quantity", kW1, 0, 0, "5", lent, "", -3},
        {"no amount", kW1, 1, 0, "0", lent, "", -3},
        {"an unknown ware", QStringLiteral("0000100009"), 1, 0, "5", lent, "", -1},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(save(c, r.ware, r.q, r.rq, QLatin1String(r.amount), r.key, QLatin1String(r.serials)), r.code) << r.what;
    EXPECT_EQ(ask(disp::QueryLendBorrowStock, {kAdmin, kCo, 1, QStringLiteral("9999999990"), QStringLiteral("B"), -9}).result, -100);
    EXPECT_EQ(ask(disp::QueryLendBorrowOpening, {kAdmin, kCo, QStringLiteral("CC001"), QStringLiteral("9999999990"), -9}).result, -100);
    EXPECT_EQ(c.result(disp::CommitLendBorrowBatch, {kAdmin, kCo, QStringLiteral("CC001"), QStringLiteral("9999999990"), batch, -9}), -100);
    EXPECT_EQ(ask(disp::QueryLendBorrowStock, {kAdmin, kCo, 1, lent, QStringLiteral("X"), -9}).result, -100);
    EXPECT_EQ(c.result(disp::DeleteLendBorrowRecord, {kAdmin, kCo, QStringLiteral("CC001"), kW1, lent, -9}), -1);
    EXPECT_EQ(recordsDigest(), before);

    // Books opened: the current list holds the records, the lent-goods account their amounts, and
    // the openings take no more changes.
    const Answer list = ask(disp::QueryLendBorrowStock, {kAdmin, kCo, 1, lent, QStringLiteral("B"), -9});
    ASSERT_EQ(list.result, 2);
    ASSERT_EQ(c.result(disp::SettleOpeningCapital, {kAdmin, kCo, -9}), 0);   // as the opening dialog does first
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kCo, 2024, QStringLiteral("2024-01-01"), 1, -9}), 0);
    const Answer current = ask(disp::QueryLendBorrowStock, {kAdmin, kCo, 1, lent, QStringLiteral("E"), -9});
    ASSERT_EQ(current.result, 2);
    EXPECT_DOUBLE_EQ(byId(current.rows, kW2, "p_id").value(QStringLiteral("数量")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(byId(current.rows, QStringLiteral("00003"), "p_id").value(QStringLiteral("金额")).toDouble(), 3000);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDT WHERE StockID = ? AND ClientID = 'CC001'"), {lent}).toInt(), 3);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SUM(SumTo00) FROM AAAAAAA WHERE AccountID = '0000100006'")).toDouble(), 3012);
    const QString opened = recordsDigest();
    EXPECT_EQ(save(c, kW2, 1, 0, QStringLiteral("5"), lent, QString()), -100);
    EXPECT_EQ(c.result(disp::DeleteLendBorrowRecord, {kAdmin, kCo, QStringLiteral("CC001"), kW2, lent, -9}), -100);
    EXPECT_EQ(c.result(disp::CommitLendBorrowBatch, {kAdmin, kCo, QStringLiteral("CC001"), lent, batch, -9}), -100);
    EXPECT_EQ(recordsDigest(), opened);
    // The repair goods' books are their codes: no account holds them.
    for (const auto& [name, code] : {std::pair{"ACCOUNT_CLIENT_MAINTAIN_ID", "9999999996"}, std::pair{"ACCOUNT_BACK_MAINTAIN_ID", "9999999997"}})
        EXPECT_EQ(c.call(disp::GetConstant, {kAdmin, kCo, QLatin1String(name), QString(), -9}).answer.args.value(3).toString(), QLatin1String(code));
}

// Goods consigned out at the opening arrive as the opening bill: its amounts are the partner's
// opening, and the holding is sent at them.
TEST_F(OffAccountStock, TheOpeningConsignmentIsThePartnersOpening)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    ASSERT_EQ(c.result(disp::SaveOpeningEntrustRow, {kAdmin, kCo, kW1, QStringLiteral("CC001"), 2.0, 0.0, 180.0, QString(), QString(), QString(),
                                                     QString(), QString(), 100.0, 1, 0.0, 180.0, QString(), -9}),
              0);
    ASSERT_EQ(c.result(disp::SettleOpeningCapital, {kAdmin, kCo, -9}), 0);   // as the opening dialog does first
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kCo, 2024, QStringLiteral("2024-01-01"), 1, -9}), 0);
    post({"2024-01-05", 131, "CC001", "KK001", kW1, 10, 600});
    post({"2024-02-01", 151, "CC001", "KK001", kW1, 2, 220});
    const Answer clients = ask(disp::QueryConsignmentClients, {kAdmin, QString(), 1, -9});
    const QVariantMap r = byId(clients.rows, QStringLiteral("CC001"));
    const auto v = [&](const char* f) { return r.value(QString::fromLatin1(f).toLower()).toDouble(); };
    EXPECT_DOUBLE_EQ(v("InitTaxSumTo"), 180);
    EXPECT_DOUBLE_EQ(v("InitCostSumTo"), 100);
    EXPECT_DOUBLE_EQ(v("SendTaxSumTo"), 220);
    EXPECT_DOUBLE_EQ(v("NotCheckOutSumTo"), 400);
    EXPECT_DOUBLE_EQ(v("NotCheckOutCostSumTo"), 220);
    // 4 out, sent at 180 + 220 for 4: all of it at the sent amounts.
    const Answer stock = ask(disp::QueryConsignmentStockStatus, {kAdmin, QString(), 1, QString(), -9});
    const QVariantMap w = byId(stock.rows, kW1);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("数量")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("结算金额")).toDouble(), 400);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("成本金额")).toDouble(), 220);
}
