/*
 * Puts wares into the bill grid, one at a time or from a spreadsheet. A menu click leads through
 * the file dialog to the sheet reader; each sheet row is then looked up as a ware, handed to
 * AddWareRow and afterwards overlaid with the sheet's own prices, unit and batch. AddWareRow
 * reports the row it used through the form's CurRow, so the importer must read that before
 * anything moves it. Grid cells and row records are written side by side and share the row index.
 * OldCellText is borrowed as a marker that forces recalculation and is put back afterwards.
 * Failures are collected per sheet row and shown together at the end.
 */
#include "uBillImport.h"
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uSheetReader.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>

namespace {

const QString kTip = QStringLiteral("提示");
const QString kCR = QStringLiteral("\r");
// An old cell text no typed text equals: the row is recalculated as after an edit of the column.
const QString kEdited = QStringLiteral("\x01");

// Rows of the grid that have a record.
int usableRows(TStringExGrid* Grid, const TBillRows& Rows)
{
    // The smaller of the two sizes keeps an index valid for both the records and the grid. With
    // 101 records and 51 grid rows it gives 51, so the loops visit rows 1 to 50; row 0 is the
    // header.
    return std::min(int(Rows.size()), Grid->RowCount());
}

bool hasFreeRow(TStringExGrid* Grid, const TBillRows& Rows)
{
    const int n = usableRows(Grid, Rows);
    for (int r = 1; r < n; ++r)
        if (Rows[size_t(r)].WareID.isEmpty())
            return true;
    return false;
}

QString openWorkbookName(QWidget* Parent)
{
    // A cancelled dialog yields an empty name, which the caller takes as nothing to import.
    const QString filter = QStringLiteral("Microsof Excel 文件(*.xls *.xlsx);;所有文件(*.*)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(),
                           {{QStringLiteral("filter"), filter}}};
    return seam::askModal(req, [&] { return QVariant(QFileDialog::getOpenFileName(Parent, QString(), QString(), filter)); })
        .toString();
}

struct TCellColumn
{
    // Holds the address of the column global, not its value, because SetSizeColumnCount assigns
    // the numbers at run time. The number is read when the cell is written.
    QString Caption;
    int* Col;
};

} // namespace

// ---- one ware into the grid -------------------------------------------------------------------

