/*
 * Shows sales, cost, profit and commission figures for a date range per client, staff member or
 * delivery person. ShowQueryUnitFareInstance stores the kind and mode, builds the columns, asks
 * for the dates, then runs LoadData and FillFrom. LoadData puts all rows into GridTemp: clients
 * and staff through a class tree, delivery bills split by person in splitDeliveryBills. Both
 * routes use the same GridTemp cells, so FillFrom can build the visible grid for either. WalkDown
 * and WalkUp move through the tree and keep the cursor position of each level.
 */
#include "uQueryUnitFareInstanceVorn.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uBusinessStatsRules.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QLabel>

TfrmQueryUnitFareInstanceVorn::TfrmQueryUnitFareInstanceVorn()
{
    setObjectName(QStringLiteral("frmQueryUnitFareInstanceVorn"));
    FormTitle = QStringLiteral("单位经营情况统计");
    setWindowTitle(FormTitle);
    tbList->ShowAs(QStringLiteral("列表"));
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { OpenRowDetail(); });
    resize(1100, 580);
}

// The enum values serve as counts here: cProfitBounty is 10, so 'B' has columns 0 to 9. Other
// kinds get 13, or 14 in list mode.
int TfrmQueryUnitFareInstanceVorn::VisibleColumns() const
{
    if (Kind == QLatin1Char('B'))
        return cProfitBounty;
    return ListMode ? cColumns : cNumber;
}

// Kind and ListMode must be set before this runs. The number of captions fixes the number of
// columns, and their order has to follow the column enum because FillFrom writes by those ids.
void TfrmQueryUnitFareInstanceVorn::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    tbEdit->setVisible(false);
    QString caption;
    QStringList heads{QStringLiteral("行号")};
    switch (Kind.unicode()) {
    case 'B':
        caption = QStringLiteral("单位利润统计");
        heads << QStringLiteral("单位编号") << QStringLiteral("单位全名");
        break;
    case 'E':
        caption = QStringLiteral("职员销售统计");
        heads << QStringLiteral("职员编号") << QStringLiteral("职员全名");
        break;
    default:
        caption = ListMode ? QStringLiteral("送货员提成列表") : QStringLiteral("送货员提成统计表");
        heads << QStringLiteral("送货员人数") << QStringLiteral("送货员名称");
        break;
    }
    for (const char* h : {"销售数据|销售收入", "销售数据|销售成本", "销售数据|销售毛利", "销售数据|其它收入", "销售数据|费用合计",
                          "销售数据|销售回款", "销售数据|本期利润"})
        heads << QString::fromUtf8(h);
    if (Kind == QLatin1Char('E'))
        heads << QStringLiteral("销售利润提成") << QStringLiteral("销售额提成") << QStringLiteral("销售回款提成");
    else if (Kind != QLatin1Char('B'))
        heads << QStringLiteral("利润平均提成") << QStringLiteral("销售额平均提成") << QStringLiteral("回款平均提成");
    // Only in this mode does a row stand for a single bill, so the bill number column and the
    // button that opens a bill appear here; the list button goes, as the list is already showing.
    if (Kind == QLatin1Char('M') && ListMode) {
        heads << QStringLiteral("单据编号");
        tbEdit->setVisible(true);
        tbList->setVisible(false);
    }
    FormTitle = caption;
    setWindowTitle(caption);
    lblCaption->setText(caption);
    MainGrid->ClearData();
    MainGrid->InitColumns(int(heads.size()), {}, heads);
    MainGrid->SetHeaderHeight(40);
    // Two limits are needed. For 'B' the caption count ends the loop at column 9, where no
    // commission columns exist; in the delivery list cHkBounty ends it at 12, so the bill number
    // in 13 is not made a currency column.
    for (int c = cSell; c < int(heads.size()) && c <= cHkBounty; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // FillFrom puts the node id in link column 1, the bill id in 2 and the bill type in 3.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    MainGrid->SetRowCount(28);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// For clients and staff the tree has to be loaded before the figures are laid on it, and a failed
// tree load ends the method. Delivery kinds have no tree and build their rows from the opened
// figures alone.
bool TfrmQueryUnitFareInstanceVorn::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (Kind == QLatin1Char('B') || Kind == QLatin1Char('E')) {
        if (!LoadStatTree(Kind == QLatin1Char('B') ? QStringLiteral("AAAAABY") : QStringLiteral("AAAAADG")))
            return false;
    }
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    // The delivery list is asked for as kind 'N', while the form itself keeps Kind 'M' and
    // ListMode.
    const QString kind = Kind == QLatin1Char('M') && ListMode ? QStringLiteral("N") : QString(Kind);
    int result = 0;
    if (DataModule1)
        DataModule1->TryCall(disp::QueryUnitFareStat, GetOperatorID(), Company(), QStringLiteral("00000"), StartDate, EndDate, kind,
                             Var(result));
    OpenFigures();
    // Clients take the first five figures only, since their grid has no commission columns.
    if (Kind == QLatin1Char('B'))
        LayOutTree(bizrules::kFigureFields.mid(0, 5));
    else if (Kind == QLatin1Char('E'))
        LayOutTree(bizrules::kFigureFields);
    else
        splitDeliveryBills();
    return true;
}

