#pragma once
// The text of the current row's field by name: empty when there is no data set, no such field
// or the field is null. Forms read optional columns this way, so that an older server's answer
// without a column reads as blank instead of failing.
#include <QAnyStringView>
#include <QHash>
#include <QString>
#include <vector>

class TClientDataSet;

QString FieldText(const TClientDataSet* DataSet, QAnyStringView Name);

class TField;

// The current row's fields read by name, as FieldText reads them, each name looked up once: a
// form reading dozens of fields of hundreds of rows pays the look-up per name, not per cell. Names
// are string literals; the reader keys on their address. A reader belongs to one open data set
// (its fields are made when it opens).
class TFieldReader
{
public:
    explicit TFieldReader(const TClientDataSet* DataSet) : m_ds(DataSet) {}
    QString Text(const char* Name);
    // A number field as it is stored; a text field as StrToFloatDef0 reads its text.
    double Real(const char* Name);
    // A whole-number field as it is stored; anything else as QString::toInt reads its text.
    int Int(const char* Name);
    // The field itself, null when the data set has no such field.
    const TField* Field(const char* Name) { return field(Name); }

private:
    const TField* field(const char* Name);
    const TClientDataSet* m_ds;
    struct Entry
    {
        const char* name;
        const TField* field;
    };
    std::vector<Entry> m_fields;
    QHash<const char*, size_t> m_index;   // where each name's entry is
    size_t m_next = 0;
};
