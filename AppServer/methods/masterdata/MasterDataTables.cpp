#include "MasterDataTables.h"
#include "MethodRegistry.h"
#include "TSqlLayer.h"

namespace tarvo {

void registerMasterDataTableFunctions()
{
    // Each gives its table's rows; the argument (the operator id the client passes) is accepted
    // and not trusted.
    static const struct
    {
        const char* fn;
        const char* table;
    } defs[] = {
        {"AAAAAMR", "AAAAABY"}, {"AAAAAMT", "AAAAACD"}, {"AAAAAMF", "AAAAAAC"},
        {"AAAAAND", "AAAAADG"}, {"AAAAAMG", "AAAAAAJ"}, {"AAAAAMQ", "AAAAABS"}, {"AAAAAMW", "AAAAACL"},
        {"AAAAANN", "AAAAAEO"}, {"AAAAANV", "AAAAAFT"}, {"AAAAANU", "AAAAAFN"}, {"AAAACGL", "AAAAAEY"},
        {"AAAACGM", "AAAAAFB"},
    };
    for (const auto& d : defs)
        tsql::registerTableFunction(QLatin1String(d.fn), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(d.table)),
                                    {QLatin1String(d.table)});
    // The accounts an operator may use: every account for the administrator and for an operator
    // without restriction rows; otherwise the accounts equal to or under a listed account, the
    // classes on the way down to them and the root. The operator is the session's own; only an
    // administrator's session (or one without a login) may ask for another operator's accounts.
    tsql::registerTableFunction(
        QStringLiteral("AAAACEW"),
        QStringLiteral("SELECT A.* FROM AAAAAAC A, (SELECT CASE WHEN tsql_operator() IN ('', '00000') THEN CAST($1 AS TEXT) "
                       "ELSE tsql_operator() END AS Op) O WHERE O.Op = '00000' OR A.SelfID = '00000' "
                       "OR NOT EXISTS (SELECT 1 FROM AAAAAAM M WHERE M.PersonID = O.Op AND M.TableName = 'AAAAAAC') "
                       "OR EXISTS (SELECT 1 FROM AAAAAAM M WHERE M.PersonID = O.Op AND M.TableName = 'AAAAAAC' "
                       "AND M.SelfID <> '' AND (substr(A.SelfID, 1, length(M.SelfID)) = M.SelfID "
                       "OR substr(M.SelfID, 1, length(A.SelfID)) = A.SelfID))"),
        {QStringLiteral("AAAAAAC"), QStringLiteral("AAAAAAM")});
}

void registerLookupMethods(MethodRegistry& r);
void registerPickerMethods(MethodRegistry& r);
void registerMasterDataListMethods(MethodRegistry& r);
void registerMasterDataWriteMethods(MethodRegistry& r);

// The master-data family: its look-ups, the picker's lists and its table functions.
void registerMasterDataMethods(MethodRegistry& r)
{
    registerLookupMethods(r);
    registerPickerMethods(r);
    registerMasterDataListMethods(r);
    registerMasterDataWriteMethods(r);
    registerMasterDataTableFunctions();
}

} // namespace tarvo