// Turns each bill in the dataset into the rows SplitDeliveryBill makes from its MemoOne text and
// figures, and copies the bill's id, type, date and number onto each of them.
void TfrmQueryUnitFareInstanceVorn::splitDeliveryBills()
{
    // The highest cell written below is 30, the bill number, hence 31 columns.
    GridTemp->SetColCount(31);
    GridTemp->ClearData();
    std::vector<bizrules::DeliveryRow> rows;
    if (QueryDataSet->Active())
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            bizrules::Figures f{};
            // Figures are read in kFigureFields order. The same index is used for the shares
            // written to GridTemp and read in FillFrom, so the order must match in all three
            // places.
            for (int i = 0; i < bizrules::kFigureCount; ++i)
                f[size_t(i)] = FieldFloat(QueryDataSet, bizrules::kFigureFields[i].toLatin1().constData());
            for (bizrules::DeliveryRow r : bizrules::SplitDeliveryBill(FieldText(QueryDataSet, "MemoOne"), f)) {
                r.BillID = FieldText(QueryDataSet, "BillID");
                r.BillType = FieldText(QueryDataSet, "BillType");
                r.Date = FieldText(QueryDataSet, "Date");
                r.Number = FieldText(QueryDataSet, "Number");
                rows.push_back(r);
            }
        }
    // 'M' shows one row per person: the rows of one person sorted together, then merged.
    if (!ListMode)
        rows = bizrules::MergeByPerson(std::move(rows));
    GridTemp->SetRowCount(int(rows.size()) + 2);
    int i = 0;
    for (const bizrules::DeliveryRow& r : rows) {
        ++i;
        GridTemp->SetCells(tNo, i, QString::number(i));
        // For delivery rows the code cell carries the number of persons, matching the caption
        // InitGrid gives that column.
        GridTemp->SetCells(tCode, i, QString::number(r.Persons));
        GridTemp->SetCells(tName, i, r.Name);
        // The node id must not be blank, because FillFrom skips such rows. The node sum of 0 below
        // marks the row as no class, so list mode keeps it.
        GridTemp->SetCells(tSelf, i, QStringLiteral("00000"));
        GridTemp->SetCells(tParentIndex, i, QStringLiteral("0"));
        GridTemp->SetCells(tNodeSum, i, QStringLiteral("0"));
        GridTemp->SetCells(tParent, i, QStringLiteral("00000"));
        for (int k = 0; k < bizrules::kFigureCount; ++k)
            GridTemp->SetCells(tFirstSum + k, i, RoundToKindStr(3, r.Share[size_t(k)]));
        GridTemp->SetCells(27, i, r.BillID);
        GridTemp->SetCells(28, i, r.BillType);
        GridTemp->SetCells(29, i, r.Date);
        GridTemp->SetCells(30, i, r.Number);
    }
}

// Three filters decide which rows show: blank ids are dropped, list mode drops classes, and the
// tree view keeps only direct children of P. P filters nothing in list mode or for delivery kinds,
// but it is still stored as CurrentParent at the end.
void TfrmQueryUnitFareInstanceVorn::FillFrom(const QString& P)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    const bool delivery = Kind != QLatin1Char('B') && Kind != QLatin1Char('E');
    const bool tree = !delivery && !ListMode;
    int n = 0;
    for (int r = 1; r < TempRows(); ++r) {
        if (Temp(tSelf, r).trimmed().isEmpty())
            continue;
        const bool isClass = StrToIntDef0(Temp(tNodeSum, r)) > 0;
        if (ListMode && isClass)
            continue;
        if (tree && Temp(tParent, r).trimmed() != P)
            continue;
        ++n;
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        bizrules::Figures f{};
        for (int k = 0; k < bizrules::kFigureCount; ++k)
            f[size_t(k)] = StrToFloatDef0(Temp(tFirstSum + k, r));
        const auto v = bizrules::FareRowValues(f);
        // The arrow marks a class row in the tree view, one the user can walk into.
        MainGrid->SetCellByColID(cNo, n, QString::number(n) + (tree && isClass ? QStringLiteral(" ↓") : QString()));
        MainGrid->SetCellByColID(cCode, n, Temp(tCode, r));
        MainGrid->SetCellByColID(cName, n, Temp(tName, r));
        const int figures = Kind == QLatin1Char('B') ? 7 : 10;
        // k counts columns from cSell: 1 is cost, 2 gross profit, 6 profit, and 7 to 9 the
        // commissions. The first seven columns come from five stored figures, so the stored staff
        // commissions sit two places lower: k = 7 reads figure 5.
        for (int k = 0; k < figures; ++k) {
            const bool costly = k == 1 || k == 2 || k == 6 || (Kind == QLatin1Char('E') && k >= 7);
            if (!ShowCost && costly && !delivery)
                continue;
            // The staff commissions come as the server worked them.
            MainGrid->SetCellByColID(cSell + k, n, Kind == QLatin1Char('E') && k >= 7 ? Temp(tFirstSum + k - 2, r) : RoundToKindStr(3, v[size_t(k)]));
        }
        if (Kind == QLatin1Char('M') && ListMode)
            MainGrid->SetCellByColID(cNumber, n, Temp(30, r));
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCells(1, n, Temp(tSelf, r));
            // Only delivery list rows get a bill id and type; OpenRowDetail reads them from these
            // two cells.
            if (ListMode && delivery) {
                l->SetCells(2, n, Temp(27, r));
                l->SetCells(3, n, Temp(28, r));
            }
        }
    }
    if (!ShowCost)
        for (int c : {int(cGross), int(cCost), int(cProfit)})
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->SetRowCount(std::max(28, n + 2));
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    CurrentParent = P;
}

