/*
 * Edits staff salaries on top of an in-memory pool. LoadData copies the staff records into
 * PoolGrid, and ShowLevel draws one level of the staff tree from it, linking the grid rows back to
 * their pool rows. Typed salaries live in the visible grid until StoreCell moves them to the pool,
 * so that has to happen before the grid is redrawn, saved or closed. SaveRows then sends the pool,
 * not the grid, to the server, and Changed records whether the pool holds something unsaved.
 */
#include "uQueryBaseSalarySet.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSalaryShared.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QCoreApplication>
#include <QTreeWidget>

using namespace salaryrules;

namespace {

const QString kRoot = QStringLiteral("00000");
// Column numbers of PoolGrid, not of the visible grid. They must agree with the order in which
// FillStaffPool pushes its cells.
enum { pSelf = 3, pNodeSum = 5, pParent = 6, pBase = 18 };
const QString kSaveFailed = QStringLiteral("保存数据失败，请检查网络是否正常！");


} // namespace

TfrmQueryBaseSalarySet::TfrmQueryBaseSalarySet()
{
    setObjectName(QStringLiteral("frmQueryBaseSalarySet"));
    FormTitle = QStringLiteral("基本工资录入");
    QueryOptions = 0;
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    tbSave->ShowAs(QStringLiteral("保存"));
    tbList->ShowAs(QStringLiteral("列表"));
    // Drops whatever connections already lead from this action to the form, so that a click runs
    // the handler connected next and nothing besides it.
    disconnect(tbList, nullptr, this, nullptr);
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { SaveRows(true); });
    connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        if (!n)
            return;
        const QString id = NodeRec(n).SelfID.trimmed();
        if (id.isEmpty())
            return;
        // ShowLevel clears the grid, so the salary still in the current cell has to reach the pool
        // first.
        StoreCell(MainGrid->Col(), MainGrid->Row());
        Levels.Select(id);
        ShowLevel(id, false);
    });
    MainGrid->SetOptions((MainGrid->Options() | goEditing | goAlwaysShowEditor) & ~TGridOptions(goRowSelect));
    // The grid reports the cell being entered, while the one to store is the cell being left;
    // m_lastCol and m_lastRow remember it. A move within the same cell stores nothing.
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool&) {
        if (m_lastCol == cBase && (ACol != m_lastCol || ARow != m_lastRow))
            StoreCell(m_lastCol, m_lastRow);
        m_lastCol = ACol;
        m_lastRow = ARow;
    };
    // The column is editable as a whole, so typing on rows that are not staff members is stopped
    // here by blanking the character.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (!isStaffRow(MainGrid->Row()))
            Key = QChar();
    };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return;
        const int row = MainGrid->Row();
        if (!isStaffRow(row)) {
            enterRow(row);
            // On a staff row Enter moves down to the next salary, provided the next row is linked
            // to the pool. On the last linked row Key is left as it was.
            Key = 0;
        } else if (PoolRowOfLink(MainGrid, row + 1) > 0) {
            MainGrid->SetRow(row + 1);
            Key = 0;
        }
    };
    MainGrid->OnDblClick = [this] { enterRow(MainGrid->Row()); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int, int Y) {
        if (Button == Qt::RightButton && Y > MainGrid->RowHeights(0))
            LevelUp();
    };
    // An empty pool from the start lets StoreCell, SaveRows and closeEvent use the pointer without
    // a null check, even if loading fails.
    PoolGrid = std::make_unique<TStringExGridCore>();
    resize(1100, 620);
}

TfrmQueryBaseSalarySet::~TfrmQueryBaseSalarySet() = default;

void TfrmQueryBaseSalarySet::BuildColumns()
{
    const QStringList caps{QStringLiteral("序号"),     QStringLiteral("职员编号"), QStringLiteral("职员全名"), QStringLiteral("所属部门"),
                           QStringLiteral("性别"),     QStringLiteral("学历"),     QStringLiteral("出生日期"), QStringLiteral("入职日期"),
                           QStringLiteral("电话"),     QStringLiteral("移动电话"), QStringLiteral("电子邮件"), QStringLiteral("地址"),
                           QStringLiteral("备注"),     QStringLiteral("离职"),     QStringLiteral("基本工资")};
    MainGrid->ClearData();
    MainGrid->InitColumns(cColumns, {}, caps);
    MainGrid->SetCells(0, 0, caps[cNo]);
    for (int c = 0; c < cColumns; ++c) {
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c));
        col->SetReadOnly(c != cBase);
        col->Width = c == cNo ? 50 : c == cAddress || c == cMemo ? 140 : 90;
    }
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cBase))->SetDataTypePro(dpCurrency);
    MainGrid->SetColColor(cBase, Qt::white);
    MainGrid->SetCreateLinkGrid(true);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
}

