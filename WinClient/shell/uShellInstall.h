#pragma once
// The shell's installer: the services the main window and the login give the other subsystems.

// Sets the login (ShowLoginDialogProc), the online switch (SetOnlineStateProc, OnlineModeProc),
// the MDI area (ShowMdiChildProc), the menu rebuild after a configuration save
// (SystemConfigSavedProc) and the entry "TfrmAbout". Each reaches the main window through
// frmMainWindow at the time it runs, so they are inert while no main window exists.
void InstallShell();
