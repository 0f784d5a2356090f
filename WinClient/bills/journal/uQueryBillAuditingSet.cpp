/*
 * Lets an operator define, for one bill type at a time, how many audit levels a bill passes, what
 * the levels are called and which staff audit them. Picking a node in the bill-type tree loads the
 * stored set-up into labels, name memos and hidden id lines. These widgets are the working copy:
 * the level dialog and the auditor picker change them, and Save sends them to the server in one
 * call. Names and ids travel as two parallel comma lists, so their order has to match. Levels
 * count from 1 in calls and messages but from 0 in the arrays.
 */
#include "uQueryBillAuditingSet.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// number() does no range check, so callers must keep the index within 0 to 4; index 0 gives 一.
const char* const kNumbers[5] = {"一", "二", "三", "四", "五"};
QString number(int i) { return QString::fromUtf8(kNumbers[i]); }
} // namespace

// Splits on the ASCII comma only. " a, ,b" gives {"a", "b"}: dropping the blank piece moves "b"
// from place 2 to place 1, so a place in the result is not a place in the raw text.
QStringList SplitAuditorList(const QString& Text)
{
    QStringList out;
    for (const QString& piece : Text.split(QLatin1Char(',')))
        if (const QString p = piece.trimmed(); !p.isEmpty())
            out << p;
    return out;
}

// Works on a copy, so the caller's names stay as they were. A name with any visible character is
// kept exactly as typed, outer blanks included; only blank ones get the numbered default.
std::array<QString, 5> PresetLevelNames(const std::array<QString, 5>& Names)
{
    std::array<QString, 5> out = Names;
    for (int i = 0; i < 5; ++i)
        if (out[size_t(i)].trimmed().isEmpty())
            out[size_t(i)] = QStringLiteral("审查人") + number(i);
    return out;
}

// Looks at the first Count names only. With Count 2 a blank third name passes, while Count 0 is
// raised to 1 and still demands the first name.
QString LevelNamesRefusal(int Count, const std::array<QString, 5>& Names)
{
    for (int i = 0; i < std::clamp(Count, 1, 5); ++i)
        if (Names[size_t(i)].trimmed().isEmpty())
            return QStringLiteral("级别名称") + number(i) + QStringLiteral("不能为空！");
    return QString();
}

// Writes five segments even for levels without auditors, because the position of a segment is what
// tells its level. Ids "a, b" on level 2 alone give ";a,b;;;".
QString AuditorSlot(const std::array<QString, 5>& IdLists)
{
    QStringList levels;
    for (const QString& l : IdLists)
        levels << SplitAuditorList(l).join(QLatin1Char(','));
    return levels.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------- level dialog

TfrmEditSetCheckLevel::TfrmEditSetCheckLevel()
{
    setObjectName(QStringLiteral("frmEditSetCheckLevel"));
    setWindowTitle(QStringLiteral("审查级数设置"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    form->addRow(QStringLiteral("审查级别数："), ComboBox1);
    for (int i = 0; i < 5; ++i) {
        Edits[size_t(i)] = new QLineEdit(this);
        Edits[size_t(i)]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        form->addRow(QStringLiteral("级别名称") + number(i) + QStringLiteral("："), Edits[size_t(i)]);
    }
    root->addLayout(form);
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("bbYes"), QStringLiteral("确   定")}, {QStringLiteral("bbExit"), QStringLiteral("取　消")}});
    bbYes = buttons[0];
    bbExit = buttons[1];
    // Connected after the items were added, so filling the combo does not run SetCount. Until
    // SetCount is called the five edits are all enabled although Count is 1; EditAuditLevels makes
    // that call before it shows the dialog.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) { SetCount(i + 1); });
    connect(bbYes, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(bbExit, &QPushButton::clicked, this, [this] {
        // Ends in accept() just as the confirm button does, so EditAuditLevels takes over the
        // count and the names after either button.
        if (CancelPressed())
            accept();
    });
    resize(sizeHint().expandedTo(QSize(300, 240)));
}

void TfrmEditSetCheckLevel::SetCount(int C)
{
    Count = std::clamp(C, 1, 5);
    // Changing the combo fires its signal and enters SetCount again with the same number. The
    // second pass finds the index already equal, which ends the recursion. A request for 7 is
    // clamped to 5 and selects index 4.
    if (ComboBox1->currentIndex() != Count - 1)
        ComboBox1->setCurrentIndex(Count - 1);
    // Levels above the count are disabled but keep their text, so raising the count again brings
    // the earlier names back.
    for (int i = 0; i < 5; ++i)
        Edits[size_t(i)]->setEnabled(i < Count);
}

// Returns the text of the five edits, disabled ones included and untrimmed. The checks decide for
// themselves how many of them matter.
std::array<QString, 5> TfrmEditSetCheckLevel::Names() const
{
    std::array<QString, 5> n;
    for (int i = 0; i < 5; ++i)
        n[size_t(i)] = Edits[size_t(i)]->text();
    return n;
}

bool TfrmEditSetCheckLevel::Confirm()
{
    const QString refusal = LevelNamesRefusal(Count, Names());
    if (refusal.isEmpty())
        return true;
    ShowMsg(QStringLiteral("提示"), refusal, QStringLiteral("myok"));
    // Repeats the blank test of LevelNamesRefusal to find the edit that the message is about.
    // SetCount keeps Count within 1 to 5, so both searches cover the same edits.
    for (int i = 0; i < Count; ++i)
        if (Edits[size_t(i)]->text().trimmed().isEmpty()) {
            Edits[size_t(i)]->setFocus();
            break;
        }
    return false;
}

bool TfrmEditSetCheckLevel::CancelPressed()
{
    // Tests five names instead of Count, so a blank in a disabled edit refuses too.
    // EditAuditLevels presets the blank names, so this happens only after a name has been emptied.
    if (LevelNamesRefusal(5, Names()).isEmpty())
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("请输入审查级别名称! "), QStringLiteral("myok"));
    return false;
}

