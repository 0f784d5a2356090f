/*
 * Lets a user set how bill numbers are built: a number style for each bill type, rules shared by
 * all types, and this machine's own number. Choosing a type in the tree runs NodeChosen, which
 * loads that type's style and counter; EditedType then keys the style and counter queries, and 0
 * means no type. The save button acts on the tab page in front, so code that wants a certain part
 * stored must bring its page forward first. Filling the style boxes counts as an edit, so the
 * loading steps clear Modified last.
 */
#include "uEditBillNumberMode.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uPinyin.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysPublic_BillTypes.h"
#include "uToolbarItems.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One group of radio buttons on the rules page: the server setting it is stored under, its caption
// and its choices. The items list does not own its array; the arrays behind kRules last for the
// whole program because kRules is initialised directly at namespace scope.
struct Rule
{
    const char* setting;
    const char16_t* caption;
    std::initializer_list<const char16_t*> items;
};
// A choice's position is the value stored on the server: the second choice of a rule is saved as
// 1. Reordering or inserting choices would change what the stored settings mean. The loops and
// arrays of the form count on exactly five rules.
const Rule kRules[5] = {
    {"BillNumberSeries", u"规则一", {u"一种单据连续编号", u"所有单据连续编号"}},
    {"BillNumberEffect", u"规则二", {u"编号不能废弃，每次使用都要生效", u"编号可以废弃，过账后才生效", u"编号可以废弃，保存后才生效"}},
    {"BillNumberIncrease", u"规则三", {u"全年编号递增", u"每月编号递增", u"每日编号递增"}},
    {"BillNumberNewBill", u"规则四", {u"新开单时立即生成单据编号", u"保存单据时再生成单据编号"}},
    {"BillNumberFrontNum", u"规则五", {u"单据号不使用本地机器号", u"使用设置本地机器号打头", u"使用IP地址末尾三位打头"}},
};

// Suggestions only: the boxes are editable, so a pattern may hold text that is in neither list.
const char* const kElements[] = {"c",    "d",    "dd", "ddd", "dddd", "ddddd", "dddddd", "m",     "mm",    "mmm",
                                 "mmmm", "yy",   "yyyy", "h", "hh",   "n",     "nn",     "s",     "ss",    "z",
                                 "zzz",  "t",    "tt", "am/pm", "a/p", "ampm", "[00]",  "[000]", "[0000]", "[00000]"};
// Literal words carry their own double quotes inside the string, as the start of the default style
// in LoadNumberStyle does. These are UTF-16 because Latin-1 cannot hold the Chinese characters.
const char16_t* const kSeparators[] = {u"\"年\"", u"\"月\"", u"\"日\"", u"\"上午\"", u"\"下午\"", u"-", u"/", u":"};

} // namespace

