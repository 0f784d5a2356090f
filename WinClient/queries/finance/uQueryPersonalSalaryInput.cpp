/*
 * Entry of the monthly salary figures of the staff, with formula columns worked out through the
 * server. ShowQueryPersonalSalaryInput() picks the month, offers to copy the previous one and
 * opens the form, which builds its columns first and loads its rows second. PoolGrid holds all
 * loaded class and staff rows, while MainGrid shows one level of them; a link on each visible row
 * leads back to its pool row. Edits go from the visible cell to the pool through StoreCell(), so
 * they must be stored before a level is changed. SaveRows() then writes the staff rows of the
 * whole pool.
 */
#include "uQueryPersonalSalaryInput.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSalaryShared.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace salaryrules;

namespace {

// Id of the top node of the staff tree; LoadData() shows this level after each load.
const QString kRoot = QStringLiteral("00000");
const QString kSaveFailed = QStringLiteral("保存数据失败，请检查网络是否正常！");
const QString kItemsChanged = QStringLiteral("工资项目已被修改，请重新打开本窗口。");
const QString kAskSave = QStringLiteral("你录入的数据还未保存，请确定是否保存数据？") + QLatin1Char('\r') + QStringLiteral("[是] 保存退出，[否] 不保存退出。");
// Columns of the pool, not of the visible grid: basic wage is pool column 7 but grid column 5.
enum { pBasicWage = 7, pWageAccount = 8, pBranchName = 9 };


} // namespace

// ---------------------------------------------------------------- the month dialog

int SelectSalaryMonth(QString& Year, QString& Month, QString& ToYear, int Mode, QString& ToMonth)
{
    const QString day = GetLoginDate().toString(QStringLiteral("yyyy-MM-dd"));
    const int y0 = day.left(4).toInt(), m0 = day.mid(5, 2).toInt();
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frmFilterMonthGet"));
    d.setWindowTitle(QStringLiteral("选择月份"));
    auto* root = new QVBoxLayout(&d);
    auto* grid = new QGridLayout;
    auto spin = [&d](const char* name, int lo, int hi, int v) {
        auto* s = new QSpinBox(&d);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(v);
        return s;
    };
    QSpinBox* year = spin("SpinEditYear", 0, 9999, y0);
    QSpinBox* month = spin("SpinEditMonth", 1, 12, m0);
    QSpinBox* toYear = spin("SpinEditToYear", 0, 9999, y0);
    QSpinBox* toMonth = spin("SpinEditToMonth", 1, 12, m0);
    auto* to = new QLabel(QStringLiteral("至"), &d);
    auto* toYearLabel = new QLabel(QStringLiteral("年度"), &d);
    auto* toMonthLabel = new QLabel(QStringLiteral("月份"), &d);
    grid->addWidget(new QLabel(QStringLiteral("年度"), &d), 0, 0);
    grid->addWidget(year, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("月份"), &d), 0, 2);
    grid->addWidget(month, 0, 3);
    grid->addWidget(to, 1, 0);
    grid->addWidget(toYearLabel, 2, 0);
    grid->addWidget(toYear, 2, 1);
    grid->addWidget(toMonthLabel, 2, 2);
    grid->addWidget(toMonth, 2, 3);
    for (QWidget* w : std::initializer_list<QWidget*>{to, toYearLabel, toMonthLabel, toYear, toMonth})
        w->setVisible(Mode != 1);
    root->addLayout(grid);
    QPushButton* ok = AddOkCancelRow(&d, root);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    seam::ModalRequest req{QStringLiteral("SelectSalaryMonth"), d.windowTitle(), QString(), QString(), QString(), {{QStringLiteral("mode"), Mode}}};
    // A scripted answer: 2 (cancel), or a list [result, year, month, toYear, toMonth].
    const QVariant a = seam::askModal(req, [&]() -> QVariant {
        const int r = d.exec() == QDialog::Accepted ? 1 : 2;
        return QVariantList{r, year->value(), month->value(), toYear->value(), toMonth->value()};
    });
    // A plain number such as 2 converts to an empty list, so the result is then read from the
    // value itself; otherwise it is the first list entry.
    const QVariantList l = a.toList();
    const int result = l.isEmpty() ? a.toInt() : l.value(0).toInt();
    // Going through the spin boxes keeps scripted values in range: a month of 13 becomes 12.
    if (l.size() >= 5) {
        year->setValue(l[1].toInt());
        month->setValue(l[2].toInt());
        toYear->setValue(l[3].toInt());
        toMonth->setValue(l[4].toInt());
    }
    Year = QString::number(year->value());
    ToYear = QString::number(toYear->value());
    Month = FormatMonthNumber(QString::number(month->value()));
    ToMonth = FormatMonthNumber(QString::number(toMonth->value()));
    return result;
}

