/*
 * Lists a client's sale bills for a period, lets the user tick some of them and turns these into
 * an invoicing batch whose goods a second window sums per ware. CanShow collects dates and client,
 * LoadData queries the server with them, and AfterFillRow completes each grid row with the values
 * that have no dataset field. Ticks live only in the main grid, while bill type and ID sit in the
 * link grid under the same row number, so the selection code reads both side by side.
 * tbCommitClick must get a batch number first, then add the bills one by one, and only then open
 * the ware form, which queries by that number and not by the dates.
 */
#include "uQuerySellBillStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uSalesReportParts.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryAreaSaleStat.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QTreeWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace sellbill {

// The two conditions are exact complements, so a bill falls under one or the other. The small
// tolerance absorbs floating-point remainders: an open amount of 0.000004 counts as settled, while
// 0.01 and also -5 count as open. Other items, such as 0 for all bills, give no condition.
QString SettlementFilterText(int Item)
{
    switch (Item) {
    case 1: return QStringLiteral("BalanceSumTo > 0.00001 OR BalanceSumTo < -0.00001");
    case 2: return QStringLiteral("BalanceSumTo <= 0.00001 AND BalanceSumTo >= -0.00001");
    default: return QString();
    }
}

// The exact test for 0 avoids a division by zero; a negative quantity is still divided. Amount 120
// with quantity 8 gives 15 before rounding.
QString UnitPrice(double Amount, double Quantity)
{
    return Quantity == 0 ? QStringLiteral("0") : RoundToKindStr(2, Amount / Quantity);
}

} // namespace sellbill

namespace {

// Column numbers of the main grid. They must match the table in AddIndustryColumns, whose entry i
// becomes column i + 1: 已结金额 is entry 7, so 8, and 选择 is entry 9, so 10.
constexpr int cSettled = 8, cTick = 10;
// Column numbers of the link grid, which carries each row's bill key; they index LinkFieldNames as
// well.
constexpr int lBillType = 1, lBillID = 2;


// A missing dataset or field reads as 0, so a mistyped field name shows up as a zero amount and
// not as an error.
double fieldOf(TClientDataSet* d, const char* name)
{
    TField* f = d ? d->FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsFloat() : 0.0;
}

} // namespace

// ---------------------------------------------------------------- the condition

TfrmQuerySellBillCondition::TfrmQuerySellBillCondition(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmQuerySellBillCondition"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("客户："), this));
    edtCustomer = new QLineEdit(this);
    edtCustomer->setObjectName(QStringLiteral("edtCustomer"));
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    // Qt makes buttons in a dialog auto-default, which would let this one take over Enter from 确定.
    pick->setAutoDefault(false);
    pick->setFixedWidth(28);
    row->addWidget(edtCustomer);
    row->addWidget(pick);
    root->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(pick, &QPushButton::clicked, this, &TfrmQuerySellBillCondition::PickClient);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Hands over both the edit and ClientID, since the query works with the ID while the user sees
// only the text.
void TfrmQuerySellBillCondition::PickClient()
{
    PickBasicRecord(QLatin1Char('B'), edtCustomer, ClientID);
}

void TfrmQuerySellBillCondition::keyPressEvent(QKeyEvent* e)
{
    // The early returns below keep Enter from reaching QDialog, which would press the default
    // button and close the dialog before the client is picked.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter in the client edit picks; elsewhere it moves on, and on a button presses it.
        if (focusWidget() == edtCustomer) {
            PickClient();
            return;
        }
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

// Asks for the period first and the client second. The caller's strings are written only after
// both were confirmed, so cancelling either step leaves the previous condition intact.
bool InputSellBillCondition(QString& ClientID, QString& FromDate, QString& ToDate)
{
    // Working copies: the date dialog changes these and not the caller's values, because the
    // client step may still be cancelled.
    QString from = FromDate, to = ToDate;
    if (!SelectDateRange(QStringLiteral("商品开票查询"), from, to, false))
        return false;
    // A script answers {"ok", "client"} (the client as picked, blank for all).
    seam::ModalRequest req{QStringLiteral("SelectSellBillCondition"), QStringLiteral("查询条件"), QString(), QString(), QString(), {}};
    // The lambda shows the real dialog and packs its outcome into the same map a script would
    // answer with, so the code after it handles both alike.
    const QVariantMap a = seam::askModal(req, [] {
                              TfrmQuerySellBillCondition d(QApplication::activeWindow());
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              // The text decides whether a client applies: after a pick, emptying
                              // the edit means all clients even though ClientID still holds the
                              // earlier one.
                              const QString client = d.edtCustomer->text().trimmed().isEmpty() ? QString() : d.ClientID;
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("client"), client}});
                          }).toMap();
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    ClientID = a.value(QStringLiteral("client")).toString().trimmed();
    // Keeps the first ten characters, the length of a yyyy-mm-dd date, so 2024-03-01 00:00:00
    // would become 2024-03-01.
    FromDate = from.left(10);
    ToDate = to.left(10);
    return true;
}

