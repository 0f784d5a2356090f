#pragma once
// The report exports join the export registry, in the order the preview's save dialog lists
// them: "Excel文档(OLE方式)(*.xls)" (automation), then "Excel文件(*.xls;*.html)" (native).
// Export failures are told in the report tool's warning box.
#include <QString>
#include <memory>

class TLxReport;
class TLxExport;

void InstallReportExport();

// The engine's file exporters "xls" and "html" (the native export without a dialog), which the
// preview's callers and lxr-render find by extension. Part of InstallReportExport.
void LxRegisterExports();

// The export of a registry entry, created over a report's prepared pages; the caller runs
// Execute (with its dialog) and frees it.
std::unique_ptr<TLxExport> LxCreateExport(int registryIndex, const TLxReport& report);

// The native export of a prepared report to a file, without a dialog: ".xls" gives a workbook,
// any other extension HTML pages. Raises TkevWriteError when the file cannot be written.
void LxExportReportFile(const TLxReport& report, const QString& fileName);
