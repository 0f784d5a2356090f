/*
 * Fetches expense figures from the server through `DataModule1` and shows them in grids, either
 * walked level by level through a tree or laid out by month. In `TfrmQueryPersonnelCharge`, `Mode`
 * chooses the columns, the meaning of `Filter1` and `Filter2` and the tree being walked, and every
 * change of filter, view or level ends in `Load`. `TfrmQueryYearChargeStat` splits the work:
 * `LoadData` opens the data set, `FillGrid` copies it into `Disp` and paints the grid from there.
 * The `Show…` functions set up a new form inside the lambda given to `ShowOpenedQueryForm`. They
 * turn `Opened` on late, because the company and year boxes reload only once it is set.
 */
#include "uQueryPersonnelCharge.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uTreeStatForm.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

// Builds what both modes share. Columns, the button captions that depend on the mode, and the
// starting node are left to the opening functions, since `Mode` is still its default here.
TfrmQueryPersonnelCharge::TfrmQueryPersonnelCharge()
{
    setObjectName(QStringLiteral("frmQueryPersonnelCharge"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = QStringLiteral("职员费用查询");
    tbStock->ShowAs(QStringLiteral("费用科目"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    cbxType = new QCheckBox(QStringLiteral("树状显示"), this);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    cbxType->setChecked(true);
    Account_edit = new QLineEdit(this);
    Account_edit->setObjectName(QStringLiteral("Account_edit"));
    Account_edit->setReadOnly(true);
    Account_edit->setText(QStringLiteral("【支出类】"));
    SubjectFilter = ACCOUNT_ROOT_OUTLAY_ID;
    // Inserting at `count() - 1` puts each widget just before the layout's last item, so the check
    // box ends up left of the subject field.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{cbxType, Account_edit})
            tl->insertWidget(tl->count() - 1, w);
    LoadCompanyList(QString());
    // `clicked` comes only from the user, not from `setChecked`, so the opening functions can tick
    // the box without starting a load; they must set `View` themselves.
    connect(cbxType, &QCheckBox::clicked, this, [this] {
        View = cbxType->isChecked() ? QStringLiteral("TREE") : QStringLiteral("FLAT");
        Load();
    });
    connect(tbStock, &QAction::triggered, this, [this] { PickSubject(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbDate, &QAction::triggered, this, [this] {
        if (Mode == QLatin1String("EMP")) {
            // The dialog works on copies, so cancelling leaves the period in force untouched.
            QString s = Filter1, e = Filter2;
            if (!SelectDateRange(QStringLiteral("请输入统计时间段"), s, e, false))
                return;
            Filter1 = s;
            Filter2 = e;
            PrintStartDate = s;
            PrintEndDate = e;
            Load();
        } else if (PickStaff()) {
            Load();
        }
    });
    // `currentIndexChanged` also fires on changes made by code, hence the test of `Opened`: before
    // the filters are set there is nothing valid to load.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            Load();
    });
    MainGrid->OnDblClick = [this] { Down(); };
    // Right-click climbs one level, but only in the tree view and only below the fixed heading
    // rows.
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::RightButton && View == QLatin1String("TREE") && MainGrid->MouseCoord(X, Y).Y >= MainGrid->FixedRows())
            Up();
    };
    resize(860, 560);
}

// Needs `Mode` to be set first, as it decides between five columns and four. The amount is the
// last column in both, so its ID is 4 for "EMP" and 3 for "FEE".
void TfrmQueryPersonnelCharge::InitColumns()
{
    const bool emp = Mode == QLatin1String("EMP");
    const QStringList heads = emp ? QStringList{QStringLiteral("行号"), QStringLiteral("职员编号"), QStringLiteral("职员全名"),
                                                QStringLiteral("所属部门"), QStringLiteral("金额")}
                                  : QStringList{QStringLiteral("行号"), QStringLiteral("费用编号"), QStringLiteral("费用全名"), QStringLiteral("金额")};
    MainGrid->ClearData();
    MainGrid->InitColumns(int(heads.size()), {}, heads);
    // `GridCols` is indexed by position, not by column ID, so the ID has to be translated first.
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(int(heads.size()) - 1))->SetDataTypePro(dpCurrency);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(5);
    // The saved layout is applied last because it needs the columns to exist already.
    MainGrid->SetRowCount(28);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Runs the statistics call for the current node and filters, then refills the grid from the data
// set. The grid is emptied before the call, so after a failure it shows no rows and `Rows` is 0.
bool TfrmQueryPersonnelCharge::Load()
{
    const bool emp = Mode == QLatin1String("EMP");
    // Must stay ahead of the wait cursor: returning after `setOverrideCursor` without the matching
    // restore would leave the cursor stuck. In "FEE" mode `Filter1` holds staff IDs, so the date
    // test does not apply.
    if (emp && (IsInvalidDateStr(Filter1) || IsInvalidDateStr(Filter2)))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MainGrid->ClearData();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QueryDataSet->SetFilter(QString());
    // Starts negative so that a call which never sets it counts as failed.
    int result = -1;
    const bool called = DataModule1
        && DataModule1->TryCall(disp::QueryStaffExpense, GetOperatorID(), SelectedCompanyOf(this), Mode, Node, Filter1, Filter2, SubjectFilter, View,
                                Var(result));
    int n = 0;
    // The comma expression assigns the connection before `TryOpen` runs, and neither happens
    // unless the call succeeded.
    if (called && result >= 0 && (QueryDataSet->RemoteServer = DataModule1->ComConnect, DataModule1->TryOpen(QueryDataSet))) {
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++n;
            // Keeps a spare row below the one being written: with 28 rows, record 27 makes the
            // grid grow to 29.
            if (MainGrid->RowCount() <= n + 1)
                MainGrid->SetRowCount(n + 2);
            // A `NodeSum` above zero marks a row that can be opened further; in the tree view its
            // number gets an arrow, as in "3 ↓".
            const bool isClass = FieldFloat(QueryDataSet, "NodeSum") > 0;
            MainGrid->SetCellByColID(0, n, QString::number(n) + (View == QLatin1String("TREE") && isClass ? QStringLiteral(" ↓") : QString()));
            MainGrid->SetCellByColID(1, n, FieldText(QueryDataSet, "CodeName"));
            MainGrid->SetCellByColID(2, n, FieldText(QueryDataSet, "LongName"));
            if (emp) {
                MainGrid->SetCellByColID(3, n, FieldText(QueryDataSet, "BranchName"));
                MainGrid->SetCellByColID(4, n, FieldText(QueryDataSet, "FYSumTo"));
            } else {
                MainGrid->SetCellByColID(3, n, FieldText(QueryDataSet, "FYSumTo"));
            }
            // The linked grid keeps the keys under the same row number. `Down` reads columns 1 and
            // 4 and `tbDetailClick` column 1, so these positions must change together.
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                l->SetCells(1, n, FieldText(QueryDataSet, "SelfID"));
                l->SetCells(2, n, FieldText(QueryDataSet, "ParentID"));
                l->SetCells(3, n, FieldText(QueryDataSet, "NodeIndex"));
                l->SetCells(4, n, FieldText(QueryDataSet, "NodeSum"));
            }
        }
        // Remembers which node was shown at this level, which is where `Up` finds its way back.
        // `Level` runs from 1 to 6, so slot 0 of the seven stays unused.
        if (View == QLatin1String("TREE"))
            Nodes[size_t(Level)] = Node;
        QueryDataSet->Close();
    }
    Rows = n;
    // Leaves the heading, the records and one blank row, but at least 28 in all: 10 records give
    // 28 rows, 40 give 42.
    MainGrid->SetRowCount(std::max(28, n + 2));
    QApplication::restoreOverrideCursor();
    return called && result >= 0;
}

