/*
 * Lists the last purchase and sales prices, discounts, quantities and dates kept per ware, client
 * and unit, and lets the operator add, edit, mark, delete and import them. Loading has the server
 * prepare rows, opens them in QueryDataSet, and FillFrom writes them to the grid with the three
 * ids in its link columns. Later actions send those ids back through tracking and, once the server
 * agrees, change only the cells concerned instead of reloading. Right 529 decides whether purchase
 * prices are shown and sent, so each path that fills or stores them checks it.
 */
#include "uQueryWareCustomerPrice.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPriceDialogs.h"
#include "uPriceServerCalls.h"
#include "uSeams.h"
#include "uSheetReader.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QTreeWidget>
#include <QMenu>
#include <QPointer>
#include <cmath>

// Hook for the entry dialog, which changes the values by reference; false means cancelled. EditRow
// tests that it is set before calling it.
std::function<bool(QChar Mode, QString& UnitID, double& Value1, double& Value2, double& Value3, double& Value4)> InputIniStockWareProc;

namespace {

using F = TfrmQueryWareCustomerPrice;

// One server method serves several actions, chosen by mode: "R" prepares the rows, "W" stores, "D"
// deletes and "PR" sets the mark. Actions without prices leave them at 0. A call that did not get
// through gives -1, so callers can treat it like the server's own negative answers.
int tracking(const QString& mode, const QString& ware, const QString& client, const QString& unit, double buy = 0, double sell = 0,
             double buyDiscount = 0, double sellDiscount = 0, int mark = 0)
{
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ClientWarePrice, GetOperatorID(), ::GetCompanyID(), mode, ware, client, unit, buy, sell,
                                               buyDiscount, sellDiscount, QString(), QString(), 0, 0, mark, Var(result)))
        return -1;
    return result;
}

// Shared by preparing and adding entries, which take the same arguments and differ only in the
// method number.
int pairCall(int disp, const QString& ware, const QString& client, const QString& unit)
{
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp, GetOperatorID(), ::GetCompanyID(), ware, client, unit, Var(result)))
        return -1;
    return result;
}

