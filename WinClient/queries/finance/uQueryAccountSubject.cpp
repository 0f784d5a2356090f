/*
 * Lists account subjects for a period or a date range, in a layout chosen by the letter Kind, and
 * leads from a row to its account book, its comparison or its department list.
 * ShowQueryAccountSubject runs Prepare, ReadCurrentPeriod, UpdateLabels and Query in that order,
 * because each step uses fields set before it. Query sends those fields to the server, copies the
 * records into plain rows and has FillAccountSubjectGrid lay them out. RowIDs is replaced along
 * with the grid and ties each grid row to its subject. Month and date choices change the same
 * fields and query again; the level and company boxes post a refresh.
 */
#include "uQueryAccountSubject.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uSysIdentity.h"
#include "uInputDialogs.h"
#include "uLoginGlobals.h"
#include "uQueryAccountSubjectRules.h"
#include "uQueryStockShared.h"
#include "uResultCode.h"
#include "uSelectAccountMonth.h"
#include "uSelectAccountPeriod.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

namespace {

// A value left unset comes back as an empty text, which the callers' toInt turns into 0.
QString serverText(const QString& name)
{
    QVariant v;
    GetServerConfig(name, QString(), v);
    return v.toString().trimmed();
}

const QString kHint = QStringLiteral("提示信息");

} // namespace

TfrmQueryAccountSubject::TfrmQueryAccountSubject()
{
    setObjectName(QStringLiteral("frmQueryAccountSubject"));
    QueryOptions = 0;
    // The subjects are shown as one flat list, so the base form's tree stays hidden.
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbLog->ShowAs(QStringLiteral("选择月"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbDetail->ShowAs(QStringLiteral("明细账本"));
    tbCompare->ShowAs(QStringLiteral("每月比较"));
    tbDistribution->ShowAs(QStringLiteral("部门明细"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblYear = label("lblYear");
    lblMonth = label("lblMonth");
    lblMakeDate = label("lblMakeDate");
    lblMaker = label("lblMaker");
    cbxNodeIndex = new QComboBox(this);
    cbxNodeIndex->setObjectName(QStringLiteral("cbxNodeIndex"));
    cbxNodeIndex->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // Index 4 is the entry "5", the deepest choice. It is set before the signal is connected, so
    // it posts no refresh.
    cbxNodeIndex->setCurrentIndex(4);
    // Each widget goes in just before the layout's last item, so captions and values keep the
    // order of this list.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{new QLabel(QStringLiteral("年份"), this), lblYear, new QLabel(QStringLiteral("月份"), this), lblMonth,
                                          new QLabel(QStringLiteral("制单日期"), this), lblMakeDate, new QLabel(QStringLiteral("制单人"), this),
                                          lblMaker, new QLabel(QStringLiteral("显示级数"), this), cbxNodeIndex})
            tl->insertWidget(tl->count() - 1, w);
    // Filled before cbxCompany is connected below, so loading the companies can't ask for a
    // refresh.
    LoadCompanyList(QString());
    MainGrid->OnDblClick = [this] { OpenSubjectBook(); };
    connect(tbLog, &QAction::triggered, this, [this] { tbLogClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenSubjectBook(); });
    connect(tbCompare, &QAction::triggered, this, [this] { tbCompareClick(); });
    connect(tbDistribution, &QAction::triggered, this, [this] { tbDistributionClick(); });
    // The number of levels is an argument of the server call, so changing it means a new query and
    // not a regrouping of the shown rows.
    connect(cbxNodeIndex, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    // Enter opens the subject's book, Esc closes the form.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested. Key is set to 0 to mark it as handled.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            OpenSubjectBook();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            close();
        }
    };
    resize(1100, 600);
}

// Must run before the first query: it fixes Kind, the columns and the starting range. Kind is
// stored in upper case, and the later comparisons with capital letters rely on that.
void TfrmQueryAccountSubject::Prepare(int Module_, QChar Kind_)
{
    Module = Module_;
    ModuleID = Module_;
    Kind = Kind_.toUpper();
    FormTitle = AccountSubjectCaption(Kind);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    const QStringList captions = AccountSubjectColumns(Kind);
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    // A caption ending in ";" marks an amount column. The loop counts column ids, which
    // IndexOfColID turns into grid positions.
    for (int c = 0; c < captions.size(); ++c)
        if (captions[c].endsWith(QLatin1Char(';')))
            MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // The starting range runs from the word 期初, not a date, to the login date as yyyy-MM-dd. Code
    // that reads StartText must therefore accept a text that doesn't parse as a date.
    StartText = QStringLiteral("期初");
    EndText = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    setWindowTitle(AccountSubjectRangeCaption(FormTitle, StartText, EndText));
    // Applied after InitColumns, since the saved layout needs the columns in place.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    const TSubjectButtons b = AccountSubjectButtons(Kind);
    tbCompare->setVisible(b.Compare);
    tbDetail->setVisible(b.Detail);
    tbLog->setVisible(b.SelectMonth);
    tbDistribution->setVisible(b.Distribution);
    tbDate->setVisible(b.Date);
}

// A period of "7" gives 7 for both ends; a text that isn't a number gives 0 for both and returns
// false. FiscalYear is read in either case.
bool TfrmQueryAccountSubject::ReadCurrentPeriod()
{
    bool ok = false;
    const int p = serverText(QStringLiteral("Period")).toInt(&ok);
    StartPeriod = EndPeriod = ok ? p : 0;
    FiscalYear = serverText(QStringLiteral("FiscalYear"));
    return ok;
}

// Call it after changing the period, the year or the range: the labels and the window title don't
// follow the fields by themselves.
void TfrmQueryAccountSubject::UpdateLabels()
{
    lblYear->setText(FiscalYear + QStringLiteral("年"));
    lblMonth->setText(AccountSubjectPeriodLabel(StartPeriod, EndPeriod));
    lblMakeDate->setText(LoginDateText);
    QString maker;
    GetOperatorName(maker);
    lblMaker->setText(maker);
    setWindowTitle(AccountSubjectRangeCaption(GetCaptionKey(), StartText, EndText));
}

// A failed call, a refused result or a failed open returns before the grid is touched, so the old
// rows and RowIDs stay and still match each other.
bool TfrmQueryAccountSubject::Query()
{
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString company;
    GetCompanyID(company);
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    int result = -1;
    // Both ranges are sent each time, the periods and the date texts, with DateMode beside them.
    // The level count is the combo's index plus 1, so index 4 asks for 5 levels.
    const bool called = DataModule1->TryCall(disp::QueryAccountSubjects, GetOperatorID(), company, QString(Kind), cbxNodeIndex->currentIndex() + 1,
                                             QString(), FiscalYear, DateMode, StartPeriod, EndPeriod, StartText, EndText, Var(result));
    // Restored before the result is checked, so that no early return leaves the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!called || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    QList<TSubjectRow> rows;
    // Copied into plain rows so that the layout step needs no dataset. An empty NodeIndex becomes
    // 0.
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        TSubjectRow r;
        r.SelfID = FieldText(QueryDataSet, "SelfID").trimmed();
        r.CodeName = FieldText(QueryDataSet, "CodeName");
        r.LongName = FieldText(QueryDataSet, "LongName");
        r.NodeIndex = FieldText(QueryDataSet, "NodeIndex").toInt();
        r.SumTo00 = FieldFloat(QueryDataSet, "SumTo00");
        r.NowSumTo = FieldFloat(QueryDataSet, "NowSumTo");
        r.EndSumTo = FieldFloat(QueryDataSet, "EndSumTo");
        rows << r;
    }
    const TSubjectGrid g = FillAccountSubjectGrid(Kind, rows,
                                                  {ACCOUNT_ROOT_CAPITAL_ID, ACCOUNT_ROOT_DEBT_ID, ACCOUNT_ROOT_POWER_ID, ACCOUNT_ROOT_INCOME_ID,
                                                   ACCOUNT_ROOT_OUTLAY_ID, ACCOUNT_GAIN_MARGIN_ID});
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // The row count comes from the layout and not from the number of records.
    MainGrid->SetRowCount(g.RowCount);
    // Layout row 0 goes to grid row 1, below the header; the index within a row is the column id.
    for (int i = 0; i < g.Rows.size(); ++i)
        for (int c = 0; c < g.Rows[i].size(); ++c)
            MainGrid->SetCellByColID(c, i + 1, g.Rows[i][c]);
    MainGrid->EndUpdate();
    // Must be replaced with each fill, or the row actions would open the subject of an earlier
    // list.
    RowIDs = g.IDs;
    WidenColumnsToText(MainGrid);
    return true;
}

