/*
 * Keeps the two halves of a bill in step: the grid's text cells, which hold quantities, prices and
 * amounts, and the records, which hold ids, stores and serial numbers. Amounts go from cells to
 * numbers and back through num and putNum, so a new quantity must be in its cell before recalc
 * runs. Operations that merge or clear rows change grid and record together, because the shared
 * row index is their only link. The supplier steps are split: AskWriteBackSupplier only asks, and
 * WriteBackWareSupplier writes once the bill is posted.
 */
#include "uBillRows.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGridCore.h"
#include "uSysConfig.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <cmath>

namespace {

// The test every column access here goes through: an absent column reads as empty text and ignores
// writes, so the callers need not know which columns a bill shows.
bool has(TStringExGridCore* g, int c) { return c >= 0 && c < 99 && g->IndexOfColID(c) >= 0; }
QString cell(TStringExGridCore* g, int c, int r) { return has(g, c) ? g->GetCellByColID(c, r) : QString(); }
double num(TStringExGridCore* g, int c, int r)
{
    const double v = StrToFloatDef0(cell(g, c, r));
    // An infinite or NaN cell counts as 0; otherwise it would spread through every amount derived
    // from it.
    return std::isfinite(v) ? v : 0.0;
}
void put(TStringExGridCore* g, int c, int r, const QString& t)
{
    if (has(g, c))
        g->SetCellByColID(c, r, t);
}
// The kinds used in this file: 1 quantity, 2 price, 3 amount, 4 discount; the tax rate is rounded
// with kind 5.
void putNum(TStringExGridCore* g, int c, int r, int kind, double v) { put(g, c, r, RoundToKindStr(kind, std::isfinite(v) ? v : 0.0)); }

// Last index that exists in both grid and records. Row 0 is not a bill row, so loops run from 1 to
// this value, and do nothing when it is 0 or less.
int lastRow(TStringExGridCore* g, const TBillRows& rows) { return std::min(g->RowCount(), int(rows.size())) - 1; }

// A row's amounts from its quantity, price and tax cells and discount d, written back. With
// ZeroKeepsPrice a row of quantity 0 keeps its price as discounted and tax-inclusive price.
void writeAmounts(TStringExGridCore* g, int r, double d, bool ZeroKeepsPrice)
{
    // Example, if the roundings keep two decimals: quantity 3, price 10, tax 13 and d 0.9 give
    // amount 30, discounted 27, discounted price 9, with tax 30.51, tax-inclusive price 10.17 and
    // tax 3.51.
    const double q = num(g, BillColQuantity, r), p = num(g, BillColPrice, r);
    // The tax cell holds a percentage: 13 becomes 0.13.
    const double t = RoundToKind(5, num(g, BillColTax, r) / 100);
    const bool keep = ZeroKeepsPrice && q == 0;
    // Each amount builds on the rounded one before it, not on the rounded unit price times the
    // quantity, so da can differ slightly from q * dp.
    const double a = RoundToKind(3, p * q), da = RoundToKind(3, a * d);
    const double dp = keep ? p : RoundToKind(2, p * d);
    const double ta = RoundToKind(3, (t + 1) * da);
    const double tp = keep ? p : RoundToKind(2, (t + 1) * dp);
    putNum(g, BillColPrice, r, 2, p);
    putNum(g, BillColSumTo, r, 3, a);
    putNum(g, BillColTaxPrice, r, 2, tp);
    putNum(g, BillColTaxSumTo, r, 3, ta);
    putNum(g, BillColTaxAtion, r, 3, ta - da);
    putNum(g, BillColDiscount, r, 4, d);
    putNum(g, BillColDiscountPrice, r, 2, dp);
    putNum(g, BillColDiscountSumTo, r, 3, da);
}

// Steps 1-3 of a row's amounts; the merges leave the retail amount alone.
void recalc(TStringExGridCore* g, int r, bool retail)
{
    // The discount is taken from the row's own cell and rounded before use, so the amounts agree
    // with the discount that is written back.
    writeAmounts(g, r, RoundToKind(4, num(g, BillColDiscount, r)), true);
    if (retail)
        putNum(g, BillColRetailSumTo, r, 3, num(g, BillColRetailPrice, r) * num(g, BillColQuantity, r));
}

// Compares the texts as shown, so "1" and "1.0" differ. A column absent from both grids is empty
// on both sides and never keeps rows apart.
bool sameTexts(TStringExGridCore* a, int ra, TStringExGridCore* b, int rb, std::initializer_list<int> cols)
{
    for (int c : cols)
        if (cell(a, c, ra) != cell(b, c, rb))
            return false;
    return true;
}

// One grid row with its linked-grid row, as text.
struct RowCopy
{
    QStringList cells, linked;
};
// Copies by column position, not by column id, so a copy only fits a grid whose columns have not
// been moved since.
RowCopy takeRow(TStringExGridCore* g, int r)
{
    RowCopy c;
    for (int i = 0; i < g->ColCount(); ++i)
        c.cells << g->GetCells(i, r);
    if (TStringExGridCore* l = g->LinkGrid())
        for (int i = 0; i < l->ColCount(); ++i)
            c.linked << l->GetCells(i, r);
    return c;
}
void putRow(TStringExGridCore* g, int r, const RowCopy& c)
{
    for (int i = 0; i < c.cells.size() && i < g->ColCount(); ++i)
        g->SetCells(i, r, c.cells[i]);
    if (TStringExGridCore* l = g->LinkGrid())
        for (int i = 0; i < c.linked.size() && i < l->ColCount(); ++i)
            l->SetCells(i, r, c.linked[i]);
}

QString lit(const QString& t) { return QLatin1Char('\'') + QuotedSqlText(t) + QLatin1Char('\''); }

// The lookup's own result is not checked: v stays empty unless it is filled, and callers then
// compare an empty position.
QString positionOf(const QString& table, const QString& id)
{
    QString v;
    GetFieldBySelfID(table, id, QStringLiteral("PositionID"), v);
    return v.trimmed();
}

} // namespace

