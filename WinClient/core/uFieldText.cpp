#include "uFieldText.h"
#include "ClientDataSet.h"
#include "uMathPublic.h"

QString FieldText(const TClientDataSet* DataSet, QAnyStringView Name)
{
    const TField* f = DataSet ? DataSet->FindField(Name.toString()) : nullptr;
    return f ? f->AsString() : QString();
}

const TField* TFieldReader::field(const char* Name)
{
    for (const Entry& e : m_fields)
        if (e.name == Name)
            return e.field;
    const TField* f = m_ds ? m_ds->FindField(QString::fromLatin1(Name)) : nullptr;
    m_fields.push_back({Name, f});
    return f;
}

QString TFieldReader::Text(const char* Name)
{
    const TField* f = field(Name);
    return f ? f->AsString() : QString();
}

double TFieldReader::Real(const char* Name)
{
    const TField* f = field(Name);
    if (!f)
        return 0.0;
    const QVariant v = f->Value();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    default:
        return v.isNull() ? 0.0 : StrToFloatDef0(f->AsString());
    }
}

int TFieldReader::Int(const char* Name)
{
    const TField* f = field(Name);
    if (!f)
        return 0;
    const QVariant v = f->Value();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return int(v.toLongLong());
    return f->AsString().toInt();
}
