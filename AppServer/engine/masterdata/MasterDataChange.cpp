/*
 * Adds, updates, deletes, moves and merges tree records with plain SQL on a Db, and answers with
 * status codes in place of messages. A record is a leaf while its NodeSum is 0, and the changes
 * keep that count in step on the parent. Whether a leaf may be deleted, or may take children,
 * rests on recordUse, which searches the tables having a column named for the kind; move and merge
 * rewrite ids through the same column list. Refusals come before the first write, but a change
 * takes several statements and issues no BEGIN or COMMIT here, so keeping it whole rests with the
 * caller.
 */
#include "MasterDataChange.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "LedgerBalances.h"
#include <QSet>
#include <sqlite3.h>
#include <cmath>
#include <iterator>

namespace tarvo::engine {
namespace {

// Bill tables by what their rows are: posted, draft, or the bill index (Draft 2 posted).
const QSet<QString> kPostedTables{QStringLiteral("aaaaaan"), QStringLiteral("aaaaaap"), QStringLiteral("aaaaaat"),
                                  QStringLiteral("aaaaabb"), QStringLiteral("aaaaabp")};
// Names are in lower case because recordUse lowers a table's name before looking it up in these
// sets; an entry with capitals would not match.
const QSet<QString> kDraftTables{QStringLiteral("aaaaaar"), QStringLiteral("aaaaabn")};
// Tables that belong to the record itself (its units, codes, levies, licence, picture) or only
// name it for a right: they never make it "used".
const QSet<QString> kOwnTables{QStringLiteral("aaaaafv"), QStringLiteral("aaaaafx"), QStringLiteral("aaaaaam"),
                               QStringLiteral("aaaacdf"), QStringLiteral("aaaaack"), QStringLiteral("tv_record_picture")};

// Accounts the system keeps: never deleted; the leaf ones never subdivided.
const QSet<QString> kSystemAccounts{
    QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003"), QStringLiteral("00004"),
    QStringLiteral("00005"), QStringLiteral("00006"), QStringLiteral("0000100001"), QStringLiteral("0000100002"),
    QStringLiteral("0000100003"), QStringLiteral("0000100004"), QStringLiteral("0000100005"), QStringLiteral("0000100006"),
    QStringLiteral("0000100007"), QStringLiteral("0000100008"), QStringLiteral("0000100009"), QStringLiteral("0000100011"),
    QStringLiteral("0000200001"), QStringLiteral("0000200002"), QStringLiteral("0000200003"), QStringLiteral("0000200006"),
    QStringLiteral("0000200007"), QStringLiteral("0000300001"), QStringLiteral("0000300003"), QStringLiteral("000030000300003"),
    QStringLiteral("000030000300004"), QStringLiteral("0000400001"), QStringLiteral("0000400003"), QStringLiteral("000040000300005"),
    QStringLiteral("000040000300006"), QStringLiteral("0000500002")};
// System accounts that hold lists of their own and so may be subdivided.
const QSet<QString> kDividableAccounts{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003"),
                                       QStringLiteral("00004"), QStringLiteral("00005"), QStringLiteral("00006"),
                                       QStringLiteral("0000100002"), QStringLiteral("0000100003"), QStringLiteral("0000100004"),
                                       QStringLiteral("0000300003"), QStringLiteral("0000400003")};

// The balances a client keeps, per company and on the record.
const QStringList kClientTotals{QStringLiteral("ReceiveSumTo"), QStringLiteral("PayableSumTo"), QStringLiteral("PreReceiveSumTo"),
                                QStringLiteral("PrePayableSumTo")};

// Both limits are compared with QString::size(), which counts UTF-16 units, not bytes; a text of
// exactly the limit still passes.
constexpr int kLongText = 2000;  // memos, contents
constexpr int kShortText = 255;  // every other text

// The table name is pasted into the SQL text because an identifier can't be bound, so it has to
// come from listTableOf. On false nodeSum is left untouched, which is why callers start it at 0.
bool liveRecord(Db& db, const QString& table, const QString& id, qint64* nodeSum = nullptr)
{
    const auto rows = db.rows(QStringLiteral("SELECT NodeSum FROM %1 WHERE SelfID = ? AND Deleted = 0").arg(table), {id});
    if (rows.isEmpty())
        return false;
    if (nodeSum)
        *nodeSum = rows.first().value(0).toLongLong();
    return true;
}

// The SQL should select a constant such as 1: a found row then gives a valid value, and no row
// gives an invalid one.
bool exists(Db& db, const QString& sql, const QVariantList& binds) { return db.scalar(sql, binds).isValid(); }

// The kinds of the simple lists (no editor of their own).
bool simpleKind(QChar kind) { return QByteArray("1234DGLRSTUZ").contains(char(kind.unicode())); }

// A missing INIOVER row reads as empty text and so counts as not opened.
bool booksOpened(Db& db)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString().trimmed() == QLatin1String("1");
}

// A leaf about to take its first child: refused when it is used.
int leafMayBecomeClass(Db& db, QChar kind, const QString& id)
{
    // A use that is only `other` does not stop the leaf from becoming a class; posted rows are
    // reported ahead of drafts and stock when several apply.
    const RecordUse u = recordUse(db, kind, id);
    if (u.posted)
        return kMdPostedRows;
    if (u.drafts || u.stock)
        return kMdStillUsed;
    return kMdOk;
}

// Every reference of kind `kind` to `from` now names `to`. Rows that would collide with a
// key the target already holds are left for the caller (UPDATE OR IGNORE).
void rewriteIds(Db& db, QChar kind, const QString& from, const QString& to)
{
    const QString table = listTableOf(kind);
    // Each column is rewritten by its own statement, so a row naming the record in two columns,
    // such as StockID and StockID2, is corrected in both.
    for (const auto& [t, col] : idColumnsInUse(db, kind))
        db.run(QStringLiteral("UPDATE OR IGNORE %1 SET %2 = ? WHERE %2 = ?").arg(t, col), {to, from});
    // This table and the picture table name a record by SelfID, which idColumnsOf does not list,
    // so they are handled apart. The same id can exist in several kinds' tables; without the
    // TableName or Kind condition another kind's rows would be renamed too.
    db.run(QStringLiteral("UPDATE OR IGNORE AAAAAAM SET SelfID = ? WHERE SelfID = ? AND TableName = ?"), {to, from, table});
    db.run(QStringLiteral("UPDATE OR IGNORE tv_record_picture SET SelfID = ? WHERE SelfID = ? AND Kind = ?"), {to, from, QString(kind)});
}

// Only to be called after rewriteIds: what still names `from` by then are the rows its UPDATE OR
// IGNORE skipped. Called first, it would delete the references that were meant to pass to the
// target.
void dropLeftovers(Db& db, QChar kind, const QString& from)
{
    const QString table = listTableOf(kind);
    for (const auto& [t, col] : idColumnsInUse(db, kind))
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t, col), {from});
    db.run(QStringLiteral("DELETE FROM AAAAAAM WHERE SelfID = ? AND TableName = ?"), {from, table});
    db.run(QStringLiteral("DELETE FROM tv_record_picture WHERE SelfID = ? AND Kind = ?"), {from, QString(kind)});
}

