#include "Wire.h"
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <limits>

namespace wire {

bool isWireValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

void writeValue(QCborStreamWriter& w, const QVariant& v)
{
    if (v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray) {
        w.append(nullptr);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: w.append(v.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: w.append(qint64(v.toLongLong())); break;
    case QMetaType::ULongLong: w.append(quint64(v.toULongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: w.append(v.toDouble()); break;
    case QMetaType::QByteArray: w.appendByteString(v.toByteArray().constData(), v.toByteArray().size()); break;
    // Dates travel as "YYYY-MM-DD" text (with the time where there is one).
    case QMetaType::QDate: w.append(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
    case QMetaType::QDateTime: w.append(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); break;
    case QMetaType::QString: w.append(v.toString()); break;
    default:
        throw ProtocolError("value of a type the wire cannot carry: " + std::string(v.typeName() ? v.typeName() : "?"));
    }
}

static QString readText(QCborStreamReader& r)
{
    QString s;
    auto chunk = r.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        s += chunk.data;
        chunk = r.readString();
    }
    if (chunk.status == QCborStreamReader::Error)
        throw ProtocolError("bad text in message");
    return s;
}

static QByteArray readBytes(QCborStreamReader& r)
{
    QByteArray s;
    auto chunk = r.readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        s += chunk.data;
        chunk = r.readByteArray();
    }
    if (chunk.status == QCborStreamReader::Error)
        throw ProtocolError("bad bytes in message");
    return s;
}

QVariant readValue(QCborStreamReader& r)
{
    QVariant v;
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger: {
        quint64 u = r.toUnsignedInteger();
        v = u > quint64(std::numeric_limits<qint64>::max()) ? QVariant(double(u)) : QVariant(qint64(u));
        r.next();
        break;
    }
    case QCborStreamReader::NegativeInteger: {
        quint64 n = quint64(r.toNegativeInteger());
        v = n > quint64(std::numeric_limits<qint64>::max()) + 1 ? QVariant(-double(n)) : QVariant(qint64(-1 - qint64(n - 1)));
        r.next();
        break;
    }
    case QCborStreamReader::Float16: v = double(float(r.toFloat16())); r.next(); break;
    case QCborStreamReader::Float: v = double(r.toFloat()); r.next(); break;
    case QCborStreamReader::Double: v = r.toDouble(); r.next(); break;
    case QCborStreamReader::SimpleType:
        if (r.isFalse() || r.isTrue()) {
            v = r.toBool();
        } else if (r.isNull() || r.isUndefined()) {
            v = QVariant();
        } else {
            throw ProtocolError("unknown simple value");
        }
        r.next();
        break;
    case QCborStreamReader::String: v = readText(r); break;
    case QCborStreamReader::ByteArray: v = readBytes(r); break;
    default:
        throw ProtocolError("value of a kind the wire does not carry");
    }
    if (r.lastError() != QCborError::NoError)
        throw ProtocolError("malformed value");
    return v;
}

static void writeArgs(QCborStreamWriter& w, const QVariantList& args)
{
    w.startArray(args.size());
    for (const QVariant& a : args)
        writeValue(w, a);
    w.endArray();
}

QByteArray encode(const Hello& m)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(3);
    w.append(kKind); w.append(int(Kind::Hello));
    w.append(kProto); w.append(m.protocol);
    w.append(kName); w.append(m.peer);
    w.endMap();
    return out;
}

QByteArray encode(const Call& m)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(4);
    w.append(kKind); w.append(int(Kind::Call));
    w.append(kId); w.append(m.id);
    if (m.disp != 0) {
        w.append(kDisp); w.append(m.disp);
    } else {
        w.append(kName); w.append(m.name);
    }
    w.append(kArgs); writeArgs(w, m.args);
    w.endMap();
    return out;
}

QByteArray encode(const Answer& m)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(m.ret ? 4 : 3);
    w.append(kKind); w.append(int(Kind::Answer));
    w.append(kId); w.append(m.id);
    w.append(kArgs); writeArgs(w, m.args);
    if (m.ret) {
        w.append(kRet);
        writeValue(w, *m.ret);
    }
    w.endMap();
    return out;
}

QByteArray encode(const Fault& m)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(3);
    w.append(kKind); w.append(int(Kind::Fault));
    w.append(kId); w.append(m.id);
    w.append(kFault); w.append(m.text);
    w.endMap();
    return out;
}

QByteArray encode(const Fetch& m)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    const bool paged = m.maxRows > 0 || m.next;
    w.startMap((paged ? 5 : 3) + (m.parts ? 1 : 0));
    w.append(kKind); w.append(int(Kind::Fetch));
    w.append(kId); w.append(m.id);
    w.append(kProvider); w.append(m.provider);
    if (paged) {
        w.append(kRows); w.append(qint64(qMax(0, m.maxRows)));
        w.append(kMore); w.append(m.next);
    }
    if (m.parts) {
        w.append(kParts); w.append(true);
    }
    w.endMap();
    return out;
}

QByteArray encodeHead(const PacketAnswer& m)
{
    // The packet is already CBOR; the small map head is written on its own so the packet, which
    // can be large, follows without being decoded and written again.
    QByteArray out;
    out.reserve(32);
    QCborStreamWriter w(&out);
    w.startMap(3 + (m.more ? 1 : 0) + (m.part ? 1 : 0));
    w.append(kKind); w.append(int(Kind::Packet));
    w.append(kId); w.append(m.id);
    if (m.more) {
        w.append(kMore); w.append(true);
    }
    if (m.part) {
        w.append(kParts); w.append(true);
    }
    w.append(kPacket);
    // The writer is left with the map still open: it writes nothing more for a sized map.
    return out;
}

