/*
 * Shows how each ware's sales spread over kinds of sale and stores, as a tree of classes the user
 * walks level by level. LoadData fetches the wares and their figures and merges them into
 * GridTemp, the pool that later steps read. LevelRows and ListRows cut rows out of that pool, and
 * fillRows writes them to MainGrid with the pool row and ware ID in its link grid. CurrentLevel
 * and Levels hold pool row numbers, so a new pool must be followed by FillGrid, which ResetAndShow
 * takes care of. List windows are the same form with IsList set: they get their rows from the
 * calling window and never load.
 */
#include "uQuerySalsDistrbutStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoSearch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridPosition.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uSalesReportParts.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Parent ID of the top-level rows; ListRows also takes it to mean every ware.
const QString kRoot = QStringLiteral("00000");
// Appended to the row number of a class. TreeDown looks for this text to decide whether a row can
// be opened, so it is more than decoration.
const QString kClassMark = QStringLiteral(" ↓");
constexpr int kMinRows = 28;
// Pool-grid columns (FillTreeSumGrid's layout).
constexpr int pCode = 1, pName = 2, pSelf = 3, pNodeSum = 5, pParent = 6;
} // namespace

// ---- rows ------------------------------------------------------------------------------------

namespace salesdist {

namespace {
// Builds the display row for pool row r. Quantities keep their pool order, and the two totals are
// summed here instead of being read from the pool: figures 5, 1, 3, 0.5 give a total of 8 and a
// reference total of 1.5, each rounded by RoundToKindStr.
Row rowOf(const TStringExGridCore& Pool, int r, int QuantityCount)
{
    Row out;
    out.pool = r;
    out.code = Pool.GetCells(pCode, r);
    out.name = Pool.GetCells(pName, r);
    out.self = Pool.GetCells(pSelf, r).trimmed();
    double quantity = 0, refer = 0;
    for (int k = 0; k < QuantityCount; ++k) {
        const QString t = Pool.GetCells(kPoolFirstSum + k, r).trimmed();
        out.quantities << t;
        // The figures come in pairs: a quantity, then its reference quantity.
        (k % 2 == 0 ? quantity : refer) += StrToFloatDef0(t);
    }
    out.total = RoundToKindStr(3, quantity);
    out.referTotal = RoundToKindStr(3, refer);
    return out;
}
} // namespace

// Direct children of ParentID, classes and wares alike. The scan starts at 1 because pool row 0 is
// the header, and rows without an ID are skipped.
std::vector<Row> LevelRows(const TStringExGridCore& Pool, const QString& ParentID, int QuantityCount)
{
    std::vector<Row> out;
    for (int r = 1; r < Pool.RowCount(); ++r) {
        if (Pool.GetCells(pSelf, r).trimmed().isEmpty() || Pool.GetCells(pParent, r).trimmed() != ParentID)
            continue;
        Row row = rowOf(Pool, r, QuantityCount);
        // The number is taken before the push, so the first row gets 1. A class in third place
        // reads "3 ↓", a ware there just "3".
        row.number = QString::number(out.size() + 1) + (Pool.GetCells(pNodeSum, r).trimmed().toDouble() > 0 ? kClassMark : QString());
        out.push_back(std::move(row));
    }
    return out;
}

// Wares at any depth below ClassID, without the classes between them, numbered from 1. The match
// is by ID prefix: "00001" takes "0000100002" but not "0000200001". The ID of a ware therefore
// yields that ware itself.
std::vector<Row> ListRows(const TStringExGridCore& Pool, const QString& ClassID, int QuantityCount)
{
    std::vector<Row> out;
    const QString id = ClassID.trimmed();
    // An ID shorter than five characters gives an empty list. Without this an empty ID would be a
    // prefix of everything and list all wares.
    if (id.size() <= 4)
        return out;
    for (int r = 1; r < Pool.RowCount(); ++r) {
        const QString self = Pool.GetCells(pSelf, r).trimmed();
        // A positive node sum marks a class, which is left out. The root needs its own test
        // because the prefix match is not meant to apply to it.
        if (self.isEmpty() || Pool.GetCells(pNodeSum, r).trimmed().toDouble() > 0 || (id != kRoot && !self.startsWith(id)))
            continue;
        Row row = rowOf(Pool, r, QuantityCount);
        row.number = QString::number(out.size() + 1);
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace salesdist

// ---- the list-type dialog ----------------------------------------------------------------------

TfrmFilterRadioListType::TfrmFilterRadioListType(const QString& CurrentName, int ATag, QWidget* Parent) : QDialog(Parent), Tag(ATag)
{
    setObjectName(QStringLiteral("frmFilterRadioListType"));
    setWindowTitle(QStringLiteral("列表方式"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* bl = new QVBoxLayout(box);
    rbAll = new QRadioButton(QStringLiteral("按全部商品列表"), box);
    rbCurrent = new QRadioButton(QStringLiteral("当前商品列表：") + CurrentName, box);
    bl->addWidget(rbAll);
    bl->addWidget(rbCurrent);
    root->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected to clicked, not toggled, so that setChecked in showEvent leaves Tag alone and only
    // the user's choice changes it.
    connect(rbAll, &QRadioButton::clicked, this, [this] { Tag = 1; });
    connect(rbCurrent, &QRadioButton::clicked, this, [this] { Tag = 2; });
}

// Checks the button that fits Tag, falling back to the first one. Tag itself stays as passed in,
// so callers should give 1 or 2: accepting without a click returns it unchanged.
void TfrmFilterRadioListType::showEvent(QShowEvent* e)
{
    (Tag == 2 ? rbCurrent : rbAll)->setChecked(true);
    QDialog::showEvent(e);
}

// Returns 1 for all wares, 2 for the current one and 0 when cancelled. The dialog is only built
// inside the callback handed to askModal.
int SelectRadioListType(const QString& CurrentName, int Tag)
{
    seam::ModalRequest req{QStringLiteral("FilterRadioListType"), QStringLiteral("列表方式"), CurrentName, QString(), QString(),
                           {{QStringLiteral("tag"), Tag}}};
    return seam::askModal(req, [&] {
               TfrmFilterRadioListType f(CurrentName, Tag, QApplication::activeWindow());
               return QVariant(f.exec() == QDialog::Accepted ? f.Tag : 0);
           })
        .toInt();
}

// ---- the distribution ------------------------------------------------------------------------------

TfrmQuerySalsDistrbutStat::TfrmQuerySalsDistrbutStat()
{
    setObjectName(QStringLiteral("frmQuerySalsDistrbutStat"));
    FormTitle = QStringLiteral("销售分布统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    QueryOptions = 0;
    TreeView->setVisible(false);
    tbDate->ShowAs(QStringLiteral("时间段"));
    tbQuery->ShowAs(QStringLiteral("搜索"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    ShowDataSet = BasicDataSet;
    GridTemp = std::make_unique<TStringExGridCore>();
    // Filled before the combo box is connected below, so filling it cannot start a load.
    LoadCompanyList(QString());
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick2(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    // A change of company reloads only in a window that is open and visible. During Open the
    // window is still hidden, and a list window has nothing to reload.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible() && !IsList)
            ResetAndShow();
    });
    // A right click on a data row goes up one level; clicks on the header rows are left out.
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::RightButton && MainGrid->MouseCoord(x, y).Y >= MainGrid->FixedRows())
            TreeUp();
    };
    resize(1150, 640);
}

TfrmQuerySalsDistrbutStat::~TfrmQuerySalsDistrbutStat() = default;

// Sets up the five fixed columns so the grid has headings before any data arrives. LoadData later
// replaces them with the full set, whose size depends on the figures returned.
void TfrmQuerySalsDistrbutStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    const QStringList caps{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("总销售数量"),
                           QStringLiteral("总销售数量（参考）")};
    MainGrid->ClearData();
    MainGrid->InitColumns(int(caps.size()), QStringList(), caps);
    MainGrid->SetCells(0, 0, caps[0]);
    // Here i is a column ID, not a position; IndexOfColID finds where that column now stands.
    for (int i = 3; i < 5; ++i)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(i))->SetDataTypePro(dpQuantity);
    // The link grid carries hidden data for each row: column 1 the pool row, column 2 the ware ID.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, objectName());
}

bool TfrmQuerySalsDistrbutStat::AskRange()
{
    return salesparts::AskPeriod(this, QStringLiteral("请选择查询日期范围"), FromDate, ToDate);
}

// Asks for the period and then the search texts; a cancel at either returns false and the opener
// drops the window. A load that fails or finds nothing still returns true, so the window then
// appears with an empty grid.
bool TfrmQuerySalsDistrbutStat::Open(int Module, const QString& AFilterValue)
{
    ModuleID = Module;
    FilterValue = AFilterValue.trimmed();
    FilterField = QStringLiteral("SelfID");
    InitGrid();
    if (!AskRange())
        return false;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), SearchTexts, false))
        return false;
    Opened = true;
    ResetAndShow();
    return true;
}

