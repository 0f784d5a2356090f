#include "uRetailJournal.h"
#include "uSysHelpers.h"
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace retailjournal {

namespace {

std::atomic<int> g_syncs{0};

bool syncPath(const QString& Path, bool Directory)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), Directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    ++g_syncs;
    return ok;
}

} // namespace

QString JournalPath(const QString& Database)
{
    QString name = Database;
    name.replace(QRegularExpression(QStringLiteral("[^\\w\\-]")), QStringLiteral("_"));
    return GetExeDir() + QStringLiteral("Retail/") + name + QStringLiteral(".journal");
}

bool Write(const QString& Database, const TJournal& J, bool Sync)
{
    const QString path = JournalPath(Database);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    // One writer at a time, also across till processes on this machine.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(2000))
        return false;
    QJsonObject o{{QStringLiteral("step"), J.Step},
                  {QStringLiteral("billType"), J.BillType},
                  {QStringLiteral("saveOption"), J.SaveOption},
                  {QStringLiteral("billId"), J.BillID},
                  {QStringLiteral("saleId"), J.SaleID},
                  {QStringLiteral("takenId"), J.TakenID},
                  {QStringLiteral("rowCount"), J.RowCount},
                  {QStringLiteral("amountSum"), J.AmountSum},
                  {QStringLiteral("bill"), J.Bill}};
    // A new file, synced, renamed over the old one, and the folder synced: the journal on disk is
    // always one whole state.
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = QJsonDocument(o).toJson(QJsonDocument::Compact);
    bool written = f.write(data) == data.size() && f.flush();
    if (written && Sync) {
        written = ::fsync(f.handle()) == 0;
        ++g_syncs;
    }
    f.close();
    if (!written || ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    return !Sync || syncPath(dir, true);
}

bool Read(const QString& Database, TJournal& J)
{
    QFile f(JournalPath(Database));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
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
    J.Bill = o.value(QStringLiteral("bill")).toObject();
    return true;
}

void Remove(const QString& Database)
{
    const QString path = JournalPath(Database);
    if (QFile::exists(path))
        QFile::remove(path);
}

int SyncCount() { return g_syncs.load(); }

} // namespace retailjournal
