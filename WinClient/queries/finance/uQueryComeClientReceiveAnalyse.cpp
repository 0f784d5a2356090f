/*
 * Shows collected or receivable money per client or staff member as a class tree, with flat detail
 * lists for one staff member. The Show functions create a form and pass ShowOpenedQueryForm a
 * callback that sets the ids, settles the date range, loads and fills; it returns false to give
 * up. In the tree form LoadData brings the class tree and the figures into the working rows read
 * through Temp, and FillFrom then paints one level or the flat list from them without a server
 * call. LinkGrid runs beside the visible grid and keeps the SelfID of a row in its column 1, so
 * both grids must be written with the same row number for drilling to work.
 */
#include "uQueryComeClientReceiveAnalyse.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBusinessStatsRules.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>

namespace {
// Both dates are overwritten with the login date before the dialog opens, so a range held by the
// caller is not offered again. False means the range was not confirmed, and the callers stop
// there.
bool askRange(QString& Start, QString& End)
{
    Start = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    End = Start;
    return SelectDateRange(QStringLiteral("全部单据查询"), Start, End, false);
}
} // namespace

// The list/tree switch is hidden for the receivables form, which therefore starts and stays in the
// mode ListMode had at creation unless other code changes it.
TfrmQueryComeClientReceiveAnalyse::TfrmQueryComeClientReceiveAnalyse(bool AReceivables) : Receivables(AReceivables)
{
    setObjectName(QStringLiteral("frmQueryComeClientReceiveAnalyse"));
    EscClosesAtTop = true;
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbList->setVisible(!Receivables);
    connect(tbDetail, &QAction::triggered, this, [this] { OpenRowDetail(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    resize(760, 560);
}

// Captions depend on Receivables and Kind, so both must be settled before this runs. For the
// receivables form the window title is left alone here, because its opener writes the whole title
// with the dates.
void TfrmQueryComeClientReceiveAnalyse::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    // Receivables is tested on its own because that form gets its Kind 'E' in LoadData, which runs
    // after InitGrid.
    const bool staff = Receivables || Kind == QLatin1Char('E');
    if (!Receivables) {
        FormTitle = staff ? QStringLiteral("职员回款分析") : QStringLiteral("往来单位回款分析");
        setWindowTitle(FormTitle);
        lblCaption->setText(FormTitle);
    } else {
        FormTitle = QStringLiteral("职员应收应付");
        lblCaption->setText(FormTitle);
    }
    MainGrid->ClearData();
    MainGrid->InitColumns(cColumns, {},
                          {QStringLiteral("行号"), staff ? QStringLiteral("职员编号") : QStringLiteral("单位编号"),
                           staff ? QStringLiteral("职员全名") : QStringLiteral("单位全名"),
                           Receivables ? QStringLiteral("应收款合计") : QStringLiteral("回款总数")});
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cSum))->SetControlType(ctCurrency);
    // Two link columns are enough: column 1 takes the SelfID that FillFrom writes and
    // OpenRowDetail reads.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->SetRowCount(28);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Loads the class tree first and the figures second, then LayOutTree joins them into the rows that
// FillFrom walks. False tells the opener that the tree could not be loaded.
bool TfrmQueryComeClientReceiveAnalyse::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // This has to come before the tree is loaded, since Kind picks the table: 'B' takes the client
    // classes, anything else the staff classes.
    if (Receivables)
        Kind = QLatin1Char('E');
    if (!LoadStatTree(Kind == QLatin1Char('B') ? QStringLiteral("AAAAABY") : QStringLiteral("AAAAADG")))
        return false;
    // The data set is closed and its filter emptied before the new figures are asked for, so a
    // filter from an earlier load cannot hide rows of this one.
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    int result = 0;
    // The root id "00000" is passed whichever class is on screen, so one load serves all levels
    // and FillFrom can move between them.
    if (DataModule1) {
        if (Receivables)
            DataModule1->TryCall(disp::QueryStaffReceivableStat, GetOperatorID(), Company(), QStringLiteral("00000"), StartDate, EndDate,
                                 Var(result));
        else
            DataModule1->TryCall(disp::QueryReceiveStat, GetOperatorID(), Company(), QStringLiteral("00000"), StartDate, EndDate,
                                 QString(Kind), Var(result));
    }
    OpenFigures();
    // SumTo is the single figure laid out per node, matching the single amount column that
    // FillFrom fills from tFirstSum.
    LayOutTree({QStringLiteral("SumTo")});
    return true;
}

