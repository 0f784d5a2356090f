// Frames, messages and data packets: what goes out comes back the same, and malformed input is
// refused with ProtocolError rather than read as something else.
#include "Packet.h"
#include "PacketText.h"
#include "Wire.h"
#include <QCborStreamWriter>
#include <QDateTime>
#include <QFloat16>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <optional>

using namespace wire;

// Each message here goes through encode and straight back through decode. The call c and its
// decoded form m are used again further down, where the reference positions are tested, so a
// change to c's arguments also shifts what those checks expect.
TEST(Wire, CallAndAnswerRoundTrip)
{
    Call c;
    c.id = 42;
    c.disp = 1223;
    // One argument for each kind of wire value: text, integer, double, bool, null and bytes. The
    // byte array is given its length because it begins with a zero byte, at which a plain C string
    // would end.
    c.args = {QStringLiteral("SELECT '中文'"), qint64(-7), 2.5, true, QVariant(), QByteArray("\x00\x01", 2)};
    const Message m = decode(encode(c));
    ASSERT_EQ(m.kind, Kind::Call);
    EXPECT_EQ(m.call.id, 42);
    EXPECT_EQ(m.call.disp, 1223);
    ASSERT_EQ(m.call.args.size(), 6);
    EXPECT_EQ(m.call.args[0].toString(), QStringLiteral("SELECT '中文'"));
    EXPECT_EQ(m.call.args[1].toLongLong(), -7);
    EXPECT_DOUBLE_EQ(m.call.args[2].toDouble(), 2.5);
    EXPECT_TRUE(m.call.args[3].toBool());
    // A null comes back as an invalid variant, not as 0 or an empty text, so validity is what has
    // to be checked.
    EXPECT_FALSE(m.call.args[4].isValid());
    EXPECT_EQ(m.call.args[5].toByteArray(), QByteArray("\x00\x01", 2));

    Call byName;
    // disp stays 0 here, which marks a call made by name.
    byName.id = 1;
    byName.name = QStringLiteral("ConnectDb");
    byName.args = {QStringLiteral("MV"), 0};
    EXPECT_EQ(decode(encode(byName)).call.name, QStringLiteral("ConnectDb"));

    Answer a;
    a.id = 42;
    a.args = {QStringLiteral("x"), 0};
    a.ret = qint64(5);
    const Message am = decode(encode(a));
    ASSERT_EQ(am.kind, Kind::Answer);
    // This has to stop the test when the result is missing, because the next line dereferences the
    // optional.
    ASSERT_TRUE(am.answer.ret.has_value());
    EXPECT_EQ(am.answer.ret->toInt(), 5);

    // An answer read back in part: nulls first, between and last keep their places, and an empty
    // text stays a text.
    Answer part;
    part.id = 43;
    part.args = {QVariant(), qint64(17), QVariant(), QVariant(), QString(), QStringLiteral("行"), QVariant()};
    const Message pm = decode(encode(part));
    ASSERT_EQ(pm.answer.args.size(), 7);
    for (const int k : {0, 2, 3, 6})
        EXPECT_FALSE(pm.answer.args[k].isValid()) << k;
    EXPECT_EQ(pm.answer.args[1].toLongLong(), 17);
    // The type is checked rather than the text, since an invalid variant's toString() is empty too
    // and a text lost to null would go unnoticed.
    EXPECT_EQ(pm.answer.args[4].typeId(), QMetaType::QString);
    EXPECT_EQ(pm.answer.args[5].toString(), QStringLiteral("行"));

    // The by-reference positions a caller reads back travel with the call; a call without them
    // has none (every argument comes back), and an empty list is a list.
    Call withRefs = c;
    // The positions index the six arguments of c: 1 is the integer -7 and 5 is the byte array.
    withRefs.refs = QList<int>{1, 5};
    const Message rm = decode(encode(withRefs));
    ASSERT_TRUE(rm.call.refs.has_value());
    EXPECT_EQ(*rm.call.refs, (QList<int>{1, 5}));
    // Naming positions does not thin out the call itself: all six arguments still travel to the
    // server.
    EXPECT_EQ(rm.call.args.size(), 6);
    EXPECT_FALSE(m.call.refs.has_value());
    // Empty and absent must stay apart on the wire: an empty list asks for no argument back, while
    // no list at all asks for every one.
    withRefs.refs = QList<int>();
    ASSERT_TRUE(decode(encode(withRefs)).call.refs.has_value());
    EXPECT_TRUE(decode(encode(withRefs)).call.refs->isEmpty());

    const Message fm = decode(encode(Fault{3, QStringLiteral("未知方法")}));
    EXPECT_EQ(fm.kind, Kind::Fault);
    EXPECT_EQ(fm.fault.text, QStringLiteral("未知方法"));
}

