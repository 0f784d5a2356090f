#pragma once
// Data packets: the rows a server method prepared for a provider, as the client fetches them.
//
// Layout (CBOR): [version, [[name, type, size]...], [cell, cell, ...](row by row), rowCount]
#include <QByteArray>
#include <QCborStreamWriter>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace wire {

enum class FieldType : int { String = 1, Integer = 2, Float = 3, Boolean = 4, DateTime = 5, Blob = 6 };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;   // characters for text, 0 where it does not apply
};

// Writes a packet cell by cell, row by row, without building the rows in memory first.
class PacketWriter
{
public:
    explicit PacketWriter(const QList<FieldDef>& fields);
    void null() { m_w.append(nullptr); ++m_cells; }
    void integer(qint64 v) { m_w.append(v); ++m_cells; }
    void real(double v) { m_w.append(v); ++m_cells; }
    void boolean(bool v) { m_w.append(v); ++m_cells; }
    void textUtf8(const char* s, qsizetype n) { m_w.appendTextString(s, n); ++m_cells; }
    void text(const QString& s) { m_w.append(s); ++m_cells; }
    void bytes(const char* s, qsizetype n) { m_w.appendByteString(s, n); ++m_cells; }
    void value(const QVariant& v);
    // Closes the packet; the cell count must be a whole number of rows.
    QByteArray finish();
    int columnCount() const { return m_columns; }

private:
    QByteArray m_out;
    QCborStreamWriter m_w;
    int m_columns = 0;
    qint64 m_cells = 0;
};

// A received packet. Cells stay encoded until read: a dataset of a million cells is ready as soon
// as its bytes are checked, and only the cells a form looks at are turned into values.
struct PacketData
{
    QList<FieldDef> fields;
    int rowCount = 0;
    QByteArray bytes;                 // the packet as received
    std::vector<quint32> offsets;     // where each cell starts, row-major

    size_t cellCount() const { return offsets.size(); }
    QVariant cell(size_t i) const;
};

// An empty packet: no fields, no rows.
QByteArray emptyPacket();

// Decodes a packet; throws ProtocolError when it is malformed or its cells do not fill whole rows.
PacketData decodePacket(const QByteArray& packet);

QString fieldTypeName(FieldType t);

} // namespace wire