// Count and Names are both input and output. Names is written only when the result is true, but a
// Count of 0 or less comes back as 1 even when the dialog is not accepted.
bool EditAuditLevels(int& Count, std::array<QString, 5>& Names)
{
    TfrmEditSetCheckLevel f;
    const std::array<QString, 5> preset = PresetLevelNames(Names);
    for (int i = 0; i < 5; ++i)
        f.Edits[size_t(i)]->setText(preset[size_t(i)]);
    f.SetCount(Count <= 0 ? 1 : Count);
    if (Count <= 0)
        Count = 1;
    seam::ModalRequest req{QStringLiteral("EditAuditLevels"), f.windowTitle(), QString(), QString(), QString(), {}};
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers {Count, Names (a list of five)} or false.
        if (answer.typeId() != QMetaType::QVariantMap)
            return false;
        const QVariantMap m = answer.toMap();
        // A script that leaves out Count keeps the one already set, and a number outside 1 to 5 is
        // clamped by SetCount.
        f.SetCount(m.value(QStringLiteral("Count"), f.Count).toInt());
        const QStringList names = m.value(QStringLiteral("Names")).toStringList();
        // A list shorter than five leaves the remaining edits at their preset names; entries past
        // the fifth are ignored.
        for (int i = 0; i < 5 && i < names.size(); ++i)
            f.Edits[size_t(i)]->setText(names[i]);
        // A scripted answer has to pass the same name check as the confirm button.
        if (!f.Confirm())
            return false;
    } else if (!answer.toBool()) {
        return false;
    }
    // Taken from the dialog and not from the combo or the script, since f.Count is the clamped
    // number.
    Count = f.Count;
    Names = f.Names();
    return true;
}

// ---------------------------------------------------------------- auditor picker

