/*
 * Lists the retail bills of a date range and, outside query mode, merges them on the server into
 * sales bills. ShowRetailClosing asks for the dates and opens the window; the base query form then
 * works through the overrides here, which define the columns, load the data and finish the grid.
 * LoadData notes in anySealed whether a merge is possible, and AfterFillGrid enables the button
 * from it. tbCommitClick collects the options, runs the merge, has NumberMergedBills number the
 * results and refreshes the list. Opened bills call back so that the operator can step through the
 * list.
 */
#include "uQueryRetailAfterMergeInvoice.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "DateFormat.h"
#include "uAsk.h"
#include "uBillDispatch.h"
#include "uBillResult.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFilterRetailCFG.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uQueryRetailAfterStat.h"
#include "uSystemConfig.h"
#include "uSysHelpers.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// Serves twice: as the handler that stands for all operators in the query, and as the operator id
// that may close another company's bills.
const QString kAll = QStringLiteral("00000");

// Columns of the list: caption, field.
const char* const kColumns[][2] = {{"单据类型", "BillType"}, {"日期", "Date"},    {"编号", "Number"},        {"经手人", "eName"},
                                   {"仓库", "KName"},        {"摘要", "Summary"}, {"错误信息", "ErrorMess"}};
// Column ids are positions in kColumns plus 1, as id 0 is the running number: BillType is first,
// so 1, and ErrorMess seventh, so 7. Reordering kColumns means changing these and the date index 2
// in AddIndustryColumns.
constexpr int kTypeCol = 1, kErrorCol = 7;

// A setting that comes back as a null value reads as an empty text.
QString serverSetting(const QString& name)
{
    QVariant v;
    GetServerConfig(name, QString(), v);
    return v.toString().trimmed();
}

} // namespace

