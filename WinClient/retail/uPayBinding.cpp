/*
 * Charges or refunds through a payment library that is loaded for a single call. Each call first
 * turns the amount into fen, then loads the library through TLoadedLibrary, resolves one export,
 * passes GBK text and reads the result before the unload. Failures before the export is called
 * leave their reason in the shared g_error and show no message; once the library has answered, the
 * outcome is shown with ShowMsg instead.
 */
#include "uPayBinding.h"
#include "uShowMsg.h"
#include "uSysConfigServices.h"
#include "uSysHelpers.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <dlfcn.h>

namespace {

// Shared by both calls and cleared by fenFor at the start of each, so it describes the latest call
// only. There is no lock around it.
QString g_error;

// The library is unloaded, and the working folder it may change given back, on every way out.
class TLoadedLibrary
{
public:
    // The folder is remembered before dlopen, because a library's own start-up code may already
    // change it. RTLD_NOW makes unresolved symbols fail here instead of in the middle of a
    // payment.
    explicit TLoadedLibrary(const QString& File) : m_cwd(QDir::currentPath())
    {
        m_handle = dlopen(QFile::encodeName(File).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* e = dlerror();
            g_error = QStringLiteral("支付库无法加载: ") + (e ? QString::fromLocal8Bit(e) : File);
        }
    }
    ~TLoadedLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
        // Restored after dlclose, so a folder change made while the library unloads is undone too.
        QDir::setCurrent(m_cwd);
    }
    void* resolve(const char* Name) const
    {
        // Without a handle nothing is looked up and g_error keeps the load error, which says more
        // than a missing export would.
        void* p = m_handle ? dlsym(m_handle, Name) : nullptr;
        if (m_handle && !p)
            g_error = QStringLiteral("支付库缺少入口: ") + QLatin1String(Name);
        return p;
    }

private:
    QString m_cwd;
    void* m_handle = nullptr;
};

} // namespace

QString PayBindingError() { return g_error; }

QString PayLibraryFile()
{
    QString program;
    QStringList args;
    // Takes the library path from the first argument of the setup command, so both use the same
    // file; an empty argument list gives an empty string.
    PaySetupCommand(GetExeDir(), program, args);
    return args.value(0);
}

bool AmountToFen(double Amount, int32_t& Fen)
{
    Fen = 0;
    // Written as a negated comparison so that NaN is refused as well. The upper bound is
    // deliberately coarse; the exact 32-bit limit is checked on the whole fen below.
    if (!(Amount > 0) || Amount > 2147483647.0 / 100.0 + 1)
        return false;
    // The shortest decimal text that reads back as the amount: what the cashier typed.
    const QString text = QString::number(Amount, 'f', 9);
    const QString shortest = QString::number(Amount, 'g', 15);
    // Fifteen digits drop binary noise: 0.1 + 0.2 reads "0.3". An exponent can only appear here
    // for tiny amounts, which then use the fixed notation so that the split at the point works.
    const QString use = shortest.contains(QLatin1Char('e'), Qt::CaseInsensitive) ? text : shortest;
    const int dot = int(use.indexOf(QLatin1Char('.')));
    const QString whole = dot < 0 ? use : use.left(dot);
    const QString frac = dot < 0 ? QString() : use.mid(dot + 1);
    const QString cents = (frac + QStringLiteral("00")).left(2);
    const QString rest = frac.mid(2);
    bool ok = false;
    qint64 fen = (whole + cents).toLongLong(&ok);
    if (!ok)
        return false;
    // Rounds on the digits after the second decimal. 1.025 gives 102 with rest "5" and stays 102,
    // as 102 is even; 1.0251 has a further non-zero digit and becomes 103.
    if (!rest.isEmpty()) {
        const QChar first = rest.at(0);
        const bool tail = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (tail || fen % 2 == 1)))
            ++fen;
    }
    // Checked after rounding: 0.004 passes the first test but comes to 0 fen and is refused here.
    if (fen <= 0 || fen > 2147483647LL)
        return false;
    Fen = int32_t(fen);
    return true;
}

bool IsMadePayID(const QByteArray& Returned)
{
    // Only the length is tested, not the characters; without a comma the whole answer counts.
    const int comma = int(Returned.indexOf(','));
    const qsizetype n = comma < 0 ? Returned.size() : comma;
    return n >= 7 && n <= 11;
}

namespace {
// The amount in fen, or false with the reason; nothing is loaded for an amount that is no charge.
bool fenFor(double Amount, const QString& What, int32_t& Fen)
{
    g_error.clear();
    if (AmountToFen(Amount, Fen))
        return true;
    g_error = What + QStringLiteral("金额不正确: ") + QString::number(Amount, 'g', 15);
    return false;
}
} // namespace

bool CallCodeBarPay(const QString& BillNumber, QString& PayID, double Amount)
{
    int32_t fen = 0;
    if (!fenFor(Amount, QStringLiteral("支付"), fen))
        return false;
    TLoadedLibrary lib(PayLibraryFile());
    using TCodeBarPay = const char* (*)(const char*, const char*, int32_t, int32_t);
    const auto pay = reinterpret_cast<TCodeBarPay>(lib.resolve("CodeBarPay"));
    if (!pay)
        return false;
    const QByteArray order = EncodeGbk(BillNumber);
    const char* r = pay(order.constData(), "", fen, 0);
    const QByteArray returned = r ? QByteArray(r) : QByteArray(); // copied before the unload
    const QString text = DecodeGbk(returned);
    // PayID is written on this branch alone, so the caller's value survives a failed charge. Any
    // other answer is shown as the error text.
    if (IsMadePayID(returned)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("订单支付成功:") + text);
        PayID = text;
        return true;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("订单支付失败,错误信息:") + text);
    return false;
}

bool CallCancelPay(const QString& PayID, double Amount)
{
    int32_t fen = 0;
    if (!fenFor(Amount, QStringLiteral("退款"), fen))
        return false;
    TLoadedLibrary lib(PayLibraryFile());
    using TCancelPay = int32_t (*)(const char*, int32_t);
    const auto cancel = reinterpret_cast<TCancelPay>(lib.resolve("CancelPay"));
    if (!cancel)
        return false;
    const QByteArray id = EncodeGbk(PayID);
    // Only 1 counts as refunded; every other return value is reported as a failure.
    if (cancel(id.constData(), fen) == 1) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("支付单号:") + PayID + QStringLiteral(" 退款成功！"));
        return true;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("支付单号:") + PayID + QStringLiteral(" 退款失败！"));
    return false;
}
