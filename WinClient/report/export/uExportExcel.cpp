/*
 * Exports a report page by page to one worksheet through an exchangeable backend. TLxExcel holds
 * the backend and the selected range and sees that it is closed once; LxRecordingExcel logs the
 * calls as text, while LxWorkbookExcel gathers them in a cell map that Build turns into a
 * workbook. BeginExport must run first, as it creates Excel and the column edges. Then, for each
 * page, ExportCell fills the value grid and EndPage sends formats and values. Formats go out only
 * where they differ from those last sent, which relies on cells being visited in reading order.
 */
#include "uExportExcel.h"

#include "uBiff8Writer.h"
#include "uExportXls.h"
#include "uGridExport.h"
#include "uSysHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <map>

// When empty, BeginExport uses LxWorkbookExcel.
std::function<std::unique_ptr<LxExcelBackend>()> LxExcelBackendFactory;
// Fills in the options and returns false to cancel. When empty, Execute warns and stops.
std::function<bool(LxExportExcelOptions&)> LxExportExcelDialogProc;

// The far corner is inclusive, hence the - 1: column 2 with 3 columns ends at column 4. A single
// cell is named twice, once for each corner.
QString LxExcelRange::Name() const {
  return TLxExcel::CellName(Col, Row) + QLatin1Char(':') + TLxExcel::CellName(Col + Cols - 1, Row + Rows - 1);
}

// ---- recording ----

namespace {
// Ten significant digits keep binary rounding out of the log: 0.1 + 0.2 is logged as 0.3.
QString Num(double v) { return QString::number(v, 'g', 10); }
QString Bool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
}  // namespace

// Logged even when CanRun is false, which plays an application that cannot start.
bool LxRecordingExcel::Launch() {
  Calls << QStringLiteral("Launch");
  return CanRun;
}
void LxRecordingExcel::SetVisible(bool on) { Calls << QStringLiteral("Visible = %1").arg(Bool(on)); }
void LxRecordingExcel::SetColumnWidth(int column, double width) {
  Calls << QStringLiteral("Columns(%1).ColumnWidth = %2").arg(column).arg(Num(width));
}
void LxRecordingExcel::SetRowHeight(int firstRow, int lastRow, double height) {
  Calls << QStringLiteral("Rows(%1:%2).RowHeight = %3").arg(firstRow).arg(lastRow).arg(Num(height));
}
void LxRecordingExcel::Merge(const LxExcelRange& r) { Calls << QStringLiteral("Range(%1).MergeCells = True").arg(r.Name()); }
void LxRecordingExcel::SetFontName(const LxExcelRange& r, const QString& name) {
  Calls << QStringLiteral("Range(%1).Font.Name = %2").arg(r.Name(), name);
}
void LxRecordingExcel::SetFontSize(const LxExcelRange& r, int size) {
  Calls << QStringLiteral("Range(%1).Font.Size = %2").arg(r.Name()).arg(size);
}
void LxRecordingExcel::SetFontColor(const LxExcelRange& r, qint32 color) {
  Calls << QStringLiteral("Range(%1).Font.Color = %2").arg(r.Name()).arg(color);
}
void LxRecordingExcel::SetFontStyle(const LxExcelRange& r, bool bold, bool italic, bool underline) {
  Calls << QStringLiteral("Range(%1).Font.Style = %2 %3 %4").arg(r.Name(), Bool(bold), Bool(italic), Bool(underline));
}
void LxRecordingExcel::SetHAlign(const LxExcelRange& r, int align) {
  Calls << QStringLiteral("Range(%1).HorizontalAlignment = %2").arg(r.Name()).arg(align);
}
void LxRecordingExcel::SetVAlign(const LxExcelRange& r, int align) {
  Calls << QStringLiteral("Range(%1).VerticalAlignment = %2").arg(r.Name()).arg(align);
}
void LxRecordingExcel::SetFill(const LxExcelRange& r, qint32 color) {
  Calls << QStringLiteral("Range(%1).Interior.Color = %2").arg(r.Name()).arg(color);
}
void LxRecordingExcel::SetBorder(const LxExcelRange& r, int index, int lineStyle) {
  Calls << QStringLiteral("Range(%1).Borders(%2).LineStyle = %3").arg(r.Name()).arg(index).arg(lineStyle);
}
// Cells are joined by "|" and rows by "/": {a, b} and {c, d} give "a|b/c|d". An invalid value
// leaves an empty place.
void LxRecordingExcel::SetValues(const LxExcelRange& r, const std::vector<std::vector<QVariant>>& values) {
  QStringList rows;
  for (const auto& row : values) {
    QStringList cells;
    for (const QVariant& v : row) cells << v.toString();
    rows << cells.join(QLatin1Char('|'));
  }
  // Both texts go in through one arg call, so a percent sign with a digit in a cell's text is not
  // taken for a place marker.
  Calls << QStringLiteral("Range(%1).Value = %2").arg(r.Name(), rows.join(QLatin1Char('/')));
}
void LxRecordingExcel::SetPageBreak(int row) { Calls << QStringLiteral("Rows(%1).PageBreak = -4135").arg(row); }
void LxRecordingExcel::PastePicture(const LxExcelRange& r, const QImage& picture, double width, double height) {
  Calls << QStringLiteral("Range(%1).PasteSpecial %2x%3 Width = %4 Height = %5")
               .arg(r.Name())
               .arg(picture.width())
               .arg(picture.height())
               .arg(Num(width), Num(height));
}
// Logged as left, right, top, bottom, orientation, which is not the order of the parameters.
void LxRecordingExcel::SetPageSetup(int orientation, double bottom, double top, double right, double left) {
  Calls << QStringLiteral("PageSetup %1 %2 %3 %4 %5").arg(Num(left), Num(right), Num(top), Num(bottom)).arg(orientation);
}
void LxRecordingExcel::SaveAs(const QString& fileName, int format, int access) {
  Calls << QStringLiteral("SaveAs %1 %2 %3").arg(fileName).arg(format).arg(access);
}
void LxRecordingExcel::Quit() { Calls << QStringLiteral("Quit"); }

