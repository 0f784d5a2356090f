// The sales breakdowns over the wire on the sales fixture and its invoicing and transfer
// additions (testkit/SalesFixture.h): the sales and allot-out tree, the invoicing lines and one
// day's purchases, sales and stock, each figure worked out by hand from the fixture's bills.
#include "RawClient.h"
#include "SalesFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

class SalesBreakdowns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0) << "the fixture's bills are posted and S3 reversed";
        transfer = testkit::addInvoicingAndTransfer(server, fx);
        ASSERT_GT(transfer, 0) << "the transfer is posted";
        c.openSet(server.accountSet());
    }
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
        QVariantMap of(const QString& field, const QString& value) const
        {
            for (const QVariantMap& m : rows)
                if (m.value(field.toLower()).toString() == value)
                    return m;
            return {};
        }
        QVariantMap of(const QString& id) const { return of(QStringLiteral("SelfID"), id); }
    };
    Answer answer(RawClient& r, int method, const QVariantList& a)
    {
        Answer out;
        out.result = r.result(method, a);
        out.rows = rowsOf(r.fetch(QStringLiteral("QueryProvider")));
        return out;
    }
    struct Allot
    {
        QString day, weekFrom, weekTo, monthFrom, monthTo;
        int type = 136;
        QString store = QStringLiteral("00000");
    };
    Answer allot(const Allot& k, RawClient* who = nullptr)
    {
        const QString none = QStringLiteral("00000");
        return answer(who ? *who : c, disp::QuerySaleAllotAnalysis,
                      {who ? QStringLiteral("00001") : none, fx.company, 1, QString(), k.type, none, none, none, k.store, k.weekFrom, k.weekTo,
                       k.monthFrom, k.monthTo, -9});
    }
    Answer invoices(int mode, int red, const QString& client = QString(), RawClient* who = nullptr, const QString& from = QStringLiteral("2025-01-01"),
                    const QString& to = QStringLiteral("2025-12-31"))
    {
        return answer(who ? *who : c, disp::QueryInvoiceStat,
                      {who ? QStringLiteral("00001") : QStringLiteral("00000"), fx.company, 1, client, from, to, red, mode, -9});
    }
    Answer day(const QString& date, int filter, RawClient* who = nullptr)
    {
        return answer(who ? *who : c, disp::QueryBuySaleStockDay, {who ? QStringLiteral("00001") : QStringLiteral("00000"), fx.company, date, filter, -9});
    }
    static double num(const QVariantMap& m, const char* field) { return m.value(QString::fromLatin1(field).toLower()).toDouble(); }
    std::unique_ptr<RawClient> clerk(std::initializer_list<std::pair<int, int>> rights)
    {
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
        return testkit::loginWithRights(server, c, testkit::rightsHolding(rights));
    }

    testkit::TestServer server;
    testkit::SalesFixture fx;
    qint64 transfer = 0;
    RawClient c{server.port()};
};

