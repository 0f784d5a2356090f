#include "Packet.h"
#include "Wire.h"
#include <QCborStreamReader>

namespace wire {

static constexpr int kPacketVersion = 1;

PacketWriter::PacketWriter(const QList<FieldDef>& fields) : m_w(&m_out), m_columns(int(fields.size()))
{
    m_w.startArray(4);
    m_w.append(kPacketVersion);
    m_w.startArray(fields.size());
    for (const FieldDef& f : fields) {
        m_w.startArray(3);
        m_w.append(f.name);
        m_w.append(int(f.type));
        m_w.append(f.size);
        m_w.endArray();
    }
    m_w.endArray();
    m_w.startArray();   // cells, length unknown until the statement is stepped through
}

void PacketWriter::value(const QVariant& v)
{
    writeValue(m_w, v);
    ++m_cells;
}

QByteArray PacketWriter::finish()
{
    m_w.endArray();
    const qint64 rows = m_columns ? m_cells / m_columns : 0;
    if (m_columns && m_cells % m_columns)
        throw ProtocolError("packet cells do not fill whole rows");
    m_w.append(rows);
    m_w.endArray();
    return std::move(m_out);
}

QByteArray emptyPacket()
{
    PacketWriter w({});
    return w.finish();
}

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    return QStringLiteral("?");
}

static qint64 takeInt(QCborStreamReader& r)
{
    if (!r.isInteger())
        throw ProtocolError("data packet: integer expected");
    qint64 v = r.toInteger();
    r.next();
    return v;
}

PacketData decodePacket(const QByteArray& packet)
{
    QCborStreamReader r(packet);
    PacketData d;
    if (!r.isArray() || !r.enterContainer())
        throw ProtocolError("data packet: not an array");
    if (takeInt(r) != kPacketVersion)
        throw ProtocolError("data packet: unknown version");
    if (!r.isArray() || !r.enterContainer())
        throw ProtocolError("data packet: field list expected");
    while (r.hasNext() && r.lastError() == QCborError::NoError) {
        if (!r.isArray() || !r.enterContainer())
            throw ProtocolError("data packet: field expected");
        FieldDef f;
        if (!r.isString())
            throw ProtocolError("data packet: field name expected");
        f.name = readValue(r).toString();
        const qint64 t = takeInt(r);
        if (t < 1 || t > 6)
            throw ProtocolError("data packet: unknown field type");
        f.type = FieldType(t);
        f.size = int(takeInt(r));
        if (!r.leaveContainer())
            throw ProtocolError("data packet: malformed field");
        d.fields.append(f);
    }
    if (!r.leaveContainer())
        throw ProtocolError("data packet: malformed field list");
    if (!r.isArray() || !r.enterContainer())
        throw ProtocolError("data packet: cells expected");
    while (r.hasNext() && r.lastError() == QCborError::NoError)
        d.cells.push_back(readValue(r));
    if (r.lastError() != QCborError::NoError || !r.leaveContainer())
        throw ProtocolError("data packet: malformed cells");
    const qint64 rows = takeInt(r);
    const qsizetype cols = d.fields.size();
    if (rows < 0 || (cols == 0 ? !d.cells.empty() || rows != 0 : qint64(d.cells.size()) != rows * cols))
        throw ProtocolError("data packet: cell count does not match its rows");
    d.rowCount = int(rows);
    return d;
}

} // namespace wire
