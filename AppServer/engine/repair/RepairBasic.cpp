/*
 * Lists, searches, deletes and saves the repair module's basic records, picking each record kind
 * by a one-character code. For reading, the kind's T-SQL query is looked up in a constant table,
 * joined with the client's checked condition and translated to SQLite; it is then wrapped as a
 * subquery Q, paged or filtered by the outer SELECT and handed to the caller's runner. Deleting
 * and saving go straight to the Db: the checks come first, and rows are written only when they
 * have passed. Deleting answers 0 and saving the record's id, or else a code for the refusal. No
 * state is kept between calls beyond constant tables.
 */
#include "RepairBasic.h"
#include "TSqlLayer.h"
#include "TSqlTokenizer.h"
#include "TarvoDb.h"
#include <QSet>

namespace tarvo::engine {
namespace {

// One row of kKinds. The query must stay open at its outer end, with no WHERE, GROUP BY or ORDER
// BY there, because kindText appends " WHERE 1=1 " and the condition to it. Its result must have a
// column IndexID, which paging and sorting use, and the three search columns below under exactly
// these names.
struct Kind
{
    // Upper case or a digit, since kindOf compares it with the upper-cased request.
    char kind;
    // An empty table also marks the kind as one that cannot be deleted: deleteRepairBasic refuses
    // it.
    const char* table;  // the kind's own table ("" none)
    const char* query;  // SELECT … FROM …, T-SQL, the aliases of the fragments
    // The columns 10063 searches (as the query names them); null: not searched.
    const char* code;
    // Null for kind B, so a name word given in a search of that kind is ignored.
    const char* name;
    const char* memo;
};

// Names of staff (AAAAADG) and clients (AAAAABY) are joined at read, never stored twice.
const Kind kKinds[] = {
    {'Y', "AAAABZI",
     "SELECT A.*, C.CodeName AS cCodeName, C.LongName AS cLongName, C.Address AS Address, C.Postalcode AS PostalCode, "
     "C.Telephone AS Telephone, C.MovePhone AS Movephone, C.ApplyPriceMode AS ApplyPriceMode, "
     "C.PreReceiveSumTo AS PreReceiveSumTo, C.ReceiveSumTo AS ReceiveSumTo, I.LongName AS iLongName, "
     "E.LongName AS EconomyMan, RM.LongName AS ReceiveManName, AM.LongName AS AuditingManName, "
     "P.LongName AS InsurePersonName, P.Telephone AS InsurePersonphone, "
     "(SELECT TOP 1 K.CardID FROM AAAAACW K WHERE K.CarID = A.IndexID ORDER BY K.CardID) AS VipCardID, "
     "(SELECT TOP 1 K.CardNo FROM AAAAACW K WHERE K.CarID = A.IndexID ORDER BY K.CardID) AS MemberNo, "
     "(SELECT TOP 1 K.MemberTypeID FROM AAAAACW K WHERE K.CarID = A.IndexID ORDER BY K.CardID) AS MemberType "
     "FROM AAAABZI A LEFT JOIN AAAAABY C ON C.SelfID = A.ClientID LEFT JOIN AAAAABY I ON I.SelfID = A.InsureID "
     "LEFT JOIN AAAAABY E ON E.SelfID = A.EconomyManID LEFT JOIN AAAAABY P ON P.SelfID = A.InsurePersonID "
     "LEFT JOIN AAAAADG RM ON RM.SelfID = A.ReceiveManID LEFT JOIN AAAAADG AM ON AM.SelfID = A.AuditingManID",
     "CodeName", "LongName", "VINNumber"},
    {'J', "AAAACAI",
     "SELECT A.*, T.LongName AS TroubleName, AC.LongName AS AccountName FROM AAAACAI A "
     "LEFT JOIN AAAACAR T ON T.IndexID = A.TroubleID LEFT JOIN AAAAAAC AC ON AC.SelfID = A.AccountId",
     "CodeName", "LongName", "Memo"},
    {'Q', "AAAACAR", "SELECT A.* FROM AAAACAR A", "CodeName", "LongName", "Memo"},
    {'X', "AAAACAE", "SELECT A.*, AC.LongName AS AccountName FROM AAAACAE A LEFT JOIN AAAAAAC AC ON AC.SelfID = A.AccountId",
     "CodeName", "LongName", "Memo"},
    {'V', "AAAABXD", "SELECT A.* FROM AAAABXD A", "CodeName", "LongName", "Memo"},
    {'4', "AAAABZW", "SELECT A.* FROM AAAABZW A", "CodeName", "LongName", "Memo"},
    {'3', "AAAABZO",
     "SELECT A.*, r.CodeName AS rCodeName, r.LongName AS rLongName FROM AAAABZO A LEFT JOIN AAAACAI r ON r.IndexID = A.RepairID",
     "rCodeName", "rLongName", "Memo"},
    {'N', "AAAABZQ",
     "SELECT A.*, c.VINNumber AS VinNumber, c.LongName AS cLongName, c.CarTypeName AS CarTypeName, m.LongName AS mLongName, "
     "m.Telephone AS Telephone, m.MovePhone AS MovePhone, r.CodeName AS rCodeName, r.LongName AS rLongName, "
     "PM.LongName AS pLongName, WO.Number AS Number FROM AAAABZQ A LEFT JOIN AAAABZI c ON c.IndexID = A.CarID "
     "LEFT JOIN AAAAABY m ON m.SelfID = c.ClientID LEFT JOIN AAAACAI r ON r.IndexID = A.RepairID "
     "LEFT JOIN AAAAADG PM ON PM.SelfID = A.AppointManID LEFT JOIN AAAAABG WO ON WO.BillID = A.ApplyBillID AND A.ApplyBillID <> 0",
     "rCodeName", "rLongName", "Memo"},
    {'A', "AAAACAG",
     "SELECT A.*, W1.LongName AS Work1Name, W2.LongName AS Work2Name, W3.LongName AS Work3Name, W4.LongName AS Work4Name "
     "FROM AAAACAG A LEFT JOIN AAAAADG W1 ON W1.SelfID = A.Work1ID LEFT JOIN AAAAADG W2 ON W2.SelfID = A.Work2ID "
     "LEFT JOIN AAAAADG W3 ON W3.SelfID = A.Work3ID LEFT JOIN AAAAADG W4 ON W4.SelfID = A.Work4ID",
     "GroupName", "RepairName", "Memo"},
    {'B', "AAAABXG", "SELECT A.* FROM AAAABXG A", "ServiceType", nullptr, "Memo"},
    {'I', "AAAABZM",
     "SELECT A.*, m.CodeName AS ClientCode, m.LongName AS ClientName, IP.LongName AS InsurePersonName, "
     "c.VINNumber AS VINNumber, c.LongName AS CarPlateNo, INS.LongName AS InsureName, SV.LongName AS ServicerName "
     "FROM AAAABZM A LEFT JOIN AAAABZI c ON c.IndexID = A.CarID LEFT JOIN AAAAABY m ON m.SelfID = A.ClientID "
     "LEFT JOIN AAAAABY IP ON IP.SelfID = A.InsurePersonID LEFT JOIN AAAAABY INS ON INS.SelfID = A.InsureID "
     "LEFT JOIN AAAAADG SV ON SV.SelfID = A.ServicerID",
     "ClientCode", "ClientName", "Memo"},
    // A work order: its index row and master row as one, IndexID the bill id.
    {'5', "",
     "SELECT A.*, c.VINNumber AS VINNumber, c.LongName AS cLongName, c.CodeName AS cCodeName, m.CodeName AS mCodeName, "
     "m.LongName AS mLongName FROM (SELECT B.BillID AS IndexID, B.BillID AS BillID, B.BillType AS BillType, B.Number AS Number, "
     "B.Date AS Date, B.Draft AS Draft, B.ClientID AS ClientID, B.PersonID AS PersonID, B.Summary AS Summary, B.Memo AS Memo, "
     "B.CompanyID AS CompanyID, W.CarID AS CarID, W.BillStep AS BillStep, W.RepairStep AS RepairStep, "
     "W.ServiceType AS ServiceType, W.OwnNumber AS OwnNumber, W.PSumTo AS PSumTo, W.WSumTo AS WSumTo, "
     "W.RepairBillID AS RepairBillID, W.RepairAccountCode AS RepairAccountCode, W.PClientID AS PClientID "
     "FROM AAAAABG B JOIN AAAABYW W ON W.STBillID = B.BillID) A LEFT JOIN AAAABZI c ON c.IndexID = A.CarID "
     "LEFT JOIN AAAAABY m ON m.SelfID = c.ClientID",
     "Number", "cLongName", "Memo"},
    // A card's free items: granted, used (每月次: this month) and the last use.
    {'F', "",
     "SELECT A.*, r.CodeName AS rCodeName, r.LongName AS rLongName FROM (SELECT G.IndexID AS IndexID, G.CardID AS CardID, "
     "G.RepairID AS RepairID, G.FreeType AS FreeType, G.Quantity AS CardQuantity, K.MemberTypeID AS MemberTypeID, "
     "K.CardNo AS CardNo, ISNULL((SELECT SUM(U.Quantity) FROM tv_repair_free_use U WHERE U.CardID = G.CardID "
     "AND U.RepairID = G.RepairID AND (G.FreeType <> 2 OR LEFT(U.UseDate, 7) = CONVERT(varchar(7), GETDATE(), 120))), 0) "
     "AS AlreadyQuantity, ISNULL((SELECT MAX(U.UseDate) FROM tv_repair_free_use U WHERE U.CardID = G.CardID "
     "AND U.RepairID = G.RepairID), '') AS LastDate FROM tv_repair_free_grant G LEFT JOIN AAAAACW K ON K.CardID = G.CardID) A "
     "LEFT JOIN AAAACAI r ON r.IndexID = A.RepairID",
     "rCodeName", "rLongName", nullptr},
};

// The repair rows of the work-order store come with the store: until then an empty page with
// the columns its readers name.
const char* const kStoreRows =
    "SELECT CAST(0 AS INTEGER) AS IndexID, CAST(0 AS INTEGER) AS BillID, '' AS rCodeName, '' AS rLongName, '' AS acCodeName, "
    "'' AS acLongName, '' AS WorkTypeName, '' AS RepairStep WHERE 1 = 0";

// Ignores case: 'y' finds the row of 'Y'. The pointer leads into the constant table, so it stays
// valid and is not to be freed. 'D' has no row and gives null, which is why callers also ask
// isStoreRows before they call a kind unknown.
const Kind* kindOf(QChar k)
{
    for (const Kind& d : kKinds)
        if (QChar(QLatin1Char(d.kind)) == k.toUpper())
            return &d;
    return nullptr;
}

bool isStoreRows(QChar k) { return k.toUpper() == QLatin1Char('D'); }

// Turns a word into a pattern that matches anywhere in the column: "12" becomes "%12%". The caller
// trims the word and leaves blank ones out, as an empty one would give "%%" and match any text.
QString contains(const QString& word)
{
    QString w = word;
    // The word is bound; only LIKE's own wildcards in it are taken as written.
    return QLatin1Char('%') + w + QLatin1Char('%');
}

// The kind's query with the client's condition, translated to SQLite; empty when refused.
QString kindText(const Kind& k, const QString& condition)
{
    // Checked before it is joined on, because the condition becomes part of the SQL text and is
    // not bound.
    if (!repairConditionAcceptable(condition))
        return QString();
    QString error;
    // "WHERE 1=1" lets a condition that starts with AND follow directly, and lets an empty one
    // leave a complete statement.
    const QString sql = tsql::translate(QString::fromLatin1(k.query) + QStringLiteral(" WHERE 1=1 ") + condition, &error);
    // One statement only: the check above keeps a second one out, and this says so again.
    if (sql.isEmpty() || sql.trimmed().chopped(sql.trimmed().endsWith(QLatin1Char(';')) ? 1 : 0).contains(QLatin1Char(';')))
        return QString();
    QString s = sql.trimmed();
    // The text is placed inside "SELECT * FROM (...) AS Q", where a closing semicolon would be a
    // syntax error.
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return s;
}

} // namespace

// Empty for an unknown kind, but also for known kinds without a table of their own and for 'D'.
// Ask isRepairKind to tell these apart.
QString repairKindTable(QChar kind)
{
    const Kind* k = kindOf(kind);
    return k ? QString::fromLatin1(k->table) : QString();
}

bool isRepairKind(QChar kind) { return kindOf(kind) || isStoreRows(kind); }

// Decides whether a client's text may be joined to a kind's WHERE clause. It passes when blank;
// otherwise it must tokenize, start with AND, keep its parentheses balanced and hold none of the
// refused words. For example "AND A.IndexID IN (SELECT CarID FROM AAAABYW)" passes, as its FROM
// stands inside parentheses, while "AND 1=1 ORDER BY 1" fails on ORDER at the outer level.
bool repairConditionAcceptable(const QString& condition)
{
    if (condition.trimmed().isEmpty())
        return true;
    std::vector<tsql::Token> toks;
    QString error;
    if (!tsql::tokenize(condition, &toks, &error) || toks.empty() || !toks.front().is("AND"))
        return false;
    // Refused at every depth, so a column whose name equals one of these words cannot be used in a
    // condition either.
    static const QSet<QString> writes{
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"), QStringLiteral("CREATE"),
        QStringLiteral("ALTER"), QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("TRUNCATE"), QStringLiteral("MERGE"),
        QStringLiteral("ATTACH"), QStringLiteral("DETACH"), QStringLiteral("PRAGMA"), QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"), QStringLiteral("DECLARE"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"),
        QStringLiteral("INTO"), QStringLiteral("SET"), QStringLiteral("WAITFOR"), QStringLiteral("BACKUP"), QStringLiteral("RESTORE")};
    // Words that would end the clause and go on with another part of the statement.
    static const QSet<QString> outer{QStringLiteral("UNION"), QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
                                     QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
                                     QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("WINDOW"),
                                     QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("JOIN")};
    // The number of parentheses open at the current token. It may not fall below zero at any
    // point, as the text ends up inside the parentheses of a subquery and one closing too many
    // would end that subquery early. "AND 1=1) OR (1=1" has as many opening as closing ones, yet
    // is refused at the first ")", where the depth becomes -1.
    int depth = 0;
    for (const tsql::Token& t : toks) {
        if (t.kind == tsql::Tok::Go || t.op(";"))
            return false;
        if (t.op("("))
            ++depth;
        else if (t.op(")") && --depth < 0)
            return false;
        if (t.kind == tsql::Tok::Word || t.kind == tsql::Tok::Name) {
            // A Name token is compared by its own text, a Word by the slice of the condition it
            // was read from; both in upper case, to match the sets above.
            const QString word = (t.kind == tsql::Tok::Name ? t.text : condition.mid(t.pos, t.len)).toUpper();
            // PASSWORD is refused as a part of a word, so "UserPassword" fails too; the words of
            // the two sets must match whole. Those of the outer set count only at depth 0, which
            // leaves subqueries their FROM, WHERE and ORDER.
            if (word.contains(QLatin1String("PASSWORD")) || writes.contains(word) || (depth == 0 && outer.contains(word)))
                return false;
        }
    }
    // An opening parenthesis left without its partner would swallow the text that follows the
    // condition.
    return depth == 0;
}

