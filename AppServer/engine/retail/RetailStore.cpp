/*
 * Stores the bills a till sends call by call, in the record table AAAAABK or the bill index
 * AAAAABG, and moves them between open, sealed, hung up and gone. findTillBill tells which table
 * holds a bill and its Draft, and the tv_pending row tells which session may touch it; most
 * decisions need both. A record starts in saveRetailMaster, gets its rows, and leaves the open
 * state through sealRetailBill or removeBill. The functions run several statements and begin no
 * transaction themselves, so a caller that needs them to stand or fall together must hold one.
 */
#include "RetailStore.h"
#include "BillTypes.h"
#include "Members.h"
#include <QDateTime>
#include <cmath>
#include <stdexcept>

namespace tarvo::engine {

namespace {

// These names are spliced into SQL text and compared to tell the two kinds of bill apart, so they
// must stay fixed identifiers and never come from input.
const QString kRetail = QStringLiteral("AAAAABK");
const QString kIndex = QStringLiteral("AAAAABG");

// The first 10 characters are the date and the rest starts with the space; saveRetailMaster cuts
// the text at that place.
QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// Where an open or stored till bill lives: the table, its Draft, its operator and its link.
struct TillBill
{
    // An empty table means that no bill was found, which is what the bool conversion tests.
    QString table;
    int draft = 0;
    QString maker;
    // For the copy of a posted sale this is the id of that sale; the seal uses it to link the sale
    // back to its copy.
    qint64 bak = 0;
    QString company;
    QString number;
    explicit operator bool() const { return !table.isEmpty(); }
};

// Asks the records first and then the index, so an id is answered by one table only. An unknown id
// gives a default TillBill, which tests false.
TillBill findTillBill(Db& db, qint64 billId)
{
    static const QString inRetail =
        QStringLiteral("SELECT Draft, AuditingMan, BakBillID, CompanyID, Number FROM AAAAABK WHERE BillID = ?");
    static const QString inIndex =
        QStringLiteral("SELECT Draft, AuditingMan, BakBillID, CompanyID, Number FROM AAAAABG WHERE BillID = ?");
    // The loop runs over the addresses of the two statements, so comparing the pointer with
    // &inRetail tells which table answered.
    for (const QString* sql : {&inRetail, &inIndex}) {
        const auto r = db.rows(*sql, {billId});
        if (!r.isEmpty())
            return {sql == &inRetail ? kRetail : kIndex, r[0].value(0).toInt(), r[0].value(1).toString().trimmed(),
                    r[0].value(2).toLongLong(), r[0].value(3).toString(), r[0].value(4).toString()};
    }
    return {};
}

// The lowest open Draft is 1000 − 100 = 900, the copy of a posted sale; a stored record is open at
// 1003 and a hung-up one at 1004. The sealed codes (−100 to 4) lie far below. anyOpenBills and
// dropOpenBills write the same limit as a literal 900, so the three must change together.
bool open(const TillBill& b) { return b && b.draft >= retail::kOpen + retail::kRecordCode; }

// Gives an empty text when no tv_pending row exists; deleteRetailBill reads that as "held by
// nobody".
QString holderOf(Db& db, qint64 billId)
{
    return db.scalar(QStringLiteral("SELECT Session FROM tv_pending WHERE BillID = ?"), {billId}).toString();
}

// The table of the goods rows must stay first: the seal counts and sums it, and prepareRetailPost
// searches it, both through first().
QStringList rowTables(const QString& master)
{
    if (master == kRetail)
        return {QStringLiteral("AAAAAAZ"), QStringLiteral("AAAAABN"), QStringLiteral("AAAAABA")};
    return {QStringLiteral("AAAAAAR"), QStringLiteral("AAAAABN"), QStringLiteral("AAAAAAS")};
}

// Erases the bill from its row tables, its master and the three side tables. With the tv_sale_key
// row gone, the key no longer answers for this bill and the sale can be sent again; a record's key
// goes with its own row.
void removeBill(Db& db, const QString& master, qint64 billId)
{
    // A card that paid for (or was credited by) the bill gets it back: nothing of the bill stays.
    giveBackBillCardValue(db, billId);
    for (const QString& t : rowTables(master))
        db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(t), {billId});
    db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(master), {billId});
    db.run(QStringLiteral("DELETE FROM tv_pending WHERE BillID = ?"), {billId});
    db.run(QStringLiteral("DELETE FROM tv_retail_afterpost WHERE BillID = ?"), {billId});
    db.run(QStringLiteral("DELETE FROM tv_sale_key WHERE BillID = ?"), {billId});
}

} // namespace

