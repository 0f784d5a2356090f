#include "RedReverse.h"
#include "ServiceCall.h"
#include "SourceRows.h"
#include "DraftCopies.h"
#include "Posting.h"
#include "PostingSteps.h"
#include "PartnerStock.h"
#include "StockChange.h"
#include "StockMoves.h"
#include <QDate>
#include <QHash>
#include <QSet>
#include <cmath>

namespace tarvo::engine {

namespace {

using namespace redcode;

constexpr double kEps = 1e-9;
const QString kStockAccount = QStringLiteral("0000100001");
const QString kCostOfSales = QStringLiteral("0000400001");
const QStringList kPostedRows{QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT")};

CardReversal& cardHook()
{
    static CardReversal hook;
    return hook;
}
CardReversal& cardUndoHook()
{
    static CardReversal hook;
    return hook;
}

bool tableExists(Db& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).isValid();
}

// Copies one row of a table under new values for some columns (SQL expressions over the row).
void copyRow(Db& db, const QString& table, const QString& key, const QVariant& keyValue, const QHash<QString, QString>& replace)
{
    const QStringList cols = sharedColumnNames(db, table, table);
    QStringList exprs;
    for (const QString& c : cols)
        exprs << replace.value(c.toLower(), c);
    db.run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = ?")
               .arg(table, cols.join(QStringLiteral(", ")), exprs.join(QStringLiteral(", ")), key),
           {keyValue});
}

QString wareName(Db& db, const QString& ware)
{
    const QString name = db.scalar(QStringLiteral("SELECT LongName FROM AAAAAFT WHERE SelfID = ?"), {ware}).toString().trimmed();
    return name.isEmpty() ? ware : name;
}

struct Bill
{
    qint64 id = 0;
    int billType = 0;
    QString date, company, client, person;
};

// The posted goods row `detailId` of a bill: its table and its batch texts.
struct PostedRow
{
    QString table, block, produce, overdue, germ, inspect;
    qint64 wareNumber = 0;
};

PostedRow postedRow(Db& db, qint64 detailId)
{
    PostedRow p;
    for (const QString& t : kPostedRows) {
        const auto r = db.rows(QStringLiteral("SELECT BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO, WareNumber "
                                              "FROM %1 WHERE BillDetailID = ?")
                                   .arg(t),
                               {detailId});
        if (r.isEmpty())
            continue;
        p.table = t;
        p.block = r[0].value(0).toString();
        p.produce = r[0].value(1).toString();
        p.overdue = r[0].value(2).toString();
        p.germ = r[0].value(3).toString();
        p.inspect = r[0].value(4).toString();
        p.wareNumber = r[0].value(5).toLongLong();
        break;
    }
    return p;
}

// Books the opposite of everything `source` booked, under `target`: its stock movements at their
// lots, its serials, its ledger lines with their balances. detailMap takes the source's row ids
// to the target's (rows without an entry get new ids). A refusal returns its code.
ReverseOutcome bookOpposite(Db& db, const Bill& source, const Bill& target, QHash<qint64, qint64>& detailMap)
{
    ReverseOutcome out;
    auto targetDetail = [&](qint64 d) {
        auto it = detailMap.find(d);
        if (it == detailMap.end())
            it = detailMap.insert(d, d > 0 ? nextDetailId(db) : 0);
        return it.value();
    };
    const bool negative = negativeStockAllowed(db);
    struct Residue
    {
        QString ware;
        double value;
    };
    QList<Residue> residues;
    QHash<qint64, qint64> lotOfDetail;
    // What the bill left at each lot, row by row: a bill reversed and undone before keeps the copy's
    // movements and their undoing beside its own, which cancel; replaying them one by one would
    // empty and reopen lots on the way.
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, CompanyID, WareID, StockID, PositionID, IndexID, "
                                                        "StockType, SUM(Quantity), SUM(ReferQuantity), SUM(SumTo) FROM tv_stock_move "
                                                        "WHERE BillID = ? GROUP BY BillDetailID, CompanyID, WareID, StockID, "
                                                        "PositionID, IndexID, StockType HAVING abs(SUM(Quantity)) > 1e-9 OR "
                                                        "abs(SUM(ReferQuantity)) > 1e-9 OR abs(SUM(SumTo)) > 1e-9 ORDER BY MIN(MoveID)"),
                                         {source.id})) {
        Movement m;
        const qint64 detail = v.value(0).toLongLong();
        m.lot.company = v.value(1).toString();
        m.lot.ware = v.value(2).toString();
        m.lot.store = v.value(3).toString();
        m.lot.position = v.value(4).toString();
        m.lot.stockType = v.value(6).toInt();
        const PostedRow row = postedRow(db, detail);
        m.lot.blockNumber = row.block;
        m.lot.produceDate = row.produce;
        m.lot.overdueDate = row.overdue;
        m.lot.germNumber = row.germ;
        m.lot.inspectNo = row.inspect;
        m.lot.wareNumber = row.wareNumber == -9999 ? 0 : row.wareNumber;
        m.costingMode = db.scalar(QStringLiteral("SELECT CostingMode FROM AAAAAFT WHERE SelfID = ?"), {m.lot.ware}).toInt();
        m.allowNegative = negative && m.costingMode == 0;
        m.quantity = -v.value(7).toDouble();
        m.referQuantity = -v.value(8).toDouble();
        m.sumTo = -v.value(9).toDouble();
        m.billId = target.id;
        m.detailId = targetDetail(detail);
        m.billType = target.billType;
        m.date = target.date;
        const qint64 lot = v.value(5).toLongLong();
        const MoveOutcome o = moveAtLot(db, m, lot);
        if (o.code != 0) {
            out.code = kShort;
            out.out1 = wareName(db, m.lot.ware);
            return out;
        }
        lotOfDetail.insert(detail, lot);
        if (std::fabs(o.residue) > kEps)
            residues << Residue{m.lot.ware, o.residue};
    }

    // What partners hold goes back as the bill logged it.
    if (QString ware; !PartnerStock(db).replayBackwards(source.id, LogSource{target.id, 0, target.billType, target.date},
                                                          targetDetail, &ware)) {
        out.code = kShort;
        out.out1 = wareName(db, ware);
        return out;
    }

    // Serials go back: what came in leaves, what left comes back to its lot; a stock-change bill's
    // along its type's route.
    if (hasSerialRoute(source.billType)) {
        QString ware;
        if (const int c = reverseStockChangeSerials(db, source.id, target.id, target.date, targetDetail, &ware)) {
            out.code = c;
            out.out1 = wareName(db, ware);
            return out;
        }
    } else {
        for (const QVariantList& s : db.rows(QStringLiteral("SELECT LineNumber, SerialNo, Memo, Tag, WareID, StockID, ClientID, PersonID, "
                                                            "CompanyID FROM AAAAABP WHERE BillID = ? ORDER BY ID"),
                                             {source.id})) {
            const qint64 detail = s.value(0).toLongLong();
            const QString serial = s.value(1).toString(), ware = s.value(4).toString(), store = s.value(5).toString(),
                          company = s.value(8).toString();
            const bool cameIn = s.value(3).toInt() == 2;
            if (cameIn) {
                if (db.run(QStringLiteral("DELETE FROM AAAAAEW WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND CompanyID = ?"),
                           {serial, ware, store, company})
                    == 0) {
                    out.code = kSerialMissing;
                    out.out1 = wareName(db, ware);
                    return out;
                }
            } else {
                if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEW WHERE SerialNo = ? AND WareID = ?"), {serial, ware}).isValid()) {
                    out.code = kSerialInStock;
                    out.out1 = wareName(db, ware);
                    return out;
                }
                db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) VALUES (?, ?, ?, ?, ?, ?)"),
                       {serial, ware, store, company, s.value(2), lotOfDetail.value(detail)});
            }
            db.run(QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Memo, Tag, BillType, WareID, ClientID, StockID, "
                                  "PersonID, CompanyID, BillDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {target.id, targetDetail(detail), serial, s.value(2), cameIn ? 3 : 2, target.billType, ware, s.value(6), store,
                    s.value(7), company, target.date.left(10)});
        }
    }

    // The lines, negated, and what they change.
    const int month = posting::monthOf(db, target.date);
    for (const QVariantList& l : db.rows(QStringLiteral("SELECT BillDetailID FROM AAAAAAN WHERE BillID = ? ORDER BY BillDetailID"),
                                         {source.id})) {
        const qint64 from = l.value(0).toLongLong();
        copyRow(db, QStringLiteral("AAAAAAN"), QStringLiteral("BillDetailID"), from,
                {{QStringLiteral("billdetailid"), QString::number(targetDetail(from))},
                 {QStringLiteral("billid"), QString::number(target.id)},
                 {QStringLiteral("sumto"), QStringLiteral("-SumTo")}});
    }
    for (const QVariantList& l : db.rows(QStringLiteral("SELECT AccountID, ClientID, SUM(SumTo), CompanyID FROM AAAAAAN "
                                                        "WHERE BillID = ? GROUP BY CompanyID, AccountID, ClientID"),
                                         {source.id}))
        applyLineBalance(db, l.value(3).toString(), month, l.value(0).toString(), l.value(1).toString(), -l.value(2).toDouble());
    // A lot the replay emptied leaves its value against the cost of sales, as a post does.
    for (const Residue& r : residues) {
        for (const auto& [account, v] : {std::pair{kStockAccount, -r.value}, std::pair{kCostOfSales, r.value}}) {
            db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, PersonID, WareID, "
                                  "SumTo, Orientation, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                   {nextDetailId(db), target.id, target.billType, target.date, month, account, target.person, r.ware, v,
                    target.company});
            applyLineBalance(db, target.company, month, account, QString(), v);
        }
    }
    return out;
}

