/*
 * Edits and saves one bill made of two goods grids, one whose goods leave stock and one whose
 * goods enter it: type 119 and 120 exchange bills and the type 135 assembly bill. The base form
 * knows a single MainGrid and a single Rows array, so ActivateGrid swaps both whenever the user or
 * a method turns to the other grid, and code that works on MainGrid depends on that swap having
 * been made. ShowBill leads to LoadBill, which lays out the form once, clears the head and then
 * either fills a stored bill through loadStored or starts an empty one. Edits run through CalcRow
 * and CalcTotals, which keep Total1 and Total2, one per grid; their difference is what an exchange
 * settles with the partner. SaveBill copies the cells into the row records and hands SaveSteps to
 * the common saving routine, which stores the master, the first grid's rows, the second grid's
 * rows and then the money rows.
 */
#include "uBill_Produce.h"
#include "uFileDialogs.h"
#include "uServerConfig.h"
#include "uSysPublic_BillTypes.h"
#include "uLocalSettings.h"
#include "uEntryProcs.h"
#include "uBillResult.h"
#include "uBillMessageBox.h"
#include "uBaseQueryForm.h"
#include "BillTypeKinds.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillCalc.h"
#include "uBillMultiPayMode.h"
#include "uBillPrintSteps.h"
#include "uBillRows.h"
#include "uBillSaveArgs.h"
#include "uBillSerials.h"
#include "uBillShortage.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uBillCellPickers.h"
#include "uPickerServices.h"
#include "uPrintTypes.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uSysPublic_Print.h"
#include "uToolbarItems.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// Head measures: lines of 24 pixels with controls of 22; labels 60 wide, edits 170.
constexpr int kLine = 24, kHigh = 22, kLabel = 60, kEdit = 170, kPair = 240;

// The administrator is recognised by the operator ID alone, not by a right, so the rules that
// exempt the administrator are decided by this one comparison.
bool isOperatorAdmin() { return GetOperatorID() == QLatin1String("00000"); }
// Item 41: the handler is the operator, for everyone but the administrator.
bool ownHandler() { return GetSysConfig(41) && !isOperatorAdmin(); }
// Doubles each apostrophe so that an ID can stand between the quotes of an SQL literal: A'1
// becomes A''1. The argument is taken by value, so the caller's string stays as it was.
QString quoted(QString v) { return v.replace(QLatin1Char('\''), QStringLiteral("''")); }
double number(const QLineEdit* e) { return StrToFloatDef0(e->text().trimmed()); }
// The account set's decimals of each value kind.
TKindDecimals kindDecimals() { return TKindDecimals{QtyDecimals, PriceDecimals, SumDecimals, DiscountDecimals, TaxDecimals}; }

// Hands the head's events to the form.
class THeadFilter : public QObject
{
public:
    // The form is the filter's QObject parent, so Qt deletes the filter with the form and the
    // plain pointer to the form needs no release of its own.
    explicit THeadFilter(TfrmBillProduce* Form) : QObject(Form), m_form(Form) {}
    bool eventFilter(QObject* o, QEvent* e) override { return m_form->HeadEvent(o, e); }

private:
    TfrmBillProduce* m_form;
};

} // namespace

// Builds the two-grid form on top of the single-grid base. The order matters: the filter comes
// before the head and money edits that install it, and the second grid copies the first one's
// handlers before wireGrid replaces some of them on both. Texts that depend on the bill type are
// left to setupForType, because the type is not known here.
TfrmBillProduce::TfrmBillProduce(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillProduce"));
    // Created before layHead and layMoney, which install this object on every edit they make.
    m_headFilter = new THeadFilter(this);
    // The base's grid is the first; the second sits below it, half and half.
    MainGrid1 = MainGrid;
    MainGrid1->setObjectName(QStringLiteral("MainGrid1"));
    MainGrid1->Name = QStringLiteral("MainGrid1");
    MainGrid1->Tag = 11;
    MainGrid1->setToolTip(QStringLiteral("明细数据1"));
    auto* lay = qobject_cast<QVBoxLayout*>(pnlClient->layout());
    Splitter1 = new QSplitter(Qt::Vertical, pnlClient);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The first grid leaves the panel's layout before it becomes the splitter's child. The
    // splitter then takes index 0 of that layout with stretch 1, so the two grids together fill
    // the space the single grid had.
    lay->removeWidget(MainGrid1);
    Splitter1->addWidget(MainGrid1);
    MainGrid2 = new TStringExGrid(Splitter1);
    MainGrid2->setObjectName(QStringLiteral("MainGrid2"));
    MainGrid2->Name = QStringLiteral("MainGrid2");
    MainGrid2->Tag = 12;
    MainGrid2->setToolTip(QStringLiteral("明细数据2"));
    Splitter1->addWidget(MainGrid2);
    lay->insertWidget(0, Splitter1, 1);
    // The inactive grid's records get the same length as the active ones, so a row index that is
    // valid for one array is valid for the other when ActivateGrid swaps them.
    m_otherRows.assign(Rows.size(), TBillDetailRecord{});
    MainGrid2->SetRowCount(MainGrid1->RowCount());
    // The second grid answers as the first: editing, keys, menus, entering.
    MainGrid2->OnEditing = MainGrid1->OnEditing;
    // These are copies taken now: a handler given to MainGrid1 after this point does not reach
    // MainGrid2, which is why wireGrid is called for each grid separately.
    MainGrid2->OnEdited = MainGrid1->OnEdited;
    MainGrid2->OnClickMenuEvent = MainGrid1->OnClickMenuEvent;
    MainGrid2->AutoNext = true;
    MainGrid2->SetOptions(MainGrid2->Options() | goTabs);
    // Each grid's menu works on that grid (its rows, its ware's linked queries), shown where it
    // was asked for.
    for (TStringExGrid* g : {MainGrid1, MainGrid2}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // Drops the connections of this signal that have the form as receiver. A menu handler of
        // the base would otherwise run beside the new one and show the menu a second time.
        disconnect(g, &QWidget::customContextMenuRequested, this, nullptr);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            // The grid is activated before the menu opens, because the menu's commands read
            // MainGrid and Rows and would otherwise act on the grid used before. A right click
            // does not have to move the focus, so OnEnter cannot be relied on for this.
            ActivateGrid(g);
            InputControl = g;
            GridPopupMenu->popup(g->mapToGlobal(p));
        });
    }
    wireGrid(MainGrid1);
    wireGrid(MainGrid2);
    layHead();
    layMoney();
    // The serial numbers of a row (F5): which grid's goods leave stock decides their direction.
    mnOrderNo = GridPopupMenu->addAction(QStringLiteral("商品") + (SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord));
    mnOrderNo->setObjectName(QStringLiteral("mnOrderNo"));
    mnOrderNo->setShortcut(QKeySequence(Qt::Key_F5));
    // The action is added to the form as well as to the menu, so that F5 works while the menu is
    // closed.
    addAction(mnOrderNo);
    connect(mnOrderNo, &QAction::triggered, this, [this] { mnOrderNoClick(); });
    if (QAction* base = GridPopupMenu->findChild<QAction*>(QStringLiteral("nMenuSerialNo")))
        base->setVisible(false);
    // The findChild call above reaches an action owned by the menu; this loop also reaches one
    // that was merely added to the menu and has another owner. Either way the serial number entry
    // made here is the one that stays visible.
    for (QAction* a : GridPopupMenu->actions())
        if (a->objectName() == QLatin1String("nMenuSerialNo"))
            a->setVisible(false);
    nMoreUnitQtyInput->setVisible(false);
    QAction* pickWare = GridPopupMenu->addAction(QStringLiteral("选择商品"));
    pickWare->setObjectName(QStringLiteral("nPickWare"));
    connect(pickWare, &QAction::triggered, this, [this] { PickWaresIntoRows(QLatin1Char('S'), QLatin1Char('0'), 0); });
    // Toolbar: the allocation buttons, the account lines, save and draft.
    tbStuffAllot = new TTBItem(this, QStringLiteral("tbStuffAllot"), QStringLiteral("原料分配"));
    tbStuffAllot->SetHint(QStringLiteral("注意：该功能只按原料单价相同来分配"));
    TBToolbar1->insertAction(tbAutoAssign, tbStuffAllot);
    connect(tbStuffAllot, &QAction::triggered, this, [this] { tbStuffAllotClick(); });
    tbAutoAssign->setText(QStringLiteral("自动合计"));
    tbAutoAssign->SetHint(QStringLiteral("入库商品只为一个时计算"));
    tbAutoAssign->setVisible(false);
    connect(tbAutoAssign, &QAction::triggered, this, [this] { tbAutoAssignClick(); });
    tbAccount->SetHint(QStringLiteral("查看本张单据产生的科目变化详情"));
    connect(tbAccount, &QAction::triggered, this, [this] { tbAccountClick(); });
    // SaveBill answers 1 for a posted bill and 2 for a stored draft, so each button compares with
    // its own success code; 0 means nothing was saved and the focus stays put. SubMode D marks a
    // posted bill, which neither button saves again.
    connect(tbSave, &QAction::triggered, this, [this] {
        if (SubMode != QLatin1Char('D') && SaveBill(0) == 1)
            FocusFirstHeaderEdit();
    });
    connect(tbDraft, &QAction::triggered, this, [this] {
        if (SubMode != QLatin1Char('D') && SaveBill(1) == 2)
            FocusFirstHeaderEdit();
    });
    for (TTBItem* i : tbInputBill->Items())
        i->setVisible(false);
    tbInputBill->setVisible(false);
    // The grid commands work on the grid last entered; without one they say so. The HTML export
    // always writes the first grid.
    auto rewire = [this](QAction* Action, const QString& Message, std::function<void()> Run) {
        // The earlier connection to the form goes first, so a click runs the command once.
        // NeedGrid then makes the last entered grid the active one before Run, or shows the
        // message and leaves Run uncalled.
        disconnect(Action, &QAction::triggered, this, nullptr);
        connect(Action, &QAction::triggered, this, [this, Message, Run] {
            if (NeedGrid(Message))
                Run();
        });
    };
    rewire(tbSetup, QStringLiteral("请先选择表格再点配置！"), [this] { tbSetupClick(); });
    rewire(tbFind, QStringLiteral("请先选择表格再点查找！"), [this] { tbFindClick(); });
    rewire(tbFiltrate, QStringLiteral("请先选择表格再点过滤！"), [this] { tbFiltrateClick(); });
    rewire(mSaveToDoc, QStringLiteral("请先选择表格再点导出！"), [this] { mSaveToDocClick(); });
    rewire(mSaveToExcel, QStringLiteral("请先选择表格再点导出！"), [this] { mSaveToExcelClick(); });
    rewire(tbExport, QStringLiteral("请先选择表格再点导出！"), [this] { mSaveToExcelClick(); });
    rewire(nExcelToInput, QStringLiteral("请先选择表格再点导入！"), [this] { nExcelToInputClick(); });
    // The memos of the partner and of the first grid's current ware, to read.
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    // The stock views work on the grid last entered (the shortage view) or on both grids.
    disconnect(tbCheckQty, &QAction::triggered, this, nullptr);
    connect(tbCheckQty, &QAction::triggered, this, [this] { tbCheckQtyClick(); });
    disconnect(tbQuantityCol, &QAction::triggered, this, nullptr);
    connect(tbQuantityCol, &QAction::triggered, this, [this] { tbQuantityColClick(); });
    disconnect(mSaveToHTML, &QAction::triggered, this, nullptr);
    connect(mSaveToHTML, &QAction::triggered, this, [this] { mSaveToHTMLClick(); });
    // Printing: the bill saved first under items 46 and 48, the shop's record, and the partner's
    // receivables around this bill as "应收应付".
    WireBillPrinting(
        this, [this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); },
        [this] {
            // After a bill has been saved for printing, ID 0 makes LoadBill start an empty bill of
            // the same type. The saving flag given at the end of this call is the same one that
            // SaveSteps hands to the saving routine, so both see whether a save belongs to a
            // print.
            LoadBill(BillType, 0, QLatin1Char('B'));
            FocusFirstHeaderEdit();
        },
        &SavingForPrint);
    // The shared holder can be copied into the print hook, which a unique_ptr captured directly
    // could not. It keeps the partner's data set alive after the hook returns, because the print
    // menu receives only a plain pointer to it.
    m_receivable = std::make_shared<std::unique_ptr<TClientDataSet>>();
    if (auto* pm = dynamic_cast<TPrintPopupMenu*>(PrintPopupMenu)) {
        // Wraps the hook installed by WireBillPrinting: that one runs first, and its refusal
        // cancels the print. The partner's data set is then read with the open amount and the
        // whole difference. With Total2 1000, Total1 800, 150 paid and 10 discount, the difference
        // is 200 and the open amount 40.
        pm->OnBeforePrint = [this, before = pm->OnBeforePrint, kept = m_receivable](TPrintPopupMenu* Menu) {
            if (before && !before(Menu))
                return false;
            // The ware IDs are written into column 1 of each grid's linked grid, for rows that
            // exist in both the records and the link. RowsOf finds the records of either grid
            // without activating it.
            for (TStringExGrid* g : {MainGrid1, MainGrid2}) {
                TBillRows& rows = RowsOf(g);
                if (TStringExGridCore* link = g->LinkGrid())
                    for (int r = 1; r < std::min(int(rows.size()), link->RowCount()); ++r)
                        if (!rows[size_t(r)].WareID.isEmpty())
                            link->SetCells(1, r, rows[size_t(r)].WareID);
            }
            // What this bill settles with the partner: the exchange difference.
            const double total = Total2 - Total1;
            *kept = GetClientReceivableDataSet(ClientID, BillType, BillID, total - number(money_edit) - number(Preferential_Edit), total);
            if (*kept)
                Menu->PrintDataSets.append(TPrintDataSet{kept->get(), QStringLiteral("应收应付")});
            return true;
        };
    }
}

