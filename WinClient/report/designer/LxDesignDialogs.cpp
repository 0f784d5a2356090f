/*
 * Holds the small modal dialogs of the report designer: table size, cell split, row height, new
 * and renamed page, cell selection and the about box. An Execute method fills in the starting
 * values, runs the dialog through LxRunDialog and hands results back after it was confirmed, so a
 * cancelled dialog leaves the caller's variables alone. Where input needs checking, the OK
 * callback does it and calls accept() when it passes; otherwise the dialog stays open. The cell
 * selection works on a private copy of the report, which its control displays and its selection
 * callback reads.
 */
#include "LxDesignDialogs.h"
#include "LxDesignerCore.h"
#include "LxEdits.h"
#include "LxModal.h"
#include "LxReport.h"
#include "LxReportCtrl.h"
#include "LxSettings.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// OK and Cancel buttons in a row; OK runs `ok` (which decides whether to accept).
QHBoxLayout* buttons(QDialog* d, const QString& okText, const QString& cancelText, const char* okName,
                     const char* cancelName, std::function<void()> ok)
{
    // The row comes back without a parent; the caller has to add it to a layout.
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    auto* okB = new QPushButton(okText, d);
    okB->setObjectName(QLatin1String(okName));
    okB->setDefault(true);
    auto* cancelB = new QPushButton(cancelText, d);
    cancelB->setObjectName(QLatin1String(cancelName));
    // OK is not tied to accept(), so the dialog stays open until the callback accepts it. The
    // callback is moved into the connection and lives as long as that does.
    QObject::connect(okB, &QPushButton::clicked, d, [ok = std::move(ok)] { ok(); });
    QObject::connect(cancelB, &QPushButton::clicked, d, &QDialog::reject);
    h->addWidget(okB);
    h->addWidget(cancelB);
    return h;
}

// "名称:" and the name's edit `Ed` on a line of their own.
QLineEdit* nameLine(QDialog* d, QVBoxLayout* v)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("名称:"), d));
    auto* ed = new QLineEdit(d);
    ed->setObjectName(QStringLiteral("Ed"));
    row->addWidget(ed, 1);
    v->addLayout(row);
    return ed;
}

// Makes a number edit without decimals. These limits belong to the edit and are separate from the
// range of the up-down next to it: the table size allows 99999 here but 100 there.
TLxFloatEdit* wholeNumberEdit(double min, double max, const QString& text, QWidget* parent)
{
    auto* e = new TLxFloatEdit(parent);
    e->SetDigits(0);
    e->SetMax(max);
    e->SetMin(min);
    e->setText(text);
    e->setMaximumWidth(90);
    return e;
}
}

// Gives the cell's position in its line, counted from 0. A null cell or one without a line also
// gives 0, and a cell its line does not hold gives the number of cells, one past the last index.
int LxCellIndex(const TLxReportCell* c)
{
    if (!c || !c->Line)
        return 0;
    const auto& cells = c->Line->Cells;
    return int(std::find(cells.begin(), cells.end(), c) - cells.begin());
}

