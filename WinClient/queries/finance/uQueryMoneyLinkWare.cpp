/*
 * Two query forms, goods settlement and cash on delivery, the latter with its own condition
 * dialog. In both, the conditions go to the server in LoadData, FillGrid copies the rows into
 * MainGrid and the bill ids into its link grid, and a double-click opens the bill from those ids.
 * Changed conditions call PostRefresh, and event() runs Reload when a QueryRefreshEvent arrives.
 * The goods form opens its dataset in LoadData, the delivery form only in FillGrid, so there
 * FillGrid must follow a successful LoadData.
 */
#include "uQueryMoneyLinkWare.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uBusinessStatsRules.h"
#include "uTreeStatForm.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmQueryMoneyLinkWare::TfrmQueryMoneyLinkWare()
{
    setObjectName(QStringLiteral("frmQueryMoneyLinkWare"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = QStringLiteral("按商品结算查询");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbOpen->ShowAs(QStringLiteral("查看单据"));
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    cbxTabMode = new QComboBox(this);
    cbxTabMode->setObjectName(QStringLiteral("cbxTabMode"));
    cbxTabMode->addItems({QStringLiteral("全部单据"), QStringLiteral("采购类单据"), QStringLiteral("销售类单据")});
    cbShowMode = new QComboBox(this);
    cbShowMode->setObjectName(QStringLiteral("cbShowMode"));
    // The index of this list goes to the server as it is, so the order of the entries is part of
    // the call. The index of cbxTabMode is first translated by WareSettleKindOfIndex.
    cbShowMode->addItems({QStringLiteral("显示结算商品"), QStringLiteral("显示未结商品"), QStringLiteral("显示全部商品")});
    edtStartDate = new QLabel(this);
    edtStartDate->setObjectName(QStringLiteral("edtStartDate"));
    edtEndDate = new QLabel(this);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    AddToTitleBar(this, {cbxTabMode, cbShowMode, edtStartDate, edtEndDate});
    LoadCompanyList(QString());
    const QStringList heads{QStringLiteral("行号"),     QStringLiteral("单据编号"),   QStringLiteral("日期"),       QStringLiteral("结算单编号"),
                            QStringLiteral("结算单日期"), QStringLiteral("往来单位"), QStringLiteral("经手人"),     QStringLiteral("商品编号"),
                            QStringLiteral("商品名称"), QStringLiteral("数量"),       QStringLiteral("单价"),       QStringLiteral("金额"),
                            QStringLiteral("未结数量"), QStringLiteral("未结金额"),   QStringLiteral("已结数量"),   QStringLiteral("已结金额"),
                            QStringLiteral("已结成本金额"), QStringLiteral("已结利润"), QStringLiteral("未结成本金额"), QStringLiteral("未结利润")};
    // The captions are matched to the column ids by position, as is the field table in FillGrid; a
    // new column has to be added at the same place in both and in the enum.
    MainGrid->InitColumns(cColumns, {}, heads);
    // From cQty on the columns are numeric: three hold quantities, one the price, and the rest are
    // currency.
    for (int c = cQty; c < cColumns; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))
            ->SetDataTypePro(c == cQty || c == cNotQty || c == cJieQty ? dpQuantity : c == cPrice ? dpPrice : dpCurrency);
    // Four columns because FillGrid writes indexes 1 to 3: bill id, bill type and goods id. Index
    // 0 is not filled.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    MainGrid->SetRowCount(28);
    // Connected after the items were added, as adding the first one already changes the index.
    // Opened then holds back any query until ShowQueryMoneyLinkWare has prepared the form.
    for (QComboBox* b : {cbxTabMode, cbShowMode})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            if (Opened)
                PostRefresh();
        });
    connect(tbQuery, &QAction::triggered, this, [this] {
        if (AskDates())
            PostRefresh();
    });
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(); });
    MainGrid->OnDblClick = [this] { tbOpenClick(); };
    resize(1200, 580);
}

