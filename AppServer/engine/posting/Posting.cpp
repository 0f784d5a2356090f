/*
 * Posts a draft bill: checks it, moves its goods and serials, copies its rows to the posted
 * tables, books ledger lines and balances, then closes the draft. postBill runs postBillSteps,
 * which hands money, voucher, production and stock-change types to their own routines and takes
 * the rest through the steps here. The Row values gather cost, lot index and residue on the way,
 * so later steps depend on earlier ones. Draft rows are the source of the copies and are deleted
 * once these are made. No transaction is opened here and a refusal can follow writes, so undoing
 * them is left to the caller.
 */
#include "Posting.h"
#include "PostingSteps.h"
#include "DraftCopies.h"
#include "PostingProduction.h"
#include "PostingMoney.h"
#include "Settlement.h"
#include "Members.h"
#include "BillNumbers.h"
#include "SourceRows.h"
#include "BillTypes.h"
#include "DateFormat.h"
#include "PartnerStock.h"
#include "StockChange.h"
#include "StockMoves.h"
#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <csignal>

namespace tarvo::engine {

using namespace posting;

namespace {

using namespace postcode;

// The settlements of goods a partner holds: no stock moves; the units settled leave the holding
// at its average, and its counter account carries that value with the client. Sold goods (152,
// 166) book a sale's income and cost; bought goods (156, 163) a purchase's payable, the
// difference to the margin.
struct Settlement
{
    // Both stay empty for a type that settles no holding; postBillSteps tests the code to tell the
    // two cases apart.
    QString code, account;
};

// Maps the four settling types to the holding they draw on and the account that carries its value.
// Another type gets an empty Settlement and follows the ordinary stock path.
Settlement settlementOf(int billType)
{
    switch (billType) {
    case 152: return {holding::kConsignedOut, QStringLiteral("0000100008")};
    case 156: return {holding::kConsignedIn, QStringLiteral("0000200003")};
    case 163: return {holding::kBorrowed, QStringLiteral("0000200002")};
    case 166: return {holding::kLent, QStringLiteral("0000100006")};
    default: break;
    }
    return {};
}

// A setting without a row reads as an empty text, the same as one stored blank, so callers compare
// with the exact value they need.
QString setting(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {name}).toString().trimmed();
}

// The date rules: the open period starts at the books' start date; closed periods and dates in
// no period of the fiscal year (when periods are set up) are refused.
int checkDate(Db& db, const QString& date)
{
    // Days are compared as text, which sorts rightly because both sides are cut to the ten
    // characters of year, month and day.
    const QString day = date.left(10);
    const QString start = setting(db, QStringLiteral("StartDate")).left(10);
    if (!start.isEmpty() && day < start)
        return kBeforeStart;
    // One closed row ending on or after the day is enough to refuse it: closed through 2024-03-31
    // turns away that day and the ones before it, while 2024-04-01 passes. The answer is the same
    // code as for a day before the start of the books.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed <> 0 AND EndDate <> '' AND substr(EndDate, 1, 10) >= ?"),
                  {day})
            .isValid())
        return kBeforeStart;
    // The marks of month closes (Closed) say what is closed, not what the year spans.
    const bool periods = db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed = 0 AND StartDate <> '' AND EndDate <> ''")).isValid();
    // The day has to lie inside one open period, first and last day included. With no open period
    // set up the test is skipped and the day passes.
    if (periods
        && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed = 0 AND substr(StartDate, 1, 10) <= ? AND substr(EndDate, 1, 10) >= ?"),
                      {day, day})
                .isValid())
        return kOutsideYear;
    return 0;
}

QString postedMemoTable(const QString& group)
{
    if (group == QLatin1String("SALE"))
        return QStringLiteral("AAAAABC");
    if (group == QLatin1String("BUY"))
        return QStringLiteral("AAAAAAQ");
    return QStringLiteral("AAAAAAU");
}

} // namespace

namespace posting {

int monthOf(Db& db, const QString& date) { return fiscalPeriodOf(db, date).period; }

// Picks the table of posted goods rows by the bill's group. postedMemoTable branches on the same
// groups, so a group added to one needs its place in the other.
QString postedRowTable(const QString& group)
{
    if (group == QLatin1String("SALE"))
        return QStringLiteral("AAAAABB");
    if (group == QLatin1String("BUY"))
        return QStringLiteral("AAAAAAP");
    return QStringLiteral("AAAAAAT");
}

// What a sale return comes back at: the linked sale row's cost, else the store's average, else
// the ware's last receipt in the company. -55 when the ware was never received.
int returnCost(Db& db, const Master& m, Row& r)
{
    // Posted sale rows carry quantity and cost negated, hence the absolute values. A sale of 10
    // units that cost 80 stands as -10 and -80, and a return of 3 comes back at 24. A source row
    // of another ware or with no quantity falls through to the average.
    if (r.sourceDetailId > 0) {
        const auto src = db.rows(QStringLiteral("SELECT Quantity, CostSumTo FROM AAAAABB WHERE BillDetailID = ? AND WareID = ?"),
                                 {r.sourceDetailId, r.ware});
        if (!src.isEmpty() && std::fabs(src[0].value(0).toDouble()) > kEps) {
            r.cost = shareOfAmount(std::fabs(src[0].value(1).toDouble()), std::fabs(r.quantity), std::fabs(src[0].value(0).toDouble()));
            return 0;
        }
    }
    // The sums have no GROUP BY, so one row comes back even for a ware the store does not hold,
    // and COALESCE makes its figures 0. An empty or negative pool has no usable average and leads
    // on to the last receipt.
    const auto pool = db.rows(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0), COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE "
                                             "CompanyID = ? AND WareID = ? AND StockID = ? AND StockType = 0"),
                              {m.company, r.ware, r.store});
    const double q = pool[0].value(0).toDouble(), v = pool[0].value(1).toDouble();
    if (q > kEps) {
        r.cost = shareOfAmount(v, std::fabs(r.quantity), q);
        return 0;
    }
    // The ware's last receipt in the company, else its opening stock.
    const QString lastIn[] = {
        QStringLiteral("SELECT Quantity, SumTo FROM tv_stock_move WHERE CompanyID = ? AND WareID = ? AND Quantity > 0 "
                       "ORDER BY MoveID DESC LIMIT 1"),
        QStringLiteral("SELECT Quantity, SumTo FROM AAAAAFB WHERE CompanyID = ? AND WareID = ? AND Quantity > 0 LIMIT 1"),
    };
    // The array order is the order of preference: the newest incoming move in whatever store of
    // the company, then the opening stock. Both queries ask for a quantity above 0, so the
    // division has a base.
    for (const QString& sql : lastIn) {
        const auto got = db.rows(sql, {m.company, r.ware});
        if (!got.isEmpty()) {
            r.cost = shareOfAmount(got[0].value(1).toDouble(), std::fabs(r.quantity), got[0].value(0).toDouble());
            return 0;
        }
    }
    return kNeverReceived;
}

