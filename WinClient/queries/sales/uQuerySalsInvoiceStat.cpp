/*
 * Lists the bill lines of a period with their invoiced and remaining amounts, and asks beforehand
 * for the period, the partner and the invoicing state. ShowQuerySalsInvoiceStat builds the form,
 * lays out the grid and runs QueryStep, which stores the conditions and hands over to Show. Show
 * calls the server only when asked to reload; otherwise it refilters the rows still held in
 * QueryDataSet. The invoicing state is such a local filter, while the red filter is a server
 * parameter and forces a reload. Opened stays false until the first query step has succeeded,
 * which keeps the combo handlers from loading too early.
 */
#include "uQuerySalsInvoiceStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uQueryAreaSaleStat.h"
#include "uSalesBreakdownRules.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- condition dialog

TfrmFilterInvoiceQueryTerm::TfrmFilterInvoiceQueryTerm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterInvoiceQueryTerm"));
    setWindowTitle(QStringLiteral("开票查询条件"));
    // SelectInvoiceQueryTerm keeps this dialog on the stack and reads its fields after exec(), so
    // Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("客户："), this));
    edtCustomer = new QLineEdit(this);
    edtCustomer->setObjectName(QStringLiteral("edtCustomer"));
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    pick->setFixedWidth(28);
    row->addWidget(edtCustomer);
    row->addWidget(pick);
    root->addLayout(row);
    auto* group = new QGroupBox(QStringLiteral("开票状态"), this);
    auto* gl = new QHBoxLayout(group);
    rdoInvoiceState = new QButtonGroup(this);
    const QStringList items{QStringLiteral("所有单据"), QStringLiteral("未完单据"), QStringLiteral("已完单据")};
    // The button ids 0 to 2 are the state numbers themselves: checkedId() is returned as the state
    // and later becomes the index of cbInvoiceState, so the order here must match that combo.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], group);
        rdoInvoiceState->addButton(b, i);
        gl->addWidget(b);
    }
    // One button is checked from the start, because checkedId() gives -1 for a group with none
    // checked.
    rdoInvoiceState->button(0)->setChecked(true);
    root->addWidget(group);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(pick, &QPushButton::clicked, this, &TfrmFilterInvoiceQueryTerm::PickClient);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The picker gets the edit and ClientID together. The edit holds what the user sees; ClientID is
// the value the query later sends to the server.
void TfrmFilterInvoiceQueryTerm::PickClient()
{
    PickBasicRecord(QLatin1Char('B'), edtCustomer, ClientID);
}

// Takes Enter before QDialog does, since QDialog would press the default button and close the
// dialog halfway through the input.
void TfrmFilterInvoiceQueryTerm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter in the partner edit picks; elsewhere it moves on, and on a button presses it.
        if (focusWidget() == edtCustomer) {
            PickClient();
            return;
        }
        // A radio button is no QPushButton, so Enter in the state group moves the focus on instead
        // of falling through to QDialog.
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

// Works on copies of the dates and writes the four references only at the end, so a cancel in
// either dialog leaves the caller's values as they were.
bool SelectInvoiceQueryTerm(QString& ClientID, QString& DateFrom, QString& DateTo, int& State)
{
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("开票查询"), from, to, false))
        return false;
    // A script answers {"ok", "client", "state"} (the partner as picked, blank for all).
    seam::ModalRequest req{QStringLiteral("SelectInvoiceQueryTerm"), QStringLiteral("开票查询条件"), QString(), QString(), QString(), {}};
    // The dialog packs its answer into the same map a script gives, so the code below reads both
    // in one way.
    const QVariantMap a = seam::askModal(req, [] {
                              TfrmFilterInvoiceQueryTerm d(QApplication::activeWindow());
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              // ClientID keeps the earlier pick when the user empties the edit by
                              // hand; the blank text therefore wins and stands for all partners.
                              const QString client = d.edtCustomer->text().trimmed().isEmpty() ? QString() : d.ClientID;
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("client"), client},
                                                          {QStringLiteral("state"), d.rdoInvoiceState->checkedId()}});
                          }).toMap();
    // A missing "ok" converts to false, so an empty answer counts as a cancel.
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    ClientID = a.value(QStringLiteral("client")).toString().trimmed();
    DateFrom = from;
    DateTo = to;
    // The state ends up as a combo index and must stay within 0 to 2: an answer of 7 becomes 2, -1
    // becomes 0, and a missing one reads as 0.
    State = std::clamp(a.value(QStringLiteral("state")).toInt(), 0, 2);
    return true;
}

