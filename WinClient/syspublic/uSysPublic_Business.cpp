/*
 * Answers business questions for the client from server data: account IDs, vouchers, fiscal years,
 * ware properties, serial numbers, positions, member benefits and the business date. Simple
 * look-ups go through runQuery and the shared QueryDataSet2, so each copies its fields out and
 * closes the dataset before returning. The voucher and fiscal year look-ups use a dataset of their
 * own instead. Failed look-ups mostly give the same neutral result as missing rows, such as 0 or
 * empty text. The account ID globals get built-in defaults at program start and server values
 * through LoadAccountIDs.
 */
#include "uSysPublic_Business.h"
#include "BillTypes.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include "uLoginGlobals.h"
#include "uSysConfig.h"

using services::Lit;

QString ACCOUNT_ROOT_CAPITAL_ID, ACCOUNT_ROOT_DEBT_ID, ACCOUNT_ROOT_INCOME_ID, ACCOUNT_ROOT_OUTLAY_ID, ACCOUNT_ROOT_POWER_ID,
    ACCOUNT_ROOT_COST_ID, ACCOUNT_STOCK_GOODS_ID, ACCOUNT_FIXED_ASSET_ID, ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID,
    ACCOUNT_PREPARE_RECEIVE_ID, ACCOUNT_OTHER_INCOME_ID, ACCOUNT_MAINTAIN_INCOME_ID, ACCOUNT_EXPENSE_SUM_ID,
    ACCOUNT_PREFERENTIAL_ID, ACCOUNT_SHOULD_RECEIVE_ID, ACCOUNT_LENDOUT_GOODS_ID, ACCOUNT_WAIT_EXPENSE_ID,
    ACCOUNT_ENTRUST_OUT_ID, ACCOUNT_SENDOUT_GOODS_ID, ACCOUNT_PREPARE_PAYOUT_ID, ACCOUNT_PAYOUT_ARREAR_ID,
    ACCOUNT_BORROWIN_GOODS_ID, ACCOUNT_ENTRUST_IN_ID, ACCOUNT_SHOULD_WAGE_ID, ACCOUNT_SELL_INCOME_ID,
    ACCOUNT_SERVER_INCOME_ID, ACCOUNT_SELL_COST_ID, ACCOUNT_CONVEY_CHARGE_ID, ACCOUNT_GAIN_MARGIN_ID;

// Makes one entry from one identifier: its spelling, which is the name the server is asked for,
// the global's address and the default. Renaming a global therefore also changes the constant
// requested.
#define MERX_ACCOUNT(name, def) {#name, &name, def}
const TAccountRootID AccountRootIDs[30] = {
    MERX_ACCOUNT(ACCOUNT_ROOT_CAPITAL_ID, "00001"), MERX_ACCOUNT(ACCOUNT_ROOT_DEBT_ID, "00002"),
    MERX_ACCOUNT(ACCOUNT_ROOT_INCOME_ID, "00003"), MERX_ACCOUNT(ACCOUNT_ROOT_OUTLAY_ID, "00004"),
    MERX_ACCOUNT(ACCOUNT_ROOT_POWER_ID, "00005"), MERX_ACCOUNT(ACCOUNT_ROOT_COST_ID, "00006"),
    MERX_ACCOUNT(ACCOUNT_STOCK_GOODS_ID, "0000100001"), MERX_ACCOUNT(ACCOUNT_FIXED_ASSET_ID, "0000100002"),
    MERX_ACCOUNT(ACCOUNT_CASH_MONEY_ID, "0000100003"), MERX_ACCOUNT(ACCOUNT_CASH_BANK_ID, "0000100004"),
    MERX_ACCOUNT(ACCOUNT_PREPARE_RECEIVE_ID, "0000200007"), MERX_ACCOUNT(ACCOUNT_OTHER_INCOME_ID, "0000300003"),
    MERX_ACCOUNT(ACCOUNT_MAINTAIN_INCOME_ID, "000030000300004"), MERX_ACCOUNT(ACCOUNT_EXPENSE_SUM_ID, "0000400003"),
    MERX_ACCOUNT(ACCOUNT_PREFERENTIAL_ID, "000040000300006"), MERX_ACCOUNT(ACCOUNT_SHOULD_RECEIVE_ID, "0000100005"),
    MERX_ACCOUNT(ACCOUNT_LENDOUT_GOODS_ID, "0000100006"), MERX_ACCOUNT(ACCOUNT_WAIT_EXPENSE_ID, "0000100007"),
    MERX_ACCOUNT(ACCOUNT_ENTRUST_OUT_ID, "0000100008"), MERX_ACCOUNT(ACCOUNT_SENDOUT_GOODS_ID, "0000100009"),
    MERX_ACCOUNT(ACCOUNT_PREPARE_PAYOUT_ID, "0000100011"), MERX_ACCOUNT(ACCOUNT_PAYOUT_ARREAR_ID, "0000200001"),
    MERX_ACCOUNT(ACCOUNT_BORROWIN_GOODS_ID, "0000200002"), MERX_ACCOUNT(ACCOUNT_ENTRUST_IN_ID, "0000200003"),
    MERX_ACCOUNT(ACCOUNT_SHOULD_WAGE_ID, "0000200006"), MERX_ACCOUNT(ACCOUNT_SELL_INCOME_ID, "0000300001"),
    MERX_ACCOUNT(ACCOUNT_SERVER_INCOME_ID, "000030000300003"), MERX_ACCOUNT(ACCOUNT_SELL_COST_ID, "0000400001"),
    MERX_ACCOUNT(ACCOUNT_CONVEY_CHARGE_ID, "000040000300005"), MERX_ACCOUNT(ACCOUNT_GAIN_MARGIN_ID, "0000500002"),
};
#undef MERX_ACCOUNT