void TfrmQuerySalsDistrbutStat::ResetAndShow()
{
    if (LoadData())
        FillGrid();
}

// Returns to the top level. The level stack and the saved grid positions refer to the previous
// pool, so both are reset before the first level is drawn.
bool TfrmQuerySalsDistrbutStat::FillGrid()
{
    if (IsList)
        return true;
    CurrentLevel = 0;
    Levels.clear();
    GridPosStack(MainGrid, QStringLiteral("INIT"));
    ShowLevel();
    return true;
}

// Runs two server queries, one for the wares and one for the figures, then builds the pool and the
// columns. Each early return comes before GridTemp is replaced, so a failed reload leaves the
// pool, the levels and the rows on screen as they were.
bool TfrmQuerySalsDistrbutStat::LoadData()
{
    // A list window shows its distribution's rows: nothing to load.
    if (IsList)
        return true;
    if (!DataModule1)
        return false;
    salesparts::BusyCursor busy;
    const auto fail = [] {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("连接服务器出错。请检查网络！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    };
    QString company;
    GetCompanyID(company);
    const auto& t = SearchTexts;
    BasicDataSet->Close();
    // Starts negative so that a call which returns without setting it counts as failed. It is
    // reset before the second call for the same reason.
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryClassStat, GetOperatorID(), company, QString(), QStringLiteral("AAAAAFT"), 0, t[0], t[1], t[2], t[3],
                              t[4], t[5], t[6], t[7], FilterValue, Var(result)))
        return fail();
    if (result < 0)
        return false;
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(BasicDataSet))
        return fail();
    if (BasicDataSet->RecordCount() == 0)
        return false;
    QueryDataSet->Close();
    result = -1;
    if (!DataModule1->TryCall(disp::QuerySalesByStock, GetOperatorID(), company, 1, FromDate, ToDate, Var(result)))
        return fail();
    // -100 means the period has no sales and gets its own message; other negative results are
    // reported as a connection error.
    if (result == -100) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("在你所选择的日期范围内，无销售记录。"), QStringLiteral("myok"), QString(),
                QStringLiteral("warning"));
        return false;
    }
    if (result < 0)
        return fail();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return fail();
    if (QueryDataSet->RecordCount() == 0)
        return false;
    // One field, IndexID, is the key that ties figures to wares; the rest are figures. Nine fields
    // give a count of 8, that is four pairs. The loop below collects the names of those same
    // fields in dataset order.
    QuantityFieldCount = QueryDataSet->FieldCount() - 1;
    QStringList fields;
    for (int i = 0; i < QueryDataSet->FieldCount(); ++i)
        if (QueryDataSet->Fields(i)->FieldName().compare(QLatin1String("IndexID"), Qt::CaseInsensitive) != 0)
            fields << QueryDataSet->Fields(i)->FieldName();
    // A new pool, so no rows of the last query remain. List windows already open are unaffected,
    // since they hold copies of their rows.
    GridTemp = std::make_unique<TStringExGridCore>();
    FillTreeSumGrid(QLatin1Char('P'), BasicDataSet, QueryDataSet, GridTemp.get(), QuantityFieldCount, fields, 0, false);

    // The stores the operator sees, in the order of the figures.
    SQLDataSet->Close();
    // The names serve only as captions. If this query fails, the load goes on and the store
    // columns keep the bare prefix.
    int sqlResult = -1;
    QStringList stores;
    if (DataModule1->TryCall(disp::ExecSQL,
                             QStringLiteral("Select LongName from AAAAANN('") + GetOperatorID() +
                                 QStringLiteral("') where deleted=0 and NodeSum=0 order by SelfID"),
                             Var(sqlResult))
        && sqlResult >= 0) {
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(SQLDataSet))
            for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
                stores << SQLDataSet->Fields(0)->AsString().trimmed();
        SQLDataSet->Close();
    }
    QStringList caps{QStringLiteral("行号"),     QStringLiteral("商品编号"),     QStringLiteral("商品名称"),
                     QStringLiteral("总销售数量"), QStringLiteral("总销售数量（参考）"), QStringLiteral("借转销售"),
                     QStringLiteral("借转销售（参考）"), QStringLiteral("委托销售"),       QStringLiteral("委托销售（参考）")};
    // Nine captions are fixed, and each store adds a quantity and a reference column until there
    // are five more captions than figures. With 8 figures the goal is 13: the loop goes from 9 to
    // 11 to 13 and uses two stores. Past the end of the list, value(k) gives an empty name.
    for (int k = 0; caps.size() < QuantityFieldCount + 5; ++k) {
        const QString name = QStringLiteral("仓库|") + stores.value(k);
        caps << name << name + QStringLiteral("（参考）");
    }
    // Captions are added in pairs, so an odd count overshoots by one: 7 figures need 12 and the
    // loop stops at 13. Fewer than 4 figures also cut into the fixed captions.
    while (caps.size() > QuantityFieldCount + 5)
        caps.removeLast();
    // Kept so that ShowSalesDistributionList can build the same columns without a query.
    Captions = caps;
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    MainGrid->InitColumns(int(caps.size()), QStringList(), caps);
    MainGrid->SetCells(0, 0, caps[0]);
    for (int i = 3; i < int(caps.size()); ++i) {
        TGridCol* c = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(i));
        c->SetDataTypePro(dpQuantity);
        if (i >= 9)
            c->Width = 60;
    }
    // Store columns begin at ID 9. Once there are some, the header is made at least two text lines
    // high plus 4 pixels, for example 34 for a line height of 15; a header already taller is kept.
    if (caps.size() > 9)
        MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * QFontMetrics(MainGrid->font()).height() + 4));
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    // Without reference quantities those columns are gone for good: the user cannot show them.
    if (!GetSysConfig(24))
        for (int i = 0; i < int(caps.size()); ++i)
            if (caps[i].contains(QStringLiteral("参考"))) {
                const int pos = MainGrid->IndexOfColID(i);
                // This flag is also what ShowSalesDistributionList copies and reads to hide the
                // same columns in its own window.
                MainGrid->GridCols()->Items(pos)->IsSystemID = true;
                MainGrid->HideColumn(pos);
            }
    MainGrid->EndUpdate();
    // The pool now holds everything the levels need, so both datasets can be closed and moving up
    // or down makes no server call.
    BasicDataSet->Close();
    QueryDataSet->Close();
    MainGrid->AutoFitColWidths();
    return true;
}

