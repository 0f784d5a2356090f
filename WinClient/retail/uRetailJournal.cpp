#include "uRetailJournal.h"
#include "uSysHelpers.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtEndian>
#include <QUuid>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace retailjournal {

namespace {

// A slot: magic, sequence number, payload length, the MD5 of these and the payload, the payload.
constexpr char kMagic[8] = {'M', 'X', 'T', 'I', 'L', 'L', 'J', '1'};
constexpr qint64 kHead = 8 + 8 + 8 + 16;
constexpr qint64 kFirstSlot = 64 * 1024;
constexpr int kSlots = 3;
constexpr int kScratch = 2;   // the slot of the unsynced states

std::atomic<int> g_syncs{0};

struct Slot
{
    quint64 seq = 0;
    QByteArray payload;
    bool valid = false;
};

// The journal file kept open between writes (one account set at a time).
struct OpenJournal
{
    QString path;
    int fd = -1;
    qint64 slot = 0;       // bytes per slot
    quint64 seq = 0;       // the highest sequence number on file
    int lastSynced = 1;    // the synced slot written last: the next synced state goes to the other
};

std::mutex g_mutex;
OpenJournal g_j;
std::future<bool> g_pending;

bool syncFd(int fd)
{
    ++g_syncs;
    return ::fdatasync(fd) == 0;
}

bool syncDir(const QString& Dir)
{
    const int fd = ::open(QFile::encodeName(Dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    ++g_syncs;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const char* data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(at));
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

// Over the magic, the sequence number, the length and the payload: a record torn anywhere fails.
QByteArray checksum(const QByteArray& Head, const QByteArray& Payload)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(Head);
    h.addData(Payload);
    return h.result();
}

Slot readSlot(int fd, qint64 slotSize, int i)
{
    Slot s;
    QByteArray head(int(kHead), Qt::Uninitialized);
    if (::pread(fd, head.data(), size_t(kHead), off_t(i * slotSize)) != kHead || std::memcmp(head.constData(), kMagic, 8) != 0)
        return s;
    const quint64 seq = qFromLittleEndian<quint64>(head.constData() + 8);
    const qint64 len = qint64(qFromLittleEndian<quint64>(head.constData() + 16));
    if (len < 0 || len > slotSize - kHead)
        return s;
    QByteArray payload(int(len), Qt::Uninitialized);
    if (len > 0 && ::pread(fd, payload.data(), size_t(len), off_t(i * slotSize + kHead)) != len)
        return s;
    if (checksum(head.left(24), payload) != head.mid(24, 16))
        return s;   // torn by a crash while it was written: the other slots hold the state before
    s.seq = seq;
    s.payload = payload;
    s.valid = true;
    return s;
}

QByteArray record(quint64 seq, const QByteArray& payload)
{
    QByteArray r(int(kHead), '\0');
    std::memcpy(r.data(), kMagic, 8);
    qToLittleEndian<quint64>(seq, r.data() + 8);
    qToLittleEndian<quint64>(quint64(payload.size()), r.data() + 16);
    const QByteArray md5 = checksum(r.left(24), payload);
    std::memcpy(r.data() + 24, md5.constData(), 16);
    return r + payload;
}

void closeJournal()
{
    if (g_j.fd >= 0)
        ::close(g_j.fd);
    g_j = OpenJournal{};
}

// Reads the slots of the open file: the sequence numbers and which synced slot is the newer.
void scan()
{
    quint64 best[2] = {0, 0};
    g_j.seq = 0;
    for (int i = 0; i < kSlots; ++i) {
        const Slot s = readSlot(g_j.fd, g_j.slot, i);
        if (!s.valid)
            continue;
        g_j.seq = std::max(g_j.seq, s.seq);
        if (i < 2)
            best[i] = s.seq;
    }
    g_j.lastSynced = best[0] > best[1] ? 0 : 1;
}

// A new file of slotSize-byte slots holding First in slot 0 (and nothing else), written to the
// side, synced and renamed into place, the folder synced: the blocks exist from then on, so the
// writes that follow only overwrite them.
bool create(const QString& Path, qint64 SlotSize, const QByteArray& First)
{
    const QString temp = Path + QStringLiteral(".new");
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QByteArray zeros(int(SlotSize * kSlots), '\0');
    std::memcpy(zeros.data(), First.constData(), size_t(std::min<qint64>(First.size(), SlotSize)));
    bool ok = writeAll(fd, zeros.constData(), zeros.size(), 0);
    ++g_syncs;
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    ok = ok && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(Path).constData()) == 0;
    return ok && syncDir(QFileInfo(Path).absolutePath());
}

// Opens (or first makes) the journal of Path; false when it cannot.
bool openJournal(const QString& Path)
{
    if (g_j.fd >= 0 && g_j.path == Path) {
        // Still the file of that name (not removed or replaced from outside meanwhile).
        struct stat named{}, held{};
        if (::stat(QFile::encodeName(Path).constData(), &named) == 0 && ::fstat(g_j.fd, &held) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            return true;
    }
    closeJournal();
    if (!QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    int fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_size < kSlots * kHead || st.st_size % kSlots != 0)) {
        // Not one of ours (or cut short when made): read as nothing, made anew.
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        if (!create(Path, kFirstSlot, record(0, QByteArray())))
            return false;
        fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
    }
    g_j.path = Path;
    g_j.fd = fd;
    g_j.slot = st.st_size / kSlots;
    scan();
    return true;
}

bool waitPending()
{
    if (!g_pending.valid())
        return true;
    return g_pending.get();
}

// One state into the file: Sync None to the scratch slot, else to the synced slot not written
// last. A state larger than a slot makes the file anew with slots large enough (synced).
bool put(const QString& Path, const QByteArray& Payload, TSync Sync)
{
    waitPending();
    if (!openJournal(Path))
        return false;
    // One writer at a time, also across till processes on this machine.
    if (::flock(g_j.fd, LOCK_EX) != 0)
        return false;
    struct Unlock
    {
        int fd;
        ~Unlock() { ::flock(fd, LOCK_UN); }
    } unlock{g_j.fd};
    scan();   // another process may have written meanwhile
    const QByteArray rec = record(g_j.seq + 1, Payload);
    if (rec.size() > g_j.slot) {
        const qint64 size = ((rec.size() * 2 + kFirstSlot - 1) / kFirstSlot) * kFirstSlot;
        const int old = g_j.fd;
        g_j.fd = -1;
        const bool made = create(Path, size, rec);
        ::flock(old, LOCK_UN);
        ::close(old);
        unlock.fd = -1;
        closeJournal();
        return made && openJournal(Path);
    }
    const int slot = Sync == TSync::None ? kScratch : 1 - g_j.lastSynced;
    if (!writeAll(g_j.fd, rec.constData(), rec.size(), slot * g_j.slot))
        return false;
    ++g_j.seq;
    if (Sync == TSync::None)
        return true;
    g_j.lastSynced = slot;
    if (Sync == TSync::Now)
        return syncFd(g_j.fd);
    const int fd = g_j.fd;
    g_pending = std::async(std::launch::async, [fd] { return syncFd(fd); });
    return true;
}

} // namespace

