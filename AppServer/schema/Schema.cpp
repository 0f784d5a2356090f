#include "Schema.h"
#include "BillTypes.h"
#include "Rounding.h"
#include "TarvoDb.h"
#include <optional>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QDateTime>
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
QStringList viewFiles() { return filesIn(QStringLiteral("views")); }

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

// Column declarations, one "name type ..." per line; table constraints are skipped.
static QList<QPair<QString, QString>> columnLines(const QString& lines)
{
    QList<QPair<QString, QString>> cols;
    for (QString line : lines.split(QLatin1Char('\n'))) {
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

static QList<QPair<QString, QString>> declaredColumns(const QString& text)
{
    return columnLines(tableBody(withoutComments(text)));
}

// The declarations of a column block, each without its separating comma.
static QStringList blockDeclarations(const QString& block)
{
    QStringList out;
    for (QString line : readResource(QStringLiteral(":/schema/columns/%1.sql").arg(block)).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        out << line.trimmed();
    }
    return out;
}

QStringList blockColumns(const QString& block)
{
    QStringList names;
    for (const auto& [name, decl] : columnLines(blockDeclarations(block).join(QLatin1Char('\n'))))
        names << name;
    return names;
}

static bool isView(const QString& ddl)
{
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+VIEW\\s"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re.match(ddl).hasMatch();
}

// Puts the column blocks in: in a table, the block's declarations with the commas the list around
// them needs; in a view, the block's column names.
static QString expandBlocks(const QString& text)
{
    static const QRegularExpression directive(QStringLiteral("^(\\s*)--\\s*@columns\\s+(\\w+)\\s*$"));
    const bool view = isView(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = directive.match(lines[i]);
        if (!m.hasMatch()) {
            out << lines[i];
            continue;
        }
        const QString indent = m.captured(1);
        if (view) {
            out << indent + blockColumns(m.captured(2)).join(QLatin1String(",\n") + indent);
            continue;
        }
        // More columns or constraints after the block need a comma after its last column.
        bool more = false;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString next = lines[j].trimmed();
            if (next.isEmpty() || next.startsWith(QLatin1String("--")))
                continue;
            more = !next.startsWith(QLatin1Char(')'));
            break;
        }
        const QStringList decls = blockDeclarations(m.captured(2));
        for (qsizetype k = 0; k < decls.size(); ++k)
            out << indent + decls[k] + (k + 1 < decls.size() || more ? QStringLiteral(",") : QString());
    }
    return out.join(QLatin1Char('\n'));
}

QString expandedText(const QString& file)
{
    return expandBlocks(readResource(file));
}

static QString tableName(const QString& ddl)
{
    static const QRegularExpression re(QStringLiteral("CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(ddl).captured(1);
}

// Upgrade in place: a column the file declares and the table lacks is added (generated columns
// are listed only by table_xinfo).
static void addMissingColumns(Db& db, const QString& table, const QString& ddl)
{
    QStringList have;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {table}))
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

// Columns that older account sets hold under another name: renamed in place before the tables are
// brought up to their files, so their values stay and the readers find them by the new name.
struct Rename
{
    const char* table;
    const char* from;
    const char* to;
};
constexpr Rename kRenames[] = {
    {"AAAAAAL", "AuditLevel", "Auditing"},
    {"AAAAAEY", "BlockNo", "BlockNumber"},
    {"AAAAAEY", "ValidDate", "OverdueDate"},
    // The ware columns under the names every form reads them by.
    {"AAAAAFT", "OtherModel", "CarType"},
    {"AAAAAFT", "NearDays", "NearUsefulLifee"},
    {"AAAAAFT", "ColorSizeRule", "InputQtyMode"},
    {"AAAAAFT", "BarcodeRule", "BarCodeMode"},
};

static void renameColumns(Db& db)
{
    for (const Rename& r : kRenames) {
        const QString table = QString::fromLatin1(r.table);
        QStringList have;
        for (const QVariantList& c : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            have << c.value(0).toString().toLower();
        if (have.contains(QString::fromLatin1(r.from).toLower()) && !have.contains(QString::fromLatin1(r.to).toLower()))
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN \"%2\" TO \"%3\"").arg(table, QString::fromLatin1(r.from), QString::fromLatin1(r.to)));
    }
}

// Older account sets kept the further units of wares in AAAAAFV, which now holds the wares'
// further codes; their rows move to AAAAAFX, each named after the unit record it names.
static void moveUnitRows(Db& db)
{
    const bool oldLayout =
        db.scalar(QStringLiteral("SELECT 1 FROM pragma_table_info('AAAAAFV') WHERE name = 'UnitRowNumber'")).isValid();
    if (!oldLayout || db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'AAAAAFX'")).isValid())
        return;
    db.exec(QStringLiteral("ALTER TABLE AAAAAFV RENAME TO AAAAAFX; DROP INDEX IF EXISTS AAAAAFV_BarCode"));
    if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'AAAAAFN'")).isValid())
        db.exec(QStringLiteral("UPDATE AAAAAFX SET UnitName = (SELECT LongName FROM AAAAAFN WHERE SelfID = AAAAAFX.UnitID) "
                               "WHERE EXISTS (SELECT 1 FROM AAAAAFN WHERE SelfID = AAAAAFX.UnitID AND LongName <> '')"));
}

// Creates missing tables and adds missing columns; returns the tables it created.
static QStringList applyTables(Db& db, const QStringList& files)
{
    QStringList created;
    for (const QString& file : files) {
        const QString ddl = expandedText(file);
        const QString table = tableName(ddl);
        const bool existed = !table.isEmpty()
            && db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {table}).isValid();
        if (existed)
            addMissingColumns(db, table, ddl);
        // After the columns, so the file's indexes find the columns they name.
        db.exec(ddl);
        if (!existed)
            created << table;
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

// The first promotions were one table of lines without plans; each of its rows becomes a plan of
// one line, and the table gives way to the view of the same name.
static void movePromotionsToPlans(Db& db)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tv_promotion'")).isValid())
        return;
    for (const QVariantList& r :
         db.rows(QStringLiteral("SELECT Kind, StoreID, WareID, ClientID, BeginDate, EndDate, SalePrice, RetailPrice, Discount, "
                                "BuyQuantity, GiftQuantity, SpendSumTo, BackSumTo, Line, PromotionID FROM tv_promotion "
                                "ORDER BY PromotionID"))) {
        const QString name = r.value(13).toString().trimmed().isEmpty() ? QStringLiteral("促销方案%1").arg(r.value(14).toLongLong())
                                                                        : r.value(13).toString().trimmed();
        db.run(QStringLiteral("INSERT INTO AAAAAFM (PlanName, Kind, StoreIDs, ClientID, BeginDate, EndDate) VALUES (?, ?, ?, ?, ?, ?)"),
               {name, r.value(0), r.value(1), r.value(3), r.value(4), r.value(5)});
        db.run(QStringLiteral("INSERT INTO AAAAAFL (PlanID, LineNo, WareID, SalePrice, RetailPrice, Discount, BuyQuantity, "
                              "GiftQuantity, SpendSumTo, BackSumTo) VALUES (last_insert_rowid(), 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {r.value(2), r.value(6), r.value(7), r.value(8), r.value(9), r.value(10), r.value(11), r.value(12)});
    }
    db.exec(QStringLiteral("DROP TABLE tv_promotion"));
}

// What SQLite keeps of a CREATE VIEW statement: from CREATE to its end, without the semicolon.
static QString viewStatement(const QString& ddl, QString* name)
{
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(ddl);
    if (!m.hasMatch())
        return {};
    *name = m.captured(1);
    QString stmt = ddl.mid(m.capturedStart(0)).trimmed();
    if (stmt.endsWith(QLatin1Char(';')))
        stmt.chop(1);
    return stmt.trimmed();
}

// Every view is made again from its file when the set holds another definition of it (or none),
// so a changed view reaches account sets made before; one that already matches is left alone,
// which spares the sessions a schema change on every open. A table of the same name, made by the
// set's users, is theirs and stays.
static void applyViews(Db& db)
{
    for (const QString& file : filesIn(QStringLiteral("views"))) {
        QString name;
        const QString stmt = viewStatement(expandedText(file), &name);
        if (stmt.isEmpty())
            throw DbError(("no CREATE VIEW in " + file).toStdString());
        const QList<QVariantList> have =
            db.rows(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {name});
        if (!have.isEmpty() && have[0].value(0).toString() != QLatin1String("view"))
            continue;
        if (!have.isEmpty() && have[0].value(1).toString() == stmt)
            continue;
        db.exec(QStringLiteral("DROP VIEW IF EXISTS \"%1\"").arg(name));
        db.exec(stmt);
    }
}

// The costing pools' running totals are kept by triggers on the lots; when the triggers were not
// there (a new or an older set, or a lot table made again) the totals are summed from the lots once.
static bool costPoolsKept(Db& db)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = 'tv_cost_pool_insert'")).isValid();
}

static void refillCostPools(Db& db)
{
    db.exec(QStringLiteral(
        "DELETE FROM tv_cost_pool;"
        "INSERT INTO tv_cost_pool (CompanyID, WareID, StockID, StockType, Quantity, Cents, OddLots) "
        "SELECT CompanyID, WareID, StockID, StockType, SUM(Quantity), SUM(CAST(round(SumTo * 100) AS INTEGER)), "
        "SUM(abs(SumTo * 100 - round(SumTo * 100)) > 1e-6) FROM AAAAAEY GROUP BY CompanyID, WareID, StockID, StockType;"));
}

static void applyTriggers(Db& db)
{
    for (const QString& file : filesIn(QStringLiteral("triggers")))
        db.exec(expandedText(file));
}

// tv_billtype_class holds the classes of common/billtypes; a set whose rows differ from them (a
// new set, or one made by another build) gets them written anew.
static void writeBillTypeClasses(Db& db)
{
    const auto key = [](const QVariantList& r) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << v.toString();
        return cells.join(QLatin1Char('|'));
    };
    QList<QVariantList> want;
    for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses())
        want.append({c.billType, c.form, c.group, c.stock, c.lots, c.side, c.counter});
    const QList<QVariantList> have =
        db.rows(QStringLiteral("SELECT BillType, Form, BillGroup, Stock, Lots, Side, Counter FROM tv_billtype_class ORDER BY BillType"));
    bool same = have.size() == want.size();
    for (qsizetype i = 0; same && i < want.size(); ++i)
        same = key(have[i]) == key(want[i]);
    if (same)
        return;
    db.exec(QStringLiteral("DELETE FROM tv_billtype_class"));
    for (const QVariantList& r : want)
        db.run(QStringLiteral("INSERT INTO tv_billtype_class (BillType, Form, BillGroup, Stock, Lots, Side, Counter) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               r);
}

// ---- one-time rewrites of stored data ----------------------------------------------------------

// Reversal marks as the lists read them: 'F' on every bill, 'T' on a reversed original and on its
// copy (the copy alone has Abolish 'T'). Older builds left them blank and marked only originals.
static void rewriteReversalMarks(Db& db)
{
    for (const char* t : {"AAAAABG", "AAAAABJ"})
        db.exec(QStringLiteral("UPDATE %1 SET Abolish = 'F' WHERE Abolish NOT IN ('T', 'F');"
                               "UPDATE %1 SET OldAbolish = 'T' WHERE Abolish = 'T' AND OldAbolish <> 'T';"
                               "UPDATE %1 SET OldAbolish = 'F' WHERE OldAbolish NOT IN ('T', 'F');")
                    .arg(QLatin1String(t)));
}

// Older account sets kept a sale bill's service term and free services under columns that nothing
// reads: they move to the columns the service bill and the service status query read.
static void moveServiceTerms(Db& db)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM pragma_table_xinfo('AAAAABG') WHERE name = 'ServiceTerm'")).isValid())
        return;
    db.exec(QStringLiteral("UPDATE AAAAABG SET ServeTerm = ServiceTerm, ServeCount = ServiceCount, ServeDone = ServiceDone, "
                           "ServiceTerm = '', ServiceCount = 0, ServiceDone = 0 "
                           "WHERE ServiceTerm <> '' OR ServiceCount <> 0 OR ServiceDone <> 0"));
}

// Posted goods rows carry the tax amount with the sign of their quantity (as every other figure),
// and the bill's department where the row names none.
static void rewritePostedRows(Db& db)
{
    for (const char* t : {"AAAAABB", "AAAAAAP", "AAAAAAT"})
        db.exec(QStringLiteral("UPDATE %1 SET TaxAtion = -abs(TaxAtion) WHERE TaxAtion > 0 AND (Quantity < 0 OR (Quantity = 0 AND "
                               "TaxSumTo < 0));"
                               "UPDATE %1 SET TaxAtion = abs(TaxAtion) WHERE TaxAtion < 0 AND (Quantity > 0 OR (Quantity = 0 AND "
                               "TaxSumTo > 0));"
                               "UPDATE %1 SET BranchID = (SELECT B.projectid FROM AAAAABG B WHERE B.BillID = %1.BillID) "
                               "WHERE BranchID = '' AND EXISTS (SELECT 1 FROM AAAAABG B WHERE B.BillID = %1.BillID AND B.projectid <> '');")
                    .arg(QLatin1String(t)));
}

// Balances kept before they were added as amounts hold binary noise (105.00999999999996): each is
// rounded to the cent once, by the rule every amount follows.
static void roundStoredBalances(Db& db)
{
    static const struct
    {
        const char* table;
        QStringList columns;
    } balances[] = {
        {"AAAAAAA", {"SumTo", "SumTo00", "SumTo01", "SumTo02", "SumTo03", "SumTo04", "SumTo05", "SumTo06", "SumTo07", "SumTo08",
                     "SumTo09", "SumTo10", "SumTo11", "SumTo12"}},
        {"AAAAAAC", {"SumTo", "SumTo00"}},
        {"AAAAABW", {"ReceiveSumTo", "PayableSumTo", "PreReceiveSumTo", "PrePayableSumTo", "InitReceiveSumTo", "InitPayableSumTo",
                     "InitPreReceiveSumTo", "InitPrePayableSumTo"}},
        {"AAAAABY", {"ReceiveSumTo", "PayableSumTo", "PreReceiveSumTo", "PrePayableSumTo"}},
    };
    for (const auto& b : balances) {
        const QString table = QLatin1String(b.table);
        for (const QString& col : b.columns) {
            if (!hasColumn(db, table, col))
                continue;
            for (const QVariantList& r : db.rows(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> 0").arg(col, table))) {
                const double v = r.value(1).toDouble();
                const double rounded = RoundToDecimals(2, v);
                if (rounded != v)
                    db.run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, col), {rounded, r.value(0)});
            }
        }
    }
}

// The depreciation bill books against its own expense account, which older sets lack; an id taken
// by an account of the user's stays theirs.
static void addDepreciationAccount(Db& db)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = '0000400003'")).isValid())
        return;
    if (db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) "
                              "VALUES ('000040000300007', '0000400003', 0, 3, 27, '40307', '折旧费')"))
        > 0)
        db.run(QStringLiteral("UPDATE AAAAAAC SET NodeSum = NodeSum + 1 WHERE SelfID = '0000400003'"));
}

