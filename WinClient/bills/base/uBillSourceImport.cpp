// The source-bill import of the bill form base: the picker path (bills, then their ticked rows,
// into the free rows), the order path (every open row of one order, appended), and the jump
// back to a row's source.
#include "uBaseBillForm.h"
#include "uBillCalc.h"
#include "uFieldText.h"
#include "uBillRows.h"
#include "BillTypeKinds.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uQueryCommBuyAndSals.h"
#include "uQueryOrderBillSelect.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

// Ties the Tag of an import menu item to the code the picker is called with and to the order type
// SelectOrderBill takes.
struct SourceKind
{
    int tag;
    const char* code;
    int orderType;   // 0: no order path
};

// Tags must be unique, since kindOf returns the first match, while codes may repeat: 103 and 106
// both use JHD but differ in order type. The tags 101 to 107 are also tested as a range in
// tbInputBuyInClick, so a new order kind outside it would not be treated as an order there.
const SourceKind kKinds[] = {
    {101, "JHX", 105}, {102, "JHJ", 106}, {103, "JHD", 111}, {104, "SHB", 107}, {105, "SHD", 114}, {106, "JHD", 221},
    {107, "PSJH", 220}, {201, "STOCK", 0}, {202, "SELL", 0}, {203, "PSRK", 0}, {204, "PSCK", 0}, {301, "CON", 0},
    {302, "SON", 0}, {303, "BORROW", 0}, {304, "LEND", 0}, {305, "WEIXIUIN", 0}, {306, "WEIXIUOUT", 0}, {500, "XCD", 0},
};

// Gives nullptr for a tag not in the table; both import handlers then do nothing.
const SourceKind* kindOf(int tag)
{
    for (const SourceKind& k : kKinds)
        if (k.tag == tag)
            return &k;
    return nullptr;
}

// Column ids outside 0 to 98 count as columns this bill does not have. The cell helpers below test
// this before each write, so the import code can name columns without asking which bill it runs
// in.
bool hasCol(int col)
{
    return col >= 0 && col < 99;
}

// A column the grid shows (a hidden one has no width).
bool shown(const TStringExGrid* Grid, int col)
{
    const int at = hasCol(col) ? Grid->IndexOfColID(col) : -1;
    return at >= 0 && Grid->ColWidths(at) > 0;
}

double fieldNum(TClientDataSet* ds, const char* name)
{
    return StrToFloatDef0(FieldText(ds, name));
}

} // namespace

// Searches the form's line edits by object name, ignoring case. Gives nullptr when the form has no
// such edit, so callers must test the result; bill forms differ in their header fields.
QLineEdit* TfrmBaseBillForm::HeadEdit(const QString& Name) const
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Passes everything on by reference: the ids go in as the caller set them and come back as the
// picker leaves them, with the picked rows in Result.
bool TfrmBaseBillForm::PickSourceRows(QString& BillNumbers, QString& Client, QString& ClientName, QString& Freight,
                                      QString& FreightName, QString& Person, QString& PersonName, QString& Stock,
                                      QString& StockName, QString& Branch, QString& BranchName, QString& Memo, QString& Summary,
                                      QString& Remark, const QString& Code, TStringExGrid* Result, const QString& CompanyID,
                                      QString& BillIDs, int& SourceBillType)
{
    return SelectSourceBills(405, BillNumbers, Client, ClientName, Freight, FreightName, Person, PersonName, Stock, StockName,
                             Branch, BranchName, Memo, Summary, Remark, Code, Result, CompanyID, BillIDs, SourceBillType);
}

