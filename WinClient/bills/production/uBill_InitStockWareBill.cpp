/*
 * Lets the user enter the opening quantities and amounts of wares for one store and position, and
 * stores them row by row. Enter or a double click leads the work: in a code or name cell it picks
 * a ware and loads its stored figures, in a figure cell it opens the edit box or, for batch-costed
 * wares, the batch list. Grid row r and Rows[r] describe the same ware, counted from 1, so the two
 * have to grow, shrink and clear together. Several methods act on the cursor's row, so the cursor
 * must be moved before they are called. Saved holds whether edits are pending and decides if
 * closing asks first.
 */
#include "uBill_InitStockWareBill.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBaseQueryForm.h"
#include "uBaseRecord.h"
#include "uBaseBillRules.h"
#include "uDataModule.h"
#include "uEditCustomerPriceModify.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uOpeningStockRow.h"
#include "uOpeningStockRules.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace openingstock;

namespace {

void tell(const QString& Title, const QString& Text, const QString& Icon = QString())
{
    ShowMsg(Title, Text, QStringLiteral("myok"), QString(), Icon);
}

// Enter on the grid itself (no cell editor open) would open the cell's editor; here it picks or
// edits the row as Enter in an open editor does.
class TGridEnterFilter : public QObject
{
public:
    // The parent owns the filter, so it is freed with the form whose methods the callback uses.
    TGridEnterFilter(QObject* Parent, std::function<void()> OnEnter) : QObject(Parent), m_onEnter(std::move(OnEnter)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        const auto* k = static_cast<QKeyEvent*>(Event);
        // Enter with Ctrl or Alt is let through to the grid, as are all other keys.
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        m_onEnter();
        // Reporting the key as handled keeps it from the grid, which would otherwise open the
        // cell's editor.
        return true;
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

TfrmBillInitStockWareBill::TfrmBillInitStockWareBill(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillInitStockWareBill"));
    // Kept for the destructor, because AppendRow raises RowCapacity later.
    m_baseRowCount = RowCapacity;
    // The header: the store and the position, no number, date or operator.
    pnlTopBottom->hide();
    pnlPlusInfo->hide();
    auto* head = new QWidget(pnlTop);
    head->setObjectName(QStringLiteral("pnlStock"));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    lblStock = new QLabel(QStringLiteral("仓库："), head);
    lblStock->setObjectName(QStringLiteral("lblStock"));
    edtStock = new QLineEdit(head);
    edtStock->setObjectName(QStringLiteral("edtStock"));
    edtStock->setReadOnly(true);
    edtStock->setFixedWidth(180);
    Label1 = new QLabel(QStringLiteral("货位："), head);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtPosition = new QLineEdit(head);
    edtPosition->setObjectName(QStringLiteral("edtPosition"));
    edtPosition->setReadOnly(true);
    edtPosition->setFixedWidth(180);
    for (QWidget* w : {static_cast<QWidget*>(lblStock), static_cast<QWidget*>(edtStock), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(edtPosition)})
        row->addWidget(w);
    row->addStretch(1);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        top->addWidget(head);
    // The toolbar: the store, the batches, the position, save and exit.
    for (QAction* a : TBToolbar1->actions())
        a->setVisible(false);
    for (TTBItem* i : tbOpenBill->Items())
        i->setVisible(false);
    tbOpenBill->setVisible(true);
    tbOpen->ShowAs(QStringLiteral("仓库"));
    tbEdit->ShowAs(QStringLiteral("批次"));
    tbAutoAssign->ShowAs(QStringLiteral("货位"));
    // Rows are stored, not posted.
    tbSave->ShowAs(QStringLiteral("保存(&S)"));
    tbExit->setVisible(true);
    for (TTBItem* i : {tbDraft, tbMemo, tbLast, tbNext})
        i->setVisible(false);
    bbVoucher->hide();
    // Drops the connections already made from this action to the form; otherwise one click would
    // run the earlier handler as well as the store choice.
    disconnect(tbOpen, nullptr, this, nullptr);
    connect(tbOpen, &QAction::triggered, this, [this] { tbStoreClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { OpenRowBatches(); });
    connect(tbAutoAssign, &QAction::triggered, this, [this] { tbPositionClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    // The row menu: delete a row, append one.
    for (QAction* a : GridPopupMenu->actions())
        a->setVisible(a == nMenuDeleteRow || a == nMenuInsertRow);
    // As with the store button, the earlier handlers go first, or a single click would delete or
    // insert twice.
    disconnect(nMenuDeleteRow, nullptr, this, nullptr);
    disconnect(nMenuInsertRow, nullptr, this, nullptr);
    connect(nMenuDeleteRow, &QAction::triggered, this, [this] { DeleteCurrentRow(); });
    connect(nMenuInsertRow, &QAction::triggered, this, [this] { AppendRow(); });
    // The grid: picks by Enter in the code and name cells, edits the figures in the box.
    MainGrid->OnEditing = nullptr;
    MainGrid->OnEdited = nullptr;
    MainGrid->AutoNext = false;
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Escape) {
            Key = 0;
            close();
        } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            GridEnter();
        }
    };
    // The grid reports a column by its place on screen, while the form works with column IDs,
    // hence the translation through ColIndex. While m_updating is set the form itself is moving
    // the cursor or rewriting cells, and the bookkeeping in CellEntered must not react.
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool&) {
        if (m_updating || ACol < 0 || ACol >= MainGrid->ColCount())
            return;
        CellEntered(MainGrid->GridCols()->Items(ACol)->ColIndex, ARow);
    };
    MainGrid->installEventFilter(new TGridEnterFilter(this, [this] { GridEnter(); }));
    MainGrid->OnDblClick = [this] { GridDblClick(); };
    MainGrid->OnButtonClick = [this](QObject*) { GridDblClick(); };
}

TfrmBillInitStockWareBill::~TfrmBillInitStockWareBill()
{
    // The grid and the row block go back to the size the base made them, which it frees.
    if (m_baseRowCount > 0) {
        // Grid, Rows and RowCapacity are set back together, before the base destructor runs, so
        // that all three agree there.
        MainGrid->SetRowCount(m_baseRowCount);
        Rows.resize(size_t(m_baseRowCount));
        RowCapacity = m_baseRowCount;
    }
}

// Takes a column ID such as cCode, not a place on screen, so callers do not depend on the column
// order.
QString TfrmBillInitStockWareBill::Cell(int Col, int Row) const
{
    return MainGrid->GetCellByColID(Col, Row);
}

void TfrmBillInitStockWareBill::setCell(int Col, int Row, const QString& Text)
{
    MainGrid->SetCellByColID(Col, Row, Text);
}

int TfrmBillInitStockWareBill::CurrentRow() const
{
    return MainGrid->Row();
}

int TfrmBillInitStockWareBill::CurrentCol() const
{
    return MainGrid->GetCurColID();
}

// Does nothing when the column is not in the grid or the row is the heading (0) or past the end. A
// row that is to be entered must therefore exist first, which is why GridEnter appends before it
// calls this.
void TfrmBillInitStockWareBill::GotoCell(int Col, int Row)
{
    const int index = MainGrid->IndexOfColID(Col);
    if (index < 0 || Row < 1 || Row >= MainGrid->RowCount())
        return;
    MainGrid->FocusCell(index, Row, true);
}

void TfrmBillInitStockWareBill::SetupColumns()
{
    SetCaption(QStringLiteral("库存商品期初数量录入"));
    lblCaption->setText(Caption());
    const bool refer = GetSysConfig(24);
    // The lists run in parallel: the n-th entry of each belongs to the same column, so a new
    // column needs an entry in each filled list. The seventh flag lets the system setting govern
    // the reference quantity alone. The last list marks the row number, area and costing mode, the
    // same three columns GridDblClick ignores.
    MainGrid->InitColumns(cColumns,
                          {QStringLiteral("RowNo"), QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("ProducingArea"),
                           QStringLiteral("CostingMode"), QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("SumTo")},
                          {QString(), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("产地"), QStringLiteral("成本算法"),
                           QStringLiteral("期初数量"), QStringLiteral("期初参考数量"), QStringLiteral("金额")},
                          {40, 110, 200, 100, 90, 100, 100, 110}, {1, 1, 1, 1, 1, 1, refer ? 1 : 0, 1}, {}, {1, 0, 0, 1, 1, 0, 0, 0});
    TGridCols* cols = MainGrid->GridCols();
    cols->Items(MainGrid->IndexOfColID(cCode))->SetControlType(ctButton);
    cols->Items(MainGrid->IndexOfColID(cName))->SetControlType(ctButton);
    cols->Items(MainGrid->IndexOfColID(cQuantity))->SetDataTypePro(dpQuantity);
    cols->Items(MainGrid->IndexOfColID(cReferQty))->SetDataTypePro(dpQuantity);
    cols->Items(MainGrid->IndexOfColID(cAmount))->SetControlType(ctCurrency);
    MainGrid->SortOptions.CanSort = false;
    // The widths above, not the texts' (a costing-mode name is wider than its first row).
    MainGrid->AutoColWidth = false;
    MainGrid->SetRowCount(RowCapacity);
}

// Entry starts in a store without a position. False means that nothing was chosen, and StoreID is
// then left as it was. CompanyID has to be set before, because the selection is made for that
// company.
bool TfrmBillInitStockWareBill::ChooseFirstStore()
{
    PositionID.clear();
    pnlPlusInfo->hide();
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('0'), QString(), QString(), QString(), 0, 0, chosen, 0, {}, {}, {}, CompanyID)
        || chosen.empty())
        return false;
    StoreID = chosen.front().SelfID;
    edtStock->setText(chosen.front().LongName);
    return true;
}