// Replaces the grid's contents with Rows and selects the first row, so a caller that wants another
// row selected must restore it afterwards.
void TfrmQuerySalsDistrbutStat::fillRows(const std::vector<salesdist::Row>& Rows)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // Room for the header, the rows and one blank line, but at least 28 in total: 40 rows give 42,
    // 5 rows give 28.
    MainGrid->SetRowCount(std::max(kMinRows, int(Rows.size()) + 2));
    int n = 0;
    for (const salesdist::Row& r : Rows) {
        ++n;
        // Cells are written by column ID, so the values land in the right columns even where
        // positions differ from IDs.
        MainGrid->SetCellByColID(0, n, r.number);
        MainGrid->SetCellByColID(1, n, r.code);
        MainGrid->SetCellByColID(2, n, r.name);
        MainGrid->SetCellByColID(3, n, r.total);
        MainGrid->SetCellByColID(4, n, r.referTotal);
        // The second condition stops at the grid's last column when a row has more figures than
        // there are columns.
        for (int k = 0; k < r.quantities.size() && salesdist::kFirstQuantity + k < MainGrid->ColCount(); ++k)
            MainGrid->SetCellByColID(salesdist::kFirstQuantity + k, n, r.quantities[k]);
        if (MainGrid->LinkGrid()) {
            // In a list window this number refers to the caller's pool, not the window's own empty
            // GridTemp. There it only shows that the row is filled; the ware ID beside it is what
            // gets used.
            MainGrid->LinkGrid()->SetCellByColID(1, n, QString::number(r.pool));
            MainGrid->LinkGrid()->SetCellByColID(2, n, r.self);
        }
    }
    MainGrid->EndUpdate();
    MainGrid->SetTopRow(1);
    MainGrid->SetRow(1);
}

