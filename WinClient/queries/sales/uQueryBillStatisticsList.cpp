/*
 * Lists the wares of one bill kind with their totals for a period, browsed by ware class. The
 * billstat rules decide per kind which columns, dialogs and drill-down apply, and the overrides
 * feed them into the base query form. CanShow puts the chosen conditions into members, LoadData
 * sends them with the current class node to the server, and the fill steps then add a derived
 * column and clear the columns the user may not see. A link grid beside the main grid carries ids,
 * units and the class flag, from which the drill-down decides what a row opens.
 */
#include "uQueryBillStatisticsList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillStatisticsListRules.h"
#include "uDataModule.h"
#include "uSalesReportParts.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include "uQueryWarePriceManage.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// Values without a numeric type of their own are shown as text.
TDataTypePro typeOf(billstat::Value v)
{
    switch (v) {
    case billstat::Value::Quantity: return dpQuantity;
    case billstat::Value::Price: return dpPrice;
    case billstat::Value::Amount: return dpCurrency;
    default: return dpString;
    }
}


// Column ids in the link grid. They must agree with the slots AddIndustryColumns gives to these
// fields, since the row checks further down read through them.
constexpr int kLinkRecNo = 0, kLinkSelfID = 1, kLinkNodeSum = 19;

} // namespace

