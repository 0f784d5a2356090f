#pragma once
// Stock figures of a ware and the costing method the wares use.
#include "MasterData.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

struct WareStockFigures
{
    double quantity = 0;       // on hand (lots of stock type 0)
    double referQuantity = 0;  // the same in the reference unit
    double sumTo = 0;          // cost value on hand
    double draftQuantity = 0;  // what unposted drafts would move, signed by their direction
    double jExistQuantity = 0; // open purchase orders: ordered less already filled
    double xExistQuantity = 0; // open sale orders: ordered less already filled
};

// The stock of a ware in a store (a store or a class of stores; blank or "00000": every store),
// at one storage position when `position` is not blank, of a company and those under it (blank
// or "00000": every company).
WareStockFigures wareStockFigures(Db& db, const QString& company, const QString& ware, const QString& store,
                                  const QString& position);

// Which stock a set-based figure covers.
struct StockScope
{
    QString company;      // a company and those under it; blank or "00000": every company
    QString store;        // a store or a class of stores (its subtree); blank, "%" or "00000": every store
    QString position;     // a storage position; blank, "%" or "00000": every position
    QString atDate;       // "YYYY-MM-DD": the stock at the end of that day; blank: now
    int stockType = 0;    // 0 own goods, 1 repair goods
    bool opening = false; // the opening lots instead of the current ones
    QString dataOperator; // whose record rights keep a store's stock from him (blank: nobody's)
};
enum class StockGroup { Ware, Store, Position };
// SELECT of the stock figures grouped by ware, store or position (column SelfID), with the
// columns Quantity, ReferQuantity and SumTo: the lots of the scope, less, at a date, every movement
// logged after it. `ware` (when set) narrows it to one ware.
SqlText stockFiguresSql(const StockScope& scope, StockGroup by, const QString& ware = QString());

// Gives every ware one costing method (0-3), or lets each keep its own (-1), and records the
// choice in the settings. Refused (-1) for another value, or when a ware with stock on hand uses
// another method: its lots were costed the other way. 0 when done. Runs in the caller's
// transaction.
int setSameCostingMode(Db& db, qint64 mode);

} // namespace tarvo::engine
