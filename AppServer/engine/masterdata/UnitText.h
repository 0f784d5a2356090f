#pragma once
// A base-unit quantity written across a ware's units, as the server answers it: the style, and
// the SQL function tv_unit_qty that the picker's lists and the bill rows use.
#include "MultiUnit.h"
#include "TarvoDb.h"

namespace tarvo {

// How the server writes a quantity across a ware's units ("-1箱2个", "0个" for nothing): the
// sign once in front, four decimals.
inline constexpr units::TSplitStyle kServerUnitText{4, true, true};

namespace engine {

// Installs tv_unit_qty(qty, base name, rate1, name1, rate2, name2, rate3, name3) on the
// connection: the quantity in the ware's units from the largest down ("1箱2盒3个"); '' when the
// ware has no further unit. Registered once per connection: asking again costs nothing.
void installUnitQuantityText(Db& db);

} // namespace engine
} // namespace tarvo
