/*
 * Lets the user choose a bill row's position, colour and size from the master-data picker and puts
 * the choice into both the row's record and the grid. Grid and Rows share one row index, with row
 * 0 left to the headings. The pickers return false without touching the row when it holds no ware.
 * Filling the descriptive cells of a picked ware works on the grid alone.
 */
#include "uBillCellPickers.h"
#include "uBaseRecord.h"
#include "uBillCalc.h"
#include "uBillRows.h"
#include "uMathPublic.h"
#include "uSelectBasic.h"
#include "uStringExGridCore.h"
#include "uSysConfig.h"
#include "uSysPublic_Lookups.h"

namespace {

bool rowHoldsWare(const TBillRows& Rows, int Row)
{
    return Row >= 1 && Row < int(Rows.size()) && !Rows[size_t(Row)].WareID.isEmpty();
}

} // namespace

bool PickRowPosition(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& Store, int BillType, QChar Mode,
                     const QString& Filter, quint16 Options, bool OutDirection)
{
    if (!Grid || !rowHoldsWare(Rows, Row))
        return false;
    // The reference stays in use after the picker returns, so Rows must not be resized while it is
    // open.
    TBillDetailRecord& r = Rows[size_t(Row)];
    // The picker's sub-mode 0 lists the positions holding the ware, 1 every one; its third
    // context the lot the row draws on.
    const QString lot = r.WareNumber > 0 ? QString::number(r.WareNumber) : QString();
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('O'), Mode, Filter, QString(), Store, BillType, Options, chosen, OutDirection ? 0 : 1, r.WareID,
                     QString(), lot)
        || chosen.empty())
        return false;
    r.PositionID = PosSimpleMode ? QString() : chosen.front().SelfID;
    Grid->SetCellByColID(BillColPositOut, Row, chosen.front().LongName);
    return true;
}

bool PickRowColorSize(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& Store, int BillType, QChar Mode,
                      const QString& Filter, quint16 Options)
{
    if (!Grid || !rowHoldsWare(Rows, Row))
        return false;
    const TBillDetailRecord& r = Rows[size_t(Row)];
    const QStringList typed = Filter.split(QLatin1Char('/'));
    // Both halves start from the row's present ids, so a picker closed without a choice passes the
    // old id on to SetRowColorSize.
    QString ids[2] = {r.ColorID, r.SizeID};
    bool changed = false;
    // 'L' colours, 'S' sizes, each of the ware (the picker's second context).
    const QChar kinds[2] = {QLatin1Char('L'), QLatin1Char('S')};
    for (int i = 0; i < 2; ++i) {
        const QString filter = Mode == QLatin1Char('0') ? QString() : typed.value(i).trimmed();
        TBaseArray chosen;
        // A half without filter text is browsed in mode '0'. With "red/" and mode '2', the colour
        // is looked up by "red" while the size picker opens unfiltered.
        if (!SelectBasic(kinds[i], filter.isEmpty() ? QLatin1Char('0') : Mode, filter, QString(), Store, BillType, Options, chosen,
                         0, QString(), r.WareID)
            || chosen.empty())
            continue;
        // Choosing the value the row already has is no change, so the record and cell are then
        // left alone.
        changed = changed || chosen.front().SelfID != ids[i];
        ids[i] = chosen.front().SelfID;
    }
    if (changed)
        SetRowColorSize(Grid, Rows, Row, ids[0], ids[1]);
    return changed;
}

void ShowPickedWareCells(TStringExGridCore* Grid, int Row, const TBaseRecord& Ware, bool LifeDays)
{
    auto cell = [Grid, Row](int Col, const QString& Text) { Grid->SetCellByColID(Col, Row, Text); };
    cell(BillColPrice, QString());
    cell(BillColCode, Ware.CodeName);
    cell(BillColName, Ware.LongName);
    cell(BillColBarcode, Ware.Barcode);
    cell(BillColStandard, Ware.Standard);
    cell(BillColWareType, Ware.WareType);
    cell(BillColBrand, Ware.BrandName);
    cell(BillColArea, Ware.ProducingArea);
    if (LifeDays)
        cell(BillColLifeDays, QString::number(Ware.UsefulLifeDay));
    cell(BillColStockQty, RoundToKindStr(1, Ware.StockQty));
    cell(BillColRetailPrice, RoundToKindStr(2, GetRetailPrice(Ware)));
}
