/*
 * Asks for a cut-off date, a set of partners and ageing brackets, then shows a report of the
 * partners' amounts per bracket. The dialog loads the company's brackets, recomputes their titles
 * as days are edited, and on confirmation stores them before opening the report. The report
 * doesn't receive the brackets from the dialog: SetupColumns reads them back from the server, so
 * saving has to succeed first. FillAmounts then makes one server call per interval and one for the
 * opening column, and relies on the intervals that SetupColumns left behind.
 */
#include "uEditAccountYearAnalyse.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAccountYearRules.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// 'R' is the only letter tested, and any other counts as payable; FillAmounts makes the same split
// when it sends 1 or 0.
QString prefixOf(QChar Kind) { return Kind == QLatin1Char('R') ? QStringLiteral("应收款") : QStringLiteral("应付款"); }

// The brackets stored for a company: (title, days), in order; false when the call failed.
bool readBrackets(const QString& Company, QList<QPair<QString, qint64>>* Out)
{
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::AgeingSettings, GetOperatorID(), Company, QString(), 0, QStringLiteral("S"), Var(result))
        || result < 0)
        return false;
    TClientDataSet ds;
    ds.ProviderName = QStringLiteral("QueryProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds))
        return false;
    // Appends to Out without clearing it, so callers pass an empty list. Days go through a
    // floating number, and a fraction is dropped.
    for (ds.First(); !ds.Eof(); ds.Next())
        *Out << qMakePair(FieldText(&ds, "Title"), qint64(StrToFloatDef0(FieldText(&ds, "Day"))));
    return true;
}

// Folds a failed call and a server refusal into one negative result. Confirm uses method "D" to
// remove the stored brackets and "A" to add one.
int ageingCall(const QString& Method, const QString& Company, const QString& Title, qint64 Days)
{
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::AgeingSettings, GetOperatorID(), Company, Title, Days, Method, Var(result)))
        return -1;
    return result;
}

} // namespace