// Opens the class on the current row. The limit of 6 keeps `Level` inside `Nodes`, whose last
// index is 6.
void TfrmQueryPersonnelCharge::Down()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    if (!l || StrToIntDef0(l->GetCells(4, row)) <= 0 || Level >= 6)
        return;
    Node = l->GetCells(1, row).trimmed();
    ++Level;
    Load();
}

// Goes back to the node recorded for the level above. At level 1 it does nothing.
void TfrmQueryPersonnelCharge::Up()
{
    if (Level <= 1)
        return;
    --Level;
    Node = Nodes[size_t(Level)];
    Load();
}

// Turns the chosen staff members or classes into the `Filter1` list; a cancelled or empty choice
// returns false and changes nothing.
bool TfrmQueryPersonnelCharge::PickStaff()
{
    TBaseArray picked;
    if (!SelectBasic(QLatin1Char('E'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, sbMulti | sbChooseClass, picked)
        || picked.empty())
        return false;
    QStringList ids;
    for (const TBaseRecord& r : picked)
        ids << QString::number(r.IndexID);
    // Picks with index IDs 12 and 15 become "12,15". If the first pick is the root "00000", the
    // list is left empty instead, whatever else was chosen.
    Filter1 = picked.front().SelfID.trimmed() == QLatin1String("00000") ? QString() : ids.join(QLatin1Char(','));
    return true;
}

// Restricts the statistics to one expense subject. A subject outside the expense root is refused
// with a message and the former filter stays.
void TfrmQueryPersonnelCharge::PickSubject()
{
    TBaseArray picked;
    if (!SelectBasic(QLatin1Char('A'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, sbChooseClass, picked) || picked.empty())
        return;
    const QString id = picked.front().SelfID.trimmed();
    if (!bizrules::IsExpenseSubject(id, ACCOUNT_ROOT_OUTLAY_ID)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请正确选择费用科目"), QStringLiteral("myok"));
        return;
    }
    SubjectFilter = id;
    // Kept apart from `SubjectFilter` for `tbDetailClick`, which passes it on to the ledger.
    BookSubject = id;
    Account_edit->setText(picked.front().LongName);
    Load();
}

// Opens the detail ledger for the staff member on the current row. It applies only in "EMP" mode,
// where column 1 of the linked grid holds a staff key rather than a subject key, and a row without
// a key is ignored.
void TfrmQueryPersonnelCharge::tbDetailClick()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    const QString self = l ? l->GetCells(1, MainGrid->Row()).trimmed() : QString();
    if (Mode != QLatin1String("EMP") || self.isEmpty())
        return;
    // The ledger is reached through a procedure pointer that may be unset, so it is tested before
    // the call.
    if (!ShowQueryDetailAccountBookProc) {
        ShowNotAvailable(QStringLiteral("明细账"));
        return;
    }
    ShowQueryDetailAccountBookProc(ModuleID, QLatin1Char('g'), 0, BookSubject, QString(), QString(), self, QString(), QString(), QString(),
                                   QString(), QString(), SelectedCompanyOf(this));
}

bool TfrmQueryPersonnelCharge::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Load();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Opens the form in "EMP" mode, walking the staff tree from "00000". The lambda returns false if
// the user cancels the period.
void ShowQueryPersonnelCharge(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryPersonnelCharge;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        f->Mode = QStringLiteral("EMP");
        f->Filter1.clear();
        f->Filter2.clear();
        f->SubjectFilter.clear();
        f->Account_edit->clear();
        f->cbxType->setChecked(true);
        f->tbDate->ShowAs(QStringLiteral("日期"));
        f->tbStock->setVisible(true);
        f->FormTitle = QStringLiteral("职员费用统计");
        f->setWindowTitle(f->FormTitle);
        f->lblCaption->setText(f->FormTitle);
        // Has to follow the assignment of `Mode`, which picks the headings.
        f->InitColumns();
        // Both ends start at the login date, so the period offered is a single day.
        QString s = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")), e = s;
        if (!SelectDateRange(QStringLiteral("请输入统计时间段"), s, e, false))
            return false;
        f->Filter1 = s;
        f->Filter2 = e;
        f->PrintStartDate = s;
        f->PrintEndDate = e;
        f->setWindowTitle(f->windowTitle() + QStringLiteral("【") + s + QStringLiteral("】 至 【") + e + QStringLiteral("】"));
        f->View = QStringLiteral("TREE");
        f->Node = QStringLiteral("00000");
        f->Level = 1;
        f->Opened = true;
        f->Load();
        return true;
    });
}