TEST_F(SalesBreakdowns, SalesAndAllotOutPerWareAndClassOverTheWholeTree)
{
    // July 10th: the week is Sunday 07-06 to Saturday 07-12. W1: S2 2 for 32, R1 -1 for -15; W3:
    // S2 1 for 30 and the transfer's 2 out at cost 20 each; S3 (W2) and its copy count nothing.
    // The month brings nothing more. The year: W1 5 for 77, W2 2 for 20, W3 1 for 30. Prices: P1's
    // purchase prices, the latest sale's price (S2 for W1, W3; S1 for W2).
    const Answer a = allot({QStringLiteral("2025-07-10"), QStringLiteral("2025-07-06"), QStringLiteral("2025-07-12"), QStringLiteral("2025-07-01"),
                            QStringLiteral("2025-07-31")});
    EXPECT_EQ(a.result, 5) << "two classes and three wares";
    ASSERT_EQ(a.rows.size(), 5);
    struct Row
    {
        QString id;
        double weekQ, weekS, monthQ, monthS, yearQ, yearS, into, sale, stock, outQ, outS;
    };
    const Row rows[] = {
        {fx.c1, 1, 17, 1, 17, 7, 97, 0, 0, 13, 0, 0},
        {fx.w1, 1, 17, 1, 17, 5, 77, 8, 16, 5, 0, 0},
        {fx.w2, 0, 0, 0, 0, 2, 20, 5, 10, 8, 0, 0},
        {fx.c2, 1, 30, 1, 30, 1, 30, 0, 0, 4, 2, 40},
        {fx.w3, 1, 30, 1, 30, 1, 30, 20, 30, 4, 2, 40},
    };
    for (const Row& r : rows) {
        const QVariantMap m = a.of(r.id);
        const std::string id = r.id.toStdString();
        ASSERT_FALSE(m.isEmpty()) << id;
        EXPECT_DOUBLE_EQ(num(m, "WEEKQUANTITY"), r.weekQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "WEEKSumTo"), r.weekS) << id;
        EXPECT_DOUBLE_EQ(num(m, "MONTHQUANTITY"), r.monthQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "MONTHSumTo"), r.monthS) << id;
        EXPECT_DOUBLE_EQ(num(m, "YearQuantity"), r.yearQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "YearSumTo"), r.yearS) << id;
        EXPECT_DOUBLE_EQ(num(m, "IntoPrice"), r.into) << id;
        EXPECT_DOUBLE_EQ(num(m, "PrepPrice1"), r.sale) << id;
        EXPECT_DOUBLE_EQ(num(m, "Quantity"), r.stock) << id;
        EXPECT_DOUBLE_EQ(num(m, "WEEKOUTQUANTITY"), r.outQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "WEEKOUTSumTo"), r.outS) << id;
        EXPECT_DOUBLE_EQ(num(m, "MONTHOUTQUANTITY"), r.outQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "MONTHOUTSumTo"), r.outS) << id;
    }
    EXPECT_EQ(a.of(fx.w1).value(QStringLiteral("parentid")).toString(), fx.c1);
    EXPECT_EQ(num(a.of(fx.c1), "NodeSum"), 1);

    // One store: the transfer left K, so K shows it out and its stock; K2 received, nothing out.
    Allot k{QStringLiteral("2025-07-10"), QStringLiteral("2025-07-06"), QStringLiteral("2025-07-12"), QStringLiteral("2025-07-01"),
            QStringLiteral("2025-07-31")};
    k.store = fx.store;
    const Answer own = allot(k);
    EXPECT_DOUBLE_EQ(num(own.of(fx.w3), "WEEKOUTQUANTITY"), 2);
    EXPECT_DOUBLE_EQ(num(own.of(fx.w3), "Quantity"), 2);
    EXPECT_DOUBLE_EQ(num(own.of(fx.w3), "WEEKSumTo"), 30);
    k.store = testkit::kSecondStore;
    const Answer second = allot(k);
    EXPECT_DOUBLE_EQ(num(second.of(fx.w3), "WEEKOUTQUANTITY"), 0);
    EXPECT_DOUBLE_EQ(num(second.of(fx.w3), "Quantity"), 2);
    EXPECT_DOUBLE_EQ(num(second.of(fx.w3), "WEEKSumTo"), 0) << "nothing was sold from K2";
    // No price-changing transfer was made.
    k.store = QStringLiteral("00000");
    k.type = 137;
    EXPECT_DOUBLE_EQ(num(allot(k).of(fx.w3), "MONTHOUTQUANTITY"), 0);

    // A ware never bought nor sold shows its own prices.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, IntoPrice, PrepPrice1) VALUES "
                              "('0000200009', '00002', 0, 'W9', '新品', 7, 9)"));
    const QVariantMap fresh = allot(k).of(QStringLiteral("0000200009"));
    EXPECT_DOUBLE_EQ(num(fresh, "IntoPrice"), 7);
    EXPECT_DOUBLE_EQ(num(fresh, "PrepPrice1"), 9);
}

