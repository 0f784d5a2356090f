/*
 * Turns messages into CBOR maps with small integer keys and back. Calls and answers, the frequent
 * kinds, are written by hand through MessageWriter; the others go through QCborStreamWriter, and
 * both produce bytes that the one MessageReader understands. decodeAt collects a map's entries in
 * any order and, once the map has ended, checks and fills the message its kind asks for. A data
 * packet is the exception: it must be the last entry, is not decoded here, and is passed on as an
 * offset or as bytes. Malformed input ends in a ProtocolError.
 */
#include "Wire.h"
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QFloat16>
#include <QUtf8StringView>
#include <cstring>
#include <limits>

namespace wire {

// Has to list the same types as writeValue and MessageWriter::value. A type added here alone would
// pass this check and then make those two throw.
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

// Writes one value through the stream writer, choosing the same CBOR forms as
// MessageWriter::value; a change to one belongs in the other too.
void writeValue(QCborStreamWriter& w, const QVariant& v)
{
    // Texts and byte strings are kept out of the null test, so they stay texts and byte strings on
    // the wire even when they hold nothing.
    if (v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray) {
        w.append(nullptr);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: w.append(v.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    // All three fit into a signed 64-bit number; the unsigned 64-bit type does not and has its own
    // case.
    case QMetaType::LongLong: w.append(qint64(v.toLongLong())); break;
    case QMetaType::ULongLong: w.append(quint64(v.toULongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: w.append(v.toDouble()); break;
    case QMetaType::QByteArray: w.appendByteString(v.toByteArray().constData(), v.toByteArray().size()); break;
    // Dates travel as "YYYY-MM-DD" text (with the time where there is one).
    case QMetaType::QDate: w.append(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
    // Whole seconds without a time zone: milliseconds and the zone do not travel.
    case QMetaType::QDateTime: w.append(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); break;
    case QMetaType::QString: w.append(v.toString()); break;
    default:
        throw ProtocolError("value of a type the wire cannot carry: " + std::string(v.typeName() ? v.typeName() : "?"));
    }
}

// A text may come in several chunks, so reading goes on until the reader reports the end of the
// string. That also moves it past the item, so no next() is due afterwards.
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

// Joins the chunks of a byte string in the same way as readText does for texts.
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

// Reads one value and leaves the reader behind it. Lists, maps and tags are refused. Dates come
// back as texts, since nothing on the wire marks them as dates.
QVariant readValue(QCborStreamReader& r)
{
    QVariant v;
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger: {
        quint64 u = r.toUnsignedInteger();
        // An unsigned number beyond the signed 64-bit range becomes a double, which may round it:
        // 9223372036854775807 stays an integer, one more becomes a double.
        v = u > quint64(std::numeric_limits<qint64>::max()) ? QVariant(double(u)) : QVariant(qint64(u));
        r.next();
        break;
    }
    case QCborStreamReader::NegativeInteger: {
        // The reader gives the magnitude, so -5 arrives as 5 and becomes -1 - (5 - 1) = -5. The
        // detour over n - 1 is for the lowest 64-bit number, whose magnitude does not fit into a
        // qint64.
        quint64 n = quint64(r.toNegativeInteger());
        v = n > quint64(std::numeric_limits<qint64>::max()) + 1 ? QVariant(-double(n)) : QVariant(qint64(-1 - qint64(n - 1)));
        r.next();
        break;
    }
    // The three float widths all come out as double, so a caller has one type to deal with.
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
    // The results of next() are not looked at above; the reader keeps its error, and this one
    // check covers those cases.
    if (r.lastError() != QCborError::NoError)
        throw ProtocolError("malformed value");
    return v;
}

// The count given to startMap has to match the pairs that follow.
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

namespace {

// Calls and answers written straight into their bytes, as QCborStreamWriter writes them (shortest
// heads, doubles in eight bytes, texts in UTF-8): every call is encoded once on each side.
class MessageWriter
{
public:
    // Room for a typical small message, so that it is built without growing the buffer.
    MessageWriter() { out.reserve(256); }
    // Writes an item's first byte, the major type in its upper three bits, with the argument in
    // the fewest bytes that hold it. A text of 300 bytes gets 0x79 0x01 0x2c: type 3, the mark 25
    // for two bytes, then 300.
    void head(int major, quint64 arg)
    {
        const char m = char(major << 5);
        if (arg < 24) {
            out.append(char(m | char(arg)));
        } else if (arg <= 0xff) {
            out.append(char(m | 24));
            out.append(char(arg));
        } else if (arg <= 0xffff) {
            out.append(char(m | 25));
            put(arg, 2);
        } else if (arg <= 0xffffffffu) {
            out.append(char(m | 26));
            put(arg, 4);
        } else {
            out.append(char(m | 27));
            put(arg, 8);
        }
    }
    // A negative number travels as -1 - v under major type 1: -5 is written as 4. This way the
    // lowest qint64 does not overflow when its sign is turned.
    void integer(qint64 v) { v >= 0 ? head(0, quint64(v)) : head(1, quint64(-1 - v)); }
    void text(const QString& s)
    {
        // ASCII goes in as it stands, without a UTF-8 copy of its own.
        if (isAscii(s)) {
            // One byte per UTF-16 unit holds for ASCII alone; it makes the length known before any
            // byte is written.
            const qsizetype n = s.size();
            head(3, quint64(n));
            const qsizetype at = out.size();
            out.resize(at + n);
            char* d = out.data() + at;
            const ushort* u = s.utf16();
            for (qsizetype i = 0; i < n; ++i)
                d[i] = char(u[i]);
            return;
        }
        const QByteArray u = s.toUtf8();
        head(3, quint64(u.size()));
        out.append(u);
    }
    void value(const QVariant& v)
    {
        // The type asked once: most values of an answer read back only in part are empty.
        const int type = v.typeId();
        // Texts and byte strings skip the null test, as in writeValue. The type is compared first,
        // so that for an empty variant isNull is not called at all.
        if (type == QMetaType::UnknownType || (type != QMetaType::QString && type != QMetaType::QByteArray && v.isNull())) {
            out.append(char(0xf6));
            return;
        }
        switch (type) {
        case QMetaType::Bool: out.append(char(v.toBool() ? 0xf5 : 0xf4)); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong: integer(integerOf(v)); break;
        // Takes the full unsigned range; a reader gives numbers beyond the signed one back as
        // double.
        case QMetaType::ULongLong: head(0, v.toULongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: {
            // A float is widened first, so both kinds take nine bytes: 0xfb and the eight of the
            // double.
            const double d = realOf(v);
            quint64 bits;
            // The bit pattern is copied into an integer so that put can write it highest byte
            // first, whatever the machine's own byte order.
            std::memcpy(&bits, &d, sizeof bits);
            out.append(char(0xfb));
            put(bits, 8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            head(2, quint64(b.size()));
            out.append(b);
            break;
        }
        // Dates travel as "YYYY-MM-DD" text (with the time where there is one).
        case QMetaType::QDate: text(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
        case QMetaType::QDateTime: text(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); break;
        // Reads the string in place; the cast holds because the type was just found to be exactly
        // QString.
        case QMetaType::QString: text(*static_cast<const QString*>(v.constData())); break;
        default:
            throw ProtocolError("value of a type the wire cannot carry: " + std::string(v.typeName() ? v.typeName() : "?"));
        }
    }
    // A list with its length in front; a null element takes one byte.
    void args(const QVariantList& a)
    {
        head(4, quint64(a.size()));
        for (const QVariant& v : a)
            value(v);
    }
    QByteArray out;

private:
    // Writes the lowest n bytes of v, highest first: 300 in two bytes gives 0x01 0x2c.
    void put(quint64 v, int n)
    {
        const qsizetype at = out.size();
        out.resize(at + n);
        char* d = out.data() + at;
        for (int i = 0; i < n; ++i)
            d[i] = char(v >> (8 * (n - 1 - i)));
    }
};

} // namespace

QByteArray encode(const Call& m)
{
    MessageWriter w;
    // The map has a fixed length and no end mark, so this count must match the entries written
    // below. One too many or too few makes decodeAt refuse the message.
    w.head(5, m.refs ? 5 : 4);
    w.integer(kKind); w.integer(int(Kind::Call));
    w.integer(kId); w.integer(m.id);
    // A dispatch number of 0 means there is none, and the name goes instead. decodeAt keeps the
    // same rule and refuses a call that has neither.
    if (m.disp != 0) {
        w.integer(kDisp); w.integer(m.disp);
    } else {
        w.integer(kName); w.text(m.name);
    }
    w.integer(kArgs); w.args(m.args);
    if (m.refs) {
        w.integer(kRefs);
        w.head(4, quint64(m.refs->size()));
        for (const int k : *m.refs)
            w.integer(k);
    }
    // A member is not moved out by a plain return, which would copy the bytes.
    return std::move(w.out);
}

QByteArray encode(const Answer& m)
{
    MessageWriter w;
    // The fourth entry is there when a return value is set, even a null one; the reader can then
    // tell a null result from no result.
    w.head(5, m.ret ? 4 : 3);
    w.integer(kKind); w.integer(int(Kind::Answer));
    w.integer(kId); w.integer(m.id);
    w.integer(kArgs); w.args(m.args);
    if (m.ret) {
        w.integer(kRet);
        w.value(*m.ret);
    }
    return std::move(w.out);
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

// The paging entries go in as a pair or not at all, so a plain fetch is a map of three, a paged
// one has five, and asking for parts adds one to either.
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
        // decodeAt refuses a negative row count, so one is sent as 0.
        w.append(kRows); w.append(qint64(qMax(0, m.maxRows)));
        w.append(kMore); w.append(m.next);
    }
    if (m.parts) {
        w.append(kParts); w.append(true);
    }
    w.endMap();
    return out;
}

// Gives the bytes up to and including the packet's key. The packet itself must follow directly, as
// Socket::sendFrame with a head and a tail allows without joining them.
QByteArray encodeHead(const PacketAnswer& m)
{
    // The packet is already CBOR; the small map head is written on its own so the packet, which
    // can be large, follows without being decoded and written again.
    QByteArray out;
    out.reserve(32);
    QCborStreamWriter w(&out);
    // Kind, id and packet, plus one for each flag that is set. The packet that is still to come is
    // already counted.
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

// Joins head and packet into one buffer, which copies the packet.
QByteArray encode(const PacketAnswer& m)
{
    QByteArray out = encodeHead(m);
    out.append(m.packet);
    return out;
}

namespace {

// A reader for the small CBOR maps messages are made of, straight from the frame's bytes: every
// call and answer is decoded once on each side, and a general stream reader costs several times
// what the few values of a call need. It accepts what QCborStreamWriter writes (definite and
// indefinite lengths, chunked texts) and refuses anything else, with the same checks: integers in
// range, texts in valid UTF-8, nothing after the message.
class MessageReader
{
public:
    // Keeps pointers into the given bytes, which must outlive the reader; the values it returns
    // are copies.
    MessageReader(const char* data, qsizetype size)
        : p(reinterpret_cast<const uchar*>(data)), begin(p), end(p + size)
    {
    }

    [[noreturn]] static void fail(const char* why) { throw ProtocolError(why); }

    // Throws at the end of the bytes. Loops that wait for a break rely on this: a list cut short
    // ends in an error instead of running past the buffer.
    uchar peek() const
    {
        if (p >= end)
            fail("truncated message");
        return *p;
    }
    int majorType() const { return peek() >> 5; }
    bool atBreak() const { return peek() == 0xff; }
    qsizetype offset() const { return p - begin; }
    bool done() const { return p == end; }

    // The head of an item: its major type and argument; an indefinite length gives -1.
    int head(quint64& arg, bool& indefinite)
    {
        const uchar b = peek();
        ++p;
        const int major = b >> 5, info = b & 0x1f;
        indefinite = false;
        if (info < 24) {
            arg = quint64(info);
        } else if (info <= 27) {
            // The marks 24 to 27 stand for 1, 2, 4 and 8 bytes, highest first.
            const int n = 1 << (info - 24);
            if (end - p < n)
                fail("truncated message");
            quint64 v = 0;
            for (int i = 0; i < n; ++i)
                v = (v << 8) | *p++;
            arg = v;
        } else if (info == 31 && major >= 2 && major <= 5) {
            // An open length exists for byte strings, texts, lists and maps, the major types 2 to
            // 5. The same mark under type 7 is the break, which is not an item and is refused
            // here.
            arg = 0;
            indefinite = true;
        } else {
            fail("malformed message");
        }
        // Kept for value(): under major type 7 the argument alone does not tell a half float from
        // a float or a double.
        m_info = info;
        return major;
    }

    qint64 integer()
    {
        const int major = majorType();
        if (major != 0 && major != 1)
            fail("integer expected");
        quint64 a;
        bool ind;
        head(a, ind);
        // Both signs share this bound, since -1 - a reaches the lowest qint64 exactly when a is
        // the highest. An id or a count is thus never turned into a double, as value() would do.
        if (a > quint64(std::numeric_limits<qint64>::max()))
            fail("number out of range");
        return major == 0 ? qint64(a) : -1 - qint64(a);
    }

    // A container's length (-1: indefinite, ended by a break).
    qint64 container(int wantMajor, const char* why)
    {
        if (majorType() != wantMajor)
            fail(why);
        quint64 a;
        bool ind;
        head(a, ind);
        if (ind)
            return -1;
        // Each entry takes at least one byte, so a count above the bytes left cannot be met. It is
        // refused here, before a caller makes room for that many.
        if (a > quint64(end - p))
            fail("truncated message");
        return qint64(a);
    }
    // Steps over a null that comes next; false (nothing read) for anything else.
    bool nullNext()
    {
        if (peek() != 0xf6)
            return false;
        ++p;
        return true;
    }
    void takeBreak()
    {
        if (peek() != 0xff)
            fail("malformed message end");
        ++p;
    }

    // The type is checked first, because value() would accept a number too and toString would turn
    // it into text.
    QString text()
    {
        if (majorType() != 3)
            fail("text expected");
        return value().toString();
    }

    // Reads one item into the same types as readValue: qint64 or double, bool, text, bytes, or an
    // empty variant for null and undefined. A list, map or tag throws.
    QVariant value()
    {
        quint64 a;
        bool ind;
        const int major = head(a, ind);
        switch (major) {
        case 0: return a > quint64(std::numeric_limits<qint64>::max()) ? QVariant(double(a)) : QVariant(qint64(a));
        case 1:
            // The wire's argument a means -1 - a, so 4 gives -5. Beyond the signed range the
            // result is a double and may be rounded.
            return a > quint64(std::numeric_limits<qint64>::max()) ? QVariant(-double(a) - 1.0) : QVariant(qint64(-1 - qint64(a)));
        case 2: return ind ? QVariant(chunks(2)) : QVariant(raw(a));
        case 3: {
            // Declared out here because s points into it when the text came in chunks.
            const QByteArray u = ind ? chunks(3) : QByteArray();
            const char* s = ind ? u.constData() : reinterpret_cast<const char*>(p);
            const qsizetype n = ind ? u.size() : qsizetype(a);
            if (!ind) {
                // Compared as unsigned before p moves, so a huge length can neither turn negative
                // nor carry p past the end.
                if (a > quint64(end - p))
                    fail("truncated message");
                p += n;
            }
            // ASCII (most texts: ids, codes, figures) is valid UTF-8 and reads as Latin-1.
            bool ascii = n > 0;
            for (qsizetype i = 0; ascii && i < n; ++i)
                ascii = uchar(s[i]) < 0x80;
            if (ascii)
                return QString::fromLatin1(s, n);
            // fromUtf8 would quietly put replacement characters in place of bad bytes, so the
            // check comes first.
            if (!QUtf8StringView(s, n).isValidUtf8())
                fail("bad text in message");
            return QString::fromUtf8(s, n);
        }
        case 7:
            switch (m_info) {
            case 20: return false;
            case 21: return true;
            case 22:
            case 23: return QVariant();
            case 25: {
                // head() has already put the bytes together as a number, so the bits can be copied
                // as they are; the wider floats below work the same way.
                const quint16 h = quint16(a);
                qfloat16 f;
                std::memcpy(static_cast<void*>(&f), &h, sizeof h);
                return double(float(f));
            }
            case 26: {
                const quint32 u = quint32(a);
                float f;
                std::memcpy(&f, &u, sizeof f);
                return double(f);
            }
            case 27: {
                double d;
                std::memcpy(&d, &a, sizeof d);
                return d;
            }
            }
            // Reached by simple values other than false, true, null and undefined.
            fail("unknown simple value");
        default: fail("value of a kind the wire does not carry");
        }
    }

private:
    QByteArray raw(quint64 n)
    {
        if (n > quint64(end - p))
            fail("truncated message");
        QByteArray b(reinterpret_cast<const char*>(p), qsizetype(n));
        p += n;
        return b;
    }
    // Joins the pieces of an open-length string up to its break. Each piece must be of the same
    // major type and have a length of its own, so nesting is refused.
    QByteArray chunks(int major)
    {
        QByteArray out;
        while (!atBreak()) {
            quint64 a;
            bool ind;
            if (head(a, ind) != major || ind)
                fail("malformed chunk");
            out += raw(a);
        }
        // Steps over the break the loop stopped at.
        ++p;
        return out;
    }

    const uchar* p;
    const uchar* begin;
    const uchar* end;
    int m_info = 0;
};

// A small number (kind, dispatch number, protocol): one outside 32 bits is refused, never cut.
int readInt32(MessageReader& r)
{
    const qint64 v = r.integer();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ProtocolError("number out of range");
    return int(v);
}

// Looks at the byte before reading, since value() would take a number or a null as well and toBool
// would make a flag of it.
bool readFlag(MessageReader& r)
{
    const uchar b = r.peek();
    if (b != 0xf4 && b != 0xf5)
        throw ProtocolError("flag expected");
    return r.value().toBool();
}

} // namespace

// Decodes a frame; a packet answer's packet is left out and *packetAt says where it starts.
static Message decodeAt(const char* data, qsizetype size, qsizetype* packetAt)
{
    MessageReader r(data, size);
    // The size is tested first so that an empty frame gets this message rather than the one for a
    // truncated item.
    if (size <= 0 || r.majorType() != 5)
        throw ProtocolError("message is not a map");
    const qint64 entries = r.container(5, "message is not a map");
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
    std::optional<QList<int>> refs;
    // A map of open length runs to its break, one with a count to that count. The packet ends the
    // loop in both cases, as nothing behind its key is read here.
    for (qint64 i = 0; !havePacket && (entries < 0 ? !r.atBreak() : i < entries); ++i) {
        const qint64 key = r.integer();
        switch (key) {
        case kKind: kind = readInt32(r); break;
        case kId: id = r.integer(); break;
        case kDisp: disp = readInt32(r); break;
        case kProto: proto = readInt32(r); break;
        case kName:
        case kFault:
        case kProvider: (key == kName ? name : key == kFault ? fault : provider) = r.text(); break;
        case kArgs: {
            const qint64 n = r.container(4, "argument list expected");
            if (n >= 0) {
                // Made empty at once; the nulls (most of an answer read back in part) are
                // stepped over.
                args.resize(n);
                // Fetched once: data() makes sure the list is not shared, and the loop then writes
                // without asking again for each element.
                QVariant* to = args.data();
                for (qint64 k = 0; k < n; ++k) {
                    if (r.nullNext())
                        continue;
                    to[k] = r.value();
                }
            } else {
                for (; !r.atBreak();)
                    args.append(r.value());
                r.takeBreak();
            }
            haveArgs = true;
            break;
        }
        case kRet: ret = r.value(); haveRet = true; break;
        case kRefs: {
            const qint64 n = r.container(4, "reference list expected");
            QList<int> list;
            for (qint64 k = 0; n < 0 ? !r.atBreak() : k < n; ++k) {
                const qint64 at = r.integer();
                // Positions of the call's arguments, which are checked against their count later.
                if (at < 0 || at > std::numeric_limits<int>::max() || list.size() >= 0xffff)
                    throw ProtocolError("reference position out of range");
                list.append(int(at));
            }
            if (n < 0)
                r.takeBreak();
            refs = std::move(list);
            break;
        }
        case kRows:
            rows = r.integer();
            if (rows < 0 || rows > std::numeric_limits<int>::max())
                throw ProtocolError("row count out of range");
            break;
        case kMore:
        case kParts: (key == kMore ? more : parts) = readFlag(r); break;
        case kPacket:
            // The rest of the frame is the packet (always the last entry); its own decoder reads it.
            *packetAt = r.offset();
            // An offset at the end of the frame means the key came without a packet behind it.
            if (*packetAt >= size)
                throw ProtocolError("empty data packet");
            havePacket = true;
            break;
        default:
            // Unknown keys are refused rather than skipped, so a peer that sends a new key needs a
            // reader that knows it.
            throw ProtocolError("unknown message key");
        }
    }
    if (!havePacket && entries < 0)
        r.takeBreak();
    // One frame is one item: anything after it is not ours to ignore.
    if (!havePacket && !r.done())
        throw ProtocolError("bytes after the message");
    // The kind is judged only now because its entry may stand anywhere in the map. A message
    // without one has kind 0.
    switch (Kind(kind)) {
    case Kind::Hello:
        // The protocol number is passed on as received; comparing it is left to the caller.
        m.kind = Kind::Hello; m.hello.protocol = proto; m.hello.peer = name;
        break;
    case Kind::Call:
        // An empty argument list is fine, a missing one is not.
        if (!haveArgs || (disp == 0 && name.isEmpty()))
            throw ProtocolError("call without method or arguments");
        m.kind = Kind::Call; m.call.id = id; m.call.disp = disp; m.call.name = name; m.call.args = std::move(args);
        m.call.refs = std::move(refs);
        break;
    case Kind::Answer:
        if (!haveArgs)
            throw ProtocolError("answer without arguments");
        m.kind = Kind::Answer; m.answer.id = id; m.answer.args = std::move(args);
        // An answer whose return value is null still gets one set, as haveRet goes by the entry
        // and not by its value.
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

// Decodes a message that starts at `from` in a larger buffer, leaving the packet where it is. The
// position given back counts from the start of buf: with `from` at 4 and a head of 12 bytes it is
// 16. It is -1 when there is no packet entry.
Message decodeHead(const QByteArray& buf, qsizetype from, qsizetype* packetAt)
{
    qsizetype at = -1;
    Message m = decodeAt(buf.constData() + from, buf.size() - from, &at);
    *packetAt = at >= 0 ? from + at : -1;
    return m;
}

// The caller keeps its frame, so the packet is copied out of it. The overload for a frame that may
// be given up avoids this.
Message decode(const QByteArray& body)
{
    qsizetype at = -1;
    Message m = decodeAt(body.constData(), body.size(), &at);
    if (at >= 0)
        m.packet.packet = body.mid(at);
    return m;
}

// Leaves body moved from when there is a packet, and unchanged otherwise.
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