// Makes sure a month can be opened and offers the previous month's data when it has none. Returns
// false only when a copy was asked for and failed; a month with data, no earlier data, or a
// refused offer all return true.
bool PrepareSalaryMonth(const QString& Year, const QString& Month)
{
    const auto hasRows = [](const QString& y, const QString& m) {
        int r = -1;
        // The spins give plain numbers: they enter the text as numbers.
        const QString sql = QStringLiteral("Select EemployeeID From AAAAADQ where rtrim(SalaryYear)=") + QString::number(StrToIntDef0(y))
                            + QStringLiteral(" and rtrim(SalaryMonth)=") + QString::number(StrToIntDef0(m));
        // A missing data module, a failed call and a negative answer all count as "no rows".
        return DataModule1 && DataModule1->TryCall(disp::ExecSQL, sql, Var(r)) && r >= 0;
    };
    if (hasRows(Year, Month))
        return true;
    QString py, pm;
    PreviousMonth(Year, Month, py, pm);
    if (!hasRows(py, pm))
        return true;
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("是否复制上个月的数据？"), QString(), QStringLiteral("warning")))
        return true;
    int r = -1;
    // DataModule1 is not tested again: hasRows() answered true for the previous month, which it
    // can only do through that module. A copy result of 0 counts as failed, too.
    if (!DataModule1->TryCall(disp::CopySalaryMonth, GetOperatorID(), ::GetCompanyID(), Year, Month, Var(r)) || r <= 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("复制数据出错！"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the entry form

TfrmQueryPersonalSalaryInput::TfrmQueryPersonalSalaryInput()
{
    setObjectName(QStringLiteral("frmQueryPersonalSalaryInput"));
    FormTitle = QStringLiteral("工资数据录入");
    QueryOptions = 0;
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    tbCalc = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbCalc"), QStringLiteral("计算工资"), QKeySequence(Qt::ALT | Qt::Key_J)));
    tbCalc->setVisible(true);
    tbSave->ShowAs(QStringLiteral("保存"));
    tbRefresh->ShowAs(QStringLiteral("清空"));
    tbList->ShowAs(QStringLiteral("列表"));
    sb_xb_Setup->setVisible(false);
    // These two buttons get a new meaning here, so connections already made from them to this form
    // are dropped; otherwise one click would run the earlier handler as well.
    disconnect(tbRefresh, nullptr, this, nullptr);
    disconnect(tbList, nullptr, this, nullptr);
    connect(tbCalc, &QAction::triggered, this, [this] { tbCalcClick(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { tbClearClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(true); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        if (!n)
            return;
        const QString id = NodeRec(n).SelfID.trimmed();
        if (id.isEmpty())
            return;
        // The open cell has to reach the pool first, because ShowLevel() clears the grid it stands
        // in.
        StoreEditedCell();
        Levels.Select(id);
        ShowLevel(id, false);
    });
    MainGrid->SetColor(TColorToQColor(0xE1FFFF));   // clInfoBk
    // Single cells are edited, so whole-row selection is switched off and the editor stays open on
    // the current cell.
    MainGrid->SetOptions((MainGrid->Options() | goEditing | goAlwaysShowEditor) & ~TGridOptions(goRowSelect));
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool&) { selectCell(ACol, ARow); };
    // Class rows only lead to a lower level and hold no input, so typed characters are discarded
    // there.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (!IsStaffRow(MainGrid->Row()))
            Key = QChar();
    };
    MainGrid->OnDblClick = [this] {
        const int row = MainGrid->Row();
        if (IsStaffRow(row)) {
            ShowEditSalarySetup(this);
            // The current row is read again and not taken from row, since the previous and next
            // buttons of the dialog may have moved it.
            CalcSalaryRow(MainGrid->Row());
        } else {
            enterRow(row);
        }
    };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !IsStaffRow(MainGrid->Row())) {
            enterRow(MainGrid->Row());
            Key = 0;
        }
    };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int, int Y) {
        // The height test leaves out right clicks on the header row.
        if (Button == Qt::RightButton && Y > MainGrid->RowHeights(0))
            LevelUp();
    };
    PoolGrid = std::make_unique<TStringExGridCore>();
    resize(1100, 620);
}

