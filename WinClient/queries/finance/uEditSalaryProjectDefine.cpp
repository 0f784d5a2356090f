/*
 * Runs the modal dialog that maintains salary items on one tab and their calculation formulas on
 * the other. ShowSalaryProjectDefine sizes the grids, loads both lists and runs the dialog; the
 * add and edit actions open smaller dialogs that write back into the owner's grids. Changes to the
 * lists go to the server through DataModule1 first, and the affected rows are patched in place
 * only after a non-negative result. CurrentItemRow and FormulaRow hold the row each tab's buttons
 * act on, while Block records whether a judgement started in the formula editor still has to be
 * ended before the formula can be checked.
 */
#include "uReadablePalette.h"
#include "uEditSalaryProjectDefine.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uSalaryShared.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace salaryrules;

namespace {

// Columns of ProjietGrid. cFixed holds the item's CanModify value, so its sense is reversed: 0
// marks a fixed item and anything else one that may be changed. The other two grids have their own
// two-column layout and don't use these names.
enum { cPos = 0, cName = 1, cType = 2, cState = 3, cFixed = 4 };

// Shows a one-button message. Success notices such as the one after saving a formula also go
// through here, so a call to it doesn't imply a failure.
void warn(const QString& Text)
{
    ShowMsg(QStringLiteral("提示"), Text, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
}

// The client's date as text, passed along when an item is added or saved.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Whether the select finds a row: the name enters only as a quoted text.
bool nameTaken(const QString& Table, const QString& Name)
{
    // Doubling each quote keeps the name within its SQL literal: a'b is sent as a''b.
    QString quoted = Name;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    int r = -1;
    // The two-argument arg() fills both markers in one pass, so a name that itself contains %1 or
    // %2 isn't expanded again. Chained arg() calls would lose that.
    return DataModule1
           && DataModule1->TryCall(disp::ExecSQL,
                                   QStringLiteral("Select ItemName From %1 where DeleteFlag=0 and rtrim(ItemName)= '%2'").arg(Table, quoted),
                                   Var(r))
           && r >= 0;
}

// Makes a server call that takes a single argument after the operator and company. The server's
// own code is returned when the call goes through; without a data module, or when the call fails,
// the result is -99, so callers need only test for a negative value.
int call(int Disp, const QVariant& a)
{
    int r = -1;
    if (!DataModule1 || !DataModule1->TryCall(Disp, GetOperatorID(), GetCompanyID(), a, Var(r)))
        return -99;
    return r;
}


// Creates a grid that highlights whole rows, since the dialog's actions work on rows and not on
// cells. The parent owns the grid.
TStringExGrid* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new TStringExGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->SetOptions(g->Options() | goRowSelect);
    return g;
}

} // namespace