// In tree mode this shows the direct children of P. In list mode P is ignored and the members of
// all classes are shown in one run, without the classes.
void TfrmQueryComeClientReceiveAnalyse::FillFrom(const QString& P)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int n = 0;
    for (int r = 1; r < TempRows(); ++r) {
        if (Temp(tSelf, r).trimmed().isEmpty())
            continue;
        // A node count above zero marks a class with members below it; zero marks a member that
        // can be opened in a detail.
        const bool isClass = StrToIntDef0(Temp(tNodeSum, r)) > 0;
        // Classes are dropped in list mode because their totals would stand beside the members
        // they are made of.
        if (ListMode ? isClass : Temp(tParent, r).trimmed() != P)
            continue;
        ++n;
        // Keeps one spare row below the row being written. With 28 rows the test first holds at n
        // = 27 (28 <= 28) and gives 29 rows; from there the grid grows by one row per line.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        // The arrow marks a class that can be walked into. It is part of the cell text, so the
        // number cell of a class is not a plain number.
        MainGrid->SetCellByColID(cNo, n, QString::number(n) + (!ListMode && isClass ? QStringLiteral(" ↓") : QString()));
        MainGrid->SetCellByColID(cCode, n, Temp(tCode, r));
        MainGrid->SetCellByColID(cName, n, Temp(tName, r));
        MainGrid->SetCellByColID(cSum, n, RoundToKindStr(3, StrToFloatDef0(Temp(tFirstSum, r))));
        // The SelfID goes to the same row n as the visible cells; without it RowSelf would find
        // nothing to drill into.
        if (TStringExGridCore* l = MainGrid->LinkGrid())
            l->SetCells(1, n, Temp(tSelf, r));
    }
    // Trims or pads to the final height: 40 lines give 43 rows, or 42 for receivables, and a short
    // level still shows 28.
    MainGrid->SetRowCount(std::max(28, n + (Receivables ? 2 : 3)));
    MainGrid->EndUpdate();
    // The first page's names, dates and codes are shown whole.
    MainGrid->WidenColumnsToCells(MainGrid->FixedRows(), MainGrid->FixedRows() + 40);
    // The flat list belongs to no single class, so the current parent is reset to the root while
    // it is shown.
    CurrentParent = ListMode ? QStringLiteral("00000") : P;
}

// A row without a SelfID, such as the padding below the data, ends here with true; the tree walk
// of the base runs just for rows that stand for a node.
bool TfrmQueryComeClientReceiveAnalyse::WalkDown()
{
    if (RowSelf(MainGrid->Row()).isEmpty())
        return true;
    return TfrmTreeStatForm::WalkDown();
}

// Picks the detail by form and kind: receivables open the staff member's pay detail, kind 'E' the
// collection detail, and clients the detail account book.
void TfrmQueryComeClientReceiveAnalyse::OpenRowDetail()
{
    const int row = MainGrid->Row();
    const QString self = RowSelf(row);
    if (Receivables) {
        if (self.isEmpty())
            return;
        // The pay detail works on one staff member's id, so a class is refused with a message
        // instead of being opened.
        if (RowIsClass(row)) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("不能查看某类职员的详情！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return;
        }
        // No dates are handed over, since the pay detail asks for its own range in OpenDb. The
        // collection detail below takes over the range of this form.
        ShowQueryPersonnelPayDetail(self, MainGrid->GetCellByColID(cName, row), Company());
        return;
    }
    if (Kind == QLatin1Char('E')) {
        if (!self.isEmpty())
            ShowQueryPersonnelReceiveDetail(self, StartDate, EndDate, Company());
        return;
    }
    // The account book is reached through a procedure pointer that may be unset; the user is told
    // so instead of a null call being made.
    if (!ShowQueryDetailAccountBookProc) {
        ShowNotAvailable(QStringLiteral("明细账"));
        return;
    }
    // The row's id goes in the sixth place, which ShowQueryDetailAccountBook takes as the client.
    // The other ids stay empty, and the book asks for its own dates.
    ShowQueryDetailAccountBookProc(Module, QLatin1Char('B'), 0, QString(), QString(), self, QString(), QString(), QString(), QString(),
                                   QString(), QString(), Company());
}

