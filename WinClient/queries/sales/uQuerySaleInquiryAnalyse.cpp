/*
 * Asks for a date, a store and a transfer kind, fetches sales and outgoing transfer figures per
 * ware, and lets the user walk them as a tree inside one grid. SelectWeekSaleCondition delivers
 * the condition, ApplyCondition turns it into labels and date ranges, LoadData fetches the rows,
 * and ShowLevel filters and draws the part under one node. That order matters, because each step
 * reads what the step before left in the form. Going down, up or to the list view works on the
 * rows already loaded, while a new condition or a refresh calls the server again and returns to
 * the top node "00000".
 */
#include "uQuerySaleInquiryAnalyse.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridPosition.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryAreaSaleStat.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- condition dialog

TfrmFilterWeekSaleSelect::TfrmFilterWeekSaleSelect(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterWeekSaleSelect"));
    setWindowTitle(QStringLiteral("请进行选择"));
    auto* root = new QVBoxLayout(this);
    auto* gDate = new QGroupBox(QStringLiteral("请先择日期"), this);
    auto* dl = new QHBoxLayout(gDate);
    DateEdit = new QDateEdit(seam::now().date(), gDate);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    dl->addWidget(DateEdit);
    auto* gStore = new QGroupBox(QStringLiteral("请选择仓库"), this);
    auto* sl = new QVBoxLayout(gStore);
    auto* row = new QHBoxLayout;
    KtypeEdit = new QLineEdit(gStore);
    KtypeEdit->setObjectName(QStringLiteral("KtypeEdit"));
    auto* pick = new QPushButton(QStringLiteral("…"), gStore);
    pick->setFixedWidth(28);
    row->addWidget(KtypeEdit);
    row->addWidget(pick);
    sl->addLayout(row);
    sl->addWidget(new QLabel(QStringLiteral("(注：如果不选为全部仓库)"), gStore));
    auto* gType = new QGroupBox(QStringLiteral("请选择单据类型"), this);
    auto* tl = new QHBoxLayout(gType);
    ComboBox1 = new QComboBox(gType);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order counts: SelectWeekSaleCondition turns index 1 into type 137 and any other index
    // into 136.
    ComboBox1->addItems({QStringLiteral("同价调拔单"), QStringLiteral("变价调拔单")});
    tl->addWidget(ComboBox1);
    for (QWidget* g : {static_cast<QWidget*>(gDate), static_cast<QWidget*>(gStore), static_cast<QWidget*>(gType)})
        root->addWidget(g);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnExit);
    root->addLayout(buttons);
    connect(pick, &QPushButton::clicked, this, &TfrmFilterWeekSaleSelect::PickStore);
    // Routes the edit's events through eventFilter, which is how a double click in it opens the
    // store choice.
    KtypeEdit->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFilterWeekSaleSelect::PickStore()
{
    PickBasicRecord(QLatin1Char('K'), KtypeEdit, StoreID);
}

bool TfrmFilterWeekSaleSelect::eventFilter(QObject* o, QEvent* e)
{
    // Returning true swallows the double click, so the edit does not also select the word under
    // the mouse.
    if (o == KtypeEdit && e->type() == QEvent::MouseButtonDblClick) {
        PickStore();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Without this override, Enter in an input field would reach QDialog, which presses its default
// button and could end the dialog before the other fields are filled in.
void TfrmFilterWeekSaleSelect::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next control; on a button it presses it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// On cancel this returns false and leaves all three references untouched. On success StoreID is
// never blank and BillType is either 136 or 137.
bool SelectWeekSaleCondition(QString& Date, QString& StoreID, int& BillType)
{
    // A script answers {"ok", "date", "store", "type"} (the store as picked, blank for all).
    seam::ModalRequest req{QStringLiteral("SelectWeekSaleCondition"), QStringLiteral("请进行选择"), QString(), QString(), QString(), {}};
    // Dialog and script answer with the same map, so the checks below serve both.
    const QVariantMap a = seam::askModal(req, [] {
                              TfrmFilterWeekSaleSelect d(QApplication::activeWindow());
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              // Text typed without picking keeps the store last picked; a blank edit is every store.
                              const QString store = d.KtypeEdit->text().trimmed().isEmpty() ? QString() : d.StoreID;
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("date"), d.DateEdit->date().toString(QStringLiteral("yyyy-MM-dd"))},
                                                          {QStringLiteral("store"), store},
                                                          {QStringLiteral("type"), d.ComboBox1->currentIndex() == 1 ? 137 : 136}});
                          }).toMap();
    // An answer without "ok" converts to false and counts as a cancel.
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    Date = a.value(QStringLiteral("date")).toString();
    const QString store = a.value(QStringLiteral("store")).toString().trimmed();
    // "00000" is the id for all stores; ApplyCondition recognises it and skips the name lookup.
    StoreID = store.isEmpty() ? QStringLiteral("00000") : store;
    // A missing type or an unexpected one such as 5 falls back to 136.
    BillType = a.value(QStringLiteral("type"), 136).toInt() == 137 ? 137 : 136;
    return true;
}

