#include "uFieldText.h"
#include "ClientDataSet.h"
#include "PacketText.h"
#include "uMathPublic.h"

QString FieldText(const TClientDataSet* DataSet, QAnyStringView Name)
{
    const TField* f = DataSet ? DataSet->FindField(Name.toString()) : nullptr;
    return f ? f->AsString() : QString();
}

const TField* TFieldReader::field(const char* Name)
{
    // A row's fields are read in the same order on every row: the entry after the last one
    // found is looked at first, then the one just found (a value tested, then taken), then the
    // first (a new row); any other is found by its name's address.
    const size_t n = m_fields.size();
    if (m_next < n && m_fields[m_next].name == Name)
        return m_fields[m_next++].field;
    if (m_next > 0 && m_next <= n && m_fields[m_next - 1].name == Name)
        return m_fields[m_next - 1].field;
    if (n > 0 && m_fields[0].name == Name) {
        m_next = 1;
        return m_fields[0].field;
    }
    if (const auto it = m_index.constFind(Name); it != m_index.cend()) {
        m_next = *it + 1;
        return m_fields[*it].field;
    }
    const TField* f = m_ds ? m_ds->FindField(QString::fromLatin1(Name)) : nullptr;
    m_index.insert(Name, n);
    m_fields.push_back({Name, f});
    m_next = n + 1;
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
    // Most number fields come as numbers: read without a QVariant made and dropped per cell.
    wire::CellNumber n;
    if (f->StoredNumber(n))
        return n.real;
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
    wire::CellNumber n;
    if (f->StoredNumber(n) && n.whole)
        return int(n.integer);
    const QVariant v = f->Value();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return int(v.toLongLong());
    return f->AsString().toInt();
}
