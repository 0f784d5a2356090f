// The voice box's driver through the stand-in library: found and loaded only in the folder
// given, started with the ring-back setting per channel, refused when an entry is missing;
// event records decoded byte for byte (channel bytes -1 and 200, a 46-byte number without a
// terminator, control characters trimmed); calls reach the library with their arguments.
#include "uVoiceBox.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace voicebox;

namespace {

// Lays out a 64-byte event record by hand: the channel in byte 0, code and param as little-endian
// 32-bit values at 4 and 8, and the number in bytes 12 to 57. Code 30 becomes 1E 00 00 00. Bytes 1
// to 3 stay zero.
QByteArray record(int channelByte, int code, int param, const QByteArray& number)
{
    QByteArray r(64, '\0');
    r[0] = char(channelByte);
    for (int i = 0; i < 4; ++i) {
        r[4 + i] = char((code >> (8 * i)) & 0xFF);
        r[8 + i] = char((param >> (8 * i)) & 0xFF);
    }
    // Cutting the number to 46 bytes keeps the replaced and inserted lengths equal, so the record
    // stays 64 bytes long. A shorter number leaves zeros behind it, which act as its terminator.
    r.replace(12, qMin<qsizetype>(number.size(), 46), number.left(46));
    // The six Z's sit right behind the number field: a decoder that runs past 46 unterminated
    // bytes would return them as part of the number and fail the long46 case.
    r.replace(58, 6, QByteArray(6, 'Z'));
    return r;
}

// A file that cannot be opened reads as empty, so a log that was not written fails the checks on
// its content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(VoiceBox, EventRecordsDecodeByteForByte)
{
    struct Case
    {
        int channelByte;
        QByteArray number;
        int channel;
        QString expect;
    };
    const QByteArray long46(46, '7');
    // The channel byte is signed: 0xFF gives -1, and 200 gives 200 - 256 = -56. Blanks and control
    // characters go from the ends, while the quote inside 12'34 must stay.
    const Case cases[] = {
        {0, QByteArray("13800000000"), 0, QStringLiteral("13800000000")},
        {0xFF, QByteArray(" 0755\t\x01"), -1, QStringLiteral("0755")},
        {200, QByteArray(), -56, QString()},
        {3, long46, 3, QString::fromLatin1(long46)},
        {1, QByteArray("12'34"), 1, QStringLiteral("12'34")},
    };
    for (const Case& c : cases) {
        const TVoiceEvent e = DecodeEventRecord(record(c.channelByte, 30, 7, c.number));
        EXPECT_EQ(e.Channel, c.channel) << c.channelByte;
        EXPECT_EQ(e.Code, 30);
        EXPECT_EQ(e.Param, 7);
        EXPECT_EQ(e.Number, c.expect) << c.channelByte;
    }
    // The serial is shown as upper-case hex, padded with zeros to ten digits.
    EXPECT_EQ(SerialText(0x1A2B), QStringLiteral("0000001A2B"));
}

TEST(VoiceBox, LoadsFromTheFolderAndRefusesALibraryWithoutAnEntry)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state")), events = dir.filePath(QStringLiteral("events")),
                  log = dir.filePath(QStringLiteral("log"));
    qputenv("MERX_VOICEBOX_STATE", state.toLocal8Bit());
    qputenv("MERX_VOICEBOX_EVENTS", events.toLocal8Bit());
    qputenv("MERX_VOICEBOX_LOG", log.toLocal8Bit());
    QFile s(state);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("channels 2\nserial 0 1A2B\nserial 1 FFFFFFFF\ntalk 1 1\n");
    s.close();

    EXPECT_FALSE(IsVoiceBoxDriverPresent(dir.path()));
    EXPECT_FALSE(LoadVoiceBoxDriver(dir.path()));
    EXPECT_EQ(TV_GetChannels(), -1); // nothing bound, nothing called

    // A library that lacks an entry still loads; the refusal comes from InitVoiceBox, so a caller
    // has to check both results.
    EXPECT_TRUE(LoadVoiceBoxDriver(QStringLiteral(MERX_VOICEBOX_PARTIAL_FOLDER)));
    EXPECT_FALSE(InitVoiceBox());

    ASSERT_TRUE(IsVoiceBoxDriverPresent(QStringLiteral(MERX_VOICEBOX_FOLDER)));
    ASSERT_TRUE(LoadVoiceBoxDriver(QStringLiteral(MERX_VOICEBOX_FOLDER)));
    ASSERT_TRUE(InitVoiceBox(QByteArrayLiteral("http://example.invalid/")));
    EXPECT_EQ(TV_GetChannels(), 2);
    EXPECT_EQ(SerialText(TV_GetSerial(0)), QStringLiteral("0000001A2B"));
    EXPECT_EQ(TV_GetSerial(1), 0xFFFFFFFFu);
    EXPECT_TRUE(TV_IsTalkState(1));
    EXPECT_FALSE(TV_IsTalkState(0));

    QFile e(events);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    // The second number is written as x: and 92 hex digits, which stand for 46 letters A and fill
    // the number field to its last byte.
    e.write("1 30 0 13912345678\n200 32 0 x:" + QByteArray(46, 'A').toHex() + "\n");
    e.close();
    TVoiceEvent ev;
    // The event read with argument 0 belongs to channel 1, so the channel must be taken from the
    // record. Two lines give two events, and the third read returns false.
    ASSERT_TRUE(TV_GetEvent(0, ev));
    EXPECT_EQ(ev.Channel, 1);
    EXPECT_EQ(ev.Number, QStringLiteral("13912345678"));
    ASSERT_TRUE(TV_GetEvent(1, ev));
    EXPECT_EQ(ev.Channel, -56);
    EXPECT_EQ(ev.Number, QString(46, QLatin1Char('A'))); // all 46 bytes, no terminator read past
    EXPECT_FALSE(TV_GetEvent(0, ev));

    TV_OffHookCtrl(1);
    EXPECT_EQ(TV_StartDial(0, QStringLiteral("5551234")), 1);
    TV_StartRecordFile(0, dir.filePath(QStringLiteral("a.wav")));
    TV_StopRecordFile(0);
    TV_HangUpCtrl(1);
    const QByteArray calls = readAll(log);
    // Order matters here: the version call with the address comes first, then initialisation, then
    // the ring-back setting 2 for channels 0 and 1.
    EXPECT_TRUE(calls.startsWith("Tma4drv_DLL_Version http://example.invalid/\nTV_Initialize\nTV_SetCheckRingBackCodeNum 0 2\n"
                                 "TV_SetCheckRingBackCodeNum 1 2\n"))
        << calls.toStdString();
    EXPECT_TRUE(calls.contains("TV_OffHookCtrl 1\nTV_StartDial 0 5551234 1\n"));
    // The test passes just the channel to TV_StopRecordFile; the logged -1 and 0 are filled in on
    // the way to the library.
    EXPECT_TRUE(calls.contains("TV_StopRecordFile 0 -1 0\nTV_HangUpCtrl 1\n"));
    EXPECT_TRUE(readAll(dir.filePath(QStringLiteral("a.wav"))).startsWith("RIFF"));
}
