/*
 * Recalculates a bill row after an edit and converts its figures between the chosen unit, as
 * shown, and the base unit, as stored. CalcBillRow takes the edited column, restores, keeps or
 * evaluates its text, derives the dependent prices and amounts and writes them back; settings,
 * rights, server queries and form callbacks reach it through TBillCalcEnv. StoredRowFigures and
 * ShowStoredRowFigures are the two directions of the conversion, and both depend on RowUnitRate.
 * Throughout, grid row r and Rows[r] describe the same line, and data starts at row 1.
 */
#include "uBillCalc.h"
#include "BillTypeKinds.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uDateLunar.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include "uStringExGridCore.h"
#include "uSysConfig.h"
#include "uSysPublic_Lookups.h"
#include "uSysIdentity.h"
#include "ClientDataSet.h"
#include <QSet>
#include <cmath>

std::function<void(const QString&, const QString&, const QString&, const QString&, int, QChar, QChar, const QString&,
                   TStockBlockRecord&)>
    SelectWareStockBlockProc;

// An infinite or undefined number reads as 0, so one odd cell cannot spread through the products
// and sums built on it.
double CalcNum(const QString& Text)
{
    const double v = StrToFloatDef0(Text);
    return std::isfinite(v) ? v : 0.0;
}

namespace {

// Kind selects the rounding rule (vkQty, vkPrice, vkSum and so on). A value that is not finite
// becomes 0 before it can reach a cell or a record.
double R(int kind, double x) { return std::isfinite(x) ? RoundToKind(kind, x) : 0.0; }
QString RS(int kind, double x) { return RoundToKindStr(kind, std::isfinite(x) ? x : 0.0); }
// A quotient that is 0 where the divisor is 0 (a row never shows "inf" or "nan").
double Div(double a, double b)
{
    if (b == 0)
        return 0;
    // A small divisor can still overflow, as 1e308 / 0.001 does, and that gives 0 too.
    const double r = a / b;
    return std::isfinite(r) ? r : 0.0;
}

// One pass over one row: the cells of the current row through the column globals; a column whose
// global holds 99 or more is absent (read as empty, never written).
struct RowCells
{
    // Holds no state besides grid and row, so it always reads what the cells contain now,
    // including what an earlier step of the same calculation wrote.
    TStringExGridCore* G;
    int Row;
    int at(int c) const { return c >= 0 && c < 99 ? G->IndexOfColID(c) : -1; }
    bool has(int c) const { return at(c) >= 0; }
    QString text(int c) const
    {
        const int i = at(c);
        return i >= 0 ? G->GetCells(i, Row) : QString();
    }
    double num(int c) const { return CalcNum(text(c)); }
    void put(int c, const QString& t) const
    {
        if (const int i = at(c); i >= 0)
            G->SetCells(i, Row, t);
    }
    // The figure is spelled only for a column the grid has.
    void putNum(int c, int kind, double v) const
    {
        if (const int i = at(c); i >= 0)
            G->SetCells(i, Row, RS(kind, v));
    }
};

// Absent columns may share a number such as 99. Without the range test an absent column would
// match another absent one and start the wrong branch.
bool isOneOf(int a, std::initializer_list<int> cols)
{
    for (int c : cols)
        if (c == a && c >= 0 && c < 99)
            return true;
    return false;
}

// Picks the rounding for a typed value by its column. Columns not named here, such as the figures
// and the unit rate, are rounded like quantities.
int evalKind(int a)
{
    if (isOneOf(a, {BillColSumTo, BillColDiscountSumTo, BillColTaxSumTo}))
        return vkSum;
    if (isOneOf(a, {BillColPrice, BillColDiscountPrice, BillColTaxPrice}))
        return vkPrice;
    if (a == BillColDiscount)
        return vkDiscount;
    if (a == BillColTax)
        return vkTax;
    return vkQty;
}

} // namespace

