/*
 * Writes a report's prepared pages into a workbook model and saves it as .xls or HTML. The column
 * grid comes first, built from the right edges of the cells on a layout page; each exported cell
 * is then mapped onto that grid by its pixel rectangle. Sheet and ColumnEdges are shared state set
 * in BeginExport for a single sheet, or in BeginPage for one sheet per page, so either must run
 * before ExportCell and EndPage. EndExport saves the workbook and leaves any error text in
 * Failure.
 */
#include "uExportXls.h"

#include "uExcelFormula.h"
#include "uSysHelpers.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

std::function<bool(LxExportXlsOptions&)> LxExportXlsDialogProc;

// Returns the message to show, or an empty string when the options are acceptable. Page numbers
// are compared only when a range is chosen, and equal numbers pass as one page.
QString LxExportXlsCheck(const LxExportXlsOptions& o) {
  if (o.FileName.trimmed().isEmpty()) return QStringLiteral("请输入文件名!");
  if (o.Range && o.ToPage < o.FromPage) return QStringLiteral("请正确输入选定页面");
  return QString();
}

TLxExportXls::TLxExportXls(LxExportSource* report) : TLxExport(report) {
  Caption = QStringLiteral("导出Lx Report 报表为Excel文档");
}
TLxExportXls::~TLxExportXls() = default;

void TLxExportXls::Execute(const QString& fileName) {
  if (!Report) return;
  LxExportXlsOptions o;
  o.FileName = fileName;
  o.PageTotal = Report->PageCount();
  o.ToPage = o.PageTotal;
  if (!LxExportXlsDialogProc) {
    LxExportWarn(QStringLiteral("导出对话框不可用"));
    return;
  }
  if (!LxExportXlsDialogProc(o)) return;
  OpenAfter = o.OpenAfter;
  MultiSheet = o.MultiSheet;
  if (o.Range) {
    FromPage = o.FromPage;
    ToPage = o.ToPage;
  }
  Run(o.FileName);
}

// Cross-style and multi-column reports take their grid from the first prepared page, others from
// the report's own page. With no prepared page the result is empty, which leaves no columns, and
// ExportCell then drops every cell.
LxExportPage TLxExportXls::LayoutPage(const LxExportSource& report) {
  if (report.StyleClassName().compare(QLatin1String("TLxStyleCross"), Qt::CaseInsensitive) == 0 || report.Columns() > 1) {
    if (report.PageCount() > 0) return report.LoadPage(0);
    return {};
  }
  return report.OwnPage();
}

// Each step moves to the nearest right edge beyond the current one. With a left margin of 20 and
// right edges 100, 60 and 160, the result is {20,60}, {60,100}, {100,160}.
std::vector<std::pair<int, int>> TLxExportXls::FindColumnEdges(const LxExportPage& layout, int leftMargin) {
  auto next = [&](int x) {
    int best = x;
    bool found = false;
    for (const LxExportLine& line : layout.Lines)
      for (const LxExportCell& c : line.Cells)
        if (c.CellRect.Right > x) {
          if (!found || c.CellRect.Right < best) best = c.CellRect.Right;
          found = true;
          // One hit per line is enough as long as its cells run left to right.
          break;
        }
    return best;
  };
  std::vector<std::pair<int, int>> edges;
  int a = leftMargin;
  int c = next(a);
  // next returns its argument when nothing lies further right, which ends the walk.
  while (c != a) {
    edges.push_back({a, c});
    a = c;
    c = next(c);
  }
  return edges;
}

// Converts 96-dpi pixels to inches by way of a length rounded to three decimals, then rounds to
// hundredths: 96 px becomes 25.4, then 1.00.
double TLxExportXls::MarginInches(int px) {
  const float k = 0.03937f;
  const double thousandths = std::round(px / 96.0 / double(k) * 1000.0);
  const double inches = thousandths / 1000.0 * double(k);
  return std::nearbyint(inches * 100.0) / 100.0;  // ties to even, the default rounding mode
}

// Returns the first column starting at or after the cell's left edge, and how many columns end
// within its right edge. With edges {20,60}, {60,100}, {100,160}, a cell from 60 to 160 gives {1,
// 2}. The count can be 0, which ExportCell raises to 1.
std::pair<int, int> TLxExportXls::CellColumns(const std::vector<std::pair<int, int>>& edges, const LxExportRect& rc) {
  int col0 = 0;
  while (col0 < int(edges.size()) && edges[size_t(col0)].first < rc.Left) ++col0;
  int n = 0;
  while (col0 + n < int(edges.size()) && edges[size_t(col0 + n)].second <= rc.Right) ++n;
  return {col0, n};
}

void TLxExportXls::SetupSheet() {
  const LxExportPage layout = LayoutPage(*Report);
  ColumnEdges = FindColumnEdges(layout, Report->LeftMarginPx());
  TkevXLSPageSetup& ps = Sheet->PageSetup;
  if (Report->PaperCode() < 66) {
    ps.PaperSize = Report->PaperCode();
    ps.FitWidth = ps.FitHeight = 1;
  }
  ps.LeftMargin = MarginInches(Report->LeftMarginPx());
  ps.TopMargin = MarginInches(Report->TopMarginPx());
  ps.RightMargin = MarginInches(Report->RightMarginPx());
  ps.BottomMargin = MarginInches(Report->BottomMarginPx());
  ps.HeaderMargin = ps.FooterMargin = 0;
  ps.Landscape = Report->Orientation() == 1;
  for (int i = 0; i < ColumnCount(); ++i) {
    const int leftBefore = i == 0 ? 1 : ColumnEdges[size_t(i - 1)].first;
    Sheet->Col(i)->SetWidthPixels(int(std::lround(0.535 * (ColumnEdges[size_t(i)].second - leftBefore))));
  }
}