// Gives one grid its entering, button, double click, key and selection handlers. Each closure
// captures its own grid, and those that work through MainGrid activate it first, so the same code
// serves both grids. It must be called once per grid, after the handlers shared with the first
// grid have been copied.
void TfrmBillProduce::wireGrid(TStringExGrid* Grid)
{
    // ActivateGrid comes first because MainGridEnter is the base's handler and works on MainGrid.
    // LastInputControl is set last, so the entered grid is what remains recorded.
    Grid->OnEnter = [this, Grid] {
        ActivateGrid(Grid);
        MainGridEnter();
        LastInputControl = Grid;
    };
    Grid->SetDrawFooter(true);
    // A cell's button or a double click: the ware, the batch, the serial numbers, the store.
    auto cellAction = [this, Grid](QObject*) {
        // Activation must precede RowsOf. The swap exchanges the contents of the two arrays, so a
        // reference taken before it would denote the other grid's records afterwards.
        ActivateGrid(Grid);
        const int col = Grid->GetCurColID(), row = Grid->Row();
        TBillRows& rows = RowsOf(Grid);
        const bool hasWare = row > 0 && row < int(rows.size()) && !rows[size_t(row)].WareID.isEmpty();
        // Tested before the read-only check on purpose: mnOrderNoClick opens the serial numbers
        // for viewing when the bill is not being edited. For a strict-serial ware the quantity
        // cell leads there as well, because its quantity is the count of those numbers.
        if ((col == BillColQuantity && hasWare && rows[size_t(row)].StrictSerial == 1) || col == BillColSerial) {
            mnOrderNoClick();
            return;
        }
        if (EditMode == QLatin1Char('I') || Grid->ReadOnly())
            return;
        // The cell's column decides which picker opens. The price picker needs edit mode and right
        // 413, and the position and colour or size pickers need a ware in the row. The production
        // date opens the batch choice only with a ware, while the batch number cell calls it in
        // any case and leaves the empty row to ChooseRowBatch.
        if (col == BillColCode || col == BillColName)
            PickWaresIntoRows(QLatin1Char('S'), QLatin1Char('0'), 0);
        else if (col == BillColPrice && EditMode == QLatin1Char('E') && CheckRight(413, 1, false))
            nSelectPresetPriceClick();
        else if (col == BillColBlockNumber || (col == BillColProduceDate && hasWare))
            ChooseRowBatch();
        else if (col == BillColUnit)
            nSelectWareUnitClick();
        else if (col == BillColPositOut && hasWare) {
            if (PickRowPosition(Grid, rows, row, RowStore(Grid, rows[size_t(row)]), BillType, QLatin1Char('0'), QString(),
                                quint16(PickerOptions | 5), Grid == MainGrid1)) {
                // OldCellText takes the picked text, so a later comparison of the cell with it
                // finds no typed change. The same three steps follow a position looked up by
                // typing.
                OldCellText = Grid->GetCellByColID(BillColPositOut, row);
                Modified = true;
                GotoNextEntryColumn(Grid);
            }
        } else if (col == BillColColorSize && hasWare) {
            // With ColourOrSizeRows each colour or size has a row of its own, and several choices
            // spread over the following rows. Otherwise colour and size belong together in the one
            // row.
            if (ColourOrSizeRows())
                PickRowColourOrSize(Grid, QLatin1Char('0'), QString(), quint16(PickerOptions | 39), true);
            else
                PickColorSize(Grid, QLatin1Char('0'), QString());
        }
        else if (col == BillColStock && PickRowPlace(Grid, rows, row, QLatin1Char('K'), QLatin1Char('0'), QString(), quint16(PickerOptions | 7))) {
            Modified = true;
            GotoNextEntryColumn(Grid);
        }
    };
    Grid->OnButtonClick = cellAction;
    // A double click has no button object to pass. The action ignores its argument, so a null
    // pointer does.
    Grid->OnDblClick = [cellAction] { cellAction(nullptr); };
    // Setting Key to 0 marks the key as used; leaving it lets the grid go on with its own
    // handling. A plain Tab is answered before the read-only test, so moving between cells also
    // works in a bill that is only viewed.
    Grid->OnKeyDown = [this, Grid, cellAction](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Tab && !(Shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
            ActivateGrid(Grid);
            MoveToNextEntryCell();
            Key = 0;
            return;
        }
        if (EditMode == QLatin1Char('I') || Grid->ReadOnly())
            return;
        ActivateGrid(Grid);
        if (Key == Qt::Key_Insert && (Shift & Qt::ControlModifier)) {
            Key = 0;
            PickWaresIntoRows(QLatin1Char('A'), QLatin1Char('0'), 0);
            return;
        }
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return;
        const int col = Grid->GetCurColID(), row = Grid->Row();
        TBillRows& rows = RowsOf(Grid);
        if (col == BillColQuantity && row > 0 && row < int(rows.size()) && rows[size_t(row)].StrictSerial == 1
            && !rows[size_t(row)].WareID.isEmpty()) {
            // Enter on a strict-serial quantity opens the serial numbers instead of an editor, and
            // the cursor moves on afterwards even when the dialog was cancelled.
            Key = 0;
            mnOrderNoClick();
            GotoNextEntryColumn(Grid);
            return;
        }
        // Enter on the first grid's store cell: a blank cell acts as its button, a typed one
        // looks the store up by name.
        if (col == BillColStock && Grid == MainGrid1 && row > 0 && row < int(rows.size())) {
            // The open cell editor must be committed before the cell is read, or the text just
            // typed would be missed and the previous content looked up.
            CommitGridEdit();
            const QString typed = Grid->GetCellByColID(col, row).trimmed();
            Key = 0;
            if (typed.isEmpty()) {
                cellAction(nullptr);
                return;
            }
            if (PickRowPlace(Grid, rows, row, QLatin1Char('K'), QLatin1Char('2'), typed, quint16(PickerOptions | 5))) {
                Modified = true;
                GotoNextEntryColumn(Grid);
            }
            return;
        }
        // Enter on a position or colour/size cell: a blank cell acts as its button, a typed one
        // looks its text up.
        if ((col == BillColPositOut || col == BillColColorSize) && row > 0 && row < int(rows.size())
            && !rows[size_t(row)].WareID.isEmpty()) {
            CommitGridEdit();
            const QString typed = Grid->GetCellByColID(col, row).trimmed();
            // Mode 0 opens the whole choice for a blank cell, mode 2 looks the typed text up. Both
            // ways pass the same text on, which is simply empty in the first case.
            const QChar mode = typed.isEmpty() ? QLatin1Char('0') : QLatin1Char('2');
            Key = 0;
            if (col == BillColColorSize && ColourOrSizeRows())
                PickRowColourOrSize(Grid, mode, typed, quint16(PickerOptions | (typed.isEmpty() ? 39 : 37)), true);
            else if (col == BillColColorSize)
                PickColorSize(Grid, mode, typed);
            else if (PickRowPosition(Grid, rows, row, RowStore(Grid, rows[size_t(row)]), BillType, mode, typed,
                                     quint16(PickerOptions | 5), Grid == MainGrid1)) {
                OldCellText = Grid->GetCellByColID(BillColPositOut, row);
                Modified = true;
                GotoNextEntryColumn(Grid);
            }
            return;
        }
        if (col != BillColCode && col != BillColName)
            return;
        CommitGridEdit();
        const QString typed = Grid->GetCellByColID(col, row).trimmed();
        // The look-up runs only for a text that is not blank and differs from what the cell held
        // before. In the other cases Key is left alone, so Enter keeps its normal meaning in the
        // grid and an unchanged row is not picked again. Filter kind 1 goes with the code column,
        // 2 with the name column.
        if (row > 0 && row < int(rows.size()) && !typed.isEmpty() && typed != OldCellText.trimmed()) {
            Key = 0;
            PickWaresIntoRows(QLatin1Char('S'), col == BillColCode ? QLatin1Char('1') : QLatin1Char('2'), col);
        }
    };
    // The quantity of a strict-serial ware is the count of its serial numbers: not typed.
    Grid->OnSelectCell = [this, Grid, chained = Grid->OnSelectCell](int ACol, int ARow, bool& CanSelect) {
        // The former handler was captured when this one was created, so it still runs and can
        // refuse the cell before the quantity rule is applied.
        if (chained)
            chained(ACol, ARow, CanSelect);
        const int pos = Grid->IndexOfColID(BillColQuantity);
        TBillRows& rows = RowsOf(Grid);
        if (pos < 0 || !CanEditGrid || Grid->ReadOnly() || ARow < 1 || ARow >= int(rows.size()))
            return;
        // The read-only flag belongs to the whole column, so it is set anew at each selection to
        // suit the row being entered. Selecting a strict-serial row locks the quantity column, and
        // selecting an empty row next unlocks it. When the grid may not be edited the early return
        // leaves the flag untouched.
        Grid->GridCols()->Items(pos)->SetReadOnly(!rows[size_t(ARow)].WareID.isEmpty() && rows[size_t(ARow)].StrictSerial == 1);
    };
}

// Makes a grid the one the base works on. Rows and MainGrid change together, and code that sets
// one without the other would write one grid's figures into the other grid's records. RowsOf,
// Rows1 and Rows2 are the way to a given grid's records whichever grid is active.
void TfrmBillProduce::ActivateGrid(TStringExGrid* Grid)
{
    // Activating the active grid does nothing. A second swap here would attach the records to the
    // wrong grid.
    if (Grid == MainGrid)
        return;
    // The edit under way belongs to the grid being left.
    CommitGridEdit();
    // Only the contents change places, so references to Rows or m_otherRows held across this call
    // point at the other grid's records afterwards. Take such references after activating.
    std::swap(Rows, m_otherRows);
    MainGrid = Grid;
    InputControl = Grid;
}

// Places the head controls at fixed positions in steps of kPair. The handler's label starts at 2 ×
// 240 = 480 and its edit at 480 + 60 + 2 = 542; with a width of 170 the edit ends at 712, 8 pixels
// before the next pair at 720. The object names given here are the ones HeadEdit searches by.
void TfrmBillProduce::layHead()
{
    pnlHead = new QWidget(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    auto label = [this](QLabel*& l, const char* name, const QString& text, int x, int y) {
        l = new QLabel(text, pnlHead);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, kLabel, kHigh);
    };
    auto edit = [this](QLineEdit*& e, const char* name, int x, int y, int w = kEdit) {
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, kHigh);
        e->installEventFilter(m_headFilter);
        // The textEdited signal comes from typing and not from setText, so filling the head from a
        // stored bill does not mark the bill as changed. Code that sets a text on the user's
        // behalf sets Modified itself.
        connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
    };
    // Line 1: partner, first store, handler, department; line 2: second store, summary, comment;
    // line 3: exchange type and limit, default discount and tax rate; line 4: the memo, on demand.
    label(Client_Label, "Client_Label", QStringLiteral("换货单位"), 0, 0);
    edit(Client_Edit, "Client_Edit", kLabel + 2, 0);
    label(Panel7, "Panel7", QStringLiteral("发货仓库"), kPair, 0);
    edit(stock_edit, "stock_edit", kPair + kLabel + 2, 0);
    label(Panel3, "Panel3", QStringLiteral("经手人"), 2 * kPair, 0);
    edit(person_edit, "person_edit", 2 * kPair + kLabel + 2, 0);
    label(Label7, "Label7", QStringLiteral("部　门"), 3 * kPair, 0);
    edit(project_edit, "project_edit", 3 * kPair + kLabel + 2, 0);
    label(Panel5, "Panel5", QStringLiteral("入货仓库"), 0, kLine);
    edit(end_stock_edit, "end_stock_edit", kLabel + 2, kLine);
    label(Panel6, "Panel6", QStringLiteral("摘　要"), kPair, kLine);
    edit(base_edit, "base_edit", kPair + kLabel + 2, kLine);
    label(Panel4, "Panel4", QStringLiteral("附加说明"), 2 * kPair, kLine);
    edit(comment_edit, "comment_edit", 2 * kPair + kLabel + 2, kLine);
    label(PanelSubject, "PanelSubject", QStringLiteral("差额对应科目"), 3 * kPair, kLine);
    edit(MarginAcc_edit, "MarginAcc_edit", 3 * kPair + kLabel + 2, kLine);
    label(lblChangeType, "lblChangeType", QStringLiteral("换货类型"), 0, 2 * kLine);
    cbxChangeType = new QComboBox(pnlHead);
    cbxChangeType->setObjectName(QStringLiteral("cbxChangeType"));
    cbxChangeType->addItems({QStringLiteral("正常换货"), QStringLiteral("损坏换货")});
    cbxChangeType->setGeometry(kLabel + 2, 2 * kLine, kEdit, kHigh);
    label(lblChangeSumTo, "lblChangeSumTo", QStringLiteral("换货限额："), kPair, 2 * kLine);
    label(edtChangeSumTo, "edtChangeSumTo", QStringLiteral("0"), kPair + kLabel + 2, 2 * kLine);
    label(lbl_DefDiscount, "lbl_DefDiscount", QStringLiteral("整单折扣"), 2 * kPair, 2 * kLine);
    edit(edt_DefDiscount, "edt_DefDiscount", 2 * kPair + kLabel + 2, 2 * kLine);
    label(lbl_DefTaxRate, "lbl_DefTaxRate", QStringLiteral("默认税率"), 3 * kPair, 2 * kLine);
    edit(edt_DefTaxRate, "edt_DefTaxRate", 3 * kPair + kLabel + 2, 2 * kLine);
    sbShowMemo = new QToolButton(pnlHead);
    sbShowMemo->setObjectName(QStringLiteral("sbShowMemo"));
    sbShowMemo->setText(QStringLiteral("备注"));
    sbShowMemo->setCheckable(true);
    sbShowMemo->setGeometry(4 * kPair, kLine, kLabel, kHigh);
    label(lbl_MemoOne, "lbl_MemoOne", QStringLiteral("备　　注"), 0, 3 * kLine);
    edit(edt_MemoOne, "edt_MemoOne", kLabel + 2, 3 * kLine, 3 * kPair - kLabel - 2 + kEdit);
    // Date and number belong to the base's own panel, but they need the same remembering of the
    // entry text and the same leaving rules, so they share the filter.
    edtBillDate->installEventFilter(m_headFilter);
    edtBillNumber->installEventFilter(m_headFilter);
    // The labels that open their record.
    for (QLabel* l : {Client_Label, Panel3, Panel7, Panel5}) {
        l->installEventFilter(m_headFilter);
        l->setCursor(Qt::PointingHandCursor);
    }
    PanelSubject->hide();
    MarginAcc_edit->hide();
    lbl_MemoOne->hide();
    edt_MemoOne->hide();
    // Room for three lines: 4 × 240 + 60 + 20 = 1040 pixels wide and 72 high. The memo button
    // starts at 960 and ends at 1020, so it lies within this width.
    pnlHead->setMinimumSize(4 * kPair + kLabel + 20, 3 * kLine);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout())) {
        top->addWidget(pnlHead);
        top->addStretch(1);
    }
    // The toggled signal also fires for setChecked, so loadStored opens the memo line of a bill
    // that has a memo, and clearHead closes it, through this one handler. The panel grows from 72
    // to 96 pixels with the fourth line.
    connect(sbShowMemo, &QToolButton::toggled, this, [this](bool on) {
        lbl_MemoOne->setVisible(on);
        edt_MemoOne->setVisible(on);
        pnlHead->setMinimumHeight((on ? 4 : 3) * kLine);
    });
    // Unlike textEdited, this signal also fires when the index is set by code. Loading therefore
    // marks the bill as changed, and LoadBill resets Modified at its end.
    connect(cbxChangeType, &QComboBox::currentIndexChanged, this, [this] { Modified = true; });
}

// Builds the row of payment controls beneath the grids. Its edits use the same filter as the head
// edits, and the account label has it too, because a double click on that label selects cash.
// setupForType decides later whether the row's controls are shown.
void TfrmBillProduce::layMoney()
{
    // Under the grids: the pay account (one or several), the amount, the discount, the difference.
    pnlMoney = new QWidget(pnlClientBottom);
    pnlMoney->setObjectName(QStringLiteral("pnlMoney"));
    auto* row = new QHBoxLayout(pnlMoney);
    row->setContentsMargins(4, 2, 4, 2);
    auto label = [this, row](QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, pnlMoney);
        l->setObjectName(QString::fromLatin1(name));
        row->addWidget(l);
    };
    auto edit = [this, row](QLineEdit*& e, const char* name, int w) {
        e = new QLineEdit(pnlMoney);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(w);
        e->installEventFilter(m_headFilter);
        connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
        row->addWidget(e);
    };
    label(Panel16, "Panel16", QStringLiteral("付款账户"));
    Panel16->installEventFilter(m_headFilter);
    edit(account_edit, "account_edit", kEdit);
    sbMultiPay = new QToolButton(pnlMoney);
    sbMultiPay->setObjectName(QStringLiteral("sbMultiPay"));
    sbMultiPay->setText(QStringLiteral("多账户"));
    sbMultiPay->setToolTip(QStringLiteral("多账户支付方式"));
    row->addWidget(sbMultiPay);
    connect(sbMultiPay, &QToolButton::clicked, this, [this] { sbMultiPayClick(); });
    label(panel17, "panel17", QStringLiteral("实付金额"));
    edit(money_edit, "money_edit", 100);
    label(lblPreferential, "lblPreferential", QStringLiteral("优惠金额"));
    edit(Preferential_Edit, "Preferential_Edit", 100);
    label(lblMarginTotal, "lblMarginTotal", QStringLiteral("换货差额"));
    label(edtMarginTotal, "edtMarginTotal", QStringLiteral("0"));
    edtMarginTotal->setMinimumWidth(80);
    row->addStretch(1);
    if (auto* bottom = qobject_cast<QBoxLayout*>(pnlClientBottom->layout()))
        bottom->insertWidget(0, pnlMoney, 1);
}

// Finds an edit of this form by object name, ignoring case, and leaves unknown names to the base.
// A renamed control would no longer be found by callers that pass the old name.
QLineEdit* TfrmBillProduce::HeadEdit(const QString& Name) const
{
    for (QLineEdit* e : {Client_Edit, stock_edit, end_stock_edit, person_edit, MarginAcc_edit, project_edit, base_edit, comment_edit,
                         edt_MemoOne, edt_DefDiscount, edt_DefTaxRate, account_edit, money_edit, Preferential_Edit})
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return TfrmBaseBillForm::HeadEdit(Name);
}

// ---- showing and loading ----------------------------------------------------------------------------

void TfrmBillProduce::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    // The first grid has to be active before the base shows the bill, because the base lays out
    // and fills whatever MainGrid is at that moment.
    ActivateGrid(MainGrid1);
    BillType = Type;
    SetupPending = true;
    // Starts as false and is set to true only by a load that came to its end. A bill that could
    // not be read therefore leaves it false, and the form closes below.
    KeepOpen = false;
    ShowBillByMode(Type, ID, Mode, Sub);
    if (KeepOpen && EditMode == QLatin1Char('E'))
        SetEditState(false);
    MainGrid1->SetReadOnly(EditMode == QLatin1Char('I'));
    MainGrid2->SetReadOnly(EditMode == QLatin1Char('I'));
    FocusFirstHeaderEdit();
    // The close is queued because the caller still uses the form: openProduceForm shows it in the
    // main window after this method returns. With deletion on close, the form should go only once
    // control is back in the event loop.
    if (!KeepOpen)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// Fits the form to the bill type: second grid's columns, titles, captions, and which controls are
