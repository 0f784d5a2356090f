// The methods of bills: storing, reopening and deleting bills, their row texts, numbers, audit
// marks and set-up, finding bills and the journal, and the attachment folders. The rules live in
// the engine (BillStore, BillNumbers, BillAudit, BillJournal, BillAttachments); these adapters
// unpack the call, act as the session's operator and answer.
#include "BillAttachments.h"
#include "BillAudit.h"
#include "BillJournal.h"
#include "BillNumbers.h"
#include "BillStore.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "args/MethodArgs.h"
#include <QDate>
#include <QDir>
#include <cstdlib>

namespace tarvo {
namespace {

namespace A = args::BillAuditInfo;

engine::BillActor actor(const MethodCall& c)
{
    const QString company = c.session.verified() && !c.session.companyId().isEmpty() ? c.session.companyId() : c.text(1).trimmed();
    return {actingOperator(c), company, c.session.key()};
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

// SaveBillMaster: 54 values; the result (position 54) is the bill id or a failure code.
void saveBillMaster(MethodCall& c)
{
    namespace S = args::SaveBillMaster;
    QVariantList v = saveValues(c, engine::masterPositions(), engine::kMasterArgs);
    v[S::ReplaceID] = c.integer(S::ReplaceID);
    const qint64 id = engine::saveBillMaster(c.session.db(), actor(c), v);
    c.set(S::Result, id);
}

// SaveBillDetail: 68 values; position 67 gets the row id, 68 the result.
void saveBillDetail(MethodCall& c)
{
    namespace S = args::SaveBillDetail;
    QVariantList v = saveValues(c, engine::rowPositions(), engine::kRowArgs);
    v[S::SerialText] = c.text(S::SerialText);
    qint64 detail = 0;
    const int r = engine::saveBillDetail(c.session.db(), actor(c), v, &detail);
    c.set(S::DetailID, detail);
    c.setResult(r);
}

// DeleteBillRows (OperatorID, CompanyID, table, BillID, var Result).
void deleteBillRows(MethodCall& c)
{
    c.setResult(engine::deleteBillRows(c.session.db(), actor(c), c.text(2), c.integer(3)));
}

// DeleteDraftBill (OperatorID, CompanyID, ClientKey, BillType, BillID, var Result): the bill's
// attachment folders go with it.
void deleteDraftBill(MethodCall& c)
{
    const qint64 id = c.integer(4);
    const QVariant type = c.session.db().scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {id});
    const bool existed = type.isValid();
    const int r = engine::deleteDraftBill(c.session.db(), actor(c), id);
    c.setResult(r);
    if (r == 0 && existed && !c.session.db().scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?"), {id}).isValid())
        engine::deleteBillAttachments(attachmentRoot(c), type.toInt(), id);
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

// OpenBillMaster (OperatorID, CompanyID, BillID, var Result): one row, or -1 for none.
void openBillMaster(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::openBillMaster(c.session.db(), actor(c), c.integer(2), &rows));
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

// SaveRowMemos (OperatorID, CompanyID, BillID, DetailID, BillType, MemoField1 … 10, var Result).
void saveRowMemos(MethodCall& c)
{
    namespace S = args::SaveRowMemos;
    QStringList memos;
    for (int i = 0; i < 10; ++i)
        memos << c.text(S::Memo1 + i);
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

// QueryBillJournal (21 values, var Result): 0 with rows, -2 none.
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
    int rows = 0;
    c.session.prepare(engine::queryBillJournal(c.session.db(), f, &rows));
    c.setResult(rows > 0 ? 0 : -2);
}

// BillAttachment (EditionCode, Command, Path, Path2, var Data, var Result): "[REND]" moves a bill's
// folder, "[DELD]" removes it; -201 another edition; -1 a refused path or a failure.
void billAttachment(MethodCall& c)
{
    if (c.text(0).trimmed().compare(c.session.config().edition, Qt::CaseInsensitive) != 0) {
        c.setResult(-201);
        return;
    }
    const QString command = c.text(1).trimmed().toUpper();
    const QString root = attachmentRoot(c);
    if (command == QLatin1String("[REND]"))
        c.setResult(engine::renameAttachmentFolder(root, c.text(2), c.text(3)));
    else if (command == QLatin1String("[DELD]"))
        c.setResult(engine::deleteAttachmentFolder(root, c.text(2)));
    else
        c.setResult(-1);
}

// Bills stored for posting die with the session that stored them, and with a server that stopped
// without ending its sessions; the server itself does this, whoever the session acts for.
void sessionOpened(Session& s)
{
    Session::AccessScope full(s, Session::Access::Full);
    engine::dropOrphans(s.db(), Session::instanceKey());
}

void sessionClosing(Session& s)
{
    Session::AccessScope full(s, Session::Access::Full);
    engine::endSession(s.db(), s.key());
}

} // namespace

void registerBillsMethods(MethodRegistry& r)
{
    const unsigned write = NeedsDatabase | OperatorArg | Writes;
    const unsigned read = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::SaveBillMaster, write, saveBillMaster);
    r.add(disp::SaveBillDetail, write, saveBillDetail);
    r.add(disp::DeleteDraftBill, write, deleteDraftBill);
    r.add(disp::DeleteBillRows, write, deleteBillRows);
    r.add(disp::DeleteOrderBill, write, deleteOrderBill);
    r.add(disp::BillAuditInfo, write, billAuditInfo);
    r.add(disp::FindBill, read, findBill);
    r.add(disp::GetNewBillNumber, write, getNewBillNumber);
    r.add(disp::OpenBillMaster, read, openBillMaster);
    r.add(disp::OpenBillDetail, read, openBillDetail);
    r.add(disp::QueryBillJournal, read, queryBillJournal);
    r.add(disp::SetBillAuditors, write, setBillAuditors);
    r.add(disp::SaveRowMemos, write, saveRowMemos);
    r.add(disp::BillAttachment, NeedsDatabase, billAttachment);
    Session::setDatabaseHooks({sessionOpened, sessionClosing});
}

} // namespace tarvo