// Positions count from 1 and the list from 0, so position 3 is value(2). A list too short gives 0
// there, which is not the record code.
bool isRetailRecordSave(const QVariantList& values) { return values.value(2).toInt() == retail::kRecordCode; }

bool isOpenBill(Db& db, qint64 billId) { return billId > 0 && open(findTillBill(db, billId)); }

// The holder alone is not enough: a hung-up bill that was recalled has a tv_pending row too, but
// is not open.
bool isOpenHere(Db& db, const BillActor& who, qint64 billId)
{
    return isOpenBill(db, billId) && holderOf(db, billId) == who.session;
}

// Replacing the row moves a bill already bound to this session. SaleKey is not named here, so an
// earlier value is lost and takeHungUpBill must write it afterwards. Instance is the session's
// part before the first colon: "7:12" gives "7".
void bindOpen(Db& db, const BillActor& who, qint64 billId)
{
    db.run(QStringLiteral("INSERT OR REPLACE INTO tv_pending (BillID, Session, Instance) VALUES (?, ?, ?)"),
           {billId, who.session, who.session.section(QLatin1Char(':'), 0, 0)});
}

// Checks the type and state before anything is written, then builds the column list from
// masterPositions and adds the columns the server decides itself. The state becomes the Draft with
// 1000 added: 3 is stored as 1003, −100 as 900.
qint64 saveRetailMaster(Db& db, const BillActor& who, const QVariantList& values)
{
    const int billType = values.value(6).toInt();
    const int state = values.value(18).toInt();
    if (billtypes::BillTypeClassOf(billType).form != QLatin1String("RT"))
        return kUnknownType;
    if (state != 3 && state != 4 && state != retail::kRecordCode)
        return kUnknownType;
    QStringList cols;
    QVariantList binds;
    // The columns and their values are appended in step, since the INSERT pairs them by order
    // alone.
    for (const SavePosition& p : masterPositions()) {
        QVariant v = values.value(p.position - 1);
        if (p.position == 18)
            v = who.operatorId;   // the maker (the hung-up bills' owner) is whoever the session is
        else if (p.position == 19)
            v = retail::kOpen + state;
        cols << QString::fromLatin1(p.column);
        binds << v;
    }
    const QString now = nowText();
    const QString date = values.value(3).toString().trimmed();
    const qint64 id = nextBillId(db);
    cols << QStringLiteral("CompanyID") << QStringLiteral("DateTimes") << QStringLiteral("SaveTimes") << QStringLiteral("BillID");
    // A given date takes the present time of day: "2024-05-01" saved at 14:30:05 becomes
    // "2024-05-01 14:30:05", the space coming from mid(10). Without a date the full present time
    // is used.
    binds << who.companyId << (date.isEmpty() ? now : date + now.mid(10)) << now << id;
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    db.run(QStringLiteral("INSERT INTO AAAAABK (%1) VALUES (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), binds);
    // Without this binding isOpenHere would be false for the new record, and its own session could
    // neither seal nor delete it.
    bindOpen(db, who, id);
    return id;
}

// (The key's index holds only keys that are not empty: a look-up names that condition too, or
// SQLite cannot use the index and reads every record.)
KeptSale keptSale(Db& db, const QString& saleKey, bool inRecords)
{
    KeptSale k;
    if (saleKey.isEmpty())
        return k;
    // A record holds its key in its own row, a bill of the index in tv_sale_key. The join makes a
    // key whose bill no longer exists count as unknown.
    const auto r = inRecords ? db.rows(QStringLiteral("SELECT BillID, Number FROM AAAAABK WHERE SaleKey = ? AND SaleKey <> ''"), {saleKey})
                             : db.rows(QStringLiteral("SELECT G.BillID, G.Number FROM tv_sale_key S JOIN AAAAABG G ON G.BillID = S.BillID "
                                                      "WHERE S.SaleKey = ?"),
                                       {saleKey});
    if (!r.isEmpty()) {
        k.billId = r[0].value(0).toLongLong();
        k.number = r[0].value(1).toString();
    }
    return k;
}

FoundSale findRetailSale(Db& db, const BillActor& who, const QString& saleKey)
{
    // The two look-ups are independent, because a posted sale and its copy among the records can
    // share one key; either half stays 0 when nothing matches this operator and company.
    FoundSale f;
    if (saleKey.isEmpty())
        return f;
    const auto r = db.rows(QStringLiteral("SELECT BillID, Draft FROM AAAAABK WHERE SaleKey = ? AND SaleKey <> '' AND AuditingMan = ? "
                                          "AND CompanyID = ?"),
                           {saleKey, who.operatorId, who.companyId});
    if (!r.isEmpty()) {
        f.recordId = r[0].value(0).toLongLong();
        f.recordDraft = r[0].value(1).toInt();
    }
    const auto b = db.rows(QStringLiteral("SELECT G.BillID, G.Draft FROM tv_sale_key S JOIN AAAAABG G ON G.BillID = S.BillID "
                                          "WHERE S.SaleKey = ? AND G.AuditingMan = ? AND G.CompanyID = ?"),
                           {saleKey, who.operatorId, who.companyId});
    if (!b.isEmpty()) {
        f.billId = b[0].value(0).toLongLong();
        f.billDraft = b[0].value(1).toInt();
    }
    return f;
}

void keepSaleKey(Db& db, const QString& saleKey, qint64 billId)
{
    // An empty key is not stored, or all sales without a key would compete for the same row. A key
    // already bound moves to the new bill.
    if (!saleKey.isEmpty())
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_sale_key (SaleKey, BillID) VALUES (?, ?)"), {saleKey, billId});
}

int sealRetailBill(Db& db, const BillActor& who, qint64 billId, int rowCount, double amountSum, qint64 takenId,
                   const QString& saleKey, KeptSale* kept)
{
    const TillBill b = billId > 0 ? findTillBill(db, billId) : TillBill{};
    // Stands in when the caller passes no kept, so the code below can fill out without testing it.
    KeptSale none;
    KeptSale& out = kept ? *kept : none;
    // The sale was kept by an earlier call whose answer the till lost: that bill is the answer,
    // and what this call would have kept in its place goes.
    // A bill the seal does not find is asked for among the records (the copy of a posted sale
    // shares its sale's key with the sale bill).
    const KeptSale first = keptSale(db, saleKey, !b || b.table == kRetail);
    if (first.billId > 0) {
        // The bill of this call goes only if it is another one than the kept bill, still open and
        // written by this session; a bill of another connection is left alone.
        if (first.billId != billId && open(b) && holderOf(db, billId) == who.session)
            removeBill(db, b.table, billId);
        out = first;
        return retail::kSealedBefore;
    }
    // This must come before the holder test: sealing deletes the tv_pending row, so a repeated
    // seal would otherwise be answered kNotOpen instead of with its bill.
    if (b && !open(b)) {
        out.billId = billId;
        out.number = b.number;
        return retail::kSealedBefore;
    }
    if (!b || holderOf(db, billId) != who.session)
        return retail::kNotOpen;
    const QString rows = rowTables(b.table).first();
    const auto r = db.rows(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(SumTo), 0) FROM %1 WHERE BillID = ?").arg(rows), {billId});
    // The amounts are doubles, so they may differ by up to 0.005: with 100.00 stored, 100.004
    // passes and 100.01 drops the bill. COALESCE gives a bill without rows the sum 0.
    if (r[0].value(0).toInt() != rowCount || std::fabs(r[0].value(1).toDouble() - amountSum) > 0.005) {
        removeBill(db, b.table, billId);
        return retail::kMismatch;
    }
    // The recalled bill is checked before the Draft changes, so a refusal with kNotHeld leaves the
    // new bill open and it can be sealed by a later call.
    if (takenId > 0) {
        const TillBill taken = findTillBill(db, takenId);
        if (!taken || taken.table != kRetail || taken.draft != 4 || holderOf(db, takenId) != who.session)
            return retail::kNotHeld;
        removeBill(db, kRetail, takenId);
    } else if (takenId < 0) {
        return retail::kNotHeld;
    }
    // A record keeps its sale's key in its own row; a bill of the index beside it.
    if (b.table == kRetail) {
        // Taking 1000 away gives the final code, 1003 to 3 or 900 to −100, and from here the bill
        // no longer counts as open.
        db.run(QStringLiteral("UPDATE AAAAABK SET Draft = ?, SaleKey = ? WHERE BillID = ?"), {b.draft - retail::kOpen, saleKey, billId});
    } else {
        db.run(QStringLiteral("UPDATE AAAAABG SET Draft = ? WHERE BillID = ?"), {b.draft - retail::kOpen, billId});
        keepSaleKey(db, saleKey, billId);
    }
    db.run(QStringLiteral("DELETE FROM tv_pending WHERE BillID = ?"), {billId});
    out.billId = billId;
    out.number = b.number;
    // What the till asked the card to be booked for the record stands with it.
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_retail_afterpost WHERE BillID = ?"), {billId}).isValid()) {
        // The bill already has its final code and the recalled one is deleted, so a failed booking
        // throws rather than returning a code; undoing those steps is left to the caller's
        // transaction.
        if (const int c = bookCardOnTillRecord(db, who.operatorId, billId, QDateTime::currentDateTime()); c < 0)
            throw std::runtime_error("the card of the sealed record could not be booked");
        // With the request gone the card cannot be booked for this record a second time.
        db.run(QStringLiteral("DELETE FROM tv_retail_afterpost WHERE BillID = ?"), {billId});
    }
    // The copy of a posted sale: the sale points at it.
    if (b.table == kRetail && b.draft - retail::kOpen == retail::kRecordCode && b.bak > 0)
        db.run(QStringLiteral("UPDATE AAAAABG SET BackBillID = ? WHERE BillID = ? AND Draft = 2"), {billId, b.bak});
    return 0;
}

int takeHungUpBill(Db& db, const BillActor& who, qint64 billId, const QString& saleKey)
{
    const TillBill b = billId > 0 ? findTillBill(db, billId) : TillBill{};
    if (!b || b.table != kRetail || b.draft != 4 || b.maker != who.operatorId)
        return -1;
    const auto hold = db.rows(QStringLiteral("SELECT Session, SaleKey FROM tv_pending WHERE BillID = ?"), {billId});
    if (!hold.isEmpty()) {
        const QString holder = hold[0].value(0).toString(), heldFor = hold[0].value(1).toString();
        if (holder == who.session && heldFor == saleKey)
            return 0;   // taken again by the same call: nothing changes
        // Another session gets the bill only with the same non-empty key. If A holds it for K1, B
        // may take it with K1, but not with K2 or without a key. The holder itself may change the
        // key.
        if (holder != who.session && (saleKey.isEmpty() || heldFor != saleKey))
            return -1;
    }
    // Binds first, because the row may not exist yet and the UPDATE below needs one. Draft stays
    // 4, so the bill is held but not open.
    bindOpen(db, who, billId);
    db.run(QStringLiteral("UPDATE tv_pending SET SaleKey = ? WHERE BillID = ?"), {saleKey, billId});
    return 0;
}

int deleteRetailBill(Db& db, const BillActor& who, qint64 billId)
{
    const TillBill b = billId > 0 ? findTillBill(db, billId) : TillBill{};
    if (!b)
        return -1;
    const QString holder = holderOf(db, billId);
    // An open bill is judged by its session alone; a hung-up one by its operator, and it may be
    // free or held by this same session.
    if (open(b)) {
        if (holder != who.session)
            return -1;
    } else if (b.table != kRetail || b.draft != 4 || b.maker != who.operatorId || (!holder.isEmpty() && holder != who.session)) {
        return -1;
    }
    removeBill(db, b.table, billId);
    return 0;
}

// Only notes the request; sealRetailBill does the booking. The Draft must be exactly 1003, so
// hung-up records and copies are refused.
int retailAfterPost(Db& db, const BillActor& who, int billType, qint64 billId)
{
    const TillBill b = billId > 0 ? findTillBill(db, billId) : TillBill{};
    if (!b || b.table != kRetail || b.draft != retail::kOpen + 3 || holderOf(db, billId) != who.session)
        return -1;
    if (db.scalar(QStringLiteral("SELECT BillType FROM AAAAABK WHERE BillID = ?"), {billId}).toInt() != billType)
        return -1;
    // A repeated call leaves the one row as it is, which keeps the booking to once.
    db.run(QStringLiteral("INSERT OR IGNORE INTO tv_retail_afterpost (BillID) VALUES (?)"), {billId});
    return 0;
}

bool isTillSaleHere(Db& db, const BillActor& who, qint64 billId)
{
    // A bill closed by sealRetailBill has lost its tv_pending row and therefore does not count
    // here, although its Draft may be 3.
    const TillBill b = billId > 0 ? findTillBill(db, billId) : TillBill{};
    return b && b.table == kIndex && b.draft == 3 && holderOf(db, billId) == who.session;
}

int prepareRetailPost(Db& db, const BillActor& who, qint64 billId)
{
    const TillBill b = billId > 0 ? findTillBill(db, billId) : TillBill{};
    // Only looks and changes nothing: the bill must belong to this session and be either open or a
    // Draft 3 bill of the index.
    if (!b || holderOf(db, billId) != who.session || !(open(b) || (b.table == kIndex && b.draft == 3)))
        return -1;
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE BillID = ? AND Orientation = 1001 AND WareID <> '' LIMIT 1")
                         .arg(rowTables(b.table).first()),
                     {billId})
               .isValid()
        ? 0
        : -1;
}

