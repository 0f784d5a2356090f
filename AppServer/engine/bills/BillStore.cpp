#include "BillStore.h"
#include "OpeningConsign.h"
#include "RedReverse.h"
#include "RetailStore.h"
#include "Members.h"
#include "UnitText.h"
#include "BillTypes.h"
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <cstdlib>
#include <sqlite3.h>

namespace tarvo::engine {

namespace {

const QString kIndex = QStringLiteral("AAAAABG");
const QString kOrders = QStringLiteral("AAAAABJ");
const QString kRetail = QStringLiteral("AAAAABK");
const QString kDraftRows = QStringLiteral("AAAAAAR");
const QString kOrderRows = QStringLiteral("AAAAAAX");

// Where a bill's entered rows live, with their serials and free texts.
struct RowHome
{
    QString rows, serials, memos;
};

RowHome rowHomeOf(const QString& masterTable)
{
    if (masterTable == kRetail)
        return {QStringLiteral("AAAAAAZ"), QStringLiteral("AAAAABN"), QStringLiteral("AAAAABA")};
    if (masterTable == kOrders)
        return {kOrderRows, QStringLiteral("AAAAABO"), QStringLiteral("AAAAAAY")};
    return {kDraftRows, QStringLiteral("AAAAABN"), QStringLiteral("AAAAAAS")};
}


// A stored bill: the table holding it and what the store decides by.
struct Located
{
    QString table;
    qint64 id = 0;
    int billType = 0;
    int draft = 0;
    int cwFlag = 0;
    explicit operator bool() const { return !table.isEmpty(); }
};

Located locate(Db& db, qint64 rawId)
{
    const qint64 id = std::llabs(rawId);
    // Every row save asks: the statements are made once.
    static const QString inIndex = QStringLiteral("SELECT BillType, Draft, cwFlag FROM %1 WHERE BillID = ?").arg(kIndex);
    static const QString inOrders = QStringLiteral("SELECT BillType, Draft, cwFlag FROM %1 WHERE BillID = ?").arg(kOrders);
    for (const bool orders : {false, true}) {
        if (rawId < 0 && !orders)
            continue;
        const auto r = db.rows(orders ? inOrders : inIndex, {id});
        if (!r.isEmpty())
            return {orders ? kOrders : kIndex, id, r[0].value(0).toInt(), r[0].value(1).toInt(), r[0].value(2).toInt()};
    }
    return {};
}

// Where the last row save on a connection left the set. A save group stores its rows one call
// after another; when nothing has changed the set since (the connection's own change count and
// the file's data version, which moves with every other connection's commit, are where that save
// left them), every read gives what it gave then: the bill is where it was, its snapshots are
// dropped, and the largest row id anywhere is the one that save gave, so the next one follows it
// without a look at every row table. A connection opened later at the same address is told from
// this one by a mark kept in the connection's own temp schema, which a new connection starts
// without.
struct LastRowSave
{
    sqlite3* handle = nullptr;
    int mark = 0;
    QString session;
    QByteArray file;
    sqlite3_int64 changes = -1;
    unsigned version = 0;
    qint64 id = 0;
    Located bill;
};
thread_local LastRowSave t_lastRowSave;

unsigned dataVersion(Db& db)
{
    unsigned v = 0;
    sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

int connectionMark(Db& db) { return db.scalar(QStringLiteral("PRAGMA temp.user_version")).toInt(); }

// Where the row save just made leaves the set; mark: the connection's mark when the caller read
// it, else 0 (it is read, and given when the connection has none yet).
LastRowSave rowSaveStamp(Db& db, const QString& session, qint64 id, const Located& bill, int mark)
{
    static std::atomic<unsigned> marks{0};
    if (mark == 0)
        mark = connectionMark(db);
    if (mark == 0) {
        mark = int(marks.fetch_add(1) % 0x7ffffffeu) + 1;
        db.exec(QStringLiteral("PRAGMA temp.user_version = %1").arg(mark));
    }
    const char* file = sqlite3_db_filename(db.handle(), "main");
    return {db.handle(), mark, session, QByteArray(file ? file : ""), sqlite3_total_changes64(db.handle()), dataVersion(db), id, bill};
}

// The session's last row save on this connection, when nothing has changed the set since; null
// otherwise.
const LastRowSave* unchangedSinceLastRowSave(Db& db, const QString& session)
{
    const LastRowSave& last = t_lastRowSave;
    if (last.handle != db.handle() || last.id <= 0 || last.session != session)
        return nullptr;
    const char* file = sqlite3_db_filename(db.handle(), "main");
    const bool unchanged = sqlite3_total_changes64(db.handle()) == last.changes && dataVersion(db) == last.version
                           && last.file == QByteArrayView(file ? file : "") && connectionMark(db) == last.mark;
    return unchanged ? &last : nullptr;
}

bool isPosted(const Located& b) { return b.table == kIndex && b.draft == 2; }

// Purchase and sale bills carry the invoice type in master position 31.
bool isTradeType(int billType)
{
    const billtypes::BillTypeClass c = billtypes::BillTypeClassOf(billType);
    return c.group == QLatin1String("SALE") || c.group == QLatin1String("BUY");
}

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// ---- snapshots ------------------------------------------------------------------------------

QStringList columnNames(Db& db, const QString& table)
{
    QStringList out;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        out << r.value(0).toString();
    return out;
}

// Keeps the rows of a table that match (column = id) in the session's snapshot of a bill, as SQL
// literals (quote() gives back every value exactly).
void keepRows(Db& db, const QString& session, qint64 billId, const QString& table, const QString& column, qint64 key)
{
    const QStringList cols = columnNames(db, table);
    QStringList quoted;
    for (const QString& c : cols)
        quoted << QStringLiteral("quote(\"%1\")").arg(c);
    QStringList names;
    for (const QString& c : cols)
        names << QLatin1Char('"') + c + QLatin1Char('"');
    db.run(QStringLiteral("INSERT INTO tv_replace_snapshot (Session, BillID, TableName, ColumnList, RowData) "
                          "SELECT ?, ?, ?, ?, %1 FROM %2 WHERE %3 = ?")
               .arg(quoted.join(QStringLiteral(" || ',' || ")), table, column),
           {session, billId, table, names.join(QLatin1Char(',')), key});
}

bool hasSnapshot(Db& db, const QString& session, qint64 billId, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM tv_replace_snapshot WHERE Session = ? AND BillID = ? AND TableName = ? LIMIT 1"),
                     {session, billId, table}).isValid();
}

// Removes a bill's entered rows with their serials and free texts, keeping them in the snapshot.
void takeRows(Db& db, const QString& session, const Located& b)
{
    const RowHome home = rowHomeOf(b.table);
    for (const QString& t : {home.rows, home.serials, home.memos}) {
        keepRows(db, session, b.id, t, QStringLiteral("BillID"), b.id);
        db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(t), {b.id});
    }
}

void deleteEverything(Db& db, const Located& b)
{
    const RowHome home = rowHomeOf(b.table);
    for (const QString& t : {home.rows, home.serials, home.memos, b.table})
        db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(t), {b.id});
    db.run(QStringLiteral("DELETE FROM tv_pending WHERE BillID = ?"), {b.id});
    db.run(QStringLiteral("DELETE FROM tv_settle WHERE BillID = ?"), {b.id});
    // A service bill's links to the sale bills it would serve.
    if (b.table == kIndex)
        db.run(QStringLiteral("DELETE FROM AAAAADT WHERE ServiceID = ?"), {b.id});
}