// Lots of a weighted-average ware that now share their pool become one lot.
void joinLots(Db& db, const QString& ware)
{
    // Lots equal in all these columns are folded into one. For example, 10 pieces worth 50 and 30
    // pieces worth 190 become one lot of 40 worth 240, at a price of 6.
    const QString key = QStringLiteral("CompanyID, StockID, PositionID, StockType, BlockNumber, ProduceDate, OverdueDate");
    for (const QVariantList& g : db.rows(QStringLiteral("SELECT MIN(IndexID), SUM(Quantity), SUM(ReferQuantity), SUM(SumTo) FROM AAAAAEY "
                                                        "WHERE WareID = ? GROUP BY %1 HAVING COUNT(*) > 1").arg(key), {ware})) {
        // The lot with the lowest IndexID survives and takes the group's sums.
        const qint64 keep = g.value(0).toLongLong();
        const double q = g.value(1).toDouble(), sum = g.value(3).toDouble();
        // The sums are already held in g, so the other lots can go before the survivor is updated.
        // The row-value comparison limits the delete to lots sharing the survivor's key.
        db.run(QStringLiteral("DELETE FROM AAAAAEY WHERE WareID = ? AND IndexID <> ? AND (%1) = (SELECT %1 FROM AAAAAEY WHERE IndexID = ?)")
                   .arg(key), {ware, keep, keep});
        // A quantity of practically zero gives price 0 here instead of a division by it.
        db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = ?, ReferQuantity = ?, SumTo = ?, Price = ? WHERE IndexID = ?"),
               {q, g.value(2), sum, std::abs(q) > 1e-9 ? sum / q : 0.0, keep});
    }
    // A pool of one ware and store keeps one price: the pool's value over its quantity.
    db.run(QStringLiteral("UPDATE AAAAAEY SET Price = CASE WHEN Quantity <> 0 THEN SumTo / Quantity ELSE Price END WHERE WareID = ?"),
           {ware});
}

