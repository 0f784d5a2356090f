/*
 * Lists the stock batches of one ware in a modal dialog, to pick one or to maintain the whole set.
 * SelectWareStockBlock copies the keys into the form and runs Execute, which sets titles and
 * columns, loads the rows and shows the dialog. Mode decides what a row is for: S and A hand one
 * batch back through Block, W edits and stores. Kind D has a column layout of its own and cannot
 * be edited. What the user sees is in the main grid, while ids, price and serials sit in the same
 * row of the link grid, and saving reads both.
 */
#include "uQueryWareStockBlock.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEditWareJobPrice.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryStockRules.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uServiceCalls.h"
#include "uToolbarItems.h"
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QLabel>

namespace {

void info(const QString& text)
{
    ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
}

// Keeps the first n characters; ReturnBatch uses it to hold each text to its length limit.
QString cut(const QString& s, int n)
{
    return s.left(n);
}

} // namespace

// Turns a negative result code into text. Row 0 stands for the save as a whole and gets no prefix:
// row 3 with code -1 gives "第3行：库存数量不够！", row 0 with code -7 ends in "错误代码-7".
QString BatchSaveMessage(int Row, int Code)
{
    QString what;
    switch (Code) {
    case -1: what = QStringLiteral("库存数量不够！"); break;
    case -2: what = QStringLiteral("failure！"); break;
    case -3: what = QStringLiteral("数量为零！"); break;
    case -52: what = SerialNoWord + QStringLiteral("重复！"); break;
    case -10: what = QStringLiteral("没有录入期初库存的权限！"); break;
    case -100: what = QStringLiteral("期初建账已经完成，不能修改期初！"); break;
    default: what = QStringLiteral("系统操作数据库失败，错误代码") + QString::number(Code); break;
    }
    return Row > 0 ? QStringLiteral("第%1行：").arg(Row) + what : what;
}

// Removes the toolbar items and the quick search this dialog has no use for, and adds the four
// title labels that SetupTitle fills.
TfrmQueryWareStockBlock::TfrmQueryWareStockBlock()
{
    setObjectName(QStringLiteral("frmQueryWareStockBlock"));
    QueryOptions = 0;
    for (TTBItem* i : {tbFind, tbFiltrate, tbSetup, tbSmall})
        i->setVisible(false);
    tbExport->setVisible(false);
    tbPrint->setVisible(false);
    TreeView->setVisible(false);
    tbSelect->ShowAs(QStringLiteral("选择"));
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbDel->ShowAs(QStringLiteral("删除"));
    lblWare = new QLabel(this);
    lblWare->setObjectName(QStringLiteral("lblWare"));
    lblSecond = new QLabel(this);
    lblSecond->setObjectName(QStringLiteral("lblSecond"));
    lblPosition = new QLabel(this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    lblArea = new QLabel(this);
    lblArea->setObjectName(QStringLiteral("lblArea"));
    // Each label goes in at place 2 and pushes the earlier ones along, so they end up in reverse:
    // area, position, second, ware.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QLabel* l : {lblWare, lblSecond, lblPosition, lblArea})
            tl->insertWidget(2, l);
    lblSpeedFind->setVisible(false);
    edtSpeedFind->setVisible(false);
    connect(tbSelect, &QAction::triggered, this, [this] { tbSelectClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    // Key is a reference and is set to 0 for the keys dealt with here. Enter runs the double-click
    // handler, so both act alike in every mode.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            MainGrid->OnDblClick();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            close();
        } else if (Key == Qt::Key_Insert) {
            Key = 0;
            EditBatch(QLatin1Char('A'));
        } else if (Key == Qt::Key_Delete) {
            Key = 0;
            EditBatch(QLatin1Char('D'));
        }
    };
    // S and A return the selected batch and W opens it for editing; in any other mode a double
    // click does nothing.
    MainGrid->OnDblClick = [this] {
        if (Mode == QLatin1Char('S') || Mode == QLatin1Char('A'))
            ReturnBatch();
        else if (Mode == QLatin1Char('W'))
            EditBatch(QLatin1Char('M'));
    };
    resize(900, 520);
}

// Looks the cell up by column id, not by position, and trims it, so a cell of blanks counts as
// empty.
QString TfrmQueryWareStockBlock::cell(int Col, int Row) const
{
    return MainGrid->GetCellByColID(Col, Row).trimmed();
}

// As cell(), for the hidden row data; empty when there is no link grid. Serials are not read
// through here but straight from the link grid, untrimmed.
QString TfrmQueryWareStockBlock::linkCell(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, Row).trimmed() : QString();
}