// Text typed into a code or name cell is just a search text. If the cell is left without a pick,
// the text it had on entry is put back: "A01" overtyped with "xy" reads "A01" again after the
// cursor moves on. m_enteredCol = -1 switches this off for callers that have changed the cell on
// purpose.
void TfrmBillInitStockWareBill::CellEntered(int Col, int Row)
{
    if (PicksWare(m_enteredCol) && m_enteredRow > 0 && m_enteredRow < MainGrid->RowCount()
        && (m_enteredCol != Col || m_enteredRow != Row)) {
        // The editor is closed before the old text is written, so that what it still holds cannot
        // land in the cell afterwards.
        if (MainGrid->EditorMode())
            MainGrid->SetEditorMode(false);
        setCell(m_enteredCol, m_enteredRow, m_enteredText);
    }
    m_enteredCol = Col;
    m_enteredRow = Row;
    m_enteredText = PicksWare(Col) ? Cell(Col, Row) : QString();
    MainGrid->SetReadOnly(CellReadOnly(Col));
}

// Fills the current row with a chosen ware and leaves the cursor on its quantity. Filter mode '0'
// shows the list unfiltered, so the text is dropped. A cancelled choice changes nothing.
void TfrmBillInitStockWareBill::PickRowWare(QChar FilterMode, const QString& FilterText)
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('P'), FilterMode, FilterMode == QLatin1Char('0') ? QString() : FilterText, QStringLiteral("00000"),
                     StoreID, 0, 0, chosen, 0, {}, {}, {}, CompanyID)
        || chosen.empty())
        return;
    const TBaseRecord& w = chosen.front();
    int row = CurrentRow();
    if (row < 1 || row >= int(Rows.size()))
        return;
    // The ID has to be in Rows before LoadRowValues runs, since that reads the ware from there and
    // not from the grid.
    Rows[size_t(row)].WareID = w.SelfID;
    Rows[size_t(row)].CostingMode = w.CostingMode;
    m_pickedRow = row;
    // A ware already listed is taken where it is; the row it was picked in is cleared.
    bool listed = false;
    // Looks for the ware by the code and name shown; rows with an empty code do not count.
    // Example: a ware standing in row 2 is picked again in row 5, so row 5 is cleared and the work
    // goes on in row 2. Picking the same ware again in its own row also counts as listed, but
    // clears nothing.
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (Cell(cCode, r) != w.CodeName || Cell(cName, r) != w.LongName || Cell(cCode, r).isEmpty())
            continue;
        if (r != row)
            clearRow(row);
        row = r;
        listed = true;
        m_pickedRow = 0;
        break;
    }
    // The cursor move below would trigger CellEntered through the grid, so it is held off and
    // called once by hand when the row is complete.
    m_updating = true;
    setCell(cRowNo, row, QString::number(row));
    setCell(cCode, row, w.CodeName);
    setCell(cName, row, w.LongName);
    setCell(cArea, row, w.ProducingArea);
    QString costing;
    GetCostingModeName(w.CostingMode, costing);
    setCell(cCosting, row, costing);
    // The cell the pick was made in keeps the picked text when it is left.
    m_enteredCol = -1;
    GotoCell(cQuantity, row);
    m_updating = false;
    CellEntered(cQuantity, row);
    // A listed ware of costing mode 0 keeps the figures in its row, which may be typed and not yet
    // saved; loading would overwrite them. Other wares are read from the database.
    if (!(listed && w.CostingMode == 0))
        LoadRowValues(QLatin1Char('N'));
}