// Asks for the date range and stores it only when confirmed; returns whether it was.
bool TfrmQueryMoneyLinkWare::AskDates()
{
    // The first time both dates start at the login date, later at the last confirmed range. An
    // empty end date takes the start date.
    QString s = StartDate.isEmpty() ? GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")) : StartDate, e = EndDate.isEmpty() ? s : EndDate;
    const bool ok = SelectDateRange(QStringLiteral("请选择查询日期范围"), s, e, false);
    if (ok) {
        StartDate = s;
        EndDate = e;
        PrintStartDate = s;
        PrintEndDate = e;
    }
    // Written after a cancel too, so the labels always show the stored range: the previous one, or
    // blank if none was ever confirmed.
    edtStartDate->setText(StartDate);
    edtEndDate->setText(EndDate);
    return ok;
}

// Calls the server with the current conditions, then opens the dataset. True needs all three: the
// call went through, the dataset opened and the code is not negative.
bool TfrmQueryMoneyLinkWare::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    int result = -1;
    // Override cursors are stacked, so each set needs its own restore. Do not return between here
    // and restoreOverrideCursor(), or the wait cursor stays on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool called = DataModule1
        && DataModule1->TryCall(disp::QueryMoneyLinkWares, GetOperatorID(), SelectedCompanyOf(this), bizrules::WareSettleKindOfIndex(cbxTabMode->currentIndex()),
                                0, QString(), 0, 0, StartDate, EndDate, cbShowMode->currentIndex(), Var(result));
    bool ok = false;
    if (called) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        // The open comes first in the condition, so it is tried even with a negative code, which
        // then still makes the load fail. Positive codes count as success.
        ok = DataModule1->TryOpen(QueryDataSet) && result >= 0;
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

bool TfrmQueryMoneyLinkWare::FillGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // Indexed by column id. Column 0 has no field, as it gets the running number, which is why the
    // loop below starts at 1.
    static const char* fields[cColumns] = {nullptr,       "Number",      "Date",        "JSNumber",    "JSDate",     "ClientName", "PersonName",
                                           "WareCode",    "WareName",    "VchQuantity", "VchPrice",    "VchSumTo",   "NotQuantity", "NotSumTo",
                                           "JieQuantity", "JieSumTo",    "CostSumTo1",  "GainSumTo1",  "CostSumTo2", "GainSumTo2"};
    int n = 0;
    if (QueryDataSet->Active())
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++n;
            // Grows the grid while one spare row is still left: with 28 rows, record 27 makes it
            // 29.
            if (MainGrid->RowCount() <= n + 1)
                MainGrid->SetRowCount(n + 2);
            MainGrid->SetCellByColID(cNo, n, QString::number(n));
            // Amounts from cSum on go through RoundToKindStr; the two quantity columns lying among
            // them are excepted and show the field's text, as do the columns before cSum.
            for (int c = 1; c < cColumns; ++c)
                MainGrid->SetCellByColID(c, n, c >= cSum && c != cJieQty && c != cNotQty ? RoundToKindStr(3, FieldFloat(QueryDataSet, fields[c]))
                                                                                          : FieldText(QueryDataSet, fields[c]));
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                l->SetCells(1, n, FieldText(QueryDataSet, "BillID"));
                l->SetCells(2, n, FieldText(QueryDataSet, "BillType"));
                l->SetCells(3, n, FieldText(QueryDataSet, "WareID"));
            }
        }
    Rows = n;
    // Row 0, the records and one blank row at the end, but never below 28: 40 records give 42
    // rows, 5 give 28.
    MainGrid->SetRowCount(std::max(28, n + 2));
    // Done after the fill, as the loop above writes these columns without looking at ShowCost.
    // Profit is masked together with cost because the amount less the profit would reveal it: 100
    // less 30 is 70.
    if (!ShowCost)
        for (int c : {int(cCost1), int(cGain1), int(cCost2), int(cGain2)})
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

// A failed load empties the grid, so rows of the earlier conditions do not stand under the new
// ones.
void TfrmQueryMoneyLinkWare::Reload()
{
    if (LoadData())
        FillGrid();
    else
        MainGrid->ClearData();
}

void TfrmQueryMoneyLinkWare::tbOpenClick()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    // Without a link grid both values are 0, and the check below then ends the call, as it does
    // for a row with no bill id or type.
    const int bill = l ? StrToIntDef0(l->GetCells(1, row)) : 0, type = l ? StrToIntDef0(l->GetCells(2, row)) : 0;
    if (bill <= 0 || type <= 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    OpenBillProc(nullptr, type, bill, QLatin1Char('D'), QLatin1Char('I'), 0, [](QObject*, int, int, int) {});
}

