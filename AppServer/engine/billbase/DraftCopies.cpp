/*
 * Copies a stored bill within the database, mostly by INSERT ... SELECT, so column values go from
 * old rows to new ones without passing through the program. copyDraftBill checks the source and
 * the target type, then hands over to copyStoredBill, which writes the master, each row with its
 * serials and texts, and for a posting copy the settlement and a tv_pending entry. Column lists
 * are read from the live schema, so a column added to these tables is carried along.
 * sharedColumnNames stands apart: it answers which columns two tables have in common and keeps the
 * split list per thread.
 */
#include "DraftCopies.h"
#include <QHash>
#include "BillTypes.h"
#include <QSet>

namespace tarvo::engine {

namespace {

// The names in skip must be lower case, because each column name is lowered before the look-up;
// the result keeps the schema's own spelling.
QStringList columnsBut(Db& db, const QString& table, const QSet<QString>& skip)
{
    QStringList cols;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        if (!skip.contains(r.value(0).toString().toLower()))
            cols << r.value(0).toString();
    return cols;
}

} // namespace

qint64 copyDraftBill(Db& db, const BillActor& who, qint64 billId, int target, const QString& number)
{
    const auto src = db.rows(QStringLiteral("SELECT BillType, Draft FROM AAAAABG WHERE BillID = ?"), {billId});
    // The isEmpty test has to stand before src[0], which would otherwise index an empty result for
    // an unknown bill.
    if (billId <= 0 || src.isEmpty() || (src[0].value(1).toInt() != 1 && src[0].value(1).toInt() != 3))
        return -1;
    const bool forPosting = target == kCopyForPosting;
    if (!forPosting) {
        // A copy for posting skips this test because it keeps the source's type. Any other target
        // must be a known type with a form and a stock, outside the ORDER group.
        const billtypes::BillTypeClass cls = billtypes::BillTypeClassOf(target);
        if (cls.billType == 0 || cls.form.isEmpty() || cls.stock.isEmpty() || cls.group == QLatin1String("ORDER"))
            return -100;
    }
    // For posting the type comes from the source master, so the marker -99 never reaches a
    // BillType column.
    return copyStoredBill(db, who, billId, forPosting ? src[0].value(0).toInt() : target, forPosting, number);
}

qint64 copyStoredBill(Db& db, const BillActor& who, qint64 billId, int type, bool forPosting, const QString& number)
{
    const qint64 id = nextBillId(db);
    // The master: every column but the id; a draft of another type starts without audit marks.
    QSet<QString> skip{QStringLiteral("billid")};
    const QStringList masterCols = columnsBut(db, QStringLiteral("AAAAABG"), skip);
    // picks runs parallel to masterCols: each column must add exactly one expression, and each "?"
    // exactly one bind, or values land in the wrong columns. For columns BillType, Number, Memo, a
    // draft of type 112 gives "?, ?, Memo" with 112 and the number bound.
    QStringList picks;
    QVariantList binds;
    for (const QString& col : masterCols) {
        const QString lc = col.toLower();
        if (lc == QLatin1String("billtype")) {
            picks << QStringLiteral("?");
            binds << type;
        } else if (lc == QLatin1String("draft")) {
            picks << QStringLiteral("?");
            binds << (forPosting ? 3 : 1);
        } else if (lc == QLatin1String("number") && !forPosting) {
            // Only a draft takes the number argument; a copy for posting falls through to the last
            // branch and keeps the source's number.
            picks << QStringLiteral("?");
            binds << number;
        } else if (!forPosting && lc.startsWith(QLatin1String("auditingman")) && lc != QLatin1String("auditingman")) {
            // Only names longer than the prefix are blanked: auditingman1 is emptied, while plain
            // auditingman is copied like any other column.
            picks << QStringLiteral("''");
        } else {
            picks << col;
        }
    }
    // The source id is bound last because its placeholder, in the WHERE clause, follows all those
    // in picks.
    binds << billId;
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, %1) SELECT %2, %3 FROM AAAAABG WHERE BillID = ?")
               .arg(masterCols.join(QStringLiteral(", ")), QString::number(id), picks.join(QStringLiteral(", "))),
           binds);
    // Rows under new ids, each with its serials and texts.
    const QStringList rowCols = columnsBut(db, QStringLiteral("AAAAAAR"), {QStringLiteral("billdetailid"), QStringLiteral("billid"),
                                                                           QStringLiteral("billtype")});
    const QStringList memoCols = columnsBut(db, QStringLiteral("AAAAAAS"), {QStringLiteral("billdetailid"), QStringLiteral("billid"),
                                                                            QStringLiteral("billtype")});
    // Going through the old ids in ascending order hands out the new ids in the same row order.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillDetailID FROM AAAAAAR WHERE BillID = ? ORDER BY BillDetailID"),
                                         {billId})) {
        const qint64 from = r.value(0).toLongLong();
        const qint64 to = nextDetailId(db);
        // One column list fills both the INSERT and the SELECT, so positions agree whatever the
        // schema holds. The three columns left out of it are bound, giving the row the new bill's
        // id and type.
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, %1) SELECT ?, ?, ?, %1 FROM AAAAAAR "
                              "WHERE BillDetailID = ?")
                   .arg(rowCols.join(QStringLiteral(", "))),
               {to, id, type, from});
        // LineNumber holds the row's detail id here, not a position, so it has to change from the
        // old detail id to the new one along with BillID.
        db.run(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo, Tag) SELECT ?, ?, SerialNo, Memo, Tag "
                              "FROM AAAAABN WHERE BillID = ? AND LineNumber = ? ORDER BY ID"),
               {id, to, billId, from});
        db.run(QStringLiteral("INSERT INTO AAAAAAS (BillDetailID, BillID, BillType, %1) SELECT ?, ?, ?, %1 FROM AAAAAAS "
                              "WHERE BillDetailID = ?")
                   .arg(memoCols.join(QStringLiteral(", "))),
               {to, id, type, from});
    }
    // A copy for posting keeps the draft's settlement; posting checks it again.
    if (forPosting)
        db.run(QStringLiteral("INSERT INTO tv_settle (BillID, SettleBillID, SettleType, SettleDetailID, WareID, ClientID, CompanyID, "
                              "Mode, Quantity, JieSumTo, Effect) SELECT ?, SettleBillID, SettleType, SettleDetailID, WareID, ClientID, "
                              "CompanyID, Mode, Quantity, JieSumTo, Effect FROM tv_settle WHERE BillID = ? ORDER BY SettleID"),
               {id, billId});
    // Instance is the part of the session before its first colon: "ab:7" gives "ab", and a session
    // without a colon is stored whole.
    if (forPosting)
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_pending (BillID, Session, Instance) VALUES (?, ?, ?)"),
               {id, who.session, who.session.section(QLatin1Char(':'), 0, 0)});
    return id;
}

