#pragma once
// The entries of the fiscal calendar and the ledger statements (account subjects, cash and bank
// daily report); InstallQueriesFinance sets them.
void InstallLedgerStatementEntries();
