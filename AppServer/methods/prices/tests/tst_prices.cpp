// The price methods through a real server: the price list with costs, posted purchase prices and
// drilling; storing one ware's prices and generated prices; bad input; client price tracking from
// posted bills; the seven-point price fluctuation; a client's own ware codes; and what an operator
// without the cost right receives and may overwrite.
#include "../../bills/tests/helper_bills.h"
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using billtest::rowsOf;
using testkit::RawClient;

namespace {

using billtest::kAdmin;
// A ware id is its class id followed by five more digits, so the prefix pattern 00001% reaches the
// class's wares as well. Both ids must keep that form for the drilling checks to hold.
const QString kW1 = QStringLiteral("0000100001");
const QString kW2 = QStringLiteral("0000100002");

// Each test gets its own server, seeded database and connected client, so bills and prices stored
// by one test cannot reach another. The helpers build the positional argument lists the calls
// take. A change in a method's argument order has to be followed here, above all in trackArgs,
// which uses no named places.
class PricesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The figures are chosen for the checks. KL01 has two lots worth 10 and 14 over 2 + 2
        // pieces, giving a cost of 24 / 4 = 6, while XB02 has no stock and zero prices. NodeSum 2
        // makes the first record a class with two wares below it.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 2, 'YL', '饮料');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, Standard, UnitName0, PriceRetail, PrepPrice1, IntoPrice, IntoPriceHis, IntoPrice1)
  VALUES ('0000100001', '00001', 'KL01', '可乐', '330ml', '瓶', 10, 8, 6, 5, 4.5),
         ('0000100002', '00001', 'XB02', '雪碧', '500ml', '瓶', 0, 0, 0, 0, 0);
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '0000100001', '00001', 2, 10), ('00001', '0000100001', '00002', 2, 14);
INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, Telephone) VALUES ('00001', '00000', 'GY', '供应商甲', '555'), ('00002', '00000', 'KH', '客户乙', '');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五');
)"));
        c.openSet(server.accountSet());
    }

    // A posted bill of one goods row (purchases into AAAAAAP, sales into AAAAABB).
    void post(int billId, int type, const QString& date, const QString& ware, const QString& client, double qty, double price,
              const QString& abolish = QString())
    {
        // Sales types have to be listed here. A type left out goes into the purchase rows, where
        // the sales queries would not be expected to find it.
        const QString rows = (type == 115 || type == 121 || type == 226) ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP");
        // Draft 2 makes the bill a posted one, and a filled Abolish, T in these tests, makes it a
        // reversed one. The five texts go in through a single arg call, which fills places 3 to 7
        // together, so the numeric calls after it meet only places 8 to 10. The discount is fixed
        // at 0.9 and the sum is quantity times price.
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, Date, Abolish, CompanyID) VALUES (%1, %2, 2, '%3', '%4', '%5', '00001');"
                                  "INSERT INTO %6 (BillID, BillType, WareID, UnitID, Quantity, TaxPrice, TaxSumTo, Discount) "
                                  "VALUES (%1, %2, '%7', '', %8, %9, %10, 0.9)")
                       .arg(billId).arg(type).arg(client, date, abolish, rows, ware).arg(qty).arg(price).arg(qty * price));
    }

    // Builds a read with no conditions and, unless dates are passed, no period. writeArgs starts
    // from the same list and fills in the prices.
    QVariantList listArgs(const QString& mode, const QString& node, const QString& from = QString(), const QString& to = QString())
    {
        namespace P = args::QueryWarePrices;
        // Every place starts as the number 0, which suits the prices, so each place that holds
        // text has to be overwritten below.
        QVariantList a(P::Count, 0);
        a[P::OperatorID] = kAdmin;
        a[P::CompanyID] = QStringLiteral("00001");
        a[P::Mode] = mode;
        a[P::NodePattern] = node;
        // Relies on the text conditions lying side by side from Code to Unit. A place of another
        // kind put between them would be blanked too.
        for (int i = P::Code; i <= P::Unit; ++i)
            a[i] = QString();
        a[P::From] = from;
        a[P::To] = to;
        // No check in these tests expects -9, so a result the server left untouched cannot pass
        // for an answer.
        a[P::Result] = -9;
        return a;
    }
    // The 19 prices placed in a write call, in the editor's order.
    QVariantList writeArgs(const QString& mode, const QString& ware, const QList<double>& p)
    {
        namespace P = args::QueryWarePrices;
        // For a write the node place carries the bare ware id, without the percent sign a read
        // needs.
        QVariantList a = listArgs(mode, ware);
        // Maps an index in the test's list to its place in the call. Index 0 is the retail price,
        // 1 to 6 the PrepPrices, 7 to 10 the purchase prices, 11 to 13 the minimum, shop and allot
        // prices, and 14 to 18 the member prices. The tests below address prices by these indexes,
        // so the order must not change.
        static const int places[19] = {P::PriceRetail, P::PrepPrice1, P::PrepPrice2, P::PrepPrice3, P::PrepPrice4,
                                       P::PrepPrice5, P::PrepPrice6, P::IntoPrice, P::IntoPrice1, P::IntoPrice2,
                                       P::IntoPrice3, P::MinPrice, P::ShopPrice, P::AllotPrice, P::MemberPrice1,
                                       P::MemberPrice2, P::MemberPrice3, P::MemberPrice4, P::MemberPrice5};
        // A list shorter than 19 is no error: value() gives 0 for each missing price.
        for (int i = 0; i < 19; ++i)
            a[places[i]] = p.value(i);
        return a;
    }
    // Reading takes two steps: the call reports its result, then a fetch on the same client
    // collects the rows. Any result but 0 skips the fetch and gives an empty list, so a caller
    // should check the size before indexing.
    QList<QVariantMap> list(RawClient& cl, const QVariantList& a, int* result)
    {
        *result = cl.result(disp::QueryWarePrices, a);
        return *result == 0 ? rowsOf(cl.fetch(QStringLiteral("QueryProvider"))) : QList<QVariantMap>();
    }
    // The caller owns the returned client. The tests that use it send operator 00001 in place of
    // kAdmin, which the argument helpers fill in by default.
    std::unique_ptr<RawClient> limited(const QString& limit)
    {
        return testkit::loginWithRights(server, c, limit);
    }
    // The four numbers after the unit are purchase price, sale price, purchase discount and sale
    // discount. The mark matters to the PR mode, and the other modes leave it at 0.
    QVariantList trackArgs(const QString& op, const QString& mode, const QString& ware, const QString& client, const QString& unit,
                           double buy = 0, double sell = 0, double bd = 0, double sd = 0, int mark = 0)
    {
        return {op, QStringLiteral("00001"), mode, ware, client, unit, buy, sell, bd, sd, QString(), QString(), 0, 0, mark, -9};
    }

    // The server must be declared before the client: the client's initialiser reads the server's
    // port, and members are destroyed in reverse order, so the client goes first.
    testkit::TestServer server;
    RawClient c{server.port()};
};