QByteArray encode(const PacketAnswer& m)
{
    QByteArray out = encodeHead(m);
    out.append(m.packet);
    return out;
}

static qint64 readInt(QCborStreamReader& r)
{
    if (!r.isInteger())
        throw ProtocolError("integer expected");
    qint64 v = r.toInteger();
    r.next();
    return v;
}

// A small number (kind, dispatch number, protocol): one outside 32 bits is refused, never cut.
static int readInt32(QCborStreamReader& r)
{
    const qint64 v = readInt(r);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ProtocolError("number out of range");
    return int(v);
}

// Decodes a frame; a packet answer's packet is left out and *packetAt says where it starts.
static Message decodeAt(const char* data, qsizetype size, qsizetype* packetAt)
{
    QCborStreamReader r(data, size);
    if (!r.isMap())
        throw ProtocolError("message is not a map");
    if (!r.enterContainer())
        throw ProtocolError("malformed message");
    Message m;
    int kind = 0;
    bool haveArgs = false;
    QVariant ret;
    bool haveRet = false;
    qint64 id = 0;
    int disp = 0, proto = 0;
    QString name, fault, provider;
    QVariantList args;
    bool havePacket = false;
    qint64 rows = 0;
    bool more = false, parts = false;
    while (!havePacket && r.hasNext() && r.lastError() == QCborError::NoError) {
        const qint64 key = readInt(r);
        switch (key) {
        case kKind: kind = readInt32(r); break;
        case kId: id = readInt(r); break;
        case kDisp: disp = readInt32(r); break;
        case kProto: proto = readInt32(r); break;
        case kName:
        case kFault:
        case kProvider: {
            if (!r.isString())
                throw ProtocolError("text expected");
            QVariant t = readValue(r);
            (key == kName ? name : key == kFault ? fault : provider) = t.toString();
            break;
        }
        case kArgs: {
            if (!r.isArray() || !r.enterContainer())
                throw ProtocolError("argument list expected");
            while (r.hasNext() && r.lastError() == QCborError::NoError)
                args.append(readValue(r));
            if (!r.leaveContainer())
                throw ProtocolError("malformed argument list");
            haveArgs = true;
            break;
        }
        case kRet: ret = readValue(r); haveRet = true; break;
        case kRows:
            rows = readInt(r);
            if (rows < 0 || rows > std::numeric_limits<int>::max())
                throw ProtocolError("row count out of range");
            break;
        case kMore:
        case kParts:
            if (!r.isBool())
                throw ProtocolError("flag expected");
            (key == kMore ? more : parts) = r.toBool();
            r.next();
            break;
        case kPacket:
            // The rest of the frame is the packet (always the last entry); its own decoder reads it.
            *packetAt = qsizetype(r.currentOffset());
            if (*packetAt >= size)
                throw ProtocolError("empty data packet");
            havePacket = true;
            break;
        default:
            throw ProtocolError("unknown message key");
        }
    }
    if (r.lastError() != QCborError::NoError)
        throw ProtocolError("malformed message: " + r.lastError().toString().toStdString());
    if (!havePacket && !r.leaveContainer())
        throw ProtocolError("malformed message end");
    // One frame is one item: anything after it is not ours to ignore.
    if (!havePacket && r.currentOffset() != size)
        throw ProtocolError("bytes after the message");
    switch (Kind(kind)) {
    case Kind::Hello:
        m.kind = Kind::Hello; m.hello.protocol = proto; m.hello.peer = name;
        break;
    case Kind::Call:
        if (!haveArgs || (disp == 0 && name.isEmpty()))
            throw ProtocolError("call without method or arguments");
        m.kind = Kind::Call; m.call.id = id; m.call.disp = disp; m.call.name = name; m.call.args = std::move(args);
        break;
    case Kind::Answer:
        if (!haveArgs)
            throw ProtocolError("answer without arguments");
        m.kind = Kind::Answer; m.answer.id = id; m.answer.args = std::move(args);
        if (haveRet)
            m.answer.ret = ret;
        break;
    case Kind::Fault:
        m.kind = Kind::Fault; m.fault.id = id; m.fault.text = fault;
        break;
    case Kind::Fetch:
        m.kind = Kind::Fetch; m.fetch.id = id; m.fetch.provider = provider; m.fetch.maxRows = int(rows); m.fetch.next = more; m.fetch.parts = parts;
        break;
    case Kind::Packet:
        m.kind = Kind::Packet; m.packet.id = id; m.packet.more = more; m.packet.part = parts;
        break;
    default:
        throw ProtocolError("unknown message kind");
    }
    return m;
}

Message decodeHead(const QByteArray& buf, qsizetype from, qsizetype* packetAt)
{
    qsizetype at = -1;
    Message m = decodeAt(buf.constData() + from, buf.size() - from, &at);
    *packetAt = at >= 0 ? from + at : -1;
    return m;
}

Message decode(const QByteArray& body)
{
    qsizetype at = -1;
    Message m = decodeAt(body.constData(), body.size(), &at);
    if (at >= 0)
        m.packet.packet = body.mid(at);
    return m;
}

Message decode(QByteArray&& body)
{
    qsizetype at = -1;
    Message m = decodeAt(body.constData(), body.size(), &at);
    if (at >= 0) {
        // The frame's own buffer becomes the packet: its head is dropped, the cells stay put.
        body.remove(0, at);
        m.packet.packet = std::move(body);
    }
    return m;
}

} // namespace wire
