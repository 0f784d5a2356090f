/*
 * Connects the two spreadsheet exports to the export registry and to the report engine's lookup by
 * file extension. An export can be created from a registry entry for a dialog-driven run, or run
 * directly to a file, where a failure reaches the caller as an exception.
 */
#include "uExportInstall.h"

#include "LxReport.h"
#include "uExportExcel.h"
#include "uExportXls.h"
#include "uLxReportSource.h"

void InstallReportExport() {
  TLxExportManager& m = ExportManager();
  // A repeated call adds no second pair of entries.
  if (m.Count() == 0) {
    m.RegisterExport(QStringLiteral("Excel文档(OLE方式)(*.xls)"), QStringLiteral("*.xls"),
                     [](LxExportSource* s) { return std::make_unique<TLxExportExcel>(s); });
    m.RegisterExport(QStringLiteral("Excel文件(*.xls;*.html)"), QStringLiteral("*.xls; *.html"),
                     [](LxExportSource* s) { return std::make_unique<TLxExportXls>(s); });
  }
  LxExportWarningProc = [](const QString& text) { LxShowWarning(text); };
  LxRegisterExports();
}

void LxRegisterExports() {
  for (const char* ext : {"xls", "html", "htm"})
    LxRegisterExporter(QLatin1String(ext), [](TLxReport& r, const QString& file) { LxExportReportFile(r, file); });
}

std::unique_ptr<TLxExport> LxCreateExport(int registryIndex, const TLxReport& report) {
  auto src = std::make_shared<LxReportSource>(report);
  std::unique_ptr<TLxExport> e = ExportManager().Items(registryIndex).ExportClass(src.get());
  // The factory received only a raw pointer, so this shared ownership keeps the source alive after
  // the function returns.
  if (e) e->OwnedReport = src;
  return e;
}

void LxExportReportFile(const TLxReport& report, const QString& fileName) {
  LxReportSource src(report);
  TLxExportXls x(&src);
  QString failure;
  auto saved = LxExportWarningProc;
  // Warnings are captured during this run instead of shown.
  LxExportWarningProc = [&](const QString& t) { failure = t; };
  x.Run(fileName);
  LxExportWarningProc = saved;
  if (!x.Failure.isEmpty()) throw TkevWriteError(x.Failure);
}
