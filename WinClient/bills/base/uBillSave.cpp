#include "uBillSave.h"
#include "uAppServer.h"
#include "args/MethodArgs.h"
#include "Dispatch.h"
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uBillMessageBox.h"
#include "uBillResult.h"
#include "uBillRows.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "BillTypeKinds.h"
#include <QDateTime>
#include <QLineEdit>

std::function<void(bool, bool, int, int)> UploadBillToAppServerProc;

int CallBillSaveMethod(int Disp, const QVariantList& Args, QVariantList* Out, const std::optional<QList<int>>& Reads, bool* Lost)
{
    if (Lost)
        *Lost = false;
    if (!DataModule1 || !DataModule1->ComConnect) {
        if (Lost)
            *Lost = true;
        return -2;
    }
    std::optional<QVariant> ret;
    QVariantList out;
    // A row save carries some seventy values; the result and what the caller reads come back.
    std::optional<QList<int>> refs;
    if (!Out || Reads) {
        refs = Reads.value_or(QList<int>());
        if (!Args.isEmpty())
            refs->append(int(Args.size()) - 1);
    }
    try {
        out = DataModule1->ComConnect->Call(Disp, QString(), Args, &ret, refs ? &*refs : nullptr);
    } catch (const EServerError& e) {
        // A lost connection is closed so the next call reconnects; the save reports a failure
        // (its group is undone by the server with the session it belonged to).
        if (e.Transport)
            DataModule1->ComConnect->Close();
        if (Lost)
            *Lost = e.Transport;
        out.clear();
    } catch (const std::exception&) {
        out.clear();
    }
    if (Out)
        *Out = out;
    return out.isEmpty() ? -2 : out.last().toInt();
}

bool SaveOnLeave(const std::function<bool(int Kind)>& Save, bool Ask)
{
    switch (Ask ? ShowBillMessageBox(QLatin1Char('A')) : 1) {
    case 1: return Save(0);
    case 2: return Save(1);
    case 3: return true;
    default: return false;
    }
}

bool BillHasNothingToSave(const TfrmBaseBillForm* f)
{
    return f->SubMode == QLatin1Char('D') || f->EditMode == QLatin1Char('P')
        || (f->OpenMode == QLatin1Char('I') && f->AuditMark != 999);
}

namespace {

QString rowWareName(TfrmBaseBillForm* f, int Row)
{
    return f->MainGrid->GetCellByColID(BillColName, Row);
}

// Carries the audit marks of the bill that was edited to the stored one.
void carryAuditMarks(const TfrmBaseBillForm* f, int OldID, int ID)
{
    // A draft stored again under its own id keeps its marks: nothing to carry.
    if (OldID <= 0 || OldID == ID || !DataModule1)
        return;
    QVariant out[6] = {ID, QString(), QString(), QString(), QString(), QString()};
    int result = -1;
    DataModule1->TryCall(disp::BillAuditInfo, GetOperatorID(), GetCompanyID(), 5, f->BillType, OldID, Var(out[0]),
                         Var(out[1]), Var(out[2]), Var(out[3]), Var(out[4]), Var(out[5]), Var(result));
}

// One save's calls as a save group on the server: one transaction, kept by Keep and undone by
// Undo or when the save leaves without keeping it. Without a server (or when the group cannot
// begin) the calls run one by one as before and a failure removes what was stored.
class TBillSaveGroup
{
public:
    explicit TBillSaveGroup(bool Wanted)
    {
        int result = -1;
        m_open = Wanted && DataModule1
                 && DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(result)) && result >= 0;
    }
    ~TBillSaveGroup() { Undo(); }
    TBillSaveGroup(const TBillSaveGroup&) = delete;
    TBillSaveGroup& operator=(const TBillSaveGroup&) = delete;
    bool Open() const { return m_open; }
    // Keeps the group's changes; false when the server did not (its time ran out, the commit
    // failed): then nothing of it was kept.
    bool Keep() { return end(true); }
    // Undoes whatever the group stored; true when the server confirmed it.
    bool Undo() { return end(false); }
    // The server's answer to the group's end (-2 when none came).
    int Result() const { return m_result; }

private:
    bool end(bool Keep)
    {
        if (!m_open)
            return !Keep;
        m_open = false;
        int result = -1;
        const bool answered = DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), Keep ? 1 : 0, Var(result));
        m_result = answered ? result : -2;
        // An undo the server answers has nothing left to undo: it undid the group now, or already
        // (its time ran out, or the session it belonged to ended with the connection).
        return Keep ? answered && result >= 0 : answered;
    }
    bool m_open = false;
    int m_result = 0;
};