// ---- replay onto a workbook ----

struct LxWorkbookExcel::Cell {
  // What a cell has until a call changes it. VAlign 2 is also what SetVAlign falls back to, and a
  // negative Fill means none.
  TkevXLSFont Font;
  int HAlign = 0, VAlign = 2;
  bool Wrap = true;
  qint32 Fill = -1;
  quint8 Border[6] = {0, 0, 0, 0, 0, 0};  // as the model indexes them
  QVariant Value;
};

// Rows and columns stay 1-based in here; Build converts them.
struct LxWorkbookExcel::Data {
  std::map<std::pair<int, int>, Cell> Cells;  // (row, column), 1-based
  std::map<int, double> ColWidths, RowHeights;
  std::vector<LxExcelRange> Merges;
  std::vector<int> Breaks;
  struct Pic {
    LxExcelRange R;
    QImage Image;
  };
  std::vector<Pic> Pictures;
  bool Landscape = false;
  // -1 means not set. SetPageSetup stores all four together, so Build tests only the first.
  double Margins[4] = {-1, -1, -1, -1};  // left, right, top, bottom in points
};

LxWorkbookExcel::LxWorkbookExcel() : D(std::make_unique<Data>()) {}

LxWorkbookExcel::~LxWorkbookExcel() = default;

// Creates missing cells on the way, so a format on a blank range still reaches the workbook. The
// cost is a map entry for each cell of the range.
template <class F>
void LxWorkbookExcel::Each(const LxExcelRange& r, F f) {
  for (int row = r.Row; row < r.Row + r.Rows; ++row)
    for (int col = r.Col; col < r.Col + r.Cols; ++col) f(D->Cells[{row, col}], row, col);
}