// Loads one ware in two steps: the server call selects the record, then BasicDataSet opens it.
// Fills the descriptive cells, WareID and StrictSerial of the row, but no quantity, price or unit,
// which the caller adds from the source. False means the row must not be used; the caller clears
// it.
bool TfrmBaseBillForm::LoadSourceWare(const QString& WareID, int Row)
{
    if (!DataModule1)
        return false;
    TClientDataSet* ds = DataModule1->BasicDataSet;
    ds->Close();
    // Starts at -1 so that a call which leaves it unset counts as not found.
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenRecordPicture, GetOperatorID(), GetCompanyID(), QStringLiteral("P"), WareID, Var(result))) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库打开失败！"), QStringLiteral("myok"));
        return false;
    }
    if (result == -1 || !DataModule1->TryOpen(ds) || ds->IsEmpty()) {
        ds->Close();
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库中没有符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    auto cell = [this, Row](int Col, const QString& Text) {
        if (hasCol(Col))
            MainGrid->SetCellByColID(Col, Row, Text);
    };
    cell(BillColCode, FieldText(ds, "CodeName"));
    cell(BillColName, FieldText(ds, "LongName"));
    cell(BillColBarcode, FieldText(ds, "BARCODE"));
    cell(BillColStandard, FieldText(ds, "STANDARD"));
    cell(BillColWareType, FieldText(ds, "WareType"));
    cell(BillColBrand, FieldText(ds, "BrandName"));
    cell(BillColArea, FieldText(ds, "ProducingArea"));
    cell(BillColLifeDays, FieldText(ds, "UsefulLifeDay"));
    TBillDetailRecord& r = Rows[size_t(Row)];
    r.WareID = FieldText(ds, "SelfID").trimmed();
    r.StrictSerial = FieldText(ds, "StrictSerial").toInt();
    QString chain;
    GetWareUnitChain(r.WareID, chain);
    cell(BillColAuxUnit, chain);
    ds->Close();
    return !r.WareID.isEmpty();
}