void RecalcRowAmounts(TStringExGridCore* Grid, int Row)
{
    if (Grid && Row >= 1 && Row < Grid->RowCount())
        recalc(Grid, Row, true);
}

// Copies all rows, clears the bill and writes the rows back one by one, adding a row to an equal
// one already written. The first of several equal rows thus keeps its place and its other cells,
// and empty rows between them disappear.
void MergeEqualRows(TStringExGridCore* Grid, TBillRows& Rows)
{
    if (!Grid)
        return;
    const int last = lastRow(Grid, Rows);
    std::vector<RowCopy> cells;
    std::vector<TBillDetailRecord> recs;
    for (int r = 1; r <= last; ++r) {
        cells.push_back(takeRow(Grid, r));
        recs.push_back(Rows[size_t(r)]);
    }
    Grid->BeginUpdate();
    // Must come after the copies are taken. The later writes index Rows directly, so the records
    // have to remain in place after clearing; written never passes the number of copied rows.
    ClearBillRows(Rows, Grid);
    int written = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TBillDetailRecord& src = recs[i];
        if (src.WareID.isEmpty() && src.AccountID.isEmpty())
            continue;
        int equal = -1;
        // Rows with only an account skip the search and are always written back as rows of their
        // own.
        if (!src.WareID.isEmpty()) {
            for (int e = 1; e <= written && equal < 0; ++e) {
                const TBillDetailRecord& w = Rows[size_t(e)];
                if (w.WareID != src.WareID || w.StockID != src.StockID || w.PositionID != src.PositionID
                    || w.Price != src.Price || w.Discount != src.Discount || w.TaxRate != src.TaxRate)
                    continue;
                bool same = true;
                // The source row exists only as a copy by now, so its cells are found through the
                // column's position. Columns the grid lacks are not compared.
                for (int c : {BillColPrice, BillColDiscount, BillColBlockNumber, BillColColorSize})
                    if (has(Grid, c) && Grid->GetCellByColID(c, e) != cells[i].cells.value(Grid->IndexOfColID(c)))
                        same = false;
                if (same)
                    equal = e;
            }
        }
        if (equal < 0) {
            ++written;
            putRow(Grid, written, cells[i]);
            Rows[size_t(written)] = src;
            continue;
        }
        // Rows of 2 and 3 become 5 here; the amounts are then recalculated from the new total
        // rather than added up.
        const double add = StrToFloatDef0(cells[i].cells.value(Grid->IndexOfColID(BillColQuantity)));
        putNum(Grid, BillColQuantity, equal, 1, num(Grid, BillColQuantity, equal) + (std::isfinite(add) ? add : 0));
        Rows[size_t(equal)].SerialNumbers += src.SerialNumbers;
        recalc(Grid, equal, false);
    }
    if (GetSysConfig(173))
        for (int r = written; r >= 1; --r)
            if (!Rows[size_t(r)].WareID.isEmpty() && num(Grid, BillColQuantity, r) == 0)
                DeleteBillRow(Rows, Grid, r);
    Grid->EndUpdate();
}

