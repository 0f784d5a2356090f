/*
 * Builds tables of booked amounts with account subjects down and departments across, computed on
 * the client from three SELECTs. Build in the base form fetches subjects, departments and grouped
 * amounts, passes them to BuildDeptMatrix and paints the result. The derived forms supply the
 * parts that differ: the SQL condition for the subjects, the matrix options and the headings. An
 * opener must set the ids and starting dates before AskRangeAndBuild, because that call already
 * runs the queries.
 */
#include "uQueryDeptMatrix.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>

namespace {

// Runs one client SELECT and reads its rows; empty when it fails.
QList<QVariantMap> selectRows(const QString& sql, const QStringList& fields)
{
    QList<QVariantMap> out;
    // A negative result counts as failure, and starting at -1 covers a call that leaves the result
    // unset.
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result < 0)
        return out;
    // ExecSQL has to succeed first; opening this data set afterwards fetches the rows, which are
    // copied out as text so they outlive the local data set.
    TClientDataSet ds;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds))
        return out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QVariantMap m;
        for (const QString& f : fields)
            m.insert(f, FieldText(&ds, f));
        out << m;
    }
    return out;
}

// The id is trimmed because Build compares it with a trimmed filter value; the name is kept as
// read.
QList<TMatrixEntity> entities(const QString& sql)
{
    QList<TMatrixEntity> out;
    for (const QVariantMap& m : selectRows(sql, {QStringLiteral("SelfID"), QStringLiteral("LongName")}))
        out << TMatrixEntity{m.value(QStringLiteral("SelfID")).toString().trimmed(), m.value(QStringLiteral("LongName")).toString()};
    return out;
}

QString quoted(const QString& s) { return QLatin1Char('\'') + QuotedSqlText(s) + QLatin1Char('\''); }

} // namespace

TfrmQueryDeptMatrix::TfrmQueryDeptMatrix()
{
    QueryOptions = 0;
    TreeView->setVisible(false);
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // The company box is filled before its signal is connected, so loading the list does not start
    // a rebuild.
    LoadCompanyList(QString());
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        // Until the form is opened no range has been settled, so a change of company is ignored.
        if (Opened)
            PostRefresh();
    });
    resize(1100, 600);
}

// A company fixed by the opener wins over the box, so for such a form changing the box rebuilds
// the same company's figures.
QString TfrmQueryDeptMatrix::Company() const
{
    if (!CompanyFilter.isEmpty())
        return CompanyFilter;
    QString c;
    GetCompanyID(c);
    return c;
}

// The dialog works on copies, so cancelling leaves the dates as they were. True means the range
// was confirmed: it is returned even when Build ends with its warning, and the form then opens
// with an empty grid.
bool TfrmQueryDeptMatrix::AskRangeAndBuild()
{
    QString s = StartDate, e = EndDate;
    if (!SelectDateRange(QStringLiteral("日期范围选择"), s, e, false))
        return false;
    StartDate = PrintStartDate = s;
    EndDate = PrintEndDate = e;
    Build();
    return true;
}

void TfrmQueryDeptMatrix::tbDateClick() { AskRangeAndBuild(); }