// The rows per page from the stored setting BasicRowCount. A missing, non-numeric or non-positive
// value gives 100.
int repairPageSize(Db& db)
{
    bool ok = false;
    const int n = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'BasicRowCount'")).toString().trimmed().toInt(&ok);
    return ok && n >= 1 ? n : 100;
}

// Sends one page of a kind to the runner, ordered by IndexID. Modes: 0 the page before the
// boundary, 1 the page starting at it, 2 the page after it, 3 the one record with that id, 4 all
// rows. The runner's result is taken as the number of rows it got. It may be called twice for one
// request when the first query falls short; the second call then brings the page meant.
int openRepairBasic(QChar kind, qint64 boundary, qint64 mode, const QString& condition, int pageSize, const RepairRowRunner& run)
{
    const Kind* k = kindOf(kind);
    if (!k && !isStoreRows(kind))
        return kRepairUnknownKind;
    // After this check the default branch of the switch stands for mode 0 alone.
    if (mode < 0 || mode > 4)
        return kRepairBadCall;
    // Kind 'D' has only the empty page. Its condition is still checked, so a bad one gets the same
    // answer as with other kinds, but it is not applied.
    if (!k) {
        if (!repairConditionAcceptable(condition))
            return kRepairBadCondition;
        run(QString::fromLatin1(kStoreRows), {});
        return 0;
    }
    const QString inner = kindText(*k, condition);
    if (inner.isEmpty())
        return kRepairBadCondition;
    // The same fallback as in repairPageSize, here for callers that pass no usable size.
    const qint64 n = pageSize < 1 ? 100 : pageSize;
    // Wrapping the query lets the boundary and the order work on its result columns, whatever
    // aliases and joins it has inside.
    const QString from = QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") AS Q ");
    const QString first = from + QStringLiteral("ORDER BY Q.IndexID LIMIT ?");
    // The last page: the inner SELECT takes the n highest ids in falling order, the outer one puts
    // them back in rising order. With ids 1 to 5 and n = 2 the inner gives 5, 4 and the page is 4,
    // 5.
    const QString last = QStringLiteral("SELECT * FROM (") + from + QStringLiteral("ORDER BY Q.IndexID DESC LIMIT ?) ORDER BY IndexID");
    switch (mode) {
    case 3:
        // The condition still applies inside Q, so a record that exists but does not meet it gives
        // no row.
        run(from + QStringLiteral("WHERE Q.IndexID = ?"), {boundary});
        return 0;
    case 4:
        run(from + QStringLiteral("ORDER BY Q.IndexID"), {});
        return 0;
    case 1:
        // No row at or above the boundary means it lies past the end, so the last page is shown
        // instead. With a boundary of 0 or less the second query is left out.
        if (run(from + QStringLiteral("WHERE Q.IndexID >= ? ORDER BY Q.IndexID LIMIT ?"), {boundary, n}) == 0 && boundary > 0)
            run(last, {n});
        return 0;
    case 2:
        // Nothing after the boundary means the reader is already at the end, and the last page is
        // sent again. With ids 1 to 5, n = 2 and boundary 5, the first query finds none and the
        // second gives 4, 5.
        if (run(from + QStringLiteral("WHERE Q.IndexID > ? ORDER BY Q.IndexID LIMIT ?"), {boundary, n}) == 0)
            run(last, {n});
        return 0;
    default:
        // The page before: the n rows just below the boundary, in order; fewer than a page
        // there, the first full page.
        if (run(QStringLiteral("SELECT * FROM (") + from + QStringLiteral("WHERE Q.IndexID < ? ORDER BY Q.IndexID DESC LIMIT ?) ORDER BY IndexID"),
                {boundary, n})
            < n)
            run(first, {n});
        // Worked for mode 0 with ids 1 to 5 and n = 3: boundary 5 gives 2, 3, 4. Boundary 3 finds
        // only 1, 2, fewer than n, so the first page 1, 2, 3 is run as well.
        return 0;
    }
}