// The mode is stored in upper case, so 'q' and 'Q' both give the query window; other letters give
// the closing window with its two extra buttons.
TfrmQueryRetailAfterMergeInvoice::TfrmQueryRetailAfterMergeInvoice(QChar AMode, const QString& First, const QString& Last)
    : Mode(AMode.toUpper()), DateFrom(First), DateTo(Last)
{
    setObjectName(QStringLiteral("frmQueryRetailAfterMergeInvoice"));
    const bool query = Mode == QLatin1Char('Q');
    FormTitle = query ? QStringLiteral("零售单据查询") : QStringLiteral("零售业务数据结存");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbOpen->ShowAs(QStringLiteral("查看单据"));
    tbAnalyse->ShowAs(QStringLiteral("预结存"));
    tbCommit->ShowAs(QStringLiteral("零售结存"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbAnalyse->setVisible(!query);
    tbCommit->setVisible(!query);
    cbxWithPosted = new QCheckBox(QStringLiteral("包括已过账的单据"), this);
    cbxWithPosted->setObjectName(QStringLiteral("cbxWithPosted"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->addWidget(cbxWithPosted);
    // Filled before the signals are connected below, so adding the companies starts no refresh.
    LoadCompanyList(QString());
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;

    // The error the server found for a bill is drawn in red over the cell.
    MainGrid->OnDrawCell = [this](int c, int r, const QRect& rect, TGridDrawState) {
        QPainter* p = MainGrid->Canvas();
        // The column is looked up by its id, not taken as a fixed position, so the right cell is
        // painted wherever the column stands.
        if (!p || r < 1 || c != MainGrid->IndexOfColID(kErrorCol))
            return;
        const QString text = MainGrid->GetCellByColID(kErrorCol, r);
        if (text.trimmed().isEmpty())
            return;
        // Wipes the text already in the cell before the red one is drawn; the inset of one pixel
        // leaves the cell's edges alone.
        p->fillRect(rect.adjusted(1, 1, -1, -1), MainGrid->palette().base());
        p->setPen(Qt::red);
        p->drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbStatClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    // Until the window is opened, a change of company or check box loads nothing by itself.
    const auto refresh = [this] {
        if (Opened)
            PostRefresh();
    };
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, refresh);
    connect(cbxWithPosted, &QCheckBox::toggled, this, refresh);
    resize(1000, 600);
}

// Fills the column and link tables first and calls the base method last, so that the base works
// with these settings and not with its defaults.
void TfrmQueryRetailAfterMergeInvoice::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow;
    TreeMode = false;
    TreeView->setVisible(false);
    ColumnCount = int(std::size(kColumns)) + 1;
    ColCaptions[0] = QStringLiteral("序号");
    // Index 0 is taken by the running number, so entry i goes to i + 1: Date, entry 1, lands at
    // index 2, which the date format choice below relies on.
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        ColCaptions[i + 1] = QString::fromUtf8(kColumns[i][0]);
        ColFieldNames[i + 1] = QLatin1String(kColumns[i][1]);
        ColDataTypes[i + 1] = dpString;
    }
    // With times shown (item 98) the list shows when each bill was made.
    if (GetSysConfig(98)) {
        ColFieldNames[2] = QStringLiteral("DateTimes");
        ColDataTypes[2] = dpDateTime;
    } else {
        ColDataTypes[2] = dpDate;
    }
    // These positions are the column ids in the link grid: openRow reads BillID as 1 and BillType
    // as 4, so the order must not change alone.
    LinkColumnCount = 5;
    LinkFieldNames[0] = QStringLiteral("RecNo");
    LinkFieldNames[1] = QStringLiteral("BillID");
    LinkFieldNames[2] = QStringLiteral("PersonID");
    LinkFieldNames[3] = QStringLiteral("StockID");
    LinkFieldNames[4] = QStringLiteral("BillType");
    WareColumn = 0;
    TfrmBaseQueryForm::AddIndustryColumns();
}

// The buttons go off and anySealed is reset before the first step that can fail, so after a failed
// load no action can run on old rows. AfterFillGrid switches them on again.
bool TfrmQueryRetailAfterMergeInvoice::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    MainGrid->ClearData();
    tbOpen->setEnabled(false);
    tbAnalyse->setEnabled(false);
    tbCommit->setEnabled(false);
    anySealed = false;
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    // The query lists the operator's own bills unless he may see others' (558).
    const QString handler = Mode == QLatin1Char('Q') ? (CheckRight(558, 1, false) ? kAll : GetOperatorID()) : QString();
    QString company;
    GetCompanyID(company);
    int result = -1;
    // A negative result is a refusal by the server. Starting from -1 treats a result that was
    // never filled in the same way.
    if (!DataModule1->TryCall(disp::QueryRetailClosingBills, GetOperatorID(), company, DateFrom, DateTo, handler, 1,
                              cbxWithPosted->isChecked() ? 1 : 0, Var(result))
        || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // All records are fetched before the scan, so the Draft test and the later record count cover
    // the whole list and not just a first part.
    QueryDataSet->FetchAll();
    // One record with Draft 3 is enough for the merge button to be enabled. The scan leaves the
    // set at its end, so it is put back to the first record afterwards.
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        if (QueryDataSet->FieldByName(QStringLiteral("Draft"))->AsInteger() == 3)
            anySealed = true;
    QueryDataSet->First();
    return true;
}

void TfrmQueryRetailAfterMergeInvoice::GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value,
                                                   bool& Handled)
{
    if (Col == kTypeCol) {
        // Type 117 is shown as a sale and every other value as a return. Setting Handled and
        // returning keeps the base method from treating the cell as well.
        MainGrid->SetCellByColID(Col, Row, Value.toInt() == 117 ? QStringLiteral("零售单") : QStringLiteral("零售退货单"));
        Handled = true;
        return;
    }
    TfrmBaseQueryForm::GetCellText(Col, Row, UnitName, UnitRate, Value, Handled);
}

void TfrmQueryRetailAfterMergeInvoice::AfterFillRow(int Row, const QString& UnitName, double UnitRate)
{
    TfrmBaseQueryForm::AfterFillRow(Row, UnitName, UnitRate);
}

void TfrmQueryRetailAfterMergeInvoice::AfterFillGrid()
{
    TfrmBaseQueryForm::AfterFillGrid();
    const QString caption = QStringLiteral("零售业务数据结存【") + DateFrom + QStringLiteral("】至【") + DateTo + QStringLiteral("】");
    setWindowTitle(caption);
    // One row for the captions plus one per bill, at least 28: 10 bills give 28 rows, 40 bills
    // give 41.
    MainGrid->SetRowCount(std::max(28, ShowDataSet->RecordCount() + 1));
    tbOpen->setEnabled(true);
    tbAnalyse->setEnabled(true);
    tbCommit->setEnabled(anySealed);
}

// Takes id and type from the link grid, not from the visible cells, whose type has been turned
// into words. The blank filler rows below the bills give 0 and are ignored.
void TfrmQueryRetailAfterMergeInvoice::openRow(int Row)
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link)
        return;
    const int id = link->GetCellByColID(1, Row).trimmed().toInt();
    const int type = link->GetCellByColID(4, Row).trimmed().toInt();
    if (id <= 0 || type == 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    // This window deletes itself on closing and may be gone before the bill window reports back,
    // so the callback holds a guarded pointer and not a bare this.
    QPointer<TfrmQueryRetailAfterMergeInvoice> self(this);
    OpenBillProc(parentWidget(), type, id, QLatin1Char(' '), QLatin1Char('I'), 0, [self](QObject*, int, int Choice, int) {
        // After the bill window has handled its command, not inside it.
        if (self)
            QTimer::singleShot(0, self, [self, Choice] {
                // Tested again because the window can also be closed between the callback and the
                // timer.
                if (self)
                    self->navigate(Choice);
            });
    });
}

