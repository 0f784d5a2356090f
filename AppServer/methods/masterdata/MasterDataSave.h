#pragma once
// The save machinery the master-data write methods share (defined in MasterDataWrites.cpp): where
// a call's values go, the kind's right checks and the common save of a tree record.
#include "MasterData.h"
#include "MasterDataChange.h"
#include "MethodRegistry.h"
#include <initializer_list>
#include <vector>
#include <optional>

namespace tarvo::mdsave {

enum class V { Text, Real, Int, Blob };

// Where a save call's value goes: argument position, column, kind of value.
struct Slot
{
    int pos;
    const char* column;
    V type = V::Text;
};

// The largest picture a save stores (bytes); a larger one is refused with nothing written.
inline constexpr qsizetype kMaxPictureBytes = 4 * 1024 * 1024;
bool pictureTooLarge(const QVariant& v);

QVariant valueOf(const MethodCall& c, const Slot& s);
engine::ColumnValues valuesOf(const MethodCall& c, const std::vector<Slot>& mapping);

// The operation of the kind's right module, on a record (or under a class) the operator's record
// restrictions leave him.
bool allowed(MethodCall& c, QChar kind, const QString& id, int operation,
             std::optional<engine::RecordRight> right = std::nullopt);
// The acting operator holds operation `operation` of module `module`.
bool hasRight(MethodCall& c, int module, int operation);

// The common save: mode at `modePos`, parent or record id after it; var new id and var Result
// last. A blank full name, or the name the kind keeps for its root, is refused (-1).
void save(MethodCall& c, QChar kind, int modePos, const std::vector<Slot>& mapping);

// A ware whose records hold business data: posted or draft rows, stock, open orders.
bool wareInUse(Db& db, const QString& ware);

} // namespace tarvo::mdsave
