// The fiscal calendar and the ledger's statements through a real server, on the hand-worked
// finance fixture (testkit/FinanceFixture.h) plus three expense bills of 30 (department D1), 20
// (no department) and 10 (department D2, deleted afterwards): the twelve periods written, read
// and refused; the month-close list with a closed year as period 13; the monthly counts; the
// profit statement (income 200, expenditure 170, cost 100, discount 10, expenses 60) and the
// balance sheet whose assets equal liabilities and equity; the cash and bank report with its
// adjustments per company; the finance package's bill mapping; every refusal in one table, each
// leaving the tables as they were; the rights each call needs. Apart: books opened on 1 December
// and December closed, whose periods, bills and statements count from the opening, in one company
// and beside a second.
#include "../../bills/tests/helper_bills.h"
#include "FinanceFixture.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// The company most calls act for. Tests that need a second company use "00002", to show that
// figures, counts and adjustments of one do not reach the other.
const QString kCo = QStringLiteral("00001");

// gtest builds a new object of this class for each test, so each starts with its own server and
// freshly filled tables. That is why tests may close months, delete settings or drop tables
// without restoring them. The helpers wrap one server call each and take an optional client, so
// that the rights test can send the same request through another login.
class LedgerStatementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture comes first because addDepartmentExpenses takes fx and posts into the books
        // that this step builds.
        fx = testkit::buildFinanceFixture(server);
        // AccountPeriod has no year argument and takes the year from this setting, while the
        // statement helpers name 2024 themselves. The two must agree. The upsert works whether or
        // not the fixture already left a FiscalYear row.
        server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2024') ON CONFLICT (Name) DO UPDATE SET "
                                  "Value = excluded.Value;"));
        testkit::addDepartmentExpenses(server.databaseFile(), fx);
        c.openSet(server.accountSet());
    }
    // The acting operator: the administrator, or the one user the rights tests log in.
    static QString op(RawClient* via) { return via ? QStringLiteral("00001") : kAdmin; }
    // Action "I" adds a period, "U" changes one and "S" reads: one period by its number, or the
    // whole year with p = 0. Writes answer 0, reads answer a positive count, and a refusal or a
    // read that finds nothing answers -1.
    int period(int p, const QString& start, const QString& end, const char* action, RawClient* via = nullptr)
    {
        return (via ? *via : c).result(disp::AccountPeriod, {op(via), kCo, p, start, end, QLatin1String(action), -9});
    }
    // Reading takes two steps: the "S" call prepares the rows and the fetch collects them under
    // the provider's name. Other calls answer under the same name, so no call may come between the
    // two. At least one period must exist, as an empty calendar answers -1 and fails the check
    // here.
    QList<QVariantMap> periods()
    {
        EXPECT_GT(period(0, {}, {}, "S"), 0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    // Returns the bare code so that refusals can be checked as well as successes. With mode 0 the
    // range is the period numbers from and to; with mode 1 it is the two texts, and the numbers
    // are passed as 0.
    int subjectsCode(const QString& kind, int level, int mode, int from, int to, const QString& fromText, const QString& toText,
                     RawClient* via = nullptr)
    {
        return (via ? *via : c)
            .result(disp::QueryAccountSubjects, {op(via), kCo, kind, level, QString(), QStringLiteral("2024"), mode, from, to, fromText, toText, -9});
    }
    // Each subject's code with its opening, range and year-to-end figures.
    QMap<QString, QString> subjects(const QString& kind, int level = 5, int mode = 0, int from = 3, int to = 3, const QString& fromText = {},
                                    const QString& toText = {})
    {
        EXPECT_EQ(subjectsCode(kind, level, mode, from, to, fromText, toText), 0);
        // The map sorts by code, so keys() can be compared with a list in code order whatever
        // order the rows came in. A code without a row gives an empty string, which differs from
        // "0/0/0", so a missing subject cannot pass for one with zero figures.
        QMap<QString, QString> out;
        for (const QVariantMap& r : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            out.insert(r.value("codename").toString(), QStringLiteral("%1/%2/%3")
                                                           .arg(r.value("sumto00").toDouble())
                                                           .arg(r.value("nowsumto").toDouble())
                                                           .arg(r.value("endsumto").toDouble()));
        return out;
    }
    // Mode "R" reads the report and "W" stores an adjustment for a company, subject and date
    // range. The amounts receive and payable belong to writing; the reads here pass 0 for both.
    // Unlike the other helpers it takes the company, because an empty one has a meaning when
    // reading.
    int cash(const QString& mode, const QString& company, const QString& account, double receive, double payable, const QString& from,
             const QString& to, const QString& red = {}, RawClient* via = nullptr)
    {
        return (via ? *via : c)
            .result(disp::QueryCashDayReport, {op(via), company, mode, account, receive, payable, from, to, red, -9});
    }
    // The report's rows by code: INISumTo/DEBITBEGIN/LENDBEGIN/DEBITEND/LENDEND/ReceiveSumTo/PayableSumTo.
    QMap<QString, QString> cashRows(const QString& company, const QString& from, const QString& to, const QString& red = {})
    {
        EXPECT_EQ(cash(QStringLiteral("R"), company, QStringLiteral("00001"), 0, 0, from, to, red), 0);
        QMap<QString, QString> out;
        for (const QVariantMap& r : rowsOf(c.fetch(QStringLiteral("QueryProvider")))) {
            QStringList v;
            // The order of these names fixes the order of the seven figures in every expected
            // string. In "0/0/100/150/100/6/2.5" the last two are the stored adjustments.
            for (const char* f : {"inisumto", "debitbegin", "lendbegin", "debitend", "lendend", "receivesumto", "payablesumto"})
                v << QString::number(r.value(QLatin1String(f)).toDouble());
            out.insert(r.value("codename").toString(), v.join(QLatin1Char('/')));
        }
        return out;
    }
    // An index of 0 adds a mapping and returns its new IndexID. Any other index changes that row
    // and returns the same number. The account is a subject of these books, theirs a subject of
    // the finance package.
    int link(qint64 index, const QString& type, const QString& account, const QString& theirs, int direction, RawClient* via = nullptr)
    {
        return (via ? *via : c).result(disp::SaveAccountLink, {op(via), kCo, index, type, account, theirs, direction, -9});
    }
    // The order of these members matters: c is initialised from server.port(), so the server must
    // be declared, and so built, before it. Destruction runs backwards, and the client goes before
    // the server it talks to.
    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::FinanceFixture fx;
};

// Puts the whole year on one line, such as "1:2024-01-01~2024-01-31 2:2024-02-01~2024-02-29". A
// period without dates shows as "8:~", so one comparison covers number, dates and order.
QString calendar(const QList<QVariantMap>& rows)
{
    QStringList out;
    for (const QVariantMap& r : rows)
        out << r.value("period").toString() + QLatin1Char(':') + r.value("startdate").toString() + QLatin1Char('~') +
                r.value("enddate").toString();
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST_F(LedgerStatementsTest, TheTwelvePeriodsAreWrittenReadAndRefusedWhereTheyWouldNotHold)
{
    EXPECT_EQ(period(0, {}, {}, "S"), -1) << "no period yet";
    EXPECT_EQ(period(2, {}, {}, "S"), -1);
    // Periods 1 to 5 and 7 dated, 6 without dates.
    const char* days[][2] = {{"2024-01-01", "2024-01-31"}, {"2024-02-01", "2024-02-29"}, {"2024-03-01", "2024-03-31"},
                             {"2024-04-01", "2024-04-30"}, {"2024-05-01", "2024-05-31"}};
    for (int m = 1; m <= 5; ++m)
        EXPECT_EQ(period(m, QLatin1String(days[m - 1][0]), QLatin1String(days[m - 1][1]), "I"), 0) << m;
    // Period 7 is written before 6, so periods need not arrive in order and a gap is allowed.
    // Period 6 then goes in with both dates empty, which is accepted; a single empty date is
    // refused further down.
    EXPECT_EQ(period(7, QStringLiteral("2024-07-01"), QStringLiteral("2024-07-31"), "I"), 0);
    EXPECT_EQ(period(6, {}, {}, "I"), 0);
    // Periods 1 to 7 are stored, the undated sixth included, and the answer is 7. The rows fetched
    // next still run to 12, with 8 to 12 blank.
    EXPECT_EQ(period(0, {}, {}, "S"), 7);
    const QString rows = calendar(periods());
    EXPECT_TRUE(rows.startsWith(QStringLiteral("1:2024-01-01~2024-01-31 2:2024-02-01~2024-02-29"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral(" 6:~ 7:2024-07-01~2024-07-31 8:~ "))) << rows.toStdString();
    EXPECT_TRUE(rows.endsWith(QStringLiteral("12:~"))) << rows.toStdString();
    EXPECT_EQ(period(6, {}, {}, "S"), 1);
    // June fits exactly: May ends on the 31st and July starts on the 1st, so neighbours may touch
    // without sharing a day.
    EXPECT_EQ(period(6, QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), "U"), 0);
    EXPECT_EQ(period(6, {}, {}, "S"), 1);
    // The read on the line above is repeated because the update came after the earlier one. Asking
    // for one period gives a single row, and value(0) yields an empty map instead of an
    // out-of-range access if there is none.
    EXPECT_EQ(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).value(0).value("enddate").toString(), QStringLiteral("2024-06-30"));

    // A closed March keeps its dates.
    server.sql(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed, MonthName) VALUES "
                              "('2024', 3, '2024-03-01', '2024-03-31', 1, '三月')"));
    // Taken after the closed row is inserted, so that from here on only the refused calls could
    // change the hash. Each of them must answer -1 and also leave nothing written.
    const auto before = tableHash(server);
    // Period 8 is free and August 2024 is a valid range for it, so most rows differ from an
    // acceptable request in one point. The overlaps are as small as they can be: May running to 2
    // June meets the June period, and a period 8 starting on 31 July shares one day with period 7.
    // The closed March is shortened by a day.
    const struct
    {
        const char* what;
        int period;
        const char *start, *end, *action;
    } refused[] = {
        {"an existing period added again", 2, "2024-02-01", "2024-02-29", "I"},
        {"a missing period changed", 8, "2024-08-01", "2024-08-31", "U"},
        {"period 0 written", 0, "2024-08-01", "2024-08-31", "I"},
        {"period 13", 13, "2025-01-01", "2025-01-31", "I"},
        {"reading period 13", 13, "", "", "S"},
        {"a day that is none", 8, "2024-03-40", "2024-08-31", "I"},
        {"a date in another form", 8, "2024/08/01", "2024-08-31", "I"},
        {"one date without the other", 8, "2024-08-01", "", "I"},
        {"a start after its end", 8, "2024-08-31", "2024-08-01", "I"},
        {"overlapping the next period", 5, "2024-05-01", "2024-06-02", "U"},
        {"overlapping from a new period", 8, "2024-07-31", "2024-08-31", "I"},
        {"a closed month", 3, "2024-03-01", "2024-03-30", "U"},
        {"an unknown action", 8, "2024-08-01", "2024-08-31", "X"},
    };
    for (const auto& k : refused) {
        EXPECT_EQ(period(k.period, QLatin1String(k.start), QLatin1String(k.end), k.action), -1) << k.what;
        EXPECT_EQ(tableHash(server), before) << k.what;
    }
}

