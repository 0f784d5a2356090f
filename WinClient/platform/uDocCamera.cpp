/*
 * Drives a document camera through function pointers bound from a bridge library. Open loads the
 * library, looks up every entry and sets d once none is absent, so a non-null d means that all
 * pointers can be called. The other methods rest on that one test: with d null the commands do
 * nothing and the queries return an empty list, 0 or false. A later Open drops the current binding
 * before it tries the new one.
 */
#include "uDocCamera.h"
#include "uVendorLibrary.h"
#include <QFileInfo>

namespace doccamera {

namespace {

using FnVoid = void (*)();
using FnInt = int (*)();
using FnIntInt = int (*)(int);
using FnSet = void (*)(int);
// Writes the device's name as UTF-8 into the buffer (at most Size bytes with the terminator).
using FnName = int (*)(int, char*, int);
using FnCapture = int (*)(const char*);

} // namespace

QString LibraryName() { return QStringLiteral("DocCamera.dll"); }

// Capability 0 or 1 gives two items, the first and the last. 2 gives eight, with A4 at position 1;
// 8 gives nine, where A3 takes position 1 and moves A4 to 2. A position therefore has no fixed
// meaning without the capability it was built for.
QStringList ScanSizeItems(int Capability)
{
    QStringList items{QStringLiteral("All")};
    if (Capability > 1) {
        if (Capability == 8)
            items << QStringLiteral("A3");
        items << QStringLiteral("A4") << QStringLiteral("A5") << QStringLiteral("A6") << QStringLiteral("A7") << QStringLiteral("名片")
              << QStringLiteral("身份证");
    }
    items << QStringLiteral("自定义");
    return items;
}

// Keeps the library together with the pointers into it, so both live and go as one. The pointer
// types must match the bridge's entries exactly, since the cast in Open checks nothing.
struct TDocCamera::Impl
{
    std::unique_ptr<TVendorLibrary> lib;
    FnInt deviceCount = nullptr, resolutionCount = nullptr, scanSizeCapability = nullptr;
    FnName deviceName = nullptr;
    FnIntInt resolutionWidth = nullptr, resolutionHeight = nullptr;
    FnSet selectDevice = nullptr, selectResolution = nullptr, selectScanSize = nullptr, selectRotation = nullptr,
          selectColorMode = nullptr, setAutoCrop = nullptr, setRemoveBackground = nullptr;
    FnVoid startVideo = nullptr, stopVideo = nullptr, showProperties = nullptr, zoomIn = nullptr, zoomOut = nullptr;
    FnCapture capture = nullptr;
};

TDocCamera::TDocCamera() = default;
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TDocCamera::~TDocCamera() = default;

bool TDocCamera::Open(const QString& Folder)
{
    // Resetting first means that any failure below leaves the camera closed, even if it was open
    // before.
    d.reset();
    auto lib = std::make_unique<TVendorLibrary>(Folder, LibraryName());
    if (!lib->fileExists()) {
        m_error = QStringLiteral("没有找到高拍仪的驱动程序（%1），请先安装高拍仪。").arg(LibraryName());
        return false;
    }
    if (!lib->load()) {
        m_error = QStringLiteral("高拍仪的驱动程序（%1）不能加载：%2").arg(LibraryName(), lib->errorString());
        return false;
    }
    auto impl = std::make_unique<Impl>();
    QStringList missing;
    // Takes each pointer by reference and casts the looked-up address to that field's own type, so
    // one helper serves all the signatures. It notes an absent name and carries on instead of
    // stopping.
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->resolve(name));
        if (!fn)
            missing << QString::fromLatin1(name);
    };
    bind(impl->deviceCount, "DC_DeviceCount");
    bind(impl->deviceName, "DC_DeviceName");
    bind(impl->selectDevice, "DC_SelectDevice");
    bind(impl->resolutionCount, "DC_ResolutionCount");
    bind(impl->resolutionWidth, "DC_ResolutionWidth");
    bind(impl->resolutionHeight, "DC_ResolutionHeight");
    bind(impl->selectResolution, "DC_SelectResolution");
    bind(impl->scanSizeCapability, "DC_ScanSizeCapability");
    bind(impl->selectScanSize, "DC_SelectScanSize");
    bind(impl->selectRotation, "DC_SelectRotation");
    bind(impl->selectColorMode, "DC_SelectColorMode");
    bind(impl->setAutoCrop, "DC_SetAutoCrop");
    bind(impl->setRemoveBackground, "DC_SetRemoveBackground");
    bind(impl->startVideo, "DC_StartVideo");
    bind(impl->stopVideo, "DC_StopVideo");
    bind(impl->showProperties, "DC_ShowProperties");
    bind(impl->zoomIn, "DC_ZoomIn");
    bind(impl->zoomOut, "DC_ZoomOut");
    bind(impl->capture, "DC_Capture");
    // Since all entries were tried, the message lists every absent one, joined by commas. impl and
    // lib are dropped on return, and d stays null.
    if (!missing.isEmpty()) {
        m_error = QStringLiteral("高拍仪的驱动程序（%1）缺少功能：%2").arg(LibraryName(), missing.join(QStringLiteral(", ")));
        return false;
    }
    // The library moves into impl before impl becomes d, so the object never holds pointers
    // without their library.
    impl->lib = std::move(lib);
    d = std::move(impl);
    m_error.clear();
    return true;
}