// A row's serials moved in or out at once, one statement per table however many they are: false,
// nothing written, unless every one is where it must be (out: in the row's store; in: nowhere in
// stock) and named once, and the caller then takes them one by one to find the one at fault.
bool movedAtOnce(Db& db, const Master& m, const Row& r, bool in, const QList<QVariantList>& serials)
{
    if (serials.isEmpty())
        return false;
    // Blank serials and repeats go to the slow path, where a repeat can be reported by name. Two
    // serials that differ in case alone count as a repeat here.
    QSet<QString> seen;
    for (const QVariantList& s : serials) {
        const QString serial = s.value(0).toString().trimmed();
        if (serial.isEmpty() || seen.contains(serial.toLower()))
            return false;
        seen.insert(serial.toLower());
    }
    // The text ends inside the open EXISTS bracket, and each use closes it. Coming in, the serial
    // may not be in stock for the ware in whatever store; going out, the store and company are
    // added to the match.
    const QString where = QStringLiteral("FROM AAAAABN N WHERE N.BillID = ?1 AND N.LineNumber = ?2 AND EXISTS (SELECT 1 FROM AAAAAEW W "
                                         "WHERE W.SerialNo = TRIM(N.SerialNo) AND W.WareID = ?3");
    if (in) {
        if (db.scalar(QStringLiteral("SELECT 1 ") + where + QStringLiteral(") LIMIT 1"), {m.id, r.detailId, r.ware}).isValid())
            return false;
        db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) SELECT TRIM(SerialNo), ?3, ?4, "
                              "?5, Memo, ?6 FROM AAAAABN WHERE BillID = ?1 AND LineNumber = ?2 ORDER BY ID"),
               {m.id, r.detailId, r.ware, r.store, m.company, r.indexId});
    } else {
        // Counting finds a missing serial without naming it: three entered and two in the store
        // give 2 against 3, so nothing is written and the loop in moveSerials looks for the
        // culprit.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) ") + where + QStringLiteral(" AND W.StockID = ?4 AND W.CompanyID = ?5)"),
                      {m.id, r.detailId, r.ware, r.store, m.company})
                .toInt()
            != serials.size())
            return false;
        db.run(QStringLiteral("DELETE FROM AAAAAEW WHERE WareID = ?3 AND StockID = ?4 AND CompanyID = ?5 AND SerialNo IN (SELECT "
                              "TRIM(SerialNo) FROM AAAAABN WHERE BillID = ?1 AND LineNumber = ?2)"),
               {m.id, r.detailId, r.ware, r.store, m.company});
    }
    // The log is written from the draft serials, in the order they were entered, with Tag 2 for
    // serials coming in and 3 for those going out. These rows have to exist still, so
    // closePostedBill may run only later.
    db.run(QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Memo, Tag, BillType, WareID, ClientID, StockID, PersonID, "
                          "CompanyID, BillDate) SELECT ?1, ?2, TRIM(SerialNo), Memo, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10 FROM AAAAABN "
                          "WHERE BillID = ?1 AND LineNumber = ?2 ORDER BY ID"),
           {m.id, r.detailId, in ? 2 : 3, m.billType, r.ware, m.client, r.store, m.person, m.company, m.date.left(10)});
    return true;
}

// Serials of a goods row: checked, moved in or out of stock, logged in AAAAABP.
int moveSerials(Db& db, const Master& m, const Row& r, bool in, PostOutcome& out)
{
    const auto serials = db.rows(QStringLiteral("SELECT SerialNo, Memo FROM AAAAABN WHERE BillID = ? AND LineNumber = ? "
                                                "ORDER BY ID"),
                                 {m.id, r.detailId});
    // For a ware with strict serials the number of entered serial rows must equal the quantity: 5
    // units with 4 serials are refused before a serial moves. Other wares may carry fewer serials
    // than units.
    if (r.strictSerial && std::fabs(double(serials.size()) - std::fabs(r.quantity)) > kEps) {
        out.out1 = r.ware;
        return kSerialCount;
    }
    if (movedAtOnce(db, m, r, in, serials))
        return 0;
    // Reached when the single statements did not apply. Serials before the faulty one are already
    // moved and logged when the refusal comes back, with the ware in out1 and the serial in out2.
    for (const QVariantList& s : serials) {
        const QString serial = s.value(0).toString().trimmed();
        if (serial.isEmpty())
            continue;
        if (in) {
            // The lookup leaves out store and company on purpose of the rule it keeps: one serial
            // of a ware stands in stock once, wherever that is.
            if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEW WHERE SerialNo = ? AND WareID = ?"), {serial, r.ware}).isValid()) {
                out.out1 = r.ware;
                out.out2 = serial;
                return kSerialInStock;
            }
            db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) VALUES (?, ?, ?, ?, ?, ?)"),
                   {serial, r.ware, r.store, m.company, s.value(1), r.indexId});
        } else if (db.run(QStringLiteral("DELETE FROM AAAAAEW WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND CompanyID = ?"),
                          {serial, r.ware, r.store, m.company})
                   == 0) {
            out.out1 = r.ware;
            out.out2 = serial;
            return kSerialMissing;
        }
        db.run(QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Memo, Tag, BillType, WareID, ClientID, StockID, "
                              "PersonID, CompanyID, BillDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {m.id, r.detailId, serial, s.value(1), in ? 2 : 3, m.billType, r.ware, m.client, r.store, m.person, m.company,
                m.date.left(10)});
    }
    return 0;
}

} // namespace posting

