// A demo set is a shop that can sell on its first day: books open and balanced, stock in both
// stores of every kind of ware, the selling options on, and a cashier who logs in with the
// password made for him and may work the till but nothing of the administrator's.
#include "AccountSets.h"
#include "Credentials.h"
#include "DemoShop.h"
#include "OpeningBooks.h"
#include "OperatorRights.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using engine::DemoEdition;

namespace {

struct DemoSet
{
    explicit DemoSet(DemoEdition edition)
    {
        cfg.dataDir = dir.path();
        accountsets::create(
            cfg, QStringLiteral("demo"), QStringLiteral("演示账套"), QString(),
            [&](Db& d) { shop = engine::fillDemoShop(d, edition, QStringLiteral("2026-12-01")); },
            {{shop.cashier, QStringLiteral("k3y-of-the-till")}});
        accountsets::open(cfg, QStringLiteral("demo"), db);
    }
    double stock(const QString& ware, const QString& store = QString())
    {
        return db.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = ? AND (? = '' OR StockID = ?)"),
                         {ware, store, store})
            .toDouble();
    }
    QTemporaryDir dir;
    ServerConfig cfg;
    engine::DemoShop shop;
    Db db;
};

} // namespace

TEST(DemoShop, EachEditionOpensTheBooksWithStockOfEveryKindOfWare)
{
    for (DemoEdition edition : {DemoEdition::Standard, DemoEdition::CarParts}) {
        SCOPED_TRACE(edition == DemoEdition::Standard ? "standard" : "car parts");
        DemoSet set(edition);
        Db& db = set.db;
        const engine::DemoShop& s = set.shop;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString(), QStringLiteral("1"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {QString::fromLatin1(engine::kDemoEditionSetting)})
                      .toString(),
                  QLatin1String(edition == DemoEdition::Standard ? engine::kEditionStandard : engine::kEditionCarParts));
        // The opening stock is paid-in capital: the opening amounts balance.
        EXPECT_EQ(engine::checkOpeningCapital(db, QStringLiteral("00001")), 0);
        // Boxed: ten boxes behind, two on the shop floor, sold by the piece or the box.
        const double rate = db.scalar(QStringLiteral("SELECT UnitRate FROM AAAAAFX WHERE WareID = ?"), {s.boxed}).toDouble();
        EXPECT_GT(rate, 1);
        EXPECT_DOUBLE_EQ(set.stock(s.boxed, s.backStore), 10 * rate);
        EXPECT_DOUBLE_EQ(set.stock(s.boxed, s.shopStore), 2 * rate);
        EXPECT_DOUBLE_EQ(set.stock(s.weighed, s.shopStore), 50);
        // Serials: three pieces, each serial in stock.
        EXPECT_DOUBLE_EQ(set.stock(s.serial), 3);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEW WHERE WareID = ?"), {s.serial}).toInt(), 3);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT StrictSerial FROM AAAAAFT WHERE SelfID = ?"), {s.serial}).toInt(), 1);
        // Batches: two named lots; a ware that keeps its dates gets them.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT BlockNumber) FROM AAAAAEY A JOIN AAAAAFT W ON W.SelfID = A.WareID "
                                           "WHERE WareID = ? AND BlockNumber <> '' AND (W.UsefulLifeDay = 0 OR OverdueDate > ProduceDate)"),
                            {s.batch})
                      .toInt(),
                  2);
        // Every figure of the stock is worth what it cost.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY WHERE abs(Quantity * Price - SumTo) > 0.005")).toInt(), 0);
        // The till sells from a retail store; the partners are found by their codes.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT ForRetail FROM AAAAAEO WHERE SelfID = ?"), {s.shopStore}).toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT SelfID FROM AAAAABY WHERE CodeName = ?"), {s.supplierCode}).toString(), s.supplier);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT SelfID FROM AAAAABY WHERE CodeName = ?"), {s.clientCode}).toString(), s.client);
        // A sale takes the ware's price and shows its discount; a row may be entered in boxes.
        for (int item : {2, 11, 29})
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = ?"), {item}).toInt(), 1) << item;
        // A ware's short name is whole, never its full name cut.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND SelfID <> '00000' AND "
                                           "(ShortName = '' OR (ShortName <> LongName AND LongName LIKE ShortName || '%'))"))
                      .toInt(),
                  0);
    }
}

TEST(DemoShop, TheCashierLogsInWithHisOwnPasswordAndHoldsTheTillsRightsOnly)
{
    DemoSet set(DemoEdition::Standard);
    const QString cashier = set.shop.cashier;
    EXPECT_TRUE(credentials::verify(set.cfg, QStringLiteral("demo"), cashier, QStringLiteral("k3y-of-the-till")));
    EXPECT_FALSE(credentials::verify(set.cfg, QStringLiteral("demo"), cashier, QString()));
    EXPECT_FALSE(credentials::verify(set.cfg, QStringLiteral("demo"), cashier, QStringLiteral("00000")));
    struct Case
    {
        int module, operation;
        bool held;
    };
    const Case cases[] = {
        {117, 1, true},  {117, 2, true}, {117, 3, true}, {118, 1, true}, {404, 1, true},  {582, 1, true},
        {574, 1, false}, {0, 1, false},  {410, 1, false}, {11, 1, false}, {310, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::operatorHasRight(set.db, cashier, c.module, c.operation), c.held) << c.module << '/' << c.operation;
    // He is a staff member with a code the login lists, in the head office.
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT CodeName FROM AAAAADG WHERE SelfID = ?"), {cashier}).toString(), set.shop.cashierCode);
}

TEST(DemoShop, ACreationThatFailsHalfWayLeavesNoSet)
{
    QTemporaryDir dir;
    ServerConfig cfg;
    cfg.dataDir = dir.path();
    EXPECT_THROW(accountsets::create(cfg, QStringLiteral("demo"), QStringLiteral("演示账套"), QString(),
                                     [](Db& d) {
                                         engine::fillDemoShop(d, DemoEdition::Standard, QStringLiteral("2026-12-01"));
                                         throw DbError("cut off");
                                     }),
                 DbError);
    EXPECT_FALSE(accountsets::exists(cfg, QStringLiteral("demo")));
    EXPECT_FALSE(accountsets::isRegistered(cfg, QStringLiteral("demo")));
}