// visible. LoadBill calls it once per ShowBill, while SetupPending is set, so later reloads in the
// same window keep the layout. The first grid has been laid out by the base by then.
void TfrmBillProduce::setupForType()
{
    // The second grid is laid out as the base laid out the first, with its own tag.
    InitBillGrid(MainGrid2, Rows2(), BillType, GridKind, OnSetupColumns, OnColumnsReady, nullptr, false);
    // A column that the grid does not have gives a negative position and is passed over, so
    // captions can be set without knowing which columns are configured.
    auto caption = [](TStringExGrid* g, int ColID, const QString& Text) {
        if (const int pos = g->IndexOfColID(ColID); pos >= 0)
            g->GridCols()->Items(pos)->SetCaption(Text);
    };
    auto editable = [](TStringExGrid* g, int ColID) {
        if (const int pos = g->IndexOfColID(ColID); pos >= 0)
            g->GridCols()->Items(pos)->SetReadOnly(false);
    };
    // This one flag shows or hides the partner, exchange and money controls. Later code tests
    // their visibility instead of the bill type, for instance CalcTotals for the account and
    // StoreFurtherRows for the discount.
    const bool ex = exchange();
    for (QWidget* w : {static_cast<QWidget*>(Client_Label), static_cast<QWidget*>(Client_Edit), static_cast<QWidget*>(lblChangeType),
                       static_cast<QWidget*>(cbxChangeType), static_cast<QWidget*>(lblChangeSumTo),
                       static_cast<QWidget*>(edtChangeSumTo), static_cast<QWidget*>(lblMarginTotal),
                       static_cast<QWidget*>(edtMarginTotal)})
        w->setVisible(ex);
    for (QWidget* w : {static_cast<QWidget*>(Panel16), static_cast<QWidget*>(account_edit), static_cast<QWidget*>(panel17),
                       static_cast<QWidget*>(money_edit), static_cast<QWidget*>(sbMultiPay), static_cast<QWidget*>(lblPreferential),
                       static_cast<QWidget*>(Preferential_Edit), static_cast<QWidget*>(lbl_DefDiscount),
                       static_cast<QWidget*>(edt_DefDiscount), static_cast<QWidget*>(lbl_DefTaxRate),
                       static_cast<QWidget*>(edt_DefTaxRate)})
        w->setVisible(ex);
    pnlClientBottom->setVisible(true);
    QString title;
    if (BillType == 119) {
        title = QStringLiteral("进 货 换 货 单");
        Panel7->setText(QStringLiteral("换出仓库"));
        Panel5->setText(QStringLiteral("换入仓库"));
        caption(MainGrid1, BillColQuantity, QStringLiteral("换出数量"));
        caption(MainGrid2, BillColQuantity, QStringLiteral("换入数量"));
        Panel16->setText(QStringLiteral("付款账户"));
        panel17->setText(QStringLiteral("实付金额"));
        // This caption is also data: ApplyPick looks for 应付 in it and turns the sign of the
        // partner's balances round when it is there. A changed wording would change the figures
        // shown.
        lblReceive->setText(QStringLiteral("应付款"));
        lblPreReceive->setText(QStringLiteral("预付款"));
        editable(MainGrid2, BillColProduceDate);
        editable(MainGrid2, BillColBlockNumber);
    } else if (BillType == 120) {
        title = QStringLiteral("销 售 换 货 单");
        Panel7->setText(QStringLiteral("换入仓库"));
        Panel5->setText(QStringLiteral("换出仓库"));
        caption(MainGrid1, BillColQuantity, QStringLiteral("换入数量"));
        caption(MainGrid2, BillColQuantity, QStringLiteral("换出数量"));
        // The payment right tested further down is chosen by comparing this very text: 171 for
        // 收款账户 and 172 for anything else. The caption must therefore be set before that test.
        Panel16->setText(QStringLiteral("收款账户"));
        panel17->setText(QStringLiteral("实收金额"));
        lblReceive->setText(QStringLiteral("应收款"));
        lblPreReceive->setText(QStringLiteral("预收款"));
        editable(MainGrid1, BillColProduceDate);
        editable(MainGrid1, BillColBlockNumber);
    } else {
        QString name;
        GetBillTypeName(BillType, name);
        title = name.isEmpty() ? QStringLiteral("生产组装单") : name;
        Panel7->setText(QStringLiteral("发货仓库"));
        Panel5->setText(QStringLiteral("入货仓库"));
        const QStringList one = {QStringLiteral("商品编号"), QStringLiteral("出库商品"), QStringLiteral("出库数量"),
                                 QStringLiteral("成本单价"), QStringLiteral("成本金额")};
        const QStringList two = {QStringLiteral("商品编号"), QStringLiteral("入库商品"), QStringLiteral("入库数量"),
                                 QStringLiteral("成本单价"), QStringLiteral("成本金额")};
        // The three lists run in parallel, so the caption at index i belongs to the column at
        // index i. Code, name, quantity, price and amount must keep the same order in all of them.
        const int cols[] = {BillColCode, BillColName, BillColQuantity, BillColPrice, BillColSumTo};
        for (int i = 0; i < 5; ++i) {
            caption(MainGrid1, cols[i], one[i]);
            caption(MainGrid2, cols[i], two[i]);
        }
        editable(MainGrid2, BillColProduceDate);
        editable(MainGrid2, BillColBlockNumber);
        // Without a partner the store, the handler and the department move one place left.
        Panel7->move(Client_Label->pos());
        stock_edit->move(Client_Edit->pos());
        Panel3->move(kPair, 0);
        person_edit->move(kPair + kLabel + 2, 0);
        Label7->move(2 * kPair, 0);
        project_edit->move(2 * kPair + kLabel + 2, 0);
    }
    SetCaption(title);
    lblCaption->setText(title);
    // Without the money right of its side the pay controls stay hidden.
    if (ex && !CheckRight(Panel16->text() == QStringLiteral("收款账户") ? 171 : 172, 2, false))
        for (QWidget* w : {static_cast<QWidget*>(Panel16), static_cast<QWidget*>(account_edit), static_cast<QWidget*>(panel17),
                           static_cast<QWidget*>(money_edit), static_cast<QWidget*>(sbMultiPay)})
            w->setVisible(false);
    MainGrid1->LoadColLayout(QStringLiteral("1"));
    MainGrid2->LoadColLayout(QStringLiteral("1"));
}

// Brings the head, the payment controls and both totals back to their starting values before a
// bill is loaded or begun. IDs are cleared together with their texts, because a left-over ID
// behind an empty edit would be saved with the next bill.
void TfrmBillProduce::clearHead()
{
    PayAccountID.clear();
    ClientID.clear();
    ClientApplyPriceMode = 0;
    PersonID.clear();
    StockID.clear();
    StockID2.clear();
    DepartmentID.clear();
    MarginAccountID.clear();
    GetShopID(ShopID);
    for (QLineEdit* e : {Client_Edit, end_stock_edit, stock_edit, person_edit, base_edit, comment_edit, edt_MemoOne, project_edit,
                         account_edit, money_edit, MarginAcc_edit})
        e->clear();
    cbxChangeType->setCurrentIndex(0);
    edtChangeSumTo->setText(QStringLiteral("0"));
    Preferential_Edit->setText(QStringLiteral("0"));
    // Split mode ends here and both pay edits are enabled again, since ShowMultiPaySplit disables
    // them. Without this, the split of one bill would stay with the next one.
    MultiPayMode = false;
    PayGrid()->ClearData();
    account_edit->setEnabled(true);
    money_edit->setEnabled(true);
    Total1 = Total2 = 0;
    // The discount is a factor, so 1 means no discount. The tax rate starts from the server's
    // default for sales or for purchases on an exchange bill, and from 0 on an assembly.
    edt_DefDiscount->setText(QStringLiteral("1"));
    QVariant rate = QStringLiteral("0");
    if (exchange())
        GetServerConfig(BillType == 120 ? QStringLiteral("SaleDefaultTaxRate") : QStringLiteral("BuyDefaultTaxRate"),
                        QStringLiteral("0"), rate);
    edt_DefTaxRate->setText(rate.toString());
    sbShowMemo->setChecked(false);
    // loadStored paints the head of an abolished bill red. The black is restored here so that the
    // colour does not stay when another bill follows in the same window.
    for (QLineEdit* e : pnlHead->findChildren<QLineEdit*>()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, Qt::black);
        e->setPalette(p);
    }
}

void TfrmBillProduce::LoadBill(int Type, int ID, QChar Sub)
{
    // The base's load works on MainGrid and Rows, so the first grid has to be the active one. The
    // order below is fixed: clear rows, lay out once, clear the head, fill, total, and reset
    // Modified last.
    ActivateGrid(MainGrid1);
    // 1.
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    AccountChanges.clear();
    SaveChoice = CheckRight(Type, 1, true) ? 0 : 3;
    edtMarginTotal->setText(QStringLiteral("0"));
    // 2.
    const bool posted = Sub == QLatin1Char('D');
    tbAccount->setVisible(posted);
    tbDraft->setEnabled(!posted);
    tbSave->setEnabled(!posted);
    bbSave->setEnabled(!posted);
    shpAuditingPic->setVisible(posted);
    lblAuditingPic->setVisible(posted);
    lblAuditingPic->setText(QStringLiteral("已过账"));
    lblVoucher->hide();
    lblVoucherNo->hide();
    // 3.
    ClearBillRows(Rows1(), MainGrid1);
    ClearBillRows(Rows2(), MainGrid2);
    // A stored bill may have made a grid longer than the typing limit. Grids and records are
    // brought back to the same RowCapacity, so each grid row again has a record behind it.
    for (TStringExGrid* g : {MainGrid1, MainGrid2})
        if (g->RowCount() > RowCapacity)
            g->SetRowCount(RowCapacity);
    Rows1().resize(size_t(RowCapacity));
    Rows2().resize(size_t(RowCapacity));
    // 4.
    if (SetupPending) {
        SetupPending = false;
        setupForType();
    }
    // 5.
    clearHead();
    if (ID != 0) {
        // Under item 41 an ordinary operator cannot change the handler, so the edit is disabled
        // for stored and new bills alike. A stored bill keeps the handler it was saved with; only
        // a new one takes the operator.
        if (ownHandler())
            person_edit->setEnabled(false);
        loadStored(ID, Sub);
        // The bill could not be read. ShowBill sees the same flag and closes the form, so the
        // totals and the audit marks are not worked out.
        if (!KeepOpen)
            return;
    } else {
        // 7.
        account_edit->setEnabled(true);
        money_edit->setEnabled(true);
        // The account remembered by SaveBill is offered again. layHead hides this edit, so the
        // block has an effect only where the edit has since been shown.
        if (MarginAcc_edit->isVisibleTo(this)) {
            QVariant margin;
            GetServerConfig(QStringLiteral("difproduce"), QString(), margin);
            MarginAccountID = margin.toString();
            QString name;
            if (!MarginAccountID.isEmpty())
                GetLongName(QStringLiteral("AAAAAAC"), MarginAccountID, name);
            MarginAcc_edit->setText(name);
        }
        for (TStringExGrid* g : {MainGrid1, MainGrid2})
            for (int r = 1; r < g->RowCount(); ++r)
                g->SetCells(0, r, QString::number(r));
        if (ownHandler()) {
            person_edit->setEnabled(false);
            PersonID = GetOperatorID();
            QString name;
            GetLongName(QStringLiteral("AAAAADG"), PersonID, name);
            person_edit->setText(name);
            // With item 89 the department follows from the handler: the operator's own branch is
            // looked up and put in. An operator without a branch gives an empty result, and the
            // department stays blank.
            if (GetSysConfig(89)
                && services::ExecSQLInto(SQLDataSet, QStringLiteral("select d.SelfID,d.LongName from AAAAABS d,AAAAADG e where "
                                                                    "d.SelfID = e.BranchID and e.SelfID ='%1'")
                                                         .arg(quoted(PersonID)))
                       == 0
                && !SQLDataSet->IsEmpty()) {
                DepartmentID = FieldText(SQLDataSet, "SelfID");
                project_edit->setText(FieldText(SQLDataSet, "LongName"));
            }
            SQLDataSet->Close();
        } else {
            person_edit->setEnabled(true);
        }
        KeepOpen = true;
    }
    CalcTotals(MainGrid1, Rows1());
    // One call per grid is needed, because each call sets only its own grid's total. Once both
    // have run, the difference shown is that of the loaded bill.
    CalcTotals(MainGrid2, Rows2());
    // 8.
    AuditMark = LoadAuditLevels();
    MainGrid1->SetRow(1);
    MainGrid2->SetRow(1);
    LastInputControl = edtBillDate;
    InputControl = edtBillDate;
    // Setting the exchange type and other controls by code has marked the bill as changed on the
    // way. The flag is cleared here, so that it reports only what the user does from now on.
    Modified = false;
    AfterLoadBill(Type);
}

