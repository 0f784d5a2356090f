// The sales and purchase analysis over the wire on the analysis fixture
// (testkit/SalesFixture.h): a row per kind with its figures worked out by hand from the fixture's
// bills; the entity lists of the distribution kinds against the window's own SQL; rights; bad
// input answered with -1 and nothing to fetch.
#include "QueryTree.h"
#include "RawClient.h"
#include "Rounding.h"
#include "SalesAnalysis.h"
#include "SalesFixture.h"
#include "SalesLines.h"
#include "TSqlFunctions.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// Drives the analysis method through a real server, so arguments and fields cross the wire as a
// client sends and reads them. SetUp posts the fixture's bills, a test fills a Call, ask() turns
// it into the method's argument list and gives back an Answer, and the test reads that by field
// name through num(). googletest builds a new fixture object per test, so rows, limits or rights
// one test writes do not reach the next.
class SalesAnalysis : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // the bill ids and the posted figures without checking them again. The account set is opened
    // after the fixture is built.
    void SetUp() override
    {
        fx = testkit::buildAnalysisFixture(server);
        ASSERT_GT(fx.s3, 0) << "the base fixture is posted and S3 reversed";
        ASSERT_TRUE(fx.p2 > 0 && fx.pr1 > 0 && fx.s4 > 0 && fx.ls1 > 0) << "the second store's bills are posted";
        c.openSet(server.accountSet());
    }
    // The arguments of one query, set by position in many tests, so the order of the fields
    // matters: nearly all are strings, and a new one put in the middle would shift the others
    // without a compile error. The defaults ask for the root's children over the whole of 2025
    // with no filter.
    struct Call
    {
        QString kind;
        // The node decides the rows: '00000' gives the children of the root, a class's id that
        // class's children, and ALL_LIST the leaves of every class in one flat list.
        QString node = QStringLiteral("00000");
        QString from = QStringLiteral("2025-01-01"), to = QStringLiteral("2025-12-31");
        QString store, ware, person, client;
        // Read by the kinds D and E alone in these tests. Its meaning follows the basis: a number
        // of days under 当日销量, a base quantity under 自定义.
        int planValue = 0;
        QString basis, planDate, cardNo;
    };
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
        QStringList heads;   // the fields of the first row, in order
        // Finds the first row whose field equals the id; for a detail kind that is the first line
        // of the bill or group. With no match it returns an empty map, and num() reads 0 from
        // that, so a test that expects a 0 must first check that the row is there.
        QVariantMap of(const QString& field, const QString& id) const
        {
            for (const QVariantMap& m : rows)
                if (m.value(field.toLower()).toString() == id)
                    return m;
            return {};
        }
    };
    // Sends one query and fetches its rows. Without `who` it runs as the administrator 00000 on
    // the fixture's own client; with a clerk's connection it runs as operator 00001, so the
    // connection and the operator id in the arguments change together.
    Answer ask(const Call& k, RawClient* who = nullptr)
    {
        namespace A = args::QuerySaleAnalysis;
        RawClient& r = who ? *who : c;
        // Each slot starts as an empty string, so an id or plan field that a Call leaves unset
        // goes out as an empty text. The slots are filled by the names of the argument list, not
        // by number, and so follow it if its order changes.
        QVariantList a(A::Count, QString());
        a[A::OperatorID] = who ? QStringLiteral("00001") : QStringLiteral("00000");
        a[A::GridMode] = 1;
        a[A::NodeID] = k.node;
        a[A::Kind] = k.kind;
        a[A::DateFrom] = k.from;
        a[A::DateTo] = k.to;
        a[A::StockID] = k.store;
        a[A::WareID] = k.ware;
        a[A::PersonID] = k.person;
        a[A::ClientID] = k.client;
        a[A::PlanValue] = k.planValue;
        a[A::PlanBasis] = k.basis;
        a[A::PlanDate] = k.planDate;
        a[A::CardNo] = k.cardNo;
        // The tests expect 0, 2, -1 or disp::kNoRight and never -9, so a result slot that came
        // back as it was sent could not pass for an answer.
        a[A::Result] = -9;
        Answer out;
        out.result = r.result(disp::QuerySaleAnalysis, a);
        // The fetch is made whatever the result was, because the refusal tests must see that a
        // refused call leaves no rows to read.
        const wire::PacketData packet = r.fetch(QStringLiteral("QueryProvider"));
        out.rows = rowsOf(packet);
        // The column order is taken from the packet's field list: the rows are QVariantMaps, which
        // sort by key and so lose it. The distribution tests need it, since their columns after
        // the twelfth are found by position.
        for (const auto& f : packet.fields)
            out.heads << f.name;
        return out;
    }
    static double num(const QVariantMap& m, const QString& field) { return m.value(field.toLower()).toDouble(); }

    testkit::TestServer server;
    testkit::AnalysisFixture fx;
    // Needs the server's port, so it must stay declared after `server`: members are built in order
    // of declaration, and destroyed in reverse, which closes the client before the server goes.
    RawClient c{server.port()};
};

// One statistics row: the row of `id` (SelfID) and its fields with their figures.
struct StatCase
{
    const char* kind;
    QString id;
    QList<QPair<const char*, double>> figures;
    const char* why;
};