TfrmQueryBillStatisticsList::TfrmQueryBillStatisticsList(int AKind) : BillKind(AKind)
{
    setObjectName(QStringLiteral("frmQueryBillStatisticsList"));
    // FormTitle stays free of the period; CanShow appends the dates to it for the window title, so
    // repeated choices do not pile up.
    FormTitle = QStringLiteral("单据统计表-") + billstat::KindOf(BillKind, QStringLiteral("生产组装单"), PosName).caption;
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbQuery->ShowAs(QStringLiteral("统计条件"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbAnalyse->ShowAs(QStringLiteral("单品分析"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // OpenDetail tests the same rule again, because a class row may still be opened for kinds that
    // have no account book.
    tbDetail->setVisible(billstat::HasDrillDown(BillKind));
    Label_dw = salesparts::TitleLabel(this, "Label_dw", QStringLiteral("单位"));
    lab_dw = salesparts::TitleLabel(this, "lab_dw", QString());
    Label_zy = salesparts::TitleLabel(this, "Label_zy", QStringLiteral("职员"));
    lab_zy = salesparts::TitleLabel(this, "lab_zy", QString());
    Label_ck = salesparts::TitleLabel(this, "Label_ck", QStringLiteral("仓库"));
    lab_ck = salesparts::TitleLabel(this, "lab_ck", QString());
    Label_rkck = salesparts::TitleLabel(this, "Label_rkck", QStringLiteral("入库仓库"));
    lab_rkck = salesparts::TitleLabel(this, "lab_rkck", QString());
    cbxFilter = new QComboBox(this);
    cbxFilter->setObjectName(QStringLiteral("cbxFilter"));
    cbxFilter->addItems({QStringLiteral("全部显示"), QStringLiteral("数量为0"), QStringLiteral("数量不为0")});
    // Hidden until ShowFilterLabels has names to put into them; the receiving store pair stays
    // hidden for kinds that do not use it.
    for (QLabel* l : {Label_dw, lab_dw, Label_zy, lab_zy, Label_ck, lab_ck, Label_rkck, lab_rkck})
        l->setVisible(false);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // The index grows with each insert, so the eight labels take positions 2 to 9 in the order
        // listed. The filter box goes to the end.
        int at = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{Label_dw, lab_dw, Label_zy, lab_zy, Label_ck, lab_ck, Label_rkck, lab_rkck})
            tl->insertWidget(at++, w);
        tl->addWidget(cbxFilter);
    }
    LoadCompanyList(QString());
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    // Choosing a quantity filter refills the grid from the loaded data, whereas a change of
    // company needs a new load and posts a refresh.
    connect(cbxFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            FillGrid();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1150, 640);
}

// Describes the columns in the base form's arrays and calls the base at the end, once they are
// complete. Columns 0 to 7 are the row number and the ware fields, and the kind's own columns
// follow from 8: seven of them give 15 columns, the last with index 14.
void TfrmQueryBillStatisticsList::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow | qoTree | qoReloadOnMove | qoUnits;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    cbxFilter->setCurrentIndex(0);
    const QList<billstat::Column> cols = billstat::Columns(BillKind);
    KindColumnCount = 8 + int(cols.size());
    ColumnCount = KindColumnCount;
    static const char* ware[][2] = {{"商品编号", "CodeName"},     {"商品名称", "LongName"},  {"商品规格", "Standard"}, {"商品型号", "WareType"},
                                    {"商品产地", "ProducingArea"}, {"基本单位", "UnitName0"}, {"辅助单位", "UnitName0"}};
    ColCaptions[0] = QStringLiteral("行号");
    for (int i = 0; i < 7; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(ware[i][0]);
        ColFieldNames[size_t(i + 1)] = QLatin1String(ware[i][1]);
    }
    // Columns 6 and 7 both read UnitName0; unit kind 1 is what sets the auxiliary unit apart from
    // the basic one.
    ColUnitKinds[7] = 1;
    const bool refer = GetSysConfig(24);
    for (int i = 0; i < cols.size(); ++i) {
        const billstat::Column& c = cols[i];
        const size_t n = size_t(i + 8);
        ColCaptions[n] = c.caption;
        ColFieldNames[n] = c.field;
        ColDataTypes[n] = typeOf(c.value);
        ColControlTypes[n] = c.value == billstat::Value::Amount ? ctCurrency : ctDefault;
        ColUnitKinds[n] = c.unitKind;
        // Reference columns are hidden and not left out, so the columns after them keep their
        // numbers, which AfterFillRow and the clearing in AfterFillGrid rely on.
        ColHidden[n] = c.refer && !refer;
    }
    // Slots 2 to 7 and 16 to 18 get no field name here. Units take 8 to 15 as pairs of name and
    // rate, so UnitName1 is in slot 10 and UnitRate1 in slot 11.
    LinkColumnCount = 22;
    LinkFieldNames[kLinkRecNo] = QStringLiteral("RecNo");
    LinkFieldNames[kLinkSelfID] = QStringLiteral("SelfID");
    const char* units[8] = {"UnitName0", "UnitRate0", "UnitName1", "UnitRate1", "UnitName2", "UnitRate2", "UnitName3", "UnitRate3"};
    for (int i = 0; i < 8; ++i)
        LinkFieldNames[size_t(8 + i)] = QString::fromLatin1(units[i]);
    LinkFieldNames[kLinkNodeSum] = QStringLiteral("NodeSum");
    LinkFieldNames[20] = QStringLiteral("Price");
    LinkFieldNames[21] = QStringLiteral("TaxPrice");
    WareColumn = 1;
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Asks for the conditions and then the period, holding both in local variables, so the members
// change only after both dialogs were confirmed. The caller has to stop on false, because the form
// has been closed and is set to delete itself.
bool TfrmQueryBillStatisticsList::CanShow()
{
    const billstat::Dialog d = billstat::DialogOf(BillKind);
    QString ware, client, staff, dept, out, in;
    if (!SelectFilterType(QLatin1Char('P'), QLatin1Char(d.client), ware, client, staff, dept, out, in, d.mode)) {
        close();
        return false;
    }
    QString from = FromDate, to = ToDate;
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false)) {
        close();
        return false;
    }
    ClientID = client;
    StaffID = staff;
    DepartmentID = dept;
    OutStockID = out;
    InStockID = in;
    WareID = QStringLiteral("00000");
    // Ten characters are the length of a yyyy-MM-dd date, so a time behind it is cut off.
    FromDate = from.left(10);
    ToDate = to.left(10);
    PrintStartDate = FromDate;
    PrintEndDate = ToDate;
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + FromDate + QStringLiteral("至") + ToDate + QStringLiteral("】"));
    ShowFilterLabels(QLatin1Char('S'));
    if (billstat::ShowsReceivingStore(BillKind))
        ShowFilterLabels(QLatin1Char('D'));
    return true;
}