// Why a posted bill may not be reversed: 0 when it may. *settledBy gets the number of the money
// bill whose settlement holds it.
int refusal(Db& db, qint64 id, int billType, const QString& date, QString* settledBy)
{
    static const QSet<int> offBook{139, 140, 231, 232};
    if (offBook.contains(billType) || (billType >= 241 && billType <= 255))
        return kNotReversible;
    // An opening consignment bill is the partner's opening, undone only by going back to the opening.
    if (isOpeningConsignBill(db, id))
        return kNotReversible;
    const auto m = db.rows(QStringLiteral("SELECT VipCardID, IsRetailBill FROM AAAAABG WHERE BillID = ?"), {id});
    if ((billType == 171 || billType == 175) && m[0].value(0).toLongLong() > 0)
        return kNotReversible;
    if (m[0].value(1).toInt() != 0
        && db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 44")).toInt() != 1)
        return kNotReversible;
    if (tableExists(db, QStringLiteral("AAAABYW"))
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAABYW WHERE STBillID = ?"), {id}).isValid())
        return kNotReversible;
    // A bill settled by a posted and unreversed money bill: reversing it would leave a settlement
    // against nothing, so that money bill goes first (its reversal takes its settlements along).
    // A draft's settlement binds nothing until it is posted.
    if (const QVariant by = db.scalar(QStringLiteral("SELECT CASE WHEN M.Number <> '' THEN M.Number ELSE CAST(M.BillID AS TEXT) END "
                                                     "FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID WHERE S.SettleBillID = ?1 "
                                                     "AND S.BillID <> ?1 AND M.Draft = 2 AND M.OldAbolish <> 'T' ORDER BY M.BillID LIMIT 1"),
                                      {id});
        by.isValid()) {
        *settledBy = by.toString();
        return kNotReversible;
    }
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed <> 0 AND EndDate <> '' AND substr(EndDate, 1, 10) >= ?"),
                  {date.left(10)})
            .isValid())
        return kPeriodClosed;
    return 0;
}