// ---------------------------------------------------------------- the form

namespace {

// These values are both the grid's column IDs and the indexes into kCols, so a new column has to
// go in at the same place in both. cCount stays last because it gives their size.
enum Col { cNo, cCode, cName, cStandard, cType, cWeekQ, cWeekS, cMonthQ, cMonthS, cYearQ, cYearS, cInto, cSale, cStock, cWeekOutQ,
           cWeekOutS, cMonthOutQ, cMonthOutS, cCount };

// Describes one grid column: its heading, the data set field that feeds it, and how its value is
// formatted.
struct ColDef
{
    const char* caption;
    // Blank for the row number, which FillGrid counts itself instead of reading it from the data
    // set.
    const char* field;
    TDataTypePro type;
    int kind;   // 1 a quantity, 3 an amount (rounded as the account set shows them); 0 the server's text
};

// The kind, not the type, decides about rounding: the year columns are quantity and currency
// columns too, but with kind 0 they show the server's text unchanged.
const ColDef kCols[cCount] = {
    {"行号", "", dpOrderNo, 0},
    {"商品编号", "CodeName", dpString, 0},
    {"商品名称", "LongName", dpString, 0},
    {"商品规格", "Standard", dpString, 0},
    {"商品型号", "WareType", dpString, 0},
    {"销售数据|本周销售数量", "WEEKQUANTITY", dpQuantity, 1},
    {"销售数据|本周销售金额", "WEEKSumTo", dpCurrency, 3},
    {"销售数据|本月销售数量", "MONTHQUANTITY", dpQuantity, 1},
    {"销售数据|本月销售金额", "MONTHSumTo", dpCurrency, 3},
    {"销售数据|本年销售数量", "YearQuantity", dpQuantity, 0},
    {"销售数据|本年销售金额", "YearSumTo", dpCurrency, 0},
    {"最近价格|最近进价", "IntoPrice", dpPrice, 0},
    {"最近价格|最近售价", "PrepPrice1", dpPrice, 0},
    {"库存数量", "Quantity", dpQuantity, 0},
    {"调拨数据|本周调拨出库数量", "WEEKOUTQUANTITY", dpQuantity, 1},
    {"调拨数据|本周调拨出库金额", "WEEKOUTSumTo", dpCurrency, 3},
    {"调拨数据|本月调拨出库数量", "MONTHOUTQUANTITY", dpQuantity, 1},
    {"调拨数据|本月调拨出库金额", "MONTHOUTSumTo", dpCurrency, 3},
};

} // namespace

TfrmQuerySaleInquiryAnalyse::TfrmQuerySaleInquiryAnalyse()
{
    setObjectName(QStringLiteral("frmQuerySaleInquiryAnalyse"));
    QueryOptions = 0;
    // The base form's tree pane stays hidden, since the levels are walked inside the grid through
    // TreeDown and TreeUp.
    TreeMode = false;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("销售调拨分析");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    ShowDataSet = QueryDataSet;
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lab_vt = new QLabel(this);
    lab_vt->setObjectName(QStringLiteral("lab_vt"));
    lab_ck = new QLabel(this);
    lab_ck->setObjectName(QStringLiteral("lab_ck"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, lab_vt);
        tl->insertWidget(3, lab_ck);
    }
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    // The list is filled before the signal is connected, so filling it cannot ask for a refresh.
    // Opened then holds back later changes until the first load has succeeded.
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    // A right press below the header goes up a level, as Esc does.
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::RightButton && MainGrid->MouseCoord(x, y).Y >= MainGrid->FixedRows())
            TreeUp();
    };
    resize(1200, 620);
}

