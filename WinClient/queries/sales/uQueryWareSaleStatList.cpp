/*
 * Shows purchase, sale and stock statistics in one grid form whose columns, buttons, tree and
 * server call all follow from the kind character. CanShow collects the conditions into members;
 * LoadData sends them, together with the selected tree node, to a server procedure and then opens
 * the rows it prepared. Since the conditions stay in members, the data can be loaded again without
 * asking for them. Hidden link columns beside the grid carry the record id, which the detail,
 * price, single-ware and chart actions read back for the current row.
 */
#include "uQueryWareSaleStatList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uQueryWarePriceManage.h"
#include "uResultCode.h"
#include "uSelectBuySaleVch.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include "uWareSaleStatRules.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// Translates the rule table's value kind into the grid's data type; a kind that is not a quantity,
// price or amount is shown as text.
TDataTypePro typeOf(salestat::Value v)
{
    switch (v) {
    case salestat::Value::Quantity: return dpQuantity;
    case salestat::Value::Price: return dpPrice;
    case salestat::Value::Amount: return dpCurrency;
    default: return dpString;
    }
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// The kind is fixed for the life of the form, and the other methods look up its KindInfo again
// instead of storing it. Widgets a kind does not need are still created and only hidden, so other
// code may use their pointers for every kind.
TfrmQueryWareSaleStatList::TfrmQueryWareSaleStatList(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryWareSaleStatList"));
    const salestat::KindInfo k = salestat::KindOf(Kind);
    FormTitle = k.title;
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    // The preset stays in force unless CanShow lets the user choose bill types for this kind.
    BillTypes = salestat::PresetBillTypes(Kind);
    tbQuery->ShowAs(QStringLiteral("选择条件"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbPicture->ShowAs(QStringLiteral("图片"));
    tbPrice->ShowAs(k.priceCaption);
    tbPrice->setVisible(!k.priceCaption.isEmpty());
    tbGraph->ShowAs(QStringLiteral("图形分析"));
    tbGraph->setVisible(k.graph);
    tbJob->ShowAs(QStringLiteral("单品分析"));
    tbJob->setVisible(k.job);

    Label_dw = label(this, "Label_dw", QStringLiteral("单位"));
    lab_dw = label(this, "lab_dw", QString());
    Label_zy = label(this, "Label_zy", QStringLiteral("职员"));
    lab_zy = label(this, "lab_zy", QString());
    Label_bm = label(this, "Label_bm", QStringLiteral("部门"));
    lab_bm = label(this, "lab_bm", QString());
    Label_ck = label(this, "Label_ck", QStringLiteral("仓库"));
    lab_ck = label(this, "lab_ck", QString());
    Label_sp = label(this, "Label_sp", QStringLiteral("商品"));
    lab_sp = label(this, "lab_sp", QString());
    cbxFilter = new QComboBox(this);
    cbxFilter->setObjectName(QStringLiteral("cbxFilter"));
    cbxFilter->addItems({QStringLiteral("全部显示"), QStringLiteral("数量为0"), QStringLiteral("数量不为0")});
    FareType_Label = label(this, "FareType_Label", QStringLiteral("经营方式"));
    CmbFareType = new QComboBox(this);
    CmbFareType->setObjectName(QStringLiteral("CmbFareType"));
    lblPriceMode = label(this, "lblPriceMode", QStringLiteral("金额方式"));
    cbxPriceMode = new QComboBox(this);
    cbxPriceMode->setObjectName(QStringLiteral("cbxPriceMode"));
    cbxPriceMode->addItems({QStringLiteral("折后金额"), QStringLiteral("税后金额")});
    lblPriceMode->setVisible(k.months);
    cbxPriceMode->setVisible(k.months);
    FareType_Label->setVisible(!k.partners);
    CmbFareType->setVisible(!k.partners);
    // The condition labels stay hidden until showFilterNames has names to put in them.
    for (QLabel* l : {Label_dw, lab_dw, Label_zy, lab_zy, Label_bm, lab_bm, Label_ck, lab_ck, Label_sp, lab_sp})
        l->setVisible(false);
    // The label pairs go in from position 2 on, so Label_dw lands at 2, lab_dw at 3 and lab_sp at
    // 11; the combo boxes follow at the end of the row.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        int at = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{Label_dw, lab_dw, Label_zy, lab_zy, Label_bm, lab_bm, Label_ck, lab_ck, Label_sp, lab_sp})
            tl->insertWidget(at++, w);
        for (QWidget* w : std::initializer_list<QWidget*>{lblPriceMode, cbxPriceMode, FareType_Label, CmbFareType, cbxFilter})
            tl->addWidget(w);
    }
    // Both combo boxes are filled before their signals are connected below, so filling them starts
    // no refresh.
    LoadCompanyList(QString());
    LoadFareTypeItems(CmbFareType);

    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    connect(tbPrice, &QAction::triggered, this, [this] { tbPriceClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(); });
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    // The quantity filter works on rows the client already has, so the grid is filled again
    // without asking the server.
    connect(cbxFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            FillGrid();
    });
    // Company and 经营方式 are parameters of the server call, so a change needs a new load. It is
    // posted rather than run inside the signal, and ignored until the form is open and visible.
    const auto refresh = [this] {
        if (Opened && isVisible())
            PostRefresh();
    };
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, refresh);
    connect(CmbFareType, &QComboBox::currentIndexChanged, this, refresh);
    // The amount mode is also a server parameter, but here the load runs at once, and the grid is
    // refilled only if it succeeded.
    connect(cbxPriceMode, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && LoadData())
            FillGrid();
    });
    resize(1100, 640);
}

