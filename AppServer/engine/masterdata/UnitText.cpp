#include "UnitText.h"
#include <sqlite3.h>

namespace tarvo::engine {

namespace {

// tv_unit_qty(qty, base name, rate1, name1, rate2, name2, rate3, name3): a base-unit quantity in
// the ware's units from the largest down ("1箱2盒3个"); '' when the ware has no further unit.
void unitQtyFunction(sqlite3_context* ctx, int, sqlite3_value** v)
{
    QList<units::TRowUnit> further;
    for (int i = 0; i < 3; ++i) {
        const double rate = sqlite3_value_double(v[2 + 2 * i]);
        const auto* n = reinterpret_cast<const char*>(sqlite3_value_text(v[3 + 2 * i]));
        const QString name = n ? QString::fromUtf8(n).trimmed() : QString();
        if (rate > 1 && !name.isEmpty())
            further.append(units::MakeRowUnit(name, rate));
    }
    if (further.isEmpty()) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
    const QString base = b ? QString::fromUtf8(b) : QString();
    const QByteArray u8 = units::SplitUnitQuantity(sqlite3_value_double(v[0]), units::UnitsByRate(base, further), 0, kServerUnitText).toUtf8();
    sqlite3_result_text(ctx, u8.constData(), int(u8.size()), SQLITE_TRANSIENT);
}

} // namespace

void installUnitQuantityText(Db& db) { db.addFunction("tv_unit_qty", 8, unitQtyFunction); }

} // namespace tarvo::engine
