/*
 * Builds report expressions as text: a form with a memo takes typed text and inserts operators,
 * fields, variables, tables and function calls at the caret. The pickers are modal forms that
 * return the chosen text; an empty string stands for a cancel, and callers then change nothing. A
 * function with parameters leads from the function picker to the argument form, whose edits can
 * open the expression form again, so the dialogs nest. The free functions at the top read
 * data-list names and fields from the report and compose the call text.
 */
#include "LxExprForm.h"
#include "LxDesignWidgets.h"
#include "LxEdits.h"
#include "LxFunctionCatalog.h"
#include "LxModal.h"
#include "LxReport.h"
#include "uSeams.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Written by ShowCategory whenever a data list is shown, even if the dialog is cancelled later. A
// name the next report lacks falls back to that report's first row.
QString g_lastList;   // the data list the field picker chose last, for the rest of the run

// Connects just the reject side. The caller connects accepted itself, because the picker form must
// first check that something is selected, while the other forms accept at once.
QDialogButtonBox* okCancel(QDialog* d, const QString& ok, const QString& cancel)
{
    auto* b = new QDialogButtonBox(d);
    b->addButton(ok, QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button1"));
    b->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button2"));
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
}

// Falls back to the data set's object name when the display name is empty, and skips an item whose
// name is still blank. Names go out untrimmed, so an exact comparison can find them again.
QStringList LxDataListNames(const TLxReport& report)
{
    QStringList out;
    const TLxDataList* lists = report.DataSets();
    for (int i = 0; lists && i < lists->Count(); ++i) {
        const TLxDataItem* item = lists->Items(i);
        QString name = item->DispName();
        if (name.isEmpty() && item->DataSet())
            name = item->DataSet()->objectName();
        if (!name.trimmed().isEmpty())
            out << name;
    }
    return out;
}

// Tries the list's own lookup first and then the object names, matching the fallback in
// LxDataListNames, so a name taken from a picker can be resolved again. The loop ends at the first
// match because item is part of its condition.
const TLxDataItem* LxFindDataList(const TLxReport& report, const QString& name)
{
    const TLxDataList* lists = report.DataSets();
    const TLxDataItem* item = lists ? lists->FindByName(name) : nullptr;
    for (int i = 0; lists && i < lists->Count() && !item; ++i)
        if (lists->Items(i)->DataSet() && lists->Items(i)->DataSet()->objectName() == name)
            item = lists->Items(i);
    return item;
}

// An unknown name, or an item without a data set, gives an empty list, so callers can fill a box
// from the result without checking it first.
QStringList LxDataListFields(const TLxReport& report, const QString& name)
{
    QStringList out;
    const TLxDataItem* item = LxFindDataList(report, name);
    const TClientDataSet* ds = item ? item->DataSet() : nullptr;
    for (int i = 0; ds && i < ds->FieldCount(); ++i)
        out << ds->Fields(i)->DisplayLabel();
    return out;
}

QString LxBuildCall(const QString& name, const QStringList& args)
{
    // Index of the last argument that is not blank. With "x", " ", "y", "" it ends at 2, so three
    // arguments are kept and the result is Name(x, , y). If all are blank it stays -1 and the
    // result is Name().
    int last = -1;
    for (int i = 0; i < args.size(); ++i)
        if (!args[i].trimmed().isEmpty())
            last = i;
    QStringList used;
    for (int i = 0; i <= last; ++i)
        used << args[i].trimmed();
    if (used.isEmpty())
        return name + QStringLiteral("()");
    // An empty argument in the middle stays empty in its place, so the arguments after it keep
    // their positions.
    return name + QLatin1Char('(') + used.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------------
TLxExprForm::TLxExprForm(TLxReport* report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("表达式生成器"));
    auto* v = new QVBoxLayout(this);
    auto* g1 = new QGroupBox(QStringLiteral("表达式"));
    auto* g1l = new QVBoxLayout(g1);
    ExprMemo = new QPlainTextEdit;
    ExprMemo->setMinimumSize(420, 90);
    g1l->addWidget(ExprMemo);
    v->addWidget(g1);
    auto* g2 = new QGroupBox(QStringLiteral("插入"));
    auto* grid = new QGridLayout(g2);
    const QStringList ops = {"+", "-", "*", "/", "=", "<>", ">", "<", ">=", "<=", "And", "Or", "Not"};
    // Seven buttons fill a row: index 7 goes to row 1, column 0, and the last operator, index 12,
    // to row 1, column 5. The pickers occupy row 2, so there is room for 14 operators before that
    // row has to move.
    for (int i = 0; i < ops.size(); ++i) {
        auto* b = new QToolButton;
        b->setText(ops[i]);
        b->setMinimumWidth(36);
        grid->addWidget(b, i / 7, i % 7);
        connect(b, &QToolButton::clicked, this, [this, op = ops[i]] { InsertOperator(op); });
    }
    auto* pickers = new QHBoxLayout;
    const QString captions[] = {QStringLiteral("数据字段..."), QStringLiteral("变量..."), QStringLiteral("数据表..."),
                                QStringLiteral("函数...")};
    const char* names[] = {"InsDBBtn", "InsVarBtn", "InsTableBtn", "InsFuncBtn"};
    // The captions, the object names and the choice in the handler are all keyed by i, so a new
    // picker or another order has to change the three together.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i]);
        b->setObjectName(QLatin1String(names[i]));
        pickers->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            const QString t = i == 0   ? LxPickField(m_report, this)
                              : i == 1 ? LxPickVariable(m_report, this).trimmed()
                              : i == 2 ? LxPickTable(m_report, this)
                                       : LxPickFunction(m_report, this);
            // A cancelled picker returns an empty string. Inserting it would still delete the text
            // selected in the memo.
            if (!t.isEmpty())
                InsertPicked(t);
        });
    }
    grid->addLayout(pickers, 2, 0, 1, 7);
    v->addWidget(g2);
    auto* buttons = okCancel(this, QStringLiteral("确定&O"), QStringLiteral("取消&C"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
}

void TLxExprForm::InsertOperator(const QString& op)
{
    // The blank goes behind the operator, none in front: "+" after "a" gives "a+ ". A selection is
    // replaced, as insertText removes it first.
    ExprMemo->textCursor().insertText(op + QLatin1Char(' '));
}

void TLxExprForm::InsertPicked(const QString& text)
{
    QTextCursor c = ExprMemo->textCursor();
    // Read before insertText, which drops the selection and moves the cursor. The start of the
    // selection counts, so replacing the whole text adds no leading blank either.
    const bool atStart = c.selectionStart() == 0;
    c.insertText(atStart ? text : QLatin1Char(' ') + text);
    ExprMemo->setTextCursor(c);
}

QString TLxExprForm::Execute(const QString& text)
{
    ExprMemo->setPlainText(text);
    // setPlainText puts the caret at the start; from the end, picked parts continue the given
    // text.
    ExprMemo->moveCursor(QTextCursor::End);
    if (!LxRunDialog(this, QStringLiteral("Expression")))
        return QString();
    return ExprMemo->toPlainText();
}

// ---------------------------------------------------------------------------------------------
TLxPickerForm::TLxPickerForm(TKind kind, TLxReport* report, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_report(report)
{
    auto* v = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    v->addLayout(lists);
    // The lists created here tell the kinds apart: variables have just FieldLB, tables just
    // CategoryLB, fields have both. The other methods rely on the missing list being null.
    if (kind == pkVariables) {
        setWindowTitle(QStringLiteral("选取变量"));
        R1 = new QRadioButton(QStringLiteral("本报表变量"));
        R2 = new QRadioButton(QStringLiteral("通用变量"));
        auto* radios = new QHBoxLayout;
        radios->addWidget(R1);
        radios->addWidget(R2);
        v->insertLayout(0, radios);
        FieldLB = new QListWidget;
        FieldLB->setObjectName(QStringLiteral("VarLB"));
        lists->addWidget(FieldLB);
        // The radio buttons share a parent and exclude each other, so R1's signal covers both
        // directions: on lists the report's own variables, off the common ones.
        connect(R1, &QRadioButton::toggled, this, [this](bool on) { ShowGlobal(!on); });
    } else {
        setWindowTitle(kind == pkFields ? QStringLiteral("选取数据字段") : QStringLiteral("选取数据表"));
        CategoryLB = new QListWidget;
        CategoryLB->setObjectName(QStringLiteral("CategoryLB"));
        for (const QString& n : report ? LxDataListNames(*report) : QStringList())
            new QListWidgetItem(LxListGlyph(true), n, CategoryLB);
        lists->addWidget(CategoryLB);
        if (kind == pkFields) {
            FieldLB = new QListWidget;
            FieldLB->setObjectName(QStringLiteral("FieldLB"));
            lists->addWidget(FieldLB);
            connect(CategoryLB, &QListWidget::currentRowChanged, this, &TLxPickerForm::ShowCategory);
        }
    }
    auto* buttons = okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (chosen())
            accept();
    });
    v->addWidget(buttons);
    QListWidget* pickList = FieldLB ? FieldLB : CategoryLB;
    connect(pickList, &QListWidget::itemDoubleClicked, this, [this] {
        if (chosen())
            accept();
    });
    if (kind == pkVariables) {
        R1->setChecked(true);
        ShowGlobal(false);
    } else if (kind == pkFields && CategoryLB->count() > 0) {
        const auto found = CategoryLB->findItems(g_lastList, Qt::MatchExactly);
        // Changing the row fires currentRowChanged, which fills the field list through
        // ShowCategory. The connection must therefore be made before this point.
        CategoryLB->setCurrentRow(found.isEmpty() ? 0 : CategoryLB->row(found.front()));
    }
}