TEST_F(LedgerStatementsTest, TheFiscalYearComesFromItsSettingTheBooksOrTheClockAndTheYearEndMovesItOn)
{
    // The UPDATE and the INSERT OR IGNORE together leave StartDate at 2023-05-01 whether or not
    // the row existed. With FiscalYear gone, the year has to come from that date.
    server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'FiscalYear'; UPDATE AAAAAFH SET Value = '2023-05-01' WHERE Name = 'StartDate';"
                              "INSERT OR IGNORE INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2023-05-01')"));
    EXPECT_EQ(period(1, QStringLiteral("2023-01-01"), QStringLiteral("2023-01-31"), "I"), 0);
    // The request named no year, so the 2023 in the stored row was taken from StartDate. January
    // lies before the opening date of 1 May and is accepted all the same.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT FiscalYear FROM AAAAADF WHERE Closed = 0")).toString(), QStringLiteral("2023"));
    // "period", "Period" and "PERIOD" are one setting.
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('Period', '4') ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"));
    // The upsert under 'Period' must hit the existing row whatever the case of its name. If names
    // were told apart by case, a second row would appear, and this read could return the old
    // value.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'period'")).toString(), QStringLiteral("4"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFH WHERE Name = 'PERIOD'")).toInt(), 1);

    // Opening the books keeps the year it is given.
    testkit::TestServer fresh;
    RawClient f(fresh.port());
    f.openSet(fresh.accountSet());
    // The year is an argument beside the opening date, and the setting must hold the argument.
    // This server has no finance fixture, so no earlier FiscalYear from SetUp can satisfy the
    // check.
    EXPECT_EQ(f.result(disp::OpenBooks, {kAdmin, kCo, 2025, QStringLiteral("2025-02-01"), 1, -9}), 0);
    EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'FiscalYear'")).toString(), QStringLiteral("2025"));
}

