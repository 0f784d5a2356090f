/*
 * Shows the pending warnings of the kinds the user may see, as a tree with a grid beside it, and
 * lets the user open, postpone, cancel or restore them. Loading a kind takes two steps:
 * `QueryWarningKind` has the server prepare the rows, then `fetchRows` brings them into
 * `QueryDataSet`, from which `FillWarningGrid` builds the grid. `CurrentKind` ties these together,
 * as it picks the cells, the hidden ids and the actions that apply. `ShowWarningBook` loads the
 * tree first and shows the form only when some kind has rows; until it sets `BookReady`, selecting
 * a node asks the server nothing.
 */
#include "uQueryWarningBookList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBasicInfoList.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uQueryUnWarnDetail.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uWarningRules.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeWidget>
#include <vector>

namespace {

const QString kAffectsAll = QStringLiteral("当前操作将影响所有选择的条目，您确信要继续吗？");
// Item numbers in the system settings: 35 holds the show-at-start check box, 136 decides whether
// bills can be overdue at all (kinds 5 and 6).
constexpr int kConfigShowAtStart = 35, kConfigSettleByBill = 136;

// The date the user logged in with, as text. Due dates are judged by it and not by the server's
// clock; postponing a memo is the exception, see `tbEditClick`.
QString businessDay() { return GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")); }

// One kind's server call; the rows wait on the server for QueryProvider.
bool askKind(int Kind, int SettleMode, const QString& Company)
{
    if (!DataModule1)
        return false;
    const QString op = GetOperatorID();
    const QString day = businessDay();
    int result = 0;
    bool called = false;
    switch (Kind) {
    // Kinds that share a server call are told apart by an offset: kind 1 sends 0 and kind 2 sends
    // 1, kinds 7 and 8 do the same further down, and kinds 9 to 11 send 0 to 2.
    case 1:
    case 2:
        called = DataModule1->TryCall(disp::QueryStockLimitWarning, op, Company, QStringLiteral("00000"), Kind - 1, Var(result));
        break;
    // Here the selector is no offset: kind 3 sends 2 and kind 4 sends 1, so a subtraction as in
    // the other cases would ask for something else.
    case 3:
    case 4:
        called = DataModule1->TryCall(disp::QueryExpiryWarning, op, Company, Kind == 3 ? 2 : 1, QStringLiteral("00000"), QString(), 0,
                                      day, Var(result));
        break;
    case 5:
    case 6: {
        // Without settling by bill (item 136) no bill is overdue: an id that names no partner.
        const QString client = GetSysConfig(kConfigSettleByBill) ? QString() : QStringLiteral("No_Exist_ID");
        called = DataModule1->TryCall(disp::QueryOverdueBills, op, Company, Kind == 5 ? QStringLiteral("S") : QStringLiteral("B"),
                                      SettleMode, 0, day, client, Var(result));
        break;
    }
    case 7:
    case 8:
        called = DataModule1->TryCall(disp::QueryCreditLimitWarning, op, Company, 0, Kind - 7, day, Var(result));
        break;
    case 9:
    case 10:
    case 11:
        called = DataModule1->TryCall(disp::QueryDueOrders, op, Company, 0, Kind - 9, day, Var(result));
        break;
    case 14:
        called = DataModule1->TryCall(disp::QueryMemos, op, Company, QString(), QString(), QString(), 0, 1, Var(result));
        break;
    default:
        break;
    }
    // A failed call, a kind without a case and a count of 0 all come back as false, so a caller
    // cannot tell an error from a kind without warnings.
    return called && result > 0;
}

// Whether a kind has warnings, nothing prepared: the server steps its list to the first row. The
// memos have no probe of their own; their list is short.
bool probeKind(int Kind, int SettleMode, const QString& Company)
{
    if (Kind == 14)
        return askKind(Kind, SettleMode, Company);
    // Without settling by bill no bill is overdue: there is nothing to ask.
    if (!DataModule1 || ((Kind == 5 || Kind == 6) && !GetSysConfig(kConfigSettleByBill)))
        return false;
    int result = 0;
    return DataModule1->TryCall(disp::QueryWarningExists, GetOperatorID(), Company, Kind, SettleMode, businessDay(), QString(), Var(result))
           && result > 0;
}

// The kinds whose right the user holds. Both the tree and `HasAnyWarning` take their kinds from
// here, so a kind hidden from the user is not asked about either.
QList<int> userKinds()
{
    return warnrules::VisibleKinds([](int right) { return CheckRight(right, 1, false); });
}

// The grid cells of a kind: the field and how its value is shown (0 text, 1 quantity, 2 price,
// 3 amount, 4 check box).
struct TCell
{
    const char* Field;
    int Kind;
};
// The order must match the titles in the kind's `Columns`: cell c fills grid column c + 1, as
// column 0 is the row number. A kind without a case gets no cells.
QList<TCell> cellsOf(int Kind)
{
    const QList<TCell> ware{{"CodeName", 0}, {"LongName", 0}, {"Standard", 0}, {"WareType", 0}, {"ProducingArea", 0}, {"Manufacture", 0}};
    const QList<TCell> order{{"Date", 0}, {"Number", 0}, {"CodeName", 0}, {"BName", 0}, {"ToDate", 0}, {"EName", 0}, {"Summary", 0}};
    switch (Kind) {
    case 1:
        return ware + QList<TCell>{{"Quantity", 1}, {"WarningUp", 3}};
    case 2:
        return ware + QList<TCell>{{"Quantity", 1}, {"WarningDown", 3}};
    case 3:
    case 4:
        // `Price` has to stay the ninth cell: after the six ware fields come `kLongName` at 7,
        // `Quantity` at 8 and `Price` at 9, and `FillWarningGrid` masks column 9 by its number for
        // users without right 529.
        return ware + QList<TCell>{{"kLongName", 0}, {"Quantity", 1}, {"Price", 2}, {"UsefulLifeDay", 0}, {"ProduceDate", 0}, {"OverdueDate", 0}};
    case 5:
    case 6:
        return {{"Number", 0}, {"LongName", 0}, {"SumTo", 3}, {"GatheringDate", 0}, {"ReceiveSumTo", 3}};
    case 7:
        return {{"CodeName", 0}, {"LongName", 0}, {"ReceiveSumTo", 3}, {"ReceiveLimit", 3}};
    case 8:
        return {{"CodeName", 0}, {"LongName", 0}, {"PayableSumTo", 3}, {"PayableLimit", 3}};
    case 9:
    case 10:
    case 11:
        return order;
    case 14:
        return {{"InputDate", 0}, {"MemoDate", 0}, {"ClientName", 0}, {"WareName", 0}, {"Content", 0}, {"Private", 4}, {"Execute", 4},
                {"PersonName", 0}};
    default:
        return {};
    }
}

} // namespace

TfrmQueryWarningBookList::TfrmQueryWarningBookList()
{
    setObjectName(QStringLiteral("frmQueryWarningBookList"));
    FormTitle = QStringLiteral("报警簿");
    QueryOptions = 0;
    tbEdit->setText(QStringLiteral("延期报警"));
    tbDel->setText(QStringLiteral("取消报警"));
    tbRefresh->setText(QStringLiteral("恢复报警"));
    // Hidden until a node is chosen; `TreeViewChanged` then shows those the kind allows.
    for (TTBItem* t : {tbEdit, tbDel, tbRefresh})
        t->setVisible(false);
    cbxConfigOption = new QCheckBox(QStringLiteral("启动时显示报警"), this);
    cbxConfigOption->setObjectName(QStringLiteral("cbxConfigOption"));
    lblBalanceMode = new QLabel(QStringLiteral("结算模式"), this);
    lblBalanceMode->setObjectName(QStringLiteral("lblBalanceMode"));
    cbxBalanceMode = new QComboBox(this);
    cbxBalanceMode->setObjectName(QStringLiteral("cbxBalanceMode"));
    cbxBalanceMode->addItems({QStringLiteral("按单结算"), QStringLiteral("按商品结算")});
    // Each widget goes in just before the layout's last item, so they end up in the order label,
    // combo box, check box.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : {static_cast<QWidget*>(lblBalanceMode), static_cast<QWidget*>(cbxBalanceMode), static_cast<QWidget*>(cbxConfigOption)})
            tl->insertWidget(tl->count() - 1, w);
    lblBalanceMode->setVisible(false);
    cbxBalanceMode->setVisible(false);
    // Several rows can be selected at once, which `rowsToTreat` needs to cancel or postpone many
    // warnings together.
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect | goMoreRowSelect);
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    // "恢复报警" takes the refresh item's place.
    disconnect(tbRefresh, &QAction::triggered, this, nullptr);
    connect(tbRefresh, &QAction::triggered, this, [this] { tbRefreshClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    // `clicked` and not `toggled`: `ShowWarningBook` sets the box from the stored setting, and
    // that must not write the setting back.
    connect(cbxConfigOption, &QCheckBox::clicked, this, [this] { cbxConfigOptionClick(); });
    connect(cbxBalanceMode, &QComboBox::currentIndexChanged, this, [this] { TreeViewChanged(); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChanged(); });
    // The tree: one node per kind the user may see.
    TreeView->clear();
    TreeView->setVisible(true);
    for (int k : userKinds()) {
        // Each kind given by `userKinds` must be known to `FindWarningKind`, as its result is used
        // without a null check. The kind number is kept in the node under role +7, where
        // `KindOfNode` and `TreeViewChanged` read it.
        auto* n = new QTreeWidgetItem(TreeView, {warnrules::FindWarningKind(k)->Node});
        n->setData(0, Qt::UserRole + 7, k);
    }
    resize(1100, 600);
}

int TfrmQueryWarningBookList::KindOfNode(int Index) const
{
    QTreeWidgetItem* n = TreeView->topLevelItem(Index);
    return n ? n->data(0, Qt::UserRole + 7).toInt() : 0;
}

QString TfrmQueryWarningBookList::BookCompany() const
{
    QString company;
    GetCompanyID(company);
    return company.isEmpty() ? ::GetCompanyID() : company;
}

bool TfrmQueryWarningBookList::QueryWarningKind(int Kind, int SettleMode)
{
    return askKind(Kind, SettleMode, BookCompany());
}

// Has to follow a successful `QueryWarningKind` directly: it sends no parameters and takes
// whatever rows that call left on the server, so another query in between could change what is
// fetched.
bool TfrmQueryWarningBookList::fetchRows()
{
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

bool TfrmQueryWarningBookList::LoadWarningTree()
{
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    // 0 means that no kind with rows has been found yet. The first one in tree order takes its
    // place and becomes the kind the book opens on.
    CurrentKind = 0;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* n = TreeView->topLevelItem(i);
        const int k = KindOfNode(i);
        // Only the kind shown has its rows prepared; the others are asked whether they have any.
        const bool has = CurrentKind == 0 ? QueryWarningKind(k, cbxBalanceMode->currentIndex())
                                          : probeKind(k, cbxBalanceMode->currentIndex(), BookCompany());
        n->setData(0, Qt::UserRole + 8, has);
        QFont f = n->font(0);
        f.setBold(has);
        n->setFont(0, f);
        // Fetched at once, before the loop goes on: the probe of kind 14 is a full query and
        // prepares rows of its own on the server.
        if (has && CurrentKind == 0) {
            CurrentKind = k;
            fetchRows();
        }
    }
    return CurrentKind != 0;
}

// Shows what `QueryDataSet` holds and closes the set at the end, so it needs a new fetch before
// each call; called twice in a row it would show an empty grid. A closed set is valid input and
// gives the kind's titles over blank rows.
void TfrmQueryWarningBookList::FillWarningGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    const warnrules::TWarningKind* k = warnrules::FindWarningKind(CurrentKind);
    if (!k) {
        // Each way out has to end the update begun above.
        MainGrid->EndUpdate();
        return;
    }
    const QList<TCell> cells = cellsOf(CurrentKind);
    // One column more than there are cells, for the row number: kind 1 has 8 cells and so 9
    // columns.
    MainGrid->InitColumns(int(cells.size()) + 1, {}, QStringList{QStringLiteral("行号")} + k->Columns);
    for (int c = 0; c < cells.size(); ++c) {
        auto* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c + 1));
        // The limits of kinds 1 and 2 are amounts by cell kind but get no currency control; their
        // text is still rounded as an amount below.
        if (cells[c].Kind == 1)
            col->SetDataTypePro(dpQuantity);
        else if (cells[c].Kind == 2)
            col->SetDataTypePro(dpPrice);
        else if (cells[c].Kind == 3 && (CurrentKind >= 5 && CurrentKind <= 8))
            col->SetControlType(ctCurrency);
        else if (cells[c].Kind == 4)
            col->SetControlType(ctCheck);
    }
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(5);
    setWindowTitle(k->Caption);
    lblCaption->setText(k->Caption);
    const bool settle = CurrentKind == 5 || CurrentKind == 6;
    lblBalanceMode->setVisible(settle);
    cbxBalanceMode->setVisible(settle);
    const int rows = QueryDataSet->Active() ? QueryDataSet->RecordCount() : 0;
    lblStatus->setText(warnrules::StatusText(CurrentKind, rows));
    // The layout is stored under the kind's number because the columns change with the kind. It
    // comes after `InitColumns`, which sets up the columns it applies to.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString::number(CurrentKind));
    int row = 0;
    if (QueryDataSet->Active()) {
        // Each field is looked up by name once, not on every row.
        auto find = [this](const char* name) { return QueryDataSet->FindField(QString::fromLatin1(name)); };
        std::vector<TField*> cellFields;
        for (const TCell& c : cells)
            cellFields.push_back(find(c.Field));
        TField* const selfId = find("SelfID");
        TField* const clientId = find("ClientID");
        TField* const wareId = find("WareID");
        TField* const billId = find("BillID");
        TField* const billType = find("BillType");
        auto text = [](TField* f) { return f && !f->IsNull() ? f->AsString().trimmed() : QString(); };
        TStringExGridCore* const l = MainGrid->LinkGrid();
        // One title row, the records and a blank row at the end, but at least 28 rows so that a
        // short list still fills the window: 10 records give 28 rows, 40 give 42.
        MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 2));
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++row;
            // Grows the grid only when the set yields more rows than `RecordCount` announced.
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(row + 2);
            MainGrid->SetCells(0, row, QString::number(row));
            for (int c = 0; c < cells.size(); ++c) {
                TField* f = cellFields[size_t(c)];
                // A null is treated like a field the answer lacks: the cell stays blank instead of
                // showing 0, and a check box cell becomes "False".
                if (f && f->IsNull())
                    f = nullptr;
                QString v = f ? f->AsString().trimmed() : QString();
                if (f && cells[c].Kind >= 1 && cells[c].Kind <= 3)
                    v = RoundToKindStr(cells[c].Kind, f->AsFloat());
                else if (cells[c].Kind == 4)
                    v = f && f->AsInteger() != 0 ? QStringLiteral("True") : QStringLiteral("False");
                MainGrid->SetCells(c + 1, row, v);
            }
            if (l) {
                // The hidden ids that the actions read later. Memos keep their id in
                // `lBillTypeOrMemo` and only the row number in `lRecord`; the bill and order kinds
                // keep the bill's id and type, needed to open it; the others keep `SelfID`. A new
                // kind above 9 would fall into the bill branch.
                if (CurrentKind == 14) {
                    l->SetCells(lRecord, row, QString::number(row));
                    l->SetCells(lBillTypeOrMemo, row, text(selfId));
                    l->SetCells(lMark, row, text(clientId));
                    l->SetCells(lMemoWare, row, text(wareId));
                } else if ((CurrentKind >= 5 && CurrentKind <= 6) || CurrentKind >= 9) {
                    l->SetCells(lRecord, row, text(billId));
                    l->SetCells(lBillTypeOrMemo, row, text(billType));
                } else {
                    l->SetCells(lRecord, row, text(selfId));
                }
            }
        }
        QueryDataSet->Close();
    }
    MainGrid->SetRowCount(std::max(28, row + 2));
    // Cost prices are none of a clerk's business.
    if ((CurrentKind == 3 || CurrentKind == 4) && !CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, 9, 1);
    MainGrid->EndUpdate();
}

