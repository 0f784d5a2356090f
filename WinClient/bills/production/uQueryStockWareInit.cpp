/*
 * Shows the opening stock per ware for one store or all of them and, while the books are being
 * opened, changes it by row, by batch, through a bill or from an Excel sheet. CanShow settles the
 * store first, followStore then sets the buttons that depend on it, and LoadData sends store,
 * position, class and search texts to the server. OpenDetail routes a ware by its costing mode: 0
 * goes to the edit box, any other to the batch list. StoreID and PositionID use "%" for all, and
 * EntryOpen is asked again before a row or batch is edited, as the books may have been opened
 * meanwhile.
 */
#include "uQueryStockWareInit.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoSearch.h"
#include "uBill_InitStockWareBill.h"
#include "uAsk.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uEditCustomerPriceModify.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uOpeningStockImport.h"
#include "uOpeningStockRow.h"
#include "uOpeningStockRules.h"
#include "uOpeningFormShared.h"
#include "uPickerServices.h"
#include "uSeams.h"
#include "uSheetReader.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

void stopBox(const QString& text)
{
    ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// A blank ID, "%" and the root "00000" all mean that nothing is narrowed down, so the pickers'
// answers can be brought to the one form "%".
bool isAll(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == QLatin1String("00000");
}

} // namespace