namespace {

// Writes one generated ledger line under an id the caller has reserved. Orientation is 0, which
// keeps the line apart from entered money rows with 1010 or 1011.
void bookLine(Db& db, const Master& m, int period, const Line& l, qint64 id)
{
    db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, ClientID, PersonID, "
                          "BranchID, WareID, SumTo, Orientation, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
           {id, m.id, m.billType, m.date, period, l.account, l.client, m.person, m.branch, l.ware, l.sumTo, m.company});
}

// Reads by position, so the indexes must follow the column list of the SELECT in readRows; a
// column put in the middle there shifts every later one here. Costing mode, cost, lot index and
// residue are not in the draft row and are filled in by the later steps.
Row rowOf(const QVariantList& v)
{
    Row r;
    r.detailId = v.value(0).toLongLong();
    r.orientation = v.value(1).toInt();
    r.ware = v.value(2).toString().trimmed();
    r.store = v.value(3).toString().trimmed();
    r.position = v.value(4).toString().trimmed();
    r.account = v.value(5).toString().trimmed();
    r.quantity = v.value(6).toDouble();
    r.referQuantity = v.value(7).toDouble();
    r.sumTo = v.value(8).toDouble();
    r.taxSumTo = v.value(9).toDouble();
    r.costPrice = v.value(10).toDouble();
    r.wareNumber = v.value(11).toLongLong();
    r.sourceDetailId = v.value(12).toLongLong();
    r.zeroCostConfirmed = v.value(13).toInt() == 1;
    r.block = v.value(14).toString();
    r.produce = v.value(15).toString();
    r.overdue = v.value(16).toString();
    r.germ = v.value(17).toString();
    r.inspect = v.value(18).toString();
    r.price = v.value(19).toDouble();
    r.taxPrice = v.value(20).toDouble();
    r.client = v.value(21).toString().trimmed();
    r.orderDetailId = v.value(22).toLongLong();
    return r;
}

} // namespace

namespace posting {

// Closes the bill once its rows and lines are booked. closePostedBill deletes the draft rows the
// earlier steps copy from, so calling this sooner would leave them nothing to copy. Draft 2 marks
// the bill posted, and postBillSteps then refuses it. A negative answer from the member card is
// passed on after the bill has been marked.
int finishPost(Db& db, const BillActor& who, const Master& m, double total, bool bookCard)
{
    const FiscalPeriod period = fiscalPeriodOf(db, m.date);
    closePostedBill(db, m.id, m.billType, m.date, m.number);
    db.run(QStringLiteral("UPDATE AAAAABG SET Draft = 2, SumTo = ?, FiscalYear = ?, Period = ? WHERE BillID = ?"),
           {total, period.year, period.period, m.id});
    // The member card of the bill: points, its accumulated sum, the free uses taken.
    if (const int c = bookCard ? bookCardOnPost(db, who.operatorId, m.id, QDateTime::currentDateTime()) : 0; c < 0)
        return c;
    return 0;
}


void readRows(Db& db, qint64 billId, QList<Row>* goods, QList<Row>* money)
{
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, Orientation, WareID, StockID, PositionID, AccountID, "
                                                        "Quantity, ReferQuantity, SumTo, TaxSumTo, CostPrice, WareNumber, "
                                                        "SourceDetailID, ZeroCostConfirmed, BlockNumber, ProduceDate, OverdueDate, "
                                                        "GermNumber, InspectNO, Price, TaxPrice, ClientID, OrderDetailID FROM AAAAAAR "
                                                        "WHERE BillID = ? ORDER BY BillDetailID"),
                                         {billId})) {
        Row r = rowOf(v);
        // Orientation 1010 or 1011 makes a money row even if a ware is named. A row with neither
        // that nor a ware is left out of both lists.
        if (r.orientation == 1010 || r.orientation == 1011)
            *money << r;
        else if (!r.ware.isEmpty())
            *goods << r;
    }
}

// Checks one row and completes it: costing mode and strict flag come from the ware, and a blank
// store takes the bill's. Later steps read these from the row, so it must pass here first. Lookups
// are kept in `seen`, failures included, so a bill of 200 rows over 5 wares asks the database for
// 5 wares.
int checkGoodsRow(Db& db, const Master& m, Row& r, bool storeOptional, PostOutcome& out, GoodsRowLookups& seen)
{
    // The ware is named before the tests so that a refusal below carries it; it is cleared again
    // once the row has passed.
    out.out1 = r.ware;
    auto ware = seen.wares.constFind(r.ware);
    if (ware == seen.wares.constEnd()) {
        GoodsRowLookups::Ware w;
        w.goods = goodsWare(db, r.ware, &w.costingMode, &w.strictSerial);
        ware = seen.wares.insert(r.ware, w);
    }
    if (!ware->goods)
        return postcode::kBadWare;
    r.costingMode = ware->costingMode;
    r.strictSerial = ware->strictSerial;
    if (r.store.isEmpty())
        r.store = m.store;
    auto liveStore = [&] {
        auto known = seen.stores.constFind(r.store);
        if (known == seen.stores.constEnd())
            known = seen.stores.insert(r.store, isLiveLeaf(db, QStringLiteral("AAAAAEO"), r.store));
        return *known;
    };
    // A settlement may go without a store, since it moves no stock, but a store that is named must
    // be live in either case.
    if ((r.store.isEmpty() && !storeOptional) || (!r.store.isEmpty() && !liveStore())) {
        out.out4 = r.store;
        return postcode::kBadStore;
    }
    if (std::fabs(r.quantity) < kEps)
        return postcode::kZeroQuantity;
    // A second quantity is accepted for costing mode 0 alone; with another mode a row that carries
    // one is refused.
    if (r.costingMode != 0 && std::fabs(r.referQuantity) > kEps)
        return postcode::kReferQuantity;
    out.out1.clear();
    return 0;
}