// Other goods in and out book, when the bill names no account, on a leaf of their own: older
// sets lack the two leaves and the per-type settings naming them. An id or setting the user has
// taken stays theirs.
static void addStockChangeAccounts(Db& db)
{
    const struct
    {
        const char *parent, *id, *code, *name;
        int types[7];
    } leaves[] = {
        {"0000300003", "000030000300005", "30305", "商品其他收入", {131, 134, 142, 144, 147, 148, 0}},
        {"0000400003", "000040000300008", "40308", "商品其他支出", {132, 133, 141, 145, 146, 149, 179}},
    };
    for (const auto& l : leaves) {
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ?"), {QLatin1String(l.parent)}).isValid())
            continue;
        if (db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) "
                                  "VALUES (?, ?, 0, 3, 27, ?, ?)"),
                   {QLatin1String(l.id), QLatin1String(l.parent), QLatin1String(l.code), QString::fromUtf8(l.name)})
            > 0)
            db.run(QStringLiteral("UPDATE AAAAAAC SET NodeSum = NodeSum + 1 WHERE SelfID = ?"), {QLatin1String(l.parent)});
        for (const int t : l.types)
            if (t > 0)
                db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAAFH (Name, Value, Description) VALUES (?, ?, ?)"),
                       {QStringLiteral("StockChangeAccount%1").arg(t), QLatin1String(l.id), QStringLiteral("其他出入库单据的默认会计科目")});
    }
}