// Looks through the other rows from the top and stops at the first match. Row itself is cleared
// rather than deleted, so the other rows keep their indexes.
void MergeDuplicateRow(TStringExGridCore* Grid, TBillRows& Rows, int Row)
{
    const int last = Grid ? lastRow(Grid, Rows) : 0;
    if (Row < 1 || Row > last)
        return;
    const TBillDetailRecord& r = Rows[size_t(Row)];
    for (int j = 1; j <= last; ++j) {
        const TBillDetailRecord& o = Rows[size_t(j)];
        if (j == Row || o.WareID != r.WareID || o.StockID != r.StockID || o.PositionID != r.PositionID
            || o.UnitID != r.UnitID || o.IsGift != r.IsGift)
            continue;
        // Dates, batch, inspection number and colour/size must match as well, so goods of
        // different lots stay on separate rows.
        if (!sameTexts(Grid, j, Grid, Row,
                       {BillColUnit, BillColPrice, BillColDiscount, BillColProduceDate, BillColBlockNumber,
                        BillColOverdueDate, BillColGermNumber, BillColInspectNO, BillColColorSize}))
            continue;
        putNum(Grid, BillColQuantity, j, 1, num(Grid, BillColQuantity, Row) + num(Grid, BillColQuantity, j));
        // r and o refer into Rows, so quantity and serial numbers have to be taken over before
        // ClearBillRow empties Row.
        Rows[size_t(j)].SerialNumbers = r.SerialNumbers + o.SerialNumbers;
        recalc(Grid, j, false);
        ClearBillRow(Rows, Grid, Row);
        return;
    }
}

void ChangeAllRowsStock(TStringExGridCore* Grid, TBillRows& Rows, int StockColID, const QString& StockID,
                        const QString& StockName)
{
    const int last = Grid ? lastRow(Grid, Rows) : 0;
    auto setAll = [&] {
        for (int r = 1; r <= last; ++r)
            if (!Rows[size_t(r)].WareID.isEmpty()) {
                put(Grid, StockColID, r, StockName);
                Rows[size_t(r)].StockID = StockID;
            }
    };
    const int idx = has(Grid, StockColID) ? Grid->IndexOfColID(StockColID) : -1;
    // With the store column absent or hidden, the user has no per-row stores in view, so all ware
    // rows change without a question.
    if (idx < 0 || Grid->ColWidths(idx) <= 0) {
        setAll();
        return;
    }
    bool anyStore = false;
    for (int r = 1; r <= last; ++r)
        if (!Rows[size_t(r)].WareID.isEmpty() && !Rows[size_t(r)].StockID.isEmpty())
            anyStore = true;
    // With the column visible, the question comes only if some ware row already has a store. If
    // none has, or the answer is not "myok", no row changes.
    if (anyStore
        && ShowMsg(QStringLiteral("提示"), QStringLiteral("当前启用了多仓库，是否改变所有行的仓库！"), QStringLiteral("myokcancel"))
               == QLatin1String("myok"))
        setAll();
}

void ApplyDiscountToRows(TStringExGridCore* Grid, TBillRows& Rows, double DefaultDiscount, double CardRate)
{
    const int last = Grid ? lastRow(Grid, Rows) : 0;
    for (int r = 1; r <= last; ++r) {
        TBillDetailRecord& rec = Rows[size_t(r)];
        if (rec.WareID.isEmpty())
            continue;
        // The later settings override this value: item 39 replaces it with the product, so card
        // rate 0.9 and base discount 0.8 give 0.72, and item 146 then sets 1.0 for rows with a
        // client price mark.
        double d = NonZeroMin(CardRate, NonZeroMin(rec.BaseDiscount, DefaultDiscount));
        if (GetSysConfig(39))
            d = CardRate * rec.BaseDiscount;
        if (GetSysConfig(146) && rec.ClientPriceMark > 0)
            d = 1.0;
        // Rows at a special price keep all their cells, whatever discount was worked out above.
        if (rec.SpecialPrice == 1)
            continue;
        // Passing false discounts the unit price even at quantity 0: price 10 with d 0.8 shows 8.
        // d goes in unrounded, while its cell gets the rounded value.
        writeAmounts(Grid, r, d, false);
    }
}