// Finds the records whose code, name and memo columns contain the given words. All words given
// must match, and with none given every record of the kind is returned. The result is not paged.
int searchRepairBasic(QChar kind, const QString& code, const QString& name, const QString& memo, const RepairRowRunner& run)
{
    const Kind* k = kindOf(kind);
    if (!k && !isStoreRows(kind))
        return kRepairUnknownKind;
    if (!k) {
        run(QString::fromLatin1(kStoreRows), {});
        return 0;
    }
    const QString inner = kindText(*k, QString());
    if (inner.isEmpty())
        return kRepairBadCondition;
    QString where;
    QVariantList binds;
    // The column names come from kKinds and may therefore be put into the SQL text; the words come
    // from the client and are bound.
    const std::pair<const char*, QString> words[] = {{k->code, code}, {k->name, name}, {k->memo, memo}};
    for (const auto& [column, word] : words) {
        if (!column || word.trimmed().isEmpty())
            continue;
        where += QStringLiteral(" AND Q.%1 LIKE ?").arg(QString::fromLatin1(column));
        // Added in the same pass as its placeholder, so that the binds keep the order of the
        // question marks. Code "12" and memo "oil" for kind J give " AND Q.CodeName LIKE ? AND
        // Q.Memo LIKE ?" with "%12%" and "%oil%".
        binds << contains(word.trimmed());
    }
    run(QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") AS Q WHERE 1=1") + where + QStringLiteral(" ORDER BY Q.IndexID"), binds);
    return 0;
}

