/*
 * Ties account subjects and bill types to the subjects of a separately installed finance package,
 * through two grid forms and one edit dialog. Both forms first probe for the package's tables. The
 * visible grid carries the texts, while its link grid carries the ids at the same row numbers, and
 * the set, edit and delete actions read their target from there. A successful write is followed by
 * a reload, so the grid shows what the server holds. The bill list and its dialog share one
 * dataset: the list fills it and the dialog looks its record up in it by row id.
 */
#include "uQueryFinancePortSetup.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uDataModule.h"
#include "uFinancePortRules.h"
#include "uQueryFareCourse.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The background of a subject that has children.
const QColor kGroupRow(0xD9, 0xEE, 0xEE);

// Shows the busy cursor for the life of a scope. Qt stacks override cursors, so each set needs its
// restore; doing that in the destructor covers the early returns of LoadRows, Save and LoadData.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The first picked record, or false when nothing was chosen.
bool pickOne(QChar Kind, QChar Mode, const QString& RootID, const QString& Context, TBaseRecord& Chosen)
{
    TBaseArray picked;
    // A cancelled or empty selection returns before Chosen is written, so callers keep the values
    // they had.
    if (!SelectBasic(Kind, Mode, QString(), RootID, Context, 0, 0, picked) || picked.empty())
        return false;
    Chosen = picked.front();
    return true;
}

} // namespace

// Doubles as the subject query: on success Into is left holding the result, which LoadRows reads
// straight away and ShowAccountLinkOpposite closes. Just -2 counts as a missing package. Another
// failure code still answers true, so a caller that needs rows has to check that the dataset is
// open.
bool ProbeFinancePackage(TClientDataSet* Into)
{
    // With no data module there is no connection to ask, and the answer is false without a
    // message.
    if (!DataModule1)
        return false;
    Into->ProviderName = QStringLiteral("QueryProvider2");
    Into->RemoteServer = DataModule1->ComConnect;
    // A missing table of the package answers -2, as a failed call does.
    if (services::ExecSQLInto(Into, FinancePortSubjectsSQL()) != -2)
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("没有安装Ledrovan，请安装后再使用该功能！"), QStringLiteral("myok"));
    return false;
}

// ---------------------------------------------------------------- subject mapping

TfrmQueryFinancePortSetup::TfrmQueryFinancePortSetup()
{
    setObjectName(QStringLiteral("frmQueryFinancePortSetup"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("设置会计科目对应关系");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbEdit->ShowAs(QStringLiteral("设置"));
    tbDel->ShowAs(QStringLiteral("删除"));
    cbxStartCW = new QCheckBox(QStringLiteral("启用用标准财务接口"), this);
    cbxStartCW->setObjectName(QStringLiteral("cbxStartCW"));
    // The index count - 1 puts the check box before the layout's last item: with three items it
    // goes in at index 2 and the old third item moves to index 3.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->insertWidget(tl->count() - 1, cbxStartCW);
    MainGrid->OnDblClick = [this] { SetMapping(); };
    // Key comes by reference. The handled keys are set to 0 before their action runs; other keys
    // pass through unchanged.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            Key = 0;
            SetMapping();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            tbExit->trigger();
        }
    };
    connect(tbEdit, &QAction::triggered, this, [this] {
        tbEditClick();
        SetMapping();
    });
    connect(tbDel, &QAction::triggered, this, [this] {
        tbDelClick();
        ClearMapping();
    });
    resize(900, 560);
}

void TfrmQueryFinancePortSetup::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->SetDrawZebra(false);
    MainGrid->InitColumns(4, {},
                          {QStringLiteral("行号"), QStringLiteral("会计科目全名"), QStringLiteral("Ledrovan会计科目名"),
                           QStringLiteral("Ledrovan会计科目编号")});
    // Two columns more than the visible grid: link cells 4 and 5 hold the subject's SelfID and
    // NodeSum, which LoadRows fills and the set and clear actions read.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(6);
    MainGrid->SetRowCount(FinancePortGridRows(0));
}

