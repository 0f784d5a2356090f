#pragma once
// The entries of the business, collection, cashier, expense, settlement-by-ware and cash-on-
// delivery statistics; called by InstallQueriesFinance.
void InstallBusinessStats();