// Fills the form from a stored bill: master record first, then the detail rows, money rows and
// serial numbers. One data set serves master and details in turn, so every master field must be
// read before it is closed. KeepOpen becomes true only at the very end.
void TfrmBillProduce::loadStored(int ID, QChar Sub)
{
    int result = -1;
    if (!DataModule1
        || !(DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) && result >= 0
             && DataModule1->TryOpen(VchDataSet) && !VchDataSet->IsEmpty())) {
        VchDataSet->Close();
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据不存在,可能已经被其他用户删除！"), QStringLiteral("myok"));
        KeepOpen = false;
        return;
    }
    // Reads from whichever record is current in VchDataSet, which is why the same helper serves
    // the master here and each detail row in the loop further down.
    auto text = [this](const char* name) { return FieldText(VchDataSet, name); };
    if (GetSysConfig(4)) {
        QString caption = Caption();
        // The caption is cut at the bracket first, so that loading again does not append a second
        // operator name behind the first.
        if (const int cut = caption.indexOf(QStringLiteral("【")); cut >= 0)
            caption = caption.left(cut);
        QString maker;
        GetLongName(QStringLiteral("AAAAADG"), text("AuditingMan"), maker);
        SetCaption(caption + QStringLiteral("【操作员:") + maker + QStringLiteral("】"));
    }
    if (GetSysConfig(98) && !text("DateTimes").isEmpty())
        edtBillDateTime->setText(text("DateTimes"));
    // The first ten characters are the date part; a time that follows it is dropped, because the
    // edit holds a date only.
    edtBillDate->setText(text("Date").left(10));
    edtBillNumber->setText(text("NUMBER"));
    if (exchange()) {
        edt_DefDiscount->setText(text("DefDiscount").isEmpty() ? QStringLiteral("1") : text("DefDiscount"));
        edt_DefTaxRate->setText(text("DefTaxRate"));
    }
    base_edit->setText(text("Summary"));
    comment_edit->setText(text("Memo"));
    edt_MemoOne->setText(text("MemoOne"));
    // Checking the button opens the memo line through its toggled handler, so a stored memo is
    // visible without a click. A memo of blanks does not count.
    sbShowMemo->setChecked(!edt_MemoOne->text().trimmed().isEmpty());
    ClientID = text("ClientID");
    Client_Edit->setText(text("ClientName"));
    PersonID = text("PersonID");
    StockID = text("StockID");
    StockID2 = text("StockID2");
    person_edit->setText(text("ETYPE"));
    stock_edit->setText(text("KTYPE"));
    end_stock_edit->setText(text("KTYPE2"));
    DepartmentID = text("projectid");
    // The account for the difference is kept in the master field ifcheck, whatever that name
    // suggests. It is the value StoreMaster sends as argument 13.
    MarginAccountID = text("ifcheck");
    IsMobileBill = text("IsMobileBill").toInt() != 0;
    // A bill stored without a shop keeps the shop that clearHead put in.
    if (!text("ShopID").isEmpty())
        ShopID = text("ShopID");
    // A part of the bill may be edited when its flag is 1.
    auto editable = [&text](const char* name) { return text(name).toInt() == 1; };
    // Only the value 1 allows editing; an empty field reads as 0 and blocks that part of the bill.
    CanEditHead = editable("CanEditHead");
    CanEditGrid = editable("CanEditGrid");
    CanEditBatch = editable("CanEditQty");
    CanEditPrice = editable("CanEditPrice");
    CanEditPosition = editable("CanEditPosition");
    edtLinkBillTotal->setText(text("LinkBillTotal"));
    edtPrintCount->setText(text("PrintCount"));
    NetPayNumber = text("NetPayNumber");
    // The box has the entries 0 and 1. A stored number outside them is brought to the nearer end,
    // so 7 selects 1 and an empty field selects 0.
    cbxChangeType->setCurrentIndex(std::clamp(text("ChangeType").toInt(), 0, 1));
    const bool abolished = text("Abolish") == QLatin1String("T");
    VchDataSet->Close();
    // The limit depends on the partner, the bill type and the date shown, so it is asked after
    // ClientID and the date edit have been filled.
    edtChangeSumTo->setText(RoundToKindStr(3, GetExchangeLimit()));
    if (!MarginAccountID.isEmpty()) {
        QString name;
        GetLongName(QStringLiteral("AAAAAAC"), MarginAccountID, name);
        MarginAcc_edit->setText(name);
    }
    if (GetSysConfig(90)) {
        const int voucher = GetBillVoucherNo(ID);
        lblVoucherNo->setText(QString::number(voucher));
        lblVoucher->setVisible(voucher != 0);
        lblVoucherNo->setVisible(voucher != 0);
    }
    if (!DepartmentID.isEmpty()) {
        QString name;
        GetBasicFullName(QLatin1Char('D'), DepartmentID, name);
        project_edit->setText(name);
    }
    LoadHeadExtras(ID);
    if (abolished)
        for (QLineEdit* e : pnlHead->findChildren<QLineEdit*>()) {
            QPalette p = e->palette();
            p.setColor(QPalette::Text, Qt::red);
            e->setPalette(p);
        }
    // The rows: each grid's records in order, every one shown (the grids grow past the typing
    // limit); the entered money rows of a posted bill as the books keep them.
    QString tag;
    // Mode D reads the rows of the posted bill, and every other mode reads those of the draft.
    GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), BillType, tag);
    result = -1;
    // The next free row for each grid number. Index 0 is not used, and both grids start at 1
    // because row 0 is the heading. Two rows of orientation 1001 and one of 1002 end as rows 1 and
    // 2 of the first grid and row 1 of the second.
    int next[3] = {0, 1, 1};
    if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
        && DataModule1->TryOpen(VchDataSet)) {
        for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
            auto real = [&text](const char* name) { return StrToFloatDef0(text(name)); };
            const int orientation = text("Orientation").toInt();
            // A row with an account but without a ware is a money row and does not go into a grid.
            // Those of a posted bill are collected for the account view that tbAccountClick shows.
            if (!text("AccountID").isEmpty() && text("WareId").isEmpty()) {
                if (Sub == QLatin1Char('D'))
                    AccountChanges << QStringLiteral("%1：%2").arg(text("ALongName"), RoundToKindStr(3, real("SumTo")));
                // The discount's own row fills the discount edit. The stored sign is dropped and a
                // minus given only to an abolished bill, so a stored -50 shows as 50 on a normal
                // bill and as -50 on an abolished one.
                if (orientation == 1011 && text("AccountID") == ACCOUNT_PREFERENTIAL_ID)
                    Preferential_Edit->setText(RoundToKindStr(3, std::abs(real("SumTo")) * (abolished ? -1 : 1)));
                continue;
            }
            if (text("WareId").isEmpty() || (orientation != 1001 && orientation != 1002))
                continue;
            // Orientation decides the grid: 1002 is the second, 1001 the first. The other
            // orientations were passed over just above.
            const int g = orientation == 1002 ? 2 : 1;
            TStringExGrid* grid = g == 2 ? MainGrid2 : MainGrid1;
            TBillRows& rows = RowsOf(grid);
            const int row = next[g]++;
            // The records grow before the reference to the row is taken, because growing the array
            // can move its elements. The grid is then lengthened to match.
            if (row >= int(rows.size()))
                rows.resize(size_t(row) + 1);
            if (row >= grid->RowCount())
                grid->SetRowCount(row + 1);
            TBillDetailRecord& r = rows[size_t(row)];
            r.WareID = text("WareId");
            r.BillDetailID = text("BillDetailID").toInt();
            r.StockID = text("StockID");
            r.PositionID = text("PositionID");
            r.UnitNo = text("UnitNo").toInt();
            r.UnitID = text("UnitID");
            // A missing or non-positive rate becomes 1, so later multiplication or division by the
            // unit rate leaves the base quantity as it is instead of giving 0 or failing.
            r.UnitRate = real("UnitRate") > 0 ? real("UnitRate") : 1.0;
            // The value -9999 stands for no batch. CheckBill looks for it when goods that are
            // costed by batch leave stock.
            r.WareNumber = text("WareNumber").isEmpty() ? -9999 : text("WareNumber").toInt();
            r.CostingMode = text("CostingMode").toInt();
            r.StrictSerial = text("StrictSerial").toInt();
            r.StrictReferQty = text("StrictReferQty").toInt();
            r.CostPrice = real("CostPrice");
            r.ProduceDate = text("ProduceDate");
            r.BlockNumber = text("BlockNumber");
            r.OverdueDate = text("OverdueDate");
            r.GermNumber = text("GermNumber");
            r.InspectNO = text("InspectNO");
            r.PBarcode = text("PBARCODE");
            auto cell = [grid, row](int col, const QString& v) { grid->SetCellByColID(col, row, v); };
            cell(0, QString::number(row));
            cell(BillColCode, text("PCodeName"));
            cell(BillColName, text("PLongName"));
            cell(BillColStock, text("KLongName"));
            cell(BillColPositOut, text("PositName"));
            cell(BillColUnit, text("uLongName"));
            cell(BillColUnitRate, RoundToKindStr(6, std::abs(real("ReferUnitRate"))));
            cell(BillColReferQuantity, RoundToKindStr(1, std::abs(real("ReferQuantity"))));
            TStoredRowFigures stored;
            stored.Quantity = real("Quantity");
            stored.Price = real("PRICE");
            stored.SumTo = real("SumTo");
            stored.Discount = real("DISCOUNT");
            stored.DiscountPrice = real("DISCOUNTPRICE");
            stored.DiscountSumTo = real("DiscountSumTo");
            stored.Tax = real("TAX");
            stored.TaxPrice = real("TAXPRICE");
            stored.TaxAtion = real("TaxAtion");
            stored.TaxSumTo = real("TaxSumTo");
            // A first-grid row shows what it went at: its amount over its quantity.
            if (g == 1)
                stored.Price = std::abs(stored.Quantity) > 0.00001 ? std::abs(stored.SumTo / stored.Quantity) : 0;
            // A discount of practically 0 means that none was stored. It becomes the factor 1,
            // since 0 would make the row free of charge.
            if (stored.Discount < 0.00001)
                stored.Discount = 1;
            // Rows stored without discounted and taxed amounts take their plain figures for all
            // three stages. A row of 10 at 5 then shows 50 as amount, discounted amount and amount
            // with tax, and not 0 in the last two; CalcTotals relies on the amount with tax.
            if (stored.DiscountSumTo == 0 && stored.TaxSumTo == 0) {
                stored.DiscountPrice = stored.TaxPrice = stored.Price;
                stored.DiscountSumTo = stored.TaxSumTo = stored.SumTo;
            }
            ShowStoredRowFigures(grid, rows, row, stored);
            // The cost amount is worked out from the unit cost and the size of the quantity, so it
            // does not take the sign with which the quantity was stored.
            r.CostSumTo = r.CostPrice * std::abs(stored.Quantity);
            // A row at price 0 is marked as a gift. The price meant is the one settled above,
            // which for the first grid is amount divided by quantity.
            r.IsGift = std::abs(stored.Price) < 0.00001 ? 1 : 0;
            cell(BillColState, r.IsGift ? QStringLiteral("赠品") : QString());
            cell(BillColMemo, text("Memo"));
            cell(BillColProduceDate, r.ProduceDate);
            cell(BillColBlockNumber, r.BlockNumber);
            cell(BillColBarcode, r.PBarcode);
            cell(BillColStandard, text("STANDARD"));
            cell(BillColWareType, text("WareType"));
            cell(BillColBrand, text("BrandName"));
            cell(BillColArea, text("ProducingArea"));
            cell(BillColOverdueDate, r.OverdueDate);
            cell(BillColGermNumber, r.GermNumber);
            cell(BillColInspectNO, r.InspectNO);
            cell(BillColBaseQty, RoundToKindStr(1, std::abs(real("MinQuantity"))));
        }
    }
    VchDataSet->Close();
    LoadGridExtras(MainGrid2);
    loadMoneyRows(ID, Sub, abolished);
    // Without the cost rights the costs stay hidden.
    if (EditMode == QLatin1Char('I')) {
        // Applied only in view mode, and after all rows are in, because clearing works on cells
        // that are already filled. Right 529 covers the materials of an assembly and right 455 the
        // second grid of any type.
        const int priceCols[] = {BillColPrice, BillColTaxPrice, BillColDiscountPrice, BillColSumTo, BillColDiscountSumTo,
                                 BillColTaxAtion, BillColTaxSumTo};
        if (BillType == 135 && !CheckRight(529, 1, false))
            for (int c : priceCols)
                ClearGridColumn(*MainGrid1, c, 1);
        if (!CheckRight(455, 1, false))
            for (int c : priceCols)
                ClearGridColumn(*MainGrid2, c, 1);
    }
    // The serial numbers are attached to rows that must exist already, so they are read after the
    // grids have been filled.
    LoadBillSerialNos(MainGrid1, Rows1(), ID, Sub);
    LoadBillSerialNos(MainGrid2, Rows2(), ID, Sub);
    KeepOpen = true;
}

// Puts the payment of an exchange bill back into the controls. No row leaves them cleared, one row
// fills the single account and amount, and several rows fill the pay grid and switch to split
// mode. An assembly has no payment and returns at once.
void TfrmBillProduce::loadMoneyRows(int ID, QChar Sub, bool Abolished)
{
    if (!exchange())
        return;
    // The accounts paid or received through; a posted bill shows each as its line's amount
    // turned back to what was entered (the line's side and its account's direction).
    const QString table = Sub == QLatin1Char('B') ? QStringLiteral("AAAAAAR") : QStringLiteral("AAAAAAN");
    // Takes the 1010 rows whose account begins with one of four cash, bank or prepayment accounts,
    // compared by its first ten characters. Ordering by the row ID shows a split in the order in
    // which it was stored.
    const QString sql = QStringLiteral("SELECT da.AccountID AS AccountID, a.LongName AS LongName, da.SumTo AS SumTo FROM %1 da JOIN "
                                       "AAAAAAC a ON a.SelfID = da.AccountID WHERE da.BillID = %2 AND da.Orientation = 1010 AND "
                                       "da.SumTo <> 0 AND substr(da.AccountID, 1, 10) IN ('%3', '%4', '%5', '%6') ORDER BY "
                                       "da.BillDetailID")
                            .arg(table)
                            .arg(ID)
                            .arg(ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID, ACCOUNT_PREPARE_PAYOUT_ID, ACCOUNT_PREPARE_RECEIVE_ID);
    // A failed query ends here with the pay controls as clearHead left them. The rest of the bill
    // still loads.
    if (services::ExecSQLInto(SQLDataSet, sql) < 0) {
        SQLDataSet->Close();
        return;
    }
    QList<QStringList> found;
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
        double amount = StrToFloatDef0(FieldText(SQLDataSet, "SumTo"));
        // Posted lines carry the books' sign (money leaving on a 119 is a credit of cash): shown
        // as entered, a red copy's negated.
        if (Sub == QLatin1Char('D'))
            amount = std::abs(amount) * (Abolished ? -1 : 1);
        found << QStringList{FieldText(SQLDataSet, "AccountID"), FieldText(SQLDataSet, "LongName"), RoundToKindStr(3, amount)};
    }
    SQLDataSet->Close();
    if (found.isEmpty())
        return;
    if (found.size() == 1) {
        PayAccountID = found[0][0];
        account_edit->setText(found[0][1]);
        money_edit->setText(found[0][2]);
        return;
    }
    PayGrid()->ClearData();
    // One row more than there are accounts, for the heading. Columns 1, 2 and 3 hold the account
    // ID, the amount and the name, the layout that the split dialog and PayShares work with.
    PayGrid()->SetRowCount(int(found.size()) + 1);
    double total = 0;
    for (int i = 0; i < found.size(); ++i) {
        PayGrid()->SetCells(1, i + 1, found[i][0]);
        PayGrid()->SetCells(2, i + 1, found[i][2]);
        PayGrid()->SetCells(3, i + 1, found[i][1]);
        total += StrToFloatDef0(found[i][2]);
    }
    ShowMultiPaySplit(total);
}

void TfrmBillProduce::SetEditState(bool ReadOnly)
{
    // 1.
    if (AuditMark > 0 && !GetSysConfig(62)) {
        // An audit step already made locks the bill against editing unless item 62 permits it.
        // This is settled before the base is called, so that base and form apply the same state.
        ReadOnly = true;
        tbDraft->setEnabled(false);
    }
    // 2. - 3.
    TfrmBaseBillForm::SetEditState(ReadOnly);
    EditMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    // 4.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->parent() == pnlHead || e->parent() == pnlMoney)
            e->setReadOnly(ReadOnly);
    cbxChangeType->setEnabled(!ReadOnly);
    // A split payment can still be opened in a locked bill, to look at its accounts. The dialog is
    // told there that nothing may be changed.
    sbMultiPay->setEnabled(!ReadOnly || MultiPayMode);
    MainGrid1->SetReadOnly(ReadOnly);
    MainGrid2->SetReadOnly(ReadOnly);
    // 5.
    if (!ReadOnly && !isOperatorAdmin()) {
        // Applied after the general state, as a further restriction on an editable bill: without
        // right 552 an ordinary operator cannot change the date, and the number follows the date's
        // setting.
        edtBillDate->setReadOnly(!CheckRight(552, 1, false));
        edtBillNumber->setReadOnly(edtBillDate->isReadOnly());
    }
}

// The partner is the first field of an exchange. An assembly hides it and begins with the store.
// When the head panel is disabled the focus stays where it is.
void TfrmBillProduce::FocusFirstHeaderEdit()
{
    if (!pnlTopBottom->isEnabled())
        return;
    if (Client_Edit->isVisibleTo(this))
        Client_Edit->setFocus();
    else
        stock_edit->setFocus();
}

// ---- head entry ---------------------------------------------------------------------------------------

void TfrmBillProduce::GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& Kind, QWidget*& Next)
{
    // The base's answer comes first and the branches below replace it for this form's own edits. A
    // control without a branch keeps the base's neighbours but loses its picker kind, which is
    // blanked next.
    TfrmBaseBillForm::GetFocusChain(Control, Previous, Kind, Next);
    Kind = QLatin1Char(' ');
    auto shown = [this](QWidget* w) { return w->isVisibleTo(this); };
    if (Control == edtBillDate) {
        Previous = edtBillDate;
        Next = edtBillNumber;
    } else if (Control == edtBillNumber) {
        Previous = edtBillDate;
        Next = shown(Client_Edit) ? static_cast<QWidget*>(Client_Edit) : stock_edit;
    } else if (Control == Client_Edit) {
        Previous = edtBillNumber;
        Kind = QLatin1Char('B');
        Next = stock_edit;
    } else if (Control == stock_edit) {
        Previous = shown(Client_Edit) ? static_cast<QWidget*>(Client_Edit) : edtBillNumber;
        Kind = QLatin1Char('K');
        // With item 41 the handler's edit is disabled for the operator, so the way leads past it
        // to the second store.
        Next = ownHandler() ? static_cast<QWidget*>(end_stock_edit) : person_edit;
    } else if (Control == person_edit) {
        Previous = stock_edit;
        Kind = QLatin1Char('E');
        // The first suitable field is taken in this order: department with item 89, second store,
        // discount, summary. On an exchange without item 89 the way is therefore date, number,
        // partner, first store, handler, second store and then the first grid.
        if (shown(project_edit) && GetSysConfig(89))
            Next = project_edit;
        else if (shown(end_stock_edit))
            Next = end_stock_edit;
        else if (shown(edt_DefDiscount))
            Next = edt_DefDiscount;
        else
            Next = base_edit;
    } else if (Control == project_edit) {
        Previous = person_edit;
        Kind = QLatin1Char('D');
        Next = end_stock_edit;
    } else if (Control == edt_DefDiscount) {
        Previous = person_edit;
        Next = edt_DefTaxRate;
    } else if (Control == edt_DefTaxRate) {
        Previous = edt_DefDiscount;
        Next = end_stock_edit;
    } else if (Control == end_stock_edit) {
        Previous = GetSysConfig(89) ? static_cast<QWidget*>(project_edit) : person_edit;
        Kind = QLatin1Char('K');
        Next = MainGrid1;
    } else if (Control == base_edit) {
        Previous = end_stock_edit;
        Kind = QLatin1Char('U');
        Next = comment_edit;
    } else if (Control == comment_edit) {
        Previous = base_edit;
        Next = shown(edt_MemoOne) ? static_cast<QWidget*>(edt_MemoOne) : MainGrid1;
    } else if (Control == edt_MemoOne) {
        Previous = comment_edit;
        Next = MainGrid1;
    } else if (Control == MarginAcc_edit) {
        // The edit names itself on both sides, so moving on from it keeps the focus where it is.
        Previous = Next = MarginAcc_edit;
        Kind = QLatin1Char('A');
    } else if (Control == account_edit) {
        Previous = account_edit;
        Kind = QLatin1Char('A');
        Next = money_edit;
    } else if (Control == money_edit) {
        Previous = account_edit;
        Next = Preferential_Edit->isVisible() && Preferential_Edit->isEnabled() ? static_cast<QWidget*>(Preferential_Edit) : bbExit;
    } else if (Control == Preferential_Edit) {
        Previous = money_edit;
        Next = bbExit;
    }
}