void errorBox(const QString& text)
{
    ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// A number cell of the sheet: empty is 0; anything else must read as a finite number.
bool sheetNumber(const QString& text, double& v)
{
    bool ok = true;
    v = text.trimmed().isEmpty() ? 0 : text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace

TfrmQueryWareCustomerPrice::TfrmQueryWareCustomerPrice()
{
    setObjectName(QStringLiteral("frmQueryWareCustomerPrice"));
    FormTitle = QStringLiteral("商品价格折扣跟踪");
    QueryOptions = 0;
    ColumnCount = cColumns;
    // Indexed by column number, so the order here has to match the column constants.
    const char* const caps[cColumns] = {"行号", "单位编号", "单位全名", "商品编号", "商品名称", "多单位", "规格", "型号",
                                        "最近数量|最近进货数量", "最近数量|最近销售数量", "最近使用价格|最近进价", "最近使用价格|最近售价",
                                        "最近使用折扣|最近进货折扣", "最近使用折扣|最近销售折扣", "最近使用时间|最近进货时间",
                                        "最近使用时间|最近销售时间", "标记"};
    for (int i = 1; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        // Quantities, prices and discounts must stay one unbroken run of columns from cBuyQty to
        // cSellDiscount for this test to hold.
        ColDataTypes[size_t(i)] = (i >= cBuyQty && i <= cSellDiscount) ? dpPrice : dpString;
    }
    LinkColumnCount = 5;
    TreeView->setVisible(false);
    tbFiltrate->setVisible(false);
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbClear->ShowAs(QStringLiteral("清空标记"));
    tbCommit->ShowAs(QStringLiteral("导入"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    DeleteMenu = new QMenu(this);
    DeleteMenu->addAction(QStringLiteral("当前选择行"), this, [this] { DeleteSelected(); });
    DeleteMenu->addAction(QStringLiteral("指定商品"), this, [this] { DeleteBy(QLatin1Char('P')); });
    DeleteMenu->addAction(QStringLiteral("指定客户"), this, [this] { DeleteBy(QLatin1Char('B')); });
    tbDel->setMenu(DeleteMenu);
    connect(tbAdd, &QAction::triggered, this, [this] { AddEntries(); });
    connect(tbEdit, &QAction::triggered, this, [this] { EditRow(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(tbClear, &QAction::triggered, this, [this] { ClearMarks(); });
    connect(tbCommit, &QAction::triggered, this, [this] { ImportClick(); });
    // Lets several rows be selected at once, which DeleteSelected relies on.
    MainGrid->SetOptions(MainGrid->Options() | goMoreRowSelect);
    // Enter edits, Esc closes; F5 and F1 keep the query base's handling.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            EditRow();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            close();
        } else {
            MainGridKeyDown(Key, Shift);
        }
    };
    // A double click in the mark column switches the mark; anywhere else it edits the row.
    MainGrid->OnDblClick = [this] {
        if (MainGrid->GetCurColID() == cMark)
            ToggleMark();
        else
            EditRow();
    };
    resize(1000, 600);
    FormCreate();
}

// Link columns as FillFrom fills them: 1 ware id, 2 client id, 3 unit id. Together they name an
// entry to the server.
QString TfrmQueryWareCustomerPrice::Link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, Row).trimmed() : QString();
}

// A number in column 0 is what tells an entry from the blank rows that pad the grid.
bool TfrmQueryWareCustomerPrice::HasNumber(int Row) const
{
    return Row >= 1 && Row < MainGrid->RowCount() && !MainGrid->GetCellByColID(0, Row).trimmed().isEmpty();
}

// Counts from the top and stops at the first row without a number, so the entries have to stand
// together from row 1. The result is also the row number of the last entry.
int TfrmQueryWareCustomerPrice::numberedRows() const
{
    int n = 0;
    for (int r = 1; r < MainGrid->RowCount() && HasNumber(r); ++r)
        n = r;
    return n;
}

void TfrmQueryWareCustomerPrice::ApplyButtonRights()
{
    const bool may = RunMode != QLatin1Char('c') && OnlineMode();
    for (TTBItem* i : {tbAdd, tbEdit, tbDel, tbClear})
        i->setEnabled(may);
}

// Answers true even after an error, which has been reported by then. The data set was closed at
// the start, so after -101 or a failed call FillFrom finds it inactive and the grid stays empty.
bool TfrmQueryWareCustomerPrice::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    const int result = tracking(QStringLiteral("R"), WareID, ClientID, UnitID);
    if (result == -101)
        return true;   // none: an empty list
    if (result != 0 || !OpenPreparedPriceRows(QueryDataSet)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("读取数据错误！"), QStringLiteral("myok"));
        return true;
    }
    return true;
}

bool TfrmQueryWareCustomerPrice::FillGrid()
{
    TryApplyFilter();
    MainGrid->ClearData();
    const int next = FillFrom(1);
    // next is the first free row: 30 entries give 31 and so 32 rows, while 3 entries are padded to
    // 28.
    MainGrid->SetRowCount(std::max(28, next + 1));
    // Has to follow the filling, which writes the real purchase prices.
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, cBuyPrice, 1);
    return true;
}

