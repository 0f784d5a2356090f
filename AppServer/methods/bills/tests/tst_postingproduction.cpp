// Posting the production and exchange bills through a real server: an assembly's materials leave
// at their costing's cost and its products come in at their amount, the difference on the bill's
// own account when that is an ordinary leaf, else on the margin; a sale or purchase exchange
// charges the partner the difference of its grids less what it settled and books the rest to the
// margin; refusals leave every table as it was, negative stock only under item 83; a reversal
// gives back every balance; the exchange limit of a client.
#include "args/MethodArgs.h"
#include "helper_bills.h"
#include <gtest/gtest.h>
#include <memory>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName, ChangeDay, ChangeRate) VALUES ('C1', '00000', 'partner', 30, 10),
  ('CD', '00000', 'deleted', 0, 0), ('CX', '00000', 'a class', 0, 0);
UPDATE AAAAABY SET Deleted = 1 WHERE SelfID = 'CD';
UPDATE AAAAABY SET NodeSum = 1 WHERE SelfID = 'CX';
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial) VALUES
  ('A', '00000', 'average', 0, 0), ('B', '00000', 'fifo', 1, 0), ('P', '00000', 'product', 0, 0),
  ('G', '00000', 'given', 0, 0), ('T', '00000', 'taken', 0, 0), ('N', '00000', 'never bought', 0, 0),
  ('H', '00000', 'average too', 0, 0), ('M', '00000', 'cheap', 0, 0);
INSERT INTO AAAAAAC (SelfID, ParentID, LongName) VALUES ('0000300099', '00003', 'assembly gain'),
  ('0000300098', '00003', 'deleted gain');
UPDATE AAAAAAC SET Deleted = 1 WHERE SelfID = '0000300098';
)";

using Goods = StoredGoods;
using Money = StoredMoney;

class Production
{
public:
    Production()
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    qint64 store(int type, const QList<Goods>& goods, const QList<Money>& money = {}, const QString& client = QStringLiteral("C1"),
                 const QString& ifcheck = {}, const QString& date = QStringLiteral("2024-03-05"))
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, StockID2, ifcheck, "
                                  "CompanyID) VALUES (%1, %2, 1, '%3', '%4', 'K1', 'K1', '%5', '00001')")
                       .arg(id)
                       .arg(type)
                       .arg(date, client, ifcheck));
        storeRows(server, id, type, goods, money);
        return id;
    }
    QVariantList post(qint64 id) { return postSaved(c, id, int(num(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = %1").arg(id)))); }
    int postCode(qint64 id) { return post(id).value(args::PostSavedBill::Result).toInt(); }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    double balance(const char* account)
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '%1'").arg(QLatin1String(account)));
    }
    double stockValue(const char* ware)
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = '%1'").arg(QLatin1String(ware)));
    }
    // The generated lines only, as "account=SumTo".
    QString generated(qint64 id)
    {
        return server
            .scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT AccountID || '=' || printf('%.2f', SumTo) AS x "
                                   "FROM AAAAAAN WHERE BillID = %1 AND Orientation = 0 ORDER BY BillDetailID)")
                        .arg(id))
            .toString();
    }
    // Every balance the books keep, to compare before and after a reversal.
    QString balances()
    {
        return server
            .scalar(QStringLiteral(
                "SELECT group_concat(x, ' ') FROM (SELECT 'a' || AccountID || '=' || printf('%.2f', SumTo) AS x FROM AAAAAAA "
                "WHERE abs(SumTo) > 0.001 UNION ALL SELECT 'w' || ClientID || '=' || printf('%.2f/%.2f', ReceiveSumTo, PayableSumTo) "
                "FROM AAAAABW UNION ALL SELECT 's' || WareID || '=' || printf('%.2f/%.2f', SUM(Quantity), SUM(SumTo)) FROM AAAAAEY "
                "GROUP BY WareID HAVING abs(SUM(Quantity)) > 1e-9 OR abs(SUM(SumTo)) > 0.001 ORDER BY 1)"))
            .toString();
    }
    int reverse(qint64 id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
            .answer.args.value(7)
            .toInt();
    }
    void buy(const char* ware, double q, double amount) { EXPECT_EQ(postCode(store(112, {{1001, ware, q, amount}})), 0); }

    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

