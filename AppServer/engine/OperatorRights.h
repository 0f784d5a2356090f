#pragma once
// An operator's rights as the rights string of the users' table holds them: seven operations per
// module, "1" for a right held.
#include <QString>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

// Right `operation` (1 view …) of module `module` for an operator; the administrator holds every right.
bool operatorHasRight(Db& db, const QString& operatorId, int module, int operation);

} // namespace tarvo::engine
