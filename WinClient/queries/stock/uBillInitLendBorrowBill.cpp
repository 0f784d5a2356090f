/*
 * Edits a partner's opening lent or borrowed stock in a grid and saves it as a batch.
 * ShowBillInitLendBorrowBill fills in the keys, and Load reads the server rows into GridTemp.
 * DrawGrid then paints them, with record i on grid row i + 1, a mapping the editing methods rely
 * on. Typed figures reach GridTemp only through cellLeft, which runs when another cell is selected
 * and once more from CheckRecords before a save. SaveRecords sends the rows one by one under a
 * common key and then commits that key. closeEvent offers the same save when the window is closed
 * with rows in it.
 */
#include "uBillInitLendBorrowBill.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBaseRecord.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryWareStockBorrow.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

// Shared by a failed row and a failed commit in SaveRecords, for results that have no message of
// their own.
const QString kSaveError = QStringLiteral("保存数据失败，请检查网络是否正确连接。");

void errorBox(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }

// The columns whose numbers the user types. The amount is left out because cellLeft and
// EnterSerials work it out from price and quantity, so its cell stays read-only.
bool isFigure(int Col)
{
    return Col == TfrmBillInitLendBorrowBill::cQuantity || Col == TfrmBillInitLendBorrowBill::cReferQuantity
        || Col == TfrmBillInitLendBorrowBill::cPrice;
}

} // namespace

TfrmBillInitLendBorrowBill::TfrmBillInitLendBorrowBill(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillInitLendBorrowBill"));
    SetCaption(QStringLiteral("录入期初借进借出数据"));
    // The header: the partner's name alone, no number, date or operator.
    pnlTopBottom->hide();
    pnlPlusInfo->hide();
    auto* head = new QWidget(pnlTop);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("客户名字："), head));
    edtClient = new QLineEdit(head);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    edtClient->setReadOnly(true);
    edtClient->setFixedWidth(260);
    row->addWidget(edtClient);
    row->addStretch(1);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        top->addWidget(head);
    // The toolbar: add, delete, save and exit.
    for (QAction* a : TBToolbar1->actions())
        a->setVisible(false);
    // Runs after the loop that hides every toolbar action, so just these four come back whatever
    // else the base form puts there.
    for (TTBItem* i : {tbAdd, tbDel, tbSave, tbExit})
        i->setVisible(true);
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbSave->ShowAs(QStringLiteral("保存"));
    for (TTBItem* i : {tbDraft, tbMemo, tbLast, tbNext})
        i->setVisible(false);
    bbVoucher->hide();
    // Cuts the base form's own handlers for these buttons; otherwise one click would run both the
    // base's action and this form's. tbExit is not in the list, so whatever the base tied to it
    // stays.
    for (TTBItem* i : {tbAdd, tbDel, tbSave})
        disconnect(i, nullptr, this, nullptr);
    connect(tbAdd, &QAction::triggered, this, [this] { AddWare(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteRow(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    // The grid's menu: the serial numbers (F3) above the base's row items.
    auto* serials = new QAction(QStringLiteral("商品") + SerialNoWord, this);
    serials->setObjectName(QStringLiteral("nMenuSerialNo"));
    serials->setShortcut(QKeySequence(Qt::Key_F3));
    // The shortcut answers while the focus is on this form or one of its children, which is why
    // the action is also added to the form itself and not just to the menu.
    serials->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(serials);
    const QList<QAction*> items = GridPopupMenu->actions();
    // A null position makes insertAction append, so an empty menu works too.
    GridPopupMenu->insertAction(items.isEmpty() ? nullptr : items.first(), serials);
    for (QAction* a : GridPopupMenu->actions())
        a->setVisible(a == serials || a == nMenuDeleteRow || a == nMenuInsertRow);
    connect(serials, &QAction::triggered, this, [this] { EnterSerials(); });
    disconnect(nMenuDeleteRow, nullptr, this, nullptr);
    disconnect(nMenuInsertRow, nullptr, this, nullptr);
    connect(nMenuDeleteRow, &QAction::triggered, this, [this] { DeleteRow(); });
    // Lengthens the grid by one blank row at the bottom, wherever the cursor is. GridTemp gains no
    // record from this, and the next DrawGrid sets the row count afresh.
    connect(nMenuInsertRow, &QAction::triggered, this, [this] { MainGrid->SetRowCount(MainGrid->RowCount() + 1); });
    MainGrid->OnEditing = nullptr;
    MainGrid->OnEdited = nullptr;
    // The next cell after Enter is chosen by gridEnter, so the grid's own advance is off.
    MainGrid->AutoNext = false;
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            gridEnter();
        }
    };
    // Runs on each change of cell: first the cell being left is stored, then the new one is
    // remembered and its read-only state set. Selections made while DrawGrid is filling cells are
    // ignored, since storing half-drawn cells would overwrite good records.
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool&) {
        if (m_drawing || ACol < 0 || ACol >= MainGrid->ColCount())
            return;
        if (m_lastRow > 0)
            cellLeft(m_lastCol, m_lastRow);
        // ACol is a position on screen, ColIndex the column's id. The id is what is remembered and
        // compared with the c... constants, so the order of the columns on screen does not matter.
        const int col = MainGrid->GridCols()->Items(ACol)->ColIndex;
        m_lastCol = col;
        m_lastRow = ARow;
        const int record = ARow - 1;
        // A strict-serial ware's quantity comes from its serial numbers.
        const bool strict = record >= 0 && record < GridTemp.size() && GridTemp[record].StrictSerial == QLatin1String("1");
        MainGrid->SetReadOnly(!(isFigure(col) || col == cCode || col == cName) || (col == cQuantity && strict));
    };
    MainGrid->OnDblClick = [this] { gridDblClick(); };
    MainGrid->OnButtonClick = [this](QObject*) { gridDblClick(); };
    setupColumns();
}

