#pragma once
// What the settlement panel of receipts and payments decides without a window: which types settle
// and how (save kind, load kind, the sign a by-bill amount is sent with), which open items a load
// keeps, the remainder of the allocatable total, the two spreadings behind 自动分配, and the order
// the rows reach the server (items that give money back first, so the running total never passes
// the bill on the way).
#include <QString>
#include <vector>

namespace moneysettle {

// 171, 172, 180, 228 and 229 settle against open bills.
bool SettlesOpenBills(int BillType);
// 1 for the receipts (171, 180, 229), 2 for the payments (172, 228), 0 for other types.
int SaveKind(int BillType);
// 2 for type 180, else 1.
int LoadKind(int BillType);
// The by-bill amount as the server takes it: the grid's amount, negated for the payments.
double SentByBill(int BillType, double GridAmount);
// The grid's amount of a stored by-bill row from its JieSumTo.
double ShownByBill(int BillType, double JieSumTo);
// Whether a listed open item is kept: its open amount is not within 0.00001 of zero.
bool KeepOpenItem(double Balance);

// One row of the grid as the spreading sees it: by bill the balance ("余额"), by ware the open
// quantity and amount ("未结数量", "未结金额"); what it settles.
struct TSettleItem
{
    double Open = 0;         // 余额 / 未结金额
    double OpenQuantity = 0; // 未结数量 (by ware)
    double Amount = 0;       // 结算金额
    double Quantity = 0;     // 结算数量 (by ware)
    bool QuantitySet = false;
};

// Allocatable less what the rows settle, rounded as an amount.
double Remainder(double Allocatable, const std::vector<TSettleItem>& Rows);
// Whether the rows keep within the allocatable total (the remainder not below -0.00001).
bool WithinAllocatable(double Allocatable, const std::vector<TSettleItem>& Rows);

// 自动分配 by bill and by ware: every reached row's settle cells are overwritten; returns what is
// left of the allocatable total.
double AutoAssignByBill(std::vector<TSettleItem>& Rows, double Allocatable);
double AutoAssignByWare(std::vector<TSettleItem>& Rows, double Allocatable);

// The order the rows are sent in: first those whose amount lowers the running total, then the
// others, each group in grid order.
std::vector<int> SendOrder(const std::vector<double>& Amounts);

} // namespace moneysettle
