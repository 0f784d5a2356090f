/*
 * Shows bills with their settlement state and lets a bill unfold into the receipts booked against
 * it. A load asks the server, opens QueryDataSet, filters it and copies it into the grid as text;
 * the link grid beside it holds each row's ids and flags. Expanding reuses the same QueryDataSet
 * for the receipts, so afterwards it no longer holds the bills and the grid is the only copy until
 * the next load. Opening must set the criteria first, then build the columns, then set Opened and
 * load.
 */
#include "uQueryBalanceAccordBill.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryBalanceAccordBillRules.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace {
// Both an empty id and "00000" mean no particular unit or person; trimming lets padded ids match
// too.
bool everyone(const QString& id) { return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("00000"); }
} // namespace

TfrmQueryBalanceAccordBill::TfrmQueryBalanceAccordBill()
{
    setObjectName(QStringLiteral("frmQueryBalanceAccordBill"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    tbCommit->ShowAs(QStringLiteral("结算"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label2 = new QLabel(QStringLiteral("往来单位"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtClientInfo = new TPickEdit(this);
    edtClientInfo->setObjectName(QStringLiteral("edtClientInfo"));
    edtClientInfo->setReadOnly(true);
    edtClientInfo->OnPick = [this] { PickClient(); };
    lblEType = new QLabel(QStringLiteral("经手人"), this);
    lblEType->setObjectName(QStringLiteral("lblEType"));
    edtEType = new TPickEdit(this);
    edtEType->setObjectName(QStringLiteral("edtEType"));
    edtEType->setReadOnly(true);
    edtEType->OnPick = [this] { PickStaff(); };
    Label3 = new QLabel(QStringLiteral("单据类型"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cbBillType = new QComboBox(this);
    cbBillType->setObjectName(QStringLiteral("cbBillType"));
    // The second value of each item becomes the combo's data, which ChosenBillType reads back for
    // the filter; the index serves only to preselect an entry.
    for (const auto& item : SettlementBillTypeItems())
        cbBillType->addItem(item.first, item.second);
    chkUnFinished = new QCheckBox(QStringLiteral("只显示未完成单据"), this);
    chkUnFinished->setObjectName(QStringLiteral("chkUnFinished"));
    // Each widget goes in just before the layout's last item. As the count grows with every
    // insert, the widgets end up in the order of the list.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{Label2, edtClientInfo, lblEType, edtEType, Label3, cbBillType, chkUnFinished})
            tl->insertWidget(tl->count() - 1, w);
    acRight = new QAction(QStringLiteral("展开"), this);
    acRight->setShortcut(Qt::Key_Right);
    acLeft = new QAction(QStringLiteral("折叠"), this);
    acLeft->setShortcut(Qt::Key_Left);
    acFullExpand = new QAction(QStringLiteral("全部展开"), this);
    acFullExpand->setShortcut(Qt::Key_E);
    acFullCollapse = new QAction(QStringLiteral("全部折叠"), this);
    acFullCollapse->setShortcut(Qt::Key_C);
    // The shortcuts are bare letters and arrow keys, so they are limited to the grid and its
    // children. A window-wide context would take these keys from the other controls as well.
    for (QAction* a : {acRight, acLeft, acFullExpand, acFullCollapse}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        MainGrid->addAction(a);
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(acRight);
    PopupMenu1->addAction(acFullExpand);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(acLeft);
    PopupMenu1->addAction(acFullCollapse);
    connect(acRight, &QAction::triggered, this, [this] { ExpandBillRow(MainGrid->Row()); });
    connect(acLeft, &QAction::triggered, this, [this] { CollapseBillRow(MainGrid->Row()); });
    connect(acFullExpand, &QAction::triggered, this, [this] { ExpandAllRows(); });
    connect(acFullCollapse, &QAction::triggered, this, [this] { CollapseAllRows(); });
    // The company list is filled before cbxCompany is connected below, so filling it cannot start
    // a refresh.
    LoadCompanyList(QString());
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            tbEditClick();
        }
    };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::MiddleButton)
            return;
        // The clicked row is selected before anything else, because the popup's actions work on
        // MainGrid->Row() and not on the mouse position. Clicks on the header or outside the cells
        // leave the selection alone.
        const TGridCoord cell = MainGrid->MouseCoord(X, Y);
        const int col = cell.X, row = cell.Y;
        if (row > 0 && col >= 0)
            MainGrid->SetRow(row);
        if (Button == Qt::RightButton) {
            PopupMenu1->popup(MainGrid->mapToGlobal(QPoint(X, Y)));
            return;
        }
        // Only the mark column toggles a bill. On receipt and blank rows IsExpanded is false and
        // ExpandBillRow returns at once, so a click there does nothing more.
        if (Button == Qt::LeftButton && col == 0 && row > 0)
            IsExpanded(row) ? CollapseBillRow(row) : ExpandBillRow(row);
    };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    // Opened holds back reloads while the form is still being set up, when the dates and criteria
    // may not be in place.
    connect(cbBillType, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            LoadSettlementBills();
    });
    connect(chkUnFinished, &QCheckBox::toggled, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 600);
}

QString TfrmQueryBalanceAccordBill::link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(Col, Row) : QString();
}

// Without a link grid the write is dropped and link() returns empty text, so no row counts as a
// bill row.
void TfrmQueryBalanceAccordBill::setLink(int Col, int Row, const QString& Value)
{
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetCells(Col, Row, Value);
}

// The flag has three states: "1" for a bill, "0" for a receipt beneath it and empty for the blank
// rows between bills. CollapseBillRow relies on the difference between "0" and empty.
bool TfrmQueryBalanceAccordBill::IsBillRow(int Row) const { return Row > 0 && link(lIsBill, Row) == QLatin1String("1"); }
bool TfrmQueryBalanceAccordBill::IsExpanded(int Row) const { return IsBillRow(Row) && link(lExpanded, Row) == QLatin1String("1"); }

int TfrmQueryBalanceAccordBill::ChosenBillType() const { return cbBillType->currentData().toInt(); }

// Takes over the criteria and sets the controls to match, without loading anything. It must run
// before the first load, which reads ClientID, StaffID, the combo and the check box.
void TfrmQueryBalanceAccordBill::OpenSettlement(const QString& Client, const QString& Staff, int Settle, int Unfinished)
{
    ClientID = Client.trimmed();
    StaffID = Staff.trimmed();
    // b and e go into the lookup as ids and are read afterwards as the names to display. The
    // lookup is skipped when neither id names anyone in particular.
    QString a, p, b = ClientID, e = StaffID, d, k;
    if (!everyone(ClientID) || !everyone(StaffID))
        GetBasicLongNames(a, p, b, e, d, k, QLatin1Char('N'));
    edtClientInfo->setText(everyone(ClientID) || b.isEmpty() ? QStringLiteral("所有单位") : b);
    edtEType->setText(everyone(StaffID) || e.isEmpty() ? QStringLiteral("所有经手人") : e);
    setWindowTitle(QStringLiteral("按单据结算查询"));
    lblCaption->setText(QStringLiteral("单据结算明细表"));
    SettleMode = Settle;
    // Signals are blocked while the controls are preset, so that setting them does not trigger a
    // reload of its own.
    cbBillType->blockSignals(true);
    // Settle doubles as the combo index and is clamped to the list: with four entries, 9 selects
    // index 3.
    cbBillType->setCurrentIndex(qBound(0, Settle, cbBillType->count() - 1));
    cbBillType->blockSignals(false);
    // The type can be chosen only in mode 0; the other modes hide the combo, which still feeds the
    // filter, and show the settle button instead.
    cbBillType->setVisible(Settle == 0);
    Label3->setVisible(Settle == 0);
    chkUnFinished->blockSignals(true);
    // Zero means unfinished bills only, so the check box is the inverse of the argument.
    chkUnFinished->setChecked(Unfinished == 0);
    chkUnFinished->blockSignals(false);
    tbCommit->setVisible(Settle != 0);
}

void TfrmQueryBalanceAccordBill::SetupSettlementGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->ClearData();
    // The order of the captions must follow the c... column ids. FillBillRows and
    // InsertReceiptRows build their cell arrays in the same order and use the array index as the
    // column id.
    const QStringList captions{QString(),           QStringLiteral("单据类型"), QStringLiteral("单据编号"), QStringLiteral("日期"),
                               QStringLiteral("往来单位"), QStringLiteral("制单人"), QStringLiteral("经手人"),  QStringLiteral("摘要"),
                               QStringLiteral("备注"),   QStringLiteral("应收金额"), QStringLiteral("应收应付"), QStringLiteral("余额"),
                               QStringLiteral("优惠金额"), QStringLiteral("代垫运费"), QStringLiteral("完成状态")};
    MainGrid->InitColumns(cColumns, {}, captions);
    // The loop needs the ids from cAmount to cConvey to be consecutive. IndexOfColID turns each id
    // into the column's present position.
    for (int c = cAmount; c <= cConvey; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(lColumns);
    // The stored layout is applied last, when the columns it refers to exist.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

QString TfrmQueryBalanceAccordBill::BuildSettlementFilter() const { return SettlementFilterText(chkUnFinished->isChecked(), ChosenBillType()); }

// Reloads the bills from the server and returns true only if at least one row was filled. A
// refused call, a failed open and an empty result all give false, and the grid has been cleared by
// then.
bool TfrmQueryBalanceAccordBill::LoadSettlementBills()
{
    // The dataset may still hold the receipts of an expanded bill, with other fields and another
    // index, so it is emptied of parameters and filter and closed before it is used again.
    QueryDataSet->Params.Clear();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Close();
    MainGrid->ClearData();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    int result = 0;
    if (!DataModule1->TryCall(disp::QueryUnsettledBills, GetOperatorID(), company, ClientID, StaffID, DateFrom, DateTo, 0, 0, 0,
                              Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    QueryDataSet->SetIndexFieldNames(QStringLiteral("Date"));
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // The filter goes on before the rows are copied, since FillBillRows walks whatever the dataset
    // lets through.
    QueryDataSet->SetFilter(BuildSettlementFilter());
    return FillBillRows() > 0;
}

// Writes one bill to every second row, starting at row 1, and returns the last row used, or -1
// when there are no records. The blank row after a bill has empty link cells and so marks where
// its receipts end.
int TfrmQueryBalanceAccordBill::FillBillRows()
{
    auto text = [this](const char* name) { return FieldText(QueryDataSet, name); };
    auto number = [this](const char* name) { return FieldFloat(QueryDataSet, name); };
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int last = -1;
    int row = 1;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), row += 2) {
        // The grid grows until the bill's row and the one after it exist. At row 27 a grid of 28
        // rows becomes 29; the surplus is trimmed after the loop.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        const int type = text("BillType").toInt();
        // The sign turns the amount, the receivable and the balance, but not the discount or the
        // freight. With sign -1, a gathering sum of 500 and an ignored sum of 20 show as -480 and
        // 20.
        const int s = SettlementBillSign(type);
        const QString cells[cColumns] = {
            QStringLiteral("＋").left(text("SubCount").toInt() > 0 ? 1 : 0), text("BillName"), text("Number"), text("Date").left(10),
            text("ClientName"), text("AuditingManName"), text("PersonName"), text("Summary"), text("Memo"),
            RoundToKindStr(3, s * number("VchSumTo")), RoundToKindStr(3, s * (number("GatheringSumTo") - number("IgnoreSumTo"))),
            RoundToKindStr(3, s * number("BalanceSumTo")), RoundToKindStr(3, number("IgnoreSumTo")), RoundToKindStr(3, number("ConveySumTo")),
            text("IsFinished").toInt() == 1 ? QStringLiteral("已完成") : QStringLiteral("未完成")};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        setLink(lBillID, row, text("BillID"));
        setLink(lBillType, row, text("BillType"));
        setLink(lFinished, row, text("IsFinished"));
        setLink(lIsBill, row, QStringLiteral("1"));
        setLink(lExpanded, row, QStringLiteral("0"));
        setLink(lBalance, row, cells[cBalance]);
        last = row;
    }
    // Row indexes start at 0 with the header, so last + 1 rows are enough: a last bill in row 31
    // gives 32 rows. With no bills the count stays at 28.
    MainGrid->SetRowCount(std::max(28, last + 1));
    MainGrid->EndUpdate();
    return last;
}

// Replaces the contents of QueryDataSet with the receipts of one bill. On failure it shows a
// message and returns false; the grid is not touched, so the bill rows stay as they were.
bool TfrmQueryBalanceAccordBill::LoadBillReceipts(int BillID)
{
    QueryDataSet->Params.Clear();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Close();
    QString company;
    GetCompanyID(company);
    int result = 0;
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryBillReceipts, GetOperatorID(), company, BillID, Var(result))) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("装入数据时出错!"), QStringLiteral("myok"), QString(), QStringLiteral("error"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    // The order matters because the balances are worked out receipt by receipt. The bill id
    // settles the order within one date.
    QueryDataSet->SetIndexFieldNames(QStringLiteral("Date;GatheringBillID"));
    if (!DataModule1->TryOpen(QueryDataSet)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("装入数据时出错!"), QStringLiteral("myok"), QString(), QStringLiteral("error"));
        return false;
    }
    return true;
}

// Inserts the receipts now in QueryDataSet below the bill in Row and returns how many there were.
// The dataset is walked twice: first to collect the figures for StepSettlementReceipts, then to
// write the rows.
int TfrmQueryBalanceAccordBill::InsertReceiptRows(int Row)
{
    // The amount is read back from the cell, so it already carries the sign that FillBillRows gave
    // it.
    const double amount = StrToFloatDef0(MainGrid->GetCellByColID(cAmount, Row));
    const double discount = StrToFloatDef0(MainGrid->GetCellByColID(cDiscount, Row));
    const int parentType = link(lBillType, Row).toInt();
    QList<TSettlementReceipt> receipts;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        receipts << TSettlementReceipt{FieldText(QueryDataSet, "BillType").toInt(), FieldFloat(QueryDataSet, "GatheringSumTo")};
    const QList<TSettlementStep> steps = StepSettlementReceipts(amount, discount, parentType, receipts);
    MainGrid->BeginUpdate();
    int k = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), ++k) {
        // Receipt k goes to Row + k + 1, which keeps the dataset's order. steps[k] belongs to the
        // same record only because both walks use the same index and filter.
        const int r = Row + k + 1;
        MainGrid->InsertRow(r);
        const QString cells[cColumns] = {QStringLiteral("　￥"),
                                         QStringLiteral("  ─ ") + FieldText(QueryDataSet, "BillName"),
                                         FieldText(QueryDataSet, "Number"),
                                         FieldText(QueryDataSet, "Date").left(10),
                                         FieldText(QueryDataSet, "ClientName"),
                                         FieldText(QueryDataSet, "AuditingManName"),
                                         FieldText(QueryDataSet, "PersonName"),
                                         FieldText(QueryDataSet, "Summary"),
                                         FieldText(QueryDataSet, "Memo"),
                                         RoundToKindStr(3, steps[k].Amount),
                                         QString(),
                                         RoundToKindStr(3, steps[k].Balance),
                                         QString(),
                                         QString(),
                                         QString()};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, r, cells[c]);
        // All link columns are emptied first, so those not set below hold no value.
        for (int c = 0; c < lColumns; ++c)
            setLink(c, r, QString());
        // The id and type are the receipt's own, so tbEditClick opens the receipt from this row
        // and not the bill above it.
        setLink(lBillID, r, FieldText(QueryDataSet, "GatheringBillID"));
        setLink(lBillType, r, FieldText(QueryDataSet, "BillType"));
        setLink(lFinished, r, QStringLiteral("0"));
        setLink(lIsBill, r, QStringLiteral("0"));
        setLink(lExpanded, r, QStringLiteral("0"));
        // The balance kept here is that of the bill above, not the running balance shown in the
        // row.
        setLink(lBalance, r, MainGrid->GetCellByColID(cBalance, Row));
        setLink(lSumTo, r, FieldText(QueryDataSet, "SumTo"));
    }
    MainGrid->EndUpdate();
    return k;
}

