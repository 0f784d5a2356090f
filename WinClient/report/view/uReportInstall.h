#pragma once
// The report tool's installer: message boxes of the report tool go to the program's message box,
// the system printers (CUPS) are offered to the printer wrapper, chart cells draw on Qt Charts, and the temporary page files of
// copies that are no longer running are removed.
void InstallReport();
