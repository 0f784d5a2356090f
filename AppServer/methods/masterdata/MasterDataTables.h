#pragma once
// The master-data lists the client reads through T-SQL table functions (AAAAAMR('…') and the
// like, and the operator's accounts AAAACEW('…')).
namespace tarvo {
// Registers them with the T-SQL layer; the server does at start, a tool or test that runs
// client texts calls it itself. Registering again replaces the same definitions.
void registerMasterDataTableFunctions();
} // namespace tarvo