// A ware of the bill's goods rows that is deleted or became a class.
QString goneWare(Db& db, qint64 id)
{
    for (const QString& t : kPostedRows) {
        const QVariant w = db.scalar(QStringLiteral("SELECT R.WareID FROM %1 R LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID "
                                                    "WHERE R.BillID = ? AND R.WareID <> '' AND (W.SelfID IS NULL OR W.Deleted <> 0 "
                                                    "OR W.NodeSum <> 0) LIMIT 1")
                                         .arg(t),
                                     {id});
        if (w.isValid())
            return w.toString();
    }
    return {};
}

Bill billOf(const QVariantList& r)
{
    Bill b;
    b.id = r.value(0).toLongLong();
    b.billType = r.value(1).toInt();
    b.date = r.value(2).toString();
    b.company = r.value(3).toString();
    b.client = r.value(4).toString();
    b.person = r.value(5).toString();
    return b;
}

const QString kMasterSql = QStringLiteral("SELECT BillID, BillType, Date, CompanyID, ClientID, PersonID, Draft, OldAbolish, Abolish, "
                                          "RedOfBillID FROM AAAAABG WHERE BillID = ?");

} // namespace

void setCardReversal(CardReversal hook) { cardHook() = std::move(hook); }
void setCardReversalUndo(CardReversal hook) { cardUndoHook() = std::move(hook); }