// Builds both pages and wires the buttons, but reads nothing from the server and leaves the grids
// without columns. InitGrids and the load methods have to follow before the dialog is shown.
TfrmEditSalaryProjectDefine::TfrmEditSalaryProjectDefine(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmEditSalaryProjectDefine"));
    setWindowTitle(QStringLiteral("工资项目定义"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could trigger one
    // of them. Switching that off means a button acts only when it is pressed itself.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    // Page 工资项目: the item list and its buttons.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* p1 = new QHBoxLayout(TabSheet1);
    ProjietGrid = makeGrid(TabSheet1, "ProjietGrid");
    p1->addWidget(ProjietGrid, 1);
    auto* b1 = new QVBoxLayout;
    btnAdd = button("btnAdd", QStringLiteral("增加"));
    btnEdit = button("btnEdit", QStringLiteral("修改"));
    btnDelete = button("btnDelete", QStringLiteral("删除"));
    btnUp = button("btnUp", QStringLiteral("上移"));
    btnDown = button("btnDown", QStringLiteral("下移"));
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnUp, btnDown})
        b1->addWidget(b);
    b1->addStretch();
    p1->addLayout(b1);
    PageControl1->addTab(TabSheet1, QStringLiteral("工资项目"));

    // Page 计算公式: the formula items, the reference list, the editor and its buttons.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* p2 = new QGridLayout(TabSheet2);
    auto* g1 = new QGroupBox(QString(), TabSheet2);
    g1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1l = new QVBoxLayout(g1);
    FormulaGrid = makeGrid(g1, "FormulaGrid");
    g1l->addWidget(FormulaGrid);
    auto* g1b = new QHBoxLayout;
    BitBtn1 = button("BitBtn1", QStringLiteral("增加"));
    btnDeleteRow = button("btnDeleteRow", QStringLiteral("删除"));
    g1b->addWidget(BitBtn1);
    g1b->addWidget(btnDeleteRow);
    g1l->addLayout(g1b);
    auto* g5 = new QGroupBox(QString(), TabSheet2);
    g5->setObjectName(QStringLiteral("GroupBox5"));
    auto* g5l = new QVBoxLayout(g5);
    SalaryGrid = makeGrid(g5, "SalaryGrid");
    g5l->addWidget(SalaryGrid);
    GroupBox2 = new QGroupBox(QStringLiteral("公式定义："), TabSheet2);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2l = new QVBoxLayout(GroupBox2);
    memDefine = new QPlainTextEdit(GroupBox2);
    memDefine->setObjectName(QStringLiteral("memDefine"));
    memDefine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    g2l->addWidget(memDefine);
    auto* ops = new QGroupBox(QStringLiteral("运算符"), TabSheet2);
    auto* opsl = new QGridLayout(ops);
    struct Op
    {
        const char* name;
        const char* caption;
        const char* text;
    };
    // Object name, caption and inserted text of each operator. Caption and text differ only for
    // multiplication, which shows X but writes *.
    const Op opList[] = {{"btnIncrease", "+", "+"},   {"btnDecrease", "-", "-"},        {"btnRide", "X", "*"},
                         {"btnDivide", "/", "/"},     {"btnGreate", ">", ">"},          {"btnLittle", "<", "<"},
                         {"btnGreateAndEqual", ">=", ">="}, {"btnLittleAndEqual", "<=", "<="}, {"btnNotEqual", "<>", "<>"},
                         {"btnLeft", "(", "("},       {"btnRight", ")", ")"},           {"btnEqual", "=", "="}};
    int k = 0;
    for (const Op& o : opList) {
        QPushButton* b = button(o.name, QString::fromUtf8(o.caption));
        // A string of its own for each button, captured by value: the table and the loop variable
        // are gone by the time a click arrives.
        const QString text = QString::fromUtf8(o.text);
        connect(b, &QPushButton::clicked, this, [this, text] { InsertText(text); });
        // Four buttons to a row: k = 5 gives row 1, column 1, so the twelve operators fill three
        // rows.
        opsl->addWidget(b, k / 4, k % 4);
        ++k;
    }
    auto* ctl = new QGroupBox(QStringLiteral("控制条件"), TabSheet2);
    auto* ctll = new QGridLayout(ctl);
    QPushButton* andB = button("BitBtn18", QStringLiteral("并且"));
    QPushButton* orB = button("BitBtn14", QStringLiteral("或者"));
    btnBegin = button("btnBegin", QStringLiteral("开始判断"));
    btnIf = button("btnIf", QStringLiteral("如果...则..."));
    btnElse = button("btnElse", QStringLiteral("否则..."));
    btnEnd = button("btnEnd", QStringLiteral("结束判断"));
    connect(andB, &QPushButton::clicked, this, [this] { InsertText(QStringLiteral("并且")); });
    connect(orB, &QPushButton::clicked, this, [this] { InsertText(QStringLiteral("或者")); });
    // The early return comes before SetBlock, so a locked editor can't end up with an open block
    // whose opening text was never inserted.
    connect(btnBegin, &QPushButton::clicked, this, [this] {
        if (!memDefine->isEnabled())
            return;
        InsertText(BeginText());
        SetBlock(true);
    });
    connect(btnIf, &QPushButton::clicked, this, [this] { InsertText(IfText()); });
    connect(btnElse, &QPushButton::clicked, this, [this] { InsertText(ElseText()); });
    // Closing the block doesn't depend on the editor being enabled; only the text does. The state
    // can therefore be cleared even when nothing may be typed.
    connect(btnEnd, &QPushButton::clicked, this, [this] {
        if (memDefine->isEnabled())
            InsertText(EndText());
        SetBlock(false);
    });
    ctll->addWidget(andB, 0, 0);
    ctll->addWidget(orB, 0, 1);
    ctll->addWidget(btnBegin, 1, 0);
    ctll->addWidget(btnIf, 1, 1);
    ctll->addWidget(btnElse, 2, 0);
    ctll->addWidget(btnEnd, 2, 1);
    auto* actions = new QHBoxLayout;
    btnCheck = button("btnCheck", QStringLiteral("检测"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnClear = button("btnClear", QStringLiteral("清除"));
    actions->addStretch();
    actions->addWidget(btnCheck);
    actions->addWidget(btnSave);
    actions->addWidget(btnClear);
    p2->addWidget(g1, 0, 0, 2, 1);
    p2->addWidget(GroupBox2, 0, 1);
    p2->addWidget(g5, 0, 2, 2, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(ops);
    tools->addWidget(ctl);
    p2->addLayout(tools, 1, 1);
    p2->addLayout(actions, 2, 1);
    p2->setColumnStretch(1, 2);
    g1->setFixedWidth(200);
    g5->setFixedWidth(200);
    PageControl1->addTab(TabSheet2, QStringLiteral("计算公式"));

    auto* bottom = new QHBoxLayout;
    btnClose = button("btnClose", QStringLiteral("关闭"));
    bottom->addStretch();
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { MoveItem(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveItem(1); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { btnAddFormulaClick(); });
    connect(btnDeleteRow, &QPushButton::clicked, this, [this] { btnDeleteRowClick(); });
    connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Connected only after both tabs exist, because adding the first tab to a QTabWidget already
    // emits currentChanged and would start a load on unprepared grids. Returning to a tab rereads
    // the items, so additions on the first page turn up in the reference list of the second.
    // FormulaGrid isn't reloaded here and keeps its patched rows.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { i == 0 ? LoadItems() : LoadReferenceList(); });
    // The item buttons read CurrentItemRow, not the grid's own row, so it has to follow each
    // selection.
    ProjietGrid->OnSelectCell = [this](int, int Row, bool&) { CurrentItemRow = Row; };
    ProjietGrid->OnDblClick = [this] { btnEditClick(); };
    // An open block belongs to the formula being left, so moving to another row closes it. The
    // comparison needs the previous FormulaRow, which is why the assignment comes last. Loading
    // the newly selected formula is left to OnClick.
    FormulaGrid->OnSelectCell = [this](int, int Row, bool&) {
        if (Row != FormulaRow && Block.Open)
            SetBlock(false);
        FormulaRow = Row;
    };
    FormulaGrid->OnClick = [this] { SelectFormulaRow(FormulaGrid->Row()); };
    // Double-clicking an item writes a reference to it in square brackets, for example [Bonus] for
    // an item named Bonus. The blank row of an empty list is skipped, as it would insert an empty
    // pair of brackets.
    SalaryGrid->OnDblClick = [this] {
        const QString name = SalaryGrid->Cells(1, SalaryGrid->Row()).trimmed();
        if (!name.isEmpty())
            InsertText(QStringLiteral("[") + name + QStringLiteral("]"));
    };
    // The editor starts locked. The formula loaded at opening can be read, but editing begins only
    // once SelectFormulaRow has accepted a row that isn't fixed.
    SetBlock(false);
    setMemoEditable(false);
    resize(900, 560);
}

// Locks or unlocks the formula editor. The widget's enabled state is the one record of this:
// inserting, checking, saving and clearing all test it, so code that changes it elsewhere also
// changes what those actions allow.
void TfrmEditSalaryProjectDefine::setMemoEditable(bool On)
{
    memDefine->setEnabled(On);
    QPalette p = memDefine->palette();
    p.setColor(QPalette::Base, On ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
    memDefine->setPalette(p);
    KeepTextReadable(memDefine);
}

// Sets the block state and brings the four judgement buttons into line with it. The state follows
// the begin and end buttons and changes of row, not the text, so a judgement typed by hand doesn't
// affect it. Change Block.Open only through here, or the buttons will no longer match.
void TfrmEditSalaryProjectDefine::SetBlock(bool Open)
{
    Block.Open = Open;
    btnBegin->setEnabled(Block.BeginEnabled());
    btnIf->setEnabled(Block.IfEnabled());
    btnElse->setEnabled(Block.ElseEnabled());
    btnEnd->setEnabled(Block.EndEnabled());
}

// Gives the three grids their columns and their smallest size. It has to run before any load
// method, since those write cells by column number.
void TfrmEditSalaryProjectDefine::InitGrids()
{
    ProjietGrid->InitColumns(5, {}, {QStringLiteral("位置"), QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("状态"),
                                     QStringLiteral("是否固定项")});
    ProjietGrid->SetCells(0, 0, QStringLiteral("位置"));
    // Width 0 hides the cFixed column while its value stays readable for the edit, delete and move
    // checks.
    const int widths[] = {40, 120, 120, 120, 0};
    for (int c = 0; c < 5; ++c)
        ProjietGrid->SetColWidths(c, widths[c]);
    // Two rows is the minimum throughout: the header and one data row, which stays blank when the
    // list is empty. Code that acts on a row therefore has to allow for an empty name.
    ProjietGrid->SetRowCount(2);
    FormulaGrid->InitColumns(2, {}, {QString(), QStringLiteral("公式项目")});
    // Column 0 is hidden as well; in FormulaGrid it carries the CanModify value that decides
    // whether a formula may be edited or deleted.
    FormulaGrid->SetColWidths(0, 0);
    FormulaGrid->SetColWidths(1, 150);
    FormulaGrid->SetRowCount(2);
    SalaryGrid->InitColumns(2, {}, {QString(), QStringLiteral("工资项目")});
    SalaryGrid->SetColWidths(0, 0);
    SalaryGrid->SetColWidths(1, 150);
    SalaryGrid->SetRowCount(2);
}

// Rebuilds the item list from the server. When the read fails the method returns before clearing,
// so the rows already shown stay.
void TfrmEditSalaryProjectDefine::LoadItems()
{
    TSalaryItems items;
    if (!ReadSalaryItems(items))
        return;
    ProjietGrid->ClearData();
    int n = 0;
    for (const TSalaryItem& i : items) {
        if (!ShownInItemList(i))
            continue;
        // n counts only the items shown, not those read, so skipped items leave no gaps. Being
        // raised first, it is also the row number, as row 0 is the header: the third shown item
        // goes to row 3 of a grid with 4 rows.
        ++n;
        ProjietGrid->SetRowCount(std::max(2, n + 1));
        ProjietGrid->SetCells(cPos, n, QString::number(i.LabelID));
        ProjietGrid->SetCells(cName, n, i.ItemName);
        ProjietGrid->SetCells(cType, n, ItemTypeText(i));
        ProjietGrid->SetCells(cState, n, ItemStateText(i));
        ProjietGrid->SetCells(cFixed, n, QString::number(i.CanModify));
    }
    // Covers the case where no item is shown: the loop then never sized the grid, and n = 0 gives
    // the minimum of two rows.
    ProjietGrid->SetRowCount(std::max(2, n + 1));
}

// Fills FormulaGrid and shows the first formula. It takes two steps: the server call has to
// succeed with a non-negative result before the dataset is opened through QueryProvider.
// SelectFormulaRow uses the same pair with an item name in place of "0". A failure in either step
// leaves the grid as it was.
void TfrmEditSalaryProjectDefine::LoadFormulaItems()
{
    int r = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenSalaryFormulas, GetOperatorID(), GetCompanyID(), QStringLiteral("0"), Var(r)) || r < 0)
        return;
    TClientDataSet ds(nullptr, QStringLiteral("QueryDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds))
        return;
    FormulaGrid->ClearData();
    int n = 0;
    QString first;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++n;
        FormulaGrid->SetRowCount(std::max(2, n + 1));
        FormulaGrid->SetCells(0, n, ds.FieldByName(QStringLiteral("CanModify"))->AsString());
        FormulaGrid->SetCells(1, n, ds.FieldByName(QStringLiteral("ItemName"))->AsString());
        // Only the first row's text is kept. The others are fetched by SelectFormulaRow when their
        // row is clicked.
        if (n == 1)
            first = ds.FieldByName(QStringLiteral("Formula"))->AsString();
    }
    FormulaGrid->SetRowCount(std::max(2, n + 1));
    memDefine->setPlainText(first);
    // The title is taken from FormulaRow while the text comes from the first record, so the two
    // agree only when FormulaRow is 1, as ShowSalaryProjectDefine sets it before loading.
    GroupBox2->setTitle(QStringLiteral("公式定义：") + FormulaGrid->Cells(1, FormulaRow).trimmed() + QStringLiteral("=..."));
}

// Rebuilds the list of items that can be double-clicked into a formula. It applies a different
// filter from LoadItems, so the two lists need not hold the same items. A failed read keeps the
// old list.
void TfrmEditSalaryProjectDefine::LoadReferenceList()
{
    TSalaryItems items;
    if (!ReadSalaryItems(items))
        return;
    SalaryGrid->ClearData();
    int n = 0;
    for (const TSalaryItem& i : items) {
        if (!ShownInReferenceList(i))
            continue;
        ++n;
        SalaryGrid->SetRowCount(std::max(2, n + 1));
        SalaryGrid->SetCells(1, n, i.ItemName);
    }
    SalaryGrid->SetRowCount(std::max(2, n + 1));
}

// Makes Row the current formula: fetches its text by name, then sets the title and the lock. A
// blank row still becomes FormulaRow, but the editor, title and lock stay as they were.
void TfrmEditSalaryProjectDefine::SelectFormulaRow(int Row)
{
    const QString name = FormulaGrid->Cells(1, Row).trimmed();
    FormulaRow = Row;
    if (name.isEmpty())
        return;
    int r = -1;
    if (DataModule1 && DataModule1->TryCall(disp::OpenSalaryFormulas, GetOperatorID(), GetCompanyID(), name, Var(r)) && r >= 0) {
        TClientDataSet ds(nullptr, QStringLiteral("QueryDataSet"));
        ds.ProviderName = QStringLiteral("QueryProvider");
        ds.RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(&ds) && !ds.IsEmpty()) {
            ds.First();
            memDefine->setPlainText(ds.FieldByName(QStringLiteral("Formula"))->AsString());
        }
    }
    GroupBox2->setTitle(QStringLiteral("公式定义：") + name + QStringLiteral("=..."));
    // Only an exact "0" locks the editor. A blank cell unlocks it, which is what makes a formula
    // just added by ShowFormulaAdd editable without a reload.
    setMemoEditable(FormulaGrid->Cells(0, Row).trimmed() != QLatin1String("0"));
}

// Inserts at the cursor, replacing any selection, and does nothing while the editor is locked. The
// button or grid that was clicked has taken the focus, so it is handed back to let the user go on
// typing.
void TfrmEditSalaryProjectDefine::InsertText(const QString& Text)
{
    if (!memDefine->isEnabled())
        return;
    memDefine->insertPlainText(Text);
    memDefine->setFocus();
}

// Removes a row by moving the later ones up and dropping the last. With rows 1 to 3 holding A, B
// and C, deleting row 1 copies B and C up, blanks row 3 and leaves three rows including the
// header.
void TfrmEditSalaryProjectDefine::DeleteGridRow(TStringExGrid* Grid, int Row)
{
    const int last = Grid->RowCount() - 1;
    if (Grid->RowCount() > 2 && Row < last)
        for (int r = Row; r < last; ++r)
            for (int c = 1; c < Grid->ColCount(); ++c)
                Grid->SetCells(c, r, Grid->Cells(c, r + 1));
    // Blanking comes before shrinking because a grid with a single data row isn't shrunk: there
    // the emptied row itself remains as the blank placeholder.
    for (int c = 0; c < Grid->ColCount(); ++c)
        Grid->SetCells(c, last, QString());
    if (Grid->RowCount() > 2)
        Grid->SetRowCount(Grid->RowCount() - 1);
    // Deleting the last row leaves Row outside the grid, so the selection falls back to the new
    // last row: from row 3 of 4 rows to row 2 of 3.
    Grid->SetRow(std::min(Row, Grid->RowCount() - 1));
}

void TfrmEditSalaryProjectDefine::btnAddClick()
{
    ShowSalaryProjectEdit(this, 1);
}

// Opens the edit dialog unless the item is fixed or in use. A double-click on the grid also ends
// up here, so the checks cover both routes.
void TfrmEditSalaryProjectDefine::btnEditClick()
{
    const int row = CurrentItemRow;
    if (StrToIntDef0(ProjietGrid->Cells(cFixed, row)) == 0) {
        warn(QStringLiteral("固定项,不能修改!"));
        return;
    }
    // The displayed text is the test. LoadItems fills this column from ItemStateText, so its
    // wording has to stay identical to the literal here and in btnDeleteClick, or items in use
    // would pass.
    if (ProjietGrid->Cells(cState, row) == QStringLiteral("在使用")) {
        warn(QStringLiteral("该项目正在使用，不能修改！"));
        return;
    }
    ShowSalaryProjectEdit(this, 2);
}

// Deletes the current item by name. The refusals that need no server come first, then the
// question, then the call; the grid row goes only after the server has accepted.
void TfrmEditSalaryProjectDefine::btnDeleteClick()
{
    const int row = CurrentItemRow;
    const QString name = ProjietGrid->Cells(cName, row).trimmed();
    if (name.isEmpty())
        return;
    if (StrToIntDef0(ProjietGrid->Cells(cFixed, row)) == 0) {
        warn(QStringLiteral("固定项，不能删除！"));
        return;
    }
    if (ProjietGrid->Cells(cState, row) == QStringLiteral("在使用")) {
        warn(QStringLiteral("该项目正在使用，不能删除！"));
        return;
    }
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("确定要删除这一项吗？"), QString(), QStringLiteral("warning")))
        return;
    if (call(disp::DeleteSalaryItem, name) < 0) {
        warn(QStringLiteral("保存数据失败，请检查网络是否正常！"));
        return;
    }
    // The positions stay with the rows, as the server closes them up.
    DeleteGridRow(ProjietGrid, row);
}

// Swaps the current item with its neighbour, -1 for up and 1 for down. Neither a fixed item nor
// the header can take part, so the fixed items keep their places.
void TfrmEditSalaryProjectDefine::MoveItem(int Offset)
{
    const int c = CurrentItemRow, t = c + Offset;
    if (t >= ProjietGrid->RowCount() || t < 0 || ProjietGrid->Cells(cName, c).trimmed().isEmpty())
        return;
    if (StrToIntDef0(ProjietGrid->Cells(cFixed, c)) == 0) {
        warn(QStringLiteral("固定项，不能移动！"));
        return;
    }
    // Row 0 is the header, so moving the first item up gets the same message as moving up against
    // a fixed item.
    if (t == 0 || StrToIntDef0(ProjietGrid->Cells(cFixed, t)) == 0) {
        warn(QStringLiteral("不能移动到固定项之前！"));
        return;
    }
    if (ProjietGrid->Cells(cName, t).trimmed().isEmpty())
        return;
    // The name goes in twice, as old and as new name, so saving doesn't rename the item.
    // ShowSalaryProjectEdit makes the same call with two different names.
    const auto save = [](const QString& name, bool addition, int position) {
        int r = -1;
        return DataModule1->TryCall(disp::SaveSalaryItem, GetOperatorID(), GetCompanyID(), name, name, addition ? 1 : 0, today(), position,
                                    Var(r))
               && r >= 0;
    };
    // Both positions change together or neither does.
    const bool ok = RunInSaveGroup([&] {
        // Each item is saved with the other's position: A at 3 and B at 4 become A at 4 and B at
        // 3. If the first save fails, && skips the second and the group receives false.
        return save(ProjietGrid->Cells(cName, c).trimmed(), ProjietGrid->Cells(cType, c) == QStringLiteral("增项"),
                    StrToIntDef0(ProjietGrid->Cells(cPos, t)))
               && save(ProjietGrid->Cells(cName, t).trimmed(), ProjietGrid->Cells(cType, t) == QStringLiteral("增项"),
                       StrToIntDef0(ProjietGrid->Cells(cPos, c)));
    });
    if (!ok) {
        warn(QStringLiteral("保存数据失败，请检查网络是否正常！"));
        return;
    }
    // cPos isn't swapped, since a row stands for a position and only its contents move. cFixed can
    // stay too, because both rows have already been found to be changeable.
    for (int col : {cName, cType, cState}) {
        const QString a = ProjietGrid->Cells(col, c);
        ProjietGrid->SetCells(col, c, ProjietGrid->Cells(col, t));
        ProjietGrid->SetCells(col, t, a);
    }
    ProjietGrid->SetRow(t);
    // The selection travels with the item, so pressing the same button again moves it one step
    // further.
    CurrentItemRow = t;
}

void TfrmEditSalaryProjectDefine::btnAddFormulaClick()
{
    ShowFormulaAdd(this);
}

// Deletes the current formula on the server and then in the grid. A fixed one is refused before
// the question is asked.
void TfrmEditSalaryProjectDefine::btnDeleteRowClick()
{
    const int row = FormulaRow;
    const QString name = FormulaGrid->Cells(1, row).trimmed();
    if (name.isEmpty())
        return;
    if (FormulaGrid->Cells(0, row).trimmed() == QLatin1String("0")) {
        warn(QStringLiteral("这是固定项，不能删除！"));
        return;
    }
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("确定要删除该项吗？"), QString(), QStringLiteral("warning")))
        return;
    if (call(disp::DeleteSalaryFormula, name) < 0) {
        warn(QStringLiteral("删除数据出错！"));
        return;
    }
    DeleteGridRow(FormulaGrid, row);
    // Another formula now occupies the selected row, so its text, title and lock have to be
    // loaded; otherwise the editor would go on showing the deleted formula.
    SelectFormulaRow(FormulaGrid->Row());
}

