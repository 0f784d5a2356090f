/*
 * Posts bills that change stock outside plain buying and selling: postStockChange reads a draft's
 * goods rows, checks them before anything moves, then row by row moves the stock, the partner
 * holdings and the serials. Afterwards it copies the rows to the posted table and books their
 * ledger lines. The values found while moving are kept on each Row and feed the later steps, so
 * the order of the passes matters. Serials follow a Route chosen by bill type and leave a log,
 * which reverseStockChangeSerials reads to take them back. A refusal can come after earlier rows
 * have been written, and nothing here undoes them.
 */
#include "StockChange.h"
#include "BillIds.h"
#include "DraftCopies.h"
#include "PartnerStock.h"
#include "Posting.h"
#include "PostingMoney.h"
#include "PostingSteps.h"
#include "ServiceCall.h"
#include "SourceRows.h"
#include "StockMoves.h"
#include "BillTypes.h"
#include <algorithm>
#include <QDate>
#include <QHash>
#include <QSet>
#include <cmath>

namespace tarvo::engine {

namespace {

using namespace postcode;

// Tolerance for quantities and amounts held as doubles. A quantity below it counts as zero, and a
// test such as held + kEps < wanted lets a holding of 2.9999999999 cover a row of 3.
constexpr double kEps = 1e-9;

// The first five characters of an account id are its root, which natureOf reads: both of these
// accounts lie under debit roots, so a positive line raises them on the debit side.
const QString kStockAccount = QStringLiteral("0000100001");
const QString kCostOfSales = QStringLiteral("0000400001");

// A key that is not in the table comes back unchanged, so a type whose counter is already an
// account id passes straight through, and an empty counter stays empty, which postStockChange
// takes as nothing to check.
QString counterAccount(const QString& key)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("ENT-O"), QStringLiteral("0000100008")}, {QStringLiteral("ENT-I"), QStringLiteral("0000200003")},
        {QStringLiteral("BRW"), QStringLiteral("0000200002")},   {QStringLiteral("LND"), QStringLiteral("0000100006")},
        {QStringLiteral("MRG"), QStringLiteral("0000500002")},   {QStringLiteral("EXP"), QStringLiteral("0000400003")},
        {QStringLiteral("OTH"), QStringLiteral("0000300003")},
    };
    return keys.value(key, key);
}

} // namespace

// Finds the account booked against stock. A fixed key is translated at once; an "HDR:" key tries
// the head's account, then the type's setting, then the key's own default. Posting calls this once
// for the leaf check and again for the lines, so both must see the same head account and settings.
QString stockChangeCounter(Db& db, int billType, const QString& headerAccount)
{
    const billtypes::BillTypeClass cls = billtypes::BillTypeClassOf(billType);
    // The materials of a service visit are an expense, whatever the head says.
    const bool service = billType == kServiceCallType;
    // Only the part before the first slash counts. A service bill gets the header form of the
    // expense key, which skips the head below but still lets the setting StockChangeAccount179
    // replace the default.
    const QString key = service ? QStringLiteral("HDR:EXP") : cls.counter.section(QLatin1Char('/'), 0, 0);
    if (!key.startsWith(QLatin1String("HDR:")))
        return counterAccount(key);
    // Position 14 carries the head's account where the form shows one, a check flag where it
    // does not: only an account of the tree counts as the head's.
    const QString head = headerAccount.trimmed();
    if (!service && !head.isEmpty() && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ?"), {head}).isValid())
        return head;
    // The type's own default, a setting seeded with a leaf; without one the key's account.
    const QVariant own = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"),
                                   {QStringLiteral("StockChangeAccount%1").arg(billType)});
    // A setting that is present but blank is treated as missing, so clearing it brings back the
    // default.
    if (own.isValid() && !own.toString().trimmed().isEmpty())
        return own.toString().trimmed();
    // Drops the four characters of "HDR:", so "HDR:EXP" looks up "EXP" and gives 0000400003.
    return counterAccount(key.mid(4));
}

namespace {

// +1 on the debit roots (assets, expenses, cost), -1 on the others.
int natureOf(const QString& account)
{
    // Ledger lines are signed by the account's own nature, not as debit and credit, so a counter
    // line is the stock line times minus this. A receipt of 100 against 0000200003 gives +100
    // there, because a liability grows; against 0000100008 it gives -100, because another asset
    // shrinks.
    const QString root = account.left(5);
    return root == QLatin1String("00001") || root == QLatin1String("00004") || root == QLatin1String("00006") ? 1 : -1;
}

// Chooses the branch of postStockChange. In and Out move goods one way; Stores, Position and Batch
// draw from one lot and put into another; OffIn and OffOut touch the off-book rows alone; Reprice
// changes the value of a partner holding and Value the value of stock, neither with any quantity.
enum class Kind { In, Out, Stores, Position, Batch, OffIn, OffOut, Reprice, Value };

Kind kindOf(int t)
{
    switch (t) {
    case 136: case 222: case 137: case 223: return Kind::Stores;
    case 138: case 150: return Kind::Value;
    case 143: return Kind::Position;
    case 195: return Kind::Batch;
    case 139: case 232: return Kind::OffIn;
    case 140: case 231: return Kind::OffOut;
    case 154: case 158: return Kind::Reprice;
    default: break;
    }
    // A type not named above goes by its class: the text "IN" makes it a receipt and anything else
    // an issue, so a new type whose class says neither will draw stock.
    return billtypes::BillTypeClassOf(t).stock == QLatin1String("IN") ? Kind::In : Kind::Out;
}

// These four types handle goods that belong to a customer. They are kept under stock type 1, move
// without value under costing mode 0, and may not drive stock negative even where the settings
// allow it for other goods.
bool isRepair(int t) { return t >= 167 && t <= 170; }

// Where a serial is: a store (AAAAAEW), a partner place of AAAACDT, consigned out to the client
// (AAAACDV, under the store it left), or outside (None). Off: the off-book rows keep no places;
// their serials are only logged. Stay: it stays in its store, only its mark changes.
enum class Place { None, Store, Lent, AtMaker, Consigned, Off, Stay };

// Meant for Lent and AtMaker alone: any other place would come back as the maker's code, so
// callers must rule the others out first.
QString placeCode(Place p) { return p == Place::Lent ? holding::kLent : holding::kAtMaker; }

struct Route
{
    // The serial must be found at the first place and is removed from it, then entered at the
    // second. With None as the first, it must not be located anywhere yet.
    Place from = Place::None, to = Place::None;
    QString need = {}, add = {}, drop = {}; // marks beside AAAAAEW (AAAACDT codes)
    bool unmarked = false;   // own stock leaving: a marked serial is not ours to take
    bool anyOwner = false;   // the mark is another client's (the customer of goods at a maker)
};

// The types named by number come first because their goods go to or come from a partner or carry a
// mark, which the kind alone can't tell. The rest follow their kind, and whatever is left there
// gets the Off route, which only logs.
Route routeOf(int t)
{
    using P = Place;
    switch (t) {
    case 161: return {.from = P::None, .to = P::Store, .add = holding::kBorrowed};
    case 162: return {.from = P::Store, .to = P::None, .need = holding::kBorrowed, .drop = holding::kBorrowed};
    case 164: return {.from = P::Store, .to = P::Lent, .unmarked = true};
    case 165: return {.from = P::Lent, .to = P::Store};
    case 167: return {.from = P::None, .to = P::Store, .add = holding::kRepairIn};
    case 168: return {.from = P::Store, .to = P::None, .need = holding::kRepairIn, .drop = holding::kRepairIn};
    // The client on a bill to or from the maker is not the customer the repair mark was made for,
    // hence anyOwner. The mark is neither dropped nor added on these two trips, so it is still
    // there when 168 hands the goods back and needs it.
    case 169: return {.from = P::Store, .to = P::AtMaker, .need = holding::kRepairIn, .anyOwner = true};
    case 170: return {.from = P::AtMaker, .to = P::Store, .need = holding::kRepairIn, .anyOwner = true};
    case 151: return {.from = P::Store, .to = P::Consigned, .unmarked = true};
    case 152: return {.from = P::Consigned, .to = P::None};
    case 153: return {.from = P::Consigned, .to = P::Store};
    // Dropping the borrowed mark turns the serial into own stock where it stands. Until then an
    // ordinary issue refuses it, since those routes ask for unmarked serials.
    case 163: return {.from = P::Stay, .to = P::Stay, .need = holding::kBorrowed, .drop = holding::kBorrowed};
    case 166: return {.from = P::Lent, .to = P::None};
    default: break;
    }
    switch (kindOf(t)) {
    case Kind::In: return {.from = P::None, .to = P::Store};
    case Kind::Out: return {.from = P::Store, .to = P::None, .unmarked = true};
    case Kind::Stores: case Kind::Position: case Kind::Batch: return {.from = P::Store, .to = P::Store};
    default: break;
    }
    return {.from = P::Off, .to = P::Off};
}

// Turns a route round for a reversal: places swap, and marks that were added are dropped and the
// other way about. The unmarked flag is not carried over, so a route taken backwards does not make
// that test.
Route inverse(const Route& r)
{
    Route i;
    i.from = r.to;
    i.to = r.from;
    i.add = r.drop;
    i.drop = r.add;
    // A mark the forward route added must still be there to be taken off. One it dropped is about
    // to be put back, so it can't be asked for. A mark that was merely required is required again.
    // Type 161 turned round thus becomes store to outside, needing and dropping the borrowed mark,
    // which is the route of 162.
    i.need = !r.add.isEmpty() ? r.add : (!r.drop.isEmpty() ? QString() : r.need);
    i.anyOwner = r.anyOwner;
    return i;
}

// One serial taken along a route.
struct SerialStep
{
    // routeRowSerials fills this struct by position, and eight strings stand in a row here.
    // Reordering them still compiles but would swap, say, client and person without a warning.
    QString serial, memo, ware, company, client, person, storeFrom, storeTo;
    qint64 indexId = 0;
    qint64 billId = 0, detailId = 0;
    int billType = 0;
    QString date;
};

bool atStore(Db& db, const SerialStep& s, const QString& store)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEW WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND CompanyID = ?"),
                     {s.serial, s.ware, store, s.company})
        .isValid();
}

