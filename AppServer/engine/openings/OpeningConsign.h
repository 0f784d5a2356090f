#pragma once
// The opening consignment stock: goods our clients hold to sell for us (kind 1, consigned out) and
// goods suppliers left with us to sell (kind 5, consigned in), one row per company, kind, partner
// and ware (tv_opening_consign) with its serial numbers (AAAACDW, StockType the kind). Their cost
// is the opening of the consigned-out and consigned-in subjects. Opening the books turns each
// partner's rows into one posted opening bill per kind (151, 155) that later settlements and
// returns take from; going back to the opening state removes those bills. Runs in the caller's
// transaction.
#include "MasterData.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

struct OpeningConsignRow
{
    QString company, ware, client;
    int kind = 1; // 1 consigned out, 5 consigned in
    double quantity = 0, referQuantity = 0;
    double sumTo = 0;    // the amount without tax
    double taxSumTo = 0; // the amount with tax
    double tax = 0;      // the tax rate in percent
    double costSumTo = 0;
    QString serialText; // as OpeningStockRow's
};

// Stores the row of the company, kind, partner and ware in place of the one there (quantity and
// every amount 0 remove it) with its serial numbers; the consignment subjects follow. 0, or the
// opening row codes: kOpeningClosed, kOpeningNegative (a quantity below 0), kOpeningReferQty,
// kOpeningSerialTaken (a serial repeated, on another consignment row of the ware, or for kind 1
// in the opening stock), kOpeningNoPartner, kOpeningClassWare (a class or deleted ware, a class
// partner), kOpeningFailed (no such ware, a kind other than 1 and 5).
int saveOpeningConsignRow(Db& db, const OpeningConsignRow& row);

// The leaf figures of the consignment list: SelfID (the ware), Quantity, ReferQuantity, TaxAtion (with
// tax), CostSumTo over the rows of the kind, the partner ("%": all) and the company (blank or
// "00000": all).
SqlText openingConsignFigures(const QString& company, const QString& client, int kind);

// The opening bills of the consignment rows: per company, kind and partner one posted bill (151
// for kind 1, 155 for kind 5) dated `date` and numbered "期初", its goods rows with quantity, cost
// and tax amounts; its id goes into the rows. The goods enter the partner's consignment holding
// as its opening, and kind 1's serial numbers (and those a year end carried) become consigned-out
// serials. Nothing is booked and no stock moves: the cost already is the subjects' opening.
void openConsignBills(Db& db, const QString& company, const QString& date);
// Removes the opening consignment bills with their rows, and the consigned-out serials (once no
// posted bill is left they are all the openings').
void dropConsignBills(Db& db);

} // namespace tarvo::engine