// Takes the refresh event for itself and passes all others to the base class, whose handling must
// not be lost.
bool TfrmQueryMoneyLinkWare::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// The form is handed to ShowOpenedQueryForm together with the steps that prepare it.
void ShowQueryMoneyLinkWare(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryMoneyLinkWare;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        // Must be set before Reload, because FillGrid decides by it whether to mask the cost and
        // profit columns.
        f->ShowCost = CheckRight(529, 1, false);
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        // Set only now, so changes to the combo boxes during the preparation above start no query.
        f->Opened = true;
        // Cancelled: the form stays open with an empty grid.
        if (f->AskDates())
            f->Reload();
        // True even when the dates were cancelled or the load failed; ShowQueryReplaceReceive
        // differs and returns false after a failed load.
        return true;
    });
}

// ---- cash on delivery

TfrmFilterReplaceReceive::TfrmFilterReplaceReceive(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterReplaceReceive"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    StartDate = new QDateEdit(this);
    EndDate = new QDateEdit(this);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    EditClientName = new TPickEdit(this);
    EditClientName->setObjectName(QStringLiteral("EditClientName"));
    // keyPressEvent finds the picker by this property: 3 for the customer, 4 for the carrier.
    // Widgets without it read as 0 and open none.
    EditClientName->setProperty("tag", 3);
    EditFreightName = new TPickEdit(this);
    EditFreightName->setObjectName(QStringLiteral("EditFreightName"));
    EditFreightName->setProperty("tag", 4);
    form->addRow(QStringLiteral("开始日期"), StartDate);
    form->addRow(QStringLiteral("结束日期"), EndDate);
    form->addRow(QStringLiteral("客户"), EditClientName);
    form->addRow(QStringLiteral("运输单位"), EditFreightName);
    root->addLayout(form);
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // Not auto-default, so focus on it does not take the default role from 确认.
    btnCancel->setAutoDefault(false);
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    root->addLayout(row);
    EditClientName->OnPick = [this] { PickClient(); };
    EditFreightName->OnPick = [this] { PickFreight(); };
    // The query uses the id, not the visible name. Without this, a field emptied by hand would go
    // on filtering by the customer picked before.
    connect(EditClientName, &QLineEdit::editingFinished, this, [this] {
        if (EditClientName->text().trimmed().isEmpty())
            ClientID.clear();
    });
    // Same rule for the carrier: an emptied name drops its id.
    connect(EditFreightName, &QLineEdit::editingFinished, this, [this] {
        if (EditFreightName->text().trimmed().isEmpty())
            FreightID.clear();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Id and name are replaced together and only after a pick, so a cancelled picker leaves both as
// they were.
void TfrmFilterReplaceReceive::PickClient()
{
    TPickedRecord r;
    if (PickOneRecord(QLatin1Char('B'), 0, QString(), r)) {
        ClientID = r.SelfID.trimmed();
        EditClientName->setText(r.LongName);
    }
}

void TfrmFilterReplaceReceive::PickFreight()
{
    TPickedRecord r;
    if (PickOneRecord(QLatin1Char('F'), 0, QString(), r)) {
        FreightID = r.SelfID.trimmed();
        EditFreightName->setText(r.LongName);
    }
}

// Makes Enter walk through the fields like Tab, opening the picker on the customer and carrier
// fields.
void TfrmFilterReplaceReceive::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* w = focusWidget();
        // On the two buttons Enter goes on to QDialog. Elsewhere it is consumed, since QDialog
        // would press the default button and close the dialog from the first field.
        if (w == btnOK || w == btnCancel) {
            QDialog::keyPressEvent(e);
            return;
        }
        const int tag = w ? w->property("tag").toInt() : 0;
        if (tag == 3)
            PickClient();
        else if (tag == 4)
            PickFreight();
        // Reached after the picker too, so focus moves on whether or not a record was chosen.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Runs the condition dialog; C is both the preset and the result and is changed only when the
// answer is ok.
bool SelectReplaceReceiveCondition(TReplaceReceiveCondition& C)
{
    TfrmFilterReplaceReceive d(QApplication::activeWindow());
    // An invalid login date falls back to the computer's date.
    const QDate today = GetLoginDate().date().isValid() ? GetLoginDate().date() : QDate::currentDate();
    // Both dates must be present to be reused. Otherwise the range runs from seven days back to
    // today: on the 15th, from the 8th to the 15th.
    const bool given = !C.StartDate.trimmed().isEmpty() && !C.EndDate.trimmed().isEmpty();
    // The first ten characters are the yyyy-MM-dd part, so a time after it does not disturb the
    // parsing.
    const QDate start = given ? QDate::fromString(C.StartDate.left(10), Qt::ISODate) : today.addDays(-7);
    const QDate end = given ? QDate::fromString(C.EndDate.left(10), Qt::ISODate) : today;
    // Only the dates are preset. Customer and carrier start blank each time, so confirming without
    // a pick queries for no particular one.
    d.StartDate->setDate(start);
    d.EndDate->setDate(end);
    seam::ModalRequest req{QStringLiteral("FilterReplaceReceive"), QStringLiteral("查询条件"), QString(), QString(), QString(),
                           {{QStringLiteral("start"), start.toString(Qt::ISODate)}, {QStringLiteral("end"), end.toString(Qt::ISODate)}}};
    // The answer travels as a map instead of being read from the dialog afterwards, so the code
    // below depends only on the keys and not on who answered.
    const QVariantMap a = seam::askModal(req, [&d] {
                              const bool ok = d.exec() == QDialog::Accepted;
                              return QVariant(QVariantMap{{QStringLiteral("ok"), ok},
                                                          {QStringLiteral("start"), d.StartDate->date().toString(Qt::ISODate)},
                                                          {QStringLiteral("end"), d.EndDate->date().toString(Qt::ISODate)},
                                                          {QStringLiteral("client"), d.ClientID},
                                                          {QStringLiteral("freight"), d.FreightID}});
                          }).toMap();
    // A missing key converts to false, so an empty answer counts as a cancel.
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    // The preset date is used only if the answer lacks the key; the dialog itself supplies both.
    C.StartDate = a.value(QStringLiteral("start"), start.toString(Qt::ISODate)).toString();
    C.EndDate = a.value(QStringLiteral("end"), end.toString(Qt::ISODate)).toString();
    C.ClientID = a.value(QStringLiteral("client")).toString();
    C.FreightID = a.value(QStringLiteral("freight")).toString();
    return true;
}

TfrmQueryReplaceReceive::TfrmQueryReplaceReceive()
{
    setObjectName(QStringLiteral("frmQueryReplaceReceive"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = QStringLiteral("代收货款查询表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    auto* label = new QLabel(QStringLiteral("过滤选项："), this);
    cbxShowMode = new QComboBox(this);
    cbxShowMode->setObjectName(QStringLiteral("cbxShowMode"));
    // FillGrid passes the index to DeliveryFilterOfIndex, so the order of the entries matters.
    cbxShowMode->addItems({QStringLiteral("全部"), QStringLiteral("已清"), QStringLiteral("未清")});
    AddToTitleBar(this, {label, cbxShowMode});
    LoadCompanyList(QString());
    MainGrid->InitColumns(cColumns, {},
                          {QStringLiteral("行号"), QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("运输单位编号"),
                           QStringLiteral("运输单位"), QStringLiteral("托运日期"), QStringLiteral("单据编号"), QStringLiteral("代收货款"),
                           QStringLiteral("代垫运费"), QStringLiteral("合计代收款"), QStringLiteral("已收金额"), QStringLiteral("未收金额")});
    // The five columns from cReplace to cNotGathering are the amounts.
    for (int c = cReplace; c <= cNotGathering; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpCurrency);
    // FillGrid writes index 1, the bill id, and index 2, the bill type; index 0 is not filled.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    MainGrid->SetRowCount(28);
    connect(cbxShowMode, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    // LoadCompanyList has already run, so filling the list cannot trigger this. A later change
    // repeats the server call, because LoadData passes the selected company.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { OpenBillOfRow(); });
    MainGrid->OnDblClick = [this] { OpenBillOfRow(); };
    resize(1100, 560);
}

// Only runs the server call and leaves the dataset closed with its filter text emptied; FillGrid
// opens it.
bool TfrmQueryReplaceReceive::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    int result = -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool called = DataModule1
        && DataModule1->TryCall(disp::QueryCashOnDelivery, GetOperatorID(), SelectedCompanyOf(this), Condition.StartDate, Condition.EndDate,
                                Condition.ClientID, Condition.FreightID, Var(result));
    QApplication::restoreOverrideCursor();
    // The code is checked only if the call went through, as result otherwise still holds its
    // initial -1.
    return called && CheckResultCode(result);
}

// Uses DataModule1 without a null check, which holds because callers come here only after LoadData
// returned true, and that needs a data module.
bool TfrmQueryReplaceReceive::FillGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    int n = 0;
    // If the open fails the grid stays empty, Rows becomes 0 and the method still returns true.
    if (DataModule1->TryOpen(QueryDataSet)) {
        // Cleared and uncleared deliveries are told apart on the client, by a filter on the opened
        // rows; an empty filter text shows them all.
        const QString filter = bizrules::DeliveryFilterOfIndex(cbxShowMode->currentIndex());
        if (!filter.isEmpty()) {
            QueryDataSet->SetFilter(filter);
            QueryDataSet->SetFiltered(true);
        }
        // Sized once before the loop, which does not grow the grid: row 0 plus one row per record,
        // at least 28. 40 records give 41 rows.
        MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 1));
        static const char* fields[cColumns] = {nullptr,       "ClientCode",   "ClientName", "FreightCode", "FreightName", "FreightDate",
                                               "BillNumber",  "ReplaceSumTo", "Carriage",   "SumTo",       "Gathering",   "NotGathering"};
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++n;
            MainGrid->SetCellByColID(cNo, n, QString::number(n));
            // Columns from cReplace on are amounts and are rounded; those before show the field's
            // text. Column 0 has no field and is skipped.
            for (int c = 1; c < cColumns; ++c)
                MainGrid->SetCellByColID(c, n, c >= cReplace ? RoundToKindStr(3, FieldFloat(QueryDataSet, fields[c])) : FieldText(QueryDataSet, fields[c]));
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                l->SetCells(1, n, FieldText(QueryDataSet, "BillID"));
                l->SetCells(2, n, FieldText(QueryDataSet, "BILLTYPE"));
            }
        }
    }
    Rows = n;
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

// FillGrid runs only after a successful load; otherwise the rows on show are left alone.
void TfrmQueryReplaceReceive::Reload()
{
    if (LoadData())
        FillGrid();
}

void TfrmQueryReplaceReceive::tbQueryClick()
{
    // A cancel leaves both Condition and the rows on show unchanged.
    if (SelectReplaceReceiveCondition(Condition))
        PostRefresh();
}

void TfrmQueryReplaceReceive::OpenBillOfRow()
{
    TfrmBaseQueryForm::tbEditClick();
    TStringExGridCore* l = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    // Each data row has its running number in the first column, so a blank cell there marks a
    // filler row.
    if (MainGrid->GetCells(0, row).trimmed().isEmpty() || !l)
        return;
    const int bill = StrToIntDef0(l->GetCells(1, row)), type = StrToIntDef0(l->GetCells(2, row));
    if (bill <= 0 || type <= 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    // An empty callback is passed, and nothing here reloads the list after the bill was opened.
    OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// The reload asked for by the filter, the company or the condition dialog is done here; other
// events go to the base class.
bool TfrmQueryReplaceReceive::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQueryReplaceReceive(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryReplaceReceive;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        // Comes before Opened is set, so resetting the filter cannot start a query without
        // conditions.
        f->cbxShowMode->setCurrentIndex(0);
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        f->Opened = true;
        // Cancelled: the form stays open with an empty grid.
        if (!SelectReplaceReceiveCondition(f->Condition))
            return true;
        // Called directly rather than through Reload, so that a failed load can be reported to
        // ShowOpenedQueryForm as false.
        if (!f->LoadData())
            return false;
        return f->FillGrid();
    });
}
