#pragma once
// The prices of wares: the price list with costs and purchase prices, storing a ware's prices,
// the client price tracking, the fluctuation of posted prices and a client's own ware codes.
// Who may see costs and purchase prices (`seesCost`) is decided by the caller; without it those
// values are answered as null and the stored ones are kept by every write.
#include "MasterData.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

// The largest price a ware or tracking entry may hold (either sign).
inline constexpr double kMaxPrice = 99999999.9999;
bool priceInRange(double v);

// "%" or a record id followed by "%": the record and everything under it. Anything else is refused.
bool isNodePattern(const QString& pattern);

struct WarePriceQuery
{
    QString company;        // lots of this company (and those under it); blank or "00000" all
    QString nodePattern;    // "%" or node id + "%"
    QStringList conditions; // code, full name, model, specification, producing area, unit: contained texts
    QString from, to;       // purchase-price period ("YYYY-MM-DD"), either may be blank
    bool purchasesFromPostings = false; // latest and previous purchase price from the posted bills
    bool seesCost = false;
};

// The list rows (fields named as the price list shows them), in id order. -1 a bad pattern, -2
// none, else 0 with the packet in *packet.
int warePriceList(Db& db, const WarePriceQuery& q, QByteArray* packet);
// The list's statement; an empty text for a bad pattern.
SqlText warePriceListSql(const WarePriceQuery& q);

// The 19 prices of a ware in the editor's order: PriceRetail, PrepPrice1-6, IntoPrice,
// IntoPrice1-3, MinPrice, ShopPrice, AllotPrice, MemberPrice1-5.
using WarePriceSet = std::array<double, 19>;
// Stores all 19 prices of a ware ('W'); without seesCost the four purchase prices stay. -1 an
// unknown ware, a class or a price out of range.
int storeWarePrices(Db& db, const QString& ware, const WarePriceSet& p, bool seesCost);
// Stores generated prices ('B'): PriceRetail, PrepPrice1-4, MinPrice, ShopPrice, AllotPrice,
// MemberPrice1-5; the others are ignored. -1 as above.
int storeGeneratedPrices(Db& db, const QString& ware, const WarePriceSet& p);

// Client price tracking.
struct TrackingKey
{
    QString ware, client, unit;
};
// Entries whose ware and client begin with the given ids (blank: all): -101 none, else 0.
int trackingList(Db& db, const TrackingKey& k, bool seesCost, QByteArray* packet);
// Stores purchase price, sale price and both discounts of an entry (created when missing);
// without seesCost the purchase price stays. -101 an unknown ware, -103 a value out of range.
int trackingWrite(Db& db, const TrackingKey& k, double buyPrice, double sellPrice, double buyDiscount,
                  double sellDiscount, bool seesCost);
int trackingDelete(Db& db, const TrackingKey& k);
// Sets or clears an entry's mark; a blank ware and client with unit "%" clear every mark.
int trackingMark(Db& db, const TrackingKey& k, int mark);
// The pair's last posted purchase and sale per unit (the unit when given) as tracking rows.
QByteArray trackingFromPostings(Db& db, const TrackingKey& k, bool seesCost);
// Adds (or refreshes) the pair's entries from its posted bills; the number of entries.
int trackingAddFromPostings(Db& db, const TrackingKey& k);

// The last seven posted, unreversed purchase ('B') or sale ('S') prices per ware and partner,
// P1 the newest, with PMin, PMax, PAvg. -1 a bad kind or pattern, -2 none, else 0.
int priceFluctuation(Db& db, const QString& company, QChar kind, const QString& warePattern,
                     const QString& clientPattern, bool seesCost, QByteArray* packet);
// Its statement; an empty text for a bad kind or pattern.
SqlText priceFluctuationSql(const QString& company, QChar kind, const QString& warePattern, const QString& clientPattern,
                            bool seesCost);

// A client's own ware codes (AAAAAFV rows of MultiMode 1).
// "S" the children of a node, "SL" every ware; client "%" shows no client's code.
int multiNumberList(Db& db, const QString& client, const QString& node, bool allWares, QByteArray* packet);
// Sets (a blank code removes) the client's code of a ware. -1 no client or an unknown ware.
int setMultiNumber(Db& db, const QString& client, const QString& ware, const QString& code);
// The client's codes as rows WareId, CodeName.
QByteArray multiNumbersOf(Db& db, const QString& client);

} // namespace tarvo::engine