// Turns a row into a movement whose sign comes from the direction, not from what was entered: a
// quantity of -5 moves +5 in and -5 out. The value is left for the caller, who has to set sumTo
// for goods coming in.
Movement movementOf(const Master& m, const Row& r, bool in, bool allowNegative, bool zeroCostOut)
{
    Movement mv;
    mv.lot.company = m.company;
    mv.lot.ware = r.ware;
    mv.lot.store = r.store;
    mv.lot.position = r.position;
    // The entered number -9999 is passed on as 0.
    mv.lot.wareNumber = r.wareNumber == -9999 ? 0 : r.wareNumber;
    mv.lot.blockNumber = r.block;
    mv.lot.produceDate = r.produce;
    mv.lot.overdueDate = r.overdue;
    mv.lot.germNumber = r.germ;
    mv.lot.inspectNo = r.inspect;
    mv.costingMode = r.costingMode;
    const double q = std::fabs(r.quantity);
    mv.quantity = in ? q : -q;
    mv.referQuantity = in ? std::fabs(r.referQuantity) : -std::fabs(r.referQuantity);
    mv.costPrice = r.costPrice;
    mv.zeroCostConfirmed = r.zeroCostConfirmed;
    // Going below zero needs both the permission and costing mode 0; the other modes do not get it
    // even when the setting allows it.
    mv.allowNegative = allowNegative && r.costingMode == 0;
    mv.zeroCostOut = zeroCostOut;
    mv.billId = m.id;
    mv.detailId = r.detailId;
    mv.billType = m.billType;
    mv.date = m.date;
    return mv;
}

// Collects in one query the rows that have serials entered, so moveGoodsRow can skip the serial
// step for the others. LineNumber holds the row's BillDetailID.
QSet<qint64> serialRowsOf(Db& db, qint64 billId)
{
    QSet<qint64> rows;
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT DISTINCT LineNumber FROM AAAAABN WHERE BillID = ?"), {billId}))
        rows.insert(v.value(0).toLongLong());
    return rows;
}

int moveGoodsRow(Db& db, const Master& m, Row& r, const Movement& mv, const QSet<qint64>& serialRows, PostOutcome& out)
{
    const bool in = mv.quantity > 0;
    const MoveOutcome o = move(db, mv);
    if (o.code != 0) {
        out.out1 = r.ware;
        out.out4 = r.store;
        return o.code;
    }
    // Goods going out learn their cost from the move: a value of -80 gives a cost of 80. For goods
    // coming in the caller has set the cost already, and it stays.
    if (!in)
        r.cost = -o.sumTo;
    // The lot index must be stored before the serials are moved, because moveSerials writes it
    // beside each serial coming in; writePostedGoodsRow uses it again for the lot's number.
    r.residue = o.residue;
    r.indexId = o.indexId;
    if (r.strictSerial || serialRows.contains(r.detailId))
        return moveSerials(db, m, r, in, out);
    return 0;
}