TEST_F(PricesTest, ListShowsCostStoredAndPostedPurchasePrices)
{
    int r = 0;
    // No bills exist yet and no period is given, so the purchase prices come from the ware record:
    // 6 as the latest and 5 as the previous one.
    auto rows = list(c, listArgs(QStringLiteral("R"), QStringLiteral("%")), &r);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(rows.size(), 3) << "the class and its two wares under the root";
    EXPECT_EQ(rows[1].value(QStringLiteral("selfid")).toString(), kW1);
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("costprice")).toDouble(), 6) << "24 over 4 pieces of two lots";
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("intoprice")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("intopricehis")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("quantity")).toDouble(), 4);

    // Drilling into the class lists its wares, not the class; a ware lists itself.
    rows = list(c, listArgs(QStringLiteral("R"), QStringLiteral("00001%")), &r);
    ASSERT_EQ(rows.size(), 2);
    rows = list(c, listArgs(QStringLiteral("R"), kW2 + QLatin1Char('%')), &r);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("codename")).toString(), QStringLiteral("XB02"));

    // With a period, the latest and previous posted purchase prices of it; reversed bills and
    // drafts do not count.
    post(1, 112, QStringLiteral("2024-01-05"), kW1, QStringLiteral("00001"), 2, 4);
    // Type 122 counts as a purchase just as 112 does. This is the latest valid bill inside the
    // period asked for below.
    post(2, 122, QStringLiteral("2024-02-05"), kW1, QStringLiteral("00001"), 1, 7);
    post(3, 112, QStringLiteral("2024-02-20"), kW1, QStringLiteral("00001"), 1, 9, QStringLiteral("T"));
    post(4, 112, QStringLiteral("2024-03-20"), kW1, QStringLiteral("00001"), 1, 11);
    // Of the four bills, number 3 is reversed and number 4 falls after 28 February. That leaves 7
    // as the latest price and 4 as the previous one, in place of the stored 6 and 5. XB02 has no
    // bill and shows 0.
    rows = list(c, listArgs(QStringLiteral("R"), QStringLiteral("00001%"), QStringLiteral("2024-01-01"), QStringLiteral("2024-02-28")), &r);
    ASSERT_EQ(r, 0);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("intoprice")).toDouble(), 7);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("intopricehis")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("intoprice")).toDouble(), 0);

    namespace Q = args::QueryWarePriceCompare;
    QVariantList cmp(Q::Count, 0);
    cmp[Q::OperatorID] = kAdmin;
    cmp[Q::CompanyID] = QStringLiteral("00001");
    cmp[Q::Mode] = QStringLiteral("R");
    cmp[Q::NodePattern] = kW1 + QLatin1Char('%');
    for (int i = Q::Code; i <= Q::Unit; ++i)
        cmp[i] = QString();
    cmp[Q::From] = QString();
    cmp[Q::To] = QString();
    cmp[Q::Result] = -9;
    ASSERT_EQ(c.result(disp::QueryWarePriceCompare, cmp), 0);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    // With the period left empty, the comparison still answers from posted bills, not from the
    // stored 6 and 5. The March bill gives 11, and the reversed 9 is passed over, so the previous
    // price is 7.
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("intoprice")).toDouble(), 11);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("intopricehis")).toDouble(), 7);

    // Conditions are contained texts; nothing found is -2; a pattern that is not "%" or id + "%" -1.
    QVariantList a = listArgs(QStringLiteral("R"), QStringLiteral("%"));
    a[args::QueryWarePrices::Specification] = QStringLiteral("500");
    rows = list(c, a, &r);
    ASSERT_EQ(rows.size(), 1);
    // The text has to be matched literally. If it became part of the statement, the OR would let
    // every ware through and the result would be 0 instead of -2.
    a[args::QueryWarePrices::Specification] = QStringLiteral("%' OR 1=1 --");
    EXPECT_EQ(c.result(disp::QueryWarePrices, a), -2);
    // In turn: an id without its percent sign, a percent sign inside the id, a quote in place of
    // an id, and an empty pattern.
    for (const QString& bad : {QStringLiteral("00001"), QStringLiteral("0%1%"), QStringLiteral("'%"), QString()})
        EXPECT_EQ(c.result(disp::QueryWarePrices, listArgs(QStringLiteral("R"), bad)), -1) << bad.toStdString();
}