// ---- deleting --------------------------------------------------------------------------

namespace {

// The queries passed here select the constant 1, so a valid value means that at least one row was
// found.
bool any(Db& db, const QString& sql, qint64 id) { return db.scalar(sql, {id}).isValid(); }

} // namespace

// Deletes one record unless it is still in use. It answers 0 when done, kRepairBadCall for a kind
// without a table or an id not found, -5 when another record refers to it, -3 for a system row and
// -2 for the special cases of kinds 3 and N.
int deleteRepairBasic(Db& db, QChar kind, qint64 id)
{
    const Kind* k = kindOf(kind);
    if (!k || !*k->table)
        return kRepairBadCall;
    const QString table = QString::fromLatin1(k->table);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE IndexID = ?").arg(table), {id}).isValid())
        return kRepairBadCall;
    // What refers to each kind's records: used records stay (-5).
    const char* const* refs = nullptr;
    // Each list ends with nullptr, which stops the loop further down. A new table that stores a
    // CarID needs its line here, or cars it uses could be deleted.
    static const char* const carRefs[] = {"SELECT 1 FROM AAAABYW WHERE CarID = ? LIMIT 1", "SELECT 1 FROM AAAABZQ WHERE CarID = ? LIMIT 1",
                                          "SELECT 1 FROM AAAABZM WHERE CarID = ? LIMIT 1", "SELECT 1 FROM AAAAACW WHERE CarID = ? LIMIT 1",
                                          nullptr};
    static const char* const itemRefs[] = {"SELECT 1 FROM tv_repair_package_item WHERE RepairID = ? LIMIT 1",
                                           "SELECT 1 FROM AAAABZO WHERE RepairID = ? LIMIT 1",
                                           "SELECT 1 FROM AAAABZQ WHERE RepairID = ? LIMIT 1",
                                           "SELECT 1 FROM AAAACAG WHERE RepairID = ? LIMIT 1",
                                           "SELECT 1 FROM tv_repair_free_grant WHERE RepairID = ? LIMIT 1", nullptr};
    // Kind J keeps the id of a kind Q record in TroubleID, so a Q record stays while a J record
    // names it.
    static const char* const faultRefs[] = {"SELECT 1 FROM AAAACAI WHERE TroubleID = ? LIMIT 1", nullptr};
    switch (k->kind) {
    case 'Y': refs = carRefs; break;
    case 'J': refs = itemRefs; break;
    case 'Q': refs = faultRefs; break;
    case 'V':
        // A non-zero SysRow keeps the row. An empty value reads as 0 and lets the delete go on.
        if (db.scalar(QStringLiteral("SELECT SysRow FROM AAAABXD WHERE IndexID = ?"), {id}).toInt() != 0)
            return -3;
        break;
    case '3':
        if (any(db, QStringLiteral("SELECT 1 FROM AAAABZQ WHERE StandardID = ? LIMIT 1"), id))
            return -2;
        break;
    case 'N':
        // Once the record carries a bill id it is tied to that bill and stays.
        if (db.scalar(QStringLiteral("SELECT ApplyBillID FROM AAAABZQ WHERE IndexID = ?"), {id}).toLongLong() != 0)
            return -2;
        break;
    default: break;
    }
    // Kinds without a list leave refs null, and the loop is skipped. The first reference found is
    // enough to refuse.
    for (const char* const* r = refs; r && *r; ++r)
        if (any(db, QString::fromLatin1(*r), id))
            return -5;
    // The children go with their record.
    if (k->kind == 'J') {
        // The grandchildren go first: they are found through the AAAACAN rows, which the next
        // statement removes. The other way round they would be left behind.
        db.run(QStringLiteral("DELETE FROM AAAACAK WHERE RepairTimeID IN (SELECT IndexID FROM AAAACAN WHERE RepairID = ?)"), {id});
        db.run(QStringLiteral("DELETE FROM AAAACAN WHERE RepairID = ?"), {id});
    } else if (k->kind == '4') {
        db.run(QStringLiteral("DELETE FROM tv_repair_package_item WHERE PackageID = ?"), {id});
        db.run(QStringLiteral("DELETE FROM tv_repair_package_part WHERE PackageID = ?"), {id});
    }
    // Reached only after all the checks, with the kind's own child rows already gone.
    db.run(QStringLiteral("DELETE FROM %1 WHERE IndexID = ?").arg(table), {id});
    return 0;
}

