/*
 * Two query windows show goods out on or taken in for consignment: one lists stock per ware, the
 * other the amounts per partner. Both work for kinds 1, 4 and 5, whose titles come from
 * ConsignmentKind. ShowQuery opens each window; AddIndustryColumns then loads the class tree and
 * lays out the columns, LoadData has the server prepare the rows, and ApplyFilter turns the
 * display choice into a filter. From a ware row the user goes on to the ledger, the count sheet or
 * the serial numbers, and from a partner row to the account book. These steps take their ids from
 * the link grid's current row.
 */
#include "uQueryConsignmentStock.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uOffAccountLedgers.h"
#include "uOffAccountShared.h"
#include "uQueryOutAccountStockChecked.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Ties the wait cursor to a scope. Qt stacks override cursors, so each one set needs its own
// restore, and the destructor provides it on every return path of LoadData.
struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

// Reads the link cell of the current row, or gives an empty string without a link grid, which
// callers take as no record.
QString linkOf(const TfrmBaseQueryForm* f, int Col)
{
    return f->MainGrid->LinkGrid() ? f->MainGrid->LinkGrid()->GetCellByColID(Col, f->MainGrid->Row()).trimmed() : QString();
}

QString companyOf(const TfrmBaseQueryForm* f)
{
    QString company;
    f->GetCompanyID(company);
    return company.trimmed();
}

// Builds the box in the title row and wires both selectors. A new display mode only refills the
// grid from loaded rows, while another company needs a fresh load. The mode signal is connected
// after the items are added, so filling the box does not trigger a refill.
QComboBox* showModeBox(TfrmBaseQueryForm* f, const QStringList& Items)
{
    auto* box = new QComboBox(f);
    box->setObjectName(QStringLiteral("cmbShowMode"));
    box->addItems(Items);
    if (auto* tl = qobject_cast<QHBoxLayout*>(f->pnlTitle->layout())) {
        tl->addWidget(new QLabel(QStringLiteral("显示方式："), f));
        tl->addWidget(box);
    }
    QObject::connect(box, &QComboBox::currentIndexChanged, f, [f] { f->FillGrid(); });
    QObject::connect(f->cbxCompany, &QComboBox::currentIndexChanged, f, [f] {
        // Both constructors load the company list after this connection is made, and filling that
        // box also emits the signal. The test keeps such early changes from starting a refresh
        // before the window is open.
        if (f->Opened && f->isVisible())
            f->PostRefresh();
    });
    return box;
}

} // namespace

// Returns a reference into a static table, so it stays valid for the whole run. The titles are
// UTF-8 and callers decode them with fromUtf8.
const TConsignmentKind& ConsignmentKind(int Kind)
{
    static const TConsignmentKind kinds[] = {
        {1, "委托代销库存状况", "委托代销客户资料查询", "委托业务库存", "9999900002"},
        {4, "销售发货库存状况", "销售发货客户资料查询", "发货业务库存", "9999900001"},
        {5, "受托收货库存状况", "受托收货供应商资料查询", "受托业务库存", "9999900003"},
    };
    for (const TConsignmentKind& k : kinds)
        if (k.Kind == Kind)
            return k;
    // An unknown kind gets the entry for kind 1, matching the constructors, which also turn
    // anything but 4 and 5 into 1.
    return kinds[0];
}

// ---- the stock per ware ----------------------------------------------------------------------------