TEST_F(LedgerStatementsTest, TheMonthCloseListAndTheMonthlyCounts)
{
    EXPECT_EQ(c.result(disp::QueryMonthCloseList, {kAdmin, kCo, 2024, -9}), -1);
    // February is inserted before January to show that the list sorts by period. Rows with Closed
    // 1 are closed months and the row with Closed 2 is a closed year, stored as period 0. Period 5
    // has Closed 0 and must stay out, which makes the answer for 2024 two.
    server.sql(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed, MonthName) VALUES "
                              "('2024', 2, '2024-02-01', '2024-02-29', 1, '二月'), ('2024', 1, '2024-01-01', '2024-01-31', 1, '一月'),"
                              "('2023', 0, '2023-01-01', '2023-12-31', 2, '2023年'), ('2024', 5, '2024-01-01', '2024-12-31', 0, '')"));
    EXPECT_EQ(c.result(disp::QueryMonthCloseList, {kAdmin, kCo, 2024, -9}), 2);
    auto rows = rowsOf(c.fetch(QStringLiteral("SubProvider")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("monthname").toString(), QStringLiteral("一月"));
    EXPECT_EQ(rows[1].value("period").toInt(), 2);
    EXPECT_EQ(c.result(disp::QueryMonthCloseList, {kAdmin, kCo, 2023, -9}), 1);
    rows = rowsOf(c.fetch(QStringLiteral("SubProvider")));
    // The closed year is stored as period 0 but listed as 13, the number after the twelve months.
    EXPECT_EQ(rows.value(0).value("period").toInt(), 13);
    EXPECT_EQ(rows.value(0).value("enddate").toString(), QStringLiteral("2023-12-31"));

    // Without periods, the calendar months of 2024: March holds the five bills of the fixture and
    // the three expenses, with three goods rows among their rows and lines.
    server.sql(QStringLiteral("DELETE FROM AAAAADF"));
    // This call hands its count back as the return value, so call() is used and the answer read by
    // hand. A missing return value becomes 0 and fails the comparison with 12.
    const auto a = c.call(disp::QueryMonthBookInfo, {kAdmin, kCo, 2024}).answer;
    EXPECT_EQ(a.ret.value_or(QVariant()).toInt(), 12);
    rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[1].value("enddate").toString(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(rows[2].value("mastercount").toInt(), 8);
    // The number of ledger lines is read from the table, so a change in the fixture's postings
    // needs no new figure here. The query has no date filter and holds as long as the fixture's
    // lines are all dated in March.
    const int lines = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN")).toInt();
    EXPECT_EQ(rows[2].value("detailcount").toInt(), 3 + lines);
    EXPECT_EQ(rows[3].value("mastercount").toInt(), 0);
    EXPECT_EQ(rows[3].value("detailcount").toInt(), 0);
    // Another company's month is empty.
    c.call(disp::QueryMonthBookInfo, {kAdmin, QStringLiteral("00002"), 2024});
    // A company without bills still gets its months with counts of 0, so index 2, March, exists.
    EXPECT_EQ(rowsOf(c.fetch(QStringLiteral("QueryProvider")))[2].value("mastercount").toInt(), 0);
}

TEST_F(LedgerStatementsTest, TheProfitStatementAndTheBalanceSheetAddUp)
{
    // March by period: income 300 - 100, expenditure cost 150 - 50, discount 10, expenses 60.
    const auto s = subjects(QStringLiteral("S"));
    EXPECT_EQ(s.value("3"), QStringLiteral("0/200/200"));
    EXPECT_EQ(s.value("301"), QStringLiteral("0/200/200"));
    // The 170 is the cost of 100 on 401 plus the 70 on 403. Within 403 stand 40 on 40305 (the
    // bills of 30 and 10) and the discount of 10 on 40306, which leaves 20 for the bill without a
    // department.
    EXPECT_EQ(s.value("4"), QStringLiteral("0/170/170"));
    EXPECT_EQ(s.value("401"), QStringLiteral("0/100/100"));
    EXPECT_EQ(s.value("403"), QStringLiteral("0/70/70"));
    EXPECT_EQ(s.value("40305"), QStringLiteral("0/40/40")) << "the deleted department's amount stays on its subject";
    EXPECT_EQ(s.value("40306"), QStringLiteral("0/10/10"));
    EXPECT_FALSE(s.contains(QStringLiteral("1")));
    // February has nothing; from the year's first day to 5 March the sale alone.
    EXPECT_EQ(subjects(QStringLiteral("S"), 5, 0, 2, 2).value("3"), QStringLiteral("0/0/0"));
    // In date mode the text 期初 stands for the start of the year. It is accepted as a start; the
    // end must be a real date.
    EXPECT_EQ(subjects(QStringLiteral("S"), 5, 1, 0, 0, QStringLiteral("期初"), QStringLiteral("2024-03-05")).value("3"),
              QStringLiteral("0/300/300"));
    // The second and third figures part here. The range from 6 March holds the return of 100 and
    // shows -100, while the third figure counts from the start of the year to the range's end: 300
    // - 100 = 200.
    EXPECT_EQ(subjects(QStringLiteral("S"), 5, 1, 0, 0, QStringLiteral("2024-03-06"), QStringLiteral("2024-03-31")).value("3"),
              QStringLiteral("0/-100/200"));
    // Level 1 cuts the tree.
    EXPECT_EQ(subjects(QStringLiteral("S"), 1).keys(), (QList<QString>{"3", "4", "6"}));
    // Expenses alone, and the cash subjects: -100 + 100 + 50 + 30 - 60.
    const auto expenses = subjects(QStringLiteral("E"));
    // 40308: other goods out; 40309: the car-repair internal expense every set carries.
    EXPECT_EQ(expenses.keys(), (QList<QString>{"403", "40305", "40306", "40307", "40308", "40309"}));
    EXPECT_EQ(expenses.value("403"), s.value("403")) << "a kind of one subtree sums the lines of its subtree alone";
    const auto cashKinds = subjects(QStringLiteral("C"));
    EXPECT_EQ(cashKinds.value("103"), QStringLiteral("0/20/20"));
    EXPECT_EQ(cashKinds.value("104"), QStringLiteral("0/0/0"));

    // The balance sheet: the profit of 30 stands on 502 and 5; assets 20 cash + 400 stock + 40
    // receivable + 30 paid in advance... equal liabilities and equity.
    const auto t = subjects(QStringLiteral("T"));
    // The profit is not posted as a line of its own: it is income 200 less expenditure 170, placed
    // on 502 so that the sheet can balance, and summed into its parent 5.
    EXPECT_EQ(t.value("502"), QStringLiteral("0/30/30"));
    EXPECT_EQ(t.value("5"), QStringLiteral("0/30/30"));
    // Part 2 of each string is the figure from the start of the year to the range's end. With
    // openings of 0 it is the whole balance; where there are openings, part 0 must be added, as
    // the December test does.
    const double assets = t.value("1").section(QLatin1Char('/'), 2).toDouble();
    const double right = t.value("2").section(QLatin1Char('/'), 2).toDouble() + t.value("5").section(QLatin1Char('/'), 2).toDouble();
    EXPECT_DOUBLE_EQ(assets, right);
    // The receivable of 40 is the 300 debited less the 260 credited that the cash report shows for
    // 105. With assets of 460 and the profit of 30 on subject 5, subject 2 carries 430.
    EXPECT_DOUBLE_EQ(assets, 20 + 400 + 40);
    EXPECT_EQ(subjects(QStringLiteral("A")), t);
    EXPECT_FALSE(t.contains(QStringLiteral("3")));

    // The openings call: openings alone, the period columns 0.
    server.sql(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00) VALUES ('00001', '0000100004', 75)"));
    // Kind "Z" takes period 0 for both ends, which the profit statement refuses. The 75 entered on
    // 104 rises to its parent 1, and the range figures stay 0 there although March moved the
    // assets by 460.
    const auto openings = subjects(QStringLiteral("Z"), 10, 0, 0, 0);
    EXPECT_EQ(openings.value("104"), QStringLiteral("75/0/0"));
    EXPECT_EQ(openings.value("1"), QStringLiteral("75/0/0"));
    EXPECT_EQ(subjects(QStringLiteral("B")).value("104"), QStringLiteral("75/0/0"));
}

TEST_F(LedgerStatementsTest, TheCashReportSplitsIncreasesAndDecreasesAndKeepsItsAdjustmentsPerCompanyAndPeriod)
{
    // The range is chosen to leave movements on both sides of it: the payment of 1 March falls
    // before it, the receipt of 8 March and the expenses after it.
    const QString from = QStringLiteral("2024-03-05"), to = QStringLiteral("2024-03-07");
    // Cash: -100 on 1 March, +100 on 5 March, +50 on 7 March, +30 on 8 March, -60 after.
    auto rows = cashRows(kCo, from, to);
    // The payment of 100 on 1 March appears as the decrease before the range. The end figures
    // include what came before: increases 100 + 50 = 150, decreases still 100.
    EXPECT_EQ(rows.value("103"), QStringLiteral("0/0/100/150/100/0/0"));
    EXPECT_EQ(rows.value("105"), QStringLiteral("0/0/0/300/260/0/0")) << "the receivable: the sale, the payments and the return";
    EXPECT_EQ(rows.size(), 10);
    // Extending the range to 31 March adds the receipt of 30 and the expenses of 60: increases
    // 180, decreases 160. The difference of 20 is the cash on the balance sheet.
    EXPECT_EQ(cashRows(kCo, from, QStringLiteral("2024-03-31")).value("103"), QStringLiteral("0/0/100/180/160/0/0"));
    // Filter "F" gives the same figures as no filter, and "T" leaves nothing, because the fixture
    // holds no entries that "T" selects. Other letters are not ignored: "Q" is refused below.
    EXPECT_EQ(cashRows(kCo, from, to, QStringLiteral("F")).value("103"), QStringLiteral("0/0/100/150/100/0/0"));
    EXPECT_EQ(cashRows(kCo, from, to, QStringLiteral("T")).value("103"), QStringLiteral("0/0/0/0/0/0/0"));
    EXPECT_EQ(cashRows(QStringLiteral("00002"), from, to).value("103"), QStringLiteral("0/0/0/0/0/0/0"));

    // Adjustments of one period per company; all companies sum them; another period has none.
    EXPECT_EQ(cash(QStringLiteral("W"), kCo, QStringLiteral("0000100003"), 5, 2, from, to), 0);
    // A second write for the same company, subject and range replaces the first. The report then
    // shows 6/2.5, where adding would have given 11/4.5.
    EXPECT_EQ(cash(QStringLiteral("W"), kCo, QStringLiteral("0000100003"), 6, 2.5, from, to), 0);
    EXPECT_EQ(cash(QStringLiteral("W"), QStringLiteral("00002"), QStringLiteral("0000100003"), 1, 1, from, to), 0);
    EXPECT_EQ(cashRows(kCo, from, to).value("103"), QStringLiteral("0/0/100/150/100/6/2.5"));
    // An empty company reads all of them together: 6 + 1 = 7 and 2.5 + 1 = 3.5.
    EXPECT_EQ(cashRows(QString(), from, to).value("103"), QStringLiteral("0/0/100/150/100/7/3.5"));
    // An adjustment belongs to its exact range. Moving the end by one day brings in the receipt of
    // 8 March, 180 in place of 150, but none of the stored adjustments.
    EXPECT_EQ(cashRows(kCo, from, QStringLiteral("2024-03-08")).value("103"), QStringLiteral("0/0/100/180/100/0/0"));

    const auto before = tableHash(server);
    // Most of the writes name the range that already holds 6/2.5, so one that slipped through
    // would overwrite it and change the hash. The blank company is refused for writing although
    // reading accepts it as all companies. The amounts show that the limit applies to both signs.
    const struct
    {
        const char* what;
        QString mode, company, account;
        double receive, payable;
        QString from, to, red;
    } refused[] = {
        {"a blank company", "W", "", "0000100003", 1, 1, from, to, ""},
        {"an unknown subject", "W", kCo, "0000109999", 1, 1, from, to, ""},
        {"an amount too large", "W", kCo, "0000100003", 100000000, 1, from, to, ""},
        {"a negative amount too large", "W", kCo, "0000100003", 1, -100000000, from, to, ""},
        {"a day that is none", "W", kCo, "0000100003", 1, 1, "2024-02-30", to, ""},
        {"an unknown mode", "X", kCo, "0000100003", 1, 1, from, to, ""},
        {"reading an unknown subject", "R", kCo, "0009999999", 0, 0, from, to, ""},
        {"reading with an unknown red filter", "R", kCo, "00001", 0, 0, from, to, "Q"},
        {"reading a range backwards", "R", kCo, "00001", 0, 0, to, from, ""},
    };
    for (const auto& k : refused) {
        EXPECT_EQ(cash(k.mode, k.company, k.account, k.receive, k.payable, k.from, k.to, k.red), -1) << k.what;
        EXPECT_EQ(tableHash(server), before) << k.what;
    }
}

TEST_F(LedgerStatementsTest, BillMappingsAreAddedChangedListedAndRefused)
{
    // Two subjects of the finance package under its root '00000'. The mappings below point at
    // their SelfID, and the listing shows their CodeName and LongName.
    server.sql(QStringLiteral("INSERT INTO AAAAAGE (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES "
                              "('00001', '00000', 0, 1, '1001', '库存现金'), ('00002', '00000', 0, 1, '6001', '主营业务收入')"));
    const int first = link(0, QStringLiteral("115"), QStringLiteral("0000100003"), QStringLiteral("00001"), 0);
    EXPECT_GT(first, 0);
    EXPECT_GT(link(0, QStringLiteral("115"), QStringLiteral("0000300001"), QStringLiteral("00002"), 1), first);
    // The same type and subject with the row's own index is a change, not a duplicate. The
    // direction goes from 0 to 1, and the listing must still hold two rows.
    EXPECT_EQ(link(first, QStringLiteral("115"), QStringLiteral("0000100003"), QStringLiteral("00001"), 1), first);
    EXPECT_EQ(c.result(disp::QueryAccountLinks, {kAdmin, kCo, -9}), 2);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("accountname").toString(), QStringLiteral("现金"));
    EXPECT_EQ(rows[0].value("cwaccountname").toString(), QStringLiteral("库存现金"));
    EXPECT_EQ(rows[0].value("cwaccountcodename").toString(), QStringLiteral("1001"));
    EXPECT_EQ(rows[0].value("direction").toInt(), 1);
    EXPECT_FALSE(rows[0].value("longname").toString().isEmpty());

    const auto before = tableHash(server);
    // Type 115 with subject 0000100004 is not mapped yet, so rows using that pair fail for their
    // stated reason and not as duplicates. The two duplicate cases use 0000100003, which the first
    // mapping holds; first + 1 is taken to be the IndexID of the second.
    const struct
    {
        const char* what;
        qint64 index;
        const char *type, *account, *theirs;
        int direction;
    } refused[] = {
        {"an unknown bill type", 0, "999", "0000100004", "00001", 0},
        {"a bill type that is no number", 0, "销售单", "0000100004", "00001", 0},
        {"an unknown subject of ours", 0, "115", "0000199999", "00001", 0},
        {"an unknown subject of theirs", 0, "115", "0000100004", "00099", 0},
        {"the package's root", 0, "115", "0000100004", "00000", 0},
        {"a direction other than 0 and 1", 0, "115", "0000100004", "00001", 2},
        {"a second row of a type and subject", 0, "115", "0000100003", "00002", 0},
        {"changed into another row's type and subject", first + 1, "115", "0000100003", "00002", 0},
        {"an IndexID without a row", 999, "115", "0000100004", "00001", 0},
    };
    for (const auto& k : refused) {
        EXPECT_EQ(link(k.index, QString::fromUtf8(k.type), QLatin1String(k.account), QLatin1String(k.theirs), k.direction), -1) << k.what;
        EXPECT_EQ(tableHash(server), before) << k.what;
    }
    // Without the package's tables the call fails as a database failure.
    server.sql(QStringLiteral("DROP TABLE AAAAAGE"));
    // The answer is -2 and not -1, so a caller can tell a failed database statement from a refused
    // request. Type 116 has no mapping yet, which rules out a duplicate as the cause.
    EXPECT_EQ(link(0, QStringLiteral("116"), QStringLiteral("0000100003"), QStringLiteral("00001"), 0), -2);
}