TEST(PostingProduction, AssemblyCostsMaterialsAndBooksTheDifference)
{
    struct Case
    {
        const char* what;
        double product;       // what the product comes in at
        const char* ifcheck;  // the bill's own account
        const char* lines;    // the generated lines
    };
    const QList<Case> cases = {
        {"priced at the materials' cost", 25, "", "0000100001=-20.00 0000100001=-5.00 0000100001=25.00"},
        {"a gain to the margin", 30, "", "0000100001=-20.00 0000100001=-5.00 0000100001=30.00 0000500002=5.00"},
        {"a gain to the bill's account", 30, "0000300099", "0000100001=-20.00 0000100001=-5.00 0000100001=30.00 0000300099=5.00"},
        {"a loss to the margin", 20, "", "0000100001=-20.00 0000100001=-5.00 0000100001=20.00 0000500002=-5.00"},
        {"a partner account is none of the bill's", 30, "0000100005",
         "0000100001=-20.00 0000100001=-5.00 0000100001=30.00 0000500002=5.00"},
        {"a deleted account neither", 30, "0000300098", "0000100001=-20.00 0000100001=-5.00 0000100001=30.00 0000500002=5.00"},
        {"a class neither", 30, "00003", "0000100001=-20.00 0000100001=-5.00 0000100001=30.00 0000500002=5.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Production p;
        p.buy("A", 2, 20);
        p.buy("B", 1, 5);
        p.buy("B", 1, 7);
        const QString before = p.balances();
        const qint64 id = p.store(135, {{1001, "A", 2, 0}, {1001, "B", 1, 0}, {1002, "P", 1, k.product}}, {}, QString(),
                                  QLatin1String(k.ifcheck));
        ASSERT_EQ(p.postCode(id), 0);
        EXPECT_EQ(p.generated(id), QLatin1String(k.lines));
        EXPECT_NEAR(ledgerImbalance(p.server, QStringLiteral("BillID = %1").arg(id)), 0, 1e-9);
        // Posted rows carry the stock sign and the cost.
        EXPECT_EQ(p.server
                      .scalar(QStringLiteral("SELECT group_concat(WareID || printf('%+.0f/%+.2f', Quantity, CostSumTo), ' ') FROM "
                                             "(SELECT * FROM AAAAAAT WHERE BillID = %1 ORDER BY BillDetailID)")
                                  .arg(id))
                      .toString(),
                  QStringLiteral("A-2/-20.00 B-1/-5.00 P+1/%1").arg(k.product, 0, 'f', 2).replace(QLatin1String("P+1/"), QLatin1String("P+1/+")));
        EXPECT_DOUBLE_EQ(p.stockValue("A"), 0);
        EXPECT_DOUBLE_EQ(p.stockValue("B"), 7) << "FIFO leaves the later lot";
        EXPECT_DOUBLE_EQ(p.stockValue("P"), k.product);
        EXPECT_EQ(p.num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), 2);
        // The reversal gives back every balance and lot.
        ASSERT_EQ(p.reverse(id), 0);
        EXPECT_EQ(p.balances(), before);
        // B's lot of 5 came back first in line: the next assembly draws it again, not the 7.
        const qint64 again = p.store(135, {{1001, "B", 1, 0}, {1002, "P", 1, 5}}, {}, QString());
        ASSERT_EQ(p.postCode(again), 0);
        EXPECT_EQ(p.generated(again), QStringLiteral("0000100001=-5.00 0000100001=5.00"));
    }
}

