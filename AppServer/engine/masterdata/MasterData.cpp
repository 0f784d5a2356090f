/*
 * Builds the statements that list, search and read master-data records, and answers what an
 * operator may see or change. The kind letter picks the table and the extra columns; the
 * statements name that table T, and helpers append further conditions together with their binds,
 * so text and values must grow in the same order. Rights on kinds go by module number. Rights on
 * single records come from AAAAAAM, where a missing row means allowed. Record ids are paths in
 * groups of five characters, which is how parents, next ids and class paths are worked out.
 */
#include "MasterData.h"
#include "MasterSearch.h"
#include "BasicTables.h"
#include "CompanyScope.h"
#include <QRegularExpression>
#include <QSet>

namespace tarvo::engine {
namespace {

// Every kind of the master-data editors: the list's nine and the simple lists' kinds.
constexpr char kListKinds[] = "1234ABCDEFGKLMOPRSTUZ";

// The account lists and their modules, most specific root first.
struct AccountList
{
    const char* root;
    int module;
};
constexpr AccountList kAccountLists[] = {
    {"0000100004", 310}, {"0000400003", 311}, {"0000300003", 312}, {"0000100002", 313},
};
// The module for accounts under none of the roots above, and the second right that mayWriteRecord
// accepts for those under one.
constexpr int kAllAccounts = 309;

// The list's columns of a kind: the record's own, with the names its ids stand for.
QString selectOf(QChar kind)
{
    // Names are fetched by sub-queries, so an id that matches nothing leaves a NULL name and the
    // record stays in the list. None of the texts holds a placeholder, which lets callers put
    // conditions and binds after them freely.
    switch (kind.unicode()) {
    case 'P':
        return QStringLiteral(
            "SELECT T.*, T.UnitName0 AS UnitName, "
            "(SELECT X.LongName FROM AAAAADI X WHERE X.SelfID = T.PositionID) AS PositionName, "
            "(SELECT X.CodeName FROM AAAAABY X WHERE X.SelfID = T.ClientID) AS ClientCode, "
            "(SELECT X.LongName FROM AAAAABY X WHERE X.SelfID = T.ClientID) AS ClientName "
            "FROM AAAAAFT T");
    case 'B':
        // The opening balances add up every AAAAABW row of the client, whatever its company;
        // without a row they are 0.
        return QStringLiteral(
            "SELECT T.*, (SELECT X.LongName FROM AAAAAEO X WHERE X.SelfID = T.StockID) AS StockName, "
            "(SELECT X.LongName FROM AAAAAAJ X WHERE X.SelfID = T.AreaID) AS AreaName, "
            "(SELECT X.LongName FROM AAAAADG X WHERE X.SelfID = T.EmployeeID) AS EmployeeName, "
            "(SELECT X.LongName FROM AAAAADI X WHERE X.SelfID = T.PositionID) AS PositionName, "
            "(SELECT COALESCE(SUM(B.InitReceiveSumTo), 0) FROM AAAAABW B WHERE B.ClientID = T.SelfID) AS InitReceiveSumTo, "
            "(SELECT COALESCE(SUM(B.InitPayableSumTo), 0) FROM AAAAABW B WHERE B.ClientID = T.SelfID) AS InitPayableSumTo, "
            "(SELECT COALESCE(SUM(B.InitPreReceiveSumTo), 0) FROM AAAAABW B WHERE B.ClientID = T.SelfID) AS InitPreReceiveSumTo, "
            "(SELECT COALESCE(SUM(B.InitPrePayableSumTo), 0) FROM AAAAABW B WHERE B.ClientID = T.SelfID) AS InitPrePayableSumTo "
            "FROM AAAAABY T");
    case 'C':
    case 'F':
        return QStringLiteral("SELECT T.*, (SELECT X.LongName FROM AAAAAAJ X WHERE X.SelfID = T.AreaID) AS AreaName FROM ")
            + listTableOf(kind) + QStringLiteral(" T");
    case 'E':
        return QStringLiteral(
            "SELECT T.*, (SELECT X.LongName FROM AAAAACD X WHERE X.SelfID = T.CompanyID) AS CompanyNAME, "
            "(SELECT X.LongName FROM AAAAABY X WHERE X.SelfID = T.ClientID) AS ClientNAME, "
            "(SELECT X.LongName FROM AAAAABS X WHERE X.SelfID = T.BranchID) AS BranchNAME FROM AAAAADG T");
    case 'M':
        return QStringLiteral(
            "SELECT T.*, (SELECT X.LongName FROM AAAAABY X WHERE X.SelfID = T.ClientID) AS ClientName, "
            "(SELECT X.LongName FROM AAAAAFT X WHERE X.SelfID = T.WareID) AS WareName, "
            "(SELECT X.LongName FROM AAAAADG X WHERE X.SelfID = T.PersonID) AS PersonName FROM AAAAADA T");
    case 'O':
        return QStringLiteral("SELECT T.*, (SELECT X.LongName FROM AAAAAEO X WHERE X.SelfID = T.StockID) AS StockName FROM AAAAADI T");
    default:
        // The kind must have passed isListKind: for any other, listTableOf is empty and the
        // statement would name no table.
        return QStringLiteral("SELECT T.* FROM ") + listTableOf(kind) + QStringLiteral(" T");
    }
}

void addRestriction(Db&, const QString& table, const QString& op, SqlText& s)
{
    const SqlText r = recordQuerySql(op, table, QStringLiteral("T"));
    s.text += r.text;
    s.binds += r.binds;
}

// CRM clients: an operator restricted to his own sees those he manages and those nobody does;
// handed over, a client is out of his list.
void addOwner(QChar kind, const QString& op, SqlText& s)
{
    // An empty operator means that the list is not restricted, so no condition is added.
    if (kind != QLatin1Char('C') || op.isEmpty() || op == kRoot)
        return;
    s.text += QStringLiteral(" AND (T.UserID = '' OR T.UserID = ?)");
    s.binds << op;
}

// Memos: another operator's private memos are never shown.
void addPrivacy(QChar kind, const QString& viewer, SqlText& s)
{
    // Unlike in addOwner, an empty viewer is not exempt: he is bound as an empty string and gets
    // the memos with Private 0 and those with a blank PersonID.
    if (kind != QLatin1Char('M') || viewer == kRoot)
        return;
    s.text += QStringLiteral(" AND (T.Private = 0 OR T.PersonID = ?)");
    s.binds << viewer;
}

// SelfID decides between records of equal OrderNo, so the order stays the same from one call to
// the next.
const QString kOrder = QStringLiteral(" ORDER BY T.OrderNo, T.SelfID");

} // namespace

bool isListKind(QChar kind)
{
    return !kind.isNull() && QByteArray(kListKinds).contains(char(kind.unicode()));
}

QString listTableOf(QChar kind)
{
    return isListKind(kind) ? billtypes::BasicTableOfKind(kind) : QString();
}

// The id matters for accounts alone. The result 0 stands for an unknown kind, which mayWriteRecord
// refuses outright.
int writeModuleOf(QChar kind, const QString& id)
{
    switch (kind.unicode()) {
    case 'A':
        // The first root that the id begins with decides: 000010000400002 gives 310, while
        // 0000100005 matches none and gives 309.
        for (const AccountList& l : kAccountLists)
            if (id.startsWith(QLatin1String(l.root)))
                return l.module;
        return kAllAccounts;
    case 'B': return 304;
    case 'C': return 464;
    case 'E': return 305;
    case 'F': return 315;
    case 'K': return 306;
    case 'M': return 318;
    case 'O': return 307;
    case 'P': return 308;
    case '1':
    case 'L': return 332;
    case '2':
    case 'S': return 333;
    case '3': return 338;
    case '4': return 601;
    case 'D': return 302;
    case 'G': return 303;
    case 'R': return 314;
    case 'T': return 317;
    case 'U': return 316;
    case 'Z': return 301;
    default: return 0;
    }
}

bool mayWriteRecord(Db& db, const QString& operatorId, QChar kind, const QString& id, int operation)
{
    const int module = writeModuleOf(kind, id);
    if (module == 0)
        return false;
    if (operatorHasRight(db, operatorId, module, operation))
        return true;
    // For an account under one of the special roots, either right will do: 000010000400002 may be
    // written with 310 or with 309. The module test avoids asking for 309 twice.
    return kind == QLatin1Char('A') && module != kAllAccounts && operatorHasRight(db, operatorId, kAllAccounts, operation);
}

namespace {

// Column names cannot be bound as values, so they come from this fixed set before going into the
// SQL text.
const char* columnOf(RecordRight right)
{
    switch (right) {
    case RecordRight::Query: return "CanQuery";
    case RecordRight::Add: return "CanAdd";
    case RecordRight::Modify: return "CanModify";
    case RecordRight::Delete: return "CanDelete";
    case RecordRight::Data: return "CanData";
    }
    // Reached only by a value outside the enumeration.
    return "CanQuery";
}

} // namespace

// Gives an empty SqlText when nothing is to be restricted, so callers append the result without
// asking. It matches exact ids with CanQuery 0; the class rule for stores and the CanData test
// belong to hiddenRecordsSql.
SqlText recordQuerySql(const QString& operatorId, const QString& table, const QString& alias)
{
    SqlText s;
    if (operatorId.isEmpty() || operatorId == kRoot || table.isEmpty())
        return s;
    // A list the statement builds once, not a search per row; skipped (the first test, the same
    // for every row) for an operator with no refusing row on the table.
    s.text = QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM AAAAAAM RX WHERE RX.PersonID = ? AND RX.TableName = ? AND RX.CanQuery = 0) "
                            "OR %1.SelfID NOT IN (SELECT RR.SelfID FROM AAAAAAM RR WHERE RR.PersonID = ? AND RR.TableName = ? "
                            "AND RR.CanQuery = 0))").arg(alias);
    // The same pair twice, once for each sub-query.
    s.binds = {operatorId, table, operatorId, table};
    return s;
}

