#include "uFieldText.h"
#include "ClientDataSet.h"

QString FieldText(const TClientDataSet* DataSet, QAnyStringView Name)
{
    const TField* f = DataSet ? DataSet->FindField(Name.toString()) : nullptr;
    return f ? f->AsString() : QString();
}
