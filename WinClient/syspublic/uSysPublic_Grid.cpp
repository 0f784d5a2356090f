/*
 * Reads and fills grids for code that works with datasets, exchanging only plain values and reader
 * functions. FillTreeSum is the largest piece: it writes the tree rows first, remembering which
 * row each IndexID got, and then adds every data row to its node and to the ancestors above. The
 * other functions derive dataset fields from column captions, collect payment rows and count
 * marked rows. Field names rely on GetSameNameColumnNo to tell apart columns under one upper
 * caption.
 */
#include "uSysPublic_Grid.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uStringExGridCore.h"
#include <cmath>

namespace gridpart {

void SetNamedColumns(TStringExGridCore* grid, int firstCol, const QString& prefix, const QStringList& names, int width)
{
    grid->BeginUpdate();
    grid->SetColCount(firstCol + int(names.size()));
    for (int k = 0; k < names.size(); ++k) {
        const int col = firstCol + k;
        // The caption is set only where a column object exists, but the width is set regardless.
        // With firstCol 3 and two names the grid has five columns, and columns 3 and 4 are named.
        if (col < grid->GridCols()->Count())
            grid->GridCols()->Items(col)->SetCaption(prefix + names[k]);
        grid->SetColWidths(col, width);
    }
    grid->EndUpdate();
}

void FillTreeSum(TStringExGridCore* grid, const TreeSumSpec& spec,
                 const std::function<bool(RowReader&)>& nextTreeRow,
                 const std::function<bool(RowReader&)>& nextDataRow)
{
    // Maps an IndexID to its grid row. Row 0 is never a tree row, so 0 means "no row"; rowOf also
    // gives 0 for ids out of range. The map is sized from maxIndexID, so a larger id can be shown
    // but gets no sums.
    std::vector<int> map(size_t(std::max(0, spec.maxIndexID)) + 2, 0);
    auto rowOf = [&](int indexId) { return indexId >= 0 && size_t(indexId) < map.size() ? map[size_t(indexId)] : 0; };
    grid->BeginUpdate();
    grid->SetColCount(spec.sumCount + 20);
    grid->ClearData();
    grid->SetRowCount(spec.treeRowCount + 2);
    const bool staff = spec.kind == QLatin1Char('E');
    const bool wares = spec.kind == QLatin1Char('P');
    int i = 0;
    RowReader row;
    auto text = [&](const QString& f) { return row(f).toString(); };
    // The names are made once: a name made for each of a hundred thousand rows costs as much as
    // the value read.
    static const QString head[] = {QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("SelfID"),
                                   QStringLiteral("ParentIndexID"), QStringLiteral("NodeSum"), QStringLiteral("ParentID")};
    static const QString wareFields[] = {QStringLiteral("unit1"),         QStringLiteral("unit2"),       QStringLiteral("standard"),
                                         QStringLiteral("WareType"),      QStringLiteral("ProducingArea"), QStringLiteral("Manufacture"),
                                         QStringLiteral("unitRate1"),     QStringLiteral("CostingMode"), QStringLiteral("BarCode"),
                                         QStringLiteral("PriceRetail"),   QStringLiteral("IntoPrice")};
    static const QString staffFields[] = {QStringLiteral("WageAccount"), QStringLiteral("BranchName"), QStringLiteral("SaleBounty"),
                                          QStringLiteral("Abdicate")};
    while (nextTreeRow(row)) {
        // Filter 1 keeps rows whose Abdicate is 0, and filter 2 keeps the others. A skipped row
        // never enters the map, so figures posted to it are not added anywhere, its ancestors
        // included.
        if (staff && spec.staffFilter == 1 && row(QStringLiteral("Abdicate")).toInt() != 0)
            continue;
        if (staff && spec.staffFilter == 2 && row(QStringLiteral("Abdicate")).toInt() == 0)
            continue;
        if (wares && spec.skipServiceWares && row(QStringLiteral("IsServiceWare")).toInt() == 1)
            continue;
        ++i;
        if (i >= grid->RowCount())
            grid->SetRowCount(i + 1);
        // The row is written whole: the grid was emptied, and it is not shown while it fills.
        std::vector<QString> cells;
        // The order fixes the column numbers used below: the row number is column 0 and the six
        // head fields are 1 to 6, with ParentIndexID in 4. Eleven ware fields then fill 7 to 17,
        // so the sums start at 18.
        cells.reserve(18);
        cells.push_back(QString::number(i));
        for (const QString& f : head)
            cells.push_back(text(f));
        const int index = row(QStringLiteral("IndexID")).toInt();
        if (index >= 0 && size_t(index) < map.size())
            map[size_t(index)] = i;
        if (wares) {
            for (const QString& f : wareFields)
                cells.push_back(text(f));
        } else if (staff) {
            // Holds column 7 open for the basic wage, which arrives with the data rows.
            cells.emplace_back();
            for (const QString& f : staffFields)
                cells.push_back(text(f));
        }
        grid->SetRowTexts(i, std::move(cells));
    }
    // Never more sums than there are field names, so the indexing of sumFields stays in range.
    const int sums = std::max(0, std::min(spec.sumCount, int(spec.sumFields.size())));
    std::vector<double> values(size_t(sums), 0.0);
    while (nextDataRow(row)) {
        int v = rowOf(row(QStringLiteral("IndexID")).toInt());
        if (staff && spec.dataHasBasicWage && v > 0)
            grid->SetCells(7, v, row(QStringLiteral("BasicWage")).toString());
        // The row's figures are read once, then added at each level up.
        if (v > 0)
            for (int k = 1; k <= sums; ++k)
                values[size_t(k - 1)] = StrToFloatDef0(row(spec.sumFields[k - 1]).toString());
        int prev = 0;
        // Climbs from the node to its root. If row 3 has row 1 as parent, a figure of 5 raises
        // both by 5. The climb ends when the parent has no row, and the prev test stops a node
        // that names itself as parent.
        while (v > 0 && v != prev) {
            for (int k = 1; k <= sums; ++k) {
                // The running total is kept only as text in the cell, so each addition starts from
                // the value rounded before.
                const double sum = StrToFloatDef0(grid->Cells(17 + k, v)) + values[size_t(k - 1)];
                grid->SetCells(17 + k, v, RoundToKindStr(0, sum));
            }
            prev = v;
            v = rowOf(StrToIntDef0(grid->Cells(4, v)));
        }
    }
    grid->EndUpdate();
}

std::vector<GridField> DataSetFieldsOfGrid(TStringExGridCore* grid)
{
    std::vector<GridField> out;
    TGridCols* cols = grid->GridCols();
    for (int c = 1; c < grid->ColCount() && c < cols->Count(); ++c) {
        const TGridCol* col = cols->Items(c);
        const QString caption = col->GetCaptionText(QString()).trimmed();
        if (caption.isEmpty() || col->IsSystemID)
            continue;
        // A column with SaveColCustom keeps its own caption and is numeric only for quantity,
        // price or currency. Any other column is numeric and named by its upper caption plus a
        // number: "S" and "M" under "Qty" become "Qty1" and "Qty2".
        if (col->SaveColCustom) {
            const TDataTypePro t = col->DataTypePro();
            out.push_back({caption, t == dpQuantity || t == dpPrice || t == dpCurrency});
        } else {
            const QString upper = col->GetUpperCaptionText(QString());
            out.push_back({upper.trimmed() + QString::number(GetSameNameColumnNo(grid, upper, col->GetCaptionText(QString()))), true});
        }
    }
    return out;
}

std::vector<std::pair<QString, double>> PayAccountRows(TStringExGridCore* grid)
{
    std::vector<std::pair<QString, double>> out;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        if (grid->GetCellByColID(1, r).trimmed().isEmpty())
            continue;
        // The amount is tested before it is rounded to 4 digits, and the name comes from column ID
        // 3.
        const double amount = StrToFloatDef0(grid->GetCellByColID(2, r));
        if (amount == 0)
            continue;
        out.emplace_back(grid->GetCellByColID(3, r), RoundToDigits(4, amount));
    }
    return out;
}

} // namespace gridpart

// Columns under other upper captions are passed over without counting. For "S", "M" and "L" under
// one upper caption, "M" gives 2 and an unknown caption gives 4.
int GetSameNameColumnNo(TStringExGridCore* grid, const QString& upperCaption, const QString& caption)
{
    int n = 0;
    TGridCols* cols = grid->GridCols();
    for (int c = 1; c < grid->ColCount() && c < cols->Count(); ++c) {
        const TGridCol* col = cols->Items(c);
        if (col->GetUpperCaptionText(QString()) != upperCaption)
            continue;
        ++n;
        if (col->GetCaptionText(QString()) == caption)
            return n;
    }
    return n + 1;
}

int GetMarkedRowCount(TStringExGridCore* grid)
{
    int n = 0;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        if (grid->GetRowSelected(r))
            ++n;
    if (n > 0)
        return n;
    // This changes the grid: after the call at least the current row is marked, so callers can go
    // on to process the marked rows without a special case.
    grid->SetRowSelected(grid->Row(), true);
    return 1;
}