// ---- saving ----------------------------------------------------------------------------

namespace {

// A code of the kind's table that another record holds.
bool codeTaken(Db& db, const QString& table, const QString& column, const QString& value, qint64 id)
{
    // The record's own id is left out, so saving record 7 with its code unchanged is no clash. A
    // new record passes 0 and is compared with the rows of the table. Table and column are put
    // into the SQL text, so they must be names fixed in the code.
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND IndexID <> ? LIMIT 1").arg(table, column), {value, id}).isValid();
}

bool exists(Db& db, const QString& table, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE IndexID = ?").arg(table), {id}).isValid();
}

// Inserts (id 0) or updates the columns; answers the record's id.
int store(Db& db, const QString& table, qint64 id, const QStringList& columns, const QVariantList& values)
{
    // Columns and values must have the same length and order, as they are matched by position
    // alone. The list may not be empty either: three columns give "?, ?, ?", built from two
    // repeats and a last "?".
    if (id == 0) {
        db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(columns.size() - 1) + QLatin1Char('?')),
               values);
        // Must follow the INSERT directly, with no other insert on the connection between them. It
        // relies on IndexID being the table's rowid.
        return int(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong());
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    QVariantList binds = values;
    // The id comes last because its placeholder, in the WHERE clause, follows those of the SET
    // list.
    binds << id;
    db.run(QStringLiteral("UPDATE %1 SET %2 WHERE IndexID = ?").arg(table, sets.join(QStringLiteral(", "))), binds);
    return int(id);
}

