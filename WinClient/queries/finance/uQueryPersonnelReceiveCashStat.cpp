/*
 * Two finance query windows work as a pair: one totals what each cashier received in a period, the
 * other lists the bills behind one cashier's total. Each opener creates its form and passes a
 * callback that sets the form's fields, loads and fills. Loading is a server call followed by
 * opening QueryDataSet on the prepared rows; filling copies these into MainGrid. The hidden link
 * grid holds, under the same row number, the IDs that a double-click needs. Later reloads come
 * through the refresh event handled in event(), and the combo handlers ask for one only once
 * Opened is set.
 */
#include "uQueryPersonnelReceiveCashStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uBusinessStatsRules.h"
#include "uTreeStatForm.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>

// Builds the toolbar, the title bar and the handlers but loads nothing. The combo handlers test
// Opened, which the opener sets after the first load, so filling the company list or presetting an
// index does not start a query on a half-prepared form.
TfrmQueryPersonnelReceiveCashStat::TfrmQueryPersonnelReceiveCashStat()
{
    setObjectName(QStringLiteral("frmQueryPersonnelReceiveCashStat"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbSelect->setVisible(false);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbDate->ShowAs(QStringLiteral("日期"));
    lblBillType = new QLabel(QStringLiteral("结存类型："), this);
    cbxBillType = new QComboBox(this);
    cbxBillType->setObjectName(QStringLiteral("cbxBillType"));
    cbxBillType->addItems({QStringLiteral("全　部"), QStringLiteral("未结存"), QStringLiteral("已结存")});
    Date_Label = new QLabel(QStringLiteral("时间："), this);
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    Date_Label->setVisible(false);
    lblDate->setVisible(false);
    AddToTitleBar(this, {lblBillType, cbxBillType, Date_Label, lblDate});
    LoadCompanyList(QString());
    connect(cbxBillType, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Settlement is stored even while the form is still closed, so that the first load already
        // uses the value matching the combo.
        Settlement = bizrules::SettlementFilterOfIndex(i);
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { PostRefresh(); });
    MainGrid->OnDblClick = [this] {
        // Rows that only pad the grid have no number in column 0, so a double-click on them is
        // ignored.
        if (!MainGrid->GetCells(0, MainGrid->Row()).trimmed().isEmpty())
            tbDetailClick();
    };
    resize(1000, 560);
}

// Fetches the totals and rebuilds the columns from the fields that come back, since the set of
// value columns can differ from one load to the next. The grid is cleared first, so a failed load
// leaves it empty instead of showing figures of another period. FillGrid depends on the columns
// and on ValueFields made here and must run afterwards.
bool TfrmQueryPersonnelReceiveCashStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    MainGrid->ClearData();
    // The server keeps an operator without right 456 to their own receipts whatever is sent.
    CashierFilter = CheckRight(456, 1, false) ? QString() : GetOperatorID();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    int result = -1;
    // The null test stands first because the later operands use DataModule1; a failed call or a
    // refused result code ends the load before the data set is opened.
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryCashierReceiptStat, GetOperatorID(), SelectedCompanyOf(this), QString(Mode), Settlement, CashierFilter,
                                 StartDate, EndDate, Var(result))
        || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    QStringList names;
    for (int i = 0; i < QueryDataSet->FieldCount(); ++i)
        names << QueryDataSet->Fields(i)->FieldName();
    // ValueFields runs parallel to the value columns: entry i belongs to the grid column with ID 3
    // + i, after number, code and name. The third value field (i = 2) therefore lands in column 5.
    // FillGrid counts on this pairing, so both lists must be built in the same loop.
    ValueFields.clear();
    QStringList heads{QStringLiteral("行号"), QStringLiteral("收银员编号"), QStringLiteral("收银员")};
    const auto columns = bizrules::CashierValueColumns(names);
    for (const bizrules::ValueColumn& v : columns) {
        ValueFields << v.FieldName;
        heads << v.FieldName;
    }
    MainGrid->InitColumns(bizrules::CashierGridColumns(int(names.size())), {}, heads);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Columns are looked up by ID, not by position, and only after InitColumns has created
        // them.
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(3 + int(i)));
        col->SetDataTypePro(columns[i].Quantity ? dpQuantity : dpCurrency);
        // One caption of two lines is enough to raise the header for the whole grid.
        if (columns[i].TwoLines)
            MainGrid->SetHeaderHeight(40);
    }
    // Link column 0 holds the row number and column 1 the cashier's SelfID.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    return true;
}