// ListMode must change before FillFrom, which reads it to choose the rows. The button names the
// mode the next click leads to, and both directions start again from the root.
void TfrmQueryComeClientReceiveAnalyse::tbListClick()
{
    if (!ListMode) {
        ListMode = true;
        FillFrom(QStringLiteral("00000"));
        tbList->ShowAs(QStringLiteral("树型"));
    } else {
        ListMode = false;
        FillFrom(QStringLiteral("00000"));
        tbList->ShowAs(QStringLiteral("列表"));
    }
}

void ShowQueryComeClientReceiveAnalyse(int Module, QChar Kind, const QString& FilterID)
{
    auto* f = new TfrmQueryComeClientReceiveAnalyse;
    ShowOpenedQueryForm(f, [f, Module, Kind, FilterID] {
        f->Module = Module;
        f->ModuleID = Module;
        // Any kind other than 'E' is taken as 'B', so the rest of the form has just two cases to
        // handle.
        f->Kind = Kind == QLatin1Char('E') ? Kind : QLatin1Char('B');
        f->FilterID = FilterID.trimmed();
        f->InitGrid();
        if (!askRange(f->StartDate, f->EndDate))
            return false;
        f->PrintStartDate = f->StartDate;
        f->PrintEndDate = f->EndDate;
        // The dates are appended to the title that InitGrid set for the kind, so InitGrid has to
        // run earlier in this callback.
        f->setWindowTitle(f->windowTitle() + QStringLiteral("【日期: ") + f->StartDate + QStringLiteral(" 至 ") + f->EndDate +
                          QStringLiteral(" 】"));
        f->Opened = true;
        // A failed load leaves the analysis open with an empty grid.
        if (f->LoadData())
            f->FillFrom(QStringLiteral("00000"));
        return true;
    });
}

void ShowQueryPersonnelPanAndReceive(int Module, const QString& FilterID)
{
    auto* f = new TfrmQueryPersonnelPanAndReceive;
    ShowOpenedQueryForm(f, [f, Module, FilterID] {
        f->Module = Module;
        f->ModuleID = Module;
        f->FilterID = FilterID.trimmed();
        f->InitGrid();
        if (!askRange(f->StartDate, f->EndDate))
            return false;
        f->PrintStartDate = f->StartDate;
        f->PrintEndDate = f->EndDate;
        f->setWindowTitle(QStringLiteral("职员应收应付【日期:") + f->StartDate + QStringLiteral("至") + f->EndDate + QStringLiteral("】"));
        // Unlike the collection analysis, a failed load gives up the form here, and Opened is set
        // after the data has arrived.
        if (!f->LoadData())
            return false;
        f->Opened = true;
        f->FillFrom(QStringLiteral("00000"));
        return true;
    });
}

// ---- the two detail lists

