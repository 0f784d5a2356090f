/*
 * Shows a company's account subjects with their opening amounts and lets the operator change them
 * one at a time until the accounts are opened. LoadSubjects reads the server's list into Subjects
 * and FillSubjects paints it, with grid row n holding Subjects[n - 1]; CurrentSubject relies on
 * that to get from row to subject. A stored edit, a capital settlement and the chart are followed
 * by both, so that the server's figures are shown. Setup must run before the form is used, as it
 * sets EditMode, on which editing and storing depend.
 */
#include "uQueryIniDataImport.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEditAccountIniQuantity.h"
#include "uEntryProcs.h"
#include "uMathPublic.h"
#include "uOpeningAccountsRules.h"
#include "uOpeningFormShared.h"
#include "uResultCode.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

using namespace openingaccounts;

namespace {

// The work-log entry of a tool item pressed.
void logPressed(const QWidget* Form, const QAction* Item)
{
    WriteWorkLog(Form->windowTitle(), Item->text(), (DataModule1 ? DataModule1->OperatorName : QString()) + Item->text());
}

// Tied to a scope so that the wait cursor goes away on every return path; override cursors stack,
// so each one set needs its restore.
struct Busy
{
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
};

QString captionOf(QChar Kind)
{
    switch (Kind.toUpper().unicode()) {
    case 'C': return QStringLiteral("期初建账现金及银行存款");
    case 'G': return QStringLiteral("期初建账固定资产");
    default: return QStringLiteral("期初建账账务数据");
    }
}

} // namespace

TfrmQueryIniDataImport::TfrmQueryIniDataImport(int RightModule, QChar AKind) : Kind(AKind.toUpper())
{
    setObjectName(QStringLiteral("frmQueryIniDataImport"));
    ModuleID = RightModule;
    FormTitle = QStringLiteral("期初数据录入框");
    lblCaption->setText(FormTitle);
    QueryOptions = qoLoadOnShow;
    for (TTBItem* i : {tbEdit, tbCheck, tbGraph, tbRefresh, tbExit})
        i->setVisible(true);
    tbEdit->ShowAs(QStringLiteral("修改期初"));
    tbCheck->ShowAs(QStringLiteral("开账检查"));
    tbGraph->ShowAs(QStringLiteral("图形比较"));
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbCheck, &QAction::triggered, this, [this] { tbCheckClick(); });
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    // Enter and a double-click edit the row; Esc closes, F5 reloads.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: tbEditClick(); break;
        case Qt::Key_Escape: close(); break;
        case Qt::Key_F5: PostRefresh(); break;
        default: return;
        }
        Key = 0;
    };
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    // Filled before the signal is connected, so that choosing a company here does not start a
    // load.
    LoadCompanyList(::GetCompanyID());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (!Opened)
            return;
        Busy busy;
        if (LoadSubjects())
            FillSubjects();
    });
    resize(820, 600);
}

void TfrmQueryIniDataImport::Setup()
{
    // Openings can be changed only before the accounts are opened. 'R' also makes tbEditClick
    // return early, so Enter and a double-click are stopped along with the disabled button.
    EditMode = IsBeforeOpening() ? QLatin1Char('W') : QLatin1Char('R');
    tbEdit->setEnabled(EditMode == QLatin1Char('W'));
    tbCheck->setEnabled(EditMode == QLatin1Char('W'));
    SetCaption(captionOf(Kind));
}

// Hands its columns to the base class through ColCaptions and ColDataTypes, indexed by column id,
// so these and ColumnCount are set before the inherited call.
void TfrmQueryIniDataImport::AddIndustryColumns()
{
    TreeMode = false;
    ColumnCount = cColumns;
    const struct
    {
        int col;
        const char* caption;
        int type;
    } cols[] = {{cCode, "科目编号", dpString}, {cName, "科目全名", dpString}, {cAmount, "期初金额", dpCurrency}};
    for (const auto& c : cols) {
        ColCaptions[size_t(c.col)] = QString::fromUtf8(c.caption);
        ColDataTypes[size_t(c.col)] = c.type;
    }
    TfrmBaseQueryForm::AddIndustryColumns();
}