// Called once from the constructor, before any row is drawn, because the other methods look
// columns up by the ids set here.
void TfrmBillInitLendBorrowBill::setupColumns()
{
    // Option 24 shows or hides the reference quantity. SaveRecords reads the same option and sends
    // 0 while it is off.
    const bool refer = GetSysConfig(24);
    // The lists run in the order of the column enum, from cRowNo = 0 to cAmount = 8. A new column
    // needs an entry at the same place in the enum and in each filled list.
    MainGrid->InitColumns(cColumns,
                          {QStringLiteral("RowNo"), QStringLiteral("WareCode"), QStringLiteral("WareName"), QStringLiteral("Standard"),
                           QStringLiteral("WareType"), QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("Price"),
                           QStringLiteral("SumTo")},
                          {QStringLiteral("行号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                           QStringLiteral("商品型号"), QStringLiteral("期初数量"), QStringLiteral("期初参考数量"), QStringLiteral("成本单价"),
                           QStringLiteral("期初金额")},
                          {40, 90, 180, 80, 80, 80, 90, 80, 100}, {1, 1, 1, 1, 1, 1, refer ? 1 : 0, 1, 1}, {},
                          {1, 0, 0, 1, 1, 0, 0, 0, 1});
    TGridCols* cols = MainGrid->GridCols();
    // The row-number column is the grid's fixed one, which the column set-up leaves alone: its
    // caption and a width for a few digits, so that every column fits a window 800 wide.
    cols->Items(MainGrid->IndexOfColID(cRowNo))->SetCaption(QStringLiteral("行号"));
    MainGrid->SetColWidths(MainGrid->IndexOfColID(cRowNo), 40);
    // The button in these cells ends in gridDblClick: the ware picker for code and name, the
    // serial numbers for quantity.
    for (int c : {int(cCode), int(cName), int(cQuantity)})
        cols->Items(MainGrid->IndexOfColID(c))->SetControlType(ctButton);
    cols->Items(MainGrid->IndexOfColID(cQuantity))->SetDataTypePro(dpQuantity);
    cols->Items(MainGrid->IndexOfColID(cReferQuantity))->SetDataTypePro(dpQuantity);
    cols->Items(MainGrid->IndexOfColID(cPrice))->SetDataTypePro(dpPrice);
    cols->Items(MainGrid->IndexOfColID(cAmount))->SetControlType(ctCurrency);
    // Sorting must stay off: row N is taken to be GridTemp[N - 1] everywhere, so a sorted grid
    // would write figures into the wrong records.
    MainGrid->SortOptions.CanSort = false;
    MainGrid->AutoColWidth = false;
}

// Col is a column id, not a screen position; Row 0 is the header, so data starts at 1.
QString TfrmBillInitLendBorrowBill::Cell(int Col, int Row) const { return MainGrid->GetCellByColID(Col, Row); }

int TfrmBillInitLendBorrowBill::CurrentCol() const { return MainGrid->GetCurColID(); }

// Needs CompanyID, PartnerID and Code set beforehand. The first call reports through result
// whether there are rows, and the data set is opened only when it is above zero; with 0 the window
// opens with an empty list.
bool TfrmBillInitLendBorrowBill::Load()
{
    auto* rows = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    rows->ProviderName = QStringLiteral("QueryProvider");
    int result = -9;
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryLendBorrowOpening, GetOperatorID(), CompanyID, PartnerID, Code, Var(result))) {
        errorBox(QStringLiteral("连接服务器失败，请检查网络是否正确连接。"));
        return false;
    }
    if (result == -100) {
        errorBox(QStringLiteral("参数类型不正确。"));
        return false;
    }
    const TLendBorrowCode* code = FindLendBorrowCode(Code);
    if (!code)
        return false;
    // Cleared only after the call and the code lookup have succeeded, so a failure up to here
    // leaves the rows as they were.
    GridTemp.clear();
    if (result > 0) {
        rows->RemoteServer = DataModule1->ComConnect;
        if (!DataModule1->TryOpen(rows))
            return false;
        auto text = [&](const char* f) { return rows->FieldByName(QLatin1String(f))->AsString(); };
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TLendBorrowRecord r;
            r.ClientID = text("ClientID").trimmed();
            r.WareID = text("WareID").trimmed();
            r.ClientName = text("ClientName");
            r.WareName = text("WareName");
            r.Quantity = RoundToKindStr(vkQty, rows->FieldByName(QStringLiteral("Quantity"))->AsFloat());
            r.ReferQuantity = RoundToKindStr(vkQty, rows->FieldByName(QStringLiteral("ReferQuantity"))->AsFloat());
            r.Standard = text("Standard");
            r.WareType = text("WareType");
            r.Price = text("Price");
            r.SumTo = RoundToKindStr(vkSum, rows->FieldByName(QStringLiteral("SumTo"))->AsFloat());
            r.WareCode = text("WareCode");
            r.StrictSerial = text("StrictSerial").trimmed();
            // The serial numbers come from a separate lookup for each row, keyed by partner and
            // ware, so ClientID and WareID must be filled in first.
            GetSerialNoList(QStringLiteral("StockBorrow"), 0, Code, r.Serials, 0, CompanyID, 0, r.ClientID, r.WareID);
            GridTemp << r;
        }
        rows->Close();
    }
    // The title is also used by closeEvent, which builds its question from Caption().
    SetCaption(code->EntryTitle);
    lblCaption->setText(code->EntryTitle);
    edtClient->setText(PartnerName);
    DrawGrid();
    return true;
}