// One expected row per case, found by SelfID in the answer to its kind. The figures name only the
// fields of interest, and a field left out of a case is not checked.
TEST_F(SalesAnalysis, EveryStatisticsKindSumsThePostedLinesByHand)
{
    const QString c1 = fx.c1, c2 = fx.c2, a = fx.a, b = fx.b, p = fx.p, e1 = fx.staff, e2 = fx.staff2, k1 = fx.store, k2 = fx.store2;
    // The cases check one another, because the same lines are grouped in several ways. Sales
    // before returns come to 220 by ware class (145 + 75), by client (143 + 77) and by staff
    // member (142 + 78). In the kinds that split by type, the total is the sum of the signed
    // parts: for class c1 under S, 145 + 12 - 5 - 15 = 137.
    const StatCase cases[] = {
        // Returns: what went back counts positive; ratios per cent of the business, 0 on none.
        {"B", c1, {{"BQuantity", 30}, {"BTaxSumTo", 190}, {"TQuantity", 2}, {"TTaxSumTo", 12}, {"CJSumTo", 178}, {"QProportion", 6.67}, {"TProportion", 6.32}}, "W1 W2 W4 bought, 2 W4 back"},
        {"B", c2, {{"BQuantity", 13}, {"BTaxSumTo", 172}, {"TQuantity", 0}, {"CJSumTo", 172}, {"TProportion", 0}}, "156, 163 and 119 are no purchase here"},
        {"A", p, {{"BSumTo", 362}, {"TSumTo", 12}, {"CJSumTo", 350}, {"Proportion", 3.31}}, "the supplier"},
        {"1", e2, {{"BSumTo", 132}, {"TSumTo", 12}, {"CJSumTo", 120}, {"Proportion", 9.09}}, "the second staff member"},
        {"1", e1, {{"BSumTo", 230}, {"TSumTo", 0}, {"Proportion", 0}}, "P1"},
        {"2", k2, {{"BSumTo", 132}, {"TSumTo", 12}}, "the second store"},
        {"W", c1, {{"SQuantity", 11}, {"STaxSumTo", 145}, {"TQuantity", 1}, {"TTaxSumTo", 15}, {"CJSumTo", 130}, {"QProportion", 9.09}, {"TProportion", 10.34}}, "S3 reversed counts nothing"},
        {"W", c2, {{"SQuantity", 4}, {"STaxSumTo", 75}, {"TQuantity", 0}}, "W3 and W5"},
        {"T", a, {{"SSumTo", 143}, {"TSumTo", 15}, {"CJSumTo", 128}, {"Proportion", 10.49}}, "S1, S4 less R1"},
        {"T", b, {{"SSumTo", 77}, {"TSumTo", 0}}, "S2 and the retail LS1"},
        {"Y", e1, {{"CSumTo", 142}, {"DSumTo", 15}, {"CJSumTo", 127}, {"Proportion", 10.56}}, "the first staff member"},
        {"3", k2, {{"CSumTo", 78}, {"DSumTo", 0}}, "S4 and LS1"},
        // Types: returns and exchanges signed, TO the side's net.
        {"S", c1, {{"TOQuantity", 11}, {"TOSumJe", 137}, {"SQuantity", 11}, {"SSumJe", 145}, {"LQuantity", 0}, {"DQuantity", 1}, {"DSumJe", 12}, {"HQuantity", 0}, {"HSumJe", -5}, {"XTQuantity", -1}, {"XTSumJe", -15}}, "wholesale, 152, the exchange and the return"},
        {"S", c2, {{"TOQuantity", 6}, {"TOSumJe", 135}, {"SSumJe", 60}, {"LQuantity", 1}, {"LSumJe", 15}, {"JQuantity", 2}, {"JSumJe", 60}}, "the merged retail bill and 166"},
        {"L", a, {{"TOSumJe", 183}, {"SSumJe", 143}, {"HSumJe", -5}, {"XTSumJe", -15}, {"JSumJe", 60}}, "client A"},
        {"L", b, {{"TOSumJe", 89}, {"SSumJe", 62}, {"LSumJe", 15}, {"DSumJe", 12}}, "client B"},
        {"Z", e2, {{"TOSumJe", 145}, {"SSumJe", 63}, {"LSumJe", 15}, {"HSumJe", -5}, {"DSumJe", 12}, {"JSumJe", 60}}, "the second staff member"},
        {"Z", e1, {{"TOSumJe", 127}, {"SSumJe", 142}, {"XTSumJe", -15}}, "the first"},
        {"X", c1, {{"TOQuantity", 28}, {"TOSumJe", 178}, {"RQuantity", 30}, {"RSumJe", 190}, {"CTQuantity", -2}, {"CTSumJe", -12}}, "bought less returned"},
        {"X", c2, {{"TOQuantity", 19}, {"TOSumJe", 295}, {"RSumJe", 172}, {"SQuantity", 2}, {"SSumJe", 18}, {"JSumJe", 100}, {"HQuantity", 0}, {"HSumJe", 5}}, "156, 163 and the purchase exchange"},
        {"U", p, {{"TOSumJe", 473}, {"RSumJe", 362}, {"SSumJe", 18}, {"JSumJe", 100}, {"HSumJe", 5}, {"CTSumJe", -12}}, "the supplier"},
        {"I", e2, {{"TOSumJe", 243}, {"RSumJe", 132}, {"CTSumJe", -12}}, "the second staff member"},
        // Exchange: goods in and out on each side, and both sides together.
        {"G", c1, {{"BQuantity", 1}, {"BTaxSumTo", 15}, {"CQuantity", 1}, {"CTaxSumTo", 10}, {"DQuantity", 0}, {"BDQuantity", 1}, {"CETaxSumTo", 10}}, "the sale exchange"},
        {"G", c2, {{"DQuantity", 1}, {"DTaxSumTo", 25}, {"EQuantity", 1}, {"ETaxSumTo", 20}, {"BDTaxSumTo", 25}, {"CETaxSumTo", 20}}, "the purchase exchange"},
        {"Q", a, {{"BTaxSumTo", 15}, {"CTaxSumTo", 10}, {"DTaxSumTo", 0}}, "client A"},
        {"P", e2, {{"BDQuantity", 2}, {"BDTaxSumTo", 40}, {"CEQuantity", 2}, {"CETaxSumTo", 30}}, "both exchanges"},
        {"R", k2, {{"BDTaxSumTo", 40}, {"CETaxSumTo", 30}}, "both in the second store"},
    };
    for (const StatCase& k : cases) {
        const Answer got = ask({QString::fromLatin1(k.kind)});
        ASSERT_EQ(got.result, 0) << k.kind;
        const QVariantMap row = got.of(QStringLiteral("SelfID"), k.id);
        // Checked before the figures because several of them are 0, and a missing row would read
        // as 0 and let those pass.
        ASSERT_FALSE(row.isEmpty()) << k.kind << " " << k.id.toStdString() << ": " << k.why;
        // The tolerance is far below the second decimal, so the ratios must come already rounded:
        // 2 returned of 30 bought is 6.666..., which would miss the expected 6.67 by 0.003.
        for (const auto& [field, value] : k.figures)
            EXPECT_NEAR(num(row, QString::fromLatin1(field)), value, 1e-9) << k.kind << " " << field << ": " << k.why;
    }
    // Only rows with figures: the supplier sells nothing, the first store exchanges nothing.
    EXPECT_TRUE(ask({QStringLiteral("T")}).of(QStringLiteral("SelfID"), p).isEmpty());
    EXPECT_TRUE(ask({QStringLiteral("R")}).of(QStringLiteral("SelfID"), k1).isEmpty());
    // A class's children and the list of every leaf.
    const Answer w = ask({QStringLiteral("W"), c1});
    // Asked for the class c1, the answer has its wares as rows: W1 holds 92 of the class's 145
    // sold and the whole of its 15 returned.
    EXPECT_DOUBLE_EQ(num(w.of(QStringLiteral("SelfID"), fx.w1), QStringLiteral("STaxSumTo")), 92);
    EXPECT_DOUBLE_EQ(num(w.of(QStringLiteral("SelfID"), fx.w1), QStringLiteral("TTaxSumTo")), 15);
    const Answer list = ask({QStringLiteral("S"), QStringLiteral("ALL_LIST")});
    EXPECT_EQ(list.rows.size(), 6) << "every ware sold";
    EXPECT_DOUBLE_EQ(num(list.of(QStringLiteral("SelfID"), fx.w6), QStringLiteral("JSumJe")), 60);
    // The other ids filter the lines: client A's sales per ware class.
    Call onlyA{QStringLiteral("S")};
    onlyA.client = a;
    // The row is still the whole class but counts client A's lines alone: 93 here and 90 in class
    // c2 make up the 183 that kind L shows for A.
    EXPECT_DOUBLE_EQ(num(ask(onlyA).of(QStringLiteral("SelfID"), c1), QStringLiteral("TOSumJe")), 93);
    // A period: the first half of the year leaves S2 and R1 out.
    Call half{QStringLiteral("W")};
    // The end of a period may carry a time of day. S2's 32 falls after it, which leaves 145 - 32 =
    // 113; the return R1 would not change this figure, as sold amounts are kept apart from
    // returned ones.
    half.to = QStringLiteral("2025-06-30 23:59:59");
    EXPECT_DOUBLE_EQ(num(ask(half).of(QStringLiteral("SelfID"), c1), QStringLiteral("STaxSumTo")), 113);
}