bool TfrmQueryBaseSalarySet::LoadData()
{
    if (!LoadStaffTree(BasicDataSet)) {
        MainGrid->ClearData();
        return false;
    }
    // The dataset can be closed right after this, since levels, edits and saving work from the
    // pool alone.
    FillStaffPool();
    BasicDataSet->Close();
    ShowLevel(kRoot, false);
    return true;
}

void TfrmQueryBaseSalarySet::FillStaffPool()
{
    auto pool = std::make_unique<TStringExGridCore>();
    pool->SetColCount(20);
    // Sized for the header row plus every record, then cut to the rows used: 10 records with 3
    // skipped start at 11 rows and end at 8. Two rows is the minimum; with no staff the spare row
    // has a blank SelfID and SaveRows passes over it.
    pool->SetRowCount(std::max(2, BasicDataSet->RecordCount() + 1));
    // The order here fixes the pool columns. Seven cells precede these, so BranchName lands in 7
    // and BasicWage in 7 + 11 = 18, which is pBase. Inserting a field earlier shifts pBase, the 17
    // read for Abdicate and the + 4 offset in ShowLevel.
    static const char* const fields[] = {"BranchName", "Sex", "Learning", "BirthDay", "WorkDate", "TelePhone", "MovePhone",
                                          "Email",      "Address", "Memo", "Abdicate", "BasicWage"};
    const auto text = [this](const char* f) {
        TField* x = BasicDataSet->FindField(QString::fromLatin1(f));
        return x && !x->IsNull() ? x->AsString() : QString();
    };
    int n = 0;
    for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next()) {
        if (StrToIntDef0(text("Abdicate")) != 0)
            continue;
        ++n;
        std::vector<QString> cells{QString::number(n), text("CodeName"), text("LongName"), text("SelfID"), text("ParentIndexID"),
                                   text("NodeSum"), text("ParentID")};
        for (const char* f : fields)
            cells.push_back(text(f));
        pool->SetRowTexts(n, std::move(cells));
    }
    pool->SetRowCount(std::max(2, n + 1));
    PoolGrid = std::move(pool);
}

bool TfrmQueryBaseSalarySet::isStaffRow(int Row) const { return IsStaffLinkRow(MainGrid, Row); }

void TfrmQueryBaseSalarySet::ShowLevel(const QString& NodeID, bool ListMode)
{
    // The values stay in the pool and a later save stores them: the changed flag survives the
    // move, so closing still asks.
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    if (TStringExGridCore* l = MainGrid->LinkGrid())
        l->ClearData();
    int n = 0;
    // p is the row in the pool and n the row on screen; they differ as soon as a level shows a
    // part of the staff.
    for (int p : LevelRows(*PoolGrid, NodeID, ListMode)) {
        ++n;
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        const int nodeSum = StrToIntDef0(PoolGrid->GetCells(pNodeSum, p));
        MainGrid->SetCells(cNo, n, QString::number(n) + (nodeSum > 0 ? QStringLiteral(" ↓") : QString()));
        MainGrid->SetCells(cCode, n, PoolGrid->GetCells(1, p));
        MainGrid->SetCells(cName, n, PoolGrid->GetCells(2, p));
        // Columns cBranch to cMemo run parallel in both grids, four apart: cBranch is 3 here and 7
        // in the pool, cMemo 12 here and 16 there.
        for (int c = cBranch; c <= cMemo; ++c)
            MainGrid->SetCells(c, n, PoolGrid->GetCells(c + 4, p));
        MainGrid->SetCells(cLeft, n, StrToIntDef0(PoolGrid->GetCells(17, p)) != 0 ? QStringLiteral("离职") : QStringLiteral("在职"));
        // A row with subordinate nodes carries no salary of its own and stays blank.
        MainGrid->SetCells(cBase, n, nodeSum > 0 ? QString() : RoundToKindStr(3, StrToFloatDef0(PoolGrid->GetCells(pBase, p))));
        SetStaffLink(MainGrid, n, PoolGrid->GetCells(pSelf, p), p, nodeSum);
    }
    MainGrid->SetRowCount(std::max(28, n + 1));
    MainGrid->EndUpdate();
    // The first page's names, dates and codes are shown whole.
    MainGrid->WidenColumnsToCells(MainGrid->FixedRows(), MainGrid->FixedRows() + 40);
    Levels.Node = NodeID;
    Levels.ListMode = ListMode;
    // In list mode the button stays enabled even when nothing is listed, or there would be no way
    // to toggle back with it.
    tbList->setEnabled(n > 0 || ListMode);
    // The remembered cell belonged to the previous level; left alone, the next selection could
    // store from a row that now shows someone else.
    m_lastRow = 1;
    m_lastCol = MainGrid->Col();
}

