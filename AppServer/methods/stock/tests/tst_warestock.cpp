// GetWareStock through a real server: the cost per unit an issue would book, the stock and cost
// checks of the production-date place, and that it changes nothing.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

TEST(WareStock, CostAndChecksOverTheWire)
{
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, IntoPrice) VALUES ('0000100001', '00000', 'w', 1, 6);"
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, WareOrder, BuyInputDate, Price, Quantity, SumTo) VALUES "
        "('00001', '0000100001', '00001', 1, '2024-01-01', 4, 2, 8), ('00001', '0000100001', '00001', 2, '2024-01-02', 6, 2, 12)"));
    RawClient c(server.port());
    c.openSet(server.accountSet());
    auto ask = [&](double q, const QString& check) {
        const QString e;
        return c.call(disp::GetWareStock, {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("0000100001"),
                                           QStringLiteral("00001"), e, q, 0, e, check, e, e, e, 0, 0.0, -9})
            .answer.args;
    };
    QVariantList a = ask(-3, QString());
    EXPECT_EQ(a[14].toInt(), 0);
    EXPECT_NEAR(a[13].toDouble(), 14.0 / 3, 1e-9) << "FIFO by the ware's own mode: 8 + 6";
    a = ask(-5, QStringLiteral("9999999999"));
    EXPECT_EQ(a[14].toInt(), -1);
    EXPECT_DOUBLE_EQ(a[13].toDouble(), 4);
    a = ask(-4, QStringLiteral("9999999998"));
    EXPECT_EQ(a[14].toInt(), 0);
    a = ask(-1, QStringLiteral("9999999998"));
    EXPECT_EQ(a[14].toInt(), -2);
    EXPECT_DOUBLE_EQ(a[13].toDouble(), 4);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY")).toInt(), 4);
}

TEST(WareStock, ValueOfCurrentOrOpeningStock)
{
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, ReferQuantity, SumTo) VALUES ('00001', 'W1', 'K1', 3, 1, 30);"
        "INSERT INTO AAAAAFB (CompanyID, WareID, StockID, PositionID, Quantity, ReferQuantity, SumTo) VALUES "
        "('00001', 'W1', 'K1', 'P1', 2, 0, 8), ('00001', 'W1', 'K1', 'P2', 5, 0, 25)"));
    RawClient c(server.port());
    c.openSet(server.accountSet());
    auto ask = [&](const QString& position, const QString& flag) {
        const QString e;
        return c.call(disp::GetWareStockValue, {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("0000100001"),
                                                QStringLiteral("W1"), e, e, QStringLiteral("K1"), position, flag, e, 0.0, 0.0, 0.0})
            .answer.args;
    };
    QVariantList a = ask(QString(), QString());
    EXPECT_DOUBLE_EQ(a[10].toDouble(), 3);
    EXPECT_DOUBLE_EQ(a[12].toDouble(), 30);
    a = ask(QStringLiteral("P2"), QStringLiteral("00"));
    EXPECT_DOUBLE_EQ(a[10].toDouble(), 5);
    EXPECT_DOUBLE_EQ(a[12].toDouble(), 25);
    a = ask(QString(), QStringLiteral("00"));
    EXPECT_DOUBLE_EQ(a[10].toDouble(), 7);
}

// What a partner holds of a ware under a holding's code (the settlement forms show its average
// cost): per client, summed over the companies when none is named; a cost, so an operator without
// right 529 gets the quantities and 0 for the value, here and for the store's stock.
TEST(WareStock, APartnersHoldingAndItsValueOnlyWithTheCostRight)
{
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, ReferQuantity, SumTo) VALUES ('00001', 'W1', 'K1', 3, 1, 30);"
        "INSERT INTO tv_partner_stock (CompanyID, Code, ClientID, WareID, Quantity, ReferQuantity, SumTo) VALUES "
        "('00001', '9999900002', 'C1', 'W1', 4, 0, 34), ('00002', '9999900002', 'C1', 'W1', 1, 0, 9), "
        "('00001', '9999900002', 'C2', 'W1', 7, 0, 70), ('00001', '9999999999', 'C1', 'W1', 2, 0, 16)"));
    testkit::RawClient c(server.port());
    c.openSet(server.accountSet());
    auto ask = [](testkit::RawClient& on, const char* company, const char* code, const char* client, const char* store) {
        const QString e;
        const QVariantList a = on.call(disp::GetWareStockValue, {QStringLiteral("00000"), QLatin1String(company), QLatin1String(code),
                                                                 QStringLiteral("W1"), QLatin1String(client), e, QLatin1String(store), e,
                                                                 e, e, 0.0, 0.0, 0.0})
                                   .answer.args;
        return QStringLiteral("%1/%2").arg(a.value(10).toDouble()).arg(a.value(12).toDouble());
    };
    struct Case
    {
        const char *what, *company, *code, *client, *store, *expected;
    };
    const Case cases[] = {
        {"consigned out to C1 in one company", "00001", "9999900002", "C1", "", "4/34"},
        {"consigned out to C1 in every company", "", "9999900002", "C1", "", "5/43"},
        {"lent to C1", "", "9999999999", "C1", "", "2/16"},
        {"borrowed from C1: nothing", "", "9999999998", "C1", "", "0/0"},
        {"a holding code without a partner reads the stores", "00001", "9999900002", "", "K1", "3/30"},
        {"the stock account reads the stores", "00001", "0000100001", "C1", "K1", "3/30"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ask(c, k.company, k.code, k.client, k.store).toStdString(), k.expected) << k.what;
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{1, 1}}));
    EXPECT_EQ(ask(*clerk, "", "9999900002", "C1", ""), QStringLiteral("5/0"));
    EXPECT_EQ(ask(*clerk, "00001", "0000100001", "", "K1"), QStringLiteral("3/0"));
}