// Each case checks the number of lines, the key and quantity of the first line, and that the lines
// come grouped by the key field of the kind. The counts are of bill lines, not bills, so a bill
// with two lines counts twice.
TEST_F(SalesAnalysis, DetailKindsListTheBillLinesByGroup)
{
    struct Case
    {
        const char* kind;
        Call call;
        int rows;
        const char* key;
        QString first;    // the first row's key
        double quantity;  // of the first row
    };
    Call m{QStringLiteral("M")}, zero{QStringLiteral("0")}, n{QStringLiteral("N")}, k{QStringLiteral("K")}, v{QStringLiteral("V")},
        six{QStringLiteral("6")};
    n.client = fx.a;
    v.store = fx.store2;
    six.person = fx.staff2;
    const Case cases[] = {
        {"M", m, 12, "WareID", fx.w1, 4},        // W1: S1, X120 (in: -1), S2, R1
        {"0", zero, 10, "WareID", fx.w1, 10},    // P1's three, P2's two, PR1, 156, 163, 119's two
        {"N", n, 8, "ClientID", fx.a, 4},        // S1 2, X120 2, R1, S4 2, 166
        {"K", k, 2, "VipCardID", QStringLiteral("1"), 3},
        {"V", v, 7, "StockID", fx.store2, 10},   // K2: P2 2, PR1, 156, 163, 119 2
        {"6", six, 7, "PersonID", fx.staff2, 3}, // E2: S4 2, LS1, X120 2, 152, 166
    };
    // This `c` hides the fixture's client of the same name inside the loop; ask() is a member
    // function and still uses the client.
    for (const Case& c : cases) {
        const Answer got = ask(c.call);
        ASSERT_EQ(got.result, 0) << c.kind;
        EXPECT_EQ(got.rows.size(), c.rows) << c.kind;
        ASSERT_FALSE(got.rows.isEmpty()) << c.kind;
        EXPECT_EQ(got.rows.first().value(QString::fromLatin1(c.key).toLower()).toString(), c.first) << c.kind;
        EXPECT_DOUBLE_EQ(num(got.rows.first(), QStringLiteral("Quantity")), c.quantity) << c.kind;
        // Grouped: a key never comes back once another began.
        QStringList seen;
        // `seen` holds the keys in the order they first appear. A key equal to the last one
        // continues its group; any other must be new. The order A, A, B passes, while A, A, B, A
        // fails at the last line.
        for (const QVariantMap& r : got.rows) {
            const QString key = r.value(QString::fromLatin1(c.key).toLower()).toString();
            if (seen.isEmpty() || seen.last() != key) {
                EXPECT_FALSE(seen.contains(key)) << c.kind << " " << key.toStdString();
                seen << key;
            }
            EXPECT_EQ(num(r, QStringLiteral("NodeSum")), 0);
        }
    }
    // The fields the window reads: the card's number and holder, the type's name, the retail bill.
    const Answer card = ask(k);
    EXPECT_EQ(card.rows.first().value(QStringLiteral("cardname")).toString(), fx.cardNo);
    EXPECT_EQ(card.rows.first().value(QStringLiteral("holdername")).toString(), QStringLiteral("赵六"));
    const Answer sales = ask(m);
    const QVariantMap ls = sales.of(QStringLiteral("BillID"), QString::number(fx.ls1));
    // A retail sale is stored under the same bill type as a wholesale one and differs by a mark on
    // the bill, so it shows the ordinary sale's type name; what tells it apart here is its number.
    EXPECT_EQ(ls.value(QStringLiteral("billtypelongname")).toString(), QStringLiteral("销售出库单"));
    EXPECT_TRUE(ls.value(QStringLiteral("number")).toString().contains(QStringLiteral("LS")));
    EXPECT_DOUBLE_EQ(num(ls, QStringLiteral("TaxSumTo")), 15);
    EXPECT_EQ(ls.value(QStringLiteral("stocklongname")).toString(), QStringLiteral("分仓"));
    // A consignment settlement goes out positive; the window turns it.
    const Answer buys = ask(zero);
    EXPECT_DOUBLE_EQ(num(buys.of(QStringLiteral("BillID"), QString::number(fx.t156)), QStringLiteral("Quantity")), 2);
    EXPECT_DOUBLE_EQ(num(buys.of(QStringLiteral("BillID"), QString::number(fx.t156)), QStringLiteral("TaxSumTo")), 18);
    // In the detail list a purchase return keeps its sign, -2, whereas the statistics kind B
    // reports the same goods as a positive 2 in its returned column.
    EXPECT_DOUBLE_EQ(num(buys.of(QStringLiteral("BillID"), QString::number(fx.pr1)), QStringLiteral("Quantity")), -2);
    // A card number that is no card's: nothing.
    Call other = k;
    other.cardNo = QStringLiteral("9999");
    EXPECT_EQ(ask(other).rows.size(), 0);
}