// ---------------------------------------------------------------- the sale bills

TfrmQuerySellBillStat::TfrmQuerySellBillStat()
{
    setObjectName(QStringLiteral("frmQuerySellBillStat"));
    FormTitle = QStringLiteral("销售单据统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeMode = false;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbEdit->ShowAs(QStringLiteral("查看凭证"));
    tbCommit->ShowAs(QStringLiteral("明细汇总"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label_dw = salesparts::TitleLabel(this, "Label_dw", QStringLiteral("单位"));
    lab_dw = salesparts::TitleLabel(this, "lab_dw", QString());
    cbInvoiceState = new QComboBox(this);
    cbInvoiceState->setObjectName(QStringLiteral("cbInvoiceState"));
    cbInvoiceState->addItems({QStringLiteral("全部单据"), QStringLiteral("未结清单据"), QStringLiteral("已结清单据")});
    cbSelect = new QComboBox(this);
    cbSelect->setObjectName(QStringLiteral("cbSelect"));
    cbSelect->addItems({QString(), QStringLiteral("全选"), QStringLiteral("全清"), QStringLiteral("反选")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, Label_dw);
        tl->insertWidget(3, lab_dw);
        tl->addWidget(cbInvoiceState);
        tl->addWidget(salesparts::TitleLabel(this, "lblSelect", QStringLiteral("选择：")));
        tl->addWidget(cbSelect);
    }
    // Runs before the signal of cbxCompany is connected below, so filling the list cannot start a
    // refresh.
    LoadCompanyList(QString());
    // CanShow closes the form when the user cancels, so nothing here may touch the form after it
    // returns false.
    connect(tbQuery, &QAction::triggered, this, [this] {
        if (CanShow())
            PostRefresh();
    });
    connect(tbEdit, &QAction::triggered, this, [this] { OpenDetail(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    // Only refills the grid under the new filter and does not ask the server again. The index
    // doubles as the Item of SettlementFilterText, so the order of the box's entries matters.
    connect(cbInvoiceState, &QComboBox::currentIndexChanged, this, [this](int i) {
        SettlementFilter = i;
        if (Opened)
            FillGrid();
    });
    // Uses activated, which fires on user action only, so setting the box back to its blank entry
    // does not call SelectRows again. The reset makes the box act as a menu of commands rather
    // than a state.
    connect(cbSelect, &QComboBox::activated, this, [this](int i) {
        SelectRows(i);
        cbSelect->setCurrentIndex(0);
    });
    // Another company needs new data from the server, hence a refresh here; the guards ignore
    // index changes before the form is open and visible.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1000, 600);
}

// Describes the columns through parallel arrays that share one index; column 0 is the line number,
// so table entry i goes to i + 1. The entries with an empty field name, 已结金额 and 选择, are filled by
// AfterFillRow.
void TfrmQuerySellBillStat::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow;
    static const char* cols[][2] = {{"单据编号", "Number"}, {"单据日期", "Date"},          {"单据摘要", "Summary"},
                                    {"单据备注", "Memo"},   {"单据金额", "VchSumTo"},      {"其它收入金额", "InComeSumTo"},
                                    {"优惠金额", "IgnoreSumTo"}, {"已结金额", ""},          {"未结金额", "BalanceSumTo"},
                                    {"选择", ""}};
    ColumnCount = 11;
    ColCaptions[0] = QStringLiteral("行号");
    for (int i = 0; i < 10; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(cols[i][0]);
        ColFieldNames[size_t(i + 1)] = QLatin1String(cols[i][1]);
        // Entries 4 to 8 are the amounts, that is columns 5 (单据金额) to 9 (未结金额). Inserting a column
        // before them means shifting this range, cSettled and cTick together.
        ColControlTypes[size_t(i + 1)] = i >= 4 && i <= 8 ? ctCurrency : ctDefault;
        ColDataTypes[size_t(i + 1)] = i >= 4 && i <= 8 ? dpCurrency : dpString;
    }
    // Must follow the loop, which gave this column ctDefault.
    ColControlTypes[cTick] = ctCheck;
    // Covers indexes 0 to 2, of which 1 and 2 are named here.
    LinkColumnCount = 3;
    LinkFieldNames[lBillType] = QStringLiteral("BillType");
    LinkFieldNames[lBillID] = QStringLiteral("BillID");
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Takes a new condition and brings captions, print dates and filter box in line with it. On cancel
// it closes the form, which ShowQuerySellBillStat creates with delete-on-close, so callers must
// stop using it after false.
bool TfrmQuerySellBillStat::CanShow()
{
    if (!InputSellBillCondition(ClientID, FromDate, ToDate)) {
        close();
        return false;
    }
    PrintStartDate = FromDate;
    PrintEndDate = ToDate;
    QString name;
    if (!ClientID.isEmpty())
        GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
    lab_dw->setText(ClientID.isEmpty() ? QStringLiteral("所有单位") : name);
    // Each new condition starts with all bills. The field is set by hand because the blocked
    // signal would otherwise set it; unblocked, the handler would refill an open grid with the
    // rows of the old condition.
    SettlementFilter = 0;
    cbInvoiceState->blockSignals(true);
    cbInvoiceState->setCurrentIndex(0);
    cbInvoiceState->blockSignals(false);
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + FromDate + QStringLiteral("至") + ToDate + QStringLiteral("】"));
    return true;
}

// The order matters: PrepareQuery comes before the server call and FetchPrepared after it, taking
// the call's result code. A failure at any of these steps returns false.
bool TfrmQuerySellBillStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!salesparts::PrepareQuery(this))
        return false;
    QString company;
    GetCompanyID(company);
    int result = -1;
    // CheckResultCode is reached only when the call itself succeeded, because of the
    // short-circuit.
    if (!DataModule1->TryCall(disp::QuerySaleBillsForInvoice, GetOperatorID(), company, ClientID, FromDate, ToDate, Var(result))
        || !CheckResultCode(result))
        return false;
    return salesparts::FetchPrepared(this, true, result);
}

void TfrmQuerySellBillStat::ApplyFilter()
{
    // Must be set before the base method runs, so that the base works with the current choice and
    // not the previous one.
    BaseFilter = sellbill::SettlementFilterText(SettlementFilter);
    TfrmBaseQueryForm::ApplyFilter();
}

// Reads the current record of ShowDataSet, so it relies on that record being the one shown in Row.
void TfrmQuerySellBillStat::AfterFillRow(int Row, const QString&, double)
{
    // Money received less the discount: 1000 gathered with 50 ignored shows 950 as settled.
    MainGrid->SetCellByColID(cSettled, Row, RoundToKindStr(3, fieldOf(ShowDataSet, "GatheringSumTo") - fieldOf(ShowDataSet, "IgnoreSumTo")));
    // Each filled row starts unticked, so refilling the grid, for instance by changing the
    // settlement box, discards the user's ticks.
    MainGrid->SetCellByColID(cTick, Row, QStringLiteral("0"));
}

// Rows without a bill ID in the link grid cannot be ticked. A cell holding something other than 1
// counts as unticked and becomes 1.
void TfrmQuerySellBillStat::ToggleRow(int Row)
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!l || l->GetCellByColID(lBillID, Row).trimmed().isEmpty())
        return;
    MainGrid->SetCellByColID(cTick, Row, MainGrid->GetCellByColID(cTick, Row) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

void TfrmQuerySellBillStat::SelectRows(int Choice)
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    // Choice 0 is the blank entry of cbSelect and does nothing.
    if (!l || Choice < 1 || Choice > 3)
        return;
    // Starts at 1 because row 0 is the header; rows without a bill ID are skipped so that they
    // never carry a tick.
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (l->GetCellByColID(lBillID, r).trimmed().isEmpty())
            continue;
        if (Choice == 3)
            ToggleRow(r);
        else
            MainGrid->SetCellByColID(cTick, r, Choice == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// Opens the bill of the current row; a row with a blank date cell (column 2) is ignored.
void TfrmQuerySellBillStat::OpenDetail()
{
    const int row = MainGrid->Row();
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!l || MainGrid->GetCellByColID(2, row).trimmed().isEmpty())
        return;
    // OpenBillProc is a replaceable hook; when none is set the user gets a message instead of a
    // call through null.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看凭证"));
        return;
    }
    OpenBillProc(nullptr, l->GetCellByColID(lBillType, row).toInt(), l->GetCellByColID(lBillID, row).toInt(), QLatin1Char(' '),
                 QLatin1Char('I'), 0, TBillCallback());
}

// Confirms, gathers the ticked bills, obtains a batch number and files the bills under it. The
// local checks come before the first server call, so declining or ticking nothing does not use up
// a number.
int TfrmQuerySellBillStat::tbCommitClick()
{
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("汇总当前选择的单据信息。\r\n在同一时刻系统只允许一人做开票！\r\n您确实要继续吗？")))
        return -1;
    TStringExGridCore* l = MainGrid->LinkGrid();
    QList<qint64> bills;
    // Without a link grid the loop does not run, and the empty list leads to the same message as
    // no ticks.
    for (int r = 1; l && r < MainGrid->RowCount(); ++r)
        if (MainGrid->GetCellByColID(cTick, r) == QLatin1String("1") && !l->GetCellByColID(lBillID, r).trimmed().isEmpty())
            bills << l->GetCellByColID(lBillID, r).toLongLong();
    if (bills.isEmpty()) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("请选择单据再试!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return -1;
    }
    QString company;
    GetCompanyID(company);
    // The server issues the number, to this session alone: two users invoicing never share one.
    int batch = 0, result = -1;
    // Success needs both a completed call and result code 0; batch is used only after that.
    if (!DataModule1->TryCall(disp::NewInvoiceBatch, GetOperatorID(), company, Var(batch), Var(result)) || result != 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("开票发生错误!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return -1;
    }
    for (qint64 bill : bills) {
        // Reset for each bill, so the 0 left by the previous bill cannot pass for success of this
        // one.
        result = -1;
        // The ID travels as a double, which holds whole numbers exactly up to 2^53.
        if (!DataModule1->TryCall(disp::AddBillToInvoiceBatch, GetOperatorID(), company, batch, double(bill), Var(result)) || result != 0) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("开票发生错误!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return -1;
        }
    }
    // The batch number is returned whether the ware window stays open or closes for lack of rows.
    ShowQueryWareSellBillDetail(ModuleID, FromDate, ToDate, batch, lab_dw->text());
    return batch;
}

// ---------------------------------------------------------------- the ware summary

TfrmQueryWareSellBillDetail::TfrmQueryWareSellBillDetail(int ABatch, const QString& AFrom, const QString& ATo, const QString& ClientCaption)
    : Batch(ABatch), FromDate(AFrom), ToDate(ATo)
{
    setObjectName(QStringLiteral("frmQueryWareSellBillDetail"));
    FormTitle = QStringLiteral("商品明细汇总表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeMode = false;
    TreeView->setVisible(false);
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label_dw = salesparts::TitleLabel(this, "Label_dw", QStringLiteral("单位"));
    lab_dw = salesparts::TitleLabel(this, "lab_dw", ClientCaption);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, Label_dw);
        tl->insertWidget(3, lab_dw);
    }
    LoadCompanyList(QString());
    resize(900, 560);
}