void LxWorkbookExcel::SetVisible(bool on) {
  FVisible = on;
}
void LxWorkbookExcel::SetColumnWidth(int column, double width) { D->ColWidths[column] = width; }
void LxWorkbookExcel::SetRowHeight(int firstRow, int lastRow, double height) {
  for (int r = firstRow; r <= lastRow; ++r) D->RowHeights[r] = height;
}
void LxWorkbookExcel::Merge(const LxExcelRange& r) { D->Merges.push_back(r); }
void LxWorkbookExcel::SetFontName(const LxExcelRange& r, const QString& name) {
  if (!name.isEmpty()) Each(r, [&](Cell& c, int, int) { c.Font.Name = name; });
}
void LxWorkbookExcel::SetFontSize(const LxExcelRange& r, int size) {
  Each(r, [&](Cell& c, int, int) { c.Font.Size = size; });
}
void LxWorkbookExcel::SetFontColor(const LxExcelRange& r, qint32 color) {
  Each(r, [&](Cell& c, int, int) { c.Font.Color = color; });
}
void LxWorkbookExcel::SetFontStyle(const LxExcelRange& r, bool bold, bool italic, bool underline) {
  Each(r, [&](Cell& c, int, int) {
    c.Font.Bold = bold;
    c.Font.Italic = italic;
    c.Font.Underline = underline;
  });
}
void LxWorkbookExcel::SetHAlign(const LxExcelRange& r, int align) {
  // The export sends -4108 for a report alignment of 1 and -4152 for 2, stored here as 2 and 3;
  // everything else becomes 1.
  const int a = align == -4108 ? 2 : align == -4152 ? 3 : 1;
  Each(r, [&](Cell& c, int, int) { c.HAlign = a; });
}
void LxWorkbookExcel::SetVAlign(const LxExcelRange& r, int align) {
  // The export sends the report's own alignment plus one; the application's names are taken too.
  int a = 2;
  switch (align) {
    case 1: case -4160: a = 0; break;
    case 2: case -4108: a = 1; break;
    default: a = 2; break;
  }
  Each(r, [&](Cell& c, int, int) { c.VAlign = a; });
}
void LxWorkbookExcel::SetFill(const LxExcelRange& r, qint32 color) {
  Each(r, [&](Cell& c, int, int) { c.Fill = color; });
}
// Indexes 7 to 10 touch only the cells along the matching edge of the range. A line style other
// than 1 clears the side, so -4142 removes a line.
void LxWorkbookExcel::SetBorder(const LxExcelRange& r, int index, int lineStyle) {
  const quint8 s = lineStyle == 1 ? 1 : 0;
  const int lastRow = r.Row + r.Rows - 1, lastCol = r.Col + r.Cols - 1;
  Each(r, [&](Cell& c, int row, int col) {
    switch (index) {
      case 7: if (col == r.Col) c.Border[TkevXLSBorders::Left] = s; break;
      case 10: if (col == lastCol) c.Border[TkevXLSBorders::Right] = s; break;
      case 8: if (row == r.Row) c.Border[TkevXLSBorders::Top] = s; break;
      case 9: if (row == lastRow) c.Border[TkevXLSBorders::Bottom] = s; break;
      // Inner vertical lines are set on both neighbours: for columns 2 to 4, Right goes to 2 and
      // 3, Left to 3 and 4. Index 12 does the same for rows.
      case 11:
        if (col < lastCol) c.Border[TkevXLSBorders::Right] = s;
        if (col > r.Col) c.Border[TkevXLSBorders::Left] = s;
        break;
      case 12:
        if (row < lastRow) c.Border[TkevXLSBorders::Bottom] = s;
        if (row > r.Row) c.Border[TkevXLSBorders::Top] = s;
        break;
      default: break;
    }
  });
}
void LxWorkbookExcel::SetValues(const LxExcelRange& r, const std::vector<std::vector<QVariant>>& values) {
  // Values beyond the range are ignored, and cells without a value in the grid keep theirs.
  for (size_t i = 0; i < values.size() && int(i) < r.Rows; ++i)
    for (size_t k = 0; k < values[i].size() && int(k) < r.Cols; ++k) {
      const QVariant& v = values[i][k];
      auto it = D->Cells.find({r.Row + int(i), r.Col + int(k)});
      // An invalid value clears an existing cell but creates none, unlike Each.
      if (v.isValid()) D->Cells[{r.Row + int(i), r.Col + int(k)}].Value = v;
      else if (it != D->Cells.end()) it->second.Value = QVariant();
    }
}
void LxWorkbookExcel::SetPageBreak(int row) {
  if (std::find(D->Breaks.begin(), D->Breaks.end(), row) == D->Breaks.end()) D->Breaks.push_back(row);
}
// The size is not used: Build lets the picture span the cells of the range.
void LxWorkbookExcel::PastePicture(const LxExcelRange& r, const QImage& picture, double, double) {
  D->Pictures.push_back({r, picture});
}
void LxWorkbookExcel::SetPageSetup(int orientation, double bottom, double top, double right, double left) {
  D->Landscape = orientation == 2;
  D->Margins[0] = left;
  D->Margins[1] = right;
  D->Margins[2] = top;
  D->Margins[3] = bottom;
}