// Calls and answers are written by hand: byte for byte what the general CBOR writer gives for the
// same message, so either side may be older than the other.
TEST(Wire, CallsAreWrittenAsTheCborWriterWritesThem)
{
    // The integers sit on both sides of CBOR's size steps: 23 is the last to fit in the head byte,
    // 24 needs one more byte, 300 two, 70000 four and 2^40 eight. The 300-character text does the
    // same for a length, which no longer fits in one byte. Later checks pick entries by position,
    // so new values belong at the end.
    const QVariantList args = {QStringLiteral("SELECT '中文'"), QString(), qint64(-7), qint64(23), qint64(24), qint64(300),
                               qint64(70000), qint64(1) << 40, std::numeric_limits<qint64>::min(), 2.5, -0.0, 1e300, true,
                               false, QVariant(), QByteArray("\x00\x01", 2), QByteArray(), QVariant::fromValue(quint64(1) << 63),
                               QDate(2026, 1, 2), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), QString(300, QLatin1Char('x'))};
    // Builds the expected bytes with Qt's own writer, keys in ascending order. The values go
    // through the shared writeValue, so a mismatch points at how encode writes a value or at the
    // map and list around it.
    auto reference = [&](int kind, qint64 id, int disp, const std::optional<QVariant>& ret) {
        QByteArray out;
        QCborStreamWriter w(&out);
        // Kind, id and arguments make three entries, and a dispatch number or a result makes a
        // fourth. Passing both would need five, but the calls below have no result and the answers
        // pass 0 for disp.
        w.startMap(ret ? 4 : disp ? 4 : 3);
        w.append(qint64(kKind)); w.append(qint64(kind));
        w.append(qint64(kId)); w.append(id);
        if (disp) {
            w.append(qint64(kDisp)); w.append(qint64(disp));
        }
        w.append(qint64(kArgs));
        // The count goes into the array's head. An array opened without a count would hold the
        // same values but differ in its bytes, and the comparison is of bytes.
        w.startArray(args.size());
        for (const QVariant& a : args)
            writeValue(w, a);
        w.endArray();
        if (ret) {
            w.append(qint64(kRet));
            writeValue(w, *ret);
        }
        w.endMap();
        return out;
    };
    Call c;
    c.id = 1234567;
    c.disp = 1223;
    c.args = args;
    EXPECT_EQ(encode(c).toHex(), reference(int(Kind::Call), c.id, c.disp, std::nullopt).toHex());
    Answer a;
    a.id = 99;
    a.args = args;
    a.ret = -5.25;
    EXPECT_EQ(encode(a).toHex(), reference(int(Kind::Answer), a.id, 0, a.ret).toHex());
    // Without a result the key has to vanish from the map, which drops from four entries to three;
    // a null written in its place would be a different message.
    a.ret.reset();
    EXPECT_EQ(encode(a).toHex(), reference(int(Kind::Answer), a.id, 0, std::nullopt).toHex());
    const Message back = decode(encode(c));
    ASSERT_EQ(back.call.args.size(), args.size());
    // Positions 8 and 20 of args are the smallest 64-bit integer and the 300-character text.
    EXPECT_EQ(back.call.args[8].toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(back.call.args[20].toString(), QString(300, QLatin1Char('x')));
}