// Uses the same i + 1 mapping as the bill list. 单价 and 含税单价 have no field, since AfterFillRow
// computes them.
void TfrmQueryWareSellBillDetail::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow;
    static const char* cols[][2] = {{"商品名称", "LongName"}, {"商品规格", "Standard"}, {"商品型号", "WareType"}, {"数量", "Quantity"},
                                    {"单价", ""},             {"金额", "DiscountSumTo"}, {"税额", "TaxAtion"},   {"含税单价", ""},
                                    {"含税金额", "TaxSumTo"}};
    ColumnCount = 10;
    ColCaptions[0] = QStringLiteral("行号");
    for (int i = 0; i < 9; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(cols[i][0]);
        ColFieldNames[size_t(i + 1)] = QLatin1String(cols[i][1]);
        // Entry 3 is the quantity, shown in column 4; entries 4 to 8 are prices and amounts in
        // columns 5 to 9, and the first three are text.
        ColDataTypes[size_t(i + 1)] = i == 3 ? dpQuantity : (i >= 4 ? dpCurrency : dpString);
        ColControlTypes[size_t(i + 1)] = i >= 4 ? ctCurrency : ctDefault;
    }
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Loads the summed wares of Batch. FromDate and ToDate serve only the window title here, as the
// bills were already chosen when the batch was built.
bool TfrmQueryWareSellBillDetail::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!salesparts::PrepareQuery(this))
        return false;
    QString company;
    GetCompanyID(company);
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryInvoiceBatchWares, GetOperatorID(), company, Batch, Var(result)) || result != 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("读取数据出错!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (!salesparts::FetchPrepared(this, true, result))
        return false;
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + FromDate + QStringLiteral("至") + ToDate + QStringLiteral("】"));
    // An empty batch counts as not loaded, even though the query itself succeeded.
    return QueryDataSet->RecordCount() > 0;
}

