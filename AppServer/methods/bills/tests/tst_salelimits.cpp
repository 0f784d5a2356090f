// The sales quantity limits of a delivery to an own shop (222): real deliveries saved, given a
// buyer and posted over the wire (one yesterday, one to another shop, one reversed, one left a
// draft), then one table of asks, each answered by the engine for today and by CheckSaleLimit
// over the wire: each limit, 0 as no limit, a ware without limits, the order of the answers, the
// buyer's count (a blank buyer is one buyer), the day boundary and the kinds not counted.
#include "SaleLimits.h"
#include "helper_bills.h"
#include <QDate>
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Three wares cover the three states a limit can be in: W1 has all four set (5 per bill, 9 per
// day, 5 per buyer a day, 3 at the special price), W2 has no row in tv_sale_limit, and W3 has a
// row of zeros. The expected codes below are worked out from these numbers, so changing one means
// reworking the case tables.
const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('C1', '00000', 'shop one', 0, 0),
  ('C2', '00000', 'shop two', 0, 0);
INSERT INTO AAAAAEO (SelfID, ParentID, LongName, NodeSum, Deleted) VALUES ('K1', '00000', 'warehouse', 0, 0),
  ('K2', '00000', 'shop store', 0, 0);
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, NodeSum, Deleted) VALUES
  ('W1', '00000', 'limited', 0, 0, 0), ('W2', '00000', 'no limits row', 0, 0, 0), ('W3', '00000', 'all limits 0', 0, 0, 0);
INSERT INTO tv_sale_limit (WareID, PerBill, PerDay, PerBuyerDay, SpecialPrice) VALUES ('W1', 5, 9, 5, 3), ('W3', 0, 0, 0, 0);
)";

