#pragma once
// The base of every export of a prepared report (Excel workbook, HTML pages, Excel through
// automation): it walks the prepared pages line by line and cell by cell, calls the operations a
// descendant fills in, and keeps a progress window with a stop button up to date. The export
// registry lets the preview offer every export without knowing the classes.
//
// The exports see a report through LxExportSource: the prepared pages as lines of cells, the
// template's own lines, paper and margins. uLxReportSource.h adapts the report document to it.
#include "uWorkbook.h"

#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

struct LxExportRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct LxExportBorder {
  quint8 Style = 5;  // pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside frame, 7 double
  quint8 Width = 1;
  qint32 Color = 0;
};

enum class LxExportKind { Text, Picture, Chart, Barcode };

// One cell of a page as the exports need it.
struct LxExportCell {
  bool Merged = false;   // merged into another cell (it has a merge owner)
  int MergedCount = 0;   // lines merged below this owner
  LxExportRect CellRect, TextRect, InnerRect;
  int Width = 0;
  quint8 HAlign = 0, VAlign = 1, WrapMode = 0;
  QString Text;          // the cell's text as shown
  QString FormatText;
  int TextWidth = 0;     // pixel width of Text in the cell's font
  TkevXLSFont Font;      // face, points, style, character set, pitch; colour = text colour
  qint32 TextColor = 0, BackColor = 0xFFFFFF;
  LxExportBorder Borders[4];  // left, top, right, bottom
  LxExportKind Kind = LxExportKind::Text;
  // Draws the cell's content (pictures, charts, barcodes) into a rectangle of a painter.
  std::function<void(QPainter&, const QRect&)> Draw;
};

struct LxExportLine {
  int Height = 0;
  std::vector<LxExportCell> Cells;
};

struct LxExportPage {
  std::vector<LxExportLine> Lines;
  std::shared_ptr<void> Keep;  // keeps what the cells' Draw functions use
};

class LxExportSource {
 public:
  virtual ~LxExportSource() = default;
  virtual int PageCount() const = 0;
  // Prepared page i (0-based); raises on a page that cannot be read.
  virtual LxExportPage LoadPage(int index) const = 0;
  // The document's own lines (the template page).
  virtual LxExportPage OwnPage() const = 0;
  virtual QString StyleClassName() const = 0;
  virtual int Columns() const = 0;
  virtual int LeftMarginPx() const = 0;
  virtual int TopMarginPx() const = 0;
  virtual int RightMarginPx() const = 0;
  virtual int BottomMarginPx() const = 0;
  virtual int PaperCode() const = 0;
  virtual int Orientation() const = 0;
};

// The progress window of a run: page bar, line bar, object count and a stop button.
class LxExportProgress {
 public:
  virtual ~LxExportProgress() = default;
  // Shows the window; its stop button sets *aborted and closes it.
  virtual void Init(int pageTotal, bool* aborted, const QString& caption) = 0;
  virtual void SetPage(int n, int lines) = 0;
  virtual void SetLine(int n) = 0;
  virtual void AddObjects(int k) = 0;
  virtual void Close() = 0;
};
// Makes the progress window; the report's view sets it. Without it a run shows no window.
extern std::function<std::unique_ptr<LxExportProgress>()> LxExportProgressFactory;
// Where an export's failure is told ("导出文件失败!" and the reason); a warning box when set.
extern std::function<void(const QString&)> LxExportWarningProc;
void LxExportWarn(const QString& text);

class TLxExport {
 public:
  explicit TLxExport(LxExportSource* report);
  virtual ~TLxExport();
  TLxExport(const TLxExport&) = delete;
  TLxExport& operator=(const TLxExport&) = delete;

  LxExportSource* Report = nullptr;
  int PagesDone = 0;
  int LinesDone = 0;
  bool Aborted = false;
  bool ProgressShown = false;
  std::unique_ptr<LxExportProgress> ProgressForm;
  QString FileName;
  bool ShowLineProgress = true;
  QString Caption;
  int FromPage = -1, ToPage = -1;  // 1-based, inclusive; -1 = all pages
  std::shared_ptr<LxExportSource> OwnedReport;  // a view of the report the export keeps alive

  virtual QString GetDefaultExt() const { return QStringLiteral(".lxr"); }
  // The run; descendants show their dialog first and then call Run.
  virtual void Execute(const QString& fileName) { Run(fileName); }
  void Run(const QString& fileName);
  int PageCount() const;

 protected:
  virtual void BeginExport() {}
  virtual void EndExport() {}
  virtual void BeginPage(const LxExportPage& page) { (void)page; }
  virtual void EndPage(const LxExportPage& page) { (void)page; }
  virtual void ExportCell(int line, const LxExportCell& cell) { (void)line; (void)cell; }
  virtual void ExportText(const LxExportRect& textRect, int x, int y, const QString& text, const LxExportCell& cell) {
    (void)textRect; (void)x; (void)y; (void)text; (void)cell;
  }

  void OpenProgress(int pageTotal);
  void StepPage(int n, int lines);
  void StepLine(int n);
  void StepObjects(int k);
  void CloseProgress();
};

// ---- the registry ----

using TLxExportClass = std::function<std::unique_ptr<TLxExport>(LxExportSource*)>;

struct TLxExportItem {
  TLxExportClass ExportClass;
  QString ExtName;  // file mask, such as "*.xls"
  QString Expla;    // the file dialog's type text
  QString GetDisplayName() const { return ExtName.isEmpty() ? QStringLiteral("TLxExportItem") : ExtName; }
  mutable const TLxExportItem* Cache = nullptr;
};

class TLxExportManager {
 public:
  TLxExportItem& RegisterExport(const QString& description, const QString& mask, TLxExportClass cls);
  int Count() const { return int(FItems.size()); }
  // The item at index as its file mask resolves it.
  const TLxExportItem& Items(int index) const;
  const TLxExportItem* FindByExtName(const QString& text) const;
  const TLxExportItem& GetByExtName(const QString& text) const;  // raises "数据列表参数错误！"
  void Update();
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TLxExportItem>> FItems;
};
TLxExportManager& ExportManager();

// A registry lookup that found nothing.
class ELxExportError : public std::runtime_error {
 public:
  explicit ELxExportError(const QString& m) : std::runtime_error(m.toStdString()), Message(m) {}
  QString Message;
};