// Gives the kind of record an edit picks, or a null character for edits that are simply typed,
// such as amounts and comments. PickHeadEdit and HeadEnterMovesOn both rely on the null answer.
QChar TfrmBillProduce::PickerKindOf(QLineEdit* Edit) const
{
    if (Edit == Client_Edit)
        return QLatin1Char('B');
    if (Edit == stock_edit || Edit == end_stock_edit)
        return QLatin1Char('K');
    if (Edit == person_edit)
        return QLatin1Char('E');
    if (Edit == project_edit)
        return QLatin1Char('D');
    if (Edit == MarginAcc_edit || Edit == account_edit)
        return QLatin1Char('A');
    if (Edit == base_edit)
        return QLatin1Char('U');
    return QChar();
}

// Lets the user choose a record for a head edit and puts it in. The answer is true only when
// something was taken over; an edit without a picker, a locked or disabled one, a cancelled choice
// and a refused account all give false and change nothing.
bool TfrmBillProduce::PickHeadEdit(QLineEdit* Edit, const QString& Filter)
{
    const QChar kind = PickerKindOf(Edit);
    if (kind.isNull() || EditMode == QLatin1Char('I') || Edit->isReadOnly() || !Edit->isEnabled())
        return false;
    TBaseArray chosen;
    bool ok;
    // The department has its own call, with mode 2 and no class argument. For the other kinds a
    // blank filter opens the whole list, and a typed one is looked up first.
    if (kind == QLatin1Char('D'))
        ok = SelectBasic(QLatin1Char('D'), QLatin1Char('2'), Filter, QStringLiteral("00000"), QString(), BillType,
                         quint16(PickerOptions | 5), chosen, 0);
    else
        ok = Filter.trimmed().isEmpty() ? SelectBasic(kind, QLatin1Char(' '), Filter, QStringLiteral("00000"),
                                           Edit == account_edit ? ACCOUNT_CASH_BANK_ID : QString(), BillType, quint16(1 | PickerOptions),
                                           chosen, GetBasicClassForBill(kind, BillType, 0))
                             : SelectTyped(kind, Filter, QStringLiteral("00000"), Edit == account_edit ? ACCOUNT_CASH_BANK_ID : QString(),
                                           BillType, quint16(1 | PickerOptions), chosen, GetBasicClassForBill(kind, BillType, 0));
    if (!ok || chosen.empty())
        return false;
    // A summary is only text: no ID stands behind it, so it skips ApplyPick and is not tied to the
    // record afterwards.
    if (Edit == base_edit) {
        base_edit->setText(chosen.front().LongName);
        return true;
    }
    if (Edit == MarginAcc_edit && !IsOrdinaryAccount(chosen.front().SelfID)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("所选的科目不能在这使用"), QStringLiteral("myok"));
        return false;
    }
    ApplyPick(Edit, chosen.front());
    // Picked with the mouse: the partner's limit, and a pay account recomputes the paid amount.
    if (Edit == Client_Edit)
        edtChangeSumTo->setText(RoundToKindStr(3, GetExchangeLimit()));
    // When no amount has been entered, both totals are renewed and the amount is cleared in
    // between, so the final figure comes from two fresh totals. Under item 71, Total2 500, Total1
    // 300 and a discount of 20 give 180; without item 71 the edit stays blank.
    if (Edit == account_edit && number(money_edit) == 0) {
        CalcTotals(MainGrid1, Rows1());
        money_edit->clear();
        CalcTotals(MainGrid2, Rows2());
    }
    return true;
}

// Takes a picked record over: the ID into its member, the name into the edit, and whatever depends
// on it. The ID members are what gets saved; the edits only show names.
void TfrmBillProduce::ApplyPick(QLineEdit* Edit, const TBaseRecord& Record)
{
    Modified = true;
    if (Edit == Client_Edit) {
        ClientID = Record.SelfID;
        ClientApplyPriceMode = Record.ApplyPriceMode;
        // Balances are shown from the side the label names. On a purchase exchange a receivable
        // balance of -300 is a debt to the partner and appears as 300 beside 应付款.
        const double sign = lblReceive->text().contains(QStringLiteral("应付")) ? -1 : 1;
        edtReceive->setText(RoundToKindStr(3, sign * Record.ReceivableBalance));
        edtPreReceive->setText(RoundToKindStr(3, sign * Record.AdvanceBalance));
    } else if (Edit == stock_edit) {
        StockID = Record.SelfID;
        // The new store is handed to all rows of the first grid as well, so rows picked earlier do
        // not stay in the former store. The second store does the same for the second grid.
        ChangeAllRowsStock(MainGrid1, Rows1(), BillColStock, Record.SelfID, Record.LongName);
    } else if (Edit == end_stock_edit) {
        StockID2 = Record.SelfID;
        ChangeAllRowsStock(MainGrid2, Rows2(), BillColStock, Record.SelfID, Record.LongName);
    } else if (Edit == person_edit) {
        PersonID = Record.SelfID;
    } else if (Edit == MarginAcc_edit) {
        MarginAccountID = Record.SelfID;
    } else if (Edit == project_edit) {
        DepartmentID = Record.SelfID;
    } else if (Edit == account_edit) {
        PayAccountID = Record.SelfID;
    }
    Edit->setText(Record.LongName);
    // The entry text moves to the picked name. HeadEditExit restores that text when the edit is
    // left, so without this line the new name would be replaced by the old one while the new ID
    // stayed.
    EditTextAtEntry = Record.LongName;
    // A sale exchange's partner brings its salesman as the handler.
    if (Edit == Client_Edit && BillType == 120) {
        QString name;
        if (ReadPartySalesman(ClientID, PersonID, name))
            person_edit->setText(name);
    }
    if (Edit == person_edit && GetSysConfig(89)) {
        // The handler's branch becomes the department. If none is found, the department already
        // chosen remains.
        if (services::ExecSQLInto(SQLDataSet, QStringLiteral("select d.SelfID,d.LongName from AAAAABS d,AAAAADG e where d.SelfID = "
                                                             "e.BranchID and e.SelfID ='%1'")
                                                  .arg(quoted(PersonID)))
                == 0
            && !SQLDataSet->IsEmpty()) {
            DepartmentID = FieldText(SQLDataSet, "SelfID");
            project_edit->setText(FieldText(SQLDataSet, "LongName"));
        }
        SQLDataSet->Close();
    }
}

// Applies the leaving rules of each head edit. For edits backed by an ID it keeps text and ID in
// step: an emptied edit loses its ID, and a text typed but not picked is replaced by the name last
// chosen. Edits without an ID keep what was typed.
void TfrmBillProduce::HeadEditExit(QLineEdit* Edit)
{
    if (Edit == edtBillDate) {
        // A date that cannot be read is replaced by the login date, so that the saving code finds
        // a date here.
        if (IsInvalidDateStr(Edit->text().trimmed())) {
            QString day;
            GetLoginDateText(day);
            Edit->setText(day);
        }
        return;
    }
    if (Edit == Preferential_Edit) {
        Preferential_EditExit();
        return;
    }
    if (Edit == edt_DefDiscount && Edit->text() != EditTextAtEntry) {
        Edit->setText(RoundToKindStr(4, number(Edit)));
        // Runs only when the discount was really altered, so merely passing through the edit does
        // not overwrite discounts entered row by row. The member's percentage becomes a second
        // factor, with 95 giving 0.95, or 1 when no such discount applies.
        ApplyDiscountToRows(MainGrid2, Rows2(), number(Edit), VipDiscFlag ? VipDiscount / 100.0 : 1.0);
        CalcTotals(MainGrid2, Rows2());
        return;
    }
    if (Edit == edt_DefTaxRate && Edit->text() != EditTextAtEntry) {
        // The tax rate is only brought to its decimals. Rows already entered keep their rate, and
        // SetRowWare uses the new one for wares picked later into the second grid.
        Edit->setText(RoundToKindStr(5, number(Edit)));
        return;
    }
    // Chooses the ID that belongs to the edit; a null pointer means there is none and the text
    // stands for itself. The pay account is not among them, so its text is left as it is.
    QString* id = Edit == Client_Edit ? &ClientID : Edit == person_edit ? &PersonID : Edit == stock_edit ? &StockID
                : Edit == end_stock_edit ? &StockID2 : Edit == MarginAcc_edit ? &MarginAccountID : Edit == project_edit ? &DepartmentID
                                                                                                              : nullptr;
    if (!id)
        return;
    if (Edit->text().trimmed().isEmpty() || id->isEmpty()) {
        Modified = true;
        Edit->clear();
        id->clear();
        if (Edit == Client_Edit) {
            ClientApplyPriceMode = 0;
            edtReceive->setText(QStringLiteral("0"));
            edtPreReceive->setText(QStringLiteral("0"));
        }
    } else {
        // The text was changed without a pick while an ID is still held. If the name was AB and
        // ABC was typed, AB comes back, since the ID still means AB.
        Edit->setText(EditTextAtEntry);
    }
}

bool TfrmBillProduce::HeadEditEvent(QLineEdit* edit, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // The text at entry is what HeadEditExit compares with and restores. False is returned so
        // that the edit itself still receives its focus event.
        EditTextAtEntry = edit->text();
        LastInputControl = edit;
        InputControl = edit;
        return false;
    }
    return HeadEditPickEvent(edit, e);
}

bool TfrmBillProduce::HeadEnterMovesOn(QLineEdit* Edit, QChar Kind) const
{
    // The summary has a picker, yet Enter moves on from it, because free text is a valid entry
    // there. The other edits with a picker need a record.
    return PickerKindOf(Edit).isNull() || Edit == base_edit;
}

// Receives every event of the watched labels and edits. True ends the event here, so it is
// returned only after it has been dealt with; everything else goes on to the control.
bool TfrmBillProduce::HeadEvent(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (auto* l = qobject_cast<QLabel*>(o); l && (l == Client_Label || l == Panel3 || l == Panel7 || l == Panel5)) {
            OpenLabelRecord(l);
            return true;
        }
    }
    if (o == Panel16 && e->type() == QEvent::MouseButtonDblClick) {
        Panel16DblClick();
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(o); edit && HeadEditEvent(edit, e))
        return true;
    return false;
}

void TfrmBillProduce::OpenLabelRecord(QLabel* Label)
{
    const QChar kind = Label == Client_Label ? QLatin1Char('B') : Label == Panel3 ? QLatin1Char('E') : QLatin1Char('K');
    const QString id = Label == Client_Label ? ClientID : Label == Panel3 ? PersonID : Label == Panel7 ? StockID : StockID2;
    // Opening a record depends on a function that is installed from outside this form. While it is
    // unset, the user gets a notice in place of a call through an empty function.
    if (!EditBasicInfoWithRight) {
        notAvailable(Label->text());
        return;
    }
    EditBasicInfoWithRight(kind, id, 0);
}

// Asks the server how much the partner may exchange on the bill's date. No partner, no data module
// and a failed call all give 0. CheckBill compares sizes, so a limit of 0 makes it ask the user
// for any amount other than 0.
double TfrmBillProduce::GetExchangeLimit()
{
    if (ClientID.isEmpty() || !DataModule1)
        return 0;
    QVariant limit = 0.0;
    int result = -1;
    if (!DataModule1->TryCall(disp::GetClientExchangeLimit, GetOperatorID(), GetCompanyID(), ClientID, edtBillDate->text().trimmed(),
                              BillType, Var(limit), Var(result))
        || result < 0)
        return 0;
    return limit.toDouble();
}

// ---- rows ---------------------------------------------------------------------------------------------------

bool TfrmBillProduce::PickWaresIntoRows(QChar Mode, QChar FilterKind, int FilterColID)
{
    // Fills rows of the active grid with wares the user picks. Callers activate the grid they mean
    // beforehand. Neither a viewed bill nor one whose grid is locked gets any wares.
    if (!CanEditGrid || EditMode == QLatin1Char('I'))
        return false;
    TStringExGrid* grid = MainGrid;
    const int row = std::max(1, grid->Row());
    if (row >= int(Rows.size()))
        return false;
    const QString filter = FilterColID > 0 ? grid->GetCellByColID(FilterColID, row).trimmed() : QString();
    // The stock shown in the picker is that of the row's own store if it has one, otherwise that
    // of the grid's store in the head.
    const QString store = !Rows[size_t(row)].StockID.isEmpty() ? Rows[size_t(row)].StockID : grid == MainGrid2 ? StockID2 : StockID;
    TBaseArray chosen;
    const quint16 options = quint16((Mode == QLatin1Char('A') ? 2087 : 39) | PickerOptions);
    const bool picked = filter.isEmpty() ? SelectBasic(QLatin1Char('P'), FilterKind, filter, QString(), store, BillType, options, chosen, 0,
                                                       ClientID)
                                         : SelectTyped(QLatin1Char('P'), filter, QString(), store, BillType, options, chosen, 0, ClientID);
    if (!picked || chosen.empty()) {
        // A typed text that led to no ware is removed from an empty row, so it does not look like
        // an entered ware.
        if (FilterColID > 0 && Rows[size_t(row)].WareID.isEmpty())
            grid->SetCellByColID(FilterColID, row, QString());
        return false;
    }
    if (chosen.size() == 1) {
        // A single choice goes into the current row even when that row holds a ware, which is how
        // a ware is exchanged for another.
        SetRowWare(chosen.front(), row);
        ChooseRowBatch();
    } else {
        size_t next = 0;
        // Several choices go into empty rows only, from the current row downwards. With row 2
        // filled and rows 3 to 5 empty, three wares land in 3, 4 and 5. Choices that find no empty
        // row before the grid's end are left out.
        for (int r = row; r < std::min(int(Rows.size()), grid->RowCount()) && next < chosen.size(); ++r) {
            if (!Rows[size_t(r)].WareID.isEmpty())
                continue;
            // ChooseRowBatch works on the grid's current row, so the row has to be selected before
            // it is called.
            grid->SetRow(r);
            SetRowWare(chosen[next++], r);
            ChooseRowBatch();
        }
    }
    if (ColourOrSizeRows()) {
        grid->SetColByID(BillColColorSize);
        // The last argument limits this to the first colour or size chosen. Spreading several over
        // further rows could meet the wares that were just filled in.
        PickRowColourOrSize(grid, QLatin1Char('0'), QString(), quint16(PickerOptions | 39), false);
    }
    GotoNextEntryColumn(grid);
    return true;
}