// A failed save: inside a group everything stored is undone before the user is told; without
// one the half-saved bill is removed.
void undoFailedSave(TBillSaveGroup& Group, QChar Kind, int BillType, int ID, int Code, const QString& WareName)
{
    if (Group.Open()) {
        const bool undone = Group.Undo();
        ShowMsg(QStringLiteral("保存错误"), SaveErrorText(Code, WareName, undone), QStringLiteral("myok"));
        return;
    }
    UndoFailedBillSave(Kind, BillType, ID, Code, WareName);
}

// Stores every row with its extras; on a refusal the half-saved bill is removed and the row's
// failure shown. False when a row failed.
bool storeRows(TfrmBaseBillForm* f, int ID, const TBillSaveSteps& s, TBillSaveGroup& Group)
{
    const int last = std::min(f->MainGrid->RowCount(), int(f->Rows.size())) - 1;
    if (s.RowArgs) {
        // Every row's save goes out before the first answer is read; the answers come in the
        // rows' order, and the first refusal undoes the save as a refusal one at a time would.
        QList<int> rows;
        QList<QVariantList> calls;
        for (int row = 1; row <= last; ++row) {
            const TBillDetailRecord& rec = f->Rows[size_t(row)];
            if (rec.WareID.isEmpty() && rec.AccountID.isEmpty())
                continue;
            QVariantList a;
            if (!s.RowArgs(ID, row, a))
                continue;
            rows.append(row);
            calls.append(std::move(a));
        }
        int failedRow = 0;
        if (const int r = SaveBillRowsWithoutWaiting(f, ID, f->Rows, rows, calls, s.RowStored, failedRow); r < 0) {
            undoFailedSave(Group, QLatin1Char('B'), f->BillType, ID, r, rowWareName(f, failedRow));
            return false;
        }
    }
    for (int row = 1; !s.RowArgs && row <= last; ++row) {
        const TBillDetailRecord& rec = f->Rows[size_t(row)];
        if (rec.WareID.isEmpty() && rec.AccountID.isEmpty())
            continue;
        int detail = 0;
        int r = s.StoreRow ? s.StoreRow(ID, row, detail) : -1;
        if (r >= 0 && f->SaveRowExtras(ID, detail, f->Rows, row) < 0)
            r = -1;
        if (r < 0) {
            undoFailedSave(Group, QLatin1Char('B'), f->BillType, ID, r, rowWareName(f, row));
            return false;
        }
    }
    if (s.StoreFurtherRows) {
        QString failed;
        if (const int r = s.StoreFurtherRows(ID, failed); r < 0) {
            undoFailedSave(Group, QLatin1Char('B'), f->BillType, ID, r, failed);
            return false;
        }
    }
    return true;
}

} // namespace

// ---- the base's steps --------------------------------------------------------------------------

int TfrmBaseBillForm::CheckBill(QChar Mode)
{
    // 1. The purchase's supplier question.
    if ((BillType == 112 || BillType == 113) && PosMode == 1) {
        bool consent = false;
        if (!AskWriteBackSupplier(ClientID, MainGrid, Rows, consent))
            return 1;
        WriteBackConsent = consent;
    }
    // 2-3. Stored-value payment needs the member cards.
    const bool storedValue = GetSysConfig(72) && billtypes::IsSaleOutBill(BillType);
    if (storedValue && (Mode == QLatin1Char('A') || Mode == QLatin1Char('P')) && !BillFormServices.UseMemberCard) {
        notAvailable(QStringLiteral("储值卡付款"));
        return 1;
    }
    // 4.
    if (SQLDataSet)
        SQLDataSet->Close();
    return 0;
}