// Mode is kept as given and settled in CanShow, where the operator's rights can still take the
// all-stores view away.
TfrmQueryStockWareInit::TfrmQueryStockWareInit(int Mode) : AllowAllStores(Mode)
{
    setObjectName(QStringLiteral("frmQueryStockWareInit"));
    FormTitle = QStringLiteral("期初库存状况表");
    tbAdd->ShowAs(QStringLiteral("导入"));
    tbEdit->ShowAs(QStringLiteral("修改期初"));
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbClient->ShowAs(PosName);
    tbDistribution->ShowAs(QStringLiteral("商品分布"));
    tbBalance->ShowAs(QStringLiteral("货位分布"));
    tbJob->ShowAs(QStringLiteral("批次详情"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbBillMode->ShowAs(QStringLiteral("单据方式"));
    tbQuery->ShowAs(QStringLiteral("搜索"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    LabelCk = new QLabel(this);
    LabelCk->setObjectName(QStringLiteral("LabelCk"));
    LabelPos = new QLabel(this);
    LabelPos->setObjectName(QStringLiteral("LabelPos"));
    cbDisplayZero = new QComboBox(this);
    cbDisplayZero->setObjectName(QStringLiteral("cbDisplayZero"));
    cbDisplayZero->addItems({QStringLiteral("只等于0的行"), QStringLiteral("不等于0的行"), QStringLiteral("全部显示行")});
    cbDisplayZero->setCurrentIndex(2);
    cbxThenRefresh = new QCheckBox(QStringLiteral("修改库存时及时刷新"), this);
    cbxThenRefresh->setObjectName(QStringLiteral("cbxThenRefresh"));
    cbxThenRefresh->setChecked(true);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, LabelCk);
        tl->insertWidget(3, LabelPos);
        tl->addWidget(cbDisplayZero);
        tl->addWidget(cbxThenRefresh);
    }
    // Positions are optional: without them the button and the label are hidden, and PositionID
    // takes no part in the user's choices.
    const bool pos = services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True");
    tbClient->setVisible(pos);
    LabelPos->setVisible(pos);
    // Filled before the company handler is connected, so this starts no reload.
    LoadCompanyList(QString());
    // These stay off until followStore knows whether a single store is chosen.
    for (TTBItem* i : {tbAdd, tbEdit, tbJob, tbClient})
        i->setEnabled(false);
    connect(tbAdd, &QAction::triggered, this, [this] { tbImportClick(); });
    // The button passes the same test as entering a row, so an empty row can't reach OpenDetail.
    connect(tbEdit, &QAction::triggered, this, [this] {
        if (CanDrillDown())
            OpenDetail();
    });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    connect(tbClient, &QAction::triggered, this, [this] { tbPositionClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(); });
    connect(tbBillMode, &QAction::triggered, this, [this] { tbBillModeClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDistribution, &QAction::triggered, this, [this] { tbDistributionClick(); });
    connect(tbBalance, &QAction::triggered, this, [this] { tbBalanceClick(); });
    // The zero filter works on the rows already loaded, so the grid is refilled without asking the
    // server again.
    connect(cbDisplayZero, &QComboBox::currentIndexChanged, this, [this] { FillGrid(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1100, 640);
}

QString TfrmQueryStockWareInit::Link(int Col) const { return OpeningCurrentLink(this, Col); }

QString TfrmQueryStockWareInit::FormCompany() const { return OpeningFormCompany(this); }

void TfrmQueryStockWareInit::AddIndustryColumns()
{
    cbDisplayZero->setCurrentIndex(2);
    EntryOpen = IsBeforeOpening();
    // The bill depends on the books alone; the import and the row edit need a single store as
    // well, which followStore looks after.
    tbBillMode->setEnabled(EntryOpen);
    QueryOptions |= qoReloadOnMove | qoTree | qoUnits;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    ColumnCount = cColumns;
    struct Col
    {
        const char* caption;
        const char* field;
        int type;
        int unitKind;
    };
    // The place in this table is the column number, so the entries must stay in the order of the
    // column enum. UnitName0 and Quantity each serve two columns, told apart by the last number:
    // Quantity is the stock quantity with 0 and the auxiliary quantity with 2.
    const Col cols[cColumns] = {
        {"行号", "", dpString, 0},          {"商品编号", "CodeName", dpString, 0},          {"商品名称", "LongName", dpString, 0},
        {"规格", "Standard", dpString, 0},  {"型号", "WareType", dpString, 0},              {"产地", "ProducingArea", dpString, 0},
        {"条码", "BarCode", dpString, 0},   {"数量|基本单位", "UnitName0", dpString, 0},    {"数量|辅助单位", "UnitName0", dpString, 1},
        {"数量|库存数量", "Quantity", dpQuantity, 0}, {"数量|辅助数量", "Quantity", dpString, 2}, {"成本均价", "Price", dpPrice, 0},
        {"库存总额", "SumTo", dpCurrency, 0},
    };
    // Starts at 1 because the row number has no field in the dataset.
    for (int i = 1; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(cols[i].caption);
        ColFieldNames[size_t(i)] = QString::fromLatin1(cols[i].field);
        ColDataTypes[size_t(i)] = cols[i].type;
        ColUnitKinds[size_t(i)] = cols[i].unitKind;
    }
    // Without the cost-view right the cost price and the value stay empty.
    const bool masked = !CheckRight(529, 1, false);
    ColMasked[cPrice] = masked;
    ColMasked[cAmount] = masked;
    LinkColumnCount = lColumns;
    // Places 8 to 15 hold four pairs of unit name and rate, a name on each even number and its
    // rate on the next. The quantities are linked too, so OpenDetail can read them without going
    // through the grid's cells.
    const std::pair<int, const char*> links[] = {{lRecNo, "RecNo"},        {lSelfID, "SelfID"},       {8, "UnitName0"},  {9, "UnitRate0"},
                                                 {10, "UnitName1"},        {11, "UnitRate1"},         {12, "UnitName2"}, {13, "UnitRate2"},
                                                 {14, "UnitName3"},        {15, "UnitRate3"},         {lNodeSum, "NodeSum"},
                                                 {lCostingMode, "CostingMode"}, {lQuantity, "Quantity"}, {lReferQuantity, "ReferQuantity"}};
    for (const auto& [i, f] : links)
        LinkFieldNames[size_t(i)] = QString::fromLatin1(f);
    WareColumn = cCode;
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Sets the store and its label together. A cancelled picker changes neither, and the caller has to
// run followStore and reload.
bool TfrmQueryStockWareInit::pickStore()
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, sbAllButton, chosen, 0, {}, {}, {},
                     FormCompany())
        || chosen.empty())
        return false;
    // Whatever form of "all" the picker gives is stored as "%", since the rest of the form
    // compares StoreID with that text.
    StoreID = isAll(chosen.front().SelfID) ? QStringLiteral("%") : chosen.front().SelfID.trimmed();
    LabelCk->setText(QStringLiteral("当前仓库：") + (StoreID == QLatin1String("%") ? QStringLiteral("全部仓库") : chosen.front().LongName));
    return true;
}

// Must run after each change of StoreID. Totals over all stores can't be edited, imported into or
// split into batches, so those buttons need a single store.
void TfrmQueryStockWareInit::followStore()
{
    const bool one = StoreID != QLatin1String("%");
    tbAdd->setEnabled(one && EntryOpen);
    tbEdit->setEnabled(one && EntryOpen);
    tbJob->setEnabled(one);
    tbClient->setEnabled(one);
    // A position makes no sense across all stores, so it goes back to all. This has to happen
    // before the reload, which sends PositionID.
    if (!one) {
        PositionID = QStringLiteral("%");
        LabelPos->setText(QStringLiteral("当前") + QStringLiteral("全部") + PosName);
    }
}

// Settles which store the form starts with. Mode 1 for an operator other than "00000" holds only
// with right 586; without it the value becomes 0 and a store must be picked. Any other mode above
// 0 starts with all stores without that check.
bool TfrmQueryStockWareInit::CanShow()
{
    if (AllowAllStores == 1 && GetOperatorID().trimmed() != QLatin1String("00000"))
        AllowAllStores = CheckRight(586, 1, false) ? 1 : 0;
    if (AllowAllStores) {
        StoreID = QStringLiteral("%");
        LabelCk->setText(QStringLiteral("当前仓库：全部仓库"));
    } else if (!pickStore()) {
        // With no right to see all stores and none picked there is nothing to show, so the form
        // closes itself and reports false.
        close();
        return false;
    }
    LabelPos->setText(QStringLiteral("当前") + QStringLiteral("全部") + PosName);
    followStore();
    return true;
}

void TfrmQueryStockWareInit::ApplyFilter()
{
    // The order follows the entries of the box: 0 for rows at zero, 1 for the others, 2 for no
    // filter.
    switch (cbDisplayZero->currentIndex()) {
    case 0: BaseFilter = QStringLiteral(" Quantity = 0 "); break;
    case 1: BaseFilter = QStringLiteral(" Quantity <> 0 "); break;
    default: BaseFilter.clear(); break;
    }
    TfrmBaseQueryForm::ApplyFilter();
}

bool TfrmQueryStockWareInit::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    // Parameters of the previous query are dropped along with its rows.
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each return, failed calls included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const auto& t = SearchTexts;
    int result = 0;
    // List mode starts from the root class and passes 1 as the mode flag after the position; tree
    // mode passes the current class and 0.
    const QString node = TreeMode ? CurrentNodeID : QStringLiteral("00000");
    // The store goes to the server as "%" when it means all, but the position as an empty string.
    // The eight search texts are sent in both modes.
    if (!DataModule1->TryCall(disp::QueryOpeningStock, GetOperatorID(), FormCompany(), GridMode, node, StoreID,
                              PositionID == QLatin1String("%") ? QString() : PositionID, TreeMode ? 0 : 1, t[0], t[1], t[2], t[3], t[4],
                              t[5], t[6], t[7], Var(result)))
        return false;
    // Whatever rows the server prepared are shown.
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

bool TfrmQueryStockWareInit::FillGrid()
{
    const bool ok = TfrmBaseQueryForm::FillGrid();
    // Written again after each fill, so the label agrees with StoreID when the totals of all
    // stores are on screen.
    if (StoreID == QLatin1String("%"))
        LabelCk->setText(QStringLiteral("当前仓库：全部仓库"));
    return ok;
}

bool TfrmQueryStockWareInit::CanDrillDown()
{
    if (Link(lRecNo).toInt() == 0)
        return false;
    return TfrmBaseQueryForm::CanDrillDown();
}

bool TfrmQueryStockWareInit::ownCompany() { return OpeningOwnCompany(FormCompany()); }

// Decides what entering a row does. Classes are ignored, all stores lead to the store picker, a
// costing mode other than 0 leads to the batches, and only what remains reaches the edit box.
void TfrmQueryStockWareInit::OpenDetail()
{
    if (!ownCompany())
        return;
    const QString ware = Link(lSelfID);
    if (ware.isEmpty() || Link(lNodeSum).toInt() > 0)
        return;
    if (StoreID == QLatin1String("%")) {
        stopBox(QStringLiteral("现在为所有仓库合计值, 请先选择某一仓库!"));
        // The picker reloads the list by itself. The edit stops here because the row held totals
        // and must be entered again for the chosen store.
        tbStockClick();
        return;
    }
    const int costing = Link(lCostingMode).toInt();
    // Such a ware keeps its stock in batches, so its total can't be typed in one box. The batch
    // list makes its own check of the books.
    if (costing != 0) {
        tbJobClick();
        return;
    }
    // The books may have been opened since the list was: asked again before the box opens.
    if (EntryOpen && !IsBeforeOpening())
        EntryOpen = false;
    if (!EntryOpen) {
        stopBox(QStringLiteral("系统期初建账已经完成，不能再修改期初了！"));
        // The bill button goes off as well, since all three change the opening stock.
        for (TTBItem* i : {tbAdd, tbEdit, tbBillMode})
            i->setEnabled(false);
        return;
    }
    const int row = MainGrid->Row();
    // Quantities come from the link fields and the price and amount from the grid cells. The
    // costing mode passed here is 0, as the others have left above.
    EditOpeningStockRow(ware, costing, StrToFloatDef0(Link(lQuantity)), StrToFloatDef0(Link(lReferQuantity)),
                        StrToFloatDef0(MainGrid->GetCellByColID(cPrice, row)), StrToFloatDef0(MainGrid->GetCellByColID(cAmount, row)));
}

// The box changes the figures and the serial list in place; if it is cancelled, nothing is saved.
// The row is then built from them with the form's own store and position, so StoreID must be a
// single store by now.
void TfrmQueryStockWareInit::EditOpeningStockRow(const QString& WareID, int CostingMode, double Qty, double RefQty, double Price,
                                                 double Amount)
{
    const bool strict = IsStrictSerialWare(WareID);
    QString list;
    // The stored serial numbers are read first, so the box shows them and the save sends the
    // complete list.
    GetSerialNoList(QStringLiteral("StockWare"), 0, StoreID, list, 0, FormCompany(), 0, QString(), WareID);
    double spare = 0;
    void* sizeColor = nullptr;
    if (!ShowCustomerPriceModify(QLatin1Char('P'), WareID, StoreID, Qty, RefQty, Price, Amount, spare, strict, list, sizeColor))
        return;
    TOpeningStockRow row;
    row.CostingMode = CostingMode;
    row.WareID = WareID;
    row.StoreID = StoreID;
    // An empty position stands for none chosen; "%" is a value for the form and isn't saved.
    row.PositionID = isAll(PositionID) ? QString() : PositionID;
    row.Quantity = Qty;
    row.ReferQuantity = RefQty;
    row.Price = Price;
    row.Amount = Amount;
    row.SerialText = list;
    const int result = SaveOpeningStockRow(FormCompany(), row);
    if (result >= 0) {
        // With the box unticked the grid keeps the old figures until the next reload, which spares
        // a wait after each row when many are typed.
        if (cbxThenRefresh->isChecked())
            PostRefresh();
        return;
    }
    // Negative results are refusals. The known ones get their own text, and the rest show the
    // number.
    switch (result) {
    case -130: stopBox(QStringLiteral("此种商品不可以使用参考数量功能！")); break;
    case -100: stopBox(QStringLiteral("期初建账已经完成，不能修改期初！")); break;
    case -52: stopBox(QStringLiteral("库存中已存在相同") + SerialNoWord + QStringLiteral("！")); break;
    case -3: stopBox(QStringLiteral("库存数量不能小于零！")); break;
    default: stopBox(QStringLiteral("系统操作数据库失败，错误代码") + QString::number(result)); break;
    }
}

void TfrmQueryStockWareInit::tbStockClick()
{
    if (!pickStore())
        return;
    // Runs before the reload because it can reset PositionID, which the query sends.
    followStore();
    PostRefresh();
}

void TfrmQueryStockWareInit::tbPositionClick()
{
    TBaseArray chosen;
    // With PosMode 0 the positions are picked in the context of the current store; with other
    // modes the context is empty.
    const QString context = services::ServerConfig(QStringLiteral("PosMode")).toInt() == 0 ? StoreID : QString();
    if (!SelectBasic(QLatin1Char('O'), QLatin1Char('0'), QString(), QStringLiteral("00000"), context, 0, sbAllButton, chosen, 0, {}, {}, {},
                     FormCompany())
        || chosen.empty())
        return;
    PositionID = isAll(chosen.front().SelfID) ? QStringLiteral("%") : chosen.front().SelfID.trimmed();
    LabelPos->setText(QStringLiteral("当前") + (PositionID == QLatin1String("%") ? QStringLiteral("全部") + PosName : chosen.front().LongName));
    PostRefresh();
}

// Opens the batches of the current ware. The checks go from the row to the store to the kind of
// ware, each with its own message, except for an empty row, which is ignored. It doesn't need open
// entry, as the batches may also just be looked at.
void TfrmQueryStockWareInit::tbJobClick()
{
    if (!ownCompany())
        return;
    const int row = MainGrid->Row();
    if (MainGrid->GetCellByColID(cName, row).trimmed().isEmpty())
        return;
    if (StoreID == QLatin1String("%")) {
        stopBox(QStringLiteral("当查看批次详情时，必须选择一个仓库！"));
        return;
    }
    if (MainGrid->GetCellByColID(cNo, row).contains(QStringLiteral(" ↓")) || Link(lNodeSum).toInt() > 0) {
        stopBox(QStringLiteral("不能查看某类商品的批次详情！"));
        return;
    }
    const int costing = Link(lCostingMode).toInt();
    // Mode 0 is the weighted average, which has no batches to list.
    if (costing == 0) {
        stopBox(QStringLiteral("该商品成本算法是加权平均法，不能查看批次！"));
        return;
    }
    // Books opened since the list was: the batch list only shows them.
    if (EntryOpen && !IsBeforeOpening()) {
        EntryOpen = false;
        for (TTBItem* i : {tbAdd, tbEdit, tbBillMode})
            i->setEnabled(false);
    }
    // The batch list is reached through a pointer that may not be set; the user is then told so
    // under the button's own name.
    if (!SelectWareStockBlockProc) {
        ShowNotAvailable(tbJob->text());
        return;
    }
    TStockBlockRecord block;
    // The mode letter follows EntryOpen as just checked: W lets the batches be changed, R only
    // shows them.
    SelectWareStockBlockProc(Link(lSelfID), StoreID, isAll(PositionID) ? QString() : PositionID, QString(), costing,
                             EntryOpen ? QLatin1Char('W') : QLatin1Char('R'), QLatin1Char('I'), FormCompany(), block);
    // Nothing can have changed in a read-only list, so it causes no reload.
    if (EntryOpen && cbxThenRefresh->isChecked())
        PostRefresh();
}

void TfrmQueryStockWareInit::tbBillModeClick()
{
    if (!ownCompany())
        return;
    // The callback may run after this form has been closed and deleted; the guarded pointer is
    // null then and the refresh is skipped.
    QPointer<TfrmQueryStockWareInit> self(this);
    ShowOpeningStockBill(QLatin1Char('P'), FormCompany(), [self](QWidget*) {
        if (self)
            self->PostRefresh();
    }, this);
}

void TfrmQueryStockWareInit::tbQueryClick()
{
    // The dialog works on a copy, so cancelling keeps the texts of the last search.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), texts, false))
        return;
    SearchTexts = texts;
    // A search covers all wares and not just the current class, so the form leaves the tree. The
    // list button is updated afterwards because the mode was changed in code.
    TreeMode = false;
    UpdateListButton();
    PostRefresh();
}

// Works for classes too, as only an empty row is turned away. The current class goes along with
// the ware.
void TfrmQueryStockWareInit::tbDistributionClick()
{
    const QString ware = Link(lSelfID);
    if (ware.isEmpty())
        return;
    if (!ShowWareStockDistributionProc) {
        ShowNotAvailable(tbDistribution->text());
        return;
    }
    ShowWareStockDistributionProc(ware, MainGrid->GetCellByColID(cName, MainGrid->Row()), QStringLiteral("I"), CurrentNodeID, FormCompany());
}

void TfrmQueryStockWareInit::tbBalanceClick()
{
    const QString ware = Link(lSelfID);
    if (ware.isEmpty())
        return;
    if (!ShowWarePositionDistribution) {
        ShowNotAvailable(tbBalance->text());
        return;
    }
    // StoreID is passed as it stands, so with all stores chosen it is "%".
    ShowWarePositionDistribution(StoreID, ware, MainGrid->GetCellByColID(cName, MainGrid->Row()), QStringLiteral("Init"), QString(),
                                 FormCompany());
}

// The sheet goes into the current store, so a single one must be chosen first. The user then
// confirms the question and picks a file; a cancelled file dialog gives an empty name and ends the
// import quietly.
void TfrmQueryStockWareInit::tbImportClick()
{
    TfrmBaseQueryForm::tbAddClick();
    if (isAll(StoreID)) {
        stopBox(QStringLiteral("必须先选择仓库再执行导入操作！"));
        return;
    }
    if (!AskYes(QStringLiteral("提示"), openingimport::QuestionText(SerialNoWord), QString(), QStringLiteral("question")))
        return;
    const QString filter = QStringLiteral("Microsof Excel 文件(*.xls *.xlsx)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    // The dialog runs through askModal, which gets the filter in the request and the real file
    // dialog as a function.
    const QString file =
        seam::askModal(req, [&] { return QVariant(QFileDialog::getOpenFileName(this, QString(), QString(), filter)); }).toString();
    if (!file.isEmpty())
        ImportSheetFile(file);
}

// Reads the sheet named Sheet1, imports its rows into the current store and position, and reports
// the outcome. Returns true only when the rows went in, and only then reloads.
bool TfrmQueryStockWareInit::ImportSheetFile(const QString& FileName)
{
    TSheet sheet;
    QString error;
    openingimport::TOutcome outcome;
    {
        // The inner block ends before the messages below, so the wait cursor is gone by the time a
        // box is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore
        {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        if (ReadSheet(FileName, QStringLiteral("Sheet1"), sheet, error)) {
            // The headings of the serial number and batch columns can be renamed in the system, so
            // the reader is given the words in use.
            const openingimport::TTerms terms{SerialNoWord, BatchIWord, BatchIIWord};
            outcome = openingimport::ImportRows(openingimport::ReadImportRows(sheet, terms), FormCompany(), StoreID,
                                                isAll(PositionID) ? QString() : PositionID);
        }
    }
    if (!error.isEmpty()) {
        stopBox(QStringLiteral("无法导入文件“%1”：\r\n").arg(QFileInfo(FileName).fileName()) + error);
        return false;
    }
    // A refusal is reported before a database failure because it can name the row at fault. Codes
    // other than -100 also get the line saying that no row was imported.
    if (outcome.RefusedCode < 0) {
        // Closed books refuse the first row: there is no row of the sheet to blame.
        const QString text = openingimport::RefusalText(outcome.RefusedCode, outcome.RefusedRow, SerialNoWord);
        stopBox(outcome.RefusedCode == -100 ? text : text + QStringLiteral("\r\n没有导入任何行。"));
        return false;
    }
    if (outcome.Failed) {
        stopBox(QStringLiteral("数据库操作失败！没有导入任何行。"));
        return false;
    }
    ShowMsg(QStringLiteral("提示"), openingimport::SummaryText(outcome), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    // Reloads whatever the refresh box says, since an import can change many rows at once.
    PostRefresh();
    return true;
}

void ShowStockWareInit(int RightModule, int Mode, const QString& Preset)
{
    auto* f = new TfrmQueryStockWareInit(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // CanShow closes the form when no store is picked, and closing deletes it. The pointer covers
    // a form already gone, and the visibility test one that is closed but not yet deleted.
    QPointer<TfrmQueryStockWareInit> alive(f);
    f->ShowQuery(RightModule, Preset, Preset.isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
    if (alive && alive->isVisible())
        ShowMdiChild(f);
}