// Puts the bill back as the session's snapshot holds it. False when it holds nothing of it.
bool restoreSnapshot(Db& db, const QString& session, const Located& b)
{
    const auto kept = db.rows(QStringLiteral("SELECT TableName, ColumnList, RowData FROM tv_replace_snapshot "
                                             "WHERE Session = ? AND BillID = ? ORDER BY ID"),
                              {session, b.id});
    if (kept.isEmpty())
        return false;
    static const QSet<QString> known{kIndex, kOrders, kDraftRows, kOrderRows, QStringLiteral("AAAAABN"), QStringLiteral("AAAAABO"),
                                     QStringLiteral("AAAAAAS"), QStringLiteral("AAAAAAY")};
    const RowHome home = rowHomeOf(b.table);
    for (const QString& t : {home.rows, home.serials, home.memos})
        db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(t), {b.id});
    for (const QVariantList& r : kept) {
        const QString table = r.value(0).toString();
        if (!known.contains(table))
            throw DbError(("snapshot names an unknown table: " + table).toStdString());
        // The values were written by quote(), so they are SQL literals as they stand.
        db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)").arg(table, r.value(1).toString(), r.value(2).toString()));
    }
    db.run(QStringLiteral("DELETE FROM tv_replace_snapshot WHERE Session = ? AND BillID = ?"), {session, b.id});
    return true;
}

// A re-saved bill waiting to post (Draft 3) keeps its snapshot until it is posted or put back:
// reading or saving something else in between must not leave it without its way back.
const QString kNotWaiting = QStringLiteral(" AND BillID NOT IN (SELECT BillID FROM tv_pending)");

void dropSnapshotsExcept(Db& db, const QString& session, qint64 billId)
{
    // Every row save asks: the statements are made once.
    static const QString any =
        QStringLiteral("SELECT 1 FROM tv_replace_snapshot WHERE Session = ? AND BillID <> ?") + kNotWaiting + QStringLiteral(" LIMIT 1");
    static const QString drop = QStringLiteral("DELETE FROM tv_replace_snapshot WHERE Session = ? AND BillID <> ?") + kNotWaiting;
    if (db.scalar(any, {session, billId}).isValid())
        db.run(drop, {session, billId});
}

// The id of a row of order billId that this session's re-save took away (it is in the session's
// snapshot of the order's rows and in no row table now); 0 when detailId names no such row.
qint64 takenOrderRow(Db& db, const QString& session, qint64 billId, qint64 detailId)
{
    if (detailId <= 0)
        return 0;
    // The snapshot keeps each row's values in column order, the row id first.
    const QString lead = QString::number(detailId) + QLatin1Char(',');
    if (!db.scalar(QStringLiteral("SELECT 1 FROM tv_replace_snapshot WHERE Session = ? AND BillID = ? AND TableName = ? "
                                  "AND substr(RowData, 1, ?) = ? LIMIT 1"),
                   {session, billId, kOrderRows, lead.size(), lead})
             .isValid())
        return 0;
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAX WHERE BillDetailID = ?"), {detailId}).isValid())
        return 0;   // stored again already: a second row of the call gets an id of its own
    return detailId;
}

// ---- saving ---------------------------------------------------------------------------------

QVariant valueAt(const QVariantList& values, int position) { return values.value(position - 1); }

QString insertSql(const QString& table, const QStringList& cols)
{
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void insertRow(Db& db, const QString& table, const QStringList& cols, const QVariantList& binds)
{
    db.run(insertSql(table, cols), binds);
}

// Serial text: pairs of lines, the number then its memo.
QList<QPair<QString, QString>> serialPairs(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList lines = t.split(QLatin1Char('\r'));
    QList<QPair<QString, QString>> out;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString serial = lines[i].trimmed();
        if (!serial.isEmpty())
            out.append({serial, i + 1 < lines.size() ? lines[i + 1].trimmed() : QString()});
    }
    return out;
}

} // namespace


// An order something was delivered against: the deliveries point at its rows, so they stay.
bool orderDelivered(Db& db, qint64 orderId)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAX WHERE BillID = ? AND WareID <> '' AND abs(ToQuantity) > 1e-9 LIMIT 1"), {orderId})
        .isValid();
}