// Rebuilds the whole grid from GridTemp and puts the cursor on the code cell of the last record,
// or on row 1 when there is none. Text not yet stored in a record is lost.
void TfrmBillInitLendBorrowBill::DrawGrid()
{
    m_drawing = true;
    // With the header counted, 3 records give 28 rows, while 30 records give 32: the header, the
    // 30 and one blank row for the next ware.
    MainGrid->setUpdatesEnabled(false);
    // The header row stays; every data row is drawn again.
    MainGrid->SetRowCount(std::max(28, int(GridTemp.size()) + 2));
    for (int row = 1; row < MainGrid->RowCount(); ++row)
        for (int col = 0; col < cColumns; ++col)
            MainGrid->SetCellByColID(col, row, QString());
    for (int i = 0; i < GridTemp.size(); ++i) {
        const TLendBorrowRecord& r = GridTemp[i];
        const int row = i + 1;
        const double q = StrToFloatDef0(r.Quantity);
        MainGrid->SetCellByColID(cRowNo, row, QString::number(row));
        MainGrid->SetCellByColID(cCode, row, r.WareCode);
        MainGrid->SetCellByColID(cName, row, r.WareName);
        MainGrid->SetCellByColID(cStandard, row, r.Standard);
        MainGrid->SetCellByColID(cType, row, r.WareType);
        MainGrid->SetCellByColID(cQuantity, row, r.Quantity);
        MainGrid->SetCellByColID(cReferQuantity, row, r.ReferQuantity);
        MainGrid->SetCellByColID(cAmount, row, r.SumTo);
        // The unit cost shown is derived from amount and quantity, not taken from r.Price: 10 for
        // 4 pieces shows 2.5. A zero quantity shows 0 and avoids the division.
        MainGrid->SetCellByColID(cPrice, row,
                                 q != 0 ? RoundToKindStr(vkPrice, RoundToKind(vkPrice, StrToFloatDef0(r.SumTo) / q)) : QStringLiteral("0"));
    }
    MainGrid->setUpdatesEnabled(true);
    m_drawing = false;
    const int last = std::max(1, int(GridTemp.size()));
    const int index = MainGrid->IndexOfColID(cCode);
    if (index >= 0)
        MainGrid->FocusCell(index, last, true);
    // Set by hand so that the next change of cell stores this one and not a position from before
    // the redraw.
    m_lastCol = cCode;
    m_lastRow = last;
}

