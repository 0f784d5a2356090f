#include "AccountSets.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QDir>
#include <QFile>

namespace tarvo::accountsets {

QString masterPath(const ServerConfig& cfg) { return QDir(cfg.dataDir).filePath(QStringLiteral("Master.db")); }

bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            continue;
        return false;
    }
    return name.compare(QLatin1String("Master"), Qt::CaseInsensitive) != 0;
}

QString filePath(const ServerConfig& cfg, const QString& name)
{
    if (!isSafeName(name))
        return {};
    return QDir(cfg.dataDir).filePath(name + QStringLiteral(".db"));
}

void openMaster(const ServerConfig& cfg, Db& master)
{
    QDir().mkpath(cfg.dataDir);
    master.open(masterPath(cfg));
    schema::applyMaster(master);
}

bool exists(const ServerConfig& cfg, const QString& name)
{
    const QString file = filePath(cfg, name);
    if (file.isEmpty() || !QFile::exists(file))
        return false;
    Db master;
    openMaster(cfg, master);
    return master.scalar(QStringLiteral("SELECT 1 FROM TarvoDataBaseMV WHERE DBName = ?"), {name}).isValid();
}

void create(const ServerConfig& cfg, const QString& name, const QString& caption)
{
    const QString file = filePath(cfg, name);
    if (file.isEmpty())
        throw DbError("invalid account-set name");
    if (QFile::exists(file))
        throw DbError("an account set of that name exists");
    {
        Db db;
        db.open(file);
        tsql::installFunctions(db.handle());
        schema::applyAccountSet(db, true);
    }
    // Registered only once its file is complete, so a crash leaves no half-made set registered.
    Db master;
    openMaster(cfg, master);
    master.run(QStringLiteral("INSERT INTO TarvoDataBaseMV (DBName, DBFile, DBCaption, Edition) VALUES (?, ?, ?, ?)"),
               {name, QFileInfo(file).fileName(), caption, cfg.edition});
}

void open(const ServerConfig& cfg, const QString& name, Db& db)
{
    if (!exists(cfg, name))
        throw DbError("no such account set");
    db.open(filePath(cfg, name), false);
    tsql::installFunctions(db.handle());
    schema::applyAccountSet(db, false);
    db.run(QStringLiteral("ATTACH DATABASE ? AS Master"), {masterPath(cfg)});
}

} // namespace tarvo::accountsets