// Fills the base form's column arrays from the rules of the kind, and the link columns that
// CurrentRecordID and CanDrillDown depend on. The arrays must be complete before the base method
// is called at the end.
void TfrmQueryWareSaleStatList::AddIndustryColumns()
{
    const salestat::KindInfo k = salestat::KindOf(Kind);
    QueryOptions = qoLoadOnShow | qoTree | qoReloadOnMove;
    // Unit handling is left out for partner lists and for kinds 1 and 2.
    if (!k.partners && Kind != QLatin1Char('1') && Kind != QLatin1Char('2'))
        QueryOptions |= qoUnits;
    // The tree holds the dimension the list is made of: partners (B) or wares (P). LoadData later
    // takes the selected node as that dimension's id.
    LoadClassTree(QStringLiteral("00000"), k.partners ? QLatin1Char('B') : QLatin1Char('P'), QString());
    const QList<salestat::Column> cols = salestat::Columns(Kind);
    // Column 0 is the row number, so each rule column moves up by one: with 5 rule columns
    // ColumnCount is 6 and cols[0] is stored at index 1.
    ColumnCount = int(cols.size()) + 1;
    ColCaptions[0] = QStringLiteral("行号");
    const bool seesCost = CheckRight(529, 1, false);
    for (int i = 0; i < cols.size(); ++i) {
        const salestat::Column& c = cols[i];
        const size_t n = size_t(i + 1);
        ColCaptions[n] = c.caption;
        ColFieldNames[n] = c.field;
        ColDataTypes[n] = typeOf(c.value);
        ColControlTypes[n] = c.value == salestat::Value::Amount ? ctCurrency : ctDefault;
        ColUnitKinds[n] = c.unitKind;
        // Reference columns appear only when system setting 24 is on.
        ColHidden[n] = c.refer && !GetSysConfig(24);
        // Cost columns stay in the layout but are masked for an operator without the right checked
        // above, so column positions do not depend on rights.
        ColMasked[n] = c.cost && !seesCost;
    }
    // Link indexes run from 0 to 19. RecNo at 0 is read by CanDrillDown, and SelfID must sit at
    // RecordLinkColumn of the kind because CurrentRecordID reads it from there.
    LinkColumnCount = 20;
    LinkFieldNames[0] = QStringLiteral("RecNo");
    LinkFieldNames[size_t(salestat::RecordLinkColumn(Kind))] = QStringLiteral("SelfID");
    LinkFieldNames[19] = QStringLiteral("NodeSum");
    // The four unit name and rate pairs take link columns 8 to 15, for instance UnitName1 at 10
    // and UnitRate1 at 11.
    if (!k.partners && !k.months) {
        const char* units[8] = {"UnitName0", "UnitRate0", "UnitName1", "UnitRate1", "UnitName2", "UnitRate2", "UnitName3", "UnitRate3"};
        for (int i = 0; i < 8; ++i)
            LinkFieldNames[size_t(8 + i)] = QString::fromLatin1(units[i]);
    }
    WareColumn = 1;
    cbxFilter->setCurrentIndex(0);
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Runs up to three dialogs in turn: conditions, period, bill types. The answers are held in local
// variables and copied to the members only after the last one is accepted, so cancelling at any
// step keeps the previous conditions whole.
bool TfrmQueryWareSaleStatList::CanShow()
{
    const salestat::KindInfo k = salestat::KindOf(Kind);
    QString ware, client, staff, dept, store, sixth;
    if (!SelectFilterType(k.partners ? QLatin1Char('B') : QLatin1Char('P'), QLatin1Char('B'), ware, client, staff, dept, store, sixth, 1))
        return false;
    // The tree gives the list's own dimension.
    if (k.partners)
        client = QStringLiteral("00000");
    else
        ware = QStringLiteral("00000");
    // The dialog starts from the period used last.
    QString from = DateFrom, to = DateTo;
    if (k.askPeriod) {
        if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, true))
            return false;
    }
    std::array<int, 9> types = BillTypes;
    if (k.chooseTypes && !SelectBuySaleBillTypes(Kind, types))
        return false;
    WareID = ware;
    ClientID = client;
    StaffID = staff;
    DeptID = dept;
    StoreID = store;
    SixthID = sixth;
    if (k.askPeriod) {
        DateFrom = from;
        DateTo = to;
        PrintStartDate = from;
        PrintEndDate = to;
        setWindowTitle(FormTitle + QStringLiteral("【日期:") + from + QStringLiteral("至") + to + QStringLiteral("】"));
    }
    // Kinds that do not ask keep the preset from the constructor.
    if (k.chooseTypes)
        BillTypes = types;
    showFilterNames();
    return true;
}