// Tidies the cell left, recalculates the amount and copies the row's figures to its record. Signs
// are dropped, so -3 becomes 3, and empty cells are left empty. Rows without a row number have no
// record and stop after the tidying.
void TfrmBillInitLendBorrowBill::cellLeft(int Col, int Row)
{
    if (Row < 1 || Row >= MainGrid->RowCount())
        return;
    // The editor is closed before the cell is read, so the text below is the finished entry.
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    const QString text = Cell(Col, Row).trimmed();
    if (Col == cQuantity && !text.isEmpty())
        MainGrid->SetCellByColID(cQuantity, Row, RoundToKindStr(vkQty, std::fabs(StrToFloatDef0(text))));
    else if (Col == cReferQuantity && !text.isEmpty())
        MainGrid->SetCellByColID(cReferQuantity, Row, RoundToKindStr(vkQty, std::fabs(StrToFloatDef0(text))));
    else if (Col == cPrice && !text.isEmpty())
        MainGrid->SetCellByColID(cPrice, Row, RoundToKindStr(vkPrice, std::fabs(StrToFloatDef0(text))));
    const int record = Row - 1;
    const bool numbered = !Cell(cRowNo, Row).trimmed().isEmpty() && record < GridTemp.size();
    if (Col == cCode && numbered && Cell(cName, Row) != GridTemp[record].WareName) {
        DrawGrid(); // what was typed there only filters the picker
        return;
    }
    if (!numbered)
        return;
    // The amount is recalculated only when both figures are non-zero; otherwise the cell keeps
    // what it had.
    const double q = StrToFloatDef0(Cell(cQuantity, Row)), price = StrToFloatDef0(Cell(cPrice, Row));
    TLendBorrowRecord& r = GridTemp[record];
    // Suppose 3 pieces cost 10 in all and prices keep two decimals: the cell shows 3.33, and 3.33
    // x 3 would turn the stored 10 into 9.99 just by passing through the row.
    if (q != 0 && price != 0) {
        // An unchanged quantity and unit cost keep the stored amount.
        const bool untouched = Cell(cQuantity, Row) == r.Quantity && StrToFloatDef0(r.Quantity) != 0
            && Cell(cPrice, Row) == RoundToKindStr(vkPrice, RoundToKind(vkPrice, StrToFloatDef0(r.SumTo) / StrToFloatDef0(r.Quantity)));
        if (!untouched)
            MainGrid->SetCellByColID(cAmount, Row, RoundToKindStr(vkSum, price * q));
    }
    r.Quantity = Cell(cQuantity, Row);
    r.ReferQuantity = Cell(cReferQuantity, Row);
    r.Price = Cell(cPrice, Row);
    r.SumTo = Cell(cAmount, Row);
}