void TfrmQuerySalsDistrbutStat::ShowLevel()
{
    // CurrentLevel is 0 at the top, otherwise the pool row of the class whose children are shown.
    // Row 0 is the pool's header, so it cannot be mistaken for a class.
    const QString parent = CurrentLevel == 0 ? kRoot : GridTemp->GetCells(pSelf, CurrentLevel).trimmed();
    fillRows(salesdist::LevelRows(*GridTemp, parent, QuantityFieldCount));
}

// Maps a grid row to its pool row, or 0 for the header and for the blank filler rows, which have
// no row number.
int TfrmQuerySalsDistrbutStat::PoolRow(int Row) const
{
    if (!MainGrid->LinkGrid() || Row < 1 || MainGrid->GetCellByColID(0, Row).trimmed().isEmpty())
        return 0;
    return MainGrid->LinkGrid()->GetCellByColID(1, Row).trimmed().toInt();
}

void TfrmQuerySalsDistrbutStat::TreeDown()
{
    if (IsList || !MainGrid->GetCellByColID(0, MainGrid->Row()).contains(kClassMark))
        return;
    const int pool = PoolRow(MainGrid->Row());
    if (pool <= 0)
        return;
    // The level and the grid position are saved before ShowLevel, because fillRows moves the
    // selection to row 1. Opening pool row 7 from the top leaves 0 on the stack and CurrentLevel
    // at 7.
    Levels.push(CurrentLevel);
    CurrentLevel = pool;
    PushGridPosition(MainGrid);
    ShowLevel();
}

