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
