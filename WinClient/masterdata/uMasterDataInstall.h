#pragma once
// Sets the master-data subsystem's entries and procedure variables: the list window
// ("ShowBasicInfoList"), the editor dispatcher behind the pickers (OpenBasicInfoEditor) and the
// services the list offers.
void InstallMasterData();