constexpr int kTextLimit = 200;
// Trims before it cuts, so leading blanks do not use up the limit. The save functions use the same
// cut text for the empty check, the duplicate check and storing, so what is compared is what will
// be stored.
QString cut(const QString& t, int n = kTextLimit) { return t.trimmed().left(n); }

} // namespace

// Id 0 adds a record, any other id must already exist. Code, name and one of the four letters are
// required, and the letter must be in upper case. Answers the record's id, or -4 when another
// record has the code.
int saveAccountType(Db& db, const AccountTypeValues& v)
{
    const QString table = QStringLiteral("AAAABXD");
    const QString letter = v.letter.trimmed();
    static const QStringList letters{QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("W"), QStringLiteral("P")};
    if (cut(v.code).isEmpty() || cut(v.name).isEmpty() || !letters.contains(letter) || v.id < 0 || (v.id != 0 && !exists(db, table, v.id)))
        return kRepairBadCall;
    if (codeTaken(db, table, QStringLiteral("CodeName"), cut(v.code), v.id))
        return -4;
    return store(db, table, v.id,
                 {QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("AccountCode"), QStringLiteral("Formula"),
                  QStringLiteral("IsAvailToBP"), QStringLiteral("Memo")},
                 {cut(v.code), cut(v.name), letter, cut(v.formula), v.special != 0 ? 1 : 0, cut(v.memo, 2000)});
}

