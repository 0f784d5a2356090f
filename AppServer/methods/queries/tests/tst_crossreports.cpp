// One figure, every report that shows it: on the sales fixture and a seeded month of random
// business posted over the wire (testkit seedSalesMonth: purchases into two stores, sales with
// gift rows, cash and discounts, returns, red reversals, drafts, money on account, vouchers), the
// month's sales read by ware, client, store and staff member, by the sale bills with their cost, by
// the business report and by the sales journal must agree with each other and with the income
// account's book to the cent; their cost with the cost-of-sales account; each client's receivable
// with its ageing, its statement, its balance and its account; the stock per ware with the stock
// status now, at today's date and the lots. Each seed is one month; a failure names it.
#include "RawClient.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QDate>
#include <QHash>
#include <gtest/gtest.h>
#include <cmath>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

const QString kAll = QStringLiteral("00000");

double cents(double v) { return std::round(v * 100) / 100; }

class CrossReports : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        ASSERT_GT(testkit::addInvoicingAndTransfer(server, fx), 0);
        month = testkit::seedSalesMonth(server, fx, GetParam());
        // The fixture writes its partners straight into the table: each gets the index id the
        // master-data store would have given it, which the ageing's partner list names.
        server.sql(QStringLiteral("UPDATE AAAAABY SET IndexID = rowid WHERE IndexID = 0"));
        c.openSet(server.accountSet());
    }
    QList<QVariantMap> answer(int method, const QVariantList& a, int* result = nullptr)
    {
        const int r = c.result(method, a);
        if (result)
            *result = r;
        return r >= 0 ? rowsOf(c.fetch(QStringLiteral("QueryProvider"))) : QList<QVariantMap>{};
    }
    static double sum(const QList<QVariantMap>& rows, const char* field)
    {
        double s = 0;
        for (const QVariantMap& m : rows)
            s += m.value(QString::fromUtf8(field).toLower()).toDouble();
        return cents(s);
    }
    // Every leaf of a ranking kind over the month.
    QList<QVariantMap> ranking(const char* kind)
    {
        return answer(disp::QuerySaleRanking, {kAll, fx.company, 1, QString::fromLatin1(kind), kAll, kAll, kAll, kAll, kAll, month.from,
                                               month.to, 0, 1, 0, -9});
    }
    // GetClientAccountBalance's V1 and V3 at the end of a day.
    std::pair<double, double> balance(const QString& kind, const QString& end, const QString& account, const QString& client = {})
    {
        const auto a = c.call(disp::GetClientAccountBalance, {kAll, fx.company, kind, account, QString(), client, QString(), QString(),
                                                              QString(), end, 0.0, 0.0, 0.0})
                           .answer;
        namespace B = args::GetClientAccountBalance;
        return {a.args[B::V1].toDouble(), a.args[B::V3].toDouble()};
    }
    // What an account gained over the month.
    double monthOf(const QString& account)
    {
        const QString before = QDate::fromString(month.from, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        return cents(balance(QStringLiteral("Account"), month.to, account).second - balance(QStringLiteral("Account"), before, account).second);
    }

    // The trading-partner statement of a partner from the first bill on to `end`: its lines,
    // signed as the form reads them (a ware line by its quantity, a money line by its account),
    // summed; -1e9 when the call fails.
    double statementClosing(const QString& partner, const QString& end)
    {
        if (c.result(disp::QueryUninvoicedBills, {kAll, fx.company, partner, QStringLiteral("2025-01-01"), end, QStringLiteral("DoNotCare"), -9}) != 0)
            return -1e9;
        double closing = 0;
        for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("SubProvider")))) {
            const QString account = m.value(QStringLiteral("accountid")).toString();
            const double t = m.value(QStringLiteral("taxsumto")).toDouble();
            if (!m.value(QStringLiteral("plongname")).toString().isEmpty())
                closing += m.value(QStringLiteral("quantity")).toDouble() >= 0 ? std::fabs(t) : -std::fabs(t);
            else if (account == QLatin1String("0000100005") || account == QLatin1String("0000100011") || account == QLatin1String("0000200007")
                     || account.startsWith(QLatin1String("00003")))
                closing += t;
            else
                closing -= t;
        }
        return closing;
    }

    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::SalesFixture fx;
    testkit::SeededMonth month;
};

} // namespace

