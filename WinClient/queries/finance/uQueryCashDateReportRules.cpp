/*
 * Works out the report's cells, row count, filter value and permission from the arguments alone;
 * no state is shared, so callers may use the functions in any order.
 */
#include "uQueryCashDateReportRules.h"
#include "uMathPublic.h"
#include <algorithm>

QStringList CashReportMoneyCells(const TCashFigures& F)
{
    // Each figure is rounded only when printed. With INISumTo 1000, debit 200 to 500, lend 50 to
    // 120 and adjustments 10 and 5, the cells agree: 1150 + 300 + 10 - 70 - 5 = 1385, the closing.
    const double opening = F.INISumTo + F.DEBITBEGIN - F.LENDBEGIN;
    const double receipts = F.DEBITEND - F.DEBITBEGIN;
    const double payments = F.LENDEND - F.LENDBEGIN;
    const double closing = F.INISumTo + F.DEBITEND - F.LENDEND + F.ReceiveSumTo - F.PayableSumTo;
    return {RoundToKindStr(3, opening), RoundToKindStr(3, receipts), RoundToKindStr(3, F.ReceiveSumTo), RoundToKindStr(3, payments),
            RoundToKindStr(3, F.PayableSumTo), RoundToKindStr(3, closing)};
}

QString CashReportRowNumber(int Row, int NodeSum)
{
    return NodeSum > 0 ? QString::number(Row) + QStringLiteral(" ↓") : QString::number(Row);
}

// 26 result rows still fit in 28; 27 give 29.
int CashReportRowCount(int Rows) { return std::max(28, Rows + 2); }

QString CashRedModeValue(int Item)
{
    switch (Item) {
    case 1: return QStringLiteral("F");
    case 2: return QStringLiteral("T");
    default: return {};
    }
}

bool MayAdjustCash(const QString& OperatorID, const QString& ChosenCompany, const QString& OwnCompany)
{
    return OperatorID == QLatin1String("00000") || (!ChosenCompany.isEmpty() && ChosenCompany == OwnCompany);
}