QByteArray queryRetailBillList(Db& db, const BillActor& who, const QString& handlerFilter, int draftCode, int billType,
                               const QString& dateFrom, const QString& dateTo, int* rows)
{
    QString where;
    // These four belong to the fixed part of the statement; the chosen condition stands after
    // them, so its values must be appended in the order of its own marks.
    QVariantList binds{billType, who.companyId, dateFrom.trimmed(), dateTo.trimmed()};
    if (draftCode == 4) {
        // A hung-up bill is stored without its date: it lists by the day it was hung up.
        where = QStringLiteral("M.Draft = 4 AND M.AuditingMan = ? AND NOT EXISTS (SELECT 1 FROM tv_pending T WHERE T.BillID = M.BillID "
                               "AND T.Session <> ?)");
        binds << who.operatorId << who.session;
    } else {
        where = QStringLiteral("M.Draft IN (3, 2, -100) AND M.PersonID LIKE ?");
        // The filter is a LIKE pattern, so % and _ in it act as wildcards; an empty one becomes
        // "%" and lets every stored handler through.
        binds << (handlerFilter.trimmed().isEmpty() ? QStringLiteral("%") : handlerFilter.trimmed());
    }
    // Dates are compared as text, which works because year, month and day stand in that order, and
    // both ends are included. The LEFT JOINs keep a bill whose client, store or handler is not
    // found, with an empty name.
    const QString sql = QStringLiteral(
        "SELECT M.BillID, M.Number, CASE M.BillType WHEN 118 THEN '零售退货单' ELSE '零售单' END AS BillName, "
        "COALESCE(C.LongName, '') AS bLongName, COALESCE(K.LongName, '') AS kLongName, COALESCE(E.LongName, '') AS eLongName, "
        "substr(COALESCE(NULLIF(M.Date, ''), M.SaveTimes), 1, 10) AS Date, M.Summary "
        "FROM AAAAABK M LEFT JOIN AAAAABY C ON C.SelfID = M.ClientID LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID "
        "LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID "
        "WHERE M.BillType = ? AND M.CompanyID = ? AND substr(COALESCE(NULLIF(M.Date, ''), M.SaveTimes), 1, 10) BETWEEN ? AND ? AND %1 "
        "ORDER BY M.BillID")
                            .arg(where);
    return db.packet(sql, binds, rows);
}

