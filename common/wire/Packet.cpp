/*
 * Packs a table into one CBOR list of four parts (version, fields, cells, row count) and reads it
 * back. The writer puts the fields first, takes the cells row by row and adds the row count last,
 * when it is known. Reading walks the whole packet once to check it and note where each cell
 * starts; a cell's value is built later, on request, by a Cursor set to that offset. Joined
 * packets keep their own bytes, so a cell number is first mapped to its part through partStarts.
 * Malformed input ends in a ProtocolError.
 */
#include "Packet.h"
#include "PacketText.h"
#include "Wire.h"
#include <QAnyStringView>
#include <QCborStreamReader>
#include <QFloat16>
#include <cstring>
#include <limits>
#include <algorithm>

namespace wire {

// Written as the second item of a packet; readPacket refuses any other number, so both ends must
// change together.
static constexpr int kPacketVersion = 1;

// Writes all that stands before the cells. Each field is a list of three: name, type and size,
// with a negative size stored as 0.
PacketWriter::PacketWriter(const QList<FieldDef>& fields) : m_columns(int(fields.size()))
{
    m_out.resize(4096);
    head(4, 4);
    head(0, kPacketVersion);
    head(4, quint64(fields.size()));
    for (const FieldDef& f : fields) {
        head(4, 3);
        const QByteArray name = f.name.toUtf8();
        head(3, quint64(name.size()));
        append(name.constData(), name.size());
        head(0, quint64(f.type));
        head(0, quint64(qMax(0, f.size)));
    }
    put(0x9f);   // cells: a list whose length is known only at the end
}

// Starts from fields that are already encoded, as encodeFields gives them, with the cell list open
// at their end. The columns must match those fields, since finish() derives the row count from
// them.
PacketWriter::PacketWriter(const QByteArray& encodedFields, int columns, qsizetype reserve) : m_columns(columns)
{
    m_out.resize(qMax(reserve, encodedFields.size() + 64));
    append(encodedFields.constData(), encodedFields.size());
}

// The constructor's output cut to its used length. It ends with the opened cell list, so cells can
// follow it directly.
QByteArray PacketWriter::encodeFields(const QList<FieldDef>& fields)
{
    PacketWriter w(fields);
    w.m_out.resize(w.m_len);
    return std::move(w.m_out);
}

// Doubling keeps the number of reallocations low over many small writes. The needed length wins
// when one item is larger than that, and 256 gives a start to an empty buffer.
void PacketWriter::grow(qsizetype n)
{
    m_out.resize(qMax(m_len + n, qMax<qsizetype>(2 * m_out.size(), 256)));
}

// Writes an item's head with its argument in 1, 2, 4 or 8 bytes, highest byte first, taking the
// shortest that fits. Major type 3 with 300 gives 79 01 2c: 3 << 5 is 0x60, plus 25 for two bytes.
void PacketWriter::longHead(int major, quint64 arg)
{
    const uchar m = uchar(major << 5);
    int n;
    uchar info;
    if (arg <= 0xff) {
        n = 1;
        info = 24;
    } else if (arg <= 0xffff) {
        n = 2;
        info = 25;
    } else if (arg <= 0xffffffffu) {
        n = 4;
        info = 26;
    } else {
        n = 8;
        info = 27;
    }
    char* p = room(n + 1);
    p[0] = char(m | info);
    for (int i = 0; i < n; ++i)
        p[1 + i] = char(arg >> (8 * (n - 1 - i)));
}

// The bits are shifted out from the highest byte down, so the result does not depend on the
// machine's byte order: 1.0 gives fb 3f f0 and six zero bytes. The cell is counted because
// finish() works out the rows from m_cells.
void PacketWriter::real(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char* p = room(9);
    p[0] = char(0xfb);
    for (int i = 0; i < 8; ++i)
        p[1 + i] = char(bits >> (8 * (7 - i)));
    ++m_cells;
}

void PacketWriter::value(const QVariant& v)
{
    // Null strings and byte arrays are left to text() and bytes() below; null values of other
    // types are written as null.
    if (v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray) {
        null();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: boolean(v.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: integer(v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: real(v.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        bytes(b.constData(), b.size());
        break;
    }
    // Dates have no kind of their own in a packet. They travel as text and come back from cell()
    // as text, without fractions of a second or a time zone.
    case QMetaType::QDate: text(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
    case QMetaType::QDateTime: text(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); break;
    case QMetaType::QString: text(v.toString()); break;
    default: throw ProtocolError("value of a type the wire cannot carry");
    }
}

// Closes the cell list and adds the row count: 12 cells in 4 columns make 3 rows, 13 cells throw.
// The buffer is moved out, so the writer is used up afterwards. Cells handed out earlier by
// takeBytes() are not in this count.
QByteArray PacketWriter::finish()
{
    if (m_columns && m_cells % m_columns)
        throw ProtocolError("packet cells do not fill whole rows");
    put(0xff);
    head(0, quint64(m_columns ? m_cells / m_columns : 0));
    m_out.resize(m_len);
    return std::move(m_out);
}

QByteArray PacketWriter::assemble(const QByteArray& encodedFields, const char* cells, qsizetype size, qint64 rows)
{
    return assemble(encodedFields, std::vector<Span>{{cells, size}}, rows);
}

// Builds a packet from cells encoded elsewhere, joining the spans in the order given. The row
// count is written as passed, without a check here; if it does not fit the cells, readPacket
// refuses the packet.
QByteArray PacketWriter::assemble(const QByteArray& encodedFields, const std::vector<Span>& cells, qint64 rows)
{
    qsizetype size = 0;
    for (const Span& s : cells)
        size += s.size;
    // No cell is counted by this writer, hence 0 columns. The 16 spare bytes cover the end mark
    // and a row count of at most 9 bytes.
    PacketWriter w(encodedFields, 0, encodedFields.size() + size + 16);
    for (const Span& s : cells)
        w.append(s.data, s.size);
    w.put(0xff);
    w.head(0, quint64(rows));
    w.m_out.resize(w.m_len);
    return std::move(w.m_out);
}

// Hands out the bytes written so far and goes on with a fresh buffer. Both counters restart, so
// the caller has to keep the total of rows for assemble().
QByteArray PacketWriter::takeBytes(qsizetype room)
{
    m_out.resize(m_len);
    QByteArray out = std::move(m_out);
    m_out = QByteArray();
    m_out.resize(room);
    m_len = 0;
    m_cells = 0;
    return out;
}

// Gives the bytes 84 01 80 9f ff 00: no fields, no cells, no rows, which readPacket accepts.
QByteArray emptyPacket()
{
    PacketWriter w({});
    return w.finish();
}

namespace {

// A small reader for the CBOR that packets use (integers, floats, texts, bytes, simple values,
// definite and indefinite arrays). Packets carry up to millions of cells, and reading them
// directly from the bytes is several times faster than a general reader.
// Whether UTF-8 bytes spell the text. They are decoded unit by unit against the text and the
// first difference answers: a list compares each cell with the row above's text, and most of
// those differ early or not at all. Bytes that are not well-formed UTF-8 are left to Qt's
// comparison, which reads them as fromUtf8 does.
bool sameText(const uchar* p, qsizetype n, const QString& s)
{
    const qsizetype m = s.size();
    if (m > n)
        return false;   // no UTF-8 text is shorter than its UTF-16 units
    const char16_t* q = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* const qe = q + m;
    const uchar* at = p;
    const uchar* const e = p + n;
    while (at < e) {
        const uchar b = *at;
        if (b < 0x80) {
            if (q == qe || *q != b)
                return false;
            ++q;
            ++at;
            continue;
        }
        int len = 0;
        char32_t c = 0;
        // Lead bytes c0 and c1 could only begin overlong forms, and those from f5 up lie beyond
        // Unicode; they end the loop and go to Qt's comparison.
        if (b >= 0xc2 && b < 0xe0) {
            len = 2;
            c = b & 0x1f;
        } else if (b >= 0xe0 && b < 0xf0) {
            len = 3;
            c = b & 0x0f;
        } else if (b >= 0xf0 && b < 0xf5) {
            len = 4;
            c = b & 0x07;
        } else {
            break;
        }
        if (e - at < len)
            break;
        bool formed = true;
        for (int k = 1; k < len; ++k) {
            const uchar t = at[k];
            formed = formed && (t & 0xc0) == 0x80;
            c = (c << 6) | (t & 0x3f);
        }
        // Overlong forms, encoded surrogates and values above 10ffff are not well formed. fromUtf8
        // does not read them as the number computed here, so comparing that number would give a
        // wrong answer.
        if (!formed || (len == 3 && (c < 0x800 || (c >= 0xd800 && c < 0xe000))) || (len == 4 && (c < 0x10000 || c > 0x10ffff)))
            break;
        at += len;
        if (c < 0x10000) {
            if (q == qe || *q != char16_t(c))
                return false;
            ++q;
        } else {
            // A character above ffff takes two UTF-16 units, for example d83d de00 for U+1F600.
            if (qe - q < 2 || q[0] != QChar::highSurrogate(c) || q[1] != QChar::lowSurrogate(c))
                return false;
            q += 2;
        }
    }
    // All bytes matched, so the texts are equal only if the text has ended too; "ab" against "abc"
    // fails here.
    if (at == e)
        return q == qe;
    // Reached only when the loop broke off at malformed bytes; the whole text is compared again
    // from its start.
    return QAnyStringView::equal(QUtf8StringView(reinterpret_cast<const char*>(p), n), QStringView(s));
}

// Reads CBOR items one after another from bytes it does not own: the QByteArray must outlive the
// cursor and stay unchanged. Reading moves p forward, and whatever does not fit throws through
// fail().
class Cursor
{
public:
    explicit Cursor(const QByteArray& b) : p(reinterpret_cast<const uchar*>(b.constData())), end(p + b.size()) {}
    Cursor(const QByteArray& b, qsizetype from) : p(reinterpret_cast<const uchar*>(b.constData()) + from), end(reinterpret_cast<const uchar*>(b.constData()) + b.size()) {}

    [[noreturn]] static void fail(const char* why) { throw ProtocolError(std::string("data packet: ") + why); }

    uchar peek() const
    {
        if (p >= end)
            fail("truncated");
        return *p;
    }
    // Running out of bytes throws in peek(), so a list without its end mark cannot keep a loop
    // going.
    bool atBreak() const { return peek() == 0xff; }
    void takeBreak()
    {
        if (peek() != 0xff)
            fail("end of list expected");
        ++p;
    }

    // The head of an item: major type and argument; indefinite length gives arg = -1.
    int head(qint64& arg)
    {
        const uchar b = peek();
        ++p;
        const int major = b >> 5, info = b & 0x1f;
        if (info < 24) {
            arg = info;
        } else if (info <= 27) {
            // The codes 24 to 27 stand for 1, 2, 4 and 8 following bytes, highest first: 79 01 2c
            // gives major type 3 and argument 300.
            const int n = 1 << (info - 24);
            if (end - p < n)
                fail("truncated");
            quint64 v = 0;
            for (int i = 0; i < n; ++i)
                v = (v << 8) | *p++;
            // Keeps the argument from turning negative, where -1 already means an open length.
            // Floats are exempt because their bits may fill all 64.
            if (major != 7 && v > quint64(std::numeric_limits<qint64>::max()))
                fail("number out of range");
            arg = qint64(v);
            if (major == 7) {
                // floats keep their raw bits in arg; info tells the width
                m_floatBits = v;
            }
        } else if (info == 31 && (major == 2 || major == 3 || major == 4 || major == 5)) {
            arg = -1;
        } else {
            fail("malformed item");
        }
        // Kept for value(), skipValueSlow() and floatRead(), which tell false, true, null and the
        // float widths apart by it. The next head replaces it.
        m_info = info;
        return major;
    }

    // The float whose head was just read (half, single or double width).
    bool floatRead(double& d) const
    {
        if (m_info == 27) {
            std::memcpy(&d, &m_floatBits, sizeof d);
            return true;
        }
        if (m_info == 26) {
            quint32 u = quint32(m_floatBits);
            float f;
            std::memcpy(&f, &u, sizeof f);
            d = double(f);
            return true;
        }
        if (m_info == 25) {
            const quint16 h = quint16(m_floatBits);
            qfloat16 f;
            std::memcpy(&f, &h, sizeof h);
            d = double(float(f));
            return true;
        }
        return false;
    }

    qint64 integer()
    {
        qint64 a;
        const int m = head(a);
        if (m == 0)
            return a;
        // CBOR stores a negative number as its distance from -1, so 0x29 with argument 9 is -10.
        // As head() limits the argument, the result cannot overflow.
        if (m == 1)
            return -1 - a;
        fail("integer expected");
    }

    qint64 arrayStart()
    {
        // Answers the number of items, or -1 for a list that runs until its end mark.
        qint64 a;
        if (head(a) != 4)
            fail("list expected");
        return a;
    }

    QString text()
    {
        qint64 a;
        if (head(a) != 3 || a < 0)
            fail("text expected");
        return utf8(a);
    }

    // Builds the cell's value: integers as qint64, floats of any width as double, null and
    // undefined as an invalid QVariant.
    QVariant value()
    {
        qint64 a;
        const int m = head(a);
        switch (m) {
        case 0: return a;
        case 1: return qint64(-1 - a);
        case 2: return a < 0 ? QVariant(chunked(2)) : QVariant(raw(a));
        case 3: {
            if (a >= 0)
                return utf8(a);
            // The chunks are joined as bytes before decoding, so a character split between two
            // chunks is still read whole.
            return QString::fromUtf8(chunked(3));
        }
        case 7: {
            if (m_info == 20)
                return false;
            if (m_info == 21)
                return true;
            if (m_info == 22 || m_info == 23)
                return QVariant();
            double d;
            if (floatRead(d))
                return d;
            fail("unknown simple value");
        }
        default:
            fail("value of an unknown kind");
        }
    }

    // A null (or undefined) simple value as an empty text, or a text of definite length: true.
    // Anything else (chunked texts too) is left where it is for value(): false.
    // A number cell (an integer or a float) as value() reads it; anything else is left unread.
    bool number(CellNumber& out)
    {
        // The first byte decides before anything is consumed, so a refused cell can still be read
        // by another method.
        const uchar b = peek();
        const int major = b >> 5;
        if (major == 0 || major == 1) {
            qint64 a;
            head(a);
            out.whole = true;
            out.integer = major == 0 ? a : qint64(-1 - a);
            // Filled for integers as well, but a double rounds beyond 2^53; out.integer stays
            // exact.
            out.real = double(out.integer);
            return true;
        }
        if (b != 0xf9 && b != 0xfa && b != 0xfb)
            return false;
        qint64 a;
        head(a);
        out.whole = false;
        out.integer = 0;
        return floatRead(out.real);
    }

    // With a likely text in `like`, such as the one in the row above, a match hands out that
    // QString again, sharing its data instead of decoding a new one.
    bool textOrNull(QString& out, const QString* like = nullptr)
    {
        const uchar b = peek();
        if (b == 0xf6 || b == 0xf7) {
            ++p;
            out = QString();
            return true;
        }
        if ((b >> 5) != 3 || (b & 0x1f) == 31)
            return false;
        qint64 n = 0;
        head(n);
        // The length is checked first because sameText reads all n bytes. A text that is cut short
        // falls through to utf8(), which throws.
        if (like && end - p >= n && sameText(p, qsizetype(n), *like)) {
            p += n;
            out = *like;
            return true;
        }
        out = utf8(n);
        return true;
    }

    bool done() const { return p == end; }
    qsizetype offset(const uchar* base) const { return p - base; }
    // The target must be the start of an item within the same bytes; nothing is checked here.
    void seek(const uchar* to) { p = to; }

    // Steps over one cell, checking it without building its value. The kinds a packet is made
    // of (short texts, small integers, doubles, null) are taken in one look at the first byte.
    void skipValue()
    {
        // A branch moves p only when the whole item is there. Anything cut short or less usual is
        // left in place for skipValueSlow(), which steps over it or throws.
        if (p < end) {
            const uchar b = *p;
            if (b >= 0x60 && b < 0x78) {   // text shorter than 24 bytes
                const qsizetype n = b - 0x60;
                // One byte of head plus n of text must be left, hence more than n: 0x63 needs 4
                // bytes in all.
                if (end - p > n) {
                    p += 1 + n;
                    return;
                }
            } else if (b < 0x18 || (b >= 0x20 && b < 0x38) || b == 0xf6 || b == 0xf4 || b == 0xf5) {
                // These items are a single byte: 0 to 23, -1 to -24, null, false and true.
                ++p;
                return;
            } else if (b == 0x78 && end - p >= 2 && end - p - 2 >= qsizetype(p[1])) {   // text shorter than 256 bytes
                p += 2 + p[1];
                return;
            } else if (b == 0xfb && end - p >= 9) {
                p += 9;
                return;
            }
        }
        skipValueSlow();
    }

    // Accepts the same kinds as value(), so a cell that passed here can be decoded later. Nested
    // lists, maps and tags are refused.
    void skipValueSlow()
    {
        qint64 a;
        const int m = head(a);
        switch (m) {
        case 0:
        case 1: return;
        case 2:
        case 3:
            if (a >= 0) {
                if (end - p < a)
                    fail("truncated text");
                p += a;
            } else {
                // Called for its checks and for moving p; the joined bytes are dropped.
                chunked(m);
            }
            return;
        case 7:
            if ((m_info >= 20 && m_info <= 23) || (m_info >= 25 && m_info <= 27))
                return;
            fail("unknown simple value");
        default:
            fail("value of an unknown kind");
        }
    }

private:
    QString utf8(qint64 n)
    {
        // The bytes left are compared with n instead of adding n to p, which could run past the
        // address range for a huge length. Malformed UTF-8 does not fail here: fromUtf8 puts
        // replacement characters in its place.
        if (end - p < n)
            fail("truncated text");
        QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(n));
        p += n;
        return s;
    }
    QByteArray raw(qint64 n)
    {
        if (end - p < n)
            fail("truncated bytes");
        QByteArray b(reinterpret_cast<const char*>(p), qsizetype(n));
        p += n;
        return b;
    }
    QByteArray chunked(int major)
    {
        QByteArray out;
        while (!atBreak()) {
            qint64 a;
            // Chunks must be of the same kind as the whole and have a length of their own; an open
            // chunk inside an open text is refused.
            if (head(a) != major || a < 0)
                fail("malformed chunk");
            out += raw(a);
        }
        takeBreak();
        return out;
    }

    const uchar* p;
    const uchar* end;
    int m_info = 0;
    quint64 m_floatBits = 0;
};

} // namespace

namespace {

// Reads the packet that fills `bytes` from `from` on: its fields into *fields, and where each
// cell starts (counted from the start of `bytes`) behind *offsets. Answers its row count.
int readPacket(const QByteArray& bytes, qsizetype from, QList<FieldDef>* fields, std::vector<quint32>* offsets)
{
    // *fields must come in empty, because its final size is taken as the column count.
    Cursor c(bytes, from);
    if (c.arrayStart() != 4)
        Cursor::fail("four parts expected");
    if (c.integer() != kPacketVersion)
        Cursor::fail("unknown version");
    const qint64 nf = c.arrayStart();
    // An open list (-1) is refused here too, although the cells may come as one.
    if (nf < 0 || nf > 4096)
        Cursor::fail("bad field list");
    for (qint64 i = 0; i < nf; ++i) {
        if (c.arrayStart() != 3)
            Cursor::fail("field expected");
        FieldDef f;
        f.name = c.text();
        const qint64 t = c.integer();
        if (t < 1 || t > 6)
            Cursor::fail("unknown field type");
        f.type = FieldType(t);
        f.size = int(c.integer());
        fields->append(f);
    }
    // Offsets are kept in 32 bits and count from the start of the array, so the whole array has to
    // fit, not just the packet within it.
    if (quint64(bytes.size()) > quint64(std::numeric_limits<quint32>::max()))
        Cursor::fail("too large");
    const uchar* base = reinterpret_cast<const uchar*>(bytes.constData());
    // The offsets may already hold entries; only those added from here on belong to this packet.
    const size_t had = offsets->size();
    const qint64 nc = c.arrayStart();
    if (nc >= 0) {
        // A cell takes at least one byte, so a larger count is false. This is tested before the
        // reserve, which would otherwise ask for memory on the packet's word alone.
        if (nc > qint64(bytes.size() - from))
            Cursor::fail("more cells than bytes");
        offsets->reserve(had + size_t(nc));
        for (qint64 i = 0; i < nc; ++i) {
            // Noted before skipValue() moves on, so that it points at the cell's head.
            offsets->push_back(quint32(c.offset(base)));
            c.skipValue();
        }
    } else {
        while (!c.atBreak()) {
            offsets->push_back(quint32(c.offset(base)));
            c.skipValue();
        }
        c.takeBreak();
    }
    const qint64 rows = c.integer();
    if (!c.done())
        Cursor::fail("bytes after the end");
    const qsizetype cols = fields->size();
    const qint64 cells = qint64(offsets->size() - had);
    // With 3 fields and 4 rows there must be 12 cells; without fields both counts must be 0. The
    // row limit is tested first, and with at most 4096 fields the product stays far within 64
    // bits.
    if (rows < 0 || rows > std::numeric_limits<int>::max() || (cols == 0 ? cells != 0 || rows != 0 : cells != rows * cols))
        Cursor::fail("cell count does not match its rows");
    return int(rows);
}

} // namespace

PacketData decodePacket(const QByteArray& packet)
{
    return decodePacketAt(packet, 0);
}

// The packet must reach from `from` to the end of the bytes. The part keeps the whole array, since
// its offsets count from the array's start, and begins at cell 0.
PacketData decodePacketAt(const QByteArray& bytes, qsizetype from)
{
    PacketData d;
    PacketData::Part part;
    d.rowCount = readPacket(bytes, from, &d.fields, &part.offsets);
    part.bytes = bytes;
    d.parts.push_back(std::move(part));
    d.partStarts.push_back(0);
    return d;
}

namespace {

// A cursor on cell i, wherever its part lies.
Cursor cursorAt(const PacketData& data, size_t i)
{
    size_t k = 0;
    // Finds the last part that starts at or before i: with starts 0, 300 and 500, cell 300 is the
    // first of the second part. An index past the end lands in the last part, where at() throws.
    if (data.parts.size() > 1)
        k = size_t(std::upper_bound(data.partStarts.begin(), data.partStarts.end(), i) - data.partStarts.begin()) - 1;
    const PacketData::Part& part = data.parts.at(k);
    Cursor c(part.bytes);
    c.seek(reinterpret_cast<const uchar*>(part.bytes.constData()) + part.offsets.at(i - data.partStarts[k]));
    return c;
}

} // namespace

// Decoded anew at each call; nothing is cached.
QVariant PacketData::cell(size_t i) const
{
    return cursorAt(*this, i).value();
}

bool cellText(const PacketData& data, size_t i, QString& out, const QString* like)
{
    // The cursor is made for this call, so after false the same cell can still be read through
    // cell().
    return cursorAt(data, i).textOrNull(out, like);
}

bool cellNumber(const PacketData& data, size_t i, CellNumber& out)
{
    return cursorAt(data, i).number(out);
}

// Adds the rows of a further packet without copying its cells. Only the number of fields is
// compared; the names and types in `into` stay in force.
void appendRows(PacketData& into, PacketData&& more)
{
    if (more.fields.size() != into.fields.size())
        throw ProtocolError("a further packet with other fields");
    if (more.rowCount == 0)
        return;
    // Without rows of its own, `into` takes over the other's parts as they are; its fields are set
    // aside because the move replaces them.
    if (into.rowCount == 0) {
        const QList<FieldDef> fields = into.fields;
        into = std::move(more);
        into.fields = fields;
        return;
    }
    const size_t base = into.cellCount();
    for (size_t k = 0; k < more.parts.size(); ++k) {
        into.parts.push_back(std::move(more.parts[k]));
        // Starts shift by the cells already there: after 300 cells, parts starting at 0 and 200
        // start at 300 and 500. The offsets need no change, as they count within their own part's
        // bytes.
        into.partStarts.push_back(base + more.partStarts[k]);
    }
    into.rowCount += more.rowCount;
}

} // namespace wire