qint64 saveBillMaster(Db& db, const BillActor& who, const QVariantList& values)
{
    // The till's records are stored open until the till seals them (RetailStore).
    if (isRetailRecordSave(values))
        return saveRetailMaster(db, who, values);
    const int billType = valueAt(values, 7).toInt();
    const billtypes::BillTypeClass cls = billtypes::BillTypeClassOf(billType);
    if (cls.billType == 0 || cls.form.isEmpty() || cls.form == QLatin1String("RT"))
        return kUnknownType;
    const qint64 replaceId = valueAt(values, 3).toLongLong();
    if (replaceId < 0)
        return kUnknownType;
    const int state = valueAt(values, 19).toInt();
    const QString kind = valueAt(values, 20).toString().trimmed().toUpper();
    QString table = kIndex;
    int draft = state == 3 ? 3 : 1;
    // A till's draft sale bill is open, as a retail record is, until the till seals it.
    const bool tillDraft = draft == 1 && replaceId == 0 && valueAt(values, 42).toInt() == 1;
    if (tillDraft)
        draft = retail::kOpen + 1;
    if (cls.group == QLatin1String("ORDER") && (state == 8 || kind == QLatin1String("O"))) {
        table = kOrders;
        draft = 8;
    } else if (cls.group == QLatin1String("ORDER") && (state == 0 || kind == QLatin1String("F"))) {
        table = kOrders;
        draft = 0;
    }

    QStringList cols;
    QVariantList binds;
    const bool trade = isTradeType(billType);
    for (const SavePosition& p : masterPositions()) {
        QString col = QString::fromLatin1(p.column);
        if (p.position == 31 && trade)
            col = QStringLiteral("InvoiceType");
        QVariant v = valueAt(values, p.position);
        if (p.position == 18)
            v = who.operatorId;   // the maker is whoever the session is
        else if (p.position == 19)
            v = draft;
        cols << col;
        binds << v;
    }
    const QString now = nowText();
    const QString date = valueAt(values, 4).toString().trimmed();
    cols << QStringLiteral("CompanyID") << QStringLiteral("DateTimes") << QStringLiteral("SaveTimes");
    binds << who.companyId << (date.isEmpty() ? now : date + now.mid(10)) << now;

    qint64 id = 0;
    if (replaceId > 0) {
        const Located old = locate(db, replaceId);
        if (!old || old.table != table || isPosted(old) || (table == kOrders && orderDelivered(db, old.id)))
            return kPostedOrMissing;
        id = old.id;
        dropSnapshotsExcept(db, who.session, id);
        if (!hasSnapshot(db, who.session, id, table))
            keepRows(db, who.session, id, table, QStringLiteral("BillID"), id);
        takeRows(db, who.session, old);
        // The bill keeps its id, its maker and its audit marks.
        QStringList sets;
        QVariantList updates;
        for (qsizetype i = 0; i < cols.size(); ++i) {
            if (cols[i] == QLatin1String("AuditingMan") || cols[i] == QLatin1String("AuditingMan1"))
                continue;
            sets << cols[i] + QStringLiteral(" = ?");
            updates << binds[i];
        }
        updates << id;
        db.run(QStringLiteral("UPDATE %1 SET %2 WHERE BillID = ?").arg(table, sets.join(QStringLiteral(", "))), updates);
    } else {
        dropSnapshots(db, who.session);
        id = nextBillId(db);
        cols << QStringLiteral("BillID");
        binds << id;
        insertRow(db, table, cols, binds);
    }
    if (draft == 3 || tillDraft)
        bindOpen(db, who, id);
    else
        db.run(QStringLiteral("DELETE FROM tv_pending WHERE BillID = ?"), {id});
    return id;
}

namespace {

// The row save's INSERT into a row table: the same columns on every save, so made once.
const QString& rowInsertSql(const QString& table)
{
    auto make = [](const QString& t) {
        QStringList cols{QStringLiteral("BillDetailID"), QStringLiteral("BillID"), QStringLiteral("CompanyID")};
        for (const SavePosition& p : rowPositions())
            cols << QString::fromLatin1(p.column);
        cols << QStringLiteral("UnitRowNumber");
        return insertSql(t, cols);
    };
    static const QString draft = make(kDraftRows), order = make(kOrderRows), retailRows = make(QStringLiteral("AAAAAAZ"));
    return table == kOrderRows ? order : table == QLatin1String("AAAAAAZ") ? retailRows : draft;
}

} // namespace