// Many lines of awkward amounts (so the order of additions shows in the last bits), every type of
// both sides, retail and not, in and out, over twelve stores (a ware's store triples outnumber its
// other sums): each ware's figures, read from the
// whole list of leaves, against the posted lines summed per figure in SQL and rounded as the
// analysis rounds. The sums may add the same lines in another order: they agree to 1e-9
// relative.
TEST_F(SalesAnalysis, TheLeafFiguresAreThePostedLinesSummedPerFigure)
{
    // A fixed seed makes the same bills on each run, so a failing figure can be reproduced.
    QRandomGenerator rng(8080);
    const QStringList wares{fx.w1, fx.w2, fx.w3, fx.w4, fx.w5, fx.w6};
    const QStringList clients{fx.a, fx.b, fx.p};
    const QList<int> types{115, 116, 166, 152, 121, 120, 226, 227, 112, 122, 113, 163, 156, 119, 224, 225};
    QStringList stores{fx.store, fx.store2};
    // Ten stores join the fixture's two. Kind C lays out three columns for each store after twelve
    // fixed ones, so its answer must have 12 + 3 * 12 = 48 fields, which the end of the test
    // checks.
    for (int i = 3; i <= 12; ++i) {
        stores << QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, IndexID) VALUES ('%1', '00000', 'K%2', '仓库%2', %2)")
                       .arg(stores.last())
                       .arg(i));
    }
    for (int bill = 0; bill < 240; ++bill) {
        QList<testkit::SeededRow> rows;
        for (int r = 0; r < 4; ++r) {
            // Quantities run from 1 to 9, whole or in eighths, and about one in three is positive.
            // Eighths are exact in binary and fit in four decimals (5 / 8 is 0.625), while the
            // amounts, divided by 997, are nearly all inexact, so it is the amounts that show a
            // change in the order of adding.
            const double q = double(int(rng.bounded(9)) + 1) * (rng.bounded(3) == 0 ? 1 : -1) / (rng.bounded(2) ? 1 : 8);
            rows.append({wares.at(int(rng.bounded(6))), q, double(rng.bounded(1, 2000000)) / 997.0});
        }
        const int type = types.at(int(rng.bounded(types.size())));
        // Month and day are derived from the bill's number, and the day stays at 28 or below, so
        // each date exists in its month. All fall in 2025, the period the Call defaults to.
        const qint64 id = testkit::seedPostedBill(server, type, QStringLiteral("2025-%1-%2").arg(1 + bill % 12, 2, 10, QLatin1Char('0')).arg(1 + bill % 28, 2, 10, QLatin1Char('0')),
                                                  clients.at(int(rng.bounded(3))), stores.at(bill % stores.size()), bill % 2 ? fx.staff : fx.staff2, rows);
        // Only type 115 is split by the retail mark, into the S and L columns of kind S, so the
        // mark is set on some bills of that type alone.
        if (type == 115 && bill % 4 == 0)
            server.sql(QStringLiteral("UPDATE AAAAABG SET IsRetailBill = 1 WHERE BillID = %1").arg(id));
    }
    // The posted lines of one side as the analysis counts them (sales signed so a sale counts +).
    const auto sumOf = [&](bool sale, const QString& value, const QString& ware) {
        // The sale table stores goods going out as negative, so its figures are negated and the
        // purchase table's are not. The upper bound '2025-12-31~' takes in the whole last day:
        // dates compare as text and '~' sorts after a space and the digits, so '2025-12-31
        // 10:30:00' is still below it.
        const QString lines = QStringLiteral(
            "SELECT L.BillType AS T, M.IsRetailBill AS Retail, L.StockID AS Store, %1L.Quantity AS Q, %1L.ReferQuantity AS R, %1L.TaxSumTo AS S "
            "FROM %2 L JOIN AAAAABG M ON M.BillID = L.BillID WHERE M.Draft = 2 AND M.OldAbolish <> 'T' AND L.WareID = ? "
            "AND L.Date >= '2025-01-01' AND L.Date < '2025-12-31~'")
                                  .arg(sale ? QStringLiteral("-") : QString(), sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP"));
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM (%2)").arg(value, lines), {ware}).toDouble();
    };
    struct Figure
    {
        const char* kind;
        const char* field;
        const char* sale;       // the value summed over the sale lines (none: 0)
        const char* purchase;   // and over the purchase lines
        int decimals;
    };
    // The expressions work on the signed Q and S of sumOf(). A sale return is negative there, so
    // W's returned quantity takes -Q to count it positive, while S's XTSumJe keeps the sign. In an
    // exchange the sign tells the direction: on the sale side Q < 0 is goods coming in and Q > 0
    // goods going out, on the purchase side the reverse.
    const Figure figures[] = {
        {"S", "TOSumJe", "CASE WHEN T IN (115, 116, 166, 152, 121, 120, 226, 227) THEN S ELSE 0 END", nullptr, 2},
        {"S", "SSumJe", "CASE WHEN T = 115 AND Retail = 0 THEN S ELSE 0 END", nullptr, 2},
        {"S", "LQuantity", "CASE WHEN T = 115 AND Retail <> 0 THEN Q ELSE 0 END", nullptr, 4},
        {"S", "XTSumJe", "CASE WHEN T = 116 THEN S ELSE 0 END", nullptr, 2},
        {"S", "HQuantity", "CASE WHEN T = 120 THEN Q ELSE 0 END", nullptr, 4},
        {"X", "TOSumJe", nullptr, "CASE WHEN T IN (112, 122, 156, 163, 119, 113, 224, 225) THEN S ELSE 0 END", 2},
        {"X", "RQuantity", nullptr, "CASE WHEN T IN (112, 122) THEN Q ELSE 0 END", 4},
        {"X", "PRTSumJe", nullptr, "CASE WHEN T = 225 THEN S ELSE 0 END", 2},
        {"W", "STaxSumTo", "CASE WHEN T IN (115, 121, 226) THEN S ELSE 0 END", nullptr, 2},
        {"W", "TQuantity", "CASE WHEN T IN (116, 227) THEN -Q ELSE 0 END", nullptr, 4},
        {"B", "TTaxSumTo", nullptr, "CASE WHEN T IN (113, 225) THEN -S ELSE 0 END", 2},
        {"G", "BQuantity", "CASE WHEN T = 120 AND Q < 0 THEN -Q ELSE 0 END", nullptr, 4},
        {"G", "CTaxSumTo", "CASE WHEN T = 120 AND Q > 0 THEN S ELSE 0 END", nullptr, 2},
        {"G", "DTaxSumTo", nullptr, "CASE WHEN T = 119 AND Q > 0 THEN S ELSE 0 END", 2},
        {"G", "EQuantity", nullptr, "CASE WHEN T = 119 AND Q < 0 THEN -Q ELSE 0 END", 4},
        {"C", "TotalSumTo", "S", nullptr, 2},
        {"C", "Q00002", "CASE WHEN Store = '00002' THEN Q ELSE 0 END", nullptr, 4},
        {"C", "S00001", "CASE WHEN Store = '00001' THEN S ELSE 0 END", nullptr, 2},
        {"C", "S00012", "CASE WHEN Store = '00012' THEN S ELSE 0 END", nullptr, 2},
        {"H", "S00002", nullptr, "CASE WHEN Store = '00002' THEN S ELSE 0 END", 2},
        {"H", "Q00011", nullptr, "CASE WHEN Store = '00011' THEN Q ELSE 0 END", 4},
    };
    // Each kind is asked once and its answer kept, since the loop below reads it again for every
    // figure and ware.
    QMap<QString, Answer> answers;
    for (const char* kind : {"S", "X", "W", "B", "G", "C", "H"}) {
        answers[QLatin1String(kind)] = ask({QString::fromLatin1(kind), QStringLiteral("ALL_LIST")});
        ASSERT_EQ(answers[QLatin1String(kind)].result, 0) << kind;
    }
    int nonZero = 0;
    for (const Figure& f : figures)
        for (const QString& w : wares) {
            double want = 0;
            if (f.sale)
                want += sumOf(true, QLatin1String(f.sale), w);
            if (f.purchase)
                want += sumOf(false, QLatin1String(f.purchase), w);
            // The sum is rounded once, after all the lines are added, to the decimals of the
            // figure: 2 for amounts and 4 for quantities. Rounding each line first would give
            // other totals.
            want = RoundToDecimals(f.decimals, want);
            const Answer& got = answers.value(QLatin1String(f.kind));
            const bool distribution = QByteArray("CH").contains(f.kind);
            const QVariantMap row = got.of(distribution ? QStringLiteral("WareID1") : QStringLiteral("SelfID"), w);
            // A kind lists only rows that have figures, so a ware whose expected figure is 0 may
            // be absent. A ware with a figure must have a row.
            if (want == 0 && row.isEmpty())
                continue;
            ASSERT_FALSE(row.isEmpty()) << f.kind << " " << w.toStdString();
            EXPECT_NEAR(num(row, QLatin1String(f.field)), want, 1e-9 * std::max(1.0, std::abs(want))) << f.kind << " " << f.field << " " << w.toStdString();
            // Counts the comparisons that test something. There are 21 figures for 6 wares, 126 in
            // all, and more than 100 must be other than 0; otherwise the skip above could let an
            // empty answer pass.
            nonZero += want != 0;
        }
    EXPECT_GT(nonZero, 100) << "the lines reach nearly every figure of every ware";
    EXPECT_EQ(answers.value(QStringLiteral("C")).heads.size(), 12 + 3 * 12) << "a triple per store";
}

// These kinds put wares in the rows and stores, staff or partners in the columns. After twelve
// fixed fields comes a quantity, a reference quantity and an amount for each entity, so the number
// of columns depends on the records and not on the query.
TEST_F(SalesAnalysis, DistributionKindsPutATriplePerEntityAfterTwelveFields)
{
    struct Case
    {
        const char* kind;
        QString ware;                       // the row
        QList<double> triples;              // quantity, reference quantity, amount per entity
        double totalQuantity, totalSum;
    };
    // The triples add up to the row's totals: for F and class c1, 8 + 3 + 0 = 11 and 93 + 44 + 0 =
    // 137, the same 137 that kind S gives for the class. The supplier keeps its columns of zeros
    // among the clients, because the columns come from the entity list and not from the lines
    // found.
    const Case cases[] = {
        {"F", fx.c1, {8, 0, 93, 3, 0, 44, 0, 0, 0}, 11, 137},   // clients A, B, P
        {"F", fx.c2, {4, 0, 90, 2, 0, 45, 0, 0, 0}, 6, 135},
        {"C", fx.c1, {7, 0, 97, 4, 0, 40}, 11, 137},             // stores K1, K2
        {"H", fx.c2, {5, 0, 100, 14, 0, 195}, 19, 295},
        {"8", fx.c1, {7, 0, 97, 4, 0, 40}, 11, 137},             // staff E1, E2
        {"J", fx.c1, {0, 0, 0, 0, 0, 0, 28, 0, 178}, 28, 178},
    };
    for (const Case& k : cases) {
        const Answer got = ask({QString::fromLatin1(k.kind)});
        ASSERT_EQ(got.result, 0) << k.kind;
        ASSERT_EQ(got.heads.size(), 12 + k.triples.size()) << k.kind;
        EXPECT_EQ(got.heads.mid(0, 4).join(QLatin1Char(',')).toLower(), QStringLiteral("wareid1,nodesum,longname,codename")) << k.kind;
        const QVariantMap row = got.of(QStringLiteral("WareID1"), k.ware);
        ASSERT_FALSE(row.isEmpty()) << k.kind;
        for (int i = 0; i < k.triples.size(); ++i)
            EXPECT_NEAR(num(row, got.heads.at(12 + i)), k.triples.at(i), 1e-9) << k.kind << " field " << 13 + i;
        EXPECT_DOUBLE_EQ(num(row, QStringLiteral("TotalQuantity")), k.totalQuantity) << k.kind;
        EXPECT_DOUBLE_EQ(num(row, QStringLiteral("TotalSumTo")), k.totalSum) << k.kind;
    }
}