// The tools stock type a set made before the tool store lacks (a new set has it from its seeds).
static void addToolStockType(Db& db)
{
    db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAADM (SelfID, ParentID, NodeSum, IndexID, LongName, CodeName, NEGATIVE) "
                          "VALUES ('00002', '00000', 0, 2, '工具', '00002', 0)"));
}

// The car-repair look-up lists the repair forms' drop-downs read, as auxiliary tables.
static void addRepairLookups(Db& db) { db.exec(readResource(QStringLiteral(":/schema/upgrades/repair_lookups.sql"))); }

// The expense account a work order's internal share books to: a leaf under the operating
// expenses, looked up by its name so a set that has one keeps it.
static void addRepairInternalExpense(Db& db)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = '0000400003'")).isValid()
        || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE ParentID = '0000400003' AND LongName = '维修内部费用'")).isValid())
        return;
    const QString last = db.scalar(QStringLiteral("SELECT MAX(SelfID) FROM AAAAAAC WHERE ParentID = '0000400003'")).toString();
    const qint64 next = last.isEmpty() ? 1 : last.right(5).toLongLong() + 1;
    const QString self = QStringLiteral("0000400003") + QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'));
    db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) "
                          "VALUES (?, '0000400003', 0, 3, 28, ?, '维修内部费用')"),
           {self, QStringLiteral("403%1").arg(next, 2, 10, QLatin1Char('0'))});
    db.run(QStringLiteral("UPDATE AAAAAAC SET NodeSum = NodeSum + 1 WHERE SelfID = '0000400003'"));
}

