#pragma once
// The sales quantity limits of a ware (tv_sale_limit) checked for one bill: how much of the ware
// the bill may take, on top of what was already taken today.
#include "TarvoDb.h"
#include <QDate>
#include <QString>

namespace tarvo::engine {

namespace salelimit {
constexpr int kRetail = 0;         // a till's sale (117)
constexpr int kDelivery = 2;       // a delivery to an own shop (222)
constexpr int kOverBill = -1;
constexpr int kOverDay = -2;
constexpr int kOverBuyer = -3;
constexpr int kOverSpecial = -4;
constexpr int kNotCounted = -100;  // a kind whose sales are not counted here
} // namespace salelimit

struct SaleLimitAsk
{
    int kind = 0;
    QString company;    // the company whose bills count
    QString ware;
    QString client;     // the shop
    bool special = false;
    double quantity = 0; // the bill's whole quantity of the ware, base units
    QString buyer;      // a blank buyer is one buyer too: unnamed sales share the buyer's limit
};

// 0 when the bill keeps to every limit of the ware; else the first one it breaks, in the order
// per bill, per day, per buyer a day, special price. The day's sales are the client's bills of the
// kind dated today: posted, unreversed deliveries, or the till's sealed sales.
int checkSaleLimit(Db& db, const SaleLimitAsk& ask, const QDate& today);

} // namespace tarvo::engine