TfrmSelectCheckMan::TfrmSelectCheckMan()
{
    setObjectName(QStringLiteral("frmSelectCheckMan"));
    setWindowTitle(QStringLiteral("选择审核职员"));
    auto* root = new QVBoxLayout(this);
    Grid = new TStringExGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The link grid runs beside the visible grid. Column 1 holds the staff name in the visible
    // grid and the staff id in the link grid, and the shared row number ties them together, so a
    // change to one must be made to the other.
    Grid->SetCreateLinkGrid(true);
    Grid->InitColumns(2, {}, {QStringLiteral("行号"), QStringLiteral("职员名称")});
    if (Grid->LinkGrid())
        Grid->LinkGrid()->SetColCount(2);
    Grid->SetRowCount(16);
    root->addWidget(Grid);
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("bbAdd"), QStringLiteral("新增")}, {QStringLiteral("bbDel"), QStringLiteral("删除")},
                                                   {QStringLiteral("bbYes"), QStringLiteral("确定")}, {QStringLiteral("bbExit"), QStringLiteral("退出")}});
    bbAdd = buttons[0];
    bbDel = buttons[1];
    bbYes = buttons[2];
    bbExit = buttons[3];
    DataSet = new TClientDataSet(this, QStringLiteral("CheckManDataSet"));
    DataSet->ProviderName = QStringLiteral("QueryProvider2");
    connect(bbAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(bbDel, &QPushButton::clicked, this, [this] { DeleteRow(Grid->Row()); });
    connect(bbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
    Grid->OnDblClick = [this] { AddClick(); };
    // Delete is offered only on a row that shows a name. DeleteRow makes the same test again, so a
    // call for a blank row does nothing.
    Grid->OnSelectCell = [this](int, int Row, bool&) { bbDel->setEnabled(!Grid->GetCellByColID(1, Row).trimmed().isEmpty()); };
    resize(320, 420);
    FormCreate();
}

void TfrmSelectCheckMan::LoadLists(const QString& Names, const QString& Ids)
{
    Grid->ClearData();
    const QStringList names = SplitAuditorList(Names), ids = SplitAuditorList(Ids);
    // Row 0 is the caption row, so the names need one row more than their number, and one further
    // row stays blank for the next addition. 3 names keep the minimum of 16 rows, 20 names get 22.
    Grid->SetRowCount(std::max(16, int(names.size()) + 2));
    for (int i = 0; i < names.size(); ++i) {
        Grid->SetCellByColID(0, i + 1, QString::number(i + 1));
        Grid->SetCellByColID(1, i + 1, names[i]);
        // value(i) gives an empty id when the id list is shorter than the name list, instead of
        // reading past its end.
        if (Grid->LinkGrid())
            Grid->LinkGrid()->SetCellByColID(1, i + 1, ids.value(i));
    }
}

// Compares trimmed ids exactly, so Id must arrive trimmed. ExceptRow leaves out the row that is
// about to be filled. Without a link grid nothing counts as listed.
bool TfrmSelectCheckMan::Listed(const QString& Id, int ExceptRow) const
{
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (r != ExceptRow && Grid->LinkGrid() && Grid->LinkGrid()->GetCellByColID(1, r).trimmed() == Id)
            return true;
    return false;
}

// Finds the first free row, asks the server for undeleted staff whose id begins with NodeID and
// whose NodeSum is 0, and appends those not listed yet. The prefix match includes the node itself,
// so a single staff member works as well as a whole branch. A failed query leaves the grid as it
// was.
void TfrmSelectCheckMan::AddUnder(const QString& NodeID)
{
    int row = 1;
    // The first row without a name is taken as the end of the list. DeleteRow supports this by
    // moving the later rows up.
    while (row < Grid->RowCount() && !Grid->GetCellByColID(1, row).trimmed().isEmpty())
        ++row;
    DataSet->RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    if (services::ExecSQLInto(DataSet, QStringLiteral("SELECT [SelfID], [LongName] FROM AAAAAND(") + services::Lit(GetOperatorID()) +
                                           QStringLiteral(") WHERE [NodeSum] = 0 AND [Deleted] = 0 AND [SelfID] LIKE ") +
                                           services::Lit(NodeID + QLatin1Char('%')))
        != 0)
        return;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        const QString id = DataSet->FieldByName(QStringLiteral("SelfID"))->AsString().trimmed();
        // Ids written earlier in this loop are found too, so an id that comes back twice is added
        // once. A skipped id does not advance row and so leaves no gap.
        if (Listed(id, row))
            continue;
        if (row >= Grid->RowCount())
            Grid->SetRowCount(row + 1);
        Grid->SetCellByColID(0, row, QString::number(row));
        Grid->SetCellByColID(1, row, DataSet->FieldByName(QStringLiteral("LongName"))->AsString());
        if (Grid->LinkGrid())
            Grid->LinkGrid()->SetCellByColID(1, row, id);
        ++row;
        // Keeps a blank row below the last entry, so there is always a row to write to and to
        // select afterwards.
        if (row >= Grid->RowCount())
            Grid->SetRowCount(row + 1);
    }
    DataSet->Close();
    Grid->SetRow(std::min(row, Grid->RowCount() - 1));
}