// Fills in what depends on the session only. The caller still has to set the row, the edit mode,
// the bill type, the old cell text, the stores and the callbacks into the form.
TBillCalcEnv SessionBillCalcEnv()
{
    TBillCalcEnv e;
    e.Item = [](int i) { return GetSysConfig(i); };
    e.Right = [](int m, int o) { return CheckRight(m, o, false); };
    if (DataModule1)
        e.FigureMode = services::SessionConfig(QStringLiteral("BillFigureMode"), 0).toInt();
    e.RasureMode = BillRasureMode;
    // The tolerance has to be positive, because CalcBillRow uses it to recognise a zero quantity
    // before dividing by it.
    e.ZeroTolerance = MinDecimalUnit > 0 ? MinDecimalUnit : 0.00001;
    e.MultiUnitText = [](const QString& WareID, int UnitNo, double Qty) {
        QString t;
        GetMultiUnitQtyText(WareID, UnitNo, t, Qty);
        return t;
    };
    e.BaseUnitOf = [](const QString& WareID, QString& UnitID, QString& UnitName0, double& UnitRate1) {
        if (!DataModule1)
            return false;
        // This data set belongs to the data module and is shared, so it is closed again whether or
        // not the ware was found.
        TClientDataSet* ds = DataModule1->QueryDataSet2;
        const int r = services::ExecSQLInto(
            ds, QStringLiteral("SELECT UnitID, UnitName0, UnitRate1 FROM AAAAAFT WHERE SelfID = %1")
                    .arg(services::Lit(WareID)));
        bool found = false;
        // A missing field raises an exception, which counts as not found; the calculation then
        // leaves the row as typed.
        if (r >= 0 && ds->Active() && !ds->IsEmpty()) try {
            UnitID = ds->FieldByName(QStringLiteral("UnitID"))->AsString();
            UnitName0 = ds->FieldByName(QStringLiteral("UnitName0"))->AsString();
            UnitRate1 = ds->FieldByName(QStringLiteral("UnitRate1"))->AsFloat();
            found = true;
        } catch (const std::exception&) {
            found = false;
        }
        ds->Close();
        return found;
    };
    // Cost is assigned only after the call succeeded; on false it keeps the caller's value.
    e.WareCost = [](const TBillDetailRecord& Row, const QString& Store, double Qty, double& Cost) {
        if (!DataModule1)
            return false;
        QVariant value = 0.0;
        int result = -1;
        if (!DataModule1->TryCall(disp::GetWareStock, GetOperatorID(), GetCompanyID(), Row.WareID, Store, Row.PositionID,
                                  Qty, Row.WareNumber, Row.BlockNumber, Row.ProduceDate, Row.OverdueDate, Row.GermNumber,
                                  Row.InspectNO, Row.CostingMode, Var(value), Var(result)))
            return false;
        Cost = value.toDouble();
        return true;
    };
    return e;
}