// Lets the user pick a ware and appends a record for it. Text in the code or name cell changes the
// picker's mode, and a name is also passed as its filter. Text in another column of a numbered row
// means the row is taken, so nothing happens.
void TfrmBillInitLendBorrowBill::AddWare()
{
    const int row = std::max(1, MainGrid->Row());
    const int col = CurrentCol();
    const QString text = Cell(col, row).trimmed();
    QChar mode = QLatin1Char('0');
    QString filter;
    if (!text.isEmpty()) {
        if (col == cCode) {
            mode = QLatin1Char('1');
        } else if (col == cName) {
            mode = QLatin1Char('2');
            filter = text;
        } else if (!Cell(cRowNo, row).trimmed().isEmpty()) {
            return;
        }
    }
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('P'), mode, filter, QStringLiteral("00000"), QString(), 0, 1, chosen, 0, {}, {}, {}, CompanyID) || chosen.empty())
        return;
    // Only the first ware chosen is used.
    const TBaseRecord& w = chosen.front();
    // One record per ware: picking a ware already listed moves the cursor to its row instead of
    // adding a second.
    for (int i = 0; i < GridTemp.size(); ++i)
        if (GridTemp[i].WareID == w.SelfID.trimmed()) {
            MainGrid->FocusCell(MainGrid->IndexOfColID(cName), i + 1, true);
            return;
        }
    TLendBorrowRecord r;
    r.ClientID = PartnerID;
    r.ClientName = PartnerName;
    r.WareID = w.SelfID.trimmed();
    r.WareName = w.LongName;
    r.Standard = w.Standard;
    r.WareType = w.WareType;
    r.WareCode = w.CodeName;
    // OnSelectCell compares this with "1" to lock the quantity cell, so new rows must carry the
    // same flag as loaded ones.
    r.StrictSerial = IsStrictSerialWare(r.WareID) ? QStringLiteral("1") : QStringLiteral("0");
    GridTemp << r;
    MainGrid->hide();
    DrawGrid();
    MainGrid->show();
    // Hiding the grid for the redraw takes the keyboard focus away from it, so it is given back
    // here.
    MainGrid->setFocus();
}

// Removes the record from GridTemp only; the server learns of it when the batch is next saved.
void TfrmBillInitLendBorrowBill::DeleteRow()
{
    const int row = MainGrid->Row();
    if (row < 1 || row > GridTemp.size() || Cell(cRowNo, row).trimmed().isEmpty())
        return;
    if (Ask(QStringLiteral("警告"), QStringLiteral("删除后不能恢复, 是否删除？"), QStringLiteral("myyesno"), QString(), QStringLiteral("warning"))
        != TAnswer::Yes)
        return;
    // The row's own record (two wares may share a name).
    GridTemp.removeAt(row - 1);
    DrawGrid();
}

