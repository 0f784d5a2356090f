// Who sees and changes what, tried from outside on a real server as a clerk with a script would:
// the costs each method sends (the administrator sees the real figure, a clerk without right 529
// receives NULL or 0), another company's counts and openings (refused, nothing changed), a store
// hidden by record rights (absent however the query names it), and the books' state (opening,
// capital, fiscal periods, statements, reconciliation marks) refused with nothing changed.
#include "RawClient.h"
#include "SalesFixture.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include <gtest/gtest.h>
#include <functional>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// The administrator's person id. The same text also stands for every company where a company
// argument is expected, as in the branch clerk's attempt to prepare a count for every company, so
// the position in the argument list decides which of the two it means.
const QString kAdmin = QStringLiteral("00000");
const QString kClerk = QStringLiteral("00001");    // head office, every right used here but 529
const QString kBranch = QStringLiteral("00002");   // of branch company 00002
// Persons and companies are numbered separately, so kHead holds the same text as kClerk, and
// kBranchCo the same as kBranch. The names tell a reader which of the two an argument is; the
// values can't.
const QString kHead = QStringLiteral("00001"), kBranchCo = QStringLiteral("00002");

// Gives a test its own server with the stock query fixture and three sessions on it: the
// administrator, a head office clerk and a branch clerk. GoogleTest builds a new object for each
// test, so stores hidden, books opened or bills inserted by one test don't reach the next.
class Guards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The administrator's session has to be open first, because login() below sets the clerks'
        // passwords through it.
        admin.openSet(server.accountSet());
        fx = testkit::buildStockQueryFixture(server);
        // The company is added unless a row with its id is already there. The persons below are
        // replaced outright instead, because their CompanyID has to be the one given here: it is
        // what places one clerk in head office and the other in the branch.
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName, "
                                  "ShortName, IsHeadQuarter) VALUES ('00002', '00000', 0, 1, 2, '002', '分公司', '分公司', 0)"));
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES "
                                  "('00001', '00000', '王五', '00001'), ('00002', '00000', '赵六', '00002')"));
        // Every right of the methods below, but the costs (529), the books' opening (533), the
        // account books (496), the calendar (458) and the balance sheet (436).
        QList<std::pair<int, int>> rights;
        // Thirteen modules times four operations give 52 pairs, and each pair sets one character
        // of the string below.
        for (int m : {421, 424, 425, 428, 435, 440, 437, 441, 494, 469, 431, 432, 407})
            for (int op = 1; op <= 4; ++op)
                rights.append({m, op});
        // The rights are one string with seven characters to a module, all '0' at first. Operation
        // op of module m stands at m * 7 + op - 1: {421, 1} is character 2947, {494, 4} is 3458 +
        // 3 = 3461. Module 529 would take 3703 to 3709, which stay '0'. With 4200 characters a
        // module number must stay below 600.
        QString limit(600 * 7, QLatin1Char('0'));
        for (auto [m, op] : rights)
            limit[m * 7 + op - 1] = QLatin1Char('1');
        // Both clerks get the same string, so they differ by person and company and not by their
        // rights.
        clerk = login(kClerk, limit);
        branch = login(kBranch, limit);
    }

    // Stores the rights, lets the administrator set the password, then logs in on a new connection
    // that the caller owns. The password must be set before the login that uses it. The checks are
    // EXPECT because GoogleTest's ASSERT returns without a value, which a function with a result
    // can't do.
    std::unique_ptr<RawClient> login(const QString& person, const QString& limit)
    {
        // LIMIT is an SQL keyword, so the column name has to stay in double quotes.
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('%1', '%2')").arg(person, limit));
        EXPECT_EQ(admin.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, person, QString(), QStringLiteral("pw"), -9}), 0);
        auto k = std::make_unique<RawClient>(server.port());
        k->checkSet(server.accountSet());
        EXPECT_EQ(k->login(person, QStringLiteral("pw")), 0);
        return k;
    }

    // The order of these members matters: admin takes its port from server, so server must be
    // built before it. Members are destroyed in reverse, which closes the sessions before the
    // server goes.
    testkit::TestServer server;
    RawClient admin{server.port()};
    testkit::StockQueryFixture fx;
    std::unique_ptr<RawClient> clerk, branch;
};

