// The stock-change bills through a real server, saved and posted as the form does (1006, 1007,
// 1033): one hand-worked chain with a case per type, each checked on its lines, the lots per ware,
// store and stock type, the partner holdings, the off-book rows and the serials' places; the cost
// GetWareStock quotes before each issue is the cost booked; each bill is reversed (1037) back to
// the state before it and the reversal undone back to the state after it. Then every refusal in
// one table with its code and out-values, each leaving every table as it was.
#include "args/MethodArgs.h"
#include "PartnerStock.h"
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('C1', '00000', 'partner one', 0, 0),
  ('C2', '00000', 'partner two', 0, 0), ('CX', '00000', 'a class', 1, 0), ('CD', '00000', 'deleted', 0, 1);
INSERT INTO AAAAAEO (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('K1', '00000', 'store one', 0, 0),
  ('K2', '00000', 'store two', 0, 0), ('KC', '00000', 'a class', 1, 0);
INSERT INTO AAAAADI (SelfID, ParentID, LongName) VALUES ('P1', '00000', 'shelf one'), ('P2', '00000', 'shelf two');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('T1', '00000', 'kept', 0), ('T2', '00000', 'may go short', 1);
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial, NodeSum, Deleted) VALUES
  ('W0', '00000', 'average', 0, 0, 0, 0), ('W1', '00000', 'fifo', 1, 0, 0, 0), ('W2', '00000', 'lifo', 2, 0, 0, 0),
  ('W3', '00000', 'batch', 3, 0, 0, 0), ('WS', '00000', 'serial', 0, 1, 0, 0), ('WD', '00000', 'deleted', 0, 0, 0, 1);
)";

// Row positions the cases set (1-based, as the save call numbers them).
enum RowPos { ClientPos = 5, StorePos = 7, Store2Pos = 8, PositionPos = 10, Position2Pos = 11, ReferPos = 14, BlockPos = 19,
              SerialPos = 36, OrderDetailPos = 45, OldWareNumberPos = 64 };

struct Goods
{
    const char* ware;
    double quantity, sumTo;
    const char* serials = ""; // one serial a line
    QList<QPair<int, QString>> extra = {};
};

// Money entered on the bill as the form stores it: paid (1010) or discount (1011) on an account.
struct Paid
{
    int orientation;
    const char* account;
    double amount;
};

struct Head
{
    int type;
    const char* client;
    const char* store;
    const char* store2 = "";
    const char* account14 = "";
    const char* date = "2024-03-05";
};

class StockChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }

    static QVariant blank(const tarvo::engine::SavePosition& p)
    {
        switch (p.kind) {
        case tarvo::engine::ValueKind::Text: return QString();
        case tarvo::engine::ValueKind::Integer: return qint64(0);
        case tarvo::engine::ValueKind::Real: return 0.0;
        case tarvo::engine::ValueKind::Flag: return false;
        }
        return {};
    }

    // Saves the bill over the wire as the form does; its id.
    qint64 save(const Head& h, const QList<Goods>& goods, const QList<Paid>& paid = {})
    {
        QVariantList m(tarvo::engine::kMasterArgs);
        for (const auto& p : tarvo::engine::masterPositions())
            m[p.position - 1] = blank(p);
        m[0] = kAdmin;
        m[1] = QStringLiteral("00001");
        m[3] = QLatin1String(h.date);
        m[6] = h.type;
        m[9] = QLatin1String(h.client);
        m[10] = QStringLiteral("E1");
        m[11] = QLatin1String(h.store);
        m[12] = QLatin1String(h.store2);
        m[13] = QLatin1String(h.account14);
        m[18] = 1;
        m[19] = QStringLiteral("D");
        m[53] = -9;
        const qint64 id = c.call(disp::SaveBillMaster, m).answer.args.value(53).toLongLong();
        EXPECT_GT(id, 0);
        for (const Goods& g : goods) {
            QVariantList r(tarvo::engine::kRowArgs);
            for (const auto& p : tarvo::engine::rowPositions())
                r[p.position - 1] = blank(p);
            r[0] = kAdmin;
            r[1] = QStringLiteral("00001");
            r[2] = id;
            r[8] = QLatin1String(g.ware);
            r[11] = g.quantity;
            r[19] = -9999;
            r[21] = g.sumTo;
            r[32] = g.sumTo;
            r[30] = 1001;
            r[SerialPos - 1] = QString::fromLatin1(g.serials).replace(QLatin1Char(' '), QStringLiteral("\n\n"));
            for (const auto& [pos, v] : g.extra)
                r[pos - 1] = v;
            r[66] = -9;
            r[67] = -9;
            EXPECT_EQ(c.call(disp::SaveBillDetail, r).answer.args.value(67).toInt(), 0) << g.ware;
        }
        for (const Paid& p : paid) {
            QVariantList r(tarvo::engine::kRowArgs);
            for (const auto& pos : tarvo::engine::rowPositions())
                r[pos.position - 1] = blank(pos);
            r[0] = kAdmin;
            r[1] = QStringLiteral("00001");
            r[2] = id;
            r[3] = QLatin1String(p.account);
            r[4] = QLatin1String(h.client);
            r[21] = p.amount;
            r[30] = p.orientation;
            r[37] = h.type;
            r[67] = -9;
            EXPECT_EQ(c.call(disp::SaveBillDetail, r).answer.args.value(67).toInt(), 0) << p.orientation;
        }
        return id;
    }
    int post(qint64 id, int type) { return postSaved(c, id, type).value(args::PostSavedBill::Result).toInt(); }
    int reverse(qint64 id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
            .answer.args.value(7)
            .toInt();
    }
    // GetWareStock's cost of issuing q of the ware from the store, at its own costing mode.
    double quotedCost(const QString& ware, const QString& store, double q)
    {
        const QString e;
        const QVariantList a = c.call(disp::GetWareStock, {kAdmin, QStringLiteral("00001"), ware, store, e, -q, 0, e, e, e, e, e, 0,
                                                          0.0, -9})
                                   .answer.args;
        return a.value(args::GetWareStock::Value).toDouble() * q;
    }
    QString text(const QString& sql) { return server.scalar(sql).toString(); }
    QString lines(qint64 id)
    {
        return text(QStringLiteral("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT AccountID || ':' || ClientID || '=' || "
                                   "printf('%.2f', SumTo) AS x FROM AAAAAAN WHERE BillID = %1 ORDER BY BillDetailID)")
                        .arg(id));
    }
    QString lots()
    {
        return text(QStringLiteral("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT WareID || '@' || StockID || "
                                   "CASE WHEN StockType = 1 THEN '#r' ELSE '' END || '=' || printf('%g/%.2f', SUM(Quantity), "
                                   "SUM(SumTo)) AS x FROM AAAAAEY GROUP BY WareID, StockID, StockType HAVING abs(SUM(Quantity)) > "
                                   "1e-9 OR abs(SUM(SumTo)) > 1e-9 ORDER BY WareID, StockID, StockType)"));
    }
    QString holdings()
    {
        const QString held = text(QStringLiteral("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT Code || ':' || ClientID || ':' "
                                                 "|| WareID || '=' || printf('%g/%.2f', Quantity, SumTo) AS x FROM tv_partner_stock "
                                                 "WHERE abs(Quantity) > 1e-9 OR abs(SumTo) > 1e-9 ORDER BY Code, ClientID, WareID)"));
        const QString off = text(QStringLiteral("SELECT COALESCE(group_concat(y, ' '), '') FROM (SELECT ClientID || ':' || WareID || "
                                                "':' || StockType || '=' || printf('%g', Quantity) AS y FROM AAAAAEQ WHERE "
                                                "abs(Quantity) > 1e-9 ORDER BY ClientID, WareID, StockType)"));
        return held + (held.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("off ") + off;
    }
    QString serials()
    {
        return text(QStringLiteral("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT SerialNo || '@' || StockID AS x FROM "
                                   "AAAAAEW UNION ALL SELECT SerialNo || '@' || StockID || ':' || ClientID FROM AAAACDT UNION ALL "
                                   "SELECT SerialNo || '@' || StockID || '>' || ClientID FROM AAAACDV ORDER BY 1)"));
    }
    // Receivable / payable of C1, then of C2.
    QString balances()
    {
        return text(QStringLiteral("SELECT (SELECT printf('%.2f/%.2f', COALESCE(SUM(ReceiveSumTo), 0), COALESCE(SUM(PayableSumTo), 0)) "
                                   "FROM AAAAABW WHERE ClientID = 'C1') || ' ' || (SELECT printf('%.2f/%.2f', "
                                   "COALESCE(SUM(ReceiveSumTo), 0), COALESCE(SUM(PayableSumTo), 0)) FROM AAAAABW WHERE ClientID = 'C2')"));
    }
    // Where a partner holding's value differs from the lines of the account that carries it, per
    // client: consigned out on ENT-O, consigned in on ENT-I, borrowed on BRW, lent on LND. Empty
    // when they agree.
    QString holdingsOffTheirAccounts()
    {
        return text(QStringLiteral(
            "WITH pairs(Code, AccountID) AS (VALUES ('9999900002', '0000100008'), ('9999900003', '0000200003'), "
            "('9999999998', '0000200002'), ('9999999999', '0000100006')), "
            "held AS (SELECT P.AccountID, S.ClientID, SUM(S.SumTo) AS v FROM tv_partner_stock S JOIN pairs P ON P.Code = S.Code "
            "GROUP BY P.AccountID, S.ClientID), "
            "booked AS (SELECT AccountID, ClientID, SUM(SumTo) AS v FROM AAAAAAN WHERE AccountID IN (SELECT AccountID FROM pairs) "
            "GROUP BY AccountID, ClientID), "
            "keys AS (SELECT AccountID, ClientID FROM held UNION SELECT AccountID, ClientID FROM booked) "
            "SELECT COALESCE(group_concat(K.AccountID || ':' || K.ClientID, ' '), '') FROM keys K LEFT JOIN held H ON "
            "H.AccountID = K.AccountID AND H.ClientID = K.ClientID LEFT JOIN booked B ON B.AccountID = K.AccountID AND "
            "B.ClientID = K.ClientID WHERE abs(COALESCE(H.v, 0) - COALESCE(B.v, 0)) > 0.005"));
    }
    // What a reversal must give back: lots, holdings, off-book rows, serials and balances.
    QString state()
    {
        return lots() + QLatin1Char('|') + holdings() + QLatin1Char('|') + serials() + QLatin1Char('|') + balances() + QLatin1Char('|')
            + text(QStringLiteral("SELECT COALESCE(group_concat(AccountID || '=' || printf('%.2f', SumTo), ' '), '') FROM "
                                  "(SELECT * FROM AAAAAAA WHERE abs(SumTo) > 0.001 ORDER BY AccountID)"))
            + QLatin1Char('|')
            + text(QStringLiteral("SELECT COALESCE(group_concat(SelfID || '=' || printf('%.2f', SumTo), ' '), '') FROM "
                                  "(SELECT * FROM AAAAAAC WHERE abs(SumTo) > 0.001 ORDER BY SelfID)"));
    }
    // Σ dir x SumTo over the bill's lines: 0 for a balanced bill.
    double imbalance(qint64 id)
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN substr(AccountID, 1, 5) IN ('00001', '00004', '00006') "
                                            "THEN SumTo ELSE -SumTo END), 0) FROM AAAAAAN WHERE BillID = %1")
                                 .arg(id))
            .toDouble();
    }
    void stockUp()
    {
        // W0 10 at 10; W1 two lots 2 at 10, 2 at 15; W3 batch B1 3 at 10; WS two serials at 20.
        for (const auto& [ware, q, v, extra, serial] :
             {std::tuple{"W0", 10.0, 100.0, QString(), ""}, std::tuple{"W1", 2.0, 20.0, QString(), ""},
              std::tuple{"W1", 2.0, 30.0, QString(), ""}, std::tuple{"W3", 3.0, 30.0, QStringLiteral("B1"), ""},
              std::tuple{"WS", 2.0, 40.0, QString(), "S1 S2"}}) {
            Goods g{ware, q, v, serial};
            if (!extra.isEmpty())
                g.extra << qMakePair(int(BlockPos), extra);
            ASSERT_EQ(post(save({112, "C1", "K1"}, {g}), 112), 0) << ware;
        }
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(StockChangeTest, EachTypePostsItsHandWorkedEffectAndReversesExactly)
{
    stockUp();
    ASSERT_EQ(lots().toStdString(), "W0@K1=10/100.00 W1@K1=4/50.00 W3@K1=3/30.00 WS@K1=2/40.00");
    const QString w3Lot = text(QStringLiteral("SELECT WareOrder FROM AAAAAEY WHERE WareID = 'W3'"));
    struct Case
    {
        const char* what;
        Head head;
        QList<Goods> goods;
        const char* lines;
        const char* lots;     // after the post
        const char* holdings; // after the post
        const char* serials;  // after the post
        const char* checkSql = ""; // one more look at what the post wrote
        const char* checked = "";
    };
    const QString p1 = QStringLiteral("P1"), p2 = QStringLiteral("P2");
    const QList<Case> cases = {
        {"131 in at its amount", {131, "C1", "K1"}, {{"W0", 2, 20}}, "0000100001:=20.00 000030000300005:=20.00",
         "W0@K1=12/120.00 W1@K1=4/50.00 W3@K1=3/30.00 WS@K1=2/40.00", "off ", "S1@K1 S2@K1"},
        {"132 out at cost", {132, "C1", "K1"}, {{"W0", 3, 45}}, "0000100001:=-30.00 000040000300008:=30.00",
         "W0@K1=9/90.00 W1@K1=4/50.00 W3@K1=3/30.00 WS@K1=2/40.00", "off ", "S1@K1 S2@K1"},
        {"133 without client, against the header's account", {133, "", "K1", "", "000040000300006"}, {{"W1", 3, 0}},
         "0000100001:=-35.00 000040000300006:=35.00", "W0@K1=9/90.00 W1@K1=1/15.00 W3@K1=3/30.00 WS@K1=2/40.00", "off ",
         "S1@K1 S2@K1"},
        {"134 in, the row's counterpart supplies the lot", {134, "", "K1"}, {{"W1", 1, 12, "", {{ClientPos, "C2"}}}},
         "0000100001:=12.00 000030000300005:=12.00", "W0@K1=9/90.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=2/40.00", "off ",
         "S1@K1 S2@K1", "SELECT SupplierID FROM AAAAAEY WHERE WareID = 'W1' ORDER BY IndexID DESC LIMIT 1", "C2"},
        {"136 from the second store to the row store, serial along", {136, "", "K2", "K1"},
         {{"W0", 4, 0, "", {{Position2Pos, p1}}}, {"WS", 1, 0, "S1"}}, "",
         "W0@K1=5/50.00 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00", "off ", "S1@K2 S2@K1",
         "SELECT group_concat(StockID || '>' || StockID2 || ':' || Quantity || '/' || CostSumTo, ' ') FROM AAAAAAT WHERE BillType = 136",
         "K1>K2:4.0/40.0 K1>K2:1.0/20.0"},
        {"143 between positions", {143, "", "K2"}, {{"W0", 1, 0, "", {{PositionPos, p1}, {Position2Pos, p2}}}}, "",
         "W0@K1=5/50.00 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00", "off ", "S1@K2 S2@K1",
         "SELECT group_concat(PositionID || '=' || Quantity || '/' || SumTo, ' ') FROM (SELECT * FROM AAAAAEY WHERE "
         "WareID = 'W0' AND StockID = 'K2' ORDER BY PositionID)",
         "P1=3.0/30.0 P2=1.0/10.0"},
        {"195 into a batch of its own", {195, "", "K1"},
         {{"W3", 2, 0, "", {{OldWareNumberPos, w3Lot}, {BlockPos, QStringLiteral("B2")}}}}, "",
         "W0@K1=5/50.00 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00", "off ", "S1@K2 S2@K1",
         "SELECT group_concat(BlockNumber || '=' || Quantity || '/' || SumTo, ' ') FROM (SELECT * FROM AAAAAEY WHERE "
         "WareID = 'W3' ORDER BY BlockNumber)",
         "B1=1.0/10.0 B2=2.0/20.0"},
        {"161 borrowed in", {161, "C1", "K1"}, {{"W0", 2, 30}}, "0000100001:=30.00 0000200002:C1=30.00",
         "W0@K1=7/80.00 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=2/30.00 off ", "S1@K2 S2@K1"},
        {"162 given back: the holding's average off the debt, the rest to the margin", {162, "C1", "K1"}, {{"W0", 1, 0}},
         "0000100001:=-11.43 0000200002:C1=-15.00 0000500002:=3.57",
         "W0@K1=6/68.57 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 off ", "S1@K2 S2@K1"},
        {"164 lent out at cost, the serial goes with it", {164, "C2", "K1"}, {{"W0", 2, 0}, {"WS", 1, 0, "S2"}},
         "0000100001:=-22.86 0000100006:C2=22.86 0000100001:=-20.00 0000100006:C2=20.00",
         "W0@K1=4/45.71 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=2/22.86 9999999999:C2:WS=1/20.00 off ", "S1@K2 S2@9999999999:C2"},
        {"165 lent goods back at the holding's average", {165, "C2", "K1"}, {{"W0", 1, 0}, {"WS", 1, 0, "S2"}},
         "0000100001:=11.43 0000100006:C2=-11.43 0000100001:=20.00 0000100006:C2=-20.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off ", "S1@K2 S2@K1"},
        {"167 a customer's goods in for repair", {167, "C1", "K1"}, {{"W0", 1, 0}, {"WS", 1, 0, "R1"}}, "",
         "W0@K1=5/57.14 W0@K1#r=1/0.00 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K1#r=1/0.00 "
         "WS@K2=1/20.00",
         "9999999996:C1:W0=1/0.00 9999999996:C1:WS=1/0.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off ",
         "R1@9999999996:C1 R1@K1 S1@K2 S2@K1"},
        {"169 repair goods to the maker", {169, "C2", "K1"}, {{"W0", 1, 0}, {"WS", 1, 0, "R1"}}, "",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999996:C1:W0=1/0.00 9999999996:C1:WS=1/0.00 9999999997:C2:W0=1/0.00 9999999997:C2:WS=1/0.00 "
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off ",
         "R1@9999999996:C1 R1@9999999997:C2 S1@K2 S2@K1"},
        {"170 back from the maker", {170, "C2", "K1"}, {{"W0", 1, 0}, {"WS", 1, 0, "R1"}}, "",
         "W0@K1=5/57.14 W0@K1#r=1/0.00 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K1#r=1/0.00 "
         "WS@K2=1/20.00",
         "9999999996:C1:W0=1/0.00 9999999996:C1:WS=1/0.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off ",
         "R1@9999999996:C1 R1@K1 S1@K2 S2@K1"},
        {"168 repaired goods back to the customer", {168, "C1", "K1"}, {{"W0", 1, 0}, {"WS", 1, 0, "R1"}}, "",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off ", "S1@K2 S2@K1"},
        {"139 off-book in", {139, "C1", "T1"}, {{"W0", 5, 0}}, "",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off C1:W0:T1=5", "S1@K2 S2@K1"},
        {"140 off-book out", {140, "C1", "T1"}, {{"W0", 2, 0}}, "",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off C1:W0:T1=3", "S1@K2 S2@K1"},
        {"232 tool back", {232, "C2", "T1"}, {{"W1", 1, 0}}, "",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off C1:W0:T1=3 C2:W1:T1=1", "S1@K2 S2@K1"},
        {"231 tool lent", {231, "C2", "T1"}, {{"W1", 1, 0}}, "",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off C1:W0:T1=3", "S1@K2 S2@K1"},
        {"154 consignment out repriced", {154, "C1", ""}, {{"W0", 0, 8}}, "0000100008:C1=8.00 0000500002:=8.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 off C1:W0:T1=3", "S1@K2 S2@K1"},
        {"158 consignment in repriced", {158, "C2", ""}, {{"W1", 0, 5}}, "0000200003:C2=5.00 0000500002:=-5.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"141 issued to a handler", {141, "", "K1"}, {{"W0", 1, 0}}, "0000100001:=-11.43 000040000300008:=11.43",
         "W0@K1=4/45.71 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"142 returned by a handler", {142, "", "K1"}, {{"W0", 1, 11.43}}, "0000100001:=11.43 000030000300005:=11.43",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"144 other in", {144, "C1", "K1"}, {{"W2", 2, 24}}, "0000100001:=24.00 000030000300005:=24.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W2@K1=2/24.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"145 other out", {145, "C1", "K1"}, {{"W2", 1, 0}}, "0000100001:=-12.00 000040000300008:=12.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W2@K1=1/12.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"147 supplies returned", {147, "", "K1"}, {{"W2", 1, 13}}, "0000100001:=13.00 000030000300005:=13.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W2@K1=2/25.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"148 supplies paid for", {148, "", "K1"}, {{"W2", 1, 14}}, "0000100001:=14.00 000030000300005:=14.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W2@K1=3/39.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"146 supplies used: last in first out", {146, "", "K1"}, {{"W2", 1, 0}}, "0000100001:=-14.00 000040000300008:=14.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W2@K1=2/25.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"149 supplies written off", {149, "", "K1"}, {{"W2", 2, 0}}, "0000100001:=-25.00 000040000300008:=25.00",
         "W0@K1=5/57.14 W0@K2=4/40.00 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
        {"222 to a shop's store", {222, "C1", "K2", "K1"}, {{"W0", 2, 0}}, "",
         "W0@K1=3/34.28 W0@K2=6/62.86 W1@K1=2/27.00 W3@K1=3/30.00 WS@K1=1/20.00 WS@K2=1/20.00",
         "9999900002:C1:W0=0/8.00 9999900003:C2:W1=0/5.00 9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.43 "
         "off C1:W0:T1=3",
         "S1@K2 S2@K1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString before = state();
        const qint64 id = save(k.head, k.goods);
        // The cost quoted before an issue of an own-stock row is the cost booked.
        QList<double> quoted;
        const bool issue = k.head.type == 132 || k.head.type == 133 || k.head.type == 141 || k.head.type == 145
            || k.head.type == 146 || k.head.type == 149 || k.head.type == 162 || k.head.type == 164;
        if (issue)
            for (const Goods& g : k.goods)
                quoted << quotedCost(QLatin1String(g.ware), QLatin1String(k.head.store), g.quantity);
        ASSERT_EQ(post(id, k.head.type), 0);
        EXPECT_EQ(lines(id).toStdString(), k.lines);
        EXPECT_NEAR(imbalance(id), 0, 1e-9);
        EXPECT_EQ(lots().toStdString(), k.lots);
        EXPECT_EQ(holdings().toStdString(), k.holdings);
        EXPECT_EQ(serials().toStdString(), k.serials);
        if (*k.checkSql) {
            EXPECT_EQ(text(QLatin1String(k.checkSql)).toStdString(), k.checked);
        }
        for (qsizetype i = 0; i < quoted.size(); ++i)
            EXPECT_NEAR(quoted[i], -server.scalar(QStringLiteral("SELECT CostSumTo FROM AAAAAAT WHERE BillID = %1 ORDER BY "
                                                                 "BillDetailID LIMIT 1 OFFSET %2")
                                                      .arg(id)
                                                      .arg(i))
                                        .toDouble(),
                        0.005);
        EXPECT_EQ(text(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), QStringLiteral("2"));
        // Reversed, everything is as before the bill; the reversal undone, as after it.
        const QString after = state();
        const bool offBook = k.head.type == 139 || k.head.type == 140 || k.head.type == 231 || k.head.type == 232;
        if (offBook) {
            EXPECT_EQ(reverse(id), -101);
            continue;
        }
        ASSERT_EQ(reverse(id), 0);
        EXPECT_EQ(state().toStdString(), before.toStdString());
        const qint64 copy = server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong();
        ASSERT_EQ(reverse(copy), 0);
        EXPECT_EQ(state().toStdString(), after.toStdString());
    }
}

TEST_F(StockChangeTest, EveryRefusalNamesItsCauseAndChangesNothing)
{
    stockUp();
    // A lent unit to take back more of than is out.
    const qint64 lent = save({164, "C2", "K1"}, {{"W0", 1, 0}});
    ASSERT_EQ(post(lent, 164), 0);
    struct Case
    {
        const char* what;
        Head head;
        QList<Goods> goods;
        int code;
        const char* out1;
        const char* out2;
        const char* out4;
        const char* setup = ""; // SQL before the post, undone by the cleanup below
        QList<Paid> paid = {};
    };
    const QList<Case> cases = {
        {"short stock", {132, "C1", "K1"}, {{"W0", 100, 0}}, -1, "W0", "", "K1"},
        {"short borrowed holding", {162, "C2", "K1"}, {{"W0", 1, 0}}, -1, "W0", "C2", ""},
        {"short lent holding", {165, "C1", "K1"}, {{"W0", 1, 0}}, -1, "W0", "C1", ""},
        {"short off-book row", {140, "C1", "T1"}, {{"W1", 1, 0}}, -1, "W1", "C1", ""},
        {"serial absent", {132, "C1", "K1"}, {{"WS", 1, 0, "ZZ"}}, -51, "WS", "ZZ", ""},
        {"serial located", {131, "C1", "K1"}, {{"WS", 1, 20, "S2"}}, -52, "WS", "S2", ""},
        {"serial lent out is located", {131, "C1", "K1"}, {{"WS", 1, 20, "L1"}}, -52, "WS", "L1", "",
         "INSERT INTO AAAACDT (SerialNo, WareID, StockID, CompanyID, ClientID) VALUES ('L1', 'WS', '9999999999', '00001', 'C2')"},
        {"serials miscounted", {131, "C1", "K1"}, {{"WS", 2, 40, "N1"}}, -53, "WS", "", ""},
        {"a borrowed serial is no own stock", {132, "C1", "K1"}, {{"WS", 1, 0, "S1"}}, -51, "WS", "S1", "",
         "INSERT INTO AAAACDT (SerialNo, WareID, StockID, CompanyID, ClientID) VALUES ('S1', 'WS', '9999999998', '00001', 'C1')"},
        {"one store both sides", {136, "", "K1", "K1"}, {{"W0", 1, 0}}, -135, "W0", "", "K1"},
        {"transfer from no store", {136, "", "K2", ""}, {{"W0", 1, 0}}, -135, "W0", "", ""},
        {"back over what is out", {165, "C2", "K1"}, {{"W0", 2, 0}}, -58, "W0", "C2", "",
         "UPDATE AAAAAAR SET OrderDetailID = (SELECT BillDetailID FROM AAAAAAT WHERE BillType = 164), OrderBillType = 164, "
         "OrderMasterID = (SELECT BillID FROM AAAAAAT WHERE BillType = 164) WHERE BillID = (SELECT MAX(BillID) FROM AAAAABG)"},
        {"reference quantity off average", {131, "C1", "K1"}, {{"W1", 1, 10, "", {{ReferPos, QStringLiteral("2")}}}}, -130, "W1", "",
         ""},
        {"deleted ware", {131, "C1", "K1"}, {{"WD", 1, 10}}, -132, "WD", "", ""},
        {"a ware that became a class", {131, "C1", "K1"}, {{"W2", 1, 10}}, -132, "W2", "", "",
         "UPDATE AAAAAFT SET NodeSum = 1 WHERE SelfID = 'W2'"},
        {"deleted client", {131, "CD", "K1"}, {{"W0", 1, 10}}, -133, "", "CD", ""},
        {"class client", {131, "CX", "K1"}, {{"W0", 1, 10}}, -133, "", "CX", ""},
        {"client missing where the head asks for one", {161, "", "K1"}, {{"W0", 1, 10}}, -133, "", "", ""},
        {"class store", {131, "C1", "KC"}, {{"W0", 1, 10}}, -135, "", "", "KC"},
        {"row store missing", {131, "C1", "K1"}, {{"W0", 1, 10, "", {{StorePos, QStringLiteral("K9")}}}}, -135, "W0", "", "K9"},
        {"stock type missing", {139, "C1", "T9"}, {{"W0", 1, 0}}, -135, "", "", "T9"},
        {"cost adjustment of a ware not in the store", {138, "", "K2"}, {{"W1", 1, 10}}, -1, "W1", "", "K2"},
        {"cost adjustment of more than the named batch holds", {138, "", "K1"}, {{"W3", 5, 10}}, -1, "W3", "", "K1"},
        {"expense allocated to a ware without stock", {150, "C1", "K2"}, {{"W2", 0, 10}}, -1, "W2", "", "K2"},
        {"transfer at a new price within one store", {137, "", "K1", "K1"}, {{"W0", 1, 12}}, -135, "W0", "", "K1"},
        {"expense allocation without partner", {150, "", "K1"}, {{"W0", 0, 10}}, -133, "", "", ""},
        {"money paid on goods consigned out, which settle nothing", {151, "C1", "K1"}, {{"W0", 1, 0}}, -8, "", "", "", "", {{1010, "0000100003", 5}}},
        {"transfer to a shop with a class as partner", {223, "CX", "K2", "K1"}, {{"W0", 1, 12}}, -133, "", "CX", ""},
        {"a gift booked on a class named in the head", {133, "", "K1", "", "0000400003"}, {{"W0", 1, 0}}, -5003, "", "", ""},
        {"a deleted account named in the head", {132, "C1", "K1", "", "000040000300005"}, {{"W0", 1, 0}}, -5004, "", "", "",
         "UPDATE AAAAAAC SET Deleted = 1 WHERE SelfID = '000040000300005'"},
        {"the type's own account set to a class", {131, "C1", "K1"}, {{"W0", 1, 10}}, -5003, "", "", "",
         "UPDATE AAAAAFH SET Value = '0000300003' WHERE Name = 'StockChangeAccount131'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 id = save(k.head, k.goods, k.paid);
        if (*k.setup)
            server.sql(QString::fromUtf8(k.setup));
        const QByteArray before = tableHash(server);
        const QVariantList a = postSaved(c, id, k.head.type);
        namespace P = args::PostSavedBill;
        EXPECT_EQ(a.value(P::Result).toInt(), k.code);
        EXPECT_EQ(a.value(P::Out1).toString(), QLatin1String(k.out1));
        EXPECT_EQ(a.value(P::Out2).toString(), QLatin1String(k.out2));
        EXPECT_EQ(a.value(P::Out4).toString(), QLatin1String(k.out4));
        EXPECT_EQ(tableHash(server), before) << "a refused post changed a table";
        server.sql(QStringLiteral("DELETE FROM AAAACDT; UPDATE AAAAAFT SET NodeSum = 0 WHERE SelfID = 'W2'; UPDATE AAAAAAC SET Deleted = 0; "
                                  "UPDATE AAAAAFH SET Value = '000030000300005' WHERE Name = 'StockChangeAccount131'"));
    }
    // A stock type that allows it goes short; the loss and the transfer need no client.
    EXPECT_EQ(post(save({140, "C1", "T2"}, {{"W1", 1, 0}}), 140), 0);
    EXPECT_EQ(holdings().toStdString(), "9999999999:C2:W0=1/10.00 off C1:W1:T2=-1");
    EXPECT_EQ(post(save({133, "", "K1"}, {{"W0", 1, 0}}), 133), 0);
    // Right 590 writes the purchase price back on purchases only, never from a gift received.
    const QString price = text(QStringLiteral("SELECT IntoPrice || '/' || IntoPriceHis FROM AAAAAFT WHERE SelfID = 'W0'"));
    EXPECT_EQ(postSaved(c, save({131, "C1", "K1"}, {{"W0", 1, 99}}), 131, 1).value(args::PostSavedBill::Result).toInt(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT IntoPrice || '/' || IntoPriceHis FROM AAAAAFT WHERE SelfID = 'W0'")), price);
    EXPECT_EQ(post(save({136, "", "K2", "K1"}, {{"W0", 1, 0}}), 136), 0);
    // A share of a valued pool that rounds to 0.00 is a cost of 0.00, not a missing cost.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W5', '00000', 'cheap')"));
    ASSERT_EQ(post(save({131, "C1", "K1"}, {{"W5", 3, 0.01}}), 131), 0);
    const qint64 cheap = save({132, "C1", "K1"}, {{"W5", 1, 0}});
    ASSERT_EQ(post(cheap, 132), 0);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT CostSumTo FROM AAAAAAT WHERE BillID = %1").arg(cheap)).toDouble(), 0);
    // The lent goods all back, the lending cannot be reversed: the holding would go below zero.
    ASSERT_EQ(post(save({165, "C2", "K1"}, {{"W0", 1, 0}}), 165), 0);
    const QByteArray before = tableHash(server);
    const QVariantList r = c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), lent, QString(), QString(), QString(),
                                                         QString(), -9})
                               .answer.args;
    EXPECT_EQ(r.value(7).toInt(), -1);
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("average"));
    EXPECT_EQ(tableHash(server), before);
}

TEST_F(StockChangeTest, TheFormLoadsAnEditableBillWithTheRowFieldsItShows)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET ProducingArea = 'north', StrictReferQty = 1, ColorGroupID = 'G1', SizeGroupID = 'Z1', "
                              "UnitName0 = '个' WHERE SelfID = 'W0';"
                              "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitName, UnitRate) VALUES ('W0', 1, '箱', 12);"
                              "INSERT INTO AAAAACA (GroupID, ColorID) VALUES ('G1', 'R'), ('G1', 'B'), ('G2', 'R');"
                              "INSERT INTO AAAAAEA (GroupID, SizeID) VALUES ('Z1', 'S')"));
    const qint64 id = save({136, "", "K2", "K1"}, {{"W0", 14, 0, "", {{Store2Pos, QStringLiteral("K1")}, {PositionPos, QStringLiteral("P1")},
                                                                    {Position2Pos, QStringLiteral("P2")}, {OldWareNumberPos, QStringLiteral("7")},
                                                                    {60, QStringLiteral("12.5")}}}});
    ASSERT_EQ(c.result(disp::OpenBillMaster, {kAdmin, kAdmin, id, -9}), 0);
    const auto master = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(master.size(), 1);
    // The stock-change form reads 0 as editable.
    for (const char* f : {"canedithead", "caneditgrid", "caneditqty", "caneditprice", "caneditdel"})
        EXPECT_EQ(master[0].value(QLatin1String(f)).toInt(), 0) << f;
    ASSERT_EQ(c.result(disp::OpenBillDetail, {kAdmin, kAdmin, QStringLiteral("<BILL_DRAFT>"), id, -9}), 0);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& r = rows[0];
    EXPECT_EQ(r.value(QStringLiteral("klongname2")).toString(), QStringLiteral("store one"));
    EXPECT_EQ(r.value(QStringLiteral("positname2")).toString(), QStringLiteral("shelf two"));
    EXPECT_EQ(r.value(QStringLiteral("producingarea")).toString(), QStringLiteral("north"));
    EXPECT_EQ(r.value(QStringLiteral("strictreferqty")).toInt(), 1);
    EXPECT_EQ(r.value(QStringLiteral("colorgroupid")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(r.value(QStringLiteral("sizegroupid")).toString(), QStringLiteral("Z1"));
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("minquantity")).toDouble(), 14);
    EXPECT_EQ(r.value(QStringLiteral("unitquantity")).toString(), QStringLiteral("1箱2个"));
    EXPECT_EQ(r.value(QStringLiteral("maxcolorcount")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("maxsizecount")).toInt(), 1);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("retailprice")).toDouble(), 12.5);
    EXPECT_EQ(r.value(QStringLiteral("promoteid")).toInt(), 7);
}

TEST_F(StockChangeTest, TheBatchPickerListsOffBookRowsOfTheClientAndStockType)
{
    // The picker takes record ids as the master data makes them.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('0000100009', '00001', 'tool');"
                              "INSERT INTO AAAAADM (SelfID, ParentID, LongName) VALUES ('00009', '00000', 'tools lent')"));
    ASSERT_EQ(post(save({139, "C1", "00009"}, {{"0000100009", 5, 0, "", {{BlockPos, QStringLiteral("B7")}}}}), 139), 0);
    ASSERT_EQ(post(save({139, "C2", "00009"}, {{"0000100009", 2, 0}}), 139), 0);
    const QString e;
    ASSERT_EQ(c.result(disp::OpenStockBatches, {kAdmin, QStringLiteral("00001"), QStringLiteral("R"), QStringLiteral("AAAAAEQ"),
                                                QStringLiteral("0000100009"), QStringLiteral("C1"), QStringLiteral("00009"), e, e, -9}),
              0);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("quantity")).toDouble(), 5);
    EXPECT_EQ(rows[0].value(QStringLiteral("blocknumber")).toString(), QStringLiteral("B7"));
    EXPECT_EQ(rows[0].value(QStringLiteral("suppliername")).toString(), QStringLiteral("partner one"));
}