// Shows the chosen conditions as names in the title. Side S covers client, staff and the outgoing
// store; D covers the receiving store alone. The look-up replaces the ids it is given with names,
// so it works on copies and the members keep the ids for LoadData.
void TfrmQueryBillStatisticsList::ShowFilterLabels(QChar Side)
{
    const bool receiving = Side == QLatin1Char('D');
    QString account = QStringLiteral("00000"), ware = QStringLiteral("00000"), client = ClientID, staff = StaffID, dept = DepartmentID;
    QString store = receiving ? InStockID : OutStockID;
    // Keeps the id, since store is overwritten by the look-up and the id is still needed to tell
    // "all stores" from a chosen one.
    const QString storeID = store;
    // Bill kind 143 works with positions instead of stores. The store is blanked so that a
    // position id is not looked up as a store, and its name is fetched separately below.
    const bool position = BillKind == 143;
    if (position)
        store.clear();
    GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
    // A failed look-up leaves the ids blanked to "%%": no names to show.
    const bool named = client != QLatin1String("%%");
    QString storeName = store;
    if (position && !storeID.trimmed().isEmpty())
        GetLongName(QStringLiteral("AAAAADI"), storeID, storeName);
    QLabel* caption = receiving ? Label_rkck : Label_ck;
    QLabel* name = receiving ? lab_rkck : lab_ck;
    const QString every = position ? QStringLiteral("所有") + PosName : QStringLiteral("所有仓库");
    // With two stores on show the outgoing one needs its own caption; with one, the caption from
    // the constructor stays.
    if (position)
        caption->setText((receiving ? QStringLiteral("收货") : QStringLiteral("出货")) + PosName);
    else if (!receiving && billstat::ShowsReceivingStore(BillKind))
        caption->setText(QStringLiteral("出库仓库"));
    // A blank id means no restriction, which is spelled out instead of leaving the label empty.
    name->setText(storeID.trimmed().isEmpty() ? every : storeName);
    if (!receiving) {
        lab_dw->setText(ClientID.trimmed().isEmpty() ? QStringLiteral("所有单位") : client);
        lab_zy->setText(StaffID.trimmed().isEmpty() ? QStringLiteral("所有职员") : staff);
    }
    QList<QLabel*> side{caption, name};
    if (!receiving)
        side << Label_dw << lab_dw << Label_zy << lab_zy;
    for (QLabel* l : side)
        l->setVisible(named);
}

void TfrmQueryBillStatisticsList::tbQueryClick()
{
    if (!CanShow())
        return;
    PostRefresh();
}

void TfrmQueryBillStatisticsList::ApplyFilter()
{
    // Index 0 shows everything, 1 the rows with quantity zero, 2 the others. BaseFilter must be
    // set before the base call, which applies it.
    BaseFilter = billstat::ZeroFilter(BillKind, cbxFilter->currentIndex());
    TfrmBaseQueryForm::ApplyFilter();
}

// Runs in two stages: the call makes the server prepare the statistics under a result code, and
// FetchPrepared then gets the rows for that code. A failed call or a refused code ends the load
// before fetching.
bool TfrmQueryBillStatisticsList::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!salesparts::PrepareQuery(this))
        return false;
    salesparts::BusyCursor busy;
    QString company;
    GetCompanyID(company);
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryBillStatistics, GetOperatorID(), company, GridMode, QStringLiteral("A"), BillKind, 0, 0, 0, 0, 0, 0, 0,
                              0, ACCOUNT_STOCK_GOODS_ID, CurrentNodeID, ClientID, StaffID, DepartmentID, OutStockID, InStockID,
                              QStringLiteral("00000"), QString(), FromDate, ToDate, -1, TreeMode ? 0 : 1, Var(result))
        || !CheckResultCode(result))
        return false;
    return salesparts::FetchPrepared(this, true, result, -1);
}