TEST_F(PricesTest, WritesStoreThePricesOrNothing)
{
    QList<double> p;
    // Prices run from 20 to 38, so each stored value shows which index it came from: 20 plus the
    // index.
    for (int i = 0; i < 19; ++i)
        p << 20 + i;
    ASSERT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("W"), kW2, p)), 0);
    // The columns picked are indexes 0, 1, 6, 7, 10, 11, 13 and 18, which touch each group of
    // prices. Joining them into one text lets a single comparison catch a price stored in the
    // wrong column.
    const QString cols = QStringLiteral("PriceRetail || ',' || PrepPrice1 || ',' || PrepPrice6 || ',' || IntoPrice || ',' || IntoPrice3 "
                                        "|| ',' || minPrice || ',' || AllotPrice || ',' || MemberPrice5");
    auto stored = [&](const QString& w) {
        return server.scalar(QStringLiteral("SELECT %1 FROM AAAAAFT WHERE SelfID = ?").arg(cols), {w}).toString();
    };
    EXPECT_EQ(stored(kW2), QStringLiteral("20.0,21.0,26.0,27.0,30.0,31.0,33.0,38.0"));

    // Generated prices: places of PrepPrice5, PrepPrice6 and the purchase prices are ignored.
    QList<double> g;
    for (int i = 0; i < 19; ++i)
        g << 100 + i;
    ASSERT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("B"), kW2, g)), 0);
    // Indexes 6, 7 and 10 keep 26, 27 and 30 from the first write, while the others take 100 plus
    // their index, such as 111 for the minimum price at index 11.
    EXPECT_EQ(stored(kW2), QStringLiteral("100.0,101.0,26.0,27.0,30.0,111.0,113.0,118.0"));

    // Refused, nothing written: a class, an unknown ware, an unknown mode, a price out of range.
    const QString before = stored(kW1);
    EXPECT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("B"), QStringLiteral("00001"), g)), -1);
    EXPECT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("W"), QStringLiteral("99999"), g)), -1);
    EXPECT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("X"), kW1, g)), -1);
    QList<double> big = g;
    // One hundred million is just outside the range. The value -99999999.9999 below is still
    // accepted, so the range covers negative prices too.
    big[18] = 100000000;
    EXPECT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("W"), kW1, big)), -1);
    big[18] = -99999999.9999;
    big[7] = 1e300;
    EXPECT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("B"), kW1, big)), 0) << "the purchase place is ignored";
    // The purchase price is put back in range because mode W does check it. NaN is then the only
    // reason left for the refusal.
    big[7] = 0;
    big[0] = qQNaN();
    EXPECT_EQ(c.result(disp::QueryWarePrices, writeArgs(QStringLiteral("W"), kW1, big)), -1);
    // The value comes from the accepted B call. The refused W call after it left it in place.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MemberPrice5 FROM AAAAAFT WHERE SelfID = ?"), {kW1}).toDouble(), -99999999.9999);
    EXPECT_NE(before, stored(kW1));
}

