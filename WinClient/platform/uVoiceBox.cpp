/*
 * Binds the entries of a vendor library into one table of function pointers and wraps each of them
 * in a call that tolerates an unbound entry. LoadVoiceBoxDriver has to run first, since it fills
 * the table; InitVoiceBox then checks that the table is complete and starts the driver. The TV_
 * wrappers read the same table and convert between Qt types and the driver's plain C types, and an
 * event comes back through them as a raw record that is decoded here. The table and its library
 * are file-wide, so one driver is in use at a time.
 */
#include "uVoiceBox.h"
#include "CodePage.h"
#include "uVendorLibrary.h"
#include <memory>
#include <vector>

namespace voicebox {
namespace {

using FnVoid = void (*)();
using FnInt = int (*)();
using FnChVoid = void (*)(int);
using FnChInt = int (*)(int);
using FnChUInt = unsigned int (*)(int);
using FnChShort = short (*)();
using FnVersion = int (*)(const char*);
using FnChInt2 = void (*)(int, int);
using FnEvent = int (*)(int, void*);
using FnDial = int (*)(int, const char*, int);
using FnRecord = void (*)(int, const char*, int, int);
using FnStopRecord = void (*)(int, int, int);

// A null member means that the entry is not bound. The pointers stay valid only while the library
// they came from is loaded.
struct Entries
{
    FnVersion version = nullptr;
    FnInt initialize = nullptr;
    FnVoid disable = nullptr;
    FnChInt2 setRingBack = nullptr;
    FnChShort getChannels = nullptr;
    FnEvent getEvent = nullptr;
    FnChInt isTalk = nullptr, isBusy = nullptr, getInitState = nullptr, reInit = nullptr;
    FnChVoid offHook = nullptr, hangUp = nullptr, openLinePlay = nullptr, stopDial = nullptr;
    FnDial startDial = nullptr;
    FnRecord startRecord = nullptr;
    FnStopRecord stopRecord = nullptr;
    FnChUInt getSerial = nullptr;
};

Entries g;
std::unique_ptr<TVendorLibrary> g_library;
// The folder g_library was loaded from; a request for a different one triggers a new load.
QString g_folder;
// Libraries replaced by a load from another folder stay loaded: nothing bound from them dangles.
std::vector<std::unique_ptr<TVendorLibrary>> g_replaced;

// F is deduced from the table member, so the cast takes that member's signature. A null result
// overwrites an older pointer, so no entry of a replaced library lingers in the table.
template<class F>
void bind(F& f, const char* name)
{
    f = reinterpret_cast<F>(g_library->resolve(name));
}

} // namespace

// 255 becomes "00000000FF". 32 bits fill at most eight digits, so the first two are always zeros.
QString SerialText(quint32 Serial) { return QStringLiteral("%1").arg(Serial, 10, 16, QLatin1Char('0')).toUpper(); }

QString DecodeEventNumber(const QByteArray& Bytes46)
{
    // Cut at the first zero byte before decoding, so nothing behind it reaches the text; without a
    // zero byte all 46 bytes count.
    QByteArray b = Bytes46.left(46);
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0)
        b.truncate(nul);
    QString s = DecodeGbk(b);
    qsizetype first = 0, last = s.size();
    // Trimmed by hand because QString::trimmed removes white space but not other control
    // characters.
    while (first < last && (s[first].isSpace() || s[first].category() == QChar::Other_Control))
        ++first;
    while (last > first && (s[last - 1].isSpace() || s[last - 1].category() == QChar::Other_Control))
        --last;
    return s.mid(first, last - first);
}

TVoiceEvent DecodeEventRecord(const QByteArray& Record64)
{
    TVoiceEvent e;
    // The number field ends at byte 58 (12 + 46). A shorter record gives the default event, with
    // Channel and Code both -1.
    if (Record64.size() < 58)
        return e;
    // Little-endian: the bytes 2C 01 00 00 give 300. Each byte passes through quint8 first, or one
    // above 0x7F would be sign-extended and spoil the higher bytes.
    const auto u32 = [&](int at) {
        return qint32(quint32(quint8(Record64[at])) | quint32(quint8(Record64[at + 1])) << 8 | quint32(quint8(Record64[at + 2])) << 16
                      | quint32(quint8(Record64[at + 3])) << 24);
    };
    // Signed, so a byte of 0xFF reads as channel -1.
    e.Channel = qint8(Record64[0]);
    e.Code = u32(4);
    e.Param = u32(8);
    e.Number = DecodeEventNumber(Record64.mid(12, 46));
    return e;
}

bool IsVoiceBoxDriverPresent(const QString& Folder)
{
    return TVendorLibrary(Folder, QStringLiteral("TmA4DrvM.dll")).fileExists();
}

