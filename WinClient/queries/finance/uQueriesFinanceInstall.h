#pragma once
// Sets the entries and procedure variables the finance queries serve: the detailed account book
// that the other queries drill into (by name and as ShowQueryDetailAccountBookProc) and the
// trading-partner statement of the menu, the caller-ID window and the partner queries, and the
// overdue receivables and payables.
void InstallQueriesFinance();
