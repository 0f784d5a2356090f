/*
 * Holds the fixed choices and the arithmetic of the settlement query as plain functions that keep
 * no running state between calls. StepSettlementReceipts asks SettlementReceiptSign for the sign
 * of a receipt and carries the balance on from one receipt to the next.
 */
#include "uQueryBalanceAccordBillRules.h"
#include "uMathPublic.h"

const QList<QPair<QString, int>>& SettlementBillTypeItems()
{
    static const QList<QPair<QString, int>> items{
        {QStringLiteral("所有单据"), 0},        {QStringLiteral("销售单"), 115},         {QStringLiteral("销售退货单"), 116},
        {QStringLiteral("估价入库单"), 122},    {QStringLiteral("进货单"), 112},         {QStringLiteral("进货退货单"), 113},
        {QStringLiteral("借转销售"), 166},      {QStringLiteral("借转进货"), 163},       {QStringLiteral("委托结算"), 152},
        {QStringLiteral("受托结算"), 156},      {QStringLiteral("销售组合单"), 121},     {QStringLiteral("配送入库单"), 224},
        {QStringLiteral("配送入库退货单"), 225}, {QStringLiteral("配送出库单"), 226},     {QStringLiteral("配送出库退货单"), 227},
    };
    return items;
}

int SettlementBillSign(int BillType)
{
    return BillType == 113 || BillType == 116 || BillType == 225 || BillType == 227 ? -1 : 1;
}

int SettlementReceiptSign(int ParentType, int ReceiptType)
{
    int t = 1;
    switch (ReceiptType) {
    case 112: case 116: case 122: case 156: case 163: case 172: case 177: case 224: case 227: case 228: t = -1; break;
    default: break;
    }
    // Two exceptions to the signs above: 172 is otherwise -1 but counts +1 under 113 or 225, while
    // 171 and 180 turn from +1 to -1 under 116 or 227.
    if ((ParentType == 113 || ParentType == 225) && ReceiptType == 172)
        t = 1;
    if ((ParentType == 116 || ParentType == 227) && (ReceiptType == 171 || ReceiptType == 180))
        t = -1;
    return t;
}

QString SettlementFilterText(bool UnfinishedOnly, int BillType)
{
    QStringList parts;
    if (UnfinishedOnly)
        parts << QStringLiteral("IsFinished = 0");
    if (BillType > 0)
        parts << QStringLiteral("BillType = %1").arg(BillType);
    return parts.join(QStringLiteral(" AND "));
}

QList<TSettlementStep> StepSettlementReceipts(double BillAmount, double Discount, int ParentType,
                                              const QList<TSettlementReceipt>& Receipts)
{
    QList<TSettlementStep> steps;
    double d = BillAmount;
    for (int k = 0; k < Receipts.size(); ++k) {
        const int t = SettlementReceiptSign(ParentType, Receipts[k].BillType);
        TSettlementStep s;
        s.Amount = RoundToKind(3, t * Receipts[k].GatheringSumTo);
        // BillAmount 100, Discount 5, parent 115 and two receipts of type 171 for 60 and 35 give
        // 100 - 60 - 5 = 35, then 35 - 35 = 0. The discount goes off with the first receipt, so an
        // empty list yields no step and applies no discount.
        d = k == 0 ? d - s.Amount - t * Discount : d - s.Amount;
        s.Balance = RoundToKind(3, d);
        steps << s;
    }
    return steps;
}