// Writes the data set's rows from FirstRow on and returns the first free row. FillGrid starts at
// 1, while AddEntries starts below the existing entries. An inactive set writes nothing and
// returns FirstRow.
int TfrmQueryWareCustomerPrice::FillFrom(int FirstRow)
{
    int n = FirstRow;
    if (!QueryDataSet->Active())
        return n;
    // A missing field and a null one both read as empty text, so a row set without some column can
    // still be shown.
    auto text = [this](const char* name) {
        TField* f = QueryDataSet->FindField(QString::fromLatin1(name));
        return (!f || f->IsNull()) ? QString() : f->AsString().trimmed();
    };
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), ++n) {
        // Keeps a spare row below the current one: at n = 27 a grid of 28 rows grows to 29 before
        // the cells are written.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        MainGrid->SetCellByColID(0, n, QString::number(n));
        MainGrid->SetCellByColID(cClientCode, n, text("BCodeName"));
        MainGrid->SetCellByColID(cClientName, n, text("BLongName"));
        MainGrid->SetCellByColID(cWareCode, n, text("PCodeName"));
        MainGrid->SetCellByColID(cWareName, n, text("PLongName"));
        MainGrid->SetCellByColID(cUnit, n, text("ULongName"));
        MainGrid->SetCellByColID(cStandard, n, text("Standard"));
        MainGrid->SetCellByColID(cType, n, text("WareType"));
        MainGrid->SetCellByColID(cBuyQty, n, RoundToKindStr(2, StrToFloatDef0(text("BuyQty"))));
        MainGrid->SetCellByColID(cSellQty, n, RoundToKindStr(2, StrToFloatDef0(text("SellQty"))));
        MainGrid->SetCellByColID(cBuyPrice, n, RoundToKindStr(2, StrToFloatDef0(text("COSTPRICE"))));
        MainGrid->SetCellByColID(cSellPrice, n, RoundToKindStr(2, StrToFloatDef0(text("SellPRICE"))));
        MainGrid->SetCellByColID(cBuyDiscount, n, RoundToKindStr(4, StrToFloatDef0(text("buyDiscount"))));
        MainGrid->SetCellByColID(cSellDiscount, n, RoundToKindStr(4, StrToFloatDef0(text("SellDiscount"))));
        MainGrid->SetCellByColID(cBuyDate, n, text("BuyDate"));
        MainGrid->SetCellByColID(cSellDate, n, text("SellDate"));
        MainGrid->SetCellByColID(cMark, n, StrToIntDef0(text("IsPrint")) != 0 ? QStringLiteral("是") : QString());
        if (TStringExGridCore* link = MainGrid->LinkGrid()) {
            // The ware id is looked for under both spellings of the field name, the second only
            // when the first gives nothing.
            link->SetCellByColID(1, n, text("WareId").isEmpty() ? text("WareID") : text("WareId"));
            link->SetCellByColID(2, n, text("ClientID"));
            link->SetCellByColID(3, n, text("UnitID"));
        }
    }
    return n;
}

// Edits one entry and updates its cells in place. True only when the server has stored it; a
// cancelled dialog, a row without an entry and a missing hook all give false.
bool TfrmQueryWareCustomerPrice::EditRow()
{
    const int row = MainGrid->Row();
    if (!HasNumber(row)) {
        ShowMsg(QStringLiteral("注意"), QStringLiteral("没有选择要编辑的条目！"), QStringLiteral("myok"));
        return false;
    }
    if (!InputIniStockWareProc) {
        ShowNotAvailable(QStringLiteral("客户价格跟踪录入"));
        return false;
    }
    const bool sees = CheckRight(529, 1, false);
    QString unit = Link(3, row);
    // Without the right the cell holds the mask and not a price, so 0 is passed instead of reading
    // it.
    double buy = sees ? RoundToKind(2, StrToFloatDef0(MainGrid->GetCellByColID(cBuyPrice, row))) : 0;
    double sell = RoundToKind(2, StrToFloatDef0(MainGrid->GetCellByColID(cSellPrice, row)));
    double buyDiscount = StrToFloatDef0(MainGrid->GetCellByColID(cBuyDiscount, row));
    double sellDiscount = StrToFloatDef0(MainGrid->GetCellByColID(cSellDiscount, row));
    if (!InputIniStockWareProc(QLatin1Char('C'), unit, buy, sell, buyDiscount, sellDiscount))
        return false;
    buyDiscount = RoundToKind(4, buyDiscount);
    sellDiscount = RoundToKind(4, sellDiscount);
    // Without the cost right the purchase price was never shown; the server keeps the stored one.
    const int result = tracking(QStringLiteral("W"), Link(1, row), Link(2, row), unit, buy, sell, buyDiscount, sellDiscount);
    // -103 is reported as a failed write, any other negative answer as a failed query. The grid is
    // left alone in both cases.
    if (result == -103) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库写入数据失败，请再试一次！"), QStringLiteral("myok"));
        return false;
    }
    if (result == -101 || result < 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库查询数据失败，请再试一次！"), QStringLiteral("myok"));
        return false;
    }
    // Writing the price without the right would put an unmasked number into the masked column.
    if (sees)
        MainGrid->SetCellByColID(cBuyPrice, row, RoundToKindStr(2, buy));
    MainGrid->SetCellByColID(cSellPrice, row, RoundToKindStr(2, sell));
    MainGrid->SetCellByColID(cBuyDiscount, row, RoundToKindStr(4, buyDiscount));
    MainGrid->SetCellByColID(cSellDiscount, row, RoundToKindStr(4, sellDiscount));
    // The unit may have changed in the dialog. The link column must follow, or the next edit, mark
    // or delete would name the entry by its old unit.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetCellByColID(3, row, unit);
    QString unitName;
    GetLongName(QStringLiteral("AAAAAFN"), unit, unitName);
    MainGrid->SetCellByColID(cUnit, row, unitName);
    return true;
}