TEST(PostingProduction, ExchangesChargeThePartnerTheDifference)
{
    struct Case
    {
        const char* what;
        int type;
        QList<Goods> goods;
        QList<Money> money;
        double stock, cash, partner, margin;
    };
    // T is held at an average of 60, G at 70.
    const QList<Case> cases = {
        {"sale exchange settled in cash", 120, {{1001, "T", 1, 100}, {1002, "G", 1, 120}}, {{1010, "0000100003", 20}}, -10, 20, 0, 10},
        {"sale exchange partly settled", 120, {{1001, "T", 1, 100}, {1002, "G", 1, 120}}, {{1010, "0000100003", 15}}, -10, 15, 5, 10},
        {"sale exchange with a discount", 120, {{1001, "T", 1, 100}, {1002, "G", 1, 120}},
         {{1010, "0000100003", 15}, {1011, "000040000300006", 5}}, -10, 15, 0, 10},
        {"purchase exchange settled in cash", 119, {{1001, "G", 1, 100}, {1002, "T", 1, 120}}, {{1010, "0000100003", 20}}, 50, -20, 0,
         30},
        {"purchase exchange owed", 119, {{1001, "G", 1, 100}, {1002, "T", 1, 120}}, {}, 50, 0, 20, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Production p;
        p.buy("T", 2, 120);
        p.buy("G", 1, 70);
        const QString before = p.balances();
        const double stockBefore = p.balance("0000100001");
        const qint64 id = p.store(k.type, k.goods, k.money);
        ASSERT_EQ(p.postCode(id), 0);
        EXPECT_NEAR(p.balance("0000100001") - stockBefore, k.stock, 1e-9);
        EXPECT_NEAR(p.balance("0000100003"), k.cash, 1e-9);
        const char* side = k.type == 120 ? "ReceiveSumTo" : "PayableSumTo";
        EXPECT_NEAR(p.num(QStringLiteral("SELECT %1 FROM AAAAABW WHERE ClientID = 'C1'").arg(QLatin1String(side))) -
                        (k.type == 120 ? 0 : 190),
                    k.partner, 1e-9);
        EXPECT_NEAR(p.balance("0000500002"), k.margin, 1e-9);
        EXPECT_NEAR(ledgerImbalance(p.server, QStringLiteral("BillID = %1").arg(id)), 0, 1e-9);
        // Entered money rows are lines on the side of the type.
        if (!k.money.isEmpty())
            EXPECT_NEAR(p.num(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = %1 AND Orientation = 1010").arg(id)),
                        k.type == 120 ? k.money[0].amount : -k.money[0].amount, 1e-9);
        ASSERT_EQ(p.reverse(id), 0);
        EXPECT_EQ(p.balances(), before);
    }
}

TEST(PostingProduction, RefusalsChangeNothing)
{
    struct Case
    {
        const char* what;
        const char* setup;
        int type;
        QList<Goods> goods;
        const char* client;
        int code;
        const char* out1;
    };
    const QList<Case> cases = {
        {"assembly short", "", 135, {{1001, "A", 5, 0}, {1002, "P", 1, 10}}, "", -1, "A"},
        {"purchase exchange short", "", 119, {{1001, "A", 5, 50}, {1002, "T", 1, 10}}, "C1", -1, "A"},
        {"sale exchange short", "", 120, {{1001, "T", 1, 10}, {1002, "A", 5, 50}}, "C1", -1, "A"},
        {"fifo short under item 83", "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83", 135, {{1001, "B", 5, 0}, {1002, "P", 1, 10}},
         "", -1, "B"},
        {"no cost", "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83", 135, {{1001, "N", 1, 0}, {1002, "P", 1, 10}}, "", -5, "N"},
        {"zero cost not allowed", "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83; INSERT INTO AAAAAFH (Name, Value) VALUES "
                                  "('ZeroCostOut', '0')",
         135, {{1001, "N", 1, 0, ", ZeroCostConfirmed = 1"}, {1002, "P", 1, 10}}, "", -54, "N"},
        {"taken back, never received", "", 120, {{1001, "N", 1, 10}, {1002, "A", 1, 10}}, "C1", -55, "N"},
        {"exchange without a client", "", 119, {{1001, "A", 1, 10}, {1002, "T", 1, 10}}, "", -133, ""},
        {"exchange with a deleted client", "", 120, {{1001, "T", 1, 10}, {1002, "A", 1, 10}}, "CD", -133, ""},
        {"exchange with a class", "", 119, {{1001, "A", 1, 10}, {1002, "T", 1, 10}}, "CX", -133, ""},
        {"zero quantity", "", 135, {{1001, "A", 0, 0}, {1002, "P", 1, 10}}, "", -3, "A"},
        {"ware missing", "", 135, {{1001, "A", 1, 0}, {1002, "Z", 1, 10}}, "", -132, "Z"},
    };
    Production p;
    p.buy("A", 2, 20);
    p.buy("B", 1, 5);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (*k.setup)
            p.server.sql(QString::fromUtf8(k.setup));
        const qint64 id = p.store(k.type, k.goods, {}, QLatin1String(k.client));
        const QByteArray before = tableHash(p.server);
        const QVariantList a = p.post(id);
        EXPECT_EQ(a.value(args::PostSavedBill::Result).toInt(), k.code);
        EXPECT_EQ(a.value(args::PostSavedBill::Out1).toString(), QLatin1String(k.out1));
        EXPECT_EQ(tableHash(p.server), before) << "a refused post changed a table";
        p.server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 83; DELETE FROM AAAAAFH WHERE Name = 'ZeroCostOut'"));
    }
}

TEST(PostingProduction, NegativeStockAndCostsUnderTheRules)
{
    Production p;
    p.server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83"));
    // Item 83 lets an average-cost ware go below zero, on the out-going grid of every type.
    for (const char* w : {"A", "G", "H"})
        p.buy(w, 1, 10);
    EXPECT_EQ(p.postCode(p.store(135, {{1001, "A", 2, 0}, {1002, "P", 1, 20}})), 0);
    EXPECT_EQ(p.postCode(p.store(119, {{1001, "G", 2, 30}, {1002, "T", 1, 10}})), 0);
    EXPECT_EQ(p.postCode(p.store(120, {{1001, "T", 1, 10}, {1002, "H", 2, 30}})), 0);
    for (const char* w : {"A", "G", "H"})
        EXPECT_DOUBLE_EQ(p.num(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID = '%1'").arg(QLatin1String(w))), -1) << w;

    // A confirmed zero cost books 0; a cost the client entered after -5 is booked as entered.
    EXPECT_EQ(p.postCode(p.store(135, {{1001, "N", 1, 0, ", ZeroCostConfirmed = 1"}, {1002, "P", 1, 10}})), 0);
    const qint64 priced = p.store(135, {{1001, "N", 1, 0, ", CostPrice = 4"}, {1002, "P", 1, 10}});
    EXPECT_EQ(p.postCode(priced), 0);
    EXPECT_DOUBLE_EQ(p.num(QStringLiteral("SELECT CostSumTo FROM AAAAAAT WHERE BillID = %1 AND WareID = 'N'").arg(priced)), -4);

    // 1,000 bought for 3.00: one unit costs 0.00 by the shared rounding.
    p.buy("M", 1000, 3);
    const qint64 cheap = p.store(135, {{1001, "M", 1, 0}, {1002, "P", 1, 0}});
    EXPECT_EQ(p.postCode(cheap), 0);
    EXPECT_DOUBLE_EQ(p.num(QStringLiteral("SELECT CostSumTo FROM AAAAAAT WHERE BillID = %1 AND WareID = 'M'").arg(cheap)), 0);
    EXPECT_EQ(p.generated(cheap), QString());
}

TEST(PostingProduction, ClientExchangeLimit)
{
    Production p;
    p.buy("A", 10, 100);
    const auto limit = [&](const char* client, int type, const char* date = "2024-03-20") {
        const QVariantList a = p.c.call(disp::GetClientExchangeLimit, {kAdmin, QStringLiteral("00001"), QLatin1String(client),
                                                                        QLatin1String(date), type, 0.0, -9})
                                   .answer.args;
        return std::make_pair(a.value(6).toInt(), a.value(5).toDouble());
    };
    // Sales of 500 in the 30 days: 10 % is 50.
    ASSERT_EQ(p.postCode(p.store(115, {{1001, "A", 5, 500}}, {}, QStringLiteral("C1"), {}, QStringLiteral("2024-03-05"))), 0);
    EXPECT_EQ(limit("C1", 120), std::make_pair(0, 50.0));
    EXPECT_EQ(limit("C1", 120, "2024-04-10"), std::make_pair(0, 0.0)) << "the sale is out of the window";
    EXPECT_EQ(limit("C1", 119), std::make_pair(0, 10.0)) << "the purchase of 100 from the client";
    EXPECT_EQ(limit("C9", 120).first, -1);
    // An exchange taking back 20 uses that much of it; a reversed sale counts no more.
    ASSERT_EQ(p.postCode(p.store(120, {{1001, "A", 1, 20}, {1002, "A", 1, 25}})), 0);
    EXPECT_EQ(limit("C1", 120), std::make_pair(0, 30.0));
    ASSERT_EQ(p.reverse(100 * 2), 0);
    EXPECT_EQ(limit("C1", 120), std::make_pair(0, -20.0));
}