// Follows the same steps as saveAccountType: required fields, then existence, then the duplicate
// code, then store.
int saveTroubleCode(Db& db, const TroubleValues& v)
{
    const QString table = QStringLiteral("AAAACAR");
    if (cut(v.code).isEmpty() || cut(v.name).isEmpty() || v.id < 0 || (v.id != 0 && !exists(db, table, v.id)))
        return kRepairBadCall;
    if (codeTaken(db, table, QStringLiteral("CodeName"), cut(v.code), v.id))
        return -4;
    return store(db, table, v.id,
                 {QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("Class1"), QStringLiteral("Class2"), QStringLiteral("Memo")},
                 {cut(v.code), cut(v.name), cut(v.class1), cut(v.class2), cut(v.memo, 2000)});
}

// Besides a code and a name, it needs one of the listed plus codes and an account that exists in
// AAAAAAC. The print flags are stored as 1 for any non-zero value.
int savePlusItem(Db& db, const PlusItemValues& v)
{
    const QString table = QStringLiteral("AAAACAE");
    static const QStringList codes{QStringLiteral("OP"), QStringLiteral("MA"), QStringLiteral("OC"), QStringLiteral("Q")};
    const QString account = v.accountId.trimmed();
    // An empty account is refused without asking the database.
    const bool accountOk = !account.isEmpty() && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ?"), {account}).isValid();
    if (cut(v.code).isEmpty() || cut(v.name).isEmpty() || !codes.contains(v.plusCode.trimmed()) || !accountOk || v.id < 0
        || (v.id != 0 && !exists(db, table, v.id)))
        return kRepairBadCall;
    if (codeTaken(db, table, QStringLiteral("CodeName"), cut(v.code), v.id))
        return -4;
    return store(db, table, v.id,
                 {QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("AccountId"), QStringLiteral("PlusCode"),
                  QStringLiteral("WareType"), QStringLiteral("Unit"), QStringLiteral("CostPrice"), QStringLiteral("AddRate"),
                  QStringLiteral("Price"), QStringLiteral("PrintItemEnable"), QStringLiteral("PrintTimeEnable"),
                  QStringLiteral("PrintPriceEnable"), QStringLiteral("Memo")},
                 {cut(v.code), cut(v.name), account, v.plusCode.trimmed(), cut(v.wareType), cut(v.unit), v.costPrice, v.addRate, v.price,
                  v.printItem != 0 ? 1 : 0, v.printTime != 0 ? 1 : 0, v.printPrice != 0 ? 1 : 0, cut(v.memo, 2000)});
}