// Puts a picked ware into a row of the active grid, in record and cells. What belonged to the
// former ware is reset, then the quantity, price, discount and tax defaults are filled in, and the
// row is calculated last, once all its inputs are there.
void TfrmBillProduce::SetRowWare(const TBaseRecord& Ware, int Row)
{
    TStringExGrid* grid = MainGrid;
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    TBillDetailRecord& r = Rows[size_t(Row)];
    auto cell = [grid, Row](int Col, const QString& Text) { grid->SetCellByColID(Col, Row, Text); };
    // 1.
    ShowPickedWareCells(grid, Row, Ware, false);
    cell(BillColDiscount, RoundToKindStr(4, 1));
    // 2.
    if (r.StockID.isEmpty()) {
        const bool second = grid == MainGrid2;
        r.StockID = second ? StockID2 : StockID;
        cell(BillColStock, second ? end_stock_edit->text() : stock_edit->text());
    }
    // 3.
    QString posId, posName;
    // The default position belongs to a store, so it is looked up after the row has been given its
    // store. A ware without one leaves the position as it was.
    if (GetWareDefaultPosition(r.StockID, Ware.SelfID, posId, posName)) {
        cell(BillColPositOut, posName);
        r.PositionID = posId;
    }
    // 4.
    r.WareID = Ware.SelfID;
    r.PBarcode = Ware.Barcode;
    // Cost, order links and batch belong to the former ware and would give wrong costs or
    // references if they stayed. The batch number goes back to -9999, meaning none chosen.
    r.CostSumTo = r.CostPrice = 0;
    r.OrderBillType = r.OrderMasterID = r.OrderDetailID = 0;
    r.CostingMode = Ware.CostingMode;
    r.UnitNo = Ware.UnitRowNumber;
    r.UnitID = Ware.UnitID;
    r.UnitRate = Ware.UnitRate > 0 ? Ware.UnitRate : 1.0;
    cell(BillColUnit, Ware.UnitName);
    r.StrictSerial = Ware.StrictSerial;
    r.SpecialPrice = Ware.SpecialPrice;
    r.IsServiceWare = Ware.IsServiceWare;
    r.WareNumber = -9999;
    r.ZeroCostConfirmed = 0;
    r.StrictReferQty = Ware.StrictReferQty;
    // 5.
    if (Ware.ChosenWithQty == 1) {
        cell(BillColQuantity, RoundToKindStr(2, Ware.Quantity));
        cell(BillColPrice, RoundToKindStr(2, Ware.Price));
        cell(BillColSumTo, RoundToKindStr(2, Ware.SumTo));
    }
    // 7.
    if (GetSysConfig(51) || Ware.IsServiceWare == 1) {
        cell(BillColQuantity, QStringLiteral("1"));
        r.Quantity = 1;
    }
    // This comes after every other source of a quantity, so a strict-serial ware starts blank even
    // under item 51. Its quantity comes from the serial numbers.
    if (Ware.StrictSerial == 1)
        cell(BillColQuantity, QString());
    // 8.
    cell(BillColUnitRate, RoundToKindStr(6, Ware.ReferQtyRate));
    // 10. The exchange bills price their rows as trade rows.
    if (exchange() && StrToFloatDef0(grid->GetCellByColID(BillColPrice, Row)) == 0) {
        double price = 0;
        if (BillType == 120 && GetSysConfig(2)) {
            // The partner's price mode selects the field: 1 is the retail price, and 3 to 7 are
            // the preset prices 2 to 6, one lower than the mode. Mode 3 thus gives PrepPrice2. Any
            // other mode, 0 included, falls back to preset price 1.
            switch (ClientApplyPriceMode) {
            case 1: price = Ware.PriceRetail; break;
            case 3: price = Ware.PrepPrice2; break;
            case 4: price = Ware.PrepPrice3; break;
            case 5: price = Ware.PrepPrice4; break;
            case 6: price = Ware.PrepPrice5; break;
            case 7: price = Ware.PrepPrice6; break;
            default: price = Ware.PrepPrice1; break;
            }
        } else if (BillType == 119 && GetSysConfig(1)) {
            // The last purchase price has precedence, and the standard price serves a ware whose
            // IntoPrice is 0. If no price results, the cell is left as it is.
            price = Ware.IntoPrice != 0 ? Ware.IntoPrice : Ware.StandardPrice;
        }
        if (price != 0)
            cell(BillColPrice, RoundToKindStr(2, price));
    }
    // 11.
    if (grid == MainGrid2) {
        const double d = number(edt_DefDiscount);
        // A head discount of 0 counts as not entered, and 1 changes nothing, so only other values
        // are copied. A cell that still reads 0 is set to 1 afterwards, because 0 would reduce the
        // row's amount to nothing.
        if (d != 0 && d != 1 && exchange())
            cell(BillColDiscount, RoundToKindStr(4, d));
        if (StrToFloatDef0(grid->GetCellByColID(BillColDiscount, Row)) == 0)
            cell(BillColDiscount, QStringLiteral("1"));
        if (const double t = number(edt_DefTaxRate); t != 0 && StrToFloatDef0(grid->GetCellByColID(BillColTax, Row)) == 0)
            cell(BillColTax, RoundToKindStr(5, t));
    }
    SetRowColorSize(grid, Rows, Row, Ware.ColorID, Ware.SizeID);
    // 12.
    CurRow = Row;
    // A text that no ordinary cell holds. Comparing the cell with it reports a change, so the
    // calculation is carried out although nothing was typed.
    OldCellText = QStringLiteral("\x01");
    Modified = true;
    CalcRow(grid, Rows, BillColPrice);
    // The ware's name, specification and unit are shown whole.
    grid->WidenColumnsToCells(Row, Row);
}

// Calculates a row as the base does and, for a material row of an assembly, then replaces price
// and amount by the cost from stock. It works on the row in CurRow, so callers must set that
// first. A bill that is only viewed is left as stored.
void TfrmBillProduce::CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID)
{
    if (EditMode == QLatin1Char('I'))
        return;
    TfrmBaseBillForm::CalcRow(Grid, BillRows, ColID);
    // An assembly's materials are costed from stock as their quantity is typed.
    const int row = CurRow;
    // Materials are costed again only when the changed column lies between colour or size and
    // quantity in the order of the column IDs. Product rows, exchange bills, empty rows and
    // changes to a price end here with the base's result.
    if (BillType != 135 || Grid != MainGrid1 || ColID < BillColColorSize || ColID > BillColQuantity || row < 1
        || row >= int(BillRows.size()) || BillRows[size_t(row)].WareID.isEmpty() || !DataModule1)
        return;
    TBillDetailRecord& r = BillRows[size_t(row)];
    const double q = CalcNum(Grid->GetCellByColID(BillColQuantity, row));
    // Without a quantity there is nothing to cost. The amount is blanked and the server is not
    // asked.
    if (std::abs(q) < 0.00001) {
        Grid->SetCellByColID(BillColSumTo, row, QString());
        return;
    }
    double cost = r.CostPrice;
    // With costing mode 3 the cost is that of the chosen batch, which ChooseRowBatch has put into
    // the record. Other modes ask the stock, because the cost may depend on how much is taken. The
    // quantity goes out negative and in base units: 3 boxes of 12 are asked as -36.
    if (r.CostingMode != 3) {
        QVariant value = 0.0;
        int result = -1;
        // The unit cost of taking q (in base units) out of the row's store.
        if (!DataModule1->TryCall(disp::GetWareStock, GetOperatorID(), GetCompanyID(), r.WareID,
                                  r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, -q * RowUnitRate(r), r.WareNumber,
                                  QString(), QString(), QString(), QString(), QString(), r.CostingMode, Var(value), Var(result)))
            return;
        cost = value.toDouble();
    }
    // The cost is per base unit and is multiplied by the rate for a row in another unit. At 2.5
    // each, a box of 12 costs 30. The amount uses the rounded price, so that 3 boxes at the shown
    // 30 give exactly 90.
    const QString price = RoundToKindStr(2, r.UnitNo < 1 ? cost : cost * RowUnitRate(r));
    Grid->SetCellByColID(BillColPrice, row, price);
    Grid->SetCellByColID(BillColSumTo, row, RoundToKindStr(3, q * StrToFloatDef0(price)));
    // The amount's followers come from the new price.
    const QString old = OldCellText;
    OldCellText = QStringLiteral("\x01");
    // The base's version is called directly, so the stock is not asked a second time. OldCellText
    // is set aside around it, because the cell being edited is still to be compared with its own
    // former text.
    TfrmBaseBillForm::CalcRow(Grid, BillRows, BillColPrice);
    OldCellText = old;
    // Without right 529 the cost must not appear, and the cells just written would show it. The
    // columns are therefore cleared after every such calculation.
    if (!CheckRight(529, 1, false)) {
        ClearGridColumn(*Grid, BillColPrice, 1);
        ClearGridColumn(*Grid, BillColSumTo, 1);
    }
}

// Adds a grid up and keeps its total with tax as Total1 or Total2. The base has one set of totals
// for whichever grid was added last, so the figure is copied straight after the base's call.
void TfrmBillProduce::CalcTotals(TStringExGrid* Grid, TBillRows& BillRows)
{
    TfrmBaseBillForm::CalcTotals(Grid, BillRows);
    if (Grid == MainGrid2)
        Total2 = TaxSumToTotal;
    else
        Total1 = TaxSumToTotal;
    // Item 71 proposes the amount to pay: with Total2 500, Total1 300 and a discount of 20 it is
    // 180. The proposal needs a visible, chosen account and an editable bill; a split payment
    // keeps the sum of its own accounts.
    if (GetSysConfig(71) && account_edit->isVisibleTo(this) && !account_edit->text().trimmed().isEmpty()
        && EditMode != QLatin1Char('I') && !MultiPayMode)
        money_edit->setText(RoundToKindStr(3, Total2 - Total1 - number(Preferential_Edit)));
    edtMarginTotal->setText(RoundToKindStr(3, Total2 - Total1));
}

// Lets the user choose the batch that the current row is taken from. It acts only where the goods
// leave stock and the ware is costed by batch, so callers can call it after any pick without
// testing first.
void TfrmBillProduce::ChooseRowBatch()
{
    TStringExGrid* grid = MainGrid;
    const int row = grid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    if (!produce::GridLeavesStock(BillType, GridNumber(grid)) || r.CostingMode != 3)
        return;
    if (!SelectWareStockBlockProc) {
        notAvailable(QStringLiteral("选择批次"));
        return;
    }
    TStockBlockRecord batch;
    SelectWareStockBlockProc(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, ClientID, 3, QLatin1Char('G'),
                             QLatin1Char('S'), GetCompanyID(), batch);
    // A WareOrder of -1 means that no batch was chosen, and the row stays as it was.
    if (batch.WareOrder == -1)
        return;
    const bool useQty = GetSysConfig(164);
    ApplyStockBatch(grid, Rows, row, batch, useQty);
    // The batch price must be in the record before CalcRow runs, because with costing mode 3 that
    // is the cost it uses for a material.
    r.CostPrice = batch.Price;
    if (useQty) {
        CurRow = row;
        OldCellText = QStringLiteral("\x01");
        CalcRow(grid, Rows, BillColQuantity);
    }
    double stock = 0, virt = 0;
    // Shows what is in stock for the row's ware, store, position and batch, with the row's unit
    // rate passed along. If the stock cannot be read, the two cells keep their content.
    if (GetWareStockQty(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, r.WareNumber, RowUnitRate(r), stock, virt)) {
        grid->SetCellByColID(BillColStockQty, row, RoundToKindStr(1, stock));
        grid->SetCellByColID(BillColVirtualStock, row, RoundToKindStr(1, virt));
    }
    Modified = true;
}

// Moves to the next cell worth filling in. The method only collects column positions and row
// facts; produce::NextEntryColumn decides on them alone, without touching the grid. A position of
// -1 means that the column is missing or has no width.
void TfrmBillProduce::GotoNextEntryColumn(TStringExGrid* Grid)
{
    const int row = Grid->Row();
    TBillRows& rows = RowsOf(Grid);
    produce::TEntryColumns c;
    auto pos = [Grid](int ColID) { return Grid->IndexOfColID(ColID); };
    auto shown = [Grid](int ColID) {
        const int p = Grid->IndexOfColID(ColID);
        return p >= 0 && Grid->ColWidths(p) > 0;
    };
    c.current = Grid->Col();
    c.positOut = shown(BillColPositOut) ? pos(BillColPositOut) : -1;
    c.positIn = shown(BillColPositIn) ? pos(BillColPositIn) : -1;
    c.positOutEditable = c.positOut >= 0 && !Grid->GridCols()->Items(c.positOut)->ReadOnly();
    c.rowHasPosition = row > 0 && row < int(rows.size()) && !rows[size_t(row)].PositionID.isEmpty();
    c.gridInputMode = GridKind;
    c.colorSize = pos(BillColColorSize);
    const int aux = pos(BillColUnitQuantity);
    // The column after the auxiliary quantity is offered only when it exists and is visible. This
    // relies on the order in which the columns stand and not on a column ID.
    c.afterAuxQuantity = aux >= 0 && aux + 1 < Grid->ColCount() && Grid->ColWidths(aux + 1) > 0 ? aux + 1 : -1;
    c.quantity = shown(BillColQuantity) ? pos(BillColQuantity) : -1;
    c.produceDate = shown(BillColProduceDate) ? pos(BillColProduceDate) : -1;
    c.blockNumber = shown(BillColBlockNumber) ? pos(BillColBlockNumber) : -1;
    const int target = produce::NextEntryColumn(c);
    // A negative target means there is nowhere to go, and the cursor stays. Row 0 is the heading,
    // so the lowest row entered is 1.
    if (target >= 0 && target < Grid->ColCount())
        Grid->FocusCell(target, std::max(1, row), true);
}

// Copies the cells of a grid into its records. Saving and the checks read the records, so this
// must run after the last edit is committed and before either begins. Hidden columns are reported
// to the reader, since a discount or tax column may not be there to read.
void TfrmBillProduce::StoreGridToRows(TStringExGrid* Grid)
{
    TBillRows& rows = RowsOf(Grid);
    const bool discountShown = Grid->IndexOfColID(BillColDiscount) >= 0;
    const bool taxShown = Grid->IndexOfColID(BillColTax) >= 0;
    for (int row = 1; row < std::min(int(rows.size()), Grid->RowCount()); ++row)
        ReadGridRowFigures(Grid, row, rows[size_t(row)], true, discountShown, taxShown, true);
}

void TfrmBillProduce::mnOrderNoClick()
{
    // F5 belongs to the whole form, so it can be pressed while a head edit has the focus. The
    // serial numbers are opened only when a grid was the last place entered.
    if (InputControl != MainGrid1 && InputControl != MainGrid2)
        return;
    TStringExGrid* grid = MainGrid;
    const int row = grid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    // Mode 0 enters serial numbers and mode 3 shows them. In the second case the method ends after
    // the dialog without touching the row.
    const int mode = EditMode == QLatin1Char('E') ? 0 : 3;
    QString text = r.SerialNumbers;
    double count = 0;
    // The direction depends on the bill type and the grid: for goods that leave, numbers are
    // chosen from stock, and the same dialog serves the numbers that arrive.
    const bool out = produce::GridLeavesStock(BillType, GridNumber(grid));
    if (!InputSerialNos(QStringLiteral("StockWare"), BillType, BillID, text, count, r.WareID,
                        RowStore(grid, r), ClientID, r.WareNumber, 0, out,
                        mode))
        return;
    if (mode != 0)
        return;
    r.SerialNumbers = text;
    grid->SetCellByColID(BillColSerial, row, MemoToGridText(text));
    if (r.StrictSerial == 1) {
        // The count of the numbers becomes the quantity of a strict-serial ware, so five numbers
        // make a quantity of 5. The row is then calculated as if that had been typed.
        grid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, count));
        CurRow = row;
        OldCellText = QStringLiteral("\x01");
        CalcRow(grid, Rows, BillColQuantity);
        // The marker text is replaced by the current cell's content, or the next check of this
        // cell would report a change that nobody made.
        OldCellText = grid->GetCellByColID(grid->GetCurColID(), row);
    }
    Modified = true;
}

// ---- commands ---------------------------------------------------------------------------------------

QList<produce::GridRow> TfrmBillProduce::gridRows(TStringExGrid* Grid)
{
    // Collects ware mark, quantity, price and amount of every row for the allocation rules, which
    // know nothing of grids. Empty rows are included, so that list index i always stands for grid
    // row i + 1, as putGridRows expects.
    TBillRows& rows = RowsOf(Grid);
    QList<produce::GridRow> out;
    for (int r = 1; r < std::min(int(rows.size()), Grid->RowCount()); ++r)
        out << produce::GridRow{!rows[size_t(r)].WareID.isEmpty(), Grid->GetCellByColID(BillColQuantity, r),
                                Grid->GetCellByColID(BillColPrice, r), Grid->GetCellByColID(BillColSumTo, r)};
    return out;
}

// Writes the allocated prices and amounts back. The list must come from gridRows for the same grid
// with its order and length unchanged, since rows are matched by position.
void TfrmBillProduce::putGridRows(TStringExGrid* Grid, const QList<produce::GridRow>& Changed)
{
    TBillRows& rows = RowsOf(Grid);
    for (int i = 0; i < Changed.size(); ++i) {
        const int r = i + 1;
        // A row whose price and amount are already the same is passed over, so untouched rows are
        // not calculated again.
        if (Grid->GetCellByColID(BillColPrice, r) == Changed[i].price && Grid->GetCellByColID(BillColSumTo, r) == Changed[i].amount)
            continue;
        Grid->SetCellByColID(BillColPrice, r, Changed[i].price);
        // The row's other figures (discounted, tax-inclusive) follow the new price.
        CurRow = r;
        OldCellText = QStringLiteral("\x01");
        TfrmBaseBillForm::CalcRow(Grid, rows, BillColPrice);
        // The amount is written after the calculation, which has just set it from price times
        // quantity. An allocated amount of 100 over 3 pieces gives a price of 33.33 and would
        // otherwise end as 99.99.
        Grid->SetCellByColID(BillColSumTo, r, Changed[i].amount);
    }
    CalcTotals(Grid, rows);
    Modified = true;
}

// Spreads the cost of the materials in the first grid over the products in the second. Open edits
// are committed first, because the figures are read from the cells; only the second grid is
// written.
void TfrmBillProduce::tbStuffAllotClick()
{
    CommitGridEdit();
    QList<produce::GridRow> products = gridRows(MainGrid2);
    produce::AllocateMaterialCost(gridRows(MainGrid1), products, kindDecimals());
    putGridRows(MainGrid2, products);
}

void TfrmBillProduce::tbAutoAssignClick()
{
    CommitGridEdit();
    QList<produce::GridRow> products = gridRows(MainGrid2);
    // The rows are written back only when AutoTotal reports that it applied; otherwise the second
    // grid keeps its figures.
    if (produce::AutoTotal(gridRows(MainGrid1), products, kindDecimals()))
        putGridRows(MainGrid2, products);
}