// Grid row 1 is RowIDs[0]. The header and rows past the list give an empty text, which
// OpenSubjectBook and tbDistributionClick take as nothing to open.
QString TfrmQueryAccountSubject::RowSubject(int Row) const { return Row >= 1 && Row <= RowIDs.size() ? RowIDs[Row - 1] : QString(); }

// The dialog works on copies, so cancelling changes nothing. An empty year keeps the current one.
void TfrmQueryAccountSubject::tbLogClick()
{
    QString year = FiscalYear;
    int start = StartPeriod, end = EndPeriod;
    if (!SelectAccountMonth(year, start, end))
        return;
    // Asked from the server again, since StartPeriod and EndPeriod may already hold an earlier
    // choice instead of the current period.
    const int current = serverText(QStringLiteral("Period")).toInt();
    StartPeriod = ChosenAccountPeriod(start, current);
    EndPeriod = ChosenAccountPeriod(end, current);
    if (!year.isEmpty())
        FiscalYear = year;
    DateMode = 0;
    QString s, e, ignored;
    // The range takes the first date of the start period and the last date of the end period: for
    // periods 3 to 5, the start of 3 and the end of 5.
    GetAccountPeriodDates(StartPeriod, s, ignored);
    GetAccountPeriodDates(EndPeriod, ignored, e);
    StartText = s;
    EndText = e;
    UpdateLabels();
    Query();
}