TEST_P(CrossReports, TheMonthsSalesAndTheirCostAgreeInEveryReportAndWithTheLedger)
{
    SCOPED_TRACE(testing::Message() << "seed " << GetParam() << ": " << month.sales << " sales, " << month.gifts << " gifts, "
                                    << month.returns << " returns, " << month.reversed << " reversed, " << month.drafts << " drafts");
    const double income = monthOf(QStringLiteral("0000300001")), cost = monthOf(QStringLiteral("0000400001"));
    struct Read
    {
        const char* report;
        QList<QVariantMap> rows;
        const char *amount, *cost;
    };
    int bills = 0, business = 0;
    const QList<QVariantMap> year = answer(disp::QueryBusinessReport, {kAll, fx.company, QStringLiteral("Y"), month.fiscalYear, 1, QString(),
                                                                       QString(), QString(), QString(), -9},
                                           &business);
    QList<QVariantMap> period;
    for (const QVariantMap& m : year)
        if (m.value(QStringLiteral("period")).toInt() == month.period)
            period << m;
    const Read reads[] = {
        {"ranking by ware", ranking("P"), "SumTo", "COSTSumTo"},
        {"ranking by client", ranking("B"), "SumTo", "COSTSumTo"},
        {"ranking by store", ranking("K"), "SumTo", "COSTSumTo"},
        {"ranking by staff member", ranking("E"), "SumTo", "COSTSumTo"},
        {"sale bills with cost",
         answer(disp::QuerySaleCostBills, {kAll, fx.company, 1, 0, 2, month.from, month.to, QString(), QString(), QString(), QString(),
                                           QString(), -9},
                &bills),
         "销售金额", "销售成本"},
        {"business report", period, "SumTo", "CostSumTo"},
        {"sales journal",
         answer(disp::QueryTradeJournal, {kAll, fx.company, 1, QStringLiteral("S"), month.from + QStringLiteral(" 00:00:00"),
                                          month.to + QStringLiteral(" 23:59:59"), QString(), QString(), QString(), QString(), 0, -1,
                                          QStringLiteral("All"), kAll, -9}),
         "DiscountSumTo", "CostSumTo"},
    };
    EXPECT_GT(bills, 0);
    EXPECT_GT(business, 0);
    for (const Read& r : reads) {
        EXPECT_DOUBLE_EQ(sum(r.rows, r.amount), income) << r.report << " against the income account";
        EXPECT_DOUBLE_EQ(sum(r.rows, r.cost), cost) << r.report << " against the cost of sales";
    }
}

TEST_P(CrossReports, EachClientsReceivableIsItsBalanceItsAgeingAndItsAccount)
{
    SCOPED_TRACE(testing::Message() << "seed " << GetParam() << ": " << month.receipts << " receipts, " << month.vouchers << " vouchers");
    const QString end = month.to;
    for (const QString& client : {fx.a, fx.b}) {
        const QString index = server.scalar(QStringLiteral("SELECT IndexID FROM AAAAABY WHERE SelfID = '%1'").arg(client)).toString();
        // The month, everything before it, and the opening.
        double aged = 0;
        const std::pair<QString, QString> brackets[] = {
            {QStringLiteral("2025-08-31"), end}, {QStringLiteral("1990-01-01"), QStringLiteral("2025-08-31")}, {QString(), QString()}};
        for (const auto& [from, to] : brackets) {
            const QList<QVariantMap> rows = answer(disp::QueryAgeingAmounts, {kAll, fx.company, from, to, index, 1, -9});
            ASSERT_EQ(rows.size(), 1) << client.toStdString();
            aged += rows[0].value(QStringLiteral("sumto")).toDouble();
        }
        const double owed = cents(server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = '0000100005' "
                                                               "AND ClientID = '%1' AND Date < '2025-10-01' AND CompanyID = '%2'")
                                                    .arg(client, fx.company))
                                      .toDouble());
        EXPECT_NE(owed, cents(server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = '0000100005' "
                                                           "AND ClientID = '%1'")
                                                .arg(client))
                                  .toDouble()))
            << client.toStdString() << ": the second company's sales leave it a receivable of its own";
        EXPECT_DOUBLE_EQ(cents(aged), owed) << client.toStdString() << ": the ageing brackets";
        EXPECT_DOUBLE_EQ(cents(balance(QStringLiteral("Client"), end, QString(), client).first), owed) << client.toStdString()
                                                                                                         << ": the balance at the day";
        const double kept = server.scalar(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo), 0) FROM AAAAABW WHERE ClientID = '%1' AND "
                                                         "CompanyID = '%2'")
                                              .arg(client, fx.company))
                                .toDouble();
        const double after = server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = '0000100005' AND "
                                                          "ClientID = '%1' AND Date >= '2025-10-01' AND CompanyID = '%2'")
                                               .arg(client, fx.company))
                                 .toDouble();
        EXPECT_DOUBLE_EQ(cents(kept - after), owed) << client.toStdString() << ": the partner's kept balance";
        // The trading-partner statement from the first bill on: its lines, signed as the form
        // reads them (a ware line by its quantity, a money line by its account), close on the
        // net receivable less the advance; a voucher's line of the client counts though the
        // voucher's header names no one.
        const double closing = statementClosing(client, end);
        const auto a = c.call(disp::GetClientAccountBalance, {kAll, fx.company, QStringLiteral("Client"), QString(), QString(), client, QString(),
                                                              QString(), QString(), end, 0.0, 0.0, 0.0})
                           .answer;
        namespace B = args::GetClientAccountBalance;
        EXPECT_DOUBLE_EQ(cents(closing), cents(a.args[B::V1].toDouble() - a.args[B::V2].toDouble()))
            << client.toStdString() << ": the statement's closing";
    }
}

