/*
 * Lists the sale or purchase bills that are past their due date and lets the user cancel, postpone
 * or restore a bill's warning, or open the bill. Mode decides the wording, the server query and
 * the warning kind, so it has to be set before InitGrid runs. Reload then drives the data:
 * LoadData makes the server call and opens QueryDataSet, and TryApplyFilter copies its rows into
 * MainGrid. The bill id and type go into the link grid under the same row number, where the
 * toolbar actions read them back. Those actions pass CompanyGuard before they touch a bill.
 */
#include "uQuerySelBillOverDateReceive.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uQueryUnWarnDetail.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uWarningRules.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

namespace {
// The day is the login date and not the clock of the machine. The overdue query and the check in
// silence() both use it, so they agree on what today is.
QString businessDay() { return GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

TfrmQuerySelBillOverDateReceive::TfrmQuerySelBillOverDateReceive()
{
    setObjectName(QStringLiteral("frmQuerySelBillOverDateReceive"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbAdd->ShowAs(QStringLiteral("恢复报警"));
    tbEdit->ShowAs(QStringLiteral("查看凭证"));
    tbDel->ShowAs(QStringLiteral("取消报警"));
    tbCommit->ShowAs(QStringLiteral("延期报警"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label2 = new QLabel(QStringLiteral("客户："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtClientInfo = new TPickEdit(this);
    edtClientInfo->setObjectName(QStringLiteral("edtClientInfo"));
    edtClientInfo->OnPick = [this] { PickClient(); };
    connect(edtClientInfo, &QLineEdit::returnPressed, this, [this] { PickClient(); });
    lblBalanceMode = new QLabel(QStringLiteral("结算模式"), this);
    cbxBalanceMode = new QComboBox(this);
    cbxBalanceMode->setObjectName(QStringLiteral("cbxBalanceMode"));
    cbxBalanceMode->addItems({QStringLiteral("按单结算"), QStringLiteral("按商品结算")});
    // Inserting at count() - 1 puts each widget just before the layout's last item, so the four
    // appear in list order and that item stays at the end.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{Label2, edtClientInfo, lblBalanceMode, cbxBalanceMode})
            tl->insertWidget(tl->count() - 1, w);
    // The list is filled before the company box's signal is connected below, so filling it
    // triggers no refresh.
    LoadCompanyList(QString());
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    // The settlement mode is an argument of the server call, so a change needs a full Reload and
    // not just a refill of the grid. Until Opened is set, changes are ignored.
    connect(cbxBalanceMode, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            Reload();
    });
    // A company change goes through PostRefresh instead of calling Reload here; event() answers a
    // QueryRefreshEvent with that same Reload.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1000, 560);
}

// Wording and captions depend on Mode. The captions must keep the order of the column enum,
// because TryApplyFilter writes its cells by those ids.
void TfrmQuerySelBillOverDateReceive::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    const bool buy = Mode == QLatin1String("B");
    const QString title = buy ? QStringLiteral("采购单超期应付款") : QStringLiteral("销售单超期应收款");
    setWindowTitle(title);
    lblCaption->setText(title);
    if (buy)
        Label2->setText(QStringLiteral("供应商"));
    MainGrid->ClearData();
    const QStringList captions{QStringLiteral("行号"),
                               QStringLiteral("单据编号"),
                               buy ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"),
                               QStringLiteral("总金额"),
                               buy ? QStringLiteral("已付金额") : QStringLiteral("已收金额"),
                               QStringLiteral("限期日期"),
                               QStringLiteral("欠款金额")};
    MainGrid->InitColumns(cColumns, {}, captions);
    for (int c : {int(cTotal), int(cPaid), int(cOpen)})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // Column 0 of the link grid stays unused here; 1 and 2 are lBillID and lBillType.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Returns false without a data module, or when the call or the opening of the dataset fails;
// Reload then skips the refill. The old dataset is closed and its filter and parameters cleared
// first, so nothing from an earlier query carries over.
bool TfrmQuerySelBillOverDateReceive::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    int result = 0;
    // ClientID is empty until PickClient has set it, and is passed on as it stands.
    if (!DataModule1->TryCall(disp::QueryOverdueBills, GetOperatorID(), company, Mode, cbxBalanceMode->currentIndex(), 0, businessDay(),
                              ClientID, Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Refills the grid from the open dataset without asking the server again, and refuses when the
// dataset is closed. The paid amount is not a field but is worked out as total minus open: 1000 in
// total with 300 open shows 700 paid.
bool TfrmQuerySelBillOverDateReceive::TryApplyFilter()
{
    if (!QueryDataSet->Active())
        return false;
    TfrmBaseQueryForm::TryApplyFilter();
    auto text = [this](const char* name) { return FieldText(QueryDataSet, name); };
    auto number = [this](const char* name) { return FieldFloat(QueryDataSet, name); };
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int row = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // Keeps one spare row below the one being written. With 28 rows, bill 27 makes 28 <= 28
        // true and the count goes to 29.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        const double total = number("SumTo"), open = number("ReceiveSumTo");
        const QString cells[cColumns] = {QString::number(row),        text("number"),       text("LongName"),
                                         RoundToKindStr(3, total),    RoundToKindStr(3, total - open), text("gatheringdate"),
                                         RoundToKindStr(3, open)};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCells(lBillID, row, text("BillID"));
            l->SetCells(lBillType, row, text("BillType"));
        }
    }
    // Sets the final size, which also shrinks the grid after a longer list. Forty bills give 42
    // rows, and a short list is padded to 28.
    MainGrid->SetRowCount(std::max(28, row + 2));
    MainGrid->EndUpdate();
    return true;
}

void TfrmQuerySelBillOverDateReceive::Reload()
{
    if (LoadData())
        TryApplyFilter();
}

// Operator "00000" may act for any company; others must have their own company chosen in the box.
// The "::" is needed because the form's own GetCompanyID(QString&) would otherwise hide the global
// function.
bool TfrmQuerySelBillOverDateReceive::CompanyGuard()
{
    QString chosen;
    GetCompanyID(chosen);
    if (GetOperatorID() != QLatin1String("00000") && chosen != ::GetCompanyID()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// Returns 0 for a blank row, for text that is no number, or without a link grid; callers take 0 as
// "no bill here" and stop.
int TfrmQuerySelBillOverDateReceive::billOf(int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lBillID, Row).trimmed().toInt() : 0;
}

// Shared by cancel (mode 1, no date) and postpone (mode 2, with a date). The grid row is touched
// only after the server call succeeds, so a refused request leaves the bill listed.
void TfrmQuerySelBillOverDateReceive::silence(int SilenceMode, const QString& Until)
{
    const int row = MainGrid->Row();
    const int bill = billOf(row);
    if (bill == 0)
        return;
    QString company;
    GetCompanyID(company);
    if (!SetWarningStateCall(company, 0, 0, WarningKind(), QString::number(bill), SilenceMode, Until)) {
        TellRefusedWarnings(1);
        return;
    }
    // A cancelled bill leaves the list at once. A postponed one leaves only if SilencedOn holds
    // for the business day and the chosen date, otherwise its row stays.
    if (SilenceMode == 1 || warnrules::SilencedOn(businessDay(), Until))
        MainGrid->DeleteRow(row);
}

void TfrmQuerySelBillOverDateReceive::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    if (CompanyGuard())
        silence(1, QString());
}

// Company check, date and confirmation come in this order, and giving up at any of them ends
// before the server is called.
void TfrmQuerySelBillOverDateReceive::tbCommitClick()
{
    if (!CompanyGuard())
        return;
    QString until;
    if (!AskDelayDate(this, businessDay(), until))
        return;
    if (!AskYes(QStringLiteral("注意"), QStringLiteral("当前操作将影响选择的条目，您确信要继续吗？"), QString(), QStringLiteral("question")))
        return;
    silence(2, until);
}

void TfrmQuerySelBillOverDateReceive::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    if (!CompanyGuard())
        return;
    QString company;
    GetCompanyID(company);
    // Reload runs as soon as this call returns, whatever was done there, because restored bills
    // may belong in the grid again.
    ShowQueryUnWarnDetail(WarningKind(), WarningKind() == 6 ? QStringLiteral("超期应付款") : QStringLiteral("超期应收款"), company);
    Reload();
}

void TfrmQuerySelBillOverDateReceive::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (!CompanyGuard())
        return;
    const int row = MainGrid->Row();
    const int bill = billOf(row);
    const int type = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lBillType, row).trimmed().toInt() : 0;
    // Opening needs both the id and the type, so a blank row does nothing.
    if (bill == 0 || type == 0)
        return;
    // OpenBillProc is a hook that may be unset; the user then gets a message instead of a call
    // through an empty function.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看凭证"));
        return;
    }
    OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// A cancelled pick returns early and leaves the earlier client filter and its text in place.
void TfrmQuerySelBillOverDateReceive::PickClient()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('B'), 257, QString(), r))
        return;
    ClientID = r.SelfID.trimmed();
    edtClientInfo->setText(r.LongName);
    Reload();
}

bool TfrmQuerySelBillOverDateReceive::event(QEvent* e)
{
    // Returning true marks the refresh as handled, so the base form does not see this event.
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmQuerySelBillOverDateReceive::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

// Mode must be stored before InitGrid, which reads it for titles and captions. Opened is set after
// the grid is built, so box changes during set-up load nothing. The callback returns true whatever
// Reload found.
void ShowQuerySelBillOverDateReceive(int Module, const QString& Mode, const QString& FilterValue)
{
    auto* f = new TfrmQuerySelBillOverDateReceive;
    ShowOpenedQueryForm(f, [f, Module, Mode, FilterValue] {
        f->Module = Module;
        f->ModuleID = Module;
        f->Mode = Mode;
        f->FilterValue = FilterValue;
        f->InitGrid();
        f->Opened = true;
        f->Reload();
        return true;
    });
}