// The per-company balance rows of `source` (idCol names it) join the target's, column by column
// through the shared rounding; the source's rows go.
void joinCompanyBalances(Db& db, const QString& table, const QString& idCol, const QStringList& cols, const QString& source,
                         const QString& target)
{
    // The source's amounts are read in full first, because its rows are deleted at the end. With
    // 100 on the source and 40 on the target for the same company, the target ends at 140.
    const auto rows = db.rows(QStringLiteral("SELECT CompanyID, %1 FROM %2 WHERE %3 = ?").arg(cols.join(QStringLiteral(", ")), table, idCol),
                              {source});
    for (const QVariantList& r : rows) {
        const QString co = r.value(0).toString();
        QList<double> amounts;
        // Column 0 of the row is the CompanyID, so the amount for cols[i] sits at i + 1; amounts
        // must stay in the order of cols for addToBalance.
        for (qsizetype i = 0; i < cols.size(); ++i)
            amounts << r.value(int(i) + 1).toDouble();
        // Gives the target a row for a company where only the source had one, so that the addition
        // below has a row to land on.
        db.run(QStringLiteral("INSERT OR IGNORE INTO %1 (%2, CompanyID) VALUES (?, ?)").arg(table, idCol), {target, co});
        addToBalance(db, table, cols, QStringLiteral("%1 = ? AND CompanyID = ?").arg(idCol), {target, co}, amounts);
    }
    db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, idCol), {source});
}

// The sums a record keeps on itself join the target's.
void joinRecordSums(Db& db, const QString& table, const QStringList& cols, const QString& source, const QString& target)
{
    // The source's own sums are not reset here; mergeRecord deletes the source's row afterwards,
    // and until then the amounts stand on both records.
    const auto rows = db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE SelfID = ?").arg(cols.join(QStringLiteral(", ")), table), {source});
    if (rows.isEmpty())
        return;
    QList<double> amounts;
    for (const QVariant& v : rows.first())
        amounts << v.toDouble();
    addToBalance(db, table, cols, QStringLiteral("SelfID = ?"), {target}, amounts);
}

} // namespace

// These names decide what counts as a reference. A new column that points to a record under
// another name must be added here, or recordUse will not see it and move and merge will leave the
// old id in it. An unlisted kind gets an empty list, hence no references at all.
QStringList idColumnsOf(QChar kind)
{
    switch (kind.unicode()) {
    case 'A': return {QStringLiteral("AccountID")};
    case 'B': return {QStringLiteral("ClientID"), QStringLiteral("SupplierID")};
    case 'C': return {QStringLiteral("CRMClientID")};
    case 'E': return {QStringLiteral("PersonID"), QStringLiteral("EmployeeID"), QStringLiteral("UserID")};
    case 'F': return {QStringLiteral("CarrierID")};
    case 'K': return {QStringLiteral("StockID"), QStringLiteral("StockID2")};
    case 'M': return {QStringLiteral("MemoID")};
    case 'O': return {QStringLiteral("PositionID"), QStringLiteral("PositionID2")};
    case 'P': return {QStringLiteral("WareID"), QStringLiteral("ComboID")};
    // GroupID serves both colour groups and size groups, so it is tied to one table for each kind;
    // a bare GroupID would mix up their references.
    case '1': return {QStringLiteral("ColorGroupID"), QStringLiteral("AAAAACA.GroupID")};
    case '2': return {QStringLiteral("SizeGroupID"), QStringLiteral("AAAAAEA.GroupID")};
    case '3': return {QStringLiteral("UnitID")};
    case '4': return {QStringLiteral("WorkshopID")};
    case 'D': return {QStringLiteral("BranchID"), QStringLiteral("DepartmentID")};
    case 'G': return {QStringLiteral("CompanyID")};
    case 'L': return {QStringLiteral("ColorID")};
    case 'R': return {QStringLiteral("ServiceAreaID")};
    case 'S': return {QStringLiteral("SizeID")};
    case 'T': return {QStringLiteral("PayTypeID")};
    case 'U': return {QStringLiteral("SummaryID")};
    case 'Z': return {QStringLiteral("AreaID")};
    default: return {};
    }
}

static QList<QPair<QString, QString>> readIdColumnsInUse(Db& db, const QStringList& cols);

