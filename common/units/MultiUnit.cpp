/*
 * Writes a quantity counted in base units as text across up to four units, and states how those
 * units relate. The slots are filled one by one through MakeRowUnit or sorted into place by
 * UnitsByRate. Both texts then walk the slots and skip those that are not Valid or that
 * UnitTakesPart rules out. Slots are taken in index order without comparing rates, so further
 * units must stand in rising rate for the largest to come first.
 */
#include "MultiUnit.h"

#include "Rounding.h"

#include <algorithm>
#include <cmath>

namespace units {

namespace {

// The smallest quantity step: the decimals' mask followed by "1" read as a number, as the
// program has always taken it ("0.0000" gives 0.00001, "0" gives 1).
double smallestStep(int decimals)
{
    static const double steps[] = {1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    return steps[std::clamp(decimals, 0, 8)];
}

} // namespace

TRowUnit MakeRowUnit(const QString& Name, double Rate)
{
    TRowUnit u;
    u.Name = Name;
    u.Valid = Rate != 0 && !Name.trimmed().isEmpty();
    u.Rate = Rate == 0 ? 1 : Rate;
    return u;
}

TRowUnits UnitsByRate(const QString& BaseName, QList<TRowUnit> Further)
{
    std::stable_sort(Further.begin(), Further.end(), [](const TRowUnit& a, const TRowUnit& b) { return a.Rate < b.Rate; });
    // The list is in rising order here, so cutting at the front drops the smallest rates: of 2, 5,
    // 10 and 100 the 2 goes.
    if (Further.size() > 3)
        Further.remove(0, Further.size() - 3);
    TRowUnits units;
    units[0] = TRowUnit{BaseName, 1, true};
    for (int k = 0; k < Further.size(); ++k)
        units[size_t(k + 1)] = TRowUnit{Further[k].Name, Further[k].Rate, true};
    return units;
}

bool UnitTakesPart(int K, int UnitIndex)
{
    return K == 0 || UnitIndex == 0 || K == UnitIndex;
}

QString UnitRelationText(const TRowUnits& Units, int UnitIndex, int Decimals)
{
    int largest = -1;
    for (int k = 3; k >= 0; --k)
        if (Units[size_t(k)].Valid && UnitTakesPart(k, UnitIndex)) {
            largest = k;
            break;
        }
    if (largest < 0)
        return QString();
    const double top = Units[size_t(largest)].Rate;
    QString text;
    for (int k = 0; k <= 3; ++k) {
        const TRowUnit& u = Units[size_t(k)];
        if (!u.Valid || !UnitTakesPart(k, UnitIndex))
            continue;
        const QString part = RoundToDecimalsStr(Decimals, top / u.Rate) + u.Name;
        // Each larger unit goes in front of the text so far: "144瓶", then "12箱=144瓶", then
        // "1托=12箱=144瓶".
        text = text.isEmpty() ? part : part + QLatin1Char('=') + text;
    }
    return text;
}

QString SplitUnitQuantity(double Q, const TRowUnits& Units, int UnitIndex, const TSplitStyle& Style)
{
    const double step = smallestStep(Style.Decimals);
    const bool minus = Style.SignInFront && Q < 0;
    if (minus)
        Q = -Q;
    QString text;
    for (int k = 3; k >= 0; --k) {
        if (Q == 0)
            break;
        const TRowUnit& u = Units[size_t(k)];
        if (!u.Valid || !UnitTakesPart(k, UnitIndex))
            continue;
        double part;
        if (UnitIndex != 0) {
            part = Q / u.Rate;
            Q = 0;
        } else if (k != 0) {
            // For 170 with rates 144 and 12 this takes 1 and leaves 26, then takes 2 and leaves 2
            // for the base unit.
            part = double(TruncFloat(Q / u.Rate));
            Q -= part * u.Rate;
        } else {
            part = RoundToDecimals(Style.Decimals, Q);
            Q = 0;
        }
        // The size is compared without its sign, because parts stay negative when SignInFront is
        // off.
        if (std::fabs(part) > step)
            text += RoundToDecimalsStr(Style.Decimals, part) + u.Name;
    }
    if (text.isEmpty())
        return Style.ZeroAsBase ? QLatin1Char('0') + Units[0].Name : QString();
    return minus ? QLatin1Char('-') + text : text;
}

} // namespace units