// Steps to the neighbouring bill and opens it through openRow, which passes the same callback on,
// so the operator can keep stepping. The ends hold: with 3 bills, next on row 3 and previous on
// row 1 do nothing.
void TfrmQueryRetailAfterMergeInvoice::navigate(int Choice)
{
    const int rows = ShowDataSet ? ShowDataSet->RecordCount() : 0;
    const int row = MainGrid->Row();
    if (Choice == baNextBill && row < rows) {
        MainGrid->SetRow(row + 1);
        openRow(row + 1);
    } else if (Choice == baPreviousBill && row > 1) {
        MainGrid->SetRow(row - 1);
        openRow(row - 1);
    }
}

void TfrmQueryRetailAfterMergeInvoice::OpenDetail() { tbOpenClick(); }

void TfrmQueryRetailAfterMergeInvoice::tbOpenClick()
{
    WriteWorkLog(FormTitle, QStringLiteral("查看单据"), QString());
    openRow(MainGrid->Row());
}

void TfrmQueryRetailAfterMergeInvoice::tbStatClick() { ShowRetailAfterStat(543, QLatin1Char('Y'), DateFrom, DateTo, QString()); }

// Each check and dialog can still stop the closing without a change on the server; the merge call
// comes after all of them.
void TfrmQueryRetailAfterMergeInvoice::tbCommitClick()
{
    // The type cell of the first bill row is blank when the list is empty, so there is nothing to
    // merge.
    if (MainGrid->GetCellByColID(1, 1).trimmed().isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    // company is the one this form works on, while the global function, reached with the leading
    // colons, gives the operator's own. They must match unless the operator is kAll.
    if (GetOperatorID() != kAll && company != ::GetCompanyID()) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"), QString(),
                QStringLiteral("error"));
        return;
    }
    {
        TfrmFilterRetailCFG d(this);
        seam::ModalRequest req{QStringLiteral("FilterRetailCFG"), d.windowTitle(), QString(), QString(), QString(), {}};
        if (seam::askModal(req, [&d] { return QVariant(d.exec()); }).toInt() != QDialog::Accepted)
            return;
        // Copied into members while the dialog exists; it is destroyed at the end of this block,
        // before the merge call uses the values.
        StockMode = d.rgStockMode->ItemIndex();
        TransMode = d.cbxTransMode->currentIndex();
        OperatorMode = d.rgOperatorMode->ItemIndex();
        DateMode = d.rgDateMode->ItemIndex();
        SaveMode = d.rgSaveMode->ItemIndex();
        SetDate = d.DateText();
    }
    if (Ask(QStringLiteral("提示"), QStringLiteral("将当前的零售单合并成销售出库单或销售退货单。\r\n您确实要继续吗？"), QStringLiteral("myyesno"),
            QString(), QStringLiteral("info"))
        != TAnswer::Yes)
        return;
    QVariant d1, d2, d3, d4;
    int result = -1;
    const bool called = DataModule1
        && DataModule1->TryCall(disp::MergeRetailBills, GetOperatorID(), company, DateFrom, DateTo, DateMode, SetDate, StockMode, TransMode,
                                OperatorMode, SaveMode, CheckRight(590, 1, false) ? 1 : 0, Var(d1), Var(d2), Var(d3), Var(d4), Var(result));
    // A call that did not get through is reported as -2, since result then holds no answer from
    // the server. Otherwise the server's own code is shown with the four details it returned.
    if (!called || result != 0) {
        ShowPostError(called ? result : -2, d1, d2, d3, d4, QVariant());
    } else {
        // Numbering follows the merge as a step of its own. Bills left over do not undo the
        // closing: they keep an empty Number, by which the next closing finds them again.
        const int left = NumberMergedBills();
        QString text = QStringLiteral("结存成功，请到草稿或者经营历程中查看！");
        if (left > 0)
            text += QStringLiteral("\r\n有 %1 张单据未能编号，下次结存时将再次编号。").arg(left);
        ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
    }
    // Also runs after a failed merge, so the error column is read anew along with the bills.
    PostRefresh();
}

