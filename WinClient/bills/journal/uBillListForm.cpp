/*
 * Common ground for the bill list windows: filling the grid, finding the rows the user marked, and
 * comparing, printing or totalling those bills. A derived list names its id and type columns and
 * its refresh setting in the constructor, then hands its own actions to WireGrid. The commands on
 * marked bills take their rows from SelectedRows and skip those without a bill id. The automatic
 * refresh choice is read when the window is built and written back when it closes.
 */
#include "uBillListForm.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uChosenBills.h"
#include "uDataModule.h"
#include "uJournalRules.h"
#include "uLocalSettings.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTimer>

// Columns grow but do not shrink. If the widest text takes 90 pixels, 100 are needed: a column of
// 80 is widened to 100 and one of 120 stays.
void WidenToContent(TStringExGrid* Grid, std::initializer_list<int> ColIDs)
{
    const QFontMetrics fm(Grid->font());
    for (int id : ColIDs) {
        // Ids the grid lacks are passed over, and a column of width 0 stays hidden.
        const int pos = Grid->IndexOfColID(id);
        if (pos < 0 || Grid->ColWidths(pos) <= 0)
            continue;
        int need = 0;
        // Starts below the fixed rows, so headings do not count towards the width.
        for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
            need = std::max(need, fm.horizontalAdvance(Grid->Cells(pos, r)) + 10);
        if (Grid->ColWidths(pos) < need)
            Grid->SetColWidths(pos, need);
    }
}

namespace {
const QString kSection = QStringLiteral("ClientConfig");
}

TfrmBillListForm::TfrmBillListForm(int BillIDColumn, int BillTypeColumn, const QString& AutoRefreshKey)
    : m_idCol(BillIDColumn), m_typeCol(BillTypeColumn), m_autoKey(AutoRefreshKey)
{
    cbxAutoRefresh = new QCheckBox(QStringLiteral("自动刷新"), this);
    cbxAutoRefresh->setObjectName(QStringLiteral("cbxAutoRefresh"));
    TimerAutoRefresh = new QTimer(this);
    TimerAutoRefresh->setInterval(60000);
    // Connected before the saved state is restored below, so that ticking the box there also
    // starts the one-minute timer.
    connect(cbxAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            TimerAutoRefresh->start();
        else
            TimerAutoRefresh->stop();
    });
    if (ReadClientIni(m_autoKey, QStringLiteral("False"), kSection) == QLatin1String("True"))
        cbxAutoRefresh->setChecked(true);
}

void TfrmBillListForm::ShowItem(TTBItem* Item, const QString& Caption)
{
    Item->setText(Caption);
    Item->setVisible(true);
}

// Enter must be a callable function, as it is called unchecked; Delete may be empty, and the key
// is then left to the grid.
void TfrmBillListForm::WireGrid(const std::function<void()>& Enter, const std::function<void()>& Delete, const std::function<void()>& Buttons)
{
    // The zero timer puts Buttons off until control is back in the event loop, so it sees the new
    // selection and not the one being left.
    MainGrid->OnSelectCell = [this, Buttons](int, int, bool&) { QTimer::singleShot(0, this, Buttons); };
    MainGrid->OnKeyDown = [this, Enter, Delete](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            Enter();
        } else if (Key == Qt::Key_Delete && Delete) {
            Key = 0;
            Delete();
        } else if (Key == Qt::Key_F5) {
            Key = 0;
            PostRefresh();
        }
    };
}

// Returns false without a data module or when the call fails, so Result is to be used after true
// alone. The server call is positional: the order of the filter fields is part of its contract.
bool TfrmBillListForm::QueryJournal(const TFilterRecord& f, const QString& Company, const QString& OrderBy, int BillType, int Kind,
                                    const QString& Red, const QString& OperatorFilter, QVariant& Result)
{
    return DataModule1 && DataModule1->TryCall(disp::QueryBillJournal, GetOperatorID(), Company, f.BranchID, f.AccountID,
                                               FilterDateText(f.BeginDate), FilterDateText(f.EndDate), f.ClientID, f.PersonID, f.StockID,
                                               f.WareID, f.Summary, f.AddExplain, f.MemoOne, f.DetailMemo, f.InvoiceType, f.BillNumber,
                                               OrderBy, BillType, Kind, Red, OperatorFilter, Var(Result));
}