// Also runs during static initialisation through accountDefaults below. That constant must stay
// after the strings and the table in this file, because objects of one source file are initialised
// in the order of their definition.
void ResetAccountIDs()
{
    for (const TAccountRootID& a : AccountRootIDs)
        *a.Value = QLatin1String(a.Default);
}

namespace {
// The globals hold their defaults from the program's start.
const bool accountDefaults = (ResetAccountIDs(), true);

// Returns the shared dataset even when the query failed, so callers must test ok before reading
// fields. A second runQuery replaces the rows of the first; finish with one result before asking
// for the next.
TClientDataSet* runQuery(const QString& sql, bool* ok = nullptr)
{
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    const int r = services::ExecSQLInto(ds, sql);
    if (ok)
        *ok = r >= 0;
    return ds;
}

// A temporary dataset on the second query provider, for the look-ups that keep their own.
struct OwnDataSet
{
    TClientDataSet ds;
    OwnDataSet()
    {
        ds.RemoteServer = DataModule1->ComConnect;
        ds.ProviderName = QStringLiteral("QueryProvider2");
    }
    bool run(const QString& sql)
    {
        // The SQL text is never given to ds: the statement is executed first, and Open then
        // fetches through QueryProvider2. No other statement may come between the two steps.
        if (services::ExecSQLOnly(sql) < 0)
            return false;
        // An exception from Open becomes false, so callers handle a failed fetch just like a
        // failed statement.
        try {
            ds.Open();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

bool voucherTableExists()
{
    return services::ExecSQLOnly(QStringLiteral("SELECT name FROM sysobjects WHERE name = 'AAAAAHR' AND xtype = 'U'")) >= 0;
}
} // namespace

// True when at least one of the two texts was found. Both are cleared first, so a failed query or
// an unknown ID leaves no old values behind.
bool GetAccountCodeName(const QString& selfId, QString& code, QString& name)
{
    code.clear();
    name.clear();
    bool ok = false;
    TClientDataSet* ds = runQuery(QStringLiteral("SELECT CodeName, LongName FROM AAAAAMF() WHERE [SelfID] = ") + Lit(selfId), &ok);
    if (ok && !ds->IsEmpty()) {
        code = ds->FieldByName(QStringLiteral("CodeName"))->AsString();
        name = ds->FieldByName(QStringLiteral("LongName"))->AsString();
    }
    ds->Close();
    return !code.isEmpty() || !name.isEmpty();
}

// Goes from the bill to its voucher through AAAAABG: the row with this BillID and cwFlag 1 carries
// in ABillID the voucher's own BillID in AAAAAHR. Gives 0 when there is no such link or a query
// fails.
int GetBillVoucherNo(int billId)
{
    if (!voucherTableExists())
        return 0;
    OwnDataSet q;
    if (!q.run(QStringLiteral("SELECT H.VoucherNo FROM AAAAAHR H INNER JOIN AAAAABG B ON B.ABillID = H.BillID "
                              "WHERE B.BillID = %1 AND B.cwFlag = 1").arg(billId))
        || q.ds.IsEmpty())
        return 0;
    return q.ds.Fields(0)->AsInteger();
}

// Follows the same link as GetBillVoucherNo but stops at ABillID, so it returns the voucher's key
// rather than its number.
int GetBillVoucherID(int billId)
{
    if (!voucherTableExists())
        return 0;
    OwnDataSet q;
    if (!q.run(QStringLiteral("SELECT ABillID FROM AAAAABG WHERE BillID = %1 AND cwFlag = 1").arg(billId)) || q.ds.IsEmpty())
        return 0;
    return q.ds.Fields(0)->AsInteger();
}

// Collects the years in the table, then adds the configured year unless it is already listed. The
// login year is used only when both sources give nothing, so the list is never empty. Each year
// ends with CR LF, the last one too.
void GetFiscalYearList(QString& text)
{
    QStringList years;
    {
        OwnDataSet q;
        if (q.run(QStringLiteral("SELECT DISTINCT FiscalYear FROM AAAAADF")))
            for (q.ds.First(); !q.ds.Eof(); q.ds.Next())
                years << q.ds.Fields(0)->AsString();
    }
    // A blank setting counts as no setting.
    const QString setting = services::ServerConfig(QStringLiteral("FiscalYear")).toString().trimmed();
    if (!setting.isEmpty() && !years.contains(setting))
        years << setting;
    if (years.isEmpty())
        years << QString::number(GetLoginDate().date().year());
    text.clear();
    for (const QString& y : years)
        text += y + QStringLiteral("\r\n");
}

// Only a stored value of exactly 1 counts as strict; a failed query or an unknown ware gives
// false.
bool IsStrictSerialWare(const QString& wareId)
{
    bool ok = false;
    TClientDataSet* ds = runQuery(QStringLiteral("SELECT SelfID, StrictSerial FROM AAAAAFT WHERE SelfID = ") + Lit(wareId), &ok);
    const bool strict = ok && !ds->IsEmpty() && ds->FieldByName(QStringLiteral("StrictSerial"))->AsInteger() == 1;
    ds->Close();
    return strict;
}

int GetWareUsefulLifeDays(const QString& wareId)
{
    bool ok = false;
    TClientDataSet* ds = runQuery(QStringLiteral("SELECT UsefulLifeDay FROM AAAAAFT WHERE SelfID = ") + Lit(wareId), &ok);
    // No such ware: no shelf life.
    const int days = ok && !ds->IsEmpty() ? ds->Fields(0)->AsInteger() : 0;
    ds->Close();
    return days;
}

// Fills list with serial number and memo in turn, each followed by a carriage return: A1 with memo
// new and A2 without one give A1, CR, new, CR, A2, CR, CR. Readers must keep empty parts, or the
// pairs shift. False means the query failed; true with an empty list means no serial numbers
// matched.
bool GetSerialNoList(const QString& kind, int direction, const QString& storeId, QString& list, int indexId,
                     const QString& companyId, int stockType, const QString& clientId, const QString& wareId)
{
    list.clear();
    QString table, extra;
    // Kind must be one of these three texts, since nothing else supplies a table name. Direction 1
    // picks the first table of a pair, any other value the second.
    if (kind == QLatin1String("StockWare")) {
        table = direction == 1 ? QStringLiteral("AAAAAEW") : QStringLiteral("AAAAAEX");
    } else if (kind == QLatin1String("StockEntrust")) {
        table = direction == 1 ? QStringLiteral("AAAACDV") : QStringLiteral("AAAACDW");
        extra = QStringLiteral(" AND ClientID = %1 AND StockType = %2").arg(Lit(clientId)).arg(stockType);
    } else if (kind == QLatin1String("StockBorrow")) {
        table = direction == 1 ? QStringLiteral("AAAACDT") : QStringLiteral("AAAACDU");
        extra = QStringLiteral(" AND ClientID = %1").arg(Lit(clientId));
    }
    // The three-argument form of arg replaces all markers in one pass, so a percent sign and digit
    // inside an ID are not taken for a marker. The extra condition is appended afterwards for the
    // same reason.
    QString sql = QStringLiteral("SELECT DISTINCT SerialNo, Memo FROM %1 WHERE WareID = %2 AND StockID = %3")
                      .arg(table, Lit(wareId), Lit(storeId))
        + extra;
    if (!companyId.isEmpty())
        sql += QStringLiteral(" AND CompanyID = ") + Lit(companyId);
    if (indexId > 0)
        sql += QStringLiteral(" AND IndexID = %1").arg(indexId);
    bool ok = false;
    TClientDataSet* ds = runQuery(sql, &ok);
    if (!ok) {
        ds->Close();
        return false;
    }
    for (ds->First(); !ds->Eof(); ds->Next())
        list += ds->Fields(0)->AsString() + QLatin1Char('\r') + ds->Fields(1)->AsString() + QLatin1Char('\r');
    ds->Close();
    return true;
}

// The current value is sent along and is left unchanged when the call fails, so a caller can
// preset its own fallback.
void GetServerConstant(const QString& name, QString& value)
{
    QVariant v = value;
    int result = 0;
    if (DataModule1->TryCall(disp::GetConstant, services::OperatorID(), services::CompanyID(), name, Var(v), Var(result)))
        value = v.toString();
}

void LoadAccountIDs()
{
    for (const TAccountRootID& a : AccountRootIDs) {
        QString v;
        GetServerConstant(QLatin1String(a.Name), v);
        *a.Value = v;
    }
}

// Accepts the server's answer as a date-time value or as text. Text is tried in the plain format,
// then as ISO, and finally by its first ten characters alone, which gives midnight of that day. If
// the call fails or nothing can be read, this computer's clock is used.
QDateTime GetServerDateTime()
{
    QVariant t = QDateTime::currentDateTime();
    if (!DataModule1->TryCall(disp::GetServerTime, Var(t)))
        return QDateTime::currentDateTime();
    if (t.typeId() == QMetaType::QDateTime)
        return t.toDateTime();
    const QString s = t.toString();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt.isValid() ? dt : QDateTime::currentDateTime();
}

// Gives a only when PosMode is 1 and the bill is a buying type; every other combination gives b.
void ChooseByPosMode(int billType, const QString& a, const QString& b, QString& result)
{
    result = PosMode == 1 && billtypes::IsBuyBillType(billType) ? a : b;
}

// The result tells whether positions are in use (UsePos), not whether one was found: with UsePos
// on it is true even when both texts stay empty. The inner join drops a ware whose position has no
// row.
bool GetWareDefaultPosition(const QString& storeId, const QString& wareId, QString& positionId, QString& positionName)
{
    positionId.clear();
    positionName.clear();
    if (!TextToBool(services::SessionConfig(QStringLiteral("UsePos")).toString()))
        return false;
    QString sql = QStringLiteral("SELECT W.PositionID, P.LongName AS PositionName FROM AAAAAFT W INNER JOIN AAAAADI P ON "
                                 "W.PositionID = P.SelfID WHERE W.SelfID = ")
        + Lit(wareId);
    // In this mode the default position counts only if it belongs to the given store; otherwise
    // storeId is not used.
    if (services::SessionConfig(QStringLiteral("PosMode")).toString().trimmed() == QLatin1String("0"))
        sql += QStringLiteral(" AND P.StockID = ") + Lit(storeId);
    bool ok = false;
    TClientDataSet* ds = runQuery(sql, &ok);
    if (ok && !ds->IsEmpty()) {
        positionId = ds->FieldByName(QStringLiteral("PositionID"))->AsString();
        positionName = ds->FieldByName(QStringLiteral("PositionName"))->AsString();
    }
    ds->Close();
    return true;
}

void GetLoginDateText(QString& text)
{
    text = UseServerDate ? GetServerDateTime().date().toString(QStringLiteral("yyyy-MM-dd")) : LoginDateText;
}

// Under UseServerDate each call asks the server again, so the date can move on during a session.
// The time is cut to midnight, leaving a pure business date.
QDateTime GetLoginDate()
{
    return UseServerDate ? QDateTime(GetServerDateTime().date(), QTime(0, 0)) : LoginDate;
}

// A count stored for the card itself comes before that of its card type: with 5 for the type and 2
// for the card the result is 2, and a card count of 0 gives 0. Without a card row, or with NULL in
// it, the result is 5. The type must have a row for the ware, because a card row alone does not
// pass the inner join.
int GetMemberFreeCount(int cardId, const QString& wareId)
{
    bool ok = false;
    TClientDataSet* ds = runQuery(QStringLiteral("SELECT ISNULL(G.FreeCount, F.FreeCount) AS FreeCount FROM AAAAACW C "
                                                 "INNER JOIN AAAACFF F ON F.CardTypeID = C.MemberTypeID "
                                                 "LEFT JOIN AAAACFG G ON G.VipCardID = C.CardID AND G.WareID = F.WareID "
                                                 "WHERE C.CardID = %1 AND F.WareID = %2")
                                      .arg(cardId)
                                      .arg(Lit(wareId)),
                                  &ok);
    // No row: the card has no free uses of that ware.
    const int n = ok && !ds->IsEmpty() ? ds->Fields(0)->AsInteger() : 0;
    ds->Close();
    return n;
}