void TfrmBaseBillForm::LoadHeadExtras(int ID)
{
    if (SubMode == QLatin1Char('B') && BillNumberNewBill == 1)
        edtBillNumber->clear();
    if (ID <= 0 || !VchDataSet || !VchDataSet->Active() || VchDataSet->IsEmpty())
        return;
    LoadBillPictures(ID);
    if (const TField* f = VchDataSet->FindField(QStringLiteral("SaveTimes"))) {
        const QDateTime t = f->AsDateTime();
        edtSaveTimes->setText(t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString());
    }
    // The master carries the maker's name; a master from elsewhere has only the id.
    if (const TField* f = VchDataSet->FindField(QStringLiteral("AuditingManName"))) {
        edtOperatorName->setText(f->AsString());
    } else if (const TField* f = VchDataSet->FindField(QStringLiteral("AuditingMan"))) {
        QString name;
        GetLongName(QStringLiteral("AAAAADG"), f->AsString(), name);
        edtOperatorName->setText(name);
    }
}

void TfrmBaseBillForm::LoadRowExtras(TClientDataSet* DataSet, int Row)
{
    TFieldReader fields(DataSet);
    LoadRowExtras(DataSet, Row, fields);
}

void TfrmBaseBillForm::LoadRowExtras(TClientDataSet* DataSet, int Row, TFieldReader& Fields)
{
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    const double q = StrToFloatDef0(MainGrid->GetCellByColID(BillColQuantity, Row));
    const double p = StrToFloatDef0(MainGrid->GetCellByColID(BillColRetailPrice, Row));
    MainGrid->SetCellByColID(BillColRetailSumTo, Row, RoundToKindStr(3, p * q));
    if (!DataSet)
        return;
    // The reader keys on the names' addresses: one array, the same on every row.
    static const char* const memoFields[10] = {"MemoField1", "MemoField2", "MemoField3", "MemoField4", "MemoField5",
                                               "MemoField6", "MemoField7", "MemoField8", "MemoField9", "MemoField10"};
    for (int i = 0; i < 10; ++i)
        if (const TField* f = Fields.Field(memoFields[i]))
            Rows[size_t(Row)].MemoField[i] = f->AsString();
    SetRowColorSize(MainGrid, Rows, Row, Fields.Text("ColorID"), Fields.Text("SizeID"), Fields.Text("ColorName"),
                    Fields.Text("SizeName"));
}

void TfrmBaseBillForm::SaveHeadExtras(int ID)
{
    // A failed save returns a negative code in place of an id: nothing is stored under it.
    if (ID <= 0)
        return;
    SavedBillID = ID;
    const int printCount = edtPrintCount->text().trimmed().toInt();
    if (ID != BillID || ID != PrintCountHeldID || printCount != PrintCountHeld)
        UpdateBillPrintCount(ID, BillType, printCount);
    if (!AttachFolder.isEmpty() && DataModule1) {
        QString key;
        GetClientKey(key);
        const QString name = QLatin1Char('@') + key + QLatin1Char('_') + QString::number(BillType) + QLatin1Char('_')
                             + QString::number(ID);
        if (name != AttachFolder) {
            QVariant data;
            int result = -1;
            DataModule1->TryCall(disp::BillAttachment, EditionCode, QStringLiteral("[REND]"),
                                 QStringLiteral("\\") + AttachFolder, QStringLiteral("\\") + name, Var(data), Var(result));
        }
        AttachFolder = name;
    }
    SaveBillPictures(ID);
}

int SaveBillRowMemos(int ID, int DetailID, int BillType, const TBillDetailRecord& Row)
{
    // A row is stored new with every save (a re-saved draft's old rows go with their memos):
    // a row without memos has nothing to add, and no call is made for it.
    if (std::all_of(std::begin(Row.MemoField), std::end(Row.MemoField), [](const QString& m) { return m.isEmpty(); }))
        return 0;
    int result = 0;
    if (!DataModule1 || !DataModule1->TryCall(disp::SaveRowMemos, GetOperatorID(), GetCompanyID(), ID, DetailID, BillType,
                                              Row.MemoField[0], Row.MemoField[1], Row.MemoField[2], Row.MemoField[3], Row.MemoField[4],
                                              Row.MemoField[5], Row.MemoField[6], Row.MemoField[7], Row.MemoField[8], Row.MemoField[9],
                                              Var(result)))
        return -2;
    return result;
}

