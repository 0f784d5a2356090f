/*
 * Runs one dialog in two roles. As an editor it hides the list page, fills the edit page from one
 * stored record or leaves it blank, and sends it to the server on saving. As a picker it fills the
 * grid from a server query and hands back cells of the current row. The visible grid and its link
 * grid are filled row for row, so one row number finds both the shown text and the ids behind it.
 * ClientID, WareID, RecordID and SaveMode complete what the widgets show: loading or the caller
 * sets them, and saving sends them. Result tells the caller whether the dialog ended in a save or
 * a choice.
 */
#include "uBasicInfoMemo.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRules.h"
#include "uDataModule.h"
#include "uLoginGlobals.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace memo {

// The checks run in order and the first failure decides the message. A name without an id means
// that text was typed but no record was picked: ClientText "abc" with an empty ClientID is
// refused, while an empty client and an empty ware both pass.
QString CheckMemo(const QString& Content, const QString& ClientText, const QString& ClientID, const QString& WareText,
                  const QString& WareID)
{
    if (Content.trimmed().isEmpty())
        return QStringLiteral("备忘内容不能为空！");
    if (!ClientText.trimmed().isEmpty() && ClientID.isEmpty())
        return QStringLiteral("请选择正确的客户！");
    if (!WareText.trimmed().isEmpty() && WareID.isEmpty())
        return QStringLiteral("请选择正确的商品！");
    return QString();
}

// Codes outside the list, zero and positive ones included, give an empty string, and Save shows a
// message only for a text that is not empty.
QString SaveResultText(int Code)
{
    switch (Code) {
    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
    case -4: return QStringLiteral("数据库中已经有相同的记录！");
    case -3: return QStringLiteral("父亲ID号不存在！");
    case -2: return QStringLiteral("此记录还有库存商品或草稿中有数据,不能再分类！");
    case -1: return QStringLiteral("数据库操作失败！");
    }
    return QString();
}

} // namespace memo