void TfrmQueryWarningBookList::UpdateWarningButtons()
{
    // A row counts as filled when its row number in column 0 is set, the same test `rowsToTreat`
    // and `MainGridDblClick` use. `tbRefresh` is left alone, because it works on the silenced
    // warnings and not on the listed ones.
    bool any = false;
    for (int r = 1; r < MainGrid->RowCount() && !any; ++r)
        any = !MainGrid->GetCells(0, r).trimmed().isEmpty();
    tbEdit->setEnabled(any);
    tbDel->setEnabled(any);
}

void TfrmQueryWarningBookList::TreeViewChanged()
{
    QTreeWidgetItem* n = TreeView->currentItem();
    if (!n)
        return;
    const int k = n->data(0, Qt::UserRole + 7).toInt();
    const warnrules::TKindActions a = warnrules::ActionsOf(k);
    // The buttons follow the node even before the book is ready, so the selection made by
    // `ShowWarningBook` sets them without a second query for rows already loaded.
    tbEdit->setVisible(a.Postpone);
    tbDel->setVisible(a.Cancel);
    tbRefresh->setVisible(a.Restore);
    if (!BookReady)
        return;
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    CurrentKind = k;
    // Without rows, or when the call fails, the set stays closed and the grid is emptied, so the
    // previous kind's rows do not remain under the new title.
    if (QueryWarningKind(k, cbxBalanceMode->currentIndex()))
        fetchRows();
    FillWarningGrid();
    UpdateWarningButtons();
}

