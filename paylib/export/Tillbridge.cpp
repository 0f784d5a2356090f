// The exported C functions of libTillbridge.so. Texts cross as zero-terminated GBK
// strings, amounts as 32-bit fen. Nothing thrown inside leaves an export. The library
// keeps nothing between calls except the result text of the last charge.
#include "TbCalls.h"
#include "TbText.h"

#include <QApplication>
#include <QFileInfo>

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace {

std::string g_result;        // valid until the next charge or the unload
std::atomic<bool> g_busy{false};
const char kEmpty[] = "";

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QFileInfo(QStringLiteral(".")).absolutePath();
}

// One call at a time: a call arriving while another runs (a wait window lets the host's
// messages through) is refused and leaves the running call untouched.
struct CallGuard {
    bool owner = false;
    CallGuard() { owner = !g_busy.exchange(true); }
    ~CallGuard() { if (owner) g_busy = false; }
};

// The host is a Qt program; a host without a Qt application (a bare loader) gets one
// for the length of the call.
struct AppScope {
    std::unique_ptr<QApplication> app;
    int argc = 1;
    char name[12] = "Tillbridge";
    char* argv[2] = {name, nullptr};
    AppScope()
    {
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
    }
};

QString text(const char* p) { return p ? tb::fromGbk(QByteArray(p)) : QString(); }

} // namespace

extern "C" {

void ShowVersion()
{
    CallGuard guard;
    if (!guard.owner)
        return;
    try {
        AppScope app;
        tb::runShowVersion();
    } catch (...) {
    }
}

int32_t ShowCfg(int32_t, int32_t, int32_t, int32_t)
{
    CallGuard guard;
    if (!guard.owner)
        return -1;
    try {
        AppScope app;
        tb::runShowCfg(libraryFolder());
    } catch (...) {
    }
    return -1;
}

const char* CodeBarPay(const char* orderId, const char* payWay, int32_t amount, int32_t discountable)
{
    (void)discountable; // accepted, plays no part in any channel
    CallGuard guard;
    if (!guard.owner)
        return kEmpty;
    QString r;
    try {
        AppScope app;
        r = tb::runCodeBarPay(libraryFolder(), text(orderId), text(payWay), amount);
    } catch (...) {
        r.clear();
    }
    g_result = tb::toGbk(r).toStdString();
    return g_result.c_str();
}

const char* OPay(const char* orderId, int32_t amount) { return CodeBarPay(orderId, "AliPay", amount, 0); }

const char* WeiXinPay(const char* orderId, int32_t amount) { return CodeBarPay(orderId, "WeiXinPay", amount, 0); }

int32_t CancelPay(const char* payId, int32_t amount)
{
    CallGuard guard;
    if (!guard.owner)
        return 0;
    try {
        AppScope app;
        return tb::runCancelPay(libraryFolder(), text(payId), amount);
    } catch (...) {
        return 0;
    }
}

int32_t OCancelPay(const char* payId, int32_t amount) { return CancelPay(payId, amount); }

} // extern "C"
