// Frames, messages and data packets: what goes out comes back the same, and malformed input is
// refused with ProtocolError rather than read as something else.
#include "Packet.h"
#include "Wire.h"
#include <QCborStreamWriter>
#include <gtest/gtest.h>

using namespace wire;

TEST(Wire, CallAndAnswerRoundTrip)
{
    Call c;
    c.id = 42;
    c.disp = 1223;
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
    EXPECT_FALSE(m.call.args[4].isValid());
    EXPECT_EQ(m.call.args[5].toByteArray(), QByteArray("\x00\x01", 2));

    Call byName;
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
    ASSERT_TRUE(am.answer.ret.has_value());
    EXPECT_EQ(am.answer.ret->toInt(), 5);

    const Message fm = decode(encode(Fault{3, QStringLiteral("未知方法")}));
    EXPECT_EQ(fm.kind, Kind::Fault);
    EXPECT_EQ(fm.fault.text, QStringLiteral("未知方法"));
}

TEST(Wire, PacketRoundTripThroughAnswer)
{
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
    for (const Case k : {Case{0, 3, true}, Case{3, 3, true}, Case{3, 8, false}}) {
        PacketAnswer a{7, part(k.from, k.to), k.more};
        a.part = k.more;
        const QByteArray frame = encodeHead(a) + a.packet;
        EXPECT_EQ(frame, encode(a));
        qsizetype at = -1;
        const Message m = decodeHead(frame, 0, &at);
        ASSERT_EQ(m.kind, Kind::Packet);
        EXPECT_EQ(m.packet.part, k.more);
        EXPECT_EQ(m.packet.more, k.more);
        ASSERT_GT(at, 0);
        PacketData d = decodePacketAt(frame, at);
        EXPECT_EQ(d.rowCount, k.to - k.from);
        if (first)
            all = std::move(d);
        else
            appendRows(all, std::move(d));
        first = false;
    }
    ASSERT_EQ(all.rowCount, 8);
    ASSERT_EQ(all.cellCount(), 16u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(all.cell(size_t(2 * i)).toInt(), i);
        EXPECT_EQ(all.cell(size_t(2 * i + 1)).toString(), QStringLiteral("名%1").arg(i));
    }
    PacketWriter other({{QStringLiteral("N"), FieldType::Integer, 0}});
    other.integer(1);
    EXPECT_THROW(appendRows(all, decodePacket(other.finish())), ProtocolError);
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
    EXPECT_NO_THROW(decodePacket(good));
    EXPECT_THROW(decodePacket(good.left(good.size() - 1)), ProtocolError);
    QByteArray wrongCount = good;
    wrongCount[wrongCount.size() - 1] = 5;   // claims five rows
    EXPECT_THROW(decodePacket(wrongCount), ProtocolError);
}