// The code is a holding code kept in the StockID column, so one table serves both for places
// (lent, at the maker) and for marks (borrowed, in repair). The client must match as well.
bool atPartner(Db& db, const SerialStep& s, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAACDT WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND ClientID = ? "
                                    "AND CompanyID = ?"),
                     {s.serial, s.ware, code, s.client, s.company})
        .isValid();
}

// The store is left out of the test: a consigned serial is found by its client, whichever store it
// was consigned from.
bool consigned(Db& db, const SerialStep& s)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAACDV WHERE SerialNo = ? AND WareID = ? AND ClientID = ? AND CompanyID = ?"),
                     {s.serial, s.ware, s.client, s.company})
        .isValid();
}

// Neither client nor company is compared, so a mark made for anybody stops the serial from leaving
// as own stock.
bool markedAtAll(Db& db, const SerialStep& s)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAACDT WHERE SerialNo = ? AND WareID = ? AND StockID IN (?, ?)"),
                     {s.serial, s.ware, holding::kBorrowed, holding::kRepairIn})
        .isValid();
}

// Looks across stores, consignments and partner places without regard to company or client, so a
// serial of a ware can't be brought in while it is held elsewhere. The borrowed and repair codes
// are left out because they are marks beside a store row and not places of their own.
bool located(Db& db, const SerialStep& s)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEW WHERE SerialNo = ?1 AND WareID = ?2 UNION ALL SELECT 1 FROM AAAACDV "
                                    "WHERE SerialNo = ?1 AND WareID = ?2 UNION ALL SELECT 1 FROM AAAACDT WHERE SerialNo = ?1 AND "
                                    "WareID = ?2 AND StockID IN (?3, ?4)"),
                     {s.serial, s.ware, holding::kLent, holding::kAtMaker})
        .isValid();
}

