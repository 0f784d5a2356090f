#pragma once
// The contents of a demo account set: a small trading shop a new user can buy into, sell from and
// take cash at the till in on the first day, without setting anything up first.
#include <QString>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

// Which program a demo set shows: the standard trading suite, or the car-parts one (配件资料,
// the 汽配 bill menus). Kept as the set's setting kDemoEditionSetting.
enum class DemoEdition { Standard, CarParts };
inline constexpr const char* kDemoEditionSetting = "ShopEdition";
// The setting's values.
inline constexpr const char* kEditionStandard = "standard";
inline constexpr const char* kEditionCarParts = "carparts";

// The records a demo shop starts with, for the program and the tests that try it.
struct DemoShop
{
    // Stores: the shop floor the till sells from and the back store purchases go to.
    QString shopStore = QStringLiteral("00001"), backStore = QStringLiteral("00002");
    // Partners: the walk-in customer of the till, a client, a supplier.
    QString walkIn = QStringLiteral("00001"), client = QStringLiteral("00002"), supplier = QStringLiteral("00003");
    QString clientCode = QStringLiteral("KH001"), supplierCode = QStringLiteral("GYS1");
    // Staff: the cashier (a user of the till) and a salesman.
    QString cashier = QStringLiteral("00001"), cashierCode = QStringLiteral("SY01"), salesman = QStringLiteral("00002");
    // Wares, one of each kind: sold in bottles and boxes of 24, weighed, with serials, in batches.
    QString boxed = QStringLiteral("0000100001"), weighed = QStringLiteral("0000200001"), serial = QStringLiteral("0000300001"),
            batch = QStringLiteral("0000400001");
    QString boxedCode = QStringLiteral("YL001"), weighedCode = QStringLiteral("20001"), serialCode = QStringLiteral("JD001"),
            batchCode = QStringLiteral("RP001");
    // The cash account the till takes money into.
    QString cashAccount = QStringLiteral("0000100003");
};

// Fills a freshly created account set (schema and seeds applied, nothing else) as a demo shop of
// that edition, its books opened on `openDate` ("YYYY-MM-DD") with the opening stock in both
// stores. Runs in the caller's transaction; throws DbError when a step is refused.
DemoShop fillDemoShop(Db& db, DemoEdition edition, const QString& openDate);

} // namespace tarvo::engine