void TfrmQueryWarningBookList::MainGridDblClick()
{
    const int row = MainGrid->Row();
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!l || MainGrid->GetCells(0, row).trimmed().isEmpty())
        return;
    // Only the kinds whose rows carry a bill id and type open a bill. The stock, expiry and credit
    // kinds do nothing on a double click.
    if (CurrentKind == 5 || CurrentKind == 6 || (CurrentKind >= 9 && CurrentKind <= 11)) {
        const int bill = l->GetCells(lRecord, row).trimmed().toInt();
        const int type = l->GetCells(lBillTypeOrMemo, row).trimmed().toInt();
        // A blank or unreadable id turns into 0, which means there is no bill to open.
        if (bill == 0 || type == 0)
            return;
        if (!OpenBillProc) {
            ShowNotAvailable(QStringLiteral("查看单据"));
            return;
        }
        OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
    } else if (CurrentKind == 14) {
        TBasicEditorCall call;
        call.RecordID = l->GetCells(lBillTypeOrMemo, row).trimmed();
        call.Kind = QLatin1Char('M');
        call.Mode = QLatin1Char('M');
        // The edit may have changed the memo's text or its date, so the list is asked for again.
        if (OpenBasicEditor(call))
            TreeViewChanged();
    }
}

// Collects the filled rows with their selection mark and record id and leaves the choice to
// `warnrules::RowsToTreat`. Cancelling passes true for `CurrentCounts` and postponing passes
// false, so the two may treat the current row differently.
QList<int> TfrmQueryWarningBookList::rowsToTreat(bool CurrentCounts) const
{
    QList<warnrules::TGridRow> rows;
    TStringExGridCore* l = MainGrid->LinkGrid();
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (!MainGrid->GetCells(0, r).trimmed().isEmpty())
            rows << warnrules::TGridRow{r, MainGrid->GetRowSelected(r), l ? l->GetCells(lRecord, r) : QString()};
    return warnrules::RowsToTreat(rows, MainGrid->Row(), CurrentCounts);
}

