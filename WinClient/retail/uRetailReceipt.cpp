#include "uRetailReceipt.h"
#include "uPosPrinter.h"
#include "uRetailJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>
#include <set>

namespace retailreceipt {

namespace {

std::mutex g_fileLock;   // the GUI thread keeps receipts, the print thread marks them sent
std::set<qint64> g_queued;

bool writeFile(const QString& Database, const TKeptReceipt& R)
{
    QJsonObject o;
    o[QStringLiteral("Seq")] = double(R.Seq);
    o[QStringLiteral("BillType")] = R.BillType;
    o[QStringLiteral("Lines")] = QJsonArray::fromStringList(R.Lines);
    o[QStringLiteral("Port")] = R.Port;
    o[QStringLiteral("Mode")] = R.Mode;
    o[QStringLiteral("Copies")] = R.Copies;
    o[QStringLiteral("Owed")] = R.Owed;
    const QString path = ReceiptPath(Database);
    static QString made;
    if (made != path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        made = path;
    }
    // Written over in place in one write, never cut shorter (the JSON ends in blanks instead):
    // the blocks are the file's already, so the save waits for no file-system metadata. A till
    // killed meanwhile leaves the old text or the new; not synced, because a receipt lost with
    // the machine's power is reprinted by hand.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (data.size() < f.size())
        data.append(QByteArray(int(f.size() - data.size()), ' '));
    return f.write(data) == data.size() && f.flush();
}

bool readFile(const QString& Database, TKeptReceipt& R)
{
    QFile f(ReceiptPath(Database));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (o.isEmpty())
        return false;
    R.Seq = qint64(o.value(QStringLiteral("Seq")).toDouble());
    R.BillType = o.value(QStringLiteral("BillType")).toInt();
    R.Lines.clear();
    for (const QJsonValue& v : o.value(QStringLiteral("Lines")).toArray())
        R.Lines << v.toString();
    R.Port = o.value(QStringLiteral("Port")).toString();
    R.Mode = o.value(QStringLiteral("Mode")).toInt();
    R.Copies = qMax(1, o.value(QStringLiteral("Copies")).toInt(1));
    R.Owed = o.value(QStringLiteral("Owed")).toBool();
    return true;
}

} // namespace

QString ReceiptPath(const QString& Database)
{
    QString path = retailjournal::JournalPath(Database);
    path.chop(int(QStringLiteral(".journal").size()));
    return path + QStringLiteral(".receipt");
}

bool Keep(const QString& Database, const TKeptReceipt& R)
{
    std::lock_guard<std::mutex> lock(g_fileLock);
    return writeFile(Database, R);
}

bool Read(const QString& Database, TKeptReceipt& R)
{
    std::lock_guard<std::mutex> lock(g_fileLock);
    return readFile(Database, R);
}

void Queue(const TKeptReceipt& R, bool WithoutDrawer, const QString& Database)
{
    TPosPrinter p;
    for (const QString& line : R.Lines)
        if (!WithoutDrawer || line.trimmed() != QLatin1String("[OPENBOX]"))
            p.OutputLines << line;
    p.PrintMode = R.Mode;
    p.PrintPort = R.Port;
    p.Copies = R.Copies;
    if (!Database.isEmpty()) {
        {
            std::lock_guard<std::mutex> lock(g_fileLock);
            g_queued.insert(R.Seq);
        }
        const qint64 seq = R.Seq;
        p.OnSent = [Database, seq] {
            std::lock_guard<std::mutex> lock(g_fileLock);
            TKeptReceipt now;
            if (!readFile(Database, now) || now.Seq != seq || !now.Owed)
                return;
            now.Owed = false;
            writeFile(Database, now);
        };
    }
    p.RunPrintThread();
}

bool QueuedHere(qint64 Seq)
{
    std::lock_guard<std::mutex> lock(g_fileLock);
    return g_queued.count(Seq) > 0;
}

} // namespace retailreceipt