// Both plan kinds compare a store's stock with a target and list only what lies on the wrong side:
// D what must be bought to reach it, E what is held above it.
TEST_F(SalesAnalysis, PlanKindsWeighStockAgainstDemandOrBase)
{
    // D: sales on 2025-04-10 times 2 days; K2 holds 5 of W4 (10 - 2 - 3) and of W5 (8 - 2 - 1).
    Call d{QStringLiteral("D")};
    d.planValue = 2;
    d.basis = QStringLiteral("当日销量");
    d.planDate = QStringLiteral("2025-04-10");
    const Answer plan = ask(d);
    ASSERT_EQ(plan.result, 0);
    ASSERT_EQ(plan.rows.size(), 1) << "W4 needs 6, W5 only 4";
    const QVariantMap w4 = plan.rows.first();
    EXPECT_EQ(w4.value(QStringLiteral("wareid")).toString(), fx.w4);
    EXPECT_EQ(w4.value(QStringLiteral("stockid")).toString(), fx.store2);
    // Three of W4 were sold that day, so two days need 3 * 2 = 6. The store holds 5, which leaves
    // 1 to buy, and at a price of 6 that costs 6. W5 needs 4 against the same stock of 5 and so
    // gives no row.
    EXPECT_DOUBLE_EQ(num(w4, QStringLiteral("Quantity")), 5);
    EXPECT_DOUBLE_EQ(num(w4, QStringLiteral("NeedQuantity")), 6);
    EXPECT_DOUBLE_EQ(num(w4, QStringLiteral("PlanQuantity")), 1);
    EXPECT_DOUBLE_EQ(num(w4, QStringLiteral("Price")), 6) << "the average cost without a purchase price";
    EXPECT_DOUBLE_EQ(num(w4, QStringLiteral("PlanMoney")), 6);
    // The store's own limit before the ware's.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET WarningUP = 20 WHERE SelfID = '%1'; "
                              "INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) VALUES ('%1', '%2', 7, 0);")
                   .arg(fx.w5, fx.store2));
    // Under this basis the target is the limit itself and planValue, still 2 from above, does not
    // multiply it: K2 plans 7 - 5 = 2, not 14 - 5 = 9. A limit kept for the store wins over the
    // ware's, which still serves the stores without one of their own.
    d.basis = QStringLiteral("库存上限");
    const Answer upper = ask(d);
    QMap<QString, double> need;   // store: W5's planned quantity
    for (const QVariantMap& r : upper.rows)
        if (r.value(QStringLiteral("wareid")).toString() == fx.w5)
            need[r.value(QStringLiteral("stockid")).toString()] = num(r, QStringLiteral("PlanQuantity"));
    EXPECT_DOUBLE_EQ(need.value(fx.store2), 2) << "K2's own 7 less its 5";
    EXPECT_DOUBLE_EQ(need.value(fx.store), 20) << "K1 has the ware's 20 and nothing in stock";

    // E: stock at the end of a day over a base: a custom 4, or last month's sales in the store.
    struct Case
    {
        QString basis, date;
        QList<QPair<QString, double>> over;   // ware, overstock quantity
        double w1Money, w1Base;
    };
    // The overstock is the stock less the base, and its money is that at cost: W1 has 5 at the
    // year's end, 1 over the base of 4, worth 8; at the end of March it has 6, 2 over, worth 16.
    // Under 上月销量 the planValue of 4 is not used: W3 sold nothing in March, so its base is 0 and
    // all 5 in stock count as over.
    const Case cases[] = {
        {QStringLiteral("自定义"), QStringLiteral("2025-12-31"), {{fx.w1, 1}, {fx.w2, 4}, {fx.w4, 1}, {fx.w5, 1}}, 8, 4},
        {QStringLiteral("自定义"), QStringLiteral("2025-03-31"), {{fx.w1, 2}, {fx.w2, 4}, {fx.w3, 1}}, 16, 4},
        // March sold 4 of W1 and 2 of W2 in K1; K2's wares sold nothing in March.
        {QStringLiteral("上月销量"), QStringLiteral("2025-04-30"), {{fx.w1, 2}, {fx.w2, 6}, {fx.w3, 5}, {fx.w4, 5}, {fx.w5, 5}}, 16, 4},
    };
    for (const Case& k : cases) {
        Call e{QStringLiteral("E")};
        e.planValue = 4;
        e.basis = k.basis;
        e.planDate = k.date;
        const Answer got = ask(e);
        ASSERT_EQ(got.result, 0);
        // The number of rows is checked too, so a ware at or below its base must be left out and
        // not listed with 0.
        EXPECT_EQ(got.rows.size(), k.over.size()) << k.date.toStdString();
        for (const auto& [ware, over] : k.over)
            EXPECT_DOUBLE_EQ(num(got.of(QStringLiteral("WareID"), ware), QStringLiteral("OverStockQuantity")), over) << k.date.toStdString();
        EXPECT_DOUBLE_EQ(num(got.of(QStringLiteral("WareID"), fx.w1), QStringLiteral("OverStockMoney")), k.w1Money) << "at cost 8";
        EXPECT_DOUBLE_EQ(num(got.of(QStringLiteral("WareID"), fx.w1), QStringLiteral("BaseQuantity")), k.w1Base) << k.date.toStdString();
    }
}

// Each bad Call has one thing wrong and is otherwise filled in as its kind needs, so the refusal
// can be put down to that one argument. The test also covers a query that is well formed but would
// have too many columns.
TEST_F(SalesAnalysis, BadInputIsRefusedWithNothingToFetchAndNothingWritten)
{
    // A picture of every bill's id and draft state, compared again at the end. It would show a
    // bill added, removed or moved to another state, but not a change to a bill's lines.
    const QString bills = server.scalar(QStringLiteral("SELECT group_concat(BillID || ':' || Draft) FROM AAAAABG")).toString();
    Call unknown{QStringLiteral("O")}, nine{QStringLiteral(":")}, month{QStringLiteral("S")}, basis{QStringLiteral("D")},
        noDate{QStringLiteral("E")}, pattern{QStringLiteral("B")}, quote{QStringLiteral("M")}, negative{QStringLiteral("E")};
    month.from = QStringLiteral("2024-13-01");
    basis.basis = QStringLiteral("x");
    basis.planDate = QStringLiteral("2025-04-10");
    noDate.basis = QStringLiteral("自定义");
    // An id that holds a LIKE wildcard must be refused and not matched as a pattern, which would
    // take in a whole range of nodes.
    pattern.node = QStringLiteral("0000%");
    quote.ware = QStringLiteral("' OR 1=1 --");
    negative.basis = QStringLiteral("自定义");
    negative.planDate = QStringLiteral("2025-04-10");
    negative.planValue = -1;
    const struct
    {
        const char* name;
        Call call;
        int result;
    } cases[] = {{"kind O", unknown, -1},   {"a character between 9 and A", nine, -1}, {"month 13", month, -1},
                 {"basis x", basis, -1},    {"no plan date", noDate, -1},            {"a pattern for a node", pattern, -1},
                 {"a quote for an id", quote, -1}, {"a negative base", negative, -1}};
    for (const auto& k : cases) {
        const Answer got = ask(k.call);
        EXPECT_EQ(got.result, k.result) << k.name;
        EXPECT_TRUE(got.rows.isEmpty()) << k.name;
    }
    // 201 sale clients under the root: 2 and nothing to fetch.
    server.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 207) "
                              "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, IndexID) "
                              "SELECT printf('%05d', i), '00000', 'X' || i, '客户' || i, i FROM n"));
    // The statement above adds the clients 10 to 207, which is 198, and the fixture's A, B and P
    // make 201. That is too many columns for F, and the result 2 tells this case apart from the -1
    // of bad input.
    const Answer many = ask({QStringLiteral("F")});
    EXPECT_EQ(many.result, 2);
    EXPECT_TRUE(many.rows.isEmpty());
    // The limit concerns the entities of the kind asked for, so the many clients do not stop a
    // distribution over stores.
    EXPECT_EQ(ask({QStringLiteral("C")}).result, 0) << "the stores are few";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(BillID || ':' || Draft) FROM AAAAABG")).toString(), bills);
}