void TfrmQueryWareCustomerPrice::ToggleMark()
{
    const int row = MainGrid->Row();
    if (!HasNumber(row)) {
        ShowMsg(QStringLiteral("注意"), QStringLiteral("没有选择要编辑的条目！"), QStringLiteral("myok"));
        return;
    }
    // The new state is the opposite of what the cell shows, and the cell changes only when the
    // server answers 0.
    const bool set = MainGrid->GetCellByColID(cMark, row) != QStringLiteral("是");
    if (tracking(QStringLiteral("PR"), Link(1, row), Link(2, row), Link(3, row), 0, 0, 0, 0, set ? 1 : 0) == 0)
        MainGrid->SetCellByColID(cMark, row, set ? QStringLiteral("是") : QString());
}

void TfrmQueryWareCustomerPrice::ClearMarks()
{
    // One call with no ware, no client, "%" as the unit and the default mark 0 replaces a call per
    // row.
    if (tracking(QStringLiteral("PR"), QString(), QString(), QStringLiteral("%")) != 0) {
        errorBox(QStringLiteral("清除标记错误，请重试！"));
        return;
    }
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        MainGrid->SetCellByColID(cMark, r, QString());
}

// Asks for ware, client and unit, then appends the new entries below the present ones.
void TfrmQueryWareCustomerPrice::AddEntries()
{
    QString ware, client, unit, wareName, clientName, unitName;
    if (!SelectCustomerPrice(ware, client, unit, wareName, clientName, unitName, false))
        return;
    // The rows are prepared and fetched before the add call, and shown only if that call reports
    // something added. From here on QueryDataSet holds just these rows, not the whole list.
    if (pairCall(disp::PrepareClientWarePrice, ware, client, unit) != 0 || !OpenPreparedPriceRows(QueryDataSet)) {
        errorBox(QStringLiteral("数据库操作失败，请与开发商联系！"));
        return;
    }
    const int added = pairCall(disp::AddClientWarePrice, ware, client, unit);
    if (added < 0) {
        errorBox(QStringLiteral("数据库操作失败，请与开发商联系！"));
        return;
    }
    // Zero means that nothing was added, so the fetched rows are not shown.
    if (added == 0)
        return;
    // With 5 entries the new ones start at row 6. The purchase price column is masked again
    // afterwards because the new cells are written in clear.
    const int next = FillFrom(numberedRows() + 1);
    MainGrid->SetRowCount(std::max(28, next + 1));
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, cBuyPrice, 1);
}

// Deletes on the server first and removes the grid row only after answer 0. It reports its own
// errors, so callers just stop on false. The rows below move up but keep their old numbers until
// Renumber runs.
bool TfrmQueryWareCustomerPrice::DeleteRow(int Row)
{
    const int result = tracking(QStringLiteral("D"), Link(1, Row), Link(2, Row), Link(3, Row));
    if (result != 0) {
        if (result == -101)
            errorBox(QStringLiteral("数据库查询数据失败，请再试一次！"));
        else
            errorBox(QStringLiteral("数据库写入数据失败，请再试一次！"));
        return false;
    }
    // A blank row is added before the only entry goes, which makes up for the row about to be
    // removed.
    if (numberedRows() == 1)
        MainGrid->SetRowCount(MainGrid->RowCount() + 1);
    MainGrid->DeleteRow(Row);
    // The link grid loses the row only if it is still longer than the main grid; deleting twice
    // would shift the ids against the visible rows.
    if (MainGrid->LinkGrid() && MainGrid->LinkGrid()->RowCount() > MainGrid->RowCount())
        MainGrid->LinkGrid()->DeleteRow(Row);
    return true;
}

