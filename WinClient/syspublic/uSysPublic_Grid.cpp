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
    auto text = [&](const char* f) { return row(QLatin1String(f)).toString(); };
    while (nextTreeRow(row)) {
        if (staff && spec.staffFilter == 1 && row(QStringLiteral("Abdicate")).toInt() != 0)
            continue;
        if (staff && spec.staffFilter == 2 && row(QStringLiteral("Abdicate")).toInt() == 0)
            continue;
        if (wares && spec.skipServiceWares && row(QStringLiteral("IsServiceWare")).toInt() == 1)
            continue;
        ++i;
        if (i >= grid->RowCount())
            grid->SetRowCount(i + 1);
        const QStringList common{QString::number(i), text("CodeName"), text("LongName"), text("SelfID"),
                                 text("ParentIndexID"), text("NodeSum"), text("ParentID")};
        for (int c = 0; c < common.size(); ++c)
            grid->SetCells(c, i, common[c]);
        const int index = row(QStringLiteral("IndexID")).toInt();
        if (index >= 0 && size_t(index) < map.size())
            map[size_t(index)] = i;
        if (wares) {
            const char* fields[] = {"unit1", "unit2", "standard", "WareType", "ProducingArea", "Manufacture",
                                    "unitRate1", "CostingMode", "BarCode", "PriceRetail", "IntoPrice"};
            for (int k = 0; k < 11; ++k)
                grid->SetCells(7 + k, i, text(fields[k]));
        } else if (staff) {
            const char* fields[] = {"WageAccount", "BranchName", "SaleBounty", "Abdicate"};
            for (int k = 0; k < 4; ++k)
                grid->SetCells(8 + k, i, text(fields[k]));
        }
    }
    while (nextDataRow(row)) {
        int v = rowOf(row(QStringLiteral("IndexID")).toInt());
        if (staff && spec.dataHasBasicWage && v > 0)
            grid->SetCells(7, v, row(QStringLiteral("BasicWage")).toString());
        int prev = 0;
        while (v > 0 && v != prev) {
            for (int k = 1; k <= spec.sumCount && k <= spec.sumFields.size(); ++k) {
                const double sum = StrToFloatDef0(grid->Cells(17 + k, v))
                    + StrToFloatDef0(row(spec.sumFields[k - 1]).toString());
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
        const double amount = StrToFloatDef0(grid->GetCellByColID(2, r));
        if (amount == 0)
            continue;
        out.emplace_back(grid->GetCellByColID(3, r), RoundToDigits(4, amount));
    }
    return out;
}

} // namespace gridpart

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
    grid->SetRowSelected(grid->Row(), true);
    return 1;
}