TEST_F(PricesTest, WithoutTheCostRightNoCostTravelsAndNoneIsOverwritten)
{
    auto l = limited(testkit::rightsHolding({{521, 1}, {521, 3}, {522, 1}, {461, 1}}));
    int r = 0;
    auto rows = list(*l, listArgs(QStringLiteral("R"), kW1 + QLatin1Char('%')), &r);
    ASSERT_EQ(rows.size(), 1);
    // The fields must be null, not 0, so that a withheld cost cannot be mistaken for a real price
    // of zero. The retail price is no cost and still arrives as 10.
    for (const char* f : {"costprice", "intoprice", "intopricehis", "intoprice1", "intoprice2", "intoprice3"})
        EXPECT_TRUE(rows[0].value(QLatin1String(f)).isNull()) << f;
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("priceretail")).toDouble(), 10);

    // Every price but the retail one is sent as 0, as by an editor that never received the costs.
    // The stored 6 and 4.5 must survive, which shows that the purchase places are skipped for this
    // operator.
    QList<double> p(19, 0.0);
    p[0] = 12;
    QVariantList a = writeArgs(QStringLiteral("W"), kW1, p);
    a[args::QueryWarePrices::OperatorID] = QStringLiteral("00001");
    ASSERT_EQ(l->result(disp::QueryWarePrices, a), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PriceRetail || ',' || IntoPrice || ',' || IntoPrice1 FROM AAAAAFT WHERE SelfID = ?"), {kW1})
                  .toString(),
              QStringLiteral("12.0,6.0,4.5"));

    // Tracking: the purchase price is null in the answer and kept on a write.
    post(1, 112, QStringLiteral("2024-01-05"), kW1, QStringLiteral("00001"), 2, 4);
    // The result is the number of entries added, so 1 is success here and 0 means there was
    // nothing to add.
    ASSERT_EQ(l->result(disp::AddClientWarePrice, {QStringLiteral("00001"), QStringLiteral("00001"), kW1, QStringLiteral("00001"), QString(), -9}), 1);
    ASSERT_EQ(l->result(disp::ClientWarePrice, trackArgs(QStringLiteral("00001"), QStringLiteral("W"), kW1, QStringLiteral("00001"), QString(), 0, 9)), 0);
    ASSERT_EQ(l->result(disp::ClientWarePrice, trackArgs(QStringLiteral("00001"), QStringLiteral("R"), kW1, QString(), QString())), 0);
    rows = rowsOf(l->fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].value(QStringLiteral("costprice")).isNull());
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("sellprice")).toDouble(), 9);
    // The 4 comes from the posted bill. The write above sent a purchase price of 0, which must not
    // replace it.
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT BuyPrice FROM tv_client_ware_price")).toDouble(), 4);

    // Purchase fluctuation: rows, but no prices.
    ASSERT_EQ(l->result(disp::QueryWarePriceFluctuation, {QStringLiteral("00001"), QStringLiteral("00001"), QStringLiteral("B"),
                                                         QStringLiteral("%"), QStringLiteral("%"), -9}),
              0);
    rows = rowsOf(l->fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].value(QStringLiteral("p1")).isNull());
    EXPECT_TRUE(rows[0].value(QStringLiteral("pavg")).isNull());

    // Without the module's rights: refused.
    auto none = limited(testkit::rightsHolding({{529, 1}}));
    EXPECT_EQ(none->result(disp::QueryWarePrices, [&] { QVariantList x = listArgs(QStringLiteral("R"), QStringLiteral("%"));
                                                         x[0] = QStringLiteral("00001"); return x; }()), -1);
    // A price unlike the stored 12 makes a write that slipped through visible in the last check of
    // this test.
    a[args::QueryWarePrices::PriceRetail] = 99;
    EXPECT_EQ(none->result(disp::QueryWarePrices, a), -1);
    EXPECT_EQ(none->result(disp::WareMultiNumber, {QStringLiteral("00001"), QString(), QStringLiteral("00001"), kW1, QStringLiteral("K"),
                                                   QStringLiteral("U"), -9}),
              -1);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT PriceRetail FROM AAAAAFT WHERE SelfID = ?"), {kW1}).toDouble(), 12);
}