void TfrmQueryIniDataImport::ResetGrid()
{
    TfrmBaseQueryForm::ResetGrid();
    // The title label is the form's; the window says which subjects it holds.
    SetCaption(captionOf(Kind));
}

QString TfrmQueryIniDataImport::FormCompany() const { return OpeningFormCompany(this); }

// The old data set is closed, the server is asked, and only on a good result is the set opened and
// read. Subjects is cleared only after the opening succeeded, so a failure returns false with the
// old list intact although the data set is already closed.
bool TfrmQueryIniDataImport::LoadSubjects()
{
    QueryDataSet->Close();
    if (!DataModule1)
        return false;
    int result = 0;
    // A failed call is given QueryFailedCode, so that CheckResultCode handles it together with the
    // server's own refusals.
    if (!DataModule1->TryCall(disp::QueryAccountSubjects, GetOperatorID(), FormCompany(), QString(Kind), 10, QStringLiteral("00000"),
                              QString(), 0, 0, 0, QString(), QString(), Var(result)))
        result = QueryFailedCode;
    if (!CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    ShowDataSet = QueryDataSet;
    Subjects.clear();
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        Subjects.append({QueryDataSet->FieldByName(QStringLiteral("SelfID"))->AsString().trimmed(),
                         QueryDataSet->FieldByName(QStringLiteral("CodeName"))->AsString(),
                         QueryDataSet->FieldByName(QStringLiteral("LongName"))->AsString(),
                         QueryDataSet->FieldByName(QStringLiteral("NodeIndex"))->AsInteger(),
                         QueryDataSet->FieldByName(QStringLiteral("NodeSum"))->AsInteger(),
                         QueryDataSet->FieldByName(QStringLiteral("SumTo00"))->AsFloat()});
    return true;
}

void TfrmQueryIniDataImport::FillSubjects()
{
    const int keep = MainGrid->Row();
    MainGrid->ClearData();
    // The added row is for the captions: 30 subjects give 32 + 1 = 33 rows, 5 subjects the minimum
    // of 20 + 1 = 21.
    MainGrid->SetRowCount(GridRows(int(Subjects.size())) + 1);
    for (int i = 0; i < Subjects.size(); ++i) {
        const TSubject& s = Subjects.at(i);
        const int row = i + 1;
        MainGrid->SetCellByColID(cNo, row, QString::number(row));
        MainGrid->SetCellByColID(cCode, row, s.CodeName);
        MainGrid->SetCellByColID(cName, row, IndentedName(s.LongName, s.NodeIndex));
        MainGrid->SetCellByColID(cAmount, row, RoundToKindStr(vkSum, s.SumTo00));
    }
    // Names and amounts are shown whole.
    MainGrid->SetColWidths(cName, 240);
    MainGrid->SetColWidths(cAmount, 140);
    // The row selected before is selected again, so an edit does not lose the user's place; a row
    // beyond the new end is not.
    if (keep >= 1 && keep < MainGrid->RowCount())
        MainGrid->SetRow(keep);
}

// The pointer leads into Subjects, so it is valid only until LoadSubjects fills the list again.
// Spare rows have no number in cNo and give null.
const TfrmQueryIniDataImport::TSubject* TfrmQueryIniDataImport::CurrentSubject() const
{
    const int row = MainGrid->Row();
    if (MainGrid->GetCellByColID(cNo, row).trimmed().isEmpty() || row < 1 || row > Subjects.size())
        return nullptr;
    return &Subjects.at(row - 1);
}

bool TfrmQueryIniDataImport::ownCompany() { return OpeningOwnCompany(FormCompany()); }

void TfrmQueryIniDataImport::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (EditMode == QLatin1Char('R'))
        return;
    if (!ownCompany())
        return;
    const TSubject* s = CurrentSubject();
    if (!s)
        return;
    if (s->NodeSum != 0) {
        ShowMsg(QStringLiteral("提示"), QString::fromUtf8(kTotalRow), QStringLiteral("myok"));
        return;
    }
    if (!SubjectTypedDirectly(s->SelfID)) {
        ShowMsg(QStringLiteral("提示信息"), QString::fromUtf8(kNotTyped), QStringLiteral("myok"));
        return;
    }
    // The box starts from the text in the grid, so from the rounded figure and not from SumTo00
    // itself.
    double amount = StrToFloatDef0(MainGrid->GetCellByColID(cAmount, MainGrid->Row()));
    if (!InputOpeningAmount(QLatin1Char('B'), amount))
        return;
    // LoadSubjects replaces the list s points into, so s must not be used after it.
    if (SaveOpeningAccountRow(amount) && LoadSubjects())
        FillSubjects();
}

