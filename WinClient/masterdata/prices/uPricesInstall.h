#pragma once
// Sets the entries of the ware price forms: "ShowWarePriceManage", "ShowWareCustomerPrice",
// "ShowWarePriceFluctuation", "ShowWareMultiNumber" and "ShowWareMultiNumberList".
void InstallPrices();
