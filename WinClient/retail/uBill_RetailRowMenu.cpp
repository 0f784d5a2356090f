// The till's grid menu: delete the row, edit a returned batch row's batch data, the row's serial
// numbers (Ctrl+S), its memo and its ten free texts.
#include "uBill_Retail.h"
#include "BillTypes.h"
#include "uBillSerials.h"
#include "uEditBillDetailMemo.h"
#include "uEditWareJobPrice.h"
#include "uExEdit.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysPublic_Business.h"
#include "uBaseQueryForm.h"
#include <QAction>
#include <QMenu>
#include <cmath>

// Builds the grid's popup menu and carries out its entries on the current row. Every handler reads
// MainGrid->Row() when it fires; grid row r belongs to Rows[r], and numbers below 1 are refused.
// The batch, serial and memo edits let a dialog work on copies and write back only once it is
// accepted, to the grid cell and, for batch and serial data, to Rows as well. Batch and serial
// edits end in CalcRetailRow, while a deletion refreshes totals and payment figures itself.
void TfrmBillRetail::SetupGridMenu()
{
    GridPopupMenu = new QMenu(this);
    GridPopupMenu->setObjectName(QStringLiteral("GridPopupMenu"));
    auto item = [&](const char* name, const QString& caption, auto fn) {
        QAction* a = GridPopupMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // Mode and lock are tested here because deleteCurrentRowNow checks only the user's right and
    // the row.
    mDeleteRow = item("mDeleteRow", QStringLiteral("删除当前行"), [this] {
        if (OpenMode != QLatin1Char('I') && !RowsLocked())
            deleteCurrentRowNow();
    });
    mEditRowData = item("mEditRowData", QStringLiteral("修改当前行"), [this] { editReturnBatchRow(MainGrid->Row()); });
    mnOrderNo = item("mnOrderNo", QStringLiteral("商品序列号"), [this] { editRowSerials(MainGrid->Row()); });
    mnOrderNo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnOrderNo->setShortcutContext(Qt::WindowShortcut);
    // The popup hangs on no menu bar, so the action must also belong to the form for Ctrl+S to
    // work while the menu is closed.
    addAction(mnOrderNo);
    item("mEditRowMemo", QStringLiteral("修改行备注"), [this] {
        const int r = MainGrid->Row();
        if (OpenMode == QLatin1Char('I') || r < 1 || r >= int(Rows.size()))
            return;
        QString memo = cell(BillColMemo, r);
        if (InputStringBox(2, QStringLiteral("提示"), QStringLiteral("请输入新的备注内容："), memo) == 1)
            setCell(BillColMemo, r, memo);
    });
    item("nBillMemoField", QStringLiteral("自定义字段"), [this] {
        const int r = MainGrid->Row();
        if (r >= 1 && r < int(Rows.size()))
            EditBillDetailMemo(OpenMode == QLatin1Char('I') ? QLatin1Char('R') : QLatin1Char('E'), Rows[size_t(r)].MemoField);
    });
    connect(GridPopupMenu, &QMenu::aboutToShow, this, [this] {
        const int r = MainGrid->Row();
        // Only a returned ware costed by its batch has batch data to edit here.
        mEditRowData->setVisible(BillType == 118 && r >= 1 && r < int(Rows.size()) && Rows[size_t(r)].CostingMode == 3);
    });
    MainGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MainGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { GridPopupMenu->popup(MainGrid->mapToGlobal(p)); });
}

// Removes the row, then reworks in order what depended on it: entry line, totals, change and, in
// MultiPayMode, the stored-value share. A row is skipped as blank only when both its WareID and
// its name are empty.
void TfrmBillRetail::deleteCurrentRowNow()
{
    if (!CheckRight(585, 1, true))
        return;
    const int r = MainGrid->Row();
    if (r < 1 || r >= int(Rows.size()) || (Rows[size_t(r)].WareID.isEmpty() && cell(BillColName, r).isEmpty()))
        return;
    DeleteBillRow(Rows, MainGrid, r);
    // Row() is asked again, since the deletion may have moved the current row.
    RowToEntry(MainGrid->Row());
    CalcTotals(MainGrid, Rows);
    RecalcChange();
    if (MultiPayMode)
        AllocateStoredValue(edtCardNO->text());
}