int saveBillDetail(Db& db, const BillActor& who, const QVariantList& values, qint64* detailId)
{
    *detailId = 0;
    const qint64 billId = valueAt(values, 3).toLongLong();
    // The next row of the bill the last row save stored into, nothing changed since: the bill was
    // found there, open and writable by this connection, and its snapshots were dropped.
    const LastRowSave* last = unchangedSinceLastRowSave(db, who.session);
    const bool sameBill = last && billId > 0 && last->bill.id == billId;
    Located bill = sameBill ? last->bill : billId > 0 ? locate(db, billId) : Located{};
    if (!sameBill) {
        // An open bill takes rows only from the connection that writes it.
        const bool openBill = isOpenBill(db, billId);
        if (openBill && !isOpenHere(db, who, billId))
            return kMissing;
        if (!bill && openBill)
            bill = Located{kRetail, billId, 0, retail::kOpen, 0};
        if (!bill || isPosted(bill))
            return kMissing;
        if (bill.table == kOrders && orderDelivered(db, bill.id))
            return kPostedOrMissing;
    }
    const QString ware = valueAt(values, 9).toString().trimmed();
    if (!ware.isEmpty()) {
        const auto w = db.rows(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = ?"), {ware});
        if (w.isEmpty() || w[0].value(0).toInt() != 0)
            return kBadWare;
    }
    if (!sameBill)
        dropSnapshotsExcept(db, who.session, bill.id);
    const RowHome home = rowHomeOf(bill.table);
    qint64 id = 0;
    // An order row saved again keeps its id: drafts and deliveries name the order's rows by id.
    const qint64 kept = home.rows == kOrderRows ? takenOrderRow(db, who.session, bill.id, valueAt(values, 67).toLongLong()) : 0;
    if (kept > 0) {
        id = kept;
    } else if (last) {
        // The counter's row is there: the last save wrote it.
        id = last->id + 1;
        db.run(QStringLiteral("UPDATE tv_counter SET Value = ? WHERE Name = 'BillDetailID'"), {id});
    } else {
        id = nextDetailId(db);
    }
    // The call's values bound where they lie, not copied into a list of their own first.
    {
        static const QVariant none;
        const auto at = [&](int position) -> const QVariant& {
            return position >= 1 && position <= values.size() ? values[position - 1] : none;
        };
        Db::CachedStatement st = db.statement(rowInsertSql(home.rows));
        int n = 0;
        for (const QVariant& v : {QVariant(id), QVariant(bill.id), QVariant(who.companyId)})
            bindValue(st.get(), ++n, v);
        for (const SavePosition& p : rowPositions())
            bindValue(st.get(), ++n, at(p.position));
        bindValue(st.get(), ++n, at(40));
        if (st.step() != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
    for (const auto& [serial, memo] : serialPairs(valueAt(values, 36).toString()))
        db.run(QStringLiteral("INSERT INTO %1 (BillID, LineNumber, SerialNo, Memo, Tag) VALUES (?, ?, ?, ?, 0)").arg(home.serials),
               {bill.id, id, serial, memo});
    // A kept id is no place to count on from: the next row asks the counter.
    t_lastRowSave = kept > 0 ? LastRowSave{} : rowSaveStamp(db, who.session, id, bill, last ? last->mark : 0);
    *detailId = id;
    return 0;
}

void insertOwnDraftRows(Db& db, const BillActor& who, qint64 billId, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    // One id block for the rows, as the posting takes one for its lines.
    const qint64 first = nextDetailId(db);
    db.run(QStringLiteral("UPDATE tv_counter SET Value = ? WHERE Name = 'BillDetailID'"), {first + rows.size() - 1});
    const QList<SavePosition>& positions = rowPositions();
    // One statement held for every row, its values bound in place.
    Db::CachedStatement st = db.statement(rowInsertSql(kDraftRows));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            sqlite3_reset(st.get());
        int col = 0;
        bindValue(st.get(), ++col, first + i);
        bindValue(st.get(), ++col, billId);
        bindValue(st.get(), ++col, who.companyId);
        for (const SavePosition& p : positions)
            bindValue(st.get(), ++col, valueAt(rows[i], p.position));
        bindValue(st.get(), ++col, valueAt(rows[i], 40));
        if (st.step() != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
}

int deleteBillRows(Db& db, const BillActor& who, const QString& table, qint64 billId)
{
    const QString t = table.trimmed().toUpper();
    if (t != kDraftRows && t != kOrderRows)
        return kNotThatTable;
    if (billId <= 0)
        return 0;   // a bill not stored yet has no rows
    const Located bill = locate(db, t == kOrderRows ? -billId : billId);
    if (!bill)
        return 0;   // nothing stored under that id: nothing to remove
    if (isPosted(bill) || (bill.table == kOrders && orderDelivered(db, bill.id)))
        return kPostedOrMissing;
    if (rowHomeOf(bill.table).rows != t)
        return kNotThatTable;
    dropSnapshotsExcept(db, who.session, bill.id);
    takeRows(db, who.session, bill);
    return 0;
}

namespace {

// Deletes a reversed bill with its reversal copy and everything they wrote: rows, lines, stock
// movements, serial records, free texts. The pair cancels out, so the balances and lots stay as
// they are; what does not cancel (value an emptied lot left, booked by one side only) stays in
// the movement log and the ledger as one unnamed record (bill 0), so the books still add up.
// -1 when the bill is not reversed or not a copy of one.
int deleteReversedPair(Db& db, const Located& bill)
{
    const auto m = db.rows(QStringLiteral("SELECT OldAbolish, Abolish, RedBillID, RedOfBillID FROM AAAAABG WHERE BillID = ?"), {bill.id});
    // The copy carries both marks; only Abolish tells it from its original.
    const bool copy = m[0].value(1).toString().trimmed() == QLatin1String("T");
    const bool reversed = !copy && m[0].value(0).toString().trimmed() == QLatin1String("T");
    const qint64 other = copy ? m[0].value(3).toLongLong() : reversed ? m[0].value(2).toLongLong() : 0;
    if (other <= 0)
        return kMissing;
    const Located partner = locate(db, other);
    if (!partner || !isPosted(partner))
        return kMissing;
    if (partner.cwFlag == 1)
        return kHasVoucher;
    const QString pair = QStringLiteral("(%1, %2)").arg(bill.id).arg(other);
    db.run(QStringLiteral("INSERT INTO tv_stock_move (BillID, CompanyID, WareID, StockID, PositionID, IndexID, StockType, Quantity, "
                          "ReferQuantity, SumTo) SELECT 0, CompanyID, WareID, StockID, PositionID, IndexID, StockType, SUM(Quantity), "
                          "SUM(ReferQuantity), SUM(SumTo) FROM tv_stock_move WHERE BillID IN %1 GROUP BY CompanyID, WareID, StockID, "
                          "PositionID, IndexID, StockType HAVING abs(SUM(Quantity)) > 1e-9 OR abs(SUM(ReferQuantity)) > 1e-9 OR "
                          "abs(SUM(SumTo)) > 1e-9")
               .arg(pair));
    db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, CompanyID, AccountID, ClientID, WareID, SumTo, Orientation) "
                          "SELECT ? + ROW_NUMBER() OVER (), 0, CompanyID, AccountID, ClientID, WareID, s, 0 FROM (SELECT CompanyID, "
                          "AccountID, ClientID, WareID, SUM(SumTo) s FROM AAAAAAN WHERE BillID IN %1 GROUP BY CompanyID, AccountID, "
                          "ClientID, WareID HAVING abs(SUM(SumTo)) > 1e-9)")
               .arg(pair),
           {nextDetailId(db)});
    nextDetailId(db); // the counter passes the ids just given
    for (const char* t : {"tv_stock_move", "AAAAAAN", "AAAAABP", "AAAAABB", "AAAAAAP", "AAAAAAT", "AAAAABC", "AAAAAAQ", "AAAAAAU",
                          "AAAAAAR", "AAAAAAS", "AAAAABN", "tv_settle", "tv_collate", "AAAAABG"})
        db.run(QStringLiteral("DELETE FROM %1 WHERE BillID IN %2").arg(QLatin1String(t), pair));
    // A list with both halves marked deletes the pair at the first; the second call finds it gone.
    db.run(QStringLiteral("INSERT OR REPLACE INTO tv_gone_pair (BillID, PairID) VALUES (?1, ?2), (?2, ?1)"), {bill.id, other});
    dropBillSnapshots(db, bill.id);
    dropBillSnapshots(db, other);
    return 0;
}

} // namespace

int deleteDraftBill(Db& db, const BillActor& who, qint64 billId)
{
    // A form undoing a failed save sends what the save returned: a failure code names no bill.
    if (billId <= 0)
        return kMissing;
    const Located bill = locate(db, billId);
    if (!bill) {
        // The other half of a reversed pair deleted before: it went with that call.
        return db.scalar(QStringLiteral("SELECT 1 FROM tv_gone_pair WHERE BillID = ?"), {billId}).isValid() ? 0 : kMissing;
    }
    if (bill.table != kIndex)
        return kMissing;
    // A till's open draft is its own connection's to undo.
    if (bill.draft >= retail::kOpen + retail::kRecordCode && !isOpenHere(db, who, bill.id))
        return kMissing;
    if (bill.cwFlag == 1)
        return kHasVoucher;
    // A posted bill goes only with its reversal, and no snapshot is ever put back over it. An
    // opening consignment bill has no reversal: it is a partner's opening, undone only by going
    // back to the opening state.
    if (isPosted(bill) && isOpeningConsignBill(db, bill.id))
        return redcode::kNotReversible;
    if (isPosted(bill))
        return deleteReversedPair(db, bill);
    if (restoreSnapshot(db, who.session, bill))
        return 0;
    // A till's draft sale was paid by its card when the till stored it: the card gets it back.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND IsRetailBill = 1"), {bill.id}).isValid())
        giveBackBillCardValue(db, bill.id);
    deleteEverything(db, bill);
    return 0;
}

int deleteOrderBill(Db& db, const BillActor& who, qint64 billId)
{
    if (billId <= 0)
        return kMissing;
    const Located bill = locate(db, -billId);
    if (!bill)
        return kMissing;
    if (bill.cwFlag == 1)
        return kHasVoucher;
    if (restoreSnapshot(db, who.session, bill))
        return 0;
    // Drafts taking goods from the order would be left naming rows that are gone.
    if (bill.table == kOrders
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAR R JOIN AAAAABG G ON G.BillID = R.BillID AND G.Draft <> 2 "
                                    "WHERE R.OrderMasterID = ? AND R.OrderDetailID > 0 LIMIT 1"),
                     {bill.id})
               .isValid())
        return kPostedOrMissing;
    deleteEverything(db, bill);
    return 0;
}

