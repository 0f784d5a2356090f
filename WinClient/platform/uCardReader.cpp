/*
 * Opens a card reader through one of a fixed list of vendor libraries and passes card and purse
 * calls on to it. Open checks the name, loads the library, binds its five entries and opens the
 * port, and it stores library and handle once all of that has succeeded. A handle of 0 or more
 * therefore means that every function pointer is bound, and the read and write methods test just
 * that before they call. Close undoes it in reverse, device first and library second. Failures
 * leave their text in m_error.
 */
#include "uCardReader.h"
#include "uVendorLibrary.h"

namespace cardreader {
namespace {

// Our reader interface, exported by every library the loader binds.
using FnOpen = int (*)(int port);
using FnCardNo = int (*)(int handle, char* buffer, int size);
using FnPurseRead = int (*)(int handle, const char* key, long long* balance, long long* overdraft);
using FnPurseWrite = int (*)(int handle, const char* key, long long balance);
using FnClose = int (*)(int handle);

} // namespace

const QStringList& ReaderLibraryNames()
{
    static const QStringList names{QStringLiteral("Dcic32.dll"),   QStringLiteral("Mwic_32.dll"),  QStringLiteral("Lkic32.dll"),
                                   QStringLiteral("Lk60xWIN.dll"), QStringLiteral("MasterRD.dll"), QStringLiteral("mwrf32.dll")};
    return names;
}

// The function pointers point into the code of lib, so they must be cleared whenever lib goes.
// Assigning a fresh Impl resets all of it at once, with handle -1 for closed.
struct TCardReader::Impl
{
    std::unique_ptr<TVendorLibrary> lib;
    FnOpen open = nullptr;
    FnCardNo cardNo = nullptr;
    FnPurseRead read = nullptr;
    FnPurseWrite write = nullptr;
    FnClose close = nullptr;
    int handle = -1;
};

TCardReader::TCardReader() : d(std::make_unique<Impl>()) {}

TCardReader::~TCardReader() { Close(); }

bool TCardReader::IsOpen() const { return d->handle >= 0; }

bool TCardReader::Open(const QString& Folder, const QString& LibraryName, int Port)
{
    // A second Open first releases the reader in use, so a failed attempt leaves the reader closed
    // and not on the former port.
    Close();
    m_error.clear();
    // Names outside the list are refused before anything is loaded; case is ignored, so dcic32.DLL
    // passes.
    if (!ReaderLibraryNames().contains(LibraryName, Qt::CaseInsensitive)) {
        m_error = QStringLiteral("不支持的读卡器驱动：") + LibraryName;
        return false;
    }
    auto lib = std::make_unique<TVendorLibrary>(Folder, LibraryName);
    if (!lib->fileExists()) {
        m_error = QStringLiteral("找不到读卡器驱动程序 %1，请把它放到程序目录下。").arg(LibraryName);
        return false;
    }
    if (!lib->load()) {
        m_error = QStringLiteral("读卡器驱动程序 %1 不能加载：%2").arg(LibraryName, lib->errorString());
        return false;
    }
    // The table views each typed pointer as a void*, so one loop can fill all five and name the
    // entry that is absent.
    struct Bind { void** fn; const char* name; };
    Impl& i = *d;
    const Bind binds[] = {{reinterpret_cast<void**>(&i.open), "mc_open"},
                          {reinterpret_cast<void**>(&i.cardNo), "mc_card_number"},
                          {reinterpret_cast<void**>(&i.read), "mc_purse_read"},
                          {reinterpret_cast<void**>(&i.write), "mc_purse_write"},
                          {reinterpret_cast<void**>(&i.close), "mc_close"}};
    for (const Bind& b : binds) {
        *b.fn = lib->resolve(b.name);
        if (!*b.fn) {
            m_error = QStringLiteral("读卡器驱动程序 %1 缺少函数 %2，不能使用。").arg(LibraryName, QLatin1String(b.name));
            // Drops the pointers bound so far, because the local lib they point into is not kept
            // after this return.
            i = Impl();
            return false;
        }
    }
    const int h = i.open(Port);
    // Handle 0 is valid; just a negative result means that the port did not open.
    if (h < 0) {
        m_error = QStringLiteral("打开读卡器失败（端口 %1），请检查读卡器连接和设置。").arg(Port);
        i = Impl();
        return false;
    }
    i.lib = std::move(lib);
    i.handle = h;
    return true;
}

void TCardReader::Close()
{
    // The device is closed while the library is still loaded, since d->close is code inside it.
    if (d->handle >= 0 && d->close)
        d->close(d->handle);
    d->handle = -1;
    if (d->lib)
        d->lib->unload();
    *d = Impl();
}

bool TCardReader::ReadCardNo(QString& CardNo)
{
    if (!IsOpen()) {
        m_error = QStringLiteral("读卡器没有打开。");
        return false;
    }
    char buffer[64] = {};
    // The library is told 63 of the 64 zeroed bytes, so a number that fills its space still ends
    // in a zero.
    if (d->cardNo(d->handle, buffer, int(sizeof buffer) - 1) != 0) {
        m_error = QStringLiteral("读卡失败，请把会员卡放到读卡器上。");
        return false;
    }
    CardNo = QString::fromLatin1(buffer).trimmed();
    return !CardNo.isEmpty();
}

bool TCardReader::ReadPurse(const QString& Key, TPurse& Purse)
{
    if (!IsOpen()) {
        m_error = QStringLiteral("读卡器没有打开。");
        return false;
    }
    // The amounts go into locals first, so Purse keeps its former values when the read fails.
    long long balance = 0, overdraft = 0;
    const int r = d->read(d->handle, Key.toLatin1().constData(), &balance, &overdraft);
    if (r != 0) {
        // Result -2 is reported as a wrong key, any other non-zero result as a failed read.
        m_error = r == -2 ? QStringLiteral("储值卡密钥不对，不能读取卡内金额。") : QStringLiteral("读取卡内金额失败，请把会员卡放到读卡器上。");
        return false;
    }
    Purse.Balance = balance;
    Purse.Overdraft = overdraft;
    return true;
}

bool TCardReader::WritePurse(const QString& Key, qint64 Balance)
{
    if (!IsOpen()) {
        m_error = QStringLiteral("读卡器没有打开。");
        return false;
    }
    const int r = d->write(d->handle, Key.toLatin1().constData(), Balance);
    if (r != 0) {
        m_error = r == -2 ? QStringLiteral("储值卡密钥不对，不能写入卡内金额。") : QStringLiteral("写卡失败，卡内金额没有改变。");
        return false;
    }
    return true;
}

} // namespace cardreader