int TfrmBaseBillForm::SaveRowExtras(int ID, int DetailID, TBillRows& BillRows, int Row)
{
    if (Row < 1 || Row >= int(BillRows.size()) || BillRows[size_t(Row)].WareID.isEmpty() || !DataModule1)
        return 0;
    const TBillDetailRecord& r = BillRows[size_t(Row)];
    int result = SaveBillRowMemos(ID, DetailID, BillType, r);
    if (result == -2)
        return -2;
    // A row with a colour or size stores it beside the row (the row save has no place for it).
    if (result >= 0 && (!r.ColorID.isEmpty() || !r.SizeID.isEmpty())) {
        result = -1;
        if (!DataModule1->TryCall(disp::SaveRowColorSize, GetOperatorID(), GetCompanyID(), ID, DetailID, r.ColorID, r.SizeID,
                                  Var(result)))
            return -2;
    }
    return result;
}

int TfrmBaseBillForm::AfterSaveRows(int) { return 0; }

void TfrmBaseBillForm::AfterBillPosted(int ID)
{
    if (IsBuyBillType(BillType) && PosMode == 1 && WriteBackConsent)
        WriteBackWareSupplier(ClientID, MainGrid, Rows);
    if (UploadBillToAppServerProc)
        UploadBillToAppServerProc(true, IsMobileBill, ID, BillType);
}

int TfrmBaseBillForm::AfterPostFailed(int) { return 0; }

// ---- the contract ----------------------------------------------------------------------------------

int SaveBillDetailRow(const QVariantList& Args, int& DetailID)
{
    QVariantList out;
    const int r = CallBillSaveMethod(disp::SaveBillDetail, Args, &out, QList<int>{args::SaveBillDetail::DetailID});
    DetailID = out.value(args::SaveBillDetail::DetailID).toInt();
    return r;
}

bool CallEachInSave(int Disp, const QList<QVariantList>& Calls, const QList<int>& Refs, std::vector<int>& Results,
                    std::vector<QVariantList>* Answers)
{
    Results.assign(size_t(Calls.size()), -2);
    if (Answers)
        Answers->assign(size_t(Calls.size()), QVariantList());
    if (Calls.isEmpty())
        return true;
    if (!DataModule1 || !DataModule1->ComConnect)
        return false;
    std::vector<TSocketConnection::Answer> answers;
    try {
        answers = DataModule1->ComConnect->CallEach(Disp, Calls, Refs);
    } catch (const EServerError& e) {
        if (e.Transport)
            DataModule1->ComConnect->Close();
        return false;
    }
    for (size_t k = 0; k < answers.size() && k < Results.size(); ++k) {
        if (answers[k].fault || answers[k].args.isEmpty())
            continue;
        Results[k] = answers[k].args.last().toInt();
        if (Answers)
            (*Answers)[k] = std::move(answers[k].args);
    }
    return true;
}

bool SaveBillDetailRows(const QList<QVariantList>& Args, std::vector<int>& Results, std::vector<int>& DetailIDs)
{
    std::vector<QVariantList> answers;
    const bool sent = CallEachInSave(disp::SaveBillDetail, Args, {args::SaveBillDetail::DetailID, args::SaveBillDetail::Result},
                                     Results, &answers);
    DetailIDs.assign(size_t(Args.size()), 0);
    for (size_t k = 0; k < answers.size(); ++k)
        DetailIDs[k] = answers[k].value(args::SaveBillDetail::DetailID).toInt();
    return sent;
}

int SaveBillRowsWithoutWaiting(TfrmBaseBillForm* Form, int ID, TBillRows& BillRows, const QList<int>& Rows, const QList<QVariantList>& Args,
                               const std::function<void(int Row, int DetailID)>& Stored, int& FailedRow)
{
    FailedRow = 0;
    std::vector<int> results, details;
    SaveBillDetailRows(Args, results, details);
    for (qsizetype k = 0; k < Rows.size(); ++k)
        if (results[size_t(k)] < 0) {
            FailedRow = Rows[k];
            return results[size_t(k)];
        }
    for (qsizetype k = 0; k < Rows.size(); ++k) {
        if (Stored)
            Stored(Rows[k], details[size_t(k)]);
        if (Form->SaveRowExtras(ID, details[size_t(k)], BillRows, Rows[k]) < 0) {
            FailedRow = Rows[k];
            return -1;
        }
    }
    return 0;
}

bool RunInSaveGroup(const std::function<bool()>& Work)
{
    TBillSaveGroup group(true);
    if (!group.Open())
        return false;
    if (!Work()) {
        group.Undo();
        return false;
    }
    return group.Keep();
}