bool anyOpenBills(Db& db, const QString& where, const QVariantList& binds)
{
    // The condition is spliced into the text and its columns should be named through P. A held
    // hung-up bill has Draft 4 and does not count.
    return db.scalar(QStringLiteral("SELECT 1 FROM tv_pending P WHERE %1 AND (EXISTS (SELECT 1 FROM AAAAABK WHERE BillID = P.BillID "
                                    "AND Draft >= 900) OR EXISTS (SELECT 1 FROM AAAAABG WHERE BillID = P.BillID AND Draft >= 900)) "
                                    "LIMIT 1")
                         .arg(where),
                     binds)
        .isValid();
}

void dropOpenBills(Db& db, const QString& where, const QVariantList& binds)
{
    // Each table is handled by itself, so that removeBill gets the master whose row tables belong
    // to the bill.
    for (const QString& master : {kRetail, kIndex}) {
        // The ids are read into a list before the first deletion, since removeBill deletes from
        // the tables this query joins. BillID is in both of them, so the condition must write
        // P.BillID.
        const auto ids = db.rows(QStringLiteral("SELECT P.BillID FROM tv_pending P JOIN %1 M ON M.BillID = P.BillID "
                                                "WHERE M.Draft >= 900 AND %2")
                                     .arg(master, where),
                                 binds);
        for (const QVariantList& r : ids)
            removeBill(db, master, r.value(0).toLongLong());
    }
}

} // namespace tarvo::engine