// Fetches the receipts and unfolds them. Bills without a mark are asked for as well, since only
// the link flags are checked. The row is flagged as expanded only after the receipts are in, so a
// failed load leaves it collapsed.
void TfrmQueryBalanceAccordBill::ExpandBillRow(int Row)
{
    if (!IsBillRow(Row) || IsExpanded(Row))
        return;
    if (!LoadBillReceipts(link(lBillID, Row).toInt()))
        return;
    const int n = InsertReceiptRows(Row);
    // With no receipts to show, the mark is removed and the bill stays collapsed.
    if (n == 0) {
        MainGrid->SetCellByColID(cMark, Row, QString());
        return;
    }
    MainGrid->SetCellByColID(cMark, Row, QStringLiteral("－"));
    setLink(lExpanded, Row, QStringLiteral("1"));
}

void TfrmQueryBalanceAccordBill::CollapseBillRow(int Row)
{
    if (!IsExpanded(Row))
        return;
    MainGrid->BeginUpdate();
    // Each deletion moves the next receipt up to Row + 1, so the same index is tested again. The
    // loop ends at the blank row, whose flag is empty, or at the end of the grid if the bill is
    // the last one.
    while (Row + 1 < MainGrid->RowCount() && link(lIsBill, Row + 1) == QLatin1String("0"))
        MainGrid->DeleteRow(Row + 1);
    MainGrid->EndUpdate();
    MainGrid->SetCellByColID(cMark, Row, QStringLiteral("＋"));
    setLink(lExpanded, Row, QStringLiteral("0"));
}

