#pragma once
// The core library's installer: its own server-backed helpers and entries.

// Sets the work log's and the server folders' calls (SaveWorkLogProc, GetServerInfoProc) and the
// entries "ShowHelpTopic" and "RunCalculator". The procedure variables that core declares for
// higher subsystems (the message box, the help window, the online switch, the MDI area …) are
// set by the installers of those subsystems.
void InstallCore();