// Each runs once per account set, in this order, recorded in tv_data_step.
static void runDataSteps(Db& db)
{
    static const struct
    {
        const char* name;
        void (*run)(Db&);
    } steps[] = {
        {"reversal-marks", rewriteReversalMarks},
        {"posted-row-signs", rewritePostedRows},
        {"service-terms", moveServiceTerms},
        {"balance-cents", roundStoredBalances},
        {"depreciation-account", addDepreciationAccount},
        {"tool-stock-type", addToolStockType},
        {"stock-change-accounts", addStockChangeAccounts},
        {"repair-lookups", addRepairLookups},
        {"repair-internal-expense", addRepairInternalExpense},
    };
    for (const auto& s : steps) {
        const QString name = QLatin1String(s.name);
        if (db.scalar(QStringLiteral("SELECT 1 FROM tv_data_step WHERE Name = ?"), {name}).isValid())
            continue;
        s.run(db);
        db.run(QStringLiteral("INSERT INTO tv_data_step (Name, DoneAt) VALUES (?, ?)"),
               {name, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    }
}

// Numbering patterns for bill types that have none, on a new set and on an older one in which no
// type has a pattern yet; a set where someone chose patterns (an empty one included) keeps them.
static void seedBillNumberPatterns(Db& db)
{
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABQ WHERE SNFormat <> '' LIMIT 1")).isValid())
        return;
    for (const QString& file : filesIn(QStringLiteral("upgrades")))
        if (QFileInfo(file).completeBaseName().startsWith(QLatin1String("AAAAABQ_numbers")))
            db.exec(readResource(file));
}

void applyAccountSet(Db& db, bool seed)
{
    // Inside a caller's transaction (an upgrade package) the caller's keeps the whole upgrade.
    std::optional<Transaction> t;
    if (sqlite3_get_autocommit(db.handle()))
        t.emplace(db);
    renameColumns(db);
    moveUnitRows(db);
    const QStringList created = applyTables(db, filesIn(QStringLiteral("tables")));
    movePromotionsToPlans(db);
    applyViews(db);
    // Before the seeds, so what guards a table guards its seed rows too.
    const bool poolsKept = costPoolsKept(db);
    applyTriggers(db);
    if (!poolsKept)
        refillCostPools(db);
    seedTables(db, seed ? QStringList(schema::seededTables()) : created);
    seedBillNumberPatterns(db);
    writeBillTypeClasses(db);
    runDataSteps(db);
    if (t)
        t->commit();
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
