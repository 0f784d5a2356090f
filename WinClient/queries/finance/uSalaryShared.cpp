/*
 * Loads salary data through DataModule1 in two steps, a server call whose result code is checked
 * and then a client dataset opened on a named provider, and lays it into grids and a summing pool.
 * Navigation rests on the link grid beside the main grid: SetStaffLink writes each row's tree
 * position there, and the row tests and level functions read it back. The level functions keep the
 * position in TStaffLevels and leave the drawing to the caller's Show callback, so that callback
 * has to refill both the grid and its links before the row is set.
 */
#include "uSalaryShared.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uMathPublic.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uBaseQueryForm.h"
#include "uToolbarItems.h"
#include <QTreeWidget>

using namespace salaryrules;

bool ReadSalaryItems(TSalaryItems& Items, int Mode)
{
    if (!DataModule1)
        return false;
    // Starting at -1 makes a call that leaves the result unwritten count as failed.
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenSalaryItems, GetOperatorID(), GetCompanyID(), Mode, Var(result)) || result < 0)
        return false;
    TClientDataSet ds(nullptr, QStringLiteral("QueryDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds))
        return false;
    // Rows are gathered locally and moved at the end, so a successful read replaces the caller's
    // list instead of appending to it.
    TSalaryItems out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TSalaryItem i;
        i.LabelID = ds.FieldByName(QStringLiteral("LabelID"))->AsInteger();
        i.ItemName = ds.FieldByName(QStringLiteral("ItemName"))->AsString();
        i.ComputeFlag = ds.FieldByName(QStringLiteral("ComputeFlag"))->AsInteger();
        i.CanModify = ds.FieldByName(QStringLiteral("CanModify"))->AsInteger();
        i.UsedFlag = ds.FieldByName(QStringLiteral("UsedFlag"))->AsInteger();
        i.HaveFormula = ds.FieldByName(QStringLiteral("HaveFormula"))->AsInteger();
        i.OtherSalary = ds.FieldByName(QStringLiteral("OtherSalary"))->AsString().trimmed();
        out.push_back(i);
    }
    Items = std::move(out);
    return true;
}

bool LoadStaffTree(TClientDataSet* BasicDataSet)
{
    BasicDataSet->Close();
    int result = -1;
    const QString e;
    // Only a result of exactly 0 is accepted here, whereas the item list and the month rows also
    // accept positive results.
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryClassStat, GetOperatorID(), GetCompanyID(), QStringLiteral("00000"), QStringLiteral("AAAAADG"), 0,
                                 e, e, e, e, e, e, e, e, e, Var(result))
        || result != 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("系统提取数据失败，可能是服务器连接上的问题！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(BasicDataSet);
}

bool OpenSalaryRows(TClientDataSet* DataSet, const QString& Year, const QString& Month, const QString& ToYear, const QString& ToMonth,
                    int Mode)
{
    // The caller may pass a dataset used before, so its rows, parameters and filter go first; a
    // filter left over would hide rows of the new month.
    DataSet->Close();
    DataSet->Params.Clear();
    DataSet->SetFilter(QString());
    int result = -1;
    if (!DataModule1
        || !DataModule1->TryCall(disp::QuerySalary, GetOperatorID(), GetCompanyID(), Year, Month, ToYear, ToMonth, Mode, QStringLiteral("All"),
                                 Var(result))
        || result < 0)
        return false;
    DataSet->ProviderName = QStringLiteral("QueryProvider");
    DataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(DataSet);
}

void SetSalaryColumns(TStringExGrid* Grid, const TSalaryColumns& Cols)
{
    QStringList captions;
    for (const TSalaryColumn& c : Cols)
        captions << c.Caption;
    Grid->ClearData();
    Grid->InitColumns(int(Cols.size()), {}, captions);
    // The fixed column's header shows the text of its cell in row 0.
    Grid->SetCells(0, 0, captions.value(0));
    for (size_t c = 0; c < Cols.size(); ++c) {
        // The position in Cols serves as the column ID and is translated to the grid's own index
        // before the column is touched.
        TGridCol* col = Grid->GridCols()->Items(Grid->IndexOfColID(int(c)));
        if (Cols[c].Money())
            col->SetDataTypePro(dpCurrency);
        // Sixteen pixels per character plus a margin of 16, at least 80: a caption of four
        // characters gives 80, one of six gives 112.
        col->Width = c == 0 ? 50 : std::max(80, int(Cols[c].Caption.size()) * 16 + 16);
    }
}