TEST_F(LedgerStatementsTest, BadStatementRequestsAreRefused)
{
    // Mode 0 needs periods from 1 to 12 and mode 1 needs two usable texts. Each row breaks one of
    // these rules, or names a wrong kind, level or mode.
    const struct
    {
        const char* what;
        const char* kind;
        int level, mode, from, to;
        const char *fromText, *toText;
    } refused[] = {
        {"an unknown kind", "Q", 5, 0, 3, 3, "", ""},
        {"no kind", "", 5, 0, 3, 3, "", ""},
        {"a level below 1", "S", 0, 0, 3, 3, "", ""},
        {"period 0 with texts", "S", 5, 0, 0, 3, "期初", "2024-03-31"},
        {"period 13", "S", 5, 0, 3, 13, "", ""},
        {"a date mode of 2", "S", 5, 2, 3, 3, "", ""},
        {"a text that is no date", "S", 5, 1, 0, 0, "昨天", "2024-03-31"},
        {"an empty end text", "S", 5, 1, 0, 0, "期初", ""},
        {"a day that is none", "S", 5, 1, 0, 0, "2024-02-30", "2024-03-31"},
    };
    for (const auto& k : refused)
        EXPECT_EQ(subjectsCode(QString::fromUtf8(k.kind), k.level, k.mode, k.from, k.to, QString::fromUtf8(k.fromText),
                               QString::fromUtf8(k.toText)),
                  -1)
            << k.what;
}