// The reader takes every form a CBOR writer may choose (indefinite lengths, texts in chunks,
// shorter floats) and refuses a text that is not UTF-8.
TEST(Wire, MessagesInOtherCborFormsAreRead)
{
    QByteArray out;
    {
        // The writer has a block of its own so that it is gone before out is edited by hand below.
        QCborStreamWriter w(&out);
        // With no count given, the map is of indefinite length and ends with a break byte; the
        // same goes for the array inside it.
        w.startMap();
        w.append(qint64(kKind)); w.append(qint64(Kind::Call));
        w.append(qint64(kId)); w.append(qint64(7));
        w.append(qint64(kDisp)); w.append(qint64(1223));
        w.append(qint64(kArgs));
        w.startArray();
        w.append(qfloat16(1.5f));
        w.append(0.25f);
        // QCborNegativeInteger holds the absolute value, so 2^63 here stands for -2^63, the
        // smallest number a qint64 can hold.
        w.append(QCborNegativeInteger(quint64(1) << 63));
        w.endArray();
        w.endMap();
    }
    // A text in two chunks as the last argument, inside the indefinite list.
    out.insert(out.size() - 2, QByteArray("\x7f\x62\xe4\xb8\x61\xad\xff", 7));
    const Message m = decode(out);
    ASSERT_EQ(m.kind, Kind::Call);
    EXPECT_EQ(m.call.id, 7);
    // Three arguments come from the writer. The fourth was inserted before the last two bytes, the
    // breaks that close the array and the map, and so landed inside the array.
    ASSERT_EQ(m.call.args.size(), 4);
    EXPECT_DOUBLE_EQ(m.call.args[0].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(m.call.args[1].toDouble(), 0.25);
    EXPECT_EQ(m.call.args[2].toLongLong(), std::numeric_limits<qint64>::min());
    // The character's three UTF-8 bytes are split two and one between the chunks, so it can be
    // read only if the chunks are joined before the text is decoded.
    EXPECT_EQ(m.call.args[3].toString(), QStringLiteral("中"));

    Call c;
    c.id = 1;
    c.disp = 1223;
    c.args = {QStringLiteral("ab")};
    QByteArray bad = encode(c);
    // The arguments come last in the frame, so its final two bytes are the text's "a" and "b".
    // This overwrites the "a", and "b" cannot continue the sequence that 0xc3 begins.
    bad[bad.size() - 2] = char(0xc3);   // a lead byte without its continuation
    EXPECT_THROW(decode(bad), ProtocolError);
}

TEST(Wire, PacketRoundTripThroughAnswer)
{
    // Cells are written row after row with no row marker. With two fields, the four cells below
    // make two rows, and cell(2) is the first field of the second row.
    PacketWriter w({{QStringLiteral("SelfID"), FieldType::String, 25}, {QStringLiteral("数量"), FieldType::Float, 0}});
    w.text(QStringLiteral("00001"));
    w.real(1.5);
    w.textUtf8("00002", 5);
    w.null();
    const QByteArray packet = w.finish();
    const Message m = decode(encode(PacketAnswer{9, packet}));
    ASSERT_EQ(m.kind, Kind::Packet);
    const PacketData d = decodePacket(m.packet.packet);
    ASSERT_EQ(d.fields.size(), 2);
    EXPECT_EQ(d.fields[1].name, QStringLiteral("数量"));
    EXPECT_EQ(d.fields[0].size, 25);
    EXPECT_EQ(d.rowCount, 2);
    EXPECT_EQ(d.cell(2).toString(), QStringLiteral("00002"));
    EXPECT_FALSE(d.cell(3).isValid());

    // A packet with no fields and no rows is still well formed and decodes without an exception.
    const PacketData empty = decodePacket(emptyPacket());
    EXPECT_EQ(empty.rowCount, 0);
    EXPECT_TRUE(empty.fields.isEmpty());
}

// An answer in parts: each frame's packet is decoded where it lies in the frame, and the parts'
// rows join in order without being copied together; parts of other fields are refused.
TEST(Wire, AnswerInParts)
{
    Fetch f{7, QStringLiteral("QueryProvider")};
    f.parts = true;
    const Message fm = decode(encode(f));
    ASSERT_EQ(fm.kind, Kind::Fetch);
    EXPECT_TRUE(fm.fetch.parts);
    EXPECT_FALSE(decode(encode(Fetch{7, QStringLiteral("QueryProvider")})).fetch.parts);

    const QList<FieldDef> fields{{QStringLiteral("N"), FieldType::Integer, 0}, {QStringLiteral("名称"), FieldType::String, 20}};
    // Writes the rows from `from` up to but not including `to`. When the two are equal, the packet
    // has its fields but no rows.
    auto part = [&](int from, int to) {
        PacketWriter w(fields);
        for (int i = from; i < to; ++i) {
            w.integer(i);
            w.text(QStringLiteral("名%1").arg(i));
        }
        return w.finish();
    };
    struct Case
    {
        int from, to;
        bool more;
    };
    PacketData all;
    bool first = true;
    // The parts bring 3, 0 and 5 rows, numbered 0 to 7. The middle one checks that a part without
    // rows joins without disturbing the order.
    for (const Case k : {Case{0, 3, true}, Case{3, 3, true}, Case{3, 8, false}}) {
        PacketAnswer a{7, part(k.from, k.to), k.more};
        a.part = k.more;
        // The head and the untouched packet together are the whole body; the 4-byte length is not
        // part of it, as decodeHead expects the body alone.
        const QByteArray frame = encodeHead(a) + a.packet;
        EXPECT_EQ(frame, encode(a));
        qsizetype at = -1;
        const Message m = decodeHead(frame, 0, &at);
        ASSERT_EQ(m.kind, Kind::Packet);
        EXPECT_EQ(m.packet.part, k.more);
        EXPECT_EQ(m.packet.more, k.more);
        // The packet can't start at 0, because the map's head and the earlier entries come before
        // it.
        ASSERT_GT(at, 0);
        PacketData d = decodePacketAt(frame, at);
        EXPECT_EQ(d.rowCount, k.to - k.from);
        // The first part is taken whole, which gives `all` the fields that later parts must match.
        if (first)
            all = std::move(d);
        else
            appendRows(all, std::move(d));
        first = false;
    }
    ASSERT_EQ(all.rowCount, 8);
    ASSERT_EQ(all.cellCount(), 16u);
    for (int i = 0; i < 8; ++i) {
        // Row i has its number in cell 2i and its name in cell 2i + 1: row 3, the first of the
        // last part, is cells 6 and 7. The loop's frame variables are gone by now, so the joined
        // data must keep alive the bytes it reads.
        EXPECT_EQ(all.cell(size_t(2 * i)).toInt(), i);
        EXPECT_EQ(all.cell(size_t(2 * i + 1)).toString(), QStringLiteral("名%1").arg(i));
        // Read in place, each cell is looked for in its own part.
        CellNumber n;
        ASSERT_TRUE(cellNumber(all, size_t(2 * i), n));
        EXPECT_EQ(n.integer, i);
        EXPECT_FALSE(cellNumber(all, size_t(2 * i + 1), n));
    }
    PacketWriter other({{QStringLiteral("N"), FieldType::Integer, 0}});
    other.integer(1);
    EXPECT_THROW(appendRows(all, decodePacket(other.finish())), ProtocolError);
    // The refused part has to leave the rows already joined as they were.
    EXPECT_EQ(all.rowCount, 8);
}

TEST(Wire, MalformedMessagesAreRefused)
{
    Call c;
    c.id = 1;
    c.disp = 1223;
    c.args = {QStringLiteral("x"), 0};
    const QByteArray good = encode(c);
    QByteArray unknownKey;
    {
        QCborStreamWriter w(&unknownKey);
        w.startMap(2);
        w.append(0); w.append(2);
        w.append(99); w.append(1);
        w.endMap();
    }
    // A dispatch number (or kind) beyond 32 bits is refused, never cut to one that exists.
    auto withNumber = [](int key, qint64 value) {
        QByteArray out;
        QCborStreamWriter w(&out);
        w.startMap(4);
        w.append(qint64(kKind)); w.append(key == kKind ? value : qint64(Kind::Call));
        w.append(qint64(kId)); w.append(qint64(1));
        w.append(qint64(key)); w.append(key == kKind ? qint64(1223) : value);
        w.append(qint64(kArgs)); w.startArray(0); w.endArray();
        w.endMap();
        return out;
    };
    auto refsOf = [&](qint64 position) {
        QByteArray out = good;
        // A small map keeps its entry count in the low bits of its first byte, so adding 1 turns
        // four entries into five. The map has no end marker, so the pair appended after it becomes
        // the fifth entry.
        out[0] = char(out[0] + 1);
        QByteArray tail;
        QCborStreamWriter w(&tail);
        w.append(qint64(kRefs));
        w.startArray(1);
        w.append(position);
        w.endArray();
        return out + tail;
    };
    // The numbers beyond 32 bits are chosen to look valid once cut: 1223 + 2^32 has 1223 in its
    // low 32 bits, and the kind would become 2, a Call.
    const QList<QPair<const char*, QByteArray>> cases = {
        {"dispatch number beyond 32 bits", withNumber(kDisp, 1223 + (qint64(1) << 32))},
        {"negative dispatch number beyond 32 bits", withNumber(kDisp, -(qint64(1) << 40))},
        {"kind beyond 32 bits", withNumber(kKind, qint64(Kind::Call) + (qint64(1) << 32))},
        {"bytes after the item", good + QByteArray("\x00", 1)},
        {"a second item after the first", good + good},
        {"empty", QByteArray()},
        {"garbage", QByteArray("\xff\xfe\x00garbage", 10)},
        {"truncated", good.left(good.size() - 3)},
        {"not a map", QByteArray("\x83\x01\x02\x03", 4)},
        {"unknown key", unknownKey},
        {"text where an integer belongs", QByteArray("\xa1\x00\x61x", 4)},
        {"a negative reference position", refsOf(-1)},
        {"a reference position beyond 32 bits", refsOf(qint64(1) << 33)},
        {"a reference list that is no list", [&] {
             QByteArray out = good;
             out[0] = char(out[0] + 1);   // one more entry in the map
             // 0x0d is the key 13, kRefs, and 0x05 the plain integer 5 where a list belongs.
             return out + QByteArray("\x0d\x05", 2);
         }()},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_THROW(decode(bytes), ProtocolError) << name;
}

TEST(Wire, MalformedPacketsAreRefused)
{
    PacketWriter w({{QStringLiteral("A"), FieldType::String, 0}, {QStringLiteral("B"), FieldType::String, 0}});
    w.text(QStringLiteral("a"));
    EXPECT_THROW(w.finish(), ProtocolError);   // half a row

    const QByteArray good = [] {
        PacketWriter p({{QStringLiteral("A"), FieldType::Integer, 0}});
        p.integer(1);
        return p.finish();
    }();
    // Shows that the unchanged packet is accepted, so the refusals below come from the damage done
    // to it.
    EXPECT_NO_THROW(decodePacket(good));
    EXPECT_THROW(decodePacket(good.left(good.size() - 1)), ProtocolError);
    QByteArray wrongCount = good;
    // The row count is the packet's last byte, and a number this small is its own CBOR encoding.
    // The packet still holds one cell of one field, so a count of five contradicts it.
    wrongCount[wrongCount.size() - 1] = 5;   // claims five rows
    EXPECT_THROW(decodePacket(wrongCount), ProtocolError);
}

// A number cell read in place gives what the cell's value gives, whatever its CBOR form; every
// other cell is left to the value.
TEST(Wire, NumberCellsReadInPlaceAsTheirValues)
{
    // `write` puts a single cell into the packet, `number` says whether cellNumber should accept
    // it, and `whole` whether it should come back as an integer rather than a real.
    struct Case
    {
        const char* what;
        std::function<void(PacketWriter&)> write;
        bool number, whole;
    };
    const Case cases[] = {
        {"0", [](PacketWriter& w) { w.integer(0); }, true, true},
        {"23", [](PacketWriter& w) { w.integer(23); }, true, true},
        {"24 (one byte after the head)", [](PacketWriter& w) { w.integer(24); }, true, true},
        {"70000", [](PacketWriter& w) { w.integer(70000); }, true, true},
        {"-1", [](PacketWriter& w) { w.integer(-1); }, true, true},
        {"-300", [](PacketWriter& w) { w.integer(-300); }, true, true},
        {"largest", [](PacketWriter& w) { w.integer(std::numeric_limits<qint64>::max()); }, true, true},
        {"smallest", [](PacketWriter& w) { w.integer(std::numeric_limits<qint64>::min()); }, true, true},
        {"2.5", [](PacketWriter& w) { w.real(2.5); }, true, false},
        {"-0.1", [](PacketWriter& w) { w.real(-0.1); }, true, false},
        {"1e300", [](PacketWriter& w) { w.real(1e300); }, true, false},
        {"text 12", [](PacketWriter& w) { w.text(QStringLiteral("12")); }, false, false},
        {"null", [](PacketWriter& w) { w.null(); }, false, false},
        {"true", [](PacketWriter& w) { w.boolean(true); }, false, false},
        {"bytes", [](PacketWriter& w) { w.bytes("\x01", 1); }, false, false},
    };
    for (const Case& k : cases) {
        // The field is declared Float for every case, integers and texts included, so it is the
        // form of the cell that decides the outcome and not the declared type.
        PacketWriter w({{QStringLiteral("V"), FieldType::Float, 0}});
        k.write(w);
        const PacketData d = decodePacket(w.finish());
        CellNumber n;
        ASSERT_EQ(cellNumber(d, 0, n), k.number) << k.what;
        if (!k.number)
            continue;
        const QVariant v = d.cell(0);
        EXPECT_EQ(n.whole, k.whole) << k.what;
        // The real value is filled in for whole numbers too: 70000 gives both the integer 70000
        // and the real 70000.0.
        EXPECT_EQ(n.real, v.toDouble()) << k.what;
        if (k.whole)
            EXPECT_EQ(n.integer, v.toLongLong()) << k.what;
    }
    // Half and single width, as another writer may send them: the double cell's 9 bytes (its
    // head and 8 bytes, before the list's end and the row count) swapped for the shorter form.
    for (const auto& [form, value] : {std::pair{QByteArray("\xf9\x3e\x00", 3), 1.5}, std::pair{QByteArray("\xfa\x3e\x80\x00\x00", 5), 0.25}}) {
        PacketWriter w({{QStringLiteral("V"), FieldType::Float, 0}});
        w.real(0);
        QByteArray bytes = w.finish();
        // Nine bytes of cell, one for the list's end and one for the row count make 11. If the
        // packet's layout changes, the test stops here instead of patching the wrong bytes.
        ASSERT_EQ(uchar(bytes[bytes.size() - 11]), 0xfb);
        // The list is closed by an end marker and carries no length, so a shorter cell needs no
        // other byte adjusted.
        bytes.replace(bytes.size() - 11, 9, form);
        const PacketData d = decodePacket(bytes);
        CellNumber n;
        ASSERT_TRUE(cellNumber(d, 0, n));
        EXPECT_FALSE(n.whole);
        // 1.5 and 0.25 are exact in half and single width, so widening them to double loses
        // nothing and an exact comparison holds.
        EXPECT_EQ(n.real, value);
        EXPECT_EQ(d.cell(0).toDouble(), value);
    }
}