// The largest absolute value of a column over a packet's rows (NULL counts 0), and whether any
// cell of it held a value.
double largest(const wire::PacketData& p, const char* column, bool* any = nullptr)
{
    double out = 0;
    // Cleared up front, so a packet without rows reports false whatever the caller's variable
    // held.
    if (any)
        *any = false;
    for (int r = 0; r < p.rowCount; ++r) {
        const QVariant v = testkit::cellOf(p, r, column);
        if (!v.isNull() && v.isValid()) {
            // A cell of 0 leaves the flag alone, just as NULL does, so a hidden cost may arrive in
            // either form. Cells of -5, NULL and 0 give a largest value of 5 and a flag of true.
            if (any && v.toDouble() != 0)
                *any = true;
            out = std::max(out, std::abs(v.toDouble()));
        }
    }
    return out;
}

// Sends the same query as the administrator and as the clerk and compares what the cost columns
// hold. The administrator is the control: his figures show that the fixture has costs to hide,
// without which an empty column for the clerk would prove nothing.
TEST_F(Guards, CostsReachOnlyWhoMaySeeThem)
{
    const QString e;
    struct Case
    {
        const char* what;
        int disp;
        // The caller's id is an argument of the call, so the list is built anew for each of the
        // two callers.
        std::function<QVariantList(const QString& op)> args;
        QStringList costColumns;   // packet columns on QueryProvider; empty: the out-value below
        // A position in the answer's arguments. At 0 or above the case checks that one value and
        // fetches no packet; GetWareStock uses 13, the slot just before its result.
        int outValue = -1;
        QString provider = QStringLiteral("QueryProvider");
    };
    const Case cases[] = {
        {"stock status, every ware", disp::QueryStockStatus,
         [&](const QString& op) { return QVariantList{op, e, 1, QStringLiteral("ALL_LIST"), QStringLiteral("%"), e, e, 1, e, e, e, e, e, e, e, e, -9}; },
         {QStringLiteral("SumTo"), QStringLiteral("CostPrice"), QStringLiteral("IntoPrice")}},
        {"stock status, a class", disp::QueryStockStatus,
         [&](const QString& op) { return QVariantList{op, e, 1, fx.c1, QStringLiteral("%"), e, e, 1, e, e, e, e, e, e, e, e, -9}; },
         {QStringLiteral("SumTo"), QStringLiteral("CostPrice")}},
        {"stock status at a date", disp::QueryStockStatusAtDate,
         [&](const QString& op) { return QVariantList{op, e, 1, fx.c1, QStringLiteral("%"), e, QStringLiteral("2024-03-15"), e, e, e, e, e, e, e, e, -9}; },
         {QStringLiteral("SumTo"), QStringLiteral("CostPrice")}},
        {"a ware's stock per store", disp::OpenWareStockSpread, [&](const QString& op) { return QVariantList{op, e, fx.a, e, -9}; },
         {QStringLiteral("SumTo")}},
        {"a ware's stock per position", disp::OpenWarePositionSpread,
         [&](const QString& op) { return QVariantList{op, e, fx.s1, fx.a, e, -9}; }, {QStringLiteral("SumTo")}},
        {"a ware's lots", disp::OpenStockBatches,
         [&](const QString& op) { return QVariantList{op, e, QStringLiteral("R"), QStringLiteral("AAAAAEY"), fx.a, e, fx.s1, e, e, -9}; },
         {QStringLiteral("PRICE"), QStringLiteral("SumTo")}},
        {"the cost of an issue", disp::GetWareStock,
         [&](const QString& op) { return QVariantList{op, kHead, fx.a, fx.s1, e, -2, 0, e, e, e, e, e, 0, 0.0, -9}; }, {}, 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (RawClient* who : {&admin, clerk.get()}) {
            const bool sees = who == &admin;
            const wire::Message m = who->call(k.disp, k.args(sees ? kAdmin : kClerk));
            ASSERT_EQ(m.kind, wire::Kind::Answer);
            if (k.outValue >= 0) {
                const double v = m.answer.args.at(k.outValue).toDouble();
                if (sees)
                    EXPECT_GT(std::abs(v), 0.001) << "the administrator's figure is real";
                else
                    EXPECT_EQ(v, 0) << "a clerk without 529 gets 0";
                continue;
            }
            EXPECT_GE(m.answer.args.last().toInt(), 0);
            const wire::PacketData p = who->fetch(k.provider);
            // Without rows the flag would stay false and the clerk's half of the check would pass
            // on an empty packet, so the test stops here instead.
            ASSERT_GT(p.rowCount, 0);
            for (const QString& col : k.costColumns) {
                bool any = false;
                largest(p, qPrintable(col), &any);
                EXPECT_EQ(any, sees) << qPrintable(col) << (sees ? " holds the figures" : " is NULL for the clerk");
            }
            // What is not a cost stays: the quantities.
            if (k.costColumns.contains(QStringLiteral("SumTo")) && k.disp != disp::OpenStockBatches)
                EXPECT_GT(largest(p, "Quantity"), 0) << "quantities are sent to everyone";
        }
    }
    // Out-values that are no cost stay: the stock asked of GetWareStock.
    const auto stock = clerk->call(disp::GetWareStock, {kClerk, kHead, fx.a, fx.s1, e, -2, 0, e, QStringLiteral("9999999999"), e, e, e, 0, 0.0, -9});
    // Slot 13 is the one checked for the cost above. With the ninth argument empty it carried the
    // cost, and with 9999999999 there it carries the quantity, so what is withheld depends on the
    // figure asked for and not on the slot.
    EXPECT_GT(stock.answer.args.at(13).toDouble(), 0);
}

// The reports worked from costs: the staff ranking's profit bounty and the business report's
// cost of sales, gross profit and purchase costs, on the posted sales of the sales fixture.
TEST(GuardsOfReports, FiguresWorkedFromCostsReachOnlyWhoMaySeeThem)
{
    testkit::TestServer server;
    const testkit::SalesFixture fx = testkit::buildSalesFixture(server);
    // The staff member earns 10 % of his sales, so his profit bounty is a figure.
    server.sql(QStringLiteral("UPDATE AAAAADG SET SaleBounty = 10 WHERE SelfID = '%1'").arg(fx.staff));
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    auto clerk = testkit::loginWithRights(server, admin, testkit::rightsHolding({{494, 1}, {469, 1}}));
    const QString all = QStringLiteral("00000"), e;
    struct Case
    {
        const char* what;
        int disp;
        std::function<QVariantList(const QString& op)> args;
        // The columns in costs must be empty for the clerk, while those in kept must hold figures
        // for both callers, so a report that came back blank as a whole would fail.
        QStringList costs, kept;
    };
    const Case cases[] = {
        {"the staff ranking", disp::QuerySaleRanking,
         [&](const QString& op) {
             return QVariantList{op, fx.company, 1, QStringLiteral("E"), all, all, all, all, all, QStringLiteral("2025-03-01"),
                                 QStringLiteral("2025-07-31"), 0, 0, 0, -9};
         },
         {QStringLiteral("ProfitBounty"), QStringLiteral("COSTSumTo")}, {QStringLiteral("SumTo"), QStringLiteral("SaleBounty")}},
        {"the business report of the year", disp::QueryBusinessReport,
         [&](const QString& op) { return QVariantList{op, fx.company, QStringLiteral("Y"), 2025, 0, e, e, e, e, -9}; },
         {QStringLiteral("CostSumTo"), QStringLiteral("ProfitSumTo"), QStringLiteral("BuyCostSumTo")}, {QStringLiteral("SumTo")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (RawClient* who : {&admin, clerk.get()}) {
            const bool sees = who == &admin;
            ASSERT_GE(who->result(k.disp, k.args(sees ? all : QStringLiteral("00001"))), 0);
            const wire::PacketData p = who->fetch(QStringLiteral("QueryProvider"));
            ASSERT_GT(p.rowCount, 0);
            for (const QString& col : k.costs) {
                bool any = false;
                largest(p, qPrintable(col), &any);
                EXPECT_EQ(any, sees) << qPrintable(col);
            }
            for (const QString& col : k.kept)
                EXPECT_GT(largest(p, qPrintable(col)), 0) << qPrintable(col) << " is no cost";
        }
    }
}

// The SQL text is the client's own and ExecSQL gets no person argument, so the server can tell the
// two callers apart only by the session the text arrives on.
TEST_F(Guards, ClientSqlReadsPurchaseRowsPricesOnlyWithTheCostRight)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAAP (BillID, BillType, WareID, StockID, CompanyID, Quantity, Price, SumTo) "
                              "VALUES (900, 112, '%1', '%2', '00001', 2, 7.5, 15)")
                   .arg(fx.a, fx.s1));
    for (RawClient* who : {&admin, clerk.get()}) {
        ASSERT_GE(who->result(disp::ExecSQL, {QStringLiteral("SELECT Price, SumTo, Quantity FROM AAAAAAP WHERE BillID = 900"), -9}), 0);
        const wire::PacketData p = who->fetch(QStringLiteral("QueryProvider"));
        ASSERT_EQ(p.rowCount, 1);
        if (who == &admin) {
            EXPECT_DOUBLE_EQ(testkit::cellOf(p, 0, "Price").toDouble(), 7.5);
            EXPECT_DOUBLE_EQ(testkit::cellOf(p, 0, "SumTo").toDouble(), 15);
        } else {
            // The clerk's query is answered and its row still comes; just the two price cells are
            // NULL. A refusal would have failed the check on the result above.
            EXPECT_TRUE(testkit::cellOf(p, 0, "Price").isNull());
            EXPECT_TRUE(testkit::cellOf(p, 0, "SumTo").isNull());
        }
        EXPECT_DOUBLE_EQ(testkit::cellOf(p, 0, "Quantity").toDouble(), 2) << "the quantity is no cost";
    }
}

