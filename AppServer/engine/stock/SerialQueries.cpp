/*
 * Builds the SELECT texts for the serial-number lists, together with the values to bind, and
 * leaves running them to the caller. serialQuerySql checks the dates and the mode, then lets small
 * helpers each add an AND condition and push its values. The modes differ in their tables, joins
 * and the filters they take. Since the placeholders are positional, a condition and its values
 * must be added at the same point; changing the order of one without the other binds values to the
 * wrong columns.
 */
#include "SerialQueries.h"
#include "CompanyScope.h"
#include "MasterSearch.h"
#include <QRegularExpression>

namespace tarvo::engine {

namespace {

// The spellings of "no restriction" an id field may carry. Spaces are trimmed first, so a field of
// blanks also counts as any.
bool meansAny(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
}

// Tests the shape only: 2024-1-5 fails, while 2024-13-45 passes. Four-digit years and two-digit
// months and days are what make the later text comparison follow date order.
bool isDateOrBlank(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return text.isEmpty() || re.match(text).hasMatch();
}

// " AND <column> ..." for a record or, when the id is a class of `table`, the records under it.
QString idCondition(Db& db, const QString& column, const QString& table, const QString& id, QVariantList& binds)
{
    if (meansAny(id))
        return {};
    const QString v = id.trimmed();
    // A NodeSum of 1 marks a class, whose members have ids that begin with the class's own. For a
    // class 00001 the condition becomes substr(column, 1, 5) = '00001', which takes 0000100002 and
    // also the class id itself. Any other record is matched by its full id.
    if (db.scalar(QStringLiteral("SELECT NodeSum FROM %1 WHERE SelfID = ?").arg(table), {v}).toInt() == 1) {
        // Length first, then the id, in the order of the two placeholders below.
        binds << v.size() << v;
        return QStringLiteral(" AND substr(%1, 1, ?) = ?").arg(column);
    }
    binds << v;
    return QStringLiteral(" AND %1 = ?").arg(column);
}

// The stores whose stock the operator may not see.
QString visibleStores(const QString& column, const QString& viewer, QVariantList& binds)
{
    // A blank viewer or the root sees every store.
    if (viewer.isEmpty() || viewer == kRoot)
        return {};
    binds << viewer;
    // Rights work by exclusion: a store is hidden only when a row for this person withholds
    // querying or data, so a store without a rights row stays visible.
    return QStringLiteral(" AND %1 NOT IN (SELECT SelfID FROM AAAAAAM WHERE PersonID = ? AND TableName = 'AAAAAEO' "
                          "AND (CanQuery = 0 OR CanData = 0))")
        .arg(column);
}

// Expects the movement table under the alias P, as does kNames below.
const QString kStatus = QStringLiteral("CASE P.Tag WHEN 2 THEN '入库' WHEN 3 THEN '出库' ELSE '其它' END");
// Left joins keep a movement whose ware, store, client or person has no master record. The
// trailing space is needed, because the texts that use this continue at once with WHERE or another
// join.
const QString kNames = QStringLiteral(
    "LEFT JOIN AAAAAFT W ON W.SelfID = P.WareID LEFT JOIN AAAAAEO S ON S.SelfID = P.StockID "
    "LEFT JOIN AAAAABY C ON C.SelfID = P.ClientID LEFT JOIN AAAAADG E ON E.SelfID = P.PersonID ");

// Which movements the in, out, opening and red flags take: an opening serial (no bill) by the
// opening flag, an in or out movement by its own, a movement inside the stock (Tag 4) by either;
// rows of a reversed bill and of its red copy only with the red flag.
QString flagCondition(const SerialQuery& q, bool opening)
{
    // The kinds are joined with OR. With opening, arg12 and withIn set and withOut 0, the result
    // is BillID = 0, or BillID <> 0 with Tag 2 or a Tag outside 2 and 3.
    QStringList kinds;
    if (opening && q.arg12 != 0)
        kinds << QStringLiteral("P.BillID = 0");
    QStringList tags;
    if (q.withIn != 0)
        tags << QStringLiteral("P.Tag = 2");
    if (q.withOut != 0)
        tags << QStringLiteral("P.Tag = 3");
    // Left out when opening is false, so that such a list holds plain in and out movements only.
    if (opening && (q.withIn != 0 || q.withOut != 0))
        tags << QStringLiteral("P.Tag NOT IN (2, 3)");
    if (!tags.isEmpty())
        kinds << QStringLiteral("(P.BillID <> 0 AND (%1))").arg(tags.join(QStringLiteral(" OR ")));
    // With no flag set the condition is AND 0 and the list is empty, not unrestricted.
    QString out = kinds.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND (%1)").arg(kinds.join(QStringLiteral(" OR ")));
    // An opening serial has no bill, so the joined columns are NULL; COALESCE turns them into 0
    // and keeps the row.
    if (q.withRed == 0)
        out += QStringLiteral(" AND COALESCE(B.RedBillID, 0) = 0 AND COALESCE(B.RedOfBillID, 0) = 0");
    return out;
}

} // namespace

// An empty text is the sign of refusal, so the caller must test for it before running the result.
// The date check comes before the mode is looked at, so a malformed date refuses even the modes
// that do not filter by date.
SqlText serialQuerySql(Db& db, const SerialQuery& q, const QString& viewer)
{
    SqlText s;
    const QString from = q.startDate.trimmed(), to = q.endDate.trimmed();
    if (!isDateOrBlank(from) || !isDateOrBlank(to))
        return s;
    // Collects the values in the order their conditions join cond. The SELECT and join parts hold
    // no placeholders of their own, so this order is also that of the finished text.
    QVariantList binds;
    QString cond;
    // Serials in stock come from their own table, not from the movements, so conditions use the
    // alias N. Only company, store, ware and the viewer's rights narrow this list.
    if (q.mode == 1) {
        cond += companyCondition(QStringLiteral("N.CompanyID"), q.company, binds);
        cond += idCondition(db, QStringLiteral("N.StockID"), QStringLiteral("AAAAAEO"), q.store, binds);
        cond += idCondition(db, QStringLiteral("N.WareID"), QStringLiteral("AAAAAFT"), q.ware, binds);
        cond += visibleStores(QStringLiteral("N.StockID"), viewer, binds);
        s.text = QStringLiteral(
                     "SELECT COALESCE(S.LongName, '') AS StockName, COALESCE(W.CodeName, '') AS CodeName, COALESCE(W.LongName, '') AS WareName, "
                     "COALESCE(W.Standard, '') AS Standard, COALESCE(W.WareType, '') AS WareType, N.SerialNo, N.Memo, N.WareID, N.StockID "
                     "FROM AAAAAEW N LEFT JOIN AAAAAFT W ON W.SelfID = N.WareID LEFT JOIN AAAAAEO S ON S.SelfID = N.StockID "
                     "WHERE 1 = 1%1 ORDER BY N.StockID, W.CodeName, N.SerialNo")
                     .arg(cond);
        s.binds = binds;
        return s;
    }
    // Mode 4 does not exist, and the default mode 0 is refused here too.
    if (q.mode != 2 && q.mode != 3 && q.mode != 5 && q.mode != 6)
        return s;

    if (q.mode == 6) {
        // The bill id is bound from arg12 and the type from arg11, so the numbering of the fields
        // runs opposite to the placeholders.
        cond += QStringLiteral(" AND P.BillID = ? AND P.BillType = ? AND P.Tag IN (2, 3)");
        binds << q.arg12 << q.arg11;
        cond += companyCondition(QStringLiteral("P.CompanyID"), q.company, binds);
        // The inner join on Draft = 2 drops codes whose bill is absent or in another state. The
        // three-argument arg fills the places in one pass, so a percent sign inside an inserted
        // piece is not taken for a place.
        s.text = QStringLiteral(
                     "SELECT B.IsRetailBill, P.BillType, %1 AS Status, P.BillID, B.Number AS BillNumber, COALESCE(E.LongName, '') AS "
                     "PersonName, P.BillDate, COALESCE(C.DrugAdminID, '') AS FromCorpID, P.SerialNo, P.WareID "
                     "FROM AAAAABP P JOIN AAAAABG B ON B.BillID = P.BillID AND B.Draft = 2 %2WHERE 1 = 1%3 ORDER BY P.ID")
                     .arg(kStatus, kNames, cond);
        s.binds = binds;
        return s;
    }

    // The serial text first: any part of the serial, its candidates read from the serials' text
    // index and each kept by the exact LIKE (the user's %, _ and [ taken literally).
    const QString serial = q.serial.trimmed();
    if (!serial.isEmpty()) {
        TextMatch m;
        m.text = serial;
        m.contains = {QStringLiteral("SerialNo")};
        const SqlText t = textMatchSql(db, QStringLiteral("AAAAABP"), QStringLiteral("P"), m);
        cond += QStringLiteral(" AND ") + t.text;
        binds += t.binds;
    }
    cond += companyCondition(QStringLiteral("P.CompanyID"), q.company, binds);
    cond += idCondition(db, QStringLiteral("P.WareID"), QStringLiteral("AAAAAFT"), q.ware, binds);
    cond += idCondition(db, QStringLiteral("P.StockID"), QStringLiteral("AAAAAEO"), q.store, binds);
    cond += idCondition(db, QStringLiteral("P.ClientID"), QStringLiteral("AAAAABY"), q.client, binds);
    cond += idCondition(db, QStringLiteral("P.PersonID"), QStringLiteral("AAAAADG"), q.staff, binds);
    // A ware's flow covers its whole history, so the dates are ignored in mode 3. Elsewhere each
    // end is optional, and a blank one leaves that side open.
    if (q.mode != 3) {
        if (!from.isEmpty()) {
            cond += QStringLiteral(" AND P.BillDate >= ?");
            binds << from;
        }
        if (!to.isEmpty()) {
            cond += QStringLiteral(" AND P.BillDate <= ?");
            binds << to;
        }
    }
    cond += visibleStores(QStringLiteral("P.StockID"), viewer, binds);

    if (q.mode == 3) {
        // Any value other than 1 or 2 leaves the flow unrestricted, so movements with other tags
        // show up as well.
        if (q.arg11 == 1)
            cond += QStringLiteral(" AND P.Tag = 2");
        else if (q.arg11 == 2)
            cond += QStringLiteral(" AND P.Tag = 3");
        // The type names are reduced to one per BillType before the join; two names for one type
        // would otherwise list each movement twice. An opening serial has no bill and gets a fixed
        // label instead. P.ID comes last in the order to keep movements of the same bill in a
        // stable sequence.
        s.text = QStringLiteral(
                     "SELECT P.ID, P.BillType, P.BillID, COALESCE(W.CodeName, '') AS CodeName, COALESCE(W.LongName, '') AS PLongName, "
                     "P.SerialNo, COALESCE(C.LongName, '') AS BLongName, COALESCE(S.LongName, '') AS KLongName, COALESCE(E.LongName, '') AS "
                     "ELongName, CASE WHEN P.BillID = 0 THEN '期初' ELSE COALESCE(Q.LongName, '') END AS BillTypeName, P.Tag, P.BillDate, "
                     "COALESCE(B.Number, '') AS BillNumber, P.Memo, P.WareID, P.StockID "
                     "FROM AAAAABP P LEFT JOIN AAAAABG B ON B.BillID = P.BillID %1"
                     "LEFT JOIN (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ WHERE BillType <> 0 GROUP BY BillType) Q "
                     "ON Q.BillType = P.BillType WHERE 1 = 1%2 ORDER BY P.BillDate, P.BillID, P.ID")
                     .arg(kNames, cond);
    } else if (q.mode == 2) {
        cond += flagCondition(q, true);
        s.text = QStringLiteral(
                     "SELECT P.ID, COALESCE(S.LongName, '') AS StockName, COALESCE(C.LongName, '') AS ClientName, COALESCE(W.CodeName, '') "
                     "AS CodeName, COALESCE(W.LongName, '') AS WareName, COALESCE(W.Standard, '') AS Standard, COALESCE(W.WareType, '') AS "
                     "WareType, P.SerialNo, P.Memo, %1 AS Status, P.BillDate, COALESCE(B.Number, '') AS BillNumber, COALESCE(E.LongName, "
                     "'') AS PersonName, P.BillID, P.BillType, P.WareID "
                     "FROM AAAAABP P LEFT JOIN AAAAABG B ON B.BillID = P.BillID %2WHERE 1 = 1%3 ORDER BY P.BillDate, P.BillID, P.ID")
                     .arg(kStatus, kNames, cond);
    } else {
        // Works on a copy with the red flag cleared, so reversed bills and their red copies stay
        // out whatever the caller asked. Passing false for opening also leaves out serials without
        // a bill.
        SerialQuery inOut = q;
        inOut.withRed = 0;
        cond += flagCondition(inOut, false);
        // Only 0 and 1 filter by upload state; any other value lists both.
        if (q.uploadState == 0 || q.uploadState == 1) {
            cond += QStringLiteral(" AND P.IsUpload = ?");
            binds << q.uploadState;
        }
        s.text = QStringLiteral(
                     "SELECT P.ID, P.BillID, B.Number AS BillNumber, P.BillDate, B.IsRetailBill, P.BillType, COALESCE(E.LongName, '') AS "
                     "PersonName, COALESCE(S.LongName, '') AS StockName, COALESCE(C.LongName, '') AS ClientName, COALESCE(C.DrugAdminID, "
                     "'') AS FromCorpID, COALESCE(W.CodeName, '') AS CodeName, COALESCE(W.LongName, '') AS WareName, COALESCE(W.UnitName0, "
                     "'') AS UnitName, P.SerialNo, %1 AS Status, P.ExportCount, P.IsUpload, P.WareID "
                     "FROM AAAAABP P JOIN AAAAABG B ON B.BillID = P.BillID AND B.Draft = 2 %2WHERE 1 = 1%3 "
                     "ORDER BY B.Number, P.BillID, P.ID")
                     .arg(kStatus, kNames, cond);
    }
    s.binds = binds;
    return s;
}

} // namespace tarvo::engine