QList<QPair<QString, QString>> idColumnsInUse(Db& db, QChar kind)
{
    const QStringList cols = idColumnsOf(kind);
    if (cols.isEmpty())
        return {};
    // Every save of a record asks whether it is in use, and finding the columns reads the column
    // list of every table: kept per connection and kind at the schema version it was read at (a
    // table or column added since, by this connection or another, reads it afresh).
    struct Entry
    {
        // Marks an entry that has not been read yet, so the first request fills it.
        qint64 version = -1;
        QList<QPair<QString, QString>> columns;
    };
    // Each thread has its own map, so no lock is needed.
    thread_local QHash<QString, Entry> known;
    // The handle's address alone would not do as a key, since a new connection to another file can
    // get the address of a closed one. The file name tells such connections apart, and the kind
    // separates the column lists within one connection.
    const char* file = sqlite3_db_filename(db.handle(), "main");
    const QString key = QString::fromUtf8(file ? file : "") + QLatin1Char('|') + QString::number(quintptr(db.handle())) +
                        QLatin1Char('|') + kind;
    // SQLite raises this number whenever the schema changes, so comparing it costs one small read
    // instead of a walk through every table.
    const qint64 version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    // Keeps entries of closed connections from piling up: with 257 entries, a new key empties the
    // whole map. This must come before the reference into the map is taken, as clearing would
    // leave it dangling.
    if (known.size() > 256 && !known.contains(key))
        known.clear();
    Entry& e = known[key];
    if (e.version != version) {
        // The version is set only after the columns are read, so if the reading throws, the entry
        // stays out of date and is read again next time.
        e.columns = readIdColumnsInUse(db, cols);
        e.version = version;
    }
    return e.columns;
}

static QList<QPair<QString, QString>> readIdColumnsInUse(Db& db, const QStringList& cols)
{
    QList<QPair<QString, QString>> out;
    // Tables are found from the live schema, so a new table with a known column name takes part in
    // use checks, moves and merges without a change here.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                                        "ORDER BY name"))) {
        const QString t = r.value(0).toString();
        // The costing pools' totals follow the lots by their triggers: a record's use, move or
        // merge is the lots', never the totals' own.
        if (t.compare(QLatin1String("tv_cost_pool"), Qt::CaseInsensitive) == 0)
            continue;
        const QSet<QString> have = columnsOf(db, t);
        for (const QString& entry : cols) {
            // "Table.Column": that table only (a column name other tables use for other kinds).
            const int dot = entry.indexOf(QLatin1Char('.'));
            // For kind '1', "AAAAACA.GroupID" is passed over for every table but AAAAACA, where it
            // is cut down to GroupID.
            if (dot > 0 && entry.left(dot).compare(t, Qt::CaseInsensitive) != 0)
                continue;
            const QString c = dot > 0 ? entry.mid(dot + 1) : entry;
            // A plain name that is also listed with this table in front is left to the qualified
            // entry, so the pair is not appended twice.
            if (dot < 0 && cols.contains(t + QLatin1Char('.') + c))
                continue;
            if (have.contains(c.toLower()))
                out.append({t, c});
        }
    }
    return out;
}

// Several flags can be set at once, and each caller chooses which one it reports first. `stock` is
// wider than its name: besides lots it covers rows of AAAAAEW, client balances and the sums an
// account or client keeps on itself. A table in none of the sets and without a branch of its own
// raises `other`.
RecordUse recordUse(Db& db, QChar kind, const QString& id)
{
    RecordUse u;
    for (const auto& [t, col] : idColumnsInUse(db, kind)) {
        const QString lt = t.toLower();
        if (kOwnTables.contains(lt))
            continue;
        // a colour or size group's own member rows are part of the group, not a use of it
        if ((kind == QLatin1Char('1') && lt == QLatin1String("aaaaaca")) || (kind == QLatin1Char('2') && lt == QLatin1String("aaaaaea")))
            continue;
        // A lot emptied to zero quantity and zero value does not count as use, and neither does a
        // balance row whose amounts are all zero.
        if (lt == QLatin1String("aaaaaey")) {
            u.stock |= exists(db, QStringLiteral("SELECT 1 FROM AAAAAEY WHERE %1 = ? AND (Quantity <> 0 OR SumTo <> 0) LIMIT 1").arg(col), {id});
        } else if (lt == QLatin1String("aaaaaew")) {
            // Here the mere presence of a row counts; there is no amount to test as with the lots.
            u.stock |= exists(db, QStringLiteral("SELECT 1 FROM AAAAAEW WHERE %1 = ? LIMIT 1").arg(col), {id});
        } else if (lt == QLatin1String("aaaaabw")) {
            u.stock |= exists(db, QStringLiteral("SELECT 1 FROM AAAAABW WHERE %1 = ? AND (ReceiveSumTo <> 0 OR PayableSumTo <> 0 OR "
                                                 "PreReceiveSumTo <> 0 OR PrePayableSumTo <> 0) LIMIT 1").arg(col), {id});
        } else if (lt == QLatin1String("aaaaabg")) {
            // The bill index holds posted and unposted bills together, so one table can set both
            // flags, by Draft being 2 or another value.
            u.posted |= exists(db, QStringLiteral("SELECT 1 FROM AAAAABG WHERE %1 = ? AND Draft = 2 LIMIT 1").arg(col), {id});
            u.drafts |= exists(db, QStringLiteral("SELECT 1 FROM AAAAABG WHERE %1 = ? AND Draft <> 2 LIMIT 1").arg(col), {id});
        } else if (exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(t, col), {id})) {
            if (kPostedTables.contains(lt))
                u.posted = true;
            else if (kDraftTables.contains(lt))
                u.drafts = true;
            else
                u.other = true;
        }
    }
    // An account's balance also stands on its own row, under SelfID, which the search by column
    // names can't reach; the same goes for the client sums below.
    if (kind == QLatin1Char('A'))
        u.stock |= exists(db, QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ? AND (SumTo <> 0 OR SumTo00 <> 0)"), {id});
    if (kind == QLatin1Char('B'))
        u.stock |= exists(db, QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ? AND (ReceiveSumTo <> 0 OR PayableSumTo <> 0 OR "
                                             "PreReceiveSumTo <> 0 OR PrePayableSumTo <> 0)"), {id});
    return u;
}

