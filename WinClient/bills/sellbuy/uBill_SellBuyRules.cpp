#include "uBill_SellBuyRules.h"
#include "BillTypes.h"
#include <cmath>

namespace sellbuy {

TCostColumns CostColumnsOf(int Type)
{
    TCostColumns c;
    c.CostCaption = QStringLiteral("成本单价");
    c.CostAmountCaption = QStringLiteral("成本金额");
    auto holding = [&c](const char* code) {
        c.Source = TCostSource::Holding;
        c.HoldingCode = QString::fromLatin1(code);
    };
    switch (Type) {
    case 151:   // sent at the bill's price, booked out of the store at cost
        c.Source = TCostSource::Store;
        break;
    case 152: case 153:   // our goods the client holds on consignment
        holding("9999900002");
        break;
    case 156: case 157:   // goods the supplier consigned to us
        holding("9999900003");
        break;
    case 163:   // borrowed goods we buy
        holding("9999999998");
        break;
    case 166:   // lent goods the client buys
        holding("9999999999");
        break;
    case 137: case 223:   // out of the second store at cost, in at the bill's price
        c.Source = TCostSource::SecondStore;
        break;
    case 138:   // the row's amount is the new value of what its quantity is worth now
        c.Source = TCostSource::Store;
        c.PriceCaption = QStringLiteral("调整后单价");
        c.AmountCaption = QStringLiteral("调整后金额");
        c.CostCaption = QStringLiteral("调整前单价");
        c.CostAmountCaption = QStringLiteral("调整前金额");
        break;
    case 150:   // the row's amount is added to the value of the ware's stock in the store
        c.Source = TCostSource::Store;
        c.PriceCaption = QStringLiteral("分摊单价");
        c.AmountCaption = QStringLiteral("分摊金额");
        break;
    default:
        c.CostCaption.clear();
        c.CostAmountCaption.clear();
        break;
    }
    return c;
}

std::optional<double> AverageCost(double Quantity, double Value, double UnitRate)
{
    if (Quantity <= 0.00001)
        return std::nullopt;
    return Value / Quantity * (UnitRate > 0 ? UnitRate : 1.0);
}

bool LeavesStore(int Type)
{
    const QString stock = billtypes::BillTypeClassOf(Type).stock;
    return stock == QLatin1String("OUT") || stock == QLatin1String("BOTH");
}

} // namespace sellbuy