// Fills the one column the server does not deliver, for kinds that have one; a negative index
// means none. It is computed from cells 8, 11, 12 and 14, the kind's columns 0, 3, 4 and 6, so
// those must be filled first. Rows without a row number are skipped.
void TfrmQueryBillStatisticsList::AfterFillRow(int Row, const QString&, double)
{
    const int col = billstat::DerivedColumn(BillKind);
    if (col >= 0 && !MainGrid->GetCellByColID(0, Row).trimmed().isEmpty())
        MainGrid->SetCellByColID(col, Row,
                                 billstat::DerivedCell(BillKind, MainGrid->GetCellByColID(8, Row), MainGrid->GetCellByColID(11, Row),
                                                       MainGrid->GetCellByColID(12, Row), MainGrid->GetCellByColID(14, Row)));
}

void TfrmQueryBillStatisticsList::AfterFillGrid()
{
    if (CheckRight(529, 1, false))
        return;
    // Done after the rows are filled, so derived cells have already been computed from these
    // columns. The index check guards against a rule naming a column this kind does not have.
    for (int c : billstat::ClearedColumns(BillKind))
        if (c < ColumnCount)
            ClearGridColumn(*MainGrid, c, 1);
}

QString TfrmQueryBillStatisticsList::linkSelfID() const
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    return l ? l->GetCellByColID(kLinkSelfID, MainGrid->Row()).trimmed() : QString();
}

bool TfrmQueryBillStatisticsList::CanDrillDown()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    // A blank cell converts to 0 as well, so rows without a record behind them refuse the
    // drill-down.
    if (!l || l->GetCellByColID(kLinkRecNo, MainGrid->Row()).toInt() == 0)
        return false;
    return TfrmBaseQueryForm::CanDrillDown();
}

void TfrmQueryBillStatisticsList::OpenDetail()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    // A class row opens its class; a ware row its account book.
    if (l && l->GetCellByColID(kLinkNodeSum, MainGrid->Row()).toInt() != 0) {
        TreeDown();
        return;
    }
    if (!billstat::HasDrillDown(BillKind) || MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    const QString ware = linkSelfID();
    if (ware.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    // The book is opened by name with a plain argument list, so the compiler does not check order
    // or types; a change here must match the procedure that receives it. The conditions of this
    // list go along, which keeps the book to the same client, staff, store and department.
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QString(QLatin1Char(billstat::BookKind(BillKind))), BillKind, ACCOUNT_SELL_INCOME_ID, ware, ClientID, StaffID,
                  OutStockID, DepartmentID, QStringLiteral("00000"), QStringLiteral("PERIOD"), QString(), company},
                 QStringLiteral("明细账"));
}

void TfrmQueryBillStatisticsList::tbAnalyseClick()
{
    const QString ware = linkSelfID();
    if (ware.isEmpty())
        return;
    // The analysis window is reached through a procedure variable; while that is unset, the user
    // gets a notice instead of a call through null.
    if (!ShowQuerySingleWareAnalyProc) {
        ShowNotAvailable(QStringLiteral("单品分析"));
        return;
    }
    QString company;
    GetCompanyID(company);
    ShowQuerySingleWareAnalyProc(439, ware, company);
}

void ShowQueryBillStatisticsList(int Module, int BillKind, const QString& FilterValue)
{
    auto* f = new TfrmQueryBillStatisticsList(BillKind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling a dialog in CanShow closes the form, which then deletes itself. The guarded
    // pointer shows whether it still exists, and Opened whether the opening was completed.
    QPointer<TfrmQueryBillStatisticsList> alive(f);
    f->ShowQuery(Module, FilterValue.trimmed(), QString(), QStringLiteral("00000"));
    if (alive && f->Opened)
        ShowMdiChild(f);
}