int SaveBillByContract(TfrmBaseBillForm* f, int Kind, const TBillSaveSteps& s)
{
    // 1.
    if (BillHasNothingToSave(f))
        return 0;
    // 2. The cell being edited is committed.
    f->CommitGridEdit();
    // 3.
    int choice;
    if (f->EditMode == QLatin1Char('T') || Kind == 0)
        choice = 1;
    else if (Kind == 1)
        choice = 2;
    else
        choice = ShowBillMessageBox(QLatin1Char('A'));
    f->SaveChoice = choice;
    auto backToEditing = [f] {
        f->EditMode = QLatin1Char('E');
        if (f->MainGrid)
            f->MainGrid->setFocus();
        return 0;
    };
    // The master: a refused save stored nothing, so there is nothing to remove (a group undoes
    // what came before it in the same save).
    auto storeMaster = [f, &s](TBillSaveGroup& Group, bool Draft, int& ID) {
        const int r = s.StoreMaster ? s.StoreMaster(Draft, ID) : -1;
        if (r >= 0 && ID > 0)
            return true;
        undoFailedSave(Group, QLatin1Char(' '), f->BillType, ID, r < 0 ? r : -1, QString());
        return false;
    };
    // A group the server did not keep: nothing of the save is stored.
    auto notKept = [&backToEditing] {
        ShowMsg(QStringLiteral("保存错误"), SaveErrorText(-2, QString(), true), QStringLiteral("myok"));
        return backToEditing();
    };
    if (choice == 1) {
        // 4. Post.
        if (f->CheckBill(QLatin1Char('A')) != 0)
            return backToEditing();
        if (s.CheckBeforePost && !s.CheckBeforePost())
            return backToEditing();
        if (s.AuditGate && !f->IsAuditComplete()) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("这张单据采用分级审核，现在还没有审核完，不能过账！"),
                    QStringLiteral("myok"));
            return backToEditing();
        }
        const int oldID = f->BillID;
        int id = 0;
        TBillSaveGroup group(!s.PostMayAsk || !s.PostMayAsk());
        if (s.GroupOnly && !group.Open())
            return notKept();
        if (!storeMaster(group, false, id))
            return backToEditing();
        f->SaveHeadExtras(id);
        carryAuditMarks(f, oldID, id);
        if (!storeRows(f, id, s, group)) {
            f->AfterPostFailed(id);
            return backToEditing();
        }
        f->AfterSaveRows(id);
        QString details[5];
        int r = s.PostStored ? s.PostStored(id, details) : -1;
        if (r >= 0 && s.AfterPostInGroup && !s.AfterPostInGroup(oldID, id)) {
            group.Undo();
            f->AfterPostFailed(id);
            if (!s.ExplainRefusedGroup)
                return notKept();
            s.ExplainRefusedGroup();
            return backToEditing();
        }
        if (r >= 0 && group.Open() && !group.Keep()) {
            f->AfterPostFailed(id);
            if (s.ExplainNotKept && group.Result() < -2) {
                s.ExplainNotKept(group.Result());
                return backToEditing();
            }
            return notKept();
        }
        if (r < 0) {
            // The posting's own message says what went wrong; the stored bill goes quietly, and
            // only a bill that could not be removed adds a word.
            const bool removed = group.Open() ? group.Undo() : RemoveFailedBillSave(QLatin1Char('B'), f->BillType, id);
            f->AfterPostFailed(id);
            f->ShowPostResult(r, details[0], details[1], details[2], details[3], details[4]);
            if (!removed)
                ShowMsg(QStringLiteral("保存错误"), QStringLiteral("未完成的单据未能删除，请检查后删除！"), QStringLiteral("myok"));
            return backToEditing();
        }
        f->AfterBillPosted(id);
        if (f->Callback)
            f->Callback(f, f->BillType, choice, s.CallbackGetsOpenedID ? oldID : id);
        if (s.PrepareNext)
            s.PrepareNext();
        return 1;
    }
    if (choice == 2) {
        // 5. Draft.
        if (f->CheckBill(QLatin1Char('P')) != 0)
            return backToEditing();
        if (!f->IsUnaudited()) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("这张单据已经审核过，不能修改！"), QStringLiteral("myok"));
            return backToEditing();
        }
        const int oldID = f->BillID;
        TBillSaveGroup group(true);
        if (s.GroupOnly && !group.Open())
            return notKept();
        // The old draft's rows that cannot be removed stop the save: storing the new ones beside
        // them would double the draft.
        if (oldID > 0 && s.ClearOldDraft && s.ClearOldDraft(oldID) < 0)
            return backToEditing();
        int id = 0;
        if (!storeMaster(group, true, id))
            return backToEditing();
        if (!storeRows(f, id, s, group))
            return backToEditing();
        carryAuditMarks(f, oldID, id);
        f->AfterSaveRows(id);
        if (s.AfterDraftInGroup && !s.AfterDraftInGroup(id)) {
            group.Undo();
            if (!s.ExplainRefusedGroup)
                return notKept();
            s.ExplainRefusedGroup();
            return backToEditing();
        }
        if (group.Open() && !group.Keep())
            return notKept();
        // The head's extras (print count, attachments, pictures) are the saved bill's: stored
        // before the form goes on to a new bill.
        f->SaveHeadExtras(id);
        if (s.PrepareNext)
            s.PrepareNext();
        return 2;
    }
    if (choice == 3) {
        f->close();
        return 3;
    }
    return backToEditing();
}

