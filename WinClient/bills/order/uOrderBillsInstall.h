#pragma once
// Puts the openers of the order, money and voucher bill forms into the bill dispatch
// (OpenOrderBillProc, OpenMoneyBillProc, OpenAccountVoucherProc). Runs before the member cards'
// installer, which only fills OpenMoneyBillProc when no form has.
void InstallOrderBills();
