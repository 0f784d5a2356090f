#pragma once
// Puts the stock-change bill opener into the bill dispatch (OpenStockChangeBillProc).
void InstallBillsStock();
