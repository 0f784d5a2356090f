#pragma once
// Reading the rows of the position and shelf forms: a field's text or number (blank and missing
// fields as empty and 0), and a form's own dataset put on the session's connection.
#include "ClientDataSet.h"
#include "uDataModule.h"

namespace positiondata {

inline QString Text(TClientDataSet* ds, const char* name)
{
    TField* f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

inline int Number(TClientDataSet* ds, const char* name)
{
    TField* f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

inline TClientDataSet* Connected(TClientDataSet* ds)
{
    if (DataModule1)
        ds->RemoteServer = DataModule1->ComConnect;
    return ds;
}

} // namespace positiondata
