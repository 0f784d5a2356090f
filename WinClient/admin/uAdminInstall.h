#pragma once
// The administration subsystem's entries: the own-password dialog.
void InstallAdmin();