bool TfrmQueryDeptMatrix::Build()
{
    // Grid and row ids are emptied together and before any early return, so no id can be left
    // pointing at a row that is gone.
    MainGrid->ClearData();
    RowIDs.clear();
    const QString op = GetOperatorID();
    const QList<TMatrixEntity> subjects =
        entities(QStringLiteral("select SelfID,LongName from AAAAAMF() where %1 and deleted=0 order by SelfID asc").arg(SubjectCondition(QStringLiteral("SelfID"))));
    QList<TMatrixEntity> departments = entities(QStringLiteral("select SelfID,LongName from AAAAAMQ(%1) where SelfID<>'00000' and "
                                                               "deleted=0 order by SelfID asc")
                                                    .arg(quoted(op)));
    // A filter value keeps its department alone as a column.
    if (!FilterValue.trimmed().isEmpty())
        departments.removeIf([this](const TMatrixEntity& e) { return e.SelfID != FilterValue.trimmed(); });
    // The product is zero as soon as either list is empty: 12 subjects and 0 departments give 0. A
    // failed SELECT also arrives here as an empty list and leads to the same warning.
    if (subjects.size() * departments.size() < 1) {
        const auto answer = seam::askModal({QStringLiteral("MessageBox"), QStringLiteral("提示"),
                                            QStringLiteral("没有任何部门，或者所有部门无任何费用项目发生！"), QString(),
                                            QStringLiteral("warning"), {}},
                                           [this] {
                                               QMessageBox::warning(this, QStringLiteral("提示"),
                                                                    QStringLiteral("没有任何部门，或者所有部门无任何费用项目发生！"));
                                               return QVariant();
                                           });
        // The warning offers no choice, so its answer is dropped.
        Q_UNUSED(answer);
        return false;
    }
    // Every amount by subject and department in one pass; a department that is deleted, missing
    // or filtered out, and no department at all, go to "其它部门". Grouped by the department
    // first, the lines are read in one pass through the table: grouped by the subject first,
    // they would be read in subject order through the subject index, one look-up per line, about
    // twice as slow over a year of lines.
    QList<TMatrixAmount> amounts;
    // The end date gets 23:59:59 added so that entries booked during the last day fall inside the
    // range. The same SubjectCondition selects both the subjects and these lines, here applied to
    // AccountID, so the two lists cover the same branches.
    for (const QVariantMap& m :
         selectRows(QStringLiteral("select AccountID, BranchID,Sum(SumTo) feeSumTo from AAAAAAN where %1 and date between %2 and %3 and "
                                   "type<>2 AND CompanyID LIKE %4 group by BranchID,AccountID")
                        .arg(SubjectCondition(QStringLiteral("AccountID")), quoted(StartDate), quoted(EndDate + QStringLiteral(" 23:59:59")),
                             quoted(DeptMatrixCompanyPattern(Company()) + QLatin1Char('%'))),
                    {QStringLiteral("AccountID"), QStringLiteral("BranchID"), QStringLiteral("feeSumTo")}))
        amounts << TMatrixAmount{m.value(QStringLiteral("AccountID")).toString(), m.value(QStringLiteral("BranchID")).toString(),
                                 StrToFloatDef0(m.value(QStringLiteral("feeSumTo")).toString())};
    const TDeptMatrix matrix = BuildDeptMatrix(subjects, departments, amounts, Spec());
    DepartmentCount = int(departments.size());
    // Cells are placed by column number alone, so Header must name the columns in the order and
    // number in which BuildDeptMatrix fills them. With 5 departments the headings are 3 fixed
    // ones, 5 names and the one for other departments, 9 in all.
    const QStringList header = Header(departments);
    MainGrid->InitColumns(int(header.size()), {}, header);
    const QFontMetrics fm(MainGrid->font());
    // Leaves room for two lines of heading text; a font height of 15 gives at least 36. A heading
    // that is already higher stays so.
    MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 6));
    // Columns 0 and 1 hold the number and the subject name; amounts begin with the total in column
    // 2.
    for (int c = 2; c < header.size(); ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    MainGrid->BeginUpdate();
    // One row is added for the heading, so 40 matrix rows need 41 grid rows.
    MainGrid->SetRowCount(std::max(28, int(matrix.Rows.size()) + 1));
    for (int r = 0; r < matrix.Rows.size(); ++r)
        for (int c = 0; c < matrix.Rows[r].size(); ++c)
            MainGrid->SetCellByColID(c, r + 1, matrix.Rows[r][c]);
    MainGrid->EndUpdate();
    // Entry r of RowIDs belongs to grid row r + 1, because the heading takes row 0.
    RowIDs = matrix.IDs;
    WidenColumnsToText(MainGrid);
    return true;
}

// A refresh rebuilds for the range already chosen, without the date dialog.
bool TfrmQueryDeptMatrix::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Build();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