// Tag 3 is a serial leaving, 2 one arriving, and 4 one that stays in its store or moves outside
// the stock. A reversal rebuilds the way back from the tag and store written here, so changing
// either for a move changes how it is undone.
void logSerial(Db& db, const SerialStep& s, const QString& store, int tag)
{
    db.run(QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Memo, Tag, BillType, WareID, ClientID, StockID, PersonID, "
                          "CompanyID, BillDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {s.billId, s.detailId, s.serial, s.memo, tag, s.billType, s.ware, s.client, store, s.person, s.company, s.date.left(10)});
}

// The marks the route drops and adds beside the serial.
void remark(Db& db, const Route& r, const SerialStep& s)
{
    // Marks are kept per client, so the bill's client must be the one the mark was made for; a
    // delete for another client would remove nothing.
    if (!r.drop.isEmpty())
        db.run(QStringLiteral("DELETE FROM AAAACDT WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND ClientID = ? AND CompanyID = ?"),
               {s.serial, s.ware, r.drop, s.client, s.company});
    if (!r.add.isEmpty())
        db.run(QStringLiteral("INSERT INTO AAAACDT (SerialNo, WareID, StockID, CompanyID, ClientID, Memo) VALUES (?, ?, ?, ?, ?, ?)"),
               {s.serial, s.ware, r.add, s.company, s.client, s.memo});
}

// Takes one serial along the route: checks where it is, moves it, logs it. 0, -51 or -52.
int takeSerial(Db& db, const Route& r, const SerialStep& s)
{
    // Nothing is checked here: the serial is logged at the given store whether or not it is known
    // anywhere.
    if (r.from == Place::Off) {
        logSerial(db, s, s.storeFrom, 4);
        return 0;
    }
    if (r.from == Place::Stay) {
        // The goods stay where they are; the serial must be in a store of the company.
        const QVariant store = db.scalar(QStringLiteral("SELECT StockID FROM AAAAAEW WHERE SerialNo = ? AND WareID = ? AND CompanyID = ?"),
                                         {s.serial, s.ware, s.company});
        // The store is looked up instead of taken from the row, and the log gets the store found.
        // For type 163 the client's borrowed mark must be present too; its reversal has no such
        // need, since it puts the mark back.
        if (!store.isValid() || (!r.need.isEmpty() && !atPartner(db, s, r.need)))
            return kSerialMissing;
        logSerial(db, s, store.toString(), 4);
        remark(db, r, s);
        return 0;
    }
    // Where it must be.
    if (r.from == Place::None) {
        if (located(db, s))
            return kSerialInStock;
    } else if (r.from == Place::Store       ? !atStore(db, s, s.storeFrom)
               : r.from == Place::Consigned ? !consigned(db, s)
                                            : !atPartner(db, s, placeCode(r.from))) {
        // Each place has its own table to look in: AAAAAEW for a store, AAAACDV for a consignment,
        // AAAACDT under the place code for goods lent or at the maker.
        return kSerialMissing;
    }
    // With anyOwner the query leaves out the client, as the mark was made for somebody other than
    // the bill's client; otherwise the bill's own client must hold it.
    if (!r.need.isEmpty()
        && !(r.anyOwner ? db.scalar(QStringLiteral("SELECT 1 FROM AAAACDT WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND "
                                                   "CompanyID = ?"),
                                    {s.serial, s.ware, r.need, s.company})
                              .isValid()
                        : atPartner(db, s, r.need)))
        return kSerialMissing;
    if (r.unmarked && markedAtAll(db, s))
        return kSerialMissing;
    // The move.
    const bool sameStore = r.from == Place::Store && r.to == Place::Store && s.storeFrom == s.storeTo;
    // A change of position or batch inside one store leaves the serial's row in place and points
    // it at the new lot. It is logged once with tag 4, which a reversal reads as both the store
    // left and the store reached, so it takes this branch again.
    if (sameStore) {
        db.run(QStringLiteral("UPDATE AAAAAEW SET IndexID = ? WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND CompanyID = ?"),
               {s.indexId, s.serial, s.ware, s.storeFrom, s.company});
        logSerial(db, s, s.storeFrom, 4);
    } else {
        // The memo kept with the serial travels with it and wins over the one on the bill, which
        // is used when nothing was kept. It has to be read before the delete, as the row holding
        // it goes away.
        QString memo = s.memo;
        if (r.from == Place::Store) {
            memo = db.scalar(QStringLiteral("SELECT Memo FROM AAAAAEW WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND CompanyID = ?"),
                             {s.serial, s.ware, s.storeFrom, s.company})
                       .toString();
            db.run(QStringLiteral("DELETE FROM AAAAAEW WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND CompanyID = ?"),
                   {s.serial, s.ware, s.storeFrom, s.company});
            logSerial(db, s, s.storeFrom, 3);
        } else if (r.from == Place::Consigned) {
            // Leaving the client for good, it is logged at the store it was consigned from, as a
            // movement outside the stock (4): it left that store's stock when it was consigned.
            const QString from = db.scalar(QStringLiteral("SELECT StockID FROM AAAACDV WHERE SerialNo = ? AND WareID = ? AND "
                                                          "ClientID = ? AND CompanyID = ?"),
                                           {s.serial, s.ware, s.client, s.company})
                                     .toString();
            memo = db.scalar(QStringLiteral("SELECT Memo FROM AAAACDV WHERE SerialNo = ? AND WareID = ? AND ClientID = ? AND CompanyID = ?"),
                             {s.serial, s.ware, s.client, s.company})
                       .toString();
            db.run(QStringLiteral("DELETE FROM AAAACDV WHERE SerialNo = ? AND WareID = ? AND ClientID = ? AND CompanyID = ?"),
                   {s.serial, s.ware, s.client, s.company});
            // On the way back into a store no departure is logged, because the arrival below
            // already records the move.
            if (r.to == Place::None)
                logSerial(db, s, from, 4);
        } else if (r.from != Place::None) {
            db.run(QStringLiteral("DELETE FROM AAAACDT WHERE SerialNo = ? AND WareID = ? AND StockID = ? AND ClientID = ? AND CompanyID = ?"),
                   {s.serial, s.ware, placeCode(r.from), s.client, s.company});
            // Goods that leave a partner for good have no store, so the place code is logged in
            // its stead. When goods return to a store, the arrival row is enough.
            if (r.to == Place::None)
                logSerial(db, s, placeCode(r.from), 3);
        }
        // An empty memo at the old place falls back to the bill's, so text entered now isn't lost.
        if (memo.isEmpty())
            memo = s.memo;
        if (r.to == Place::Store) {
            db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) VALUES (?, ?, ?, ?, ?, ?)"),
                   {s.serial, s.ware, s.storeTo, s.company, memo, s.indexId});
            logSerial(db, s, s.storeTo, 2);
        } else if (r.to == Place::Consigned) {
            // Stock type 1, consigned out: the consignment queries list a client's serials by it.
            db.run(QStringLiteral("INSERT INTO AAAACDV (SerialNo, WareID, StockID, CompanyID, ClientID, Memo, StockType) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 1)"),
                   {s.serial, s.ware, s.storeTo.isEmpty() ? s.storeFrom : s.storeTo, s.company, s.client, memo});
            // Arriving from outside (a settlement reversed), it is logged where it was consigned
            // from, outside the stock as the settlement was.
            if (r.from == Place::None)
                logSerial(db, s, s.storeTo.isEmpty() ? s.storeFrom : s.storeTo, 4);
        } else if (r.to != Place::None) {
            db.run(QStringLiteral("INSERT INTO AAAACDT (SerialNo, WareID, StockID, CompanyID, ClientID, Memo) VALUES (?, ?, ?, ?, ?, ?)"),
                   {s.serial, s.ware, placeCode(r.to), s.company, s.client, memo});
            // The counterpart of the departure logged with the place code: undoing a 166 brings
            // the serial back from outside to Lent and logs it as arrived under that code.
            if (r.from == Place::None)
                logSerial(db, s, placeCode(r.to), 2);
        }
    }
    // Marks change after the move, once the checks have passed, so a refused serial keeps the
    // marks it had.
    remark(db, r, s);
    return 0;
}

struct Row
{
    // One goods row of the draft. The fields as far as zeroCostConfirmed are read from the table,
    // apart from an empty store filled in from the head by the checks; the rest are worked out
    // while checking and moving, and the posted copy and the ledger lines rely on them.
    qint64 detailId = 0, wareNumber = 0, oldWareNumber = 0, orderDetail = 0, orderMaster = 0;
    QString ware, store, store2, position, position2, client;
    QString block, produce, overdue, germ, inspect;
    double quantity = 0, referQuantity = 0, sumTo = 0, taxSumTo = 0, costPrice = 0;
    bool zeroCostConfirmed = false;
    // Filled by the checks and the movements.
    int costingMode = 0;
    // Set from the ware: the row must then name exactly as many serials as its quantity.
    bool strictSerial = false;
    QString from, to;    // stores goods leave and reach (the same store for one-way types)
    double value = 0;    // the value moved, positive
    double holdingValue = 0; // 162, 157: the holding's value returned
    double priced = 0;   // 137, 223: the value brought in at the bill's price
    double before = 0;   // 138: the value of the row's quantity before the adjustment
    // Value that emptied lots left behind when goods were drawn. It is booked out of stock against
    // the cost of sales, apart from the row's own value.
    double residue = 0;
    qint64 lotIn = 0;    // the lot goods reached
};

// The key of the lot a row works on. Store and position are passed in because a transfer needs two
// keys from one row.
LotKey lotOf(const StockChangeBill& b, const Row& r, const QString& store, const QString& position)
{
    LotKey k;
    k.company = b.company;
    k.ware = r.ware;
    k.store = store;
    k.position = position;
    // Stock type 1 keeps a customer's repair goods apart from own stock of the same ware in the
    // same store; the cost allocation of type 150 reads stock type 0 only.
    k.stockType = isRepair(b.billType) ? 1 : 0;
    // -9999 on a row stands for no lot number here, the same as 0.
    k.wareNumber = r.wareNumber == -9999 ? 0 : r.wareNumber;
    k.blockNumber = r.block;
    k.produceDate = r.produce;
    k.overdueDate = r.overdue;
    k.germNumber = r.germ;
    k.inspectNo = r.inspect;
    return k;
}

// The amount is signed by the account's own nature, so a positive one raises the account whichever
// side it lies on.
struct Line
{
    QString account, client, ware;
    double sumTo = 0;
};

// The generated lines: one block of row ids, each line's balances.
void bookLines(Db& db, const StockChangeBill& b, const QList<Line>& all)
{
    // Amounts are rounded first, and lines that come to zero are dropped, so goods moved without
    // value leave no empty ledger rows. If none remain, no ids are used up either.
    QList<Line> lines;
    for (const Line& l : all)
        if (std::fabs(roundAmount(l.sumTo)) > kEps)
            lines << Line{l.account, l.client, l.ware, roundAmount(l.sumTo)};
    if (lines.isEmpty())
        return;
    const int period = posting::monthOf(db, b.date);
    const qint64 first = nextDetailId(db);
    // Reserves the whole block of ids in one step by setting the counter to the last one used:
    // starting at 501 with three lines, it ends at 503.
    db.run(QStringLiteral("UPDATE tv_counter SET Value = ? WHERE Name = 'BillDetailID'"), {first + lines.size() - 1});
    // Each account's (and client's) balances move once for the bill, by the sum of its lines, as
    // the posting of the other bills moves them: a bill's many rows mostly share two accounts.
    struct Sum
    {
        QString account, client;
        double sumTo = 0;
    };
    std::vector<Sum> sums;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, ClientID, PersonID, "
                              "BranchID, WareID, SumTo, Orientation, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
               {first + i, b.id, b.billType, b.date, period, l.account, l.client, b.person, b.branch, l.ware, l.sumTo, b.company});
        // The ware is left out of this key, since balances are moved per account and client. Two
        // rows of 60 and 40 against stock write two ledger rows but move the stock account once by
        // 100.
        auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& x) { return x.account == l.account && x.client == l.client; });
        if (it == sums.end())
            sums.push_back({l.account, l.client, l.sumTo});
        else
            it->sumTo = roundAmount(it->sumTo + l.sumTo);
    }
    for (const Sum& x : sums)
        applyLineBalance(db, b.company, period, x.account, x.client, x.sumTo);
}

} // namespace

