/*
 * Lists trading partners with their receivables, payables and advances, and stores opening amounts
 * while the books are being opened. Kind decides the captions, the money fields and the buttons,
 * so it has to be set before PrepareGrid runs. FetchRows asks the server and opens the dataset;
 * WriteRow copies the current record into a grid row. The edit and the sheet import both end in
 * SaveOpenings, which sends four amounts in one save group. Afterwards the edit fetches the rows
 * again itself, while the import posts a refresh.
 */
#include "uQueryClientReceivePay.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uDataModule.h"
#include "uEditCustomerPriceModify.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uSheetReader.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QLabel>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTreeWidget>

using namespace partnerbalance;

namespace {

// Shows the wait cursor for as long as the object lives; the destructor gives the old cursor back
// on every way out of the scope.
struct Busy
{
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
};

// In the order of the Amounts given to SaveOpenings: receivable, payable, advance received,
// advance paid. These are pointers, so the account ids are read when a row is saved, not when this
// array is set up.
const QString* const kOpeningAccounts[4] = {&ACCOUNT_SHOULD_RECEIVE_ID, &ACCOUNT_PAYOUT_ARREAR_ID, &ACCOUNT_PREPARE_RECEIVE_ID,
                                           &ACCOUNT_PREPARE_PAYOUT_ID};

} // namespace

