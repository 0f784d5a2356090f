#pragma once
// The finance fixture (FinanceFixture.h) with what the business statistics add: partners and staff
// carry their tree index, 张三 (E1, the only staff member) takes 5 % commission, the sale XS-1 is
// delivered by "张三,李四" for carrier F1 (顺路快运) and was made by E1 (operator 00001), and on
// 2024-03-04 C1 brings 20 of other income (175, QT-1) and E1 spends 30 of freight on S1 (174, FY-1).
#include "FinanceFixture.h"
#include <QList>

namespace testkit {

struct BusinessStatsFixture : FinanceFixture
{
    qint64 income = 0, expense = 0;
};
BusinessStatsFixture buildBusinessStatsFixture(const TestServer& server);

// A posted money bill of E1 with its rows as entered (account, amount, orientation: 1001 the
// account rows, 1010 the money).
struct MoneyRow
{
    QString account;
    double amount;
    int orientation;
};
qint64 postFinanceMoney(const QString& databaseFile, const FinanceFixture& fx, int type, const QString& date, const QString& number,
                        const QString& client, const QList<MoneyRow>& rows);

} // namespace testkit