TfrmBasicInfoMemo::TfrmBasicInfoMemo(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoMemo"));
    setWindowTitle(QStringLiteral("基本信息--备忘录录入框"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("列表"));
    PageControl1->addTab(TabSheet2, QStringLiteral("编辑备忘录"));
    auto* ll = new QVBoxLayout(TabSheet1);
    MainGrid = new TStringExGrid(TabSheet1);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->SetColCount(10);
    MainGrid->SetRowCount(10);
    // The position of a caption is its column number. LoadList and SelectMemo address the grid by
    // these positions and RowValue answers by the same numbers, so a caption inserted here shifts
    // them all.
    const QStringList caps{QStringLiteral("行号"), QStringLiteral("录入日期"), QStringLiteral("备忘日期"), QStringLiteral("停用"),
                           QStringLiteral("关联单位"), QStringLiteral("关联商品"), QStringLiteral("备忘内容"), QStringLiteral("是否私有"),
                           QStringLiteral("是否执行"), QStringLiteral("备忘者")};
    for (int c = 0; c < caps.size(); ++c)
        MainGrid->SetCells(c, 0, caps[c]);
    // Five link columns, as LoadList fills them: the row number twice, then the memo id in 2, the
    // client id in 3 and the ware id in 4.
    MainGrid->LinkGrid()->SetColCount(5);
    MainGrid->LinkGrid()->SetRowCount(10);
    ll->addWidget(MainGrid);
    auto* form = new QFormLayout(TabSheet2);
    date_MemoDate = new QDateEdit(TabSheet2);
    date_MemoDate->setObjectName(QStringLiteral("date_MemoDate"));
    date_MemoDate->setCalendarPopup(true);
    date_MemoDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("备忘日期"), date_MemoDate);
    // The edit is created in here and stored through the reference to the member pointer. The
    // button and the Enter key lead to the same pick; kind is captured by value because the slots
    // run long after this call has returned.
    auto pickRow = [&](QLineEdit*& e, const char* name, const QString& label, QChar kind) {
        auto* box = new QWidget(TabSheet2);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        auto* b = new QToolButton(box);
        b->setText(QStringLiteral("…"));
        h->addWidget(e, 1);
        h->addWidget(b);
        form->addRow(label, box);
        connect(b, &QToolButton::clicked, this, [this, kind] { pick(kind); });
        connect(e, &QLineEdit::returnPressed, this, [this, kind] { pick(kind); });
    };
    pickRow(Edit_Client, "Edit_Client", QStringLiteral("关联单位"), QLatin1Char('B'));
    pickRow(Edit_Ware, "Edit_Ware", QStringLiteral("关联商品"), QLatin1Char('P'));
    Edit_Content = new QPlainTextEdit(TabSheet2);
    Edit_Content->setObjectName(QStringLiteral("Edit_Content"));
    // Caps the memo at 256 UTF-16 units: of 300 pasted characters the last 44 are dropped.
    // setPlainText raises textChanged again, but the text is then exactly 256 long, so the nested
    // run changes nothing.
    connect(Edit_Content, &QPlainTextEdit::textChanged, this, [this] {
        if (Edit_Content->toPlainText().size() > 256) {
            QString t = Edit_Content->toPlainText().left(256);
            Edit_Content->setPlainText(t);
        }
    });
    form->addRow(QStringLiteral("备忘内容"), Edit_Content);
    Edit_Person = new QLabel(QStringLiteral("_________________"), TabSheet2);
    Edit_Person->setObjectName(QStringLiteral("Edit_Person"));
    form->addRow(QStringLiteral("备忘者"), Edit_Person);
    cbx_Private = new QCheckBox(QStringLiteral("私有(其它用户不可见)"), TabSheet2);
    cbx_Private->setObjectName(QStringLiteral("cbx_Private"));
    cbx_Private->setChecked(true);
    cbx_Execute = new QCheckBox(QStringLiteral("已执行"), TabSheet2);
    cbx_Execute->setObjectName(QStringLiteral("cbx_Execute"));
    form->addRow(QString(), cbx_Private);
    form->addRow(QString(), cbx_Execute);
    root->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    cbxShowExec = new QCheckBox(QStringLiteral("显示已执行的"), this);
    cbxShowExec->setObjectName(QStringLiteral("cbxShowExec"));
    bottom->addWidget(cbxShowExec);
    bottom->addStretch(1);
    bbYes = new QPushButton(QStringLiteral("选择(&Y)"), this);
    bbYes->setObjectName(QStringLiteral("bbYes"));
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bottom->addWidget(bbYes);
    bottom->addWidget(bbCancel);
    root->addLayout(bottom);
    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");

    connect(bbYes, &QPushButton::clicked, this, [this] { yes(); });
    connect(bbCancel, &QPushButton::clicked, this, [this] {
        Result = false;
        reject();
    });
    connect(cbxShowExec, &QCheckBox::clicked, this, [this] { LoadList(); });
    // Runs for a click on a tab and for setCurrentIndex alike. In the picker, moving to the edit
    // page first loads the memo under the current grid row.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        // The edit page opens only on a chosen memo (the editor shows it alone).
        if (i == 1 && PageControl1->isTabVisible(0) && !OpenChosenRow()) {
            // Going back raises this signal again with index 0, and that nested run sets the
            // button and the check box. Hence the plain return below.
            PageControl1->setCurrentIndex(0);
            return;
        }
        if (i == 0)
            ResetEditPage();
        cbxShowExec->setVisible(i == 0);
        bbYes->setText(i == 0 ? QStringLiteral("选择(&Y)") : QStringLiteral("保存(&S)"));
    });
    MainGrid->OnDblClick = [this] {
        if (OpenChosenRow())
            PageControl1->setCurrentIndex(1);
    };
    date_MemoDate->setDate(loginDate());
    resize(640, 420);
    FormCreate();
}

// The login date comes before the clock of the PC, which is used only while LoginDate is not
// valid. Save sends this day along with the memo date, and a blank edit page starts on it.
QDate TfrmBasicInfoMemo::loginDate() const
{
    return LoginDate.isValid() ? LoginDate.date() : QDate::currentDate();
}

// Hands the typed text to the shared picker as a filter and takes the first picked record. Kind
// 'B' means the client, and any other kind goes to the ware. When the picker fails or returns
// nothing, both text and id stay as they were.
void TfrmBasicInfoMemo::pick(QChar Kind)
{
    // The picker is a hook that another part installs, so it is tested before each use.
    if (!SelectBasicProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("基本信息选择功能尚未安装，暂时不能使用。"), QStringLiteral("myok"));
        return;
    }
    TPickRequest req;
    req.Kind = Kind;
    req.Mode = QLatin1Char('0');
    req.RootID = QStringLiteral("00000");
    QLineEdit* e = Kind == QLatin1Char('B') ? Edit_Client : Edit_Ware;
    req.Filter = e->text();
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(req, picked) || picked.isEmpty())
        return;
    // Text and id are set together: Save sends the id, and CheckMemo refuses a text whose id is
    // empty.
    e->setText(picked.first().LongName);
    (Kind == QLatin1Char('B') ? ClientID : WareID) = picked.first().SelfID;
}