TEST_F(Guards, AnotherCompanysCountsAndOpeningsAreRefusedAndUntouched)
{
    const QString e;
    // Head office prepares its count of S1 and enters a counted row.
    ASSERT_EQ(admin.result(disp::PrepareStockCheck, {kAdmin, kHead, QStringLiteral("A"), QStringLiteral("2024-04-01"), fx.s1, -9}), 0);
    // Taken after head office's own preparation, so the digest covers a count that the branch
    // could delete or overwrite.
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
    };
    const Case cases[] = {
        {"delete head office's preparation", disp::PrepareStockCheck, {kBranch, kHead, QStringLiteral("D"), QStringLiteral("2024-04-01"), fx.s1, -9}},
        {"prepare for every company", disp::PrepareStockCheck, {kBranch, kAdmin, QStringLiteral("A"), QStringLiteral("2024-04-01"), fx.s1, -9}},
        {"save count rows into head office", disp::SaveStockCheckRows,
         {kBranch, kHead, kBranch, fx.s1, QStringLiteral("2024-04-01"), 0, QString(), -1, -9}},
        {"clear head office's counts", disp::ClearStockCheck, {kBranch, kHead, QStringLiteral("%"), QStringLiteral("%"), 0, -9}},
        {"read head office's count rows", disp::OpenStockCheckRows, {kBranch, kHead, 1, e, fx.s1, e, -9}},
        {"head office's capital check", disp::CheckOpeningCapital, {kBranch, kHead, -9}},
        {"book head office's capital", disp::SettleOpeningCapital, {kBranch, kHead, -9}},
    };
    // The seven calls run one after another against a single digest. A change made by one of them
    // shows in the comparison after the loop, which doesn't say which call made it.
    for (const Case& k : cases)
        EXPECT_EQ(branch->result(k.disp, k.args), disp::kNoRight) << k.what;
    EXPECT_EQ(server.rowsDigest(), before) << "nothing changed";
    // His own company's count is his to prepare.
    EXPECT_EQ(branch->result(disp::PrepareStockCheck, {kBranch, kBranchCo, QStringLiteral("A"), QStringLiteral("2024-04-01"), fx.s2, -9}), 0);
}