// The parameter a is the column just edited. The order of the steps matters: first the edits that
// need no arithmetic are settled and leave, then the typed value is evaluated and the quantity
// brought up to date, and only then are prices and amounts derived from it. Values are worked on
// in local variables and written back together in step 19, so a return before that leaves the
// derived prices as they were.
void CalcBillRow(TStringExGridCore* Grid, TBillRows& Rows, int a, const TBillCalcEnv& Env)
{
    const int row = Env.CurRow;
    if (!Grid || row < 1 || row >= Grid->RowCount() || row >= int(Rows.size()))
        return;
    // 1. view mode or suspended
    if (Env.EditMode == QLatin1Char('I') || Env.CalcSuspended)
        return;
    const RowCells c{Grid, row};
    TBillDetailRecord& rec = Rows[size_t(row)];
    auto item = [&Env](int i) { return Env.Item && Env.Item(i); };
    auto totals = [&Env] {
        if (Env.Totals)
            Env.Totals();
    };
    const QString typed = c.text(a);

    // 2. emptied name
    if (a == BillColName && typed.trimmed().isEmpty()) {
        // A row with a ware or an account is removed and the totals change with it. A row with
        // neither has nothing in the totals and is just cleared.
        if (!rec.WareID.isEmpty() || !rec.AccountID.isEmpty()) {
            if (Env.DeleteRow)
                Env.DeleteRow(row);
            else
                DeleteBillRow(Rows, Grid, row);
            totals();
        } else if (Env.ClearRow) {
            Env.ClearRow(row);
        } else {
            ClearBillRow(Rows, Grid, row);
        }
        return;
    }

    // 3. picked and text columns
    const bool type195 = Env.BillType == 195;
    const int gridNumber = Grid->Tag == 12 ? 2 : 1;
    // These columns mirror a selection whose IDs sit in the record, so typed text cannot stand by
    // itself. On a stock-out bill the batch columns belong here too, as they name a batch in
    // stock. A row without a ware takes no figures at all.
    const bool picked =
        isOneOf(a, {BillColWareType, BillColBrand, BillColStock, BillColPositOut, BillColStandard, BillColBarcode,
                    BillColSerial, BillColUnit, BillColCode, BillColName, BillColArea, BillColState, BillColColorSize,
                    BillColStockQty, BillColVirtualStock, BillColLifeDays, BillColBaseQty})
        || (billtypes::IsStockOutBill(Env.BillType, gridNumber)
            && isOneOf(a, {BillColProduceDate, BillColBlockNumber, BillColOverdueDate, BillColGermNumber,
                           BillColInspectNO}))
        || rec.WareID.isEmpty();
    bool unitDriver = false;
    if (picked) {
        const bool emptied = typed.trimmed().isEmpty();
        // Bill type 195 keeps whatever was typed in a picked column, and only its unit column goes
        // on to the calculation.
        if (type195) {
            if (a != BillColUnit)
                return;
            unitDriver = true;   // the old expiry date: kept as typed and calculated on
        } else if (emptied && a == BillColStock) {
            // Emptying the cell also clears the ID, so that the record does not keep a store the
            // row no longer shows.
            rec.StockID.clear();
            return;
        } else if (emptied && a == BillColPositOut) {
            rec.PositionID.clear();
            return;
        } else if (emptied && a == BillColColorSize) {
            rec.ColorID.clear();
            rec.SizeID.clear();
            return;
        } else {
            // The record still holds the IDs of the earlier choice, so the text that belongs to
            // them comes back.
            c.put(a, Env.OldCellText);
            return;   // the unit column too: its text is the old one again
        }
    }

    // 4. columns kept as typed
    if ((a == BillColUnitQuantity && !item(157))
        || isOneOf(a, {BillColBlockNumber, BillColGermNumber, BillColInspectNO, BillColMemo, BillColCustom1,
                       BillColCustom2})
        || (a == BillColFigure4 && Env.FigureMode != 2 && a >= 0 && a < 99))
        return;
    // 5. production date
    if (a == BillColProduceDate) {
        const QString d = NormalizeDateText(typed, false);
        c.put(a, d);
        // With a shelf life of 30 days the expiry date is put 30 days after the production date.
        // Without a shelf life, or with an empty date, the expiry date is left alone.
        const int life = int(c.num(BillColLifeDays));
        if (life != 0 && !d.isEmpty())
            c.put(BillColOverdueDate, AddDaysToDateText(d, life));
        return;
    }
    // 6. expiry date
    if (a == BillColOverdueDate) {
        const QString d = NormalizeDateText(typed, true);
        c.put(a, d);
        // The reverse of step 5: the production date is counted back from the expiry date, unless
        // item 167 turns that off.
        const int life = int(c.num(BillColLifeDays));
        if (!item(167) && life != 0 && !d.isEmpty())
            c.put(BillColProduceDate, SubDaysFromDateText(d, life));
        return;
    }
    // 7. unchanged
    if (typed == Env.OldCellText && !Env.Force)
        return;
    // 8. evaluation
    double v = 0;
    // For the unit column v stays 0 and the text stays as it is, since a unit name is no number.
    if (!unitDriver) {
        bool ok = true;
        // The text may be an expression; one that cannot be evaluated counts as 0.
        v = CalcExpression(typed, &ok);
        if (!ok || !std::isfinite(v))
            v = 0;
        const int kind = evalKind(a);
        // A zero is shown as an empty cell, not as "0".
        if (std::fabs(v) < 0.00001) {
            v = 0;
            c.put(a, QString());
        } else {
            v = R(kind, v);
            c.putNum(a, kind, v);
        }
    }
    // Set when a column other than the quantity itself has led to a recalculation of the whole row
    // in step 16.
    bool driver = unitDriver;
    // 9. figures
    if (item(152) && isOneOf(a, {BillColFigure1, BillColFigure2, BillColFigure3, BillColFigure4})) {
        driver = true;
        const double f1 = c.num(BillColFigure1), f2 = c.num(BillColFigure2), f3 = c.num(BillColFigure3);
        // Mode 1 multiplies the three figures: 2, 3 and 4 give a quantity of 24.
        if (Env.FigureMode == 1) {
            c.putNum(BillColQuantity, vkQty, R(vkQty, f1 * f2 * f3));
        } else if (Env.FigureMode == 2) {
            // Figure 3 is a percentage of the difference of figures 1 and 2, and figure 4 the
            // amount it stands for. 100, 10 and 5 give a figure 4 of 4.5 and a quantity of 85.5;
            // typing 4.5 into figure 4 gives the 5 back. The test f1 != f2 keeps figure 3 when
            // there is no difference to relate to.
            if (a == BillColFigure3)
                c.putNum(BillColFigure4, vkQty, R(vkQty, f3 * (f1 - f2) / 100));
            else if (a == BillColFigure4 && f1 != f2)
                c.putNum(BillColFigure3, vkQty, R(vkQty, Div(c.num(BillColFigure4), f1 - f2) * 100));
            // Figure 4 is read from the cell again because the branch above may just have written
            // it.
            c.putNum(BillColQuantity, vkQty, R(vkQty, f1 - f2 - c.num(BillColFigure4)));
        } else if (Env.FigureMode == 3) {
            c.putNum(BillColQuantity, vkQty, R(vkQty, f3 + f1 + f2));
        }
    }
    // 10. auxiliary quantity in the base unit
    if (item(157) && a == BillColUnitQuantity) {
        QString unitID, unitName;
        double rate1 = 0;
        if (!Env.BaseUnitOf || !Env.BaseUnitOf(rec.WareID, unitID, unitName, rate1))
            return;   // the row stays as typed
        // The row is switched to the base unit, number 0 with rate 1, and the typed count is
        // converted: 3 at a rate of 12 give a quantity of 36. A rate of 0 counts as 1.
        c.put(BillColUnit, unitName);
        rec.UnitID = unitID;
        rec.UnitNo = 0;
        rec.UnitRate = 1.0;
        c.putNum(BillColQuantity, vkQty, R(vkQty, v * (rate1 == 0 ? 1.0 : rate1)));
    }
    // 11. quantity or price: the quantity in the ware's units and in base units
    if (isOneOf(a, {BillColQuantity, BillColPrice})) {
        const double q = c.num(BillColQuantity);
        if (Env.MultiUnitText && c.has(BillColUnitQuantity))
            c.put(BillColUnitQuantity, Env.MultiUnitText(rec.WareID, rec.UnitNo, q));
        // 5 units at a rate of 12 are 60 in base units.
        c.putNum(BillColBaseQty, vkQty, R(vkQty, q * RowUnitRate(rec)));
    }
    // 12. unit rate
    if (a == BillColUnitRate && !item(27)) {
        // Item 25 sets the direction of the rate. With it, quantity = reference quantity × rate;
        // without it, reference quantity = quantity × rate. Step 13 uses the same two equations.
        if (item(25))
            c.putNum(BillColQuantity, vkQty, R(vkQty, c.num(BillColReferQuantity) * v));
        else
            c.putNum(BillColReferQuantity, vkQty, R(vkQty, c.num(BillColQuantity) * v));
    }
    // 13. reference quantity
    if (a == BillColReferQuantity && !item(27)) {
        const double q = c.num(BillColQuantity), rate = c.num(BillColUnitRate);
        // With both quantities known the rate gives way: quantity 10 and reference quantity 25
        // make 2.5, or 0.4 with item 25. If the quantity is still 0, it is computed from the rate
        // instead.
        if (v != 0 && q != 0)
            c.putNum(BillColUnitRate, vkQty2, R(vkQty2, item(25) ? q / v : v / q));
        else if (rate != 0)
            c.putNum(BillColQuantity, vkQty, R(vkQty, item(25) ? rate * v : Div(v, rate)));
    }

    // 14. the row's values
    const double t = c.has(BillColTax) ? R(vkTax, c.num(BillColTax) / 100) : 0.0;
    double q = c.num(BillColQuantity), s = c.num(BillColSumTo), ds = c.num(BillColDiscountSumTo),
           tx = c.num(BillColTaxAtion), ts = c.num(BillColTaxSumTo), tq = c.num(BillColTicketQuantity),
           tpr = c.num(BillColTicketPrice), tam = c.num(BillColTicketAmount);
    // The discount is a factor, so a missing or zero one means 1, the full price, and not a price
    // of 0.
    double d = c.has(BillColDiscount) ? c.num(BillColDiscount) : 1.0;
    if (d < Env.ZeroTolerance)
        d = 1.0;
    double p, dp, tp;
    // With hidden prices the cells cannot be relied on after a quantity edit, for step 15 may have
    // emptied them; the record then supplies the prices. After other edits the cells are read and
    // the record follows them.
    if (Env.PricesHidden && a == BillColQuantity) {
        p = rec.Price;
        dp = rec.DiscountPrice;
        tp = rec.TaxPrice;
    } else {
        p = c.num(BillColPrice);
        dp = c.num(BillColDiscountPrice);
        tp = c.num(BillColTaxPrice);
        if (Env.PricesHidden) {
            rec.Price = p;
            rec.DiscountPrice = dp;
            rec.TaxPrice = tp;
        }
    }
    (void)tx;

    // 15. zero quantity
    if (std::fabs(q) < Env.ZeroTolerance) {
        // Leaving here also protects the divisions by q further down. Discount and tax rate stay,
        // as do visible prices, so the next quantity can be calculated from them.
        for (int col : {BillColSumTo, BillColDiscountSumTo, BillColTaxAtion, BillColTaxSumTo, BillColTicketAmount})
            c.put(col, QString());
        if (Env.PricesHidden) {
            // The values read above, not the cells: a second zero must not lose the hidden prices.
            rec.Price = p;
            rec.DiscountPrice = dp;
            rec.TaxPrice = tp;
            for (int col : {BillColPrice, BillColDiscountPrice, BillColTaxPrice})
                c.put(col, QString());
        }
        totals();   // the emptied amounts leave the bill's totals
        return;
    }

    // 16. driver edit
    const bool fixTotal = Grid->FixTotal2Decimal();
    // The unit price leads and everything else follows from it. Before rounding, q = 3, p = 10, d
    // = 0.9 and t = 0.13 give s = 30, dp = 9, tp = 10.17, ds = 27, ts = 30.51 and tx = 3.51; the
    // ticket columns take over q, tp and their product.
    if (driver || isOneOf(a, {BillColQuantity, BillColUnitRate, BillColReferQuantity, BillColUnitQuantity,
                              BillColPrice, BillColUnit})) {
        p = Env.PricesHidden ? rec.Price : c.num(BillColPrice);
        // Mode 1 cuts the amount off instead of rounding it: with two decimals 10.009 becomes
        // 10.00, not 10.01. The discounted and taxed amounts are rounded in either mode.
        s = Env.RasureMode == 1 ? TruncToKind(vkSum, p * q) : R(vkSum, p * q);
        dp = R(vkPrice, p * d);
        tp = R(vkPrice, (1 + t) * dp);
        ds = R(vkSum, dp * q);
        ts = R(vkSum, tp * q);
        tx = ts - ds;
        tq = q;
        tpr = tp;
        tam = q * tp;
        // An existing reference quantity is kept and the rate adapts: 30 against a quantity of 12
        // gives 2.5. Without one, the reference quantity is computed from the rate.
        if (item(24) && a == BillColQuantity) {
            const double refer = c.num(BillColReferQuantity);
            if (q != 0 && refer != 0)
                c.putNum(BillColUnitRate, vkQty2, R(vkQty2, refer / q));
            else
                c.putNum(BillColReferQuantity, vkQty, R(vkQty, c.num(BillColUnitRate) * q));
        }
        c.putNum(BillColRetailSumTo, vkSum, R(vkSum, c.num(BillColRetailPrice) * q));
    } else if (a != BillColSumTo || fixTotal) {
        // 17. other edits
        if (isOneOf(a, {BillColTaxPrice, BillColTaxSumTo}) && t <= 0) {
            // Step 8 has already rewritten the cell, so the old text must be put back. Without a
            // tax rate there is nothing to work the untaxed price out from.
            c.put(a, Env.OldCellText);
            if (Env.Warn)
                Env.Warn(QStringLiteral("警告"), QStringLiteral("请先录入税率！"));
            return;
        }
        // Stays true for edits of discount or tax, after which the ticket columns follow the taxed
        // figures. Ticket edits clear it and leave those figures alone.
        bool taxed = true;
        if (a == BillColDiscount) {
            // Price and amount stay: p = 10 and s = 30 with a discount of 0.8 give dp = 8 and ds =
            // 24.
            d = c.has(BillColDiscount) ? (v < Env.ZeroTolerance ? 1.0 : v) : 1.0;
            ds = R(vkSum, s * d);
            dp = R(vkPrice, p * d);
            tp = R(vkPrice, (1 + t) * dp);
            ts = R(vkSum, tp * q);
        } else if (a == BillColDiscountPrice) {
            // Calculates backwards. With q = 3 and s = 30 a typed 8 gives ds = 24 and d = 0.8,
            // from which s = 30 and p = 10 come out again. If the row had no amount, d keeps its
            // value and the price is derived from it.
            dp = v;
            ds = R(vkSum, q * dp);
            if (std::fabs(s) > Env.ZeroTolerance)
                d = R(vkDiscount, ds / s);
            // A typed price of 0 makes d = 0; replaced by 1, it keeps the division below defined
            // and the price becomes 0.
            if (d == 0)
                d = 1.0;
            s = R(vkSum, ds / d);
            p = R(vkPrice, s / q);
            tp = R(vkPrice, (1 + t) * dp);
            ts = R(vkSum, tp * q);
        } else if (a == BillColDiscountSumTo) {
            ds = v;
            dp = R(vkPrice, ds / q);
            if (std::fabs(s) > Env.ZeroTolerance)
                d = R(vkDiscount, ds / s);
            if (d == 0)
                d = 1.0;
            // An amount that is already there stays, and only the discount absorbs the change: s =
            // 40 with ds = 36 gives d = 0.9. Price and amount are derived just for a row that had
            // none.
            if (std::fabs(s) <= Env.ZeroTolerance) {
                s = R(vkSum, ds / d);
                p = R(vkPrice, s / q);
            }
            tp = R(vkPrice, (1 + t) * dp);
            ts = R(vkSum, tp * q);
        } else if (a == BillColTax) {
            tp = R(vkPrice, (1 + t) * dp);
            ts = R(vkSum, tp * q);
        } else if (a == BillColTaxPrice) {
            // Goes back through tax and then discount, both of which stay while the price gives
            // way: q = 2, t = 0.13, d = 1 and a typed 11.3 give ts = 22.6, ds = 20 and p = 10.
            tp = v;
            ts = R(vkSum, tp * q);
            ds = R(vkSum, ts / (1 + t));
            dp = R(vkPrice, ds / q);
            if (d == 0)
                d = 1.0;
            s = R(vkSum, ds / d);
            p = R(vkPrice, s / q);
        } else if (a == BillColTaxSumTo) {
            // The typed amount stands. The taxed price comes from the rounded discounted price, so
            // price times quantity may differ slightly from it.
            ts = v;
            ds = R(vkSum, ts / (1 + t));
            dp = R(vkPrice, ds / q);
            tp = R(vkPrice, (1 + t) * dp);
            if (d == 0)
                d = 1.0;
            s = R(vkSum, ds / d);
            p = R(vkPrice, s / q);
        } else if (a == BillColTicketQuantity) {
            taxed = false;
            tq = v;
            tam = R(vkSum, tpr * tq);
        } else if (a == BillColTicketPrice) {
            taxed = false;
            tpr = v;
            tam = R(vkSum, tpr * tq);
        } else if (a == BillColTicketAmount) {
            taxed = false;
            tam = v;
        } else {
            // Reached by columns nothing depends on, such as the tax amount, and by the amount
            // when the grid has FixTotal2Decimal set. The cell keeps what step 8 wrote.
            return;
        }
        if (taxed) {
            tx = ts - ds;
            tq = q;
            tpr = tp;
            tam = q * tp;
        }
    } else {
        // 18. amount edited
        s = v;
        p = R(vkPrice, s / q);
        static const QSet<int> batchCosted = {105, 106, 111, 112, 122, 224};
        // The typed amount normally stands even if the rounded price does not divide evenly: 100
        // for 3 units gives 33.33 at two decimals. For these bill types with a costing mode the
        // amount follows the price instead and becomes 99.99.
        if (batchCosted.contains(Env.BillType) && rec.CostingMode != 0)
            s = q * p;
        ds = R(vkSum, s * d);
        dp = R(vkPrice, p * d);
        tp = R(vkPrice, (1 + t) * dp);
        // Taken from the discounted amount, not from tp × q, so that rounding of the unit price
        // does not creep in: 100 at 13% is 113, whereas 3 × 37.66 would be 112.98.
        ts = R(vkSum, (1 + t) * ds);
        tx = ts - ds;
        tq = q;
        tpr = tp;
        tam = ts;
    }

    // 19. write back
    c.putNum(BillColPrice, vkPrice, p);
    c.putNum(BillColSumTo, vkSum, s);
    c.putNum(BillColTaxPrice, vkPrice, tp);
    c.putNum(BillColTaxSumTo, vkSum, ts);
    c.putNum(BillColTaxAtion, vkSum, tx);
    c.putNum(BillColDiscount, vkDiscount, d);
    c.putNum(BillColDiscountPrice, vkPrice, dp);
    c.putNum(BillColDiscountSumTo, vkSum, ds);
    c.putNum(BillColTicketQuantity, vkQty, tq);
    c.putNum(BillColTicketPrice, vkPrice, tpr);
    c.putNum(BillColTicketAmount, vkSum, tam);
    // Shows how far a separately edited ticket amount stands from the taxed amount.
    c.putNum(BillColTicketDiff, vkSum, R(vkSum, tam - ts));
    // 20. gift
    if (p != 0) {
        // The calculated price alone decides: a price of 0 marks the row as a gift, and a later
        // price removes the mark. Other text in the state column is replaced either way.
        c.put(BillColState, QString());
        rec.IsGift = 0;
    } else {
        c.put(BillColState, QStringLiteral("赠品"));
        rec.IsGift = 1;
    }
    // 21. cost price of goods leaving at cost
    static const QSet<int> atCost = {132, 133, 136, 141, 142, 164};
    if (atCost.contains(Env.BillType) && a == BillColQuantity && c.has(BillColPrice)) {
        // Without this right the user must not see the cost, so both cells are emptied. If the
        // cost cannot be determined, the values from step 19 stay.
        if (Env.Right && Env.Right(529, 1)) {
            double cost = 0;
            if (Env.WareCost && Env.WareCost(rec, Env.BillType == 136 ? Env.StockID2 : Env.StockID, -q, cost)) {
                if (!std::isfinite(cost))
                    cost = 0;
                // A cost of 2.5 at a rate of 12 makes a price of 30, and 5 units an amount of 150.
                cost *= RowUnitRate(rec);   // the cost per base unit becomes the unit's price
                c.putNum(BillColPrice, vkPrice, R(vkPrice, cost));
                c.putNum(BillColSumTo, vkSum, R(vkSum, q * cost));
            }
        } else {
            c.put(BillColPrice, QString());
            c.put(BillColSumTo, QString());
        }
    }
    // 22. hidden prices live in the record
    if (Env.PricesHidden) {
        // Comes after the cost step, so the record takes the final cells. The next quantity edit
        // reads its prices from here.
        rec.Price = c.num(BillColPrice);
        rec.SumTo = c.num(BillColSumTo);
        rec.DiscountPrice = c.num(BillColDiscountPrice);
        rec.DiscountSumTo = c.num(BillColDiscountSumTo);
        rec.TaxPrice = c.num(BillColTaxPrice);
        rec.TaxAtion = c.num(BillColTaxAtion);
        rec.TaxSumTo = c.num(BillColTaxSumTo);
    }
    // 23. totals
    totals();
}