int orderRowsStillNamed(Db& db, qint64 orderId)
{
    const bool lost = db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAR R JOIN AAAAABG G ON G.BillID = R.BillID AND G.Draft <> 2 "
                                               "WHERE R.OrderMasterID = ?1 AND R.OrderDetailID > 0 AND R.WareID <> '' AND NOT EXISTS "
                                               "(SELECT 1 FROM AAAAAAX O WHERE O.BillID = ?1 AND O.BillDetailID = R.OrderDetailID) LIMIT 1"),
                                {orderId})
                          .isValid();
    return lost ? kPostedOrMissing : 0;
}

bool isOrderBill(Db& db, qint64 billId)
{
    return billId > 0 && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ?"), {billId}).isValid();
}

int saveRowMemos(Db& db, qint64 billId, qint64 detailId, const QStringList& memos)
{
    Located bill = billId > 0 ? locate(db, billId) : Located{};
    if (!bill && isOpenBill(db, billId))
        bill = Located{kRetail, billId, db.scalar(QStringLiteral("SELECT BillType FROM AAAAABK WHERE BillID = ?"), {billId}).toInt(),
                       retail::kOpen, 0};
    if (!bill)
        return kMissing;
    // A posted bill's rows live in its group's table, their texts beside them.
    QList<QPair<QString, QString>> homes{{rowHomeOf(bill.table).rows, rowHomeOf(bill.table).memos}};
    if (isPosted(bill))
        homes = {{QStringLiteral("AAAAABB"), QStringLiteral("AAAAABC")},
                 {QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAQ")},
                 {QStringLiteral("AAAAAAT"), QStringLiteral("AAAAAAU")}};
    QString memoTable;
    for (const auto& [rows, memos] : homes)
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE BillDetailID = ? AND BillID = ?").arg(rows), {detailId, bill.id}).isValid())
            memoTable = memos;
    if (memoTable.isEmpty())
        return kMissing;
    QStringList cols{QStringLiteral("BillDetailID"), QStringLiteral("BillID"), QStringLiteral("BillType")};
    QVariantList binds{detailId, bill.id, bill.billType};
    for (int i = 0; i < 10; ++i) {
        cols << QStringLiteral("MemoField%1").arg(i + 1);
        binds << memos.value(i).left(100);
    }
    db.run(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(memoTable, cols.join(QLatin1Char(','))),
           binds);
    return 0;
}

int saveRowColorSize(Db& db, qint64 billId, qint64 detailId, const QString& colorId, const QString& sizeId)
{
    const Located bill = billId > 0 ? locate(db, billId) : Located{};
    if (!bill || isPosted(bill))
        return kMissing;
    if (bill.table == kOrders && orderDelivered(db, bill.id))
        return kPostedOrMissing;
    const QString rows = rowHomeOf(bill.table).rows;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE BillDetailID = ? AND BillID = ?").arg(rows), {detailId, bill.id}).isValid())
        return kMissing;
    const QString color = colorId.trimmed(), size = sizeId.trimmed();
    // Only a colour or size of the lists (a record, not a class of them) can name a row's.
    const auto known = [&db](const char* table, const QString& id) {
        return id.isEmpty()
            || db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND NodeSum = 0").arg(QLatin1String(table)), {id}).isValid();
    };
    if (!known("AAAAACC", color) || !known("AAAAAEC", size))
        return kUnknownColorSize;
    db.run(QStringLiteral("UPDATE %1 SET ColorID = ?, SizeID = ? WHERE BillDetailID = ?").arg(rows), {color, size, detailId});
    return 0;
}

void dropSnapshots(Db& db, const QString& session)
{
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_replace_snapshot WHERE Session = ?") + kNotWaiting + QStringLiteral(" LIMIT 1"),
                  {session})
            .isValid())
        db.run(QStringLiteral("DELETE FROM tv_replace_snapshot WHERE Session = ?") + kNotWaiting, {session});
}