bool isStockChangeType(int billType)
{
    return billtypes::BillTypeClassOf(billType).form == QLatin1String("SC");
}

// Adds the types whose class may name another form but whose stock still moves through
// postStockChange. A type added here also needs its place in kindOf, in routeOf where it has a
// route of its own, and in the switch that makes the ledger lines.
bool postedAsStockChange(int billType)
{
    return isStockChangeType(billType) || (billType >= 137 && billType <= 138) || billType == 150 || billType == 151
        || billType == 153 || billType == 155 || billType == 157 || billType == 223 || billType == kServiceCallType;
}

// The three types added here settle goods that are consigned, borrowed or lent, and each has its
// own route in routeOf.
bool hasSerialRoute(int billType)
{
    return postedAsStockChange(billType) || billType == 152 || billType == 163 || billType == 166;
}

// True when the bill takes more from a source row than is still open. It adds up the bill's rows
// drawing on that source, so splitting the quantity doesn't get past it: with 10 sent out and 4
// already back, two rows of 4 ask for 8 of the 6 left.
bool exceedsOpenSourceRow(Db& db, qint64 billId, qint64 sourceDetail)
{
    if (sourceDetail <= 0)
        return false;
    const double quantity = db.scalar(QStringLiteral("SELECT COALESCE(SUM(abs(Quantity)), 0) FROM AAAAAAR WHERE BillID = ? AND "
                                                     "OrderDetailID = ? AND WareID <> ''"),
                                      {billId, sourceDetail})
                                .toDouble();
    // Sources that are not posted, or are of another type, yield no row, and the answer is then
    // false: the limit applies to these six types alone.
    const auto src = db.rows(QStringLiteral("SELECT abs(T.Quantity) - T.ToQuantity FROM AAAAAAT T JOIN AAAAABG M ON M.BillID = T.BillID "
                                            "WHERE T.BillDetailID = ? AND M.Draft = 2 AND M.BillType IN (151, 155, 161, 164, 167, 168)"),
                             {sourceDetail});
    return !src.isEmpty() && std::fabs(quantity) > src[0].value(0).toDouble() + kEps;
}

namespace {

// The serials of a row moved from one store to another at once: every one must be in the store
// it leaves (else false, nothing written, and the caller takes them one by one to find the one at
// fault); each is logged leaving (3), moved keeping its memo (the row's where it has none) and
// logged arriving (2), one statement per table for the row however many serials it has.
bool moveSerialsBetweenStores(Db& db, const RowSerials& r, const QList<QVariantList>& serials)
{
    // Names are compared without regard to case, so two spellings that differ only in that count
    // as a repeat and go to the one at a time path.
    QSet<QString> seen;
    for (const QVariantList& s : serials) {
        const QString serial = s.value(0).toString().trimmed();
        // Named twice, or blank: the one at a time path says what it makes of that.
        if (serial.isEmpty() || seen.contains(serial.toLower()))
            return false;
        seen.insert(serial.toLower());
    }
    static const QString rowSerials = QStringLiteral("SELECT TRIM(SerialNo) FROM AAAAABN WHERE BillID = ?1 AND LineNumber = ?2");
    const int there = db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABN N WHERE N.BillID = ?1 AND N.LineNumber = ?2 AND EXISTS "
                                               "(SELECT 1 FROM AAAAAEW W WHERE W.SerialNo = TRIM(N.SerialNo) AND W.WareID = ?3 AND "
                                               "W.StockID = ?4 AND W.CompanyID = ?5)"),
                                {r.billId, r.detailId, r.ware, r.storeFrom, r.company})
                          .toInt();
    // Fewer found than named means at least one serial is elsewhere. This test stands before the
    // first write, which is what lets the caller start over serial by serial.
    if (there != serials.size())
        return false;
    const QString log = QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Memo, Tag, BillType, WareID, ClientID, StockID, "
                                       "PersonID, CompanyID, BillDate) SELECT ?1, ?2, TRIM(SerialNo), Memo, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10 "
                                       "FROM AAAAABN WHERE BillID = ?1 AND LineNumber = ?2 ORDER BY ID");
    const QString date = r.date.left(10);
    db.run(log, {r.billId, r.detailId, 3, r.billType, r.ware, r.client, r.storeFrom, r.person, r.company, date});
    // The store left is part of the condition, so a row of the same serial in another store is not
    // touched. IndexID gets the lot the goods reached, so the stock move must have been made
    // before.
    db.run(QStringLiteral("UPDATE AAAAAEW SET StockID = ?4, IndexID = ?6, Memo = CASE WHEN length(Memo) = 0 THEN COALESCE((SELECT "
                          "N.Memo FROM AAAAABN N WHERE N.BillID = ?1 AND N.LineNumber = ?2 AND TRIM(N.SerialNo) = AAAAAEW.SerialNo "
                          "ORDER BY N.ID LIMIT 1), '') ELSE Memo END WHERE WareID = ?3 AND StockID = ?5 AND CompanyID = ?7 AND "
                          "SerialNo IN (")
               + rowSerials + QStringLiteral(")"),
           {r.billId, r.detailId, r.ware, r.storeTo, r.storeFrom, r.lotIn, r.company});
    db.run(log, {r.billId, r.detailId, 2, r.billType, r.ware, r.client, r.storeTo, r.person, r.company, date});
    return true;
}

} // namespace

// Takes a row's serials along the type's route. Returns 0 or a refusal code; the serial is filled
// in only when one particular serial is at fault, not when the count is wrong. Serials taken
// before the faulty one stay written, and the caller must deal with them.
int routeRowSerials(Db& db, const RowSerials& r, QString* serial)
{
    const auto serials = db.rows(QStringLiteral("SELECT SerialNo, Memo FROM AAAAABN WHERE BillID = ? AND LineNumber = ? ORDER BY ID"),
                                 {r.billId, r.detailId});
    // A strict ware with quantity 3 and two serials is refused, and so is a fractional quantity,
    // which no count can match.
    if (r.strict && std::fabs(double(serials.size()) - std::fabs(r.quantity)) > kEps)
        return kSerialCount;
    const Route route = routeOf(r.billType);
    // A plain move between two stores, the most serials a bill moves, goes set-wise.
    if (route.from == Place::Store && route.to == Place::Store && route.need.isEmpty() && route.add.isEmpty() && route.drop.isEmpty()
        && !route.unmarked && r.storeFrom != r.storeTo && !serials.isEmpty() && moveSerialsBetweenStores(db, r, serials))
        return 0;
    for (const QVariantList& s : serials) {
        // Filled by position, so the order must be that of the fields of SerialStep.
        SerialStep step{s.value(0).toString().trimmed(), s.value(1).toString(), r.ware, r.company, r.client, r.person, r.storeFrom,
                        r.storeTo, r.lotIn, r.billId, r.detailId, r.billType, r.date};
        if (step.serial.isEmpty())
            continue;
        if (const int c = takeSerial(db, route, step)) {
            *serial = step.serial;
            return c;
        }
    }
    return 0;
}