QStringList sharedColumnNames(Db& db, const QString& from, const QString& to)
{
    // Read once per schema version: every post asks, and the table information costs more than
    // a row's posting.
    const QString names = db.fromSchema(QStringLiteral("shared:") + from + QLatin1Char('|') + to, [&](Db& d) {
        // Names are matched without regard to case but returned in the spelling of the first
        // table. The comma is the separator that the split below relies on.
        return d.scalar(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT a.name FROM pragma_table_info(?) a "
                                       "WHERE lower(a.name) IN (SELECT lower(b.name) FROM pragma_table_info(?) b) "
                                       "ORDER BY a.cid)"),
                        {from, to})
            .toString();
    });
    // The list of the text last split for the key is handed out again while the schema keeps the
    // text: callers that make a statement per list then see the same list, not an equal one to
    // compare name by name.
    struct Split
    {
        QString names;
        QStringList list;
    };
    // One cache per thread, so it needs no lock.
    thread_local QHash<QString, Split> splits;
    Split& known = splits[from + QLatin1Char('|') + to];
    // Compares the buffer's address and length, not the characters. The cached QString shares that
    // buffer and keeps it alive, so its address cannot be reused for another text meanwhile. Equal
    // text in a new buffer only causes another split.
    if (known.names.size() != names.size() || known.names.constData() != names.constData()) {
        known.names = names;
        // Splitting an empty text would give a list with one empty name, so no shared columns is
        // handled separately.
        known.list = names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
    }
    return known.list;
}

} // namespace tarvo::engine