// Has to run before the first FillGrid, which addresses cells by the column IDs set up here and
// expects the link grid to have two columns.
void TfrmQuerySaleInquiryAnalyse::InitGrid()
{
    MainGrid->ClearData();
    QStringList captions;
    for (const ColDef& c : kCols)
        captions << QString::fromUtf8(c.caption);
    MainGrid->InitColumns(cCount, {}, captions);
    for (int i = 0; i < cCount; ++i) {
        // Looks the column up by its ID instead of using i as a position, so the settings reach
        // the right column even where the two differ.
        TGridCol* c = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(i));
        c->SetDataTypePro(kCols[i].type);
        c->SetControlType(kCols[i].type == dpCurrency ? ctCurrency : ctDefault);
    }
    MainGrid->SetHeaderHeight(30);
    // The link grid runs beside the main grid row by row and keeps what the user does not see:
    // column 0 the node's id, column 1 its number of children. FillGrid writes both, and TreeDown
    // and TreeUp navigate by them.
    if (TStringExGridCore* link = MainGrid->LinkGrid()) {
        link->SetColCount(2);
        link->SetCells(0, 0, QStringLiteral("对应的ID号"));
        link->SetCells(1, 0, QStringLiteral("对应的儿子数"));
    }
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    MainGrid->SetRowCount(28);
}

// Must run after any change of Date, StoreID or BillType and before LoadData, which sends the Week
// and Month computed here. Returns false when the store's name cannot be fetched.
bool TfrmQuerySaleInquiryAnalyse::ApplyCondition()
{
    lab_vt->setText(breakdown::TransferTypeCaption(BillType));
    QString name;
    if (StoreID != QLatin1String("00000")) {
        try {
            // The lookup replaces ids with names in place, so it gets local copies and StoreID
            // keeps the id that LoadData sends.
            QString account = QStringLiteral("00000"), ware = account, client = account, staff = account, dept = account, store = StoreID;
            GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
            name = store;
        } catch (const std::exception&) {
            return false;
        }
    }
    lab_ck->setText(breakdown::StoreCaption(StoreID, name));
    Week = breakdown::WeekOf(Date);
    Month = breakdown::MonthOf(Date);
    return true;
}

// Fetches the whole result for the condition, not just one level. After a refused result code or a
// failed call the data set is closed, and FillGrid then declines to draw.
bool TfrmQuerySaleInquiryAnalyse::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    return LoadWaiting([this] {
        QString company;
        GetCompanyID(company);
        // The previous result and its level filter are dropped first, so neither can carry over
        // into the new rows.
        QueryDataSet->Close();
        QueryDataSet->SetFilter(QString());
        QueryDataSet->SetFiltered(false);
        QueryDataSet->Params.Clear();
        // Starts as -1 so that a result the server never sets is not mistaken for one it returned.
        int result = -1;
        const QString all = QStringLiteral("00000");
        try {
            DataModule1->Call(disp::QuerySaleAllotAnalysis, GetOperatorID(), company, GridMode, QString(), BillType, all, all, all, StoreID,
                              Week.from, Week.to, Month.from, Month.to, Var(result));
            if (!CheckResultCode(result))
                return false;
            QueryDataSet->RemoteServer = DataModule1->ComConnect;
            QueryDataSet->Open();
            return true;
        } catch (const std::exception&) {
            QueryDataSet->Close();
            return false;
        }
    });
}

// BaseFilter has to be set before the base method runs, since it carries the level or list choice
// into the filter.
void TfrmQuerySaleInquiryAnalyse::ApplyFilter()
{
    BaseFilter = breakdown::LevelFilter(ListMode, CurrentNodeID);
    TfrmBaseQueryForm::ApplyFilter();
}

// Draws the rows that pass the current filter, and returns false with the grid untouched if there
// is no open data set or the filter fails. Both tests come before BeginUpdate, so that call is
// always paired with EndUpdate on the normal path.
bool TfrmQuerySaleInquiryAnalyse::FillGrid()
{
    if (!QueryDataSet->Active() || !TryApplyFilter())
        return false;
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    TStringExGridCore* link = MainGrid->LinkGrid();
    TFieldReader f(QueryDataSet);
    int r = 1;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), ++r) {
        // Grows the grid ahead of the data and keeps a spare row below: with 28 rows, r = 27 gives
        // 28 <= 28 and the count becomes 29.
        if (MainGrid->RowCount() <= r + 1)
            MainGrid->SetRowCount(r + 2);
        const int nodeSum = f.Int("NodeSum");
        // The arrow marks a row that has children and can be opened, for example "3 ↓".
        MainGrid->SetCellByColID(cNo, r, QString::number(r) + (nodeSum >= 1 ? QStringLiteral(" ↓") : QString()));
        for (int c = cCode; c < cCount; ++c) {
            const char* field = kCols[c].field;
            MainGrid->SetCellByColID(c, r, kCols[c].kind ? RoundToKindStr(kCols[c].kind, f.Real(field)) : f.Text(field));
        }
        if (link) {
            link->SetCells(0, r, f.Text("SelfID"));
            link->SetCells(1, r, QString::number(nodeSum));
        }
    }
    // The loop leaves r one past the last data row. Forty rows end with r = 41 and give 42 grid
    // rows, header and one blank row included; five rows still give 28.
    MainGrid->SetRowCount(std::max(28, r + 1));
    // Without this right the two latest price columns are masked. It has to follow the loop,
    // because each fill writes the prices again.
    if (!CheckRight(529, 1, false))
        for (int c : {int(cInto), int(cSale)})
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