TfrmQueryConsignmentStock::TfrmQueryConsignmentStock(int AKind) : Kind(AKind == 4 || AKind == 5 ? AKind : 1)
{
    setObjectName(QStringLiteral("frmQueryConsignmentStock"));
    for (TTBItem* i : {tbDetail, tbStock, tbSerialNo, tbRefresh, tbExit})
        i->setVisible(true);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbStock->ShowAs(QStringLiteral("库存列表"));
    tbSerialNo->ShowAs(SerialNoWord);
    lblClient = new QLabel(Kind == 5 ? QStringLiteral("供 货 商：") : QStringLiteral("客户名称："), this);
    EditClient = new TExEdit(this);
    EditClient->setObjectName(QStringLiteral("EditClient"));
    EditClient->setMinimumWidth(180);
    EditClient->OnButtonClick = [this](QObject*) { PickClient(); };
    EditClient->installEventFilter(this);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // The fixed positions put the client label and its edit behind the first two items of the
        // title row, with the label first.
        tl->insertWidget(2, lblClient);
        tl->insertWidget(3, EditClient);
    }
    cmbShowMode = showModeBox(this, {QStringLiteral("全部显示"), QStringLiteral("库存<>0的商品"), QStringLiteral("库存 =0的商品")});
    LoadCompanyList(QString());
    connect(tbDetail, &QAction::triggered, this, [this] { OpenLedger(); });
    connect(tbStock, &QAction::triggered, this, [this] { OpenCountSheet(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { ShowSerials(); });
    resize(1100, 640);
}

QString TfrmQueryConsignmentStock::Link(int Col) const { return linkOf(this, Col); }

QString TfrmQueryConsignmentStock::FormCompany() const { return companyOf(this); }

void TfrmQueryConsignmentStock::AddIndustryColumns()
{
    QueryOptions |= qoTree | qoUnits;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    // Has to follow LoadClassTree, because it acts only when the tree is still empty.
    ShowRootOfEmptyTree(this, QLatin1Char('P'), FormCompany());
    cmbShowMode->setCurrentIndex(0);
    FormTitle = QString::fromUtf8(ConsignmentKind(Kind).StockTitle);
    lblCaption->setText(FormTitle);
    SetCaption(FormTitle);
    // ClientID and the text of the edit are cleared together, since the id filters the query while
    // the text is all the user sees of it.
    ClientID.clear();
    EditClient->clear();
    // For kind 5 the count stops before cCost, so SetQueryColumns skips the cost column.
    ColumnCount = Kind == 5 ? cCost : cCost + 1;
    // The optional fifth value is the unit kind. The auxiliary unit and quantity read the same
    // fields as the basic ones and differ only by it.
    SetQueryColumns(this, {{cClient, QStringLiteral("单位名称"), QStringLiteral("ClientName"), dpString},
                           {cCode, QStringLiteral("商品编号"), QStringLiteral("CodeName"), dpString},
                           {cName, QStringLiteral("商品名称"), QStringLiteral("LongName"), dpString},
                           {cStandard, QStringLiteral("规格"), QStringLiteral("Standard"), dpString},
                           {cType, QStringLiteral("型号"), QStringLiteral("WareType"), dpString},
                           {cArea, QStringLiteral("产地"), QStringLiteral("ProducingArea"), dpString},
                           {cUnit, QStringLiteral("基本单位"), QStringLiteral("UnitName"), dpString},
                           {cUnit2, QStringLiteral("辅助单位"), QStringLiteral("UnitName"), dpString, 1},
                           {cQuantity, QStringLiteral("数量"), QStringLiteral("数量"), dpQuantity},
                           {cQuantity2, QStringLiteral("辅助数量"), QStringLiteral("数量"), dpQuantity, 2},
                           {cReferQuantity, QStringLiteral("参考数量"), QStringLiteral("参考数量"), dpQuantity},
                           {cSettle, QStringLiteral("结算金额"), QStringLiteral("结算金额"), dpCurrency},
                           {cCost, QStringLiteral("成本金额"), QStringLiteral("成本金额"), dpCurrency}});
    const bool costs = CheckRight(529, 1, false);
    // Without right 529 the settlement and cost amounts remain as columns but are masked. The
    // count test matters because kind 5 has no cost column to mask.
    ColMasked[cSettle] = !costs;
    if (cCost < ColumnCount)
        ColMasked[cCost] = !costs;
    ColHidden[cReferQuantity] = !GetSysConfig(24);
    LinkColumnCount = lColumns;
    // Link columns 8 to 15 hold four pairs of unit name and rate, for units 0 to 3. The index is
    // the link column id, so it must agree with what Link is asked for.
    const std::pair<int, const char*> links[] = {{lRecNo, "RecNo"}, {lSelfID, "SelfID"}, {8, "UnitName0"}, {9, "UnitRate0"},
                                                 {10, "UnitName1"}, {11, "UnitRate1"}, {12, "UnitName2"}, {13, "UnitRate2"},
                                                 {14, "UnitName3"}, {15, "UnitRate3"}, {lNodeSum, "NodeSum"}};
    for (const auto& [i, f] : links)
        LinkFieldNames[size_t(i)] = QString::fromLatin1(f);
    WareColumn = cCode;
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Maps the display choice to a condition on the quantity column. The default branch clears
// BaseFilter, otherwise the condition of an earlier choice would stay in force.
void TfrmQueryConsignmentStock::ApplyFilter()
{
    switch (cmbShowMode->currentIndex()) {
    case 1: BaseFilter = QStringLiteral("[数量] <> 0"); break;
    case 2: BaseFilter = QStringLiteral("[数量] = 0"); break;
    default: BaseFilter.clear(); break;
    }
    TfrmBaseQueryForm::ApplyFilter();
}

bool TfrmQueryConsignmentStock::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    Hourglass wait;
    QueryDataSet->Close();
    int result = -1;
    // A failed call sets result back to -1, so whatever it may have left there is not taken for
    // success. A failed call, a result of 0 or less and a dataset that does not open all reach the
    // same message and return false.
    if (!DataModule1->TryCall(disp::QueryConsignmentStockStatus, GetOperatorID(), FormCompany(), Kind, ClientID, Var(result)))
        result = -1;
    if (result > 0) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(QueryDataSet))
            return true;
    }
    ShowMsg(Caption(), QStringLiteral("商品信息记录数为零，请先添加商品信息！"), QStringLiteral("myok"));
    return false;
}