// Reuses the base query form's tree and toolbar but hides its grid and puts three tab pages in
// that place. It only builds widgets; Prepare has to run afterwards to fill the tree, the rules
// and the machine number.
TfrmEditBillNumberMode::TfrmEditBillNumberMode(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmEditBillNumberMode"));
    SetCaption(QStringLiteral("单据编号规则及样式"));
    lblCaption->setText(Caption());
    QueryOptions = 0;
    // Only saving, the counter reset and leaving apply here.
    for (QAction* a : TBToolbar1->Items())
        a->setVisible(false);
    tbSave->setText(QStringLiteral("保存样式"));
    tbClear->setText(QStringLiteral("流水号复位"));
    for (QAction* a : {static_cast<QAction*>(tbSave), static_cast<QAction*>(tbClear), static_cast<QAction*>(tbExit)})
        a->setVisible(true);
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(tbClear, &QAction::triggered, this, [this] { tbClearClick(); });

    MainGrid->hide();
    PageControl1 = new QTabWidget(MainGrid->parentWidget());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    if (auto* box = qobject_cast<QBoxLayout*>(MainGrid->parentWidget()->layout()))
        box->addWidget(PageControl1, 1);

    // The pattern: ten parts, odd ones the date and counter elements, even ones the separators.
    tsStyle = new QWidget;
    tsStyle->setObjectName(QStringLiteral("tsStyle"));
    auto* style = new QGridLayout(tsStyle);
    // Five rows of two parts, each a label and a box. Index 5, for instance, is part 6: row 5 / 2
    // = 2, label in column 2, box in column 3.
    for (int i = 0; i < 10; ++i) {
        style->addWidget(new QLabel(QString::number(i + 1), tsStyle), i / 2, (i % 2) * 2);
        cb[i] = new QComboBox(tsStyle);
        cb[i]->setObjectName(QStringLiteral("cb%1").arg(i + 1));
        cb[i]->setEditable(true);
        cb[i]->setMinimumWidth(140);
        if (i % 2 == 0)
            for (const char* e : kElements)
                cb[i]->addItem(QString::fromLatin1(e));
        else
            for (const char16_t* s : kSeparators)
                cb[i]->addItem(QString::fromUtf16(s));
        // Adding items to an empty combo box selects the first one, so the selection and text are
        // cleared to let a part start blank.
        cb[i]->setCurrentIndex(-1);
        cb[i]->setEditText(QString());
        style->addWidget(cb[i], i / 2, (i % 2) * 2 + 1);
        // Connected only after the box was cleared. Earlier, the clearing would set Modified and
        // run RefreshSample while lblSample and the later boxes do not exist yet.
        connect(cb[i], &QComboBox::editTextChanged, this, [this] {
            Modified = true;
            RefreshSample();
        });
    }
    lblSample = new QLabel(QStringLiteral("编号演示："), tsStyle);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    style->addWidget(lblSample, 5, 0, 1, 4);
    style->addWidget(new QLabel(QStringLiteral("当前流水号"), tsStyle), 6, 0);
    edtNumberMax = new QLineEdit(tsStyle);
    edtNumberMax->setObjectName(QStringLiteral("edtNumberMax"));
    style->addWidget(edtNumberMax, 6, 1);
    sbNumberMax = new QPushButton(QStringLiteral("变更流水号"), tsStyle);
    sbNumberMax->setObjectName(QStringLiteral("sbNumberMax"));
    style->addWidget(sbNumberMax, 6, 2);
    connect(sbNumberMax, &QPushButton::clicked, this, [this] { sbNumberMaxClick(); });
    style->setRowStretch(7, 1);
    PageControl1->addTab(tsStyle, QStringLiteral("样式"));

    tsRules = new QWidget;
    tsRules->setObjectName(QStringLiteral("tsRules"));
    auto* rules = new QVBoxLayout(tsRules);
    for (int k = 0; k < 5; ++k) {
        RadioGroup[k] = new QGroupBox(QString::fromUtf16(kRules[k].caption), tsRules);
        RadioGroup[k]->setObjectName(QStringLiteral("RadioGroup%1").arg(k + 1));
        RuleButtons[k] = new QButtonGroup(RadioGroup[k]);
        auto* box = new QHBoxLayout(RadioGroup[k]);
        int id = 0;
        for (const char16_t* item : kRules[k].items) {
            auto* b = new QRadioButton(QString::fromUtf16(item), RadioGroup[k]);
            // Ids run from 0 in the order of the items; loadRules and tbSaveClick use them
            // directly as the setting's value.
            RuleButtons[k]->addButton(b, id++);
            box->addWidget(b);
        }
        box->addStretch(1);
        rules->addWidget(RadioGroup[k]);
    }
    rules->addStretch(1);
    PageControl1->addTab(tsRules, QStringLiteral("统一规则"));

    tsLocal = new QWidget;
    tsLocal->setObjectName(QStringLiteral("tsLocal"));
    auto* local = new QGridLayout(tsLocal);
    local->addWidget(new QLabel(QStringLiteral("本地机器号"), tsLocal), 0, 0);
    edtMachineNum = new QLineEdit(tsLocal);
    edtMachineNum->setObjectName(QStringLiteral("edtMachineNum"));
    local->addWidget(edtMachineNum, 0, 1);
    local->setRowStretch(1, 1);
    local->setColumnStretch(2, 1);
    PageControl1->addTab(tsLocal, QStringLiteral("本机设置"));

    // The style page can be saved only with a type chosen; the other two pages can always be
    // saved. NodeChosen applies the same condition, since the type can change without a page
    // change.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int) { tbSave->setEnabled(PageControl1->currentWidget() != tsStyle || EditedType > 0); });
    // Item changes are ignored until TreeReady is set, and so is the null item Qt passes when no
    // item is current.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (!TreeReady || !now)
            return;
        // Level 2 of the bill-type tree holds the types; above are their groups.
        const bool type = now->parent() && !now->parent()->parent();
        // A node that is not a type passes 0, which empties the style page instead of loading one.
        NodeChosen(type ? NodeRec(now).IndexID : 0, now->text(0));
    });
}

