#include "Schema.h"
#include "TarvoDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvo::schema {

static QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(("schema file missing: " + path).toStdString());
    return QString::fromUtf8(f.readAll());
}

static QStringList filesIn(const QString& dir)
{
    QStringList out;
    const QDir d(QStringLiteral(":/schema/") + dir);
    for (const QString& n : d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        out << d.filePath(n);
    return out;
}

QStringList tableFiles() { return filesIn(QStringLiteral("tables")); }

// Columns declared in a CREATE TABLE text: one "name type ..." per line inside the parentheses.
static QString withoutComments(const QString& ddl)
{
    QStringList keep;
    for (const QString& line : ddl.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            keep << line;
    return keep.join(QLatin1Char('\n'));
}

// The text between the CREATE TABLE's opening parenthesis and its matching close (later
// statements in the same file, such as CREATE INDEX, are not part of it).
static QString tableBody(const QString& ddl)
{
    const qsizetype open = ddl.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    int depth = 0;
    for (qsizetype i = open; i < ddl.size(); ++i) {
        if (ddl[i] == QLatin1Char('('))
            ++depth;
        else if (ddl[i] == QLatin1Char(')') && --depth == 0)
            return ddl.mid(open + 1, i - open - 1);
    }
    return {};
}

static QString unquoted(QString name)
{
    if (name.size() >= 2 && ((name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                             || (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))))
        name = name.mid(1, name.size() - 2);
    return name;
}

static QList<QPair<QString, QString>> declaredColumns(const QString& text)
{
    QList<QPair<QString, QString>> cols;
    const QStringList lines = tableBody(withoutComments(text)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        const QString first = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        static const QStringList constraints{"PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "CONSTRAINT"};
        if (constraints.contains(first.toUpper()))
            continue;
        cols.append({unquoted(first), line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty)});
    }
    return cols;
}

static QString tableName(const QString& ddl)
{
    static const QRegularExpression re(QStringLiteral("CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(ddl).captured(1);
}

// Creates missing tables and adds missing columns; returns the tables it created.
static QStringList applyTables(Db& db, const QStringList& files)
{
    QStringList created;
    for (const QString& file : files) {
        const QString ddl = readResource(file);
        const QString table = tableName(ddl);
        const bool existed = !table.isEmpty()
            && db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {table}).isValid();
        db.exec(ddl);
        if (!existed)
            created << table;
        if (!existed || table.isEmpty())
            continue;
        // Upgrade in place: a column the file declares and the table lacks is added.
        QStringList have;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            have << r.value(0).toString().toLower();
        for (const auto& [name, decl] : declaredColumns(ddl)) {
            if (have.contains(name.toLower()))
                continue;
            QString d = decl;
            d.remove(QStringLiteral("PRIMARY KEY"), Qt::CaseInsensitive);
            d.remove(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
            d.remove(QStringLiteral("UNIQUE"), Qt::CaseInsensitive);
            // SQLite adds a NOT NULL column only with a constant default.
            if (d.contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive) && !d.contains(QStringLiteral("DEFAULT"), Qt::CaseInsensitive))
                d.remove(QStringLiteral("NOT NULL"), Qt::CaseInsensitive);
            if (d.contains(QStringLiteral("DEFAULT ("), Qt::CaseInsensitive)) {
                d = d.left(d.indexOf(QStringLiteral("DEFAULT ("), 0, Qt::CaseInsensitive));
                d.remove(QStringLiteral("NOT NULL"), Qt::CaseInsensitive);
            }
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN \"%2\" %3").arg(table, name, d.trimmed()));
        }
    }
    return created;
}

// The seed rows of each table the open created: all of them for a new account set, and for an
// older one the rows of the tables it lacked (its existing rows are never touched).
static void seedTables(Db& db, const QStringList& created)
{
    for (const QString& file : filesIn(QStringLiteral("seeds"))) {
        const QString table = QFileInfo(file).completeBaseName();
        if (created.contains(table, Qt::CaseInsensitive))
            db.exec(readResource(file));
    }
}

void applyAccountSet(Db& db, bool seed)
{
    Transaction t(db);
    const QStringList created = applyTables(db, filesIn(QStringLiteral("tables")));
    seedTables(db, seed ? QStringList(schema::seededTables()) : created);
    t.commit();
}

QStringList seededTables()
{
    QStringList out;
    for (const QString& file : filesIn(QStringLiteral("seeds")))
        out << QFileInfo(file).completeBaseName();
    return out;
}

// The first registry had the database name as its key and no ID; it is rebuilt with an ID
// column that the client's list orders by, keeping every row.
static void migrateRegistry(Db& db)
{
    const bool exists = db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='TarvoDataBaseMV'")).isValid();
    if (!exists || db.scalar(QStringLiteral("SELECT 1 FROM pragma_table_info('TarvoDataBaseMV') WHERE name='ID'")).isValid())
        return;
    db.exec(QStringLiteral("ALTER TABLE TarvoDataBaseMV RENAME TO tv_registry_old"));
    applyTables(db, {QStringLiteral(":/schema/master/TarvoDataBaseMV.sql")});
    db.exec(QStringLiteral("INSERT INTO TarvoDataBaseMV (DBName, DBFile, DBCaption, Edition, CreateDate) "
                           "SELECT DBName, DBFile, DBCaption, Edition, CreateDate FROM tv_registry_old ORDER BY rowid; "
                           "DROP TABLE tv_registry_old"));
}

void applyMaster(Db& db)
{
    Transaction t(db);
    migrateRegistry(db);
    applyTables(db, filesIn(QStringLiteral("master")));
    t.commit();
}

} // namespace tarvo::schema
