#pragma once
// Puts the purchase and sale bill opener into OpenSellBuyBillProc.
void InstallSellBuy();