void TfrmSelectCheckMan::AddClick()
{
    TBaseArray chosen;
    // Only the first entry of the selection is used; if it is a node with staff below it, AddUnder
    // brings in the branch.
    if (SelectBasic(QLatin1Char('E'), QLatin1Char('2'), QString(), QStringLiteral("00000"), QString(), 0, 8, chosen) && !chosen.empty())
        AddUnder(chosen.front().SelfID);
}

void TfrmSelectCheckMan::DeleteRow(int Row)
{
    if (Row < 1 || Grid->GetCellByColID(1, Row).trimmed().isEmpty())
        return;
    // Copies each row from the one below, name and id together. Deleting row 4 of 16 moves rows 5
    // to 15 into rows 4 to 14.
    for (int r = Row; r + 1 < Grid->RowCount(); ++r) {
        Grid->SetCellByColID(1, r, Grid->GetCellByColID(1, r + 1));
        if (Grid->LinkGrid())
            Grid->LinkGrid()->SetCellByColID(1, r, Grid->LinkGrid()->GetCellByColID(1, r + 1));
        // The row number is written afresh and not moved, so numbering stays unbroken and rows
        // without a name show none.
        Grid->SetCellByColID(0, r, Grid->GetCellByColID(1, r).isEmpty() ? QString() : QString::number(r));
    }
    // The last row has no row below to copy from; without this clearing, an entry there would
    // appear twice.
    const int last = Grid->RowCount() - 1;
    Grid->SetCellByColID(0, last, QString());
    Grid->SetCellByColID(1, last, QString());
    if (Grid->LinkGrid())
        Grid->LinkGrid()->SetCellByColID(1, last, QString());
}

// The reverse of LoadLists: joins names and ids in row order, skipping blanks and the caption row.
void TfrmSelectCheckMan::Lists(QString& Names, QString& Ids) const
{
    QStringList n, i;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        if (const QString t = Grid->GetCellByColID(1, r).trimmed(); !t.isEmpty())
            n << t;
        if (Grid->LinkGrid())
            if (const QString t = Grid->LinkGrid()->GetCellByColID(1, r).trimmed(); !t.isEmpty())
                i << t;
    }
    Names = n.join(QLatin1Char(','));
    Ids = i.join(QLatin1Char(','));
}

// Names and Ids fill the picker on entry and receive its lists on success; on false they are left
// unchanged.
bool SelectAuditors(QString& Names, QString& Ids)
{
    TfrmSelectCheckMan f;
    f.LoadLists(Names, Ids);
    seam::ModalRequest req{QStringLiteral("SelectAuditors"), f.windowTitle(), QString(), QString(), QString(), {}};
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers the staff nodes to add (a list) or false.
        if (answer.typeId() != QMetaType::QStringList && answer.typeId() != QMetaType::QVariantList)
            return false;
        // Scripted nodes are added to the auditors already loaded, so an empty list returns the
        // present auditors.
        for (const QString& node : answer.toStringList())
            f.AddUnder(node);
    } else if (!answer.toBool()) {
        return false;
    }
    f.Lists(Names, Ids);
    return true;
}

// ---------------------------------------------------------------- set-up window

