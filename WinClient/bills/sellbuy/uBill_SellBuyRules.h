#pragma once
// The purchase and sale form's rules by bill type that need no widgets: what a row's cost is read
// from and how the grid names its price, amount and cost columns, and which types take goods out
// of a store. Tested without a display.
#include <QString>
#include <optional>

namespace sellbuy {

// Where the cost a row shows beside its price comes from.
enum class TCostSource {
    None,          // the type values its goods at its own price: no cost shown
    Store,         // what the row's quantity would cost out of its store now
    SecondStore,   // the same out of the header's second store (the goods leave it)
    Holding,       // the average cost of what the partner holds of the ware
};

struct TCostColumns
{
    TCostSource Source = TCostSource::None;
    QString HoldingCode;                     // the partner holding a Holding cost is read from
    QString PriceCaption, AmountCaption;     // the type's own captions of price and amount; empty: the grid's
    QString CostCaption, CostAmountCaption;  // the captions of the cost columns
};

// The cost columns of a bill type. The cost takes the grid's reference-price columns, which the
// trade types otherwise leave hidden; the twelve settlement, consignment, transfer and value
// types show it, the purchases, sales and their returns do not.
TCostColumns CostColumnsOf(int Type);

// The average cost per row unit (UnitRate base units) of Quantity base units worth Value; none
// when nothing is held.
std::optional<double> AverageCost(double Quantity, double Value, double UnitRate);

// Whether goods of the type leave a store of the company, so that a shortage or an abnormal cost
// can be asked about before a post. Settlements of what a partner holds, borrowed goods bought
// and value-only bills take nothing out of a store.
bool LeavesStore(int Type);

} // namespace sellbuy
