#pragma once
// Sets the bill lists' entries (the journal, the draft list, the choosers) and the bill
// framework's procedure variables that they serve.
void InstallBillJournal();
