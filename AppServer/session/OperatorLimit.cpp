/*
 * Answers rights questions from one character of a string, and table lookups through a function
 * registered at run time.
 */
#include "OperatorLimit.h"
#include <atomic>

namespace tarvo {
namespace {

// The one position a blank grants (the checker's long-standing exception for module 594, op 1).
constexpr int kBlankGrantsPosition = 4159;

std::atomic<EditModuleOfTable> g_editModuleOfTable{nullptr};

} // namespace

bool limitGrants(const QString& operatorId, const QString& limit, int module, int operation)
{
    if (operatorId == kAdministrator)
        return true;
    if (module == -1)
        return true;
    // Operation 8 would read the next module's first character.
    if (module <= 0 || operation < 1 || operation > 7)
        return false;
    const int pos = module * 7 + operation;
    // A short or empty string grants nothing, and at() stays in range.
    if (limit.size() < pos)
        return false;
    const QChar c = limit.at(pos - 1);
    return c == QLatin1Char('1') || (pos == kBlankGrantsPosition && c == QLatin1Char(' '));
}

void setEditModuleOfTable(EditModuleOfTable fn)
{
    g_editModuleOfTable.store(fn);
}

int editModuleOfTable(const QString& table)
{
    // Loaded once, so the null test and the call see the same pointer.
    const EditModuleOfTable fn = g_editModuleOfTable.load();
    return fn ? fn(table) : 0;
}

} // namespace tarvo
