#pragma once
// The bill framework's installer: puts the standard bill dispatcher into OpenBillProc and
// OpenNewBillProc. The car-repair window may replace them later with its own dispatcher.
void InstallBills();
