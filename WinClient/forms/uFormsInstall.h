#pragma once
// The forms library's installer.

// Puts the real message box and the help window behind ShowMsg and the help topics
// (ShowMsgProc, ShowHtmlHelpProc; see InstallFormServices).
void InstallForms();
