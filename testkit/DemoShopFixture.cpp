/*
 * Fills a fresh server's account set with the standard demo shop in one transaction, commits it,
 * then sets the cashier's password from the server's config and returns the shop's ids and codes
 * as plain strings.
 */
#include "DemoShopFixture.h"
#include "Credentials.h"
#include "DemoShop.h"
#include "ServerConfig.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QDate>

namespace testkit {

DemoShopIds fillDemoShop(TestServer& server, const QString& cashierPassword, const QString& openDate)
{
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    tarvo::Transaction t(db);
    const tarvo::engine::DemoShop s = tarvo::engine::fillDemoShop(
        db, tarvo::engine::DemoEdition::Standard, openDate.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : openDate);
    t.commit();
    tarvo::credentials::set(server.config(), server.accountSet(), s.cashier, cashierPassword);
    // Positional: the order must follow the fields of DemoShopIds, where a swap would still
    // compile.
    return {s.shopStore, s.backStore, s.walkIn, s.client, s.supplier, s.clientCode, s.supplierCode, s.cashier, s.cashierCode,
            s.boxed, s.weighed, s.serial, s.batch, s.boxedCode, s.weighedCode, s.serialCode, s.batchCode};
}

} // namespace testkit