// The machine part of a counter's key. Reading, changing and resetting a counter all take it from
// here, so they address the same rows.
QString TfrmEditBillNumberMode::prefix() const
{
    QString p;
    GetBillNumberPrefix(p);
    return p;
}

// Puts the form in its starting state, with no type chosen; it therefore opens on the rules page,
// which needs none.
void TfrmEditBillNumberMode::Prepare()
{
    PageControl1->setCurrentWidget(tsRules);
    tbSave->setEnabled(true);
    // The bill-type tree: the root, its groups and the types, each type under its group.
    TreeForced = true;
    TreeView->resize(200, TreeView->height());   // the width a user has not changed yet
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('I'), QString());
    loadRules();
    edtMachineNum->setText(ReadClientIni(QStringLiteral("MachineNumber"), QString(), QStringLiteral("ClientConfig")));
    EditedType = 0;
    Modified = false;
}

// Checks the button whose id equals the stored value. A missing or non-numeric setting reads as 0,
// and a value without a button, such as 7, falls back to the first choice, so each group ends up
// with one button checked.
void TfrmEditBillNumberMode::loadRules()
{
    for (int k = 0; k < 5; ++k) {
        const int v = services::ServerConfig(QString::fromLatin1(kRules[k].setting), 0).toString().trimmed().toInt();
        if (QAbstractButton* b = RuleButtons[k]->button(v))
            b->setChecked(true);
        else if (QAbstractButton* first = RuleButtons[k]->button(0))
            first->setChecked(true);
    }
}

// Shows the stored count for the current prefix and EditedType. A successful read that finds no
// row shows 0.
void TfrmEditBillNumberMode::loadCounter()
{
    if (EditedType <= 0)
        return;
    if (!DataModule1)
        return;
    TClientDataSet& ds = *DataModule1->QueryDataSet2;
    if (services::ExecSQLInto(&ds, QStringLiteral("select * from AAAACEH WHERE MachineNum = ") + services::Lit(prefix())
                                       + QStringLiteral(" And BillType = ") + QString::number(EditedType))
        < 0)
        return;   // a failed read leaves the field as it was
    edtNumberMax->setText(ds.Active() && !ds.IsEmpty() && ds.FindField(QStringLiteral("CountMax"))
                              ? ds.FieldByName(QStringLiteral("CountMax"))->AsString()
                              : QStringLiteral("0"));
}