TEST_F(Guards, OpeningCapitalIsTheNamedCompanys)
{
    // Each company's bank opening: 100 at head office, 30 at the branch, nothing against them.
    server.sql(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00, SumTo) VALUES ('00001', '0000100002', 100, 100), "
                              "('00002', '0000100002', 30, 30)"));
    // The account's own total rises by 130, the 100 and the 30 just inserted for the two
    // companies, so the total and the company rows agree.
    server.sql(QStringLiteral("UPDATE AAAAAAC SET SumTo00 = SumTo00 + 130, SumTo = SumTo + 130 WHERE SelfID = '0000100002'"));
    auto capital = [&](const QString& co) {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo00), 0) FROM AAAAAAA WHERE CompanyID = ? AND AccountID = '0000500001'"), {co})
            .toDouble();
    };
    // The fixture brings opening stock of its own at head office. Its value needs capital against
    // it as well, so head office's capital must come to 100 plus this value, while the branch
    // needs just its 30.
    const auto stockValue = server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo00), 0) FROM AAAAAAA WHERE CompanyID = '00001' AND AccountID = '0000100001'")).toDouble();
    EXPECT_EQ(admin.result(disp::CheckOpeningCapital, {kAdmin, kBranchCo, -9}), -1);
    EXPECT_EQ(admin.result(disp::SettleOpeningCapital, {kAdmin, kBranchCo, -9}), 0);
    EXPECT_NEAR(capital(kBranchCo), 30, 1e-9) << "the branch's own difference only";
    EXPECT_NEAR(capital(kHead), 0, 1e-9) << "head office's capital untouched";
    EXPECT_EQ(admin.result(disp::CheckOpeningCapital, {kAdmin, kBranchCo, -9}), 0);
    EXPECT_EQ(admin.result(disp::CheckOpeningCapital, {kAdmin, kHead, -9}), -1) << "head office still lacks its own";
    EXPECT_EQ(admin.result(disp::SettleOpeningCapital, {kAdmin, kHead, -9}), 0);
    EXPECT_NEAR(capital(kHead), 100 + stockValue, 1e-6);
}