namespace {
bool isStoreTable(const QString& table) { return table.compare(QLatin1String("AAAAAEO"), Qt::CaseInsensitive) == 0; }
} // namespace

// The records of `table` hidden from the operator, as one statement that does not depend on the
// row it filters: SQLite builds its list once per statement, not once per row.
static QString hiddenRecordList(const QString& table)
{
    // A store's class covers its stores: a row on the store or on any class above it.
    return isStoreTable(table) ? QStringLiteral("SELECT K.SelfID FROM AAAAAEO K JOIN AAAAAAM RR ON RR.PersonID = ? AND RR.TableName = ? "
                                                "AND (RR.CanQuery = 0 OR RR.CanData = 0) AND length(RR.SelfID) <= length(K.SelfID) "
                                                "AND substr(K.SelfID, 1, length(RR.SelfID)) = RR.SelfID")
                               : QStringLiteral("SELECT RR.SelfID FROM AAAAAAM RR WHERE RR.PersonID = ? AND RR.TableName = ? AND RR.CanQuery = 0");
}

// Filters any statement by a column that holds record ids. On the store table a refusal reaches
// downwards: a row on 00001 also hides 0000100002, because the ids share the prefix. On other
// tables a row with only CanData 0 passes the first test but puts nothing on the list, so it hides
// nothing.
SqlText hiddenRecordsSql(const QString& operatorId, const QString& table, const QString& column)
{
    SqlText s;
    if (operatorId.trimmed().isEmpty() || operatorId.trimmed() == kRoot || table.isEmpty())
        return s;
    // An operator without a refusing row on the table (most) skips the look-up: the first test is
    // the same for every row, and SQLite works it out once.
    s.text = QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM AAAAAAM RX WHERE RX.PersonID = ? AND RX.TableName = ? AND (RX.CanQuery = 0 "
                            "OR RX.CanData = 0)) OR %1 NOT IN (%2))")
                 .arg(column, hiddenRecordList(table));
    // The first pair serves the NOT EXISTS test, the second the list inside NOT IN; both forms of
    // hiddenRecordList take operator and table in that order.
    s.binds = {operatorId.trimmed(), table, operatorId.trimmed(), table};
    return s;
}