// Takes the quantity and amount from the serial numbers dialog. They are written to both grid and
// record at once, since this change does not pass through cellLeft. Cancelling leaves the figures
// alone.
void TfrmBillInitLendBorrowBill::EnterSerials()
{
    const int row = MainGrid->Row();
    if (row < 1 || row > GridTemp.size())
        return;
    TLendBorrowRecord& r = GridTemp[row - 1];
    double count = StrToFloatDef0(Cell(cQuantity, row));
    if (!InputSerialNos(QStringLiteral("StockBorrow"), 0, -1, r.Serials, count, QString(), QString(), QString(), 0, 0, false, 0))
        return;
    MainGrid->SetCellByColID(cQuantity, row, RoundToKindStr(vkQty, count));
    r.Quantity = Cell(cQuantity, row);
    const double price = StrToFloatDef0(Cell(cPrice, row));
    if (price != 0) {
        MainGrid->SetCellByColID(cAmount, row, RoundToKindStr(vkSum, price * count));
        r.SumTo = Cell(cAmount, row);
    }
}

// Enter moves along the typing order: code or name, quantity, reference quantity, then the code
// cell of the next row. Unit cost also leads to the next row.
void TfrmBillInitLendBorrowBill::gridEnter()
{
    const int col = CurrentCol(), row = MainGrid->Row();
    if (col == cCode || col == cName) {
        if (Cell(cRowNo, row).trimmed().isEmpty())
            AddWare();
        // The row is asked for again because AddWare may have moved the cursor: Enter on blank row
        // 7 with 2 records puts the new ware on row 3.
        MainGrid->FocusCell(MainGrid->IndexOfColID(cQuantity), MainGrid->Row(), true);
    } else if (col == cQuantity) {
        EnterSerials();
        MainGrid->FocusCell(MainGrid->IndexOfColID(cReferQuantity), row, true);
    } else if (col == cReferQuantity || col == cPrice) {
        // A filled last row gets a blank one below it, so typing can go on past the end of the
        // grid.
        if (row + 1 >= MainGrid->RowCount() && !Cell(cRowNo, row).trimmed().isEmpty())
            MainGrid->SetRowCount(MainGrid->RowCount() + 1);
        if (row + 1 < MainGrid->RowCount())
            MainGrid->FocusCell(MainGrid->IndexOfColID(cCode), row + 1, true);
    }
}

void TfrmBillInitLendBorrowBill::gridDblClick()
{
    const int col = CurrentCol();
    if (col == cCode || col == cName)
        AddWare();
    else if (col == cQuantity)
        EnterSerials();
}

bool TfrmBillInitLendBorrowBill::CheckRecords()
{
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    // A toolbar click selects no other cell, so the figure typed last would be missing from
    // GridTemp without this call.
    if (m_lastRow > 0)
        cellLeft(m_lastCol, m_lastRow);
    if (GridTemp.isEmpty())
        return false;
    for (const TLendBorrowRecord& r : GridTemp) {
        if (r.WareID.isEmpty())
            continue;
        // The first zero found decides the message, in the order quantity, price, amount. The
        // amount is checked separately because rounding can bring it to zero: with two decimals,
        // 0.1 x 0.01 gives 0.
        const char* why = StrToFloatDef0(r.Quantity) == 0 ? "商品的期初数量不能为零。"
            : StrToFloatDef0(r.Price) == 0                ? "商品的期初单价不能为零。"
            : StrToFloatDef0(r.SumTo) == 0                ? "商品的期初金额不能为零。"
                                                          : nullptr;
        if (why) {
            errorBox(QString::fromUtf8(why));
            return false;
        }
    }
    return true;
}