TfrmQueryBillAuditingSet::TfrmQueryBillAuditingSet()
{
    setObjectName(QStringLiteral("frmQueryBillAuditingSet"));
    FormTitle = QStringLiteral("单据审核设置");
    QueryOptions = 0;
    ExcludedBillTypes = {3, 117, 118};
    tbEdit->ShowAs(QStringLiteral("审核等级"));
    tbSave->ShowAs(QStringLiteral("保存"));
    for (TTBItem* i : {tbFind, tbFiltrate, tbSetup, tbSmall})
        i->setVisible(false);
    tbExport->setVisible(false);
    tbPrint->setVisible(false);
    // The grid of the base form is not used here; gbSetup takes its place in the splitter.
    MainGrid->setVisible(false);
    gbSetup = new QGroupBox(QStringLiteral("[] 审核流程设置"), this);
    gbSetup->setObjectName(QStringLiteral("gbSetup"));
    auto* grid = new QGridLayout(gbSetup);
    for (int i = 0; i < 5; ++i) {
        Labels[size_t(i)] = new QLabel(this);
        Labels[size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        Labels[size_t(i)]->setMinimumWidth(90);
        Memos[size_t(i)] = new QTextEdit(this);
        Memos[size_t(i)]->setObjectName(QStringLiteral("Memo%1").arg(i + 1));
        Memos[size_t(i)]->setReadOnly(true);
        Memos[size_t(i)]->setFixedHeight(48);
        // The id line is never added to the layout. It only stores the ids that belong to the
        // names in the memo of the same index.
        IdMemos[size_t(i)] = new QLineEdit(this);
        IdMemos[size_t(i)]->setObjectName(QStringLiteral("Memo%1").arg(i + 11));
        IdMemos[size_t(i)]->setVisible(false);
        SetupButtons[size_t(i)] = new QToolButton(this);
        SetupButtons[size_t(i)]->setObjectName(QStringLiteral("sbSetup%1").arg(i + 1));
        SetupButtons[size_t(i)]->setText(QStringLiteral("设置职员"));
        grid->addWidget(Labels[size_t(i)], i, 0);
        grid->addWidget(Memos[size_t(i)], i, 1);
        grid->addWidget(SetupButtons[size_t(i)], i, 2);
        // Passes the level number, 1 to 5, and not the array index.
        connect(SetupButtons[size_t(i)], &QToolButton::clicked, this, [this, i] { SetupClick(i + 1); });
    }
    // Level 1 is the maker.
    Memos[0]->setVisible(false);
    SetupButtons[0]->setVisible(false);
    grid->addWidget(new QLabel(QStringLiteral("一级审核默认为当前制单人！"), this), 0, 1);
    lblHint = new QLabel(QStringLiteral("请先选择要审核的单据！"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    sbSelC = new QToolButton(this);
    sbSelC->setObjectName(QStringLiteral("sbSelC"));
    sbSelC->setText(QStringLiteral("选择单据"));
    grid->addWidget(lblHint, 5, 0, 1, 2);
    grid->addWidget(sbSelC, 5, 2);
    grid->setRowStretch(6, 1);
    SplitterTree->addWidget(gbSetup);
    SplitterTree->setStretchFactor(SplitterTree->indexOf(gbSetup), 1);
    lblCaption->setText(FormTitle);
    setWindowTitle(FormTitle);
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(sbSelC, &QToolButton::clicked, this, [this] { sbSelCClick(); });
    connect(TimerTree, &QTimer::timeout, this, [this] { TreeChosen(); });
    resize(860, 520);
    FormCreate();
    // No bill type is chosen yet, so this starts the window with the level rows and both commands
    // disabled.
    UpdatePanel();
}

void TfrmQueryBillAuditingSet::UpdatePanel()
{
    setWindowTitle(QStringLiteral("单据审核设置"));
    const bool chosen = BillType != 0 && !BillTypeName.trimmed().isEmpty();
    gbSetup->setTitle(QStringLiteral("[") + (chosen ? BillTypeName : QString()) + QStringLiteral("] 审核流程设置"));
    for (int i = 0; i < 5; ++i) {
        // Level 1 stays off because it belongs to the maker. A LevelCount of 3 enables index 1 and
        // 2, which are levels 2 and 3; a LevelCount of 1 enables none.
        const bool on = chosen && i >= 1 && i < LevelCount;
        Memos[size_t(i)]->setEnabled(on);
        QPalette p = Memos[size_t(i)]->palette();
        // The memos are read-only anyway, so the background colour is what shows the operator
        // which levels are in use.
        p.setColor(QPalette::Base, on ? QColor(Qt::white) : palette().color(QPalette::Window));
        Memos[size_t(i)]->setPalette(p);
        SetupButtons[size_t(i)]->setEnabled(on);
    }
    tbEdit->setEnabled(chosen);
    tbSave->setEnabled(chosen);
}

void TfrmQueryBillAuditingSet::TreeChosen()
{
    QTreeWidgetItem* n = TreeView->currentItem();
    if (TreeView->isHidden() || !n || m_loading)
        return;
    int type = 0, level = 0;
    if (!CurrentBillTypeNode(*this, type, level))
        return;
    // BillType and the widgets still belong to the previous bill type here. The question has to
    // come before the panel is reloaded or cleared, since both overwrite the unsaved changes.
    if (BillType != 0 && Modified
        && AskYes(QStringLiteral("提示"), QStringLiteral("保存当前单据的审核设置吗？"), QString(),
                   QStringLiteral("question")))
        Save();
    // Only a node on level 2 is taken as a bill type; a node on another level empties the panel.
    if (level == 2)
        ChooseBillType(type, n->text(0));
    else
        ClearBillType();
}

void TfrmQueryBillAuditingSet::ClearBillType()
{
    // UpdatePanel treats a blank name as no bill type chosen, so the name is cleared before that
    // call.
    BillTypeName.clear();
    for (QTextEdit* m : Memos)
        m->clear();
    Modified = false;
    UpdatePanel();
    tbSave->setEnabled(false);
    tbEdit->setEnabled(false);
}

// One server method serves four jobs, chosen by Mode: "VS" reads the level count and names, "IS"
// reads the auditors, "IL" stores the whole set-up and "op" sends the level count alone. Missing
// slots are sent as empty strings. The result is -1 when there is no data module, the call fails
// or the rows cannot be opened; rows are opened only when Into is given.
static int auditorsCall(int BillType, int Level, const QStringList& Slots, const QString& Mode, TClientDataSet* Into)
{
    if (!DataModule1)
        return -1;
    QVariant result = -1;
    QString s[6];
    for (int i = 0; i < 6; ++i)
        s[i] = Slots.value(i);
    if (!DataModule1->TryCall(disp::SetBillAuditors, GetOperatorID(), GetCompanyID(), BillType, Level, s[0], s[1], s[2], s[3], s[4], s[5], Mode,
                              Var(result)))
        return -1;
    if (Into && result.toInt() >= 0 && !OpenPreparedRows(Into, true, result.toInt()))
        return -1;
    return result.toInt();
}

void TfrmQueryBillAuditingSet::ChooseBillType(int Type, const QString& Name)
{
    BillType = Type;
    BillTypeName = Name;
    if (auditorsCall(BillType, LevelCount, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                            QStringLiteral("5"), QStringLiteral("E")},
                     QStringLiteral("VS"), SQLDataSet)
        >= 0) {
        // If several rows come back, the last one decides the count and the names.
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
            LevelCount = SQLDataSet->FieldByName(QStringLiteral("AuditingID"))->AsInteger();
            for (int i = 0; i < 5; ++i)
                Labels[size_t(i)]->setText(SQLDataSet->FieldByName(QStringLiteral("AuditingName%1").arg(i + 1))->AsString().trimmed());
        }
        SQLDataSet->Close();
    }
    // Cleared here because LoadAuditors runs only for a positive level count; otherwise the
    // auditors of the previous bill type would stay on screen.
    for (int i = 0; i < 5; ++i) {
        Memos[size_t(i)]->clear();
        IdMemos[size_t(i)]->clear();
    }
    if (LevelCount > 0)
        LoadAuditors();
    UpdatePanel();
    lblHint->setText(LevelCount > 1 ? QStringLiteral("请设置审查等级或重新设置审核职员！") : QStringLiteral("请设置审查等级！"));
    tbSave->setEnabled(true);
    tbEdit->setEnabled(true);
    // Loading is not a change by the operator, so the next choice in the tree must not ask about
    // saving.
    Modified = false;
}

void TfrmQueryBillAuditingSet::LoadAuditors()
{
    std::array<QStringList, 5> names, ids;
    if (auditorsCall(BillType, 0, {}, QStringLiteral("IS"), SQLDataSet) >= 0) {
        // The rows are copied out and the dataset is closed before the name look-ups start.
        QList<QPair<int, QString>> rows;
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
            rows << qMakePair(SQLDataSet->FieldByName(QStringLiteral("Auditing"))->AsInteger(),
                              SQLDataSet->FieldByName(QStringLiteral("PersonID"))->AsString().trimmed());
        SQLDataSet->Close();
        for (const auto& [level, id] : rows) {
            // The level becomes an array index below, so anything outside 1 to 5 has to be
            // dropped.
            if (level < 1 || level > 5)
                continue;
            QString name;
            GetLongName(QStringLiteral("AAAAADG"), id, name);
            ids[size_t(level - 1)] << id;
            names[size_t(level - 1)] << name;
        }
    }
    // Rows (2, a), (3, b), (2, c) give "a,c" on level 2 and "b" on level 3. A failed read writes
    // empty lists to the five levels.
    for (int i = 0; i < 5; ++i) {
        Memos[size_t(i)]->setPlainText(names[size_t(i)].join(QLatin1Char(',')));
        IdMemos[size_t(i)]->setText(ids[size_t(i)].join(QLatin1Char(',')));
    }
}

bool TfrmQueryBillAuditingSet::Save()
{
    if (BillType == 0)
        return false;
    QStringList texts;
    for (QLabel* l : Labels)
        texts << l->text();
    std::array<QString, 5> idLists;
    for (int i = 0; i < 5; ++i)
        idLists[size_t(i)] = IdMemos[size_t(i)]->text();
    // Sixth slot: the first five carry the level names in label order, this one the auditors of
    // the five levels.
    texts << AuditorSlot(idLists);
    // The count, the names and every auditor in one call: a failure keeps the old set-up whole.
    const int r = auditorsCall(BillType, LevelCount, texts, QStringLiteral("IL"), nullptr);
    Modified = false;
    // A result of 0 counts as a failure here, while the reading modes accept it.
    if (r <= 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("审核设置保存失败，请检查后重试！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return false;
    }
    return true;
}

void TfrmQueryBillAuditingSet::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (BillType == 0)
        return;
    int count = LevelCount <= 0 ? 1 : LevelCount;
    std::array<QString, 5> names;
    // Only the names of levels in use are handed over. The others go in blank, so the dialog
    // presets them with the numbered default.
    for (int i = 0; i < count; ++i)
        names[size_t(i)] = Labels[size_t(i)]->text();
    if (!EditAuditLevels(count, names))
        return;
    for (int i = 0; i < 5; ++i)
        Labels[size_t(i)]->setText(names[size_t(i)]);
    LevelCount = count;
    // The order matters: the server gets the new level count first, then LoadAuditors reads back
    // the auditors it holds.
    auditorsCall(BillType, LevelCount, {}, QStringLiteral("op"), nullptr);
    UpdatePanel();
    LoadAuditors();
    lblHint->setText(QStringLiteral("请设置审核职员！"));
    Modified = true;
}

// Level runs from 1 to 5. The picker works on local copies, so cancelling it leaves the memo and
// the id line untouched.
void TfrmQueryBillAuditingSet::SetupClick(int Level)
{
    QString names = Memos[size_t(Level - 1)]->toPlainText(), ids = IdMemos[size_t(Level - 1)]->text();
    if (!SelectAuditors(names, ids))
        return;
    Memos[size_t(Level - 1)]->setPlainText(names);
    IdMemos[size_t(Level - 1)]->setText(ids);
    if (Level < 5)
        lblHint->setText(QStringLiteral("请设置下一级审核职员！"));
    Modified = true;
}

void TfrmQueryBillAuditingSet::tbSaveClick()
{
    if (BillType == 0)
        return;
    Save();
    // Item 40 is the setting that the draft list reads into AuditOn. With it off the set-up is
    // still saved; the message only says that it has no use until the setting is chosen.
    if (!GetSysConfig(40))
        ShowMsg(QStringLiteral("提示"), QStringLiteral("必须在录账配置里选择后才能使用!"), QStringLiteral("myok"));
}

void TfrmQueryBillAuditingSet::sbSelCClick()
{
    if (BillType == 0)
        return;
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("你确定要保存当前修改并改变单据吗！"), QStringLiteral("myokcancel")) != QLatin1String("myok"))
        return;
    // Save refuses when BillType is 0, so it has to run before the reset below.
    Save();
    BillType = 0;
    ClearBillType();
}

// The window deletes itself when it is closed, so the returned pointer must not be used after
// that.
TfrmQueryBillAuditingSet* ShowBillAuditingSet()
{
    auto* f = new TfrmQueryBillAuditingSet;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->LoadClassTree(QStringLiteral("00000"), QLatin1Char('I'), QString());
    // gbSetup was added to the splitter last, so the third size is its width, never below 400.
    f->SplitterTree->setSizes({220, 0, std::max(400, f->width() - 220)});
    ShowMdiChild(f);
    f->Opened = true;
    f->show();
    return f;
}