namespace {

// The INSERT of a posted goods row: the entered row's shared columns, the bill's type, date,
// company and department, the row's store, its figures signed by direction, its cost and its
// lot's order number, written once (an index entry updated after the insert costs as much again).
QString postedGoodsRowSql(const QString& rowTable, const QStringList& cols)
{
    // The numbers are bind places, filled in by writePostedGoodsRow in the same order; ?5 is the
    // sign, ?6 the signed cost and ?10 the draft row. The absolute value comes before the sign, so
    // an amount entered as -50 on an outgoing row is stored as -50 and not as 50.
    static const QList<QPair<QString, QString>> set{
        {QStringLiteral("BillType"), QStringLiteral("?1")},
        {QStringLiteral("Date"), QStringLiteral("?2")},
        {QStringLiteral("CompanyID"), QStringLiteral("?3")},
        {QStringLiteral("StockID"), QStringLiteral("?4")},
        {QStringLiteral("Quantity"), QStringLiteral("?5 * abs(R.Quantity)")},
        {QStringLiteral("ReferQuantity"), QStringLiteral("?5 * abs(R.ReferQuantity)")},
        {QStringLiteral("SumTo"), QStringLiteral("?5 * abs(R.SumTo)")},
        {QStringLiteral("TaxSumTo"), QStringLiteral("?5 * abs(R.TaxSumTo)")},
        {QStringLiteral("DiscountSumTo"), QStringLiteral("?5 * abs(R.DiscountSumTo)")},
        {QStringLiteral("TaxAtion"), QStringLiteral("?5 * abs(R.TaxAtion)")},
        {QStringLiteral("CostSumTo"), QStringLiteral("?6")},
        {QStringLiteral("BranchID"), QStringLiteral("CASE WHEN R.BranchID = '' THEN ?7 ELSE R.BranchID END")},
        {QStringLiteral("WareNumber"),
         QStringLiteral("CASE WHEN ?8 > 0 THEN (SELECT WareOrder FROM AAAAAEY WHERE IndexID = ?9) ELSE R.WareNumber END")},
    };
    QStringList names, values;
    QList<bool> taken(set.size(), false);
    for (const QString& c : cols) {
        qsizetype i = 0;
        // Column names are matched without regard to case. A column found in the list takes the
        // bill's value, and one that is not found is copied from the draft row as it stands.
        while (i < set.size() && set[i].first.compare(c, Qt::CaseInsensitive) != 0)
            ++i;
        names << c;
        if (i < set.size()) {
            taken[i] = true;
            values << set[i].second;
        } else {
            values << QStringLiteral("R.") + c;
        }
    }
    // A column the entered rows lack still gets what the bill gives it.
    for (qsizetype i = 0; i < set.size(); ++i)
        if (!taken[i] && !set[i].second.contains(QLatin1String("R."))) {
            // Only values that do not read the draft row can be added here: CostSumTo is still
            // written when the drafts have no such column, while one built on R.SumTo would name a
            // missing column.
            names << set[i].first;
            values << set[i].second;
        }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM AAAAAAR R WHERE R.BillDetailID = ?10")
        .arg(rowTable, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace

// Copies one draft row into the posted table with the bill's values over it. The cost is stored
// with the sign of the direction, so 80 becomes -80 on a sale and 80 on a purchase. The draft row
// must still be there, and cost and lot index must be set.
void writePostedGoodsRow(Db& db, const QString& rowTable, const QStringList& cols, const Master& m, const Row& r, int sign,
                         bool setWareNumber)
{
    // Made once per bill's rows (every row of a post names the same table and columns).
    thread_local QString lastTable, lastSql;
    thread_local QStringList lastCols;
    // The text depends on table and columns alone, so both are compared before it is used again; a
    // bill of another group rebuilds it. Each thread keeps its own copy and needs no lock.
    if (lastSql.isEmpty() || lastTable != rowTable || lastCols != cols) {
        lastSql = postedGoodsRowSql(rowTable, cols);
        lastTable = rowTable;
        lastCols = cols;
    }
    db.run(lastSql, {m.billType, m.date, m.company, r.store, sign, sign * r.cost, m.branch, setWareNumber ? 1 : 0, r.indexId, r.detailId});
}

// Books the generated lines, then moves the balances by what the ledger holds for the whole bill.
// The sums are read back from the table, so the entered money lines must be there before this is
// called, and a second call for the same bill would move the balances twice.
void bookLines(Db& db, const Master& m, int period, const QList<Line>& lines)
{
    // A ware's lines of one account become one line; the partner's stay as the design lists them.
    QList<Line> booked;
    for (const Line& l : lines) {
        if (std::fabs(l.sumTo) < kEps)
            continue;
        // Two rows of one ware costing 30 and 50 give one stock line of 80. Lines without a ware
        // are not merged, so the bill total and the payments on it stay separate partner lines.
        auto same = std::find_if(booked.begin(), booked.end(), [&](const Line& b) {
            return !l.ware.isEmpty() && b.ware == l.ware && b.account == l.account && b.client == l.client;
        });
        if (same != booked.end())
            same->sumTo = roundAmount(same->sumTo + l.sumTo);
        else
            booked << l;
    }
    // Merged lines can cancel out, such as 12 and -12; they are dropped before ids are reserved,
    // so the block has no gaps.
    booked.erase(std::remove_if(booked.begin(), booked.end(), [](const Line& l) { return std::fabs(l.sumTo) < kEps; }),
                 booked.end());
    if (!booked.isEmpty()) {
        // One id block for the bill's lines.
        const qint64 first = nextDetailId(db);
        // Moves the counter to the last id of the block: with a first id of 501 and three lines,
        // 501 to 503 are used and the counter stands at 503.
        db.run(QStringLiteral("UPDATE tv_counter SET Value = ? WHERE Name = 'BillDetailID'"), {first + booked.size() - 1});
        for (qsizetype i = 0; i < booked.size(); ++i)
            bookLine(db, m, period, booked[i], first + i);
    }
    // Every line of the bill, entered and generated, moves the balances.
    for (const QVariantList& l : db.rows(QStringLiteral("SELECT AccountID, ClientID, SUM(SumTo) FROM AAAAAAN WHERE BillID = ? "
                                                        "GROUP BY AccountID, ClientID"),
                                         {m.id}))
        applyLineBalance(db, m.company, period, l.value(0).toString(), l.value(1).toString(), l.value(2).toDouble());
}

} // namespace posting

// Tells whether the ware exists, is not deleted and is a leaf rather than a class. The two outputs
// are written on success alone, so a caller has to give them a starting value or test the answer
// first.
bool goodsWare(Db& db, const QString& ware, int* costingMode, bool* strictSerial)
{
    const auto w = db.rows(QStringLiteral("SELECT NodeSum, CostingMode, StrictSerial FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0"),
                           {ware});
    if (w.isEmpty() || w[0].value(0).toInt() != 0)
        return false;
    *costingMode = w[0].value(1).toInt();
    *strictSerial = w[0].value(2).toInt() == 1;
    return true;
}

// True for a record that is neither deleted nor a class with nodes under it. The table name
// becomes part of the SQL text, since a name cannot be bound, so callers pass fixed names.
bool isLiveLeaf(Db& db, const QString& table, const QString& id)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND Deleted = 0 AND NodeSum = 0").arg(table), {id}).isValid();
}

// Ends the process at a named point when TARVO_FAULT holds that name. SIGKILL cannot be caught, so
// no destructor or rollback runs and the database is left as a crash would leave it. The variable
// is read once per process; unset, the call does nothing.
void faultPoint(const char* point)
{
    static const QByteArray wanted = qgetenv("TARVO_FAULT");
    if (!wanted.isEmpty() && wanted == point)
        ::raise(SIGKILL);
}

bool isPostableType(int billType)
{
    return billtypes::IsPostableType(billType);
}

// Finishes the draft side of a posted bill: a number where wanted, the free texts moved, the draft
// rows removed. The bill's goods, money and serial rows are deleted here, so their posted copies
// must exist before the call.
void closePostedBill(Db& db, qint64 billId, int billType, const QString& date, const QString& number)
{
    // A bill without a number gets the next one of its type when the setting asks for it.
    if (number.trimmed().isEmpty() && setting(db, QStringLiteral("BillNumberNewBill")) == QLatin1String("1")) {
        const QString prefix = db.scalar(QStringLiteral("SELECT NumberPrefix FROM AAAAABG WHERE BillID = ?"), {billId}).toString().trimmed();
        // The number is taken for the bill's own date, not for today, and under the prefix kept on
        // the bill.
        const QString taken = takeBillNumber(db, prefix, billType, QDate::fromString(date.left(10), Qt::ISODate));
        db.run(QStringLiteral("UPDATE AAAAABG SET Number = ? WHERE BillID = ?"), {taken, billId});
    }

    // Serials and free texts along, the draft rows gone, the bill posted.
    const QString memoTable = postedMemoTable(billtypes::BillTypeClassOf(billType).group);
    const QString memoCols = sharedColumnNames(db, QStringLiteral("AAAAAAS"), memoTable).join(QStringLiteral(", "));
    // Just the columns both tables share are copied, so a column added to one side does not break
    // the statement. An existing row with the same key is replaced instead of failing the post;
    // the bill type is then set from the argument.
    db.run(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %2 FROM AAAAAAS WHERE BillID = ?").arg(memoTable, memoCols), {billId});
    db.run(QStringLiteral("UPDATE %1 SET BillType = ? WHERE BillID = ?").arg(memoTable), {billType, billId});
    db.run(QStringLiteral("DELETE FROM AAAAAAS WHERE BillID = ?"), {billId});
    db.run(QStringLiteral("DELETE FROM AAAAABN WHERE BillID = ?"), {billId});
    db.run(QStringLiteral("DELETE FROM AAAAAAR WHERE BillID = ?"), {billId});
    db.run(QStringLiteral("DELETE FROM tv_pending WHERE BillID = ?"), {billId});
    // What a re-save kept to undo it is obsolete once the bill is posted: nothing may put the
    // draft back over the posted bill.
    dropBillSnapshots(db, billId);
}

// The books must be opened before the date matters: with the setting missing or other than "1" the
// bill is refused whatever its day.
int checkBooksAndDate(Db& db, const QString& date)
{
    if (setting(db, QStringLiteral("INIOVER")) != QLatin1String("1"))
        return kBooksClosed;
    return checkDate(db, date);
}

// Both references are optional. A blank one passes, while one that is named must be a live leaf of
// its tree; staff is tested first, so its code wins when both are bad.
int checkStaffAndDepartment(Db& db, const QString& person, const QString& branch)
{
    if (!person.isEmpty() && !isLiveLeaf(db, QStringLiteral("AAAAADG"), person))
        return kBadStaff;
    if (!branch.isEmpty() && !isLiveLeaf(db, QStringLiteral("AAAAABS"), branch))
        return kBadDepartment;
    return 0;
}

// Copies the entered money rows into the ledger under their own ids and answers their amounts as
// entered, without sign. postBillSteps turns these into the partner's counter lines, while
// bookLines later picks up the ledger rows themselves for the balances.
QList<double> bookEnteredMoney(Db& db, const EnteredMoneyBill& b)
{
    QList<double> amounts;
    const int period = monthOf(db, b.date);
    const QString cols = sharedColumnNames(db, QStringLiteral("AAAAAAR"), QStringLiteral("AAAAAAN")).join(QStringLiteral(", "));
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, Orientation, AccountID, SumTo FROM AAAAAAR WHERE BillID = ? "
                                                        "AND Orientation IN (1010, 1011) ORDER BY BillDetailID"),
                                         {b.id})) {
        const int orientation = v.value(1).toInt();
        QString account = v.value(2).toString().trimmed();
        // A row without an account falls back by its kind: 1011 to the discount account, 1010 to
        // cash.
        if (account.isEmpty())
            account = orientation == 1011 ? kDiscount : kCash;
        const double amount = v.value(3).toDouble();
        db.run(QStringLiteral("INSERT INTO AAAAAAN (%1) SELECT %1 FROM AAAAAAR WHERE BillDetailID = ?").arg(cols), {v.value(0)});
        // The copied row is then overwritten with the bill's values. Its amount gets two signs,
        // the side of the entry and the direction of the account, so -1 and 1 turn an entered 40
        // into -40. A client named on the row is kept; a blank one takes the bill's.
        db.run(QStringLiteral("UPDATE AAAAAAN SET BillType = ?, Date = ?, CompanyID = ?, Period = ?, AccountID = ?, SumTo = ?, "
                              "ClientID = CASE WHEN ClientID = '' THEN ? ELSE ClientID END, PersonID = ?, BranchID = ? "
                              "WHERE BillDetailID = ?"),
               {b.billType, b.date, b.company, period, account,
                billtypes::EntrySide(b.billType, orientation) * billtypes::AccountDirection(account) * amount, b.client, b.person,
                b.branch, v.value(0)});
        amounts << amount;
    }
    return amounts;
}