TfrmQueryDepartmentFareDetail::TfrmQueryDepartmentFareDetail()
{
    setObjectName(QStringLiteral("frmQueryDepartmentFareDetail"));
    FormTitle = QStringLiteral("部门费用明细表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    RootID = ACCOUNT_EXPENSE_SUM_ID;
}

// Matches the root subject and everything whose id begins with it. A RootID of 'X1' gives Column
// like 'X1%', which takes X1 as well as X105.
QString TfrmQueryDepartmentFareDetail::SubjectCondition(const QString& Column) const
{
    return Column + QStringLiteral(" like ") + quoted(RootID + QLatin1Char('%'));
}

TDeptMatrixSpec TfrmQueryDepartmentFareDetail::Spec() const
{
    TDeptMatrixSpec s;
    s.Decimals = 2;
    s.UnlistedRow = true;
    return s;
}

QStringList TfrmQueryDepartmentFareDetail::Header(const QList<TMatrixEntity>& Departments) const
{
    QStringList h{QStringLiteral("行号"), QStringLiteral("费用科目"), QStringLiteral("所有部门")};
    for (const TMatrixEntity& d : Departments)
        h << d.LongName;
    h << QStringLiteral("其它部门");
    return h;
}

TfrmQueryDeptManageList::TfrmQueryDeptManageList()
{
    setObjectName(QStringLiteral("frmQueryDeptManageList"));
    FormTitle = QStringLiteral("部门经营情况表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
}

QString TfrmQueryDeptManageList::SubjectCondition(const QString& Column) const
{
    // Compares the beginning of the id with each of the two roots. For a root 'X1' this reads
    // left(SelfID,len('X1'))='X1'. All three values are filled in by one arg call, so a percent
    // sign inside an id is not taken for a placeholder.
    return QStringLiteral("(left(%1,len(%2))=%2 Or left(%1,len(%3))=%3)").arg(Column, quoted(IncomeID), quoted(OutlayID));
}

// The profit row needs the roots of both sides, so IncomeID and OutlayID must be set before Build
// asks for this.
TDeptMatrixSpec TfrmQueryDeptManageList::Spec() const
{
    TDeptMatrixSpec s;
    s.Decimals = 4;
    s.ProfitRow = true;
    s.IncomeID = IncomeID;
    s.OutlayID = OutlayID;
    s.ProfitID = ACCOUNT_GAIN_MARGIN_ID;
    return s;
}

QStringList TfrmQueryDeptManageList::Header(const QList<TMatrixEntity>& Departments) const
{
    // The text before the bar is shared by the department columns and groups them under one
    // heading; Build makes the heading high enough for the second line.
    QStringList h{QStringLiteral("序号"), QStringLiteral("会计科目"), QStringLiteral("合计")};
    for (const TMatrixEntity& d : Departments)
        h << QStringLiteral("所有部门|") + d.LongName;
    h << QStringLiteral("所有部门|其它部门");
    return h;
}

void ShowQueryDepartmentFareDetail(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryDepartmentFareDetail;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        // The login date is merely the range offered first; AskRangeAndBuild replaces it when the
        // user confirms.
        f->StartDate = f->EndDate = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (!f->AskRangeAndBuild())
            return false;
        f->Opened = true;
        return true;
    });
}

void ShowQueryDeptManageList(const QString& IncomeID, const QString& OutlayID, const QString& Caption, const QString& CompanyID)
{
    auto* f = new TfrmQueryDeptManageList;
    ShowOpenedQueryForm(f, [f, IncomeID, OutlayID, Caption, CompanyID] {
        // Both roots are trimmed and stored first, since the subject query compares with their
        // exact length.
        f->IncomeID = IncomeID.trimmed();
        f->OutlayID = OutlayID.trimmed();
        f->CompanyFilter = CompanyID.trimmed();
        // An empty caption keeps the title set in the constructor.
        if (!Caption.isEmpty()) {
            f->setWindowTitle(Caption);
            f->lblCaption->setText(Caption);
        }
        f->StartDate = f->EndDate = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (!f->AskRangeAndBuild())
            return false;
        f->Opened = true;
        return true;
    });
}
