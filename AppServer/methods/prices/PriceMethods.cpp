// The methods of ware prices: thin adapters over the engine's WarePrices. Each checks the
// operator's right on its menu module; costs and purchase prices need right 529 as well.
#include "MethodRegistry.h"
#include "IntoPriceCheck.h"
#include "OperatorRights.h"
#include "WarePrices.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

bool mayDo(MethodCall& c, int module, int operation)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, operation);
}

namespace P = args::QueryWarePrices;

// QueryWarePrices: 'R' the price list under a node (rows to fetch), 'W' all 19 prices of one
// ware, 'B' the prices the generator writes. -1 refused or bad input, -2 nothing listed.
void queryWarePrices(MethodCall& c)
{
    Db& db = c.session.db();
    const QString mode = c.text(P::Mode).trimmed().toUpper();
    if (mode == QLatin1String("R")) {
        if (!mayDo(c, 521, 1))
            return c.setResult(-1);
        engine::WarePriceQuery q;
        q.company = c.text(P::CompanyID);
        q.nodePattern = c.text(P::NodePattern).trimmed();
        for (int i = P::Code; i <= P::Unit; ++i)
            q.conditions << c.text(i);
        q.from = c.text(P::From);
        q.to = c.text(P::To);
        q.purchasesFromPostings = !q.from.trimmed().isEmpty() || !q.to.trimmed().isEmpty();
        q.seesCost = seesCosts(c);
        QByteArray rows;
        const int r = engine::warePriceList(db, q, &rows);
        if (r == 0)
            c.session.prepare(rows);
        return c.setResult(r);
    }
    if (mode != QLatin1String("W") && mode != QLatin1String("B"))
        return c.setResult(-1);
    if (!mayDo(c, 521, 3))
        return c.setResult(-1);
    engine::WarePriceSet p{};
    static const int places[19] = {P::PriceRetail, P::PrepPrice1, P::PrepPrice2, P::PrepPrice3, P::PrepPrice4,
                                   P::PrepPrice5, P::PrepPrice6, P::IntoPrice, P::IntoPrice1, P::IntoPrice2,
                                   P::IntoPrice3, P::MinPrice, P::ShopPrice, P::AllotPrice, P::MemberPrice1,
                                   P::MemberPrice2, P::MemberPrice3, P::MemberPrice4, P::MemberPrice5};
    for (int i = 0; i < 19; ++i)
        p[i] = c.real(places[i]);
    const QString ware = c.text(P::NodePattern).trimmed();
    c.setResult(mode == QLatin1String("W") ? engine::storeWarePrices(db, ware, p, seesCosts(c))
                                           : engine::storeGeneratedPrices(db, ware, p));
}

// QueryWarePriceCompare: the price list with the latest and previous purchase price of the period.
void queryWarePriceCompare(MethodCall& c)
{
    namespace Q = args::QueryWarePriceCompare;
    if (!mayDo(c, 521, 1))
        return c.setResult(-1);
    engine::WarePriceQuery q;
    q.company = c.text(Q::CompanyID);
    q.nodePattern = c.text(Q::NodePattern).trimmed();
    for (int i = Q::Code; i <= Q::Unit; ++i)
        q.conditions << c.text(i);
    q.from = c.text(Q::From);
    q.to = c.text(Q::To);
    q.purchasesFromPostings = true;
    q.seesCost = seesCosts(c);
    QByteArray rows;
    const int r = engine::warePriceList(c.session.db(), q, &rows);
    if (r == 0)
        c.session.prepare(rows);
    c.setResult(r);
}

namespace T = args::ClientWarePrice;

engine::TrackingKey trackingKey(MethodCall& c, int ware, int client, int unit)
{
    return {c.text(ware).trimmed(), c.text(client).trimmed(), c.text(unit).trimmed()};
}

// ClientWarePrice: 'R' the tracking entries (rows), 'W' store, 'D' delete, "PR" mark.
// -101 none or a failed read, -103 a refused write.
void clientWarePrice(MethodCall& c)
{
    Db& db = c.session.db();
    const QString mode = c.text(T::Mode).trimmed().toUpper();
    const engine::TrackingKey k = trackingKey(c, T::WareID, T::ClientID, T::UnitID);
    if (!mayDo(c, 522, 1))
        return c.setResult(mode == QLatin1String("R") ? -101 : -103);
    if (mode == QLatin1String("R")) {
        QByteArray rows;
        const int r = engine::trackingList(db, k, seesCosts(c), &rows);
        if (r == 0)
            c.session.prepare(rows);
        return c.setResult(r);
    }
    if (mode == QLatin1String("W"))
        return c.setResult(engine::trackingWrite(db, k, c.real(T::PurchasePrice), c.real(T::SalePrice),
                                                 c.real(T::PurchaseDiscount), c.real(T::SaleDiscount), seesCosts(c)));
    if (mode == QLatin1String("D"))
        return c.setResult(engine::trackingDelete(db, k));
    if (mode == QLatin1String("PR"))
        return c.setResult(engine::trackingMark(db, k, int(c.integer(T::Mark))));
    c.setResult(-1);
}

