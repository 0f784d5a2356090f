/*
 * Shows the settlement of consigned goods, shipped (mode 1) or received (mode 2), as a tree of
 * ware classes shown one level at a time. ShowQueryInvoice asks the conditions through QueryStep;
 * Load fetches the lines of all levels at once, rolls them up and keeps them in GridTemp, and
 * ShowLevel picks out the children of one class. TreeDown and TreeUp therefore walk without asking
 * the server again. The grid's link grid holds each row's id beside the visible cells, and the
 * bills behind a row (a server call of their own) and the flat ware list (made from GridTemp) both
 * start from it.
 */
#include "uQueryInvoice.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryAreaSaleStat.h"
#include "uQueryOutAccountStockChecked.h"
#include "uSalesReportWidgets.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using salesreport::ConsignFigure;

namespace {



// Reads a date setting of the server and takes today when it is missing or unreadable. Only the
// first ten characters count, so "2024-03-01 00:00:00" gives 2024-03-01.
QDate dayOf(const QString& setting)
{
    const QDate d = QDate::fromString(services::ServerConfig(setting).toString().trimmed().left(10), Qt::ISODate);
    return d.isValid() ? d : seam::now().date();
}

// The main grid's figure columns and the figure each shows.
struct FigureColumn
{
    int column;
    ConsignFigure figure;
    int kind;   // RoundToKindStr: 1 quantity, 2 price, 3 amount
};
// InitGrid takes the column types from this table and ShowLevel the values, so the two cannot
// drift apart. The columns follow the captions of InitGrid, not the order of ConsignFigure: the
// returned amount stands in column 9 but is the last of the server's fields.
const FigureColumn kFigureColumns[] = {{5, salesreport::cfShipQty, 1}, {6, salesreport::cfShipPrice, 2}, {7, salesreport::cfShipSum, 3},
                                       {8, salesreport::cfBackQty, 1}, {9, salesreport::cfBackSum, 3},    {10, salesreport::cfSetQty, 1},
                                       {11, salesreport::cfSetPrice, 2}, {12, salesreport::cfSetSum, 3},  {13, salesreport::cfLeftQty, 1},
                                       {14, salesreport::cfOpenSum, 3},  {15, salesreport::cfCost, 3}};

// The server's field of each figure, in ConsignFigure order.
const char16_t* const kFigureFields[11] = {u"发货总数量", u"发货均价", u"发货总金额", u"退货数量", u"结算数量", u"结算均价",
                                           u"结算金额",   u"结余数量", u"未结算金额", u"成本金额", u"退货金额"};

} // namespace

// ---------------------------------------------------------------- the condition dialog

QString ConsignBillKindCode(int Mode)
{
    // Every mode other than 2 gets the code of mode 1.
    return Mode == 2 ? QStringLiteral("9999900003") : QStringLiteral("9999900002");
}

