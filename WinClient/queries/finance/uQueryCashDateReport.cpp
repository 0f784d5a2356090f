/*
 * Shows the figures of the subjects under one parent and lets the two adjustments of a subject be
 * changed. Reading and writing both go through Load, which sends the same server call with mode R
 * or W. An edit runs from the grid row through the dialog to a W call and then an R call that
 * redraws the grid. A new date range reads at once, while a change of company or display mode
 * posts a refresh that event() answers. The hidden link grid keeps the ids of the rows, which the
 * edit needs.
 */
#include "uQueryCashDateReport.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryCashDateReportRules.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmEditCashDateReport2::TfrmEditCashDateReport2(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditCashDateReport2"));
    setWindowTitle(QStringLiteral("请录入调整金额"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Ar_Edit = new QLineEdit(this);
    Ar_Edit->setObjectName(QStringLiteral("Ar_Edit"));
    Ap_Edit = new QLineEdit(this);
    Ap_Edit->setObjectName(QStringLiteral("Ap_Edit"));
    form->addRow(QStringLiteral("请录入应收调整："), Ar_Edit);
    form->addRow(QStringLiteral("请录入应付调整："), Ap_Edit);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Ok_Button"));
    // Without this a QPushButton in a dialog is an automatic default button, and Enter in an input
    // field could press it instead of moving on as keyPressEvent intends.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("Cancel_Button"));
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(320, 130);
}

void TfrmEditCashDateReport2::keyPressEvent(QKeyEvent* e)
{
    // Enter moves on to the next field; Esc leaves.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// Receive and Payable are both input and output. They are written after the dialog was accepted,
// so a cancelled dialog leaves the caller's values as they were.
bool EditCashDateReport2(double& Receive, double& Payable)
{
    TfrmEditCashDateReport2 f(QApplication::activeWindow());
    f.Ar_Edit->setText(RoundToKindStr(3, Receive));
    f.Ap_Edit->setText(RoundToKindStr(3, Payable));
    seam::ModalRequest req{QStringLiteral("EditCashDateReport2"), f.windowTitle(), QString(), QString(), QString(), {}};
    // The dialog travels with the request as a plain QObject pointer. It lives on this stack
    // frame, so the pointer must not be kept beyond the call.
    req.extra.insert(QStringLiteral("form"), QVariant::fromValue(static_cast<QObject*>(&f)));
    if (!seam::askModal(req, [&] { return QVariant(f.exec() == QDialog::Accepted); }).toBool())
        return false;
    Receive = StrToFloatDef0(f.Ar_Edit->text());
    Payable = StrToFloatDef0(f.Ap_Edit->text());
    return true;
}

TfrmQueryCashDateReport::TfrmQueryCashDateReport()
{
    setObjectName(QStringLiteral("frmQueryCashDateReport"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = QStringLiteral("现金银行经营日报表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Time_Label = new QLabel(this);
    Time_Label->setObjectName(QStringLiteral("Time_Label"));
    cbRedMode = new QComboBox(this);
    cbRedMode->setObjectName(QStringLiteral("cbRedMode"));
    cbRedMode->addItems({QStringLiteral("全部显示"), QStringLiteral("不显示红冲单据"), QStringLiteral("只显示红冲单据")});
    // Inserting at count() - 1 puts the widgets before the layout's last item, in the order
    // listed. If the title panel has no horizontal layout they are not placed in one.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{Time_Label, cbRedMode})
            tl->insertWidget(tl->count() - 1, w);
    // Filled before the combo box is connected below, so filling it does not reach that handler.
    LoadCompanyList(QString());
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            tbEditClick();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            close();
        }
    };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    // Opened turns true after the first successful read, so index changes before that do not post
    // a refresh.
    connect(cbRedMode, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1000, 560);
}

void TfrmQueryCashDateReport::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->InitColumns(9, {},
                          {QStringLiteral("行号"), QStringLiteral("科目编号"), QStringLiteral("科目全名"), QStringLiteral("期初金额"),
                           QStringLiteral("收款金额"), QStringLiteral("应收调整金额"), QStringLiteral("付款金额"),
                           QStringLiteral("应付调整金额"), QStringLiteral("期末调整后金额")});
    // Columns 3 to 8 are the six money columns and match the cells that Load writes from column 3
    // on.
    for (int c = 3; c <= 8; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // Two hidden cells per row: the subject's own id in 0 and its parent's in 1. Load fills them
    // and tbEditClick reads them.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->SetRowCount(28);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

bool TfrmQueryCashDateReport::Load(QChar Mode, const QString& Subject, double Receive, double Payable)
{
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The destructor puts the cursor back on every way out of Load, including the early returns
    // after a failed call.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    int result = -1;
    // Writing returns before the grid is touched, so its display stays until the caller reads
    // again. The answer is true when the call went through and CheckResultCode accepted its code.
    if (Mode == QLatin1Char('W')) {
        if (!DataModule1->TryCall(disp::QueryCashDayReport, GetOperatorID(), company, QStringLiteral("W"), Subject, Receive, Payable,
                                  StartDate, EndDate, QString(), Var(result)))
            return false;
        return CheckResultCode(result);
    }
    // Cleared before the server is asked, so a read that fails leaves an empty grid rather than
    // figures of another period or company.
    MainGrid->ClearData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    // Reading passes zero for both adjustments, and the chosen display mode where writing passes
    // an empty string.
    if (!DataModule1->TryCall(disp::QueryCashDayReport, GetOperatorID(), company, QStringLiteral("R"), Subject, 0.0, 0.0, StartDate, EndDate,
                              CashRedModeValue(cbRedMode->currentIndex()), Var(result)))
        return false;
    // With all companies any answer counts: the grid shows what came back.
    if (!company.isEmpty() && !CheckResultCode(result))
        return false;
    // The call above hands back just a code. The rows arrive when the dataset is opened over the
    // same connection.
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    int row = 0;
    MainGrid->BeginUpdate();
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // Keeps one spare row below the one being filled: with 28 rows, row 27 raises the count to
        // 29.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        TCashFigures f;
        f.INISumTo = FieldFloat(QueryDataSet, "INISumTo");
        f.DEBITBEGIN = FieldFloat(QueryDataSet, "DEBITBEGIN");
        f.LENDBEGIN = FieldFloat(QueryDataSet, "LENDBEGIN");
        f.DEBITEND = FieldFloat(QueryDataSet, "DEBITEND");
        f.LENDEND = FieldFloat(QueryDataSet, "LENDEND");
        f.ReceiveSumTo = FieldFloat(QueryDataSet, "ReceiveSumTo");
        f.PayableSumTo = FieldFloat(QueryDataSet, "PayableSumTo");
        // Cells are addressed by column ID, so a layout with moved columns still gets the right
        // values.
        MainGrid->SetCellByColID(0, row, CashReportRowNumber(row, FieldText(QueryDataSet, "NodeSum").toInt()));
        MainGrid->SetCellByColID(1, row, FieldText(QueryDataSet, "CodeName"));
        MainGrid->SetCellByColID(2, row, FieldText(QueryDataSet, "LongName"));
        const QStringList cells = CashReportMoneyCells(f);
        // The order of CashReportMoneyCells has to follow the columns from 3 on, because the
        // position in the list decides the column.
        for (int i = 0; i < cells.size(); ++i)
            MainGrid->SetCellByColID(3 + i, row, cells[i]);
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCells(0, row, FieldText(QueryDataSet, "SelfID").trimmed());
            l->SetCells(1, row, FieldText(QueryDataSet, "ParentID").trimmed());
        }
    }
    MainGrid->SetRowCount(CashReportRowCount(row));
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    MainGrid->SetRow(1);
    return true;
}

void TfrmQueryCashDateReport::tbDateClick()
{
    // The dialog works on copies, so cancelling leaves the current range, the label and the print
    // dates alone.
    QString s = StartDate, e = EndDate;
    if (!SelectDateRange(QStringLiteral("请选择查询时间"), s, e, false))
        return;
    StartDate = PrintStartDate = s;
    EndDate = PrintEndDate = e;
    Time_Label->setText(QStringLiteral("日期：") + StartDate + QStringLiteral(" 至 ") + EndDate);
    Load(QLatin1Char('R'), ParentID);
}

void TfrmQueryCashDateReport::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    QString company;
    GetCompanyID(company);
    // Checks the chosen company against the operator's own before any row is looked at; a refusal
    // ends the edit with a message.
    if (!MayAdjustCash(GetOperatorID(), company, ::GetCompanyID())) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"));
        return;
    }
    const int row = MainGrid->Row();
    // Filled rows carry a number in column 0. The blank rows that pad the grid do not, and there
    // is nothing to edit on them.
    if (MainGrid->GetCellByColID(0, row).trimmed().isEmpty())
        return;
    TStringExGridCore* l = MainGrid->LinkGrid();
    const QString subject = l ? l->GetCells(0, row).trimmed() : QString();
    const QString parent = l ? l->GetCells(1, row).trimmed() : QString();
    // Columns 5 and 7 hold the receivable and payable adjustments. The dialog starts from the
    // amounts as shown, and the W call sends both even if just one was changed.
    double receive = StrToFloatDef0(MainGrid->GetCellByColID(5, row));
    double payable = StrToFloatDef0(MainGrid->GetCellByColID(7, row));
    if (subject.isEmpty() || !EditCashDateReport2(receive, payable))
        return;
    Load(QLatin1Char('W'), subject, receive, payable);
    // Read again whatever the write answered, so the grid never stays empty.
    Load(QLatin1Char('R'), parent.isEmpty() ? ParentID : parent);
}

bool TfrmQueryCashDateReport::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Reads the current parent again with whatever company, dates and display mode are chosen
        // at that moment.
        Load(QLatin1Char('R'), ParentID);
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQueryCashDateReport(int Module, const QString&)
{
    auto* f = new TfrmQueryCashDateReport;
    ShowOpenedQueryForm(f, [f, Module] {
        f->Module = Module;
        f->ModuleID = Module;
        // The report starts on a single day, the login date, with the print dates equal to it. The
        // dates and ParentID must be set before Load, which sends them to the server.
        f->StartDate = f->EndDate = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
        f->PrintStartDate = f->StartDate;
        f->PrintEndDate = f->EndDate;
        f->Time_Label->setText(QStringLiteral("日期：") + f->StartDate + QStringLiteral(" 至 ") + f->EndDate);
        f->ParentID = ACCOUNT_ROOT_CAPITAL_ID;
        f->InitGrid();
        // A failed first read returns false and leaves Opened unset, unlike later reads, whose
        // result the date, edit and refresh handlers ignore.
        if (!f->Load(QLatin1Char('R'), f->ParentID))
            return false;
        f->Opened = true;
        return true;
    });
}