void TLxPickerForm::ShowCategory(int row)
{
    // Row -1 means that no data list is current; the fields listed so far then stay.
    if (!FieldLB || row < 0)
        return;
    FieldLB->clear();
    const QString name = CategoryLB->item(row)->text();
    g_lastList = name;
    for (const QString& f : m_report ? LxDataListFields(*m_report, name) : QStringList())
        new QListWidgetItem(LxListGlyph(false), f, FieldLB);
}

void TLxPickerForm::ShowGlobal(bool global)
{
    FieldLB->clear();
    const TLxVariants* vars = global ? &SystemVariants() : (m_report ? m_report->Variants() : nullptr);
    for (int i = 0; vars && i < vars->Count(); ++i)
        new QListWidgetItem(LxListGlyph(false), vars->Items(i).Name, FieldLB);
}

bool TLxPickerForm::chosen() const
{
    const QListWidget* l = FieldLB ? FieldLB : CategoryLB;
    return l && l->currentItem();
}

QString TLxPickerForm::Execute()
{
    // Indexed by m_kind, so the order must follow TKind.
    const char* kinds[] = {"PickField", "PickVariable", "PickTable"};
    // chosen() is tested again because the current item is dereferenced below, whichever way the
    // run came to be accepted.
    if (!LxRunDialog(this, QLatin1String(kinds[m_kind])) || !chosen())
        return QString();
    if (m_kind == pkFields)
        return CategoryLB->currentItem()->text() + QLatin1Char('.') + FieldLB->currentItem()->text();
    return (FieldLB ? FieldLB : CategoryLB)->currentItem()->text();
}