void TfrmQuerySalsDistrbutStat::TreeUp()
{
    if (IsList || Levels.empty())
        return;
    // The reverse of TreeDown. The grid position is restored last, since the parent's rows must be
    // back first and fillRows would otherwise reset it.
    CurrentLevel = Levels.pop();
    ShowLevel();
    PopGridPosition(MainGrid);
}

void TfrmQuerySalsDistrbutStat::tbDateClick()
{
    if (AskRange())
        ResetAndShow();
}

void TfrmQuerySalsDistrbutStat::tbQueryClick()
{
    // The dialog works on a copy, so a cancel leaves the current search texts untouched.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), texts, false))
        return;
    SearchTexts = texts;
    TreeMode = false;
    ResetAndShow();
}

void TfrmQuerySalsDistrbutStat::tbListClick2()
{
    // The row is read before the dialog opens. Choosing the current ware on a blank row does
    // nothing, as there is no pool row to list from.
    const int row = MainGrid->Row();
    const int pool = PoolRow(row);
    const int tag = SelectRadioListType(MainGrid->GetCellByColID(2, row).trimmed(), 1);
    if (tag == 2 && pool > 0)
        ShowSalesDistributionList(*GridTemp, GridTemp->GetCells(pSelf, pool).trimmed(), *this);
    else if (tag == 1)
        ShowSalesDistributionList(*GridTemp, kRoot, *this);
}

