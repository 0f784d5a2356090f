#pragma once
// The controls library's installer.

// The grid and edit controls have no entries and no procedure variables yet; the installer is
// here so that the shell's list names every library and a later one has its place.
void InstallControls();