void TfrmQueryWarningBookList::removeRow(int Row)
{
    // The title row and one more row are always kept, so the last row is blanked and not deleted.
    // Its row number goes too, which makes `UpdateWarningButtons` see an empty list.
    if (MainGrid->RowCount() > 2) {
        MainGrid->DeleteRow(Row);
        return;
    }
    for (int c = 0; c < MainGrid->ColCount(); ++c)
        MainGrid->SetCells(c, Row, QString());
}

void TfrmQueryWarningBookList::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    if (!AskYes(QStringLiteral("注意"), kAffectsAll, QString(), QStringLiteral("question")))
        return;
    // The stock and expiry kinds and the memos stop here; `SetWarningStateCall` is used for kinds
    // 5 to 11 only.
    if (CurrentKind < 5 || CurrentKind > 11)
        return;
    const QString company = BookCompany();
    int refused = 0;
    for (int r : rowsToTreat(true)) {
        // State 1 cancels the warning, and no date is sent with it. Removing row 3 moves row 4 up
        // to 3, so the row numbers still to come stay right only while they are smaller than the
        // one removed. A refused row stays in the grid and is counted for the message at the end.
        if (SetWarningStateCall(company, 0, 0, CurrentKind, MainGrid->LinkGrid()->GetCells(lRecord, r).trimmed(), 1, QString()))
            removeRow(r);
        else
            ++refused;
    }
    UpdateWarningButtons();
    TellRefusedWarnings(refused);
}