TEST_F(PricesTest, TrackingFromPostedBillsEditedMarkedDeleted)
{
    const QString cl = QStringLiteral("00001");
    post(1, 112, QStringLiteral("2024-01-05"), kW1, cl, 2, 4);
    post(2, 112, QStringLiteral("2024-02-05"), kW1, cl, 3, 5);
    post(3, 115, QStringLiteral("2024-02-07"), kW1, cl, 1, 9);
    // The other client's sale is later and dearer, so 99 would show up as the sale price if the
    // client were not part of the look-up.
    post(4, 115, QStringLiteral("2024-02-09"), kW1, QStringLiteral("00002"), 1, 99);
    // With no entries yet, a read answers -101. The same code comes back for an unknown ware and
    // for a second delete.
    EXPECT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("R"), QString(), QString(), QString())), -101);

    ASSERT_EQ(c.result(disp::PrepareClientWarePrice, {kAdmin, cl, kW1, cl, QString(), -9}), 0);
    auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    // The latest bill of each kind counts, with no averaging: the February purchase gives price 5
    // and quantity 3, and the client's own sale gives 9.
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("costprice")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("buyqty")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("sellprice")).toDouble(), 9);
    EXPECT_EQ(rows[0].value(QStringLiteral("selldate")).toString(), QStringLiteral("2024-02-07"));
    EXPECT_EQ(rows[0].value(QStringLiteral("blongname")).toString(), QStringLiteral("供应商甲"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_client_ware_price")).toInt(), 0) << "preparing stores nothing";

    ASSERT_EQ(c.result(disp::AddClientWarePrice, {kAdmin, cl, kW1, cl, QString(), -9}), 1);
    ASSERT_EQ(c.result(disp::AddClientWarePrice, {kAdmin, cl, kW2, cl, QString(), -9}), 0) << "no posted bills, nothing added";
    ASSERT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("W"), kW1, cl, QString(), 4.5, 9.5, 0.95, 0.85)), 0);
    // A write creates the entry if there is none: kW2 was not added above, yet it is the one entry
    // left at the end of the test.
    ASSERT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("W"), kW2, QString(), QString(), 1, 2)), 0)
        << "an entry without a client";
    EXPECT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("W"), QStringLiteral("nope"), cl, QString(), 1, 2)), -101);
    // A price out of range has its own code here, -103, where the price list answers -1.
    EXPECT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("W"), kW1, cl, QString(), 1, 1e9)), -103);
    ASSERT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("PR"), kW1, cl, QString(), 0, 0, 0, 0, 1)), 0);

    // The ware place takes a class id as a prefix. Both entries lie under 00001, but the one for
    // kW2 has no client, so naming the client leaves one row.
    ASSERT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("R"), QStringLiteral("00001"), cl, QString())), 0);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1) << "class prefix and client";
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("costprice")).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("selldiscount")).toDouble(), 0.85);
    EXPECT_EQ(rows[0].value(QStringLiteral("isprint")).toInt(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("pcodename")).toString(), QStringLiteral("KL01"));

    // With ware and client blank and a percent sign in the unit place, the mark, here 0, is
    // applied to all entries at once.
    ASSERT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("PR"), QString(), QString(), QStringLiteral("%"))), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(IsPrint) FROM tv_client_ware_price")).toInt(), 0);
    ASSERT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("D"), kW1, cl, QString())), 0);
    EXPECT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("D"), kW1, cl, QString())), -101);
    EXPECT_EQ(c.result(disp::ClientWarePrice, trackArgs(kAdmin, QStringLiteral("Z"), kW1, cl, QString())), -1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_client_ware_price")).toInt(), 1);
}