namespace {

// The statement that copies a draft row (?10) into the posted rows with the values posting gives
// it: the type, date, company and stores (?1-?5), the quantities and amounts signed by the
// direction ?6 (a reprice, ?7, keeps its amounts as entered), the cost ?8 and the department ?9
// where the row has none. One insert, so the row and its indexes are written once. Made once per
// schema version.
QString postedRowCopy(Db& db)
{
    // Only columns present in both tables are copied, so a column added to one of them alone
    // doesn't break the insert.
    const QStringList shared = sharedColumnNames(db, QStringLiteral("AAAAAAR"), QStringLiteral("AAAAAAT"));
    static const QList<std::pair<QString, QString>> kSet = {
        {QStringLiteral("BillType"), QStringLiteral("?1")},
        {QStringLiteral("Date"), QStringLiteral("?2")},
        {QStringLiteral("CompanyID"), QStringLiteral("?3")},
        {QStringLiteral("StockID"), QStringLiteral("?4")},
        {QStringLiteral("StockID2"), QStringLiteral("?5")},
        {QStringLiteral("Quantity"), QStringLiteral("?6 * abs(Quantity)")},
        {QStringLiteral("ReferQuantity"), QStringLiteral("?6 * abs(ReferQuantity)")},
        {QStringLiteral("SumTo"), QStringLiteral("CASE WHEN ?7 THEN SumTo ELSE ?6 * abs(SumTo) END")},
        {QStringLiteral("TaxSumTo"), QStringLiteral("CASE WHEN ?7 THEN TaxSumTo ELSE ?6 * abs(TaxSumTo) END")},
        {QStringLiteral("DiscountSumTo"), QStringLiteral("CASE WHEN ?7 THEN DiscountSumTo ELSE ?6 * abs(DiscountSumTo) END")},
        {QStringLiteral("TaxAtion"), QStringLiteral("CASE WHEN ?7 THEN TaxAtion ELSE ?6 * abs(TaxAtion) END")},
        {QStringLiteral("CostSumTo"), QStringLiteral("?8")},
        {QStringLiteral("BranchID"), QStringLiteral("CASE WHEN BranchID = '' THEN ?9 ELSE BranchID END")},
    };
    return db.fromSchema(QStringLiteral("postedRowCopy"), [&](Db&) {
        // Both tables have every bill row column: each is copied, or made from the draft's value.
        QStringList values;
        // One value is added for each shared column, so the nth expression fills the nth column.
        // Names are compared without case because SQL column names ignore it; a column without an
        // entry in kSet is copied as it stands.
        for (const QString& c : shared) {
            QString value = c;
            for (const auto& [name, expr] : kSet)
                if (c.compare(name, Qt::CaseInsensitive) == 0)
                    value = expr;
            values << value;
        }
        return QStringLiteral("INSERT INTO AAAAAAT (%1) SELECT %2 FROM AAAAAAR WHERE BillDetailID = ?10")
            .arg(shared.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    });
}

} // namespace

// Returns code 0 and the bill's amount, or a refusal with its details: out1 the ware, out2 the
// client or serial, out3 the account, out4 the store. Refusals from the checking pass come before
// any stock is touched; those from the moving pass leave the earlier rows' moves in place, so the
// caller must not keep the work when the code isn't 0.
StockChangeOutcome postStockChange(Db& db, const StockChangeBill& b)
{
    StockChangeOutcome out;
    // The details must be put into the outcome before this is called, since it returns a copy.
    auto refuse = [&](int code) {
        out.code = code;
        return out;
    };
    const Kind kind = kindOf(b.billType);
    const bool repair = isRepair(b.billType);
    const bool offBook = kind == Kind::OffIn || kind == Kind::OffOut;

    QList<Row> rows;
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, WareID, StockID, StockID2, PositionID, PositionID2, "
                                                        "Quantity, ReferQuantity, SumTo, CostPrice, WareNumber, OldWareNumber, "
                                                        "ZeroCostConfirmed, BlockNumber, ProduceDate, OverdueDate, GermNumber, "
                                                        "InspectNO, ClientID, OrderDetailID, OrderMasterID, TaxSumTo FROM AAAAAAR WHERE BillID = ? "
                                                        "AND WareID <> '' AND Orientation NOT IN (1010, 1011) ORDER BY BillDetailID"),
                                         {b.id})) {
        Row r;
        r.detailId = v.value(0).toLongLong();
        r.ware = v.value(1).toString().trimmed();
        r.store = v.value(2).toString().trimmed();
        r.store2 = v.value(3).toString().trimmed();
        r.position = v.value(4).toString().trimmed();
        r.position2 = v.value(5).toString().trimmed();
        // Signs as entered are ignored: the direction comes from the kind. SumTo below keeps its
        // sign, because a reprice may go either way.
        r.quantity = std::fabs(v.value(6).toDouble());
        r.referQuantity = std::fabs(v.value(7).toDouble());
        r.sumTo = v.value(8).toDouble();
        r.costPrice = v.value(9).toDouble();
        r.wareNumber = v.value(10).toLongLong();
        r.oldWareNumber = v.value(11).toLongLong();
        r.zeroCostConfirmed = v.value(12).toInt() != 0;
        r.block = v.value(13).toString();
        r.produce = v.value(14).toString();
        r.overdue = v.value(15).toString();
        r.germ = v.value(16).toString();
        r.inspect = v.value(17).toString();
        r.client = v.value(18).toString().trimmed();
        r.orderDetail = v.value(19).toLongLong();
        r.orderMaster = v.value(20).toLongLong();
        r.taxSumTo = v.value(21).toDouble();
        rows << r;
    }

    // The rows, each checked before anything moves.
    for (Row& r : rows) {
        // Set before each row's checks, so a refusal names the ware at fault, and cleared once the
        // rows have passed.
        out.out1 = r.ware;
        if (!goodsWare(db, r.ware, &r.costingMode, &r.strictSerial))
            return refuse(postcode::kBadWare);
        // An expense is spread over whatever stock the ware has; other rows need a quantity.
        if (kind != Kind::Reprice && b.billType != 150 && r.quantity < kEps)
            return refuse(kZeroQuantity);
        // A reference quantity is accepted only for wares of costing mode 0.
        if (r.costingMode != 0 && r.referQuantity > kEps)
            return refuse(kReferQuantity);
        // These kinds don't touch the lots, so they need no store on the row and skip the source
        // limit too. Their from and to stay empty, which the posted copy further down allows for.
        if (offBook || kind == Kind::Reprice)
            continue;
        if (r.store.isEmpty())
            r.store = b.store;
        r.from = r.to = r.store;
        if (kind == Kind::Stores) {
            // On a draft transfer the second store is the one goods leave and the first the one
            // they reach. The posted row holds them the other way round, source first.
            r.from = r.store2.isEmpty() ? b.store2 : r.store2;
            if (r.from == r.to) {
                out.out4 = r.to;
                return refuse(kBadStore);
            }
        }
        // Both ends must be live leaves, so an empty store, a store class or a deleted store is
        // refused, and the outcome names the one at fault.
        for (const QString& s : {r.from, r.to})
            if (s.isEmpty() || !isLiveLeaf(db, QStringLiteral("AAAAAEO"), s)) {
                out.out4 = s;
                return refuse(kBadStore);
            }
        // A row taken from a lent, borrowed, consigned or repair bill takes back no more than is
        // still out.
        if (exceedsOpenSourceRow(db, b.id, r.orderDetail)) {
            out.out2 = b.client;
            return refuse(kOverSource);
        }
    }
    out.out1.clear();
    // The counter account takes lines: a class or a deleted account is refused as money posting
    // refuses it.
    if (const QString counter = stockChangeCounter(db, b.billType, b.account14); !counter.isEmpty())
        if (const int c = leafRefusal(db, counter)) {
            out.out3 = counter;
            return refuse(c);
        }
    // Money paid on a type without a partner balance would be lost: refused.
    if (billtypes::EntrySide(b.billType, 1010) == 0) {
        // Amounts under half a cent would round to 0.00 and are passed over. The first account
        // that carries money is the one reported.
        const auto paid = db.rows(QStringLiteral("SELECT AccountID FROM AAAAAAR WHERE BillID = ? AND Orientation IN (1010, 1011) "
                                                 "AND abs(SumTo) >= 0.005 ORDER BY BillDetailID LIMIT 1"),
                                  {b.id});
        if (!paid.isEmpty()) {
            out.out3 = paid[0].value(0).toString().trimmed();
            return refuse(kUnequalMoney);
        }
    }

    // Read once for the bill. A ware that doesn't demand serials still has them moved when its row
    // names some.
    QSet<qint64> serialRows;
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT DISTINCT LineNumber FROM AAAAABN WHERE BillID = ?"), {b.id}))
        serialRows.insert(v.value(0).toLongLong());
    const bool negative = negativeStockAllowed(db);
    const bool zeroOut = zeroCostOutAllowed(db);
    const LogSource logBill{b.id, 0, b.billType, b.date};
    PartnerStock partners(db);
    OffBookStock offBookRows(db);
    const billtypes::BillTypeClass cls = billtypes::BillTypeClassOf(b.billType);
    // Builds the stock movement of a row; a positive quantity puts goods in and a negative one
    // draws them, and the reference quantity takes the same sign. The amount is left to the
    // caller, because it means the value brought in.
    auto movement = [&](const Row& r, const QString& store, const QString& position, double q) {
        Movement mv;
        mv.lot = lotOf(b, r, store, position);
        mv.costingMode = repair ? 0 : r.costingMode;
        mv.quantity = q;
        mv.referQuantity = q > 0 ? r.referQuantity : -r.referQuantity;
        mv.costPrice = r.costPrice;
        // Repair goods carry no value: drawing them costs nothing.
        mv.zeroCostConfirmed = repair || r.zeroCostConfirmed;
        mv.zeroCostOut = repair || zeroOut;
        // Negative stock needs the setting and costing mode 0, and is never allowed for repair
        // goods.
        mv.allowNegative = !repair && negative && mv.costingMode == 0;
        mv.billId = b.id;
        mv.detailId = r.detailId;
        mv.billType = b.billType;
        mv.date = b.date;
        return mv;
    };
    // True when the move went through. Otherwise the outcome is already filled with ware, store
    // and code, and the caller just returns it.
    auto moved = [&](const Row& r, const MoveOutcome& o, const QString& store) {
        if (o.code == 0)
            return true;
        out.out1 = r.ware;
        out.out4 = store;
        out.code = o.code;
        return false;
    };
    // Holdings are kept per company, holding code, client and ware, with no store or lot, so goods
    // lent from two stores share one balance.
    auto holdingKey = [&](const QString& code, const Row& r) { return PartnerStock::Key{b.company, code, b.client, r.ware}; };
    auto holdingShort = [&](const Row& r) {
        out.out1 = r.ware;
        out.out2 = b.client;
        return refuse(kShort);
    };

    for (Row& r : rows) {
        LogSource src = logBill;
        src.detailId = r.detailId;
        if (kind == Kind::Reprice) {
            // The consignment holding changes its value with the entries.
            const QString code = b.billType == 154 ? holding::kConsignedOut : holding::kConsignedIn;
            // Only the value changes, so both quantities are 0 and the amount keeps its sign: +20
            // raises the holding and -20 lowers it. No stock and no serials move, so the row ends
            // here.
            partners.add(holdingKey(code, r), {0, 0, r.sumTo}, src, true);
            r.value = r.sumTo;
            continue;
        }
        if (offBook) {
            const OffBookStock::Key k{b.company, b.client, r.ware, b.store, r.block, r.produce, r.overdue, r.germ, r.inspect};
            // Whether off-book stock may go below zero is a flag of the store itself, not the
            // general setting. A store that isn't found counts as not allowed.
            const bool allowed = db.scalar(QStringLiteral("SELECT NEGATIVE FROM AAAAADM WHERE SelfID = ?"), {b.store}).toInt() != 0;
            const double sign = kind == Kind::OffIn ? 1 : -1;
            if (!offBookRows.add(k, sign * r.quantity, sign * r.referQuantity, QStringLiteral("bill"), src, allowed)) {
                out.out1 = r.ware;
                out.out2 = b.client;
                return refuse(kShort);
            }
        } else if (kind == Kind::In) {
            double value = 0;
            // Goods coming back from a client return at the value the holding has for them, not at
            // the amount on the bill, so the holding and the stock change by the same sum. The
            // quantity is checked first, so that no value is asked for goods the client doesn't
            // hold.
            if (b.billType == 165 || b.billType == 153) {
                const auto k = holdingKey(b.billType == 165 ? holding::kLent : holding::kConsignedOut, r);
                if (partners.of(k).quantity + kEps < r.quantity)
                    return holdingShort(r);
                value = partners.valueOf(k, r.quantity);
            } else if (b.billType == 155) {
                value = std::fabs(r.taxSumTo); // consigned-in goods come in at the amount owed for them
            } else if (!repair) {
                value = std::fabs(r.sumTo);
            }
            Movement mv = movement(r, r.to, r.position, r.quantity);
            mv.sumTo = value;
            // For these three types the supplier belongs to the lot's identity, so the same ware
            // from two suppliers goes into separate lots.
            if (b.billType == 134 || b.billType == 142 || b.billType == 155)
                mv.lot.supplier = r.client;
            const MoveOutcome o = move(db, mv);
            if (!moved(r, o, r.to))
                return out;
            r.value = roundAmount(value);
            r.lotIn = o.indexId;
        } else if (kind == Kind::Out) {
            const MoveOutcome o = move(db, movement(r, r.from, r.position, -r.quantity));
            if (!moved(r, o, r.from))
                return out;
            // An issue reports its cost as a negative amount; it is turned round here so that the
            // value on a row is the amount moved.
            r.value = -o.sumTo;
            r.residue = o.residue;
            r.lotIn = o.indexId;
        } else if (kind == Kind::Value) {
            // Value only: 138 sets the value of the row's quantity to its amount, the difference
            // going to the lots an issue of it would draw; 150 adds its amount to all the ware's
            // stock in the store. A mode-0 pool takes it on one lot and spreads it again.
            QList<qint64> lotIds;
            QList<double> weights;
            if (b.billType == 138) {
                const IssuePlan plan = planIssue(db, movement(r, r.to, r.position, -r.quantity));
                // An adjustment needs real lots to carry it, so a plan that isn't met from stock
                // is refused as short.
                if (plan.code != 0 || !plan.fromStock || plan.takes.isEmpty() || plan.takes[0].indexId == 0) {
                    out.out1 = r.ware;
                    out.out4 = r.to;
                    return refuse(kShort);
                }
                r.before = roundAmount(plan.cost);
                // The difference may be negative. Where an issue would cost 80, an entered amount
                // of 100 adds 20 to the lots and one of 50 takes 30 away.
                r.value = roundAmount(std::fabs(r.taxSumTo) - r.before);
                for (const LotTake& t : plan.takes) {
                    lotIds << t.indexId;
                    // Lots share by the value an issue would draw from each, or by quantity when
                    // that issue would cost nothing.
                    weights << (plan.cost > kEps ? t.sumTo : t.quantity);
                }
            } else {
                for (const QVariantList& l : db.rows(QStringLiteral("SELECT IndexID, SumTo, Quantity FROM AAAAAEY WHERE CompanyID = ? AND "
                                                                    "WareID = ? AND StockID = ? AND StockType = 0 AND Quantity > 0 "
                                                                    "ORDER BY IndexID"),
                                                     {b.company, r.ware, r.to})) {
                    lotIds << l.value(0).toLongLong();
                    weights << l.value(1).toDouble();
                }
                if (lotIds.isEmpty()) {
                    out.out1 = r.ware;
                    out.out4 = r.to;
                    return refuse(kShort);
                }
                r.value = roundAmount(std::fabs(r.taxSumTo));
            }
            if (r.costingMode == 0) {
                lotIds = {lotIds.first()};
                weights = {1};
            }
            double whole = 0;
            for (double w : weights)
                whole += w;
            if (whole < kEps) { // lots without value share by count
                weights.fill(1);
                whole = double(weights.size());
            }
            double left = r.value;
            for (qsizetype i = 0; i < lotIds.size(); ++i) {
                // The last lot takes whatever is left, so rounding can't lose a cent: where 10.00
                // over three equal lots gives shares of 3.33, 3.33 and the rest, the last gets
                // 3.34 and the sum is exact.
                const double share = i + 1 == lotIds.size() ? roundAmount(left) : shareOfAmount(r.value, weights[i], whole);
                left -= share;
                // A movement with no quantity, given the exact lot, so it changes value only and
                // can't draw on another lot.
                Movement mv = movement(r, r.to, r.position, 0);
                mv.referQuantity = 0;
                mv.sumTo = share;
                const MoveOutcome o = moveAtLot(db, mv, lotIds[i]);
                if (!moved(r, o, r.to))
                    return out;
            }
        } else {
            // Transfers: the value drawn is the value brought in.
            Movement take = movement(r, r.from, r.position, -r.quantity);
            QString toPosition = r.position;
            if (kind == Kind::Stores) {
                toPosition = r.position2;
            } else if (kind == Kind::Position) {
                toPosition = r.position2;
            } else { // Batch: out of the lot the row names as its old one
                // The batch fields on the row describe the lot being made. They are cleared for
                // the draw, which then looks for the old lot by its number alone.
                take.costingMode = 3;
                take.lot.wareNumber = r.oldWareNumber == -9999 ? 0 : r.oldWareNumber;
                take.lot.blockNumber.clear();
                take.lot.produceDate.clear();
                take.lot.overdueDate.clear();
                take.lot.germNumber.clear();
                take.lot.inspectNo.clear();
            }
            const MoveOutcome o = move(db, take);
            if (!moved(r, o, r.from))
                return out;
            r.value = -o.sumTo;
            r.residue = o.residue;
            Movement put = movement(r, r.to, toPosition, r.quantity);
            put.sumTo = r.value;
            // The goods arrive at the bill's price and not at their cost. Drawn at 80 and priced
            // at 100, the stock account later gets +20 and the margin +20, as the ledger lines
            // book the difference.
            if (b.billType == 137 || b.billType == 223) { // in at the bill's price
                r.priced = roundAmount(std::fabs(r.taxSumTo));
                put.sumTo = r.priced;
            }
            put.lot.wareNumber = 0; // a lot of its own at the destination
            const MoveOutcome p = move(db, put);
            if (!moved(r, p, r.to))
                return out;
            r.lotIn = p.indexId;
        }

        // The partner holdings.
        const double q = r.quantity, rq = r.referQuantity;
        bool held = true;
        switch (b.billType) {
        case 161: held = partners.add(holdingKey(holding::kBorrowed, r), {q, rq, r.value}, src); break;
        // The holding gives up its own value for the goods, which may differ from what the stock
        // issue cost. With 50 in the holding and 48 drawn, stock loses 48, the holding 50, and the
        // margin gains the 2 between them.
        case 162: case 157: {
            const auto k = holdingKey(b.billType == 162 ? holding::kBorrowed : holding::kConsignedIn, r);
            if (partners.of(k).quantity + kEps < q)
                return holdingShort(r);
            r.holdingValue = partners.valueOf(k, q);
            held = partners.add(k, {-q, -rq, -r.holdingValue}, src);
            break;
        }
        case 164: held = partners.add(holdingKey(holding::kLent, r), {q, rq, r.value}, src); break;
        case 151: held = partners.add(holdingKey(holding::kConsignedOut, r), {q, rq, r.value}, src); break;
        // The value taken off is the one read from this same holding before the goods came in, so
        // nothing may change the holding between the two steps.
        case 153: held = partners.add(holdingKey(holding::kConsignedOut, r), {-q, -rq, -r.value}, src); break;
        case 155: held = partners.add(holdingKey(holding::kConsignedIn, r), {q, rq, r.value}, src); break;
        case 165: held = partners.add(holdingKey(holding::kLent, r), {-q, -rq, -r.value}, src); break;
        // The customer's goods are counted here and carry no value.
        case 167: held = partners.add(holdingKey(holding::kRepairIn, r), {q, rq, 0}, src); break;
        case 168: held = partners.add(holdingKey(holding::kRepairIn, r), {-q, -rq, 0}, src); break;
        case 169: held = partners.add(holdingKey(holding::kAtMaker, r), {q, rq, 0}, src); break;
        case 170: held = partners.add(holdingKey(holding::kAtMaker, r), {-q, -rq, 0}, src); break;
        default: break;
        }
        if (!held)
            return holdingShort(r);

        faultPoint("post-between-moves");

        // The serials along the type's route; a change of value moves none.
        if (kind != Kind::Value && (r.strictSerial || serialRows.contains(r.detailId))) {
            // Serials come after the stock move because each is tied to the lot that move gave.
            // Off-book rows have no stores of their own and use the head's.
            const RowSerials rs{b.id, r.detailId, b.billType, r.ware, b.company, b.client, b.person, offBook ? b.store : r.from,
                                offBook ? b.store : r.to, b.date, r.strictSerial, r.quantity, r.lotIn};
            if (const int c = routeRowSerials(db, rs, &out.out2)) {
                out.out1 = r.ware;
                return refuse(c);
            }
        }
    }

    // The posted rows: one-way rows signed by direction, transfers positive from source to
    // destination.
    const QString postRow = postedRowCopy(db);
    const bool transfer = kind == Kind::Stores || kind == Kind::Position || kind == Kind::Batch;
    // Transfers, reprices and value changes post as positive: a transfer's direction is told by
    // its two stores, and a reprice keeps its entered signs in the copy.
    const int sign = kind == Kind::In || kind == Kind::OffIn || transfer || kind == Kind::Reprice || kind == Kind::Value ? 1 : -1;
    double total = 0;
    for (const Row& r : rows) {
        // Bound by position to ?1 to ?10 of postedRowCopy. A transfer writes source then
        // destination; a reprice has no to and falls back on the store entered on the row. The
        // cost is 0 for a reprice, the value before the adjustment for 138, and otherwise the
        // value moved, signed.
        db.run(postRow, {b.billType, b.date, b.company, offBook ? b.store : (transfer ? r.from : (r.to.isEmpty() ? r.store : r.to)),
                         transfer ? r.to : r.store2, sign,
                         kind == Kind::Reprice ? 1 : 0, kind == Kind::Reprice ? 0.0 : (b.billType == 138 ? r.before : sign * r.value),
                         b.branch, r.detailId});
        // Rows of one-way types add up without sign, so an issue has a positive amount too, while
        // a reprice's ups and downs offset each other.
        total += kind == Kind::Reprice ? r.sumTo : std::fabs(r.sumTo);
    }
    fulfilSources(db, b.id, 1);

    // The generated lines.
    QList<Line> lines;
    const QString counter = stockChangeCounter(db, b.billType, b.account14);
    const QString margin = counterAccount(QStringLiteral("MRG"));
    for (const Row& r : rows) {
        const double stockLine = (kind == Kind::In || kind == Kind::Value ? 1 : -1) * r.value;
        // Types that fall to the default book nothing against their value: a plain move between
        // stores or positions leaves the stock account as it is, apart from any residue.
        switch (b.billType) {
        case 137: case 223:
            lines << Line{kStockAccount, {}, r.ware, r.priced - r.value} << Line{margin, {}, r.ware, r.priced - r.value};
            break;
        case 150:
            // One-sided on purpose at this point: the other side is the amount owed to the
            // partner, added once for the whole bill after this loop.
            lines << Line{kStockAccount, {}, r.ware, stockLine};
            break;
        case 131: case 132: case 133: case 134: case 138: case 141: case 142: case 144: case 145: case 146: case 147: case 148:
        case 149: case kServiceCallType:
            // An issue of 100 makes the stock line -100. Against an expense account the counter
            // line is -(+1) * -100 = +100, so the expense rises by what the stock lost.
            lines << Line{kStockAccount, {}, r.ware, stockLine} << Line{counter, {}, r.ware, -natureOf(counter) * stockLine};
            break;
        case 161: case 164: case 165: case 151: case 153: case 155:
            // The same signs as above, but the counter line carries the client, as these accounts
            // are balanced per partner.
            lines << Line{kStockAccount, {}, r.ware, stockLine} << Line{counter, b.client, r.ware, -natureOf(counter) * stockLine};
            break;
        case 162: case 157:
            lines << Line{kStockAccount, {}, r.ware, stockLine} << Line{counter, b.client, r.ware, -r.holdingValue}
                  << Line{margin, {}, r.ware, r.holdingValue - r.value};
            break;
        case 154: case 158:
            // The margin has a credit nature. A holding raised by 20 on a debit account gives +20
            // on the margin, while the same rise on a credit account, which is more owed, gives
            // -20.
            lines << Line{counter, b.client, r.ware, r.value}
                  << Line{margin, {}, r.ware, -natureOf(counter) * natureOf(margin) * r.value};
            break;
        default: break;
        }
        // What emptied lots left goes out of stock against the cost of sales.
        if (std::fabs(r.residue) > kEps)
            lines << Line{kStockAccount, {}, r.ware, -r.residue} << Line{kCostOfSales, {}, r.ware, r.residue};
    }
    // What an expense allocation adds to stock is owed to its partner, less what the bill pays
    // of it now, as on a purchase.
    if (b.billType == 150) {
        double owed = 0;
        for (const Row& r : rows)
            owed += r.value;
        const QString payable = QStringLiteral("0000200001");
        lines << Line{payable, b.client, {}, owed};
        const QList<double> paid = bookEnteredMoney(db, {b.id, b.billType, b.date, b.client, b.person, b.branch, b.company});
        // Each payment lowers the debt as its own line: with 100 owed and 30 paid, the payable
        // gets +100 and -30 and moves by 70.
        for (const double p : paid)
            lines << Line{payable, b.client, {}, -p};
        const int period = posting::monthOf(db, b.date);
        // The money rows were written by bookEnteredMoney and are not among the lines given to
        // bookLines, so their balances are moved here, summed per account and client from what was
        // written.
        for (const QVariantList& l : db.rows(QStringLiteral("SELECT AccountID, ClientID, SUM(SumTo) FROM AAAAAAN WHERE BillID = ? "
                                                            "AND Orientation IN (1010, 1011) GROUP BY AccountID, ClientID"),
                                             {b.id}))
            applyLineBalance(db, b.company, period, l.value(0).toString(), l.value(1).toString(), l.value(2).toDouble());
    }
    bookLines(db, b, lines);
    out.total = roundAmount(total);
    // A service visit's money and the sale bills whose services it uses; its amount is its income.
    if (b.billType == kServiceCallType) {
        // Replaces the goods total worked out above: the materials are a cost of the visit, not
        // what the bill amounts to.
        out.total = bookServiceCallEntries(db, {b.id, b.date, b.client, b.person, b.branch, b.company});
        countServiceCallVisits(db, b.id, 1);
    }
    return out;
}

