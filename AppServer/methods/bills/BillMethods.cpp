// The methods of bills: storing, reopening and deleting bills, their row texts, numbers, audit
// marks and set-up, finding bills and the journal, and the attachment folders. The rules live in
// the engine (BillStore, BillNumbers, BillAudit, BillJournal, BillAttachments); these adapters
// unpack the call, act as the session's operator and answer.
#include <cmath>
#include "BillAttachments.h"
#include "BillAudit.h"
#include "BillJournal.h"
#include "BillNumbers.h"
#include "BillStore.h"
#include "StockCountBills.h"
#include "ChosenBills.h"
#include "LogSync.h"
#include "DraftCopies.h"
#include "DraftOps.h"
#include "MethodRegistry.h"
#include "OffBookOpening.h"
#include "OperatorRights.h"
#include "OrderQueries.h"
#include "Posting.h"
#include "RedReverse.h"
#include "RetailStore.h"
#include "SaleLimits.h"
#include "SalesJournals.h"
#include "SourceRows.h"
#include "Packet.h"
#include "args/MethodArgs.h"
#include <QDate>
#include <QDir>
#include <sqlite3.h>
#include <cmath>
#include <cstdlib>

namespace tarvo {
namespace {

namespace A = args::BillAuditInfo;

engine::BillActor actor(const MethodCall& c)
{
    const QString company = c.session.verified() && !c.session.companyId().isEmpty() ? c.session.companyId() : c.text(1).trimmed();
    return {actingOperator(c), company, c.session.key()};
}

// A bill id argument: false for a value that is no whole number (the call then answers -1).
bool billIdArg(const MethodCall& c, int i, qint64* id)
{
    bool ok = false;
    const QVariant& v = c.args.at(i);
    if (v.typeId() == QMetaType::QString)
        *id = v.toString().trimmed().toLongLong(&ok);
    else if (v.typeId() == QMetaType::Double)
        ok = v.toDouble() == double(qint64(v.toDouble())), *id = qint64(v.toDouble());
    else
        *id = v.toLongLong(&ok);
    return ok;
}

// A save call's values by position, each read as its kind (a value of another kind is a fault).
QVariantList saveValues(const MethodCall& c, const QList<engine::SavePosition>& positions, int count)
{
    QVariantList v(count);
    for (const engine::SavePosition& p : positions) {
        const int i = p.position - 1;
        switch (p.kind) {
        case engine::ValueKind::Text: v[i] = c.text(i); break;
        case engine::ValueKind::Integer: v[i] = c.integer(i); break;
        case engine::ValueKind::Real: v[i] = c.real(i); break;
        case engine::ValueKind::Flag: v[i] = c.boolean(i) ? 1 : 0; break;
        }
    }
    v[0] = c.text(0);
    v[1] = c.text(1);
    v[2] = c.integer(2);
    return v;
}

// An account set's attachment root: a folder per account set below the data folder.
QString attachmentRoot(const MethodCall& c)
{
    return QDir(c.session.config().dataDir).absoluteFilePath(QStringLiteral("Attach/") + c.session.database());
}

// An order saved again keeps, when its save is kept, every row a draft takes goods from.
void keepOrderRowsNamed(MethodCall& c, qint64 orderId)
{
    if (orderId <= 0 || !engine::isOrderBill(c.session.db(), orderId))
        return;
    Db* db = &c.session.db();
    c.session.checkAtCommit([db, orderId] { return engine::orderRowsStillNamed(*db, orderId); });
}

// SaveBillMaster: 54 values; the result (position 54) is the bill id or a failure code.
void saveBillMaster(MethodCall& c)
{
    namespace S = args::SaveBillMaster;
    QVariantList v = saveValues(c, engine::masterPositions(), engine::kMasterArgs);
    v[S::ReplaceID] = c.integer(S::ReplaceID);
    Db& db = c.session.db();
    const qint64 id = engine::saveBillMaster(db, actor(c), v);
    c.set(S::Result, id);
    keepOrderRowsNamed(c, v[S::ReplaceID].toLongLong() > 0 ? id : 0);
}

// SaveBillDetail: 68 values; position 67 gets the row id, 68 the result.
void saveBillDetail(MethodCall& c)
{
    namespace S = args::SaveBillDetail;
    QVariantList v = saveValues(c, engine::rowPositions(), engine::kRowArgs);
    v[S::SerialText] = c.text(S::SerialText);
    // In: the id an order row had before its order was saved again (it keeps it); out: the row's id.
    v[S::DetailID] = c.integer(S::DetailID);
    qint64 detail = 0;
    const int r = engine::saveBillDetail(c.session.db(), actor(c), v, &detail);
    if (v[30].toInt() == 1010)
        engine::faultPoint("row-1010");
    c.set(S::DetailID, detail);
    c.setResult(r);
}

// DeleteBillRows (OperatorID, CompanyID, table, BillID, var Result).
void deleteBillRows(MethodCall& c)
{
    const int r = engine::deleteBillRows(c.session.db(), actor(c), c.text(2), c.integer(3));
    c.setResult(r);
    if (r == 0 && c.text(2).trimmed().compare(QLatin1String("AAAAAAX"), Qt::CaseInsensitive) == 0)
        keepOrderRowsNamed(c, c.integer(3));
}

// DeleteDraftBill (OperatorID, CompanyID, ClientKey, BillType, BillID, var Result): the bill's
// attachment folders go with it.
void deleteDraftBill(MethodCall& c)
{
    qint64 id = 0;
    if (!billIdArg(c, 4, &id)) {
        c.setResult(engine::kMissing);
        return;
    }
    Db& db = c.session.db();
    // A reversed bill goes with its reversal copy: both leave their folders. Both carry OldAbolish
    // 'T'; Abolish tells the copy.
    QList<QPair<int, qint64>> bills;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillType, BillID FROM AAAAABG WHERE BillID = ? OR BillID = (SELECT "
                                                        "CASE WHEN Draft = 2 AND Abolish = 'T' THEN RedOfBillID WHEN Draft = 2 AND "
                                                        "OldAbolish = 'T' THEN RedBillID ELSE 0 END FROM AAAAABG WHERE BillID = ?)"),
                                         {id, id}))
        bills << qMakePair(r.value(0).toInt(), r.value(1).toLongLong());
    const int r = engine::deleteDraftBill(db, actor(c), id);
    c.setResult(r);
    if (r != 0)
        return;
    for (const auto& [type, billId] : bills)
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {billId}).isValid())
            engine::deleteBillAttachments(attachmentRoot(c), type, billId);
}