// ---------------------------------------------------------------------------------------------
TLxFuncArgForm::TLxFuncArgForm(const QString& name, const QString& label, const QString& description,
                               TLxReport* report, QWidget* parent)
    : QDialog(parent), m_name(name), m_report(report)
{
    setWindowTitle(QStringLiteral("函数参数"));
    auto* v = new QVBoxLayout(this);
    auto* funcLabel = new QLabel(label);
    QFont bold = funcLabel->font();
    bold.setBold(true);
    funcLabel->setFont(bold);
    v->addWidget(funcLabel);
    v->addWidget(new QLabel(description));
    // Takes the parameter names from between the first "(" and the last ")". For "F(a,b)" open is
    // 1 and close is 5, so mid(2, 3) gives "a,b" and two names. A label without such a pair gives
    // no names.
    const int open = int(label.indexOf(QLatin1Char('('))), close = int(label.lastIndexOf(QLatin1Char(')')));
    const QStringList names = open >= 0 && close > open ? label.mid(open + 1, close - open - 1).split(QLatin1Char(','))
                                                        : QStringList();
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        ArgLabel[i] = new QLabel(names.value(i).trimmed());
        auto* edit = new TLxListEdit;
        edit->setObjectName(QStringLiteral("ArgEdit%1").arg(i + 1));
        edit->setMinimumWidth(260);
        // The nested expression form starts empty, and a non-empty result replaces the whole
        // argument. After a cancel the old argument stays.
        edit->OnBtnClick = [this](TLxListEdit* e) {
            const QString t = LxEditExpression(QString(), m_report, this);
            if (!t.isEmpty())
                e->setText(t);
        };
        ArgEdit[i] = edit;
        grid->addWidget(ArgLabel[i], i, 0);
        grid->addWidget(ArgEdit[i], i, 1);
        // The first edit is offered even when the label names no parameter.
        const bool shown = i == 0 || i < names.size();
        ArgLabel[i]->setVisible(shown);
        ArgEdit[i]->setVisible(shown);
    }
    v->addLayout(grid);
    auto* buttons = okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
}

QString TLxFuncArgForm::Call() const
{
    // Passes all three edits whatever the number of parameters; unused ones are empty at the end,
    // and LxBuildCall drops them.
    return LxBuildCall(m_name, {ArgEdit[0]->text(), ArgEdit[1]->text(), ArgEdit[2]->text()});
}

QString TLxFuncArgForm::Execute()
{
    if (!LxRunDialog(this, QStringLiteral("FuncArgs")))
        return QString();
    return Call();
}

QString LxPickField(TLxReport* report, QWidget* parent)
{
    TLxPickerForm f(TLxPickerForm::pkFields, report, parent);
    return f.Execute();
}