// Makes a new workbook on each call and leaves the gathered data unchanged. Merged blocks are
// handled before single cells, because they decide which cells are left out later.
std::unique_ptr<TkevXLSWorkbook> LxWorkbookExcel::Build() const {
  auto wb = std::make_unique<TkevXLSWorkbook>();
  TkevXLSWorksheet* sh = wb->AddSheet();
  // Widths are stored in 256ths and heights in twentieths: 8.5 becomes 2176 and 15 becomes 300.
  for (const auto& [col, w] : D->ColWidths) sh->Col(col - 1)->Width = int(std::lround(w * 256));
  for (const auto& [row, h] : D->RowHeights) sh->Row(row - 1)->Height = int(std::lround(h * 20));
  for (int b : D->Breaks) sh->AddPageBreak(b - 1);
  TkevXLSPageSetup& ps = sh->PageSetup;
  ps.Landscape = D->Landscape;
  // Points to inches: 36 becomes 0.5.
  if (D->Margins[0] >= 0) {
    ps.LeftMargin = D->Margins[0] / 72.0;
    ps.RightMargin = D->Margins[1] / 72.0;
    ps.TopMargin = D->Margins[2] / 72.0;
    ps.BottomMargin = D->Margins[3] / 72.0;
  }
  auto fill = [](TkevXLSRange* r, const Cell& c) {
    r->Font = c.Font;
    r->HAlign = quint8(c.HAlign);
    r->VAlign = quint8(c.VAlign);
    r->Wrap = c.Wrap;
    // White, 0x1FFFFFFF and negative colours leave the range without a fill pattern.
    if (c.Fill >= 0 && c.Fill != 0xFFFFFF && c.Fill != 0x1FFFFFFF) {
      r->FillPattern = fpSolid;
      r->FillColor = c.Fill;
      r->FillBackColor = 0xFFFFFF;
    }
    for (int i = 0; i < 6; ++i)
      if (c.Border[i]) {
        r->Borders[i].LineStyle = c.Border[i];
        r->Borders[i].Weight = 1;
      }
    if (c.Value.isValid()) r->SetValue(c.Value);
  };
  // Cells lying under a merged block. Without this the last cell loop would add ranges on top of
  // the block.
  std::map<std::pair<int, int>, bool> covered;
  for (const LxExcelRange& m : D->Merges) {
    auto it = D->Cells.find({m.Row, m.Col});
    // The corners are inclusive and zero-based, hence the - 2: column 2 with 3 columns spans 1 to
    // 3. Value and formats come from the top left cell; values of the other cells in the block are
    // not carried over.
    TkevXLSRange* r = sh->AddRange(m.Col - 1, m.Row - 1, m.Col + m.Cols - 2, m.Row + m.Rows - 2);
    Cell c = it != D->Cells.end() ? it->second : Cell();
    // The outer edges of a merged block are those of its edge cells.
    for (int row = m.Row; row < m.Row + m.Rows; ++row)
      for (int col = m.Col; col < m.Col + m.Cols; ++col) {
        covered[{row, col}] = true;
        auto e = D->Cells.find({row, col});
        if (e == D->Cells.end()) continue;
        if (col == m.Col + m.Cols - 1) c.Border[TkevXLSBorders::Right] = e->second.Border[TkevXLSBorders::Right];
        if (row == m.Row + m.Rows - 1) c.Border[TkevXLSBorders::Bottom] = e->second.Border[TkevXLSBorders::Bottom];
      }
    fill(r, c);
  }
  for (const auto& [pos, c] : D->Cells) {
    if (covered.count(pos)) continue;
    fill(sh->AddRange(pos.second - 1, pos.first - 1, pos.second - 1, pos.first - 1), c);
  }
  // Here the end corner lies one past the range: column 2 with 3 columns goes from 1 to 4.
  for (const auto& p : D->Pictures)
    sh->AddImage(p.R.Col - 1, p.R.Row - 1, p.R.Col - 1 + p.R.Cols, p.R.Row - 1 + p.R.Rows, p.Image, true);
  return wb;
}