TfrmQueryPersonalSalaryInput::~TfrmQueryPersonalSalaryInput() = default;

// Without a connection the figures can be looked at but not changed. StoreCell() also tests the
// grid's read-only state, so nothing reaches the pool in that case.
void TfrmQueryPersonalSalaryInput::ApplyAccessMode()
{
    const bool offline = !OnlineMode();
    MainGrid->SetReadOnly(offline);
    tbCalc->setEnabled(!offline);
}

// Reads the salary items and derives the columns and save slots from them. It has to run before
// LoadData(), because ShowLevel(), StoreCell() and the calculation all index into Cols.
void TfrmQueryPersonalSalaryInput::BuildColumns()
{
    TSalaryItems items;
    ItemsRead = ReadSalaryItems(items);
    Cols = EntryColumns(items, ItemsRead);
    Slots = SlotsOf(Cols);
    SetSalaryColumns(MainGrid, Cols);
    for (size_t c = 0; c < Cols.size(); ++c) {
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(int(c)));
        col->SetReadOnly(!Cols[c].Editable());
        // White marks the cells that take input; the others keep the tinted background set in the
        // constructor.
        if (Cols[c].Editable())
            MainGrid->SetColColor(int(c), Qt::white);
    }
    MainGrid->SetCreateLinkGrid(true);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle + QStringLiteral("（") + Year + QStringLiteral("年") + Month + QStringLiteral("月）"));
}

// Reads the staff tree and the salary rows of the month, joins them in the pool and shows the top
// level. Unsaved edits are lost, since the pool is replaced and Changed is reset. Returns false
// when either part could not be read.
bool TfrmQueryPersonalSalaryInput::LoadData()
{
    Changed = false;
    // Stays false until the rows are really there; SaveRows() refuses to write while it is false.
    RowsLoaded = false;
    MainGrid->ClearData();
    if (!LoadStaffTree(BasicDataSet))
        return false;
    // Rows that could not be read leave the grid empty, and nothing may be saved over them.
    RowsLoaded = OpenSalaryRows(QueryDataSet, Year, Month, ToYear, ToMonth, 1);
    if (!RowsLoaded) {
        QueryDataSet->Close();
        PoolGrid = std::make_unique<TStringExGridCore>();
        BasicDataSet->Close();
        ShowLevel(kRoot, false);
        return false;
    }
    FieldCount = QueryDataSet->Active() ? QueryDataSet->FieldCount() : 0;
    // The new pool is filled completely before it takes the place of the old one, which the
    // unique_ptr then frees.
    auto fresh = std::make_unique<TStringExGridCore>();
    FillSalaryPool(BasicDataSet, QueryDataSet, fresh.get(), 1);
    PoolGrid = std::move(fresh);
    BasicDataSet->Close();
    ShowLevel(kRoot, false);
    return true;
}