TEST_F(PricesTest, FluctuationKeepsTheLastSevenPostedPrices)
{
    const QString cl = QStringLiteral("00001");
    // The price equals the day of the month, so the expected order can be read from the numbers.
    // Purchase types 112 and 224 alternate to show that both feed one series. The day is padded to
    // two digits to make a valid date.
    for (int i = 1; i <= 9; ++i)
        post(i, i % 2 ? 112 : 224, QStringLiteral("2024-01-%1").arg(i, 2, 10, QLatin1Char('0')), kW1, cl, 1, i);
    // Three later bills that must stay out of the first row: a reversed purchase, a sale, and a
    // purchase of another ware from another client. The last one forms the second row.
    post(10, 112, QStringLiteral("2024-01-30"), kW1, cl, 1, 50, QStringLiteral("T"));
    post(11, 115, QStringLiteral("2024-01-30"), kW1, cl, 1, 60);
    post(12, 112, QStringLiteral("2024-01-30"), kW2, QStringLiteral("00002"), 1, 3);
    auto ask = [&](const QString& kind, const QString& wp, const QString& cp) {
        return c.result(disp::QueryWarePriceFluctuation, {kAdmin, QStringLiteral("00001"), kind, wp, cp, -9});
    };
    ASSERT_EQ(ask(QStringLiteral("B"), QStringLiteral("00001%"), QStringLiteral("%")), 0);
    auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 2);
    // This refers into rows, so it must not be used after rows is assigned again below.
    const QVariantMap& m = rows[0];
    EXPECT_EQ(m.value(QStringLiteral("wareid")).toString(), kW1);
    EXPECT_EQ(m.value(QStringLiteral("telephone")).toString(), QStringLiteral("555"));
    // The newest price comes first: p1 is 9 and p7 is 3. Prices 1 and 2 have dropped out.
    for (int i = 1; i <= 7; ++i)
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("p%1").arg(i)).toDouble(), 10 - i);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("pmin")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("pmax")).toDouble(), 9);
    // The average covers only the seven prices kept: 42 / 7 = 6. Over all nine it would be 5, and
    // the minimum would be 1.
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("pavg")).toDouble(), 6);

    ASSERT_EQ(ask(QStringLiteral("S"), kW1 + QLatin1Char('%'), cl + QLatin1Char('%')), 0);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("p1")).toDouble(), 60);
    // Places beyond the last price are null, so one sale fills p1 and leaves p2 empty instead of
    // 0.
    EXPECT_TRUE(rows[0].value(QStringLiteral("p2")).isNull());

    EXPECT_EQ(ask(QStringLiteral("S"), kW2 + QLatin1Char('%'), QStringLiteral("%")), -2);
    EXPECT_EQ(ask(QStringLiteral("X"), QStringLiteral("%"), QStringLiteral("%")), -1);
    EXPECT_EQ(ask(QStringLiteral("B"), QStringLiteral("%%"), QStringLiteral("%")), -1);
}