TfrmFilterSelsConsignment::TfrmFilterSelsConsignment(int Mode, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterSelsConsignment"));
    setWindowTitle(Mode == 2 ? QStringLiteral("受托收货查询选择") : QStringLiteral("委托代销查询选择"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    StartDate = new QDateEdit(dayOf(QStringLiteral("StartDate")), this);
    EndDate = new QDateEdit(dayOf(QStringLiteral("EndDate")), this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    EditClientName = new QLineEdit(this);
    EditPersonName = new QLineEdit(this);
    EditClientName->setObjectName(QStringLiteral("EditClientName"));
    EditPersonName->setObjectName(QStringLiteral("EditPersonName"));
    grid->addWidget(new QLabel(QStringLiteral("起始日期："), this), 0, 0);
    grid->addWidget(StartDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("截止日期："), this), 1, 0);
    grid->addWidget(EndDate, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("往来单位："), this), 2, 0);
    grid->addWidget(EditClientName, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("经手人："), this), 3, 0);
    grid->addWidget(EditPersonName, 3, 1);
    // Ties each name box to the id member its picker fills. The box shows the name; the id is what
    // the query uses.
    const struct
    {
        QLineEdit* edit;
        QChar kind;
        QString* id;
        int row;
    } pickers[] = {{EditClientName, QLatin1Char('B'), &ClientID, 2}, {EditPersonName, QLatin1Char('E'), &PersonID, 3}};
    for (const auto& p : pickers) {
        auto* b = new QPushButton(QStringLiteral("…"), this);
        b->setFixedWidth(28);
        // Without this the small buttons would be auto-default, as buttons in a dialog are, and
        // could take the Enter meant for the confirm button.
        b->setAutoDefault(false);
        grid->addWidget(b, p.row, 2);
        // The lambda outlives the local array, so it captures copies of the pointers; these point
        // to the dialog's own widgets and members and stay valid as long as the dialog does.
        QLineEdit* edit = p.edit;
        QString* id = p.id;
        const QChar kind = p.kind;
        connect(b, &QPushButton::clicked, this, [edit, id, kind] { PickBasicRecord(kind, edit, *id); });
    }
    root->addLayout(grid);
    root->addLayout(salesreport::ButtonRow(this, cmdEnsure, QStringLiteral("确认"), cmdCancel, QStringLiteral("取消")));
    // Enter moves on from field to field (keyPressEvent); no button is pressed by it but these.
    cmdEnsure->setDefault(true);
    cmdCancel->setAutoDefault(false);
    connect(cmdEnsure, &QPushButton::clicked, this, &TfrmFilterSelsConsignment::cmdEnsureClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFilterSelsConsignment::cmdEnsureClick()
{
    // Equal dates pass, so a single day can be queried. Ctrl+Enter comes through here as well and
    // cannot get round the check.
    if (EndDate->date() < StartDate->date()) {
        ShowMsg(QStringLiteral("销售发货条件选择"), QStringLiteral("起始日期应小于截止日期！"), QStringLiteral("myok"));
        return;
    }
    accept();
}

// Ctrl+Enter confirms from any field, and plain Enter moves on to the next one. When a button has
// the focus, Enter is left to QDialog so that the button can still be used from the keyboard.
void TfrmFilterSelsConsignment::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (e->modifiers() & Qt::ControlModifier) {
            cmdEnsureClick();
            return;
        }
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

// The results are written only after all checks have passed; on a cancel or reversed dates the
// caller's variables are untouched. ClientName and PersonName may be null when the caller has no
// use for the names.
bool SelectSelsConsignmentFilter(int Mode, QString& DateFrom, QString& DateTo, QString& ClientID, QString& PersonID, QString& BillKindCode,
                                 QString* ClientName, QString* PersonName)
{
    // A script answers {"ok", "start", "end", "client", "person"}; the dialog's own check of the
    // dates holds for it too.
    seam::ModalRequest req{QStringLiteral("SelectSelsConsignmentFilter"), QStringLiteral("销售发货条件选择"), QString(), QString(), QString(),
                           {{QStringLiteral("mode"), Mode}}};
    const QVariantMap a = seam::askModal(req, [Mode] {
                              TfrmFilterSelsConsignment d(Mode, QApplication::activeWindow());
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              // The id of an earlier pick stays in the dialog when the user
                              // empties the box, so an empty name has to drop it; an empty id then
                              // means no restriction.
                              auto id = [](QLineEdit* e, const QString& v) { return e->text().trimmed().isEmpty() ? QString() : v; };
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("start"), d.StartDate->date().toString(Qt::ISODate)},
                                                          {QStringLiteral("end"), d.EndDate->date().toString(Qt::ISODate)},
                                                          {QStringLiteral("client"), id(d.EditClientName, d.ClientID)},
                                                          {QStringLiteral("person"), id(d.EditPersonName, d.PersonID)},
                                                          {QStringLiteral("clientName"), d.EditClientName->text().trimmed()},
                                                          {QStringLiteral("personName"), d.EditPersonName->text().trimmed()}});
                          }).toMap();
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    const QString from = a.value(QStringLiteral("start")).toString(), to = a.value(QStringLiteral("end")).toString();
    // Comparing the texts compares the dates, because yyyy-MM-dd sorts in date order: "2024-02-01"
    // is less than "2024-10-01".
    if (to < from) {
        ShowMsg(QStringLiteral("销售发货条件选择"), QStringLiteral("起始日期应小于截止日期！"), QStringLiteral("myok"));
        return false;
    }
    DateFrom = from;
    DateTo = to;
    ClientID = a.value(QStringLiteral("client")).toString().trimmed();
    PersonID = a.value(QStringLiteral("person")).toString().trimmed();
    BillKindCode = ConsignBillKindCode(Mode);
    if (ClientName)
        *ClientName = a.value(QStringLiteral("clientName")).toString();
    if (PersonName)
        *PersonName = a.value(QStringLiteral("personName")).toString();
    return true;
}

