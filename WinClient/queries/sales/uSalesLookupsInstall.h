#pragma once
// The entries and procedure variables of the sales lookups (lowest prices, the year/month/day
// sales and their charts, the monthly comparison, the day report, slow and best sellers, the
// discounts and the single ware or partner lookup); InstallQueriesSales calls it.
void InstallSalesLookups();
