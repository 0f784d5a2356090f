/*
 * Fetches rows from the server and hands them out as maps from field name to value. Both loaders
 * go through loadRows, which borrows the data module's shared QueryDataSet, so whatever that set
 * held before is closed.
 */
#include "uAdminData.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSysIdentity.h"

QList<QVariantMap> RowsOf(TClientDataSet* ds)
{
    QList<QVariantMap> out;
    if (!ds || !ds->Active())
        return out;
    // The walk moves the set's cursor and leaves it at the end. Should two fields share a name,
    // the later value replaces the earlier one.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QVariantMap m;
        for (int i = 0; i < ds->FieldCount(); ++i)
            m.insert(ds->Fields(i)->FieldName(), ds->Fields(i)->Value());
        out << m;
    }
    return out;
}

namespace {

template<class... A>
bool loadRows(QList<QVariantMap>& Rows, int Disp, const A&... a)
{
    // Cleared first, so a failed load leaves an empty list instead of old rows.
    Rows.clear();
    if (!DataModule1)
        return false;
    int result = -9;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    ds->Close();
    // The server call comes before the open, which fetches the rows. A negative answer stops here,
    // while 0 and above count as success.
    if (!DataModule1->TryCall(Disp, a..., Var(result)) || result < 0)
        return false;
    ds->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(ds))
        return false;
    Rows = RowsOf(ds);
    ds->Close();
    return true;
}

} // namespace

bool LoadOperatorRows(QList<QVariantMap>& Rows) { return loadRows(Rows, disp::OpenOperators, GetOperatorID(), GetCompanyID()); }

bool LoadLoginUserRows(QList<QVariantMap>& Rows) { return loadRows(Rows, disp::OpenLoginUsers); }