// Format and access are ignored. FSaved is set after the write, so a save that throws leaves it as
// it was.
void LxWorkbookExcel::SaveAs(const QString& fileName, int, int) {
  Build()->SaveToXLS(fileName);
  FSaved = fileName;
}

// Opens the saved file. If there is none, which includes a save that failed before, it first
// writes one under a time-stamped name in the export folder; if that write fails, it warns and
// opens nothing.
void LxWorkbookExcel::HandOver() {
  FVisible = true;
  QString file = FSaved;
  if (file.isEmpty()) {
    file = QDir(ExportFolder()).filePath(
        QStringLiteral("报表导出_%1.xls").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))));
    try {
      SaveAs(file, -4143, 1);
    } catch (const TkevWriteError& e) {
      LxExportWarn(QStringLiteral("导出文件失败!\n") + e.Message);
      return;
    }
  }
  ShellOpen(file);
}

// ---- the application ----

TLxExcel::TLxExcel(std::unique_ptr<LxExcelBackend> backend) : FBackend(std::move(backend)) {}

// Closes an application that was started but not released, as when an exception ends the export
// early.
TLxExcel::~TLxExcel() {
  if (Running && !FReleased) FBackend->Quit();
}

// A backend that throws counts as one that did not start. The error surfaces at the first call
// that goes through Need.
void TLxExcel::Launch() {
  try {
    Running = FBackend->Launch();
  } catch (...) {
    Running = false;
  }
}

void TLxExcel::Need() const {
  if (!Running) throw ELxExportError(QStringLiteral("Excel 未能启动"));
}

void TLxExcel::SetVisible(bool on) {
  if (Running) FBackend->SetVisible(on);
}

QString TLxExcel::ColumnName(int n) { return ExcelColumnLetters(n); }

// Rows come before columns in the parameters. An empty size leaves the previous Range selected, so
// callers that may have no rows or columns test for it first.
void TLxExcel::SelectRange(int column, int row, int rows, int columns) {
  if (rows > 0 && columns > 0) Range = {column, row, rows, columns};
}

void TLxExcel::SetColumnWidth(int column, double width) {
  Need();
  FBackend->SetColumnWidth(column, width);
}

void TLxExcel::SetRowHeight(int firstRow, int lastRow, double height) {
  Need();
  FBackend->SetRowHeight(firstRow, lastRow, height);
}

void TLxExcel::Release(bool stayOpen) {
  if (!Running || FReleased) return;
  // Set before the backend is called, so that the destructor does not call Quit as well if
  // HandOver throws.
  FReleased = true;
  if (stayOpen) FBackend->HandOver();
  else FBackend->Quit();
}