// RedReverseBill (OperatorID, CompanyID, BillID, var V1-V4, var Result): reverses a posted bill
// (or undoes a reversal copy); V1 the ware's name where a refusal names one; Result 0 or the code.
void redReverseBill(MethodCall& c)
{
    qint64 id = 0;
    if (!billIdArg(c, 2, &id)) {
        c.setResult(engine::redcode::kMissing);
        return;
    }
    const engine::ReverseOutcome o = engine::redReverseBill(c.session.db(), actor(c), id);
    c.set(3, o.out1);
    c.setResult(o.code);
}

// DeleteOrderBill (OperatorID, CompanyID, BillID, var Result).
void deleteOrderBill(MethodCall& c)
{
    const qint64 id = c.integer(2);
    const QVariant type = c.session.db().scalar(QStringLiteral("SELECT BillType FROM AAAAABJ WHERE BillID = ?"), {id});
    const int r = engine::deleteOrderBill(c.session.db(), actor(c), id);
    c.setResult(r);
    if (r == 0 && type.isValid() && !c.session.db().scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ?"), {id}).isValid())
        engine::deleteBillAttachments(attachmentRoot(c), type.toInt(), id);
}

// Deleting an order that goods were delivered against takes right 574 (the deliveries would point
// at rows that are gone); any other order may go.
// Another operator's order besides takes right 544, which the order list asks of whoever sees
// orders that are not his.
bool mayDeleteOrder(MethodCall& c)
{
    Db& db = c.session.db();
    return engine::mayTouchOrder(db, actingOperator(c), c.integer(2))
           && (!engine::orderDelivered(db, c.integer(2)) || engine::operatorHasRight(db, actingOperator(c), 574, 1));
}

// Finishing another operator's order by hand takes right 544 as well.
bool mayFinishOrder(MethodCall& c) { return engine::mayTouchOrder(c.session.db(), actingOperator(c), c.integer(2)); }

// QueryOrderState (OperatorID, CompanyFilter, 0, BillType, var Result): brings the open orders'
// delivered quantities and finished flags up to date; -1 for a type that is no order type.
void queryOrderState(MethodCall& c)
{
    c.setResult(engine::queryOrderState(c.session.db(), c.text(1), int(c.integer(3))));
}

// QueryConsultCompare (OperatorID, CompanyID, WareID, ClientID, StartDate, EndDate, Number, var N):
// the price-inquiry comparison's rows to fetch and its number of supplier columns (0: nothing
// matched; -1 a date that is no day).
void queryConsultCompare(MethodCall& c)
{
    namespace Q = args::QueryConsultCompare;
    engine::ConsultQuery q;
    q.company = c.text(Q::CompanyID).trimmed();
    if (q.company.isEmpty())
        q.company = actor(c).companyId;
    q.wareId = c.text(Q::WareID);
    q.supplierId = c.text(Q::ClientID);
    q.from = c.text(Q::StartDate);
    q.to = c.text(Q::EndDate);
    q.number = c.text(Q::Number);
    QByteArray rows;
    int n = 0;
    const int r = engine::consultCompare(c.session.db(), q, &rows, &n);
    if (n > 0)
        c.session.prepare(rows);
    c.setResult(r < 0 ? r : n);
}

// The comparison shows the menu's right (562); an operator other than the administrator sees
// only his own company's inquiries.
bool mayCompareQuotes(MethodCall& c)
{
    const QString op = actingOperator(c);
    if (!engine::operatorHasRight(c.session.db(), op, 562, 1))
        return false;
    const QString company = c.text(args::QueryConsultCompare::CompanyID).trimmed();
    return op == QLatin1String("00000") || company.isEmpty() || company == actor(c).companyId.trimmed();
}

// OpenBillMaster (OperatorID, CompanyID, BillID, var Result): one row, or -1 for none.
void openBillMaster(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::openBillMaster(c.session.db(), actor(c), c.integer(2), &rows));
    c.setResult(rows > 0 ? 0 : -1);
}

// OpenRetailBillMaster (OperatorID, CompanyID, BillID, var Result): the retail bill's row, or -1.
void openRetailBillMaster(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::openRetailBillMaster(c.session.db(), actor(c), c.integer(2), &rows));
    c.setResult(rows > 0 ? 0 : -1);
}

// OpenBillDetail (OperatorID, CompanyID, tag, BillID, var Result): -1 for an unknown tag.
void openBillDetail(MethodCall& c)
{
    int rows = 0;
    const QByteArray p = engine::openBillDetail(c.session.db(), actor(c), c.text(2), c.integer(3), &rows);
    c.session.prepare(rows < 0 ? wire::emptyPacket() : p);
    c.setResult(rows < 0 ? -1 : 0);
}

// OpenSourceRows (OperatorID, CompanyID, source BillID, 0, var Result): the rows a bill takes
// over from an order or a posted bill; -1 for an id that is no number, no bill, or a draft.
void openSourceRows(MethodCall& c)
{
    int rows = 0;
    const QByteArray p = engine::openSourceRows(c.session.db(), c.text(2), &rows);
    c.session.prepare(rows < 0 ? wire::emptyPacket() : p);
    c.setResult(rows < 0 ? -1 : 0);
}