TfrmQueryClientReceivePay::TfrmQueryClientReceivePay()
{
    setObjectName(QStringLiteral("frmQueryClientReceivePay"));
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbAdd->ShowAs(QStringLiteral("导入"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbCheck->ShowAs(QStringLiteral("列表"));
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    // A double click edits only where an opening can be stored: kind 'I', the edit button visible,
    // a numbered row and no children. Otherwise it goes to TreeDown.
    MainGrid->OnDblClick = [this] {
        if (Kind == QLatin1Char('I') && tbEdit->isVisible() && RowHasNumber(MainGrid->Row()) && RowNodeSum(MainGrid->Row()) == 0)
            tbEditClick();
        else
            TreeDown();
    };
}

// Entry i ends up in column 7 + i, so each list has to keep the order of the captions PrepareGrid
// sets for the same kind. tbEditClick relies on the order of kind 'I' as well when it reads
// columns 7 to 10.
QStringList TfrmQueryClientReceivePay::MoneyFields() const
{
    switch (Kind.unicode()) {
    case 'I': return {QStringLiteral("InitReceiveSumTo"), QStringLiteral("InitPayableSumTo"), QStringLiteral("InitPreReceiveSumTo"),
                      QStringLiteral("InitPrePayableSumTo")};
    case 'R': return {QStringLiteral("ReceiveSumTo"), QStringLiteral("PreReceiveSumTo")};
    case 'P': return {QStringLiteral("PayableSumTo"), QStringLiteral("PrePayableSumTo")};
    default: return {QStringLiteral("ReceiveSumTo"), QStringLiteral("PayableSumTo"), QStringLiteral("PreReceiveSumTo"),
                     QStringLiteral("PrePayableSumTo")};
    }
}

// Seven fixed columns come first, so the money columns start at id 7: kinds 'R' and 'P' get 9
// columns in all, the others 11.
void TfrmQueryClientReceivePay::PrepareGrid()
{
    QString title;
    QStringList money;
    switch (Kind.unicode()) {
    case 'I':
        title = QStringLiteral("期初应收应付");
        money = {QStringLiteral("期初应收应付|期初应收款"), QStringLiteral("期初应收应付|期初应付款"), QStringLiteral("期初预收预付|期初预收款"),
                 QStringLiteral("期初预收预付|期初预付款")};
        break;
    case 'R':
        title = QStringLiteral("单位应收查询");
        money = {QStringLiteral("累计应收款"), QStringLiteral("累计预收款")};
        break;
    case 'P':
        title = QStringLiteral("单位应付查询");
        money = {QStringLiteral("累计应付款"), QStringLiteral("累计预付款")};
        break;
    default:
        title = QStringLiteral("应收应付查询");
        money = {QStringLiteral("应收应付|累计应收款"), QStringLiteral("应收应付|累计应付款"), QStringLiteral("预收预付|累计预收款"),
                 QStringLiteral("预收预付|累计预付款")};
    }
    FormTitle = title;
    setWindowTitle(title);
    lblCaption->setText(title);
    const QStringList captions = QStringList{QStringLiteral("行号"), QStringLiteral("单位编号"), QStringLiteral("单位全名"),
                                             QStringLiteral("电话"), QStringLiteral("移动电话"), QStringLiteral("地址"),
                                             QStringLiteral("银行账号")}
                                 + money;
    MainGrid->ClearData();
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    // Captions written as group|column take two lines, and only the kinds with four amounts have
    // them. A header that is already taller keeps its height.
    if (Kind != QLatin1Char('R') && Kind != QLatin1Char('P')) {
        const QFontMetrics fm(MainGrid->font());
        MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 6));
    }
    for (int c = 7; c < captions.size(); ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    const bool opening = Kind == QLatin1Char('I');
    // Openings can be changed only before the books are opened. After that the two buttons of kind
    // 'I' stay visible but are disabled.
    const bool editable = opening && IsBeforeOpening();
    tbEdit->setVisible(opening);
    tbAdd->setVisible(opening);
    tbEdit->setEnabled(editable);
    tbAdd->setEnabled(editable);
    tbDetail->setVisible(!opening);
    tbCheck->setVisible(!opening);
}

bool TfrmQueryClientReceivePay::FetchRows()
{
    // Starts at -1, so an answer that was never filled in counts as a failure. The dataset is
    // opened only after the call has succeeded.
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryClientBalances, GetOperatorID(), CompanyFilter(), Var(result)) || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Copies whichever record the dataset stands on, so the caller has to move to the right one first.
// Column 0 is not written here.
void TfrmQueryClientReceivePay::WriteRow(int Row)
{
    MainGrid->SetCellByColID(1, Row, FieldText(QueryDataSet, "CodeName"));
    MainGrid->SetCellByColID(2, Row, FieldText(QueryDataSet, "LongName"));
    MainGrid->SetCellByColID(3, Row, FieldText(QueryDataSet, "Telephone"));
    MainGrid->SetCellByColID(4, Row, FieldText(QueryDataSet, "MovePhone"));
    MainGrid->SetCellByColID(5, Row, FieldText(QueryDataSet, "Address"));
    MainGrid->SetCellByColID(6, Row, FieldText(QueryDataSet, "BankACount"));
    const QStringList fields = MoneyFields();
    // The Latin-1 copy of the name is a temporary that lives to the end of the statement, long
    // enough for FieldFloat to read through its pointer.
    for (int i = 0; i < fields.size(); ++i)
        MainGrid->SetCellByColID(7 + i, Row, RoundToKindStr(3, FieldFloat(QueryDataSet, fields.at(i).toLatin1().constData())));
}

// Whether openings may be stored for the chosen company. A single company has to be chosen,
// neither empty nor 00000, and operators other than 00000 may only work on their own. With Tell
// false the refusal comes without a message.
bool TfrmQueryClientReceivePay::editAllowed(bool Tell)
{
    const QString company = CompanyFilter();
    if (company.isEmpty() || company == QLatin1String("00000")) {
        if (Tell)
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("软件启动了分公司功能,期初录入应收应付,必须先选择公司！"), QStringLiteral("myok"));
        return false;
    }
    if (GetOperatorID() != QLatin1String("00000") && company != ::GetCompanyID()) {
        if (Tell)
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// Opens a group, sends one row per account and closes the group with 1 if all were taken, else
// with 0. The first refusal stops the loop and is returned: if the second row answers -5, the
// third is not sent, the group is closed with 0 and the caller gets -5. Amounts of zero are sent
// too.
int TfrmQueryClientReceivePay::SaveOpenings(const QString& ClientID, const double Amounts[4])
{
    const QString company = CompanyFilter();
    int began = -1;
    // No group was opened, so none is closed. A failed call that left began at 0 or more still
    // returns -1, because callers take only values below 0 for a refusal.
    if (!DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), company, Var(began)) || began < 0)
        return began < 0 ? began : -1;
    int refused = 0;
    const QString e;
    for (int i = 0; i < 4 && refused == 0; ++i) {
        int result = -1;
        double out = 0;
        if (!DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), company, 0, 0, *kOpeningAccounts[i], e, ClientID, e, e, e,
                                  QStringLiteral("00"), Amounts[i], 0, 0, Amounts[i], e, e, e, e, e, 0, e, e, Var(out), Var(result)))
            refused = -1;
        else if (result < 0)
            refused = result;
    }
    int ended = -1;
    // Has to run after a refusal too, or the group begun above would be left open.
    DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), company, refused == 0 ? 1 : 0, Var(ended));
    // A failed close makes the whole save a refusal. Its -2 is passed on as -42, which keeps it
    // apart from a -2 answered by a row; a call that fails without an answer leaves -1.
    if (refused == 0 && ended < 0)
        refused = ended == -2 ? -42 : ended;
    return refused;
}