void FillSalaryPool(TClientDataSet* Tree, TClientDataSet* Rows, TStringExGridCore* Pool, int StaffFilter)
{
    QStringList fields;
    // With Rows null or closed the loop ends at once, so no sum fields are passed, and the empty
    // dataset below takes the place of the rows while the tree is still handed on.
    for (int i = 0; Rows && Rows->Active() && i < Rows->FieldCount(); ++i)
        fields << Rows->Fields(i)->FieldName();
    TClientDataSet empty;
    FillTreeSumGrid(QLatin1Char('E'), Tree, Rows && Rows->Active() ? Rows : &empty, Pool, int(fields.size()), fields, StaffFilter, false);
}

int SalaryDecimals()
{
    return SumDecimals;
}

void SetStaffLink(TStringExGrid* Grid, int Row, const QString& Self, int PoolRow, int NodeSum)
{
    TStringExGridCore* l = Grid->LinkGrid();
    if (!l)
        return;
    // Keeps one row beyond the one written: for Row 5 a link grid of 6 rows grows to 7, and a
    // larger one is left alone.
    if (l->RowCount() <= Row + 1)
        l->SetRowCount(Row + 2);
    l->SetCells(1, Row, Self);
    l->SetCells(2, Row, QString::number(PoolRow));
    l->SetCells(3, Row, QString::number(NodeSum));
}

bool IsStaffLinkRow(TStringExGrid* Grid, int Row)
{
    TStringExGridCore* l = Grid->LinkGrid();
    // A blank pool row reads as 0 and fails the test, so a row whose links were never set is not
    // taken for a staff member; a positive NodeSum marks a class row.
    return l && Row >= 1 && Row < Grid->RowCount() && !l->GetCells(1, Row).trimmed().isEmpty() && StrToIntDef0(l->GetCells(2, Row)) > 0
           && StrToIntDef0(l->GetCells(3, Row)) <= 0;
}

int PoolRowOfLink(TStringExGrid* Grid, int Row)
{
    TStringExGridCore* l = Grid->LinkGrid();
    return l && Row >= 1 && Row < Grid->RowCount() ? StrToIntDef0(l->GetCells(2, Row)) : 0;
}

void StaffLevelDown(TfrmBaseQueryForm* Form, TStaffLevels& Levels, int Row, const TShowStaffLevel& Show)
{
    TStringExGridCore* l = Form->MainGrid->LinkGrid();
    if (!l || Levels.ListMode || StrToIntDef0(l->GetCells(3, Row)) <= 0)
        return;
    // The ID is copied out before Show runs, since redrawing the level can overwrite the link row
    // it came from.
    const QString id = l->GetCells(1, Row).trimmed();
    if (id.isEmpty())
        return;
    // Must come before Show: it stores the row and top row of the level being left, which
    // StaffLevelUp later restores.
    Levels.Down(id, Row, Form->MainGrid->TopRow());
    Show(id, false);
    Form->MainGrid->SetRow(1);
    if (QTreeWidgetItem* n = Form->FindTreeNode(id, QStringLiteral("SelfID")))
        Form->TreeView->setCurrentItem(n);
}

void StaffLevelUp(TfrmBaseQueryForm* Form, TStaffLevels& Levels, const TShowStaffLevel& Show)
{
    if (!Levels.CanGoUp())
        return;
    // Up moves Levels.Node to the parent, so the Show call after it draws the parent's children.
    const TStaffLevels::Mark m = Levels.Up();
    Show(Levels.Node, false);
    TStringExGrid* g = Form->MainGrid;
    // Checked only after the redraw, because the level may now hold fewer rows: a remembered row 7
    // in a grid of 5 rows falls back to row 1.
    const bool exists = m.Row >= 1 && m.Row < g->RowCount() && g->LinkGrid() && !g->LinkGrid()->GetCells(1, m.Row).trimmed().isEmpty();
    g->SetRow(exists ? m.Row : 1);
    g->SetTopRow(exists ? m.TopRow : 1);
    if (QTreeWidgetItem* n = Form->FindTreeNode(Levels.Node, QStringLiteral("SelfID")))
        Form->TreeView->setCurrentItem(n);
}

void StaffListToggle(TfrmBaseQueryForm* Form, TStaffLevels& Levels, const TShowStaffLevel& Show)
{
    if (!Levels.ListMode) {
        // ListMode is not changed here; the callback has to store it in Levels, otherwise the next
        // click would enter this branch again.
        Show(Levels.Node, true);
        Form->tbList->setText(QStringLiteral("标准"));
    } else {
        // Resetting the whole state also drops the remembered rows, which belong to the path
        // walked before the list was shown.
        Levels = TStaffLevels();
        Show(QStringLiteral("00000"), false);
        Form->tbList->setText(QStringLiteral("列表"));
    }
    Form->tbList->setEnabled(true);
}
