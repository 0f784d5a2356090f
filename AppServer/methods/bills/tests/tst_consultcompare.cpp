// The price-inquiry comparison (QueryConsultCompare) through a real server: the company's
// inquiries of the range, supplier, ware and number text give one row per ware with each
// supplier's latest quote as a column, suppliers in code order; the ware's latest posted,
// unreversed purchase gives the most recent supplier and price, else the ware's own purchase price.
// Every figure below is worked out by hand from the fixture. Nothing matched gives 0 columns and
// no rows; the menu's right is needed, and an operator other than the administrator is kept to
// his own company.
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Suppliers S1 (s1) and S2 (s2) quote in March in company 00001. S2's later inquiry (12) gives
// its latest quote of W1; S3's quotes are out of the range, of another company, a template or an
// order, so they never count. W1 was last bought from S1 at 11 (bill 201 from S2 at 10 is
// reversed, bill 202 is older, bill 204 a draft); W2 from S2 at 7.8 (type 224); W3 never, so its
// own purchase price 7.5 stands.
const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('S1', '00000', 's1', '供应商甲'), ('S2', '00000', 's2', '供应商乙'),
  ('S3', '00000', 's3', '供应商丙');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, Standard, WareType, ProducingArea, UnitName0, IntoPrice) VALUES
  ('W1', '00000', 'w1', '螺丝', '8mm', 'M8', '上海', '个', 0), ('W2', '00000', 'w2', '螺母', '', '', '', '只', 0),
  ('W3', '00000', 'w3', '垫片', '', '', '', '片', 7.5);
INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, CompanyID) VALUES
  (10, 105, 0, 'INQ-001', '2026-03-01', 'S2', '00001'),
  (11, 105, 0, 'INQ-002', '2026-03-02', 'S1', '00001'),
  (12, 105, 0, 'INQ-003', '2026-03-05', 'S2', '00001'),
  (13, 105, 0, 'XQ_9', '2026-03-03', 'S1', '00001'),
  (14, 105, 0, 'INQ-004', '2026-02-01', 'S3', '00001'),
  (15, 105, 0, 'INQ-005', '2026-03-02', 'S3', '00002'),
  (16, 105, 8, 'INQ-006', '2026-03-02', 'S3', '00001'),
  (17, 111, 0, 'PO-001', '2026-03-02', 'S3', '00001');
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, TaxPrice) VALUES
  (101, 10, 105, 'W1', 10, 12.0), (102, 10, 105, 'W2', 5, 8.0),
  (111, 11, 105, 'W1', 20, 11.5),
  (121, 12, 105, 'W1', 30, 12.5),
  (131, 13, 105, 'W3', 4, 6.0),
  (141, 14, 105, 'W1', 1, 1.0), (151, 15, 105, 'W1', 2, 2.0), (161, 16, 105, 'W1', 3, 3.0), (171, 17, 111, 'W1', 4, 4.0);
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, OldAbolish, Abolish) VALUES
  (200, 112, 2, '2026-02-10', 'S1', '00001', 'F', 'F'), (201, 112, 2, '2026-02-20', 'S2', '00001', 'T', 'F'),
  (202, 112, 2, '2026-01-05', 'S2', '00001', 'F', 'F'), (203, 224, 2, '2026-01-15', 'S2', '00001', 'F', 'F'),
  (204, 112, 1, '2026-02-28', 'S2', '00001', 'F', 'F');
INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, TaxPrice) VALUES
  (2001, 200, 'W1', 5, 11.0), (2011, 201, 'W1', 5, 10.0), (2021, 202, 'W1', 5, 9.0), (2031, 203, 'W2', 5, 7.8);
INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxPrice) VALUES (2041, 204, 'W1', 5, 8.0);
)";

class ConsultCompareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    struct Answer
    {
        int n = -99;
        QList<QVariantMap> rows;
    };
    static Answer ask(RawClient& cl, const QString& op, const QString& co, const QString& ware, const QString& supplier, const QString& from,
                      const QString& to, const QString& number)
    {
        Answer a;
        a.n = cl.result(disp::QueryConsultCompare, {op, co, ware, supplier, from, to, number, -9});
        if (a.n > 0)
            a.rows = testkit::rowsOf(cl.fetch(QStringLiteral("QueryProvider")));
        return a;
    }
    Answer ask(const QString& ware, const QString& supplier, const QString& number, const QString& from = QStringLiteral("2026-03-01"),
               const QString& to = QStringLiteral("2026-03-31"), const QString& co = QStringLiteral("00001"))
    {
        return ask(c, kAdmin, co, ware, supplier, from, to, number);
    }
    // A row as "code|accord|into client id|into price|k:id price qty|…", figures as %g.
    static QString line(const QVariantMap& r, int n)
    {
        auto g = [&](const QString& f) { return QString::number(r.value(f.toLower()).toDouble(), 'g', 10); };
        QStringList parts{r.value("codename").toString(), g(QStringLiteral("AccordCount")), r.value("intoclientid").toString(),
                          g(QStringLiteral("IntoPrice"))};
        for (int k = 1; k <= n; ++k) {
            const QString p = QStringLiteral("c%1").arg(k);
            parts << QStringLiteral("%1:%2 %3 %4").arg(k).arg(r.value(p + "clientid").toString(), g(p + "Price"), g(p + "Quantity"));
        }
        return parts.join(QLatin1Char('|'));
    }
    static QStringList lines(const Answer& a)
    {
        QStringList out;
        for (const QVariantMap& r : a.rows)
            out << line(r, a.n);
        return out;
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(ConsultCompareTest, EachWareGetsEverySuppliersLatestQuoteAndItsLatestPurchase)
{
    const Answer a = ask(QString(), QString(), QString());
    ASSERT_EQ(a.n, 2) << "S1 and S2; S3's quotes do not qualify";
    EXPECT_EQ(lines(a), QStringList({QStringLiteral("w1|30|S1|11|1:S1 11.5 20|2:S2 12.5 30"), QStringLiteral("w2|5|S2|7.8|1: 0 0|2:S2 8 5"),
                                     QStringLiteral("w3|4||7.5|1:S1 6 4|2: 0 0")}));
    ASSERT_EQ(a.rows.size(), 3);
    const QVariantMap& w1 = a.rows[0];
    EXPECT_EQ(w1.value("checked").toString(), QStringLiteral("1"));
    EXPECT_EQ(w1.value("warename").toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(w1.value("standard").toString(), QStringLiteral("8mm"));
    EXPECT_EQ(w1.value("waretype").toString(), QStringLiteral("M8"));
    EXPECT_EQ(w1.value("producingarea").toString(), QStringLiteral("上海"));
    EXPECT_EQ(w1.value("unitname0").toString(), QStringLiteral("个"));
    EXPECT_EQ(w1.value("selfid").toString(), QStringLiteral("W1"));
    EXPECT_EQ(w1.value("intoclient").toString(), QStringLiteral("供应商甲"));
    EXPECT_EQ(w1.value("c1clientname").toString(), QStringLiteral("供应商甲"));
    EXPECT_EQ(w1.value("c2clientname").toString(), QStringLiteral("供应商乙"));
    EXPECT_EQ(a.rows[1].value("c1clientname").toString(), QString()) << "S1 quoted nothing for W2";
    EXPECT_EQ(a.rows[2].value("intoclient").toString(), QString());
}

TEST_F(ConsultCompareTest, TheConditionNarrowsTheInquiries)
{
    struct Case
    {
        const char *ware, *supplier, *number, *from, *to, *company;
        int n;
        QStringList expected;
        const char* why;
    };
    const Case cases[] = {
        {"", "S2", "", "2026-03-01", "2026-03-31", "00001", 1, {"w1|30|S1|11|1:S2 12.5 30", "w2|5|S2|7.8|1:S2 8 5"}, "one supplier"},
        {"W3", "", "", "2026-03-01", "2026-03-31", "00001", 1, {"w3|4||7.5|1:S1 6 4"}, "one ware"},
        {"", "", "INQ", "2026-03-01", "2026-03-31", "00001", 2, {"w1|30|S1|11|1:S1 11.5 20|2:S2 12.5 30", "w2|5|S2|7.8|1: 0 0|2:S2 8 5"},
         "the number contains the text"},
        {"", "", "Q_9", "2026-03-01", "2026-03-31", "00001", 1, {"w3|4||7.5|1:S1 6 4"}, "an underscore is a plain character"},
        {"", "", "%", "2026-03-01", "2026-03-31", "00001", 0, {}, "a percent sign is a plain character"},
        {"", "", "", "2026-03-01", "2026-03-04", "00001", 2, {"w1|20|S1|11|1:S1 11.5 20|2:S2 12 10", "w2|5|S2|7.8|1: 0 0|2:S2 8 5",
                                                              "w3|4||7.5|1:S1 6 4|2: 0 0"}, "S2's later inquiry is out of the range"},
        {"", "", "", "2026-04-01", "2026-04-30", "00001", 0, {}, "nothing in the range"},
        {"", "", "", "2026-03-01", "2026-03-31", "00002", 1, {"w1|2||0|1:S3 2 2"}, "the administrator may choose another company"},
        {"", "", "", "2026-03-01", "2026-03-31", "00000", 3,
         {"w1|30|S1|11|1:S1 11.5 20|2:S2 12.5 30|3:S3 2 2", "w2|5|S2|7.8|1: 0 0|2:S2 8 5|3: 0 0", "w3|4||7.5|1:S1 6 4|2: 0 0|3: 0 0"},
         "the root takes every company"},
        {"W9", "", "", "2026-03-01", "2026-03-31", "00001", 0, {}, "a ware nobody quoted"},
        {"", "", "", "2026-03-01", "'; DROP TABLE AAAAABJ; --", "00001", -1, {}, "a date that is no day"},
    };
    for (const Case& k : cases) {
        const Answer a = ask(QString::fromUtf8(k.ware), QString::fromUtf8(k.supplier), QString::fromUtf8(k.number), QString::fromUtf8(k.from),
                             QString::fromUtf8(k.to), QString::fromUtf8(k.company));
        EXPECT_EQ(a.n, k.n) << k.why;
        EXPECT_EQ(lines(a), k.expected) << k.why;
    }
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABJ")).toInt() > 0);
}

TEST_F(ConsultCompareTest, TheMenusRightIsNeededAndAClerkSeesOnlyHisCompany)
{
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName, IsHeadQuarter) VALUES ('00001', '00000', '总部', 1), "
                              "('00002', '00000', '分部', 0);"
                              "INSERT INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00007', '00000', 'clerk', '00001');"
                              "INSERT INTO AAAAACV (PersonID) VALUES ('00007')"));
    RawClient clerk(server.port());
    clerk.checkSet(server.accountSet());
    ASSERT_EQ(clerk.login(QStringLiteral("00007"), QString()), 0);
    const QString op = QStringLiteral("00007"), from = QStringLiteral("2026-03-01"), to = QStringLiteral("2026-03-31");
    EXPECT_EQ(ask(clerk, op, QStringLiteral("00001"), {}, {}, from, to, {}).n, disp::kNoRight) << "no right 562";
    QString limit(4300, QLatin1Char('0'));
    limit[562 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00007'").arg(limit));
    EXPECT_EQ(ask(clerk, op, QStringLiteral("00001"), {}, {}, from, to, {}).n, 2);
    EXPECT_EQ(ask(clerk, op, QString(), {}, {}, from, to, {}).n, 2) << "no company given: his own";
    for (const char* other : {"00002", "00000", "0000"})
        EXPECT_EQ(ask(clerk, op, QString::fromLatin1(other), {}, {}, from, to, {}).n, disp::kNoRight) << other;
}

