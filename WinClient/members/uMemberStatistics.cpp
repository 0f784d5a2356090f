/*
 * Shows member-card logs and statistics in one query form whose columns, title and date prompt
 * come from a table keyed by a one-letter kind. The Show functions at the end pick a kind and a
 * right and go through open(), which checks both, creates the form and starts the query. CanShow()
 * settles the date range or day count, LoadData() sends these with the kind and card number in one
 * remote call and then opens the dataset, and OpenDetail() follows a row to its bill. The
 * constructor must find the kind in the table, because the grid layout and the bill links are
 * copied from there.
 */
#include "uMemberStatistics.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uInputDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QLabel>
#include <QPointer>

namespace {

struct Column
{
    const char* caption;
    const char* field;
    int type;
};

// One row of the table behind the form. The kind identifies the entry; objectName does not, since
// S, O and B share one name, as do C and I, and L and D.
struct KindInfo
{
    QChar kind;
    const char* objectName;
    const char* title;
    // True when the query needs a start and end date: it makes CanShow() ask for them and shows
    // the date button.
    bool ranged;
    std::vector<Column> columns;
    // The link fields that open a bill (BillID, BillType), when the rows have them.
    bool opensBills;
};

// Built on the first call and never changed afterwards, so the pointers infoOf() hands out stay
// valid. A new kind needs an entry here, with field names that match the rows being read.
const std::vector<KindInfo>& kinds()
{
    static const std::vector<KindInfo> k = {
        {QLatin1Char('C'), "TfrmQueryMemberCardLog", "储值卡日志", true,
         {{"日期", "Date", dpString}, {"卡号", "CardNo", dpString}, {"持卡人", "HolderName", dpString},
          {"业务", "KindName", dpString}, {"金额", "SumTo", dpCurrency}, {"余额", "Balance", dpCurrency},
          {"单据编号", "Number", dpString}, {"操作员", "OperatorID", dpString}, {"备注", "Memo", dpString}},
         true},
        {QLatin1Char('I'), "TfrmQueryMemberCardLog", "会员积分日志", true,
         {{"日期", "Date", dpString}, {"卡号", "CardNo", dpString}, {"持卡人", "HolderName", dpString},
          {"业务", "KindName", dpString}, {"积分", "Points", dpQuantity}, {"积分余额", "Total", dpQuantity},
          {"单据编号", "Number", dpString}, {"操作员", "OperatorID", dpString}, {"备注", "Memo", dpString}},
         true},
        {QLatin1Char('P'), "TfrmQueryMemberIntegrallStat", "会员卡积分查询", false,
         {{"卡号", "CardNo", dpString}, {"持卡人", "HolderName", dpString}, {"卡类型", "MemberTypeName", dpString},
          {"累计增加", "IntegralIncSumTo", dpQuantity}, {"累计减少", "IntegralDecSumTo", dpQuantity},
          {"当前积分", "IntegralSumValue", dpQuantity}},
         false},
        {QLatin1Char('N'), "TfrmQuerySendCarStat", "发卡统计表", true,
         {{"卡类型", "MemberTypeName", dpString}, {"发卡数", "CardCount", dpInteger}, {"使用中", "InUseCount", dpInteger},
          {"储值余额", "BalanceMoney", dpCurrency}, {"积分", "IntegralSumValue", dpQuantity}},
         false},
        {QLatin1Char('S'), "TfrmQueryVIPBaseInfo", "卡消费统计", true,
         {{"卡号", "CardNo", dpString}, {"持卡人", "HolderName", dpString}, {"卡类型", "MemberTypeName", dpString},
          {"消费次数", "BillCount", dpInteger}, {"消费金额", "SaleSumTo", dpCurrency}, {"储值支付", "ValuePaid", dpCurrency},
          {"所得积分", "Points", dpQuantity}},
         false},
        {QLatin1Char('O'), "TfrmQueryVIPBaseInfo", "储值卡消费概况", true,
         {{"卡号", "CardNo", dpString}, {"持卡人", "HolderName", dpString}, {"卡类型", "MemberTypeName", dpString},
          {"期初余额", "OpeningBalance", dpCurrency}, {"充值", "TopUp", dpCurrency}, {"取款", "Withdrawal", dpCurrency},
          {"消费", "Spending", dpCurrency}, {"退回", "Refund", dpCurrency}, {"期末余额", "ClosingBalance", dpCurrency},
          {"当前余额", "BalanceMoney", dpCurrency}},
         false},
        {QLatin1Char('B'), "TfrmQueryVIPBaseInfo", "会员生日提醒", false,
         {{"卡号", "CardNo", dpString}, {"持卡人", "HolderName", dpString}, {"卡类型", "MemberTypeName", dpString},
          {"电话", "HolderTel", dpString}, {"生日", "HolderBirth", dpString}, {"距今天数", "Days", dpInteger}},
         false},
        {QLatin1Char('L'), "TfrmQueryMemberFreeWare", "计次商品消费统计", true,
         {{"商品编号", "CodeName", dpString}, {"商品名称", "LongName", dpString}, {"使用次数", "Quantity", dpQuantity},
          {"卡数", "CardCount", dpInteger}, {"单据数", "BillCount", dpInteger}},
         false},
        {QLatin1Char('D'), "TfrmQueryMemberFreeWare", "计次商品消费明细", true,
         {{"日期", "Date", dpString}, {"单据编号", "Number", dpString}, {"卡号", "CardNo", dpString},
          {"持卡人", "HolderName", dpString}, {"商品编号", "CodeName", dpString}, {"商品名称", "LongName", dpString},
          {"使用次数", "Quantity", dpQuantity}},
         true},
    };
    return k;
}

// Returns nullptr for an unknown kind, so callers have to test the result before using it.
const KindInfo* infoOf(QChar kind)
{
    for (const KindInfo& k : kinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// Returns nullptr for an unknown kind, a refused right or a window that did not stay open. A right
// of 0 or less skips the right check.
TfrmQueryMemberStat* open(QChar kind, int right, const QString& cardNo)
{
    if (!infoOf(kind) || (right > 0 && !CheckRight(right, 1, true)))
        return nullptr;
    // The form deletes itself on close, which can happen inside ShowQuery(). QPointer then turns
    // null, where a plain pointer would dangle in the test below.
    QPointer<TfrmQueryMemberStat> f = new TfrmQueryMemberStat(kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Set before ShowQuery(), because LoadData() passes the card number on with the query.
    f->CardNo = cardNo.trimmed();
    f->ShowQuery(right, QString(), QString(), QString());
    // A window whose range was cancelled, or whose rows could not be read, has closed itself.
    return f && f->isVisible() ? f.data() : nullptr;
}

} // namespace

TfrmQueryMemberStat::TfrmQueryMemberStat(QChar K, QWidget* Parent) : TfrmBaseQueryForm(Parent), Kind(K)
{
    const KindInfo* info = infoOf(Kind);
    setObjectName(QLatin1String(info ? info->objectName : "TfrmQueryMemberStat"));
    FormTitle = info ? QString::fromUtf8(info->title) : QString();
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    QueryOptions = qoLoadOnShow | qoCloseOnFail;
    TreeMode = false;
    if (info) {
        // Slot 0 holds the row number, so table column i goes to slot i + 1. Kind N has five
        // columns: ColumnCount becomes 6 and its fields fill slots 1 to 5.
        ColumnCount = int(info->columns.size()) + 1;
        ColCaptions[0] = QStringLiteral("行号");
        for (size_t i = 0; i < info->columns.size(); ++i) {
            ColCaptions[i + 1] = QString::fromUtf8(info->columns[i].caption);
            ColFieldNames[i + 1] = QLatin1String(info->columns[i].field);
            ColDataTypes[i + 1] = info->columns[i].type;
        }
        if (info->opensBills) {
            LinkColumnCount = 2;
            // The order matters: OpenDetail() reads the bill id from link column 0 and the bill
            // type from link column 1.
            LinkFieldNames[0] = QStringLiteral("BillID");
            LinkFieldNames[1] = QStringLiteral("BillType");
        }
    }
    tbRefresh->setVisible(true);
    tbDate->setVisible(info && info->ranged);
    tbDate->setText(QStringLiteral("日期"));
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
}

// Decides whether the query may run, asking the user for what the kind needs. A cancelled prompt
// or an unknown kind gives false; a range that was already given skips every prompt.
bool TfrmQueryMemberStat::CanShow()
{
    if (RangeGiven)
        return true;
    const KindInfo* info = infoOf(Kind);
    if (!info)
        return false;
    if (Kind == QLatin1Char('B')) {
        QString days = QString::number(Days);
        // Repeats until the entry is a whole number from 0 to 366 or the user cancels. "1.5" fails
        // in toInt() and "367" fails the range test; both bring the message and another prompt.
        // Days changes only on a valid entry.
        for (;;) {
            if (InputFloatBox(0, QStringLiteral("会员生日提醒"), QStringLiteral("请输入提前提醒的天数(0-366)："), days) != 1)
                return false;
            bool ok = false;
            const int d = days.trimmed().toInt(&ok);
            if (ok && d >= 0 && d <= 366) {
                Days = d;
                return true;
            }
            ShowMsg(QStringLiteral("提示！"), QStringLiteral("天数必须是0到366之间的整数！"), QStringLiteral("myok"));
        }
    }
    if (!info->ranged)
        return true;
    // Only a form without a start date gets the business date for both ends; later prompts start
    // from the range already held.
    if (StartDate.isEmpty())
        StartDate = EndDate = BusinessDate().toString(QStringLiteral("yyyy-MM-dd"));
    return SelectDateRange(QStringLiteral("请输入统计时间段"), StartDate, EndDate, false);
}

bool TfrmQueryMemberStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    // Preset to a failure code, so a call that fails without setting a result gets the general
    // read error. Only -10 selects the message about the missing right.
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryMemberStatistics, GetOperatorID(), ::GetCompanyID(), QString(Kind), CardNo, StartDate, EndDate,
                              Days, Var(result))
        || result.toInt() != 0) {
        ShowMsg(QStringLiteral("提示！"),
                result.toInt() == -10 ? QStringLiteral("您没有%1的查询权限！").arg(FormTitle) : QStringLiteral("读取%1失败！").arg(FormTitle),
                QStringLiteral("myok"));
        return false;
    }
    // Copied only after the call succeeded, so a failed query leaves the previous print dates in
    // place.
    PrintStartDate = StartDate;
    PrintEndDate = EndDate;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Opens the bill behind the current grid row. Kinds without bill links return at once, and so does
// a row whose link cells are empty or not numeric, since toInt() then gives 0.
void TfrmQueryMemberStat::OpenDetail()
{
    const KindInfo* info = infoOf(Kind);
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!info || !info->opensBills || !l)
        return;
    const int bill = l->GetCellByColID(0, MainGrid->Row()).trimmed().toInt();
    const int type = l->GetCellByColID(1, MainGrid->Row()).trimmed().toInt();
    if (bill <= 0 || type <= 0)
        return;
    // OpenBillProc is a replaceable hook and may be unset, so it is tested before the call.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

void TfrmQueryMemberStat::tbDateClick()
{
    // Without this reset CanShow() would return true at once and the user could not choose another
    // range.
    RangeGiven = false;
    if (!CanShow())
        return;
    // The grid is refilled only after a successful load; LoadData() has already told the user
    // about a refused or failed query call.
    if (LoadData())
        FillGrid();
}

TfrmQueryMemberStat* ShowStoredValueCardLog(const QString& CardNo) { return open(QLatin1Char('C'), 320, CardNo); }
TfrmQueryMemberStat* ShowMemberIntegralLog(const QString& CardNo) { return open(QLatin1Char('I'), 321, CardNo); }
TfrmQueryMemberStat* ShowMemberIntegralStat(int RightID) { return open(QLatin1Char('P'), RightID, QString()); }
TfrmQueryMemberStat* ShowQuerySendCarStat(int RightID) { return open(QLatin1Char('N'), RightID, QString()); }

// Mode C opens the line-by-line detail, kind D; any other mode opens the totals per item, kind L.
TfrmQueryMemberStat* ShowMemberFreeWareQuery(int RightID, QChar Mode)
{
    return open(Mode == QLatin1Char('C') ? QLatin1Char('D') : QLatin1Char('L'), RightID, QString());
}

TfrmQueryMemberStat* ShowVIPCardStatistics(int RightID, QChar Mode)
{
    // Other letters are refused here, even ones the table knows: P, for example, would otherwise
    // open the points query under this caller's right.
    if (Mode != QLatin1Char('S') && Mode != QLatin1Char('O') && Mode != QLatin1Char('B'))
        return nullptr;
    return open(Mode, RightID, QString());
}
