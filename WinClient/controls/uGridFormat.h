#pragma once
// The one place where the grid turns numbers into text with a Delphi-style float mask
// ("0.##", "0.00", …). Number display, totals and the money look all go through it, so
// switching to the shared rounding helpers later is a change of this file only.
#include <QString>

namespace merx::grid {

// Formats X with a mask of the form "0" or "0." followed by '0' (digit always shown)
// and '#' (digit shown unless a trailing zero) characters. Rounds half away from zero
// on the value's 15-significant-digit decimal text, so 2.675 gives 2.68 at two decimals.
QString FormatFloatMask(const QString& Mask, double X);

} // namespace merx::grid
