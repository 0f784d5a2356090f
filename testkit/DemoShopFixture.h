#pragma once
// The test server's account set filled as the demo shop that `TarvoServer --create-demo` makes,
// for tests of a first day in the program. This header names no server header.
#include "TestServer.h"
#include <QString>

namespace testkit {

struct DemoShopIds
{
    QString shopStore, backStore, walkIn, client, supplier, clientCode, supplierCode, cashier, cashierCode;
    QString boxed, weighed, serial, batch, boxedCode, weighedCode, serialCode, batchCode;
};
// Fills the server's set (fresh, nothing in it yet) as the standard demo shop, its books opened
// on `openDate` (default: today), the cashier's password `cashierPassword`.
DemoShopIds fillDemoShop(TestServer& server, const QString& cashierPassword, const QString& openDate = QString());

} // namespace testkit