// Gives each test two ways to the same data: the client c, which goes over the wire, and db, which
// opens the server's database file so that the engine can be called directly with a day of the
// test's choosing.
class SaleLimits : public ::testing::Test
{
protected:
    // The fixture rows go in before the client opens the account set. The SQL functions are
    // installed on db's own handle, because this connection is separate from the server's.
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
    }

    // Gives an unset argument the empty value of its declared kind, so that the save helper only
    // has to fill the positions that matter to a test. The return after the switch is reached only
    // by a kind outside the four listed.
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
    // A bill saved over the wire as the stock-change form saves it (from K1 into K2 for a 222,
    // into K1 otherwise): rows of W1 with their buyers.
    qint64 save(int type, const char* client, const QString& date, const QList<QPair<double, QString>>& rows)
    {
        // Positions are counted from 1 in the engine's table and from 0 in the list, hence the -
        // 1. The blanks must go in first, since the assignments below overwrite some of them.
        QVariantList m(tarvo::engine::kMasterArgs);
        for (const auto& p : tarvo::engine::masterPositions())
            m[p.position - 1] = blank(p);
        m[0] = kAdmin;
        m[1] = QStringLiteral("00001");
        m[3] = date;
        m[6] = type;
        m[9] = QLatin1String(client);
        m[10] = QStringLiteral("E1");
        // Positions 11 and 12 hold the two warehouses. A 222 takes goods out of K1 and needs both;
        // other types name K1 alone and leave the second empty. The rows copy both values from
        // here, so master and rows agree.
        m[11] = type == 222 ? QStringLiteral("K2") : QStringLiteral("K1");
        m[12] = type == 222 ? QStringLiteral("K1") : QString();
        m[18] = 1;
        m[19] = QStringLiteral("D");
        m[53] = -9;
        // The bill's id comes back in the same position that carried -9. The rows and their memos
        // below are tied to the bill by it.
        const qint64 id = c.call(disp::SaveBillMaster, m).answer.args.value(53).toLongLong();
        EXPECT_GT(id, 0);
        for (const auto& [q, buyer] : rows) {
            QVariantList r(tarvo::engine::kRowArgs);
            for (const auto& p : tarvo::engine::rowPositions())
                r[p.position - 1] = blank(p);
            r[0] = kAdmin;
            r[1] = QStringLiteral("00001");
            r[2] = id;
            r[4] = QLatin1String(client);
            r[6] = m[11];
            r[7] = m[12];
            r[8] = QStringLiteral("W1");
            r[11] = q;
            r[19] = -9999;
            r[21] = r[32] = q * 10;
            r[30] = 1001;
            r[66] = -9;
            r[67] = -9;
            // Two positions come back changed: 66 holds the id of the saved row, which the memo
            // call needs, and 67 the result, 0 on success.
            const QVariantList a = c.call(disp::SaveBillDetail, r).answer.args;
            EXPECT_EQ(a.value(67).toInt(), 0);
            // An unnamed buyer gets no memo call at all, so the "unnamed" cases also cover rows
            // for which no buyer was ever sent.
            if (!buyer.isEmpty()) {
                QVariantList memo{kAdmin, QStringLiteral("00001"), id, a.value(66), type};
                // Ten memo texts are sent and only the second is filled; it is the one read back
                // as MemoField2.
                for (int i = 0; i < 10; ++i)
                    memo << (i == 1 ? buyer : QString());
                memo << -9;
                EXPECT_EQ(c.call(disp::SaveRowMemos, memo).answer.args.value(args::SaveRowMemos::Result).toInt(), 0);
            }
        }
        return id;
    }
    // Saves and posts in one go, then looks up the posted bill as the highest BillID of its type
    // with Draft = 2. It returns that id and not the draft's, and the reversal below works on it.
    // The lookup holds only while the bill just posted has the highest id of its type.
    qint64 post(int type, const char* client, const QString& date, const QList<QPair<double, QString>>& rows)
    {
        const qint64 id = save(type, client, date, rows);
        EXPECT_EQ(postSaved(c, id, type).value(args::PostSavedBill::Result).toInt(), 0) << type;
        return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 2 AND BillType = %1").arg(type)).toLongLong();
    }
    // Puts the same question as checkSaleLimit through the server. The call carries no date, so
    // its answer can be compared with the engine's only for today.
    int overTheWire(int kind, const char* ware, const char* client, bool special, double q, const QString& buyer)
    {
        return c.call(disp::CheckSaleLimit, {kAdmin, QStringLiteral("00001"), kind, QLatin1String(ware), QLatin1String(client),
                                             special ? 1 : 0, q, buyer, -9})
            .answer.args.value(args::CheckSaleLimit::Result)
            .toInt();
    }

    // The order of these members matters: c is built from server.port(), so server must come
    // first, and on destruction the two connections go before the server does.
    testkit::TestServer server;
    testkit::RawClient c{server.port()};
    tarvo::Db db;
};

} // namespace

