#pragma once
// Sets the entries and procedure variables the stock queries serve: the stock status report for
// the menus and the bills' linked-query menu, the batch picker for the bill forms, and the spreads
// for the picker, the opening-stock list and the ware editor.
void InstallQueriesStock();