ReverseOutcome redReverseBill(Db& db, const BillActor& who, qint64 billId)
{
    Q_UNUSED(who);
    ReverseOutcome out;
    auto refuse = [&](int code) {
        out.code = code;
        return out;
    };
    if (billId <= 0)
        return refuse(redcode::kMissing);
    const auto mr = db.rows(kMasterSql, {billId});
    if (mr.isEmpty()) {
        // Orders and retail records are bills, but none a reversal takes.
        const bool other = db.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ?"), {billId}).isValid()
            || (tableExists(db, QStringLiteral("AAAAABK"))
                && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABK WHERE BillID = ?"), {billId}).isValid());
        return refuse(other ? kNotReversible : redcode::kMissing);
    }
    const Bill bill = billOf(mr[0]);
    if (mr[0].value(6).toInt() != 2)
        return refuse(kNotReversible);
    const bool isCopy = mr[0].value(8).toString().trimmed() == QLatin1String("T");
    if (!isCopy && mr[0].value(7).toString().trimmed() == QLatin1String("T"))
        return refuse(kReversed);
    if (const int c = refusal(db, bill.id, bill.billType, bill.date, &out.out1))
        return refuse(c);
    if (const QString w = goneWare(db, bill.id); !w.isEmpty()) {
        out.out1 = wareName(db, w);
        return refuse(kWareGone);
    }

    if (isCopy) {
        // Undoing a reversal: the copy's effects are booked back against the original, whose own
        // rows never left; the copy's movements and lines stay with the original as pairs that
        // cancel, so the stock log and the ledger still add up; the copy goes.
        const auto orig = db.rows(kMasterSql, {mr[0].value(9).toLongLong()});
        if (orig.isEmpty())
            return refuse(kNotReversible);
        const Bill original = billOf(orig[0]);
        // The copy's rows were made from the original's in the order of their ids, table by
        // table: each movement, the copy's and its undoing, stays tied to the original's row, whose
        // batch texts and lot a later reversal of the original reads again.
        QHash<qint64, qint64> map;
        for (const QString& t : kPostedRows) {
            const QString ids = QStringLiteral("SELECT BillDetailID FROM %1 WHERE BillID = ? ORDER BY BillDetailID").arg(t);
            const auto from = db.rows(ids, {bill.id}), to = db.rows(ids, {original.id});
            for (qsizetype i = 0; i < from.size() && i < to.size(); ++i)
                map.insert(from[i].value(0).toLongLong(), to[i].value(0).toLongLong());
        }
        const QHash<qint64, qint64> rowsOfOriginal = map;
        ReverseOutcome o = bookOpposite(db, bill, original, map);
        if (o.code != 0)
            return o;
        for (auto it = rowsOfOriginal.cbegin(); it != rowsOfOriginal.cend(); ++it)
            db.run(QStringLiteral("UPDATE tv_stock_move SET BillDetailID = ? WHERE BillID = ? AND BillDetailID = ?"),
                   {it.value(), bill.id, it.key()});
        db.run(QStringLiteral("UPDATE tv_stock_move SET BillID = ?, BillType = ? WHERE BillID = ?"),
               {original.id, original.billType, bill.id});
        for (auto it = rowsOfOriginal.cbegin(); it != rowsOfOriginal.cend(); ++it)
            db.run(QStringLiteral("UPDATE tv_partner_move SET BillDetailID = ? WHERE BillID = ? AND BillDetailID = ?"),
                   {it.value(), bill.id, it.key()});
        db.run(QStringLiteral("UPDATE tv_partner_move SET BillID = ?, BillType = ? WHERE BillID = ?"),
               {original.id, original.billType, bill.id});
        db.run(QStringLiteral("UPDATE AAAAAAN SET BillID = ?, Orientation = 0 WHERE BillID = ?"), {original.id, bill.id});
        // The lines booked back are ledger lines of the original, not money rows entered on it.
        QStringList booked;
        for (const qint64 d : map)
            booked << QString::number(d);
        if (!booked.isEmpty())
            db.run(QStringLiteral("UPDATE AAAAAAN SET Orientation = 0 WHERE BillID = ? AND BillDetailID IN (%1)")
                       .arg(booked.join(QLatin1Char(','))),
                   {original.id});
        db.run(QStringLiteral("UPDATE AAAAABP SET BillID = ? WHERE BillID = ?"), {original.id, bill.id});
        for (const QString& t : kPostedRows)
            db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(t), {bill.id});
        for (const QString& t : {QStringLiteral("AAAAABC"), QStringLiteral("AAAAAAQ"), QStringLiteral("AAAAAAU")})
            db.run(QStringLiteral("DELETE FROM %1 WHERE BillID = ?").arg(t), {bill.id});
        db.run(QStringLiteral("DELETE FROM AAAAABG WHERE BillID = ?"), {bill.id});
        db.run(QStringLiteral("UPDATE AAAAABG SET OldAbolish = 'F', RedBillID = 0 WHERE BillID = ?"), {original.id});
        fulfilSources(db, original.id, 1);
        if (original.billType == kServiceCallType)
            countServiceCallVisits(db, original.id, 1);
        if (cardUndoHook())
            if (const int c = cardUndoHook()(db, original.id, bill.id); c < 0)
                return refuse(c);
        out.copyId = original.id;
        return out;
    }

    // The copy: the master with its marks, then the goods rows negated under new row ids.
    Bill copy = bill;
    copy.id = nextBillId(db);
    copyRow(db, QStringLiteral("AAAAABG"), QStringLiteral("BillID"), bill.id,
            {{QStringLiteral("billid"), QString::number(copy.id)},
             {QStringLiteral("abolish"), QStringLiteral("'T'")},
             {QStringLiteral("oldabolish"), QStringLiteral("'T'")},
             {QStringLiteral("redofbillid"), QString::number(bill.id)},
             {QStringLiteral("redbillid"), QStringLiteral("0")},
             {QStringLiteral("sumto"), QStringLiteral("-SumTo")},
             {QStringLiteral("cwflag"), QStringLiteral("0")},
             {QStringLiteral("printcount"), QStringLiteral("0")}});
    QHash<qint64, qint64> map;
    for (const QString& t : kPostedRows) {
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillDetailID FROM %1 WHERE BillID = ? ORDER BY BillDetailID").arg(t),
                                             {bill.id})) {
            const qint64 from = r.value(0).toLongLong();
            const qint64 to = nextDetailId(db);
            map.insert(from, to);
            QHash<QString, QString> rep{{QStringLiteral("billdetailid"), QString::number(to)},
                                        {QStringLiteral("billid"), QString::number(copy.id)}};
            for (const char* c : {"quantity", "referquantity", "sumto", "taxsumto", "discountsumto", "taxation", "costsumto"})
                rep.insert(QLatin1String(c), QStringLiteral("-") + QLatin1String(c));
            copyRow(db, t, QStringLiteral("BillDetailID"), from, rep);
        }
    }
    ReverseOutcome o = bookOpposite(db, bill, copy, map);
    if (o.code != 0)
        return o;
    db.run(QStringLiteral("UPDATE AAAAABG SET OldAbolish = 'T', RedBillID = ? WHERE BillID = ?"), {copy.id, bill.id});
    // A receipt or payment takes back what it settled: the bills it settled are open again (and
    // may be reversed); undoing the reversal settles nothing anew.
    db.run(QStringLiteral("DELETE FROM tv_settle WHERE BillID = ?"), {bill.id});
    // What the bill delivered of its orders and lent bills is open again; a service visit no
    // longer counts on the sale bills it served.
    fulfilSources(db, bill.id, -1);
    if (bill.billType == kServiceCallType)
        countServiceCallVisits(db, bill.id, -1);
    if (cardHook())
        if (const int c = cardHook()(db, bill.id, copy.id); c < 0)
            return refuse(c);
    out.copyId = copy.id;
    return out;
}