// SaveRowMemos (OperatorID, CompanyID, BillID, DetailID, BillType, MemoField1 … 10, var Result).
void saveRowMemos(MethodCall& c)
{
    namespace S = args::SaveRowMemos;
    QStringList memos;
    for (int i = 0; i < 10; ++i)
        memos << c.text(S::Memo1 + i);
    // An open till bill takes its texts only from the connection that writes it.
    if (engine::isOpenBill(c.session.db(), c.integer(S::BillID)) && !engine::isOpenHere(c.session.db(), actor(c), c.integer(S::BillID))) {
        c.setResult(engine::kMissing);
        return;
    }
    c.setResult(engine::saveRowMemos(c.session.db(), c.integer(S::BillID), c.integer(S::DetailID), memos));
}

// GetNewBillNumber (OperatorID, CompanyID, Prefix, Mode, BillType, '', Text, var Answer).
void getNewBillNumber(MethodCall& c)
{
    namespace S = args::GetNewBillNumber;
    const int mode = int(c.integer(S::Mode));
    const QString answer = engine::billNumberAnswer(c.session.db(), c.text(S::Prefix).trimmed(), mode, int(c.integer(S::BillType)),
                                                    c.text(S::Text), QDate::currentDate());
    // The counters go back as numbers, the rest as text.
    c.set(S::Answer, mode == 2 || mode == 4 ? QVariant(answer.toLongLong()) : QVariant(answer));
}

// BillAuditInfo (OperatorID, CompanyID, Mode, BillType, BillID, var Out1 … Out6, var Result).
// Mode 1: Out1 = the type's number of audit levels, Out2…Out6 the level names. 2: Out2…Out6 the
// names of who audited levels 1-5. 3: clears level Out1 (-101 when another operator set it).
// 4: sets level Out1 for the session's operator (-102 when not an auditor of that level).
// 5: copies the marks of BillID to the bill Out1. A bill id below 0 names an order.
void billAuditInfo(MethodCall& c)
{
    Db& db = c.session.db();
    const int mode = int(c.integer(A::Mode));
    const int billType = int(c.integer(A::BillType));
    const qint64 billId = c.integer(A::BillID);
    switch (mode) {
    case 1: {
        const engine::AuditLevels levels = engine::auditLevels(db, billType);
        c.set(A::Out1, levels.count);
        for (int i = 0; i < 5; ++i)
            c.set(A::Out2 + i, levels.names[i]);
        c.setResult(0);
        return;
    }
    case 2: {
        const auto names = engine::auditorNames(db, billId);
        if (!names) {
            c.setResult(-1);
            return;
        }
        for (int i = 0; i < 5; ++i)
            c.set(A::Out2 + i, names->at(i));
        c.setResult(0);
        return;
    }
    case 3: c.setResult(engine::clearAuditMark(db, billId, int(c.integer(A::Out1)), actingOperator(c))); return;
    case 4: {
        const QString auditor = c.session.verified() ? actingOperator(c) : c.text(A::Out2).trimmed();
        c.setResult(engine::setAuditMark(db, billType, billId, int(c.integer(A::Out1)), auditor));
        return;
    }
    case 5: c.setResult(engine::copyAuditMarks(db, billId, c.integer(A::Out1))); return;
    default: c.setResult(-1);
    }
}

// SetBillAuditors (OperatorID, CompanyID, BillType, Level, six slotTexts, Mode, var Result).
void setBillAuditors(MethodCall& c)
{
    namespace S = args::SetBillAuditors;
    QStringList slotTexts;
    for (int i = S::Slot1; i <= S::Slot6; ++i)
        slotTexts << c.text(i);
    QByteArray packet = wire::emptyPacket();
    const int r = engine::setBillAuditors(c.session.db(), int(c.integer(S::BillType)), int(c.integer(S::Level)), slotTexts,
                                          c.text(S::Mode), &packet);
    c.session.prepare(packet);
    c.setResult(r);
}

// FindBill (OperatorID, CompanyID, BillType, Direction, ReferenceID, OperatorFilter, State,
// var FoundBillID, var Result).
void findBill(MethodCall& c)
{
    namespace S = args::FindBill;
    const qint64 found = engine::findBill(c.session.db(), actor(c).companyId, int(c.integer(S::BillType)), int(c.integer(S::Direction)),
                                          c.integer(S::ReferenceID), c.text(S::OperatorFilter), int(c.integer(S::State)));
    c.set(S::FoundBillID, found);
    c.setResult(0);
}

// QueryBillJournal (21 values, var Result): 0 with rows, -2 none, -1 a query over every department
// by an operator without the right to it.
void queryBillJournal(MethodCall& c)
{
    namespace S = args::QueryBillJournal;
    engine::JournalFilter f;
    f.company = c.text(S::CompanyID);
    f.department = c.text(S::DepartmentID);
    f.account = c.text(S::AccountID);
    f.startDate = c.text(S::StartDate);
    f.endDate = c.text(S::EndDate);
    f.client = c.text(S::ClientID);
    f.person = c.text(S::PersonID);
    f.store = c.text(S::StockID);
    f.ware = c.text(S::WareID);
    f.summary = c.text(S::Summary);
    f.explanation = c.text(S::Explanation);
    f.memoOne = c.text(S::BillMemo);
    f.rowMemo = c.text(S::RowMemo);
    f.invoiceType = c.text(S::InvoiceType);
    f.number = c.text(S::Number);
    f.orderBy = c.text(S::OrderBy);
    f.billType = int(c.integer(S::BillType));
    f.kind = int(c.integer(S::Kind));
    f.red = c.text(S::RedFilter);
    f.operatorFilter = c.text(S::OperatorFilter);
    f.actingOperator = actingOperator(c);
    engine::dropSnapshots(c.session.db(), c.session.key());
    if (!engine::applyJournalRights(c.session.db(), f)) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    std::unique_ptr<RowStream> rows = engine::streamBillJournal(c.session.db(), f);
    const bool any = rows->hasRows();
    c.session.prepareStream(std::move(rows));
    c.setResult(any ? 0 : -2);
}