// Posts a known set of deliveries, then asks about further quantities without saving them, so that
// the cases don't influence each other. When several limits are passed, the answer is the first in
// the order bill, day, buyer, special price.
TEST_F(SaleLimits, EachLimitInItsOrderAgainstTheShopsDeliveriesOfTheDay)
{
    const QDate today = QDate::currentDate();
    const QString day = today.toString(Qt::ISODate), yesterday = today.addDays(-1).toString(Qt::ISODate);
    post(131, "C1", yesterday, {{100, QString()}});   // the warehouse's stock
    // Shop one today: 3 to 张三 and 2 to nobody named. Not counted: yesterday's 6, another
    // shop's 4, a reversed 5 and a draft's 5.
    post(222, "C1", day, {{3, QStringLiteral("张三")}, {2, QString()}});
    // Six pieces pass both the bill's 5 and the buyer's 5, yet post expects success: the limits
    // answer a question and don't stop a posting here.
    post(222, "C1", yesterday, {{6, QStringLiteral("张三")}});
    post(222, "C2", day, {{4, QString()}});
    const qint64 reversed = post(222, "C1", day, {{5, QStringLiteral("李四")}});
    // A hard stop, because a delivery left unreversed would add 5 to the shop's count and upset
    // nearly all the cases below.
    ASSERT_EQ(c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), reversed, QString(), QString(), QString(), QString(), -9})
                  .answer.args.value(7)
                  .toInt(),
              0);
    save(222, "C1", day, {{5, QStringLiteral("李四")}});
    // The buyer's count rests on this text, so the test stops here if it got lost. Quantity 3
    // picks out a single row, as no other delivery has that quantity.
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT MemoField2 FROM AAAAAAU U JOIN AAAAAAT T ON T.BillDetailID = U.BillDetailID "
                                           "WHERE T.Quantity = 3 AND T.BillType = 222"))
                  .toString(),
              QStringLiteral("张三"))
        << "the buyer travels with the posted row";
    // The engine is asked with the company as it stands on a posted delivery, while the wire call
    // passes '00001'. Equal answers need both to mean the same company.
    const QString company = server.scalar(QStringLiteral("SELECT CompanyID FROM AAAAABG WHERE BillType = 222 LIMIT 1")).toString();

    // W1: per bill 5, per day 9, per buyer a day 5, special price 3.
    struct Case
    {
        const char* what;
        // 2 asks about deliveries and 0 about the till's sales; other kinds are refused with -100.
        int kind;
        const char* ware;
        const char* client;
        bool special;
        double quantity;
        const char16_t* buyer;
        // 0 allows the quantity; -1, -2, -3 and -4 name the limit passed: bill, day, buyer,
        // special price.
        int expected;
    };
    // Shop one stands at 3 + 2 = 5 today. Four more make 9, which is allowed, and five make 10, so
    // -2. The buyer who has 3 gets -3 for 3 more (6 over 5), although the day's 8 would pass. The
    // unnamed have 2, so 3 more fit and 4 don't. Shop two has 4, so 5 more just reach 9. Kind 3 is
    // refused even for W2, which has no limits.
    const Case cases[] = {
        {"up to the day's limit", 2, "W1", "C1", false, 4, u"李四", 0},
        {"past the day's limit", 2, "W1", "C1", false, 5, u"李四", -2},
        {"past the bill's limit first", 2, "W1", "C1", false, 6, u"李四", -1},
        {"a buyer's earlier deliveries count", 2, "W1", "C1", false, 3, u"张三", -3},
        {"the buyer's name as typed, trimmed", 2, "W1", "C1", false, 3, u" 张三 ", -3},
        {"the unnamed are one buyer: up to it", 2, "W1", "C1", false, 3, u"", 0},
        {"the unnamed are one buyer: past it", 2, "W1", "C1", false, 4, u"", -3},
        {"past the special-price limit", 2, "W1", "C1", true, 4, u"李四", -4},
        {"up to the special-price limit", 2, "W1", "C1", true, 3, u"李四", 0},
        {"the day's limit before the special price", 2, "W1", "C1", true, 5, u"张三", -2},
        {"the bill's limit before the special price", 2, "W1", "C1", true, 6, u"李四", -1},
        {"another shop counts its own", 2, "W1", "C2", false, 5, u"李四", 0},
        {"a ware without limits", 2, "W2", "C1", true, 1000, u"", 0},
        {"limits of 0 are none", 2, "W3", "C1", true, 1000, u"", 0},
        {"the till counts its own sales, not deliveries", 0, "W1", "C1", false, 5, u"李四", 0},
        {"nor any other kind", 1, "W1", "C1", false, 1, u"", -100},
        {"nor any other kind", 3, "W2", "C1", false, 1, u"", -100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tarvo::engine::SaleLimitAsk a;
        a.kind = k.kind;
        a.company = company;
        a.ware = QLatin1String(k.ware);
        a.client = QLatin1String(k.client);
        a.special = k.special;
        a.quantity = k.quantity;
        a.buyer = QString::fromUtf16(k.buyer);
        // The buyer goes in untrimmed here, so the engine itself has to trim the name; the server
        // can't have done it beforehand.
        EXPECT_EQ(tarvo::engine::checkSaleLimit(db, a, today), k.expected);
        EXPECT_EQ(overTheWire(k.kind, k.ware, k.client, k.special, k.quantity, a.buyer), k.expected);
    }

    // The day boundary: the day asked about counts its own deliveries only.
    tarvo::engine::SaleLimitAsk a;
    // These asks go to the engine alone, since only there can the day be chosen. The one ask is
    // reused, with just the quantity and buyer changing between checks.
    a.kind = 2;
    a.company = company;
    a.ware = QStringLiteral("W1");
    a.client = QStringLiteral("C1");
    a.buyer = QStringLiteral("李四");
    a.quantity = 5;
    // 5 is exactly the bill's and the buyer's limit, so a single piece carried over from today
    // would turn this into a refusal.
    EXPECT_EQ(tarvo::engine::checkSaleLimit(db, a, today.addDays(1)), 0) << "tomorrow starts from nothing";
    a.quantity = 4;
    // 6 + 4 = 10 is over the day's 9. This buyer took nothing yesterday, so the refusal can come
    // only from the shop's total.
    EXPECT_EQ(tarvo::engine::checkSaleLimit(db, a, today.addDays(-1)), -2) << "yesterday had its 6";
    a.buyer = QStringLiteral("张三");
    a.quantity = 1;
    // The day stands at 6 + 1 = 7 and passes; the buyer's own 7 is over 5.
    EXPECT_EQ(tarvo::engine::checkSaleLimit(db, a, today.addDays(-1)), -3) << "张三 took 6 yesterday";
}