// Opens the form in "FEE" mode: the staff members are chosen first, and the tree walked is that of
// the expense subjects, so the starting node is the outlay root instead of "00000".
void ShowQueryPersonnelChargeByType(int Module, const QString&)
{
    auto* f = new TfrmQueryPersonnelCharge;
    ShowOpenedQueryForm(f, [f, Module] {
        f->ModuleID = Module;
        f->Mode = QStringLiteral("FEE");
        f->Filter1.clear();
        f->Filter2.clear();
        f->SubjectFilter.clear();
        f->Account_edit->clear();
        f->tbStock->setVisible(false);
        // Hidden because `tbDetailClick` does nothing outside "EMP" mode.
        f->tbDetail->setVisible(false);
        f->cbxType->setChecked(true);
        f->tbDate->ShowAs(QStringLiteral("职员"));
        f->FormTitle = QStringLiteral("职员费用明细");
        f->setWindowTitle(f->FormTitle);
        f->lblCaption->setText(f->FormTitle);
        f->InitColumns();
        if (!f->PickStaff())
            return false;
        f->View = QStringLiteral("TREE");
        f->Node = ACCOUNT_ROOT_OUTLAY_ID;
        f->Level = 1;
        f->Opened = true;
        f->Load();
        return true;
    });
}

// ---- the yearly expenses

