#pragma once
// The automation export ("OLE方式"): the prepared pages go to a spreadsheet application through
// its automation calls with as few calls as possible: the texts of a page in one block, and each
// format attribute only where it changes, as a run from the changing cell to the end of the page
// that later changes overwrite.
//
// The calls go to a backend. This system has no spreadsheet application to drive: its backend
// replays the calls onto a workbook model and saves that as an Excel 97-2003 file; tests record
// the calls instead.
#include "uLxExport.h"

#include <QImage>

// A block of cells, 1-based.
struct LxExcelRange {
  int Col = 1, Row = 1, Rows = 1, Cols = 1;
  QString Name() const;  // "A1:C3"
};

class LxExcelBackend {
 public:
  virtual ~LxExcelBackend() = default;
  // Starts the application with a new workbook; false when it cannot run.
  virtual bool Launch() = 0;
  virtual void SetVisible(bool on) = 0;
  virtual void SetColumnWidth(int column, double width) = 0;          // characters
  virtual void SetRowHeight(int firstRow, int lastRow, double height) = 0;  // points
  virtual void Merge(const LxExcelRange& r) = 0;
  virtual void SetFontName(const LxExcelRange& r, const QString& name) = 0;
  virtual void SetFontSize(const LxExcelRange& r, int size) = 0;
  virtual void SetFontColor(const LxExcelRange& r, qint32 color) = 0;
  virtual void SetFontStyle(const LxExcelRange& r, bool bold, bool italic, bool underline) = 0;
  virtual void SetHAlign(const LxExcelRange& r, int align) = 0;  // -4131 left, -4108 centre, -4152 right
  virtual void SetVAlign(const LxExcelRange& r, int align) = 0;
  virtual void SetFill(const LxExcelRange& r, qint32 color) = 0;
  // Borders(index).LineStyle: 7 left, 8 top, 9 bottom, 10 right, 11 inside vertical, 12 inside
  // horizontal; 1 continuous, -4142 none.
  virtual void SetBorder(const LxExcelRange& r, int index, int lineStyle) = 0;
  virtual void SetValues(const LxExcelRange& r, const std::vector<std::vector<QVariant>>& values) = 0;
  virtual void SetPageBreak(int row) = 0;  // a manual break before the row (1-based)
  virtual void PastePicture(const LxExcelRange& r, const QImage& picture, double width, double height) = 0;
  virtual void SetPageSetup(int orientation, double bottom, double top, double right, double left) = 0;
  // Raises TkevWriteError when the file cannot be written.
  virtual void SaveAs(const QString& fileName, int format, int access) = 0;
  virtual void Quit() = 0;
  // The application is left to the user at the end of a run.
  virtual void HandOver() { SetVisible(true); }
};
// Makes the backend of a run; the workbook replay when not set.
extern std::function<std::unique_ptr<LxExcelBackend>()> LxExcelBackendFactory;

// Records every call as a line of text, for tests.
class LxRecordingExcel : public LxExcelBackend {
 public:
  QStringList Calls;
  bool CanRun = true;
  bool Launch() override;
  void SetVisible(bool on) override;
  void SetColumnWidth(int column, double width) override;
  void SetRowHeight(int firstRow, int lastRow, double height) override;
  void Merge(const LxExcelRange& r) override;
  void SetFontName(const LxExcelRange& r, const QString& name) override;
  void SetFontSize(const LxExcelRange& r, int size) override;
  void SetFontColor(const LxExcelRange& r, qint32 color) override;
  void SetFontStyle(const LxExcelRange& r, bool bold, bool italic, bool underline) override;
  void SetHAlign(const LxExcelRange& r, int align) override;
  void SetVAlign(const LxExcelRange& r, int align) override;
  void SetFill(const LxExcelRange& r, qint32 color) override;
  void SetBorder(const LxExcelRange& r, int index, int lineStyle) override;
  void SetValues(const LxExcelRange& r, const std::vector<std::vector<QVariant>>& values) override;
  void SetPageBreak(int row) override;
  void PastePicture(const LxExcelRange& r, const QImage& picture, double width, double height) override;
  void SetPageSetup(int orientation, double bottom, double top, double right, double left) override;
  void SaveAs(const QString& fileName, int format, int access) override;
  void Quit() override;
};