QString LxPickVariable(TLxReport* report, QWidget* parent)
{
    TLxPickerForm f(TLxPickerForm::pkVariables, report, parent);
    return f.Execute();
}

QString LxPickTable(TLxReport* report, QWidget* parent)
{
    TLxPickerForm f(TLxPickerForm::pkTables, report, parent);
    return f.Execute();
}

QString LxEditExpression(const QString& text, TLxReport* report, QWidget* parent)
{
    TLxExprForm f(report, parent);
    return f.Execute(text);
}

// ---------------------------------------------------------------------------------------------
TLxGetFuncForm::TLxGetFuncForm(TLxReport* report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("函数"));
    auto* v = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    Tree1 = new QTreeWidget;
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    Tree1->setMinimumWidth(150);
    auto* root = new QTreeWidgetItem(Tree1, QStringList(QStringLiteral("所有函数")));
    root->setIcon(0, LxListGlyph(true));
    for (const QString& c : LxFunctionCategories())
        (new QTreeWidgetItem(root, QStringList(c)))->setIcon(0, LxListGlyph(false));
    Tree1->expandAll();
    FuncLB = new QListWidget;
    FuncLB->setObjectName(QStringLiteral("FuncLB"));
    FuncLB->setMinimumWidth(200);
    lists->addWidget(Tree1);
    lists->addWidget(FuncLB, 1);
    v->addLayout(lists, 1);
    FuncLabel = new QLabel;
    QFont bold = FuncLabel->font();
    bold.setBold(true);
    FuncLabel->setFont(bold);
    DescrLabel = new QLabel;
    DescrLabel->setWordWrap(true);
    DescrLabel->setMinimumHeight(40);
    v->addWidget(FuncLabel);
    v->addWidget(DescrLabel);
    auto* buttons = okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
    connect(Tree1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowCategory(item); });
    connect(FuncLB, &QListWidget::currentRowChanged, this, &TLxGetFuncForm::ShowFunction);
    connect(FuncLB, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Selected after the connections are made, so this call fills the function list for the first
    // time.
    Tree1->setCurrentItem(root);
    resize(520, 360);
}

void TLxGetFuncForm::ShowCategory(QTreeWidgetItem* item)
{
    FuncLB->clear();
    if (!item)
        return;
    // The root has no parent and is passed on as an empty category, which asks for all functions.
    const QString category = item->parent() ? item->text(0) : QString();
    // Row n of FuncLB, m_names[n] and m_details[n] belong together. Sorting or filtering the list
    // alone would show and return the wrong function.
    LxGetFunctions(category, m_names, m_details);
    for (const QString& n : m_names)
        new QListWidgetItem(LxListGlyph(false), n, FuncLB);
    if (FuncLB->count() > 0)
        FuncLB->setCurrentRow(0);
    else
        ShowFunction(-1);
}

void TLxGetFuncForm::ShowFunction(int row)
{
    if (row < 0 || row >= m_names.size()) {
        FuncLabel->clear();
        DescrLabel->clear();
        return;
    }
    // A detail text is parameters, "~", description: "a,b~Adds" has its tilde at 3, so the label
    // becomes Name(a,b) and the description "Adds". Without a tilde the index is -1, and both
    // left(-1) and mid(0) give the whole text.
    const QString& d = m_details[row];
    const int tilde = int(d.indexOf(QLatin1Char('~')));
    FuncLabel->setText(m_names[row] + QLatin1Char('(') + d.left(tilde) + QLatin1Char(')'));
    DescrLabel->setText(d.mid(tilde + 1));
}

bool TLxGetFuncForm::SelectFunction(const QString& name)
{
    // MatchFixedString ignores case. Just the functions of the category now listed are searched,
    // and a miss leaves the selection as it was.
    const auto found = FuncLB->findItems(name, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    FuncLB->setCurrentItem(found.front());
    return true;
}

QString TLxGetFuncForm::Execute()
{
    if (!LxRunDialog(this, QStringLiteral("PickFunction")) || FuncLB->currentRow() < 0)
        return QString();
    const int row = FuncLB->currentRow();
    const QString name = m_names[row];
    const QString args = m_details[row].left(int(m_details[row].indexOf(QLatin1Char('~'))));
    // A function without parameters needs no argument dialog.
    if (args.trimmed().isEmpty())
        return name + QStringLiteral("()");
    // FuncLabel already holds Name(parameters) for the current row, the form the argument dialog
    // parses. Cancelling there returns an empty string and so cancels the whole pick.
    TLxFuncArgForm a(name, FuncLabel->text(), DescrLabel->text(), m_report, this);
    return a.Execute();
}

QString LxPickFunction(TLxReport* report, QWidget* parent)
{
    TLxGetFuncForm f(report, parent);
    return f.Execute();
}