TEST_F(ConsultCompareTest, TheLatestQuoteAndPurchaseAreTheLatestDayThenBillThenRow)
{
    // April: S1 quotes W1 twice on one day (bill 31 after 30), S2 quotes W1 on a later day in a
    // bill of a lower id (29) and W2 twice in one bill (row 322 after 321); S1 quotes W3 on a day
    // with a time (33) and on the same day without one in a later bill (34); S3's only row has a
    // blank ware, so S3 quoted nothing and is no column; S1's quote of W9, a ware no longer there,
    // makes no row. Purchases on one day go by bill, then row: W2's bill 208 (122) is dated as 203
    // and holds two rows of W2, so its second row's 6.5 from S1 is the latest; W1's bill 190 is
    // dated as bill 200 with a midnight time, the same day, and its lower id loses.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, CompanyID) VALUES "
        "(29, 105, 0, 'A-29', '2026-04-05', 'S2', '00001'), (30, 105, 0, 'A-30', '2026-04-02', 'S1', '00001'), "
        "(31, 105, 0, 'A-31', '2026-04-02', 'S1', '00001'), (32, 105, 0, 'A-32', '2026-04-03', 'S2', '00001'), "
        "(33, 105, 0, 'A-33', '2026-04-02 09:30:00', 'S1', '00001'), (34, 105, 0, 'A-34', '2026-04-02', 'S1', '00001'), "
        "(35, 105, 0, 'A-35', '2026-04-04', 'S3', '00001'), (36, 105, 0, 'A-36', '2026-04-06', 'S1', '00001');"
        "INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, TaxPrice) VALUES "
        "(291, 29, 105, 'W1', 2, 3.0), (301, 30, 105, 'W1', 7, 9.0), (311, 31, 105, 'W1', 8, 9.5), "
        "(321, 32, 105, 'W2', 3, 4.0), (322, 32, 105, 'W2', 6, 4.5), (331, 33, 105, 'W3', 1, 1.0), (341, 34, 105, 'W3', 2, 2.0), "
        "(351, 35, 105, '  ', 9, 9.0), (361, 36, 105, 'W9', 5, 5.0);"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, OldAbolish, Abolish) VALUES "
        "(190, 112, 2, '2026-02-10 00:00:00', 'S2', '00001', 'F', 'F'), (208, 122, 2, '2026-01-15', 'S1', '00001', 'F', 'F');"
        "INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, TaxPrice) VALUES (1901, 190, 'W1', 5, 10.5), "
        "(2081, 208, 'W2', 5, 7.0), (2082, 208, 'W2', 5, 6.5)"));
    const Answer a = ask(QString(), QString(), QString(), QStringLiteral("2026-04-01"), QStringLiteral("2026-04-30"));
    ASSERT_EQ(a.n, 2) << "S3's blank row is no quote";
    EXPECT_EQ(lines(a), QStringList({QStringLiteral("w1|8|S1|11|1:S1 9.5 8|2:S2 3 2"), QStringLiteral("w2|6|S1|6.5|1: 0 0|2:S2 4.5 6"),
                                     QStringLiteral("w3|1||7.5|1:S1 1 1|2: 0 0")}));
    // One day, one supplier: the later bill of the two on W1.
    const Answer day = ask(QStringLiteral("W1"), QStringLiteral("S1"), QString(), QStringLiteral("2026-04-02"), QStringLiteral("2026-04-02"));
    EXPECT_EQ(lines(day), QStringList({QStringLiteral("w1|8|S1|11|1:S1 9.5 8")}));
}