// Switches the form to another type, or to none when BillType is 0. The order matters: the old
// type's edits are offered for saving while EditedType and the boxes still belong to it, and only
// then is everything cleared and reloaded.
void TfrmEditBillNumberMode::NodeChosen(int BillType, const QString& Text)
{
    if (Modified && EditedType > 0
        && AskYes(QStringLiteral("提示"), QStringLiteral("保存当前单据的编号样式吗？"))) {
        QWidget* page = PageControl1->currentWidget();
        // tbSaveClick stores the page in front, so the style page is brought forward for the save
        // and the user's page is put back afterwards.
        PageControl1->setCurrentWidget(tsStyle);
        tbSaveClick();
        PageControl1->setCurrentWidget(page);
    }
    EditedType = 0;
    for (QComboBox* c : cb)
        c->setEditText(QString());
    edtNumberMax->clear();
    if (BillType > 0) {
        EditedType = BillType;
        PageControl1->setTabText(PageControl1->indexOf(tsStyle), Text + QStringLiteral("样式"));
        LoadNumberStyle(Text);
        tbSave->setEnabled(true);
    } else {
        PageControl1->setTabText(PageControl1->indexOf(tsStyle), QStringLiteral("样式"));
        tbSave->setEnabled(PageControl1->currentWidget() != tsStyle);
    }
    // Clearing and refilling the boxes fired editTextChanged and set Modified; without this reset
    // the next node click would ask to save a style nobody edited.
    Modified = false;
}

// Fills the style page for EditedType, which the caller must have set. NodeText is used only to
// build a default style when none could be read.
void TfrmEditBillNumberMode::LoadNumberStyle(const QString& NodeText)
{
    PageControl1->setCurrentWidget(tsStyle);
    QString pattern;
    if (!DataModule1)
        return;
    // loadCounter runs its query through this same dataset, so the pattern is copied into a string
    // before that call.
    TClientDataSet& ds = *DataModule1->QueryDataSet2;
    if (services::ExecSQLInto(&ds, QStringLiteral("Select SNFormat from AAAAABQ where BillType=") + QString::number(EditedType)) >= 0
        && ds.Active() && !ds.IsEmpty())
        pattern = ds.FieldByName(QStringLiteral("SNFormat"))->AsString();
    // Parts are separated by carriage returns and matched to the boxes by position, the reverse of
    // Pattern.
    QStringList parts = pattern.split(QLatin1Char('\r'));
    if (pattern.isEmpty())
        parts = {QLatin1Char('"') + GetPinYinInitials(NodeText) + QLatin1Char('"'), QStringLiteral("-"), QStringLiteral("yyyy"),
                 QStringLiteral("-"), QStringLiteral("mm"), QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral("-"),
                 QStringLiteral("[0000]")};
    // value() gives an empty string past the end of the list. The default style has nine parts, so
    // the tenth box stays blank.
    for (int i = 0; i < 10; ++i)
        cb[i]->setEditText(parts.value(i));
    loadRules();
    edtMachineNum->setText(ReadClientIni(QStringLiteral("MachineNumber"), QString(), QStringLiteral("ClientConfig")));
    loadCounter();
    RefreshSample();
}

// Joins all ten boxes, including blank ones, so there are always nine separators and each part
// returns to its own box when loaded.
QString TfrmEditBillNumberMode::Pattern() const
{
    QStringList parts;
    for (const QComboBox* c : cb)
        parts << c->currentText();
    return parts.join(QLatin1Char('\r'));
}

// Formats the unsaved boxes with the current time, so the sample follows each keystroke.
void TfrmEditBillNumberMode::RefreshSample()
{
    QString text;
    FormatBillNo(0, Pattern(), text, QDateTime::currentDateTime());
    lblSample->setText(QStringLiteral("编号演示：") + text);
}