// Stops at the first row the server refuses, before the commit call is reached. Row numbers in the
// messages are i + 1, the same numbers DrawGrid shows.
bool TfrmBillInitLendBorrowBill::SaveRecords()
{
    if (!CheckRecords())
        return false;
    // The batch key: this session's own, so another client's key that happens to be the same never
    // meets it on the server.
    const QString key = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000000LL);
    // A hidden reference column saves no reference quantities.
    const bool referHidden = !GetSysConfig(24);
    for (int i = 0; i < GridTemp.size(); ++i) {
        const TLendBorrowRecord& r = GridTemp[i];
        if (r.WareID.isEmpty())
            continue;
        // A failed call is set back to -2, so it falls through the special codes below to the
        // general save error.
        int result = -2;
        if (!DataModule1->TryCall(disp::SaveLendBorrowRecord, GetOperatorID(), CompanyID, PartnerID, r.WareID, StrToFloatDef0(r.Quantity),
                                  referHidden ? 0.0 : StrToFloatDef0(r.ReferQuantity), r.SumTo, key, r.Price, r.Serials, Var(result)))
            result = -2;
        const QString n = QString::number(i + 1);
        if (result == -130) {
            errorBox(QStringLiteral("第") + n + QStringLiteral("行的商品不可以使用参考数量功能！"));
            return false;
        }
        if (result == -52) {
            errorBox(QStringLiteral("第") + n + QStringLiteral("行的商品") + SerialNoWord + QStringLiteral("重复！"));
            return false;
        }
        if (result == -100) {
            errorBox(QStringLiteral("系统期初建账已经完成，不能再修改期初了！"));
            return false;
        }
        // Must follow the tests for -130, -52 and -100, which are negative too and would otherwise
        // lose their own messages.
        if (result < 0) {
            errorBox(kSaveError);
            return false;
        }
    }
    int result = -2;
    // The commit names the batch by the key sent with each row, so both must use the same value.
    if (!DataModule1->TryCall(disp::CommitLendBorrowBatch, GetOperatorID(), CompanyID, PartnerID, Code, key, Var(result)) || result < 0) {
        errorBox(result == -100 ? QStringLiteral("系统期初建账已经完成，不能再修改期初了！") : kSaveError);
        return false;
    }
    return true;
}

void TfrmBillInitLendBorrowBill::tbSaveClick()
{
    if (!SaveRecords())
        return;
    // Set before close(), so that closeEvent does not ask about saving again.
    Saved = true;
    close();
}

void TfrmBillInitLendBorrowBill::closeEvent(QCloseEvent* e)
{
    // An empty list closes without a question. Cancel, or Yes followed by a failed save, keeps the
    // window open; No goes on and drops the edits.
    if (!m_closeDecided && !Saved && !GridTemp.isEmpty()) {
        const TAnswer a = AskYesNoCancel(QStringLiteral("期初"), QStringLiteral("保存 ") + Caption() + QStringLiteral(" 的数据吗？"), QString(),
                                         QStringLiteral("question"));
        if (a == TAnswer::Cancel || (a == TAnswer::Yes && !SaveRecords())) {
            e->ignore();
            return;
        }
    }
    // OnClose is called once, even if a further close event arrives; the flag also keeps the
    // question from coming back.
    if (!m_closeDecided) {
        m_closeDecided = true;
        if (OnClose)
            OnClose(this);
    }
    TfrmBaseBillForm::closeEvent(e);
}

void ShowBillInitLendBorrowBill(const QString& PartnerName, const QString& PartnerID, const QString& Code, const QString& CompanyID,
                                const std::function<void(QWidget*)>& OnClose)
{
    auto* f = new TfrmBillInitLendBorrowBill(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->CompanyID = CompanyID;
    f->PartnerID = PartnerID;
    f->PartnerName = PartnerName;
    f->Code = Code;
    f->MainGrid->LoadColLayout(QString());
    // The keys above must be set before this call, as Load sends them to the server. OnClose is
    // assigned only after it succeeds, so a window that never opened does not report a close.
    if (!f->Load()) {
        f->Saved = true;
        delete f;
        return;
    }
    f->OnClose = OnClose;
    f->Loaded = true;
    ShowMdiChild(f);
}