bool TfrmQueryConsignmentStock::CanDrillDown()
{
    bool ok = false;
    // The conversion stands first so that ok is set before it is read. A RecNo of "12" passes,
    // while "0", an empty cell or text that is no number stops here, and the base form's own test
    // comes last.
    return Link(lRecNo).toInt(&ok) != 0 && ok && TfrmBaseQueryForm::CanDrillDown();
}

void TfrmQueryConsignmentStock::OpenDetail() { OpenLedger(); }

void TfrmQueryConsignmentStock::PickClient()
{
    const QString old = ClientID;
    TBaseArray chosen;
    // Leaving the picker without a choice returns early and keeps the present client.
    if (!SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen, 0, {}, {}, {},
                     FormCompany())
        || chosen.empty())
        return;
    EditClient->setText(chosen.front().LongName);
    // A blank name gives an empty id, so the query is never limited to a client the edit does not
    // show. The list is reloaded only if the id really changed.
    ClientID = EditClient->text().trimmed().isEmpty() ? QString() : chosen.front().SelfID.trimmed();
    if (ClientID != old)
        PostRefresh();
}

void TfrmQueryConsignmentStock::OpenLedger()
{
    // A row without an id has no ledger, so the date range is not even asked for. The id may be
    // that of a class, which the ledger accepts as well.
    const QString id = Link(lSelfID);
    if (id.isEmpty())
        return;
    QString from, to;
    if (!AskLedgerRange(this, from, to))
        return;
    ShowQueryConsignmentStockDetail(ModuleID, QString::number(Kind), id, ClientID, from, to,
                                    MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed(), FormCompany());
}

void TfrmQueryConsignmentStock::OpenCountSheet()
{
    // The type id is left empty, and the sheet name from the kind table is used in the message
    // shown when there is nothing to count.
    OpenOffAccountCountSheet(Link(lSelfID), MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed(), QString(), ClientID, Kind, FormCompany(),
                             QString::fromUtf8(ConsignmentKind(Kind).SheetName));
}

void TfrmQueryConsignmentStock::ShowSerials()
{
    if (!CheckRight(587, 1, true))
        return;
    QString list;
    // The chosen serial numbers land in a local string that is not used further, so the picker
    // serves here for viewing only.
    SelectSerialNo(QStringLiteral("StockEntrust"), 0, Link(lSelfID), QString(), ClientID, 0, Kind, list, FormCompany());
}

