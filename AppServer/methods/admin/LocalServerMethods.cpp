// What a client asks of the TarvoServer on its own computer, by name: whether it serves the
// client's edition, whether an account set is there, and dropping the offline copy of an account
// set. Served only to peers on the loopback address; the only text AdoExecSQL runs is the drop of
// an offline copy that no session has open.
#include "AccountSets.h"
#include "MethodRegistry.h"
#include <QDebug>
#include <QRegularExpression>

namespace tarvo {
namespace {

constexpr int kMismatch = -201;
constexpr int kRefused = -3;

// A loopback peer: 127.0.0.0/8 (also written as an IPv4-mapped IPv6 address) or ::1.
bool fromThisComputer(const Session& s)
{
    QString a = s.peerAddress().trimmed().toLower();
    if (a.startsWith(QLatin1String("::ffff:")))
        a = a.mid(7);
    return a == QLatin1String("::1") || a.startsWith(QLatin1String("127."));
}

// ConnectDb (EditionCode, var Result): 0 when this local server serves the edition; -201 another
// edition; -3 a caller from another computer.
void connectDb(MethodCall& c)
{
    if (!fromThisComputer(c.session))
        c.setResult(kRefused);
    else
        c.setResult(c.text(0).trimmed().compare(c.session.config().edition, Qt::CaseInsensitive) == 0 ? 0 : kMismatch);
}

// GetDataBase (var DatabaseName, var Result): 1 when the account set is registered here with its
// file, 0 when not; -3 a caller from another computer.
void getDataBase(MethodCall& c)
{
    if (!fromThisComputer(c.session)) {
        c.setResult(kRefused);
        return;
    }
    c.setResult(accountsets::exists(c.session.config(), c.text(0).trimmed()) ? 1 : 0);
}

// AdoExecSQL (SQLText, ReturnsRows, var Result): "DROP DATABASE [name]" of an offline copy (a
// set whose name ends in "Offline"): 0 dropped; -1 no such set; -3 another text, another set or
// another computer; 3101 a session has it open; -9 failure.
void adoExecSQL(MethodCall& c)
{
    static const QRegularExpression drop(QStringLiteral("^\\s*DROP\\s+DATABASE\\s+\\[((?:[^\\]]|\\]\\])+)\\]\\s*;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = drop.match(c.text(0));
    if (!fromThisComputer(c.session) || !m.hasMatch()) {
        c.setResult(kRefused);
        return;
    }
    const QString name = m.captured(1).replace(QStringLiteral("]]"), QStringLiteral("]"));
    if (!accountsets::isSafeName(name) || !name.endsWith(QLatin1String("Offline"), Qt::CaseInsensitive)) {
        c.setResult(kRefused);
        return;
    }
    const ServerConfig& cfg = c.session.config();
    std::lock_guard lock(accountsets::lifecycleMutex());
    std::lock_guard own(accountsets::setMutex(name));
    if (!accountsets::isRegistered(cfg, name)) {
        c.setResult(-1);
        return;
    }
    if (accountsets::useCount(name) > 0) {
        c.setResult(3101);
        return;
    }
    try {
        accountsets::remove(cfg, name);
        c.setResult(0);
    } catch (const std::exception& e) {
        qWarning().noquote() << "AdoExecSQL: dropping" << name << ":" << e.what();
        c.setResult(-9);
    }
}

} // namespace

void registerLocalServerMethods(MethodRegistry& r)
{
    r.add(disp::ConnectDb, PreLogin, connectDb);
    r.openToAll(disp::ConnectDb, "the local server's connection step, before any login");
    r.add(disp::GetDataBase, PreLogin, getDataBase);
    r.openToAll(disp::GetDataBase, "the local server's account-set name, before any login");
    r.add(disp::AdoExecSQL, PreLogin, adoExecSQL);
    r.openToAll(disp::AdoExecSQL, "the local server's read-only table copy, before any login (the authorizer limits it)");
}

} // namespace tarvo