// The till's kind against its own records of the day: sealed (stored, merged, the copy of a posted
// sale) count; an open record, a hung-up bill, a return, another client's, yesterday's, another
// company's and the money rows do not.
TEST_F(SaleLimits, TheTillsKindCountsTheDaysSealedSales)
{
    const QDate today = QDate::currentDate();
    const QString day = today.toString(Qt::ISODate), yesterday = today.addDays(-1).toString(Qt::ISODate);
    struct Record
    {
        // The id serves for the bill and also for its goods row; the money row takes id + 100 to
        // stay clear of the others.
        int id, type, draft;
        const char* client;
        QString date;
        const char* company;
        double quantity;
        const char16_t* buyer;
    } records[] = {
        {1, 117, 3, "C1", day, "00001", 2, u"张三"},     // stored
        {2, 117, 2, "C1", day, "00001", 1, u""},         // merged by the closing
        {3, 117, -100, "C1", day, "00001", 1, u"张三"},  // the copy of a posted sale
        {4, 117, 1003, "C1", day, "00001", 50, u"张三"}, // open: not yet kept
        {5, 117, 4, "C1", day, "00001", 50, u"张三"},    // hung up
        {6, 118, 3, "C1", day, "00001", 50, u"张三"},    // a return
        {7, 117, 3, "C2", day, "00001", 50, u"张三"},    // another client
        {8, 117, 3, "C1", yesterday, "00001", 50, u"张三"},
        {9, 117, 3, "C1", day, "00002", 50, u"张三"},
    };
    // The rows are written straight into the tables to get each Draft state without running the
    // till. Records that must not count carry 50, as does each money row, so counting even one
    // would break the day's 9 and show up at once.
    for (const Record& r : records) {
        server.sql(QStringLiteral("INSERT INTO AAAAABK (BillID, BillType, Draft, Date, ClientID, CompanyID) VALUES (%1, %2, %3, '%4', '%5', '%6');"
                                  "INSERT INTO AAAAAAZ (BillDetailID, BillID, WareID, Quantity, Orientation) VALUES (%1, %1, 'W1', %7, 1001), "
                                  "(%1 + 100, %1, '', 50, 1010);"
                                  "INSERT INTO AAAAABA (BillDetailID, BillID, BillType, MemoField2) VALUES (%1, %1, %2, '%8')")
                       .arg(r.id)
                       .arg(r.type)
                       .arg(r.draft)
                       .arg(r.date, QLatin1String(r.client), QLatin1String(r.company))
                       .arg(r.quantity)
                       .arg(QString::fromUtf16(r.buyer)));
    }
    // W1: per bill 5, per day 9, per buyer a day 5, special price 3; 4 sold today, 3 of them to 张三.
    struct Case
    {
        const char* what;
        double quantity;
        const char16_t* buyer;
        // With 4 sold today, 3 of them to one buyer and 1 to nobody named: 4 + 5 = 9 is allowed,
        // the buyer's 3 + 2 = 5 fits and 3 + 3 = 6 doesn't, and the unnamed 1 + 4 fits while 1 + 5
        // gives -3, the day's 9 being reached but not passed.
        int expected;
    } cases[] = {
        {"up to the day's limit", 5, u"李四", 0},
        {"past the bill's limit first", 5.5, u"李四", -1},
        {"the buyer's sales of the day", 2, u"张三", 0},
        {"past the buyer's", 3, u"张三", -3},
        {"the unnamed buyer's one", 4, u"", 0},
        {"past the unnamed buyer's", 5, u"", -3},
    };
    tarvo::engine::SaleLimitAsk a;
    a.kind = 0;
    a.company = QStringLiteral("00001");
    a.ware = QStringLiteral("W1");
    a.client = QStringLiteral("C1");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a.quantity = k.quantity;
        a.buyer = QString::fromUtf16(k.buyer);
        EXPECT_EQ(tarvo::engine::checkSaleLimit(db, a, today), k.expected);
        EXPECT_EQ(overTheWire(0, "W1", "C1", false, k.quantity, a.buyer), k.expected);
    }
    a.quantity = 5;
    a.buyer = QStringLiteral("李四");
    a.ware = QStringLiteral("W1");
    // With the bill's limit off, 5.5 gets as far as the day's check: 4 + 5.5 = 9.5. It is over the
    // buyer's 5 as well, but the day is answered first.
    server.sql(QStringLiteral("UPDATE tv_sale_limit SET PerBill = 0 WHERE WareID = 'W1'"));
    a.quantity = 5.5;
    EXPECT_EQ(tarvo::engine::checkSaleLimit(db, a, today), -2) << "4 sold and 5.5 more pass the day's 9";
}

