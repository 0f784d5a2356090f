#pragma once
// The rights string of an operator (the users' table's LIMIT): seven characters per right module,
// character m x 7 + k (1-based) for operation k of module m, '1' a right held. Module -1 is open to
// everyone, module 0 to the administrator only; the administrator holds every right.
#include <QString>

namespace tarvo {

inline const QString kAdministrator = QStringLiteral("00000");

// Whether the string grants operation `operation` of `module` to `operatorId`.
bool limitGrants(const QString& operatorId, const QString& limit, int module, int operation);

// The right module whose editing list changes a table of client SQL (its op 3 is needed to write
// the table), 0 for a table no such list edits. Set once at start by the method families that know
// the master data; until then no table has one.
using EditModuleOfTable = int (*)(const QString& table);
void setEditModuleOfTable(EditModuleOfTable fn);
int editModuleOfTable(const QString& table);

} // namespace tarvo
