#pragma once
// Printing with the system's print dialog: pages 1 to the page count offered, a range and a
// number of copies chosen, then those pages printed on the selected printer.
class TLxReport;

// Prepares the report, asks for the range and copies ("PrintDialog" through the modal seam, with
// "from", "to" and "copies"), and prints. Without a printer the warning "未安装打印机".
void LxPrintWithDialog(TLxReport& report);
// The same for a report already prepared (the preview): its pages as they are.
void LxPrintPreparedWithDialog(TLxReport& report);