// Shows the chosen conditions by name. GetBasicLongNames replaces the ids it is given with names,
// so it works on copies and the members keep the ids for the server call.
void TfrmQueryWareSaleStatList::showFilterNames()
{
    QString account = QStringLiteral("00000"), ware = WareID, client = ClientID, staff = StaffID, dept = DeptID, store = StoreID;
    GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
    // Each row pairs the original id, which decides whether a condition was set at all, with the
    // looked-up text and the wording for no condition.
    const struct
    {
        QLabel *caption, *name;
        const QString& id;
        QString text, none;
    } rows[] = {{Label_dw, lab_dw, ClientID, client, QStringLiteral("所有单位")},  {Label_zy, lab_zy, StaffID, staff, QStringLiteral("所有职员")},
                {Label_bm, lab_bm, DeptID, dept, QStringLiteral("所有部门")},      {Label_ck, lab_ck, StoreID, store, QStringLiteral("所有仓库")},
                {Label_sp, lab_sp, WareID, ware, QStringLiteral("所有商品")}};
    for (const auto& r : rows) {
        // A failed look-up leaves the "%%" the ids were blanked to: no name to show.
        const QString name = r.id.trimmed().isEmpty() ? r.none : (r.text == QLatin1String("%%") ? QString() : r.text);
        r.name->setText(name);
        r.caption->setVisible(true);
        r.name->setVisible(true);
    }
}

// BaseFilter has to be set before the base method runs, since that method builds on it.
void TfrmQueryWareSaleStatList::ApplyFilter()
{
    BaseFilter = salestat::ZeroFilter(Kind, cbxFilter->currentIndex());
    TfrmBaseQueryForm::ApplyFilter();
}

