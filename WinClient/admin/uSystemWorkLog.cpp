/*
 * Lists the work log's entries of a date range and can delete the whole log. Both go through the
 * server's SaveWorkLog call, with "Q" to query and "D" to delete. CanShow sets StartDate and
 * EndDate, LoadData queries with them and opens the dataset, and FillGrid copies the records to
 * the grid and counts them in FilledRows. ShowSystemWorkLog reads that count after ShowQuery to
 * tell its caller whether there were rows.
 */
#include "uSystemWorkLog.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QLabel>
#include <QPointer>

namespace {

constexpr int kLogModule = 568;
constexpr int kRightsModule = 574;
// Caption and field name of grid columns 1 to 9. Column 0 is the row number, so entry i belongs to
// column i + 1: "LoginDate" is entry 4 and fills column 5. The loops below use the plain numbers 9
// and 10, which must change with this table.
const char* const kColumns[][2] = {{"操作员", "Operator"},     {"公司", "Company"},          {"计算机", "ComputerName"},
                                   {"计算机IP", "ComputerIP"}, {"登陆日期", "LoginDate"},    {"操作时间", "DateTime"},
                                   {"功能", "ModuleName"},     {"事件", "ModuleEvent"},      {"工作内容", "WorkContent"}};

} // namespace

TfrmSystemWorkLog::TfrmSystemWorkLog()
{
    setObjectName(QStringLiteral("frmSystemWorkLog"));
    FormTitle = QStringLiteral("系统日志查询");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    QueryOptions = qoLoadOnShow | qoCloseOnFail;
    TreeMode = false;
    ColumnCount = 10;
    ColCaptions[0] = QStringLiteral("行号");
    for (int i = 0; i < 9; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(kColumns[i][0]);
        ColFieldNames[size_t(i + 1)] = QString::fromUtf8(kColumns[i][1]);
        ColDataTypes[size_t(i + 1)] = dpString;
    }
    tbDel->setText(QStringLiteral("全部删除"));
    tbDate->setText(QStringLiteral("日期"));
    tbRefresh->setText(QStringLiteral("刷新"));
    for (TTBItem* i : {tbDel, tbDate, tbRefresh, tbExit})
        i->setVisible(true);
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
}

bool TfrmSystemWorkLog::CanShow()
{
    // Only the first question starts from the business date. Later ones, from the date button,
    // start from the range already held.
    if (StartDate.isEmpty())
        StartDate = EndDate = BusinessDate().toString(QStringLiteral("yyyy-MM-dd"));
    return SelectDateRange(QStringLiteral("请输入统计时间段"), StartDate, EndDate, false);
}

bool TfrmSystemWorkLog::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QVariant r = -1;
    const QString e;
    // The empty strings fill the places of an entry's own values, which a query does not supply. A
    // failed call becomes -1 and so reaches the general error message below.
    if (!DataModule1->TryCall(disp::SaveWorkLog, GetOperatorID(), ::GetCompanyID(), QStringLiteral("Q"), e, e, e, e, e, e, StartDate, EndDate, Var(r)))
        r = -1;
    // -2 means that nothing matched. It must be tested before the general test for nonzero, which
    // would report it as a database error.
    if (r.toInt() == -2) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("对不起，找不到符合条件的日志！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return false;
    }
    if (r.toInt() != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("对不起，数据库操作失败，错误代码") + QString::number(r.toInt()), QStringLiteral("myok"),
                QString(), QStringLiteral("info"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

bool TfrmSystemWorkLog::FillGrid()
{
    MainGrid->ClearData();
    // A closed dataset counts as no records, and the titles are still written.
    const int rows = QueryDataSet->Active() ? QueryDataSet->RecordCount() : 0;
    MainGrid->SetRowCount(WorkLogGridRows(rows));
    for (int c = 0; c < 10; ++c)
        MainGrid->SetCells(c, 0, ColCaptions[size_t(c)]);
    // Row 0 holds the titles. After the loop row is one past the last entry, so three entries
    // leave it at 4 and FilledRows at 3.
    int row = 1;
    if (QueryDataSet->Active())
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), ++row) {
            MainGrid->SetCells(0, row, QString::number(row));
            for (int c = 1; c < 10; ++c)
                MainGrid->SetCells(c, row, QueryDataSet->FieldByName(ColFieldNames[size_t(c)])->AsString());
        }
    FilledRows = row - 1;
    return FilledRows > 0;
}

void TfrmSystemWorkLog::tbDateClick()
{
    // Cancelling the date question closes the form instead of keeping the former list.
    if (!CanShow()) {
        close();
        return;
    }
    PostRefresh();
}

void TfrmSystemWorkLog::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    // The right is checked before the question, so an operator without it is not asked to confirm.
    // The refresh below runs in either case.
    if (CheckRight(kRightsModule, 1, true)
        && AdminMessageBox(QStringLiteral("询问"), QStringLiteral("您确定要删除全部日志吗？"), QStringLiteral("question"), QStringLiteral("okcancel"))
               == QLatin1String("myok"))
        DeleteAllLogs();
    PostRefresh();
}

bool TfrmSystemWorkLog::DeleteAllLogs()
{
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    // Starting at -1 makes a call that leaves the value alone count as a failed deletion.
    QVariant r = -1;
    const QString e;
    // The two date places stay empty here, because the deletion is not limited to the range on
    // screen.
    DataModule1->TryCall(disp::SaveWorkLog, GetOperatorID(), ::GetCompanyID(), QStringLiteral("D"), e, e, e, e, e, e, e, e, Var(r));
    QueryDataSet->Close();
    if (r.toInt() == -1)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("对不起，删除操作失败！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    else if (r.toInt() < 0)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("对不起，数据库操作失败，错误代码") + QString::number(r.toInt()), QStringLiteral("myok"),
                QString(), QStringLiteral("info"));
    return r.toInt() >= 0;
}

bool ShowSystemWorkLog(int Module, const QString& Text)
{
    auto* f = new TfrmSystemWorkLog;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->tbDel->setEnabled(RunMode != QLatin1Char('c') && CheckRight(Module, 3, false));
    // The form may be closed, and with WA_DeleteOnClose deleted, before the result is read. The
    // guarded pointer then turns null, where f would dangle.
    const QPointer<TfrmSystemWorkLog> open(f);
    f->ShowQuery(Module, Text, QString(), QString());
    return open && open->isVisible() && open->FilledRows > 0;
}