void TfrmBillProduce::tbAccountClick()
{
    if (SubMode != QLatin1Char('D')) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("只有先保存数据后才能查看科目详情。"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    // The list is filled by loadStored from the money rows of a posted bill. If it is empty, no
    // account row was stored, and the user is told so before any right is asked.
    if (AccountChanges.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("出库入库金额相等，没有科目变动。"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    if (CheckRight(529, 1, true))
        ShowMsg(QStringLiteral("科目"), AccountChanges.join(QLatin1Char('\r')), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
}

void TfrmBillProduce::sbMultiPayClick()
{
    // The split starts from the single account and its amount.
    if (!MultiPayMode)
        StartPaySplit(PayGrid(), PayAccountID, money_edit->text().trimmed(), account_edit->text());
    // The dialog may change accounts only in edit mode. When it is cancelled, the account, the
    // amount and the mode stay as they were.
    TPaySplit split;
    if (!EditPaySplit(PayAccountKindOf(BillType), EditMode == QLatin1Char('E'), PayGrid(), split))
        return;
    if (split.Split) {
        ShowMultiPaySplit(split.Total);
    } else {
        // The user went back to a single account. The mode is left first and the edits are enabled
        // again, and then the dialog's account and amount are put in.
        MultiPayMode = false;
        account_edit->setEnabled(true);
        money_edit->setEnabled(true);
        PayAccountID = split.AccountID;
        account_edit->setText(split.AccountName);
        money_edit->setText(split.Amount);
    }
    Modified = true;
}

// Shows a split payment in the single account's controls: a collective name and the total, both
// locked, because the parts can be changed only in the dialog. The ID is a marker and not an
// account; PayShares tests MultiPayMode first and takes the real accounts from the pay grid.
void TfrmBillProduce::ShowMultiPaySplit(double Total)
{
    MultiPayMode = true;
    PayAccountID = QStringLiteral("00001Multi");
    account_edit->setText(QStringLiteral("现金银行多账户"));
    money_edit->setText(RoundToKindStr(3, Total));
    account_edit->setEnabled(false);
    money_edit->setEnabled(false);
}

// A double click on the label chooses cash without opening the picker. Adding up again lets item
// 71 propose the amount, now that an account is present. A posted, viewed or split bill is left
// alone.
void TfrmBillProduce::Panel16DblClick()
{
    if (SubMode == QLatin1Char('D') || EditMode == QLatin1Char('I') || MultiPayMode)
        return;
    PayAccountID = ACCOUNT_CASH_MONEY_ID;
    account_edit->setText(QStringLiteral("现金"));
    if (InputControl == account_edit)
        EditTextAtEntry = account_edit->text();
    CalcTotals(MainGrid1, Rows1());
}

void TfrmBillProduce::Preferential_EditExit()
{
    const double x = number(Preferential_Edit);
    Preferential_Edit->setText(RoundToKindStr(3, x));
    // An amount beyond the permitted size is discarded, and the focus returns to the edit so that
    // another can be typed.
    if (IsInputTooLarge(x, 0)) {
        Preferential_Edit->clear();
        Preferential_Edit->setFocus();
        return;
    }
    // If the amount paid equals the whole sum, it was not yet reduced by the discount. It is
    // cleared and the totals are taken again, which under item 71 fills in the amount less the
    // discount.
    if (!PayAccountID.isEmpty() && x != 0 && number(money_edit) == SumToTotal) {
        money_edit->clear();
        CalcTotals(MainGrid1, Rows1());
    }
}

// Tests whether a grid was the last control entered and makes it the active one. Commands started
// from the toolbar can then work on MainGrid; with any other control the message is shown and
// false returned.
bool TfrmBillProduce::NeedGrid(const QString& Message, const QString& Title)
{
    if (InputControl == MainGrid1 || InputControl == MainGrid2) {
        ActivateGrid(static_cast<TStringExGrid*>(InputControl));
        return true;
    }
    ShowMsg(Title, Message, QStringLiteral("myok"));
    return false;
}

// The row's own store has precedence over the store of its grid in the head. Pickers, stock
// queries and saving all ask here, so they agree on the store of a row.
QString TfrmBillProduce::RowStore(TStringExGrid* Grid, const TBillDetailRecord& Row) const
{
    return !Row.StockID.isEmpty() ? Row.StockID : Grid == MainGrid2 ? StockID2 : StockID;
}

void TfrmBillProduce::tbCheckQtyClick()
{
    if (!NeedGrid(QStringLiteral("请先将光标定位到需要查看数量的表格中！"), QStringLiteral("提示信息")))
        return;
    // A row without a store of its own counts in its grid's store.
    ShowBillStockShortage(MainGrid == MainGrid2 ? StockID2 : StockID, QString(), MainGrid, Rows, QString());
}

void TfrmBillProduce::tbQuantityColClick()
{
    // The quantity in an open editor is committed before both grids are gone through. A grid
    // without a visible stock column gets its message, and the other one is still filled.
    CommitGridEdit();
    const std::pair<TStringExGrid*, QString> grids[] = {
        {MainGrid1, QStringLiteral("表格一中没有配置显示库存数量列，请先点配置按扭显示此列!")},
        {MainGrid2, QStringLiteral("表格二中没有配置显示库存数量列，请先点配置按扭显示此列!")}};
    for (const auto& [grid, message] : grids) {
        const int col = grid->IndexOfColID(BillColStockQty);
        if (col < 0 || grid->ColWidths(col) <= 0) {
            ShowMsg(QStringLiteral("错误"), message, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            continue;
        }
        TBillRows& rows = RowsOf(grid);
        for (int r = 1; r < std::min(int(rows.size()), grid->RowCount()); ++r) {
            const TBillDetailRecord& rec = rows[size_t(r)];
            if (rec.WareID.isEmpty())
                continue;
            double stock = 0, virt = 0;
            // A row whose stock cannot be read is passed over and keeps its cells; the remaining
            // rows are still asked. The row's rate is given, so the stock is comparable with the
            // quantity entered.
            if (!GetWareStockQty(rec.WareID, RowStore(grid, rec), rec.PositionID, rec.WareNumber, RowUnitRate(rec), stock, virt))
                continue;
            grid->SetCellByColID(BillColStockQty, r, RoundToKindStr(1, stock));
            grid->SetCellByColID(BillColVirtualStock, r, RoundToKindStr(1, virt));
        }
    }
}

void TfrmBillProduce::tbMemoClick()
{
    const int row = MainGrid1->Row();
    const TBillRows& rows = Rows1();
    // A row outside the records gives an empty ware, so the partner's memo can still be read when
    // no ware is selected.
    const QString ware = row >= 1 && row < int(rows.size()) ? rows[size_t(row)].WareID : QString();
    // The choice is only read: nothing of it goes into the bill.
    RunEntryProc(QStringLiteral("SelectMemo"), {ClientID, ware, QString()}, tbMemo->text());
}

void TfrmBillProduce::PickColorSize(TStringExGrid* Grid, QChar Mode, const QString& Filter)
{
    ActivateGrid(Grid);
    const int row = Grid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    if (!PickRowColorSize(Grid, Rows, row, RowStore(Grid, Rows[size_t(row)]), BillType, Mode, Filter, quint16(PickerOptions | 5)))
        return;
    Modified = true;
    // An assembly's material is costed again for its new colour or size (the picked text is the
    // cell's own now, which the row's calculation keeps).
    CurRow = row;
    OldCellText = Grid->GetCellByColID(BillColColorSize, row);
    CalcRow(Grid, Rows, BillColColorSize);
    // Colour and size can change a material's cost, so the grid's total and the difference are
    // taken again afterwards.
    CalcTotals(Grid, Rows);
}

// Chooses a colour or a size for the current row where each has a row of its own. The first choice
// goes into that row; with EveryChoice, each further one gets a copy of it in the next row. False
// means that nothing was chosen or that the row or layout does not suit.
bool TfrmBillProduce::PickRowColourOrSize(TStringExGrid* Grid, QChar Mode, const QString& Filter, quint16 Options, bool EveryChoice)
{
    ActivateGrid(Grid);
    int row = Grid->Row();
    if (!ColourOrSizeRows() || row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return false;
    // Grid kind 2 works with colours, any other kind that reaches this point with sizes. This
    // decides the tables, the picker and which half of the row is filled.
    const bool colour = GridKind == 2;
    const QString ware = Rows[size_t(row)].WareID;
    TBaseArray chosen;
    if (Mode == QLatin1Char('0')) {
        QString group;
        GetWareColorSizeGroup(colour ? QLatin1Char('C') : QLatin1Char('S'), ware, group);
        if (!group.isEmpty()) {
            const QString sql = (colour ? QStringLiteral("select c.SelfID, c.LongName from AAAAACA g, AAAAACC c where c.SelfID = "
                                                         "g.ColorID and g.GroupID = '%1'")
                                        : QStringLiteral("select s.SelfID, s.LongName from AAAAAEA g, AAAAAEC s where s.SelfID = "
                                                         "g.SizeID and g.GroupID = '%1'"))
                                    .arg(quoted(group));
            // When the ware's group holds exactly one entry there is nothing to choose, so it is
            // taken without opening the picker. None or several lead on to the picker.
            if (services::ExecSQLInto(SQLDataSet, sql) >= 0 && SQLDataSet->RecordCount() == 1) {
                TBaseRecord one;
                one.SelfID = FieldText(SQLDataSet, "SelfID").trimmed();
                one.LongName = FieldText(SQLDataSet, "LongName").trimmed();
                chosen.push_back(one);
            }
            SQLDataSet->Close();
        }
    }
    if (chosen.empty()
        && (!SelectBasic(colour ? QLatin1Char('L') : QLatin1Char('S'), Mode, Filter, QString(), RowStore(Grid, Rows[size_t(row)]),
                         BillType, Options, chosen, 0, QString(), ware)
            || chosen.empty()))
        return false;
    // The last row that both the records and the grid have. Copying stops there, and choices
    // beyond it are left out.
    const int last = std::min(int(Rows.size()), Grid->RowCount()) - 1;
    for (size_t k = 0; k < chosen.size() && (k == 0 || EveryChoice); ++k) {
        if (k > 0) {
            if (row >= last)
                break;
            // Three colours chosen in row 4 end in rows 4, 5 and 6. Each copy is made from the row
            // before it, so ware, store and quantity carry on, and only the colour or size is then
            // replaced.
            CopyBillRow(Grid, Rows, row, row + 1);
            Grid->SetRow(++row);
        }
        const TBaseRecord& c = chosen[k];
        SetRowColorSize(Grid, Rows, row, colour ? c.SelfID : QString(), colour ? QString() : c.SelfID, colour ? c.LongName : QString(),
                        colour ? QString() : c.LongName);
        // Every copied row is calculated for itself, since a material's cost can differ by colour
        // or size. The layout and the totals follow once, after the last row.
        CurRow = row;
        OldCellText = Grid->GetCellByColID(BillColColorSize, row);
        CalcRow(Grid, Rows, BillColColorSize);
    }
    LayoutSizeColorColumns(Grid, Rows, GridKind);
    Modified = true;
    CalcTotals(Grid, Rows);
    return true;
}

void TfrmBillProduce::mSaveToHTMLClick()
{
    if (!CheckRight(BillType, 6, true))
        return;
    const QString file = AskSaveFileName(this, GetExeDir() + QStringLiteral("导出表格.Htm"),
                                         QStringLiteral("Internet 超文本 (*.Htm,*.Html)|*.Htm;*.Html"));
    if (!file.isEmpty())
        MainGrid1->ExportToHTML(file);
}

// ---- checks ------------------------------------------------------------------------------------------

int TfrmBillProduce::CheckBill(QChar Mode)
{
    // Decides whether the bill may be stored: 0 lets it pass and any other answer stops the save.
    // The base's checks come first and work on the first grid. Mode A is posting; other modes are
    // drafts, for which the date, the pay account and the account for the difference are checked
    // and fewer entries are required.
    ActivateGrid(MainGrid1);
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    // The row checks below read prices and stores from the records, so these are brought up to
    // date with the cells first.
    StoreGridToRows(MainGrid1);
    StoreGridToRows(MainGrid2);
    auto refuse = [this](const QString& Message, QWidget* Focus = nullptr) {
        QApplication::beep();
        ShowMsg(QStringLiteral("错误"), Message, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        // The control at fault is remembered as the last one used, so that the user can be led
        // back to it after the message.
        if (Focus)
            LastInputControl = Focus;
        return 1;
    };
    const bool post = Mode == QLatin1Char('A');
    // 2. - 8.
    if (IsInvalidDateStr(edtBillDate->text().trimmed()))
        return refuse(QStringLiteral("输入日期错误！"), edtBillDate);
    if (post && PersonID.isEmpty() && GetSysConfig(7))
        return refuse(QStringLiteral("必须输入经手人!"), person_edit);
    if (post && DepartmentID.isEmpty() && GetSysConfig(89)) {
        project_edit->setFocus();
        return refuse(QStringLiteral("必须输入部门!"), project_edit);
    }
    if (post && StockID.isEmpty())
        return refuse(QStringLiteral("必须输入出货仓库!"), stock_edit);
    if (post && StockID2.isEmpty())
        return refuse(QStringLiteral("必须输入入货仓库!"), end_stock_edit);
    // An amount without an account could not be booked, so drafts are refused as well. In a split
    // the accounts stand in the pay grid, and this test does not apply.
    if (PayAccountID.trimmed().isEmpty() && !MultiPayMode && number(money_edit) != 0)
        return refuse(QStringLiteral("录入了收付款金额，必须选择收付款账户！"), account_edit);
    if (!MarginAccountID.isEmpty() && !IsOrdinaryAccount(MarginAccountID))
        return refuse(QStringLiteral("不能选此科目!"), MarginAcc_edit);
    // 9. The exchange limit: over it only when the user goes on.
    if (post && exchange()) {
        // The amount compared is that of the first grid, and signs are ignored. With a limit of
        // 1000 an amount of 1200 brings the question, and only its confirmation lets the check go
        // on.
        const double limit = GetExchangeLimit();
        if (std::abs(limit) < std::abs(SumBillTotals(MainGrid1).SumTo)
            && ShowMsg(QStringLiteral("提示信息"), QStringLiteral("换货金额超过允许换货金额！是否继续操作？"), QStringLiteral("myokcancel"))
                   != QLatin1String("myok"))
            return 1;
    }
    // 10. A draft needs a ware in each grid.
    if (!post) {
        if (!HasBillRows(MainGrid1, Rows1()) || !HasBillRows(MainGrid2, Rows2()))
            return refuse(QStringLiteral("表格无有效数据!"));
        return 0;
    }
    const QString word = SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord;
    // 11. - 12. The rows of each grid.
    for (TStringExGrid* grid : {MainGrid1, MainGrid2}) {
        const int g = GridNumber(grid);
        const QString table = g == 1 ? QStringLiteral("表格一") : QStringLiteral("表格二");
        TBillRows& rows = RowsOf(grid);
        bool any = false;
        for (int n = 1; n < std::min(int(rows.size()), grid->RowCount()); ++n) {
            TBillDetailRecord& r = rows[size_t(n)];
            if (r.WareID.isEmpty())
                continue;
            const double q = StrToFloatDef0(grid->GetCellByColID(BillColQuantity, n));
            // A product of an assembly needs a price, as its value enters stock. Item 6 lifts this
            // rule.
            if (g == 2 && BillType == 135 && !GetSysConfig(6) && std::abs(r.Price) < 0.00001)
                return refuse(QStringLiteral("表格二第 %1 行单价录入错误!").arg(n), grid);
            if (q <= 0)
                return refuse(g == 1 ? QStringLiteral("表格一第 %1 行录入错误!").arg(n) : QStringLiteral("表格二第 %1 行数量录入错误!").arg(n),
                              grid);
            // The ware itself is asked as well as the row, since the row's flag may not be set.
            // Four pieces with three numbers are refused; the small tolerance only absorbs the
            // inexactness of decimal fractions.
            if ((r.StrictSerial == 1 || IsStrictSerialWare(r.WareID)) && std::abs(CountSerialNos(r.SerialNumbers) - q) > 0.00001)
                return refuse(QStringLiteral("第 %1 行录入错误,该商品是强制%2商品,%2和数量不等,不能过账!").arg(n).arg(word), grid);
            if (r.StrictReferQty == 1 && StrToFloatDef0(grid->GetCellByColID(BillColReferQuantity, n)) <= 0)
                return refuse(QStringLiteral("第 %1 行录入错误,该商品必须录入参考数量!").arg(n), grid);
            // The head's store is written into the record, not merely used for the test, so the
            // saved row carries it too. Only a row that still has none afterwards is refused.
            if (r.StockID.isEmpty())
                r.StockID = g == 1 ? StockID : StockID2;
            if (r.StockID.isEmpty())
                return refuse(QStringLiteral("%1第 %2 行录入错误,必须录入仓库!").arg(table).arg(n), grid);
            if (produce::GridLeavesStock(BillType, g) && r.CostingMode == 3 && r.WareNumber == -9999)
                return refuse(QStringLiteral("%1第 %2 行录入错误,所选出库商品没有指定批次!").arg(table).arg(n), grid);
            any = true;
        }
        // Both grids must hold at least one ware for posting. Each is tested right after its own
        // rows, so a fault in the first grid is reported before an empty second one.
        if (!any)
            return refuse(QStringLiteral("%1没有有效数据!").arg(table), grid);
    }
    return 0;
}

// ---- saving --------------------------------------------------------------------------------------

QList<QPair<QString, double>> TfrmBillProduce::PayShares() const
{
    // Lists account and amount for each payment to be stored as a 1010 row. An assembly has none.
    // A split takes its parts from the pay grid, and a single account counts only when it has an
    // amount other than 0.
    if (!exchange())
        return {};
    if (MultiPayMode)
        return MadePayGrid() ? PaySplitShares(MadePayGrid()) : QList<QPair<QString, double>>{};
    if (!PayAccountID.trimmed().isEmpty() && number(money_edit) != 0)
        return {{PayAccountID.trimmed(), number(money_edit)}};
    return {};
}

// Stores one money row of the bill: a payment with orientation 1010 or the discount with 1011. It
// goes through the same call as a goods row, with the ware left empty, which is how loadStored
// tells the two apart. A negative answer means that the row was not stored.
int TfrmBillProduce::storeAccountRow(int ID, int Orientation, const QString& Account, double Amount)
{
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = Account;
    a[4] = ClientID;
    a[5] = PersonID;
    a[6] = StockID;
    a[7] = Orientation == 1011 && SaveChoice == 1 ? QString() : StockID2;
    a[21] = Amount;
    a[29] = edtBillDate->text().trimmed();
    a[30] = Orientation;
    // SaveChoice 2 sets the second amount of a payment to 0 and the row's state to 1; otherwise
    // the amount is repeated and the state is 3. The discount keeps its amount either way.
    a[34] = SaveChoice == 2 && Orientation == 1010 ? 0.0 : Amount;
    a[36] = SaveChoice == 2 ? 1 : 3;
    a[37] = BillType;
    a[41] = 1.0;
    a[58] = DepartmentID;
    return CallBillSaveMethod(disp::SaveBillDetail, a);
}

// Builds the argument list of one goods row for either grid. The indexes are the positions of the
// server method's parameters, so an entry must not move. Each value is rounded by its kind, with 1
// used for quantities, 2 for prices and 3 for amounts.
QVariantList TfrmBillProduce::goodsRowArgs(TStringExGrid* Grid, int ID, int Row)
{
    TBillRows& rows = RowsOf(Grid);
    const TBillDetailRecord& r = rows[size_t(Row)];
    auto num = [Grid, Row](int col) { return StrToFloatDef0(Grid->GetCellByColID(col, Row)); };
    // Base quantity and prices per base unit, as every reader of stored rows expects.
    const TStoredRowFigures f = StoredRowFigures(Grid, rows, Row);
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    // The stock account has a fixed fallback for the case that the configured one is empty, so no
    // goods row goes out without an account.
    a[3] = ACCOUNT_STOCK_GOODS_ID.isEmpty() ? QStringLiteral("0000100001") : ACCOUNT_STOCK_GOODS_ID;
    a[4] = ClientID;
    a[5] = PersonID;
    const QString store = RowStore(Grid, r);
    // Both store arguments carry the row's store: a goods row concerns one store only, and its
    // direction comes from the orientation in argument 30.
    a[6] = store;
    a[7] = store;
    a[8] = r.WareID;
    a[9] = r.PositionID;
    a[11] = RoundToKind(1, f.Quantity);
    a[12] = RoundToKind(6, num(BillColUnitRate));
    a[13] = RoundToKind(1, num(BillColReferQuantity));
    a[14] = RoundToKind(4, f.Discount);
    a[15] = RoundToKind(2, f.DiscountPrice);
    a[16] = RoundToKind(3, r.CostSumTo);
    a[17] = RoundToKind(2, r.CostPrice);
    a[18] = r.BlockNumber;
    a[19] = r.WareNumber;
    a[20] = RoundToKind(2, f.Price);
    a[21] = RoundToKind(3, f.SumTo);
    a[22] = r.ProduceDate;
    a[23] = r.OverdueDate;
    a[24] = r.GermNumber;
    a[25] = r.InspectNO;
    a[26] = RoundToKind(2, f.TaxPrice);
    a[27] = RoundToKind(3, f.TaxAtion);
    a[28] = Grid->GetCellByColID(BillColMemo, Row);
    a[29] = edtBillDate->text().trimmed();
    a[30] = produce::GridOrientation(GridNumber(Grid));
    a[32] = RoundToKind(3, f.TaxSumTo);
    a[33] = RoundToKind(5, f.Tax);
    a[34] = RoundToKind(3, f.DiscountSumTo);
    // The list of serial numbers is limited to its first 10001 characters; anything beyond that is
    // not sent.
    a[35] = r.SerialNumbers.left(10001);
    a[36] = SaveChoice == 2 ? 1 : 3;
    a[37] = BillType;
    a[38] = r.CostingMode;
    a[39] = r.UnitNo;
    a[40] = r.UnitID;
    a[41] = RowUnitRate(r);
    a[49] = num(BillColTicketQuantity);
    a[50] = num(BillColTicketPrice);
    a[51] = num(BillColTicketAmount);
    a[52] = num(BillColFigure1);
    a[53] = num(BillColFigure2);
    a[54] = num(BillColFigure3);
    a[55] = Grid->GetCellByColID(BillColFigure4, Row);
    a[56] = Grid->GetCellByColID(BillColCustom1, Row);
    a[57] = Grid->GetCellByColID(BillColCustom2, Row);
    a[58] = DepartmentID;
    a[60] = r.IsGift;
    a[64] = r.ZeroCostConfirmed;
    return a;
}

TBillSaveSteps TfrmBillProduce::SaveSteps()
{
    // The goods that leave: stock and cost as items 83 and 84 ask.
    TBillSaveSteps s = GoodsBillSaveSteps(
        this,
        [this] {
            // Stock and cost are checked for the grid whose goods leave. If the first one's do
            // not, as on a bill that takes goods back, it is the second.
            TStringExGrid* out = produce::GridLeavesStock(BillType, 1) ? MainGrid1 : MainGrid2;
            return CheckRowsStockAndCost(out, RowsOf(out), [this, out](const TBillDetailRecord& r) {
                return RowStore(out, r);
            });
        },
        &SavingForPrint);
    s.StoreMaster = [this](bool Draft, int& NewID) {
        // Storing a draft needs two rights, the bill type's own and the general right 401. Without
        // them the ID becomes -1, which reports the failure in the same way as a refused save.
        if (Draft && (!CheckRight(BillType, 4, true) || !CheckRight(401, 1, true)))
            return NewID = -1;
        QString summary = base_edit->text();
        // An empty summary is composed under item 33 from the pay account, the first ware of the
        // first grid, the partner, the handler and the store. Missing IDs are given as 00000. The
        // text goes to the server, while the edit stays empty.
        if (summary.trimmed().isEmpty() && GetSysConfig(33)) {
            QString first;
            for (int r = 1; r < int(Rows1().size()) && first.isEmpty(); ++r)
                first = Rows1()[size_t(r)].WareID;
            BuildBillSummary(PayAccountID.isEmpty() ? QStringLiteral("00000") : PayAccountID, first,
                             ClientID.isEmpty() ? QStringLiteral("00000") : ClientID, PersonID, StockID, BillType, 0, summary);
        }
        QVariantList a = BillMasterArgs();
        a[0] = GetOperatorID();
        a[1] = GetCompanyID();
        // The bill's own ID is sent only when an opened draft is stored as a draft again, so that
        // it is replaced. Every other save, posting a draft included, sends 0 and gets a new ID.
        a[2] = Draft && SubMode == QLatin1Char('B') ? BillID : 0;
        a[3] = edtBillDate->text().trimmed();
        a[4] = edtBillNumber->text().trimmed();
        a[6] = BillType;
        a[7] = summary;
        a[8] = comment_edit->text();
        a[9] = ClientID;
        a[10] = PersonID;
        a[11] = StockID;
        a[12] = StockID2;
        a[13] = MarginAccountID;
        a[17] = GetOperatorID();
        a[18] = Draft ? 1 : 3;
        a[19] = QStringLiteral("F");
        a[24] = DepartmentID;
        a[26] = VipDiscFlag;
        a[27] = VipSaveFlag;
        a[29] = StrToFloatDef0(lblCardBalance->text());
        // The difference between the two grids is stored with the master, worked out with the
        // account set's decimals and not taken from the label on the form.
        a[40] = produce::ExchangeDifference(Total1, Total2, kindDecimals());
        a[43] = cbxChangeType->currentIndex();
        a[45] = number(edt_DefDiscount);
        a[46] = number(edt_DefTaxRate);
        a[47] = edt_MemoOne->text();
        a[50] = ShopID;
        a[51] = BillNumberPrefix;
        a[52] = NetPayNumber;
        NewID = CallBillSaveMethod(disp::SaveBillMaster, a);
        return NewID;
    };
    // Each grid's rows go out one behind the other.
    s.RowArgs = [this](int ID, int Row, QVariantList& Args) {
        Args = goodsRowArgs(MainGrid1, ID, Row);
        return true;
    };
    // The ID the server gave a row is kept in the record of the first grid; the second grid has
    // its own function below for the same purpose.
    s.RowStored = [this](int Row, int DetailID) { Rows1()[size_t(Row)].BillDetailID = DetailID; };
    // After the first grid: the second grid's rows, then what is paid or received now (1010)
    // and the discount (1011).
    s.StoreFurtherRows = [this](int ID, QString& Failed) {
        // All calls of the second grid are prepared before the first is sent, and empty rows are
        // left out. The list of row numbers runs parallel to the calls, so answers can be matched
        // to rows although there are gaps.
        TBillRows& rows = Rows2();
        QList<int> sent;
        QList<QVariantList> calls;
        for (int row = 1; row < std::min(int(rows.size()), MainGrid2->RowCount()); ++row) {
            if (rows[size_t(row)].WareID.isEmpty())
                continue;
            sent.append(row);
            calls.append(goodsRowArgs(MainGrid2, ID, row));
        }
        int failedRow = 0;
        if (const int r = SaveBillRowsWithoutWaiting(this, ID, rows, sent, calls,
                                                     [&rows](int Row, int DetailID) { rows[size_t(Row)].BillDetailID = DetailID; },
                                                     failedRow);
            r < 0) {
            // The name of the ware that failed is handed back, so the message can tell the user
            // which row is meant.
            Failed = MainGrid2->GetCellByColID(BillColName, failedRow);
            return r;
        }
        // The first money row that fails ends the saving with its negative code; later ones are
        // not sent.
        for (const auto& [account, amount] : PayShares())
            if (const int r = storeAccountRow(ID, 1010, account, amount); r < 0)
                return r;
        // The discount is stored only where its edit is shown, which excludes the assembly. Its
        // text is brought to the amount's decimals, and a discount of practically 0 makes no row.
        if (Preferential_Edit->isVisibleTo(this)) {
            const double x = number(Preferential_Edit);
            Preferential_Edit->setText(RoundToKindStr(3, x));
            if (std::abs(x) > 0.00001)
                if (const int r = storeAccountRow(ID, 1011, ACCOUNT_PREFERENTIAL_ID, x); r < 0)
                    return r;
        }
        return 0;
    };
    return s;
}

// Reports the outcome of posting, except for code -5: there the ware is only noted and no message
// appears. SaveBill looks at the note once the save is over and asks for the cost.
void TfrmBillProduce::ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3,
                                     const QString& Detail4, const QString& Detail5)
{
    // A ware without cost: its cost is asked once the save group is over.
    if (Code == -5) {
        m_costlessWare = Detail1;
        return;
    }
    TfrmBaseBillForm::ShowPostResult(Code, Detail1, Detail2, Detail3, Detail4, Detail5);
}

// Saves the bill, Kind 0 for posting and 1 for a draft. The answer is 1 for posted, 2 for a stored
// draft and 0 for not saved. Both grids are copied into their records first, since every later
// step reads those.
int TfrmBillProduce::SaveBill(int Kind)
{
    if (BillHasNothingToSave(this))
        return 0;
    CommitGridEdit();
    // The base and the first set of row functions work on the first grid, so it is activated
    // whichever grid the user was in. The open edit was committed just before, in the grid where
    // it was made.
    ActivateGrid(MainGrid1);
    StoreGridToRows(MainGrid1);
    StoreGridToRows(MainGrid2);
    // The margin account is remembered for the next bill.
    if (MarginAcc_edit->isVisibleTo(this))
        SetServerConfig(QStringLiteral("difproduce"), MarginAccountID, QString());
    for (;;) {
        m_costlessWare.clear();
        const int r = SaveBillByContract(this, Kind, SaveSteps());
        // The loop is left on success and on any failure other than a missing cost. It repeats for
        // each further ware without cost, so a bill with two such wares asks twice.
        if (r != 0 || m_costlessWare.isEmpty())
            return r;
        // -5: the cost is asked outside the save group, put on every row of the ware, and the
        // bill is posted again.
        QString name;
        GetFieldBySelfID(QStringLiteral("AAAAAFT"), m_costlessWare, QStringLiteral("LongName"), name);
        QString value;
        // Cancelling the question gives the bill up unposted. The entered rows stay on the form as
        // they are.
        if (InputFloatBox(2, QStringLiteral("请输入成本价"), QStringLiteral("商品：") + name, value) != 1)
            return 0;
        const double cost = StrToFloatDef0(value);
        for (TStringExGrid* g : {MainGrid2, MainGrid1}) {
            TBillRows& rows = RowsOf(g);
            for (int row = 1; row < int(rows.size()); ++row) {
                TBillDetailRecord& rec = rows[size_t(row)];
                if (rec.WareID != m_costlessWare)
                    continue;
                rec.CostPrice = cost;
                // The cost is per base unit, so it is multiplied by the base quantity: 3 boxes of
                // 12 at 2.5 give 90. An entered cost of 0 sets ZeroCostConfirmed, which goes out
                // with the row and tells a deliberate 0 from a missing cost.
                rec.CostSumTo = RoundToKind(3, cost * StoredRowFigures(g, rows, row).Quantity);
                rec.ZeroCostConfirmed = std::abs(cost) < 0.0000001 ? 1 : 0;
            }
        }
        Kind = 0;
    }
}

void TfrmBillProduce::closeEvent(QCloseEvent* e)
{
    // The question is asked only for a fully loaded, editable and unaudited bill that has
    // something to save and a ware in at least one grid. A bill that failed to load has KeepOpen
    // false and closes without it.
    if (!LeaveDecided && KeepOpen && !BillHasNothingToSave(this) && CanEditGrid
        && (HasBillRows(MainGrid1, Rows1()) || HasBillRows(MainGrid2, Rows2())) && IsUnaudited()) {
        if (!SaveOnLeave([this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); }, EditMode != QLatin1Char('T'))) {
            // The user chose to stay or the save did not succeed, so the window remains open with
            // its content.
            e->ignore();
            return;
        }
        // A second close of the same window does not ask again.
        LeaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

// Gives both grids half of the height after each change of size. An odd height puts the extra
// pixel into the second grid, so 401 becomes 200 and 201. A divider the user has moved returns to
// the middle.
void TfrmBillProduce::resizeEvent(QResizeEvent* e)
{
    TfrmBaseBillForm::resizeEvent(e);
    const int h = Splitter1->height();
    Splitter1->setSizes({h / 2, h - h / 2});
}

namespace {

// Creates a form of the given class, loads the bill and shows it as a child window. Bill types
// other than 119, 120 and 135 give a null pointer, so callers must test the result.
template <class Form>
TfrmBillProduce* openProduceForm(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)
{
    if (BillType != 119 && BillType != 120 && BillType != 135)
        return nullptr;
    auto* f = new Form(nullptr);
    // The form deletes itself when it is closed. The returned pointer is therefore borrowed: the
    // caller does not delete it and cannot rely on it after the window has closed.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    // The callback is set before the bill is loaded, so it is in place for anything that happens
    // during loading. The window is shown afterwards, with its layout and data complete.
    f->ShowBill(BillType, BillID, Mode, SubMode);
    ShowMdiChild(f);
    return f;
}

} // namespace

TfrmBillProduce* OpenProduceBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)
{
    return openProduceForm<TfrmBillProduce>(BillType, BillID, Mode, SubMode, Callback);
}

// Opens the bill with a form class of its own but by the same steps, so the accepted types, the
// loading and the ownership are the same as for OpenProduceBill.
TfrmBillProduce* OpenBill_MV_Produce(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)
{
    return openProduceForm<TfrmBill_MV_Produce>(BillType, BillID, Mode, SubMode, Callback);
}