// Two steps: the server procedure prepares the statistics and reports a result code, then the data
// set is opened to fetch them. False means that the call, its result code or the opening failed.
bool TfrmQueryWareSaleStatList::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // The selected tree node replaces the ware or partner id on each load, so the 00000 set by
    // CanShow for that dimension does not outlive the first one.
    const salestat::KindInfo k = salestat::KindOf(Kind);
    (k.partners ? ClientID : WareID) = CurrentNodeID;
    // The old rows and parameters are dropped first, so a failed call cannot leave the previous
    // result open.
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every return below, including the early ones.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QString company;
    GetCompanyID(company);
    // 0 asks for the level under the tree node, 1 for a plain list.
    const int list = TreeMode ? 0 : 1;
    const auto& t = BillTypes;
    int result = -1;
    bool called = false;
    // The monthly procedure takes the amount mode but neither a period nor a department, unlike
    // the general one.
    if (k.months)
        called = DataModule1->TryCall(disp::QueryWareMonthStat, GetOperatorID(), company, GridMode, QString(Kind), list, t[0], t[1], t[2],
                                      t[3], t[4], t[5], t[6], t[7], t[8], WareID, WareID, ClientID, StaffID, StoreID,
                                      cbxPriceMode->currentIndex(), Var(result));
    else
        called = DataModule1->TryCall(disp::QueryBillStatistics, GetOperatorID(), company, GridMode, salestat::ServerKind(Kind), t[0], t[1],
                                      t[2], t[3], t[4], t[5], t[6], t[7], t[8], ACCOUNT_STOCK_GOODS_ID, WareID, ClientID, StaffID,
                                      DeptID, StoreID, QStringLiteral("00000"), QStringLiteral("00000"), QString(), DateFrom, DateTo,
                                      CmbFareType->currentIndex() < 0 ? 0 : CmbFareType->currentIndex(), list, Var(result));
    // The result code means something only when the call itself went through, so that is tested
    // first.
    if (!called || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Reads the hidden link grid at the main grid's current row; without a link grid the id is empty.
QString TfrmQueryWareSaleStatList::CurrentRecordID() const
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    return l ? l->GetCellByColID(salestat::RecordLinkColumn(Kind), MainGrid->Row()).trimmed() : QString();
}

// Column 0 holds the row number, so a blank there marks a row without data.
bool TfrmQueryWareSaleStatList::rowChosen() const
{
    return !MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty();
}

// An empty or non-numeric RecNo converts to 0, so such rows cannot be drilled into; the base
// method decides for the rest.
bool TfrmQueryWareSaleStatList::CanDrillDown()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!l || l->GetCellByColID(0, MainGrid->Row()).toInt() == 0)
        return false;
    return TfrmBaseQueryForm::CanDrillDown();
}

// Opens the account book for the current row. The row's id replaces the ware or the partner,
// whichever the list is made of, and the other conditions are passed on as they stand.
void TfrmQueryWareSaleStatList::OpenDetail()
{
    if (!rowChosen())
        return;
    const QString id = CurrentRecordID();
    if (id.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    // Book S and the sales income account are the starting values; the cases below change only
    // what differs. For kind O, for example, only the partner is replaced.
    QChar book = QLatin1Char('S');
    QString account = ACCOUNT_SELL_INCOME_ID, ware = WareID, client = ClientID, staff = StaffID, store = StoreID;
    QString period = QStringLiteral("PERIOD");
    switch (Kind.unicode()) {
    case 'B': case 'J': book = QLatin1Char('I'); ware = id; break;
    case 'S': case 'M': ware = id; break;
    case 'I': book = QLatin1Char('I'); client = id; break;
    case 'O': client = id; break;
    // Kinds A, 1 and 2 look at goods accounts, so partner and staff are cleared. Kinds 1 and 2
    // also replace the store with a fixed id, while A keeps the chosen one.
    default: {
        book = Kind == QLatin1Char('A') ? QLatin1Char('P') : QLatin1Char('L');
        account = Kind == QLatin1Char('A') ? ACCOUNT_STOCK_GOODS_ID : (Kind == QLatin1Char('1') ? ACCOUNT_BORROWIN_GOODS_ID : ACCOUNT_LENDOUT_GOODS_ID);
        ware = id;
        client.clear();
        staff.clear();
        if (Kind != QLatin1Char('A'))
            store = Kind == QLatin1Char('1') ? QStringLiteral("9999999998") : QStringLiteral("9999999999");
        // These kinds pass the period value configured on the server, the others the literal word
        // PERIOD.
        period = services::ServerConfig(QStringLiteral("PERIOD")).toString();
    }
    }
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QString(book), 0, account, ware, client, staff, store, DeptID, QStringLiteral("00000"), period, QString(), company},
                 QStringLiteral("明细账"));
}