void TfrmQueryAccountSubject::tbDateClick()
{
    QString s = StartText, e = EndText;
    if (!SelectDateRange(QStringLiteral("确定时间段"), s, e, false))
        return;
    StartText = s;
    EndText = e;
    // 1 marks a query by dates, against 0 from tbLogClick. StartPeriod and EndPeriod keep their
    // values.
    DateMode = 1;
    UpdateLabels();
    Query();
}

// Serves the button, the double-click and Enter alike. Kinds T and B open no book from here.
void TfrmQueryAccountSubject::OpenSubjectBook()
{
    if (Kind == QLatin1Char('T') || Kind == QLatin1Char('B'))
        return;
    const int row = MainGrid->Row();
    if (MainGrid->GetCellByColID(0, row).trimmed().isEmpty())
        return;
    // The profit row is known by its text in column 2, so this literal must stay the same as the
    // one the layout writes.
    if (Kind == QLatin1Char('S') && MainGrid->GetCellByColID(2, row) == QStringLiteral("【利润】")) {
        ShowMsg(kHint, QStringLiteral("【利润】科目没有明细账！"));
        return;
    }
    const QString id = RowSubject(row);
    if (id.isEmpty())
        return;
    // These two subjects are looked up by partner, through the receivables and payables queries,
    // so the user gets a message instead of a book.
    if (id == ACCOUNT_SHOULD_RECEIVE_ID || id == ACCOUNT_PAYOUT_ARREAR_ID) {
        ShowMsg(kHint, QStringLiteral("此科目只能和单位的应收应付结合查询！"));
        return;
    }
    // The variable is set by InstallQueriesFinance; before that has run there is nothing to call.
    if (!ShowQueryDetailAccountBookProc)
        return;
    QString company;
    GetCompanyID(company);
    // The book is asked for by subject, with ware, partner, staff and store left empty. It gets
    // the end period alone: a list over periods 3 to 5 passes "5".
    ShowQueryDetailAccountBookProc(Module, QLatin1Char('A'), 0, id, QString(), QString(), QString(), QString(), QStringLiteral("00000"),
                                   QStringLiteral("00000"), QString::number(EndPeriod), QString(), company);
}

void TfrmQueryAccountSubject::tbCompareClick()
{
    if (Kind == QLatin1Char('T') || Kind == QLatin1Char('B'))
        return;
    const int row = MainGrid->Row();
    // Passes over blank rows and rows beyond the subjects of the last fill.
    if (MainGrid->GetCellByColID(0, row).trimmed().isEmpty() || row > RowIDs.size())
        return;
    const QString id = RowSubject(row);
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowDrawBarCompare"),
                 {QStringLiteral("A"), id, QStringLiteral("00000"), company, QStringLiteral("00000"), QStringLiteral("00000"),
                  QStringLiteral("00000")},
                 tbCompare->text());
    // Refills the list from the server once the comparison call has returned.
    Query();
}

// Department figures are offered for kinds O and S alone; the profit row of S is refused as in
// OpenSubjectBook.
void TfrmQueryAccountSubject::tbDistributionClick()
{
    if (Kind != QLatin1Char('O') && Kind != QLatin1Char('S'))
        return;
    const int row = MainGrid->Row();
    if (MainGrid->GetCellByColID(0, row).trimmed().isEmpty())
        return;
    if (Kind == QLatin1Char('S') && MainGrid->GetCellByColID(2, row) == QStringLiteral("【利润】")) {
        ShowMsg(kHint, QStringLiteral("【利润】科目没有明细账！"));
        return;
    }
    const QString id = RowSubject(row);
    if (id.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    // The subject's id is passed twice, followed by a title ending in the subject's name from
    // column 2.
    RunEntryProc(QStringLiteral("ShowQueryDeptManageList"),
                 {id, id, QStringLiteral("部门利润分布表") + MainGrid->GetCellByColID(2, row).trimmed(), company}, tbDistribution->text());
}

bool TfrmQueryAccountSubject::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Query sets and restores its own wait cursor. Qt stacks override cursors, so the two
        // pairs nest, and this one covers the time spent filling the grid as well.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Query();
        QApplication::restoreOverrideCursor();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQueryAccountSubject(int Module, QChar Kind)
{
    auto* f = new TfrmQueryAccountSubject;
    ShowOpenedQueryForm(f, [f, Module, Kind] {
        f->Prepare(Module, Kind);
        // Before the books are opened (iniover other than "1") just kind B may be seen. The test
        // reads f->Kind, which Prepare has put in upper case, so a lower-case b passes too.
        if (serverText(QStringLiteral("iniover")) != QLatin1String("1") && f->Kind != QLatin1Char('B')) {
            ShowMsg(kHint, QStringLiteral("尚在期初，开账前不能查看。"));
            return false;
        }
        // Not fatal: after the message the form goes on with period 0 at both ends.
        if (!f->ReadCurrentPeriod())
            ShowMsg(kHint, QStringLiteral("无法取出会计期间！"));
        f->UpdateLabels();
        // From here on, changes of the level and company boxes post refreshes; the first list
        // comes from the direct Query call.
        f->Opened = true;
        f->Query();
        return true;
    });
}