// The caller reads the entity names with its own SQL and matches them to the columns by position,
// so both lists must agree in members and in order. The test runs that SQL and the analysis as the
// same clerk and compares the names.
TEST_F(SalesAnalysis, TheServersEntitiesAreTheWindowsListInOrder)
{
    // A seeded mix of classes, deleted records, client kinds and record rights: the entity list
    // the server lays out equals what the window's own text reads, in its order.
    QRandomGenerator rng(80);
    QString seed;
    for (int i = 0; i < 40; ++i) {
        // Every ninth record is a class, which the lists of staff and partners must leave out,
        // since only leaves get columns.
        const bool cls = i % 9 == 0;
        const QString id = QStringLiteral("%1").arg(10 + i, 5, 10, QLatin1Char('0'));
        // The random part scatters the order so that it differs from the order of the ids. It is a
        // multiple of 100 and i stays below 40, so the last two digits keep the values distinct;
        // with ties the two lists could differ in order without either being wrong.
        const int index = 1000 + int(rng.bounded(1000)) * 100 + i;   // distinct, after the fixture's
        // isClient runs from 0 to 5. The query of F takes 0, 1, 4 and 5 and that of J takes 0, 2,
        // 4 and 5, so the seed can hold records that only one of them lists and, with 3, some that
        // neither does.
        seed += QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName, IndexID, Deleted, isClient) VALUES "
                               "('%1', '00000', %2, 'Y%1', '往来%1', %3, %4, %5);")
                    .arg(id)
                    .arg(cls ? 1 : 0)
                    .arg(index)
                    .arg(rng.bounded(5) == 0 ? 1 : 0)
                    .arg(int(rng.bounded(6)));
        seed += QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, CodeName, LongName, IndexID, Deleted) VALUES "
                               "('%1', '00000', %2, 'Z%1', '职员%1', %3, %4);")
                    .arg(id)
                    .arg(cls ? 1 : 0)
                    .arg(index)
                    .arg(rng.bounded(5) == 0 ? 1 : 0);
        seed += QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, IndexID) VALUES ('%1', '00000', 'S%1', '仓%1', %2);")
                    .arg(id)
                    .arg(index);
    }
    server.sql(seed);
    // The fixture's own records get their id number as index, a value below 10, so they sort
    // before the seeded ones, which start at 1000.
    server.sql(QStringLiteral("UPDATE AAAAABY SET IndexID = CAST(SelfID AS INTEGER) WHERE SelfID < '00010'; "
                              "UPDATE AAAAADG SET IndexID = CAST(SelfID AS INTEGER) WHERE SelfID < '00010'; "
                              "UPDATE AAAAAEO SET IndexID = CAST(SelfID AS INTEGER) WHERE SelfID < '00010';"));
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) SELECT '00001', '00000', '王五' WHERE NOT EXISTS "
                              "(SELECT 1 FROM AAAAADG WHERE SelfID = '00001')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{495, 1}, {432, 1}}));
    // Record rights: the clerk may not see some of each.
    QString hide;
    // Takes the right to see six records of each table (i = 0, 7, 14, 21, 28 and 35) away from the
    // clerk. A hidden record must be missing from the columns as well as from the list, or the
    // names after it would move to the wrong figures.
    for (const char* table : {"AAAAABY", "AAAAADG", "AAAAAEO"})
        for (int i = 0; i < 40; i += 7)
            hide += QStringLiteral("INSERT OR REPLACE INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery) VALUES ('00001', '%1', '%2', 0);")
                        .arg(QLatin1String(table))
                        .arg(10 + i, 5, 10, QLatin1Char('0'));
    server.sql(hide);
    struct Case
    {
        const char* kind;
        QString sql;
    };
    const QString op = QStringLiteral("00001");
    // The bare '%' of the LIKE survives arg(), which replaces only a percent sign followed by a
    // number. The stores are read without the conditions on deleted records and classes that the
    // other lists have.
    const Case cases[] = {
        {"8", QStringLiteral("Select LongName from AAAAAND('%1') WHERE SelfID<>'00000' and Deleted <> 1 AND NodeSum = 0  AND SelfID LIKE '%' order by IndexID").arg(op)},
        {"C", QStringLiteral("Select LongName from AAAAANN('%1') WHERE SelfID<>'00000' AND SelfID LIKE '%' order by IndexID").arg(op)},
        {"F", QStringLiteral("Select LongName from AAAAAMR('%1') WHERE SelfID<>'00000' and Deleted <> 1 AND NodeSum = 0 AND (IsClient=0 OR IsClient=1 OR IsClient=4 OR IsClient=5) AND SelfID LIKE '%' order by IndexID").arg(op)},
        {"J", QStringLiteral("Select LongName from AAAAAMR('%1') WHERE SelfID<>'00000' and Deleted <> 1 AND NodeSum = 0 AND (IsClient=0 OR IsClient=2 OR IsClient=4 OR IsClient=5) AND SelfID LIKE '%' order by IndexID").arg(op)},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(clerk->result(disp::ExecSQL, {k.sql, -9}), 0) << k.kind;
        QStringList names;
        for (const QVariantMap& r : rowsOf(clerk->fetch(QStringLiteral("QueryProvider2"))))
            names << r.value(QStringLiteral("longname")).toString();
        ASSERT_FALSE(names.isEmpty()) << k.kind;
        // The server's triples are named after their entities, in the order of the columns.
        const Answer got = ask({QString::fromLatin1(k.kind)}, clerk.get());
        ASSERT_EQ(got.result, 0) << k.kind;
        ASSERT_EQ(got.heads.size(), 12 + 3 * names.size()) << k.kind;
        const QString table = QLatin1Char(k.kind[0]) == QLatin1Char('8') ? QStringLiteral("AAAAADG")
                            : QLatin1Char(k.kind[0]) == QLatin1Char('C') ? QStringLiteral("AAAAAEO") : QStringLiteral("AAAAABY");
        QStringList entityNames;
        // Steps from triple to triple and takes the first head of each, a letter followed by the
        // entity's id: mid(1) turns Q00002 into 00002. The ids are turned into names because the
        // SQL of the other list returns names only.
        for (int i = 12; i < got.heads.size(); i += 3)
            entityNames << server.scalar(QStringLiteral("SELECT LongName FROM %1 WHERE SelfID = ?").arg(table), {got.heads.at(i).mid(1)}).toString();
        EXPECT_EQ(entityNames, names) << k.kind;
    }
}

// Checks two separate rules for one clerk: a kind he has no right to is refused outright, while a
// purchase kind he may open without the cost right still answers, with its amounts set to 0.
TEST_F(SalesAnalysis, RightsOpenTheKindsAndTheCostRightHidesPurchaseAmounts)
{
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{477, 1}, {475, 1}, {478, 1}, {432, 1}, {431, 1}}));
    // Purchases without (529, 1): quantities stay, amounts are 0.
    const Answer buys = ask({QStringLiteral("0")}, clerk.get());
    ASSERT_EQ(buys.result, 0);
    const QVariantMap p1 = buys.of(QStringLiteral("BillID"), QString::number(fx.p1));
    // The quantity is checked first, since it shows that the row was found; without it the zeros
    // below would also pass on an empty map.
    EXPECT_DOUBLE_EQ(num(p1, QStringLiteral("Quantity")), 10);
    for (const char* f : {"Price", "SumTo", "DiscountPrice", "DiscountSumTo", "TaxPrice", "TaxSumTo"})
        EXPECT_EQ(num(p1, QString::fromLatin1(f)), 0) << f;
    const QVariantMap b = ask({QStringLiteral("B")}, clerk.get()).of(QStringLiteral("SelfID"), fx.c1);
    EXPECT_DOUBLE_EQ(num(b, QStringLiteral("BQuantity")), 30);
    // Both ratios are hidden along with the amounts, the one of quantities too, although the
    // quantities it is made from stay visible.
    for (const char* f : {"BTaxSumTo", "TTaxSumTo", "CJSumTo", "QProportion", "TProportion"})
        EXPECT_EQ(num(b, QString::fromLatin1(f)), 0) << f;
    const QVariantMap h = ask({QStringLiteral("H")}, clerk.get()).of(QStringLiteral("WareID1"), fx.c2);
    EXPECT_DOUBLE_EQ(num(h, QStringLiteral("TotalQuantity")), 19);
    EXPECT_EQ(num(h, QStringLiteral("TotalSumTo")), 0);
    // Sales are no secret.
    EXPECT_DOUBLE_EQ(num(ask({QStringLiteral("M")}, clerk.get()).of(QStringLiteral("BillID"), QString::number(fx.s2)), QStringLiteral("TaxSumTo")), 32);
    // F through the linked queries' 431; the kinds of modules he lacks: -10.
    EXPECT_EQ(ask({QStringLiteral("F")}, clerk.get()).result, 0);
    for (const char* kind : {"S", "X", "G", "E", "D", "8"})
        EXPECT_EQ(ask({QString::fromLatin1(kind)}, clerk.get()).result, disp::kNoRight) << kind;
}

} // namespace