TfrmEditAccountYearAnalyse::TfrmEditAccountYearAnalyse(QChar AKind, QWidget* Parent) : TfrmBaseForm(Parent), Kind(AKind)
{
    setObjectName(QStringLiteral("frmEditAccountYearAnalyse"));
    setWindowTitle(prefixOf(Kind) + QStringLiteral("账龄分析"));
    auto* root = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("截止日期："), this));
    Date1 = new QDateEdit(GetLoginDate().date(), this);
    Date1->setObjectName(QStringLiteral("Date1"));
    Date1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Date1->setCalendarPopup(true);
    dateRow->addWidget(Date1);
    dateRow->addStretch();
    root->addLayout(dateRow);
    auto* grids = new QHBoxLayout;
    gridUnit = new QTableWidget(15, 2, this);
    gridUnit->setObjectName(QStringLiteral("gridUnit"));
    gridUnit->setHorizontalHeaderLabels({Kind == QLatin1Char('R') ? QStringLiteral("客户") : QStringLiteral("供应商"), QStringLiteral("单位ID")});
    gridUnit->setColumnHidden(1, true);
    gridUnit->horizontalHeader()->setStretchLastSection(true);
    gridUnit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridUnit->installEventFilter(this);
    gridTitle = new QTableWidget(kAgeingBracketRows, 2, this);
    gridTitle->setObjectName(QStringLiteral("gridTitle"));
    gridTitle->setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("天数")});
    gridTitle->setColumnWidth(0, 110);
    grids->addWidget(gridUnit, 3);
    grids->addWidget(gridTitle, 2);
    root->addLayout(grids, 1);
    auto* buttons = new QHBoxLayout;
    bbSelect = new QPushButton(QStringLiteral("选择单位"), this);
    bbDel = new QPushButton(QStringLiteral("删除一行"), this);
    bbClear = new QPushButton(QStringLiteral("全部清除"), this);
    bbYes = new QPushButton(QStringLiteral("确   定"), this);
    bbNo = new QPushButton(QStringLiteral("退   出"), this);
    for (QPushButton* b : {bbSelect, bbDel, bbClear, bbYes, bbNo}) {
        // Without this, Enter pressed in the dialog could trigger one of the buttons while days
        // are being typed.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    bbSelect->setObjectName(QStringLiteral("bbSelect"));
    bbDel->setObjectName(QStringLiteral("bbDel"));
    bbClear->setObjectName(QStringLiteral("bbClear"));
    bbYes->setObjectName(QStringLiteral("bbYes"));
    bbNo->setObjectName(QStringLiteral("bbNo"));
    root->addLayout(buttons);
    connect(bbSelect, &QPushButton::clicked, this, [this] { SelectPartners(); });
    connect(gridUnit, &QTableWidget::cellDoubleClicked, this, [this] { SelectPartners(); });
    connect(bbDel, &QPushButton::clicked, this, [this] { DeleteRow(); });
    connect(bbClear, &QPushButton::clicked, this, [this] { ClearRows(); });
    // The dialog closes only when Confirm succeeds; after a refusal it stays open with its entries
    // intact.
    connect(bbYes, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(bbNo, &QPushButton::clicked, this, &QDialog::reject);
    // Only edits of the days column matter, and m_filling shuts out the changes the code makes
    // itself; setText() raises cellChanged too, so RecomputeTitles would otherwise call itself.
    connect(gridTitle, &QTableWidget::cellChanged, this, [this](int, int Col) {
        if (!m_filling && Col == 1)
            RecomputeTitles();
    });
    resize(560, 420);
    UpdateButtons();
}

// Has to run before the dialog is shown: it creates the title and days items, and Confirm reads
// the title item of each row that has days.
void TfrmEditAccountYearAnalyse::LoadBrackets()
{
    QList<QPair<QString, qint64>> stored;
    QStringList days;
    if (readBrackets(::GetCompanyID(), &stored))
        for (const auto& b : stored)
            days << QString::number(b.second);
    // A stored set shorter than the grid is replaced by the defaults as a whole, never topped up,
    // so the rows shown come from one source. A longer set is cut to the grid's rows.
    if (days.size() < kAgeingBracketRows)
        days = DefaultAgeingDays();
    // setItem() raises cellChanged as well; the flag holds back a recalculation for each row while
    // the grid is half filled, and one call at the end covers them all.
    m_filling = true;
    for (int r = 0; r < kAgeingBracketRows; ++r) {
        auto* title = new QTableWidgetItem;
        // Titles are derived from the days, so the user may not type over them.
        title->setFlags(title->flags() & ~Qt::ItemIsEditable);
        gridTitle->setItem(r, 0, title);
        gridTitle->setItem(r, 1, new QTableWidgetItem(days.value(r)));
    }
    m_filling = false;
    RecomputeTitles();
}

// Sends all the days through ComputeAgeingTitles together and writes both columns back, so a typed
// value may be replaced by its normalised form. Returns false when the calculation reports an
// overflow.
bool TfrmEditAccountYearAnalyse::RecomputeTitles()
{
    QStringList cells;
    for (int r = 0; r < kAgeingBracketRows; ++r)
        cells << (gridTitle->item(r, 1) ? gridTitle->item(r, 1)->text() : QString());
    const TAgeingTitles t = ComputeAgeingTitles(cells);
    m_filling = true;
    for (int r = 0; r < kAgeingBracketRows; ++r) {
        if (gridTitle->item(r, 1))
            gridTitle->item(r, 1)->setText(t.Days[r]);
        if (gridTitle->item(r, 0))
            gridTitle->item(r, 0)->setText(t.Titles[r]);
    }
    m_filling = false;
    // Shown after the grid is written and the flag is down again, so the message box opens over a
    // settled grid.
    if (t.Overflow)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请输入小于2147483647的数值！"), QStringLiteral("myok"));
    return !t.Overflow;
}

void TfrmEditAccountYearAnalyse::AddPartners(const QString& Prefix)
{
    // The prefix is placed inside a quoted LIKE pattern, where a quote would end the literal and a
    // % would widen the match. An empty prefix leaves the pattern '%', which matches every SelfID.
    const QString clean = QString(Prefix).remove(QLatin1Char('\'')).remove(QLatin1Char('%'));
    const QString sql = QStringLiteral("SELECT IndexID, LongName FROM AAAAAMR('%1') WHERE deleted = 0 and NodeSum = 0 And SelfID Like '%2%'")
                            .arg(GetOperatorID(), clean);
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result != 0)
        return;
    TClientDataSet ds;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds))
        return;
    // Finds the first row without an id and appends from there. This works because DeleteRow
    // removes whole rows instead of blanking them, so the filled rows stay together at the top.
    int filled = 0;
    while (filled < gridUnit->rowCount() && gridUnit->item(filled, 1) && !gridUnit->item(filled, 1)->text().isEmpty())
        ++filled;
    for (ds.First(); !ds.Eof(); ds.Next(), ++filled) {
        // The grid grows only when its blank rows are used up: with 15 filled rows the next
        // partner makes it 16.
        if (filled >= gridUnit->rowCount())
            gridUnit->setRowCount(filled + 1);
        gridUnit->setItem(filled, 0, new QTableWidgetItem(FieldText(&ds, "LongName")));
        gridUnit->setItem(filled, 1, new QTableWidgetItem(FieldText(&ds, "IndexID")));
        gridUnit->setCurrentCell(filled, 0);
    }
    UpdateButtons();
}