namespace {

// Bills stored for posting whose session is gone: a re-saved draft is put back as its snapshot
// holds it (the draft the user saved), a bill made only for posting goes.
void dropPending(Db& db, const QString& where, const QVariantList& binds)
{
    const auto ids = db.rows(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Draft = 3 AND ") + where, binds);
    for (const QVariantList& r : ids) {
        const Located bill{kIndex, r.value(0).toLongLong(), 0, 3, 0};
        const QVariant owner = db.scalar(QStringLiteral("SELECT Session FROM tv_replace_snapshot WHERE BillID = ? AND TableName = ? "
                                                        "ORDER BY ID LIMIT 1"),
                                         {bill.id, kIndex});
        if (owner.isValid() && restoreSnapshot(db, owner.toString(), bill)
            && db.scalar(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = ?"), {bill.id}).toInt() != 3) {
            db.run(QStringLiteral("DELETE FROM tv_pending WHERE BillID = ?"), {bill.id});
            continue;
        }
        deleteEverything(db, bill);
    }
}

} // namespace

void endSession(Db& db, const QString& session)
{
    if (!db.scalar(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM tv_pending WHERE Session = ?1) "
                                  "OR EXISTS (SELECT 1 FROM tv_replace_snapshot WHERE Session = ?1)"),
                   {session}).isValid())
        return;
    Transaction t(db);
    dropOpenBills(db, QStringLiteral("P.Session = ?"), {session});
    dropPending(db, QStringLiteral("BillID IN (SELECT BillID FROM tv_pending WHERE Session = ?)"), {session});
    db.run(QStringLiteral("DELETE FROM tv_pending WHERE Session = ?"), {session});
    db.run(QStringLiteral("DELETE FROM tv_replace_snapshot WHERE Session = ?"), {session});
    t.commit();
}

void dropOrphans(Db& db, const QString& instance)
{
    const QString orphan = QStringLiteral("BillID NOT IN (SELECT BillID FROM tv_pending WHERE Instance = ?)");
    const bool bills = db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE Draft = 3 AND ") + orphan + QStringLiteral(" LIMIT 1"),
                                 {instance}).isValid();
    const bool rest = db.scalar(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM tv_pending WHERE Instance <> ?) "
                                               "OR EXISTS (SELECT 1 FROM tv_replace_snapshot WHERE Session NOT LIKE ? || ':%')"),
                                {instance, instance}).isValid();
    if (!bills && !rest)
        return;
    Transaction t(db);
    // Open till bills of a server that stopped go (each is bound by its pending row from the
    // statement that stored it; one found unbound goes too).
    dropOpenBills(db, QStringLiteral("P.Instance <> ?"), {instance});
    for (const QString& master : {kRetail, kIndex})
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillID FROM %1 WHERE Draft >= 900 AND BillID NOT IN "
                                                            "(SELECT BillID FROM tv_pending)").arg(master)))
            deleteEverything(db, Located{master, r.value(0).toLongLong(), 0, retail::kOpen, 0});
    dropPending(db, orphan, {instance});
    db.run(QStringLiteral("DELETE FROM tv_pending WHERE Instance <> ?"), {instance});
    db.run(QStringLiteral("DELETE FROM tv_replace_snapshot WHERE Session NOT LIKE ? || ':%'"), {instance});
    t.commit();
}

QString attachmentSuffix(int billType, qint64 billId)
{
    return QStringLiteral("_%1_%2").arg(billType).arg(billId);
}

// ---- reading --------------------------------------------------------------------------------

namespace {

// The edit flags the forms read from a loaded master: the money and stock-change forms take 0 for
// "editable", every other form 1.
QString editFlags(int billType)
{
    const QString form = billtypes::BillTypeClassOf(billType).form;
    // The voucher form reads 1 as editable, the money and stock-change forms read 0 so.
    const int v = form == QLatin1String("M") || form == QLatin1String("SC") ? 0 : 1;
    QStringList out;
    for (const char* f : {"CanEditHead", "CanEditGrid", "CanEditQty", "CanEditPrice", "CanEditPosition", "CanEditBatch",
                          "CanEditModify", "CanEditShow", "CanEditDel", "CanEditAcceptKey"})
        out << QStringLiteral("%1 AS %2").arg(v).arg(QLatin1String(f));
    return out.join(QStringLiteral(", "));
}

// What was received or paid on the bill itself (its payment rows, orientation 1010), as entered:
// a stored bill's rows hold it as typed; a posted bill's lines are signed by their account's
// nature and the bill's direction, which the sum takes back out.
QString linkBillTotal(const QString& table)
{
    const QString rows = table == kOrders ? kOrderRows : kDraftRows;
    QString sql = QStringLiteral("COALESCE((SELECT SUM(SumTo) FROM %1 WHERE BillID = M.BillID AND Orientation = 1010), 0)").arg(rows);
    if (table == kIndex)
        sql += QStringLiteral(
            " + COALESCE((SELECT SUM(N.SumTo * CASE WHEN substr(N.AccountID, 1, 5) IN ('00001', '00004', '00006') THEN 1 ELSE -1 END "
            "* CASE WHEN (SELECT Stock FROM tv_billtype_class WHERE BillType = M.BillType) = 'IN' THEN -1 ELSE 1 END) "
            "FROM AAAAAAN N WHERE N.BillID = M.BillID AND N.Orientation = 1010), 0)");
    return QStringLiteral("round(") + sql + QStringLiteral(", 2)");
}

} // namespace