// Uses the same list as hiddenRecordsSql, so a single record and a filtered list agree. An id that
// is not on the list counts as visible, even one that does not exist.
bool recordVisible(Db& db, const QString& operatorId, const QString& table, const QString& id)
{
    if (operatorId.trimmed().isEmpty() || operatorId.trimmed() == kRoot || table.isEmpty())
        return true;
    // The list's two placeholders come first in the text, so the id is bound last.
    return !db.scalar(QStringLiteral("SELECT 1 FROM (%1) WHERE SelfID = ? LIMIT 1").arg(hiddenRecordList(table)),
                      {operatorId.trimmed(), table, id.trimmed()})
                .isValid();
}

bool recordAllows(Db& db, const QString& operatorId, const QString& table, const QString& id, RecordRight right)
{
    if (operatorId.isEmpty() || operatorId == kRoot || table.isEmpty())
        return true;
    // MIN lets a refusal win when several rows cover the same record. Only the exact id is looked
    // up, so a row on a class above it has no effect here.
    const QVariant v = db.scalar(QStringLiteral("SELECT MIN(%1) FROM AAAAAAM WHERE PersonID = ? AND TableName = ? AND SelfID = ?")
                                     .arg(QLatin1String(columnOf(right))),
                                 {operatorId, table, id});
    // Without a row MIN gives NULL, which means that nothing was refused.
    return v.isNull() || v.toInt() != 0;
}

