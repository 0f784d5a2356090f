#pragma once
// The system configuration's installer.

// Sets the entry "ShowSystemConfig": the configuration dialog opens as a child of the main
// window's MDI area (ShowMdiChild).
void InstallSysConfig();