// Writes one grid row per record, starting at row 1 because row 0 is the header. With an inactive
// data set it just leaves an empty grid of 28 rows.
bool TfrmQueryPersonnelReceiveCashStat::FillGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int n = 0;
    if (QueryDataSet->Active())
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++n;
            // Grows the grid before the row is written and keeps one spare row below it: with 5
            // rows and n = 4 the test 5 <= 5 holds and the grid gets 6.
            if (MainGrid->RowCount() <= n + 1)
                MainGrid->SetRowCount(n + 2);
            MainGrid->SetCellByColID(0, n, QString::number(n));
            MainGrid->SetCellByColID(1, n, FieldText(QueryDataSet, "CodeName"));
            MainGrid->SetCellByColID(2, n, FieldText(QueryDataSet, "LongName"));
            for (int i = 0; i < ValueFields.size(); ++i) {
                // A field that is absent or null is written as a rounded 0, not left blank.
                TField* f = QueryDataSet->FindField(ValueFields[i]);
                MainGrid->SetCellByColID(3 + i, n, RoundToKindStr(3, f && !f->IsNull() ? f->AsFloat() : 0));
            }
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                // The SelfID goes under the same row number n as the visible row; tbDetailClick
                // finds the cashier by it.
                l->SetCells(0, n, QString::number(n));
                l->SetCells(1, n, FieldText(QueryDataSet, "SelfID"));
            }
        }
    // Trims or pads to the final size: 3 records give 28 rows, 40 records give 42.
    MainGrid->SetRowCount(std::max(28, n + 2));
    MainGrid->EndUpdate();
    return true;
}

// The fill is skipped after a failed load; the grid has been cleared by then.
void TfrmQueryPersonnelReceiveCashStat::Reload()
{
    if (LoadData())
        FillGrid();
}

// Opens the bill list for the cashier of the current row, with the period, mode and settlement
// shown here. On a padding row the ID is empty, and the detail window then puts its caption for
// all cashiers in the title.
void TfrmQueryPersonnelReceiveCashStat::tbDetailClick()
{
    const QString cashier = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(1, MainGrid->Row()).trimmed() : QString();
    // This lasts only until the next LoadData, which sets CashierFilter anew from the operator's
    // right.
    CashierFilter = cashier;
    ShowQueryDetailGathering(ModuleID, Mode, Settlement, cashier, StartDate, EndDate);
}

void TfrmQueryPersonnelReceiveCashStat::tbDateClick()
{
    // The dialog works on copies, so cancelling leaves the current period untouched.
    QString start = StartDate, end = EndDate;
    if (!SelectDateRange(QStringLiteral("请选择统计时间"), start, end, true))
        return;
    StartDate = start;
    EndDate = end;
    // The print dates and the label must follow the query period, or a printout would name another
    // period than the rows.
    PrintStartDate = start;
    PrintEndDate = end;
    lblDate->setText(start + QStringLiteral(" 至 ") + end);
    PostRefresh();
}

bool TfrmQueryPersonnelReceiveCashStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Asks for the period, loads and fills before the form counts as opened. The callback returns
// false when the date dialog is cancelled or the load fails. It captures its arguments by value
// and so does not depend on the caller's variables.
void ShowQueryPersonnelReceiveCashStat(int Module, QChar Mode, const QString& FilterValue)
{
    auto* f = new TfrmQueryPersonnelReceiveCashStat;
    ShowOpenedQueryForm(f, [f, Module, Mode, FilterValue] {
        f->ModuleID = Module;
        // Upper case matters because the mode is compared with 'R' below; 'r' would otherwise lose
        // the settlement combo.
        f->Mode = Mode.toUpper();
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        const QString caption = bizrules::CashierStatCaption(f->Mode);
        f->FormTitle = caption;
        f->setWindowTitle(caption);
        f->lblCaption->setText(caption);
        // Gives the grid its three fixed columns for the time before the first load; LoadData
        // replaces them with the full set.
        f->MainGrid->InitColumns(3, {}, {QStringLiteral("行号"), QStringLiteral("收银员编号"), QStringLiteral("收银员")});
        // Set directly as well, because setCurrentIndex(0) emits no signal when the index is
        // already 0.
        f->Settlement = 0;
        f->cbxBillType->setCurrentIndex(0);
        // The settlement choice is offered for retail records only; in the other modes the combo
        // is hidden and its value stays 0.
        const bool retail = f->Mode == QLatin1Char('R');
        f->cbxBillType->setVisible(retail);
        f->lblBillType->setVisible(retail);
        f->StartDate = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
        f->EndDate = f->StartDate;
        if (!SelectDateRange(QStringLiteral("请选择统计时间"), f->StartDate, f->EndDate, true))
            return false;
        f->PrintStartDate = f->StartDate;
        f->PrintEndDate = f->EndDate;
        f->lblDate->setText(f->StartDate + QStringLiteral(" 至 ") + f->EndDate);
        f->Date_Label->setVisible(true);
        f->lblDate->setVisible(true);
        if (!f->LoadData())
            return false;
        f->FillGrid();
        // Comes after LoadData, since that call rebuilds the columns to which the layout is
        // applied. The hook may be unset.
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        f->Opened = true;
        return true;
    });
}

// ---- the detail

TfrmQueryDetailGathering::TfrmQueryDetailGathering()
{
    setObjectName(QStringLiteral("frmQueryDetailGathering"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    EName_Label = new QLabel(this);
    EName_Label->setObjectName(QStringLiteral("EName_Label"));
    AddToTitleBar(this, {EName_Label});
    LoadCompanyList(QString());
    // Decides whether the date column shows DateTimes or Date. The answer is kept in the withTime
    // property, so FillGrid uses the same choice for the life of the window.
    const bool times = GetSysConfig(98);
    // The captions follow the enum from cNo to cSummary, and the cells array in FillGrid has the
    // same order. A new column has to be added in all three places.
    MainGrid->InitColumns(cColumns, {},
                          {QStringLiteral("行号"), QStringLiteral("单据类型"), QStringLiteral("单据日期"), QStringLiteral("单据编号"),
                           QStringLiteral("单据金额"), QStringLiteral("收款合计"), QStringLiteral("收款账户|现金"),
                           QStringLiteral("收款账户|银行存款"), QStringLiteral("收款账户|优惠金额"), QStringLiteral("收款账户|卡消费额"),
                           QStringLiteral("卡号"), QStringLiteral("往来单位"), QStringLiteral("操作员"), QStringLiteral("经手人"),
                           QStringLiteral("仓库"), QStringLiteral("摘要")});
    MainGrid->SetHeaderHeight(40);
    // Relies on the amount columns being contiguous in the enum, IDs 4 to 9.
    for (int c = cTotal; c <= cCard; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpCurrency);
    setProperty("withTime", times);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    connect(tbEdit, &QAction::triggered, this, [this] { OpenBillOfRow(); });
    MainGrid->OnDblClick = [this] { OpenBillOfRow(); };
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 560);
}

// Fetches the bills of CashierID for the period. Settlement is not sent to the server; FillGrid
// applies it as a local filter.
bool TfrmQueryDetailGathering::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    int result = -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = DataModule1
        && DataModule1->TryCall(disp::QueryCashierReceiptDetail, GetOperatorID(), SelectedCompanyOf(this), QString(Mode), CashierID, StartDate, EndDate,
                                Var(result));
    // Restored before the result is examined, so that neither the early return nor a message
    // leaves the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!ok || !CheckResultCode(result))
        return false;
    // The rows are taken before the cashier's name is looked up: that look-up prepares rows of its own.
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // Stays as the caption when no cashier was given; otherwise the look-up receives this variable
    // to put the name in.
    QString name = QStringLiteral("全部收银员");
    if (!CashierID.isEmpty())
        GetLongName(QStringLiteral("AAAAADG"), CashierID, name);
    EName_Label->setText(name);
    return true;
}