TEST_P(CrossReports, TheSuppliersPayableIsItsAgeingItsStatementItsBalanceAndItsAccount)
{
    const QString end = month.to, index = server.scalar(QStringLiteral("SELECT IndexID FROM AAAAABY WHERE SelfID = '%1'").arg(fx.p)).toString();
    // Lines of an account of the supplier in a company up to a day (empty: all companies, every day).
    auto lines = [&](const char* account, const QString& company, const QString& before) {
        QString sql = QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = '%1' AND ClientID = '%2'")
                          .arg(QLatin1String(account), fx.p);
        if (!company.isEmpty())
            sql += QStringLiteral(" AND CompanyID = '%1'").arg(company);
        if (!before.isEmpty())
            sql += QStringLiteral(" AND Date < '%1'").arg(before);
        return cents(server.scalar(sql).toDouble());
    };
    const double owed = lines("0000200001", fx.company, QStringLiteral("2025-10-01"));
    SCOPED_TRACE(testing::Message() << "seed " << GetParam() << ": owed " << owed);
    EXPECT_GT(owed, 0);
    EXPECT_GT(lines("0000200001", month.company2, QString()), 0) << "the second company owes the supplier too";

    double aged = 0;
    const std::pair<QString, QString> brackets[] = {
        {QStringLiteral("2025-08-31"), end}, {QStringLiteral("1990-01-01"), QStringLiteral("2025-08-31")}, {QString(), QString()}};
    for (const auto& [from, to] : brackets) {
        const QList<QVariantMap> rows = answer(disp::QueryAgeingAmounts, {kAll, fx.company, from, to, index, 0, -9});
        ASSERT_EQ(rows.size(), 1);
        aged += rows[0].value(QStringLiteral("sumto")).toDouble();
    }
    EXPECT_DOUBLE_EQ(cents(aged), owed) << "the ageing brackets";

    // The balance at the day nets what the supplier owes us against what we owe him.
    const double net = lines("0000100005", fx.company, QStringLiteral("2025-10-01")) - owed;
    const auto a = c.call(disp::GetClientAccountBalance, {kAll, fx.company, QStringLiteral("Client"), QString(), QString(), fx.p, QString(),
                                                          QString(), QString(), end, 0.0, 0.0, 0.0})
                       .answer;
    namespace B = args::GetClientAccountBalance;
    EXPECT_DOUBLE_EQ(cents(a.args[B::V1].toDouble()), net) << "the balance at the day";
    const double kept = server.scalar(QStringLiteral("SELECT COALESCE(SUM(PayableSumTo), 0) FROM AAAAABW WHERE ClientID = '%1' AND CompanyID = '%2'")
                                          .arg(fx.p, fx.company))
                            .toDouble();
    EXPECT_DOUBLE_EQ(cents(kept - (lines("0000200001", fx.company, QString()) - owed)), owed) << "the partner's kept balance";

    // The statement from the first bill on closes on the same net, signed as the form reads it.
    EXPECT_DOUBLE_EQ(cents(statementClosing(fx.p, end)), cents(a.args[B::V1].toDouble() - a.args[B::V2].toDouble())) << "the statement's closing";
}

TEST_P(CrossReports, TheStockPerWareIsTheStatusNowAtTodayAndTheLots)
{
    const QString e;
    auto status = [&](const QString& date) {
        const QList<QVariantMap> rows =
            date.isEmpty()
                ? answer(disp::QueryStockStatus, {kAll, e, 1, QStringLiteral("ALL_LIST"), QStringLiteral("%"), e, e, 1, e, e, e, e, e, e, e, e, -9})
                : answer(disp::QueryStockStatusAtDate,
                         {kAll, e, 1, QStringLiteral("ALL_LIST"), QStringLiteral("%"), e, date, e, e, e, e, e, e, e, e, -9});
        QHash<QString, std::pair<double, double>> out;
        for (const QVariantMap& m : rows)
            out[m.value(QStringLiteral("selfid")).toString()] = {m.value(QStringLiteral("quantity")).toDouble(),
                                                                  cents(m.value(QStringLiteral("sumto")).toDouble())};
        return out;
    };
    const auto now = status(QString()), today = status(QDate::currentDate().toString(Qt::ISODate));
    for (const QString& w : {fx.w1, fx.w2, fx.w3}) {
        const double q = server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = '%1' AND StockType = 0").arg(w)).toDouble();
        const double v = cents(server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = '%1' AND StockType = 0").arg(w)).toDouble());
        EXPECT_NEAR(now.value(w).first, q, 1e-9) << w.toStdString() << " now, seed " << GetParam();
        EXPECT_DOUBLE_EQ(now.value(w).second, v) << w.toStdString() << " now, seed " << GetParam();
        EXPECT_NEAR(today.value(w).first, q, 1e-9) << w.toStdString() << " today, seed " << GetParam();
        EXPECT_DOUBLE_EQ(today.value(w).second, v) << w.toStdString() << " today, seed " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrossReports, ::testing::Range(0u, 10u));
