/*
 * Keeps a daily list of wares with their purchase and sale figures, which the user extends and
 * trims while the server stores it. Work is the centre: it carries out an optional add or delete,
 * then clears the grid, fetches the totals and the rows, and writes them out again. Buttons, keys,
 * the date dialog and refresh events all lead to it. Hidden link cells written with each row tell
 * a later delete which ware and which side, purchase or sale, to remove.
 */
#include "uQueryWareWorkingDayReport.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryAreaSaleStat.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSalesLookupRules.h"
#include "uSelectBasic.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace {
// Gives the report rules a plain function of kind and value whose address can be passed as their
// rounding callback.
QString round(int Kind, double Value)
{
    return RoundToKindStr(Kind, Value);
}
} // namespace

// Sets the form up as a flat list without the class tree. Nothing is loaded here;
// ShowQueryWareWorkingDayReport supplies the dates and runs the first Work.
TfrmQueryWareWorkingDayReport::TfrmQueryWareWorkingDayReport()
{
    setObjectName(QStringLiteral("frmQueryWareWorkingDayReport"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("商品经营日统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Time_Label = new QLabel(this);
    Time_Label->setObjectName(QStringLiteral("Time_Label"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->insertWidget(2, Time_Label);
    connect(tbAdd, &QAction::triggered, this, [this] {
        tbAddClick();
        Work(QLatin1Char('A'));
    });
    connect(tbDel, &QAction::triggered, this, [this] {
        tbDelClick();
        Work(QLatin1Char('D'));
    });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    // Opened is still false while LoadCompanyList fills the box below, so that starts no refresh.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    // Escape, Insert and Delete are handled here and Key is set to 0 to mark them as used; other
    // keys go on to MainGridKeyDown.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Escape) {
            close();
            Key = 0;
        } else if (Key == Qt::Key_Insert) {
            Work(QLatin1Char('A'));
            Key = 0;
        } else if (Key == Qt::Key_Delete) {
            Work(QLatin1Char('D'));
            Key = 0;
        } else {
            MainGridKeyDown(Key, Shift);
        }
    };
    resize(1000, 560);
    FormCreate();
    LoadCompanyList(QString());
}

// Empties the grid and sets up its eight columns again. Work calls it before each reload, so a
// load that fails later leaves an empty grid, not old figures.
void TfrmQueryWareWorkingDayReport::InitGrid()
{
    MainGrid->ClearData();
    MainGrid->InitColumns(8, {}, {QStringLiteral("行号"), QStringLiteral("项目"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                                  QStringLiteral("型号"), QStringLiteral("数量"), QStringLiteral("金额")});
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    MainGrid->GridCols()->Items(6)->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(7)->SetControlType(ctCurrency);
    // One heading row and 27 rows for data; Work enlarges this when the report is longer.
    MainGrid->SetRowCount(28);
}

void TfrmQueryWareWorkingDayReport::WriteTime()
{
    Time_Label->setText(QStringLiteral("时间：") + DateFrom + QStringLiteral("至") + DateTo);
}

// Operation A adds a ware, D deletes the chosen rows, and any other character only reloads. False
// means the user cancelled, an add or delete failed, or the rows call did not go through; a
// refused or empty rows query still returns true, so the form stays open.
bool TfrmQueryWareWorkingDayReport::Work(QChar Operation)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QString company;
    GetCompanyID(company);
    // Closes the shared data set before each call and presets the result to -1, so no earlier code
    // is mistaken for the new one. Its own return value says only that the call went through;
    // callers must still check the result.
    auto call = [&](QChar op, const QString& ware, int isSell, int& result) {
        QueryDataSet->Close();
        QueryDataSet->Params.Clear();
        result = -1;
        return DataModule1 && DataModule1->TryCall(disp::QueryWareDailyStat, GetOperatorID(), company, QString(op), ware, isSell, DateFrom, DateTo, Var(result));
    };
    int result = -1;
    if (Operation == QLatin1Char('A')) {
        const int option = SelectListOptionText(2, QStringLiteral("请选择显示方式"), QStringLiteral("添加商品的进货统计"), QStringLiteral("添加商品的销售统计"), QString());
        if (option != 1 && option != 2)
            return false;
        TBaseArray chosen;
        // Only the first chosen ware is added.
        if (!SelectBasic(QLatin1Char('P'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 0, chosen, 0, {}, {}, {}, company)
            || chosen.empty())
            return false;
        // The option becomes the sale flag: 1 (purchases) gives 0 and 2 (sales) gives 1.
        if (!call(QLatin1Char('A'), chosen.front().SelfID.trimmed(), option - 1, result) || !CheckResultCode(result))
            return false;
    } else if (Operation == QLatin1Char('D')) {
        if (ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据删除后不能恢复，确信要删除所选择的数据吗？"), QStringLiteral("myokcancel"))
            != QLatin1String("myok"))
            return false;
        TStringExGridCore* link = MainGrid->LinkGrid();
        // Takes the selected rows and the current one, so Delete works without a selection. With
        // row 3 selected and the cursor on row 5, both go. The grid is not rebuilt until the loop
        // is over, so the row numbers stay valid.
        QList<int> rows;
        for (int r = 1; r < MainGrid->RowCount(); ++r)
            if (MainGrid->GetRowSelected(r) || r == MainGrid->Row())
                rows << r;
        for (int r : rows) {
            // Rows without a record number, such as the blank ones below the data, have nothing to
            // delete.
            if (!link || link->GetCellByColID(0, r).trimmed().isEmpty())
                continue;
            bool ok = false;
            const int isSell = link->GetCellByColID(2, r).toInt(&ok);
            if (!call(QLatin1Char('D'), link->GetCellByColID(1, r).trimmed(), ok ? isSell : 0, result) || !CheckResultCode(result))
                return false;
        }
    } else {
        TfrmBaseQueryForm::LoadData();
    }
    InitGrid();
    saleslookup::DayTotals totals;
    // Totals come first because both report layouts below need them. If this query fails, they
    // keep their initial values and the rows are still fetched.
    if (call(QLatin1Char('G'), QStringLiteral("00000"), 0, result) && CheckResultCode(result)) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(QueryDataSet)) {
            QueryDataSet->First();
            totals = {StrToFloatDef0(FieldText(QueryDataSet, "BUYQUANTITY")), StrToFloatDef0(FieldText(QueryDataSet, "BUYSumTo")),
                      StrToFloatDef0(FieldText(QueryDataSet, "SellQUANTITY")), StrToFloatDef0(FieldText(QueryDataSet, "SellSumTo"))};
            QueryDataSet->Close();
        }
    }
    // A refused rows query ("初次使用，请先添加数据!" for a first use) is said by CheckResultCode.
    if (!call(QLatin1Char('R'), QStringLiteral("00000"), 0, result))
        return false;
    // Code -108 means that no ware has been added yet. CheckResultCode shows the message, but the
    // report goes on with the totals alone.
    const bool first = result == -108;
    if (!CheckResultCode(result) && !first)
        return true;
    QList<saleslookup::DayReportRow> rows;
    // Three outcomes: first use shows only totals, 0 reads the wares, and any other accepted code
    // leaves the grid empty.
    if (first) {
        rows = saleslookup::DayReportTotalsOnly(totals, &round);
    } else if (result == 0) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (!DataModule1->TryOpen(QueryDataSet))
            return true;
        QList<saleslookup::DayReportWare> wares;
        // The fields are listed in the order of the struct's members, so a change to either must
        // be made in both.
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
            wares << saleslookup::DayReportWare{FieldText(QueryDataSet, "SelfID").trimmed(), FieldText(QueryDataSet, "CodeName").trimmed(),
                                                FieldText(QueryDataSet, "LongName").trimmed(), FieldText(QueryDataSet, "Standard").trimmed(),
                                                FieldText(QueryDataSet, "WareType").trimmed(), FieldText(QueryDataSet, "IsSell").toInt(),
                                                StrToFloatDef0(FieldText(QueryDataSet, "BUYQUANTITY")), StrToFloatDef0(FieldText(QueryDataSet, "BUYSumTo")),
                                                StrToFloatDef0(FieldText(QueryDataSet, "SellQUANTITY")), StrToFloatDef0(FieldText(QueryDataSet, "SellSumTo"))};
        QueryDataSet->Close();
        rows = saleslookup::DayReport(totals, wares, &round);
    } else {
        return true;
    }
    // One row is added for the heading: 10 report rows keep the grid at 28, 40 make it 41.
    MainGrid->SetRowCount(std::max(28, int(rows.size()) + 1));
    for (int i = 0; i < rows.size(); ++i) {
        const saleslookup::DayReportRow& d = rows[i];
        const int r = i + 1;
        // A row with neither item nor name is a spacer; it still takes up its grid row.
        if (d.item.isEmpty() && d.name.isEmpty())
            continue;
        // A row with an item but no name or quantity is a section heading and gets no number.
        // Numbers follow the grid row, so with a heading in row 1 the ware in row 2 is numbered 2.
        const bool sectionOnly = d.name.isEmpty() && d.quantity.isEmpty();
        if (!sectionOnly)
            MainGrid->SetCellByColID(0, r, QString::number(r));
        const QString cells[] = {d.item, d.code, d.name, d.standard, d.type, d.quantity, d.amount};
        for (int c = 0; c < 7; ++c)
            MainGrid->SetCellByColID(c + 1, r, cells[c]);
        // The delete branch reads these cells back by position: record number in 0, ware id in 1,
        // sale flag in 2.
        if (TStringExGridCore* link = MainGrid->LinkGrid()) {
            link->SetCellByColID(0, r, d.recNo);
            link->SetCellByColID(1, r, d.wareId);
            link->SetCellByColID(2, r, d.isSell);
        }
    }
    WidenColumnsToText(MainGrid);
    return true;
}

// Cancelling keeps the old period. Only the first ten characters are kept, which is the length of
// the yyyy-MM-dd form the dates start with.
void TfrmQueryWareWorkingDayReport::tbDateClick()
{
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请选择查询时间"), from, to, false))
        return;
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    WriteTime();
    Work(QLatin1Char(' '));
}

// Sends a refresh event to Work instead of the base form's handling, since the rows here are
// written by Work.
bool TfrmQueryWareWorkingDayReport::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Work(QLatin1Char(' '));
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Opens the report for the login date. The dates must be set before WriteTime and the first Work,
// which both use them. Null is returned when that first load fails, and the form is then closed.
TfrmQueryWareWorkingDayReport* ShowQueryWareWorkingDayReport(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryWareWorkingDayReport;
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryWareWorkingDayReport> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue;
    f->DateFrom = f->DateTo = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    f->WriteTime();
    f->InitGrid();
    // The saved column layout is applied only if a loader has been installed.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(f->MainGrid, QString());
    if (!f->Work(QLatin1Char(' '))) {
        f->close();
        return nullptr;
    }
    f->Opened = true;
    if (!alive)
        return nullptr;
    ShowMdiChild(f);
    return f;
}