// The rate counts only for a unit numbered above 0; the base unit gives 1 whatever rate the record
// holds. The result is always finite and above 0, so callers may divide by it.
double UnitRateOf(int UnitNo, double UnitRate)
{
    return UnitNo > 0 && UnitRate > 0 && std::isfinite(UnitRate) ? UnitRate : 1.0;
}

double RowUnitRate(const TBillDetailRecord& Row)
{
    return UnitRateOf(Row.UnitNo, Row.UnitRate);
}

// Copies the cells into the record. Without Prices the record's price members stay untouched. A
// hidden discount or tax group falls back on the level before it: the discount price equals the
// price, and the taxed price equals the discount price. For that the members have to be assigned
// in this order.
void ReadGridRowFigures(TStringExGridCore* Grid, int Row, TBillDetailRecord& r, bool Prices, bool DiscountShown, bool TaxShown,
                        bool CheckTexts)
{
    auto num = [Grid, Row](int col) { return StrToFloatDef0(Grid->GetCellByColID(col, Row)); };
    auto text = [Grid, Row](int col, int width) { return Grid->GetCellByColID(col, Row).left(width); };
    r.Quantity = num(BillColQuantity);
    r.ReferQuantity = num(BillColReferQuantity);
    if (Prices) {
        r.Price = num(BillColPrice);
        r.SumTo = num(BillColSumTo);
        r.Discount = DiscountShown ? num(BillColDiscount) : 1;
        r.DiscountPrice = DiscountShown ? num(BillColDiscountPrice) : r.Price;
        r.DiscountSumTo = DiscountShown ? num(BillColDiscountSumTo) : r.SumTo;
        r.TaxRate = TaxShown ? num(BillColTax) / 100 : 0;
        r.TaxPrice = TaxShown ? num(BillColTaxPrice) : r.DiscountPrice;
        r.TaxAtion = TaxShown ? num(BillColTaxAtion) : 0;
        r.TaxSumTo = TaxShown ? num(BillColTaxSumTo) : r.DiscountSumTo;
    }
    r.ProduceDate = text(BillColProduceDate, 12);
    r.OverdueDate = text(BillColOverdueDate, 12);
    if (CheckTexts) {
        r.GermNumber = text(BillColGermNumber, 20);
        r.InspectNO = text(BillColInspectNO, 50);
    }
    r.BlockNumber = text(BillColBlockNumber, 40);
    // CostPrice is per base unit, hence the rate: 2 units of 12 at 2.5 cost 60.
    r.CostSumTo = RoundToKind(3, r.Quantity * RowUnitRate(r) * r.CostPrice);
}