bool TfrmQueryPersonalSalaryInput::IsStaffRow(int Row) const { return IsStaffLinkRow(MainGrid, Row); }

int TfrmQueryPersonalSalaryInput::PoolRowOf(int Row) const { return PoolRowOfLink(MainGrid, Row); }

// Rebuilds the visible grid from the pool for one node, as a level or as a list. Edits not yet
// stored are lost here, so the handlers that change level call StoreEditedCell() first.
void TfrmQueryPersonalSalaryInput::ShowLevel(const QString& NodeID, bool ListMode)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    if (TStringExGridCore* l = MainGrid->LinkGrid())
        l->ClearData();
    int n = 0;
    for (int p : LevelRows(*PoolGrid, NodeID, ListMode)) {
        ++n;
        // Leaves a blank row below the last one: with 28 rows, row 27 raises the count to 29.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        const int nodeSum = StrToIntDef0(PoolGrid->GetCells(5, p));
        // A count above 0 in pool column 5 marks a class row that can be entered; the third row
        // then reads "3 ↓".
        MainGrid->SetCells(0, n, QString::number(n) + (nodeSum > 0 ? QStringLiteral(" ↓") : QString()));
        MainGrid->SetCells(1, n, PoolGrid->GetCells(pBranchName, p));
        MainGrid->SetCells(2, n, PoolGrid->GetCells(1, p));
        MainGrid->SetCells(3, n, PoolGrid->GetCells(2, p));
        MainGrid->SetCells(4, n, PoolGrid->GetCells(pWageAccount, p));
        MainGrid->SetCells(5, n, RoundToKindStr(3, StrToFloatDef0(PoolGrid->GetCells(pBasicWage, p))));
        // The salary items start at column 6; the columns before it are row number, branch, staff
        // data and basic wage. An empty value stays blank and is not turned into 0.
        for (int c = 6; c < int(Cols.size()); ++c) {
            const QString v = PoolGrid->GetCells(PoolColOfEntryCol(c), p);
            MainGrid->SetCells(c, n, v.trimmed().isEmpty() ? QString() : RoundToKindStr(3, StrToFloatDef0(v)));
        }
        // Keeps the pool row p with the visible row. StoreCell() and the calculation find their
        // target through this link, because the two row numbers differ on most levels.
        SetStaffLink(MainGrid, n, PoolGrid->GetCells(3, p), p, nodeSum);
    }
    MainGrid->SetRowCount(std::max(28, n + 1));
    MainGrid->EndUpdate();
    Levels.Node = NodeID;
    Levels.ListMode = ListMode;
    tbList->setEnabled(n > 0);
    // The remembered cell has to belong to the new level: a row number kept from the old one would
    // now be linked to a different staff member.
    m_lastRow = 1;
    m_lastCol = MainGrid->Col();
}