// Also sets TableName from Kind, which LoadBatches sends to the server, so this must run before
// the rows are loaded.
void TfrmQueryWareStockBlock::SetupTitle()
{
    TableName = BatchTableOf(Kind);
    const bool collect = Kind == QLatin1Char('D');
    setWindowTitle(collect ? QStringLiteral("代收代付批次表") : QStringLiteral("商品库存批次表"));
    FormTitle = windowTitle();
    lblCaption->setText(FormTitle);
    lblArea->setVisible(!collect);
    const bool usePos = services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True");
    lblPosition->setVisible(usePos);
    // With no particular ware there are no names to look up, and the labels keep their empty text.
    if (WareID.trimmed().isEmpty() || WareID.trimmed() == QLatin1String("00000"))
        return;
    // The ids go in through local copies and the same variables are shown as names afterwards, so
    // the form's own ids stay as they are.
    QString a, p = WareID, b = ClientID, e, d, k = StockID;
    GetBasicLongNames(a, p, b, e, d, k, QLatin1Char('N'));
    lblWare->setText(QStringLiteral("商  品：") + p);
    lblSecond->setText(collect ? QStringLiteral("单  位：") + b : QStringLiteral("仓  库：") + k);
    QString area;
    GetWareFieldValue(WareID, QStringLiteral("ProducingArea"), area);
    lblArea->setText(QStringLiteral("产　地：") + area);
    const QString pos = PositionID.trimmed();
    // A blank position, 00000 and % are all shown as every position; anything else is looked up by
    // name.
    if (pos.isEmpty() || pos == QLatin1String("00000") || pos == QLatin1String("%")) {
        lblPosition->setText(PosName + QStringLiteral("：全部") + PosName);
    } else {
        QString name;
        GetLongName(QStringLiteral("AAAAADI"), pos, name);
        lblPosition->setText(PosName + QStringLiteral("：") + name);
    }
}

// Kind D uses plain column numbers 0 to 5, the other kinds the c... column ids. LoadBatches and
// ReturnBatch make the same split and must be changed together with this.
void TfrmQueryWareStockBlock::SetupBatchColumns()
{
    MainGrid->ClearData();
    if (Kind == QLatin1Char('D')) {
        MainGrid->InitColumns(6, {}, {QStringLiteral("行号"), QStringLiteral("数量"), QStringLiteral("生产日期"), QStringLiteral("批号"),
                                      QStringLiteral("到期日期"), QStringLiteral("代收代付类型")});
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(1))->SetDataTypePro(dpQuantity);
    } else {
        MainGrid->InitColumns(cColumns, {},
                              {QStringLiteral("批次"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                               QStringLiteral("生产日期"), QStringLiteral("保质期（天）"), QStringLiteral("失效日期"), QStringLiteral("批号"),
                               QStringLiteral("批次一"), QStringLiteral("批次二"), QStringLiteral("供应商"), QStringLiteral("采购日期"),
                               QStringLiteral("产地"), QStringLiteral("生产企业")});
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cQuantity))->SetDataTypePro(dpQuantity);
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cPrice))->SetDataTypePro(dpPrice);
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cAmount))->SetControlType(ctCurrency);
    }
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(lColumns);
    // A grid row and its link grid row belong together only by row number, and both editing and
    // saving count on that, so sorting is switched off.
    MainGrid->SortOptions.CanSort = false;
    const TBatchButtons b = BatchButtonsOf(Kind, Mode);
    tbSelect->setEnabled(b.Select);
    tbAdd->setEnabled(b.Add);
    tbEdit->setEnabled(b.Edit);
    tbDel->setEnabled(b.Delete);
}