namespace {

// A row must exist in the grid and in Rows alike; row 0 is excluded.
bool isGridRow(TStringExGridCore* Grid, const TBillRows& Rows, int Row)
{
    return Grid && Row >= 1 && Row < Grid->RowCount() && Row < int(Rows.size());
}

// The base quantity is rounded like any quantity.
double baseQuantity(double Shown, double Rate) { return R(vkQty, Shown * Rate); }

} // namespace

double StoredRowQuantity(TStringExGridCore* Grid, const TBillRows& Rows, int Row)
{
    if (!isGridRow(Grid, Rows, Row))
        return 0;
    return baseQuantity(RowCells{Grid, Row}.num(BillColQuantity), RowUnitRate(Rows[size_t(Row)]));
}

// An absent or empty price or amount falls back on the previous level, from price to discount
// price to taxed price, and likewise for the amounts. A cell with a typed 0 counts as filled. An
// invalid row gives the default figures.
TStoredRowFigures StoredRowFigures(TStringExGridCore* Grid, const TBillRows& Rows, int Row)
{
    TStoredRowFigures f;
    if (!isGridRow(Grid, Rows, Row))
        return f;
    const RowCells c{Grid, Row};
    const double rate = RowUnitRate(Rows[size_t(Row)]);
    // The base prices keep their precision, so that the shown unit price comes back unchanged
    // when the bill is opened again.
    const double qty = c.num(BillColQuantity);
    f.Quantity = baseQuantity(qty, rate);
    const double price = c.num(BillColPrice);
    f.Price = StoredPrice(rate, price);
    f.SumTo = c.text(BillColSumTo).trimmed().isEmpty() ? R(vkSum, qty * price) : c.num(BillColSumTo);
    const double discount = c.has(BillColDiscount) ? c.num(BillColDiscount) : 1.0;
    f.Discount = discount > 0 ? discount : 1.0;
    const bool discounted = c.has(BillColDiscountPrice) && !c.text(BillColDiscountPrice).trimmed().isEmpty();
    f.DiscountPrice = discounted ? StoredPrice(rate, c.num(BillColDiscountPrice)) : f.Price;
    f.DiscountSumTo = c.has(BillColDiscountSumTo) && !c.text(BillColDiscountSumTo).trimmed().isEmpty()
                          ? c.num(BillColDiscountSumTo) : f.SumTo;
    f.Tax = c.has(BillColTax) ? R(vkTax, c.num(BillColTax) / 100) : 0.0;
    const bool taxed = c.has(BillColTaxPrice) && !c.text(BillColTaxPrice).trimmed().isEmpty();
    f.TaxPrice = taxed ? StoredPrice(rate, c.num(BillColTaxPrice)) : f.DiscountPrice;
    f.TaxSumTo = c.has(BillColTaxSumTo) && !c.text(BillColTaxSumTo).trimmed().isEmpty() ? c.num(BillColTaxSumTo)
                                                                                      : f.DiscountSumTo;
    f.TaxAtion = c.has(BillColTaxAtion) && !c.text(BillColTaxAtion).trimmed().isEmpty()
                     ? c.num(BillColTaxAtion) : R(vkSum, f.TaxSumTo - f.DiscountSumTo);
    return f;
}

