#pragma once
// The shelf cells of storage positions: a position placed on its store's grid takes a cell that
// lies inside the grid and that no other live position of the store holds.
#include "TarvoDb.h"
#include <QString>

namespace tarvo {
namespace engine {

// 0 when position `self` (empty for a new one) may take cell (x, y) of store `store`; (0, 0) is
// no cell and always allowed. Otherwise kMdDuplicate (-4): a cell half given, outside the store's
// grid (a store without a grid has no cells) or held by another position of the store.
int checkPositionCell(Db& db, const QString& store, qint64 x, qint64 y, const QString& self);

} // namespace engine
} // namespace tarvo