// BillAttachment (EditionCode, Command, Path, Path2, var Data, var Result): the files of a bill's
// attachment folder and the folder itself (engine::attachmentCommand); -201 another edition.
void billAttachment(MethodCall& c)
{
    if (c.text(0).trimmed().compare(c.session.config().edition, Qt::CaseInsensitive) != 0) {
        c.setResult(-201);
        return;
    }
    const QString command = c.text(1).trimmed().toUpper();
    QByteArray data;
    if (command == QLatin1String("[ADD]")) {
        const QVariant& v = c.args.at(4);
        if (v.typeId() != QMetaType::QByteArray) {
            c.setResult(engine::AttachRefused);
            return;
        }
        data = v.toByteArray();
    }
    const int r = engine::attachmentCommand(attachmentRoot(c), engine::attachmentLimits(), command, c.text(2), c.text(3), &data);
    if (command == QLatin1String("[GET]") && r == 0)
        c.set(4, data);
    else
        c.set(4, QVariant());
    c.setResult(r);
}

// Bills stored for posting die with the session that stored them, and with a server that stopped
// without ending its sessions; the server itself does this, whoever the session acts for.
void sessionOpened(Session& s)
{
    Session::AccessScope full(s, Session::Access::Full);
    engine::dropOrphans(s.db(), Session::instanceKey());
    engine::dropOffBookStageOfOtherRuns(s.db(), Session::instanceKey());
    engine::dropInvoiceBatchesOfOtherRuns(s.db(), Session::instanceKey());
}

void sessionClosing(Session& s)
{
    Session::AccessScope full(s, Session::Access::Full);
    engine::endSession(s.db(), s.key());
    engine::dropOffBookStage(s.db(), s.key());
    engine::dropInvoiceBatches(s.db(), s.key());
}

// PostSavedBill (OperatorID, CompanyID, Edition, BillID, BillType, Flag590, Mobile, var Result,
// var Out1-Out4): posts a stored bill (engine::postBill); exactly 0 when posted.
// The post of PostSavedBill and of the till's PostRetailSale: the outcome and what the caller sets.
engine::PostOutcome postOnce(MethodCall& c, qint64 billId, int flag590)
{
    Db& db = c.session.db();
    // A till's sale is kept by its post: the post of a retail bill is on disk before the answer,
    // as under a full sync (synced after the commit, outside the write gate). The sale bill a
    // till's pass on this connection stored is the exception: the seal of its retail copy comes
    // next, and its sync takes the post's log with it, while the till keeps no receipt before the
    // seal and asks whether the sale was posted when the copy never got sealed.
    const bool retail = db.scalar(QStringLiteral("SELECT IsRetailBill FROM AAAAABG WHERE BillID = ?"), {billId}).toInt() == 1
                        && !engine::isTillSaleHere(db, actor(c), billId);
    const engine::PostOutcome o = engine::postBill(db, actor(c), billId, flag590);
    if (retail && o.code == 0)
        c.session.afterCommit([&db] { syncLog(db); });
    return o;
}

void postSavedBill(MethodCall& c)
{
    namespace P = args::PostSavedBill;
    const engine::PostOutcome o = postOnce(c, c.integer(P::BillID), int(c.integer(P::Flag590)));
    c.set(P::Out1, o.out1);
    c.set(P::Out2, o.out2);
    c.set(P::Out3, o.out3);
    c.set(P::Out4, o.out4);
    c.setResult(o.code);
}

// PostRetailSale (OperatorID, CompanyID, Edition, BillID, BillType, Flag590, Mobile, SaleKey, var
// Result, var Out1-Out4, var KeptID): the post of a till's sale bill, once per sale. A sale whose
// key a post kept already answers 0 with that bill, and the sale bill this call names (stored
// again by a till that lost the first answer) goes unposted; otherwise as PostSavedBill, the key
// kept with the posted bill in the same transaction.
void postRetailSale(MethodCall& c)
{
    namespace P = args::PostRetailSale;
    Db& db = c.session.db();
    const qint64 billId = c.integer(P::BillID);
    const QString key = c.text(P::SaleKey).trimmed();
    const engine::KeptSale first = engine::keptSale(db, key, false);
    if (first.billId > 0) {
        if (first.billId != billId && engine::isTillSaleHere(db, actor(c), billId))
            engine::deleteDraftBill(db, actor(c), billId);
        c.set(P::KeptID, first.billId);
        c.setResult(0);
        return;
    }
    const engine::PostOutcome o = postOnce(c, billId, int(c.integer(P::Flag590)));
    if (o.code == 0) {
        engine::keepSaleKey(db, key, billId);
        c.session.afterCommit([] { engine::faultPoint("retail-post-after-commit"); });
    }
    c.set(P::Out1, o.out1);
    c.set(P::Out2, o.out2);
    c.set(P::Out3, o.out3);
    c.set(P::Out4, o.out4);
    c.set(P::KeptID, o.code == 0 ? billId : 0);
    c.setResult(o.code);
}

// CopyDraftBill (OperatorID, CompanyID, BillID, Target, "", Number, var Result): -99 a copy stored
// for posting, another type a draft of that type; the new id, or -1 / -100.
void copyDraftBill(MethodCall& c)
{
    c.setResult(int(engine::copyDraftBill(c.session.db(), actor(c), c.integer(2), int(c.integer(3)), c.text(5).trimmed())));
}

