/*
 * Pure functions over plain values: apart from constant tables nothing is kept between calls, so
 * they can be called in any order. Bill type and account decide whether a line shows and which
 * sign its amount takes. The balance functions work on parallel lists with one entry per line in
 * statement order, the invoice functions on one record per line. Balances and invoice amounts
 * computed here are rounded with kind 3.
 */
#include "uQueryComeAndGoClientCollateRules.h"
#include "uMathPublic.h"
#include "uSysPublic_Business.h"
#include <algorithm>
#include <cmath>

bool IsCollateInvoiceable(int BillType)
{
    // Not the same set as in IsNoInvoiceType: 119, 120, 152, 156, 163 and 166 are only here, while
    // 177, 178, 180, 228 and 229 are only there.
    static const int types[] = {112, 113, 115, 116, 119, 120, 121, 122, 152, 156, 163, 166, 171, 172, 224, 225, 226, 227};
    return std::find(std::begin(types), std::end(types), BillType) != std::end(types);
}

bool IsNoInvoiceType(int BillType)
{
    static const int types[] = {112, 113, 115, 116, 121, 122, 171, 172, 177, 178, 180, 224, 225, 226, 227, 228, 229};
    return std::find(std::begin(types), std::end(types), BillType) != std::end(types);
}

bool CollateLineShown(const QString& AccountID, int BillType, bool Reversed, bool AllBills)
{
    // AllBills lifts only this test; the advance account restriction below still applies.
    if (!AllBills && Reversed)
        return false;
    const QString a = AccountID.trimmed();
    if (a == ACCOUNT_PREPARE_RECEIVE_ID || a == ACCOUNT_PREPARE_PAYOUT_ID)
        return BillType == 171 || BillType == 172 || BillType == 180;
    return true;
}

double CollateSignedAmount(bool WareLine, double Quantity, int BillType, const QString& AccountID, double TaxSumTo)
{
    if (WareLine) {
        // The sign of TaxSumTo is discarded for ware lines. Quantity 0 counts as positive, so it
        // is an increase, except for 156, where quantity 5 gives a decrease and -5 an increase.
        const bool up = (Quantity >= 0) != (BillType == 156);
        return up ? std::fabs(TaxSumTo) : -std::fabs(TaxSumTo);
    }
    const QString a = AccountID.trimmed();
    if (a == ACCOUNT_SHOULD_RECEIVE_ID || a == ACCOUNT_PREPARE_PAYOUT_ID || a == ACCOUNT_PREPARE_RECEIVE_ID)
        return TaxSumTo;
    if (a == ACCOUNT_PAYOUT_ARREAR_ID)
        return -TaxSumTo;
    // Comparing five characters takes in every account that shares the income root's prefix, not
    // just the root.
    if (a.left(5) == ACCOUNT_ROOT_INCOME_ID.left(5))
        return TaxSumTo;
    return -TaxSumTo;
}

QList<double> CollateBalancesBack(double Closing, const QList<double>& Increase, const QList<double>& Decrease)
{
    QList<double> b(Increase.size());
    double c = RoundToKind(3, Closing);
    // Both lists must have the same length. With Closing 100, increases 50, 0, 30 and decreases 0,
    // 20, 0, the balances are 90, 70, 100; the opening 40 left in c is not returned.
    for (int i = int(Increase.size()) - 1; i >= 0; --i) {
        b[i] = c;
        c = RoundToKind(3, c - Increase[i] + Decrease[i]);
    }
    return b;
}

double CollateGroupBalance(const QList<int>& Groups, const QList<double>& Increase, const QList<double>& Decrease, int G)
{
    double s = 0;
    for (int i = 0; i < Groups.size(); ++i)
        if (Groups[i] == G)
            s += Increase.value(i) - Decrease.value(i);
    return RoundToKind(3, s);
}

bool CollateCellEditable(int Col, bool WareLine, const QString& State, bool Marked)
{
    if (Col == 31 && !WareLine)
        return false;
    if (Col != 31 && Col != 33)
        return false;
    // State "1" outweighs the mark, so a marked line stays editable while it is open.
    return State == QLatin1String("1") || !Marked;
}

