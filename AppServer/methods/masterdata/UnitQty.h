#pragma once
// A quantity written in a ware's units from the largest down ("1箱2盒3个").
#include <QList>
#include <QString>

namespace tarvo {

struct UnitStep
{
    double rate;   // base units in one of this unit
    QString name;
};

// A base-unit quantity in the given further units, largest first; the base unit takes what is
// left, with decimals (and the whole quantity when no further unit fits).
QString multiUnitText(double qty, QList<UnitStep> units, const QString& baseName);

} // namespace tarvo