// Both returns leave the grid in its update state, so the caller has to end the update even after
// false.
bool TfrmBillListForm::BeginFill()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    if (!QueryDataSet->Active())
        return false;
    try {
        ApplyFilter();
    } catch (const std::exception&) {
        // A filter that cannot be applied is dropped, and the list is then filled unfiltered.
        QueryDataSet->SetFilter(QString());
        QueryDataSet->SetFiltered(false);
    }
    return true;
}

// Reads the linked grid by column id; the heading row, a row out of range or a missing linked grid
// gives an empty text.
QString TfrmBillListForm::Link(int Col, int Row) const
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    return link && Row > 0 && Row < MainGrid->RowCount() ? link->GetCellByColID(Col, Row) : QString();
}

bool TfrmBillListForm::IsDataRow(int Row) const
{
    return Row > 0 && Row < MainGrid->RowCount() && !MainGrid->GetCellByColID(0, Row).trimmed().isEmpty();
}

QList<int> TfrmBillListForm::SelectedRows() const
{
    QList<int> sel;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->GetRowSelected(r))
            sel << r;
    // The current row goes along with the selected ones, and the test lets MarkedRows tell bills
    // from blank rows.
    return MarkedRows(sel, MainGrid->Row(), [this](int r) { return IsDataRow(r); });
}

bool TfrmBillListForm::CheckOwnCompany()
{
    QString shown;
    GetCompanyID(shown);
    // Operator "00000" may work on any company, and an empty company shown also passes. The :: is
    // needed because the member of the same name hides the global function.
    if (GetOperatorID() == QLatin1String("00000") || shown.isEmpty() || shown == ::GetCompanyID())
        return true;
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
    return false;
}

// Takes the first two marked bills that have both an id and a type. A single bill is sent with 0,
// 0 as its partner; further ones are ignored.
void TfrmBillListForm::CompareMarked(QChar Kind)
{
    QList<QPair<int, int>> bills;
    for (int r : SelectedRows())
        if (RowBillID(r) != 0 && RowBillType(r) != 0 && bills.size() < 2)
            bills << qMakePair(RowBillID(r), RowBillType(r));
    if (bills.isEmpty())
        return;
    const auto second = bills.value(1, qMakePair(0, 0));
    ShowBillWareContrast(Kind, Kind, bills[0].first, bills[0].second, second.first, second.second);
}

void TfrmBillListForm::PrintMarked(const std::function<QChar(int Row)>& SubMode)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先选中打印的单据，按Ctrl或Shift可以多选！"), QStringLiteral("myok"));
        return;
    }
    // SubMode is asked for each bill by its row, so one run can mix bills of different sub modes.
    for (int r : rows)
        if (RowBillID(r) != 0)
            OpenBill(nullptr, RowBillType(r), RowBillID(r), SubMode(r), QLatin1Char('P'), 0, TBillCallback());
}

void TfrmBillListForm::CollectMarked(const QString& Kind)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先选中要统计的单据，按Ctrl或Shift可以多选！"), QStringLiteral("myok"));
        return;
    }
    QStringList ids;
    for (int r : rows)
        if (RowBillID(r) != 0)
            ids << QString::number(RowBillID(r));
    // The ids travel as one comma-separated text, for example "12,15".
    ShowChosenBillStat(431, QString(), Kind, ids.join(QLatin1Char(',')));
}

void TfrmBillListForm::closeEvent(QCloseEvent* e)
{
    // Written in the spelling the constructor compares with, under the same key and section;
    // another spelling would be read back as off.
    WriteClientIni(m_autoKey, cbxAutoRefresh->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), kSection);
    TfrmBaseQueryForm::closeEvent(e);
}
