#pragma once
// Data packets: the rows a server method prepared for a provider, as the client fetches them.
//
// Layout (CBOR): [version, [[name, type, size]...], [cell, cell, ...](row by row), rowCount]
#include <QByteArray>
#include <QCborStreamWriter>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstring>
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
    void textUtf8(const char* s, qsizetype n) { head(3, quint64(n)); append(s, n); ++m_cells; }
    void text(const QString& s) { const QByteArray u = s.toUtf8(); textUtf8(u.constData(), u.size()); }
    void bytes(const char* s, qsizetype n) { head(2, quint64(n)); append(s, n); ++m_cells; }
    void value(const QVariant& v);
    // `count` cells already encoded by a writer, copied as they are.
    void encodedCells(const char* s, qsizetype n, qint64 count) { append(s, n); m_cells += count; }
    // Bytes written so far, and the bytes themselves.
    qsizetype bytes() const { return m_len; }
    const char* data() const { return m_out.constData(); }
    // A whole packet from an encoded field list and the already encoded cells of `rows` rows.
    static QByteArray assemble(const QByteArray& encodedFields, const char* cells, qsizetype size, qint64 rows);
    // The same with the cells in several pieces, one after the other.
    struct Span
    {
        const char* data;
        qsizetype size;
    };
    static QByteArray assemble(const QByteArray& encodedFields, const std::vector<Span>& cells, qint64 rows);
    // Hands over the bytes written so far and starts again, with `room` bytes of room.
    QByteArray takeBytes(qsizetype room);
    // Closes the packet; the cell count must be a whole number of rows.
    QByteArray finish();

private:
    // The buffer is written through a pointer and grows by doubling: a packet of millions of
    // cells costs one write per cell, not a container call.
    char* room(qsizetype n)
    {
        if (m_out.size() - m_len < n)
            grow(n);
        char* p = m_out.data() + m_len;
        m_len += n;
        return p;
    }
    void grow(qsizetype n);
    void put(uchar b) { *room(1) = char(b); }
    void append(const char* s, qsizetype n)
    {
        if (n > 0)
            std::memcpy(room(n), s, size_t(n));
    }
    void head(int major, quint64 arg)
    {
        if (arg < 24)
            put(uchar(major << 5) | uchar(arg));
        else
            longHead(major, arg);
    }
    void longHead(int major, quint64 arg);
    QByteArray m_out;       // its size is the room allocated; m_len bytes of it are written
    qsizetype m_len = 0;
    int m_columns = 0;
    qint64 m_cells = 0;
};

// A received packet. Cells stay encoded until read: a dataset of a million cells is ready as soon
// as its bytes are checked, and only the cells a form looks at are turned into values. Rows that
// came in several parts keep each part's bytes as received: joining them would copy every cell.
struct PacketData
{
    struct Part
    {
        QByteArray bytes;                 // as received
        std::vector<quint32> offsets;     // where each of its cells starts, row-major
    };
    QList<FieldDef> fields;
    int rowCount = 0;
    std::vector<Part> parts;
    std::vector<size_t> partStarts;       // the first cell of each part

    size_t cellCount() const { return parts.empty() ? 0 : partStarts.back() + parts.back().offsets.size(); }
    QVariant cell(size_t i) const;
};

// Adds a further packet's rows (of the same fields) behind a packet's rows; throws ProtocolError
// when the fields differ in number.
void appendRows(PacketData& into, PacketData&& more);

// An empty packet: no fields, no rows.
QByteArray emptyPacket();

// Decodes a packet; throws ProtocolError when it is malformed or its cells do not fill whole rows.
PacketData decodePacket(const QByteArray& packet);
// The same for a packet that fills `bytes` from `from` on (what comes before it, such as the
// frame's head, is kept and never read): the bytes are taken as they are, not copied.
PacketData decodePacketAt(const QByteArray& bytes, qsizetype from);

} // namespace wire