void TfrmQuerySaleInquiryAnalyse::ShowLevel(const QString& Node)
{
    CurrentNodeID = Node;
    FillGrid();
}

void TfrmQuerySaleInquiryAnalyse::TreeDown()
{
    const int row = MainGrid->Row();
    TStringExGridCore* link = MainGrid->LinkGrid();
    // Rows below the data have a blank number cell and rows with a child count of 0 are leaves;
    // neither can be opened.
    if (!link || MainGrid->GetCellByColID(cNo, row).trimmed().isEmpty() || link->GetCells(1, row).trimmed().toInt() == 0)
        return;
    // The position is saved before ShowLevel refills the grid and moves to row 1; TreeUp takes it
    // back.
    PushGridPosition(MainGrid);
    ShowLevel(link->GetCells(0, row).trimmed());
}

void TfrmQuerySaleInquiryAnalyse::TreeUp()
{
    if (ListMode)
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    MainGrid->SetRow(1);
    // The level above is worked out from the id in the first row shown. An empty answer means
    // there is nothing higher, and going up then closes the form.
    const QString up = breakdown::LevelUp(link ? link->GetCells(0, 1) : QString());
    if (up.isEmpty()) {
        close();
        return;
    }
    ShowLevel(up);
    // Has to come after ShowLevel, because FillGrid ends by selecting row 1 and would undo the
    // restored position.
    PopGridPosition(MainGrid);
}

// The button names the view that the next click brings, so it reads "标准" while the list is shown.
// The current node is kept across the switch.
void TfrmQuerySaleInquiryAnalyse::tbListClick()
{
    ListMode = !ListMode;
    tbList->ShowAs(ListMode ? QStringLiteral("标准") : QStringLiteral("列表"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowLevel(CurrentNodeID);
    QApplication::restoreOverrideCursor();
}

// Starts again at the top node after a load; a failed load empties the grid so that old figures do
// not stand under a new condition.
void TfrmQuerySaleInquiryAnalyse::reload()
{
    if (LoadData())
        ShowLevel(QStringLiteral("00000"));
    else
        MainGrid->ClearData();
}

void TfrmQuerySaleInquiryAnalyse::tbQueryClick()
{
    QString date = Date, store = StoreID;
    int type = BillType;
    if (!SelectWeekSaleCondition(date, store, type))
        return;
    // The accepted values go into the form first, because ApplyCondition and LoadData read them
    // from there.
    Date = date;
    StoreID = store;
    BillType = type;
    if (!ApplyCondition())
        return;
    reload();
}

bool TfrmQuerySaleInquiryAnalyse::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // An empty Date means no condition has been accepted yet, so there is nothing to load.
        if (!Date.isEmpty())
            reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Builds the form, asks for the condition and loads the data before the window is shown, so a
// cancel or failure never leaves an empty window behind.
void ShowQuerySaleInquiryAnalyse(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQuerySaleInquiryAnalyse;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The form deletes itself on close, and this pointer turns null when that happens, which the
    // later steps test before touching the form.
    QPointer<TfrmQuerySaleInquiryAnalyse> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue.trimmed();
    f->FilterField = f->FilterValue.isEmpty() ? QString() : QStringLiteral("SelfID");
    f->InitGrid();
    // Lets pending events such as painting through while holding back clicks and keys until the
    // condition is asked for.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A cancelled condition, a store without a name or a failed load closes it.
    if (!SelectWeekSaleCondition(f->Date, f->StoreID, f->BillType) || !f->ApplyCondition()) {
        f->close();
        return;
    }
    if (!f->LoadData()) {
        if (alive)
            f->close();
        return;
    }
    // From here on a change of company refreshes the figures.
    f->Opened = true;
    f->ShowLevel(QStringLiteral("00000"));
    if (alive) {
        ShowMdiChild(f);
        f->MainGrid->setFocus();
    }
}