// Has the server check the editor's text for the current formula item. An open block is refused
// locally, without a call. Unlike the other calls, where any non-negative result will do, only 0
// passes here, and -1 picks out formulas that contain each other.
bool TfrmEditSalaryProjectDefine::CheckFormula()
{
    if (Block.Open) {
        warn(QStringLiteral("请结束判断！"));
        return false;
    }
    // Starting at -99 keeps a failed call apart from both 0, which means correct, and -1, which
    // has its own message.
    int r = -99;
    const bool called = DataModule1
                        && DataModule1->TryCall(disp::CheckSalaryFormula, GetOperatorID(), GetCompanyID(), memDefine->toPlainText(),
                                                FormulaGrid->Cells(1, FormulaRow), Var(r));
    if (called && r == 0)
        return true;
    warn(called && r == -1 ? QStringLiteral("公式之中不允许互相包含！") : QStringLiteral("公式设置有错误，请仔细检查！"));
    return false;
}

// An empty editor is passed over without any message; CheckFormula reports its own failures, so
// only success is announced here.
void TfrmEditSalaryProjectDefine::btnCheckClick()
{
    if (!memDefine->isEnabled())
        return;
    if (!memDefine->toPlainText().isEmpty() && CheckFormula())
        warn(QStringLiteral("公式正确！"));
    memDefine->setFocus();
}