// ---------------------------------------------------------------- the statistics

TfrmQueryInvoice::TfrmQueryInvoice(int AMode) : Mode(AMode == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("frmQueryInvoice"));
    FormTitle = Mode == 2 ? QStringLiteral("受托代销统计") : QStringLiteral("委托代销统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    QueryOptions = qoTree;
    TreeMode = true;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lblDateStart = salesreport::NamedLabel(this, "lblDateStart");
    lblDateEnd = salesreport::NamedLabel(this, "lblDateEnd");
    lblCName = salesreport::NamedLabel(this, "lblCName");
    lblEName = salesreport::NamedLabel(this, "lblEName");
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->addItems({QStringLiteral("全部商品"), QStringLiteral("未结算完商品"), QStringLiteral("已结算完商品")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // The labels go in one after another from position 2, so they keep the order of the list;
        // the filter box goes to the end.
        int i = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{lblDateStart, lblDateEnd, lblCName, lblEName})
            tl->insertWidget(i++, w);
        tl->addWidget(cbFilter);
    }
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    // The base's list toggle is the flat ware list here.
    disconnect(tbList, nullptr, nullptr, nullptr);
    // Has to follow the disconnect above, which cuts every connection of tbList and would take
    // this one with it.
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { QueryStep(); });
    // The settlement filter works on the lines already in GridTemp, so the level is only shown
    // again, while a change of company below needs new figures from the server.
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            ShowLevel(CurrentClass);
    });
    // Filled before its signal is connected, so loading the companies starts no refresh.
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1200, 620);
}

// Runs again for every level, because ShowLevel calls it before filling. The cost right is read
// anew each time, and SeesCost then serves ShowLevel for the masking.
void TfrmQueryInvoice::InitGrid()
{
    SeesCost = CheckRight(529, 1, false);
    const bool ship = Mode == 1;
    QStringList captions{QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"), QStringLiteral("型号"),
                         ship ? QStringLiteral("发货|发货总量") : QStringLiteral("收货|收货总量"),
                         ship ? QStringLiteral("发货|发货均价") : QStringLiteral("收货|收货均价"),
                         ship ? QStringLiteral("发货|发货总金额") : QStringLiteral("收货|收货总金额"), QStringLiteral("退货|退货数量"),
                         QStringLiteral("退货|退货金额"), QStringLiteral("结算数据|结算数量"), QStringLiteral("结算数据|结算均价"),
                         QStringLiteral("结算数据|结算金额"), QStringLiteral("结算数据|结余数量"), QStringLiteral("结算数据|未结算金额"),
                         QStringLiteral("结算数据|成本金额")};
    // The cost column is the cost right's, and never of goods received.
    const int count = SeesCost && Mode != 2 ? 16 : 15;
    // The cost caption is the last of the 16, so cutting the list to 15 removes just that one, and
    // the loop below skips column 15 in the same way.
    captions = captions.mid(0, count);
    MainGrid->ClearData();
    MainGrid->InitColumns(count, {}, captions);
    salesreport::TwoLineHeader(MainGrid);
    for (const FigureColumn& c : kFigureColumns) {
        if (c.column >= count)
            continue;
        salesreport::SetColumnType(MainGrid, c.column, c.kind == 1 ? dpQuantity : c.kind == 2 ? dpPrice : dpCurrency, c.kind == 3 ? ctCurrency : ctDefault);
    }
    // The link grid keeps two values per row out of sight: the id in column 1 and the number of
    // child nodes in column 2. TreeDown, tbDetailClick and tbListClick read them.
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetColCount(3);
    // The layout hook may be unset. It is applied after InitColumns, which would otherwise undo
    // the loaded layout.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    MainGrid->SetRowCount(28);
}