// In mode 0 `ref` is the class to add under, and blank means the root; in mode 1 it is the record
// to change. The checks run before the insert or update, so a refused save leaves this record and
// its parent's count as they were.
int saveRecord(Db& db, QChar kind, int mode, const QString& ref, const ColumnValues& values, QString* id)
{
    const QString table = listTableOf(kind);
    const QString r = ref.trimmed().isEmpty() ? kRoot : ref.trimmed();
    if (table.isEmpty() || (mode != 0 && mode != 1) || !isRecordId(r))
        return kMdFailed;
    const QSet<QString> have = columnsOf(db, table);
    ColumnValues kept;
    QString code;
    QString barcode;
    for (const auto& [col, v] : values) {
        // Column names go into the SQL text, so only those the table really has are kept; a value
        // for an unknown column is dropped without an error.
        if (!have.contains(col.toLower()))
            continue;
        if (v.typeId() == QMetaType::QString) {
            const bool longText = col.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0
                || col.compare(QLatin1String("Content"), Qt::CaseInsensitive) == 0;
            // A text that is too long refuses the whole save; nothing is cut short. Values of
            // other types are not measured.
            if (v.toString().size() > (longText ? kLongText : kShortText))
                return kMdFailed;
        }
        if (col.compare(QLatin1String("CodeName"), Qt::CaseInsensitive) == 0)
            code = v.toString().trimmed();
        if (col.compare(QLatin1String("BarCode"), Qt::CaseInsensitive) == 0)
            barcode = v.toString().trimmed();
        kept.append({col, v});
    }

    QString parent;
    QString self;
    if (mode == 0) {
        parent = r;
        qint64 parentSum = 0;
        if (parent != kRoot && !liveRecord(db, table, parent, &parentSum))
            return kMdNoParent;
        // Ids end at 25 characters, five levels of five; a child of such a record would need 30,
        // which isRecordId does not accept.
        if (parent.size() >= 25)
            return kMdFailed;
        if (kind == QLatin1Char('A')) {
            if (parent == kRoot)
                return kMdBarcode;   // the top-level accounts are the system's
            // For example, "0000100001" is refused as a parent, while "0000100002" is in both sets
            // and may take children.
            if (kSystemAccounts.contains(parent) && !kDividableAccounts.contains(parent))
                return -7;
            const QString parentCode = db.scalar(QStringLiteral("SELECT CodeName FROM AAAAAAC WHERE SelfID = ?"), {parent}).toString().trimmed();
            // An account's code is its parent's code plus exactly two characters: under "1002",
            // "100201" passes, while "10021" and "110201" are refused. The rule is skipped when
            // either code is empty.
            if (!parentCode.isEmpty() && !code.isEmpty() && (!code.startsWith(parentCode) || code.size() != parentCode.size() + 2))
                return -6;
        }
        // Only a parent without children needs this check; one that already has some is a class,
        // and adding another child changes nothing about it.
        if (parent != kRoot && parentSum == 0) {
            const int c = leafMayBecomeClass(db, kind, parent);
            if (c < 0)
                return c;
        }
        // Settled before the duplicate checks, because they leave out the record's own id in both
        // modes.
        self = nextChildId(db, table, parent);
        if (self.isEmpty())
            return kMdFailed;
    } else {
        self = r;
        if (!liveRecord(db, table, self))
            return kMdFailed;
        parent = db.scalar(QStringLiteral("SELECT ParentID FROM %1 WHERE SelfID = ?").arg(table), {self}).toString();
    }
    // A deleted record does not hold on to its code, so the code can be given again. An empty code
    // is not compared.
    if (!code.isEmpty()
        && exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE CodeName = ? AND Deleted = 0 AND SelfID <> ? LIMIT 1").arg(table), {code, self}))
        return kMdDuplicate;
    // A ware's barcode must be free in three places: other live wares and the rows of other wares
    // in AAAAAFX and AAAAAFV. Rows of the same ware don't count, so it can be saved again
    // unchanged.
    if (kind == QLatin1Char('P') && !barcode.isEmpty()
        && (exists(db, QStringLiteral("SELECT 1 FROM AAAAAFT WHERE BarCode = ? AND Deleted = 0 AND SelfID <> ? LIMIT 1"), {barcode, self})
            || exists(db, QStringLiteral("SELECT 1 FROM AAAAAFX WHERE BarCode = ? AND WareID <> ? LIMIT 1"), {barcode, self})
            || exists(db, QStringLiteral("SELECT 1 FROM AAAAAFV WHERE BarCode = ? AND WareID <> ? LIMIT 1"), {barcode, self})))
        return kMdBarcode;
    QStringList names;
    QVariantList binds;
    if (mode == 0) {
        // NodeIndex is the depth in the tree, from the id's length: 15 characters give 3. IndexID
        // continues from the highest in the whole table, deleted records included.
        names << QStringLiteral("SelfID") << QStringLiteral("ParentID") << QStringLiteral("NodeIndex") << QStringLiteral("IndexID");
        binds << self << parent << qint64(self.size() / 5)
              << db.scalar(QStringLiteral("SELECT COALESCE(MAX(IndexID), 0) + 1 FROM %1").arg(table));
        for (const auto& [col, v] : kept) {
            names << col;
            binds << v;
        }
        // One placeholder for each name: six names give "?, " five times and a closing "?". names
        // and binds must therefore grow in step.
        db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(names.size() - 1) + QLatin1Char('?')),
               binds);
        // The root has no count to keep. For other parents this turns a leaf into a class as soon
        // as NodeSum passes 0.
        if (parent != kRoot)
            db.run(QStringLiteral("UPDATE %1 SET NodeSum = NodeSum + 1 WHERE SelfID = ?").arg(table), {parent});
    } else if (!kept.isEmpty()) {
        for (const auto& [col, v] : kept) {
            names << col + QStringLiteral(" = ?");
            binds << v;
        }
        // The id is appended to binds last because its placeholder in the WHERE clause follows
        // those of the SET list.
        db.run(QStringLiteral("UPDATE %1 SET %2 WHERE SelfID = ?").arg(table, names.join(QStringLiteral(", "))), binds << self);
    }
    // Filled only on success, and in both modes; a caller that does not need the id may pass null.
    if (id)
        *id = self;
    return kMdOk;
}