// Sets the check box from the stored switch. It has to run before the form can be closed, because
// closeEvent writes back whatever the box shows. It borrows the dataset that LoadRows uses, hence
// the Close after reading.
void TfrmQueryFinancePortSetup::ReadSwitch()
{
    SQLDataSet->RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    // Stays false when the call answers a negative code, when there is no row, or when STATS is
    // not 1.
    bool on = false;
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE ([Order] = 90)")) >= 0) {
        SQLDataSet->First();
        on = !SQLDataSet->Eof() && SQLDataSet->FieldByName(QStringLiteral("STATS"))->AsInteger() == 1;
        SQLDataSet->Close();
    }
    cbxStartCW->setChecked(on);
}

// Runs at opening and again after a successful set or clear. Both early returns come before the
// grid is touched, so a failed reload leaves the rows already shown.
bool TfrmQueryFinancePortSetup::LoadRows()
{
    BusyCursor busy;
    if (!ProbeFinancePackage(SQLDataSet))
        return false;
    // The probe also answers true for failures other than -2, so an open dataset is not yet
    // certain here.
    if (!SQLDataSet->Active())
        return false;
    TClientDataSet* ds = SQLDataSet;
    TStringExGridCore* link = MainGrid->LinkGrid();
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    if (link)
        link->ClearData();
    MainGrid->SetRowCount(FinancePortGridRows(ds->RecordCount()));
    int row = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Counted up before use, so the first record lands on row 1 and is numbered 1.
        ++row;
        const QString nodeSum = FieldText(ds, "NodeSum");
        MainGrid->SetCellByColID(0, row, QString::number(row));
        MainGrid->SetCellByColID(1, row, FinancePortSubjectText(FieldText(ds, "LongName"), FieldText(ds, "NodeIndex").toInt()));
        // A subject without a counterpart has a null cwFullName; its columns 2 and 3 then stay
        // blank from the ClearData above.
        if (TField* f = ds->FindField(QStringLiteral("cwFullName")); f && !f->IsNull()) {
            MainGrid->SetCellByColID(2, row, f->AsString());
            MainGrid->SetCellByColID(3, row, FieldText(ds, "cwUserCode"));
        }
        if (link) {
            link->SetCells(4, row, FieldText(ds, "SelfID"));
            link->SetCells(5, row, nodeSum);
        }
        // A NodeSum of "0" marks a leaf. Other text, such as "3", gets the group colour.
        MainGrid->SetRowColor(row, nodeSum != QLatin1String("0") ? kGroupRow : QColor(Qt::white));
    }
    // The grid can have more rows than there are records. With 7 records and a RowCount of 10,
    // rows 8 and 9 are painted white here, whatever colour an earlier load gave them.
    for (int r = row + 1; r < MainGrid->RowCount(); ++r)
        MainGrid->SetRowColor(r, QColor(Qt::white));
    ds->Close();
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