// Fetches the whole tree for the stored conditions into GridTemp. When it fails, GridTemp keeps
// the lines of the last good query, and the callers leave the grid as it was.
bool TfrmQueryInvoice::Load()
{
    // Override cursors stack up, so each way out has to take this one off exactly once; on a
    // failed call that happens before the message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TryApplyFilter();
    // A filter left over from an earlier use of the data set would hide lines of the new result.
    QueryDataSet->SetFilter(QString());
    QueryDataSet->SetFiltered(false);
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QString company;
    GetCompanyID(company);
    int result = -1;
    const bool called = DataModule1 && DataModule1->TryCall(disp::QueryConsignSettleStat, GetOperatorID(), company, GridMode, DateFrom, DateTo,
                                                            ClientID, PersonID, BillKindCode, Mode, 0, Var(result));
    if (!called || result < 0) {
        QApplication::restoreOverrideCursor();
        ShowMsg(FormTitle, QStringLiteral("导入数据失败,请先添加商品！"), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet)) {
        QApplication::restoreOverrideCursor();
        return false;
    }
    QList<TConsignLine> rows;
    TFieldReader f(QueryDataSet);
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        TConsignLine l;
        l.row.selfId = f.Text("SelfID");
        l.row.parentId = f.Text("ParentID");
        l.row.nodeSum = f.Int("NodeSum");
        l.row.nodeIndex = f.Int("NodeIndex");
        l.code = f.Text("CodeName");
        l.name = f.Text("LongName");
        l.standard = f.Text("Standard");
        l.wareType = f.Text("WareType");
        // Index i is at once the position in kFigureFields and the ConsignFigure value, so
        // f[cfShipQty] is the field named first there. A new figure needs its place in both, and
        // the bound 11 changed with them.
        for (int i = 0; i < 11; ++i)
            l.row.f[i] = salesreport::FieldValue(QueryDataSet, QString::fromUtf16(kFigureFields[i]));
        rows << l;
    }
    // The roll-up knows only the plain rows, not the codes and names, so the rows are copied out
    // and put back by position. This holds only as long as RollUpConsignRows keeps their number
    // and order.
    QList<salesreport::ConsignRow> figures;
    for (const TConsignLine& l : rows)
        figures << l.row;
    salesreport::RollUpConsignRows(figures);
    for (int i = 0; i < rows.size(); ++i)
        rows[i].row = figures.at(i);
    GridTemp = rows;
    QApplication::restoreOverrideCursor();
    return true;
}

// Shows the direct children of ClassID from GridTemp, narrowed by the settlement filter, and
// remembers the class in CurrentClass. Callers that change the level keep the stacks themselves,
// so the filter box can call this for the same class without disturbing the way back.
void TfrmQueryInvoice::ShowLevel(const QString& ClassID)
{
    TryApplyFilter();
    InitGrid();
    MainGrid->BeginUpdate();
    const int count = MainGrid->ColCount();
    const int item = cbFilter->currentIndex();
    TStringExGridCore* link = MainGrid->LinkGrid();
    int r = 0;
    for (const TConsignLine& l : GridTemp) {
        if (l.row.parentId != ClassID
            || !salesreport::PassesSettlement(item, l.row.f[salesreport::cfShipQty], l.row.f[salesreport::cfLeftQty]))
            continue;
        ++r;
        // The grid grows ahead of the data so that one empty row remains below the last line.
        if (MainGrid->RowCount() <= r + 1)
            MainGrid->SetRowCount(r + 2);
        // The arrow marks a row that has children and can be opened further; a row without it
        // leads to its bills.
        MainGrid->SetCellByColID(0, r, QString::number(r) + (l.row.nodeSum != 0 ? QStringLiteral(" ↓") : QString()));
        MainGrid->SetCellByColID(1, r, l.code);
        MainGrid->SetCellByColID(2, r, l.name);
        MainGrid->SetCellByColID(3, r, l.standard);
        MainGrid->SetCellByColID(4, r, l.wareType);
        for (const FigureColumn& c : kFigureColumns)
            if (c.column < count)
                MainGrid->SetCellByColID(c.column, r, RoundToKindStr(c.kind, l.row.f[c.figure]));
        if (link) {
            // Written to the same row number r as the visible cells. The lookups by the selected
            // row depend on the two grids staying in step.
            link->SetCells(1, r, l.row.selfId);
            link->SetCells(2, r, QString::number(l.row.nodeSum));
        }
    }
    // Fixes the final size: 3 lines leave the minimum of 28 rows, 40 lines give 42.
    MainGrid->SetRowCount(std::max(28, r + 2));
    // For goods received there is no cost column to leave out, so the average price, the total and
    // the unsettled amount are masked instead. This comes after the filling, which would overwrite
    // the mask.
    if (Mode == 2 && !SeesCost)
        for (int c : {6, 7, 14})
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    CurrentClass = ClassID;
}