TEST_F(LedgerStatementsTest, EachCallNeedsItsRight)
{
    // The local variable takes the name of the static function, so the call has to be qualified.
    // The function looks only at whether the pointer is null; any client gives the logged-in
    // user's code.
    const QString op = LedgerStatementsTest::op(&c);
    // This login holds a right on module 1 alone, none of those checked below. The requests
    // themselves are well formed, so kNoRight can only come from the missing right.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{1, 1}}));
    EXPECT_EQ(subjectsCode(QStringLiteral("S"), 5, 0, 3, 3, {}, {}, clerk.get()), disp::kNoRight);
    EXPECT_EQ(clerk->call(disp::QueryMonthBookInfo, {op, kCo, 2024}).answer.ret.value_or(QVariant()).toInt(), disp::kNoRight);
    EXPECT_EQ(cash(QStringLiteral("R"), kCo, QStringLiteral("00001"), 0, 0, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), {},
                   clerk.get()),
              disp::kNoRight);
    EXPECT_EQ(clerk->result(disp::QueryAccountLinks, {op, kCo, -9}), disp::kNoRight);
    EXPECT_EQ(link(0, QStringLiteral("115"), QStringLiteral("0000100003"), QStringLiteral("00001"), 0, clerk.get()), disp::kNoRight);
    // The calendar and the month-close list need the login only.
    EXPECT_EQ(period(1, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), "I", clerk.get()), 0);
    // The -1 here means that no month is closed, as the period just written is open. The call got
    // past the rights check, which would have answered kNoRight.
    EXPECT_EQ(clerk->result(disp::QueryMonthCloseList, {op, kCo, 2024, -9}), -1);

    // Each statement kind is read under its own menu's right, never another's (the expense
    // statistics' right does not read the profit statement); the cash report's right writes the
    // own company's adjustments only.
    const std::pair<int, const char*> kinds[] = {{436, "S"}, {436, "A"}, {436, "T"}, {407, "B"}, {425, "C"},
                                                 {428, "E"}, {429, "O"}, {430, "G"}};
    for (const auto& [module, kind] : kinds) {
        auto reader = testkit::loginWithRights(server, c, testkit::rightsHolding({{module, 1}}));
        EXPECT_EQ(subjectsCode(QString::fromLatin1(kind), 5, 0, 3, 3, {}, {}, reader.get()), 0) << module << kind;
        // Right 436 reads "S" as well as "A" and "T", so "S" cannot serve as the forbidden kind
        // for it. "E" takes its place there, and "S" serves for the other modules.
        const QString other = module == 436 ? QStringLiteral("E") : QStringLiteral("S");
        EXPECT_EQ(subjectsCode(other, 5, 0, 3, 3, {}, {}, reader.get()), disp::kNoRight) << module << " reads no " << other.toStdString();
    }
    // Gives the user a company of its own. The same write then succeeds for 00001 and is refused
    // for 00002, although the administrator may write for both, as the cash report test shows.
    server.sql(QStringLiteral("UPDATE AAAAADG SET CompanyID = '00001' WHERE SelfID = '00001'"));
    auto cashier = testkit::loginWithRights(server, c, testkit::rightsHolding({{442, 1}}));
    EXPECT_EQ(cash(QStringLiteral("W"), kCo, QStringLiteral("0000100003"), 1, 1, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"),
                   {}, cashier.get()),
              0);
    EXPECT_EQ(cash(QStringLiteral("W"), QStringLiteral("00002"), QStringLiteral("0000100003"), 1, 1, QStringLiteral("2024-03-01"),
                   QStringLiteral("2024-03-31"), {}, cashier.get()),
              disp::kNoRight);
}