// Puts back the values a new memo starts with: login date, private, not executed. The ids are
// cleared with their texts. RecordID and SaveMode are left alone; OpenChosenRow sets RecordID
// again before the next memo is loaded.
void TfrmBasicInfoMemo::ResetEditPage()
{
    date_MemoDate->setDate(loginDate());
    Edit_Person->setText(QStringLiteral("_________________"));
    Edit_Client->clear();
    Edit_Ware->clear();
    ClientID.clear();
    WareID.clear();
    Edit_Content->clear();
    cbx_Private->setChecked(true);
    cbx_Execute->setChecked(false);
}

// Fills the edit page from one stored memo. When loading fails or finds no record it returns false
// before touching a widget. The mode must be set beforehand: 'R' blocks the date, the edits and
// the save button, and 'M' turns the next Save into a change. For a copy SaveMode keeps its 0.
bool TfrmBasicInfoMemo::LoadMemo(const QString& ID)
{
    if (!LoadBasicInfoData(QLatin1Char('M'), ID, BasicDataSetOne, QString()) || BasicDataSetOne->IsEmpty())
        return false;
    // A field that is not in the dataset reads as an empty string.
    const auto s = [this](const char* f) {
        TField* x = BasicDataSetOne->FindField(QString::fromLatin1(f));
        return x ? x->AsString() : QString();
    };
    // Only the first ten characters are read, which cuts off a time: "2024-03-05 08:00:00" becomes
    // "2024-03-05". Text that is no date gives the login date.
    const QDate d = QDate::fromString(s("MemoDate").left(10), QStringLiteral("yyyy-MM-dd"));
    date_MemoDate->setDate(d.isValid() ? d : loginDate());
    Edit_Person->setText(s("PersonName"));
    Edit_Client->setText(s("ClientName"));
    ClientID = s("ClientID");
    Edit_Ware->setText(s("WareName"));
    WareID = s("WareID");
    Edit_Content->setPlainText(s("Content"));
    cbx_Private->setChecked(s("Private") == QLatin1String("1") || s("Private") == QLatin1String("True"));
    cbx_Execute->setChecked(s("Execute") == QLatin1String("1") || s("Execute") == QLatin1String("True"));
    if (Mode == QLatin1Char('R')) {
        date_MemoDate->setEnabled(false);
        Edit_Client->setReadOnly(true);
        Edit_Ware->setReadOnly(true);
        Edit_Content->setReadOnly(true);
        bbYes->setEnabled(false);
    }
    if (Mode == QLatin1Char('M'))
        SaveMode = 1;
    return true;
}

// Asks the server for the memos that match the three filters and writes them into both grids. The
// old rows are wiped before the call, so a failure leaves an empty list and not a stale one.
bool TfrmBasicInfoMemo::LoadList()
{
    // Row 0 holds the captions and is kept.
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        for (int c = 0; c < MainGrid->ColCount(); ++c)
            MainGrid->SetCells(c, r, QString());
        for (int c = 0; c < MainGrid->LinkGrid()->ColCount(); ++c)
            MainGrid->LinkGrid()->SetCells(c, r, QString());
    }
    QueryDataSet->Close();
    // Starts as a failure, so a result that the call leaves unwritten is not taken for success.
    int result = -1;
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryMemos, GetOperatorID(), GetCompanyID(), Filter1, Filter2, Filter3,
                                 cbxShowExec->isChecked() ? 1 : 0, 0, Var(result))
        || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    const int n = QueryDataSet->RecordCount();
    // One row for the captions and at least one blank row after the last memo: 12 memos give 14
    // rows, 3 memos give the minimum of 10. The link grid must have the same number of rows.
    MainGrid->SetRowCount(std::max(n + 2, 10));
    MainGrid->LinkGrid()->SetRowCount(MainGrid->RowCount());
    int r = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++r;
        const auto s = [this](const char* f) {
            TField* x = QueryDataSet->FindField(QString::fromLatin1(f));
            return x ? x->AsString() : QString();
        };
        // Follows the caption order. Column 3 has no value here and stays blank.
        const QStringList cells{QString::number(r), s("InputDate"), s("MemoDate"), QString(), s("ClientName"), s("WareName"),
                                s("Content"), s("Private"), s("Execute"), s("PersonName")};
        for (int c = 0; c < cells.size(); ++c)
            MainGrid->SetCells(c, r, cells[c]);
        const QStringList link{QString::number(r), QString::number(r), s("SelfID"), s("ClientID"), s("WareID")};
        for (int c = 0; c < link.size(); ++c)
            MainGrid->LinkGrid()->SetCells(c, r, link[c]);
    }
    return true;
}