// Loads only when no library is loaded or the folder differs, but binds on every call. True does
// not mean that every entry was found; InitVoiceBox checks that.
bool LoadVoiceBoxDriver(const QString& Folder)
{
    if (!g_library || !g_library->isLoaded() || g_folder != Folder) {
        // Loaded by its absolute path in the program folder, never by a bare name.
        auto lib = std::make_unique<TVendorLibrary>(Folder, QStringLiteral("TmA4DrvM.dll"));
        if (!lib->load())
            return false;
        // Reached only once the new library has loaded, so a failed load leaves the old library
        // and its bindings in use.
        if (g_library)
            g_replaced.push_back(std::move(g_library));
        g_library = std::move(lib);
        g_folder = Folder;
    }
    bind(g.version, "Tma4drv_DLL_Version");
    bind(g.initialize, "TV_Initialize");
    bind(g.disable, "TV_Disable");
    bind(g.setRingBack, "TV_SetCheckRingBackCodeNum");
    bind(g.getChannels, "TV_GetChannels");
    bind(g.getEvent, "TV_GetEvent");
    bind(g.isTalk, "TV_IsTalkState");
    bind(g.offHook, "TV_OffHookCtrl");
    bind(g.hangUp, "TV_HangUpCtrl");
    bind(g.isBusy, "TV_IsDeviceBusy");
    bind(g.startDial, "TV_StartDial");
    bind(g.openLinePlay, "TV_OpenLinePlay");
    bind(g.stopDial, "TV_StopDial");
    bind(g.startRecord, "TV_StartRecordFile");
    bind(g.stopRecord, "TV_StopRecordFile");
    bind(g.getInitState, "TV_GetInitState");
    bind(g.reInit, "TV_ReInit");
    bind(g.getSerial, "TV_GetSerial");
    return true;
}

bool InitVoiceBox(const QByteArray& VersionText)
{
    // Every entry the program calls must be there; a missing one would be called later.
    const void* needed[] = {reinterpret_cast<void*>(g.version), reinterpret_cast<void*>(g.initialize), reinterpret_cast<void*>(g.disable),
                            reinterpret_cast<void*>(g.setRingBack), reinterpret_cast<void*>(g.getChannels), reinterpret_cast<void*>(g.getEvent),
                            reinterpret_cast<void*>(g.isTalk), reinterpret_cast<void*>(g.offHook), reinterpret_cast<void*>(g.hangUp),
                            reinterpret_cast<void*>(g.isBusy), reinterpret_cast<void*>(g.startDial), reinterpret_cast<void*>(g.openLinePlay),
                            reinterpret_cast<void*>(g.stopDial), reinterpret_cast<void*>(g.startRecord), reinterpret_cast<void*>(g.stopRecord),
                            reinterpret_cast<void*>(g.getInitState), reinterpret_cast<void*>(g.reInit), reinterpret_cast<void*>(g.getSerial)};
    for (const void* p : needed)
        if (!p)
            return false;
    g.version(VersionText.constData());
    // The count also bounds the channel numbers: 4 means channels 0 to 3.
    const int count = g.initialize();
    if (count < 1)
        return false;
    for (int ch = 0; ch < count; ++ch)
        g.setRingBack(ch, 2);
    return true;
}

int TV_Initialize() { return g.initialize ? g.initialize() : 0; }
void TV_Disable()
{
    if (g.disable)
        g.disable();
}
int TV_GetChannels() { return g.getChannels ? int(g.getChannels()) : -1; }
// Event is written only when the driver answers above 0; otherwise the caller's value stays as it
// was.
bool TV_GetEvent(int Channel, TVoiceEvent& Event)
{
    if (!g.getEvent)
        return false;
    // Zeroed first, so bytes the driver leaves unwritten decode as 0 and end the number text.
    char record[64] = {};
    if (g.getEvent(Channel, record) <= 0)
        return false;
    Event = DecodeEventRecord(QByteArray(record, 64));
    return true;
}
// Only the low byte of the answer counts: 0x100 reads as false.
bool TV_IsTalkState(int Channel) { return g.isTalk && (g.isTalk(Channel) & 0xFF) != 0; }
void TV_OffHookCtrl(int Channel)
{
    if (g.offHook)
        g.offHook(Channel);
}
void TV_HangUpCtrl(int Channel)
{
    if (g.hangUp)
        g.hangUp(Channel);
}
// Without the entry the line reads as busy, not as free (0).
int TV_IsDeviceBusy(int Channel) { return g.isBusy ? g.isBusy(Channel) : 1; }
int TV_StartDial(int Channel, const QString& Number)
{
    // Holds the bytes that the driver's pointer refers to until the call returns.
    const QByteArray n = EncodeGbk(Number);
    return g.startDial ? g.startDial(Channel, n.constData(), 1) : 0;
}
void TV_OpenLinePlay(int Channel)
{
    if (g.openLinePlay)
        g.openLinePlay(Channel);
}
void TV_StopDial(int Channel)
{
    if (g.stopDial)
        g.stopDial(Channel);
}
void TV_StartRecordFile(int Channel, const QString& Path)
{
    // The path goes out in the system's local encoding, unlike the dialled number, which is GBK.
    const QByteArray p = Path.toLocal8Bit();
    if (g.startRecord)
        g.startRecord(Channel, p.constData(), 0, 0);
}
void TV_StopRecordFile(int Channel)
{
    if (g.stopRecord)
        g.stopRecord(Channel, -1, 0);
}
bool TV_GetInitState(int Channel) { return g.getInitState && (g.getInitState(Channel) & 0xFF) != 0; }
bool TV_ReInit(int Channel) { return g.reInit && (g.reInit(Channel) & 0xFF) != 0; }
quint32 TV_GetSerial(int Channel) { return g.getSerial ? g.getSerial(Channel) : 0; }

} // namespace voicebox