bool TfrmBaseBillForm::AddWareRow(TStringExGrid* Grid, TBillRows& BillRows, const TBaseArray& Ware, double Quantity,
                                  bool NewRow, bool Free, bool MemberGift, int RemainCount, const QString& SerialText,
                                  bool Silent)
{
    // True means there was nothing to refuse, which includes a missing grid, an empty ware array
    // and a ware without name or id; in those cases no row is touched. False means the grid is
    // full or the serial text was refused. Silent suppresses the message but not the result.
    if (!Grid || Ware.empty())
        return true;
    CurCol = BillColQuantity;
    const QString serial = GridTextToMemo(SerialText);
    const TBaseRecord& w = Ware.front();
    if (w.LongName.isEmpty() || w.SelfID.isEmpty())
        return true;
    const int n = usableRows(Grid, BillRows);
    int target = -1;
    bool merge = false;
    const bool mayMerge = GetSysConfig(147) && !NewRow;
    // Takes the first free row, or an earlier row with the same ware when merging is allowed. The
    // search ends at the first gap: with ware A in row 1 and row 2 empty, another A merges into
    // row 1, while B fills row 2. Rows below the gap are not compared.
    for (int r = 1; r < n; ++r) {
        const TBillDetailRecord& rec = BillRows[size_t(r)];
        if (rec.WareID.isEmpty()) {
            target = r;
            break;
        }
        // Unit, batch, colour and size must match as well, since one row can hold just one of
        // each. The batch compared is the one matched during the ware lookup, so it has to be set
        // on the ware before this call.
        if (mayMerge && rec.WareID == w.SelfID && rec.UnitID == w.UnitID && rec.BlockNumber == w.MatchedBlockNumber
            && rec.ColorID == w.ColorID && rec.SizeID == w.SizeID) {
            target = r;
            merge = true;
            break;
        }
    }
    // Reached when no row is free and none can be merged with, so a full grid still accepts a ware
    // that merges.
    if (target < 0) {
        if (!Silent)
            ShowMsg(kTip, QStringLiteral("录入的商品数目超出允许的最大数目！可到系统配置中增加。"), QStringLiteral("myok"),
                    QString(), QStringLiteral("warning"));
        return false;
    }
    CurRow = target;
    Grid->SetRow(target);
    const QString saved = OldCellText;
    if (!merge) {
        // The 2 counts the two CRs appended on storing. Testing before SetRowWare leaves the free
        // row empty when the text is too long.
        if (!serial.isEmpty() && serial.size() + 2 > MaxSerialTextLength) {
            if (!Silent)
                ShowMsg(kTip, SerialTextTooLongMessage(), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
            return false;
        }
        SetRowWare(w, target);
        CurRow = target;
        // A matched serial number takes precedence over a matched batch when looking for stock;
        // the general batch pick runs when the ware came with neither.
        double qty = Quantity;
        if (!w.MatchedSerialNo.isEmpty())
            FindSerialNoStock(QLatin1Char('S'), StockID, w.SelfID, w.MatchedSerialNo, Grid, BillRows, target, qty);
        else if (!w.MatchedBlockNumber.isEmpty())
            FindSerialNoStock(QLatin1Char('B'), StockID, w.SelfID, w.MatchedBlockNumber, Grid, BillRows, target, qty);
        else
            PickRowStockBatch();
        TBillDetailRecord& rec = BillRows[size_t(target)];
        Grid->SetCellByColID(BillColQuantity, target, RoundToKindStr(1, qty));
        // A serial number overrides the requested quantity with 1. The text is stored as the
        // serial line followed by an empty memo line, each closed by its CR.
        if (!serial.isEmpty()) {
            rec.SerialNumbers = serial + QStringLiteral("\r\r");
            Grid->SetCellByColID(BillColQuantity, target, RoundToKindStr(1, 1));
            Grid->SetCellByColID(BillColSerial, target, MemoToGridText(rec.SerialNumbers));
        }
        if (MemberGift) {
            // The offset marks the row as a member gift while keeping the count: 3 remaining is
            // stored as 10000003, and the grid shows 3.
            rec.IsCardFreeWare = RemainCount + 10000000;
            Grid->SetCellByColID(BillColRemainCount, target, QString::number(RemainCount));
            Grid->SetCellByColID(BillColMemo, target, QStringLiteral("会员赠送"));
        }
        // A free row gets its zeros directly and skips CalcRow. Other rows are calculated as if
        // the price had just been edited, using the marker text so that the edit counts as a
        // change.
        if (Free) {
            for (int col : {BillColPrice, BillColSumTo, BillColTaxPrice, BillColTaxSumTo, BillColTaxAtion,
                            BillColDiscountPrice, BillColDiscountSumTo})
                Grid->SetCellByColID(col, target, QStringLiteral("0"));
            rec.IsGift = 1;
            rec.IsPromotionGift = 1;
        } else {
            OldCellText = kEdited;
            CalcRow(Grid, BillRows, BillColPrice);
        }
    } else {
        // Both serial checks come before the first write, so a refused merge leaves the row's
        // quantity and serial text as they were. Free and MemberGift have no effect in this
        // branch.
        TBillDetailRecord& rec = BillRows[size_t(target)];
        const double old = StrToFloatDef0(Grid->GetCellByColID(BillColQuantity, target));
        if (!serial.isEmpty()) {
            bool known = false;
            // One serial number already present in the row refuses the whole list, not just that
            // number.
            for (const TSerialLine& l : SplitSerialText(serial + QStringLiteral("\r\r"), 2))
                known = known || (!l.Serial.isEmpty() && IsSerialInText(rec.SerialNumbers, l.Serial));
            if (known) {
                if (!Silent)
                    ShowMsg(kTip, SerialNoWord + QStringLiteral("已存在，请检查后重新输入。"), QStringLiteral("myok"),
                            QString(), QStringLiteral("warning"));
                return false;
            }
            // The row's serial text has a fixed room: a list that would not fit is refused whole.
            if (rec.SerialNumbers.size() + serial.size() + 2 > MaxSerialTextLength) {
                if (!Silent)
                    ShowMsg(kTip, SerialTextTooLongMessage(), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
                return false;
            }
        }
        // Adds to the quantity in the cell: 5 plus 2 gives 7. When serial numbers come along, the
        // sum is replaced below by the count of serials in the row, keeping quantity and serial
        // list in step.
        Grid->SetCellByColID(BillColQuantity, target, RoundToKindStr(1, old + Quantity));
        if (!serial.isEmpty()) {
            rec.SerialNumbers += serial + QStringLiteral("\r\r");
            Grid->SetCellByColID(BillColQuantity, target, RoundToKindStr(1, CountSerialNos(rec.SerialNumbers)));
            Grid->SetCellByColID(BillColSerial, target, MemoToGridText(rec.SerialNumbers));
        }
        OldCellText = kEdited;
        CalcRow(Grid, BillRows, BillColQuantity);
    }
    // Gives back the text of the user's own cell edit, which the marker had replaced. CurRow is
    // set again because callers read it to find the row that was filled or merged.
    OldCellText = saved;
    CurRow = target;
    CalcTotals(Grid, BillRows);
    return true;
}

// ---- the sheet --------------------------------------------------------------------------------------

QString WareUnitByNameSQL(const QString& WareID, const QString& UnitName)
{
    // The name is matched in the unit table, while the row number and rate come from the ware's
    // own unit list; the join links the two.
    return QStringLiteral("Select A.UnitRowNumber, A.UnitID, A.UnitRate, B.LongName From AAAAAFX A INNER JOIN AAAAAFN B "
                          "ON A.UnitID = B.SelfID Where A.WareID = %1 And B.LongName = %2")
        .arg(services::Lit(WareID), services::Lit(UnitName));
}

namespace {

// The ware's unit of that name: its row number, id and rate; false when it has none.
bool findWareUnit(const QString& WareID, const QString& UnitName, int& RowNumber, QString& UnitID, double& Rate)
{
    // Uses the shared query data set, so it is closed before the base unit is looked up. A failed
    // query is treated like an empty answer and falls through to the base unit. The output values
    // count only when the result is true, as the base unit lookup may have filled them for a
    // different name.
    TClientDataSet* ds = DataModule1->QueryDataSet;
    bool found = false;
    if (services::ExecSQLInto(ds, WareUnitByNameSQL(WareID, UnitName)) >= 0 && ds->Active() && !ds->IsEmpty()) {
        ds->First();
        RowNumber = ds->FindField(QStringLiteral("UnitRowNumber"))->AsInteger();
        UnitID = ds->FindField(QStringLiteral("UnitID"))->AsString();
        Rate = ds->FindField(QStringLiteral("UnitRate"))->AsFloat();
        found = true;
    }
    ds->Close();
    if (found)
        return true;
    // The base unit is named on the ware itself.
    QString baseName;
    if (GetWareBaseUnit(WareID, RowNumber, UnitID, Rate, baseName) && baseName == UnitName) {
        RowNumber = 0;
        Rate = 1.0;
        return true;
    }
    return false;
}

} // namespace

// Imports what it can: a bad row is recorded in the result and the loop goes on. Rows already
// added stay in the grid whatever happens to later ones.
TBillImportResult ImportSheetRows(TfrmBaseBillForm* Form, const TSheet& Sheet)
{
    TBillImportResult out;
    TStringExGrid* grid = Form->MainGrid;
    TBillRows& rows = Form->Rows;
    // The optional cells, in the order they are written.
    const std::vector<TCellColumn> cells = {
        {QStringLiteral("生产日期"), &BillColProduceDate}, {ExpiryDateWord, &BillColOverdueDate},
        {BatchIWord, &BillColGermNumber},                 {BatchIIWord, &BillColInspectNO},
        {QStringLiteral("辅助数量"), &BillColUnitQuantity}, {QStringLiteral("参考数量"), &BillColReferQuantity},
        {QStringLiteral("单价"), &BillColPrice},           {QStringLiteral("金额"), &BillColSumTo},
        {QStringLiteral("折扣"), &BillColDiscount},        {QStringLiteral("折后单价"), &BillColDiscountPrice},
        {QStringLiteral("折后金额"), &BillColDiscountSumTo}, {QStringLiteral("税率"), &BillColTax},
        {QStringLiteral("含税单价"), &BillColTaxPrice},     {QStringLiteral("税额"), &BillColTaxAtion},
        {QStringLiteral("含税金额"), &BillColTaxSumTo},     {QStringLiteral("票据金额"), &BillColTicketSumTo},
        {QStringLiteral("备注"), &BillColMemo},            {QStringLiteral("到货日期"), &BillColArriveDate},
        {QStringLiteral("到货数量"), &BillColArriveQty},    {QStringLiteral("合格证"), &BillColCertificate}};
    const bool hasUnit = Sheet.HasColumn(QStringLiteral("单位"));
    const bool hasBatch = Sheet.HasColumn(QStringLiteral("批号"));
    // Picks the column the final recalculation starts from, by the first price column the sheet
    // has: plain price, then discounted, then taxed. With none of them it stays -1 and the values
    // AddWareRow calculated are not worked out again.
    int recalcCol = -1;
    if (Sheet.HasColumn(QStringLiteral("单价")))
        recalcCol = BillColQuantity;
    else if (Sheet.HasColumn(QStringLiteral("折后单价")))
        recalcCol = BillColDiscountPrice;
    else if (Sheet.HasColumn(QStringLiteral("含税单价")))
        recalcCol = BillColTaxPrice;
    for (int r = 0; r < int(Sheet.Rows.size()); ++r) {
        auto cell = [&](const QString& caption) { return Sheet.Cell(r, caption).trimmed(); };
        const QString code = cell(QStringLiteral("商品编号"));
        const QString name = cell(QStringLiteral("商品名称"));
        const QString barcode = cell(QStringLiteral("条码"));
        const QString serial = cell(SerialNoWord);
        const QString batch = cell(QStringLiteral("批号"));
        bool ok = false;
        const double qty = cell(QStringLiteral("数量")).toDouble(&ok);
        const QString label = QStringLiteral(" [") + code + QLatin1Char(',') + name + QLatin1Char(',') + barcode + QLatin1Char(']');
        TBaseArray found;
        bool hit = false;
        // The first filled key decides, in the order serial number, barcode, code, name; there is
        // no fallback to the next one. A row with a wrong barcode and a correct code therefore
        // fails. An unknown serial number is reported both in its own list and among the failed
        // rows.
        if (!serial.isEmpty()) {
            hit = FindWareRecords(QString(), serial, Form->StockID, 1, found) && !found.empty();
            if (!hit)
                out.UnknownSerials << serial;
        } else if (!barcode.isEmpty()) {
            hit = FindWareRecords(QString(), barcode, Form->StockID, 1, found) && !found.empty();
        } else if (!code.isEmpty()) {
            QString id;
            GetSelfIDByCodeName(QStringLiteral("AAAAAFT"), code, id);
            hit = !id.isEmpty() && FindWareRecords(id, QString(), Form->StockID, 0, found) && !found.empty();
        } else if (!name.isEmpty()) {
            hit = SelectBasic(QLatin1Char('P'), QLatin1Char('2'), name, QStringLiteral("00000"), Form->StockID,
                              Form->BillType, 0, found)
                  && !found.empty();
        }
        if (!hit) {
            out.Failed << label;
            continue;
        }
        // Must precede AddWareRow, which uses this batch to decide on merging and to look for
        // stock. The found array is known to be non-empty here, as each lookup above requires it
        // for a hit.
        found.front().MatchedBlockNumber = TBaseRecord::Fit(batch, 50);
        if (!Form->AddWareRow(grid, rows, found, ok ? qty : 0.0, false, false, false, 0, serial, true)) {
            // A doubled serial number is skipped as the user would have been told; a full grid is listed.
            if (!hasFreeRow(grid, rows))
                out.Dropped << label;
            continue;
        }
        ++out.Imported;
        // The row may be a newly filled one or an existing one the ware was merged into.
        const int row = Form->CurRow;
        TBillDetailRecord& rec = rows[size_t(row)];
        // Overwrites the values AddWareRow has put in the row. A column present in the sheet is
        // written even where its cell is blank, which empties the grid cell.
        for (const TCellColumn& c : cells)
            if (Sheet.HasColumn(c.Caption))
                grid->SetCellByColID(*c.Col, row, Sheet.Cell(r, c.Caption).trimmed());
        if (hasUnit) {
            int unitNo = 0;
            QString unitID;
            double rate = 1.0;
            const QString unitName = cell(QStringLiteral("单位"));
            // An unknown or blank unit name leaves the unit that came with the ware. A rate of
            // zero or less is stored as 1, so the row keeps a positive conversion rate.
            if (!unitName.isEmpty() && findWareUnit(rec.WareID, unitName, unitNo, unitID, rate)) {
                grid->SetCellByColID(BillColUnit, row, unitName);
                rec.UnitID = unitID;
                rec.UnitNo = unitNo;
                rec.UnitRate = rate > 0 ? rate : 1.0;
                grid->SetCellByColID(BillColUnitRate, row, RoundToKindStr(1, rec.UnitRate));
            }
        }
        if (hasBatch) {
            grid->SetCellByColID(BillColBlockNumber, row, batch);
            rec.BlockNumber = batch.left(39);
        }
        // Runs after all cells, the unit and its rate are in place, so the calculation sees the
        // final values of the sheet row. The marker makes it count as an edit, and the previous
        // text is restored.
        if (recalcCol >= 0) {
            const QString saved = Form->OldCellText;
            Form->CurRow = row;
            Form->OldCellText = kEdited;
            Form->CalcRow(grid, rows, recalcCol);
            Form->OldCellText = saved;
        }
    }
    // The totals AddWareRow computed predate the sheet's own prices and amounts, so they are
    // calculated once more at the end.
    Form->CalcTotals(grid, rows);
    return out;
}

// Builds one message per non-empty list, so a complete import yields none. The row labels begin
// with a space and can be joined without a separator: " [A1,Pen,]" and " [B2,,]" become "
// [A1,Pen,] [B2,,]".
QStringList ImportResultMessages(const TBillImportResult& Result)
{
    QStringList out;
    if (!Result.UnknownSerials.isEmpty()) {
        QString list;
        for (const QString& s : Result.UnknownSerials)
            list += QStringLiteral("\r\n") + s;
        out << list + kCR + QStringLiteral("以上") + SerialNoWord + QStringLiteral("库存中不存在,导入失败！");
    }
    if (!Result.Failed.isEmpty())
        out << QStringLiteral("[商品编号, 商品名称, 条码] ") + Result.Failed.join(QString()) + kCR
                   + QStringLiteral("以上商品导入失败！");
    if (!Result.Dropped.isEmpty())
        out << QStringLiteral("[商品编号, 商品名称, 条码] ") + Result.Dropped.join(QString()) + kCR
                   + QStringLiteral("以上商品因单据行数已满未能导入！可到系统配置中增加。");
    return out;
}

// True means the sheet could be read, even if some or all of its rows failed; the details are in
// Result, which may be null and is left alone when reading fails.
bool ImportRowsFromFile(TfrmBaseBillForm* Form, const QString& FileName, TBillImportResult* Result)
{
    TSheet sheet;
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = ReadSheet(FileName, QStringLiteral("Sheet1"), sheet, error);
    TBillImportResult result;
    if (read)
        result = ImportSheetRows(Form, sheet);
    // Qt stacks override cursors, so this must run on both outcomes, and before the messages so
    // that they do not appear under a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!read) {
        ShowMsg(kTip, error, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    for (const QString& m : ImportResultMessages(result))
        ShowMsg(kTip, m, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    if (Result)
        *Result = result;
    return true;
}

void ImportRowsFromExcel(TfrmBaseBillForm* Form)
{
    const QString file = openWorkbookName(Form);
    if (!file.isEmpty())
        ImportRowsFromFile(Form, file);
}

void TfrmBaseBillForm::nExcelToInputClick()
{
    // The bill must be editable before the right is checked; failing either, no file is asked for.
    if (!CanEditGrid || !CheckRight(570, 1, true))
        return;
    ImportRowsFromExcel(this);
}