// Asks the conditions, stores them, loads and shows the root level. A cancel returns before
// anything is stored, so the conditions and figures on show still belong together.
bool TfrmQueryInvoice::QueryStep()
{
    QString from, to, client, person, code, clientName, personName;
    if (!SelectSelsConsignmentFilter(Mode, from, to, client, person, code, &clientName, &personName))
        return false;
    DateFrom = from;
    DateTo = to;
    ClientID = client;
    PersonID = person;
    BillKindCode = code;
    PrintStartDate = from;
    PrintEndDate = to;
    lblDateStart->setText(from);
    lblDateEnd->setText(to);
    // The names through the look-up of names, not a text of SQL around the ids.
    QString account = QStringLiteral("00000"), ware = account, partner = client.isEmpty() ? account : client,
            staff = person.isEmpty() ? account : person, dept = account, store = account;
    GetBasicLongNames(account, ware, partner, staff, dept, store, QLatin1Char('N'));
    lblCName->setText(client.isEmpty() ? QStringLiteral("全部客户") : partner);
    lblEName->setText(person.isEmpty() ? QStringLiteral("全部职员") : staff);
    if (!Load())
        return false;
    // The remembered classes and rows belong to the figures just replaced.
    ClassStack.clear();
    RowStack.clear();
    ShowLevel(QStringLiteral("00000"));
    return true;
}

void TfrmQueryInvoice::TreeDown()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    // The row is taken before ShowLevel rebuilds the grid, so that TreeUp can return to it.
    const int row = MainGrid->Row();
    // The grid is padded with empty rows; a row without a number has no line behind it.
    if (!link || MainGrid->GetCellByColID(0, row).trimmed().isEmpty())
        return;
    const QString id = link->GetCells(1, row).trimmed();
    // A row with children opens as the next level; a ware without any falls through to its bills.
    if (link->GetCells(2, row).trimmed() != QLatin1String("0") && !id.isEmpty()) {
        ClassStack << CurrentClass;
        RowStack << row;
        ShowLevel(id);
        MainGrid->SetRow(1);
        return;
    }
    tbDetailClick();
}

// Goes up one level and selects the row it was entered by; at the root it closes the form.
void TfrmQueryInvoice::TreeUp()
{
    if (CurrentClass == QLatin1String("00000")) {
        close();
        return;
    }
    // An id is its parent's id with five characters added, so the parent is found by cutting them
    // off: "0000100002" gives "00001". An id of five characters has no such prefix left, and its
    // parent is the root "00000".
    const QString up = CurrentClass.size() < 6 ? QStringLiteral("00000") : CurrentClass.left(CurrentClass.size() - 5);
    const int row = RowStack.isEmpty() ? 1 : RowStack.takeLast();
    // Taken off together with the row, so that both stacks keep the same depth.
    if (!ClassStack.isEmpty())
        ClassStack.removeLast();
    ShowLevel(up);
    // The settlement filter may have changed on the lower level and left fewer rows here, so a
    // remembered row outside the grid is not selected.
    if (row >= 1 && row < MainGrid->RowCount())
        MainGrid->SetRow(row);
}

// Opens the bills behind the selected row for the conditions of the last query. From the toolbar
// this works for a class as well as for a ware, because only the row's id is passed on.
void TfrmQueryInvoice::tbDetailClick()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link || MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    ShowQueryInvoiceDetail(DateFrom, DateTo, ClientID, company, Mode, link->GetCells(1, MainGrid->Row()).trimmed(), BillKindCode, PersonID);
}

void TfrmQueryInvoice::tbListClick()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    const QString id = link ? link->GetCells(1, MainGrid->Row()).trimmed() : QString();
    if (id.isEmpty())
        return;
    bool all = true;
    // Asks whether the list shall cover all wares or only the selected row. The answer becomes the
    // prefix: empty for all, otherwise the row's id, which is matched against the ids in the list.
    if (!SelectCheckedType(MainGrid->GetCellByColID(2, MainGrid->Row()).trimmed(), all))
        return;
    ShowQueryAddtionLine(GridTemp, lblDateStart->text().trimmed(), lblDateEnd->text().trimmed(), all ? QString() : id, QString::number(Mode),
                         lblCName->text().trimmed());
}

