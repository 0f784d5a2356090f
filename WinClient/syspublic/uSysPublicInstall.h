#pragma once
// The system helpers' installer.

// Hands the session's business date and configuration items to the lower helpers that read
// them through procedure variables: the date texts and date dialogs (DateTextSettings) and the
// work log's date (LoginDateTextProc).
void InstallSysPublic();