// Empties the grid first, so a failed load leaves no old rows behind. Run again after each
// successful save to show what the server now holds.
bool TfrmQueryWareStockBlock::LoadBatches()
{
    MainGrid->SetRowCount(2);
    MainGrid->ClearData();
    QueryDataSet->Close();
    if (!DataModule1)
        return false;
    int result = 0;
    // The result code is not examined: a refusal leaves an empty list.
    if (!DataModule1->TryCall(disp::OpenStockBatches, GetOperatorID(), CompanyID, QStringLiteral("R"), TableName, WareID, ClientID,
                              StockID, PositionID, QString(), Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // An absent or null field gives an empty string here and 0 in num below.
    auto text = [this](const char* f) {
        TField* x = QueryDataSet->FindField(QString::fromLatin1(f));
        return x && !x->IsNull() ? x->AsString().trimmed() : QString();
    };
    auto num = [this](const char* f) {
        TField* x = QueryDataSet->FindField(QString::fromLatin1(f));
        return x && !x->IsNull() ? x->AsFloat() : 0.0;
    };
    int n = 0;
    const bool collect = Kind == QLatin1Char('D');
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++n;
        // Keeps at least one blank row under the last batch: for n = 1 a grid of 2 rows grows to
        // 3.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        MainGrid->SetCellByColID(0, n, QString::number(n));
        if (collect) {
            MainGrid->SetCellByColID(1, n, RoundToKindStr(1, num("Quantity")));
            MainGrid->SetCellByColID(2, n, text("ProduceDate"));
            MainGrid->SetCellByColID(3, n, text("BlockNumber"));
            MainGrid->SetCellByColID(4, n, text("OverdueDate"));
            MainGrid->SetCellByColID(5, n, text("LongName"));
            continue;
        }
        // The price is kept twice, since the visible column may be masked below while editing,
        // saving and returning read the copy in the link grid.
        const QString price = RoundToKindStr(2, num("PRICE"));
        MainGrid->SetCellByColID(cQuantity, n, RoundToKindStr(1, num("Quantity")));
        MainGrid->SetCellByColID(cPrice, n, price);
        MainGrid->SetCellByColID(cAmount, n, RoundToKindStr(3, num("SumTo")));
        MainGrid->SetCellByColID(cProduceDate, n, text("ProduceDate"));
        MainGrid->SetCellByColID(cLifeDays, n, text("UsefulLifeDay"));
        MainGrid->SetCellByColID(cOverdueDate, n, text("OverdueDate"));
        MainGrid->SetCellByColID(cBlockNumber, n, text("BlockNumber"));
        MainGrid->SetCellByColID(cGermNumber, n, text("GermNumber"));
        MainGrid->SetCellByColID(cInspectNO, n, text("InspectNO"));
        MainGrid->SetCellByColID(cSupplier, n, text("SupplierName"));
        MainGrid->SetCellByColID(cBuyDate, n, text("BuyInputDate"));
        MainGrid->SetCellByColID(cArea, n, text("ProducingArea"));
        MainGrid->SetCellByColID(cMaker, n, text("Manufacture"));
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCellByColID(lIndexID, n, text("IndexID"));
            l->SetCellByColID(lStockID, n, text("StockID"));
            l->SetCellByColID(lPositionID, n, text("PositionID"));
            l->SetCellByColID(lPrice, n, price);
            l->SetCellByColID(lWareOrder, n, text("WareOrder"));
            l->SetCellByColID(lSupplierID, n, text("SupplierID"));
            // A current lot's serials are the current ones (1), an opening lot's the opening ones (0).
            QString serials;
            GetSerialNoList(QStringLiteral("StockWare"), Kind == QLatin1Char('I') ? 0 : 1, text("StockID"), serials,
                            text("IndexID").toInt(), CompanyID, 0, QString(), WareID);
            l->SetCellByColID(lSerials, n, serials);
        }
    }
    // Final size is header, batches and one blank row, but at least 12 rows for Kind D and 28
    // otherwise: 40 batches give 42 rows.
    MainGrid->SetRowCount(std::max(collect ? 12 : 28, n + 2));
    // Mode W is left unmasked: SaveBatches reads the amounts back from the visible grid. Kind D
    // has neither a price nor an amount column.
    if (!collect && Mode != QLatin1Char('W') && !CheckRight(529, 1, false)) {
        MaskGridColumn(*MainGrid, cPrice, 1);
        MaskGridColumn(*MainGrid, cAmount, 1);
    }
    return true;
}

// A row is free when it has no number. If all are taken the grid grows by one: with 28 rows in use
// it becomes 29 and row 28 is returned. Although const, it can therefore change the grid.
int TfrmQueryWareStockBlock::firstBlankRow() const
{
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (cell(cNo, r).isEmpty())
            return r;
    MainGrid->SetRowCount(MainGrid->RowCount() + 1);
    return MainGrid->RowCount() - 1;
}