// Writes the three figures of the cursor's row. Kind 'N' ignores the arguments and reads the
// stored values for the ware, store and position, replacing whatever the cells held; another kind,
// such as 'E' from the edit box, shows the arguments as passed.
void TfrmBillInitStockWareBill::LoadRowValues(QChar Kind, double Amount, double RefQty, double Qty)
{
    const int row = CurrentRow();
    if (row < 1 || row >= int(Rows.size()))
        return;
    if (Kind == QLatin1Char('N')) {
        // Zeros first, so that without a data module the row shows 0 and not the figures of an
        // earlier ware or store.
        Qty = RefQty = Amount = 0;
        const QString e;
        if (DataModule1)
            DataModule1->TryCall(disp::GetWareStockValue, GetOperatorID(), CompanyID, ACCOUNT_STOCK_GOODS_ID, Rows[size_t(row)].WareID, e, e,
                                 StoreID, PositionID, QStringLiteral("00"), e, Var(Qty), Var(RefQty), Var(Amount));
    }
    setCell(cQuantity, row, RoundToKindStr(1, Qty));
    setCell(cReferQty, row, RoundToKindStr(1, RefQty));
    setCell(cAmount, row, RoundToKindStr(3, Amount));
}

// The costing mode decides the way in: modes 1 to 3 open the batch list from the quantity or
// amount cell, mode 0 opens the box for typing figures, and other modes do nothing.
void TfrmBillInitStockWareBill::EditRowValues()
{
    const int row = CurrentRow(), col = CurrentCol();
    if (row < 1 || row >= int(Rows.size()))
        return;
    const TBillDetailRecord& r = Rows[size_t(row)];
    if (r.CostingMode >= 1 && r.CostingMode <= 3) {
        if (col == cQuantity || col == cAmount)
            OpenRowBatches();
        return;
    }
    if (r.CostingMode != 0 || col < cQuantity || col > cAmount)
        return;
    // GridEnter reads the cursor again after this method, so from here on it continues from the
    // last column, not from the one where Enter was pressed.
    GotoCell(cAmount, row);
    double qty = StrToFloatDef0(Cell(cQuantity, row)), ref = StrToFloatDef0(Cell(cReferQty, row)), amount = StrToFloatDef0(Cell(cAmount, row));
    // The box also wants a unit price, which the grid does not hold: amount 300 for quantity 12
    // gives 25. A quantity of 0 gives 0 and avoids the division.
    double price = qty != 0 ? amount / qty : 0, spare = 0;
    if (Cell(cRowNo, row).trimmed().isEmpty() || r.WareID.isEmpty())
        return;
    const bool strict = IsStrictSerialWare(r.WareID);
    QString list = r.SerialNumbers;
    // Serial numbers already entered for the row take precedence; the list is fetched just when
    // the row has none.
    if (list.isEmpty())
        GetSerialNoList(QStringLiteral("StockWare"), 0, StoreID, list, 0, CompanyID, 0, QString(), r.WareID);
    void* sizeColor = nullptr;
    if (!ShowCustomerPriceModify(QLatin1Char('P'), r.WareID, StoreID, qty, ref, price, amount, spare, strict, list, sizeColor))
        return;
    Rows[size_t(row)].SerialNumbers = list;
    Saved = false;
    // The order here is amount, reference quantity, quantity, unlike that of the box; the defaults
    // would let a swapped call compile.
    LoadRowValues(QLatin1Char('E'), amount, ref, qty);
}