// Return, keypad Enter and a double click in the client edit open the picker. Returning true ends
// the event there, so the edit does not process it as well; everything else goes on to the base
// form.
bool TfrmQueryConsignmentStock::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EditClient && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PickClient();
            return true;
        }
    }
    if (Watched == EditClient && Event->type() == QEvent::MouseButtonDblClick) {
        PickClient();
        return true;
    }
    return TfrmBaseQueryForm::eventFilter(Watched, Event);
}

// ---- the partners ------------------------------------------------------------------------------------

TfrmQueryEntrustSelClient::TfrmQueryEntrustSelClient(int AKind) : Kind(AKind == 4 || AKind == 5 ? AKind : 1)
{
    setObjectName(QStringLiteral("frmQueryEntrustSelClient"));
    for (TTBItem* i : {tbDetail, tbRefresh, tbExit})
        i->setVisible(true);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbAnalyse->ShowAs(QStringLiteral("结算明细"));
    // Hidden at first; AddIndustryColumns shows it for kind 5 only.
    tbAnalyse->setVisible(false);
    cmbShowMode = showModeBox(this, {QStringLiteral("显示全部"), QStringLiteral("未结算金额<>0"), QStringLiteral("未结算金额 =0")});
    LoadCompanyList(QString());
    connect(tbDetail, &QAction::triggered, this, [this] {
        // The letter selects the account book by kind: 'R' for 5, 'C' for 4 and 'W' for 1. The
        // settlement button below uses 'N' instead.
        OpenAccountBook(Kind == 5 ? QLatin1Char('R') : Kind == 4 ? QLatin1Char('C') : QLatin1Char('W'));
    });
    connect(tbAnalyse, &QAction::triggered, this, [this] { OpenAccountBook(QLatin1Char('N')); });
    resize(1100, 640);
}

QString TfrmQueryEntrustSelClient::Link(int Col) const { return linkOf(this, Col); }

QString TfrmQueryEntrustSelClient::FormCompany() const { return companyOf(this); }

void TfrmQueryEntrustSelClient::AddIndustryColumns()
{
    QueryOptions |= qoTree;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('B'), QString());
    ShowRootOfEmptyTree(this, QLatin1Char('B'), FormCompany());
    cmbShowMode->setCurrentIndex(0);
    CostRight = CheckRight(529, 1, false);
    tbAnalyse->setVisible(Kind == 5);
    FormTitle = QString::fromUtf8(ConsignmentKind(Kind).ClientTitle);
    lblCaption->setText(FormTitle);
    SetCaption(FormTitle);
    const bool costs = CostRight && Kind != 5;
    // The cost columns are the last ones, so a count of cInitCost removes them all. They are
    // missing altogether without the right or for kind 5, whereas the ware window masks its
    // amounts.
    ColumnCount = costs ? cNotOutCost + 1 : cInitCost;
    const bool in = Kind == 5;
    SetQueryColumns(this, {{cCode, in ? QStringLiteral("供应商编号") : QStringLiteral("客户编号"), QStringLiteral("CodeName"), dpString},
                           {cName, in ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"), QStringLiteral("LongName"), dpString},
                           {cInit, QStringLiteral("期初金额"), QStringLiteral("InitTaxSumTo"), dpCurrency},
                           {cSend, QStringLiteral("发货金额"), QStringLiteral("SendTaxSumTo"), dpCurrency},
                           {cCheck, QStringLiteral("结算金额"), QStringLiteral("CheckSumTo"), dpCurrency},
                           {cQuit, QStringLiteral("退货金额"), QStringLiteral("QuitSumTo"), dpCurrency},
                           {cAdjust, QStringLiteral("调价金额"), QStringLiteral("AdjustSumTo"), dpCurrency},
                           {cNotOut, QStringLiteral("未结算金额"), QStringLiteral("NotCheckOutSumTo"), dpCurrency},
                           {cInitCost, QStringLiteral("期初成本金额"), QStringLiteral("InitCostSumTo"), dpCurrency},
                           {cSendCost, QStringLiteral("发货成本金额"), QStringLiteral("SendCostSumTo"), dpCurrency},
                           {cQuitCost, QStringLiteral("退货成本金额"), QStringLiteral("QuitCostSumTo"), dpCurrency},
                           {cCheckCost, QStringLiteral("已结算成本金额"), QStringLiteral("CheckOutCostSumTo"), dpCurrency},
                           {cNotOutCost, QStringLiteral("未结算成本金额"), QStringLiteral("NotCheckOutCostSumTo"), dpCurrency}});
    LinkColumnCount = lColumns;
    LinkFieldNames[lRecNo] = QStringLiteral("RecNo");
    LinkFieldNames[lSelfID] = QStringLiteral("SelfID");
    LinkFieldNames[lNodeSum] = QStringLiteral("NodeSum");
    TfrmBaseQueryForm::AddIndustryColumns();
}

