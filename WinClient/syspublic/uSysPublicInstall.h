#pragma once
// The system helpers' installer.

// The system helpers have no entries and no procedure variables yet; the installer is here so
// that the shell's list names every library and a later one has its place.
void InstallSysPublic();