// Every bill row to the last, however far the expanded receipts push it down.
void TfrmQueryBalanceAccordBill::ExpandAllRows()
{
    // RowCount is read anew on every pass because expanding adds rows. With bills in rows 1 and 3
    // and two receipts under the first, the second bill moves to row 5 and is found there. Each
    // collapsed bill costs a server call.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        ExpandBillRow(r);
}

void TfrmQueryBalanceAccordBill::CollapseAllRows()
{
    // Going forward works although rows disappear: a collapse removes only rows below r, so the
    // next bill moves up but never past the index.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        CollapseBillRow(r);
}

void TfrmQueryBalanceAccordBill::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    // Blank rows have an empty link cell, which converts to 0 and leads to the request to choose a
    // bill.
    const int bill = link(lBillID, row).trimmed().toInt();
    if (bill == 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请选择一张单据！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    // OpenBillProc is a hook that may be unset; the user is then told that the function is not
    // available.
    if (!OpenBillProc) {
        ShowNotAvailable(tbEdit->text());
        return;
    }
    OpenBillProc(nullptr, link(lBillType, row).toInt(), bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

void TfrmQueryBalanceAccordBill::tbCommitClick()
{
    const int row = MainGrid->Row();
    const int bill = link(lBillID, row).trimmed().toInt();
    if (bill == 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请选择一张单据！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    // Only the chosen bill and its balance are noted in the form's fields; nothing is sent to the
    // server here.
    SettledBalance = StrToFloatDef0(link(lBalance, row));
    SettledBillID = bill;
}

// Cancelling the selection keeps the old client and the grid. A choice reloads at once, so rows
// that were expanded come back collapsed.
void TfrmQueryBalanceAccordBill::PickClient()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('B'), 17, QString(), r))
        return;
    ClientID = r.SelfID.trimmed();
    edtClientInfo->setText(everyone(ClientID) ? QStringLiteral("所有单位") : r.LongName);
    LoadSettlementBills();
}