void TfrmQueryWarningBookList::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const QString day = businessDay();
    // Memos take a path of their own: one memo at a time, moved to a fixed day by changing its
    // date, with no silencing entry.
    if (CurrentKind == 14) {
        if (!AskYes(QStringLiteral("注意"), QStringLiteral("确定要延期当前报警到明天吗？"), QString(), QStringLiteral("question")))
            return;
        const QString memo = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lBillTypeOrMemo, MainGrid->Row()).trimmed() : QString();
        // A memo id is letters and digits only; anything else is not sent.
        if (memo.isEmpty() || !QRegularExpression(QStringLiteral("^[0-9A-Za-z]+$")).match(memo).hasMatch())
            return;
        // Memos fall due by the server's day, whatever business date the session was opened
        // with: tomorrow is counted from that day too, so the memo leaves today's list.
        const QString tomorrow = GetServerDateTime().date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        // Starts at -1 so that an answer the server never filled in does not pass as success; the
        // list is reloaded only for a result of 0 or more.
        int result = -1;
        if (DataModule1
            && DataModule1->TryCall(disp::ExecSQL,
                                    QStringLiteral("UPDATE AAAAADA SET MemoDate = '%1' WHERE SelfID = '%2'").arg(tomorrow, memo), Var(result))
            && result >= 0)
            TreeViewChanged();
        return;
    }
    QString until;
    if (!AskDelayDate(this, day, until))
        return;
    if (!AskYes(QStringLiteral("注意"), kAffectsAll, QString(), QStringLiteral("question")))
        return;
    if (CurrentKind < 5 || CurrentKind > 11)
        return;
    const QString company = BookCompany();
    int refused = 0;
    for (int r : rowsToTreat(false)) {
        // State 2 postpones the warning until the chosen date.
        if (!SetWarningStateCall(company, 0, 0, CurrentKind, MainGrid->LinkGrid()->GetCells(lRecord, r).trimmed(), 2, until)) {
            ++refused;
            continue;
        }
        // The row leaves the list only if the new date silences it on the business day; otherwise
        // it is still due and stays.
        if (warnrules::SilencedOn(day, until))
            removeRow(r);
    }
    UpdateWarningButtons();
    TellRefusedWarnings(refused);
}