// Moves the serials of a bill back for its reversal, going by the log the source bill left.
// Returns 0, also when the bill isn't found, or the first refusal with its ware; serials moved
// before that stay moved, so the caller must drop the whole reversal.
int reverseStockChangeSerials(Db& db, qint64 source, qint64 target, const QString& targetDate,
                              const std::function<qint64(qint64)>& targetDetail, QString* ware)
{
    const auto m = db.rows(QStringLiteral("SELECT BillType, Abolish, PersonID FROM AAAAABG WHERE BillID = ?"), {source});
    if (m.isEmpty())
        return 0;
    const int billType = m[0].value(0).toInt();
    const bool sourceIsCopy = m[0].value(1).toString().trimmed() == QLatin1String("T");
    // The source took each serial along its route (the type's, or backwards for a copy); this
    // takes it back: leaving where it arrived, reaching where it left.
    const Route forward = routeOf(billType);
    // A bill marked "T" is itself a reversal, whose serials ran the inverted route; undoing it
    // means going the type's own way again.
    const Route back = sourceIsCopy ? forward : inverse(forward);
    struct Taken
    {
        SerialStep step;
        bool leftSet = false, arrivedSet = false;
    };
    QList<Taken> taken;
    // The list keeps the order of the log, which the hash would not; the hash only finds a
    // serial's place in the list.
    QHash<QString, qsizetype> index;
    for (const QVariantList& s : db.rows(QStringLiteral("SELECT LineNumber, SerialNo, Memo, Tag, WareID, StockID, ClientID, CompanyID "
                                                        "FROM AAAAABP WHERE BillID = ?1 AND LineNumber IN (SELECT BillDetailID FROM "
                                                        "AAAAAAT WHERE BillID = ?1 UNION ALL SELECT BillDetailID FROM AAAAABB WHERE "
                                                        "BillID = ?1 UNION ALL SELECT BillDetailID FROM AAAAAAP WHERE BillID = ?1) "
                                                        "ORDER BY ID"),
                                         {source})) {
        const QString key = s.value(0).toString() + QLatin1Char('\x1f') + s.value(1).toString();
        auto it = index.find(key);
        if (it == index.end()) {
            Taken t;
            t.step.serial = s.value(1).toString();
            t.step.memo = s.value(2).toString();
            t.step.ware = s.value(4).toString();
            t.step.client = s.value(6).toString();
            t.step.company = s.value(7).toString();
            t.step.detailId = s.value(0).toLongLong();
            it = index.insert(key, taken.size());
            taken << t;
        }
        // Taken after the append above, because an append may move the list's contents and leave
        // an earlier reference pointing at nothing.
        Taken& t = taken[it.value()];
        const int tag = s.value(3).toInt();
        const QString store = s.value(5).toString();
        // Backwards, the store it arrived at is the one it leaves.
        if (tag == 2 || tag == 4)
            t.step.storeFrom = store;
        // A move from store A to store B was logged 3 at A and 2 at B, so it goes back from B to
        // A. Where just one end was logged, as when consigned goods came back, the other store
        // stays empty, and takeSerial uses the one it has.
        if (tag == 3 || tag == 4)
            t.step.storeTo = store;
    }
    for (Taken& t : taken) {
        SerialStep s = t.step;
        s.billId = target;
        s.billType = billType;
        s.date = targetDate;
        s.person = m[0].value(2).toString();
        // Turns the source row's id into that of the reversing bill's row, under which the serial
        // is logged and its lot is looked up.
        s.detailId = targetDetail(t.step.detailId);
        // The lot is the one the reversing bill last put goods into for this row, so its stock
        // moves must be made before this is called. A row that only drew goods finds none and gets
        // 0.
        s.indexId = db.scalar(QStringLiteral("SELECT IndexID FROM tv_stock_move WHERE BillID = ? AND BillDetailID = ? AND Quantity > 0 "
                                             "ORDER BY MoveID DESC LIMIT 1"),
                              {target, s.detailId})
                        .toLongLong();
        if (const int c = takeSerial(db, back, s)) {
            *ware = s.ware;
            return c;
        }
    }
    return 0;
}

} // namespace tarvo::engine