void TfrmEditAccountYearAnalyse::SelectPartners()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('B'), 57, QString(), r))
        return;
    const QString id = r.SelfID.trimmed();
    // "00000" stands for the whole tree, so the list is emptied first; otherwise the partners
    // already chosen would appear a second time. Any other pick is added to the list.
    if (id == QLatin1String("00000")) {
        ClearRows();
        AddPartners(QString());
        return;
    }
    AddPartners(id);
}

void TfrmEditAccountYearAnalyse::DeleteRow()
{
    const int r = gridUnit->currentRow();
    if (r < 0)
        return;
    gridUnit->removeRow(r);
    // Keeps at least nine rows on screen: removing one from nine leaves eight, and a blank row is
    // added at the end.
    if (gridUnit->rowCount() < 9)
        gridUnit->setRowCount(9);
    UpdateButtons();
}

void TfrmEditAccountYearAnalyse::ClearRows()
{
    gridUnit->clearContents();
    gridUnit->setRowCount(9);
    UpdateButtons();
}

// Reads the hidden id column and skips blank rows, so filler rows don't leave empty entries: ids
// 12 and 15 give "12,15". UpdateButtons and Confirm both take an empty result to mean that no
// partner is chosen.
QString TfrmEditAccountYearAnalyse::PartnerIds() const
{
    QStringList ids;
    for (int r = 0; r < gridUnit->rowCount(); ++r)
        if (gridUnit->item(r, 1) && !gridUnit->item(r, 1)->text().trimmed().isEmpty())
            ids << gridUnit->item(r, 1)->text().trimmed();
    return ids.join(QLatin1Char(','));
}

// Has to be called after each change to the partner rows, because nothing else enables or disables
// these buttons.
void TfrmEditAccountYearAnalyse::UpdateButtons()
{
    const bool any = !PartnerIds().isEmpty();
    for (QPushButton* b : {bbYes, bbDel, bbClear})
        b->setEnabled(any);
}