// CopyBillToDraft (OperatorID, CompanyID, BillID, var Result): the new draft's id, or -1.
void copyBillToDraft(MethodCall& c)
{
    qint64 id = 0;
    c.setResult(billIdArg(c, 2, &id) ? int(engine::copyBillToDraft(c.session.db(), actor(c), id)) : -1);
}

// SubmitDraftBill (OperatorID, CompanyID, BillID, TargetOperator, Move, var Result).
void submitDraftBill(MethodCall& c)
{
    qint64 id = 0;
    c.setResult(billIdArg(c, 2, &id) ? engine::submitDraftBill(c.session.db(), actor(c), id, c.text(3), c.boolean(4)) : -1);
}

// UpdateBillHeader (OperatorID, CompanyID, BillID, PersonID, BranchID, Number, Summary, '',
// InvoiceType, InvoiceNo, InvoiceSumTo, InvoiceDate, var Result).
void updateBillHeader(MethodCall& c)
{
    qint64 id = 0;
    if (!billIdArg(c, 2, &id)) {
        c.setResult(-1);
        return;
    }
    engine::BillHeader h;
    h.person = c.text(3);
    h.branch = c.text(4);
    h.number = c.text(5);
    h.summary = c.text(6);
    h.invoiceType = c.text(8);
    h.invoiceNo = c.text(9);
    h.invoiceAmount = c.real(10);
    h.invoiceDate = c.text(11);
    c.setResult(engine::updateBillHeader(c.session.db(), actor(c), id, h));
}

// SetBillOverState (OperatorID, CompanyID, BillID, A, B, var Result). (0, -1) on a count bill
// that went into loss and overflow drafts takes that whole generation back (-104 when one of its
// drafts was posted).
void setBillOverState(MethodCall& c)
{
    qint64 id = 0;
    if (!billIdArg(c, 2, &id)) {
        c.setResult(-1);
        return;
    }
    const int a = int(c.integer(3)), b = int(c.integer(4));
    if (a == 0 && b == -1
        && c.session.db()
               .scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ? AND BillType = 300 AND CheckState = 1 "
                                      "AND (LoseBillTag > 0 OR SpillBillTag > 0)"),
                       {id})
               .isValid()) {
        const int r = engine::revertCountGeneration(c.session.db(), actor(c), id);
        if (r != -1) {
            c.setResult(r);
            return;
        }
    }
    c.setResult(engine::setBillOverState(c.session.db(), id, a, b));
}

// QueryDraftAuditBills (OperatorID, CompanyID, OperatorID, 1, Audited, var Result): 0 with rows,
// -2 none. The operator filter follows the draft list's right (571).
void queryDraftAuditBills(MethodCall& c)
{
    engine::JournalFilter f;
    f.company = c.text(1);
    f.kind = 1;
    f.operatorFilter = c.text(2);
    f.actingOperator = actingOperator(c);
    engine::applyJournalRights(c.session.db(), f, false);
    int rows = 0;
    c.session.prepare(engine::queryDraftAuditBills(c.session.db(), f, int(c.integer(4)), &rows));
    c.setResult(rows > 0 ? 0 : -2);
}

// A mode or kind letter: the first of a text, or none.
QChar firstLetter(const QString& s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QChar() : t.at(0);
}

// StatChosenBills (OperatorID, CompanyID, DisplayMode, Kind, BillIDs, var Result): 0 with the lines,
// -2 when the id list holds anything but whole numbers.
void statChosenBills(MethodCall& c)
{
    QByteArray packet = wire::emptyPacket();
    const int r = engine::statChosenBills(c.session.db(), c.text(3), c.text(4), &packet);
    c.session.prepare(packet);
    c.setResult(r);
}

// SaveRowColorSize (OperatorID, CompanyID, BillID, DetailID, ColorID, SizeID, var Result): the
// colour and size of a row just stored by SaveBillDetail.
void saveRowColorSize(MethodCall& c)
{
    qint64 bill = 0, detail = 0;
    c.setResult(billIdArg(c, 2, &bill) && billIdArg(c, 3, &detail)
                    ? engine::saveRowColorSize(c.session.db(), bill, detail, c.text(4), c.text(5))
                    : engine::kMissing);
}

// CompareBillWares (OperatorID, CompanyID, Edition, Kind1, Kind2, BillID1, BillType1, BillID2,
// BillType2, var Result).
void compareBillWares(MethodCall& c)
{
    qint64 id1 = 0, id2 = 0;
    QByteArray packet = wire::emptyPacket();
    const bool ok = billIdArg(c, 5, &id1) && billIdArg(c, 7, &id2);
    const int r = ok ? engine::compareBillWares(c.session.db(), firstLetter(c.text(3)), id1, firstLetter(c.text(4)), id2, &packet)
                     : -1;
    c.session.prepare(packet);
    c.setResult(r);
}

// EditDraftPrices (OperatorID, CompanyID, Mode, Begin, End, ClientID, WareID, UnitID, BillType,
// Price, var Result): 'R' the lines; 'U' the rows changed.
void editDraftPrices(MethodCall& c)
{
    engine::DraftPriceFilter f;
    f.begin = c.text(3);
    f.end = c.text(4);
    f.client = c.text(5);
    f.ware = c.text(6);
    f.unit = c.text(7);
    f.billType = int(c.integer(8));
    QByteArray packet = wire::emptyPacket();
    const int r = engine::editDraftPrices(c.session.db(), firstLetter(c.text(2)), f, c.real(9), &packet);
    c.session.prepare(packet);
    c.setResult(r);
}

// TransferBillToFinance / TransferBillsToFinance: the bills go to the finance package through its
// account mapping, which this server does not have yet; the call fails as the client expects
// when the package is not set up for the account set.
void transferToFinance(MethodCall&)
{
    throw MethodFault("the finance package is not set up for this account set");
}

