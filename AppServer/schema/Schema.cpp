#include "Schema.h"
#include "TarvoDb.h"
#include <QDir>
#include <QFile>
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

static QList<QPair<QString, QString>> declaredColumns(const QString& text)
{
    QList<QPair<QString, QString>> cols;
    const QString ddl = withoutComments(text);
    const qsizetype open = ddl.indexOf(QLatin1Char('('));
    const qsizetype close = ddl.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return cols;
    const QStringList lines = ddl.mid(open + 1, close - open - 1).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        const QString first = line.section(QLatin1Char(' '), 0, 0);
        static const QStringList constraints{"PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "CONSTRAINT"};
        if (constraints.contains(first.toUpper()))
            continue;
        cols.append({first, line.section(QLatin1Char(' '), 1)});
    }
    return cols;
}

static QString tableName(const QString& ddl)
{
    static const QRegularExpression re(QStringLiteral("CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(ddl).captured(1);
}

static void applyTables(Db& db, const QStringList& files)
{
    for (const QString& file : files) {
        const QString ddl = readResource(file);
        const QString table = tableName(ddl);
        const bool existed = !table.isEmpty()
            && db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {table}).isValid();
        db.exec(ddl);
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
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, name, d.trimmed()));
        }
    }
}

void applyAccountSet(Db& db, bool seed)
{
    Transaction t(db);
    applyTables(db, filesIn(QStringLiteral("tables")));
    if (seed)
        for (const QString& file : filesIn(QStringLiteral("seeds")))
            db.exec(readResource(file));
    t.commit();
}

void applyMaster(Db& db)
{
    Transaction t(db);
    applyTables(db, filesIn(QStringLiteral("master")));
    t.commit();
}

} // namespace tarvo::schema