bool TfrmEditAccountYearAnalyse::Confirm()
{
    const QString ids = PartnerIds();
    if (ids.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请选择查询的单位！"), QStringLiteral("myok"));
        return false;
    }
    // The old brackets go and the new ones come as one save group: a refused bracket leaves the
    // company's brackets as they were.
    const QString company = ::GetCompanyID();
    int began = -1;
    bool ok = DataModule1 && DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), company, Var(began)) && began >= 0;
    // Remembered separately because ok may turn false later, while a group that was opened still
    // has to be closed.
    const bool group = ok;
    // The removal must report more than 0, whereas an addition below is accepted from 0 upwards.
    ok = ok && ageingCall(QStringLiteral("D"), company, QString(), 0) > 0;
    for (int r = 0; ok && r < kAgeingBracketRows; ++r) {
        const QString days = gridTitle->item(r, 1) ? gridTitle->item(r, 1)->text().trimmed() : QString();
        // Rows without days are passed over, so fewer brackets than grid rows may be stored.
        if (!days.isEmpty())
            ok = ageingCall(QStringLiteral("A"), company, gridTitle->item(r, 0)->text(), days.toLongLong()) >= 0;
    }
    int ended = -1;
    // Closes the group with 1 to keep the changes or 0 to drop them. The result stays at -1 when
    // no group was opened or the closing call fails, and the test below reports either as a failed
    // save.
    if (group)
        DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), company, ok ? 1 : 0, Var(ended));
    if (!ok || ended < 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("账龄区间保存失败，原有区间保持不变！"), QStringLiteral("myok"));
        return false;
    }
    hide();
    // The date is sent in the same yyyy-MM-dd form that SetupColumns parses to work out the
    // intervals.
    ShowQueryAccountYearRep(447, Kind, Date1->date().toString(QStringLiteral("yyyy-MM-dd")), ids);
    return true;
}