bool TDocCamera::IsOpen() const { return d != nullptr; }

QStringList TDocCamera::DeviceNames() const
{
    QStringList names;
    if (!d)
        return names;
    const int n = d->deviceCount();
    for (int i = 0; i < n; ++i) {
        // The buffer starts as zeros and its last byte is set to zero again after the call, so a
        // name of 255 bytes or more still ends inside it. A device that gives no name adds an
        // empty string, which keeps list positions equal to device indexes.
        char buf[256] = {};
        d->deviceName(i, buf, int(sizeof buf));
        buf[sizeof buf - 1] = '\0';
        names << QString::fromUtf8(buf);
    }
    return names;
}

QList<TResolution> TDocCamera::Resolutions() const
{
    QList<TResolution> list;
    if (!d)
        return list;
    const int n = d->resolutionCount();
    // The position in the list is the bridge's own resolution index; a count of 0 or less gives an
    // empty list.
    for (int i = 0; i < n; ++i)
        list.append({d->resolutionWidth(i), d->resolutionHeight(i)});
    return list;
}

// A closed camera reports 0, for which ScanSizeItems offers just its two fixed items.
int TDocCamera::ScanSizeCapability() const { return d ? d->scanSizeCapability() : 0; }

// Stamps out one setter per line below. The index goes to the bridge unchecked, so its range is
// the caller's duty.
#define MERX_DC_SET(Method, Fn)         \
    void TDocCamera::Method(int Index)  \
    {                                   \
        if (d)                          \
            d->Fn(Index);               \
    }
MERX_DC_SET(SelectDevice, selectDevice)
MERX_DC_SET(SelectResolution, selectResolution)
MERX_DC_SET(SelectScanSize, selectScanSize)
MERX_DC_SET(SelectRotation, selectRotation)
MERX_DC_SET(SelectColorMode, selectColorMode)
#undef MERX_DC_SET

void TDocCamera::SetAutoCrop(bool On)
{
    // On is sent as -1, all bits set, and off as 0; passing the bool directly would send 1.
    if (d)
        d->setAutoCrop(On ? -1 : 0);
}
void TDocCamera::SetRemoveBackground(bool On)
{
    if (d)
        d->setRemoveBackground(On ? -1 : 0);
}

// The same pattern for the commands without an argument: each one is ignored while the camera is
// closed.
#define MERX_DC_CALL(Method, Fn) \
    void TDocCamera::Method()    \
    {                            \
        if (d)                   \
            d->Fn();             \
    }
MERX_DC_CALL(StartVideo, startVideo)
MERX_DC_CALL(StopVideo, stopVideo)
MERX_DC_CALL(ShowProperties, showProperties)
MERX_DC_CALL(ZoomIn, zoomIn)
MERX_DC_CALL(ZoomOut, zoomOut)
#undef MERX_DC_CALL

bool TDocCamera::Capture(const QString& FileName)
{
    if (!d)
        return false;
    // The named array keeps the UTF-8 bytes alive while the bridge reads them through the pointer.
    const QByteArray name = FileName.toUtf8();
    d->capture(name.constData());
    // The bridge's return value is not used; the result is judged by the file on disk, and one of
    // zero bytes counts as a failure.
    return QFileInfo(FileName).isFile() && QFileInfo(FileName).size() > 0;
}

} // namespace doccamera