// Loads the memo under the current row. A row below the last memo has an empty id and gives false.
bool TfrmBasicInfoMemo::OpenChosenRow()
{
    const QString id = MainGrid->LinkGrid()->Cells(2, MainGrid->Row());
    if (id.isEmpty())
        return false;
    // Save uses RecordID as its target for a change, so it has to follow the chosen row.
    RecordID = id;
    return LoadMemo(id);
}

// The list position counts from 0 and the grid row from 1, as row 0 holds the captions: the second
// listed id has index 1 and lies in row 2. An empty or unlisted id changes nothing.
bool TfrmBasicInfoMemo::ChooseMemo(const QString& ID)
{
    const int row = ID.isEmpty() ? -1 : int(ListedMemos().indexOf(ID));
    if (row < 0)
        return false;
    // The list page must be in front, because yes() chooses a memo only there and would save on
    // the edit page.
    ShowListPage();
    MainGrid->SetRow(row + 1);
    yes();
    return Result;
}

// Stops at the first row without an id. This relies on LoadList filling the rows from 1 on without
// gaps.
QStringList TfrmBasicInfoMemo::ListedMemos() const
{
    QStringList ids;
    for (int r = 1; r < MainGrid->RowCount() && !MainGrid->LinkGrid()->Cells(2, r).isEmpty(); ++r)
        ids << MainGrid->LinkGrid()->Cells(2, r);
    return ids;
}

void TfrmBasicInfoMemo::ShowListPage()
{
    PageControl1->setCurrentIndex(0);
}

// Checks the page, sends it and, once it is stored, sets NewID, informs the list and sets Result.
// On false the dialog stays open with its input, since yes() accepts only on true.
bool TfrmBasicInfoMemo::Save()
{
    if (const QString why = memo::CheckMemo(Edit_Content->toPlainText(), Edit_Client->text(), ClientID, Edit_Ware->text(), WareID);
        !why.isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), why, QStringLiteral("myok"));
        return false;
    }
    int result = -1;
    QString newId;
    // A new memo ('A' or 'F') is sent with the id of its parent, any other mode with the id of the
    // memo itself.
    const QString target = Mode == QLatin1Char('A') || Mode == QLatin1Char('F') ? ParentID : RecordID;
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveMemo, GetOperatorID(), GetCompanyID(), SaveMode, target, QStringLiteral("AAAAADA"),
                                 loginDate().toString(QStringLiteral("yyyy-MM-dd")),
                                 date_MemoDate->date().toString(QStringLiteral("yyyy-MM-dd")), ClientID, WareID, GetOperatorID(),
                                 Edit_Content->toPlainText(), cbx_Private->isChecked() ? 1 : 0, cbx_Execute->isChecked() ? 1 : 0,
                                 ListPos, Var(newId), Var(result))) {
        // A call that did not go through has no code to report, so it borrows the text for -1.
        ShowMsg(QStringLiteral("提示信息"), memo::SaveResultText(-1), QStringLiteral("myok"));
        return false;
    }
    if (result < 0) {
        if (const QString t = memo::SaveResultText(result); !t.isEmpty())
            ShowMsg(QStringLiteral("提示信息"), t, QStringLiteral("myok"));
        return false;
    }
    // A change keeps its id; a new memo gets the one the server returned. NewID must be set before
    // Refresh, because RowValue passes it on for the link cells.
    NewID = SaveMode == 1 ? RecordID : newId;
    // The list gets a function and not a copy of the row. It reads the widgets of this dialog, so
    // it may be used only while the dialog exists.
    if (Refresh)
        Refresh(Mode, [this](int Part, int Col, QString& Text) { return RowValue(Part, Col, Text); });
    Result = true;
    return true;
}

