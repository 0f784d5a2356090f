// Red reversal and the deletion of reversed pairs through a real server: a sale and a purchase
// (with serials and payments) reversed give back stock, cost and every balance, and the books
// still hold together; reversing the copy undoes the reversal; a reversed pair deletes with all it
// wrote; every refusal code in one table, each leaving every table as it was.
#include "args/MethodArgs.h"
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial) VALUES
  ('W0', '00000', 'average', 0, 0), ('W1', '00000', 'fifo', 1, 0), ('WS', '00000', 'serial', 0, 1);
)";

class RedReverseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // Stores and posts a bill of one goods row, with a cash row and serials when given.
    qint64 posted(int type, const char* ware, double q, double amount, double cash = 0, QStringList serials = {})
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 1, '2024-03-05', 'C1', 'K1', '00001')")
                       .arg(id)
                       .arg(type));
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation) "
                                  "VALUES (%1, %1 - 1, '%2', %3, %4, %4, 1001)")
                       .arg(id + 1)
                       .arg(QLatin1String(ware))
                       .arg(q)
                       .arg(amount));
        if (cash > 0)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) "
                                      "VALUES (%1, %2, '0000100003', %3, 1010)")
                           .arg(id + 2)
                           .arg(id)
                           .arg(cash));
        for (const QString& s : serials)
            server.sql(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (%1, %2, '%3')").arg(id).arg(id + 1).arg(s));
        const auto r = c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), id, type, 0, 0, -9,
                                                    QString(), QString(), QString(), QString()})
                           .answer.args;
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0);
        return id;
    }
    QVariantList reverse(const QVariant& id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
            .answer.args;
    }
    int reverseCode(const QVariant& id) { return reverse(id).value(7).toInt(); }
    int deleteBill(qint64 id)
    {
        return c.call(disp::DeleteDraftBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV_PC_"), 112, id, -9})
            .answer.args.value(5)
            .toInt();
    }
    QString text(const QString& sql) { return server.scalar(sql).toString(); }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // Every balance and lot the books keep, as one text.
    QString books()
    {
        return text(QStringLiteral(
            "SELECT (SELECT group_concat(x, ' ') FROM (SELECT AccountID || '=' || printf('%.2f', SumTo) x FROM AAAAAAA WHERE "
            "abs(SumTo) > 1e-9 ORDER BY AccountID)) || ' | ' || (SELECT group_concat(x, ' ') FROM (SELECT ClientID || ':' || "
            "printf('%.2f/%.2f', ReceiveSumTo, PayableSumTo) x FROM AAAAABW ORDER BY ClientID)) || ' | ' || COALESCE((SELECT "
            "group_concat(x, ' ') FROM (SELECT WareID || ':' || printf('%.3f/%.2f', SUM(Quantity), SUM(SumTo)) x FROM AAAAAEY GROUP BY "
            "WareID ORDER BY WareID)), '') || ' | ' || COALESCE((SELECT group_concat(SerialNo) FROM (SELECT SerialNo FROM AAAAAEW "
            "ORDER BY SerialNo)), '')"));
    }
    // The books hold together: lots = movements, stock account = lots, balances = lines, every
    // bill balances, partners = their lines, strict serials = stock.
    void checkBooks()
    {
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT WareID, StockID, SUM(Q) q, SUM(V) v FROM (SELECT WareID, StockID, "
                                     "Quantity Q, SumTo V FROM AAAAAEY UNION ALL SELECT WareID, StockID, -Quantity, -SumTo FROM "
                                     "tv_stock_move) GROUP BY WareID, StockID) WHERE abs(q) > 1e-6 OR abs(v) > 1e-6")),
                  0);
        EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '0000100001'")),
                    num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY")), 1e-6);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAA A WHERE abs(A.SumTo - A.SumTo00 - (SELECT COALESCE(SUM(SumTo), 0) "
                                     "FROM AAAAAAN N WHERE N.AccountID = A.AccountID AND N.CompanyID = A.CompanyID)) > 1e-6")),
                  0);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT BillID, SUM(CASE WHEN substr(AccountID, 1, 5) IN ('00001', "
                                     "'00004', '00006') THEN SumTo ELSE -SumTo END) s FROM AAAAAAN GROUP BY BillID) WHERE abs(s) > 1e-6")),
                  0);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABW W WHERE abs(W.ReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM "
                                     "AAAAAAN N WHERE N.AccountID = '0000100005' AND N.ClientID = W.ClientID)) > 1e-6 OR "
                                     "abs(W.PayableSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE N.AccountID = "
                                     "'0000200001' AND N.ClientID = W.ClientID)) > 1e-6")),
                  0);
        EXPECT_EQ(num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'WS'")),
                  num(QStringLiteral("SELECT COUNT(*) FROM AAAAAEW WHERE WareID = 'WS'")));
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

