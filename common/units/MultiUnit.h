#pragma once
// A ware's quantity across its units, for the client's grids and look-ups and the server's
// methods alike. A ware has a base unit (slot 0) and up to three further units (slots 1 … 3),
// each holding Rate base units; quantities are counted in base units.
#include <QList>
#include <QString>
#include <array>

namespace units {

struct TRowUnit
{
    QString Name;
    double Rate = 1;
    bool Valid = false; // takes part in the texts
};
using TRowUnits = std::array<TRowUnit, 4>;

// A unit as the ware's record gives it: a rate of 0 reads as 1, and a unit without a rate or a
// name takes no part.
TRowUnit MakeRowUnit(const QString& Name, double Rate);
// Slot 0 the base unit, taking part even without a name; then the further units in rising
// rate (the three largest when more are given).
TRowUnits UnitsByRate(const QString& BaseName, QList<TRowUnit> Further);
// Unit K takes part when K is 0, no unit is chosen (UnitIndex 0), or K is the chosen unit.
bool UnitTakesPart(int K, int UnitIndex);

// "1箱=12盒=144支": each unit that takes part as a count of the largest one, largest first.
QString UnitRelationText(const TRowUnits& Units, int UnitIndex, int Decimals);

struct TSplitStyle
{
    int Decimals = 4;         // the quantity decimals each part is rounded to
    bool SignInFront = false; // a negative quantity as "-1箱2支" (else "-1箱-2支")
    bool ZeroAsBase = false;  // nothing to write gives "0" and the base unit (else "")
};
// "12箱2支": Q base units written from the largest unit down, whole counts of the further
// units and what is left in the base unit; with a chosen unit, Q in that unit alone. A part
// not above the smallest step of the decimals is left out.
QString SplitUnitQuantity(double Q, const TRowUnits& Units, int UnitIndex, const TSplitStyle& Style);

} // namespace units