// Replays the calls onto a workbook model; SaveAs writes it as an Excel 97-2003 workbook, and a
// workbook left open for the user is saved in the export folder and opened with the desktop.
class LxWorkbookExcel : public LxExcelBackend {
 public:
  LxWorkbookExcel();
  ~LxWorkbookExcel() override;
  bool Launch() override { return true; }
  void SetVisible(bool on) override;
  void SetColumnWidth(int column, double width) override;
  void SetRowHeight(int firstRow, int lastRow, double height) override;
  void Merge(const LxExcelRange& r) override;
  void SetFontName(const LxExcelRange& r, const QString& name) override;
  void SetFontSize(const LxExcelRange& r, int size) override;
  void SetFontColor(const LxExcelRange& r, qint32 color) override;
  void SetFontStyle(const LxExcelRange& r, bool bold, bool italic, bool underline) override;
  void SetHAlign(const LxExcelRange& r, int align) override;
  void SetVAlign(const LxExcelRange& r, int align) override;
  void SetFill(const LxExcelRange& r, qint32 color) override;
  void SetBorder(const LxExcelRange& r, int index, int lineStyle) override;
  void SetValues(const LxExcelRange& r, const std::vector<std::vector<QVariant>>& values) override;
  void SetPageBreak(int row) override;
  void PastePicture(const LxExcelRange& r, const QImage& picture, double width, double height) override;
  void SetPageSetup(int orientation, double bottom, double top, double right, double left) override;
  void SaveAs(const QString& fileName, int format, int access) override;
  void Quit() override {}
  // Shows the workbook with the desktop: the saved file, or a new file in the export folder.
  void HandOver() override;
  // The workbook the calls describe so far.
  std::unique_ptr<TkevXLSWorkbook> Build() const;
  QString SavedFile() const { return FSaved; }

 private:
  struct Cell;
  struct Data;
  std::unique_ptr<Data> D;
  QString FSaved;
  bool FVisible = false;
  template <class F>
  void Each(const LxExcelRange& r, F f);
};

// The application as the export drives it.
class TLxExcel {
 public:
  explicit TLxExcel(std::unique_ptr<LxExcelBackend> backend);
  ~TLxExcel();
  bool Running = false;
  LxExcelRange Range;
  LxExcelBackend& Backend() { return *FBackend; }

  void Launch();
  void SetVisible(bool on);
  static QString ColumnName(int n);  // 1-based: 27 -> "AA", 52 -> "AZ", 53 -> "BA"
  static QString CellName(int column, int row) { return ColumnName(column) + QString::number(row); }
  void SelectRange(int column, int row, int rows, int columns);
  void SetColumnWidth(int column, double width);
  void SetRowHeight(int firstRow, int lastRow, double height);
  // Hands the application to the user (stays open) or quits it.
  void Release(bool stayOpen);

 private:
  void Need() const;
  std::unique_ptr<LxExcelBackend> FBackend;
  bool FReleased = false;
};

struct LxExportExcelOptions {
  bool UseFontName = true, UseFontColor = true, UseFontSize = true, UseFrame = true, UseAlign = true,
       UseFillColor = true;
  bool OpenExcel = true;   // "完成后打开Excel"
  bool ShowExcel = false;  // "导出过程中打开Excel"
  bool OnlyData = false;   // "仅导出数据(最快)"
  bool Range = false;
  int FromPage = 1, ToPage = 1;
  int PageTotal = 0;
};
// Runs the dialog "报表导出到Excel": false on Cancel. Set by the report's view.
extern std::function<bool(LxExportExcelOptions&)> LxExportExcelDialogProc;

class TLxExportExcel : public TLxExport {
 public:
  explicit TLxExportExcel(LxExportSource* report);
  ~TLxExportExcel() override;

  std::unique_ptr<TLxExcel> Excel;
  std::vector<std::pair<int, int>> ColumnEdges;
  int ColumnCount() const { return int(ColumnEdges.size()); }
  int PictureCount = 0;
  std::vector<std::vector<QVariant>> PageValues;
  bool UseFontName = true, UseFontSize = true, UseFontColor = true, UseFrame = true, UseAlign = true,
       UseFillColor = true, OpenExcel = true, ShowExcel = false, OnlyData = false;
  double ColumnWidthFactor = 1.0;
  QString Failure;

  QString GetDefaultExt() const override { return QStringLiteral(".xls"); }
  void Execute(const QString& fileName) override;
  void SetOptions(const LxExportExcelOptions& o);

 protected:
  void BeginExport() override;
  void BeginPage(const LxExportPage& page) override;
  void EndPage(const LxExportPage& page) override;
  void ExportCell(int line, const LxExportCell& cell) override;
  void EndExport() override;

 private:
  struct State {
    qint32 FontColor = 0, FillColor = 0xFFFFFF;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 1, FontStyle = 0, HAlign = -4131, VAlign = -4108, RowHeight = 0;
    LxExportBorder Borders[4];
  } S;
  int PageLines = 0;
  void Reset();
  void ApplyFormats(int sheetRow, int pageLine, const LxExportCell& cell);
  template <class F>
  void RunAttr(int c, int r, int pageLine, F apply);
};