void ScaleRowQuantities(TStringExGridCore* Grid, TBillRows& Rows, double Factor)
{
    if (!Grid || Factor == 0 || !std::isfinite(Factor))
        return;
    const int last = lastRow(Grid, Rows);
    for (int r = 1; r <= last; ++r) {
        if (Rows[size_t(r)].WareID.isEmpty())
            continue;
        const double q = num(Grid, BillColQuantity, r);
        // Quantity 6 becomes 12 with factor 2 and 3 with factor -2; the sign only selects the
        // operation and never reaches the quantity.
        const double n = Factor > 0 ? q * Factor : q / std::fabs(Factor);
        const double p = num(Grid, BillColPrice, r), d = num(Grid, BillColDiscount, r),
                     dp = num(Grid, BillColDiscountPrice, r), tp = num(Grid, BillColTaxPrice, r);
        putNum(Grid, BillColQuantity, r, 1, n);
        putNum(Grid, BillColPrice, r, 2, p);
        // Amounts are the new quantity times the unit prices already in the cells, so the prices
        // stay as they are. With n 4, discounted price 9 and tax-inclusive price 10.17, the tax is
        // 40.68 - 36 = 4.68.
        putNum(Grid, BillColSumTo, r, 3, n * p);
        putNum(Grid, BillColTaxPrice, r, 2, tp);
        putNum(Grid, BillColTaxSumTo, r, 3, n * tp);
        putNum(Grid, BillColTaxAtion, r, 3, n * tp - n * dp);
        putNum(Grid, BillColDiscount, r, 4, d);
        putNum(Grid, BillColDiscountPrice, r, 2, dp);
        putNum(Grid, BillColDiscountSumTo, r, 3, n * dp);
    }
}

// True with Consent false means nothing to ask or the answer No: the post goes on without a
// write-back. CheckBill keeps the consent on the form, and AfterBillPosted acts on it.
bool AskWriteBackSupplier(const QString& ClientID, TStringExGridCore* Grid, TBillRows& Rows, bool& Consent)
{
    Consent = false;
    QVariant usePos;
    GetSessionServerConfig(QStringLiteral("UsePos"), QString(), usePos);
    if (usePos.toString() != QLatin1String("True") || PosMode == 0 || !Grid)
        return true;
    const QString clientPos = positionOf(QStringLiteral("AAAAABY"), ClientID);
    QStringList names;
    const int last = lastRow(Grid, Rows);
    for (int r = 1; r <= last; ++r) {
        const QString ware = Rows[size_t(r)].WareID;
        if (!ware.isEmpty() && positionOf(QStringLiteral("AAAAAFT"), ware) != clientPos)
            names << cell(Grid, BillColName, r);
    }
    if (names.isEmpty())
        return true;
    QApplication::beep();
    const TAnswer answer = AskYesNoCancel(QStringLiteral("提示"),
                                          QStringLiteral("以下商品的") + PosName + QStringLiteral("和当前供应商不同，\r\n")
                                              + QStringLiteral("是否将当前供应商反写到商品资料库中？\r\n\r\n")
                                              + names.join(QStringLiteral("\r\n")));
    if (answer == TAnswer::Yes) {
        Consent = true;
        return true;
    }
    // Any answer other than Yes or No returns false and stops the post.
    return answer == TAnswer::No;
}