bool isRecordId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]{5,25}$"));
    // The pattern alone would accept seven characters; the remainder test admits full groups of
    // five only, so one to five levels.
    return id.size() % 5 == 0 && re.match(id).hasMatch();
}

QString parentIdOf(const QString& id)
{
    // 0000100002 gives 00001, and a first-level id gives kRoot.
    return id.size() <= 5 ? kRoot : id.left(id.size() - 5);
}

// Reads the next free id without reserving it: two calls before the insert return the same one, so
// the caller has to insert within the same transaction. An empty result means that there is no
// room and must be tested for.
QString nextChildId(Db& db, const QString& table, const QString& parent)
{
    const QString prefix = parent == kRoot ? QString() : parent;
    // 25 characters is the longest id that isRecordId accepts, so a record at the fifth level can
    // have no children.
    if (prefix.size() >= 25)
        return {};
    // The highest child, deleted ones included: an id is never handed out twice. Read from the
    // top of the (ParentID, SelfID) index, so a class of many records costs no more than a small one.
    const QVariant top = db.scalar(QStringLiteral("SELECT CAST(substr(SelfID, %1, 5) AS INTEGER) FROM %2 WHERE ParentID = ? "
                                                  "AND length(SelfID) = %3 ORDER BY SelfID DESC LIMIT 1")
                                       .arg(prefix.size() + 1)
                                       .arg(table)
                                       .arg(prefix.size() + 5),
                                   {parent});
    // A class without children starts at 1, so its first child ends in 00001.
    const qint64 next = top.isValid() && !top.isNull() ? top.toLongLong() + 1 : 1;
    // 99999 is the last number that fits into five digits; a sixth would break the grouping that
    // the paths rely on.
    if (next > 99999)
        return {};
    return prefix + QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'));
}

// With an empty class the list is flat: the records with NodeSum 0 from every class. With a class
// it holds the direct children, whatever their NodeSum. The class value is bound before the
// restrictions add theirs, as its placeholder comes first.
SqlText basicTableRows(Db& db, QChar kind, const QString& classId, const QString& restrictTo, const QString& viewer)
{
    const QString table = listTableOf(kind);
    SqlText s{selectOf(kind) + QStringLiteral(" WHERE T.Deleted = 0 AND T.SelfID <> '00000'"), {}};
    if (classId.isEmpty()) {
        s.text += QStringLiteral(" AND T.NodeSum = 0");
    } else {
        s.text += QStringLiteral(" AND T.ParentID = ?");
        s.binds << classId;
    }
    addRestriction(db, table, restrictTo, s);
    addOwner(kind, restrictTo, s);
    addPrivacy(kind, viewer, s);
    s.text += kOrder;
    return s;
}