TEST_F(SalesBreakdowns, TheDaysOfAllotOutAreComparedAsText)
{
    // A sale on February's last day falls in a month that closes on "-31"; March's first does not.
    ASSERT_GT(testkit::postSalesBill(server, 115, QStringLiteral("2025-02-28"), fx.b, {{fx.w2, 1, 10}}), 0);
    struct Case
    {
        const char* name;
        Allot a;
        double w2Week, w2Month, w1Month;
    };
    const Case cases[] = {
        // Wednesday 03-05: Sunday 03-02 to Saturday 03-08 holds S1.
        {"March", {"", "2025-03-02", "2025-03-08", "2025-03-01", "2025-03-31"}, 2, 2, 4},
        {"February to its -31", {"", "2025-02-23", "2025-03-01", "2025-02-01", "2025-02-31"}, 1, 1, 0},
        {"a week across two months", {"", "2025-02-23", "2025-03-05", "2025-03-01", "2025-03-31"}, 3, 2, 4},
    };
    for (const Case& k : cases) {
        const Answer a = allot(k.a);
        EXPECT_DOUBLE_EQ(num(a.of(fx.w2), "WEEKQUANTITY"), k.w2Week) << k.name;
        EXPECT_DOUBLE_EQ(num(a.of(fx.w2), "MONTHQUANTITY"), k.w2Month) << k.name;
        EXPECT_DOUBLE_EQ(num(a.of(fx.w1), "MONTHQUANTITY"), k.w1Month) << k.name;
    }
}