// Reached by double-click, Enter, Space and the edit button. It takes the current row's ids from
// the link grid, lets the user pick a counterpart and stores the pair.
void TfrmQueryFinancePortSetup::SetMapping()
{
    const int row = MainGrid->Row();
    TStringExGridCore* link = MainGrid->LinkGrid();
    const QString selfId = link ? link->GetCells(4, row).trimmed() : QString();
    const QString nodeSum = link ? link->GetCells(5, row).trimmed() : QString();
    // The rule works on NodeSum alone. Without a link grid the text is empty, and an answer other
    // than Write ends in the refusal message.
    if (FinancePortSetAction(nodeSum) != TMappingAction::Write) {
        ShowMsg(QStringLiteral("提示"), QString::fromUtf8(kMappingSetRefusal), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    TBaseRecord chosen;
    if (!pickOne(QLatin1Char('W'), QLatin1Char('1'), QStringLiteral("00000"), QStringLiteral("001"), chosen))
        return;
    // The choice is shown before it is stored. When the write succeeds, LoadRows rebuilds these
    // cells from the server.
    MainGrid->SetCellByColID(3, row, chosen.CodeName);
    MainGrid->SetCellByColID(2, row, chosen.LongName);
    if (services::ExecSQLOnly(FinancePortMappingSQL(selfId, chosen.SelfID)) != 0)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("会计科目对应关系设置没有成功，请稍候再试！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
    else
        LoadRows();
}

// The counterpart of SetMapping, with three outcomes: Nothing returns silently, Refuse explains
// itself, and Write goes on to the server. The rule also gets the SelfID here, not just the
// NodeSum.
void TfrmQueryFinancePortSetup::ClearMapping()
{
    const int row = MainGrid->Row();
    TStringExGridCore* link = MainGrid->LinkGrid();
    const QString selfId = link ? link->GetCells(4, row).trimmed() : QString();
    const QString nodeSum = link ? link->GetCells(5, row).trimmed() : QString();
    switch (FinancePortClearAction(selfId, nodeSum)) {
    case TMappingAction::Nothing:
        return;
    case TMappingAction::Refuse:
        ShowMsg(QStringLiteral("提示"), QString::fromUtf8(kMappingClearRefusal), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    case TMappingAction::Write:
        break;
    }
    // Clearing uses the same statement builder as setting, with an empty string in place of the
    // chosen subject's id. An answer of 0 counts as success.
    if (services::ExecSQLOnly(FinancePortMappingSQL(selfId, QString())) != 0)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("会计科目对应关系设置没有成功，请稍候再试！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
    else
        LoadRows();
}

// The base class decides first whether the form may close. If it refuses, the switch is not
// written, since the user is still working in the form.
void TfrmQueryFinancePortSetup::closeEvent(QCloseEvent* e)
{
    TfrmBaseQueryForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    // The write must come before LoadSystemConfig, or the session would cache the old value again.
    services::ExecSQLOnly(FinancePortSwitchSQL(cbxStartCW->isChecked()));
    // The bill forms read the switch from the session's cached items: take the new value now.
    LoadSystemConfig();
}

// Opens the subject form. The order inside the callback matters: the columns must exist before a
// saved layout is applied to them, and the switch and layout are in place before the rows load.
void ShowQueryFinancePortSetup(const QString& ModeLetter)
{
    auto* f = new TfrmQueryFinancePortSetup;
    f->ModeLetter = ModeLetter;
    ShowOpenedQueryForm(f, [f] {
        f->InitGrid();
        f->ReadSwitch();
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        // Lets pending events such as painting run before the slower load. User input is held
        // back, so no click or key reaches the half-opened form.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Without the package the form stays open with its grid empty.
        f->LoadRows();
        f->Opened = true;
        return true;
    });
}

// ---------------------------------------------------------------- bill mapping dialog

TfrmEditAccountLinkOpposite::TfrmEditAccountLinkOpposite(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditAccountLinkOpposite"));
    setWindowTitle(QStringLiteral("科目对应设置"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Builds one read-only field with a pick button at its end. The tag ties the field to its case
    // in PickFor, and the order 0, 1, 2 is also the order of the edits array in Save.
    auto edit = [this, form](QLineEdit*& e, const char* name, const QString& label, int tag) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // The text can change through code alone, which keeps it in step with the id stored beside
        // it.
        e->setReadOnly(true);
        e->setProperty("Tag", tag);
        QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this, tag] { PickFor(tag); });
        form->addRow(label, e);
    };
    edit(BillTypeEdit, "BillTypeEdit", QStringLiteral("单据类型："), 0);
    edit(AccountEdit, "AccountEdit", QStringLiteral("业务科目："), 1);
    edit(CWAccountEdit, "CWAccountEdit", QStringLiteral("财务科目："), 2);
    DirectionCmb = new QComboBox(this);
    DirectionCmb->setObjectName(QStringLiteral("DirectionCmb"));
    DirectionCmb->addItems({QStringLiteral("+"), QStringLiteral("-")});
    form->addRow(QStringLiteral("方向："), DirectionCmb);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    Ok_Button = new QPushButton(QStringLiteral("保存(&S)"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // press one. Turning this off on both buttons means saving takes a deliberate press.
    Ok_Button->setAutoDefault(false);
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Cancel_Button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    root->addLayout(buttons);
    // The dialog closes as accepted when Save succeeds; after a refusal or a failed call it stays
    // open with the user's choices.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(380, 190);
}

// Resets the fields, then loads the existing record in mode 'M'. Mode, RowIndexID and
// ResultDataSet must be set beforehand. The search moves the cursor of the caller's dataset. In
// the other mode IndexID stays 0, and that is what Save sends for a new link.
void TfrmEditAccountLinkOpposite::Prepare()
{
    BillTypeID.clear();
    AccountID.clear();
    CWAccountID.clear();
    IndexID = 0;
    for (QLineEdit* e : {BillTypeEdit, AccountEdit, CWAccountEdit})
        e->clear();
    DirectionCmb->setCurrentIndex(0);
    if (Mode != QLatin1Char('M') || !ResultDataSet)
        return;
    // The grid row's record, found by its row id: a filtered list does not number its rows as
    // the dataset does.
    for (ResultDataSet->First(); !ResultDataSet->Eof(); ResultDataSet->Next())
        if (FieldText(ResultDataSet, "IndexID").toInt() == RowIndexID)
            break;
    // When the row id is not found the loop ends at Eof, and the fields stay blank with IndexID 0.
    if (ResultDataSet->Eof())
        return;
    BillTypeID = FieldText(ResultDataSet, "BillType");
    AccountID = FieldText(ResultDataSet, "AccountID");
    CWAccountID = FieldText(ResultDataSet, "CWAccountID");
    BillTypeEdit->setText(FieldText(ResultDataSet, "LongName"));
    AccountEdit->setText(FieldText(ResultDataSet, "AccountName"));
    CWAccountEdit->setText(FieldText(ResultDataSet, "CWAccountName"));
    // The stored value "0" selects "+", and other text selects "-". Save sends the combo's index,
    // so the two directions travel as 0 and 1.
    DirectionCmb->setCurrentIndex(FieldText(ResultDataSet, "Direction") == QLatin1String("0") ? 0 : 1);
    IndexID = FieldText(ResultDataSet, "IndexID").toInt();
}

// Each case sets an id and its text together, and a cancelled pick changes neither. The bill type
// is kept as the record's BillType number in text form, while the two subjects are kept by SelfID.
void TfrmEditAccountLinkOpposite::PickFor(int Tag)
{
    TBaseRecord chosen;
    switch (Tag) {
    case 0:
        if (pickOne(QLatin1Char('I'), QLatin1Char('0'), QStringLiteral("Cour"), QString(), chosen)) {
            BillTypeID = QString::number(chosen.BillType);
            BillTypeEdit->setText(chosen.LongName);
        }
        break;
    case 1:
        if (pickOne(QLatin1Char('A'), QLatin1Char('0'), QStringLiteral("00000"), QString(), chosen)) {
            AccountID = chosen.SelfID;
            AccountEdit->setText(chosen.LongName);
        }
        break;
    case 2:
        if (pickOne(QLatin1Char('W'), QLatin1Char('0'), QStringLiteral("00000"), QString(), chosen)) {
            CWAccountID = chosen.SelfID;
            CWAccountEdit->setText(chosen.LongName);
        }
        break;
    default:
        break;
    }
}

// Checks the three ids, then calls the server. Saved records the outcome for
// EditAccountLinkOpposite, which reads it when a script drives the dialog.
bool TfrmEditAccountLinkOpposite::Save()
{
    BusyCursor busy;
    // Filled by the rule with the position of the offending field, which is used as an index from
    // 0 to 2 when there is a refusal text.
    int field = -1;
    const QString refusal = AccountLinkSaveRefusal(BillTypeID, AccountID, CWAccountID, field);
    if (!refusal.isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), refusal, QStringLiteral("myok"));
        QLineEdit* edits[3] = {BillTypeEdit, AccountEdit, CWAccountEdit};
        edits[field]->setFocus();
        return false;
    }
    if (!DataModule1)
        return false;
    // Starts at -1, so an answer the server leaves unset counts as a failure.
    int result = -1;
    if (!DataModule1->TryCall(disp::SaveAccountLink, GetOperatorID(), GetCompanyID(), IndexID, BillTypeID, AccountID, CWAccountID,
                              DirectionCmb->currentIndex(), Var(result)))
        return false;
    // The message belongs to -1, but a different negative answer also leaves Saved false and the
    // dialog open.
    if (result == -1)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库操作失败！"), QStringLiteral("myok"));
    Saved = result >= 0;
    return Saved;
}

// Runs the dialog modally and tells whether a link was stored. The members are assigned before
// Prepare because it reads them. Rows stays the caller's and has to outlive the call.
bool EditAccountLinkOpposite(QChar Mode, int GridRow, int RowIndexID, TClientDataSet* Rows)
{
    TfrmEditAccountLinkOpposite f(QApplication::activeWindow());
    f.Mode = Mode;
    f.GridRow = GridRow;
    f.RowIndexID = RowIndexID;
    f.ResultDataSet = Rows;
    f.Prepare();
    seam::ModalRequest req{QStringLiteral("EditAccountLinkOpposite"), f.windowTitle(), QString(), QString(), QString(), {}};
    req.extra.insert(QStringLiteral("form"), QVariant::fromValue(static_cast<QObject*>(&f)));
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // A script drives the dialog through its form and answers whether it was saved.
    return seam::modalScripted() ? f.Saved : answer.toBool();
}

// ---------------------------------------------------------------- bill mapping list

TfrmQueryAccountLinkOpposite::TfrmQueryAccountLinkOpposite()
{
    setObjectName(QStringLiteral("frmQueryAccountLinkOpposite"));
    FormTitle = QStringLiteral("单据财务科目设置");
    ShowDataSet = QueryDataSet;
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbDel->ShowAs(QStringLiteral("删除"));
    // The link grid's column 1 holds the bill type, so a blank there means an empty row, and
    // double-clicking it opens nothing.
    MainGrid->OnDblClick = [this] {
        MainGridDblClick();
        if (!MainGrid->LinkGrid() || MainGrid->LinkGrid()->GetCellByColID(1, MainGrid->Row()).trimmed().isEmpty())
            return;
        EditClick();
    };
    // The row comes from the event, so the buttons follow the cell being selected without asking
    // the grid for its current row.
    MainGrid->OnSelectCell = [this](int, int Row, bool&) { UpdateButtons(Row); };
    connect(tbAdd, &QAction::triggered, this, [this] {
        tbAddClick();
        AddClick();
    });
    // EditClick calls the base tbEditClick itself, which is why this handler, unlike those for
    // adding and deleting, does not.
    connect(tbEdit, &QAction::triggered, this, [this] { EditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] {
        tbDelClick();
        DeleteClick();
    });
    connect(TimerTree, &QTimer::timeout, this, [this] { TreeChosen(); });
    resize(1000, 560);
}

// Describes the columns to the base class, so the arrays have to be filled before its InitGrid
// runs. The positions are a contract: GetCellText handles visible column 6, and the row actions
// read link columns 1, 2 and 4. Moving a field means changing those numbers too.
void TfrmQueryAccountLinkOpposite::InitGrid()
{
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('I'), QString());
    const char* const caps[7][2] = {{"行号", ""},
                                    {"单据名称", "LongName"},
                                    {"业务科目", "AccountName"},
                                    {"业务科目编号", "AccountCodeName"},
                                    {"财务科目", "CWAccountName"},
                                    {"财务科目编号", "CWAccountCodeName"},
                                    {"方向", "Direction"}};
    ColumnCount = 7;
    for (int i = 0; i < 7; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i][0]);
        ColFieldNames[size_t(i)] = QString::fromLatin1(caps[i][1]);
    }
    LinkColumnCount = 5;
    LinkFieldNames[0] = QStringLiteral("RecNo");
    LinkFieldNames[1] = QStringLiteral("BillType");
    LinkFieldNames[2] = QStringLiteral("AccountID");
    LinkFieldNames[3] = QStringLiteral("CWAccountID");
    LinkFieldNames[4] = QStringLiteral("IndexID");
    TfrmBaseQueryForm::InitGrid();
}

// Loads in two steps: a server call for the operator and company, then opening the dataset through
// the provider. If the call fails, the dataset stays closed.
bool TfrmQueryAccountLinkOpposite::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    BusyCursor busy;
    QString company;
    GetCompanyID(company);
    QueryDataSet->Close();
    // Drops the filter of the previous load, so the new rows do not arrive under an old condition;
    // ApplyFilter sets the current one.
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    int result = 0;
    if (!DataModule1->TryCall(disp::QueryAccountLinks, GetOperatorID(), company, Var(result)))
        return false;
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

void TfrmQueryAccountLinkOpposite::ApplyFilter()
{
    // The condition is tested as a whole before the "?". Type 0 at level 0 gives no filter,
    // whereas type 0 at level 1, or a nonzero type such as 5 at either level, goes to
    // BillTypeTreeFilter.
    BaseFilter = BillTypeFilter == 0 && NodeLevel != 1 ? QString() : BillTypeTreeFilter(*this, BillTypeFilter, NodeLevel);
    TfrmBaseQueryForm::ApplyFilter();
}

// Replaces the stored direction value with its display text. The other columns return with Handled
// untouched, which leaves them to the base form.
void TfrmQueryAccountLinkOpposite::GetCellText(int Col, int Row, const QString&, double, const QString& Value, bool& Handled)
{
    if (Col != 6)
        return;
    MainGrid->SetCellByColID(6, Row, AccountLinkDirectionText(Value));
    Handled = true;
}

void TfrmQueryAccountLinkOpposite::AfterFillGrid() { UpdateButtons(); }

// Edit and delete are enabled just for a row with a bill type in the link grid. A negative Row
// stands for the grid's current row; without a link grid both buttons are disabled.
void TfrmQueryAccountLinkOpposite::UpdateButtons(int Row)
{
    if (Row < 0)
        Row = MainGrid->Row();
    const bool data = MainGrid->LinkGrid() && !MainGrid->LinkGrid()->GetCellByColID(1, Row).trimmed().isEmpty();
    tbDel->setEnabled(data);
    tbEdit->setEnabled(data);
}

void TfrmQueryAccountLinkOpposite::TreeChosen()
{
    // CurrentBillTypeNode fills BillTypeFilter and NodeLevel from the selected node; a false
    // answer stops here without a refill.
    if (TreeView->isHidden() || TreeView->topLevelItemCount() == 0 || !CurrentBillTypeNode(*this, BillTypeFilter, NodeLevel))
        return;
    // Before the form is open the choice is merely remembered, and the grid is not filled early.
    if (Opened)
        FillGrid();
}

void TfrmQueryAccountLinkOpposite::AddClick()
{
    if (EditAccountLinkOpposite(QLatin1Char('A'), 0, 0, QueryDataSet))
        PostRefresh();
}

// Serves both the button and the double-click. Link column 4 carries the IndexID by which the
// dialog finds the record, since the grid row alone would not identify it under a filter.
void TfrmQueryAccountLinkOpposite::EditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link || link->GetCellByColID(1, row).trimmed().isEmpty())
        return;
    if (EditAccountLinkOpposite(QLatin1Char('M'), row, link->GetCellByColID(4, row).toInt(), QueryDataSet))
        PostRefresh();
}

