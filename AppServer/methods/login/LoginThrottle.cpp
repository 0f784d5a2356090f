#include "LoginThrottle.h"
#include "Socket.h"
#include <QDebug>
#include <QHash>
#include <deque>
#include <mutex>

namespace tarvo::loginthrottle {
namespace {

// Beyond this many keys the oldest are forgotten first, so a flood of names cannot grow the
// table without end.
constexpr qsizetype kMaxKeys = 20000;

std::mutex g_mutex;
QHash<QString, std::deque<qint64>> g_failures;   // key → times of failures (steady ms)

// Counts belong to one server (its data folder): a process that runs several keeps them apart.
QString userKey(const ServerConfig& cfg, const QString& database, const QString& user)
{
    return cfg.dataDir + QStringLiteral("\nu\n") + database.toLower() + QLatin1Char('\n') + user.trimmed().toLower();
}

QString addressKey(const ServerConfig& cfg, const QString& address) { return cfg.dataDir + QStringLiteral("\na\n") + address; }

// Failures of key within the window, dropping older ones.
int recent(const QString& key, qint64 now, qint64 windowMs)
{
    auto it = g_failures.find(key);
    if (it == g_failures.end())
        return 0;
    auto& times = it.value();
    while (!times.empty() && now - times.front() >= windowMs)
        times.pop_front();
    if (times.empty()) {
        g_failures.erase(it);
        return 0;
    }
    return int(times.size());
}

void prune(qint64 now, qint64 windowMs)
{
    for (auto it = g_failures.begin(); it != g_failures.end();)
        it = it->empty() || now - it->back() >= windowMs ? g_failures.erase(it) : std::next(it);
    while (g_failures.size() >= kMaxKeys)
        g_failures.erase(g_failures.begin());
}

} // namespace

bool allowed(const ServerConfig& cfg, const QString& database, const QString& user, const QString& address)
{
    const qint64 now = wire::Socket::nowMs();
    const qint64 window = qint64(cfg.loginWindowSecs) * 1000;
    std::lock_guard lock(g_mutex);
    const bool userOk = cfg.loginFailuresPerUser <= 0 || recent(userKey(cfg, database, user), now, window) < cfg.loginFailuresPerUser;
    const bool addressOk = cfg.loginFailuresPerAddress <= 0 || address.isEmpty()
        || recent(addressKey(cfg, address), now, window) < cfg.loginFailuresPerAddress;
    return userOk && addressOk;
}

void record(const ServerConfig& cfg, const QString& database, const QString& user, const QString& address, bool ok)
{
    const qint64 now = wire::Socket::nowMs();
    std::lock_guard lock(g_mutex);
    if (ok) {
        g_failures.remove(userKey(cfg, database, user));
        return;
    }
    if (g_failures.size() >= kMaxKeys)
        prune(now, qint64(cfg.loginWindowSecs) * 1000);
    g_failures[userKey(cfg, database, user)].push_back(now);
    if (!address.isEmpty())
        g_failures[addressKey(cfg, address)].push_back(now);
}

void reset()
{
    std::lock_guard lock(g_mutex);
    g_failures.clear();
}

} // namespace tarvo::loginthrottle