ReverseOutcome replayReversal(Db& db, qint64 copyId)
{
    ReverseOutcome out;
    const auto cr = db.rows(kMasterSql, {copyId});
    if (cr.isEmpty() || cr[0].value(8).toString().trimmed() != QLatin1String("T")) {
        out.code = kNotReversible;
        return out;
    }
    const auto orig = db.rows(kMasterSql, {cr[0].value(9).toLongLong()});
    if (orig.isEmpty()) {
        out.code = kNotReversible;
        return out;
    }
    const Bill copy = billOf(cr[0]), original = billOf(orig[0]);
    // The copy's rows were made from the original's in the order of their ids, table by table.
    QHash<qint64, qint64> map;
    for (const QString& t : kPostedRows) {
        const QString ids = QStringLiteral("SELECT BillDetailID FROM %1 WHERE BillID = ? ORDER BY BillDetailID").arg(t);
        const auto from = db.rows(ids, {original.id}), to = db.rows(ids, {copy.id});
        if (from.size() != to.size()) {
            out.code = kNotReversible;
            return out;
        }
        for (qsizetype i = 0; i < from.size(); ++i) {
            map.insert(from[i].value(0).toLongLong(), to[i].value(0).toLongLong());
            db.run(QStringLiteral("UPDATE %1 SET CostSumTo = -(SELECT CostSumTo FROM %1 WHERE BillDetailID = ?) WHERE BillDetailID = ?")
                       .arg(t),
                   {from[i].value(0), to[i].value(0)});
        }
    }
    out = bookOpposite(db, original, copy, map);
    if (out.code == 0) {
        fulfilSources(db, original.id, -1);
        out.copyId = copy.id;
    }
    return out;
}

bool isOpeningConsignBill(Db& db, qint64 billId)
{
    return billId > 0 && db.scalar(QStringLiteral("SELECT 1 FROM tv_opening_consign WHERE BillID = ? LIMIT 1"), {billId}).isValid();
}

} // namespace tarvo::engine