// CheckSaleLimit (OperatorID, CompanyID, Kind, WareID, ClientID, Special, Quantity, Buyer, var
// Result): whether a bill's quantity of a ware keeps to the ware's sales limits today.
void checkSaleLimit(MethodCall& c)
{
    namespace S = args::CheckSaleLimit;
    engine::SaleLimitAsk a;
    a.kind = int(c.integer(S::Kind));
    a.company = actor(c).companyId;
    a.ware = c.text(S::WareID).trimmed();
    a.client = c.text(S::ClientID).trimmed();
    a.special = c.integer(S::Special) != 0;
    a.quantity = c.real(S::Quantity);
    a.buyer = c.text(S::Buyer);
    c.setResult(engine::checkSaleLimit(c.session.db(), a, QDate::currentDate()));
}

// SealRetailBill (OperatorID, CompanyID, BillID, RowCount, AmountSum, TakenID, SaleKey, var
// KeptID, var KeptNumber, var Result). The seal is where a sale becomes kept, so it commits with a
// full sync (a power cut after the answer cannot take it back), and its own transaction keeps a
// dropped bill dropped (-2). KeptID and KeptNumber: the bill the sale is kept as (0 and even
// without one).
void sealRetailBill(MethodCall& c)
{
    namespace S = args::SealRetailBill;
    Db& db = c.session.db();
    qint64 id = 0, taken = 0;
    c.set(S::KeptID, 0);
    c.set(S::KeptNumber, QString());
    if (!billIdArg(c, S::BillID, &id) || !billIdArg(c, S::TakenID, &taken)) {
        c.setResult(engine::retail::kNotOpen);
        return;
    }
    const int rowCount = int(c.integer(S::RowCount));
    const double amount = c.real(S::AmountSum);
    const QString key = c.text(S::SaleKey).trimmed();
    int r = engine::retail::kNotOpen;
    engine::KeptSale kept;
    c.session.runInWriteTurn([&] {
        Transaction tx(db);
        r = engine::sealRetailBill(db, actor(c), id, rowCount, amount, taken, key, &kept);
        engine::faultPoint("retail-seal-before-commit");
        tx.commit();
    });
    // On disk before the answer, as under a full sync; the sync runs outside the write gate.
    if (r == 0)
        syncLog(db);
    engine::faultPoint("retail-seal-after-commit");
    if (r == 0 || r == engine::retail::kSealedBefore) {
        c.set(S::KeptID, kept.billId);
        c.set(S::KeptNumber, kept.number);
    }
    c.setResult(r);
}

// FindRetailSale (OperatorID, CompanyID, SaleKey, var RecordID, var RecordDraft, var BillID, var
// BillDraft, var Result): what a till that lost an answer asks before it stores the sale again.
void findRetailSale(MethodCall& c)
{
    namespace F = args::FindRetailSale;
    const engine::FoundSale f = engine::findRetailSale(c.session.db(), actor(c), c.text(F::SaleKey).trimmed());
    c.set(F::RecordID, f.recordId);
    c.set(F::RecordDraft, f.recordDraft);
    c.set(F::BillID, f.billId);
    c.set(F::BillDraft, f.billDraft);
    c.setResult(0);
}

// TakeHungUpBill (OperatorID, CompanyID, BillID, SaleKey, var Result).
void takeHungUpBill(MethodCall& c)
{
    qint64 id = 0;
    c.setResult(billIdArg(c, 2, &id) ? engine::takeHungUpBill(c.session.db(), actor(c), id, c.text(3).trimmed()) : -1);
}

// DeleteRetailBill (OperatorID, CompanyID, BillID, var Result).
void deleteRetailBill(MethodCall& c)
{
    qint64 id = 0;
    c.setResult(billIdArg(c, 2, &id) ? engine::deleteRetailBill(c.session.db(), actor(c), id) : -1);
}

// PrepareRetailPost (OperatorID, CompanyID, BillID, BillType, var Result).
void prepareRetailPost(MethodCall& c)
{
    qint64 id = 0;
    c.setResult(billIdArg(c, 2, &id) ? engine::prepareRetailPost(c.session.db(), actor(c), id) : -1);
}

// QueryRetailBillList (OperatorID, CompanyID, HandlerFilter, DraftCode, BillType, DateFrom, DateTo,
// var Result): the till's picker list.
void queryRetailBillList(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::queryRetailBillList(c.session.db(), actor(c), c.text(2), int(c.integer(3)), int(c.integer(4)), c.text(5),
                                                  c.text(6), &rows));
    c.setResult(0);
}

// RetailAfterPost (OperatorID, CompanyID, BillType, BillID, var Result): one mark on the open
// record, in its own transaction as the seal that reads it.
void retailAfterPost(MethodCall& c)
{
    qint64 id = 0;
    if (!billIdArg(c, 3, &id)) {
        c.setResult(-1);
        return;
    }
    Db& db = c.session.db();
    int r = -1;
    c.session.runInWriteTurn([&] {
        Transaction tx(db);
        r = engine::retailAfterPost(db, actor(c), int(c.integer(2)), id);
        tx.commit();
    });
    c.setResult(r);
}