void WriteBackWareSupplier(const QString& ClientID, TStringExGridCore* Grid, TBillRows& Rows)
{
    if (!Grid || !DataModule1)
        return;
    const QString clientPos = positionOf(QStringLiteral("AAAAABY"), ClientID);
    const int last = lastRow(Grid, Rows);
    for (int r = 1; r <= last; ++r) {
        const QString ware = Rows[size_t(r)].WareID;
        // Compares positions again rather than relying on the list shown earlier, so wares that
        // already match are not updated.
        if (ware.isEmpty() || positionOf(QStringLiteral("AAAAAFT"), ware) == clientPos)
            continue;
        // All three values go into one arg call, which fills the placeholders in a single pass;
        // chained calls could replace a "%2" inside a value.
        services::ExecSQLOnly(QStringLiteral("UPDATE AAAAAFT SET ClientID = %1, PositionID =%2 Where SelfID = %3")
                                  .arg(lit(ClientID), lit(clientPos), lit(ware)));
    }
}

// Unlike the operations that need a ware, this also counts rows holding only an account.
bool HasBillRows(TStringExGridCore* Grid, const TBillRows& Rows)
{
    const int last = Grid ? lastRow(Grid, Rows) : 0;
    for (int r = 1; r <= last; ++r)
        if (!Rows[size_t(r)].WareID.isEmpty() || !Rows[size_t(r)].AccountID.isEmpty())
            return true;
    return false;
}

// Returns the first match or -1. An empty WareID matches the first row without a ware, so callers
// should pass a real id.
int FindBillRowByWare(TStringExGridCore* Grid, const TBillRows& Rows, const QString& WareID)
{
    const int last = Grid ? lastRow(Grid, Rows) : 0;
    for (int r = 1; r <= last; ++r)
        if (Rows[size_t(r)].WareID == WareID)
            return r;
    return -1;
}

double SumGridColumnForWare(TStringExGridCore* Grid, const TBillRows& Rows, const QString& WareID, int ColID)
{
    double s = 0;
    const int last = Grid ? lastRow(Grid, Rows) : 0;
    for (int r = 1; r <= last; ++r)
        if (Rows[size_t(r)].WareID == WareID)
            s += num(Grid, ColID, r);
    return s;
}

void CopyRowRecord(TBillRows& Dest, const TBillRows& Source, int DestRow, int SourceRow)
{
    if (DestRow < 0 || SourceRow < 0 || DestRow >= int(Dest.size()) || SourceRow >= int(Source.size()))
        return;
    TBillDetailRecord& d = Dest[size_t(DestRow)];
    // The assignment below overwrites the whole record, so the destination's colour and size must
    // be saved first.
    const QString color = d.ColorID, size = d.SizeID;
    d = Source[size_t(SourceRow)];
    d.ColorID = color;
    d.SizeID = size;
}

void SetRowColorSize(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& ColorID, const QString& SizeID,
                     const QString& ColorName, const QString& SizeName)
{
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    TBillDetailRecord& r = Rows[size_t(Row)];
    r.ColorID = ColorID.trimmed();
    r.SizeID = SizeID.trimmed();
    // "Red" and "XL" give "Red/XL"; a single name stands without the slash, and two empty names
    // clear the cell.
    QStringList names;
    for (const QString& n : {ColorName.trimmed(), SizeName.trimmed()})
        if (!n.isEmpty())
            names << n;
    if (Grid && has(Grid, BillColColorSize))
        Grid->SetCellByColID(BillColColorSize, Row, names.join(QLatin1Char('/')));
}

// Both lookups run before Row is checked. LoadRowExtras uses the other overload, since its data
// set already supplies the names.
void SetRowColorSize(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& ColorID, const QString& SizeID)
{
    QString colorName, sizeName;
    GetLongName(QStringLiteral("AAAAACC"), ColorID.trimmed(), colorName);
    GetLongName(QStringLiteral("AAAAAEC"), SizeID.trimmed(), sizeName);
    SetRowColorSize(Grid, Rows, Row, ColorID, SizeID, colorName, sizeName);
}

bool AcceptBillRows(TStringExGridCore*) { return true; }

void LayoutSizeColorColumns(TStringExGridCore* Grid, TBillRows&, int)
{
    if (Grid)
        Grid->SetRowHeights(0, 18);
}

bool SumSizeColumnsToQty(TStringExGridCore*, int, int) { return false; }

// The factor is -1 for the four listed types and 1 for any other number, including unknown ones.
int BillQtySign(int BillType)
{
    return (BillType == 115 || BillType == 117 || BillType == 121 || BillType == 226) ? -1 : 1;
}