// Stores only the page in front and returns whether that worked. Without a chosen type the style
// page returns false with no message.
bool TfrmEditBillNumberMode::tbSaveClick()
{
    bool ok = true;
    QWidget* page = PageControl1->currentWidget();
    if (page == tsStyle) {
        if (EditedType <= 0)
            return false;
        ok = services::ExecSQLOnly(QStringLiteral("Update AAAAABQ Set SNFormat =") + services::Lit(Pattern())
                                   + QStringLiteral(" where BillType=") + QString::number(EditedType))
             >= 0;
        if (ok)
            Modified = false;
    } else if (page == tsRules) {
        // Stops at the first setting that fails; rules written before it stay stored. checkedId()
        // is -1 when no button is checked, which is saved as 0.
        for (int k = 0; k < 5 && ok; ++k)
            ok = SetServerConfig(QString::fromLatin1(kRules[k].setting), std::max(0, RuleButtons[k]->checkedId()),
                                 QString::fromUtf16(kRules[k].caption))
                 >= 0;
    } else {
        ok = WriteClientIni(QStringLiteral("MachineNumber"), edtMachineNum->text(), QStringLiteral("ClientConfig"));
    }
    // A refused save says so; only a stored one reports success.
    ShowMsg(QStringLiteral("提示"), ok ? QStringLiteral("保存成功！") : QStringLiteral("保存失败，请稍候重试！"),
            QStringLiteral("myok"));
    return ok;
}

// Changes the counter of the chosen type under the current prefix. Blank text, "1.5" and 0 are
// turned away before the user is asked to confirm; success gives no message.
void TfrmEditBillNumberMode::sbNumberMaxClick()
{
    if (EditedType <= 0)
        return;
    bool whole = false;
    const qint64 entered = edtNumberMax->text().trimmed().toLongLong(&whole);
    if (!whole || entered < 1) {
        // A counter that is no whole number would silently become 0.
        ShowMsg(QStringLiteral("提示"), QStringLiteral("当前流水号必须是大于0的整数！"), QStringLiteral("myok"));
        return;
    }
    if (!AskYes(QStringLiteral("警告"), QStringLiteral("手动改变当前单据的流水号，请谨慎修改，确定要继续吗？")))
        return;
    if (services::ExecSQLOnly(QStringLiteral("Update AAAACEH Set CountMax = ") + QString::number(entered - 1)
                              + QStringLiteral(" WHERE MachineNum = ") + services::Lit(prefix())
                              + QStringLiteral(" And BillType = ") + QString::number(EditedType))
        < 0)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("保存失败，请稍候重试！"), QStringLiteral("myok"));
}

void TfrmEditBillNumberMode::tbClearClick()
{
    // Without a chosen type the reset reaches every counter, and the question says so.
    const QString question = EditedType > 0
                                 ? QStringLiteral("将当前单据类型的编号计数器设置为'0',确定要继续吗？")
                                 : QStringLiteral("没有选择单据类型，将把所有单据类型（所有机器号）的编号计数器设置为'0',确定要继续吗？");
    if (!AskYes(QStringLiteral("警告"), question))
        return;
    const QString type = QString::number(EditedType);
    // AND binds tighter than OR here. With type 12 the ending "OR 12 = 0" is false, so only the
    // row of this prefix and type matches; with no type it reads "OR 0 = 0" and every row matches.
    // The server setting is reset in both cases, but only after the update succeeded.
    const bool ok = services::ExecSQLOnly(QStringLiteral("Update AAAACEH Set CountMax = 0 WHERE MachineNum = ")
                                          + services::Lit(prefix()) + QStringLiteral(" And BillType = ") + type
                                          + QStringLiteral(" OR ") + type + QStringLiteral(" = 0"))
                        >= 0
                    && SetServerConfig(QStringLiteral("BillNumberMaxInc"), 0, QString()) >= 0;
    if (!ok)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("保存失败，请稍候重试！"), QStringLiteral("myok"));
    // Read again even after a failure, so the field shows what is stored; without a type this does
    // nothing.
    loadCounter();
}

void ShowBillNumberMode()
{
    // Created without a parent and deleted by Qt when closed, so no pointer to it should be kept.
    // Prepare runs before the window is shown.
    auto* f = new TfrmEditBillNumberMode(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Prepare();
    ShowMdiChild(f);
}