TfrmQueryPersonnelReceiveDetail::TfrmQueryPersonnelReceiveDetail(bool APay) : Pay(APay)
{
    setObjectName(QStringLiteral("frmQueryPersonnelReceiveDetail"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = Pay ? QStringLiteral("职员应收款详情") : QStringLiteral("职员回款详情");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    lblStaff = new QLabel(QStringLiteral("经手人："), this);
    lblStaffName = new QLabel(this);
    lblStaffName->setObjectName(QStringLiteral("lblStaffName"));
    lblStaff->setVisible(!Pay);
    lblStaffName->setVisible(!Pay);
    // Inserting at count - 1 puts a widget before the last item of the title row. With 3 items
    // lblStaff goes to place 2 and lblStaffName to place 3, so the two keep their order and the
    // last item stays last.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : {static_cast<QWidget*>(lblStaff), static_cast<QWidget*>(lblStaffName)})
            tl->insertWidget(tl->count() - 1, w);
    const QStringList heads = Pay ? QStringList{QStringLiteral("行号"), QStringLiteral("单位编号"), QStringLiteral("单位全名"),
                                                QStringLiteral("联系电话"), QStringLiteral("应收款金额")}
                                  : QStringList{QStringLiteral("序号"), QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("金额")};
    // The heads decide the column count, 5 for receivables and 4 for collections, and the amount
    // is the last of them. LoadDetail writes by these same column numbers, so the two must change
    // together.
    MainGrid->InitColumns(int(heads.size()), {}, heads);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(int(heads.size()) - 1))->SetControlType(ctCurrency);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->SetRowCount(Pay ? 28 : 18);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbDetail->setVisible(!Pay);
    connect(tbDetail, &QAction::triggered, this, [this] { OpenBook(); });
    MainGrid->OnDblClick = [this] {
        if (!Pay)
            OpenBook();
    };
    // Setting Key to 0 marks the key as used before the form closes.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Escape) {
            Key = 0;
            close();
        }
    };
    // A right click closes the receivables list, but clicks on the fixed heading rows are left
    // out.
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Pay && Button == Qt::RightButton && MainGrid->MouseCoord(X, Y).Y >= MainGrid->FixedRows())
            close();
    };
    resize(720, 520);
}