// Takes the header from the picked bills, then puts their ticked rows into the blank rows of the
// grid, and last loads serial numbers and, for orders, the payment account. Rows already filled
// are kept.
void TfrmBaseBillForm::tbInputBuyInClick(TTBItem* Sender)
{
    const SourceKind* kind = Sender ? kindOf(Sender->Tag) : nullptr;
    if (!kind || EditMode == QLatin1Char('I'))
        return;
    const QString code = QString::fromLatin1(kind->code);
    // Decides two things further down: how serial numbers are looked up and whether the account
    // line of the order is read.
    const bool orderCode = Sender->Tag >= 101 && Sender->Tag <= 107;
    MainGrid->setFocus();
    // A hidden working grid that lives only for this call. Its columns are read by id up to 37,
    // hence 38 of them.
    TStringExGrid result(this);
    result.setObjectName(QStringLiteral("SourceResultGrid"));
    result.hide();
    result.InitColumns(38, {}, QStringList());   // 36, 37: the row's colour and size
    result.SetRowCount(2);

    // The ids start with the header's present values, so the picker knows what is already chosen
    // and an id it leaves alone counts as unchanged below.
    QString numbers, client = ClientID, clientName, freight = FreightID, freightName, person = PersonID, personName,
                     stock = StockID, stockName, branch = BranchID, branchName, memo, summary, remark, ids;
    int sourceType = 0;
    // Leaving the picker without a choice ends here, before the header or a row has been touched.
    if (!PickSourceRows(numbers, client, clientName, freight, freightName, person, personName, stock, stockName, branch,
                        branchName, memo, summary, remark, code, &result, GetCompanyID(), ids, sourceType))
        return;

    // The header ids are the last chosen bill's. An edit keeps what the user typed while its id
    // stays; an id the import changes shows its own name, so the edit never names another record.
    auto take = [this](const char* editName, QString& id, const QString& newId, const QString& name) {
        // A source that names none (an opening consignment has no store) leaves the header's own.
        if (newId.trimmed().isEmpty())
            return false;
        // Must be worked out before the id is overwritten, or no change would ever be seen.
        const bool changed = id != newId;
        id = newId;
        if (QLineEdit* e = HeadEdit(QString::fromLatin1(editName)))
            if (e->text().trimmed().isEmpty() || changed)
                e->setText(name);
        return changed;
    };
    // take runs first, so ClientID is already the new one when the second half tests it. The
    // balances are therefore refreshed even when the client stayed the same, provided the form has
    // the edit.
    if (take("object_edit", ClientID, client, clientName) || (HeadEdit(QStringLiteral("object_edit")) && !ClientID.isEmpty())) {
        double receivable = 0, prepaid = 0;
        if (!ClientID.isEmpty() && GetClientBalance(ClientID, receivable, prepaid)) {
            // A label that speaks of payables turns the sign, so a balance of -500 is shown as 500
            // owed to the supplier.
            const double sign = lblReceive->text().contains(QStringLiteral("应付")) ? -1 : 1;
            edtReceive->setText(RoundToKindStr(3, sign * receivable));
            edtPreReceive->setText(RoundToKindStr(3, sign * prepaid));
        }
    }
    take("person_edit", PersonID, person, personName);
    take("Freight_Edit", FreightID, freight, freightName);
    take("stock_edit", StockID, stock, stockName);
    take("project_edit", BranchID, branch, branchName);
    if (QLineEdit* e = HeadEdit(QStringLiteral("comment_edit")); e && e->text().trimmed().isEmpty())
        e->setText(memo);
    if (QLineEdit* e = HeadEdit(QStringLiteral("edt_MemoOne")); e && e->text().trimmed().isEmpty())
        e->setText(remark);
    // Keeps the old text between the new parts: summary A, text B and number X1 give "A |B 选:X1".
    // A further import wraps the result again.
    if (QLineEdit* e = HeadEdit(QStringLiteral("base_edit")))
        e->setText(summary + QStringLiteral(" |") + e->text() + QStringLiteral(" 选:") + numbers);

    // Orders under item 168: only the unit, batch, price and position columns stay open.
    if ((code == QLatin1String("JHD") || code == QLatin1String("SHD")) && GetSysConfig(168)) {
        CanEditGrid = false;
        CanEditBatch = CanEditPrice = CanEditPosition = true;
        SetEditState(SubMode == QLatin1Char('D'));
    }

    // The ticked rows into the free rows, in order.
    int next = 1;
    const int available = result.RowCount();
    auto src = [&result](int id, int row) { return result.GetCellByColID(id, row); };
    auto num = [&result](int id, int row) { return StrToFloatDef0(result.GetCellByColID(id, row)); };
    const bool stockOut = billtypes::IsStockOutBill(BillType, 1);
    // Two counters run here: row walks the bill, next walks the picked rows and moves only when a
    // blank bill row is found. The loop ends when the bill is full, the list is used up or a
    // picked row has no ware id.
    for (int row = 1; row < RowCapacity && next < available && !src(1, next).trimmed().isEmpty(); ++row) {
        if (!Rows[size_t(row)].WareID.isEmpty())
            continue;
        // The picked row is used up even if its ware fails to load. If that happens at bill row 4,
        // row 4 is cleared and stays blank, and the next ware goes to row 5.
        const int s = next++;
        CurRow = row;
        CurCol = BillColQuantity;
        if (!LoadSourceWare(src(1, s).trimmed(), row)) {
            ClearBillRow(Rows, MainGrid, row);
            continue;
        }
        TBillDetailRecord& r = Rows[size_t(row)];
        auto cell = [this, row](int Col, const QString& Text) {
            if (hasCol(Col))
                MainGrid->SetCellByColID(Col, row, Text);
        };
        SetRowColorSize(MainGrid, Rows, row, src(36, s), src(37, s));
        // Unit data is taken only when the bill has a unit column. A missing or zero rate becomes
        // 1, which keeps the division below and later unit sums valid.
        if (hasCol(BillColUnit)) {
            cell(BillColUnit, src(34, s));
            r.UnitNo = src(32, s).toInt();
            r.UnitID = src(33, s).left(25);
            r.UnitRate = num(35, s) > 0 ? num(35, s) : 1.0;
        }
        cell(BillColQuantity, src(3, s));
        cell(BillColUnitRate, src(22, s));
        cell(BillColReferQuantity, src(23, s));
        // Filled only when the column is visible and the unit is larger than the base unit: 24 at
        // rate 12 gives 2.
        if (shown(MainGrid, BillColUnitQuantity) && r.UnitRate > 1)
            cell(BillColUnitQuantity, RoundToKindStr(1, num(3, s) / r.UnitRate));
        cell(BillColPrice, src(6, s));
        cell(BillColDiscountPrice, src(7, s));
        cell(BillColTaxPrice, src(8, s));
        cell(BillColTax, src(16, s));
        cell(BillColDiscount, src(4, s));
        r.CostingMode = src(24, s).toInt();
        // The batch number matters only when goods leave stock and the ware is costed by batch;
        // otherwise -9999 marks the row as having none.
        r.WareNumber = stockOut && r.CostingMode == 3 ? src(25, s).toInt() : -9999;
        // The texts are cut to fixed lengths in the record, and the cells then show the cut text,
        // so grid and record agree.
        r.ProduceDate = src(10, s).left(11);
        r.OverdueDate = src(11, s).left(11);
        r.GermNumber = src(12, s).left(19);
        r.InspectNO = src(13, s).left(49);
        r.BlockNumber = src(9, s).left(39);
        cell(BillColProduceDate, r.ProduceDate);
        cell(BillColOverdueDate, r.OverdueDate);
        cell(BillColGermNumber, r.GermNumber);
        cell(BillColInspectNO, r.InspectNO);
        cell(BillColBlockNumber, r.BlockNumber);
        // Borrowed goods under costing mode 1 or 2 come in with cost 0; the other rows take the
        // cost of the source row.
        r.CostPrice = code == QLatin1String("BORROW") && (r.CostingMode == 1 || r.CostingMode == 2) ? 0 : num(5, s);
        // These links to the source row are what nMenuSourceBillClick later follows; the detail id
        // goes into both detail fields.
        r.OrderMasterID = src(18, s).toInt();
        r.OrderBillType = src(19, s).toInt();
        r.OrderDetailID = r.BillDetailID = src(20, s).toInt();
        r.StockID = src(2, s).trimmed();
        QString name;
        if (!r.StockID.isEmpty())
            GetLongName(QStringLiteral("AAAAAEO"), r.StockID, name);
        cell(BillColStock, name);
        r.PositionID = src(21, s).trimmed();
        // The variable is shared with the store above. Without clearing it, a row without a
        // position would show the store's name in the position column.
        name.clear();
        if (!r.PositionID.isEmpty())
            GetLongName(QStringLiteral("AAAAADI"), r.PositionID, name);
        cell(BillColPositOut, name);
        // The order of this list must match result columns 26 to 31, which are read by position.
        const int figures[] = {BillColFigure1, BillColFigure2, BillColFigure3, BillColFigure4, BillColCustom1, BillColCustom2};
        for (int i = 0; i < 6; ++i)
            cell(figures[i], src(26 + i, s));
        // Needs the store and position set above, since stock is looked up for exactly that place.
        // If the lookup fails, the two cells are left as they are.
        if (code == QLatin1String("SHD") && GetSysConfig(175)) {
            double stockQty = 0, virtualQty = 0;
            if (GetWareStockQty(r.WareID, r.StockID, r.PositionID, 0, r.UnitRate, stockQty, virtualQty)) {
                cell(BillColStockQty, RoundToKindStr(1, stockQty));
                cell(BillColVirtualStock, RoundToKindStr(1, virtualQty));
            }
        }
        cell(BillColMemo, src(17, s));
        // The extras come from the result grid here, so the data set argument is null; the order
        // path passes them the other way round.
        ImportRowExtras(MainGrid, Rows, row, r.WareID, nullptr, &result);
        MainGrid->SetRow(row);
        // The calculation starts from the quantity and comes last, after prices, tax, discount and
        // unit rate are in the row.
        OldCellText.clear();
        CalcRow(MainGrid, Rows, BillColQuantity);
    }
    // What found no free row is told, not lost in silence.
    ImportDropped = 0;
    // Counts on from the first picked row not used. With 12 picked and 8 blank rows, next stands
    // at 9, so rows 9 to 12 give 4.
    for (int s = next; s < available && !src(1, s).trimmed().isEmpty(); ++s)
        ++ImportDropped;
    if (ImportDropped > 0)
        ShowMsg(QStringLiteral("提示信息"),
                QStringLiteral("单据行数已满，有%1行商品没有调入！").arg(ImportDropped), QStringLiteral("myok"));
    CurCol = BillColCode;
    // Runs after the rows are filled, as it is given the rows to work on; O is passed for orders
    // and D for other bills.
    LoadBillsSerialNos(MainGrid, Rows, ids, orderCode ? QLatin1Char('O') : QLatin1Char('D'));

    if (orderCode) {
        // Several orders may be picked, but the account line is read from the first alone: ids
        // "15,18" opens 15. If that fails, the rows imported above stay in the bill.
        const QString first = ids.section(QLatin1Char(','), 0, 0).trimmed();
        int r = -1;
        if (!DataModule1 || !DataModule1->TryCall(disp::OpenSourceRows, GetOperatorID(), GetCompanyID(), first, 0, Var(r)) || r < 0
            || !DataModule1->TryOpen(QueryDataSet) || QueryDataSet->IsEmpty()) {
            ShowMsg(QStringLiteral("错误"),
                    QStringLiteral("调") + Sender->text() + QStringLiteral("出错，请检查该") + Sender->text()
                        + QStringLiteral("是否录入正确！"),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return;
        }
        // Only lines with orientation 1010 matter here, as the ware rows are already in. If there
        // are several, the last one stands.
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
            if (FieldText(QueryDataSet, "Orientation").toInt() == 1010)
                takeAccountLine(QueryDataSet);
    }
    SourceBillIDs = ids;
}

// Takes account and amount from the current record and must not move the data set, because both
// callers are in the middle of a loop over it. Unlike the other header fields, it replaces what
// was entered before, and it ends the mode with several payments.
void TfrmBaseBillForm::takeAccountLine(TClientDataSet* DataSet)
{
    AccountID = FieldText(DataSet, "AccountID").trimmed();
    if (QLineEdit* e = HeadEdit(QStringLiteral("Account_edit"))) {
        QString name;
        GetLongName(QStringLiteral("AAAAAMF()"), AccountID, name);
        e->setText(name);
    }
    if (QLineEdit* e = HeadEdit(QStringLiteral("Money_edit")))
        e->setText(RoundToKindStr(3, fieldNum(DataSet, "SumTo")));
    MultiPayMode = false;
}

// Imports one whole order without a row choice. Kinds with order type 0 have no such path and are
// ignored.
void TfrmBaseBillForm::tbInputBuyConsultClick(TTBItem* Sender)
{
    const SourceKind* kind = Sender ? kindOf(Sender->Tag) : nullptr;
    if (!kind || kind->orderType == 0 || EditMode == QLatin1Char('I'))
        return;
    const int orderType = kind->orderType;
    // The class of client the order list is asked for depends on the bill type; 0 is passed for
    // the types not named here.
    const int clientClass = BillType == 222 || BillType == 223 ? 4 : BillType == 224 ? 3 : BillType == 226 ? 5 : 0;
    int orderId = 0, type = 0;
    if (!SelectOrderBill(QLatin1Char('E'), orderType, 0, ClientID, 0, clientClass, orderId, type))
        return;
    // Finds the last filled row, because this path appends after it; blank rows higher up stay
    // blank, unlike in tbInputBuyInClick.
    int last = 0;
    for (int row = 1; row < RowCapacity; ++row)
        if (!Rows[size_t(row)].WareID.isEmpty())
            last = row;
    // Starts at -1, so an unanswered call counts as failed. The data set is opened only after the
    // call has succeeded.
    int r = -1;
    if (!DataModule1
        || !DataModule1->TryCall(disp::OpenSourceRows, GetOperatorID(), GetCompanyID(), QString::number(orderId), 0, Var(r))
        || r < 0 || !DataModule1->TryOpen(QueryDataSet) || QueryDataSet->IsEmpty()) {
        ShowMsg(QStringLiteral("错误"),
                QStringLiteral("调") + Sender->text() + QStringLiteral("出错，请检查该") + Sender->text() + QStringLiteral("是否录入正确！"),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    TClientDataSet* ds = QueryDataSet;
    ds->First();
    // Fills only what is still empty, so the header the user began wins over the order. With an
    // id, the id decides and the text follows it; without one, the text itself decides. If the
    // form lacks the edit, the id is not taken either.
    auto head = [this](const char* editName, QString* id, const QString& newId, const QString& text) {
        QLineEdit* e = HeadEdit(QString::fromLatin1(editName));
        if (!e)
            return;
        if (id) {
            if (!id->isEmpty())
                return;
            *id = newId.trimmed();
        } else if (!e->text().trimmed().isEmpty()) {
            return;
        }
        e->setText(text);
    };
    head("object_edit", &ClientID, FieldText(ds, "ClientID"), FieldText(ds, "BLongName"));
    head("stock_edit", &StockID, FieldText(ds, "MasterStockID"), FieldText(ds, "MasterStockName"));
    head("person_edit", &PersonID, FieldText(ds, "PersonID"), FieldText(ds, "ELongName"));
    head("base_edit", nullptr, QString(), QStringLiteral("订:") + FieldText(ds, "Summary"));
    head("comment_edit", nullptr, QString(), FieldText(ds, "MasterMemo"));
    // Sees the data set on its first record, before rows are added. The loop below goes back to
    // the first record itself, so the hook may move it.
    AfterImportRows(ds);

    // For these bill types the row's cost is read from StoreCostPrice instead of CostPrice.
    const bool costOfStore = BillType == 107 || BillType == 114 || BillType == 115 || BillType == 121 || BillType == 151
        || BillType == 226;
    ImportDropped = 0;
    // One pass sorts the records by orientation: 1010 is the payment account, 1001 and 0 are
    // wares, and others are skipped.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int orientation = FieldText(ds, "Orientation").toInt();
        if (orientation == 1010) {
            takeAccountLine(ds);
            continue;
        }
        if (orientation != 1001 && orientation != 0)
            continue;
        // The last usable row is RowCapacity - 1. The loop goes on when the bill is full, both to
        // count the wares left over and to reach an account line that may follow them.
        if (last + 1 >= RowCapacity) {
            ++ImportDropped;
            continue;
        }
        const int row = ++last;
        // Clears leftovers first, since the code below does not set every field of the record.
        ClearBillRow(Rows, MainGrid, row);
        TBillDetailRecord& rec = Rows[size_t(row)];
        auto cell = [this, row](int Col, const QString& Text) {
            if (hasCol(Col))
                MainGrid->SetCellByColID(Col, row, Text);
        };
        rec.WareID = FieldText(ds, "SelfID").trimmed();
        rec.RefCostPrice = 0;
        rec.OrderMasterID = orderId;
        rec.OrderBillType = orderType;
        rec.OrderDetailID = rec.BillDetailID = FieldText(ds, "BillDetailID").toInt();
        rec.UnitNo = FieldText(ds, "UnitNo").toInt();
        rec.UnitID = FieldText(ds, "UnitID").trimmed();
        // The unit fields must be set before the next step, because ShownQuantity and ShownPrice
        // are handed this record.
        rec.UnitRate = fieldNum(ds, "UnitRate") > 0 ? fieldNum(ds, "UnitRate") : 1.0;
        // The server keeps base units and prices per base unit; the row shows its own unit.
        const double open = ShownQuantity(rec, fieldNum(ds, "Quantity") - fieldNum(ds, "TOQuantity"));
        cell(BillColQuantity, RoundToKindStr(1, open));
        cell(BillColUnitRate, FieldText(ds, "ReferUnitRate"));
        cell(BillColReferQuantity, FieldText(ds, "ReferQuantity"));
        if (shown(MainGrid, BillColUnitQuantity) && rec.UnitRate > 1)
            cell(BillColUnitQuantity, RoundToKindStr(1, open / rec.UnitRate));
        cell(BillColPrice, RoundToKindStr(2, ShownPrice(rec, fieldNum(ds, "PRICE"))));
        // The server keeps the rate as a fraction, the grid shows percent: 0.13 becomes 13.
        cell(BillColTax, RoundToKindStr(5, fieldNum(ds, "TAX") * 100));
        cell(BillColDiscount, FieldText(ds, "DISCOUNT"));
        cell(BillColUnit, FieldText(ds, "uLongName"));
        cell(BillColCode, FieldText(ds, "CodeName"));
        cell(BillColName, FieldText(ds, "LongName"));
        cell(BillColBarcode, FieldText(ds, "BarCode"));
        cell(BillColStandard, FieldText(ds, "STANDARD"));
        cell(BillColWareType, FieldText(ds, "WareType"));
        cell(BillColBrand, FieldText(ds, "BrandName"));
        cell(BillColArea, FieldText(ds, "ProducingArea"));
        cell(BillColMemo, FieldText(ds, "Memo"));
        cell(BillColProduceDate, FieldText(ds, "ProduceDate"));
        cell(BillColBlockNumber, FieldText(ds, "BlockNumber"));
        cell(BillColLifeDays, FieldText(ds, "UsefulLifeDay"));
        cell(BillColOverdueDate, FieldText(ds, "OverdueDate"));
        cell(BillColGermNumber, FieldText(ds, "GermNumber"));
        cell(BillColInspectNO, FieldText(ds, "InspectNO"));
        // Holds the full ordered quantity, not the open remainder shown in the quantity column.
        cell(BillColBaseQty, FieldText(ds, "Quantity"));
        cell(BillColTicketQuantity, RoundToKindStr(1, fieldNum(ds, "TicketQuantity")));
        cell(BillColTicketPrice, RoundToKindStr(2, fieldNum(ds, "TicketPrice")));
        cell(BillColTicketAmount, RoundToKindStr(3, fieldNum(ds, "TicketSumTo")));
        // Compares amounts without their signs, so bills with negative sums work alike: -100
        // ticketed against -90 gives 10.
        cell(BillColTicketDiff, RoundToKindStr(3, std::fabs(fieldNum(ds, "TicketSumTo")) - std::fabs(fieldNum(ds, "TaxSumTo"))));
        rec.ProduceDate = FieldText(ds, "ProduceDate");
        rec.BlockNumber = FieldText(ds, "BlockNumber");
        rec.OverdueDate = FieldText(ds, "OverdueDate");
        rec.GermNumber = FieldText(ds, "GermNumber");
        rec.InspectNO = FieldText(ds, "InspectNO");
        SetRowColorSize(MainGrid, Rows, row, FieldText(ds, "ColorID"), FieldText(ds, "SizeID"));
        rec.WareNumber = FieldText(ds, "WareNumber").toInt();
        rec.CostingMode = FieldText(ds, "CostingMode").toInt();
        rec.CostPrice = fieldNum(ds, costOfStore ? "StoreCostPrice" : "CostPrice");
        rec.StrictSerial = FieldText(ds, "StrictSerial").toInt();
        rec.StockID = FieldText(ds, "StockID").trimmed();
        QString name;
        if (!rec.StockID.isEmpty())
            GetLongName(QStringLiteral("AAAAAEO"), rec.StockID, name);
        cell(BillColStock, name);
        rec.PositionID = FieldText(ds, "PositionID").trimmed();
        name.clear();
        if (!rec.PositionID.isEmpty())
            GetLongName(QStringLiteral("AAAAADI"), rec.PositionID, name);
        cell(BillColPositOut, name);
        ImportRowExtras(MainGrid, Rows, row, rec.WareID, ds, nullptr);
        CurRow = row;
        CurCol = BillColQuantity;
        MainGrid->SetRow(row);
        OldCellText.clear();
        CalcRow(MainGrid, Rows, BillColQuantity);
        // The ticket quantity is written again after the calculation from the ordered quantity,
        // then a second calculation starts from it, so the ticket figures rest on the order's own
        // value.
        if (shown(MainGrid, BillColTicketQuantity)) {
            cell(BillColTicketQuantity, RoundToKindStr(1, fieldNum(ds, "TicketQuantity")));
            CalcRow(MainGrid, Rows, BillColTicketQuantity);
        }
    }
    if (ImportDropped > 0)
        ShowMsg(QStringLiteral("提示信息"),
                QStringLiteral("单据行数已满，有%1行商品没有调入！").arg(ImportDropped), QStringLiteral("myok"));
    // Comes after the loop, when the rows of this order are in place with their detail ids.
    LoadBillSerialNos(MainGrid, Rows, orderId, QLatin1Char('O'));
    SourceBillIDs = QString::number(orderId);
}

// Prefers the order link and uses the source bill link only when there is no order; an id below 1
// means no link. Without an opener set, the user is told that the function is not available. The
// closing message is for rows without a link and for a position outside the rows.
void TfrmBaseBillForm::nMenuSourceBillClick()
{
    const int row = MainGrid->Row();
    if (row >= 1 && row < int(Rows.size())) {
        const TBillDetailRecord& r = Rows[size_t(row)];
        const bool order = r.OrderMasterID >= 1;
        const int id = order ? r.OrderMasterID : r.SourceMasterID;
        const int type = order ? r.OrderBillType : r.SourceBillType;
        if (id >= 1) {
            if (OpenBillProc)
                OpenBillProc(parentWidget(), type, id, QLatin1Char(' '), QLatin1Char('I'), 0, {});
            else
                notAvailable(nMenuSourceBill->text());
            return;
        }
    }
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("此行商品没有可追查的原始订货单据！"), QStringLiteral("myok"));
}