TEST_F(Guards, TheBooksStateIsGuarded)
{
    const QString e;
    // Takes the digest right before and right after one call, so a change is reported with the
    // call that made it. A refusal counts only if the code is the expected one and no row differs.
    auto refusedUnchanged = [&](RawClient& who, int d, const QVariantList& args, int code, const char* what) {
        const QByteArray before = server.rowsDigest();
        EXPECT_EQ(who.result(d, args), code) << what;
        EXPECT_EQ(server.rowsDigest(), before) << what << ": nothing changed";
    };
    // A bank opening of 100 with nothing against it.
    server.sql(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00, SumTo) VALUES ('00001', '0000100002', 100, 100)"));
    server.sql(QStringLiteral("UPDATE AAAAAAC SET SumTo00 = SumTo00 + 100, SumTo = SumTo + 100 WHERE SelfID = '0000100002'"));
    refusedUnchanged(*clerk, disp::OpenBooks, {kClerk, kHead, 2024, QStringLiteral("2024-01-01"), 1, -9}, disp::kNoRight,
                     "opening the books without 533");
    refusedUnchanged(*clerk, disp::SettleOpeningCapital, {kClerk, kHead, -9}, disp::kNoRight, "booking capital without 533");
    refusedUnchanged(admin, disp::OpenBooks, {kAdmin, kHead, 2024, QStringLiteral("2024-01-01"), 1, -9}, -12,
                     "opening while the openings do not balance");
    // With the capital booked the openings balance, and the same OpenBooks call that was just
    // answered with -12 now returns 0. The refusals that follow need the books to be open.
    ASSERT_EQ(admin.result(disp::SettleOpeningCapital, {kAdmin, kHead, -9}), 0);
    ASSERT_EQ(admin.result(disp::OpenBooks, {kAdmin, kHead, 2024, QStringLiteral("2024-01-01"), 1, -9}), 0);
    refusedUnchanged(admin, disp::SettleOpeningCapital, {kAdmin, kHead, -9}, -100, "capital once the books are open");
    refusedUnchanged(*clerk, disp::OpenBooks, {kClerk, kHead, 2024, QStringLiteral("2024-01-01"), 0, -9}, disp::kNoRight,
                     "reopening without 533");

    // The fiscal calendar (fiscal year 2024).
    server.sql(QStringLiteral("DELETE FROM AAAAADF"));
    refusedUnchanged(*clerk, disp::AccountPeriod, {kClerk, kHead, 6, QStringLiteral("2024-06-03"), QStringLiteral("2024-06-20"), QStringLiteral("I"), -9},
                     disp::kNoRight, "a clerk's own June period");
    refusedUnchanged(*clerk, disp::AccountPeriod, {kClerk, kHead, 1, QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"), QStringLiteral("I"), -9},
                     disp::kNoRight, "a login dated 2025 making the calendar of a 2024 set");
    refusedUnchanged(admin, disp::AccountPeriod, {kAdmin, kHead, 1, QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"), QStringLiteral("I"), -9},
                     -1, "a period outside the fiscal year");
    // The clerk may add January because 1 to 31 January is a whole calendar month of the fiscal
    // year. His June attempt above, from the 3rd to the 20th, was a period of his own making and
    // was refused.
    EXPECT_EQ(clerk->result(disp::AccountPeriod, {kClerk, kHead, 1, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), QStringLiteral("I"), -9}), 0)
        << "the calendar month the period lookup makes";
    refusedUnchanged(admin, disp::AccountPeriod, {kAdmin, kHead, 2, QStringLiteral("2024-12-20"), QStringLiteral("2025-01-10"), QStringLiteral("I"), -9},
                     -1, "a period running past the year's end");
    EXPECT_EQ(clerk->result(disp::AccountPeriod, {kClerk, kHead, 0, e, e, QStringLiteral("S"), -9}), 12) << "anyone reads it: opened books answer every period";

    // A statement kind needs its own menu's right: the expense right (428) reads expenses, not the balance sheet.
    auto subjects = [&](const QString& kind) {
        return clerk->result(disp::QueryAccountSubjects, {kClerk, kHead, kind, 5, e, e, 0, 0, 0, e, e, -9});
    };
    EXPECT_EQ(subjects(QStringLiteral("A")), disp::kNoRight);
    EXPECT_EQ(subjects(QStringLiteral("S")), disp::kNoRight);
    EXPECT_GE(subjects(QStringLiteral("E")), 0);
    EXPECT_GE(subjects(QStringLiteral("C")), 0);

    // A book's running balance needs the account books' right; a partner's balance is the bill forms'.
    auto balance = [&](const QString& kind) {
        return clerk->call(disp::GetClientAccountBalance, {kClerk, kHead, kind, e, fx.a, e, e, fx.s1, e, QStringLiteral("2099-12-31"), 0.0, 0.0, 0.0})
            .answer.args.last()
            .toInt();
    };
    EXPECT_EQ(balance(QStringLiteral("Ware")), disp::kNoRight);
    EXPECT_EQ(balance(QStringLiteral("Account")), disp::kNoRight);
    // Any answer but the refusal will do here; the balance itself isn't checked.
    EXPECT_NE(balance(QStringLiteral("Client")), disp::kNoRight);
    // The table was emptied before the calendar calls, so the one row left is the clerk's January,
    // and none of the refused periods was stored.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF")).toInt(), 1);
}

TEST_F(Guards, ReconciliationMarksStayOffReversedBills)
{
    // Bill 700 is live, 701 carries the first of the two reversal flags and 702 carries both, with
    // the quantity and amount of its row turned round to 1 and -10.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, OldAbolish, Abolish, CompanyID) VALUES "
                              "(700, 115, 2, 'F', 'F', '00001'), (701, 115, 2, 'T', 'F', '00001'), (702, 115, 2, 'T', 'T', '00001')"));
    server.sql(QStringLiteral("INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo) VALUES "
                              "(7000, 700, 115, '%1', -1, 10), (7010, 701, 115, '%1', -1, 10), (7020, 702, 115, '%1', 1, -10)")
                   .arg(fx.a));
    const QByteArray before = server.rowsDigest();
    for (const auto& [bill, row] : {std::pair{701, 7010}, std::pair{702, 7020}}) {
        EXPECT_EQ(clerk->result(disp::SaveCollateRow, {kClerk, kHead, 115, bill, row, 5.0, QStringLiteral("m"), 1, -9}), -1) << bill;
        EXPECT_EQ(clerk->result(disp::SaveCollateGroupNo, {kClerk, kHead, row, 3, QStringLiteral("m"), QStringLiteral("aaaaabb"), -9}), -1) << bill;
    }
    EXPECT_EQ(server.rowsDigest(), before);
    // The same call with the live bill succeeds, so the refusals above come from the bills' flags
    // and not from the other arguments.
    EXPECT_EQ(clerk->result(disp::SaveCollateRow, {kClerk, kHead, 115, 700, 7000, 5.0, QStringLiteral("m"), 1, -9}), 0) << "a live bill's row";
}

