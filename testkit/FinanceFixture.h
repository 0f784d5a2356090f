#pragma once
// Posted bills for the tests of the account books and the trading-partner statement, worked by
// hand. On a fresh account set (books opened), company "00001", store 总仓, ware 钢笔 (moving
// average), staff 张三, customer 甲客户 (C1) and supplier 乙供应商 (S1):
//   2024-03-01 JH-1 (112) S1 sells us 10 x 50, 100 paid in cash
//   2024-03-05 XS-1 (115) C1 buys 3 x 100, 100 paid in cash, 10 discount
//   2024-03-06 XT-1 (116) C1 returns 1 x 100
//   2024-03-07 SK-1 (171) C1 pays 50 in cash
//   2024-03-08 SK-2 (171, prepaid) C1 pays 30 in advance
// C1's net receivable ends at 40 and its advance at 30; the ware's stock at 8 for 400.
#include <QString>

namespace testkit {

class TestServer;

struct FinanceFixture
{
    QString company = QStringLiteral("00001");
    QString c1 = QStringLiteral("00001"), s1 = QStringLiteral("00002");
    QString ware = QStringLiteral("00001"), store = QStringLiteral("00001"), staff = QStringLiteral("00001");
    qint64 purchase = 0, sale = 0, saleReturn = 0, receipt = 0, prepay = 0;
};

FinanceFixture buildFinanceFixture(const QString& databaseFile);
FinanceFixture buildFinanceFixture(const TestServer& server);

// The same records on books opened on 2026-12-01 in fiscal year 2026, with 500 in cash against
// 500 of paid-in capital: 2026-12-03 JH-12 S1 sells us 10 x 708 on credit (7080 owed), 2026-12-10
// XS-12 C1 buys 2 for 3056 in cash (their cost 1416); then December is closed (period 1, so the
// current period is 2, January 2027). At its close: assets 9220 (cash 3556, stock 5664) =
// liabilities 7080 + capital 500 + the year's profit 1640.
FinanceFixture buildDecemberBooks(const TestServer& server);

// A posted bill of `type` on `date` for `client`: goods rows (quantity, amount) of the ware at
// the store, then a cash row (`paid`) and a discount row (`discount`) when not 0; `prepay` marks a
// receipt or payment made in advance. The bill's id; throws when posting refuses it.
struct PostedGoods
{
    double quantity, amount;
};
qint64 postFinanceBill(const QString& databaseFile, const FinanceFixture& fx, int type, const QString& date, const QString& number,
                       const QString& client, const QList<PostedGoods>& goods, double paid, double discount, bool prepay = false,
                       const QString& carrier = {});

// A posted voucher (181) of account lines (account, partner, amount as the line's SumTo).
struct VoucherLine
{
    QString account, client;
    double amount;
};
qint64 postFinanceVoucher(const QString& databaseFile, const FinanceFixture& fx, const QString& date, const QString& number,
                          const QList<VoucherLine>& lines);

// A posted expense bill (174) paid in cash: `amount` on the expense subject `account`, booked for
// the department (blank: none).
qint64 postFinanceExpense(const QString& databaseFile, const FinanceFixture& fx, const QString& date, const QString& number,
                          const QString& account, double amount, const QString& department = {});

// The departments 一部 (D1, "00001") and 二部 (D2, "00002") and three posted expense bills on top of
// the fixture: 2024-03-10 FY-1 30 of freight (40305) for 一部, 2024-03-11 FY-2 20 of depreciation
// (40307) without department, 2024-03-12 FY-3 10 of freight for 二部, which is deleted afterwards.
void addDepartmentExpenses(const QString& databaseFile, const FinanceFixture& fx);

// A retail sale record (117) of the ware at the store as the till stores it: opened, its goods rows
// (quantities and amounts as the till's grid shows them) and sealed. The record's id; throws when
// the store refuses it.
qint64 storeFinanceRetail(const QString& databaseFile, const FinanceFixture& fx, const QString& date, const QString& number,
                          const QList<PostedGoods>& goods);

} // namespace testkit