void TfrmQueryBalanceAccordBill::PickStaff()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('E'), 17, QString(), r))
        return;
    StaffID = r.SelfID.trimmed();
    edtEType->setText(everyone(StaffID) ? QStringLiteral("所有经手人") : r.LongName);
    LoadSettlementBills();
}

// The reload takes place when a QueryRefreshEvent arrives; other events go on to the base form.
bool TfrmQueryBalanceAccordBill::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        LoadSettlementBills();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmQueryBalanceAccordBill::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

double ShowQueryBalanceAccordBill(int Module, const QString& ClientID, const QString& StaffID, int SettleMode, int UnfinishedMode,
                                  const QString& FilterValue)
{
    QString from, to;
    // The dates are asked for before the form is created, so cancelling leaves no form behind.
    if (!SelectDateRange(QStringLiteral("请选择查询日期范围"), from, to, false))
        return -1;
    auto* f = new TfrmQueryBalanceAccordBill;
    // The lambda copies the arguments and dates, so it does not depend on the caller's strings. It
    // returns true even when no bills were found: the user gets a message and can change the
    // criteria in the form.
    ShowOpenedQueryForm(f, [=] {
        f->Module = Module;
        f->ModuleID = Module;
        f->FilterValue = FilterValue;
        f->DateFrom = from;
        f->DateTo = to;
        f->OpenSettlement(ClientID, StaffID, SettleMode, UnfinishedMode);
        f->SetupSettlementGrid();
        f->Opened = true;
        if (!f->LoadSettlementBills())
            ShowMsg(QStringLiteral("提示"), QStringLiteral("这段时间无任何单据!"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return true;
    });
    return -1;
}