// The client's own statements of the department tables and the finance mapping run on the server as the forms send them; the mapping's probe fails once the finance
// package's tables are gone, as the form's not-installed message expects.
TEST_F(LedgerStatementsTest, TheClientStatementsOfTheseFormsRun)
{
    // The two inner selects read AAAAAGE, so the statement fails when that table is missing, even
    // if no subject has been mapped.
    const QString probe = QStringLiteral(
        " SELECT SelfID, LongName, NodeIndex, NodeSum, CWAccountID,   (SELECT LongName FROM AAAAAGE           WHERE SelfID = "
        "A.CWAccountID) AS cwFullName,   (SELECT CodeName FROM AAAAAGE           WHERE SelfID = A.CWAccountID) AS cwUserCode  FROM "
        "AAAAAAC A WHERE (SelfID <> '00000')");
    // The texts use SQL Server forms such as left(), len(), [Order] and functions called as
    // tables, and the server must run them on its SQLite tables. The order of the list matters:
    // index 7 is picked out again below.
    const QStringList statements{
        probe,
        QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE ([Order] = 90)"),
        QStringLiteral("UPDATE AAAAAAC SET CWAccountID = '00001' WHERE SelfID = '0000100003'"),
        QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE ([Order] = 90)"),
        QStringLiteral("DELETE FROM AAAAAAE WHERE BillType = '115' AND AccountID = '0000100003'"),
        QStringLiteral("select SelfID,LongName from AAAAAMF() where (left(SelfID,len('00003'))='00003' Or left(SelfID,len('00004'))='00004') "
                       "and deleted=0 order by SelfID asc"),
        QStringLiteral("select SelfID,LongName from AAAAAMQ('00000') where SelfID<>'00000' and deleted=0 order by SelfID asc"),
        QStringLiteral("select a.LongName,b.* from AAAAAMQ('00000') as a, (select AccountID, BranchID,Sum(SumTo) feeSumTo from AAAAAAN where "
                       "(left(AccountID,len('00003'))='00003' Or left(AccountID,len('00004'))='00004') and date between '2024-03-01' and "
                       "'2024-03-31' and type<>2 AND CompanyID LIKE '00001%' group by AccountID,BranchID) as b where  a.SelfID=b.BranchID and "
                       "a.deleted=0"),
        QStringLiteral("select AccountID, BranchID,Sum(SumTo) feeSumTo from AAAAAAN where AccountID like '0000400003%' and date between "
                       "'2024-03-01' and '2024-03-31' and BranchID='' and type<>2 AND CompanyID LIKE '%%' group by AccountID,BranchID"),
    };
    // An answer of 0 or more is success, also for a DELETE that finds no row to remove. A
    // statement that cannot run answers below 0.
    for (const QString& sql : statements)
        EXPECT_GE(c.result(disp::ExecSQL, {sql, -9}), 0) << sql.toStdString();
    // The department statement of the Part joins by department: 30 for 一部.
    EXPECT_GE(c.result(disp::ExecSQL, {statements[7], -9}), 0);
    // Rows of ExecSQL come under QueryProvider2, not QueryProvider. The department statement was
    // run once more just before, because the loop ended with a different one.
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider2")));
    ASSERT_EQ(rows.size(), 1) << "the deleted department and the lines without one are not joined";
    EXPECT_EQ(rows[0].value("feesumto").toDouble(), 30);
    server.sql(QStringLiteral("DROP TABLE AAAAAGE"));
    EXPECT_LT(c.result(disp::ExecSQL, {probe, -9}), 0);
}