// ---- the export ----

TLxExportExcel::TLxExportExcel(LxExportSource* report) : TLxExport(report) {
  ShowLineProgress = false;
  Caption = QStringLiteral("导出Lx Report 报表为Excel文档");
}

TLxExportExcel::~TLxExportExcel() = default;

void TLxExportExcel::SetOptions(const LxExportExcelOptions& o) {
  UseFontName = o.UseFontName;
  UseFontColor = o.UseFontColor;
  UseFontSize = o.UseFontSize;
  UseFrame = o.UseFrame;
  UseAlign = o.UseAlign;
  UseFillColor = o.UseFillColor;
  OpenExcel = o.OpenExcel;
  ShowExcel = o.ShowExcel;
  OnlyData = o.OnlyData;
  // Without a chosen range the page limits keep their earlier values.
  if (o.Range) {
    FromPage = o.FromPage;
    ToPage = o.ToPage;
  }
  // EndPage steps the lines itself while it applies formats. OnlyData skips that loop, so line
  // progress is switched on instead.
  ShowLineProgress = OnlyData;
}

// Asks for the options and then runs. A missing report, a missing dialog or a cancelled one ends
// it without an export.
void TLxExportExcel::Execute(const QString& fileName) {
  if (!Report) return;
  LxExportExcelOptions o;
  o.PageTotal = Report->PageCount();
  o.ToPage = o.PageTotal;
  if (!LxExportExcelDialogProc) {
    LxExportWarn(QStringLiteral("导出对话框不可用"));
    return;
  }
  if (!LxExportExcelDialogProc(o)) return;
  SetOptions(o);
  Run(fileName);
}

// Forgets which formats were sent last. This is needed for each page, because RunAttr reaches only
// to the end of the current one.
void TLxExportExcel::Reset() { S = State(); }

void TLxExportExcel::BeginExport() {
  Failure.clear();
  Excel = std::make_unique<TLxExcel>(LxExcelBackendFactory ? LxExcelBackendFactory() : std::make_unique<LxWorkbookExcel>());
  Excel->Launch();
  if (ShowExcel) Excel->SetVisible(true);
  ColumnEdges = TLxExportXls::FindColumnEdges(TLxExportXls::LayoutPage(*Report), Report->LeftMarginPx());
  if (Excel->Running) {
    // Page setup is optional: if the backend refuses it, the export goes on without it.
    try {
      Excel->Backend().SetPageSetup(Report->Orientation() == 1 ? 2 : 1, Report->BottomMarginPx() / 2.0,
                                    Report->TopMarginPx() / 2.0, Report->RightMarginPx() / 2.0,
                                    Report->LeftMarginPx() / 2.0);
    } catch (...) {
    }
  }
  // SetColumnWidth goes through Need, so a failed launch ends the export here with an
  // ELxExportError. The first column has no earlier edge and is measured from 1.
  for (int i = 0; i < ColumnCount(); ++i) {
    const int leftBefore = i == 0 ? 1 : ColumnEdges[size_t(i - 1)].first;
    Excel->SetColumnWidth(i + 1, (ColumnEdges[size_t(i)].second - leftBefore) * ColumnWidthFactor / 16);
  }
  Reset();
}

void TLxExportExcel::BeginPage(const LxExportPage& page) {
  PageLines = int(page.Lines.size());
  // One row for each line and one slot for each column, all invalid until ExportCell fills them.
  PageValues.assign(page.Lines.size(), std::vector<QVariant>(size_t(ColumnCount())));
  Reset();
}