bool TfrmQueryInvoice::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // An empty DateFrom means no conditions were ever accepted, so there is nothing to
        // refresh. After a successful load the view returns to the root, because the class on show
        // may not exist in the new figures.
        if (!DateFrom.isEmpty() && Load()) {
            ClassStack.clear();
            RowStack.clear();
            ShowLevel(QStringLiteral("00000"));
        }
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// The form is shown only after its first query has succeeded; a cancel or a failed load closes it
// unseen, and WA_DeleteOnClose deletes it. Opened is set last, so changes to the combos before
// that start nothing.
bool ShowQueryInvoice(int Module, int Mode)
{
    auto* f = new TfrmQueryInvoice(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryInvoice> alive(f);
    f->ModuleID = Module;
    f->FilterField = QStringLiteral("SelfID");
    f->InitGrid();
    {
        const QSignalBlocker quiet(f->cbFilter);
        f->cbFilter->setCurrentIndex(0);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Handling pending events can already delete the form, so alive is tested before f is used,
    // and again before it is closed.
    if (!alive || !f->QueryStep()) {
        if (alive)
            f->close();
        return false;
    }
    f->Opened = true;
    ShowMdiChild(f);
    f->MainGrid->setFocus();
    return true;
}

// ---------------------------------------------------------------- the bills behind a row

TfrmQueryInvoiceDetail::TfrmQueryInvoiceDetail(int AMode) : Mode(AMode == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("frmQueryInvoiceDetail"));
    salesreport::PlainQueryForm(this, Mode == 2 ? QStringLiteral("受托收货查询明细") : QStringLiteral("委托代销查询明细"));
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    ComboBoxSet = new QComboBox(this);
    ComboBoxSet->setObjectName(QStringLiteral("ComboBoxSet"));
    ComboBoxSet->addItems({QStringLiteral("全部显示"), QStringLiteral("过滤红冲")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->addWidget(ComboBoxSet);
    setProperty("EscCloses", true);
    connect(tbEdit, &QAction::triggered, this, [this] { TreeDown(); });
    // Each change of the box runs the query again, and Load sets or clears the filter by the
    // index: 0 shows every bill, 1 leaves out the abolished ones.
    connect(ComboBoxSet, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            Load();
    });
    resize(1000, 520);
}

// Fetches the bills for the conditions set by ShowQueryInvoiceDetail and builds the grid to suit.
// Here a result of 0 counts as failure too, unlike in the statistics, and the opener reports it as
// no detail.
bool TfrmQueryInvoiceDetail::Load()
{
    QueryDataSet->SetFilter(QString());
    QueryDataSet->SetFiltered(false);
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    int result = -1;
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryConsignSettleDetail, GetOperatorID(), CompanyID, DateFrom, DateTo, WareID, ClientID, PersonID,
                                 BillKindCode, Mode, 0, Var(result))
        || result <= 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // Set only after the data set is open; the loop below then meets only the lines whose
    // OldAbolish is 'F'.
    if (ComboBoxSet->currentIndex() == 1) {
        QueryDataSet->SetFilter(QStringLiteral("OldAbolish='F'"));
        QueryDataSet->SetFiltered(true);
    }
    const bool cost = CheckRight(529, 1, false) && Mode != 2;
    // The cost column stands last, so leaving it out shortens the captions from 9 to 8 without
    // moving any other column.
    const int count = cost ? 9 : 8;
    MainGrid->ClearData();
    MainGrid->InitColumns(count, {},
                          QStringList{QStringLiteral("序号"), QStringLiteral("仓库名称"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                      Mode == 2 ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"), QStringLiteral("单据编号"),
                                      QStringLiteral("数量"), QStringLiteral("结算金额"), QStringLiteral("成本金额")}
                              .mid(0, count));
    salesreport::TwoLineHeader(MainGrid);
    salesreport::SetColumnType(MainGrid, 6, dpQuantity, ctDefault);
    salesreport::SetColumnType(MainGrid, 7, dpCurrency, ctCurrency);
    if (cost)
        salesreport::SetColumnType(MainGrid, 8, dpCurrency, ctCurrency);
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetColCount(4);
    MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 2));
    TStringExGridCore* link = MainGrid->LinkGrid();
    TFieldReader f(QueryDataSet);
    int r = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++r;
        MainGrid->SetCellByColID(0, r, QString::number(r));
        MainGrid->SetCellByColID(1, r, f.Text("KName"));
        MainGrid->SetCellByColID(2, r, f.Text("CodeName"));
        MainGrid->SetCellByColID(3, r, f.Text("pName"));
        MainGrid->SetCellByColID(4, r, f.Text("bName"));
        MainGrid->SetCellByColID(5, r, f.Text("Number"));
        MainGrid->SetCellByColID(6, r, RoundToKindStr(1, f.Real("Quantity")));
        MainGrid->SetCellByColID(7, r, RoundToKindStr(3, f.Real("TaxSumTo")));
        if (cost)
            MainGrid->SetCellByColID(8, r, RoundToKindStr(3, f.Real("costSumTo")));
        // Abolished bills stand out in red. The font is set for the other rows as well, so a row
        // that was red in an earlier load turns black again.
        const bool red = f.Text("OldAbolish") == QLatin1String("T");
        MainGrid->SetRowFont(r, TGridFont(MainGrid->Font(), red ? QColor(Qt::red) : QColor(Qt::black)));
        if (link) {
            // The bill's type and id are kept out of sight for TreeDown, which opens the bill by
            // them.
            link->SetCells(0, r, f.Text("BillType"));
            link->SetCells(1, r, f.Text("BillID"));
            link->SetCells(3, r, f.Text("OldAbolish"));
        }
    }
    MainGrid->SetRow(1);
    WidenColumnsToText(MainGrid);
    return true;
}