TfrmQueryYearChargeStat::TfrmQueryYearChargeStat() : Disp(std::make_unique<bizrules::TDisp_Info>())
{
    setObjectName(QStringLiteral("frmQueryYearChargeStat"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    FormTitle = QStringLiteral("年度费用统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->insertWidget(tl->count() - 1, cbxFiscalYear);
    LoadCompanyList(QString());
    // Column IDs matter to `FillGrid`: 0 to 2 hold the row number, code and name, 3 to 14 the
    // months and 15 the total.
    MainGrid->InitColumns(16, {},
                          {QStringLiteral("行号"), QStringLiteral("科目编号"), QStringLiteral("科目全名"), QStringLiteral("一月"), QStringLiteral("二月"),
                           QStringLiteral("三月"), QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),
                           QStringLiteral("八月"), QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月"),
                           QStringLiteral("合计")});
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(15))->SetDataTypePro(dpCurrency);
    MainGrid->SetRowCount(28);
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Escape) {
            Key = 0;
            tbExit->trigger();
        }
    };
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            Reload();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1200, 560);
}

// Only opens the data set; painting is left to `FillGrid`. Returns false if the call, its result
// code or the opening fails.
bool TfrmQueryYearChargeStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QString year = cbxFiscalYear->currentText().trimmed();
    // The year box has no text when the configured year was not in its list, so the server's
    // fiscal year is used then.
    if (year.isEmpty())
        year = services::ServerConfig(QStringLiteral("FiscalYear")).toString().trimmed();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    int result = -1;
    // The order matters: the module pointer is tested before it is used, and `result` is judged
    // only after a call that went through.
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryYearExpense, GetOperatorID(), SelectedCompanyOf(this), QStringLiteral("YEAR"), QStringLiteral("00000"), QString(),
                                 QString(), StrToIntDef0(year), Var(result))
        || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Collects all records in `Disp` before painting, because the row number and the yearly total are
// read from its rows, not from the data set.
bool TfrmQueryYearChargeStat::FillGrid()
{
    Disp->Clear();
    for (QueryDataSet->First(); QueryDataSet->Active() && !QueryDataSet->Eof(); QueryDataSet->Next()) {
        std::array<double, 12> months{};
        // The month is padded to two digits, so March reads the field `SumTo03` and lands in
        // `months[2]`.
        for (int m = 1; m <= 12; ++m)
            months[size_t(m - 1)] = FieldFloat(QueryDataSet, QStringLiteral("SumTo%1").arg(m, 2, 10, QLatin1Char('0')).toLatin1().constData());
        Disp->Add(FieldText(QueryDataSet, "CodeName"), FieldText(QueryDataSet, "LongName"), int(FieldFloat(QueryDataSet, "NodeIndex")), months);
    }
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // One row more than the records, for the heading: 30 records give 31 rows, and fewer than 28
    // are filled up to 28.
    MainGrid->SetRowCount(std::max(28, int(Disp->Rows.size()) + 1));
    int r = 0;
    for (const bizrules::TBody_Content& b : Disp->Rows) {
        ++r;
        MainGrid->SetCellByColID(0, r, QString::number(b.RowNo));
        MainGrid->SetCellByColID(1, r, b.Code);
        MainGrid->SetCellByColID(2, r, b.Name);
        // Month index 0 goes to column ID 3, so March, index 2, goes to 5.
        for (int m = 0; m < 12; ++m)
            MainGrid->SetCellByColID(3 + m, r, bizrules::YearCellText(b.Months[size_t(m)]));
        MainGrid->SetCellByColID(15, r, bizrules::YearCellText(b.Year));
    }
    MainGrid->EndUpdate();
    // Comes after the filling because the widths follow the cell texts.
    WidenColumnsToText(MainGrid);
    return true;
}

// When loading fails, the grid keeps the rows it already shows.
void TfrmQueryYearChargeStat::Reload()
{
    if (LoadData())
        FillGrid();
}

bool TfrmQueryYearChargeStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Fills the year box, loads once and only then paints the grid; if that first load fails, the
// lambda returns false before anything is painted.
void ShowQueryYearChargeStat(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryYearChargeStat;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        QString years;
        GetFiscalYearList(years);
        // Adding the first item to an empty combo box already changes its index, so signals stay
        // blocked until the lambda ends.
        const QSignalBlocker block(f->cbxFiscalYear);
        for (const QString& y : years.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            f->cbxFiscalYear->addItem(y.trimmed());
        // A configured year missing from the list gives index -1, an empty selection that
        // `LoadData` copes with.
        f->cbxFiscalYear->setCurrentIndex(f->cbxFiscalYear->findText(services::ServerConfig(QStringLiteral("FiscalYear")).toString().trimmed()));
        if (!f->LoadData())
            return false;
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        f->FillGrid();
        f->Opened = true;
        return true;
    });
}
