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

// Writes a packet cell by cell, row by row, without building the rows in memory first. The CBOR is
// written by hand straight into the buffer: a packet can hold millions of cells.
class PacketWriter
{
public:
    explicit PacketWriter(const QList<FieldDef>& fields);
    // Starts from a field list already encoded by encodeFields: a writer for the same columns
    // over and over skips turning every name to UTF-8 again.
    PacketWriter(const QByteArray& encodedFields, int columns, qsizetype reserve = 4096);
    // The packet's opening (version and field list) up to its first cell.
    static QByteArray encodeFields(const QList<FieldDef>& fields);
    void null() { put(0xf6); ++m_cells; }
    void integer(qint64 v)
    {
        if (v >= 0)
            head(0, quint64(v));
        else
            head(1, quint64(-1 - v));
        ++m_cells;
    }
    void real(double v);
    void boolean(bool v) { put(v ? 0xf5 : 0xf4); ++m_cells; }
    void textUtf8(const char* s, qsizetype n) { head(3, quint64(n)); m_out.append(s, n); ++m_cells; }
    void text(const QString& s) { const QByteArray u = s.toUtf8(); textUtf8(u.constData(), u.size()); }
    void bytes(const char* s, qsizetype n) { head(2, quint64(n)); m_out.append(s, n); ++m_cells; }
    void value(const QVariant& v);
    // Bytes written so far, and the bytes themselves.
    qsizetype bytes() const { return m_out.size(); }
    const char* data() const { return m_out.constData(); }
    // A whole packet from an encoded field list and the already encoded cells of `rows` rows.
    static QByteArray assemble(const QByteArray& encodedFields, const char* cells, qsizetype size, qint64 rows);
    // Closes the packet; the cell count must be a whole number of rows.
    QByteArray finish();

private:
    void put(uchar b) { m_out.append(char(b)); }
    void head(int major, quint64 arg);
    QByteArray m_out;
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

} // namespace wire