// Opens the bill of the selected row. An empty id in the link grid means a padding row below the
// last bill.
void TfrmQueryInvoiceDetail::TreeDown()
{
    TfrmBaseQueryForm::tbEditClick();
    TStringExGridCore* link = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    if (!link || link->GetCells(1, row).trimmed().isEmpty())
        return;
    // The hook is set from elsewhere and may be empty; the user is then told that viewing is not
    // available, since calling an empty function would throw or crash.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    OpenBillProc(nullptr, link->GetCells(0, row).toInt(), link->GetCells(1, row).toInt(), QLatin1Char(' '), QLatin1Char('D'), 0, TBillCallback());
}

// The conditions have to be in the form before Load reads them. A form without bills is closed
// before it was ever shown, and the message takes its place.
bool ShowQueryInvoiceDetail(const QString& DateFrom, const QString& DateTo, const QString& ClientID, const QString& CompanyID, int Mode,
                            const QString& WareID, const QString& BillKindCode, const QString& PersonID)
{
    auto* f = new TfrmQueryInvoiceDetail(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->DateFrom = DateFrom;
    f->DateTo = DateTo;
    f->ClientID = ClientID;
    f->CompanyID = CompanyID;
    f->WareID = WareID;
    f->BillKindCode = BillKindCode;
    f->PersonID = PersonID;
    if (!f->Load()) {
        ShowMsg(f->FormTitle, QStringLiteral("该类商品无明细！"), QStringLiteral("myok"));
        f->close();
        return false;
    }
    f->Opened = true;
    ShowMdiChild(f);
    return true;
}

// ---------------------------------------------------------------- the flat ware list

TfrmQueryAddtionLine::TfrmQueryAddtionLine(const QList<TConsignLine>& ARows, int Mode) : Rows(ARows)
{
    setObjectName(QStringLiteral("frmQueryAddtionLine"));
    salesreport::PlainQueryForm(this, Mode == 2 ? QStringLiteral("受托代销统计列表") : QStringLiteral("委托代销统计列表"));
    lblDateStart = salesreport::NamedLabel(this, "lblDateStart");
    lblDateEnd = salesreport::NamedLabel(this, "lblDateEnd");
    lblCName = salesreport::NamedLabel(this, "lblCName");
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->addItems({QStringLiteral("全部商品"), QStringLiteral("未结算完商品"), QStringLiteral("已结算完商品")});
    ckbFilterZero = new QCheckBox(QStringLiteral("过滤没有发货的商品"), this);
    ckbFilterZero->setObjectName(QStringLiteral("ckbFilterZero"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        int i = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{lblDateStart, lblDateEnd, lblCName})
            tl->insertWidget(i++, w);
        tl->addWidget(cbFilter);
        tl->addWidget(ckbFilterZero);
    }
    const bool in = Mode == 2;
    // The settled amount stands before the settled price here, the other way round than in the
    // main grid, so Fill has a column table of its own.
    MainGrid->InitColumns(14, {},
                          {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                           in ? QStringLiteral("收货|收货总量") : QStringLiteral("发货数据|发货总量"),
                           in ? QStringLiteral("收货|收货均价") : QStringLiteral("发货数据|发货均价"),
                           in ? QStringLiteral("收货|收货总金额") : QStringLiteral("发货数据|发货总金额"), QStringLiteral("退货数据|退货数量"),
                           QStringLiteral("退货数据|退货金额"), QStringLiteral("结算数据|结算数量"), QStringLiteral("结算数据|结算金额"),
                           QStringLiteral("结算数据|结算均价"), QStringLiteral("结算数据|结余数量"), QStringLiteral("结算数据|未结算金额"),
                           QStringLiteral("结算数据|成本金额")});
    salesreport::TwoLineHeader(MainGrid);
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A settlement choice counts only what was shipped: the box says so and is locked.
        if (i == 0) {
            ckbFilterZero->setEnabled(true);
        } else {
            // Ticking the box would emit toggled and run Fill once more; with the signal held back
            // the list is filled once, at the end. Going back to the first choice unlocks the box
            // but leaves it ticked.
            const QSignalBlocker quiet(ckbFilterZero);
            ckbFilterZero->setChecked(true);
            ckbFilterZero->setEnabled(false);
        }
        Fill();
    });
    connect(ckbFilterZero, &QCheckBox::toggled, this, [this] { Fill(); });
    resize(1100, 560);
}

