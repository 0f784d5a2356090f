/*
 * Works out how a receipt's or payment's total is spread over open items, and with which sign
 * amounts travel between grid and server. The type's save kind drives the signs, and the spreading
 * functions write into the caller's rows and hand back what is left. Running totals are rounded to
 * two decimals after each step, so binary residue does not pile up into a false remainder.
 */
#include "uMoneySettleRules.h"
#include "Rounding.h"
#include <cmath>

namespace moneysettle {

namespace {

constexpr double kTolerance = 0.00001;

double amount(double v) { return RoundToDecimals(2, v); }

} // namespace

bool SettlesOpenBills(int BillType) { return SaveKind(BillType) != 0; }

int SaveKind(int BillType)
{
    switch (BillType) {
    case 171:
    case 180:
    case 229: return 1;
    case 172:
    case 228: return 2;
    default: return 0;
    }
}

int LoadKind(int BillType) { return BillType == 180 ? 2 : 1; }

double SentByBill(int BillType, double GridAmount) { return SaveKind(BillType) == 2 ? -GridAmount : GridAmount; }

double ShownByBill(int BillType, double JieSumTo) { return SaveKind(BillType) == 2 ? JieSumTo : -JieSumTo; }

bool KeepOpenItem(double Balance) { return std::fabs(Balance) > kTolerance; }

double Remainder(double Allocatable, const std::vector<TSettleItem>& Rows)
{
    double settled = 0;
    for (const TSettleItem& r : Rows)
        settled += r.Amount;
    return amount(Allocatable - settled);
}

bool WithinAllocatable(double Allocatable, const std::vector<TSettleItem>& Rows)
{
    return Remainder(Allocatable, Rows) >= -kTolerance;
}

double AutoAssignByBill(std::vector<TSettleItem>& Rows, double Allocatable)
{
    double remaining = amount(Allocatable);
    double total = 0;
    for (const TSettleItem& r : Rows)
        total += r.Open;
    // The sign of the summed open amounts picks the direction. Opens {-20, 50, 100} with 100 to
    // spread: -20 is taken first and raises the rest to 120, 50 leaves 70, and the last row gets
    // only 70.
    if (total >= 0) {
        // What the party gets back first: it raises what is left to spread.
        for (TSettleItem& r : Rows)
            if (r.Open < 0) {
                r.Amount = r.Open;
                remaining = amount(remaining - r.Open);
            }
        for (TSettleItem& r : Rows)
            if (r.Open >= 0) {
                if (r.Open >= remaining) {
                    r.Amount = remaining;
                    remaining = 0;
                } else {
                    r.Amount = r.Open;
                    remaining = amount(remaining - r.Open);
                }
            }
    } else {
        for (TSettleItem& r : Rows)
            if (r.Open > 0) {
                r.Amount = r.Open;
                remaining = amount(remaining - r.Open);
            }
        for (TSettleItem& r : Rows)
            if (r.Open <= 0) {
                // The mirror case with negative figures, where "greater" means nearer to zero.
                // Opens {30, -50, -40} with -40 to spread: 30 lowers the rest to -70, -50 fits and
                // leaves -20, and -40 is cut to -20.
                if (r.Open > remaining) {
                    r.Amount = r.Open;
                    remaining = amount(remaining - r.Open);
                } else {
                    r.Amount = remaining;
                    remaining = 0;
                }
            }
    }
    return remaining;
}

double AutoAssignByWare(std::vector<TSettleItem>& Rows, double Allocatable)
{
    double remaining = amount(Allocatable);
    double total = 0;
    for (const TSettleItem& r : Rows)
        total += r.Open;
    // Captures the remainder by reference, so each line settled in full changes what the next
    // comparison sees.
    const auto inFull = [&remaining](TSettleItem& r) {
        r.Quantity = r.OpenQuantity;
        r.QuantitySet = true;
        r.Amount = r.Open;
        remaining = amount(remaining - r.Open);
    };
    if (total >= 0) {
        for (TSettleItem& r : Rows)
            if (r.Open < 0)
                inFull(r);
        for (TSettleItem& r : Rows)
            if (r.Open >= 0) {
                if (r.Open >= remaining) {
                    // A line reached after the money ran out settles no quantity either.
                    r.Quantity = std::fabs(remaining) > 0.000001 ? r.OpenQuantity : 0;
                    r.QuantitySet = true;
                    r.Amount = remaining;
                    remaining = 0;
                } else {
                    inFull(r);
                }
            }
    } else {
        for (TSettleItem& r : Rows)
            if (r.Open > 0)
                inFull(r);
        for (TSettleItem& r : Rows)
            if (r.Open <= 0) {
                if (r.Open >= remaining) {
                    inFull(r);
                } else {
                    r.Amount = remaining;
                    remaining = 0;
                }
            }
    }
    return remaining;
}

// Returns indexes into Amounts, not amounts; a zero goes with the second group. {50, -20, 0, -5}
// gives {1, 3, 0, 2}.
std::vector<int> SendOrder(const std::vector<double>& Amounts)
{
    std::vector<int> order;
    for (int i = 0; i < int(Amounts.size()); ++i)
        if (Amounts[size_t(i)] < 0)
            order.push_back(i);
    for (int i = 0; i < int(Amounts.size()); ++i)
        if (Amounts[size_t(i)] >= 0)
            order.push_back(i);
    return order;
}

} // namespace moneysettle