// Goes by the ware id and not by the old numbers, which have gaps after a deletion: 1, 3, 4 become
// 1, 2, 3.
void TfrmQueryWareCustomerPrice::Renumber()
{
    for (int r = 1; r < MainGrid->RowCount() && !Link(1, r).isEmpty(); ++r)
        MainGrid->SetCellByColID(0, r, QString::number(r));
}

void TfrmQueryWareCustomerPrice::DeleteSelected()
{
    if (!AskYes(QStringLiteral("询问"), QStringLiteral("确信要删除所选择的价格跟踪吗？"), QString(),
                QStringLiteral("question")))
        return;
    // The rows are collected before the first deletion, as the selection and the current row may
    // change with it. They run from the bottom up, so removing one leaves the numbers of those
    // still to come valid: 5, 3, 2.
    std::vector<int> flagged;
    for (int r = numberedRows(); r >= 1; --r)
        if (MainGrid->GetRowSelected(r) || r == MainGrid->Row())
            flagged.push_back(r);
    for (int r : flagged)
        if (HasNumber(r) && !DeleteRow(r))
            return;
    Renumber();
}

// Deletes the listed entries of one ware (Kind 'P') or one client (Kind 'B') after a confirmation
// that names it by code and full name.
void TfrmQueryWareCustomerPrice::DeleteBy(QChar Kind)
{
    QString id, name;
    if (!PickRecord(Kind, QLatin1Char('0'), QString(), 9, id, name))
        return;
    QString code;
    GetCodeName(Kind == QLatin1Char('P') ? QStringLiteral("AAAAAFT") : QStringLiteral("AAAAABY"), id, code);
    const QString none = QStringLiteral("无");
    const QString text = (Kind == QLatin1Char('P') ? QStringLiteral("确信要删除指定商品(编号:%1 全名:%2)的所有价格跟踪吗？")
                                                   : QStringLiteral("确信要删除指定客户(编号:%1 全名:%2)的所有价格跟踪吗？"))
                             .arg(code.trimmed().isEmpty() ? none : code.trimmed(), name.trimmed().isEmpty() ? none : name.trimmed());
    if (!AskYes(QStringLiteral("询问"), text, QString(), QStringLiteral("question")))
        return;
    // The ids are compared by prefix, so a chosen id also takes in longer ids that begin with it.
    // Only rows in the grid are gone through, from the bottom up.
    const int col = Kind == QLatin1Char('P') ? 1 : 2;
    for (int r = numberedRows(); r >= 1; --r)
        if (Link(col, r).startsWith(id.trimmed()) && !DeleteRow(r))
            return;
    Renumber();
}