// A new record, or one not found, is compared with amounts of zero, so entering it with an amount
// counts as a change.
int crmAmountsMayChange(Db& db, const QString& id, double receive, double payable)
{
    double oldReceive = 0, oldPayable = 0;
    if (!id.isEmpty()) {
        const auto old = db.rows(QStringLiteral("SELECT ReceiveSumTo, PayableSumTo FROM AAAAACG WHERE SelfID = ?"), {id});
        if (!old.isEmpty()) {
            oldReceive = old.first().value(0).toDouble();
            oldPayable = old.first().value(1).toDouble();
        }
    }
    if (std::abs(receive - oldReceive) < 1e-9 && std::abs(payable - oldPayable) < 1e-9)
        return kMdOk;
    // kMdBarcode is used here as a plain refusal, as saveRecord uses it for a top-level account,
    // so the code's meaning depends on which check returned it.
    return booksOpened(db) ? kMdBarcode : kMdOk;
}

// Asks whether a record may hold children, without changing anything. A record that already has
// some passes without a use check; for a leaf, posted rows, drafts and stock all give the same
// answer, unlike in leafMayBecomeClass.
int classifyCheck(Db& db, QChar kind, const QString& id)
{
    const QString table = listTableOf(kind);
    qint64 sum = 0;
    if (table.isEmpty() || !isRecordId(id) || id.size() >= 25 || !liveRecord(db, table, id, &sum))
        return kMdFailed;
    if (sum > 0)
        return kMdOk;
    const RecordUse u = recordUse(db, kind, id);
    return u.posted || u.drafts || u.stock ? kMdPostedRows : kMdOk;
}