// The purchase and sale form's types that settle what partners hold: consignment out, settled and
// back; consigned in, settled and returned; borrowed goods bought and lent goods sold. Worked by
// hand from the stock of stockUp (W0 10 at 10; W1 FIFO 2 at 10, 2 at 15; WS serials S1, S2 at 20;
// C1 owed 220 for it); each case checks lines, lots, holdings, serials and both partners'
// balances, every holding equals its account's lines, and a reversal and its undoing restore
// the states before and after.
TEST_F(StockChangeTest, HoldingsSettledSoldBoughtAndReturnedPostTheirHandWorkedEffect)
{
    stockUp();
    struct Case
    {
        const char* what;
        Head head;
        QList<Goods> goods;
        const char* lines;
        const char* lots;
        const char* holdings;
        const char* serials;
        const char* balances; // C1 then C2, receivable/payable
        QList<Paid> paid = {};
    };
    const QList<Case> cases = {
        {"151 consigned out at cost, the serials to the client", {151, "C1", "K1"}, {{"W0", 4, 0}, {"WS", 2, 0, "S1 S2"}},
         "0000100001:=-40.00 0000100008:C1=40.00 0000100001:=-40.00 0000100008:C1=40.00",
         "W0@K1=6/60.00 W1@K1=4/50.00 W3@K1=3/30.00", "9999900002:C1:W0=4/40.00 9999900002:C1:WS=2/40.00 off ",
         "S1@K1>C1 S2@K1>C1", "0.00/220.00 0.00/0.00"},
        {"152 settled: a sale at its amount, the holding's average to the cost of sales", {152, "C1", "K1"},
         {{"W0", 3, 45}, {"WS", 1, 30, "S1"}},
         "0000100005:C1=75.00 0000300001:=75.00 0000400001:=30.00 0000100008:C1=-30.00 0000400001:=20.00 0000100008:C1=-20.00",
         "W0@K1=6/60.00 W1@K1=4/50.00 W3@K1=3/30.00", "9999900002:C1:W0=1/10.00 9999900002:C1:WS=1/20.00 off ", "S2@K1>C1",
         "75.00/220.00 0.00/0.00"},
        {"153 back at the holding's average, the serial to its store", {153, "C1", "K1"}, {{"W0", 1, 0}, {"WS", 1, 0, "S2"}},
         "0000100001:=10.00 0000100008:C1=-10.00 0000100001:=20.00 0000100008:C1=-20.00",
         "W0@K1=7/70.00 W1@K1=4/50.00 W3@K1=3/30.00 WS@K1=1/20.00", "off ", "S2@K1", "75.00/220.00 0.00/0.00"},
        {"155 consigned in at its amount", {155, "C2", "K1"}, {{"W1", 3, 36}}, "0000100001:=36.00 0000200003:C2=36.00",
         "W0@K1=7/70.00 W1@K1=7/86.00 W3@K1=3/30.00 WS@K1=1/20.00", "9999900003:C2:W1=3/36.00 off ", "S2@K1",
         "75.00/220.00 0.00/0.00"},
        {"156 settled: owed at its amount, the holding's average off ENT-I, the rest to the margin", {156, "C2", "K1"},
         {{"W1", 2, 26}}, "0000200001:C2=26.00 0000200003:C2=-24.00 0000500002:=-2.00",
         "W0@K1=7/70.00 W1@K1=7/86.00 W3@K1=3/30.00 WS@K1=1/20.00", "9999900003:C2:W1=1/12.00 off ", "S2@K1",
         "75.00/220.00 0.00/26.00"},
        {"157 returned: out at cost, the holding's average off ENT-I, the rest to the margin", {157, "C2", "K1"}, {{"W1", 1, 0}},
         "0000100001:=-10.00 0000200003:C2=-12.00 0000500002:=2.00", "W0@K1=7/70.00 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=1/20.00",
         "off ", "S2@K1", "75.00/220.00 0.00/26.00"},
        {"161 borrowed in, a serial marked", {161, "C1", "K1"}, {{"W0", 2, 30}, {"WS", 1, 25, "B1"}},
         "0000100001:=30.00 0000200002:C1=30.00 0000100001:=25.00 0000200002:C1=25.00",
         "W0@K1=9/100.00 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=2/45.00", "9999999998:C1:W0=2/30.00 9999999998:C1:WS=1/25.00 off ",
         "B1@9999999998:C1 B1@K1 S2@K1", "75.00/220.00 0.00/26.00"},
        {"163 borrowed goods bought: no stock moves, the mark goes, the rest to the margin", {163, "C1", "K1"},
         {{"W0", 1, 14}, {"WS", 1, 25, "B1"}}, "0000200001:C1=39.00 0000200002:C1=-15.00 0000200002:C1=-25.00 0000500002:=1.00",
         "W0@K1=9/100.00 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=2/45.00", "9999999998:C1:W0=1/15.00 off ", "B1@K1 S2@K1",
         "75.00/259.00 0.00/26.00"},
        {"164 lent out at the average", {164, "C2", "K1"}, {{"W0", 2, 0}, {"WS", 1, 0, "S2"}},
         "0000100001:=-22.22 0000100006:C2=22.22 0000100001:=-22.50 0000100006:C2=22.50",
         "W0@K1=7/77.78 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=1/22.50",
         "9999999998:C1:W0=1/15.00 9999999999:C2:W0=2/22.22 9999999999:C2:WS=1/22.50 off ", "B1@K1 S2@9999999999:C2",
         "75.00/259.00 0.00/26.00"},
        {"166 lent goods sold: a sale, the holding's average to the cost of sales", {166, "C2", "K1"},
         {{"W0", 1, 18}, {"WS", 1, 30, "S2"}},
         "0000100005:C2=48.00 0000300001:=48.00 0000400001:=11.11 0000100006:C2=-11.11 0000400001:=22.50 0000100006:C2=-22.50",
         "W0@K1=7/77.78 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=1/22.50", "9999999998:C1:W0=1/15.00 9999999999:C2:W0=1/11.11 off ",
         "B1@K1", "75.00/259.00 48.00/26.00"},
        {"166 sold with 10 received in cash: the receivable only the rest", {166, "C2", "K1"}, {{"W0", 1, 18}},
         "0000100003:C2=10.00 0000100005:C2=18.00 0000100005:C2=-10.00 0000300001:=18.00 0000400001:=11.11 0000100006:C2=-11.11",
         "W0@K1=7/77.78 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=1/22.50", "9999999998:C1:W0=1/15.00 off ", "B1@K1",
         "75.00/259.00 56.00/26.00", {{1010, "0000100003", 10}}},
        {"163 bought paying 5 in cash: the payable only the rest", {163, "C1", "K1"}, {{"W0", 1, 16}},
         "0000100003:C1=-5.00 0000200001:C1=16.00 0000200001:C1=-5.00 0000200002:C1=-15.00 0000500002:=-1.00",
         "W0@K1=7/77.78 W1@K1=6/76.00 W3@K1=3/30.00 WS@K1=1/22.50", "off ", "B1@K1", "75.00/270.00 56.00/26.00",
         {{1010, "0000100003", 5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString before = state();
        const qint64 id = save(k.head, k.goods, k.paid);
        ASSERT_EQ(post(id, k.head.type), 0);
        EXPECT_EQ(lines(id).toStdString(), k.lines);
        EXPECT_NEAR(imbalance(id), 0, 1e-9);
        EXPECT_EQ(lots().toStdString(), k.lots);
        EXPECT_EQ(holdings().toStdString(), k.holdings);
        EXPECT_EQ(serials().toStdString(), k.serials);
        EXPECT_EQ(balances().toStdString(), k.balances);
        EXPECT_EQ(holdingsOffTheirAccounts().toStdString(), "");
        EXPECT_EQ(text(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), QStringLiteral("2"));
        const QString after = state();
        ASSERT_EQ(reverse(id), 0);
        EXPECT_EQ(state().toStdString(), before.toStdString());
        const qint64 copy = server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong();
        ASSERT_EQ(reverse(copy), 0);
        EXPECT_EQ(state().toStdString(), after.toStdString());
        EXPECT_EQ(holdingsOffTheirAccounts().toStdString(), "");
    }
    // Settled rows carry a sale's sign (152, 166) or a purchase's (156, 163), the holding's value as their cost.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(BillType || ':' || Quantity || '/' || TaxSumTo || '/' || CostSumTo, ' ') FROM "
                                  "(SELECT * FROM AAAAABB WHERE BillType IN (152, 166) AND BillID IN (SELECT BillID FROM AAAAABG "
                                  "WHERE Abolish <> 'T') UNION ALL SELECT * FROM AAAAAAP WHERE BillType IN (156, 163) AND BillID IN "
                                  "(SELECT BillID FROM AAAAABG WHERE Abolish <> 'T') ORDER BY BillDetailID)"))
                  .toStdString(),
              "152:-3.0/-45.0/-30.0 152:-1.0/-30.0/-20.0 156:2.0/26.0/24.0 163:1.0/14.0/15.0 163:1.0/25.0/25.0 "
              "166:-1.0/-18.0/-11.11 166:-1.0/-30.0/-22.5 166:-1.0/-18.0/-11.11 163:1.0/16.0/15.0");
}