// Saves the cursor and scroll position before the base class changes the level, and counts the
// level only if that worked. Stopping at level 5 keeps the index inside the six-entry arrays.
bool TfrmQueryUnitFareInstanceVorn::WalkDown()
{
    if (!RowIsClass(MainGrid->Row()) || Level >= 5)
        return false;
    LevelRows[size_t(Level)] = MainGrid->Row();
    LevelTops[size_t(Level)] = MainGrid->TopRow();
    const bool down = TfrmTreeStatForm::WalkDown();
    if (down)
        ++Level;
    return down;
}

// Goes up first and restores the position afterwards, as the saved row belongs to the upper
// level's rows. Going down from level 1 at row 12 saved 12 in slot 1; coming back from level 2
// reads slot 1 again.
void TfrmQueryUnitFareInstanceVorn::WalkUp()
{
    if (!bizrules::CanWalkUp(CurrentParent))
        return;
    TfrmTreeStatForm::WalkUp();
    // The form can open on a deeper parent while Level is still 0, so the value is held at 0.
    // Slots that were not filled contain 0, and the tests below then leave the position alone.
    Level = std::max(0, Level - 1);
    const int row = LevelRows[size_t(Level)], top = LevelTops[size_t(Level)];
    if (top > 0)
        MainGrid->SetTopRow(top);
    // A saved row beyond the current row count falls back to row 1.
    if (row > 0)
        MainGrid->SetRow(row < MainGrid->RowCount() ? row : 1);
}

// The visibility of the edit button doubles as the test for a mode whose rows carry bills, so a
// double use of the command in other modes does nothing. Blank rows give no positive id or type
// and stop below.
void TfrmQueryUnitFareInstanceVorn::OpenRowDetail()
{
    if (!tbEdit->isVisible() || !MainGrid->LinkGrid())
        return;
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    const int bill = StrToIntDef0(MainGrid->LinkGrid()->GetCells(2, row)), type = StrToIntDef0(MainGrid->LinkGrid()->GetCells(3, row));
    if (bill <= 0 || type <= 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// Opens a second window in list mode for the same kind, which asks for its own date range; this
// window stays as it is.
void TfrmQueryUnitFareInstanceVorn::tbListClick()
{
    ShowQueryUnitFareInstance(Module, Kind, QString(), true, bizrules::CanWalkUp(CurrentParent) ? bizrules::ParentNode(CurrentParent)
                                                                                                : QStringLiteral("00000"));
}

void ShowQueryUnitFareInstance(int Module, QChar Kind, const QString& FilterID, bool ListMode, const QString& ParentID)
{
    auto* f = new TfrmQueryUnitFareInstanceVorn;
    ShowOpenedQueryForm(f, [f, Module, Kind, FilterID, ListMode, ParentID] {
        f->Module = Module;
        f->ModuleID = Module;
        f->Kind = Kind;
        f->FilterID = FilterID.trimmed();
        f->ListMode = ListMode;
        // Must follow Kind and ListMode and come before the date text is added, because InitGrid
        // resets the window title.
        f->InitGrid();
        // FillFrom reads ShowCost when it decides which cells to leave out, so the right is
        // checked before the first fill.
        f->ShowCost = CheckRight(529, 1, false);
        QString start = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")), end = start;
        // Cancelling the dates returns false before any data is loaded.
        if (!SelectDateRange(QStringLiteral("全部单据查询"), start, end, false))
            return false;
        f->StartDate = start;
        f->EndDate = end;
        f->PrintStartDate = start;
        f->PrintEndDate = end;
        f->setWindowTitle(f->windowTitle() + QStringLiteral("【日期:") + start + QStringLiteral("至") + end + QStringLiteral("】"));
        if (!f->LoadData())
            return false;
        f->Opened = true;
        // A blank parent means the root node "00000".
        f->FillFrom(ParentID.trimmed().isEmpty() ? QStringLiteral("00000") : ParentID.trimmed());
        return true;
    });
}
