#pragma once
// Client datasets: rows fetched from a server provider (or built locally), with fields, navigation,
// Locate, parameters, sorting by IndexFieldNames and filtering by a Filter expression.
#include "Packet.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace wire {
struct CellNumber;
}

class TSocketConnection;
class TClientDataSet;

struct EDatabaseError : std::runtime_error
{
    explicit EDatabaseError(const QString& text) : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

using TFieldType = wire::FieldType;

// A field of the current record.
class TField
{
public:
    TField(TClientDataSet* ds, int index, const wire::FieldDef& def) : m_ds(ds), m_index(index), m_def(def) {}
    QString FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    int Index() const { return m_index; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    // AsString, given as `like` itself (shared) when it is the same text: a list that copies a
    // column row by row passes the row above's text, and a repeating value costs no new text.
    QString AsStringLike(const QString& like) const;
    // A fetched number cell (integer or float) of the current record without a QVariant between;
    // false for any other cell, no record, or once the rows are values.
    bool StoredNumber(wire::CellNumber& out) const;
    double AsFloat() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    // Writing changes the current record (datasets are also used as local tables).
    void SetValue(const QVariant& v);
    void SetAsString(const QString& v) { SetValue(v); }
    // The caption shown for the field (reports and grids find fields by it); the field name when
    // none was set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    // The value as text for showing: empty for Null.
    QString DisplayText() const { return IsNull() ? QString() : AsString(); }
    bool IsBlob() const { return m_def.type == wire::FieldType::Blob; }
    // Whether grids filled from the dataset show the field (all fields are, until hidden; the
    // fields of the next fetch are shown again).
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }

private:
    TClientDataSet* m_ds;
    int m_index;
    wire::FieldDef m_def;
    QString m_displayLabel;
    bool m_visible = true;
};

struct TParam
{
    QString Name;
    QVariant Value;
};

class TParams
{
public:
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    TParam& ParamByName(const QString& name);   // created when missing
    const TParam* FindParam(const QString& name) const;
    TParam& operator[](int i) { return m_items[size_t(i)]; }

private:
    std::vector<TParam> m_items;
};

namespace filterexpr { struct Node; }

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

class TClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* parent = nullptr, const QString& name = QString());
    ~TClientDataSet() override;

    // Where rows come from.
    TSocketConnection* RemoteServer = nullptr;
    QString ProviderName;
    // Called after Close (the data module's shared handler resets parameters, filter and index).
    std::function<void(TClientDataSet*)> AfterClose;

    // Rows per fetch: -1 takes every row at Open; n > 0 takes the first n at Open and the rest in
    // packets of n as they are asked for (GetNextPacket), so a long list shows its first rows
    // early. Navigating past the rows fetched, Last, Locate, sorting and changing cells fetch the
    // rest first; RecordCount counts the rows fetched so far.
    int PacketRecords = -1;
    // Fetches the provider's prepared rows. Throws EDatabaseError (no connection, bad packet).
    void Open();
    // How many rows Open asks for (0: all of them).
    int FirstPacketRows() const;
    // Fetches the next packet of rows; answers how many came (0 when every row is here). A
    // failure on the server throws (EServerError) and leaves the dataset incomplete: the next
    // call throws again, and AllFetched stays false.
    int GetNextPacket();
    void FetchAll();
    bool AllFetched() const { return !m_more; }
    void Close();
    bool Active() const { return m_active; }
    void SetActive(bool a) { a ? Open() : Close(); }
    // Loads a decoded packet as this dataset's data.
    void LoadPacket(wire::PacketData data);

    // Local tables: define fields, then CreateDataSet, then Append rows.
    void AddFieldDef(const QString& name, TFieldType type, int size = 0);
    void ClearFieldDefs();
    void CreateDataSet();
    void AppendRecord(const QVariantList& values);
    void EmptyDataSet();

    int FieldCount() const { return int(m_fields.size()); }
    TField* Fields(int i) const { return m_fields.at(size_t(i)).get(); }
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const;   // throws EDatabaseError when missing
    QVariant FieldValues(const QString& name) const { return FieldByName(name)->Value(); }

    // Navigation over the visible (filtered, sorted) records.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecordCount() const { return int(m_view.size()); }
    int RecNo() const { return m_view.empty() ? 0 : m_pos + 1; }
    void SetRecNo(int n);
    bool Locate(const QString& keyFields, const QVariant& keyValues, int options = 0);

    // Bookmarks: a stored record's identity, valid while the dataset keeps its records (sorting
    // and filtering do not change it). -1 is "no record".
    using TBookmark = int;
    TBookmark GetBookmark() const { return currentRecord(); }
    // Goes to the bookmarked record when it is among the visible records; false otherwise.
    bool GotoBookmark(TBookmark b);
    bool BookmarkValid(TBookmark b) const;

    TParams Params;

    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString& text);   // throws EDatabaseError on a malformed expression
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);

    // Internal access for TField.
    QVariant cell(int record, int col) const
    {
        const size_t i = size_t(record) * m_fields.size() + size_t(col);
        return m_materialized ? m_cells[i] : m_packet.cell(i);
    }
    // A fetched text (or null) cell as text without a QVariant between; false for any other cell
    // and once the rows are values.
    bool cellText(int record, int col, QString& out, const QString* like = nullptr) const;
    // A fetched number cell the same way.
    bool cellNumber(int record, int col, wire::CellNumber& out) const;
    void setCell(int record, int col, const QVariant& v)
    {
        materialize();
        m_cells[size_t(record) * m_fields.size() + size_t(col)] = v;
    }
    int currentRecord() const;   // index into the stored records, -1 when none

private:
    void rebuildView();
    // Adds a further packet's rows (same fields) behind the stored ones.
    void appendPacket(wire::PacketData data);
    // Turns the fetched packet's cells into values, before the first change to them.
    void materialize();
    void setFields(const QList<wire::FieldDef>& defs);
    int fieldIndex(const QString& name) const;

    bool m_active = false;
    bool m_more = false;          // the provider has rows not fetched yet
    QString m_fetchError;         // why fetching the rest failed
    QList<wire::FieldDef> m_defs;
    std::vector<std::unique_ptr<TField>> m_fields;
    // Field names to positions, made at the first look-up after the fields change: each name
    // case-folded to the first field it matches, and each field's own spelling when that field
    // is the first to match it (a name asked as it was sent needs no folding).
    mutable QHash<QString, int> m_foldedIndex, m_exactIndex;
    mutable bool m_nameIndexReady = false;
    wire::PacketData m_packet;          // fetched rows, read cell by cell
    std::vector<QVariant> m_cells;      // rows as values, once changed or built locally
    bool m_materialized = true;
    int m_records = 0;
    std::vector<int> m_view;
    int m_pos = 0;
    bool m_eof = true, m_bof = true;
    QString m_indexFieldNames;
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<filterexpr::Node> m_filterTree;
};

// Compares two values as the dataset does when sorting and filtering.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