// ---------------------------------------------------------------------------------------------
TfrmLxNewTable::TfrmLxNewTable(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("请输入表格的行列数目"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Edit1 = wholeNumberEdit(1, 99999, QStringLiteral("6"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    UpDown1 = new TLxUpDown(Edit1, 1, 100, 6, this);
    Edit2 = wholeNumberEdit(1, 99999, QStringLiteral("6"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    UpDown2 = new TLxUpDown(Edit2, 1, 100, 6, this);
    row->addWidget(new QLabel(QStringLiteral("行："), this));
    row->addWidget(Edit1);
    row->addWidget(UpDown1);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("列："), this));
    row->addWidget(Edit2);
    row->addWidget(UpDown2);
    v->addLayout(row);
    v->addLayout(buttons(this, QStringLiteral("确定"), QStringLiteral("取消"), "BitBtn1", "BitBtn2", [this] { accept(); }));
}

// Reads the edits rather than the up-downs, whose range is narrower. Both outputs are written
// before the test for positive numbers, so the caller has to go by the return value and not by the
// numbers.
bool TfrmLxNewTable::Execute(int* rows, int* columns)
{
    if (!LxRunDialog(this, QStringLiteral("NewTable")))
        return false;
    *rows = int(Edit1->Value());
    *columns = int(Edit2->Value());
    return *rows > 0 && *columns > 0;
}

// ---------------------------------------------------------------------------------------------
TLxVSplitForm::TLxVSplitForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("横向拆分单元格"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("拆分个数"), this);
    auto* gl = new QHBoxLayout(g);
    Edit1 = new QLineEdit(QStringLiteral("2"), g);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(80);
    // Starts at 2 parts with a range of 1 to 20; Execute reads the count from here and not from
    // the text.
    SlitCount = new TLxUpDown(Edit1, 1, 20, 2, g);
    gl->addWidget(Edit1);
    gl->addWidget(SlitCount);
    gl->addStretch(1);
    v->addWidget(g);
    v->addLayout(buttons(this, QStringLiteral("确定"), QStringLiteral("取消"), "OkBtn", "CancelBtn", [this] { accept(); }));
}

bool TLxVSplitForm::Execute(int* count)
{
    if (!LxRunDialog(this, QStringLiteral("SplitCount")))
        return false;
    *count = SlitCount->Position();
    return true;
}

// ---------------------------------------------------------------------------------------------
TLxSetLinesHForm::TLxSetLinesHForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置行高"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    LineHEd = wholeNumberEdit(1, 99999999.9, QStringLiteral("10"), this);
    LineHEd->setObjectName(QStringLiteral("LineHEd"));
    // Counts in tenths of a millimetre: 10 to 10000 is 1 mm to 1 m.
    LineHUD = new TLxUpDown(LineHEd, 10, 10000, 10, this);
    row->addWidget(new QLabel(QStringLiteral("行高:"), this));
    row->addWidget(LineHEd);
    row->addWidget(LineHUD);
    row->addWidget(new QLabel(QStringLiteral("0.1毫米"), this));
    row->addStretch(1);
    v->addLayout(row);
    v->addLayout(buttons(this, QStringLiteral("确定"), QStringLiteral("取消"), "BitBtn1", "BitBtn2", [this] { accept(); }));
}

// The parameter is both the starting height and the result. It passes through the up-down in both
// directions and keeps its value on cancel.
bool TLxSetLinesHForm::Execute(int* tenthsMm)
{
    LineHUD->SetPosition(*tenthsMm);
    if (!LxRunDialog(this, QStringLiteral("RowHeight")))
        return false;
    *tenthsMm = LineHUD->Position();
    return true;
}

// ---------------------------------------------------------------------------------------------
TDlgPgNew::TDlgPgNew(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新建页面"));
    auto* v = new QVBoxLayout(this);
    Ed = nameLine(this, v);
    auto* g = new QGroupBox(QStringLiteral("从属页面"), this);
    auto* gl = new QVBoxLayout(g);
    LBPgs = new QListWidget(g);
    LBPgs->setObjectName(QStringLiteral("LBPgs"));
    gl->addWidget(LBPgs);
    v->addWidget(g, 1);
    v->addLayout(buttons(this, QStringLiteral("确定&O"), QStringLiteral("取消&C"), "OkCmd", "CancelCmd", [this] {
        if (CheckOk())
            accept();
    }));
    resize(320, 300);
}

// Stops at the first problem, reports it and returns false: a blank name, then a name already in
// use, then no parent page. Blanks alone count as an empty name.
bool TDlgPgNew::CheckOk()
{
    const QString name = Ed->text().trimmed();
    if (name.isEmpty()) {
        LxShowInfo(QStringLiteral("请输入名称!"));
        return false;
    }
    // The comparison ignores case, so "page1" clashes with an existing "Page1".
    for (int i = 0; i < LBPgs->count(); ++i)
        if (LBPgs->item(i)->text().compare(Ed->text(), Qt::CaseInsensitive) == 0) {
            LxShowWarning(QStringLiteral("名称不能与已有的页面重复!"));
            return false;
        }
    // The current row is -1 when no page is selected.
    if (LBPgs->currentRow() < 0) {
        LxShowWarning(QStringLiteral("请选择新页面所从属的页面!"));
        return false;
    }
    return true;
}

// The list rows are added in the order of the pages vector, so the row returned in parent is also
// an index into that vector.
bool TDlgPgNew::Execute(const std::vector<TLxReport*>& pages, int selected, int* parent, QString* name)
{
    QStringList names;
    for (const TLxReport* p : pages)
        names << p->PageName;
    LBPgs->addItems(names);
    // An index out of range selects nothing, and CheckOk then insists on a choice. With 3 pages, 0
    // to 2 are taken and 3 becomes -1.
    LBPgs->setCurrentRow(selected >= 0 && selected < LBPgs->count() ? selected : -1);
    // The proposal is made from the names already present and can be overwritten by the user.
    Ed->setText(LxProposePageName(names));
    if (!LxRunDialog(this, QStringLiteral("NewPage")))
        return false;
    *parent = LBPgs->currentRow();
    *name = Ed->text();
    return true;
}

// ---------------------------------------------------------------------------------------------
TDlgPgRename::TDlgPgRename(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("更改页面名称"));
    auto* v = new QVBoxLayout(this);
    Ed = nameLine(this, v);
    v->addLayout(buttons(this, QStringLiteral("确定&O"), QStringLiteral("取消&C"), "OkCmd", "CancelCmd", [this] {
        if (CheckOk())
            accept();
    }));
    resize(300, 90);
}