// The list's methods: a ware's limits stored, changed and removed (all 0); a class or a missing
// ware -1, a negative limit -2, each changing nothing; an operator without right 532 neither
// reads nor writes them. The purchase-price check answers whether a price is below the ware's
// purchase price (its IntoPrice, else its lots' average), and shows that price only with 529.
TEST_F(SaleLimits, TheListsMethodsAndThePurchasePriceCheck)
{
    // Hides the fixture's save within this test. The four numbers go in the order bill, day, buyer
    // a day, special price, and the connection is a parameter so that both operators can use it.
    auto save = [&](RawClient& on, const QString& op, const char* ware, double a, double b, double c2, double d) {
        return on.result(disp::SaveSaleLimit, {op, QStringLiteral("00001"), QLatin1String(ware), a, b, c2, d, -9});
    };
    // Joins the four limits into one text for comparison. A ware without a row gives an empty
    // text, which is how removal is told apart from stored zeros.
    auto stored = [&](const char* ware) {
        return server.scalar(QStringLiteral("SELECT PerBill || '/' || PerDay || '/' || PerBuyerDay || '/' || SpecialPrice FROM tv_sale_limit "
                                            "WHERE WareID = '%1'").arg(QLatin1String(ware))).toString();
    };
    // NodeSum 1 is what sets the class apart from the wares, which have 0.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, NodeSum) VALUES ('CLS', '00000', 'a class', 1)"));
    EXPECT_EQ(save(c, kAdmin, "W2", 1, 2, 3, 4), 0);
    EXPECT_EQ(stored("W2"), QStringLiteral("1.0/2.0/3.0/4.0"));
    // A second save replaces all four values. The row stays because one limit is still above 0.
    EXPECT_EQ(save(c, kAdmin, "W2", 0, 2, 0, 0), 0);
    EXPECT_EQ(stored("W2"), QStringLiteral("0.0/2.0/0.0/0.0"));
    // Taken while W2 still has a row, so a refused negative limit that overwrote it would change
    // the digest.
    const QByteArray before = server.rowsDigest();
    struct Bad
    {
        const char* ware;
        double perBill;
        int code;
    } bad[] = {{"CLS", 1, -1}, {"NONE", 1, -1}, {"W2", -1, -2}};
    for (const Bad& b : bad)
        EXPECT_EQ(save(c, kAdmin, b.ware, b.perBill, 0, 0, 0), b.code) << b.ware;
    EXPECT_EQ(server.rowsDigest(), before) << "refused: nothing changed";
    // The result is the number of rows, and W3 counts although its limits are all 0. This has to
    // come before W2's row is removed below.
    EXPECT_EQ(c.result(disp::QuerySaleLimits, {kAdmin, QStringLiteral("00001"), -9}), 3) << "W1, W2, W3";
    EXPECT_EQ(save(c, kAdmin, "W2", 0, 0, 0, 0), 0);
    EXPECT_EQ(stored("W2"), QString()) << "all 0: no limits";

    // Sets up both sources of a purchase price: W1 gets an IntoPrice of 5, W2 a lot of 4 pieces
    // worth 30, so 7.5 each. W3 gets neither.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', 'clerk two');"
                              "INSERT INTO AAAAACV (PersonID) VALUES ('00007');"
                              "UPDATE AAAAAFT SET IntoPrice = 5 WHERE SelfID = 'W1';"
                              "INSERT INTO AAAAAEY (WareID, StockID, CompanyID, Quantity, SumTo) VALUES ('W2', 'K1', '00001', 4, 30)"));
    // The second operator needs a connection of its own, because c goes on asking as the
    // administrator in the price loop.
    RawClient other(server.port());
    other.checkSet(server.accountSet());
    ASSERT_EQ(other.login(QStringLiteral("00007"), QString()), 0);
    const QString op = QStringLiteral("00007");
    // Taken after the login, so that only the two refused calls lie between it and the comparison.
    const QByteArray untouched = server.rowsDigest();
    EXPECT_EQ(other.result(disp::QuerySaleLimits, {op, QStringLiteral("00001"), -9}), disp::kNoRight);
    EXPECT_EQ(save(other, op, "W1", 1, 1, 1, 1), disp::kNoRight);
    EXPECT_EQ(server.rowsDigest(), untouched);

    struct Price
    {
        const char* ware;
        double price;
        // 1 for below, 0 for not below, -1 for an unknown ware. Below is strict: 4.99 against 5
        // gives 1, and 5 against 5 gives 0. W3 has no purchase price, so 0 is compared with 0 and
        // isn't below.
        int below;
        double shown;   // to the administrator
    } prices[] = {{"W1", 4.99, 1, 5}, {"W1", 5, 0, 5}, {"W2", 7, 1, 7.5}, {"W2", 7.5, 0, 7.5}, {"W3", 0, 0, 0}, {"NONE", 1, -1, -1}};
    for (const Price& p : prices) {
        // Position 4 brings back the answer and position 5 the price. For an unknown ware the
        // administrator's price isn't compared, so the -1 in that row's last column is only a
        // filler.
        const QVariantList a = c.call(disp::CheckPurchasePrice, {kAdmin, QStringLiteral("00001"), QLatin1String(p.ware), p.price, -9, QString()}).answer.args;
        EXPECT_EQ(a.value(4).toInt(), p.below) << p.ware << " " << p.price;
        if (p.below >= 0)
            EXPECT_DOUBLE_EQ(a.value(5).toDouble(), p.shown) << p.ware << " " << p.price;
        // The same question from the operator without 529 must give the same verdict, but "..." in
        // place of the price, for the unknown ware too.
        const QVariantList o = other.call(disp::CheckPurchasePrice, {op, QStringLiteral("00001"), QLatin1String(p.ware), p.price, -9, QString()}).answer.args;
        EXPECT_EQ(o.value(4).toInt(), p.below) << "the answer without 529 too";
        EXPECT_EQ(o.value(5).toString(), QStringLiteral("...")) << "but not the price";
    }
}