// CheckPurchasePrice (OperatorID, CompanyID, WareID, Price, var Result, var PurchasePrice): Result
// 1 when the ware's purchase price (its IntoPrice, else the average cost of its lots) is above
// Price, both per base unit; 0 when not; -1 no such ware. PurchasePrice is that price to an
// operator who may see purchase prices (529), else "...".
void checkPurchasePrice(MethodCall& c)
{
    Db& db = c.session.db();
    const auto r = db.rows(QStringLiteral("SELECT P.IntoPrice, COALESCE(SUM(K.SumTo), 0), COALESCE(SUM(K.Quantity), 0) FROM AAAAAFT P "
                                          "LEFT JOIN AAAAAEY K ON P.SelfID = K.WareID WHERE P.Deleted = 0 AND P.SelfID <> '00000' "
                                          "AND P.SelfID = ? AND P.NodeSum = 0 GROUP BY P.SelfID, P.IntoPrice"),
                           {c.text(2).trimmed()});
    c.set(5, QStringLiteral("..."));
    if (r.isEmpty()) {
        c.setResult(-1);
        return;
    }
    const double lots = r[0].value(2).toDouble();
    double purchase = r[0].value(0).toDouble();
    if (std::fabs(purchase) < 1e-9)
        purchase = std::fabs(lots) < 1e-9 ? r[0].value(1).toDouble() : r[0].value(1).toDouble() / lots;
    if (seesCosts(c))
        c.set(5, purchase);
    c.setResult(purchase > c.real(3) + 1e-6 ? 1 : 0);
}

// QuerySaleLimits (OperatorID, CompanyID, var Result): the wares with sales limits, by code.
void querySaleLimits(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(c.session.db().packet(
        QStringLiteral("SELECT L.WareID, W.CodeName, W.LongName, W.Standard, W.UnitName0, L.PerBill, L.PerDay, L.PerBuyerDay, "
                       "L.SpecialPrice FROM tv_sale_limit L JOIN AAAAAFT W ON W.SelfID = L.WareID ORDER BY W.CodeName, L.WareID"),
        {}, &rows));
    c.setResult(rows);
}

// SaveSaleLimit (OperatorID, CompanyID, WareID, PerBill, PerDay, PerBuyerDay, SpecialPrice, var
// Result): a ware's limits (0 none; all 0 removes its row). 0; -1 no such ware (or a class); -2 a
// limit below 0.
void saveSaleLimit(MethodCall& c)
{
    Db& db = c.session.db();
    const QString ware = c.text(2).trimmed();
    const double limits[4] = {c.real(3), c.real(4), c.real(5), c.real(6)};
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND SelfID <> '00000' AND NodeSum = 0 AND Deleted = 0"), {ware})
             .isValid()) {
        c.setResult(-1);
        return;
    }
    bool any = false;
    for (double v : limits) {
        if (v < 0 || !std::isfinite(v)) {
            c.setResult(-2);
            return;
        }
        any = any || v > 1e-9;
    }
    if (!any)
        db.run(QStringLiteral("DELETE FROM tv_sale_limit WHERE WareID = ?"), {ware});
    else
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_sale_limit (WareID, PerBill, PerDay, PerBuyerDay, SpecialPrice) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {ware, limits[0], limits[1], limits[2], limits[3]});
    c.setResult(0);
}

// The hung-up bills are the till operator's (582); the list of all stored retail bills is 414's.
bool mayListRetailBills(MethodCall& c)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), c.integer(3) == 4 ? 582 : 414, 1);
}

bool mayTakeHungUp(MethodCall& c) { return engine::operatorHasRight(c.session.db(), actingOperator(c), 582, 1); }

// The till's post at once: the bill type's posting right and the till's own (404), as the till asks.
bool mayPostRetailSale(MethodCall& c)
{
    Db& db = c.session.db();
    const int tillType = c.integer(args::PostRetailSale::BillType) == 118 ? 118 : 117;
    return engine::operatorHasRight(db, actingOperator(c), tillType, 3) && engine::operatorHasRight(db, actingOperator(c), 404, 1);
}

} // namespace

void registerBillRowMethods(MethodRegistry& r);
void registerProdTemplateMethods(MethodRegistry& r);
void registerRetailClosingMethods(MethodRegistry& r);