void TfrmQueryPersonalSalaryInput::enterRow(int Row)
{
    StoreEditedCell();
    StaffLevelDown(this, Levels, Row, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQueryPersonalSalaryInput::LevelUp()
{
    StoreEditedCell();
    StaffLevelUp(this, Levels, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQueryPersonalSalaryInput::tbListClick()
{
    StoreEditedCell();
    StaffListToggle(this, Levels, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

// Copies one visible cell to the pool and sets Changed when the text differs. Class and blank
// rows, columns outside Cols, columns that take no input and a read-only grid are passed over, so
// it may be called for any cell.
void TfrmQueryPersonalSalaryInput::StoreCell(int Col, int Row)
{
    if (!IsStaffRow(Row) || Col < 0 || Col >= int(Cols.size()) || !Cols[size_t(Col)].Editable() || MainGrid->ReadOnly())
        return;
    const int p = PoolRowOf(Row);
    const QString text = MainGrid->Cells(Col, Row);
    if (PoolGrid->GetCells(PoolColOfEntryCol(Col), p) != text) {
        PoolGrid->SetCells(PoolColOfEntryCol(Col), p, text);
        Changed = true;
    }
}

void TfrmQueryPersonalSalaryInput::selectCell(int Col, int Row)
{
    StoreCell(m_lastCol, m_lastRow);
    // Moving within a row only stores the cell. The calculation waits until the row is left,
    // because it asks the server for each formula column.
    if (Row != m_lastRow)
        CalcSalaryRow(m_lastRow);
    m_lastCol = Col;
    m_lastRow = Row;
}

// Brings the current row fully up to date, input and formulas. Needed before the grid is rebuilt
// or the pool is saved, as the cell still being edited has not been left and so has not passed
// through selectCell().
void TfrmQueryPersonalSalaryInput::StoreEditedCell()
{
    StoreCell(MainGrid->Col(), MainGrid->Row());
    CalcSalaryRow(MainGrid->Row());
}

// Fetches the SQL text of each formula column, keyed by column index. A column whose text can't be
// fetched is left out of the map, and the others are still read.
TExpressions TfrmQueryPersonalSalaryInput::ReadExpressions()
{
    TExpressions out;
    for (size_t c = 0; c < Cols.size(); ++c) {
        if (!Cols[c].Formula || !DataModule1)
            continue;
        int r = -1;
        if (!DataModule1->TryCall(disp::GetSalaryFormulaSQL, GetOperatorID(), ::GetCompanyID(), Cols[c].Field, Var(r)) || r < 0)
            continue;
        SQLDataSet->Close();
        // SQLDataSet is shared with the evaluator in CalcSalaryRow(), which uses another provider,
        // so each user sets the provider before opening and closes the set afterwards.
        SQLDataSet->ProviderName = QStringLiteral("QueryProvider");
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(SQLDataSet) && !SQLDataSet->IsEmpty() && SQLDataSet->FieldCount() > 0) {
            SQLDataSet->First();
            out.insert(int(c), SQLDataSet->Fields(0)->AsString());
        }
        SQLDataSet->Close();
    }
    return out;
}

// Works out one staff row with expressions and an order read beforehand, so a loop over many rows
// fetches them only once. The visible cells are the input; results are written both to the grid
// and to the pool.
void TfrmQueryPersonalSalaryInput::CalcSalaryRow(int Row, const TExpressions& Expr, const std::vector<int>& Order)
{
    if (!IsStaffRow(Row))
        return;
    std::vector<QString> cells(Cols.size());
    for (size_t c = 0; c < Cols.size(); ++c)
        cells[c] = MainGrid->Cells(int(c), Row);
    // Runs one expression on the server. A failed call or an empty result gives nullopt, which
    // keeps "no value" apart from a true 0.
    const auto eval = [this](const QString& Sql) -> std::optional<double> {
        int r = -1;
        if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, Sql, Var(r)) || r < 0)
            return std::nullopt;
        SQLDataSet->Close();
        SQLDataSet->ProviderName = QStringLiteral("SQLProvider");
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
        std::optional<double> v;
        if (DataModule1->TryOpen(SQLDataSet) && !SQLDataSet->IsEmpty() && SQLDataSet->FieldCount() > 0) {
            SQLDataSet->First();
            v = SQLDataSet->Fields(0)->AsFloat();
        }
        SQLDataSet->Close();
        return v;
    };
    // The namespace is spelled out because the member functions of the same name would otherwise
    // hide this one.
    salaryrules::CalcSalaryRow(Cols, Order, cells, Expr, eval, SumDecimals);
    const int p = PoolRowOf(Row);
    // Starts at the salary items; name, account and basic wage are never written back. Unchanged
    // cells are skipped.
    for (size_t c = 6; c < Cols.size(); ++c) {
        if (cells[c] == MainGrid->Cells(int(c), Row))
            continue;
        MainGrid->SetCells(int(c), Row, cells[c]);
        PoolGrid->SetCells(PoolColOfEntryCol(int(c)), p, cells[c]);
    }
}

// For a single row: reads the formulas anew and passes them on. The row test comes first so that
// blank and class rows cost no server calls.
void TfrmQueryPersonalSalaryInput::CalcSalaryRow(int Row)
{
    if (!IsStaffRow(Row))
        return;
    const TExpressions expr = ReadExpressions();
    CalcSalaryRow(Row, expr, CalcOrder(Cols, expr));
}

void TfrmQueryPersonalSalaryInput::tbCalcClick()
{
    // Storing the open cell is enough here, since the loop below calculates its row along with the
    // others.
    StoreCell(MainGrid->Col(), MainGrid->Row());
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const TExpressions expr = ReadExpressions();
    const std::vector<int> order = CalcOrder(Cols, expr);
    MainGrid->BeginUpdate();
    // Goes over the rows on display, so staff of other levels are not calculated. Class and blank
    // rows are turned away inside CalcSalaryRow().
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        CalcSalaryRow(r, expr, order);
    MainGrid->EndUpdate();
    QGuiApplication::restoreOverrideCursor();
}

// Sets the input items of the staff rows on display to 0, in grid and pool alike, and then
// calculates each row again so that its formula columns follow.
void TfrmQueryPersonalSalaryInput::tbClearClick()
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const TExpressions expr = ReadExpressions();
    const std::vector<int> order = CalcOrder(Cols, expr);
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (!IsStaffRow(r))
            continue;
        const int p = PoolRowOf(r);
        for (int s = 0; s < kSlotCount; ++s) {
            const int c = Slots.Cols[size_t(s)];
            // Skips slots without a column or a name, and formula columns, which get their value
            // from the calculation below.
            if (c <= 0 || Slots.Names[size_t(s)].isEmpty() || Cols[size_t(c)].Formula)
                continue;
            MainGrid->SetCells(c, r, QStringLiteral("0"));
            PoolGrid->SetCells(PoolColOfEntryCol(c), p, QStringLiteral("0"));
        }
        CalcSalaryRow(r, expr, order);
    }
    QGuiApplication::restoreOverrideCursor();
}

// Writes every staff row of the pool, including those of levels not on display, and returns
// whether all were accepted. It is refused when the rows were not loaded, since an empty pool says
// nothing about the stored data.
bool TfrmQueryPersonalSalaryInput::SaveRows()
{
    StoreEditedCell();
    if (!DataModule1 || !RowsLoaded) {
        ShowMsg(QStringLiteral("提示"), kSaveFailed, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    // The general text holds unless the item check below replaces it with a more exact one.
    QString message = kSaveFailed;
    const int gross = ColumnOfKind(Cols, ckGross), deduct = ColumnOfKind(Cols, ckDeductTotal), net = ColumnOfKind(Cols, ckNet);
    const bool saved = RunInSaveGroup([&] {
        // The slots are sent by position: they must still be the server's items.
        TSalaryItems now;
        QStringList mine;
        for (const QString& n : Slots.Names)
            if (!n.isEmpty())
                mine << n;
        if (!ReadSalaryItems(now))
            return false;
        // The comparison covers order as well as names: A, B against B, A is a mismatch, because
        // each amount would then land under the other item.
        if (SlotNamesOf(now) != mine) {
            message = kItemsChanged;
            return false;
        }
        for (int p = 1; p < PoolGrid->RowCount(); ++p) {
            const QString self = PoolGrid->GetCells(3, p).trimmed();
            bool isInt = false;
            const int nodeSum = PoolGrid->GetCells(5, p).trimmed().toInt(&isInt);
            // Only rows with a numeric count of 0 or less are staff. A count of 3 is a class; an
            // empty or non-numeric count is treated as 1 and skipped as well.
            if (self.isEmpty() || (isInt ? nodeSum : 1) >= 1)
                continue;
            // A total that has no column comes in as a negative index and is sent as 0.
            const auto pool = [&](int c) { return c >= 0 ? StrToFloatDef0(PoolGrid->GetCells(PoolColOfEntryCol(c), p)) : 0.0; };
            // The call below takes v[0] to v[29], so the vector must hold at least 30 values, in
            // slot order.
            const QVariantList v = SaveVector(Slots, [&](int c) { return PoolGrid->GetCells(PoolColOfEntryCol(c), p); });
            int r = -1;
            if (!DataModule1->TryCall(disp::SaveSalaryRow, GetOperatorID(), ::GetCompanyID(), Year, Month, self, pool(gross), pool(deduct),
                                      pool(net), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                                      v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25], v[26], v[27],
                                      v[28], v[29], Var(r))
                || r < 0)
                return false;
        }
        return true;
    });
    // The message only once the group is over: no dialog while the account set is held.
    if (!saved)
        ShowMsg(QStringLiteral("提示"), message, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    return saved;
}

void TfrmQueryPersonalSalaryInput::tbSaveClick(bool Pressed)
{
    if (!SaveRows())
        return;
    // LoadData() returns to the top level, so the place is noted first and restored after it.
    // Loading again shows what the server now holds and resets Changed.
    const QString node = Levels.Node;
    const bool list = Levels.ListMode;
    LoadData();
    ShowLevel(node, list);
    // The message appears only when the caller passes true, as the toolbar button does.
    if (Pressed)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("保存完毕！"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
}

void TfrmQueryPersonalSalaryInput::closeEvent(QCloseEvent* e)
{
    // Comes before the test of Changed, so that a value still in the cell editor counts as unsaved
    // input.
    StoreEditedCell();
    if (Changed) {
        const TAnswer a = AskYesNoCancel(QStringLiteral("提示"), kAskSave, QString(), QStringLiteral("info"));
        // Cancel keeps the window open with its edits; returning here also keeps the base class
        // from handling the close.
        if (a == TAnswer::Cancel) {
            e->ignore();
            return;
        }
        if (a == TAnswer::Yes) {
            // The form closes whatever the save answered: the refusal has been shown.
            if (SaveRows())
                Changed = false;
        }
        Changed = false;
    }
    TfrmBaseQueryForm::closeEvent(e);
}

void TfrmQueryPersonalSalaryInput::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape goes up one level and is not passed on to the base form.
        LevelUp();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

// ---------------------------------------------------------------- the row editor

int ShowEditSalarySetup(TfrmQueryPersonalSalaryInput* Form)
{
    TStringExGrid* entry = Form->MainGrid;
    QDialog d(Form);
    d.setObjectName(QStringLiteral("frmEditSalarySetup"));
    d.setWindowTitle(QStringLiteral("编辑工资"));
    auto* root = new QVBoxLayout(&d);
    auto* grid = new TStringExGrid(&d);
    grid->setObjectName(QStringLiteral("ModifyGrid"));
    grid->SetOptions((grid->Options() | goEditing | goAlwaysShowEditor) & ~TGridOptions(goRowSelect));
    root->addWidget(grid);
    auto* row = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, &d);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so Enter could trigger whichever has the
        // focus; with this off, OK stays the default button.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    QPushButton* up = button("btnDown", QStringLiteral("上一条"));
    QPushButton* down = button("btnUp", QStringLiteral("下一条"));
    row->addStretch();
    QPushButton* ok = button("btnOk", QStringLiteral("确定"));
    ok->setDefault(true);
    QPushButton* cancel = button("btnCancel", QStringLiteral("取消"));
    root->addLayout(row);
    // Entry columns that take input, in slot order. Line i + 1 of the dialog belongs to column
    // cols[i]: if cols is 6, 8, the second line edits column 8.
    std::vector<int> cols;
    for (int s = 0; s < kSlotCount; ++s) {
        const int c = Form->Slots.Cols[size_t(s)];
        if (c > 0 && !Form->Slots.Names[size_t(s)].isEmpty() && !Form->Cols[size_t(c)].Formula)
            cols.push_back(c);
    }
    grid->InitColumns(2, {}, {QStringLiteral("职员姓名"), QString()});
    grid->SetColWidths(1, 100);
    grid->SetRowCount(int(cols.size()) + 1);
    grid->GridCols()->Items(0)->SetReadOnly(true);
    const bool offline = !OnlineMode();
    grid->SetReadOnly(offline);
    ok->setEnabled(!offline);
    const auto show = [&] {
        const int r = entry->Row();
        // The heading of the value column shows the name of the staff member being edited.
        grid->GridCols()->Items(1)->SetCaption(entry->Cells(3, r));
        for (size_t i = 0; i < cols.size(); ++i) {
            grid->SetCells(0, int(i) + 1, Form->Cols[size_t(cols[i])].Caption);
            grid->SetCells(1, int(i) + 1, entry->Cells(cols[i], r));
        }
    };
    const auto store = [&] {
        const int r = entry->Row();
        for (size_t i = 0; i < cols.size(); ++i) {
            entry->SetCells(cols[i], r, grid->Cells(1, int(i) + 1));
            // StoreCell() reads the text from the entry grid, so the cell there must be set first;
            // it then carries the value to the pool and marks the change.
            Form->StoreCell(cols[i], r);
        }
    };
    // The next staff member above or below, class rows skipped.
    const auto move = [&](int step) {
        store();
        for (int r = entry->Row() + step; r >= 1 && r < entry->RowCount(); r += step) {
            if (Form->IsStaffRow(r)) {
                // Done before SetRow(), while Row() still names the staff row being left, so its
                // formulas take in the values just stored.
                Form->CalcSalaryRow(entry->Row());
                entry->SetRow(r);
                show();
                return;
            }
            // A row without a pool row is blank filler, so there is nobody further on and the
            // dialog stays where it is. A class row does have a pool row and is stepped over: from
            // row 2, with a class in row 3, the next stop is row 4.
            if (Form->PoolRowOf(r) <= 0)
                return;
        }
    };
    QObject::connect(up, &QPushButton::clicked, &d, [&] { move(-1); });
    QObject::connect(down, &QPushButton::clicked, &d, [&] { move(1); });
    QObject::connect(ok, &QPushButton::clicked, &d, [&] {
        store();
        d.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    show();
    d.resize(320, 420);
    // A scripted answer can stand in for running the dialog; d.exec() is only called from this
    // lambda.
    const QVariant a = seam::askModal({QStringLiteral("TfrmEditSalarySetup"), d.windowTitle(), QString(), QString(), QString(), {}},
                                      [&]() -> QVariant { return d.exec(); });
    return a.toInt();
}

// Returns false only when the month dialog is cancelled. After a failed copy, which
// PrepareSalaryMonth() has already reported, no form opens but the result is still true.
bool ShowQueryPersonalSalaryInput(int RightID)
{
    QString year, month, toYear, toMonth;
    if (SelectSalaryMonth(year, month, toYear, 1, toMonth) != 1)
        return false;
    if (!PrepareSalaryMonth(year, month))
        return true;
    auto* f = new TfrmQueryPersonalSalaryInput;
    // Values are captured by copy, as the local strings end with this function.
    ShowOpenedQueryForm(f, [f, RightID, year, month, toYear, toMonth] {
        f->ModuleID = RightID;
        f->Opened = true;
        f->ApplyAccessMode();
        // The period has to be set before BuildColumns(), which puts year and month in the
        // caption, and before LoadData(), which reads the rows by it.
        f->Year = year;
        f->Month = month;
        f->ToYear = toYear;
        f->ToMonth = toMonth;
        f->LoadClassTree(kRoot, QLatin1Char('E'), QString());
        QCoreApplication::processEvents();
        f->BuildColumns();
        f->LoadData();
        return true;
    });
    return true;
}