TEST_F(SalesBreakdowns, InvoicingLinesWithWhatIsLeftToInvoice)
{
    struct Line
    {
        qint64 bill;
        QString ware;
        double amount, invoiced;
        QString abolish;
    };
    auto lines = [](const Answer& a) {
        QStringList out;
        for (const QVariantMap& m : a.rows)
            out << QStringLiteral("%1/%2=%3-%4%5")
                       .arg(m.value(QStringLiteral("billid")).toString(), m.value(QStringLiteral("pcodename")).toString())
                       .arg(num(m, "SumTo"))
                       .arg(num(m, "InvoiceSumTo"))
                       .arg(m.value(QStringLiteral("oldabolish")).toString());
        return out.join(QLatin1Char(' '));
    };
    const QString s1 = QString::number(fx.s1), s2 = QString::number(fx.s2), r1 = QString::number(fx.r1), s3 = QString::number(fx.s3);
    const qint64 copy = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 115 AND OldAbolish = 'T' AND BillID <> %1")
                                          .arg(fx.s3))
                            .toLongLong();
    // Sales without reversed bills, in date order: S1's two lines (W1 invoiced 60 of 60), S2's, R1.
    const Answer sales = invoices(1, 1);
    EXPECT_EQ(sales.result, 5);
    EXPECT_EQ(lines(sales), QStringLiteral("%1/W1=60-60F %1/W2=20-0F %2/W1=32-0F %2/W3=30-0F %3/W1=15-0F").arg(s1, s2, r1));
    const QVariantMap w1 = sales.rows.value(0);
    EXPECT_EQ(w1.value(QStringLiteral("invoiceno")).toString(), QStringLiteral("F001"));
    EXPECT_DOUBLE_EQ(num(w1, "InvoiceTotal"), 80);
    EXPECT_DOUBLE_EQ(num(w1, "UnInvoiceSumTo"), 0);
    EXPECT_DOUBLE_EQ(num(sales.rows.value(1), "UnInvoiceSumTo"), 20);
    EXPECT_DOUBLE_EQ(num(sales.rows.value(1), "UnTicketSumTo"), 20) << "no row carries a ticket amount";
    EXPECT_EQ(w1.value(QStringLiteral("blongname")).toString(), QStringLiteral("甲客户"));
    EXPECT_EQ(w1.value(QStringLiteral("handler")).toString(), QStringLiteral("王五"));
    EXPECT_DOUBLE_EQ(num(sales.rows.value(4), "Quantity"), 1) << "a return's line reads as entered";

    // The red filter: every bill adds S3 and its copy, marked; only the reversed gives those two.
    const Answer all = invoices(1, 0);
    EXPECT_EQ(all.result, 7);
    const Answer red = invoices(1, 2);
    EXPECT_EQ(lines(red), QStringLiteral("%1/W2=10-0T %2/W2=10-0T").arg(s3).arg(copy));
    // One partner (A): S1 and R1; the purchase side: P1's three lines.
    EXPECT_EQ(invoices(1, 1, fx.a).result, 3);
    EXPECT_EQ(lines(invoices(2, 0)), QStringLiteral("%1/W1=80-0F %1/W2=50-0F %1/W3=100-0F").arg(fx.p1));
    // Another period: nothing.
    EXPECT_EQ(invoices(1, 0, QString(), nullptr, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")).result, 0);

    // Without the purchase price right a purchase line's amounts go out as 0, a sale's do not;
    // without the invoicing right nothing.
    auto seller = clerk({{438, 1}});
    const Answer bought = invoices(2, 0, QString(), seller.get());
    ASSERT_EQ(bought.result, 3);
    for (const char* f : {"SumTo", "TicketSumTo", "UnTicketSumTo", "InvoiceSumTo", "UnInvoiceSumTo"})
        EXPECT_EQ(num(bought.rows.value(0), f), 0) << f;
    EXPECT_DOUBLE_EQ(num(bought.rows.value(0), "Quantity"), 10);
    EXPECT_DOUBLE_EQ(num(invoices(1, 1, QString(), seller.get()).rows.value(1), "UnInvoiceSumTo"), 20);
    auto other = clerk({{431, 1}, {529, 1}});
    EXPECT_EQ(invoices(1, 0, QString(), other.get()).result, disp::kNoRight);
}

TEST_F(SalesBreakdowns, OneDaysPurchasesSalesAndStock)
{
    // 03-05: S1 sold W1 4 for 60 at cost 32 (P1's 8), W2 2 for 20 at 10; stock at the day's end
    // W1 6 worth 48, W2 8 worth 40, W3 5 worth 100, nothing sold of it.
    struct Row
    {
        QString id;
        double iq, is, ip, oq, os, oc, og, op, sq, ss, sp;
    };
    auto check = [](const Answer& a, const Row& r, const char* name) {
        const QVariantMap m = a.of(r.id);
        ASSERT_FALSE(m.isEmpty()) << name << " " << r.id.toStdString();
        const std::pair<const char*, double> f[] = {{"iQuantity", r.iq}, {"iSumTo", r.is}, {"iPrice", r.ip}, {"oQuantity", r.oq},
                                                     {"oSumTo", r.os}, {"oCost", r.oc}, {"oGrossProfit", r.og}, {"oPrice", r.op},
                                                     {"sQuantity", r.sq}, {"sSumTo", r.ss}, {"sPrice", r.sp}};
        for (const auto& [field, v] : f)
            EXPECT_DOUBLE_EQ(num(m, field), v) << name << " " << r.id.toStdString() << " " << field;
    };
    const Row w1{fx.w1, 0, 0, 0, 4, 60, 32, 28, 15, 6, 48, 8}, w2{fx.w2, 0, 0, 0, 2, 20, 10, 10, 10, 8, 40, 5},
        w3{fx.w3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 100, 20};
    const Answer sold = day(QStringLiteral("2025-03-05"), 3);
    EXPECT_EQ(sold.result, 2) << "W3 sold nothing that day";
    check(sold, w1, "sales");
    check(sold, w2, "sales");
    const Answer every = day(QStringLiteral("2025-03-05"), 0);
    EXPECT_EQ(every.result, 3);
    check(every, w3, "every ware");
    EXPECT_EQ(every.of(fx.w1).value(QStringLiteral("codename")).toString(), QStringLiteral("W1"));
    // 03-02: P1's purchases; before it nothing in stock at all.
    const Answer bought = day(QStringLiteral("2025-03-02"), 2);
    EXPECT_EQ(bought.result, 3);
    check(bought, {fx.w3, 5, 100, 20, 0, 0, 0, 0, 0, 5, 100, 20}, "purchases");
    EXPECT_EQ(day(QStringLiteral("2025-03-01"), 1).result, 0);
    EXPECT_EQ(day(QStringLiteral("2025-03-01"), 4).result, 0);
    EXPECT_EQ(day(QStringLiteral("2025-03-01"), 0).result, 3) << "every ware, all zero";
    // After the transfer the stock is whole over both stores; the reversed S3 moved nothing.
    EXPECT_DOUBLE_EQ(num(day(QStringLiteral("2025-07-31"), 4).of(fx.w3), "sQuantity"), 4);

    // The stock at the end of the last day is what the stock look-up gives now.
    const Answer last = day(QStringLiteral("2025-12-31"), 0);
    for (const QString& ware : {fx.w1, fx.w2, fx.w3}) {
        const QString e;
        const QVariantList v = c.call(disp::GetWareStockValue, {QStringLiteral("00000"), fx.company, QStringLiteral("0000100001"), ware, e, e,
                                                                QStringLiteral("00000"), e, e, e, 0.0, 0.0, 0.0})
                                   .answer.args;
        EXPECT_DOUBLE_EQ(num(last.of(ware), "sQuantity"), v.value(args::GetWareStockValue::Value1).toDouble()) << ware.toStdString();
        EXPECT_DOUBLE_EQ(num(last.of(ware), "sSumTo"), v.value(args::GetWareStockValue::Value3).toDouble()) << ware.toStdString();
    }

    // Without the cost right: quantities and sales shown, the purchase amounts, costs, profits and
    // stock values 0; without the statistics' right nothing.
    auto seller = clerk({{457, 1}});
    const Answer seen = day(QStringLiteral("2025-03-05"), 3, seller.get());
    check(seen, {fx.w1, 0, 0, 0, 4, 60, 0, 0, 15, 6, 0, 0}, "no cost right");
    auto other = clerk({{431, 1}, {529, 1}});
    EXPECT_EQ(day(QStringLiteral("2025-03-05"), 0, other.get()).result, disp::kNoRight);
}

TEST_F(SalesBreakdowns, BadInputIsRefusedWithNothingToFetch)
{
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        const char* name;
        int method;
        QVariantList args;
    };
    const QString n = QStringLiteral("00000"), co = fx.company;
    const Case cases[] = {
        {"allot type 135", disp::QuerySaleAllotAnalysis, {n, co, 1, "", 135, n, n, n, n, "2025-07-06", "2025-07-12", "2025-07-01", "2025-07-31", -9}},
        {"allot day not a day", disp::QuerySaleAllotAnalysis, {n, co, 1, "", 136, n, n, n, n, "2025-7-6", "2025-07-12", "2025-07-01", "2025-07-31", -9}},
        {"allot store a quote", disp::QuerySaleAllotAnalysis, {n, co, 1, "", 136, n, n, n, "'; --", "2025-07-06", "2025-07-12", "2025-07-01", "2025-07-31", -9}},
        {"invoices mode 3", disp::QueryInvoiceStat, {n, co, 1, "", "2025-01-01", "2025-12-31", 0, 3, -9}},
        {"invoices red 3", disp::QueryInvoiceStat, {n, co, 1, "", "2025-01-01", "2025-12-31", 3, 1, -9}},
        {"invoices 02-30", disp::QueryInvoiceStat, {n, co, 1, "", "2025-01-01", "2025-02-30", 0, 1, -9}},
        {"invoices partner a pattern", disp::QueryInvoiceStat, {n, co, 1, "0000%", "2025-01-01", "2025-12-31", 0, 1, -9}},
        {"day filter 5", disp::QueryBuySaleStockDay, {n, co, "2025-03-05", 5, -9}},
        {"day not a day", disp::QueryBuySaleStockDay, {n, co, "yesterday", 0, -9}},
    };
    for (const Case& k : cases) {
        day(QStringLiteral("2025-03-05"), 0);   // rows of an earlier call must not be taken for this one's
        const Answer a = answer(c, k.method, k.args);
        EXPECT_EQ(a.result, -1) << k.name;
        EXPECT_TRUE(a.rows.isEmpty()) << k.name;
    }
    EXPECT_EQ(server.rowsDigest(), before);
}

