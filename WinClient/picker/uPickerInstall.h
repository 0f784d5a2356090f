#pragma once
// The master-data picker's installer.

// Puts the picker behind the forms' pick buttons (SelectBasicProc; see InstallSelectBasic) and
// sets the entry "ResetSelectBasicCache", which the shell runs when the account set changes.
void InstallPicker();
