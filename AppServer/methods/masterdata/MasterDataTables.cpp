#include "MasterDataTables.h"
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "TSqlLayer.h"

namespace tarvo {

void registerMasterDataTableFunctions()
{
    // Each gives its table's rows less those the session operator's record rights keep from his
    // view (a record with a row refusing viewing; stock rows of a store refusing its stock). The
    // operator is the session's own; the accounts' argument (the operator id the client passes)
    // is taken only from an administrator's session or one without a login, the others' not at all.
    const QString sessionOp = QStringLiteral("tsql_operator()");
    const QString askedOp = QStringLiteral("(CASE WHEN tsql_operator() IN ('', '00000') THEN CAST($1 AS TEXT) ELSE tsql_operator() END)");
    auto hidden = [&](const QString& table, const QString& column, const char* right, const QString& op) {
        return QStringLiteral("NOT EXISTS (SELECT 1 FROM AAAAAAM RR WHERE RR.PersonID = %1 AND RR.TableName = '%2' "
                              "AND RR.SelfID = T.%3 AND RR.%4 = 0)")
            .arg(op, table, column, QLatin1String(right));
    };
    static const struct
    {
        const char* fn;
        const char* table;
    } defs[] = {
        {"AAAAAMR", "AAAAABY"}, {"AAAAAMT", "AAAAACD"}, {"AAAAAMF", "AAAAAAC"}, {"AAAAAND", "AAAAADG"}, {"AAAAAMG", "AAAAAAJ"},
        {"AAAAAMQ", "AAAAABS"}, {"AAAAAMW", "AAAAACL"}, {"AAAAANN", "AAAAAEO"}, {"AAAAANV", "AAAAAFT"}, {"AAAAANU", "AAAAAFN"},
        {"AAAACEW", "AAAAAAC"}, {"AAAAANG", "AAAAADM"},
    };
    for (const auto& d : defs) {
        const QString table = QLatin1String(d.table);
        QString sql = QStringLiteral("SELECT T.* FROM %1 T").arg(table);
        if (engine::hasRecordRights(table))
            sql += QStringLiteral(" WHERE ") + hidden(table, QStringLiteral("SelfID"), "CanQuery", qstrcmp(d.fn, "AAAACEW") == 0 ? askedOp : sessionOp);
        tsql::registerTableFunction(QLatin1String(d.fn), sql, {table, QStringLiteral("AAAAAAM")});
    }
    // Stock rows: none of a store whose stock the operator may not see.
    static const struct
    {
        const char* fn;
        const char* table;
    } stock[] = {{"AAAACGL", "AAAAAEY"}, {"AAAACGM", "AAAAAFB"}};
    for (const auto& d : stock)
        tsql::registerTableFunction(QLatin1String(d.fn),
                                    QStringLiteral("SELECT T.* FROM %1 T WHERE ").arg(QLatin1String(d.table))
                                        + hidden(QStringLiteral("AAAAAEO"), QStringLiteral("StockID"), "CanData", sessionOp),
                                    {QLatin1String(d.table), QStringLiteral("AAAAAAM")});
}

void registerLookupMethods(MethodRegistry& r);
void registerPickerMethods(MethodRegistry& r);
void registerMasterDataListMethods(MethodRegistry& r);
void registerMasterDataWriteMethods(MethodRegistry& r);
void registerRecordExtrasMethods(MethodRegistry& r);

// The master-data family: its look-ups, the picker's lists and its table functions.
void registerMasterDataMethods(MethodRegistry& r)
{
    registerLookupMethods(r);
    registerPickerMethods(r);
    registerMasterDataListMethods(r);
    registerMasterDataWriteMethods(r);
    registerRecordExtrasMethods(r);
    registerMasterDataTableFunctions();
}

} // namespace tarvo