// True means that the caller may go on, not that a row was stored: read-only mode and a row
// without a subject return true without calling the server.
bool TfrmQueryIniDataImport::SaveOpeningAccountRow(double& Amount)
{
    if (EditMode == QLatin1Char('R'))
        return true;
    const TSubject* s = CurrentSubject();
    if (!s)
        return true;
    if (!ownCompany())
        return false;
    // Starts at -2 so that an answer left unfilled reads as a refusal; zero and above is success.
    QVariant out = 0.0, result = -2;
    const QString e;
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), FormCompany(), 0, 0, s->SelfID, e, e, e, e, e,
                                 QStringLiteral("00"), 0.0, 0.0, 0.0, Amount, e, e, e, e, e, 0, e, e, Var(out), Var(result)))
        result = -2;
    if (result.toInt() >= 0)
        return true;
    ShowMsg(QStringLiteral("提示信息"), AccountSaveMessage(result.toInt()), QStringLiteral("myok"));
    return false;
}

void TfrmQueryIniDataImport::tbCheckClick()
{
    logPressed(this, tbCheck);
    if (!DataModule1)
        return;
    // The check and the settlement concern the operator's own company, whichever company the list
    // shows.
    int result = 0;
    DataModule1->TryCall(disp::CheckOpeningCapital, GetOperatorID(), ::GetCompanyID(), Var(result));
    if (result < 0) {
        if (ShowMsg(QStringLiteral("提示"), QStringLiteral("您的期初资本不平，是否把它作为实收资本处理！"), QStringLiteral("myokcancel"))
            != QLatin1String("myok"))
            return;
        int settled = 0;
        if (!DataModule1->TryCall(disp::SettleOpeningCapital, GetOperatorID(), ::GetCompanyID(), Var(settled)) || !CheckResultCode(settled))
            return;
        Busy busy;
        if (LoadSubjects())
            FillSubjects();
        return;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("检查完成,可以开帐！"), QStringLiteral("myok"));
}

void TfrmQueryIniDataImport::tbGraphClick()
{
    logPressed(this, tbGraph);
    const TSubject* s = CurrentSubject();
    if (!s)
        return;
    const QString all = QStringLiteral("00000");
    RunEntryProc(QStringLiteral("ShowDrawBarCompare"), {QStringLiteral("A"), s->SelfID, all, FormCompany(), all, all, all},
                 tbGraph->text());
    Busy busy;
    if (LoadSubjects())
        FillSubjects();
}

void ShowIniDataImport(int RightModule, QChar Kind, int)
{
    auto* f = new TfrmQueryIniDataImport(RightModule, Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The form deletes itself on closing, so should it be closed before ShowQuery returns, this
    // pointer turns null and the last step leaves the form alone.
    QPointer<TfrmQueryIniDataImport> alive(f);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Comes before ShowQuery so that the edit mode and the buttons are settled when the list
    // appears.
    f->Setup();
    f->ShowQuery(RightModule, QString(), QString(), QStringLiteral("00000"));
    if (alive && alive->isVisible())
        ShowMdiChild(f);
}