// Writes one batch into both grids in the same display form LoadBatches uses. It leaves position
// and order in the link grid alone: an edited batch keeps its own, and for a new one the caller
// decides.
void TfrmQueryWareStockBlock::putRow(int Row, double Quantity, double Price, double Amount, const QString& ProduceDate,
                                     const QString& OverdueDate, const QString& GermNumber, const QString& InspectNO,
                                     const QString& BlockNumber, const QString& Serials, const QString& SupplierID)
{
    // An existing number stays; a new row gets its grid row number, which also marks it as used
    // for firstBlankRow and SaveBatches.
    if (cell(cNo, Row).isEmpty())
        MainGrid->SetCellByColID(cNo, Row, QString::number(Row));
    MainGrid->SetCellByColID(cQuantity, Row, RoundToKindStr(1, Quantity));
    MainGrid->SetCellByColID(cPrice, Row, RoundToKindStr(2, Price));
    MainGrid->SetCellByColID(cAmount, Row, RoundToKindStr(3, Amount));
    MainGrid->SetCellByColID(cProduceDate, Row, ProduceDate);
    MainGrid->SetCellByColID(cOverdueDate, Row, OverdueDate);
    MainGrid->SetCellByColID(cBlockNumber, Row, BlockNumber);
    MainGrid->SetCellByColID(cGermNumber, Row, GermNumber);
    MainGrid->SetCellByColID(cInspectNO, Row, InspectNO);
    // Starts empty, so a batch without a supplier id also loses a supplier name left from before.
    QString supplier;
    if (!SupplierID.trimmed().isEmpty())
        GetLongName(QStringLiteral("AAAAABY"), SupplierID, supplier);
    MainGrid->SetCellByColID(cSupplier, Row, supplier);
    if (TStringExGridCore* l = MainGrid->LinkGrid()) {
        l->SetCellByColID(lSerials, Row, Serials);
        l->SetCellByColID(lPrice, Row, RoundToKindStr(2, Price));
        l->SetCellByColID(lSupplierID, Row, SupplierID);
    }
}

// Action is A for add, M for modify and D for delete. Mode W stores the changed set at once; mode
// A only passes a typed batch back to the caller and stores nothing.
void TfrmQueryWareStockBlock::EditBatch(QChar Action)
{
    if (Kind == QLatin1Char('D') || (Mode != QLatin1Char('A') && Mode != QLatin1Char('W')))
        return;
    // Batches of another company can be looked at but not changed.
    if (CompanyID.trimmed() != ::GetCompanyID().trimmed()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return;
    }
    const int row = MainGrid->Row();
    // Modifying a row without a quantity means adding, so Enter or a double click on a blank row
    // in mode W starts a new batch.
    if (Action == QLatin1Char('M') && cell(cQuantity, row).isEmpty())
        Action = QLatin1Char('A');
    if (Action == QLatin1Char('D')) {
        // Deleting is for mode W alone and needs a numbered row; in mode A the key has no effect.
        if (Mode != QLatin1Char('W') || cell(cNo, row).isEmpty())
            return;
        if (ShowMsg(QStringLiteral("提示"), QStringLiteral("确信真的要删除."), QStringLiteral("myyesno"), QString(), QStringLiteral("info"))
            != QLatin1String("myok"))
            return;
        // The lot goes with the set stored again without it.
        for (int c = 0; c < MainGrid->ColCount(); ++c)
            MainGrid->SetCellByColID(c, row, QString());
        // The link row must be emptied too, or the ids, price and serials of the deleted batch
        // would wait there for the next batch put into this row.
        if (TStringExGridCore* l = MainGrid->LinkGrid())
            for (int c = 0; c < lColumns; ++c)
                l->SetCellByColID(c, row, QString());
        if (SaveBatches())
            LoadBatches();
        return;
    }
    double quantity = 0, price = 0, amount = 0;
    QString produce, overdue, germ, inspect, block, serials, supplier;
    QString mode;
    if (Action == QLatin1Char('M')) {
        quantity = StrToFloatDef0(cell(cQuantity, row));
        // Read from the link grid, like the supplier id and the serials; the amount comes from the
        // visible cell.
        price = StrToFloatDef0(linkCell(lPrice, row));
        amount = StrToFloatDef0(cell(cAmount, row));
        produce = cell(cProduceDate, row);
        overdue = cell(cOverdueDate, row);
        germ = cell(cGermNumber, row);
        inspect = cell(cInspectNO, row);
        block = cell(cBlockNumber, row);
        supplier = linkCell(lSupplierID, row);
        serials = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(lSerials, row) : QString();
        mode = QStringLiteral("MOD");
    }
    // The dialog changes these variables in place. When it answers false the grid has not been
    // touched yet, so leaving here is enough.
    if (!InputWareJobPrice(WareID, StockID, GetWareUsefulLifeDays(WareID), quantity, price, amount, produce, overdue, germ, inspect, block,
                           serials, supplier, mode, IsStrictSerialWare(WareID)))
        return;
    if (Mode == QLatin1Char('A')) {
        // A new batch goes back to the bill as it was typed, not stored.
        putRow(row, quantity, price, amount, produce, overdue, germ, inspect, block, serials, supplier);
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            // putRow does not set these two. The order -9999 is also what ReturnBatch reports for
            // a row without a numeric order.
            l->SetCellByColID(lPositionID, row, PositionID);
            l->SetCellByColID(lWareOrder, row, QStringLiteral("-9999"));
        }
        // Works because putRow wrote to the current row and gave it a number: ReturnBatch reads
        // that very row and closes the dialog.
        ReturnBatch();
        return;
    }
    // A changed batch stays in its row. A new one takes the first free row, where the position is
    // still blank, so SaveBatches falls back to the form's position.
    const int target = Action == QLatin1Char('M') ? row : firstBlankRow();
    putRow(target, quantity, price, amount, produce, overdue, germ, inspect, block, serials, supplier);
    if (SaveBatches())
        LoadBatches();
}