TfrmQueryAccountYearRep::TfrmQueryAccountYearRep()
{
    setObjectName(QStringLiteral("frmQueryAccountYearRep"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    LoadCompanyList(QString());
    // Connected after the company list is loaded, so filling the box doesn't ask for a refresh;
    // Opened holds back later changes until the form has its parameters.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 560);
}

// Needs Kind and EndDate to be set. On failure it returns before the grid, BracketCount or
// Intervals change, and the caller then skips FillAmounts.
bool TfrmQueryAccountYearRep::SetupColumns()
{
    const QString caption = prefixOf(Kind) + QStringLiteral("账龄分析");
    setWindowTitle(caption);
    lblCaption->setText(caption + QStringLiteral("    日期：") + EndDate);
    QString company;
    GetCompanyID(company);
    QList<QPair<QString, qint64>> brackets;
    if (!readBrackets(company, &brackets))
        return false;
    QStringList captions{QStringLiteral("行号"), QStringLiteral("单位编码"), Kind == QLatin1Char('R') ? QStringLiteral("客户") : QStringLiteral("供应商")};
    QList<qint64> days;
    for (const auto& b : brackets) {
        captions << b.first.trimmed();
        days << b.second;
    }
    // With four brackets the grid has nine columns: 0 to 2 for the partner, 3 to 6 for the
    // brackets, 7 for the opening amount and 8 for the total. FillAmounts works out the same
    // positions from BracketCount.
    captions << QStringLiteral("期初") << QStringLiteral("合计");
    BracketCount = int(brackets.size());
    Intervals = AgeingIntervals(QDate::fromString(EndDate, QStringLiteral("yyyy-MM-dd")), days);
    MainGrid->ClearData();
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    return true;
}

// Fills the grid column by column, keeps a copy of the amounts as text, and computes totals and
// percentages from that copy at the end. Column layout and intervals must already be in place.
void TfrmQueryAccountYearRep::FillAmounts()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString company;
    GetCompanyID(company);
    MainGrid->ClearData();
    QList<QStringList> amounts;
    int partners = 0;
    // Fetches one column. A failed call returns early and leaves that column blank while the
    // others are still filled. Rows are matched by position alone, so each result has to list the
    // partners in the same order as the one that supplied the names.
    auto fetch = [&](int column, const QString& from, const QString& to, bool names) {
        int result = -1;
        if (!DataModule1 || !DataModule1->TryCall(disp::QueryAgeingAmounts, GetOperatorID(), company, from, to, PartnerIds,
                                                  Kind == QLatin1Char('R') ? 1 : 0, Var(result)) || result < 0)
            return;
        QueryDataSet->Close();
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (!DataModule1->TryOpen(QueryDataSet))
            return;
        int row = 0;
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++row;
            // Keeps room below the current row for the two summary rows.
            if (MainGrid->RowCount() <= row + 2)
                MainGrid->SetRowCount(row + 3);
            if (amounts.size() < row)
                amounts << QStringList();
            // Pads with blanks up to this column, so a column that failed earlier doesn't shift
            // the later amounts to the left; grid column 3 is entry 0.
            while (amounts[row - 1].size() <= column - 3)
                amounts[row - 1] << QString();
            amounts[row - 1][column - 3] = FieldText(QueryDataSet, "SumTo");
            if (names) {
                MainGrid->SetCellByColID(0, row, QString::number(row));
                MainGrid->SetCellByColID(1, row, FieldText(QueryDataSet, "CodeName"));
                MainGrid->SetCellByColID(2, row, FieldText(QueryDataSet, "LongName"));
                partners = row;
            }
            MainGrid->SetCellByColID(column, row, FieldText(QueryDataSet, "SumTo"));
        }
    };
    // Only the first interval writes row numbers, codes and names, and sets the partner count that
    // the totals use.
    for (int i = 0; i < Intervals.size(); ++i)
        fetch(3 + i, Intervals[i].first, Intervals[i].second, i == 0);
    const int opening = 3 + BracketCount;
    // Empty dates ask for the opening column. When there are no intervals this call is the first
    // one, so it has to supply the names too.
    fetch(opening, QString(), QString(), Intervals.isEmpty());
    // Totals over the rows that have a partner.
    QList<QStringList> rows = amounts.mid(0, partners);
    // Gives each row one entry per bracket and one for the opening amount, so that AgeingTotals
    // gets rows of equal length even after failed calls.
    for (QStringList& r : rows)
        while (r.size() < BracketCount + 1)
            r << QString();
    const TAgeingTotals t = AgeingTotals(rows);
    for (int r = 0; r < partners; ++r)
        MainGrid->SetCellByColID(opening + 1, r + 1, t.RowTotals.value(r));
    const int total = partners + 1;
    // The percentage row sits at total + 1, which needs total + 2 rows: 30 partners put the totals
    // in row 31, the percentages in row 32 and the count at 33. Short lists are filled up to 28.
    MainGrid->SetRowCount(std::max(28, total + 2));
    MainGrid->SetCellByColID(2, total, QStringLiteral("合计"));
    MainGrid->SetCellByColID(2, total + 1, QStringLiteral("比率%"));
    for (int c = 0; c < t.ColumnTotals.size(); ++c) {
        MainGrid->SetCellByColID(3 + c, total, t.ColumnTotals[c]);
        MainGrid->SetCellByColID(3 + c, total + 1, t.Percents[c]);
    }
    QApplication::restoreOverrideCursor();
}

bool TfrmQueryAccountYearRep::event(QEvent* e)
{
    // A refresh fetches the amounts again but doesn't rebuild the columns, so the brackets and
    // intervals stay as SetupColumns read them.
    if (e->type() == QueryRefreshEvent) {
        FillAmounts();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowAccountYearAnalyse(QChar Kind)
{
    TfrmEditAccountYearAnalyse f(Kind, QApplication::activeWindow());
    // Comes before exec() because the constructor leaves the bracket grid without items.
    f.LoadBrackets();
    f.exec();
}

void ShowQueryAccountYearRep(int Module, QChar Kind, const QString& EndDate, const QString& PartnerIndexIDs)
{
    auto* f = new TfrmQueryAccountYearRep;
    // The parameters are set before SetupColumns, which reads Kind and EndDate; the amounts are
    // fetched only if it succeeded, since they depend on its intervals. The lambda copies its
    // arguments, so it doesn't depend on the caller's strings.
    ShowOpenedQueryForm(f, [=] {
        f->ModuleID = Module;
        f->Kind = Kind;
        f->EndDate = EndDate;
        f->PartnerIds = PartnerIndexIDs;
        f->Opened = true;
        if (f->SetupColumns())
            f->FillAmounts();
        return true;
    });
}