// Deletes by the pair of bill type and account read from link columns 1 and 2, not by IndexID. A
// blank bill type means an empty row and ends the action before the question.
void TfrmQueryAccountLinkOpposite::DeleteClick()
{
    const int row = MainGrid->Row();
    TStringExGridCore* link = MainGrid->LinkGrid();
    const QString type = link ? link->GetCellByColID(1, row).trimmed() : QString();
    const QString account = link ? link->GetCellByColID(2, row).trimmed() : QString();
    if (type.isEmpty())
        return;
    if (Ask(QStringLiteral("询问"), QStringLiteral("真的要删除此对应关系吗，确定要删除吗？"), QStringLiteral("myokcancel"), QString(),
            QStringLiteral("question"))
        != TAnswer::Yes)
        return;
    // Here a negative answer is the failure; 0 or more passes and refreshes the list.
    if (services::ExecSQLOnly(AccountLinkDeleteSQL(type, account)) < 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("删除没有成功！"), QStringLiteral("myok"));
        return;
    }
    PostRefresh();
}

// Probes with a temporary dataset before creating the form, so a missing package costs a message
// and the answer 0, with no window opened. The form deletes itself on closing, and its grid is set
// up before ShowQuery runs.
int ShowAccountLinkOpposite(int Module)
{
    TClientDataSet probe(nullptr, QStringLiteral("FinanceProbe"));
    if (!ProbeFinancePackage(&probe))
        return 0;
    probe.Close();
    auto* f = new TfrmQueryAccountLinkOpposite;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->BillTypeFilter = 0;
    f->InitGrid();
    return f->ShowQuery(Module, QString(), QString(), QStringLiteral("00000"));
}