// Adds up the taxed amounts, which fall back on the plain ones where no tax or discount is shown.
// Rows without a ware are passed over, and the sum is rounded once at the end.
double StoredBillTotal(TStringExGridCore* Grid, const TBillRows& Rows)
{
    double total = 0;
    for (int r = 1; isGridRow(Grid, Rows, r); ++r)
        if (!Rows[size_t(r)].WareID.isEmpty())
            total += StoredRowFigures(Grid, Rows, r).TaxSumTo;
    return R(vkSum, total);
}

// The unit number and rate must already be in the record, because the conversion uses them. Signs
// are dropped, so quantities and amounts stored as negative are shown as positive.
void ShowStoredRowFigures(TStringExGridCore* Grid, TBillRows& Rows, int Row, const TStoredRowFigures& f)
{
    if (!Grid || Row < 1 || Row >= Grid->RowCount() || Row >= int(Rows.size()))
        return;
    const RowCells c{Grid, Row};
    TBillDetailRecord& rec = Rows[size_t(Row)];
    const double rate = RowUnitRate(rec);
    rec.Quantity = ShownQuantity(rate, std::abs(f.Quantity));
    rec.Price = ShownPrice(rate, std::abs(f.Price));
    rec.SumTo = R(vkSum, std::abs(f.SumTo));
    rec.Discount = f.Discount > 0.00001 ? R(vkDiscount, f.Discount) : 1.0;
    rec.DiscountPrice = ShownPrice(rate, std::abs(f.DiscountPrice));
    rec.DiscountSumTo = R(vkSum, std::abs(f.DiscountSumTo));
    rec.TaxRate = std::abs(f.Tax);
    rec.TaxPrice = ShownPrice(rate, std::abs(f.TaxPrice));
    rec.TaxAtion = R(vkSum, std::abs(f.TaxAtion));
    rec.TaxSumTo = R(vkSum, std::abs(f.TaxSumTo));
    c.putNum(BillColQuantity, vkQty, rec.Quantity);
    c.putNum(BillColBaseQty, vkQty, R(vkQty, std::abs(f.Quantity)));
    c.putNum(BillColPrice, vkPrice, rec.Price);
    c.putNum(BillColSumTo, vkSum, rec.SumTo);
    c.putNum(BillColDiscount, vkDiscount, rec.Discount);
    c.putNum(BillColDiscountPrice, vkPrice, rec.DiscountPrice);
    c.putNum(BillColDiscountSumTo, vkSum, rec.DiscountSumTo);
    // The record keeps the rate as a fraction and the cell shows a percentage: 0.13 appears as 13.
    c.putNum(BillColTax, vkTax, R(vkTax, rec.TaxRate * 100));
    c.putNum(BillColTaxPrice, vkPrice, rec.TaxPrice);
    c.putNum(BillColTaxAtion, vkSum, rec.TaxAtion);
    c.putNum(BillColTaxSumTo, vkSum, rec.TaxSumTo);
}

