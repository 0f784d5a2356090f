#pragma once
// The one list of the client's subsystems: the program calls it once at start-up.

// Runs every library's installer, lower libraries first, so that each entry procedure and
// procedure variable of the built subsystems is set. A subsystem that joins the build adds its
// installer here.
void InstallSubsystems();