// PrepareClientWarePrice (OperatorID, CompanyID, WareID, ClientID, UnitID, var Result): the
// pair's last posted purchase and sale per unit, as tracking rows to fetch.
void prepareClientWarePrice(MethodCall& c)
{
    if (!mayDo(c, 522, 1))
        return c.setResult(-1);
    const engine::TrackingKey k = trackingKey(c, 2, 3, 4);
    if (k.ware.isEmpty() || k.client.isEmpty())
        return c.setResult(-1);
    c.session.prepare(engine::trackingFromPostings(c.session.db(), k, seesCosts(c)));
    c.setResult(0);
}

// AddClientWarePrice (same arguments): adds those entries to the tracking; how many.
void addClientWarePrice(MethodCall& c)
{
    if (!mayDo(c, 522, 1))
        return c.setResult(-1);
    c.setResult(engine::trackingAddFromPostings(c.session.db(), trackingKey(c, 2, 3, 4)));
}

// QueryWarePriceFluctuation (OperatorID, CompanyID, Kind, WarePattern, ClientPattern, var Result).
void queryWarePriceFluctuation(MethodCall& c)
{
    if (!mayDo(c, 461, 1))
        return c.setResult(-1);
    const QString kind = c.text(2).trimmed().toUpper();
    QByteArray rows;
    const int r = kind.size() != 1 ? -1
                                    : engine::priceFluctuation(c.session.db(), c.text(1), kind.at(0), c.text(3).trimmed(),
                                                               c.text(4).trimmed(), seesCosts(c), &rows);
    if (r == 0)
        c.session.prepare(rows);
    c.setResult(r);
}

// WareMultiNumber (OperatorID, CompanyID, ClientID, WareID or node, Code, Mode, var Result).
void wareMultiNumber(MethodCall& c)
{
    if (!mayDo(c, 409, 1))
        return c.setResult(-1);
    Db& db = c.session.db();
    const QString client = c.text(2).trimmed();
    const QString node = c.text(3).trimmed();
    const QString mode = c.text(5).trimmed().toUpper();
    if (mode == QLatin1String("S") || mode == QLatin1String("SL")) {
        QByteArray rows;
        const int n = engine::multiNumberList(db, client, node, mode == QLatin1String("SL"), &rows);
        c.session.prepare(rows);
        return c.setResult(n);
    }
    if (mode == QLatin1String("U"))
        return c.setResult(engine::setMultiNumber(db, client, node, c.text(4)));
    if (mode == QLatin1String("COPYS")) {
        if (client.isEmpty() || client.contains(QLatin1Char('%')))
            return c.setResult(-1);
        c.session.prepare(engine::multiNumbersOf(db, client));
        return c.setResult(0);
    }
    c.setResult(-1);
}

// CompareWareIntoPrice (OperatorID, CompanyID, WareID, StockID, Price, Mode, var Result): the
// checks of a bill's price against the ware's latest purchase price (Mode 0: a sale below it;
// 1: a purchase more than a fifth off it), answered as 1 (the check fires) or 0, never with the
// price, so that an operator who may not see costs meets them too. Price is per base unit; with
// no purchase price yet the cost of one unit in StockID counts. -1 no such ware or mode.
void compareWareIntoPrice(MethodCall& c)
{
    const qint64 mode = c.integer(5);
    if (mode != 0 && mode != 1)
        return c.setResult(-1);
    c.setResult(engine::compareWareIntoPrice(c.session.db(), c.text(1).trimmed(), c.text(2).trimmed(), c.text(3), c.real(4),
                                             mode == 0 ? engine::IntoPriceCheck::SaleBelowPurchase : engine::IntoPriceCheck::PurchaseOutOfLine));
}

} // namespace

void registerPricesMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::QueryWarePrices, f | Writes, queryWarePrices);
    r.openToAll(disp::QueryWarePrices, "checks the price module (521) itself and masks purchase prices without 529");
    r.add(disp::QueryWarePriceCompare, f | FailsAsResult, queryWarePriceCompare);
    r.openToAll(disp::QueryWarePriceCompare, "checks the price module itself; purchase prices masked");
    r.add(disp::ClientWarePrice, f | Writes, clientWarePrice);
    r.openToAll(disp::ClientWarePrice, "a client's price of a ware for the bill row being entered");
    r.add(disp::PrepareClientWarePrice, f | FailsAsResult, prepareClientWarePrice);
    r.openToAll(disp::PrepareClientWarePrice, "a client's prices for the bill being entered");
    r.add(disp::AddClientWarePrice, f | Writes, addClientWarePrice);
    r.openToAll(disp::AddClientWarePrice, "keeps the price a client was last given, after a bill");
    r.add(disp::QueryWarePriceFluctuation, f | FailsAsResult, queryWarePriceFluctuation);
    r.openToAll(disp::QueryWarePriceFluctuation, "a ware's price history; purchase prices masked");
    r.add(disp::WareMultiNumber, f | Writes, wareMultiNumber);
    r.openToAll(disp::WareMultiNumber, "a ware's further codes, read and kept by the ware form");
    r.add(disp::CompareWareIntoPrice, f | FailsAsResult, compareWareIntoPrice);
    r.openToAll(disp::CompareWareIntoPrice, "compares a ware's purchase prices; they are masked without 529");
}

} // namespace tarvo