// Returns how many merged bills are still without a number: 0 also when the settings call for no
// numbering here, -1 when the bills could not be read. It uses DataModule1 untested, which holds
// because tbCommitClick calls it after a successful call through it.
int TfrmQueryRetailAfterMergeInvoice::NumberMergedBills()
{
    if (!GetSysConfig(13))
        return 0;
    const QString effect = serverSetting(QStringLiteral("BillNumberEffect"));
    // Both settings must match for the numbering to be skipped; "1" with another effect still goes
    // on.
    if (serverSetting(QStringLiteral("BillNumberNewBill")) == QLatin1String("1") && effect == QLatin1String("2"))
        return 0;
    QString company;
    GetCompanyID(company);
    // Only the bills of the company closed: an unnumbered bill of another company is not ours.
    TClientDataSet* ds = SQLDataSet;
    if (services::ExecSQLInto(ds, QStringLiteral("SELECT BillID, BillType FROM AAAAABG WHERE Number = '' AND CompanyID = %1 AND BillID IN "
                                       "(SELECT BakBillID FROM AAAAABK)")
                            .arg(services::Lit(company)))
        < 0)
        return -1;
    ds->FetchAll();
    // The ids are copied and the set closed before the first update, so the loop does not walk a
    // set whose rows stop matching the query as they are numbered.
    QList<QPair<int, int>> bills;
    for (ds->First(); !ds->Eof(); ds->Next())
        bills << qMakePair(ds->FieldByName(QStringLiteral("BillID"))->AsInteger(), ds->FieldByName(QStringLiteral("BillType"))->AsInteger());
    ds->Close();
    QString prefix;
    GetBillNumberPrefix(prefix);
    int done = 0;
    for (const auto& [id, type] : bills) {
        QVariant counter;
        if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), ::GetCompanyID(), prefix, 2, type, QString(), QString(), Var(counter)))
            break;
        QString pattern, number;
        GetBillSNFormat(type, pattern);
        FormatBillNo(counter.toString().trimmed().toInt(), pattern, number, GetLoginDate());
        if (services::ExecSQLOnly(QStringLiteral("UPDATE AAAAABG SET Number = %1 WHERE BillID = %2").arg(services::Lit(number)).arg(id)) < 0)
            break;
        // Counted after the number is stored. The counter is moved after that too, so under
        // effects 1 and 2 a failed update uses up no number.
        ++done;
        // The running number moves on after each bill, so no two bills share one (under
        // BillNumberEffect 0 the number request has moved it already).
        if (effect == QLatin1String("1") || effect == QLatin1String("2")) {
            QVariant moved;
            DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), ::GetCompanyID(), prefix, 4, type, QString(), QString(), Var(moved));
        }
    }
    return int(bills.size()) - done;
}

// Both dates start as the login date, cut to the ten characters of a date such as 1999-01-01.
// Cancelling the range creates no window.
void ShowRetailClosing(QChar Mode)
{
    QString day;
    GetLoginDateText(day);
    QString from = day.left(10), to = day.left(10);
    if (!SelectDateRange(QStringLiteral("请选择日期范围"), from, to, false))
        return;
    auto* f = new TfrmQueryRetailAfterMergeInvoice(Mode, from.left(10), to.left(10));
    // The window has no owner to free it, so it must delete itself when closed; f is not kept
    // after this function.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(Mode == QLatin1Char('Q') ? 414 : 543, QString(), QString(), QStringLiteral("00000"));
}
