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
    // A row's fields are read in the same order on every row: the entry after the last one
    // found is looked at first.
    const size_t n = m_fields.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (m_next + k) % n;
        if (m_fields[i].name == Name) {
            m_next = i + 1;
            return m_fields[i].field;
        }
    }
    const TField* f = m_ds ? m_ds->FindField(QString::fromLatin1(Name)) : nullptr;
    m_fields.push_back({Name, f});
    m_next = m_fields.size();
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