namespace {

PostOutcome postBillSteps(Db& db, const BillActor& who, qint64 billId, int flag590, bool bookCard, PoolSpreads& spreads)
{
    PostOutcome out;
    // Sets the code on the shared outcome and returns a copy, so the ware, client or store
    // involved must be put into out1 to out4 before the call.
    auto refuse = [&](int code) {
        out.code = code;
        return out;
    };
    const auto mr = db.rows(QStringLiteral("SELECT BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, projectid, "
                                           "CompanyID, StockID2, ifcheck FROM AAAAABG WHERE BillID = ?"),
                            {billId});
    // Draft 1 and 3 may be posted. A bill that does not exist gets the same answer as one already
    // posted.
    if (mr.isEmpty() || (mr[0].value(2).toInt() != 1 && mr[0].value(2).toInt() != 3))
        return refuse(kPosted);
    Master m;
    m.id = billId;
    m.billType = mr[0].value(1).toInt();
    m.draft = mr[0].value(2).toInt();
    m.date = mr[0].value(3).toString().trimmed();
    m.number = mr[0].value(4).toString();
    m.client = mr[0].value(5).toString().trimmed();
    m.person = mr[0].value(6).toString().trimmed();
    m.store = mr[0].value(7).toString().trimmed();
    m.branch = mr[0].value(8).toString().trimmed();
    m.company = mr[0].value(9).toString().trimmed();
    // Filled before the type is looked at, since stock, serials, lots and ledger lines further
    // down are all written under this company.
    if (m.company.isEmpty())
        m.company = who.companyId;
    if (isMoneyPostType(m.billType)) {
        // A settlement stored with the draft is checked again against what is open now.
        PostOutcome money = postMoneyBill(db, who, billId);
        // The check runs after the money bill has been booked, and only when that went well. An
        // excess turns the success into a refusal with the writes already made, so the caller must
        // act on the code.
        if (money.code == 0 && recheckSettlement(db, billId) != 0)
            money.code = kSettlementOver;
        return money;
    }
    if (m.billType == 181)
        return postVoucherBill(db, who, billId);
    if (!isPostableType(m.billType))
        return refuse(kNotPostable);
    const billtypes::BillTypeClass cls = billtypes::BillTypeClassOf(m.billType);
    const bool receivable = cls.side == QLatin1String("AR");
    const Settlement settle = settlementOf(m.billType);
    // The ordinary direction comes from the type's class. For a settlement it follows the side
    // instead: sold goods count as out and bought goods as in, although no stock moves.
    const bool settles = !settle.code.isEmpty();
    // A settlement carries a sale's sign when sold, a purchase's when bought.
    const bool goodsIn = settles ? !receivable : cls.stock == QLatin1String("IN");

    // 1, 2: opened books, the date.
    if (const int c = checkBooksAndDate(db, m.date))
        return refuse(c);
    // 3: the header's references; a stock-change head without a counterpart asks for none. The
    // off-book types name a stock type where others name the store.
    if (m.client.isEmpty() ? billtypes::NeedsClient(m.billType) : !isLiveLeaf(db, QStringLiteral("AAAAABY"), m.client)) {
        out.out2 = m.client;
        return refuse(kBadClient);
    }
    const QString storeTable = cls.lots == QLatin1String("OFFBOOK") ? QStringLiteral("AAAAADM") : QStringLiteral("AAAAAEO");
    if (!m.store.isEmpty() && !isLiveLeaf(db, storeTable, m.store)) {
        out.out4 = m.store;
        return refuse(kBadStore);
    }
    if (const int c = checkStaffAndDepartment(db, m.person, m.branch))
        return refuse(c);
    // An order row delivers at most what it holds (setting BillQtyNotOverOrder).
    if (const QString over = orderOverDelivered(db, m.id); !over.isEmpty()) {
        // The first row that asks for too much ends the post; the ware goes to out1 and the client
        // to out2.
        out.out1 = over;
        out.out2 = m.client;
        return refuse(kOverOrder);
    }

    if (isProductionType(m.billType)) {
        // Deferring has to come before the first move, or rows moved earlier would have their
        // pools spread one by one.
        spreads.defer();
        return postProduction(db, who, m, mr[0].value(11).toString().trimmed(), bookCard);
    }
    if (postedAsStockChange(m.billType)) {
        const StockChangeOutcome sc =
            postStockChange(db, {m.id, m.billType, m.date, m.client, m.person, m.store, mr[0].value(10).toString().trimmed(), m.branch,
                                 m.company, mr[0].value(11).toString().trimmed()});
        // The change routine reports through its own outcome, so its four detail fields are
        // carried over before refusing. On success its total goes to finishPost, which closes the
        // bill like any other posted here.
        if (sc.code != 0) {
            out.out1 = sc.out1;
            out.out2 = sc.out2;
            out.out3 = sc.out3;
            out.out4 = sc.out4;
            return refuse(sc.code);
        }
        if (const int c = finishPost(db, who, m, sc.total, bookCard))
            return refuse(c);
        return out;
    }

    spreads.defer();
    // 4: the rows, each checked before anything moves.
    QList<Row> goods, money;
    readRows(db, m.id, &goods, &money);
    // Shared by the rows of this bill alone, so a ware or store changed between two posts is read
    // afresh.
    GoodsRowLookups seen;
    for (Row& r : goods) {
        if (const int c = checkGoodsRow(db, m, r, settles, out, seen))
            return refuse(c);
        // The row's source is tested besides the holding below: the holding is one sum for partner
        // and ware, and could cover a row that takes more than its own source row has open.
        if (settles && exceedsOpenSourceRow(db, m.id, r.orderDetailId)) {
            out.out1 = r.ware;
            out.out2 = m.client;
            return refuse(kOverSource);
        }
    }

    // The movements, with their serials.
    const QSet<qint64> serialRows = serialRowsOf(db, m.id);
    // Both permissions are read once and hold for the whole bill, so its rows are judged alike.
    const bool negative = negativeStockAllowed(db);
    const bool zeroOut = zeroCostOutAllowed(db);
    PartnerStock partners(db);
    for (Row& r : goods) {
        if (settles) {
            // The settled units leave the partner's holding at its average; no stock moves.
            const PartnerStock::Key k{m.company, settle.code, m.client, r.ware};
            const double q = std::fabs(r.quantity), rq = std::fabs(r.referQuantity);
            // The small tolerance lets a holding of 5 that is off by a rounding trace be settled
            // in full, while 3 held against 5 settled is refused.
            if (partners.of(k).quantity + kEps < q) {
                out.out1 = r.ware;
                out.out2 = m.client;
                return refuse(kShort);
            }
            // The value has to be read before the units are taken off, because the average rests
            // on what is still held. A holding of 10 units worth 80 gives 32 for 4 units and keeps
            // 6 worth 48.
            r.cost = partners.valueOf(k, q);
            partners.add(k, {-q, -rq, -r.cost}, LogSource{m.id, r.detailId, m.billType, m.date});
            RowSerials rs{m.id, r.detailId, m.billType, r.ware, m.company, m.client, m.person, r.store, r.store, m.date,
                          r.strictSerial, q, 0};
            // Serials are routed for strict wares and for rows that have some entered; type 156
            // skips this step.
            if (m.billType != 156 && (r.strictSerial || serialRows.contains(r.detailId)))
                if (const int c = routeRowSerials(db, rs, &out.out2)) {
                    out.out1 = r.ware;
                    return refuse(c);
                }
            continue;
        }
        Movement mv = movementOf(m, r, goodsIn, negative, zeroOut);
        // The lot records its supplier on purchases coming in alone; a sale return leaves it
        // blank, as the client there is a buyer.
        mv.lot.supplier = goodsIn && !receivable ? m.client : QString();
        if (goodsIn) {
            if (receivable) {
                // A return carries a selling price, which says nothing of its worth in stock, so
                // the cost is looked up and must be set before the move takes it as its value.
                if (const int c = returnCost(db, m, r)) {
                    out.out1 = r.ware;
                    return refuse(c);
                }
                mv.sumTo = r.cost;
            } else {
                // A purchase enters stock at the row's TaxSumTo, the same figure that is summed
                // into the bill total below, so stock and payable agree.
                mv.sumTo = std::fabs(r.taxSumTo);
                r.cost = roundAmount(mv.sumTo);
            }
        }
        if (const int c = moveGoodsRow(db, m, r, mv, serialRows, out))
            return refuse(c);
        // Lets a test stop the process after one goods row has moved and before the next one does.
        faultPoint("post-between-moves");
    }

    // The posted rows: goods rows signed by direction, entered money rows by their effect.
    const QString group = cls.group;
    const QString rowTable = postedRowTable(group);
    // One sign serves the posted rows and the generated lines. The lot's own number is written
    // back just for goods coming in under a costing mode other than 0; a settlement has moved no
    // lot to take it from.
    const int sign = goodsIn ? 1 : -1;
    const QStringList cols = sharedColumnNames(db, QStringLiteral("AAAAAAR"), rowTable);
    for (const Row& r : goods)
        writePostedGoodsRow(db, rowTable, cols, m, r, sign, r.costingMode != 0 && goodsIn && !settles);
    // Rows taken from orders and lent bills deliver them.
    fulfilSources(db, m.id, 1);
    const int period = monthOf(db, m.date);
    // Books the entered rows and keeps their amounts for the partner lines. It has to stand before
    // bookLines, which sums the whole bill from the ledger.
    const QList<double> settled = bookEnteredMoney(db, {m.id, m.billType, m.date, m.client, m.person, m.branch, m.company});

    // The generated lines.
    QList<Line> lines;
    double total = 0, costTotal = 0;
    // The total is what the partner is charged and the cost what the goods are worth in stock;
    // both are gathered without sign and signed per line.
    for (const Row& r : goods) {
        total += std::fabs(r.taxSumTo);
        costTotal += r.cost;
    }
    total = roundAmount(total);
    // The partner: what the goods are worth less what was settled on the bill.
    const int partnerSign = (receivable == !goodsIn) ? 1 : -1;
    // The partner's balance rises on a sale and on a purchase, and falls on the return of either.
    // A sale of 100 with 40 paid gives lines of 100 and -40, so 60 stays open.
    const QString partnerAccount = receivable ? kReceivable : kPayable;
    lines << Line{partnerAccount, m.client, QString(), partnerSign * total};
    for (const double paid : settled)
        lines << Line{partnerAccount, m.client, QString(), -partnerSign * paid};
    // A sale of 100 that cost 70 books income 100, cost of sales 70 and stock -70. The return
    // books -100, -70 and 70.
    if (receivable) {
        // Sale: income, cost of sales and stock; a return the mirror.
        lines << Line{kIncome, QString(), QString(), -sign * total};
        for (const Row& r : goods) {
            lines << Line{kCostOfSales, QString(), r.ware, -sign * r.cost};
            // Goods settled from a holding left stock earlier, so their cost comes off the account
            // of the holding, with the client, instead of the stock account.
            if (settles)
                lines << Line{settle.account, m.client, r.ware, -r.cost};
            else
                lines << Line{kStockAccount, QString(), r.ware, sign * r.cost};
        }
    } else if (settles) {
        // The holding's value off the account that carried it; what is owed beyond it is margin.
        for (const Row& r : goods)
            lines << Line{settle.account, m.client, r.ware, -r.cost};
        // Bought goods held at 90 and billed at 100 book 100 payable, -90 on the holding's account
        // and -10 margin.
        lines << Line{kMargin, QString(), QString(), roundAmount(costTotal - total)};
    } else {
        for (const Row& r : goods)
            lines << Line{kStockAccount, QString(), r.ware, sign * r.cost};
        // A purchase return credited at 100 for goods that cost 90 books -100 payable, -90 stock
        // and 10 margin. A purchase coming in needs no such line, since its cost is its amount.
        if (!goodsIn)
            lines << Line{kMargin, QString(), QString(), roundAmount(total - costTotal)};
    }
    // What emptied lots left leaves stock against the cost of sales.
    for (const Row& r : goods)
        if (std::fabs(r.residue) > kEps) {
            // A residue of 0.02 books -0.02 on stock and 0.02 on cost of sales. Where the ware
            // already has a line on the account, bookLines adds the two together.
            lines << Line{kStockAccount, QString(), r.ware, -r.residue};
            lines << Line{kCostOfSales, QString(), r.ware, r.residue};
        }
    bookLines(db, m, period, lines);

    // The purchase price goes back to the ware when the operator may write it.
    if (flag590 == 1 && goodsIn && !receivable && (m.billType == 112 || m.billType == 122 || m.billType == 224)) {
        for (const Row& r : goods) {
            // The row's own TaxPrice comes first; without one the unit price is worked out, so 120
            // for 10 units gives 12.
            const double unit = r.taxPrice > kEps ? r.taxPrice
                : std::fabs(r.quantity) > kEps ? std::fabs(r.taxSumTo) / std::fabs(r.quantity) : 0;
            // SQL reads the right-hand sides from the row before the update, so the old price
            // reaches the history. With a ware on two rows at 10 and 12, the price ends at 12 and
            // the history at 10.
            db.run(QStringLiteral("UPDATE AAAAAFT SET IntoPriceHis = IntoPrice, IntoPrice = ? WHERE SelfID = ?"), {unit, r.ware});
        }
    }

    // This must come last: the draft rows and serials read by the steps above are gone after it.
    if (const int c = finishPost(db, who, m, total, bookCard))
        return refuse(c);
    return out;
}

} // namespace

PostOutcome postBill(Db& db, const BillActor& who, qint64 billId, int flag590, bool bookCard)
{
    // A moving-average pool is spread over its lots once, after the bill's last row, and after a
    // refusal too, so the lots stand as a spread leaves them whatever the caller does next.
    PoolSpreads spreads(db);
    const PostOutcome out = postBillSteps(db, who, billId, flag590, bookCard, spreads);
    // The outcome is held before the spread and returned unchanged, so a refusal keeps its code.
    // Within postBillSteps just the production and the goods paths defer; the other types arrive
    // here without having done so.
    spreads.finish();
    return out;
}

} // namespace tarvo::engine