void TLxExportXls::BeginExport() {
  Failure.clear();
  if (!MultiSheet) {
    Sheet = Workbook.AddSheet();
    SetupSheet();
  }
}

void TLxExportXls::BeginPage(const LxExportPage&) {
  if (MultiSheet) {
    Sheet = Workbook.AddSheet();
    SetupSheet();
  }
}

void TLxExportXls::ExportCell(int line, const LxExportCell& cell) {
  try {
    auto [col0, n] = CellColumns(ColumnEdges, cell.CellRect);
    if (col0 >= ColumnCount()) return;  // right of every column: nowhere to put it
    n = std::max(n, 1);
    const int last = col0 + n - 1;
    // A sheet per page restarts rows at the page's line number; a single sheet continues with the
    // running line count.
    const int top = MultiSheet ? line : LinesDone;
    const int bottom = top + cell.MergedCount;
    TkevXLSRange* r = Sheet->AddRange(col0, top, last, bottom);
    if (cell.Kind != LxExportKind::Text) {
      // Both rectangle edges count as inside: 10 to 109 is 100 pixels.
      const int w = cell.InnerRect.Right - cell.InnerRect.Left + 1, h = cell.InnerRect.Bottom - cell.InnerRect.Top + 1;
      if (w > 0 && h > 0) {
        QImage pic(w, h, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the background must be painted before drawing.
        pic.fill(Qt::white);
        if (cell.Draw) {
          QPainter p(&pic);
          cell.Draw(p, QRect(0, 0, w, h));
        }
        Sheet->AddImage(col0, top, last + 1, bottom + 1, pic, true);
      }
    } else {
      r->SetValue(cell.Text.isEmpty() ? QStringLiteral(" ") : cell.Text);
      r->Rotation = 0;
      r->Format = cell.FormatText;
      r->Wrap = cell.WrapMode == 1;
      r->Font = cell.Font;
      r->Font.Color = cell.TextColor;
    }
    if (cell.BackColor != 0x1FFFFFFF && cell.BackColor != 0xFFFFFF) {
      r->FillPattern = fpSolid;
      r->FillColor = cell.BackColor;
      r->FillBackColor = 0xFFFFFF;
    }
    // Alignments 0 to 2 are stored as 1 to 3; other values leave the range's default.
    if (cell.HAlign <= 2) r->HAlign = quint8(cell.HAlign + 1);
    if (cell.VAlign <= 2) r->VAlign = cell.VAlign;
    const int sides[4] = {TkevXLSBorders::Left, TkevXLSBorders::Top, TkevXLSBorders::Right, TkevXLSBorders::Bottom};
    for (int s = 0; s < 4; ++s) {
      const LxExportBorder& b = cell.Borders[s];
      if (b.Style == 5) continue;
      TkevXLSBorder& x = r->Borders[sides[s]];
      x.Color = b.Color;
      static const quint8 kStyle[8] = {1, 3, 4, 9, 11, 0, 1, 6};  // 6 inside frame: thin; 7 double
      x.LineStyle = b.Style < 8 ? kStyle[b.Style] : 1;
      // Widths 1 and 2 pass through; anything else becomes 3.
      x.Weight = b.Width == 1 ? 1 : b.Width == 2 ? 2 : 3;
    }
  } catch (...) {
    // The cell keeps what was set so far; the run goes on.
  }
}

void TLxExportXls::EndPage(const LxExportPage& page) {
  const int m = int(page.Lines.size());
  // n is the page's last row, and the loop walks upwards from it. On a single sheet with 50 lines
  // done and a page of 30, the break goes to row 50 and heights to rows 49 down to 20.
  int n = MultiSheet ? m - 1 : LinesDone - 1;
  Sheet->AddPageBreak(n + 1);
  for (int j = m - 1; j >= 0; --j) {
    if (n >= 0) Sheet->Row(n)->SetHeightPixels(page.Lines[size_t(j)].Height);
    --n;
  }
}

void TLxExportXls::EndExport() {
  if (FileName.isEmpty()) return;
  try {
    if (QFileInfo(FileName).suffix().toLower() == QLatin1String("xls") && FileName.toLower().endsWith(QLatin1String(".xls")))
      Workbook.SaveToXLS(FileName);
    else
      Workbook.SaveToHTML(FileName);
  } catch (const TkevWriteError& e) {
    Failure = e.Message;
  } catch (const TkevFormulaError& e) {
    Failure = e.Message;
  } catch (const std::exception& e) {
    Failure = QString::fromLocal8Bit(e.what());
  }
  // Leaving here keeps a file that failed to save from being opened.
  if (!Failure.isEmpty()) {
    LxExportWarn(QStringLiteral("导出文件失败!\n") + Failure);
    return;
  }
  if (OpenAfter) ShellOpen(FileName);
}
