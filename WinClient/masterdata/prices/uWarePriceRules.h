#pragma once
// The ware price list's rules without a window: the margin and difference texts of a row, which
// rows a margin or difference filter keeps, the node pattern the list asks for, and the levels of
// the drill-down through the ware classes.
#include <QChar>
#include <QString>
#include <array>

namespace prices {

// "0.00" when the price is 0, else (price - cost) / price x 100 with the amount decimals.
QString MarginText(double cost, double price);
// a - b with the price decimals when both are non-zero, else 0.
QString PriceDifferenceText(double a, double b);
// "%" for the root "00000" (or nothing), else the node followed by "%".
QString NodePattern(const QString& node);
// The margin filter: kind 'P' tests the wholesale margin, 'R' the retail one, exclusive bounds;
// without a kind every row stays.
bool KeptByMargin(QChar kind, double lower, double upper, double wholesaleMargin, double retailMargin);
// "进价差异商品": both purchase prices set and different.
bool HasPurchaseDifference(double intoPrice, double intoPriceHis);
// Before changing prices: an operator other than "00000" may only act on the own company.
bool IsOtherCompany(const QString& operatorId, const QString& formCompany, const QString& operatorCompany);

// The drill-down levels 1 to 6 with the node each level showed, for going back up.
struct LevelHistory
{
    int Level = 1;
    std::array<QString, 7> Nodes{};
    void Record(const QString& node) { Nodes[size_t(Level)] = node; }
    int Down() { return Level = Level < 6 ? Level + 1 : 6; }
    // False at level 1; else the node of the level above.
    bool Up(QString& node)
    {
        if (Level <= 1)
            return false;
        --Level;
        node = Nodes[size_t(Level)];
        return true;
    }
};

} // namespace prices