QList<double> SpreadInvoiceTotal(double Total, const QList<TInvoiceLine>& Lines)
{
    QList<double> out;
    double r = Total;
    for (const TInvoiceLine& l : Lines) {
        if (!l.Ware) {
            // A money line keeps its amount and uses up none of the total, but still gets an entry
            // so that results match Lines by index.
            out << l.Invoiced;
            continue;
        }
        const double full = l.Invoiced + l.NotInvoiced;
        // Total 100 over full amounts 60, 30 and 50 gives 60, 30 and 10. With positive amounts,
        // lines after the total runs out get 0, and a total above their sum leaves the excess
        // unassigned.
        if (r - full >= 0) {
            out << RoundToKind(3, full);
            r -= full;
        } else {
            out << RoundToKind(3, r);
            r = 0;
        }
    }
    return out;
}

double SuggestedInvoiceTotal(const QList<TInvoiceLine>& Lines)
{
    double s = 0;
    for (const TInvoiceLine& l : Lines)
        if (l.Ware)
            s += l.Invoiced + l.NotInvoiced;
    return RoundToKind(3, s);
}

namespace {

struct SummaryPrefix
{
    // Both ends are inclusive.
    int from, to;
    const char* first;
    const char* second;
};

// By bill type: the summary's first prefix (goods or the money account's own line) and its
// second (the money lines of a goods bill).
const SummaryPrefix kPrefixes[] = {
    {112, 112, "进货: ", "付款: "},        {122, 122, "进货: ", "付款: "},       {113, 113, "进货退货: ", "收款: "},
    {115, 115, "销售: ", "收款: "},        {121, 121, "销售: ", "收款: "},       {116, 116, "销售退货: ", "付款: "},
    {131, 131, "入库: ", "入库: "},        {144, 144, "入库: ", "入库: "},       {147, 147, "入库: ", "入库: "},
    {132, 132, "出库: ", "出库: "},        {145, 146, "出库: ", "出库: "},       {152, 152, "委托结算: ", "委托结算: "},
    {156, 156, "受托结算: ", "受托结算: "}, {163, 163, "借转进货: ", "付款: "},   {166, 166, "借转销售: ", "收款: "},
    {224, 224, "配送入库: ", "付款: "},    {225, 225, "配送入库退货: ", "收款: "}, {226, 226, "配送出库: ", "收款: "},
    {227, 227, "配送出库退货: ", "付款: "}, {171, 171, "收款单：", "收款单: "},   {180, 180, "收款单：", "收款单: "},
    {172, 172, "付款单：", "付款单: "},    {174, 174, "费用: ", "付款: "},       {175, 175, "收入: ", "收款: "},
    {177, 177, "借款单：", "借款单: "},    {178, 178, "还款单：", "还款单: "},   {181, 181, "凭证：", "凭证: "},
    {182, 182, "购固定资产: ", "付款: "},  {183, 183, "卖固定资产: ", "收款: "}, {187, 190, "调账：", "调账: "},
    {193, 193, "支付工资: ", "付款: "},    {228, 228, "配送付款单：", "配送付款单: "}, {229, 229, "配送收款单：", "配送收款单: "},
};

bool isGoodsSummaryType(int t) { return (t >= 112 && t <= 166) || (t >= 224 && t <= 227); }

} // namespace

QString BuildRowSummary(int BillType, int Orientation, const QString& WareName, double Quantity, double Price, const QString& AccountName)
{
    const SummaryPrefix* p = nullptr;
    for (const SummaryPrefix& x : kPrefixes)
        if (BillType >= x.from && BillType <= x.to)
            p = &x;
    // Types without a table entry, such as 119, get an empty summary.
    if (!p)
        return {};
    const QString first = QString::fromUtf8(p->first), second = QString::fromUtf8(p->second);
    if (isGoodsSummaryType(BillType) && BillType != 171 && BillType != 172) {
        // Orientation 1001 marks the goods line; any other is a money line, which names the
        // account instead of the ware.
        if (Orientation != 1001)
            return second + AccountName;
        QString s = first + WareName + QStringLiteral("  ") + RoundToKindStr(1, std::fabs(Quantity));
        // These types show the quantity without a price.
        const bool stockOnly = BillType == 131 || BillType == 132 || (BillType >= 144 && BillType <= 147);
        if (!stockOnly)
            s += QLatin1Char('*') + RoundToKindStr(2, Price);
        return s;
    }
    return (Orientation == 1001 ? first : second) + AccountName;
}