void TfrmQueryBaseSalarySet::enterRow(int Row)
{
    StaffLevelDown(this, Levels, Row, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQueryBaseSalarySet::LevelUp()
{
    // Stored first because the callback redraws the grid through ShowLevel.
    StoreCell(MainGrid->Col(), MainGrid->Row());
    StaffLevelUp(this, Levels, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQueryBaseSalarySet::tbListClick()
{
    StoreCell(MainGrid->Col(), MainGrid->Row());
    StaffListToggle(this, Levels, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQueryBaseSalarySet::StoreCell(int Col, int Row)
{
    if (Col != cBase || !isStaffRow(Row))
        return;
    const int p = PoolRowOfLink(MainGrid, Row);
    const QString text = MainGrid->Cells(cBase, Row);
    // The pool starts with the server's text and the grid shows it rounded, so the two are
    // compared in rounded form; otherwise merely leaving a cell could count as an edit. A blank
    // pool salary is always filled and sets Changed.
    if (RoundToKindStr(3, StrToFloatDef0(PoolGrid->GetCells(pBase, p))) != text || PoolGrid->GetCells(pBase, p).isEmpty()) {
        PoolGrid->SetCells(pBase, p, text);
        Changed = true;
    }
}

bool TfrmQueryBaseSalarySet::SaveRows(bool Pressed)
{
    StoreCell(MainGrid->Col(), MainGrid->Row());
    const bool saved = RunInSaveGroup([&] {
        for (int p = 1; p < PoolGrid->RowCount(); ++p) {
            const QString self = PoolGrid->GetCells(pSelf, p).trimmed();
            bool isInt = false;
            const int nodeSum = PoolGrid->GetCells(pNodeSum, p).trimmed().toInt(&isInt);
            // Rows with children are not saved. NodeSum "0" is saved and "3" skipped; a blank or
            // non-numeric NodeSum counts as 1 and is skipped too.
            if (self.isEmpty() || (isInt ? nodeSum : 1) > 0)
                continue;
            // Starting at -1 makes a call that leaves r untouched count as failed. The first
            // failure ends the loop and reports false to the save group.
            int r = -1;
            if (!DataModule1->TryCall(disp::SaveBaseSalary, GetOperatorID(), ::GetCompanyID(), self,
                                      StrToFloatDef0(PoolGrid->GetCells(pBase, p)), Var(r))
                || r < 0)
                return false;
        }
        return true;
    });
    // Shown once the group is over: nothing is held while the message waits.
    if (!saved) {
        ShowMsg(QStringLiteral("提示"), kSaveFailed, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    Changed = false;
    if (Pressed)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("基本工资数据保存成功，您可以在工资数据录入中输入其它工资项！"), QStringLiteral("myok"), QString(),
                QStringLiteral("warning"));
    return true;
}

void TfrmQueryBaseSalarySet::closeEvent(QCloseEvent* e)
{
    // Brings in a salary still in the current cell, so that it counts towards Changed before the
    // question is decided.
    StoreCell(MainGrid->Col(), MainGrid->Row());
    if (Changed) {
        const TAnswer a = AskYesNoCancel(QStringLiteral("提示"),
                                         QStringLiteral("你录入的数据还未保存，请确定是否保存数据？") + QLatin1Char('\r')
                                             + QStringLiteral("[是] 保存退出，[否] 不保存退出。"),
                                         QString(), QStringLiteral("info"));
        if (a == TAnswer::Cancel) {
            e->ignore();
            return;
        }
        if (a == TAnswer::Yes)
            SaveRows(false);
        Changed = false;
    }
    TfrmBaseQueryForm::closeEvent(e);
}

void TfrmQueryBaseSalarySet::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        LevelUp();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

int ShowQueryBaseSalarySet(int RightID)
{
    auto* f = new TfrmQueryBaseSalarySet;
    ShowOpenedQueryForm(f, [f, RightID] {
        f->ModuleID = RightID;
        f->Opened = true;
        f->LoadClassTree(kRoot, QLatin1Char('E'), QString());
        // The columns must exist before a stored layout is applied to them and before rows are
        // filled in. LoadData's answer is not used, so the form also opens, with an empty grid,
        // when the staff cannot be read.
        f->BuildColumns();
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        f->LoadData();
        return true;
    });
    return 1;
}
