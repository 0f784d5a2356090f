#pragma once
// The SQL functions and the collation the translated statements rely on.
#include "TSqlLayer.h"

struct sqlite3;

namespace tsql {

void installScalarFunctions(sqlite3* db);

// Makes ctx the session identity that tsql_operator()/tsql_company() report on this thread.
class ContextScope
{
public:
    explicit ContextScope(const Context* ctx);
    ~ContextScope();

private:
    const Context* m_prev;
};

// The collation compare: case-insensitive, trailing blanks ignored, date-only = midnight.
int compareText(const char* a, int na, const char* b, int nb);

} // namespace tsql
