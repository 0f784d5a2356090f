/*
 * Shows the right applications of a chosen date range in a grid and lets the operator add, change,
 * delete or audit them. CanShow asks for the range and keeps it in DateFrom and DateTo, which
 * LoadData sends to the server before it opens the dataset, so the range must be set first.
 * Change, audit and delete work on the grid's current row, with IDs and the rights string read
 * from the link grid. Actions that succeed end in PostRefresh.
 */
#include "uQueryUserLimitApplyBill.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uUserMightLimit.h"
#include <QApplication>

TfrmQueryUserLimitApplyBill::TfrmQueryUserLimitApplyBill()
{
    setObjectName(QStringLiteral("frmQueryUserLimitApplyBill"));
    FormTitle = QStringLiteral("权限审核查询");
    QueryOptions = qoLoadOnShow | qoCloseOnFail;
    TreeMode = false;
    ColumnCount = cCount;
    // Both arrays are indexed by the c... enum, which starts at 1, so column 0 is the row number
    // and has no field. For example cApplyDate is 2 and finds "ApplyDate". A new column needs the
    // same place in the enum and in both arrays.
    const char* caps[cCount] = {"行号", "申请人", "申请时间", "申请原因", "审核人", "审核时间", "审核结论", "审核状态"};
    const char* fields[cCount] = {"", "ApplyPerson", "ApplyDate", "ApplyMemo", "AuditPerson", "AuditDate", "AuditMemo", "AuditStateCN"};
    for (int i = 0; i < cCount; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        ColFieldNames[size_t(i)] = QString::fromUtf8(fields[i]);
        ColDataTypes[size_t(i)] = dpString;
    }
    // The five link fields follow the l... enum, 0 to 4. RowIndexID and openRow read the link grid
    // by these numbers, so a changed order would hand wrong IDs to the dialog.
    LinkColumnCount = 5;
    LinkFieldNames[lIndexID] = QStringLiteral("IndexID");
    LinkFieldNames[lApplyPersonID] = QStringLiteral("ApplyPersonID");
    LinkFieldNames[lAuditPersonID] = QStringLiteral("AuditPersonID");
    LinkFieldNames[lSysID] = QStringLiteral("SysID");
    LinkFieldNames[lLimit] = QStringLiteral("Limit");
    for (TTBItem* it : {tbAdd, tbEdit, tbDel, tbCommit, tbDate, tbRefresh})
        it->setVisible(true);
    tbCommit->setText(QStringLiteral("审核"));
    connect(tbAdd, &QAction::triggered, this, [this] { AddApplication(); });
    connect(tbEdit, &QAction::triggered, this, [this] { ChangeApplication(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteApplication(); });
    connect(tbCommit, &QAction::triggered, this, [this] { AuditApplication(); });
    connect(tbDate, &QAction::triggered, this, [this] {
        if (AskDates())
            PostRefresh();
    });
    MainGrid->OnDblClick = [this] { ChangeApplication(); };
}

bool TfrmQueryUserLimitApplyBill::AskDates()
{
    // The dialog works on copies, so a cancelled question leaves the range and the caption as they
    // were.
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请选择要查询的日期段"), from, to, false))
        return false;
    DateFrom = from;
    DateTo = to;
    SetCaption(FormTitle + QStringLiteral("【日期：") + DateFrom + QStringLiteral(" 至 ") + DateTo + QStringLiteral("】"));
    return true;
}

bool TfrmQueryUserLimitApplyBill::CanShow()
{
    // The base check runs first, so no dates are asked for when it refuses.
    return TfrmBaseQueryForm::CanShow() && AskDates();
}

bool TfrmQueryUserLimitApplyBill::LoadData()
{
    QString company;
    GetCompanyID(company);
    int result = -9;
    // Closed before the call, so a failed load leaves no open rows of the former range.
    QueryDataSet->Close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = DataModule1->TryCall(disp::OpenRightApplications, GetOperatorID(), company, DateFrom, DateTo, Var(result)) && result >= 0;
    QApplication::restoreOverrideCursor();
    if (!ok)
        return true;   // an empty list; the form stays
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    DataModule1->TryOpen(QueryDataSet);
    return true;
}

// An empty or non-numeric cell gives 0, which the callers take as "no application in this row".
int TfrmQueryUserLimitApplyBill::RowIndexID(int Row) const { return MainGrid->LinkGrid()->Cells(lIndexID, Row).trimmed().toInt(); }

bool TfrmQueryUserLimitApplyBill::RowAudited(int Row) const
{
    // The test compares the displayed text, so it depends on the exact wording the server sends in
    // AuditStateCN.
    return MainGrid->GetCellByColID(cAuditState, Row).trimmed() == QStringLiteral("已审核");
}

void TfrmQueryUserLimitApplyBill::AddApplication()
{
    tbAddClick();
    QString name;
    GetOperatorName(name);
    // A new application has no ID yet, so 0 is passed, with mode 1. The operator is the applicant.
    if (EditRightApplication(0, 1, QString(), DataModule1 ? DataModule1->LimitString : QString(), QString(), QString(), QString(), QString(),
                             QString(), name, GetOperatorID()))
        PostRefresh();
}

bool TfrmQueryUserLimitApplyBill::openRow(int Mode)
{
    // The callers pass mode 2 to change and 3 to audit. The true result tells them to refresh.
    const int r = MainGrid->Row();
    auto cell = [&](int id) { return MainGrid->GetCellByColID(id, r); };
    auto link = [&](int k) { return MainGrid->LinkGrid()->Cells(k, r); };
    return EditRightApplication(RowIndexID(r), Mode, cell(cApplyDate), link(lLimit), cell(cAuditState), cell(cAuditMemo), cell(cAuditPerson),
                                link(lAuditPersonID), cell(cApplyMemo), cell(cApplyPerson), link(lApplyPersonID));
}

void TfrmQueryUserLimitApplyBill::ChangeApplication()
{
    // A double click also comes here, and it may hit a row without an application.
    if (RowIndexID(MainGrid->Row()) <= 0)
        return;
    if (openRow(2))
        PostRefresh();
}

void TfrmQueryUserLimitApplyBill::AuditApplication()
{
    const int r = MainGrid->Row();
    if (RowIndexID(r) <= 0)
        return;
    if (RowAudited(r)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("该申请单据已经审核通过！"), QStringLiteral("myok"));
        return;
    }
    if (openRow(3))
        PostRefresh();
}

void TfrmQueryUserLimitApplyBill::DeleteApplication()
{
    tbDelClick();
    const int r = MainGrid->Row();
    // An empty row has no audit state, so it passes this test and ends quietly at the ID test
    // below.
    if (RowAudited(r)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("已审核权限申请单不允许删除！"), QStringLiteral("myok"));
        return;
    }
    const int id = RowIndexID(r);
    if (id <= 0)
        return;
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("你确定要删除选中权限申请单吗？"), QStringLiteral("myokcancel")) != QLatin1String("myok"))
        return;
    int result = -9;
    const QString none;
    const bool reached = DataModule1->TryCall(disp::SaveRightApplication, GetOperatorID(), ::GetCompanyID(), QStringLiteral("D"), QString::number(id),
                                              QStringLiteral("0"), none, none, QStringLiteral("0"), none, none, none, 0, 0, none, Var(result));
    // Stricter than LoadData: here a positive result counts as a failure too.
    if (!reached || result != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("权限申请删除失败！"), QStringLiteral("myok"));
        return;
    }
    PostRefresh();
}

void ShowRightApplications(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryUserLimitApplyBill;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(Module, FilterValue, QStringLiteral("00000"), QString());
}
