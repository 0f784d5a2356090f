#pragma once
// The forms library's installer.

// Puts the real message box and the help window behind ShowMsg and the help topics
// (ShowMsgProc, ShowHtmlHelpProc; see InstallFormServices) and the grid library's find,
// filter, column set-up, exports and saved layouts behind the query forms' grid services.
void InstallForms();