// Lists the wares of all classes in one run, without the tree. It works on the rows handed over by
// the statistics, so every change of the boxes is answered without the server.
void TfrmQueryAddtionLine::Fill()
{
    MainGrid->ClearData();
    // Sized for the case that every row passes, plus the header, so the loop never has to enlarge
    // the grid: 40 rows give 41, and 5 give the minimum of 18.
    MainGrid->SetRowCount(std::max(18, int(Rows.size()) + 1));
    const struct
    {
        int column, figure, kind;
    } cols[] = {{3, salesreport::cfShipQty, 1}, {4, salesreport::cfShipPrice, 2}, {5, salesreport::cfShipSum, 3},
                {6, salesreport::cfBackQty, 1}, {7, salesreport::cfBackSum, 3},    {8, salesreport::cfSetQty, 1},
                {9, salesreport::cfSetSum, 3},  {10, salesreport::cfSetPrice, 2},  {11, salesreport::cfLeftQty, 1},
                {12, salesreport::cfOpenSum, 3}, {13, salesreport::cfCost, 3}};
    int r = 0;
    for (const TConsignLine& l : Rows) {
        // Classes are left out by their child count, because their rolled-up figures would repeat
        // those of the wares below them.
        if (l.row.nodeSum != 0
            || !salesreport::WareListPasses(cbFilter->currentIndex(), ckbFilterZero->isChecked(), Prefix, l.row.selfId,
                                            l.row.f[salesreport::cfShipQty], l.row.f[salesreport::cfOpenSum]))
            continue;
        ++r;
        MainGrid->SetCellByColID(0, r, QString::number(r));
        MainGrid->SetCellByColID(1, r, l.code);
        MainGrid->SetCellByColID(2, r, l.name);
        for (const auto& c : cols)
            MainGrid->SetCellByColID(c.column, r, RoundToKindStr(c.kind, l.row.f[c.figure]));
    }
    // The columns are fixed here, so without the right the cost is masked after filling instead of
    // being left out.
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, 13, 1);
    WidenColumnsToText(MainGrid);
}

void ShowQueryAddtionLine(const QList<TConsignLine>& Rows, const QString& DateFromText, const QString& DateToText, const QString& Prefix,
                          const QString& ModeText, const QString& ClientText)
{
    // The mode arrives as text; anything but "2" is treated as mode 1.
    auto* f = new TfrmQueryAddtionLine(Rows, ModeText.trimmed() == QLatin1String("2") ? 2 : 1);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Prefix = Prefix;
    f->lblDateStart->setText(DateFromText);
    f->lblDateEnd->setText(DateToText);
    f->lblCName->setText(ClientText);
    {
        // Fill is called once below, after the prefix is set; a signal from the box would run it a
        // second time.
        const QSignalBlocker quiet(f->cbFilter);
        f->cbFilter->setCurrentIndex(0);
    }
    f->Fill();
    f->Opened = true;
    ShowMdiChild(f);
}