TEST_F(Guards, AHiddenStoreIsAbsentHoweverTheQueryNamesIt)
{
    const QString e;
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery) VALUES ('00001', 'AAAAAEO', '%1', 0)").arg(fx.s1));
    // Asked for itself, the store is refused.
    EXPECT_LT(clerk->result(disp::OpenStockBatches, {kClerk, e, QStringLiteral("R"), QStringLiteral("AAAAAEY"), fx.a, e, fx.s1, e, e, -9}), 0);
    // Through its class: only the other store's lots.
    ASSERT_EQ(clerk->result(disp::OpenStockBatches, {kClerk, e, QStringLiteral("R"), QStringLiteral("AAAAAEY"), fx.a, e, fx.storeClass, e, e, -9}), 0);
    const QList<QVariantMap> lots = rowsOf(clerk->fetch(QStringLiteral("QueryProvider")));
    ASSERT_FALSE(lots.isEmpty());
    for (const QVariantMap& l : lots)
        EXPECT_NE(l.value(QStringLiteral("stockid")).toString(), fx.s1);
    // The administrator's larger count shows that the hidden store does have lots of this ware;
    // otherwise their absence from the clerk's list would mean nothing.
    ASSERT_EQ(admin.result(disp::OpenStockBatches, {kAdmin, e, QStringLiteral("R"), QStringLiteral("AAAAAEY"), fx.a, e, fx.storeClass, e, e, -9}), 0);
    EXPECT_GT(rowsOf(admin.fetch(QStringLiteral("QueryProvider"))).size(), lots.size()) << "the administrator sees both stores";

    // A hidden class hides the stores under it in the totals, as asking for each store would.
    server.sql(QStringLiteral("DELETE FROM AAAAAAM"));
    // The store's own entry was deleted just before, so from here on the class alone does the
    // hiding.
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery) VALUES ('00001', 'AAAAAEO', '%1', 0)").arg(fx.storeClass));
    EXPECT_LT(clerk->result(disp::OpenStockBatches, {kClerk, e, QStringLiteral("R"), QStringLiteral("AAAAAEY"), fx.a, e, fx.s2, e, e, -9}), 0);
    ASSERT_GE(clerk->result(disp::QueryStockStatus, {kClerk, e, 1, QStringLiteral("ALL_LIST"), QStringLiteral("%"), e, e, 1, e, e, e, e, e, e, e, e, -9}), 0);
    // Stays -1 if the ware has no row at all, which fails the check below just as a wrong quantity
    // does.
    double a = -1;
    for (const QVariantMap& r : rowsOf(clerk->fetch(QStringLiteral("QueryProvider"))))
        if (r.value(QStringLiteral("selfid")).toString() == fx.a)
            a = r.value(QStringLiteral("quantity")).toDouble();
    EXPECT_NEAR(a, 1, 1e-9) << "only S3's unit of A: S1 and S2 are under the hidden class";
}

} // namespace