namespace {

// The search's conditions on the list table as T, from its WHERE on.
SqlText searchConditions(Db& db, QChar kind, const QStringList& texts, const QString& restrictTo, const QString& viewer)
{
    const QString table = listTableOf(kind);
    const bool ware = kind == QLatin1Char('P');
    // The kinds' tables differ in their columns, so each field is looked up before it is named;
    // naming an absent column would make the whole statement fail.
    const QSet<QString> cols = columnsOf(db, table);
    auto has = [&](const char* c) { return cols.contains(QString::fromLatin1(c).toLower()); };
    SqlText s{QStringLiteral(" WHERE T.Deleted = 0 AND T.SelfID <> '00000' AND T.NodeSum = 0"), {}};
    auto t = [&](int i) { return i < texts.size() ? texts.at(i).trimmed() : QString(); };
    const QString barcodeExtra = QStringLiteral(" OR EXISTS (SELECT 1 FROM AAAAAFV V WHERE V.WareID = T.SelfID AND V.BarCode LIKE ? ESCAPE '\\')");
    if (!t(0).isEmpty()) {
        const QString p = literalLike(t(0), false);
        QStringList ors;
        for (const char* c : {"CodeName", "LongName", "ShortName", "Bopomofo", "Memo", "BarCode", "Standard", "WareType",
                              "Telephone", "MovePhone", "Content"})
            if (has(c)) {
                ors << QStringLiteral("T.%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(c));
                // Added in the same pass as its placeholder, so the number of values fits however
                // many of the columns exist.
                s.binds << p;
            }
        QString any = ors.join(QStringLiteral(" OR "));
        // Barcodes kept in AAAAAFV count as well, which takes one more value after those of the
        // columns.
        if (ware) {
            any += barcodeExtra;
            s.binds << p;
        }
        s.text += QStringLiteral(" AND (") + any + QLatin1Char(')');
    }
    auto cond = [&](int i, const char* col, bool prefix) {
        if (t(i).isEmpty() || !has(col))   // a ware's field sent for another kind: no condition
            return;
        // The flag decides where the text may stand: a code has to begin with it, the other fields
        // may hold it anywhere.
        TextMatch m{t(i), {}, {}, {}};
        (prefix ? m.prefix : m.contains) << QString::fromLatin1(col);
        const SqlText c = textMatchSql(db, table, QStringLiteral("T"), m);
        s.text += QStringLiteral(" AND ") + c.text;
        s.binds += c.binds;
    };
    cond(1, "CodeName", true);
    cond(2, "LongName", false);
    if (ware && !t(3).isEmpty()) {
        const QString p = literalLike(t(3), true);
        s.text += QStringLiteral(" AND (T.BarCode LIKE ? ESCAPE '\\'") + barcodeExtra + QLatin1Char(')');
        // Two values, one for the ware's own barcode and one for the placeholder inside
        // barcodeExtra.
        s.binds << p << p;
    }
    cond(4, "Standard", false);
    cond(5, "WareType", false);
    if (ware && !t(6).isEmpty()) {
        // Compared exactly, as this field carries an id and not a text to search for.
        s.text += QStringLiteral(" AND T.ClientID = ?");
        s.binds << t(6);
    }
    cond(7, kind == QLatin1Char('M') ? "Content" : "Memo", false);
    addRestriction(db, table, restrictTo, s);
    addOwner(kind, restrictTo, s);
    addPrivacy(kind, viewer, s);
    return s;
}

} // namespace

SqlText searchBasicRows(Db& db, QChar kind, const QStringList& texts, const QString& restrictTo, const QString& viewer)
{
    SqlText s = searchConditions(db, kind, texts, restrictTo, viewer);
    // The columns go in front of finished conditions; since they hold no placeholder, the
    // collected binds still fit.
    s.text = selectOf(kind) + s.text + kOrder;
    return s;
}

// Shares its conditions with searchBasicRows, so both find the same records; the ids come in no
// set order.
SqlText searchBasicIds(Db& db, QChar kind, const QStringList& texts, const QString& restrictTo, const QString& viewer)
{
    SqlText s = searchConditions(db, kind, texts, restrictTo, viewer);
    s.text = QStringLiteral("SELECT T.SelfID FROM ") + listTableOf(kind) + QStringLiteral(" T") + s.text;
    return s;
}

// Of the list's filters only the memo privacy is applied here; the operator's record and owner
// restrictions are not part of this statement.
SqlText basicRecordRow(Db&, QChar kind, const QString& id, const QString& viewer)
{
    SqlText s{selectOf(kind) + QStringLiteral(" WHERE T.SelfID = ? AND T.Deleted = 0"), {id}};
    addPrivacy(kind, viewer, s);
    return s;
}

// Gives the classes above a record, not the record itself. For 000010000200003 it joins the names
// of 00001 and 0000100002 with backslashes; a first-level record gives a single backslash. On
// false, `path` is left as it was.
bool classPathOf(Db& db, QChar kind, const QString& id, QString* path)
{
    const QString table = listTableOf(kind);
    if (table.isEmpty() || !isRecordId(id))
        return false;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND Deleted = 0").arg(table), {id}).isValid())
        return false;
    QStringList ancestors;
    // Stops short of the full length, so the id itself is not among its ancestors: a length of 15
    // yields the prefixes of 5 and 10, outermost first.
    for (int n = 5; n < id.size(); n += 5)
        ancestors << id.left(n);
    QStringList names;
    for (const QString& a : ancestors)
        names << db.scalar(QStringLiteral("SELECT LongName FROM %1 WHERE SelfID = ?").arg(table), {a}).toString();
    *path = QLatin1Char('\\') + names.join(QLatin1Char('\\'));
    return true;
}

} // namespace tarvo::engine