void TfrmQueryClientReceivePay::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (!editAllowed(true))
        return;
    const int row = MainGrid->Row();
    // A row with children is a class, not a single partner, and a row without an id has nobody to
    // store for.
    if (!RowHasNumber(row) || Kind != QLatin1Char('I') || RowNodeSum(row) > 0 || RowID(row).isEmpty())
        return;
    if (!IsBeforeOpening()) {
        QApplication::beep();
        ShowMsg(QStringLiteral("错误"), QStringLiteral("已不在期初状态, 不能再修改期初!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    double receive = StrToFloatDef0(MainGrid->GetCellByColID(7, row)), payable = StrToFloatDef0(MainGrid->GetCellByColID(8, row));
    double preReceive = StrToFloatDef0(MainGrid->GetCellByColID(9, row)), prePayable = StrToFloatDef0(MainGrid->GetCellByColID(10, row));
    double spare = 0;
    QString serials;
    void* sizeColor = nullptr;
    // Both sides of a pair may be typed here: the edit nets them below (500 owed, 200 owing stores 300 owed).
    if (!ShowCustomerPriceModify(QLatin1Char('B'), QString(), QString(), receive, payable, spare, preReceive, prePayable, false, serials,
                                 sizeColor, true))
        return;
    // The two pairs are netted separately, so an advance is not set against a debt. The array then
    // follows the order of kOpeningAccounts.
    const TNetted r = NetPair(receive, payable), a = NetPair(preReceive, prePayable);
    const double amounts[4] = {r.Plus, r.Minus, a.Plus, a.Minus};
    const int refused = SaveOpenings(RowID(row), amounts);
    if (refused < 0) {
        // The group has ended (undone) before the word is shown.
        ShowMsg(QStringLiteral("提示信息"), OpeningEditRefusal(refused), QStringLiteral("myok"));
        return;
    }
    MainGrid->SetCellByColID(7, row, RoundToKindStr(3, r.Plus));
    // The rows again; the level and its condition stay.
    const QString condition = BaseFilter;
    const int level = Level, top = MainGrid->TopRow();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!FetchRows())
        return;
    BaseFilter = condition;
    Level = level;
    TryApplyFilter();
    // The new list may be shorter, so the row is selected only if it still exists. Taking the
    // smaller of top and row keeps the selected row from ending up above the visible part.
    if (row < MainGrid->RowCount()) {
        MainGrid->SetRow(row);
        MainGrid->SetTopRow(std::min(top, row));
    }
}

// Only asks and picks the file; the checks and the storing are in ImportSheetFile. A cancelled
// file dialog gives an empty path, and nothing is imported.
void TfrmQueryClientReceivePay::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    if (!AskYes(QStringLiteral("提示"),
                QStringLiteral("该操作会从Excel文件中导入数据到期初应收应付中，\r\n选择的Excel文件列头必须和当前表格中的列名相同。\r\n是否确定要执行该操作？"),
                QString(), QStringLiteral("question")))
        return;
    const QString filter = QStringLiteral("Microsof Excel 文件(*.xls *.xlsx)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    const QString file =
        seam::askModal(req, [&] { return QVariant(QFileDialog::getOpenFileName(this, QString(), QString(), filter)); }).toString();
    if (!file.isEmpty())
        ImportSheetFile(file);
}

// Makes the company and opening checks itself, so it can be called without the button. The result
// is true when no partner was refused; skipped rows appear in the report but do not make it false.
bool TfrmQueryClientReceivePay::ImportSheetFile(const QString& FileName)
{
    if (!editAllowed(true))
        return false;
    if (!IsBeforeOpening()) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("已不在期初状态, 不能再修改期初!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    TSheet sheet;
    QString error;
    TImportReport report;
    {
        // Gone at the end of this block, so the normal cursor is back before a message opens.
        Busy busy;
        if (ReadSheet(FileName, QStringLiteral("Sheet1"), sheet, error)) {
            for (const TOpeningSheetRow& r : OpeningSheetRows(sheet)) {
                const QString who = QStringLiteral("第%1行 ").arg(r.SheetRow) + r.Label();
                QString id;
                // The code is looked up first, the name only if the code is blank or finds
                // nothing. A blank text is not searched for, so a row with neither is skipped.
                if (!(!r.Code.isEmpty() && FindBasicByText(QStringLiteral("AAAAABY"), r.Code, QLatin1Char('1'), id))
                    && !(!r.Name.isEmpty() && FindBasicByText(QStringLiteral("AAAAABY"), r.Name, QLatin1Char('2'), id))) {
                    report.Skipped << who;
                    continue;
                }
                // Each row has a save group of its own, so a refusal does not touch the other
                // partners. Three rows with the second refused give Stored 2 and one entry in
                // Refused.
                const int refused = SaveOpenings(id, r.Amounts);
                if (refused < 0)
                    report.Refused << QStringLiteral("第%1行 ").arg(r.SheetRow) + OpeningRefusal(refused, r.Label());
                else
                    ++report.Stored;
            }
        }
    }
    if (!error.isEmpty()) {
        // The error text is appended after arg has run, so a percent sign in it cannot be taken
        // for a placeholder.
        ShowMsg(QStringLiteral("错误"), QStringLiteral("无法导入文件“%1”：\r\n").arg(QFileInfo(FileName).fileName()) + error,
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (!report.Skipped.isEmpty() || !report.Refused.isEmpty())
        ShowMsg(QStringLiteral("提示信息"), report.Text(), QStringLiteral("myok"));
    if (report.Stored > 0)
        PostRefresh();
    return report.Refused.isEmpty();
}

// Kind is raised to upper case because the switches compare with 'I', 'R' and 'P'; any other
// letter gets the four accumulated columns. Kind and the partner filter are set before
// PrepareOpening and LoadData run.
void ShowQueryClientReceivePay(int Module, QChar Kind, const QString& PartnerID)
{
    auto* f = new TfrmQueryClientReceivePay;
    ShowOpenedQueryForm(f, [f, Module, Kind, PartnerID] {
        f->Module = Module;
        f->ModuleID = Module;
        f->Kind = Kind.toUpper();
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = PartnerID.trimmed();
        f->PrepareOpening();
        f->Opened = true;
        f->LoadData();
        return true;
    });
}