// Stores the sheet row by row and returns a line for each refused one. A bad row does not stop the
// rest, and rows stored before it stay stored. Error is set only when the sheet as a whole cannot
// be used, before anything is written.
QStringList TfrmQueryWareCustomerPrice::ImportTracking(const QString& FileName, QString& Error, int& Stored)
{
    Stored = 0;
    TSheet sheet;
    if (!ReadSheet(FileName, QStringLiteral("Sheet1"), sheet, Error))
        return {};
    if (!sheet.HasColumn(QStringLiteral("商品条码")) && !sheet.HasColumn(QStringLiteral("商品编号")) && !sheet.HasColumn(QStringLiteral("商品名称"))) {
        Error = QStringLiteral("表格中没有“商品条码”、“商品编号”或“商品名称”列，无法找到商品，没有导入任何价格跟踪。");
        return {};
    }
    const bool sees = CheckRight(529, 1, false);
    QStringList refused;
    for (int r = 0; r < int(sheet.Rows.size()); ++r) {
        const QString code = sheet.Cell(r, QStringLiteral("商品编号")).trimmed();
        // The number counts the rows under the captions from 1, so r = 0 is reported as row 1.
        auto refuse = [&](const QString& why) { refused << QStringLiteral("第%1行(%2)：%3").arg(r + 1).arg(code, why); };
        double values[4] = {0, 0, 0, 0};
        const char* const caps[4] = {"最近进价", "最近售价", "最近进货折扣", "最近销售折扣"};
        QString bad;
        // Blank cells become 0. All four cells are read, but only the first bad one is named:
        // "abc" under "最近售价" refuses the row with that caption.
        for (int i = 0; i < 4; ++i)
            if (!sheetNumber(sheet.Cell(r, QString::fromUtf8(caps[i])), values[i]) && bad.isEmpty())
                bad = QString::fromUtf8(caps[i]);
        if (!bad.isEmpty()) {
            refuse(QStringLiteral("“%1”不是有效的数字").arg(bad));
            continue;
        }
        QString ware, client;
        const QString barcode = sheet.Cell(r, QStringLiteral("商品条码")).trimmed();
        // The ware is looked for by barcode, then by code, then by full name, each only when the
        // one before is blank or finds nothing.
        if (barcode.isEmpty() || !FindBasicByText(QStringLiteral("AAAAAFT"), barcode, QLatin1Char('1'), ware))
            if (code.isEmpty() || !FindBasicByText(QStringLiteral("AAAAAFT"), code, QLatin1Char('1'), ware)) {
                const QString name = sheet.Cell(r, QStringLiteral("商品名称")).trimmed();
                if (!name.isEmpty())
                    GetSelfIDByLongName(QStringLiteral("AAAAAFT"), name, ware);
            }
        if (ware.trimmed().isEmpty()) {
            refuse(QStringLiteral("没有找到对应的商品"));
            continue;
        }
        const QString clientCode = sheet.Cell(r, QStringLiteral("单位编号")).trimmed();
        // The client is found in the same way, by code first and then by full name.
        if (clientCode.isEmpty() || !FindBasicByText(QStringLiteral("AAAAABY"), clientCode, QLatin1Char('1'), client)) {
            const QString clientName = sheet.Cell(r, QStringLiteral("单位全名")).trimmed();
            if (!clientName.isEmpty())
                GetSelfIDByLongName(QStringLiteral("AAAAABY"), clientName, client);
        }
        // Without the cost right the sheet's purchase price is not this operator's to set.
        const int result = tracking(QStringLiteral("W"), ware.trimmed(), client.trimmed(), QString(), sees ? values[0] : 0, values[1],
                                    values[2], values[3]);
        // Checked per row, so one refusal by the server costs only that row; Stored counts the
        // rows that came through.
        if (result < 0) {
            refuse(result == -103 ? QStringLiteral("数据库写入数据失败") : QStringLiteral("服务器拒绝保存"));
            continue;
        }
        ++Stored;
    }
    return refused;
}

void TfrmQueryWareCustomerPrice::ImportClick()
{
    RunSheetImport(this, QStringLiteral("该操作会从Excel文件中导入新的价格跟踪到对应商品中，"), QStringLiteral("导入完成：%1条价格跟踪已保存。"),
                   [this](const QString& file, QString& error, int& stored) { return ImportTracking(file, error, stored); });
}

// Lets the operator choose ware, client and unit before the form appears. Returns null when that
// dialog is cancelled; otherwise the form deletes itself on closing.
TfrmQueryWareCustomerPrice* ShowWareCustomerPrice(int Module, const QString& WareID, const QString& ClientID)
{
    auto* f = new TfrmQueryWareCustomerPrice;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Module = Module;
    f->ApplyButtonRights();
    f->WareID = WareID.trimmed();
    f->ClientID = ClientID.trimmed();
    QString wareName, clientName, unitName;
    // Ids handed in by the caller get their names looked up, so the dialog can start with them.
    if (!f->WareID.isEmpty())
        GetLongName(QStringLiteral("AAAAAFT"), f->WareID, wareName);
    if (!f->ClientID.isEmpty())
        GetLongName(QStringLiteral("AAAAABY"), f->ClientID, clientName);
    if (!SelectCustomerPrice(f->WareID, f->ClientID, f->UnitID, wareName, clientName, unitName, true)) {
        // The form has not been shown yet, so it is deleted directly instead of through closing.
        delete f;
        return nullptr;
    }
    // Set only now: the constructor leaves the options at 0, and loading makes sense once the ids
    // are chosen.
    f->QueryOptions = qoLoadOnShow;
    ShowMdiChild(f);
    TPriceBusyCursor wait;
    f->ShowQuery(Module, QString(), QString(), QStringLiteral("00000"));
    return f;
}