TEST_F(RedReverseTest, SaleAndPurchaseReversedGiveEverythingBack)
{
    posted(112, "W0", 4, 40, 10);
    const QString beforeSale = books();
    const qint64 sale = posted(115, "W0", 4, 100, 30); // empties the pool
    const QString afterSale = books();
    ASSERT_EQ(reverseCode(sale), 0);
    EXPECT_EQ(books(), beforeSale) << "stock, cost and balances are back";
    checkBooks();
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale));
    EXPECT_EQ(text(QStringLiteral("SELECT Abolish || RedOfBillID || '/' || Date || '/' || Draft FROM AAAAABG WHERE BillID = %1").arg(copy)),
              QStringLiteral("T%1/2024-03-05/2").arg(sale));
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(sale)), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("SELECT Quantity || '/' || CostSumTo || '/' || TaxSumTo FROM AAAAABB WHERE BillID = %1").arg(copy)),
              QStringLiteral("4.0/40.0/100.0"));
    EXPECT_EQ(reverseCode(sale), -116) << "reversed already";

    // Reversing the copy undoes the reversal: the sale stands again.
    ASSERT_EQ(reverseCode(copy), 0);
    EXPECT_EQ(books(), afterSale);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(copy)), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish || '/' || RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale)),
              QStringLiteral("/0"));
    checkBooks();
    ASSERT_EQ(reverseCode(sale), 0);
    EXPECT_EQ(books(), beforeSale);
    checkBooks();

    // A purchase with serials and a payment, reversed while its goods are all there.
    const QString beforeBuy = books();
    const qint64 buy = posted(112, "WS", 2, 50, 20, {QStringLiteral("SA"), QStringLiteral("SB")});
    ASSERT_EQ(reverseCode(buy), 0);
    EXPECT_EQ(books(), beforeBuy);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABP WHERE Tag = 3")), 2) << "the serials left under the copy";
    checkBooks();
}

TEST_F(RedReverseTest, ReversedPairDeletesWithAllItWrote)
{
    const QString empty = books();
    const qint64 buy = posted(112, "W1", 3, 30, 5);
    EXPECT_EQ(deleteBill(buy), -1) << "posted and not reversed";
    ASSERT_EQ(reverseCode(buy), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(buy));
    server.sql(QStringLiteral("UPDATE AAAAABG SET cwFlag = 1 WHERE BillID = %1").arg(copy));
    EXPECT_EQ(deleteBill(buy), -2) << "the copy has a voucher";
    server.sql(QStringLiteral("UPDATE AAAAABG SET cwFlag = 0 WHERE BillID = %1").arg(copy));
    ASSERT_EQ(deleteBill(copy), 0);
    for (const char* t : {"AAAAABG", "AAAAAAP", "AAAAAAN", "tv_stock_move", "AAAAABP"})
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillID IN (%2, %3)").arg(QLatin1String(t)).arg(buy).arg(copy)), 0)
            << t;
    EXPECT_EQ(books(), empty);
    checkBooks();
    EXPECT_EQ(deleteBill(buy), -1) << "gone";
}

TEST_F(RedReverseTest, EveryRefusalNamesItsCauseAndChangesNothing)
{
    posted(112, "W1", 2, 20);
    const qint64 sold = posted(112, "W0", 2, 20);
    posted(115, "W0", 2, 30);      // the goods of `sold` are gone
    const qint64 plain = posted(112, "W1", 1, 10);
    struct Case
    {
        const char* what;
        QByteArray setup; // SQL run first
        QVariant id;       // the bill (or text sent as the id)
        int code;
        const char* out1 = "";
    };
    const QString p = QString::number(plain);
    const QList<Case> cases = {
        {"no such bill", "", 999999, -1},
        {"not a number", "", QStringLiteral("12x"), -1},
        {"goods to take back are gone", "", sold, -1, "average"},
        {"an order", "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (7000, 114, 0)", 7000, -101},
        {"a draft", "INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (7001, 112, 1)", 7001, -101},
        {"a tool lend bill", "INSERT INTO AAAAABG (BillID, BillType, Draft, Date) VALUES (7002, 231, 2, '2024-03-05')", 7002, -101},
        {"a card-made receipt", "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, VipCardID) VALUES (7003, 171, 2, '2024-03-05', 5)",
         7003, -101},
        {"made by the till while item 44 is off", "UPDATE AAAAABG SET IsRetailBill = 1 WHERE BillID = " + p.toLatin1(), plain, -101},
        {"in a closed period", "UPDATE AAAAABG SET IsRetailBill = 0 WHERE BillID = " + p.toLatin1() + ";"
                               + QByteArray("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES ('2024', 3, '2024-03-01', "
                               "'2024-03-31', 1)"),
         plain, -14},
        {"ware deleted", "DELETE FROM AAAAADF; UPDATE AAAAAFT SET Deleted = 1 WHERE SelfID = 'W1'", plain, -110, "fifo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.setup.isEmpty())
            server.sql(QString::fromUtf8(k.setup));
        const QByteArray before = tableHash(server);
        const QVariantList r = reverse(k.id);
        EXPECT_EQ(r.value(7).toInt(), k.code);
        EXPECT_EQ(r.value(3).toString(), QString::fromUtf8(k.out1));
        EXPECT_EQ(tableHash(server), before);
    }
}
