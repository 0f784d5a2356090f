#pragma once
// The wire between Merxdesk and TarvoServer: a frame is a 4-byte big-endian length and one CBOR item.
//
// Messages are CBOR maps with small integer keys (see Key). A call names the method by dispatch
// number or by name and carries positional arguments; the answer returns every argument as the
// server left it (the by-reference outputs) and an optional function result, or a fault text.
// A fetch asks for the data packet prepared for a provider on this connection.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <stdexcept>

class QCborStreamReader;

namespace wire {

constexpr int kProtocolVersion = 1;
constexpr quint32 kDefaultMaxFrame = 256u * 1024u * 1024u;

enum class Kind : int { Hello = 1, Call = 2, Answer = 3, Fetch = 4, Packet = 5, Fault = 6 };

// Map keys of a message.
enum Key : int { kKind = 0, kId = 1, kDisp = 2, kName = 3, kArgs = 4, kRet = 5, kFault = 6, kProvider = 7, kPacket = 8, kProto = 9, kRows = 10, kMore = 11, kParts = 12, kRefs = 13 };

struct ProtocolError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Hello
{
    int protocol = kProtocolVersion;
    QString peer;                 // "Merxdesk" or "TarvoServer"
};

struct Call
{
    qint64 id = 0;
    int disp = 0;                 // 0 when called by name
    QString name;
    QVariantList args;
    // The positions of the by-reference arguments the caller reads back. With them, the answer
    // carries those arguments as the server left them and null in every other place (a row
    // save's seventy values are not sent back to be thrown away); without them, every argument.
    std::optional<QList<int>> refs;
};

struct Answer
{
    qint64 id = 0;
    QVariantList args;            // the by-reference values as the server left them
    std::optional<QVariant> ret;  // the function result, where the method has one
};

struct Fault
{
    qint64 id = 0;
    QString text;
};

// A fetch takes every row prepared for the provider, or with maxRows > 0 at most that many: from
// the first row, or with next from where the provider's last fetch ended.
struct Fetch
{
    qint64 id = 0;
    QString provider;
    int maxRows = 0;
    bool next = false;
    // The asker takes an answer of every row in several frames (PacketAnswer::part), so it reads
    // the first rows while the server still steps the rest.
    bool parts = false;
};

// A fetch answer carries an already encoded data packet (see Packet.h), embedded as is.
struct PacketAnswer
{
    qint64 id = 0;
    QByteArray packet;
    bool more = false;            // the provider has rows after these
    bool part = false;            // a further frame of this answer follows (a packet or a fault)
};

// A decoded message: exactly one of the members is meaningful, as kind says.
struct Message
{
    Kind kind = Kind::Hello;
    Hello hello;
    Call call;
    Answer answer;
    Fault fault;
    Fetch fetch;
    PacketAnswer packet;
};

QByteArray encode(const Hello&);
QByteArray encode(const Call&);
QByteArray encode(const Answer&);
QByteArray encode(const Fault&);
QByteArray encode(const Fetch&);
QByteArray encode(const PacketAnswer&);
// A packet answer's frame up to its packet: the frame is this head followed by m.packet (which
// is not read), so a large packet can be sent from where it lies.
QByteArray encodeHead(const PacketAnswer& m);

// Decodes one frame's body; throws ProtocolError on anything malformed. Given the body to keep,
// a packet answer's packet is the body's own buffer, not a copy.
Message decode(const QByteArray& body);
Message decode(QByteArray&& body);
// Decodes a frame's body that fills `buf` from `from` on, leaving a packet answer's packet where
// it lies: *packetAt says where it starts in buf (-1 for other messages).
Message decodeHead(const QByteArray& buf, qsizetype from, qsizetype* packetAt);

// Values on the wire: null, bool, 64-bit integer, double, text, bytes. Anything else is refused.
bool isWireValue(const QVariant& v);

// A variant's number read where it lies when it holds one of that kind, else converted as
// QVariant converts it: Qt's general conversion costs more per value than the rest of a call's
// encoding, and a row save carries some seventy values.
inline qint64 integerOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::Int: return *static_cast<const int*>(v.constData());
    default: return v.toLongLong();
    }
}
inline double realOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Int: return double(*static_cast<const int*>(v.constData()));
    default: return v.toDouble();
    }
}
// Whether a text is all ASCII (ids, codes, figures): its UTF-8 is then its characters as bytes.
inline bool isAscii(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Low-level helpers shared with the packet codec.
void writeValue(class QCborStreamWriter& w, const QVariant& v);
QVariant readValue(QCborStreamReader& r);

} // namespace wire