TEST_F(SalesBreakdowns, ARandomWalkAgreesWithTheStatisticsAndTheStock)
{
    // After random sales, returns, purchases and reversals: the year of every ware (1156 "0") is
    // the sum of its twelve periods and of the sales per client; the day's stock after the last
    // bill is the stock look-up's.
    const quint32 given = quint32(qEnvironmentVariableIntValue("MERX_SEED"));
    const quint32 seed = given != 0 ? given : 20250708u;
    QRandomGenerator rnd(seed);
    const QString wares[] = {fx.w1, fx.w2, fx.w3}, clients[] = {fx.a, fx.b};
    ASSERT_GT(testkit::postSalesBill(server, 112, QStringLiteral("2025-01-02"), fx.p, {{fx.w1, 50, 8}, {fx.w2, 50, 5}, {fx.w3, 50, 20}}), 0);
    for (int step = 0; step < 12; ++step) {
        const int pick = int(rnd.bounded(10));
        const int type = pick < 6 ? 115 : pick < 8 ? 116 : 112;
        const QString date = QStringLiteral("2025-%1-%2").arg(1 + rnd.bounded(12), 2, 10, QLatin1Char('0')).arg(1 + rnd.bounded(28), 2, 10, QLatin1Char('0'));
        const qint64 id = testkit::postSalesBill(server, type, date, type == 112 ? fx.p : clients[rnd.bounded(2)],
                                                 {{wares[rnd.bounded(3)], double(1 + rnd.bounded(2)), double(5 + rnd.bounded(20))}}, 0, 0,
                                                 fx.store, fx.staff, rnd.bounded(2) ? fx.department : QString());
        ASSERT_GT(id, 0) << "seed " << seed << " step " << step;
        if (rnd.bounded(4) == 0)
            ASSERT_EQ(testkit::reverseSalesBill(server, id), 0) << "seed " << seed << " step " << step;
    }
    auto month = [&](int m) {
        return num(answer(c, disp::QuerySingleWareMonthSale, {QStringLiteral("00000"), fx.company, 1, QStringLiteral("0"), 2025, m, -9}).rows.value(0),
                   "DiscountSumTo");
    };
    const double year = month(0);
    double months = 0;
    for (int m = 1; m <= 12; ++m)
        months += month(m);
    EXPECT_NEAR(months, year, 1e-6) << "seed " << seed;
    namespace A = args::QueryBillStatistics;
    QVariantList a(A::Count, QString());
    a[A::OperatorID] = QStringLiteral("00000");
    a[A::GridMode] = 1;
    a[A::Kind] = QStringLiteral("Z");
    for (int i = 0; i < 9; ++i)
        a[A::BillType1 + i] = 0;
    a[A::DateFrom] = QStringLiteral("2025-01-01");
    a[A::DateTo] = QStringLiteral("2025-12-31");
    a[A::FareType] = 0;
    a[A::ListMode] = 0;
    a[A::Result] = -9;
    const Answer clients2 = answer(c, disp::QueryBillStatistics, a);
    ASSERT_EQ(clients2.result, 3) << "a row per client";
    double perClient = 0;
    for (const QVariantMap& m : clients2.rows)
        perClient += num(m, "SumTo");
    EXPECT_NEAR(perClient, year, 1e-6) << "seed " << seed;
    const Answer last = day(QStringLiteral("2025-12-31"), 0);
    for (const QString& ware : wares) {
        const QString e;
        const QVariantList v = c.call(disp::GetWareStockValue, {QStringLiteral("00000"), fx.company, QStringLiteral("0000100001"), ware, e, e,
                                                                QStringLiteral("00000"), e, e, e, 0.0, 0.0, 0.0})
                                   .answer.args;
        EXPECT_NEAR(num(last.of(ware), "sQuantity"), v.value(args::GetWareStockValue::Value1).toDouble(), 1e-6) << "seed " << seed;
        EXPECT_NEAR(num(last.of(ware), "sSumTo"), v.value(args::GetWareStockValue::Value3).toDouble(), 1e-6) << "seed " << seed;
    }
}