// Part 1 asks for the cells of the link grid, any other part for the visible ones. For a column
// without a value, such as 0 or 3, it returns false and leaves Text as it was.
bool TfrmBasicInfoMemo::RowValue(int Part, int Col, QString& Text) const
{
    if (Part == 1)
        return basicinfo::LinkRowValue(Col, NewID, ParentID, Text);
    switch (Col) {
    case 1: Text = loginDate().toString(QStringLiteral("yyyy-MM-dd")); return true;
    case 2: Text = date_MemoDate->date().toString(QStringLiteral("yyyy-MM-dd")); return true;
    case 4: Text = Edit_Client->text(); return true;
    case 5: Text = Edit_Ware->text(); return true;
    case 6: Text = Edit_Content->toPlainText(); return true;
    case 7: Text = cbx_Private->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"); return true;
    case 8: Text = cbx_Execute->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"); return true;
    case 9: Text = Edit_Person->text(); return true;
    }
    return false;
}

// The one button serves both pages. On the list it accepts only when the current row holds a memo,
// otherwise the dialog stays open; on the edit page it accepts only after a successful Save.
void TfrmBasicInfoMemo::yes()
{
    if (PageControl1->currentIndex() == 0) {
        if (!MainGrid->LinkGrid()->Cells(2, MainGrid->Row()).isEmpty()) {
            Result = true;
            accept();
        }
        return;
    }
    if (Save())
        accept();
}

bool EditBasicMemo(TBasicEditorCall& Call)
{
    TfrmBasicInfoMemo f;
    // The list tab must be hidden before page 1 is selected: while it is visible, the page handler
    // tries to open a grid row, and the grid is empty here.
    f.PageControl1->setTabVisible(0, false);
    f.PageControl1->setCurrentIndex(1);
    f.bbYes->setText(QStringLiteral("保存(&S)"));
    f.cbxShowExec->setVisible(false);
    f.Mode = Call.Mode;
    f.CopyFlag = Call.CopyFlag;
    f.RecordID = Call.RecordID;
    // Ids grow by five characters per level, so the parent is the id without its last five:
    // "0000100002" gives "00001". An id of five characters or fewer lies under the root "00000".
    f.ParentID = Call.RecordID.size() <= 5 ? QStringLiteral("00000") : Call.RecordID.left(Call.RecordID.size() - 5);
    f.ListPos = Call.ListPos;
    f.Refresh = Call.Refresh;
    // Mode 'F' and an add without copying start blank. An add with a CopyFlag other than 0 loads
    // the source memo for its values but is still saved as new.
    const bool load = !(Call.Mode == QLatin1Char('F') || (Call.Mode == QLatin1Char('A') && Call.CopyFlag == 0));
    if (load && !f.LoadMemo(Call.RecordID))
        return false;
    f.exec();
    Call.NewID = f.NewID;
    return f.Result;
}

bool SelectMemo(const QString& Filter1, const QString& Filter2, const QString& Filter3, TMemoReturn& Return)
{
    // Blanked first, so a cancelled choice does not leave the caller with old values.
    Return = TMemoReturn();
    TfrmBasicInfoMemo f;
    f.Mode = QLatin1Char('M');
    f.SaveMode = 1;
    f.CopyFlag = 0;
    f.Filter1 = Filter1;
    f.Filter2 = Filter2;
    f.Filter3 = Filter3;
    f.LoadList();
    f.ShowListPage();
    seam::ModalRequest req{QStringLiteral("SelectMemo"), f.windowTitle(), QString(), QString(), QString(), {}};
    req.extra.insert(QStringLiteral("memos"), f.ListedMemos());
    const QVariant answer = seam::askModal(req, [&f] {
        f.exec();
        return QVariant(f.Result);
    });
    // Both ways end with the chosen memo as the current grid row, which is read below. With a
    // scripted answer ChooseMemo has to select that row itself.
    if (seam::modalScripted() ? !f.ChooseMemo(answer.toString()) : !f.Result)
        return false;
    const int r = f.MainGrid->Row();
    Return.ClientID = f.MainGrid->LinkGrid()->Cells(3, r);
    Return.WareID = f.MainGrid->LinkGrid()->Cells(4, r);
    Return.ClientName = f.MainGrid->Cells(4, r);
    Return.WareName = f.MainGrid->Cells(5, r);
    Return.Content = f.MainGrid->Cells(6, r);
    return true;
}