// Tests for a blank name and nothing else. This dialog has no list of the other pages, so it
// cannot tell whether the name is already in use.
bool TDlgPgRename::CheckOk()
{
    if (Ed->text().trimmed().isEmpty()) {
        LxShowInfo(QStringLiteral("请输入名称!"));
        return false;
    }
    return true;
}

// The name goes in as the starting text and comes back as typed, with blanks at the ends kept; on
// cancel it is unchanged.
bool TDlgPgRename::Execute(QString* name)
{
    Ed->setText(*name);
    if (!LxRunDialog(this, QStringLiteral("RenamePage")))
        return false;
    *name = Ed->text();
    return true;
}

// ---------------------------------------------------------------------------------------------
TLxEdSelectForm::TLxEdSelectForm(QWidget* parent) : QDialog(parent), FReportCtrl(new TLxReportCtrl)
{
    setWindowTitle(QStringLiteral("选择单元格"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    LabHint = new QLabel(QStringLiteral("选择区域:"), this);
    Ed1 = new QLineEdit(this);
    Ed1->setObjectName(QStringLiteral("Ed1"));
    // Read-only, so the text comes from selectionChanged alone, and an empty field means that
    // nothing has been selected yet.
    Ed1->setReadOnly(true);
    Ed1->setStyleSheet(QStringLiteral("background: #ffffe1"));
    Ed1->setMaximumWidth(160);
    top->addWidget(LabHint);
    top->addWidget(Ed1);
    top->addWidget(new QLabel(QStringLiteral("注:本界面仅用于选择，在这里所作的修改将不会保存。"), this), 1);
    top->addLayout(buttons(this, QStringLiteral("确定"), QStringLiteral("取消"), "BitBtn1", "BitBtn2", [this] {
        // Refusing an empty field here lets Execute use an empty result to mean cancel.
        if (Ed1->text().isEmpty()) {
            LxShowInfo(QStringLiteral("请在单元格上单击或拖动进行选取!"));
            return;
        }
        accept();
    }));
    v->addLayout(top);
    auto* scroll = new QScrollArea(this);
    scroll->setBackgroundRole(QPalette::Dark);
    // The control was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(FReportCtrl);
    v->addWidget(scroll, 1);
    stBar = new QStatusBar(this);
    const int widths[4] = {170, 150, 150, 50};
    // The panels show the report name, the object being chosen, the selected area and a hint; the
    // hint takes the spare width.
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(stBar);
        Panels[i]->setMinimumWidth(widths[i]);
        stBar->addWidget(Panels[i], i == 3 ? 1 : 0);
    }
    Panels[3]->setText(QStringLiteral("在单元格上点击或拖动选择单元格"));
    v->addWidget(stBar);
    // Only selecting: typing, double clicks and grid drags never reach the copy.
    FReportCtrl->installEventFilter(this);
    // The callback captures this dialog, which is why the destructor clears it.
    FReportCtrl->Sheet().OnSelectChange = [this](const std::vector<TLxReportCell*>&) { selectionChanged(); };
    resize(900, 600);
}

// The copy is a member and is destroyed before the base class deletes the child widgets. The
// control must let go of the report and of the callback first, or it would outlive what they point
// to.
TLxEdSelectForm::~TLxEdSelectForm()
{
    FReportCtrl->Sheet().OnSelectChange = nullptr;
    FReportCtrl->SetReport(nullptr);
}

// Returning true swallows the event before the control sees it. Events of other objects, and kinds
// not listed here, take the normal path.
bool TLxEdSelectForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == FReportCtrl) {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            return true;
        // A press is held back when it lands on a column or row border, where a drag would resize
        // the grid. Other presses go through, since they make the selection.
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            const auto kind = FReportCtrl->Sheet().CursorAt(m->position().toPoint());
            return kind == TLxSheetController::ckSplitColumn || kind == TLxSheetController::ckSplitRow;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Saves the report to bytes and loads them into a new one, so that nothing done in this dialog
// reaches the original. The mode is kept for selectionChanged: above 1 it asks for an area,
// otherwise for a single cell.
void TLxEdSelectForm::Load(const TLxReport& report, int mode, const QString& objectName)
{
    m_mode = mode;
    // Clears the earlier answer, so that OK needs a new selection.
    Ed1->clear();
    m_copy = std::make_unique<TLxReport>();
    m_copy->LoadFromBytes(report.SaveToBytes());
    m_copy->FileName = report.FileName;
    FReportCtrl->SetReport(m_copy.get());
    FReportCtrl->Sheet().UpdateSize();
    // A report without a file name is shown under its page name.
    const QString name = m_copy->FileName.isEmpty() ? m_copy->PageName : m_copy->FileName;
    Panels[0]->setText(QStringLiteral("报表名称:") + name);
    Panels[1]->setText(QStringLiteral("选择对象:") + objectName);
    LabHint->setText(QStringLiteral("选择") + objectName + QLatin1Char(':'));
    if (!objectName.isEmpty())
        setWindowTitle(QStringLiteral("请选择:") + objectName);
}

// Writes the selection as text, with lines and cells counted from 1. An empty selection returns
// early and leaves the last text in place.
void TLxEdSelectForm::selectionChanged()
{
    const auto& sel = FReportCtrl->Sheet().SelectedCells();
    if (sel.empty())
        return;
    QString text;
    if (m_mode > 1) {
        int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
        for (const TLxReportCell* c : sel) {
            const int line = c->Line ? c->Line->Index : 0;
            const int index = LxCellIndex(c);
            top = std::min(top, line);
            bottom = std::max(bottom, line);
            left = std::min(left, index);
            right = std::max(right, index);
        }
        text = QStringLiteral("%1:%2,%3:%4").arg(top + 1).arg(left + 1).arg(bottom + 1).arg(right + 1);
    } else {
        const TLxReportCell* c = sel.front();
        text = QStringLiteral("%1:%2").arg((c->Line ? c->Line->Index : 0) + 1).arg((LxCellIndex(c)) + 1);
    }
    Ed1->setText(text);
    Panels[2]->setText(QStringLiteral("选择区域:") + text);
}

// Returns the area text, or an empty string on cancel.
QString TLxEdSelectForm::Execute(const TLxReport& report, int mode, const QString& objectName)
{
    Load(report, mode, objectName);
    if (!LxRunDialog(this, QStringLiteral("SelectCells")))
        return QString();
    return Ed1->text();
}

// ---------------------------------------------------------------------------------------------
Tfrm_About::Tfrm_About(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于") + SysWords().DesignerCaption());
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(SysWords().DesignerCaption(), this);
    // Starts from the label's own font, so the title stays 6 points larger than the normal text.
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    auto* sub = new QLabel(QStringLiteral("Lx Report 报表"), this);
    sub->setAlignment(Qt::AlignCenter);
    v->addWidget(sub);
    v->addLayout(buttons(this, QStringLiteral("确定"), QStringLiteral("关闭"), "OkBtn", "CloseBtn", [this] { accept(); }));
    setFixedSize(320, 160);
}

// The result is ignored, because both buttons merely close the box.
void Tfrm_About::Execute() { LxRunDialog(this, QStringLiteral("About")); }