// Only marks the record as deleted, so its row and id stay in the table. When several uses apply,
// posted rows win over drafts, drafts over stock, and stock over other references.
int deleteRecord(Db& db, QChar kind, const QString& id)
{
    const QString table = listTableOf(kind);
    qint64 sum = 0;
    if (table.isEmpty() || !isRecordId(id) || !liveRecord(db, table, id, &sum))
        return kMdFailed;
    if (sum > 0)
        return -4;
    // Kept whatever their use: the root, the system accounts, and the company marked as
    // headquarters.
    if (id == kRoot || (kind == QLatin1Char('A') && kSystemAccounts.contains(id))
        || (kind == QLatin1Char('G') && exists(db, QStringLiteral("SELECT 1 FROM AAAAACD WHERE SelfID = ? AND IsHeadQuarter = 1"), {id})))
        return -3;
    const RecordUse u = recordUse(db, kind, id);
    if (u.posted)
        return -5;
    if (u.drafts)
        return -7;
    if (u.stock)
        return -2;
    // Staff and the simple lists answer -2 here, the same as for stock, while the other kinds have
    // -8 for this case.
    if (u.other)
        return kind == QLatin1Char('E') || simpleKind(kind) ? -2 : -8;
    const QString parent = db.scalar(QStringLiteral("SELECT ParentID FROM %1 WHERE SelfID = ?").arg(table), {id}).toString();
    db.run(QStringLiteral("UPDATE %1 SET Deleted = 1 WHERE SelfID = ?").arg(table), {id});
    // MAX with two arguments is SQLite's scalar form and stops the count at 0. When the last child
    // goes, the parent is a leaf again and meets the use check before its next child.
    if (parent != kRoot)
        db.run(QStringLiteral("UPDATE %1 SET NodeSum = MAX(NodeSum - 1, 0) WHERE SelfID = ?").arg(table), {parent});
    return kMdOk;
}