QString billMasterSelect(Db& db, qint64 billId, QVariantList& binds)
{
    const Located bill = locate(db, billId);
    const QString table = bill ? bill.table : (billId < 0 ? kOrders : kIndex);
    // Orders carry their finished flags themselves; the index answers them as 0.
    // The bill index has the department as BranchID itself; the orders take it by that name.
    const QString over = table == kOrders ? QStringLiteral("M.projectid AS BranchID, M.BillID AS tvBillID")
                                          : QStringLiteral("0 AS OrderOver, 0 AS UserOver");
    const QString sql = QStringLiteral(
        "SELECT M.*, %1, %2, "
        "COALESCE(C.LongName, '') AS ClientName, COALESCE(C.ApplyPriceMode, 0) AS ClientPriceMode, "
        "COALESCE(E.LongName, '') AS ETYPE, COALESCE(K.LongName, '') AS KTYPE, COALESCE(K2.LongName, '') AS KTYPE2, "
        "COALESCE(F.LongName, '') AS FreightName, COALESCE(A1.LongName, '') AS AuditingMan1Name, "
        "COALESCE(D.LongName, '') AS BranchName, COALESCE(AM.LongName, '') AS AuditingManName, %4 AS LinkBillTotal "
        "FROM %3 M LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID "
        "LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID LEFT JOIN AAAAAEO K2 ON K2.SelfID = M.StockID2 "
        "LEFT JOIN AAAAACL F ON F.SelfID = M.FreightID LEFT JOIN AAAAADG A1 ON A1.SelfID = M.AuditingMan1 "
        "LEFT JOIN AAAAABS D ON D.SelfID = M.projectid LEFT JOIN AAAAADG AM ON AM.SelfID = M.AuditingMan WHERE M.BillID = ? "
        "AND M.Draft < 900")
                            .arg(over, editFlags(bill.billType), table, linkBillTotal(table));
    binds = {std::llabs(billId)};
    return sql;
}

QByteArray openBillMaster(Db& db, const BillActor& who, qint64 billId, int* rows)
{
    dropSnapshots(db, who.session);
    QVariantList binds;
    const QString sql = billMasterSelect(db, billId, binds);
    return db.packet(sql, binds, rows);
}

QByteArray openRetailBillMaster(Db& db, const BillActor& who, qint64 billId, int* rows)
{
    dropSnapshots(db, who.session);
    // The till's master with the names it shows: client (and its price column), handler, store,
    // and the number of the member card the bill was sold on.
    const QString sql = QStringLiteral(
        "SELECT M.Number AS NUMBER, M.Summary AS SUMMARY, M.DateTimes, M.Date AS DATE, M.ClientID, M.PersonID, M.StockID, "
        "M.StockID2, M.projectid AS BranchID, M.ShopID, M.IsMobileBill, M.NetPayNumber, M.VipCardID AS VIPCardID, "
        "M.VIPDisCount AS VIPDiscount, M.Abolish, M.AuditingMan, M.BillType, M.BillID, M.Draft, "
        "COALESCE(C.LongName, '') AS ClientName, COALESCE(C.ApplyPriceMode, 0) AS ClientPriceMode, "
        "COALESCE(E.LongName, '') AS ETYPE, COALESCE(K.LongName, '') AS KTYPE, COALESCE(V.CardNo, '') AS VIPCardNo "
        "FROM AAAAABK M LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID AND M.ClientID <> '' "
        "LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID AND M.PersonID <> '' "
        "LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID AND M.StockID <> '' "
        "LEFT JOIN AAAAACW V ON V.CardID = M.VipCardID AND M.VipCardID <> 0 WHERE M.BillID = ? AND M.Draft < 900");
    return db.packet(sql, {billId}, rows);
}

