#pragma once
// The native export: the prepared pages become a workbook model and are saved, by the file's
// extension, as an Excel 97-2003 workbook (".xls") or as HTML pages (anything else). The sheet's
// columns are the union of all cell edges of one layout page; each report cell becomes one range
// over the columns between its edges and, when merged, the lines below.
#include "uLxExport.h"

// What the export dialog asks ("报表导出为Excel文件").
struct LxExportXlsOptions {
  QString FileName;
  bool OpenAfter = false;   // "完成后打开文件"
  bool MultiSheet = false;  // "使用多工作表"
  bool Range = false;       // "选定页面" rather than "所有页面"
  int FromPage = 1, ToPage = 1;
  int PageTotal = 0;        // the dialog's limit
};
// Runs the dialog: false on Cancel. Set by the report's view; without it the export says so.
extern std::function<bool(LxExportXlsOptions&)> LxExportXlsDialogProc;
// The dialog's OK check: an empty name -> "请输入文件名!", an end before the start ->
// "请正确输入选定页面"; empty when the choice is good.
QString LxExportXlsCheck(const LxExportXlsOptions& o);

class TLxExportXls : public TLxExport {
 public:
  explicit TLxExportXls(LxExportSource* report);
  ~TLxExportXls() override;

  TkevXLSWorkbook Workbook;
  TkevXLSWorksheet* Sheet = nullptr;
  std::vector<std::pair<int, int>> ColumnEdges;
  int ColumnCount() const { return int(ColumnEdges.size()); }
  bool OpenAfter = false;
  bool MultiSheet = false;
  // Set when the file could not be written (the user was told).
  QString Failure;

  QString GetDefaultExt() const override { return QStringLiteral(".xls"); }
  void Execute(const QString& fileName) override;

  // Column edges of a layout page from the left margin: the union of the cells' right edges.
  static std::vector<std::pair<int, int>> FindColumnEdges(const LxExportPage& layout, int leftMargin);
  // Report margin pixels as the sheet's inches.
  static double MarginInches(int px);
  // The page that decides the columns: the template, or the first prepared page for a cross-tab
  // style or several print columns.
  static LxExportPage LayoutPage(const LxExportSource& report);
  // First sheet column (0-based) and number of columns that a cell spans.
  static std::pair<int, int> CellColumns(const std::vector<std::pair<int, int>>& edges, const LxExportRect& cellRect);

 protected:
  void BeginExport() override;
  void BeginPage(const LxExportPage& page) override;
  void EndPage(const LxExportPage& page) override;
  void ExportCell(int line, const LxExportCell& cell) override;
  void EndExport() override;

 private:
  void SetupSheet();
};