// Quantities are divided by the rate and prices multiplied by it, so their product is unchanged:
// 60 at 2.5 in base units is 5 at 30 with a rate of 12.
double ShownQuantity(double Rate, double BaseQuantity)
{
    return R(vkQty, BaseQuantity / (Rate > 0 && std::isfinite(Rate) ? Rate : 1.0));
}

double ShownPrice(double Rate, double BasePrice)
{
    return R(vkPrice, BasePrice * (Rate > 0 && std::isfinite(Rate) ? Rate : 1.0));
}

// Left unrounded on purpose of the way back: 10 at a rate of 3 is stored as 3.333…, which
// ShownPrice turns into 10 again, while a stored 3.33 would come back as 9.99.
double StoredPrice(double Rate, double ShownUnitPrice)
{
    return ShownUnitPrice / (Rate > 0 && std::isfinite(Rate) ? Rate : 1.0);
}

double ShownQuantity(const TBillDetailRecord& Row, double BaseQuantity)
{
    return ShownQuantity(RowUnitRate(Row), BaseQuantity);
}

double ShownPrice(const TBillDetailRecord& Row, double BasePrice)
{
    return ShownPrice(RowUnitRate(Row), BasePrice);
}

// Sums the cells as shown; empty cells count as 0, and the records are not consulted.
TBillTotals SumBillTotals(TStringExGridCore* Grid)
{
    TBillTotals t;
    if (!Grid)
        return t;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        const RowCells c{Grid, r};
        t.SumTo += c.num(BillColSumTo);
        t.DiscountSumTo += c.num(BillColDiscountSumTo);
        t.TaxSumTo += c.num(BillColTaxSumTo);
    }
    return t;
}