// Checks the formula and stores it under the current item's name. A blank text skips the check, so
// a formula can be emptied and saved.
void TfrmEditSalaryProjectDefine::btnSaveClick()
{
    if (!memDefine->isEnabled())
        return;
    const QString text = memDefine->toPlainText();
    if (!text.trimmed().isEmpty() && !CheckFormula())
        return;
    int r = -1;
    // Line ends are first reduced to LF and then widened to CR LF. Without the first step an
    // existing CR LF would come out as CR CR LF.
    const QString stored = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveSalaryFormula, GetOperatorID(), GetCompanyID(), FormulaGrid->Cells(1, FormulaRow).trimmed(), stored,
                                 Var(r))
        || r < 0) {
        warn(QStringLiteral("保存数据出错，请检查是否录入完整！"));
        return;
    }
    warn(QStringLiteral("保存成功！"));
}

// Empties the editor only. The stored formula stays until the user saves.
void TfrmEditSalaryProjectDefine::btnClearClick()
{
    if (!memDefine->isEnabled())
        return;
    memDefine->clear();
    memDefine->setFocus();
}

// ---------------------------------------------------------------- 工资项目编辑

bool ShowSalaryProjectEdit(TfrmEditSalaryProjectDefine* Owner, int Mode)
{
    // Works directly on the owner's item grid. Mode 1 adds items, one after another if wanted;
    // mode 2 edits the current row and returns at once when that row is blank. Row and old name
    // are read once at the start and hold for the whole dialog.
    TStringExGrid* items = Owner->ProjietGrid;
    const int row = Owner->CurrentItemRow;
    const QString oldName = items->Cells(cName, row).trimmed();
    if (Mode == 2 && oldName.isEmpty())
        return true;
    // Sent back unchanged when an edit is saved, so renaming an item doesn't move it.
    const int position = StrToIntDef0(items->Cells(cPos, row));
    QDialog d(Owner);
    d.setObjectName(QStringLiteral("frmEditSalaryProject"));
    d.setWindowTitle(QStringLiteral("工资项目编辑"));
    auto* root = new QVBoxLayout(&d);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("项目名称"), &d));
    auto* edtName = new QLineEdit(&d);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(20);
    nameRow->addWidget(edtName);
    root->addLayout(nameRow);
    auto* type = new QGroupBox(QStringLiteral("类型"), &d);
    auto* tl = new QHBoxLayout(type);
    auto* rdbtnAdd = new QRadioButton(QStringLiteral("增项"), type);
    rdbtnAdd->setObjectName(QStringLiteral("rdbtnAdd"));
    auto* rdbtnReduce = new QRadioButton(QStringLiteral("减项"), type);
    rdbtnReduce->setObjectName(QStringLiteral("rdbtnReduce"));
    tl->addWidget(rdbtnAdd);
    tl->addWidget(rdbtnReduce);
    root->addWidget(type);
    auto* buttons = new QHBoxLayout;
    auto* btnOk = new QPushButton(Mode == 1 ? QStringLiteral("增加") : QStringLiteral("确定"), &d);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto* btnClose = new QPushButton(QStringLiteral("关闭"), &d);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    if (Mode == 1) {
        rdbtnAdd->setChecked(true);
    } else {
        edtName->setText(oldName);
        (items->Cells(cType, row) == QStringLiteral("增项") ? rdbtnAdd : rdbtnReduce)->setChecked(true);
    }
    QObject::connect(btnClose, &QPushButton::clicked, &d, &QDialog::reject);
    // Capturing by reference works because the dialog is a local run within this function: no
    // click can arrive after the captured variables are gone.
    QObject::connect(btnOk, &QPushButton::clicked, &d, [&] {
        const QString name = edtName->text().trimmed();
        if (name.isEmpty()) {
            ShowMsg(QStringLiteral("系统提示！"), QStringLiteral("名称不能为空"), QStringLiteral("myok"));
            edtName->setFocus();
            return;
        }
        // An edit that keeps the name skips the lookup, which would find the item itself and
        // refuse a mere change of type.
        if (!(Mode == 2 && name == oldName) && nameTaken(QStringLiteral("AAAAADP"), name)) {
            warn(QStringLiteral("名称不允许重复!"));
            if (Mode == 2)
                edtName->setText(oldName);
            edtName->setFocus();
            return;
        }
        const bool addition = rdbtnAdd->isChecked();
        // A failed call leaves -99, so it gets the general message below and not the one about the
        // limit, which belongs to -1 alone.
        int r = -99;
        if (Mode == 1) {
            DataModule1->TryCall(disp::AddSalaryItem, GetOperatorID(), GetCompanyID(), name, addition ? 1 : 0, 0, GetOperatorID(), today(), 1,
                                 Var(r));
            if (r < 0) {
                warn(r == -1 ? QStringLiteral("超过最大值30项，不能再增加！") : QStringLiteral("保存数据出错，请检查是否录入完整！"));
                return;
            }
            // Reuses the blank placeholder when the list is empty and appends otherwise. With 2
            // rows and no name in row 1, the item goes to row 1; with four items in 5 rows, the
            // grid grows to 6 and the item goes to row 5.
            int n = items->RowCount() - 1;
            if (!items->Cells(cName, 1).trimmed().isEmpty() || n < 1) {
                items->SetRowCount(items->RowCount() + 1);
                n = items->RowCount() - 1;
            }
            // The server numbers the new item after every other.
            items->SetCells(cPos, n, QString::number(n));
            items->SetCells(cName, n, name);
            items->SetCells(cType, n, addition ? QStringLiteral("增项") : QStringLiteral("减项"));
            items->SetCells(cState, n, QStringLiteral("未使用"));
            // A non-zero value marks the new row as changeable. Together with the state text
            // above, it lets the item be edited, deleted or moved without reloading the list.
            items->SetCells(cFixed, n, QStringLiteral("1"));
            items->SetRow(n);
            Owner->CurrentItemRow = n;
            // Adding leaves the dialog open with an empty, focused name field for the next item.
            // The return keeps this mode out of the edit save below.
            edtName->clear();
            edtName->setFocus();
            return;
        }
        // The old name tells the server which item to change, and the new one replaces it.
        DataModule1->TryCall(disp::SaveSalaryItem, GetOperatorID(), GetCompanyID(), oldName, name, addition ? 1 : 0, today(), position, Var(r));
        if (r < 0) {
            warn(QStringLiteral("保存数据出错，请检查是否录入完整！"));
            return;
        }
        items->SetCells(cName, row, name);
        items->SetCells(cType, row, addition ? QStringLiteral("增项") : QStringLiteral("减项"));
        d.accept();
    });
    seam::askModal({QStringLiteral("TfrmEditSalaryProject"), d.windowTitle(), QString(), QString(), QString(), {{QStringLiteral("mode"), Mode}}},
                   [&]() -> QVariant { return d.exec(); });
    return true;
}