// An id spells out its place in the tree, so a move means a new id and a rewrite of the
// references. Moving "0000100003" under "00002" gives "00002" plus five digits.
int moveRecord(Db& db, QChar kind, const QString& id, const QString& targetClass)
{
    const QString table = listTableOf(kind);
    const QString target = targetClass.trimmed().isEmpty() ? kRoot : targetClass.trimmed();
    qint64 sum = 0;
    if (table.isEmpty() || id == kRoot || !isRecordId(id) || !isRecordId(target) || !liveRecord(db, table, id, &sum))
        return kMdFailed;
    // Children carry this id as the start of their own, and only one record is renamed here, so a
    // class with children can't be moved.
    if (sum > 0)
        return -4;
    // The column is looked for first because a query naming AllotRow would fail on a table without
    // it.
    if (hasColumn(db, table, QStringLiteral("AllotRow"))
        && exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND AllotRow = 1").arg(table), {id}))
        return -6;
    // The first test refuses the record itself, or an id beneath it, as the new class; the second
    // refuses a class at the deepest level, where no child id fits.
    if (target.startsWith(id) || target.size() >= 25)
        return -9;
    qint64 targetSum = 0;
    if (target != kRoot && !liveRecord(db, table, target, &targetSum))
        return kMdFailed;
    const QString oldParent = db.scalar(QStringLiteral("SELECT ParentID FROM %1 WHERE SelfID = ?").arg(table), {id}).toString();
    // Already in that class: the move succeeds without giving out a new id.
    if (oldParent == target)
        return kMdOk;
    if (target != kRoot && targetSum == 0) {
        const int c = leafMayBecomeClass(db, kind, target);
        if (c < 0)
            return c;
    }
    // Taken before anything is rewritten, so a full class refuses the move with the references
    // still intact.
    const QString to = nextChildId(db, table, target);
    if (to.isEmpty())
        return kMdFailed;
    rewriteIds(db, kind, id, to);
    db.run(QStringLiteral("UPDATE %1 SET SelfID = ?, ParentID = ?, NodeIndex = ? WHERE SelfID = ?").arg(table),
           {to, target, qint64(to.size() / 5), id});
    if (oldParent != kRoot)
        db.run(QStringLiteral("UPDATE %1 SET NodeSum = MAX(NodeSum - 1, 0) WHERE SelfID = ?").arg(table), {oldParent});
    if (target != kRoot)
        db.run(QStringLiteral("UPDATE %1 SET NodeSum = NodeSum + 1 WHERE SelfID = ?").arg(table), {target});
    return kMdOk;
}

// Folds a leaf into another leaf of the same kind and then removes the source's row for good,
// unlike deleteRecord. The order matters: balances join first, then ids are rewritten, leftovers
// dropped, lots joined, and the source's row deleted last.
int mergeRecord(Db& db, QChar kind, const QString& source, const QString& target)
{
    const QString table = listTableOf(kind);
    qint64 sSum = 0, tSum = 0;
    if (table.isEmpty() || source == kRoot || target == kRoot || !isRecordId(source) || !isRecordId(target) || source == target
        || !liveRecord(db, table, source, &sSum)
        || !liveRecord(db, table, target, &tSum) || sSum > 0 || tSum > 0)
        return kMdFailed;
    if (kind == QLatin1Char('P')) {
        // first() can rely on a row, since liveRecord has just found both wares.
        const auto s = db.rows(QStringLiteral("SELECT ColorGroupID, SizeGroupID, CostingMode FROM AAAAAFT WHERE SelfID = ?"), {source}).first();
        const auto t = db.rows(QStringLiteral("SELECT ColorGroupID, SizeGroupID, CostingMode FROM AAAAAFT WHERE SelfID = ?"), {target}).first();
        if (s.value(0).toString() != t.value(0).toString() || s.value(1).toString() != t.value(1).toString())
            return -9;
        // Only wares with CostingMode 0 are merged. The target is tested first, so -8 is the
        // answer when neither qualifies.
        if (t.value(2).toInt() != 0)
            return -8;
        if (s.value(2).toInt() != 0)
            return -7;
        // A serial number present under both wares would end up twice on the target.
        if (exists(db, QStringLiteral("SELECT 1 FROM AAAAAEW A JOIN AAAAAEW B ON B.SerialNo = A.SerialNo WHERE A.WareID = ? AND B.WareID = ? LIMIT 1"),
                   {source, target}))
            return -5;
    }
    // A ware's units are its own UnitID plus those in AAAAAFX. Joining that combined list to
    // itself by ware finds one that uses both units: with "box" and "piece" on the same ware,
    // merging one into the other is refused.
    if (kind == QLatin1Char('3')
        && exists(db, QStringLiteral("SELECT 1 FROM (SELECT SelfID AS WareID, UnitID FROM AAAAAFT UNION ALL SELECT WareID, UnitID FROM AAAAAFX) A "
                                     "JOIN (SELECT SelfID AS WareID, UnitID FROM AAAAAFT UNION ALL SELECT WareID, UnitID FROM AAAAAFX) B "
                                     "ON B.WareID = A.WareID WHERE A.UnitID = ? AND B.UnitID = ? LIMIT 1"),
                  {source, target}))
        return kMdDuplicate;   // one ware would carry the same unit twice
    // A company's partner balances are kept per company: they are never folded into another's.
    if (kind == QLatin1Char('G') && exists(db, QStringLiteral("SELECT 1 FROM AAAAABW WHERE CompanyID = ? LIMIT 1"), {source}))
        return kMdStillUsed;
    // Balances join before the ids are rewritten: a row the target already has for a company would
    // be left behind by the rewrite and dropped.
    if (kind == QLatin1Char('B')) {
        // This also removes the source's rows from AAAAABW, so the later rewrite finds no ClientID
        // there to collide with the target's.
        joinCompanyBalances(db, QStringLiteral("AAAAABW"), QStringLiteral("ClientID"),
                            {QStringLiteral("ReceiveSumTo"), QStringLiteral("PayableSumTo"), QStringLiteral("PreReceiveSumTo"),
                             QStringLiteral("PrePayableSumTo"), QStringLiteral("InitReceiveSumTo"), QStringLiteral("InitPayableSumTo"),
                             QStringLiteral("InitPreReceiveSumTo"), QStringLiteral("InitPrePayableSumTo")},
                            source, target);
        joinRecordSums(db, QStringLiteral("AAAAABY"), kClientTotals, source, target);
    }
    if (kind == QLatin1Char('A')) {
        // Builds SumTo and then SumTo00 to SumTo12, fourteen columns in all; the number is padded
        // to two digits, so 7 gives SumTo07.
        QStringList cols{QStringLiteral("SumTo")};
        for (int month = 0; month <= 12; ++month)
            cols << QStringLiteral("SumTo%1").arg(month, 2, 10, QLatin1Char('0'));
        joinCompanyBalances(db, QStringLiteral("AAAAAAA"), QStringLiteral("AccountID"), cols, source, target);
        joinRecordSums(db, QStringLiteral("AAAAAAC"), {QStringLiteral("SumTo"), QStringLiteral("SumTo00")}, source, target);
    }
    rewriteIds(db, kind, source, target);
    dropLeftovers(db, kind, source);   // the source's own units and codes the target already has
    // Has to follow the rewrite, because only then do the source's lots carry the target's WareID
    // and can share a key with its lots.
    if (kind == QLatin1Char('P'))
        joinLots(db, target);
    // Read before the delete, since the parent's count can't be corrected once the row that names
    // the parent is gone.
    const QString parent = db.scalar(QStringLiteral("SELECT ParentID FROM %1 WHERE SelfID = ?").arg(table), {source}).toString();
    db.run(QStringLiteral("DELETE FROM %1 WHERE SelfID = ?").arg(table), {source});
    if (parent != kRoot)
        db.run(QStringLiteral("UPDATE %1 SET NodeSum = MAX(NodeSum - 1, 0) WHERE SelfID = ?").arg(table), {parent});
    return kMdOk;
}

} // namespace tarvo::engine