// Stores the whole grid, not just the changed row, between BeginSaveGroup and EndSaveGroup. For
// Kind D and modes A, R and S there is nothing to store and it answers true; on false the user has
// been told.
bool TfrmQueryWareStockBlock::SaveBatches()
{
    if (Kind == QLatin1Char('D') || Mode == QLatin1Char('A') || Mode == QLatin1Char('R') || Mode == QLatin1Char('S'))
        return true;
    QueryDataSet->Close();
    if (!DataModule1)
        return false;
    const QString position = BatchSavePosition(PositionID);
    int result = -1;
    if (!DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), CompanyID, Var(result)) || result < 0) {
        // If the call itself failed without leaving a negative code, -2 is reported, the general
        // failure text.
        info(BatchSaveMessage(0, result < 0 ? result : -2));
        return false;
    }
    // Ends the group with 0 instead of 1 and then reports the first error. Its own result is
    // ignored, and it returns false so that callers can return it directly.
    auto rollBack = [&](int row, int code) {
        int ignored = 0;
        DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), CompanyID, 0, Var(ignored));
        info(BatchSaveMessage(row, code));
        return false;
    };
    // The old lots go and every row of the grid is stored again, all in one group: the first
    // refusal undoes the whole save and the grid keeps what was typed.
    result = -2;
    if (!DataModule1->TryCall(disp::OpenStockBatches, GetOperatorID(), CompanyID, QStringLiteral("W"), QStringLiteral("AAAAAFB"), WareID,
                              ClientID, StockID, position, QString(), Var(result))
        || result < 0)
        return rollBack(0, result);
    // Rows without a number are skipped. That is how a deleted batch disappears: EditBatch has
    // blanked its row and the old set is already gone.
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (cell(cNo, r).isEmpty())
            continue;
        // Each batch keeps the position it was loaded with; one without a position gets that of
        // the form.
        const QString rowPosition = BatchSavePosition(linkCell(lPositionID, r).isEmpty() ? PositionID : linkCell(lPositionID, r));
        const QString serials = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(lSerials, r) : QString();
        double out = 0;
        // Set anew for each row, so a call that fails without a code is reported as -2 and not
        // with the result of the row before.
        result = -2;
        if (!DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), CompanyID, 0, CostingMode, ACCOUNT_STOCK_GOODS_ID, WareID,
                                  QString(), QString(), StockID, rowPosition, QStringLiteral("00"), StrToFloatDef0(cell(cQuantity, r)), 0.0,
                                  StrToFloatDef0(linkCell(lPrice, r)), StrToFloatDef0(cell(cAmount, r)), cell(cBlockNumber, r),
                                  cell(cProduceDate, r), cell(cOverdueDate, r), cell(cGermNumber, r), cell(cInspectNO, r), 0,
                                  linkCell(lSupplierID, r), serials, Var(out), Var(result))
            || result < 0)
            return rollBack(r, result);
    }
    result = -2;
    // Only this call with 1 completes the group, so the save counts as done only when it too
    // succeeds.
    if (!DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), CompanyID, 1, Var(result)) || result < 0) {
        info(BatchSaveMessage(0, result));
        return false;
    }
    return true;
}