QString NewSaleKey()
{
    // The time first, so the server's index of keys grows at its end (a new key touches the page
    // the last one did); the random rest makes it unique across tills.
    return QStringLiteral("%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 12, 16, QLatin1Char('0'))
        .arg(QUuid::createUuid().toString(QUuid::Id128));
}

QString JournalPath(const QString& Database)
{
    QString name = Database;
    name.replace(QRegularExpression(QStringLiteral("[^\\w\\-]")), QStringLiteral("_"));
    return GetExeDir() + QStringLiteral("Retail/") + name + QStringLiteral(".journal");
}

bool Write(const QString& Database, const TJournal& J, TSync Sync)
{
    const QJsonObject o{{QStringLiteral("step"), J.Step},
                        {QStringLiteral("billType"), J.BillType},
                        {QStringLiteral("saveOption"), J.SaveOption},
                        {QStringLiteral("billId"), J.BillID},
                        {QStringLiteral("saleId"), J.SaleID},
                        {QStringLiteral("takenId"), J.TakenID},
                        {QStringLiteral("rowCount"), J.RowCount},
                        {QStringLiteral("amountSum"), J.AmountSum},
                        {QStringLiteral("saleKey"), J.SaleKey},
                        {QStringLiteral("bill"), J.Bill}};
    std::lock_guard lock(g_mutex);
    return put(JournalPath(Database), QJsonDocument(o).toJson(QJsonDocument::Compact), Sync);
}

bool WaitSynced()
{
    std::lock_guard lock(g_mutex);
    return waitPending();
}

bool Read(const QString& Database, TJournal& J)
{
    std::lock_guard lock(g_mutex);
    waitPending();
    const QString path = JournalPath(Database);
    if (!QFile::exists(path) || !openJournal(path))
        return false;
    Slot newest;
    for (int i = 0; i < kSlots; ++i) {
        Slot s = readSlot(g_j.fd, g_j.slot, i);
        if (s.valid && (!newest.valid || s.seq > newest.seq))
            newest = std::move(s);
    }
    if (!newest.valid || newest.payload.isEmpty())
        return false;
    const QJsonObject o = QJsonDocument::fromJson(newest.payload).object();
    if (o.isEmpty())
        return false;
    J.Step = o.value(QStringLiteral("step")).toString();
    J.BillType = o.value(QStringLiteral("billType")).toInt();
    J.SaveOption = o.value(QStringLiteral("saveOption")).toInt();
    J.BillID = o.value(QStringLiteral("billId")).toInt();
    J.SaleID = o.value(QStringLiteral("saleId")).toInt();
    J.TakenID = o.value(QStringLiteral("takenId")).toInt();
    J.RowCount = o.value(QStringLiteral("rowCount")).toInt();
    J.AmountSum = o.value(QStringLiteral("amountSum")).toDouble();
    J.SaleKey = o.value(QStringLiteral("saleKey")).toString();
    J.Bill = o.value(QStringLiteral("bill")).toObject();
    return true;
}

void Remove(const QString& Database)
{
    const QString path = JournalPath(Database);
    std::lock_guard lock(g_mutex);
    if (g_j.fd >= 0 && g_j.path == path) {
        put(path, QByteArray(), TSync::None);
        return;
    }
    waitPending();
    if (QFile::exists(path))
        put(path, QByteArray(), TSync::None);
}

int SyncCount() { return g_syncs.load(); }

} // namespace retailjournal