// Returns true only after the dialog was accepted and the row rewritten. The tests repeat the
// menu's visibility rule, so a direct call for another row is refused.
bool TfrmBillRetail::editReturnBatchRow(int Row)
{
    if (OpenMode == QLatin1Char('I') || BillType != 118 || Row < 1 || Row >= int(Rows.size()) || Rows[size_t(Row)].CostingMode != 3)
        return false;
    TBillDetailRecord& rec = Rows[size_t(Row)];
    double qty = num(BillColQuantity, Row), price = num(BillColPrice, Row), amount = num(BillColSumTo, Row);
    QString produce = cell(BillColProduceDate, Row), block = cell(BillColBlockNumber, Row), overdue = cell(BillColOverdueDate, Row),
            germ = cell(BillColGermNumber, Row), inspect = cell(BillColInspectNO, Row), serials = rec.SerialNumbers, client = ClientID;
    if (!InputWareJobPrice(rec.WareID, StockID, GetWareUsefulLifeDays(rec.WareID), qty, price, amount, produce, overdue, germ, inspect, block,
                           serials, client, QStringLiteral("MOD"), rec.StrictSerial == 1))
        return false;
    // Quantity and amount are stored without sign: -3 from the dialog becomes 3.
    setCell(BillColQuantity, Row, RoundToKindStr(1, std::fabs(qty)));
    setCell(BillColPrice, Row, RoundToKindStr(2, price));
    setCell(BillColSumTo, Row, RoundToKindStr(3, std::fabs(amount)));
    setCell(BillColProduceDate, Row, produce);
    setCell(BillColBlockNumber, Row, block);
    setCell(BillColOverdueDate, Row, overdue);
    setCell(BillColGermNumber, Row, germ);
    setCell(BillColInspectNO, Row, inspect);
    // The record keeps its own copy of the five batch texts, which must match the cells just
    // written.
    rec.ProduceDate = produce;
    rec.BlockNumber = block;
    rec.OverdueDate = overdue;
    rec.GermNumber = germ;
    rec.InspectNO = inspect;
    CalcRetailRow(Row, false);
    RowToEntry(Row);
    return true;
}

// True means the dialog was accepted, which includes plain viewing, so it does not prove that the
// row changed.
bool TfrmBillRetail::editRowSerials(int Row)
{
    if (SaveOption == 0) {
        // A record is not posted: serials entered here would never move.
        ShowMsg(QStringLiteral("错误"), QStringLiteral("使用强制") + SerialNoWord + QStringLiteral("商品必须设置零售配置为过帐或草稿模式！"),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (Row < 1 || Row >= int(Rows.size()) || Rows[size_t(Row)].WareID.isEmpty())
        return false;
    TBillDetailRecord& rec = Rows[size_t(Row)];
    // Only 'E' edits; the other modes open the same dialog with 3 instead of 0 and write nothing
    // back.
    const bool view = OpenMode != QLatin1Char('E');
    QString text = rec.SerialNumbers;
    double count = 0;
    if (!InputSerialNos(QStringLiteral("StockWare"), BillType, BillID, text, count, rec.WareID, StockID, ClientID,
                        rec.WareNumber > 0 ? rec.WareNumber : 0, 0, billtypes::IsStockOutBill(BillType, 1), view ? 3 : 0))
        return false;
    if (view)
        return true;
    rec.SerialNumbers = text;
    setCell(BillColSerial, Row, MemoToGridText(text));
    // A strict row's quantity is its serial count: three serials give 3, whatever stood there
    // before. The entry box is set directly because RowToEntry is not called here.
    if (rec.StrictSerial == 1) {
        setCell(BillColQuantity, Row, RoundToKindStr(1, count));
        EditQuantity->setText(RoundToKindStr(1, count));
    }
    CalcRetailRow(Row, false);
    return true;
}