void registerBillsMethods(MethodRegistry& r)
{
    const unsigned write = NeedsDatabase | OperatorArg | Writes;
    const unsigned read = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::SaveBillMaster, write, saveBillMaster);
    r.openToAll(disp::SaveBillMaster, "a bill form's header save; the forms open only under their bill type's menu right");
    r.add(disp::SaveBillDetail, write, saveBillDetail);
    r.openToAll(disp::SaveBillDetail, "a bill row save of the bill being entered");
    r.add(disp::DeleteDraftBill, write, deleteDraftBill);
    r.openToAll(disp::DeleteDraftBill, "deletes the operator's own draft or reversed bill; posted bills are refused");
    r.add(disp::DeleteBillRows, write, deleteBillRows);
    r.openToAll(disp::DeleteBillRows, "removes rows of a bill being entered; posted bills are refused");
    r.add(disp::DeleteOrderBill, write, deleteOrderBill);
    r.requireRight(disp::DeleteOrderBill, MethodRight{-1, 1, mayDeleteOrder});
    r.add(disp::BillAuditInfo, write, billAuditInfo);
    r.openToAll(disp::BillAuditInfo, "a bill's audit marks; levels 3 and 4 check the auditor the bill type names");
    r.add(disp::FindBill, read, findBill);
    r.openToAll(disp::FindBill, "looks a bill up by number for the form that shows it");
    r.add(disp::GetNewBillNumber, write, getNewBillNumber);
    r.openToAll(disp::GetNewBillNumber, "the next number of a bill being entered");
    r.add(disp::OpenBillMaster, read, openBillMaster);
    r.openToAll(disp::OpenBillMaster, "a bill's header for the form that shows it");
    r.add(disp::OpenBillDetail, read, openBillDetail);
    r.openToAll(disp::OpenBillDetail, "a bill's rows for the form that shows it; costs are masked");
    r.add(disp::OpenRetailBillMaster, read, openRetailBillMaster);
    r.openToAll(disp::OpenRetailBillMaster, "a retail bill's header for the till");
    r.add(disp::SealRetailBill, NeedsDatabase | OperatorArg, sealRetailBill);
    r.openToAll(disp::SealRetailBill, "the till closes its own retail bill");
    r.add(disp::FindRetailSale, read, findRetailSale);
    r.openToAll(disp::FindRetailSale, "answers only for the caller's own sales, by a key the till made");
    r.add(disp::TakeHungUpBill, write, takeHungUpBill);
    r.requireRight(disp::TakeHungUpBill, MethodRight{-1, 1, mayTakeHungUp});
    r.add(disp::DeleteRetailBill, write, deleteRetailBill);
    r.openToAll(disp::DeleteRetailBill, "the till removes its own unposted retail bill");
    r.add(disp::PrepareRetailPost, read, prepareRetailPost);
    r.openToAll(disp::PrepareRetailPost, "the till's check before it posts");
    r.add(disp::QueryRetailBillList, read, queryRetailBillList);
    r.requireRight(disp::QueryRetailBillList, MethodRight{-1, 1, mayListRetailBills});
    r.add(disp::OpenSourceRows, read, openSourceRows);
    r.openToAll(disp::OpenSourceRows, "the rows of the bill a new bill is drawn from");
    r.add(disp::QueryBillJournal, read, queryBillJournal);
    r.companyArgument(disp::QueryBillJournal, 1, CompanyUse::Read);
    r.openToAll(disp::QueryBillJournal, "the bill list; each row keeps the bill type's edit flags");
    r.add(disp::SetBillAuditors, write, setBillAuditors);
    r.openToAll(disp::SetBillAuditors, "the auditors of a bill being entered");
    r.add(disp::SaveRowMemos, write, saveRowMemos);
    r.openToAll(disp::SaveRowMemos, "the row memos of a bill being entered");
    r.add(disp::SaveRowColorSize, write, saveRowColorSize);
    r.openToAll(disp::SaveRowColorSize, "the row colour and size of a bill being entered");
    r.add(disp::CopyDraftBill, write, copyDraftBill);
    r.openToAll(disp::CopyDraftBill, "copies a draft for its own posting step");
    r.add(disp::PostSavedBill, write, postSavedBill, args::PostSavedBill::Result);
    r.openToAll(disp::PostSavedBill, "posts a bill a bill form entered; the forms open only under their bill type's menu right");
    r.add(disp::PostRetailSale, write, postRetailSale, args::PostRetailSale::Result);
    r.requireRight(disp::PostRetailSale, MethodRight{-1, 1, mayPostRetailSale});
    r.add(disp::BillAttachment, NeedsDatabase, billAttachment);
    r.openToAll(disp::BillAttachment, "the attachments of a bill the operator shows");
    r.add(disp::RedReverseBill, write, redReverseBill);
    r.openToAll(disp::RedReverseBill, "reverses a posted bill a bill form shows; the forms open only under their bill type's menu right");
    r.add(disp::CopyBillToDraft, write, copyBillToDraft);
    r.openToAll(disp::CopyBillToDraft, "makes a draft from a posted bill the operator shows");
    r.add(disp::SubmitDraftBill, write, submitDraftBill);
    r.openToAll(disp::SubmitDraftBill, "hands a draft to the next auditor");
    r.add(disp::UpdateBillHeader, write, updateBillHeader);
    r.openToAll(disp::UpdateBillHeader, "the header fields a posted bill may still change");
    r.add(disp::SetBillOverState, write, setBillOverState);
    r.requireRight(disp::SetBillOverState, MethodRight{-1, 1, mayFinishOrder});
    r.add(disp::QueryOrderState, write, queryOrderState);
    r.openToAll(disp::QueryOrderState, "an order's delivery state for the bill drawn from it");
    r.add(disp::QueryConsultCompare, read, queryConsultCompare);
    r.requireRight(disp::QueryConsultCompare, MethodRight{-1, 1, mayCompareQuotes});
    r.add(disp::QueryDraftAuditBills, read, queryDraftAuditBills);
    r.openToAll(disp::QueryDraftAuditBills, "the drafts waiting for the operator's audit");
    r.add(disp::TransferBillToFinance, NeedsDatabase | OperatorArg, transferToFinance);
    r.openToAll(disp::TransferBillToFinance, "hands a posted bill to the finance interface");
    r.add(disp::StatChosenBills, read, statChosenBills);
    r.openToAll(disp::StatChosenBills, "the totals of the bills chosen in a list");
    r.add(disp::CompareBillWares, read, compareBillWares);
    r.openToAll(disp::CompareBillWares, "compares the wares of two bills shown");
    r.add(disp::EditDraftPrices, write, editDraftPrices);
    r.openToAll(disp::EditDraftPrices, "the prices of a draft being entered");
    r.add(disp::CheckSaleLimit, read, checkSaleLimit);
    r.openToAll(disp::CheckSaleLimit, "the sale limit a bill row is checked against");
    r.add(disp::RetailAfterPost, NeedsDatabase | OperatorArg, retailAfterPost);
    r.openToAll(disp::RetailAfterPost, "the till's step after it posted");
    r.add(disp::CheckPurchasePrice, read, checkPurchasePrice, 4);
    r.openToAll(disp::CheckPurchasePrice, "compares a row's price with the purchase price; the price is sent only to who may see costs");
    r.add(disp::QuerySaleLimits, read, querySaleLimits);
    r.requireRight(disp::QuerySaleLimits, MethodRight{532, 1});
    r.add(disp::SaveSaleLimit, write, saveSaleLimit);
    r.requireRight(disp::SaveSaleLimit, MethodRight{532, 1});
    r.add(disp::TransferBillsToFinance, NeedsDatabase | OperatorArg, transferToFinance);
    r.openToAll(disp::TransferBillsToFinance, "hands posted bills to the finance interface");
    registerBillRowMethods(r);
    registerProdTemplateMethods(r);
    registerRetailClosingMethods(r);
    Session::setDatabaseHooks({sessionOpened, sessionClosing});
}

} // namespace tarvo