// Copies the current row into Block and closes the dialog with accept. If BatchRowSelectable
// refuses the row, the dialog just stays open.
void TfrmQueryWareStockBlock::ReturnBatch()
{
    const int row = MainGrid->Row();
    if (!BatchRowSelectable(Mode, cell(cNo, row)))
        return;
    TStockBlockRecord b;
    // These are the plain column numbers of Kind D; only quantity, batch number and the two dates
    // are returned.
    if (Kind == QLatin1Char('D')) {
        b.Quantity = StrToFloatDef0(cell(1, row));
        b.ProduceDate = cut(cell(2, row), 12);
        b.BlockNumber = cut(cell(3, row), 30);
        b.OverdueDate = cut(cell(4, row), 12);
    } else {
        bool ok = false;
        // An order that is not a number becomes -9999: "12" gives 12, an empty cell gives -9999.
        const int order = linkCell(lWareOrder, row).toInt(&ok);
        b.WareOrder = ok ? order : -9999;
        b.BlockNumber = cut(cell(cBlockNumber, row), 30);
        b.ProduceDate = cut(cell(cProduceDate, row), 12);
        b.OverdueDate = cut(cell(cOverdueDate, row), 12);
        b.GermNumber = cut(cell(cGermNumber, row), 20);
        b.InspectNO = cut(cell(cInspectNO, row), 50);
        // Taken from the link grid, because the visible price is masked for users without the
        // right to see it.
        b.Price = StrToFloatDef0(linkCell(lPrice, row));
        b.Quantity = StrToFloatDef0(cell(cQuantity, row));
        b.StockID = cut(linkCell(lStockID, row), 25);
        b.PositionID = cut(linkCell(lPositionID, row), 25);
        b.SupplierID = cut(linkCell(lSupplierID, row), 25);
    }
    // Assigned once the record is complete. Closing the dialog any other way leaves Block as it
    // was.
    Block = b;
    accept();
}

void TfrmQueryWareStockBlock::tbAddClick()
{
    EditBatch(QLatin1Char('A'));
}

// On a row without a quantity EditBatch turns this into adding.
void TfrmQueryWareStockBlock::tbEditClick()
{
    EditBatch(QLatin1Char('M'));
}

void TfrmQueryWareStockBlock::tbDelClick()
{
    EditBatch(QLatin1Char('D'));
}

// The order matters: SetupTitle provides the table name for the load, and the columns must exist
// before rows and saved layout go in. If the load fails the dialog is not shown at all.
void TfrmQueryWareStockBlock::Execute()
{
    SetupTitle();
    SetupBatchColumns();
    if (!LoadBatches())
        return;
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, objectName());
    // The dialog is run through askModal, which gets Kind and Mode along with the title; exec() is
    // called only inside the function handed over.
    seam::ModalRequest req{QStringLiteral("QueryForm"), windowTitle(), QString(), QString(), QString(),
                           {{QStringLiteral("Kind"), QString(Kind)}, {QStringLiteral("Mode"), QString(Mode)}}};
    seam::askModal(req, [this] { return QVariant(exec()); });
}

// Entry point for callers. Block is reset first, so it holds no earlier choice when costing mode 0
// returns at once without a dialog or when the user picks nothing.
void SelectWareStockBlock(const QString& WareID, const QString& StockID, const QString& PositionID, const QString& ClientID,
                          int CostingMode, QChar Mode, QChar Kind, const QString& CompanyID, TStockBlockRecord& Block)
{
    Block = TStockBlockRecord();
    if (CostingMode == 0)
        return;
    TfrmQueryWareStockBlock f;
    f.WareID = WareID.trimmed();
    f.StockID = StockID.trimmed();
    f.PositionID = PositionID.trimmed();
    f.ClientID = ClientID.trimmed();
    f.CostingMode = CostingMode;
    // Raised to upper case because the form compares Mode and Kind with capital letters only; a
    // lower-case w would otherwise match no branch.
    f.Mode = Mode.toUpper();
    f.Kind = Kind.toUpper();
    f.CompanyID = CompanyID;
    f.Execute();
    Block = f.Block;
}