QString billDetailSelect(Db& db, const QString& tag, qint64 billId, QVariantList& binds)
{
    struct Group
    {
        const char* tag;
        QStringList goods;
        const char* memos;
        bool lines;
    };
    static const QList<Group> groups{
        {"BILL_DRAFT", {QStringLiteral("AAAAAAR")}, "AAAAAAS", false},
        {"BILL_ORDER", {QStringLiteral("AAAAAAX")}, "AAAAAAY", false},
        {"BILL_RETAIL", {QStringLiteral("AAAAAAZ")}, "AAAAABA", false},
        {"BILL_SALE", {QStringLiteral("AAAAABB")}, "AAAAABC", true},
        {"BILL_BUY", {QStringLiteral("AAAAAAP")}, "AAAAAAQ", true},
        {"BILL_STOCK", {QStringLiteral("AAAAAAT")}, "AAAAAAU", true},
        {"BILL_ACC", {}, "", true},
        {"BILL_ALL", {QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT")}, "", true},
    };
    QString key = tag.trimmed().toUpper();
    if (key.startsWith(QLatin1Char('<')) && key.endsWith(QLatin1Char('>')))
        key = key.mid(1, key.size() - 2);
    const Group* g = nullptr;
    for (const Group& x : groups)
        if (key == QLatin1String(x.tag))
            g = &x;
    binds.clear();
    if (!g)
        return {};
    QStringList tables = g->goods;
    if (g->lines)
        tables << QStringLiteral("AAAAAAN");
    for (qsizetype i = 0; i < tables.size(); ++i)
        binds << std::llabs(billId);
    // The text depends on the group and the row table's columns only: made once per schema, so a
    // load neither reads the column list nor builds the long text again.
    return db.fromSchema(QStringLiteral("billDetailSelect:") + key, [&](Db&) {
        const QStringList rowCols = columnNames(db, QStringLiteral("AAAAAAR"));
        QStringList picked;
        for (const QString& c : rowCols)
            picked << QStringLiteral("R.\"%1\"").arg(c);
        // An order's rows carry what was delivered against them (到货数量), in base units and in
        // the reference unit.
        if (key == QLatin1String("BILL_ORDER"))
            picked << QStringLiteral("R.ToQuantity") << QStringLiteral("R.ToReferQuantity");
        QStringList memoCols;
        for (int i = 1; i <= 10; ++i)
            memoCols << QStringLiteral("COALESCE(N.MemoField%1, '') AS MemoField%1").arg(i);
        QStringList parts;
        for (const QString& t : tables) {
            const QString memo = t == QLatin1String("AAAAAAN") || !*g->memos
                ? QStringLiteral("LEFT JOIN AAAAAAS N ON 0")
                : QStringLiteral("LEFT JOIN %1 N ON N.BillDetailID = R.BillDetailID").arg(QLatin1String(g->memos));
            parts << QStringLiteral(
                         "SELECT %1, %2, CASE WHEN R.Orientation = 0 THEN 1 ELSE 0 END AS tvGenerated, "
                         "COALESCE(P.CodeName, '') AS PCodeName, COALESCE(P.LongName, '') AS PLongName, "
                         "COALESCE(P.BarCode, '') AS PBARCODE, COALESCE(P.Standard, '') AS STANDARD, "
                         "COALESCE(P.BrandName, '') AS BrandName, COALESCE(P.WareType, '') AS WareType, "
                         "COALESCE(P.StrictSerial, 0) AS StrictSerial, COALESCE(P.UsefulLifeDay, 0) AS UsefulLifeDay, "
                         "COALESCE(K.LongName, '') AS KLongName, COALESCE(O.LongName, '') AS PositName, "
                         "COALESCE((SELECT LongName FROM AAAAAEO WHERE SelfID = R.StockID2 AND R.StockID2 <> ''), '') AS KLongName2, "
                         "COALESCE((SELECT LongName FROM AAAAADI WHERE SelfID = R.PositionID2 AND R.PositionID2 <> ''), '') "
                         "AS PositName2, COALESCE(P.ProducingArea, '') AS ProducingArea, "
                         "COALESCE(P.StrictReferQty, 0) AS StrictReferQty, COALESCE(P.ColorGroupID, '') AS ColorGroupID, "
                         "COALESCE(P.SizeGroupID, '') AS SizeGroupID, R.Quantity AS MinQuantity, R.Extra60 AS RETAILPRICE, "
                         "R.OldWareNumber AS PromoteID, "
                         "CASE WHEN COALESCE(P.ColorGroupID, '') = '' THEN 0 ELSE (SELECT COUNT(*) FROM AAAAACA WHERE GroupID = "
                         "P.ColorGroupID) END AS MaxColorCount, CASE WHEN COALESCE(P.SizeGroupID, '') = '' THEN 0 ELSE (SELECT "
                         "COUNT(*) FROM AAAAAEA WHERE GroupID = P.SizeGroupID) END AS MaxSizeCount, "
                         "CASE WHEN R.WareID = '' THEN '' ELSE tv_unit_qty(R.Quantity, P.UnitName0, U1.UnitRate, U1.UnitName, "
                         "U2.UnitRate, U2.UnitName, U3.UnitRate, U3.UnitName) END AS UnitQuantity, "
                         "COALESCE(U.LongName, CASE WHEN R.UnitNo = 0 THEN P.UnitName0 END, '') AS uLongName, "
                         "COALESCE(A.CodeName, '') AS ACodeName, COALESCE(A.LongName, '') AS ALongName, "
                         "COALESCE(B.LongName, '') AS BLongName, "
                         "CASE WHEN R.ColorID = '' THEN '' ELSE COALESCE((SELECT LongName FROM AAAAACC WHERE SelfID = R.ColorID), '') "
                         "END AS ColorName, "
                         "CASE WHEN R.SizeID = '' THEN '' ELSE COALESCE((SELECT LongName FROM AAAAAEC WHERE SelfID = R.SizeID), '') "
                         "END AS SizeName "
                         "FROM %3 R LEFT JOIN AAAAAFT P ON P.SelfID = R.WareID AND R.WareID <> '' "
                         "LEFT JOIN AAAAAEO K ON K.SelfID = R.StockID LEFT JOIN AAAAADI O ON O.SelfID = R.PositionID "
                         "LEFT JOIN AAAAAFN U ON U.SelfID = R.UnitID AND R.UnitID <> '' "
                         "LEFT JOIN AAAAAFX U1 ON U1.WareID = R.WareID AND U1.UnitRowNumber = 1 AND R.WareID <> '' "
                         "LEFT JOIN AAAAAFX U2 ON U2.WareID = R.WareID AND U2.UnitRowNumber = 2 AND R.WareID <> '' "
                         "LEFT JOIN AAAAAFX U3 ON U3.WareID = R.WareID AND U3.UnitRowNumber = 3 AND R.WareID <> '' "
                         "LEFT JOIN AAAAAAC A ON A.SelfID = R.AccountID LEFT JOIN AAAAABY B ON B.SelfID = R.ClientID %4 "
                         "WHERE R.BillID = ?")
                         .arg(picked.join(QStringLiteral(", ")), memoCols.join(QStringLiteral(", ")), t, memo);
        }
        return QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL "))
               + QStringLiteral(") ORDER BY tvGenerated, BillDetailID");
    });
}

QByteArray openBillDetail(Db& db, const BillActor& who, const QString& tag, qint64 billId, int* rows)
{
    // An open bill has no rows to anyone until it is sealed.
    if (isOpenBill(db, billId))
        billId = 0;
    QVariantList binds;
    const QString sql = billDetailSelect(db, tag, billId, binds);
    if (sql.isEmpty()) {
        *rows = -1;
        return {};
    }
    dropSnapshots(db, who.session);
    installUnitQuantityText(db);
    return db.packet(sql, binds, rows);
}

} // namespace tarvo::engine