void TfrmQueryWarningBookList::tbRefreshClick()
{
    QTreeWidgetItem* n = TreeView->currentItem();
    if (!n)
        return;
    ShowQueryUnWarnDetail(CurrentKind, n->text(0), BookCompany());
    // A warning restored in that window belongs in this list again, so the kind is asked for anew.
    TreeViewChanged();
}

// Writes 1 or 0 to the settings row numbered 35, the item from which `ShowWarningBook` sets the
// box.
void TfrmQueryWarningBookList::cbxConfigOptionClick()
{
    int result = -1;
    if (DataModule1)
        DataModule1->TryCall(disp::ExecSQL,
                             QStringLiteral("UPDATE AAAAAFQ SET STATS = %1 WHERE [Order] = %2")
                                 .arg(cbxConfigOption->isChecked() ? 1 : 0)
                                 .arg(kConfigShowAtStart),
                             Var(result));
}

void TfrmQueryWarningBookList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

// Stops at the first kind with warnings, so the order of the kinds decides how many calls are
// made. Settlement mode 0 is the first entry of the book's combo box, the one a new book starts
// with.
bool HasAnyWarning()
{
    const QString company = GetCompanyID();
    for (int k : userKinds())
        if (probeKind(k, 0, company))
            return true;
    return false;
}

bool ShowWarningBook(int Module, bool ShowNoDataMessage, const QString& FilterValue)
{
    // The tree's load is the probe: it asks each of the user's kinds once and keeps the first
    // kind's rows; without any the book is not shown.
    auto* f = new TfrmQueryWarningBookList;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    f->FilterValue = FilterValue;
    if (!f->LoadWarningTree()) {
        // The form was never shown, so no close event will delete it and it has to be freed here.
        delete f;
        if (ShowNoDataMessage)
            ShowMsg(QStringLiteral("提示"), QStringLiteral("没有符合条件的报警数据！"), QStringLiteral("myok"));
        return false;
    }
    // Captured by reference and read right after the call, so the callback has to run before
    // `ShowOpenedQueryForm` returns. It stays false when the callback is not run.
    bool shown = false;
    ShowOpenedQueryForm(f, [f, &shown] {
        f->Opened = true;
        f->cbxConfigOption->setChecked(GetSysConfig(kConfigShowAtStart));
        // Uses the rows `LoadWarningTree` has already fetched, so nothing may close the set
        // between the two.
        f->FillWarningGrid();
        for (int i = 0; i < f->TreeView->topLevelItemCount(); ++i)
            if (f->KindOfNode(i) == f->CurrentKind)
                f->TreeView->setCurrentItem(f->TreeView->topLevelItem(i));
        // Set only after the node is selected: earlier, the selection would make `TreeViewChanged`
        // query and fill the same kind a second time.
        f->BookReady = true;
        f->UpdateWarningButtons();
        shown = true;
        return true;
    });
    return shown;
}