// The week's, month's and year's sales of every ware and its latest sale price, as the grouped
// SELECT over the lines gives them: the reference the figures of the whole tree must agree with.
// The lines read are those of the days the week, the month and the fiscal year's bills cover; of
// one day's sales the last entered is the latest.
QString allotReference()
{
    return QStringLiteral(
        "WITH Y AS (SELECT MIN(substr(Date, 1, 10)) AS F, MAX(substr(Date, 1, 10)) AS T FROM AAAAABG WHERE Draft = 2 AND FiscalYear = :year), "
        "S AS (SELECT CASE WHEN Y.F IS NOT NULL AND Y.F < min(:wf, :mf) THEN Y.F ELSE min(:wf, :mf) END AS F, "
        "CASE WHEN Y.T IS NOT NULL AND Y.T > max(:wt, :mt) THEN Y.T ELSE max(:wt, :mt) END || '~' AS T FROM Y) "
        "SELECT L.WareID, "
        "SUM(CASE WHEN L.Date COLLATE BINARY >= :wf AND L.Date COLLATE BINARY < :wt || '~' THEN -L.Quantity ELSE 0 END), "
        "SUM(CASE WHEN L.Date COLLATE BINARY >= :wf AND L.Date COLLATE BINARY < :wt || '~' THEN -L.DiscountSumTo ELSE 0 END), "
        "SUM(CASE WHEN L.Date COLLATE BINARY >= :mf AND L.Date COLLATE BINARY < :mt || '~' THEN -L.Quantity ELSE 0 END), "
        "SUM(CASE WHEN L.Date COLLATE BINARY >= :mf AND L.Date COLLATE BINARY < :mt || '~' THEN -L.DiscountSumTo ELSE 0 END), "
        "SUM(CASE WHEN M.FiscalYear = :year THEN -L.Quantity ELSE 0 END), "
        "SUM(CASE WHEN M.FiscalYear = :year THEN -L.DiscountSumTo ELSE 0 END), "
        "MAX(CASE WHEN L.IsGift = 0 AND -L.Quantity > 0 AND L.BillType IN (115, 121, 226) THEN L.Date || char(1) || "
        "printf('%012d%012d', L.BillID, L.BillDetailID) END), L.TaxPrice "
        "FROM AAAAABB L JOIN AAAAABG M ON M.BillID = L.BillID, S "
        "WHERE L.BillType IN (115, 116, 166, 152, 121, 120, 226, 227) AND M.Draft = 2 AND M.OldAbolish <> 'T' AND L.WareID <> '' "
        "AND L.Date >= S.F AND L.Date < S.T GROUP BY L.WareID COLLATE BINARY");
}