QString BatchStoreOf(int BillType, const QString& StockID, const QString& StockID2)
{
    // Of these types only 136 is also in the at-cost set of CalcBillRow, which is why that
    // function tests for it alone.
    return (BillType == 136 || BillType == 137 || BillType == 223) ? StockID2 : StockID;
}

// Record and cells are filled together so that both name the same batch; the cost price goes into
// the record only.
void ApplyStockBatch(TStringExGridCore* Grid, TBillRows& Rows, int Row, const TStockBlockRecord& b, bool UseBatchQty)
{
    if (!Grid || Row < 1 || Row >= int(Rows.size()))
        return;
    TBillDetailRecord& rec = Rows[size_t(Row)];
    rec.WareNumber = b.WareOrder;
    rec.ProduceDate = b.ProduceDate;
    rec.OverdueDate = b.OverdueDate;
    rec.GermNumber = b.GermNumber;
    rec.InspectNO = b.InspectNO;
    rec.BlockNumber = b.BlockNumber;
    rec.CostPrice = b.Price;
    const RowCells c{Grid, Row};
    c.put(BillColProduceDate, b.ProduceDate);
    c.put(BillColBlockNumber, b.BlockNumber);
    c.put(BillColOverdueDate, b.OverdueDate);
    c.put(BillColGermNumber, b.GermNumber);
    c.put(BillColInspectNO, b.InspectNO);
    // Writes the quantity cell alone. Amounts do not follow until CalcBillRow runs for the row.
    if (UseBatchQty)
        c.putNum(BillColQuantity, vkQty, R(vkQty, b.Quantity));
}