// Derives both unit prices from row totals: quantity 4 with DiscountSumTo 100 and TaxSumTo 113
// gives 25 in column 5 and 28.25 in column 8, before rounding. Both show 0 when the quantity is 0.
void TfrmQueryWareSellBillDetail::AfterFillRow(int Row, const QString&, double)
{
    const double q = fieldOf(ShowDataSet, "Quantity");
    MainGrid->SetCellByColID(5, Row, sellbill::UnitPrice(fieldOf(ShowDataSet, "DiscountSumTo"), q));
    MainGrid->SetCellByColID(8, Row, sellbill::UnitPrice(fieldOf(ShowDataSet, "TaxSumTo"), q));
}

int ShowQuerySellBillStat(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQuerySellBillStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The form deletes itself on close and may be closed while ShowQuery runs, for example by a
    // cancelled condition; the guarded pointer then turns null and f must not be used.
    QPointer<TfrmQuerySellBillStat> alive(f);
    f->ShowQuery(Module, FilterValue.trimmed(), QString(), QStringLiteral("00000"));
    if (alive && f->Opened)
        ShowMdiChild(f);
    // Returned in either case, so the value does not tell whether a window was shown.
    return 0;
}

int ShowQueryWareSellBillDetail(int Module, const QString& FromDate, const QString& ToDate, int Batch, const QString& ClientCaption)
{
    auto* f = new TfrmQueryWareSellBillDetail(Batch, FromDate, ToDate, ClientCaption);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryWareSellBillDetail> alive(f);
    // Loads before the window is shown, so the row check below can drop it without it appearing as
    // a child window.
    f->ShowQuery(Module, QString(), QString(), QStringLiteral("00000"));
    // No rows, or a failure: the window closes.
    if (alive && (f->MainGrid->GetCellByColID(0, 1).trimmed().isEmpty())) {
        f->close();
        return 0;
    }
    if (alive)
        ShowMdiChild(f);
    return 0;
}
