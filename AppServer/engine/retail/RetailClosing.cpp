/*
 * Turns finished retail records (AAAAABK, types 117 and 118, Draft 3) into ordinary bills in
 * AAAAABG with rows in AAAAAAR. Records are first sorted into groups, then each group is merged by
 * itself: header, goods rows, serials, account rows and total row, after which sale rows may be
 * spread over the retail stores. The records are then moved on to Draft 2 and the new bill is
 * posted unless it is to stay a draft. A failed merge reports its code in the outcome's post part,
 * which can be put into words and stored on the group's records. Nothing here opens or rolls back
 * a transaction, so a failed merge leaves its writes for the caller to undo.
 */
#include "RetailClosing.h"
#include "DraftCopies.h"
#include "Rounding.h"
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>

namespace tarvo::engine {
namespace {

// Quantities are doubles, so a remainder no larger than this is rounding from subtraction and
// counts as nothing left.
constexpr double kEps = 1e-9;

// Gives the ids as JSON text such as [12,15], which json_each unpacks in the SQL, so a list of any
// length is one bound value. An empty list becomes [] and matches no row.
QString idArray(const QList<qint64>& ids)
{
    QJsonArray a;
    for (qint64 id : ids)
        a.append(id);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// What makes two goods rows of a group one row of the merged bill: the ware and its unit, the
// price, discount and tax rate, the batch and where it lies, and a gift stays a gift.
const QStringList& keyColumns()
{
    // The same list drives the GROUP BY of the goods rows and the join in copySerials. Both have
    // to use it: a column that split the rows but was absent from the join would give one serial
    // to several merged rows.
    static const QStringList k{QStringLiteral("WareID"),      QStringLiteral("UnitID"),      QStringLiteral("Price"),
                               QStringLiteral("Discount"),    QStringLiteral("Tax"),         QStringLiteral("BlockNumber"),
                               QStringLiteral("ProduceDate"), QStringLiteral("OverdueDate"), QStringLiteral("GermNumber"),
                               QStringLiteral("InspectNO"),   QStringLiteral("WareNumber"),  QStringLiteral("StockID"),
                               QStringLiteral("PositionID"),  QStringLiteral("IsGift")};
    return k;
}
// The figures the merged row sums over its records' rows.
const QStringList& summedColumns()
{
    // Also the list of figures splitOverRetailStores shares out when one row becomes several, so a
    // column added here is both summed and split.
    static const QStringList s{QStringLiteral("Quantity"),      QStringLiteral("ReferQuantity"), QStringLiteral("SumTo"),
                               QStringLiteral("TaxSumTo"),      QStringLiteral("DiscountSumTo"), QStringLiteral("TaxAtion"),
                               QStringLiteral("CostSumTo"),     QStringLiteral("TicketQuantity"), QStringLiteral("TicketSumTo")};
    return s;
}

// SQLite column names ignore case, so a name read from the schema has to be matched the same way.
bool contains(const QStringList& l, const QString& c) { return l.contains(c, Qt::CaseInsensitive); }

// What the new bill stamps on its header and, apart from the store, on its rows, replacing the
// values of the records.
struct NewBill
{
    // Taken from nextBillId before the first row is written, because rows and serials refer to it.
    qint64 id = 0;
    // 115 for merged 117 records, 116 for merged 118 records.
    int type = 0;
    QString date, company, store;
};

// The select list of the merged rows over AAAAAAZ Z: the key columns as they are, the figures
// summed, the bill's own columns, and every other column as one of its rows has it.
QString mergedSelect(const QStringList& cols, const QStringList& key, bool goods)
{
    // The numbered parameters are a contract with insertMerged: ?1 first row id, ?2 bill id, ?3
    // type, ?4 company, ?5 date. ?6 and ?7 belong to the WHERE clause there.
    QStringList out;
    for (const QString& c : cols) {
        // The first matching test wins, so the bill's own columns are replaced before key and sums
        // are looked at. Row ids run on from ?1 in the order of each group's lowest record row:
        // with ?1 = 501, three groups get 501, 502 and 503. Sums are rounded to 4 places to drop
        // the drift of adding doubles. For rows other than goods only SumTo and DiscountSumTo are
        // summed.
        if (c.compare(QLatin1String("BillDetailID"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("?1 - 1 + row_number() OVER (ORDER BY MIN(Z.BillDetailID))");
        else if (c.compare(QLatin1String("BillID"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("?2");
        else if (c.compare(QLatin1String("BillType"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("?3");
        else if (c.compare(QLatin1String("CompanyID"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("?4");
        else if (c.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("?5");
        else if (contains(key, c))
            out << QStringLiteral("Z.") + c;
        else if (contains(goods ? summedColumns() : QStringList{QStringLiteral("SumTo"), QStringLiteral("DiscountSumTo")}, c))
            out << QStringLiteral("round(SUM(Z.%1), 4)").arg(c);
        else if (c.compare(QLatin1String("ZeroCostConfirmed"), Qt::CaseInsensitive) == 0
                 || c.compare(QLatin1String("CostPrice"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("MAX(Z.%1)").arg(c);
        else if (c.compare(QLatin1String("VipCardID"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("0");   // the till booked the card
        else
            out << QStringLiteral("Z.") + c;   // the same on every row of the key (a unit's rate, the costing mode)
    }
    return out.join(QStringLiteral(", "));
}

// The columns the retail rows share with the draft rows, read again only when the schema changes.
QStringList rowColumns(Db& db)
{
    // The cached value is one text, so the names are joined with commas and split again here. Only
    // names present in both tables remain, which lets the same list serve the INSERT and the
    // SELECT.
    return db
        .fromSchema(QStringLiteral("retailclose:rowcols"),
                    [](Db& d) { return sharedColumnNames(d, QStringLiteral("AAAAAAZ"), QStringLiteral("AAAAAAR")).join(QLatin1Char(',')); })
        .split(QLatin1Char(','));
}

// Writes the merged rows of one orientation (1001 goods, 1010 per account, 1011 one row); the
// number of rows written.
int insertMerged(Db& db, const NewBill& b, const QString& records, int orientation)
{
    const QStringList cols = rowColumns(db);
    // The 1011 rows have no key, so all of them fall into one group.
    const QStringList key = orientation == 1001 ? keyColumns()
        : orientation == 1010                   ? QStringList{QStringLiteral("AccountID")}
                                                : QStringList{};
    // Orientation is fixed by the WHERE clause and splits nothing, but it keeps a GROUP BY in the
    // statement when the key is empty. Without one, an aggregate over no rows would still yield a
    // row, and a bill without 1011 rows would get one filled with NULLs.
    QString groupBy = QStringLiteral("Z.Orientation");
    for (const QString& k : key)
        groupBy += QStringLiteral(", Z.") + k;
    // Only the first id is fetched; the statement numbers the other rows itself, and the counter
    // is moved past them afterwards.
    const qint64 first = nextDetailId(db);
    const QString sql = QStringLiteral("INSERT INTO AAAAAAR (%1) SELECT %2 FROM AAAAAAZ Z WHERE Z.BillID IN (SELECT value FROM json_each(?6)) "
                                       "AND Z.Orientation = ?7 GROUP BY %3 ORDER BY MIN(Z.BillDetailID)")
                            .arg(cols.join(QStringLiteral(", ")), mergedSelect(cols, key, orientation == 1001), groupBy);
    // The order of the binds follows ?1 to ?7, so company comes before date.
    const qint64 n = db.run(sql, {first, b.id, b.type, b.company, b.date, records, orientation});
    // Sets the counter to the last id used: first = 501 with 3 rows gives 503. With no rows it
    // stays at 501, never going below the id already fetched.
    db.run(QStringLiteral("UPDATE tv_counter SET Value = ? WHERE Name = 'BillDetailID'"), {first + std::max<qint64>(n, 1) - 1});
    return int(n);
}

// The serials of the records' goods rows go to the merged row that took each record row.
void copySerials(Db& db, const NewBill& b, const QString& records)
{
    // IS is used instead of = because key columns may be NULL, and NULL = NULL would not match,
    // losing the serials of such rows. The join includes StockID and PositionID, so this has to
    // run after the goods rows are merged and before splitOverRetailStores changes those two
    // columns.
    QStringList on;
    for (const QString& k : keyColumns())
        on << QStringLiteral("N.%1 IS Z.%1").arg(k);
    // LineNumber holds the BillDetailID of a row. S leads to the record row Z, and Z's key values
    // lead to the one merged row N that has them all.
    db.run(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo, Tag) "
                          "SELECT ?1, N.BillDetailID, S.SerialNo, S.Memo, 0 FROM AAAAABN S "
                          "JOIN AAAAAAZ Z ON Z.BillDetailID = S.LineNumber AND Z.BillID = S.BillID "
                          "JOIN AAAAAAR N ON N.BillID = ?1 AND N.Orientation = 1001 AND %1 "
                          "WHERE S.BillID IN (SELECT value FROM json_each(?2)) AND S.Tag = 0 ORDER BY S.ID")
               .arg(on.join(QStringLiteral(" AND "))),
           {b.id, records});
}

// Stock mode 1: each sale row is drawn from the stores for retail, lot by lot in the draw mode's
// order; a row becomes one row per store and position it takes from, its figures shared by
// quantity. What no lot covers stays with the last store drawn (the posting then decides on the
// shortage). A row carrying serials goes whole to the store that holds its first serial.
int splitOverRetailStores(Db& db, const NewBill& b, int drawMode, PostOutcome& out)
{
    // If no store qualifies the list is empty, no lot is found, and a row without a located serial
    // ends in kNoRetailStock.
    QStringList stores;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT SelfID FROM AAAAAEO WHERE ForRetail <> 0 AND Deleted = 0 AND NodeSum = 0 "
                                                        "ORDER BY SelfID")))
        stores << r.value(0).toString();
    const QString storeList = [&] {
        QJsonArray a;
        for (const QString& s : stores)
            a.append(s);
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    }();
    // Mode 2 draws the newest lots first, mode 1 the oldest, any other value the cheapest. IndexID
    // comes last so that ties always fall the same way. The text is one of these three constants,
    // which is why it can be put into the SQL directly.
    const QString order = drawMode == 2 ? QStringLiteral("BuyInputDate DESC, WareOrder DESC, IndexID DESC")
        : drawMode == 1                 ? QStringLiteral("BuyInputDate, WareOrder, IndexID")
                                        : QStringLiteral("Price, BuyInputDate, WareOrder, IndexID");
    // The lots in AAAAAEY are not reduced here, so this map keeps two rows of the same ware from
    // drawing the same stock. If a lot holds 10 and the first row takes 6, the next row finds 4
    // free.
    QHash<qint64, double> taken; // what earlier rows of the bill drew from a lot
    const QStringList cols = rowColumns(db);
    // The list is read in full before the loop, so rows inserted while splitting are not split
    // again.
    const auto rows = db.rows(QStringLiteral("SELECT BillDetailID, WareID, Quantity FROM AAAAAAR WHERE BillID = ? AND Orientation = 1001 "
                                             "ORDER BY BillDetailID"),
                              {b.id});
    for (const QVariantList& r : rows) {
        const qint64 detail = r.value(0).toLongLong();
        const QString ware = r.value(1).toString();
        const double quantity = r.value(2).toDouble();
        // Looks among the serials copySerials has already put on the new bill; a row without
        // serials, or with none found in AAAAAEW for this ware, goes on to the lots.
        const QVariant serialStore = db.scalar(QStringLiteral("SELECT W.StockID FROM AAAAABN S JOIN AAAAAEW W ON W.SerialNo = S.SerialNo "
                                                              "AND W.WareID = ? WHERE S.BillID = ? AND S.LineNumber = ? ORDER BY S.ID LIMIT 1"),
                                               {ware, b.id, detail});
        if (serialStore.isValid()) {
            // The position is cleared because only the store is known from the serial.
            db.run(QStringLiteral("UPDATE AAAAAAR SET StockID = ?, PositionID = '' WHERE BillDetailID = ?"), {serialStore, detail});
            continue;
        }
        // One store and position with the quantity drawn there; it becomes one row of the bill.
        struct Portion
        {
            QString store, position;
            double quantity;
        };
        QList<Portion> portions;
        double left = quantity;
        for (const QVariantList& lot : db.rows(QStringLiteral("SELECT IndexID, StockID, PositionID, Quantity FROM AAAAAEY WHERE CompanyID = ? "
                                                              "AND WareID = ? AND StockType = 0 AND Quantity > 0 AND StockID IN "
                                                              "(SELECT value FROM json_each(?)) ORDER BY %1")
                                                   .arg(order),
                                               {b.company, ware, storeList})) {
            if (left <= kEps)
                break;
            const qint64 index = lot.value(0).toLongLong();
            // May be zero or less once earlier rows have used the lot up, and the lot is then
            // passed over.
            const double free = lot.value(3).toDouble() - taken.value(index);
            if (free <= kEps)
                continue;
            const double q = std::min(free, left);
            taken[index] += q;
            left -= q;
            const QString store = lot.value(1).toString(), position = lot.value(2).toString();
            bool joined = false;
            // Several lots in the same place add to one portion, so the number of rows follows the
            // places and not the lots.
            for (Portion& p : portions)
                if (p.store == store && p.position == position) {
                    p.quantity += q;
                    joined = true;
                }
            if (!joined)
                portions << Portion{store, position, q};
        }
        // The ware goes back in out1, where retailMergeErrorText looks for it. Past this check the
        // quantity is above kEps, since a smaller one draws from no lot, so the division by it
        // below cannot be by zero.
        if (portions.isEmpty()) {
            out.code = retailclose::kNoRetailStock;
            out.out1 = ware;
            return out.code;
        }
        // With 10 wanted and lots of 4 in one store and 3 in another, the portions become 4 and 6,
        // the missing 3 staying on the second.
        if (left > kEps)
            portions.last().quantity += left;
        // The first portion keeps the row; the others are new rows with their share of the figures,
        // the last of them taking what rounding left.
        const QStringList shared = summedColumns();
        // Limited to columns the tables really have, as the SELECT and the UPDATE below name them
        // directly.
        QStringList present;
        for (const QString& c : shared)
            if (contains(cols, c))
                present << c;
        // Read before the first portion overwrites the row, because every share is worked out from
        // the undivided figures.
        const QList<QVariant> totals = db.rows(QStringLiteral("SELECT %1 FROM AAAAAAR WHERE BillDetailID = ?").arg(present.join(QStringLiteral(", "))),
                                               {detail})
                                           .value(0);
        // Running sum of what earlier portions got of each figure. A SumTo of 10 over three
        // portions of 1 gives 3.3333 and 3.3333, and the last takes 10 - 6.6666 = 3.3334, so the
        // total is kept exactly to 4 places.
        QList<double> given(present.size(), 0.0);
        for (qsizetype i = 0; i < portions.size(); ++i) {
            const Portion& p = portions[i];
            const bool last = i == portions.size() - 1;
            QStringList sets{QStringLiteral("StockID = ?"), QStringLiteral("PositionID = ?")};
            QVariantList binds{p.store, p.position};
            for (qsizetype c = 0; c < present.size(); ++c) {
                const double total = totals.value(c).toDouble();
                double v = 0;
                // The quantity is set as drawn, without rounding, so it agrees with the lots. With
                // a single portion the other figures stay as they were, since the last portion
                // takes the total less nothing.
                if (present[c] == QLatin1String("Quantity"))
                    v = p.quantity;
                else
                    v = last ? total - given[c] : RoundToDecimals(4, total * p.quantity / quantity);
                if (present[c] != QLatin1String("Quantity"))
                    given[c] += v;
                sets << present[c] + QStringLiteral(" = ?");
                binds << v;
            }
            qint64 target = detail;
            // The copy is taken from a row the first portion has already changed. That does no
            // harm, because store, position and all shared figures are overwritten by the UPDATE
            // below; the remaining columns are the same for every portion.
            if (i > 0) {
                target = nextDetailId(db);
                QStringList select;
                for (const QString& c : cols)
                    select << (c.compare(QLatin1String("BillDetailID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("?") : c);
                db.run(QStringLiteral("INSERT INTO AAAAAAR (%1) SELECT %2 FROM AAAAAAR WHERE BillDetailID = ?")
                           .arg(cols.join(QStringLiteral(", ")), select.join(QStringLiteral(", "))),
                       {target, detail});
            }
            // Has to be bound last, as the WHERE clause follows the SET list.
            binds << target;
            db.run(QStringLiteral("UPDATE AAAAAAR SET %1 WHERE BillDetailID = ?").arg(sets.join(QStringLiteral(", "))), binds);
        }
    }
    return 0;
}

} // namespace

// Groups come out in the order of their lowest BillID, and the ids inside a group ascend, because
// the records are read by BillID.
QList<RetailGroup> retailClosingGroups(Db& db, const RetailClosingOptions& o)
{
    QList<RetailGroup> groups;
    // Maps a group's key to its index in the list, which stays valid while the list grows.
    QHash<QString, qsizetype> at;
    const auto recs = db.rows(QStringLiteral("SELECT BillID, BillType, ClientID, substr(Date, 1, 10), StockID, AuditingMan, PersonID "
                                             "FROM AAAAABK WHERE Draft = 3 AND BillType IN (117, 118) AND CompanyID = ? "
                                             "AND substr(Date, 1, 10) BETWEEN ? AND ? ORDER BY BillID"),
                              {o.company, o.from.trimmed(), o.to.trimmed()});
    for (const QVariantList& r : recs) {
        const qint64 id = r.value(0).toLongLong();
        const int type = r.value(1).toInt();
        QStringList key{QString::number(type), r.value(2).toString().trimmed()};
        // In date mode 1 the day is left out of the key, so records of different days can share a
        // bill.
        key << (o.dateMode == 1 ? QString() : r.value(3).toString());
        // In stock mode 1 the stores of sales are chosen later by splitOverRetailStores, so the
        // record's store does not separate them. Type 118 is not split and keeps its store in the
        // key.
        key << (o.stockMode == 1 && type == 117 ? QString() : r.value(4).toString().trimmed());
        // Merge mode 1 joins by AuditingMan, mode 2 by PersonID. In any other mode the record's
        // own id is in the key, so each record becomes a bill of its own.
        key << (o.mergeMode == 1 ? r.value(5).toString().trimmed() : o.mergeMode == 2 ? r.value(6).toString().trimmed() : QString::number(id));
        // The separator keeps neighbouring parts apart: without it, "1" with "23" and "12" with
        // "3" would make the same key.
        const QString k = key.join(QChar(0x1f));
        const auto found = at.constFind(k);
        if (found == at.constEnd()) {
            at.insert(k, groups.size());
            groups << RetailGroup{type, {id}};
        } else {
            groups[*found].records << id;
        }
    }
    return groups;
}

// Success is read from post.code: the bill id and the count are already filled in when posting
// fails.
RetailMergeOutcome mergeRetailGroup(Db& db, const BillActor& who, const RetailClosingOptions& o, const RetailGroup& g)
{
    RetailMergeOutcome out;
    // A closing running beside this one may have merged some of them meanwhile.
    QList<qint64> still;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillID FROM AAAAABK WHERE BillID IN (SELECT value FROM json_each(?)) "
                                                        "AND Draft = 3 ORDER BY BillID"),
                                         {idArray(g.records)}))
        still << r.value(0).toLongLong();
    // Nothing is left to merge, which is no failure: the outcome goes back as it was created and
    // nothing has been written.
    if (still.isEmpty())
        return out;
    const QString records = idArray(still);
    // The remaining record with the lowest id supplies the header. Fields outside the group key,
    // such as projectid, ShopID and Summary, may differ in the other records, and their values are
    // not carried over.
    const auto head = db.rows(QStringLiteral("SELECT BillType, ClientID, PersonID, StockID, substr(Date, 1, 10), AuditingMan, projectid, "
                                             "CompanyID, ShopID, NumberPrefix, Summary FROM AAAAABK WHERE BillID = ?"),
                              {still.first()})
                          .value(0);
    NewBill b;
    b.type = head.value(0).toInt() == 118 ? 116 : 115;
    // In date mode 1 a given date wins, cut to its 10-character day; if it is blank, the first
    // record's day serves for the whole group.
    b.date = o.dateMode == 1 && !o.setDate.trimmed().isEmpty() ? o.setDate.trimmed().left(10) : head.value(4).toString();
    b.company = head.value(7).toString();
    b.store = head.value(3).toString();
    b.id = nextBillId(db);
    // In merge mode 1 all records share one AuditingMan, who stays on the bill; otherwise the
    // operator running the closing is entered.
    const QString maker = o.mergeMode == 1 ? head.value(5).toString() : who.operatorId;
    // The bill starts with Draft 1 when it is only to be saved, otherwise with 3 until postBill
    // handles it. BackBillID keeps the id of the first record.
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Number, Date, DateTimes, ClientID, PersonID, StockID, CompanyID, "
                          "AuditingMan, Draft, projectid, ShopID, NumberPrefix, Summary, Memo, IsRetailBill, BackBillID, VipCardID, "
                          "OldAbolish, Abolish) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0, 'F', 'F')"),
           {b.id, b.type, b.date, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), head.value(1),
            head.value(2), b.store, b.company, maker, o.saveMode == 1 ? 1 : 3, head.value(6), head.value(8), head.value(9),
            head.value(10), QStringLiteral("零售结存：%1 张零售单").arg(still.size()), still.first()});
    insertMerged(db, b, records, 1001);
    copySerials(db, b, records);
    insertMerged(db, b, records, 1010);
    insertMerged(db, b, records, 1011);
    // Comes after copySerials, which needs the stores unchanged and whose serials decide where a
    // row goes. Returning here leaves the records at Draft 3 but the new bill's rows written.
    if (o.stockMode == 1 && b.type == 115)
        if (splitOverRetailStores(db, b, o.drawMode, out.post) != 0)
            return out;
    // Each goods row counts by its size, so 30 and -5 give 35. COALESCE turns the NULL sum of a
    // bill without goods rows into 0.
    db.run(QStringLiteral("UPDATE AAAAABG SET SumTo = (SELECT COALESCE(round(SUM(abs(TaxSumTo)), 2), 0) FROM AAAAAAR "
                          "WHERE BillID = ?1 AND Orientation = 1001) WHERE BillID = ?1"),
           {b.id});
    // Draft 2 takes the records out of later groupings and out of the check at the start of this
    // method; BakBillID leads from a record to its bill. This is done before posting, so a failed
    // posting has to have it undone as well.
    db.run(QStringLiteral("UPDATE AAAAABK SET Draft = 2, BakBillID = ?, ErrorMess = '' WHERE BillID IN (SELECT value FROM json_each(?))"),
           {b.id, records});
    out.billId = b.id;
    out.merged = int(still.size());
    if (o.saveMode != 1) {
        out.post = postBill(db, who, b.id, o.flag590, false);
        if (out.post.code != 0)
            return out;
    }
    faultPoint("retail-merge-group-written");
    return out;
}

// Reads out1 as the ware, out2 as the serial and out4 as the store. An id that is blank or finds
// no name is left out of the message.
QString retailMergeErrorText(Db& db, const PostOutcome& f)
{
    const QString ware = f.out1.isEmpty()
        ? QString()
        : db.scalar(QStringLiteral("SELECT CodeName || ' ' || LongName FROM AAAAAFT WHERE SelfID = ?"), {f.out1}).toString().trimmed();
    const QString store = f.out4.isEmpty() ? QString()
                                           : db.scalar(QStringLiteral("SELECT LongName FROM AAAAAEO WHERE SelfID = ?"), {f.out4}).toString();
    QString text;
    // Codes of posting and of the closing share this switch, so their values must differ. An
    // unlisted code is shown by its number.
    switch (f.code) {
    case postcode::kShort: text = QStringLiteral("库存数量不够"); break;
    case postcode::kZeroQuantity: text = QStringLiteral("商品数量为0"); break;
    case postcode::kNoCost: text = QStringLiteral("成本单价为0"); break;
    case postcode::kBooksClosed: text = QStringLiteral("期初建账没有完成"); break;
    case postcode::kBeforeStart: text = QStringLiteral("单据日期在本月开始日期之前"); break;
    case postcode::kOutsideYear: text = QStringLiteral("单据日期不在本年内"); break;
    case postcode::kSerialMissing: text = QStringLiteral("库存中序列号不存在：%1").arg(f.out2); break;
    case postcode::kSerialCount: text = QStringLiteral("商品数量与序列号个数不等"); break;
    case postcode::kNeverReceived: text = QStringLiteral("商品从未入过库，不能退货"); break;
    case retailclose::kNoRetailStock: text = QStringLiteral("没有零售仓库存有此商品"); break;
    case postcode::kBadWare: text = QStringLiteral("商品已经删除、移动或者分类"); break;
    case postcode::kBadClient: text = QStringLiteral("往来单位不存在"); break;
    case postcode::kBadStore: text = QStringLiteral("仓库不存在"); break;
    default: text = QStringLiteral("过账失败（%1）").arg(f.code); break;
    }
    if (!ware.isEmpty())
        text += QStringLiteral("，商品：") + ware;
    if (!store.isEmpty())
        text += QStringLiteral("，仓库：") + store;
    return text;
}

void markRetailGroupFailed(Db& db, const RetailGroup& g, const QString& text)
{
    // Touches only records still at Draft 3. It must therefore run after a failed merge has been
    // undone: while the merge's own Draft 2 stands, the text would reach none of them.
    db.run(QStringLiteral("UPDATE AAAAABK SET ErrorMess = ? WHERE BillID IN (SELECT value FROM json_each(?)) AND Draft = 3"),
           {text, idArray(g.records)});
}

QByteArray queryRetailClosingBills(Db& db, const QString& company, const QString& from, const QString& to, const QString& handler,
                                   bool withPosted, int* rows)
{
    const QString h = handler.trimmed();
    // A blank handler or "00000" stands for everyone.
    const bool allHandlers = h.isEmpty() || h == QLatin1String("00000");
    // A blank company matches every company. Records at Draft 3 are listed in any case, with the
    // text of their last failure; those at 2 or -100 only when withPosted is set. The left joins
    // keep a record whose person or store is not found, with an empty name.
    const QString sql = QStringLiteral(
        "SELECT M.BillID, M.PersonID, M.StockID, M.BillType, M.DateTimes, substr(M.Date, 1, 10) AS Date, M.Number, "
        "COALESCE(E.LongName, '') AS eName, COALESCE(K.LongName, '') AS KName, M.Summary, M.ErrorMess, M.Draft "
        "FROM AAAAABK M LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID "
        "WHERE M.BillType IN (117, 118) AND (?1 = '' OR M.CompanyID = ?1) AND substr(M.Date, 1, 10) BETWEEN ?2 AND ?3 "
        "AND (?4 = 1 OR M.PersonID = ?5) AND (M.Draft = 3 OR (?6 = 1 AND M.Draft IN (2, -100))) ORDER BY M.Date, M.BillID");
    return db.packet(sql, {company.trimmed(), from.trimmed(), to.trimmed(), allHandlers ? 1 : 0, h, withPosted ? 1 : 0}, rows);
}

} // namespace tarvo::engine
