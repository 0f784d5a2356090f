#pragma once
// One business question each for the forms: account code and name, the voucher of a bill, fiscal
// years, serial and shelf-life facts of a ware, serials in stock, a ware's default position, free
// uses on a member card, the server's clock and the login date; and the thirty account ids of the
// account set, loaded once after login.
#include <QDateTime>
#include <QString>
#include <QStringList>

// Account ids, named after the server constants that fill them (defaults until LoadAccountIDs).
extern QString ACCOUNT_ROOT_CAPITAL_ID, ACCOUNT_ROOT_DEBT_ID, ACCOUNT_ROOT_INCOME_ID, ACCOUNT_ROOT_OUTLAY_ID,
    ACCOUNT_ROOT_POWER_ID, ACCOUNT_ROOT_COST_ID, ACCOUNT_STOCK_GOODS_ID, ACCOUNT_FIXED_ASSET_ID, ACCOUNT_CASH_MONEY_ID,
    ACCOUNT_CASH_BANK_ID, ACCOUNT_PREPARE_RECEIVE_ID, ACCOUNT_OTHER_INCOME_ID, ACCOUNT_MAINTAIN_INCOME_ID,
    ACCOUNT_EXPENSE_SUM_ID, ACCOUNT_PREFERENTIAL_ID, ACCOUNT_SHOULD_RECEIVE_ID, ACCOUNT_LENDOUT_GOODS_ID,
    ACCOUNT_WAIT_EXPENSE_ID, ACCOUNT_ENTRUST_OUT_ID, ACCOUNT_SENDOUT_GOODS_ID, ACCOUNT_PREPARE_PAYOUT_ID,
    ACCOUNT_PAYOUT_ARREAR_ID, ACCOUNT_BORROWIN_GOODS_ID, ACCOUNT_ENTRUST_IN_ID, ACCOUNT_SHOULD_WAGE_ID,
    ACCOUNT_SELL_INCOME_ID, ACCOUNT_SERVER_INCOME_ID, ACCOUNT_SELL_COST_ID, ACCOUNT_CONVEY_CHARGE_ID,
    ACCOUNT_GAIN_MARGIN_ID;
// The thirty (name, global) pairs, in the order LoadAccountIDs asks for them.
struct TAccountRootID
{
    const char* Name;
    QString* Value;
    const char* Default;
};
extern const TAccountRootID AccountRootIDs[30];
// Puts every account id back to its default.
void ResetAccountIDs();

bool GetAccountCodeName(const QString& selfId, QString& code, QString& name);
int GetBillVoucherNo(int billId);
int GetBillVoucherID(int billId);
void GetFiscalYearList(QString& text);
bool IsStrictSerialWare(const QString& wareId);
int GetWareUsefulLifeDays(const QString& wareId);
bool GetSerialNoList(const QString& kind, int direction, const QString& storeId, QString& list, int indexId,
                     const QString& companyId, int stockType, const QString& clientId, const QString& wareId);
void GetServerConstant(const QString& name, QString& value);
void LoadAccountIDs();
QDateTime GetServerDateTime();
void ChooseByPosMode(int billType, const QString& a, const QString& b, QString& result);
bool GetWareDefaultPosition(const QString& storeId, const QString& wareId, QString& positionId, QString& positionName);
void GetLoginDateText(QString& text);
QDateTime GetLoginDate();
int GetMemberFreeCount(int cardId, const QString& wareId);