void TfrmBillInitStockWareBill::OpenRowBatches()
{
    const int row = CurrentRow();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    const TBillDetailRecord& r = Rows[size_t(row)];
    if (r.CostingMode == 0) {
        tell(QStringLiteral("提示"), QStringLiteral("成本算法为加权平均法的商品不能选择批次！"));
        return;
    }
    // The batch list is reached through a hook that may be unset, so it is checked before the
    // call.
    if (!SelectWareStockBlockProc) {
        notAvailable(QStringLiteral("批次"));
        return;
    }
    TStockBlockRecord block;
    SelectWareStockBlockProc(r.WareID, StoreID, PositionID, QString(), r.CostingMode, QLatin1Char('W'), QLatin1Char('I'), CompanyID, block);
    // Batch figures are not computed here: the row is read again to show what the list has stored.
    LoadRowValues(QLatin1Char('N'));
}

// True means that the caller may go on, which includes rows with nothing to store: a row outside
// the range, without a ware or costed by batch. False means that the user has been told why. The
// company is checked before all else, so even an empty row is refused for another company.
bool TfrmBillInitStockWareBill::SaveRow(int Row)
{
    if (CompanyID != GetCompanyID()) {
        tell(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"));
        return false;
    }
    if (Row < 1 || Row >= int(Rows.size()))
        return true;
    const TBillDetailRecord& r = Rows[size_t(Row)];
    if (r.WareID.isEmpty()) {
        // Without a ware the row cannot be stored, so text left in its cells is removed.
        clearRow(Row);
        return true;
    }
    // A batch-costed ware's batches are stored by its batch list.
    if (r.CostingMode != 0)
        return true;
    const double qty = StrToFloatDef0(Cell(cQuantity, Row)), ref = StrToFloatDef0(Cell(cReferQty, Row)),
                 amount = StrToFloatDef0(Cell(cAmount, Row));
    const double price = qty != 0 ? amount / qty : 0;
    if (!RowFiguresValid(qty, amount)) {
        tell(QStringLiteral("提示信息"), QString::fromUtf8(kRowInvalid));
        return false;
    }
    TOpeningStockRow o;
    o.CostingMode = r.CostingMode;
    o.WareID = r.WareID;
    o.StoreID = StoreID;
    o.PositionID = PositionID;
    o.Quantity = qty;
    o.ReferQuantity = ref;
    o.Price = price;
    o.Amount = amount;
    o.SerialText = r.SerialNumbers;
    const int result = SaveOpeningStockRow(CompanyID, o);
    // A negative result is an error code, turned into a message; the cursor then goes to the row
    // that failed.
    if (result < 0) {
        const TRowMessage m = RowSaveMessage(result, SerialNoWord);
        tell(m.Title, m.Text, m.Icon);
        GotoCell(cQuantity, Row);
        return false;
    }
    Saved = true;
    return true;
}

// Stops at the first row that fails; the rows before it have already been stored. Row 0 is the
// heading, and both counts bound the loop because it reads Rows and the grid.
bool TfrmBillInitStockWareBill::SaveAllRows()
{
    for (int row = 1; row < int(Rows.size()) && row < MainGrid->RowCount(); ++row)
        if (!SaveRow(row))
            return false;
    return true;
}

void TfrmBillInitStockWareBill::ClearAllRows()
{
    m_updating = true;
    for (int row = 1; row < int(Rows.size()) && row < MainGrid->RowCount(); ++row)
        clearRow(row);
    // Forgets the cell last entered, or the next cursor move would write its old code back into
    // the emptied row.
    m_enteredCol = -1;
    m_updating = false;
}

void TfrmBillInitStockWareBill::clearRow(int Row)
{
    ClearBillRow(Rows, MainGrid, Row);
    // EditRowValues and SaveRow branch on the costing mode, so a leftover 2 would send an emptied
    // row down the batch path.
    if (Row >= 0 && Row < int(Rows.size()))
        Rows[size_t(Row)].CostingMode = 0;
    MainGrid->ClearRow(Row);
}

void TfrmBillInitStockWareBill::tbSaveClick()
{
    // Ends an open edit first, so that the save reads the cells with the typed text in them.
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    if (SaveAllRows()) {
        // The rows are emptied after all of them went through; on a failure they stay for
        // correction.
        ClearAllRows();
        GotoCell(cCode, 1);
        tell(QStringLiteral("提示"), QStringLiteral("保存成功，请继续录入数据！"));
    } else {
        tell(QStringLiteral("提示"), QStringLiteral("保存失败，请检查录入数据是否正确！"));
    }
}

void TfrmBillInitStockWareBill::tbStoreClick()
{
    changePlace(QLatin1Char('K'), QStringLiteral("请确认您要选择仓库吗?"), QString(), StoreID, edtStock);
}

void TfrmBillInitStockWareBill::tbPositionClick()
{
    changePlace(QLatin1Char('O'), QStringLiteral("请确认您要选择货位吗?"), StoreID, PositionID, edtPosition);
}

// Shared by store and position: ID and Name refer to the form's own field and edit box and are
// overwritten with the choice. The rows are saved before ID changes, so they go to the old place,
// and because the reload below replaces their figures. Anything but a yes, a failed save or an
// empty choice leaves the place as it is.
void TfrmBillInitStockWareBill::changePlace(QChar Kind, const QString& Question, const QString& Context, QString& ID, QLineEdit* Name)
{
    if (Ask(QStringLiteral("提示信息"), Question, QStringLiteral("myokcancel")) != TAnswer::Yes)
        return;
    if (!SaveAllRows()) {
        tell(QStringLiteral("提示信息"), QStringLiteral("数据保存失败！"));
        return;
    }
    TBaseArray chosen;
    if (!SelectBasic(Kind, QLatin1Char('0'), QString(), QString(), Context, 0, 0, chosen, 0, {}, {}, {}, CompanyID) || chosen.empty())
        return;
    ID = chosen.front().SelfID;
    Name->setText(chosen.front().LongName);
    // Every listed ware shows its opening figures in the new store or position.
    for (int row = 1; row < int(Rows.size()) && row < MainGrid->RowCount(); ++row)
        if (!Rows[size_t(row)].WareID.isEmpty()) {
            // LoadRowValues works on the cursor's row, so the cursor has to visit each listed row.
            GotoCell(cQuantity, row);
            LoadRowValues(QLatin1Char('N'));
        }
    GotoCell(cCode, 1);
}

void TfrmBillInitStockWareBill::GridEnter()
{
    const int col = CurrentCol(), row = CurrentRow();
    if (PicksWare(col)) {
        // Closing the editor brings the typed text into the cell, where it is read as the search
        // text.
        if (MainGrid->EditorMode())
            MainGrid->SetEditorMode(false);
        const QString text = Cell(col, row).trimmed();
        PickRowWare(PickMode(col, text), text);
        return;
    }
    EditRowValues();
    int lastCol = cAmount;
    // Column and row are asked for again, because EditRowValues may have moved the cursor to the
    // amount.
    const TNextCell next = NextCell(CurrentCol(), CurrentRow(), lastCol, MainGrid->RowCount());
    if (next.Grow)
        AppendRow();
    GotoCell(next.Col, next.Row);
}

void TfrmBillInitStockWareBill::GridDblClick()
{
    const int col = CurrentCol();
    if (col == cRowNo || col == cArea || col == cCosting)
        return;
    // A pick leaves the cursor on the quantity, so the call after it goes straight on to the box
    // or the batch list for the new ware.
    if (PicksWare(col))
        PickRowWare(QLatin1Char('0'), QString());
    EditRowValues();
}

// The count includes the heading: with 10 rows the last index is 9 and the new row gets 10. Rows
// grows before the grid, so a grid row without a record does not arise. Resizing may move the
// records, so no reference into Rows may be held across this call.
void TfrmBillInitStockWareBill::AppendRow()
{
    const int n = MainGrid->RowCount();
    Rows.resize(size_t(n + 1));
    MainGrid->SetRowCount(n + 1);
    RowCapacity = n + 1;
}

void TfrmBillInitStockWareBill::DeleteCurrentRow()
{
    const int row = CurrentRow();
    if (row < 1 || row >= int(Rows.size()))
        return;
    m_updating = true;
    DeleteBillRow(Rows, MainGrid, row);
    // The rows below have moved up, so the numbers are written anew: after row 2 goes, the former
    // row 3 shows 2. Rows without a ware stay unnumbered.
    for (int r = 1; r < int(Rows.size()) && r < MainGrid->RowCount(); ++r)
        setCell(cRowNo, r, Rows[size_t(r)].WareID.isEmpty() ? QString() : QString::number(r));
    // The remembered text belongs to the deleted row and must not be put back into the one that
    // took its place.
    m_enteredCol = -1;
    m_updating = false;
}

// With unsaved edits the user is asked: yes closes if the save succeeds and keeps the window open
// if it fails, while any other answer closes without saving.
void TfrmBillInitStockWareBill::closeEvent(QCloseEvent* e)
{
    if (!m_closeDecided && !Saved) {
        if (MainGrid->EditorMode())
            MainGrid->SetEditorMode(false);
        if (Ask(QStringLiteral("提示"), QStringLiteral("你修改了数据，还未保存，是否保存后退出！"), QStringLiteral("myyesno"), QString(),
                QStringLiteral("info"))
                == TAnswer::Yes
            && !SaveAllRows()) {
            e->ignore();
            return;
        }
    }
    if (!m_closeDecided) {
        // Set before the callback, so that a second close, even one made from within it, neither
        // asks again nor calls OnClosed twice.
        m_closeDecided = true;
        if (OnClosed)
            OnClosed(Owner);
    }
    TfrmBaseBillForm::closeEvent(e);
}

// Builds the window and returns it once a store is chosen, or null if none was. The window frees
// itself on closing, so the caller must not delete it nor use the pointer after that. The company
// is set before the store is asked for, and the columns are made before their saved layout is
// loaded.
TfrmBillInitStockWareBill* ShowOpeningStockBill(QChar Mode, const QString& CompanyID, const std::function<void(QWidget*)>& OnClosed,
                                                QWidget* Owner)
{
    auto* f = new TfrmBillInitStockWareBill(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Saved = true;
    f->Mode = Mode;
    f->CompanyID = CompanyID;
    f->SetupColumns();
    f->OnClosed = OnClosed;
    f->Owner = Owner;
    f->MainGrid->LoadColLayout(QStringLiteral("InitStock"));
    QApplication::processEvents();
    if (!f->ChooseFirstStore()) {
        f->Saved = true;
        // The window was not shown yet, and a plain delete sends no close event, so OnClosed is
        // not called; the null result is the caller's sign.
        delete f;
        return nullptr;
    }
    f->Loaded = true;
    ShowMdiChild(f);
    f->GotoCell(cCode, 1);
    return f;
}