// ---------------------------------------------------------------- 增加公式项目

bool ShowFormulaAdd(TfrmEditSalaryProjectDefine* Owner)
{
    // Adds items to FormulaGrid, chosen from the salary items that OfferedAsFormulaItem accepts.
    // The dialog stays open after each addition until the user leaves it.
    TStringExGrid* formulas = Owner->FormulaGrid;
    QDialog d(Owner);
    d.setObjectName(QStringLiteral("frmEditFormulaAdd"));
    d.setWindowTitle(QStringLiteral("增加公式项目"));
    auto* root = new QVBoxLayout(&d);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(QStringLiteral("选择公式项目"), &d));
    auto* cmb = new QComboBox(&d);
    cmb->setObjectName(QStringLiteral("cmbFormulaProject"));
    r1->addWidget(cmb, 1);
    root->addLayout(r1);
    TSalaryItems offer;
    // A failed read just leaves the list empty, and the OK handler then refuses the empty choice.
    if (ReadSalaryItems(offer, 0))
        for (const TSalaryItem& i : offer)
            if (OfferedAsFormulaItem(i))
                cmb->addItem(i.ItemName.trimmed());
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), &d);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("退出"), &d);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    root->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &d, [&] {
        const QString name = cmb->currentText().trimmed();
        if (name.isEmpty()) {
            warn(QStringLiteral("公式项目不能为空!"));
            return;
        }
        // The table asked here isn't the one used when editing items. The name is already that of
        // a salary item, so what counts is whether it is taken among the formulas.
        if (nameTaken(QStringLiteral("AAAAADO"), name)) {
            warn(QStringLiteral("名称不允许重复!"));
            cmb->setFocus();
            return;
        }
        int r = -1;
        if (!DataModule1->TryCall(disp::AddSalaryFormula, GetOperatorID(), GetCompanyID(), name, QString(), 1, Var(r)) || r < 0) {
            warn(QStringLiteral("保存数据出错，请检查是否录入完整！"));
            return;
        }
        // The blank row of an empty list is used first; otherwise one is appended. With three
        // formulas in 4 rows, the last is filled, so the grid grows to 5 and the new formula goes
        // to row 4.
        int n = formulas->RowCount() - 1;
        if (!formulas->Cells(1, n).trimmed().isEmpty()) {
            formulas->SetRowCount(formulas->RowCount() + 1);
            n = formulas->RowCount() - 1;
        }
        // A blank flag isn't "0", so the new formula can be edited and deleted straight away.
        formulas->SetCells(0, n, QString());
        formulas->SetCells(1, n, name);
        // Takes the added item off the list, so it can't be chosen again while the dialog stays
        // open.
        cmb->removeItem(cmb->currentIndex());
    });
    seam::askModal({QStringLiteral("TfrmEditFormulaAdd"), d.windowTitle(), QString(), QString(), QString(), {}},
                   [&]() -> QVariant { return d.exec(); });
    return true;
}

// Creates the dialog, fills it and runs it. The order matters: the grids need their columns before
// any load, and LoadFormulaItems reads FormulaRow for its title. The reference list is left out,
// as switching to the second tab loads it.
int ShowSalaryProjectDefine()
{
    TfrmEditSalaryProjectDefine d(QApplication::activeWindow());
    d.FormulaRow = 1;
    d.InitGrids();
    d.LoadFormulaItems();
    d.PageControl1->setCurrentIndex(0);
    // The first tab is already current in a new dialog, so setting index 0 emits no change signal
    // and the items have to be loaded explicitly.
    d.LoadItems();
    seam::askModal({QStringLiteral("TfrmEditSalaryProjectDefine"), d.windowTitle(), QString(), QString(), QString(), {}},
                   [&]() -> QVariant { return d.exec(); });
    return 1;
}