// ---------------------------------------------------------------- the form

namespace {

// Column ids of the main grid. The captions in InitGrid and the names in kFields follow the same
// order, so the three change together; Show fills cCode to cSumTo in one loop over them.
enum Col { cNo, cCode, cName, cType, cDate, cNumber, cInvoiceType, cInvoiceNo, cInvoiceTotal, cWareCode, cWareName, cStandard, cWareType,
           cQuantity, cRefer, cHandler, cSumTo, cInvoiced, cRemaining, cCount };
// Columns of the link grid, which carries per row what is needed to open the bill. The highest is
// 3, hence the 4 columns set in InitGrid.
enum Link { lBillType = 1, lBillID = 2, lAbolish = 3 };

// The dataset field behind each column. The blank entries are filled separately: the row number is
// counted, and the last two columns take their field names from switch 145.
const char* const kFields[cCount] = {"", "CodeName", "bLongName", "vLongName", "Date", "NUMBER", "InvoiceType", "InvoiceNo", "InvoiceTotal",
                                     "pCodeName", "pLongName", "pStandard", "pWareType", "Quantity", "ReferQuantity", "Handler", "SumTo",
                                     "", ""};

} // namespace

// Any mode other than 2 counts as 1, so the code below has two cases only. The combos get their
// items before their signals are connected, because adding the first item already changes the
// current index.
TfrmQuerySalsInvoiceStat::TfrmQuerySalsInvoiceStat(int AMode) : Mode(AMode == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("frmQuerySalsInvoiceStat"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = Mode == 1 ? QStringLiteral("销售开票统计") : QStringLiteral("进货开票统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbEdit->ShowAs(QStringLiteral("查看凭证"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lab_dw = new QLabel(this);
    lab_dw->setObjectName(QStringLiteral("lab_dw"));
    lblInvoiceState = new QLabel(QStringLiteral("开票状态："), this);
    cbInvoiceState = new QComboBox(this);
    cbInvoiceState->setObjectName(QStringLiteral("cbInvoiceState"));
    cbInvoiceState->addItems({QStringLiteral("全部单据"), QStringLiteral("未开票单据"), QStringLiteral("已开票单据")});
    lblRed = new QLabel(QStringLiteral("过滤："), this);
    cbx_hcgl = new QComboBox(this);
    cbx_hcgl->setObjectName(QStringLiteral("cbx_hcgl"));
    cbx_hcgl->addItems({QStringLiteral("所有单据"), QStringLiteral("不显示红冲"), QStringLiteral("只显示红冲")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, lab_dw);
        for (QWidget* w : std::initializer_list<QWidget*>{lblInvoiceState, cbInvoiceState, lblRed, cbx_hcgl})
            tl->addWidget(w);
    }
    connect(tbQuery, &QAction::triggered, this, [this] { QueryStep(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    // The index is stored at once, but the refill waits for Opened. The rows are already here, so
    // Show needs no reload.
    connect(cbInvoiceState, &QComboBox::currentIndexChanged, this, [this](int i) {
        InvoiceState = i;
        if (Opened)
            Show(false);
    });
    connect(cbx_hcgl, &QComboBox::currentIndexChanged, this, [this](int i) {
        RedFilter = i;
        if (Opened)
            Show(true);
    });
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1200, 620);
}

void TfrmQuerySalsInvoiceStat::InitGrid()
{
    // Switch 145 chooses the caption of the last column here, the two amount fields in Show and
    // the state filter in ApplyFilter; the three have to agree.
    const bool ticket = GetSysConfig(145);
    MainGrid->ClearData();
    QStringList captions{QStringLiteral("行号"),     QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("单据类型"),
                         QStringLiteral("日期"),     QStringLiteral("单据编号"), QStringLiteral("发票类型"), QStringLiteral("发票编号"),
                         QStringLiteral("发票金额"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                         QStringLiteral("型号"),     QStringLiteral("数量"),     QStringLiteral("参考数量"), QStringLiteral("经手人"),
                         QStringLiteral("总金额"),   QStringLiteral("开票金额"), breakdown::RemainingCaption(ticket)};
    MainGrid->InitColumns(cCount, {}, captions);
    // Takes a column id and looks up its present position, as GridCols() is indexed by position.
    auto set = [this](int col, TDataTypePro type, TControlType control) {
        TGridCol* c = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(col));
        c->SetDataTypePro(type);
        c->SetControlType(control);
    };
    set(cNo, dpOrderNo, ctDefault);
    set(cQuantity, dpQuantity, ctDefault);
    set(cRefer, dpQuantity, ctDefault);
    for (int c : {int(cSumTo), int(cInvoiced), int(cRemaining)})
        set(c, dpCurrency, ctCurrency);
    // The reference quantity only where the account set keeps one.
    if (!GetSysConfig(24)) {
        const int pos = MainGrid->IndexOfColID(cRefer);
        MainGrid->GridCols()->Items(pos)->IsSystemID = true;
        MainGrid->HideColumn(pos);
    }
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetColCount(4);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    MainGrid->SetRowCount(28);
}

// Rebuilds BaseFilter from the current state before the base class applies its filter, so after a
// change of state another ApplyFilter is enough.
void TfrmQuerySalsInvoiceStat::ApplyFilter()
{
    BaseFilter = breakdown::InvoiceStateFilter(InvoiceState, GetSysConfig(145));
    TfrmBaseQueryForm::ApplyFilter();
}

void TfrmQuerySalsInvoiceStat::Show(bool Reload)
{
    TfrmBaseQueryForm::LoadData();
    if (Reload) {
        LoadWaiting([this] {
            QString company;
            GetCompanyID(company);
            QueryDataSet->Close();
            // The filter of the previous fetch is dropped with the old rows; TryApplyFilter below
            // sets the current one again.
            QueryDataSet->SetFilter(QString());
            QueryDataSet->SetFiltered(false);
            QueryDataSet->Params.Clear();
            ++LoadCount;
            // Starts negative, so a call that never writes a result is treated as refused.
            int result = -1;
            // A refused call leaves nothing to show: the grid stays empty.
            if (!DataModule1->TryCall(disp::QueryInvoiceStat, GetOperatorID(), company, GridMode, ClientID, DateFrom, DateTo, RedFilter, Mode,
                                      Var(result))
                || result < 0)
                return false;
            QueryDataSet->RemoteServer = DataModule1->ComConnect;
            return DataModule1->TryOpen(QueryDataSet);
        });
    }
    // Leaves before BeginUpdate, so the grid keeps its rows and no EndUpdate is owed.
    if (!TryApplyFilter())
        return;
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // Also the way out after a failed load, whose return value is not looked at: the closed
    // dataset tells. The grid gets its 28 blank rows, and EndUpdate must still match BeginUpdate.
    if (!QueryDataSet->Active()) {
        MainGrid->SetRowCount(28);
        MainGrid->EndUpdate();
        return;
    }
    const bool ticket = GetSysConfig(145);
    // Both names are converted once and held here, so that constData() stays a valid pointer
    // through the whole loop.
    const QByteArray invoiced = breakdown::InvoicedField(ticket).toLatin1(), remaining = breakdown::RemainingField(ticket).toLatin1();
    TStringExGridCore* link = MainGrid->LinkGrid();
    TFieldReader f(QueryDataSet);
    int r = 1;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), ++r) {
        // Keeps a blank row below the one being written: at r = 27 a grid of 28 rows grows to 29.
        if (MainGrid->RowCount() <= r + 1)
            MainGrid->SetRowCount(r + 2);
        MainGrid->SetCellByColID(cNo, r, QString::number(r));
        for (int c = cCode; c <= cSumTo; ++c)
            MainGrid->SetCellByColID(c, r, f.Text(kFields[c]));
        MainGrid->SetCellByColID(cInvoiced, r, f.Text(invoiced.constData()));
        MainGrid->SetCellByColID(cRemaining, r, f.Text(remaining.constData()));
        if (link) {
            link->SetCells(lBillType, r, f.Text("BillType"));
            link->SetCells(lBillID, r, f.Text("BillID"));
            link->SetCells(lAbolish, r, f.Text("OldAbolish"));
        }
    }
    // r now stands one past the last line. With 40 lines it is 41, giving 42 rows: the header, the
    // lines and one blank; a short list is padded to 28.
    MainGrid->SetRowCount(std::max(28, r + 1));
    // Masking follows the fill, as the loop would write the figures back over it. It concerns
    // purchases only, for operators without right 529.
    if (Mode == 2 && !CheckRight(529, 1, false))
        for (int c : {int(cSumTo), int(cInvoiced), int(cRemaining)})
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
}

void TfrmQuerySalsInvoiceStat::setCaption()
{
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
}

bool TfrmQuerySalsInvoiceStat::QueryStep()
{
    QString client = ClientID, from = DateFrom, to = DateTo;
    int state = InvoiceState;
    if (!SelectInvoiceQueryTerm(client, from, to, state)) {
        setCaption();
        return false;
    }
    // Compared before the members are overwritten. A change of the state alone needs no server
    // call, unless no dataset is open yet.
    const bool reload = client != ClientID || from != DateFrom || to != DateTo || !QueryDataSet->Active();
    ClientID = client;
    DateFrom = from;
    DateTo = to;
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    if (ClientID.isEmpty()) {
        lab_dw->setText(QStringLiteral("单位: 所有单位"));
    } else {
        // GetBasicLongNames replaces ids by names in its arguments, so it gets copies; ClientID
        // has to remain an id for the server call.
        try {
            QString account = QStringLiteral("00000"), ware = account, partner = ClientID, staff = account, dept = account, store = account;
            GetBasicLongNames(account, ware, partner, staff, dept, store, QLatin1Char('N'));
            lab_dw->setText(QStringLiteral("单位: ") + partner);
        } catch (const std::exception&) {
            return false;
        }
    }
    // The state goes into its combo without a refill of its own: the show below does it.
    {
        const QSignalBlocker quiet(cbInvoiceState);
        cbInvoiceState->setCurrentIndex(state);
    }
    // Set by hand, because the blocked signal did not reach the handler that normally stores it.
    InvoiceState = state;
    Show(reload);
    setCaption();
    return true;
}

// The bill is found through the link grid, not the visible cells; a row without a bill id opens
// nothing.
void TfrmQuerySalsInvoiceStat::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    TStringExGridCore* link = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    if (!link || link->GetCells(lBillID, row).trimmed().isEmpty())
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看凭证"));
        return;
    }
    OpenBillProc(nullptr, link->GetCells(lBillType, row).toInt(), link->GetCells(lBillID, row).toInt(), QLatin1Char(' '), QLatin1Char('I'), 0,
                 TBillCallback());
}

// A refresh can arrive before any query was confirmed. DateFrom is still blank then and nothing is
// loaded, but the event counts as handled either way.
bool TfrmQuerySalsInvoiceStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        if (!DateFrom.isEmpty())
            Show(true);
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// InitGrid has to come before QueryStep, since a confirmed query fills the columns straight away.
void ShowQuerySalsInvoiceStat(int Module, int Mode)
{
    auto* f = new TfrmQuerySalsInvoiceStat(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQuerySalsInvoiceStat> alive(f);
    f->ModuleID = Module;
    f->InitGrid();
    // Lets pending events run but holds back mouse and keyboard input, so no click reaches the
    // form before its query step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!f->QueryStep()) {
        if (alive)
            f->close();
        return;
    }
    f->Opened = true;
    if (alive) {
        ShowMdiChild(f);
        f->MainGrid->setFocus();
    }
}