// The order is a contract with the callers: CarValues::vehicle holds its values in exactly this
// order, without names. saveCar also takes position 0 as the file number and position 1 as the
// plate, so new columns belong at the end, and the callers must send them too.
const QStringList& carVehicleColumns()
{
    static const QStringList cols = QStringLiteral(
        "CodeName LongName VINNumber CarTypeCode CarTypeName FactoryCode FactoryName BrandCode BrandName OwnNumber EngineNo "
        "EngineName EngineClass EngineType EngineOrderNo BoxNo BoxType GradeType CarClassCode CarClassName CarKindCode CarKindName "
        "CarYearCode CarYearName CarColorCode CarColorName ExhaustQty RadioCode Levels KeyCodeA keyCodeB OilPaintNo AuditingManID "
        "AuditingDate Setup ProduceYear ProduceDate Fuel PreBridgeCode PreBridgeName LastBridgeCode LastBridgeName EngineInsureNo "
        "VINInsureNo BodyColor InnerApparel CarcaseCode").split(QLatin1Char(' '));
    return cols;
}

// Adds or updates a car. The plate is required, the owner must be a client in use, and an empty
// file number is filled in. Answers the record's id, -3 for an owner not accepted, and -4 when
// another car has the file number or the plate.
int saveCar(Db& db, const CarValues& v)
{
    const QString table = QStringLiteral("AAAABZI");
    const QStringList& cols = carVehicleColumns();
    // A list of another length would put values under the wrong columns, so it is refused before
    // any value is read.
    if (v.vehicle.size() != cols.size() || v.id < 0 || (v.id != 0 && !exists(db, table, v.id)))
        return kRepairBadCall;
    QVariantList values;
    // ExhaustQty is stored as a number, and text that is no number becomes 0. The others are
    // stored as trimmed text of at most kTextLimit characters.
    for (int i = 0; i < cols.size(); ++i)
        values << (cols[i] == QLatin1String("ExhaustQty") ? QVariant(v.vehicle[i].toDouble()) : QVariant(cut(v.vehicle[i].toString())));
    QString code = values[0].toString();
    const QString plate = values[1].toString();
    if (plate.isEmpty())
        return kRepairBadCall;
    // The owner: a live client that is no class.
    const QString owner = v.clientId.trimmed();
    const QList<QVariantList> o = db.rows(QStringLiteral("SELECT Deleted, NodeSum FROM AAAAABY WHERE SelfID = ?"), {owner});
    // Refused when the id is empty or unknown, when Deleted is set, or when NodeSum is not 0,
    // which marks a class with entries below it.
    if (owner.isEmpty() || o.isEmpty() || o.first().value(0).toInt() != 0 || o.first().value(1).toInt() != 0)
        return -3;
    // With the numbers "0007", "41" and "A12" the next one is 42: "A12" is skipped because it
    // holds a letter. The length limit keeps the cast within 64 bits, as 18 digits always fit.
    // With no numeric code in the table MAX is null, which reads as 0 and gives 1.
    if (code.isEmpty()) {
        // The next integer above the largest file number that is one.
        const qint64 top = db.scalar(QStringLiteral("SELECT MAX(CAST(CodeName AS INTEGER)) FROM AAAABZI WHERE CodeName <> '' "
                                                    "AND CodeName NOT GLOB '*[^0-9]*' AND length(CodeName) < 19 AND IndexID <> ?"),
                                     {v.id})
                               .toLongLong();
        code = QString::number(top + 1);
        // The values were filled before the number was known, so it has to be written back or the
        // car would be stored without one.
        values[0] = code;
    }
    if (codeTaken(db, table, QStringLiteral("CodeName"), code, v.id) || codeTaken(db, table, QStringLiteral("LongName"), plate, v.id))
        return -4;
    QStringList columns = cols;
    columns << QStringLiteral("ClientID") << QStringLiteral("CarImage");
    // Only a byte array counts as a picture. Anything else, or an empty one, is stored as NULL, so
    // an update sent without the picture removes the one stored before.
    const QByteArray picture = v.picture.typeId() == QMetaType::QByteArray ? v.picture.toByteArray() : QByteArray();
    values << owner << (picture.isEmpty() ? QVariant() : QVariant(picture));
    return store(db, table, v.id, columns, values);
}

} // namespace tarvo::engine
