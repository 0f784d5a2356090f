#pragma once
// What the bill form's row dialogs read about a ware's units and prices, and the pictures of a
// bill. The ware's base unit and its prices are the ware's own (AAAAAFT); its further units
// (AAAAAFX rows 1-3) carry their own retail, preset, distribution, purchase and standard prices;
// the prices a unit row has no column for are the ware's, times the unit's rate.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tarvo::engine {

// The ware's further units in order: UnitRowNumber, UnitName, UnitRate, UnitID, BarCode and the
// unit prices. 0 (no rows for a ware without further units), -1 an unknown ware.
int wareUnitList(Db& db, const QString& ware, QByteArray* packet);

// Kind 1: one record of the prices of the unit (empty: the base unit) with CostPrice, the
// store's (every store's when empty) average cost in that unit. Kind 2: one record per unit from
// the base unit (UnitRowNumber 0) with BarCode. Without seesPurchase the purchase prices and the
// cost are 0. -1 for an unknown ware or unit and other kinds, with no rows.
int wareUnitPrices(Db& db, int kind, const QString& company, const QString& ware, const QString& unit,
                   const QString& store, bool seesPurchase, QByteArray* packet);

// The last purchase price (p1) and sale price (p2) of the ware with the client, and the last
// purchase (p3) and sale (p4) discounts, in the unit (empty: the base unit). Figures tracked in
// another unit of the ware are converted by the units' rates. Unknown ids give zeros.
struct WarePriceFigures
{
    double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};
WarePriceFigures warePrices(Db& db, const QString& ware, const QString& client, const QString& unit);

// One record (PicCaption1-5, BillPicture1-5) or -1 when the bill has none.
int loadBillPictures(Db& db, qint64 billId, int billType, QByteArray* packet);

// Stores five captions and five pictures (byte arrays; null or empty for none). -1 an unknown
// bill or a picture that is no byte array, -4 a picture larger than maxPictureBytes.
int saveBillPictures(Db& db, qint64 billId, int billType, const QStringList& captions, const QVariantList& pictures,
                     qint64 maxPictureBytes);

} // namespace tarvo::engine