TBillSaveSteps GoodsBillSaveSteps(TfrmBaseBillForm* f, std::function<bool()> Extra, const bool* Saving)
{
    TBillSaveSteps s;
    s.GroupOnly = true;
    s.CallbackGetsOpenedID = true;
    s.CheckBeforePost = [f, Extra = std::move(Extra)] {
        if (!CheckRight(f->BillType, 3, true) || !CheckRight(404, 1, true))
            return false;
        if (Extra && !Extra())
            return false;
        if (GetSysConfig(37)) {
            QString today;
            GetLoginDateText(today);
            if (f->edtBillDate->text().trimmed() != today
                && ShowMsg(QStringLiteral("提示"), QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？"),
                           QStringLiteral("myokcancel"), QString(), QStringLiteral("warning"))
                       != QLatin1String("myok")) {
                f->edtBillDate->setText(today);
                return false;
            }
        }
        if (!f->IsAuditComplete()) {
            ShowMsg(QStringLiteral("提示信息"),
                    f->SubMode == QLatin1Char('D') ? QStringLiteral("这张单据采用分级审核，且已经过账，不能修改！")
                                                   : QStringLiteral("这张单据采用分级审核，现在还没有审核完，不能过账！"),
                    QStringLiteral("myok"));
            return false;
        }
        return f->CheckPostDate();
    };
    s.PostStored = [f](int ID, QString (&Details)[5]) {
        QVariant out[4];
        int result = -9999;
        if (f->SubMode == QLatin1Char('D'))
            return -9999;
        // Right 590 as the operator holds it.
        if (!DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, ID, f->BillType,
                                  CheckRight(590, 1, false) ? 1 : 0, f->IsMobileBill ? 1 : 0, Var(result), Var(out[0]),
                                  Var(out[1]), Var(out[2]), Var(out[3])))
            result = -2;
        for (int i = 0; i < 4; ++i)
            Details[i] = out[i].toString();
        return result;
    };
    // Where no opener decides about the draft the post came from, it goes in the same save group
    // (with the right to delete drafts); otherwise the opener gets its id.
    s.AfterPostInGroup = [f](int OpenedID, int) {
        if (f->Callback || OpenedID <= 0 || f->SubMode != QLatin1Char('B') || !CheckRight(549, 1, false))
            return true;
        QString key;
        GetClientKey(key);
        QVariant gone = -1;
        return DataModule1->TryCall(disp::DeleteDraftBill, GetOperatorID(), GetCompanyID(), key, f->BillType, OpenedID, Var(gone))
               && gone.toInt() == 0;
    };
    s.PrepareNext = [f, Saving] {
        // Saved for a print: the form keeps the saved bill until the print is over.
        if (Saving && *Saving)
            return;
        // Item 13: the server's running number moves on with a stored bill.
        if (GetSysConfig(13) && f->BillNumberNewBill == 0
            && (f->BillNumberEffect == 1 || (f->BillNumberEffect == 2 && f->BillID == 0)) && DataModule1) {
            QVariant n;
            DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), f->BillNumberPrefix, 4, f->BillType,
                                 QString(), QString(), Var(n));
        }
        f->BillID = 0;
        f->SubMode = QLatin1Char('B');
        f->LoadBill(f->BillType, 0, QLatin1Char('B'));
    };
    return s;
}