TEST_F(StockChangeTest, SettlingOrReturningBeyondAHoldingOrAnOpenRowIsRefusedAndChangesNothing)
{
    stockUp();
    const qint64 sent = save({151, "C1", "K1"}, {{"W0", 4, 0}, {"WS", 1, 0, "S1"}});
    ASSERT_EQ(post(sent, 151), 0);
    // Two of the four settled against the row: two stay open on it.
    const QString link = QStringLiteral("UPDATE AAAAAAR SET OrderDetailID = (SELECT MIN(BillDetailID) FROM AAAAAAT WHERE BillID = %1), "
                                        "OrderBillType = 151, OrderMasterID = %1 WHERE BillID = (SELECT MAX(BillID) FROM AAAAABG)")
                             .arg(sent);
    save({152, "C1", "K1"}, {{"W0", 2, 30}});
    server.sql(link);
    ASSERT_EQ(post(server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG")).toLongLong(), 152), 0);
    ASSERT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAT WHERE BillID = %1 AND WareID = 'W0'").arg(sent)).toDouble(), 2);
    // Two more sent on another bill: the client holds 4, the first row has 2 open.
    ASSERT_EQ(post(save({151, "C1", "K1"}, {{"W0", 2, 0}}), 151), 0);
    struct Case
    {
        const char* what;
        Head head;
        QList<Goods> goods;
        int code;
        const char* out1;
        const char* out2;
        QString setup = {};
    };
    const QList<Case> cases = {
        {"settling more than is consigned", {152, "C1", "K1"}, {{"W0", 5, 50}}, -1, "W0", "C1"},
        {"another client's consignment", {152, "C2", "K1"}, {{"W0", 1, 10}}, -1, "W0", "C2"},
        {"back more than is consigned", {153, "C1", "K1"}, {{"W0", 5, 0}}, -1, "W0", "C1"},
        {"returning consigned-in goods never received", {157, "C2", "K1"}, {{"W1", 1, 0}}, -1, "W1", "C2"},
        {"settling consigned-in goods never received", {156, "C2", "K1"}, {{"W1", 1, 10}}, -1, "W1", "C2"},
        {"buying borrowed goods never borrowed", {163, "C1", "K1"}, {{"W0", 1, 10}}, -1, "W0", "C1"},
        {"selling lent goods never lent", {166, "C1", "K1"}, {{"W0", 1, 10}}, -1, "W0", "C1"},
        {"settled past the open row", {152, "C1", "K1"}, {{"W0", 3, 30}}, -58, "W0", "C1", link},
        {"two rows past the open row together", {152, "C1", "K1"}, {{"W0", 1.5, 15}, {"W0", 1, 10}}, -58, "W0", "C1", link},
        {"a serial not consigned to the client", {152, "C1", "K1"}, {{"WS", 1, 30, "S2"}}, -51, "WS", "S2"},
        {"a class as partner", {152, "CX", "K1"}, {{"W0", 1, 10}}, -133, "", "CX"},
        {"no partner", {151, "", "K1"}, {{"W0", 1, 0}}, -133, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 id = save(k.head, k.goods);
        if (!k.setup.isEmpty())
            server.sql(k.setup);
        const QByteArray before = tableHash(server);
        const QVariantList a = postSaved(c, id, k.head.type);
        namespace P = args::PostSavedBill;
        EXPECT_EQ(a.value(P::Result).toInt(), k.code);
        EXPECT_EQ(a.value(P::Out1).toString(), QLatin1String(k.out1));
        EXPECT_EQ(a.value(P::Out2).toString(), QLatin1String(k.out2));
        EXPECT_EQ(tableHash(server), before) << "a refused post changed a table";
    }
}

// Transfers at a new price, cost adjustment and expense allocation: value moves worked by hand from
// stockUp's stock, each reversed and undone.
TEST_F(StockChangeTest, TransfersAtANewPriceCostAdjustmentsAndExpensesMoveTheirHandWorkedValue)
{
    stockUp();
    struct Case
    {
        const char* what;
        Head head;
        QList<Goods> goods;
        const char* lines;
        const char* lots;
        const char* checkSql;
        const char* checked;
        const char* balances;
        QList<Paid> paid = {};
    };
    // W1's lots with their prices: a lot's price follows its value whatever changed it.
    const char* w1Lots = "SELECT group_concat(q, ' ') FROM (SELECT Quantity || '/' || SumTo || '@' || printf('%.2f', Price) AS q FROM "
                         "AAAAAEY WHERE WareID = 'W1' ORDER BY IndexID)";
    const QList<Case> cases = {
        {"137 to the header's store at the bill's price, the difference to the margin", {137, "", "K2", "K1"}, {{"W0", 4, 48}},
         "0000100001:=8.00 0000500002:=8.00", "W0@K1=6/60.00 W0@K2=4/48.00 W1@K1=4/50.00 W3@K1=3/30.00 WS@K1=2/40.00",
         "SELECT group_concat(StockID || '>' || StockID2 || ':' || Quantity || '/' || CostSumTo || '/' || TaxSumTo, ' ') FROM "
         "AAAAAAT WHERE BillType = 137",
         "K1>K2:4.0/40.0/48.0", "0.00/220.00 0.00/0.00"},
        {"223 to a shop below cost", {223, "C1", "K1", "K2"}, {{"W0", 2, 20}}, "0000100001:=-4.00 0000500002:=-4.00",
         "W0@K1=8/80.00 W0@K2=2/24.00 W1@K1=4/50.00 W3@K1=3/30.00 WS@K1=2/40.00",
         "SELECT group_concat(StockID || '>' || StockID2 || ':' || Quantity || '/' || CostSumTo || '/' || TaxSumTo, ' ') FROM "
         "AAAAAAT WHERE BillType = 223",
         "K2>K1:2.0/24.0/20.0", "0.00/220.00 0.00/0.00"},
        {"138 first in first out: the lot two units would draw now worth 30", {138, "", "K1"}, {{"W1", 2, 30}},
         "0000100001:=10.00 0000500002:=10.00", "W0@K1=8/80.00 W0@K2=2/24.00 W1@K1=4/60.00 W3@K1=3/30.00 WS@K1=2/40.00", w1Lots,
         "2.0/30.0@15.00 2.0/30.0@15.00", "0.00/220.00 0.00/0.00"},
        {"138 the posted row keeps the value before and after", {138, "", "K1"}, {{"W0", 4, 36}},
         "0000100001:=-4.00 0000500002:=-4.00", "W0@K1=8/76.00 W0@K2=2/24.00 W1@K1=4/60.00 W3@K1=3/30.00 WS@K1=2/40.00",
         "SELECT Quantity || '/' || CostSumTo || '/' || SumTo FROM AAAAAAT WHERE BillType = 138 AND WareID = 'W0'", "4.0/40.0/36.0",
         "0.00/220.00 0.00/0.00"},
        {"150 an expense over the ware's lots by value, owed to the partner", {150, "C2", "K1"}, {{"W1", 0, 12}},
         "0000100001:=12.00 0000200001:C2=12.00", "W0@K1=8/76.00 W0@K2=2/24.00 W1@K1=4/72.00 W3@K1=3/30.00 WS@K1=2/40.00", w1Lots,
         "2.0/36.0@18.00 2.0/36.0@18.00", "0.00/220.00 0.00/12.00"},
        {"150 on an average ware's pool", {150, "C2", "K2"}, {{"W0", 2, 5}}, "0000100001:=5.00 0000200001:C2=5.00",
         "W0@K1=8/76.00 W0@K2=2/29.00 W1@K1=4/72.00 W3@K1=3/30.00 WS@K1=2/40.00",
         "SELECT printf('%.2f', SumTo) FROM AAAAABG WHERE BillType = 150 ORDER BY BillID DESC LIMIT 1", "5.00", "0.00/220.00 0.00/17.00"},
        {"150 paid 10 in cash with 1 off: the payment and the discount booked, owed only the rest", {150, "C2", "K1"},
         {{"W1", 0, 12}}, "0000100003:C2=-10.00 000040000300006:C2=-1.00 0000100001:=12.00 0000200001:C2=12.00 "
         "0000200001:C2=-10.00 0000200001:C2=-1.00",
         "W0@K1=8/76.00 W0@K2=2/29.00 W1@K1=4/84.00 W3@K1=3/30.00 WS@K1=2/40.00", w1Lots, "2.0/42.0@21.00 2.0/42.0@21.00",
         "0.00/220.00 0.00/18.00", {{1010, "0000100003", 10}, {1011, "000040000300006", 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString before = state();
        const qint64 id = save(k.head, k.goods, k.paid);
        ASSERT_EQ(post(id, k.head.type), 0);
        EXPECT_EQ(lines(id).toStdString(), k.lines);
        EXPECT_NEAR(imbalance(id), 0, 1e-9);
        EXPECT_EQ(lots().toStdString(), k.lots);
        EXPECT_EQ(text(QLatin1String(k.checkSql)).toStdString(), k.checked);
        EXPECT_EQ(balances().toStdString(), k.balances);
        const QString after = state();
        ASSERT_EQ(reverse(id), 0);
        EXPECT_EQ(state().toStdString(), before.toStdString());
        const qint64 copy = server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong();
        ASSERT_EQ(reverse(copy), 0);
        EXPECT_EQ(state().toStdString(), after.toStdString());
    }
}

// What a partner holds as of a day, read as the off-account queries read their outstanding
// figures and a ledger's balance before its first day, agrees with the period figures those
// queries read off the posted rows (sent, settled, repriced, returned) for every day of a
// consignment's life; now is the last day's holding.
TEST_F(StockChangeTest, AHoldingAsOfADayAgreesWithThePostedRowsUpToIt)
{
    stockUp();
    const QList<Head> heads = {{151, "C1", "K1", "", "", "2024-03-06"}, {152, "C1", "K1", "", "", "2024-03-07"},
                               {154, "C1", "", "", "", "2024-03-08"},   {153, "C1", "K1", "", "", "2024-03-09"},
                               {151, "C2", "K1", "", "", "2024-03-09"}, {152, "C1", "K1", "", "", "2024-03-10"}};
    const QList<QList<Goods>> goods = {{{"W0", 4, 0}}, {{"W0", 1, 15}}, {{"W0", 0, 6}}, {{"W0", 1, 0}}, {{"W0", 2, 0}}, {{"W0", 2, 20}}};
    for (qsizetype i = 0; i < heads.size(); ++i)
        ASSERT_EQ(post(save(heads[i], goods[i]), heads[i].type), 0) << heads[i].type;
    // The posted rows' own figures of C1's consignment of W0 up to a day: sent and returned at
    // cost, settled at the holding's value, repriced by the amount.
    auto fromRows = [&](const QString& day) {
        const auto r = server.scalar(QStringLiteral(
            "WITH rows AS (SELECT BillID, BillType, Date, WareID, Quantity, CostSumTo, SumTo FROM AAAAAAT UNION ALL SELECT BillID, "
            "BillType, Date, WareID, Quantity, CostSumTo, SumTo FROM AAAAABB), "
            "mine AS (SELECT R.* FROM rows R JOIN AAAAABG M ON M.BillID = R.BillID WHERE M.ClientID = 'C1' AND R.WareID = 'W0' "
            "AND substr(R.Date, 1, 10) <= ?1) "
            "SELECT printf('%g/%.2f', COALESCE(SUM(q), 0), COALESCE(SUM(v), 0)) FROM ("
            "SELECT -Quantity AS q, -CostSumTo AS v FROM mine WHERE BillType IN (151, 153) "
            "UNION ALL SELECT Quantity, CostSumTo FROM mine WHERE BillType = 152 "
            "UNION ALL SELECT 0, SumTo FROM mine WHERE BillType = 154)"),
            {day});
        return r.toString();
    };
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle()); // the tables' collation
    tarvo::engine::PartnerStock held(db);
    const tarvo::engine::PartnerStock::Key c1{QStringLiteral("00001"), tarvo::engine::holding::kConsignedOut, QStringLiteral("C1"),
                                              QStringLiteral("W0")};
    auto text = [](const tarvo::engine::HoldingFigures& h) { return QString::asprintf("%g/%.2f", h.quantity, h.sumTo); };
    const QStringList expected = {"0/0.00", "4/40.00", "3/30.00", "3/36.00", "2/24.00", "0/0.00"};
    for (int d = 5; d <= 10; ++d) {
        const QString day = QStringLiteral("2024-03-%1").arg(d, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(day.toStdString());
        EXPECT_EQ(text(held.asOf(c1, day)).toStdString(), expected[d - 5].toStdString());
        EXPECT_EQ(fromRows(day).toStdString(), expected[d - 5].toStdString());
    }
    EXPECT_EQ(text(held.of(c1)).toStdString(), "0/0.00");
    // Every consignment of the company as of a day, as the stock status lists it: C2's two from
    // the ninth on, C1's as above.
    auto listed = [&](const QString& day) {
        QStringList out;
        for (const auto& h : held.holdingsAsOf({QStringLiteral("00001"), tarvo::engine::holding::kConsignedOut, {}, {}}, day))
            out << h.key.client + QLatin1Char(':') + h.key.ware + QLatin1Char('=') + text(h.figures);
        return out.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(listed(QStringLiteral("2024-03-08")), "C1:W0=3/36.00");
    EXPECT_EQ(listed(QStringLiteral("2024-03-09")), "C1:W0=2/24.00 C2:W0=2/20.57");
    EXPECT_EQ(listed(QString()), "C1:W0=0/0.00 C2:W0=2/20.57");
}