// A pass over every ware reads the period's lines and their bills apart (the lines through their
// day index) and joins them in memory: with each filter it counts what the joined lines count,
// reversed bills, drafts and the retail mark included.
TEST_F(SalesAnalysis, TheLinesReadApartFromTheirBillsCountWhatTheJoinedLinesCount)
{
    QRandomGenerator rng(8181);
    const QStringList wares{fx.w1, fx.w2, fx.w3, fx.w4, fx.w5, fx.w6};
    const QStringList clients{fx.a, fx.b, fx.p};
    const QList<int> types{115, 116, 166, 152, 121, 120, 226, 227};
    for (int bill = 0; bill < 120; ++bill) {
        QList<testkit::SeededRow> rows;
        // All quantities are negative, the stored sign of goods going out, whatever the type. The
        // expected sums are read from the same stored lines, so it does not matter here that a
        // return would normally have the other sign.
        for (int r = 0; r < 3; ++r)
            rows.append({wares.at(int(rng.bounded(6))), -double(int(rng.bounded(9)) + 1), double(rng.bounded(1, 200000)) / 97.0});
        const int type = types.at(int(rng.bounded(types.size())));
        // Some lines carry a time after their day; the last day of a period counts whole.
        const QString day = QStringLiteral("2025-%1-%2%3")
                                .arg(1 + bill % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + bill % 28, 2, 10, QLatin1Char('0'))
                                .arg(bill % 3 == 0 ? QStringLiteral(" 10:30:00") : QString());
        const qint64 id = testkit::seedPostedBill(server, type, day, clients.at(int(rng.bounded(3))), bill % 2 ? fx.store : fx.store2,
                                                  bill % 3 ? fx.staff : fx.staff2, rows);
        if (type == 115 && bill % 4 == 0)
            server.sql(QStringLiteral("UPDATE AAAAABG SET IsRetailBill = 1 WHERE BillID = %1").arg(id));
        // The reversed bills and the drafts are one in ten each and never a bill marked retail, as
        // their numbers are odd. Their lines look like any others, so only the bill's own columns
        // can keep them out; a pass that summed the lines without looking at the bills would count
        // them.
        if (bill % 10 == 7)   // a reversed bill: its lines stay in the table
            server.sql(QStringLiteral("UPDATE AAAAABG SET OldAbolish = 'T' WHERE BillID = %1").arg(id));
        if (bill % 10 == 9)   // a bill taken back to draft whose lines are still there
            server.sql(QStringLiteral("UPDATE AAAAABG SET Draft = 1 WHERE BillID = %1").arg(id));
    }
    // A line whose bill is gone.
    server.sql(QStringLiteral("INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, TaxSumTo) "
                              "VALUES (990001, 990001, 115, '%1', '%2', '00001', '2025-05-05', -7, -70)")
                   .arg(fx.w1, fx.store));
    // A posted bill whose id lies far beyond the others (the bills are then looked up by id in a
    // hash, not a table by id).
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, StockID, OldAbolish, Abolish) "
                              "VALUES (9000000001, 115, 2, 'XS-far', '2025-06-06', '%1', '00001', '%2', 'F', 'F'); "
                              "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, TaxSumTo) "
                              "VALUES (990002, 9000000001, 115, '%3', '%2', '00001', '2025-06-06', -5, -55)")
                   .arg(fx.a, fx.store, fx.w2));
    struct Case
    {
        Call call;
        QString where;   // the same filter over the joined lines (L, M)
        const char* why;
    };
    const QString year = QStringLiteral("L.Date >= '2025-01-01' AND L.Date < '2025-12-31~'");
    // The Calls are set by position, so `{}` stands for a filter left out. A store is compared on
    // the line itself, while staff and client are known from the bill alone, so the last two cases
    // need the match between line and bill to apply the filter at all.
    const Case cases[] = {
        {{QStringLiteral("S"), QStringLiteral("ALL_LIST")}, year, "every line of the year"},
        {{QStringLiteral("S"), QStringLiteral("ALL_LIST"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-03")},
         QStringLiteral("L.Date >= '2025-03-01' AND L.Date < '2025-03-03~'"), "a few days, the last with times"},
        {{QStringLiteral("S"), QStringLiteral("ALL_LIST"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), fx.store2},
         year + QStringLiteral(" AND L.StockID = '%1'").arg(fx.store2), "one store"},
        {{QStringLiteral("S"), QStringLiteral("ALL_LIST"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), {}, {}, fx.staff2},
         year + QStringLiteral(" AND M.PersonID = '%1'").arg(fx.staff2), "one staff member (a bill's)"},
        {{QStringLiteral("S"), QStringLiteral("ALL_LIST"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), {}, {}, {}, fx.b},
         year + QStringLiteral(" AND M.ClientID = '%1'").arg(fx.b), "one client (a bill's)"},
    };
    // The inner join sets what must count. The line without a bill finds no match, so its 7 and 70
    // of W1 stay out, while the line of the bill with the far id adds its 5 and 55 to W2.
    const QString lines = QStringLiteral(
        "SELECT L.WareID AS W, L.BillType AS T, M.IsRetailBill AS Retail, -L.Quantity AS Q, -L.TaxSumTo AS S FROM AAAAABB L "
        "JOIN AAAAABG M ON M.BillID = L.BillID WHERE M.Draft = 2 AND M.OldAbolish <> 'T' AND L.WareID <> '' AND L.BillType IN "
        "(115, 116, 166, 152, 121, 120, 226, 227) AND %1");
    const struct
    {
        const char* field;
        const char* value;
        int decimals;
    } figures[] = {{"TOSumJe", "S", 2}, {"TOQuantity", "Q", 4}, {"SSumJe", "CASE WHEN T = 115 AND Retail = 0 THEN S ELSE 0 END", 2},
                   {"LQuantity", "CASE WHEN T = 115 AND Retail <> 0 THEN Q ELSE 0 END", 4}, {"XTSumJe", "CASE WHEN T = 116 THEN S ELSE 0 END", 2},
                   {"PCTQuantity", "CASE WHEN T = 227 THEN Q ELSE 0 END", 4}};
    for (const Case& k : cases) {
        const Answer got = ask(k.call);
        ASSERT_EQ(got.result, 0) << k.why;
        int nonZero = 0;
        for (const QString& w : wares)
            for (const auto& f : figures) {
                const double want = RoundToDecimals(
                    f.decimals, server.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM (%2) WHERE W = ?").arg(QLatin1String(f.value), lines.arg(k.where)), {w})
                                    .toDouble());
                const QVariantMap row = got.of(QStringLiteral("SelfID"), w);
                // A ware without a row counts as 0 here, so a row missing by mistake still fails
                // as soon as the joined lines have a figure for it.
                EXPECT_NEAR(row.isEmpty() ? 0.0 : num(row, QLatin1String(f.field)), want, 1e-9 * std::max(1.0, std::abs(want)))
                    << k.why << " " << f.field << " " << w.toStdString();
                nonZero += want != 0;
            }
        // Each filter must reach at least one figure, or the case would compare nothing but zeros.
        EXPECT_GT(nonZero, 0) << k.why;
    }
}

// The day index serves the pass over every ware alone: every other read of the lines keeps the
// plan it had (the index's condition is a term only that pass writes), and that pass reads the
// index alone.
TEST_F(SalesAnalysis, OnlyThePassOverEveryWareReadsTheLinesDayIndex)
{
    // The plans are read on a connection of the test's own to the server's database file. SQLite
    // keeps functions per connection, so they are installed here before any of the SQL is
    // prepared.
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    // EXPLAIN QUERY PLAN gives four columns, and the one at index 3 is the readable step. The
    // steps are joined into one text so that a test can search the whole plan for the index's
    // name.
    auto plan = [&](const tarvo::engine::SqlText& t) {
        QString p;
        for (const QVariantList& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + t.text, t.binds))
            p += r.value(3).toString() + QLatin1Char('\n');
        return p;
    };
    using namespace tarvo::engine;
    auto scope = [](LineSide side, const QString& ware, const QString& from, bool throughBills = false) {
        SalesLineScope s;
        s.side = side;
        s.ware = ware;
        s.from = from;
        s.to = QStringLiteral("2025-12-31");
        s.throughBills = throughBills;
        return s;
    };
    const struct
    {
        SalesLineScope scope;
        const char* why;
    } scopes[] = {
        {scope(LineSide::Sale, {}, QStringLiteral("2025-01-01")), "a year of every ware"},
        {scope(LineSide::Sale, QStringLiteral("00001"), QStringLiteral("2025-01-01")), "one class"},
        {scope(LineSide::Sale, fx.w1, QStringLiteral("2025-06-01")), "one ware"},
        {scope(LineSide::Sale, {}, QStringLiteral("2025-01-01"), true), "through the bills"},
        {scope(LineSide::Sale, {}, {}), "no period"},
        {scope(LineSide::Purchase, {}, QStringLiteral("2025-01-01")), "the purchase side"},
    };
    for (const auto& c : scopes) {
        EXPECT_FALSE(plan(salesLinesSql(c.scope)).contains(QStringLiteral("AAAAABB_DayLines"))) << c.why;
        // A baseline's aggregate over the same lines.
        const SqlText lines = salesLinesSql(c.scope);
        // Grouping by ware could tempt the planner to another index than the plain read does, so
        // the aggregate is planned separately and must leave the day index alone too.
        EXPECT_FALSE(plan({QStringLiteral("SELECT WareID, SUM(TaxSumTo) FROM (%1) GROUP BY WareID").arg(lines.text), lines.binds})
                         .contains(QStringLiteral("AAAAABB_DayLines")))
            << c.why;
        // The split read is offered only on the sale side, with no ware given and not through the
        // bills. A missing period does not rule it out: the scope without a start is expected to
        // have parts as well.
        const auto parts = salesLineParts(c.scope);
        const bool everyWare = c.scope.side == LineSide::Sale && c.scope.ware.isEmpty() && !c.scope.throughBills;
        ASSERT_EQ(parts.has_value(), everyWare) << c.why;
        // A covering index holds all the columns the query needs, so the table itself is not read.
        // If the query asked for a column the index lacks, the word COVERING would go from the
        // plan and this would fail.
        if (parts)
            EXPECT_TRUE(plan(parts->lines).contains(QStringLiteral("USING COVERING INDEX AAAAABB_DayLines"))) << c.why << "\n"
                                                                                                            << plan(parts->lines).toStdString();
    }
}