// Books opened on 1 December with the fiscal year 2026, December closed: the year's periods run
// from the opening a month each, every bill and line of December carries period 1, and the
// statements read each period by its own dates.
TEST(DecemberBooks, PeriodsRunFromTheOpeningAndTheStatementsReadThemByTheirDates)
{
    // A plain TEST with its own server, because these books must not share tables with the finance
    // fixture that the class above loads in SetUp.
    testkit::TestServer server;
    const auto fx = testkit::buildDecemberBooks(server);
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // DISTINCT folds equal values together, so the result is the bare "2026/1" only if every bill
    // selected has that year and period. One stray bill would add a second part after a comma.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(DISTINCT FiscalYear || '/' || Period) FROM AAAAABG WHERE Draft = 2")).toString(),
              QStringLiteral("2026/1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(DISTINCT Period) FROM AAAAAAN")).toString(), QStringLiteral("1"));
    // Closing December has moved the current period on from 1 to 2.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PERIOD'")).toString(), QStringLiteral("2"));

    ASSERT_EQ(c.result(disp::AccountPeriod, {kAdmin, kCo, 0, QString(), QString(), QStringLiteral("S"), -9}), 12);
    const QString rows = calendar(rowsOf(c.fetch(QStringLiteral("QueryProvider"))));
    // Fiscal year 2026 starts with the opening, so its period 2 is January 2027 and its period 12
    // November 2027. The year in a date and the fiscal year of a bill therefore differ from period
    // 2 on.
    EXPECT_TRUE(rows.startsWith(QStringLiteral("1:2026-12-01~2026-12-31 2:2027-01-01~2027-01-31 3:2027-02-01~2027-02-28 ")))
        << rows.toStdString();
    EXPECT_TRUE(rows.endsWith(QStringLiteral(" 12:2027-11-01~2027-11-30"))) << rows.toStdString();
    ASSERT_EQ(c.result(disp::QueryMonthCloseList, {kAdmin, kCo, 2026, -9}), 1);
    const auto closes = rowsOf(c.fetch(QStringLiteral("SubProvider")));
    EXPECT_EQ(closes.value(0).value("period").toInt(), 1);
    EXPECT_EQ(closes.value(0).value("startdate").toString() + QLatin1Char('~') + closes.value(0).value("enddate").toString(),
              QStringLiteral("2026-12-01~2026-12-31"));

    // Code -> opening/range/year to the range's end.
    auto statement = [&](const char* kind, int from, int to, const QString& company = kCo) {
        // The range is given as period numbers without texts, so the server has to look up their
        // dates: 1 is December 2026 and 2 is January 2027. Year 2026 applies to both.
        EXPECT_EQ(c.result(disp::QueryAccountSubjects, {kAdmin, company, QLatin1String(kind), 5, QString(), QStringLiteral("2026"), 0, from, to,
                                                        QString(), QString(), -9}),
                  0);
        QMap<QString, QString> out;
        for (const QVariantMap& r : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            out.insert(r.value("codename").toString(),
                       QStringLiteral("%1/%2/%3").arg(r.value("sumto00").toDouble()).arg(r.value("nowsumto").toDouble()).arg(r.value("endsumto").toDouble()));
        return out;
    };
    // The sheet balances once openings are added: 500 + 8720 = 9220 in assets, and 7080 + 500 +
    // 1640 = 9220 opposite. January has no bills yet, so its range figures are 0 while the
    // openings and the year's totals carry on unchanged.
    const struct
    {
        const char* what;
        int period;
        const char *profit, *assets, *debts, *equity;
    } cases[] = {
        {"December, the month the books opened and closed", 1, "0/1640/1640", "500/8720/8720", "0/7080/7080", "500/1640/1640"},
        {"January, the open month after the close", 2, "0/0/1640", "500/0/8720", "0/0/7080", "500/0/1640"},
    };
    for (const auto& k : cases) {
        const auto s = statement("S", k.period, k.period);
        // Income 3056 less the cost of sales 1416.
        EXPECT_EQ(s.value("3").section(QLatin1Char('/'), 2).toDouble() - s.value("4").section(QLatin1Char('/'), 2).toDouble()
                      - s.value("6").section(QLatin1Char('/'), 2).toDouble(),
                  1640)
            << k.what;
        const auto t = statement("T", k.period, k.period);
        EXPECT_EQ(t.value("502"), QLatin1String(k.profit)) << k.what;
        EXPECT_EQ(t.value("1"), QLatin1String(k.assets)) << k.what;
        EXPECT_EQ(t.value("2"), QLatin1String(k.debts)) << k.what;
        EXPECT_EQ(t.value("5"), QLatin1String(k.equity)) << k.what;
        // The third figure leaves out the opening, so the 500 is added here: 3056 + 500 = 3556.
        // Cash at 3056 and subject 101 at 5664 make up the whole 8720 by which the assets moved.
        EXPECT_EQ(t.value("103").section(QLatin1Char('/'), 2).toDouble() + 500, 3556) << k.what;
        EXPECT_EQ(t.value("101").section(QLatin1Char('/'), 2).toDouble(), 5664) << k.what;
    }

    // January's bills carry period 2 of the year 2026, and January's statement shows them alone.
    testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2027-01-12"), QStringLiteral("XS-13"), fx.c1, {{1, 1000}}, 1000, 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT FiscalYear || '/' || Period FROM AAAAABG WHERE Number = 'XS-13'")).toString(),
              QStringLiteral("2026/2"));
    // The third figure adds December's income to January's: 3056 + 1000 = 4056. The next check
    // shows that December's own statement stops at its last day and does not take in the new sale.
    EXPECT_EQ(statement("S", 2, 2).value("3"), QStringLiteral("0/1000/4056"));
    EXPECT_EQ(statement("S", 1, 1).value("3"), QStringLiteral("0/3056/3056"));

    // January goes on with money on account, a voucher raising C1's receivable against other
    // income, and a second company's business: each company's statements stay its own and add up.
    testkit::postFinanceBill(server.databaseFile(), fx, 171, QStringLiteral("2027-01-15"), QStringLiteral("SK-13"), fx.c1, {}, 200, 0);
    // Both lines carry a positive 50: the amount raises the receivable on one side and the income
    // on the other, so the voucher adds to assets and profit alike.
    testkit::postFinanceVoucher(server.databaseFile(), fx, QStringLiteral("2027-01-20"), QStringLiteral("PZ-13"),
                                {{QStringLiteral("0000100005"), fx.c1, 50}, {QStringLiteral("000030000300003"), QString(), 50}});
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', '分公司')"));
    // The copy keeps the goods and partners of the first company and changes only the company, so
    // a mix-up between the two would show in the figures.
    testkit::FinanceFixture other = fx;
    other.company = QStringLiteral("00002");
    // The purchase is dated before the sale, so the second company has stock to sell from.
    testkit::postFinanceBill(server.databaseFile(), other, 112, QStringLiteral("2027-01-05"), QStringLiteral("JH-B1"), fx.s1, {{5, 500}}, 0, 0);
    testkit::postFinanceBill(server.databaseFile(), other, 115, QStringLiteral("2027-01-22"), QStringLiteral("XS-B1"), fx.c1, {{1, 400}}, 400, 0);
    // January's income is the sale of 1000 and the voucher's 50. The 200 received on account is
    // not income. With December it comes to 3056 + 1050 = 4106.
    EXPECT_EQ(statement("S", 2, 2).value("3"), QStringLiteral("0/1050/4106"));
    EXPECT_EQ(statement("S", 2, 2, QStringLiteral("00002")).value("3"), QStringLiteral("0/400/400"));
    for (const QString& company : {kCo, QStringLiteral("00002")}) {
        const auto t = statement("T", 2, 2, company);
        auto end = [&](const char* code) {
            // The balance is the opening plus the year's movement, since the first company opened
            // with 500. The first section call needs its end index 0: without it the text would
            // run to the end of the string and not convert to a number.
            return t.value(QLatin1String(code)).section(QLatin1Char('/'), 0, 0).toDouble() + t.value(QLatin1String(code)).section(QLatin1Char('/'), 2).toDouble();
        };
        EXPECT_DOUBLE_EQ(end("1"), end("2") + end("5")) << company.toStdString() << ": assets are liabilities and equity";
    }
    const auto t = statement("T", 2, 2);
    // January's profit is 1000 - 708 + 50 = 342, and 1640 + 342 = 1982 for the year. The second
    // company's sale of 400 has no part in it.
    EXPECT_EQ(t.value("502"), QStringLiteral("0/342/1982")) << "December's 1640, then January's sale of 1000 at a cost of 708 and the voucher's 50";
}