TEST_F(PricesTest, ClientCodesSetListedCopied)
{
    auto call = [&](const QString& client, const QString& node, const QString& code, const QString& mode) {
        return c.result(disp::WareMultiNumber, {kAdmin, QStringLiteral("00001"), client, node, code, mode, -9});
    };
    const QString a = QStringLiteral("00001"), b = QStringLiteral("00002");
    ASSERT_EQ(call(a, kW1, QStringLiteral(" A-1 "), QStringLiteral("U")), 0);
    ASSERT_EQ(call(a, kW1, QStringLiteral("A-2"), QStringLiteral("U")), 0) << "a second code replaces the first";
    EXPECT_EQ(call(QStringLiteral("%"), kW1, QStringLiteral("A-2"), QStringLiteral("U")), -1);
    EXPECT_EQ(call(a, QStringLiteral("00001"), QStringLiteral("A-2"), QStringLiteral("U")), -1) << "a class has no code";
    EXPECT_EQ(call(a, kW1, QString(), QStringLiteral("Q")), -1);

    // In mode S the result is the number of rows, not 0. The node here is the root, given as
    // kAdmin, and its one row is the class with its two wares.
    ASSERT_EQ(call(a, kAdmin, QString(), QStringLiteral("S")), 1);
    auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("nodesum")).toInt(), 2);
    ASSERT_EQ(call(a, QStringLiteral("00001"), QString(), QStringLiteral("S")), 2);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // In this listing codename1 is the client's code and codename the ware's own. A ware the
    // client has no code for is still listed, with codename1 blank.
    EXPECT_EQ(rows[0].value(QStringLiteral("codename1")).toString(), QStringLiteral("A-2"));
    EXPECT_EQ(rows[0].value(QStringLiteral("codename")).toString(), QStringLiteral("KL01"));
    EXPECT_EQ(rows[1].value(QStringLiteral("codename1")).toString(), QString());
    ASSERT_EQ(call(QStringLiteral("%"), QStringLiteral("%"), QString(), QStringLiteral("SL")), 2);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // With a percent sign for the client, no single client's code applies, so the column is blank
    // even though client 00001 has A-2 for this ware.
    EXPECT_EQ(rows[0].value(QStringLiteral("codename1")).toString(), QString());

    // This mode answers 0 instead of a row count and lists only the wares that have a code. Its
    // codename is the client's code, not the ware's own as in mode S.
    ASSERT_EQ(call(a, QStringLiteral("%"), QString(), QStringLiteral("COPYS")), 0);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("wareid")).toString(), kW1);
    // Listing copies nothing by itself: the caller sends each row back with mode U for the other
    // client. Afterwards both clients hold A-2, so a code may repeat between clients.
    ASSERT_EQ(call(b, rows[0].value(QStringLiteral("wareid")).toString(), rows[0].value(QStringLiteral("codename")).toString(),
                   QStringLiteral("U")),
              0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFV WHERE MultiMode = 1 AND CodeName = 'A-2'")).toInt(), 2);
    ASSERT_EQ(call(b, kW1, QString(), QStringLiteral("U")), 0) << "a blank code removes it";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFV WHERE ClientID = ?"), {b}).toInt(), 0);
}

} // namespace