// Cancelled conditions leave the shown data as it is.
void TfrmQueryWareSaleStatList::tbQueryClick()
{
    if (CanShow())
        PostRefresh();
}

void TfrmQueryWareSaleStatList::tbPriceClick()
{
    if (!rowChosen())
        return;
    QString company;
    GetCompanyID(company);
    // Kind A is sent as S; other kinds go under their own letter.
    RunEntryProc(QStringLiteral("ShowLeastPriceList"),
                 {Kind == QLatin1Char('A') ? QStringLiteral("S") : QString(Kind), CurrentRecordID(), DateFrom, DateTo, company}, tbPrice->text());
}

void TfrmQueryWareSaleStatList::tbJobClick()
{
    if (!rowChosen() || !CheckRight(439, 1, true))
        return;
    // The analysis is reached through a function pointer that may be unset, in which case the user
    // is told it is not available.
    if (!ShowQuerySingleWareAnalyProc) {
        ShowNotAvailable(QStringLiteral("单品分析"));
        return;
    }
    QString company;
    GetCompanyID(company);
    ShowQuerySingleWareAnalyProc(439, CurrentRecordID(), company);
}

void TfrmQueryWareSaleStatList::tbGraphClick()
{
    if (!rowChosen())
        return;
    // The ware name is needed only for the option text. Captions may be grouped with a bar, so the
    // part after the last one is compared: a caption of the form group|商品名称 matches, and so does
    // 商品名称 alone.
    QString name;
    for (int c = 0; c < ColumnCount; ++c)
        if (ColCaptions[size_t(c)].section(QLatin1Char('|'), -1) == QStringLiteral("商品名称"))
            name = MainGrid->GetCellByColID(c, MainGrid->Row()).trimmed();
    const int option = SelectListOptionText(2, QStringLiteral("请选择图形比较方式"), QStringLiteral("全部商品"),
                                            QStringLiteral("当前商品(【") + name + QStringLiteral("】)"), QString());
    // Anything but the two options counts as cancelled.
    if (option != 1 && option != 2)
        return;
    QString company;
    GetCompanyID(company);
    // 00000 stands for all wares, otherwise the id of the current row is compared.
    const QString ware = option == 1 ? QStringLiteral("00000") : CurrentRecordID();
    RunEntryProc(QStringLiteral("ShowDrawBarCompare"),
                 {QString(Kind), QStringLiteral("00000"), ware, company, QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00000")},
                 QStringLiteral("图形分析"));
}

// An unknown kind opens nothing. A filter value is matched against SelfID; a blank one passes no
// filter field.
void ShowQueryWareSaleStatList(int Module, QChar Kind, const QString& FilterValue)
{
    if (salestat::KindOf(Kind).kind.isNull())
        return;
    auto* f = new TfrmQueryWareSaleStatList(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The form deletes itself on close, which can happen while ShowQuery runs, so the guarded
    // pointer is tested before the form is used again.
    QPointer<TfrmQueryWareSaleStatList> alive(f);
    f->ShowQuery(Module, FilterValue.trimmed(), FilterValue.trimmed().isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
    // Cancelled conditions or a failed first load leave it open and empty.
    if (alive)
        ShowMdiChild(f);
}