// Pictures are pasted at once, while texts only go into PageValues, which EndPage writes in one
// call. r is the row on the sheet, line the position within the page.
void TLxExportExcel::ExportCell(int line, const LxExportCell& cell) {
  auto [col0, n] = TLxExportXls::CellColumns(ColumnEdges, cell.CellRect);
  const int c = col0 + 1;
  const int r = LinesDone + 1;
  const int m = cell.MergedCount + 1;
  if (cell.Kind != LxExportKind::Text) {
    Excel->SelectRange(c, r, m, n);
    ++PictureCount;
    const int h = cell.CellRect.Bottom - cell.CellRect.Top;
    if (cell.Width > 0 && h > 0) {
      QImage pic(cell.Width, h, QImage::Format_RGB32);
      // The memory of a new QImage is undefined, and Draw may not cover all of it.
      pic.fill(Qt::white);
      if (cell.Draw) {
        // Lives only in this block, so that painting has ended before the image is handed on.
        QPainter p(&pic);
        cell.Draw(p, QRect(0, 0, cell.Width, h));
      }
      Excel->Backend().PastePicture(Excel->Range, pic, cell.Width / 1.5, (h + 1) / 1.5);
    }
    return;
  }
  // A text outside the grid is dropped.
  if (c <= ColumnCount() && line < int(PageValues.size())) PageValues[size_t(line)][size_t(c - 1)] = cell.Text;
}

template <class F>
void TLxExportExcel::RunAttr(int c, int r, int pageLine, F apply) {
  int blockRow = r;
  bool rowDone = false;
  if (c >= 2 && c <= ColumnCount()) {
    Excel->SelectRange(c, r, 1, ColumnCount() - c + 1);
    apply(Excel->Range);
    blockRow = r + 1;
    rowDone = true;
  }
  const int rows = PageLines - pageLine - (rowDone ? 1 : 0);
  if (rows > 0) {
    Excel->SelectRange(1, blockRow, rows, ColumnCount());
    apply(Excel->Range);
  }
}

void TLxExportExcel::ApplyFormats(int sheetRow, int pageLine, const LxExportCell& cell) {
  try {
    auto [col0, n] = TLxExportXls::CellColumns(ColumnEdges, cell.CellRect);
    const int c = col0 + 1, m = cell.MergedCount + 1, r = sheetRow + 1;
    LxExcelBackend& x = Excel->Backend();
    if (n > 1 || m > 1) {
      Excel->SelectRange(c, r, m, n);
      x.Merge(Excel->Range);
    }
    const TkevXLSFont& f = cell.Font;
    const int style = (f.Bold ? 1 : 0) | (f.Italic ? 2 : 0) | (f.Underline ? 4 : 0);
    // Bold, italic and underline follow UseFontColor; they have no switch of their own.
    if (UseFontColor && style != S.FontStyle) {
      RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetFontStyle(rg, f.Bold, f.Italic, f.Underline); });
      // Updated only after the call: if that throws, the next cell still sees a difference and
      // sends the format again.
      S.FontStyle = style;
    }
    if (UseFontSize && f.Size != S.FontSize) {
      RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetFontSize(rg, f.Size); });
      S.FontSize = f.Size;
    }
    if (UseFontName && f.Name.compare(S.FontName, Qt::CaseInsensitive) != 0) {
      RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetFontName(rg, f.Name); });
      S.FontName = f.Name;
    }
    if (UseAlign) {
      if (cell.HAlign != S.HAlign) {
        const int a = cell.HAlign == 1 ? -4108 : cell.HAlign == 2 ? -4152 : -4131;
        RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetHAlign(rg, a); });
      }
      if (cell.VAlign != S.VAlign)
        RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetVAlign(rg, cell.VAlign + 1); });
      S.HAlign = cell.HAlign;
      S.VAlign = cell.VAlign;
    }
    // A negative colour means none was sent since the last Reset, so the first cell sends its own.
    if (UseFontColor && (S.FontColor < 0 || S.FontColor != cell.TextColor)) {
      RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetFontColor(rg, cell.TextColor); });
      S.FontColor = cell.TextColor;
    }
    if (UseFillColor && (S.FillColor < 0 || S.FillColor != cell.BackColor)) {
      RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) { x.SetFill(rg, cell.BackColor); });
      S.FillColor = cell.BackColor;
    }
    if (UseFrame) {
      bool differs = false;
      // A change of colour alone also counts, although only line or no line is sent: style 5
      // becomes -4142, every other style 1.
      for (int i = 0; i < 4; ++i)
        if (cell.Borders[i].Style != S.Borders[i].Style || cell.Borders[i].Color != S.Borders[i].Color) differs = true;
      if (differs) {
        RunAttr(c, r, pageLine, [&](const LxExcelRange& rg) {
          auto ls = [](const LxExportBorder& b) { return b.Style == 5 ? -4142 : 1; };
          x.SetBorder(rg, 7, ls(cell.Borders[0]));
          x.SetBorder(rg, 10, ls(cell.Borders[2]));
          x.SetBorder(rg, 8, ls(cell.Borders[1]));
          x.SetBorder(rg, 9, ls(cell.Borders[3]));
          // The range may span many cells, and the four outer edges would leave those inside
          // without lines. One side with a line is enough to draw the inner ones.
          if (rg.Cols > 1) {
            const bool v = cell.Borders[0].Style != 5 || cell.Borders[2].Style != 5;
            x.SetBorder(rg, 11, v ? 1 : -4142);
          }
          if (rg.Rows >= 2) {
            const bool h = cell.Borders[1].Style != 5 || cell.Borders[3].Style != 5;
            x.SetBorder(rg, 12, h ? 1 : -4142);
          }
        });
        for (int i = 0; i < 4; ++i) S.Borders[i] = cell.Borders[i];
      }
    }
  } catch (...) {
    // This cell's formats are lost; the run goes on.
  }
}