// The lines and their bills are read in one transaction: a bill re-posted between the two reads
// with other lines and another retail mark counts as it was when the query began, never with its
// new lines under its old mark; the next query sees it as it is.
TEST_F(SalesAnalysis, ABillRepostedBetweenTheTwoReadsCountsAsItWas)
{
    const QList<testkit::SeededRow> rows{{fx.w6, -3, 10}};
    const qint64 bill = testkit::seedPostedBill(server, 115, QStringLiteral("2025-04-04"), fx.a, fx.store, fx.staff, rows);
    // The analysis is called directly on this connection and not through the server, because the
    // trace hook below needs the handle that runs the statements.
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    tarvo::engine::SalesAnalysisQuery q;
    q.kind = QLatin1Char('S');
    q.node = tarvo::engine::kAllList;
    q.from = QStringLiteral("2025-01-01");
    q.to = QStringLiteral("2025-12-31");
    // Reads the figures from the temporary table the analysis fills. Temporary tables belong to
    // their connection, so this must use the same `db` as the query and cannot go through the
    // server.
    auto figures = [&] {
        const QVariantList r = db.rows(QStringLiteral("SELECT SQuantity, LQuantity FROM temp.sa_fig WHERE SelfID = ?"), {fx.w6}).value(0);
        return std::pair{r.value(0).toDouble(), r.value(1).toDouble()};
    };
    // The expected quantity of W6 from the stored lines as they are at the moment of the call,
    // which is why the values before the change are taken first. The argument is the end of the
    // condition on the retail mark, such as \"= 0\".
    auto want = [&](const char* retail) {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(-L.Quantity), 0) FROM AAAAABB L JOIN AAAAABG M ON M.BillID = L.BillID WHERE "
                                            "L.WareID = ? AND L.BillType = 115 AND M.Draft = 2 AND M.OldAbolish <> 'T' AND M.IsRetailBill %1 AND "
                                            "L.Date >= '2025-01-01' AND L.Date < '2025-12-31~'")
                                 .arg(QLatin1String(retail)),
                             {fx.w6})
            .toDouble();
    };
    const double before = want("= 0"), beforeRetail = want("<> 0");
    ASSERT_GE(before, 3);
    // When the lines' read begins, another connection re-posts the bill: ten times the quantity
    // and marked retail.
    struct Hook
    {
        // The callback is a plain function pointer and its lambda can capture nothing, so what it
        // needs comes through this struct. `fired` keeps the change from being made twice and
        // later proves that it was made.
        const testkit::TestServer* server;
        qint64 bill;
        int fired = 0;
    } hook{&server, bill};
    // SQLITE_TRACE_STMT calls back as a statement starts to run, before it has read a row. The one
    // that reads the lines is known by the index name in its SQL, so the change is committed by
    // the other connection just before the lines are read.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* p, void*) -> int {
            auto* h = static_cast<Hook*>(ctx);
            if (!h->fired && QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(p))).contains("AAAAABB_DayLines")) {
                ++h->fired;
                h->server->sql(QStringLiteral("BEGIN; UPDATE AAAAABB SET Quantity = Quantity * 10 WHERE BillID = %1; "
                                              "UPDATE AAAAABG SET IsRetailBill = 1 WHERE BillID = %1; COMMIT")
                                   .arg(h->bill));
            }
            return 0;
        },
        &hook);
    std::unique_ptr<tarvo::RowStream> stream;
    ASSERT_EQ(tarvo::engine::querySalesAnalysis(db, q, &stream), 0);
    // Without this the test could pass with no change made at all, for instance if the lines were
    // read by a statement that does not name the index.
    ASSERT_EQ(hook.fired, 1) << "the lines were read through the day index";
    // Both figures must be those from before the change. Had the new lines been read under the old
    // mark, 30 in place of 3 would count as wholesale, and this figure would be 27 too high.
    EXPECT_NEAR(figures().first, before, 1e-9);
    EXPECT_NEAR(figures().second, beforeRetail, 1e-9);
    stream.reset();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    ASSERT_EQ(tarvo::engine::querySalesAnalysis(db, q, &stream), 0);
    // The bill's 3 leave the wholesale column, and its new quantity, 3 * 10 = 30, appears in the
    // retail one. This also shows that the old figures above did not come from a change that
    // failed to reach the database.
    EXPECT_NEAR(figures().first, before - 3, 1e-9) << "the bill is retail now";
    EXPECT_NEAR(figures().second, beforeRetail + 30, 1e-9);
    EXPECT_NEAR(figures().second, want("<> 0"), 1e-9);
}