TEST_F(SalesBreakdowns, TheWholeTreesSalesAgreeWithTheGroupedLinesOnRandomSales)
{
    // Random sales, returns and exchanges of a few wares over 2024 and 2025: some lines gifts
    // (sold goods in every sum, without a price of their own),
    // some bills reversed, some dated with a time, some of the days inside the year's booked to
    // the year before, several sales of one ware on one day at different prices. Every ware's
    // figures and latest sale price against the grouped SELECT, to 1e-9 relative.
    const quint32 given = quint32(qEnvironmentVariableIntValue("MERX_SEED"));
    const quint32 seed = given != 0 ? given : 20250710u;
    QRandomGenerator rnd(seed);
    QStringList wares{fx.w1, fx.w2, fx.w3};
    for (int i = 2; i <= 6; ++i) {
        wares << QStringLiteral("00002%1").arg(i, 5, 10, QLatin1Char('0'));
        server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PrepPrice1) VALUES ('%1', '00002', 0, "
                                  "'R%2', '随机%2', %2.5)")
                       .arg(wares.last())
                       .arg(i));
    }
    const int types[] = {115, 115, 115, 116, 121, 226, 152, 166, 120};
    for (int b = 0; b < 60; ++b) {
        const int type = types[rnd.bounded(int(std::size(types)))];
        const bool before = rnd.bounded(6) == 0;
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(before ? 2024 : 2025)
                                 .arg(before ? 12 : 6 + rnd.bounded(3), 2, 10, QLatin1Char('0'))
                                 .arg(1 + rnd.bounded(before ? 31 : 28), 2, 10, QLatin1Char('0'));
        QList<testkit::SeededRow> rows;
        for (int r = 0, n = 1 + int(rnd.bounded(3)); r < n; ++r) {
            // Out of stock on a sale, in on a return: an exchange has both.
            const double sign = type == 116 || (type == 120 && r == 1) ? 1 : -1;
            rows.append({wares.at(rnd.bounded(int(wares.size()))), sign * double(1 + rnd.bounded(5)), double(100 + rnd.bounded(2000)) / 100});
        }
        const qint64 id = testkit::seedPostedBill(server, type, date, fx.a, fx.store, fx.staff, rows);
        ASSERT_GT(id, 0);
        const int odd = int(rnd.bounded(10));
        if (before || odd == 0)
            server.sql(QStringLiteral("UPDATE AAAAABG SET FiscalYear = 2024 WHERE BillID = %1").arg(id));
        else if (odd == 1)
            server.sql(QStringLiteral("UPDATE AAAAABG SET OldAbolish = 'T' WHERE BillID = %1").arg(id));
        else if (odd == 2)
            server.sql(QStringLiteral("UPDATE AAAAABG SET Date = Date || ' 10:30:00' WHERE BillID = %1; "
                                      "UPDATE AAAAABB SET Date = Date || ' 10:30:00' WHERE BillID = %1")
                           .arg(id));
        if (rnd.bounded(5) == 0)
            server.sql(QStringLiteral("UPDATE AAAAABB SET IsGift = 1 WHERE BillDetailID = (SELECT MIN(BillDetailID) FROM AAAAABB WHERE BillID = %1)").arg(id));
    }
    // The latest day's two sales of W1: the last entered gives the price.
    ASSERT_GT(testkit::seedPostedBill(server, 115, QStringLiteral("2025-08-30"), fx.a, fx.store, fx.staff, {{fx.w1, -1, 11.11}}), 0);
    ASSERT_GT(testkit::seedPostedBill(server, 115, QStringLiteral("2025-08-30"), fx.b, fx.store, fx.staff, {{fx.w1, -2, 22.22}}), 0);
    struct Window
    {
        const char *weekFrom, *weekTo, *monthFrom, *monthTo;
    };
    const Window windows[] = {
        {"2025-07-06", "2025-07-12", "2025-07-01", "2025-07-31"},
        {"2025-06-29", "2025-07-05", "2025-06-01", "2025-06-31"},
        {"2024-12-29", "2025-01-04", "2024-12-01", "2024-12-31"},
        {"2026-03-01", "2026-03-07", "2026-03-01", "2026-03-31"},
    };
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b))); };
    for (const Window& w : windows) {
        const Answer a = allot({QString(), QString::fromLatin1(w.weekFrom), QString::fromLatin1(w.weekTo), QString::fromLatin1(w.monthFrom),
                                QString::fromLatin1(w.monthTo)});
        ASSERT_GT(a.result, 0) << w.weekFrom;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), allotReference().toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << db.lastError().toStdString();
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> own(st, sqlite3_finalize);
        const QByteArray year = QByteArrayLiteral("2025"), wf(w.weekFrom), wt(w.weekTo), mf(w.monthFrom), mt(w.monthTo);
        for (const auto& [name, value] : {std::pair{":year", year}, {":wf", wf}, {":wt", wt}, {":mf", mf}, {":mt", mt}}) {
            const int at = sqlite3_bind_parameter_index(st, name);
            ASSERT_GT(at, 0) << name;
            if (value == year)
                sqlite3_bind_int(st, at, 2025);
            else
                sqlite3_bind_text(st, at, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        QMap<QString, QList<double>> expected;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QList<double> v;
            for (int i = 1; i <= 6; ++i)
                v << sqlite3_column_double(st, i);
            v << (sqlite3_column_type(st, 7) == SQLITE_NULL ? qQNaN() : sqlite3_column_double(st, 8));
            expected.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), v);
        }
        int sold = 0;
        for (const QString& ware : std::as_const(wares)) {
            const QVariantMap m = a.of(ware);
            const std::string at = std::string(w.weekFrom) + " " + ware.toStdString() + " seed " + std::to_string(seed);
            ASSERT_FALSE(m.isEmpty()) << at;
            const QList<double> e = expected.value(ware, {0, 0, 0, 0, 0, 0, qQNaN()});
            const char* fields[] = {"WEEKQUANTITY", "WEEKSumTo", "MONTHQUANTITY", "MONTHSumTo", "YearQuantity", "YearSumTo"};
            for (int i = 0; i < 6; ++i)
                EXPECT_PRED2(near, num(m, fields[i]), e.at(i)) << at << " " << fields[i];
            const double own = server.scalar(QStringLiteral("SELECT PrepPrice1 FROM AAAAAFT WHERE SelfID = ?"), {ware}).toDouble();
            sold += !qIsNaN(e.at(6));
            EXPECT_PRED2(near, num(m, "PrepPrice1"), qIsNaN(e.at(6)) ? own : e.at(6)) << at << " PrepPrice1";
        }
        if (QLatin1String(w.weekFrom) == QLatin1String("2025-07-06")) {
            EXPECT_GE(sold, 4) << "the wares sold in the span show their latest sale's price";
            EXPECT_DOUBLE_EQ(num(a.of(fx.w1), "PrepPrice1"), 22.22);
        }
    }
}

} // namespace