void TLxExportExcel::EndPage(const LxExportPage& page) {
  const int L = int(page.Lines.size());
  // LinesDone already includes this page: with 50 done and 20 on the page P is 30, and the first
  // line sits in row 31.
  const int P = LinesDone - L;
  if (!OnlyData) {
    for (int j = 0; j < L; ++j) {
      const LxExportLine& line = page.Lines[size_t(j)];
      for (const LxExportCell& cell : line.Cells) {
        if (!cell.Merged) ApplyFormats(P + j, j, cell);
        StepObjects(1);
      }
      // The height is set down to the last row of the page, and a later line with another height
      // overrides it from its own row on. Heights of 20, 20 and 30 need no call for the second
      // line.
      if (line.Height != S.RowHeight) {
        Excel->SetRowHeight(P + j + 1, P + L, line.Height / 1.3);
        S.RowHeight = line.Height;
      }
      StepLine(j + 1);
      // Ends only the formatting; the values of the page are still written below.
      if (Aborted) break;
    }
  }
  if (L > 0 && ColumnCount() > 0) {
    Excel->SelectRange(1, P + 1, L, ColumnCount());
    if (Excel->Running) Excel->Backend().SetValues(Excel->Range, PageValues);
  }
  // The break belongs to the first row of the next page, so the last page gets none.
  if (PagesDone != PageCount() && Excel->Running) Excel->Backend().SetPageBreak(LinesDone + 1);
}

void TLxExportExcel::EndExport() {
  if (!Excel) return;
  try {
    // The backend writes the file beside itself and renames it: an earlier file stays until the
    // new one is complete.
    if (!FileName.isEmpty() && Excel->Running) Excel->Backend().SaveAs(FileName, -4143, 1);
  } catch (const TkevWriteError& e) {
    Failure = e.Message;
  } catch (const std::exception& e) {
    Failure = QString::fromLocal8Bit(e.what());
  }
  if (!Failure.isEmpty()) LxExportWarn(QStringLiteral("导出文件失败!\n") + Failure);
  // Without a file name nothing was saved, and quitting would lose the result.
  const bool stay = OpenExcel || ShowExcel || FileName.isEmpty();
  try {
    // If the save failed and stay is set, LxWorkbookExcel tries once more with a file in the
    // export folder. Exceptions end here, since the outcome has already been reported.
    Excel->Release(stay);
  } catch (...) {
  }
}