void TfrmQueryEntrustSelClient::ApplyFilter()
{
    // Formats a tiny amount to get zero written with the decimals used for sums, for example 0.00
    // at two decimals, and puts that text into the filter.
    const QString zero = RoundToKindStr(vkSum, 0.00001);
    switch (cmbShowMode->currentIndex()) {
    case 1: BaseFilter = QStringLiteral("NotCheckOutSumTo<>") + zero; break;
    case 2: BaseFilter = QStringLiteral("NotCheckOutSumTo=") + zero; break;
    default: BaseFilter.clear(); break;
    }
    TfrmBaseQueryForm::ApplyFilter();
}

bool TfrmQueryEntrustSelClient::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    Hourglass wait;
    QueryDataSet->Close();
    int result = -1;
    // Unlike the ware window, this one returns true even when the call fails, leaving the grid
    // without rows instead of reporting a failed load.
    if (!DataModule1->TryCall(disp::QueryConsignmentClients, GetOperatorID(), FormCompany(), Kind, Var(result)))
        return true;
    if (result < 0)
        ShowMsg(Caption(), QStringLiteral("导入数据失败,请先添加商品！"), QStringLiteral("myok"));
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    // Only a positive result means there are rows to fetch. A result of 0 leaves the dataset
    // closed without a message, and a negative one has already been reported above.
    if (result > 0)
        DataModule1->TryOpen(QueryDataSet);
    return true;
}

bool TfrmQueryEntrustSelClient::CanDrillDown()
{
    bool ok = false;
    // Same rule as in the ware window: the row needs a RecNo that is a number other than 0 before
    // the base form is asked.
    return Link(lRecNo).toInt(&ok) != 0 && ok && TfrmBaseQueryForm::CanDrillDown();
}

// Goes through the button's action, so drilling down opens the same book as the button and does
// nothing while the action is disabled.
void TfrmQueryEntrustSelClient::OpenDetail() { tbDetail->trigger(); }

void TfrmQueryEntrustSelClient::OpenAccountBook(QChar Book)
{
    // An empty NodeSum link cell marks a row without partner data, so there is no book to open.
    if (Link(lNodeSum).isEmpty())
        return;
    // The account book is reached through a procedure variable that may not be set, and the user
    // is told so instead of a call through an empty one.
    if (!ShowQueryDetailAccountBookProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("明细账不可用。"), QStringLiteral("myok"));
        return;
    }
    ShowQueryDetailAccountBookProc(ModuleID, Book, 0, QString(), QString(), Link(lSelfID), QString(), QString(), QString(), QString(),
                                   QString(), QString(), FormCompany());
}

// Returns what ShowQuery answers. The form deletes itself on close and is not touched after that
// call. A filter value is matched against SelfID, and an empty one passes no field name, so no row
// filter is requested.
int ShowQueryConsignmentStock(int Module, int Kind, const QString& FilterValue)
{
    auto* f = new TfrmQueryConsignmentStock(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    return f->ShowQuery(Module, FilterValue, FilterValue.isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
}

// Works like ShowQueryConsignmentStock, but here the filter value is the SelfID of a partner.
int ShowQueryEntrustSelClient(int Module, int Kind, const QString& FilterValue)
{
    auto* f = new TfrmQueryEntrustSelClient(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    return f->ShowQuery(Module, FilterValue, FilterValue.isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
}