void TfrmQuerySalsDistrbutStat::tbDetailClick()
{
    // The ID comes from the link grid rather than the pool, which lets this work in list windows
    // too. A blank row gives an empty ID and ends here.
    const QString id = PoolRow(MainGrid->Row()) > 0 ? MainGrid->LinkGrid()->GetCellByColID(2, MainGrid->Row()).trimmed() : QString();
    if (id.isEmpty())
        return;
    TBaseArray chosen;
    // The account book needs an entry chosen here; a cancel or an empty choice stops, and just the
    // first one chosen is passed on.
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('0'), QString(), kRoot, QString(), 0, 0, chosen) || chosen.empty())
        return;
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("S"), 0, ACCOUNT_SELL_INCOME_ID, id, QString(), QString(),
                  chosen.front().SelfID.trimmed(), QString(), QString(), QString(), QString(), company},
                 QStringLiteral("明细账"));
}

// ---- openers ----------------------------------------------------------------------------------

void ShowQuerySalsDistrbutStat(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQuerySalsDistrbutStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Open runs modal dialogs, whose event loops could let the form be closed and deleted. The
    // guarded pointer shows whether f may still be used afterwards.
    QPointer<TfrmQuerySalsDistrbutStat> alive(f);
    const bool opened = f->Open(Module, FilterValue);
    if (!alive)
        return;
    if (!opened) {
        // The form was never shown; closing it also frees it through the delete-on-close
        // attribute.
        f->close();
        return;
    }
    ShowMdiChild(f);
    f->MainGrid->setFocus();
}

// Opens a flat list of the wares under ClassID. It bypasses Open, so it asks nothing and calls no
// server: period, columns and rows all come from the arguments. Pool is only read during the call.
TfrmQuerySalsDistrbutStat* ShowSalesDistributionList(const TStringExGridCore& Pool, const QString& ClassID, const TfrmQuerySalsDistrbutStat& From)
{
    auto* f = new TfrmQuerySalsDistrbutStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->IsList = true;
    f->ModuleID = From.ModuleID;
    f->Opened = true;
    f->FormTitle = QStringLiteral("商品销售分布列表");
    f->setWindowTitle(f->FormTitle);
    f->lblCaption->setText(f->FormTitle);
    // These actions would ask for new conditions or open another list, which a window without a
    // pool of its own cannot serve.
    for (TTBItem* item : {f->tbSelect, f->tbDate, f->tbList, f->tbQuery})
        item->setVisible(false);
    f->FromDate = From.FromDate;
    f->ToDate = From.ToDate;
    // ListRows reads this many figures from each pool row, so it must be set before the rows are
    // built below.
    f->QuantityFieldCount = From.QuantityFieldCount;
    // The calling grid's columns, hidden ones included.
    const TStringExGrid* g = From.MainGrid;
    const QStringList caps = From.Captions;
    f->Captions = caps;
    f->MainGrid->BeginUpdate();
    f->MainGrid->InitColumns(int(caps.size()), QStringList(), caps);
    f->MainGrid->SetCells(0, 0, caps.value(0));
    f->MainGrid->SetHeaderHeight(g->HeaderHeight());
    for (int i = 0; i < int(caps.size()); ++i) {
        const TGridCol* from = g->GridCols()->Items(g->IndexOfColID(i));
        TGridCol* to = f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(i));
        to->SetDataTypePro(from->DataTypePro());
        to->Width = from->Width;
        to->IsSystemID = from->IsSystemID;
    }
    for (int i = 0; i < int(caps.size()); ++i)
        if (f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(i))->IsSystemID)
            f->MainGrid->HideColumn(f->MainGrid->IndexOfColID(i));
    if (f->MainGrid->LinkGrid())
        f->MainGrid->LinkGrid()->SetColCount(3);
    f->MainGrid->EndUpdate();
    f->fillRows(salesdist::ListRows(Pool, ClassID, f->QuantityFieldCount));
    ShowMdiChild(f);
    return f;
}