// The name starts as "Error" and keeps that text when the query returns -2, which leads to the
// message and false. A query that succeeds without a row gives an empty name and true.
bool TfrmQueryPersonnelReceiveDetail::LookUpName()
{
    QString name = QStringLiteral("Error");
    TClientDataSet ds(this, QStringLiteral("NameDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider");
    if (DataModule1)
        ds.RemoteServer = DataModule1->ComConnect;
    const int result = services::ExecSQLInto(&ds, QStringLiteral(" Select LongName From  AAAAADG  where SelfID = ") + services::Lit(StaffID));
    if (result != -2) {
        ds.First();
        name = ds.Active() && !ds.Eof() ? FieldText(&ds, "LongName") : QString();
    }
    lblStaffName->setText(name);
    StaffName = name;
    if (name == QLatin1String("Error")) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("当前系统中没有此操作员！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// Reads the list for the ids and dates held by the form. Tell turns on the messages for a failed
// server call; a refresh of the collection detail passes false to stay silent.
bool TfrmQueryPersonnelReceiveDetail::LoadDetail(bool Tell)
{
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    // Starting at -1 makes a result the server did not set count as a failure for both lists.
    int result = -1;
    const bool called = DataModule1
        && (Pay ? DataModule1->TryCall(disp::QueryStaffReceivableDetail, GetOperatorID(), CompanyID, StaffID, StartDate, EndDate, Var(result))
                : DataModule1->TryCall(disp::QueryStaffCollectionDetail, GetOperatorID(), CompanyID, StaffID, StartDate, EndDate, Var(result)));
    // The two calls report differently: receivables need exactly 0, collections accept anything
    // but -1. A result of 5 is thus a failure for the first and a success for the second. Since
    // called is false without DataModule1, the lines after this check may use the pointer
    // directly.
    const bool ok = called && (Pay ? result == 0 : result != -1);
    if (!ok) {
        if (Tell) {
            if (Pay)
                ShowMsg(QStringLiteral("错误"), StaffName + QStringLiteral("没有应收应付款明细，按确认后退出"), QStringLiteral("myok"), QString(),
                        QStringLiteral("stop"));
            else
                ShowMsg(QStringLiteral("错误"), QStringLiteral("打开数据库失败！"), QStringLiteral("myok"));
        }
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // The grid is emptied after the data set has opened, so a failed reload leaves the earlier
    // rows on screen.
    MainGrid->ClearData();
    // Two rows are added for the heading and one empty line: 40 records give 42 rows, while a
    // short list keeps the height set in the constructor.
    MainGrid->SetRowCount(std::max(Pay ? 28 : 18, QueryDataSet->RecordCount() + 2));
    int n = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++n;
        MainGrid->SetCellByColID(0, n, QString::number(n));
        MainGrid->SetCellByColID(1, n, FieldText(QueryDataSet, "CodeName"));
        MainGrid->SetCellByColID(2, n, FieldText(QueryDataSet, "LongName"));
        if (Pay) {
            MainGrid->SetCellByColID(3, n, FieldText(QueryDataSet, "Address"));
            MainGrid->SetCellByColID(4, n, RoundToKindStr(3, FieldFloat(QueryDataSet, "SumTo")));
        } else {
            MainGrid->SetCellByColID(3, n, FieldText(QueryDataSet, "s"));
        }
        // The client's SelfID is kept beside the row for OpenBook.
        if (TStringExGridCore* l = MainGrid->LinkGrid())
            l->SetCells(1, n, FieldText(QueryDataSet, "SelfID"));
    }
    Rows = n;
    return true;
}

// An empty number cell means the row lies below the list, so there is no client to open.
void TfrmQueryPersonnelReceiveDetail::OpenBook()
{
    const int row = MainGrid->Row();
    if (MainGrid->GetCellByColID(0, row).trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    if (!ShowQueryDetailAccountBookProc) {
        ShowNotAvailable(QStringLiteral("明细账"));
        return;
    }
    const QString root = QStringLiteral("00000");
    // The client comes from the row and the staff member from the form, and together they narrow
    // the book. The "00000" in the ware and store places means all of them.
    ShowQueryDetailAccountBookProc(0, QLatin1Char('E'), 0, QStringLiteral("9999999999"), root, MainGrid->LinkGrid()->GetCells(1, row).trimmed(),
                                   StaffID, root, root, root, root, QString(), CompanyID);
}

bool TfrmQueryPersonnelReceiveDetail::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Collections reload silently for the same range, while receivables ask for the range
        // again and close when that is cancelled or fails. The cast relies on Pay being true for
        // TfrmQueryPersonnelPayDetail objects alone, so the base class must not be created with
        // true.
        if (!Pay)
            LoadDetail(false);
        else if (!static_cast<TfrmQueryPersonnelPayDetail*>(this)->OpenDb())
            close();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Since askRange writes into the form's own dates, they start from the login date on each refresh
// too.
bool TfrmQueryPersonnelPayDetail::OpenDb()
{
    if (!askRange(StartDate, EndDate))
        return false;
    return LoadDetail(true);
}

void ShowQueryPersonnelReceiveDetail(const QString& StaffID, const QString& StartDate, const QString& EndDate, const QString& CompanyID)
{
    auto* f = new TfrmQueryPersonnelReceiveDetail;
    ShowOpenedQueryForm(f, [f, StaffID, StartDate, EndDate, CompanyID] {
        f->StaffID = StaffID.trimmed();
        f->StartDate = StartDate;
        f->EndDate = EndDate;
        f->CompanyID = CompanyID;
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        // The order matters: the name is looked up first, and when that fails the list is not
        // loaded.
        return f->LookUpName() && f->LoadDetail(true);
    });
}

void ShowQueryPersonnelPayDetail(const QString& StaffID, const QString& StaffName, const QString& CompanyID)
{
    auto* f = new TfrmQueryPersonnelPayDetail;
    ShowOpenedQueryForm(f, [f, StaffID, StaffName, CompanyID] {
        f->StaffID = StaffID.trimmed();
        // The name comes from the caller's grid and is not looked up, but it must be set before
        // OpenDb, whose failure message contains it.
        f->StaffName = StaffName;
        f->CompanyID = CompanyID;
        f->setWindowTitle(QStringLiteral("职员应收款详情【") + StaffName + QStringLiteral("】"));
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        return f->OpenDb();
    });
}