// Narrows the rows by settlement for retail, then copies them. The filter must be active before
// the loop, because First, Next and Eof walk only the rows it lets through.
bool TfrmQueryDetailGathering::FillGrid()
{
    MainGrid->ClearData();
    if (!QueryDataSet->Active())
        return false;
    const QString filter = Mode == QLatin1Char('R') ? bizrules::SettlementDetailFilter(Settlement).trimmed() : QString();
    if (!filter.isEmpty()) {
        QueryDataSet->SetFilter(filter);
        QueryDataSet->SetFiltered(true);
    }
    const bool times = property("withTime").toBool();
    MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 1));
    int n = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++n;
        auto t = [this](const char* f) { return FieldText(QueryDataSet, f); };
        auto m = [this](const char* f) { return RoundToKindStr(3, FieldFloat(QueryDataSet, f)); };
        // The index in this array is the column ID, so the order must match the enum.
        const QString cells[cColumns] = {QString::number(n), t("BillTypeName"), times ? t("DateTimes") : t("Date"), t("Number"),
                                         m("BillTotal"), m("SumTo"), m("CashSumTo"), m("DepositSumTo"), m("PreferSumTo"),
                                         m("BankCarSumTo"), t("CardNo"), t("ClientName"), t("ShroffMan"), t("AuditingMan"), t("Stock"),
                                         t("Summary")};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, n, cells[c]);
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCells(0, n, QString::number(QueryDataSet->RecNo()));
            // Bill ID and type share one link cell, for example "120,7"; OpenBillOfRow splits it
            // again.
            l->SetCells(1, n, t("BillID") + QLatin1Char(',') + t("BillType"));
        }
    }
    return true;
}

// Opens the bill of the current row. Padding rows and rows without a usable ID are passed over
// silently.
void TfrmQueryDetailGathering::OpenBillOfRow()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    if (MainGrid->GetCells(0, row).trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    const QStringList ids = MainGrid->LinkGrid()->GetCells(1, row).split(QLatin1Char(','));
    // An empty cell does not split into two parts, and toInt gives 0 for text that is no number,
    // so both end here.
    if (ids.size() != 2 || ids[0].toInt() <= 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    // The type goes first and the ID second, the reverse of the link cell: "120,7" opens bill 120
    // of type 7.
    OpenBillProc(nullptr, ids[1].toInt(), ids[0].toInt(), QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

bool TfrmQueryDetailGathering::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        if (LoadData())
            FillGrid();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Opens the bill list with the values handed over and asks for no dates. The mode is used as it
// comes, so the caller has to pass it in upper case.
void ShowQueryDetailGathering(int Module, QChar Mode, int Settlement, const QString& CashierID, const QString& StartDate,
                              const QString& EndDate)
{
    auto* f = new TfrmQueryDetailGathering;
    ShowOpenedQueryForm(f, [f, Module, Mode, Settlement, CashierID, StartDate, EndDate] {
        f->ModuleID = Module;
        f->Mode = Mode;
        f->Settlement = Settlement;
        f->CashierID = CashierID;
        f->StartDate = StartDate;
        f->EndDate = EndDate;
        const QString caption = bizrules::CashierDetailCaption(Mode);
        f->lblCaption->setText(caption);
        f->FormTitle = caption;
        // The period is added to the window title only when a start date was given.
        f->setWindowTitle(StartDate.isEmpty() ? caption
                                              : caption + QStringLiteral("【日期:") + StartDate + QStringLiteral("至") + EndDate + QStringLiteral("】"));
        // The columns are fixed by the constructor, so the layout can be applied before the rows
        // are loaded.
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        if (!f->LoadData())
            return false;
        f->Opened = true;
        return f->FillGrid();
    });
}
